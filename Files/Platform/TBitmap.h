// TBitmap: images held as one device-independent bitmap block (a BMP file without its "BM"
// signature: a 52-byte header, then the pixels), and BitmapLoader, which wraps decoded RGBA
// pixels as such a block and hands out TBitmap copies of it.
#pragma once

#include <cstdint>

class CStream;

// Pixel formats by bits per pixel.
enum TBitmapType : int32_t
{
    BITMAP_TYPE_1 = 1,  // 1 bit
    BITMAP_TYPE_4 = 2,  // 4 bits
    BITMAP_TYPE_8 = 3,  // 8 bits (palette)
    BITMAP_TYPE_15 = 4, // 15 bits
    BITMAP_TYPE_16 = 5, // 16 bits
    BITMAP_TYPE_24 = 6, // 24 bits
    BITMAP_TYPE_32 = 7, // 32 bits (and anything else)
};

// Size of the block header; a block built here keeps its pixels at this offset.
constexpr int32_t BITMAP_BLOCK_HEADER = 52;
// What Load answers for a stream that does not start with "BM".
constexpr int32_t BITMAP_NOT_BMP = 0x4D42;

// The byte size of width x height 32-bit pixels, for every image made from a size: true with
// *bytes set when the sizes are not negative and the pixels, with a block header in front,
// fit in 2^31 - 1 bytes. A size beyond that is refused with one line on the debug console
// ("Image of W x H pixels is too large"); *bytes is then 0.
bool Bitmap_PixelBytes(int64_t width, int64_t height, int32_t* bytes);

// The type of a bits-per-pixel value, and the row stride of a type (rows are not padded).
int32_t Bitmap_TypeFromBits(int32_t bitsPerPixel);
int32_t Bitmap_Stride(int32_t type, int32_t width);

class IBitmap
{
  public:
    virtual ~IBitmap() = default;
    // Clears, then loads a BMP file from the stream: 0 when loaded or when the stream is
    // empty, BITMAP_NOT_BMP (nothing loaded) when it does not start with "BM", -1 (nothing
    // loaded) when the header or pixels do not fit in the stream.
    virtual int32_t Load(CStream* stream) = 0;
    virtual void SetWidth(int32_t width) = 0;
    virtual int32_t GetWidth() const = 0;
    virtual void SetHeight(int32_t height) = 0;
    virtual int32_t GetHeight() const = 0;
    virtual void SetType(int32_t type) = 0;
    virtual int32_t GetType() const = 0;
    // Allocates a cleared block (52 + stride x height bytes) when there is none; gives the
    // stride and the address of the row; answers the pixel pointer.
    virtual uint8_t* Lock(int32_t row, uint8_t** rowPointer, int32_t* stride) = 0;
    virtual void Unlock(void* token) = 0;
    // Clears, takes the other's width and height and a copy of its block, re-reads the header.
    virtual void Assign(const IBitmap* other) = 0;
    virtual void Clear() = 0;
    // The second data pointer, always null.
    virtual void* GetData2() const = 0;
    // Adopts a block (allocated with new uint8_t[]) without copying: 32-bit, the size from
    // its header, the pixels at its stored offset. A block too small for its header or
    // pixels is freed and the bitmap stays empty.
    virtual void Attach(uint8_t* block, int32_t size) = 0;
};

class TBitmap : public IBitmap
{
  public:
    TBitmap() = default;
    ~TBitmap() override;
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    // An empty 32-bit bitmap without a block.
    static TBitmap* Create();

    int32_t Load(CStream* stream) override;
    void SetWidth(int32_t width) override;
    int32_t GetWidth() const override { return width; }
    void SetHeight(int32_t height) override;
    int32_t GetHeight() const override { return height; }
    void SetType(int32_t type) override;
    int32_t GetType() const override { return type; }
    uint8_t* Lock(int32_t row, uint8_t** rowPointer, int32_t* stride) override;
    void Unlock(void*) override {}
    void Assign(const IBitmap* other) override;
    void Clear() override;
    void* GetData2() const override { return nullptr; }
    void Attach(uint8_t* block, int32_t size) override;

    const uint8_t* GetBlock() const { return block; }
    int32_t GetBlockSize() const { return blockSize; }
    // The pixels, rows top to bottom, GetStride() bytes apart; null without a block.
    uint8_t* GetPixels() const { return pixels; }
    int32_t GetStride() const { return stride; }
    int32_t GetChangeCount() const { return changes; }

  private:
    void ReadHeader();

    uint8_t* block = nullptr;
    uint8_t* pixels = nullptr;
    int32_t blockSize = 0;
    int32_t type = BITMAP_TYPE_32;
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;
    int32_t changes = -1;
};

class IBitmapLoader
{
  public:
    virtual ~IBitmapLoader() = default;
    virtual bool IsMultiImage() const = 0;
    virtual int32_t GetCount() const = 0;
    // A new 32-bit TBitmap holding a copy of the block (the caller deletes it); null for an
    // index outside 0..count-1.
    virtual TBitmap* GetBitmap(int32_t index) const = 0;
};

class BitmapLoader : public IBitmapLoader
{
  public:
    // Wraps width x height RGBA pixels (copied unchanged) as a 32-bit block. Sizes below 0
    // count as 0.
    BitmapLoader(const uint8_t* rgba, int32_t width, int32_t height);
    ~BitmapLoader() override;
    BitmapLoader(const BitmapLoader&) = delete;
    BitmapLoader& operator=(const BitmapLoader&) = delete;

    bool IsMultiImage() const override { return false; }
    int32_t GetCount() const override { return count; }
    TBitmap* GetBitmap(int32_t index) const override;

    const uint8_t* GetBlock() const { return block; }
    int32_t GetBlockSize() const { return blockSize; }

  private:
    uint8_t* block = nullptr;
    int32_t blockSize = 0;
    int32_t count = 1;
};

// A new 32-bit TBitmap of width x height pixels copied from rgba (4 bytes each, top row
// first); null for sizes below 1 or no pixels. The caller deletes it.
TBitmap* Bitmap_FromRGBA(const uint8_t* rgba, int32_t width, int32_t height);
