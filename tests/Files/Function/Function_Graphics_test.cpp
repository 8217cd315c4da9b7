// The draw-state and colour built-ins through the built-in table: alpha quantisation, boolean
// against real outline arguments, colour arithmetic, the switches and the two spellings.
#include "Files/Function/Function_Graphics.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Graphics/Graphics_Primitive.h"
#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Graphics_API/RenderStateM.h"
#include "Files/Path/Path_Main.h"
#include "tests/Files/Graphics_API/RendererFixture.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestValues.h"

using namespace testvalues;

namespace
{
// Runs the built-ins by name against a recording device. Arguments go in through Call or CallReal,
// and effects are read back from the GR state, from other built-ins or from the device's recorded
// draws. Drawing is batched, so a test has to flush before it looks at those records. The
// primitives and switches live outside the fixture, which is why they are reset both before and
// after each test.
class GraphicsBuiltins : public RendererTest
{
  protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        // The reset comes before the init, so the primitives are set up from a known state and not
        // on top of what an earlier test left.
        GR_Primitives_Reset();
        GR_InitPrimitives();
        Function_Graphics_ResetSwitches();
        Function_Graphics_Register();
    }
    void TearDown() override
    {
        // Undoes SetUp with the base fixture last, so these resets still run while the renderer
        // fixture is in place.
        Function_Clear();
        GR_Primitives_Reset();
        Function_Graphics_ResetSwitches();
        RendererTest::TearDown();
    }

    ScriptValue Call(const char* name, std::vector<ScriptValue> args = {})
    {
        return testbuiltins::CallBuiltinFor(nullptr, name, args);
    }
    // A result of another kind fails the test, yet the real field is still returned, so the
    // caller's own comparison may fail as well.
    double CallReal(const char* name, std::vector<ScriptValue> args = {})
    {
        ScriptValue r = Call(name, std::move(args));
        EXPECT_TRUE(r.Is(ValueKind::Real)) << name;
        return r.real;
    }
    // Flushes so that queued shapes become recorded draws, then empties the record. Each call
    // therefore reports only what was drawn since the previous one, and a test can check shapes
    // one after another.
    std::vector<gfx::GfxPrimitive> DrawnKinds()
    {
        GR_Batch_Flush();
        std::vector<gfx::GfxPrimitive> kinds;
        for (const RecordedDraw& d : device.draws) kinds.push_back(d.primitive);
        device.draws.clear();
        return kinds;
    }
};

TEST_F(GraphicsBuiltins, AlphaReadsBackQuantisedAndClamped)
{
    struct Case
    {
        // The alpha passed in, the alpha read back, and the byte expected at the top of the packed
        // draw colour.
        double set, read;
        uint32_t topByte;
    };
    // Alpha is held as a byte and the fraction is dropped: 0.5 * 255 = 127.5 becomes 127 (0x7F),
    // and 0.25 * 255 = 63.75 becomes 63 (0x3F). Reading back divides by 255, so 0.5 returns as
    // about 0.498. Values outside 0..1 are clamped first.
    const Case cases[] = {{0.5, 127.0 / 255.0, 0x7F}, {2, 1, 0xFF}, {-1, 0, 0}, {1.5, 1, 0xFF}, {0.25, 63.0 / 255.0, 0x3F}};
    // Three different non-zero bytes, so that an alpha change spilling into the colour bits would
    // show.
    Call("draw_set_colour", {Real(0x123456)});
    for (const Case& c : cases)
    {
        Call("draw_set_alpha", {Real(c.set)});
        EXPECT_DOUBLE_EQ(CallReal("draw_get_alpha"), c.read) << c.set;
        // Alpha sits in bits 24 to 31 above the 24-bit colour, so the first case packs to
        // 0x7F123456.
        EXPECT_EQ(GR_GetDrawColour(), (c.topByte << 24) | 0x123456u) << c.set;
        EXPECT_EQ(CallReal("draw_get_colour"), 0x123456) << c.set;
    }
    // The colour keeps the alpha, and the alpha reaches the shapes' vertices.
    Call("draw_set_alpha", {Real(0.5)});
    // The top byte of the argument, 0xFF, must be ignored: the stored 0x7F stays and just the low
    // 24 bits are replaced.
    Call("draw_set_color", {Real(0xFF0000FF)});
    EXPECT_EQ(GR_GetDrawColour(), 0x7F0000FFu);
    Call("draw_point", {Real(0), Real(0)});
    GR_Batch_Flush();
    // Must stop on failure, since the next lines read the first draw's data.
    ASSERT_EQ(device.draws.size(), 1u);
    GR_VertexColour v;
    // The recorded vertices are raw bytes; copying the leading ones into a struct gives the first
    // vertex without relying on the buffer's alignment.
    std::memcpy(&v, device.draws[0].vertices.data(), sizeof v);
    EXPECT_EQ(v.colour, 0x7F0000FFu);
}

// The value 0.3 separates the two readings. As a boolean it is false, so the rectangle is filled
// with a triangle list; as a real it is above zero, so the triangle and round rectangle are
// outlined with a line strip.
TEST_F(GraphicsBuiltins, OutlineIsABooleanForRectanglesButARealForTrianglesAndRoundRects)
{
    Call("draw_rectangle", {Real(0), Real(0), Real(10), Real(10), Real(0.3)});
    EXPECT_EQ(DrawnKinds(), std::vector<gfx::GfxPrimitive>{gfx::GfxPrimitive::TriangleList});
    Call("draw_triangle", {Real(0), Real(0), Real(10), Real(0), Real(0), Real(10), Real(0.3)});
    EXPECT_EQ(DrawnKinds(), std::vector<gfx::GfxPrimitive>{gfx::GfxPrimitive::LineStrip});
    Call("draw_roundrect_ext", {Real(0), Real(0), Real(10), Real(10), Real(4), Real(4), Real(0.3)});
    EXPECT_EQ(DrawnKinds(), std::vector<gfx::GfxPrimitive>{gfx::GfxPrimitive::LineStrip});
    // Being non-zero is not enough for an outline: -1 gives a filled shape, just as 0 does for the
    // triangle below.
    Call("draw_roundrect_ext", {Real(0), Real(0), Real(10), Real(10), Real(4), Real(4), Real(-1)});
    EXPECT_EQ(DrawnKinds(), std::vector<gfx::GfxPrimitive>{gfx::GfxPrimitive::TriangleList});
    Call("draw_triangle", {Real(0), Real(0), Real(10), Real(0), Real(0), Real(10), Real(0)});
    EXPECT_EQ(DrawnKinds(), std::vector<gfx::GfxPrimitive>{gfx::GfxPrimitive::TriangleList});
}

// The round rectangles with radii are registered with every argument they read: a caller that
// passes the declared number of values in its own array has each one read inside it.
TEST_F(GraphicsBuiltins, RoundRectsWithRadiiDeclareEveryArgumentTheyRead)
{
    struct Case
    {
        const char* name;
        // The length matters as much as the values, as it is compared with the registered argument
        // count.
        std::vector<double> args;
        gfx::GfxPrimitive drawn;
    };
    // The plain form takes seven values and the coloured forms nine, the two extra being colours
    // placed before the outline flag. The flag comes last, so a wrong count would lose exactly the
    // value that decides between line strip and triangle list.
    const Case cases[] = {
        {"draw_roundrect_ext", {0, 0, 10, 10, 4, 4, 1}, gfx::GfxPrimitive::LineStrip},
        {"draw_roundrect_colour_ext",
         {0, 0, 10, 10, 4, 4, 0x0000FF, 0xFF0000, 1},
         gfx::GfxPrimitive::LineStrip},
        {"draw_roundrect_color_ext",
         {0, 0, 10, 10, 4, 4, 0x0000FF, 0xFF0000, 0},
         gfx::GfxPrimitive::TriangleList},
    };
    for (const Case& c : cases)
    {
        int32_t id = -1;
        // Both checks are fatal: an id left at -1 would index before the table, and the call below
        // relies on the block being as long as the declared count.
        ASSERT_TRUE(Function_Find(c.name, &id)) << c.name;
        ASSERT_EQ(BuiltinFunctions[id].argumentCount, static_cast<int32_t>(c.args.size())) << c.name;
        std::vector<ScriptValue> args;
        for (double d : c.args)
            args.push_back(Real(d));
        testbuiltins::CallRowWithOwnBlock(nullptr, c.name, args);
        EXPECT_EQ(DrawnKinds(), std::vector<gfx::GfxPrimitive>{c.drawn}) << c.name;
    }
}

// Colours are packed with red in the low byte, then green, then blue: red + green * 256 + blue *
// 65536. Hue, saturation and value each run from 0 to 255.
TEST_F(GraphicsBuiltins, ColourArithmetic)
{
    struct Case
    {
        const char* name;
        std::vector<double> args;
        double result;
    };
    // Because parts are not masked when packing, red 256 gives the same number as green 1, and
    // blue 256 gives 16777216, beyond 24 bits. Pure green has hue 85, a third of 255, matching 120
    // of 360 degrees. For HSV, {-40, 999, 300} clamps to {0, 255, 255}, which is pure red, 255. A
    // merge amount of 0 returns the first colour unchanged.
    const Case cases[] = {
        {"make_colour_rgb", {255, 0, 0}, 255},
        {"make_colour_rgb", {0, 0, 255}, 16711680},
        {"make_colour_rgb", {256, 0, 0}, 256}, // no masking
        {"make_color", {0, 1, 0}, 256},
        {"make_colour_rgb", {0, 0, 256}, 16777216},
        {"make_colour_hsv", {0, 0, 255}, 16777215},
        {"make_colour_hsv", {255, 255, 255}, 255}, // hue 255 is 360, read as 0
        {"make_color_hsv", {-40, 999, 300}, 255},  // parts clamped to 0..255
        {"merge_colour", {0, 255, 0.5}, 128},      // 127.5 rounds to the even 128
        {"merge_color", {0x0000FF, 0xFF0000, 0}, 0x0000FF},
        {"colour_get_hue", {0x00FF00}, 85},
        {"colour_get_hue", {0x0000FF}, 0},
        {"colour_get_saturation", {0x808080}, 0},
        {"color_get_value", {0x00FF00}, 255},
        {"colour_get_red", {0x123456}, 0x56},
        {"colour_get_green", {0x123456}, 0x34},
        {"colour_get_blue", {0x123456}, 0x12},
        {"color_get_blue", {-1}, 255},
    };
    for (const Case& c : cases)
    {
        std::vector<ScriptValue> args;
        for (double a : c.args) args.push_back(Real(a));
        // The first argument is printed too, because several cases share a name.
        EXPECT_DOUBLE_EQ(CallReal(c.name, args), c.result) << c.name << " " << c.args[0];
    }
    // The same functions as compiled code calls them.
    EXPECT_EQ(Colour_MakeFromRGB(256, 0, 0), 256);
    // 0x56 + 0x34 * 256 + 0x12 * 65536 is 0x123456, which the getters below take apart again.
    EXPECT_EQ(Colour_MakeFromRGB(0x56, 0x34, 0x12), 0x123456);
    EXPECT_EQ(Colour_GetRed(0x123456), 0x56);
    EXPECT_EQ(Colour_GetGreen(0x123456), 0x34);
    // With the top byte set the int32_t is negative. The result must be 0x12 alone, with neither
    // the upper byte nor sign bits mixed in.
    EXPECT_EQ(Colour_GetBlue(static_cast<int32_t>(0xFF123456u)), 0x12);
}

// Follows each setter through to the render state it changes, or to its matching getter.
TEST_F(GraphicsBuiltins, BlendAlphaTestAndWriteMaskReachTheRenderStates)
{
    // The single-argument form picks the factors from a mode number, so mode 1 leads to
    // destination factor 2. The _ext form below stores its two numbers as they are, source first.
    Call("draw_set_blend_mode", {Real(1)});
    EXPECT_EQ(GR_RenderState_Get(GR_RS_DESTBLEND), 2);
    Call("draw_set_blend_mode_ext", {Real(3), Real(9)});
    EXPECT_EQ(GR_RenderState_Get(GR_RS_SRCBLEND), 3);
    EXPECT_EQ(GR_RenderState_Get(GR_RS_DESTBLEND), 9);
    Call("draw_set_alpha_test", {Real(1)});
    EXPECT_EQ(CallReal("draw_get_alpha_test"), 1.0);
    // The stored 32 bits are all ones, so the getter returns 2^32 - 1 and not -1.
    Call("draw_set_alpha_test_ref_value", {Real(-1)});
    EXPECT_EQ(CallReal("draw_get_alpha_test_ref_value"), 4294967295.0); // read as unsigned
    // Each flag becomes one bit, the first argument being the lowest: 1 + 0 + 4 + 0 = 5. Packing
    // them in the reverse order would give 10, so this pattern also pins the order.
    Call("draw_set_colour_write_enable", {Real(1), Real(0), Real(1), Real(0)});
    EXPECT_EQ(GR_RenderState_Get(GR_RS_COLORWRITEENABLE), 5);
}

TEST_F(GraphicsBuiltins, SwitchesAndTheirResults)
{
    Call("shader_enable_corner_id", {Real(1)});
    EXPECT_TRUE(GR_Quad_GetCornerIds());
    // This setter returns a real of its own, -1, which is not the switch's new value; the getter
    // on the next line gives that.
    EXPECT_EQ(CallReal("draw_enable_skeleton_blendmodes", {Real(1)}), -1.0);
    EXPECT_EQ(CallReal("draw_get_enable_skeleton_blendmodes"), 1.0);
    Call("draw_enable_swf_aa", {Real(1)});
    EXPECT_TRUE(SwfAntiAliasSwitch);
    // Pairs of level set and level read back: the level is clamped to 0..1, so 3 becomes 1 and -2
    // becomes 0.
    const double levels[][2] = {{0.25, 0.25}, {3, 1}, {-2, 0}};
    for (const auto& l : levels)
    {
        Call("draw_set_swf_aa_level", {Real(l[0])});
        EXPECT_EQ(CallReal("draw_get_swf_aa_level"), l[1]);
    }
    // The last level set was 0 and the corner ids were on, so reading 1 and false afterwards
    // proves that the reset restores the defaults.
    Function_Graphics_ResetSwitches();
    EXPECT_FALSE(GR_Quad_GetCornerIds());
    EXPECT_EQ(CallReal("draw_get_swf_aa_level"), 1.0);
}

// Looks up both names of each pair and compares what their rows hold. The fourth pair differs by
// more than spelling: make_colour is a shorter name for make_colour_rgb.
TEST_F(GraphicsBuiltins, EveryColourNameHasItsColorSpellingOnTheSameFunction)
{
    const char* const pairs[][2] = {
        {"draw_set_colour", "draw_set_color"},
        {"draw_get_colour", "draw_get_color"},
        {"make_colour_rgb", "make_color_rgb"},
        {"make_colour_rgb", "make_colour"},
        {"make_colour_hsv", "make_color_hsv"},
        {"colour_get_saturation", "color_get_saturation"},
        {"merge_colour", "merge_color"},
        {"draw_set_colour_write_enable", "draw_set_color_write_enable"},
        {"draw_point_colour", "draw_point_color"},
        {"draw_line_width_colour", "draw_line_width_color"},
        {"draw_rectangle_colour", "draw_rectangle_color"},
        {"draw_roundrect_colour_ext", "draw_roundrect_color_ext"},
        {"draw_triangle_colour", "draw_triangle_color"},
        {"draw_circle_colour", "draw_circle_color"},
        {"draw_ellipse_colour", "draw_ellipse_color"},
        {"draw_vertex_texture_colour", "draw_vertex_texture_color"},
    };
    for (const auto& p : pairs)
    {
        int32_t a = -1, b = -1;
        // Fatal, because the ids are used to fetch the entries below.
        ASSERT_TRUE(Function_Find(p[0], &a)) << p[0];
        ASSERT_TRUE(Function_Find(p[1], &b)) << p[1];
        BuiltinFunctionEntry *ea = nullptr, *eb = nullptr;
        BuiltinFunction fa = nullptr, fb = nullptr;
        int32_t na = 0, nb = 0;
        // Hands back the row, its function and its argument count through the three pointers.
        Function_GetEntry(a, &ea, &fa, &na);
        Function_GetEntry(b, &eb, &fb, &nb);
        // The two names must be separate rows; if both lookups landed on the same row, the
        // comparisons below would hold trivially.
        EXPECT_NE(a, b);
        EXPECT_EQ(fa, fb) << p[1];
        // Equal counts matter as well as equal functions, since the shared code reads the same
        // arguments whichever name was called.
        EXPECT_EQ(na, nb) << p[1];
    }
}
} // namespace

namespace
{
// The colour, draw-state, shape and primitive built-ins handed one value fewer than they read, in
// a block of exactly that many (as a function value's call hands them over): the call reports the
// count and leaves the result undefined. Before, they read past the block for the last value.
TEST_F(GraphicsBuiltins, CallsWithTooFewArgumentsReportTheCountAndDoNothing)
{
    // The trap is created before the calls and passed to the helper, so the errors they raise can
    // be examined in place.
    RuntimeErrorTrap trap;
    // The names form one space-separated string built from adjacent literals, which the language
    // joins with nothing between them. Each piece but the last must therefore end in a space, or
    // two names would run together. Alternative spellings are mostly left out, as they share a
    // function with a name listed here.
    EXPECT_TRUE(testbuiltins::ShortCallsAreReported(
        trap, nullptr,
        "draw_enable_drawevent draw_getpixel draw_getpixel_ext draw_set_colour draw_set_alpha "
        "make_colour_rgb "
        "make_colour_hsv colour_get_red colour_get_green colour_get_blue colour_get_hue "
        "colour_get_saturation "
        "colour_get_value merge_colour draw_set_blend_mode draw_set_blend_mode_ext "
        "draw_set_colour_write_enable "
        "draw_set_alpha_test draw_set_alpha_test_ref_value draw_clear draw_clear_alpha draw_point draw_line "
        "draw_line_width draw_rectangle draw_roundrect draw_roundrect_ext draw_triangle draw_circle "
        "draw_ellipse "
        "draw_arrow draw_button draw_healthbar draw_point_colour draw_line_colour draw_line_width_colour "
        "draw_rectangle_colour draw_roundrect_colour draw_roundrect_colour_ext draw_triangle_colour "
        "draw_circle_colour draw_ellipse_colour draw_set_circle_precision draw_primitive_begin "
        "draw_primitive_begin_texture draw_vertex draw_vertex_colour draw_vertex_texture "
        "draw_vertex_texture_colour shader_enable_corner_id draw_enable_skeleton_blendmodes "
        "draw_enable_swf_aa "
        "draw_set_swf_aa_level",
        Real(1)));
    // DrawnKinds flushes first, so a shape that had queued vertices before its count was checked
    // would be caught here.
    EXPECT_EQ(DrawnKinds().size(), 0u);
}
} // namespace

namespace
{
// draw_path handed, for a path that exists, one value fewer than it reads (as a function value's
// call hands them over): the call reports the count and draws nothing. Before, it read past the
// block for the absolute flag.
TEST_F(GraphicsBuiltins, DrawPathOfALivePathWithTooFewArgumentsReportsTheCount)
{
    // The path has to exist so that the short call concerns a live path; its id is passed to the
    // helper as the argument value.
    const int32_t path = Path_Add();
    RuntimeErrorTrap trap;
    EXPECT_TRUE(testbuiltins::ShortCallsAreReported(trap, nullptr, "draw_path", Real(path)));
    EXPECT_EQ(DrawnKinds().size(), 0u);
    // Takes no id: it releases the path storage as a whole, so it comes after the last use of the
    // path.
    Path_Release();
}
} // namespace

namespace
{
// The draw-state, colour, shape, pixel and primitive built-ins convert their values in argument
// order: with the values from position k on all of a kind that does not convert, the first type
// error raised names argument k + 1.
TEST_F(GraphicsBuiltins, ValuesAreConvertedInArgumentOrder)
{
    // Created before the table below, whose draw_path row stores this id as a number.
    const int32_t path = Path_Add();
    RuntimeErrorTrap trap;
    using V = std::vector<testbuiltins::ConvertibleValue>;
    // Each row gives a built-in and a full set of values that convert, one per argument. For
    // draw_point with {1, 2}, spoiling both values must name argument 1, and spoiling just the
    // second must name argument 2. A row that is too short would leave the later arguments
    // untested.
    const struct
    {
        const char* name;
        V good;
    } cases[] = {
        {"draw_set_blend_mode_ext", testbuiltins::Numbers({5, 6})},
        {"draw_set_colour_write_enable", testbuiltins::Numbers({1, 1, 1, 1})},
        {"make_colour_rgb", testbuiltins::Numbers({1, 2, 3})},
        {"make_colour_hsv", testbuiltins::Numbers({1, 2, 3})},
        {"merge_colour", testbuiltins::Numbers({1, 2, 0.5})},
        {"draw_clear_alpha", testbuiltins::Numbers({0, 1})},
        {"draw_getpixel", testbuiltins::Numbers({1, 2})},
        {"draw_getpixel_ext", testbuiltins::Numbers({1, 2})},
        {"draw_point", testbuiltins::Numbers({1, 2})},
        {"draw_point_colour", testbuiltins::Numbers({1, 2, 3})},
        {"draw_line", testbuiltins::Numbers({1, 2, 3, 4})},
        {"draw_line_colour", testbuiltins::Numbers({1, 2, 3, 4, 5, 6})},
        {"draw_line_width", testbuiltins::Numbers({1, 2, 3, 4, 5})},
        {"draw_line_width_colour", testbuiltins::Numbers({1, 2, 3, 4, 5, 6, 7})},
        {"draw_rectangle", testbuiltins::Numbers({1, 2, 3, 4, 0})},
        {"draw_rectangle_colour", testbuiltins::Numbers({1, 2, 3, 4, 5, 6, 7, 8, 0})},
        {"draw_roundrect", testbuiltins::Numbers({1, 2, 3, 4, 0})},
        {"draw_roundrect_ext", testbuiltins::Numbers({1, 2, 3, 4, 5, 6, 0})},
        {"draw_roundrect_colour", testbuiltins::Numbers({1, 2, 3, 4, 5, 6, 0})},
        {"draw_roundrect_colour_ext", testbuiltins::Numbers({1, 2, 3, 4, 5, 6, 7, 8, 0})},
        {"draw_triangle", testbuiltins::Numbers({1, 2, 3, 4, 5, 6, 0})},
        {"draw_triangle_colour", testbuiltins::Numbers({1, 2, 3, 4, 5, 6, 7, 8, 9, 0})},
        {"draw_circle", testbuiltins::Numbers({1, 2, 3, 0})},
        {"draw_circle_colour", testbuiltins::Numbers({1, 2, 3, 4, 5, 0})},
        {"draw_ellipse", testbuiltins::Numbers({1, 2, 3, 4, 0})},
        {"draw_ellipse_colour", testbuiltins::Numbers({1, 2, 3, 4, 5, 6, 0})},
        {"draw_arrow", testbuiltins::Numbers({1, 2, 3, 4, 5})},
        {"draw_button", testbuiltins::Numbers({1, 2, 3, 4, 1})},
        {"draw_healthbar", testbuiltins::Numbers({1, 2, 3, 4, 50, 5, 6, 7, 0, 1, 1})},
        {"draw_path", testbuiltins::Numbers({static_cast<double>(path), 1, 2, 0})},
        {"draw_primitive_begin_texture", testbuiltins::Numbers({1, -1})},
        {"draw_vertex", testbuiltins::Numbers({1, 2})},
        {"draw_vertex_colour", testbuiltins::Numbers({1, 2, 3, 1})},
        {"draw_vertex_texture", testbuiltins::Numbers({1, 2, 0, 0})},
        {"draw_vertex_texture_colour", testbuiltins::Numbers({1, 2, 0, 0, 3, 1})},
    };
    // C++ does not fix the order in which a call's arguments are evaluated. A built-in that
    // converts several values inside one call expression may thus report a later argument first;
    // converting into locals, one statement at a time, keeps the order this loop expects.
    for (const auto& c : cases)
        testbuiltins::ExpectValuesReadInArgumentOrder(trap, c.name, c.good, 0);
    // Anything the calls queued is flushed and dropped unread, as this test is about the errors
    // and not the shapes.
    GR_Batch_Flush();
    device.draws.clear();
    Path_Release();
}
} // namespace
