// Vertex buffers drawn offscreen on the OpenGL device: a buffer written through the built-ins
// and submitted, as it is and frozen, reaches the pixels it covers and no others.
#include "Files/Buffer/Buffer_Vertex.h"

#include <gtest/gtest.h>

#include <vector>

#include "Files/Buffer/Buffer_VertexFormat.h"
#include "tests/support/OffscreenGLFixture.h"
#include "tests/support/TestValues.h"

using namespace testvalues;

namespace
{
// Draws vertex buffers on a real offscreen device and reads single pixels back. SetUp registers
// the format and buffer built-ins once the device is there, the test writes and submits a square
// through them, and ExpectPixel compares the result. BeforeDeviceEnd takes everything down while
// the device still exists.
class VertexBufferPixels : public OffscreenGLFixture
{
  protected:
    void SetUp() override
    {
        OffscreenGLFixture::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be checked here before going on.
        if (IsSkipped() || HasFatalFailure()) return;
        VertexFormat_Register();
        VertexBuffer_Register();
        VertexFormat_InstallHooks();
        VertexBuffer_InstallHooks();
    }
    void BeforeDeviceEnd() override
    {
        // Frozen buffers hold device buffers, which must be released before the device ends.
        VertexBuffer_ReleaseDeviceCopies();
        VertexBuffer_FreeAll();
        VertexFormat_Reset();
    }

    void ExpectPixel(int x, int y, int r, int g, int b)
    {
        // Red is in the lowest byte, then green, then blue; each may be off by 2 for rounding.
        const int colour = static_cast<int>(Call("draw_getpixel", {Real(x), Real(y)}));
        EXPECT_NEAR(colour & 0xFF, r, 2) << x << "," << y;
        EXPECT_NEAR((colour >> 8) & 0xFF, g, 2) << x << "," << y;
        EXPECT_NEAR((colour >> 16) & 0xFF, b, 2) << x << "," << y;
    }
};
} // namespace

TEST_F(VertexBufferPixels, ASubmittedBufferCoversItsTrianglesAsItIsAndFrozen)
{
    struct Case
    {
        bool frozen;
        double colour; // blue-green-red
        int r, g, b;
    };
    for (const Case& c : {Case{false, 0x0000FF, 255, 0, 0}, Case{true, 0x00FF00, 0, 255, 0}})
    {
        SCOPED_TRACE(c.frozen ? "frozen" : "as written");
        // Clearing to black keeps the first round's square from satisfying the second round.
        Call("draw_clear", {Real(0x000000)});
        Call("vertex_format_begin");
        Call("vertex_format_add_position");
        Call("vertex_format_add_colour");
        const double format = Call("vertex_format_end");
        const double vb = Call("vertex_create_buffer");
        ASSERT_GE(vb, 0);
        Call("vertex_begin", {Real(vb), Real(format)});
        // Two triangles over the square from (4, 4) to (12, 12).
        const double corners[6][2] = {{4, 4}, {12, 4}, {4, 12}, {12, 4}, {12, 12}, {4, 12}};
        for (const auto& p : corners)
        {
            Call("vertex_position", {Real(vb), Real(p[0]), Real(p[1])});
            Call("vertex_colour", {Real(vb), Real(c.colour), Real(1)});
        }
        Call("vertex_end", {Real(vb)});
        // Freezing is refused while the buffer is still being built, so it comes after vertex_end.
        if (c.frozen) Call("vertex_freeze", {Real(vb)});
        Call("vertex_submit", {Real(vb), Real(4), Real(-1)}); // a triangle list, no texture
        // The triangles meet along x + y = 16, so (5, 5) tests the first and (10, 10) the second.
        ExpectPixel(5, 5, c.r, c.g, c.b);
        ExpectPixel(10, 10, c.r, c.g, c.b);
        ExpectPixel(2, 2, 0, 0, 0);
        ExpectPixel(14, 8, 0, 0, 0);
        ExpectPixel(8, 20, 0, 0, 0);
        Call("vertex_delete_buffer", {Real(vb)});
    }
}
