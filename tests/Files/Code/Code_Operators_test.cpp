// Value operators over kind pairs, integer division faults, and value comparison.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "Files/Code/Code_Main.h"
#include "Platform/MemoryManager.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestValues.h"

using namespace testvalues;

// An int32 gives way to a real on either side, while an integer added to an int32, an int64 or a
// bool leaves the left kind as it was, even when the sum no longer fits that kind.
TEST(Operators, AdditionKeepsOrChangesKindByPair)
{
    ScriptValue r = Undefined();
    ScriptValue i5 = Int32(5), half = Real(2.5);
    ScriptValue_Add_ValueValue(&r, &i5, &half);
    EXPECT_TRUE(r.Is(ValueKind::Real));
    EXPECT_EQ(r.real, 7.5);
    // The form that takes a plain double has to agree with the value pair above: 5 + 2.5 is the
    // real 7.5 in both.
    ScriptValue_Add_ValueReal(&r, &i5, 2.5);
    EXPECT_TRUE(r.Is(ValueKind::Real));
    EXPECT_EQ(r.real, 7.5);
    ScriptValue_Add_IntValue(&r, 2, &half);
    EXPECT_EQ(r.real, 4.5);
    ScriptValue_Sub_ValueValue(&r, &i5, &half); // an int32 less a real is the real difference
    EXPECT_TRUE(r.Is(ValueKind::Real));
    EXPECT_EQ(r.real, 2.5);

    // An int32 sum is not widened: 2147483647 + 1 wraps within 32 bits to -2147483648 and stays an
    // int32.
    ScriptValue max = Int32(INT32_MAX);
    ScriptValue_Add_ValueInt(&r, &max, 1);
    EXPECT_TRUE(r.Is(ValueKind::Int32));
    EXPECT_EQ(r.i32, INT32_MIN);

    // A bool keeps its number in the real field and addition doesn't clamp it, so true + 1 is
    // still a bool but holds 2.0. Code that reads a bool must not count on finding just 0 or 1
    // there.
    ScriptValue t = Bool(true);
    ScriptValue_Add_ValueInt(&r, &t, 1);
    EXPECT_TRUE(r.Is(ValueKind::Bool));
    EXPECT_EQ(r.real, 2.0);

    // The left int64 sets the width: the int32 1 is widened to 64 bits, and the sum wraps there to
    // INT64_MIN.
    ScriptValue big = Int64(INT64_MAX), one = Int32(1);
    ScriptValue_Add_ValueValue(&r, &big, &one);
    EXPECT_TRUE(r.Is(ValueKind::Int64));
    EXPECT_EQ(r.i64, INT64_MIN);
}

TEST(Operators, StringsConcatenateRepeatAndSubtract)
{
    // The trap has to stand before the first operation, because the check halfway down relies on
    // it having seen the whole run of valid ones.
    RuntimeErrorTrap trap;
    ScriptValue r = Undefined();
    ScriptValue a = Str("ab"), b = Str("cd"), three = Str("3"), n3 = Real(3), zero = Real(0);
    ScriptValue_Add_ValueValue(&r, &a, &b);
    EXPECT_STREQ(ScriptValue_GetStringText(&r), "abcd");
    // Repetition takes the count from the left and the text from the right. The other order, a
    // string times a number, is refused, as BadOperandsAreReported shows.
    ScriptValue_Mul_ValueValue(&r, &n3, &a);
    EXPECT_STREQ(ScriptValue_GetStringText(&r), "ababab");
    // EXPECT_STREQ tells a null text from an empty one, so zero copies must give a text that is
    // present and empty. An oversized repeat, tested further down, may give none at all.
    ScriptValue_Mul_ValueValue(&r, &zero, &a);
    EXPECT_STREQ(ScriptValue_GetStringText(&r), "");
    ScriptValue_Mul_RealValue(&r, 2.9, &a); // the count is truncated
    EXPECT_STREQ(ScriptValue_GetStringText(&r), "abab");
    ScriptValue_Mul_RealValue(&r, 1.0, &a); // one copy
    EXPECT_STREQ(ScriptValue_GetStringText(&r), "ab");
    ScriptValue yes = Bool(true); // a bool count repeats as a number does
    ScriptValue_Mul_ValueValue(&r, &yes, &a);
    EXPECT_STREQ(ScriptValue_GetStringText(&r), "ab");
    // Subtraction and division have no meaning for text, so a numeric string is read as a number
    // and the result is real: "3" - 1 gives 2.0, and "3" / 2 below gives 1.5.
    ScriptValue_Sub_ValueInt(&r, &three, 1);
    EXPECT_TRUE(r.Is(ValueKind::Real));
    EXPECT_EQ(r.real, 2.0);
    ScriptValue_Div_ValueReal(&r, &three, 2.0);
    EXPECT_EQ(r.real, 1.5);
    // This has to come before the failing addition below, after which the trap is no longer empty.
    EXPECT_FALSE(trap.Reported());

    // With a string on the left, + means joining, so a number on the right is refused, not turned
    // into text. The numeric reading that - and / use does not apply here.
    ScriptValue_Add_ValueInt(&r, &a, 1);
    EXPECT_NE(trap.LastReport().find("unable to add a number to string"), std::string::npos);
    // The left value kept what it held.
    EXPECT_STREQ(ScriptValue_GetStringText(&a), "ab");
    // r took each new result over the last one and is released once. The operands that hold plain
    // numbers or bools need no release.
    ScriptValue_Release(&r);
    for (ScriptValue* v : {&a, &b, &three}) ScriptValue_Release(v);
}

// A repeat whose text would be longer than a string's length can say gives a string without
// text (read as empty) and takes no storage for it, as when its storage cannot be had: the
// string never carries a length other than its text's.
TEST(Operators, RepeatLongerThanAStringCanHoldGivesAStringWithoutText)
{
    RuntimeErrorTrap trap;
    ScriptValue r = Undefined();
    ScriptValue abc = Str("abc");
    // The text has 3 characters, so the counts ask for 3000000000, 6442450941 and 12. The first
    // two exceed the int32 maximum of 2147483647. The second would wrap in 32 bits to 2147483645,
    // which is positive, so looking for a negative product would not catch it; the length has to
    // be worked out in a wider type or checked before multiplying.
    struct Case
    {
        double count;
        size_t length; // of the string made
    } cases[] = {{1000000000.0, 0}, {2147483647.0, 0}, {4.0, 12}};
    for (const Case& c : cases)
    {
        ScriptValue_Mul_RealValue(&r, c.count, &abc);
        ASSERT_TRUE(r.Is(ValueKind::String)) << c.count;
        // Even without text the result is a string with a record, and the next line reads that
        // record, so a null one must end the test here.
        ASSERT_NE(r.str, nullptr) << c.count;
        EXPECT_EQ(r.str->length, static_cast<int32_t>(c.length)) << c.count;
        // A string without text may give a null pointer or an empty text, and both count as length
        // 0. Measuring the text itself, beside the stored length, shows that the two agree.
        const char* text = ScriptValue_GetStringText(&r);
        EXPECT_EQ(text ? std::strlen(text) : 0, c.length) << c.count;
    }
    // r still holds the result of the last row, so the row with count 4 must stay last in the
    // table. It also shows that r can take a normal string after two that got no text.
    EXPECT_STREQ(ScriptValue_GetStringText(&r), "abcabcabcabc");
    ScriptValue_Release(&r);
    ScriptValue_Release(&abc);
}

// Left and right are the same object here, so writing the left result destroys the right operand.
// Both texts must be read as numbers before the first write: "3" - "3" is 0 and "4" / "4" is 1. If
// the left were turned into a real first, the right would no longer be a string when its turn
// came.
TEST(Operators, NumericStringOperatedWithItselfReadsBothSides)
{
    RuntimeErrorTrap trap;
    struct Case
    {
        const char* text;
        void (*op)(ScriptValue*, const ScriptValue*);
        double expected;
    } cases[] = {{"3", ScriptValue::SubAssign, 0.0}, {"4", ScriptValue::DivAssign, 1.0}};
    for (const Case& c : cases)
    {
        ScriptValue s = Str(c.text);
        c.op(&s, &s);
        EXPECT_TRUE(s.Is(ValueKind::Real)) << c.text;
        EXPECT_EQ(s.real, c.expected) << c.text;
        ScriptValue_Release(&s);
    }
    EXPECT_FALSE(trap.Reported());
}

// A string minus or over a value reads the left text as a number before the right operand:
// when both fail, the left text's failure is the one reported.
TEST(Operators, StringLeftOperandIsConvertedBeforeTheRightOne)
{
    using Routine = void (*)(ScriptValue*, const ScriptValue*, const ScriptValue*);
    struct Case
    {
        Routine routine;
        ValueKind right;
        const char* name;
    } cases[] = {{ScriptValue_Sub_ValueValue, ValueKind::Undefined, "sub undefined"},
                 {ScriptValue_Div_ValueValue, ValueKind::Undefined, "div undefined"},
                 {ScriptValue_Sub_ValueValue, ValueKind::Unset, "sub unset"},
                 {ScriptValue_Div_ValueValue, ValueKind::Unset, "div unset"}};
    RuntimeErrorTrap trap;
    for (const Case& c : cases)
    {
        // Next empties the trap, so a message from the row before can't satisfy the check of this
        // one.
        trap.Next();
        ScriptValue r = Undefined();
        // Both operands are bad on purpose: "abc" is no number, and neither an undefined nor an
        // unset right side can be used. With one bad operand the order of conversion would not
        // show.
        ScriptValue word = Str("abc"), right = Kind(c.right);
        c.routine(&r, &word, &right);
        EXPECT_NE(trap.LastReport().find("unable to convert string \"abc\" to number"), std::string::npos)
            << c.name << ": " << trap.LastReport();
        ScriptValue_Release(&r);
        ScriptValue_Release(&word);
    }
}

TEST(Operators, BadOperandsAreReported)
{
    RuntimeErrorTrap trap;
    ScriptValue r = Undefined();
    ScriptValue arr = Undefined();
    *ScriptValue::ArrayElementForWrite(&arr, 0) = Real(1);
    ScriptValue n = Real(2), u = Undefined(), s = Str("x");
    // The report prints each operand's text, an array with its elements, followed by the number of
    // its kind. It names the in-place operator -= although the three-operand routine was called.
    ScriptValue_Sub_ValueValue(&r, &arr, &n);
    EXPECT_NE(trap.LastReport().find("invalid type for -= lhs={ { 1 },  } (type=2), rhs=2 (type=0)"), std::string::npos)
        << trap.LastReport();
    trap.Next();
    // A string on the left of * is not a repeat, so even a valid count on the right is refused,
    // and the string is not tried as a number either.
    ScriptValue_Mul_ValueValue(&r, &s, &n);
    EXPECT_NE(trap.LastReport().find("invalid type for *= lhs=x (type=1), rhs=2 (type=0)"), std::string::npos);
    trap.Next();
    // Addition treats an undefined left operand as a failed part of a string, so its report
    // differs from the "invalid type" one that - and * give.
    ScriptValue_Add_ValueValue(&r, &u, &n);
    EXPECT_NE(trap.LastReport().find("unable to add undefined to a string"), std::string::npos);
    trap.Next();
    ScriptValue pointer = Kind(ValueKind::Pointer);
    ScriptValue_Div_ValueValue(&r, &n, &pointer); // a real divided by a pointer
    EXPECT_NE(trap.LastReport().find("invalid type for /= lhs=2 (type=0)"), std::string::npos) << trap.LastReport();
    ScriptValue_Release(&arr);
    ScriptValue_Release(&s);
    ScriptValue_Release(&r);
}

// The operands' texts are made left first: an unset left operand is reported for its text
// before an undefined right operand is.
TEST(Operators, BadOperandsTextsAreMadeLeftFirst)
{
    RuntimeErrorTrap trap;
    // The first two rows hold the same two kinds in swapped order and expect different messages,
    // which shows that the left one is turned into text first. In the third row the left kind does
    // have a text, so the failure comes from the undefined right operand.
    struct Case
    {
        ValueKind left, right;
        const char* expected;
    } cases[] = {{ValueKind::Unset, ValueKind::Undefined, "STRING argument is unset"},
                 {ValueKind::Undefined, ValueKind::Unset, "unable to add undefined to a string"},
                 {ValueKind::Vec3, ValueKind::Undefined, "unable to add undefined to a string"}};
    for (const Case& c : cases)
    {
        trap.Next();
        ScriptValue r = Undefined();
        ScriptValue a = Kind(c.left), b = Kind(c.right);
        ScriptValue_Add_ValueValue(&r, &a, &b);
        EXPECT_NE(trap.LastReport().find(c.expected), std::string::npos)
            << static_cast<int>(c.left) << " + " << static_cast<int>(c.right) << ": " << trap.LastReport();
        ScriptValue_Release(&r);
    }
}

TEST(Operators, IntegerDivisionByZeroIsReportedAndLeavesTheValue)
{
    RuntimeErrorTrap trap;
    // The four rows cover both widths on both sides, since a zero test made for one width would
    // not cover the mixed pairs.
    struct Case
    {
        ScriptValue a, b;
    } cases[] = {{Int32(7), Int32(0)}, {Int64(7), Int64(0)}, {Int32(7), Int64(0)}, {Int64(7), Int32(0)}};
    for (Case& c : cases)
    {
        trap.Next();
        // The division works in place, so the old value is copied first. A plain copy is enough
        // because integers own no storage.
        ScriptValue before = c.a;
        ScriptValue::DivAssign(&c.a, &c.b);
        EXPECT_NE(trap.LastReport().find("DoDiv :: Divide by zero"), std::string::npos);
        // The kind matters as much as the number. An int32 over an int64 normally becomes an
        // int64, so for 7 / 0 with an int64 zero the divisor must be tested before the left value
        // is widened.
        EXPECT_EQ(c.a.kind, before.kind);
        EXPECT_EQ(c.a.i64, before.i64);
    }
    // A real divisor gives IEEE results, no error.
    trap.Next();
    ScriptValue a = Int32(1), z = Real(0);
    ScriptValue::DivAssign(&a, &z);
    EXPECT_TRUE(a.Is(ValueKind::Real));
    EXPECT_TRUE(std::isinf(a.real));
    // This holds because Next emptied the trap after the four faults above. The int32 1 became a
    // real, and 1 / 0.0 is infinity.
    EXPECT_FALSE(trap.Reported());
}

// The true quotient of the first pair, 2147483648, does not fit in an int32, which makes the plain
// C++ division undefined and a processor fault on x86. A divisor of -1 therefore needs handling of
// its own, such as a wrapping negation, which gives INT32_MIN back. The same goes for 64 bits.
TEST(Operators, MostNegativeDividedByMinusOneWraps)
{
    ScriptValue a = Int32(INT32_MIN), m1 = Int32(-1);
    ScriptValue::DivAssign(&a, &m1);
    EXPECT_EQ(a.i32, INT32_MIN);
    ScriptValue b = Int64(INT64_MIN), m64 = Int64(-1);
    ScriptValue::DivAssign(&b, &m64);
    EXPECT_EQ(b.i64, INT64_MIN);
    // Two int32 values divide as integers, rounding toward zero: -7 / 2 is -3, neither -3.5 nor
    // the -4 of rounding down.
    ScriptValue c = Int32(-7), two = Int32(2);
    ScriptValue::DivAssign(&c, &two);
    EXPECT_EQ(c.i32, -3);
}

TEST(Operators, MultiplicationKinds)
{
    // Multiplication by an int64 widens an int32 left operand, so 3 * 2^40 keeps its full value.
    // Addition differs: there an int32 left stays an int32, as the table of in-place pairs shows.
    ScriptValue a = Int32(3), b = Int64(1LL << 40);
    ScriptValue::MulAssign(&a, &b);
    EXPECT_TRUE(a.Is(ValueKind::Int64));
    EXPECT_EQ(a.i64, 3LL << 40);
    // Two int32 operands are not widened. 65536 * 65536 is 2^32, whose low 32 bits are 0.
    ScriptValue c = Int32(65536), d = Int32(65536);
    ScriptValue::MulAssign(&c, &d);
    EXPECT_TRUE(c.Is(ValueKind::Int32));
    EXPECT_EQ(c.i32, 0);
    ScriptValue e = Int32(3), f = Real(0.5);
    ScriptValue::MulAssign(&e, &f);
    EXPECT_TRUE(e.Is(ValueKind::Real));
    EXPECT_EQ(e.real, 1.5);
}

// The result is 0 for equal, -1 for less and 1 for greater, but 1 also stands for "not equal and
// without an order". Callers therefore can't swap the operands and negate the result, nor read 1
// as proof that the left is greater.
TEST(Comparison, RealsUseTheEpsilon)
{
    // With an epsilon of 0.00001, a gap of 0.000001 counts as equal and one of 0.0001 does not.
    // Equal infinities need a test before the subtraction, because infinity minus infinity is NaN
    // and would never be within the epsilon. A NaN on either side gives 1, even against another
    // NaN.
    struct Case
    {
        double a, b;
        int expected;
    } cases[] = {{1.0, 1.000001, 0},      {1.0, 1.0001, -1},        {1.0001, 1.0, 1},
                 {INFINITY, INFINITY, 0}, {-INFINITY, -INFINITY, 0}, {NAN, 1.0, 1},
                 {1.0, NAN, 1},           {NAN, NAN, 1},             {-INFINITY, INFINITY, -1}};
    for (const Case& c : cases)
    {
        ScriptValue a = Real(c.a), b = Real(c.b);
        EXPECT_EQ(ScriptValue_Compare(&a, &b, MathEpsilon, 0), c.expected) << c.a << " vs " << c.b;
    }
    ScriptValue a = Real(1.5), b = Real(1.0); // a difference of exactly the epsilon is equal
    // 1.5, 1.0 and 0.5 are exact in binary, so the difference is exactly 0.5 with no rounding, and
    // the limit itself is shown to be included.
    EXPECT_EQ(ScriptValue_Compare(&a, &b, 0.5, 0), 0);
    EXPECT_EQ(MathEpsilon, 0.00001);
}

TEST(Comparison, MixedKinds)
{
    // 2^24 + 1 = 16777217 is the first positive integer a float can't hold. Rounded to single
    // precision it becomes 16777216 and equals the real, whereas in double precision the two would
    // differ by 1.
    ScriptValue i = Int32((1 << 24) + 1), r = Real(1 << 24);
    EXPECT_EQ(ScriptValue_Compare(&i, &r, MathEpsilon, 0), 0); // single precision
    EXPECT_EQ(ScriptValue_Compare(&r, &i, MathEpsilon, 0), 0);
    // A NaN real against an int32 is never equal to it, in either order.
    ScriptValue nan = Real(NAN), seven = Int32(7);
    EXPECT_EQ(ScriptValue_Compare(&nan, &seven, MathEpsilon, 0), 1);
    EXPECT_EQ(ScriptValue_Compare(&seven, &nan, MathEpsilon, 0), 1);
    // The real is cut to an integer before it meets the int64: 5.9 becomes 5, so the pair is equal
    // although the gap is far above the epsilon.
    ScriptValue i64 = Int64(5), r5 = Real(5.9);
    EXPECT_EQ(ScriptValue_Compare(&r5, &i64, MathEpsilon, 0), 0); // truncated
    // The order comes from the sign of a 32-bit difference: -2147483648 - 1 wraps to 2147483647,
    // which is positive, so the smaller value is reported as greater.
    ScriptValue small = Int32(INT32_MIN), big = Int32(1);
    EXPECT_EQ(ScriptValue_Compare(&small, &big, MathEpsilon, 0), 1); // 32-bit wrapping difference
    ScriptValue t = Bool(true), one = Int32(1);
    EXPECT_EQ(ScriptValue_Compare(&t, &one, MathEpsilon, 0), 0);
    // A bool beyond the 32-bit range truncates to INT32_MIN against an int32, in either order
    // (its low 32 bits through a 64-bit truncation would be 705032704); the difference wraps.
    ScriptValue hugeBool = Bool(true), zero = Int32(0), minusOne = Int32(-1);
    hugeBool.real = 5e9;
    EXPECT_EQ(ScriptValue_Compare(&hugeBool, &zero, MathEpsilon, 0), -1);
    // Here -1 - (-2147483648) is 2147483647, hence 1, and above -2147483648 - 0 is negative, hence
    // -1. With 705032704 in place of INT32_MIN both signs would be reversed.
    EXPECT_EQ(ScriptValue_Compare(&minusOne, &hugeBool, MathEpsilon, 0), 1);

    ScriptValue s10 = Str("10"), n10 = Real(10), n9 = Real(9), word = Str("abc"), sTrue = Str("true");
    EXPECT_EQ(ScriptValue_Compare(&n10, &s10, MathEpsilon, 0), 0);
    // The text is read as a number when the other side is one. Compared as texts, "9" would come
    // after "10" and the answer would be 1.
    EXPECT_EQ(ScriptValue_Compare(&n9, &s10, MathEpsilon, 0), -1);
    EXPECT_EQ(ScriptValue_Compare(&s10, &n9, MathEpsilon, 0), 1);
    EXPECT_EQ(ScriptValue_Compare(&n9, &word, MathEpsilon, 0), 1); // failed conversion
    EXPECT_EQ(ScriptValue_Compare(&zero, &word, MathEpsilon, 0), 1); // also against an int32
    // Against a bool the text is read as a bool, so the word "true" equals true, though it is not
    // a number.
    EXPECT_EQ(ScriptValue_Compare(&t, &sTrue, MathEpsilon, 0), 0);

    // Integers against a text read it as an integer, in either order.
    ScriptValue i10 = Int32(10), i9 = Int32(9), wide = Int64(1LL << 40), wideText = Str("1099511627776");
    EXPECT_EQ(ScriptValue_Compare(&i10, &s10, MathEpsilon, 0), 0);
    EXPECT_EQ(ScriptValue_Compare(&i9, &s10, MathEpsilon, 0), -1);
    EXPECT_EQ(ScriptValue_Compare(&s10, &i9, MathEpsilon, 0), 1);
    EXPECT_EQ(ScriptValue_Compare(&wide, &wideText, MathEpsilon, 0), 0);
    // 2^40 has 32 zero bits at its low end, so a 32-bit comparison would see 0 against 10 and give
    // -1. The expected 1 shows that an int64 is compared with a text in its full width.
    EXPECT_EQ(ScriptValue_Compare(&wide, &s10, MathEpsilon, 0), 1);
    EXPECT_EQ(ScriptValue_Compare(&s10, &wide, MathEpsilon, 0), -1);
    EXPECT_EQ(ScriptValue_Compare(&wide, &word, MathEpsilon, 0), 1); // failed conversion
    ScriptValue_Release(&wideText);

    ScriptValue u = Undefined();
    // Against a real, undefined ranks above it in both orders, and it equals itself. An int32 or
    // int64 on the left follows another rule and gives 1, as EachKindPairTakesItsOwnRule shows.
    EXPECT_EQ(ScriptValue_Compare(&n9, &u, MathEpsilon, 0), -1);
    EXPECT_EQ(ScriptValue_Compare(&u, &n9, MathEpsilon, 0), 1);
    EXPECT_EQ(ScriptValue_Compare(&u, &u, MathEpsilon, 0), 0);
    for (ScriptValue* v : {&s10, &word, &sTrue}) ScriptValue_Release(v);
}

TEST(Comparison, StringsAndArrays)
{
    // The first byte of hi is 0xC3, 195 when unsigned and above the 122 of 'z'. Read as a signed
    // char it would be -61 and the order would turn round.
    ScriptValue a = Str("apple"), b = Str("banana"), hi = Str("\xC3\xA9"), lo = Str("z");
    EXPECT_EQ(ScriptValue_Compare(&a, &b, MathEpsilon, 0), -1);
    EXPECT_EQ(ScriptValue_Compare(&b, &a, MathEpsilon, 0), 1);
    EXPECT_EQ(ScriptValue_Compare(&a, &a, MathEpsilon, 0), 0);
    EXPECT_EQ(ScriptValue_Compare(&hi, &lo, MathEpsilon, 0), 1); // unsigned bytes

    ScriptValue n1, n2, empty = Str("");
    // A string made from null has no text. It equals another such string and an empty one, but
    // against a string with characters the result is 1 in both orders, so again there is no
    // ordering to rely on.
    ScriptValue_MakeString(&n1, nullptr);
    ScriptValue_MakeString(&n2, nullptr);
    EXPECT_EQ(ScriptValue_Compare(&n1, &n2, MathEpsilon, 0), 0);
    EXPECT_EQ(ScriptValue_Compare(&n1, &empty, MathEpsilon, 0), 0);
    EXPECT_EQ(ScriptValue_Compare(&n1, &a, MathEpsilon, 0), 1);
    EXPECT_EQ(ScriptValue_Compare(&a, &n1, MathEpsilon, 0), 1);

    // Pointers: 1 when the left address is below the right one, -1 above it.
    int cells[2] = {0, 0};
    // Both addresses come from one array, so their order is fixed by the language; two separate
    // variables would give no such promise.
    ScriptValue low = Kind(ValueKind::Pointer), high = Kind(ValueKind::Pointer);
    low.ptr = &cells[0];
    high.ptr = &cells[1];
    EXPECT_EQ(ScriptValue_Compare(&low, &high, MathEpsilon, 0), 1);
    EXPECT_EQ(ScriptValue_Compare(&high, &low, MathEpsilon, 0), -1);
    EXPECT_EQ(ScriptValue_Compare(&low, &low, MathEpsilon, 0), 0);

    ScriptValue x = Undefined(), y = Undefined();
    *ScriptValue::ArrayElementForWrite(&x, 0) = Real(1);
    // Assign lets y share the array of x, and arrays compare by identity, so the two are equal for
    // now. The write to y below gives it an array of its own; the elements are still the same, yet
    // the result becomes 1 because contents are not compared.
    ScriptValue::Assign(&y, &x);
    EXPECT_EQ(ScriptValue_Compare(&x, &y, MathEpsilon, 0), 0);
    *ScriptValue::ArrayElementForWrite(&y, 0) = Real(1); // copy on write: now distinct
    EXPECT_EQ(ScriptValue_Compare(&x, &y, MathEpsilon, 0), 1);
    // x and y are both released: they began by sharing one array, but each holds its own by now.
    for (ScriptValue* v : {&a, &b, &hi, &lo, &n1, &n2, &empty, &x, &y}) ScriptValue_Release(v);
}

// The 64-bit integer left operand and the routines that take one side as a plain number: each
// gives the kind and value of its pair.
TEST(Operators, WideIntegerLeftOperandsAndTheNumberSideRoutines)
{
    RuntimeErrorTrap trap;
    // The routines take different parameters, so each row wraps its call in a function that
    // receives just the place for the result.
    struct Case
    {
        const char* what;
        std::function<void(ScriptValue*)> run;
        ValueKind kind;
        // A double holds integers exactly up to 2^53, and the largest one here is 3298534883328,
        // so comparing as double loses nothing.
        double expected; // the real, or the integer of an integer kind
    };
    ScriptValue i64 = Int64(10), big = Int64(1LL << 40), i3 = Int32(3), half = Real(0.5), two = Real(2), i2 = Int32(2),
                i4 = Int32(4), w2 = Int64(2), t = Bool(true), r1 = Real(1), r15 = Real(1.5), i5 = Int32(5);
    // The operands are captured by reference and shared between rows, so a routine that changed
    // one would spoil later rows. The side of a plain number matters: bool + 0.5 keeps the left
    // bool, while 2 + bool is real because the number counts as a real left operand. For the same
    // reason 3 * int32 is real, and an int64 10 over a plain 4 is 2.5, not the integer 2.
    const Case cases[] = {
        {"int64 + real", [&](ScriptValue* r) { ScriptValue_Add_ValueValue(r, &i64, &half); }, ValueKind::Real, 10.5},
        {"int64 - real", [&](ScriptValue* r) { ScriptValue_Sub_ValueValue(r, &i64, &half); }, ValueKind::Real, 9.5},
        {"int64 - int32", [&](ScriptValue* r) { ScriptValue_Sub_ValueValue(r, &i64, &i3); }, ValueKind::Int64, 7},
        {"int64 * int64", [&](ScriptValue* r) { ScriptValue_Mul_ValueValue(r, &big, &w2); }, ValueKind::Int64, 2199023255552.0},
        {"int64 * int32", [&](ScriptValue* r) { ScriptValue_Mul_ValueValue(r, &big, &i3); }, ValueKind::Int64, 3298534883328.0},
        {"int64 * real", [&](ScriptValue* r) { ScriptValue_Mul_ValueValue(r, &i64, &half); }, ValueKind::Real, 5},
        {"int64 / real", [&](ScriptValue* r) { ScriptValue_Div_ValueValue(r, &i64, &two); }, ValueKind::Real, 5},
        {"int64 + 1", [&](ScriptValue* r) { ScriptValue_Add_ValueInt(r, &big, 1); }, ValueKind::Int64, 1099511627777.0},
        {"real + 0.5", [&](ScriptValue* r) { ScriptValue_Add_ValueReal(r, &r1, 0.5); }, ValueKind::Real, 1.5},
        {"bool + 0.5", [&](ScriptValue* r) { ScriptValue_Add_ValueReal(r, &t, 0.5); }, ValueKind::Bool, 1.5},
        {"int64 + 0.5", [&](ScriptValue* r) { ScriptValue_Add_ValueReal(r, &i64, 0.5); }, ValueKind::Real, 10.5},
        {"0.5 + int32", [&](ScriptValue* r) { ScriptValue_Add_RealValue(r, 0.5, &i2); }, ValueKind::Real, 2.5},
        {"float 0.5 + real", [&](ScriptValue* r) { ScriptValue_Add_FloatValue(r, 0.5f, &two); }, ValueKind::Real, 2.5},
        {"int32 - 0.5", [&](ScriptValue* r) { ScriptValue_Sub_ValueReal(r, &i5, 0.5); }, ValueKind::Real, 4.5},
        {"5 - real", [&](ScriptValue* r) { ScriptValue_Sub_IntValue(r, 5, &half); }, ValueKind::Real, 4.5},
        {"5.5 - int32", [&](ScriptValue* r) { ScriptValue_Sub_RealValue(r, 5.5, &i2); }, ValueKind::Real, 3.5},
        {"real * 2", [&](ScriptValue* r) { ScriptValue_Mul_ValueInt(r, &r15, 2); }, ValueKind::Real, 3},
        {"3 * int32", [&](ScriptValue* r) { ScriptValue_Mul_IntValue(r, 3, &i4); }, ValueKind::Real, 12},
        {"1 / int32", [&](ScriptValue* r) { ScriptValue_Div_RealValue(r, 1.0, &i4); }, ValueKind::Real, 0.25},
        {"2 + bool", [&](ScriptValue* r) { ScriptValue_Add_IntValue(r, 2, &t); }, ValueKind::Real, 3},
        {"int64 / 4", [&](ScriptValue* r) { ScriptValue_Div_ValueReal(r, &i64, 4); }, ValueKind::Real, 2.5},
    };
    for (const Case& c : cases)
    {
        ScriptValue r = Undefined();
        c.run(&r);
        // The kind decides which field is read next, so a wrong kind must stop the test before an
        // unrelated field is compared.
        ASSERT_EQ(r.Kind(), c.kind) << c.what;
        // Bools and reals share the real field. No row here expects an int32; adding one would
        // need a branch that reads i32, like the one in the table of in-place pairs.
        const double got = c.kind == ValueKind::Int64 ? static_cast<double>(r.i64) : r.real;
        EXPECT_EQ(got, c.expected) << c.what;
    }
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
    EXPECT_EQ(i64.i64, 10); // the operands are left as they were
    EXPECT_EQ(big.i64, 1LL << 40);
}

TEST(Operators, TextAndPointerOperandsOfTheNumberFormsAreReported)
{
    RuntimeErrorTrap trap;
    ScriptValue text = Str("a"), one = Real(1), pointer = Kind(ValueKind::Pointer), seven = Int64(7);
    struct Case
    {
        std::function<void(ScriptValue*)> run;
        const char* message;
    };
    // Rows with a pointer on the left expect no more than the start of the message, so the
    // pointer's own text is not pinned. The third and fourth rows are run again by index below and
    // must keep their places.
    const Case cases[] = {
        {[&](ScriptValue* r) { ScriptValue_Add_ValueValue(r, &text, &one); }, "unable to add a number to string"},
        {[&](ScriptValue* r) { ScriptValue_Add_ValueReal(r, &text, 0.5); }, "unable to add a number to string"},
        {[&](ScriptValue* r) { ScriptValue_Add_ValueInt(r, &pointer, 2); }, "invalid type for += lhs="},
        {[&](ScriptValue* r) { ScriptValue_Add_ValueReal(r, &pointer, 2); }, "invalid type for += lhs="},
        {[&](ScriptValue* r) { ScriptValue_Div_ValueValue(r, &seven, &pointer); }, "invalid type for /= lhs=7 (type=10), rhs="},
        {[&](ScriptValue* r) { ScriptValue_Div_ValueValue(r, &pointer, &one); }, "invalid type for /= lhs="},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        trap.Next();
        ScriptValue r = Undefined();
        c.run(&r);
        EXPECT_NE(trap.LastReport().find(c.message), std::string::npos) << trap.LastReport();
        ScriptValue_Release(&r);
    }
    // The number forms name the number as the right operand.
    for (int k = 2; k < 4; ++k)
    {
        trap.Next();
        ScriptValue r = Undefined();
        // These are the int and the double form of addition, both with 2 on the right. Both
        // reports give kind 0, that of a real, so the int form too presents its number as a real
        // when it reports.
        cases[k].run(&r);
        EXPECT_NE(trap.LastReport().find("rhs=2 (type=0)"), std::string::npos) << trap.LastReport();
        ScriptValue_Release(&r);
    }
    // Two of the rows tried to add a number to this string; a refused addition must leave the
    // operand as it was.
    EXPECT_STREQ(ScriptValue_GetStringText(&text), "a");
    ScriptValue_Release(&text);
}

// Each in-place operator over integer, bool and real pairs: the result keeps the left kind or
// takes the kind its pair gives, with the value of that kind's arithmetic (the right integer
// sign-extended, a right int64 added or subtracted in the int32 left's 32 bits).
TEST(Operators, IntegerAndBoolPairsGiveTheKindAndValueOfTheirPair)
{
    RuntimeErrorTrap trap;
    using InPlace = void (*)(ScriptValue*, const ScriptValue*);
    // In the first row the low 32 bits of 2^40 + 2 are 2, so 1 + 2 is 3 and stays an int32;
    // likewise 10 - 3 is 7. A negative int32 must be sign-extended: as an unsigned 4294967294, -2
    // would turn 3 * -2 into 12884901882 and -8 / -2 into 0. The rows dividing by -1 check that
    // the special handling of that divisor still negates ordinary values, 5 to -5.
    struct Case
    {
        const char* what;
        ScriptValue a, b;
        InPlace op;
        ValueKind kind;
        double expected; // the real, or the integer of an integer kind
    } cases[] = {
        {"int32 + int64", Int32(1), Int64((1LL << 40) + 2), ScriptValue::AddAssign, ValueKind::Int32, 3},
        {"int64 + int64", Int64(1), Int64(1LL << 40), ScriptValue::AddAssign, ValueKind::Int64,
         1099511627777.0},
        {"bool + real", Bool(true), Real(0.5), ScriptValue::AddAssign, ValueKind::Bool, 1.5},
        {"int32 - int64", Int32(10), Int64((1LL << 40) + 3), ScriptValue::SubAssign, ValueKind::Int32, 7},
        {"int64 * -int32", Int64(3), Int32(-2), ScriptValue::MulAssign, ValueKind::Int64, -6},
        {"int32 * bool", Int32(3), Bool(true), ScriptValue::MulAssign, ValueKind::Real, 3},
        {"int32 / int64", Int32(7), Int64(2), ScriptValue::DivAssign, ValueKind::Int64, 3},
        {"int32 / real", Int32(7), Real(2), ScriptValue::DivAssign, ValueKind::Real, 3.5},
        {"int32 / -1", Int32(5), Int32(-1), ScriptValue::DivAssign, ValueKind::Int32, -5},
        {"int64 / -int32", Int64(-8), Int32(-2), ScriptValue::DivAssign, ValueKind::Int64, 4},
        {"int64 / -1", Int64(5), Int64(-1), ScriptValue::DivAssign, ValueKind::Int64, -5},
        {"int64 / int32 -1", Int64(5), Int32(-1), ScriptValue::DivAssign, ValueKind::Int64, -5},
    };
    for (Case& c : cases)
    {
        // The operator writes its result into the row's own left value, which is why this table,
        // unlike the earlier ones, is not const.
        c.op(&c.a, &c.b);
        ASSERT_EQ(c.a.Kind(), c.kind) << c.what;
        const double got = c.kind == ValueKind::Int64   ? static_cast<double>(c.a.i64)
                           : c.kind == ValueKind::Int32 ? static_cast<double>(c.a.i32)
                                                        : c.a.real;
        EXPECT_EQ(got, c.expected) << c.what;
    }
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
}

// The routines release their temporary: a sum of long strings (their texts in blocks of
// their own) made and released many times leaves no block behind.
TEST(Operators, StringRoutinesLeaveNoBlockBehind)
{
    const std::string left(100000, 'a'), right(100000, 'b');
    ScriptValue a = Str(left.c_str()), b = Str(right.c_str());
    // The count is taken once both operands exist and compared again before they are released, so
    // their blocks are in both numbers and cancel out. Moving either reading past a creation or a
    // release would break the check.
    const int64_t blocks = MemoryManager::LiveBlocks();
    for (int i = 0; i < 8; ++i)
    {
        ScriptValue r = Undefined();
        ScriptValue_Add_ValueValue(&r, &a, &b);
        // One side is a std::string, so this compares the 200000 characters and not the pointers.
        EXPECT_EQ(ScriptValue_GetStringText(&r), left + right);
        ScriptValue_Release(&r);
    }
    EXPECT_EQ(MemoryManager::LiveBlocks(), blocks);
    ScriptValue_Release(&a);
    ScriptValue_Release(&b);
}

// The kind pairs of the comparison that have rules of their own: integers and bools against
// each other and against reals, integer differences that wrap, texts read by the number's kind.
TEST(Comparison, EachKindPairTakesItsOwnRule)
{
    // The trap shows that comparison stays silent: a text that can't be read, such as "maybe"
    // against a bool, gives 1 and no report, whereas subtracting from such a text is an error.
    RuntimeErrorTrap trap;
    ScriptValue twoBool = Bool(true);
    twoBool.real = 2.0; // a bool that took part in arithmetic
    // An int32 meets an int64 in 64 bits, so 0 is below 2^32 although the low 32 bits of that are
    // 0. A text is read in the width of the number beside it, so "4294967296" against an int32
    // becomes 0 and is equal. The 64-bit difference wraps too: INT64_MIN - 1 becomes INT64_MAX,
    // hence 1.
    struct Case
    {
        const char* what;
        ScriptValue a, b;
        int expected;
    } cases[] = {
        {"int32 vs real within the epsilon", Int32(1), Real(1.000001), 0},
        {"real vs int64", Real(3.5), Int64(5), -1},
        {"int64 vs real", Int64(5), Real(3), 1},
        {"int64 vs bool", Int64(1), Bool(true), 0},
        {"int64 vs bool below", Int64(0), Bool(true), -1},
        {"bool vs int64", Bool(true), Int64(1), 0},
        {"bool vs int64 below", Bool(false), Int64(5), -1},
        {"int32 vs int64 beyond 32 bits", Int32(0), Int64(1LL << 32), -1},
        {"int64 vs int32", Int64(5), Int32(3), 1},
        {"int64 wrapping difference", Int64(INT64_MIN), Int64(1), 1},
        {"int32 vs undefined", Int32(1), Undefined(), 1},
        {"int64 vs undefined", Int64(1), Undefined(), 1},
        {"arrays without records", Kind(ValueKind::Array), Kind(ValueKind::Array), 1},
        {"infinity vs its text", Real(INFINITY), Str("inf"), 0},
        {"int32 vs text beyond 32 bits", Int32(0), Str("4294967296"), 0},
        {"false vs text true", Bool(false), Str("true"), -1},
        {"text true vs false", Str("true"), Bool(false), 1},
        {"text true vs true", Str("true"), Bool(true), 0},
        {"bool vs a word", Bool(true), Str("maybe"), 1},
        {"bool 2 vs text true", twoBool, Str("true"), 1},
        {"upper case before lower", Str("B"), Str("a"), -1},
    };
    // Bools compare by the number they hold, not by truth: 2 against the text "true", read as 1,
    // gives 1. Two arrays without a record are not equal, so identity needs a record to exist.
    // Upper case sorts first because 'B' is 66 and 'a' is 97.
    for (Case& c : cases)
    {
        EXPECT_EQ(ScriptValue_Compare(&c.a, &c.b, MathEpsilon, 0), c.expected) << c.what;
        // Strings stand on either side of the rows, so both values are released whatever their
        // kind.
        ScriptValue_Release(&c.a);
        ScriptValue_Release(&c.b);
    }
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
}
