// Device textures on the OpenGL device offscreen: a texture whose device copy was dropped is
// built again and drawn with when the game next draws it, whatever stage still named it, and
// a stage without a texture still draws with the opaque white blank texture after a flush.
#include "Files/Graphics_API/DeviceTextureM.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "Files/Graphics_3D/Function_D3D.h"
#include "Files/Graphics_API/TexturesM.h"
#include "tests/support/OffscreenGLFixture.h"
#include "tests/support/TestValues.h"

using namespace testvalues;

namespace
{
class DeviceTexturePixels : public OffscreenGLFixture
{
  protected:
    void SetUp() override
    {
        OffscreenGLFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Function_D3D_Register();
        const uint8_t red[4] = {0xFF, 0x00, 0x00, 0xFF};
        texture = GR_Texture_CreateFromData(1, 1, red, 4);
        ASSERT_GE(texture, 0);
    }
    void TearDown() override
    {
        if (texture >= 0) GR_Texture_Free(texture);
        OffscreenGLFixture::TearDown();
    }

    // A textured 4 x 4 square at (x, y), drawn through the primitive built-ins; a texture value
    // of -1 names no texture, and the stage's blank texture is drawn with.
    void DrawSquare(int x, int y, double value)
    {
        Call("draw_primitive_begin_texture", {Real(4), Real(value)});
        const int corners[6][2] = {{0, 0}, {1, 0}, {1, 1}, {1, 1}, {0, 1}, {0, 0}};
        for (const auto& c : corners)
            Call("draw_vertex_texture", {Real(x + 4 * c[0]), Real(y + 4 * c[1]), Real(c[0]), Real(c[1])});
        Call("draw_primitive_end");
    }
    double ScreenPixel(int x, int y) { return Call("draw_getpixel", {Real(x), Real(y)}); }

    int32_t texture = -1;
};

TEST_F(DeviceTexturePixels, FlushedTextureIsBuiltAgainAndDrawnOnItsNextUse)
{
    Call("draw_clear", {Real(0x000000)});
    Call("draw_set_colour", {Real(0xFFFFFF)});
    DrawSquare(2, 2, texture);
    EXPECT_EQ(ScreenPixel(3, 3), 0x0000FF);
    DeviceTexture* t = GR_Texture_Get(texture);
    ASSERT_NE(t, nullptr);
    ASSERT_NE(t->resources, nullptr);

    // Every stage that named the texture lost it with its device copy; the next draw builds
    // the copy again and binds it, so the square is red again, not black.
    EXPECT_EQ(Call("draw_texture_flush"), 0.0);
    EXPECT_EQ(t->resources, nullptr);
    DrawSquare(12, 12, texture);
    EXPECT_EQ(ScreenPixel(13, 13), 0x0000FF);
    EXPECT_NE(t->resources, nullptr);
    EXPECT_EQ(ScreenPixel(3, 3), 0x0000FF);
}

TEST_F(DeviceTexturePixels, AStageWithoutATextureDrawsWhiteAfterAFlush)
{
    Call("draw_clear", {Real(0x000000)});
    Call("draw_set_colour", {Real(0x00FF00)});
    DrawSquare(2, 2, -1);
    EXPECT_EQ(ScreenPixel(3, 3), 0x00FF00);

    // The flush of the game's textures leaves the engine's blank texture in place: what is drawn
    // without a texture keeps its colour instead of turning black.
    EXPECT_EQ(Call("draw_texture_flush"), 0.0);
    DrawSquare(12, 12, -1);
    EXPECT_EQ(ScreenPixel(13, 13), 0x00FF00);
    DrawSquare(20, 20, texture);
    DrawSquare(26, 26, -1);
    EXPECT_EQ(ScreenPixel(27, 27), 0x00FF00);
}
} // namespace
