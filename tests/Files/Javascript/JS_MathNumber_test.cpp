// The Math object and Number objects of a load with the object runtime: round to even, the
// signed zeros of max and min, pow's special cases, random's range, fixed constants, and the
// radix, fixed, exponent and precision texts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "Files/Javascript/JS_Standard.h"
#include "tests/support/TestStandardObjects.h"

namespace
{
// Calls the script-visible Math functions and Number methods and compares their results with fixed
// values, bit for bit where the sign of a zero matters. MathCall looks the function up on the
// global Math object for each call, while NumberText wraps a double in a Number object, calls a
// method on it by name and reads the text of the result. Both helpers assume the call succeeds, so
// a case that expects an error makes the call directly and then reads the exception text with
// TakeException.
class MathAndNumber : public StandardObjectsTest
{
  protected:
    // Reads only the real field and never looks at the kind of the result. A call that may give
    // undefined has to go through Call instead, as the no-number test does.
    double MathCall(const char* name, std::vector<ScriptValue> args)
    {
        return Call(Member("Math", name), nullptr, std::move(args)).real;
    }
    ScriptValue Number(double d)
    {
        ScriptValue n;
        JS_NewNumberObject(&n, d);
        return n;
    }
    std::string NumberText(double d, const char* method, std::vector<ScriptValue> args = {})
    {
        return TextOf(CallOn(Number(d), method, std::move(args)));
    }
};

// With == the two zeros would be equal, so a wrong sign would pass. Comparing bytes also makes NaN
// match only the same NaN pattern, which is why expected NaNs are tested with std::isnan instead.
bool SameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}
} // namespace

TEST_F(MathAndNumber, RoundGoesToEvenWithinTheInt32Range)
{
    const struct
    {
        // Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. -0.4 must give +0.0, not
        // -0.0. 3e9 is above 2147483647 and gives 0, while 2147483647.4 still rounds to the
        // largest int32.
        double x, expected;
    } cases[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {0.5, 0}, {-0.4, 0.0}, {3e9, 0}, {2147483647.4, 2147483647}};
    for (const auto& c : cases)
    {
        const double r = MathCall("round", {Real(c.x)});
        EXPECT_TRUE(SameBits(r, c.expected)) << c.x << " gave " << r;
    }
    // NaN gives 0 here, where the other functions tested below pass NaN on.
    EXPECT_EQ(MathCall("round", {Real(std::nan(""))}), 0.0);
}

TEST_F(MathAndNumber, MaxAndMinKeepTheEarlierZero)
{
    // With no arguments each function gives the value that any number would replace: -Infinity for
    // max, Infinity for min.
    EXPECT_EQ(MathCall("max", {}), -INFINITY);
    EXPECT_EQ(MathCall("min", {}), INFINITY);
    // The NaN stands in the middle, so the 3 after it must not replace it.
    EXPECT_TRUE(std::isnan(MathCall("max", {Real(1), Real(std::nan("")), Real(3)})));
    // The two zeros compare equal, so a later one does not replace an earlier one: max(-0, 0)
    // stays -0 and max(0, -0) stays 0. ECMAScript itself ranks +0 above -0.
    EXPECT_TRUE(SameBits(MathCall("max", {Real(-0.0), Real(0.0)}), -0.0));
    EXPECT_TRUE(SameBits(MathCall("max", {Real(0.0), Real(-0.0)}), 0.0));
    EXPECT_TRUE(SameBits(MathCall("min", {Real(0.0), Real(-0.0)}), 0.0));
}

TEST_F(MathAndNumber, PowSpecialCases)
{
    const double nan = std::nan("");
    const struct
    {
        // Several rows differ from C's pow: 1 to an infinite power is NaN, not 1, and -2 to the
        // power 4294967296 (2^32) is NaN, not an overflow to infinity. The double nearest 1/3 is
        // no integer, so -8 to that power is NaN and not -2. -0 to the odd power -3 keeps the sign
        // and gives -Infinity.
        double x, y, expected;
    } cases[] = {{nan, 0, 1},          {1, INFINITY, nan},        {-8, 1.0 / 3, nan}, {-INFINITY, 3, -INFINITY},
                 {-0.0, -3, -INFINITY}, {-2, 2, 4},               {-2, 4294967296.0, nan},
                 // An infinite exponent on a base inside (-1, 1), and on one outside it.
                 {0.5, -INFINITY, INFINITY}, {-0.5, INFINITY, 0},  {2, -INFINITY, 0},
                 // -Infinity to a negative power: a zero whose sign is the exponent's oddness.
                 {-INFINITY, -3, -0.0},  {-INFINITY, -2, 0.0},     {-INFINITY, 2, INFINITY}};
    for (const auto& c : cases)
    {
        const double r = MathCall("pow", {Real(c.x), Real(c.y)});
        // NaN has many bit patterns, so these rows ask only for some NaN.
        if (std::isnan(c.expected))
            EXPECT_TRUE(std::isnan(r)) << c.x << "^" << c.y;
        else
            EXPECT_TRUE(SameBits(r, c.expected)) << c.x << "^" << c.y << " gave " << r;
    }
    // An argument that is not given counts as no number, so the result is NaN rather than the
    // result for 0.
    EXPECT_TRUE(std::isnan(MathCall("atan2", {Real(1)})));
    EXPECT_TRUE(std::isnan(MathCall("pow", {Real(2)})));
    EXPECT_TRUE(std::isnan(MathCall("abs", {})));
}

TEST_F(MathAndNumber, OneArgumentFunctionsGiveTheirOwnResults)
{
    const double nan = std::nan("");
    // Results are compared by bits, so abs(-0) must lose its sign while asin, floor, sin and sqrt
    // keep it, and ceil(-0.5) gives -0. The tangent row takes its expected value from std::tan,
    // because M_PI / 4 is only near a quarter of pi and the tangent need not be exactly 1.
    const struct
    {
        const char* name;
        double x, expected;
    } cases[] = {
        {"abs", -2.5, 2.5},       {"abs", -0.0, 0.0},       {"abs", -INFINITY, INFINITY},
        {"acos", 1, 0},           {"acos", -1, M_PI},       {"acos", 2, nan},
        {"asin", 1, M_PI / 2},    {"asin", -0.0, -0.0},     {"atan", 1, M_PI / 4},
        {"atan", -INFINITY, -M_PI / 2},
        {"ceil", 1.2, 2},         {"ceil", -1.5, -1},       {"ceil", -0.5, -0.0},
        {"cos", 0, 1},            {"cos", M_PI, -1},
        {"exp", 0, 1},            {"exp", 1, M_E},          {"exp", -INFINITY, 0},
        {"floor", 1.8, 1},        {"floor", -1.2, -2},      {"floor", -0.0, -0.0},
        {"log", 1, 0},            {"log", M_E, 1},          {"log", 0, -INFINITY},
        {"log", -1, nan},
        {"sin", 0, 0},            {"sin", M_PI / 2, 1},     {"sin", -0.0, -0.0},
        {"sqrt", 9, 3},           {"sqrt", -1, nan},        {"sqrt", -0.0, -0.0},
        {"tan", 0, 0},            {"tan", M_PI / 4, std::tan(M_PI / 4)},
    };
    for (const auto& c : cases)
    {
        const double r = MathCall(c.name, {Real(c.x)});
        if (std::isnan(c.expected))
            EXPECT_TRUE(std::isnan(r)) << c.name << "(" << c.x << ") gave " << r;
        else
            EXPECT_TRUE(SameBits(r, c.expected)) << c.name << "(" << c.x << ") gave " << r;
    }
    // The argument is converted as a number first: a text, a bool, null.
    EXPECT_EQ(MathCall("sqrt", {Text("16")}), 4.0);
    // true converts to 1 and null to 0, so the second call is cos(0) = 1.
    EXPECT_EQ(MathCall("floor", {Bool(true)}), 1.0);
    EXPECT_EQ(MathCall("cos", {Null()}), 1.0);
}

TEST_F(MathAndNumber, Atan2TakesYThenX)
{
    // Y = 1 and x = 0 give pi/2; with the arguments swapped the angle would be 0. The (1, 1) case
    // below cannot tell the two orders apart.
    EXPECT_TRUE(SameBits(MathCall("atan2", {Real(1), Real(0)}), M_PI / 2));
    EXPECT_TRUE(SameBits(MathCall("atan2", {Real(0), Real(-1)}), M_PI));
    EXPECT_TRUE(SameBits(MathCall("atan2", {Real(-0.0), Real(1)}), -0.0));
    EXPECT_TRUE(SameBits(MathCall("atan2", {Real(1), Real(1)}), M_PI / 4));
    EXPECT_TRUE(SameBits(MathCall("atan2", {Text("-1"), Real(0)}), -M_PI / 2));
    EXPECT_TRUE(std::isnan(MathCall("atan2", {})));
}

TEST_F(MathAndNumber, AnArgumentWithoutANumberThrowsNoMessage)
{
    // An object without valueOf or toString gives no primitive: every function that converts
    // it throws TypeError "NoMessage" and gives no result.
    const ScriptValue noNumber = Call(Member("Object", "create"), nullptr, {Null()});
    // The two-argument functions get the object in either position, so the conversion of both
    // arguments is checked. For max it comes after a valid number, which must not survive as the
    // result.
    const struct
    {
        const char* name;
        std::vector<ScriptValue> args;
    } cases[] = {
        {"abs", {noNumber}},
        {"floor", {noNumber}},
        {"atan2", {noNumber, Real(1)}},
        {"atan2", {Real(1), noNumber}},
        {"pow", {Real(2), noNumber}},
        {"pow", {noNumber, Real(2)}},
        {"max", {Real(1), noNumber}},
        {"min", {noNumber}},
    };
    for (const auto& c : cases)
    {
        // The whole value is kept because its kind matters here: the real field alone could not
        // show that the result is undefined.
        const ScriptValue r = Call(Member("Math", c.name), nullptr, c.args);
        EXPECT_EQ(TakeException(), "TypeError: NoMessage") << c.name;
        EXPECT_TRUE(r.Is(ValueKind::Undefined)) << c.name << " gave kind " << r.kind;
    }
}

TEST_F(MathAndNumber, RandomStaysInItsRangeAndConstantsStay)
{
    // The range is 0 up to but not including 32767, not the 0 to 1 of standard script. A thousand
    // draws can show a value outside the range but cannot prove there is none.
    for (int i = 0; i < 1000; ++i)
    {
        const double r = MathCall("random", {});
        ASSERT_GE(r, 0.0);
        ASSERT_LT(r, 32767.0);
    }
    const ScriptValue three = Real(3);
    // The last argument is the throw flag. With false the write to the read-only constant is
    // dropped quietly, and the read below still finds the old value.
    JS_Put(Global("Math").obj, &three, "PI", false);
    EXPECT_EQ(Member("Math", "PI").real, 3.141592653589793);
    const ScriptValue max = Member("Number", "MAX_VALUE");
    // The limits are compared as bit patterns, so no rounding in printing or parsing can hide a
    // difference. This one is the largest finite double, about 1.798e308.
    uint64_t bits;
    std::memcpy(&bits, &max.real, sizeof bits);
    EXPECT_EQ(bits, 0x7FEFFFFFFFFFFFFFull);
    const ScriptValue min = Member("Number", "MIN_VALUE");
    std::memcpy(&bits, &min.real, sizeof bits);
    // The pattern 1 is the smallest subnormal, about 4.9e-324, and not the smallest normal double
    // that DBL_MIN names.
    EXPECT_EQ(bits, 0x0000000000000001ull);
}

TEST_F(MathAndNumber, RadixTexts)
{
    EXPECT_EQ(NumberText(255, "toString", {Real(16)}), "ff");
    EXPECT_EQ(NumberText(255, "toString", {Real(2)}), "11111111");
    EXPECT_EQ(NumberText(-255, "toString", {Real(16)}), "-ff");
    // One half is one digit in base 2, so the text ends there.
    EXPECT_EQ(NumberText(0.5, "toString", {Real(2)}), "0.1");
    EXPECT_EQ(NumberText(-0.5, "toString", {Real(2)}), "-0.1");
    EXPECT_EQ(NumberText(6, "toString", {Real(2)}), "110");
    EXPECT_EQ(NumberText(35, "toString", {Real(36)}), "z");
    EXPECT_EQ(NumberText(1.1, "toString", {Real(10)}), "1.1");
    EXPECT_EQ(NumberText(-1.5, "toString", {Real(2)}), "-1.1");
    // 3.75 is 3 + 12/16, and the digit for 12 is c.
    EXPECT_EQ(NumberText(3.75, "toString", {Real(16)}), "3.c");
    // With a second argument present the radix is not applied: 10 in base 16 would be "a", but the
    // text stays decimal.
    EXPECT_EQ(NumberText(10, "toString", {Real(16), Real(0)}), "10");
    EXPECT_EQ(NumberText(INFINITY, "toString", {Real(2)}), "Infinity");
    // One half in base 3 is 0.111... without end, so the length limit stops it: "0." and 1277
    // digits make 1279 characters.
    const std::string third = NumberText(0.5, "toString", {Real(3)});
    EXPECT_EQ(third.size(), 1279u);
    EXPECT_EQ(third.substr(0, 4), "0.11");
    CallOn(Number(10), "toString", {Real(1)});
    EXPECT_EQ(TakeException(), "RangeError: Number.prototype.toString radix must be between 2 and 36 inclusive.");
}

TEST_F(MathAndNumber, FixedExponentAndPrecisionTexts)
{
    EXPECT_EQ(NumberText(1.5, "toFixed", {Real(2)}), "1.50");
    // From 1e21 on a positive number leaves the fixed form, but -1e21 is still written out with
    // its fraction digits.
    EXPECT_EQ(NumberText(1e21, "toFixed", {Real(2)}), "1e+21");
    EXPECT_EQ(NumberText(-1e21, "toFixed", {Real(2)}), "-1000000000000000000000.00");
    EXPECT_EQ(NumberText(1, "toFixed"), "1");
    // 20 is the largest count accepted; 21 below throws.
    EXPECT_EQ(NumberText(1, "toFixed", {Real(20)}), "1.00000000000000000000");
    CallOn(Number(1), "toFixed", {Real(21)});
    EXPECT_EQ(TakeException(), "RangeError: Number.prototype.toFixed fraction digits should be >= 1 and <= 20");
    // Without a count the digits needed for the value are written, and the exponent has at least
    // two digits, as in C's %e.
    EXPECT_EQ(NumberText(123.456, "toExponential"), "1.23456e+02");
    EXPECT_EQ(NumberText(123.456, "toExponential", {Real(0)}), "1e+02");
    EXPECT_EQ(NumberText(0, "toExponential", {Real(2)}), "0.00e+00");
    EXPECT_EQ(NumberText(1, "toExponential", {Real(20)}), "1.00000000000000000000e+00");
    // 123 has decimal exponent 2. With precision 1 or 2 that is not below the precision, so the
    // exponent form is used; with precision 3, as for 100 below, the plain form fits.
    EXPECT_EQ(NumberText(123, "toPrecision", {Real(1)}), "1e+02");
    EXPECT_EQ(NumberText(1e21, "toPrecision", {Real(5)}), "1e+21");
    EXPECT_EQ(NumberText(123, "toPrecision", {Real(2)}), "1.2e+02");
    EXPECT_EQ(NumberText(5, "toPrecision", {Real(3)}), "5.00");
    // The minus sign takes up one of the places: 5 gets three digits and -5 only two.
    EXPECT_EQ(NumberText(-5, "toPrecision", {Real(3)}), "-5.0");
    EXPECT_EQ(NumberText(100, "toPrecision", {Real(3)}), "100");
    EXPECT_EQ(NumberText(123, "toPrecision"), "123");
    CallOn(Number(1), "toPrecision", {Real(0)});
    EXPECT_EQ(TakeException(), "RangeError: Number.prototype.toPrecision fraction digits should be > 1 and <= 20");
}

TEST_F(MathAndNumber, NumberCallsConstructionAndTheClassCheck)
{
    // SameBits also rules out -0 for the call without arguments.
    EXPECT_TRUE(SameBits(Call(Global("Number"), nullptr, {}).real, 0.0));
    EXPECT_EQ(Call(Global("Number"), nullptr, {Text("12")}).real, 12);
    const ScriptValue five = New(Global("Number"), {Real(5)});
    ASSERT_TRUE(five.Is(ValueKind::Object));
    EXPECT_STREQ(five.obj->className, "Number");
    EXPECT_EQ(CallOn(five, "valueOf").real, 5);
    // The prototype is itself a Number object and holds 0.
    EXPECT_EQ(CallOn(ObjectValue(JS_NumberPrototype), "valueOf").real, 0);
    ScriptValue boolean;
    JS_NewBooleanObject(&boolean, true);
    // toFixed is taken from the Number prototype but called on a Boolean object. The method must
    // reject the foreign class instead of using the primitive inside it.
    Call(Get(ObjectValue(JS_NumberPrototype), "toFixed"), boolean.obj);
    EXPECT_EQ(TakeException(), "TypeError: NoMessage");
}
