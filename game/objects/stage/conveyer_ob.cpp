// The clock tower's conveyor belt: a solid block `x_size` cells of 32 pixels long whose belt
// runs at `move_speed` pixels a step. It never moves; it publishes what the belt gives a rider
// in `x_move` and `y_move` (applied by the player's foot sensor): along the belt, and down off
// either rounded end by half the distance past the flat top. Its links and end rollers move
// with the belt; its time-stop kind (plain, nonstop, reverse, green) decides whether the belt
// runs while time is stopped, a flagged belt glowing along its length. With `backobject` it
// makes two turning wheels behind its ends and turns them with the belt.
#include <cmath>

#include "game/runtime/Game_StartValues.h"
#include "game/shapes/ClockMachinery.h"
#include "game/shapes/PlayerPosition.h"

namespace
{
constexpr int CELL = 32;
// The flat top starts and the wheels stand half a cell in from the ends.
constexpr int END = 16;
constexpr int WHEEL_DY = 12;
constexpr int WHEEL_DEPTH = 550;
// The block sprite that gives the mask; the create event sets it 4 pixels below the given y.
constexpr int MASK_SPRITE = 1;
constexpr int DROP = 4;
constexpr double MASK_YSCALE = 0.75;
constexpr double SLOW_SHARE = 0.2;
constexpr double PAST_END_PULL = 0.5;
constexpr double ROLLER_RATE = 0.25;
constexpr int ROLLER_FRAMES = 4;
constexpr int LINK_WRAP = 8;
constexpr int LINK_STEP = 16;
// One turn of a wheel per 128 pixels of belt.
constexpr double WHEEL_RATE = 2.8125;

constexpr int GLOW = 767;
constexpr int LINK = 759;
constexpr int ROLLER = 758;
constexpr int ROLLER_MIRROR_BASE = 7;
constexpr int LINK_TOP_DY = 1;
constexpr int LINK_BOTTOM_DY = 23;
constexpr int WHITE = 16777215;
constexpr int BLEND_NORMAL = 0;
constexpr int BLEND_ADD = 1;
constexpr int NO_WHEEL = -1;

constexpr GameStartValue BELT_START_VALUES[] = {
    {VAR_collision_on, 1},
    {VAR_platform_move, 10},
    {VAR_x_move, 0},
    {VAR_y_move, 0},
    {VAR_x_size, 3},
    {VAR_move_speed, 1},
    {VAR_anim, 0},
    {VAR_chain, 0},
    {VAR_nonstop, 0},
    {VAR_green, 0},
    {VAR_reverse, 0},
    {VAR_backobject, 0},
    {VAR_backobject_temp, NO_WHEEL},
    {VAR_backobject_temp2, NO_WHEEL},
    {VAR_backcreate, 0},
};

GameValue Length(CInstance* self)
{
    return Game_Var(self, VAR_x_size) * CELL;
}

void MakeWheels(CInstance* self, CInstance* other)
{
    if (!Game_Var(self, VAR_backobject)) return;
    if (!Game_Var(self, VAR_backcreate))
    {
        const GameValue x = Game_X(self), y = Game_Y(self) + WHEEL_DY;
        Game_Var(self, VAR_backobject_temp) =
            Game_Make(self, other, x + END, y, WHEEL_DEPTH, OBJ_rotate_draw);
        Game_Var(self, VAR_backobject_temp2) =
            Game_Make(self, other, x + Length(self) - END, y, WHEEL_DEPTH, OBJ_rotate_draw);
    }
    Game_Var(self, VAR_backcreate) = 1;
}

void TurnWheel(CInstance* self, GameVariable wheel, const GameValue& turn)
{
    const int32_t target = Game_Target(Game_Var(self, wheel));
    Game_SetVarOn(target, VAR_rot, Game_FirstVarOr(target, VAR_rot, 0) + turn);
}

// The glow along the belt: both ends (the right one mirrored) and the cells between.
void Glow(CInstance* self, CInstance* other, int endFrame)
{
    const GameValue alpha = Machinery_GlowAlpha(self, other);
    const GameValue x = Game_X(self), y = Game_Y(self) - DROP;
    Game_Call(self, other, FN_gpu_set_blendmode, BLEND_ADD);
    Game_Call(self, other, FN_draw_sprite_ext, GLOW, endFrame, x, y, 1, 1, 0, WHITE, alpha);
    for (int i = 0; GameValue(i) < Game_Var(self, VAR_x_size) - 2; ++i)
        Game_Call(self, other, FN_draw_sprite_ext, GLOW, endFrame + 1, x + CELL + CELL * i, y, 1, 1, 0, WHITE,
                  alpha);
    Game_Call(self, other, FN_draw_sprite_ext, GLOW, endFrame, x + Length(self), y, -1, 1, 0, WHITE, alpha);
    Game_Call(self, other, FN_gpu_set_blendmode, BLEND_NORMAL);
}
} // namespace

void psl_Object_conveyer_ob_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_SetBuiltin(self, BV_sprite_index, MASK_SPRITE);
    Game_SetBuiltin(self, BV_image_speed, 0);
    Game_SetBuiltin(self, BV_y, Game_Y(self) + DROP);
    Game_SetStartValues(self, other, BELT_START_VALUES);
}

GAME_PRECREATE_INHERITED(conveyer_ob)

void psl_Object_conveyer_ob_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    MakeWheels(self, other);
    if (Game_Script(psl_Script_pause_code, self, other)) return;
    if (Machinery_HeldStill(self, other)) return;
    const GameValue speedSet = Game_Var(self, VAR_move_speed);
    GameValue speed = speedSet;
    if (Game_FirstVarOr(OBJ_player, VAR_pause, 0) && Game_Var(self, VAR_reverse)) speed = -speedSet;
    if (Game_FirstVarOr(OBJ_player, VAR_slow, 0)) speed = GameValue(SLOW_SHARE) * speedSet;
    Game_Var(self, VAR_x_move) = speed;

    const GameValue px = Player_XOrZero(self, other);
    const GameValue start = Game_X(self) + END;
    const GameValue end = Game_X(self) + Length(self) - END;
    GameValue& pull = Game_Var(self, VAR_y_move);
    if (px >= start && px <= end)
        pull = 0;
    else if (px < start)
        pull = (start - px) * PAST_END_PULL;
    else if (px > end)
        pull = (px - end) * PAST_END_PULL;

    Game_SetBuiltin(self, BV_image_xscale, Game_Var(self, VAR_x_size));
    Game_SetBuiltin(self, BV_image_yscale, MASK_YSCALE);
    GameValue& anim = Game_Var(self, VAR_anim);
    anim += speed * ROLLER_RATE;
    if (anim > ROLLER_FRAMES - 1) anim -= ROLLER_FRAMES;
    if (anim < 0) anim += ROLLER_FRAMES;
    GameValue& chain = Game_Var(self, VAR_chain);
    chain += speed;
    if (chain <= -LINK_WRAP) chain += LINK_STEP;
    if (chain >= LINK_WRAP) chain -= LINK_STEP;
    if (Game_Var(self, VAR_backcreate))
    {
        const GameValue turn = speed * WHEEL_RATE;
        TurnWheel(self, VAR_backobject_temp, turn);
        TurnWheel(self, VAR_backobject_temp2, turn);
    }
}

void psl_Object_conveyer_ob_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Var(self, VAR_nonstop)) Glow(self, other, 0);
    if (Game_Var(self, VAR_green)) Glow(self, other, 2);
    if (Game_Var(self, VAR_reverse)) Glow(self, other, 4);
    const GameValue x = Game_X(self), y = Game_Y(self);
    const GameValue chain = Game_Var(self, VAR_chain);
    for (int i = 0; GameValue(i) < Game_Var(self, VAR_x_size) * 2 - 3; ++i)
    {
        const GameValue at = x + CELL + LINK_STEP * i;
        Game_Call(self, other, FN_draw_sprite_ext, LINK, 0, at + chain, y + LINK_TOP_DY, 1, 1, 0, WHITE, 1);
        Game_Call(self, other, FN_draw_sprite_ext, LINK, 0, at - chain, y + LINK_BOTTOM_DY, 1, 1, 0, WHITE,
                  1);
    }
    const GameValue anim = Game_Var(self, VAR_anim);
    Game_Call(self, other, FN_draw_sprite_ext, ROLLER, std::trunc(anim.Real()), x, y - DROP, 1, 1, 0, WHITE,
              1);
    Game_Call(self, other, FN_draw_sprite_ext, ROLLER,
              std::trunc((GameValue(ROLLER_MIRROR_BASE) - anim).Real()), x + Length(self), y - DROP, -1, 1, 0,
              WHITE, 1);
}
