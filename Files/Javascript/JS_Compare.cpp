// JS_Compare: the object runtime's abstract equality, strict equality and relational
// comparison over the engine's value kinds.
#include <cmath>
#include <cstring>

#include "Files/Code/Code_Main.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Javascript/JS_Convert.h"
#include "Files/Javascript/JS_Exception.h"
#include "Files/Javascript/JS_Global.h"
#include "Files/Javascript/JS_Object.h"

namespace
{
// Answers loose equality, strict equality and less-than for two script values. Loose equality and
// Converted call each other: one side is converted, then the comparison restarts on the new pair
// until it can be decided without converting. Strict equality goes straight to a bool, while the
// other two return 0 once out holds the answer and a nonzero code when a conversion failed.
// Converted temporaries start unset and are released after use only if a conversion filled them.
const char* TextOf(const ScriptValue* v)
{
    const char* t = ScriptValue_GetStringText(v);
    // A string value with no text compares as the empty string, so strcmp and strlen get a valid
    // pointer.
    return t ? t : "";
}

// int32 and int64 operands take part as the numbers they hold, as they do in strict
// equality and the relational comparison; the kind word is otherwise compared whole.
uint32_t EqualityKind(const ScriptValue* v)
{
    if (v->kind == static_cast<uint32_t>(ValueKind::Int32) || v->kind == static_cast<uint32_t>(ValueKind::Int64))
        return static_cast<uint32_t>(ValueKind::Real);
    return v->kind;
}

double NumberOf(const ScriptValue* v)
{
    switch (v->Kind())
    {
    case ValueKind::Int32: return v->i32;
    // Integers past 2^53 are rounded here, so two different int64 values can compare equal as
    // doubles.
    case ValueKind::Int64: return static_cast<double>(v->i64);
    default: return v->real;
    }
}

constexpr uint32_t K_REAL = static_cast<uint32_t>(ValueKind::Real);
constexpr uint32_t K_STRING = static_cast<uint32_t>(ValueKind::String);
constexpr uint32_t K_UNDEFINED = static_cast<uint32_t>(ValueKind::Undefined);
constexpr uint32_t K_NULL = static_cast<uint32_t>(ValueKind::Null);
constexpr uint32_t K_BOOL = static_cast<uint32_t>(ValueKind::Bool);
constexpr uint32_t K_OBJECT = static_cast<uint32_t>(ValueKind::Object);

// One side converted (number or primitive), the comparison run again on it.
int Converted(double* out, const ScriptValue* x, const ScriptValue* y, bool convertLeft, bool toPrimitive)
{
    ScriptValue c;
    ScriptValue_InitUnset(&c);
    const ScriptValue* from = convertLeft ? x : y;
    // Code 1 is turned into a TypeError here; any other nonzero code goes up unchanged with
    // nothing thrown.
    const int code = toPrimitive ? F_JS_ToPrimitive(&c, from, 0) : JS_ToNumber(&c, from);
    if (code == 1)
    {
        static const char* const TEXTS[2][2] = {
            {"Failed to convert right-hand-side of == to a number.", "Failed to convert left-hand-side of == to a number."},
            {"Failed to convert right-hand-side of == to a primitive.",
             "Failed to convert left-hand-side of == to a primitive."}};
        JS_ThrowTypeError(TEXTS[toPrimitive ? 1 : 0][convertLeft ? 1 : 0]);
        return 1;
    }
    if (code != 0) return code;
    // Operands keep their sides, so an error in a deeper round still names the correct one. The
    // temporary must outlive this call, which reads it.
    const int result = convertLeft ? JS_AbstractEquals(out, &c, y) : JS_AbstractEquals(out, x, &c);
    if (c.kind != VALUE_KIND_UNSET) ScriptValue_Release(&c);
    return result;
}
} // namespace

// Boolean operands become numbers before objects become primitives. With "1" == true, the right
// side becomes 1, then the string on the left becomes 1, and the two reals match, giving 1.0.
int JS_AbstractEquals(double* out, const ScriptValue* x, const ScriptValue* y)
{
    *out = 0.0;
    const uint32_t X = EqualityKind(x), Y = EqualityKind(y);
    if (X == Y)
    {
        switch (X)
        {
        case K_UNDEFINED:
        case K_NULL: *out = 1.0; break;
        case K_REAL:
        {
            // NaN equals nothing, itself included, while 0 and -0 are equal.
            const double a = NumberOf(x), b = NumberOf(y);
            *out = !std::isnan(a) && !std::isnan(b) && a == b ? 1.0 : 0.0;
            break;
        }
        case K_BOOL: *out = x->real == y->real ? 1.0 : 0.0; break;
        case K_STRING: *out = std::strcmp(TextOf(x), TextOf(y)) == 0 ? 1.0 : 0.0; break;
        // Objects are equal by identity; their contents are not looked at.
        case K_OBJECT: *out = x->obj == y->obj ? 1.0 : 0.0; break;
        // A kind not listed keeps the 0.0 set at entry, even when compared with itself.
        default: break;
        }
        return 0;
    }
    if ((X == K_UNDEFINED && Y == K_NULL) || (X == K_NULL && Y == K_UNDEFINED))
    {
        *out = 1.0;
        return 0;
    }
    if (X == K_REAL && Y == K_STRING) return Converted(out, x, y, false, false);
    if (X == K_STRING && Y == K_REAL) return Converted(out, x, y, true, false);
    if (X == K_BOOL) return Converted(out, x, y, true, false);
    if (Y == K_BOOL) return Converted(out, x, y, false, false);
    if ((X == K_REAL || X == K_STRING) && Y == K_OBJECT) return Converted(out, x, y, false, true);
    if (X == K_OBJECT && (Y == K_REAL || Y == K_STRING)) return Converted(out, x, y, true, true);
    // Undefined and null reach this point against numbers, strings and objects, so null == 0 is
    // false without any conversion.
    return 0;
}

bool JS_StrictEquals(const ScriptValue* x, const ScriptValue* y)
{
    // Int32, int64 and real operands may meet below, which is why the numeric cases read both
    // sides through ToReal.
    if (JS_TypesDiffer(x->kind, y->kind)) return false;
    switch (x->Kind())
    {
    case ValueKind::Undefined:
    case ValueKind::Null: return true;
    case ValueKind::Real:
    case ValueKind::Int32:
    case ValueKind::Int64:
    {
        const double a = ScriptValue::ToReal(x), b = ScriptValue::ToReal(y);
        return !std::isnan(a) && !std::isnan(b) && a == b;
    }
    case ValueKind::Bool: return x->real == ScriptValue::ToReal(y);
    case ValueKind::String: return std::strcmp(TextOf(x), TextOf(y)) == 0;
    case ValueKind::Object: return x->obj == y->obj;
    default: return false;
    }
}

// The answer is for x < y whatever leftFirst says; the flag changes only which operand is
// converted first. A caller testing a > b can pass (b, a, false) and still have a converted before
// b.
int JS_RelationalCompare(ScriptValue* out, const ScriptValue* x, const ScriptValue* y, bool leftFirst)
{
    // Makes out a real, so later branches need only write its real field; a failed conversion
    // leaves it at 0.0.
    ScriptValue_SetReal(out, 0.0);
    ScriptValue px, py;
    ScriptValue_InitUnset(&px);
    ScriptValue_InitUnset(&py);
    auto release = [&]() {
        if (px.kind != VALUE_KIND_UNSET) ScriptValue_Release(&px);
        if (py.kind != VALUE_KIND_UNSET) ScriptValue_Release(&py);
    };
    for (int k = 0; k < 2; ++k)
    {
        // With leftFirst false, round 0 gives false and takes y, and round 1 gives true and takes
        // x.
        const bool left = (k == 0) == leftFirst;
        const int code = F_JS_ToPrimitive(left ? &px : &py, left ? x : y, 0);
        if (code != 0)
        {
            release();
            if (code == 1) JS_ThrowTypeError("Comparison failed to convert left argument to primitive value.");
            return code;
        }
    }
    if (px.Is(ValueKind::String) && py.Is(ValueKind::String))
    {
        const char* a = TextOf(&px);
        const char* b = TextOf(&py);
        const size_t la = std::strlen(a), lb = std::strlen(b);
        // Equal strings also stop here, since each is a prefix of the other, and give 0.0. For
        // "ab" and "abc" this test fails and the next one gives 1.0.
        if (std::strncmp(a, b, lb) == 0 && lb <= la)
            out->real = 0.0; // py is a prefix of px
        else if (std::strncmp(a, b, la) == 0 && la <= lb)
            out->real = 1.0;
        else
        {
            Utf8Cursor ca{a, 0}, cb{b, 0};
            for (;;)
            {
                // The first differing character decides, so "10" < "9" is 1.0 because 49 is below
                // 57, though as numbers it would be 0.0.
                const uint32_t u = ca.Next(), v = cb.Next();
                if (u != v)
                {
                    out->real = u < v ? 1.0 : 0.0;
                    break;
                }
                // Both texts ended together, so out keeps its 0.0.
                if (!u) break;
            }
        }
        release();
        return 0;
    }
    ScriptValue nx, ny;
    // Starting from NaN means a conversion that writes nothing makes the comparison undefined.
    ScriptValue_SetReal(&nx, JS_NaN());
    ScriptValue_SetReal(&ny, JS_NaN());
    JS_ToNumber(&nx, &px);
    JS_ToNumber(&ny, &py);
    // The primitives can go only now, after both number conversions have read them.
    release();
    const double a = nx.Is(ValueKind::Real) ? nx.real : JS_NaN();
    const double b = ny.Is(ValueKind::Real) ? ny.real : JS_NaN();
    // Undefined, unlike 0.0, tells the caller that the operands have no order. Equal values are
    // settled before the infinity tests, so infinity against itself gives 0.0.
    if (std::isnan(a) || std::isnan(b))
        ScriptValue_SetUndefined(out);
    else if (a == b)
        out->real = 0.0;
    else if (a == INFINITY)
        out->real = 0.0;
    else if (b == INFINITY)
        out->real = 1.0;
    else if (b == -INFINITY)
        out->real = 0.0;
    else if (a == -INFINITY)
        out->real = 1.0;
    else
        out->real = a < b ? 1.0 : 0.0;
    return 0;
}
