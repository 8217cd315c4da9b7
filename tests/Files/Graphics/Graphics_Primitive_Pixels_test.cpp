// Shapes drawn offscreen on the OpenGL device and read back with the pixel built-ins: the
// edges a filled and an outlined rectangle cover, the draw alpha, the alpha byte the extended
// read keeps, the colour a clear of part of the target shows, and what the depth, culling and
// colour-write states let a drawing change.
#include "Files/Graphics/Graphics_Primitive.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Function/Function_Graphics.h"
#include "Files/Graphics_3D/Function_D3D.h"
#include "Files/Graphics_API/DeviceTextureM.h"
#include "Files/Graphics_API/Graphics_DisplayM.h"
#include "Files/Graphics_API/RenderStateM.h"
#include "Files/Graphics_API/VertexBuilderM.h"
#include "host/gfx/gfx_device.h"
#include "host/window/window.h"
#include "tests/support/OffscreenGLFixture.h"
#include "tests/support/TestDisplay.h"
#include "tests/support/TestValues.h"

using namespace testvalues;

namespace
{
class PrimitivePixels : public OffscreenGLFixture
{
  protected:
    double Pixel(int x, int y) { return Call("draw_getpixel", {Real(x), Real(y)}); }
};

TEST_F(PrimitivePixels, FilledRectangleCoversBothEdgePixelsAndOutlineOnlyItsBorder)
{
    Call("draw_clear", {Real(0x000000)});
    Call("draw_set_colour", {Real(0x0000FF)});
    Call("draw_rectangle", {Real(2), Real(2), Real(6), Real(6), Real(0)});
    Call("draw_set_colour", {Real(0x00FF00)});
    Call("draw_rectangle", {Real(10), Real(10), Real(20), Real(20), Real(1)});

    struct Case
    {
        int x, y;
        double colour;
    };
    const Case cases[] = {
        {2, 2, 0x0000FF},   {6, 6, 0x0000FF},   {4, 4, 0x0000FF}, {1, 2, 0}, {7, 6, 0}, {6, 7, 0},
        {10, 10, 0x00FF00}, {20, 20, 0x00FF00}, {15, 10, 0x00FF00}, {20, 15, 0x00FF00},
        {15, 15, 0},        {21, 15, 0},        {9, 15, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Pixel(c.x, c.y), c.colour) << c.x << "," << c.y;
}

TEST_F(PrimitivePixels, DrawAlphaBlendsAndTheExtendedReadKeepsTheAlphaByte)
{
    Call("draw_clear_alpha", {Real(0xFF0000), Real(0.5)});
    EXPECT_EQ(Pixel(1, 1), 0xFF0000);
    EXPECT_EQ(Call("draw_getpixel_ext", {Real(1), Real(1)}), 0x7FFF0000);

    Call("draw_clear", {Real(0x000000)});
    EXPECT_EQ(Call("draw_getpixel_ext", {Real(1), Real(1)}), 4278190080.0); // 0xFF000000, unsigned
    Call("draw_set_colour", {Real(0xFFFFFF)});
    Call("draw_set_alpha", {Real(0.5)});
    Call("draw_point", {Real(3), Real(3)});
    const double blended = Pixel(3, 3);
    // Half of white over black: each channel 127 or 128.
    for (int shift : {0, 8, 16})
    {
        const int channel = (static_cast<int>(blended) >> shift) & 0xFF;
        EXPECT_NEAR(channel, 127.5, 1.0) << shift;
    }
}
} // namespace

namespace
{
// A clear of a viewport smaller than the target draws a strip over the viewport; whatever the
// draw states, the pixels inside show the colour (alpha too) a clear of the whole target
// gives, and those outside keep theirs.
TEST_F(PrimitivePixels, ViewportClearShowsTheColourOfAWholeClearWhateverTheDrawStates)
{
    struct Case
    {
        const char* states;
        void (*set)(bool on);
    };
    const Case cases[] = {
        {"none", [](bool) {}},
        {"additive blend", [](bool on) { GR_SetBlendModePreset(on ? 1 : 0); }},
        {"alpha test", [](bool on) {
             GR_SetAlphaTestEnable(on);
             GR_SetAlphaTestRef(on ? 200 : 0);
         }},
        {"fog", [](bool on) { GR_SetFog(on, 0x00FF00, 0, 1); }},
        {"culling", [](bool on) { GR_SetCulling(on); }},
    };
    const double whole = 0x80336699; // alpha 0x80, blue 0x33, green 0x66, red 0x99
    for (const Case& c : cases)
    {
        GR_SetViewport(0, 0, 32, 32);
        GR_Clear(0xFF000000u);
        c.set(true);
        GR_SetViewport(4, 4, 8, 8);
        GR_Clear(0x80336699u);
        c.set(false);
        GR_SetViewport(0, 0, 32, 32);
        EXPECT_EQ(Call("draw_getpixel_ext", {Real(6), Real(6)}), whole) << c.states;
        EXPECT_EQ(Call("draw_getpixel_ext", {Real(2), Real(2)}), 4278190080.0) << c.states; // 0xFF000000
    }
    // A viewport as wide as the screen but not as tall clears its own rows only.
    GR_Clear(0xFF000000u);
    GR_SetViewport(0, 0, 32, 8);
    GR_Clear(0x80336699u);
    GR_SetViewport(0, 0, 32, 32);
    EXPECT_EQ(Call("draw_getpixel_ext", {Real(6), Real(2)}), whole);
    EXPECT_EQ(Call("draw_getpixel_ext", {Real(6), Real(20)}), 4278190080.0);
    // A clear of the depth alone leaves the viewport's colour.
    GR_SetViewport(4, 16, 8, 8);
    GR_D3D_Clear(0xFF00FF00u, 1.0f, 0, 2);
    GR_SetViewport(0, 0, 32, 32);
    EXPECT_EQ(Call("draw_getpixel_ext", {Real(6), Real(20)}), 4278190080.0);
    GR_Clear(0x80336699u);
    EXPECT_EQ(Call("draw_getpixel_ext", {Real(6), Real(6)}), whole);
}
} // namespace

namespace
{
// The depth, culling and colour-write states the gpu_* built-ins set decide what a drawing
// leaves. On a surface (which has a depth buffer) cleared to black of alpha 0.5, a red
// rectangle at depth 0, then a green quad at the row's depth over the whole surface, or the
// triangle of its first three corners, which turns clockwise on the screen (as the rectangle's
// triangles do).
TEST_F(PrimitivePixels, DepthCullingAndWriteStatesDecideWhatTheLaterDrawingLeaves)
{
    Function_D3D_Register();
    // The pixels 0xFF0000FF, 0xFF00FF00 and 0x7F000000 (alpha, blue, green, red).
    constexpr double red = 4278190335.0, green = 4278255360.0, clear = 2130706432.0;
    struct Case
    {
        const char* states;
        void (*set)();
        double greenDepth;
        bool triangle;
        double expected; // surface_getpixel_ext at (4, 4)
    };
    const Case cases[] = {
        {"no depth test", [] {}, 100, false, green},
        {"depth test: behind", [] { Call("gpu_set_ztestenable", {Real(1)}); }, 100, false, red},
        {"depth test: at the same depth", [] { Call("gpu_set_ztestenable", {Real(1)}); }, 0, false, green},
        {"depth test without depth writes: behind",
         [] {
             Call("gpu_set_ztestenable", {Real(1)});
             Call("gpu_set_zwriteenable", {Real(0)});
         },
         100, false, green},
        {"alpha not written",
         [] { Call("gpu_set_colourwriteenable", {Real(1), Real(1), Real(1), Real(0)}); }, 0, false,
         2130771712.0}, // 0x7F00FF00
        {"clockwise triangles culled", [] { Call("gpu_set_cullmode", {Real(1)}); }, 0, true, clear},
        {"counter-clockwise triangles culled", [] { Call("gpu_set_cullmode", {Real(2)}); }, 0, true, green},
    };
    const double surface = Call("surface_create", {Real(32), Real(32)});
    ASSERT_GE(surface, 0);
    for (const Case& c : cases)
    {
        ASSERT_EQ(Call("surface_set_target", {Real(surface)}), 1.0);
        Call("gpu_push_state");
        Call("draw_clear_alpha", {Real(0x000000), Real(0.5)});
        c.set();
        Call("draw_set_colour", {Real(0x0000FF)});
        Call("draw_rectangle", {Real(0), Real(0), Real(31), Real(31), Real(0)});
        Call("draw_set_colour", {Real(0x00FF00)});
        // Corners in the order of a strip, or the first three as a triangle.
        const double corners[4][2] = {{0, 0}, {32, 0}, {0, 32}, {32, 32}};
        Call("d3d_primitive_begin", {Real(c.triangle ? 4 : 5)});
        for (int i = 0; i < (c.triangle ? 3 : 4); ++i)
            Call("d3d_vertex", {Real(corners[i][0]), Real(corners[i][1]), Real(c.greenDepth)});
        Call("d3d_primitive_end");
        Call("gpu_pop_state");
        ASSERT_EQ(Call("surface_reset_target"), 1.0);
        EXPECT_EQ(Call("surface_getpixel_ext", {Real(surface), Real(4), Real(4)}), c.expected) << c.states;
    }
    Call("surface_free", {Real(surface)});
}
} // namespace
