// The bouncing knife's falling end (it drops along its last heading, rebounds off every solid
// point with loss, spins, blinks from `life` 60 and is gone at 120) and its water entry, which
// kicks the surface and splashes once each time the knife goes in.
#include "game/objects/weapons/BoundingKnife.h"
#include "game/shapes/SoundRequests.h"
#include "game/shapes/WaterSurface.h"

namespace
{
// The knife is gone once `life` reaches this.
constexpr int FALL_LIFE = 120;
// Gravity adds this a step until the downward speed reaches the top one.
constexpr double FALL_GRAVITY = 0.1;
constexpr int FALL_TOP_SPEED = 8;
// The probes lie this far toward a surface; the push-out tries this many pixels.
constexpr int FALL_PROBE = 5;
constexpr int FALL_PUSH_OUT = 10;
// What a rebound keeps: off walls, off the floor (at least the floor's least speed up, given
// whenever the kept speed is below the threshold) and off the ceiling.
constexpr double FALL_WALL_KEEP = 0.9;
constexpr double FALL_FLOOR_KEEP = 0.5;
constexpr double FALL_FLOOR_SLOW = -1.5;
constexpr int FALL_FLOOR_LEAST = -2;
constexpr double FALL_CEILING_KEEP = 0.98;
// The blink: a quarter turn of the alpha's wave per step of `life`.
constexpr int FALL_BLINK_TURN = 90;
constexpr double FALL_BLINK_MIDDLE = 0.5;
// A water body splashes only while the knife lies less than this far below its surface line.
constexpr int WATER_DEPTH = 32;
// The splash maker lands within 16 pixels either side and up to 16 below the surface line.
constexpr int SPLASH_SIDE = 16;
constexpr int SPLASH_BELOW = 16;
constexpr int SURFACE_KICK = 2;

// A rebound off a wall or floor or ceiling along one axis: the step's move on it undone, the
// speed kept in part and turned, then a push of up to ten pixels away while the probe toward
// the surface stays free.
void FallRebound(CInstance* self, CInstance* other, GameBuiltinVariable axis, GameVariable speed, double keep,
                 int toward)
{
    const GameValue slow = Game_Global(VAR_slow_speed);
    GameValue& v = Game_Var(self, speed);
    Game_SetBuiltin(self, axis, Game_Builtin(self, axis) - v * slow);
    v = v * keep;
    v = -v;
    if (axis == BV_y && toward > 0 && v > FALL_FLOOR_SLOW) v = FALL_FLOOR_LEAST;
    for (int i = 0; i < FALL_PUSH_OUT; ++i)
    {
        const GameValue x = Game_X(self) + (axis == BV_x ? GameValue(FALL_PROBE * toward) : GameValue(0));
        const GameValue y = Game_Y(self) + (axis == BV_y ? GameValue(FALL_PROBE * toward) : GameValue(0));
        if (!Bouncing_Solid(self, other, x, y))
            Game_SetBuiltin(self, axis, Game_Builtin(self, axis) - toward);
    }
}

bool FallSolidBeside(CInstance* self, CInstance* other, int dx, int dy)
{
    return Bouncing_Solid(self, other, Game_X(self) + dx, Game_Y(self) + dy);
}
} // namespace

void Bouncing_FallStep(CInstance* self, CInstance* other)
{
    const GameValue slow = Game_Global(VAR_slow_speed);
    GameValue& life = Game_Var(self, VAR_life);
    life += slow;
    if (Game_Var(self, VAR_life) >= FALL_LIFE) Game_Call(self, other, FN_instance_destroy);
    if (Game_Var(self, VAR_life) >= BOUNCING_LAST_HITS)
        Game_SetBuiltin(self, BV_image_alpha,
                        GameValue(FALL_BLINK_MIDDLE) +
                            Bouncing_Sin(self, other, Game_Var(self, VAR_life) * FALL_BLINK_TURN) *
                                FALL_BLINK_MIDDLE);
    if (Game_Var(self, VAR_gravity_C) < FALL_TOP_SPEED) Game_Var(self, VAR_gravity_C) += FALL_GRAVITY;

    Game_SetBuiltin(self, BV_x, Game_X(self) + Game_Var(self, VAR_x_velo) * slow);
    if (Game_Var(self, VAR_x_velo) > 0 && FallSolidBeside(self, other, FALL_PROBE, 0))
        FallRebound(self, other, BV_x, VAR_x_velo, FALL_WALL_KEEP, 1);
    if (Game_Var(self, VAR_x_velo) < 0 && FallSolidBeside(self, other, -FALL_PROBE, 0))
        FallRebound(self, other, BV_x, VAR_x_velo, FALL_WALL_KEEP, -1);

    Game_SetBuiltin(self, BV_y, Game_Y(self) + Game_Var(self, VAR_gravity_C) * slow);
    if (Game_Var(self, VAR_gravity_C) > 0 && FallSolidBeside(self, other, 0, FALL_PROBE))
        FallRebound(self, other, BV_y, VAR_gravity_C, FALL_FLOOR_KEEP, 1);
    if (Game_Var(self, VAR_gravity_C) < 0 && FallSolidBeside(self, other, 0, -FALL_PROBE))
        FallRebound(self, other, BV_y, VAR_gravity_C, FALL_CEILING_KEEP, -1);

    GameValue& spin = Game_Var(self, VAR_second_angle);
    if (Game_Var(self, VAR_x_velo) < 0)
        spin += Game_Var(self, VAR_second_rot);
    else
        spin -= Game_Var(self, VAR_second_rot);
}

void Bouncing_WaterEntry(CInstance* self, CInstance* other)
{
    const int32_t water =
        Game_Target(Game_Call(self, other, FN_collision_rectangle, Game_Builtin(self, BV_bbox_left),
                              Game_Builtin(self, BV_bbox_top), Game_Builtin(self, BV_bbox_right),
                              Game_Builtin(self, BV_bbox_bottom), Game_Object(OBJ_water_ob), 0, 1));
    if (water == TARGET_NOONE)
    {
        Game_Var(self, VAR_watar_in) = 0;
        return;
    }
    const GameValue surface = Game_BuiltinOf(water, BV_y);
    if (!(surface + WATER_DEPTH > Game_Y(self)) || Game_Var(self, VAR_watar_in) != 0) return;
    // The point under the knife, held within the surface's points: a knife whose box meets the
    // water past its right end kicks the last point and does not lengthen the surface.
    GameValue point = (Game_X(self) - Game_BuiltinOf(water, BV_x)) / Game_VarOf(water, VAR_wave_scale);
    const GameValue last =
        Game_Call(self, other, FN_array_length_1d, Game_VarOf(water, VAR_suimen_power)) - 1;
    if (point < 0) point = 0;
    if (point > last) point = last;
    Game_WaterStir(water, point, SURFACE_KICK);
    const GameValue sx = Game_X(self) + Game_Call(self, other, FN_random_range, -SPLASH_SIDE, SPLASH_SIDE);
    const GameValue sy = surface + Game_Call(self, other, FN_random_range, 0, SPLASH_BELOW);
    Game_Make(self, other, sx, sy, 0, OBJ_mizusibuki_maker);
    Game_Var(self, VAR_watar_in) = 1;
    Game_RequestSound(VAR_loop_audio_40);
}
