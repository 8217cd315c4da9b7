// The text built-ins and the `string` and `real` conversions called through the built-in
// table: code-point indexing, bytes, cutting, searching, replacing, case and formatting.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Function/Function_Math.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestValues.h"

using namespace testvalues;
using namespace testbuiltins;

namespace
{
class StringBuiltins : public ::testing::Test
{
  protected:
    void SetUp() override { Function_Math_Register(); }
    void TearDown() override { Function_Clear(); }
};

// An argument written as text: "s:..." a string, anything else a real.
ScriptValue Arg(const std::string& spec)
{
    if (spec.rfind("s:", 0) == 0) return Str(spec.c_str() + 2);
    return Real(std::stod(spec));
}

std::vector<ScriptValue> Args(const std::vector<std::string>& specs)
{
    std::vector<ScriptValue> out;
    for (const std::string& s : specs)
        out.push_back(Arg(s));
    return out;
}

// Code point 0 written in two bytes (an over-long sequence): it decodes to 0 without ending the text.
const std::string LONG_ZERO = "\xC0\x80";

std::string Describe(const char* name, const std::vector<std::string>& args)
{
    std::string text = name;
    for (const std::string& a : args)
        text += " [" + a + "]";
    return text;
}
} // namespace

TEST_F(StringBuiltins, TextResultsByCodePoint)
{
    RuntimeErrorTrap trap;
    struct Case
    {
        const char* name;
        std::vector<std::string> args;
        std::string expected;
    };
    const Case cases[] = {
        {"string_char_at", {"s:héllo", "2"}, "é"},
        {"string_char_at", {"s:héllo", "0"}, "h"},
        {"string_char_at", {"s:héllo", "-5"}, "h"},
        {"string_char_at", {"s:héllo", "6"}, ""},
        {"string_char_at", {"s:", "1"}, ""},
        {"string_copy", {"s:hello", "0", "2"}, "he"},
        {"string_copy", {"s:hello", "2", "100"}, "ello"},
        {"string_copy", {"s:hello", "9", "2"}, ""},
        {"string_copy", {"s:h€llo", "2", "2"}, "€l"},
        {"string_copy", {"s:hello", "2", "-1"}, ""},
        {"string_delete", {"s:hello", "2", "2"}, "hlo"},
        {"string_delete", {"s:hello", "0", "2"}, "hello"},
        {"string_delete", {"s:hello", "6", "1"}, "hello"},
        {"string_delete", {"s:hello", "4", "100"}, "hel"},
        {"string_delete", {"s:héllo", "2", "1"}, "hllo"},
        {"string_insert", {"s:X", "s:abc", "0"}, "Xabc"},
        {"string_insert", {"s:X", "s:abc", "10"}, "abcX"},
        {"string_insert", {"s:X", "s:aéc", "3"}, "aéXc"},
        {"string_repeat", {"s:ab", "3"}, "ababab"},
        {"string_repeat", {"s:ab", "0"}, ""},
        {"string_letters", {"s:a-1_Bé"}, "aB"},
        {"string_letters", {"s:@AZ[`az{"}, "AZaz"},
        {"string_digits", {"s:a-1_B2"}, "12"},
        {"string_lettersdigits", {"s:a-1_B"}, "a1B"},
        {"string_replace", {"s:abab", "s:b", "s:xb"}, "axbab"},
        {"string_replace_all", {"s:abab", "s:b", "s:xb"}, "axbaxb"},
        {"string_replace_all", {"s:abc", "s:", "s:x"}, "abc"},
        {"string_replace_all", {"s:aéaé", "s:é", "s:e"}, "aeae"},
        {"string_replace", {"s:abc", "s:z", "s:y"}, "abc"},
        {"string_replace_all", {"s:aaa", "s:a", "s:"}, ""},
        {"string_replace_all",
         {"s:" + LONG_ZERO + "a" + LONG_ZERO + "b", "s:" + LONG_ZERO + "b", "s:X"},
         LONG_ZERO + "aX"},
        {"chr", {"65"}, "A"},
        {"chr", {"0"}, ""},
        {"chr", {"233"}, "é"},
        {"chr", {"8364"}, "€"},
        {"chr", {"128512"}, "😀"},
        {"chr", {"-191"}, "A"},
        {"chr", {"65535"}, "\xEF\xBF\xBF"},
        {"chr", {"1114111"}, "\xF4\x8F\xBF\xBF"},
        // From 0x200000 on: still four bytes, of bits 0 to 20 only.
        {"chr", {"2097152"}, std::string("\xF0\x80\x80\x80")},
        {"chr", {"2097217"}, std::string("\xF0\x80\x81\x81")},
        {"chr", {"2162688"}, std::string("\xF0\x90\x80\x80")},
        {"chr", {"2147483647"}, std::string("\xF7\xBF\xBF\xBF")},
        {"ansi_char", {"321"}, "A"},
        {"ansi_char", {"0"}, ""},
        {"string_hash_to_newline", {"s:a#b"}, "a\r\nb"},
        {"string_hash_to_newline", {"s:a\\#b#"}, "a\\#b\r\n"},
        {"string_hash_to_newline", {"s:"}, ""},
        {"string_hash_to_newline", {"25"}, "25"},
        {"string_lower", {"s:ÀB-cÉ"}, "àb-cé"},
        {"string_upper", {"s:àb-cé€"}, "ÀB-CÉ€"},
        {"string_upper", {"s:straße"}, "STRAßE"},
        {"string_lower", {"s:STRAẞE"}, "straße"},
        // Code points past 16 bits are copied unchanged.
        {"string_lower", {"s:\xF0\x90\x90\x80"}, "\xF0\x90\x90\x80"},
        // Title-case letters count as both cases.
        {"string_upper", {"s:ǅ ǈ ǋ ǲ"}, "Ǆ Ǉ Ǌ Ǳ"},
        {"string_lower", {"s:ǅ ǈ ǋ ǲ ᾈ ᾼ ῼ"}, "ǆ ǉ ǌ ǳ ᾀ ᾳ ῳ"},
        {"string_set_byte_at", {"s:abc", "2", "90"}, "aZc"},
        {"string_set_byte_at", {"s:abc", "3", "0"}, "ab"},
        {"string_format", {"3.14159", "5", "2"}, "    3.14"},
        {"string_format", {"s:x", "20", "2"}, "x"},
        {"string_format", {"2.5", "-3", "-1"}, "2"},
        {"string_format", {"-7", "3", "0"}, " -7"},
        {"string_format", {"1.005", "1", "3"}, "1.005"},
        {"string", {"2.5"}, "2.50"},
        {"string", {"2"}, "2"},
        {"string", {"-0"}, "0"},
        {"string", {"1e15"}, "1000000000000000"},
        {"string", {"nan"}, "NaN"},
        {"string", {"-9223372036854775808"}, "-9223372036854775808"},
        {"string", {"9223372036854775808"}, "9223372036854775808.00"},
        {"string", {"s:text"}, "text"},
        {"typeof", {"1"}, "number"},
        {"typeof", {"s:1"}, "string"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CallText(c.name, Args(c.args)), c.expected) << Describe(c.name, c.args);
    // round gives -2^63 for NaN, which prints as the integer it is.
    EXPECT_EQ(CallText("string", {Real(CallReal("round", {Real(std::nan(""))}))}), "-9223372036854775808");
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
}

TEST_F(StringBuiltins, NumberResultsByCodePointAndByte)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> args;
        double expected;
    };
    const Case cases[] = {
        {"ord", {"s:€"}, 8364},
        {"ord", {"s:"}, 0},
        {"ord", {"s:A€"}, 65},
        {"string_ord_at", {"s:abc", "4"}, -1},
        {"string_ord_at", {"s:a€c", "2"}, 8364},
        {"string_ord_at", {"s:abc", "-3"}, 97},
        {"string_length", {"s:héllo"}, 5},
        {"string_length", {"s:"}, 0},
        {"string_byte_length", {"s:héllo"}, 6},
        {"string_byte_at", {"s:é", "1"}, 195},
        {"string_byte_at", {"s:é", "2"}, 169},
        {"string_byte_at", {"s:é", "5"}, 169},
        {"string_byte_at", {"s:é", "-1"}, 195},
        {"string_byte_at", {"s:", "1"}, 0},
        {"string_pos", {"s:", "s:abc"}, 0},
        {"string_pos", {"s:c", "s:abc"}, 3},
        {"string_pos", {"s:é", "s:aé"}, 2},
        {"string_pos", {"s:x", "s:abc"}, 0},
        {"string_pos", {"s:bc", "s:"}, 0},
        {"string_count", {"s:aa", "s:aaa"}, 2},
        {"string_count", {"s:", "s:abc"}, 3},
        {"string_count", {"s:é", "s:éaé"}, 2},
        {"string_count", {"s:x", "s:abc"}, 0},
        // A code point 0 inside a text is compared like any other: what follows must match too.
        {"string_pos", {"s:" + LONG_ZERO + "b", "s:" + LONG_ZERO + "a"}, 0},
        {"string_pos", {"s:" + LONG_ZERO + "x", "s:a" + LONG_ZERO}, 0},
        {"string_pos", {"s:" + LONG_ZERO + "a", "s:z" + LONG_ZERO + "a"}, 2},
        {"string_count", {"s:" + LONG_ZERO + "x", "s:" + LONG_ZERO + "y" + LONG_ZERO}, 0},
        {"real", {"s:12.5"}, 12.5},
        {"real", {"7"}, 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CallReal(c.name, Args(c.args)), c.expected) << Describe(c.name, c.args);
}

TEST_F(StringBuiltins, SetByteAtOutsideTheTextReportsAndReturnsACopy)
{
    RuntimeErrorTrap trap;
    for (const char* index : {"0", "4", "-2"})
    {
        trap.Next();
        EXPECT_EQ(CallText("string_set_byte_at", Args({"s:abc", index, "90"})), "abc") << index;
        EXPECT_NE(trap.LastReport().find("string_set_byte_at : index beyond end of string"), std::string::npos);
        EXPECT_FALSE(trap.exits.Exited());
    }
}

TEST_F(StringBuiltins, FormatIsCutAt255CharactersWhateverTheWidth)
{
    const struct
    {
        double total, decimals;
        size_t length;
        char last;
    } cases[] = {
        {300, 0, 255, ' '}, // padding alone fills the limit
        {2000000000, 2000000000, 255, ' '},
        {252, 2, 255, '0'}, // exactly the limit: 251 spaces and "1.50"
        {253, 2, 255, '5'}, // one more: the last digit is cut
        {0, 400, 255, '0'}, // digits cut
        // More decimals than a double has digits: the zeros past them still count toward the
        // width, so the number fills it without padding and is cut.
        {0, 2000, 255, '0'},
        {10, 1500, 255, '0'},
    };
    for (const auto& c : cases)
    {
        std::string text = CallText("string_format", {Real(1.5), Real(c.total), Real(c.decimals)});
        EXPECT_EQ(text.size(), c.length) << c.total << " " << c.decimals;
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.back(), c.last) << c.total << " " << c.decimals;
    }
    // Width 1511 and a number text of 1502 characters: nine spaces, then "1.5000...".
    std::string padded = CallText("string_format", {Real(1.5), Real(10), Real(1500)});
    EXPECT_EQ(padded.find_first_not_of(' '), 9u);
    EXPECT_EQ(padded.substr(9, 4), "1.50");
    // An infinity prints as its three letters whatever the decimals: all padding.
    EXPECT_EQ(CallText("string_format", {Real(INFINITY), Real(0), Real(2000)}), std::string(255, ' '));
}

TEST_F(StringBuiltins, CaseMappingLeavesTheProcessLocaleAlone)
{
    std::string before = std::setlocale(LC_ALL, nullptr);
    EXPECT_EQ(CallText("string_upper", {Str("strae ǆ ω")}), "STRAE Ǆ Ω");
    EXPECT_EQ(CallText("string_lower", {Str("ΣΑ 😀 Ǆ")}), "σα 😀 ǆ");
    EXPECT_EQ(std::string(std::setlocale(LC_ALL, nullptr)), before);
}

TEST_F(StringBuiltins, NonTextArgumentsUseTheirTextForm)
{
    RuntimeErrorTrap trap;
    EXPECT_EQ(CallText("string_char_at", {Real(123), Real(2)}), "2");
    EXPECT_EQ(CallText("string_upper", {Bool(true)}), "1");
    EXPECT_EQ(CallReal("string_length", {Int64(-12345)}), 6.0);
    EXPECT_FALSE(trap.Reported());
    // An undefined argument is the getter's error and the empty text.
    EXPECT_EQ(CallText("string_length", {Undefined()}), "<kind 0>");
    EXPECT_NE(trap.LastReport().find("expecting a String"), std::string::npos);
}

TEST_F(StringBuiltins, ArraysNestedDeeperThanAPrintShowsArePrintedWithoutElements)
{
    // The text of an array nested 512 deep shows every level; in one nested deeper (a script
    // builds one in a loop) the arrays inside the 512th are printed without their elements, so
    // the text ends.
    struct Case
    {
        int levels;      // arrays, one inside the other, around the real 1
        bool innerShown; // the text shows the 1 (else the 513th array, printed empty)
    };
    const Case cases[] = {{1, true}, {512, true}, {513, false}, {100000, false}};
    for (const Case& c : cases)
    {
        ScriptValue nested = NestedArray(c.levels, Real(1));
        std::string expected = c.innerShown ? "1" : "{  }";
        for (int i = 0; i < std::min(c.levels, 512); ++i)
            expected = "{ { " + expected + " },  }";
        EXPECT_EQ(CallText("string", {nested}), expected) << c.levels;
        ScriptValue_Release(&nested);
    }
}

TEST_F(StringBuiltins, RealOfTextThatIsNotANumberReports)
{
    RuntimeErrorTrap trap;
    EXPECT_EQ(CallReal("real", {Str("abc")}), 0.0);
    EXPECT_NE(trap.LastReport().find("unable to convert string \"abc\" to number"), std::string::npos);
}

// The text built-ins handed fewer values than they read, in a block of exactly that many (as a
// function value's call hands them over): the call reports the count and leaves the result
// undefined. Before, they read past the block for the missing text or number.
TEST_F(StringBuiltins, CallsWithTooFewArgumentsReportTheCountAndDoNothing)
{
    const struct
    {
        int count;            // the values each of the built-ins reads
        const char* builtins; // their names, separated by spaces
    } groups[] = {
        {1, "chr ansi_char ord string_length string_byte_length string_lower string_upper string_letters "
            "string_digits string_lettersdigits string_hash_to_newline"},
        {2, "string_pos string_char_at string_ord_at string_byte_at string_repeat string_count"},
        {3, "string_format string_copy string_set_byte_at string_delete string_insert string_replace "
            "string_replace_all"},
    };
    RuntimeErrorTrap trap;
    for (const auto& g : groups)
    {
        std::istringstream names(g.builtins);
        for (std::string builtin; names >> builtin;)
        {
            std::vector<ScriptValue> args;
            for (int i = 0; i + 1 < g.count; ++i)
                args.push_back(i == 0 ? Str("abc") : Real(2));
            EXPECT_TRUE(ShortCallIsReported(trap, nullptr, builtin, args));
            for (ScriptValue& a : args)
                ScriptValue_Release(&a);
        }
    }
}
