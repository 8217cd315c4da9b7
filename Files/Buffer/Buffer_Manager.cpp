// Buffer_Manager: the buffer table, its engine functions and the buffer_* built-ins.
#include "Files/Buffer/Buffer_Manager.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <new>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Files/Base/Thread.h"
#include "Files/Buffer/Buffer_Async.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Support/Support_Console.h"
#include "Files/Support/Support_Error.h"
#include "Platform/MemoryManager.h"

IBuffer** BufferTable = nullptr;
int32_t BufferTableCapacity = 0;
BufferSurfaceServices BufferSurfaces;
BufferVertexServices BufferVertices;

namespace
{
const char* const MANAGER_FILE = "Files\\Buffer\\Buffer_Manager.cpp";
Mutex s_allocLock; // "Buffer_Alloc": held only while a slot is found and reserved

// Marks a slot reserved while its buffer is being built; never handed out.
IBuffer* const RESERVED = reinterpret_cast<IBuffer*>(static_cast<uintptr_t>(1));

// Every slot below this one is in use: the search for the lowest empty slot starts here
// (kept under the lock by the reserving and the deleting side).
int32_t s_firstFree = 0;

// A buffer that no typed access takes as it is (size 0: every plain rule fails), so the
// inline paths send what meets it to the general path. Built before the first use of
// s_last (below), never destroyed, at a fixed address (no guard, no load).
alignas(Buffer_Standard) unsigned char s_noPlainStorage[sizeof(Buffer_Standard)];
IBuffer* const s_noPlainBuilt = new (s_noPlainStorage) Buffer_Standard();

inline IBuffer* NoPlainBuffer()
{
    return std::launder(reinterpret_cast<Buffer_Standard*>(s_noPlainStorage));
}

// One typed access's body: the built-in's own signature, so that the entry reaches it by a
// jump with every argument still in its register.
using AccessBody = void (*)(ScriptValue*, CInstance*, CInstance*, int, ScriptValue*);

// The last typed access's first two arguments, whole (16 bytes each: a real's bits, its flags
// and its kind), the buffer the index names and the write and read bodies of the type, so
// that a run of accesses of one type to one buffer tests both arguments with one compare and
// jumps to its body. It never names a deleted buffer:
// Buffer_Delete resets the index to the bits of a NaN (which names no buffer) and the buffer
// to NoPlainBuffer(), whose every access takes the general path.
struct alignas(16) LastAccess
{
    uint64_t index[2];
    uint64_t type[2];
    IBuffer* buffer;
    AccessBody write;
    AccessBody read;
};
constexpr uint64_t NO_INDEX_BITS = 0x7ff8deadbeef0000ull;
void BufferWriteGeneral(ScriptValue*, CInstance*, CInstance*, int, ScriptValue*);
void BufferReadGeneral(ScriptValue*, CInstance*, CInstance*, int, ScriptValue*);
// Type 0 (real 0.0, which names no type) takes the general paths.
LastAccess s_last = {{NO_INDEX_BITS, 0}, {0, 0}, s_noPlainBuilt, BufferWriteGeneral, BufferReadGeneral};

void ForgetLastBuffer(const IBuffer* buffer)
{
    if (s_last.buffer == buffer)
    {
        s_last.index[0] = NO_INDEX_BITS;
        s_last.buffer = NoPlainBuffer();
    }
}

// The lowest empty slot, reserved; the table grows (0 -> 32 -> doubled) when none is free.
int32_t ReserveSlot()
{
    s_allocLock.Init("Buffer_Alloc");
    s_allocLock.Lock();
    int32_t index = s_firstFree;
    while (index < BufferTableCapacity && BufferTable[index])
        ++index;
    if (index == BufferTableCapacity)
    {
        int32_t grown = BufferTableCapacity == 0 ? 32 : BufferTableCapacity * 2;
        auto** table = static_cast<IBuffer**>(MemoryManager::Alloc(
            sizeof(IBuffer*) * static_cast<size_t>(grown), MANAGER_FILE, __LINE__, true));
        if (BufferTableCapacity > 0)
            std::memcpy(table, BufferTable, sizeof(IBuffer*) * static_cast<size_t>(BufferTableCapacity));
        MemoryManager::Free(BufferTable);
        BufferTable = table;
        BufferTableCapacity = grown;
    }
    BufferTable[index] = RESERVED;
    s_firstFree = index + 1;
    s_allocLock.Unlock();
    return index;
}
} // namespace

int32_t Buffer_Create(int32_t size, int32_t kind, int32_t alignment)
{
    int32_t index = ReserveSlot();
    IBuffer* buffer = nullptr;
    if (kind == buffer_fast)
        buffer = new Buffer_Fast(size, kind, alignment);
    else if (kind == buffer_fixed || kind == buffer_grow || kind == buffer_wrap || kind == buffer_vbuffer)
        buffer = new Buffer_Standard(size, kind, alignment);
    else
        VM_RuntimeError("Unknown buffer type, should be one of buffer_fixed, buffer_grow, buffer_wrap, "
                        "buffer_fast, buffer_vbuffer");
    BufferTable[index] = buffer;
    if (!buffer)
    {
        // The slot stays empty: the search for a free one must find it again.
        s_allocLock.Lock();
        if (index < s_firstFree) s_firstFree = index;
        s_allocLock.Unlock();
    }
    return index;
}

int32_t Buffer_CreateFromMemory(void* block, int32_t size, bool owns)
{
    int32_t index = ReserveSlot();
    auto* buffer = new Buffer_Standard(block, size, buffer_fixed, 1, owns);
    buffer->usedSize = buffer->size;
    BufferTable[index] = buffer;
    return index;
}

int32_t Buffer_Add(IBuffer* buffer)
{
    int32_t index = ReserveSlot();
    BufferTable[index] = buffer;
    return index;
}

IBuffer* Buffer_Get(int32_t index)
{
    if (index < 0 || index >= BufferTableCapacity) return nullptr;
    IBuffer* buffer = BufferTable[index];
    return buffer == RESERVED ? nullptr : buffer;
}

IBuffer* Buffer_GetOfSerial(int32_t index, uint64_t serial)
{
    IBuffer* buffer = Buffer_Get(index);
    return buffer && buffer->serial == serial ? buffer : nullptr;
}

uint64_t Buffer_SerialAt(int32_t index)
{
    const IBuffer* buffer = Buffer_Get(index);
    return buffer ? buffer->serial : 0;
}

void Buffer_Delete(int32_t index)
{
    if (index < 0 || index >= BufferTableCapacity) return;
    IBuffer* buffer = BufferTable[index];
    if (buffer == RESERVED) return;
    s_allocLock.Init("Buffer_Alloc");
    s_allocLock.Lock();
    BufferTable[index] = nullptr;
    if (index < s_firstFree) s_firstFree = index;
    if (buffer) ForgetLastBuffer(buffer);
    s_allocLock.Unlock();
    delete buffer;
}

int32_t Buffer_WriteByIndex(int32_t index, int32_t type, const ScriptValue* value)
{
    IBuffer* buffer = Buffer_Get(index);
    if (!buffer)
    {
        VM_RuntimeError("Illegal Buffer Index %d", index);
        return -1;
    }
    return buffer->Write(type, value);
}

int32_t Buffer_WriteRawByIndex(int32_t index, const void* bytes, int32_t n)
{
    IBuffer* buffer = Buffer_Get(index);
    if (!buffer)
    {
        VM_RuntimeError("Illegal Buffer Index %d", index);
        return -1;
    }
    return buffer->WriteRaw(1, bytes, n);
}

int32_t Buffer_CountLive()
{
    int32_t live = 0;
    for (int32_t i = 0; i < BufferTableCapacity; ++i)
        if (BufferTable[i]) ++live;
    return live;
}

void Buffer_FreeAll()
{
    for (int32_t i = 0; i < BufferTableCapacity; ++i)
        Buffer_Delete(i);
    MemoryManager::Free(BufferTable);
    BufferTable = nullptr;
    BufferTableCapacity = 0;
    s_firstFree = 0;
}

bool Buffer_SurfaceExists(int32_t surface)
{
    int32_t w = 0, h = 0;
    return BufferSurfaces.size && BufferSurfaces.size(surface, &w, &h);
}

// ---- Built-ins ------------------------------------------------------------------------------

#define BUFFER_UNUSED (void)self, (void)other, (void)argc, (void)args

namespace
{
void SetReal(ScriptValue* result, double value)
{
    ScriptValue_Release(result);
    ScriptValue_SetReal(result, value);
}

// An integer argument with the common case (a real inside the 32-bit range) inline; other
// kinds and values take the general conversion, which gives the same result for those reals.
inline int32_t IntArg(const ScriptValue* args, int n)
{
    const ScriptValue& a = args[n];
    if (a.Is(ValueKind::Real) && a.real > -2147483649.0 && a.real < 2147483648.0) return static_cast<int32_t>(a.real);
    return Arg_GetInt32(args, n);
}

// The buffer an index names; an invalid index raises "Illegal Buffer Index %d". A built-in
// whose later arguments are converted after its buffer is found looks the buffer up again
// once they are: converting a script object runs its valueOf or toString, and that script
// may delete the buffer (the index then names none, or a buffer made since).
inline IBuffer* BufferAt(int32_t index)
{
    IBuffer* buffer = Buffer_Get(index);
    if (!buffer) VM_RuntimeError("Illegal Buffer Index %d", index);
    return buffer;
}

// Whether a surface index names a surface; one that names none raises "surface does not
// exist %d". The surface built-ins test again after converting their later arguments, whose
// script may free the surface.
inline bool SurfaceAt(int32_t surface)
{
    if (Buffer_SurfaceExists(surface)) return true;
    VM_RuntimeError("surface does not exist %d", surface);
    return false;
}

// The buffer an argument names, as BufferAt.
inline IBuffer* BufferArg(const ScriptValue* args, int n)
{
    return BufferAt(IntArg(args, n));
}

// The buffer a value names without any message: numbers, bools and texts that read as
// numbers; anything else (a string without text among them) names none.
IBuffer* QuietBufferArg(const ScriptValue* value)
{
    double number = 0.0;
    switch (value->Kind())
    {
    case ValueKind::Real:
        number = value->real;
        break;
    case ValueKind::Int32:
        number = value->i32;
        break;
    case ValueKind::Int64:
        number = static_cast<double>(value->i64);
        break;
    case ValueKind::Bool:
        number = value->real;
        break;
    case ValueKind::String:
    {
        const char* text = ScriptValue_GetStringText(value);
        if (!text || !String_ParseReal(text, &number)) return nullptr;
        break;
    }
    default:
        return nullptr;
    }
    return Buffer_Get(Real_TruncToInt32(number));
}

bool ValidAlignment(int32_t alignment)
{
    return alignment >= 1 && alignment <= BUFFER_MAX_ALIGNMENT;
}

// The buffer an index names, or null after the action error with the message.
IBuffer* BufferOrActionError(int32_t index, const char* message)
{
    IBuffer* buffer = Buffer_Get(index);
    if (!buffer) Error_ReportAction(message, false);
    return buffer;
}

// Stores a block made by compression as a new table buffer; -1 for none.
int32_t BlockToBuffer(void* block, int32_t length)
{
    if (!block || length <= 0)
    {
        MemoryManager::Free(block);
        return -1;
    }
    return Buffer_CreateFromMemory(block, length, true);
}
} // namespace

BUFFER_BUILTIN(buffer_create)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    BUFFER_UNUSED;
    SetReal(result, -1.0);
    int32_t size = Arg_GetInt32(args, 0);
    int32_t kind = Arg_GetInt32(args, 1);
    int32_t alignment = Arg_GetInt32(args, 2);
    if (size < 0)
    {
        VM_RuntimeError("buffer_create: Illegal size %d", size);
        return;
    }
    if (!ValidAlignment(alignment))
    {
        VM_RuntimeError("buffer_create: Illegal alignment size %d", alignment);
        return;
    }
    result->real = Buffer_Create(size, kind, alignment);
}

BUFFER_BUILTIN(buffer_delete)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    BUFFER_UNUSED;
    (void)result;
    int32_t index = Arg_GetInt32(args, 0);
    IBuffer* buffer = Buffer_Get(index);
    if (!buffer) return;
    if (buffer->refCount > 0)
    {
        VM_RuntimeError("Cannot delete buffer, it's in use by %d others", buffer->refCount);
        return;
    }
    Buffer_Delete(index);
}

namespace
{
// A real truncated towards zero when it lies inside the 32-bit range, INT32_MIN otherwise
// (NaN included): the machine's own conversion, one instruction and no range compares.
// INT32_MIN itself is also the answer for reals from -2147483649 to -2147483648. This is
// exactly the general path's conversion (Real_TruncToInt32), so a value converts with it as
// it is; as an index or a type, INT32_MIN names none and the general path reports.
[[gnu::always_inline]] inline int32_t TruncOrMin(double d)
{
#if defined(__SSE2__)
    return _mm_cvttsd_si32(_mm_set_sd(d));
#else
    return d > -2147483649.0 && d < 2147483648.0 ? static_cast<int32_t>(d) : INT32_MIN;
#endif
}

// The same for the 64-bit range, INT64_MIN otherwise.
[[gnu::always_inline]] inline int64_t TruncOrMin64(double d)
{
#if defined(__SSE2__)
    return _mm_cvttsd_si64(_mm_set_sd(d));
#else
    return d > -9223372036854775808.0 && d < 9223372036854775808.0 ? static_cast<int64_t>(d) : INT64_MIN;
#endif
}

// The table's buffer for a real index, or null when there is none; nothing is reported (the
// general path reports). A real from -1 to 0 (both excluded) names buffer 0. The buffer of
// the last access is taken again without a table look-up when the index's bits are its.
[[gnu::always_inline]] inline IBuffer* InlineBuffer(uint64_t bits, double index)
{
    if (bits == s_last.index[0]) return s_last.buffer;
    const uint32_t i = static_cast<uint32_t>(TruncOrMin(index));
    if (i >= static_cast<uint32_t>(BufferTableCapacity)) return nullptr;
    IBuffer* buffer = BufferTable[i];
    if (reinterpret_cast<uintptr_t>(buffer) <= reinterpret_cast<uintptr_t>(RESERVED)) return nullptr;
    return buffer;
}

// The first N (2 or 3) arguments of a typed access: their kinds or'ed together (0 when all
// are reals), the index's bits and the three reals (value 0 for two arguments). Each
// argument is read with one 16-byte load where the machine has them: the callers store each
// argument whole, and the kinds and reals come out of the loaded registers.
struct AccessArgs
{
    uint32_t kinds;
    uint64_t indexBits;
    double index;
    double type;
    double value;
};

template <int N> [[gnu::always_inline]] inline AccessArgs LoadAccessArgs(const ScriptValue* args)
{
    static_assert(N == 2 || N == 3);
    static_assert(offsetof(ScriptValue, kind) == 12 && sizeof(ScriptValue) == 16);
    AccessArgs a;
#if defined(__SSE2__)
    const __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&args[0]));
    const __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&args[1]));
    __m128i kinds = _mm_or_si128(a0, a1);
    a.value = 0.0;
    if constexpr (N == 3)
    {
        const __m128i a2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&args[2]));
        kinds = _mm_or_si128(kinds, a2);
        a.value = _mm_cvtsd_f64(_mm_castsi128_pd(a2));
    }
    a.kinds = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_shuffle_epi32(kinds, 3))) & VALUE_KIND_MASK;
    a.indexBits = static_cast<uint64_t>(_mm_cvtsi128_si64(a0));
    a.index = _mm_cvtsd_f64(_mm_castsi128_pd(a0));
    a.type = _mm_cvtsd_f64(_mm_castsi128_pd(a1));
#else
    a.kinds = (args[0].kind | args[1].kind | (N == 3 ? args[2].kind : 0u)) & VALUE_KIND_MASK;
    std::memcpy(&a.indexBits, &args[0].real, sizeof a.indexBits);
    a.index = args[0].real;
    a.type = args[1].real;
    a.value = N == 3 ? args[2].real : 0.0;
#endif
    return a;
}

// Whether an element of 1 << K bytes at position p is a plain access: a buffer that neither
// wraps nor is buffer_fast, p aligned and not negative, the element inside the block.
// Alignment 1 answers with one unsigned compare (plainBelow); other alignments test the
// alignment mask and the element's end.
template <int K> [[gnu::always_inline]] inline bool PlainAt(const IBuffer* buffer, int32_t p)
{
    if (static_cast<uint32_t>(p) < static_cast<uint32_t>(buffer->plainBelow[K])) [[likely]]
        return true;
    if ((p & buffer->plainMask) != 0) return false;
    // p is not negative, so the end cannot overflow.
    return static_cast<uint32_t>(p) + (1u << K) <= static_cast<uint32_t>(buffer->plainEnd);
}

// log2 of a number type's width, for PlainAt.
template <typename T> constexpr int WIDTH_LOG2 = std::countr_zero(sizeof(T));

// One element stored at a plain access's position p as Write stores it there (little-endian
// host); the position moves past it and the used size becomes the larger of itself and the
// element's end.
template <typename T> [[gnu::always_inline]] inline void StorePlain(IBuffer* buffer, int32_t p, T value)
{
    const int32_t end = p + static_cast<int32_t>(sizeof(T));
    std::memcpy(buffer->data + p, &value, sizeof(T));
    buffer->position = end;
    if (buffer->usedSize < end) buffer->usedSize = end;
}

// An int32 result as one 8-byte store (the integer and the zeroed upper half together), so
// that a caller's 8-byte read of it is not held up.
inline void SetInt32Whole(ScriptValue* out, int32_t i)
{
    static_assert(std::endian::native == std::endian::little && offsetof(ScriptValue, i32) == 0);
    out->i64 = static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(i)));
    out->flags = 0;
    out->kind = static_cast<uint32_t>(ValueKind::Int32);
}

// The real 0 as one 16-byte store of zeros (a write's result: the bodies store little else,
// and each store takes a slot of the machine's store port). A read's result keeps its two
// 8-byte stores: its value comes from a general register, and a caller reads it back at once.
inline void SetRealZeroWhole(ScriptValue* out)
{
    static_assert(static_cast<uint32_t>(ValueKind::Real) == 0 && sizeof(ScriptValue) == 16);
#if defined(__SSE2__)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_setzero_si128());
#else
    ScriptValue_SetReal(out, 0.0);
#endif
}

// One element of T from the position p when it is a plain access; the position moves past
// it.
template <typename T> [[gnu::always_inline]] inline bool TakePlain(IBuffer* buffer, int32_t p, T* value)
{
    if (!PlainAt<WIDTH_LOG2<T>>(buffer, p)) [[unlikely]]
        return false;
    std::memcpy(value, buffer->data + p, sizeof(T));
    buffer->position = p + static_cast<int32_t>(sizeof(T));
    return true;
}

// The general paths are called with the built-in's own arguments in their registers: no
// copy of them specialised for fewer arguments.
#if defined(__GNUC__) && !defined(__clang__)
#define BUFFER_GENERAL_PATH __attribute__((noinline, noclone))
#else
#define BUFFER_GENERAL_PATH __attribute__((noinline))
#endif
// The typed access's entries and bodies each start a 64-byte line of code, so that where the
// rest of the program puts them does not move their few instructions across a line.
#define BUFFER_ACCESS_CODE __attribute__((aligned(64)))

// Every write the plain bodies leave: other kinds of argument, other types, other buffers,
// no room, and the errors. It takes only the result and the arguments, so that a body keeps
// its other registers free for its own work.
BUFFER_GENERAL_PATH void WriteGeneral(ScriptValue* result, ScriptValue* args)
{
    SetReal(result, -1.0);
    const int32_t index = IntArg(args, 0);
    if (!BufferAt(index)) return;
    const int32_t type = IntArg(args, 1);
    if (IBuffer* buffer = BufferAt(index)) result->real = buffer->Write(type, &args[2]);
}

BUFFER_GENERAL_PATH void ReadGeneral(ScriptValue* result, ScriptValue* args)
{
    SetReal(result, 0.0);
    const int32_t index = IntArg(args, 0);
    if (!BufferAt(index)) return;
    const int32_t type = IntArg(args, 1);
    IBuffer* buffer = BufferAt(index);
    if (!buffer) return;
    ScriptValue_Release(result);
    int32_t status = buffer->Read(type, result);
    if (status == -1 && result->Is(ValueKind::Real) && result->real == -3.0)
    {
        VM_RuntimeError("Attempting to read from outside the buffer, returning 0");
        SetReal(result, 0.0);
    }
}

// The same with the built-in's own signature, as the bodies of the types without one.
BUFFER_GENERAL_PATH void BufferWriteGeneral(ScriptValue* result, CInstance*, CInstance*, int,
                                            ScriptValue* args)
{
    WriteGeneral(result, args);
}

BUFFER_GENERAL_PATH void BufferReadGeneral(ScriptValue* result, CInstance*, CInstance*, int,
                                           ScriptValue* args)
{
    ReadGeneral(result, args);
}

// How a write body makes its element of a real: the real itself (f64), the low bits of the
// 32-bit truncation (u8, s8, s16, s32) or of the 64-bit one (u16 and u32, which take the
// unsigned 32-bit integer, so that reals from 2^31 to 2^32 keep their low bits). The machine's
// truncation gives INT32_MIN (INT64_MIN) for every real outside the range and for NaN, as the
// general path's conversion does, so the low bits are what Write stores for every real.
enum class Store
{
    Real,
    Trunc32,
    Trunc64
};

// The write of one type into the last access's buffer, as Write makes it when the access is
// plain (the kinds, the type and the result were tested by the entry); anything else takes
// the general path with nothing changed.
template <typename T, Store S>
BUFFER_GENERAL_PATH BUFFER_ACCESS_CODE void WriteBody(ScriptValue* result, CInstance*, CInstance*, int,
                                                      ScriptValue* args)
{
    // The result first (the general path sets its own over it), so that its register is free.
    SetRealZeroWhole(result);
    IBuffer* buffer = s_last.buffer;
    const int32_t p = buffer->position;
    if (!PlainAt<WIDTH_LOG2<T>>(buffer, p)) [[unlikely]]
        return WriteGeneral(result, args);
    const double d = args[2].real;
    if constexpr (S == Store::Real)
        StorePlain(buffer, p, static_cast<T>(d));
    else if constexpr (S == Store::Trunc32)
        StorePlain(buffer, p, static_cast<T>(TruncOrMin(d)));
    else
        StorePlain(buffer, p, static_cast<T>(TruncOrMin64(d)));
}

// How a read body gives its element: an int32 (u8, s8, u16, s16, s32), an int64 (u32) or a
// real (f32, f64), as Read gives them.
enum class Take
{
    Int32,
    Int64,
    Real
};

template <typename T, Take R>
BUFFER_GENERAL_PATH BUFFER_ACCESS_CODE void ReadBody(ScriptValue* result, CInstance*, CInstance*, int,
                                                     ScriptValue* args)
{
    IBuffer* buffer = s_last.buffer;
    T v;
    if (!TakePlain(buffer, buffer->position, &v)) [[unlikely]]
        return ReadGeneral(result, args);
    if constexpr (R == Take::Int32)
        SetInt32Whole(result, v);
    else if constexpr (R == Take::Int64)
        ScriptValue_SetInt64(result, static_cast<int64_t>(v));
    else
        ScriptValue_SetReal(result, v);
}

// Each type's bodies by its number; the types without a plain body (f16, bool, the texts,
// u64 and every number that names no type) take the general paths.
constexpr int32_t BODY_TYPES = 16;
constexpr AccessBody WRITE_BODIES[BODY_TYPES] = {
    BufferWriteGeneral,                  // 0
    WriteBody<uint8_t, Store::Trunc32>,  // buffer_u8
    WriteBody<uint8_t, Store::Trunc32>,  // buffer_s8
    WriteBody<uint16_t, Store::Trunc64>, // buffer_u16
    WriteBody<uint16_t, Store::Trunc32>, // buffer_s16
    WriteBody<uint32_t, Store::Trunc64>, // buffer_u32
    WriteBody<uint32_t, Store::Trunc32>, // buffer_s32
    BufferWriteGeneral,                  // buffer_f16
    BufferWriteGeneral,                  // buffer_f32 (its rounding is the general path's)
    WriteBody<double, Store::Real>,      // buffer_f64
    BufferWriteGeneral,
    BufferWriteGeneral,
    BufferWriteGeneral,
    BufferWriteGeneral,
    BufferWriteGeneral,
    BufferWriteGeneral,
};
constexpr AccessBody READ_BODIES[BODY_TYPES] = {
    BufferReadGeneral,               // 0
    ReadBody<uint8_t, Take::Int32>,  // buffer_u8
    ReadBody<int8_t, Take::Int32>,   // buffer_s8
    ReadBody<uint16_t, Take::Int32>, // buffer_u16
    ReadBody<int16_t, Take::Int32>,  // buffer_s16
    ReadBody<uint32_t, Take::Int64>, // buffer_u32
    ReadBody<int32_t, Take::Int32>,  // buffer_s32
    BufferReadGeneral,               // buffer_f16
    ReadBody<float, Take::Real>,     // buffer_f32
    ReadBody<double, Take::Real>,    // buffer_f64
    BufferReadGeneral,
    BufferReadGeneral,
    BufferReadGeneral,
    BufferReadGeneral,
    BufferReadGeneral,
    BufferReadGeneral,
};
static_assert(buffer_f64 < BODY_TYPES && buffer_s32 < BODY_TYPES);

// Whether the index and type arguments are those of the last access, both reals: one compare
// of their 32 bytes with the kept ones. The kept bytes are two reals' whole values (flags and
// the kind's top byte included, which no kind test reads), so equal bytes are reals too.
[[gnu::always_inline]] inline bool SameAccess(const ScriptValue* args)
{
    static_assert(offsetof(ScriptValue, kind) == 12 && sizeof(ScriptValue) == 16);
#if defined(__SSE2__)
    const __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&args[0]));
    const __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&args[1]));
    const __m128i k0 = _mm_load_si128(reinterpret_cast<const __m128i*>(s_last.index));
    const __m128i k1 = _mm_load_si128(reinterpret_cast<const __m128i*>(s_last.type));
    const __m128i same = _mm_and_si128(_mm_cmpeq_epi8(a0, k0), _mm_cmpeq_epi8(a1, k1));
    return _mm_movemask_epi8(same) == 0xffff;
#else
    return std::memcmp(&args[0], s_last.index, sizeof s_last.index) == 0 &&
           std::memcmp(&args[1], s_last.type, sizeof s_last.type) == 0;
#endif
}

// Keeps the access by a real index and type (their kinds tested by the caller) with its
// buffer and bodies; false, with nothing kept, when the index names no buffer.
[[gnu::always_inline]] inline bool NoteAccess(const AccessArgs& a, const ScriptValue* args)
{
    static_assert(sizeof s_last.index == sizeof(ScriptValue) && sizeof s_last.type == sizeof(ScriptValue));
    IBuffer* buffer = InlineBuffer(a.indexBits, a.index);
    if (!buffer) return false;
    const uint32_t type = static_cast<uint32_t>(TruncOrMin(a.type));
    const uint32_t body = type < static_cast<uint32_t>(BODY_TYPES) ? type : 0u;
    std::memcpy(s_last.index, &args[0], sizeof s_last.index);
    std::memcpy(s_last.type, &args[1], sizeof s_last.type);
    s_last.buffer = buffer;
    s_last.write = WRITE_BODIES[body];
    s_last.read = READ_BODIES[body];
    return true;
}

// Every write whose index and type are not the last access's, or whose kinds the entry's
// test refused: an access by reals is kept and made by its body; anything else takes the
// general path.
BUFFER_GENERAL_PATH void BufferWriteNew(ScriptValue* result, CInstance* self, CInstance* other, int argc,
                                        ScriptValue* args)
{
    const AccessArgs a = LoadAccessArgs<3>(args);
    if (a.kinds == 0 && NoteAccess(a, args))
        return s_last.write(result, self, other, argc, args);
    BufferWriteGeneral(result, self, other, argc, args);
}

BUFFER_GENERAL_PATH void BufferReadNew(ScriptValue* result, CInstance* self, CInstance* other, int argc,
                                       ScriptValue* args)
{
    const AccessArgs a = LoadAccessArgs<2>(args);
    if (a.kinds == 0 && NoteAccess(a, args))
        return s_last.read(result, self, other, argc, args);
    BufferReadGeneral(result, self, other, argc, args);
}
} // namespace

// The common case of a write makes no call at all (so it saves no registers): a run of
// writes of one type by real index tests the index and the type with one compare and jumps
// to the type's body, which stores a number into a plain buffer with room. Anything else
// takes the general path, which does the same for it. Every call by index and the
// interpreter's hand a built-in its result undefined, so the bodies overwrite it and test
// nothing of it.
BUFFER_ACCESS_CODE BUFFER_BUILTIN(buffer_write)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    if (SameAccess(args) && (args[2].kind & VALUE_KIND_MASK) == 0) [[likely]]
        return s_last.write(result, self, other, argc, args);
    BufferWriteNew(result, self, other, argc, args);
}

// The common case of a read, as for writes.
BUFFER_ACCESS_CODE BUFFER_BUILTIN(buffer_read)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    if (SameAccess(args)) [[likely]]
        return s_last.read(result, self, other, argc, args);
    BufferReadNew(result, self, other, argc, args);
}

BUFFER_BUILTIN(buffer_poke)
{
    if (!Function_ArgsPassed(argc, 4)) return;
    BUFFER_UNUSED;
    (void)result;
    const int32_t index = IntArg(args, 0);
    if (!BufferAt(index)) return;
    const int32_t offset = Arg_GetInt32(args, 1);
    const int32_t type = Arg_GetInt32(args, 2);
    if (IBuffer* buffer = BufferAt(index)) buffer->Poke(offset, type, &args[3]);
}

BUFFER_BUILTIN(buffer_peek)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    BUFFER_UNUSED;
    const int32_t index = IntArg(args, 0);
    if (!BufferAt(index)) return;
    const int32_t offset = Arg_GetInt32(args, 1);
    const int32_t type = Arg_GetInt32(args, 2);
    IBuffer* buffer = BufferAt(index);
    if (!buffer) return;
    ScriptValue_Release(result);
    buffer->Peek(offset, type, result);
}

BUFFER_BUILTIN(buffer_seek)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    BUFFER_UNUSED;
    SetReal(result, -1.0);
    const int32_t index = IntArg(args, 0);
    if (!BufferAt(index)) return;
    const int32_t base = Arg_GetInt32(args, 1);
    const int32_t offset = Arg_GetInt32(args, 2);
    if (IBuffer* buffer = BufferAt(index)) result->real = buffer->Seek(base, offset);
}

BUFFER_BUILTIN(buffer_save)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    BUFFER_UNUSED;
    SetReal(result, 0.0);
    const int32_t index = IntArg(args, 0);
    if (!BufferAt(index)) return;
    const char* name = Arg_GetString(args, 1);
    if (IBuffer* buffer = BufferAt(index)) buffer->Save(name, 0, -1);
}

BUFFER_BUILTIN(buffer_save_ext)
{
    if (!Function_ArgsPassed(argc, 4)) return;
    BUFFER_UNUSED;
    (void)result;
    const int32_t index = IntArg(args, 0);
    if (!BufferAt(index)) return;
    const char* name = Arg_GetString(args, 1);
    const int32_t offset = Arg_GetInt32(args, 2);
    const int32_t size = Arg_GetInt32(args, 3);
    if (IBuffer* buffer = BufferAt(index)) buffer->Save(name, offset, size);
}

BUFFER_BUILTIN(buffer_load)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    BUFFER_UNUSED;
    SetReal(result, -1.0);
    const char* name = Arg_GetString(args, 0);
    auto* buffer = new Buffer_Standard();
    if (!buffer->Load(name, 0, -1, 0))
    {
        delete buffer;
        DebugConsole->Printf("ERROR!!! :: Failed to open file: %s for buffer_load()\n", name ? name : "");
        return;
    }
    buffer->size = buffer->usedSize;
    buffer->alignment = 1;
    buffer->NotePlainAccess();
    buffer->position = 0;
    result->real = Buffer_Add(buffer);
}

BUFFER_BUILTIN(buffer_load_ext)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    BUFFER_UNUSED;
    (void)result;
    const int32_t index = IntArg(args, 0);
    if (!BufferAt(index)) return;
    const char* name = Arg_GetString(args, 1);
    const int32_t offset = Arg_GetInt32(args, 2);
    if (IBuffer* buffer = BufferAt(index)) buffer->Load(name, 0, -1, offset);
}

BUFFER_BUILTIN(buffer_load_partial)
{
    if (!Function_ArgsPassed(argc, 5)) return;
    BUFFER_UNUSED;
    (void)result;
    const int32_t index = IntArg(args, 0);
    if (!BufferAt(index)) return;
    const char* name = Arg_GetString(args, 1);
    const int32_t sourceOffset = Arg_GetInt32(args, 2);
    const int32_t sourceLength = Arg_GetInt32(args, 3);
    const int32_t destOffset = Arg_GetInt32(args, 4);
    if (IBuffer* buffer = BufferAt(index)) buffer->Load(name, sourceOffset, sourceLength, destOffset);
}

BUFFER_BUILTIN(buffer_copy)
{
    if (!Function_ArgsPassed(argc, 5)) return;
    BUFFER_UNUSED;
    SetReal(result, 0.0);
    int32_t sourceIndex = Arg_GetInt32(args, 0);
    int32_t destIndex = Arg_GetInt32(args, 3);
    // Checked before the offsets and the size are converted, and again after them (a script
    // object's conversion may delete either buffer).
    IBuffer* source = nullptr;
    IBuffer* dest = nullptr;
    auto find = [&]()
    {
        source = Buffer_Get(sourceIndex);
        if (!source)
        {
            VM_RuntimeError("Illegal Source Buffer Index %d", sourceIndex);
            return false;
        }
        dest = Buffer_Get(destIndex);
        if (!dest)
        {
            VM_RuntimeError("Illegal Destination Buffer Index %d", destIndex);
            return false;
        }
        if (source == dest)
        {
            VM_RuntimeError("Source and Destination buffers can't be the same");
            return false;
        }
        return true;
    };
    if (!find()) return;
    const int32_t sourceOffset = Arg_GetInt32(args, 1);
    const int32_t size = Arg_GetInt32(args, 2);
    const int32_t destOffset = Arg_GetInt32(args, 4);
    if (!find()) return;
    source->Copy(sourceOffset, size, dest, destOffset);
}

BUFFER_BUILTIN(buffer_exists)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    BUFFER_UNUSED;
    ScriptValue_Release(result);
    ScriptValue_SetBool(result, QuietBufferArg(&args[0]) != nullptr);
}

BUFFER_BUILTIN(buffer_get_type)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    BUFFER_UNUSED;
    IBuffer* buffer = QuietBufferArg(&args[0]);
    SetReal(result, buffer ? buffer->kind : -1);
}

BUFFER_BUILTIN(buffer_get_alignment)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    BUFFER_UNUSED;
    IBuffer* buffer = QuietBufferArg(&args[0]);
    SetReal(result, buffer ? buffer->alignment : -1);
}

BUFFER_BUILTIN(buffer_fill)
{
    if (!Function_ArgsPassed(argc, 5)) return;
    BUFFER_UNUSED;
    (void)result;
    const int32_t index = IntArg(args, 0);
    if (!BufferAt(index)) return;
    const int32_t offset = Arg_GetInt32(args, 1);
    const int32_t type = Arg_GetInt32(args, 2);
    const int32_t size = Arg_GetInt32(args, 4);
    if (IBuffer* buffer = BufferAt(index)) buffer->Fill(offset, size, type, &args[3], -1, true);
}

BUFFER_BUILTIN(buffer_get_size)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    BUFFER_UNUSED;
    SetReal(result, -1.0);
    if (IBuffer* buffer = BufferArg(args, 0)) result->real = buffer->size;
}

BUFFER_BUILTIN(buffer_tell)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    BUFFER_UNUSED;
    SetReal(result, -1.0);
    if (IBuffer* buffer = BufferArg(args, 0)) result->real = buffer->position;
}

BUFFER_BUILTIN(buffer_resize)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    BUFFER_UNUSED;
    (void)result;
    const int32_t index = IntArg(args, 0);
    if (!BufferAt(index)) return;
    int32_t newSize = Arg_GetInt32(args, 1);
    IBuffer* buffer = BufferAt(index);
    if (!buffer) return;
    // A negative size has no meaning for a buffer: refused, the buffer stays as it is.
    if (newSize < 0)
    {
        VM_RuntimeError("buffer_resize: Illegal size %d", newSize);
        return;
    }
    buffer->Resize(newSize);
}

namespace
{
// A text made of a byte range of the buffer argument 0 (its digest or its base64 form), the
// range's offset and size the arguments 1 and 2; the buffer is found again once they are
// converted.
void RangeText(ScriptValue* result, const ScriptValue* args,
               void (IBuffer::*form)(ScriptValue*, int32_t, int32_t))
{
    const int32_t index = IntArg(args, 0);
    if (!BufferAt(index)) return;
    const int32_t offset = Arg_GetInt32(args, 1);
    const int32_t size = Arg_GetInt32(args, 2);
    if (IBuffer* buffer = BufferAt(index)) (buffer->*form)(result, offset, size);
}
} // namespace

BUFFER_BUILTIN(buffer_md5)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    BUFFER_UNUSED;
    RangeText(result, args, &IBuffer::Md5);
}

BUFFER_BUILTIN(buffer_sha1)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    BUFFER_UNUSED;
    RangeText(result, args, &IBuffer::Sha1);
}

BUFFER_BUILTIN(buffer_base64_encode)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    BUFFER_UNUSED;
    RangeText(result, args, &IBuffer::Base64Encode);
}

BUFFER_BUILTIN(buffer_base64_decode)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    BUFFER_UNUSED;
    SetReal(result, -1.0);
    const char* text = Arg_GetString(args, 0);
    auto* buffer = new Buffer_Standard();
    if (!buffer->Base64Decode(text, 0, -1))
    {
        delete buffer;
        return;
    }
    result->real = Buffer_Add(buffer);
}

BUFFER_BUILTIN(buffer_base64_decode_ext)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    BUFFER_UNUSED;
    (void)result;
    const int32_t index = IntArg(args, 0);
    if (!BufferAt(index)) return;
    const char* text = Arg_GetString(args, 1);
    const int32_t offset = Arg_GetInt32(args, 2);
    if (IBuffer* buffer = BufferAt(index)) buffer->Base64Decode(text, offset, -1);
}

BUFFER_BUILTIN(buffer_sizeof)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    BUFFER_UNUSED;
    SetReal(result, Buffer_TypeSize(Arg_GetInt32(args, 0)));
}

BUFFER_BUILTIN(buffer_get_address)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    BUFFER_UNUSED;
    IBuffer* buffer = BufferArg(args, 0);
    if (!buffer) return;
    ScriptValue_Release(result);
    ScriptValue_SetKind(result, ValueKind::Pointer);
    result->ptr = buffer->data;
}

namespace
{
// The arguments of a copy between a buffer and a surface, converted in order: the buffer
// (argument 0), the surface (1), the mode (2, for a copy that has one), the offset (3) and
// the row gap (4).
struct SurfaceCopy
{
    int32_t surface = 0;
    int32_t mode = 0;
    int32_t offset = 0;
    int32_t modulo = 0;
};

// The buffer of a surface copy with its arguments; null after the report when the buffer or
// the surface is missing, checked as each is converted and again after the later arguments
// (their conversion may run a script that deletes either).
IBuffer* SurfaceCopyArgs(const ScriptValue* args, bool withMode, SurfaceCopy* out)
{
    const int32_t index = IntArg(args, 0);
    if (!BufferAt(index)) return nullptr;
    out->surface = Arg_GetInt32(args, 1);
    if (!SurfaceAt(out->surface)) return nullptr;
    if (withMode) out->mode = Arg_GetInt32(args, 2);
    out->offset = Arg_GetInt32(args, 3);
    out->modulo = Arg_GetInt32(args, 4);
    IBuffer* buffer = BufferAt(index);
    if (!buffer || !SurfaceAt(out->surface)) return nullptr;
    return buffer;
}
} // namespace

BUFFER_BUILTIN(buffer_get_surface)
{
    if (!Function_ArgsPassed(argc, 5)) return;
    BUFFER_UNUSED;
    (void)result;
    SurfaceCopy copy;
    if (IBuffer* buffer = SurfaceCopyArgs(args, true, &copy))
        buffer->GetSurface(copy.surface, copy.mode, copy.offset, copy.modulo);
}

BUFFER_BUILTIN(buffer_set_surface)
{
    if (!Function_ArgsPassed(argc, 5)) return;
    BUFFER_UNUSED;
    (void)result;
    SurfaceCopy copy;
    if (IBuffer* buffer = SurfaceCopyArgs(args, false, &copy))
        buffer->SetSurface(copy.surface, copy.offset, copy.modulo);
}

namespace
{
// The checks shared by the vertex-buffer built-ins; false (after the report) when one fails.
// The prefix starts every message; a new buffer's alignment, when given, is checked after the
// vertex buffer's own state; `ranged` adds the vertex range checks and clips the count.
struct VertexRange
{
    BufferVertexView view;
    int32_t start = 0;
    int32_t count = 0;
};

bool CheckVertexRange(const char* prefix, int32_t vbuff, bool ranged, int32_t start, int32_t count,
                      const char* missingText, const char* frozenText, const char* emptyText,
                      const int32_t* alignment, VertexRange* out)
{
    char text[160];
    auto report = [&](const char* what)
    {
        std::snprintf(text, sizeof text, "%s%s", prefix, what);
        Error_ReportAction(text, false);
        return false;
    };
    if (!BufferVertices.get || !BufferVertices.get(vbuff, &out->view)) return report(missingText);
    if (out->view.frozen) return report(frozenText);
    bool noFormat = out->view.format < 0 || out->view.bytesPerVertex <= 0;
    if (out->view.vertexCount <= 0 || (noFormat && !ranged)) return report(emptyText);
    // A new buffer's alignment is checked before the vertex range.
    if (alignment && !ValidAlignment(*alignment)) return report("Illegal alignment size");
    out->start = 0;
    out->count = out->view.vertexCount;
    if (ranged)
    {
        if (count <= 0) return report("Specified number of verts invalid.");
        if (start < 0 || start >= out->view.vertexCount)
            return report("Specified start vertex out of range.");
        out->start = start;
        out->count = std::min(count, out->view.vertexCount - start);
        if (noFormat) return report("vertex format is invalid.");
    }
    return true;
}

void CreateFromVertexBuffer(ScriptValue* result, const char* prefix, const ScriptValue* args, bool ranged)
{
    SetReal(result, -1.0);
    VertexRange range;
    const int32_t alignment = Arg_GetInt32(args, 2);
    const int32_t vbuff = Arg_GetInt32(args, 0);
    const int32_t start = ranged ? Arg_GetInt32(args, 3) : 0;
    const int32_t count = ranged ? Arg_GetInt32(args, 4) : 0;
    auto check = [&]()
    {
        return CheckVertexRange(prefix, vbuff, ranged, start, count, "Specified vertex buffer doesn't exist.",
                                "Can't create buffer from frozen vertex buffer.",
                                "Can't create buffer from empty vertex buffer.", &alignment, &range);
    };
    if (!check()) return;
    int64_t bytes = static_cast<int64_t>(range.count) * range.view.bytesPerVertex;
    if (bytes > INT32_MAX)
    {
        Error_ReportAction("buffer_create_from_vertex_buffer: Error occurred created buffer", false);
        return;
    }
    const int32_t type = Arg_GetInt32(args, 1);
    // Checked again: converting a script object runs its script, which may change or delete the
    // vertex buffer whose bytes are copied.
    if (!check()) return;
    bytes = static_cast<int64_t>(range.count) * range.view.bytesPerVertex;
    int64_t from = static_cast<int64_t>(range.start) * range.view.bytesPerVertex;
    int32_t index = bytes <= INT32_MAX ? Buffer_Create(static_cast<int32_t>(bytes), type, alignment) : -1;
    IBuffer* buffer = Buffer_Get(index);
    if (!buffer)
    {
        Error_ReportAction("buffer_create_from_vertex_buffer: Error occurred created buffer", false);
        return;
    }
    result->real = index;
    Buffer_CopyInto(buffer, range.view.data, range.view.dataSize, static_cast<int32_t>(from),
                    static_cast<int32_t>(bytes), 0, false, false, false);
}
} // namespace

BUFFER_BUILTIN(buffer_create_from_vertex_buffer)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    BUFFER_UNUSED;
    CreateFromVertexBuffer(result, "buffer_create_from_vertex_buffer: ", args, false);
}

BUFFER_BUILTIN(buffer_create_from_vertex_buffer_ext)
{
    if (!Function_ArgsPassed(argc, 5)) return;
    BUFFER_UNUSED;
    CreateFromVertexBuffer(result, "buffer_create_from_vertex_buffer_ext: ", args, true);
}

BUFFER_BUILTIN(buffer_copy_from_vertex_buffer)
{
    if (!Function_ArgsPassed(argc, 5)) return;
    BUFFER_UNUSED;
    (void)result;
    VertexRange range;
    const int32_t vbuff = Arg_GetInt32(args, 0);
    const int32_t start = Arg_GetInt32(args, 1);
    const int32_t count = Arg_GetInt32(args, 2);
    // The vertex buffer and the destination are checked before the later arguments are
    // converted and again after them: a script object's conversion may delete either.
    auto checkVertices = [&]()
    {
        return CheckVertexRange("buffer_copy_from_vertex_buffer: ", vbuff, true, start, count,
                                "Illegal Vertex Buffer Index", "Can't copy from frozen vertex buffer.",
                                "Can't copy from empty vertex buffer.", nullptr, &range);
    };
    auto check = [&](IBuffer** dest, int32_t destIndex)
    {
        if (!checkVertices()) return false;
        *dest = Buffer_Get(destIndex);
        if (*dest) return true;
        Error_ReportAction("buffer_copy_from_vertex_buffer: Illegal Destination Buffer Index", false);
        return false;
    };
    if (!checkVertices()) return;
    const int32_t destIndex = Arg_GetInt32(args, 3);
    IBuffer* dest = nullptr;
    if (!check(&dest, destIndex)) return;
    const int32_t destOffset = Arg_GetInt32(args, 4);
    if (!check(&dest, destIndex)) return;
    int64_t bytes = static_cast<int64_t>(range.count) * range.view.bytesPerVertex;
    int64_t from = static_cast<int64_t>(range.start) * range.view.bytesPerVertex;
    if (bytes > INT32_MAX) return;
    Buffer_CopyInto(dest, range.view.data, range.view.dataSize, static_cast<int32_t>(from),
                    static_cast<int32_t>(bytes), destOffset, dest->kind == buffer_grow || dest->size == 0,
                    dest->kind == buffer_wrap, false);
}

BUFFER_BUILTIN(buffer_compress)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    BUFFER_UNUSED;
    SetReal(result, -1.0);
    const char* const missing = "Error in buffer_compress(): Illegal Buffer Index";
    const int32_t index = Arg_GetInt32(args, 0);
    if (!BufferOrActionError(index, missing)) return;
    const int32_t offset = Arg_GetInt32(args, 1);
    const int32_t size = Arg_GetInt32(args, 2);
    // Found again: converting a script object runs its script, which may delete the buffer.
    IBuffer* buffer = BufferOrActionError(index, missing);
    if (!buffer) return;
    int32_t length = 0;
    void* block = buffer->Compress(offset, size, &length);
    result->real = BlockToBuffer(block, length);
}

BUFFER_BUILTIN(buffer_decompress)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    BUFFER_UNUSED;
    SetReal(result, -1.0);
    IBuffer* buffer =
        BufferOrActionError(Arg_GetInt32(args, 0), "Error in buffer_decompress(): Illegal Buffer Index");
    if (!buffer) return;
    int32_t length = 0;
    void* block = buffer->Decompress(&length);
    result->real = BlockToBuffer(block, length);
}

void Buffer_RegisterBuiltins()
{
    s_allocLock.Init("Buffer_Alloc");
#define ROW BUILTIN_ROW
    static const BuiltinRow rows[] = {
        ROW(buffer_create, 3),
        ROW(buffer_delete, 1),
        ROW(buffer_write, 3),
        ROW(buffer_read, 2),
        ROW(buffer_poke, 4),
        ROW(buffer_peek, 3),
        ROW(buffer_seek, 3),
        ROW(buffer_save, 2),
        ROW(buffer_save_ext, 4),
        ROW(buffer_load, 1),
        ROW(buffer_load_ext, 3),
        ROW(buffer_load_partial, 5),
        ROW(buffer_save_async, 4),
        ROW(buffer_load_async, 4),
        ROW(buffer_async_group_begin, 1),
        ROW(buffer_async_group_end, 0),
        ROW(buffer_async_group_option, 2),
        ROW(buffer_copy, 5),
        ROW(buffer_exists, 1),
        ROW(buffer_get_type, 1),
        ROW(buffer_get_alignment, 1),
        ROW(buffer_fill, 5),
        ROW(buffer_get_size, 1),
        ROW(buffer_tell, 1),
        ROW(buffer_resize, 2),
        ROW(buffer_md5, 3),
        ROW(buffer_sha1, 3),
        ROW(buffer_base64_encode, 3),
        ROW(buffer_base64_decode, 1),
        ROW(buffer_base64_decode_ext, 3),
        ROW(buffer_sizeof, 1),
        ROW(buffer_get_address, 1),
        ROW(buffer_get_surface, 5),
        ROW(buffer_set_surface, 5),
        ROW(buffer_create_from_vertex_buffer, 3),
        ROW(buffer_create_from_vertex_buffer_ext, 5),
        ROW(buffer_copy_from_vertex_buffer, 5),
        ROW(buffer_compress, 3),
        ROW(buffer_decompress, 1),
    };
#undef ROW
    Function_AddRows(rows);
}
