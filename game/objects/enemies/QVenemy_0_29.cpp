// The boss's falling drop: it falls straight down at 7 pixels a step, looping the last part of
// its animation, until its origin meets something solid; then it turns harmless, plays its end
// animation in place and goes at its last frame. It hurts on touch while it falls and the
// weapons pass through it.
#include "game/shapes/EnemyContract.h"
#include "game/shapes/EnemyRecord.h"
#include "game/shapes/StepGate.h"

namespace
{
constexpr EnemyBaseStats DROP_STATS = {20, 21, 2, 1, 1, ENEMY_CONTACT_ONLY};
constexpr GameStartValue DROP_START_VALUES[] = {
    {VAR_collision_Tiles, 0, GameStartKind::Computed, Game_StartCollisionMap},
    {VAR_des_anim, 0},
};
constexpr int DROP_FAR_X = 320;
constexpr int DROP_FAR_Y = 180;
constexpr int DROP_END_LOOK = 364;
constexpr int DROP_FALL = 7;
// At its animation's last frame it goes back this many frames.
constexpr int DROP_LOOP_BACK = 15;
constexpr int DROP_GRAZE = 32;

bool AtLastFrame(CInstance* self)
{
    return Game_Builtin(self, BV_image_index) >= Game_Builtin(self, BV_image_number) - 1;
}
} // namespace

void psl_Object_QVenemy_0_29_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Enemy_SetBaseShotRecord(self, other, DROP_STATS, DROP_START_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_29)

void psl_Object_QVenemy_0_29_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!Game_StepGate(self, other)) return;
    // Far off it is removed, and still finishes this step.
    Game_StepGateLeftView(self, other, DROP_FAR_X, DROP_FAR_Y);
    if (Game_Var(self, VAR_des_anim))
    {
        Game_SetBuiltin(self, BV_sprite_index, DROP_END_LOOK);
        if (AtLastFrame(self)) Game_Call(self, other, FN_instance_destroy);
        return;
    }
    Game_SetBuiltin(self, BV_y, Game_Y(self) + GameValue(DROP_FALL) * Game_Global(VAR_slow_speed));
    if (AtLastFrame(self))
        Game_SetBuiltin(self, BV_image_index, Game_Builtin(self, BV_image_index) - DROP_LOOP_BACK);
    if (Game_Script(psl_Script_TestCollision, self, other, Game_X(self), Game_Y(self)))
    {
        Game_Var(self, VAR_des_anim) = 1;
        Game_Var(self, VAR_invincible) = ENEMY_CLOSED;
        Game_SetBuiltin(self, BV_image_index, 0);
    }
}

void psl_Object_QVenemy_0_29_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Call(self, other, FN_draw_self);
    Game_Script(psl_Script_mp_sweeper, self, other, DROP_GRAZE);
}
