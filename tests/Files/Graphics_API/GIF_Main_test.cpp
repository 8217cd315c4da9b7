// GIF decoding: transparency from the graphics-control block, the first frame only, images
// placed at their offset on the logical screen, bad data.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Files/Graphics_API/GIF_Main.h"
#include "tests/support/TestImages.h"

namespace
{
struct GifDecoded
{
    std::unique_ptr<uint8_t[]> pixels;
    int32_t width = 0, height = 0;
    std::vector<uint8_t> At(int x, int y) const
    {
        const uint8_t* p = pixels.get() + (y * width + x) * 4;
        return {p[0], p[1], p[2], p[3]};
    }
};
GifDecoded GifDecodeOf(const std::vector<uint8_t>& file)
{
    GifDecoded d;
    d.pixels.reset(GIF_Decode(file.data(), file.size(), &d.width, &d.height));
    return d;
}
const std::vector<uint8_t> kGifPalette = {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9};

TestImagesGifFrame GifFrame(int left, int top, int w, int h, uint8_t index)
{
    TestImagesGifFrame f;
    f.left = left, f.top = top, f.width = w, f.height = h;
    f.indices.assign(static_cast<size_t>(w * h), index);
    return f;
}
} // namespace

TEST(GifDecode, TransparencyFollowsTheControlFlag)
{
    TestImagesGifFrame f = GifFrame(0, 0, 2, 1, 0);
    f.indices = {0, 1};
    f.control = true;
    f.controlFlags = 0; // flag clear: index 1 stays opaque
    f.transparent = 1;
    auto opaque = GifDecodeOf(TestImages_Gif(2, 1, kGifPalette, {f}));
    ASSERT_TRUE(opaque.pixels);
    EXPECT_EQ(opaque.width, 2);
    EXPECT_EQ(opaque.At(0, 0), (std::vector<uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(opaque.At(1, 0), (std::vector<uint8_t>{0, 255, 0, 255}));
    f.controlFlags = 1;
    auto clear = GifDecodeOf(TestImages_Gif(2, 1, kGifPalette, {f}));
    ASSERT_TRUE(clear.pixels);
    EXPECT_EQ(clear.At(1, 0)[3], 0);
    EXPECT_EQ(clear.At(0, 0)[3], 255);
}

TEST(GifDecode, FirstFrameOnlyPlacedAndClippedOnTheScreen)
{
    auto two = GifDecodeOf(TestImages_Gif(2, 2, kGifPalette, {GifFrame(0, 0, 2, 2, 2), GifFrame(0, 0, 2, 2, 1)}));
    ASSERT_TRUE(two.pixels);
    EXPECT_EQ(two.At(1, 1), (std::vector<uint8_t>{0, 0, 255, 255}));

    // A 2 x 2 image at (3, 1) on a 4 x 4 screen: its right column falls outside.
    auto placed = GifDecodeOf(TestImages_Gif(4, 4, kGifPalette, {GifFrame(3, 1, 2, 2, 3)}));
    ASSERT_TRUE(placed.pixels);
    EXPECT_EQ(placed.width, 4);
    EXPECT_EQ(placed.height, 4);
    EXPECT_EQ(placed.At(3, 1), (std::vector<uint8_t>{9, 9, 9, 255}));
    EXPECT_EQ(placed.At(3, 2), (std::vector<uint8_t>{9, 9, 9, 255}));
    EXPECT_EQ(placed.At(2, 1), (std::vector<uint8_t>{0, 0, 0, 0}));
    EXPECT_EQ(placed.At(0, 0), (std::vector<uint8_t>{0, 0, 0, 0}));
}

TEST(GifDecode, InterlacedRowsComeOutInOrder)
{
    TestImagesGifFrame f = GifFrame(0, 0, 1, 10, 0);
    for (int y = 0; y < 10; ++y) f.indices[static_cast<size_t>(y)] = static_cast<uint8_t>(y % 4);
    f.interlace = true;
    auto d = GifDecodeOf(TestImages_Gif(1, 10, kGifPalette, {f}));
    ASSERT_TRUE(d.pixels);
    for (int y = 0; y < 10; ++y) EXPECT_EQ(d.At(0, y)[0], kGifPalette[(y % 4) * 3]) << y;
}

TEST(GifDecode, AnImagesOwnColourMapDescribesItsRasterOverTheGlobalOne)
{
    // The recorder's files carry the fixed palette as their global map and each frame's own
    // colours in a local map: the raster's indices are into the local one.
    const std::vector<uint8_t> local = {10, 20, 30, 40, 50, 60};
    struct Case
    {
        const char* name;
        std::vector<uint8_t> global;
        std::vector<uint8_t> local;
        std::vector<uint8_t> expected; // pixel (0, 0), index 1
    };
    const Case cases[] = {
        {"global and local", kGifPalette, local, {40, 50, 60, 255}},
        {"local only", {}, local, {40, 50, 60, 255}},
        {"global only", kGifPalette, {}, {0, 255, 0, 255}},
    };
    for (const Case& c : cases)
    {
        TestImagesGifFrame f = GifFrame(0, 0, 1, 1, 1);
        f.localPalette = c.local;
        auto d = GifDecodeOf(TestImages_Gif(1, 1, c.global, {f}));
        ASSERT_TRUE(d.pixels) << c.name;
        EXPECT_EQ(d.At(0, 0), c.expected) << c.name;
    }
}

TEST(GifDecode, BadDataAnswersNull)
{
    auto good = TestImages_Gif(3, 3, kGifPalette, {GifFrame(0, 0, 3, 3, 1)});
    int32_t w = 0, h = 0;
    // Each cut is a copy of its own size, so that the sanitizer sees any read past it.
    for (size_t cut : {size_t(3), size_t(6), size_t(13), good.size() / 2})
    {
        const std::vector<uint8_t> part(good.begin(), good.begin() + static_cast<long>(cut));
        EXPECT_EQ(GIF_Decode(part.data(), part.size(), &w, &h), nullptr) << cut;
    }
    const std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 13, 10, 26, 10};
    EXPECT_EQ(GIF_Decode(png.data(), png.size(), &w, &h), nullptr);
    // A logical screen wider than the largest texture.
    auto wide = good;
    wide[6] = 0xFF;
    wide[7] = 0xFF;
    EXPECT_EQ(GIF_Decode(wide.data(), wide.size(), &w, &h), nullptr);
    // An image far wider than any texture on a small screen is refused before its raster is
    // made (the image descriptor follows the 13-byte header and the 4-colour map).
    auto huge = good;
    ASSERT_EQ(huge[13 + 12], 0x2C);
    huge[13 + 12 + 5] = 0xFF;
    huge[13 + 12 + 6] = 0xFF;
    EXPECT_EQ(GIF_Decode(huge.data(), huge.size(), &w, &h), nullptr);
    // No image at all.
    const std::vector<uint8_t> empty = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, 0x3B};
    EXPECT_EQ(GIF_Decode(empty.data(), empty.size(), &w, &h), nullptr);
}
