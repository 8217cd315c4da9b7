// The waterfall's picture: a pulsing sprite at its top, then on its own 128 × 512 surface two
// scrolling texture layers with everything outside the two waving edges masked black, added
// onto the room, and faint white lines along both edges. There is no pause or time-stop gate:
// a frozen fall keeps drawing its last state, its first layer in the slowed look.
#include "game/runtime/Game_Runtime.h"

namespace
{
constexpr int FALL_SURFACE_WIDTH = 128;
constexpr int FALL_SURFACE_HEIGHT = 512;
// The surface's column 64 lies on the fall's centre; the edges rest 8 px either side.
constexpr int FALL_CENTRE = 64;
constexpr int FALL_EDGE = 8;
constexpr int FALL_ROW_HEIGHT = 4;
constexpr int FALL_ROWS_PER_UNIT = 8;
constexpr int FALL_UNIT = 32;
// Sprites: the top, the first layer (slowed or stopped look), the second layer; the tiles are
// 128 px tall.
constexpr int FALL_TOP_SPRITE = 871;
constexpr int FALL_LAYER1_SPRITE = 865;
constexpr int FALL_LAYER1_SLOW_SPRITE = 867;
constexpr int FALL_LAYER2_SPRITE = 866;
constexpr int FALL_TILE = 128;
// The top sprite pulses by 10 % in width and 20 % in height, 12 degrees a count.
constexpr double FALL_PULSE_DEGREES = 12;
constexpr double FALL_PULSE_WIDTH = 0.1;
constexpr double FALL_PULSE_HEIGHT = 0.2;
constexpr double FALL_TOP_ALPHA = 0.5;
constexpr double FALL_LINE_ALPHA = 0.3;
constexpr int WHITE = 16777215;
constexpr int BLACK = 0;

GameValue FallEdge(const GameValue& rows, int row, int column)
{
    return Game_Element(rows, Game_Index(row, column));
}

// A layer's tiles: two, a third above `yscale` 4, a fourth above 8.
void FallLayer(CInstance* self, CInstance* other, int sprite, const GameValue& scroll,
               const GameValue& yscale)
{
    Game_Call(self, other, FN_draw_sprite, sprite, 0, FALL_CENTRE, scroll - FALL_TILE);
    Game_Call(self, other, FN_draw_sprite, sprite, 0, FALL_CENTRE, scroll);
    if (yscale > 4) Game_Call(self, other, FN_draw_sprite, sprite, 0, FALL_CENTRE, scroll + FALL_TILE);
    if (yscale > 8) Game_Call(self, other, FN_draw_sprite, sprite, 0, FALL_CENTRE, scroll + 2 * FALL_TILE);
}
} // namespace

void psl_Object_wall_water_ob_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    const GameValue x = Game_X(self);
    const GameValue y = Game_Y(self);
    const GameValue yscale = Game_Var(self, VAR_yscale);
    const GameValue len = yscale * FALL_ROWS_PER_UNIT;
    const bool slowed =
        Game_FirstVarOr(OBJ_player, VAR_slow, 0).Bool() || Game_FirstVarOr(OBJ_player, VAR_pause, 0).Bool();
    const int layer1 = slowed ? FALL_LAYER1_SLOW_SPRITE : FALL_LAYER1_SPRITE;
    GameValue& surface = Game_Var(self, VAR_wall_water_surf);
    if (!Game_Call(self, other, FN_surface_exists, surface))
        surface = Game_Call(self, other, FN_surface_create, FALL_SURFACE_WIDTH, FALL_SURFACE_HEIGHT);
    const GameValue anim = Game_Var(self, VAR_anim) * FALL_PULSE_DEGREES;
    Game_Call(self, other, FN_draw_sprite_ext, FALL_TOP_SPRITE, 0, x, y,
              GameValue(1) + Game_Script(psl_Script_sin360, self, other, anim) * FALL_PULSE_WIDTH,
              GameValue(1) + Game_Script(psl_Script_cos360, self, other, anim) * FALL_PULSE_HEIGHT, 0, WHITE,
              FALL_TOP_ALPHA);

    Game_Call(self, other, FN_surface_set_target, surface);
    Game_Call(self, other, FN_draw_set_colour, BLACK);
    Game_Call(self, other, FN_draw_rectangle, 0, 0, FALL_TILE, FALL_TILE, false);
    Game_Call(self, other, FN_draw_set_colour, WHITE);
    FallLayer(self, other, layer1, Game_Var(self, VAR_tex1), yscale);
    FallLayer(self, other, FALL_LAYER2_SPRITE, Game_Var(self, VAR_tex2), yscale);
    Game_Call(self, other, FN_draw_set_colour, BLACK);
    // The masks and lines wait for the step to build the edge rows.
    const GameValue left = Game_Var(self, VAR_array_left);
    const GameValue right = Game_Var(self, VAR_array_right);
    const bool built = Game_Call(self, other, FN_array_height_2d, left) >= len;
    if (built)
    {
        for (int i = 0; GameValue(i) < len; ++i)
        {
            const GameValue l1 = GameValue(FALL_CENTRE) + FallEdge(left, i, 0) - FALL_EDGE;
            const GameValue l2 = GameValue(FALL_CENTRE) + FallEdge(left, i + 1, 0) - FALL_EDGE;
            const GameValue a = l1 < l2 ? l1 : l2;
            Game_Call(self, other, FN_draw_rectangle, 0, FALL_ROW_HEIGHT * i, a + FallEdge(left, i, 2),
                      FALL_ROW_HEIGHT * (i + 1), false);
            const GameValue r1 = GameValue(FALL_CENTRE) + FallEdge(right, i, 0) + FALL_EDGE;
            const GameValue r2 = GameValue(FALL_CENTRE) + FallEdge(right, i + 1, 0) + FALL_EDGE;
            const GameValue b = r1 > r2 ? r1 : r2;
            Game_Call(self, other, FN_draw_rectangle, b + 1 + FallEdge(right, i, 2), FALL_ROW_HEIGHT * i,
                      FALL_SURFACE_WIDTH, FALL_ROW_HEIGHT * (i + 1), false);
        }
    }
    Game_Call(self, other, FN_draw_set_colour, WHITE);
    Game_Call(self, other, FN_surface_reset_target);

    Game_Call(self, other, FN_gpu_set_blendmode, 1);
    Game_Call(self, other, FN_draw_surface_part, surface, 0, 0, FALL_SURFACE_WIDTH, yscale * FALL_UNIT,
              x - FALL_CENTRE, y);
    Game_Call(self, other, FN_gpu_set_blendmode, 0);

    Game_Call(self, other, FN_draw_set_alpha, FALL_LINE_ALPHA);
    if (built)
    {
        for (int i = 0; GameValue(i) < len; ++i)
        {
            Game_Call(self, other, FN_draw_line, x + FallEdge(left, i, 0) - FALL_EDGE + FallEdge(left, i, 2),
                      y + FALL_ROW_HEIGHT * i,
                      x + FallEdge(left, i + 1, 0) - FALL_EDGE + FallEdge(left, i + 1, 2),
                      y + FALL_ROW_HEIGHT * (i + 1));
            Game_Call(self, other, FN_draw_line,
                      x + FallEdge(right, i, 0) + FALL_EDGE + FallEdge(right, i, 2), y + FALL_ROW_HEIGHT * i,
                      x + FallEdge(right, i + 1, 0) + FALL_EDGE + FallEdge(right, i + 1, 2),
                      y + FALL_ROW_HEIGHT * (i + 1));
        }
    }
    Game_Call(self, other, FN_draw_set_alpha, 1);
}
