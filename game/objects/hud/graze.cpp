// The graze popup above the player: an icon and the number of MP orbs picked up in quick
// succession. The orbs themselves count on it and restart its count; 50 steps after the last
// one it squashes flat in 10 steps and on leaving hands its kind and number to the HUD's
// graze banner.
#include "game/runtime/Game_StartValues.h"

namespace
{
// Shown this many steps after the last counted orb, then squashed a tenth a step until gone.
constexpr int GRAZE_SHOWN_STEPS = 50;
constexpr int GRAZE_SQUASH_STEPS = 10;
constexpr double GRAZE_SQUASH_RATE = 0.1;
constexpr int GRAZE_DEPTH = -500;
// It hangs this far above the player's origin.
constexpr int GRAZE_ABOVE = 70;
// The icon by edition (the other edition's sits 3 pixels further left), and where the number
// stands beside it by kind.
constexpr int GRAZE_ICON = 133;
constexpr int GRAZE_ICON_CHINA = 134;
constexpr int GRAZE_ICON_CHINA_SHIFT = -3;
constexpr int GRAZE_NUMBER_X[] = {13, 14};
constexpr int GRAZE_NUMBER_Y = -4;
constexpr int GRAZE_WHITE = 16777215;

constexpr GameStartValue GRAZE_START_VALUES[] = {
    {VAR_set_index, 0},
    {VAR_graze_count, 1},
    {VAR_count, 0},
    {VAR_draw_end, 0},
};
} // namespace

void psl_Object_graze_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_SetStartValues(self, other, GRAZE_START_VALUES);
    Game_SetBuiltin(self, BV_depth, GRAZE_DEPTH);
}

GAME_PRECREATE_INHERITED(graze)

// Every step, paused or not: the count, the squash, the hand-over on leaving, and the place
// above the player.
void psl_Object_graze_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    GameValue& count = Game_Var(self, VAR_count);
    count += 1;
    if (count > GRAZE_SHOWN_STEPS) Game_Var(self, VAR_draw_end) += 1;
    if (Game_Var(self, VAR_draw_end) > GRAZE_SQUASH_STEPS)
    {
        Game_Call(self, other, FN_instance_destroy);
        const int32_t hud = Game_Object(OBJ_gauge);
        Game_SetVarOn(hud, VAR_graze_vision, Game_Var(self, VAR_set_index) + 1);
        Game_SetVarOn(hud, VAR_graze_number, Game_Var(self, VAR_graze_count));
    }
    const int32_t player = Game_Object(OBJ_player);
    Game_SetBuiltin(self, BV_x, Game_BuiltinOf(player, BV_x));
    Game_SetBuiltin(self, BV_y, Game_BuiltinOf(player, BV_y) - GRAZE_ABOVE);
}

// The icon squashed by `draw_end`, and the number while the popup is still open, in the draw
// colour and alpha in force.
void psl_Object_graze_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    const bool china = Game_Global(VAR_steam_china).Bool();
    const GameValue squash = Game_Var(self, VAR_draw_end) * GRAZE_SQUASH_RATE;
    const GameValue x = Game_X(self);
    const GameValue y = Game_Y(self);
    Game_Call(self, other, FN_draw_sprite_ext, china ? GRAZE_ICON_CHINA : GRAZE_ICON, Game_Var(self, VAR_set_index),
              x + (china ? GRAZE_ICON_CHINA_SHIFT : 0), y, GameValue(1) + squash, GameValue(1) - squash, 0,
              GRAZE_WHITE, 1);
    Game_Call(self, other, FN_draw_set_halign, 0);
    if (!(Game_Var(self, VAR_count) <= GRAZE_SHOWN_STEPS)) return;
    const int kind = Game_Var(self, VAR_set_index) == 0 ? 0 : 1;
    Game_Call(self, other, FN_draw_set_font, Game_Global(kind == 0 ? VAR_font10a : VAR_font10b));
    Game_Call(self, other, FN_draw_text, x + GRAZE_NUMBER_X[kind], y + GRAZE_NUMBER_Y,
              Game_Call(self, other, FN_string, Game_Var(self, VAR_graze_count)));
}
