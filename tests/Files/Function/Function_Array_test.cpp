// The array built-ins (written in place through the caller's array), the type tests and the
// bool, int64 and ptr conversions, called through the built-in table.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Object.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Function/Function_Math.h"
#include "Platform/MemoryManager.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestValues.h"

using namespace testvalues;
using namespace testbuiltins;

namespace
{
// Each test starts with the built-ins registered and ends with the table cleared and the math
// state reset. Tests change shared settings, such as the epsilon, and have no restore of their
// own, so this teardown is the one place in the fixture that deals with it.
class ArrayBuiltins : public ::testing::Test
{
  protected:
    void SetUp() override { Function_Math_Register(); }
    void TearDown() override
    {
        Function_Clear();
        Function_Math_Reset();
    }

    // A script variable holding an array of the reals (made by array_create and array_set,
    // as a script would).
    ScriptValue MakeArray(const std::vector<double>& values)
    {
        // Starting from size 0 gives an array without rows, and array_set then grows it one
        // element at a time. The array is passed by value, yet the writes reach this copy because
        // both refer to the same record. An empty list therefore returns an array with no row at
        // all, not one with an empty row.
        ScriptValue array = CallBuiltin("array_create", {Real(0)});
        EXPECT_TRUE(array.Is(ValueKind::Array));
        for (size_t i = 0; i < values.size(); ++i)
            CallBuiltin("array_set", {array, Real(static_cast<double>(i)), Real(values[i])});
        return array;
    }
    // Reads the record directly instead of through array_get, so a check never raises a runtime
    // error of its own. An element that is not a Real becomes NaN, which equals nothing, so a
    // comparison with an expected vector then fails. The row must not be negative, as only the
    // upper bound is tested.
    static std::vector<double> Elements(const ScriptValue& array, int32_t row = 0)
    {
        std::vector<double> out;
        // An Array value may carry no record, and a record may have no rows. Both read as an empty
        // list.
        if (!array.arr || row >= array.arr->rowCount) return out;
        const ArrayRow& r = array.arr->rows[row];
        for (int32_t i = 0; i < r.length; ++i)
            out.push_back(r.values[i].Is(ValueKind::Real) ? r.values[i].real : std::nan(""));
        return out;
    }
    static double Length(const ScriptValue& array)
    {
        return CallReal("array_length_1d", {array});
    }
};

// Looks for a part of the last report, so the expected texts need not include whatever the report
// has before or after them.
bool Mentions(const RuntimeErrorTrap& trap, const std::string& text)
{
    return trap.LastReport().find(text) != std::string::npos;
}
} // namespace

TEST_F(ArrayBuiltins, CreateMakesOneRowOfTheSizeAtEveryLength)
{
    // Lengths around the packed index's row stride (32,000) all stay in row 0.
    for (double size : {31999.0, 32000.0, 32001.0, 40000.0})
    {
        SCOPED_TRACE(size);
        ScriptValue zeros = CallBuiltin("array_create", {Real(size)});
        ScriptValue fives = CallBuiltin("array_create", {Real(size), Real(5)});
        for (ScriptValue* made : {&zeros, &fives})
        {
            // Had the size been treated as a packed index, 32001 would spill into a second row and
            // the height would be 2.
            EXPECT_EQ(CallReal("array_height_2d", {*made}), 1.0);
            EXPECT_EQ(Length(*made), size);
            // These two are assertions because the code below indexes row 0 up to size - 1; going
            // on after a wrong count would read outside the row.
            ASSERT_EQ(made->arr->rowCount, 1);
            ASSERT_EQ(made->arr->rows[0].length, static_cast<int32_t>(size));
        }
        const ArrayRow& zeroRow = zeros.arr->rows[0];
        const ArrayRow& fiveRow = fives.arr->rows[0];
        // First, middle and last element. For 32001 these are 0, 16000 and 32000, the last one
        // lying at the stride itself.
        for (int32_t at : {0, static_cast<int32_t>(size) / 2, static_cast<int32_t>(size) - 1})
        {
            EXPECT_TRUE(zeroRow.values[at].Is(ValueKind::Real));
            EXPECT_EQ(zeroRow.values[at].real, 0.0);
            EXPECT_EQ(fiveRow.values[at].real, 5.0);
        }
        ScriptValue_Release(&zeros);
        ScriptValue_Release(&fives);
    }
}

namespace
{
// Allocation failures seen while a call runs; a second one stops the call by throwing, so a
// call that keeps retrying a failed growth ends at once.
int s_arrayGrowthFailures = 0;
void CountArrayGrowthFailure(const char* text, int fatal)
{
    // The failure is passed on before it is counted, so the usual report is made and the trap can
    // read it, even for the failure that then throws.
    VM_AllocationFailed(text, fatal);
    if (++s_arrayGrowthFailures > 1) throw std::runtime_error("the failed growth was tried again");
}
} // namespace

TEST_F(ArrayBuiltins, CreateOfARowLargerThanOneBlockFailsOnce)
{
    // Sizes whose row passes what one block holds (16 bytes an element): the growth fails, is
    // reported once and the array stays empty, with or without a value to copy.
    struct Case
    {
        double size;
        bool withValue;
        const char* bytes;
    };
    // The byte counts are size times 16: 2147483647 * 16 = 34359738352 and 268435456 * 16 =
    // 4294967296. The last is exactly 2 to the power 32, which would become 0 in a 32-bit count
    // and let the growth appear to succeed.
    const Case cases[] = {
        {2147483647.0, false, "34359738352"},
        {2147483647.0, true, "34359738352"},
        {268435456.0, true, "4294967296"},
    };
    RuntimeErrorTrap trap;
    MemoryManager::SetAllocationFailureCallback(CountArrayGrowthFailure);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.size);
        SCOPED_TRACE(c.withValue);
        // The counter is shared by all the cases, so without this the second case would throw at
        // its first failure.
        s_arrayGrowthFailures = 0;
        trap.Next();
        ScriptValue made;
        // If the call throws, the assignment never happens. The value must already have a defined
        // kind, since the checks and the release below still use it.
        ScriptValue_SetUndefined(&made);
        EXPECT_NO_THROW(made = c.withValue ? CallBuiltin("array_create", {Real(c.size), Real(7)})
                                           : CallBuiltin("array_create", {Real(c.size)}));
        EXPECT_EQ(s_arrayGrowthFailures, 1);
        EXPECT_TRUE(Mentions(trap, std::string("Attempting to allocate ") + c.bytes + " bytes"))
            << trap.LastReport();
        EXPECT_TRUE(made.Is(ValueKind::Array));
        EXPECT_EQ(Length(made), 0.0);
        ScriptValue_Release(&made);
    }
    // The callback outlives this test, so it is removed here; otherwise a failure in a later test
    // would still be counted and could throw.
    MemoryManager::SetAllocationFailureCallback(nullptr);
}

TEST_F(ArrayBuiltins, CreateAndMeasure)
{
    ScriptValue three = CallBuiltin("array_create", {Real(3)});
    EXPECT_EQ(Elements(three), (std::vector<double>{0, 0, 0}));
    ScriptValue sevens = CallBuiltin("array_create", {Real(3), Real(7)});
    EXPECT_EQ(Elements(sevens), (std::vector<double>{7, 7, 7}));
    // The second element is the one checked below, which shows that a string fills the whole row
    // and not just its start.
    ScriptValue texts = CallBuiltin("array_create", {Real(2), Str("x")});
    ASSERT_EQ(texts.arr->rows[0].length, 2);
    EXPECT_STREQ(ScriptValue_GetStringText(&texts.arr->rows[0].values[1]), "x");
    // A size of zero or less makes an array with no rows, so the height is 0 and not 1.
    for (double size : {0.0, -1.0})
    {
        ScriptValue empty = CallBuiltin("array_create", {Real(size)});
        EXPECT_TRUE(empty.Is(ValueKind::Array));
        EXPECT_EQ(Length(empty), 0.0);
        EXPECT_EQ(CallReal("array_height_2d", {empty}), 0.0);
        ScriptValue_Release(&empty);
    }

    ScriptValue grid = CallBuiltin("array_create", {Real(0)});
    // Writing at [1,4] in an array without rows creates both rows: row 0 stays empty and row 1
    // gets length 5. The measurements below rely on this shape.
    CallBuiltin("array_set_2D", {grid, Real(1), Real(4), Real(9)});
    // Measuring answers 0 instead of failing when the value is not an array or the row is outside
    // it. array_height_2d also gives 0 when passed a second argument, although the grid has two
    // rows.
    const struct
    {
        const char* name;
        std::vector<ScriptValue> args;
        double expected;
    } cases[] = {
        {"array_length_1d", {three}, 3},
        {"array_length_1d", {Real(5)}, 0},
        {"array_height_2d", {grid}, 2},
        {"array_height_2d", {grid, Real(0)}, 0},
        {"array_length_2d", {grid, Real(1)}, 5},
        {"array_length_2d", {grid, Real(0)}, 0},
        {"array_length_2d", {grid, Real(2)}, 0},
        {"array_length_2d", {grid, Real(-1)}, 0},
        {"array_length_2d", {Real(1), Real(0)}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CallReal(c.name, c.args), c.expected) << c.name;
    EXPECT_EQ(CallReal("array_get_2D", {grid, Real(1), Real(4)}), 9.0);
    for (ScriptValue* v : {&three, &sevens, &texts, &grid})
        ScriptValue_Release(v);
}

TEST_F(ArrayBuiltins, WritesGoIntoTheSharedArrayInPlace)
{
    ScriptValue a = MakeArray({1, 2});
    ScriptValue b;
    ScriptValue::CopyConstruct(&b, &a); // a second variable sharing the array
    RuntimeErrorTrap trap;
    CallBuiltin("array_set", {a, Real(5), Real(6)});
    // Index 5 lies past the two elements, so the row grows to six and the gap at 2 to 4 is filled
    // with zeros.
    EXPECT_EQ(Elements(a), (std::vector<double>{1, 2, 0, 0, 0, 6}));
    EXPECT_EQ(Elements(b), Elements(a)) << "both variables see the write";

    // The pre form returns the value just stored, 10, while the post form below returns the one it
    // replaced, 2.
    ScriptValue pre = CallBuiltin("array_set_pre", {b, Real(0), Real(10)});
    EXPECT_EQ(pre.real, 10.0);
    ScriptValue post = CallBuiltin("array_set_post", {a, Real(1), Real(20)});
    EXPECT_EQ(post.real, 2.0);
    EXPECT_EQ(Elements(a), (std::vector<double>{10, 20, 0, 0, 0, 6}));
    // The order of these two calls matters: the first stores 30 over the 0 at [0,2] and returns
    // 30, the second returns that 30 and stores 40.
    ScriptValue pre2 = CallBuiltin("array_set_2D_pre", {a, Real(0), Real(2), Real(30)});
    ScriptValue post2 = CallBuiltin("array_set_2D_post", {a, Real(0), Real(2), Real(40)});
    EXPECT_EQ(pre2.real, 30.0);
    EXPECT_EQ(post2.real, 30.0);
    EXPECT_EQ(CallReal("array_get", {b, Real(2)}), 40.0);
    // No count test: a further value is not read.
    EXPECT_EQ(CallReal("array_get", {b, Real(2), Real(0)}), 40.0);
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
    ScriptValue_Release(&a);
    ScriptValue_Release(&b);
}

TEST_F(ArrayBuiltins, MisuseRaisesTheRuntimeErrors)
{
    // All the cases share this array, and their messages count on its one row of two elements. A
    // case that stored something would change the ranges reported by those after it.
    ScriptValue a = MakeArray({1, 2});
    // An Array kind without a record behind it; array_get answers it with the argument count
    // message, not the one for a value that is no array.
    ScriptValue noRecord = Kind(ValueKind::Array);
    // The array_set case with a negative column gives this array its row 0, so a case added after
    // it can't expect it to be without rows.
    ScriptValue empty = CallBuiltin("array_create", {Real(0)}); // a record without rows
    RuntimeErrorTrap trap;
    // A range reads as row count, then length of the addressed row, or -1 when that row does not
    // exist. Index 32005 unpacks to row 1, column 5 (32005 - 32000), hence [1,5] out of range
    // [1,-1]. The names in the messages are matched exactly and can differ from the name called:
    // array_set_pre reports a non-array as array_set, and array_get_2D reports a bad index as
    // array_get_2d. A refused array_set_pre still returns the value given, and array_set_post on
    // the number 4 returns 4.
    const struct
    {
        const char* name;
        std::vector<ScriptValue> args;
        const char* message;
        double result; // NaN: the result stays undefined
    } cases[] = {
        {"array_get", {a, Real(-1)}, "array_get :: Index [0,-1] out of range [1,2]", 0},
        {"array_get", {a, Real(32005)}, "array_get :: Index [1,5] out of range [1,-1]", 0},
        {"array_get", {Real(3), Real(0)}, "array_get :: argument 0 is not an array", std::nan("")},
        {"array_get", {noRecord, Real(0)}, "array_get :: takes 2 arguments", std::nan("")},
        {"array_get_2D", {a, Real(0)}, "array_get_2D :: takes 3 arguments", std::nan("")},
        {"array_get_2D", {a, Real(0), Real(9)}, "array_get_2d :: variable Index [0,9] out of range [1,2]", 0},
        {"array_set", {a, Real(0)}, "array_set :: takes 3 arguments", std::nan("")},
        {"array_set", {Str("a"), Real(0), Real(1)}, "array_set :: argument 0 is not an array", std::nan("")},
        {"array_set", {a, Real(-1), Real(1)}, "array_set :: variable Index [0,-1] out of range [1,2]", std::nan("")},
        // Row 0 is made before the negative column is refused: the report counts it.
        {"array_set", {empty, Real(-1), Real(1)}, "array_set :: variable Index [0,-1] out of range [1,0]",
         std::nan("")},
        {"array_set_pre", {a, Real(-2), Real(1)}, "array_set_pre :: variable Index [0,-2] out of range [1,2]", 1},
        {"array_set_pre", {Real(1), Real(0), Real(1)}, "array_set :: argument 0 is not an array", std::nan("")},
        {"array_set_post", {a, Real(-1), Real(1)}, "array_set_post :: variable Index [0,-1] out of range [1,2]", 0},
        {"array_set_post", {Real(4), Real(0), Real(1)}, "trying to index a variable which is not an array", 4},
        {"array_set_2D", {a, Real(0), Real(0)}, "array_set_2d :: takes 4 arguments", std::nan("")},
        {"array_set_2D_pre", {Real(0), Real(0), Real(0), Real(0)}, "array_set_2d :: argument 0 is not an array",
         std::nan("")},
        {"array_set_2D_post", {a, Real(0), Real(-1), Real(5)},
         "array_set_2d_post :: variable Index [0,-1] out of range [1,2]", 0},
        {"array_equals", {a}, "array_equals :: takes 2 arguments", std::nan("")},
        {"array_equals", {Real(1), a}, "array_equals :: argument 0 is not an array", std::nan("")},
        {"array_equals", {a, Real(1)}, "array_equals :: argument 1 is not an array", std::nan("")},
        {"array_copy", {a, Real(0), a, Real(0)}, "array_copy :: takes 5 arguments", std::nan("")},
        {"array_copy", {Real(0), Real(0), a, Real(0), Real(1)}, "array_copy :: argument 0 is not an array",
         std::nan("")},
        {"array_copy", {a, Real(0), Str("x"), Real(0), Real(1)}, "array_copy :: argument 2 is not an array",
         std::nan("")},
    };
    for (const auto& c : cases)
    {
        trap.Next();
        std::vector<ScriptValue> args = c.args;
        ScriptValue r = CallBuiltin(c.name, args);
        EXPECT_TRUE(Mentions(trap, c.message)) << c.name << ": " << trap.LastReport();
        // NaN is only a marker here and never equals itself, so it has to be found with isnan.
        if (std::isnan(c.result))
            EXPECT_TRUE(r.Is(ValueKind::Undefined)) << c.message;
        else
            EXPECT_TRUE(r.Is(ValueKind::Real) && r.real == c.result) << c.message << " kind " << r.kind;
        ScriptValue_Release(&r);
    }
    // Nothing was stored by a failed call; the failed post read still stored at its index.
    EXPECT_EQ(Elements(a), (std::vector<double>{1, 2}));
    ScriptValue_Release(&a);
    ScriptValue_Release(&empty);
}

TEST_F(ArrayBuiltins, EqualsComparesWithinTheEpsilon)
{
    ScriptValue a = MakeArray({1, 2, 3});
    // The last element differs by 0.000001, which the epsilon in force at the start accepts and
    // the 1e-11 set further down does not.
    ScriptValue b = MakeArray({1, 2, 3.000001});
    ScriptValue c = MakeArray({1, 2});
    ScriptValue d = MakeArray({1, 2, 3});
    // Row 0 stays the same as in the first array, so only the added row can make the two unequal.
    CallBuiltin("array_set_2D", {d, Real(1), Real(0), Real(0)});
    ScriptValue noRecord = Kind(ValueKind::Array);
    ScriptValue empty = CallBuiltin("array_create", {Real(0)});

    ScriptValue r = CallBuiltin("array_equals", {a, b});
    // The result has the Bool kind but keeps its 0 or 1 in the real field.
    EXPECT_TRUE(r.Is(ValueKind::Bool));
    EXPECT_EQ(r.real, 1.0);
    // The shorter array is a prefix of the longer one, so comparing only as far as the shorter
    // reaches would call them equal. Both argument orders are tried for that reason.
    EXPECT_EQ(CallReal("array_equals", {a, c}), 0.0);
    EXPECT_EQ(CallReal("array_equals", {c, a}), 0.0) << "the shorter first";
    EXPECT_EQ(CallReal("array_equals", {a, d}), 0.0) << "different row counts";
    EXPECT_EQ(CallReal("array_equals", {noRecord, empty}), 1.0) << "no record counts as no rows";
    // This comes last because it changes every comparison after it.
    CallBuiltin("math_set_epsilon", {Real(1e-11)});
    EXPECT_EQ(CallReal("array_equals", {a, b}), 0.0);
    for (ScriptValue* v : {&a, &b, &c, &d, &empty})
        ScriptValue_Release(v);
}

TEST_F(ArrayBuiltins, CopyRunsFromTheEndAndSkipsMissingSourceElements)
{
    ScriptValue a = MakeArray({1, 2, 3});
    // Source and destination overlap by one step. From the end, 3 goes to index 3, then 2 to index
    // 2, then 1 to index 1. A forward copy would read elements it had just overwritten and leave
    // 1, 1, 1, 1.
    EXPECT_TRUE(CallBuiltin("array_copy", {a, Real(1), a, Real(0), Real(3)}).Is(ValueKind::Undefined));
    EXPECT_EQ(Elements(a), (std::vector<double>{1, 1, 2, 3}));

    ScriptValue dest = MakeArray({9, 9});
    ScriptValue src = MakeArray({5, 6});
    // The source range covers indices 1 to 4, but only index 1 exists. Its 6 lands at 0 and the 9
    // at index 1 stays.
    CallBuiltin("array_copy", {dest, Real(0), src, Real(1), Real(4)});
    EXPECT_EQ(Elements(dest), (std::vector<double>{6, 9})) << "beyond the source nothing is written or grown";
    // An element that does exist may still grow the destination: index 3 is past the end, so index
    // 2 is filled with 0.
    CallBuiltin("array_copy", {dest, Real(3), src, Real(0), Real(1)});
    EXPECT_EQ(Elements(dest), (std::vector<double>{6, 9, 0, 5}));
    for (ScriptValue* v : {&a, &dest, &src})
        ScriptValue_Release(v);
}

TEST_F(ArrayBuiltins, CopyWithAHugeLengthCopiesWhatTheSourceHolds)
{
    const double most = 2147483647.0;
    ScriptValue dest = MakeArray({9, 9});
    ScriptValue src = MakeArray({5, 6, 7});
    // The end of the range, 1 + 2147483647, does not fit in 32 bits, so the limit can't be found
    // by a plain 32-bit sum. The source elements 6 and 7 land at 1 and 2.
    CallBuiltin("array_copy", {dest, Real(1), src, Real(1), Real(most)});
    EXPECT_EQ(Elements(dest), (std::vector<double>{9, 6, 7}));
    // Source indices below 0 hold nothing; from 0 on the elements land 5 further on.
    CallBuiltin("array_copy", {dest, Real(0), src, Real(-5), Real(most)});
    EXPECT_EQ(Elements(dest), (std::vector<double>{9, 6, 7, 0, 0, 5, 6, 7}));
    // A source index near the top of 32 bits finds nothing.
    CallBuiltin("array_copy", {dest, Real(0), src, Real(2147483000.0), Real(most)});
    EXPECT_EQ(Elements(dest).size(), 8u);

    // Within one array, the overlapping copy still runs from the end.
    ScriptValue a = MakeArray({1, 2, 3});
    CallBuiltin("array_copy", {a, Real(1), a, Real(0), Real(most)});
    EXPECT_EQ(Elements(a), (std::vector<double>{1, 1, 2, 3}));

    // A second row is reached through the packed index.
    ScriptValue grid = MakeArray({});
    // Row 0 of the grid is empty and the 8 sits at packed index 32000. The copy must therefore go
    // on past the end of a row to find it, and puts it at the same packed index, which is [1,0] in
    // the destination.
    CallBuiltin("array_set_2D", {grid, Real(1), Real(0), Real(8)});
    ScriptValue into = MakeArray({});
    CallBuiltin("array_copy", {into, Real(0), grid, Real(0), Real(most)});
    EXPECT_EQ(CallReal("array_get_2D", {into, Real(1), Real(0)}), 8.0);
    EXPECT_EQ(CallReal("array_height_2d", {into}), 2.0);

    for (ScriptValue* v : {&dest, &src, &a, &grid, &into})
        ScriptValue_Release(v);
}

TEST_F(ArrayBuiltins, TypeTestsAndConversions)
{
    ScriptValue method = Undefined();
    // The reference is kept apart from the value because the test frees it itself at the end.
    CScriptRef* ref = ScriptValue_NewScriptRef(&method);
    ScriptValue array = CallBuiltin("array_create", {Real(1)});
    ScriptValue flagged = Real(1);
    flagged.kind |= 0x01000000; // a flag bit in the kind word

    EXPECT_EQ(CallText("typeof", {method}), "method");
    EXPECT_EQ(CallText("typeof", {array}), "array");
    EXPECT_EQ(CallText("typeof", {Int32(1)}), "int32");
    EXPECT_EQ(CallText("typeof", {Bool(false)}), "bool");
    EXPECT_EQ(CallText("typeof", {Undefined()}), "undefined");

    ScriptValue boolean = CallBuiltin("bool", {Real(1)});
    // The tests look at the kind alone and convert nothing: a Real 1 is not a bool. The flagged
    // value is refused by is_real, so the whole kind word has to match. Infinity counts with
    // either sign, while 1e308 is still finite.
    const struct
    {
        const char* name;
        ScriptValue arg;
        double expected;
    } cases[] = {
        {"is_real", Int32(1), 0},       {"is_real", Real(1), 1},        {"is_real", flagged, 0},
        {"is_bool", Real(1), 0},        {"is_bool", boolean, 1},        {"is_string", Str("a"), 1},
        {"is_array", array, 1},         {"is_undefined", Undefined(), 1}, {"is_int32", Int32(3), 1},
        {"is_int64", Int64(3), 1},      {"is_ptr", Kind(ValueKind::Pointer), 1}, {"is_vec3", Kind(ValueKind::Vec3), 1},
        {"is_vec4", Kind(ValueKind::Vec4), 1}, {"is_matrix", Kind(ValueKind::Vec44), 1},
        {"is_nan", Real(std::nan("")), 1}, {"is_nan", Real(1), 0},  {"is_infinity", Real(-INFINITY), 1},
        {"is_infinity", Real(1e308), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CallReal(c.name, {c.arg}), c.expected) << c.name << " kind " << c.arg.kind;

    // Conversion cuts toward zero; rounding down would give -8.
    ScriptValue i = CallBuiltin("int64", {Real(-7.9)});
    EXPECT_TRUE(i.Is(ValueKind::Int64));
    EXPECT_EQ(i.i64, -7);
    ScriptValue p = CallBuiltin("ptr", {Real(255)});
    EXPECT_TRUE(p.Is(ValueKind::Pointer));
    EXPECT_EQ(p.i64, 255);
    EXPECT_TRUE(boolean.Is(ValueKind::Bool));
    EXPECT_EQ(boolean.real, 1.0);

    RuntimeErrorTrap trap;
    CallBuiltin("ptr", {array});
    EXPECT_TRUE(Mentions(trap, "PTR argument is array"));
    ScriptValue_Release(&array);
    TBObjectBase_Free(ref, false);
}

TEST_F(ArrayBuiltins, AnArrayNestedAHundredThousandDeepIsReleasedWhole)
{
    // A script's loop of a = array_create(1, a): releasing the outermost frees every array in
    // it without overflowing the stack; an inner array held elsewhere too outlives it with its
    // own inner arrays, and goes with its last reference.
    ValueArray_SetTracking(true);
    ScriptValue innermost = NestedArray(1, Real(7));
    ScriptValue middle = NestedArray(50000, innermost);
    ScriptValue outer = NestedArray(50000, middle);
    // The addresses are taken while the variables still hold their arrays. Afterwards they serve
    // only as keys for the liveness check and are not dereferenced, since their arrays may be
    // gone.
    const ValueArray* innermostArray = innermost.arr;
    const ValueArray* middleArray = middle.arr;
    const ValueArray* outerArray = outer.arr;
    // The array one level inside the outermost, which shows that the release goes on below the
    // top.
    const ValueArray* belowOuter = outer.arr->rows[0].values[0].arr;
    // This frees nothing yet, because the chain under middle still refers to the innermost array.
    ScriptValue_Release(&innermost);
    ScriptValue_Release(&outer);
    EXPECT_FALSE(ValueArray_IsLive(outerArray));
    EXPECT_FALSE(ValueArray_IsLive(belowOuter));
    EXPECT_TRUE(ValueArray_IsLive(middleArray));
    // The reference held by the outer chain is gone, and the one left belongs to the middle
    // variable.
    EXPECT_EQ(middle.arr->refCount.load(), 1);
    EXPECT_TRUE(ValueArray_IsLive(innermostArray));
    // Dropping that last reference takes the remaining chain with it, down to the innermost array.
    ScriptValue_Release(&middle);
    EXPECT_FALSE(ValueArray_IsLive(middleArray));
    EXPECT_FALSE(ValueArray_IsLive(innermostArray));
    ValueArray_SetTracking(false);
}
