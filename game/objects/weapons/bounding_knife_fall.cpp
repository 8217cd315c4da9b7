// The bouncing knife's falling end: it drops along its last heading, rebounds off every solid
// point with loss, spins, blinks from `life` 60 and is gone at 120.
#include "game/objects/weapons/BoundingKnife.h"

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
                            Game_Sin360(self, other, Game_Var(self, VAR_life) * FALL_BLINK_TURN) *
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

