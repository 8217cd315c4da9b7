// Code_Main operators: the in-place arithmetic operators over every pair of value kinds,
// the binary operator routines compiled code calls, and value comparison.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "Files/Code/Code_Main.h"
#include "Files/Code/VM_Exec.h"
#include "Platform/MemoryManager.h"

// Does arithmetic and comparison on tagged script values. An in-place operator switches on the
// left value's kind, converts the right one to suit, and may give the left value a new kind; the
// binary routines copy the left operand to a temporary, run the in-place operator on it and hand
// out the result. Integer arithmetic goes through the wrapping helpers, and operands that don't
// fit are reported through VM_RuntimeError with the left value unchanged. Comparison stands apart:
// it picks a rule for the pair of kinds and returns -1, 0 or 1.
double MathEpsilon = 0.00001;

namespace
{
// Has to be constexpr, as its results serve as case labels in the switches over the whole kind
// word.
constexpr uint32_t K(ValueKind k) { return static_cast<uint32_t>(k); }

double AsReal(const ScriptValue* b) { return b->Is(ValueKind::Real) ? b->real : ScriptValue::ToReal(b); }

// Wrapping integer arithmetic without signed-overflow UB.
int32_t Wrap32(uint32_t u) { return static_cast<int32_t>(u); }
// Unsigned addition is modulo 2^32, so 2147483647 + 1 becomes 0x80000000, which reads back as
// -2147483648.
int32_t Add32(int32_t a, int32_t b) { return Wrap32(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
int32_t Sub32(int32_t a, int32_t b) { return Wrap32(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }
// Keeps the low 32 bits of the product: 65536 * 65536 is 2^32 and gives 0.
int32_t Mul32(int32_t a, int32_t b) { return Wrap32(static_cast<uint32_t>(a) * static_cast<uint32_t>(b)); }
int64_t Add64(int64_t a, int64_t b) { return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b)); }
int64_t Sub64(int64_t a, int64_t b) { return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b)); }
int64_t Mul64(int64_t a, int64_t b) { return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b)); }

// Integer division: a zero divisor is reported and leaves the left value as it was (the
// caller sees false); the one quotient outside the range wraps to the dividend.
bool Div32(int32_t a, int32_t b, int32_t* out)
{
    // Tested before any division, since dividing an integer by zero is undefined. The output is
    // not written on this path, so a caller may read it only after a true result.
    if (b == 0)
    {
        VM_RuntimeError("DoDiv :: Divide by zero");
        return false;
    }
    *out = (b == -1) ? Wrap32(0u - static_cast<uint32_t>(a)) : a / b;
    return true;
}
bool Div64(int64_t a, int64_t b, int64_t* out)
{
    // The divisor -1 is handled apart below because INT64_MIN / -1 does not fit: 0 - 2^63 modulo
    // 2^64 is 2^63 again, which reads back as INT64_MIN. Other quotients truncate toward zero, so
    // -7 / 2 gives -3.
    if (b == 0)
    {
        VM_RuntimeError("DoDiv :: Divide by zero");
        return false;
    }
    *out = (b == -1) ? static_cast<int64_t>(0ull - static_cast<uint64_t>(a)) : a / b;
    return true;
}

// Overwrites the payload and the whole kind word and leaves the flags word alone. It releases
// nothing, so a string held by the value must be freed first, as StringOperandAsReals does.
void SetRealKeepFlags(ScriptValue* a, double d)
{
    a->real = d;
    a->kind = K(ValueKind::Real);
}
void SetInt32KeepFlags(ScriptValue* a, int32_t i)
{
    // The 64-bit clear comes before the 32-bit store, so that no upper half of an earlier payload
    // stays behind the new number.
    a->i64 = 0;
    a->i32 = i;
    a->kind = K(ValueKind::Int32);
}
void SetInt64KeepFlags(ScriptValue* a, int64_t i)
{
    a->i64 = i;
    a->kind = K(ValueKind::Int64);
}

// A string left operand becomes the real of its text, read before the right operand (so a
// failed conversion of the left text is the first one reported); its string is released only
// after both are read, since the right operand may be the very value freed here (`s -= s`).
void StringOperandAsReals(ScriptValue* a, const ScriptValue* b, double* left, double* right)
{
    *left = ScriptValue::ToReal(a);
    *right = AsReal(b);
    // From here the value has no string any more; both callers store a real in it straight away
    // with SetRealKeepFlags.
    ScriptValue::Free(a);
}

// Builds a new string instead of growing the left one, because a SharedString is reference counted
// and other values may hold the same text. If the new string can't be made, the left value keeps
// its old one.
void Concatenate(ScriptValue* a, const ScriptValue* b)
{
    const char* left = ScriptValue_GetStringText(a);
    const char* right = ScriptValue_GetStringText(b);
    // A null text counts as empty, so the copies below are skipped for it and no null pointer
    // reaches memcpy.
    size_t ln = left ? std::strlen(left) : 0, rn = right ? std::strlen(right) : 0;
    SharedString* joined = SharedString_CreateForFill(ln + rn);
    if (!joined || !joined->text)
    {
        SharedString_Release(joined);
        return;
    }
    if (ln) std::memcpy(joined->text, left, ln);
    if (rn) std::memcpy(joined->text + ln, right, rn);
    // The old string goes only after both copies: left points into it, and for `s += s` so does
    // right.
    SharedString::DecRef(a->str);
    a->str = joined;
}
} // namespace

// ---- In-place operators -------------------------------------------------------------------------

void ScriptValue::AddAssign(ScriptValue* a, const ScriptValue* b)
{
    // The left kind decides the result. A Real on the right turns an integer into a Real (5 + 0.5
    // gives 5.5), while other right kinds are converted to the left integer's width, so Int32 +
    // Int64 stays Int32.
    switch (a->Kind())
    {
    case ValueKind::Real:
    // Only the payload changes, so a Bool remains a Bool after the addition.
    case ValueKind::Bool: a->real = a->real + AsReal(b); break;
    // A string takes only another string. The other way round is accepted: a Real 1 += "2" passes
    // the text through AsReal and gives 3.
    case ValueKind::String:
        if (b->Is(ValueKind::String))
            Concatenate(a, b);
        else
            VM_RuntimeError("unable to add a number to string");
        break;
    case ValueKind::Int32:
        if (b->Is(ValueKind::Real))
            SetRealKeepFlags(a, a->i32 + b->real);
        else
            SetInt32KeepFlags(a, Add32(a->i32, ScriptValue::ToInt32(b)));
        break;
    case ValueKind::Int64:
        if (b->Is(ValueKind::Real))
            SetRealKeepFlags(a, static_cast<double>(a->i64) + b->real);
        else
            a->i64 = Add64(a->i64, ScriptValue::ToInt64(b));
        break;
    default: ScriptValue_ReportBadOperands("+=", a, b); break;
    }
}

void ScriptValue::AddAssignInt(ScriptValue* a, int32_t b)
{
    // These two forms compare the whole kind word, upper bits included.
    switch (a->kind)
    {
    case K(ValueKind::Real):
    case K(ValueKind::Bool): a->real = a->real + b; break;
    case K(ValueKind::Int32): a->i32 = Add32(a->i32, b); break;
    case K(ValueKind::Int64): a->i64 = Add64(a->i64, b); break;
    case K(ValueKind::String): VM_RuntimeError("unable to add a number to string"); break;
    // Also reached by a known kind whose word has upper bits set, since the cases above compare
    // the complete word and not the masked kind.
    default:
    {
        ScriptValue rb;
        // The plain number is boxed as a Real because the reporter needs a ScriptValue to print;
        // the message therefore shows the type number of a Real.
        ScriptValue_SetReal(&rb, b);
        ScriptValue_ReportBadOperands("+=", a, &rb);
        break;
    }
    }
}

void ScriptValue::AddAssignReal(ScriptValue* a, double b)
{
    switch (a->kind)
    {
    case K(ValueKind::Real):
    case K(ValueKind::Bool): a->real = a->real + b; break;
    // The kind changes even for a whole number: Int32 2 plus 1.0 becomes Real 3, where
    // AddAssignInt would keep Int32.
    case K(ValueKind::Int32): SetRealKeepFlags(a, a->i32 + b); break;
    case K(ValueKind::Int64): SetRealKeepFlags(a, static_cast<double>(a->i64) + b); break;
    case K(ValueKind::String): VM_RuntimeError("unable to add a number to string"); break;
    default:
    {
        ScriptValue rb;
        ScriptValue_SetReal(&rb, b);
        ScriptValue_ReportBadOperands("+=", a, &rb);
        break;
    }
    }
}

void ScriptValue::SubAssign(ScriptValue* a, const ScriptValue* b)
{
    switch (a->Kind())
    {
    case ValueKind::Real:
    case ValueKind::Bool: a->real = a->real - AsReal(b); break;
    // Subtraction reads a string as a number, unlike addition: "10" - "4" gives the Real 6.
    case ValueKind::String:
    {
        double left = 0.0, right = 0.0;
        StringOperandAsReals(a, b, &left, &right);
        SetRealKeepFlags(a, left - right);
        break;
    }
    case ValueKind::Int32:
        if (b->Is(ValueKind::Real))
            SetRealKeepFlags(a, a->i32 - b->real);
        else
            SetInt32KeepFlags(a, Sub32(a->i32, ScriptValue::ToInt32(b)));
        break;
    case ValueKind::Int64:
        if (b->Is(ValueKind::Real))
            SetRealKeepFlags(a, static_cast<double>(a->i64) - b->real);
        else
            a->i64 = Sub64(a->i64, ScriptValue::ToInt64(b));
        break;
    default: ScriptValue_ReportBadOperands("-=", a, b); break;
    }
}

void ScriptValue::MulAssign(ScriptValue* a, const ScriptValue* b)
{
    // The masked kind is read once, as both the repeat test and the switch below need it.
    ValueKind ak = a->Kind();
    bool numericLeft = ak == ValueKind::Real || ak == ValueKind::Int32 || ak == ValueKind::Int64 || ak == ValueKind::Bool;
    // Tested ahead of the switch, or the numeric cases would convert the text to a number. 3 *
    // "ab" gives "ababab"; with the string on the left, "ab" * 3 falls to the default case and is
    // reported.
    if (numericLeft && b->Is(ValueKind::String))
    {
        String_Repeat(a, b);
        return;
    }
    switch (ak)
    {
    case ValueKind::Real:
    case ValueKind::Bool: a->real = a->real * AsReal(b); break;
    case ValueKind::Int32:
        // Multiplication widens where addition narrows: Int32 * Int64 gives an Int64, with the
        // left side sign-extended before the product is formed. A right operand of neither integer
        // kind makes the result Real.
        if (b->Is(ValueKind::Int64))
            SetInt64KeepFlags(a, Mul64(a->i32, b->i64));
        else if (b->Is(ValueKind::Int32))
            a->i32 = Mul32(a->i32, b->i32);
        else
            SetRealKeepFlags(a, a->i32 * AsReal(b));
        break;
    case ValueKind::Int64:
        if (b->Is(ValueKind::Int64))
            a->i64 = Mul64(a->i64, b->i64);
        else if (b->Is(ValueKind::Int32))
            a->i64 = Mul64(a->i64, b->i32);
        else
            SetRealKeepFlags(a, static_cast<double>(a->i64) * AsReal(b));
        break;
    default: ScriptValue_ReportBadOperands("*=", a, b); break;
    }
}

void ScriptValue::DivAssign(ScriptValue* a, const ScriptValue* b)
{
    switch (a->Kind())
    {
    case ValueKind::Real:
    case ValueKind::Bool:
        // Pointers are refused before AsReal is asked to convert one. A zero divisor isn't tested
        // here: real division gives an infinity or NaN, and only the integer cases report it.
        if (b->Is(ValueKind::Pointer))
            ScriptValue_ReportBadOperands("/=", a, b);
        else
            a->real = a->real / AsReal(b);
        break;
    case ValueKind::String:
    {
        double left = 0.0, right = 0.0;
        StringOperandAsReals(a, b, &left, &right);
        SetRealKeepFlags(a, left / right);
        break;
    }
    case ValueKind::Int32:
        // Two integers divide as integers, at 64 bits if the right one is Int64: 7 / 2 gives 3,
        // whereas 7 / 2.0 takes the last branch and gives the Real 3.5.
        if (b->Is(ValueKind::Int64))
        {
            int64_t q;
            // On a zero divisor q is never read, and the left value keeps both its number and its
            // kind.
            if (Div64(a->i32, b->i64, &q)) SetInt64KeepFlags(a, q);
        }
        else if (b->Is(ValueKind::Int32))
        {
            int32_t q;
            if (Div32(a->i32, b->i32, &q)) a->i32 = q;
        }
        else
            SetRealKeepFlags(a, a->i32 / AsReal(b));
        break;
    case ValueKind::Int64:
        if (b->Is(ValueKind::Pointer))
            ScriptValue_ReportBadOperands("/=", a, b);
        else if (b->Is(ValueKind::Int64) || b->Is(ValueKind::Int32))
        {
            int64_t q;
            if (Div64(a->i64, b->Is(ValueKind::Int64) ? b->i64 : b->i32, &q)) a->i64 = q;
        }
        else
            SetRealKeepFlags(a, static_cast<double>(a->i64) / AsReal(b));
        break;
    default: ScriptValue_ReportBadOperands("/=", a, b); break;
    }
}

// Turns the count in the left value into the repeated text. The text is read from the right value
// after the left one is freed, so the two must be different values; MulAssign ensures this by
// calling with a numeric left and a string right.
void String_Repeat(ScriptValue* a, const ScriptValue* b)
{
    // The count must be read first, since the same value is overwritten with the string below.
    int32_t n = ScriptValue::ToInt32(a);
    const char* text = ScriptValue_GetStringText(b);
    size_t len = text ? std::strlen(text) : 0;
    if (a->IsOwningKind()) ScriptValue::Free(a);
    // Stops a negative count from becoming a huge size_t in the size computed below. The result is
    // still a string, an empty one.
    if (n <= 0 || len == 0)
    {
        ScriptValue_MakeString(a, "");
        return;
    }
    ScriptValue_SetKind(a, ValueKind::String);
    // The length excludes a terminator: "ab" three times asks for 2 * 3 = 6. The product is formed
    // in size_t, as it may pass the int32 range.
    a->str = SharedString_CreateForFill(len * static_cast<size_t>(n));
    if (!a->str || !a->str->text) return;
    Text_FillRepeated(a->str->text, text, len, static_cast<size_t>(n));
}

void ScriptValue_ReportBadOperands(const char* op, const ScriptValue* a, const ScriptValue* b)
{
    // The texts are made left first; an undefined operand's text raises its own message in
    // place of this one (the left operand's text, and any script it runs, comes first).
    StringBuilder left, right;
    StringBuilder::AppendValue(&left, a);
    if (a->Is(ValueKind::Undefined)) return;
    StringBuilder::AppendValue(&right, b);
    if (b->Is(ValueKind::Undefined)) return;
    // The type numbers are masked, so that bits above the kind don't show in the message.
    VM_RuntimeError("invalid type for %s lhs=%s (type=%d), rhs=%s (type=%d)", op, left.Text(),
                    static_cast<int>(a->kind & VALUE_KIND_MASK), right.Text(), static_cast<int>(b->kind & VALUE_KIND_MASK));
}

// ---- Binary operator routines -------------------------------------------------------------------

namespace
{
using InPlace = void (*)(ScriptValue*, const ScriptValue*);

// Copies the left operand, applies the in-place operator with the right one, and hands
// the result out; the temporary is released.
template <typename Right, typename Op>
void Binary(ScriptValue* r, const ScriptValue* left, Right right, Op op)
{
    ScriptValue tmp;
    ScriptValue::CopyConstruct(&tmp, left);
    // An operator that reports an error leaves the temporary as it was, so the result is then a
    // copy of the left operand: an Int32 5 / 0 hands out 5.
    op(&tmp, right);
    // The result is written only here, after both operands have been used, so it may be the same
    // value as either of them.
    ScriptValue::Assign(r, &tmp);
    if (tmp.IsOwningKind()) ScriptValue::Free(&tmp);
}

// Boxes the left number as a Real, so even an int on the left gives a Real result: 7 - Int32 2 is
// the Real 5. The box holds no string or reference and needs no release.
void BinaryRealLeft(ScriptValue* r, double left, const ScriptValue* right, InPlace op)
{
    ScriptValue a;
    ScriptValue_SetReal(&a, left);
    Binary(r, &a, right, op);
}

// Boxes the right number as a Real, which makes an Int32 or Int64 on the left come out as a Real.
void BinaryRealRight(ScriptValue* r, const ScriptValue* left, double right, InPlace op)
{
    ScriptValue b;
    ScriptValue_SetReal(&b, right);
    Binary(r, left, &b, op);
}
} // namespace

void ScriptValue_Add_ValueValue(ScriptValue* r, const ScriptValue* a, const ScriptValue* b) { Binary(r, a, b, ScriptValue::AddAssign); }
// Takes the unboxed path, so an Int32 5 plus 2 stays the Int32 7, unlike the int forms of
// subtraction and multiplication below.
void ScriptValue_Add_ValueInt(ScriptValue* r, const ScriptValue* a, int32_t b) { Binary(r, a, b, ScriptValue::AddAssignInt); }
void ScriptValue_Add_ValueReal(ScriptValue* r, const ScriptValue* a, double b) { Binary(r, a, b, ScriptValue::AddAssignReal); }
void ScriptValue_Add_IntValue(ScriptValue* r, int32_t a, const ScriptValue* b) { BinaryRealLeft(r, a, b, ScriptValue::AddAssign); }
void ScriptValue_Add_RealValue(ScriptValue* r, double a, const ScriptValue* b) { BinaryRealLeft(r, a, b, ScriptValue::AddAssign); }
void ScriptValue_Add_FloatValue(ScriptValue* r, float a, const ScriptValue* b) { BinaryRealLeft(r, a, b, ScriptValue::AddAssign); }
void ScriptValue_Sub_ValueValue(ScriptValue* r, const ScriptValue* a, const ScriptValue* b) { Binary(r, a, b, ScriptValue::SubAssign); }
void ScriptValue_Sub_ValueInt(ScriptValue* r, const ScriptValue* a, int32_t b) { BinaryRealRight(r, a, b, ScriptValue::SubAssign); }
void ScriptValue_Sub_ValueReal(ScriptValue* r, const ScriptValue* a, double b) { BinaryRealRight(r, a, b, ScriptValue::SubAssign); }
void ScriptValue_Sub_IntValue(ScriptValue* r, int32_t a, const ScriptValue* b) { BinaryRealLeft(r, a, b, ScriptValue::SubAssign); }
void ScriptValue_Sub_RealValue(ScriptValue* r, double a, const ScriptValue* b) { BinaryRealLeft(r, a, b, ScriptValue::SubAssign); }
void ScriptValue_Mul_ValueValue(ScriptValue* r, const ScriptValue* a, const ScriptValue* b) { Binary(r, a, b, ScriptValue::MulAssign); }
void ScriptValue_Mul_ValueInt(ScriptValue* r, const ScriptValue* a, int32_t b) { BinaryRealRight(r, a, b, ScriptValue::MulAssign); }
void ScriptValue_Mul_ValueReal(ScriptValue* r, const ScriptValue* a, double b) { BinaryRealRight(r, a, b, ScriptValue::MulAssign); }
// The left int arrives as a Real, which MulAssign still counts as a number, so 3 times "ab"
// repeats the text here too.
void ScriptValue_Mul_IntValue(ScriptValue* r, int32_t a, const ScriptValue* b) { BinaryRealLeft(r, a, b, ScriptValue::MulAssign); }
void ScriptValue_Mul_RealValue(ScriptValue* r, double a, const ScriptValue* b) { BinaryRealLeft(r, a, b, ScriptValue::MulAssign); }
void ScriptValue_Div_ValueValue(ScriptValue* r, const ScriptValue* a, const ScriptValue* b) { Binary(r, a, b, ScriptValue::DivAssign); }
// The divisor is a Real here, so the integer division helpers and their divide-by-zero error are
// not reached.
void ScriptValue_Div_ValueReal(ScriptValue* r, const ScriptValue* a, double b) { BinaryRealRight(r, a, b, ScriptValue::DivAssign); }
void ScriptValue_Div_RealValue(ScriptValue* r, double a, const ScriptValue* b) { BinaryRealLeft(r, a, b, ScriptValue::DivAssign); }

// ---- Comparison ----------------------------------------------------------------------------------

namespace
{
// NaN fails both tests and gives 0, which is why CompareSingle checks for NaN before it uses this.
int Sign(double d) { return d < 0 ? -1 : (d > 0 ? 1 : 0); }
int Sign64(int64_t d) { return d < 0 ? -1 : (d > 0 ? 1 : 0); }

// Reals compare with the epsilon; two infinities of one sign are equal; NaN compares as 1.
int CompareReals(double a, double b, double epsilon)
{
    double d = a - b;
    // Infinity minus infinity of the same sign is NaN; setting the difference to 0 makes the two
    // equal. Opposite signs give an infinite difference and need no help.
    if (std::isnan(d) && std::isinf(a) && std::isinf(b)) d = 0.0;
    // With an epsilon of 0.00001, 1.0 and 1.000001 are equal. A NaN difference fails this test and
    // the one below, so it ends as 1.
    if (epsilon >= std::fabs(d)) return 0;
    return d < 0 ? -1 : 1;
}

// Takes no epsilon; comparing a Real with a text uses this, so the two must match exactly.
int CompareRealExact(double d)
{
    return d == 0.0 ? 0 : (d < 0 ? -1 : 1); // NaN gives 1
}

int64_t Trunc64(double d)
{
    // Casting a double outside the int64 range is undefined, so such values and NaN become
    // INT64_MIN. The upper bound is exclusive because 2^63 itself doesn't fit, while -2^63 does.
    // In range, 3.9 gives 3 and -3.9 gives -3.
    if (std::isnan(d) || d >= 9223372036854775808.0 || d < -9223372036854775808.0) return INT64_MIN;
    return static_cast<int64_t>(d);
}

// Both operands rounded to single precision, the difference taken in single precision. A NaN
// difference compares as 1, as it does between two reals.
int CompareSingle(float a, float b, double epsilon)
{
    // Single precision holds 24 significant bits, so the Int32 16777217 has already been rounded
    // to 16777216 and equals the Real 16777216.
    float d = a - b;
    if (epsilon >= std::fabs(static_cast<double>(d))) return 0;
    return std::isnan(d) ? 1 : Sign(d);
}

int CompareStrings(const ScriptValue* a, const ScriptValue* b)
{
    const char* ta = ScriptValue_GetStringText(a);
    const char* tb = ScriptValue_GetStringText(b);
    if (ta && tb)
    {
        // strcmp promises only a sign, so the result is reduced to -1, 0 or 1. The order is by
        // bytes: "B" comes before "a".
        int c = std::strcmp(ta, tb);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    // At least one text is null here. It equals an empty or null text, and against a longer one
    // the result is 1 on whichever side the null stands.
    const char* other = ta ? ta : tb;
    return (other == nullptr || other[0] == '\0') ? 0 : 1;
}

// Converts the text to the number's own kind and compares as numbers, so 10 against "9" gives 1
// where a text comparison would give -1. The flag numberLeft keeps the sign right when the caller
// has swapped the operands. A text that fails to convert counts as different, with the result 1.
int CompareNumberString(const ScriptValue* num, const ScriptValue* str, bool numberLeft, int report)
{
    const char* text = ScriptValue_GetStringText(str);
    bool failed = false;
    switch (num->Kind())
    {
    case ValueKind::Real:
    {
        double n = VM_StringToReal(text, report, &failed);
        if (failed) return 1;
        double d = numberLeft ? num->real - n : n - num->real;
        if (std::isnan(d) && std::isinf(num->real) && std::isinf(n)) d = 0.0;
        return CompareRealExact(d);
    }
    case ValueKind::Int32:
    {
        int32_t n = static_cast<int32_t>(VM_StringToInt64(text, report, &failed));
        if (failed) return 1;
        int32_t d = numberLeft ? Sub32(num->i32, n) : Sub32(n, num->i32);
        return Sign64(d);
    }
    case ValueKind::Int64:
    {
        int64_t n = VM_StringToInt64(text, report, &failed);
        if (failed) return 1;
        return Sign64(numberLeft ? Sub64(num->i64, n) : Sub64(n, num->i64));
    }
    default: // bool
    {
        int64_t n = VM_StringToBool(text, report, &failed) ? 1 : 0;
        if (failed) return 1;
        // The bool's real payload is truncated before the comparison, so 0.5 counts as 0.
        int64_t bv = Trunc64(num->real);
        return Sign64(numberLeft ? Sub64(bv, n) : Sub64(n, bv));
    }
    }
}
} // namespace

int ScriptValue_Compare(const ScriptValue* a, const ScriptValue* b, double epsilon, int report)
{
    // Bits above the kind are masked off, so they can't keep a pair from matching its rule.
    const uint32_t ka = a->kind & VALUE_KIND_MASK, kb = b->kind & VALUE_KIND_MASK;
    const uint32_t R = K(ValueKind::Real), S = K(ValueKind::String), A = K(ValueKind::Array), P = K(ValueKind::Pointer),
                   U = K(ValueKind::Undefined), I = K(ValueKind::Int32), L = K(ValueKind::Int64), B = K(ValueKind::Bool);
    auto is = [&](uint32_t x, uint32_t y) { return ka == x && kb == y; };

    // A Bool keeps its number in the same real field, so these four pairs share one rule.
    if ((ka == R || ka == B) && (kb == R || kb == B)) return CompareReals(a->real, b->real, epsilon);
    if (is(R, I)) return CompareSingle(static_cast<float>(a->real), static_cast<float>(b->i32), epsilon);
    if (is(I, R)) return CompareSingle(static_cast<float>(a->i32), static_cast<float>(b->real), epsilon);
    // The Real is truncated first, so 3.9 against the Int64 3 compares as equal; epsilon plays no
    // part.
    if (is(R, L)) return Sign64(Sub64(Trunc64(a->real), b->i64));
    if (ka == L && (kb == R || kb == B)) return Sign64(Sub64(a->i64, Trunc64(b->real)));
    // A bool against an int32 is truncated as a 32-bit conversion truncates (beyond the range:
    // INT32_MIN), not through 64 bits.
    if (is(B, I)) return Sign64(Sub32(Real_TruncToInt32(a->real), b->i32));
    if (is(I, B)) return Sign64(Sub32(a->i32, Real_TruncToInt32(b->real)));
    if (is(B, L)) return Sign64(Sub64(Trunc64(a->real), b->i64));
    if (is(I, I)) return Sign64(Sub32(a->i32, b->i32));
    if (is(I, L)) return Sign64(Sub64(a->i32, b->i64));
    if (is(L, I)) return Sign64(Sub64(a->i64, b->i32));
    if (is(L, L)) return Sign64(Sub64(a->i64, b->i64));
    if ((ka == R || ka == I || ka == L || ka == B) && kb == S) return CompareNumberString(a, b, true, report);
    // The number goes first in the call although it stands on the right; passing false turns the
    // subtraction round again.
    if (ka == S && (kb == R || kb == I || kb == L || kb == B)) return CompareNumberString(b, a, false, report);
    if (is(S, S)) return CompareStrings(a, b);
    if (is(P, P)) return a->ptr == b->ptr ? 0 : (reinterpret_cast<uintptr_t>(a->ptr) < reinterpret_cast<uintptr_t>(b->ptr) ? 1 : -1);
    // Arrays are equal only when both values refer to the same array; contents are not looked at,
    // and two null arrays give 1.
    if (is(A, A)) return (a->arr && a->arr == b->arr) ? 0 : 1;
    if (is(U, U)) return 0;
    // Left over are pairs with no rule of their own, such as a number against undefined: -1 when
    // the left is a Real, otherwise 1.
    return ka == R ? -1 : 1;
}
