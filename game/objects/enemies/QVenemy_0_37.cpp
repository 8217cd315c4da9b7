// A shot of the boss's spiral bomb: it flies out along its arm's heading, speeding up from 1
// by 0.05 a step to 4 and spinning; where its origin meets something solid it turns harmless
// and plays a small end look in place until its last frame. It gives nothing to a graze.
#include "game/shapes/EnemyContract.h"
#include "game/shapes/EnemyRecord.h"
#include "game/shapes/HeadingMove.h"
#include "game/shapes/StepGate.h"

namespace
{
constexpr EnemyBaseStats SPIRAL_STATS = {20, 20, 2, 1, 2, ENEMY_CONTACT_ONLY};
constexpr GameStartValue SPIRAL_START_VALUES[] = {
    {VAR_collision_Tiles, 0, GameStartKind::Computed, Game_StartCollisionMap},
    {VAR_set_dir, 0},
    {VAR_des_anim, 0},
    {VAR_move_speed, 1},
};
constexpr int SPIRAL_FAR_X = 320;
constexpr int SPIRAL_FAR_Y = 180;
constexpr double SPIRAL_SPEED_UP = 0.05;
constexpr int SPIRAL_TOP_SPEED = 4;
constexpr int SPIRAL_SPIN = 6;
// Its end look, at a quarter of its size.
constexpr int SPIRAL_END_LOOK = 366;
constexpr double SPIRAL_END_SCALE = 0.25;
} // namespace

void psl_Object_QVenemy_0_37_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Enemy_SetBaseShotRecord(self, other, SPIRAL_STATS, SPIRAL_START_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_37)

void psl_Object_QVenemy_0_37_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!Game_StepGate(self, other)) return;
    // Far off it is removed, and still finishes this step.
    Game_StepGateLeftView(self, other, SPIRAL_FAR_X, SPIRAL_FAR_Y);
    if (Game_Var(self, VAR_des_anim))
    {
        if (Game_Builtin(self, BV_image_index) >= Game_Builtin(self, BV_image_number) - 1)
            Game_Call(self, other, FN_instance_destroy);
        return;
    }
    const GameValue slow = Game_Global(VAR_slow_speed);
    Game_HeadingMove(self, other, Game_Var(self, VAR_set_dir), Game_Var(self, VAR_move_speed), slow);
    GameValue& speed = Game_Var(self, VAR_move_speed);
    if (speed < SPIRAL_TOP_SPEED) speed += GameValue(SPIRAL_SPEED_UP) * slow;
    Game_SetBuiltin(self, BV_image_angle, Game_Builtin(self, BV_image_angle) + GameValue(SPIRAL_SPIN) * slow);
    if (!Game_Script(psl_Script_TestCollision, self, other, Game_X(self), Game_Y(self))) return;
    Game_Var(self, VAR_des_anim) = 1;
    Game_SetBuiltin(self, BV_sprite_index, SPIRAL_END_LOOK);
    Game_SetBuiltin(self, BV_image_index, 0);
    Game_Var(self, VAR_invincible) = ENEMY_CLOSED;
    Game_SetBuiltin(self, BV_image_xscale, SPIRAL_END_SCALE);
    Game_SetBuiltin(self, BV_image_yscale, SPIRAL_END_SCALE);
}

void psl_Object_QVenemy_0_37_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Call(self, other, FN_draw_self);
}
