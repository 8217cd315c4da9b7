// The flame boss's accelerating shot: fired in pairs from the boss's side launch points, it
// leaves at 8 pixels a step along its heading, speeds up to 10, and bursts into mist as soon as
// it touches something solid. One hit brings it down; far off it leaves silently.
#include "game/shapes/EnemyContract.h"
#include "game/shapes/EnemyDeath.h"
#include "game/shapes/EnemyFrame.h"
#include "game/shapes/EnemyRecord.h"
#include "game/shapes/HeadingMove.h"

namespace
{
constexpr EnemyStats RUSHING_STATS = {1, 3, 25, 0, "suiko", 3, 7.2, ENEMY_OPEN};
constexpr double RUSHING_TOP_SPEED = 10;
constexpr double RUSHING_GAIN = 0.2;
// Far off: 720 pixels beside the view, 160 above or below it.
constexpr int RUSHING_WAIT_MARGIN_X = 720;
constexpr int RUSHING_WAIT_MARGIN_Y = 160;
constexpr int RUSHING_GRAZE_RADIUS = 48;
constexpr int RUSHING_MIST = 453;
constexpr double RUSHING_MIST_SCALE = 0.5;

constexpr GameStartValue RUSHING_START_VALUES[] = {
    {VAR_collision_Tiles, 0, GameStartKind::Computed, Game_StartCollisionMap},
    {VAR_set_dir, 0},
    {VAR_des_anim, 0},
    {VAR_smoke_anim_count, 0},
    {VAR_move_speed, 8},
    {VAR_second_speed, 0},
    {VAR_effect_count, 0},
};
} // namespace

void psl_Object_QVenemy_0_53_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Enemy_SetRecord(self, other, RUSHING_STATS, RUSHING_START_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_53)

void psl_Object_QVenemy_0_53_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Enemy_PauseGate(self, other)) return;
    if (Enemy_TransitionGate(self, other)) return;
    if (Game_Var(self, VAR_enemy_hp) <= 0) Enemy_DieSmall(self, other, false);
    Enemy_FlashAndShake(self);
    if (Game_Script(psl_Script_theworld, self, other).Bool()) return;
    Game_Script(psl_Script_slow_motion, self, other);

    if (Game_Script(psl_Script_frameout, self, other, RUSHING_WAIT_MARGIN_X, RUSHING_WAIT_MARGIN_Y).Bool())
        Game_Call(self, other, FN_instance_destroy);
    const GameValue slow = Game_Global(VAR_slow_speed);
    if (!Game_Var(self, VAR_des_anim).Bool())
        Game_HeadingMove(self, other, Game_Var(self, VAR_set_dir), Game_Var(self, VAR_move_speed), slow);
    if (Game_Var(self, VAR_move_speed) < RUSHING_TOP_SPEED)
        Game_Var(self, VAR_move_speed) += GameValue(RUSHING_GAIN) * slow;
    Game_SetBuiltin(self, BV_image_angle, Game_Var(self, VAR_set_dir) - 180);
    if (Game_Script(psl_Script_TestCollision, self, other, Game_X(self), Game_Y(self)).Bool())
    {
        const int32_t mist = Game_Make(self, other, Game_X(self), Game_Y(self), Game_Builtin(self, BV_depth),
                                       OBJ_koveth_after_mist);
        Game_SetBuiltinOn(mist, BV_sprite_index, RUSHING_MIST);
        Game_SetBuiltinOn(mist, BV_image_xscale, RUSHING_MIST_SCALE);
        Game_SetBuiltinOn(mist, BV_image_yscale, RUSHING_MIST_SCALE);
        Game_Call(self, other, FN_instance_destroy);
    }
}

void psl_Object_QVenemy_0_53_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Call(self, other, FN_draw_self);
    Game_Script(psl_Script_mp_sweeper, self, other, RUSHING_GRAZE_RADIUS);
}
