// Stage 00's workshop scenes: not written yet.
#include "game/objects/stage/Stage00Story.h"

void Stage00_StoryWorkshop(CInstance*, CInstance*) {}
