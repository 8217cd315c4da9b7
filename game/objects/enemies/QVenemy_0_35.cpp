// A fragment of the boss's bursting drop: thrown up and sideways at random speeds, spinning at
// a random rate, it falls back with gravity and goes 400 pixels below the top of the view. It
// shows a random frame of its look; one of frame 5 is harmless and gives nothing to a graze.
#include "game/shapes/EnemyContract.h"
#include "game/shapes/EnemyRecord.h"
#include "game/shapes/StepGate.h"

namespace
{
GameValue FragmentDrift(CInstance* self, CInstance* other)
{
    return Game_Call(self, other, FN_random_range, -1, 1);
}
GameValue FragmentThrow(CInstance* self, CInstance* other)
{
    return Game_Call(self, other, FN_random_range, -8, -2);
}
// A frame from 0 to 5: the ends come up half as often as the others.
GameValue FragmentFrame(CInstance* self, CInstance* other)
{
    return Game_Call(self, other, FN_round, Game_Call(self, other, FN_random_range, 0, 5));
}
GameValue FragmentSpin(CInstance* self, CInstance* other)
{
    return Game_Call(self, other, FN_random_range, -2, 2);
}

constexpr EnemyBaseStats FRAGMENT_STATS = {20, 15, 2, 1, 2, ENEMY_CONTACT_ONLY};
constexpr GameStartValue FRAGMENT_START_VALUES[] = {
    {VAR_collision_Tiles, 0, GameStartKind::Computed, Game_StartCollisionMap},
    {VAR_x_velo, 0, GameStartKind::Computed, FragmentDrift},
    {VAR_gravity_C, 0, GameStartKind::Computed, FragmentThrow},
    {VAR_image, 0, GameStartKind::Computed, FragmentFrame},
    {VAR_rot_random, 0, GameStartKind::Computed, FragmentSpin},
};
constexpr int FRAGMENT_FAR_X = 320;
constexpr int FRAGMENT_FAR_Y = 180;
// The fall gathers by 0.2 a step while below 8; it goes this far below the view's top.
constexpr double FRAGMENT_GRAVITY = 0.2;
constexpr int FRAGMENT_FALL_LIMIT = 8;
constexpr int FRAGMENT_GONE_BELOW = 400;
// The harmless frame, which gives no graze; the others graze within 40.
constexpr int FRAGMENT_HARMLESS = 5;
constexpr int FRAGMENT_GRAZE = 40;
} // namespace

void psl_Object_QVenemy_0_35_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Enemy_SetBaseShotRecord(self, other, FRAGMENT_STATS, FRAGMENT_START_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_35)

void psl_Object_QVenemy_0_35_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!Game_StepGate(self, other)) return;
    // Far off it is removed, and still finishes this step.
    Game_StepGateLeftView(self, other, FRAGMENT_FAR_X, FRAGMENT_FAR_Y);
    GameValue& fall = Game_Var(self, VAR_gravity_C);
    if (fall < FRAGMENT_FALL_LIMIT) fall += GameValue(FRAGMENT_GRAVITY) * Game_Global(VAR_slow_speed);
    // Neither its fall nor its drift is slowed by slow motion.
    Game_SetBuiltin(self, BV_y, Game_Y(self) + Game_Var(self, VAR_gravity_C));
    Game_SetBuiltin(self, BV_x, Game_X(self) + Game_Var(self, VAR_x_velo));
    if (Game_Y(self) >= Game_FirstVarOr(OBJ_gauge, VAR_yy, 0) + FRAGMENT_GONE_BELOW)
        Game_Call(self, other, FN_instance_destroy);
    Game_SetBuiltin(self, BV_image_index, Game_Var(self, VAR_image));
    if (Game_Var(self, VAR_image) == FRAGMENT_HARMLESS) Game_Var(self, VAR_invincible) = ENEMY_CLOSED;
    Game_SetBuiltin(self, BV_image_angle,
                    Game_Builtin(self, BV_image_angle) + Game_Var(self, VAR_rot_random));
}

void psl_Object_QVenemy_0_35_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Call(self, other, FN_draw_self);
    if (!(Game_Var(self, VAR_image) == FRAGMENT_HARMLESS))
        Game_Script(psl_Script_mp_sweeper, self, other, FRAGMENT_GRAZE);
}
