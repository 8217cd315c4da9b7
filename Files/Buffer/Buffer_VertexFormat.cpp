// Buffer_VertexFormat: the user vertex formats, their table and the vertex_format_* built-ins.
#include "Files/Buffer/Buffer_VertexFormat.h"

#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "Files/Buffer/Buffer_Vertex.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Graphics_API/VertexBuilderM.h"
#include "Files/Support/Support_Error.h"
#include "Platform/MemoryManager.h"

// Builds user vertex formats element by element and files the finished ones by id in a small hash
// table. At most one format is open at a time, in s_building: begin creates it, the adders append
// to it, and end gives it an id and input descriptions and puts it in the table. Until then no
// lookup can find it. Lookups go through a one-entry cache, which is cleared whenever a format it
// may point at is freed. Deleting first flushes the batch and tells the vertex buffers, since both
// work with formats from this table.
VertexFormat* VertexFormat_LastFound = nullptr;

namespace
{
// Must stay a power of two, because BucketOf masks the id with kBuckets - 1.
constexpr int kBuckets = 128;

struct FormatTable
{
    std::vector<VertexFormat*> buckets[kBuckets];
};

FormatTable s_table;
// Owned here until vertex_format_end hands it to the table; null when no format is open.
VertexFormat* s_building = nullptr; // the format under construction
// Starts at 1 and shifts left once per element, so the 32nd element gets 0x80000000 and the next
// shift leaves 0, which AddNamed reads as full.
uint32_t s_nextBit = 0;             // the bit of the next element; 0 = no more elements
// Deleting a format does not lower it, so a script still holding a deleted id gets a miss and not
// some newer format.
int32_t s_counter = 0;              // finished formats of the run

// The user bit lies above the mask, so the low bits of the counter pick the bucket: formats 0 and
// 128 share bucket 0. The unsigned cast keeps the index in range for a negative id too, -1 giving
// bucket 127.
std::vector<VertexFormat*>& BucketOf(int32_t id) { return s_table.buckets[static_cast<uint32_t>(id) & (kBuckets - 1)]; }

// The two arrays come from different allocators, so each has its own release. The caller must drop
// the table entry, the cache and s_building where they point here.
void FreeFormat(VertexFormat* format)
{
    MemoryManager::Free(format->elements);
    delete[] format->inputElements;
    delete format;
}

// The stored input descriptions: semantic from the usage, index among equal usages, device
// format from the type, the element's offset.
void BuildInputElements(VertexFormat* format)
{
    int32_t n = format->elementCount;
    // A format without elements keeps inputElements null, which VertexFormat_InputElements reports
    // as a count of 0.
    if (n <= 0) return;
    std::vector<GR_VertexElement> elements(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
        elements[static_cast<size_t>(i)] = {format->elements[i].type, format->elements[i].usage,
                                            format->elements[i].offset};
    format->inputElements = new gfx::GfxInputElement[static_cast<size_t>(n)];
    GR_VertexFormat_BuildInputElements(elements.data(), n, format->inputElements);
}

// The batch's view of a user format: its stride and usage mask.
bool BatchLookup(int32_t id, int32_t* stride, uint32_t* usageMask)
{
    // On a miss the two outputs keep their old values, so only the return value tells whether they
    // were set.
    const VertexFormat* format = VertexFormat_Find(id);
    if (format == nullptr) return false;
    *stride = format->stride;
    *usageMask = format->usageMask;
    return true;
}

#define FORMAT_BUILTIN(name)                                                                                 \
    void F_##name(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args)
#define FORMAT_UNUSED                                                                                        \
    (void)self;                                                                                              \
    (void)other;                                                                                             \
    (void)argc;                                                                                              \
    (void)args;                                                                                              \
    (void)result

// The named adders: a format must be under construction and have room for one more element.
void AddNamed(const char* name, int32_t type, int32_t usage)
{
    char text[128];
    if (s_building == nullptr)
    {
        std::snprintf(text, sizeof text, "%s(): haven't started a new format.", name);
        Error_ReportAction(text, false);
        return;
    }
    if (s_nextBit == 0)
    {
        std::snprintf(text, sizeof text, "%s(): Too many elements", name);
        Error_ReportAction(text, false);
        return;
    }
    VertexFormat_AddElement(s_building, type, usage, s_nextBit);
    s_nextBit <<= 1;
}

FORMAT_BUILTIN(vertex_format_begin)
{
    FORMAT_UNUSED;
    // The result stays -1 on success as well; the id is first handed out by vertex_format_end.
    ScriptValue_SetReal(result, -1.0);
    if (argc != 0)
    {
        Error_ReportAction("vertex_format_begin(): Illegal argument count", false);
        return;
    }
    // The open format is left as it was, so the script can go on adding to it and end it.
    if (s_building != nullptr)
    {
        Error_ReportAction("vertex_format_begin(): Can't start a new format, still creating another one.", false);
        return;
    }
    s_building = new VertexFormat{};
    s_nextBit = 1;
}

FORMAT_BUILTIN(vertex_format_add_position)
{
    FORMAT_UNUSED;
    AddNamed("vertex_format_add_position", VERTEX_TYPE_FLOAT2, VERTEX_USAGE_POSITION);
}

FORMAT_BUILTIN(vertex_format_add_position_3d)
{
    FORMAT_UNUSED;
    AddNamed("vertex_format_add_position_3d", VERTEX_TYPE_FLOAT3, VERTEX_USAGE_POSITION);
}

FORMAT_BUILTIN(vertex_format_add_colour)
{
    FORMAT_UNUSED;
    AddNamed("vertex_format_add_colour", VERTEX_TYPE_COLOUR, VERTEX_USAGE_COLOUR);
}

FORMAT_BUILTIN(vertex_format_add_normal)
{
    FORMAT_UNUSED;
    AddNamed("vertex_format_add_normal", VERTEX_TYPE_FLOAT3, VERTEX_USAGE_NORMAL);
}

FORMAT_BUILTIN(vertex_format_add_textcoord)
{
    FORMAT_UNUSED;
    AddNamed("vertex_format_add_textcoord", VERTEX_TYPE_FLOAT2, VERTEX_USAGE_TEXCOORD);
}

FORMAT_BUILTIN(vertex_format_add_custom)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    FORMAT_UNUSED;
    int32_t type = Arg_GetInt32(args, 0);
    int32_t usage = Arg_GetInt32(args, 1);
    // The type and usage are checked before AddNamed looks for an open format, so a bad type is
    // reported first even when no format was begun.
    if (type < VERTEX_TYPE_FLOAT1 || type > VERTEX_TYPE_UBYTE4)
    {
        Error_ReportAction("vertex_format_add_custom(): illegal types", false);
        return;
    }
    if (usage < VERTEX_USAGE_POSITION || usage > VERTEX_USAGE_SAMPLE)
    {
        Error_ReportAction("vertex_format_add_custom(): illegal usage", false);
        return;
    }
    // Blend weights and indices are stored as texture coordinates.
    if (usage == VERTEX_USAGE_BLENDWEIGHT || usage == VERTEX_USAGE_BLENDINDICES) usage = VERTEX_USAGE_TEXCOORD;
    // Without a format or past the 32nd element it reports as the named adders do.
    AddNamed("vertex_format_add_custom", type, usage);
}

FORMAT_BUILTIN(vertex_format_end)
{
    FORMAT_UNUSED;
    if (s_building == nullptr)
    {
        Error_ReportAction("vertex_format_end(): Can't end format, you haven't started one yet.", false);
        return;
    }
    VertexFormat* format = s_building;
    // The first format gets 0x1000000, the second 0x1000001.
    format->id = s_counter | VERTEX_FORMAT_USER_BIT;
    ++s_counter;
    BucketOf(format->id).push_back(format);
    BuildInputElements(format);
    ScriptValue_SetReal(result, format->id);
    // The table owns the format from here on, and clearing s_building allows the next begin.
    s_building = nullptr;
    s_nextBit = 0;
}

FORMAT_BUILTIN(vertex_format_delete)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    FORMAT_UNUSED;
    // Queued vertices may still need the format's stride and usages through BatchLookup, so they
    // are flushed while it exists.
    GR_Batch_Flush();
    int32_t id = static_cast<int32_t>(Arg_GetUint32(args, 0));
    std::vector<VertexFormat*>& bucket = BucketOf(id);
    for (size_t i = 0; i < bucket.size(); ++i)
    {
        VertexFormat* format = bucket[i];
        if (format->id != id) continue;
        if (VertexFormat_LastFound == format) VertexFormat_LastFound = nullptr;
        // A vertex buffer keeps a plain pointer to the format it builds with, so it is told before
        // the memory goes.
        VertexBuffer_FormatDeleted(id);
        bucket.erase(bucket.begin() + static_cast<std::ptrdiff_t>(i));
        FreeFormat(format);
        // Ids are unique, so the search ends here; the erase has also shifted the bucket under the
        // loop. An unknown id falls out of the loop without a report.
        return;
    }
}
} // namespace

int32_t VertexElementType_Size(int32_t type)
{
    switch (type)
    {
    case VERTEX_TYPE_FLOAT1: return 4;
    case VERTEX_TYPE_FLOAT2: return 8;
    case VERTEX_TYPE_FLOAT3: return 12;
    case VERTEX_TYPE_FLOAT4: return 16;
    case VERTEX_TYPE_COLOUR:
    case VERTEX_TYPE_UBYTE4: return 4;
    default: return 0;
    }
}

VertexFormat* VertexFormat_Find(int32_t id)
{
    if (VertexFormat_LastFound != nullptr && VertexFormat_LastFound->id == id) return VertexFormat_LastFound;
    for (VertexFormat* format : BucketOf(id))
        if (format->id == id)
        {
            VertexFormat_LastFound = format;
            return format;
        }
    // A miss also drops the earlier hit, so VertexFormat_FindCached then returns null for that id
    // until it is searched for again.
    VertexFormat_LastFound = nullptr;
    return nullptr;
}

uint32_t VertexFormat_AddElement(VertexFormat* format, int32_t type, int32_t usage, uint32_t bit)
{
    int32_t n = format->elementCount;
    // The array may move when it grows, so pointers to earlier elements do not survive an add.
    format->elements = static_cast<VertexElement*>(
        MemoryManager::Realloc(format->elements, sizeof(VertexElement) * static_cast<size_t>(n + 1), MM_HERE));
    int32_t offset = 0;
    // Elements are packed without padding: a FLOAT3, a COLOUR and a FLOAT2 land at 0, 12 and 16,
    // and the stride ends at 24.
    for (int32_t i = 0; i < n; ++i) offset += VertexElementType_Size(format->elements[i].type);
    format->elements[n] = VertexElement{offset, type, usage, bit};
    format->elementCount = n + 1;
    format->bitMask |= bit;
    format->stride = offset + VertexElementType_Size(type);
    // Position, colour and texture coordinate give 0x2, 0x4 and 0x10, together 0x16. A repeated
    // usage sets the same bit again, and the modulo keeps the shift below 32.
    format->usageMask |= 1u << (static_cast<uint32_t>(usage) % 32);
    return format->usageMask;
}

void VertexFormat_DeleteAll()
{
    GR_Batch_Flush();
    for (auto& bucket : s_table.buckets)
    {
        for (VertexFormat* format : bucket)
        {
            VertexBuffer_FormatDeleted(format->id);
            FreeFormat(format);
        }
        bucket.clear();
    }
    VertexFormat_LastFound = nullptr;
    // The open format was never put in the table, so the loop above did not reach it.
    if (s_building != nullptr) FreeFormat(s_building);
    s_building = nullptr;
    s_nextBit = 0;
}

void VertexFormat_ByteSwapVertices(const VertexFormat* format, uint8_t* data, int32_t count, int32_t offset,
                                   int32_t size, bool wrap)
{
    if (format == nullptr || data == nullptr || count <= 0 || format->stride <= 0) return;
    if (wrap)
    {
        if (size <= 0) return;
        offset %= size;
        // The remainder keeps the sign of the offset: -4 in a size of 100 stays -4 and becomes 96
        // here.
        if (offset < 0) offset += size;
    }
    else
    {
        if (offset < 0 || (size >= 0 && offset >= size)) return;
        if (size >= 0)
        {
            // Only whole vertices are swapped: size 100, offset 10 and stride 24 leave room for 3,
            // and the bytes of a partial fourth stay untouched.
            int64_t fit = (static_cast<int64_t>(size) - offset) / format->stride;
            if (fit < count) count = static_cast<int32_t>(fit);
        }
        else
            return; // no known size: nothing can be swapped safely
    }
    for (int32_t v = 0; v < count; ++v)
    {
        // Computed in 64 bits, since v times the stride can pass the 32-bit range.
        int64_t base = static_cast<int64_t>(offset) + static_cast<int64_t>(v) * format->stride;
        for (int32_t e = 0; e < format->elementCount; ++e)
        {
            const VertexElement& element = format->elements[e];
            // The numbers of the float types equal their component counts, so FLOAT3 gives 3. The
            // byte types count as one four-byte unit.
            int components = element.type >= VERTEX_TYPE_FLOAT1 && element.type <= VERTEX_TYPE_FLOAT4 ? element.type : 1;
            for (int c = 0; c < components; ++c)
            {
                int64_t at = base + element.offset + 4 * c;
                int64_t p[4];
                // Each byte is folded by itself, because a component can straddle the end: with
                // size 10, one at 8 uses bytes 8, 9, 0 and 1.
                for (int b = 0; b < 4; ++b) p[b] = wrap ? (at + b) % size : at + b;
                std::swap(data[p[0]], data[p[3]]);
                std::swap(data[p[1]], data[p[2]]);
            }
        }
    }
}

int32_t VertexFormat_InputElements(int32_t id, const gfx::GfxInputElement** out)
{
    // The array handed out still belongs to the format and is gone once the format is deleted.
    const VertexFormat* format = VertexFormat_Find(id);
    *out = format != nullptr ? format->inputElements : nullptr;
    return *out != nullptr ? format->elementCount : 0;
}

void VertexFormat_InstallHooks() { GR_Batch_SetVertexFormatLookup(BatchLookup); }

void VertexFormat_Register()
{
#define ROW BUILTIN_ROW
    // The two rows spelt out are aliases whose name differs from their function's; errors raised
    // through them name the other spelling.
    static const BuiltinRow rows[] = {
        ROW(vertex_format_begin, 0),
        ROW(vertex_format_add_position, 0),
        ROW(vertex_format_add_position_3d, 0),
        ROW(vertex_format_add_colour, 0),
        BuiltinRow{"vertex_format_add_color", F_vertex_format_add_colour, 0},
        ROW(vertex_format_add_normal, 0),
        ROW(vertex_format_add_textcoord, 0),
        BuiltinRow{"vertex_format_add_texcoord", F_vertex_format_add_textcoord, 0},
        ROW(vertex_format_add_custom, 2),
        ROW(vertex_format_end, 0),
        ROW(vertex_format_delete, 1),
    };
#undef ROW
    Function_AddRows(rows);
}

void VertexFormat_Reset()
{
    VertexFormat_DeleteAll();
    // Ids start over from here, so one kept from before the reset can name a different, newer
    // format.
    s_counter = 0;
}
