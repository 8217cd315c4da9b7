// TBitmap: images held as one bitmap block, and BitmapLoader, which wraps decoded pixels.
#include "Files/Platform/TBitmap.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Files/Support/Support_Console.h"
#include "Files/Support/Support_Stream.h"

namespace
{
uint32_t ReadLE32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
uint16_t ReadLE16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
void WriteLE32(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}
void WriteLE16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

// The 52-byte header of a 32-bit block with its pixels at offset 52.
void WriteHeader32(uint8_t* block, int32_t blockSize, int32_t width, int32_t height)
{
    std::memset(block, 0, BITMAP_BLOCK_HEADER);
    WriteLE32(block + 0, static_cast<uint32_t>(blockSize));
    WriteLE32(block + 8, BITMAP_BLOCK_HEADER);
    WriteLE32(block + 12, 40);
    WriteLE32(block + 16, static_cast<uint32_t>(width));
    WriteLE32(block + 20, static_cast<uint32_t>(height));
    WriteLE16(block + 24, 1);
    WriteLE16(block + 26, 32);
}
} // namespace

bool Bitmap_PixelBytes(int64_t width, int64_t height, int32_t* bytes)
{
    if (bytes) *bytes = 0;
    if (width < 0 || height < 0) return false;
    // Compared by division, so that nothing is multiplied before it is known to fit.
    constexpr int64_t limit = (INT32_MAX - BITMAP_BLOCK_HEADER) / 4;
    if (width != 0 && height != 0 && width > limit / height)
    {
        DebugConsole->Printf("Image of %lld x %lld pixels is too large\n", static_cast<long long>(width),
                             static_cast<long long>(height));
        return false;
    }
    if (bytes) *bytes = static_cast<int32_t>(width * height * 4);
    return true;
}

int32_t Bitmap_TypeFromBits(int32_t bits)
{
    switch (bits)
    {
    case 1: return BITMAP_TYPE_1;
    case 4: return BITMAP_TYPE_4;
    case 8: return BITMAP_TYPE_8;
    case 15: return BITMAP_TYPE_15;
    case 16: return BITMAP_TYPE_16;
    case 24: return BITMAP_TYPE_24;
    default: return BITMAP_TYPE_32;
    }
}

int32_t Bitmap_Stride(int32_t type, int32_t width)
{
    const int64_t w = std::max(width, 0);
    int64_t s;
    switch (type)
    {
    case BITMAP_TYPE_1: s = w / 8; break;
    case BITMAP_TYPE_4: s = w / 2; break;
    case BITMAP_TYPE_8: s = w; break;
    case BITMAP_TYPE_15:
    case BITMAP_TYPE_16: s = w * 2; break;
    case BITMAP_TYPE_24: s = w * 3; break;
    default: s = w * 4; break;
    }
    return static_cast<int32_t>(std::min<int64_t>(s, INT32_MAX));
}

// ---------------------------------------------------------------------------------------------
// TBitmap

TBitmap::~TBitmap() { delete[] block; }

TBitmap* TBitmap::Create() { return new TBitmap(); }

void TBitmap::SetWidth(int32_t w)
{
    width = w;
    stride = Bitmap_Stride(type, width);
    ++changes;
}

void TBitmap::SetHeight(int32_t h)
{
    height = h;
    stride = Bitmap_Stride(type, width);
    ++changes;
}

void TBitmap::SetType(int32_t t)
{
    type = t;
    stride = Bitmap_Stride(type, width);
    ++changes;
}

void TBitmap::Clear()
{
    delete[] block;
    block = nullptr;
    pixels = nullptr;
    blockSize = 0;
    ++changes;
}

uint8_t* TBitmap::Lock(int32_t row, uint8_t** rowPointer, int32_t* strideOut)
{
    if (!block)
    {
        const int64_t bytes = static_cast<int64_t>(stride) * std::max(height, 0);
        if (bytes + BITMAP_BLOCK_HEADER > INT32_MAX) return nullptr;
        blockSize = static_cast<int32_t>(bytes + BITMAP_BLOCK_HEADER);
        block = new uint8_t[static_cast<size_t>(blockSize)]();
        WriteHeader32(block, blockSize, width, height);
        WriteLE16(block + 26, static_cast<uint16_t>(type == BITMAP_TYPE_24 ? 24 : type == BITMAP_TYPE_8 ? 8 : 32));
        pixels = block + BITMAP_BLOCK_HEADER;
    }
    if (strideOut) *strideOut = stride;
    if (rowPointer)
        *rowPointer = (row >= 0 && row < height) ? pixels + static_cast<int64_t>(row) * stride : nullptr;
    return pixels;
}

void TBitmap::ReadHeader()
{
    // Pixel offset, width, height and bits per pixel of a block laid out as a BMP file
    // without its signature; the pixels must lie inside the block.
    pixels = nullptr;
    if (!block || blockSize < BITMAP_BLOCK_HEADER) return;
    const int64_t offset = static_cast<int64_t>(ReadLE32(block + 8)) - 2;
    width = static_cast<int32_t>(ReadLE32(block + 16));
    height = static_cast<int32_t>(ReadLE32(block + 20));
    type = Bitmap_TypeFromBits(ReadLE16(block + 26));
    stride = Bitmap_Stride(type, width);
    const int64_t bytes = static_cast<int64_t>(stride) * height;
    if (width < 0 || height < 0 || offset < 0 || offset + bytes > blockSize)
    {
        width = height = stride = 0;
        return;
    }
    pixels = block + offset;
}

void TBitmap::Assign(const IBitmap* other)
{
    Clear();
    if (!other) return;
    width = other->GetWidth();
    height = other->GetHeight();
    const auto* t = dynamic_cast<const TBitmap*>(other);
    if (t && t->block)
    {
        blockSize = t->blockSize;
        block = new uint8_t[static_cast<size_t>(blockSize)];
        std::memcpy(block, t->block, static_cast<size_t>(blockSize));
        pixels = block + (t->pixels - t->block);
        type = t->type;
        stride = t->stride;
    }
    else
    {
        type = other->GetType();
        stride = Bitmap_Stride(type, width);
    }
}

void TBitmap::Attach(uint8_t* newBlock, int32_t size)
{
    Clear();
    if (!newBlock) return;
    if (size < BITMAP_BLOCK_HEADER)
    {
        delete[] newBlock;
        return;
    }
    const int64_t offset = ReadLE32(newBlock + 8);
    const int32_t w = static_cast<int32_t>(ReadLE32(newBlock + 16));
    const int32_t h = static_cast<int32_t>(ReadLE32(newBlock + 20));
    int32_t bytes = 0;
    if (offset > size || !Bitmap_PixelBytes(w, h, &bytes) || bytes > size - offset)
    {
        delete[] newBlock;
        return;
    }
    block = newBlock;
    blockSize = size;
    pixels = block + offset;
    width = w;
    height = h;
    type = BITMAP_TYPE_32;
    stride = w * 4;
}

int32_t TBitmap::Load(CStream* stream)
{
    Clear();
    if (!stream) return 0;
    const int64_t size = stream->GetSize();
    if (size == 0) return 0;
    uint8_t signature[2] = {0, 0};
    stream->Seek(0, 0);
    if (stream->ReadBytes(signature, 2) != 2 || ReadLE16(signature) != 0x4D42) return BITMAP_NOT_BMP;
    if (size - 2 < BITMAP_BLOCK_HEADER || size > INT32_MAX) return -1;

    blockSize = static_cast<int32_t>(size - 2);
    block = new uint8_t[static_cast<size_t>(blockSize)];
    if (stream->ReadBytes(block, blockSize) != blockSize)
    {
        Clear();
        return -1;
    }
    ReadHeader();
    if (!pixels)
    {
        Clear();
        return -1;
    }
    // Rows are stored bottom to top: the first row in memory becomes the top row.
    std::vector<uint8_t> swap(static_cast<size_t>(stride));
    for (int32_t i = 0; i < height - 1 - i; ++i)
    {
        uint8_t* a = pixels + static_cast<int64_t>(i) * stride;
        uint8_t* b = pixels + static_cast<int64_t>(height - 1 - i) * stride;
        std::memcpy(swap.data(), a, swap.size());
        std::memcpy(a, b, swap.size());
        std::memcpy(b, swap.data(), swap.size());
    }
    if (type == BITMAP_TYPE_8)
    {
        // Palette entries (blue, green, red, reserved) follow the header; a byte naming an
        // entry outside the block reads as black.
        const int64_t count = static_cast<int64_t>(width) * height;
        int32_t bytes = 0;
        if (!Bitmap_PixelBytes(width, height, &bytes))
        {
            Clear();
            return -1;
        }
        const int64_t newSize = BITMAP_BLOCK_HEADER + static_cast<int64_t>(bytes);
        auto* expanded = new uint8_t[static_cast<size_t>(newSize)];
        std::memcpy(expanded, block, BITMAP_BLOCK_HEADER);
        WriteLE16(expanded + 26, 32);
        WriteLE32(expanded + 8, BITMAP_BLOCK_HEADER);
        for (int64_t i = 0; i < count; ++i)
        {
            const int64_t at = BITMAP_BLOCK_HEADER + static_cast<int64_t>(pixels[i]) * 4;
            const uint32_t entry = at + 4 <= blockSize ? ReadLE32(block + at) : 0;
            WriteLE32(expanded + BITMAP_BLOCK_HEADER + i * 4, 0xFF000000u | entry);
        }
        delete[] block;
        block = expanded;
        blockSize = static_cast<int32_t>(newSize);
        pixels = block + BITMAP_BLOCK_HEADER;
        type = BITMAP_TYPE_32;
        stride = width * 4;
    }
    ++changes;
    return 0;
}

// ---------------------------------------------------------------------------------------------
// BitmapLoader

BitmapLoader::BitmapLoader(const uint8_t* rgba, int32_t width, int32_t height)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    int32_t bytes = 0;
    if (!Bitmap_PixelBytes(width, height, &bytes)) width = height = 0;
    blockSize = BITMAP_BLOCK_HEADER + bytes;
    block = new uint8_t[static_cast<size_t>(blockSize)]();
    WriteHeader32(block, blockSize, width, height);
    if (rgba && blockSize > BITMAP_BLOCK_HEADER)
        std::memcpy(block + BITMAP_BLOCK_HEADER, rgba, static_cast<size_t>(blockSize - BITMAP_BLOCK_HEADER));
}

BitmapLoader::~BitmapLoader() { delete[] block; }

TBitmap* BitmapLoader::GetBitmap(int32_t index) const
{
    if (index < 0 || index >= count || !block) return nullptr;
    auto* copy = new uint8_t[static_cast<size_t>(blockSize)];
    std::memcpy(copy, block, static_cast<size_t>(blockSize));
    TBitmap* bitmap = TBitmap::Create();
    bitmap->Attach(copy, blockSize);
    return bitmap;
}

TBitmap* Bitmap_FromRGBA(const uint8_t* rgba, int32_t width, int32_t height)
{
    int32_t bytes = 0;
    if (!rgba || width < 1 || height < 1 || !Bitmap_PixelBytes(width, height, &bytes)) return nullptr;
    TBitmap* bitmap = TBitmap::Create();
    bitmap->SetType(BITMAP_TYPE_32);
    bitmap->SetWidth(width);
    bitmap->SetHeight(height);
    int32_t stride = 0;
    uint8_t* pixels = bitmap->Lock(0, nullptr, &stride);
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(pixels + static_cast<int64_t>(y) * stride, rgba + static_cast<int64_t>(y) * width * 4,
                    static_cast<size_t>(width) * 4);
    bitmap->Unlock(nullptr);
    return bitmap;
}
