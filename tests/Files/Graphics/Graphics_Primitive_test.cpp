// Shapes and user primitives as the drawing built-ins put them into the vertex batch, read
// back from the draws that reach a recording null device.
#include "Files/Graphics/Graphics_Primitive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Function/Function_Graphics.h"
#include "Files/Function/Function_Resource.h"
#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Graphics/Graphics_TexturePage.h"
#include "Files/Graphics_API/TexturesM.h"
#include "Files/Javascript/Javascript_Function.h"
#include "Files/Path/Path_Class.h"
#include "Files/Path/Path_Main.h"
#include "tests/Files/Graphics_API/RendererFixture.h"
#include "tests/support/TestAsmBytecode.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestScriptObjects.h"
#include "tests/support/TestValues.h"

using namespace testvalues;

namespace
{
// One vertex as drawn, whatever its format.
struct Vertex
{
    float x, y;
    // Alpha in the top byte, then blue, green and red: 0xFF0000FF is opaque red. The low 24 bits
    // have the layout of a script colour.
    uint32_t colour;
    // Stay 0 for a vertex of the untextured format, which has no coordinates.
    float u, v;
};

// Walks the raw bytes by the draw's own stride and picks the format from it: 16 bytes means
// GR_VertexColour, anything else is read as GR_VertexTextured. A further vertex format needs its
// own branch here, or its bytes would be misread.
std::vector<Vertex> Vertices(const RecordedDraw& d)
{
    std::vector<Vertex> out;
    for (uint32_t i = 0; i < d.vertexCount; ++i)
    {
        const uint8_t* p = d.vertices.data() + static_cast<size_t>(i) * d.stride;
        if (d.stride == 16)
        {
            GR_VertexColour c;
            // Copied out because the buffer is plain bytes: reading it through a cast pointer
            // would break the alignment and aliasing rules.
            std::memcpy(&c, p, sizeof c);
            out.push_back({c.x, c.y, c.colour, 0.0f, 0.0f});
        }
        else
        {
            GR_VertexTextured t;
            std::memcpy(&t, p, sizeof t);
            out.push_back({t.x, t.y, t.colour, t.u, t.v});
        }
    }
    return out;
}

struct Bounds
{
    float left, top, right, bottom;
};
Bounds BoundsOf(const std::vector<Vertex>& vs)
{
    // Starts inside out so that the first vertex replaces all four sides. With no vertices it
    // stays that way, left at 1e30 and right at -1e30, so check the vertex count before trusting
    // the bounds.
    Bounds b{1e30f, 1e30f, -1e30f, -1e30f};
    for (const Vertex& v : vs)
    {
        b.left = std::min(b.left, v.x);
        b.top = std::min(b.top, v.y);
        b.right = std::max(b.right, v.x);
        b.bottom = std::max(b.bottom, v.y);
    }
    return b;
}

// Gives each test freshly reset primitive state, an empty texture table and the registered drawing
// built-ins. Tests draw by name through Call, then take the result with Draws and decode it with
// Vertices.
class Primitives : public RendererTest
{
  protected:
    void SetUp() override
    {
        // The base comes up first and goes down last, so the module calls here and in TearDown run
        // while its recording device is in place.
        RendererTest::SetUp();
        GR_Texture_SetDeviceHooks({}); // fake texture pointers below: no device behind them
        GR_Texture_ClearTable();       // the ids below count from an empty table
        GR_Primitives_Reset();
        GR_InitPrimitives();
        // Call finds the built-ins by name, so they have to be registered before a test body runs;
        // Function_Clear drops them again in TearDown.
        Function_Graphics_Register();
    }
    void TearDown() override
    {
        Function_Clear();
        GR_Texture_ClearTable();
        GR_Quad_Reset();
        GR_Primitives_Reset();
        RendererTest::TearDown();
    }

    // Calls the built-in of that name through the call by index, as compiled code does.
    ScriptValue Call(const char* name, std::vector<ScriptValue> args = {})
    {
        return testbuiltins::CallBuiltinFor(nullptr, name, args);
    }
    // The draws made since the last call, the batch flushed first.
    std::vector<RecordedDraw> Draws()
    {
        // Shapes wait in the batch until it is flushed. Without this the latest ones would be
        // missing here and turn up in the next call's list.
        GR_Batch_Flush();
        std::vector<RecordedDraw> out = std::move(device.draws);
        // A moved-from vector is valid but its contents are unspecified, so it is emptied
        // explicitly before the next draws are recorded.
        device.draws.clear();
        return out;
    }
};

TEST_F(Primitives, CirclePrecisionIsClampedAndRoundedDownToAMultipleOfFour)
{
    // Each row is the value set and the value read back. 30 drops to 28 and 65 to 64, while 2, 3
    // and -7 end at the minimum of 4, so rounding down can't produce a circle without sides.
    const double cases[][2] = {{30, 28}, {2, 4}, {100, 64}, {3, 4}, {65, 64}, {24, 24}, {-7, 4}};
    for (const auto& c : cases)
    {
        Call("draw_set_circle_precision", {Real(c[0])});
        EXPECT_EQ(Call("draw_get_circle_precision").real, c[1]) << c[0];
    }
}

TEST_F(Primitives, CirclesUseThePrecisionTables)
{
    // Eight sides keep the counts easy to check: 8 + 1 = 9 rim points for the outline and 8 * 3 =
    // 24 vertices for the filled circle. The last argument of each call picks outline (1) or
    // filled (0).
    Call("draw_set_circle_precision", {Real(8)});
    Call("draw_circle", {Real(50), Real(40), Real(10), Real(1)});
    Call("draw_circle_colour", {Real(50), Real(40), Real(10), Real(0x0000FF), Real(0x00FF00), Real(0)});
    std::vector<RecordedDraw> d = Draws();
    ASSERT_EQ(d.size(), 2u);

    // Outline: a closed strip of n + 1 rim points, offset by one pixel.
    EXPECT_EQ(d[0].primitive, gfx::GfxPrimitive::LineStrip);
    std::vector<Vertex> rim = Vertices(d[0]);
    ASSERT_EQ(rim.size(), 9u);
    // Centre 50 plus radius 10 plus the pixel offset of 1: the rim starts due right of the centre.
    EXPECT_FLOAT_EQ(rim[0].x, 61.0f);
    EXPECT_FLOAT_EQ(rim[0].y, 41.0f);
    // Point 2 of 8 is a quarter turn on, straight below the centre. The cosine there is only
    // nearly 0, hence the tolerance on x; y is 40 + 10 + 1.
    EXPECT_NEAR(rim[2].x, 51.0f, 1e-4);
    EXPECT_FLOAT_EQ(rim[2].y, 51.0f);
    EXPECT_FLOAT_EQ(rim[8].x, rim[0].x);

    // Filled: n triangles of centre (centre colour) and two rim points (edge colour).
    EXPECT_EQ(d[1].primitive, gfx::GfxPrimitive::TriangleList);
    std::vector<Vertex> fill = Vertices(d[1]);
    ASSERT_EQ(fill.size(), 24u);
    EXPECT_FLOAT_EQ(fill[0].x, 51.0f);
    EXPECT_FLOAT_EQ(fill[0].y, 41.0f);
    EXPECT_EQ(fill[0].colour, 0xFF0000FFu);
    EXPECT_EQ(fill[1].colour, 0xFF00FF00u);
    EXPECT_EQ(fill[23].colour, 0xFF00FF00u);
}

// Each colour of a coloured shape lands at its own point: a line's first colour at its start,
// a triangle's at its corners in order, an ellipse's first at its centre and second on its rim.
TEST_F(Primitives, ColouredShapesPutEachColourAtItsOwnPoint)
{
    const uint32_t red = 0xFF0000FFu, green = 0xFF00FF00u, blue = 0xFFFF0000u;
    const struct
    {
        const char* name;
        std::vector<ScriptValue> args;
        // Lists just the vertices worth checking, not the whole shape; the index counts within the
        // single draw the shape makes.
        std::vector<std::pair<size_t, uint32_t>> colours; // vertex index, colour
    } cases[] = {
        {"draw_line_colour",
         {Real(10), Real(10), Real(30), Real(10), Real(0x0000FF), Real(0x00FF00)},
         {{0, red}, {1, green}}},
        {"draw_triangle_colour",
         {Real(10), Real(10), Real(30), Real(10), Real(10), Real(30), Real(0x0000FF), Real(0x00FF00),
          Real(0xFF0000), Real(0)},
         {{0, red}, {1, green}, {2, blue}}},
        {"draw_triangle_colour", // the outline closes at its first corner
         {Real(10), Real(10), Real(30), Real(10), Real(10), Real(30), Real(0x0000FF), Real(0x00FF00),
          Real(0xFF0000), Real(1)},
         {{0, red}, {1, green}, {2, blue}, {3, red}}},
        {"draw_ellipse_colour",
         {Real(10), Real(10), Real(30), Real(20), Real(0x0000FF), Real(0x00FF00), Real(0)},
         {{0, red}, {1, green}, {2, green}}},
        {"draw_circle_colour", // an outline is all rim
         {Real(20), Real(20), Real(10), Real(0x0000FF), Real(0x00FF00), Real(1)},
         {{0, green}, {1, green}}},
    };
    for (const auto& c : cases)
    {
        Call(c.name, c.args);
        std::vector<RecordedDraw> d = Draws();
        ASSERT_EQ(d.size(), 1u) << c.name;
        std::vector<Vertex> v = Vertices(d[0]);
        for (const auto& [index, colour] : c.colours)
        {
            // Stops the test before the next line could read past the end of a draw that came out
            // too short.
            ASSERT_LT(index, v.size()) << c.name;
            EXPECT_EQ(v[index].colour, colour) << c.name << " vertex " << index;
        }
    }
    // A point's colour takes the draw alpha.
    Call("draw_set_alpha", {Real(0.5)});
    // Alpha 0.5 is 127.5 of 255 and is cut down to 0x7F, not rounded up to 0x80.
    Call("draw_point_colour", {Real(10), Real(10), Real(0x0000FF)});
    Call("draw_set_alpha", {Real(1)});
    std::vector<RecordedDraw> d = Draws();
    ASSERT_EQ(d.size(), 1u);
    ASSERT_EQ(Vertices(d[0]).size(), 1u);
    EXPECT_EQ(Vertices(d[0])[0].colour, 0x7F0000FFu);
    // An ellipse's rim reaches its own width and height: 20 x 10 about (21, 16).
    Call("draw_ellipse", {Real(10), Real(10), Real(30), Real(20), Real(1)});
    d = Draws();
    ASSERT_EQ(d.size(), 1u);
    // The bounds reach the full width and height because the rim has points at the quarter turns.
    // The tolerance covers sines and cosines that miss 0 and 1 slightly.
    const Bounds b = BoundsOf(Vertices(d[0]));
    EXPECT_NEAR(b.left, 11.0f, 1e-4);
    EXPECT_NEAR(b.right, 31.0f, 1e-4);
    EXPECT_NEAR(b.top, 11.0f, 1e-4);
    EXPECT_NEAR(b.bottom, 21.0f, 1e-4);
}

TEST_F(Primitives, FilledRectangleCoversBothEdgesAndOutlineRunsThroughTheOffsetCorners)
{
    // Given as (20, 20) to (10, 10), the filled form must still start at 10. Its far edge is 20 +
    // 1 = 21, so the pixels 10 to 20 are covered, both ends included.
    Call("draw_rectangle", {Real(20), Real(20), Real(10), Real(10), Real(0)}); // corners in either order
    Call("draw_rectangle", {Real(10), Real(10), Real(20), Real(20), Real(1)});
    std::vector<RecordedDraw> d = Draws();
    // One draw for the fill and two for the outline: its line strip and a separate point list,
    // which can't share a draw because the primitive kind differs.
    ASSERT_EQ(d.size(), 3u);

    EXPECT_EQ(d[0].primitive, gfx::GfxPrimitive::TriangleList);
    std::vector<Vertex> fill = Vertices(d[0]);
    ASSERT_EQ(fill.size(), 6u);
    Bounds b = BoundsOf(fill);
    EXPECT_EQ(b.left, 10.0f);
    EXPECT_EQ(b.top, 10.0f);
    EXPECT_EQ(b.right, 21.0f);
    EXPECT_EQ(b.bottom, 21.0f);
    EXPECT_EQ(fill[0].colour, 0xFF000000u); // black, alpha 1 at start

    EXPECT_EQ(d[1].primitive, gfx::GfxPrimitive::LineStrip);
    std::vector<Vertex> line = Vertices(d[1]);
    ASSERT_EQ(line.size(), 5u);
    // The outline is offset by one pixel on all sides, 10 to 11 and 20 to 21, whereas the fill
    // keeps its left and top at 10.
    for (const Vertex& v : line)
    {
        EXPECT_TRUE(v.x == 11.0f || v.x == 21.0f) << v.x;
        EXPECT_TRUE(v.y == 11.0f || v.y == 21.0f) << v.y;
    }
    // A line strip doesn't close by itself, so the fifth vertex has to repeat the first.
    EXPECT_EQ(line[4].x, line[0].x);
    EXPECT_EQ(line[4].y, line[0].y);
    EXPECT_EQ(d[2].primitive, gfx::GfxPrimitive::PointList);
    EXPECT_EQ(d[2].vertexCount, 4u);
}

TEST_F(Primitives, ColouredRectangleMovesOnlyAWholeRightOrBottomEdgeOut)
{
    struct Case
    {
        // Used for both x2 and y2, with the other corner at (0, 0).
        double edge;
        float left, drawn;
    };
    // An edge left of the other corner is swapped first: the offset one is then tested.
    const Case cases[] = {{20.5, 0.0f, 21.5f}, {20, 0.0f, 21.01f}, {-3, -2.0f, 0.01f}};
    // Traced: 20.5 + 1 = 21.5 has a fraction and stays. 20 + 1 = 21 is whole and goes out to
    // 21.01. -3 + 1 = -2 lies left of 0, so the two swap: left is -2 and the right edge, now 0, is
    // whole and becomes 0.01.
    for (const Case& c : cases)
    {
        Call("draw_rectangle_colour", {Real(0), Real(0), Real(c.edge), Real(c.edge), Real(1), Real(2), Real(3),
                                       Real(4), Real(1)});
        std::vector<RecordedDraw> d = Draws();
        ASSERT_EQ(d.size(), 1u);
        std::vector<Vertex> v = Vertices(d[0]);
        ASSERT_EQ(v.size(), 5u);
        // The corners in order top-left, top-right, bottom-right, bottom-left with their colours.
        EXPECT_FLOAT_EQ(v[1].x, c.drawn) << c.edge;
        EXPECT_FLOAT_EQ(v[2].y, c.drawn) << c.edge;
        EXPECT_EQ(v[0].x, c.left);
        // The script colours 1 to 4 are told apart by their low byte, with full alpha on top. The
        // first comes again where the outline closes.
        const uint32_t colours[5] = {0xFF000001u, 0xFF000002u, 0xFF000003u, 0xFF000004u, 0xFF000001u};
        for (int i = 0; i < 5; ++i) EXPECT_EQ(v[i].colour, colours[i]) << i;
    }
}

TEST_F(Primitives, HealthbarFullAboveHundredAndOnlyBackAndBorderAtZero)
{
    const double back = 0x101010, low = 0x0000FF, high = 0x00FF00;
    // An amount of 150 has to behave as 100: the bar ends at 100 + 1 + 0.01 and does not run on
    // past the back, and its colour is purely the high one, not a mix beyond it.
    Call("draw_healthbar", {Real(0), Real(0), Real(100), Real(10), Real(150), Real(back), Real(low), Real(high),
                            Real(0), Real(1), Real(1)});
    std::vector<RecordedDraw> d = Draws();
    ASSERT_EQ(d.size(), 4u); // back, its border, the bar, its border
    std::vector<Vertex> bar = Vertices(d[2]);
    for (const Vertex& v : bar) EXPECT_EQ(v.colour, 0xFF00FF00u);
    EXPECT_FLOAT_EQ(BoundsOf(bar).right, 101.01f);
    for (const Vertex& v : Vertices(d[1])) EXPECT_EQ(v.colour, 0xFF000000u);
    EXPECT_EQ(d[1].primitive, gfx::GfxPrimitive::LineStrip);

    Call("draw_healthbar", {Real(0), Real(0), Real(100), Real(10), Real(0), Real(back), Real(low), Real(high),
                            Real(0), Real(1), Real(1)});
    d = Draws();
    // At amount 0 the bar and its border drop out together, which leaves two of the four draws
    // above.
    ASSERT_EQ(d.size(), 2u);
    for (const Vertex& v : Vertices(d[0])) EXPECT_EQ(v.colour, 0xFF101010u);

    // Without the back and border only the bar is drawn.
    Call("draw_healthbar", {Real(0), Real(0), Real(100), Real(10), Real(0), Real(back), Real(low), Real(high),
                            Real(0), Real(0), Real(0)});
    // The amount is still 0 here, so with the back and border switched off nothing at all reaches
    // the device.
    EXPECT_TRUE(Draws().empty());
}

TEST_F(Primitives, HealthbarGrowsFromTheSideItsDirectionNamesInTheMergedColour)
{
    struct Case
    {
        // 0 grows from the left, 1 from the right, 2 from the top and 3 from the bottom; 7 is none
        // of these and behaves as 0.
        int direction;
        Bounds bar;
    };
    // Half full on (0, 0, 100, 20); right and bottom edges are offset and moved out by 0.01.
    const Case cases[] = {
        {0, {0, 0, 51.01f, 21.01f}},
        {1, {50, 0, 101.01f, 21.01f}},
        {2, {0, 0, 101.01f, 11.01f}},
        {3, {0, 10, 101.01f, 21.01f}},
        {7, {0, 0, 51.01f, 21.01f}},
    };
    // Half of 100 is 50, so direction 0 ends at 50 + 1 + 0.01 and direction 1 starts at 50.
    // Vertically half of 20 is 10: direction 2 ends at 11.01 and direction 3 starts at 10. The
    // left and top edges take no offset.
    for (const Case& c : cases)
    {
        Call("draw_healthbar", {Real(0), Real(0), Real(100), Real(20), Real(50), Real(0), Real(0x0000FF),
                                Real(0x00FF00), Real(c.direction), Real(0), Real(0)});
        std::vector<RecordedDraw> d = Draws();
        ASSERT_EQ(d.size(), 1u);
        std::vector<Vertex> v = Vertices(d[0]);
        Bounds b = BoundsOf(v);
        EXPECT_FLOAT_EQ(b.left, c.bar.left) << c.direction;
        EXPECT_FLOAT_EQ(b.top, c.bar.top) << c.direction;
        EXPECT_FLOAT_EQ(b.right, c.bar.right) << c.direction;
        EXPECT_FLOAT_EQ(b.bottom, c.bar.bottom) << c.direction;
        // At 50 the bar has the middle colour: the even mix of the two ends.
        EXPECT_EQ(v[0].colour, 0xFF008080u) << c.direction;
    }
}

TEST_F(Primitives, WideLinesAndArrowsOfLengthZeroDrawNothing)
{
    // A line of length 0 has no direction, so there is nothing to set its width or arrow head at
    // right angles to; dividing by its length would give no usable corners.
    Call("draw_line_width", {Real(5), Real(5), Real(5), Real(5), Real(4)});
    Call("draw_arrow", {Real(5), Real(5), Real(5), Real(5), Real(4)});
    EXPECT_TRUE(Draws().empty());

    // Width 4 puts 2 on either side of the line, which the offset moves to y = 1, hence -1 and 3.
    // The ends run from 0 + 1 to 10 + 1, with nothing added for the width.
    Call("draw_line_width", {Real(0), Real(0), Real(10), Real(0), Real(4)});
    std::vector<RecordedDraw> d = Draws();
    ASSERT_EQ(d.size(), 1u);
    std::vector<Vertex> v = Vertices(d[0]);
    ASSERT_EQ(v.size(), 6u); // the fan of four corners as two triangles
    Bounds b = BoundsOf(v);
    EXPECT_FLOAT_EQ(b.left, 1.0f);
    EXPECT_FLOAT_EQ(b.right, 11.0f);
    EXPECT_FLOAT_EQ(b.top, -1.0f);
    EXPECT_FLOAT_EQ(b.bottom, 3.0f);

    // The ends of a slanted line move at right angles to it: (6, 8) long, 10 wide.
    Call("draw_line_width", {Real(0), Real(0), Real(6), Real(8), Real(10)});
    d = Draws();
    ASSERT_EQ(d.size(), 1u);
    v = Vertices(d[0]);
    ASSERT_EQ(v.size(), 6u);
    // The length is 10 and half the width 5, so each end moves by 5 * (8, -6) / 10 = (4, -3) one
    // way and (-4, 3) the other. From the offset start (1, 1) that gives (-3, 4) and (5, -2), from
    // the offset end (7, 9) it gives (3, 12) and (11, 6).
    const float corners[4][2] = {{-3, 4}, {3, 12}, {11, 6}, {5, -2}};
    // Vertex 3 repeats corner 0 and vertex 4 repeats corner 2, so the fourth corner is found at
    // index 5.
    const size_t at[4] = {0, 1, 2, 5}; // the fan's triangles are 0 1 2 and 0 2 3
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(v[at[i]].x, corners[i][0]) << i;
        EXPECT_FLOAT_EQ(v[at[i]].y, corners[i][1]) << i;
    }
}

TEST_F(Primitives, ArrowHeadSpansTheWholeLineWhenLargerThanIt)
{
    // Size 100 is cut to the line's length of 9, which puts the head's base at the start of the
    // line, x = 0 + 1, and its tip at 9 + 1. The base reaches 9 / 3 = 3 to either side of y = 1,
    // giving 4 and -2.
    Call("draw_arrow", {Real(0), Real(0), Real(9), Real(0), Real(100)});
    std::vector<RecordedDraw> d = Draws();
    ASSERT_EQ(d.size(), 2u);
    // The shaft goes out as a line list and the head as a triangle list, so one arrow makes two
    // draws.
    EXPECT_EQ(d[0].primitive, gfx::GfxPrimitive::LineList);
    EXPECT_EQ(d[1].primitive, gfx::GfxPrimitive::TriangleList);
    std::vector<Vertex> head = Vertices(d[1]);
    ASSERT_EQ(head.size(), 3u);
    EXPECT_FLOAT_EQ(head[0].x, 1.0f);
    EXPECT_FLOAT_EQ(head[0].y, 4.0f);
    EXPECT_FLOAT_EQ(head[1].x, 10.0f);
    EXPECT_FLOAT_EQ(head[1].y, 1.0f);
    EXPECT_FLOAT_EQ(head[2].x, 1.0f);
    EXPECT_FLOAT_EQ(head[2].y, -2.0f);

    // Downwards the head spreads across x alike.
    Call("draw_arrow", {Real(0), Real(0), Real(0), Real(9), Real(100)});
    // Same sizes with the axes exchanged: the base lies at y = 1 and spreads 3 to either side of x
    // = 1, and the tip is at y = 10.
    d = Draws();
    ASSERT_EQ(d.size(), 2u);
    head = Vertices(d[1]);
    ASSERT_EQ(head.size(), 3u);
    EXPECT_FLOAT_EQ(head[0].x, -2.0f);
    EXPECT_FLOAT_EQ(head[0].y, 1.0f);
    EXPECT_FLOAT_EQ(head[1].x, 1.0f);
    EXPECT_FLOAT_EQ(head[1].y, 10.0f);
    EXPECT_FLOAT_EQ(head[2].x, 4.0f);
    EXPECT_FLOAT_EQ(head[2].y, 1.0f);
}

TEST_F(Primitives, RoundRectangleRimTouchesTheMovedOutEdges)
{
    // Fixes n at 16, on which the vertex counts below depend: 16 + 6 = 22 rim vertices and (16 +
    // 4) * 3 = 60 for the fill.
    Call("draw_set_circle_precision", {Real(16)});
    // The corners are given in reverse, (40, 20) before (0, 0), and have to be sorted before the
    // rim is laid out.
    Call("draw_roundrect", {Real(40), Real(20), Real(0), Real(0), Real(1)});
    Call("draw_roundrect_colour", {Real(0), Real(0), Real(40), Real(20), Real(0x0000FF), Real(0xFF0000), Real(0)});
    std::vector<RecordedDraw> d = Draws();
    ASSERT_EQ(d.size(), 2u);
    std::vector<Vertex> rim = Vertices(d[0]);
    ASSERT_EQ(rim.size(), 22u); // n + 6
    EXPECT_EQ(rim[0].x, rim[21].x);
    EXPECT_EQ(rim[0].y, rim[21].y);
    Bounds b = BoundsOf(rim);
    EXPECT_FLOAT_EQ(b.left, 1.0f);
    EXPECT_FLOAT_EQ(b.top, 1.0f);
    // 40 + 1 is whole, so the right edge moves out by a further 0.01, and the bottom likewise to
    // 21.01.
    EXPECT_FLOAT_EQ(b.right, 41.01f);
    EXPECT_FLOAT_EQ(b.bottom, 21.01f);
    // Filled: a fan from the centre, drawn as n + 4 triangles.
    std::vector<Vertex> fill = Vertices(d[1]);
    ASSERT_EQ(fill.size(), 60u);
    // The centre lies midway between the moved edges: (1 + 41.01) / 2 = 21.005.
    EXPECT_FLOAT_EQ(fill[0].x, 21.005f);
    EXPECT_EQ(fill[0].colour, 0xFF0000FFu);
    EXPECT_EQ(fill[1].colour, 0xFFFF0000u);

    // Radii larger than the rectangle shrink to its size: the rim still touches its edges.
    Call("draw_roundrect_ext", {Real(0), Real(0), Real(40), Real(20), Real(100), Real(100), Real(1)});
    d = Draws();
    ASSERT_EQ(d.size(), 1u);
    // Without the limit, radii of 100 would put the corner arcs far outside a 40 x 20 rectangle,
    // and the bounds would show it.
    b = BoundsOf(Vertices(d[0]));
    EXPECT_NEAR(b.left, 1.0f, 1e-4f);
    EXPECT_NEAR(b.top, 1.0f, 1e-4f);
    EXPECT_NEAR(b.right, 41.01f, 1e-4f);
    EXPECT_NEAR(b.bottom, 21.01f, 1e-4f);

    // The plain form's radii are 10: its rim is the one of the extended form with 10, 10.
    Call("draw_roundrect", {Real(0), Real(0), Real(40), Real(20), Real(1)});
    std::vector<Vertex> plain = Vertices(Draws().at(0));
    Call("draw_roundrect_ext", {Real(0), Real(0), Real(40), Real(20), Real(10), Real(10), Real(1)});
    std::vector<Vertex> ten = Vertices(Draws().at(0));
    // The sizes must match before the loop, which indexes both lists by the length of the first.
    ASSERT_EQ(plain.size(), ten.size());
    for (size_t i = 0; i < plain.size(); ++i)
    {
        // Compared exactly, since equal radii should run through the same arithmetic and leave no
        // rounding difference.
        EXPECT_EQ(plain[i].x, ten[i].x) << i;
        EXPECT_EQ(plain[i].y, ten[i].y) << i;
    }
}

TEST_F(Primitives, ButtonBevelsSwapWithItsStateAndItsFaceTakesTheDrawColour)
{
    Call("draw_set_colour", {Real(0x00FF00)});
    Call("draw_set_alpha", {Real(0.5)});
    // Six vertices of bevel come first, a triangle each for the two shades, then six for the face.
    // Raised puts white first and grey second, pressed the other way round; the face is the same
    // in both states.
    for (bool up : {true, false})
    {
        Call("draw_button", {Real(0), Real(0), Real(20), Real(10), Real(up ? 1 : 0)});
        std::vector<RecordedDraw> d = Draws();
        ASSERT_EQ(d.size(), 1u); // three triangle lists of one format share a draw
        std::vector<Vertex> v = Vertices(d[0]);
        ASSERT_EQ(v.size(), 12u);
        // The bevels keep their fixed white and grey but take the draw alpha: 0.5 becomes 0x7F in
        // the top byte.
        EXPECT_EQ(v[0].colour, up ? 0x7FFFFFFFu : 0x7F808080u);
        EXPECT_EQ(v[3].colour, up ? 0x7F808080u : 0x7FFFFFFFu);
        EXPECT_EQ(v[6].colour, 0x7F00FF00u);
        // Skips the six bevel vertices so that the bounds are the face's alone: it is inset from
        // the button's edge and starts at x = 2.
        EXPECT_EQ(BoundsOf({v.begin() + 6, v.end()}).left, 2.0f);
        EXPECT_EQ(BoundsOf({v.begin() + 6, v.end()}).right, 19.0f);
    }
}

TEST_F(Primitives, RecordedListKeepsAThousandAndOneVertices)
{
    Call("draw_primitive_begin", {Real(GR_PRIM_POINTLIST)});
    // One vertex more than the list holds. The surplus is dropped quietly: the list neither grows
    // nor starts over.
    for (int i = 0; i < 1002; ++i) Call("draw_vertex", {Real(i), Real(0)});
    EXPECT_EQ(GR_Primitive_Count(), 1001);
    Call("draw_primitive_end");
    std::vector<RecordedDraw> d = Draws();
    ASSERT_EQ(d.size(), 1u);
    std::vector<Vertex> v = Vertices(d[0]);
    ASSERT_EQ(v.size(), 1001u);
    // The last vertex kept is number 1000, so it was the newest, 1001, that fell away and not the
    // oldest.
    EXPECT_EQ(v[1000].x, 1000.0f); // no pixel offset on recorded vertices
    // Recorded vertices go out in the 24-byte textured format even though this list was begun
    // without a texture.
    EXPECT_EQ(d[0].stride, 24u);
}

TEST_F(Primitives, RecordedListDrawsOnlyWholePrimitivesInItsColours)
{
    struct Case
    {
        int kind;
        int vertices;
        bool drawn;
    };
    // Each kind needs its smallest whole primitive: 3 vertices for a triangle, 2 for a line. The
    // kinds 0 and 9 name no primitive, so even five vertices draw nothing.
    const Case cases[] = {{GR_PRIM_TRIANGLELIST, 2, false}, {GR_PRIM_TRIANGLELIST, 3, true},
                          {GR_PRIM_LINESTRIP, 1, false},    {GR_PRIM_LINESTRIP, 2, true},
                          {GR_PRIM_TRIANGLEFAN, 2, false},  {GR_PRIM_LINELIST, 1, false},
                          {0, 5, false},                    {9, 5, false}};
    for (const Case& c : cases)
    {
        Call("draw_primitive_begin", {Real(c.kind)});
        for (int i = 0; i < c.vertices; ++i)
            Call("draw_vertex_colour", {Real(i), Real(i), Real(0x0000FF), Real(0.5)});
        Call("draw_primitive_end");
        std::vector<RecordedDraw> d = Draws();
        ASSERT_EQ(d.size(), c.drawn ? 1u : 0u) << c.kind << " " << c.vertices;
        // Checked only where something was drawn, as d[0] doesn't exist otherwise. The vertex's
        // own alpha of 0.5 shows as 0x7F.
        if (c.drawn) { EXPECT_EQ(Vertices(d[0])[0].colour, 0x7F0000FFu); }
    }
}

// A list whose last primitive is incomplete goes out without the dangling vertices: the next
// list of the same kind shares its draw and keeps its own primitives whole.
TEST_F(Primitives, RecordedListsOfOneKindShareADrawWithoutDanglingVertices)
{
    struct Case
    {
        int kind;
        int first, second; // vertices recorded in each list
        int kept;          // of the first list
    };
    // A line list of 3 keeps 2, a triangle list of 4 or 5 keeps 3, and points are whole one by
    // one, so all 3 stay.
    const Case cases[] = {{GR_PRIM_LINELIST, 3, 2, 2},
                          {GR_PRIM_TRIANGLELIST, 4, 3, 3},
                          {GR_PRIM_TRIANGLELIST, 5, 3, 3},
                          {GR_PRIM_POINTLIST, 3, 2, 3}};
    for (const Case& c : cases)
    {
        // Both lists are recorded before Draws flushes, so they can meet in one batch. The second
        // one's x starts at 100, which tells the two apart afterwards.
        for (int list = 0; list < 2; ++list)
        {
            Call("draw_primitive_begin", {Real(c.kind)});
            for (int i = 0; i < (list == 0 ? c.first : c.second); ++i)
                Call("draw_vertex", {Real(100 * list + i), Real(0)});
            Call("draw_primitive_end");
        }
        std::vector<RecordedDraw> d = Draws();
        ASSERT_EQ(d.size(), 1u) << c.kind;
        std::vector<Vertex> v = Vertices(d[0]);
        // Were a dangling vertex left in, it would pair up with the first vertices of the second
        // list and shift each of its primitives by one or two.
        ASSERT_EQ(v.size(), static_cast<size_t>(c.kept + c.second)) << c.kind << " " << c.first;
        for (int i = 0; i < c.kept; ++i)
            EXPECT_EQ(v[i].x, static_cast<float>(i)) << c.kind;
        for (int i = 0; i < c.second; ++i)
            EXPECT_EQ(v[c.kept + i].x, 100.0f + i) << c.kind << " " << c.first;
    }
}

TEST_F(Primitives, BeginTextureTakesATextureIdAndRefusesEverythingElse)
{
    // The pointer is a made-up number that must not be followed. It only serves as a registered
    // texture because SetUp removed the device hooks.
    const int32_t id = GR_Texture_Register(reinterpret_cast<DeviceTexture*>(uintptr_t{0x1000}), 4, 4);
    ASSERT_GE(id, 0);
    RuntimeErrorTrap trap;
    Call("draw_primitive_begin_texture", {Real(GR_PRIM_TRIANGLELIST), Real(id)});
    EXPECT_FALSE(trap.Reported());
    EXPECT_EQ(GR_Primitive_Texture(), id);
    // -1 is the agreed value for no texture and passes without a report, unlike the other negative
    // number below.
    Call("draw_primitive_begin_texture", {Real(GR_PRIM_TRIANGLELIST), Real(-1)});
    EXPECT_FALSE(trap.Reported());
    EXPECT_EQ(GR_Primitive_Texture(), -1);

    // Missing ids, negative values and numbers that name no live page entry.
    for (double bad : {5.0, -2.0, 16384.0, 16385.0, 4294967040.0})
    {
        // Starts each value with no report on record, so that one left by the value before can't
        // satisfy the checks.
        trap.Next();
        Call("draw_primitive_begin_texture", {Real(GR_PRIM_TRIANGLELIST), Real(bad)});
        EXPECT_TRUE(trap.Reported()) << bad;
        EXPECT_NE(trap.LastReport().find("FATAL ERROR"), std::string::npos) << trap.LastReport();
        EXPECT_NE(trap.LastReport().find("Illegal texture supplied."), std::string::npos) << bad;
        EXPECT_EQ(GR_Primitive_Texture(), -1);
        EXPECT_EQ(GR_Primitive_Count(), 0);
    }
}
// The texture argument is resolved from the whole script value before it is checked: numbers
// past 32 bits, not-a-number and infinities are not cut down onto texture 0 or onto a handle;
// integer and pointer kinds name what their full number names.
TEST_F(Primitives, BeginTextureReadsTheWholeScriptValue)
{
    GR_Texture_ClearTable(); // texture 0 is ours
    const int32_t id = GR_Texture_Register(reinterpret_cast<DeviceTexture*>(uintptr_t{0x1000}), 4, 4);
    ASSERT_EQ(id, 0);
    TexturePageEntry entry{};
    entry.w = entry.cropWidth = entry.ow = 4;
    entry.h = entry.cropHeight = entry.oh = 4;
    entry.tp = static_cast<int16_t>(id);
    // The handle is the number a script uses for this entry. It lies at 16385 or above, apart from
    // the small texture ids, so one argument can carry either.
    const int64_t handle = GR_PageEntry_GetHandle(&entry);
    ASSERT_GE(handle, 16385);
    // Builds a script value of pointer kind around a full 64-bit number, which Real could not do.
    auto pointer = [](int64_t n)
    {
        ScriptValue v = Kind(ValueKind::Pointer);
        v.i64 = n;
        return v;
    };
    const double twoTo32 = 4294967296.0;
    struct Case
    {
        const char* what;
        ScriptValue value;
        // -2 is only this table's mark for a refusal; the module itself reads back -1 after one.
        int32_t texture; // -2: refused
    };
    // Why the refused rows matter: cut to 32 bits, 2^32 would become texture 0, which is live
    // here, 2^32 + handle would become the handle, and 2^32 - 1 would become -1 and pass as no
    // texture. Each would draw with something the script never named.
    const Case cases[] = {
        {"2^32", Real(twoTo32), -2},
        {"2^32 + id", Real(twoTo32 + id), -2},
        {"2^32 + handle", Real(twoTo32 + static_cast<double>(handle)), -2},
        {"2^32 - 1", Real(twoTo32 - 1), -2},
        {"not a number", Real(std::nan("")), -2},
        {"infinity", Real(INFINITY), -2},
        {"-infinity", Real(-INFINITY), -2},
        {"1e300", Real(1e300), -2},
        {"int64 2^32 + id", Int64((int64_t{1} << 32) + id), -2},
        {"pointer 2^32 + handle", pointer((int64_t{1} << 32) + handle), -2},
        {"id", Real(id), id},
        {"int64 id", Int64(id), id},
        {"handle", Real(static_cast<double>(handle)), id},
        {"pointer handle", pointer(handle), id},
        {"-1", Real(-1), -1},
        {"pointer -1", pointer(-1), -1},
    };
    RuntimeErrorTrap trap;
    for (const Case& c : cases)
    {
        trap.Next();
        Call("draw_primitive_begin_texture", {Real(GR_PRIM_TRIANGLELIST), c.value});
        if (c.texture == -2)
        {
            EXPECT_NE(trap.LastReport().find("Illegal texture supplied."), std::string::npos) << c.what;
            EXPECT_EQ(GR_Primitive_Texture(), -1) << c.what;
        }
        else
        {
            EXPECT_FALSE(trap.Reported()) << c.what << ": " << trap.LastReport();
            EXPECT_EQ(GR_Primitive_Texture(), c.texture) << c.what;
        }
    }
    // The entry is a local variable, so its handle has to be given back before it goes out of
    // scope; otherwise the number would still lead to a dead object.
    GR_PageEntry_ReleaseHandle(&entry);
}

TEST_F(Primitives, PageEntryTextureMapsCoordinatesIntoTheEntrysArea)
{
    DeviceTexture* device_texture = reinterpret_cast<DeviceTexture*>(uintptr_t{0x1000});
    const int32_t page = GR_Texture_Register(device_texture, 64, 32);
    ASSERT_GE(page, 0);
    TexturePageEntry entry{};
    // The entry covers 16 x 8 pixels at (8, 4) on a 64 x 32 page. Offset, size and page differ
    // between the axes, so a mix-up of x and y would show in the results.
    entry.x = 8;
    entry.y = 4;
    entry.w = entry.cropWidth = entry.ow = 16;
    entry.h = entry.cropHeight = entry.oh = 8;
    entry.tp = static_cast<int16_t>(page);
    const int64_t handle = GR_PageEntry_GetHandle(&entry);
    ASSERT_GE(handle, 16385);

    Call("draw_primitive_begin_texture", {Real(GR_PRIM_TRIANGLELIST), Real(static_cast<double>(handle))});
    // A handle is resolved to the page its entry lies on; the entry's area is applied later, to
    // each vertex's coordinates.
    EXPECT_EQ(GR_Primitive_Texture(), page);
    Call("draw_vertex_texture", {Real(0), Real(0), Real(0.5), Real(1)});
    Call("draw_vertex_texture_colour", {Real(1), Real(0), Real(1), Real(0), Real(0x00FF00), Real(1)});
    Call("draw_vertex", {Real(0), Real(1)});
    Call("draw_primitive_end");
    std::vector<RecordedDraw> d = Draws();
    ASSERT_EQ(d.size(), 1u);
    std::vector<Vertex> v = Vertices(d[0]);
    ASSERT_EQ(v.size(), 3u);
    EXPECT_FLOAT_EQ(v[0].u, 0.25f);  // (0.5 * 16 + 8) / 64
    EXPECT_FLOAT_EQ(v[0].v, 0.375f); // (1 * 8 + 4) / 32
    // For u = 1 and v = 0: (1 * 16 + 8) / 64 = 0.375 and (0 * 8 + 4) / 32 = 0.125.
    EXPECT_FLOAT_EQ(v[1].u, 0.375f);
    EXPECT_FLOAT_EQ(v[1].v, 0.125f);
    EXPECT_EQ(v[1].colour, 0xFF00FF00u);
    // A vertex given without coordinates gets a plain 0. Mapped into the entry's area it would
    // have been 8 / 64 = 0.125.
    EXPECT_EQ(v[2].u, 0.0f);

    // A plain texture id leaves the coordinates as given.
    Call("draw_primitive_begin_texture", {Real(GR_PRIM_POINTLIST), Real(page)});
    Call("draw_vertex_texture", {Real(0), Real(0), Real(0.5), Real(1)});
    Call("draw_primitive_end");
    d = Draws();
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(Vertices(d[0])[0].u, 0.5f);

    // Once the entry's owner lets it go, its number names nothing.
    GR_PageEntry_ReleaseHandle(&entry);
    RuntimeErrorTrap trap;
    Call("draw_primitive_begin_texture", {Real(GR_PRIM_TRIANGLELIST), Real(static_cast<double>(handle))});
    EXPECT_NE(trap.LastReport().find("Illegal texture supplied."), std::string::npos);
}
TEST_F(Primitives, PathsDrawInTheDrawColourWhereAskedAndAMissingPathIsReported)
{
    // Done here and not in SetUp, since only the tests that draw paths need the hooks.
    GR_Primitives_InstallHooks();
    Path_Init();
    const int32_t index = Path_Add();
    ASSERT_GE(index, 0);
    // Two points on a level line, far from the (100, 50) passed to draw_path, so the first vertex
    // shows which position was used.
    Path_Get(index)->AddPoint(10, 20, 100);
    Path_Get(index)->AddPoint(50, 20, 100);
    Call("draw_set_colour", {Real(0x0000FF)});
    Call("draw_set_alpha", {Real(0.5)});

    struct Case
    {
        double absolute;
        float x, y;
    };
    // With absolute 0 the path is moved so that its start falls on the given (100, 50). With 1
    // that position is ignored and the path's own (10, 20) counts. Neither gets the one-pixel
    // offset of the shapes.
    const Case cases[] = {{0, 100, 50}, {1, 10, 20}};
    for (const Case& c : cases)
    {
        Call("draw_path", {Real(index), Real(100), Real(50), Real(c.absolute)});
        std::vector<RecordedDraw> d = Draws();
        ASSERT_EQ(d.size(), 1u);
        EXPECT_EQ(d[0].primitive, gfx::GfxPrimitive::LineStrip);
        std::vector<Vertex> v = Vertices(d[0]);
        ASSERT_FALSE(v.empty());
        EXPECT_FLOAT_EQ(v[0].x, c.x) << c.absolute;
        EXPECT_FLOAT_EQ(v[0].y, c.y) << c.absolute;
        EXPECT_EQ(v[0].colour, 0x7F0000FFu);
    }

    RuntimeErrorTrap trap;
    // Only one path was added, so the index five further on names none.
    Call("draw_path", {Real(index + 5), Real(0), Real(0), Real(0)});
    EXPECT_NE(trap.LastReport().find("Trying to drawn non-existing path."), std::string::npos);
    // The missing path is reported but not as a fatal error, in contrast to an illegal texture,
    // whose report says FATAL ERROR.
    EXPECT_EQ(trap.LastReport().find("FATAL"), std::string::npos);
    EXPECT_TRUE(Draws().empty());
    Path_Release();
}
// draw_path's x is a script object whose valueOf deletes the path: nothing is drawn (before,
// the deleted path was drawn).
TEST_F(Primitives, APathDeletedByAConvertedArgumentIsNotDrawn)
{
    GR_Primitives_InstallHooks();
    // The arguments are pushed last first: absolute 0, y 50, the object for x, then path 0.
    // Converting the object runs convert, which deletes path 0 and returns 100, so the path
    // vanishes while draw_path is still reading its arguments. A path looked up before that
    // conversion would be a stale pointer.
    const std::string source =
        ".code convert\n.script convert\n    push.d 0\n    conv.d.v\n    call.i path_delete 1\n"
        "    popz.v\n    push.d 100\n    conv.d.v\n    ret.v\n.code main\n    push.d 0\n"
        "    conv.d.v\n    push.d 50\n    conv.d.v\n" +
        PushObjectWithMethod("valueOf") +
        "    push.d 0\n    conv.d.v\n    call.i draw_path 4\n    popz.v\n    ret.v\n";
    JS_RegisterCompilerBuiltins();
    Function_Resource_Register();
    {
        // Lives in an inner block so that the loaded bytecode is gone before
        // TestScriptObjects_FreeAll runs at the end.
        TestBytecode bc(source);
        ASSERT_TRUE(bc.loaded) << bc.error;
        Path_Init();
        // The bytecode names path 0 outright, so the new path must get exactly that index.
        ASSERT_EQ(Path_Add(), 0);
        Path_Get(0)->AddPoint(10, 20, 100);
        Path_Get(0)->AddPoint(50, 20, 100);
        RuntimeErrorTrap trap;
        ScriptValue r = bc.Run("main");
        ScriptValue_Release(&r);
        // Proves that valueOf really ran; without this, an empty draw list could just mean that
        // the script never got so far.
        EXPECT_FALSE(Path_Exists(0));
        EXPECT_TRUE(Draws().empty());
        // No report is expected here, unlike for an index that names no path from the start:
        // draw_path just draws nothing.
        EXPECT_FALSE(trap.Reported()) << trap.LastReport();
        Path_Release();
    }
    TestScriptObjects_FreeAll();
}
} // namespace
