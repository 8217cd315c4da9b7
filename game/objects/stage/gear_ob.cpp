// The clock tower's gear: a solid disc, small or big, whose face turns `rot_speed` degrees a
// step. It never moves; it publishes the displacement its turning top gives a rider in
// `x_move` and `y_move` (applied by the player's foot sensor): sideways with the top, and down
// the flank the top carries the rider toward, harder once past the rim. Its time-stop kind
// (plain, nonstop, reverse, green) decides whether it turns while time is stopped; a flagged
// gear shows a pulsing glow under its face.
#include <cmath>

#include "game/runtime/Game_StartValues.h"
#include "game/shapes/ClockMachinery.h"
#include "game/shapes/PlayerPosition.h"

namespace
{
// The small gear's size factor: the literal 0.6666, not two thirds.
constexpr double SMALL_FACTOR = 0.6666;
constexpr double SMALL_SPAN = 110;
constexpr double BIG_SPAN = 162;
// Pixels of carry per degree of turn on a big gear.
constexpr double CARRY = 1.5;
constexpr double SLOW_SHARE = 0.2;
// Beyond the rim by more than this the rider drops at the fixed pull.
constexpr double RIM_MARGIN = 5;
constexpr double FLANK_PULL = 4;
constexpr double PAST_RIM_PULL = 12;

constexpr int SMALL_GLOW = 769;
constexpr int SMALL_FACE = 757;
constexpr int SMALL_HUB = 764;
constexpr int BIG_GLOW = 768;
constexpr int BIG_FACE = 756;
constexpr int BIG_HUB = 763;
// The big gear's face in room 10, shown without a hub.
constexpr int BIG_FACE_ROOM10 = 805;
constexpr int ROOM10 = 10;
constexpr int WHITE = 16777215;

constexpr GameStartValue GEAR_START_VALUES[] = {
    {VAR_collision_on, 1}, {VAR_platform_move, 10}, {VAR_x_move, 0}, {VAR_y_move, 0},
    {VAR_gear_size, 0},    {VAR_rot_speed, 1},      {VAR_rot, 0},    {VAR_nonstop, 0},
    {VAR_green, 0},        {VAR_reverse, 0},
};

// The pull down the flank the top carries the rider toward; the previous pull is kept when
// the rider stands over the centre or the gear does not turn.
void Pull(CInstance* self, CInstance* other, const GameValue& turn, double span, double factor)
{
    const GameValue px = Player_XOrZero(self, other);
    const GameValue py = Player_YOrZero(self, other);
    const GameValue cx = Game_X(self);
    // The direction to the rider, a quarter turn on, in single precision: its sine is the
    // horizontal share of the way from the centre to the rider.
    const GameValue toward = Game_Call(self, other, FN_point_direction, cx, Game_Y(self), px, py);
    const double d = static_cast<float>(toward.Real() + 90);
    const GameValue half = GameValue(span / 2);
    const GameValue reach = half + RIM_MARGIN;
    const bool left = px<cx, right = px> cx;
    const bool up = turn > 0, down = turn < 0;
    GameValue& pull = Game_Var(self, VAR_y_move);
    if ((left && up && px >= cx - reach) || (right && down && px <= cx + reach))
    {
        const GameValue sine = Game_Script(psl_Script_sin360, self, other, d);
        pull = Game_Call(self, other, FN_abs, sine * (FLANK_PULL * factor)) *
               Game_Call(self, other, FN_abs, turn);
    }
    else if ((left && up && px < cx - reach) || (right && down && px > cx + reach))
        pull = PAST_RIM_PULL;
    else if ((left && down) || (right && up))
        pull = 0;
}
} // namespace

void psl_Object_gear_ob_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_SetBuiltin(self, BV_image_speed, 0);
    Game_SetStartValues(self, other, GEAR_START_VALUES);
}

GAME_PRECREATE_INHERITED(gear_ob)

void psl_Object_gear_ob_Step_1(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_SetBuiltin(self, BV_image_speed, 0);
    Game_SetBuiltin(self, BV_image_index, Game_Var(self, VAR_gear_size));
    if (Game_Script(psl_Script_pause_code, self, other)) return;
    if (Machinery_HeldStill(self, other)) return;
    const bool small = Game_Var(self, VAR_gear_size) == 0;
    const double factor = small ? SMALL_FACTOR : 1;
    const GameValue speed = Game_Var(self, VAR_rot_speed);
    GameValue turn = speed;
    if (Game_FirstVarOr(OBJ_player, VAR_slow, 0)) turn = GameValue(SLOW_SHARE) * speed;
    if (Game_FirstVarOr(OBJ_player, VAR_pause, 0) && Game_Var(self, VAR_reverse)) turn = -speed;
    const double span = small ? SMALL_SPAN : BIG_SPAN;
    Game_Var(self, VAR_rot) += turn;
    Game_Var(self, VAR_x_move) = -(turn * CARRY) * factor;
    Pull(self, other, turn, span, factor);
}

void psl_Object_gear_ob_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    const GameValue size = Game_Var(self, VAR_gear_size);
    const bool small = size == 0;
    if (!small && size != 1) return;
    const GameValue x = Game_X(self), y = Game_Y(self), rot = Game_Var(self, VAR_rot);
    const int glow = small ? SMALL_GLOW : BIG_GLOW;
    if (Game_Var(self, VAR_nonstop)) Machinery_Glow(self, other, glow, 0, x, y, 1, rot);
    if (Game_Var(self, VAR_green)) Machinery_Glow(self, other, glow, 1, x, y, 1, rot);
    if (Game_Var(self, VAR_reverse)) Machinery_Glow(self, other, glow, 2, x, y, 1, rot);
    if (!small && Game_Builtin(self, BV_room) == ROOM10)
    {
        Game_Call(self, other, FN_draw_sprite_ext, BIG_FACE_ROOM10, 0, x, y, 1, 1, rot, WHITE, 1);
        return;
    }
    Game_Call(self, other, FN_draw_sprite_ext, small ? SMALL_FACE : BIG_FACE, 0, x, y, 1, 1, rot, WHITE, 1);
    Game_Call(self, other, FN_draw_sprite, small ? SMALL_HUB : BIG_HUB, 0, x, y);
}
