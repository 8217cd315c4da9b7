// The floating number: it rises 24 pixels from where it was made, holds for 20 steps and fades
// out over 20, in the font its creator chose. The pause holds it; a time stop does not.
#include "game/runtime/Game_Runtime.h"

namespace
{
constexpr int COUNTER_DEPTH = -10;
// Rises 2 pixels a step to 24, holds while the hold count is at most 20, then fades by 5
// percent a step and goes at 100.
constexpr int RISE_STEP = 2;
constexpr int RISE_HEIGHT = 24;
constexpr int HOLD_STEPS = 20;
constexpr int FADE_STEP = 5;
constexpr int FADE_END = 100;
constexpr double PERCENT = 0.01;

// The fonts by `counter_img`: damage dealt, damage taken, magic and health restored.
constexpr GameVariable COUNTER_FONTS[] = {VAR_font1, VAR_font4, VAR_font4a, VAR_font4b};
constexpr int COUNTER_FONT_COUNT = static_cast<int>(sizeof COUNTER_FONTS / sizeof COUNTER_FONTS[0]);
} // namespace

void psl_Object_counter_object_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame;
    for (GameVariable var : {VAR_counter_val, VAR_counter_img, VAR_move_v, VAR_switch00, VAR_count00,
                             VAR_switch01, VAR_counter_alpha})
        Game_Var(self, var) = 0;
    Game_SetBuiltin(self, BV_depth, COUNTER_DEPTH);
}

GAME_PRECREATE_INHERITED(counter_object)

void psl_Object_counter_object_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Script(psl_Script_pause_code, self, other)) return;
    GameValue& rise = Game_Var(self, VAR_move_v);
    if (rise < RISE_HEIGHT) rise += RISE_STEP;
    if (rise >= RISE_HEIGHT) Game_Var(self, VAR_switch00) = 1;
    if (Game_Var(self, VAR_switch00)) Game_Var(self, VAR_count00) += 1;
    if (Game_Var(self, VAR_count00) > HOLD_STEPS) Game_Var(self, VAR_switch01) = 1;
    if (Game_Var(self, VAR_switch01)) Game_Var(self, VAR_counter_alpha) += FADE_STEP;
    if (Game_Var(self, VAR_counter_alpha) >= FADE_END) Game_Call(self, other, FN_instance_destroy);
}

void psl_Object_counter_object_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Call(self, other, FN_draw_set_alpha, GameValue(1) - Game_Var(self, VAR_counter_alpha) * PERCENT);
    // Any other choice keeps the font other code set last.
    const GameValue& font = Game_Var(self, VAR_counter_img);
    for (int i = 0; i < COUNTER_FONT_COUNT; ++i)
        if (font == i) Game_Call(self, other, FN_draw_set_font, Game_Global(COUNTER_FONTS[i]));
    Game_Call(
        self, other, FN_draw_text, Game_Builtin(self, BV_x),
        Game_Builtin(self, BV_y) - Game_Var(self, VAR_move_v),
        Game_Call(self, other, FN_string, Game_Call(self, other, FN_floor, Game_Var(self, VAR_counter_val))));
    Game_Call(self, other, FN_draw_set_alpha, 1);
}
