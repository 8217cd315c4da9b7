// Value conversions, text forms, kind names and the argument getters of built-ins.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Object.h"
#include "Files/Code/VM_Exec.h"
#include "Platform/MemoryManager.h"
#include "Files/Javascript/Javascript_Function.h"
#include "tests/support/TestAsmBytecode.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestScriptObjects.h"
#include "tests/support/TestValues.h"
#include "tests/support/TestWorld.h"

using namespace testvalues;

namespace
{

std::string TextOf(const ScriptValue& v)
{
    char* t = ScriptValue_ToText(&v);
    std::string s = t ? t : "";
    MemoryManager::Free(t);
    return s;
}

// Runs the built-in-named getters under a fake running built-in.
struct RunningBuiltin
{
    BuiltinFunctionEntry entry{};
    RunningBuiltin()
    {
        std::strcpy(entry.name, "test_builtin");
        CurrentBuiltin = &entry;
    }
    ~RunningBuiltin() { CurrentBuiltin = nullptr; }
};
} // namespace

TEST(Conversion, ToBool)
{
    RuntimeErrorTrap trap;
    struct Case
    {
        ScriptValue v;
        bool expected;
    } cases[] = {{Real(0.5), false}, {Real(0.51), true}, {Bool(true), true},   {Int32(1), true},
                 {Int32(0), false},  {Int64(-5), false}, {Str("TRUE"), true},  {Str("false"), false},
                 {Str("0.7"), true}, {Str("0.2"), false}, {Kind(ValueKind::Undefined), false},
                 {Int32(-3), false}, {Str("0.5"), false}, {Str("FALSE"), false}};
    for (Case& c : cases)
    {
        EXPECT_EQ(ScriptValue::ToBool(&c.v), c.expected) << TextOf(c.v);
        ScriptValue_Release(&c.v);
    }
    EXPECT_FALSE(trap.Reported());

    ScriptValue word = Str("maybe");
    EXPECT_FALSE(ScriptValue::ToBool(&word));
    EXPECT_NE(trap.LastReport().find("unable to convert string \"maybe\" to bool"), std::string::npos);
    ScriptValue_Release(&word);
}

TEST(Conversion, ToIntegersAndReals)
{
    RuntimeErrorTrap trap;
    ScriptValue v = Real(3.9);
    EXPECT_EQ(ScriptValue::ToInt32(&v), 3);
    v = Real(-3.9);
    EXPECT_EQ(ScriptValue::ToInt32(&v), -3);
    v = Real(3e10);
    EXPECT_EQ(ScriptValue::ToInt32(&v), INT32_MIN);
    v = Real(NAN);
    EXPECT_EQ(ScriptValue::ToInt32(&v), INT32_MIN);
    v = Int64(0x100000005LL);
    EXPECT_EQ(ScriptValue::ToInt32(&v), 5);
    v = Int32(-2);
    EXPECT_EQ(ScriptValue::ToInt64(&v), -2);
    EXPECT_EQ(ScriptValue::ToReal(&v), -2.0);
    ScriptValue s = Str("  42abc");
    EXPECT_EQ(ScriptValue::ToInt32(&s), 42);
    EXPECT_EQ(ScriptValue::ToReal(&s), 42.0);
    ScriptValue_Release(&s);
    s = Str("ff");
    EXPECT_EQ(ScriptValue::ToPointer(&s), 0xffu);
    ScriptValue_Release(&s);
    EXPECT_FALSE(trap.Reported());
}

TEST(Conversion, PointersObjectsAndWideIntegersConvertWithoutMessages)
{
    RuntimeErrorTrap trap;
    ScriptValue pointer = Kind(ValueKind::Pointer);
    pointer.i64 = 0x100000007LL;
    EXPECT_EQ(ScriptValue::ToInt32(&pointer), 7); // the low 32 bits
    EXPECT_EQ(ScriptValue::ToReal(&pointer), 7.0);
    EXPECT_EQ(ScriptValue::ToInt64(&pointer), 0x100000007LL);
    EXPECT_EQ(ScriptValue::ToPointer(&pointer), static_cast<uintptr_t>(0x100000007ULL));
    int marker = 0;
    ScriptValue object = Kind(ValueKind::Object);
    object.obj = reinterpret_cast<decltype(object.obj)>(&marker);
    EXPECT_EQ(ScriptValue::ToPointer(&object), reinterpret_cast<uintptr_t>(&marker));
    ScriptValue minusOne = Int32(-1), wide = Int64(0x100000005LL);
    EXPECT_EQ(ScriptValue::ToPointer(&minusOne), 0xFFFFFFFFu); // a 32-bit address
    EXPECT_EQ(ScriptValue::ToPointer(&wide), 5u);
    ScriptValue text = Str("1099511627776");
    EXPECT_EQ(ScriptValue::ToInt64(&text), 1LL << 40);
    ScriptValue_Release(&text);
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
}

TEST(Conversion, WrongKindsRaiseTheirMessages)
{
    RuntimeErrorTrap trap;
    ScriptValue arr;
    ScriptValue_SetUndefined(&arr);
    *ScriptValue::ArrayElementForWrite(&arr, 0) = Real(1);
    ScriptValue undef = Kind(ValueKind::Undefined), unset = Kind(ValueKind::Unset), word = Str("abc");
    ScriptValue pointer = Kind(ValueKind::Pointer), odd = Kind(static_cast<ValueKind>(42));
    struct Case
    {
        std::function<void()> call;
        const char* message;
    } cases[] = {
        {[&] { ScriptValue::ToInt32(&arr); }, "I32 argument is array"},
        {[&] { ScriptValue::ToInt32(&undef); }, "I32 argument is undefined"},
        {[&] { ScriptValue::ToInt64(&undef); }, "I64 argument is undefined"},
        {[&] { ScriptValue::ToInt64(&arr); }, "INT64 argument is array"},
        {[&] { ScriptValue::ToReal(&unset); }, "REAL argument is unset"},
        {[&] { ScriptValue::ToReal(&word); }, "unable to convert string \"abc\" to number"},
        {[&] { ScriptValue::ToInt32(&word); }, "unable to convert string \"abc\" to integer"},
        {[&] { ScriptValue::ToPointer(&undef); }, "PTR argument is undefined"},
        {[&] { ScriptValue::ToBool(&unset); }, "bool argument is unset"},
        {[&] { ScriptValue::ToBool(&arr); }, "bool argument is array"},
        {[&] { ScriptValue::ToBool(&pointer); }, "bool argument is ptr"},
        {[&] { ScriptValue::ToBool(&odd); }, "bool argument incorrect type 42"},
        {[&] { ScriptValue::ToInt32(&unset); }, "I32 argument is unset"},
        {[&] { ScriptValue::ToInt32(&odd); }, "I32 argument incorrect type 42"},
        {[&] { ScriptValue::ToInt64(&unset); }, "I64 argument is unset"},
        {[&] { ScriptValue::ToInt64(&odd); }, "I64 argument incorrect type 42"},
        {[&] { ScriptValue::ToInt64(&word); }, "unable to convert string \"abc\" to int64"},
        {[&] { ScriptValue::ToReal(&arr); }, "REAL argument is array"},
        {[&] { ScriptValue::ToPointer(&unset); }, "PTR argument is unset"},
        {[&] { ScriptValue::ToPointer(&odd); }, "PTR argument incorrect type 42"},
    };
    for (Case& c : cases)
    {
        trap.Next();
        c.call();
        EXPECT_NE(trap.LastReport().find(c.message), std::string::npos) << c.message;
    }
    // A kind outside the known ones names itself by number.
    trap.Next();
    EXPECT_EQ(ScriptValue::ToReal(&odd), 0.0);
    EXPECT_NE(trap.LastReport().find("REAL argument incorrect type 42"), std::string::npos);
    EXPECT_STREQ(ScriptValue_KindName(&odd), "unknown");
    ScriptValue_Release(&arr);
    ScriptValue_Release(&word);
}

// A text longer than the message: the message holds as much of it as fits, as it did when
// the whole text was formatted, however long the text is.
TEST(Conversion, AFailedTextLongerThanTheMessageIsCutWhereTheMessageEnds)
{
    RuntimeErrorTrap trap;
    const std::string text(3 * VM_ERROR_MESSAGE_SIZE, 'a');
    ScriptValue word = Str(text.c_str());
    bool failed = false;
    const std::function<void()> calls[] = {
        [&] { ScriptValue::ToReal(&word); },
        [&] { ScriptValue::ToBool(&word); },
        [&] { VM_StringToReal(text.c_str(), 1, &failed); },
        [&] { VM_StringToInt64(text.c_str(), 1, &failed); },
    };
    const std::string prefix = "unable to convert string \"";
    const size_t kept = VM_ERROR_MESSAGE_SIZE - 1 - prefix.size();
    for (const auto& call : calls)
    {
        trap.Next();
        call();
        const std::string report = trap.LastReport();
        EXPECT_NE(report.find(prefix + text.substr(0, kept)), std::string::npos);
        EXPECT_EQ(report.find(prefix + text.substr(0, kept + 1)), std::string::npos);
    }
    ScriptValue_Release(&word);
}

TEST(Conversion, TextOfValues)
{
    ScriptValue arr;
    ScriptValue_SetUndefined(&arr);
    for (int i = 0; i < 3; ++i)
    {
        ScriptValue e = Real(i + 1);
        ScriptValue_SetElement(&arr, &e, i);
    }
    ScriptValue s = Str("txt");
    struct Case
    {
        ScriptValue v;
        const char* text;
    } cases[] = {{Real(0.5), "0.50"},        {Real(3), "3"},         {Real(-2.25), "-2.25"},
                 {Real(NAN), "NaN"},         {Real(1e20), "100000000000000000000.00"},
                 {Real(INFINITY), "inf"},    {Int32(-7), "-7"},      {Int64(-1), "-1"},
                 {Int64(int64_t{1} << 40), "1099511627776"},
                 {Bool(true), "1"},          {Bool(false), "0"},     {Kind(ValueKind::Undefined), "undefined"},
                 {Kind(ValueKind::Null), ""}, {s, "txt"},            {arr, "{ { 1,2,3 },  }"}};
    for (const Case& c : cases) EXPECT_EQ(TextOf(c.v), c.text);
    ScriptValue_Release(&arr);
    ScriptValue_Release(&s);
}

TEST(Conversion, ArrayThatContainsItselfPrintsOnce)
{
    ScriptValue a;
    ScriptValue_SetUndefined(&a);
    ScriptValue one = Real(1);
    ScriptValue_SetElement(&a, &one, 0);
    // Element 1 holds the array itself (a reference cycle, broken by hand below).
    ScriptValue_SetElement(&a, &a, 1);
    EXPECT_EQ(TextOf(a), "{ { 1,{  } },  }");
    // Printed again in a new conversion: the whole text again.
    EXPECT_EQ(TextOf(a), "{ { 1,{  } },  }");
    ScriptValue_Release(&a.arr->rows[0].values[1]);
    ScriptValue_Release(&a);
}

TEST(Conversion, KindNames)
{
    const char* names[] = {"number", "string", "array", "ptr",   "vec3",  "undefined", "object", "int32",
                           "vec4",   "vec44",  "int64", "accessor", "null", "bool",      "iterator"};
    for (uint32_t k = 0; k < 15; ++k)
    {
        ScriptValue v = Kind(static_cast<ValueKind>(k));
        EXPECT_STREQ(ScriptValue_KindName(&v), names[k]);
    }
}

TEST(ArgumentGetters, Int32)
{
    RunningBuiltin builtin;
    RuntimeErrorTrap trap;
    ScriptValue args[] = {Real(3.9), Real(-3.9), Real(4294967296.0), Str("12"), Int64(0x1FFFFFFFFLL)};
    EXPECT_EQ(Arg_GetInt32(args, 0), 3);
    EXPECT_EQ(Arg_GetInt32(args, 1), -3);
    EXPECT_EQ(Arg_GetInt32(args, 2), 0);
    EXPECT_EQ(Arg_GetInt32(args, 3), 12);
    EXPECT_EQ(Arg_GetInt32(args, 4), -1);
    EXPECT_FALSE(trap.Reported());

    ScriptValue bad[] = {Str("-12"), Str("abc"), Kind(ValueKind::Undefined)};
    for (int i = 0; i < 3; ++i)
    {
        trap.Next();
        EXPECT_EQ(Arg_GetInt32(bad, i), 0);
        std::string expected = "test_builtin argument " + std::to_string(i + 1) + " incorrect type (" +
                               ScriptValue_KindName(&bad[i]) + ") expecting a Number (TBGI32)";
        EXPECT_NE(trap.LastReport().find(expected), std::string::npos) << trap.LastReport();
    }
    for (ScriptValue& v : args) ScriptValue_Release(&v);
    for (ScriptValue& v : bad) ScriptValue_Release(&v);
}

TEST(ArgumentGetters, DigitLedStringsThatAreNotNumbers)
{
    RunningBuiltin builtin;
    RuntimeErrorTrap trap;
    ScriptValue arg = Str("12abc");
    Arg_GetInt32(&arg, 0);
    EXPECT_NE(trap.LastReport().find(
                  "test_builtin argument 1 unable to convert to integer from provided string (12abc), result is nan"),
              std::string::npos)
        << trap.LastReport();
    ScriptValue_Release(&arg);
}

TEST(ArgumentGetters, OtherGetters)
{
    RunningBuiltin builtin;
    RuntimeErrorTrap trap;
    ScriptValue args[] = {Real(2.5), Int32(-1), Bool(true), Str("7.5"), Real(-1.0), Int64(-1), Real(3)};
    EXPECT_DOUBLE_EQ(Arg_GetReal(args, 0), 2.5);
    EXPECT_DOUBLE_EQ(Arg_GetReal(args, 3), 7.5);
    EXPECT_FLOAT_EQ(Arg_GetFloat(args, 0), 2.5f);
    EXPECT_EQ(Arg_GetInt64(args, 5), -1);
    EXPECT_EQ(Arg_GetUint32(args, 4), 0xFFFFFFFFu);
    EXPECT_EQ(Arg_GetUint32(args, 1), 0xFFFFFFFFu);
    EXPECT_TRUE(Arg_GetBool(args, 2));
    EXPECT_TRUE(Arg_GetBool(args, 0));
    EXPECT_EQ(Arg_GetPointer(args, 6), 3u);
    EXPECT_FALSE(trap.Reported());

    // Texts of non-strings live in scratch space until the reset; both stay readable.
    const char* t1 = Arg_GetString(args, 6);
    const char* t2 = Arg_GetString(args, 0);
    const char* t3 = Arg_GetString(args, 5);
    const char* t4 = Arg_GetString(args, 2);
    EXPECT_STREQ(t1, "3");
    EXPECT_STREQ(t2, "2.50");
    EXPECT_STREQ(t3, "-1");
    EXPECT_STREQ(t4, "1");
    ScratchBuffer_Reset();

    struct Bad
    {
        std::function<void()> call;
        const char* message;
    } bad[] = {
        {[&] { Arg_GetBool(args, 3); }, "test_builtin argument 4 incorrect type (string) expecting a Number (TBGB)"},
        {[&] { Arg_GetPointer(args, 2); }, "test_builtin argument 3 incorrect type (bool) expecting a Number or Pointer"},
        {[&] { Arg_GetString(args - 0, 0); }, nullptr},
    };
    trap.Next();
    bad[0].call();
    EXPECT_NE(trap.LastReport().find(bad[0].message), std::string::npos);
    trap.Next();
    bad[1].call();
    EXPECT_NE(trap.LastReport().find(bad[1].message), std::string::npos);
    EXPECT_EQ(Arg_GetPointer(args, 2), static_cast<uintptr_t>(-1)); // what a refused pointer gives

    // The integer and pointer kinds through the getters that take any number.
    trap.Next();
    ScriptValue kinds[] = {Int64(5), Int64(-5), Int32(-2), Kind(ValueKind::Pointer), Int64(0x100000009LL)};
    kinds[3].i64 = 0x100000003LL;
    EXPECT_TRUE(Arg_GetBool(kinds, 0));
    EXPECT_FALSE(Arg_GetBool(kinds, 1)); // true above 0 only
    EXPECT_EQ(Arg_GetFloat(kinds, 1), -5.0f);
    EXPECT_EQ(Arg_GetInt64(kinds, 2), -2);
    EXPECT_EQ(Arg_GetPointer(kinds, 2), 0xFFFFFFFEu);
    EXPECT_EQ(Arg_GetPointer(kinds, 3), static_cast<uintptr_t>(0x100000003ULL));
    EXPECT_EQ(Arg_GetPointer(kinds, 4), 9u);
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();

    ScriptValue half = Real(0.5); // a real is true above 0.5 only
    EXPECT_FALSE(Arg_GetBool(&half, 0));

    ScriptValue undef = Kind(ValueKind::Undefined);
    trap.Next();
    EXPECT_FALSE(Arg_GetBool(&undef, 0));
    EXPECT_FALSE(trap.Reported());
    EXPECT_STREQ(Arg_GetString(&undef, 0), "");
    EXPECT_NE(trap.LastReport().find("expecting a String (TBGS)"), std::string::npos);
    for (ScriptValue& v : args) ScriptValue_Release(&v);
}

TEST(ArgumentGetters, LongTextsInScratch)
{
    // A text larger than a scratch block, and many small ones, all stay valid until the reset.
    std::string big(200000, 'x');
    ScriptValue args[1];
    ScriptValue_MakeString(&args[0], big.c_str());
    ScriptValue n = Real(12345);
    std::vector<const char*> texts;
    for (int i = 0; i < 10000; ++i) texts.push_back(Arg_GetString(&n, 0));
    EXPECT_EQ(Arg_GetString(args, 0), std::string(big));
    for (const char* t : texts) ASSERT_STREQ(t, "12345");
    ScratchBuffer_Reset();
    ScriptValue_Release(&args[0]);
}

// A reset while a hold is active (a script running in the middle of a built-in's work) drops the
// blocks chained after the hold began and rewinds to where it stood: the texts handed out
// before the hold stay readable, and the next text follows them.
TEST(ArgumentGetters, AResetUnderAHoldKeepsTheTextsBeforeIt)
{
    ScratchBuffer_Reset();
    char* before = static_cast<char*>(ScratchBuffer_Alloc(16));
    ASSERT_NE(before, nullptr);
    std::strcpy(before, "kept");
    {
        ScratchBufferHold hold;
        for (int i = 0; i < 3; ++i)
            ASSERT_NE(ScratchBuffer_Alloc(100000), nullptr); // each larger than a block: chained
        ScratchBuffer_Reset();
        EXPECT_STREQ(before, "kept");
        EXPECT_EQ(static_cast<char*>(ScratchBuffer_Alloc(16)), before + 16);
    }
    ScratchBuffer_Reset();
    EXPECT_EQ(static_cast<char*>(ScratchBuffer_Alloc(16)), before); // after the hold: all of it again
    ScratchBuffer_Reset();
}

TEST(TextHelpers, RadixAndParsing)
{
    char buf[40];
    EXPECT_STREQ(Int_ToTextRadix(255, buf, 16), "ff");
    EXPECT_STREQ(Int_ToTextRadix(-5, buf, 10), "-5");
    EXPECT_STREQ(Int_ToTextRadix(-1, buf, 16), "ffffffff");
    EXPECT_STREQ(Int_ToTextRadix(5, buf, 2), "101");
    EXPECT_STREQ(Int_ToTextRadix(35, buf, 36), "z"); // the largest radix
    EXPECT_STREQ(Int_ToTextRadix(0, buf, 10), "0");
    for (int radix : {1, 37}) // outside 2 to 36: empty
    {
        std::strcpy(buf, "old");
        EXPECT_STREQ(Int_ToTextRadix(35, buf, radix), "") << radix;
    }
    bool b;
    EXPECT_TRUE(String_ParseBool("TrUe", &b));
    EXPECT_TRUE(b);
    EXPECT_FALSE(String_ParseBool("yes", &b));
    int32_t i;
    EXPECT_TRUE(String_ParseInt("99999999999", &i));
    EXPECT_EQ(i, INT32_MAX);
    EXPECT_FALSE(String_ParseInt("x1", &i));
}

// The one-value conversions at the edges of their ranges and the text forms each reads: a text
// is read in base 10 by the integer conversions and as a whole real only by the real one.
TEST(Conversion, RangeEdgesAndTextsOfTheOneValueConversions)
{
    RuntimeErrorTrap trap;
    const auto int32Of = [](const ScriptValue* v) { return double(ScriptValue::ToInt32(v)); };
    const auto int64Of = [](const ScriptValue* v) { return double(ScriptValue::ToInt64(v)); };
    const auto realOf = [](const ScriptValue* v) { return ScriptValue::ToReal(v); };
    const auto pointerOf = [](const ScriptValue* v) { return double(ScriptValue::ToPointer(v)); };
    struct Case
    {
        const char* what;
        ScriptValue v;
        std::function<double(const ScriptValue*)> convert;
        double expected;
    } cases[] = {
        {"int32 of the largest int32 real", Real(2147483647.0), int32Of, 2147483647.0},
        {"int32 of a text below the range", Str("-99999999999"), int32Of, double(INT32_MIN)},
        {"int32 of a text with an exponent", Str("1e3"), int32Of, 1.0},
        {"int64 of a text with a leading zero", Str("010"), int64Of, 10.0},
        {"int64 of a hexadecimal-looking text", Str("0x10"), int64Of, 0.0},
        {"int64 of a real beyond 32 bits", Real(5e9), int64Of, 5e9},
        {"real of an int64 beyond 32 bits", Int64(1LL << 40), realOf, 1099511627776.0},
        {"real of a fraction text", Str("2.5"), realOf, 2.5},
        {"pointer of a real above int32", Real(3e9), pointerOf, 3e9},
    };
    for (Case& c : cases)
    {
        EXPECT_EQ(c.convert(&c.v), c.expected) << c.what;
        ScriptValue_Release(&c.v);
    }
    // A bool that took part in arithmetic is true above 0.5 only.
    ScriptValue small = Bool(false);
    ScriptValue::AddAssignReal(&small, 0.3);
    ASSERT_TRUE(small.Is(ValueKind::Bool));
    EXPECT_FALSE(ScriptValue::ToBool(&small));
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
}

TEST(Conversion, SaturatingTruncationClampsAndGivesZeroForNaN)
{
    struct Case
    {
        double d;
        int32_t expected;
    } cases[] = {{NAN, 0},   {3e9, INT32_MAX},           {2147483647.0, INT32_MAX}, {-3e9, INT32_MIN},
                 {-2.5, -2}, {2147483646.9, 2147483646}, {INFINITY, INT32_MAX},     {-INFINITY, INT32_MIN}};
    for (const Case& c : cases) EXPECT_EQ(Real_SaturateToInt32(c.d), c.expected) << c.d;
}

TEST(Conversion, AMethodObjectIsNamedMethod)
{
    TestWorld world{4, 4};
    auto* method = new CScriptRef(0, VALUE_KIND_UNSET);
    ScriptValue v = Kind(ValueKind::Object);
    v.obj = method;
    EXPECT_STREQ(ScriptValue_KindName(&v), "method");
    delete method;
}

// Getters over the kinds and values where their rules part: bools that took part in arithmetic,
// integers beyond 32 bits, reals beyond the 64-bit range, and digit-led texts.
TEST(ArgumentGetters, EachGetterOverItsEdgeValues)
{
    RunningBuiltin builtin;
    RuntimeErrorTrap trap;
    ScriptValue smallBool = Bool(false);
    smallBool.real = 0.3;
    ScriptValue args[] = {smallBool, Int64(1LL << 40),     Str("2.5"), Real(1e19), Real(NAN),
                          Str("9"),  Str("1099511627776"), Real(-1.0), Real(-5e9), Str("7")};
    EXPECT_TRUE(Arg_GetBool(args, 0)); // a bool is true when not 0
    EXPECT_EQ(Arg_GetFloat(args, 1), 1099511627776.0f);
    EXPECT_EQ(Arg_GetFloat(args, 2), 2.5f);
    EXPECT_EQ(Arg_GetInt32(args, 3), 0); // beyond 64 bits: the low 32 bits of INT64_MIN
    EXPECT_EQ(Arg_GetInt32(args, 4), 0);
    EXPECT_EQ(Arg_GetReal(args, 1), 1099511627776.0);
    EXPECT_EQ(Arg_GetInt64(args, 6), 1LL << 40);
    EXPECT_EQ(Arg_GetPointer(args, 7), 0xFFFFFFFFu); // a 32-bit address
    EXPECT_EQ(Arg_GetUint32(args, 8), 0x80000000u);  // negative: as a signed 32-bit truncation
    EXPECT_EQ(Arg_GetUint32(args, 9), 7u);
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
    EXPECT_EQ(Arg_GetInt32(args, 5), 9); // 9 leads a number as the other digits do
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
    for (ScriptValue& v : args) ScriptValue_Release(&v);
}

// The text of a non-string argument is copied to the scratch space and its own block freed.
TEST(ArgumentGetters, TextsOfNumbersLeaveNoBlockBehind)
{
    RunningBuiltin builtin;
    ScriptValue n = Real(2.5);
    ScratchBuffer_Reset();
    EXPECT_STREQ(Arg_GetString(&n, 0), "2.50"); // the scratch block exists from here on
    ScratchBuffer_Reset();
    const int64_t blocks = MemoryManager::LiveBlocks();
    for (int i = 0; i < 8; ++i) EXPECT_STREQ(Arg_GetString(&n, 0), "2.50");
    ScratchBuffer_Reset();
    EXPECT_EQ(MemoryManager::LiveBlocks(), blocks);
}

// A space larger than a block gets a block of its own, all of it usable.
TEST(ArgumentGetters, ASpaceLargerThanABlockIsWhollyUsable)
{
    ScratchBuffer_Reset();
    const size_t size = 200000;
    char* big = static_cast<char*>(ScratchBuffer_Alloc(size));
    ASSERT_NE(big, nullptr);
    std::memset(big, 'x', size);
    char* next = static_cast<char*>(ScratchBuffer_Alloc(16));
    ASSERT_NE(next, nullptr);
    std::memset(next, 'y', 16);
    EXPECT_EQ(big[size - 1], 'x');
    ScratchBuffer_Reset();
}

// Holds over space that fits the held block: a reset under a hold rewinds to where the hold
// found it and keeps the space marked for the reset after the hold; an inner hold's end leaves
// the outer one in force.
TEST(ArgumentGetters, ResetsUnderHoldsRewindToTheInnermostActiveHold)
{
    ScratchBuffer_Reset();
    char* first = static_cast<char*>(ScratchBuffer_Alloc(16));
    ASSERT_NE(first, nullptr);
    std::strcpy(first, "kept");
    {
        ScratchBufferHold hold;
        ASSERT_NE(ScratchBuffer_Alloc(64), nullptr); // fits the held block
        ScratchBuffer_Reset();
        EXPECT_EQ(static_cast<char*>(ScratchBuffer_Alloc(16)), first + 16);
        ScratchBuffer_Reset(); // the last use under the hold is a reset
    }
    ScratchBuffer_Reset();
    EXPECT_EQ(static_cast<char*>(ScratchBuffer_Alloc(16)), first); // the whole space again

    ScratchBuffer_Reset();
    first = static_cast<char*>(ScratchBuffer_Alloc(16));
    std::strcpy(first, "kept");
    {
        ScratchBufferHold outer;
        {
            ScratchBufferHold inner;
            ASSERT_NE(ScratchBuffer_Alloc(32), nullptr);
        }
        ScratchBuffer_Reset(); // the outer hold still holds
        EXPECT_STREQ(first, "kept");
        EXPECT_EQ(static_cast<char*>(ScratchBuffer_Alloc(16)), first + 16);
    }
    ScratchBuffer_Reset();
}

// ---- Script objects as built-in arguments --------------------------------------------------------

namespace
{
std::string s_cvgetKeptText;   // the first argument's text, read again after the second's conversion
double s_cvgetNumber = 0;      // what the getter gave for the object
std::string s_cvgetObjectText; // the object's text
int64_t s_cvgetBlocksLeft = 0; // system-heap blocks a second text of the object left behind

// cvget_keep (number, object): the number's text, then the object as a real.
void F_cvget_keep(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue* args)
{
    const char* text = Arg_GetString(args, 0);
    s_cvgetNumber = Arg_GetReal(args, 1);
    s_cvgetKeptText = text;
    ScriptValue_SetReal(result, 0);
}
// cvget_scribble (number): many texts of the number in the scratch space.
void F_cvget_scribble(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue* args)
{
    for (int i = 0; i < 100; ++i) Arg_GetString(args, 0);
    ScriptValue_SetReal(result, 0);
}
// cvget_text (object): its text, taken twice.
void F_cvget_text(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue* args)
{
    s_cvgetObjectText = Arg_GetString(args, 0);
    const int64_t blocks = MemoryManager::LiveBlocks();
    Arg_GetString(args, 0);
    s_cvgetBlocksLeft = MemoryManager::LiveBlocks() - blocks;
    ScriptValue_SetReal(result, 0);
}
// cvget_int (object): the object as an int32.
void F_cvget_int(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue* args)
{
    s_cvgetNumber = Arg_GetInt32(args, 0);
    ScriptValue_SetReal(result, 0);
}

void CvgetRegister()
{
    int32_t id = -1;
    if (!Function_Find("@@throw@@", &id)) JS_RegisterCompilerBuiltins();
    if (!Function_Find("cvget_keep", &id))
    {
        Function_Add("cvget_keep", F_cvget_keep, 2, false);
        Function_Add("cvget_scribble", F_cvget_scribble, 1, false);
        Function_Add("cvget_text", F_cvget_text, 1, false);
        Function_Add("cvget_int", F_cvget_int, 1, false);
    }
}
} // namespace

// An object argument's valueOf runs a script whose built-in calls reset the scratch space: the
// texts the built-in took from earlier arguments stay as they were.
TEST(ArgumentGetters, AnObjectsConversionKeepsTheTextsOfEarlierArguments)
{
    CvgetRegister();
    const std::string source = R"(
.code convert
.script convert
    push.d 99999
    conv.d.v
    call.i cvget_scribble 1
    popz.v
    push.d 99999
    conv.d.v
    call.i cvget_scribble 1
    popz.v
    push.d 7
    conv.d.v
    ret.v
.code main
)" + PushObjectWithMethod("valueOf") + "    push.d 12345\n    conv.d.v\n    call.i cvget_keep 2\n    ret.v\n";
    {
        TestBytecode bc(source);
        ASSERT_TRUE(bc.loaded) << bc.error;
        RuntimeErrorTrap trap;
        s_cvgetKeptText.clear();
        ScriptValue r = bc.Run("main");
        ScriptValue_Release(&r);
        EXPECT_FALSE(trap.Reported()) << trap.LastReport();
        EXPECT_EQ(s_cvgetNumber, 7.0);
        EXPECT_EQ(s_cvgetKeptText, "12345");
    }
    TestScriptObjects_FreeAll();
}

// An object argument's text is its toString's, copied to the scratch space; the block the text
// was made in is freed.
TEST(ArgumentGetters, AnObjectsTextIsItsToStringsAndLeavesNoBlockBehind)
{
    CvgetRegister();
    const std::string text(5000, 't'); // made in a block of its own
    const std::string source = ".code convert\n.script convert\n    push.s \"" + text +
                               "\"\n    conv.s.v\n    ret.v\n.code main\n" +
                               PushObjectWithMethod("toString") + "    call.i cvget_text 1\n    ret.v\n";
    {
        TestBytecode bc(source);
        ASSERT_TRUE(bc.loaded) << bc.error;
        RuntimeErrorTrap trap;
        s_cvgetObjectText.clear();
        ScriptValue r = bc.Run("main");
        ScriptValue_Release(&r);
        EXPECT_FALSE(trap.Reported()) << trap.LastReport();
        EXPECT_EQ(s_cvgetObjectText, text);
        EXPECT_EQ(s_cvgetBlocksLeft, 0);
    }
    ScratchBuffer_Reset();
    TestScriptObjects_FreeAll();
}

// An object whose number is NaN, taken as an int32: the report names no text (the object has
// none), and the getter goes on with the NaN's integer.
TEST(ArgumentGetters, AnObjectWhoseNumberIsNaNIsReportedWithoutAText)
{
    CvgetRegister();
    const std::string source = ".code convert\n.script convert\n    push.s \"abc\"\n    conv.s.v\n    ret.v\n"
                               ".code main\n" +
                               PushObjectWithMethod("valueOf") + "    call.i cvget_int 1\n    ret.v\n";
    {
        TestBytecode bc(source);
        ASSERT_TRUE(bc.loaded) << bc.error;
        RuntimeErrorTrap trap;
        s_cvgetNumber = -1;
        ScriptValue r = bc.Run("main");
        ScriptValue_Release(&r);
        EXPECT_NE(trap.LastReport().find("cvget_int argument 1 unable to convert to integer, result is nan"),
                  std::string::npos)
            << trap.LastReport();
        EXPECT_EQ(s_cvgetNumber, 0.0);
    }
    TestScriptObjects_FreeAll();
}

// An object whose valueOf throws has no number: the built-in sees NaN while the exception
// goes on to the caller's catch.
TEST(ArgumentGetters, AnObjectWhoseConversionThrowsGivesNaN)
{
    CvgetRegister();
    // try { cvget_keep(1, object) } catch (e) { caught = e }: the body is 68 bytes.
    const std::string body =
        PushObjectWithMethod("valueOf") + "    push.d 1\n    conv.d.v\n    call.i cvget_keep 2\n    popz.v";
    const std::string source = ".code convert\n.script convert\n    push.e 42\n    conv.i.v\n"
                               "    call.i @@throw@@ 1\n    popz.v\n    push.d 7\n    conv.d.v\n    ret.v\n" +
                               AsmTryCatch("main", body, 28 + 68 + 16);
    {
        TestBytecode bc(source);
        ASSERT_TRUE(bc.loaded) << bc.error;
        RuntimeErrorTrap trap;
        s_cvgetNumber = 0;
        ScriptValue r = bc.Run("main");
        ScriptValue_Release(&r);
        EXPECT_FALSE(trap.Reported()) << trap.LastReport();
        ScriptValue caught = bc.Global("caught");
        EXPECT_TRUE(caught.Is(ValueKind::Real) && caught.real == 42.0) << ScriptValue_KindName(&caught);
        ScriptValue_Release(&caught);
        EXPECT_TRUE(std::isnan(s_cvgetNumber)) << s_cvgetNumber;
    }
    TestScriptObjects_FreeAll();
}
