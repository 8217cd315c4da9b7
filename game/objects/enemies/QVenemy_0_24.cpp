// The cannons' straight shot: it flies level at 10 pixels a step, hurting on touch. In the
// player's slow time it slows to three tenths of that, shows its other frame and becomes a
// platform she can land on from above and ride (it carries her by what it moved). When it runs
// into something solid it no longer hurts, kicks up, drifts back and falls until it is well
// below the view.
#include "game/shapes/EnemyContract.h"
#include "game/shapes/EnemyRecord.h"
#include "game/shapes/StepGate.h"
#include "game/shapes/Travel.h"
#include "game/shapes/PlayerPosition.h"

namespace
{
constexpr EnemyBaseStats BOLT_STATS = {20, 24, 2, 1, 2, ENEMY_CONTACT_ONLY};
constexpr GameStartValue BOLT_START_VALUES[] = {
    {VAR_collision_Tiles, 0, GameStartKind::Computed, Game_StartCollisionMap},
    {VAR_set_dir, 0},
    {VAR_des_anim, 0},
    {VAR_move_speed, 10},
    {VAR_collision_on, 1},
    {VAR_platform_move, 10},
    {VAR_x_move, 0},
    {VAR_y_move, 0},
    {VAR_gravity_C, 0},
    {VAR_down_through, 1},
};

constexpr int BOLT_FAR_X = 320;
constexpr int BOLT_FAR_Y = 180;
// In slow time it flies at this share of its speed.
constexpr double BOLT_SLOW_SHARE = 0.3;
// Solid for the player only while she is more than this far above its origin, and no longer
// once she is less than the second above it.
constexpr int BOLT_RIDE_ABOVE = 10;
constexpr int BOLT_RIDE_LEAVE = 5;
// After a hit: the kick up, the fall's growth, the drift back (a share of its speed), and how
// far below the view's top it goes before it is removed.
constexpr int BOLT_KICK = -3;
constexpr double BOLT_FALL = 0.2;
constexpr double BOLT_DRIFT_SHARE = 0.1;
constexpr int BOLT_GONE_BELOW = 400;
constexpr int BOLT_HIT_SOUND = 131;
constexpr int BOLT_HIT_SHAKE = 7;

// The end: it drifts back against its heading and falls, gone once well below the view's top
// as the HUD last saw it (0 without a HUD).
void BoltFall(CInstance* self, CInstance* other)
{
    const GameValue slow = Game_Global(VAR_slow_speed);
    Game_SetBuiltin(self, BV_image_index, 0);
    Game_Var(self, VAR_gravity_C) += GameValue(BOLT_FALL) * slow;
    Game_SetBuiltin(self, BV_x,
                    Game_X(self) - Game_Sin360(self, other, Game_Var(self, VAR_set_dir)) *
                                       Game_Var(self, VAR_move_speed) * BOLT_DRIFT_SHARE * slow);
    Game_SetBuiltin(self, BV_y, Game_Y(self) + Game_Var(self, VAR_gravity_C));
    if (Game_Y(self) >= Game_FirstVarOr(OBJ_gauge, VAR_yy, 0) + BOLT_GONE_BELOW)
        Game_Call(self, other, FN_instance_destroy);
}

// Solid in slow time once the player is well above it, until she comes down near its origin;
// never solid otherwise.
void BoltPlatform(CInstance* self, bool slowTime)
{
    GameValue& solid = Game_Var(self, VAR_collision_on);
    if (!slowTime)
    {
        solid = 0;
        return;
    }
    const GameValue playerY = Player_Y();
    if (playerY < Game_Y(self) - BOLT_RIDE_ABOVE) solid = 1;
    if (playerY > Game_Y(self) - BOLT_RIDE_LEAVE) solid = 0;
}

void BoltFly(CInstance* self, CInstance* other, bool slowTime)
{
    const GameValue share = slowTime ? BOLT_SLOW_SHARE : 1.0;
    Game_SetBuiltin(self, BV_image_index, slowTime ? 0 : 1);
    const GameValue heading = Game_Var(self, VAR_set_dir);
    const GameValue speed = Game_Var(self, VAR_move_speed);
    Game_SetBuiltin(self, BV_x, Game_X(self) + Game_Sin360(self, other, heading) * speed * share);
    Game_SetBuiltin(self, BV_y, Game_Y(self) + Game_Cos360(self, other, heading) * speed * share);
    Game_Var(self, VAR_x_move) = Game_Sin360(self, other, heading) * speed * share;
}

void BoltHit(CInstance* self, CInstance* other)
{
    Game_Var(self, VAR_invincible) = ENEMY_CLOSED;
    Game_Var(self, VAR_des_anim) = 1;
    Game_Var(self, VAR_gravity_C) = BOLT_KICK;
    Game_Sound(self, other, BOLT_HIT_SOUND);
    Game_SetBuiltin(self, BV_depth, 0);
    Game_Script(psl_Script_window_shake, self, other, BOLT_HIT_SHAKE);
}
} // namespace

void psl_Object_QVenemy_0_24_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Enemy_SetBaseShotRecord(self, other, BOLT_STATS, BOLT_START_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_24)

void psl_Object_QVenemy_0_24_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Script(psl_Script_pause_code, self, other)) return;
    if (Game_Script(psl_Script_theworld, self, other))
    {
        // Standing still it carries no rider.
        Game_Var(self, VAR_x_move) = 0;
        Game_Var(self, VAR_y_move) = 0;
        return;
    }
    Game_Script(psl_Script_slow_motion, self, other);
    // Far off it is removed, and still finishes this step.
    Game_StepGateLeftView(self, other, BOLT_FAR_X, BOLT_FAR_Y);
    if (Game_Var(self, VAR_des_anim))
    {
        BoltFall(self, other);
        return;
    }
    // Without a player there is no slow time.
    const bool slowTime = Game_FirstVarOr(OBJ_player, VAR_slow, 0).Bool();
    BoltPlatform(self, slowTime);
    Game_Var(self, VAR_x_move) = 0;
    Game_Var(self, VAR_y_move) = 0;
    BoltFly(self, other, slowTime);
    if (Game_Script(psl_Script_TestCollision, self, other, Game_X(self), Game_Y(self))) BoltHit(self, other);
}

void psl_Object_QVenemy_0_24_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Call(self, other, FN_draw_self);
    Game_Script(psl_Script_mp_sweeper, self, other, 48);
}
