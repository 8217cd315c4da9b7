// The homing wisp: it floats through walls, waits where it was placed until it has been in the
// view, then drifts toward the point above the player at a speed that ramps up to half a pixel
// a step. Every 100 to 200 idle steps it makes a quick move (a wind-up, a dash and a jump) in a
// random heading that keeps away from the player, and a knife in the band just above or below
// it makes it dodge straight down or up.
#include "game/shapes/EnemyContract.h"
#include "game/shapes/EnemyFrame.h"
#include "game/shapes/EnemyRecord.h"
#include "game/shapes/HeadingMove.h"
#include "game/shapes/Travel.h"
#include "game/shapes/PlayerPosition.h"

namespace
{
// The charge count's start, drawn anew at every quick move: 100 to 200 idle steps to the next.
GameValue WispChargeStart(CInstance* self, CInstance* other)
{
    return Game_Call(self, other, FN_random_range, -100, 0);
}

constexpr EnemyBaseStats WISP_STATS = {20, 21, 1, 3, 5.2, ENEMY_OPEN};
constexpr GameStartValue WISP_START_VALUES[] = {
    {VAR_frame_on, 0},     {VAR_move_speed, 0},
    {VAR_system_count, 0}, {VAR_chage_count, 0, GameStartKind::Computed, WispChargeStart},
    {VAR_quick_move, 0},   {VAR_quick_dir, 0},
    {VAR_quick_count, 0},
};

// The drift: its speed's ramp and top, and the point above the player it heads for, by the
// game's own degree factor (a little over 180 / pi).
constexpr double WISP_RAMP = 0.025;
constexpr double WISP_TOP_SPEED = 0.5;
constexpr int WISP_AIM_ABOVE = 24;
constexpr double WISP_DEGREES = 57.324840764;
// The charge: it starts a quick move at this count, in a heading at least this far from the
// point above the player, unless it is far above her (down) or well below her (toward +x).
constexpr int WISP_CHARGE_AT = 100;
constexpr int WISP_CHARGE_AIM_ABOVE = 32;
constexpr int WISP_CHARGE_KEEP_AWAY = 45;
constexpr int WISP_CHARGE_SPREAD = 270;
constexpr int WISP_FAR_ABOVE = 112;
constexpr int WISP_FAR_BELOW = 48;
// The knife bands beside it: this wide each side and this deep above and below its origin.
constexpr int WISP_BAND_HALF_WIDTH = 256;
constexpr int WISP_BAND_DEPTH = 32;
constexpr int WISP_DODGE_DOWN = 0;
constexpr int WISP_DODGE_UP = 180;
// The quick move's marks, looks and distances.
constexpr int WISP_QUICK_LOOK = 361;
constexpr int WISP_IDLE_LOOK = 360;
constexpr int WISP_WIND_UP_AT = 1;
constexpr int WISP_DASH_AT = 6;
constexpr int WISP_JUMP_AT = 11;
constexpr int WISP_END_AT = 17;
constexpr int WISP_DASH_FRAME = 6;
constexpr int WISP_DASH_STRIDE = 10;
constexpr int WISP_JUMP = 32;
// It is open to contact and to the weapons again on this step past the far-off gate.
constexpr int WISP_OPEN_AT = 15;
constexpr int TARGET_NOONE = -4;

bool KnifeIn(CInstance* self, CInstance* other, const GameValue& top, const GameValue& bottom)
{
    const GameValue x = Game_X(self);
    return Game_Call(self, other, FN_collision_rectangle, x - WISP_BAND_HALF_WIDTH, top,
                     x + WISP_BAND_HALF_WIDTH, bottom, Game_Object(OBJ_player_bullet), 0, 0) != TARGET_NOONE;
}

void WispStartQuickMove(CInstance* self, CInstance* other, const GameValue& heading)
{
    Game_Var(self, VAR_chage_count) = WispChargeStart(self, other);
    Game_Var(self, VAR_quick_move) = 1;
    Game_Var(self, VAR_quick_dir) = heading;
}

// The charge count and the knife bands; a later heading of the same step wins.
void WispChargeAndDodge(CInstance* self, CInstance* other, const GameValue& px, const GameValue& py)
{
    Game_Var(self, VAR_chage_count) += Game_Global(VAR_slow_speed);
    if (Game_Var(self, VAR_chage_count) >= WISP_CHARGE_AT)
    {
        Game_Var(self, VAR_chage_count) = WispChargeStart(self, other);
        Game_Var(self, VAR_quick_move) = 1;
        const GameValue toPlayer = Game_Call(self, other, FN_point_direction, Game_X(self), Game_Y(self), px,
                                             py - WISP_CHARGE_AIM_ABOVE);
        Game_Var(self, VAR_quick_dir) =
            Game_Script(psl_Script_dir360, self, other,
                        toPlayer + 90 + WISP_CHARGE_KEEP_AWAY +
                            Game_Call(self, other, FN_random_range, 0, WISP_CHARGE_SPREAD));
        if (Game_Y(self) < py - WISP_FAR_ABOVE)
            Game_Var(self, VAR_quick_dir) = Game_Call(self, other, FN_random_range, -25, 25);
        if (Game_Y(self) > py + WISP_FAR_BELOW)
            Game_Var(self, VAR_quick_dir) = Game_Call(self, other, FN_random_range, 65, 115);
    }
    const GameValue y = Game_Y(self);
    if (KnifeIn(self, other, y - WISP_BAND_DEPTH, y)) WispStartQuickMove(self, other, WISP_DODGE_DOWN);
    if (KnifeIn(self, other, y + 1, y + WISP_BAND_DEPTH)) WispStartQuickMove(self, other, WISP_DODGE_UP);
}

void WispQuickMove(CInstance* self, CInstance* other)
{
    const GameValue& slow = Game_Global(VAR_slow_speed);
    Game_Var(self, VAR_quick_count) += slow;
    const GameValue q = Game_Var(self, VAR_quick_count);
    const GameValue heading = Game_Var(self, VAR_quick_dir);
    if (Game_Script(psl_Script_slow_round, self, other, q, WISP_WIND_UP_AT))
    {
        Game_SetBuiltin(self, BV_image_angle, heading + 180);
        Game_SetBuiltin(self, BV_sprite_index, WISP_QUICK_LOOK);
    }
    if (q >= WISP_WIND_UP_AT && q < WISP_DASH_AT) Game_SetBuiltin(self, BV_image_index, q);
    if (q >= WISP_DASH_AT && q < WISP_JUMP_AT)
    {
        Game_SetBuiltin(self, BV_image_index, WISP_DASH_FRAME);
        Game_HeadingMove(self, other, heading, GameValue(WISP_DASH_STRIDE) * slow);
    }
    if (Game_Script(psl_Script_slow_round, self, other, q, WISP_JUMP_AT))
        Game_HeadingMove(self, other, heading, WISP_JUMP);
    if (q >= WISP_JUMP_AT && q < WISP_END_AT)
    {
        Game_SetBuiltin(self, BV_image_index, GameValue(WISP_DASH_FRAME) - (q - WISP_JUMP_AT));
        Game_SetBuiltin(self, BV_image_angle, heading);
    }
    if (q >= WISP_END_AT)
    {
        Game_Var(self, VAR_quick_count) = 0;
        Game_SetBuiltin(self, BV_image_index, 0);
        Game_SetBuiltin(self, BV_image_angle, 0);
        Game_SetBuiltin(self, BV_sprite_index, WISP_IDLE_LOOK);
        Game_Var(self, VAR_quick_move) = 0;
    }
}

void WispBehaviour(CInstance* self, CInstance* other)
{
    GameValue& speed = Game_Var(self, VAR_move_speed);
    if (speed < WISP_TOP_SPEED) speed += WISP_RAMP;
    const GameValue px = Player_X();
    const GameValue py = Player_Y();
    const GameValue heading =
        Game_Call(self, other, FN_arctan2, px - Game_X(self), (py - WISP_AIM_ABOVE) - Game_Y(self)) *
        WISP_DEGREES;
    Game_HeadingMove(self, other, heading, Game_Var(self, VAR_move_speed) * Game_Global(VAR_slow_speed));
    if (Game_Var(self, VAR_quick_move) == 1)
        WispQuickMove(self, other);
    else
        WispChargeAndDodge(self, other, px, py);
}

constexpr EnemyFrame WISP_FRAME = {EnemyDepthRule::Zero, 0, EnemySpriteCall::ExtendedUnscaled, 32};
} // namespace

void psl_Object_QVenemy_0_27_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Enemy_SetBaseRecord(self, other, WISP_STATS, WISP_START_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_27)

void psl_Object_QVenemy_0_27_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!Enemy_StepFrame(self, other, WISP_FRAME)) return;
    if (Game_Var(self, VAR_frame_on) == 1) WispBehaviour(self, other);
    Game_Var(self, VAR_system_count) += 1;
    if (Game_Var(self, VAR_system_count) == WISP_OPEN_AT) Game_Var(self, VAR_invincible) = ENEMY_OPEN;
}

void psl_Object_QVenemy_0_27_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Enemy_DrawFrame(self, other, WISP_FRAME);
}
