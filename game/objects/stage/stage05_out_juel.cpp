// The fifth stage's anchored gem: pulled toward its anchor (`pos_x`, `pos_y`) at a speed that
// grows every step, pushed back out of anything solid it runs into (up to 12 pixels a step)
// with a rebound away from the anchor and a new sideways speed, drifting across the pull and
// spinning between bounces. It is only scenery: nothing collects it. The room draws it.
#include "game/runtime/Game_Runtime.h"
#include "game/runtime/Game_StartValues.h"
#include "game/shapes/StepGate.h"

namespace
{
constexpr double PULL_GROWTH = 0.0375, PULL_MAX = 3;
constexpr double SPIN = 2;
constexpr int PUSH_OUT_STEPS = 12;
constexpr double REBOUND = -0.8, REBOUND_SLOWEST = -0.4, REBOUND_SLOW = -1.2, REBOUND_FASTEST = -1.5;
constexpr double DRIFT = 0.5;
constexpr double FRAMES = 6.9;
// point_direction counts from +x toward -y; a quarter turn on gives this object's directions.
constexpr double TO_OWN_DIRECTION = 90;

GameValue Random(CInstance* self, CInstance* other, double low, double high)
{
    return Game_Call(self, other, FN_random_range, low, high);
}
bool Solid(CInstance* self, CInstance* other)
{
    return Game_Script(psl_Script_TestCollision, self, other, Game_X(self), Game_Y(self)).Bool();
}
void Move(CInstance* self, CInstance* other, const GameValue& direction, const GameValue& distance)
{
    Game_SetBuiltin(self, BV_x,
                    Game_X(self) + Game_Script(psl_Script_sin360, self, other, direction) * distance);
    Game_SetBuiltin(self, BV_y,
                    Game_Y(self) + Game_Script(psl_Script_cos360, self, other, direction) * distance);
}
} // namespace

void psl_Object_stage05_out_juel_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Var(self, VAR_collision_Tiles) = Game_StartCollisionMap(self, other);
    Game_Var(self, VAR_angle) = Random(self, other, 0, 360);
    Game_Var(self, VAR_velocity_X) = Random(self, other, -DRIFT, DRIFT);
    Game_Var(self, VAR_gravity_C) = Random(self, other, 0, DRIFT);
    Game_Var(self, VAR_pos_x) = Game_X(self);
    Game_Var(self, VAR_pos_y) = Game_Y(self);
    Game_Var(self, VAR_drop_dir) = 0;
    Game_SetBuiltin(self, BV_image_index, Game_Call(self, other, FN_floor, Random(self, other, 0, FRAMES)));
    Game_SetBuiltin(self, BV_image_speed, 0);
}

GAME_PRECREATE_INHERITED(stage05_out_juel)

void psl_Object_stage05_out_juel_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_StepHeld(self, other)) return;
    Game_Var(self, VAR_drop_dir) = Game_Call(self, other, FN_point_direction, Game_X(self), Game_Y(self),
                                             Game_Var(self, VAR_pos_x), Game_Var(self, VAR_pos_y)) +
                                   GameValue(TO_OWN_DIRECTION);
    const GameValue direction = Game_Var(self, VAR_drop_dir);
    Game_SetBuiltin(self, BV_image_speed, 0);
    const GameValue slow = Game_Global(VAR_slow_speed);
    GameValue& pull = Game_Var(self, VAR_gravity_C);
    pull += GameValue(PULL_GROWTH) * slow;
    if (pull > PULL_MAX) pull = PULL_MAX;
    if (Game_Var(self, VAR_velocity_X) > 0)
        Game_Var(self, VAR_angle) += GameValue(SPIN) * slow;
    else
        Game_Var(self, VAR_angle) -= GameValue(SPIN) * slow;

    Move(self, other, direction, Game_Var(self, VAR_gravity_C));
    if (Solid(self, other))
    {
        for (int i = 0; i < PUSH_OUT_STEPS && Solid(self, other); ++i)
            Move(self, other, direction, -1);
        GameValue& rebound = Game_Var(self, VAR_gravity_C);
        rebound = GameValue(REBOUND) * rebound;
        if (rebound > REBOUND_SLOWEST) rebound = REBOUND_SLOW;
        if (rebound < REBOUND_FASTEST) rebound = REBOUND_FASTEST;
        Game_Var(self, VAR_velocity_X) = Random(self, other, -DRIFT, DRIFT);
    }
    Move(self, other, direction - GameValue(TO_OWN_DIRECTION), Game_Var(self, VAR_velocity_X));
    Game_SetBuiltin(self, BV_image_angle, Game_Var(self, VAR_angle));
}
