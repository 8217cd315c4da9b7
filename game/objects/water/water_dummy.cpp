// A plain water volume: a translucent block of still water, 64 * `xscale` by 64 * `yscale`
// from its top-left corner, that marks the player as under water while it is on screen, and
// may draw a thin surface line along its top.
#include "game/runtime/Game_Runtime.h"
#include "game/shapes/WaterSurface.h"

namespace
{
constexpr int VOLUME_DEPTH = 301;
constexpr int VOLUME_UNIT = 64;
constexpr int VOLUME_SUBMERGED_DEPTH = 32;
constexpr double VOLUME_ALPHA = 0.1;
constexpr double VOLUME_LINE_ALPHA = 0.75;
// Colours are packed with blue in the high byte and red in the low one, so 16776960 (0xFFFF00) is
// cyan, not yellow.
constexpr double VOLUME_GREY = 8421504;
constexpr double VOLUME_CYAN = 16776960;
constexpr double VOLUME_WHITE = 16777215;
} // namespace

GAME_PRECREATE_INHERITED(water_dummy)

void psl_Object_water_dummy_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame;
    // One unit each way until something sets another size; Step and Draw read both fields afresh,
    // so a later change takes effect.
    Game_Var(self, VAR_xscale) = 1;
    Game_Var(self, VAR_yscale) = 1;
    Game_Var(self, VAR_suimen_on) = 0;
    Game_SetBuiltin(self, BV_depth, VOLUME_DEPTH);
}

void psl_Object_water_dummy_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    // Copied ahead of the early returns, so the collision mask keeps the volume's size even on
    // steps that end off screen or paused.
    Game_SetBuiltin(self, BV_image_xscale, Game_Var(self, VAR_xscale));
    Game_SetBuiltin(self, BV_image_yscale, Game_Var(self, VAR_yscale));
    if (!Game_WaterInView(self, other)) return;
    if (Game_Script(psl_Script_pause_code, self, other)) return;
    const int32_t player = Game_Object(OBJ_player);
    const bool hit = Game_WaterBoxMeetsPlayer(self, other, player);
    // A time stop leaves `in_water` as it was, whereas the pool clears it.
    if (Game_FirstVarOr(OBJ_player, VAR_pause, 0)) return;
    // With the top at 100, a player at 132 is not yet under water, one at 133 is; the flag is only
    // set here, never cleared.
    if (hit && Game_BuiltinOf(player, BV_y) > Game_Y(self) + VOLUME_SUBMERGED_DEPTH)
        Game_SetVarOn(player, VAR_in_water, 1);
}

void psl_Object_water_dummy_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    const GameValue x = Game_X(self);
    const GameValue y = Game_Y(self);
    // The rectangle includes its far edge, hence the 1: from x 100 at `xscale` 2 it fills 100 to
    // 227, 128 pixels.
    const GameValue right = x + Game_Var(self, VAR_xscale) * VOLUME_UNIT - 1;
    const GameValue bottom = y + Game_Var(self, VAR_yscale) * VOLUME_UNIT - 1;
    Game_Call(self, other, FN_draw_set_alpha, VOLUME_ALPHA);
    Game_Call(self, other, FN_draw_set_colour,
              Game_FirstVarOr(OBJ_player, VAR_pause, 0) ? VOLUME_GREY : VOLUME_CYAN);
    Game_Call(self, other, FN_draw_rectangle, x, y, right, bottom, false);
    // Colour and alpha are global drawing state, so both are put back for whatever draws next; the
    // surface line also relies on this white.
    Game_Call(self, other, FN_draw_set_colour, VOLUME_WHITE);
    Game_Call(self, other, FN_draw_set_alpha, 1);
    if (Game_Var(self, VAR_suimen_on))
    {
        Game_Call(self, other, FN_draw_set_alpha, VOLUME_LINE_ALPHA);
        Game_Call(self, other, FN_draw_line, x, y, right, y);
        Game_Call(self, other, FN_draw_set_alpha, 1);
    }
}
