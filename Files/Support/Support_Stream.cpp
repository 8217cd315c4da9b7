// Support_Stream: the growable little-endian byte stream with its hexadecimal text form.
#include "Files/Support/Support_Stream.h"

#include <cstring>
#include <limits>

#include <zlib.h>

#include "Files/IO/Win32/LoadSave.h"
#include "Files/Support/Support_Console.h"
#include "Platform/MemoryManager.h"

// Keeps a block of bytes with one shared position that reads and writes both advance, numbers
// being stored low byte first. Writers go through Grow, which enlarges the block and refuses
// borrowed streams; readers check Remaining first, so a short read yields zero or nothing. Because
// the block grows by doubling, the size may exceed what was written, and the position marks the
// real end until it is moved. Hexadecimal text, scrambled text, zlib blocks and file loading are
// built on these primitives. A stream just written must have its position set back before it is
// read.
#define STREAM_FILE "Files\\Support\\Support_Stream"

CStream::CStream(int64_t initialSize)
{
    // The initial size counts as readable content at once, with the position at 0; a failed
    // allocation leaves an empty stream.
    if (initialSize > 0)
    {
        m_data = static_cast<uint8_t*>(
            MemoryManager::Alloc(static_cast<size_t>(initialSize), STREAM_FILE, 40, true));
        if (m_data) m_size = initialSize;
    }
}

CStream::~CStream()
{
    Free();
}

void CStream::Attach(void* data, int64_t size)
{
    m_data = static_cast<uint8_t*>(data);
    m_size = data ? size : 0;
    m_position = 0;
}

void CStream::Free()
{
    // Borrowed bytes belong to another stream, so they are just forgotten. The position and the
    // borrowed flag survive this call; callers that reuse the stream reset what they need.
    if (!m_borrowed && m_data) MemoryManager::Free(m_data);
    m_data = nullptr;
    m_size = 0;
}

void CStream::Delete(CStream* stream)
{
    delete stream;
}

uint32_t CStream::Seek(int64_t offset, int origin)
{
    switch (origin)
    {
    case 0:
        // Keeps the low 32 bits, so an offset of -1 lands at 4294967295, where reads normally find
        // nothing left.
        m_position = static_cast<int64_t>(static_cast<uint64_t>(offset) & 0xffffffffu);
        break;
    case 1:
        // Added as unsigned so that overflow wraps instead of being undefined. The result may be
        // negative, which Remaining reports as 0 bytes and Grow refuses.
        m_position = static_cast<int64_t>(static_cast<uint64_t>(m_position) + static_cast<uint64_t>(offset));
        break;
    case 2:
        // With a size of 10, an offset of -4 gives position 6.
        m_position = static_cast<int64_t>(
            static_cast<uint32_t>(static_cast<uint64_t>(m_size) + static_cast<uint64_t>(offset)));
        break;
    default:
        break;
    }
    return static_cast<uint32_t>(m_position);
}

int64_t CStream::Remaining() const
{
    if (m_position < 0 || m_position >= m_size) return 0;
    return m_size - m_position;
}

int64_t CStream::ReadBytes(void* destination, int64_t n)
{
    int64_t left = Remaining();
    if (!destination || n <= 0 || left <= 0) return 0;
    int64_t take = n < left ? n : left;
    std::memcpy(destination, m_data + m_position, static_cast<size_t>(take));
    m_position += take;
    return take;
}

int32_t CStream::ReadInt32()
{
    if (Remaining() < 4) return 0;
    uint32_t v = 0;
    // Assembling from bytes makes the result independent of the host's byte order and alignment:
    // 01 02 00 00 reads as 513.
    for (int i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(m_data[m_position + i]) << (8 * i);
    m_position += 4;
    return static_cast<int32_t>(v);
}

int64_t CStream::ReadInt64()
{
    if (Remaining() < 8) return 0;
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v |= static_cast<uint64_t>(m_data[m_position + i]) << (8 * i);
    m_position += 8;
    return static_cast<int64_t>(v);
}

double CStream::ReadDouble()
{
    if (Remaining() < 8) return 0.0;
    uint64_t bits = static_cast<uint64_t>(ReadInt64());
    double d;
    // Copies the bit pattern, as a cast would convert the integer's value instead.
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

void CStream::ReadString(char** out)
{
    *out = nullptr;
    if (Remaining() < 4) return;
    // The count is unsigned; only what the stream still holds is ever allocated.
    uint32_t count = static_cast<uint32_t>(ReadInt32());
    if (count == 0) return;
    // A count of 10 with 3 bytes left gives a 3-byte text, so a damaged count cannot cause a huge
    // allocation.
    int64_t take = Remaining() < static_cast<int64_t>(count) ? Remaining() : static_cast<int64_t>(count);
    // The extra byte is for the terminator. Nothing below stores it, so the text relies on the
    // block arriving cleared.
    char* text =
        static_cast<char*>(MemoryManager::Alloc(static_cast<size_t>(take) + 1, STREAM_FILE, 176, true));
    if (!text) return;
    ReadBytes(text, take);
    *out = text;
}

int64_t CStream::ReadFrom(CStream* parent, int64_t count, bool borrow)
{
    if (!parent) return 0;
    // A count of 0 ignores the parent's position, and leaves it at the parent's end whatever could
    // be written here.
    if (count == 0)
    {
        int64_t n = WriteBytes(parent->m_data, parent->m_size);
        parent->m_position = parent->m_size;
        return n;
    }
    int64_t left = parent->Remaining();
    int64_t take = count < left ? count : left;
    if (take <= 0) return 0;
    if (borrow)
    {
        // A view never reaches past the parent's bytes.
        if (!m_borrowed) Free();
        // The view points into the parent's block, so it is valid while the parent neither frees
        // nor reallocates that block.
        m_borrowed = true;
        m_data = parent->m_data + parent->m_position;
        m_size = take;
        // Ends up after the bytes, as a copy into an empty stream would; a reader has to set the
        // position to 0 first.
        m_position = take;
    }
    else
    {
        // The parent advances by what was really stored, which is 0 when this stream refuses the
        // write.
        take = WriteBytes(parent->m_data + parent->m_position, take);
    }
    parent->m_position += take;
    return take;
}

bool CStream::Grow(int64_t needed)
{
    // A borrowed stream refuses even writes that would fit, so a view never alters its parent's
    // bytes.
    if (m_position < 0 || m_borrowed) return false;
    if (needed > std::numeric_limits<int64_t>::max() - m_position) return false;
    int64_t end = m_position + needed;
    if (end <= m_size) return true;
    // Doubling keeps many small writes cheap. With size and position 8, writing 4 bytes gives size
    // 16, while writing 20 gives 28.
    int64_t grown = m_size * 2 > end ? m_size * 2 : end;
    auto* block =
        static_cast<uint8_t*>(MemoryManager::Realloc(m_data, static_cast<size_t>(grown), STREAM_FILE, 262));
    if (!block) return false;
    // Clears the spare room, and also any gap left when the position was moved beyond the old
    // size.
    std::memset(block + m_size, 0, static_cast<size_t>(grown - m_size));
    m_data = block;
    m_size = grown;
    return true;
}

int64_t CStream::WriteBytes(const void* data, int64_t n)
{
    if (!data || n <= 0 || !Grow(n)) return 0;
    std::memmove(m_data + m_position, data, static_cast<size_t>(n));
    m_position += n;
    return n;
}

void CStream::WriteInt32(int32_t value)
{
    // Room for the whole number is secured first, so a refused write stores no part of it and
    // leaves the position alone.
    if (!Grow(4)) return;
    uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        m_data[m_position + i] = static_cast<uint8_t>(v >> (8 * i));
    m_position += 4;
}

void CStream::WriteInt64(int64_t value)
{
    if (!Grow(8)) return;
    uint64_t v = static_cast<uint64_t>(value);
    for (int i = 0; i < 8; ++i)
        m_data[m_position + i] = static_cast<uint8_t>(v >> (8 * i));
    m_position += 8;
}

void CStream::WriteDouble(double value)
{
    int64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    WriteInt64(bits);
}

void CStream::WriteString(const char* text)
{
    size_t length = text ? std::strlen(text) : 0;
    if (length > 0x7fffffffu) length = 0x7fffffffu;
    // The count goes first and no terminator is stored: "abc" becomes 03 00 00 00 61 62 63. Null
    // and empty text both become a count of 0, which ReadString gives back as null.
    WriteInt32(static_cast<int32_t>(length));
    if (length) WriteBytes(text, static_cast<int64_t>(length));
}

namespace
{
const char HEX_DIGITS[] = "0123456789ABCDEF";

int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
} // namespace

void CStream::ToHexText(char** out) const
{
    *out = nullptr;
    // The position, not the size, bounds the output, which keeps the spare room from Grow out of
    // the text.
    int64_t n = m_position < m_size ? m_position : m_size;
    if (n <= 0) return;
    char* text =
        static_cast<char*>(MemoryManager::Alloc(static_cast<size_t>(n) * 2 + 1, STREAM_FILE, 420, false));
    if (!text) return;
    for (int64_t i = 0; i < n; ++i)
    {
        // High digit first: the byte 31 becomes "1F".
        text[2 * i] = HEX_DIGITS[m_data[i] >> 4];
        text[2 * i + 1] = HEX_DIGITS[m_data[i] & 15];
    }
    text[2 * n] = '\0';
    *out = text;
}

void CStream::FromHexText(const char* text)
{
    // Null or empty text leaves the stream untouched, whereas text that starts without a valid
    // pair empties it.
    if (!text || !*text) return;
    size_t pairs = 0;
    // The terminator is no digit, and the second test is skipped when the first fails, so the scan
    // stops within the text. "1F2" counts as one pair.
    while (HexValue(text[2 * pairs]) >= 0 && HexValue(text[2 * pairs + 1]) >= 0)
        ++pairs;
    if (!m_borrowed) Free();
    m_borrowed = false;
    m_data = nullptr;
    m_size = 0;
    m_position = 0;
    if (pairs == 0) return;
    m_data = static_cast<uint8_t*>(MemoryManager::Alloc(pairs, STREAM_FILE, 457, false));
    if (!m_data) return;
    for (size_t i = 0; i < pairs; ++i)
        m_data[i] = static_cast<uint8_t>(HexValue(text[2 * i]) << 4 | HexValue(text[2 * i + 1]));
    m_size = static_cast<int64_t>(pairs);
}

void CStream_BuildSubstitution(uint32_t seed, uint8_t table[256])
{
    // A Fisher-Yates shuffle of the identity driven by a 32-bit xorshift of the seed.
    for (int i = 0; i < 256; ++i)
        table[i] = static_cast<uint8_t>(i);
    // Xorshift never leaves a state of 0, so a zero seed needs a substitute for the shuffle to
    // vary.
    uint32_t state = seed ? seed : 0x9e3779b9u;
    for (int i = 255; i > 0; --i)
    {
        // These shifts, their order and the downward loop define the table; changing any of them
        // makes previously scrambled data unreadable.
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        int j = static_cast<int>(state % static_cast<uint32_t>(i + 1));
        uint8_t t = table[i];
        table[i] = table[j];
        table[j] = t;
    }
}

void CStream::Unscramble(uint32_t seed, int64_t start, int64_t count)
{
    uint8_t table[256];
    CStream_BuildSubstitution(seed, table);
    if (start < 0) start = 0;
    // A count of 0 or less, or one reaching past the end, means up to the end of the stream.
    int64_t end = (count <= 0 || count > m_size - start) ? m_size : start + count;
    for (int64_t i = start; i < end; ++i)
        m_data[i] = table[m_data[i]];
}

char* CStream_ReadScrambledText(const CStream* stream)
{
    char* text = nullptr;
    if (stream && stream->GetBuffer() && stream->GetSize() > 0)
    {
        CStream copy;
        // Working on a copy matters because Unscramble replaces bytes in place. The first write
        // into an empty stream makes it exactly as large as the source.
        copy.WriteBytes(stream->GetBuffer(), stream->GetSize());
        copy.Unscramble(STREAM_TEXT_SEED, 0, 0);
        copy.SetPosition(0);
        copy.ReadString(&text);
    }
    // ReadString gives null for an empty text, so a one-byte block stands in and the caller has a
    // block to free either way.
    if (!text) text = static_cast<char*>(MemoryManager::Alloc(1, STREAM_FILE, 296, true));
    return text;
}

// ---- Compressed blocks and files ----------------------------------------------------------------

namespace
{
constexpr int INFLATE_WINDOW = 16384;

voidpf Stream_ZAlloc(voidpf, uInt items, uInt size)
{
    // Widened before multiplying, so the product is not cut to 32 bits.
    return MemoryManager::Alloc(static_cast<size_t>(items) * size, MM_HERE, true);
}

void Stream_ZFree(voidpf, voidpf block) { MemoryManager::Free(block); }
} // namespace

int Stream_Inflate(CStream* source, CStream* destination)
{
    z_stream z{};
    z.zalloc = Stream_ZAlloc;
    z.zfree = Stream_ZFree;
    int status = inflateInit(&z);
    if (status != Z_OK) return status;
    uint8_t input[INFLATE_WINDOW];
    uint8_t window[INFLATE_WINDOW];
    int result = Z_DATA_ERROR; // input that runs out before the end of the zlib stream
    for (;;)
    {
        // Input is taken in whole windows, so the source may end up past the end of the zlib data.
        int64_t got = source->ReadBytes(input, INFLATE_WINDOW);
        if (got <= 0) break;
        z.next_in = input;
        z.avail_in = static_cast<uInt>(got);
        do
        {
            z.next_out = window;
            z.avail_out = INFLATE_WINDOW;
            status = inflate(&z, Z_NO_FLUSH);
            if (status == Z_NEED_DICT) status = Z_DATA_ERROR;
            if (status == Z_MEM_ERROR || status == Z_DATA_ERROR)
            {
                inflateEnd(&z);
                return status;
            }
            int64_t produced = INFLATE_WINDOW - z.avail_out;
            if (produced > 0 && destination->WriteBytes(window, produced) < produced)
            {
                inflateEnd(&z);
                return -1;
            }
        } while (z.avail_out == 0 && status != Z_STREAM_END);
        if (status == Z_STREAM_END)
        {
            result = Z_OK;
            break;
        }
    }
    inflateEnd(&z);
    return result;
}

CStream* CStream::ReadCompressed()
{
    // Fewer than 4 bytes left also reads as length 0, and a negative length takes the same
    // whole-stream path.
    int32_t length = Remaining() > 0 ? ReadInt32() : 0;
    CStream compressed;
    if (length > 0)
    {
        // Borrowing avoids a copy; the view is gone before this method returns. This stream moves
        // past the block even if inflating then fails.
        compressed.ReadFrom(this, length, true);
    }
    else
    {
        // The whole stream, from its start, is the zlib data.
        m_position = 0;
        compressed.ReadFrom(this, 0, false);
    }
    // ReadFrom leaves the position behind the bytes, where inflating would find no input.
    compressed.m_position = 0;
    DebugConsole->Printf("ZDecompressStream %d\n", length);
    auto* inflated = new CStream();
    if (Stream_Inflate(&compressed, inflated) != 0)
    {
        delete inflated;
        return nullptr;
    }
    DebugConsole->Printf("Done ZDecompressStream\n");
    inflated->m_position = 0;
    return inflated;
}

void CStream::LoadFromFile(const char* name, int64_t skip)
{
    if (!m_borrowed) Free();
    m_data = nullptr;
    m_size = 0;
    m_borrowed = false;
    int size = 0;
    char* bytes = nullptr;
    // The save area is asked first, so a saved file hides one of the same name in the game's
    // folder.
    if (LoadSave_SaveFileExists(name))
        bytes = LoadSave_ReadSaveFile(name, &size);
    else if (LoadSave_BundleFileExists(name))
        bytes = LoadSave_ReadBundleFile(name, &size);
    if (!bytes) return;
    // A skip beyond the file leaves the stream empty.
    if (skip < 0) skip = 0;
    if (skip < size)
    {
        // A 10-byte file with a skip of 4 keeps 6 bytes, copied so that the stream owns a block
        // starting at the first kept byte.
        int64_t keep = size - skip;
        m_data = static_cast<uint8_t*>(MemoryManager::Alloc(static_cast<size_t>(keep), MM_HERE, false));
        if (m_data)
        {
            std::memcpy(m_data, bytes + skip, static_cast<size_t>(keep));
            m_size = keep;
        }
    }
    MemoryManager::Free(bytes);
}
