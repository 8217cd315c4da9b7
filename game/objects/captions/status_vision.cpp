// The spinning text popup `status_vision`: its text comes in one letter every two steps, each
// letter circling on an upright ellipse that shrinks to a small wobble and drawn twice (an
// upper-case outline, then the letter) in two blinking colours; after 120 steps it fades for
// 30 and goes. A popup whose text is still empty at its first step goes at once.
#include <cmath>

#include "game/runtime/Game_Runtime.h"

namespace
{
constexpr int WHITE = 16777215;
constexpr int BLUE = 16711680;
constexpr int CYAN = 16776960;
constexpr double LETTER_PITCH = 7;
constexpr int BLINK_PERIOD = 4;
constexpr int FADE_START = 120;
constexpr int FADE_END = 60;
} // namespace

void psl_Object_status_vision_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame;
    Game_Var(self, VAR_set_string) = "";
    Game_Var(self, VAR_anim_size) = 16;
    Game_Var(self, VAR_anim_speed) = 0.25;
    Game_Var(self, VAR_rot_speed) = 9;
    Game_Var(self, VAR_anim_color) = BLUE;
    Game_Var(self, VAR_second_color) = CYAN;
    Game_Var(self, VAR_anim_rot) = 0;
    Game_Var(self, VAR_first_on) = 0;
    Game_Var(self, VAR_fadeout) = 0;
    Game_Var(self, VAR_fadeout_count) = 0;
    Game_Var(self, VAR_anim) = 0;
    Game_Var(self, VAR_count) = 0;
}

void psl_Object_status_vision_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!Game_Var(self, VAR_first_on))
    {
        if (Game_Call(self, other, FN_string_length, Game_Var(self, VAR_set_string)) == 0)
            Game_Call(self, other, FN_instance_destroy);
        else
            Game_Var(self, VAR_first_on) = 1;
    }
    Game_Var(self, VAR_anim_rot) += Game_Var(self, VAR_rot_speed);
    if (Game_Var(self, VAR_anim_size) > 1) Game_Var(self, VAR_anim_size) -= Game_Var(self, VAR_anim_speed);
    if (Game_Var(self, VAR_fadeout)) Game_Var(self, VAR_fadeout_count) += 2;
    if (Game_Var(self, VAR_fadeout_count) >= FADE_END) Game_Call(self, other, FN_instance_destroy);
    Game_Var(self, VAR_anim) += 1;
    if (Game_Var(self, VAR_anim) >= BLINK_PERIOD) Game_Var(self, VAR_anim) = 0;
    Game_Var(self, VAR_count) += 1;
    if (Game_Var(self, VAR_count) >= FADE_START) Game_Var(self, VAR_fadeout) = 1;
}

void psl_Object_status_vision_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    const GameValue& text = Game_Var(self, VAR_set_string);
    const GameValue length = Game_Call(self, other, FN_string_length, text);
    const GameValue left = Game_Builtin(self, BV_x) - length * LETTER_PITCH / 2;
    if (Game_Var(self, VAR_first_on))
    {
        GameValue alpha = GameValue(1) - Game_Var(self, VAR_fadeout_count) * 0.0166666667;
        if (alpha >= 1) alpha = 1;
        if (alpha <= 0) alpha = 0;
        // The popup's font is left open by its design: it uses the name font.
        Game_Call(self, other, FN_draw_set_font, Game_Global(VAR_font0x));
        const GameValue y = Game_Builtin(self, BV_y);
        const GameValue size = Game_Var(self, VAR_anim_size);
        const bool blinkFirst = Game_Var(self, VAR_anim) < 2;
        for (GameValue i = 0; i < length && i < Game_Var(self, VAR_count) / 2; i += 1)
        {
            const GameValue ch = Game_Call(self, other, FN_string_char_at, text, i + 1);
            const GameValue angle = Game_Var(self, VAR_anim_rot) + i * (GameValue(720) / length);
            const GameValue dx = Game_Script(psl_Script_cos360, self, other, angle) * size * 0.25;
            const GameValue dy = Game_Script(psl_Script_sin360, self, other, angle) * size;
            // A size or angle that is not a number places the letter nowhere: it is not drawn.
            if (std::isnan(dx.Real()) || std::isnan(dy.Real())) continue;
            const GameValue px = left + i * LETTER_PITCH + dx;
            const GameValue py = y + dy;
            Game_Call(self, other, FN_draw_set_colour,
                      blinkFirst ? Game_Var(self, VAR_anim_color) : Game_Var(self, VAR_second_color));
            Game_Call(self, other, FN_draw_set_alpha, alpha);
            Game_Call(self, other, FN_draw_text, px, py, Game_Call(self, other, FN_string_upper, ch));
            Game_Call(self, other, FN_draw_set_colour,
                      blinkFirst ? Game_Var(self, VAR_second_color) : GameValue(WHITE));
            Game_Call(self, other, FN_draw_set_alpha, alpha);
            Game_Call(self, other, FN_draw_text, px, py, ch);
            Game_Call(self, other, FN_draw_set_alpha, 1);
            Game_Call(self, other, FN_draw_set_colour, WHITE);
        }
    }
    Game_Call(self, other, FN_draw_set_alpha, 1);
}

GAME_PRECREATE_INHERITED(status_vision)
