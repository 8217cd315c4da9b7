// The weapon side of the hit rule that the player's weapons share: which instances are
// enemies, which of them a weapon may hit, what a hit does to an enemy (damage, flash,
// shockwave, the floating number, the spark and the hit sound), the weapon's pull, its
// cool-down and its tremble after a hit.
#pragma once

#include "game/runtime/Game_Runtime.h"
#include "game/shapes/SoundRequests.h"

// How a weapon's hit marks the enemy: the shake it starts, the kind of damage it records,
// whether its hit-sound request counts toward the many-hits effect, and the factor on the
// player's `atk_power` that the enemy loses and the number shows.
struct WeaponHitKind
{
    int shockwave;
    int damageType;
    GameSoundHit sound;
    double power = 1;
};
// The knives' hit.
constexpr WeaponHitKind WEAPON_HIT_KNIFE = {6, 1, GameSoundHit::Counted};

// Whether the instance's object name begins with the enemy prefix.
bool IsEnemy(CInstance* self, CInstance* other, const GameValue& instance);
// Whether a weapon may hit the instance now: an enemy whose `invincible` is at most 1 and
// whose origin lies inside the view widened by 10 pixels (strictly). A missing `gauge`
// gives the view's corner as (0, 0).
bool Weapon_MayHit(CInstance* self, CInstance* other, const GameValue& enemy);
// One hit on the enemy: it loses the player's `atk_power` (0 without a player) times the
// kind's factor, flashes and shakes; a floating number (unless the enemy says
// `not_damage_counter`), a spark and the hit-sound request follow. The kind is the knives'
// unless given.
void Weapon_HitEnemy(CInstance* self, CInstance* other, const GameValue& enemy,
                     const WeaponHitKind& kind = WEAPON_HIT_KNIFE);

// The pull of a weapon that hit the enemy: 10 pixels along the direction from the weapon to
// the enemy, x first; the vertical part is aimed again from the moved x.
void Weapon_PullToward(CInstance* self, CInstance* other, int32_t enemy);

// The cool-down between two hits of a weapon that hits again and again: a hit sets
// `collision_interval`; each step that reaches this counts in `interval_count`, the hit's own
// step first, and the sixth counted step makes the weapon ready again.
void Weapon_CoolDown(CInstance* self);
// The same rest with the weapon's own flag and counter: ready again once the count passes
// `steps`.
void Weapon_CoolDownOf(CInstance* self, GameVariable interval, GameVariable count, int steps);
// The tremble after a hit (`hit_friction`) fading out: a tenth less each step while above 0,
// and 0 once it is at most a tenth.
void Weapon_TrembleFade(CInstance* self);
