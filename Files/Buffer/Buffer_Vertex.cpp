// Buffer_Vertex: the vertex-buffer table, the validating and fast writer sets, freezing,
// submitting through the batch or from a device buffer, and the vertex_* built-ins.
#include "Files/Buffer/Buffer_Vertex.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdio>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Files/Buffer/Buffer_Manager.h"
#include "Files/Buffer/Buffer_VertexFormat.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Graphics_API/ShaderM.h"
#include "Files/Graphics_API/TexturesM.h"
#include "Files/Graphics_API/VertexBuilderM.h"
#include "Files/Support/Support_Console.h"
#include "Files/Support/Support_Error.h"
#include "Platform/MemoryManager.h"

namespace
{
VertexBuffer** s_table = nullptr;
int32_t s_slots = 0;

// A record no writer writes into (no data, no room, not begun): the writers' last buffer when
// none is at hand, so that their common case needs no test for a missing record.
VertexBuffer s_noBuffer;

// The buffer the writers used last and the bits of its id as the script passed it: a script
// writes many elements into one buffer in a row, and the record is then at hand without
// converting the id and reading the table. Ids are compared bit for bit (a zero of the other
// sign or any other spelling of the same slot takes the table path). Forgotten whenever a slot
// is emptied; a slot is never refilled with another record while it holds one.
constexpr uint64_t kNoIdBits = std::bit_cast<uint64_t>(-1.0); // never a slot
uint64_t s_lastIdBits = kNoIdBits;
VertexBuffer* s_lastBuffer = &s_noBuffer;

constexpr uint64_t BitsOf(double d) { return std::bit_cast<uint64_t>(d); }

void ForgetLastBuffer()
{
    s_lastIdBits = kNoIdBits;
    s_lastBuffer = &s_noBuffer;
}

// Keeps the record of a real id at hand for the writers' next calls (a missing one leaves
// the last buffer as it is).
void KeepAtHand(double id)
{
    if (BitsOf(id) == s_lastIdBits || !(id >= 0.0 && id < static_cast<double>(s_slots))) return;
    VertexBuffer* b = s_table[static_cast<int32_t>(id)];
    if (b != nullptr)
    {
        s_lastIdBits = BitsOf(id);
        s_lastBuffer = b;
    }
}

// The widest element a writer stores.
constexpr uint32_t kWidestElement = 16;

// Sets the write offset below which both writer sets' common case may write: room for a whole
// vertex of the building format and for the widest element. 0 (never) without data.
void Prepare(VertexBuffer* b);
void SetRoom(VertexBuffer* b)
{
    const uint32_t need = std::max<uint32_t>(static_cast<uint32_t>(std::max(b->buildingStride, 0)), kWidestElement);
    b->roomEnd = b->data != nullptr && b->capacity >= need ? b->capacity - need + 1 : 0;
    Prepare(b);
}

// Brings writtenMask up to date with the validating writers' step (elements 0..k-1 of step k
// written) and leaves no step, so that it can be read and changed; Prepare takes a step again.
void Settle(VertexBuffer* b)
{
    if (b->next == &kVertexNoStep) return;
    b->writtenMask = (1u << (b->next - b->steps)) - 1u;
    b->next = &kVertexNoStep;
}

// Prepares the validating writers' next write from the buffer's state (writtenMask settled):
// the step of the
// lowest unwritten element when the elements before it are all written and nothing else is
// (the common case then writes it and moves on to the next step), the buffer is begun with a
// format that still exists, has data and room for the vertex; else no step.
void CountPending(VertexBuffer* b);
void Prepare(VertexBuffer* b)
{
    CountPending(b); // the write offset the addresses are made from
    b->next = &kVertexNoStep;
    b->vertexAt = b->data != nullptr ? b->data + b->writeOffset : nullptr;
    b->roomEndAt = b->data != nullptr ? b->data + b->roomEnd : nullptr;
    if (b->data == nullptr || b->frozen || b->buildingFormatId == -1 || b->writeOffset >= b->roomEnd) return;
    const VertexFormat* f = VertexFormat_Find(b->buildingFormatId);
    const uint32_t written = b->writtenMask;
    if (f == nullptr || (written & (written + 1)) != 0) return;
    const int k = std::countr_one(written);
    if (k < f->elementCount) b->next = &b->steps[k];
}

constexpr uint32_t kDefaultBytes = 32768;
constexpr uint32_t kMinimumBytes = 256;
constexpr int64_t kBatchMaxBytes = 0x90000; // the batch's byte limit for one reservation

void Fatal(const char* text) { Error_ReportAction(text, true); }

// The growth rule: while the block cannot take need more bytes at the write offset, it grows
// by half plus one stride (new bytes zero). False (block unchanged) when it cannot grow.
bool GrowBlock(VertexBuffer* b, int32_t stride, uint64_t want);
inline bool Grow(VertexBuffer* b, int32_t stride, int64_t need)
{
    CountPending(b); // the write offset, before the block may move
    uint64_t want = static_cast<uint64_t>(b->writeOffset) + static_cast<uint64_t>(std::max<int64_t>(need, 0));
    return b->capacity >= want || GrowBlock(b, stride, want);
}
bool GrowBlock(VertexBuffer* b, int32_t stride, uint64_t want)
{
    uint64_t capacity = b->capacity;
    uint64_t step = stride > 0 ? static_cast<uint64_t>(stride) : want - capacity;
    while (capacity < want) capacity = capacity + capacity / 2 + step;
    if (capacity > UINT32_MAX) return false;
    auto* data = static_cast<uint8_t*>(MemoryManager::Realloc(b->data, static_cast<size_t>(capacity), MM_HERE));
    if (data == nullptr) return false;
    std::memset(data + b->capacity, 0, static_cast<size_t>(capacity - b->capacity));
    b->data = data;
    b->capacity = static_cast<uint32_t>(capacity);
    SetRoom(b);
    return true;
}

void DeleteRecord(VertexBuffer* b)
{
    MemoryManager::Free(b->data);
    if (b->deviceCopy != nullptr)
    {
        GR_VertexBuffer_Release(b->deviceCopy);
        delete b->deviceCopy;
    }
    delete b;
}

// Counts the fast writes not yet counted into the write offset (the fast common case moves
// only vertexAt, which stays inside the block), the element index and the vertex count, as
// the writes would have one by one: each moves the index on, and when it reaches the format's
// element count a vertex is complete and the index starts again. Without elements (a buffer
// never begun) the index only grows.
void CountPending(VertexBuffer* b)
{
    const uint32_t n = b->pendingElements;
    if (n == 0) return;
    b->pendingElements = 0;
    b->writeOffset = static_cast<uint32_t>(b->vertexAt - b->data);
    if (b->elementCount > 0 && b->elementIndex >= 0 && b->elementIndex < b->elementCount)
    {
        const int64_t total = static_cast<int64_t>(b->elementIndex) + n;
        b->vertexCount = static_cast<int32_t>(static_cast<uint32_t>(b->vertexCount) +
                                              static_cast<uint32_t>(total / b->elementCount));
        b->elementIndex = static_cast<int32_t>(total % b->elementCount);
    }
    else
        b->elementIndex = static_cast<int32_t>(static_cast<uint32_t>(b->elementIndex) + n);
}

// ---- Writers ---------------------------------------------------------------------------------

enum WriterKind : int
{
    W_POSITION,
    W_POSITION_3D,
    W_COLOUR,
    W_ARGB,
    W_TEXCOORD,
    W_NORMAL,
    W_FLOAT1,
    W_FLOAT2,
    W_FLOAT3,
    W_FLOAT4,
    W_UBYTE4,
    W_COUNT
};

struct WriterInfo
{
    const char* name; // for the out-of-order warning
    int32_t argc;
    int32_t usage; // 0: any usage (the plain writers)
    int32_t type;
    int32_t bytes;
};

constexpr WriterInfo kWriters[W_COUNT] = {
    {"vertex_position", 3, VERTEX_USAGE_POSITION, VERTEX_TYPE_FLOAT2, 8},
    {"vertex_position_3d", 4, VERTEX_USAGE_POSITION, VERTEX_TYPE_FLOAT3, 12},
    {"vertex_colour", 3, VERTEX_USAGE_COLOUR, VERTEX_TYPE_COLOUR, 4},
    {"vertex_argb", 2, VERTEX_USAGE_COLOUR, VERTEX_TYPE_COLOUR, 4},
    {"vertex_texcoord", 3, VERTEX_USAGE_TEXCOORD, VERTEX_TYPE_FLOAT2, 8},
    {"vertex_normal", 4, VERTEX_USAGE_NORMAL, VERTEX_TYPE_FLOAT3, 12},
    {"vertex_float1", 2, 0, VERTEX_TYPE_FLOAT1, 4},
    {"vertex_float2", 3, 0, VERTEX_TYPE_FLOAT2, 8},
    {"vertex_float3", 4, 0, VERTEX_TYPE_FLOAT3, 12},
    {"vertex_float4", 5, 0, VERTEX_TYPE_FLOAT4, 16},
    {"vertex_ubyte4", 5, 0, VERTEX_TYPE_UBYTE4, 4},
};

static_assert(std::endian::native == std::endian::little, "vertex data is stored as the host writes it");
static_assert(W_COUNT == sizeof VertexBuffer::writerElements / sizeof(uint32_t), "one element mask per writer");

// The bits of the format's elements a writer may fill: its type, and its usage when it has one.
uint32_t WriterElements(const VertexFormat* f, const WriterInfo& w)
{
    uint32_t bits = 0;
    for (int32_t i = 0; i < f->elementCount; ++i)
    {
        const VertexElement& e = f->elements[i];
        if (e.type == w.type && (w.usage == 0 || e.usage == w.usage)) bits |= e.bit;
    }
    return bits;
}

// Argument conversions with the common case (a real) inline; other kinds take the general
// conversions, which give the same results for reals.
inline float FloatArg(const ScriptValue* args, int n)
{
    return args[n].Is(ValueKind::Real) ? static_cast<float>(args[n].real) : Arg_GetFloat(args, n);
}
inline int32_t IndexArg(const ScriptValue* args, int n)
{
    const ScriptValue& a = args[n];
    if (a.Is(ValueKind::Real) && a.real > -2147483648.0 && a.real < 2147483648.0) return static_cast<int32_t>(a.real);
    return Arg_GetInt32(args, n);
}
inline uint32_t UintArg(const ScriptValue* args, int n)
{
    const ScriptValue& a = args[n];
    if (a.Is(ValueKind::Real) && a.real >= 0.0 && a.real < 4294967296.0)
        return static_cast<uint32_t>(static_cast<int64_t>(a.real));
    return Arg_GetUint32(args, n);
}
// The colour's low 24 bits with trunc(alpha * 255) on top (above 255: 0xFF, below 0: 0), as
// every drawing colour with an alpha is made.
inline uint32_t ColourWithAlpha(uint32_t colour, float alpha)
{
    // The product is exact in double precision. Clamped into [0, 255] before the truncation
    // (a NaN gives 0), which truncates to the same byte without a branch.
    const double scaled = static_cast<double>(alpha) * 255.0;
#if defined(__SSE2__)
    // maxsd gives its second operand for a NaN; the compiler would branch on the plain form.
    const __m128d clamped = _mm_min_sd(_mm_max_sd(_mm_set_sd(scaled), _mm_setzero_pd()), _mm_set_sd(255.0));
    const uint32_t a = static_cast<uint32_t>(_mm_cvttsd_si32(clamped));
#else
    const double clamped = std::min(scaled > 0.0 ? scaled : 0.0, 255.0);
    const uint32_t a = static_cast<uint32_t>(static_cast<int32_t>(clamped));
#endif
    return (colour & 0xFFFFFFu) | (a << 24);
}

// The element's value from the arguments (after the buffer), little-endian.
template <int Kind> inline void Store(uint8_t* dest, const ScriptValue* args)
{
    if constexpr (Kind == W_COLOUR)
    {
        const uint32_t colour = UintArg(args, 1);
        const float alpha = FloatArg(args, 2);
        uint32_t c = ColourWithAlpha(colour, alpha);
        std::memcpy(dest, &c, 4);
    }
    else if constexpr (Kind == W_ARGB)
    {
        uint32_t c = UintArg(args, 1);
        std::memcpy(dest, &c, 4);
    }
    else if constexpr (Kind == W_UBYTE4)
    {
        for (int i = 0; i < 4; ++i) dest[i] = static_cast<uint8_t>(UintArg(args, 1 + i));
    }
    else
    {
        float values[kWriters[Kind].bytes / 4];
        for (int i = 0; i < kWriters[Kind].bytes / 4; ++i) values[i] = FloatArg(args, 1 + i);
        std::memcpy(dest, values, sizeof values);
    }
}

// True when every argument of the writer is a real, and every one read as an unsigned integer
// is inside its range: the element's values then convert without any call.
template <int Kind> inline bool ConvertsInline(const ScriptValue* args)
{
    uint32_t kinds = 0;
    for (int i = 0; i < kWriters[Kind].argc; ++i) kinds |= args[i].kind;
    if ((kinds & VALUE_KIND_MASK) != static_cast<uint32_t>(ValueKind::Real)) return false;
    // [+0, 2^32) by the bits: non-negative doubles order as their bits do, and anything
    // with the sign bit set (-0 too) or above (infinities, NaNs) fails.
    auto inRange = [](double d) { return BitsOf(d) < BitsOf(4294967296.0); };
    if constexpr (Kind == W_COLOUR || Kind == W_ARGB) return inRange(args[1].real);
    if constexpr (Kind == W_UBYTE4)
        return inRange(args[1].real) && inRange(args[2].real) && inRange(args[3].real) && inRange(args[4].real);
    return true;
}

// The colour writers' last packed colour with the bits of the colour and alpha reals it came
// from: scripts give one colour and alpha to many vertices in a row, and a repeated pair then
// takes the packed value without the alpha's conversions. The packing is a function of the two
// reals' bits alone, so the pair never goes stale; it starts as a pair that packs to 0.
struct ColourMemo
{
    uint64_t colourBits = BitsOf(0.0);
    uint64_t alphaBits = BitsOf(0.0);
    uint32_t packed = 0;
};
ColourMemo s_colourMemo;

// True when the colour and alpha reals are the memo's pair: only a pair whose colour is inside
// [0, 2^32) enters the memo (its first pair, two zeros, too), so such a pair is in range.
inline bool ColourMemoHit(const ScriptValue* args)
{
    return ((BitsOf(args[1].real) ^ s_colourMemo.colourBits) | (BitsOf(args[2].real) ^ s_colourMemo.alphaBits)) == 0;
}

// The memo takes the pair of a real colour in [0, 2^32) and a real alpha, packed.
inline void RememberColour(const ScriptValue* args)
{
    s_colourMemo.packed = ColourWithAlpha(static_cast<uint32_t>(static_cast<int64_t>(args[1].real)),
                                          static_cast<float>(args[2].real));
    s_colourMemo.colourBits = BitsOf(args[1].real);
    s_colourMemo.alphaBits = BitsOf(args[2].real);
}

// The common case's arguments (every kind a real) past their kinds: true when their values
// convert without any call. The colour writer's common case takes the memo's pair alone (a new
// pair goes through the miss, which packs it into the memo and tries the common case again).
template <int Kind> inline bool ReadyAtHand(const ScriptValue* args)
{
    if constexpr (Kind == W_COLOUR)
        return ColourMemoHit(args);
    else if constexpr (Kind == W_ARGB || Kind == W_UBYTE4)
        return ConvertsInline<Kind>(args);
    else
        return true;
}

// True when every argument of the writer is a real.
template <int Kind> inline bool AllReals(const ScriptValue* args)
{
    uint32_t kinds = 0;
    for (int i = 0; i < kWriters[Kind].argc; ++i) kinds |= args[i].kind;
    return (kinds & VALUE_KIND_MASK) == static_cast<uint32_t>(ValueKind::Real);
}

// Store for arguments ReadyAtHand accepted: the same conversions of reals, read straight (the
// colour's packed by ReadyAtHand).
template <int Kind> inline void StoreReals(uint8_t* dest, const ScriptValue* args)
{
    auto uintOf = [&](int n) { return static_cast<uint32_t>(static_cast<int64_t>(args[n].real)); };
    if constexpr (Kind == W_COLOUR)
        std::memcpy(dest, &s_colourMemo.packed, 4);
    else if constexpr (Kind == W_ARGB)
    {
        uint32_t c = uintOf(1);
        std::memcpy(dest, &c, 4);
    }
    else if constexpr (Kind == W_UBYTE4)
    {
        for (int i = 0; i < 4; ++i) dest[i] = static_cast<uint8_t>(uintOf(1 + i));
    }
    else
    {
        float values[kWriters[Kind].bytes / 4];
        for (int i = 0; i < kWriters[Kind].bytes / 4; ++i) values[i] = static_cast<float>(args[1 + i].real);
        std::memcpy(dest, values, sizeof values);
    }
}

// ScriptValue_SetReal(result, 0.0) with one store: a real 0 is all zero bits.
static_assert(sizeof(ScriptValue) == 16 && static_cast<uint32_t>(ValueKind::Real) == 0 && BitsOf(0.0) == 0,
              "a real 0 is 16 zero bytes");
inline void SetRealZero(ScriptValue* v)
{
    static constexpr uint8_t kZero[sizeof(ScriptValue)] = {};
    std::memcpy(static_cast<void*>(v), kZero, sizeof kZero);
}

// The validating writer: every call checked, the element found in the building format by
// usage and type, the vertex completed when every element is written.
template <int Kind>
[[gnu::noinline]] void ValidatingWriterGeneral(ScriptValue* result, int argc, ScriptValue* args)
{
    constexpr WriterInfo w = kWriters[Kind];
    ScriptValue_SetReal(result, 0.0);
    if (argc != w.argc) return Fatal("VERTEX BUILDER: Illegal argument count");
    VertexBuffer* b = VertexBuffer_GetByIndex(IndexArg(args, 0));
    if (b == nullptr || b->frozen) return Fatal("VERTEX BUILDER: Illegal vertex buffer specified.");
    if (b->buildingFormatId == -1) return Fatal("VERTEX BUILDER: Must use vertex_begin() before writing to buffer");
    Settle(b);
    CountPending(b);
    const VertexFormat* f = VertexFormat_Find(b->buildingFormatId);
    if (f == nullptr) return Fatal("VERTEX BUILDER: vertex format invalid\n\n");
    if (b->writtenMask == 0 && !Grow(b, f->stride, f->stride)) return;
    // The first element of the writer's type (and usage) not yet written in this vertex: the
    // lowest open bit, element n having bit 1 << n.
    const uint32_t matching = b->writerElements[Kind];
    const uint32_t open = matching & ~b->writtenMask;
    if (open == 0)
        return Fatal(matching != 0 ? "VERTEX BUILDER: element already written, must write the whole vertex first\n\n"
                                   : "VERTEX BUILDER: Vertex format does not contain selected type.\n\n");
    const VertexElement* target = &f->elements[std::countr_zero(open)];
    // The vertex's room was made when it started; a block that somehow lacks it grows first.
    if (!Grow(b, f->stride, static_cast<int64_t>(target->offset) + w.bytes)) return;
    b->writtenMask |= target->bit;
    if constexpr (w.usage != 0)
        if (((target->bit - 1) & ~b->writtenMask) != 0) // an earlier element is still open
            for (uint32_t bit = 1; bit != 0 && bit < target->bit; bit <<= 1)
                if (!(b->writtenMask & bit))
                    DebugConsole->Printf("warning - %s - vertex buffer is being filled out of order, should be filled "
                                         "in same order as format declaration\n",
                                         w.name);
    Store<Kind>(b->data + b->writeOffset + target->offset, args);
    if (b->writtenMask == f->bitMask)
    {
        b->writtenMask = 0;
        b->writeOffset += static_cast<uint32_t>(f->stride);
        ++b->vertexCount;
    }
    // The common case's next write for the new state (the reports above change nothing).
    Prepare(b);
}

template <int Kind> void F_ValidatingWriter(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args);

// A validating write that is not the common case: the buffer looked up (and kept at hand)
// when its id is a real, a new colour pair packed into the memo and the common case tried
// again (it then finds the pair), else the general writer. It takes the built-in's arguments
// in their registers (the instances unused), so that the common case reaches it with a plain
// jump.
template <int Kind>
[[gnu::noipa]] void ValidatingWriterMiss(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // A call with another count goes straight to the general writer, which reports it: the
    // values are not read.
    if (argc == kWriters[Kind].argc && ConvertsInline<Kind>(args))
    {
        KeepAtHand(args[0].real);
        if constexpr (Kind == W_COLOUR)
            if (!ColourMemoHit(args))
            {
                RememberColour(args);
                return F_ValidatingWriter<Kind>(result, nullptr, nullptr, argc, args);
            }
    }
    ValidatingWriterGeneral<Kind>(result, argc, args);
}

// The common case of a validating write without any call (so without saved registers): real
// arguments, the buffer at hand, and this writer one of those of the buffer's next step (so
// the buffer is begun with a format that exists, has room for the vertex, and the elements
// before this one are written in the format's order). The element goes where the step says
// and the next step is taken; the vertex's last element completes it. Anything else, every
// error included, takes the general writer.
template <int Kind> void F_ValidatingWriter(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    constexpr WriterInfo w = kWriters[Kind];
    VertexBuffer* b = s_lastBuffer;
    const VertexStep* s = b->next;
    // The step's offset and writers with one load (the offset the low half, so that it is an
    // index as it stands, and the last step's flag the word's sign).
    uint64_t step;
    static_assert(offsetof(VertexStep, writers) == offsetof(VertexStep, offset) + 4, "one word");
    std::memcpy(&step, s, sizeof step);
    if (argc != w.argc || !AllReals<Kind>(args) || BitsOf(args[0].real) != s_lastIdBits ||
        (step & (uint64_t{1} << (32 + Kind))) == 0 || !ReadyAtHand<Kind>(args)) [[unlikely]]
        return ValidatingWriterMiss<Kind>(result, nullptr, nullptr, argc, args);
    StoreReals<Kind>(b->vertexAt + static_cast<uint32_t>(step), args);
    SetRealZero(result);
    // Most elements are not the vertex's last: that case falls straight through to the return.
    if (static_cast<int64_t>(step) >= 0) [[likely]]
    {
        b->next = s + 1;
        return;
    }
    // The vertex is complete: the next one starts at the first step while it has room (with
    // none, nothing is written of it).
    const uint32_t stride = static_cast<uint32_t>(b->buildingStride);
    const uint32_t at = b->writeOffset + stride;
    b->writeOffset = at;
    ++b->vertexCount;
    b->vertexAt += stride;
    if (at < b->roomEnd) [[likely]]
        b->next = b->steps;
    else
    {
        b->writtenMask = 0;
        b->next = &kVertexNoStep;
    }
}

// The fast writer: the element goes at the write offset, in the order the script writes them.
// A missing or frozen buffer is left alone; the block grows before the element is written.
template <int Kind> [[gnu::noinline]] void FastWriterGeneral(ScriptValue* args)
{
    VertexBuffer* b = VertexBuffer_GetByIndex(IndexArg(args, 0));
    if (b == nullptr || b->data == nullptr) return;
    CountPending(b);
    constexpr int32_t bytes = kWriters[Kind].bytes;
    const int32_t need = b->buildingStride > bytes ? b->buildingStride : bytes;
    if (static_cast<uint64_t>(b->writeOffset) + static_cast<uint32_t>(need) > b->capacity &&
        !Grow(b, b->buildingStride, need))
        return;
    Store<Kind>(b->data + b->writeOffset, args);
    b->writeOffset += static_cast<uint32_t>(bytes);
    b->vertexAt = b->data + b->writeOffset;
    if (++b->elementIndex == b->elementCount)
    {
        ++b->vertexCount;
        b->elementIndex = 0;
    }
}

template <int Kind> void F_FastWriter(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args);

// A fast write that is not the common case: a call with fewer values than the writer reads
// reported and nothing read (as a function value's call may hand them over), the buffer looked
// up (and kept at hand) when its id is a real, a new colour pair packed into the memo and the
// common case tried again (it then finds the pair), else the general writer.
template <int Kind> [[gnu::noinline]] void FastWriterMiss(int argc, ScriptValue* args)
{
    if (!Function_ArgsPassed(argc, kWriters[Kind].argc)) return;
    if (ConvertsInline<Kind>(args))
    {
        KeepAtHand(args[0].real);
        if constexpr (Kind == W_COLOUR)
            if (!ColourMemoHit(args))
            {
                RememberColour(args);
                return F_FastWriter<Kind>(nullptr, nullptr, nullptr, argc, args);
            }
    }
    FastWriterGeneral<Kind>(args);
}

// The common case without any call, so that it needs no saved registers: every value the
// writer reads passed and a real, the buffer at hand with room for a vertex. Anything else
// takes the general writer, which does the same for it. Each writer keeps its own body
// (writers with the same code are not folded into one), so that no call takes an extra jump.
template <int Kind>
[[gnu::no_icf]] void F_FastWriter(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    VertexBuffer* b = s_lastBuffer;
    uint8_t* const at = b->vertexAt;
    // Both addresses are null without data, where the test fails.
    if (argc < kWriters[Kind].argc || !AllReals<Kind>(args) || BitsOf(args[0].real) != s_lastIdBits ||
        !(at < b->roomEndAt) || !ReadyAtHand<Kind>(args)) [[unlikely]]
        return FastWriterMiss<Kind>(argc, args);
    StoreReals<Kind>(at, args);
    // The address and the count move; the write offset follows when the count is read.
    b->vertexAt = at + kWriters[Kind].bytes;
    ++b->pendingElements;
}

// ---- Freezing and submitting -----------------------------------------------------------------

// Moves the contents into a new device buffer; on failure the buffer keeps its data.
void Freeze(VertexBuffer* b)
{
    CountPending(b);
    auto* copy = new GR_VertexBuffer{};
    if (!GR_VertexBuffer_Create(copy, b->contentsFormatId, b->vertexCount, 0))
    {
        GR_VertexBuffer_Release(copy);
        delete copy;
        return;
    }
    GR_VertexBuffer_Upload(copy, b->data, static_cast<int32_t>(std::min<uint32_t>(b->writeOffset, INT32_MAX)));
    b->deviceCopy = copy;
    b->frozen = true;
    MemoryManager::Free(b->data);
    b->data = nullptr;
    SetRoom(b);
}

// The device texture a texture argument names: a texture id, -1 for none, or a page entry.
DeviceTexture* TextureOf(const ScriptValue* args, int n)
{
    const GR_TextureValue t = GR_Texture_ResolveArg(args, n);
    if (t.kind == GR_TextureValueKind::Id || t.kind == GR_TextureValueKind::Entry) return GR_Texture_Get(t.id);
    return nullptr;
}

// Reserves count vertices in the batch and copies them; nothing when the batch does not see
// the format's stride (its format lookup missing), so the copy never overruns it.
void CopyIntoBatch(int32_t primitive, DeviceTexture* texture, int32_t format, int32_t stride, const uint8_t* data,
                   int32_t count)
{
    void* dest = GR_Batch_Reserve(primitive, texture, format, count);
    if (dest == nullptr || GR_Batch_Info().stride != stride)
    {
        GR_Batch_Unreserve(count);
        return;
    }
    std::memcpy(dest, data, static_cast<size_t>(count) * static_cast<size_t>(stride));
}

// Draws buffer INDEX as PRIMITIVE with the texture of argument 2. The buffer is looked up
// after every argument is converted: a conversion may run code that deletes it.
void SubmitIndex(int32_t index, int32_t primitive, const ScriptValue* args)
{
    DeviceTexture* texture = TextureOf(args, 2);
    VertexBuffer* b = VertexBuffer_GetByIndex(index);
    if (b == nullptr) return;
    CountPending(b);
    if (b->frozen)
    {
        // A frozen buffer has no data to copy into the batch: only its device copy draws.
        if (primitive == GR_PRIM_TRIANGLEFAN) return;
        GR_Batch_Flush();
        GR_VertexBuffer_Draw(primitive, b->vertexCount, 0, b->contentsFormatId, texture, b->deviceCopy);
        return;
    }
    const VertexFormat* f = VertexFormat_Find(b->contentsFormatId);
    if (f == nullptr) return Fatal("vertex_submit: vertex format invalid");
    if (!GR_Shader_UserCurrent() && !GR_VertexFormat_HasPositionAndColour(f->usageMask))
        return Fatal("vertex_submit: vertex format not supported by fixed function emulation (at a minimum you need "
                     "position and colour)");
    const int64_t stride = f->stride;
    if (stride <= 0 || b->data == nullptr) return;
    // Never more vertices than the block holds.
    int64_t count = std::min<int64_t>(b->vertexCount, b->capacity / stride);
    // Lists go out as whole primitives only: the vertices of an incomplete last primitive would
    // pair, in the batch, with the first vertices of a following list that shares the draw.
    if (primitive == GR_PRIM_LINELIST)
        count -= count % 2;
    else if (primitive == GR_PRIM_TRIANGLELIST)
        count -= count % 3;
    if (count <= 0) return;
    const int64_t maxVertices = GR_Batch_GetMaxVertices();
    if (stride * count < kBatchMaxBytes && count < maxVertices)
    {
        CopyIntoBatch(primitive, texture, f->id, f->stride, b->data, static_cast<int32_t>(count));
        return;
    }
    int64_t group = primitive == GR_PRIM_POINTLIST      ? 1
                    : primitive == GR_PRIM_LINELIST     ? 2
                    : primitive == GR_PRIM_TRIANGLELIST ? 3
                                                        : 0;
    if (group == 0) return; // strips and fans too large for one reservation are not drawn
    int64_t perPiece = std::min(kBatchMaxBytes / stride, maxVertices);
    perPiece -= perPiece % group;
    if (perPiece <= 0) return;
    for (int64_t done = 0; done < count;)
    {
        int64_t n = std::min(count - done, perPiece);
        CopyIntoBatch(primitive, texture, f->id, f->stride, b->data + done * stride, static_cast<int32_t>(n));
        done += n;
    }
}

// ---- Built-ins -------------------------------------------------------------------------------

#define VERTEX_BUILTIN(name)                                                                                 \
    void F_##name(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args)
#define VERTEX_UNUSED                                                                                        \
    (void)self;                                                                                              \
    (void)other;                                                                                             \
    (void)argc;                                                                                              \
    (void)args;                                                                                              \
    (void)result

VERTEX_BUILTIN(vertex_freeze)
{
    VERTEX_UNUSED;
    if (argc != 1) return Fatal("vertex_freeze: Illegal argument count");
    ScriptValue_SetReal(result, -1.0);
    VertexBuffer* b = VertexBuffer_GetByIndex(Arg_GetInt32(args, 0));
    if (b == nullptr || b->frozen) return Fatal("vertex_freeze: Illegal vertex buffer specified.");
    if (b->buildingFormatId != -1) return Fatal("vertex_freeze: must end the vertex builder first");
    Freeze(b);
}

// The fast set's freeze: no messages of its own; a missing or frozen buffer is left alone.
void F_vertex_freeze_fast(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    ScriptValue_SetReal(result, -1.0);
    VertexBuffer* b = VertexBuffer_GetByIndex(Arg_GetInt32(args, 0));
    if (b != nullptr && !b->frozen) Freeze(b);
}

VERTEX_BUILTIN(vertex_submit)
{
    VERTEX_UNUSED;
    if (argc != 3) return Fatal("vertex_submit: Illegal argument count");
    ScriptValue_SetReal(result, -1.0);
    const int32_t index = Arg_GetInt32(args, 0);
    VertexBuffer* b = VertexBuffer_GetByIndex(index);
    if (b == nullptr) return Fatal("vertex_submit: Illegal vertex buffer specified.");
    if (b->contentsFormatId == -1) return Fatal("vertex_submit: Must finish with vertex_end() before submitting.");
    const int32_t primitive = Arg_GetInt32(args, 1);
    // The primitive's conversion may have run code that deleted the buffer.
    b = VertexBuffer_GetByIndex(index);
    if (b == nullptr) return Fatal("vertex_submit: Illegal vertex buffer specified.");
    const int32_t last = b->frozen ? GR_PRIM_TRIANGLESTRIP : GR_PRIM_TRIANGLEFAN;
    if (primitive < GR_PRIM_POINTLIST || primitive > last) return Fatal("vertex_submit: Primitive type error.");
    SubmitIndex(index, primitive, args);
}

void F_vertex_submit_fast(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    ScriptValue_SetReal(result, -1.0);
    const int32_t index = Arg_GetInt32(args, 0);
    SubmitIndex(index, Arg_GetInt32(args, 1), args);
}

VERTEX_BUILTIN(vertex_create_buffer)
{
    VERTEX_UNUSED;
    ScriptValue_SetReal(result, -1.0);
    if (argc != 0) return Fatal("vertex_create_buffer: Illegal argument count");
    result->real = VertexBuffer_Create(kDefaultBytes);
}

VERTEX_BUILTIN(vertex_create_buffer_ext)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    VERTEX_UNUSED;
    ScriptValue_SetReal(result, -1.0);
    // A negative size would ask for more than 2 GB: refused.
    uint32_t size = Arg_GetUint32(args, 0);
    if (size > INT32_MAX) return Fatal("vertex_create_buffer_ext: Illegal buffer size");
    result->real = VertexBuffer_Create(std::max(size, kMinimumBytes));
}

// The checks both creations from a byte buffer share, on the buffer and format ids converted
// with every other value first (a conversion can run code that deletes either); the format, or
// null after a report.
const VertexFormat* CheckSource(const char* name, int32_t bufferId, int32_t formatId, IBuffer** source)
{
    char text[160];
    *source = Buffer_Get(bufferId);
    if (*source == nullptr)
    {
        std::snprintf(text, sizeof text, "%s: specified buffer doesn't exists", name);
        Fatal(text);
        return nullptr;
    }
    const VertexFormat* f = VertexFormat_Find(formatId);
    if (f == nullptr)
    {
        std::snprintf(text, sizeof text, "%s: specified vertex format doesn't exist", name);
        Fatal(text);
        return nullptr;
    }
    // A format without elements cannot divide the bytes into vertices.
    if (f->stride <= 0)
    {
        std::snprintf(text, sizeof text, "%s: vertex format has no elements", name);
        Fatal(text);
        return nullptr;
    }
    return f;
}

// A new finished buffer of size bytes holding vertices of the format; null after a report.
VertexBuffer* CreateFinished(const char* name, uint32_t size, const VertexFormat* f, ScriptValue* result)
{
    int32_t id = VertexBuffer_Create(size);
    VertexBuffer* b = VertexBuffer_GetByIndex(id);
    if (b == nullptr)
    {
        char text[160];
        std::snprintf(text, sizeof text, "%s: could not create vertex buffer", name);
        Fatal(text);
        return nullptr;
    }
    b->contentsFormatId = f->id;
    b->buildingFormatId = -1;
    b->elementCount = f->elementCount;
    result->real = id;
    return b;
}

VERTEX_BUILTIN(vertex_create_buffer_from_buffer)
{
    VERTEX_UNUSED;
    const char* name = "vertex_create_buffer_from_buffer";
    if (argc != 2) return Fatal("vertex_create_buffer_from_buffer: Illegal argument count");
    ScriptValue_SetReal(result, -1.0);
    const int32_t bufferId = Arg_GetInt32(args, 0);
    const int32_t formatId = Arg_GetInt32(args, 1);
    IBuffer* source = nullptr;
    const VertexFormat* f = CheckSource(name, bufferId, formatId, &source);
    if (f == nullptr) return;
    const int32_t used = std::clamp(source->usedSize, 0, std::max(source->size, 0));
    VertexBuffer* b = CreateFinished(name, std::max(static_cast<uint32_t>(used), kMinimumBytes), f, result);
    if (b == nullptr) return;
    if (used > 0) std::memcpy(b->data, source->data, static_cast<size_t>(used));
    b->writeOffset = static_cast<uint32_t>(used);
    b->vertexCount = static_cast<int32_t>(static_cast<uint32_t>(used) / static_cast<uint32_t>(f->stride));
    Prepare(b); // the writers' address at the new offset
}

VERTEX_BUILTIN(vertex_create_buffer_from_buffer_ext)
{
    VERTEX_UNUSED;
    const char* name = "vertex_create_buffer_from_buffer_ext";
    if (argc != 4) return Fatal("vertex_create_buffer_from_buffer_ext: Illegal argument count");
    ScriptValue_SetReal(result, -1.0);
    const int32_t bufferId = Arg_GetInt32(args, 0);
    const int32_t formatId = Arg_GetInt32(args, 1);
    const int32_t offset = Arg_GetInt32(args, 2);
    const int32_t count = Arg_GetInt32(args, 3);
    IBuffer* source = nullptr;
    const VertexFormat* f = CheckSource(name, bufferId, formatId, &source);
    if (f == nullptr) return;
    const int64_t bytes = static_cast<int64_t>(f->stride) * count;
    if (count < 0 || bytes > INT32_MAX)
        return Fatal("vertex_create_buffer_from_buffer_ext: Illegal vertex count");
    VertexBuffer* b = CreateFinished(name, static_cast<uint32_t>(bytes), f, result);
    if (b == nullptr) return;
    // A wrap buffer is read around its end; any other stops at its end (the rest stays zero).
    if (bytes > 0 && source->size > 0)
        Buffer_CopyMemory(b->data, static_cast<int32_t>(bytes), source->data, source->size, offset,
                          static_cast<int32_t>(bytes), 0, false, source->kind == buffer_wrap);
    b->writeOffset = static_cast<uint32_t>(bytes);
    b->vertexCount = count;
    Prepare(b); // the writers' address at the new offset
}

VERTEX_BUILTIN(vertex_delete_buffer)
{
    VERTEX_UNUSED;
    if (argc != 1) return Fatal("vertex_delete_buffer: Illegal argument count");
    ScriptValue_SetReal(result, -1.0);
    int32_t id = Arg_GetInt32(args, 0);
    VertexBuffer* b = VertexBuffer_GetByIndex(id);
    if (b == nullptr) return Fatal("vertex_delete_buffer: Invalid vertex buffer specified");
    DeleteRecord(b);
    s_table[id] = nullptr;
    ForgetLastBuffer();
}

VERTEX_BUILTIN(vertex_begin)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    VERTEX_UNUSED;
    VertexBuffer* b = VertexBuffer_GetByIndex(Arg_GetInt32(args, 0));
    if (b == nullptr || b->frozen) return VM_RuntimeError("Illegal vertex buffer specified");
    VertexFormat* f = VertexFormat_Find(Arg_GetInt32(args, 1));
    if (f == nullptr) return VM_RuntimeError("Illegal vertex format specified");
    b->next = &kVertexNoStep;
    b->writtenMask = 0;
    b->writeOffset = 0;
    b->pendingElements = 0; // the fast writes not yet counted are dropped with the contents
    b->vertexCount = 0;
    b->elementIndex = 0;
    b->buildingFormatId = f->id;
    b->elementCount = f->elementCount;
    b->buildingFormat = f;
    b->buildingStride = f->stride;
    for (int k = 0; k < W_COUNT; ++k) b->writerElements[k] = WriterElements(f, kWriters[k]);
    // The steps of the format's elements in order (element n has bit 1 << n).
    const int32_t n = std::min<int32_t>(f->elementCount, static_cast<int32_t>(std::size(b->steps)));
    for (int32_t e = 0; e < n; ++e)
    {
        VertexStep& step = b->steps[e];
        step.writers = 0;
        for (int k = 0; k < W_COUNT; ++k)
            if ((b->writerElements[k] >> e) & 1u) step.writers |= 1u << k;
        if (e == f->elementCount - 1) step.writers |= kVertexLastStep;
        step.offset = static_cast<uint32_t>(f->elements[e].offset);
    }
    SetRoom(b); // and the first write's step
}

VERTEX_BUILTIN(vertex_end)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    VERTEX_UNUSED;
    VertexBuffer* b = VertexBuffer_GetByIndex(Arg_GetInt32(args, 0));
    if (b == nullptr || b->frozen) return VM_RuntimeError("Illegal vertex buffer specified.");
    CountPending(b);
    Settle(b);
    if (b->writtenMask != 0) return VM_RuntimeError("Must finish writing vertex before end.");
    b->contentsFormatId = b->buildingFormatId;
    b->buildingFormatId = -1;
    b->buildingFormat = nullptr;
    b->buildingStride = 0;
    b->writtenMask = 0;
    // No writer's element is open outside begin..end: the validating writers' common case
    // then never applies.
    std::fill(std::begin(b->writerElements), std::end(b->writerElements), 0u);
    SetRoom(b);
}

VERTEX_BUILTIN(vertex_get_number)
{
    VERTEX_UNUSED;
    if (argc != 1) return Fatal("vertex_get_number: Illegal argument count");
    ScriptValue_SetReal(result, 0.0);
    VertexBuffer* b = VertexBuffer_GetByIndex(Arg_GetInt32(args, 0));
    if (b == nullptr) return Fatal("vertex_get_number: specified vertex buffer doesn't exists");
    CountPending(b);
    result->real = b->vertexCount;
}

VERTEX_BUILTIN(vertex_get_buffer_size)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    VERTEX_UNUSED;
    VertexBuffer* b = VertexBuffer_GetByIndex(Arg_GetInt32(args, 0));
    if (b == nullptr)
    {
        ScriptValue_SetReal(result, -1.0);
        return VM_RuntimeError("Vertex Buffer index is out of range");
    }
    ScriptValue_SetReal(result, b->capacity);
}

// The byte-buffer built-ins' view of a vertex buffer.
bool View(int32_t id, BufferVertexView* out)
{
    VertexBuffer* b = VertexBuffer_GetByIndex(id);
    if (b == nullptr) return false;
    CountPending(b);
    const VertexFormat* f = b->contentsFormatId == -1 ? nullptr : VertexFormat_Find(b->contentsFormatId);
    out->data = b->data;
    out->dataSize = b->data != nullptr ? static_cast<int32_t>(std::min<uint32_t>(b->capacity, INT32_MAX)) : 0;
    out->vertexCount = b->vertexCount;
    out->frozen = b->frozen;
    out->format = b->contentsFormatId;
    out->bytesPerVertex = f != nullptr ? f->stride : 0;
    return true;
}

// The 14 names the two writer sets swap, in their order of registration, with each set's
// function.
struct WriterRow
{
    const char* name;
    int32_t argc;
    BuiltinFunction validating;
    BuiltinFunction fast;
};
#define WRITER_ROW(name, kind) {name, kWriters[kind].argc, F_ValidatingWriter<kind>, F_FastWriter<kind>}
const WriterRow kWriterRows[] = {
    WRITER_ROW("vertex_position", W_POSITION),
    WRITER_ROW("vertex_position_3d", W_POSITION_3D),
    WRITER_ROW("vertex_colour", W_COLOUR),
    WRITER_ROW("vertex_color", W_COLOUR),
    WRITER_ROW("vertex_argb", W_ARGB),
    WRITER_ROW("vertex_texcoord", W_TEXCOORD),
    WRITER_ROW("vertex_normal", W_NORMAL),
    WRITER_ROW("vertex_float1", W_FLOAT1),
    WRITER_ROW("vertex_float2", W_FLOAT2),
    WRITER_ROW("vertex_float3", W_FLOAT3),
    WRITER_ROW("vertex_float4", W_FLOAT4),
    WRITER_ROW("vertex_ubyte4", W_UBYTE4),
    {"vertex_freeze", 1, F_vertex_freeze, F_vertex_freeze_fast},
    {"vertex_submit", 3, F_vertex_submit, F_vertex_submit_fast},
};
#undef WRITER_ROW
} // namespace

VertexBuffer* VertexBuffer_GetByIndex(int32_t id)
{
    if (id < 0 || id >= s_slots) return nullptr;
    return s_table[id];
}

int32_t VertexBuffer_Create(uint32_t size)
{
    int32_t slot = 0;
    while (slot < s_slots && s_table[slot] != nullptr) ++slot;
    if (slot == s_slots)
    {
        int32_t grown = s_slots == 0 ? 32 : s_slots * 2;
        auto** table = static_cast<VertexBuffer**>(
            MemoryManager::Realloc(s_table, sizeof(VertexBuffer*) * static_cast<size_t>(grown), MM_HERE));
        if (table == nullptr) return -1;
        std::fill(table + s_slots, table + grown, nullptr);
        s_table = table;
        s_slots = grown;
    }
    auto* data = static_cast<uint8_t*>(MemoryManager::Alloc(std::max<size_t>(size, 1), MM_HERE, true));
    if (data == nullptr) return -1;
    auto* b = new VertexBuffer{};
    b->data = data;
    b->capacity = size;
    SetRoom(b);
    s_table[slot] = b;
    return slot;
}

void VertexBuffer_SelectWriters(bool validating)
{
    for (const WriterRow& row : kWriterRows) Function_Replace(row.name, validating ? row.validating : row.fast);
    // The fast writers move the write address without preparing the validating writers' step
    // (and, like everything but the validating writers, see writtenMask settled); Prepare
    // counts their writes into the write offset first.
    for (int32_t i = 0; i < s_slots; ++i)
        if (s_table[i] != nullptr)
        {
            Settle(s_table[i]);
            Prepare(s_table[i]);
        }
}

void VertexBuffer_FormatDeleted(int32_t formatId)
{
    for (int32_t i = 0; i < s_slots; ++i)
        if (s_table[i] != nullptr && s_table[i]->buildingFormatId == formatId) Settle(s_table[i]);
}

void VertexBuffer_ReleaseDeviceCopies()
{
    for (int32_t i = 0; i < s_slots; ++i)
    {
        VertexBuffer* b = s_table[i];
        if (b == nullptr || b->deviceCopy == nullptr) continue;
        GR_VertexBuffer_Release(b->deviceCopy);
        delete b->deviceCopy;
        b->deviceCopy = nullptr;
    }
}

void VertexBuffer_FreeAll()
{
    for (int32_t i = 0; i < s_slots; ++i)
        if (s_table[i] != nullptr) DeleteRecord(s_table[i]);
    MemoryManager::Free(s_table);
    s_table = nullptr;
    s_slots = 0;
    ForgetLastBuffer();
}

void VertexBuffer_InstallHooks() { BufferVertices.get = View; }

void VertexBuffer_Register()
{
    const BuiltinRow rows[] = {
        BUILTIN_ROW(vertex_create_buffer, 0),
        BUILTIN_ROW(vertex_create_buffer_ext, 1),
        BUILTIN_ROW(vertex_create_buffer_from_buffer, 2),
        BUILTIN_ROW(vertex_create_buffer_from_buffer_ext, 4),
        BUILTIN_ROW(vertex_delete_buffer, 1),
        BUILTIN_ROW(vertex_begin, 2),
        BUILTIN_ROW(vertex_end, 1),
    };
    Function_AddRows(rows);
    for (const WriterRow& row : kWriterRows) Function_Add(row.name, row.validating, row.argc, false);
    const BuiltinRow tail[] = {
        BUILTIN_ROW(vertex_get_number, 1),
        BUILTIN_ROW(vertex_get_buffer_size, 1),
    };
    Function_AddRows(tail);
}
