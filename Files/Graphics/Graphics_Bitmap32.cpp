// Graphics_Bitmap32: the 32-bit working image of frames and backgrounds and its operations.
#include "Files/Graphics/Graphics_Bitmap32.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>

#include "Files/Platform/TBitmap.h"

namespace
{
// Holds an image as one 32-bit word per pixel, alpha in the top byte, and builds, copies, keys,
// softens, masks and resizes it. Constructors go through Allocate or take over a ready buffer; if
// either is refused the image stays invalid, and the operations then do nothing or return an empty
// result. Two channel orders exist: images filled from a colour have blue in the low byte and set
// blueFirst, while those read from bitmaps or RGBA bytes keep the source's first byte there.
// Copies carry the flag along, and CopyRGBA uses it to put red first.
constexpr uint32_t kAlphaMask = 0xFF000000u;
constexpr uint32_t kColourMask = 0x00FFFFFFu;

// Any alpha above 0 counts as solid, even 1.
bool Solid(uint32_t pixel) { return (pixel & kAlphaMask) != 0; }

// Engine colour (red in the low byte) as an opaque 0xFFRRGGBB word.
uint32_t OpaqueWord(int32_t colour)
{
    const uint32_t c = static_cast<uint32_t>(colour);
    // Swaps the outer two channels: 0x332211, with red 0x11, becomes 0xFF112233.
    return kAlphaMask | (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}

uint32_t ReadLE32(const uint8_t* p)
{
    // Built byte by byte, so the result depends neither on the alignment of p nor on the machine's
    // byte order.
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
} // namespace

// Mixes each of the three colour bytes on its own; t 0 gives colour1 and t 1 gives colour2. Halves
// round away from zero, so 0 and 255 at 0.5 give 128. A t outside 0..1 is not refused, but the
// clamp keeps each result within its byte. The top byte of the result is 0.
int32_t Bitmap_LerpColour(int32_t colour1, int32_t colour2, double t)
{
    int32_t result = 0;
    for (int shift = 0; shift < 24; shift += 8)
    {
        const double a = static_cast<double>(colour1 >> shift & 0xFF);
        const double b = static_cast<double>(colour2 >> shift & 0xFF);
        const double mixed = std::clamp(std::round(a * (1.0 - t) + b * t), 0.0, 255.0);
        result |= static_cast<int32_t>(mixed) << shift;
    }
    return result;
}

void CBitmap32::Allocate(int32_t w, int32_t h)
{
    // The old image goes first, so a refused size leaves an empty, invalid image rather than the
    // former one. blueFirst is not touched here; callers set it themselves.
    Release();
    int32_t bytes = 0;
    if (w < 1 || h < 1 || !Bitmap_PixelBytes(w, h, &bytes)) return;
    width = w;
    height = h;
    byteSize = bytes;
    // The trailing parentheses zero the buffer, so a new image starts fully transparent.
    storage = new uint8_t[static_cast<size_t>(bytes)]();
    pixels = reinterpret_cast<uint32_t*>(storage);
    valid = true;
}

void CBitmap32::Release()
{
    // Memory is freed through storage, the type it was allocated as; pixels is only a view of the
    // same bytes.
    delete[] storage;
    storage = nullptr;
    pixels = nullptr;
    valid = false;
    width = height = byteSize = 0;
}

CBitmap32::~CBitmap32() { delete[] storage; }

CBitmap32::CBitmap32(int32_t w, int32_t h, int32_t colour)
{
    // Sizes below 1 are raised to 1, yet Allocate can still refuse a size that is too large, hence
    // the test before the fill.
    Allocate(std::max(w, 1), std::max(h, 1));
    blueFirst = true;
    if (valid) std::fill(pixels, pixels + static_cast<int64_t>(width) * height, OpaqueWord(colour));
}

void CBitmap32::FromTBitmap(const TBitmap* bitmap, bool keepAlpha)
{
    if (!bitmap || !bitmap->GetPixels()) return;
    const int32_t type = bitmap->GetType();
    const bool rgb24 = type == BITMAP_TYPE_24;
    // 32-bit bitmaps are accepted in both modes. A 24-bit one has no alpha to keep, so it is taken
    // only when keepAlpha is false; in other cases the image is left as it was.
    if (type != BITMAP_TYPE_32 && (keepAlpha || !rgb24)) return;
    const int32_t w = bitmap->GetWidth(), h = bitmap->GetHeight();
    Allocate(w, h);
    if (!valid) return;
    const int32_t stride = bitmap->GetStride();
    for (int32_t y = 0; y < h; ++y)
    {
        // Source rows are stepped by the stride, which may exceed the pixel data of a row, while
        // the rows written here are packed at w words each.
        const uint8_t* row = bitmap->GetPixels() + static_cast<int64_t>(y) * stride;
        uint32_t* out = pixels + static_cast<int64_t>(y) * w;
        for (int32_t x = 0; x < w; ++x)
        {
            if (rgb24)
            {
                const uint8_t* p = row + x * 3;
                out[x] = kAlphaMask | p[0] | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16;
            }
            else
            {
                const uint32_t word = ReadLE32(row + static_cast<int64_t>(x) * 4);
                // Without keepAlpha each pixel is made opaque, whatever its fourth byte held.
                out[x] = keepAlpha ? word : (word | kAlphaMask);
            }
        }
    }
}

CBitmap32::CBitmap32(const TBitmap* bitmap, bool removeBack, bool smooth, bool keepAlpha)
{
    FromTBitmap(bitmap, keepAlpha);
    if (!valid) return;
    // smooth has an effect only together with removeBack, since smoothing works from the clear
    // pixels.
    if (removeBack)
    {
        RemoveBackground();
        if (smooth) SmoothEdges();
    }
}

CBitmap32::CBitmap32(std::unique_ptr<uint8_t[]> rgba, int32_t w, int32_t h, bool removeBack, bool smooth,
                     bool keepAlpha)
{
    // The bytes red, green, blue, alpha are read in place as the little-endian word the
    // TBitmap forms build from them.
    static_assert(std::endian::native == std::endian::little, "decoded pixels are taken as little-endian words");
    int32_t bytes = 0;
    if (!rgba || w < 1 || h < 1 || !Bitmap_PixelBytes(w, h, &bytes)) return;
    // Ownership passes only after all checks; on an earlier return the unique_ptr frees the bytes.
    // The buffer must hold the full w by h pixels, as its length cannot be checked here.
    storage = rgba.release();
    pixels = reinterpret_cast<uint32_t*>(storage);
    width = w;
    height = h;
    byteSize = bytes;
    valid = true;
    if (!keepAlpha)
        for (int64_t i = 0; i < static_cast<int64_t>(w) * h; ++i)
            pixels[i] |= kAlphaMask;
    if (removeBack)
    {
        RemoveBackground();
        if (smooth) SmoothEdges();
    }
}

CBitmap32::CBitmap32(const CBitmap32* source) { Assign(source); }

CBitmap32::CBitmap32(const CBitmap32* source, int32_t x, int32_t y, int32_t w, int32_t h)
{
    if (!source || !source->valid || x < 0 || y < 0 || w < 1 || h < 1) return;
    // The area must lie wholly inside the source and is not clipped: x 8 with w 3 on a width of 10
    // leaves this image invalid. The sums are 64-bit so that large arguments cannot wrap past the
    // test.
    if (static_cast<int64_t>(x) + w > source->width || static_cast<int64_t>(y) + h > source->height) return;
    Allocate(w, h);
    if (!valid) return;
    blueFirst = source->blueFirst;
    for (int32_t row = 0; row < h; ++row)
        std::memcpy(pixels + static_cast<int64_t>(row) * w,
                    source->pixels + static_cast<int64_t>(y + row) * source->width + x,
                    static_cast<size_t>(w) * 4);
}

CBitmap32::CBitmap32(int32_t w, int32_t h, int32_t colour1, int32_t colour2, int32_t kind)
{
    w = std::max(w, 1);
    h = std::max(h, 1);
    Allocate(w, h);
    blueFirst = true;
    if (!valid) return;
    // Opaque black is what remains when kind is none of 0..5.
    std::fill(pixels, pixels + static_cast<int64_t>(w) * h, kAlphaMask);
    auto set = [&](int32_t x, int32_t y, double t) {
        pixels[static_cast<int64_t>(y) * w + x] = OpaqueWord(Bitmap_LerpColour(colour1, colour2, t));
    };
    const double half = std::min(w, h) / 2.0;
    switch (kind)
    {
    case 0:
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) set(x, y, static_cast<double>(x) / w);
        break;
    case 1:
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) set(x, y, static_cast<double>(y) / h);
        break;
    case 2:
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                set(x, y, std::min({x, w - 1 - x, y, h - 1 - y}) / half);
        break;
    case 3:
    {
        std::fill(pixels, pixels + static_cast<int64_t>(w) * h, OpaqueWord(colour1));
        const double cx = w / 2.0, cy = h / 2.0;
        // Ellipses are painted from the outside in, each one pixel smaller per side and drawn over
        // the last, so a pixel keeps the colour of the innermost ellipse that contains it. The
        // corners stay colour1. An 8 by 8 image uses t 0, 0.25, 0.5 and 0.75.
        for (int32_t t = 0; t < half; ++t)
        {
            const double a = (w - 2.0 * t) / 2.0, b = (h - 2.0 * t) / 2.0;
            if (a <= 0 || b <= 0) break;
            for (int32_t y = t; y < h - t; ++y)
                for (int32_t x = t; x < w - t; ++x)
                {
                    const double dx = (x - cx) / a, dy = (y - cy) / b;
                    if (dx * dx + dy * dy <= 1.0) set(x, y, t / half);
                }
        }
        break;
    }
    case 4:
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) set(x, y, std::min(x, w - 1 - x) / (w / 2.0));
        break;
    case 5:
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) set(x, y, std::min(y, h - 1 - y) / (h / 2.0));
        break;
    default: break;
    }
}

void CBitmap32::Assign(const CBitmap32* other)
{
    // Assigning to itself has to stop here, because Release would free the very pixels about to be
    // copied.
    if (other == this) return;
    Release();
    if (!other || !other->valid) return;
    Allocate(other->width, other->height);
    if (!valid) return;
    blueFirst = other->blueFirst;
    std::memcpy(pixels, other->pixels, static_cast<size_t>(byteSize));
}

CBitmap32Rect CBitmap32::GetOpaqueRect() const
{
    if (!valid || width < 1 || height < 1) return {0, 0, 0, 0};
    // Starts inverted so that the first solid pixel sets all four sides; right and bottom are
    // inclusive. With no solid pixel it is returned that way: an 8 by 4 image gives left 7, top 3,
    // right 0, bottom 0.
    CBitmap32Rect r{width - 1, height - 1, 0, 0};
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            if (Solid(pixels[static_cast<int64_t>(y) * width + x]))
            {
                r.left = std::min(r.left, x);
                r.top = std::min(r.top, y);
                r.right = std::max(r.right, x);
                r.bottom = std::max(r.bottom, y);
            }
    return r;
}

void CBitmap32::RemoveBackground()
{
    if (!valid) return;
    // The first pixel of the last row names the background colour. Alpha is left out of the
    // comparison, so pixels of that colour match whatever their opacity.
    const uint32_t back = pixels[static_cast<int64_t>(height - 1) * width] & kColourMask;
    const int64_t n = static_cast<int64_t>(width) * height;
    for (int64_t i = 0; i < n; ++i)
        if ((pixels[i] & kColourMask) == back) pixels[i] &= kColourMask;
    BleedEdges();
}

// Gives each clear pixel beside a solid one that neighbour's colour, so that texture filtering
// does not blend the removed background into the edge. Left is tried first, then right, up and
// down.
void CBitmap32::BleedEdges()
{
    if (!valid) return;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
        {
            uint32_t& p = pixels[static_cast<int64_t>(y) * width + x];
            if (Solid(p)) continue;
            const int32_t nx[4] = {x - 1, x + 1, x, x};
            const int32_t ny[4] = {y, y, y - 1, y + 1};
            for (int k = 0; k < 4; ++k)
            {
                if (nx[k] < 0 || nx[k] >= width || ny[k] < 0 || ny[k] >= height) continue;
                const uint32_t q = pixels[static_cast<int64_t>(ny[k]) * width + nx[k]];
                if (Solid(q))
                {
                    // Alpha stays 0, so the pixel does not count as solid for those visited later
                    // and the colour spreads by one pixel only.
                    p = q & kColourMask;
                    break;
                }
            }
        }
}

// Each clear pixel takes 0x20 of alpha from every pixel in the 3 by 3 block around it, and the
// losses add up. An opaque pixel on a straight edge has three clear neighbours and drops from 0xFF
// to 0x9F.
void CBitmap32::SmoothEdges()
{
    if (!valid) return;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
        {
            if (Solid(pixels[static_cast<int64_t>(y) * width + x])) continue;
            for (int32_t yy = std::max(y - 1, 0); yy <= std::min(y + 1, height - 1); ++yy)
                for (int32_t xx = std::max(x - 1, 0); xx <= std::min(x + 1, width - 1); ++xx)
                {
                    uint32_t& q = pixels[static_cast<int64_t>(yy) * width + xx];
                    // The test keeps the subtraction from wrapping below zero. An opaque pixel can
                    // fall no lower than 0x1F, so it does not turn clear during the scan; one that
                    // started at 0x40 can reach 0 and is then treated as clear if visited later.
                    if ((q >> 24) >= 0x20) q -= 0x20000000u;
                }
        }
}

void CBitmap32::SetAlphaFrom(const CBitmap32* other)
{
    if (!valid || !other || !other->valid) return;
    // Only the area common to both images changes; pixels outside it keep their alpha.
    const int32_t w = std::min(width, other->width), h = std::min(height, other->height);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
        {
            uint32_t& p = pixels[static_cast<int64_t>(y) * width + x];
            const uint32_t q = other->pixels[static_cast<int64_t>(y) * other->width + x];
            const uint32_t grey = ((q & 0xFF) + (q >> 8 & 0xFF) + (q >> 16 & 0xFF)) / 3;
            // Brightness acts as a mask that can lower alpha but not raise it. A mask pixel of 30,
            // 60, 90 averages 60, so alpha 255 becomes 60 and alpha 40 stays. The average is the
            // same in either channel order, and the mask's own alpha is ignored.
            const uint32_t alpha = std::min(p >> 24, grey);
            p = (p & kColourMask) | alpha << 24;
        }
}

void CBitmap32::Resize(int32_t w, int32_t h)
{
    int32_t bytes = 0;
    // An unusable size leaves the present image intact, unlike Allocate, which would drop it.
    if (!valid || (w == width && h == height) || w < 1 || h < 1 || !Bitmap_PixelBytes(w, h, &bytes)) return;
    auto* resizedStorage = new uint8_t[static_cast<size_t>(bytes)];
    auto* resized = reinterpret_cast<uint32_t*>(resizedStorage);
    for (int32_t y = 0; y < h; ++y)
    {
        // Picks the nearest source pixel at or before the scaled position, without blending: going
        // from 4 columns to 2 takes columns 0 and 2, and from 2 to 4 takes 0, 0, 1, 1. The 64-bit
        // product avoids overflow.
        const int64_t sy = static_cast<int64_t>(y) * height / h;
        for (int32_t x = 0; x < w; ++x)
        {
            const int64_t sx = static_cast<int64_t>(x) * width / w;
            resized[static_cast<int64_t>(y) * w + x] = pixels[sy * width + sx];
        }
    }
    // The old pixels can go only now, as the loop above was still reading them.
    delete[] storage;
    storage = resizedStorage;
    pixels = resized;
    width = w;
    height = h;
    byteSize = bytes;
}

// Writes the words low byte first without looking at blueFirst, so a blue-first image passes blue
// as the first byte. The caller owns the result, which is null for an invalid image.
TBitmap* CBitmap32::CreateTBitmap() const
{
    if (!valid) return nullptr;
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[static_cast<size_t>(byteSize)]);
    for (int64_t i = 0; i < static_cast<int64_t>(width) * height; ++i)
    {
        const uint32_t v = pixels[i];
        bytes[i * 4 + 0] = static_cast<uint8_t>(v);
        bytes[i * 4 + 1] = static_cast<uint8_t>(v >> 8);
        bytes[i * 4 + 2] = static_cast<uint8_t>(v >> 16);
        bytes[i * 4 + 3] = static_cast<uint8_t>(v >> 24);
    }
    BitmapLoader loader(bytes.get(), width, height);
    return loader.GetBitmap(0);
}

// The caller's buffer must have room for width * height * 4 bytes. It is left untouched when the
// image is invalid.
void CBitmap32::CopyRGBA(uint8_t* out) const
{
    if (!valid || !out) return;
    for (int64_t i = 0; i < static_cast<int64_t>(width) * height; ++i)
    {
        const uint32_t v = pixels[i];
        const uint8_t b0 = static_cast<uint8_t>(v), b2 = static_cast<uint8_t>(v >> 16);
        // A blue-first word has red in its third byte, so the outer bytes are swapped to keep the
        // output in red, green, blue, alpha order.
        out[i * 4 + 0] = blueFirst ? b2 : b0;
        out[i * 4 + 1] = static_cast<uint8_t>(v >> 8);
        out[i * 4 + 2] = blueFirst ? b0 : b2;
        out[i * 4 + 3] = static_cast<uint8_t>(v >> 24);
    }
}

CBitmap32* Bitmap32_FromRGBA(const uint8_t* rgba, int32_t width, int32_t height, bool removeBack, bool smooth,
                             bool keepAlpha)
{
    // Bad input gives a new invalid image rather than null, so the caller has an object to delete
    // in either case.
    if (!rgba || width < 1 || height < 1) return new CBitmap32(static_cast<const TBitmap*>(nullptr), false, false);
    BitmapLoader loader(rgba, width, height);
    std::unique_ptr<TBitmap> bitmap(loader.GetBitmap(0));
    return new CBitmap32(bitmap.get(), removeBack, smooth, keepAlpha);
}
