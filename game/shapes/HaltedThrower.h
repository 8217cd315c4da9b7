// Shapes of a thrown weapon that hangs in stopped time: the platform it makes once it has
// all but halted, and the push that spreads overlapping weapons apart.
#pragma once

#include "game/runtime/Game_Runtime.h"

// Makes the caller's `knife_collision` companion once `move_speed` is at most 1 and `col_on`
// is still false: 6 pixels along `image_dir` (3 against it when the weapon is turned to 90
// or more either way), riding on the caller at that offset.
void Game_ThrowerPlatform(CInstance* self, CInstance* other);
// One stopped-time step of spreading: a caller overlapping another instance of `object`
// looks for free space on a spiral of 20 offsets (the last free one sets the push), then it
// moves by its push velocity, which decays and turns away from a weapon still overlapped.
void Game_ThrowerSpread(CInstance* self, CInstance* other, GameObject object);
