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
    ScriptValue real, boolean, undefined, plain, pointer, array;
    ScriptValue_SetReal(&real, 1.5);
    ScriptValue_SetBool(&boolean, false);
    ScriptValue_SetUndefined(&undefined);
    JS_NewPlainObject(&plain);
    ScriptValue_SetKind(&pointer, ValueKind::Pointer);
    ScriptValue_SetKind(&array, ValueKind::Array);
    EXPECT_EQ(CallText("@@typeof@@", {real}), "number");
    EXPECT_EQ(CallText("@@typeof@@", {Text("t")}), "string");
    EXPECT_EQ(CallText("@@typeof@@", {boolean}), "boolean");
    EXPECT_EQ(CallText("@@typeof@@", {undefined}), "undefined");
    EXPECT_EQ(CallText("@@typeof@@", {plain}), "object");
    // Kinds of no script value.
    EXPECT_EQ(CallText("@@typeof@@", {pointer}), "[[unknown]]");
    EXPECT_EQ(CallText("@@typeof@@", {array}), "[[unknown]]");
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

// ---- The compiler-support built-ins on a load with the standard objects -----------------------

#include "Files/Javascript/JS_Standard.h"
#include "tests/support/TestStandardObjects.h"

namespace
{
class CompilerBuiltinsOverStandardObjects : public StandardObjectsTest
{
  protected:
    // The named built-in called through the table for self and other; the arguments stay the
    // caller's.
    ScriptValue Builtin(const char* name, std::vector<ScriptValue> args, CInstance* self = nullptr,
                        CInstance* other = nullptr)
    {
        int32_t id = -1;
        EXPECT_TRUE(Function_Find(name, &id)) << name;
        std::vector<ScriptValue*> pointers;
        for (ScriptValue& a : args)
            pointers.push_back(&a);
        ScriptValue result;
        ScriptValue_SetUndefined(&result);
        VM_CallBuiltin(self, other, &result, static_cast<int>(args.size()), id, pointers.data());
        return result;
    }
};

// A getter that answers 5 and a setter that keeps what it is given.
void F_PairTestGetter(ScriptValue* r, CInstance*, CInstance*, int, ScriptValue*)
{
    ScriptValue_SetReal(r, 5);
}
double s_pairTestSet = 0;
void F_PairTestSetter(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    s_pairTestSet = argc > 0 && args[0].Is(ValueKind::Real) ? args[0].real : -1;
}
} // namespace

TEST_F(CompilerBuiltinsOverStandardObjects, InstanceofThrowsByWhatItsOperandsAre)
{
    ScriptValue unset, plain, hookless, number;
    ScriptValue_InitUnset(&unset);
    JS_NewPlainObject(&plain);
    ScriptValue_NewScriptRef(&hookless); // a function object without an instance test
    ScriptValue_SetReal(&number, 3);
    const ScriptValue objectConstructor = Global("Object");
    // Arguments: the right-hand side (the constructor), then the left-hand side.
    const struct
    {
        const char* what;
        ScriptValue rhs, lhs;
        const char* thrown;
    } rows[] = {
        {"no left operand", objectConstructor, unset, "ReferenceError: lhs of instanceof does not exist"},
        {"no right operand", unset, number, "ReferenceError: rhs of instanceof does not exist"},
        {"a number on the right", Real(2), plain,
         "TypeError: Trying to look for instances of something which isn't an object"},
        {"a plain object on the right", plain, plain,
         "TypeError: Trying to find instances of something which isn't a function (2)"},
        {"a function without an instance test", hookless, plain,
         "TypeError: Trying to find instances of something which isn't a function (1)"},
    };
    for (const auto& row : rows)
    {
        const ScriptValue r = Builtin("@@instanceof@@", {row.rhs, row.lhs});
        EXPECT_EQ(TakeException(), row.thrown) << row.what;
        EXPECT_FALSE(r.Is(ValueKind::Bool) && r.real != 0.0) << row.what;
    }
    // A plain object is an instance of Object; a number is none, and nothing is thrown.
    const ScriptValue yes = Builtin("@@instanceof@@", {objectConstructor, plain});
    EXPECT_TRUE(yes.Is(ValueKind::Bool) && yes.real == 1.0) << yes.kind;
    const ScriptValue no = Builtin("@@instanceof@@", {objectConstructor, number});
    EXPECT_TRUE(no.Is(ValueKind::Bool) && no.real == 0.0) << no.kind;
    // An object value without an object: false.
    const ScriptValue none = Builtin("@@instanceof@@", {ObjectValue(nullptr), plain});
    EXPECT_TRUE(none.Is(ValueKind::Bool) && none.real == 0.0) << none.kind;
    EXPECT_EQ(TakeException(), "");
}

TEST_F(CompilerBuiltinsOverStandardObjects, ThisOtherAndGlobalScopeGiveTheirObjects)
{
    ScriptValue selfValue, otherValue;
    TBObjectBase* self = JS_NewPlainObject(&selfValue);
    TBObjectBase* other = JS_NewPlainObject(&otherValue);
    auto* selfInstance = reinterpret_cast<CInstance*>(self);
    auto* otherInstance = reinterpret_cast<CInstance*>(other);
    const ScriptValue thisObject = Builtin("@@This@@", {}, selfInstance, otherInstance);
    const ScriptValue otherObject = Builtin("@@Other@@", {}, selfInstance, otherInstance);
    const ScriptValue global = Builtin("@@GlobalScope@@", {}, selfInstance, otherInstance);
    ASSERT_TRUE(thisObject.Is(ValueKind::Object));
    ASSERT_TRUE(otherObject.Is(ValueKind::Object));
    ASSERT_TRUE(global.Is(ValueKind::Object));
    EXPECT_EQ(thisObject.obj, self);
    EXPECT_EQ(otherObject.obj, other);
    EXPECT_EQ(global.obj, GlobalObject);
}

TEST_F(CompilerBuiltinsOverStandardObjects, NewPropertyTakesTheSetterFirstAndTheGetterSecond)
{
    ScriptValue getter, setter;
    JS_NewBuiltinFunction(&getter, F_PairTestGetter, 0);
    JS_NewBuiltinFunction(&setter, F_PairTestSetter, 1);
    s_pairTestSet = 0;
    // { p: <the accessor pair> }, as an object literal with an accessor is made.
    const ScriptValue pair = Builtin("@@NewProperty@@", {setter, getter});
    ASSERT_TRUE(JS_IsAccessorPair(&pair));
    const ScriptValue object = Builtin("@@NewObject@@", {Text("p"), pair});
    ASSERT_TRUE(object.Is(ValueKind::Object));
    ScriptValue read;
    JS_GetPropertyValue(object.obj, &read, "p");
    EXPECT_TRUE(read.Is(ValueKind::Real) && read.real == 5.0) << read.kind;
    const ScriptValue nine = Real(9);
    JS_Put(object.obj, &nine, "p", false);
    EXPECT_EQ(s_pairTestSet, 9.0);
    const ScriptValue described = Call(Member("Object", "getOwnPropertyDescriptor"), nullptr, {object, Text("p")});
    EXPECT_EQ(Get(described, "get").obj, getter.obj);
    EXPECT_EQ(Get(described, "set").obj, setter.obj);
    // Without a setter (undefined first): the read still works, the put reaches no setter.
    s_pairTestSet = 0;
    const ScriptValue readOnly = Builtin("@@NewProperty@@", {Undefined(), getter});
    const ScriptValue held = Builtin("@@NewObject@@", {Text("q"), readOnly});
    JS_GetPropertyValue(held.obj, &read, "q");
    EXPECT_EQ(read.real, 5.0);
    JS_Put(held.obj, &nine, "q", false);
    EXPECT_EQ(s_pairTestSet, 0.0);
    EXPECT_TRUE(Get(Call(Member("Object", "getOwnPropertyDescriptor"), nullptr, {held, Text("q")}), "set")
                    .Is(ValueKind::Undefined));
}

TEST_F(CompilerBuiltinsOverStandardObjects, AForInWalkOverWhatIsNoObjectOrWithoutAnIteratorFails)
{
    // A value of no script kind cannot become an object: reported, then a TypeError.
    ScriptValue pointer;
    ScriptValue_SetKind(&pointer, ValueKind::Pointer);
    trap.Next();
    const ScriptValue walk = Builtin("@@ForInIterator@@", {pointer});
    EXPECT_NE(trap.LastReport().find("unhandled type (3) for F_JS_ToObject"), std::string::npos)
        << trap.LastReport();
    EXPECT_EQ(TakeException(), "TypeError: Cannot convert argument of for-in loop to an object");
    EXPECT_FALSE(walk.Is(ValueKind::Iterator));
    // A number is walked through its wrapper.
    ScriptValue started = Builtin("@@ForInIterator@@", {Real(4)});
    EXPECT_TRUE(started.Is(ValueKind::Iterator));
    EXPECT_EQ(TakeException(), "");
    ScriptValue ended = Builtin("@@ForInIteratorDelete@@", {started});
    ScriptValue_Release(&ended);
    // The next name of what is no iterator: the stack is out of balance.
    for (const char* step : {"@@ForInIteratorGetNext@@", "@@ForInIteratorDelete@@"})
    {
        trap.Next();
        ScriptValue r = Builtin(step, {Real(1)});
        EXPECT_NE(trap.LastReport().find("For-in loop stack inbalance - expecting the iterator to be on top of the "
                                         "stack at this point"),
                  std::string::npos)
            << step << ": " << trap.LastReport();
        ScriptValue_Release(&r);
    }
}
