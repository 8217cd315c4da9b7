// The debug cursor: it follows the mouse above everything and shows the collision tile under
// it, the offset in its 32-pixel cell and whether the point is solid by the tile's shape (a red
// dot when it is, white otherwise). It changes nothing but its own position and depth, and
// leaves the draw colour and font it set for whatever is drawn after it.
#include "game/runtime/Game_Runtime.h"

namespace
{
constexpr int CELL = 32;
constexpr int CURSOR_DEPTH = -500;
constexpr int DOT_RADIUS = 2;
constexpr int LABEL_RISE = 16;
constexpr int SOLID_COLOUR = 255;      // red
constexpr int CLEAR_COLOUR = 16777215; // white
constexpr int LAST_SHAPE = 24;

// Whether the offset (lx, ly) in a cell of the tile is solid, by the shape the tile stands
// for; the comparisons are the engine's (values within its epsilon are equal). Other values
// (-1 outside the map, 25 and above, flagged cells) are never solid.
bool ShapeIsSolid(int32_t tile, const GameValue& lx, const GameValue& ly)
{
    switch (tile)
    {
    case 0:
        return false;
    case 1:
        return true;
    case 2:
        return ly >= lx / 2;
    case 3:
        return ly >= 16 + lx / 2;
    case 4:
        return ly >= 32 - lx / 2;
    case 5:
        return ly >= 16 - lx / 2;
    case 6:
        return ly >= lx;
    case 7:
        return ly >= 32 - lx;
    case 8:
        return ly >= lx / 4;
    case 9:
        return ly >= 8 + lx / 4;
    case 10:
        return ly >= 16 + lx / 4;
    case 11:
        return ly >= 24 + lx / 4;
    case 12:
        return ly >= 32 - lx / 4;
    case 13:
        return ly >= 24 - lx / 4;
    case 14:
        return ly >= 16 - lx / 4;
    case 15:
        return ly >= 8 - lx / 4;
    case 16:
        return ly >= 16;
    case 17:
        return ly >= 8;
    case 18:
        return ly <= 16;
    case 19:
        return ly <= 32 - lx;
    case 20:
        return ly <= lx;
    case 21:
        return ly >= lx && ly < lx + 16;
    case 22:
        return ly >= 32 - lx && ly < 48 - lx;
    case 23:
        return ly <= lx - 16;
    case 24:
        return ly <= 16 - lx;
    default:
        return false;
    }
}
} // namespace

void psl_Object_mouse_point_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Var(self, VAR_collision_Tiles) = Game_Call(self, other, FN_layer_tilemap_get_id, "collision_map");
}

GAME_PRECREATE_INHERITED(mouse_point)

void psl_Object_mouse_point_Step_0(CInstance* self, CInstance*)
{
    GameFrame frame;
    Game_SetBuiltin(self, BV_x, Game_Builtin(self, BV_mouse_x));
    Game_SetBuiltin(self, BV_y, Game_Builtin(self, BV_mouse_y));
    Game_SetBuiltin(self, BV_depth, CURSOR_DEPTH);
}

void psl_Object_mouse_point_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    const GameValue x = Game_X(self);
    const GameValue y = Game_Y(self);
    const GameValue tile =
        Game_Call(self, other, FN_tilemap_get_at_pixel, Game_Var(self, VAR_collision_Tiles), x, y);
    const GameValue lx = x - Game_Call(self, other, FN_floor, x / CELL) * CELL;
    const GameValue ly = y - Game_Call(self, other, FN_floor, y / CELL) * CELL;
    // The value is matched against the shapes one by one with the engine's equality.
    bool hit = false;
    for (int32_t shape = 0; shape <= LAST_SHAPE; ++shape)
        if (tile == shape)
        {
            hit = ShapeIsSolid(shape, lx, ly);
            break;
        }
    const int colour = hit ? SOLID_COLOUR : CLEAR_COLOUR;
    Game_Call(self, other, FN_draw_set_colour, colour);
    Game_Call(self, other, FN_draw_circle, x, y, DOT_RADIUS, false);
    Game_Call(self, other, FN_draw_set_font, Game_Global(VAR_font7));
    const GameValue label = Game_Call(self, other, FN_string, tile) + GameValue(" ") +
                            Game_Call(self, other, FN_string, lx) + GameValue(" ") +
                            Game_Call(self, other, FN_string, ly);
    Game_Call(self, other, FN_draw_text, x, y - LABEL_RISE, label);
}
