// A device lost and made again in the middle of a frame, offscreen on the OpenGL device: clears,
// shapes and a texture drawn after the reset land in the screen texture the frame reads back.
#include "Files/Graphics_API/Graphics_DisplayM.h"

#include <gtest/gtest.h>

#include <vector>

#include "Files/Graphics_API/DeviceTextureM.h"
#include "Files/Graphics_API/VertexBuilderM.h"
#include "tests/support/OffscreenGLFixture.h"
#include "tests/support/TestValues.h"

using namespace testvalues;

namespace
{
class DisplayResetPixels : public OffscreenGLFixture
{
  protected:
    // The texture as a 4 x 4 quad with its top-left corner at (x, y).
    static void DrawQuad(DeviceTexture* texture, float x, float y)
    {
        auto* v = static_cast<GR_VertexTextured*>(GR_Batch_Reserve(GR_PRIM_TRIANGLESTRIP, texture, GR_FORMAT_TEXTURED, 4));
        ASSERT_NE(v, nullptr);
        v[0] = GR_VertexTextured{0, 0, 0xFFFFFFFFu, x, y, 0};
        v[1] = GR_VertexTextured{1, 0, 0xFFFFFFFFu, x + 4, y, 0};
        v[2] = GR_VertexTextured{0, 1, 0xFFFFFFFFu, x, y + 4, 0};
        v[3] = GR_VertexTextured{1, 1, 0xFFFFFFFFu, x + 4, y + 4, 0};
        GR_Batch_Flush();
    }
    static double Pixel(int x, int y) { return Call("draw_getpixel", {Real(x), Real(y)}); }
};

TEST_F(DisplayResetPixels, DrawingAfterAResetInTheMiddleOfAFrameLandsInTheScreenTexture)
{
    const std::vector<uint32_t> red(16, 0xFF0000FFu); // R, G, B, A bytes
    GR_TextureInfo info{};
    DeviceTexture* texture = GR_D3D_CreateTextureFromRGBA(red.data(), 4, 4, &info);
    ASSERT_NE(texture, nullptr);
    Call("draw_clear", {Real(0x000000)});
    DrawQuad(texture, 0, 0);
    ASSERT_EQ(Pixel(1, 1), 0x0000FF);

    GR_D3D_RecreateDevice();
    Call("draw_clear", {Real(0xFF0000)}); // blue
    DrawQuad(texture, 24, 0); // the same texture, on the same stage as before the reset
    Call("draw_set_colour", {Real(0x00FF00)});
    Call("draw_rectangle", {Real(10), Real(10), Real(20), Real(20), Real(0)});

    struct Case
    {
        int x, y;
        double colour;
    };
    const Case cases[] = {{1, 1, 0xFF0000}, {10, 10, 0x00FF00}, {20, 20, 0x00FF00}, {30, 30, 0xFF0000},
                          {25, 1, 0x0000FF}, {27, 3, 0x0000FF}, {29, 1, 0xFF0000}};
    for (const Case& c : cases) EXPECT_EQ(Pixel(c.x, c.y), c.colour) << c.x << "," << c.y;
    GR_D3D_DestroyTexture(texture);
}
} // namespace
