// Code_Main conversions: values to booleans, integers, reals, pointers and text, the kind
// names, the argument getters of built-ins and the scratch space their texts live in.
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Object.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Javascript/JS_Convert.h"
#include "Platform/MemoryManager.h"

namespace
{
// Turns script values into C++ numbers, booleans, pointers and text, through two families of
// converters that switch on the value's kind. The ScriptValue::To* functions parse strings with
// the String_Parse* helpers. The Arg_Get* functions serve built-ins: they name the running
// built-in and the argument position in their errors, and most send objects and digit-led strings
// through AsNumber. Text made for a built-in is copied into a chained scratch buffer, so its
// pointer lasts only until the next reset that rewinds past it. A ScratchBufferHold limits such
// resets while an object's conversion runs script code in the middle of a built-in's argument
// reading.
const char* const CODE_MAIN_FILE = "Files\\Code\\Code_Main";

// Exactly representable as a double, which INT64_MAX is not; it is therefore the exclusive upper
// bound of the range test.
constexpr double TWO_POW_63 = 9223372036854775808.0;

// Truncation toward zero to 64 bits; NaN and values outside the range give INT64_MIN,
// as the processor's conversion does.
int64_t TruncToInt64(double d)
{
    // The cast below is undefined for NaN and for values that do not fit, so they must leave here.
    // The bounds are asymmetric because -2^63 itself fits in an int64_t and +2^63 does not.
    if (std::isnan(d) || d >= TWO_POW_63 || d < -TWO_POW_63) return INT64_MIN;
    return static_cast<int64_t>(d);
}


// Keeps the low 32 bits, so values wrap modulo 2^32: 4294967297 becomes 1 and 4294967295 becomes
// -1. INT64_MIN has its low half clear and becomes 0, which is how a NaN that went through
// TruncToInt64 ends up as 0.
int32_t Low32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

// For callers that print or return the text and need a valid C string even when the value has
// none.
const char* TextOf(const ScriptValue* v)
{
    const char* t = ScriptValue_GetStringText(v);
    return t ? t : "";
}
} // namespace

int32_t Real_TruncToInt32(double d)
{
    // The lower bound is one below INT32_MIN because truncation happens after the test:
    // -2147483648.9 still truncates to -2147483648 and is in range. In the same way 2147483647.9
    // passes and gives 2147483647.
    if (std::isnan(d) || d >= 2147483648.0 || d <= -2147483649.0) return INT32_MIN;
    return static_cast<int32_t>(d);
}

// Clamps to the nearest limit, unlike Real_TruncToInt32, which gives INT32_MIN on both sides: 3e9
// gives 2147483647 here and -2147483648 there. NaN gives 0.
int32_t Real_SaturateToInt32(double d)
{
    if (std::isnan(d)) return 0;
    if (d >= 2147483647.0) return INT32_MAX;
    if (d <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(d);
}

// ---- Text parsing ---------------------------------------------------------------------------

bool String_ParseReal(const char* text, double* out)
{
    char* end = nullptr;
    *out = std::strtod(text, &end);
    // strtod leaves end at the start when it could read no number. Trailing text is accepted, so
    // "12abc" succeeds with 12; on failure the output has still been set to 0.
    return end != text;
}

bool String_ParseInt(const char* text, int32_t* out)
{
    // Success is judged by this pointer having moved, not by the whole text being used: "2.9"
    // gives 2 and succeeds, while "abc" stores 0 and returns false.
    char* end = nullptr;
    long long v = std::strtoll(text, &end, 10);
    // The conversion's long is 32 bits: values outside it clamp to its limits.
    if (v > INT32_MAX) v = INT32_MAX;
    // strtoll itself stops at the 64-bit limits, so a number too long even for 64 bits also
    // arrives here and ends at the 32-bit limit of its sign. "3000000000" gives 2147483647.
    if (v < INT32_MIN) v = INT32_MIN;
    *out = static_cast<int32_t>(v);
    return end != text;
}

bool String_ParseInt64(const char* text, int64_t* out)
{
    char* end = nullptr;
    *out = std::strtoll(text, &end, 10);
    // Values past the 64-bit range are held at its limits by strtoll and still count as parsed.
    return end != text;
}

// A leading number decides first, then the words true and false in any letter case. When neither
// matches, the output is left untouched, so the caller must have given it a value beforehand.
bool String_ParseBool(const char* text, bool* out)
{
    char* end = nullptr;
    double d = std::strtod(text, &end);
    // Any numeric prefix is enough, and the threshold is strict: "0.5" is false, "0.51" and "1"
    // are true, "-3" is false.
    if (end != text)
    {
        *out = d > 0.5;
        return true;
    }
    if (strcasecmp(text, "true") == 0)
    {
        *out = true;
        return true;
    }
    if (strcasecmp(text, "false") == 0)
    {
        *out = false;
        return true;
    }
    return false;
}

// The names go into the argument errors built by ReportArgType. A kind without a case here, such
// as Unset, reads "unknown".
const char* ScriptValue_KindName(const ScriptValue* value)
{
    switch (value->Kind())
    {
    case ValueKind::Real: return "number";
    case ValueKind::String: return "string";
    case ValueKind::Array: return "array";
    case ValueKind::Pointer: return "ptr";
    case ValueKind::Vec3: return "vec3";
    case ValueKind::Undefined: return "undefined";
    case ValueKind::Object:
        // Script references share the Object kind and are told apart by the object's own kind
        // field; a null object pointer falls back to "object".
        return (value->obj && value->obj->objectKind == OBJECT_KIND_SCRIPTREF) ? "method" : "object";
    case ValueKind::Int32: return "int32";
    case ValueKind::Vec4: return "vec4";
    case ValueKind::Vec44: return "vec44";
    case ValueKind::Int64: return "int64";
    case ValueKind::Accessor: return "accessor";
    case ValueKind::Null: return "null";
    case ValueKind::Bool: return "bool";
    case ValueKind::Iterator: return "iterator";
    default: return "unknown";
    }
}

// ---- Conversions of one value ---------------------------------------------------------------

bool ScriptValue::ToBool(const ScriptValue* v)
{
    switch (v->Kind())
    {
    case ValueKind::Real:
    // Real and Bool both keep their number in the real field. The test is not "non-zero": 0.5 and
    // negative numbers are false.
    case ValueKind::Bool: return v->real > 0.5;
    case ValueKind::String:
    {
        const char* text = ScriptValue_GetStringText(v);
        if (!text) return false;
        // Stays false when the text cannot be parsed, so that is the result if the error call
        // returns.
        bool b = false;
        if (!String_ParseBool(text, &b)) VM_ConversionError(text, "bool");
        return b;
    }
    case ValueKind::Array: VM_RuntimeError("bool argument is array"); return false;
    case ValueKind::Pointer: VM_RuntimeError("bool argument is ptr"); return false;
    case ValueKind::Undefined: return false;
    // Positive only, in line with the real case: -1 is false.
    case ValueKind::Int32: return v->i32 > 0;
    case ValueKind::Int64: return v->i64 > 0;
    case ValueKind::Unset: VM_RuntimeError("bool argument is unset"); return false;
    default: VM_RuntimeError("bool argument incorrect type %d", static_cast<int>(v->kind & VALUE_KIND_MASK)); return false;
    }
}

int32_t ScriptValue::ToInt32(const ScriptValue* v)
{
    switch (v->Kind())
    {
    case ValueKind::Real:
    // A real outside the 32-bit range gives INT32_MIN, whereas the Int64 case below wraps.
    // 4294967297 held as a real gives -2147483648, and held as an Int64 gives 1.
    case ValueKind::Bool: return Real_TruncToInt32(v->real);
    case ValueKind::String:
    {
        const char* text = ScriptValue_GetStringText(v);
        // A string value without text counts as 0 and raises no error, unlike a text that holds no
        // number.
        if (!text) return 0;
        int32_t i = 0;
        if (!String_ParseInt(text, &i))
        {
            VM_ConversionError(text, "integer");
            return 0;
        }
        return i;
    }
    case ValueKind::Array: VM_RuntimeError("I32 argument is array"); return 0;
    case ValueKind::Pointer: return Low32(v->i64);
    case ValueKind::Undefined: VM_RuntimeError("I32 argument is undefined"); return 0;
    case ValueKind::Int32: return v->i32;
    case ValueKind::Int64: return Low32(v->i64);
    case ValueKind::Unset: VM_RuntimeError("I32 argument is unset"); return 0;
    default: VM_RuntimeError("I32 argument incorrect type %d", static_cast<int>(v->kind & VALUE_KIND_MASK)); return 0;
    }
}

// Same layout as ToInt32, but pointers and Int64 values pass at full width and a string is parsed
// to 64 bits.
int64_t ScriptValue::ToInt64(const ScriptValue* v)
{
    switch (v->Kind())
    {
    case ValueKind::Real:
    case ValueKind::Bool: return TruncToInt64(v->real);
    case ValueKind::String:
    {
        const char* text = ScriptValue_GetStringText(v);
        if (!text) return 0;
        int64_t i = 0;
        if (!String_ParseInt64(text, &i))
        {
            VM_ConversionError(text, "int64");
            return 0;
        }
        return i;
    }
    case ValueKind::Array: VM_RuntimeError("INT64 argument is array"); return 0;
    case ValueKind::Pointer: return v->i64;
    case ValueKind::Undefined: VM_RuntimeError("I64 argument is undefined"); return 0;
    case ValueKind::Int32: return v->i32;
    case ValueKind::Int64: return v->i64;
    case ValueKind::Unset: VM_RuntimeError("I64 argument is unset"); return 0;
    default: VM_RuntimeError("I64 argument incorrect type %d", static_cast<int>(v->kind & VALUE_KIND_MASK)); return 0;
    }
}

double ScriptValue::ToReal(const ScriptValue* v)
{
    switch (v->Kind())
    {
    case ValueKind::Real:
    case ValueKind::Bool: return v->real;
    case ValueKind::String:
    {
        const char* text = ScriptValue_GetStringText(v);
        if (!text) return 0.0;
        double d = 0.0;
        if (!String_ParseReal(text, &d))
        {
            VM_ConversionError(text, "number");
            return 0.0;
        }
        return d;
    }
    case ValueKind::Array: VM_RuntimeError("REAL argument is array"); return 0.0;
    // Only the low 32 bits count, read as signed, so a pointer whose low half is 0xFFFFFFFF gives
    // -1.0.
    case ValueKind::Pointer: return Low32(v->i64);
    case ValueKind::Undefined: VM_RuntimeError("REAL argument is undefined"); return 0.0;
    case ValueKind::Int32: return v->i32;
    // Integers beyond 2^53 may be rounded, as a double has 53 bits of precision.
    case ValueKind::Int64: return static_cast<double>(v->i64);
    case ValueKind::Unset: VM_RuntimeError("REAL argument is unset"); return 0.0;
    default: VM_RuntimeError("REAL argument incorrect type %d", static_cast<int>(v->kind & VALUE_KIND_MASK)); return 0.0;
    }
}

uintptr_t ScriptValue::ToPointer(const ScriptValue* v)
{
    switch (v->Kind())
    {
    case ValueKind::Real:
    // The cast to uint32_t before widening prevents sign extension: -1.0 gives 0xFFFFFFFF, with
    // the upper half of a 64-bit pointer zero. The Int32 and Int64 cases do the same; only Pointer
    // and Object values keep their full width.
    case ValueKind::Bool: return static_cast<uint32_t>(Low32(TruncToInt64(v->real)));
    case ValueKind::String:
    {
        const char* text = ScriptValue_GetStringText(v);
        if (!text) return 0;
        // Text is read as hexadecimal, with or without a 0x prefix, so "10" gives 16. There is no
        // parse error here: text without hex digits gives 0.
        return static_cast<uint32_t>(std::strtoull(text, nullptr, 16));
    }
    case ValueKind::Array: VM_RuntimeError("PTR argument is array"); return 0;
    case ValueKind::Pointer: return static_cast<uintptr_t>(v->i64);
    case ValueKind::Undefined: VM_RuntimeError("PTR argument is undefined"); return 0;
    // The bare address of the object; no reference is added for it.
    case ValueKind::Object: return reinterpret_cast<uintptr_t>(v->obj);
    case ValueKind::Int32: return static_cast<uint32_t>(v->i32);
    case ValueKind::Int64: return static_cast<uint32_t>(Low32(v->i64));
    case ValueKind::Unset: VM_RuntimeError("PTR argument is unset"); return 0;
    default: VM_RuntimeError("PTR argument incorrect type %d", static_cast<int>(v->kind & VALUE_KIND_MASK)); return 0;
    }
}

// ---- Scratch space ----------------------------------------------------------------------------
// Texts made by the argument getters live here until the next reset. Space comes in blocks;
// a full block is kept (earlier texts stay valid) and a new one chained in front of it.

namespace
{
// Header of one allocation that holds both the header and the text space behind it, so freeing the
// header frees the texts too. The used count never exceeds the capacity.
struct ScratchBlock
{
    ScratchBlock* previous;
    size_t capacity;
    size_t used;
    // the space follows the header
    char* Space() { return reinterpret_cast<char*>(this + 1); }
};
constexpr size_t SCRATCH_BLOCK_SIZE = 64 * 1024;
// Head of the chain and the only block that new space is taken from; null until the first
// allocation.
ScratchBlock* s_scratch = nullptr;

// The point a reset rewinds to while a hold is active: the newest block then and its use.
struct ScratchFloor
{
    // Null when the hold began before any block existed. There was nothing to preserve then, and
    // ScratchBuffer_ResetTouched does a full reset.
    ScratchBlock* block;
    size_t used;
    bool active;
};
ScratchFloor s_scratchFloor = {nullptr, 0, false};
} // namespace

// Keeps the previous floor in its members and sets a new one at the current fill point. Holds can
// therefore nest, provided they end in the reverse order of their creation, as local variables do.
ScratchBufferHold::ScratchBufferHold()
    : m_outerBlock(s_scratchFloor.block), m_outerUsed(s_scratchFloor.used),
      m_outerActive(s_scratchFloor.active)
{
    s_scratchFloor.block = s_scratch;
    s_scratchFloor.used = s_scratch ? s_scratch->used : 0;
    s_scratchFloor.active = true;
}

ScratchBufferHold::~ScratchBufferHold()
{
    // Only the floor is put back. Blocks and texts added during the hold stay until a later reset.
    s_scratchFloor.block = static_cast<ScratchBlock*>(m_outerBlock);
    s_scratchFloor.used = m_outerUsed;
    s_scratchFloor.active = m_outerActive;
}

// Set by each allocation and cleared only by a full reset, so it tells whether scratch space may
// be in use.
bool ScratchBuffer_Touched = false;

void* ScratchBuffer_Alloc(size_t size)
{
    ScratchBuffer_Touched = true;
    // Rounds up to a multiple of 16: 1 becomes 16, 16 stays 16 and 17 becomes 32.
    size = (size + 15) & ~static_cast<size_t>(15);
    // The subtraction cannot wrap because used stays within capacity. Space left at the end of a
    // block that is too full is abandoned, since later requests look only at the newest block.
    if (!s_scratch || s_scratch->capacity - s_scratch->used < size)
    {
        // A request larger than the standard 65536 bytes gets a block of exactly its rounded size:
        // 100000 bytes produce a block of 100000.
        size_t capacity = size > SCRATCH_BLOCK_SIZE ? size : SCRATCH_BLOCK_SIZE;
        auto* block = static_cast<ScratchBlock*>(
            MemoryManager::Alloc(sizeof(ScratchBlock) + capacity, "Platform/MemoryManager", 74, false));
        // The chain has not been changed yet, so a failed allocation leaves earlier texts valid.
        // Callers must handle the null.
        if (!block) return nullptr;
        block->previous = s_scratch;
        block->capacity = capacity;
        block->used = 0;
        s_scratch = block;
    }
    void* p = s_scratch->Space() + s_scratch->used;
    s_scratch->used += size;
    return p;
}

// Invalidates texts handed out by ScratchBuffer_Alloc: all of them normally, or only those made
// since the innermost hold began.
void ScratchBuffer_ResetTouched()
{
    if (s_scratchFloor.active && s_scratchFloor.block)
    {
        // Under a hold: the blocks chained in front of the held one go, and the held one is
        // rewound to where the hold found it; the texts before that stay (and the space stays
        // touched for the reset that follows the hold).
        while (s_scratch != s_scratchFloor.block)
        {
            // The link lives inside the block, so it has to be read before the block is freed.
            ScratchBlock* prev = s_scratch->previous;
            MemoryManager::Free(s_scratch);
            s_scratch = prev;
        }
        s_scratch->used = s_scratchFloor.used;
        return;
    }
    // Reached without a hold, or under one that began with no blocks; no text has to survive in
    // either case.
    ScratchBuffer_Touched = false;
    if (!s_scratch) return;
    // Keep the newest (largest needed) block, free the rest.
    ScratchBlock* keep = s_scratch;
    ScratchBlock* b = keep->previous;
    while (b)
    {
        ScratchBlock* prev = b->previous;
        MemoryManager::Free(b);
        b = prev;
    }
    keep->previous = nullptr;
    // The kept block is reused from its start, so repeated small uses need no new allocation.
    keep->used = 0;
}

void* CodeMain_Alloc(size_t size) { return MemoryManager::Alloc(size, CODE_MAIN_FILE, 1431, false); }
void* CodeMain_Realloc(void* block, size_t size) { return MemoryManager::Realloc(block, size, CODE_MAIN_FILE, 1436); }
void CodeMain_Free(void* block) { MemoryManager::Free(block); }

// Writes into the caller's buffer and returns it. The longest result is 32 binary digits, so the
// buffer needs 33 bytes for radix 2.
char* Int_ToTextRadix(int32_t value, char* buffer, int radix)
{
    // Outside 2 to 36 there are not enough digits and letters, or no positional notation at all;
    // the result is an empty string.
    if (radix < 2 || radix > 36)
    {
        buffer[0] = '\0';
        return buffer;
    }
    // Radix 10 is signed; other radices print the bits as unsigned.
    bool negative = radix == 10 && value < 0;
    // Negating in unsigned arithmetic also works for INT32_MIN, whose magnitude 2147483648 has no
    // int32_t form. With radix 16 the value -1 is taken as 4294967295 and prints as ffffffff.
    uint32_t u = negative ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    char digits[40];
    int n = 0;
    // The body runs at least once so that 0 prints as "0". Digits come out lowest first: 26 in
    // radix 16 stores 'a' then '1', and the copy below reverses them to "1a".
    do
    {
        uint32_t d = u % static_cast<uint32_t>(radix);
        digits[n++] = static_cast<char>(d < 10 ? '0' + d : 'a' + d - 10);
        u /= static_cast<uint32_t>(radix);
    } while (u);
    char* p = buffer;
    if (negative) *p++ = '-';
    while (n) *p++ = digits[--n];
    *p = '\0';
    return buffer;
}

const char* Debug_GetCallstackText() { return ""; }

// ---- Argument getters --------------------------------------------------------------------------

namespace
{
// The format must take a string, an int and a string, in that order. The argument index counts
// from 0 and is reported from 1.
void ReportArgType(const char* format, int n, const ScriptValue* arg)
{
    VM_RuntimeError(format, CurrentBuiltin_Name(), n + 1, ScriptValue_KindName(arg));
}

// Looks at the first character only: "7up" qualifies, while "-5", ".5" and " 5" do not.
bool IsDigitLed(const ScriptValue* arg)
{
    const char* text = ScriptValue_GetStringText(arg);
    return text && text[0] >= '0' && text[0] <= '9';
}

// The argument through the script runtime's number conversion; NaN when it fails. An object's
// valueOf or toString runs a script, whose frames must leave the scratch texts the built-in
// already took from earlier arguments as they were.
double AsNumber(const ScriptValue* arg)
{
    ScriptValue out;
    ScriptValue_SetReal(&out, 0.0);
    int code = 0;
    if (arg->Is(ValueKind::Object))
    {
        // Lives only for this block, so the floor is back in place before the result is read.
        // Without it, a reset during the script's run could overwrite a text the built-in still
        // points to.
        ScratchBufferHold hold;
        code = JS_ToNumber(&out, arg);
    }
    else
        code = JS_ToNumber(&out, arg);
    if (code != 0) return std::nan("");
    // The number is copied out before the release. A result of another kind counts as a failed
    // conversion.
    double d = out.Is(ValueKind::Real) ? out.real : std::nan("");
    ScriptValue_Release(&out);
    return d;
}

// Whether the getter converts the argument through the number conversion.
bool TakesAsNumber(const ScriptValue* arg)
{
    // Getters ask this after their direct cases, so what remains, such as arrays, undefined values
    // and strings not starting with a digit, becomes a type error.
    return arg->Is(ValueKind::Object) || (arg->Is(ValueKind::String) && IsDigitLed(arg));
}
} // namespace

bool Arg_GetBool(const ScriptValue* args, int n)
{
    const ScriptValue* a = &args[n];
    switch (a->Kind())
    {
    // Reals use the 0.5 threshold but Bool tests for non-zero. Strings and objects are not
    // converted here, unlike in the numeric getters.
    case ValueKind::Real: return a->real > 0.5;
    case ValueKind::Bool: return a->real != 0.0;
    case ValueKind::Int32: return a->i32 > 0;
    case ValueKind::Int64: return a->i64 > 0;
    // Undefined is accepted as false, while the numeric getters report it as a type error.
    case ValueKind::Undefined: return false;
    default: ReportArgType("%s argument %d incorrect type (%s) expecting a Number (TBGB)", n, a); return false;
    }
}

float Arg_GetFloat(const ScriptValue* args, int n)
{
    const ScriptValue* a = &args[n];
    switch (a->Kind())
    {
    case ValueKind::Real:
    case ValueKind::Bool: return static_cast<float>(a->real);
    case ValueKind::Int32: return static_cast<float>(a->i32);
    case ValueKind::Int64: return static_cast<float>(a->i64);
    default:
        // A failed conversion is passed on as NaN with no report.
        if (TakesAsNumber(a)) return static_cast<float>(AsNumber(a));
        ReportArgType("%s argument %d incorrect type (%s) expecting a Number (TBGF)", n, a);
        return 0.0f;
    }
}

int32_t Arg_GetInt32Any(const ScriptValue* args, int n)
{
    const ScriptValue* a = &args[n];
    switch (a->Kind())
    {
    case ValueKind::Real:
    // Goes through 64 bits and then wraps, so 4294967295.0 gives -1, where ScriptValue::ToInt32
    // would give INT32_MIN.
    case ValueKind::Bool: return Low32(TruncToInt64(a->real));
    case ValueKind::Int32: return a->i32;
    case ValueKind::Int64: return Low32(a->i64);
    default:
        if (TakesAsNumber(a))
        {
            double d = AsNumber(a);
            // NaN has no integer form and is reported. Should the error call return, the value
            // becomes INT64_MIN and its low 32 bits give 0.
            if (std::isnan(d))
            {
                if (a->Is(ValueKind::String))
                    VM_RuntimeError(
                        "%s argument %d unable to convert to integer from provided string (%.*s), result is nan",
                        CurrentBuiltin_Name(), n + 1, VM_ErrorTextPrecision(TextOf(a)), TextOf(a));
                else
                    VM_RuntimeError("%s argument %d unable to convert to integer, result is nan", CurrentBuiltin_Name(),
                                    n + 1);
            }
            return Low32(TruncToInt64(d));
        }
        ReportArgType("%s argument %d incorrect type (%s) expecting a Number (TBGI32)", n, a);
        return 0;
    }
}

int64_t Arg_GetInt64(const ScriptValue* args, int n)
{
    const ScriptValue* a = &args[n];
    switch (a->Kind())
    {
    case ValueKind::Real:
    case ValueKind::Bool: return TruncToInt64(a->real);
    case ValueKind::Int32: return a->i32;
    case ValueKind::Int64: return a->i64;
    default:
        // A NaN from the conversion comes out as INT64_MIN, with no report.
        if (TakesAsNumber(a)) return TruncToInt64(AsNumber(a));
        ReportArgType("%s argument %d incorrect type (%s) expecting a Number", n, a);
        return 0;
    }
}

uintptr_t Arg_GetPointer(const ScriptValue* args, int n)
{
    const ScriptValue* a = &args[n];
    switch (a->Kind())
    {
    // Numbers give 32-bit addresses without sign extension; only the Pointer kind below carries
    // all its bits.
    case ValueKind::Real: return static_cast<uint32_t>(Low32(TruncToInt64(a->real)));
    case ValueKind::Int32: return static_cast<uint32_t>(a->i32);
    case ValueKind::Int64: return static_cast<uint32_t>(Low32(a->i64));
    case ValueKind::Pointer: return static_cast<uintptr_t>(a->i64);
    default:
        ReportArgType("%s argument %d incorrect type (%s) expecting a Number or Pointer", n, a);
        // The error value has all bits set, so a caller testing for null will not recognise it.
        return static_cast<uintptr_t>(-1);
    }
}

double Arg_GetReal(const ScriptValue* args, int n)
{
    const ScriptValue* a = &args[n];
    switch (a->Kind())
    {
    case ValueKind::Real:
    case ValueKind::Bool: return a->real;
    case ValueKind::Int32: return a->i32;
    case ValueKind::Int64: return static_cast<double>(a->i64);
    default:
        // NaN is returned as it is, so a caller that needs a finite number has to test for it.
        if (TakesAsNumber(a)) return AsNumber(a);
        ReportArgType("%s argument %d incorrect type (%s) expecting a Number (TBGR)", n, a);
        return 0.0;
    }
}

const char* Arg_GetString(const ScriptValue* args, int n)
{
    const ScriptValue* a = &args[n];
    switch (a->Kind())
    {
    // The string's own text, not a copy: the pointer depends on the argument staying alive and
    // unchanged.
    case ValueKind::String: return TextOf(a);
    case ValueKind::Real:
    case ValueKind::Bool:
    case ValueKind::Object:
    case ValueKind::Int32:
    case ValueKind::Int64:
    {
        // The converted text is a separate allocation. It is moved to scratch space and freed
        // here, so built-ins never free what this getter returns.
        char* text = ScriptValue_ToText(a);
        size_t len = text ? std::strlen(text) : 0;
        char* copy = static_cast<char*>(ScratchBuffer_Alloc(len + 1));
        if (copy)
        {
            if (text) std::memcpy(copy, text, len);
            copy[len] = '\0';
        }
        MemoryManager::Free(text);
        // When scratch space runs out the caller still gets a valid, empty string.
        return copy ? copy : "";
    }
    default:
        ReportArgType("%s argument %d incorrect type (%s) expecting a String (TBGS)", n, a);
        return "";
    }
}

uint32_t Arg_GetUint32(const ScriptValue* args, int n)
{
    const ScriptValue* a = &args[n];
    switch (a->Kind())
    {
    case ValueKind::Real:
    case ValueKind::Bool:
        // Negatives are cut to 32 bits first, so those too large end at INT32_MIN: -1 gives
        // 4294967295 and -3e9 gives 2147483648. Other values wrap through 64 bits: 4294967295 is
        // kept and 5e9 gives 705032704.
        if (a->real < 0) return static_cast<uint32_t>(Real_TruncToInt32(a->real));
        return static_cast<uint32_t>(Low32(TruncToInt64(a->real)));
    case ValueKind::Int32: return static_cast<uint32_t>(a->i32);
    case ValueKind::Int64: return static_cast<uint32_t>(Low32(a->i64));
    default:
        if (TakesAsNumber(a))
        {
            ScriptValue r;
            ScriptValue_SetReal(&r, AsNumber(a));
            // Calls itself once at most, because the temporary is a Real and takes the first case.
            // This gives converted values the same sign handling, and NaN, which is not below
            // zero, ends as 0.
            return Arg_GetUint32(&r, 0);
        }
        ReportArgType("%s argument %d incorrect type (%s) expecting a Number (TBGU32)", n, a);
        return 0;
    }
}
