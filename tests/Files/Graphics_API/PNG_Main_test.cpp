// PNG decoding (colour types, depths, transparency, reduction, bad data) and write_png_file.
#include <gtest/gtest.h>

#include <png.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Files/Graphics_API/PNG_Main.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestImages.h"

namespace
{
struct PngDecoded
{
    std::unique_ptr<uint8_t[]> pixels;
    int32_t width = 0, height = 0;
    const uint8_t* At(int x, int y) const { return pixels.get() + (y * width + x) * 4; }
};

PngDecoded PngDecodeOf(const std::vector<uint8_t>& file, bool reduce = false)
{
    PngDecoded d;
    d.pixels.reset(PNG_Decode(file.data(), file.size(), &d.width, &d.height, reduce));
    return d;
}

struct PngScaleGuard
{
    ~PngScaleGuard() { g_TextureGlobalScale = 1; }
};
} // namespace

TEST(PngDecode, ColourTypesComeOutAsEightBitRgba)
{
    // Colour type 2: alpha 255.
    auto rgb = PngDecodeOf(TestImages_Png(2, 1, PNG_COLOR_TYPE_RGB, 8, {10, 20, 30, 40, 50, 60}));
    ASSERT_TRUE(rgb.pixels);
    EXPECT_EQ(rgb.width, 2);
    EXPECT_EQ(std::vector<uint8_t>(rgb.At(1, 0), rgb.At(1, 0) + 4), (std::vector<uint8_t>{40, 50, 60, 255}));
    EXPECT_EQ(rgb.At(0, 0)[3], 255);

    // Palette with a transparency chunk: entry 1 is transparent; entries past the chunk opaque.
    auto pal = PngDecodeOf(TestImages_Png(3, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1, 2}, {255, 0, 0, 0, 255, 0, 0, 0, 255},
                                          {255, 0}));
    ASSERT_TRUE(pal.pixels);
    EXPECT_EQ(pal.At(0, 0)[0], 255);
    EXPECT_EQ(pal.At(0, 0)[3], 255);
    EXPECT_EQ(pal.At(1, 0)[1], 255);
    EXPECT_EQ(pal.At(1, 0)[3], 0);
    EXPECT_EQ(pal.At(2, 0)[3], 255);

    // Palette without transparency: opaque.
    auto opaque = PngDecodeOf(TestImages_Png(1, 1, PNG_COLOR_TYPE_PALETTE, 8, {0}, {1, 2, 3}));
    ASSERT_TRUE(opaque.pixels);
    EXPECT_EQ(std::vector<uint8_t>(opaque.At(0, 0), opaque.At(0, 0) + 4), (std::vector<uint8_t>{1, 2, 3, 255}));

    // Grey: equal channels, alpha 255; grey with alpha keeps its alpha.
    auto grey = PngDecodeOf(TestImages_Png(1, 1, PNG_COLOR_TYPE_GRAY, 8, {77}));
    EXPECT_EQ(std::vector<uint8_t>(grey.At(0, 0), grey.At(0, 0) + 4), (std::vector<uint8_t>{77, 77, 77, 255}));
    auto greyAlpha = PngDecodeOf(TestImages_Png(1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {77, 9}));
    EXPECT_EQ(std::vector<uint8_t>(greyAlpha.At(0, 0), greyAlpha.At(0, 0) + 4), (std::vector<uint8_t>{77, 77, 77, 9}));

    // Depths other than 8: 1-bit grey, 4-bit palette, 16-bit RGBA.
    auto bits = PngDecodeOf(TestImages_Png(8, 1, PNG_COLOR_TYPE_GRAY, 1, {0x80}));
    ASSERT_TRUE(bits.pixels);
    EXPECT_EQ(bits.At(0, 0)[0], 255);
    EXPECT_EQ(bits.At(1, 0)[0], 0);
    EXPECT_EQ(bits.At(1, 0)[3], 255);
    auto nibbles = PngDecodeOf(TestImages_Png(2, 1, PNG_COLOR_TYPE_PALETTE, 4, {0x10}, {1, 2, 3, 4, 5, 6}));
    ASSERT_TRUE(nibbles.pixels);
    EXPECT_EQ(nibbles.At(0, 0)[0], 4);
    EXPECT_EQ(nibbles.At(1, 0)[0], 1);
    auto deep = PngDecodeOf(TestImages_Png(1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 16, {0xAB, 0, 0x12, 0, 0x34, 0, 0x80, 0}));
    ASSERT_TRUE(deep.pixels);
    EXPECT_EQ(std::vector<uint8_t>(deep.At(0, 0), deep.At(0, 0) + 4), (std::vector<uint8_t>{0xAB, 0x12, 0x34, 0x80}));
}

// Only a palette's transparency chunk becomes alpha: grey and RGB images with a transparency
// chunk (a colour key) come out opaque everywhere, the keyed colour included.
TEST(PngDecode, ColourKeyOfGreyAndRgbIsNotAlpha)
{
    struct Case
    {
        const char* what;
        int type, depth;
        std::vector<uint8_t> rows, trns;
    };
    const Case cases[] = {
        {"RGB keyed on its first pixel", PNG_COLOR_TYPE_RGB, 8, {10, 20, 30, 40, 50, 60}, {10, 20, 30}},
        {"8-bit grey keyed on its first pixel", PNG_COLOR_TYPE_GRAY, 8, {77, 78}, {77}},
        {"1-bit grey keyed on black", PNG_COLOR_TYPE_GRAY, 1, {0x40}, {0}},
    };
    for (const Case& c : cases)
    {
        auto image = PngDecodeOf(TestImages_Png(2, 1, c.type, c.depth, c.rows, {}, c.trns));
        ASSERT_TRUE(image.pixels) << c.what;
        EXPECT_EQ(image.At(0, 0)[3], 255) << c.what;
        EXPECT_EQ(image.At(1, 0)[3], 255) << c.what;
    }
    auto bits = PngDecodeOf(TestImages_Png(2, 1, PNG_COLOR_TYPE_GRAY, 1, {0x40}, {}, {0}));
    ASSERT_TRUE(bits.pixels);
    EXPECT_EQ(bits.At(0, 0)[0], 0);
    EXPECT_EQ(bits.At(1, 0)[0], 255);
}

TEST(PngDecode, EachDecodeHasItsOwnState)
{
    auto a = TestImages_PngRGBA(1, 1, {1, 2, 3, 4});
    auto b = TestImages_PngRGBA(2, 1, {9, 9, 9, 9, 8, 8, 8, 8});
    auto first = PngDecodeOf(a);
    auto second = PngDecodeOf(b);
    ASSERT_TRUE(second.pixels);
    EXPECT_EQ(second.width, 2);
    EXPECT_EQ(second.At(1, 0)[0], 8);
    EXPECT_EQ(first.At(0, 0)[0], 1); // the first block is untouched
    PNG_Release();
    int32_t w = 0, h = 0;
    EXPECT_TRUE(PNG_ReadSize(b.data(), b.size(), &w, &h));
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 1);
}

// A block decoded into again keeps its memory while the image fits and grows for a larger one;
// a failed decode leaves the block as it was.
TEST(PngDecode, DecodesIntoAKeptBlockReuseItsMemory)
{
    auto small = TestImages_PngRGBA(1, 1, {1, 2, 3, 4});
    auto large = TestImages_PngRGBA(2, 2, {9, 9, 9, 9, 8, 8, 8, 8, 7, 7, 7, 7, 6, 6, 6, 6});
    PNG_Block block;
    int32_t w = 0, h = 0;
    uint8_t* first = PNG_DecodeInto(large.data(), large.size(), &w, &h, false, &block);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, block.bytes);
    EXPECT_EQ(block.size, 16u);
    EXPECT_EQ(first[12], 6);

    uint8_t* second = PNG_DecodeInto(small.data(), small.size(), &w, &h, false, &block);
    EXPECT_EQ(second, first);
    EXPECT_EQ(w, 1);
    EXPECT_EQ(h, 1);
    EXPECT_EQ(0, std::memcmp(second, std::vector<uint8_t>{1, 2, 3, 4}.data(), 4));

    const std::vector<uint8_t> damaged(large.begin(), large.begin() + 40);
    EXPECT_EQ(PNG_DecodeInto(damaged.data(), damaged.size(), &w, &h, false, &block), nullptr);
    EXPECT_EQ(w, -1);
    EXPECT_EQ(block.bytes, first);

    auto larger = TestImages_PngRGBA(3, 2, std::vector<uint8_t>(24, 5));
    uint8_t* third = PNG_DecodeInto(larger.data(), larger.size(), &w, &h, false, &block);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(block.size, 24u);
    EXPECT_EQ(third[23], 5);
    PNG_FreeBlock(&block);
    EXPECT_EQ(block.bytes, nullptr);
    EXPECT_EQ(block.size, 0u);
}

TEST(PngDecode, ReductionFollowsTheTextureScale)
{
    PngScaleGuard guard;
    std::vector<uint8_t> rgba(100 * 60 * 4, 200);
    auto big = TestImages_PngRGBA(100, 60, rgba);
    g_TextureGlobalScale = 4;
    auto reduced = PngDecodeOf(big, true);
    EXPECT_EQ(reduced.width, 25);
    EXPECT_EQ(reduced.height, 15);
    EXPECT_EQ(reduced.At(24, 14)[0], 200);
    auto full = PngDecodeOf(big, false);
    EXPECT_EQ(full.width, 100);
    auto thin = PngDecodeOf(TestImages_PngRGBA(3, 1, {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3}), true);
    EXPECT_EQ(thin.width, 3);
    EXPECT_EQ(thin.height, 1);
}

TEST(PngDecode, BoxHalveAveragesTwoByTwoBlocks)
{
    // 4 x 2, one channel varying: red 0, 4, 8, 12 on top, 1, 5, 9, 13 below.
    std::vector<uint8_t> src;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) src.insert(src.end(), {uint8_t(x * 4 + y), 10, 20, 255});
    std::vector<uint8_t> dst(2 * 1 * 4);
    Image_BoxHalve(2, 1, src.data(), 4, 2, dst.data());
    EXPECT_EQ(dst[0], (0 + 4 + 1 + 5) / 4);
    EXPECT_EQ(dst[4], (8 + 12 + 9 + 13) / 4);
    EXPECT_EQ(dst[7], 255);
}

TEST(PngDecode, BadDataFailsWithSizesMinusOne)
{
    auto good = TestImages_PngRGBA(4, 4, std::vector<uint8_t>(64, 7));
    int32_t w = 0, h = 0;
    const std::vector<uint8_t> notPng = {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0};
    EXPECT_EQ(PNG_Decode(notPng.data(), notPng.size(), &w, &h, false), nullptr);
    EXPECT_EQ(w, -1);
    EXPECT_EQ(h, -1);
    for (size_t cut : {size_t(8), size_t(20), size_t(40), good.size() - 13})
    {
        w = h = 0;
        EXPECT_EQ(PNG_Decode(good.data(), cut, &w, &h, false), nullptr) << cut;
        EXPECT_EQ(w, -1);
    }
    EXPECT_FALSE(PNG_ReadSize(good.data(), 12, &w, &h));
    // A header naming a size above the largest texture is refused before any pixel memory.
    auto huge = TestImages_Png(1, 1, PNG_COLOR_TYPE_GRAY, 8, {0});
    huge[16] = 0x01; // width 0x01000001
    EXPECT_EQ(PNG_Decode(huge.data(), huge.size(), &w, &h, false), nullptr);
}

TEST(PngWrite, CreatesTheFolderAndPassesPngcheck)
{
    GameFolder game("PngWriteGame");
    const std::vector<uint8_t> rgba = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0,
                                       1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    ASSERT_TRUE(write_png_file("shots/new/picture.png", rgba.data(), 3, 2));
    const std::string path = game.prefix + "shots/new/picture.png";
    ASSERT_TRUE(TempFolder::Exists(path));
    const std::string bytes = TempFolder::Read(path);
    auto back = PngDecodeOf(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    ASSERT_TRUE(back.pixels);
    EXPECT_EQ(back.width, 3);
    EXPECT_EQ(back.height, 2);
    EXPECT_EQ(0, std::memcmp(back.pixels.get(), rgba.data(), rgba.size()));
    if (std::system("command -v pngcheck >/dev/null 2>&1") == 0)
    {
        EXPECT_EQ(std::system(("pngcheck -q '" + path + "' >/dev/null").c_str()), 0);
    }
    EXPECT_FALSE(write_png_file(nullptr, rgba.data(), 1, 1));
    EXPECT_FALSE(write_png_file("x.png", rgba.data(), 0, 1));
}

// The failures of decoding, of writing the image's rows and of ending the file print their texts
// to the byte, with no line end of their own.
TEST(PngMessages, FailuresPrintTheirTextsToTheByte)
{
    GameFolder game("PngMessagesGame");
    const auto good = TestImages_PngRGBA(4, 4, std::vector<uint8_t>(64, 7));
    const std::vector<uint8_t> notPng = {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0};
    // Rows that do not compress, written onto a disk that fills part way. 64 x 64 noise pixels
    // find it full among the rows (the signature and header fit in 100 bytes); one row of 1008
    // finds it full only at the end marker, the disk taking one byte less than the whole file.
    std::vector<uint8_t> noise(64 * 64 * 4);
    uint32_t seed = 12345;
    for (uint8_t& b : noise)
        b = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
    std::filesystem::create_directories(game.prefix);
    ASSERT_TRUE(write_png_file("whole.png", noise.data(), 1008, 1));
    const long long whole = static_cast<long long>(std::filesystem::file_size(game.prefix + "whole.png"));
    const auto writeFull = [&](int32_t width, int32_t height, long long room)
    {
        FullDisk disk(room);
        return !write_png_file("full.png", noise.data(), width, height);
    };
    // A row wider than libpng writes fails at the header: false, and no file is left.
    const std::vector<uint8_t> wide(1000001 * 4, 7);
    const auto writeWide = [&]
    { return !write_png_file("wide.png", wide.data(), 1000001, 1) && !TempFolder::Exists(game.prefix + "wide.png"); };
    int32_t w = 0, h = 0;
    const std::pair<const char*, std::function<bool()>> cases[] = {
        {"Not a PNG", [&] { return PNG_Decode(notPng.data(), notPng.size(), &w, &h, false) == nullptr; }},
        {"ReadPNG :: a PNG error occured",
         [&] { return PNG_Decode(good.data(), 40, &w, &h, false) == nullptr; }},
        {"[write_png_file] Error during writing header\n", writeWide},
        {"[write_png_file] Error during writing bytes", [&] { return writeFull(64, 64, 100); }},
        {"[write_png_file] Error during end of write", [&] { return writeFull(1008, 1, whole - 1); }},
    };
    for (const auto& [text, run] : cases)
    {
        CapturedConsole console;
        EXPECT_TRUE(run()) << text;
        EXPECT_EQ(console.Text(), text);
    }
}
