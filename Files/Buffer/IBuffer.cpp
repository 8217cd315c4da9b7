// IBuffer: typed, positioned and byte access to the engine's byte buffers.
#include "Files/Buffer/IBuffer.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <zlib.h>

#include "Files/Base/Checksum.h"
#include "Files/Buffer/Buffer_Manager.h"
#include "Files/IO/Win32/LoadSave.h"
#include "Files/Support/Support_Console.h"
#include "Platform/MemoryManager.h"

namespace
{
const char* const IBUFFER_FILE = "Files\\Buffer\\IBuffer.cpp";
constexpr int32_t FIRST_TYPE = buffer_u8;
constexpr int32_t LAST_TYPE = buffer_text;

bool IsKnownType(int32_t type)
{
    return type >= FIRST_TYPE && type <= LAST_TYPE;
}

int32_t NormaliseAlignment(int32_t alignment)
{
    int32_t a = 1;
    while (a < alignment && a < BUFFER_MAX_ALIGNMENT)
        a <<= 1;
    return a;
}

// The first address at or after the block's start that is a multiple of the alignment.
uint8_t* AlignedStart(void* block, int32_t alignment)
{
    if (!block) return nullptr;
    uintptr_t address = reinterpret_cast<uintptr_t>(block);
    uintptr_t a = static_cast<uintptr_t>(alignment);
    return static_cast<uint8_t*>(block) + (a - address % a) % a;
}

int64_t FloorDiv(int64_t a, int64_t b)
{
    int64_t q = a / b;
    if (a % b != 0 && a < 0) --q;
    return q;
}

int32_t PositiveMod(int64_t a, int64_t b)
{
    return static_cast<int32_t>(a - FloorDiv(a, b) * b);
}

int32_t ClampToInt32(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// ---- Little-endian bytes ----------------------------------------------------------------------

static_assert(std::endian::native == std::endian::little, "the low n bytes of a value are its first n in memory");

// The low n bytes of v (n is 0, 1, 2, 4 or 8: the sizes of the types).
inline void PutLE(uint8_t* out, uint64_t v, int32_t n)
{
    switch (n)
    {
    case 1: out[0] = static_cast<uint8_t>(v); return;
    case 2: std::memcpy(out, &v, 2); return;
    case 4: std::memcpy(out, &v, 4); return;
    case 8: std::memcpy(out, &v, 8); return;
    default: return;
    }
}

inline uint64_t GetLE(const uint8_t* in, int32_t n)
{
    uint64_t v = 0;
    switch (n)
    {
    case 1: v = in[0]; break;
    case 2: std::memcpy(&v, in, 2); break;
    case 4: std::memcpy(&v, in, 4); break;
    case 8: std::memcpy(&v, in, 8); break;
    default: break;
    }
    return v;
}

uint32_t FloatBits(float f)
{
    return std::bit_cast<uint32_t>(f);
}

float BitsFloat(uint32_t bits)
{
    return std::bit_cast<float>(bits);
}

uint64_t DoubleBits(double d)
{
    return std::bit_cast<uint64_t>(d);
}

double BitsDouble(uint64_t bits)
{
    return std::bit_cast<double>(bits);
}

// Narrows a real to a float with IEEE rounding; magnitudes that round past the largest
// float become infinities.
float NarrowToFloat(double d)
{
    const double overflow = 0x1.ffffffp127; // halfway between the largest float and 2^128
    if (std::isnan(d)) return std::nanf("");
    if (d >= overflow) return INFINITY;
    if (d <= -overflow) return -INFINITY;
    return static_cast<float>(d);
}

// ---- Values to bytes and back -------------------------------------------------------------------

// The bytes of one element. Text comes straight from the string value, or from the text
// form of a number in a block that Release frees.
struct EncodedValue
{
    uint8_t number[8];
    const uint8_t* bytes = nullptr;
    int32_t length = 0;
    char* ownedText = nullptr;

    void Release()
    {
        if (ownedText) MemoryManager::Free(ownedText);
    }
};

const char* ValueText(const ScriptValue* value, char** owned)
{
    switch (value->Kind())
    {
    case ValueKind::String:
        return ScriptValue_GetStringText(value);
    case ValueKind::Real:
    case ValueKind::Int32:
    case ValueKind::Int64:
    case ValueKind::Bool:
        *owned = ScriptValue_ToText(value);
        return *owned;
    default:
        return nullptr;
    }
}

bool EncodeText(int32_t type, const ScriptValue* value, EncodedValue* out)
{
    const char* text = ValueText(value, &out->ownedText);
    if (!text) return false;
    size_t length = std::strlen(text) + (type == buffer_string ? 1 : 0);
    if (length > static_cast<size_t>(INT32_MAX)) return false;
    out->bytes = reinterpret_cast<const uint8_t*>(text);
    out->length = static_cast<int32_t>(length);
    return true;
}

// A real truncated to 64 bits as the value conversions do: NaN and values outside the range
// give the lowest integer.
inline int64_t RealToInt64(double d)
{
    if (std::isnan(d) || d >= 9223372036854775808.0 || d < -9223372036854775808.0) return INT64_MIN;
    return static_cast<int64_t>(d);
}

// The bits a real gives for a fixed-size type: the conversions of the general path below,
// for the kind almost every written value has. u16 and u32 take the unsigned 32-bit integer
// (the low bits of the 64-bit truncation); the other integer types the signed one.
inline uint64_t RealNumberBits(int32_t type, double d, bool signedIntegers)
{
    switch (type)
    {
    case buffer_u16:
    case buffer_u32:
        if (!signedIntegers) return static_cast<uint32_t>(RealToInt64(d));
        [[fallthrough]];
    case buffer_u8:
    case buffer_s8:
    case buffer_s16:
    case buffer_s32:
        return static_cast<uint32_t>(Real_TruncToInt32(d));
    case buffer_f16:
        return Half_FromFloat(NarrowToFloat(d));
    case buffer_f32:
        return FloatBits(NarrowToFloat(d));
    case buffer_f64:
        return DoubleBits(d);
    case buffer_bool:
        return d > 0.5 ? 1u : 0u;
    default: // buffer_u64
        return static_cast<uint64_t>(RealToInt64(d));
    }
}

[[gnu::always_inline]] inline uint64_t NumberBits(int32_t type, const ScriptValue* value, bool signedIntegers)
{
    if (value->Is(ValueKind::Real)) return RealNumberBits(type, value->real, signedIntegers);
    switch (type)
    {
    case buffer_u16:
    case buffer_u32:
        if (!signedIntegers) return static_cast<uint32_t>(ScriptValue::ToInt64(value));
        [[fallthrough]];
    case buffer_u8:
    case buffer_s8:
    case buffer_s16:
    case buffer_s32:
        return static_cast<uint32_t>(ScriptValue::ToInt32(value));
    case buffer_f16:
        return Half_FromFloat(NarrowToFloat(ScriptValue::ToReal(value)));
    case buffer_f32:
        return FloatBits(NarrowToFloat(ScriptValue::ToReal(value)));
    case buffer_f64:
        return DoubleBits(ScriptValue::ToReal(value));
    case buffer_bool:
        return ScriptValue::ToBool(value) ? 1u : 0u;
    default: // buffer_u64
        return static_cast<uint64_t>(ScriptValue::ToInt64(value));
    }
}

// Converts a value to the bytes of a known type; false when a text type finds no text.
// signedIntegers: types 1 to 6 all take the signed 32-bit integer (as the fill does).
bool EncodeValue(int32_t type, const ScriptValue* value, EncodedValue* out, bool signedIntegers)
{
    if (type == buffer_string || type == buffer_text) return EncodeText(type, value, out);
    out->length = Buffer_TypeSize(type);
    PutLE(out->number, NumberBits(type, value, signedIntegers), out->length);
    out->bytes = out->number;
    return true;
}

void DecodeValue(int32_t type, const uint8_t* b, ScriptValue* out)
{
    uint64_t v = GetLE(b, Buffer_TypeSize(type));
    switch (type)
    {
    case buffer_u8:
    case buffer_u16:
    case buffer_bool:
        ScriptValue_SetInt32(out, static_cast<int32_t>(v));
        break;
    case buffer_s8:
        ScriptValue_SetInt32(out, static_cast<int8_t>(v));
        break;
    case buffer_s16:
        ScriptValue_SetInt32(out, static_cast<int16_t>(v));
        break;
    case buffer_s32:
        ScriptValue_SetInt32(out, static_cast<int32_t>(static_cast<uint32_t>(v)));
        break;
    case buffer_u32:
    case buffer_u64:
        ScriptValue_SetInt64(out, static_cast<int64_t>(v));
        break;
    case buffer_f16:
        ScriptValue_SetReal(out, Half_ToFloat(static_cast<uint16_t>(v)));
        break;
    case buffer_f32:
        ScriptValue_SetReal(out, BitsFloat(static_cast<uint32_t>(v)));
        break;
    default: // buffer_f64
        ScriptValue_SetReal(out, BitsDouble(v));
        break;
    }
}

// ---- Copies between blocks ----------------------------------------------------------------------

// Brings the source offset and count into the source: folded when it wraps, else clamped.
void PlanSource(int32_t sourceLength, bool sourceWraps, int32_t* sourceOffset, int64_t* count)
{
    if (*count < 0) *count = sourceLength;
    if (sourceWraps)
    {
        *sourceOffset = PositiveMod(*sourceOffset, sourceLength);
        return;
    }
    *sourceOffset = std::clamp(*sourceOffset, 0, sourceLength - 1);
    *count = std::min<int64_t>(*count, sourceLength - *sourceOffset);
}

// Brings the destination offset and count into a destination that does not grow; false
// when nothing can be copied.
bool PlanDestination(int32_t destinationLength, bool destinationWraps, int32_t* destOffset, int64_t* count)
{
    if (destinationLength <= 0) return false;
    if (destinationWraps)
    {
        *destOffset = PositiveMod(*destOffset, destinationLength);
        return true;
    }
    *destOffset = std::max(*destOffset, 0);
    if (*destOffset >= destinationLength) return false;
    *count = std::min<int64_t>(*count, destinationLength - *destOffset);
    return true;
}

// Copies in pieces bounded by the room before either end, folding both offsets after each
// piece; returns the destination offset after the last byte.
int32_t CopyPieces(uint8_t* destination, int32_t destinationLength, int32_t* usedSize, const uint8_t* source,
                   int32_t sourceLength, int32_t sourceOffset, int64_t count, int32_t destOffset)
{
    while (count > 0)
    {
        int64_t piece =
            std::min<int64_t>({count, sourceLength - sourceOffset, destinationLength - destOffset});
        std::memmove(destination + destOffset, source + sourceOffset, static_cast<size_t>(piece));
        destOffset += static_cast<int32_t>(piece);
        sourceOffset += static_cast<int32_t>(piece);
        count -= piece;
        if (usedSize) *usedSize = std::min(std::max(destOffset, *usedSize), destinationLength);
        destOffset %= destinationLength;
        sourceOffset %= sourceLength;
    }
    return destOffset;
}

bool PointsInto(const IBuffer* buffer, const void* p)
{
    auto* start = static_cast<const uint8_t*>(buffer->rawBlock);
    auto* q = static_cast<const uint8_t*>(p);
    return start && q >= start && q < start + buffer->allocatedBytes;
}

// Grows a grow destination to hold the copy. A source inside the destination's block is
// first copied aside, since the resize frees that block; *spare then owns the copy.
bool GrowDestination(IBuffer* destination, const uint8_t** source, int32_t sourceLength, int32_t* destOffset,
                     int64_t* count, void** spare)
{
    *destOffset = std::max(*destOffset, 0);
    // A copy that would end past the largest size a buffer can have is not made: cutting it
    // to what fits would grow the buffer to that size for nothing.
    int64_t end = *destOffset + *count;
    if (end > INT32_MAX) return false;
    if (end <= destination->size) return true;
    if (PointsInto(destination, *source))
    {
        *spare = MemoryManager::Alloc(static_cast<size_t>(sourceLength), IBUFFER_FILE, __LINE__, false);
        if (!*spare) return false;
        std::memcpy(*spare, *source, static_cast<size_t>(sourceLength));
        *source = static_cast<const uint8_t*>(*spare);
    }
    destination->Resize(static_cast<int32_t>(end));
    return destination->size >= end;
}
} // namespace

// ---- Free functions ---------------------------------------------------------------------------------

int32_t Buffer_TypeSize(int32_t type)
{
    switch (type)
    {
    case buffer_u8:
    case buffer_s8:
    case buffer_bool:
        return 1;
    case buffer_u16:
    case buffer_s16:
    case buffer_f16:
        return 2;
    case buffer_u32:
    case buffer_s32:
    case buffer_f32:
        return 4;
    case buffer_f64:
    case buffer_u64:
        return 8;
    default:
        return 0;
    }
}

int32_t Buffer_CopyInto(IBuffer* destination, const void* source, int32_t sourceLength, int32_t sourceOffset,
                        int32_t count, int32_t destOffset, bool grow, bool destinationWraps, bool sourceWraps)
{
    if (!destination || !source || sourceLength < 1) return -1;
    auto* src = static_cast<const uint8_t*>(source);
    int64_t n = count;
    PlanSource(sourceLength, sourceWraps, &sourceOffset, &n);
    void* spare = nullptr;
    bool ready = grow && destination->kind == buffer_grow
                     ? GrowDestination(destination, &src, sourceLength, &destOffset, &n, &spare)
                     : PlanDestination(destination->size, destinationWraps, &destOffset, &n);
    int32_t result = -1;
    if (ready)
    {
        result = destination->size > 0
                     ? CopyPieces(destination->data, destination->size, &destination->usedSize, src,
                                  sourceLength, sourceOffset, n, destOffset)
                     : destOffset;
    }
    MemoryManager::Free(spare);
    return result;
}

int32_t Buffer_CopyMemory(void* destination, int32_t destinationLength, const void* source,
                          int32_t sourceLength, int32_t sourceOffset, int32_t count, int32_t destOffset,
                          bool destinationWraps, bool sourceWraps)
{
    if (!destination || !source || sourceLength < 1) return -1;
    int64_t n = count;
    PlanSource(sourceLength, sourceWraps, &sourceOffset, &n);
    if (!PlanDestination(destinationLength, destinationWraps, &destOffset, &n)) return -1;
    return CopyPieces(static_cast<uint8_t*>(destination), destinationLength, nullptr,
                      static_cast<const uint8_t*>(source), sourceLength, sourceOffset, n, destOffset);
}

uint16_t Half_FromFloat(float value)
{
    uint32_t bits = FloatBits(value);
    uint16_t sign = static_cast<uint16_t>((bits >> 16) & 0x8000u);
    int32_t exponent = static_cast<int32_t>((bits >> 23) & 0xFFu) - 127;
    uint32_t mantissa = bits & 0x7FFFFFu;
    if (exponent == 128) return sign | (mantissa ? 0x7E00u : 0x7C00u); // NaN or infinity
    if (exponent >= 16) return sign | 0x7C00u;                         // 65536 and above
    if (exponent >= -14)
    {
        // Round to nearest, halves away from zero; a carry moves into the exponent and
        // from the largest exponent into infinity.
        uint32_t half = (static_cast<uint32_t>(exponent + 15) << 10) | (mantissa >> 13);
        if (mantissa & 0x1000u) ++half;
        return static_cast<uint16_t>(sign | half);
    }
    if (exponent >= -24) return static_cast<uint16_t>(sign | ((mantissa | 0x800000u) >> (-1 - exponent)));
    return sign;
}

float Half_ToFloat(uint16_t half)
{
    uint32_t sign = static_cast<uint32_t>(half & 0x8000u) << 16;
    uint32_t exponent = (half >> 10) & 0x1Fu;
    uint32_t mantissa = half & 0x3FFu;
    if (exponent == 0x1F) return BitsFloat(sign | 0x7F800000u | (mantissa << 13));
    if (exponent != 0) return BitsFloat(sign | ((exponent + 112) << 23) | (mantissa << 13));
    if (mantissa == 0) return BitsFloat(sign);
    // Subnormal: shift the leading one into the implicit bit.
    exponent = 113;
    while (!(mantissa & 0x400u))
    {
        mantissa <<= 1;
        --exponent;
    }
    return BitsFloat(sign | (exponent << 23) | ((mantissa & 0x3FFu) << 13));
}

// ---- Construction -----------------------------------------------------------------------------------

IBuffer::IBuffer(int32_t bytes, int32_t bufferKind, int32_t bufferAlignment)
    : size(std::max(bytes, 0)), alignment(NormaliseAlignment(bufferAlignment)), kind(bufferKind)
{
    ScriptValue_SetReal(&scratch, 0.0);
    allocatedBytes = static_cast<size_t>(size) + static_cast<size_t>(alignment);
    rawBlock = MemoryManager::Alloc(allocatedBytes, IBUFFER_FILE, __LINE__, true);
    data = AlignedStart(rawBlock, alignment);
    if (!data) size = 0;
    NotePlainAccess();
}

IBuffer::IBuffer(void* block, int32_t bytes, int32_t bufferKind, int32_t bufferAlignment, bool owns)
    : rawBlock(block), data(static_cast<uint8_t*>(block)), size(block ? std::max(bytes, 0) : 0),
      alignment(NormaliseAlignment(bufferAlignment)), kind(bufferKind), ownsBlock(owns)
{
    ScriptValue_SetReal(&scratch, 0.0);
    allocatedBytes = static_cast<size_t>(size);
    NotePlainAccess();
}

IBuffer::IBuffer()
{
    ScriptValue_SetReal(&scratch, 0.0);
    NotePlainAccess();
}

IBuffer::~IBuffer()
{
    ScriptValue_Release(&scratch);
    if (ownsBlock) MemoryManager::Free(rawBlock);
    rawBlock = nullptr;
    data = nullptr;
    size = 0;
    usedSize = 0;
    NotePlainAccess();
}

// ---- Position bookkeeping -----------------------------------------------------------------------------

// Moves the wrap phase by passes over the end of the block (negative: over the start).
void IBuffer::AdvanceWrap(int64_t passes)
{
    int64_t a = alignment;
    int64_t delta = (passes % a) * (size % a) % a;
    wrapPhase = PositiveMod(wrapPhase + delta, a);
}

// Sets the position of a wrap buffer (SetPosition keeps it as it is for the other kinds):
// folded into the block, counting the passes over either end for the phase.
void IBuffer::FoldPosition(int64_t p)
{
    int64_t passes = FloorDiv(p, size);
    position = PositiveMod(p, size);
    AdvanceWrap(passes);
}

// Moves the position to the next multiple of the alignment, taking the wrap phase into account
// (AlignPosition leaves it where it is for alignment 1 with the position inside the block, or
// anywhere not negative for the kinds that do not wrap).
void IBuffer::AlignPositionUp()
{
    int64_t a = alignment;
    int64_t p = std::max(position, 0);
    SetPosition((p + wrapPhase + a - 1) / a * a - wrapPhase);
}

int32_t IBuffer::BytesLeft() const
{
    return position < size ? size - std::max(position, 0) : 0;
}

// Copies n bytes in at an offset inside the block; a wrap buffer continues at offset 0.
void IBuffer::PutBytes(int32_t at, const uint8_t* bytes, int32_t n)
{
    // The sizes of numbers, inside the block: one fixed-size copy.
    if (at >= 0 && n <= size - at)
    {
        switch (n)
        {
        case 1: data[at] = bytes[0]; NoteUsed(static_cast<int64_t>(at) + 1); return;
        case 2: std::memcpy(data + at, bytes, 2); NoteUsed(static_cast<int64_t>(at) + 2); return;
        case 4: std::memcpy(data + at, bytes, 4); NoteUsed(static_cast<int64_t>(at) + 4); return;
        case 8: std::memcpy(data + at, bytes, 8); NoteUsed(static_cast<int64_t>(at) + 8); return;
        default: break;
        }
    }
    while (n > 0 && at < size)
    {
        int32_t piece = std::min(n, size - at);
        std::memcpy(data + at, bytes, static_cast<size_t>(piece));
        NoteUsed(static_cast<int64_t>(at) + piece);
        bytes += piece;
        n -= piece;
        if (kind != buffer_wrap) return;
        at = 0;
    }
}

void IBuffer::GetBytesAround(int32_t at, uint8_t* bytes, int32_t n) const
{
    while (n > 0 && at < size)
    {
        int32_t piece = std::min(n, size - at);
        std::memcpy(bytes, data + at, static_cast<size_t>(piece));
        bytes += piece;
        n -= piece;
        if (kind != buffer_wrap) return;
        at = 0;
    }
}

// A grow buffer doubles until needed bytes fit; one of size 0 grows straight to the need.
bool IBuffer::GrowToFit(int64_t needed)
{
    if (needed > INT32_MAX) return false;
    int64_t newSize = size > 0 ? size : needed;
    while (newSize < needed)
        newSize *= 2;
    Resize(static_cast<int32_t>(std::min<int64_t>(newSize, INT32_MAX)));
    return size >= needed;
}

// ---- Typed access ---------------------------------------------------------------------------------------

// Makes room for a write that ends at end: a grow buffer grows, a wrap buffer writes on
// round its end, any other kind has no room.
bool IBuffer::RoomFor(int64_t end)
{
    if (end <= size || kind == buffer_wrap) return true;
    return kind == buffer_grow && GrowToFit(end);
}

int32_t IBuffer::Write(int32_t type, const ScriptValue* value)
{
    AlignPosition();
    if (position >= size && kind != buffer_grow) return -2;
    if (!IsKnownType(type)) return -1;
    // A number that fits in the block goes straight in; texts and writes that grow or wrap
    // take the general path.
    const int32_t n = Buffer_TypeSize(type);
    if (n > 0 && position >= 0 && n <= size - position)
    {
        PutLE(data + position, NumberBits(type, value, false), n);
        NoteUsed(static_cast<int64_t>(position) + n);
        SetPosition(static_cast<int64_t>(position) + n);
        return 0;
    }
    EncodedValue element;
    int32_t result = -1;
    if (EncodeValue(type, value, &element, false))
    {
        result = -2;
        if (RoomFor(static_cast<int64_t>(position) + element.length))
        {
            PutBytes(position, element.bytes, element.length);
            SetPosition(static_cast<int64_t>(position) + element.length);
            // The used size reaches the position even when nothing was stored there: an empty
            // text after an alignment step or a seek past the used bytes still counts them.
            NoteUsed(position);
            result = 0;
        }
    }
    element.Release();
    return result;
}

// Strings and text alike run to the first NUL or the end of the block, and never wrap.
int32_t IBuffer::ReadText(ScriptValue* out)
{
    const uint8_t* start = data + position;
    size_t room = static_cast<size_t>(size - position);
    const void* nul = std::memchr(start, 0, room);
    size_t length = nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - start) : room;
    ScriptValue_MakeStringLen(out, reinterpret_cast<const char*>(start), length);
    position = ClampToInt32(static_cast<int64_t>(position) + static_cast<int64_t>(length) + 1);
    return 0;
}

int32_t IBuffer::Read(int32_t type, ScriptValue* out)
{
    ScriptValue_SetReal(out, 0.0);
    AlignPosition();
    if (position >= size)
    {
        ScriptValue_SetReal(out, -3.0);
        return -1;
    }
    if (type == buffer_string || type == buffer_text) return ReadText(out);
    int32_t n = Buffer_TypeSize(type);
    if (n == 0) return -1;
    if (static_cast<int64_t>(position) + n > size && kind != buffer_wrap)
    {
        ScriptValue_SetReal(out, -3.0);
        return -1;
    }
    uint8_t bytes[8];
    if (position >= 0 && n <= size - position)
        DecodeValue(type, data + position, out);
    else
    {
        GetBytesAround(position, bytes, n);
        DecodeValue(type, bytes, out);
    }
    SetPosition(static_cast<int64_t>(position) + n);
    return 0;
}

int32_t IBuffer::Seek(int32_t base, int32_t offset)
{
    switch (base)
    {
    case buffer_seek_start:
        wrapPhase = 0;
        position = std::max(offset, 0);
        break;
    case buffer_seek_relative:
        if (kind == buffer_wrap && size > 0)
            SetPosition(static_cast<int64_t>(position) + offset);
        else if (kind == buffer_wrap)
            position = 0; // a wrap buffer of size 0 is always at its start
        else
            position = std::max(ClampToInt32(static_cast<int64_t>(position) + offset), 0);
        break;
    case buffer_seek_end:
        wrapPhase = 0;
        position = size - std::min(size, std::max(offset, 0));
        break;
    default:
        break;
    }
    return position;
}

// Where an element of n bytes at an absolute offset lies, or false when it does not fit.
static bool ElementAt(const IBuffer* buffer, int32_t offset, int32_t n, int32_t* at)
{
    if (offset < 0) return false;
    if (buffer->kind == buffer_wrap)
    {
        if (buffer->size <= 0) return false;
        *at = offset % buffer->size;
        return true;
    }
    *at = offset;
    return static_cast<int64_t>(offset) + n <= buffer->size;
}

void IBuffer::Peek(int32_t offset, int32_t type, ScriptValue* out)
{
    int32_t n = Buffer_TypeSize(type);
    int32_t at = 0;
    if (!ElementAt(this, offset, n, &at)) return;
    ScriptValue_SetReal(out, 0.0);
    if (n == 0) return; // strings, text and unknown types give the real 0
    uint8_t bytes[8];
    GetBytesAround(at, bytes, n);
    DecodeValue(type, bytes, out);
}

void IBuffer::Poke(int32_t offset, int32_t type, const ScriptValue* value)
{
    if (!IsKnownType(type)) return;
    EncodedValue element;
    int32_t at = 0;
    if (EncodeValue(type, value, &element, false) && ElementAt(this, offset, element.length, &at))
    {
        PutBytes(at, element.bytes, element.length);
        // An empty text still brings the used size up to its offset.
        NoteUsed(static_cast<int64_t>(at) + element.length);
    }
    element.Release();
}

int32_t IBuffer::WriteRaw(int32_t mode, const void* bytes, int32_t n)
{
    if (mode != 1) return -4;
    if (n < 0 || (n > 0 && !bytes)) return -1;
    if (position < 0) position = 0;
    int64_t end = static_cast<int64_t>(position) + n;
    if (end >= size)
    {
        // One byte stricter than Write: a raw write may not end exactly at the end.
        int64_t grown = std::max<int64_t>(2 * static_cast<int64_t>(size), end);
        if (kind != buffer_grow || grown > INT32_MAX) return -2;
        Resize(static_cast<int32_t>(grown));
        if (end > size) return -2;
    }
    if (n > 0) std::memcpy(data + position, bytes, static_cast<size_t>(n));
    position = static_cast<int32_t>(end);
    NoteUsed(position);
    return 0;
}

// ---- Whole-buffer operations ----------------------------------------------------------------------------

void IBuffer::Resize(int32_t newSize)
{
    newSize = std::max(newSize, 0);
    size_t bytes = static_cast<size_t>(newSize) + static_cast<size_t>(alignment);
    void* block = MemoryManager::Alloc(bytes, IBUFFER_FILE, __LINE__, true);
    if (!block) return;
    uint8_t* start = AlignedStart(block, alignment);
    int32_t keep = std::min(size, newSize);
    if (keep > 0 && data) std::memcpy(start, data, static_cast<size_t>(keep));
    // A borrowed block stays with its owner; the new block is the buffer's own.
    if (ownsBlock) MemoryManager::Free(rawBlock);
    ownsBlock = true;
    rawBlock = block;
    allocatedBytes = bytes;
    data = start;
    size = newSize;
    NotePlainAccess();
    if (position >= newSize)
    {
        position = 0;
        wrapPhase = 0;
    }
    usedSize = std::min(std::max(position, usedSize), newSize);
}

void IBuffer::Copy(int32_t sourceOffset, int32_t count, IBuffer* destination, int32_t destOffset)
{
    if (!destination) return;
    bool grow = destination->kind == buffer_grow || destination->size == 0;
    Buffer_CopyInto(destination, data, size, sourceOffset, count, destOffset, grow,
                    destination->kind == buffer_wrap, kind == buffer_wrap);
}

namespace
{
// One fill in progress: where the next byte goes (counting on past the end of a wrap
// buffer) and how many bytes of the range are left.
struct FillCursor
{
    IBuffer* buffer;
    int64_t cursor;
    int64_t remaining;
    bool zeroGaps;
};

// Puts n element bytes, or with no bytes a gap, at the cursor; a wrap buffer continues at
// offset 0. Gaps are zeroed when asked and count as used either way.
void FillPut(FillCursor* f, const uint8_t* bytes, int64_t n)
{
    IBuffer* b = f->buffer;
    int64_t left = std::min(n, f->remaining);
    int32_t at = PositiveMod(f->cursor, b->size);
    f->cursor += left;
    f->remaining -= left;
    while (left > 0)
    {
        int32_t piece = static_cast<int32_t>(std::min<int64_t>(left, b->size - at));
        if (bytes)
        {
            std::memcpy(b->data + at, bytes, static_cast<size_t>(piece));
            bytes += piece;
        }
        else if (f->zeroGaps)
            std::memset(b->data + at, 0, static_cast<size_t>(piece));
        b->usedSize = std::min(std::max(at + piece, b->usedSize), b->size);
        left -= piece;
        at = 0;
    }
}

int64_t GapToAlignment(int64_t cursor, int32_t alignment)
{
    return (alignment - cursor % alignment) % alignment;
}

// Without a stride: whole elements at multiples of the alignment, gaps between them.
void FillAligned(FillCursor* f, const uint8_t* bytes, int32_t n)
{
    FillPut(f, nullptr, GapToAlignment(f->cursor, f->buffer->alignment));
    while (f->remaining > 0)
    {
        if (n == 0 || n > f->remaining) break;
        FillPut(f, bytes, n);
        FillPut(f, nullptr, GapToAlignment(f->cursor, f->buffer->alignment));
    }
    FillPut(f, nullptr, f->remaining);
}

// With a stride: elements cut to the stride, each starting stride bytes after the last.
void FillStrided(FillCursor* f, const uint8_t* bytes, int32_t n, int32_t stride)
{
    int32_t w = std::min(n, stride);
    while (f->remaining >= w && f->remaining > 0)
    {
        FillPut(f, bytes, w);
        FillPut(f, nullptr, stride - w);
    }
    FillPut(f, nullptr, f->remaining);
}
} // namespace

void IBuffer::Fill(int32_t offset, int32_t count, int32_t type, const ScriptValue* value, int32_t stride,
                   bool zeroGaps)
{
    if (size <= 0 || !IsKnownType(type)) return;
    int64_t range = count < 0 ? size : count;
    if (kind == buffer_wrap)
        offset = PositiveMod(offset, size);
    else if (offset < 0 || offset >= size)
        return;
    else
        range = std::min<int64_t>(range, size - offset);
    EncodedValue element;
    if (EncodeValue(type, value, &element, true))
    {
        FillCursor f{this, offset, range, zeroGaps};
        if (stride <= 0)
            FillAligned(&f, element.bytes, element.length);
        else
            FillStrided(&f, element.bytes, element.length, stride);
    }
    element.Release();
}

// ---- Files, encodings, hashes, compression and surfaces ------------------------------------------------

bool IBuffer::Save(const char* name, int32_t offset, int32_t count)
{
    uint8_t* bytes = nullptr;
    int32_t length = 0;
    GetBytes(&bytes, &length, offset, count);
    bool written = LoadSave_WriteSaveFile(name, bytes, length);
    MemoryManager::Free(bytes);
    return written;
}

int32_t IBuffer::Load(const char* name, int32_t fileOffset, int32_t count, int32_t destOffset)
{
    if (!name || std::strncmp(name, "http://", 7) == 0 || std::strncmp(name, "https://", 8) == 0) return 0;
    int length = 0;
    char* bytes = nullptr;
    if (LoadSave_SaveFileExists(name))
        bytes = LoadSave_ReadSaveFile(name, &length);
    else if (LoadSave_BundleFileExists(name))
        bytes = LoadSave_ReadBundleFile(name, &length);
    if (!bytes) return 0;
    if (length > 0) WriteBytesAt(bytes, length, fileOffset, count, destOffset);
    MemoryManager::Free(bytes);
    return 1;
}

void IBuffer::Base64Encode(ScriptValue* out, int32_t offset, int32_t count)
{
    uint8_t* bytes = nullptr;
    int32_t length = 0;
    GetBytes(&bytes, &length, offset, count);
    // Four characters per three bytes, the padding and the terminator.
    size_t reserve = 4 * (static_cast<size_t>(length) / 3) + 4 + 1;
    auto* text = static_cast<char*>(MemoryManager::Alloc(reserve, IBUFFER_FILE, __LINE__, false));
    Base64_Encode(text, bytes, static_cast<size_t>(length));
    ScriptValue_Release(out);
    ScriptValue_MakeString(out, text);
    MemoryManager::Free(text);
    MemoryManager::Free(bytes);
}

int32_t IBuffer::Base64Decode(const char* text, int32_t destOffset, int32_t count)
{
    if (!text) return 0;
    size_t expected = Base64_DecodedSize(text);
    if (expected == 0 || expected > INT32_MAX) return 0;
    auto* decoded = static_cast<uint8_t*>(MemoryManager::Alloc(expected + 1, IBUFFER_FILE, __LINE__, false));
    size_t n = Base64_Decode(text, expected, decoded, false);
    int32_t result = 0;
    if (n > 0)
    {
        WriteBytesAt(decoded, static_cast<int32_t>(n), 0, count, destOffset);
        result = 1;
    }
    MemoryManager::Free(decoded);
    return result;
}

namespace
{
// Feeds the hash the block's bytes from offset on: a wrap buffer folds the offset into the
// block and goes round its end for count bytes; others clamp the offset and clip the count.
// A negative count means the whole block; a block of size 0 gives no bytes.
template <typename Feed> void HashRange(const IBuffer* b, int32_t offset, int32_t count, Feed&& feed)
{
    if (b->size <= 0 || !b->data) return;
    int64_t left = count < 0 ? b->size : count;
    int32_t at = 0;
    if (b->kind == buffer_wrap)
        at = PositiveMod(offset, b->size);
    else
    {
        at = std::min(std::max(offset, 0), b->size - 1);
        left = std::min<int64_t>(left, b->size - at);
    }
    while (left > 0)
    {
        int32_t piece = static_cast<int32_t>(std::min<int64_t>(left, b->size - at));
        feed(b->data + at, static_cast<size_t>(piece));
        left -= piece;
        at = 0;
    }
}
} // namespace

void IBuffer::Md5(ScriptValue* out, int32_t offset, int32_t count)
{
    // A buffer of size 0 leaves the result as it was (unlike Sha1, which hashes no bytes).
    if (size <= 0) return;
    MD5Context context;
    MD5Init(&context);
    HashRange(this, offset, count, [&](const uint8_t* bytes, size_t n) { MD5Update(&context, bytes, n); });
    MD5Final(&context);
    char text[33];
    for (int i = 0; i < 16; ++i)
        std::snprintf(text + 2 * i, 3, "%02x", context.digest[i]);
    ScriptValue_Release(out);
    ScriptValue_MakeString(out, text);
}

void IBuffer::Sha1(ScriptValue* out, int32_t offset, int32_t count)
{
    SHA1Context context;
    SHA1Reset(&context);
    HashRange(this, offset, count, [&](const uint8_t* bytes, size_t n) { SHA1Input(&context, bytes, n); });
    if (!SHA1Result(&context)) return;
    char text[41];
    for (int i = 0; i < 5; ++i)
        std::snprintf(text + 8 * i, 9, "%08x", context.intermediateHash[i]);
    ScriptValue_Release(out);
    ScriptValue_MakeString(out, text);
}

void* IBuffer::Compress(int32_t offset, int32_t count, int32_t* outSize)
{
    if (outSize) *outSize = 0;
    // The range GetBytes would copy, read in place: a large buffer is not copied first.
    if (usedSize <= 0 || !data) return nullptr;
    offset = std::min(std::max(offset, 0), usedSize - 1);
    int32_t length = usedSize - offset;
    if (count >= 0) length = std::min(length, count);
    if (length <= 0) return nullptr;
    // Room for the worst case of the one-call compression, never less than zlib's own bound.
    uLong n = static_cast<uLong>(length);
    uLongf reserve = std::max<uLong>(n / 100 + n + 12, compressBound(n));
    void* block = MemoryManager::Alloc(reserve, IBUFFER_FILE, __LINE__, false);
    int status = compress2(static_cast<Bytef*>(block), &reserve, data + offset, n, Z_DEFAULT_COMPRESSION);
    if (status != Z_OK || reserve > INT32_MAX)
    {
        MemoryManager::Free(block);
        return nullptr;
    }
    if (outSize) *outSize = static_cast<int32_t>(reserve);
    return block;
}

void* IBuffer::Decompress(int32_t* outSize)
{
    if (outSize) *outSize = 0;
    if (!data || usedSize <= 0) return nullptr;
    return Buffer_Inflate(data, usedSize, INT32_MAX, outSize);
}

void* Buffer_Inflate(const uint8_t* bytes, int32_t length, size_t limit, int32_t* outSize)
{
    if (outSize) *outSize = 0;
    if (!bytes || length <= 0 || limit == 0) return nullptr;
    limit = std::min<size_t>(limit, INT32_MAX);
    z_stream stream{};
    stream.next_in = const_cast<Bytef*>(bytes);
    stream.avail_in = static_cast<uInt>(length);
    int status = inflateInit_(&stream, "1.2.3", static_cast<int>(sizeof(z_stream)));
    if (status != Z_OK)
    {
        DebugConsole->Printf("inflateInit failed with error:%d\n", status);
        return nullptr;
    }
    // The block starts at max(8192, 2 x input) bytes and doubles whenever it fills, so that a
    // large result costs time in proportion to its size (a fixed step would copy the block
    // once per step, the square of the size).
    size_t capacity = std::min(limit, std::max<size_t>(8192, 2 * static_cast<size_t>(length)));
    auto* out = static_cast<uint8_t*>(MemoryManager::Alloc(capacity, IBUFFER_FILE, __LINE__, false));
    stream.next_out = out;
    stream.avail_out = static_cast<uInt>(capacity);
    for (;;)
    {
        status = inflate(&stream, Z_NO_FLUSH);
        if (status == Z_STREAM_END) break;
        if (status != Z_OK)
        {
            DebugConsole->Printf("inflate failed with error:%d %s\n", status, stream.msg ? stream.msg : "");
            break;
        }
        if (stream.avail_out == 0)
        {
            if (capacity >= limit)
            {
                // Full at the limit: the stream may still end here with no more output (its
                // check value was not read yet); one spare byte tells.
                uint8_t spare = 0;
                stream.next_out = &spare;
                stream.avail_out = 1;
                do
                    status = inflate(&stream, Z_NO_FLUSH);
                while (status == Z_OK && stream.avail_out == 1);
                if (stream.avail_out == 1)
                {
                    // Nothing more came out: the end of the stream, or a damaged one.
                    if (status != Z_STREAM_END)
                        DebugConsole->Printf("inflate failed with error:%d %s\n", status,
                                             stream.msg ? stream.msg : "");
                    break;
                }
                // The result must stay within the limit: a stream that inflates past it fails.
                DebugConsole->Printf("inflate failed with error:%d %s\n", Z_MEM_ERROR, "output too large");
                status = Z_MEM_ERROR;
                break;
            }
            size_t grown = capacity > limit / 2 ? limit : 2 * capacity;
            out = static_cast<uint8_t*>(MemoryManager::Realloc(out, grown, IBUFFER_FILE, __LINE__));
            stream.next_out = out + capacity;
            stream.avail_out = static_cast<uInt>(grown - capacity);
            capacity = grown;
        }
    }
    size_t total = stream.total_out;
    inflateEnd(&stream);
    if (status != Z_STREAM_END)
    {
        MemoryManager::Free(out);
        return nullptr;
    }
    if (outSize) *outSize = static_cast<int32_t>(total);
    return out;
}

namespace
{
// The bytes a w x h surface covers from offset, rows rowGap apart: the last byte's end, or -1
// when it passes size. Checked by division first, since 4 * w * h of a surface near the int range
// overflows even 64 bits.
int64_t SurfaceSpan(int64_t size, int32_t offset, int32_t w, int32_t h, int32_t rowGap)
{
    if (w <= 0 || h <= 0 || offset < 0 || rowGap < 0 || offset > size) return -1;
    const int64_t row = 4 * static_cast<int64_t>(w);
    const int64_t room = size - offset;
    if (row > room) return -1;
    const int64_t stride = row + rowGap;
    if (h - 1 > (room - row) / stride) return -1;
    return offset + (static_cast<int64_t>(h) - 1) * stride + row;
}
} // namespace

void IBuffer::GetSurface(int32_t surface, int32_t mode, int32_t offset, int32_t rowGap)
{
    (void)mode; // every mode copies
    int32_t w = 0, h = 0;
    if (!BufferSurfaces.size || !BufferSurfaces.read || !BufferSurfaces.size(surface, &w, &h)) return;
    const int64_t span = SurfaceSpan(size, offset, w, h, rowGap);
    if (span < 0) return;
    const int64_t row = 4 * static_cast<int64_t>(w);
    auto* pixels =
        static_cast<uint8_t*>(MemoryManager::Alloc(static_cast<size_t>(row * h), IBUFFER_FILE, __LINE__, true));
    if (BufferSurfaces.read(surface, pixels))
    {
        int64_t at = offset;
        for (int32_t y = 0; y < h; ++y, at += row + rowGap)
            std::memcpy(data + at, pixels + y * row, static_cast<size_t>(row));
        usedSize = std::max<int32_t>(usedSize, static_cast<int32_t>(span));
    }
    MemoryManager::Free(pixels);
}

void IBuffer::SetSurface(int32_t surface, int32_t offset, int32_t rowGap)
{
    (void)rowGap; // the pixels are read as one block
    int32_t w = 0, h = 0;
    if (!BufferSurfaces.size || !BufferSurfaces.write || !BufferSurfaces.size(surface, &w, &h)) return;
    if (SurfaceSpan(size, offset, w, h, 0) < 0) return;
    BufferSurfaces.write(surface, data + offset, w, h);
}

// ---- The single-byte buffer -------------------------------------------------------------------------------

int32_t Buffer_Fast::Write(int32_t type, const ScriptValue* value)
{
    if (type != buffer_u8) return -4;
    if (position < 0 || position >= size) return -2;
    data[position] = static_cast<uint8_t>(ScriptValue::ToInt32(value));
    ++position;
    // The byte just written counts as used, so saves and copies keep it.
    usedSize = std::max(usedSize, position);
    return 0;
}

int32_t Buffer_Fast::Read(int32_t type, ScriptValue* out)
{
    ScriptValue_SetReal(out, 0.0);
    if (type != buffer_u8) return -4;
    if (position < 0 || position >= size) return -2;
    out->real = data[position++];
    return 0;
}

void Buffer_Fast::Peek(int32_t offset, int32_t type, ScriptValue* out)
{
    ScriptValue_SetReal(out, 0.0);
    if (type == buffer_u8 && offset >= 0 && offset < size) out->real = data[offset];
}

void Buffer_Fast::Poke(int32_t offset, int32_t type, const ScriptValue* value)
{
    if (type != buffer_u8 || offset < 0 || offset >= size) return;
    data[offset] = static_cast<uint8_t>(ScriptValue::ToInt32(value));
    usedSize = std::max(usedSize, offset + 1);
}

// ---- Byte operations
// ----------------------------------------------------------------------------------------

int32_t IBuffer::WriteBytes(const void* bytes, int32_t elementSize, int32_t count)
{
    int64_t n = static_cast<int64_t>(elementSize) * count;
    if (!bytes || elementSize <= 0 || count <= 0 || n > INT32_MAX) return 0;
    auto* src = static_cast<const uint8_t*>(bytes);
    if (position < 0) position = 0;
    if (kind == buffer_wrap && size >= 1)
    {
        SetPosition(position);
        for (int64_t left = n; left > 0;)
        {
            if (position == size)
            {
                position = 0;
                AdvanceWrap(1);
            }
            int32_t piece = static_cast<int32_t>(std::min<int64_t>(left, size - position));
            std::memcpy(data + position, src, static_cast<size_t>(piece));
            src += piece;
            left -= piece;
            position += piece;
            NoteUsed(position);
        }
        return static_cast<int32_t>(n);
    }
    if (kind == buffer_grow && position + n > size)
    {
        if (position + n > INT32_MAX) return 0;
        Resize(static_cast<int32_t>(position + n));
    }
    if (position >= size) return 0;
    n = std::min<int64_t>(n, size - position);
    std::memcpy(data + position, src, static_cast<size_t>(n));
    position += static_cast<int32_t>(n);
    NoteUsed(position);
    return static_cast<int32_t>(n);
}

int32_t IBuffer::ReadBytes(void* destination, int32_t elementSize, int32_t count)
{
    int64_t n = static_cast<int64_t>(elementSize) * count;
    if (!destination || elementSize <= 0 || count <= 0 || n > INT32_MAX) return 0;
    auto* out = static_cast<uint8_t*>(destination);
    if (position < 0) position = 0;
    if (kind == buffer_wrap && size >= 1)
    {
        SetPosition(position);
        for (int64_t left = n; left > 0;)
        {
            if (position == size)
            {
                position = 0;
                AdvanceWrap(1);
            }
            int32_t piece = static_cast<int32_t>(std::min<int64_t>(left, size - position));
            std::memcpy(out, data + position, static_cast<size_t>(piece));
            out += piece;
            left -= piece;
            position += piece;
        }
        return static_cast<int32_t>(n);
    }
    if (position >= size) return 0;
    n = std::min<int64_t>(n, size - position);
    std::memcpy(out, data + position, static_cast<size_t>(n));
    position += static_cast<int32_t>(n);
    return static_cast<int32_t>(n);
}

int32_t IBuffer::WriteBytesAt(const void* bytes, int32_t length, int32_t sourceOffset, int32_t count,
                              int32_t destOffset)
{
    if (!bytes) return 0;
    Buffer_CopyInto(this, bytes, length, sourceOffset, count, destOffset, kind == buffer_grow || size == 0,
                    kind == buffer_wrap, false);
    return 1;
}

int32_t IBuffer::GetBytes(uint8_t** outBytes, int32_t* outLength, int32_t offset, int32_t count)
{
    *outBytes = nullptr;
    *outLength = 0;
    if (usedSize <= 0 || !data) return 1;
    offset = std::min(std::max(offset, 0), usedSize - 1);
    int32_t n = usedSize - offset;
    if (count >= 0) n = std::min(n, count);
    if (n <= 0) return 1;
    auto* copy =
        static_cast<uint8_t*>(MemoryManager::Alloc(static_cast<size_t>(n), IBUFFER_FILE, __LINE__, false));
    if (!copy) return 1;
    std::memcpy(copy, data + offset, static_cast<size_t>(n));
    *outBytes = copy;
    *outLength = n;
    return 1;
}

char* IBuffer::ReadString()
{
    ScriptValue_Release(&scratch);
    Read(buffer_string, &scratch);
    char* copy = nullptr;
    if (const char* text = ScriptValue_GetStringText(&scratch))
    {
        size_t n = std::strlen(text) + 1;
        copy = static_cast<char*>(MemoryManager::Alloc(n, IBUFFER_FILE, __LINE__, false));
        if (copy) std::memcpy(copy, text, n);
    }
    ScriptValue_Release(&scratch);
    return copy;
}

int32_t IBuffer::WriteString(const char* text)
{
    // A missing text is written as the one-character text "\x04".
    static const char MISSING_TEXT[] = "\x04";
    ScriptValue_Release(&scratch);
    ScriptValue_MakeString(&scratch, text ? text : MISSING_TEXT);
    int32_t result = Write(buffer_string, &scratch);
    ScriptValue_Release(&scratch);
    return result;
}
