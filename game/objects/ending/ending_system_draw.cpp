// What the ending screen shows over the room each frame, and the layers it sets up before: the
// scene picture's overlay, the curtain between panels, the robot the player steers with its
// bits and the score lines, the black overlays, the staff roll typed out letter by letter
// (whose end of a page the step waits on), the skip hint once the ending has been seen, and
// the stage backdrops behind the panels, scrolled at half the camera's speed.
#include <cmath>

#include "game/objects/ending/EndingSystem.h"
#include "game/shapes/Travel.h"

namespace
{
constexpr int DRAW_BLACK = 0, DRAW_WHITE = 16777215, DRAW_GREY = 8421504;
constexpr int DRAW_PICTURE = 879;
constexpr int DRAW_CURTAIN_SPRITE = 876;
constexpr double DRAW_CURTAIN_SCALE = 32;
constexpr int DRAW_ROBOT = 827;
constexpr int DRAW_BIT = 481;
constexpr double DRAW_HALF = 320, DRAW_HEIGHT = 360;
constexpr int DRAW_HIGH_SCORE_ENTRY = 238;
constexpr int DRAW_NORMAL_SEEN = 239, DRAW_EXTRA_SEEN = 234;
constexpr double DRAW_HINT_FROM = 180;

void DrawBlack(CInstance* self, CInstance* other, const GameValue& alpha, double left, double top, double right,
               double bottom)
{
    const GameValue x = Game_X(self), y = Game_Y(self);
    Game_Call(self, other, FN_draw_set_colour, DRAW_BLACK);
    Game_Call(self, other, FN_draw_set_alpha, alpha);
    Game_Call(self, other, FN_draw_rectangle, x + left, y + top, x + right, y + bottom, false);
    Game_Call(self, other, FN_draw_set_colour, DRAW_WHITE);
    Game_Call(self, other, FN_draw_set_alpha, 1);
}

// Frame 3 of the picture until its count of 500, frame 4 fading in over it from 200, full to
// 1400 and fading out by 1600.
void DrawPictureOverlay(CInstance* self, CInstance* other)
{
    const int32_t picture = Game_Object(OBJ_ending_orrel_ob);
    if (!Game_FirstVarOr(picture, VAR_anim_start, 0).Bool()) return;
    const GameValue c = Game_FirstVarOr(picture, VAR_count, 0);
    const GameValue px = Game_X(self) - 256, py = Game_Y(self) + 128;
    if (c < 500) Game_Call(self, other, FN_draw_sprite, DRAW_PICTURE, 3, px, py);
    GameValue alpha = -1;
    if (c >= 200 && c < 500) alpha = (c - 200) * 0.00333333333333333;
    if (c >= 500 && c < 1400) alpha = 1;
    if (c >= 1400 && c < 1600) alpha = (GameValue(1600) - c) * 0.005;
    if (alpha.Real() >= 0)
        Game_Call(self, other, FN_draw_sprite_ext, DRAW_PICTURE, 4, px, py, 1, 1, 0, DRAW_WHITE, alpha);
}

void DrawText(CInstance* self, CInstance* other, const GameValue& x, const GameValue& y, const GameValue& text)
{
    Game_Call(self, other, FN_draw_text, x, y, text);
}

// The steered robot bobbing between its two bits, and the score with the best one above it.
void DrawPlayer(CInstance* self, CInstance* other)
{
    const GameValue s = Game_Sin360(self, other, Game_Var(self, VAR_anim) * 2);
    const bool bits = Game_Var(self, VAR_bit_on).Bool();
    const GameValue bx = Game_Var(self, VAR_bit_x), by = Game_Var(self, VAR_bit_y) + s * 2;
    if (bits) Game_Call(self, other, FN_draw_sprite_ext, DRAW_BIT, 6, bx + 32, by, 1, 1, 0, DRAW_GREY, 1);
    Game_Call(self, other, FN_draw_sprite_ext, DRAW_ROBOT, std::trunc(Game_Var(self, VAR_anim).Real()),
              Game_Var(self, VAR_tesvi_x), Game_Var(self, VAR_tesvi_y) + s * 3, -1, 1, 0, DRAW_WHITE, 1);
    if (bits) Game_Call(self, other, FN_draw_sprite_ext, DRAW_BIT, 0, bx - 32, by, -1, 1, 0, DRAW_WHITE, 1);
    const GameValue score = Game_Var(self, VAR_e_score);
    if (!(score > 0)) return;
    const bool china = Game_Global(VAR_steam_china).Bool();
    Game_Call(self, other, FN_draw_set_font, Game_Global(VAR_font7));
    Game_Call(self, other, FN_draw_set_halign, 1);
    const GameValue shown = Game_Call(self, other, FN_string, score);
    DrawText(self, other, Game_X(self), Game_Y(self) + 64, GameValue(china ? "得分=" : "SCORE = ") + shown);
    GameValue& saves = Game_Global(VAR_save_temp);
    if (Game_Element(saves, DRAW_HIGH_SCORE_ENTRY) == GameValue("#")) Game_SetElement(saves, DRAW_HIGH_SCORE_ENTRY, "0");
    const GameValue best = Game_Element(saves, DRAW_HIGH_SCORE_ENTRY);
    if (Game_Script(psl_Script_string_to_round, self, other, best) > 0)
        DrawText(self, other, Game_X(self), Game_Y(self) + 48, GameValue(china ? "最佳成绩=" : "HIGH SCORE = ") + best);
}

// The page: each line centred on the page's axis, showing as many of its characters as the
// typed count leaves after the lines above it. The page is done once the count has passed its
// last line by that line's length again.
void DrawPage(CInstance* self, CInstance* other)
{
    const int32_t lines = Game_Var(self, VAR_text_line).Int();
    const int32_t first = (Game_Var(self, VAR_read_line) - Game_Var(self, VAR_text_line)).Int();
    const GameValue typed = Game_Var(self, VAR_str_count);
    const GameValue axis = Game_X(self) + Game_Var(self, VAR_x_span);
    const GameValue top = Game_Y(self) + ENDING_TEXT_TOP - GameValue(16) * Game_Var(self, VAR_text_line);
    GameValue before = 0;
    for (int32_t i = 0; i < lines; ++i)
    {
        const GameValue line = Game_Element(Game_Var(self, VAR_staff_txt), first + i);
        const GameValue width = Game_Call(self, other, FN_string_width, line);
        DrawText(self, other, axis - width / 2, top + GameValue(ENDING_LINE_HEIGHT * i),
                 Game_Script(psl_Script_string_left, self, other, line, typed - before));
        const GameValue length = Game_Call(self, other, FN_string_length, line);
        before += length;
        if (i >= lines - 1 && typed - before >= length) Game_Var(self, VAR_text_end) = 1;
    }
}

// "SKIP = PAUSE BUTTON" in grey at the bottom right, once this ending has been seen: fading in
// from step 180, out at the roll's end (normal) or the closing event's start (extra).
void DrawSkipHint(CInstance* self, CInstance* other, bool normal)
{
    const GameValue count = Game_Var(self, VAR_count);
    if (!(count > DRAW_HINT_FROM)) return;
    const GameValue seen = Game_Element(Game_Global(VAR_save_temp), normal ? DRAW_NORMAL_SEEN : DRAW_EXTRA_SEEN);
    if (!(seen == GameValue("1"))) return;
    Game_Call(self, other, FN_draw_set_halign, 2);
    GameValue a = (count - DRAW_HINT_FROM) * 0.005;
    if (normal && Game_Var(self, VAR_all_end_count) > 0) a = (GameValue(450) - Game_Var(self, VAR_all_end_count)) * 0.01;
    if (!normal && Game_Var(self, VAR_ex_end_count) > 0)
        a = (GameValue(100) - Game_Var(self, VAR_ex_end_count)) * 0.01;
    if (a >= 1) a = 1;
    Game_Call(self, other, FN_draw_set_alpha, a);
    Game_Call(self, other, FN_draw_set_font, Game_Global(VAR_font7));
    Game_Call(self, other, FN_draw_set_colour, DRAW_GREY);
    DrawText(self, other, Game_X(self) + 288, Game_Y(self) + 328,
             Game_Global(VAR_steam_china).Bool() ? "跳过=暂停按钮" : "SKIP = PAUSE BUTTON");
    Game_Call(self, other, FN_draw_set_colour, DRAW_WHITE);
    Game_Call(self, other, FN_draw_set_alpha, 1);
}

// The stage backdrops by panel: stage 03's on panel 4 back to stage 00's on panel 7; stage
// 01's also all through the extra ending's closing event.
struct EndingBackdrop
{
    const char* layer;
    double panel;
};
constexpr EndingBackdrop DRAW_BACKDROPS[] = {
    {"stage00_back2", 7}, {"stage01_back2", 6}, {"stage02_back2", 5}, {"stage03_back2", 4}};
} // namespace

void psl_Object_ending_system_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    const GameValue pattern = Game_Var(self, VAR_ending_pattern);
    const bool closing = Game_Var(self, VAR_ex_end_ivent).Bool();
    DrawPictureOverlay(self, other);
    if (!closing)
    {
        Game_Call(self, other, FN_draw_sprite_ext, DRAW_CURTAIN_SPRITE, 0, Game_X(self) - DRAW_HALF, Game_Y(self),
                  DRAW_CURTAIN_SCALE, DRAW_CURTAIN_SCALE, 0, DRAW_WHITE, 1);
        DrawBlack(self, other, Game_Var(self, VAR_x_alpha), -DRAW_HALF, 0, DRAW_HALF, DRAW_HEIGHT);
        if (pattern == 1) DrawPlayer(self, other);
    }
    if (pattern == 1 && Game_Var(self, VAR_tesvi_mode_black) > 0)
        DrawBlack(self, other, Game_Var(self, VAR_tesvi_mode_black), -DRAW_HALF - 2, -2, DRAW_HALF + 2, DRAW_HEIGHT + 2);
    Game_Call(self, other, FN_draw_set_font, Game_Global(VAR_font7));
    Game_Call(self, other, FN_draw_set_halign, 0);
    Game_Call(self, other, FN_draw_set_alpha, Game_Var(self, VAR_text_alpha));
    if (pattern == 0 && Game_Var(self, VAR_text_on).Bool()) DrawPage(self, other);
    Game_Call(self, other, FN_draw_set_alpha, 1);
    DrawSkipHint(self, other, pattern == 0);
    if (Game_Var(self, VAR_enroute_count) > 0)
        DrawBlack(self, other, Game_Var(self, VAR_enroute_count), -DRAW_HALF - 2, -2, DRAW_HALF + 2, DRAW_HEIGHT + 2);
}

void psl_Object_ending_system_Draw_72(CInstance* self, CInstance* other)
{
    GameFrame frame;
    const GameValue camera = Game_Builtin(self, BV_view_camera, 0);
    const auto viewX = [&] { return Game_Call(self, other, FN_camera_get_view_x, camera); };
    const GameValue backgrounds = Game_Call(self, other, FN_layer_get_id, "backgrounds");
    Game_Call(self, other, FN_layer_x, backgrounds, viewX());
    Game_Call(self, other, FN_layer_y, backgrounds, Game_Call(self, other, FN_camera_get_view_y, camera));
    const GameValue panel = Game_Var(self, VAR_x_count);
    for (const EndingBackdrop& backdrop : DRAW_BACKDROPS)
    {
        const GameValue tiles = Game_Call(self, other, FN_layer_tilemap_get_id, backdrop.layer);
        Game_Call(self, other, FN_tilemap_x, tiles, viewX() / 2);
        const GameValue layer = Game_Call(self, other, FN_layer_get_id, backdrop.layer);
        Game_Call(self, other, FN_layer_set_visible, layer, panel == backdrop.panel);
        if (backdrop.panel == 6 && Game_Var(self, VAR_ex_end_ivent).Bool())
            Game_Call(self, other, FN_layer_set_visible, layer, true);
    }
}
