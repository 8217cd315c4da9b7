// Surfaces on the OpenGL device offscreen: what is drawn while a surface is the target lands
// in it the right way up and not on the screen, reads back through Surface_GetBitmap, and
// draws onto the screen again after the reset.
#include "Files/Graphics/Graphics_Surface.h"

#include <gtest/gtest.h>

#include "Files/Platform/TBitmap.h"

#include <cstdlib>
#include <memory>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Function/Function_Graphics.h"
#include "Files/Graphics/Graphics_Primitive.h"
#include "Files/Graphics_API/DeviceTextureM.h"
#include "Files/Graphics_API/Graphics_DisplayM.h"
#include "Files/Graphics_API/RenderStateM.h"
#include "host/gfx/gfx_device.h"
#include "host/window/window.h"
#include "tests/support/OffscreenGLFixture.h"
#include "tests/support/TestDisplay.h"
#include "tests/support/TestValues.h"

using namespace testvalues;

namespace
{
class SurfacePixels : public OffscreenGLFixture
{
  protected:
    double ScreenPixel(int x, int y) { return Call("draw_getpixel", {Real(x), Real(y)}); }
};

// Red, green and blue bytes of a read-back pixel as an engine colour.
double Colour(const TBitmap& b, int x, int y)
{
    const uint8_t* p = &b.GetPixels()[(static_cast<size_t>(y) * b.GetWidth() + x) * 4];
    return p[0] | (p[1] << 8) | (p[2] << 16);
}

TEST_F(SurfacePixels, DrawingIntoASurfaceLandsThereUprightAndDrawsBackOntoTheScreen)
{
    Call("draw_clear", {Real(0x000000)});
    int32_t s = Surface_Create(16, 8, -1);
    ASSERT_GE(s, 0);
    ASSERT_TRUE(Surface_SetTarget(0, s));
    Call("draw_clear", {Real(0x00FF00)});
    Call("draw_set_colour", {Real(0x0000FF)});
    Call("draw_rectangle", {Real(1), Real(1), Real(3), Real(2), Real(0)});
    ASSERT_TRUE(Surface_ResetTarget());

    std::unique_ptr<TBitmap> b(Surface_GetBitmap(s, 0, 0, 16, 8));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(Colour(*b, 1, 1), 0x0000FF);
    EXPECT_EQ(Colour(*b, 3, 2), 0x0000FF);
    EXPECT_EQ(Colour(*b, 0, 0), 0x00FF00);
    EXPECT_EQ(Colour(*b, 4, 1), 0x00FF00);
    EXPECT_EQ(Colour(*b, 1, 6), 0x00FF00); // the rectangle is at the top, not flipped down
    EXPECT_EQ(ScreenPixel(1, 1), 0x000000);

    Call("draw_set_alpha", {Real(1)});
    ASSERT_TRUE(Surface_Draw(s, 10, 20));
    EXPECT_EQ(ScreenPixel(11, 21), 0x0000FF);
    EXPECT_EQ(ScreenPixel(10, 20), 0x00FF00);
    EXPECT_EQ(ScreenPixel(9, 20), 0x000000);
}
} // namespace
