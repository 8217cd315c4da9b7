// The boss's spiral bomb: it flies off along `set_dir` at 7 pixels a step, slowing by 1 a step
// to a stop, then fires a turning three-armed spiral of 45 shots, three a step for 15 steps,
// and goes. Its look spins all the while, slower in the player's slow mode.
#include "game/shapes/EnemyContract.h"
#include "game/shapes/EnemyRecord.h"
#include "game/shapes/HeadingMove.h"
#include "game/shapes/StepGate.h"

namespace
{
constexpr EnemyBaseStats BOMB_STATS = {20, 40, 2, 2, 4, ENEMY_CONTACT_ONLY};
constexpr GameStartValue BOMB_START_VALUES[] = {
    {VAR_collision_Tiles, 0, GameStartKind::Computed, Game_StartCollisionMap},
    {VAR_set_dir, 0},
    {VAR_des_anim, 0},
    {VAR_danmaku, 0},
    {VAR_danmaku2, 0},
    {VAR_set_pos, 0},
    {VAR_move_speed, 7},
};
constexpr int BOMB_FAR_X = 320;
constexpr int BOMB_FAR_Y = 180;
// Fifteen volleys of three arms 120 degrees apart from 157.5, each volley turned 3 further;
// each unit of `set_pos` turns the spiral by -60. The shots start 40 from its centre.
constexpr int BOMB_VOLLEYS = 15;
constexpr int BOMB_ARMS = 3;
constexpr double BOMB_FIRST_ARM = 157.5;
constexpr int BOMB_ARM_APART = 120;
constexpr int BOMB_TURN_PER_POS = 60;
constexpr int BOMB_TURN_PER_VOLLEY = 3;
constexpr int BOMB_SHOT_START = 40;
constexpr int BOMB_SHOT_DEPTH = 0;
// Its look spins 45 a step, 6 in the player's slow mode.
constexpr int BOMB_SPIN = 45;
constexpr int BOMB_SLOW_SPIN = 6;
constexpr int BOMB_GRAZE = 64;

// The volleys whose mark the burst's count has reached this step.
void BombVolleys(CInstance* self, CInstance* other)
{
    const GameValue count = Game_Var(self, VAR_danmaku);
    for (int i = 0; i < BOMB_VOLLEYS; ++i)
    {
        if (!Game_Script(psl_Script_slow_round, self, other, count, i)) continue;
        for (int j = 0; j < BOMB_ARMS; ++j)
        {
            const GameValue heading = GameValue(BOMB_FIRST_ARM + BOMB_ARM_APART * j) -
                                      Game_Var(self, VAR_set_pos) * BOMB_TURN_PER_POS +
                                      GameValue(BOMB_TURN_PER_VOLLEY * i);
            const GameValue x = Game_X(self) + Game_Sin360(self, other, heading) * BOMB_SHOT_START;
            const GameValue y = Game_Y(self) + Game_Cos360(self, other, heading) * BOMB_SHOT_START;
            const int32_t shot = Game_Make(self, other, x, y, BOMB_SHOT_DEPTH, OBJ_QVenemy_0_37);
            Game_SetVarOn(shot, VAR_set_dir, heading);
        }
    }
}
} // namespace

void psl_Object_QVenemy_0_36_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Enemy_SetBaseShotRecord(self, other, BOMB_STATS, BOMB_START_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_36)

void psl_Object_QVenemy_0_36_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!Game_StepGate(self, other)) return;
    // Far off it is removed, and still finishes this step.
    Game_StepGateLeftView(self, other, BOMB_FAR_X, BOMB_FAR_Y);
    const GameValue slow = Game_Global(VAR_slow_speed);
    Game_HeadingMove(self, other, Game_Var(self, VAR_set_dir), Game_Var(self, VAR_move_speed), slow);
    GameValue& speed = Game_Var(self, VAR_move_speed);
    if (speed > 0)
    {
        speed -= slow;
    }
    else
    {
        BombVolleys(self, other);
        Game_Var(self, VAR_danmaku) += slow;
        if (Game_Var(self, VAR_danmaku) >= BOMB_VOLLEYS) Game_Var(self, VAR_danmaku2) += 1;
        if (Game_Var(self, VAR_danmaku2) >= 1) Game_Call(self, other, FN_instance_destroy);
    }
    const bool slowMode = Game_FirstVarOr(OBJ_player, VAR_slow, 0).Bool();
    Game_SetBuiltin(self, BV_image_angle,
                    Game_Builtin(self, BV_image_angle) + (slowMode ? BOMB_SLOW_SPIN : BOMB_SPIN));
}

void psl_Object_QVenemy_0_36_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Call(self, other, FN_draw_self);
    Game_Script(psl_Script_mp_sweeper, self, other, BOMB_GRAZE);
}
