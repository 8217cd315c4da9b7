// Stage 00's later scenes: not written yet.
#include "game/objects/stage/Stage00Story.h"

void Stage00_StoryBoss(CInstance*, CInstance*) {}
void Stage00_StoryLate(CInstance*, CInstance*) {}
