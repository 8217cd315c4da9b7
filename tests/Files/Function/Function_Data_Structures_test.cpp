// The ds_list and ds_map built-ins, their registration and the engine-side builders.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Function/Function_Data_Structures.h"
#include "Files/Function/Function_Math.h"
#include "Files/Javascript/Javascript_Function.h"
#include "Files/Support/Support_Data_Structures.h"
#include "tests/support/TestAsmBytecode.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestScriptObjects.h"
#include "tests/support/TestValues.h"

using namespace testvalues;

namespace
{
const char* const DS_MISSING = "Data structure with index does not exist.";

// Calls a built-in as the built-in call does: the result starts undefined.
ScriptValue DsCall(BuiltinFunction f, std::vector<ScriptValue> args)
{
    ScriptValue result = Undefined();
    f(&result, nullptr, nullptr, static_cast<int>(args.size()), args.data());
    return result;
}

bool Mentions(const RuntimeErrorTrap& trap, const char* text)
{
    return trap.LastReport().find(text) != std::string::npos;
}

int32_t NewList()
{
    return static_cast<int32_t>(DsCall(F_ds_list_create, {}).real);
}
int32_t NewMap()
{
    return static_cast<int32_t>(DsCall(F_ds_map_create, {}).real);
}
} // namespace

// ---- Shared ----------------------------------------------------------------------------------

TEST(DsExists, AnswersPerKindAndNeverReports)
{
    RuntimeErrorTrap trap;
    int32_t list = NewList();
    int32_t map = NewMap();
    ASSERT_EQ(list, 0);
    ASSERT_EQ(map, 0);
    struct Case
    {
        double id;
        double kind;
        double expected;
    };
    const Case cases[] = {
        {0, DS_TYPE_LIST, 1},
        {0, DS_TYPE_MAP, 1},
        {0.9, DS_TYPE_LIST, 1},
        {1, DS_TYPE_LIST, 0},
        {-1, DS_TYPE_LIST, 0},
        {0, 0, 0},
        {0, 7, 0},
        {0, DS_TYPE_GRID, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DsCall(F_ds_exists, {Real(c.id), Real(c.kind)}).real, c.expected) << c.id << " " << c.kind;
    DsCall(F_ds_list_destroy, {Real(0)});
    EXPECT_EQ(DsCall(F_ds_exists, {Real(0), Real(DS_TYPE_LIST)}).real, 0.0);
    EXPECT_EQ(DsCall(F_ds_exists, {Real(0), Real(DS_TYPE_MAP)}).real, 1.0);
    EXPECT_FALSE(trap.Reported());
    EXPECT_TRUE(trap.console.Text().empty());
    DS_FreeAll();
}

TEST(DsRegistration, RegistersListAndMapNamesWithTheirCounts)
{
    Function_Data_Structures_Register();
    struct Case
    {
        const char* name;
        int32_t count;
    };
    const Case cases[] = {{"ds_set_precision", 1}, {"ds_exists", 2},       {"ds_list_add", -1},
                          {"ds_list_read", 2},     {"ds_list_set_pre", 3}, {"ds_map_create", 0},
                          {"ds_map_read", 2},      {"ds_map_find_last", 1}};
    for (const Case& c : cases)
    {
        int32_t id = -1;
        ASSERT_TRUE(Function_Find(c.name, &id)) << c.name;
        BuiltinFunctionEntry* entry = nullptr;
        BuiltinFunction function = nullptr;
        int32_t count = -99;
        Function_GetEntry(id, &entry, &function, &count);
        EXPECT_EQ(count, c.count) << c.name;
        EXPECT_NE(function, nullptr);
    }
    Function_Clear();
}

// ---- Lists ------------------------------------------------------------------------------------

TEST(DsListBuiltins, BadIdsReportAndDestroyTwiceIsSilent)
{
    RuntimeErrorTrap trap;
    ScriptValue size = DsCall(F_ds_list_size, {Real(0)});
    EXPECT_TRUE(Mentions(trap, DS_MISSING));
    EXPECT_EQ(size.real, 0.0);
    EXPECT_TRUE(size.Is(ValueKind::Real));

    int32_t id = NewList();
    DsCall(F_ds_list_destroy, {Real(id)});
    trap.Next();
    DsCall(F_ds_list_destroy, {Real(id)});
    EXPECT_FALSE(trap.Reported());
    EXPECT_TRUE(DsCall(F_ds_list_empty, {Real(id)}).Is(ValueKind::Undefined));
    EXPECT_TRUE(Mentions(trap, DS_MISSING));
    for (int32_t bad : {-1, DsTable_ForKind(DS_TYPE_LIST)->used}) // below 0, at the used length
    {
        trap.Next();
        DsCall(F_ds_list_destroy, {Real(bad)});
        EXPECT_TRUE(Mentions(trap, DS_MISSING)) << bad;
    }
    trap.Next();
    EXPECT_EQ(DsCall(F_ds_list_mark_as_list, {Real(7), Real(0)}).real, -1.0);
    EXPECT_TRUE(Mentions(trap, DS_MISSING));
}

TEST(DsListBuiltins, AddAppendsInOrderAndNeedsAValue)
{
    RuntimeErrorTrap trap;
    int32_t id = NewList();
    DsCall(F_ds_list_add, {Real(id), Real(1)});
    EXPECT_EQ(DsCall(F_ds_list_empty, {Real(id)}).real, 0.0); // one item is not empty
    DsCall(F_ds_list_add, {Real(id), Real(2), Real(3)});
    EXPECT_EQ(DsCall(F_ds_list_size, {Real(id)}).real, 3.0);
    EXPECT_EQ(DsCall(F_ds_list_find_value, {Real(id), Real(2)}).real, 3.0);
    DsCall(F_ds_list_add, {Real(id)});
    EXPECT_TRUE(Mentions(trap, DS_MISSING));
    EXPECT_EQ(DsCall(F_ds_list_size, {Real(id)}).real, 3.0);
    DS_FreeAll();
}

TEST(DsListBuiltins, FindValueAndMarksHandOutPlainNumbers)
{
    RuntimeErrorTrap trap;
    int32_t id = NewList();
    DsCall(F_ds_list_add, {Real(id), Real(5)});
    EXPECT_TRUE(DsCall(F_ds_list_find_value, {Real(id), Real(1)}).Is(ValueKind::Undefined));
    EXPECT_EQ(DsCall(F_ds_list_find_value, {Real(id), Real(0.9)}).real, 5.0);
    ScriptValue marked = DsCall(F_ds_list_mark_as_map, {Real(id), Real(0)});
    EXPECT_EQ(marked.kind, 0u);
    EXPECT_EQ(marked.real, 5.0);
    ScriptValue found = DsCall(F_ds_list_find_value, {Real(id), Real(0)});
    EXPECT_EQ(found.kind, 0u);
    EXPECT_EQ(DsCall(F_ds_list_mark_as_list, {Real(id), Real(3)}).real, -1.0);
    EXPECT_EQ(DsList_Get(id)->GetItem(0)->kind, DS_MARK_MAP);
    EXPECT_FALSE(trap.Reported());
    DS_FreeAll();
}

TEST(DsListBuiltins, SetForms)
{
    RuntimeErrorTrap trap;
    for (int i = 0; i < 4; ++i)
        NewList();
    DsCall(F_ds_list_set, {Real(3), Real(-1), Real(9)});
    EXPECT_TRUE(trap.console.Contains("LIST 3 index is negative (-1)"));
    EXPECT_EQ(DsCall(F_ds_list_size, {Real(3)}).real, 0.0);
    EXPECT_FALSE(trap.Reported());

    DsCall(F_ds_list_set, {Real(3), Real(1), Real(7)});
    EXPECT_EQ(DsCall(F_ds_list_set_post, {Real(3), Real(1), Real(8)}).real, 7.0);
    EXPECT_EQ(DsCall(F_ds_list_set_pre, {Real(3), Real(1), Real(6)}).real, 6.0);
    EXPECT_EQ(DsCall(F_ds_list_find_value, {Real(3), Real(1)}).real, 6.0);

    DsCall(F_ds_list_set_post, {Real(3), Real(-1), Real(8)});
    EXPECT_TRUE(Mentions(trap, "DS_LIST index is negative (-1)"));
    DS_FreeAll();
}

TEST(DsListBuiltins, SortCopyWriteRead)
{
    int32_t a = NewList(), b = NewList();
    DsCall(F_ds_list_add, {Real(a), Real(1), Real(3), Real(2)});
    DsCall(F_ds_list_sort, {Real(a), Real(0)});
    EXPECT_EQ(DsCall(F_ds_list_find_value, {Real(a), Real(0)}).real, 3.0);
    DsCall(F_ds_list_copy, {Real(b), Real(a)});
    ScriptValue text = DsCall(F_ds_list_write, {Real(b)});
    EXPECT_STREQ(ScriptValue_TextOrEmpty(&text),
                 "2E0100000300000000000000000000000000084000000000000000000000004000000000000000000000F03F");
    DsCall(F_ds_list_clear, {Real(a)});
    ASSERT_EQ(DsList_Get(a)->Capacity(), 16);
    DsCall(F_ds_list_read, {Real(a), text});
    EXPECT_EQ(DsCall(F_ds_list_size, {Real(a)}).real, 3.0);
    // The read list has as many slots as the text has items; the next addition grows it by 16.
    EXPECT_EQ(DsList_Get(a)->Capacity(), 3);
    DsCall(F_ds_list_add, {Real(a), Real(4)});
    EXPECT_EQ(DsList_Get(a)->Capacity(), 19);
    EXPECT_EQ(DsCall(F_ds_list_find_value, {Real(a), Real(3)}).real, 4.0);
    EXPECT_EQ(DsCall(F_ds_list_find_value, {Real(a), Real(2)}).real, 1.0);
    ScriptValue_Release(&text);
    DS_FreeAll();
}

TEST(DsListBuiltins, WriteOfAnArrayThatHoldsItselfEnds)
{
    // The array { 1, itself }: where it is met again inside itself it is written as an empty
    // array, so the text ends and reads back.
    int32_t list = NewList();
    ScriptValue array = Undefined(), one = Real(1);
    ScriptValue_SetElement(&array, &one, 0);
    ScriptValue_SetElement(&array, &array, 1);
    DsCall(F_ds_list_add, {Real(list), array});
    ScriptValue text = DsCall(F_ds_list_write, {Real(list)});
    EXPECT_STREQ(ScriptValue_TextOrEmpty(&text), "2E01000001000000"
                                                 "02000000"
                                                 "01000000"
                                                 "02000000"
                                                 "00000000000000000000F03F"
                                                 "02000000"
                                                 "00000000");
    int32_t back = NewList();
    DsCall(F_ds_list_read, {Real(back), text});
    ScriptValue item = DsCall(F_ds_list_find_value, {Real(back), Real(0)});
    ASSERT_TRUE(item.Is(ValueKind::Array));
    ASSERT_EQ(item.arr->rowCount, 1);
    ASSERT_EQ(item.arr->rows[0].length, 2);
    EXPECT_EQ(item.arr->rows[0].values[0].real, 1.0);
    EXPECT_TRUE(item.arr->rows[0].values[1].Is(ValueKind::Array));
    EXPECT_EQ(item.arr->rows[0].values[1].arr ? item.arr->rows[0].values[1].arr->rowCount : 0, 0);
    ScriptValue_Release(&item);
    ScriptValue_Release(&text);
    // The cycle is broken by hand before the last references go.
    ScriptValue_Release(&array.arr->rows[0].values[1]);
    ScriptValue_Release(&array);
    DS_FreeAll();
}

TEST(DsListBuiltins, ArraysNestedDeeperThanATextMayHoldAreWrittenUndefinedThere)
{
    // An array nested as deep as the reader accepts is written whole; in one nested deeper (a
    // script builds one in a loop) the arrays past that depth are written as undefined, so the
    // text ends, stays readable and holds everything down to that depth.
    struct Case
    {
        int levels;    // arrays, one inside the other, around the real 1
        int readBack;  // arrays the text read back holds
        bool innerOne; // the innermost array read back still holds the 1 (else undefined)
    };
    const Case cases[] = {{64, 64, true}, {65, 64, false}, {10000, 64, false}};
    for (const Case& c : cases)
    {
        ScriptValue nested = Real(1);
        for (int i = 0; i < c.levels; ++i)
        {
            ScriptValue outer = Undefined();
            ScriptValue_SetElement(&outer, &nested, 0);
            ScriptValue_Release(&nested);
            nested = outer;
        }
        int32_t list = NewList();
        DsCall(F_ds_list_add, {Real(list), nested});
        ScriptValue_Release(&nested);
        ScriptValue text = DsCall(F_ds_list_write, {Real(list)});
        int32_t back = NewList();
        DsCall(F_ds_list_read, {Real(back), text});
        ScriptValue_Release(&text);
        ScriptValue item = DsCall(F_ds_list_find_value, {Real(back), Real(0)});
        int depth = 0;
        const ScriptValue* v = &item;
        while (v->Is(ValueKind::Array) && v->arr && v->arr->rowCount > 0 && v->arr->rows[0].length > 0)
        {
            ++depth;
            v = &v->arr->rows[0].values[0];
        }
        EXPECT_EQ(depth, c.readBack) << c.levels;
        EXPECT_EQ(v->Is(ValueKind::Real) && v->real == 1.0, c.innerOne) << c.levels;
        EXPECT_EQ(v->Is(ValueKind::Undefined), !c.innerOne) << c.levels;
        ScriptValue_Release(&item);
        DS_FreeAll();
    }
}

TEST(DsListBuiltins, ReadLegacyOnlyWithThreeArgumentsAboveZero)
{
    const char* legacy = "2E0100000100000000000000000000000000F03F020000006869";
    struct Case
    {
        std::vector<double> extra;
        bool asString;
    };
    const Case cases[] = {{{1}, true}, {{0.9}, false}, {{-1}, false}, {{}, false}};
    for (const Case& c : cases)
    {
        int32_t id = NewList();
        std::vector<ScriptValue> args = {Real(id), Str(legacy)};
        for (double d : c.extra)
            args.push_back(Real(d));
        DsCall(F_ds_list_read, args);
        ScriptValue_Release(&args[1]);
        EXPECT_EQ(DsList_Get(id)->GetItem(0)->Is(ValueKind::String), c.asString);
        DS_FreeAll();
    }
}

TEST(DsListBuiltins, EditsByPosition)
{
    RuntimeErrorTrap trap;
    int32_t id = NewList();
    DsCall(F_ds_list_add, {Real(id), Real(1), Real(2), Real(3)});
    DsCall(F_ds_list_insert, {Real(id), Real(1), Real(9)});
    DsCall(F_ds_list_replace, {Real(id), Real(3), Real(8)});
    DsCall(F_ds_list_delete, {Real(id), Real(0)});
    DsCall(F_ds_list_insert, {Real(id), Real(9), Real(0)}); // beyond the end: nothing
    std::vector<double> got;
    for (int i = 0; i < DsCall(F_ds_list_size, {Real(id)}).real; ++i)
        got.push_back(DsCall(F_ds_list_find_value, {Real(id), Real(i)}).real);
    EXPECT_EQ(got, (std::vector<double>{9, 2, 8}));
    EXPECT_EQ(DsCall(F_ds_list_find_index, {Real(id), Int32(2)}).real, 1.0);
    EXPECT_EQ(DsCall(F_ds_list_find_index, {Real(id), Real(5)}).real, -1.0);
    DsCall(F_ds_list_shuffle, {Real(id)});
    EXPECT_EQ(DsCall(F_ds_list_size, {Real(id)}).real, 3.0);
    DsCall(F_ds_list_clear, {Real(id)});
    EXPECT_EQ(DsCall(F_ds_list_empty, {Real(id)}).real, 1.0);
    EXPECT_FALSE(trap.Reported());
    DsCall(F_ds_list_copy, {Real(id), Real(12)});
    EXPECT_TRUE(Mentions(trap, DS_MISSING));
    DS_FreeAll();
}

TEST(DsListBuiltins, CopyIntoItselfKeepsTheItems)
{
    int32_t id = NewList();
    ScriptValue s = Str("kept");
    DsCall(F_ds_list_add, {Real(id), s});
    DsCall(F_ds_list_copy, {Real(id), Real(id)});
    ScriptValue found = DsCall(F_ds_list_find_value, {Real(id), Real(0)});
    EXPECT_STREQ(ScriptValue_TextOrEmpty(&found), "kept");
    ScriptValue_Release(&found);
    ScriptValue_Release(&s);
    DS_FreeAll();
}

// ---- Maps -------------------------------------------------------------------------------------

TEST(DsMapBuiltins, AddReplaceSetResults)
{
    int32_t m = NewMap();
    EXPECT_EQ(DsCall(F_ds_map_add, {Real(m), Real(1), Real(10)}).real, 1.0);
    EXPECT_EQ(DsCall(F_ds_map_add, {Real(m), Real(1), Real(11)}).real, 0.0);
    EXPECT_EQ(DsCall(F_ds_map_find_value, {Real(m), Real(1)}).real, 10.0);
    EXPECT_EQ(DsCall(F_ds_map_replace, {Real(m), Real(2), Real(20)}).real, 0.0);
    EXPECT_EQ(DsCall(F_ds_map_replace, {Real(m), Real(2), Real(21)}).real, 1.0);
    EXPECT_EQ(DsCall(F_ds_map_set_post, {Real(m), Real(3), Real(30)}).real, 30.0);
    EXPECT_EQ(DsCall(F_ds_map_set_post, {Real(m), Real(3), Real(31)}).real, 30.0);
    EXPECT_EQ(DsCall(F_ds_map_size, {Real(m)}).real, 3.0);
    EXPECT_EQ(DsCall(F_ds_map_exists, {Real(m), Int32(3)}).real, 1.0);
    DsCall(F_ds_map_delete, {Real(m), Real(3)});
    EXPECT_EQ(DsCall(F_ds_map_exists, {Real(m), Real(3)}).real, 0.0);
    // Deleting a key the map does not hold changes nothing; finding it gives undefined, whatever
    // the result held before.
    DsCall(F_ds_map_delete, {Real(m), Real(3)});
    EXPECT_EQ(DsCall(F_ds_map_size, {Real(m)}).real, 2.0);
    EXPECT_EQ(DsCall(F_ds_map_find_value, {Real(m), Real(2)}).real, 21.0);
    ScriptValue found = Real(5);
    ScriptValue args[] = {Real(m), Real(3)};
    F_ds_map_find_value(&found, nullptr, nullptr, 2, args);
    EXPECT_TRUE(found.Is(ValueKind::Undefined));
    DS_FreeAll();
}

TEST(DsMapBuiltins, CopyClearEmpty)
{
    int32_t a = NewMap(), b = NewMap();
    DsCall(F_ds_map_add, {Real(a), Real(1), Real(10)});
    DsCall(F_ds_map_add, {Real(b), Real(2), Real(20)});
    DsCall(F_ds_map_copy, {Real(b), Real(a)});
    EXPECT_EQ(DsCall(F_ds_map_size, {Real(b)}).real, 1.0);
    EXPECT_EQ(DsCall(F_ds_map_find_value, {Real(b), Real(1)}).real, 10.0);
    DsCall(F_ds_map_copy, {Real(a), Real(a)});
    EXPECT_EQ(DsCall(F_ds_map_size, {Real(a)}).real, 1.0);
    EXPECT_EQ(DsCall(F_ds_map_empty, {Real(a)}).real, 0.0);
    DsCall(F_ds_map_clear, {Real(a)});
    EXPECT_EQ(DsCall(F_ds_map_empty, {Real(a)}).real, 1.0);
    DsCall(F_ds_map_set, {Real(a), Real(5), Real(50)});
    DsCall(F_ds_map_set, {Real(a), Int32(5), Real(51)});
    EXPECT_EQ(DsCall(F_ds_map_size, {Real(a)}).real, 1.0);
    EXPECT_EQ(DsCall(F_ds_map_find_value, {Real(a), Real(5)}).real, 51.0);
    DS_FreeAll();
}

TEST(DsMapBuiltins, BadIdsAndDestroyTwice)
{
    RuntimeErrorTrap trap;
    EXPECT_EQ(DsCall(F_ds_map_set_pre, {Real(4), Real(1), Real(77)}).real, 77.0);
    EXPECT_TRUE(Mentions(trap, DS_MISSING));
    trap.Next();
    int32_t m = NewMap();
    DsCall(F_ds_map_destroy, {Real(m)});
    DsCall(F_ds_map_destroy, {Real(m)});
    EXPECT_FALSE(trap.Reported());
    EXPECT_TRUE(DsCall(F_ds_map_size, {Real(m)}).Is(ValueKind::Undefined));
    EXPECT_TRUE(Mentions(trap, DS_MISSING));
    trap.Next();
    EXPECT_EQ(DsCall(F_ds_map_add, {Real(m), Real(1), Real(1)}).real, 0.0);
    EXPECT_TRUE(Mentions(trap, DS_MISSING));
    for (int32_t bad : {-1, DsTable_ForKind(DS_TYPE_MAP)->used}) // below 0, at the used length
    {
        trap.Next();
        DsCall(F_ds_map_destroy, {Real(bad)});
        EXPECT_TRUE(Mentions(trap, DS_MISSING)) << bad;
    }
}

TEST(DsMapBuiltins, IterationInBucketOrder)
{
    int32_t m = static_cast<int32_t>(DsCall(F_ds_map_create, {Real(1)}).real);
    EXPECT_EQ(DsMap_Get(m)->BucketCount(), 1);
    EXPECT_TRUE(DsCall(F_ds_map_find_first, {Real(m)}).Is(ValueKind::Undefined));
    for (int k : {4, 2, 8})
        DsCall(F_ds_map_add, {Real(m), Real(k), Real(0)});
    EXPECT_EQ(DsCall(F_ds_map_find_first, {Real(m)}).real, 4.0);
    EXPECT_EQ(DsCall(F_ds_map_find_last, {Real(m)}).real, 8.0);
    EXPECT_EQ(DsCall(F_ds_map_find_next, {Real(m), Real(4)}).real, 2.0);
    EXPECT_EQ(DsCall(F_ds_map_find_previous, {Real(m), Real(8)}).real, 2.0);
    EXPECT_TRUE(DsCall(F_ds_map_find_next, {Real(m), Real(8)}).Is(ValueKind::Undefined));
    EXPECT_TRUE(DsCall(F_ds_map_find_next, {Real(m), Real(5)}).Is(ValueKind::Undefined));
    EXPECT_EQ(DsMap_Get(static_cast<int32_t>(DsCall(F_ds_map_create, {Real(16), Real(1)}).real))->BucketCount(),
              256);
    EXPECT_EQ(DsMap_Get(static_cast<int32_t>(DsCall(F_ds_map_create, {Real(16)}).real))->BucketCount(), 16);
    DS_FreeAll();
}

// Keys that compare equal by value but are different entries (0 and -0.0, the real 1.5 and the
// int64 1, whose comparison truncates the real) are each stepped from as their own entry: a walk
// by find_next from find_first visits every key once and ends, and find_previous walks back.
// Before, each step started from the first key equal by value, so such a walk never ended.
TEST(DsMapBuiltins, WalkStepsFromTheGivenKeysOwnEntry)
{
    const struct
    {
        const char* what;
        ScriptValue keys[3];
    } cases[] = {
        {"zero and minus zero", {Real(0.0), Real(-0.0), Real(7)}},
        {"a fraction and the int64 it truncates to", {Real(1.5), Int64(1), Real(2)}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const int32_t m = static_cast<int32_t>(DsCall(F_ds_map_create, {Real(1)}).real);
        for (const ScriptValue& k : c.keys)
            ASSERT_EQ(DsCall(F_ds_map_add, {Real(m), k, Real(0)}).real, 1.0);
        std::vector<ScriptValue> walk;
        for (ScriptValue k = DsCall(F_ds_map_find_first, {Real(m)}); !k.Is(ValueKind::Undefined) && walk.size() < 4;
             k = DsCall(F_ds_map_find_next, {Real(m), k}))
            walk.push_back(k);
        ASSERT_EQ(walk.size(), 3u);
        for (size_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ(walk[i].kind, c.keys[i].kind);
            EXPECT_EQ(walk[i].i64, c.keys[i].i64); // the same bits: -0.0 is not 0
        }
        EXPECT_TRUE(DsCall(F_ds_map_find_previous, {Real(m), walk[0]}).Is(ValueKind::Undefined));
        for (size_t i = 1; i < 3; ++i)
            EXPECT_EQ(DsCall(F_ds_map_find_previous, {Real(m), walk[i]}).i64, walk[i - 1].i64);
        // A key equal by value to one in the map, but none of its own, steps from the first such.
        EXPECT_EQ(DsCall(F_ds_map_find_next, {Real(m), Real(c.keys[0].real + 1e-9)}).i64, c.keys[1].i64);
    }
    DS_FreeAll();
}

TEST(DsMapBuiltins, NestedStructures)
{
    RuntimeErrorTrap trap;
    int32_t m = NewMap(), inner = NewMap(), list = NewList();
    EXPECT_EQ(DsCall(F_ds_map_add_map, {Real(m), Str("m"), Real(inner)}).real, 1.0);
    ScriptValue found = DsCall(F_ds_map_find_value, {Real(m), Str("m")});
    EXPECT_EQ(found.kind, 0u);
    EXPECT_EQ(found.real, inner);

    EXPECT_EQ(DsCall(F_ds_map_add_list, {Real(m), Str("l"), Int32(list)}).real, 0.0);
    EXPECT_TRUE(Mentions(trap, "Invalid list index for value"));
    trap.Next();
    EXPECT_EQ(DsCall(F_ds_map_replace_list, {Real(m), Str("l"), Int32(list)}).real, 0.0);
    EXPECT_FALSE(trap.Reported());
    EXPECT_EQ(DsCall(F_ds_map_replace_map, {Real(m), Str("x"), Real(m)}).real, 0.0);
    EXPECT_TRUE(Mentions(trap, "Unable to use same map for replace"));
    trap.Next();
    EXPECT_EQ(DsCall(F_ds_map_add_map, {Real(m), Str("y"), Real(99)}).real, 0.0);
    EXPECT_TRUE(Mentions(trap, "Invalid map index for value"));
    // A replace naming no list or map reports it and adds no key.
    const struct
    {
        BuiltinFunction replace;
        const char* message;
    } badReplaces[] = {{F_ds_map_replace_list, "Invalid list index for value"},
                       {F_ds_map_replace_map, "Invalid map index for value"}};
    for (const auto& r : badReplaces)
    {
        trap.Next();
        EXPECT_EQ(DsCall(r.replace, {Real(m), Str("z"), Real(99)}).real, 0.0) << r.message;
        EXPECT_TRUE(Mentions(trap, r.message)) << trap.LastReport();
        EXPECT_EQ(DsCall(F_ds_map_exists, {Real(m), Str("z")}).real, 0.0) << r.message;
    }

    DsCall(F_ds_map_destroy, {Real(m)});
    EXPECT_EQ(DsMap_Get(inner), nullptr);
    EXPECT_EQ(DsList_Get(list), nullptr);
    DS_FreeAll();
}

TEST(DsMapBuiltins, StructuresNestedAHundredThousandDeepAreDestroyedWhole)
{
    // A script's loop nests each new list (or map) in the next: destroying or clearing the
    // outermost destroys every one inside it, however deep.
    struct Case
    {
        bool maps;  // maps nested by ds_map_add_map (else lists by ds_list_mark_as_list)
        bool clear; // the outermost is cleared (else destroyed)
    };
    const Case cases[] = {{false, false}, {true, true}};
    constexpr int LEVELS = 100000;
    for (const Case& c : cases)
    {
        RuntimeErrorTrap trap;
        const double kind = c.maps ? DS_TYPE_MAP : DS_TYPE_LIST;
        const int32_t innermost = c.maps ? NewMap() : NewList();
        int32_t inner = innermost, outer = innermost;
        for (int i = 0; i < LEVELS; ++i)
        {
            outer = c.maps ? NewMap() : NewList();
            if (c.maps)
                DsCall(F_ds_map_add_map, {Real(outer), Str("m"), Real(inner)});
            else
            {
                DsCall(F_ds_list_add, {Real(outer), Real(inner)});
                DsCall(F_ds_list_mark_as_list, {Real(outer), Real(0)});
            }
            inner = outer;
        }
        if (c.clear)
            DsCall(c.maps ? F_ds_map_clear : F_ds_list_clear, {Real(outer)});
        else
            DsCall(c.maps ? F_ds_map_destroy : F_ds_list_destroy, {Real(outer)});
        EXPECT_EQ(DsCall(F_ds_exists, {Real(outer), Real(kind)}).real, c.clear ? 1.0 : 0.0);
        EXPECT_EQ(DsCall(F_ds_exists, {Real(innermost), Real(kind)}).real, 0.0);
        EXPECT_EQ(DsCall(F_ds_exists, {Real(innermost + 1), Real(kind)}).real, 0.0);
        EXPECT_FALSE(trap.Reported());
        DS_FreeAll();
    }
}

TEST(DsMapBuiltins, WriteAndReadTheOldestForm)
{
    int32_t m = NewMap();
    ScriptValue old = Str("0:3FF0000000000000:4000000000000000");
    DsCall(F_ds_map_read, {Real(m), old, Real(1)});
    EXPECT_EQ(DsCall(F_ds_map_find_value, {Real(m), Int32(1)}).real, 2.0);
    ScriptValue text = DsCall(F_ds_map_write, {Real(m)});
    EXPECT_STREQ(ScriptValue_TextOrEmpty(&text),
                 "920100000100000000000000000000000000F03F000000000000000000000040");
    ScriptValue_Release(&text);
    ScriptValue_Release(&old);
    DS_FreeAll();
}

TEST(DsMapBuiltins, ReadReportsAMissingMapAndStopsAtAStringFieldThatIsNotHex)
{
    RuntimeErrorTrap trap;
    ScriptValue text = Str("3:6B6579:76616C7565");
    DsCall(F_ds_map_read, {Real(5), text});
    EXPECT_TRUE(Mentions(trap, DS_MISSING));
    ScriptValue_Release(&text);
    trap.Next();
    struct Case
    {
        const char* text;
        int size; // the records read before the bad field stay
    };
    const Case cases[] = {
        {"3:6B6G79:76616C7565", 0},             // a key that is not hex
        {"3:6B6579:7661X6C7565", 0},            // a value that is not hex
        {"3:6B6579:76616C7565,3:6B6579:7G", 1}, // the second record's value
    };
    for (const Case& c : cases)
    {
        const int32_t m = NewMap();
        ScriptValue k = Str("held"), v = Real(1);
        DsCall(F_ds_map_add, {Real(m), k, v});
        ScriptValue read = Str(c.text);
        DsCall(F_ds_map_read, {Real(m), read});
        EXPECT_EQ(DsCall(F_ds_map_size, {Real(m)}).real, c.size) << c.text;
        EXPECT_EQ(DsCall(F_ds_map_exists, {Real(m), k}).real, 0.0) << c.text;
        if (c.size > 0)
        {
            ScriptValue key = Str("key");
            ScriptValue value = DsCall(F_ds_map_find_value, {Real(m), key});
            EXPECT_STREQ(ScriptValue_TextOrEmpty(&value), "value") << c.text;
            ScriptValue_Release(&value);
            ScriptValue_Release(&key);
        }
        ScriptValue_Release(&read);
        ScriptValue_Release(&k);
    }
    EXPECT_FALSE(trap.Reported());
    DS_FreeAll();
}

TEST(DsListBuiltins, OldTextsKeepTheirNullAndIteratorKindsAndMakeOtherKindsUndefined)
{
    // Header 301, count 4: kinds 12, 14, 6 and 11, none with a payload in that form.
    const int32_t l = NewList();
    ScriptValue text = Str("2D01000004000000" "0C000000" "0E000000" "06000000" "0B000000");
    DsCall(F_ds_list_read, {Real(l), text});
    ScriptValue_Release(&text);
    const ValueKind expected[] = {ValueKind::Null, ValueKind::Iterator, ValueKind::Undefined, ValueKind::Undefined};
    ASSERT_EQ(DsCall(F_ds_list_size, {Real(l)}).real, 4.0);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(DsList_Get(l)->GetItem(i)->kind, static_cast<uint32_t>(expected[i])) << i;
    DS_FreeAll();
}

TEST(DsListBuiltins, APointerIsWrittenAsItsNumberAndReadBackAsOne)
{
    Function_Math_Register();
    const int32_t l = NewList(), back = NewList();
    ScriptValue pointer = testbuiltins::CallBuiltin("ptr", {Real(0x12345678)});
    ASSERT_TRUE(pointer.Is(ValueKind::Pointer));
    DsCall(F_ds_list_add, {Real(l), pointer});
    ScriptValue text = DsCall(F_ds_list_write, {Real(l)});
    EXPECT_STREQ(ScriptValue_TextOrEmpty(&text), "2E01000001000000" "03000000" "7856341200000000");
    DsCall(F_ds_list_read, {Real(back), text});
    ScriptValue_Release(&text);
    const ScriptValue* read = DsList_Get(back)->GetItem(0);
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->Is(ValueKind::Pointer));
    EXPECT_EQ(read->i64, 0x12345678);
    DS_FreeAll();
    Function_Clear();
}

// A copy from a list (or priority queue, stack or queue) with fewer slots than the destination
// holds values lets go of every text the destination held above them.
TEST(DsListBuiltins, ACopyFromASmallerOneLetsGoOfTheTextsHeldAbove)
{
    Function_Data_Structures_Register();
    RuntimeErrorTrap trap;
    ScriptValue held = Str("held");
    const struct
    {
        const char* create;
        const char* copy;
        const char* size;
        const char* add;
        bool pairs; // added with a priority (else as values)
    } cases[] = {
        {"ds_list_create", "ds_list_copy", "ds_list_size", "ds_list_add", false},
        {"ds_priority_create", "ds_priority_copy", "ds_priority_size", "ds_priority_add", true},
        {"ds_stack_create", "ds_stack_copy", "ds_stack_size", "ds_stack_push", false},
        {"ds_queue_create", "ds_queue_copy", "ds_queue_size", "ds_queue_enqueue", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.copy);
        const double big = testbuiltins::CallReal(c.create, {}), small = testbuiltins::CallReal(c.create, {});
        for (int i = 0; i < 40; ++i)
        {
            ScriptValue copy = held;
            SharedString_AddRef(copy.str);
            if (c.pairs)
            {
                ScriptValue priority = held;
                SharedString_AddRef(priority.str);
                testbuiltins::CallBuiltin("ds_priority_add", {Real(big), copy, priority});
            }
            else
                testbuiltins::CallBuiltin(c.add, {Real(big), copy});
        }
        testbuiltins::CallBuiltin(c.add,
                                  c.pairs ? std::vector<ScriptValue>{Real(small), Real(1), Real(2)}
                                          : std::vector<ScriptValue>{Real(small), Real(1)});
        testbuiltins::CallBuiltin(c.copy, {Real(big), Real(small)});
        EXPECT_EQ(testbuiltins::CallReal(c.size, {Real(big)}), 1.0);
        EXPECT_EQ(held.str->refCount.load(), 1);
        DS_FreeAll();
    }
    ScriptValue_Release(&held);
    EXPECT_FALSE(trap.Reported());
    Function_Clear();
}

// ---- Builders -----------------------------------------------------------------------------------

TEST(DsBuilders, MapAddersKeepTheFirstValueAndInt64sExact)
{
    int32_t m = DsMap_Create();
    const int64_t big = (int64_t{1} << 53) + 1;
    DsMap_AddInt64(m, "i", big);
    DsMap_AddReal(m, "r", static_cast<double>(big));
    DsMap_AddText(m, "t", "first");
    DsMap_AddText(m, "t", "second");
    DsMap_AddInt(m, "n", 3);
    CDS_Map* map = DsMap_Get(m);
    ScriptValue i = Str("i"), r = Str("r"), t = Str("t");
    EXPECT_TRUE(map->Find(&i)->value.Is(ValueKind::Int64));
    EXPECT_EQ(map->Find(&i)->value.i64, big);
    EXPECT_EQ(map->Find(&r)->value.real, 9007199254740992.0);
    EXPECT_STREQ(ScriptValue_TextOrEmpty(&map->Find(&t)->value), "first");
    EXPECT_EQ(map->Size(), 4);
    for (ScriptValue* v : {&i, &r, &t})
        ScriptValue_Release(v);
    EXPECT_TRUE(DsMap_AddKeyNumber(m, "k", 2));
    EXPECT_FALSE(DsMap_AddKeyString(m, "k", "x"));
    EXPECT_FALSE(DsMap_AddKeyReal(55, "k", 1));
    DsMap_ClearIndex(m);
    EXPECT_EQ(map->Size(), 0);
    DS_FreeAll();
}

TEST(DsBuilders, ListOwnsTheMapItAdds)
{
    RuntimeErrorTrap trap;
    int32_t list = DsList_Create();
    int32_t map = DsMap_Create();
    DsList_AddMap(list, map);
    DsList_AddInt64(list, 5);
    DsList_ClearIndex(list);
    EXPECT_EQ(DsMap_Get(map), nullptr);
    EXPECT_FALSE(trap.Reported());
    DsList_AddMap(9, map);
    EXPECT_TRUE(Mentions(trap, DS_MISSING));
    int32_t nested = DsList_Create();
    DsMap_AddList(DsMap_Create(), "l", nested);
    DS_FreeAll();
    EXPECT_EQ(DsList_CountLive(), 0);
}

// A later argument that is a script object runs its valueOf while the built-in converts it,
// and that script destroys the list or map the built-in works on (%A% its id; %B% a second
// structure of the same kind): the built-in finds it gone and reports it, touching nothing.
TEST(DsListBuiltins, AStructureDestroyedWhileALaterArgumentIsConvertedIsReportedAndLeftAlone)
{
    struct Case
    {
        const char* what;
        bool maps;         // the structures are maps (else lists)
        const char* gives; // what valueOf gives once it has destroyed %A%
        const char* later; // pushes the arguments after the object
        const char* call;  // pushes the arguments before it and calls the built-in
    } cases[] = {
        {"ds_list_find_value's position", false, "push.d 0", "",
         "push.d %A%\n conv.d.v\n call.i ds_list_find_value 2"},
        {"ds_list_set's position", false, "push.d 0", "push.d 5\n conv.d.v",
         "push.d %A%\n conv.d.v\n call.i ds_list_set 3"},
        {"ds_list_insert's position", false, "push.d 0", "push.d 5\n conv.d.v",
         "push.d %A%\n conv.d.v\n call.i ds_list_insert 3"},
        {"ds_list_delete's position", false, "push.d 0", "",
         "push.d %A%\n conv.d.v\n call.i ds_list_delete 2"},
        {"ds_list_copy's source", false, "push.d %B%", "", "push.d %A%\n conv.d.v\n call.i ds_list_copy 2"},
        {"ds_map_copy's source", true, "push.d %B%", "", "push.d %A%\n conv.d.v\n call.i ds_map_copy 2"},
        {"ds_map_replace_map's value", true, "push.d %B%", "",
         "push.s \"k\"\n conv.s.v\n push.d %A%\n conv.d.v\n call.i ds_map_replace_map 3"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each game load clears the built-in table that the next one resolves names through.
        int32_t id = -1;
        if (!Function_Find("@@throw@@", &id)) JS_RegisterCompilerBuiltins();
        if (!Function_Find("ds_list_create", &id)) Function_Data_Structures_Register();
        const int32_t a = c.maps ? NewMap() : NewList();
        const int32_t b = c.maps ? NewMap() : NewList();
        if (!c.maps) DsCall(F_ds_list_add, {Real(a), Real(7)});
        auto withIds = [&](std::string text)
        {
            for (size_t at = text.find("%A%"); at != std::string::npos; at = text.find("%A%"))
                text.replace(at, 3, std::to_string(a));
            for (size_t at = text.find("%B%"); at != std::string::npos; at = text.find("%B%"))
                text.replace(at, 3, std::to_string(b));
            return text;
        };
        const std::string source = withIds(std::string(R"(
.code convert
.script convert
    push.d %A%
    conv.d.v
    call.i )") + (c.maps ? "ds_map_destroy" : "ds_list_destroy") +
                                           R"( 1
    popz.v
    )" + c.gives + R"(
    conv.d.v
    ret.v
.code main
    )" + c.later + R"(
)" + PushObjectWithMethod("valueOf") + R"(    )" +
                                           c.call + R"(
    ret.v
)");
        {
            TestBytecode bc(source);
            ASSERT_TRUE(bc.loaded) << bc.error;
            RuntimeErrorTrap trap;
            ScriptValue r = bc.Run("main");
            ScriptValue_Release(&r);
            EXPECT_TRUE(Mentions(trap, DS_MISSING)) << trap.LastReport();
            EXPECT_EQ(c.maps ? static_cast<void*>(DsMap_Get(a)) : static_cast<void*>(DsList_Get(a)), nullptr);
        }
        TestScriptObjects_FreeAll();
        DS_FreeAll();
    }
}

namespace
{
// The list and map built-ins handed one value fewer than they read, in a block of exactly that many (as a
// function value's call hands them over): the call reports the count and leaves the result
// undefined. Before, they read past the block for the last value.
TEST(DsListsAndMaps, CallsWithTooFewArgumentsReportTheCountAndDoNothing)
{
    Function_Data_Structures_Register();
    RuntimeErrorTrap trap;
    EXPECT_TRUE(testbuiltins::ShortCallsAreReported(
        trap, nullptr,
        "ds_exists ds_list_clear ds_list_destroy ds_list_empty ds_list_read ds_list_shuffle ds_list_size "
        "ds_list_write ds_map_clear ds_map_destroy ds_map_empty ds_map_find_first ds_map_find_last "
        "ds_map_read ds_map_set_pre ds_map_size ds_map_write ds_set_precision",
        testvalues::Real(0)));
    Function_Clear();
}
} // namespace

namespace
{
// The list and map built-ins handed, for one that exists, one value fewer than they read, in a block of
// exactly that many (as a function value's call hands them over): the call reports the count and
// leaves the result undefined. Before, they read past the block for the last value.
TEST(DsListsAndMaps, CallsOnALiveOneWithTooFewArgumentsReportTheCountAndDoNothing)
{
    Function_Data_Structures_Register();
    const double id = testbuiltins::CallReal("ds_list_create", {});
    ASSERT_EQ(testbuiltins::CallReal("ds_map_create", {}), id);
    RuntimeErrorTrap trap;
    EXPECT_TRUE(testbuiltins::ShortCallsAreReported(
        trap, nullptr,
        "ds_list_copy ds_list_delete ds_list_find_value ds_list_insert ds_list_mark_as_list "
        "ds_list_mark_as_map ds_list_set ds_list_set_post ds_list_set_pre ds_list_sort ds_map_add "
        "ds_map_add_list ds_map_add_map ds_map_copy ds_map_delete ds_map_exists ds_map_find_value "
        "ds_map_replace ds_map_replace_list ds_map_replace_map ds_map_set ds_map_set_post",
        testvalues::Real(id)));
    DS_FreeAll();
    Function_Clear();
}
} // namespace

namespace
{
// The list and map built-ins that read their later values only while the structure holds entries, handed
// one value fewer than they read in a block of exactly that many (as a function value's call hands them
// over) for a list and a map that hold some: the call reports the count, changes nothing and leaves the
// result undefined. Before, they read past the block for the value or the key to look for.
TEST(DsListsAndMaps, CallsOnOneWithEntriesWithTooFewArgumentsReportTheCountAndDoNothing)
{
    using testvalues::Real;
    Function_Data_Structures_Register();
    const double id = testbuiltins::CallReal("ds_list_create", {});
    ASSERT_EQ(testbuiltins::CallReal("ds_map_create", {}), id);
    testbuiltins::CallBuiltin("ds_list_add", {Real(id), Real(id), Real(id + 1)});
    testbuiltins::CallBuiltin("ds_map_add", {Real(id), Real(id), Real(id)});
    RuntimeErrorTrap trap;
    EXPECT_TRUE(testbuiltins::ShortCallsAreReported(
        trap, nullptr, "ds_list_find_index ds_list_replace ds_map_find_next ds_map_find_previous", Real(id)));
    EXPECT_EQ(testbuiltins::CallReal("ds_list_find_value", {Real(id), Real(1)}), id + 1);
    DS_FreeAll();
    Function_Clear();
}
} // namespace
