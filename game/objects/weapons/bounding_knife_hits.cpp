// The bouncing knife's two sweeps: a circle around it at 1.7 times the player's attack and a
// line along its leg at half of it. Each hits every enemy it touches at once and then rests
// three steps; neither runs while time is stopped.
#include "game/objects/weapons/BoundingKnife.h"
#include "game/shapes/HaltedThrower.h"
#include "game/shapes/SoundRequests.h"
#include "game/shapes/WeaponHit.h"

namespace
{
constexpr int SWEEP_RADIUS = 24;
constexpr WeaponHitKind WEAPON_HIT_BOUNCING_CIRCLE = {6, 2, GameSoundHit::Counted, 1.7};
constexpr WeaponHitKind WEAPON_HIT_BOUNCING_PATH = {6, 2, GameSoundHit::Counted, 0.5};
// The path sweep waits until the knife is this far from the start of its leg.
constexpr int SWEEP_PATH_LEAST = 10;
// A sweep that hit rests until its count passes this.
constexpr int SWEEP_REST = 3;
constexpr int SWEEP_SHAKE = 1;

// Hits every enemy of the list the script builds, and frees the list; after a hit the sweep
// rests and the screen shakes.
template <typename Build>
void SweepHits(CInstance* self, CInstance* other, Build build, const WeaponHitKind& kind,
               GameVariable interval)
{
    const GameValue list = build();
    for (GameValue i = 0; i < Game_Call(self, other, FN_ds_list_size, list); i += 1)
    {
        const GameValue enemy = Game_Call(self, other, FN_ds_list_find_value, list, i);
        if (!Weapon_MayHit(self, other, enemy)) continue;
        Weapon_HitEnemy(self, other, enemy, kind);
        Game_Var(self, interval) = 1;
        Game_Script(psl_Script_window_shake, self, other, SWEEP_SHAKE);
    }
    Game_Call(self, other, FN_ds_list_destroy, list);
}

void SweepCircle(CInstance* self, CInstance* other)
{
    if (Game_Var(self, VAR_collision_interval) != 0 || Game_ThrowerTimeStopped()) return;
    const GameValue x = Game_X(self);
    const GameValue y = Game_Y(self);
    if (Game_Call(self, other, FN_collision_circle, x, y, SWEEP_RADIUS, TARGET_ALL, 1, 1) == TARGET_NOONE)
        return;
    SweepHits(
        self, other,
        [&]
        { return Game_Script(psl_Script_collision_c, self, other, x, y, SWEEP_RADIUS, TARGET_ALL, 1, 1); },
        WEAPON_HIT_BOUNCING_CIRCLE, VAR_collision_interval);
}

void SweepPath(CInstance* self, CInstance* other)
{
    const GameValue sx = Game_Var(self, VAR_start_x);
    const GameValue sy = Game_Var(self, VAR_start_y);
    const GameValue x = Game_X(self);
    const GameValue y = Game_Y(self);
    const GameValue d = Game_Call(self, other, FN_point_distance, sx, sy, x, y);
    if (Game_Var(self, VAR_collision_interval2) != 0 || Game_ThrowerTimeStopped() || !(d >= SWEEP_PATH_LEAST))
        return;
    if (Game_Call(self, other, FN_collision_line, sx, sy, x, y, TARGET_ALL, 1, 1) == TARGET_NOONE) return;
    SweepHits(
        self, other,
        [&] { return Game_Script(psl_Script_collision_l, self, other, sx, sy, x, y, TARGET_ALL, 1, 1); },
        WEAPON_HIT_BOUNCING_PATH, VAR_collision_interval2);
}
} // namespace

void Bouncing_Sweeps(CInstance* self, CInstance* other)
{
    SweepCircle(self, other);
    Weapon_CoolDownOf(self, VAR_collision_interval, VAR_interval_count, SWEEP_REST);
    SweepPath(self, other);
    Weapon_CoolDownOf(self, VAR_collision_interval2, VAR_interval_count2, SWEEP_REST);
}
