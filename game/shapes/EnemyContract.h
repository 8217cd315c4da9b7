// The enemy side of the hit rule that every enemy, hazard and boss shares with the player and
// her weapons: which contacts `invincible` lets through, and the white flash and sideways
// shake that a weapon's hit starts and the enemy's own Step runs down.
#pragma once

#include "game/runtime/Game_Runtime.h"

// What each `invincible` value lets through: 0 both, 1 the weapons only, 2 neither, 3 the
// contact only (the shot-like enemies, which the weapons pass through).
constexpr int ENEMY_OPEN = 0;
constexpr int ENEMY_WEAPONS_ONLY = 1;
constexpr int ENEMY_CLOSED = 2;
constexpr int ENEMY_CONTACT_ONLY = 3;

// Whether the player's weapons hit an enemy with this `invincible` (at most 1).
inline bool Enemy_TakesWeaponHits(const GameValue& invincible)
{
    return invincible <= ENEMY_WEAPONS_ONLY;
}
// Whether touching an enemy with this `invincible` hurts the player (0 or 3).
inline bool Enemy_HurtsOnContact(const GameValue& invincible)
{
    return invincible == ENEMY_OPEN || invincible == ENEMY_CONTACT_ONLY;
}

// One step of the hit's after-effects on self: the flash counts its steps and clears on the
// sixth, and the shake offset `dmage_shockwave` changes sign every second step, losing a fifth
// each time, until it is within 0.1 of 0 and becomes 0.
void Enemy_FlashAndShake(CInstance* self);
// The same with another share of the shake kept at each change of sign (0 clears it at the
// first change).
void Enemy_FlashAndShakeKeeping(CInstance* self, double keep);
