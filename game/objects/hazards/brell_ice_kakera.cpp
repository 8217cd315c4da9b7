// A shard of the ice boss's attacks: thrown off at its creator's speed and heading, it falls
// under a pull of 0.1, turns back at walls (from its second step on; it is not moved out of
// them), and bounces off the tile map's floor a little lower each time, slower by a fifth
// sideways. From the step after its third landing it fades over 20 steps and is gone. Slow
// motion slows its motion and pull, not its age or fade; a pause or a time stop holds it.
#include "game/runtime/Game_StartValues.h"
#include "game/shapes/StepGate.h"

namespace
{
constexpr double SHARD_PULL = 0.1;
constexpr int SHARD_LANDINGS = 3;
constexpr double SHARD_FADE = 0.05;
constexpr int SHARD_FLOOR_BELOW = 11;
// A landing slower than 1 leaves as if it were 1.5.
constexpr double SHARD_SLOWEST_LANDING = 1.5;
constexpr double SHARD_BOUNCE_LOW = 0.6, SHARD_BOUNCE_HIGH = 0.95;
constexpr double SHARD_SIDEWAYS_KEPT = 0.8;
constexpr int SHARD_SPIN = 5;

constexpr GameStartValue SHARD_START_VALUES[] = {
    {VAR_set_dir, 0},   {VAR_set_speed, 0},
    {VAR_gravity_C, 0}, {VAR_count, 0},
    {VAR_alpha, 1},     {VAR_landing_count, 0},
    {VAR_angle, 0},     {VAR_collision_Tiles, 0, GameStartKind::Computed, Game_StartCollisionMap},
};

bool Solid(CInstance* self, CInstance* other, const GameValue& x, const GameValue& y)
{
    return Game_Script(psl_Script_TestCollision, self, other, x, y).Bool();
}
} // namespace

void psl_Object_brell_ice_kakera_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_SetStartValues(self, other, SHARD_START_VALUES);
}

GAME_PRECREATE_INHERITED(brell_ice_kakera)

void psl_Object_brell_ice_kakera_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_StepHeld(self, other)) return;
    const GameValue slow = Game_Global(VAR_slow_speed);
    Game_Var(self, VAR_count) += 1;
    if (Game_Var(self, VAR_landing_count) >= SHARD_LANDINGS)
    {
        GameValue& alpha = Game_Var(self, VAR_alpha);
        if (alpha > 0)
            alpha -= SHARD_FADE;
        else
            Game_Call(self, other, FN_instance_destroy);
    }
    // The throw's downward share becomes its fall in its first running step.
    if (Game_Var(self, VAR_count) == 1)
        Game_Var(self, VAR_gravity_C) =
            Game_Script(psl_Script_cos360, self, other, Game_Var(self, VAR_set_dir)) *
            Game_Var(self, VAR_set_speed);
    Game_SetBuiltin(self, BV_x,
                    Game_X(self) + Game_Script(psl_Script_sin360, self, other, Game_Var(self, VAR_set_dir)) *
                                       Game_Var(self, VAR_set_speed) * slow);
    if (Solid(self, other, Game_X(self), Game_Y(self)) && Game_Var(self, VAR_count) > 1)
        Game_Var(self, VAR_set_dir) -= 180;
    Game_SetBuiltin(self, BV_y, Game_Y(self) + Game_Var(self, VAR_gravity_C) * slow);
    Game_Var(self, VAR_gravity_C) += GameValue(SHARD_PULL) * slow;
    if (Solid(self, other, Game_X(self), Game_Y(self) + SHARD_FLOOR_BELOW))
    {
        if (Game_Var(self, VAR_gravity_C) < 1) Game_Var(self, VAR_gravity_C) = SHARD_SLOWEST_LANDING;
        const GameValue bounce = Game_Call(self, other, FN_random_range, SHARD_BOUNCE_LOW, SHARD_BOUNCE_HIGH);
        Game_Var(self, VAR_gravity_C) = -Game_Var(self, VAR_gravity_C) * bounce;
        Game_Var(self, VAR_landing_count) += 1;
        Game_Var(self, VAR_set_speed) = Game_Var(self, VAR_set_speed) * SHARD_SIDEWAYS_KEPT;
        Game_Var(self, VAR_angle) = Game_Call(self, other, FN_random_range, -SHARD_SPIN, SHARD_SPIN);
    }
    Game_SetBuiltin(self, BV_image_angle,
                    Game_Builtin(self, BV_image_angle) + Game_Var(self, VAR_angle) * slow);
    Game_SetBuiltin(self, BV_image_alpha, Game_Var(self, VAR_alpha));
}
