// JS_Convert: conversions between value kinds, property descriptors and number text.
#include "Files/Javascript/JS_Convert.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

#include "Files/Base/Utf8.h"
#include "Files/Code/Code_GC.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Javascript/JS_Exception.h"
#include "Files/Javascript/JS_Global.h"
#include "Files/Javascript/JS_String.h"
#include "Files/Javascript/JS_Standard.h"
#include "Files/Support/Support_Console.h"

namespace
{
double RuntimeNaN()
{
    return JS_NaN();
}

// Steps over white space code point by code point; returns the first other character.
const char* SkipWhiteSpace(const char* p)
{
    while (*p)
    {
        const char* next = p;
        if (!JS_IsWhiteSpace(Utf8_Decode(&next))) break;
        p = next;
    }
    return p;
}

// "0x" and hexadecimal digits, accumulated in a 32-bit integer that wraps and is then read
// as signed. False when no digit follows.
bool ParseHex(const char** cursor, double* out)
{
    // The two characters of the prefix are skipped without a test, so the caller must have matched
    // them already.
    const auto* p = reinterpret_cast<const unsigned char*>(*cursor + 2);
    // A bare "0x" fails here with the cursor unmoved, which TextToNumber turns into NaN.
    if (!JS_IsRadixDigit(*p, 16)) return false;
    // Unsigned arithmetic makes the wrap well defined. "0xFFFFFFFF" accumulates 4294967295 and is
    // read back as -1, while "0x100000001" wraps to 1.
    uint32_t value = 0;
    for (; JS_IsRadixDigit(*p, 16); ++p)
        value = value * 16u + static_cast<uint32_t>(JS_DigitValue(*p, 16));
    *out = static_cast<int32_t>(value);
    *cursor = reinterpret_cast<const char*>(p);
    return true;
}

bool ParseInfinity(const char** cursor, double* out)
{
    const char* s = *cursor;
    bool sign = s[0] == '-' || s[0] == '+';
    // Eight characters are compared after the optional sign, and what follows them is not looked
    // at. "Infinityx" therefore succeeds here and is turned down by the tail check in
    // TextToNumber.
    if (std::strncmp(s + (sign ? 1 : 0), "Infinity", 8) != 0) return false;
    *out = s[0] == '-' ? -INFINITY : INFINITY;
    *cursor = s + (sign ? 9 : 8);
    return true;
}

// Reads the number that starts at the cursor; false when the grammar stops there.
bool ParseNumber(const char** cursor, double* out)
{
    const char* s = *cursor;
    // The prefix commits the text to the hexadecimal reader, whose failure is final. The test
    // looks at the first character, so a sign in front of the prefix does not lead here.
    if (s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) return ParseHex(cursor, out);
    if (ParseInfinity(cursor, out)) return true;
    // This test keeps strtod away from words it would accept by itself: an unsigned "inf" or "nan"
    // starts with none of these characters and is refused.
    bool startsNumber = s[0] == '-' || s[0] == '+' || s[0] == '.' || (s[0] >= '0' && s[0] <= '9');
    if (!startsNumber) return false;
    // The C library's conversion; whatever it leaves must be white space.
    char* end = nullptr;
    *out = std::strtod(s, &end);
    *cursor = end;
    return true;
}

// The whole text has to be a number with nothing but white space around it. " 12 " gives 12, and
// "12px" stops at the p and gives NaN. A null text counts as empty and gives 0.
double TextToNumber(const char* text)
{
    if (!text) return 0.0;
    const char* s = SkipWhiteSpace(text);
    if (!*s) return 0.0; // the empty text and white space alone
    double value = 0.0;
    if (!ParseNumber(&s, &value)) return RuntimeNaN();
    s = SkipWhiteSpace(s);
    // This also catches a lone "-": strtod converts nothing and leaves the cursor on the sign, so
    // the leftover character makes the result NaN.
    return *s ? RuntimeNaN() : value;
}

} // namespace


double JS_NaN()
{
    const uint64_t bits = 0x7FFFFFFFFFFFFFFFull;
    double d;
    // Copying the bytes sets the exact bit pattern without reading an integer through a double
    // pointer, which the aliasing rules forbid.
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// Kinds outside the list, such as objects, accessors and the unset kind, are not primitive.
// JS_Object_DefaultValue relies on this to decide whether a method's result is acceptable.
bool JS_IsPrimitive(const ScriptValue* value)
{
    switch (value->Kind())
    {
    case ValueKind::Real:
    case ValueKind::String:
    case ValueKind::Undefined:
    case ValueKind::Int32:
    case ValueKind::Int64:
    case ValueKind::Null:
    case ValueKind::Bool:
        return true;
    default:
        return false;
    }
}

// The object runtime's first step in turning an object into a number or a text. out is written
// without releasing what it held, so callers pass a fresh, unset value. On a nonzero code from the
// first object check or an unknown kind, out is not written.
int F_JS_ToPrimitive(ScriptValue* out, const ScriptValue* value, uint32_t hint)
{
    if (JS_IsPrimitive(value))
    {
        ScriptValue::CopyConstruct(out, value);
        return 0;
    }
    // An object value without an object has no valueOf or toString to give a primitive.
    if (value->Is(ValueKind::Object)) return value->obj ? JS_Object_DefaultValue(value->obj, out, hint) : 1;
    VM_RuntimeError("unhandled type for F_JS_ToPrimitive (%d)", static_cast<int>(value->Kind()));
    return 1;
}

// Calls valueOf and toString in the order the hint asks for and takes the first primitive result.
// Gives 0 with the primitive in out, 1 when neither method supplies one, and 2 when a call raised
// an exception; out is written in the first case alone.
int JS_Object_DefaultValue(TBObjectBase* object, ScriptValue* out, uint32_t hint)
{
    // Hint 1 asks for text, and 0, 7 and 10 ask for a number. Another hint tries toString first on
    // an object of class "Date" and valueOf first on other objects. JS_ToNumber passes 0, so even
    // a Date is asked for valueOf first there.
    const bool numberHint = hint == 0 || hint == 7 || hint == 10;
    bool textFirst = hint == 1;
    if (!numberHint && hint != 1 && object->className && std::strcmp(object->className, "Date") == 0) textFirst = true;
    const char* names[2] = {textFirst ? "toString" : "valueOf", textFirst ? "valueOf" : "toString"};
    for (int i = 0; i < 2; ++i)
    {
        // The method read holds its own reference (a getter's result may be a text) and is
        // released once called or passed over.
        ScriptValue method;
        JS_GetPropertyValueHeld(object, &method, names[i]);
        // A missing method, or one that cannot be called, is passed over and the other name still
        // gets its turn.
        if (method.kind == VALUE_KIND_UNSET) continue;
        if (!JS_IsCallable(&method))
        {
            ScriptValue_Release(&method);
            continue;
        }
        ScriptValue result;
        // Starting from undefined means that a call which leaves its result alone yields
        // undefined, and that counts as a primitive.
        ScriptValue_SetUndefined(&result);
        int code = (textFirst && i == 1) ? JS_CallValue(object, &result, &method, 0, nullptr)
                                         : JS_Call(object, &result, JS_FunctionOf(&method), 0, nullptr);
        ScriptValue_Release(&method);
        // An exception is already unwinding, so the second method must not run on top of it.
        if (code == 2)
        {
            ScriptValue_Release(&result);
            return 2;
        }
        if (JS_IsPrimitive(&result))
        {
            *out = result; // the call's reference moves to out
            return 0;
        }
        // An object came back, which is no use as a primitive. Its reference is dropped before the
        // next method is tried.
        ScriptValue_Release(&result);
    }
    return 1;
}

// out and value may be the same variable: the number is worked out first, and the old contents are
// released just before the result is stored. When they differ, out is overwritten without a
// release, so it must not hold a reference of its own.
int JS_ToNumber(ScriptValue* out, const ScriptValue* value)
{
    double number = 0.0;
    switch (value->Kind())
    {
    case ValueKind::Real:
    // A bool keeps its truth value in the real member, so it reads as a number directly.
    case ValueKind::Bool:
        number = value->real;
        break;
    case ValueKind::Int32:
        number = value->i32;
        break;
    case ValueKind::Int64:
        number = static_cast<double>(value->i64);
        break;
    // Null keeps the starting value of 0, whereas undefined becomes NaN.
    case ValueKind::Null:
        break;
    case ValueKind::Undefined:
        number = RuntimeNaN();
        break;
    case ValueKind::String:
        number = TextToNumber(ScriptValue_GetStringText(value));
        break;
    case ValueKind::Object:
    {
        ScriptValue primitive;
        ScriptValue_InitUnset(&primitive);
        int code = F_JS_ToPrimitive(&primitive, value, 0);
        // On failure out is left as it was, and the code, 2 for an exception included, goes
        // straight to the caller.
        if (code != 0) return code;
        // The primitive is converted in place. This call cannot come back to the object case,
        // since F_JS_ToPrimitive has just delivered a primitive, so the recursion is one level
        // deep.
        code = JS_ToNumber(&primitive, &primitive);
        if (out == value) ScriptValue_Release(out);
        *out = primitive;
        return code;
    }
    default:
        return 0; // out stays as the caller set it
    }
    // The release has to wait until here, because the text read in the string case may belong to
    // this very value.
    if (out == value) ScriptValue_Release(out);
    ScriptValue_SetReal(out, number);
    return 0;
}

namespace
{
// Zero needs its own branch because JS_FormatNumberShortest keeps the sign and would write "-0"
// for negative zero, where a script expects "0".
void NumberText(ScriptValue* out, double d)
{
    if (std::isnan(d))
        ScriptValue_MakeString(out, "NaN");
    else if (std::isinf(d))
        ScriptValue_MakeString(out, d < 0 ? "-Infinity" : "Infinity");
    else if (d == 0.0)
        ScriptValue_MakeString(out, "0");
    else
    {
        // The shortest form of a double has at most 17 digits and the plain layout at most 20 more
        // zeros, so this buffer has ample room. Should the formatter refuse all the same, the text
        // is empty.
        char buffer[256];
        if (!JS_FormatNumberShortest(buffer, &d, 0, sizeof buffer)) buffer[0] = 0;
        ScriptValue_MakeString(out, buffer);
    }
}
} // namespace

// The text is built in a local value and moved to out at the end, so value stays readable
// throughout even when it is the same variable. A failed object conversion returns early and
// leaves out untouched.
int JS_ToString(ScriptValue* out, const ScriptValue* value)
{
    ScriptValue result;
    ScriptValue_InitUnset(&result);
    switch (value->Kind())
    {
    case ValueKind::Real:
        NumberText(&result, value->real);
        break;
    case ValueKind::Int32:
        // Passing through a double is exact here, since a double represents every 32-bit integer.
        NumberText(&result, value->i32);
        break;
    case ValueKind::Int64:
    {
        // The integer's own digits: a double would round the larger ones.
        char text[32];
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value->i64));
        ScriptValue_MakeString(&result, text);
        break;
    }
    case ValueKind::String:
        ScriptValue::CopyConstruct(&result, value);
        break;
    case ValueKind::Undefined:
        ScriptValue_MakeString(&result, "undefined");
        break;
    case ValueKind::Null:
        ScriptValue_MakeString(&result, "null");
        break;
    case ValueKind::Bool:
        ScriptValue_MakeString(&result, value->real != 0.0 ? "true" : "false");
        break;
    case ValueKind::Object:
    {
        ScriptValue primitive;
        ScriptValue_InitUnset(&primitive);
        // Hint 1 makes toString the first choice and valueOf the second, the reverse of the order
        // JS_ToNumber gets.
        int code = F_JS_ToPrimitive(&primitive, value, 1);
        if (code != 0) return code;
        code = JS_ToString(&result, &primitive);
        // The text is in result by now, so the primitive's reference is dropped whether or not the
        // conversion worked.
        ScriptValue_Release(&primitive);
        if (code != 0) return code;
        break;
    }
    // An unknown kind still succeeds with a marker text, unlike JS_ToNumber, which leaves out
    // unwritten for such kinds.
    default:
        ScriptValue_MakeString(&result, "[[unknown]]");
        break;
    }
    if (out == value) ScriptValue_Release(out);
    *out = result;
    return 0;
}

bool JS_ToBoolean(const ScriptValue* value)
{
    switch (value->Kind())
    {
    case ValueKind::Real:
        // Both zeros compare equal to 0.0, so negative zero is false too. NaN needs its own test
        // because it compares unequal to everything.
        return !(value->real == 0.0 || std::isnan(value->real));
    case ValueKind::Int32:
        return value->i32 != 0;
    case ValueKind::Int64:
        return value->i64 != 0;
    case ValueKind::String:
    {
        const char* text = ScriptValue_GetStringText(value);
        // Emptiness alone decides: "0" and "false" are true as texts.
        return text && *text;
    }
    case ValueKind::Undefined:
    case ValueKind::Null:
        return false;
    case ValueKind::Bool:
        return value->real != 0.0;
    // The object's contents are not consulted, so a Boolean object that wraps false is still true.
    case ValueKind::Object:
        return true;
    default:
        VM_RuntimeError("unhandled type (%d) for JS_ToBoolean", static_cast<int>(value->Kind()));
        return false;
    }
}

namespace
{
// Gives the number and puts the conversion's code into *code; when that code is nonzero the
// returned number is NaN.
double NumberOf(const ScriptValue* value, int* code)
{
    ScriptValue number;
    ScriptValue_SetReal(&number, 0.0);
    // The unset kind is a marker. JS_ToNumber returns 0 without writing for kinds it does not
    // know, and the marker then still stands, so the check below can tell that no number arrived
    // and give 0.0.
    number.kind = VALUE_KIND_UNSET;
    *code = JS_ToNumber(&number, value);
    if (*code != 0 || number.kind != 0)
    {
        if (number.kind != VALUE_KIND_UNSET) ScriptValue_Release(&number);
        return *code == 0 ? 0.0 : JS_NaN();
    }
    return number.real;
}

// The low 32 bits of the number truncated toward zero; NaN, the infinities, zero and
// magnitudes from 2^63 up give 0.
uint32_t Low32(double x)
{
    if (std::isnan(x) || std::isinf(x) || x == 0.0) return 0;
    const double t = std::trunc(x);
    // The range has to be checked before the cast, because converting a double that does not fit
    // int64_t is undefined behaviour. The bound is exactly 2^63, hence >= on the upper side and <
    // on the lower.
    if (t >= 9223372036854775808.0 || t < -9223372036854775808.0) return 0;
    // Going through the signed type gives negative numbers their two's complement bits: -1.5
    // truncates to -1 and yields 0xFFFFFFFF, and 4294967301 yields 5.
    return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(t)));
}
} // namespace

// There is no code to return, so a failed conversion, which NumberOf reports as NaN, ends up as 0.
double JS_ToInteger(const ScriptValue* value)
{
    int code = 0;
    const double x = NumberOf(value, &code);
    if (std::isnan(x)) return 0.0;
    if (std::isinf(x) || x == 0.0) return x;
    // Flooring the magnitude rounds toward zero: -2.7 becomes -2, where a plain floor would give
    // -3.
    return x < 0 ? -std::floor(-x) : std::floor(x);
}

int JS_ToInt32(ScriptValue* out, const ScriptValue* value)
{
    int code = 0;
    const double x = NumberOf(value, &code);
    if (code != 0) return code;
    const uint32_t u = Low32(x);
    // The upper half of the unsigned range stands for negative numbers: 0xFFFFFFFF is 4294967295,
    // and taking off 2^32 leaves -1. The result is stored as a real, not as the Int32 kind.
    ScriptValue_SetReal(out, u >= 0x80000000u ? static_cast<double>(u) - 4294967296.0 : static_cast<double>(u));
    return 0;
}

int JS_ToUint32(ScriptValue* out, const ScriptValue* value)
{
    int code = 0;
    const double x = NumberOf(value, &code);
    if (code != 0) return code;
    // The same low bits without the sign step, so -1 gives 4294967295 here.
    ScriptValue_SetReal(out, static_cast<double>(Low32(x)));
    return 0;
}

// Code 1 covers undefined, null, unknown kinds and any primitive whose prototype has not been set
// up yet; out is not written in those cases.
int F_JS_ToObject(ScriptValue* out, const ScriptValue* value)
{
    switch (value->Kind())
    {
    case ValueKind::Object:
        *out = *value;
        return 0;
    case ValueKind::Real:
    case ValueKind::Int32:
    case ValueKind::Int64:
        // Numbers, bools and strings are wrapped once their prototypes exist.
        if (!JS_NumberPrototype) return 1;
        JS_NewNumberObject(out, ScriptValue::ToReal(value));
        return 0;
    case ValueKind::Bool:
        if (!JS_BooleanPrototype) return 1;
        JS_NewBooleanObject(out, value->real != 0.0);
        return 0;
    case ValueKind::String:
        if (!JS_StringPrototype) return 1;
        JS_NewStringObject(out, value);
        return 0;
    case ValueKind::Undefined:
    case ValueKind::Null:
        return 1;
    default:
        VM_RuntimeError("unhandled type (%d) for F_JS_ToObject", static_cast<int>(value->Kind()));
        return 1;
    }
}

int JS_Object_ToObject(ScriptValue* out, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (argc < 1 || !args) return 1;
    const ScriptValue* value = &args[0];
    // The kind word is compared whole: only the plain kinds convert. An int64 is not among
    // them (the general conversion wraps it; this one reports it).
    switch (value->kind)
    {
    case static_cast<uint32_t>(ValueKind::Real):
    case static_cast<uint32_t>(ValueKind::Int32):
    case static_cast<uint32_t>(ValueKind::String):
    case static_cast<uint32_t>(ValueKind::Bool):
    case static_cast<uint32_t>(ValueKind::Object):
        return F_JS_ToObject(out, value);
    case static_cast<uint32_t>(ValueKind::Undefined):
    case static_cast<uint32_t>(ValueKind::Null):
        return 1;
    default:
        VM_RuntimeError("Calling ToObject on an unhandled type %d", static_cast<int>(value->kind));
        return 0;
    }
}

// Passes objects through and gives 1 for every other kind without writing out. Numbers and strings
// also leave a line on the console.
int JS_ToObjectNoWrapper(ScriptValue* out, const ScriptValue* value)
{
    switch (value->Kind())
    {
    case ValueKind::Object:
        *out = *value;
        return 0;
    case ValueKind::Real:
    case ValueKind::Int32:
    case ValueKind::Int64:
        DebugConsole->Output("should be converting this to a Boolean or Number but they don't exist yet");
        return 1;
    case ValueKind::String:
        DebugConsole->Output("should be converting this to a String but they don't exist yet");
        return 1;
    case ValueKind::Undefined:
    case ValueKind::Null:
        return 1;
    default:
        VM_RuntimeError("unhandled type for F_JS_ToObject");
        return 1;
    }
}

// Packs a script's descriptor object into one value: the data value, or an accessor pair for get
// and set, with the attributes in its flags. Gives 1 when the argument is no object, when a half
// is neither undefined nor callable, or when accessor and data fields are mixed.
int JS_ToPropertyDescriptor(ScriptValue* out, const ScriptValue* object)
{
    if (!object->Is(ValueKind::Object) || !object->obj) return 1;
    TBObjectBase* o = object->obj;
    // This is the value of a descriptor that names none, such as one with "writable" alone.
    ScriptValue_SetUndefined(out);
    bool data = false;
    uint32_t flags = 0;
    ScriptValue field;
    JS_GetProperty(o, &field, "value");
    // The unset kind means the field is absent. A field that is present but holds undefined passes
    // this test and still marks the descriptor as a data one.
    if (field.kind != VALUE_KIND_UNSET)
    {
        ScriptValue::CopyConstruct(out, &field);
        data = true;
    }
    JS_GetProperty(o, &field, "enumerable");
    if (field.kind != VALUE_KIND_UNSET && JS_ToBoolean(&field)) flags |= JS_PROP_ENUMERABLE;
    JS_GetProperty(o, &field, "configurable");
    if (field.kind != VALUE_KIND_UNSET && JS_ToBoolean(&field)) flags |= JS_PROP_CONFIGURABLE;
    JS_GetProperty(o, &field, "writable");
    if (field.kind != VALUE_KIND_UNSET)
    {
        if (JS_ToBoolean(&field)) flags |= JS_PROP_WRITABLE;
        // Presence counts, not truth: "writable" set to false rules out get and set just as true
        // does.
        data = true;
    }
    TBObjectBase* pair = nullptr;
    const char* halves[2] = {"get", "set"};
    for (int i = 0; i < 2; ++i)
    {
        JS_GetProperty(o, &field, halves[i]);
        if (field.kind == VALUE_KIND_UNSET) continue;
        // data is final before this loop starts, so the mix is caught on the first accessor half
        // that is present.
        if ((!field.Is(ValueKind::Undefined) && !JS_IsCallable(&field)) || data)
        {
            // out may already hold the copied value or the pair made for the first half, so it is
            // released before failing.
            ScriptValue_Release(out);
            return 1;
        }
        // The pair is made when the first half turns up and shared by both. Slot 0 holds the
        // getter and slot 1 the setter, the same numbering JS_FromPropertyDescriptor reads.
        if (!pair)
        {
            pair = JS_NewAccessorPair(nullptr, nullptr);
            ScriptValue_Release(out);
            out->obj = pair;
            out->kind = static_cast<uint32_t>(ValueKind::Object);
        }
        ScriptValue* cell = JS_InternalSlot(pair, i);
        // An undefined half is stored as an accessor cell with a null object, which reads back as
        // undefined.
        cell->obj = field.Is(ValueKind::Object) ? field.obj : nullptr;
        cell->flags = 0;
        cell->kind = static_cast<uint32_t>(ValueKind::Accessor);
        // The cell was filled by direct assignment, so the collector has to be told that the pair
        // now refers to this function.
        if (cell->obj) GC_WriteBarrier(pair, cell->obj);
    }
    // The flags go in last because the steps above replace out as a whole. For a pair they never
    // include the writable bit, since a "writable" field would have failed the mix check.
    out->flags = flags;
    return 0;
}

// The reverse of JS_ToPropertyDescriptor: a new plain object with value and writable, or get and
// set, followed by enumerable and configurable.
void JS_FromPropertyDescriptor(ScriptValue* out, const ScriptValue* property)
{
    if (property->kind == VALUE_KIND_UNSET || property->kind == VALUE_KIND_UNDEFINED)
    {
        ScriptValue_SetUndefined(out);
        return;
    }
    TBObjectBase* o = JS_NewPlainObject(out);
    auto define = [o](const char* name, const ScriptValue* v) {
        // The flags are changed on a copy, because for "value" the argument is the property itself
        // and its own flags are still to be read below.
        ScriptValue d = *v;
        d.flags = JS_PROP_ALL;
        JS_DefineOwnProperty(o, name, &d, false);
    };
    ScriptValue v;
    if (JS_IsAccessorPair(property))
    {
        const char* halves[2] = {"get", "set"};
        for (int i = 0; i < 2; ++i)
        {
            const ScriptValue* cell = JS_FindInternalSlot(property->obj, i);
            if (cell && cell->kind != VALUE_KIND_UNSET && cell->obj)
            {
                v.obj = cell->obj;
                v.flags = 0;
                v.kind = static_cast<uint32_t>(ValueKind::Object);
            }
            else
                ScriptValue_SetUndefined(&v);
            define(halves[i], &v);
        }
    }
    else
    {
        define("value", property);
        ScriptValue_SetBool(&v, (property->flags & JS_PROP_WRITABLE) != 0);
        define("writable", &v);
    }
    ScriptValue_SetBool(&v, (property->flags & JS_PROP_ENUMERABLE) != 0);
    define("enumerable", &v);
    ScriptValue_SetBool(&v, (property->flags & JS_PROP_CONFIGURABLE) != 0);
    define("configurable", &v);
}

// Compares kinds after masking, with 0, 7, 10 and 13 counted as one numeric type. Kinds 0 and 7 do
// not differ, while 1 and 7 do.
bool JS_TypesDiffer(uint32_t a, uint32_t b)
{
    a &= VALUE_KIND_MASK;
    b &= VALUE_KIND_MASK;
    auto numeric = [](uint32_t k) { return k == 0 || k == 7 || k == 10 || k == 13; };
    return !(a == b || (numeric(a) && numeric(b)));
}

// ---- Number text ----------------------------------------------------------------------------------

char* JS_FormatDigits(char* out, const char* digits, const char* digitsEnd, int k, bool negative, size_t size)
{
    const int n = static_cast<int>(digitsEnd - digits);
    if (size < static_cast<size_t>(n) + 6) return nullptr;
    char* p = out;
    char* const end = out + size;
    auto put = [&](char c) {
        // Characters past the room are dropped, and the last byte is kept for the terminator. The
        // check at the end detects that this may have happened.
        if (p < end - 1) *p++ = c;
    };
    if (negative) put('-');
    // The exponent form starts at k = -6, so 15 with k = -5 is still "0.0000015" and with k = -6
    // is "1.5e-7". At the other end the plain form appends up to 20 zeros.
    if (k <= -6 || k > n + 20)
    {
        put(digits[0]);
        if (n > 1)
        {
            put('.');
            for (int i = 1; i < n; ++i) put(digits[i]);
        }
        put('e');
        // One digit stands before the point here rather than none, so the exponent is one less
        // than k.
        const int e = k - 1;
        put(e < 0 ? '-' : '+');
        char exponent[16];
        std::snprintf(exponent, sizeof exponent, "%d", e < 0 ? -e : e);
        for (const char* q = exponent; *q; ++q) put(*q);
    }
    else if (k > 0)
    {
        for (int i = 0; i < n; ++i)
        {
            put(digits[i]);
            // The point is written when digits still follow it, so 12 with k = 2 gives "12" and
            // not "12.".
            if (i + 1 == k && i + 1 < n) put('.');
        }
        for (int i = n; i < k; ++i) put('0');
    }
    else
    {
        put('0');
        put('.');
        for (int i = 0; i < -k; ++i) put('0');
        for (int i = 0; i < n; ++i) put(digits[i]);
    }
    // A full buffer cannot be told from a cut-off text, so both are refused. The text therefore
    // needs at least two bytes more than its length.
    if (p >= end - 1) return nullptr;
    *p = 0;
    return p;
}

char* JS_FormatNumberShortest(char* out, const double* value, int digits, size_t size)
{
    if (digits < 0) digits = 0;
    // With digits at 0 this asks for 10 bytes, which is exactly "-Infinity" and its terminator, so
    // the fixed texts below can be copied without another check.
    if (size < static_cast<size_t>(digits) + 10) return nullptr;
    const double x = *value;
    if (std::isnan(x)) return std::strcpy(out, "NaN") + 3;
    if (std::isinf(x))
    {
        const char* text = x < 0 ? "-Infinity" : "Infinity";
        std::strcpy(out, text);
        return out + std::strlen(text);
    }
    if (x == 0.0)
    {
        // Negative zero compares equal to 0.0, so the sign bit is what tells them apart.
        const char* text = std::signbit(x) ? "-0" : "0";
        std::strcpy(out, text);
        return out + std::strlen(text);
    }
    // The shortest round-trip digits, nearest to the exact value among those of that length;
    // with a digit count, that many significant digits correctly rounded. The scientific text
    // is held on the stack unless a long digit count needs more room.
    char local[64];
    std::string longer;
    char* scientific = local;
    size_t room = sizeof local;
    // The extra 32 bytes cover the point, the exponent and the terminator. Up to 32 digits stay on
    // the stack.
    if (static_cast<size_t>(digits) + 32 > room)
    {
        longer.resize(static_cast<size_t>(digits) + 32);
        scientific = longer.data();
        room = longer.size();
    }
    // The sign is left out here and handed to JS_FormatDigits separately. The precision is digits
    // - 1 because the scientific form already has one digit before the point, and one byte is held
    // back for the terminator.
    auto r = digits > 0 ? std::to_chars(scientific, scientific + room - 1, std::fabs(x),
                                        std::chars_format::scientific, digits - 1)
                        : std::to_chars(scientific, scientific + room - 1, std::fabs(x),
                                        std::chars_format::scientific);
    *r.ptr = 0;
    // d[.ddd]e±x -> the digits without the point (moved down in place), and decpt = x + 1.
    const char* q = std::strchr(scientific, 'e');
    const int exponent = q ? std::atoi(q + 1) : 0;
    const char* digitsEnd = q ? q : r.ptr;
    char* digitText = scientific;
    int n = 0;
    // The write index never passes the read position, so the digits can be moved within the same
    // buffer. For 1500 the text "1.5e+03" becomes 15 with exponent 3, and decpt 4 lays it out as
    // "1500". Trailing zeros are then trimmed down to at least one digit, so a requested digit
    // count does not pad the result.
    for (const char* c = scientific; c != digitsEnd; ++c)
        if (*c != '.') digitText[n++] = *c;
    while (n > 1 && digitText[n - 1] == '0') --n;
    return JS_FormatDigits(out, digitText, digitText + n, exponent + 1, std::signbit(x), size);
}
