// The array-literal built-in, called through the built-in table as compiled code calls it
// after the platform registration has entered it.
#include "Files/Javascript/Javascript_Function.h"

#include <gtest/gtest.h>

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Function/Tobrin_Functions.h"
#include "tests/support/TestBuiltins.h"

using testbuiltins::CallBuiltin;

namespace
{
class ArrayLiteralBuiltin : public ::testing::Test
{
  protected:
    void SetUp() override { Tobrin_Functions_Register(); }
    void TearDown() override { Function_Clear(); }
};

ScriptValue ArrayLiteralReal(double d)
{
    ScriptValue v;
    ScriptValue_SetReal(&v, d);
    return v;
}
} // namespace

TEST_F(ArrayLiteralBuiltin, ThreeRealsGiveLengthThreeInOrder)
{
    ScriptValue r = CallBuiltin("@@NewPSLArray@@", {ArrayLiteralReal(4), ArrayLiteralReal(-2.5), ArrayLiteralReal(9)});
    ASSERT_TRUE(r.Is(ValueKind::Array));
    ASSERT_EQ(r.arr->rowCount, 1);
    ASSERT_EQ(r.arr->rows[0].length, 3);
    const double expected[] = {4, -2.5, 9};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_TRUE(r.arr->rows[0].values[i].Is(ValueKind::Real)) << i;
        EXPECT_EQ(r.arr->rows[0].values[i].real, expected[i]) << i;
    }
    ScriptValue_Release(&r);
}

TEST_F(ArrayLiteralBuiltin, NoArgumentGivesAnEmptyArray)
{
    ScriptValue r = CallBuiltin("@@NewPSLArray@@", {});
    ASSERT_TRUE(r.Is(ValueKind::Array));
    ASSERT_NE(r.arr, nullptr);
    EXPECT_EQ(r.arr->rowCount, 0);
    ScriptValue_Release(&r);
}

TEST_F(ArrayLiteralBuiltin, AStringArgumentIsSharedByReferenceCount)
{
    ScriptValue text;
    ScriptValue_MakeString(&text, "route");
    SharedString* record = text.str;
    ASSERT_EQ(record->refCount.load(), 1);
    int32_t id = -1;
    ASSERT_TRUE(Function_Find("@@NewPSLArray@@", &id));
    ScriptValue* args[] = {&text};
    ScriptValue r;
    ScriptValue_SetUndefined(&r);
    VM_CallBuiltin(nullptr, nullptr, &r, 1, id, args);
    ASSERT_TRUE(r.Is(ValueKind::Array));
    ASSERT_EQ(r.arr->rows[0].length, 1);
    EXPECT_EQ(r.arr->rows[0].values[0].str, record); // the same record, not a copy of the text
    EXPECT_EQ(record->refCount.load(), 2);
    ScriptValue_Release(&r);
    EXPECT_EQ(record->refCount.load(), 1);
    ScriptValue_Release(&text);
}
