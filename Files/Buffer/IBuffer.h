// IBuffer: the engine's byte buffer: one block with a position, typed little-endian access,
// per-buffer alignment and a fixed rule for the end of the block (refuse, grow or wrap).
#pragma once

#include <atomic>
#include <bit>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Files/Code/Code_Main.h"

// What happens at the end of the block (script constants of the same names).
enum BufferType : int32_t
{
    buffer_fixed = 0,
    buffer_grow = 1,
    buffer_wrap = 2,
    buffer_fast = 3,
    buffer_vbuffer = 4, // behaves exactly like buffer_fixed
};

// Element types; every multi-byte value is stored little-endian.
enum BufferDataType : int32_t
{
    buffer_u8 = 1,
    buffer_s8 = 2,
    buffer_u16 = 3,
    buffer_s16 = 4,
    buffer_u32 = 5,
    buffer_s32 = 6,
    buffer_f16 = 7,
    buffer_f32 = 8,
    buffer_f64 = 9,
    buffer_bool = 10,
    buffer_string = 11, // UTF-8 text followed by one NUL byte
    buffer_u64 = 12,
    buffer_text = 13, // UTF-8 text, no terminator
};

enum BufferSeekBase : int32_t
{
    buffer_seek_start = 0,
    buffer_seek_relative = 1,
    buffer_seek_end = 2,
};

constexpr int32_t BUFFER_MAX_ALIGNMENT = 1024;

class IBuffer
{
  public:
    // An owned, zero-filled block of size bytes whose start is aligned.
    IBuffer(int32_t size, int32_t kind, int32_t alignment);
    // Wraps memory that the caller supplies; the block is used from its first byte.
    IBuffer(void* block, int32_t size, int32_t kind, int32_t alignment, bool owns);
    // An empty grow buffer without a block.
    IBuffer();
    IBuffer(const IBuffer&) = delete;
    IBuffer& operator=(const IBuffer&) = delete;

    // Virtual operations, in the order of the class's slots.
    virtual ~IBuffer();
    // 0, -1 unknown type or no text, -2 no room.
    virtual int32_t Write(int32_t type, const ScriptValue* value);
    // 0, -4 mode other than 1, -2 no room (a write ending exactly at the end is refused).
    virtual int32_t WriteRaw(int32_t mode, const void* bytes, int32_t n);
    // 0, or -1 with out = real -3 (past the end) or real 0 (unknown type). The old contents
    // of out are overwritten, not released.
    virtual int32_t Read(int32_t type, ScriptValue* out);
    virtual int32_t Seek(int32_t base, int32_t offset);
    // Typed read at an absolute offset; out untouched when nothing can be read.
    virtual void Peek(int32_t offset, int32_t type, ScriptValue* out);
    virtual void Poke(int32_t offset, int32_t type, const ScriptValue* value);
    // Whole-buffer exchanges with files, text encodings and hashes.
    virtual bool Save(const char* name, int32_t offset, int32_t size);
    virtual int32_t Load(const char* name, int32_t fileOffset, int32_t count, int32_t destOffset);
    virtual void Base64Encode(ScriptValue* out, int32_t offset, int32_t size);
    virtual int32_t Base64Decode(const char* text, int32_t destOffset, int32_t count);
    virtual void Md5(ScriptValue* out, int32_t offset, int32_t size);
    virtual void Sha1(ScriptValue* out, int32_t offset, int32_t size);
    virtual void Resize(int32_t newSize);
    virtual void Copy(int32_t sourceOffset, int32_t count, IBuffer* destination, int32_t destOffset);
    virtual void Fill(int32_t offset, int32_t count, int32_t type, const ScriptValue* value, int32_t stride,
                      bool zeroGaps);
    virtual void GetSurface(int32_t surface, int32_t mode, int32_t offset, int32_t rowGap);
    virtual void SetSurface(int32_t surface, int32_t offset, int32_t rowGap);
    // New memory-manager blocks that the caller owns, or null.
    virtual void* Compress(int32_t offset, int32_t count, int32_t* outSize);
    virtual void* Decompress(int32_t* outSize);

    // Byte operations that ignore the alignment (file and network layers).
    int32_t ReadBytes(void* destination, int32_t elementSize, int32_t count);
    int32_t WriteBytes(const void* bytes, int32_t elementSize, int32_t count);
    int32_t WriteBytesAt(const void* bytes, int32_t length, int32_t sourceOffset, int32_t count,
                         int32_t destOffset);
    // A new copy of part of the used bytes; no block for an empty range.
    int32_t GetBytes(uint8_t** outBytes, int32_t* outLength, int32_t offset, int32_t count);
    // A new copy of the string at the position (the caller frees it), or null.
    char* ReadString();
    int32_t WriteString(const char* text);

    // Bytes between the position and the end of the block, at least 0.
    int32_t BytesLeft() const;
    // Grows the block, its size doubling (from the needed size when it is empty), until needed
    // bytes fit; false when they cannot (past the largest size a buffer can have).
    bool GrowToFit(int64_t needed);
    // Sets plainMask, plainEnd and plainBelow from the size, kind and alignment.
    void NotePlainAccess()
    {
        plainMask = INT32_MIN | (alignment - 1);
        plainEnd = kind == buffer_wrap || kind == buffer_fast || size < 0 ? 0 : size;
        for (int32_t k = 0; k < 4; ++k)
        {
            const int32_t width = 1 << k;
            plainBelow[k] = alignment == 1 && plainEnd >= width ? plainEnd - width + 1 : 0;
        }
    }

    // The record.
    void* rawBlock = nullptr;  // the memory obtained for the buffer
    size_t allocatedBytes = 0; // size + alignment when the buffer made the block itself
    uint8_t* data = nullptr;   // the aligned start; every offset counts from here
    int32_t size = 0;
    int32_t alignment = 1; // a power of two from 1 to 1024
    int32_t kind = buffer_grow;
    int32_t position = 0;
    int32_t usedSize = 0;  // high-water mark of bytes put in, never above the size
    int32_t wrapPhase = 0; // alignment phase of the position in a wrap buffer
    // What the built-ins' inline typed accesses test, kept by NotePlainAccess after every
    // change of the size, kind or alignment: the alignment's low bits with the sign bit (a
    // position that is negative or not aligned has one of them set), and the end such an
    // access may reach: the size for kinds that neither wrap nor are buffer_fast, 0 for those.
    int32_t plainMask = INT32_MIN;
    int32_t plainEnd = 0;
    // The same rules as one unsigned compare per element width (1 << k bytes): a position
    // below plainBelow[k] is not negative and holds such an element before plainEnd. Kept
    // for alignment 1 only (0 otherwise): aligned buffers test plainMask and plainEnd.
    int32_t plainBelow[4] = {0, 0, 0, 0};
    ScriptValue scratch;   // used by the string operations; undefined between calls
    bool ownsBlock = true;
    int32_t refCount = 0; // pending asynchronous loads into this buffer
    // Numbers the buffers of the run in the order they are made: a holder of an index tells
    // the buffer it knew from a later one that was given the same index.
    uint64_t serial = s_nextSerial.fetch_add(1, std::memory_order_relaxed);

  private:
    inline static std::atomic<uint64_t> s_nextSerial{1};
    // The common cases inline (every typed access starts and ends with them): alignment 1
    // leaves the position, and only a wrap buffer folds a new position into its block.
    void AlignPosition()
    {
        if (alignment == 1 && wrapPhase == 0 && position >= 0 && (kind != buffer_wrap || position < size)) return;
        AlignPositionUp();
    }
    void SetPosition(int64_t p)
    {
        if (kind != buffer_wrap || size <= 0)
            position = static_cast<int32_t>(p < INT32_MIN ? INT32_MIN : p > INT32_MAX ? INT32_MAX : p);
        else
            FoldPosition(p);
    }
    void AlignPositionUp();
    void FoldPosition(int64_t p);
    void AdvanceWrap(int64_t passes);
    void NoteUsed(int64_t end)
    {
        const int64_t used = end > usedSize ? end : usedSize;
        usedSize = static_cast<int32_t>(used < size ? used : size);
    }
    void PutBytes(int32_t at, const uint8_t* bytes, int32_t n);
    void GetBytesAround(int32_t at, uint8_t* bytes, int32_t n) const;
    bool RoomFor(int64_t end);
    int32_t ReadText(ScriptValue* out);
};

// The class of kinds 0, 1, 2 and 4.
class Buffer_Standard : public IBuffer
{
  public:
    using IBuffer::IBuffer;
};

// The class of kind 3: single bytes (buffer_u8) only, no alignment. Write and Read give -4
// for any other type and -2 at or past the end; Read and Peek leave real 0 when they read
// nothing.
class Buffer_Fast : public IBuffer
{
  public:
    using IBuffer::IBuffer;
    int32_t Write(int32_t type, const ScriptValue* value) override;
    int32_t Read(int32_t type, ScriptValue* out) override;
    void Peek(int32_t offset, int32_t type, ScriptValue* out) override;
    void Poke(int32_t offset, int32_t type, const ScriptValue* value) override;
};

// Byte count of the fixed-size types; 0 for string, text and anything else.
int32_t Buffer_TypeSize(int32_t type);
// Copies source bytes into a buffer; the destination offset after the copy, or -1.
int32_t Buffer_CopyInto(IBuffer* destination, const void* source, int32_t sourceLength, int32_t sourceOffset,
                        int32_t count, int32_t destOffset, bool grow, bool destinationWraps,
                        bool sourceWraps);
// The same rules between two plain blocks, without growth or used-size bookkeeping.
int32_t Buffer_CopyMemory(void* destination, int32_t destinationLength, const void* source,
                          int32_t sourceLength, int32_t sourceOffset, int32_t count, int32_t destOffset,
                          bool destinationWraps, bool sourceWraps);
// Inflates a zlib stream into a new memory-manager block of at most `limit` bytes (a buffer's
// size for Decompress); a stream that inflates past the limit fails as a damaged one does.
void* Buffer_Inflate(const uint8_t* bytes, int32_t length, size_t limit, int32_t* outSize);
uint16_t Half_FromFloat(float value);
float Half_ToFloat(uint16_t half);
