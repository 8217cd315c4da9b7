// The target search of the player's aiming weapons: the enemy nearest to the point 128 pixels
// in front of the player, among those a weapon may hit now.
#pragma once

#include "game/runtime/Game_Runtime.h"

// No enemy was found.
constexpr int32_t TARGET_SEARCH_NONE = -1;

// Every live instance of the room, in the room's order, is a candidate when it is an enemy, its
// `invincible` is at most 1 and its origin lies strictly inside the view widened by 10 pixels
// (the view's corner from `gauge`, (0, 0) without one). The candidate nearest to (player `x` +
// 128 x `player_vision`.`image_xscale`, player `y`) and nearer than 1000 pixels wins; of two at
// one distance the first visited stays. The player and the overlay are read only for a
// candidate. The winner's id, or TARGET_SEARCH_NONE.
int32_t Weapon_NearestEnemyAhead(CInstance* self, CInstance* other);
