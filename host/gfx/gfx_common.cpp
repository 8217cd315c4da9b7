// Graphics device layer: helpers shared by the back ends.
#include <algorithm>
#include "host/gfx/gfx_device.h"

#include <cstring>

namespace gfx
{

// Checks texture and buffer requests, computes format and mip sizes, and decodes BC1, BC2 and BC3
// images to RGBA8 on the CPU. The two format size lookups answer 0 for formats they don't cover,
// and DecodeBlockImage relies on that to refuse formats that are not block compressed. Decoding
// goes block by block through DecodeBlock and DecodeColourBlock, then copies each 4x4 result into
// the image. The functions keep no state between calls.
int32_t FormatBytesPerPixel(GfxFormat format)
{
    switch (format)
    {
    case GfxFormat::RGBA8:
    case GfxFormat::BGRA8:
    case GfxFormat::R32F:
    case GfxFormat::D24S8:
        return 4;
    case GfxFormat::R16F:
    case GfxFormat::B5G6R5:
        return 2;
    default:
        return 0;
    }
}

// The far edges are summed in 64 bits: a region reaching past the end of the int range is
// outside, not wrapped round to a small edge.
bool RectInsideTexture(const GfxTextureDesc& d, int32_t x, int32_t y, int32_t w, int32_t h)
{
    return x >= 0 && y >= 0 && w > 0 && h > 0 && int64_t{x} + w <= d.width && int64_t{y} + h <= d.height;
}

// Halves once per level and stops at 1: size 5 gives 5, 2, 1, 1. The level must not be negative,
// since it is a shift count.
int32_t LevelSize(int32_t size, int32_t level)
{
    return std::max(1, size >> level);
}

bool LevelRegionValid(const GfxTextureDesc& d, int32_t level, int32_t x, int32_t y, int32_t w, int32_t h)
{
    // Has to come before LevelSize, which shifts by the level.
    if (level < 0 || level >= d.mipLevels) return false;
    const int32_t lw = LevelSize(d.width, level), lh = LevelSize(d.height, level);
    return x >= 0 && y >= 0 && w > 0 && h > 0 && int64_t{x} + w <= lw && int64_t{y} + h <= lh;
}

// Immutable buffers need their data at creation, because BufferUpdatable rules out updating them
// later.
bool BufferDescValid(const GfxBufferDesc& desc, const void* data)
{
    return desc.byteWidth != 0 && !(desc.usage == GfxUsage::Immutable && data == nullptr);
}

bool BufferUpdatable(const GfxBufferDesc& desc)
{
    return desc.usage != GfxUsage::Dynamic && desc.usage != GfxUsage::Immutable;
}

int32_t FormatBlockBytes(GfxFormat format)
{
    switch (format)
    {
    case GfxFormat::BC1: return 8;
    case GfxFormat::BC2:
    case GfxFormat::BC3: return 16;
    default: return 0;
    }
}

uint32_t BlockRowPitch(GfxFormat format, int32_t width)
{
    // Partial blocks count as whole ones: width 10 needs 3 blocks, so 24 bytes in BC1 and 48 in
    // BC3.
    return width > 0 ? static_cast<uint32_t>((width + 3) / 4) * static_cast<uint32_t>(FormatBlockBytes(format)) : 0;
}

size_t BlockImageBytes(GfxFormat format, int32_t width, int32_t height)
{
    return height > 0 ? static_cast<size_t>(BlockRowPitch(format, width)) * static_cast<size_t>((height + 3) / 4) : 0;
}

namespace
{
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

void Expand565(uint16_t c, uint8_t out[4])
{
    uint8_t r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    // Repeating the top bits in the low ones makes full intensity reach 255: 31 gives 248 | 7,
    // where a plain shift would stop at 248.
    out[0] = static_cast<uint8_t>((r << 3) | (r >> 2));
    out[1] = static_cast<uint8_t>((g << 2) | (g >> 4));
    out[2] = static_cast<uint8_t>((b << 3) | (b >> 2));
    out[3] = 255;
}

// The colour half of a block: 16 pixels R, G, B, A. BC1 blocks whose first colour is not above
// the second use three colours and transparent black; BC2 and BC3 always use four colours.
void DecodeColourBlock(const uint8_t* b, bool allowTransparent, uint8_t px[16][4])
{
    uint16_t c0 = Le16(b), c1 = Le16(b + 2);
    uint8_t pal[4][4];
    Expand565(c0, pal[0]);
    Expand565(c1, pal[1]);
    bool four = !allowTransparent || c0 > c1;
    for (int ch = 0; ch < 3; ++ch)
    {
        if (four)
        {
            // Blends at one third and two thirds: end values 255 and 0 give 170 and 85.
            pal[2][ch] = static_cast<uint8_t>((2 * pal[0][ch] + pal[1][ch]) / 3);
            pal[3][ch] = static_cast<uint8_t>((pal[0][ch] + 2 * pal[1][ch]) / 3);
        }
        else
        {
            pal[2][ch] = static_cast<uint8_t>((pal[0][ch] + pal[1][ch]) / 2);
            pal[3][ch] = 0;
        }
    }
    pal[2][3] = 255;
    pal[3][3] = four ? 255 : 0;
    // Two index bits per pixel, pixel 0 lowest; pixel 5 uses bits 10 and 11.
    uint32_t bits = b[4] | (b[5] << 8) | (b[6] << 16) | (static_cast<uint32_t>(b[7]) << 24);
    for (int i = 0; i < 16; ++i) std::memcpy(px[i], pal[(bits >> (2 * i)) & 3], 4);
}

void DecodeBlock(GfxFormat format, const uint8_t* b, uint8_t px[16][4])
{
    if (format == GfxFormat::BC1)
    {
        DecodeColourBlock(b, true, px);
        return;
    }
    // The colour half sits in the second 8 bytes. It is decoded first because it writes alpha 255,
    // which the alpha half then replaces.
    DecodeColourBlock(b + 8, false, px);
    if (format == GfxFormat::BC2)
    {
        for (int i = 0; i < 16; ++i)
        {
            // Two pixels share a byte, the even one in the low four bits. Multiplying by 17 maps
            // 15 to 255.
            uint8_t a = (b[i / 2] >> (4 * (i & 1))) & 15;
            px[i][3] = static_cast<uint8_t>(a * 17);
        }
        return;
    }
    uint8_t a[8];
    a[0] = b[0];
    a[1] = b[1];
    // The order of the two end values picks the mode. 210 and 70 give six blends, the first (6 *
    // 210 + 70) / 7 = 190; 50 and 100 give four, the first 60, plus fixed 0 and 255.
    if (a[0] > a[1])
        for (int i = 1; i < 7; ++i) a[i + 1] = static_cast<uint8_t>(((7 - i) * a[0] + i * a[1]) / 7);
    else
    {
        for (int i = 1; i < 5; ++i) a[i + 1] = static_cast<uint8_t>(((5 - i) * a[0] + i * a[1]) / 5);
        a[6] = 0;
        a[7] = 255;
    }
    uint64_t bits = 0;
    // Gathers 48 bits, three per pixel; pixel 15 uses bits 45 to 47.
    for (int i = 0; i < 6; ++i) bits |= static_cast<uint64_t>(b[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i) px[i][3] = a[(bits >> (3 * i)) & 7];
}
} // namespace

// The row pitch is the byte distance between rows of blocks and may include padding. The output is
// tightly packed, so rgba must hold width * height * 4 bytes.
bool DecodeBlockImage(GfxFormat format, const uint8_t* blocks, uint32_t rowPitch, int32_t width, int32_t height,
                      uint8_t* rgba)
{
    int32_t blockBytes = FormatBlockBytes(format);
    if (blockBytes == 0 || blocks == nullptr || rgba == nullptr || width <= 0 || height <= 0)
        return false;
    for (int32_t by = 0; by < (height + 3) / 4; ++by)
        for (int32_t bx = 0; bx < (width + 3) / 4; ++bx)
        {
            uint8_t px[16][4];
            DecodeBlock(format, blocks + static_cast<size_t>(by) * rowPitch + static_cast<size_t>(bx) * blockBytes, px);
            for (int i = 0; i < 16; ++i)
            {
                int32_t x = bx * 4 + (i & 3), y = by * 4 + (i >> 2);
                // Edge blocks can overhang the image: at width 5 the second block covers x 4 to 7,
                // and only x 4 is written.
                if (x < width && y < height)
                    std::memcpy(rgba + (static_cast<size_t>(y) * width + x) * 4, px[i], 4);
            }
        }
    return true;
}

GfxTextureDesc BackBufferDesc(int32_t width, int32_t height, uint32_t bindFlags)
{
    GfxTextureDesc desc;
    // Zero or negative sizes become 1, so the description never has an empty side.
    desc.width = width > 1 ? width : 1;
    desc.height = height > 1 ? height : 1;
    desc.format = GfxFormat::BGRA8;
    desc.bindFlags = bindFlags;
    return desc;
}

bool IsProgramText(const void* code, size_t size)
{
    static const char kHead[] = "#version";
    const size_t head = sizeof kHead - 1;
    if (code == nullptr || size < head || std::memcmp(code, kHead, head) != 0) return false;
    // A zero byte anywhere within size rejects the text, so size must not count a string's
    // terminator.
    return std::memchr(code, 0, size) == nullptr;
}

} // namespace gfx
