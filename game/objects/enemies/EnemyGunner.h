// The stationary gunners' shared events: the two twins differ only in their facing and their
// graze radius. A gunner never moves; once its idle wait is over and the player stands in
// front of it within 96 pixels of its height it fires a burst of instant shots, throwing out
// shell casings, then rests and arms again.
#pragma once

#include "game/runtime/Game_Runtime.h"

void EnemyGunner_Create(CInstance* self, CInstance* other, int facing);
void EnemyGunner_Step(CInstance* self, CInstance* other);
void EnemyGunner_Draw(CInstance* self, CInstance* other, int grazeRadius);
