// Drives the queue, list and map built-ins through the built-in table and checks every call
// against a plain model of what each structure holds (a deque, a vector and a list of key and
// value pairs per id), so that the inline paths of the queue built-ins (the last queue kept by
// its id's bits, the common enqueue and dequeue) and the map's inline hashing and key compare
// answer as the general paths do. Each input is a run of operations: the first byte of one
// picks the built-in, the bytes after it pick the structure's id and how it is given (a real,
// a real with a fraction, -0.0, a NaN, an int32, an int64, a bool, a string, a real outside
// the 32-bit range), the positions, keys and values (reals, strings, int32s, int64s, bools,
// undefined) it needs. After each call the result, whether a report was raised and the
// structure's size are compared with the model (a map walk by find_first and find_next must
// give every key once); at the end every queue is dequeued whole, every list index read and
// every model key found, and everything made is destroyed.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Function/Function_Data_Structures.h"
#include "Files/Support/Support_Console.h"
#include "Files/Support/Support_Data_Structures.h"
#include "Files/Support/Support_Data_Structures_Sequences.h"
#include "Files/Support/Support_Error.h"
#include "Platform/MemoryManager.h"
#include "fuzz/FuzzBuiltins.h"

namespace
{
[[noreturn]] void Fail(const char* what, const std::string& detail)
{
    std::fprintf(stderr, "ds_fast: %s: %s\n", what, detail.c_str());
    std::abort();
}

// The bytes of the input, read one at a time; 0 once they run out.
struct Bytes
{
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    uint8_t Next() { return at < size ? data[at++] : 0; }
    bool Done() const { return at >= size; }
};

uint64_t BitsOf(double d)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &d, sizeof bits);
    return bits;
}

double RealOfBits(uint64_t bits)
{
    double d = 0;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// ---- Values --------------------------------------------------------------------------------

// A value as the model keeps it: the kind word, the 8 payload bytes (the int32's in the low
// half) and a string's text.
struct Val
{
    uint32_t kind = static_cast<uint32_t>(ValueKind::Undefined);
    uint64_t bits = 0;
    std::string text;
};

Val RealVal(double d)
{
    return Val{static_cast<uint32_t>(ValueKind::Real), BitsOf(d), {}};
}

ScriptValue Make(const Val& v)
{
    ScriptValue out;
    switch (static_cast<ValueKind>(v.kind))
    {
    case ValueKind::Real:
        ScriptValue_SetReal(&out, RealOfBits(v.bits));
        break;
    case ValueKind::String:
        out = FuzzValue_Text(v.text);
        break;
    case ValueKind::Int32:
        ScriptValue_SetInt32(&out, static_cast<int32_t>(v.bits));
        break;
    case ValueKind::Int64:
        ScriptValue_SetInt64(&out, static_cast<int64_t>(v.bits));
        break;
    case ValueKind::Bool:
        ScriptValue_SetBool(&out, v.bits != 0);
        break;
    default:
        ScriptValue_SetUndefined(&out);
        break;
    }
    return out;
}

std::string Describe(const Val& v)
{
    char line[160];
    switch (static_cast<ValueKind>(v.kind))
    {
    case ValueKind::Real:
        std::snprintf(line, sizeof line, "real %.17g (bits %016llx)", RealOfBits(v.bits),
                      static_cast<unsigned long long>(v.bits));
        return line;
    case ValueKind::String:
        return "string \"" + v.text + "\"";
    case ValueKind::Int32:
        std::snprintf(line, sizeof line, "int32 %d", static_cast<int32_t>(v.bits));
        return line;
    case ValueKind::Int64:
        std::snprintf(line, sizeof line, "int64 %lld", static_cast<long long>(v.bits));
        return line;
    case ValueKind::Bool:
        return v.bits ? "bool true" : "bool false";
    case ValueKind::Undefined:
        return "undefined";
    default:
        std::snprintf(line, sizeof line, "kind %u", v.kind);
        return line;
    }
}

std::string Describe(const ScriptValue& v)
{
    char line[160];
    switch (static_cast<ValueKind>(v.kind))
    {
    case ValueKind::Real:
        std::snprintf(line, sizeof line, "real %.17g (bits %016llx)", v.real,
                      static_cast<unsigned long long>(BitsOf(v.real)));
        return line;
    case ValueKind::String:
    {
        const char* text = ScriptValue_GetStringText(&v);
        return std::string("string \"") + (text ? text : "") + "\"";
    }
    case ValueKind::Int32:
        std::snprintf(line, sizeof line, "int32 %d", v.i32);
        return line;
    case ValueKind::Int64:
        std::snprintf(line, sizeof line, "int64 %lld", static_cast<long long>(v.i64));
        return line;
    case ValueKind::Bool:
        return v.real != 0.0 ? "bool true" : "bool false";
    case ValueKind::Undefined:
        return "undefined";
    default:
        std::snprintf(line, sizeof line, "kind word %08x flags %08x", v.kind, v.flags);
        return line;
    }
}

// Whether a result is the value: the same kind word (marks included) and flags, the same
// payload bits (a real's sign and NaN payload included), the same text.
bool Same(const ScriptValue& got, const Val& want)
{
    if (got.kind != want.kind || got.flags != 0) return false;
    switch (static_cast<ValueKind>(want.kind))
    {
    case ValueKind::Real:
    case ValueKind::Int64:
    case ValueKind::Bool:
        return static_cast<uint64_t>(got.i64) == want.bits;
    case ValueKind::Int32:
        return got.i32 == static_cast<int32_t>(want.bits);
    case ValueKind::String:
    {
        const char* text = ScriptValue_GetStringText(&got);
        return want.text == (text ? text : "");
    }
    default:
        return true;
    }
}

const double REALS[] = {0.0,
                        -0.0,
                        1.0,
                        1.5,
                        -3.0,
                        1e-9,
                        1.0 + 1e-9,
                        2.0,
                        1e300,
                        std::numeric_limits<double>::infinity(),
                        -std::numeric_limits<double>::infinity(),
                        std::numeric_limits<double>::quiet_NaN(),
                        4294967296.0,
                        7.0,
                        0.5,
                        123456.789};
const char* const TEXTS[] = {"", "a", "1", "0", "b", "hello", "a longer text that the string holds", "1.0"};

// A value of every easy kind: real, string, int32, int64, bool, undefined.
Val PickValue(Bytes& in)
{
    const uint8_t b = in.Next();
    const uint8_t i = in.Next();
    switch (b % 8)
    {
    case 0:
    case 1:
        return RealVal(REALS[i % std::size(REALS)]);
    case 2:
        return RealVal(static_cast<double>(i % 64)); // many distinct small keys
    case 3:
        return Val{static_cast<uint32_t>(ValueKind::String), 0, TEXTS[i % std::size(TEXTS)]};
    case 4:
    {
        const int32_t ints[] = {0, 1, -5, 2, 7, std::numeric_limits<int32_t>::min(), i % 64, 123456};
        return Val{static_cast<uint32_t>(ValueKind::Int32),
                   static_cast<uint64_t>(static_cast<uint32_t>(ints[(i >> 3) % 8])),
                   {}};
    }
    case 5:
    {
        const int64_t ints[] = {0, 1, -5, int64_t{1} << 40, i % 64, 7, 2, -(int64_t{1} << 50)};
        return Val{static_cast<uint32_t>(ValueKind::Int64), static_cast<uint64_t>(ints[(i >> 3) % 8]), {}};
    }
    case 6:
        return Val{static_cast<uint32_t>(ValueKind::Bool), (i & 1) ? BitsOf(1.0) : BitsOf(0.0), {}};
    default:
        return Val{};
    }
}

// ---- Calls ---------------------------------------------------------------------------------

// What a call gave: its result (kept; the caller releases it) and whether it raised a report.
struct Outcome
{
    ScriptValue result;
    bool reported;
};

void ClearReports()
{
    RuntimeErrorPending = false;
    ErrorAborting = false;
    error_occurred = false;
}

bool Reported()
{
    return RuntimeErrorPending || error_occurred;
}

// Calls the named built-in through the table with the arguments (released afterwards).
Outcome Call(const char* name, std::vector<ScriptValue> args)
{
    const int32_t id = FuzzBuiltin_Id(name);
    Outcome out;
    ScriptValue_SetUndefined(&out.result);
    ClearReports();
    FuzzBuiltin_Invoke(id, args.data(), static_cast<int>(args.size()), &out.result);
    out.reported = Reported();
    ClearReports();
    for (ScriptValue& a : args)
        ScriptValue_Release(&a);
    return out;
}

// ---- Ids -----------------------------------------------------------------------------------

// An id argument and the id the general conversion gives it (with whether that conversion
// reports), so that the model names the structure the engine's general path names.
struct IdArg
{
    Val value;
    int32_t id;
    bool reports;
};

IdArg MakeIdArg(const Val& value)
{
    ScriptValue v = Make(value);
    ClearReports();
    const int32_t id = Arg_GetInt32(&v, 0);
    const bool reports = Reported();
    ClearReports();
    ScriptValue_Release(&v);
    return IdArg{value, id, reports};
}

// The id `n` (0..5; the higher ones often name nothing) in one of the forms a script may give.
IdArg PickId(Bytes& in)
{
    const uint8_t b = in.Next();
    const int32_t n = b % 6;
    const double d = n;
    switch ((b / 6) % 14)
    {
    case 0:
    case 1:
    case 2:
        return MakeIdArg(RealVal(d));
    case 3:
        return MakeIdArg(RealVal(d + 0.75));
    case 4:
        return MakeIdArg(RealVal(n == 0 ? -0.0 : d - 0.25));
    case 5:
        return MakeIdArg(Val{static_cast<uint32_t>(ValueKind::Int32), static_cast<uint64_t>(n), {}});
    case 6:
        return MakeIdArg(Val{static_cast<uint32_t>(ValueKind::Int64), static_cast<uint64_t>(n), {}});
    case 7:
        return MakeIdArg(Val{static_cast<uint32_t>(ValueKind::Bool), BitsOf(n & 1 ? 1.0 : 0.0), {}});
    case 8:
        return MakeIdArg(Val{static_cast<uint32_t>(ValueKind::String), 0, std::to_string(n)});
    case 9:
    {
        // NaNs, among them the bits the last-queue record keeps when it names no queue.
        const uint64_t nans[] = {0x7ff8000000000000ull, 0x7ff8deadbeef0000ull, 0xfff8000000000001ull};
        return MakeIdArg(Val{static_cast<uint32_t>(ValueKind::Real), nans[n % 3], {}});
    }
    case 10:
        return MakeIdArg(RealVal(4294967296.0 + d)); // its low 32 bits name n
    case 11:
        return MakeIdArg(RealVal(n & 1 ? 1e300 : -1.0 - d));
    case 12:
        return MakeIdArg(Val{static_cast<uint32_t>(ValueKind::String), 0, n & 1 ? "x" : ""});
    default:
        return MakeIdArg(RealVal(d + 1e-12));
    }
}

// A position near a list of `count` items, as a real (sometimes with a fraction) or an int32.
std::pair<ScriptValue, int32_t> PickPos(Bytes& in, size_t count)
{
    const uint8_t b = in.Next();
    const int32_t pos = static_cast<int32_t>(b % (count + 6)) - 2;
    ScriptValue v;
    if (b & 0x80)
        ScriptValue_SetInt32(&v, pos);
    else if (b & 0x40)
        ScriptValue_SetReal(&v, pos + (pos < 0 ? -0.5 : 0.5));
    else
        ScriptValue_SetReal(&v, pos);
    return {v, Arg_GetInt32(&v, 0)};
}

// ---- The model -----------------------------------------------------------------------------

// A map key as the map's hashing and equality take it: numbers by the bytes of their double
// (a real as stored; an int32, int64 or bool converted), strings by their text, undefined as
// itself. Two number keys with equal bytes match unless they are NaN, which equals nothing.
struct Key
{
    int cls; // 0 number, 1 string, 2 undefined
    uint64_t bits;
    std::string text;
};

Key KeyOf(const Val& v)
{
    switch (static_cast<ValueKind>(v.kind))
    {
    case ValueKind::Real:
    case ValueKind::Bool:
        return Key{0, v.bits, {}};
    case ValueKind::Int32:
        return Key{0, BitsOf(static_cast<double>(static_cast<int32_t>(v.bits))), {}};
    case ValueKind::Int64:
        return Key{0, BitsOf(static_cast<double>(static_cast<int64_t>(v.bits))), {}};
    case ValueKind::String:
        return Key{1, 0, v.text};
    default:
        return Key{2, 0, {}};
    }
}

bool KeysMatch(const Key& a, const Key& b)
{
    if (a.cls != b.cls) return false;
    if (a.cls == 0) return a.bits == b.bits && !std::isnan(RealOfBits(a.bits));
    if (a.cls == 1) return a.text == b.text;
    return true;
}

struct MapModel
{
    std::vector<std::pair<Val, Val>> entries; // stored key, value

    std::pair<Val, Val>* Find(const Val& key)
    {
        const Key k = KeyOf(key);
        for (auto& e : entries)
            if (KeysMatch(KeyOf(e.first), k)) return &e;
        return nullptr;
    }
};

// A list item; none for a slot the list grew over (it reads as real 0 or undefined).
using ListItem = std::optional<Val>;

template <typename T> struct Table
{
    std::vector<std::optional<T>> slots;

    T* At(int32_t id)
    {
        if (id < 0 || static_cast<size_t>(id) >= slots.size() || !slots[static_cast<size_t>(id)])
            return nullptr;
        return &*slots[static_cast<size_t>(id)];
    }
    int32_t NewId()
    {
        for (size_t i = 0; i < slots.size(); ++i)
            if (!slots[i])
            {
                slots[i].emplace();
                return static_cast<int32_t>(i);
            }
        slots.emplace_back();
        slots.back().emplace();
        return static_cast<int32_t>(slots.size() - 1);
    }
    void Free(int32_t id)
    {
        if (At(id)) slots[static_cast<size_t>(id)].reset();
    }
};

struct Model
{
    Table<std::deque<Val>> queues;
    Table<std::vector<ListItem>> lists;
    Table<MapModel> maps;
};

// ---- Checks --------------------------------------------------------------------------------

std::string OpText(const char* name, const IdArg& id)
{
    return std::string(name) + " on " + Describe(id.value) + " (id " + std::to_string(id.id) + ")";
}

void ExpectResult(const std::string& op, const Outcome& got, const Val& want)
{
    if (!Same(got.result, want))
        Fail("result differs", op + ": got " + Describe(got.result) + ", model " + Describe(want));
}

void ExpectReport(const std::string& op, const Outcome& got, bool want)
{
    if (got.reported != want)
        Fail("report differs",
             op + (want ? ": no report where the model has one" : ": a report the model has not"));
}

// The result and report of a call, released.
void Expect(const std::string& op, Outcome got, const Val& want, bool report)
{
    ExpectReport(op, got, report);
    ExpectResult(op, got, want);
    ScriptValue_Release(&got.result);
}

Val UndefinedVal()
{
    return Val{};
}

ScriptValue IdValue(const IdArg& id)
{
    return Make(id.value);
}

// The item a list read gives: the model's value, or for a slot grown over, real 0 or undefined.
void ExpectItem(const std::string& op, Outcome got, const ListItem& want, bool report)
{
    ExpectReport(op, got, report);
    if (want)
        ExpectResult(op, got, *want);
    else if (!Same(got.result, RealVal(0.0)) && !Same(got.result, UndefinedVal()))
        Fail("result differs", op + ": got " + Describe(got.result) + " for a slot the list grew over");
    ScriptValue_Release(&got.result);
}

void CheckQueueSize(Model& m, int32_t id)
{
    if (std::deque<Val>* q = m.queues.At(id))
        Expect("ds_queue_size of queue " + std::to_string(id), Call("ds_queue_size", {FuzzValue_Real(id)}),
               RealVal(static_cast<double>(q->size())), false);
}

void CheckListSize(Model& m, int32_t id)
{
    if (std::vector<ListItem>* l = m.lists.At(id))
        Expect("ds_list_size of list " + std::to_string(id), Call("ds_list_size", {FuzzValue_Real(id)}),
               RealVal(static_cast<double>(l->size())), false);
}

void CheckMapSize(Model& m, int32_t id)
{
    if (MapModel* map = m.maps.At(id))
        Expect("ds_map_size of map " + std::to_string(id), Call("ds_map_size", {FuzzValue_Real(id)}),
               RealVal(static_cast<double>(map->entries.size())), false);
}

// ---- Queue operations ----------------------------------------------------------------------

void QueueOp(Model& m, Bytes& in, uint8_t what)
{
    switch (what % 12)
    {
    case 0:
    {
        const int32_t want = m.queues.NewId();
        Expect("ds_queue_create", Call("ds_queue_create", {}), RealVal(want), false);
        return;
    }
    case 1:
    {
        const IdArg id = PickId(in);
        const bool live = m.queues.At(id.id) != nullptr;
        Expect(OpText("ds_queue_destroy", id), Call("ds_queue_destroy", {IdValue(id)}), UndefinedVal(),
               id.reports || !live);
        m.queues.Free(id.id);
        return;
    }
    case 2:
    case 3:
    case 4:
    {
        // One value (the common case) or several.
        const IdArg id = PickId(in);
        std::deque<Val>* q = m.queues.At(id.id);
        const int count = (what % 12) == 4 ? 1 + in.Next() % 6 : 1;
        std::vector<ScriptValue> args{IdValue(id)};
        std::vector<Val> values;
        for (int i = 0; i < count; ++i)
        {
            values.push_back(PickValue(in));
            args.push_back(Make(values.back()));
        }
        Expect(OpText("ds_queue_enqueue", id), Call("ds_queue_enqueue", std::move(args)), UndefinedVal(),
               id.reports || !q);
        if (q) q->insert(q->end(), values.begin(), values.end());
        CheckQueueSize(m, id.id);
        return;
    }
    case 5:
    case 6:
    {
        const IdArg id = PickId(in);
        std::deque<Val>* q = m.queues.At(id.id);
        const Val want = q && !q->empty() ? q->front() : UndefinedVal();
        Expect(OpText("ds_queue_dequeue", id), Call("ds_queue_dequeue", {IdValue(id)}), want,
               id.reports || !q);
        if (q && !q->empty()) q->pop_front();
        CheckQueueSize(m, id.id);
        return;
    }
    case 7:
    {
        const IdArg id = PickId(in);
        std::deque<Val>* q = m.queues.At(id.id);
        const bool tail = in.Next() & 1;
        const char* name = tail ? "ds_queue_tail" : "ds_queue_head";
        const Val want = q && !q->empty() ? (tail ? q->back() : q->front()) : UndefinedVal();
        Expect(OpText(name, id), Call(name, {IdValue(id)}), want, id.reports || !q);
        return;
    }
    case 8:
    {
        const IdArg id = PickId(in);
        std::deque<Val>* q = m.queues.At(id.id);
        const bool empty = in.Next() & 1;
        const char* name = empty ? "ds_queue_empty" : "ds_queue_size";
        const Val want =
            !q ? UndefinedVal() : RealVal(empty ? (q->empty() ? 1.0 : 0.0) : static_cast<double>(q->size()));
        Expect(OpText(name, id), Call(name, {IdValue(id)}), want, id.reports || !q);
        return;
    }
    case 9:
    {
        const IdArg id = PickId(in);
        std::deque<Val>* q = m.queues.At(id.id);
        Expect(OpText("ds_queue_clear", id), Call("ds_queue_clear", {IdValue(id)}), UndefinedVal(),
               id.reports || !q);
        if (q) q->clear();
        CheckQueueSize(m, id.id);
        return;
    }
    case 10:
    {
        const IdArg id = PickId(in), source = PickId(in);
        std::deque<Val>* q = m.queues.At(id.id);
        std::deque<Val>* s = m.queues.At(source.id);
        Expect(OpText("ds_queue_copy", id) + " from " + Describe(source.value),
               Call("ds_queue_copy", {IdValue(id), IdValue(source)}), UndefinedVal(),
               id.reports || source.reports || !q || !s);
        if (q && s && q != s) *q = *s;
        CheckQueueSize(m, id.id);
        return;
    }
    default:
    {
        // A run of numbers in and out of one queue by its plain real id: the growth and
        // compaction the common cases meet. Then the engine's own dequeue, into a result
        // that may hold a value already.
        const IdArg id = PickId(in);
        std::deque<Val>* q = m.queues.At(id.id);
        const int in_ = in.Next() % 48, out = in.Next() % 48;
        for (int i = 0; i < in_; ++i)
        {
            const double d = static_cast<double>(i) * 0.5;
            Expect("ds_queue_enqueue run", Call("ds_queue_enqueue", {IdValue(id), FuzzValue_Real(d)}),
                   UndefinedVal(), id.reports || !q);
            if (q) q->push_back(RealVal(d));
        }
        for (int i = 0; i < out; ++i)
        {
            const Val want = q && !q->empty() ? q->front() : UndefinedVal();
            Expect("ds_queue_dequeue run", Call("ds_queue_dequeue", {IdValue(id)}), want, id.reports || !q);
            if (q && !q->empty()) q->pop_front();
        }
        if (id.id >= 0)
        {
            const uint8_t held = in.Next() % 3;
            ScriptValue result = held == 0   ? FuzzValue_Real(-7.0)
                                 : held == 1 ? FuzzValue_Text("held")
                                             : Make(Val{});
            ClearReports();
            DsQueue_Dequeue(id.id, &result);
            const bool reported = Reported();
            ClearReports();
            Val want = held == 0   ? RealVal(-7.0)
                       : held == 1 ? Val{static_cast<uint32_t>(ValueKind::String), 0, "held"}
                                   : Val{};
            if (q && !q->empty())
            {
                want = q->front();
                q->pop_front();
            }
            Expect("DsQueue_Dequeue of queue " + std::to_string(id.id), Outcome{result, reported}, want, !q);
        }
        CheckQueueSize(m, id.id);
        return;
    }
    }
}

// ---- List operations -----------------------------------------------------------------------

void ListOp(Model& m, Bytes& in, uint8_t what)
{
    switch (what % 13)
    {
    case 0:
    {
        const int32_t want = m.lists.NewId();
        Expect("ds_list_create", Call("ds_list_create", {}), RealVal(want), false);
        return;
    }
    case 1:
    {
        const IdArg id = PickId(in);
        const bool live = m.lists.At(id.id) != nullptr;
        Outcome got = Call("ds_list_destroy", {IdValue(id)});
        // A free slot within the table's used length is passed over without a report.
        if (live || id.id < 0) ExpectReport(OpText("ds_list_destroy", id), got, id.reports || !live);
        ExpectResult(OpText("ds_list_destroy", id), got, UndefinedVal());
        ScriptValue_Release(&got.result);
        m.lists.Free(id.id);
        return;
    }
    case 2:
    {
        const IdArg id = PickId(in);
        std::vector<ListItem>* l = m.lists.At(id.id);
        const int count = in.Next() % 6; // 0: the call without a value, which reports
        std::vector<ScriptValue> args{IdValue(id)};
        std::vector<Val> values;
        for (int i = 0; i < count; ++i)
        {
            values.push_back(PickValue(in));
            args.push_back(Make(values.back()));
        }
        Expect(OpText("ds_list_add", id), Call("ds_list_add", std::move(args)), UndefinedVal(),
               id.reports || !l || count == 0);
        if (l && count > 0) l->insert(l->end(), values.begin(), values.end());
        CheckListSize(m, id.id);
        return;
    }
    case 3:
    case 4:
    case 5:
    case 6:
    {
        // Insert, delete, set and replace at a position.
        const IdArg id = PickId(in);
        std::vector<ListItem>* l = m.lists.At(id.id);
        auto [pos, p] = PickPos(in, l ? l->size() : 0);
        const int op = what % 13;
        const char* name = op == 3   ? "ds_list_insert"
                           : op == 4 ? "ds_list_delete"
                           : op == 5 ? "ds_list_set"
                                     : "ds_list_replace";
        std::vector<ScriptValue> args{IdValue(id), pos};
        Val value;
        if (op != 4)
        {
            value = PickValue(in);
            args.push_back(Make(value));
        }
        Expect(OpText(name, id) + " at " + std::to_string(p), Call(name, std::move(args)), UndefinedVal(),
               id.reports || !l);
        if (l)
        {
            const auto n = static_cast<int32_t>(l->size());
            if (op == 3 && p >= 0 && p <= n) l->insert(l->begin() + p, value);
            if (op == 4 && p >= 0 && p < n) l->erase(l->begin() + p);
            if (op == 5 && p >= 0)
            {
                if (p >= n) l->resize(static_cast<size_t>(p) + 1);
                (*l)[static_cast<size_t>(p)] = value;
            }
            if (op == 6 && p >= 0 && p < n) (*l)[static_cast<size_t>(p)] = value;
        }
        CheckListSize(m, id.id);
        return;
    }
    case 7:
    {
        const IdArg id = PickId(in);
        std::vector<ListItem>* l = m.lists.At(id.id);
        auto [pos, p] = PickPos(in, l ? l->size() : 0);
        ListItem want = Val{};
        if (l && p >= 0 && static_cast<size_t>(p) < l->size()) want = (*l)[static_cast<size_t>(p)];
        ExpectItem(OpText("ds_list_find_value", id) + " at " + std::to_string(p),
                   Call("ds_list_find_value", {IdValue(id), pos}), want, id.reports || !l);
        return;
    }
    case 8:
    {
        const IdArg id = PickId(in);
        std::vector<ListItem>* l = m.lists.At(id.id);
        const bool empty = in.Next() & 1;
        const char* name = empty ? "ds_list_empty" : "ds_list_size";
        // A missing list's size is 0; its emptiness is left undefined.
        const Val want = !l ? (empty ? UndefinedVal() : RealVal(0.0))
                            : RealVal(empty ? (l->empty() ? 1.0 : 0.0) : static_cast<double>(l->size()));
        Expect(OpText(name, id), Call(name, {IdValue(id)}), want, id.reports || !l);
        return;
    }
    case 9:
    {
        const IdArg id = PickId(in);
        std::vector<ListItem>* l = m.lists.At(id.id);
        Expect(OpText("ds_list_clear", id), Call("ds_list_clear", {IdValue(id)}), UndefinedVal(),
               id.reports || !l);
        if (l) l->clear();
        CheckListSize(m, id.id);
        return;
    }
    case 11:
    case 12:
    {
        // The set forms with a result: the value stored, or the item's previous value (for a
        // position at or past the end, what a grown item starts with). A negative position
        // is the container's runtime error and changes nothing.
        const IdArg id = PickId(in);
        std::vector<ListItem>* l = m.lists.At(id.id);
        auto [pos, p] = PickPos(in, l ? l->size() : 0);
        const bool post = what % 13 == 12;
        const char* name = post ? "ds_list_set_post" : "ds_list_set_pre";
        const Val value = PickValue(in);
        ListItem want = Val{};
        if (l && !post) want = value;
        if (l && post && p >= 0)
            want = static_cast<size_t>(p) < l->size() ? (*l)[static_cast<size_t>(p)] : ListItem{};
        ExpectItem(OpText(name, id) + " at " + std::to_string(p), Call(name, {IdValue(id), pos, Make(value)}),
                   want, id.reports || !l || p < 0);
        if (l && p >= 0)
        {
            if (static_cast<size_t>(p) >= l->size()) l->resize(static_cast<size_t>(p) + 1);
            (*l)[static_cast<size_t>(p)] = value;
        }
        CheckListSize(m, id.id);
        return;
    }
    default:
    {
        const IdArg id = PickId(in), source = PickId(in);
        std::vector<ListItem>* l = m.lists.At(id.id);
        std::vector<ListItem>* s = m.lists.At(source.id);
        Expect(OpText("ds_list_copy", id) + " from " + Describe(source.value),
               Call("ds_list_copy", {IdValue(id), IdValue(source)}), UndefinedVal(),
               id.reports || !l || source.reports || !s);
        if (l && s && l != s) *l = *s;
        CheckListSize(m, id.id);
        return;
    }
    }
}

// ---- Map operations ------------------------------------------------------------------------

// A walk from ds_map_find_first through ds_map_find_next gives every key once, the last one
// is ds_map_find_last, and ds_map_find_previous steps back along it, keys that compare equal
// but are different entries (0 and -0.0, 1.5 and the int64 1, "5" and 5) included: each step
// starts from the given key's own entry. Not checked with a NaN key, which equals nothing, so
// a walk cannot step on from it.
void WalkMap(int32_t id, const MapModel& map)
{
    const size_t n = map.entries.size();
    for (const auto& e : map.entries)
        if (KeyOf(e.first).cls == 0 && std::isnan(RealOfBits(KeyOf(e.first).bits))) return;
    const std::string op = "walk of map " + std::to_string(id);
    std::vector<bool> seen(n, false);
    std::vector<Val> order;
    Outcome step = Call("ds_map_find_first", {FuzzValue_Real(id)});
    ExpectReport(op, step, false);
    while (!step.result.Is(ValueKind::Undefined) || order.size() < n)
    {
        size_t found = n;
        for (size_t i = 0; i < n && found == n; ++i)
            if (!seen[i] && Same(step.result, map.entries[i].first)) found = i;
        if (found == n)
            Fail("walk differs", op + ": key " + Describe(step.result) + " is no key left to visit");
        seen[found] = true;
        order.push_back(map.entries[found].first);
        ScriptValue_Release(&step.result);
        step = Call("ds_map_find_next", {FuzzValue_Real(id), Make(order.back())});
        ExpectReport(op, step, false);
        if (order.size() == n)
        {
            ExpectResult(op + " past its last key", step, UndefinedVal());
            break;
        }
    }
    ScriptValue_Release(&step.result);
    Expect(op + ": ds_map_find_last", Call("ds_map_find_last", {FuzzValue_Real(id)}),
           n ? order.back() : UndefinedVal(), false);
    for (size_t i = 0; i < order.size(); ++i)
        Expect(op + ": ds_map_find_previous",
               Call("ds_map_find_previous", {FuzzValue_Real(id), Make(order[i])}),
               i ? order[i - 1] : UndefinedVal(), false);
}

void MapOp(Model& m, Bytes& in, uint8_t what)
{
    switch (what % 15)
    {
    case 0:
    {
        const int32_t want = m.maps.NewId();
        const uint8_t b = in.Next();
        std::vector<ScriptValue> args;
        // With a bucket count now and then: one, a few, none or too many.
        const double buckets[] = {1, 2, 3, 256, 0, -5, 1 << 21, 16};
        if (b & 1) args.push_back(FuzzValue_Real(buckets[(b >> 1) % 8]));
        Expect("ds_map_create", Call("ds_map_create", std::move(args)), RealVal(want), false);
        return;
    }
    case 1:
    {
        const IdArg id = PickId(in);
        const bool live = m.maps.At(id.id) != nullptr;
        Outcome got = Call("ds_map_destroy", {IdValue(id)});
        if (live || id.id < 0) ExpectReport(OpText("ds_map_destroy", id), got, id.reports || !live);
        ExpectResult(OpText("ds_map_destroy", id), got, UndefinedVal());
        ScriptValue_Release(&got.result);
        m.maps.Free(id.id);
        return;
    }
    case 2:
    case 3:
    case 4:
    {
        // Add, set and replace of a key.
        const IdArg id = PickId(in);
        MapModel* map = m.maps.At(id.id);
        const Val key = PickValue(in), value = PickValue(in);
        const int op = what % 15;
        const char* name = op == 2 ? "ds_map_add" : op == 3 ? "ds_map_set" : "ds_map_replace";
        std::pair<Val, Val>* entry = map ? map->Find(key) : nullptr;
        Val want = UndefinedVal();
        if (op == 2) want = RealVal(map && !entry ? 1.0 : 0.0);
        if (op == 4) want = RealVal(entry ? 1.0 : 0.0);
        Expect(OpText(name, id) + " key " + Describe(key), Call(name, {IdValue(id), Make(key), Make(value)}),
               want, id.reports || !map);
        if (map)
        {
            if (!entry)
                map->entries.emplace_back(key, value);
            else if (op == 3)
                *entry = {key, value}; // a set stores the key given as well
            else if (op == 4)
                entry->second = value;
        }
        CheckMapSize(m, id.id);
        return;
    }
    case 5:
    case 6:
    {
        const IdArg id = PickId(in);
        MapModel* map = m.maps.At(id.id);
        const Val key = PickValue(in);
        std::pair<Val, Val>* entry = map ? map->Find(key) : nullptr;
        Expect(OpText("ds_map_find_value", id) + " key " + Describe(key),
               Call("ds_map_find_value", {IdValue(id), Make(key)}), entry ? entry->second : UndefinedVal(),
               id.reports || !map);
        return;
    }
    case 7:
    {
        const IdArg id = PickId(in);
        MapModel* map = m.maps.At(id.id);
        const Val key = PickValue(in);
        const Val want = !map ? UndefinedVal() : RealVal(map->Find(key) ? 1.0 : 0.0);
        Expect(OpText("ds_map_exists", id) + " key " + Describe(key),
               Call("ds_map_exists", {IdValue(id), Make(key)}), want, id.reports || !map);
        return;
    }
    case 8:
    {
        const IdArg id = PickId(in);
        MapModel* map = m.maps.At(id.id);
        const Val key = PickValue(in);
        Expect(OpText("ds_map_delete", id) + " key " + Describe(key),
               Call("ds_map_delete", {IdValue(id), Make(key)}), UndefinedVal(), id.reports || !map);
        if (map)
            if (std::pair<Val, Val>* entry = map->Find(key))
                map->entries.erase(map->entries.begin() + (entry - map->entries.data()));
        CheckMapSize(m, id.id);
        return;
    }
    case 9:
    {
        const IdArg id = PickId(in);
        MapModel* map = m.maps.At(id.id);
        const bool empty = in.Next() & 1;
        const char* name = empty ? "ds_map_empty" : "ds_map_size";
        const Val want = !map ? UndefinedVal()
                              : RealVal(empty ? (map->entries.empty() ? 1.0 : 0.0)
                                              : static_cast<double>(map->entries.size()));
        Expect(OpText(name, id), Call(name, {IdValue(id)}), want, id.reports || !map);
        return;
    }
    case 10:
    {
        const IdArg id = PickId(in);
        MapModel* map = m.maps.At(id.id);
        Expect(OpText("ds_map_clear", id), Call("ds_map_clear", {IdValue(id)}), UndefinedVal(),
               id.reports || !map);
        if (map) map->entries.clear();
        CheckMapSize(m, id.id);
        return;
    }
    case 12:
    case 13:
    {
        // The set forms with a result: the value given (even for a missing map), or the
        // key's previous value (the value given when the key was absent).
        const IdArg id = PickId(in);
        MapModel* map = m.maps.At(id.id);
        const Val key = PickValue(in), value = PickValue(in);
        const bool post = what % 15 == 13;
        const char* name = post ? "ds_map_set_post" : "ds_map_set_pre";
        std::pair<Val, Val>* entry = map ? map->Find(key) : nullptr;
        const Val want = !post ? value : !map ? UndefinedVal() : entry ? entry->second : value;
        Expect(OpText(name, id) + " key " + Describe(key), Call(name, {IdValue(id), Make(key), Make(value)}),
               want, id.reports || !map);
        if (map)
        {
            if (entry)
                *entry = {key, value};
            else
                map->entries.emplace_back(key, value);
        }
        CheckMapSize(m, id.id);
        return;
    }
    case 14:
    {
        const IdArg id = PickId(in);
        if (MapModel* map = m.maps.At(id.id)) WalkMap(id.id, *map);
        return;
    }
    default:
    {
        const IdArg id = PickId(in), source = PickId(in);
        MapModel* map = m.maps.At(id.id);
        MapModel* s = m.maps.At(source.id);
        Expect(OpText("ds_map_copy", id) + " from " + Describe(source.value),
               Call("ds_map_copy", {IdValue(id), IdValue(source)}), UndefinedVal(),
               id.reports || !map || source.reports || !s);
        if (map && s && map != s) *map = *s;
        CheckMapSize(m, id.id);
        return;
    }
    }
}

// ---- The end of an input -------------------------------------------------------------------

// Every structure read whole against the model, then destroyed; nothing is left live.
void CheckAndDestroyAll(Model& m)
{
    for (size_t i = 0; i < m.queues.slots.size(); ++i)
    {
        const auto id = static_cast<int32_t>(i);
        std::deque<Val>* q = m.queues.At(id);
        if (!q) continue;
        CheckQueueSize(m, id);
        for (size_t k = 0; k < q->size(); ++k)
            Expect("final ds_queue_dequeue of queue " + std::to_string(id) + " at " + std::to_string(k),
                   Call("ds_queue_dequeue", {FuzzValue_Real(id)}), (*q)[k], false);
        Expect("final ds_queue_dequeue of empty queue " + std::to_string(id),
               Call("ds_queue_dequeue", {FuzzValue_Real(id)}), UndefinedVal(), false);
        Expect("final ds_queue_destroy", Call("ds_queue_destroy", {FuzzValue_Real(id)}), UndefinedVal(),
               false);
    }
    for (size_t i = 0; i < m.lists.slots.size(); ++i)
    {
        const auto id = static_cast<int32_t>(i);
        std::vector<ListItem>* l = m.lists.At(id);
        if (!l) continue;
        CheckListSize(m, id);
        for (size_t k = 0; k < l->size(); ++k)
            ExpectItem(
                "final ds_list_find_value of list " + std::to_string(id) + " at " + std::to_string(k),
                Call("ds_list_find_value", {FuzzValue_Real(id), FuzzValue_Real(static_cast<double>(k))}),
                (*l)[k], false);
        Expect("final ds_list_destroy", Call("ds_list_destroy", {FuzzValue_Real(id)}), UndefinedVal(), false);
    }
    for (size_t i = 0; i < m.maps.slots.size(); ++i)
    {
        const auto id = static_cast<int32_t>(i);
        MapModel* map = m.maps.At(id);
        if (!map) continue;
        CheckMapSize(m, id);
        for (const auto& [key, value] : map->entries)
        {
            // A NaN key is never found again; its entry counts in the size alone.
            const Key k = KeyOf(key);
            if (k.cls == 0 && std::isnan(RealOfBits(k.bits))) continue;
            Expect("final ds_map_find_value of map " + std::to_string(id) + " key " + Describe(key),
                   Call("ds_map_find_value", {FuzzValue_Real(id), Make(key)}), value, false);
        }
        Expect("final ds_map_destroy", Call("ds_map_destroy", {FuzzValue_Real(id)}), UndefinedVal(), false);
    }
    if (DsQueue_CountLive() != 0 || DsList_CountLive() != 0 || DsMap_CountLive() != 0)
        Fail("structures left", "a structure lives that the model has destroyed");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = []
    {
        FuzzBuiltins_QuietStart();
        Function_Data_Structures_Register();
        return true;
    }();
    (void)ready;
    if (size > 4096) return 0;
    // Every input starts with no structure live (an earlier one destroyed all it made).
    DS_FreeAll();
    DsSetPrecision(0.00000001);
    Model model;
    Bytes in{data, size};
    for (int ops = 0; ops < 400 && !in.Done(); ++ops)
    {
        const uint8_t what = in.Next();
        switch (what % 3)
        {
        case 0:
            QueueOp(model, in, static_cast<uint8_t>(what / 3));
            break;
        case 1:
            ListOp(model, in, static_cast<uint8_t>(what / 3));
            break;
        default:
            MapOp(model, in, static_cast<uint8_t>(what / 3));
            break;
        }
    }
    CheckAndDestroyAll(model);
    ClearReports();
    return 0;
}
