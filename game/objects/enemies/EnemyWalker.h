// The walkers that ask for their looks through the animation controller (`sprite_anim`): the
// same pacing as the ground enemies (walks toward or away from the player that keep their
// distance, ledges, walls), with the look asked for instead of set, and their gravity step.
#pragma once

#include "game/objects/enemies/EnemyGround.h"

// A walk toward the player beyond `player_distance`, away from her nearer (none at exactly
// that), asking for the `run` look when one starts, and facing her.
void EnemyWalker_ChooseWalk(CInstance* self);
// One step of a walk to one side (+1 right, -1 left) while its flag is set: it moves only while
// the ground ahead holds within 32 pixels below its feet, and once its count passes 60 the walk
// ends with the `stand` look asked for.
void EnemyWalker_Walk(CInstance* self, CInstance* other, GameVariable flag, int side);
// The walks to the right and to the left, each followed by its wall test (at `move_speed` + 2
// above the feet and at the head, pushing back one stride).
void EnemyWalker_WalkBothWays(CInstance* self, CInstance* other);
// The gravity step: the fall (`gravity_C` grows by `gravity_P` below `gravity_MAX`), the lift
// out of the floor, `y` rounded.
void EnemyWalker_Gravity(CInstance* self, CInstance* other);
