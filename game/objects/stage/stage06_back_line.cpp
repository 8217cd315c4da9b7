// The boss-rush stage's line backdrops, laid on one grid of 24-pixel cells that moves with the
// "tile_map3" tiles. A cell (`stage06_back_line`) owns one grid cell and fades sprite 820 in
// and out there; a walker (`stage06_back_line2`) runs along the grid lines 2 pixels a step,
// turning at random on grid points, and trails lines of its last 36 moves. Each keeps itself
// inside a window a little larger than the view by moving whole periods of the grid (one
// period per axis per step), so thirty of each cover the screen wherever it goes. Once the
// rush has begun (the controller's arena number 1 or more) the cells show their other image
// and the trails turn from black to white. Nothing moves while the game is paused or time is
// stopped; both draw every frame, and each draw leaves the position it drew at in `x`, `y`.
#include <utility>

#include "game/runtime/Game_Runtime.h"
#include "game/shapes/StepGate.h"
#include "game/shapes/Travel.h"

namespace
{
constexpr double CELL = 24;
constexpr int GRID_COLUMNS = 30, GRID_ROWS = 15;
constexpr int WHITE = 16777215, BLACK = 0;

// The window a piece stays in, against the view's corner, and the periods it moves by.
struct BackLineWindow
{
    double left, right, top, bottom;
    double periodX, periodY;
};
constexpr BackLineWindow CELL_WINDOW = {-52, 668, -36, 372, 720, 408};
constexpr BackLineWindow WALKER_WINDOW = {-84, 700, -84, 420, 768, 504};

constexpr int CELL_SPRITE = 820;
constexpr double CELL_FADE_RATE = 0.5, CELL_PEAK_ALPHA = 0.25;
constexpr double WALKER_SPEED = 2, QUARTER_TURN = 90;
constexpr int TRAIL_LIMIT = 36;
constexpr double TRAIL_ALPHA = 0.25;

// The spans move the piece one period towards the window on each axis it has left.
void BackLineWrap(CInstance* self, const BackLineWindow& window)
{
    const GameValue vx = Game_FirstVarOr(OBJ_gauge, VAR_xx, 0), vy = Game_FirstVarOr(OBJ_gauge, VAR_yy, 0);
    const GameValue x = Game_X(self), y = Game_Y(self);
    if (x < vx + GameValue(window.left)) Game_Var(self, VAR_x_span) += 1;
    if (x > vx + GameValue(window.right)) Game_Var(self, VAR_x_span) -= 1;
    if (y < vy + GameValue(window.top)) Game_Var(self, VAR_y_span) += 1;
    if (y > vy + GameValue(window.bottom)) Game_Var(self, VAR_y_span) -= 1;
}

bool BackLineRushBegun()
{
    return Game_FirstVarOr(OBJ_stage06_task, VAR_frame_x, 0) >= 1;
}

// The grid's origin: where the "tile_map3" tiles lie now.
void BackLineGridOrigin(CInstance* self, CInstance* other, GameValue& tx, GameValue& ty)
{
    const GameValue tiles = Game_Call(self, other, FN_layer_tilemap_get_id, "tile_map3");
    tx = Game_Call(self, other, FN_tilemap_get_x, tiles);
    ty = Game_Call(self, other, FN_tilemap_get_y, tiles);
}

GameValue BackLineRandomWhole(CInstance* self, CInstance* other, double low, double high)
{
    return Game_Call(self, other, FN_floor, Game_Call(self, other, FN_random_range, low, high));
}
} // namespace

GAME_PRECREATE_INHERITED(stage06_back_line)

void psl_Object_stage06_back_line_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Var(self, VAR_x_pos) = BackLineRandomWhole(self, other, 0, GRID_COLUMNS);
    Game_Var(self, VAR_y_pos) = BackLineRandomWhole(self, other, 0, GRID_ROWS);
    Game_Var(self, VAR_x_span) = 0;
    Game_Var(self, VAR_y_span) = 0;
    Game_Var(self, VAR_random_alpha) = Game_Call(self, other, FN_random_range, 0, 360);
}

void psl_Object_stage06_back_line_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_StepHeld(self, other)) return;
    BackLineWrap(self, CELL_WINDOW);
    Game_SetBuiltin(self, BV_image_speed, 0);
    Game_SetBuiltin(self, BV_image_index, BackLineRushBegun() ? 0 : 1);
    Game_Var(self, VAR_random_alpha) += GameValue(CELL_FADE_RATE) * Game_Global(VAR_slow_speed);
}

void psl_Object_stage06_back_line_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    GameValue tx, ty;
    BackLineGridOrigin(self, other, tx, ty);
    GameValue alpha = GameValue(CELL_PEAK_ALPHA) * Game_Sin360(self, other, Game_Var(self, VAR_random_alpha));
    if (alpha < 0) alpha = 0;
    const GameValue x = tx + GameValue(CELL) * Game_Var(self, VAR_x_pos) +
                        GameValue(CELL_WINDOW.periodX) * Game_Var(self, VAR_x_span);
    const GameValue y = ty + GameValue(CELL) * Game_Var(self, VAR_y_pos) +
                        GameValue(CELL_WINDOW.periodY) * Game_Var(self, VAR_y_span);
    Game_Call(self, other, FN_draw_sprite_ext, CELL_SPRITE, Game_Builtin(self, BV_image_index), x, y, 1, 1, 0,
              WHITE, alpha);
    Game_SetBuiltin(self, BV_x, x);
    Game_SetBuiltin(self, BV_y, y);
}

GAME_PRECREATE_INHERITED(stage06_back_line2)

void psl_Object_stage06_back_line2_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Var(self, VAR_temp_x) = GameValue(CELL) * BackLineRandomWhole(self, other, 0, GRID_COLUMNS);
    Game_Var(self, VAR_temp_y) = GameValue(CELL) * BackLineRandomWhole(self, other, 0, GRID_ROWS);
    Game_Var(self, VAR_temp_dir) = BackLineRandomWhole(self, other, 0, 3.9);
    Game_Var(self, VAR_temp_len) = 0;
    Game_Var(self, VAR_x_span) = 0;
    Game_Var(self, VAR_y_span) = 0;
    Game_Var(self, VAR_afterarray_x) = Game_Array(self, other, 0);
    Game_Var(self, VAR_afterarray_y) = Game_Array(self, other, 0);
}

void psl_Object_stage06_back_line2_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_StepHeld(self, other)) return;
    BackLineWrap(self, WALKER_WINDOW);
    const GameValue heading = GameValue(QUARTER_TURN) * Game_Var(self, VAR_temp_dir);
    Game_Var(self, VAR_temp_x) += GameValue(WALKER_SPEED) * Game_Sin360(self, other, heading);
    Game_Var(self, VAR_temp_y) += GameValue(WALKER_SPEED) * Game_Cos360(self, other, heading);
    GameValue& moved = Game_Var(self, VAR_temp_len);
    moved += WALKER_SPEED;
    if (moved >= CELL)
    {
        moved = 0;
        Game_Var(self, VAR_temp_dir) += BackLineRandomWhole(self, other, -0.75, 1.75);
    }
    for (const auto& [trail, position] :
         {std::pair{VAR_afterarray_x, VAR_temp_x}, std::pair{VAR_afterarray_y, VAR_temp_y}})
    {
        Game_Var(self, trail) = Game_Script(psl_Script_array_shift, self, other, Game_Var(self, trail), 0, TRAIL_LIMIT);
        Game_SetElement(Game_Var(self, trail), 0, Game_Var(self, position));
    }
}

void psl_Object_stage06_back_line2_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    GameValue tx, ty;
    BackLineGridOrigin(self, other, tx, ty);
    Game_Call(self, other, FN_draw_set_colour, BackLineRushBegun() ? WHITE : BLACK);
    const GameValue shiftX = GameValue(WALKER_WINDOW.periodX) * Game_Var(self, VAR_x_span);
    const GameValue shiftY = GameValue(WALKER_WINDOW.periodY) * Game_Var(self, VAR_y_span);
    // The trail's length is read again for every segment.
    for (int i = 0;; ++i)
    {
        const GameValue n = Game_Call(self, other, FN_array_length_1d, Game_Var(self, VAR_afterarray_x));
        if (!(GameValue(i) < n - GameValue(1))) break;
        Game_Call(self, other, FN_draw_set_alpha, GameValue(TRAIL_ALPHA) - GameValue(i) * (GameValue(TRAIL_ALPHA) / n));
        const GameValue& xs = Game_Var(self, VAR_afterarray_x);
        const GameValue& ys = Game_Var(self, VAR_afterarray_y);
        Game_Call(self, other, FN_draw_line, tx + Game_Element(xs, i) + shiftX, ty + Game_Element(ys, i) + shiftY,
                  tx + Game_Element(xs, i + 1) + shiftX, ty + Game_Element(ys, i + 1) + shiftY);
    }
    Game_Call(self, other, FN_draw_set_colour, WHITE);
    Game_Call(self, other, FN_draw_set_alpha, 1);
    Game_SetBuiltin(self, BV_x, tx + Game_Var(self, VAR_temp_x) + shiftX);
    Game_SetBuiltin(self, BV_y, ty + Game_Var(self, VAR_temp_y) + shiftY);
}
