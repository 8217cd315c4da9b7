// The boomerang walker's returning shot: it flies straight at 10 pixels a step (three tenths of
// that in the player's slow time), spinning, until it meets something solid or leaves the
// screen; then it shakes the screen, turns back and homes in on its thrower through walls. On
// reaching the thrower it ends the thrower's attack and goes; with the thrower gone it explodes
// where it is. It hurts on touch and the weapons pass through it.
#include "game/shapes/EnemyContract.h"
#include "game/shapes/EnemyRecord.h"
#include "game/shapes/GameConstants.h"
#include "game/shapes/StepGate.h"
#include "game/shapes/Travel.h"

namespace
{
constexpr EnemyBaseStats RETURNER_STATS = {20, 20, 2, 1, 2, ENEMY_CONTACT_ONLY};
constexpr GameStartValue RETURNER_START_VALUES[] = {
    {VAR_collision_Tiles, 0, GameStartKind::Computed, Game_StartCollisionMap},
    {VAR_set_dir, 0},
    {VAR_des_anim, 0},
    {VAR_smoke_anim_count, 0},
    {VAR_move_speed, 10},
    {VAR_second_speed, 0},
    {VAR_effect_count, 0},
    {VAR_collision_on, 1},
    {VAR_platform_move, 10},
    {VAR_x_move, 0},
    {VAR_y_move, 0},
    {VAR_gravity_C, 0},
    {VAR_return_on, 0},
    {VAR_return_object, -1},
};
// The other edition's look.
constexpr int RETURNER_OTHER_LOOK = 344;
// In slow time it flies at this share of its speed.
constexpr double RETURNER_SLOW_SHARE = 0.3;
constexpr int RETURNER_SPIN = 9;
constexpr int RETURNER_TURN_SHAKE = 7;
constexpr int RETURNER_TURN_SOUND = 132;
// It homes in on this point above its thrower's origin, and reaches the thrower within this.
constexpr int RETURNER_HOME_ABOVE = 16;
constexpr int RETURNER_REACH = 16;
constexpr int TARGET_NOONE = -4;

// Whether its origin is strictly inside the screen, by the corner the HUD last drew.
bool ReturnerOnScreen(CInstance* self)
{
    const GameValue left = Game_FirstVarOr(OBJ_gauge, VAR_xx, 0);
    const GameValue top = Game_FirstVarOr(OBJ_gauge, VAR_yy, 0);
    const GameValue x = Game_X(self), y = Game_Y(self);
    return left < x && x < left + GAME_VIEW_WIDTH && top < y && y < top + GAME_VIEW_HEIGHT;
}

void ReturnerFlyOut(CInstance* self, CInstance* other)
{
    if (Game_Script(psl_Script_TestCollision, self, other, Game_X(self), Game_Y(self)) ||
        !ReturnerOnScreen(self))
    {
        Game_Var(self, VAR_return_on) = 1;
        Game_Script(psl_Script_window_shake, self, other, RETURNER_TURN_SHAKE);
        Game_Sound(self, other, RETURNER_TURN_SOUND);
    }
    Game_SetBuiltin(self, BV_image_angle, Game_Builtin(self, BV_image_angle) + RETURNER_SPIN);
}

// Homing in on the thrower (the heading is the next step's); on reaching it, its attack ends
// with its standing look asked for. Without a thrower it explodes.
void ReturnerHome(CInstance* self, CInstance* other)
{
    const GameValue thrower = Game_Var(self, VAR_return_object);
    if (Game_ExistsTarget(self, other, thrower))
    {
        const int32_t target = Game_Target(thrower);
        Game_Var(self, VAR_set_dir) =
            Game_Call(self, other, FN_point_direction, Game_X(self), Game_Y(self),
                      Game_BuiltinOf(target, BV_x), Game_BuiltinOf(target, BV_y) - RETURNER_HOME_ABOVE) +
            90;
        if (Game_Call(self, other, FN_collision_circle, Game_X(self), Game_Y(self), RETURNER_REACH, thrower,
                      0, 0) != TARGET_NOONE)
        {
            Game_SetVarOn(target, VAR_attack_on, 0);
            Game_SetVarOn(target, VAR_sprite_anim, Game_VarOf(target, VAR_stand));
            Game_Call(self, other, FN_instance_destroy);
        }
    }
    else
    {
        Game_Make(self, other, Game_X(self), Game_Y(self), 0, OBJ_bomb_maker);
        Game_Call(self, other, FN_instance_destroy);
    }
    Game_SetBuiltin(self, BV_image_angle, Game_Builtin(self, BV_image_angle) - RETURNER_SPIN);
}
} // namespace

void psl_Object_QVenemy_0_26_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Enemy_SetBaseShotRecord(self, other, RETURNER_STATS, RETURNER_START_VALUES);
    if (Game_Global(VAR_steam_china)) Game_SetBuiltin(self, BV_sprite_index, RETURNER_OTHER_LOOK);
}

GAME_PRECREATE_INHERITED(QVenemy_0_26)

void psl_Object_QVenemy_0_26_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!Game_StepGate(self, other)) return;
    // Its own share in slow time, not the game's rate; without a player there is no slow time.
    const GameValue share = Game_FirstVarOr(OBJ_player, VAR_slow, 0).Bool() ? RETURNER_SLOW_SHARE : 1.0;
    const GameValue heading = Game_Var(self, VAR_set_dir);
    const GameValue speed = Game_Var(self, VAR_move_speed);
    Game_SetBuiltin(self, BV_x, Game_X(self) + Game_Sin360(self, other, heading) * speed * share);
    Game_SetBuiltin(self, BV_y, Game_Y(self) + Game_Cos360(self, other, heading) * speed * share);
    if (Game_Var(self, VAR_return_on))
        ReturnerHome(self, other);
    else
        ReturnerFlyOut(self, other);
}

void psl_Object_QVenemy_0_26_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Call(self, other, FN_draw_self);
    Game_Script(psl_Script_mp_sweeper, self, other, 48);
}
