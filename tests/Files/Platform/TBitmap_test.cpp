// Bitmap blocks: the loader's block layout, copies handed out, BMP streams, and sizes whose
// pixels do not fit.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "Files/Platform/TBitmap.h"
#include "Files/Support/Support_Stream.h"
#include "tests/support/TestConsole.h"

namespace
{
uint32_t BitmapBlockLE32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

void BitmapBlockPut32(std::vector<uint8_t>& v, uint32_t x)
{
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}
void BitmapBlockPut16(std::vector<uint8_t>& v, uint16_t x)
{
    v.push_back(static_cast<uint8_t>(x));
    v.push_back(static_cast<uint8_t>(x >> 8));
}

// A BMP file: "BM", the 52-byte header, a palette (8-bit only), rows bottom to top.
std::vector<uint8_t> BitmapBlockBmp(int32_t w, int32_t h, uint16_t bits, const std::vector<uint8_t>& palette,
                                    const std::vector<uint8_t>& bottomUpRows)
{
    std::vector<uint8_t> f = {'B', 'M'};
    BitmapBlockPut32(f, 0);
    BitmapBlockPut32(f, 0);
    BitmapBlockPut32(f, static_cast<uint32_t>(54 + palette.size()));
    BitmapBlockPut32(f, 40);
    BitmapBlockPut32(f, static_cast<uint32_t>(w));
    BitmapBlockPut32(f, static_cast<uint32_t>(h));
    BitmapBlockPut16(f, 1);
    BitmapBlockPut16(f, bits);
    for (int i = 0; i < 24; ++i) f.push_back(0);
    f.insert(f.end(), palette.begin(), palette.end());
    f.insert(f.end(), bottomUpRows.begin(), bottomUpRows.end());
    return f;
}

std::unique_ptr<CStream> BitmapBlockStream(const std::vector<uint8_t>& bytes)
{
    auto s = std::make_unique<CStream>(0);
    s->WriteBytes(bytes.data(), static_cast<int64_t>(bytes.size()));
    s->SetPosition(0);
    return s;
}
} // namespace

TEST(TBitmapLoader, TwoByOneBlockAndCopies)
{
    const uint8_t rgba[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    BitmapLoader loader(rgba, 2, 1);
    ASSERT_EQ(loader.GetBlockSize(), 60);
    const uint8_t* b = loader.GetBlock();
    EXPECT_EQ(BitmapBlockLE32(b + 8), 52u);
    EXPECT_EQ(BitmapBlockLE32(b + 12), 40u);
    EXPECT_EQ(BitmapBlockLE32(b + 16), 2u);
    EXPECT_EQ(BitmapBlockLE32(b + 20), 1u);
    EXPECT_EQ(b[26], 32);
    EXPECT_EQ(0, std::memcmp(b + 52, rgba, 8));
    EXPECT_FALSE(loader.IsMultiImage());
    EXPECT_EQ(loader.GetCount(), 1);
    EXPECT_EQ(loader.GetBitmap(1), nullptr);
    EXPECT_EQ(loader.GetBitmap(-1), nullptr);

    std::unique_ptr<TBitmap> t(loader.GetBitmap(0));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetType(), BITMAP_TYPE_32);
    EXPECT_EQ(t->GetWidth(), 2);
    EXPECT_EQ(t->GetStride(), 8);
    ASSERT_NE(t->GetBlock(), loader.GetBlock()); // a copy
    EXPECT_EQ(t->GetPixels(), t->GetBlock() + 52);
    EXPECT_EQ(t->GetPixels()[5], 6);
    EXPECT_EQ(t->GetData2(), nullptr);

    TBitmap other;
    other.Assign(t.get());
    EXPECT_EQ(other.GetWidth(), 2);
    ASSERT_NE(other.GetPixels(), nullptr);
    EXPECT_EQ(other.GetPixels()[7], 8);

    // A bitmap without pixels passes on its size and kind, the stride following the kind.
    TBitmap shape;
    shape.SetType(BITMAP_TYPE_16);
    shape.SetWidth(5);
    shape.SetHeight(3);
    other.Assign(&shape);
    EXPECT_EQ(other.GetType(), BITMAP_TYPE_16);
    EXPECT_EQ(other.GetWidth(), 5);
    EXPECT_EQ(other.GetHeight(), 3);
    EXPECT_EQ(other.GetStride(), 10);
    EXPECT_EQ(other.GetPixels(), nullptr);
    EXPECT_EQ(other.GetBlock(), nullptr);

    // A block too short for its header is not adopted (and is freed).
    TBitmap shortBlock;
    shortBlock.Attach(new uint8_t[BITMAP_BLOCK_HEADER - 1](), BITMAP_BLOCK_HEADER - 1);
    EXPECT_EQ(shortBlock.GetBlock(), nullptr);
    EXPECT_EQ(shortBlock.GetPixels(), nullptr);
    EXPECT_EQ(shortBlock.GetWidth(), 0);
}

TEST(TBitmapLoader, SettersStrideAndLock)
{
    std::unique_ptr<TBitmap> t(TBitmap::Create());
    EXPECT_EQ(t->GetChangeCount(), -1);
    EXPECT_EQ(t->GetBlock(), nullptr);
    t->SetType(BITMAP_TYPE_24);
    t->SetWidth(5);
    t->SetHeight(3);
    EXPECT_EQ(t->GetChangeCount(), 2);
    EXPECT_EQ(t->GetStride(), 15);
    uint8_t* row = nullptr;
    int32_t stride = 0;
    uint8_t* pixels = t->Lock(2, &row, &stride);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(stride, 15);
    EXPECT_EQ(row, pixels + 30);
    EXPECT_EQ(t->GetBlockSize(), 52 + 45);
    EXPECT_EQ(Bitmap_TypeFromBits(1), BITMAP_TYPE_1);
    EXPECT_EQ(Bitmap_TypeFromBits(15), BITMAP_TYPE_15);
    EXPECT_EQ(Bitmap_TypeFromBits(12), BITMAP_TYPE_32);
    EXPECT_EQ(Bitmap_Stride(BITMAP_TYPE_1, 17), 2);
    EXPECT_EQ(Bitmap_Stride(BITMAP_TYPE_4, 7), 3);
}

TEST(TBitmapLoader, LoadsStreamsFlippingRowsAndExpandingPalettes)
{
    TBitmap t;
    CStream empty(0);
    EXPECT_EQ(t.Load(&empty), 0);
    EXPECT_EQ(t.Load(BitmapBlockStream({'P', 'N', 0, 0}).get()), BITMAP_NOT_BMP);
    EXPECT_EQ(t.GetPixels(), nullptr);

    // 8-bit, 2 x 2: the bottom row is stored first.
    const std::vector<uint8_t> palette = {10, 20, 30, 0, 40, 50, 60, 0};
    auto bmp8 = BitmapBlockBmp(2, 2, 8, palette, {1, 1, 0, 1});
    ASSERT_EQ(t.Load(BitmapBlockStream(bmp8).get()), 0);
    EXPECT_EQ(t.GetType(), BITMAP_TYPE_32);
    const uint8_t* p = t.GetPixels();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(BitmapBlockLE32(p + 0), 0xFF1E140Au);  // top-left: entry 0
    EXPECT_EQ(BitmapBlockLE32(p + 4), 0xFF3C3228u);  // top-right: entry 1
    EXPECT_EQ(BitmapBlockLE32(p + 8), 0xFF3C3228u);  // bottom row: entry 1

    // 16 and 4 bits per pixel keep their kind, two bytes and half a byte a pixel, the rows
    // turned top to bottom.
    auto bmp16 = BitmapBlockBmp(3, 2, 16, {}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    ASSERT_EQ(t.Load(BitmapBlockStream(bmp16).get()), 0);
    EXPECT_EQ(t.GetType(), BITMAP_TYPE_16);
    EXPECT_EQ(t.GetStride(), 6);
    ASSERT_NE(t.GetPixels(), nullptr);
    EXPECT_EQ(std::vector<uint8_t>(t.GetPixels(), t.GetPixels() + 12),
              (std::vector<uint8_t>{7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6}));
    auto bmp4 = BitmapBlockBmp(4, 2, 4, {}, {0x12, 0x34, 0x56, 0x78});
    ASSERT_EQ(t.Load(BitmapBlockStream(bmp4).get()), 0);
    EXPECT_EQ(t.GetType(), BITMAP_TYPE_4);
    EXPECT_EQ(t.GetStride(), 2);
    EXPECT_EQ(std::vector<uint8_t>(t.GetPixels(), t.GetPixels() + 4), (std::vector<uint8_t>{0x56, 0x78, 0x12, 0x34}));

    // A header that promises more pixels than the stream holds loads nothing.
    auto cut = BitmapBlockBmp(100, 100, 24, {}, {1, 2, 3});
    EXPECT_EQ(t.Load(BitmapBlockStream(cut).get()), -1);
    EXPECT_EQ(t.GetPixels(), nullptr);
}

TEST(TBitmapLoader, SizesWhosePixelsDoNotFitAreRefusedWithoutOverflow)
{
    CapturedConsole console;
    // The pixel byte size of every image made from a size: width x height x 4 with room for a
    // block header, refused (with a line) once it passes 2^31 - 1, however large the factors.
    struct Case
    {
        int64_t w, h;
        bool fits;
        int32_t bytes;
    };
    const Case cases[] = {
        {0, 0, true, 0},
        {16384, 16384, true, 1 << 30},
        {23170, 23170, true, 23170 * 23170 * 4},
        {INT32_MAX, 0, true, 0},
        {1, (INT32_MAX - 52) / 4, true, ((INT32_MAX - 52) / 4) * 4},
        {1, (INT32_MAX - 52) / 4 + 1, false, 0},
        {40000, 20000, false, 0},
        {INT32_MAX, 2, false, 0},
        {INT32_MAX, INT32_MAX, false, 0},
        {INT64_MAX, INT64_MAX, false, 0},
        {-1, 4, false, 0},
    };
    for (const Case& c : cases)
    {
        int32_t bytes = -7;
        EXPECT_EQ(Bitmap_PixelBytes(c.w, c.h, &bytes), c.fits) << c.w << " x " << c.h;
        EXPECT_EQ(bytes, c.bytes) << c.w << " x " << c.h;
    }
    EXPECT_TRUE(console.Contains("Image of 2147483647 x 2147483647 pixels is too large\n")) << console.Text();

    // The loader and the RGBA copy refuse such sizes before touching any pixel.
    const uint8_t pixel[4] = {1, 2, 3, 4};
    const BitmapLoader loader(pixel, INT32_MAX, INT32_MAX);
    EXPECT_EQ(loader.GetBlockSize(), BITMAP_BLOCK_HEADER);
    EXPECT_EQ(BitmapBlockLE32(loader.GetBlock() + 16), 0u);
    EXPECT_EQ(Bitmap_FromRGBA(pixel, INT32_MAX, 3), nullptr);

    // A block whose header claims such a size is not adopted (and is freed).
    std::vector<uint8_t> header(BITMAP_BLOCK_HEADER + 4, 0);
    header[8] = BITMAP_BLOCK_HEADER;
    for (int i = 0; i < 4; ++i) header[16 + i] = header[20 + i] = i == 3 ? 0x7F : 0xFF;
    auto* block = new uint8_t[header.size()];
    std::memcpy(block, header.data(), header.size());
    TBitmap bitmap;
    bitmap.Attach(block, static_cast<int32_t>(header.size()));
    EXPECT_EQ(bitmap.GetPixels(), nullptr);
    EXPECT_EQ(bitmap.GetWidth(), 0);
}
