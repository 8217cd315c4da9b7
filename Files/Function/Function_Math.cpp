// Function_Math: the numeric, random and geometric built-ins, the direct entry points for
// compiled code, and the registration of the whole module (numbers, text, arrays, types).
#include "Files/Function/Function_Math.h"

#include <cmath>
#include <cstdint>

#include "Files/Base/Common.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Support/Support_Error.h"

// Every built-in below has this one signature, so a single table can hold them all. The ones with
// a fixed argument count start by asking Function_ArgsPassed and, on false, return without
// touching the result. The F_ prefix keeps names such as F_sin and F_floor apart from the library
// functions they call.
#define MATH_BUILTIN(name)                                                                                   \
    void F_##name([[maybe_unused]] ScriptValue* result, [[maybe_unused]] CInstance* self, [[maybe_unused]] CInstance* other,   \
                  [[maybe_unused]] int argc, [[maybe_unused]] ScriptValue* args)

namespace
{
// pi rounded to float, the constant of every degree conversion.
constexpr float PI_F = 3.1415927f;
// The exact double value of PI_F, so that conversions done in double use the same constant as
// those done in float.
constexpr double PI_AS_FLOAT = 3.1415927410125732;
// Trigonometric results below this magnitude (after rounding to float) become exactly 0.
constexpr float SNAP_F = 1e-5f;
// This one measures the distance from a whole number, where SNAP_F measures the distance from
// zero.
constexpr float LENGTHDIR_SNAP_F = 1e-4f;
// median sorts its reals here; longer argument lists are sorted in a heap block.
constexpr int MEDIAN_STACK = 64;

// The getters with the common case (a real argument) inline: the hot built-ins run every step.
// Each built-in reads its arguments first to last, each into its own variable, so that a
// wrong kind is reported for the first bad argument and object conversions run in order.
inline double GetReal(const ScriptValue* args, int n)
{
    return args[n].kind == static_cast<uint32_t>(ValueKind::Real) ? args[n].real : Arg_GetReal(args, n);
}
// Narrowing happens here, before any arithmetic, so precision beyond float is already gone:
// 16777217 arrives as 16777216.
inline float GetFloat(const ScriptValue* args, int n)
{
    return args[n].kind == static_cast<uint32_t>(ValueKind::Real) ? static_cast<float>(args[n].real)
                                                                  : Arg_GetFloat(args, n);
}

void SetReal(ScriptValue* result, double d)
{
    // A result slot may still hold a value that owns storage. It has to be released before the
    // real overwrites the payload, or the only reference to that storage is lost.
    if (result->IsOwningKind()) ScriptValue::Free(result);
    ScriptValue_SetReal(result, d);
}

// Control comes back to the caller, so callers still write a result of 0 and return.
void ReportError(const char* text) { Error_ReportAction(text, false); }

// ---- The single-precision pipeline ----------------------------------------------------------

float Snap(float g) { return std::fabs(g) < SNAP_F ? 0.0f : g; }
float DegToRadF(float degrees)
{
    // The product is stored as a float before the division, so it is rounded twice. Merging the
    // steps or working in double would change the last bits of the trigonometric results.
    float r = degrees * PI_F;
    return r / 180.0f;
}
float RadToDegF(float radians)
{
    float r = radians * 180.0f;
    return r / PI_F;
}
// A double library function applied to the float widened, rounded back to float.
float OfFloat(double (*f)(double), float x) { return static_cast<float>(f(static_cast<double>(x))); }

// Widening adds no precision: a float 0.1 is stored as about 0.10000000149.
void SetFloat(ScriptValue* result, float g) { SetReal(result, static_cast<double>(g)); }

// sin, cos, tan of a radian or degree argument.
void Trig(ScriptValue* result, ScriptValue* args, double (*f)(double), bool degrees)
{
    // For dsin(180) the radian value is pi only to float precision, so the sine is around 1e-7 in
    // size, not 0. Snap turns that into exactly 0, which scripts can compare against.
    float x = GetFloat(args, 0);
    if (degrees) x = DegToRadF(x);
    SetFloat(result, Snap(OfFloat(f, x)));
}

// arcsin and arccos: the argument (as a float) must lie in [-1, 1].
void InverseTrig(ScriptValue* result, ScriptValue* args, double (*f)(double), bool degrees, const char* error)
{
    float x = GetFloat(args, 0);
    // Written as a negated range test so that NaN, which fails both comparisons, also takes the
    // error path. The test sees the rounded float, so 1.00000001 counts as 1 and is accepted.
    if (!(x >= -1.0f && x <= 1.0f))
    {
        ReportError(error);
        SetReal(result, 0.0);
        return;
    }
    float g = OfFloat(f, x);
    // The conversion comes before the snap, so the threshold applies in the unit returned:
    // arcsin(0.000001) becomes 0, while darcsin(0.000001) is about 0.0000573 and survives.
    if (degrees) g = RadToDegF(g);
    SetFloat(result, Snap(g));
}

// Takes a finished angle, not the arguments, because the callers differ in using atan or atan2.
// There is no domain check, as the arctangent accepts every real.
void InverseTan(ScriptValue* result, float g, bool degrees)
{
    if (degrees) g = RadToDegF(g);
    SetFloat(result, Snap(g));
}

// ---- min, max and friends -------------------------------------------------------------------

// Copies the winning argument (its kind, flags and payload) into the result.
template <typename Arg, bool Greater> void Extreme(ScriptValue* result, int argc, Arg arg)
{
    // The arguments are reached through arg(i), which lets one body serve both a contiguous array
    // and an array of pointers.
    if (argc <= 0)
    {
        SetReal(result, 0.0);
        return;
    }
    // The result takes the first argument before the others are read, so it must not be the same
    // object as a later argument.
    ScriptValue::Assign(result, arg(0));
    double best = GetReal(arg(0), 0);
    for (int i = 1; i < argc; ++i)
    {
        double v = GetReal(arg(i), 0);
        // The comparison is strict, so the earliest of equal arguments wins. It is also false for
        // NaN: a leading NaN stays the result, while a later one is passed over, so max(3, NaN, 5)
        // gives 5.
        if (Greater ? v > best : v < best)
        {
            ScriptValue::Assign(result, arg(i));
            best = v;
        }
    }
}

// A random number below the magnitude m (m > 0): two draws, low word first, as 63 bits.
uint64_t RandomBelow(uint64_t m)
{
    // The draws are separate statements because their order decides the result for a given seed,
    // and inside one expression that order would not be guaranteed. With lo 5 and hi 1, x is
    // 4294967301, and m 10 gives 1. An m of 0 would divide by zero, so callers rule it out first.
    uint64_t lo = Random_Next();
    uint64_t hi = Random_Next();
    uint64_t x = ((hi & 0x7FFFFFFFu) << 32) | lo;
    return x % m;
}

// The negation is done unsigned because the lowest 64-bit integer has no positive signed
// counterpart; here it yields 2^63.
uint64_t Magnitude(int64_t n) { return n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n); }

// Angles run counter-clockwise from the right with y growing downwards, so a target below (dy
// above 0) is at 270. Vertical directions are answered without atan2 to keep 90 and 270 exact, and
// two equal points give 0.
float PointDirection(float x1, float y1, float x2, float y2)
{
    float dx = x2 - x1;
    float dy = y2 - y1;
    if (dx == 0.0f)
    {
        if (dy > 0.0f) return 270.0f;
        if (dy < 0.0f) return 90.0f;
        return 0.0f;
    }
    float h = static_cast<float>(std::atan2(static_cast<double>(dy), static_cast<double>(dx)));
    h = RadToDegF(h);
    // atan2 gives a signed angle that grows towards positive y, the opposite turn, so it is
    // flipped. From (0,0) to (1,1) h is 45 and the result 315; to (1,-1) h is -45 and the result
    // 45.
    return h <= 0.0f ? -h : 360.0f - h;
}

// Shared by lengthdir_x and lengthdir_y: values within 1e-4 of a whole number become it.
double LengthdirSnap(float r)
{
    double whole = 0.0;
    // modf cuts towards zero and the fraction keeps the sign of r, hence the fabs. 3.00005 becomes
    // 3, while 2.99995 has the fraction 0.99995 and is returned as it is.
    double fraction = std::modf(static_cast<double>(r), &whole);
    return std::fabs(fraction) < static_cast<double>(LENGTHDIR_SNAP_F) ? whole : static_cast<double>(r);
}

// The squared length; callers take the root through OfFloat. The sum is built in float, so
// components beyond about 1.8e19 overflow to infinity when squared.
float Length2(float x, float y)
{
    float s = x * x;
    s = s + y * y;
    return s;
}
float Length3(float x, float y, float z)
{
    // Starting from Length2 fixes the order of the additions, and with it the rounding: x and y
    // first, then z.
    float s = Length2(x, y);
    s = s + z * z;
    return s;
}
} // namespace

// ---- Direct entry points ----------------------------------------------------------------------

double Math_Abs(double x) { return std::fabs(x); }

// Works in double throughout, unlike the cos built-in, which rounds its argument and result to
// float. Only the snap threshold is shared, so the last digits of the two can differ.
double Math_Cos(double radians)
{
    double c = std::cos(radians);
    return std::fabs(c) < static_cast<double>(SNAP_F) ? 0.0 : c;
}

// The degtorad built-in goes through here too. Because the constant is pi as a float, 180 gives
// about 3.14159274, not 3.14159265.
double Math_DegToRad(double degrees) { return degrees * PI_AS_FLOAT / 180.0; }

ScriptValue* Math_MaxValue(ScriptValue* result, int argc, ScriptValue** args)
{
    // These arguments come as pointers to values, while the min and max built-ins get the values
    // side by side; the lambda hides that difference from Extreme.
    auto at = [args](int i) { return args[i]; };
    Extreme<decltype(at), true>(result, argc, at);
    return result;
}

ScriptValue* Math_MinValue(ScriptValue* result, int argc, ScriptValue** args)
{
    auto at = [args](int i) { return args[i]; };
    Extreme<decltype(at), false>(result, argc, at);
    return result;
}

float Math_PointDirection(float x1, float y1, float x2, float y2) { return PointDirection(x1, y1, x2, y2); }

// The bounds may come in either order: for (10, 2) and a draw of 0.25 the result is 0.25 * 8 + 2 =
// 4.
double Math_RandomRange(double a, double b) { return Random_Real(1.0) * std::fabs(b - a) + std::fmin(a, b); }

// The bound itself is excluded: n = 5 gives 0 to 4 and n = -5 gives -4 to 0. A zero n returns
// before any draw, so it leaves the generator where it was.
int64_t Random_Int64(int64_t n)
{
    uint64_t m = Magnitude(n);
    if (m == 0) return 0;
    uint64_t r = RandomBelow(m);
    return n >= 0 ? static_cast<int64_t>(r) : -static_cast<int64_t>(r);
}

int Math_CompareReals(const double* a, const double* b)
{
    // The sign of the difference decides. If either value is NaN, or both are the same infinity,
    // the difference is NaN and fails both tests, giving 1. Sorting code must therefore not rely
    // on a consistent order.
    double d = *a - *b;
    if (d == 0.0) return 0;
    return d < 0.0 ? -1 : 1;
}

// ---- Random numbers -------------------------------------------------------------------------

MATH_BUILTIN(random)
{
    if (Function_ArgsPassed(argc, 1)) SetReal(result, Random_Real(1.0) * GetReal(args, 0));
}

MATH_BUILTIN(random_range)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    // Declarators in one statement are evaluated left to right, which keeps the reading order;
    // passing the two GetReal calls directly as function arguments would not guarantee it.
    double a = GetReal(args, 0), b = GetReal(args, 1);
    SetReal(result, Math_RandomRange(a, b));
}

MATH_BUILTIN(irandom)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    int64_t n = Arg_GetInt64(args, 0);
    // 0..n inclusive (n..0 for a negative n); the magnitude one above n is taken unsigned so
    // that the ends of the 64-bit range cannot overflow.
    uint64_t m = Magnitude(n) + 1;
    // For irandom(3) m is 4 and r runs from 0 to 3; irandom(-3) uses the same m and has its sign
    // applied below.
    uint64_t r = m == 0 ? RandomBelow(UINT64_MAX) : RandomBelow(m);
    // The sign goes on the integer (below 2^63), so a draw of 0 is the plain 0, not -0.
    auto drawn = static_cast<int64_t>(r);
    SetReal(result, static_cast<double>(n >= 0 ? drawn : -drawn));
}

MATH_BUILTIN(irandom_range)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    int64_t a = Arg_GetInt64(args, 0);
    int64_t b = Arg_GetInt64(args, 1);
    int64_t low = a < b ? a : b;
    int64_t high = a < b ? b : a;
    // Subtracting as unsigned gives the right span even where the signed difference would
    // overflow: -2 to 3 gives 5 + 1 = 6. Only the full 64-bit range wraps to 0.
    uint64_t m = static_cast<uint64_t>(high) - static_cast<uint64_t>(low) + 1;
    // The wrapped span of 0 cannot serve as a modulus, so the largest one takes its place.
    uint64_t r = m == 0 ? RandomBelow(UINT64_MAX) : RandomBelow(m);
    // The offset is added unsigned and then read back as signed: low -2 with r 5 gives 3. Going to
    // double rounds results beyond 2^53.
    SetReal(result, static_cast<double>(static_cast<int64_t>(static_cast<uint64_t>(low) + r)));
}

MATH_BUILTIN(random_use_old_version)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    // Only values above 0 turn the old version on; negative numbers turn it off like 0.
    Random_UseOldVersion(Arg_GetInt32(args, 0) > 0);
    SetReal(result, 0.0);
}

MATH_BUILTIN(random_set_seed)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    Random_SetSeed(Arg_GetUint32(args, 0));
    SetReal(result, 0.0);
}

MATH_BUILTIN(random_get_seed) { SetReal(result, static_cast<double>(Random_GetSeed())); }

MATH_BUILTIN(randomize)
{
    // The clock sum is folded to 32 bits: low and high words are added with wrap-around, then
    // mixed with the low word's two halves swapped. For 0x100020003 that is 0x00020004 ^ 0x2 ^
    // 0x00030000 = 0x00010006. The seed is also returned, so a script can record it.
    auto t = static_cast<uint64_t>(Timing_Time()) + static_cast<uint64_t>(Timing_StartCount());
    auto lo = static_cast<uint32_t>(t);
    auto hi = static_cast<uint32_t>(t >> 32);
    uint32_t seed = (lo + hi) ^ ((lo >> 16) & 0xFFFFu) ^ (lo << 16);
    Random_SetSeed(seed);
    SetReal(result, static_cast<double>(seed));
}

// ---- Arithmetic -------------------------------------------------------------------------------

MATH_BUILTIN(abs)
{
    if (Function_ArgsPassed(argc, 1)) SetReal(result, std::fabs(GetReal(args, 0)));
}

MATH_BUILTIN(round)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    // Halves go to the even neighbour (the default rounding mode), through a 64-bit integer.
    double r = std::nearbyint(GetReal(args, 0));
    // The fallback for NaN, infinities and anything outside 64 bits, where the cast would be
    // undefined. The upper bound is exclusive because 2^63 itself does not fit. Passing through an
    // integer also turns the -0 from round(-0.4) into a plain 0.
    int64_t i = INT64_MIN;
    if (r >= -9223372036854775808.0 && r < 9223372036854775808.0) i = static_cast<int64_t>(r);
    SetReal(result, static_cast<double>(i));
}

MATH_BUILTIN(floor)
{
    if (Function_ArgsPassed(argc, 1)) SetReal(result, std::floor(GetReal(args, 0)));
}
MATH_BUILTIN(ceil)
{
    if (Function_ArgsPassed(argc, 1)) SetReal(result, std::ceil(GetReal(args, 0)));
}

MATH_BUILTIN(sign)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    double a = GetReal(args, 0);
    double s = 1.0;
    // NaN is tested explicitly and counts as negative; without the test it would fail both
    // comparisons and come out as 1.
    if (std::isnan(a) || a < 0.0)
        s = -1.0;
    else if (a == 0.0)
        s = 0.0;
    SetReal(result, s);
}

MATH_BUILTIN(frac)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    double a = GetReal(args, 0);
    // Truncation is towards zero, so the fraction keeps the sign of the argument: frac(-2.75) is
    // -0.75.
    SetReal(result, a - std::trunc(a));
}

MATH_BUILTIN(sqrt)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    double a = GetReal(args, 0);
    // NaN is not below 0, so it passes this test and comes back as NaN with no error.
    if (a < 0.0)
    {
        ReportError("Cannot apply sqrt to negative number.");
        SetReal(result, 0.0);
        return;
    }
    SetReal(result, std::sqrt(a));
}

MATH_BUILTIN(sqr)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    double a = GetReal(args, 0);
    SetReal(result, a * a);
}

MATH_BUILTIN(exp)
{
    if (Function_ArgsPassed(argc, 1)) SetReal(result, std::exp(GetReal(args, 0)));
}
MATH_BUILTIN(ln)
{
    // There is no domain check as in sqrt: 0 gives negative infinity and a negative number gives
    // NaN. The other logarithms behave alike.
    if (Function_ArgsPassed(argc, 1)) SetReal(result, std::log(GetReal(args, 0)));
}
MATH_BUILTIN(log2)
{
    // A quotient of two rounded logarithms, so the last bits can differ from a direct base-2
    // logarithm.
    if (Function_ArgsPassed(argc, 1)) SetReal(result, std::log(GetReal(args, 0)) / std::log(2.0));
}
MATH_BUILTIN(log10)
{
    if (Function_ArgsPassed(argc, 1)) SetReal(result, std::log10(GetReal(args, 0)));
}
MATH_BUILTIN(logn)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    // The base comes first: logn(2, 8) is about 3. A base of 1 has logarithm 0 and so divides by
    // zero.
    double base = GetReal(args, 0), x = GetReal(args, 1);
    SetReal(result, std::log(x) / std::log(base));
}
MATH_BUILTIN(power)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    double a = GetReal(args, 0), b = GetReal(args, 1);
    SetReal(result, std::pow(a, b));
}

// ---- Trigonometry -----------------------------------------------------------------------------

MATH_BUILTIN(sin)
{
    // The parameter type of Trig selects the double overload of std::sin; the same holds for the
    // other functions passed this way.
    if (Function_ArgsPassed(argc, 1)) Trig(result, args, std::sin, false);
}
MATH_BUILTIN(cos)
{
    if (Function_ArgsPassed(argc, 1)) Trig(result, args, std::cos, false);
}
MATH_BUILTIN(tan)
{
    if (Function_ArgsPassed(argc, 1)) Trig(result, args, std::tan, false);
}
MATH_BUILTIN(dsin)
{
    if (Function_ArgsPassed(argc, 1)) Trig(result, args, std::sin, true);
}
MATH_BUILTIN(dcos)
{
    if (Function_ArgsPassed(argc, 1)) Trig(result, args, std::cos, true);
}
MATH_BUILTIN(dtan)
{
    if (Function_ArgsPassed(argc, 1)) Trig(result, args, std::tan, true);
}
MATH_BUILTIN(arcsin)
{
    if (Function_ArgsPassed(argc, 1))
        InverseTrig(result, args, std::asin, false, "Error in function arcsin().");
}
MATH_BUILTIN(arccos)
{
    if (Function_ArgsPassed(argc, 1))
        InverseTrig(result, args, std::acos, false, "Error in function arccos().");
}
MATH_BUILTIN(darcsin)
{
    if (Function_ArgsPassed(argc, 1))
        InverseTrig(result, args, std::asin, true, "Error in function arcsin().");
}
MATH_BUILTIN(darccos)
{
    if (Function_ArgsPassed(argc, 1))
        InverseTrig(result, args, std::acos, true, "Error in function arccos().");
}
MATH_BUILTIN(arctan)
{
    if (Function_ArgsPassed(argc, 1)) InverseTan(result, OfFloat(std::atan, GetFloat(args, 0)), false);
}
MATH_BUILTIN(darctan)
{
    if (Function_ArgsPassed(argc, 1)) InverseTan(result, OfFloat(std::atan, GetFloat(args, 0)), true);
}

MATH_BUILTIN(arctan2)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    float y = GetFloat(args, 0), x = GetFloat(args, 1);
    // y comes first, as in atan2. The vertical axis is not flipped here, unlike in
    // point_direction.
    InverseTan(result, static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x))), false);
}

MATH_BUILTIN(darctan2)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    float y = GetFloat(args, 0), x = GetFloat(args, 1);
    // The result stays signed: darctan2(-1, 0) is -90, not 270.
    InverseTan(result, static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x))), true);
}

MATH_BUILTIN(degtorad)
{
    if (Function_ArgsPassed(argc, 1)) SetReal(result, Math_DegToRad(GetReal(args, 0)));
}
MATH_BUILTIN(radtodeg)
{
    // Uses the same constant as degtorad, so one undoes the other up to rounding.
    if (Function_ArgsPassed(argc, 1)) SetReal(result, GetReal(args, 0) * 180.0 / PI_AS_FLOAT);
}

// ---- Statistics over the arguments --------------------------------------------------------------

MATH_BUILTIN(min)
{
    // argc is not checked here because Extreme answers an empty list with 0. min3 is registered on
    // this same function.
    auto at = [args](int i) { return &args[i]; };
    Extreme<decltype(at), false>(result, argc, at);
}

MATH_BUILTIN(max)
{
    auto at = [args](int i) { return &args[i]; };
    Extreme<decltype(at), true>(result, argc, at);
}

MATH_BUILTIN(mean)
{
    if (argc <= 0)
    {
        SetReal(result, 0.0);
        return;
    }
    double sum = 0.0;
    for (int i = 0; i < argc; ++i)
        sum += GetReal(args, i);
    // The sum is a double, so the division is too: mean(1, 2) is 1.5.
    SetReal(result, sum / argc);
}

MATH_BUILTIN(median)
{
    if (argc <= 0)
    {
        SetReal(result, 0.0);
        return;
    }
    double onStack[MEDIAN_STACK];
    double* values = onStack;
    void* block = nullptr;
    // Up to 64 values stay on the stack and block stays null. If the heap block cannot be had, the
    // result is 0 and no argument has been read.
    if (argc > MEDIAN_STACK)
    {
        block = CodeMain_Alloc(sizeof(double) * static_cast<size_t>(argc));
        if (!block)
        {
            SetReal(result, 0.0);
            return;
        }
        values = static_cast<double*>(block);
    }
    for (int i = 0; i < argc; ++i)
        values[i] = GetReal(args, i);
    // Insertion sort: argument lists are short, and it stays in bounds whatever the order
    // says about NaN.
    for (int i = 1; i < argc; ++i)
    {
        double v = values[i];
        int j = i;
        // Comparisons with NaN give 1, so a NaN being inserted moves to the front: 1, NaN, 2 ends
        // as NaN, 1, 2 and the median is 1. The test on j is what stops that walk at the start of
        // the array.
        while (j > 0 && Math_CompareReals(&values[j - 1], &v) > 0)
        {
            values[j] = values[j - 1];
            --j;
        }
        values[j] = v;
    }
    // An even count takes the upper of the two middle values without averaging: median(1, 2, 3, 4)
    // is values[2], which is 3. The value must be read before the block is freed.
    SetReal(result, values[argc / 2]);
    CodeMain_Free(block);
}

MATH_BUILTIN(choose)
{
    if (argc <= 0)
    {
        SetReal(result, 0.0);
        return;
    }
    auto drawn = static_cast<uint32_t>(Random_Int(argc));
    float f = 0.0f + static_cast<float>(static_cast<double>(drawn));
    auto k = static_cast<int64_t>(std::floor(f));
    // A float holds whole numbers exactly only up to 2^24, so a larger draw could round up to
    // argc. The clamp keeps the index inside the list.
    if (k >= argc || k < 0) k = argc - 1;
    // The whole value is assigned, not its number, so arguments of other kinds can be chosen too.
    ScriptValue::Assign(result, &args[k]);
}

MATH_BUILTIN(clamp)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    double x = GetReal(args, 0), lo = GetReal(args, 1), hi = GetReal(args, 2);
    // The lower bound is applied first, so the upper one wins when they are crossed: clamp(5, 10,
    // 0) goes to 10 and then to 0. A NaN x fails the comparison and becomes lo.
    double t = lo <= x ? x : lo;
    SetReal(result, t <= hi ? t : hi);
}

MATH_BUILTIN(lerp)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    double a = GetReal(args, 0), b = GetReal(args, 1), c = GetReal(args, 2);
    // The amount is not limited to 0..1, so it extrapolates: lerp(10, 20, 1.5) is 25.
    SetReal(result, a + (b - a) * c);
}

// ---- Geometry ---------------------------------------------------------------------------------

MATH_BUILTIN(point_distance)
{
    if (!Function_ArgsPassed(argc, 4)) return;
    float x1 = GetFloat(args, 0), y1 = GetFloat(args, 1), x2 = GetFloat(args, 2), y2 = GetFloat(args, 3);
    // The coordinates are subtracted as floats before squaring. Differences of 3 and 4 give 25 and
    // then 5.
    SetFloat(result, OfFloat(std::sqrt, Length2(x2 - x1, y2 - y1)));
}

MATH_BUILTIN(point_distance_3d)
{
    if (!Function_ArgsPassed(argc, 6)) return;
    float x1 = GetFloat(args, 0), y1 = GetFloat(args, 1), z1 = GetFloat(args, 2);
    float x2 = GetFloat(args, 3), y2 = GetFloat(args, 4), z2 = GetFloat(args, 5);
    SetFloat(result, OfFloat(std::sqrt, Length3(x2 - x1, y2 - y1, z2 - z1)));
}

MATH_BUILTIN(point_direction)
{
    if (!Function_ArgsPassed(argc, 4)) return;
    float x1 = GetFloat(args, 0), y1 = GetFloat(args, 1), x2 = GetFloat(args, 2), y2 = GetFloat(args, 3);
    SetFloat(result, PointDirection(x1, y1, x2, y2));
}

MATH_BUILTIN(lengthdir_x)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    float length = GetFloat(args, 0);
    // The cosine is not snapped by itself as in Trig; the snap is applied to the product. For
    // length 10 at 90 degrees the product is about -0.0000004 and becomes 0.
    float c = OfFloat(std::cos, DegToRadF(GetFloat(args, 1)));
    SetReal(result, LengthdirSnap(c * length));
}

MATH_BUILTIN(lengthdir_y)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    float length = GetFloat(args, 0);
    float s = OfFloat(std::sin, DegToRadF(GetFloat(args, 1)));
    // Negated because y grows downwards: length 10 at 90 degrees gives -10, which agrees with
    // point_direction calling upwards 90.
    SetReal(result, LengthdirSnap(-(s * length)));
}

MATH_BUILTIN(dot_product)
{
    if (!Function_ArgsPassed(argc, 4)) return;
    // The vectors are (a, b) and (c, d). This stays in double, while the normalised form works in
    // float.
    double a = GetReal(args, 0), b = GetReal(args, 1), c = GetReal(args, 2), d = GetReal(args, 3);
    SetReal(result, a * c + b * d);
}

MATH_BUILTIN(dot_product_3d)
{
    if (!Function_ArgsPassed(argc, 6)) return;
    double a = GetReal(args, 0), b = GetReal(args, 1), c = GetReal(args, 2);
    double d = GetReal(args, 3), e = GetReal(args, 4), f = GetReal(args, 5);
    SetReal(result, a * d + b * e + c * f);
}

MATH_BUILTIN(dot_product_normalised)
{
    if (!Function_ArgsPassed(argc, 4)) return;
    float a = GetFloat(args, 0), b = GetFloat(args, 1), c = GetFloat(args, 2), d = GetFloat(args, 3);
    float dot = a * c;
    dot = dot + b * d;
    // Each vector's length is rounded to float before they are multiplied. For (3, 4) with itself
    // this is 25 / (5 * 5) = 1. If either vector is zero, the quotient is 0 / 0, which is NaN.
    float lengths = OfFloat(std::sqrt, Length2(c, d)) * OfFloat(std::sqrt, Length2(a, b));
    SetFloat(result, dot / lengths);
}

MATH_BUILTIN(dot_product_3d_normalised)
{
    if (!Function_ArgsPassed(argc, 6)) return;
    float a = GetFloat(args, 0), b = GetFloat(args, 1), c = GetFloat(args, 2);
    float d = GetFloat(args, 3), e = GetFloat(args, 4), f = GetFloat(args, 5);
    float dot = a * d;
    dot = dot + b * e;
    dot = dot + c * f;
    float lengths = OfFloat(std::sqrt, Length3(d, e, f)) * OfFloat(std::sqrt, Length3(a, b, c));
    SetFloat(result, dot / lengths);
}

MATH_BUILTIN(angle_difference)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    float a = GetFloat(args, 0), b = GetFloat(args, 1);
    float d = a - b;
    // fmod keeps the sign, leaving d between -360 and 360. Adding 540 (360 + 180) makes it
    // positive, and the second fmod and the final subtraction bring it to -180 up to but not
    // including 180. For 10 and 350: -340, 200, 200, then 20. Angles exactly opposite give -180.
    d = static_cast<float>(std::fmod(static_cast<double>(d), 360.0));
    d = d + 540.0f;
    d = static_cast<float>(std::fmod(static_cast<double>(d), 360.0));
    SetFloat(result, d - 180.0f);
}

// ---- The comparison epsilon -------------------------------------------------------------------

MATH_BUILTIN(math_set_epsilon)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    double e = GetReal(args, 0);
    if (!(e >= 0.0 && e < 1.0)) return; // negative, 1 or more, NaN: ignored
    // An epsilon of 0 is stored as a tiny positive number, so math_get_epsilon reports that number
    // and not 0.
    MathEpsilon = e == 0.0 ? 0.00000000001 : e;
}

MATH_BUILTIN(math_get_epsilon) { SetReal(result, MathEpsilon); }

// Restores only the comparison tolerance; the random generator keeps its state.
void Function_Math_Reset() { MathEpsilon = 0.00001; }

// ---- Registration -----------------------------------------------------------------------------

void Function_Math_Register()
{
#define ROW BUILTIN_ROW
    // Each row pairs a script name with its function and argument count; -1 marks lists of varying
    // length, whose functions go by argc. Aliases such as randomise are spelled out because their
    // script name differs from the function's.
    static const BuiltinRow rows[] = {
        // Type tests.
        ROW(is_bool, 1), ROW(is_real, 1), ROW(is_string, 1), ROW(is_array, 1), ROW(is_undefined, 1),
        ROW(is_int32, 1), ROW(is_int64, 1), ROW(is_ptr, 1), ROW(is_vec3, 1), ROW(is_vec4, 1),
        ROW(is_matrix, 1), ROW(is_nan, 1), ROW(is_infinity, 1), ROW(typeof, 1),
        // Arrays.
        ROW(array_length_1d, 1), ROW(array_length_2d, 2), ROW(array_height_2d, 1), ROW(array_get, 2),
        ROW(array_set, 3), ROW(array_set_pre, 3), ROW(array_set_post, 3), ROW(array_get_2D, 3),
        ROW(array_set_2D, 4), ROW(array_set_2D_pre, 4), ROW(array_set_2D_post, 4), ROW(array_equals, 2),
        ROW(array_create, -1), ROW(array_copy, 5),
        // Random numbers.
        ROW(random, 1), ROW(random_range, 2), ROW(irandom, 1), ROW(irandom_range, 2),
        ROW(random_use_old_version, 1), ROW(random_set_seed, 1), ROW(random_get_seed, 0), ROW(randomize, 0),
        BuiltinRow{"randomise", F_randomize, 0},
        // Arithmetic and trigonometry.
        ROW(abs, 1), ROW(round, 1), ROW(floor, 1), ROW(ceil, 1), ROW(sign, 1), ROW(frac, 1), ROW(sqrt, 1),
        ROW(sqr, 1), ROW(exp, 1), ROW(ln, 1), ROW(log2, 1), ROW(log10, 1), ROW(sin, 1), ROW(cos, 1),
        ROW(tan, 1), ROW(arcsin, 1), ROW(arccos, 1), ROW(arctan, 1), ROW(arctan2, 2), ROW(dsin, 1),
        ROW(dcos, 1), ROW(dtan, 1), ROW(darcsin, 1), ROW(darccos, 1), ROW(darctan, 1), ROW(darctan2, 2),
        ROW(degtorad, 1), ROW(radtodeg, 1), ROW(power, 2), ROW(logn, 2), ROW(min, -1), ROW(max, -1),
        BuiltinRow{"min3", F_min, 3}, BuiltinRow{"max3", F_max, 3}, ROW(mean, -1), ROW(median, -1),
        ROW(choose, -1), ROW(clamp, 3), ROW(lerp, 3),
        // Conversions.
        ROW(real, 1), ROW(bool, 1), ROW(string, 1), ROW(int64, 1), ROW(ptr, 1),
        // Text.
        ROW(string_format, 3), ROW(chr, 1), ROW(ansi_char, 1), ROW(ord, 1), ROW(string_length, 1),
        ROW(string_pos, 2), ROW(string_copy, 3), ROW(string_char_at, 2), ROW(string_ord_at, 2),
        ROW(string_byte_length, 1), ROW(string_byte_at, 2), ROW(string_set_byte_at, 3), ROW(string_delete, 3),
        ROW(string_insert, 3), ROW(string_lower, 1), ROW(string_upper, 1), ROW(string_repeat, 2),
        ROW(string_letters, 1), ROW(string_digits, 1), ROW(string_lettersdigits, 1), ROW(string_replace, 3),
        ROW(string_replace_all, 3), ROW(string_count, 2), ROW(string_hash_to_newline, 1),
        // Geometry.
        ROW(point_distance, 4), ROW(point_direction, 4), ROW(lengthdir_x, 2), ROW(lengthdir_y, 2),
        ROW(point_distance_3d, 6), ROW(dot_product, 4), ROW(dot_product_normalised, 4),
        BuiltinRow{"dot_product_normalized", F_dot_product_normalised, 4}, ROW(dot_product_3d, 6),
        ROW(dot_product_3d_normalised, 6), BuiltinRow{"dot_product_3d_normalized", F_dot_product_3d_normalised, 6},
        // The comparison epsilon and angles.
        ROW(math_set_epsilon, 1), ROW(math_get_epsilon, 0), ROW(angle_difference, 2),
    };
#undef ROW
    // Adding or removing a row stops the build until this number is changed with it, which catches
    // accidental losses from the table.
    static_assert(sizeof rows / sizeof rows[0] == 119, "the module registers 119 rows");
    Function_AddRows(rows);
}
