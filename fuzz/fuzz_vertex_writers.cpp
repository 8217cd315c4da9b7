// Drives the vertex writers through the built-in table and checks them two ways. The input is
// a small program: its first byte gives the number of formats (1 or 2) and whether a second
// buffer is made; each format is a count byte (0-5 elements) and one byte per element (a named
// adder, or a custom element of the type and usage the byte gives); each buffer is one size
// byte (vertex_create_buffer for 255, else vertex_create_buffer_ext of twice the byte, so that
// the blocks are small and grow). Every later byte starts a call: single writes of any writer
// (buffer id in several spellings, a wrong count now and then, values of every number kind),
// whole vertices written in the format's order, vertex_begin, vertex_end, vertex_freeze,
// vertex_delete_buffer, a new buffer, reads of the count and size, and vertex_format_delete.
//
// First the program runs on the validating writers, next to a plain model of what each call
// must do: the bytes a write stores at its element's offset (with the general conversions of
// its arguments), the block's growth, the vertex count, and the error of each refused call
// (nothing else changed by it). After every call the records are compared with the model, and
// at the end each buffer's contents are read back through buffer_create_from_vertex_buffer.
// When that run raised no error and wrote every element in the format's order, the program
// runs again from the same start on the fast writers, and once more with the two sets taking
// turns (at calls whose second byte has its top bit, when every buffer is between vertices):
// each must build the same bytes and vertex counts and read the same counts on the way. The
// validating set is installed again at the end of every input.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Buffer/Buffer_Manager.h"
#include "Files/Buffer/Buffer_Vertex.h"
#include "Files/Buffer/Buffer_VertexFormat.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Support/Support_Console.h"
#include "Files/Support/Support_Error.h"
#include "Platform/MemoryManager.h"
#include "fuzz/FuzzBuiltins.h"

namespace
{
[[noreturn]] void Differs(const char* what, long long a, long long b)
{
    std::fprintf(stderr, "fuzz_vertex_writers: %s differs (%lld against %lld)\n", what, a, b);
    std::abort();
}

// ---- Calls -------------------------------------------------------------------------------------

struct CallOutcome
{
    double real = 0.0;     // the result's real, or -1 when it is no real
    std::string error;     // the text of the error the call raised, "" for none
};

void ForgetErrors()
{
    RuntimeErrorPending = false;
    ErrorAborting = false;
    error_occurred = false;
    SharedString_Release(error_last);
    error_last = nullptr;
}

// Calls the named built-in with the arguments (released afterwards), capturing the error it
// raised: a runtime error left pending, or a report.
CallOutcome Call(const char* name, std::vector<ScriptValue> args)
{
    const int32_t id = FuzzBuiltin_Id(name);
    ForgetErrors();
    ScriptValue result;
    ScriptValue_SetUndefined(&result);
    FuzzBuiltin_Invoke(id, args.data(), static_cast<int>(args.size()), &result);
    CallOutcome out;
    out.real = result.Is(ValueKind::Real) ? result.real : -1.0;
    ScriptValue_Release(&result);
    for (ScriptValue& a : args)
        ScriptValue_Release(&a);
    if (RuntimeErrorPending)
    {
        const char* text = VM_GetPendingErrorText();
        out.error = text != nullptr && *text != 0 ? text : "(runtime error)";
    }
    else if (error_occurred)
        out.error = error_last != nullptr && error_last->text != nullptr ? error_last->text : "(report)";
    ForgetErrors();
    return out;
}

ScriptValue Real(double d)
{
    ScriptValue v;
    ScriptValue_SetReal(&v, d);
    return v;
}

// ---- The program -------------------------------------------------------------------------------

enum OpKind : uint8_t
{
    OP_WRITE,
    OP_VERTEX,
    OP_BEGIN,
    OP_END,
    OP_FREEZE,
    OP_DELETE,
    OP_CREATE,
    OP_READ,
    OP_FORMAT_DELETE,
};

struct Op
{
    OpKind kind = OP_WRITE;
    uint8_t sel = 0;       // the buffer (and its id's spelling), format or size
    uint8_t writer = 0;    // OP_WRITE: index in kWriterNames
    uint8_t values[8] = {}; // the values' bytes (OP_VERTEX: one per element)
};

struct Program
{
    int formats = 1;
    std::vector<uint8_t> adders[2];
    int buffers = 1;
    uint8_t sizes[2] = {};
    std::vector<Op> ops;
};

struct Writer
{
    const char* name;
    int32_t argc;
    int32_t usage; // 0: any
    int32_t type;
    int32_t bytes;
};
const Writer kWriterNames[] = {
    {"vertex_position", 3, VERTEX_USAGE_POSITION, VERTEX_TYPE_FLOAT2, 8},
    {"vertex_position_3d", 4, VERTEX_USAGE_POSITION, VERTEX_TYPE_FLOAT3, 12},
    {"vertex_colour", 3, VERTEX_USAGE_COLOUR, VERTEX_TYPE_COLOUR, 4},
    {"vertex_color", 3, VERTEX_USAGE_COLOUR, VERTEX_TYPE_COLOUR, 4},
    {"vertex_argb", 2, VERTEX_USAGE_COLOUR, VERTEX_TYPE_COLOUR, 4},
    {"vertex_texcoord", 3, VERTEX_USAGE_TEXCOORD, VERTEX_TYPE_FLOAT2, 8},
    {"vertex_normal", 4, VERTEX_USAGE_NORMAL, VERTEX_TYPE_FLOAT3, 12},
    {"vertex_float1", 2, 0, VERTEX_TYPE_FLOAT1, 4},
    {"vertex_float2", 3, 0, VERTEX_TYPE_FLOAT2, 8},
    {"vertex_float3", 4, 0, VERTEX_TYPE_FLOAT3, 12},
    {"vertex_float4", 5, 0, VERTEX_TYPE_FLOAT4, 16},
    {"vertex_ubyte4", 5, 0, VERTEX_TYPE_UBYTE4, 4},
};
constexpr int kWriterCount = static_cast<int>(std::size(kWriterNames));
enum : int
{
    WN_POSITION = 0,
    WN_POSITION_3D = 1,
    WN_COLOUR = 2,
    WN_ARGB = 4,
    WN_TEXCOORD = 5,
    WN_NORMAL = 6,
    WN_FLOAT1 = 7,
    WN_FLOAT2 = 8,
    WN_FLOAT3 = 9,
    WN_FLOAT4 = 10,
    WN_UBYTE4 = 11,
};

constexpr size_t kMaxOps = 160;

Program Parse(const uint8_t* data, size_t size)
{
    Program p;
    size_t at = 0;
    auto next = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
    const uint8_t head = next();
    p.formats = 1 + (head & 1);
    p.buffers = 1 + ((head >> 1) & 1);
    for (int f = 0; f < p.formats; ++f)
    {
        const int n = next() % 6;
        for (int e = 0; e < n; ++e) p.adders[f].push_back(next());
    }
    for (int b = 0; b < p.buffers; ++b) p.sizes[b] = next();
    while (at < size && p.ops.size() < kMaxOps)
    {
        const uint8_t o = next();
        Op op;
        op.sel = next();
        switch (o % 16)
        {
        case 0: case 1: case 2: case 3: case 4: case 5:
            op.kind = OP_WRITE;
            op.writer = static_cast<uint8_t>(next() % kWriterCount);
            for (int i = 0; i < 5; ++i) op.values[i] = next();
            break;
        case 6: case 7: case 8:
            op.kind = OP_VERTEX;
            for (int i = 0; i < 6; ++i) op.values[i] = next();
            break;
        case 9: op.kind = OP_BEGIN; break;
        case 10: op.kind = OP_END; break;
        case 11: op.kind = OP_FREEZE; break;
        case 12: op.kind = OP_DELETE; break;
        case 13: op.kind = OP_CREATE; break;
        case 14: op.kind = OP_READ; break;
        default: op.kind = OP_FORMAT_DELETE; break;
        }
        p.ops.push_back(op);
    }
    return p;
}

// A value from its byte: the low five bits pick a number (edges of the conversions among them),
// bit 5 negates it, the top bits pick its kind (real; int32; int64 or bool; a few of the reals
// as the number's text, which converts when it starts with a digit and is refused otherwise).
ScriptValue ValueOf(uint8_t byte)
{
    static const double kNumbers[32] = {0.0, 1.0, 0.5, 2.0, 3.25, 255.0, 256.0, 127.5,
                                        0.25, 1e10, 1e-40, 16777217.0, 2147483648.0, 4294967295.0,
                                        4294967296.0, 1e20, NAN, INFINITY, 0.75, 65535.0,
                                        0x11223344, 0xFF00FF, 0x7F0000FF, 1.0 / 3.0,
                                        100.0, 0.1, 2.5, 1e300, 5e-324, 123456.789, 0.999, 1.5};
    double d = kNumbers[byte & 31];
    if (byte & 32) d = -d;
    ScriptValue v;
    switch (byte >> 6)
    {
    case 1:
        if ((byte & 31) % 4 == 3)
        {
            char text[40];
            std::snprintf(text, sizeof text, "%.17g", d);
            ScriptValue_SetUndefined(&v);
            ScriptValue_MakeStringLen(&v, text, std::strlen(text));
            return v;
        }
        break;
    case 2:
        if (std::isfinite(d) && d > -2147483648.0 && d < 2147483648.0)
        {
            ScriptValue_SetInt32(&v, static_cast<int32_t>(d));
            return v;
        }
        break;
    case 3:
        if (std::isfinite(d) && std::fabs(d) < 9e18)
        {
            ScriptValue_SetInt64(&v, static_cast<int64_t>(d));
            return v;
        }
        ScriptValue_SetBool(&v, d != 0.0);
        return v;
    default: break;
    }
    ScriptValue_SetReal(&v, d);
    return v;
}

// ---- The model ---------------------------------------------------------------------------------

struct ModelElement
{
    int32_t offset, type, usage;
    uint32_t bit;
};
struct ModelFormat
{
    int32_t id = -1;
    bool live = false;
    std::vector<ModelElement> elements;
    int32_t stride = 0;
    uint32_t bitMask = 0;
};
struct ModelBuffer
{
    bool live = false;
    bool frozen = false;
    uint32_t capacity = 0;
    std::vector<uint8_t> bytes;
    int32_t building = -1;
    int32_t contents = -1;
    uint32_t written = 0;
    uint32_t offset = 0;
    int32_t count = 0;
};

int32_t TypeSize(int32_t type)
{
    switch (type)
    {
    case VERTEX_TYPE_FLOAT1: return 4;
    case VERTEX_TYPE_FLOAT2: return 8;
    case VERTEX_TYPE_FLOAT3: return 12;
    case VERTEX_TYPE_FLOAT4: return 16;
    default: return 4;
    }
}

struct World
{
    bool check = true;         // the validating run: compared with the model call by call
    bool mixed = false;        // the sets take turns where every buffer is between vertices
    bool fastNow = false;      // the mixed run's set
    bool anyError = false;     // some call raised an error
    bool outOfOrder = false;   // some write filled an element past an open one
    std::vector<ModelFormat> formats;
    std::vector<ModelBuffer> buffers;
    int32_t formatCounter = 0;
    double formatIds[2] = {-1, -1};
    int32_t ids[2] = {-1, -1};  // the program's two buffers
    std::vector<double> reads; // the counts and sizes read, in order
};

ModelFormat* FindFormat(World& w, int32_t id)
{
    for (ModelFormat& f : w.formats)
        if (f.live && f.id == id) return &f;
    return nullptr;
}
ModelBuffer* FindBuffer(World& w, int32_t slot)
{
    if (slot < 0 || slot >= static_cast<int32_t>(w.buffers.size()) || !w.buffers[slot].live) return nullptr;
    return &w.buffers[slot];
}

// The growth rule of the block: by half plus a stride (the missing bytes without one) until
// the wanted bytes fit at the write offset; new bytes zero.
void ModelGrow(ModelBuffer& b, int32_t stride, int64_t need)
{
    const uint64_t want = static_cast<uint64_t>(b.offset) + static_cast<uint64_t>(std::max<int64_t>(need, 0));
    if (b.capacity >= want) return;
    uint64_t capacity = b.capacity;
    const uint64_t step = stride > 0 ? static_cast<uint64_t>(stride) : want - capacity;
    while (capacity < want) capacity = capacity + capacity / 2 + step;
    b.capacity = static_cast<uint32_t>(capacity);
    b.bytes.resize(b.capacity, 0);
}

void ExpectError(const CallOutcome& got, const char* expected, const char* call)
{
    const bool agree = expected == nullptr ? got.error.empty()
                                           : !got.error.empty() && got.error.find(expected) != std::string::npos;
    if (agree) return;
    std::fprintf(stderr, "fuzz_vertex_writers: %s: error \"%s\", the model expected \"%s\"\n", call,
                 got.error.c_str(), expected != nullptr ? expected : "");
    std::abort();
}

// Calls the built-in, notes whether it raised an error, and (while the model is checked) that
// it raised the error the model expected (null: none; "": any).
CallOutcome CallExpecting(World& w, const char* name, std::vector<ScriptValue> args, const char* expected)
{
    CallOutcome got = Call(name, std::move(args));
    w.anyError |= !got.error.empty();
    if (w.check) ExpectError(got, expected, name);
    return got;
}

// Every record against the model: the slots, the state and every byte of the block.
void CompareRecords(World& w)
{
    const int32_t slots = static_cast<int32_t>(w.buffers.size()) + 2;
    for (int32_t i = 0; i < slots; ++i)
    {
        const VertexBuffer* r = VertexBuffer_GetByIndex(i);
        const ModelBuffer* m = FindBuffer(w, i);
        if ((r != nullptr) != (m != nullptr)) Differs("a slot's use", r != nullptr, m != nullptr);
        if (r == nullptr) continue;
        if (r->pendingElements != 0) Differs("validating writes left uncounted", r->pendingElements, 0);
        const uint32_t written =
            r->next != &kVertexNoStep ? (1u << (r->next - r->steps)) - 1u : r->writtenMask;
        if (r->frozen != m->frozen) Differs("frozen", r->frozen, m->frozen);
        if (r->capacity != m->capacity) Differs("the block's size", r->capacity, m->capacity);
        if (r->vertexCount != m->count) Differs("the vertex count", r->vertexCount, m->count);
        if (r->writeOffset != m->offset) Differs("the write offset", r->writeOffset, m->offset);
        if (r->buildingFormatId != m->building) Differs("the building format", r->buildingFormatId, m->building);
        if (r->contentsFormatId != m->contents) Differs("the contents' format", r->contentsFormatId, m->contents);
        if (written != m->written) Differs("the elements written", written, m->written);
        if ((r->data == nullptr) != m->frozen) Differs("the block's presence", r->data != nullptr, !m->frozen);
        if (r->data != nullptr)
            for (uint32_t k = 0; k < m->capacity; ++k)
                if (r->data[k] != m->bytes[k]) Differs("a byte of the block (offset first)", k, r->data[k] - m->bytes[k]);
    }
}

// The id argument from the selector: bits 0-1 the buffer (the program's first, its second, a
// slot never made, -1), bits 2-3 its spelling (a real, the real plus a fraction, an int32, an
// int64 or -0).
ScriptValue IdOf(const World& w, uint8_t sel)
{
    int32_t id;
    switch (sel & 3)
    {
    case 0: id = w.ids[0]; break;
    case 1: id = w.ids[1]; break;
    case 2: id = 9; break;
    default: id = -1; break;
    }
    ScriptValue v;
    switch ((sel >> 2) & 3)
    {
    case 1: ScriptValue_SetReal(&v, id + (id >= 0 ? 0.75 : -0.25)); break;
    case 2: ScriptValue_SetInt32(&v, id); break;
    case 3:
        if (id == 0)
            ScriptValue_SetReal(&v, -0.0);
        else
            ScriptValue_SetInt64(&v, id);
        break;
    default: ScriptValue_SetReal(&v, id); break;
    }
    return v;
}

// The bytes a correct write stores: floats as the general conversion gives them, the colour's
// 24 bits under trunc(alpha * 255) clamped to a byte (0 for a NaN), bytes as the low byte of
// each unsigned value.
void ModelStore(const Writer& wr, const ScriptValue* args, uint8_t* dest)
{
    if (wr.type == VERTEX_TYPE_COLOUR)
    {
        uint32_t c = Arg_GetUint32(args, 1);
        if (wr.argc == 3)
        {
            const float alpha = Arg_GetFloat(args, 2);
            const double scaled = static_cast<double>(alpha) * 255.0;
            const double clamped = std::isnan(scaled) ? 0.0 : std::min(std::max(scaled, 0.0), 255.0);
            c = (c & 0xFFFFFFu) | (static_cast<uint32_t>(clamped) << 24);
        }
        std::memcpy(dest, &c, 4);
    }
    else if (wr.type == VERTEX_TYPE_UBYTE4)
    {
        for (int i = 0; i < 4; ++i) dest[i] = static_cast<uint8_t>(Arg_GetUint32(args, 1 + i));
    }
    else
    {
        for (int i = 0; i < wr.bytes / 4; ++i)
        {
            const float f = Arg_GetFloat(args, 1 + i);
            std::memcpy(dest + 4 * i, &f, 4);
        }
    }
}

// One writer call; in the validating run the model does what the general writer must.
void Write(World& w, int writer, uint8_t sel, int argc, const uint8_t* values)
{
    const Writer& wr = kWriterNames[writer];
    std::vector<ScriptValue> args;
    args.push_back(IdOf(w, sel));
    for (int i = 1; i < argc; ++i) args.push_back(ValueOf(values[(i - 1) % 5]));
    // The model's state change and expected error, before the call (the values are read only
    // by the conversions, which change nothing). The fast run keeps the model too, so that it
    // makes the same calls.
    const char* expected = nullptr;
    ModelBuffer* b = nullptr;
    uint8_t stored[16] = {};
    if (argc != wr.argc)
        expected = "VERTEX BUILDER: Illegal argument count";
    else if ((b = FindBuffer(w, Arg_GetInt32(args.data(), 0))) == nullptr || b->frozen)
        expected = "VERTEX BUILDER: Illegal vertex buffer specified.";
    else if (b->building == -1)
        expected = "VERTEX BUILDER: Must use vertex_begin() before writing to buffer";
    else if (const ModelFormat* f = FindFormat(w, b->building); f == nullptr)
        expected = "VERTEX BUILDER: vertex format invalid";
    else
    {
        if (b->written == 0) ModelGrow(*b, f->stride, f->stride);
        uint32_t matching = 0;
        for (const ModelElement& e : f->elements)
            if (e.type == wr.type && (wr.usage == 0 || e.usage == wr.usage)) matching |= e.bit;
        const uint32_t open = matching & ~b->written;
        if (open == 0)
            expected = matching != 0 ? "VERTEX BUILDER: element already written, must write the whole vertex first"
                                     : "VERTEX BUILDER: Vertex format does not contain selected type.";
        else
        {
            const ModelElement& e = f->elements[std::countr_zero(open)];
            ModelGrow(*b, f->stride, static_cast<int64_t>(e.offset) + wr.bytes);
            if (b->written != e.bit - 1) w.outOfOrder = true;
            b->written |= e.bit;
            // The conversions' own refusal of a value is the write's error (the value is
            // still stored, as the conversion gives it).
            ForgetErrors();
            ModelStore(wr, args.data(), stored);
            if (RuntimeErrorPending || error_occurred) expected = "";
            ForgetErrors();
            std::memcpy(b->bytes.data() + b->offset + e.offset, stored, static_cast<size_t>(wr.bytes));
            if (b->written == f->bitMask)
            {
                b->written = 0;
                b->offset += static_cast<uint32_t>(f->stride);
                ++b->count;
            }
        }
    }
    CallExpecting(w, wr.name, std::move(args), expected);
}

// A whole vertex into the selected buffer: each element of its building format (the first
// format when it has none) by a writer that fills it, in order.
void WriteVertex(World& w, const Op& op)
{
    const ModelBuffer* b = FindBuffer(w, w.ids[op.sel & 1]);
    int32_t formatId = b != nullptr && b->building != -1 ? b->building : static_cast<int32_t>(w.formatIds[0]);
    const ModelFormat* f = FindFormat(w, formatId);
    if (f == nullptr) return;
    const uint8_t sel = static_cast<uint8_t>(op.sel & 0x0D); // the program's buffers, any spelling
    for (size_t i = 0; i < f->elements.size(); ++i)
    {
        const ModelElement& e = f->elements[i];
        const bool named = (op.values[i] & 0x80) != 0;
        int writer = -1;
        switch (e.type)
        {
        case VERTEX_TYPE_FLOAT1: writer = WN_FLOAT1; break;
        case VERTEX_TYPE_FLOAT2:
            writer = named && e.usage == VERTEX_USAGE_POSITION   ? WN_POSITION
                     : named && e.usage == VERTEX_USAGE_TEXCOORD ? WN_TEXCOORD
                                                                 : WN_FLOAT2;
            break;
        case VERTEX_TYPE_FLOAT3:
            writer = named && e.usage == VERTEX_USAGE_POSITION ? WN_POSITION_3D
                     : named && e.usage == VERTEX_USAGE_NORMAL ? WN_NORMAL
                                                               : WN_FLOAT3;
            break;
        case VERTEX_TYPE_FLOAT4: writer = WN_FLOAT4; break;
        case VERTEX_TYPE_COLOUR:
            if (e.usage == VERTEX_USAGE_COLOUR) writer = named ? WN_ARGB : WN_COLOUR;
            break;
        default: writer = WN_UBYTE4; break;
        }
        if (writer < 0) return; // no writer fills it
        uint8_t values[5];
        for (int k = 0; k < 5; ++k) values[k] = static_cast<uint8_t>((op.values[i] & 0x7F) + 37 * k);
        Write(w, writer, sel, kWriterNames[writer].argc, values);
    }
}

void Begin(World& w, uint8_t sel)
{
    const int fsel = (sel >> 4) & 3;
    const double formatId = fsel == 3 ? 0x1000077 : w.formatIds[fsel & (w.formatIds[1] >= 0 ? 1 : 0)];
    std::vector<ScriptValue> args{IdOf(w, sel), Real(formatId)};
    const char* expected = nullptr;
    {
        ModelBuffer* b = FindBuffer(w, Arg_GetInt32(args.data(), 0));
        const ModelFormat* f = FindFormat(w, static_cast<int32_t>(formatId));
        if (b == nullptr || b->frozen)
            expected = "Illegal vertex buffer specified";
        else if (f == nullptr)
            expected = "Illegal vertex format specified";
        else
        {
            b->written = 0;
            b->offset = 0;
            b->count = 0;
            b->building = f->id;
        }
    }
    CallExpecting(w, "vertex_begin", std::move(args), expected);
}

void End(World& w, uint8_t sel)
{
    std::vector<ScriptValue> args{IdOf(w, sel)};
    const char* expected = nullptr;
    {
        ModelBuffer* b = FindBuffer(w, Arg_GetInt32(args.data(), 0));
        if (b == nullptr || b->frozen)
            expected = "Illegal vertex buffer specified.";
        else if (b->written != 0)
            expected = "Must finish writing vertex before end.";
        else
        {
            b->contents = b->building;
            b->building = -1;
        }
    }
    CallExpecting(w, "vertex_end", std::move(args), expected);
}

void Freeze(World& w, uint8_t sel)
{
    std::vector<ScriptValue> args{IdOf(w, sel)};
    const char* expected = nullptr;
    {
        ModelBuffer* b = FindBuffer(w, Arg_GetInt32(args.data(), 0));
        if (b == nullptr || b->frozen)
            expected = "vertex_freeze: Illegal vertex buffer specified.";
        else if (b->building != -1)
            expected = "vertex_freeze: must end the vertex builder first";
        else
        {
            b->frozen = true;
            b->bytes.clear();
        }
    }
    CallExpecting(w, "vertex_freeze", std::move(args), expected);
}

void Delete(World& w, uint8_t sel)
{
    std::vector<ScriptValue> args{IdOf(w, sel)};
    const char* expected = nullptr;
    {
        ModelBuffer* b = FindBuffer(w, Arg_GetInt32(args.data(), 0));
        if (b == nullptr)
            expected = "vertex_delete_buffer: Invalid vertex buffer specified";
        else
            *b = ModelBuffer{};
    }
    CallExpecting(w, "vertex_delete_buffer", std::move(args), expected);
}

// A new buffer of the size byte (255: the default size) as the program's first or second.
void Create(World& w, int which, uint8_t size)
{
    const bool plain = size == 255;
    const uint32_t bytes = plain ? 32768u : std::max<uint32_t>(2u * size, 256u);
    const CallOutcome got = plain ? CallExpecting(w, "vertex_create_buffer", {}, nullptr)
                                  : CallExpecting(w, "vertex_create_buffer_ext", {Real(2.0 * size)}, nullptr);
    w.ids[which] = static_cast<int32_t>(got.real);
    size_t slot = 0;
    while (slot < w.buffers.size() && w.buffers[slot].live) ++slot;
    if (slot == w.buffers.size()) w.buffers.emplace_back();
    if (w.check && got.real != static_cast<double>(slot)) Differs("the new buffer's slot", static_cast<long long>(got.real), static_cast<long long>(slot));
    ModelBuffer& b = w.buffers[slot];
    b = ModelBuffer{};
    b.live = true;
    b.capacity = bytes;
    b.bytes.assign(bytes, 0);
}

// The count or the block's size, read and kept for the other run (the size only in the
// validating run: the fast writers grow the block at other points).
void Read(World& w, uint8_t sel)
{
    const bool size = (sel & 0x40) != 0;
    std::vector<ScriptValue> args{IdOf(w, sel)};
    const char* expected = nullptr;
    double want = 0.0;
    if (w.check)
    {
        const ModelBuffer* b = FindBuffer(w, Arg_GetInt32(args.data(), 0));
        if (b == nullptr)
        {
            expected = size ? "Vertex Buffer index is out of range" : "vertex_get_number: specified vertex buffer doesn't exists";
            want = size ? -1.0 : 0.0;
        }
        else
            want = size ? b->capacity : b->count;
    }
    const CallOutcome got =
        CallExpecting(w, size ? "vertex_get_buffer_size" : "vertex_get_number", std::move(args), expected);
    if (w.check && got.real != want)
        Differs(size ? "the size read" : "the count read", static_cast<long long>(got.real), static_cast<long long>(want));
    if (!size) w.reads.push_back(got.real);
}

void FormatDelete(World& w, uint8_t sel)
{
    const double id = w.formatIds[(sel >> 4) & (w.formatIds[1] >= 0 ? 1 : 0)];
    if (ModelFormat* f = FindFormat(w, static_cast<int32_t>(id))) f->live = false;
    CallExpecting(w, "vertex_format_delete", {Real(id)}, nullptr);
}

void MakeFormat(World& w, int which, const std::vector<uint8_t>& adders)
{
    ModelFormat f;
    Call("vertex_format_begin", {});
    for (uint8_t a : adders)
    {
        int32_t type, usage;
        static const struct
        {
            const char* name;
            int32_t type, usage;
        } kNamed[5] = {
            {"vertex_format_add_position", VERTEX_TYPE_FLOAT2, VERTEX_USAGE_POSITION},
            {"vertex_format_add_position_3d", VERTEX_TYPE_FLOAT3, VERTEX_USAGE_POSITION},
            {"vertex_format_add_colour", VERTEX_TYPE_COLOUR, VERTEX_USAGE_COLOUR},
            {"vertex_format_add_normal", VERTEX_TYPE_FLOAT3, VERTEX_USAGE_NORMAL},
            {"vertex_format_add_texcoord", VERTEX_TYPE_FLOAT2, VERTEX_USAGE_TEXCOORD},
        };
        if (a % 8 < 5)
        {
            type = kNamed[a % 8].type;
            usage = kNamed[a % 8].usage;
            Call(kNamed[a % 8].name, {});
        }
        else
        {
            static const int32_t kUsages[6] = {VERTEX_USAGE_POSITION, VERTEX_USAGE_COLOUR, VERTEX_USAGE_NORMAL,
                                               VERTEX_USAGE_TEXCOORD, VERTEX_USAGE_BLENDWEIGHT, VERTEX_USAGE_TANGENT};
            type = 1 + (a >> 3) % 6;
            usage = kUsages[((a >> 3) / 6) % 6];
            Call("vertex_format_add_custom", {Real(type), Real(usage)});
            if (usage == VERTEX_USAGE_BLENDWEIGHT) usage = VERTEX_USAGE_TEXCOORD; // stored as a texcoord
        }
        const uint32_t bit = 1u << f.elements.size();
        f.elements.push_back({f.stride, type, usage, bit});
        f.stride += TypeSize(type);
        f.bitMask |= bit;
    }
    const CallOutcome got = Call("vertex_format_end", {});
    w.anyError |= !got.error.empty();
    w.formatIds[which] = got.real;
    f.id = w.formatCounter++ | VERTEX_FORMAT_USER_BIT;
    f.live = true;
    if (w.check && got.real != f.id) Differs("the new format's id", static_cast<long long>(got.real), f.id);
    w.formats.push_back(f);
}

// Runs the program; the validating run checks it call by call against the model.
void Run(World& w, const Program& p)
{
    for (int f = 0; f < p.formats; ++f) MakeFormat(w, f, p.adders[f]);
    for (int b = 0; b < p.buffers; ++b) Create(w, b, p.sizes[b]);
    for (const Op& op : p.ops)
    {
        if (w.mixed && (op.sel & 0x80) != 0 &&
            std::all_of(w.buffers.begin(), w.buffers.end(), [](const ModelBuffer& b) { return b.written == 0; }))
        {
            w.fastNow = !w.fastNow;
            VertexBuffer_SelectWriters(!w.fastNow);
        }
        switch (op.kind)
        {
        case OP_WRITE:
        {
            const int mode = (op.sel >> 4) & 7;
            const int argc = kWriterNames[op.writer].argc + (mode == 6 ? -1 : mode == 7 ? 1 : 0);
            Write(w, op.writer, op.sel, argc, op.values);
            break;
        }
        case OP_VERTEX: WriteVertex(w, op); break;
        case OP_BEGIN: Begin(w, op.sel); break;
        case OP_END: End(w, op.sel); break;
        case OP_FREEZE: Freeze(w, op.sel); break;
        case OP_DELETE: Delete(w, op.sel); break;
        case OP_CREATE: Create(w, op.sel & 1, static_cast<uint8_t>(op.sel >> 1)); break;
        case OP_READ: Read(w, op.sel); break;
        default: FormatDelete(w, op.sel); break;
        }
        if (w.check) CompareRecords(w);
    }
}

// The validating run's contents read back into byte buffers: each finished buffer's vertices
// of its contents' format, as the model holds them.
void ReadBack(World& w)
{
    for (int32_t slot = 0; slot < static_cast<int32_t>(w.buffers.size()); ++slot)
    {
        const ModelBuffer* b = FindBuffer(w, slot);
        const ModelFormat* f = b != nullptr ? FindFormat(w, b->contents) : nullptr;
        const bool readable = b != nullptr && !b->frozen && b->count > 0 && f != nullptr && f->stride > 0;
        const CallOutcome got = Call("buffer_create_from_vertex_buffer", {Real(slot), Real(0), Real(1)});
        if ((got.real >= 0.0) != readable) Differs("a read back's success", got.real >= 0.0, readable);
        if (!readable) continue;
        IBuffer* copy = Buffer_Get(static_cast<int32_t>(got.real));
        const int64_t bytes = static_cast<int64_t>(b->count) * f->stride;
        if (copy == nullptr || copy->size != bytes) Differs("the read back's size", copy != nullptr ? copy->size : -1, bytes);
        // The count and the contents' stride may ask for more than the block holds (a buffer
        // begun again in another format): the copy stops at the block's end, the rest zero.
        for (int64_t k = 0; k < bytes; ++k)
        {
            const uint8_t want = k < static_cast<int64_t>(b->capacity) ? b->bytes[static_cast<size_t>(k)] : 0;
            if (copy->data[k] != want) Differs("a read back byte (offset first)", k, copy->data[k] - want);
        }
        Call("buffer_delete", {Real(got.real)});
    }
}

// A record as the validating run left it (the model's, compared with it).
struct Kept
{
    bool live = false;
    bool frozen = false;
    int32_t count = 0;
    std::vector<uint8_t> bytes;
};

[[noreturn]] void RunDiffers(const char* run, const char* what, long long a, long long b)
{
    std::fprintf(stderr, "fuzz_vertex_writers: %s: %s differs (%lld against %lld)\n", run, what, a, b);
    std::abort();
}

// Another run of the program the validating run accepted against that run: no error, the
// same counts read on the way, and each buffer with the same use, vertex count, freezing and
// bytes (past either block zero: the fast writers grow the block at other points).
void CompareRun(const World& run, const World& checked, const std::vector<Kept>& kept, const char* name)
{
    if (run.anyError) RunDiffers(name, "an error", 1, 0);
    for (size_t i = 0; i < std::min(run.reads.size(), checked.reads.size()); ++i)
        if (run.reads[i] != checked.reads[i])
            RunDiffers(name, "a count read", static_cast<long long>(run.reads[i]),
                       static_cast<long long>(checked.reads[i]));
    for (size_t i = 0; i < kept.size() + 2; ++i)
    {
        const int32_t slot = static_cast<int32_t>(i);
        const bool live = i < kept.size() && kept[i].live;
        const CallOutcome count = Call("vertex_get_number", {Real(slot)}); // counts the pending writes
        VertexBuffer* r = VertexBuffer_GetByIndex(slot);
        if ((r != nullptr) != live) RunDiffers(name, "a slot's use", r != nullptr, live);
        if (r == nullptr) continue;
        if (count.real != kept[i].count)
            RunDiffers(name, "the vertex count", static_cast<long long>(count.real), kept[i].count);
        if (r->frozen != kept[i].frozen) RunDiffers(name, "the freezing", r->frozen, kept[i].frozen);
        if (r->data == nullptr) continue;
        const size_t n = std::max<size_t>(r->capacity, kept[i].bytes.size());
        for (size_t k = 0; k < n; ++k)
        {
            const uint8_t a = k < r->capacity ? r->data[k] : 0;
            const uint8_t b = k < kept[i].bytes.size() ? kept[i].bytes[k] : 0;
            if (a != b) RunDiffers(name, "a byte of a block (offset first)", static_cast<long long>(k), a - b);
        }
    }
}

// Back to the start: no buffers, no formats (their counter at 0), the validating writers.
void Clear()
{
    VertexBuffer_SelectWriters(true);
    VertexBuffer_FreeAll();
    VertexFormat_Reset();
    ForgetErrors();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = []
    {
        FuzzBuiltins_QuietStart();
        Buffer_RegisterBuiltins();
        VertexFormat_Register();
        VertexBuffer_Register();
        VertexFormat_InstallHooks();
        VertexBuffer_InstallHooks();
        return true;
    }();
    (void)ready;
    if (size < 1 || size > 2048) return 0;
    const Program program = Parse(data, size);

    World checked;
    Run(checked, program);
    const bool compare = !checked.anyError && !checked.outOfOrder;
    ReadBack(checked);
    std::vector<Kept> kept(checked.buffers.size());
    for (size_t i = 0; i < kept.size(); ++i)
        if (const ModelBuffer* b = FindBuffer(checked, static_cast<int32_t>(i)))
            kept[i] = {true, b->frozen, b->count, b->bytes};
    Clear();
    if (!compare) return 0;

    // The fast writers alone, then both sets taking turns between whole vertices.
    for (const bool mixed : {false, true})
    {
        World again;
        again.check = false;
        again.mixed = mixed;
        if (!mixed) VertexBuffer_SelectWriters(false);
        Run(again, program);
        CompareRun(again, checked, kept, mixed ? "the mixed run" : "the fast run");
        Clear();
    }
    return 0;
}
