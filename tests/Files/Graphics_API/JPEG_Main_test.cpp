// JPEG decoding: grey and colour images, files missing only their end marker, corrupt and
// truncated data failing without ending the process.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "Files/Graphics_API/DeviceTextureM.h"
#include "Files/Graphics_API/JPEG_Main.h"
#include "tests/support/TestImages.h"

TEST(JpegDecode, GreyAndColourImages)
{
    std::vector<uint8_t> grey(8 * 8);
    for (size_t i = 0; i < grey.size(); ++i) grey[i] = static_cast<uint8_t>(i * 3);
    auto file = TestImages_Jpeg(8, 8, 1, grey);
    int32_t w = 0, h = 0;
    std::unique_ptr<uint8_t[]> pixels(JPEG_Decode(file.data(), file.size(), &w, &h));
    ASSERT_TRUE(pixels);
    ASSERT_EQ(w, 8);
    ASSERT_EQ(h, 8);
    for (int i = 0; i < 64; ++i)
    {
        const uint8_t* p = pixels.get() + i * 4;
        EXPECT_EQ(p[0], p[1]);
        EXPECT_EQ(p[1], p[2]);
        EXPECT_EQ(p[3], 255);
        EXPECT_NEAR(p[0], grey[i], 6) << i;
    }

    std::vector<uint8_t> rgb;
    for (int i = 0; i < 16 * 8; ++i) rgb.insert(rgb.end(), {200, 40, 90});
    auto colour = TestImages_Jpeg(16, 8, 3, rgb);
    std::unique_ptr<uint8_t[]> c(JPEG_Decode(colour.data(), colour.size(), &w, &h));
    ASSERT_TRUE(c);
    EXPECT_EQ(w, 16);
    EXPECT_NEAR(c[0], 200, 4);
    EXPECT_NEAR(c[1], 40, 4);
    EXPECT_NEAR(c[2], 90, 4);
    EXPECT_EQ(c[3], 255);
}

// An image as wide or as high as the largest texture decodes; one pixel more is refused.
TEST(JpegDecode, AnImageUpToTheLargestTextureSizeDecodes)
{
    const int32_t largest = GR_D3D_GetMaxTextureSize();
    struct SizeCase
    {
        int32_t width, height;
        bool decodes;
    };
    for (const SizeCase& c : {SizeCase{largest, 1, true}, SizeCase{1, largest, true}, SizeCase{largest + 1, 1, false},
                              SizeCase{1, largest + 1, false}})
    {
        const std::vector<uint8_t> grey(static_cast<size_t>(c.width) * static_cast<size_t>(c.height), 128);
        const auto file = TestImages_Jpeg(c.width, c.height, 1, grey);
        int32_t w = 0, h = 0;
        std::unique_ptr<uint8_t[]> pixels(JPEG_Decode(file.data(), file.size(), &w, &h));
        EXPECT_EQ(pixels != nullptr, c.decodes) << c.width << " x " << c.height;
        EXPECT_EQ(w, c.decodes ? c.width : -1) << c.width << " x " << c.height;
    }
}

TEST(JpegDecode, CorruptOrTruncatedDataFails)
{
    std::vector<uint8_t> rgb(32 * 32 * 3);
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(i * 7);
    auto file = TestImages_Jpeg(32, 32, 3, rgb);
    int32_t w = 0, h = 0;
    // Truncated anywhere: header, tables or scan. Each cut is a copy of its own size, so that
    // the sanitizer sees any read past it.
    for (size_t cut : {size_t(2), size_t(20), size_t(200), file.size() / 2, file.size() - 3})
    {
        std::vector<uint8_t> part(file.begin(), file.begin() + static_cast<long>(cut));
        EXPECT_EQ(JPEG_Decode(part.data(), part.size(), &w, &h), nullptr) << cut;
        EXPECT_EQ(w, -1);
    }
    // Not a JPEG at all, and a header whose frame marker is damaged.
    const std::vector<uint8_t> junk = {0xFF, 0xD8, 0xFF, 0x00, 1, 2, 3, 4};
    EXPECT_EQ(JPEG_Decode(junk.data(), junk.size(), &w, &h), nullptr);
    auto damaged = file;
    for (size_t i = 2; i + 1 < damaged.size(); ++i)
        if (damaged[i] == 0xFF && damaged[i + 1] == 0xC0)
        {
            damaged[i + 5] = 0; // height 0 in the frame header
            damaged[i + 6] = 0;
            break;
        }
    EXPECT_EQ(JPEG_Decode(damaged.data(), damaged.size(), &w, &h), nullptr);
}

TEST(JpegDecode, AFileMissingOnlyItsEndMarkerDecodesAsTheWholeFile)
{
    std::vector<uint8_t> rgb(24 * 16 * 3);
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(i * 5 + i / 7);
    std::vector<uint8_t> grey(24 * 16);
    for (size_t i = 0; i < grey.size(); ++i) grey[i] = static_cast<uint8_t>(i * 3);
    struct Case
    {
        const char* name;
        int components;
        bool progressive;
    };
    for (const Case& c : {Case{"grey baseline", 1, false}, Case{"colour baseline", 3, false},
                          Case{"grey progressive", 1, true}, Case{"colour progressive", 3, true}})
    {
        const auto file = TestImages_Jpeg(24, 16, c.components, c.components == 1 ? grey : rgb, c.progressive);
        ASSERT_GE(file.size(), 4u);
        ASSERT_EQ(file[file.size() - 2], 0xFF) << c.name;
        ASSERT_EQ(file[file.size() - 1], 0xD9) << c.name;
        int32_t w = 0, h = 0;
        std::unique_ptr<uint8_t[]> whole(JPEG_Decode(file.data(), file.size(), &w, &h));
        ASSERT_TRUE(whole) << c.name;

        // The same bytes without the final marker, in a copy of their own size so that the
        // sanitizer sees any read past them.
        std::vector<uint8_t> open(file.begin(), file.end() - 2);
        int32_t ow = 0, oh = 0;
        std::unique_ptr<uint8_t[]> pixels(JPEG_Decode(open.data(), open.size(), &ow, &oh));
        ASSERT_TRUE(pixels) << c.name;
        EXPECT_EQ(ow, 24) << c.name;
        EXPECT_EQ(oh, 16) << c.name;
        EXPECT_EQ(std::memcmp(pixels.get(), whole.get(), 24 * 16 * 4), 0) << c.name;

        // Cut inside the image data it still fails: the stand-in marker is no image data.
        for (size_t cut : {file.size() / 2, file.size() - 40})
        {
            std::vector<uint8_t> part(file.begin(), file.begin() + static_cast<long>(cut));
            EXPECT_EQ(JPEG_Decode(part.data(), part.size(), &ow, &oh), nullptr) << c.name << " cut at " << cut;
            EXPECT_EQ(ow, -1);
        }
    }
}

namespace
{
// The bytes of the frame-header segment (marker included) of a JPEG file, found by walking the
// segments from the start of the file; empty when there is none before the scan.
std::vector<uint8_t> JpegTrailFrameSegment(const std::vector<uint8_t>& file)
{
    size_t at = 2;
    while (at + 4 <= file.size() && file[at] == 0xFF)
    {
        const uint8_t marker = file[at + 1];
        const size_t length = static_cast<size_t>(file[at + 2]) << 8 | file[at + 3];
        if (marker == 0xDA || at + 2 + length > file.size()) break;
        if (marker >= 0xC0 && marker <= 0xC2)
            return std::vector<uint8_t>(file.begin() + static_cast<long>(at),
                                        file.begin() + static_cast<long>(at + 2 + length));
        at += 2 + length;
    }
    return {};
}
} // namespace

// The decode reads the file through to its end marker: a second frame header between the
// image data and the end marker is damaged data, and the decode fails.
TEST(JpegDecode, AFileDamagedAfterItsImageDataFails)
{
    std::vector<uint8_t> rgb(16 * 16 * 3);
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(i * 11);
    std::vector<uint8_t> grey(16 * 16);
    for (size_t i = 0; i < grey.size(); ++i) grey[i] = static_cast<uint8_t>(i * 5);
    struct TrailCase
    {
        const char* name;
        int components;
        bool progressive;
    };
    for (const TrailCase& c : {TrailCase{"grey baseline", 1, false}, TrailCase{"colour baseline", 3, false},
                               TrailCase{"grey progressive", 1, true}, TrailCase{"colour progressive", 3, true}})
    {
        const auto file = TestImages_Jpeg(16, 16, c.components, c.components == 1 ? grey : rgb, c.progressive);
        ASSERT_EQ(file[file.size() - 2], 0xFF) << c.name;
        ASSERT_EQ(file[file.size() - 1], 0xD9) << c.name;
        const std::vector<uint8_t> frame = JpegTrailFrameSegment(file);
        ASSERT_FALSE(frame.empty()) << c.name;
        std::vector<uint8_t> damaged(file.begin(), file.end() - 2);
        damaged.insert(damaged.end(), frame.begin(), frame.end());
        damaged.insert(damaged.end(), {0xFF, 0xD9});
        int32_t w = 0, h = 0;
        std::unique_ptr<uint8_t[]> bad(JPEG_Decode(damaged.data(), damaged.size(), &w, &h));
        EXPECT_FALSE(bad) << c.name;
        EXPECT_EQ(w, -1) << c.name;
        EXPECT_EQ(h, -1) << c.name;
        // The undamaged file still decodes.
        std::unique_ptr<uint8_t[]> whole(JPEG_Decode(file.data(), file.size(), &w, &h));
        EXPECT_TRUE(whole) << c.name;
        EXPECT_EQ(w, 16) << c.name;
    }
}

// Segments the decoder has no use for (comments, application data) are stepped over: the image
// decodes as without them. One whose length runs past the data ends the data there, and the
// decode fails without reading past it.
TEST(JpegDecode, SegmentsStepOverAreSkippedAndOneRunningPastTheDataFails)
{
    std::vector<uint8_t> rgb(16 * 8 * 3);
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(i * 13 + i / 5);
    const auto file = TestImages_Jpeg(16, 8, 3, rgb);
    int32_t w = 0, h = 0;
    std::unique_ptr<uint8_t[]> plain(JPEG_Decode(file.data(), file.size(), &w, &h));
    ASSERT_TRUE(plain);

    // A segment of the marker and the body, placed right after the start marker.
    auto withSegment = [&](uint8_t marker, size_t bodySize)
    {
        std::vector<uint8_t> out(file.begin(), file.begin() + 2);
        const size_t length = bodySize + 2;
        out.insert(out.end(), {0xFF, marker, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)});
        for (size_t i = 0; i < bodySize; ++i) out.push_back(static_cast<uint8_t>('a' + i % 26));
        out.insert(out.end(), file.begin() + 2, file.end());
        return out;
    };
    struct SegmentCase
    {
        const char* name;
        uint8_t marker;
        size_t bodySize;
    };
    for (const SegmentCase& c : {SegmentCase{"comment", 0xFE, 40}, SegmentCase{"long comment", 0xFE, 3000},
                                 SegmentCase{"application data", 0xE5, 100}, SegmentCase{"empty comment", 0xFE, 0}})
    {
        const auto padded = withSegment(c.marker, c.bodySize);
        int32_t pw = 0, ph = 0;
        std::unique_ptr<uint8_t[]> pixels(JPEG_Decode(padded.data(), padded.size(), &pw, &ph));
        ASSERT_TRUE(pixels) << c.name;
        EXPECT_EQ(pw, 16) << c.name;
        EXPECT_EQ(ph, 8) << c.name;
        EXPECT_EQ(std::memcmp(pixels.get(), plain.get(), 16 * 8 * 4), 0) << c.name;
    }

    // A comment claiming 3000 bytes with 20 left, in a copy of its own size so that the
    // sanitizer sees any read past it.
    const auto padded = withSegment(0xFE, 3000);
    std::vector<uint8_t> cut(padded.begin(), padded.begin() + 2 + 4 + 20);
    EXPECT_EQ(JPEG_Decode(cut.data(), cut.size(), &w, &h), nullptr);
    EXPECT_EQ(w, -1);
    EXPECT_EQ(h, -1);
}

// A four-component (CMYK) image hands its four bytes over unchanged, the last in place of
// the alpha.
TEST(JpegDecode, FourComponentImagesKeepTheirFourBytes)
{
    std::vector<uint8_t> cmyk;
    for (int i = 0; i < 16 * 8; ++i) cmyk.insert(cmyk.end(), {20, 200, 90, 140});
    const auto file = TestImages_Jpeg(16, 8, 4, cmyk);
    int32_t w = 0, h = 0;
    std::unique_ptr<uint8_t[]> pixels(JPEG_Decode(file.data(), file.size(), &w, &h));
    ASSERT_TRUE(pixels);
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 8);
    for (int i = 0; i < 16 * 8; i += 37)
    {
        const uint8_t* p = pixels.get() + i * 4;
        EXPECT_NEAR(p[0], 20, 4) << i;
        EXPECT_NEAR(p[1], 200, 4) << i;
        EXPECT_NEAR(p[2], 90, 4) << i;
        EXPECT_NEAR(p[3], 140, 4) << i;
    }
}
