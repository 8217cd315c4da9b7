// Number text and the conversions of the script-object runtime: the shortest round-trip
// digits with the runtime's layout, text to number, the integer forms, booleans, and objects
// converted through their valueOf and toString.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "Files/Code/Code_GC.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Javascript/JS_Convert.h"
#include "Files/Javascript/JS_Exception.h"
#include "tests/support/TestScriptObjects.h"

namespace
{
// Converts single values through the script runtime and compares the text, number or status that
// comes back, from plain numbers up to objects with their own valueOf and toString. The helpers
// Text, Number and Int32Of each build an input, convert it, expect status 0 and return a plain C++
// value, so the tests read as tables of cases. Tests that expect a failure call the conversion
// themselves. The object tests define native methods on plain objects and share a fixture that
// frees the script objects after each test.
std::string Text(double d)
{
    ScriptValue in, out;
    ScriptValue_SetReal(&in, d);
    ScriptValue_InitUnset(&out);
    EXPECT_EQ(JS_ToString(&out, &in), 0);
    std::string s = out.Is(ValueKind::String) ? ScriptValue_GetStringText(&out) : "<not a string>";
    ScriptValue_Release(&out);
    return s;
}

// Text that is no number still converts with status 0 and gives NaN, so the status check holds for
// every row of the grammar table.
double Number(const char* text)
{
    ScriptValue in, out;
    ScriptValue_MakeString(&in, text);
    ScriptValue_InitUnset(&out);
    EXPECT_EQ(JS_ToNumber(&out, &in), 0) << text;
    ScriptValue_Release(&in);
    return out.real;
}

// Both forms come back as a double, which holds the full range of int32 and of uint32 exactly.
double Int32Of(double d, bool unsignedForm = false)
{
    ScriptValue in, out;
    ScriptValue_SetReal(&in, d);
    ScriptValue_InitUnset(&out);
    EXPECT_EQ(unsignedForm ? JS_ToUint32(&out, &in) : JS_ToInt32(&out, &in), 0);
    return out.real;
}
} // namespace

TEST(JSNumberText, ShortestDigitsInTheRuntimesLayout)
{
    // Size alone does not choose the layout: 1e21 takes the exponent form, the larger 1.5e21 is
    // written out, and 1.2345e25 takes the exponent again. For small values 1e-6 is written out
    // and 1e-7 is not. -0 loses its sign.
    const struct
    {
        double value;
        const char* text;
    } cases[] = {
        {1.0 / 3.0, "0.3333333333333333"},
        {-2.5, "-2.5"},
        {0.1, "0.1"},
        {100, "100"},
        {12.5, "12.5"},
        {1e-6, "0.000001"},
        {1.5e-6, "0.0000015"},
        {1e-7, "1e-7"},
        {1.23e-18, "1.23e-18"},
        {1e21, "1e+21"},
        {1e22, "1e+22"},
        {1.5e21, "1500000000000000000000"},
        {1.2345e25, "1.2345e+25"},
        {5e-324, "5e-324"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
        {9007199254740992.0, "9007199254740992"},
        {-0.0, "0"},
        {JS_NaN(), "NaN"},
        {-INFINITY, "-Infinity"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text(c.value), c.text) << c.text;
    ScriptValue i;
    ScriptValue_SetInt32(&i, 42);
    ScriptValue out;
    JS_ToString(&out, &i);
    EXPECT_STREQ(ScriptValue_GetStringText(&out), "42");
    ScriptValue_Release(&out);
}

TEST(JSNumberText, AMillionRandomDoublesReadBackToThemselves)
{
    // The fixed seed gives the same doubles on every run, so a failure can be repeated.
    std::mt19937_64 random(20261219);
    char buffer[256];
    int mismatches = 0;
    for (int i = 0; i < 1000000; ++i)
    {
        // Random bits, not random values, spread the samples over all exponents, subnormals
        // included.
        uint64_t bits = random();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        // NaN and the infinities are no digits to read back, and -0 prints as "0", which would
        // read back with other bits.
        if (!std::isfinite(d) || d == 0.0) continue;
        ASSERT_NE(JS_FormatNumberShortest(buffer, &d, 0, sizeof buffer), nullptr);
        double back = std::strtod(buffer, nullptr);
        // The count goes up only when the bits differ. The first four failures print their text
        // and later ones are only counted, which keeps the log short.
        if (std::memcmp(&back, &d, sizeof d) != 0 && ++mismatches < 5) ADD_FAILURE() << buffer;
    }
    EXPECT_EQ(mismatches, 0);
    const double one = 1.0;
    EXPECT_EQ(JS_FormatNumberShortest(buffer, &one, 0, 9), nullptr); // under ten bytes: refused
}

TEST(JSNumberText, ADigitCountGivesThatManySignificantDigitsCorrectlyRounded)
{
    // The count is an upper limit, not a width: 0.1 has 55 significant digits in its exact value,
    // so asking for 60 adds no zeros. Places before the point are filled, so 123456 at two digits
    // is "120000".
    const struct
    {
        double value;
        int digits;
        const char* text;
    } cases[] = {
        {1.0 / 3.0, 3, "0.333"},
        {2.0 / 3.0, 2, "0.67"},
        {123456, 2, "120000"},
        {0.1, 17, "0.10000000000000001"},
        {0.1, 60, "0.1000000000000000055511151231257827021181583404541015625"},
        {-1.5, 40, "-1.5"},
    };
    char buffer[256];
    for (const auto& c : cases)
    {
        ASSERT_NE(JS_FormatNumberShortest(buffer, &c.value, c.digits, sizeof buffer), nullptr) << c.text;
        EXPECT_STREQ(buffer, c.text);
    }
}

TEST(JSConvert, TextToNumberGrammar)
{
    const struct
    {
        const char* text;
        // Outer spaces are dropped and empty text is 0, but "0x" without digits is NaN and
        // "infinity" must have its capital. Hex digits are taken as a signed 32-bit value, so
        // 0xFFFFFFFF is -1.
        double value; // NaN: the runtime's NaN
    } cases[] = {
        {" 12 ", 12}, {"", 0}, {"   ", 0}, {"12ab", NAN}, {"0x1A", 26}, {"0X1A", 26}, {"1X2", NAN}, {"0x", NAN},
        {"Infinity", INFINITY}, {"+Infinity", INFINITY}, {"-Infinity", -INFINITY}, {"infinity", NAN},
        {"-5", -5}, {".5", 0.5}, {"0xFFFFFFFF", -1},
    };
    for (const auto& c : cases)
    {
        const double got = Number(c.text);
        // NaN is unequal to itself, so EXPECT_EQ could not pass for these rows.
        if (std::isnan(c.value))
            EXPECT_TRUE(std::isnan(got)) << c.text;
        else
            EXPECT_EQ(got, c.value) << c.text;
    }
}

TEST(JSConvert, IntegerFormsAndBooleans)
{
    // 2^31 wraps to -2^31, and 2^32 - 1 wraps to -1. Fractions are cut toward zero.
    EXPECT_EQ(Int32Of(2147483648.0), -2147483648.0);
    EXPECT_EQ(Int32Of(4294967295.0), -1.0);
    EXPECT_EQ(Int32Of(-1.5), -1.0);
    // 1e20 gives 0, not its remainder modulo 2^32, which would be 1661992960.
    EXPECT_EQ(Int32Of(1e20), 0.0);
    EXPECT_EQ(Int32Of(JS_NaN()), 0.0);
    EXPECT_EQ(Int32Of(-1.0, true), 4294967295.0);
    ScriptValue v;
    ScriptValue_SetReal(&v, -2.7);
    // The result is a double, so an infinity passes through unchanged below.
    EXPECT_EQ(JS_ToInteger(&v), -2.0);
    ScriptValue_SetReal(&v, -INFINITY);
    EXPECT_EQ(JS_ToInteger(&v), -INFINITY);
    ScriptValue zero;
    ScriptValue_MakeString(&zero, "0");
    // Only the length of a text counts: "0" is true, and the empty text is false.
    EXPECT_TRUE(JS_ToBoolean(&zero));
    ScriptValue_Release(&zero);
    ScriptValue_MakeString(&zero, "");
    EXPECT_FALSE(JS_ToBoolean(&zero));
    ScriptValue_Release(&zero);
    ScriptValue_SetReal(&v, JS_NaN());
    EXPECT_FALSE(JS_ToBoolean(&v));
}

namespace
{
// Built-in methods for the object conversions: valueOf gives a new plain object, toString "x".
void F_GivesObject(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    JS_NewPlainObject(result);
}
void F_GivesX(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    ScriptValue_MakeString(result, "x");
}

// Wraps the native function in a function object and stores it as an own property, where the
// conversion looks it up by name.
void AddMethod(TBObjectBase* object, const char* name, BuiltinFunction native)
{
    ScriptValue f;
    CScriptRef* function = ScriptValue_NewScriptRef(&f);
    function->nativeFunction = native;
    f.flags = 6;
    JS_DefineOwnProperty(object, name, &f, false);
}

// The tests do not release the objects they make; the teardown frees them all together.
class JSObjectConvert : public ::testing::Test
{
  protected:
    void TearDown() override
    {
        TestScriptObjects_FreeAll();
    }
};
} // namespace

TEST_F(JSObjectConvert, AValueOfGivingAnObjectFallsBackToToStringUnderEitherHint)
{
    ScriptValue object;
    TBObjectBase* o = JS_NewPlainObject(&object);
    AddMethod(o, "valueOf", F_GivesObject);
    AddMethod(o, "toString", F_GivesX);
    // The hint chooses which method is asked first. Since valueOf gives only an object, either
    // order must end at the "x" from toString.
    for (uint32_t hint : {0u, 1u})
    {
        ScriptValue out;
        ScriptValue_InitUnset(&out);
        ASSERT_EQ(F_JS_ToPrimitive(&out, &object, hint), 0) << hint;
        EXPECT_STREQ(ScriptValue_GetStringText(&out), "x") << hint;
        ScriptValue_Release(&out);
    }
    ScriptValue text;
    ASSERT_EQ(JS_ToString(&text, &object), 0);
    EXPECT_STREQ(ScriptValue_GetStringText(&text), "x");
    ScriptValue_Release(&text);
    ScriptValue number;
    ASSERT_EQ(JS_ToNumber(&number, &object), 0);
    // The conversion itself succeeds: the object becomes "x", and that text is no number.
    EXPECT_TRUE(std::isnan(number.real));
}

TEST_F(JSObjectConvert, AnObjectWithoutPrimitiveMethodsFailsAndUndefinedIsNoObject)
{
    ScriptValue object;
    JS_NewPlainObject(&object);
    ScriptValue out;
    ScriptValue_InitUnset(&out);
    // This plain object has neither method to ask, so the status is 1, a failure.
    EXPECT_EQ(JS_ToNumber(&out, &object), 1);
    ScriptValue undefined;
    ScriptValue_SetUndefined(&undefined);
    EXPECT_EQ(F_JS_ToObject(&out, &undefined), 1);
    EXPECT_EQ(F_JS_ToObject(&out, &object), 0);
    // An object converts to itself: the same pointer, not a copy.
    EXPECT_EQ(out.obj, object.obj);
}
