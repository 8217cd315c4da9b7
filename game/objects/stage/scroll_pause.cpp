// The pause screen's part of the pause-map object's step. Not built yet: the counters stay
// as Create leaves them.
#include "game/objects/stage/Scroll.h"

void Scroll_PauseScreen(CInstance*, CInstance*) {}
