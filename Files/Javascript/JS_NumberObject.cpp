// JS_NumberObject: the Number constructor, its constants, Number objects and the text
// methods of Number.prototype (radix, fixed, exponent and precision forms).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "Files/Code/Code_GC.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Object.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Javascript/JS_Convert.h"
#include "Files/Javascript/JS_Exception.h"
#include "Files/Javascript/JS_Global.h"
#include "Files/Javascript/JS_Object.h"
#include "Files/Javascript/JS_Standard.h"

// The digits of n's integer value (n >= 1) in the radix, most significant first.
void JS_FormatRadixInteger(double n, char* out, int radix);
// The digits of f (0 < f < 1) after the point, stopping when the text would pass its room.
void JS_FormatRadixFraction(double f, char* out, int radix, size_t room);

namespace
{
// Radix 2 needs the most room. The largest double has 1024 integer digits there and the smallest
// one 1074 digits after the point, and no single number needs both. Fractions that never end in
// the chosen radix are cut at this size.
constexpr size_t RADIX_TEXT_SIZE = 1280; // terminator included
const char DIGITS[] = "0123456789abcdefghijklmnopqrstuvwxyz";

// The bytes are copied rather than converted, so infinities, NaN and the smallest subnormal arrive
// exactly as their patterns spell them.
double Bits(uint64_t bits)
{
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// The old contents are released before the text is read, so text must not point into the string
// that result holds.
void SetText(ScriptValue* result, const char* text)
{
    ScriptValue_Release(result);
    ScriptValue_MakeString(result, text);
}

void SetReal(ScriptValue* result, double d)
{
    ScriptValue_Release(result);
    ScriptValue_SetReal(result, d);
}

// The number a Number object holds; false (TypeError with the message) for another class.
bool ThisNumber(CInstance* self, double* x, const char* message)
{
    // On failure *x is left alone and the TypeError has been raised, so callers return at once
    // without setting a result.
    TBObjectBase* object = JS_Self(self);
    if (!JS_HasClass(object, "Number"))
    {
        JS_ThrowTypeError(message);
        return false;
    }
    ScriptValue own;
    // Only the object's own cells are searched, with no hook and no prototype walk.
    // JS_NewNumberObject stores the value under this name, and JS_Number_Init does the same for
    // the prototype.
    JS_DefaultGetOwnProperty(object, &own, "[[PrimitiveValue]]");
    *x = own.Is(ValueKind::Real) ? own.real : ScriptValue::ToReal(&own);
    return true;
}

void DecimalText(ScriptValue* result, double x)
{
    ScriptValue v, text;
    ScriptValue_SetReal(&v, x);
    ScriptValue_SetUndefined(&text);
    JS_ToString(&text, &v);
    ScriptValue_Release(result);
    *result = text;
}

// The formatted-output conversion of a real with a precision; any length.
std::string Formatted(const char* format, int precision, double x)
{
    // The first pass has no buffer and only measures. For 1e20 with 20 decimals it gives 21 + 1 +
    // 20 = 42, so 43 bytes are taken for the terminator and the text is then trimmed back to 42. A
    // failed conversion gives a negative n and ends as an empty string.
    const int n = std::snprintf(nullptr, 0, format, precision, x);
    std::string text(n > 0 ? static_cast<size_t>(n) + 1 : 1, '\0');
    std::snprintf(text.data(), text.size(), format, precision, x);
    text.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return text;
}

void F_JS_Number_Call(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // A call without arguments gives 0 directly; an explicit undefined still goes through
    // JS_ToNumber.
    if (argc <= 0 || !args)
    {
        SetReal(result, 0.0);
        return;
    }
    ScriptValue n;
    ScriptValue_SetReal(&n, 0.0);
    const int code = JS_ToNumber(&n, &args[0]);
    // Code 1 raises the TypeError here, while code 2 returns with no further throw. Both leave
    // result as it was.
    if (code == 1)
    {
        JS_ThrowTypeError("Could not convert to a number");
        return;
    }
    if (code == 2) return;
    SetReal(result, n.Is(ValueKind::Real) ? n.real : 0.0);
}

void F_JS_Number_Construct(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    double value = 0.0;
    if (argc > 0 && args)
    {
        ScriptValue n;
        ScriptValue_SetReal(&n, 0.0);
        JS_ToNumber(&n, &args[0]);
        value = n.Is(ValueKind::Real) ? n.real : 0.0;
    }
    ScriptValue_Release(result);
    JS_NewNumberObject(result, value);
}

void F_JS_Number_valueOf(ScriptValue* result, CInstance* self, CInstance*, int, ScriptValue*)
{
    double x = 0.0;
    if (ThisNumber(self, &x, "NoMessage")) SetReal(result, x);
}

// No locale is consulted: the text is the one toString gives without a radix.
void F_JS_Number_toLocaleString(ScriptValue* result, CInstance* self, CInstance*, int, ScriptValue*)
{
    double x = 0.0;
    if (ThisNumber(self, &x, "NoMessage")) DecimalText(result, x);
}

void F_JS_Number_toString(ScriptValue* result, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    double x = 0.0;
    if (!ThisNumber(self, &x, "Cannot use Number.prototype.toString on an object which is not of type Number."))
        return;
    if (argc != 1 || args[0].Is(ValueKind::Undefined))
    {
        DecimalText(result, x);
        return;
    }
    const double r = JS_ToInteger(&args[0]);
    const int32_t radix = Real_TruncToInt32(r);
    // Radix 10 leaves before the digit loops, so toString(10) and toString() give the same text.
    if (radix == 10)
    {
        DecimalText(result, x);
        return;
    }
    if (radix < 2 || radix > 36)
    {
        JS_ThrowRangeError("Number.prototype.toString radix must be between 2 and 36 inclusive.");
        return;
    }
    if (std::isnan(x))
    {
        SetText(result, "NaN");
        return;
    }
    // An infinity must not reach JS_FormatRadixInteger: its remainder is NaN, which has no digit,
    // and dividing it never brings it down to 0.
    if (JS_IsNonFinite(&x))
    {
        DecimalText(result, x);
        return;
    }
    char text[RADIX_TEXT_SIZE];
    size_t at = 0;
    // The digit functions take no negative input, so the sign is written here. Negative zero is
    // not below 0 and prints as "0".
    if (x < 0)
    {
        text[at++] = '-';
        x = -x;
    }
    double integer = 0.0;
    // For -10.625 in radix 2 the sign is already written, 10 becomes "1010" and 0.625 becomes
    // "101", which gives "-1010.101".
    const double fraction = std::modf(x, &integer);
    if (integer > 0)
        JS_FormatRadixInteger(integer, text + at, radix);
    else
        std::strcpy(text + at, "0");
    at = std::strlen(text);
    // The test keeps space for the point, at least one digit and the terminator, so a point is
    // never left without a digit after it.
    if (fraction > 0 && at + 1 < RADIX_TEXT_SIZE - 1)
    {
        text[at++] = '.';
        JS_FormatRadixFraction(fraction, text + at, radix, RADIX_TEXT_SIZE - at);
    }
    SetText(result, text);
}

void F_JS_Number_toFixed(ScriptValue* result, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    double x = 0.0;
    if (!ThisNumber(self, &x, "NoMessage")) return;
    const double f = argc > 0 ? JS_ToInteger(&args[0]) : 0.0;
    // The range is tested on the double, before the cast to int, so a huge argument is refused
    // instead of overflowing the cast.
    if (f < 0 || f > 20)
    {
        JS_ThrowRangeError("Number.prototype.toFixed fraction digits should be >= 1 and <= 20");
        return;
    }
    if (std::isnan(x))
    {
        SetText(result, "NaN");
        return;
    }
    if (x >= 1e21)
    {
        DecimalText(result, x);
        return;
    }
    // Rounding works on the stored binary value: 1.005 lies slightly below its decimal spelling,
    // so two digits give "1.00".
    SetText(result, Formatted("%.*f", static_cast<int>(f), x).c_str());
}

void F_JS_Number_toExponential(ScriptValue* result, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    double x = 0.0;
    if (!ThisNumber(self, &x, "NoMessage")) return;
    double digits = 5;
    if (argc > 0 && !args[0].Is(ValueKind::Undefined))
    {
        digits = JS_ToInteger(&args[0]);
        if (digits < 0 || digits > 20)
        {
            JS_ThrowRangeError("Number.prototype.toExponential fraction digits should be >= 1 and <= 20");
            return;
        }
    }
    if (std::isnan(x))
    {
        SetText(result, "NaN");
        return;
    }
    SetText(result, Formatted("%.*e", static_cast<int>(digits), x).c_str());
}

void F_JS_Number_toPrecision(ScriptValue* result, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    double x = 0.0;
    if (!ThisNumber(self, &x, "NoMessage")) return;
    if (argc <= 0 || args[0].Is(ValueKind::Undefined))
    {
        if (std::isnan(x))
            SetText(result, "NaN");
        else
            DecimalText(result, x);
        return;
    }
    const double p = JS_ToInteger(&args[0]);
    if (p < 1 || p > 20)
    {
        JS_ThrowRangeError("Number.prototype.toPrecision fraction digits should be > 1 and <= 20");
        return;
    }
    if (std::isnan(x))
    {
        SetText(result, "NaN");
        return;
    }
    const int precision = static_cast<int>(p);
    std::string t = Formatted("%.*g", precision, x);
    // The %g form drops trailing zeros, so 5 at precision 3 comes back as "5". It has no point and
    // is shorter than the precision, so it is printed again with 3 - 1 = 2 decimals, as "5.00".
    if (precision > static_cast<int>(t.size()) && t.find('.') == std::string::npos)
        t = Formatted("%.*f", precision - static_cast<int>(t.size()), x);
    SetText(result, t.c_str());
}
} // namespace

// Remainders give the digits from the lowest up, so they are collected reversed and then turned
// round: 255 in radix 16 gives 15, then 15 again, hence "ff". There is no size argument, so out
// must have room for every digit and the terminator.
void JS_FormatRadixInteger(double n, char* out, int radix)
{
    char reversed[RADIX_TEXT_SIZE];
    size_t count = 0;
    do
    {
        const int digit = static_cast<int>(std::fmod(n, radix));
        reversed[count++] = DIGITS[digit >= 0 && digit < 36 ? digit : 0];
        n = std::floor(n / radix);
    } while (n > 0 && count < RADIX_TEXT_SIZE - 1);
    for (size_t i = 0; i < count; ++i)
        out[i] = reversed[count - 1 - i];
    out[count] = 0;
}

void JS_FormatRadixFraction(double f, char* out, int radix, size_t room)
{
    size_t at = 0;
    // Some fractions never reach 0: 0.5 in radix 3 becomes 1.5, giving digit 1 and leaving 0.5
    // again, so only the room ends the loop. The room must be at least 1, because the terminator
    // is written in any case.
    while (f > 0 && at + 1 < room)
    {
        f *= radix;
        double digit = 0.0;
        // The whole part is the next digit and the rest carries on: 0.625 in radix 2 gives 1.25,
        // 0.5 and 1.0, so the digits are 1, 0, 1. As f stays below 1, a digit stays below the
        // radix.
        f = std::modf(f, &digit);
        out[at++] = DIGITS[static_cast<int>(digit)];
    }
    out[at] = 0;
}

// JS_Number_Init must have set JS_NumberPrototype first, since it replaces the Object prototype
// that JS_NewPlainObject links.
void JS_NewNumberObject(ScriptValue* result, double value)
{
    TBObjectBase* object = JS_NewPlainObject(result);
    // ThisNumber recognises Number objects by this class name.
    object->className = "Number";
    object->prototype = JS_NumberPrototype;
    GC_WriteBarrier(object, JS_NumberPrototype);
    // With no flags set the value is not writable, so JS_CanPut refuses a script's store to it.
    object->AddReal("[[PrimitiveValue]]", value, 0);
}

void JS_Number_Init()
{
    ScriptValue prototypeValue, constructorValue;
    TBObjectBase* prototype = JS_NewPlainObject(&prototypeValue);
    prototype->className = "Number";
    JS_NumberPrototype = prototype;
    const JS_BuiltinMethod methods[] = {
        {"toString", F_JS_Number_toString, 0},   {"toLocaleString", F_JS_Number_toLocaleString, 0},
        {"valueOf", F_JS_Number_valueOf, 0},     {"toFixed", F_JS_Number_toFixed, 1},
        {"toExponential", F_JS_Number_toExponential, 1}, {"toPrecision", F_JS_Number_toPrecision, 1},
    };
    // The count must match the table above.
    JS_AddBuiltinMethods(prototype, methods, 6);
    // The prototype is itself a Number object holding 0, so the methods also work when called on
    // it directly.
    prototype->AddReal("[[PrimitiveValue]]", 0.0, 0);
    CScriptRef* constructor = JS_NewBuiltinFunction(&constructorValue, F_JS_Number_Call, 0);
    // A plain call converts and returns a primitive number; construction goes through this hook
    // and returns an object.
    constructor->constructHook = F_JS_Number_Construct;
    prototype->AddObject("constructor", constructor, 0);
    JS_SetInternalSlotObject(constructor, JS_SLOT_PROTOTYPE, prototype, 6);
    // Bit patterns keep the limits exact, with no decimal parsing or rounding; MIN_VALUE is the
    // smallest subnormal, not the smallest normal number.
    const struct
    {
        const char* name;
        uint64_t bits;
    } constants[] = {
        {"MAX_VALUE", 0x7FEFFFFFFFFFFFFFull},         {"MIN_VALUE", 0x0000000000000001ull},
        {"NaN", 0x7FFFFFFFFFFFFFFFull},               {"NEGATIVE_INFINITY", 0xFFF0000000000000ull},
        {"POSITIVE_INFINITY", 0x7FF0000000000000ull},
    };
    for (const auto& c : constants)
        constructor->AddReal(c.name, Bits(c.bits), 0);
    GlobalObject->AddObject("Number", constructor, 0);
}
