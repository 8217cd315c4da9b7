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
// The compiler-support built-ins, as the platform registration enters them, for bytecode
// that calls them by name (the test's game load clears the table afterwards).
inline void RegisterScriptFunctionCompilerBuiltins()
{
    int32_t id = -1;
    if (!Function_Find("@@throw@@", &id)) JS_RegisterCompilerBuiltins();
}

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

// ---- The other compiler-support built-ins ------------------------------------------------------

#include <set>
#include <string>
#include <vector>

#include "Files/Code/Code_GC.h"
#include "Files/Code/Code_Object.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Javascript/JS_Convert.h"
#include "Files/Javascript/JS_Exception.h"
#include "Files/Javascript/JS_Object.h"
#include "tests/support/TestAsmBytecode.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestScriptObjects.h"

using testbuiltins::CallText;

namespace
{
class CompilerBuiltins : public ::testing::Test
{
  protected:
    void SetUp() override { Tobrin_Functions_Register(); }
    void TearDown() override
    {
        Function_Clear();
        TestScriptObjects_FreeAll();
    }
};

ScriptValue Text(const char* text)
{
    ScriptValue v;
    ScriptValue_MakeString(&v, text);
    return v;
}
} // namespace

TEST_F(CompilerBuiltins, TheTwentySixMembersAreRegisteredInOrder)
{
    const char* const order[] = {"$PRINT", "$FAIL", "$ERROR", "ERROR", "testFailed", "@@typeof@@", "@@new@@",
                                 "@@delete@@", "@@try_hook@@", "@@try_unhook@@", "@@throw@@", "@@finish_catch@@",
                                 "@@finish_finally@@", "@@script_ref@@", "@@instanceof@@", "@@This@@", "@@Null@@",
                                 "@@Other@@", "@@GlobalScope@@", "@@NewPSLArray@@", "@@NewArray@@", "@@NewObject@@",
                                 "@@NewProperty@@", "@@ForInIterator@@", "@@ForInIteratorGetNext@@",
                                 "@@ForInIteratorDelete@@"};
    int32_t first = -1;
    ASSERT_TRUE(Function_Find(order[0], &first));
    for (int i = 0; i < 26; ++i)
    {
        int32_t id = -1;
        ASSERT_TRUE(Function_Find(order[i], &id)) << order[i];
        EXPECT_EQ(id, first + i) << order[i];
    }
    EXPECT_STREQ(order[19], "@@NewPSLArray@@");
}

TEST_F(CompilerBuiltins, ObjectLiteralPairsWithTheSameNameKeepTheLast)
{
    ScriptValue one, two;
    ScriptValue_SetReal(&one, 1);
    ScriptValue_SetReal(&two, 2);
    ScriptValue object = CallBuiltin("@@NewObject@@", {Text("a"), one, Text("a"), two});
    ASSERT_TRUE(object.Is(ValueKind::Object));
    ScriptValue a;
    JS_GetProperty(object.obj, &a, "a");
    EXPECT_EQ(a.real, 2.0);
    EXPECT_EQ(a.flags, JS_PROP_ALL);
    JS_PropertyIterator it;
    it.Init(object.obj);
    std::vector<std::string> names;
    ScriptValue name;
    while (it.Next(&name))
    {
        names.push_back(ScriptValue_GetStringText(&name));
        ScriptValue_Release(&name);
    }
    EXPECT_EQ(names, std::vector<std::string>{"a"});
}

TEST_F(CompilerBuiltins, TypeofTexts)
{
    ScriptValue null = CallBuiltin("@@Null@@", {});
    ScriptValue i64, unset, function;
    ScriptValue_SetInt64(&i64, 5);
    ScriptValue_InitUnset(&unset);
    ScriptValue_NewScriptRef(&function);
    EXPECT_EQ(CallText("@@typeof@@", {null}), "object");
    EXPECT_EQ(CallText("@@typeof@@", {i64}), "number");
    EXPECT_EQ(CallText("@@typeof@@", {function}), "function");
    EXPECT_EQ(CallText("@@typeof@@", {unset}), "undefined");
    EXPECT_EQ(CallText("@@typeof@@", {}), "undefined"); // an argument past the count
}

TEST_F(CompilerBuiltins, InstanceofOfANumberIsFalseAndANumberPrototypeThrows)
{
    RuntimeErrorTrap trap;
    ScriptValue function, number;
    CScriptRef* ref = ScriptValue_NewScriptRef(&function);
    ref->hasInstanceHook = [](CScriptRef* f, const ScriptValue* v) -> int {
        if (!v->Is(ValueKind::Object)) return 0;
        return JS_InternalSlotObject(f, JS_SLOT_PROTOTYPE) ? 0 : 2;
    };
    ScriptValue_SetReal(&number, 3);
    ScriptValue answer = CallBuiltin("@@instanceof@@", {function, number});
    EXPECT_TRUE(answer.Is(ValueKind::Bool));
    EXPECT_EQ(answer.real, 0.0);
    EXPECT_FALSE(JS_Exception.thrown);
    // A script function whose "prototype" slot holds a number.
    ScriptValue object;
    JS_NewPlainObject(&object);
    ScriptValue* slot = JS_InternalSlot(ref, JS_SLOT_PROTOTYPE);
    ScriptValue_SetReal(slot, 4);
    CallBuiltin("@@instanceof@@", {function, object});
    EXPECT_TRUE(JS_Exception.thrown);
    ASSERT_TRUE(JS_Exception.current.Is(ValueKind::Object));
    ScriptValue message;
    JS_GetProperty(JS_Exception.current.obj, &message, "message");
    EXPECT_STREQ(ScriptValue_GetStringText(&message), "Left-hand side of instanceof is not an object");
}

TEST_F(CompilerBuiltins, FinishFinallyWithoutAPendingExceptionDoesNothing)
{
    ScriptValue r = CallBuiltin("@@finish_finally@@", {});
    EXPECT_TRUE(r.Is(ValueKind::Undefined));
    EXPECT_FALSE(JS_Exception.thrown);
    EXPECT_FALSE(JS_Exception.unwinding);
}

// Called through the table, as compiled code calls it, the built-in gets a copy of the caller's
// value without a reference of its own: the caller's text stays whole, with its one reference,
// for the caller to release.
TEST_F(CompilerBuiltins, DeleteThroughTheTableLeavesTheCallersValueToTheCaller)
{
    const std::string long_text(4096, 'd'); // a block of its own, not a pooled one
    ScriptValue text = Text(long_text.c_str());
    SharedString* record = text.str;
    int32_t id = -1;
    ASSERT_TRUE(Function_Find("@@delete@@", &id));
    ScriptValue* args[] = {&text};
    ScriptValue r;
    ScriptValue_SetUndefined(&r);
    VM_CallBuiltin(nullptr, nullptr, &r, 1, id, args);
    EXPECT_TRUE(r.Is(ValueKind::Undefined));
    ASSERT_EQ(text.str, record);
    EXPECT_EQ(record->refCount.load(), 1);
    EXPECT_EQ(ScriptValue_GetStringText(&text), long_text);
    ScriptValue_Release(&text);
}

TEST_F(CompilerBuiltins, TestHooksPassTheirTextAsData)
{
    RuntimeErrorTrap trap;
    for (const char* hook : {"$FAIL", "$ERROR", "ERROR", "testFailed"})
    {
        trap.Next();
        CallBuiltin(hook, {Text("100%s %d %n")});
        EXPECT_NE(trap.LastReport().find("100%s %d %n"), std::string::npos) << hook << ": " << trap.LastReport();
    }
    CallBuiltin("$PRINT", {Text("%s%n")}); // printed unchanged, never formatted
}

// Bytecode that walks an object hands each name to t_collect (name), which keeps it and answers
// whether a name came, so that the loop runs until the walk is over.
class ForInThroughBytecode : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        s_forInWalked.clear();
        Function_Add("t_collect", [](ScriptValue* r, CInstance*, CInstance*, int argc, ScriptValue* args) {
            const bool more = argc > 0 && args[0].Is(ValueKind::String);
            if (more) s_forInWalked.push_back(ScriptValue_GetStringText(&args[0]));
            ScriptValue_SetBool(r, more);
        }, 1, false);
        RegisterScriptFunctionCompilerBuiltins();
    }
    void TearDown() override { TestScriptObjects_FreeAll(); }

    // Runs the code and answers the names its walks handed over, in any order.
    static std::multiset<std::string> ForInRunWalk(TestBytecode& bc, const char* code)
    {
        ScriptValue r = bc.Run(code);
        ScriptValue_Release(&r);
        return {s_forInWalked.begin(), s_forInWalked.end()};
    }

    static inline std::vector<std::string> s_forInWalked;
};

TEST_F(ForInThroughBytecode, WalksAnObjectLiteralsNamesAndRunsZeroTimesOverNull)
{
    // for (name in {a: 1, b: 2}) collect(name); then the start and end of a walk over null.
    TestBytecode bc(R"(
.code walk
    push.e 2
    conv.i.v
    push.s "b"
    conv.s.v
    push.e 1
    conv.i.v
    push.s "a"
    conv.s.v
    call.i @@NewObject@@ 4
    call.i @@ForInIterator@@ 1
    pop.v.v $it$ global
next: push.v $it$ global
    call.i @@ForInIteratorGetNext@@ 1
    call.i t_collect 1
    conv.v.b
    bt next
    push.v $it$ global
    call.i @@ForInIteratorDelete@@ 1
    popz.v
    call.i @@Null@@ 0
    call.i @@ForInIterator@@ 1
    pop.v.v $it$ global
    push.v $it$ global
    call.i @@ForInIteratorDelete@@ 1
    popz.v
    exit.i
)");
    ASSERT_TRUE(bc.loaded) << bc.error;
    RuntimeErrorTrap trap;
    EXPECT_EQ(ForInRunWalk(bc, "walk"), (std::multiset<std::string>{"a", "b"}));
    ScriptValue over = bc.Global("it");
    EXPECT_TRUE(over.Is(ValueKind::Undefined)); // no walk over null: the loop has nothing to run
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
}

TEST_F(ForInThroughBytecode, AWalkYieldsAPrototypesNameOnlyWhenTheObjectHasNone)
{
    // t_under_prototype (object): gives the object a prototype with b = 9 (a name the object
    // has, with another value) and c = 3 (one it has not), and yields the object.
    Function_Add("t_under_prototype", [](ScriptValue* r, CInstance*, CInstance*, int argc, ScriptValue* args) {
        if (argc < 1 || !args[0].Is(ValueKind::Object)) return;
        ScriptValue protoValue;
        TBObjectBase* proto = JS_NewPlainObject(&protoValue);
        proto->AddReal("b", 9, JS_PROP_ALL);
        proto->AddReal("c", 3, JS_PROP_ALL);
        args[0].obj->prototype = proto;
        GC_WriteBarrier(args[0].obj, proto);
        ScriptValue::CopyConstruct(r, &args[0]);
    }, 1, false);
    // for (name in under_prototype({a: 1, b: 2})) collect(name)
    TestBytecode bc(R"(
.code walk_chain
    push.e 2
    conv.i.v
    push.s "b"
    conv.s.v
    push.e 1
    conv.i.v
    push.s "a"
    conv.s.v
    call.i @@NewObject@@ 4
    call.i t_under_prototype 1
    call.i @@ForInIterator@@ 1
    pop.v.v $chain_it$ global
next: push.v $chain_it$ global
    call.i @@ForInIteratorGetNext@@ 1
    call.i t_collect 1
    conv.v.b
    bt next
    push.v $chain_it$ global
    call.i @@ForInIteratorDelete@@ 1
    popz.v
    exit.i
)");
    ASSERT_TRUE(bc.loaded) << bc.error;
    RuntimeErrorTrap trap;
    EXPECT_EQ(ForInRunWalk(bc, "walk_chain"), (std::multiset<std::string>{"a", "b", "c"}));
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
}
