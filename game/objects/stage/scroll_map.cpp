// The map surface pass of the pause-map object: every explored cell of the world map painted
// once into the map surface, from the three grids (room layout, doors, stage), with the
// completion counts recounted and the explored warp gate cells marked on every warp gate.
// The collection chart closes the pass.
#include <array>
#include <cstring>

#include "game/objects/stage/Scroll.h"

namespace
{
// The explored-cell flags start after this element of the global progress array.
constexpr int MAP_EXPLORED_BASE = 300;
// The map cell sprite (36 frames) and the map marker sprite (6 frames).
constexpr int MAP_CELL_SPRITE = 105;
constexpr int MAP_MARKER_SPRITE = 117;

// Same-room neighbours, as bits of the frame table's row.
constexpr int SAME_UP = 1;
constexpr int SAME_DOWN = 2;
constexpr int SAME_RIGHT = 4;
constexpr int SAME_LEFT = 8;
// The cell frame by same-room neighbours (row) and door digit (column: none, "1", "2", "3").
// A side where the room goes on has no wall, so a door digit there changes nothing.
constexpr std::array<std::array<int, 4>, 16> MAP_CELL_FRAMES = {{
    {0, 3, 1, 2},     // none
    {32, 35, 33, 34}, // up
    {24, 27, 25, 26}, // down
    {28, 31, 29, 30}, // up, down
    {4, 4, 5, 5},     // right
    {13, 13, 14, 14}, // up, right
    {9, 9, 10, 10},   // down, right
    {11, 11, 12, 12}, // up, down, right
    {7, 8, 7, 8},     // left
    {22, 23, 22, 23}, // up, left
    {18, 19, 18, 19}, // down, left
    {20, 21, 20, 21}, // up, down, left
    {6, 6, 6, 6},     // right, left
    {17, 17, 17, 17}, // up, right, left
    {15, 15, 15, 15}, // down, right, left
    {16, 16, 16, 16}, // up, down, right, left
}};

// The stage colours by stage digit "1" to "6"; any other character keeps white.
struct MapStageColour
{
    char digit;
    int r, g, b;
};
constexpr MapStageColour MAP_STAGE_COLOURS[] = {
    {'1', 255, 255, 255}, {'2', 255, 200, 200}, {'3', 200, 255, 200},
    {'4', 200, 200, 255}, {'5', 255, 255, 200}, {'6', 200, 200, 200},
};

// The room characters that carry a map marker, in the marker sprite's frame order.
constexpr char MAP_MARKERS[] = "$&!?%+";

// The warp gate cells (column, row), by their element of the gates' `warp_array`.
struct MapGateCell
{
    int column;
    int row;
};
constexpr MapGateCell MAP_GATE_CELLS[] = {{4, 14}, {11, 2}, {20, 15}, {25, 9}, {30, 4}, {31, 16}};

// The character of a grid row's string at a column (string_char_at at column + 1): a
// character outside every legend ("" included) reads as 0.
char GridChar(CInstance* self, CInstance* other, const GameValue& grid, int row, int column)
{
    const GameValue text = Game_Call(self, other, FN_string_char_at, Game_Element(grid, row), column + 1);
    const char* chars = text.Text();
    return chars ? chars[0] : 0;
}

bool OutsideCountedMap(char c)
{
    return c == '#' || c == '*' || c == '[' || c == ']';
}

// The door column of the frame table: 0 none, 1 to 3 for the digits "1" to "3".
int DoorColumn(char door)
{
    return door >= '1' && door <= '3' ? door - '0' : 0;
}

} // namespace

double Scroll_MapLeft(double x, const ScrollMapMeasure& measure)
{
    return (x + 320) - SCROLL_MAP_CELL_WIDTH * (measure.width.Real() * 0.5);
}

double Scroll_MapTop(double y, const ScrollMapMeasure& measure)
{
    return (y + 180) - SCROLL_MAP_CELL_HEIGHT * (measure.height.Real() * 0.5);
}

void Scroll_MapSurfacePass(CInstance* self, CInstance* other, const ScrollMapMeasure& measure,
                           ScrollMapPass pass)
{
    const bool paint = pass == ScrollMapPass::Paint;
    if (paint)
    {
        Game_Var(self, VAR_surf_true) = 1;
        Game_Call(self, other, FN_surface_set_target, Game_Var(self, VAR_map_surf));
    }
    Game_Var(self, VAR_truemap) = 0;
    Game_Var(self, VAR_maxmap) = 0;

    const GameValue maps = Game_Var(self, VAR_maps);
    const GameValue doors = Game_Var(self, VAR_map_door);
    const GameValue stages = Game_Var(self, VAR_map_stage);
    const int width = measure.width.Int();
    const int height = measure.height.Int();
    // The object stands at (0, 0) during the pass, so the map lies at its surface place.
    const double left = Scroll_MapLeft(Game_X(self).Real(), measure);
    const double top = Scroll_MapTop(Game_Y(self).Real(), measure);
    const GameValue white = Game_Call(self, other, FN_make_colour_rgb, 255, 255, 255);
    const bool gatesPresent = Game_Exists(self, other, OBJ_warp);

    for (int r = 1; r <= height; ++r)
    {
        for (int c = 1; c <= width; ++c)
        {
            const char own = GridChar(self, other, maps, r, c);
            int same = 0;
            if (GridChar(self, other, maps, r - 1, c) == own) same |= SAME_UP;
            if (GridChar(self, other, maps, r + 1, c) == own) same |= SAME_DOWN;
            if (GridChar(self, other, maps, r, c + 1) == own) same |= SAME_RIGHT;
            if (GridChar(self, other, maps, r, c - 1) == own) same |= SAME_LEFT;
            const char door = GridChar(self, other, doors, r, c);
            const char stage = GridChar(self, other, stages, r, c);
            const int cellFrame = MAP_CELL_FRAMES[same][DoorColumn(door)];

            const bool explored =
                Game_Element(Game_Global(VAR_save_temp), MAP_EXPLORED_BASE + c + width * (r - 1)) == "1";
            if (!OutsideCountedMap(own))
            {
                Game_Var(self, VAR_maxmap) += 1;
                if (explored) Game_Var(self, VAR_truemap) += 1;
            }
            if (!explored || OutsideCountedMap(own) || own == '^') continue;

            if (paint)
            {
                GameValue colour = white;
                for (const MapStageColour& entry : MAP_STAGE_COLOURS)
                    if (stage == entry.digit)
                        colour = Game_Call(self, other, FN_make_colour_rgb, entry.r, entry.g, entry.b);
                const double x = left + SCROLL_MAP_CELL_WIDTH * (c - 1);
                const double y = top + SCROLL_MAP_CELL_HEIGHT * (r - 1);
                Game_Call(self, other, FN_draw_sprite_ext, MAP_CELL_SPRITE, cellFrame, x, y, 1, 1, 0, colour,
                          1);
                const char* marker = own ? std::strchr(MAP_MARKERS, own) : nullptr;
                if (marker)
                    Game_Call(self, other, FN_draw_sprite, MAP_MARKER_SPRITE,
                              static_cast<int>(marker - MAP_MARKERS), x + 1, y + 1);
            }

            if (!gatesPresent) continue;
            for (size_t gate = 0; gate < std::size(MAP_GATE_CELLS); ++gate)
                if (MAP_GATE_CELLS[gate].column == c && MAP_GATE_CELLS[gate].row == r)
                    Game_SetVarOn(Game_Object(OBJ_warp), VAR_warp_array, 1, static_cast<int32_t>(gate));
        }
    }

    if (paint) Scroll_DrawCollectionChart(self, other);
}
