// The pause screen's status panel. Not built yet: nothing is drawn.
#include "game/objects/stage/Scroll.h"

void Scroll_DrawStatusPanel(CInstance*, CInstance*) {}
