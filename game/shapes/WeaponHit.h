// The weapon side of the hit rule that the player's weapons share: which instances are
// enemies, which of them a weapon may hit, and what a hit does to an enemy (damage, flash,
// shockwave, the floating number, the spark and the hit sound).
#pragma once

#include "game/runtime/Game_Runtime.h"

// Whether the instance's object name begins with the enemy prefix.
bool IsEnemy(CInstance* self, CInstance* other, const GameValue& instance);
// Whether a weapon may hit the instance now: an enemy whose `invincible` is at most 1 and
// whose origin lies inside the view widened by 10 pixels (strictly). A missing `gauge`
// gives the view's corner as (0, 0).
bool Weapon_MayHit(CInstance* self, CInstance* other, const GameValue& enemy);
// One hit on the enemy: it loses the player's `atk_power` (0 without a player), flashes and
// shakes; a floating number (unless the enemy says `not_damage_counter`), a spark and the
// hit-sound request follow.
void Weapon_HitEnemy(CInstance* self, CInstance* other, const GameValue& enemy);
