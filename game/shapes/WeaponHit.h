// The weapon side of the hit rule that the player's weapons share: which instances are
// enemies, which of them a weapon may hit, the enemies a weapon strikes in its circle, what a
// hit does to an enemy (damage, flash, shockwave, the floating number, the spark and the hit
// sound), the weapon's pull, its cool-down and its tremble after a hit.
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
// Every enemy the weapon may hit now (Weapon_MayHit) in the circle of `radius` around
// (cx, cy): the circle is first tested for anything at all, then each instance of its touching
// list in the list's order, and `strike(enemy)` runs for each enemy before the next is tested.
template <typename Strike>
void Weapon_StrikeCircle(CInstance* self, CInstance* other, const GameValue& cx, const GameValue& cy, int radius,
                         Strike strike)
{
    if (Game_Call(self, other, FN_collision_circle, cx, cy, radius, TARGET_ALL, 1, 1) == TARGET_NOONE) return;
    const GameValue list = Game_Script(psl_Script_collision_c, self, other, cx, cy, radius, TARGET_ALL, 1, 1);
    for (GameValue i = 0; i < Game_Call(self, other, FN_ds_list_size, list); i += 1)
    {
        const GameValue enemy = Game_Call(self, other, FN_ds_list_find_value, list, i);
        if (Weapon_MayHit(self, other, enemy)) strike(enemy);
    }
    Game_Call(self, other, FN_ds_list_destroy, list);
}
// The centre of a weapon's strike circle `ahead` pixels from its origin along its `dir`
// turned by 90 degrees: the sine of the angle across, its cosine down.
GameValue Weapon_AheadX(CInstance* self, CInstance* other, int ahead);
GameValue Weapon_AheadY(CInstance* self, CInstance* other, int ahead);
// The strike circle there.
template <typename Strike>
void Weapon_StrikeCircleAhead(CInstance* self, CInstance* other, int ahead, int radius, Strike strike)
{
    const GameValue cx = Weapon_AheadX(self, other, ahead);
    const GameValue cy = Weapon_AheadY(self, other, ahead);
    Weapon_StrikeCircle(self, other, cx, cy, radius, strike);
}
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
