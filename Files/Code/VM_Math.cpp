// VM_Math: the interpreter's arithmetic, logic, comparison and conversion instructions over
// typed operand-stack values, and their object-runtime modes.
#include <cinttypes>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "Files/Code/Code_Main.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Code/VM_Ops.h"
#include "Files/Javascript/JS_Convert.h"
#include "Files/Javascript/JS_Exception.h"
#include "Files/Javascript/JS_Global.h"
#include "Files/Javascript/JS_Object.h"
#include "Platform/MemoryManager.h"

namespace
{
// ---- Operands -------------------------------------------------------------------------------

constexpr int T_NONE = -1;
// Lies outside the VMT codes, as T_NONE does, so neither can be mistaken for a declared type. Only
// ResolveVariable with forCompare set produces it; in arithmetic an undefined variable is an error
// instead.
constexpr int T_UNDEF = 100; // an undefined variable in a comparison

// One operand taken off the stack, with the type it resolves to. ReadOperand sets every
// field that its type uses; nothing is cleared in advance (operands are read in the hot
// path of every instruction).
struct Operand
{
    // The type code written in the instruction. It differs from type for a variable, where type
    // tells what the variable holds.
    int declared;
    int type; // VMT_DOUBLE, VMT_FLOAT, VMT_INT, VMT_INT64, VMT_BOOL, VMT_STRING, T_UNDEF or T_NONE
    int size; // bytes it took on the stack
    double d;
    float f;
    int32_t i;
    int64_t l;
    SharedString* s; // owned by the stack slot or by var
    bool isVar;
    bool ownsString; // a declared string: its slot's reference is given up on release
    // The operand's stack slot. ReleaseOperand goes back to it for a declared string, so the slot
    // must not be overwritten before the release.
    uint8_t* at;
    ScriptValue var;
    const char* bad; // why a variable operand did not resolve
};

// Folds a missing record and a record without text into one null, so callers test once.
const char* Text(const SharedString* s) { return (s && s->text) ? s->text : nullptr; }

int64_t Trunc64(double d)
{
    // Converting a NaN or an out-of-range double to an integer is undefined in C++, so these give
    // INT64_MIN. The upper test uses >= because 2^63 itself does not fit, while -2^63 does. Other
    // values drop their fraction: -2.7 gives -2.
    if (std::isnan(d) || d >= 9223372036854775808.0 || d < -9223372036854775808.0) return INT64_MIN;
    return static_cast<int64_t>(d);
}

// Goes through unsigned types so that the high half is simply dropped: 4294967301 (2^32 + 5) gives
// 5.
int32_t Low32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

// Resolves a variable operand by its kind word (compared whole).
void ResolveVariable(Operand* op, bool forCompare)
{
    const ScriptValue& v = op->var;
    switch (v.kind)
    {
    case static_cast<uint32_t>(ValueKind::Real):
    // A bool in a variable is stored as a real, so it computes as a double and does not reach the
    // VMT_BOOL rules, which are for declared bools.
    case static_cast<uint32_t>(ValueKind::Bool): op->type = VMT_DOUBLE; op->d = v.real; return;
    // The string is borrowed from op->var. It stays valid until ReleaseOperand frees the variable.
    case static_cast<uint32_t>(ValueKind::String): op->type = VMT_STRING; op->s = v.str; return;
    case static_cast<uint32_t>(ValueKind::Int32): op->type = VMT_INT; op->i = v.i32; return;
    case static_cast<uint32_t>(ValueKind::Int64): op->type = VMT_INT64; op->l = v.i64; return;
    default: break;
    }
    // Comparison accepts kinds that arithmetic refuses, so that a script can test an array, a
    // pointer, an object or an undefined value for equality.
    if (forCompare)
    {
        switch (v.kind)
        {
        case static_cast<uint32_t>(ValueKind::Array):
        case static_cast<uint32_t>(ValueKind::Pointer):
        case static_cast<uint32_t>(ValueKind::Object):
            // Compared by the low 32 bits of what they hold.
            op->type = VMT_INT;
            op->i = Low32(v.i64);
            return;
        case static_cast<uint32_t>(ValueKind::Undefined): op->type = T_UNDEF; return;
        default: op->bad = "Malformed variable"; return;
        }
    }
    // The type stays T_NONE here and only the reason is recorded. The caller words the message,
    // since it knows the handler and the side.
    switch (v.kind)
    {
    case static_cast<uint32_t>(ValueKind::Array): op->bad = "illegal array use"; break;
    case static_cast<uint32_t>(ValueKind::Pointer): op->bad = "illegal pointer use"; break;
    case static_cast<uint32_t>(ValueKind::Undefined): op->bad = "undefined value"; break;
    default: op->bad = "Malformed variable"; break;
    }
}

// Reads the operand at `at` as the declared type. False when the stack does not hold a
// value of that type there (already reported).
bool ReadOperand(VMFrame* frame, uint8_t* at, int declared, Operand* op, bool forCompare = false)
{
    // Every field except var gets a value here, so an unused payload reads as zero. The variable
    // is filled only for VMT_VARIABLE, which isVar marks.
    op->declared = declared;
    op->at = at;
    op->type = T_NONE;
    op->d = 0.0;
    op->f = 0.0f;
    op->i = 0;
    op->l = 0;
    op->s = nullptr;
    op->isVar = false;
    op->ownsString = false;
    op->bad = nullptr;
    // Type codes above VMT_STRING take no stack bytes. Such an operand succeeds with size 0 and
    // type T_NONE, and the caller decides what that means.
    op->size = (declared <= VMT_STRING) ? VM_StackValueSize(declared) : 0;
    if (op->size == 0) return true;
    // The check comes before any load, so nothing has been read or taken when it fails.
    if (!VM_StackCheck(frame, at, static_cast<uint8_t>(declared))) return false;
    switch (declared)
    {
    case VMT_DOUBLE: op->type = VMT_DOUBLE; op->d = VM_Load<double>(at); break;
    case VMT_FLOAT: op->type = VMT_FLOAT; op->f = VM_Load<float>(at); break;
    case VMT_INT: op->type = VMT_INT; op->i = VM_Load<int32_t>(at); break;
    case VMT_INT64: op->type = VMT_INT64; op->l = VM_Load<int64_t>(at); break;
    case VMT_BOOL: op->type = VMT_BOOL; op->i = VM_Load<int32_t>(at); break;
    case VMT_STRING:
        op->type = VMT_STRING;
        // Only looked at: the slot keeps the reference until the operand is released, so
        // that nothing is lost when a later read fails.
        op->s = VMOps_PeekString(at);
        op->ownsString = true;
        break;
    case VMT_VARIABLE:
        op->isVar = true;
        // A plain byte copy without a new reference. From here the copy stands for the slot's
        // contents, and ReleaseOperand frees them once, through the copy.
        std::memcpy(&op->var, at, sizeof op->var);
        ResolveVariable(op, forCompare);
        break;
    default: break;
    }
    return true;
}

// Gives up what the operand held: a declared string's reference, a variable's contents.
void ReleaseOperand(Operand* op)
{
    // Must run before the result is pushed, because the result is written over the operands'
    // bytes.
    if (op->ownsString) SharedString_Release(VMOps_TakeString(op->at));
    if (op->isVar && op->var.IsOwningKind()) ScriptValue::Free(&op->var);
    // The cleared flags make a second release of the same operand do nothing.
    op->ownsString = false;
    op->isVar = false;
    op->s = nullptr;
}

// ---- Results --------------------------------------------------------------------------------

struct Result
{
    int type = T_NONE; // VMT_DOUBLE, VMT_FLOAT, VMT_INT, VMT_INT64, VMT_BOOL or VMT_STRING
    double d = 0.0;
    float f = 0.0f;
    int32_t i = 0;
    int64_t l = 0;
    SharedString* s = nullptr;
};

uint32_t KindOf(int type)
{
    switch (type)
    {
    case VMT_STRING: return static_cast<uint32_t>(ValueKind::String);
    case VMT_INT: return static_cast<uint32_t>(ValueKind::Int32);
    case VMT_INT64: return static_cast<uint32_t>(ValueKind::Int64);
    case VMT_BOOL: return static_cast<uint32_t>(ValueKind::Bool);
    // Covers double and float, which both widen to a real, and T_NONE, so that a failed operation
    // in wide form becomes the real 0.
    default: return static_cast<uint32_t>(ValueKind::Real);
    }
}

// Pushes the result below end: a 16-byte value when wide, else the result's own stack form
// (a result of no known type takes the form of a double). Returns the new stack pointer.
uint8_t* WriteResult(VMFrame* frame, uint8_t* end, const Result& r, bool wide)
{
    if (wide)
    {
        uint8_t* sp = VM_StackPush(frame, end, 16, VMT_VARIABLE);
        // When the push fails nobody else holds the result string, so it is released here.
        // Returning end leaves the operands consumed.
        if (!sp)
        {
            SharedString_Release(r.s);
            return end;
        }
        ScriptValue v;
        // Clears all 8 payload bytes first, because an int32 result writes only 4 of them.
        v.i64 = 0;
        v.flags = 0;
        v.kind = KindOf(r.type);
        switch (r.type)
        {
        case VMT_STRING: v.str = r.s; break;
        case VMT_INT: v.i32 = r.i; break;
        case VMT_INT64: v.i64 = r.l; break;
        // A wide bool is stored as the real 1.0 or 0.0, the form in which ResolveVariable reads it
        // back.
        case VMT_BOOL: v.real = r.i ? 1.0 : 0.0; break;
        case VMT_FLOAT: v.real = r.f; break;
        default: v.real = r.d; break;
        }
        std::memcpy(sp, &v, sizeof v);
        return sp;
    }
    // A failed operation without a known type still pushes 8 bytes, the double 0.0, so the stack
    // keeps a value for the next instruction.
    int type = r.type == T_NONE ? VMT_DOUBLE : r.type;
    uint8_t* sp = VM_StackPush(frame, end, VM_StackValueSize(type), static_cast<uint8_t>(type));
    if (!sp)
    {
        SharedString_Release(r.s);
        return end;
    }
    switch (type)
    {
    // The result's reference moves into the slot, so r.s must not be released after this.
    case VMT_STRING: VMOps_StoreString(sp, r.s); break;
    case VMT_INT:
    case VMT_BOOL: VM_Store<int32_t>(sp, r.i); break;
    case VMT_INT64: VM_Store<int64_t>(sp, r.l); break;
    case VMT_FLOAT: VM_Store<float>(sp, r.f); break;
    default: VM_Store<double>(sp, r.d); break;
    }
    return sp;
}

// ---- Names and messages of the two-operand handlers --------------------------------------------

enum class Op
{
    Add,
    Sub,
    Mul,
    Div,
    Rem,
    Mod,
    And,
    Or,
    Xor,
    Shl,
    Shr,
};

struct OpInfo
{
    const char* name;       // "DoAdd"
    const char* execError;  // unlisted type pairs
    const char* zeroError;  // divide by zero, or null
    const char* rightVarStringError; // a variable right operand holding bad text (div, rem)
};

// Looked up by the numeric value of op, without a range check. The differences in spacing between
// the texts are part of the messages.
const OpInfo& Info(Op op)
{
    static const OpInfo table[] = {
        {"DoAdd", "DoAdd :: Execution Error", nullptr, nullptr},
        {"DoSub", "DoSub:: Execution Error", nullptr, nullptr},
        {"DoMul", "DoMul :: Execution Error", nullptr, nullptr},
        {"DoDiv", "DoDiv :: Execution Error", "DoDiv :: Divide by zero",
         "DoDiv :1: Execution Engine - Cannot operate on string type"},
        {"DoRem", "DoRem :: Execution Error", "DoRem :: Divide by zero",
         "DoRem :1: Execution Engine - Cannot operate on string type"},
        {"DoMod", "DoMod :: Execution Error", "DoMod :: Divide by zero", nullptr},
        {"DoAnd", "DoAnd :: Execution Error", nullptr, nullptr},
        {"DoOr", "DoOr :: Execution Error", nullptr, nullptr},
        {"DoXor", "DoXor :: Execution Error", nullptr, nullptr},
        {"DoShl", "DoShl :: Execution Error", nullptr, nullptr},
        {"DoShr", "DoShr :: Execution Error", nullptr, nullptr},
    };
    return table[static_cast<int>(op)];
}

// The message for a variable operand that did not resolve; side 1 is the right operand.
void ReportBadVariable(VMFrame* frame, Op op, int side, const Operand& operand)
{
    // Callers come here only when bad is set, so the strcmp below has a text to compare.
    const char* what = operand.bad;
    // Multiplication reports without handler name or side. An array on its left and a malformed
    // variable on either side both read "Variable is malformed"; the other reasons are printed as
    // they are.
    if (op == Op::Mul)
    {
        if (side == 2 && operand.var.kind == static_cast<uint32_t>(ValueKind::Array)) what = "Variable is malformed";
        if (std::strcmp(what, "Malformed variable") == 0) what = "Variable is malformed";
        VM_FrameError(frame, "%s", what);
        return;
    }
    // The right operand of a left shift has its own form of prefix, without the side number.
    if (op == Op::Shl && side == 1)
    {
        VM_FrameError(frame, "DoShl :: %s", what);
        return;
    }
    // An undefined right operand of an addition gives "DoAdd :1: undefined value".
    VM_FrameError(frame, "%s :%d: %s", Info(op).name, side, what);
}

// Reads a string operand as a double for the handlers that compute on numbers. False when
// the text does not start a number (both messages given).
bool StringOperandToReal(VMFrame* frame, const char* handler, const char* varRightText, int side, Operand* op)
{
    bool failed = false;
    // The 1 asks the parser to report a bad text itself; the message below then adds the handler's
    // own.
    double d = VM_StringToReal(Text(op->s), 1, &failed);
    if (failed)
    {
        // Only div and rem pass a text for this case, and it applies when the right operand is a
        // variable, not a declared string.
        if (side == 1 && op->isVar && varRightText)
            VM_FrameError(frame, "%s", varRightText);
        else
            VM_FrameError(frame, "%s :: Execution Engine - Cannot operate on string type", handler);
        return false;
    }
    // Only the type and the number change. The string fields stay, so ReleaseOperand still gives
    // up the reference.
    op->type = VMT_DOUBLE;
    op->d = d;
    return true;
}

// Numeric views of a resolved operand.
double AsDouble(const Operand& o)
{
    switch (o.type)
    {
    case VMT_INT:
    case VMT_BOOL: return o.i;
    case VMT_INT64: return static_cast<double>(o.l);
    case VMT_FLOAT: return o.f;
    default: return o.d;
    }
}
int64_t AsInt64(const Operand& o)
{
    switch (o.type)
    {
    case VMT_INT: return o.i;
    // A bool counts as 0 or 1 whatever non-zero word the stack holds, so that & and | with a
    // number see a single bit.
    case VMT_BOOL: return o.i != 0 ? 1 : 0;
    case VMT_INT64: return o.l;
    default: return Trunc64(o.d);
    }
}
// Floats, bools and strings are left out. A declared float operand therefore ends in the handler's
// execution error.
bool IsNumber(int t) { return t == VMT_DOUBLE || t == VMT_INT || t == VMT_INT64; }

// The result type of a numeric pair: double over int64 over int32.
int NumericResult(int lt, int rt)
{
    if (lt == VMT_DOUBLE || rt == VMT_DOUBLE) return VMT_DOUBLE;
    if (lt == VMT_INT64 || rt == VMT_INT64) return VMT_INT64;
    return VMT_INT;
}

// Keeps the low 32 bits. Sums are formed in unsigned arithmetic, where overflow is defined:
// 2147483647 + 1 comes out as -2147483648.
int32_t Wrap32(uint64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }
int64_t Wrap64(uint64_t v) { return static_cast<int64_t>(v); }

// ---- The typed two-operand rules ------------------------------------------------------------

// Concatenation of two texts into a new record (null texts count as empty).
SharedString* Concat(const char* a, const char* b)
{
    // The lengths are counted up to the first zero byte, so anything a record might hold past it
    // is not joined.
    size_t la = a ? std::strlen(a) : 0, lb = b ? std::strlen(b) : 0;
    SharedString* joined = SharedString_CreateForFill(la + lb);
    // A record that could not be made leaves nothing to fill and is returned as it is.
    if (joined && joined->text)
    {
        if (la) std::memcpy(joined->text, a, la);
        if (lb) std::memcpy(joined->text + la, b, lb);
    }
    return joined;
}

// The text repeated count times (empty for counts of 0 or less); null when the result
// would not fit a string's length.
SharedString* Repeat(const char* text, int64_t count, bool* tooLong)
{
    size_t len = text ? std::strlen(text) : 0;
    *tooLong = false;
    // Also keeps the division below from dividing by a length of 0.
    if (count <= 0 || len == 0) return SharedString_Create("", 0);
    // Dividing the limit avoids forming a product that could overflow. For a text of 3 bytes the
    // largest count is 2147483647 / 3 = 715827882.
    if (static_cast<uint64_t>(count) > static_cast<uint64_t>(INT32_MAX) / len)
    {
        *tooLong = true;
        return nullptr;
    }
    size_t total = len * static_cast<size_t>(count);
    SharedString* record = SharedString_CreateForFill(total);
    if (record && record->text)
        Text_FillRepeated(record->text, text, len, static_cast<size_t>(count));
    return record;
}

// Computes left op right into res. Messages go through the frame; after one the result
// keeps its zero payload.
void Compute(VMFrame* frame, Op op, uint32_t word, Operand& a, Operand& b, Result* res)
{
    const OpInfo& info = Info(op);
    // The types as they were read. Strings may be turned into doubles further down, and the types
    // are then taken anew as l and r.
    const int lt = a.type, rt = b.type;

    // add and mul have their own string rules; the others read strings as numbers.
    if (op == Op::Add && rt == VMT_STRING)
    {
        bool failed = false;
        if (lt == VMT_STRING)
        {
            // Both operands are texts: the join is a new record, so the operands can be released
            // afterwards without touching the result.
            res->type = VMT_STRING;
            res->s = Concat(Text(a.s), Text(b.s));
        }
        else if (lt == VMT_DOUBLE)
        {
            res->type = VMT_DOUBLE;
            double n = VM_StringToReal(Text(b.s), 1, &failed);
            // The text's number loses its fraction but the left side keeps its own: 1.5 + "2.7"
            // gives 1.5 + 2.0 = 3.5. A text that does not read adds 0.
            res->d = a.d + (failed ? 0.0 : std::trunc(n));
        }
        else if (lt == VMT_INT)
        {
            res->type = VMT_INT;
            int64_t n = VM_StringToInt64(Text(b.s), 1, &failed);
            // The int32 is sign-extended, added in 64 bits and cut back to 32, so the result wraps
            // and stays an int32: 5 + "7" gives 12.
            res->i = Wrap32(static_cast<uint64_t>(static_cast<int64_t>(a.i)) + static_cast<uint64_t>(failed ? 0 : n));
        }
        else if (lt == VMT_INT64)
        {
            res->type = VMT_INT64;
            int64_t n = VM_StringToInt64(Text(b.s), 1, &failed);
            res->l = Wrap64(static_cast<uint64_t>(a.l) + static_cast<uint64_t>(failed ? 0 : n));
        }
        else
            VM_FrameError(frame, "%s", info.execError);
        return;
    }
    // The count stands on the left and the text on the right: 3 * "ab" gives "ababab", and a count
    // of 2.9 is truncated to 2. An int64 count is refused.
    if (op == Op::Mul && rt == VMT_STRING)
    {
        if (lt == VMT_DOUBLE || lt == VMT_INT)
        {
            bool tooLong = false;
            int64_t count = lt == VMT_INT ? a.i : Trunc64(a.d);
            // Set before the text is built, so a result that would be too long still pushes a
            // string slot, with a null record.
            res->type = VMT_STRING;
            res->s = Repeat(Text(b.s), count, &tooLong);
            if (tooLong) VM_FrameError(frame, "%s", info.execError);
        }
        else
            VM_FrameError(frame, "%s", info.execError);
        return;
    }
    if (op == Op::Add || op == Op::Mul)
    {
        // A text on the left with a number on the right is not accepted for + and *; it is neither
        // joined nor read as a number.
        if (lt == VMT_STRING)
        {
            VM_FrameError(frame, "%s", info.execError);
            return;
        }
    }
    else
    {
        // Text read as a number: the left operand's message first when both are texts.
        if (lt == VMT_STRING && !StringOperandToReal(frame, info.name, nullptr, 2, &a)) return;
        if (rt == VMT_STRING && !StringOperandToReal(frame, info.name, info.rightVarStringError, 1, &b)) return;
    }

    const int l = a.type, r = b.type;
    // Bools take part only in and / or.
    if (l == VMT_BOOL || r == VMT_BOOL)
    {
        // The cast to void allows the return in a void function; the message leaves res without a
        // type.
        if (op != Op::And && op != Op::Or) return (void)VM_FrameError(frame, "%s", info.execError);
        if (l == VMT_BOOL && r == VMT_BOOL)
        {
            bool x = a.i != 0, y = b.i != 0;
            res->type = VMT_BOOL;
            res->i = (op == Op::And) ? (x && y) : (x || y);
            return;
        }
        // The pair meets as integers: true & 3.0 becomes 1 & 3 = 1 and is stored as the double
        // 1.0. A bool with an int32 or int64 has no rule and ends in the error below.
        if ((l == VMT_BOOL && r == VMT_DOUBLE) || (l == VMT_DOUBLE && r == VMT_BOOL))
        {
            int64_t x = AsInt64(a), y = AsInt64(b);
            res->type = VMT_DOUBLE;
            res->d = static_cast<double>(op == Op::And ? (x & y) : (x | y));
            return;
        }
        return (void)VM_FrameError(frame, "%s", info.execError);
    }
    if (!IsNumber(l) || !IsNumber(r)) return (void)VM_FrameError(frame, "%s", info.execError);

    int type = NumericResult(l, r);
    // The exception to the usual widening: a double divided by an int64 gives an int64 quotient
    // here, not a double.
    if (op == Op::Rem && l == VMT_DOUBLE && r == VMT_INT64) type = VMT_INT64;
    // Set before the zero checks, so that a divide by zero still pushes a zero of the operation's
    // type.
    res->type = type;

    switch (op)
    {
    case Op::Add:
    case Op::Sub:
    case Op::Mul:
    {
        if (type == VMT_DOUBLE)
        {
            double x = AsDouble(a), y = AsDouble(b);
            res->d = op == Op::Add ? x + y : (op == Op::Sub ? x - y : x * y);
        }
        else
        {
            // int32 operands are sign-extended to 64 bits first. The low 32 bits of the sum,
            // difference or product are the same as in 32-bit arithmetic, so one calculation
            // serves both widths.
            uint64_t x = static_cast<uint64_t>(AsInt64(a)), y = static_cast<uint64_t>(AsInt64(b));
            uint64_t v = op == Op::Add ? x + y : (op == Op::Sub ? x - y : x * y);
            if (type == VMT_INT)
                res->i = Wrap32(v);
            else
                res->l = Wrap64(v);
        }
        return;
    }
    case Op::Div:
    {
        if (type == VMT_DOUBLE)
        {
            // No zero check for doubles: the division follows the floating-point rules, so 1.0 /
            // 0.0 gives infinity and not a message.
            res->d = AsDouble(a) / AsDouble(b);
            return;
        }
        int64_t x = AsInt64(a), y = AsInt64(b);
        if (y == 0) return (void)VM_FrameError(frame, "%s", info.zeroError);
        // Dividing by -1 is done as a wrapping negation, because INT64_MIN / -1 does not fit in 64
        // bits and is undefined in C++; here it wraps back to INT64_MIN.
        if (type == VMT_INT)
            res->i = (y == -1) ? Wrap32(0u - static_cast<uint64_t>(x)) : static_cast<int32_t>(x / y);
        else
            res->l = (y == -1) ? Wrap64(0u - static_cast<uint64_t>(x)) : x / y;
        return;
    }
    case Op::Rem:
    {
        // The quotient of truncated division; 32-bit when the left is an int32 and the
        // divisor an int32 or a double.
        bool narrow = l == VMT_INT && (r == VMT_INT || r == VMT_DOUBLE);
        // For 7 and 2.9 the pair is narrow, the divisor becomes 2 and the quotient 3. The
        // operation's type is double, so 3.0 is stored.
        int64_t x, y;
        if (narrow)
        {
            x = a.i;
            y = r == VMT_INT ? b.i : Real_TruncToInt32(b.d);
        }
        else
        {
            x = AsInt64(a);
            y = AsInt64(b);
        }
        // A double divisor counts as zero when its truncation is 0.
        bool zero = r == VMT_DOUBLE ? std::fabs(b.d) < 1.0 : y == 0;
        // A divisor of 0.5 is therefore reported as zero, although it is not 0 itself.
        if (zero) return (void)VM_FrameError(frame, "%s", info.zeroError);
        int64_t q;
        // Both branches guard the divisor -1 for the same reason as in Div: the smallest integer
        // has no positive counterpart.
        if (narrow)
            q = (y == -1) ? Wrap32(0u - static_cast<uint64_t>(x)) : static_cast<int32_t>(x) / static_cast<int32_t>(y);
        else
            q = (y == -1) ? Wrap64(0u - static_cast<uint64_t>(x)) : x / y;
        // The quotient is integral in each case; only the form in which it is stored follows the
        // operation's type.
        if (type == VMT_DOUBLE)
            res->d = static_cast<double>(q);
        else if (type == VMT_INT)
            res->i = static_cast<int32_t>(q);
        else
            res->l = q;
        return;
    }
    case Op::Mod:
    {
        if (l == VMT_DOUBLE || r == VMT_DOUBLE)
        {
            // A double divisor counts as zero when it is closer to 0 than 1e-10; an integer
            // divisor under a double left side is compared exactly.
            bool zero = r == VMT_DOUBLE ? std::fabs(b.d) < 1e-10 : AsInt64(b) == 0;
            if (zero) return (void)VM_FrameError(frame, "%s", info.zeroError);
            // fmod takes the sign of the left operand: -7.0 mod 3.0 gives -1.0. The integer branch
            // below has the same sign rule.
            res->d = std::fmod(AsDouble(a), AsDouble(b));
            return;
        }
        int64_t x = AsInt64(a), y = AsInt64(b);
        if (y == 0) return (void)VM_FrameError(frame, "%s", info.zeroError);
        // A remainder by -1 is 0 for each integer. Answering directly avoids INT64_MIN % -1, which
        // is undefined.
        int64_t m = (y == -1) ? 0 : x % y;
        if (type == VMT_INT)
            res->i = static_cast<int32_t>(m);
        else
            res->l = m;
        return;
    }
    case Op::And:
    case Op::Or:
    case Op::Xor:
    {
        // Doubles are truncated to 64-bit integers for the bit operation, and the result goes back
        // to double: 5.9 & 3.0 is 5 & 3 = 1.0.
        uint64_t x = static_cast<uint64_t>(AsInt64(a)), y = static_cast<uint64_t>(AsInt64(b));
        uint64_t v = op == Op::And ? (x & y) : (op == Op::Or ? (x | y) : (x ^ y));
        if (type == VMT_DOUBLE)
            res->d = static_cast<double>(static_cast<int64_t>(v));
        else if (type == VMT_INT)
            res->i = Wrap32(v);
        else
            res->l = Wrap64(v);
        return;
    }
    case Op::Shl:
    case Op::Shr:
    {
        // Bit 0x8000 of the instruction word has a meaning for the right shift only; for shl it is
        // ignored.
        const bool logical = op == Op::Shr && (word & 0x8000u) != 0;
        const int64_t count = r == VMT_DOUBLE ? Trunc64(b.d) : AsInt64(b);
        // An int32 shifted by an int64 count does not come here but takes the 64-bit path below,
        // as its result type is int64.
        if (l == VMT_INT && (r == VMT_INT || r == VMT_DOUBLE))
        {
            // A 32-bit shift by the count modulo 32.
            unsigned n = static_cast<unsigned>(count) & 31u;
            // With the count taken modulo 32, a shift by 33 moves the bits by 1 and a shift by 32
            // leaves them in place.
            uint32_t v;
            if (op == Op::Shl)
                v = static_cast<uint32_t>(a.i) << n;
            else
            {
                v = static_cast<uint32_t>(a.i >> n);
                if (logical) v &= 0x7fffffffu;
            }
            if (type == VMT_DOUBLE)
                res->d = op == Op::Shr ? static_cast<double>(v) : static_cast<double>(static_cast<int32_t>(v));
            else
                res->i = static_cast<int32_t>(v);
            return;
        }
        // A 64-bit shift by the count's low 8 bits; 64 or more gives 0.
        unsigned n = static_cast<unsigned>(count) & 0xffu;
        uint64_t v = 0;
        int64_t x = AsInt64(a);
        // C++ does not define a 64-bit shift by 64 or more, so v keeps its 0 for those. As only
        // the low 8 bits count, a count of 256 shifts by 0 and one of 257 by 1.
        if (n < 64)
        {
            if (op == Op::Shl)
                v = static_cast<uint64_t>(x) << n;
            else
            {
                v = static_cast<uint64_t>(x >> n);
                if (logical) v &= 0x7fffffffffffffffull;
            }
        }
        if (type == VMT_DOUBLE)
            res->d = op == Op::Shr ? static_cast<double>(v) : static_cast<double>(static_cast<int64_t>(v));
        else
            res->l = Wrap64(v);
        return;
    }
    }
}

// The result type a typed pair produces without computing (for the errors' stack shape).
uint8_t* TypedBinary(uint32_t word, uint8_t* sp, VMFrame* frame, Op op)
{
    // Carries out the whole typed operation. The right operand is on top, at sp, and the left one
    // lies above it in memory, because the stack grows towards lower addresses.
    Operand right, left;
    // Both operands are read before either is released, so a failed read returns sp with the stack
    // unchanged.
    if (!ReadOperand(frame, sp, VM_Type1(word), &right)) return sp;
    if (!ReadOperand(frame, sp + right.size, VM_Type2(word), &left)) return sp;
    uint8_t* end = sp + right.size + left.size;
    // One variable operand is enough for a 16-byte result; two declared types give the result's
    // own stack size.
    const bool wide = right.declared == VMT_VARIABLE || left.declared == VMT_VARIABLE;

    Result res;
    // Only one side is reported, the right one first. The result then keeps its defaults and is
    // pushed all the same, so that the stack depth stays what the following code expects.
    if (right.bad)
        ReportBadVariable(frame, op, 1, right);
    else if (left.bad)
        ReportBadVariable(frame, op, 2, left);
    else
        Compute(frame, op, word, left, right, &res);
    if (res.type == T_NONE && (op == Op::Div || op == Op::Rem || op == Op::Mod) && IsNumber(left.type) &&
        IsNumber(right.type))
        res.type = NumericResult(left.type, right.type); // a divide by zero keeps the operation's kind
    // The order matters: the result has its own record by now, and WriteResult may reuse the bytes
    // in which the operands lie.
    ReleaseOperand(&right);
    ReleaseOperand(&left);
    return WriteResult(frame, end, res, wide);
}

// ---- Object-runtime modes -----------------------------------------------------------------------

// Takes count operands off the stack as whole values (the top first: values[0] is type 1's);
// a type that takes no bytes leaves its value unset. Returns the stack pointer past them, or
// null when the stack does not hold them (reported).
uint8_t* TakeValues(uint32_t word, uint8_t* sp, VMFrame* frame, int count, ScriptValue* values)
{
    const int types[2] = {VM_Type1(word), VM_Type2(word)};
    uint8_t* at = sp;
    // A first pass that only checks. Since nothing has been taken yet, a failure on the second
    // operand leaves the first where it was.
    for (int k = 0; k < count; ++k)
    {
        const int size = types[k] <= VMT_STRING ? VM_StackValueSize(types[k]) : 0;
        if (size && !VM_StackCheck(frame, at, static_cast<uint8_t>(types[k]))) return nullptr;
        at += size;
    }
    at = sp;
    for (int k = 0; k < count; ++k)
    {
        // The unset mark stays when the type has no stack value, and the callers turn it into
        // their "could not find variable" errors.
        ScriptValue_InitUnset(&values[k]);
        at = StackValueToScriptValue(&values[k], types[k], at);
    }
    return at;
}

void ReleaseValues(ScriptValue* values, int count)
{
    // Unset entries hold nothing and are skipped.
    for (int k = 0; k < count; ++k)
        if (values[k].kind != VALUE_KIND_UNSET) ScriptValue_Release(&values[k]);
}

uint8_t* PushBool(VMFrame* frame, uint8_t* end, bool value)
{
    uint8_t* top = VM_StackPush(frame, end, 4, VMT_BOOL);
    // The operands are gone by now, so a failed push returns the pointer past them and not the old
    // one.
    if (!top) return end;
    VM_Store<int32_t>(top, value ? 1 : 0);
    return top;
}

// The comparison kinds 7 to 15 of `set`: the object runtime's relational comparisons, `in`,
// and loose and strict (in)equality over whole values.
uint8_t* ObjectCompare(uint32_t word, uint8_t* sp, VMFrame* frame, int kind)
{
    ScriptValue v[2]; // v[0] the right operand (top), v[1] the left
    uint8_t* end = TakeValues(word, sp, frame, 2, v);
    if (!end) return sp;
    const ScriptValue& right = v[0];
    const ScriptValue& left = v[1];
    // Noted once, because each group of kinds checks it first, with its own wording.
    const bool leftUnset = left.kind == VALUE_KIND_UNSET, rightUnset = right.kind == VALUE_KIND_UNSET;
    bool answer = false;
    if (kind >= 7 && kind <= 10)
    {
        // Both sides share one text here, unlike the other groups.
        if (leftUnset || rightUnset)
            JS_ThrowReferenceError("could not find lhs variable on assignment");
        else
        {
            // < and >= compare (left, right) left first; > and <= compare (right, left).
            const bool direct = kind == 7 || kind == 10;
            ScriptValue out;
            // The last argument tells the runtime which side to convert first. The flag follows
            // the swap, so that the script's left operand is converted first in both forms.
            const int code = direct ? JS_RelationalCompare(&out, &left, &right, true)
                                    : JS_RelationalCompare(&out, &right, &left, false);
            // a > b is asked as b < a, while a <= b is the answer false to b < a, and a >= b the
            // answer false to a < b. When the two have no order, as with a NaN, the result is not
            // a real and all four kinds stay false.
            if (code == 0 && out.Is(ValueKind::Real))
                answer = (kind == 7 || kind == 8) ? out.real == 1.0 : out.real == 0.0;
        }
    }
    else if (kind == VMCMP_IN)
    {
        if (leftUnset)
            JS_ThrowReferenceError("could not find variable before 'in'");
        else if (rightUnset)
            JS_ThrowReferenceError("could not find variable after 'in'");
        else if (!right.Is(ValueKind::Object) || !right.obj)
            JS_ThrowTypeError("right-hand side of in operator must be an object");
        else
        {
            ScriptValue name;
            ScriptValue_SetUndefined(&name);
            const int code = JS_ToString(&name, &left);
            // Code 1 gets a message here; another non-zero code ends with the answer false and no
            // message.
            if (code == 1)
                JS_ThrowTypeError("could not convert left-hand side of in operator to a string");
            else if (code == 0)
            {
                ScriptValue found;
                const char* text = ScriptValue_GetStringText(&name);
                JS_GetProperty(right.obj, &found, text ? text : "");
                // Presence is what counts: a property that exists but holds undefined is still
                // found.
                answer = found.kind != VALUE_KIND_UNSET;
                ScriptValue_Release(&name);
            }
        }
    }
    else if (kind == VMCMP_LOOSE_EQ || kind == VMCMP_LOOSE_NE)
    {
        if (leftUnset)
            JS_ThrowReferenceError("could not find variable before comparison");
        else if (rightUnset)
            JS_ThrowReferenceError("could not find variable after comparison");
        else
        {
            double out = 0.0;
            // When the comparison fails, answer stays false for both == and !=, so the two are not
            // opposites then.
            if (JS_AbstractEquals(&out, &left, &right) == 0) answer = kind == VMCMP_LOOSE_EQ ? out != 0.0 : out == 0.0;
        }
    }
    else
    {
        // One text for === and !==, as one for == and !=.
        const bool equal = kind == VMCMP_STRICT_EQ;
        if (leftUnset)
            JS_ThrowReferenceError("could not find variable before '==='/'!=='");
        else if (rightUnset)
            JS_ThrowReferenceError("could not find variable after '==='/'!=='");
        else
            answer = JS_StrictEquals(&left, &right) == equal;
    }
    // The values are released only after the comparison, which worked on references to them.
    ReleaseValues(v, 2);
    return PushBool(frame, end, answer);
}

uint8_t* PushWideReal(VMFrame* frame, uint8_t* end, double d)
{
    uint8_t* top = VM_StackPush(frame, end, 16, VMT_VARIABLE);
    if (!top) return end;
    ScriptValue v;
    ScriptValue_SetReal(&v, d);
    // A real owns nothing, so copying its bytes onto the stack leaves no reference to account for.
    std::memcpy(top, &v, sizeof v);
    return top;
}

// The texts of an object-runtime operator: the unset left and right operands, and the
// conversion failures of the left and the right (a second pair for the unsigned shift).
struct ObjectOpTexts
{
    const char* unsetLeft;
    const char* unsetRight;
    const char* convertLeft;
    const char* convertRight;
};

// One operand to a number (0 done; 1 and 2 as the conversions give them).
int ToNumberOf(const ScriptValue* v, double* out)
{
    ScriptValue n;
    ScriptValue_SetReal(&n, 0.0);
    const int code = JS_ToNumber(&n, v);
    *out = n.Is(ValueKind::Real) ? n.real : 0.0;
    // A result that owns something after a successful conversion would otherwise be leaked.
    if (code == 0 && n.IsOwningKind()) ScriptValue_Release(&n);
    return code;
}

// The integer forms: signed (false) or unsigned 32 bits.
int ToInt32Of(const ScriptValue* v, bool unsignedForm, uint32_t* out)
{
    ScriptValue n;
    ScriptValue_SetReal(&n, 0.0);
    const int code = unsignedForm ? JS_ToUint32(&n, v) : JS_ToInt32(&n, v);
    // The result comes back as a real and is turned into 32 raw bits below. The value -1 ends as
    // 0xffffffff in both forms: as 4294967295.0 cast directly, or as -1.0 cast through int32.
    const double d = n.Is(ValueKind::Real) ? n.real : 0.0;
    *out = unsignedForm ? static_cast<uint32_t>(d) : static_cast<uint32_t>(static_cast<int32_t>(d));
    return code;
}

// The object-runtime forms of the two-operand operators: whole values, the runtime's
// conversions, a 16-byte result.
uint8_t* ObjectBinary(uint32_t word, uint8_t* sp, VMFrame* frame, Op op)
{
    // Of the operators here only add looks at the mode again, to tell its two forms apart.
    const int mode = VM_Mode(word);
    ScriptValue v[2];
    uint8_t* end = TakeValues(word, sp, frame, 2, v);
    if (!end) return sp;
    const ScriptValue& right = v[0];
    const ScriptValue& left = v[1];
    static const ObjectOpTexts ADD1 = {"could not find variable before '+' operator", "could not find variable after '+' operator",
                                       "Could not convert left-hand-side of add operator to a number",
                                       "Could not convert right-hand-side of add operator to a number"};
    static const ObjectOpTexts ADD2 = {"could not find variable before '+'", "could not find variable after '+'",
                                       "Could not convert left-hand-side of add operator to a number # 2",
                                       "Could not convert right-hand-side of add operator to a number # 2"};
    static const ObjectOpTexts SUB = {"could not find variable before '-'", "could not find variable after '-'",
                                      "Could not convert left-hand-side of subtraction operator to a number",
                                      "Could not convert right-hand-side of subtraction operator to a number"};
    static const ObjectOpTexts MUL = {"could not find lhs variable on multiply", "could not find lhs variable on multiply",
                                      "Could not convert left-hand-side of '*' operator to a number",
                                      "Could not convert right-hand-side of '*' operator to a number"};
    static const ObjectOpTexts DIV = {"could not find lhs variable on div", "could not find lhs variable on div",
                                      "Could not convert left-hand-side of '*' operator to a number",
                                      "Could not convert right-hand-side of '*' operator to a number"};
    static const ObjectOpTexts MOD = {"could not find lhs variable on mod", "could not find lhs variable on mod",
                                      "Could not convert left-hand-side of '%' operator to a number",
                                      "Could not convert right-hand-side of '%' operator to a number"};
    static const ObjectOpTexts AND = {"could not find variable before '&'", "could not find variable after '&'",
                                      "DoAdd - could not convert lhs expr to a number",
                                      "DoAdd - could not convert rhs expr to a number"};
    static const ObjectOpTexts OR = {"could not find variable before '|'", "could not find variable after '|'",
                                     "DoOr - could not convert lhs expr to a number",
                                     "DoOr - could not convert rhs expr to a number"};
    static const ObjectOpTexts XOR = {"could not find variable before '^'", "could not find variable after '^'",
                                      "DoXor - could not convert lhs expr to a number",
                                      "DoXor - could not convert rhs expr to a number"};
    static const ObjectOpTexts SHL = {"could not find variable before '<<'", "could not find variable after '<<'",
                                      "DoOr - could not convert lhs expr to a number",
                                      "DoOr - could not convert rhs expr to a number"};
    const bool unsignedShift = op == Op::Shr && (word & 0x8000u) != 0;
    // Not static like the others: its texts depend on bit 0x8000 of this instruction, and a static
    // would keep those of the first call.
    const ObjectOpTexts SHR = {"could not find variable before '>>'", "could not find variable after '>>'",
                               unsignedShift ? "DoOr - could not convert lhs expr to a number #2"
                                             : "DoOr - could not convert lhs expr to a number #1",
                               unsignedShift ? "DoOr - could not convert rhs expr to a number #2"
                                             : "DoOr - could not convert rhs expr to a number #1"};
    const ObjectOpTexts* texts = &SUB;
    switch (op)
    {
    case Op::Add: texts = mode == 1 ? &ADD1 : &ADD2; break;
    case Op::Sub: texts = &SUB; break;
    case Op::Mul: texts = &MUL; break;
    case Op::Div: texts = &DIV; break;
    case Op::Mod: texts = &MOD; break;
    case Op::And: texts = &AND; break;
    case Op::Or: texts = &OR; break;
    case Op::Xor: texts = &XOR; break;
    case Op::Shl: texts = &SHL; break;
    case Op::Shr: texts = &SHR; break;
    default: break;
    }
    double answer = 0.0;
    // The left side is named when both are unset. The values are released and a real 0 is pushed,
    // so the instruction still leaves one result.
    if (left.kind == VALUE_KIND_UNSET || right.kind == VALUE_KIND_UNSET)
    {
        JS_ThrowReferenceError(left.kind == VALUE_KIND_UNSET ? texts->unsetLeft : texts->unsetRight);
        ReleaseValues(v, 2);
        return PushWideReal(frame, end, 0.0);
    }
    // The form of + that may join texts: both sides become primitives first, and one string among
    // them is enough for joining, so "1" + 2 gives "12". Mode 2 skips this and adds numbers
    // further down.
    if (op == Op::Add && mode == 1)
    {
        ScriptValue pl, pr;
        // Both start unset, because the right one is not converted when the left one fails; the
        // cleanup at the end relies on the mark.
        ScriptValue_InitUnset(&pl);
        ScriptValue_InitUnset(&pr);
        // The left side is converted before the right one, which a script can notice when the
        // conversion runs code of its own.
        int code = F_JS_ToPrimitive(&pl, &left, 0);
        if (code == 1) JS_ThrowTypeError("Could not convert left-hand-side of add operator to a primitive");
        if (code == 0)
        {
            code = F_JS_ToPrimitive(&pr, &right, 0);
            if (code == 1) JS_ThrowTypeError("Could not convert right-hand-side of add operator to a primitive");
        }
        // Stays null unless a joined text was pushed. In that case the end of this branch must not
        // push a second result.
        uint8_t* top = nullptr;
        if (code == 0 && (pl.Is(ValueKind::String) || pr.Is(ValueKind::String)))
        {
            ScriptValue tl, tr;
            ScriptValue_SetUndefined(&tl);
            ScriptValue_SetUndefined(&tr);
            // If either text cannot be made, nothing is pushed here and the instruction ends with
            // the real 0.
            if (JS_ToString(&tl, &pl) == 0 && JS_ToString(&tr, &pr) == 0)
            {
                // A value without text counts as empty; building a std::string from a null pointer
                // would be undefined.
                std::string joined = std::string(ScriptValue_GetStringText(&tl) ? ScriptValue_GetStringText(&tl) : "") +
                                     (ScriptValue_GetStringText(&tr) ? ScriptValue_GetStringText(&tr) : "");
                top = VM_StackPush(frame, end, 16, VMT_VARIABLE);
                if (top)
                {
                    ScriptValue text;
                    // The new string is not released here, because its reference belongs to the
                    // stack slot once the bytes are copied.
                    ScriptValue_MakeStringLen(&text, joined.data(), joined.size());
                    std::memcpy(top, &text, sizeof text);
                }
            }
            ScriptValue_Release(&tl);
            ScriptValue_Release(&tr);
        }
        else if (code == 0)
        {
            double a = 0.0, b = 0.0;
            // The primitives are converted and not the original operands, so an object is not
            // converted twice.
            if (ToNumberOf(&pl, &a) == 1)
                JS_ThrowTypeError(texts->convertLeft);
            else if (ToNumberOf(&pr, &b) == 1)
                JS_ThrowTypeError(texts->convertRight);
            answer = a + b;
        }
        if (pl.kind != VALUE_KIND_UNSET) ScriptValue_Release(&pl);
        if (pr.kind != VALUE_KIND_UNSET) ScriptValue_Release(&pr);
        ReleaseValues(v, 2);
        return top ? top : PushWideReal(frame, end, answer);
    }
    const bool integer = op == Op::And || op == Op::Or || op == Op::Xor || op == Op::Shl || op == Op::Shr;
    if (integer)
    {
        // Both start at 0, so an operand that fails to convert, or is not reached, counts as 0.
        uint32_t a = 0, b = 0;
        // The left side is unsigned only for the unsigned right shift. The count is read as
        // unsigned for both right shifts, and its low 5 bits are used in either case.
        const bool leftUnsigned = unsignedShift;
        const bool rightUnsigned = op == Op::Shr;
        // The right side is not converted once the left one has failed with code 1, so at most one
        // of the two errors is raised.
        if (ToInt32Of(&left, leftUnsigned, &a) == 1)
            JS_ThrowTypeError(texts->convertLeft);
        else if (ToInt32Of(&right, rightUnsigned, &b) == 1)
            JS_ThrowTypeError(texts->convertRight);
        switch (op)
        {
        // The cast to int32 makes the result signed before it becomes a real: -1 & -1 gives -1 and
        // not 4294967295.
        case Op::And: answer = static_cast<int32_t>(a & b); break;
        case Op::Or: answer = static_cast<int32_t>(a | b); break;
        case Op::Xor: answer = static_cast<int32_t>(a ^ b); break;
        case Op::Shl: answer = static_cast<int32_t>(a << (b & 31u)); break;
        default:
            // The same bits give different answers: -1 shifted right by 0 is 4294967295 in the
            // unsigned form and -1 in the signed one.
            if (unsignedShift)
                answer = static_cast<double>(a >> (b & 31u));
            else
                answer = static_cast<double>(static_cast<int32_t>(a) >> (b & 31u));
            break;
        }
    }
    else
    {
        double a = 0.0, b = 0.0;
        if (ToNumberOf(&left, &a) == 1)
            JS_ThrowTypeError(texts->convertLeft);
        else if (ToNumberOf(&right, &b) == 1)
            JS_ThrowTypeError(texts->convertRight);
        // Plain floating-point rules apply, without a message for zero: 1 / 0 gives infinity and 0
        // / 0 a NaN.
        switch (op)
        {
        case Op::Add: answer = a + b; break;
        case Op::Sub: answer = a - b; break;
        case Op::Mul: answer = a * b; break;
        case Op::Div: answer = a / b; break;
        // Stands for mod. Rem does not get here, because DoRem asks for the typed rules each time.
        default: answer = std::fmod(a, b); break;
        }
    }
    ReleaseValues(v, 2);
    return PushWideReal(frame, end, answer);
}

// The object-runtime forms of neg, not and conv.
enum class Unary
{
    Negate,
    Plus,
    LogicalNot,
    BitNot,
    ToBool,
    ToNumber
};

uint8_t* ObjectUnary(uint32_t word, uint8_t* sp, VMFrame* frame, Unary kind)
{
    ScriptValue v[1];
    uint8_t* end = TakeValues(word, sp, frame, 1, v);
    if (!end) return sp;
    const ScriptValue& x = v[0];
    static const char* const UNSET[] = {"could not find lhs variable in unary-", "could not find lhs variable in unary - #2",
                                        "could not find lhs variable in logical not",
                                        "could not find lhs variable in binary not", "could not find lhs variable on conv",
                                        "could not find lhs variable on conv"};
    // Decides the shape of the result: a 4-byte bool for these two, a 16-byte real for the others.
    const bool boolResult = kind == Unary::LogicalNot || kind == Unary::ToBool;
    bool truth = false;
    double answer = 0.0;
    if (x.kind == VALUE_KIND_UNSET)
        JS_ThrowReferenceError(UNSET[static_cast<int>(kind)]);
    else
        switch (kind)
        {
        case Unary::Negate:
        case Unary::Plus:
            // Negate and Plus share the conversion. After a failure answer is 0.0, and the code
            // still goes on to push a result.
            if (ToNumberOf(&x, &answer) == 1) JS_ThrowTypeError("Unary - could not convert expr to a number");
            if (kind == Unary::Negate) answer = -answer;
            break;
        case Unary::LogicalNot: truth = !JS_ToBoolean(&x); break;
        case Unary::BitNot:
        {
            uint32_t a = 0;
            if (ToInt32Of(&x, false, &a) == 1) JS_ThrowTypeError("Unary ~ could not convert expr to a number");
            // The bits are inverted as unsigned and then read as signed: ~5 gives -6.
            answer = static_cast<int32_t>(~a);
            break;
        }
        case Unary::ToBool: truth = JS_ToBoolean(&x); break;
        case Unary::ToNumber:
            if (ToNumberOf(&x, &answer) == 1) JS_ThrowTypeError("DoConv - could not convert expr to a number");
            break;
        }
    ReleaseValues(v, 1);
    return boolResult ? PushBool(frame, end, truth) : PushWideReal(frame, end, answer);
}

uint8_t* Binary(uint32_t word, uint8_t* sp, VMFrame* frame, Op op, bool objectMode)
{
    // The handlers decide from the instruction's mode which family applies; nothing on the stack
    // has been touched up to here.
    if (objectMode) return ObjectBinary(word, sp, frame, op);
    return TypedBinary(word, sp, frame, op);
}
} // namespace

// ---- The common numeric pairs without the general rules ------------------------------------------
//
// Doubles, int32s and variables holding a real, a bool or an int32 are what loops compute
// on. These paths read them, compute and push exactly what the general rules give for
// them, and leave every other pair (and every message) to the general handlers.

namespace
{
// A numeric operand: a double or an int32.
struct FastNumber
{
    double d;
    int32_t i;
    bool isDouble;
    int size;
};

inline __attribute__((always_inline)) bool FastOperand(const VMFrame* frame, const uint8_t* at, int declared, FastNumber* out)
{
    switch (declared)
    {
    case VMT_DOUBLE:
        // A mismatch just returns false. The general handler then looks at the same untouched slot
        // and gives the message.
        if (!VM_StackHas(frame, at, VMT_DOUBLE)) return false;
        out->isDouble = true;
        out->d = VM_Load<double>(at);
        out->size = 8;
        return true;
    case VMT_INT:
        if (!VM_StackHas(frame, at, VMT_INT)) return false;
        out->isDouble = false;
        out->i = VM_Load<int32_t>(at);
        out->size = 4;
        return true;
    case VMT_VARIABLE:
    {
        if (!VM_StackHas(frame, at, VMT_VARIABLE)) return false;
        // Looks at the kind word, 12 bytes into the 16-byte value, before the payload, so that
        // strings, arrays and other kinds are turned away without being copied.
        const uint32_t kind = VM_Load<uint32_t>(at + 12);
        // A bool in a variable holds a real and can be loaded the same way, which matches
        // ResolveVariable.
        if (kind == static_cast<uint32_t>(ValueKind::Real) || kind == static_cast<uint32_t>(ValueKind::Bool))
        {
            out->isDouble = true;
            out->d = VM_Load<double>(at);
        }
        else if (kind == static_cast<uint32_t>(ValueKind::Int32))
        {
            out->isDouble = false;
            out->i = VM_Load<int32_t>(at);
        }
        else
            return false;
        out->size = 16;
        return true;
    }
    default: return false;
    }
}

inline double FastDouble(const FastNumber& n) { return n.isDouble ? n.d : static_cast<double>(n.i); }

// Pushes a double or int32 result below end, as a 16-byte value when wide.
inline __attribute__((always_inline)) uint8_t* FastResult(VMFrame* frame, uint8_t* end, bool isDouble, double d, int32_t i, bool wide)
{
    if (wide)
    {
        uint8_t* sp = VM_StackPush(frame, end, 16, VMT_VARIABLE);
        if (!sp) return end;
        ScriptValue v;
        // The whole payload is cleared for the same reason as in WriteResult: an int32 fills only
        // half of it.
        v.i64 = 0;
        v.flags = 0;
        if (isDouble)
        {
            v.real = d;
            v.kind = static_cast<uint32_t>(ValueKind::Real);
        }
        else
        {
            v.i32 = i;
            v.kind = static_cast<uint32_t>(ValueKind::Int32);
        }
        std::memcpy(sp, &v, sizeof v);
        return sp;
    }
    if (isDouble)
    {
        uint8_t* sp = VM_StackPush(frame, end, 8, VMT_DOUBLE);
        if (sp) VM_Store<double>(sp, d);
        // A failed push gives end, as the general path does, and not null, which would tell the
        // caller to compute once more.
        return sp ? sp : end;
    }
    uint8_t* sp = VM_StackPush(frame, end, 4, VMT_INT);
    if (sp) VM_Store<int32_t>(sp, i);
    return sp ? sp : end;
}

// add, sub and mul of a numeric pair; null when the pair is not one the fast path takes.
template <Op op> inline uint8_t* FastArithmetic(uint32_t word, uint8_t* sp, VMFrame* frame)
{
    // Any other mode belongs to the object runtime, whose rules differ even for plain numbers.
    if (VM_Mode(word) != 0) return nullptr;
    FastNumber right{}, left{};
    if (!FastOperand(frame, sp, VM_Type1(word), &right)) return nullptr;
    // Returning null is still harmless here: the operands were only read, so the general path can
    // start afresh.
    if (!FastOperand(frame, sp + right.size, VM_Type2(word), &left)) return nullptr;
    uint8_t* end = sp + right.size + left.size;
    // Among the operands accepted here only variables are 16 bytes long, so the size replaces a
    // test of the declared type.
    const bool wide = right.size == 16 || left.size == 16;
    // One double is enough to compute in doubles, as in NumericResult. The accepted kinds own
    // nothing, so no release is needed before the result overwrites them.
    if (left.isDouble || right.isDouble)
    {
        const double x = FastDouble(left), y = FastDouble(right);
        const double d = op == Op::Add ? x + y : (op == Op::Sub ? x - y : x * y);
        return FastResult(frame, end, true, d, 0, wide);
    }
    // Unsigned arithmetic wraps where signed overflow would be undefined. The result equals that
    // of Wrap32: 2147483647 + 1 gives -2147483648.
    const uint32_t x = static_cast<uint32_t>(left.i), y = static_cast<uint32_t>(right.i);
    const uint32_t v = op == Op::Add ? x + y : (op == Op::Sub ? x - y : x * y);
    return FastResult(frame, end, false, 0.0, static_cast<int32_t>(v), wide);
}
} // namespace

// ---- Two-operand handlers -------------------------------------------------------------------------

uint8_t* DoAdd(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* frame)
{
    // Null means that the fast path did not apply and left the stack alone; any other pointer is
    // the finished new stack pointer.
    if (uint8_t* done = FastArithmetic<Op::Add>(word, sp, frame)) return done;
    int mode = VM_Mode(word);
    // Add has two object forms, one that may join texts and one for numbers; ObjectBinary tells
    // them apart by the mode.
    return Binary(word, sp, frame, Op::Add, mode == 1 || mode == 2);
}
uint8_t* DoSub(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* frame)
{
    if (uint8_t* done = FastArithmetic<Op::Sub>(word, sp, frame)) return done;
    // Only mode 1 selects the object form. Other modes fall back to the typed rules.
    return Binary(word, sp, frame, Op::Sub, VM_Mode(word) == 1);
}
uint8_t* DoMul(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* frame)
{
    if (uint8_t* done = FastArithmetic<Op::Mul>(word, sp, frame)) return done;
    return Binary(word, sp, frame, Op::Mul, VM_Mode(word) == 1);
}
uint8_t* DoDiv(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* frame)
{
    // Without a fast path, since division has its own checks for zero and for -1.
    return Binary(word, sp, frame, Op::Div, VM_Mode(word) == 1);
}
uint8_t* DoRem(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* frame)
{
    // Integer quotients have no object form, so the mode is ignored.
    return Binary(word, sp, frame, Op::Rem, false);
}
uint8_t* DoMod(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* frame)
{
    return Binary(word, sp, frame, Op::Mod, VM_Mode(word) == 1);
}
uint8_t* DoAnd(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* frame)
{
    // Unlike the arithmetic handlers, the bitwise ones take any non-zero mode as the object form.
    return Binary(word, sp, frame, Op::And, VM_Mode(word) != 0);
}
uint8_t* DoOr(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* frame)
{
    return Binary(word, sp, frame, Op::Or, VM_Mode(word) != 0);
}
uint8_t* DoXor(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* frame)
{
    return Binary(word, sp, frame, Op::Xor, VM_Mode(word) != 0);
}
uint8_t* DoShl(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* frame)
{
    return Binary(word, sp, frame, Op::Shl, VM_Mode(word) != 0);
}
uint8_t* DoShr(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* frame)
{
    // The mode picks the rule family, while bit 0x8000 of the same word picks the kind of right
    // shift in either family.
    return Binary(word, sp, frame, Op::Shr, VM_Mode(word) != 0);
}

// ---- One-operand handlers -------------------------------------------------------------------------

namespace
{
// Reads a string (declared, or held by a variable) as a number for neg and not; false after
// the messages when the text does not start one.
bool UnaryStringToReal(VMFrame* frame, const char* handler, const SharedString* s, double* out)
{
    // The text is only read here; giving up the reference is left to the caller, since the string
    // may belong to a slot or to a variable.
    bool failed = false;
    *out = VM_StringToReal(Text(s), 1, &failed);
    if (failed) VM_FrameError(frame, "%s :: Execution Engine - Cannot operate on string type", handler);
    return !failed;
}

// Replaces the string at sp (declared string or a variable holding one) by a 16-byte real.
uint8_t* StringToWideReal(VMFrame* frame, uint8_t* sp, int size, double d)
{
    // The string's slot is dropped by starting from sp + size, and 16 bytes are pushed from there.
    // The result is larger than the slot was and cannot be written in place.
    uint8_t* top = VM_StackPush(frame, sp + size, 16, VMT_VARIABLE);
    if (!top) return sp + size;
    ScriptValue v;
    ScriptValue_SetReal(&v, d);
    std::memcpy(top, &v, sizeof v);
    return top;
}

// The inversion works on the truncated integer: not 5.7 gives ~5 = -6.0.
double NegOrNot(bool neg, double d) { return neg ? -d : static_cast<double>(~Trunc64(d)); }

uint8_t* TypedUnary(uint32_t word, uint8_t* sp, VMFrame* frame, bool neg)
{
    const char* handler = neg ? "DoNeg" : "DoNot";
    const int type = VM_Type1(word);
    // Types without a stack value leave the stack as it is, without a message.
    if (type > VMT_STRING) return sp;
    if (!VM_StackCheck(frame, sp, static_cast<uint8_t>(type))) return sp;
    // Numbers and bools keep their type and size, so they are rewritten in the same slot with no
    // push.
    switch (type)
    {
    case VMT_DOUBLE: VM_Store<double>(sp, NegOrNot(neg, VM_Load<double>(sp))); return sp;
    case VMT_FLOAT:
    {
        float f = VM_Load<float>(sp);
        // The float is inverted through 32 bits, where a double goes through 64.
        VM_Store<float>(sp, neg ? -f : static_cast<float>(~Real_TruncToInt32(f)));
        return sp;
    }
    case VMT_INT:
    {
        int32_t i = VM_Load<int32_t>(sp);
        // Negating in unsigned arithmetic makes the smallest int32 wrap to itself instead of
        // overflowing.
        VM_Store<int32_t>(sp, neg ? Wrap32(0u - static_cast<uint64_t>(static_cast<int64_t>(i))) : ~i);
        return sp;
    }
    case VMT_BOOL:
    {
        int32_t i = VM_Load<int32_t>(sp);
        // For a declared bool, not is logical: 0 becomes 1 and any other value 0, where an int32
        // has its bits inverted.
        VM_Store<int32_t>(sp, neg ? Wrap32(0u - static_cast<uint64_t>(static_cast<int64_t>(i))) : (i == 0 ? 1 : 0));
        return sp;
    }
    case VMT_INT64:
    {
        int64_t l = VM_Load<int64_t>(sp);
        VM_Store<int64_t>(sp, neg ? Wrap64(0u - static_cast<uint64_t>(l)) : ~l);
        return sp;
    }
    case VMT_STRING:
    {
        // The reference leaves the slot at once, because the 16-byte result is written over it.
        SharedString* s = VMOps_TakeString(sp);
        double d = 0.0;
        bool ok = UnaryStringToReal(frame, handler, s, &d);
        SharedString_Release(s);
        // A declared string ends as a variable holding a real. A text that does not read gives
        // 0.0, for not as well as for neg.
        return StringToWideReal(frame, sp, VM_StackValueSize(VMT_STRING), ok ? NegOrNot(neg, d) : 0.0);
    }
    default: break;
    }
    // A variable, changed in place by its kind.
    ScriptValue v;
    // Works on a byte copy that is written back at the end. In between, the slot and the copy
    // stand for the same contents, so only one of them may be freed.
    std::memcpy(&v, sp, sizeof v);
    switch (v.kind)
    {
    case static_cast<uint32_t>(ValueKind::Real):
    case static_cast<uint32_t>(ValueKind::Bool): v.real = NegOrNot(neg, v.real); break;
    case static_cast<uint32_t>(ValueKind::Int32):
        v.i32 = neg ? Wrap32(0u - static_cast<uint64_t>(static_cast<int64_t>(v.i32))) : ~v.i32;
        break;
    case static_cast<uint32_t>(ValueKind::Int64): v.i64 = neg ? Wrap64(0u - static_cast<uint64_t>(v.i64)) : ~v.i64; break;
    case static_cast<uint32_t>(ValueKind::String):
    {
        double d = 0.0;
        bool ok = UnaryStringToReal(frame, handler, v.str, &d);
        // Freed before the real is stored, since that overwrites the string pointer; the number
        // has been read from the text already.
        ScriptValue::Free(&v);
        ScriptValue_SetReal(&v, ok ? NegOrNot(neg, d) : 0.0);
        break;
    }
    case static_cast<uint32_t>(ValueKind::Array):
        // The kinds that report leave the value itself unchanged, and it goes back to the stack as
        // it was.
        VM_FrameError(frame, neg ? "DoNeg :1: illegal array use" : "DoNot :: illegal array use");
        break;
    case static_cast<uint32_t>(ValueKind::Pointer):
        VM_FrameError(frame, neg ? "DoNeg :1: illegal pointer use" : "DoNot :: Malformed variable");
        break;
    case static_cast<uint32_t>(ValueKind::Undefined):
        VM_FrameError(frame, neg ? "DoNeg :1: undefined value" : "DoNot :: Malformed variable");
        break;
    default: VM_FrameError(frame, neg ? "DoNeg :1: Malformed variable" : "DoNot :: Malformed variable"); break;
    }
    std::memcpy(sp, &v, sizeof v);
    return sp;
}
} // namespace

uint8_t* DoNeg(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* frame)
{
    int mode = VM_Mode(word);
    // Mode 1 is the runtime's unary minus and mode 2 its unary plus, which just converts to a
    // number.
    if (mode == 1 || mode == 2) return ObjectUnary(word, sp, frame, mode == 1 ? Unary::Negate : Unary::Plus);
    return TypedUnary(word, sp, frame, true);
}

uint8_t* DoNot(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* frame)
{
    int mode = VM_Mode(word);
    // Mode 1 gives a bool, mode 2 a number, so the two forms leave results of different size on
    // the stack.
    if (mode == 1 || mode == 2) return ObjectUnary(word, sp, frame, mode == 1 ? Unary::LogicalNot : Unary::BitNot);
    return TypedUnary(word, sp, frame, false);
}

// ---- Comparison -------------------------------------------------------------------------------------

namespace
{
// The relation of the comparison kind on the sign of left - right.
bool Relation(int kind, int sign)
{
    // The sign need only be negative, zero or positive. A kind that is not listed answers false.
    switch (kind)
    {
    case VMCMP_LT: return sign < 0;
    case VMCMP_LE: return sign <= 0;
    case VMCMP_EQ: return sign == 0;
    case VMCMP_NE: return sign != 0;
    case VMCMP_GE: return sign >= 0;
    case VMCMP_GT: return sign > 0;
    default: return false;
    }
}

// The relation on a real difference with the epsilon.
bool RelationEpsilon(int kind, double d, double e)
{
    // Differences up to e count as equal, and the other kinds agree with that: with e = 0.01 and d
    // = 0.005, equal, <= and >= are true while <, > and not equal are false. A NaN difference
    // fails each test, so all kinds answer false.
    switch (kind)
    {
    case VMCMP_LT: return d < -e;
    case VMCMP_LE: return d <= e;
    case VMCMP_EQ: return -e <= d && d <= e;
    case VMCMP_NE: return d < -e || d > e;
    case VMCMP_GE: return d >= -e;
    case VMCMP_GT: return d > e;
    default: return false;
    }
}

// Compares instead of subtracting, since the difference of two int64 values could overflow.
int Sign3(int64_t a, int64_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

// Pairs that fall under no rule: unequal.
bool Unequal(int kind) { return kind == VMCMP_NE; }

// Reads the string operand in the terms of the number on the other side. False when the
// text does not read (reported for the kinds other than equal and not equal).
bool StringInTermsOf(Operand* str, int otherType, int kind)
{
    // Testing a text against a number for equality is an ordinary question, so a text that is no
    // number stays silent there. For an order it is an error.
    const bool report = kind != VMCMP_EQ && kind != VMCMP_NE;
    bool failed = false;
    switch (otherType)
    {
    case VMT_DOUBLE:
    case VMT_FLOAT:
        str->d = VM_StringToReal(Text(str->s), report ? 1 : 0, &failed);
        // The operand takes on the type it was read as, so the numeric rules in Compare apply to
        // it afterwards.
        str->type = VMT_DOUBLE;
        break;
    case VMT_INT:
    case VMT_INT64:
        str->l = VM_StringToInt64(Text(str->s), report ? 1 : 0, &failed);
        str->type = VMT_INT64;
        break;
    default: // bool
        str->i = VM_StringToBool(Text(str->s), report ? 1 : 0, &failed) ? 1 : 0;
        str->type = VMT_BOOL;
        break;
    }
    return !failed;
}

int CompareTexts(const char* a, const char* b)
{
    // A null pointer and a text of length 0 count alike as empty.
    bool ea = !a || !*a, eb = !b || !*b;
    if (!a || !b)
    {
        // A null text equals an empty one; against a non-empty text the left is greater.
        return (ea && eb) ? 0 : 1;
    }
    int c = std::strcmp(a, b);
    // strcmp promises only the sign of its result; here it becomes -1, 0 or 1. The order is by
    // bytes.
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool Compare(int kind, Operand& a, Operand& b)
{
    // Two undefined values are equal, so equal, <= and >= hold. Undefined against anything else is
    // true for not equal only, whatever the order asked for.
    if (a.type == T_UNDEF || b.type == T_UNDEF)
        return (a.type == T_UNDEF && b.type == T_UNDEF) ? Relation(kind, 0) : Unequal(kind);
    if (a.type == VMT_STRING && b.type == VMT_STRING) return Relation(kind, CompareTexts(Text(a.s), Text(b.s)));
    if (a.type == VMT_STRING || b.type == VMT_STRING)
    {
        // Two references to the same pair, so the text can be on either side. The operands
        // themselves are changed, which leaves a and b in their places for the test of order
        // below.
        Operand& str = a.type == VMT_STRING ? a : b;
        const Operand& num = a.type == VMT_STRING ? b : a;
        if (!StringInTermsOf(&str, num.type, kind)) return Unequal(kind);
        if (num.type == VMT_FLOAT)
        {
            // The float is read as a double against the text.
            Operand& f = a.type == VMT_FLOAT ? a : b;
            // With the type changed to double, the pair passes the float test below and is
            // compared with the epsilon.
            f.d = f.f;
            f.type = VMT_DOUBLE;
        }
    }
    const int l = a.type, r = b.type;
    // A float that was not paired with a text has no rule: even two equal floats compare as
    // unequal.
    if (l == VMT_FLOAT || r == VMT_FLOAT) return Unequal(kind);
    if (l == VMT_DOUBLE || r == VMT_DOUBLE)
    {
        if (l == VMT_BOOL || r == VMT_BOOL)
        {
            // A bool against a double: the difference truncated to an integer.
            double d = std::trunc(AsDouble(a) - AsDouble(b));
            // Because the difference is truncated first, anything less than 1 apart is equal: true
            // against 1.9 gives 1 - 1.9 = -0.9, which truncates to 0.
            return RelationEpsilon(kind, d, MathEpsilon);
        }
        double x = AsDouble(a), y = AsDouble(b);
        double d = x - y;
        // Two infinities of the same sign subtract to a NaN, which would make them differ. Setting
        // the difference to 0 makes them equal.
        if (std::isnan(d) && std::isinf(x) && std::isinf(y)) d = 0.0;
        return RelationEpsilon(kind, d, MathEpsilon);
    }
    // This pair answers only to not equal, although a bool against an int32 is compared by value
    // just below.
    if ((l == VMT_BOOL && r == VMT_INT64) || (l == VMT_INT64 && r == VMT_BOOL)) return Unequal(kind);
    // int32, int64 and bool against int32 or bool: exact.
    return Relation(kind, Sign3(AsInt64(a), AsInt64(b)));
}
} // namespace

uint8_t* DoSet(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* frame)
{
    // For this instruction the mode bits hold the comparison kind and not a choice of rule family.
    const int kind = VM_Mode(word);
    if (kind >= 7) return ObjectCompare(word, sp, frame, kind);
    FastNumber r{}, l{};
    // The second operand is read only if the first one was accepted, because its place depends on
    // r.size. A miss on either side falls through to the general code with the stack unchanged.
    if (kind >= VMCMP_LT && FastOperand(frame, sp, VM_Type1(word), &r) &&
        FastOperand(frame, sp + r.size, VM_Type2(word), &l))
    {
        bool answer;
        if (l.isDouble || r.isDouble)
        {
            const double x = FastDouble(l), y = FastDouble(r);
            double d = x - y;
            // Has to match the same step in Compare, or a pair would compare differently depending
            // on the path it takes.
            if (std::isnan(d) && std::isinf(x) && std::isinf(y)) d = 0.0;
            answer = RelationEpsilon(kind, d, MathEpsilon);
        }
        else
            answer = Relation(kind, Sign3(l.i, r.i));
        // The accepted kinds own nothing, so the operands can be dropped by moving the pointer
        // alone.
        uint8_t* end = sp + r.size + l.size;
        uint8_t* top = VM_StackPush(frame, end, 4, VMT_BOOL);
        if (!top) return end;
        VM_Store<int32_t>(top, answer ? 1 : 0);
        return top;
    }
    Operand right, left;
    // The true asks for the comparison reading, in which arrays, pointers, objects and undefined
    // values are accepted.
    if (!ReadOperand(frame, sp, VM_Type1(word), &right, true)) return sp;
    if (!ReadOperand(frame, sp + right.size, VM_Type2(word), &left, true)) return sp;
    uint8_t* end = sp + right.size + left.size;
    Result res;
    // Set before the checks, so each outcome pushes a bool; after a message it is false.
    res.type = VMT_BOOL;
    if (right.bad)
        VM_FrameError(frame, "DoSet :1: Malformed variable");
    else if (left.bad)
        VM_FrameError(frame, "DoSet :2: Malformed variable");
    else
    {
        // Types without a value (declared 7 and above) compare as unequal.
        if (right.type == T_NONE || left.type == T_NONE)
            res.i = Unequal(kind);
        else
            res.i = Compare(kind, left, right) ? 1 : 0;
    }
    // Compare may have changed an operand's type, but the release goes by ownsString and isVar,
    // which it leaves alone.
    ReleaseOperand(&right);
    ReleaseOperand(&left);
    // Not wide even for variables: the result of a comparison is the 4-byte bool in each case.
    return WriteResult(frame, end, res, false);
}

// ---- Conversion -------------------------------------------------------------------------------------

namespace
{
SharedString* NewText(const char* text) { return SharedString_Create(text, std::strlen(text)); }

// Formats a number into a new string record.
template <typename T> SharedString* FormatNumber(const char* format, T value)
{
    char buffer[64];
    // 64 bytes are enough for the formats used here; the longest int64 takes 20 characters with
    // its sign.
    std::snprintf(buffer, sizeof buffer, format, value);
    return NewText(buffer);
}
} // namespace

uint8_t* DoConv(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* frame)
{
    const int mode = VM_Mode(word);
    // Bit 1 is tested first, so with both bits set the conversion to bool wins.
    if (mode & 1) return ObjectUnary(word, sp, frame, Unary::ToBool);
    if (mode & 2) return ObjectUnary(word, sp, frame, Unary::ToNumber);

    // The first type is what lies on the stack and the second is what it becomes.
    const int from = VM_Type1(word), to = VM_Type2(word);
    // A variable to a variable is refused as well. The value stays on the stack as it was.
    if (from > VMT_STRING || to > VMT_STRING || (from == VMT_VARIABLE && to == VMT_VARIABLE))
    {
        VM_FrameError(frame, "DoConv :: Execution Error");
        return sp;
    }
    const int size = VM_StackValueSize(from);
    if (!VM_StackCheck(frame, sp, static_cast<uint8_t>(from))) return sp;
    uint8_t* end = sp + size;

    Result res;
    // A conversion to variable does not use res at all; its value is built in wide, and the two
    // are pushed separately at the end.
    res.type = to == VMT_VARIABLE ? T_NONE : to;
    ScriptValue wide; // the 16-byte result when converting to variable
    ScriptValue_SetKind(&wide, ValueKind::Real);
    bool failed = false;

    switch (from)
    {
    case VMT_DOUBLE:
    case VMT_FLOAT:
    {
        // A float is widened first, so that both types share the rules below.
        double d = from == VMT_DOUBLE ? VM_Load<double>(sp) : static_cast<double>(VM_Load<float>(sp));
        switch (to)
        {
        case VMT_DOUBLE: res.d = d; break;
        case VMT_FLOAT: res.f = static_cast<float>(d); break;
        case VMT_INT: res.i = Real_TruncToInt32(d); break;
        case VMT_INT64: res.l = Trunc64(d); break;
        // The threshold lies at one half, not at zero: 0.5 gives false and 0.6 true, and negative
        // numbers are false.
        case VMT_BOOL: res.i = d > 0.5; break;
        case VMT_VARIABLE: ScriptValue_SetReal(&wide, d); break;
        // %g keeps six significant digits and drops trailing zeros: 2.50 becomes "2.5" and
        // 1234567.0 becomes "1.23457e+06".
        case VMT_STRING: res.s = FormatNumber("%g", d); break;
        }
        break;
    }
    case VMT_INT:
    case VMT_INT64:
    case VMT_BOOL:
    {
        // An int32 or bool is sign-extended into the 64-bit n, so one set of rules covers all
        // three types.
        int64_t n = from == VMT_INT64 ? VM_Load<int64_t>(sp) : VM_Load<int32_t>(sp);
        const bool isBool = from == VMT_BOOL;
        switch (to)
        {
        case VMT_DOUBLE: res.d = isBool ? (n != 0 ? 1.0 : 0.0) : static_cast<double>(n); break;
        case VMT_FLOAT: res.f = isBool ? (n != 0 ? 1.0f : 0.0f) : static_cast<float>(n); break;
        // An int64 loses its high half: 4294967301 becomes 5. A bool is reduced to 0 or 1 first.
        case VMT_INT: res.i = isBool ? (n != 0) : Low32(n); break;
        case VMT_INT64: res.l = isBool ? (n != 0) : n; break;
        // For integers only positive values are true, so -1 gives false, while a bool is true for
        // any non-zero word.
        case VMT_BOOL: res.i = isBool ? (n != 0) : (n > 0); break;
        case VMT_VARIABLE:
            // An int64 or a bool keeps its kind in the variable, but an int32 becomes a real.
            if (isBool)
                ScriptValue_SetBool(&wide, n != 0);
            else if (from == VMT_INT64)
                ScriptValue_SetInt64(&wide, n);
            else
                ScriptValue_SetReal(&wide, static_cast<double>(n));
            break;
        case VMT_STRING:
            if (isBool)
                res.s = NewText(n != 0 ? "true" : "false");
            else if (from == VMT_INT64)
                res.s = FormatNumber("%" PRId64, n);
            else
                res.s = FormatNumber("%d", static_cast<int32_t>(n));
            break;
        }
        break;
    }
    case VMT_STRING:
    {
        // From here the function owns the reference, and the slot's bytes are free for the result.
        // Each target type either releases the reference or moves it on.
        SharedString* s = VMOps_TakeString(sp);
        const char* text = Text(s);
        switch (to)
        {
        case VMT_DOUBLE: res.d = VM_StringToReal(text, 1, &failed); break;
        case VMT_FLOAT: res.f = static_cast<float>(VM_StringToReal(text, 1, &failed)); break;
        // Parsed as 64 bits and then cut to the low 32, so a number too large for an int32 wraps.
        case VMT_INT: res.i = Low32(VM_StringToInt64(text, 1, &failed)); break;
        case VMT_INT64: res.l = VM_StringToInt64(text, 1, &failed); break;
        case VMT_BOOL: res.i = VM_StringToBool(text, 1, &failed); break;
        case VMT_VARIABLE:
            ScriptValue_SetKind(&wide, ValueKind::String);
            wide.str = s; // the reference moves
            // Cleared so that the release below does not drop the reference that has just moved
            // into wide.
            s = nullptr;
            break;
        // String to string passes the same record on without copying the text.
        case VMT_STRING: res.s = s; s = nullptr; break;
        }
        SharedString_Release(s);
        break;
    }
    case VMT_VARIABLE:
    {
        ScriptValue v;
        std::memcpy(&v, sp, sizeof v);
        const char* bad = nullptr;
        // Only the kind is judged here; a non-null bad skips the conversion and leaves res at its
        // zero value.
        switch (v.kind)
        {
        case static_cast<uint32_t>(ValueKind::Real):
        case static_cast<uint32_t>(ValueKind::Bool):
        case static_cast<uint32_t>(ValueKind::String):
        case static_cast<uint32_t>(ValueKind::Int32):
        case static_cast<uint32_t>(ValueKind::Int64): break;
        case static_cast<uint32_t>(ValueKind::Undefined):
        case static_cast<uint32_t>(ValueKind::Null):
            // Undefined and null may be converted to a bool, where they give false; any other
            // target is an error.
            if (to != VMT_BOOL) bad = "DoConv :1: illegal undefined/null use";
            break;
        case static_cast<uint32_t>(ValueKind::Pointer): bad = "DoConv :1: illegal pointer use"; break;
        case static_cast<uint32_t>(ValueKind::Array): bad = "DoConv :1: illegal array use"; break;
        case static_cast<uint32_t>(ValueKind::Unset): bad = "DoConv :1: Could not find variable"; break;
        default: bad = "DoConv :1: Malformed variable"; break;
        }
        // The message does not end the conversion: the variable is still freed, and an empty
        // result of the target type is pushed.
        if (bad)
            VM_FrameError(frame, "%s", bad);
        else
        {
            switch (to)
            {
            // The variable serves as an argument list of one entry, read at index 0.
            case VMT_DOUBLE: res.d = Arg_GetReal(&v, 0); break;
            case VMT_FLOAT: res.f = Arg_GetFloat(&v, 0); break;
            case VMT_INT: res.i = Arg_GetInt32(&v, 0); break;
            case VMT_INT64: res.l = Arg_GetInt64(&v, 0); break;
            case VMT_BOOL:
                // Only the exact text "true" is true here. This differs from the declared string
                // above, which goes through VM_StringToBool.
                if (v.kind == static_cast<uint32_t>(ValueKind::String))
                    res.i = Text(v.str) && std::strcmp(Text(v.str), "true") == 0;
                else if (v.kind == static_cast<uint32_t>(ValueKind::Undefined) ||
                         v.kind == static_cast<uint32_t>(ValueKind::Null))
                    res.i = 0;
                else
                    res.i = Arg_GetBool(&v, 0);
                break;
            case VMT_STRING:
            {
                char* text = ScriptValue_ToText(&v);
                res.s = NewText(text ? text : "");
                // The text buffer belongs to this code and can go as soon as NewText has made its
                // record.
                MemoryManager::Free(text);
                break;
            }
            }
        }
        // The stack's contents are given up last, since the conversions above still read the
        // string through v.
        if (v.IsOwningKind()) ScriptValue::Free(&v);
        break;
    }
    }
    // Declared targets go through WriteResult, which also releases a string result if the push
    // fails.
    if (to != VMT_VARIABLE) return WriteResult(frame, end, res, false);
    uint8_t* top = VM_StackPush(frame, end, 16, VMT_VARIABLE);
    if (!top)
    {
        // The same duty for the wide form: a string moved into wide has no other owner when the
        // push fails.
        if (wide.IsOwningKind()) ScriptValue::Free(&wide);
        return end;
    }
    // After the copy the slot owns what wide held, so wide is not freed on this path.
    std::memcpy(top, &wide, sizeof wide);
    return top;
}

