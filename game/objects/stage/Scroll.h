// The pause-map object's step, shared by its files: the map cell it works on this step, the
// character read of one map cell, and the camera part of the step.
#pragma once

#include "game/runtime/Game_Runtime.h"

// The cells of this step, worked out from the player's position at the start of the step.
struct ScrollCell
{
    GameValue stage;   // the object index of the room's stage controller
    GameValue width;   // map columns without the border (the length of row 0 less 2)
    GameValue column;  // the current map cell, after the room's cell correction
    GameValue row;
    GameValue localColumn; // the current cell's place in the room, in screens
    GameValue localRow;
    GameValue index;   // the cell's number in the explored-cell list
};

// The `maps` character of cell (column, row), compared as a string: string_char_at of the
// row's string at column + 1, so a column past a row's end reads "" and one before its start
// reads the row's first character. Cells beyond the grid's rows read the nearest border row
// and columns far beyond either end read as the one just past that end, so no far position
// reaches outside the grid; a position that is not a number reads "".
GameValue Scroll_MapChar(CInstance* self, CInstance* other, const GameValue& maps, const GameValue& column,
                         const GameValue& row);

// The vertical shake of one step: it flips and decays every second step, then ends.
void Scroll_Shake(CInstance* self);

// The camera: eases the target, keeps it inside the current map room, shows a change of map
// room under the veil, sets the camera point, decays the shake and moves view 0.
void Scroll_Camera(CInstance* self, CInstance* other, const ScrollCell& cell);

// The pause screen's part of the step: its counters, caption, menu and its options and quit
// sequences, between the explored flag and the end-of-step bookkeeping.
void Scroll_PauseScreen(CInstance* self, CInstance* other);

// The status panel that closes the draw event while the pause screen is shown.
void Scroll_DrawStatusPanel(CInstance* self, CInstance* other);

// The map grid's measure, taken from `maps` in the draw event: `width` columns and `height`
// rows without the border, and the map's top-left corner in the map surface, or on the screen
// for a point (x, y) of the view's corner: Lx = x + 320 - 14 * width / 2,
// Ty = y + 180 - 10 * height / 2.
struct ScrollMapMeasure
{
    GameValue width;
    GameValue height;
};
constexpr double SCROLL_MAP_CELL_WIDTH = 14;
constexpr double SCROLL_MAP_CELL_HEIGHT = 10;
double Scroll_MapLeft(double x, const ScrollMapMeasure& measure);
double Scroll_MapTop(double y, const ScrollMapMeasure& measure);

// The map surface pass: every explored cell painted into the map surface, the completion
// counts recounted, the explored gate cells marked on every warp gate, then the collection
// chart; the screen is the drawing target again afterwards. While no map surface can be made
// the pass only counts and marks (the counts and the gates' marks do not wait for a picture):
// it paints nothing, sets no drawing target, leaves the surface stale and skips the chart.
enum class ScrollMapPass
{
    Paint,
    CountOnly,
};
void Scroll_MapSurfacePass(CInstance* self, CInstance* other, const ScrollMapMeasure& measure,
                           ScrollMapPass pass);
// The collection chart that closes the pass (the map surface the drawing target); it resets
// the drawing target at its end.
void Scroll_DrawCollectionChart(CInstance* self, CInstance* other);

// The map's completion percentage as this frame shows it: ceil(truemap / maxmap * 99), or 100
// while `pause_count` is 10 and every counted cell is explored. The map view works it out
// (and sends the completion achievement) before the status panel prints it.
GameValue Scroll_MapPercent(CInstance* self, CInstance* other);
