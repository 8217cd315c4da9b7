// The balloon cat's returning shot: thrown out at 10 pixels a step it slows by 0.5 a slowed
// step, stands for a step, then comes back faster and faster up to 10, homing on its thrower;
// caught by it, it asks for the next throw with the other hand. Without its thrower it goes.
// Weapons pass through it; touching it hurts.
#include "game/shapes/EnemyContract.h"
#include "game/shapes/EnemyShot.h"
#include "game/shapes/HeadingMove.h"

namespace
{
constexpr EnemyStats RETURNING_STATS = {20, ENEMY_SHOT_ID, 26, 2, nullptr, 1, 2, ENEMY_CONTACT_ONLY};
constexpr GameStartValue RETURNING_START_VALUES[] = {
    {VAR_collision_Tiles, 0, GameStartKind::Computed, Game_StartCollisionMap},
    {VAR_set_dir, 0},
    {VAR_set_speed, 10},
    {VAR_master_ob, -1},
};
constexpr EnemyShotFrame RETURNING_FRAME = {};
constexpr int RETURNING_CATCH_RADIUS = 5;
constexpr double RETURNING_SLOWING = 0.5;
constexpr int RETURNING_TOP_BACK = -10;

// The catch, told on the thrower: one more throw asked for, with the other hand, at once.
void ReturningCaught(int32_t thrower)
{
    Game_SetVarOn(thrower, VAR_throw_number, Game_VarOf(thrower, VAR_throw_number) + GameValue(1));
    Game_SetVarOn(thrower, VAR_left_or_right, Game_VarOf(thrower, VAR_left_or_right) + GameValue(1));
    Game_SetVarOn(thrower, VAR_throw, 0);
    Game_SetVarOn(thrower, VAR_gia_count, Game_VarOf(thrower, VAR_gia_count) - GameValue(1));
}
} // namespace

void psl_Object_QVenemy_0_83_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    EnemyShot_SetRecord(self, other, RETURNING_STATS, RETURNING_START_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_83)

void psl_Object_QVenemy_0_83_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!EnemyShot_StepFrame(self, other, RETURNING_FRAME)) return;
    const GameValue master = Game_Var(self, VAR_master_ob);
    if (Game_ExistsTarget(self, other, master))
    {
        const int32_t thrower = Game_Target(master);
        if (Game_Var(self, VAR_set_speed) < 0)
        {
            Game_Var(self, VAR_set_dir) =
                Game_Call(self, other, FN_point_direction, Game_X(self), Game_Y(self),
                          Game_BuiltinOf(thrower, BV_x), Game_BuiltinOf(thrower, BV_y)) +
                GameValue(90 + 180);
            if (Game_Call(self, other, FN_collision_circle, Game_X(self), Game_Y(self),
                          RETURNING_CATCH_RADIUS, master, false, false))
            {
                ReturningCaught(thrower);
                Game_Call(self, other, FN_instance_destroy);
            }
        }
    }
    else
        Game_Call(self, other, FN_instance_destroy);
    const GameValue slow = Game_Global(VAR_slow_speed);
    const GameValue heading = Game_Var(self, VAR_set_dir);
    const GameValue step = Game_Var(self, VAR_set_speed) * slow;
    Game_HeadingMove(self, other, heading, step);
    GameValue& speed = Game_Var(self, VAR_set_speed);
    if (speed > RETURNING_TOP_BACK) speed -= GameValue(RETURNING_SLOWING) * slow;
}

void psl_Object_QVenemy_0_83_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Call(self, other, FN_draw_self);
}
