// The numeric, random and geometric built-ins called through the built-in table, the direct
// entry points compiled code calls, and the module's registration.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "Files/Base/Common.h"
#include "Files/Code/Code_Function.h"
#include "Files/Function/Function_Math.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestValues.h"

using namespace testvalues;
using namespace testbuiltins;

namespace
{
// Each test starts with a table holding just this module's rows and ends with the table cleared
// and the module reset. The reset matters because the module keeps state between calls: two tests
// below expect the epsilon to read 0.00001, so a value set by another test must not carry over.
class MathBuiltins : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The rows are counted from an empty table, whatever an earlier test registered.
        Function_Clear();
        Function_Math_Register();
    }
    void TearDown() override
    {
        Function_Clear();
        Function_Math_Reset();
    }
};

// One call with real arguments and its result. The tables compare with exact equality, so expected
// must be the very double the built-in returns, not a rounded figure.
struct Case
{
    const char* name;
    std::vector<double> args;
    double expected;
};

// An empty list gives an empty argument block, which the mean, median, min and max rows use to
// check calls without values.
std::vector<ScriptValue> Reals(const std::vector<double>& values)
{
    std::vector<ScriptValue> out;
    for (double d : values)
        out.push_back(Real(d));
    return out;
}

// std::to_string prints six decimals, so an argument such as 0.0000001 shows as 0.000000 in a
// failure message; the name and the other arguments have to identify the row.
std::string Describe(const Case& c)
{
    std::string text = c.name;
    for (double d : c.args)
        text += " " + std::to_string(d);
    return text;
}
} // namespace

TEST_F(MathBuiltins, RegistersItsRowsInOrderWithSharedFunctions)
{
    // An assertion that stops the test, because the rows below index the table up to 118, the last
    // place when there are 119 entries.
    ASSERT_EQ(BuiltinFunctionCount, 119);
    struct Row
    {
        int32_t index;
        const char* name;
        int32_t count;
    };
    const Row rows[] = {
        {0, "is_bool", 1},          {13, "typeof", 1},       {14, "array_length_1d", 1}, {26, "array_create", -1},
        {27, "array_copy", 5},      {28, "random", 1},       {36, "randomise", 0},       {37, "abs", 1},
        {70, "max3", 3},            {74, "clamp", 3},        {76, "real", 1},            {81, "string_format", 3},
        {104, "string_hash_to_newline", 1}, {105, "point_distance", 4}, {112, "dot_product_normalized", 4},
        {115, "dot_product_3d_normalized", 6}, {116, "math_set_epsilon", 1}, {118, "angle_difference", 2},
    };
    // Position is checked along with name and count, so a row inserted in the middle fails here
    // even when every function still works.
    for (const Row& r : rows)
    {
        EXPECT_STREQ(BuiltinFunctions[r.index].name, r.name) << r.index;
        EXPECT_EQ(BuiltinFunctions[r.index].argumentCount, r.count) << r.name;
    }
    EXPECT_EQ(BuiltinFunctions[36].function, BuiltinFunctions[35].function);   // randomise, randomize
    EXPECT_EQ(BuiltinFunctions[112].function, BuiltinFunctions[111].function); // the normalised dot products
    EXPECT_EQ(BuiltinFunctions[115].function, BuiltinFunctions[114].function);
    EXPECT_EQ(BuiltinFunctions[70].function, BuiltinFunctions[68].function); // max3 is max
}

TEST_F(MathBuiltins, TrigonometryRunsInFloatAndSnapsTinyResults)
{
    // Stays quiet through the whole table: the check after the loop shows that the edge values,
    // such as an arccos argument just above 1, raise no report.
    RuntimeErrorTrap trap;
    // The angle rows assume y grows downwards: the direction from (0,0) to (0,10) is 270, and
    // lengthdir_y(10, 90) is -10. angle_difference wraps into -180 up to but not including 180: 10
    // - 350 = -340 becomes 20, while 0 - 180 stays -180. lengthdir_x also snaps to a near whole
    // number, so 10.00005 gives 10.
    const Case cases[] = {
        {"dcos", {90}, 0.0},
        {"dsin", {180}, 0.0},
        {"dsin", {90}, 1.0},
        {"dcos", {0}, 1.0},
        {"sin", {0.000001}, 0.0},
        {"cos", {0}, 1.0},
        {"sin", {1}, static_cast<double>(static_cast<float>(std::sin(1.0)))},
        {"dtan", {45}, static_cast<double>(static_cast<float>(std::tan(static_cast<double>(45.0f * 3.1415927f / 180.0f))))},
        {"darcsin", {1}, 90.0},
        {"darccos", {0}, 90.0},
        {"darctan2", {1, 1}, 45.0},
        {"darctan", {0.0000001}, 0.0},
        {"arccos", {1.00000001}, 0.0},
        {"lengthdir_x", {10, 90}, 0.0},
        {"lengthdir_y", {10, 90}, -10.0},
        {"lengthdir_x", {10, 0}, 10.0},
        {"lengthdir_x", {10.00005, 0}, 10.0},
        {"point_distance", {0, 0, 3, 4}, 5.0},
        {"point_distance_3d", {0, 0, 0, 2, 3, 6}, 7.0},
        {"point_direction", {0, 0, 0, 0}, 0.0},
        {"point_direction", {0, 0, 0, 10}, 270.0},
        {"point_direction", {0, 0, 0, -10}, 90.0},
        {"point_direction", {0, 0, 10, -10}, 45.0},
        {"point_direction", {0, 0, -10, 0}, 180.0},
        {"point_direction", {0, 0, 10, 0}, 0.0},
        {"angle_difference", {10, 350}, 20.0},
        {"angle_difference", {350, 10}, -20.0},
        {"angle_difference", {0, 180}, -180.0},
        {"angle_difference", {720, 0}, 0.0},
        {"dot_product_normalised", {1, 0, 0, 1}, 0.0},
        {"dot_product_normalised", {3, 4, 6, 8}, 1.0},
        {"dot_product_3d_normalized", {2, 0, 0, 5, 0, 0}, 1.0},
        {"degtorad", {180}, 3.1415927410125732},
        {"radtodeg", {3.1415927410125732}, 180.0},
        {"sqrt", {0}, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CallReal(c.name, Reals(c.args)), c.expected) << Describe(c);
    EXPECT_FALSE(trap.Reported());
    // A float result keeps float precision: 0.1 degrees in radians is not the double value.
    EXPECT_EQ(CallReal("degtorad", {Real(0.1)}), 0.1 * 3.1415927410125732 / 180.0);
    // A round trip through float changes nothing only if the value already was a float, so this
    // checks the precision of the result and not the sine itself.
    EXPECT_EQ(CallReal("dsin", {Real(30)}), static_cast<double>(static_cast<float>(CallReal("dsin", {Real(30)}))));
}

TEST_F(MathBuiltins, InverseTrigAndSqrtReportArgumentsOutsideTheirRange)
{
    RuntimeErrorTrap trap;
    struct ErrorCase
    {
        const char* name;
        double arg;
        const char* message;
    };
    // The limit applies after rounding to float. 1.0000001 rounds to the next float above 1 and is
    // reported, whereas 1.00000001 in the table of the test above rounds to exactly 1 and passes.
    // The degree variants report under the radian names, and NaN counts as out of range.
    const ErrorCase cases[] = {
        {"arccos", 1.0000001, "Error in function arccos()."},
        {"darccos", -2, "Error in function arccos()."},
        {"arcsin", std::nan(""), "Error in function arcsin()."},
        {"darcsin", 1.5, "Error in function arcsin()."},
        {"sqrt", -1, "Cannot apply sqrt to negative number."},
    };
    for (const ErrorCase& c : cases)
    {
        // Called before every case so that the checks below speak for this call and not for the
        // report of the previous one.
        trap.Next();
        EXPECT_EQ(CallReal(c.name, {Real(c.arg)}), 0.0) << c.name;
        EXPECT_TRUE(trap.Reported()) << c.name;
        EXPECT_NE(trap.LastReport().find(c.message), std::string::npos) << trap.LastReport();
        EXPECT_FALSE(trap.exits.Exited()) << c.name << " is not fatal";
    }
}

TEST_F(MathBuiltins, ArithmeticRoundingAndStatistics)
{
    // Halves round to the even neighbour: 0.5 gives 0, 1.5 gives 2, 2.5 gives 2. NaN and values
    // too large for a 64-bit integer round to the lowest one, -2^63. An even-sized median takes
    // the upper middle value, so {1, 2, 3, 4} gives 3. With clamp bounds the wrong way round the
    // upper one wins: 5 is raised to 10, then cut to 0.
    const Case cases[] = {
        {"round", {0.5}, 0.0},
        {"round", {1.5}, 2.0},
        {"round", {-0.5}, 0.0},
        {"round", {2.5}, 2.0},
        {"round", {3.5}, 4.0},
        {"round", {-2.5}, -2.0},
        {"round", {1e19}, -9223372036854775808.0},
        {"round", {std::nan("")}, -9223372036854775808.0},
        {"sign", {std::nan("")}, -1.0},
        {"sign", {-3}, -1.0},
        {"sign", {0}, 0.0},
        {"sign", {0.1}, 1.0},
        {"frac", {-2.75}, -0.75},
        {"abs", {-4}, 4.0},
        {"sqr", {-3}, 9.0},
        {"log2", {8}, std::log(8.0) / std::log(2.0)},
        {"logn", {2, 1024}, std::log(1024.0) / std::log(2.0)},
        {"power", {2, 10}, 1024.0},
        {"mean", {}, 0.0},
        {"mean", {1, 2, 6}, 3.0},
        {"median", {1, 2, 3, 4}, 3.0},
        {"median", {5}, 5.0},
        {"median", {9, 1, 5}, 5.0},
        {"median", {}, 0.0},
        {"clamp", {5, 10, 0}, 0.0},
        {"clamp", {5, 0, 10}, 5.0},
        {"clamp", {-1, 0, 10}, 0.0},
        {"lerp", {10, 20, 0.25}, 12.5},
        {"min", {}, 0.0},
        {"max", {}, 0.0},
        {"min", {3, -1, 2}, -1.0},
        {"max3", {1, 7, 3, 9}, 9.0},
        {"dot_product", {1, 2, 3, 4}, 11.0},
        {"dot_product_3d", {1, 2, 3, 4, 5, 6}, 32.0},
    };
    for (const Case& c : cases)
    {
        double got = CallReal(c.name, Reals(c.args));
        EXPECT_EQ(got, c.expected) << Describe(c);
        // Equality treats -0 and 0 as the same, so the sign is tested separately. The row that
        // rounds -0.5 depends on this, since an ordinary floating-point rounding would give -0.
        EXPECT_FALSE(std::signbit(got) && c.expected == 0.0) << Describe(c) << " gives -0";
    }
    // Medians over more values than its stack array holds, just past it and far past it.
    for (int count : {65, 200})
    {
        // The values run downwards from count - 1 to 0, so the median has to sort them. Once
        // sorted, position i holds i, and the expected result is count / 2: 32 for 65 values, 100
        // for 200.
        std::vector<double> many;
        for (int i = count - 1; i >= 0; --i)
            many.push_back(i);
        EXPECT_EQ(CallReal("median", Reals(many)), count / 2) << count;
    }
}

TEST_F(MathBuiltins, MinAndMaxReturnTheWinningArgumentItself)
{
    // The comparison must run in double: as floats both arguments would be 3, a tie, and the
    // earlier one would be returned.
    ScriptValue r = CallBuiltin("max", {Real(3), Real(3.0000001)});
    EXPECT_EQ(r.real, 3.0000001);
    r = CallBuiltin("max", {Int32(2), Real(2)});
    EXPECT_TRUE(r.Is(ValueKind::Int32)) << "equal values keep the earlier argument";
    r = CallBuiltin("max", {Real(1), Str("5")});
    // Stops the test on a wrong kind, so the text is never read from a value that is not a string.
    ASSERT_TRUE(r.Is(ValueKind::String));
    EXPECT_STREQ(ScriptValue_GetStringText(&r), "5");
    ScriptValue_Release(&r);
    // The string takes part by its numeric value, and the winner keeps its own kind: the result is
    // the Int64 -2, not a real.
    r = CallBuiltin("min", {Str("7"), Int64(-2), Real(0)});
    EXPECT_TRUE(r.Is(ValueKind::Int64));
    EXPECT_EQ(r.i64, -2);

    // The direct entry points with argument pointers.
    ScriptValue a = Real(4), b = Str("9"), c = Real(-1);
    ScriptValue* args[] = {&a, &b, &c};
    // Must hold a valid value before the first call, because writing the result releases whatever
    // it held.
    ScriptValue out = Undefined();
    Math_MaxValue(&out, 3, args);
    EXPECT_TRUE(out.Is(ValueKind::String));
    Math_MinValue(&out, 3, args); // the earlier string is released by the copy
    EXPECT_TRUE(out.Is(ValueKind::Real));
    EXPECT_EQ(out.real, -1.0);
    // The count decides, not the array: with 0 the three pointers are ignored and the result is a
    // real 0.
    Math_MaxValue(&out, 0, args);
    EXPECT_EQ(out.real, 0.0);
    // Only b still needs a release. a and c are reals, and out gave up its string when the minimum
    // was written.
    ScriptValue_Release(&b);
}

TEST_F(MathBuiltins, DirectEntryPoints)
{
    EXPECT_EQ(Math_Abs(-2.5), 2.5);
    // The cosine of the double nearest pi/2 is about 6e-17, which is snapped to 0. The next check
    // shows that an ordinary result keeps full double precision.
    EXPECT_EQ(Math_Cos(3.1415926535897932 / 2), 0.0);
    EXPECT_EQ(Math_Cos(1.0), std::cos(1.0)) << "double precision, no rounding to float";
    // The constant is pi rounded to float but used in double arithmetic. Multiplying before
    // dividing is part of the expected value, as another order could differ in the last bit.
    EXPECT_EQ(Math_DegToRad(90), 90 * 3.1415927410125732 / 180);
    EXPECT_EQ(Math_PointDirection(0, 0, 10, -10), 45.0f);
    EXPECT_EQ(Math_PointDirection(5, 5, 5, 0), 90.0f);
    Random_SetSeed(77);
    for (int i = 0; i < 200; ++i)
    {
        // The bounds are given high first and still mean -3 up to but not including 5.
        double v = Math_RandomRange(5, -3);
        EXPECT_GE(v, -3.0);
        EXPECT_LT(v, 5.0);
    }
    // The arguments go by pointer, and the results are exactly -1, 0 and 1, not just a sign.
    double lo = 0, hi = 0;
    EXPECT_EQ(Math_CompareReals(&lo, &hi), 0);
    hi = 1;
    EXPECT_EQ(Math_CompareReals(&lo, &hi), -1);
    EXPECT_EQ(Math_CompareReals(&hi, &lo), 1);
}

TEST_F(MathBuiltins, RandomBuiltinsStayInTheirRanges)
{
    Random_SetSeed(1234);
    struct Range
    {
        const char* name;
        std::vector<double> args;
        double low, high; // inclusive
        bool whole;
    };
    // The whole-number built-ins include both ends and accept a negative or reversed bound. The
    // real ones leave out one end, written as a limit just inside it. All rows draw from one
    // seeded sequence, so adding or moving a row changes the numbers the later rows get.
    const Range ranges[] = {
        {"irandom", {0}, 0, 0, true},
        {"irandom", {-3}, -3, 0, true},
        {"irandom", {4}, 0, 4, true},
        {"irandom_range", {5, 1}, 1, 5, true},
        {"irandom_range", {-2, 2}, -2, 2, true},
        {"random", {10}, 0, 9.9999999, false},
        {"random", {-10}, -9.9999999, 0, false},
        {"random_range", {3, 1}, 1, 2.9999999, false},
    };
    for (const Range& r : ranges)
    {
        // The widest whole range here has five values, so 300 draws would miss a given end with a
        // chance of 0.8^300, practically none. For irandom(0) both ends are 0 and one draw sets
        // both flags.
        bool sawLow = false, sawHigh = false;
        for (int i = 0; i < 300; ++i)
        {
            double v = CallReal(r.name, Reals(r.args));
            ASSERT_GE(v, r.low) << r.name;
            ASSERT_LE(v, r.high) << r.name;
            if (r.whole)
            {
                EXPECT_EQ(v, std::floor(v)) << r.name;
                sawLow |= v == r.low;
                sawHigh |= v == r.high;
            }
        }
        if (r.whole)
        {
            EXPECT_TRUE(sawLow && sawHigh) << r.name << ": both ends are reachable";
        }
    }
    // choose gives a copy of one of its arguments, each one in time.
    bool seen[3] = {};
    for (int i = 0; i < 100; ++i)
    {
        ScriptValue v = CallBuiltin("choose", {Int32(0), Int32(1), Int32(2)});
        // The kind is checked before i32 is read, because that number indexes seen.
        ASSERT_TRUE(v.Is(ValueKind::Int32));
        seen[v.i32] = true;
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
    EXPECT_EQ(CallReal("choose", {}), 0.0);
}

// The draw is a whole number made negative as an integer: a draw of 0 below a negative bound is
// the plain 0, whose reciprocal is +infinity, not a negative zero.
TEST_F(MathBuiltins, IrandomBelowANegativeBoundGivesAPlainZero)
{
    CallReal("random_set_seed", {Real(7)});
    int zeros = 0;
    for (int i = 0; i < 64; ++i)
    {
        double v = CallReal("irandom", {Real(-1)});
        // A negative zero equals 0.0, so it is not skipped here and reaches the sign check below.
        if (v != 0.0) continue;
        ++zeros;
        EXPECT_FALSE(std::signbit(v)) << "draw " << i;
    }
    // Without at least one zero among the draws the sign check would never have run, and the test
    // would pass while proving nothing.
    EXPECT_GT(zeros, 0);
    // Drops the fixed seed so that its sequence does not continue into later tests.
    Random_Reset();
}

TEST_F(MathBuiltins, SeedsRepeatTheirSequenceAndRandomizeReportsItsSeed)
{
    EXPECT_EQ(CallReal("random_set_seed", {Real(42)}), 0.0);
    EXPECT_EQ(CallReal("random_get_seed", {}), 42.0);
    double first = CallReal("random", {Real(1)});
    CallReal("random_set_seed", {Real(42)});
    EXPECT_EQ(CallReal("random", {Real(1)}), first);

    double seed = CallReal("randomize", {});
    // The seed is read back before anything is drawn, so it must be the one randomize returned.
    EXPECT_EQ(CallReal("random_get_seed", {}), seed);
    double seed2 = CallReal("randomise", {});
    EXPECT_EQ(CallReal("random_get_seed", {}), seed2);

    EXPECT_EQ(CallReal("random_use_old_version", {Real(1)}), 0.0);

    // irandom and irandom_range take two draws, the low word first, as one 63-bit number (seed
    // 9 gives a second draw with its top bit set, which the number leaves out).
    const struct
    {
        const char* name;
        std::vector<double> args;
        int64_t low;
        // The number of possible results, both ends included: 0 to 2^40 gives 2^40 + 1, and -5 to
        // 2^40 gives 2^40 + 6. Both exceed 2^32, so a built-in using only the low word would give
        // a different answer.
        uint64_t count;
    } draws[] = {
        {"irandom", {1099511627776.0}, 0, 1099511627777ull},
        {"irandom_range", {1099511627776.0, -5}, -5, 1099511627782ull},
    };
    for (const auto& d : draws)
    {
        Random_SetSeed(9);
        // The two initialisers run left to right, so lo gets the first draw and hi the second.
        // Swapping them would break the word order being checked.
        const uint64_t lo = Random_Next(), hi = Random_Next();
        const uint64_t x = ((hi & 0x7FFFFFFFu) << 32) | lo;
        // The same seed again, so that the built-in consumes the two draws just taken by hand.
        Random_SetSeed(9);
        EXPECT_EQ(CallReal(d.name, Reals(d.args)), static_cast<double>(d.low + static_cast<int64_t>(x % d.count)))
            << d.name;
    }
    Random_Reset();
}

TEST_F(MathBuiltins, EpsilonAcceptsOnlyValuesFromZeroBelowOne)
{
    // The rows depend on their order, since each starts from the epsilon the previous one left.
    // Setting 0 is accepted but stored as 1e-11; 1, -0.1 and NaN are refused and leave that value;
    // 0.5 is stored, and the refused 2 leaves 0.5.
    const struct
    {
        double set;
        double expected;
    } cases[] = {
        {0, 1e-11}, {1, 1e-11}, {-0.1, 1e-11}, {std::nan(""), 1e-11}, {0.5, 0.5}, {2, 0.5},
    };
    EXPECT_EQ(CallReal("math_get_epsilon", {}), 0.00001);
    for (const auto& c : cases)
    {
        ScriptValue r = CallBuiltin("math_set_epsilon", {Real(c.set)});
        EXPECT_TRUE(r.Is(ValueKind::Undefined));
        EXPECT_EQ(CallReal("math_get_epsilon", {}), c.expected) << c.set;
    }
}

// The numeric, geometric and conversion built-ins handed fewer values than they read, in a block
// of exactly that many (as a function value's call hands them over): the call reports the count
// and leaves the result undefined. Before, they read past the block for the missing values.
TEST_F(MathBuiltins, CallsWithTooFewArgumentsReportTheCountAndDoNothing)
{
    RuntimeErrorTrap trap;
    // Built-ins that take any number of values, such as min, mean and choose, are not listed,
    // because an empty call to them is valid and gives 0.
    EXPECT_TRUE(ShortCallsAreReported(
        trap, nullptr,
        "is_nan is_infinity typeof bool int64 ptr real string random irandom random_use_old_version "
        "random_set_seed abs round floor ceil sign frac sqrt sqr exp ln log2 log10 sin cos tan arcsin "
        "arccos arctan dsin dcos dtan darcsin darccos darctan degtorad radtodeg math_set_epsilon "
        "random_range irandom_range arctan2 darctan2 power logn lengthdir_x lengthdir_y angle_difference "
        "clamp lerp point_distance point_direction dot_product dot_product_normalised point_distance_3d "
        "dot_product_3d dot_product_3d_normalised",
        Real(0.5)));
    // The list includes math_set_epsilon, so the unchanged default shows that its short call
    // stored nothing.
    EXPECT_EQ(CallReal("math_get_epsilon", {}), 0.00001);
}

// The arguments from position k on of the wrong kind: the report the player sees is the first
// read's, which names argument k + 1 when the arguments are read first to last (the order an
// object argument's value conversion runs its code in, too).
TEST_F(MathBuiltins, ArgumentsAreReadFirstToLast)
{
    RuntimeErrorTrap trap;
    // Only built-ins with two or more arguments are listed, as one argument has no order. For
    // clamp with its second and third arguments wrong, the report must name argument 2; reading
    // from the last would name 3.
    ExpectNumbersReadInArgumentOrder(trap, "random_range irandom_range arctan2 darctan2 power logn lengthdir_x "
                                           "lengthdir_y angle_difference clamp lerp point_distance point_direction "
                                           "dot_product dot_product_normalised point_distance_3d dot_product_3d "
                                           "dot_product_3d_normalised");
}
