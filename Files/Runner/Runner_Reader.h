// Runner_Reader: the bounds-checked little-endian reader every game-data loader reads through.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// A view of a loaded image. Every read names an offset from the image's start and fails,
// leaving the output untouched, when any byte it needs lies outside the image.
struct GameDataReader
{
    const uint8_t* base = nullptr;
    size_t size = 0;
    uint8_t* writable = nullptr; // set when the image may be patched in place

    GameDataReader() = default;
    GameDataReader(const uint8_t* data, size_t length) : base(data), size(length) {}
    GameDataReader(uint8_t* data, size_t length) : base(data), size(length), writable(data) {}

    // Whether length bytes from offset lie inside the image (no overflow).
    bool Has(uint64_t offset, uint64_t length) const
    {
        return base && offset <= size && length <= size - offset;
    }
    bool U8(uint64_t offset, uint8_t* out) const
    {
        if (!Has(offset, 1)) return false;
        *out = base[offset];
        return true;
    }
    bool U16(uint64_t offset, uint16_t* out) const
    {
        if (!Has(offset, 2)) return false;
        const uint8_t* p = base + offset;
        *out = static_cast<uint16_t>(p[0] | (p[1] << 8));
        return true;
    }
    bool I16(uint64_t offset, int16_t* out) const
    {
        uint16_t v;
        if (!U16(offset, &v)) return false;
        *out = static_cast<int16_t>(v);
        return true;
    }
    bool U32(uint64_t offset, uint32_t* out) const
    {
        if (!Has(offset, 4)) return false;
        const uint8_t* p = base + offset;
        *out = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
               (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
        return true;
    }
    bool I32(uint64_t offset, int32_t* out) const
    {
        uint32_t v;
        if (!U32(offset, &v)) return false;
        *out = static_cast<int32_t>(v);
        return true;
    }
    bool F32(uint64_t offset, float* out) const
    {
        uint32_t v;
        if (!U32(offset, &v)) return false;
        std::memcpy(out, &v, sizeof v);
        return true;
    }
    // (high word << 32) | the low word sign-extended, as the general information builds it.
    bool I64Split(uint64_t offset, int64_t* out) const
    {
        uint32_t low, high;
        if (!U32(offset, &low) || !U32(offset + 4, &high)) return false;
        uint64_t lowExtended = static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(low)));
        *out = static_cast<int64_t>((static_cast<uint64_t>(high) << 32) | lowExtended);
        return true;
    }
    // Patches a word of a writable image; false outside it or on a read-only view.
    bool SetU32(uint64_t offset, uint32_t value) const
    {
        if (!writable || !Has(offset, 4)) return false;
        uint8_t* p = writable + offset;
        p[0] = static_cast<uint8_t>(value);
        p[1] = static_cast<uint8_t>(value >> 8);
        p[2] = static_cast<uint8_t>(value >> 16);
        p[3] = static_cast<uint8_t>(value >> 24);
        return true;
    }
    // A stored text: the offset names its first byte and the text runs to a NUL inside the
    // image. Offset 0 means "none" and gives null (true).
    bool String(uint32_t offset, const char** out) const
    {
        if (offset == 0)
        {
            *out = nullptr;
            return true;
        }
        if (!Has(offset, 1) || !std::memchr(base + offset, 0, size - offset)) return false;
        *out = reinterpret_cast<const char*>(base + offset);
        return true;
    }
    // A string-table record at offset: a u32 length, that many bytes, then a NUL. Gives the
    // text (4 bytes in) and its length.
    bool LengthText(uint64_t offset, const char** out, uint32_t* length) const
    {
        uint32_t n;
        if (!U32(offset, &n) || !Has(offset + 4, static_cast<uint64_t>(n) + 1) || base[offset + 4 + n] != 0)
            return false;
        *out = reinterpret_cast<const char*>(base + offset + 4);
        *length = n;
        return true;
    }
    // A text that must be present.
    bool Name(uint32_t offset, const char** out) const
    {
        return offset != 0 && String(offset, out) && *out;
    }
    // A block of blockSize bytes at offset that opens with a count word followed by count
    // entries of entrySize bytes: the count must fit the block. A block too small to hold its
    // count word is refused.
    bool CountedList(uint64_t offset, uint64_t blockSize, uint32_t* count, uint64_t entrySize = 4) const
    {
        uint32_t n;
        if (blockSize < 4 || entrySize == 0 || !Has(offset, blockSize) || !U32(offset, &n)) return false;
        if (n > (blockSize - 4) / entrySize) return false;
        *count = n;
        return true;
    }
    // A table of count u32 words at offset (count bounded by the image).
    bool Table(uint64_t offset, uint32_t count, uint64_t entrySize = 4) const
    {
        return Has(offset, static_cast<uint64_t>(count) * entrySize);
    }
};
