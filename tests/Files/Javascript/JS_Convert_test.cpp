// Number conversion of values: every primitive kind, the text grammar with its white space,
// and the property calls that find no script objects yet.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "Files/Base/Utf8.h"
#include "Files/Code/Code_Main.h"
#include "Files/Javascript/JS_Convert.h"
#include "Files/Javascript/JS_Global.h"
#include "tests/support/TestConsole.h"

namespace
{
// NaN never equals itself, so the tests compare bits. This pattern has the sign bit clear and
// every other bit set; a NaN with other payload bits does not match it.
constexpr uint64_t RUNTIME_NAN_BITS = 0x7FFFFFFFFFFFFFFFull;
const double INF = std::numeric_limits<double>::infinity();

// Comparing bits also tells -0.0 from 0.0, which == treats as equal. The "-0" row of the table
// depends on this.
uint64_t BitsOf(double d)
{
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return bits;
}

// Starting the output as Unset makes the later check for a real meaningful: the kind can only have
// changed because the conversion wrote it.
ScriptValue Unset()
{
    ScriptValue v;
    ScriptValue_SetKind(&v, ValueKind::Unset);
    return v;
}

// Converts a string value holding the text; the result must be a real.
double TextToNumber(const char* text)
{
    ScriptValue in;
    ScriptValue_MakeString(&in, text);
    ScriptValue out = Unset();
    EXPECT_EQ(JS_ToNumber(&out, &in), 0) << text;
    EXPECT_TRUE(out.Is(ValueKind::Real)) << text;
    // The input owns its string and has to be released here. The result is a plain real, so
    // returning its number is enough.
    ScriptValue_Release(&in);
    return out.real;
}

// Makes a text readable in failure messages: printable ASCII stays, every other byte becomes an
// escape, so a no-break space shows as \xC2\xA0.
std::string Visible(const char* text)
{
    std::string s;
    for (const char* p = text; *p; ++p)
    {
        // Without the cast, a byte such as 0xC2 would be negative where char is signed, and its
        // promoted value would print as FFFFFFC2. As an unsigned byte it needs four characters and
        // the terminator, which fit in the buffer.
        unsigned char c = static_cast<unsigned char>(*p);
        if (c >= 0x20 && c < 0x7F)
            s += static_cast<char>(c);
        else
        {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            s += hex;
        }
    }
    return "\"" + s + "\"";
}
} // namespace

// ---- Texts ------------------------------------------------------------------------------------------

struct TextCase
{
    const char* text;
    double expected; // NaN: the runtime's NaN
};

class JSTextToNumber : public testing::TestWithParam<TextCase>
{
};

TEST_P(JSTextToNumber, FollowsTheGrammar)
{
    const TextCase& c = GetParam();
    double got = TextToNumber(c.text);
    // A NaN in the table only marks the row. Its own bits are not compared, because the result has
    // to carry the runtime's pattern.
    if (std::isnan(c.expected))
        EXPECT_EQ(BitsOf(got), RUNTIME_NAN_BITS) << Visible(c.text) << " gave " << got;
    else
        EXPECT_EQ(BitsOf(got), BitsOf(c.expected)) << Visible(c.text) << " gave " << got;
}

// The hexadecimal rows keep the low 32 bits: 0x123456789 drops its leading 1 and leaves
// 0x23456789, while 0x100000000 leaves 0. Some literals are split in two because a hex escape
// swallows every hex digit after it: "\xA0" followed directly by "12" would be read as one escape,
// \xA012. Keep the split when adding a row whose escape is followed by a digit or a letter from a
// to f.
INSTANTIATE_TEST_SUITE_P(
    Table, JSTextToNumber,
    testing::Values(
        // Empty and white space only.
        TextCase{"", 0.0}, TextCase{"   ", 0.0}, TextCase{"\t\n\v\f\r ", 0.0},
        // Decimal numbers through the C library, with white space around.
        TextCase{" 12 ", 12.0}, TextCase{"12", 12.0}, TextCase{"-5", -5.0}, TextCase{"+7", 7.0},
        TextCase{".5", 0.5}, TextCase{"5.", 5.0}, TextCase{"1e3", 1000.0}, TextCase{"-2.5e-1", -0.25},
        TextCase{"-0", -0.0}, TextCase{"007", 7.0},
        // Trailing garbage and texts that are no number.
        TextCase{"12abc", NAN}, TextCase{"1X2", NAN}, TextCase{"5e", NAN}, TextCase{"1 2", NAN},
        TextCase{".", NAN}, TextCase{"-", NAN}, TextCase{"+", NAN}, TextCase{"- 5", NAN},
        TextCase{"abc", NAN}, TextCase{"true", NAN}, TextCase{"00x1", NAN},
        // Hexadecimal, in a 32-bit integer that wraps and reads as signed.
        TextCase{"0x1A", 26.0}, TextCase{"0X1a", 26.0}, TextCase{" 0xff ", 255.0},
        TextCase{"0xFFFFFFFF", -1.0}, TextCase{"0x80000000", -2147483648.0}, TextCase{"0x100000000", 0.0},
        TextCase{"0x123456789", 0x23456789}, TextCase{"0x", NAN}, TextCase{"0x 1", NAN},
        TextCase{"0x1G", NAN}, TextCase{"0x1.5", NAN},
        // The infinities.
        TextCase{"Infinity", INF}, TextCase{"+Infinity", INF}, TextCase{"-Infinity", -INF},
        TextCase{"  -Infinity\t", -INF}, TextCase{"infinity", NAN}, TextCase{"Infinityx", NAN},
        TextCase{"Infin", NAN}, TextCase{"INFINITY", NAN},
        // White space beyond ASCII: no-break space, the line and paragraph separators, the
        // ideographic space, the byte-order mark, soft hyphen and zero-width space (format
        // characters) and a spacing combining mark.
        TextCase{"\xC2\xA0"
                 "12\xC2\xA0",
                 12.0},
        TextCase{"\xE2\x80\xA8"
                 "9\xE2\x80\xA9",
                 9.0},
        TextCase{"\xE3\x80\x80"
                 "7",
                 7.0},
        TextCase{"\xEF\xBB\xBF"
                 "8",
                 8.0},
        TextCase{"\xC2\xAD"
                 "4",
                 4.0},
        TextCase{"5\xE2\x80\x8B", 5.0},
        TextCase{"\xE0\xA4\x83"
                 "6",
                 6.0},
        // Not white space: next line (below U+00A0 and not listed), an inverted exclamation
        // mark, and UTF-8 cut short by the end of the text.
        TextCase{"\xC2\x85"
                 "1",
                 NAN},
        TextCase{"\xC2\xA1"
                 "1",
                 NAN},
        TextCase{"1\xE2", NAN}, TextCase{"1\xE2\x80", NAN}, TextCase{"\xF0\x9F", NAN}));

// A string made from a null pointer converts as the empty text does, to 0 and not to NaN, and
// counts as a success.
TEST(JSToNumber, StringWithoutTextIsZero)
{
    ScriptValue in;
    ScriptValue_MakeString(&in, nullptr);
    ScriptValue out = Unset();
    EXPECT_EQ(JS_ToNumber(&out, &in), 0);
    EXPECT_TRUE(out.Is(ValueKind::Real));
    EXPECT_EQ(out.real, 0.0);
    ScriptValue_Release(&in);
}

// ---- Other kinds ------------------------------------------------------------------------------------

TEST(JSToNumber, PrimitiveKinds)
{
    struct Case
    {
        ScriptValue in;
        double expected;
    };
    ScriptValue real, boolean, int32, int64, big, null, undefined;
    ScriptValue_SetReal(&real, -2.75);
    ScriptValue_SetBool(&boolean, true);
    ScriptValue_SetInt32(&int32, INT32_MIN);
    // -(2^40) does not fit in 32 bits, so a conversion that went through an int32 would give a
    // different number.
    ScriptValue_SetInt64(&int64, -(int64_t{1} << 40));
    // 2^53 + 1 lies exactly halfway between the doubles 2^53 and 2^53 + 2. The tie goes to the
    // even mantissa, which gives 9007199254740992.
    ScriptValue_SetInt64(&big, (int64_t{1} << 53) + 1); // rounds to the nearest double
    ScriptValue_SetKind(&null, ValueKind::Null);
    ScriptValue_SetUndefined(&undefined);
    const Case cases[] = {{real, -2.75},
                          {boolean, 1.0},
                          {int32, -2147483648.0},
                          {int64, -1099511627776.0},
                          {big, 9007199254740992.0},
                          {null, 0.0},
                          {undefined, NAN}};
    for (const Case& c : cases)
    {
        ScriptValue out = Unset();
        EXPECT_EQ(JS_ToNumber(&out, &c.in), 0) << c.in.kind;
        EXPECT_TRUE(out.Is(ValueKind::Real)) << c.in.kind;
        if (std::isnan(c.expected))
            EXPECT_EQ(BitsOf(out.real), RUNTIME_NAN_BITS);
        else
            EXPECT_EQ(out.real, c.expected) << c.in.kind;
    }
}

// Return value 1 means the conversion failed. The primitive kinds and the strings above return 0,
// even when the number they give is NaN.
TEST(JSToNumber, ObjectsFailUntilTheyCanGiveAPrimitive)
{
    ScriptValue object;
    ScriptValue_SetKind(&object, ValueKind::Object);
    ScriptValue out = Unset();
    EXPECT_EQ(JS_ToNumber(&out, &object), 1);
}

// The return value is 0 here although nothing was converted, so it does not prove that the output
// holds a number. A caller has to give the output a value beforehand or check its kind afterwards.
TEST(JSToNumber, OtherKindsLeaveOutAsTheCallerSetIt)
{
    for (ValueKind kind :
         {ValueKind::Pointer, ValueKind::Vec3, ValueKind::Accessor, ValueKind::Iterator, ValueKind::Unset})
    {
        ScriptValue in;
        ScriptValue_SetKind(&in, kind);
        ScriptValue out;
        // A conversion writes a real, so an int32 of 77 can only be the value set here.
        ScriptValue_SetInt32(&out, 77);
        EXPECT_EQ(JS_ToNumber(&out, &in), 0);
        EXPECT_TRUE(out.Is(ValueKind::Int32));
        EXPECT_EQ(out.i32, 77);
    }
}

// Input and output are the same value, so the text has to be read before the result replaces it,
// and the conversion must release the string itself. The test has nothing left to release
// afterwards. The two spaces are skipped and 0x10 gives 1 * 16 + 0 = 16.
TEST(JSToNumber, ConvertingAStringInPlaceReleasesIt)
{
    ScriptValue v;
    ScriptValue_MakeString(&v, "  0x10");
    EXPECT_EQ(JS_ToNumber(&v, &v), 0);
    EXPECT_TRUE(v.Is(ValueKind::Real));
    EXPECT_EQ(v.real, 16.0);
}

// ---- Properties and calls ---------------------------------------------------------------------------

TEST(JSObjects, NoPropertyIsFoundAndNothingIsCallable)
{
    ScriptValue out;
    // Starts as a real so that the Unset found below must have been written by the lookup.
    ScriptValue_SetReal(&out, 3.0);
    JS_GetProperty(nullptr, &out, "toString");
    EXPECT_TRUE(out.Is(ValueKind::Unset));
    EXPECT_EQ(out.kind, static_cast<uint32_t>(ValueKind::Unset));

    ScriptValue real, object;
    ScriptValue_SetReal(&real, 1.0);
    ScriptValue_SetKind(&object, ValueKind::Object);
    EXPECT_FALSE(JS_IsCallable(&real));
    EXPECT_FALSE(JS_IsCallable(&object));
    // The Unset value from the failed lookup goes straight into the test for a callable, which
    // answers false.
    EXPECT_FALSE(JS_IsCallable(&out));

    ScriptValue result;
    ScriptValue_SetUndefined(&result);
    // Calling a value that is not callable returns 1, and the result still reads as undefined.
    EXPECT_EQ(JS_CallValue(nullptr, &result, &object, 0, nullptr), 1);
    EXPECT_TRUE(result.Is(ValueKind::Undefined));
}

TEST(JSObjects, CallableTestOfAForeignKindIsARuntimeError)
{
    // The trap has to exist before the call that reports. The function also returns after
    // reporting, with false as its answer.
    RuntimeErrorTrap trap;
    ScriptValue pointer;
    ScriptValue_SetKind(&pointer, ValueKind::Pointer);
    EXPECT_FALSE(JS_IsCallable(&pointer));
    EXPECT_TRUE(trap.Reported());
    EXPECT_NE(trap.LastReport().find("unhandled type for JS_IsCallable 3"), std::string::npos)
        << trap.LastReport();
}

// ---- Shared predicates ------------------------------------------------------------------------------

TEST(JSPredicates, RadixDigitsInEitherCase)
{
    // Letters continue after 9, so a is 10 and z is 10 + 25 = 35 in either case. A digit must be
    // below the radix: g would be 16 and is refused in radix 16. The terminating zero gives -1
    // even in radix 36, so a scan over digits stops at the end of the text.
    EXPECT_EQ(JS_DigitValue('7', 10), 7);
    EXPECT_EQ(JS_DigitValue('a', 16), 10);
    EXPECT_EQ(JS_DigitValue('F', 16), 15);
    EXPECT_EQ(JS_DigitValue('g', 16), -1);
    EXPECT_EQ(JS_DigitValue('z', 36), 35);
    EXPECT_EQ(JS_DigitValue('Z', 36), 35);
    EXPECT_EQ(JS_DigitValue('2', 2), -1);
    EXPECT_EQ(JS_DigitValue(0, 36), -1);
    EXPECT_TRUE(JS_IsRadixDigit('9', 10));
    EXPECT_FALSE(JS_IsRadixDigit('.', 36));
}

TEST(JSPredicates, WhiteSpace)
{
    // The set is wider than blanks: a private-use character (U+E000), a surrogate (U+D800) and the
    // spacing mark U+0903 belong to it, while the non-spacing mark U+0300 below does not.
    for (uint32_t c : {0x20u, 0x09u, 0x0Au, 0x0Bu, 0x0Cu, 0x0Du, 0xA0u, 0x1680u, 0x2000u, 0x2028u, 0x2029u,
                       0x3000u, 0xFEFFu, 0xADu, 0x0903u, 0xE000u, 0xD800u})
        EXPECT_TRUE(JS_IsWhiteSpace(c)) << std::hex << c;
    // The last two lie beyond U+10FFFF, the end of Unicode. 0x1FFFFF is the most that the 21 bits
    // of a four-byte UTF-8 sequence can hold, so the test has to cope with such values.
    for (uint32_t c : {0x00u, 0x1Cu, 0x41u, 0x85u, 0x9Fu, 0xA1u, 0x4E00u, 0x0300u, 0x110000u, 0x1FFFFFu})
        EXPECT_FALSE(JS_IsWhiteSpace(c)) << std::hex << c;
}

TEST(JSPredicates, GlobalBuiltInVariableNamesMatchWhole)
{
    for (const char* name : {"application_surface", "room", "argument15", "view_yview", "undefined"})
        EXPECT_TRUE(JS_IsGlobalBuiltinVariable(name)) << name;
    // A listed name with more after it, a part of one, another case, or no name: not global.
    for (const char* name : {"room_x", "roomy", "argument16", "scores", "scor", "Room", "", "x"})
        EXPECT_FALSE(JS_IsGlobalBuiltinVariable(name)) << name;
    // A null name is answered with false, like the empty one.
    EXPECT_FALSE(JS_IsGlobalBuiltinVariable(nullptr));
}

// The lead byte alone decides the length, and the cursor moves past the bytes read. For C3 A9 the
// lead gives 3 and the next byte 0x29, so the result is 3 * 64 + 0x29 = 0xE9.
TEST(Utf8, DecodesByLeadByteAndStopsAtTheEnd)
{
    const struct
    {
        const char* text;
        uint32_t codePoint;
        int length;
    } cases[] = {
        {"A", 0x41, 1},
        {"\xC3\xA9", 0xE9, 2},
        {"\xE2\x80\xA8", 0x2028, 3},
        {"\xF0\x9F\x98\x80", 0x1F600, 4},
        {"\x80\x80", 0x00, 2},    // a stray continuation byte leads a two-byte sequence
        {"\xA0\x80\x80", 0x0, 3}, // with bit 0x20, a three-byte one
        {"\xE2\x80", UTF8_TRUNCATED, 2},
        {"\xF0", UTF8_TRUNCATED, 1},
    };
    for (const auto& c : cases)
    {
        const char* cursor = c.text;
        EXPECT_EQ(Utf8_Decode(&cursor), c.codePoint) << Visible(c.text);
        // For a sequence cut short the length counts only the bytes present, which leaves the
        // cursor on the terminator and not beyond it.
        EXPECT_EQ(cursor - c.text, c.length) << Visible(c.text);
    }
}
