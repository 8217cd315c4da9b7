// The boss-rush controller's drawing. Draw begin holds the "Background" layer at depth 700 and
// on the view, scrolls the "tile_map3" grid at 0.3 of the view's position and, in the Chinese
// edition, copies one tile of "tile_map1" every frame. Draw end paints the white cover over
// the view, then the result window: its frame opening with `window_size` and, once fully open,
// the run's time with its rank mark, the best record and the rank picture. Draw GUI end paints
// the leaving fade over the whole screen. None of them waits for the pause.
#include "game/runtime/Game_Runtime.h"
#include "game/shapes/BossRushRecord.h"
#include "game/shapes/StageController.h"

namespace
{
constexpr int BACKGROUND_DEPTH = 700;
constexpr double GRID_PARALLAX = 0.3;
// The Chinese edition's tile copy in "tile_map1": from (624, 654) to (687, 654).
constexpr int TILE_FROM_X = 624, TILE_TO_X = 687, TILE_Y = 654;

constexpr int VIEW_W = 640, VIEW_H = 360;
constexpr int WHITE = 16777215;
constexpr double PERCENT = 0.01;

// The result window: a nine-slice frame 16 pixels wider than the view on each side, centred
// on its middle row and 128 x `window_size` pixels tall; then its contents.
constexpr int WINDOW_SPRITE = 238;
constexpr double WINDOW_OVERHANG = 16, WINDOW_MIDDLE = 180, WINDOW_HALF_HEIGHT = 64;
constexpr double TEXT_X = 320, TITLE_Y = 134, TIME_Y = 158, BEST_Y = 182;
constexpr double MARK_X = 389, MARK_X_CHINESE = 409, MARK_Y = 161;
constexpr double PICTURE_X = 320, PICTURE_Y = 206;
constexpr int MARK_SPRITE = 168, MARK_SPRITE_CHINESE = 169;
constexpr int PICTURE_SPRITE = 170, PICTURE_SPRITE_CHINESE = 171;
constexpr int CENTRE = 1;

// The leaving fade's rectangle in GUI coordinates, one pixel past the screen on each side.
constexpr double FADE_LEFT = -1, FADE_TOP = -1, FADE_RIGHT = 642, FADE_BOTTOM = 362;

// One of the controller's own variables: its create event sets them all, and a frame drawn
// before that reads them as 0.
GameValue Own(CInstance* self, GameVariable variable)
{
    return Game_FirstVarOr(self->id, variable, 0);
}

GameValue ClampedAlpha(const GameValue& alpha)
{
    if (alpha > 1) return 1;
    if (alpha < 0) return 0;
    return alpha;
}

void DrawResultContents(CInstance* self, CInstance* other, const GameValue& vx, const GameValue& vy)
{
    const GameValue time = Own(self, VAR_time_count);
    const GameValue timeText = BossRush_TimeText(self, other, time);
    const GameValue rank = Game_Script(psl_Script_rank_judgment, self, other, time);
    const GameValue bestText = BossRush_TimeText(self, other, BossRush_BestTime(self, other));
    Game_Call(self, other, FN_draw_set_font, Game_Global(VAR_font7));
    Game_Call(self, other, FN_draw_set_halign, CENTRE);
    Game_Call(self, other, FN_draw_set_colour, WHITE);
    const bool chinese = Game_Global(VAR_steam_china).Bool();
    const GameValue x = vx + GameValue(TEXT_X);
    Game_Call(self, other, FN_draw_text, x, vy + GameValue(TITLE_Y), chinese ? "成功了!" : "SUCCESS!");
    Game_Call(self, other, FN_draw_text, x, vy + GameValue(TIME_Y),
              chinese ? GameValue("时间=") + timeText + GameValue(" 排名=  ")
                      : GameValue("TIME = ") + timeText + GameValue(" RANK =     "));
    Game_Call(self, other, FN_draw_text, x, vy + GameValue(BEST_Y),
              (chinese ? GameValue("最佳成绩=") : GameValue("BEST RECORD = ")) + bestText);
    Game_Call(self, other, FN_draw_sprite, chinese ? MARK_SPRITE_CHINESE : MARK_SPRITE, rank,
              vx + GameValue(chinese ? MARK_X_CHINESE : MARK_X), vy + GameValue(MARK_Y));
    Game_Call(self, other, FN_draw_sprite, chinese ? PICTURE_SPRITE_CHINESE : PICTURE_SPRITE, rank,
              vx + GameValue(PICTURE_X), vy + GameValue(PICTURE_Y));
}
} // namespace

void psl_Object_stage06_task_Draw_72(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Call(self, other, FN_layer_depth, Game_Call(self, other, FN_layer_get_id, "Background"),
              BACKGROUND_DEPTH);
    StageController_PinBackdrop(self, other, GRID_PARALLAX, GRID_PARALLAX);
    const GameValue front =
        Game_Call(self, other, FN_layer_tilemap_get_id, Game_Call(self, other, FN_layer_get_id, "tile_map1"));
    if (!Game_Global(VAR_steam_china)) return;
    const GameValue tile = Game_Call(self, other, FN_tilemap_get_at_pixel, front, TILE_FROM_X, TILE_Y);
    Game_Call(self, other, FN_tilemap_set_at_pixel, front, tile, TILE_TO_X, TILE_Y);
}

void psl_Object_stage06_task_Draw_73(CInstance* self, CInstance* other)
{
    GameFrame frame;
    const GameValue vx = Game_FirstVarOr(OBJ_gauge, VAR_xx, 0), vy = Game_FirstVarOr(OBJ_gauge, VAR_yy, 0);
    const GameValue white = Own(self, VAR_bosslash_white);
    if (white > 0)
    {
        Game_Call(self, other, FN_draw_set_alpha, ClampedAlpha(white * GameValue(PERCENT)));
        Game_Call(self, other, FN_draw_rectangle, vx, vy, vx + GameValue(VIEW_W), vy + GameValue(VIEW_H), false);
        Game_Call(self, other, FN_draw_set_alpha, 1);
    }
    if (!Own(self, VAR_result_open)) return;
    const GameValue size = Own(self, VAR_window_size);
    if (size > 0)
    {
        const GameValue half = GameValue(WINDOW_HALF_HEIGHT) * size;
        Game_Script(psl_Script_draw_nineslice, self, other, WINDOW_SPRITE, vx - GameValue(WINDOW_OVERHANG),
                    vy + GameValue(WINDOW_MIDDLE) - half, vx + GameValue(VIEW_W + WINDOW_OVERHANG),
                    vy + GameValue(WINDOW_MIDDLE) + half);
    }
    if (size < 1) return;
    DrawResultContents(self, other, vx, vy);
}

void psl_Object_stage06_task_Draw_75(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!Own(self, VAR_transport)) return;
    Game_Call(self, other, FN_draw_set_colour, WHITE);
    Game_Call(self, other, FN_draw_set_alpha, Own(self, VAR_trans_count) * GameValue(PERCENT));
    Game_Call(self, other, FN_draw_rectangle, FADE_LEFT, FADE_TOP, FADE_RIGHT, FADE_BOTTOM, false);
    Game_Call(self, other, FN_draw_set_alpha, 1);
}
