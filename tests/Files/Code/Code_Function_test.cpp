// The built-in function table: registration, lookup across the id spaces and the call by index.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Code/Code_Code.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Script/Script_Class.h"
#include "Files/Script/Script_Main.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestConsole.h"

namespace
{
std::vector<std::string> s_seen; // names of the running built-in, as each call saw them
ScriptValue s_seenResult;        // the result as the last built-in found it
std::vector<double> s_seenArguments;
int32_t s_innerIndex = -1;

void Noop(ScriptValue*, CInstance*, CInstance*, int, ScriptValue*) {}
void Other(ScriptValue*, CInstance*, CInstance*, int, ScriptValue*) {}

void Inner(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    s_seen.push_back(CurrentBuiltin_Name());
    ScriptValue_SetReal(result, 7);
}

// Calls Inner through the table, then looks at CurrentBuiltin again.
void Outer(ScriptValue* result, CInstance* self, CInstance* other, int, ScriptValue*)
{
    s_seen.push_back(CurrentBuiltin_Name());
    ScriptValue inner;
    ScriptValue_SetUndefined(&inner);
    VM_CallBuiltin(self, other, &inner, 0, s_innerIndex, nullptr);
    s_seen.push_back(CurrentBuiltin_Name());
    ScriptValue_SetReal(result, inner.real + 1);
}

void Observe(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    s_seenResult = *result;
    for (int i = 0; i < argc; ++i)
        s_seenArguments.push_back(ScriptValue::ToReal(&args[i]));
}

class BuiltinTable : public ::testing::Test
{
  protected:
    // The rows' indices are the tests' subject: each test starts from an empty table, whatever
    // an earlier test in the process registered.
    void SetUp() override { Function_Clear(); }
    void TearDown() override
    {
        Function_Clear();
        Script_Release();
        CompiledCodeFlag = true;
        s_seen.clear();
        s_seenArguments.clear();
    }

    static int32_t Add(const char* name, BuiltinFunction function = Noop, int32_t argc = 0)
    {
        EXPECT_TRUE(Function_Add(name, function, argc, false)) << name;
        return BuiltinFunctionCount - 1;
    }

    static int32_t Find(const char* name)
    {
        int32_t id = 12345;
        Function_Find(name, &id);
        return id;
    }

    // Scripts named as given, at indices 0, 1, ...
    static void AddScripts(const std::vector<const char*>& names)
    {
        ASSERT_TRUE(Script_SetCount(static_cast<int32_t>(names.size())));
        for (size_t i = 0; i < names.size(); ++i)
        {
            auto* script = new CScript(names[i]);
            script->codeIndex = TestCode::Script(static_cast<int32_t>(i));
            ASSERT_TRUE(Script_Set(static_cast<int32_t>(i), script));
        }
    }
};
} // namespace

TEST_F(BuiltinTable, GrowsByFiveHundredRowsAndKeepsRowIndices)
{
    for (int i = 0; i < 501; ++i)
        Add(("f" + std::to_string(i)).c_str());
    EXPECT_EQ(BuiltinFunctionCount, 501);
    EXPECT_EQ(BuiltinFunctionCapacity, 1000);
    EXPECT_STREQ(BuiltinFunctions[500].name, "f500");
    EXPECT_EQ(BuiltinFunctions[500].reserved, -1);

    for (int i = 501; i < 1001; ++i)
        Add(("f" + std::to_string(i)).c_str());
    EXPECT_EQ(BuiltinFunctionCapacity, 1500);
    EXPECT_EQ(Find("f500"), 500);
    EXPECT_EQ(Find("f1000"), 1000);
}

TEST_F(BuiltinTable, DuplicateNamesAreStoredAndTheFirstRowWins)
{
    Add("dup", Noop, 1);
    Add("middle");
    int32_t second = Add("dup", Noop, 2);
    EXPECT_EQ(second, 2);
    EXPECT_EQ(Find("dup"), 0);

    Function_Replace("dup", Other);
    EXPECT_EQ(BuiltinFunctions[0].function, &Other);
    EXPECT_EQ(BuiltinFunctions[0].argumentCount, 1);
    EXPECT_EQ(BuiltinFunctions[2].function, &Noop);

    Function_Replace("absent", Other); // no row of that name: nothing changes
    EXPECT_EQ(BuiltinFunctions[1].function, &Noop);
}

TEST_F(BuiltinTable, NamesAreCaseSensitiveAndLimitedTo64Characters)
{
    std::string longest(64, 'a');
    std::string tooLong(65, 'b');
    EXPECT_TRUE(Function_Add(longest.c_str(), Noop, 0, false));
    EXPECT_FALSE(Function_Add(tooLong.c_str(), Noop, 0, false));
    EXPECT_FALSE(Function_Add(nullptr, Noop, 0, false));
    EXPECT_FALSE(Function_Add("no_function", nullptr, 0, false));
    EXPECT_EQ(BuiltinFunctionCount, 1);
    EXPECT_EQ(Find(longest.c_str()), 0);
    EXPECT_EQ(Find(tooLong.c_str()), -1);

    Add("draw_sprite");
    EXPECT_EQ(Find("Draw_Sprite"), -1);
}

TEST_F(BuiltinTable, LookupOrderAcrossTheIdSpaces)
{
    TestCode code;
    Add("script_execute");
    Add("shared_name");
    AddScripts({"first_script", "shared_name"});

    struct Case
    {
        const char* name;
        bool compiled;
        bool found;
        int32_t id;
    } cases[] = {
        {"shared_name", true, true, FUNCTION_ID_SCRIPT_BASE + 1}, // a script hides the built-in
        {"first_script", true, true, FUNCTION_ID_SCRIPT_BASE},
        {"script_execute", true, true, 0},
        {"script_execute", false, true, FUNCTION_ID_SCRIPT_EXECUTE},
        {"", true, false, -1},
        {nullptr, true, false, -1},
        {"nothing_of_that_name", true, false, -1},
    };
    for (const Case& c : cases)
    {
        CompiledCodeFlag = c.compiled;
        int32_t id = 777;
        EXPECT_EQ(Function_Find(c.name, &id), c.found) << (c.name ? c.name : "(null)");
        EXPECT_EQ(id, c.id) << (c.name ? c.name : "(null)");
    }
}

TEST_F(BuiltinTable, GetEntryOutsideTheTableLeavesTheOutputsAlone)
{
    Add("a", Noop, 3);
    BuiltinFunctionEntry* entry = nullptr;
    BuiltinFunction function = nullptr;
    int32_t argc = 99;
    Function_GetEntry(0, &entry, &function, &argc);
    EXPECT_EQ(entry, &BuiltinFunctions[0]);
    EXPECT_EQ(function, &Noop);
    EXPECT_EQ(argc, 3);

    for (int32_t index : {-1, 1, 100000})
    {
        BuiltinFunctionEntry* e = nullptr;
        BuiltinFunction f = Other;
        int32_t n = 42;
        Function_GetEntry(index, &e, &f, &n);
        EXPECT_EQ(e, nullptr);
        EXPECT_EQ(f, &Other);
        EXPECT_EQ(n, 42);
    }
}

TEST_F(BuiltinTable, NestedCallsRestoreTheRunningBuiltin)
{
    Add("outer_builtin", Outer);
    s_innerIndex = Add("inner_builtin", Inner);
    // The common call, and the general one a result with a string to release takes.
    for (const bool owning : {false, true})
    {
        s_seen.clear();
        ScriptValue result;
        ScriptValue_SetUndefined(&result);
        if (owning) ScriptValue_MakeString(&result, "released after the call");
        EXPECT_EQ(CurrentBuiltin, nullptr);
        EXPECT_EQ(VM_CallBuiltin(nullptr, nullptr, &result, 0, 0, nullptr), &result);
        EXPECT_EQ(s_seen, (std::vector<std::string>{"outer_builtin", "inner_builtin", "outer_builtin"}))
            << owning;
        EXPECT_EQ(CurrentBuiltin, nullptr) << owning;
        EXPECT_EQ(result.real, 8) << owning;
    }
}

TEST_F(BuiltinTable, TheOldResultIsReleasedAndTheArgumentsStayTheCallers)
{
    Add("observe", Observe, -1);
    ScriptValue result;
    ScriptValue_MakeString(&result, "held only by the result");
    ScriptValue text, one, two;
    ScriptValue_MakeString(&text, "2.5");
    ScriptValue_SetReal(&one, 1);
    ScriptValue_SetInt32(&two, 2);
    ScriptValue* args[] = {&one, &two, &text};

    VM_CallBuiltin(nullptr, nullptr, &result, 3, 0, args);
    EXPECT_TRUE(s_seenResult.Is(ValueKind::Undefined));
    EXPECT_EQ(s_seenArguments, (std::vector<double>{1, 2, 2.5}));
    EXPECT_EQ(text.str->refCount.load(), 1); // copied without taking a reference
    ScriptValue_Release(&text);
    ScriptValue_Release(&result);
}

// A value passed both as the result and as an argument is read by the built-in before the
// result's old contents go.
void CopyFirst(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue* args)
{
    ScriptValue_MakeString(result, args[0].str ? args[0].str->text : "(freed)");
}

TEST_F(BuiltinTable, AResultPassedAlsoAsAnArgumentIsReadBeforeItIsReleased)
{
    Add("copy_first", CopyFirst, 1);
    ScriptValue value;
    ScriptValue_MakeString(&value, "kept for the call");
    ScriptValue* args[] = {&value};
    VM_CallBuiltin(nullptr, nullptr, &value, 1, 0, args);
    ASSERT_TRUE(value.Is(ValueKind::String));
    EXPECT_STREQ(value.str->text, "kept for the call");
    ScriptValue_Release(&value);
}

TEST_F(BuiltinTable, ANumberPassedAsTheResultAndAnArgumentReachesTheBuiltin)
{
    // A result that holds nothing to release takes the common path: the built-in still sees
    // the argument's number (and an undefined result), whichever argument it is.
    Add("observe", Observe, -1);
    for (int at = 0; at < 3; ++at)
    {
        SCOPED_TRACE(at);
        ScriptValue values[3];
        ScriptValue* pointers[3];
        for (int i = 0; i < 3; ++i)
        {
            ScriptValue_SetReal(&values[i], 5.0 + i);
            pointers[i] = &values[i];
        }
        s_seenArguments.clear();
        VM_CallBuiltin(nullptr, nullptr, &values[at], 3, 0, pointers);
        EXPECT_EQ(s_seenArguments, (std::vector<double>{5, 6, 7}));
        EXPECT_TRUE(s_seenResult.Is(ValueKind::Undefined));
    }
}

TEST_F(BuiltinTable, ManyArgumentsArePassedInOrder)
{
    Add("observe", Observe, -1);
    std::vector<ScriptValue> values(40);
    std::vector<ScriptValue*> pointers;
    for (size_t i = 0; i < values.size(); ++i)
    {
        ScriptValue_SetReal(&values[i], static_cast<double>(i));
        pointers.push_back(&values[i]);
    }
    ScriptValue result;
    ScriptValue_SetUndefined(&result);
    VM_CallBuiltin(nullptr, nullptr, &result, 40, 0, pointers.data());
    ASSERT_EQ(s_seenArguments.size(), 40u);
    EXPECT_EQ(s_seenArguments.front(), 0);
    EXPECT_EQ(s_seenArguments.back(), 39);
}

TEST_F(BuiltinTable, EachSmallArgumentCountPassesExactlyItsValues)
{
    // The calls with a few arguments copy them one by one: every count from none to past
    // the few gets its own values in order, and a result holding a number is cleared first.
    Add("observe", Observe, -1);
    ScriptValue values[6];
    ScriptValue* pointers[6];
    for (int i = 0; i < 6; ++i)
    {
        ScriptValue_SetReal(&values[i], 10.0 + i);
        pointers[i] = &values[i];
    }
    for (int count = 0; count <= 6; ++count)
    {
        SCOPED_TRACE(count);
        s_seenArguments.clear();
        ScriptValue result;
        ScriptValue_SetReal(&result, 99);
        VM_CallBuiltin(nullptr, nullptr, &result, count, 0, pointers);
        std::vector<double> expected;
        for (int i = 0; i < count; ++i) expected.push_back(10.0 + i);
        EXPECT_EQ(s_seenArguments, expected);
        EXPECT_TRUE(s_seenResult.Is(ValueKind::Undefined));
    }
}

TEST_F(BuiltinTable, ASlotThatNamesAScriptRunsTheScript)
{
    TestCode code;
    Add("shared_name");
    AddScripts({"shared_name"});
    ASSERT_TRUE(Script_Prepare());
    BuiltinCallSlot slot{"shared_name", 0};
    BuiltinCallSlot* slots[] = {&slot, nullptr};
    BuiltinCallSlot_BindAll(slots);
    ASSERT_EQ(slot.index, FUNCTION_ID_SCRIPT_BASE);

    ScriptValue result, argument;
    ScriptValue_SetUndefined(&result);
    ScriptValue_SetReal(&argument, 4);
    ScriptValue* args[] = {&argument};
    VM_CallBuiltin(nullptr, nullptr, &result, 1, slot.index, args);
    ASSERT_EQ(code.Functions(), (std::vector<int32_t>{TestCode::Script(0)}));
    EXPECT_EQ(code.Calls()[0].firstArgument, 4);
    EXPECT_EQ(result.real, 1); // the test script returns its argument count
}

TEST_F(BuiltinTable, ACallThroughAnIdThatNamesNothingIsARuntimeError)
{
    Add("only_row", Observe);
    BuiltinCallSlot unknown{"no_such_function", 0};
    BuiltinCallSlot* slots[] = {&unknown, nullptr};
    BuiltinCallSlot_BindAll(slots);
    ASSERT_EQ(unknown.index, -1);

    for (int32_t index : {unknown.index, 1, 99999, FUNCTION_ID_SCRIPT_BASE, FUNCTION_ID_SCRIPT_EXECUTE,
                          FUNCTION_ID_EXTENSION_BASE, -2147483647 - 1})
    {
        RuntimeErrorTrap trap;
        ScriptValue result;
        ScriptValue_SetReal(&result, 3);
        VM_CallBuiltin(nullptr, nullptr, &result, 0, index, nullptr);
        EXPECT_TRUE(trap.Reported()) << index;
        EXPECT_NE(trap.LastReport().find("VM_CallBuiltin :: no function with index " + std::to_string(index)),
                  std::string::npos)
            << trap.LastReport();
        EXPECT_TRUE(result.Is(ValueKind::Undefined));
        EXPECT_EQ(trap.exits.LastCode(), 1);
    }
    EXPECT_TRUE(s_seenArguments.empty());
}
