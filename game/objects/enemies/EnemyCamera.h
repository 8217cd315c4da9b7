// The second stage's flash cameras, a pair that differ only in the side they face: standing
// where the room puts them, each waits a random while once it has come into the view, glows
// for 119 steps and fires one flash just ahead of itself, which holds a player it catches.
#pragma once

#include "game/runtime/Game_Runtime.h"

// `facing` is the starting `dir`: 1 faces towards smaller x, -1 towards greater x.
void EnemyCamera_Create(CInstance* self, CInstance* other, int facing);
void EnemyCamera_Step(CInstance* self, CInstance* other);
void EnemyCamera_Draw(CInstance* self, CInstance* other);
