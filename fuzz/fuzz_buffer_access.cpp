// The typed buffer access built-ins against the buffers' own general operations: two buffers
// are made alike; every buffer_write and buffer_read goes to the first through the built-in
// table (where a run of plain accesses takes the inline bodies and the kept last access) and
// to the second straight through IBuffer's Write and Read, as the built-ins' general path
// makes them. Seeks, resizes, pokes, fills and remakes go to both through the table, and a
// write into a third buffer now and then moves the kept access away. After each call the two
// results and the two buffers (size, position, used size, wrap phase, every byte) must be
// the same: a difference aborts with a line saying what differed.
//
// Input: byte 0 picks the kind and alignment, bytes 1 and 2 the size; then each call is 4
// bytes (what, and three operands), at most 512 calls.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "Files/Buffer/Buffer_Manager.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Support/Support_Console.h"
#include "Files/Support/Support_Error.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Platform/MemoryManager.h"
#include "fuzz/FuzzBuiltins.h"

namespace
{
[[noreturn]] void Differ(const char* what, size_t call)
{
    std::fprintf(stderr, "buffer access: %s differs after call %zu\n", what, call);
    std::abort();
}

// One call through the table, the result kept for the caller (who releases it); the arguments
// are the caller's.
ScriptValue Call(int32_t id, ScriptValue* args, int argc)
{
    ScriptValue result;
    ScriptValue_SetUndefined(&result);
    FuzzBuiltin_Invoke(id, args, argc, &result);
    RuntimeErrorPending = false;
    ErrorAborting = false;
    return result;
}

double CallReal(int32_t id, ScriptValue* args, int argc)
{
    ScriptValue result = Call(id, args, argc);
    const double real = result.Is(ValueKind::Real) ? result.real : -1.0;
    ScriptValue_Release(&result);
    return real;
}

// A number argument in one of the forms a script may pass it: a real (with flag bits or a
// mark in the kind's top byte, which no kind test reads), an int32, an int64, or a real with
// a fraction that truncates to it (the number not negative).
ScriptValue Number(int32_t n, uint8_t form)
{
    ScriptValue v;
    switch (form % 6)
    {
    case 1: ScriptValue_SetInt32(&v, n); break;
    case 2: ScriptValue_SetInt64(&v, n); break;
    case 3: ScriptValue_SetReal(&v, n >= 0 ? n + 0.25 : n); break;
    case 4:
        ScriptValue_SetReal(&v, n);
        v.flags = 7;
        break;
    case 5:
        ScriptValue_SetReal(&v, n);
        v.kind |= 0x01000000u;
        break;
    default: ScriptValue_SetReal(&v, n); break;
    }
    return v;
}

// A value to store: reals at and past every type's edges, the integer kinds, a bool, texts
// and undefined.
ScriptValue Value(uint8_t form, uint8_t n)
{
    static const double kReals[] = {0.0,
                                    1.0,
                                    -1.0,
                                    127.0,
                                    128.0,
                                    255.0,
                                    256.0,
                                    -128.0,
                                    -129.0,
                                    32767.0,
                                    65535.0,
                                    65536.0,
                                    2147483647.0,
                                    2147483648.0,
                                    4294967295.0,
                                    4294967296.0,
                                    -2147483648.0,
                                    -2147483649.0,
                                    1e20,
                                    -1e20,
                                    std::numeric_limits<double>::quiet_NaN(),
                                    std::numeric_limits<double>::infinity(),
                                    -std::numeric_limits<double>::infinity(),
                                    0.5,
                                    -0.5,
                                    1.5,
                                    -2.75,
                                    1e-300,
                                    65504.0,
                                    70000.0,
                                    3.4e38,
                                    -0.0};
    ScriptValue v;
    switch (form % 8)
    {
    case 0:
    case 1: ScriptValue_SetReal(&v, kReals[n % std::size(kReals)]); break;
    case 2: ScriptValue_SetReal(&v, static_cast<double>(n) - 100.0); break;
    case 3: ScriptValue_SetInt32(&v, static_cast<int32_t>((static_cast<int64_t>(n) - 128) * 16777259 % 2147483647)); break;
    case 4: ScriptValue_SetInt64(&v, static_cast<int64_t>(static_cast<uint64_t>(n) * 0x0123456789abcdefULL)); break;
    case 5: ScriptValue_SetBool(&v, (n & 1) != 0); break;
    case 6:
    {
        static const char* const kTexts[] = {"", "a", "text", "12", "-3.5", "with\nline"};
        const char* text = kTexts[n % std::size(kTexts)];
        return FuzzValue_Text(text);
    }
    default: ScriptValue_SetUndefined(&v); break;
    }
    return v;
}

bool SameValue(const ScriptValue& a, const ScriptValue& b)
{
    if (a.Kind() != b.Kind()) return false;
    switch (a.Kind())
    {
    case ValueKind::Real: return std::memcmp(&a.real, &b.real, sizeof a.real) == 0;
    case ValueKind::Int32: return a.i32 == b.i32;
    case ValueKind::Int64: return a.i64 == b.i64;
    case ValueKind::Bool: return a.i64 == b.i64;
    case ValueKind::String:
    {
        const char* ta = ScriptValue_GetStringText(&a);
        const char* tb = ScriptValue_GetStringText(&b);
        return std::strcmp(ta ? ta : "", tb ? tb : "") == 0;
    }
    case ValueKind::Undefined: return true;
    default: return false;
    }
}

void Compare(const IBuffer* a, const IBuffer* b, size_t call)
{
    if (a == nullptr || b == nullptr) Differ("a buffer's presence", call);
    if (a->size != b->size) Differ("the size", call);
    if (a->position != b->position) Differ("the position", call);
    if (a->usedSize != b->usedSize) Differ("the used size", call);
    if (a->wrapPhase != b->wrapPhase) Differ("the wrap phase", call);
    if (a->size > 0 && std::memcmp(a->data, b->data, static_cast<size_t>(a->size)) != 0) Differ("the bytes", call);
}

constexpr int32_t SIZE_CHECKED_MAX = 1 << 20;

struct Ids
{
    int32_t write, read, seek, resize, poke, peek, fill, create, remove;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const Ids ids = []
    {
        FuzzBuiltins_QuietStart();
        Buffer_RegisterBuiltins();
        return Ids{FuzzBuiltin_Id("buffer_write"),  FuzzBuiltin_Id("buffer_read"), FuzzBuiltin_Id("buffer_seek"),
                   FuzzBuiltin_Id("buffer_resize"), FuzzBuiltin_Id("buffer_poke"), FuzzBuiltin_Id("buffer_peek"),
                   FuzzBuiltin_Id("buffer_fill"),   FuzzBuiltin_Id("buffer_create"), FuzzBuiltin_Id("buffer_delete")};
    }();
    if (size < 3) return 0;
    const size_t calls = std::min<size_t>((size - 3) / 4, 512);
    const uint8_t* call = data + 3;

    // Two buffers made alike by buffer_create, and a third that takes the kept access away.
    auto make = [&](uint8_t shape, uint8_t low, uint8_t high)
    {
        ScriptValue args[4] = {FuzzValue_Real(1 + ((low | (high << 8)) % 600)), FuzzValue_Real(shape % 5),
                               FuzzValue_Real(1 << ((shape / 5) % 4)), FuzzValue_Real(0)};
        return static_cast<int32_t>(CallReal(ids.create, args, 3));
    };
    int32_t first = make(data[0], data[1], data[2]);
    int32_t second = make(data[0], data[1], data[2]);
    int32_t other = make(1, 16, 0);
    if (first < 0 || second < 0 || other < 0) std::abort();

    for (size_t i = 0; i < calls; ++i)
    {
        const uint8_t what = call[4 * i], p = call[4 * i + 1], q = call[4 * i + 2], r = call[4 * i + 3];
        IBuffer* a = Buffer_Get(first);
        IBuffer* b = Buffer_Get(second);
        // A grow buffer doubles at each write past its end (a seek from the end then a write
        // doubles it again): the input ends once the twins are past a size that shows nothing
        // a smaller one does not.
        if (a->size > SIZE_CHECKED_MAX) break;
        switch (what % 16)
        {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
        {
            // A write of a type (the plain ones most often, any number now and then).
            const int32_t type = (what & 0x80) ? static_cast<int32_t>(p % 16) : 1 + static_cast<int32_t>(p % 9);
            ScriptValue value = Value(q, r);
            ScriptValue args[4] = {Number(first, what >> 4), Number(type, what >> 5), value, FuzzValue_Real(0)};
            ScriptValue result = Call(ids.write, args, 3);
            const int32_t status = b->Write(type, &value);
            ScriptValue expected;
            ScriptValue_SetReal(&expected, status);
            if (!SameValue(result, expected)) Differ("a write's result", i);
            ScriptValue_Release(&result);
            ScriptValue_Release(&value);
            break;
        }
        case 5:
        case 6:
        case 7:
        case 8:
        {
            // A read, as the general path makes it: past the end it is 0.
            const int32_t type = (what & 0x80) ? static_cast<int32_t>(p % 16) : 1 + static_cast<int32_t>(p % 9);
            ScriptValue args[4] = {Number(first, q), Number(type, r), FuzzValue_Real(0), FuzzValue_Real(0)};
            ScriptValue result = Call(ids.read, args, 2);
            ScriptValue expected;
            ScriptValue_SetReal(&expected, 0.0);
            const int32_t status = b->Read(type, &expected);
            if (status == -1 && expected.Is(ValueKind::Real) && expected.real == -3.0) expected.real = 0.0;
            if (!SameValue(result, expected)) Differ("a read's result", i);
            ScriptValue_Release(&result);
            ScriptValue_Release(&expected);
            break;
        }
        case 9:
        case 10:
        {
            for (int32_t index : {first, second})
            {
                ScriptValue args[4] = {FuzzValue_Real(index), FuzzValue_Real(p % 4), FuzzValue_Real(static_cast<int8_t>(q) * (1 + r % 4)),
                                       FuzzValue_Real(0)};
                CallReal(ids.seek, args, 3);
            }
            break;
        }
        case 11:
        {
            for (int32_t index : {first, second})
            {
                ScriptValue args[4] = {FuzzValue_Real(index), FuzzValue_Real(1 + ((p | (q << 8)) % 700)),
                                       FuzzValue_Real(0), FuzzValue_Real(0)};
                CallReal(ids.resize, args, 2);
            }
            break;
        }
        case 12:
        {
            for (int32_t index : {first, second})
            {
                ScriptValue args[4] = {FuzzValue_Real(index), FuzzValue_Real(static_cast<int>(q) * 2 - 8),
                                       FuzzValue_Real(1 + p % 9), Value(r, q)};
                CallReal(ids.poke, args, 4);
                ScriptValue_Release(&args[3]);
            }
            break;
        }
        case 13:
        {
            ScriptValue results[2];
            int n = 0;
            for (int32_t index : {first, second})
            {
                ScriptValue args[4] = {FuzzValue_Real(index), FuzzValue_Real(static_cast<int>(q) * 2 - 8),
                                       FuzzValue_Real(1 + p % 9), FuzzValue_Real(0)};
                results[n++] = Call(ids.peek, args, 3);
            }
            if (!SameValue(results[0], results[1])) Differ("a peek's result", i);
            ScriptValue_Release(&results[0]);
            ScriptValue_Release(&results[1]);
            break;
        }
        case 14:
        {
            if (p & 1)
            {
                // The kept access moves to the third buffer.
                ScriptValue args[4] = {FuzzValue_Real(other), FuzzValue_Real(1 + q % 9), FuzzValue_Real(r),
                                       FuzzValue_Real(0)};
                CallReal(ids.write, args, 3);
                break;
            }
            for (int32_t index : {first, second})
            {
                ScriptValue args[5] = {FuzzValue_Real(index), FuzzValue_Real(q % 32), FuzzValue_Real(1 + p % 9),
                                       Value(r, q), FuzzValue_Real(r % 40)};
                CallReal(ids.fill, args, 5);
                ScriptValue_Release(&args[3]);
            }
            break;
        }
        default:
        {
            // Both made again with another shape; the first's index may be reused.
            for (int32_t* index : {&first, &second})
            {
                ScriptValue args[4] = {FuzzValue_Real(*index), FuzzValue_Real(0), FuzzValue_Real(0), FuzzValue_Real(0)};
                CallReal(ids.remove, args, 1);
            }
            first = make(p, q, r);
            second = make(p, q, r);
            if (first < 0 || second < 0) std::abort();
            break;
        }
        }
        Compare(Buffer_Get(first), Buffer_Get(second), i);
    }
    for (int32_t index : {first, second, other})
    {
        ScriptValue args[4] = {FuzzValue_Real(index), FuzzValue_Real(0), FuzzValue_Real(0), FuzzValue_Real(0)};
        CallReal(ids.remove, args, 1);
    }
    return 0;
}
