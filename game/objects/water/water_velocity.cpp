// A current in a body of water: a band 32 pixels high and twice `set_xsize` wide around its
// position. In its end step, after the player's own step, it shifts a player whose box touches
// the band by half its strength at the centre, falling linearly to nothing at `set_xsize`, and
// it releases a bubble at its upstream end every third step at normal speed. Nothing happens
// while the game is paused or time is stopped.
#include "game/runtime/Game_Runtime.h"
#include "game/runtime/Game_StartValues.h"
#include "game/shapes/StepGate.h"

namespace
{
constexpr GameStartValue CURRENT_START_VALUES[] = {
    {VAR_bubble_count, 0},
    {VAR_set_xvelo, 4},
    {VAR_set_xsize, 128},
};
// The band reaches this far above and below the current's position.
constexpr int CURRENT_HALF_HEIGHT = 16;
// After a bubble the timer waits from here: three steps to the next at normal speed.
constexpr int CURRENT_BUBBLE_REST = -2;
// A bubble starts within this many pixels of the upstream end on each axis, at this depth.
constexpr double CURRENT_BUBBLE_SPREAD = 28;
constexpr int CURRENT_BUBBLE_DEPTH = 150;
// Its frame is one of the first four.
constexpr double CURRENT_BUBBLE_FRAMES = 3.9;
} // namespace

GAME_PRECREATE_INHERITED(water_velocity)

void psl_Object_water_velocity_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_SetStartValues(self, other, CURRENT_START_VALUES);
}

void psl_Object_water_velocity_Step_2(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_StepHeld(self, other)) return;
    const GameValue x = Game_X(self);
    const GameValue y = Game_Y(self);
    const GameValue speed = Game_Var(self, VAR_set_xvelo);
    const GameValue half = Game_Var(self, VAR_set_xsize);
    const int32_t player = Game_Object(OBJ_player);
    if (Game_Call(self, other, FN_collision_rectangle, x - half, y - CURRENT_HALF_HEIGHT, x + half,
                  y + CURRENT_HALF_HEIGHT, player, false, false))
    {
        Game_SetVarOn(player, VAR_platform_move, 1);
        // The box finds the band, the player's origin sets the strength: beyond `set_xsize`
        // the factor turns negative and the push runs slightly against the current.
        const GameValue px = Game_BuiltinOf(player, BV_x);
        const GameValue push =
            speed * (GameValue(1) - Game_Call(self, other, FN_abs, px - x) * (GameValue(1) / half)) * 0.5;
        Game_SetBuiltinOn(player, BV_x, Game_BuiltinOf(player, BV_x) + push);
    }
    GameValue& timer = Game_Var(self, VAR_bubble_count);
    timer += GameValue(1) * Game_Global(VAR_slow_speed);
    if (!(timer >= 1)) return;
    timer = CURRENT_BUBBLE_REST;
    // The upstream end: the left one for a current to the right, the right one otherwise.
    const int side = speed > 0 ? -1 : 1;
    const GameValue bx =
        x + half * side +
        Game_Call(self, other, FN_random_range, -CURRENT_BUBBLE_SPREAD, CURRENT_BUBBLE_SPREAD);
    const GameValue by =
        y + Game_Call(self, other, FN_random_range, -CURRENT_BUBBLE_SPREAD, CURRENT_BUBBLE_SPREAD);
    const int32_t bubble = Game_Make(self, other, bx, by, CURRENT_BUBBLE_DEPTH, OBJ_water_bubble_ob);
    Game_SetVarOn(bubble, VAR_set_xvelo, speed);
    Game_SetVarOn(bubble, VAR_set_alpha_life, half);
    Game_SetVarOn(bubble, VAR_set_random, Game_Call(self, other, FN_random_range, -1, 1));
    Game_SetBuiltinOn(bubble, BV_image_index,
                      Game_Call(self, other, FN_random_range, 0, CURRENT_BUBBLE_FRAMES));
    Game_SetBuiltinOn(bubble, BV_image_alpha, 0);
}
