// Graphics_Bitmap32: CBitmap32, the working form of a frame or background image: 32-bit
// pixels with alpha in the top byte, and the operations that sprite and background creation
// need (background removal, edge bleeding and smoothing, alpha from another image, resizing,
// gradients).
#pragma once

#include <cstdint>
#include <memory>

class TBitmap;

// The smallest box holding every solid pixel, inclusive.
struct CBitmap32Rect
{
    int32_t left, top, right, bottom;
};

// The pixel descriptor: byte size and the pixels.
struct CBitmap32Data
{
    int32_t size;
    uint32_t* pixels;
};

// Mixes each of the three colour bytes of two engine colours as b1 x (1 - t) + b2 x t,
// rounded to the nearest integer.
int32_t Bitmap_LerpColour(int32_t colour1, int32_t colour2, double t);

// Pixels are 32-bit little-endian words, rows top to bottom. Alpha is always the top byte; a
// pixel whose alpha is 0 is transparent, any other alpha is solid for masks and boxes. The
// three colour bytes keep their source's order: images converted from a bitmap keep the
// bitmap's order (decoded images: red, green, blue, alpha in memory), while the filled and
// gradient forms hold engine colours as 0xAARRGGBB (blue first in memory). IsBlueFirst tells
// which; CopyRGBA gives the pixels as red, green, blue, alpha in memory either way (textures
// and PNG files take that order).
class CBitmap32
{
  public:
    // Filled: sizes below 1 become 1; every pixel opaque with the engine colour
    // (r + g*256 + b*65536 becomes 0xFFRRGGBB).
    CBitmap32(int32_t width, int32_t height, int32_t colour);
    // From a TBitmap. keepAlpha false: 24- and 32-bit bitmaps give their three colour bytes
    // with alpha 255, other types an invalid image. keepAlpha true: only 32-bit bitmaps, with
    // their alpha. Then RemoveBackground when removeBack, and SmoothEdges when both are set.
    // Null gives an invalid image.
    CBitmap32(const TBitmap* bitmap, bool removeBack, bool smooth, bool keepAlpha = false);
    // Decoded pixels taken over as they are, without a copy: rgba holds width x height pixels
    // as red, green, blue, alpha in memory, allocated with new uint8_t[]; the image owns and
    // frees it. The same forms as from a 32-bit TBitmap: keepAlpha false makes every pixel
    // opaque; then RemoveBackground when removeBack, and SmoothEdges when both are set. No
    // pixels, or a size below 1 or too large to hold, gives an invalid image (rgba is freed).
    CBitmap32(std::unique_ptr<uint8_t[]> rgba, int32_t width, int32_t height, bool removeBack, bool smooth,
              bool keepAlpha);
    // A copy (invalid when the source is null or invalid).
    explicit CBitmap32(const CBitmap32* source);
    // The rectangle of a valid source; invalid unless it lies wholly inside the source and is
    // not empty.
    CBitmap32(const CBitmap32* source, int32_t x, int32_t y, int32_t width, int32_t height);
    // Gradient of kind 0..5 between two engine colours (other kinds: black, opaque).
    CBitmap32(int32_t width, int32_t height, int32_t colour1, int32_t colour2, int32_t kind);
    virtual ~CBitmap32();
    CBitmap32(const CBitmap32&) = delete;
    CBitmap32& operator=(const CBitmap32&) = delete;

    // Takes the other's validity, size, byte order and a copy of its pixels.
    void Assign(const CBitmap32* other);
    // (width - 1, height - 1, 0, 0) when no pixel is solid; all zero when invalid or empty.
    CBitmap32Rect GetOpaqueRect() const;
    // Every pixel with the RGB of the bottom-left pixel gets alpha 0; then BleedEdges.
    void RemoveBackground();
    // Transparent pixels next to a solid one take its RGB (left, right, up, down; first wins),
    // row by row, seeing the changes made before them.
    void BleedEdges();
    // For every transparent pixel, each pixel of its 3 x 3 neighbourhood with alpha 0x20 or
    // more loses 0x20 of alpha (once per transparent neighbour).
    void SmoothEdges();
    // Over the overlap, alpha = min(alpha, (r + g + b) / 3 of the other's pixel).
    void SetAlphaFrom(const CBitmap32* other);
    // Nearest-neighbour resampling; nothing when invalid, unchanged, or a size below 1.
    void Resize(int32_t width, int32_t height);
    // A new 32-bit TBitmap holding the words in little-endian order (caller deletes); null
    // when invalid.
    TBitmap* CreateTBitmap() const;
    CBitmap32Data GetData() const { return {byteSize, pixels}; }
    int32_t GetWidth() const { return width; }
    int32_t GetHeight() const { return height; }
    bool IsValid() const { return valid; }
    bool IsBlueFirst() const { return blueFirst; }
    // width x height x 4 bytes: red, green, blue, alpha in memory.
    void CopyRGBA(uint8_t* out) const;

  private:
    void Allocate(int32_t w, int32_t h);
    void FromTBitmap(const TBitmap* bitmap, bool keepAlpha);
    void Release();

    bool valid = false;
    bool blueFirst = false;
    int32_t width = 0;
    int32_t height = 0;
    int32_t byteSize = 0;
    uint8_t* storage = nullptr; // the owned block (new uint8_t[]) that pixels lie in
    uint32_t* pixels = nullptr;
};

// A bitmap of width x height RGBA pixels (red first in memory), through the bitmap block
// route (BitmapLoader, TBitmap) the decoders' callers take. Never null; invalid for sizes
// below 1 or no pixels.
CBitmap32* Bitmap32_FromRGBA(const uint8_t* rgba, int32_t width, int32_t height, bool removeBack, bool smooth,
                             bool keepAlpha);
