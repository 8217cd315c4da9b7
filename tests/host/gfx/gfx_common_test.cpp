// Helpers shared by the graphics back ends: block-compressed image decoding and the null
// device's storage of block data.
#include "host/gfx/gfx_device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <memory>
#include <vector>

#include "host/gfx/gfx_null.h"

using namespace gfx;

namespace
{

using Pixel = std::array<int, 4>;

Pixel At(const std::vector<uint8_t>& rgba, int width, int x, int y)
{
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// A colour block: two 5-6-5 colours and the 2-bit indices of the first four pixels (the rest 0).
std::vector<uint8_t> ColourBlock(uint16_t c0, uint16_t c1, uint8_t firstIndices)
{
    return {static_cast<uint8_t>(c0), static_cast<uint8_t>(c0 >> 8), static_cast<uint8_t>(c1),
            static_cast<uint8_t>(c1 >> 8), firstIndices, 0, 0, 0};
}

// A null device made and started at feature level 11.0; null when it does not start.
std::unique_ptr<GfxDevice> StartedNullDevice()
{
    std::unique_ptr<GfxDevice> dev(CreateNullDevice(NullDeviceOptions{}));
    const int32_t levels[] = {kFeatureLevel_11_0};
    if (dev->CreateDevice(GfxDriver::Hardware, levels, 1, nullptr) != kOk) dev.reset();
    return dev;
}

// An RGBA texture that can be drawn into and sampled.
GfxTextureDesc TargetDesc(int32_t width, int32_t height)
{
    GfxTextureDesc desc;
    desc.width = width;
    desc.height = height;
    desc.format = GfxFormat::RGBA8;
    desc.bindFlags = kBindShaderResource | kBindRenderTarget;
    return desc;
}

TEST(BlockDecode, BC1FourColourAndThreeColourWithTransparency)
{
    struct Case
    {
        uint16_t c0, c1;
        Pixel p0, p1, p2, p3;
    };
    const Case cases[] = {
        {0xF800, 0x001F, {255, 0, 0, 255}, {0, 0, 255, 255}, {170, 0, 85, 255}, {85, 0, 170, 255}},
        {0x001F, 0xF800, {0, 0, 255, 255}, {255, 0, 0, 255}, {127, 0, 127, 255}, {0, 0, 0, 0}},
        // Equal colours: the first is not above the second, so three colours and transparent black.
        {0xF800, 0xF800, {255, 0, 0, 255}, {255, 0, 0, 255}, {255, 0, 0, 255}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> block = ColourBlock(c.c0, c.c1, 0xE4); // pixels 0..3 use indices 0..3
        std::vector<uint8_t> rgba(4 * 4 * 4);
        ASSERT_TRUE(DecodeBlockImage(GfxFormat::BC1, block.data(), 8, 4, 4, rgba.data()));
        EXPECT_EQ(At(rgba, 4, 0, 0), c.p0);
        EXPECT_EQ(At(rgba, 4, 1, 0), c.p1);
        EXPECT_EQ(At(rgba, 4, 2, 0), c.p2);
        EXPECT_EQ(At(rgba, 4, 3, 0), c.p3);
        EXPECT_EQ(At(rgba, 4, 3, 3), c.p0);
    }
}

TEST(BlockDecode, BC2ExplicitAlphaAlwaysUsesFourColours)
{
    std::vector<uint8_t> block = {0xF0, 0, 0, 0, 0, 0, 0, 0x70};
    std::vector<uint8_t> colour = ColourBlock(0x0000, 0xFFFF, 0xC0); // pixel 3 uses index 3
    block.insert(block.end(), colour.begin(), colour.end());
    std::vector<uint8_t> rgba(16 * 4);
    ASSERT_TRUE(DecodeBlockImage(GfxFormat::BC2, block.data(), 16, 4, 4, rgba.data()));
    EXPECT_EQ(At(rgba, 4, 0, 0)[3], 0);
    EXPECT_EQ(At(rgba, 4, 1, 0)[3], 255);
    EXPECT_EQ(At(rgba, 4, 3, 3)[3], 7 * 17);
    EXPECT_EQ(At(rgba, 4, 3, 0), (Pixel{170, 170, 170, 0}));
}

TEST(BlockDecode, BC3InterpolatedAlphaInBothModes)
{
    struct Case
    {
        uint8_t a0, a1;
        int index1, index2, index6, index7;
    };
    const Case cases[] = {{255, 0, 0, 218, 72, 36}, {0, 255, 255, 51, 0, 255}, {128, 128, 128, 128, 0, 255}};
    for (const Case& c : cases)
    {
        // Pixels 0..3 use alpha indices 1, 2, 6, 7: 3 bits each from the third byte on.
        uint32_t bits = 1u | (2u << 3) | (6u << 6) | (7u << 9);
        std::vector<uint8_t> block = {c.a0, c.a1, static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8), 0, 0, 0, 0};
        std::vector<uint8_t> colour = ColourBlock(0xFFFF, 0xFFFF, 0);
        block.insert(block.end(), colour.begin(), colour.end());
        std::vector<uint8_t> rgba(16 * 4);
        ASSERT_TRUE(DecodeBlockImage(GfxFormat::BC3, block.data(), 16, 4, 4, rgba.data()));
        EXPECT_EQ(At(rgba, 4, 0, 0)[3], c.index1);
        EXPECT_EQ(At(rgba, 4, 1, 0)[3], c.index2);
        EXPECT_EQ(At(rgba, 4, 2, 0)[3], c.index6);
        EXPECT_EQ(At(rgba, 4, 3, 0)[3], c.index7);
        EXPECT_EQ(At(rgba, 4, 0, 1)[3], c.a0);
    }
}

TEST(BlockDecode, ImagesThatAreNotWholeBlocksAndRowPitch)
{
    // 5 x 3 pixels: two blocks across, rows 24 bytes apart (8 bytes of padding).
    std::vector<uint8_t> data = ColourBlock(0xF800, 0xF800, 0);
    std::vector<uint8_t> second = ColourBlock(0x07E0, 0x07E0, 0);
    data.insert(data.end(), second.begin(), second.end());
    data.resize(24, 0xEE);
    std::vector<uint8_t> rgba(5 * 3 * 4, 0);
    ASSERT_TRUE(DecodeBlockImage(GfxFormat::BC1, data.data(), 24, 5, 3, rgba.data()));
    EXPECT_EQ(At(rgba, 5, 3, 2), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(At(rgba, 5, 4, 2), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(BlockRowPitch(GfxFormat::BC1, 5), 16u);
    EXPECT_EQ(BlockImageBytes(GfxFormat::BC3, 5, 5), 64u);
    EXPECT_FALSE(DecodeBlockImage(GfxFormat::RGBA8, data.data(), 24, 5, 3, rgba.data()));
}

TEST(NullDeviceBlocks, BlockBytesAreKeptPackedAndUpdatedByBlock)
{
    std::unique_ptr<GfxDevice> dev = StartedNullDevice();
    ASSERT_NE(dev, nullptr);
    std::vector<uint8_t> rows(2 * 24);
    for (size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<uint8_t>(i);
    GfxTextureDesc desc;
    desc.width = 8;
    desc.height = 8;
    desc.format = GfxFormat::BC1;
    GfxTexture t;
    ASSERT_EQ(dev->CreateTexture(desc, rows.data(), 24, &t), kOk);
    size_t bytes = 0;
    const uint8_t* kept = NullDevice_TextureData(dev.get(), t, 0, &bytes);
    ASSERT_NE(kept, nullptr);
    ASSERT_EQ(bytes, 32u);
    EXPECT_EQ(std::memcmp(kept, rows.data(), 16), 0);
    EXPECT_EQ(std::memcmp(kept + 16, rows.data() + 24, 16), 0);
    const uint8_t block[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    ASSERT_EQ(dev->UpdateTexture(t, 0, 4, 4, 4, 4, block, 8), kOk);
    EXPECT_EQ(kept[24], 9);
    EXPECT_EQ(kept[23], 31); // the rest of the second block row is unchanged
    EXPECT_EQ(dev->UpdateTexture(t, 0, 2, 0, 4, 4, block, 8), kErrInvalidArg);
}

TEST(NullDeviceBlocks, ClearFillsEveryPixelOfTargetsOfAnySize)
{
    std::unique_ptr<GfxDevice> dev = StartedNullDevice();
    ASSERT_NE(dev, nullptr);
    const float colour[4] = {1.0f, 0.5f, 0.0f, 0.25f};
    const uint8_t expected[4] = {255, 128, 0, 64};
    struct Size
    {
        int32_t width, height;
    } sizes[] = {{1, 1}, {3, 5}, {64, 33}, {640, 360}};
    for (const Size& size : sizes)
    {
        const GfxTextureDesc desc = TargetDesc(size.width, size.height);
        GfxTexture t;
        ASSERT_EQ(dev->CreateTexture(desc, nullptr, 0, &t), kOk);
        dev->ClearRenderTarget(t, colour);
        size_t bytes = 0;
        const uint8_t* kept = NullDevice_TextureData(dev.get(), t, 0, &bytes);
        ASSERT_NE(kept, nullptr);
        ASSERT_EQ(bytes, static_cast<size_t>(size.width) * size.height * 4);
        size_t wrong = 0;
        for (size_t i = 0; i < bytes; ++i)
            wrong += kept[i] != expected[i % 4];
        EXPECT_EQ(wrong, 0u) << size.width << " x " << size.height;
    }
}

// The memory of a released large texture is kept for the next one of its size: that one still
// starts with every byte zero, on its own device or another.
TEST(NullDeviceBlocks, ATextureMadeInTheMemoryOfAReleasedOneStartsZeroed)
{
    const int32_t levels[] = {kFeatureLevel_11_0};
    GfxTextureDesc desc;
    desc.width = desc.height = 1024; // 4 MB: large enough to be kept
    desc.format = GfxFormat::RGBA8;
    desc.bindFlags = kBindShaderResource;
    const std::vector<uint8_t> pixels(static_cast<size_t>(desc.width) * desc.height * 4, 0xA5);
    for (int round = 0; round < 3; ++round)
    {
        std::unique_ptr<GfxDevice> dev(CreateNullDevice(NullDeviceOptions{}));
        ASSERT_EQ(dev->CreateDevice(GfxDriver::Hardware, levels, 1, nullptr), kOk);
        GfxTexture used;
        ASSERT_EQ(dev->CreateTexture(desc, nullptr, 0, &used), kOk);
        ASSERT_EQ(dev->UpdateTexture(used, 0, 0, 0, desc.width, desc.height, pixels.data(), desc.width * 4), kOk);
        dev->ReleaseTexture(used);
        GfxTexture fresh;
        ASSERT_EQ(dev->CreateTexture(desc, nullptr, 0, &fresh), kOk);
        size_t bytes = 0;
        const uint8_t* kept = NullDevice_TextureData(dev.get(), fresh, 0, &bytes);
        ASSERT_EQ(bytes, pixels.size());
        EXPECT_EQ(std::count(kept, kept + bytes, 0), static_cast<std::ptrdiff_t>(bytes)) << round;
        // Left alive: the device's release gives it back for the next round's device.
    }
}

// A texture made in the memory of a released one shows zero outside a part uploaded into it,
// exactly the upload when the upload covers it whole, and the upload rather than a clear made
// before it; a second level made in such memory starts zeroed too.
TEST(NullDeviceBlocks, AReusedBlockShowsOnlyWhatWasWrittenIntoIt)
{
    const int32_t levels[] = {kFeatureLevel_11_0};
    std::unique_ptr<GfxDevice> dev(CreateNullDevice(NullDeviceOptions{}));
    ASSERT_EQ(dev->CreateDevice(GfxDriver::Hardware, levels, 1, nullptr), kOk);
    GfxTextureDesc desc;
    desc.width = desc.height = 1024;
    desc.format = GfxFormat::RGBA8;
    desc.bindFlags = kBindShaderResource | kBindRenderTarget;
    const size_t size = static_cast<size_t>(desc.width) * desc.height * 4;
    const std::vector<uint8_t> old(size, 0xA5), upload(size, 0x3C);
    auto made = [&](GfxTexture* out)
    {
        GfxTexture used;
        ASSERT_EQ(dev->CreateTexture(desc, nullptr, 0, &used), kOk);
        ASSERT_EQ(dev->UpdateTexture(used, 0, 0, 0, desc.width, desc.height, old.data(), desc.width * 4), kOk);
        dev->ReleaseTexture(used);
        ASSERT_EQ(dev->CreateTexture(desc, nullptr, 0, out), kOk);
    };
    size_t bytes = 0;

    GfxTexture part;
    made(&part);
    const uint8_t pixel[4] = {1, 2, 3, 4};
    ASSERT_EQ(dev->UpdateTexture(part, 0, 5, 7, 1, 1, pixel, 4), kOk);
    const uint8_t* kept = NullDevice_TextureData(dev.get(), part, 0, &bytes);
    ASSERT_EQ(bytes, size);
    const size_t at = (static_cast<size_t>(7) * desc.width + 5) * 4;
    EXPECT_TRUE(std::equal(pixel, pixel + 4, kept + at));
    EXPECT_EQ(std::count(kept, kept + bytes, 0), static_cast<std::ptrdiff_t>(bytes - 4));
    dev->ReleaseTexture(part);

    GfxTexture whole;
    made(&whole);
    const float red[4] = {1, 0, 0, 1};
    dev->ClearRenderTarget(whole, red);
    ASSERT_EQ(dev->UpdateTexture(whole, 0, 0, 0, desc.width, desc.height, upload.data(), desc.width * 4), kOk);
    kept = NullDevice_TextureData(dev.get(), whole, 0, &bytes);
    EXPECT_TRUE(std::equal(upload.begin(), upload.end(), kept));
    dev->ReleaseTexture(whole);

    // Two levels: the second has the released texture's size and is made in its memory.
    desc.width = desc.height = 2048;
    desc.mipLevels = 2;
    GfxTexture mipped;
    ASSERT_EQ(dev->CreateTexture(desc, nullptr, 0, &mipped), kOk);
    kept = NullDevice_TextureData(dev.get(), mipped, 1, &bytes);
    ASSERT_EQ(bytes, size);
    EXPECT_EQ(std::count(kept, kept + bytes, 0), static_cast<std::ptrdiff_t>(bytes));
    dev->ReleaseTexture(mipped);
}

// A clear is kept until the pixels are looked at: a read, a copy out of the target or into it,
// and an upload of part of it all see it, and a later clear shows when the bytes are asked
// for again.
TEST(NullDeviceBlocks, AClearShowsInReadsCopiesAndPartialUploadsMadeAfterIt)
{
    std::unique_ptr<GfxDevice> dev = StartedNullDevice();
    ASSERT_NE(dev, nullptr);
    const GfxTextureDesc desc = TargetDesc(4, 3);
    GfxTexture a, b;
    ASSERT_EQ(dev->CreateTexture(desc, nullptr, 0, &a), kOk);
    ASSERT_EQ(dev->CreateTexture(desc, nullptr, 0, &b), kOk);
    const float red[4] = {1, 0, 0, 1}, blue[4] = {0, 0, 1, 1};
    const Pixel redPixel{255, 0, 0, 255}, bluePixel{0, 0, 255, 255}, none{0, 0, 0, 0};
    std::vector<uint8_t> read(4 * 3 * 4);

    // An upload of one pixel over a cleared target leaves the rest cleared.
    dev->ClearRenderTarget(a, red);
    const uint8_t green[4] = {0, 255, 0, 255};
    ASSERT_EQ(dev->UpdateTexture(a, 0, 1, 1, 1, 1, green, 4), kOk);
    ASSERT_EQ(dev->ReadTexture(a, 0, 0, 4, 3, read.data(), 16), kOk);
    EXPECT_EQ(At(read, 4, 0, 0), redPixel);
    EXPECT_EQ(At(read, 4, 1, 1), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(At(read, 4, 3, 2), redPixel);

    // An upload of the whole top row leaves the rows below it cleared too.
    dev->ClearRenderTarget(a, blue);
    const uint8_t row[4 * 4] = {0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255};
    ASSERT_EQ(dev->UpdateTexture(a, 0, 0, 0, 4, 1, row, 16), kOk);
    ASSERT_EQ(dev->ReadTexture(a, 0, 0, 4, 3, read.data(), 16), kOk);
    EXPECT_EQ(At(read, 4, 3, 0), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(At(read, 4, 1, 1), bluePixel);
    EXPECT_EQ(At(read, 4, 3, 2), bluePixel);

    // A copy out of a cleared target carries the clear; one into a cleared target keeps the
    // clear around the copied part.
    dev->ClearRenderTarget(a, blue);
    ASSERT_EQ(dev->CopyTextureRegion(b, 0, 0, a, 0, 0, 2, 1), kOk);
    ASSERT_EQ(dev->ReadTexture(b, 0, 0, 4, 3, read.data(), 16), kOk);
    EXPECT_EQ(At(read, 4, 1, 0), bluePixel);
    EXPECT_EQ(At(read, 4, 2, 0), none);
    dev->ClearRenderTarget(b, red);
    ASSERT_EQ(dev->CopyTextureRegion(b, 3, 2, a, 0, 0, 1, 1), kOk);
    ASSERT_EQ(dev->ReadTexture(b, 0, 0, 4, 3, read.data(), 16), kOk);
    EXPECT_EQ(At(read, 4, 0, 0), redPixel);
    EXPECT_EQ(At(read, 4, 3, 2), bluePixel);

    // The stored bytes show the latest clear each time they are asked for.
    size_t bytes = 0;
    const uint8_t* kept = NullDevice_TextureData(dev.get(), a, 0, &bytes);
    ASSERT_EQ(bytes, 48u);
    EXPECT_EQ(kept[2], 255);
    dev->ClearRenderTarget(a, red);
    kept = NullDevice_TextureData(dev.get(), a, 0, &bytes);
    EXPECT_EQ(kept[0], 255);
    EXPECT_EQ(kept[46], 0);
}

// A region whose far edge lies past the end of the int range is outside every texture: reads,
// uploads and copies of it are refused rather than let through by a wrapped sum.
TEST(NullDeviceRegions, RegionsReachingPastTheIntRangeAreRefused)
{
    std::unique_ptr<GfxDevice> dev = StartedNullDevice();
    ASSERT_NE(dev, nullptr);
    const GfxTextureDesc desc = TargetDesc(4, 4);
    GfxTexture a, b;
    ASSERT_EQ(dev->CreateTexture(desc, nullptr, 0, &a), kOk);
    ASSERT_EQ(dev->CreateTexture(desc, nullptr, 0, &b), kOk);
    constexpr int32_t kMax = INT32_MAX;
    struct Region
    {
        int32_t x, y, w, h;
    };
    const Region regions[] = {{kMax, 0, 2, 1}, {1, 0, kMax, 1}, {0, kMax, 1, 2}, {0, 1, 1, kMax}};
    std::vector<uint8_t> pixels(64, 7);
    for (const Region& r : regions)
    {
        SCOPED_TRACE(testing::Message() << r.x << "," << r.y << " " << r.w << "x" << r.h);
        EXPECT_EQ(dev->ReadTexture(a, r.x, r.y, r.w, r.h, pixels.data(), 16), kErrInvalidArg);
        EXPECT_EQ(dev->UpdateTexture(a, 0, r.x, r.y, r.w, r.h, pixels.data(), 16), kErrInvalidArg);
        EXPECT_EQ(dev->CopyTextureRegion(b, 0, 0, a, r.x, r.y, r.w, r.h), kErrInvalidArg);
        EXPECT_EQ(dev->CopyTextureRegion(b, r.x, r.y, a, 0, 0, r.w, r.h), kErrInvalidArg);
    }
    // The whole texture is still inside.
    EXPECT_EQ(dev->ReadTexture(a, 0, 0, 4, 4, pixels.data(), 16), kOk);
}

// Pixel data given at creation is read row by row at its own pitch, level after level (each
// level's pitch half the one before), and stored packed.
TEST(NullDeviceInitialData, RowsAreReadAtTheGivenPitchForEveryLevel)
{
    std::unique_ptr<GfxDevice> dev = StartedNullDevice();
    ASSERT_NE(dev, nullptr);
    GfxTextureDesc desc = TargetDesc(2, 2);
    desc.mipLevels = 2;
    // Level 0: two rows of two pixels at a pitch of 16 (8 bytes of padding each); level 1: one
    // pixel at a pitch of 8.
    std::vector<uint8_t> data(16 * 2 + 8, 0xEE);
    for (int y = 0; y < 2; ++y)
        for (int i = 0; i < 8; ++i) data[static_cast<size_t>(y) * 16 + i] = static_cast<uint8_t>(y * 8 + i);
    for (int i = 0; i < 4; ++i) data[32 + i] = static_cast<uint8_t>(100 + i);
    GfxTexture t;
    ASSERT_EQ(dev->CreateTexture(desc, data.data(), 16, &t), kOk);
    size_t bytes = 0;
    const uint8_t* level0 = NullDevice_TextureData(dev.get(), t, 0, &bytes);
    ASSERT_NE(level0, nullptr);
    ASSERT_EQ(bytes, 16u);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(level0[i], i) << i;
    const uint8_t* level1 = NullDevice_TextureData(dev.get(), t, 1, &bytes);
    ASSERT_NE(level1, nullptr);
    ASSERT_EQ(bytes, 4u);
    EXPECT_EQ(std::vector<uint8_t>(level1, level1 + 4), (std::vector<uint8_t>{100, 101, 102, 103}));
    EXPECT_EQ(NullDevice_TextureData(dev.get(), t, 2, &bytes), nullptr);
    dev->ReleaseTexture(t);
}

// A resolve copies the source's pixels, a pending clear included, over the destination's, and
// refuses textures of different sizes or that do not exist.
TEST(NullDeviceInitialData, ResolveCopiesTheSourceAndRefusesAMismatch)
{
    std::unique_ptr<GfxDevice> dev = StartedNullDevice();
    ASSERT_NE(dev, nullptr);
    GfxTexture src, dest, other;
    ASSERT_EQ(dev->CreateTexture(TargetDesc(4, 3), nullptr, 0, &src), kOk);
    ASSERT_EQ(dev->CreateTexture(TargetDesc(4, 3), nullptr, 0, &dest), kOk);
    ASSERT_EQ(dev->CreateTexture(TargetDesc(3, 4), nullptr, 0, &other), kOk);
    const float red[4] = {1, 0, 0, 1}, blue[4] = {0, 0, 1, 1};
    dev->ClearRenderTarget(dest, blue);
    dev->ClearRenderTarget(src, red);
    ASSERT_EQ(dev->ResolveTexture(dest, src), kOk);
    std::vector<uint8_t> read(4 * 3 * 4);
    ASSERT_EQ(dev->ReadTexture(dest, 0, 0, 4, 3, read.data(), 16), kOk);
    EXPECT_EQ(At(read, 4, 0, 0), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(At(read, 4, 3, 2), (Pixel{255, 0, 0, 255}));
    const uint8_t green[4] = {0, 255, 0, 255};
    ASSERT_EQ(dev->UpdateTexture(src, 0, 2, 1, 1, 1, green, 4), kOk);
    ASSERT_EQ(dev->ResolveTexture(dest, src), kOk);
    ASSERT_EQ(dev->ReadTexture(dest, 0, 0, 4, 3, read.data(), 16), kOk);
    EXPECT_EQ(At(read, 4, 0, 0), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(At(read, 4, 2, 1), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(At(read, 4, 3, 2), (Pixel{255, 0, 0, 255}));

    // The copy is the destination's own: later changes to the source do not show in it.
    dev->ClearRenderTarget(src, blue);
    ASSERT_EQ(dev->ReadTexture(dest, 0, 0, 4, 3, read.data(), 16), kOk);
    EXPECT_EQ(At(read, 4, 1, 1), (Pixel{255, 0, 0, 255}));

    EXPECT_EQ(dev->ResolveTexture(other, src), kErrInvalidArg);
    EXPECT_EQ(dev->ResolveTexture(src, other), kErrInvalidArg);
    dev->ReleaseTexture(other);
    EXPECT_EQ(dev->ResolveTexture(other, src), kErrInvalidArg);
    EXPECT_EQ(dev->ResolveTexture(dest, other), kErrInvalidArg);
    dev->ReleaseTexture(src);
    dev->ReleaseTexture(dest);
}

} // namespace
