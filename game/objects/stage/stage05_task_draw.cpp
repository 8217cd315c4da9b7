// Stage 05's controller drawing. Draw begin pins the "Background" layer to the view, scrolls
// the "tile_map3" tiles at a fifth of the view's x and 0.85 of its y, and shows that layer only
// while the player is in its world-map cells (row 1, columns 10 to 15; rows 2 and 3, columns 10
// to 17; hidden from row 4 down; left as it is above row 1). Draw end paints the closing
// scene's fade over the view: a wash in the current colour growing with `white_count`, then
// black over it after 300. None of them waits for the pause.
#include "game/runtime/Game_Runtime.h"
#include "game/shapes/StageController.h"

namespace
{
constexpr double FAR_TILES_X = 0.2;
constexpr double FAR_TILES_Y = 0.85;
constexpr int VIEW_W = 640, VIEW_H = 360;
constexpr double FADE_RATE = 0.005;
constexpr double BLACK_AFTER = 300;
constexpr int BLACK = 0, WHITE = 16777215;

// Whether "tile_map3" shows in the cell: -1 leaves it as it is.
int FarTilesVisible(const GameValue& column, const GameValue& row)
{
    if (row == 1) return column >= 10 && column <= 15;
    if (row >= 2 && row <= 3) return column >= 10 && column <= 17;
    if (row >= 4) return 0;
    return -1;
}

GameValue FadeAlpha(const GameValue& count)
{
    GameValue alpha = count * GameValue(FADE_RATE);
    if (alpha > 1) alpha = 1;
    if (alpha < 0) alpha = 0;
    return alpha;
}

void FillView(CInstance* self, CInstance* other)
{
    const GameValue vx = Game_FirstVarOr(OBJ_gauge, VAR_xx, 0), vy = Game_FirstVarOr(OBJ_gauge, VAR_yy, 0);
    Game_Call(self, other, FN_draw_rectangle, vx, vy, vx + GameValue(VIEW_W), vy + GameValue(VIEW_H), false);
}
} // namespace

void psl_Object_stage05_task_Draw_72(CInstance* self, CInstance* other)
{
    GameFrame frame;
    StageController_PinBackdrop(self, other, FAR_TILES_X, FAR_TILES_Y);
    const int visible = FarTilesVisible(Game_FirstVarOr(OBJ_scroll, VAR_map_point_x, 0),
                                        Game_FirstVarOr(OBJ_scroll, VAR_map_point_y, 0));
    if (visible < 0) return;
    Game_Call(self, other, FN_layer_set_visible, Game_Call(self, other, FN_layer_get_id, "tile_map3"),
              visible == 1);
}

void psl_Object_stage05_task_Draw_0(CInstance*, CInstance*)
{
    GameFrame frame;
}

void psl_Object_stage05_task_Draw_64(CInstance*, CInstance*)
{
    GameFrame frame;
}

void psl_Object_stage05_task_Draw_73(CInstance* self, CInstance* other)
{
    GameFrame frame;
    // The counter the controller's create event starts at 0 (0 until it has).
    const GameValue count = Game_FirstVarOr(self->id, VAR_white_count, 0);
    if (count > 0)
    {
        Game_Call(self, other, FN_draw_set_alpha, FadeAlpha(count));
        FillView(self, other);
        Game_Call(self, other, FN_draw_set_alpha, 1);
    }
    if (count > BLACK_AFTER)
    {
        Game_Call(self, other, FN_draw_set_alpha, FadeAlpha(count - GameValue(BLACK_AFTER)));
        Game_Call(self, other, FN_draw_set_colour, BLACK);
        FillView(self, other);
        Game_Call(self, other, FN_draw_set_alpha, 1);
        Game_Call(self, other, FN_draw_set_colour, WHITE);
    }
}
