// Device textures on the OpenGL device offscreen: a texture whose device copy was dropped is
// built again and drawn with when the game next draws it, whatever stage still named it, a
// stage without a texture still draws with the opaque white blank texture after a flush, and
// the address modes and mip levels the sampler states ask for reach the texture reads.
#include "Files/Graphics_API/DeviceTextureM.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Files/Graphics_3D/Function_D3D.h"
#include "Files/Graphics_API/RenderStateM.h"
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

    // A textured square of `size` pixels (4 unless given) at (x, y), drawn through the primitive
    // built-ins, its texture coordinates from 0 to `extent` (1 unless given); a texture value
    // of -1 names no texture, and the stage's blank texture is drawn with.
    void DrawSquare(int x, int y, double value, int size = 4, double extent = 1)
    {
        Call("draw_primitive_begin_texture", {Real(4), Real(value)});
        const int corners[6][2] = {{0, 0}, {1, 0}, {1, 1}, {1, 1}, {0, 1}, {0, 0}};
        for (const auto& c : corners)
            Call("draw_vertex_texture",
                 {Real(x + size * c[0]), Real(y + size * c[1]), Real(extent * c[0]), Real(extent * c[1])});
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

// The sampler states of a stage reach the texture reads, with point filtering. "addressu" and
// "addressv" act each on its own axis: a 2 x 2 texture (red, green / blue, white) over a 16 x 16
// square with coordinates from 0 to 2 shows at (10, 10), coordinates (1.3125, 1.3125), the
// texel of the repeated axis's first and the clamped axis's last column or row. With mipmapping
// on, a 16 x 16 checkerboard of red and blue pixels drawn 4 pixels wide reads its third level,
// their mean, where its top level would show one of the two.
TEST_F(DeviceTexturePixels, SamplerAddressModesAndMipLevelsReachTheTextureReads)
{
    const uint8_t four[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    const int32_t quad = GR_Texture_CreateFromData(2, 2, four, sizeof four);
    ASSERT_GE(quad, 0);
    std::vector<uint8_t> board(16 * 16 * 4, 255);
    for (size_t i = 0; i < 16 * 16; ++i)
    {
        const bool red = (i % 16 + i / 16) % 2 == 0;
        board[i * 4] = red ? 255 : 0;
        board[i * 4 + 1] = 0;
        board[i * 4 + 2] = red ? 0 : 255;
    }
    const int32_t checker =
        GR_Texture_CreateFromData(16, 16, board.data(), static_cast<int32_t>(board.size()));
    ASSERT_GE(checker, 0);
    Call("draw_set_colour", {Real(0xFFFFFF)});
    struct Case
    {
        const char* states;
        int32_t addressU, addressV; // 0 repeat, 1 clamp
        bool mips;
        int32_t texture, size;
        double extent;
        int r, g, b;
    };
    const Case cases[] = {
        {"repeated across, clamped down", 0, 1, false, quad, 16, 2, 0, 0, 255},
        {"clamped across, repeated down", 1, 0, false, quad, 16, 2, 0, 255, 0},
        {"mipmapped, a quarter of the size", 0, 0, true, checker, 4, 1, 128, 0, 128},
    };
    for (const Case& c : cases)
    {
        Call("gpu_push_state");
        Call("gpu_set_texfilter", {Real(0)});
        Call("gpu_set_tex_mip_enable", {Real(c.mips ? 1 : 0)});
        GR_SamplerState_Set(0, GR_SS_ADDRESSU, c.addressU);
        GR_SamplerState_Set(0, GR_SS_ADDRESSV, c.addressV);
        Call("draw_clear", {Real(0x000000)});
        DrawSquare(0, 0, c.texture, c.size, c.extent);
        const int at = c.size == 16 ? 10 : 1;
        const int colour = static_cast<int>(ScreenPixel(at, at));
        Call("gpu_pop_state");
        EXPECT_NEAR(colour & 0xFF, c.r, 2) << c.states;
        EXPECT_NEAR((colour >> 8) & 0xFF, c.g, 2) << c.states;
        EXPECT_NEAR((colour >> 16) & 0xFF, c.b, 2) << c.states;
    }
    GR_Texture_Free(checker);
    GR_Texture_Free(quad);
}
} // namespace
