// JS_Math: the Math object: its constants and functions over the runtime's reals, with
// random in [0, 32767) from the engine's generator, round to even, and max and min keeping
// the earlier of equal zeros.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "Files/Base/Common.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Object.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Javascript/JS_Convert.h"
#include "Files/Javascript/JS_Exception.h"
#include "Files/Javascript/JS_Object.h"
#include "Files/Javascript/JS_Standard.h"

namespace
{
// Reinterprets a 64-bit pattern as a double. Copying the bytes avoids the undefined behaviour of a
// pointer cast and keeps every bit, including the sign of zero.
double Bits(uint64_t bits)
{
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// Releases what the slot holds before overwriting it, so the result must already be an initialized
// value.
void SetReal(ScriptValue* result, double d)
{
    ScriptValue_Release(result);
    ScriptValue_SetReal(result, d);
}

// Converts one argument; false (TypeError thrown) on code 1. Code 2 lets the computation
// finish with what the conversion left.
bool Number(const ScriptValue* v, double* out)
{
    ScriptValue n;
    // Starting from NaN gives a defined number even when the conversion writes nothing.
    ScriptValue_SetReal(&n, JS_NaN());
    const int code = JS_ToNumber(&n, v);
    if (code == 1)
    {
        JS_ThrowTypeError("NoMessage");
        return false;
    }
    *out = n.Is(ValueKind::Real) ? n.real : JS_NaN();
    return true;
}

// Taking F as a template parameter gives each math function its own wrapper with the built-in
// signature, so the table in JS_Math_Init can point straight at it. Arguments after the first are
// ignored.
template <double (*F)(double)> void OneArgument(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (argc <= 0 || !args)
    {
        SetReal(result, JS_NaN());
        return;
    }
    double x = 0.0;
    // The result is left untouched here, because Number has already thrown.
    if (!Number(&args[0], &x)) return;
    SetReal(result, F(x));
}

double Abs(double x)
{
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    // Clears only the sign bit, so -2.5 becomes 2.5 and -0.0 becomes +0.0 without a comparison.
    bits &= 0x7FFFFFFFFFFFFFFFull;
    return Bits(bits);
}
double Acos(double x) { return std::acos(x); }
double Asin(double x) { return std::asin(x); }
double Atan(double x) { return std::atan(x); }
double Ceil(double x) { return std::ceil(x); }
double Cos(double x) { return std::cos(x); }
double Exp(double x) { return std::exp(x); }
double Floor(double x) { return std::floor(x); }
double Log(double x) { return std::log(x); }
double Sin(double x) { return std::sin(x); }
double Sqrt(double x) { return std::sqrt(x); }
double Tan(double x) { return std::tan(x); }

// Nearest integer, ties to even, within the 32-bit range; anything else gives +0.
double Round(double x)
{
    if (!std::isfinite(x)) return 0.0;
    // Follows the current rounding mode; under the default one 2.5 gives 2 and 3.5 gives 4.
    const double r = std::nearbyint(x);
    // The range is tested after rounding: 2147483647.4 rounds to 2147483647 and is kept, while
    // 2147483647.5 rounds to 2147483648 and gives 0.
    if (r < -2147483648.0 || r > 2147483647.0) return 0.0;
    // The pass through an integer drops a negative zero: -0.3 rounds to -0.0 and comes out as +0.
    return static_cast<double>(static_cast<int32_t>(r));
}

void F_JS_Math_atan2(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (argc < 2 || !args)
    {
        SetReal(result, JS_NaN());
        return;
    }
    double y = 0.0, x = 0.0;
    if (!Number(&args[0], &y) || !Number(&args[1], &x)) return;
    SetReal(result, std::atan2(y, x));
}

void Extreme(bool max, ScriptValue* result, int argc, ScriptValue* args)
{
    // The starting value is also the answer for no arguments: -INFINITY for max, INFINITY for min.
    double accumulator = max ? -INFINITY : INFINITY;
    for (int i = 0; i < argc && args; ++i)
    {
        double v = 0.0;
        if (!Number(&args[i], &v)) return;
        // A NaN sticks, since the next branch refuses to replace it, but the loop goes on so that
        // later arguments are still converted and can still throw.
        if (std::isnan(v))
            accumulator = JS_NaN();
        else if (!std::isnan(accumulator) && (max ? v > accumulator : v < accumulator))
            accumulator = v;
    }
    SetReal(result, accumulator);
}

void F_JS_Math_max(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Extreme(true, result, argc, args);
}

void F_JS_Math_min(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Extreme(false, result, argc, args);
}

// Settles the special cases before std::pow sees them. The order matters: a zero exponent is
// tested before a NaN base, so NaN to the power 0 is 1.
double Power(double x, double y)
{
    const double nan = JS_NaN();
    if (std::isnan(y)) return nan;
    if (y == 0.0) return 1.0;
    if (std::isnan(x)) return nan;
    const bool yPositive = !std::signbit(y);
    // An integer exponent is one that survives a round trip through a 32-bit integer.
    const int32_t truncated = Real_TruncToInt32(y);
    const bool integer = static_cast<double>(truncated) == y;
    // Oddness decides the sign for negative infinity and negative zero. No 32-bit integer equals
    // 2.5, so that exponent is neither integer nor odd.
    const bool odd = integer && (truncated & 1);
    if (std::isinf(y))
    {
        const double a = std::fabs(x);
        if (a > 1.0) return yPositive ? INFINITY : 0.0;
        // std::pow would return 1 for a base of 1 or -1 with an infinite exponent; here it is NaN.
        if (a == 1.0) return nan;
        return yPositive ? 0.0 : INFINITY;
    }
    if (x == INFINITY) return yPositive ? INFINITY : 0.0;
    if (x == -INFINITY)
    {
        if (yPositive) return odd ? -INFINITY : INFINITY;
        return odd ? -0.0 : 0.0;
    }
    // Both zeros compare equal to 0.0, so the sign bit separates them: -0.0 to the power -3 gives
    // -INFINITY below, +0.0 gives INFINITY.
    if (x == 0.0 && !std::signbit(x)) return yPositive ? 0.0 : INFINITY;
    if (x == 0.0)
    {
        if (yPositive) return odd ? -0.0 : 0.0;
        return odd ? -INFINITY : INFINITY;
    }
    if (x < 0.0 && !integer) return nan;
    return std::pow(x, y);
}

void F_JS_Math_pow(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (argc < 2 || !args)
    {
        SetReal(result, JS_NaN());
        return;
    }
    // The exponent is converted first.
    double y = 0.0, x = 0.0;
    // If the exponent fails to convert, the base is never converted.
    if (!Number(&args[1], &y) || !Number(&args[0], &x)) return;
    SetReal(result, Power(x, y));
}

void F_JS_Math_random(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    SetReal(result, Random_Real(32767.0));
}
} // namespace

// Fills the object first and attaches it to GlobalObject last, so GlobalObject must exist before
// this runs.
void JS_Math_Init()
{
    ScriptValue mathValue;
    TBObjectBase* math = JS_NewPlainObject(&mathValue);
    math->className = "Math";
    const struct
    {
        const char* name;
        // Bit patterns fix each constant exactly, with no decimal literal to round.
        uint64_t bits;
    } constants[] = {
        {"E", 0x4005BF0A8B145769ull},       {"LN10", 0x40026BB1BBB55516ull},   {"LN2", 0x3FE62E42FEFA39EFull},
        {"LOG2E", 0x3FF71547652B82FEull},   {"LOG10E", 0x3FDBCB7B1526E50Eull}, {"PI", 0x400921FB54442D18ull},
        {"SQRT1_2", 0x3FE6A09E667F3BCDull}, {"SQRT2", 0x3FF6A09E667F3BCDull},
    };
    for (const auto& c : constants)
        math->AddReal(c.name, Bits(c.bits), 0);
    const JS_BuiltinMethod functions[] = {
        {"abs", OneArgument<Abs>},     {"acos", OneArgument<Acos>},   {"asin", OneArgument<Asin>},
        {"atan", OneArgument<Atan>},   {"atan2", F_JS_Math_atan2},    {"ceil", OneArgument<Ceil>},
        {"cos", OneArgument<Cos>},     {"exp", OneArgument<Exp>},     {"floor", OneArgument<Floor>},
        {"log", OneArgument<Log>},     {"max", F_JS_Math_max},        {"min", F_JS_Math_min},
        {"pow", F_JS_Math_pow},        {"random", F_JS_Math_random},  {"round", OneArgument<Round>},
        {"sin", OneArgument<Sin>},     {"sqrt", OneArgument<Sqrt>},   {"tan", OneArgument<Tan>},
    };
    JS_AddBuiltinMethods(math, functions, 0);
    GlobalObject->AddObject("Math", math, 0);
}
