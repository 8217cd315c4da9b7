// The debug cursor on the test stage, with the mouse given through the window's intake: it
// follows the pointer at depth -500 and shows the collision tile under it, the offset in its
// cell and, by the dot's colour, whether the tile's shape is solid at that point.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/support/TestHudStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double CURSOR_RED = 255, CURSOR_WHITE = 16777215;

class DebugCursor : public TestHudStage
{
  protected:
    void SetUp() override
    {
        BootHud({"draw_set_colour", "draw_circle", "draw_text"});
        cursor = harness.Create("mouse_point", 0, 0);
        ASSERT_NE(cursor, NOONE);
        tiles = harness.Call("layer_tilemap_get_id", {"collision_map"}).real;
        ASSERT_GE(tiles, 0);
    }
    double CursorX() { return harness.Call("variable_instance_get", {cursor, "x"}).real; }
    double CursorY() { return harness.Call("variable_instance_get", {cursor, "y"}).real; }

    // Moves the pointer so that the cursor stands at offset (lx, ly) of a cell well above the
    // player, and puts the tile in that cell; the frame after shows it.
    void PointAt(double tile, int lx, int ly)
    {
        harness.MoveMouse(200, 100, harness.Frame() + 1);
        Step();
        const double x = CursorX(), y = CursorY();
        const int dx = lx - static_cast<int>(x - std::floor(x / 32) * 32);
        const int dy = ly - static_cast<int>(y - std::floor(y / 32) * 32);
        harness.MoveMouse(200 + dx, 100 + dy, harness.Frame() + 1);
        Step();
        ASSERT_EQ(CursorX() - std::floor(CursorX() / 32) * 32, lx);
        ASSERT_EQ(CursorY() - std::floor(CursorY() / 32) * 32, ly);
        harness.Call("tilemap_set_at_pixel", {tiles, tile, CursorX(), CursorY()});
        harness.ClearCalls();
        Step();
    }
    // The colour the dot was drawn in this frame (the draw colour set before the cursor's
    // circle), and the cursor's label.
    double DotColour()
    {
        double colour = -1;
        for (const GameHarnessCall& call : harness.Calls())
        {
            if (call.name == "draw_set_colour") colour = call.args[0].real;
            if (call.name == "draw_circle" && call.args[0].real == CursorX() &&
                call.args[1].real == CursorY() && call.args[2].real == 2)
                return colour;
        }
        return -1;
    }
    std::string Label()
    {
        for (const GameHarnessCall& call : harness.Calls("draw_text"))
            if (call.args[0].real == CursorX() && call.args[1].real == CursorY() - 16)
                return call.args[2].text;
        return "<no label>";
    }

    int32_t cursor = NOONE;
    double tiles = -1;
};

TEST_F(DebugCursor, TheDotIsRedWhereTheTilesShapeIsSolidAndTheLabelNamesTileAndOffset)
{
    const struct
    {
        double tile;
        int lx, ly;
        double colour;
    } cases[] = {
        {2, 6, 20, CURSOR_RED},    {2, 30, 4, CURSOR_WHITE},
        {6, 10, 10, CURSOR_RED}, // equal counts as at or below
        {21, 0, 16, CURSOR_WHITE}, {21, 4, 10, CURSOR_RED},
        {18, 5, 16, CURSOR_RED},   {18, 5, 17, CURSOR_WHITE},
        {0, 5, 5, CURSOR_WHITE},   {1, 31, 0, CURSOR_RED},
        {24, 3, 3, CURSOR_RED},    {23, 3, 3, CURSOR_WHITE},
        {25, 5, 5, CURSOR_WHITE},
        // Each slope's edge: on it, and one pixel to the clear side.
        {3, 8, 20, CURSOR_RED},    {3, 8, 19, CURSOR_WHITE},
        {4, 8, 28, CURSOR_RED},    {4, 8, 27, CURSOR_WHITE},
        {5, 8, 12, CURSOR_RED},    {5, 8, 11, CURSOR_WHITE},
        {7, 10, 22, CURSOR_RED},   {7, 10, 21, CURSOR_WHITE},
        {8, 8, 2, CURSOR_RED},     {8, 8, 1, CURSOR_WHITE},
        {9, 8, 10, CURSOR_RED},    {9, 8, 9, CURSOR_WHITE},
        {10, 8, 18, CURSOR_RED},   {10, 8, 17, CURSOR_WHITE},
        {11, 8, 26, CURSOR_RED},   {11, 8, 25, CURSOR_WHITE},
        {12, 8, 30, CURSOR_RED},   {12, 8, 29, CURSOR_WHITE},
        {13, 8, 22, CURSOR_RED},   {13, 8, 21, CURSOR_WHITE},
        {14, 8, 14, CURSOR_RED},   {14, 8, 13, CURSOR_WHITE},
        {15, 8, 6, CURSOR_RED},    {15, 8, 5, CURSOR_WHITE},
        {16, 3, 16, CURSOR_RED},   {16, 3, 15, CURSOR_WHITE},
        {17, 3, 8, CURSOR_RED},    {17, 3, 7, CURSOR_WHITE},
        {19, 10, 22, CURSOR_RED},  {19, 10, 23, CURSOR_WHITE},
        {20, 10, 10, CURSOR_RED},  {20, 10, 11, CURSOR_WHITE},
        {22, 10, 22, CURSOR_RED},  {22, 10, 21, CURSOR_WHITE}, {22, 20, 28, CURSOR_WHITE},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE("tile " + std::to_string(c.tile) + " at " + std::to_string(c.lx) + ", " +
                     std::to_string(c.ly));
        PointAt(c.tile, c.lx, c.ly);
        EXPECT_EQ(DotColour(), c.colour);
        EXPECT_EQ(Label(), std::to_string(static_cast<int>(c.tile)) + " " + std::to_string(c.lx) + " " +
                               std::to_string(c.ly));
    }
    EXPECT_EQ(harness.Call("variable_instance_get", {cursor, "depth"}).real, -500);
}

TEST_F(DebugCursor, WithoutACollisionMapTheTileIsMinusOneAndTheDotWhite)
{
    harness.Call("variable_instance_set", {cursor, "collision_Tiles", -1});
    harness.MoveMouse(300, 200, harness.Frame() + 1);
    Step();
    harness.ClearCalls();
    Step();
    EXPECT_EQ(DotColour(), CURSOR_WHITE);
    EXPECT_EQ(Label().substr(0, 3), "-1 ");
}
} // namespace
#endif
