// The boss's corner-turning shot: it flies in straight lines at 6 pixels a step and makes one
// right-angle turn toward the player, leaving a ring and a small shake at the turn. Dropped, it
// falls until it is 32 pixels above her origin and then flies sideways toward her; sent sideways
// (`side_mode`, set by the boss), it flies toward her until level with her and then falls. It
// passes through walls and hurts on touch; only leaving the view ends it.
#include "game/shapes/EnemyContract.h"
#include "game/shapes/EnemyRecord.h"
#include "game/shapes/StepGate.h"

namespace
{
constexpr EnemyBaseStats CORNER_STATS = {20, 25, 2, 1, 2, ENEMY_CONTACT_ONLY};
constexpr GameStartValue CORNER_START_VALUES[] = {
    {VAR_des_anim, 0}, {VAR_side_mode, 0}, {VAR_side_down, 0}, {VAR_left_on, 0}, {VAR_right_on, 0},
};
constexpr int CORNER_FAR_X = 320;
constexpr int CORNER_FAR_Y = 180;
constexpr int CORNER_SPEED = 6;
// A dropped shot turns this far above the player's origin.
constexpr int CORNER_TURN_ABOVE = 32;
// Its look along its flight: right, down, left.
constexpr int CORNER_RIGHT = 0;
constexpr int CORNER_DOWN = -90;
constexpr int CORNER_LEFT = -180;
// The turn's ring, above the shot, and its shake.
constexpr int CORNER_RING_LOOK = 366;
constexpr int CORNER_RING_ABOVE = 50;
constexpr int CORNER_TURN_SHAKE = 2;
constexpr int CORNER_GRAZE = 48;

void CornerTurn(CInstance* self, CInstance* other)
{
    const int32_t ring =
        Game_Make(self, other, Game_X(self), Game_Y(self), Game_Builtin(self, BV_depth) - CORNER_RING_ABOVE,
                  OBJ_pemrith_bullet_ring_ob);
    Game_SetBuiltinOn(ring, BV_sprite_index, CORNER_RING_LOOK);
    Game_Script(psl_Script_window_shake, self, other, CORNER_TURN_SHAKE);
}

void CornerFall(CInstance* self, const GameValue& speed)
{
    Game_SetBuiltin(self, BV_image_angle, CORNER_DOWN);
    Game_SetBuiltin(self, BV_y, Game_Y(self) + speed);
}
} // namespace

void psl_Object_QVenemy_0_30_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Enemy_SetBaseShotRecord(self, other, CORNER_STATS, CORNER_START_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_30)

void psl_Object_QVenemy_0_30_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!Game_StepGate(self, other)) return;
    // Far off it is removed, and still finishes this step.
    Game_StepGateLeftView(self, other, CORNER_FAR_X, CORNER_FAR_Y);
    const int32_t player = Game_Object(OBJ_player);
    const GameValue speed = GameValue(CORNER_SPEED) * Game_Global(VAR_slow_speed);
    const bool sideways = Game_Var(self, VAR_side_mode).Bool();
    if (sideways)
        Game_Var(self, Game_X(self) < Game_BuiltinOf(player, BV_x) ? VAR_right_on : VAR_left_on) = 1;
    if (Game_Var(self, VAR_left_on) || Game_Var(self, VAR_right_on))
    {
        if (Game_Var(self, VAR_left_on))
        {
            Game_SetBuiltin(self, BV_x, Game_X(self) - speed);
            Game_SetBuiltin(self, BV_image_angle, CORNER_LEFT);
        }
        if (Game_Var(self, VAR_right_on))
        {
            Game_SetBuiltin(self, BV_x, Game_X(self) + speed);
            Game_SetBuiltin(self, BV_image_angle, CORNER_RIGHT);
        }
    }
    else
    {
        CornerFall(self, speed);
        if (Game_Y(self) >= Game_BuiltinOf(player, BV_y) - CORNER_TURN_ABOVE)
        {
            Game_Var(self, Game_X(self) > Game_BuiltinOf(player, BV_x) ? VAR_left_on : VAR_right_on) = 1;
            CornerTurn(self, other);
        }
    }
    if (!sideways) return;
    if (Game_Var(self, VAR_side_down))
    {
        CornerFall(self, speed);
        return;
    }
    if (Game_Var(self, VAR_left_on) && Game_X(self) <= Game_BuiltinOf(player, BV_x))
    {
        Game_Var(self, VAR_side_down) = 1;
        CornerTurn(self, other);
    }
    if (Game_Var(self, VAR_right_on) && Game_X(self) >= Game_BuiltinOf(player, BV_x))
    {
        Game_Var(self, VAR_side_down) = 1;
        CornerTurn(self, other);
    }
}

void psl_Object_QVenemy_0_30_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Call(self, other, FN_draw_self);
    Game_Script(psl_Script_mp_sweeper, self, other, CORNER_GRAZE);
}
