// Calls of function objects: a script body called with fewer arguments than its "length",
// arguments objects, accessor pairs without a half, calls of values that are no function,
// built-in variable accessors on instances and accessors reached through the global scope.
#include "Files/Javascript/JS_Function.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>

#include "Files/Code/Code_Function.h"
#include "Files/Function/Function_Math.h"
#include "Files/Code/Code_GC.h"
#include "Files/Code/Code_Object.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Javascript/JS_Array.h"
#include "Files/Javascript/JS_Convert.h"
#include "Files/Javascript/JS_Exception.h"
#include "Files/Javascript/JS_Standard.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Room/Room_Main.h"
#include "Files/Script/Script_Main.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/Javascript/Javascript_Function.h"
#include "tests/support/TestAsmBytecode.h"
#include "tests/support/TestClock.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestRunner.h"
#include "tools/gamedata/GameData_Writer.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestScriptObjects.h"
#include "tests/support/TestStandardObjects.h"
#include "Files/Function/Function_Data_Structures.h"
#include "Files/Support/Support_Data_Structures.h"

using testbuiltins::CallBuiltin;

namespace
{
// The compiler-support built-ins, as the platform registration enters them, for bytecode
// that calls them by name (the test's game load clears the table afterwards).
inline void RegisterFunctionCompilerBuiltins()
{
    int32_t id = -1;
    if (!Function_Find("@@throw@@", &id)) JS_RegisterCompilerBuiltins();
}

struct Seen
{
    int32_t argumentCount = -1;
    uint32_t kinds[3] = {0, 0, 0};
    double argumentsLength = -1;
    std::string argumentsClass;
    double secondArgument = -1; // element 1 of the arguments object
};
Seen s_seen;

void F_SeeArguments(ScriptValue*, CInstance*, CInstance*, int, ScriptValue*)
{
    s_seen.argumentCount = VM_ArgumentCount;
    for (int i = 0; i < 3 && i < VM_ArgumentCount; ++i)
        s_seen.kinds[i] = VM_Arguments[i].kind;
    TBObjectBase* locals = VM_CurrentFrame ? VM_CurrentFrame->locals : nullptr;
    ScriptValue* cell = locals ? locals->GetVariableBySlot(JS_ARGUMENTS_VARIABLE) : nullptr;
    if (cell && cell->Is(ValueKind::Object))
    {
        ScriptValue length;
        JS_GetProperty(cell->obj, &length, "length");
        s_seen.argumentsLength = length.real;
        s_seen.argumentsClass = cell->obj->className ? cell->obj->className : "";
        ScriptValue second;
        ScriptValue_InitUnset(&second);
        JS_GetProperty(cell->obj, &second, "1");
        if (second.Is(ValueKind::Real)) s_seen.secondArgument = second.real;
    }
}

ScriptValue Real(double d)
{
    ScriptValue v;
    ScriptValue_SetReal(&v, d);
    return v;
}

ScriptValue FunctionFor(const char* script)
{
    return CallBuiltin("@@script_ref@@", {Real(100000 + Script_Find(script))});
}
} // namespace

// Script objects the calls made are freed once the test's game data is gone.
class JSCallsScript : public ::testing::Test
{
  protected:
    void TearDown() override { TestScriptObjects_FreeAll(); }
};

TEST_F(JSCallsScript, ABodyOfLengthThreeCalledWithOneArgumentSeesTwoUndefined)
{
    Function_Add("t_seeargs", F_SeeArguments, 0, false);
    RegisterFunctionCompilerBuiltins();
    TestBytecode bc(R"(
.code callee
.script callee
.arguments 3
.codeflags 1
    call.i t_seeargs 0
    popz.v
    exit.i
)");
    ASSERT_TRUE(bc.loaded) << bc.error;
    ScriptValue function = FunctionFor("callee");
    CScriptRef* ref = JS_FunctionOf(&function);
    ASSERT_NE(ref, nullptr);
    ScriptValue length;
    JS_GetProperty(ref, &length, "length");
    EXPECT_EQ(length.real, 3.0);
    s_seen = Seen{};
    ScriptValue argument = Real(5), result;
    ScriptValue_SetUndefined(&result);
    EXPECT_EQ(JS_Call(nullptr, &result, ref, 1, &argument), 0);
    EXPECT_EQ(s_seen.argumentCount, 3);
    EXPECT_EQ(s_seen.kinds[0], static_cast<uint32_t>(ValueKind::Real));
    EXPECT_EQ(s_seen.kinds[1], static_cast<uint32_t>(ValueKind::Undefined));
    EXPECT_EQ(s_seen.kinds[2], static_cast<uint32_t>(ValueKind::Undefined));
    EXPECT_EQ(s_seen.argumentsLength, 3.0);
    // Called with no argument at all, it sees three undefined.
    s_seen = Seen{};
    EXPECT_EQ(JS_Call(nullptr, &result, ref, 0, nullptr), 0);
    EXPECT_EQ(s_seen.argumentCount, 3);
    EXPECT_EQ(s_seen.kinds[0], static_cast<uint32_t>(ValueKind::Undefined));
    EXPECT_EQ(s_seen.argumentsLength, 3.0);
    ScriptValue_Release(&result);
}

TEST_F(JSCallsScript, ConstructingAScriptFunctionYieldsTheNewObject)
{
    RegisterFunctionCompilerBuiltins();
    TestBytecode bc(R"(
.code maker
.script maker
    call.i @@NewObject@@ 0
    ret.v
)");
    ASSERT_TRUE(bc.loaded) << bc.error;
    ScriptValue function = FunctionFor("maker");
    ScriptValue made = CallBuiltin("@@new@@", {function});
    ASSERT_TRUE(made.Is(ValueKind::Object));
    EXPECT_EQ(made.obj->prototype, JS_InternalSlotObject(function.obj, JS_SLOT_PROTOTYPE));
    EXPECT_STREQ(made.obj->prototype->className, "FunctionPrototype");
}

class JSCallsPlain : public ::testing::Test
{
  protected:
    void TearDown() override
    {
        TestScriptObjects_FreeAll();
    }
};

TEST_F(JSCallsPlain, PairsWithoutAHalfReadUndefinedAndIgnoreWrites)
{
    ScriptValue objectValue, pair;
    TBObjectBase* object = JS_NewPlainObject(&objectValue);
    pair.obj = JS_NewAccessorPair(nullptr, nullptr);
    pair.kind = static_cast<uint32_t>(ValueKind::Object);
    pair.flags = JS_PROP_ALL;
    JS_DefineOwnProperty(object, "p", &pair, false);
    ScriptValue out = Real(9);
    JS_GetPropertyValue(object, &out, "p");
    EXPECT_TRUE(out.Is(ValueKind::Undefined));
    ScriptValue seven = Real(7);
    JS_Put(object, &seven, "p", false);
    JS_CallSetter(object, &seven, &pair);
    ScriptValue stored;
    JS_GetProperty(object, &stored, "p");
    EXPECT_EQ(stored.obj, pair.obj); // still the pair
}

TEST_F(JSCallsPlain, CallingAValueThatIsNoFunctionReturnsOneAndLeavesTheResult)
{
    ScriptValue number = Real(1), text, object;
    ScriptValue_MakeString(&text, "f");
    JS_NewPlainObject(&object);
    for (const ScriptValue* callee : {&number, &text, &object})
    {
        ScriptValue result = Real(123);
        EXPECT_EQ(JS_CallValue(nullptr, &result, callee, 0, nullptr), 1);
        EXPECT_EQ(result.real, 123.0);
    }
    ScriptValue_Release(&text);
}

TEST_F(JSCallsPlain, WritingPastTheArgumentsMakesAHiddenCell)
{
    ScriptValue f;
    CScriptRef* function = ScriptValue_NewScriptRef(&f);
    function->AddReal("length", 2, 0);
    ScriptValue args[2] = {Real(1), Real(2)};
    ScriptValue arguments;
    JS_MakeArguments(&arguments, function, 2, args, false);
    ScriptValue ten = Real(10);
    JS_Arguments_Put(arguments.obj, &ten, "10");
    JS_Arguments_Put(arguments.obj, &ten, "2"); // the first index past the count
    ScriptValue out, length, callee;
    JS_GetProperty(arguments.obj, &out, "10");
    EXPECT_TRUE(out.Is(ValueKind::Unset));
    JS_GetProperty(arguments.obj, &out, "2");
    EXPECT_TRUE(out.Is(ValueKind::Unset));
    JS_GetProperty(arguments.obj, &length, "length");
    EXPECT_EQ(length.real, 2.0);
    JS_GetProperty(arguments.obj, &out, "1");
    EXPECT_EQ(out.real, 2.0);
    JS_GetProperty(arguments.obj, &callee, "callee");
    EXPECT_EQ(callee.obj, function);
    // Fewer arguments than the function's length: the store has a cell for each up to the
    // length, which reads undefined, and "length" stays the count.
    ScriptValue fewer;
    JS_MakeArguments(&fewer, function, 1, args, false);
    JS_GetProperty(fewer.obj, &length, "length");
    EXPECT_EQ(length.real, 1.0);
    JS_GetProperty(fewer.obj, &out, "1");
    EXPECT_TRUE(out.Is(ValueKind::Undefined));
}

namespace
{
int s_getterCalls = 0, s_setterCalls = 0;
double s_stored = 0;
} // namespace

TEST_F(JSCallsPlain, AGlobalAccessorThroughTheScopeChainCallsItsGetterAndSetter)
{
    Variable_Global_CreateObject();
    int32_t slot = Code_Variable_SlotForTarget(GlobalObject, "watched");
    ASSERT_GE(slot, 0);
    // The global object is no instance: a script getter and setter serve it.
    ScriptValue getter, setter;
    ScriptValue_NewScriptRef(&getter)->nativeFunction = [](ScriptValue* r, CInstance*, CInstance*, int, ScriptValue*) {
        ++s_getterCalls;
        ScriptValue_SetReal(r, 31);
    };
    ScriptValue_NewScriptRef(&setter)->nativeFunction = [](ScriptValue*, CInstance*, CInstance*, int argc,
                                                           ScriptValue* args) {
        ++s_setterCalls;
        s_stored = argc > 0 ? args[0].real : -1;
    };
    ScriptValue* cell = GlobalObject->GetVarRef(slot);
    cell->obj = JS_NewAccessorPair(getter.obj, setter.obj);
    cell->kind = static_cast<uint32_t>(ValueKind::Object);
    cell->flags = 1;
    s_getterCalls = s_setterCalls = 0;
    ScriptValue out;
    EXPECT_TRUE(Variable_Scope_Get(VARIABLE_SLOT_GAME_BASE + slot, ARRAY_INDEX_NONE, &out));
    EXPECT_EQ(out.real, 31.0);
    ScriptValue four = Real(4);
    Variable_Scope_Set(VARIABLE_SLOT_GAME_BASE + slot, ARRAY_INDEX_NONE, &four);
    EXPECT_EQ(s_getterCalls, 1);
    EXPECT_EQ(s_setterCalls, 1);
    EXPECT_EQ(s_stored, 4.0);
    EXPECT_TRUE(JS_IsAccessorPair(GlobalObject->GetVarRef(slot))); // the accessor stays
    Variable_Global_DeleteObject();
}

TEST_F(JSCallsPlain, WithTheCollectorOnAnInstancesBuiltinVariableIsAnAccessor)
{
    ASSERT_EQ(BuiltinVariableCount, 0); // the table is this test's alone
    Variable_BuiltIn_Init();
    const bool savedGC = GC_Enabled;
    GC_Enabled = true;
    {
        CInstance instance(12, 0, 100001, 0, false);
        ScriptValue property;
        JS_GetOwnProperty(&instance, &property, "x");
        EXPECT_TRUE(JS_IsAccessorPair(&property));
        EXPECT_EQ(property.flags, JS_PROP_ENUMERABLE);
        ScriptValue out;
        JS_GetPropertyValue(&instance, &out, "x"); // the built-in getter reads the instance
        EXPECT_EQ(out.real, 12.0);
        ScriptValue five = Real(5);
        JS_Put(&instance, &five, "x", false); // and the setter writes it
        EXPECT_EQ(instance.x, 5.0f);
    }
    GC_Enabled = savedGC;
    Variable_FreeBuiltInTable();
}

namespace
{
int s_levels = 0;
CScriptRef* s_recursive = nullptr;
void F_CallsItself(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    ++s_levels;
    JS_Call(nullptr, result, s_recursive, 0, nullptr);
}
// An accessor property "loop" whose getter reads it again and whose setter writes it again.
void F_GetterReadsItself(ScriptValue* result, CInstance* self, CInstance*, int, ScriptValue*)
{
    ++s_levels;
    JS_GetPropertyValue(reinterpret_cast<TBObjectBase*>(self), result, "loop");
}
void F_SetterWritesItself(ScriptValue*, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    ++s_levels;
    if (argc > 0) JS_Put(reinterpret_cast<TBObjectBase*>(self), &args[0], "loop", false);
}
} // namespace

TEST_F(JSCallsPlain, CallsNestedWithoutEndAreBoundedAndReported)
{
    RuntimeErrorTrap trap;
    ScriptValue f;
    s_recursive = ScriptValue_NewScriptRef(&f);
    s_recursive->nativeFunction = F_CallsItself;
    s_levels = 0;
    ScriptValue result;
    ScriptValue_SetUndefined(&result);
    JS_Call(nullptr, &result, s_recursive, 0, nullptr);
    EXPECT_EQ(s_levels, JS_MAX_CALL_DEPTH);
    EXPECT_EQ(JS_CallDepth(), 0);
    EXPECT_NE(trap.LastReport().find("Stack overflow detected"), std::string::npos) << trap.LastReport();
    s_recursive = nullptr;

    // Getters and setters that run themselves again stop at the same depth.
    ScriptValue objectValue, getterValue, setterValue;
    TBObjectBase* object = JS_NewPlainObject(&objectValue);
    ScriptValue_NewScriptRef(&getterValue)->nativeFunction = F_GetterReadsItself;
    ScriptValue_NewScriptRef(&setterValue)->nativeFunction = F_SetterWritesItself;
    ScriptValue pair;
    pair.obj = JS_NewAccessorPair(getterValue.obj, setterValue.obj);
    pair.kind = static_cast<uint32_t>(ValueKind::Object);
    pair.flags = JS_PROP_ALL;
    ASSERT_EQ(JS_DefineOwnProperty(object, "loop", &pair, false), 1);
    for (bool write : {false, true})
    {
        trap.Next();
        s_levels = 0;
        ScriptValue value;
        ScriptValue_SetReal(&value, 1);
        if (write)
            JS_Put(object, &value, "loop", false);
        else
            JS_GetPropertyValue(object, &value, "loop");
        EXPECT_EQ(s_levels, JS_MAX_CALL_DEPTH) << write;
        EXPECT_EQ(JS_CallDepth(), 0) << write;
        EXPECT_NE(trap.LastReport().find("Stack overflow detected"), std::string::npos) << trap.LastReport();
    }
}

TEST_F(JSCallsScript, AFunctionMadeInsideACallKeepsThatCallsLocalsAlive)
{
    RegisterFunctionCompilerBuiltins();
    // inner (script 0) makes a function of itself; its locals become the function's scope.
    TestBytecode bc(R"(
.code inner
.script inner
.locals 1
    push.i 100000
    conv.i.v
    call.i @@script_ref@@ 1
    pop.v.v $fn$ global
    exit.i
.code outer
    call.i inner 0
    popz.v
    exit.i
)");
    ASSERT_TRUE(bc.loaded) << bc.error;
    ScriptValue r = bc.Run("outer");
    ScriptValue_Release(&r);
    ScriptValue fn = bc.Global("fn");
    CScriptRef* function = JS_FunctionOf(&fn);
    ASSERT_NE(function, nullptr);
    ASSERT_TRUE(function->scope.Is(ValueKind::Object));
    ASSERT_NE(function->scope.obj, nullptr);
    EXPECT_GE(function->scope.obj->gcSlot, 0); // not freed when inner's call ended
    EXPECT_EQ(function->script, Script_Get(0));
}

// A function value made of a script runs that script when bytecode calls it: the call's
// arguments are the script's, and its return value is the call's result.
TEST_F(JSCallsScript, ACallThroughAFunctionMadeOfAScriptRunsTheScript)
{
    RegisterFunctionCompilerBuiltins();
    TestBytecode bc(R"(
.code callee
.script callee
    call.i t_probe 0
    popz.v
    push.d 12
    conv.d.v
    ret.v
.code main
    push.d 6
    conv.d.v
    push.d 5
    conv.d.v
    call.i @@This@@ 0
    push.i 100000
    conv.i.v
    call.i @@script_ref@@ 1
    call.v 2
    ret.v
)");
    ASSERT_TRUE(bc.loaded) << bc.error;
    RuntimeErrorTrap trap;
    ScriptValue r = bc.Run("main");
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
    EXPECT_EQ(Probe.calls, 1);
    EXPECT_EQ(Probe.codeName, "callee");
    EXPECT_EQ(Probe.arguments, (std::vector<double>{5, 6}));
    ASSERT_TRUE(r.Is(ValueKind::Real)) << static_cast<int>(r.kind);
    EXPECT_EQ(r.real, 12.0);
    ScriptValue_Release(&r);
}

// A script method called on a script object runs with that object as self.
TEST_F(JSCallsScript, AScriptMethodCalledOnAnObjectRunsWithThatObjectAsSelf)
{
    RegisterFunctionCompilerBuiltins();
    TestBytecode bc(R"(
.code method
.script method
    call.i t_probe 0
    popz.v
    exit.i
.code main
    call.i @@NewObject@@ 0
    pop.v.v $receiver$ global
    push.v $receiver$ global
    push.i 100000
    conv.i.v
    call.i @@script_ref@@ 1
    call.v 0
    popz.v
    exit.i
)");
    ASSERT_TRUE(bc.loaded) << bc.error;
    RuntimeErrorTrap trap;
    ScriptValue r = bc.Run("main");
    ScriptValue_Release(&r);
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
    ScriptValue receiver = bc.Global("receiver");
    ASSERT_TRUE(receiver.Is(ValueKind::Object));
    ASSERT_EQ(Probe.calls, 1);
    EXPECT_EQ(Probe.codeName, "method");
    EXPECT_EQ(reinterpret_cast<TBObjectBase*>(Probe.self), receiver.obj);
    ScriptValue_Release(&receiver);
}

// A script method called from bytecode with fewer arguments than its "length" gets the
// missing ones as undefined values, and the caller's stack below the arguments stays as it was.
TEST_F(JSCallsScript, ACallThroughAFunctionPadsTheMissingArgumentsUpToItsLength)
{
    RegisterFunctionCompilerBuiltins();
    TestBytecode bc(R"(
.code callee
.script callee
.arguments 3
    call.i t_probe 0
    popz.v
    push.v $#2$ -13
    call.i @@typeof@@ 1
    pop.v.v $third$ global
    push.d 12
    conv.d.v
    ret.v
.code main
    push.d 99
    conv.d.v
    push.d 5
    conv.d.v
    call.i @@This@@ 0
    push.i 100000
    conv.i.v
    call.i @@script_ref@@ 1
    call.v 1
    pop.v.v $result$ global
    ret.v
)");
    ASSERT_TRUE(bc.loaded) << bc.error;
    RuntimeErrorTrap trap;
    ScriptValue r = bc.Run("main");
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
    ASSERT_EQ(Probe.calls, 1);
    EXPECT_EQ(Probe.argumentCount, 3);
    ASSERT_FALSE(Probe.arguments.empty());
    EXPECT_EQ(Probe.arguments[0], 5.0);
    ScriptValue third = bc.Global("third"), result = bc.Global("result");
    EXPECT_STREQ(third.Is(ValueKind::String) ? ScriptValue_GetStringText(&third) : "<none>", "undefined");
    EXPECT_TRUE(result.Is(ValueKind::Real) && result.real == 12.0) << static_cast<int>(result.kind);
    EXPECT_TRUE(r.Is(ValueKind::Real) && r.real == 99.0)
        << static_cast<int>(r.kind); // the value under the call
    ScriptValue_Release(&third);
    ScriptValue_Release(&result);
    ScriptValue_Release(&r);
}

// A script whose code asks for an arguments object (code flag 1), called from bytecode through
// its function value, finds one in its locals: class "Arguments", its length the argument count
// and its elements the arguments.
TEST_F(JSCallsScript, ACallThroughAFunctionGivesTheScriptTheArgumentsObjectItsCodeAsksFor)
{
    Function_Add("t_seeargs", F_SeeArguments, 0, false);
    RegisterFunctionCompilerBuiltins();
    TestBytecode bc(R"(
.code callee
.script callee
.codeflags 1
    call.i t_seeargs 0
    popz.v
    exit.i
.code main
    push.d 6
    conv.d.v
    push.d 5
    conv.d.v
    call.i @@This@@ 0
    push.i 100000
    conv.i.v
    call.i @@script_ref@@ 1
    call.v 2
    popz.v
    exit.i
)");
    ASSERT_TRUE(bc.loaded) << bc.error;
    RuntimeErrorTrap trap;
    s_seen = Seen{};
    ScriptValue r = bc.Run("main");
    ScriptValue_Release(&r);
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
    EXPECT_EQ(s_seen.argumentCount, 2);
    EXPECT_EQ(s_seen.argumentsClass, "Arguments");
    EXPECT_EQ(s_seen.argumentsLength, 2.0);
    EXPECT_EQ(s_seen.secondArgument, 6.0);
}

// The local scope chain (-12) reaches from a function's call out into the call that made the
// function: a read finds the first scope that has the local set, a store writes it there, and
// the maker sees the new value. A scope whose own slot of that number is unset (wide, with a
// local 1 of its own never written) is passed over as one without the slot is.
TEST_F(JSCallsScript, TheLocalScopeChainReachesTheLocalsOfTheCallThatMadeTheFunction)
{
    RegisterFunctionCompilerBuiltins();
    TestBytecode bc(R"(
.code inner
.script inner
.locals 1
    push.v $#100001$ -12
    pop.v.v $seen$ global
    push.d 50
    conv.d.v
    pop.v.v $#100001$ -12
    exit.i
.code outer
.script outer
.locals 2
    push.d 42
    conv.d.v
    pop.v.v $#100001$ local
    call.i @@This@@ 0
    push.i 100000
    conv.i.v
    call.i @@script_ref@@ 1
    call.v 0
    popz.v
    call.i @@This@@ 0
    push.i 100002
    conv.i.v
    call.i @@script_ref@@ 1
    call.v 0
    popz.v
    push.l.v $#100001$
    ret.v
.code main
    call.i outer 0
    ret.v
.code wide
.script wide
.locals 2
    push.v $#100001$ -12
    pop.v.v $seen_by_wide$ global
    exit.i
)");
    ASSERT_TRUE(bc.loaded) << bc.error;
    RuntimeErrorTrap trap;
    ScriptValue r = bc.Run("main");
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
    ScriptValue seen = bc.Global("seen"), seenByWide = bc.Global("seen_by_wide");
    EXPECT_TRUE(seen.Is(ValueKind::Real) && seen.real == 42.0) << static_cast<int>(seen.kind);
    EXPECT_TRUE(seenByWide.Is(ValueKind::Real) && seenByWide.real == 50.0)
        << static_cast<int>(seenByWide.kind);
    EXPECT_TRUE(r.Is(ValueKind::Real) && r.real == 50.0) << static_cast<int>(r.kind);
    ScriptValue_Release(&seen);
    ScriptValue_Release(&seenByWide);
    ScriptValue_Release(&r);
}

// The argument scope (-13) with a depth reads and writes the arguments object of the call that
// many scopes out: here the call that made the function. A depth past the outermost scope is
// reported.
TEST_F(JSCallsScript, TheArgumentScopeWithADepthReachesTheArgumentsOfAnEnclosingCall)
{
    RegisterFunctionCompilerBuiltins();
    TestBytecode bc(R"(
.code inner
.script inner
.locals 1
    push.v $#257$ -13
    pop.v.v $second$ global
    push.d 9
    conv.d.v
    pop.v.v $#256$ -13
    push.v $#256$ -13
    pop.v.v $first$ global
    exit.i
.code outer
.script outer
.codeflags 1
    call.i @@This@@ 0
    push.i 100000
    conv.i.v
    call.i @@script_ref@@ 1
    call.v 0
    popz.v
    exit.i
.code main
    push.d 6
    conv.d.v
    push.d 5
    conv.d.v
    call.i @@This@@ 0
    push.i 100001
    conv.i.v
    call.i @@script_ref@@ 1
    call.v 2
    popz.v
    exit.i
.code past
.locals 1
    push.d 1
    conv.d.v
    pop.v.v $#768$ -13
)");
    ASSERT_TRUE(bc.loaded) << bc.error;
    RuntimeErrorTrap trap;
    ScriptValue r = bc.Run("main");
    ScriptValue_Release(&r);
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
    ScriptValue first = bc.Global("first"), second = bc.Global("second");
    EXPECT_TRUE(second.Is(ValueKind::Real) && second.real == 6.0) << static_cast<int>(second.kind);
    EXPECT_TRUE(first.Is(ValueKind::Real) && first.real == 9.0) << static_cast<int>(first.kind); // as stored
    ScriptValue_Release(&first);
    ScriptValue_Release(&second);

    r = bc.Run("past");
    ScriptValue_Release(&r);
    EXPECT_NE(trap.LastReport().find("Unable to find any instance for argument scope '3 / 0'"),
              std::string::npos)
        << trap.LastReport();
}

namespace
{
int s_setterSeen = 0;
double s_setterValue = 0;
} // namespace

TEST_F(JSCallsScript, TheInterpretersObjectAccessRunsAccessorsAndNamesPropertiesByKeyText)
{
    TestBytecode bc(R"(
.code access
    push.v $o$ global
    push.v $a$ -9
    pop.v.v $got$ global
    push.v $o$ global
    push.e 4
    conv.i.v
    pop.v.v $a$ -9
    push.e 7
    conv.i.v
    push.v $o$ global
    push.e 3
    conv.i.v
    pop.v.v $k$ -10
    push.s "7"
    conv.s.v
    push.v $o$ global
    push.v $k$ -10
    pop.v.v $seven$ global
    exit.i
.code keyed_access
    push.s "a"
    conv.s.v
    push.v $o$ global
    push.v $k$ -10
    pop.v.v $keyed$ global
    push.s "a"
    conv.s.v
    push.v $o$ global
    push.e 6
    conv.i.v
    pop.v.v $k$ -10
    push.v $o$ global
    push.v $missing$ -9
    pop.v.v $missing_read$ global
    exit.i
)");
    ASSERT_TRUE(bc.loaded) << bc.error;
    // o = {a: accessor}, its getter giving 31 and its setter recording the value.
    ScriptValue objectValue, getter, setter, pair;
    TBObjectBase* object = JS_NewPlainObject(&objectValue);
    ScriptValue_NewScriptRef(&getter)->nativeFunction = [](ScriptValue* r, CInstance*, CInstance*, int, ScriptValue*) {
        ScriptValue_SetReal(r, 31);
    };
    ScriptValue_NewScriptRef(&setter)->nativeFunction = [](ScriptValue*, CInstance*, CInstance*, int argc,
                                                           ScriptValue* args) {
        ++s_setterSeen;
        s_setterValue = argc > 0 ? args[0].real : -1;
    };
    pair.obj = JS_NewAccessorPair(getter.obj, setter.obj);
    pair.kind = static_cast<uint32_t>(ValueKind::Object);
    pair.flags = JS_PROP_ALL;
    JS_DefineOwnProperty(object, "a", &pair, false);
    const int32_t o = Code_Variable_FindGlobal("o");
    ASSERT_GE(o, 0);
    Variable_Global_Set(VARIABLE_SLOT_GAME_BASE + o, ARRAY_INDEX_NONE, &objectValue);
    s_setterSeen = 0;
    RuntimeErrorTrap trap;
    ScriptValue r = bc.Run("access");
    ScriptValue_Release(&r);
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
    ScriptValue got = bc.Global("got"), seven = bc.Global("seven");
    EXPECT_EQ(got.real, 31.0);     // the read ran the getter
    EXPECT_EQ(s_setterSeen, 1);    // the write ran the setter
    EXPECT_EQ(s_setterValue, 4.0);
    EXPECT_EQ(seven.real, 3.0);    // o[7] and o["7"] name one property
    ScriptValue stored;
    JS_GetProperty(object, &stored, "a");
    EXPECT_TRUE(JS_IsAccessorPair(&stored)); // the accessor was not overwritten

    // The keyed forms run the same accessor; a property the object lacks reads as undefined.
    r = bc.Run("keyed_access");
    ScriptValue_Release(&r);
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
    ScriptValue keyed = bc.Global("keyed"), missing = bc.Global("missing_read");
    EXPECT_TRUE(keyed.Is(ValueKind::Real) && keyed.real == 31.0) << keyed.kind;
    EXPECT_EQ(s_setterSeen, 2);
    EXPECT_EQ(s_setterValue, 6.0);
    EXPECT_TRUE(missing.Is(ValueKind::Undefined)) << missing.kind;
    JS_GetProperty(object, &stored, "a");
    EXPECT_TRUE(JS_IsAccessorPair(&stored));
}

// A member stored into a script object whose prototype holds an accessor of that name runs the
// accessor's setter on the object (no own property is made); an own value of the name hides
// the prototype's accessor and is stored. A member read runs the prototype's getter with the
// object read from, not the prototype, as this.
TEST_F(JSCallsScript, AMemberStoreOrReadRunsTheAccessorOfThePrototypeChainOnTheObject)
{
    TestBytecode bc(R"(
.code store
    push.v $o$ global
    push.e 4
    conv.i.v
    pop.v.v $a$ -9
    push.v $o$ global
    push.e 5
    conv.i.v
    pop.v.v $b$ -9
    push.v $o$ global
    push.v $a$ -9
    pop.v.v $got$ global
    exit.i
)");
    ASSERT_TRUE(bc.loaded) << bc.error;
    // o's prototype holds accessors a and b, whose setter records the value and whose getter
    // gives its this; o has b of its own.
    ScriptValue objectValue, prototypeValue, getter, setter, pair, own;
    TBObjectBase* object = JS_NewPlainObject(&objectValue);
    TBObjectBase* prototype = JS_NewPlainObject(&prototypeValue);
    object->prototype = prototype;
    ScriptValue_NewScriptRef(&getter)->nativeFunction =
        [](ScriptValue* r, CInstance* self, CInstance*, int, ScriptValue*)
    {
        JS_SetObjectResult(r, JS_Self(self));
    };
    ScriptValue_NewScriptRef(&setter)->nativeFunction =
        [](ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
    {
        ++s_setterSeen;
        s_setterValue = argc > 0 ? args[0].real : -1;
    };
    pair.obj = JS_NewAccessorPair(getter.obj, setter.obj);
    pair.kind = static_cast<uint32_t>(ValueKind::Object);
    pair.flags = JS_PROP_ALL;
    JS_DefineOwnProperty(prototype, "a", &pair, false);
    JS_DefineOwnProperty(prototype, "b", &pair, false);
    ScriptValue_SetReal(&own, 1);
    object->AddValue("b", &own, JS_PROP_ALL);
    const int32_t o = Code_Variable_FindGlobal("o");
    ASSERT_GE(o, 0);
    Variable_Global_Set(VARIABLE_SLOT_GAME_BASE + o, ARRAY_INDEX_NONE, &objectValue);
    s_setterSeen = 0;
    RuntimeErrorTrap trap;
    ScriptValue r = bc.Run("store");
    ScriptValue_Release(&r);
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
    EXPECT_EQ(s_setterSeen, 1); // a's setter; b was the object's own
    EXPECT_EQ(s_setterValue, 4.0);
    ScriptValue a, b;
    JS_DefaultGetOwnProperty(object, &a, "a");
    JS_DefaultGetOwnProperty(object, &b, "b");
    EXPECT_EQ(a.kind, VALUE_KIND_UNSET); // no own a was made
    EXPECT_TRUE(b.Is(ValueKind::Real) && b.real == 5.0) << static_cast<int>(b.kind);
    ScriptValue got = bc.Global("got");
    EXPECT_TRUE(got.Is(ValueKind::Object) && got.obj == object) << static_cast<int>(got.kind);
    ScriptValue_Release(&got);
}

// A keyed store into a script object whose key has no text (an object with neither toString
// nor valueOf) stores nothing and reports it.
TEST_F(JSCallsScript, AKeyedStoreWhoseKeyHasNoTextIsReported)
{
    RegisterFunctionCompilerBuiltins();
    TestBytecode bc(R"(
.code store
    call.i @@NewObject@@ 0
    call.i @@NewObject@@ 0
    push.e 3
    conv.i.v
    pop.v.v $k$ -10
    call.i t_probe 0
)");
    ASSERT_TRUE(bc.loaded) << bc.error;
    ASSERT_EQ(JS_ObjectPrototype, nullptr); // no standard objects: a plain object has no toString
    RuntimeErrorTrap trap;
    ScriptValue r = bc.Run("store");
    ScriptValue_Release(&r);
    EXPECT_NE(trap.LastReport().find("could not convert array-style access key to a string"),
              std::string::npos)
        << trap.LastReport();
    EXPECT_EQ(Probe.calls, 0); // the body stopped at the store
}

TEST_F(JSCallsScript, TheInterpretersDeleteOfAnObjectsPropertyRemovesIt)
{
    RegisterFunctionCompilerBuiltins();
    TestBytecode bc(R"(
.code remove
    push.e 2
    conv.i.v
    push.s "b"
    conv.s.v
    push.e 1
    conv.i.v
    push.s "a"
    conv.s.v
    call.i @@NewObject@@ 4
    pop.v.v $o$ global
    push.v $o$ global
    pop.v.~ $a$ -9
    pop.v.v $first$ global
    push.s "b"
    conv.s.v
    push.v $o$ global
    pop.v.~ $k$ -10
    pop.v.v $second$ global
    exit.i
)");
    ASSERT_TRUE(bc.loaded) << bc.error;
    RuntimeErrorTrap trap;
    ScriptValue r = bc.Run("remove");
    ScriptValue_Release(&r);
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
    ScriptValue o = bc.Global("o"), first = bc.Global("first"), second = bc.Global("second");
    ASSERT_TRUE(o.Is(ValueKind::Object));
    EXPECT_TRUE(first.Is(ValueKind::Bool) && first.real == 1.0);
    EXPECT_TRUE(second.Is(ValueKind::Bool) && second.real == 1.0);
    ScriptValue a, b;
    JS_GetProperty(o.obj, &a, "a");
    JS_GetProperty(o.obj, &b, "b");
    EXPECT_TRUE(a.Is(ValueKind::Unset));
    EXPECT_TRUE(b.Is(ValueKind::Unset));
}

TEST_F(JSCallsScript, TheInterpretersKeyedAccessOfAnArrayObjectReadsAndWritesItsElements)
{
    RegisterFunctionCompilerBuiltins();
    TestBytecode bc(R"(
.code elements
    push.e 30
    conv.i.v
    push.e 20
    conv.i.v
    push.e 10
    conv.i.v
    call.i @@NewArray@@ 3
    pop.v.v $a$ global
    push.e 1
    conv.i.v
    push.v $a$ global
    push.v $k$ -10
    pop.v.v $second$ global
    push.e 3
    conv.i.v
    push.v $a$ global
    push.e 99
    conv.i.v
    pop.v.v $k$ -10
    push.e 3
    conv.i.v
    push.v $a$ global
    push.v $k$ -10
    pop.v.v $fourth$ global
    exit.i
)");
    ASSERT_TRUE(bc.loaded) << bc.error;
    RuntimeErrorTrap trap;
    ScriptValue r = bc.Run("elements");
    ScriptValue_Release(&r);
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
    ScriptValue a = bc.Global("a"), second = bc.Global("second"), fourth = bc.Global("fourth");
    ASSERT_TRUE(JS_IsArray(&a));
    EXPECT_TRUE(second.Is(ValueKind::Real) && second.real == 20.0) << static_cast<int>(second.kind);
    EXPECT_TRUE(fourth.Is(ValueKind::Real) && fourth.real == 99.0) << static_cast<int>(fourth.kind);
    // The write went into the array's elements: its length counts it.
    ScriptValue length;
    JS_GetPropertyValue(a.obj, &length, "length");
    EXPECT_TRUE(length.Is(ValueKind::Real) && length.real == 4.0) << static_cast<int>(length.kind);
}

namespace
{
// Loads source with the runtime's compiler built-ins and string(), runs its "main" body and
// expects the text it returns with no error reported; the script objects made go after.
void ExpectMainGivesText(const std::string& source, const char* text)
{
    {
        // Each load clears the built-in table that the next one resolves names through.
        RegisterFunctionCompilerBuiltins();
        int32_t id = -1;
        if (!Function_Find("string", &id)) Function_Math_Register();
        TestBytecode bc(source);
        ASSERT_TRUE(bc.loaded) << bc.error;
        RuntimeErrorTrap trap;
        ScriptValue r = bc.Run("main");
        EXPECT_FALSE(trap.Reported()) << trap.LastReport();
        ASSERT_TRUE(r.Is(ValueKind::String)) << static_cast<int>(r.kind);
        EXPECT_STREQ(ScriptValue_GetStringText(&r), text);
        ScriptValue_Release(&r);
    }
    TestScriptObjects_FreeAll();
}
} // namespace

// string() of an array holding a script object whose toString changes that same array while
// the array is being printed: a new row (the row table moves), a longer row (the row's
// elements move), or the element that held the nested array being printed replaced (the
// nested array's last reference goes). The text is built from what the array holds as each
// element is reached, and nothing freed is read.
TEST_F(JSCallsScript, TheTextOfAnArraySurvivesAToStringThatChangesTheArray)
{
    struct Case
    {
        const char* what;
        const char* change; // the toString body's store, its value and index pushed first
        bool nested;        // arr[0] is an array that holds the object, arr[0]'s only holder
        const char* text;
    } cases[] = {
        {"a new row", "push.d 5\n conv.d.v\n push.i 64000\n", false, "{ { x,7 }, {  }, { 5 },  }"},
        {"a longer row", "push.d 5\n conv.d.v\n push.i 3\n", false, "{ { x,7,0,5 },  }"},
        {"the nested array dropped", "push.d 0\n conv.d.v\n push.i 0\n", true, "{ { { { x },  },7 },  }"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string holder = c.nested ? "inner" : "arr";
        std::string source = std::string(R"(
.code grow
.script grow
    )") + c.change + R"(
    pop.v.v $arr$ global []
    push.s "x"
    conv.s.v
    ret.v
.code main
)" + PushObjectWithMethod("toString") +
                             R"(    push.i 0
    pop.v.v $)" + holder + R"($ global []
)";
        if (c.nested)
            source += R"(
    push.v $inner$ global
    push.i 0
    pop.v.v $arr$ global []
    push.d 0
    conv.d.v
    pop.v.v $inner$ global
)";
        source += R"(
    push.d 7
    conv.d.v
    push.i 1
    pop.v.v $arr$ global []
    push.v $arr$ global
    call.i string 1
    ret.v
)";
        ExpectMainGivesText(source, c.text);
    }
}

// A built-in reading two text arguments, the second a script object whose toString runs a
// script: the text of the first argument (a number, its text made in the scratch space) stays
// what it was while the toString's frame, and the built-ins it calls, rewind the scratch space.
TEST_F(JSCallsScript, ATextArgumentStaysReadableWhileALaterArgumentsToStringRuns)
{
    struct Case
    {
        const char* what;
        const char* body; // the toString's body up to its returned value
        const char* text;
    } cases[] = {
        {"a plain script", "push.s \"x\"\n conv.s.v\n", "12.50x"},
        {"a script calling a built-in that makes text",
         "push.d 7.25\n conv.d.v\n call.i string 1\n push.s \"x\"\n conv.s.v\n add.v.v\n", "12.507.25x"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string source = std::string(R"(
.code show
.script show
    )") + c.body + R"(
    ret.v
.code main
    push.i 1
    conv.i.v
)" + PushObjectWithMethod("toString") +
                                   R"(    push.d 12.5
    conv.d.v
    call.i string_insert 3
    ret.v
)";
        ExpectMainGivesText(source, c.text);
    }
}

// The same with a number argument: an object's valueOf, run to make the index of
// string_insert, leaves the texts of the first two arguments (a number's text made in the
// scratch space among them) as they were.
TEST_F(JSCallsScript, TextArgumentsStayReadableWhileALaterArgumentsValueOfRuns)
{
    struct Case
    {
        const char* what;
        const char* body; // the valueOf's body up to its returned value
    } cases[] = {
        {"a plain script", "push.d 2\n conv.d.v\n"},
        {"a script calling built-ins that make text",
         "push.d 7.25\n conv.d.v\n call.i string_upper 1\n popz.v\n"
         "push.d 7.25\n conv.d.v\n call.i string_upper 1\n popz.v\n push.d 2\n conv.d.v\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string source = std::string(R"(
.code show
.script show
    )") + c.body + R"(
    ret.v
.code main
)" + PushObjectWithMethod("valueOf") +
                                   R"(    push.s "ab"
    conv.s.v
    push.d 12.5
    conv.d.v
    call.i string_insert 3
    ret.v
)";
        ExpectMainGivesText(source, "a12.50b");
    }
}

// ---- The profiler ---------------------------------------------------------------------------

namespace
{
// A game whose one instance constructs a script function each step ("@@new@@" runs the body
// through the runtime's call), run with "-profiledump"; the report's lines by their name.
std::map<std::string, std::string> ProfiledCallReport(int frames)
{
    TestClock clock;
    TempFolder folder;
    CapturedConsole console;
    const std::string report = folder.Root() + "/profile.txt";
    const char* const source = R"(
.code profiled_callee
.script profiled_callee
    push.i 1
    popz.i
.code obj_caller_Step_0
    push.i 100000
    conv.i.v
    call.i @@script_ref@@ 1
    call.i @@new@@ 1
    popz.v
)";
    std::string error;
    const int rc = TestRunner_RunGame(
        folder, "ProfiledCalls", [] {},
        [&](GameDataDescription& d) {
            d.codes.clear();
            ASSERT_TRUE(Asm_Assemble(source, &d, &error)) << error;
            d.general.noDebugger = 0;
            d.general.flags |= 0x8000; // the object runtime
            d.rooms[0].creationCode = -1;
            GDObject caller;
            caller.name = "obj_caller";
            caller.events = {GDEvent{3, 0, {Asm_CodeIndex(d, "obj_caller_Step_0")}}};
            d.objects = {caller};
            GDRoomInstance placed;
            placed.object = 0;
            placed.id = 100001;
            d.rooms[0].instances = {placed};
        },
        {"-profiledump", report, "0"}, frames);
    EXPECT_EQ(rc, 0) << console.Text().substr(0, 2000);
    std::map<std::string, std::string> lines;
    std::istringstream in(TempFolder::Read(report));
    for (std::string line; std::getline(in, line);)
        if (const size_t space = line.find(' '); space != std::string::npos) lines[line.substr(0, space)] = line;
    return lines;
}

// The figures after a report line's name: MS/FRAME, MS/CALL, CALLS/FRAME.
double ProfiledCallsPerFrame(const std::string& line)
{
    std::istringstream in(line);
    std::string name;
    double perFrame = 0, perCall = 0, calls = -1;
    in >> name >> perFrame >> perCall >> calls;
    return calls;
}
} // namespace

// With the profiler on, each call of a script function through the runtime is one call of the
// callee's code region, and the region is closed again: the step's own region keeps one call
// a frame around it.
TEST(JSCallsProfiled, AScriptCallOpensAndClosesItsCodeRegion)
{
    const std::map<std::string, std::string> lines = ProfiledCallReport(6);
    ASSERT_TRUE(lines.count("profiled_callee")) << (lines.empty() ? "no report" : lines.begin()->second);
    ASSERT_TRUE(lines.count("[DoAStep]"));
    const double stepCalls = ProfiledCallsPerFrame(lines.at("[DoAStep]"));
    EXPECT_GT(stepCalls, 0.0);
    EXPECT_EQ(ProfiledCallsPerFrame(lines.at("profiled_callee")), stepCalls) << lines.at("profiled_callee");
    EXPECT_EQ(ProfiledCallsPerFrame(lines.at("[HandleStep]")), 3 * stepCalls) << lines.at("[HandleStep]");
}

// Instances' built-in variable accessors with the object runtime loaded: every instance
// reads and writes its own record through them, a descriptor hands out a function of that
// instance alone, a copy holds the very pairs of its source, and the collector keeps what
// a script holds and frees the rest.
class JSInstanceAccessors : public StandardObjectsTest
{
  protected:
    void SetUp() override
    {
        StandardObjectsTest::SetUp();
        ASSERT_TRUE(GC_Enabled);
        ownsBuiltins = BuiltinVariableCount == 0;
        if (ownsBuiltins) Variable_BuiltIn_Init();
    }
    void TearDown() override
    {
        for (CInstance* instance : made)
        {
            if (instance->inList) InstanceList::Remove(instance->inList, instance);
            delete instance;
        }
        made.clear();
        StandardObjectsTest::TearDown();
        if (ownsBuiltins) Variable_FreeBuiltInTable();
    }
    // A room instance at (x, 0): a root of every collection.
    CInstance* MakeInstance(float x)
    {
        made.push_back(new CInstance(x, 0, 100001 + static_cast<int32_t>(made.size()), 0, false));
        InstanceList::InsertByDepth(&RoomInstanceList, made.back());
        return made.back();
    }
    void Forget(CInstance* instance)
    {
        InstanceList::Remove(instance->inList, instance);
        delete instance;
        made.erase(std::find(made.begin(), made.end(), instance));
    }
    // Object.getOwnPropertyDescriptor (instance, name).get
    ScriptValue GetterOf(CInstance* instance, const char* name)
    {
        const ScriptValue descriptor =
            Call(Member("Object", "getOwnPropertyDescriptor"), nullptr, {ObjectValue(instance), Text(name)});
        return Get(descriptor, "get");
    }
    static ScriptValue PairOf(CInstance* instance, const char* name)
    {
        ScriptValue property;
        JS_GetOwnProperty(instance, &property, name);
        return property;
    }
    static double Read(CInstance* instance, const char* name)
    {
        ScriptValue out;
        ScriptValue_SetUndefined(&out);
        JS_GetPropertyValue(instance, &out, name);
        return out.real;
    }
    static bool InTable(const TBObjectBase* object, int32_t slot) { return GC_ObjectAt(slot) == object; }

    bool ownsBuiltins = false;
    std::vector<CInstance*> made;
    int32_t tick = 0;
};

TEST_F(JSInstanceAccessors, EachInstanceReadsAndWritesItsOwnVariablesAndHandsOutItsOwnFunctions)
{
    const int32_t objectsBefore = GC_SlotTable.count;
    CInstance* a = MakeInstance(12);
    CInstance* b = MakeInstance(30);
    // The instances themselves are the only collector objects they add.
    EXPECT_EQ(GC_SlotTable.count, objectsBefore + 2);
    const ScriptValue pairA = PairOf(a, "x");
    ASSERT_TRUE(JS_IsAccessorPair(&pairA));
    EXPECT_EQ(pairA.flags, JS_PROP_ENUMERABLE);
    EXPECT_EQ(Read(a, "x"), 12.0);
    EXPECT_EQ(Read(b, "x"), 30.0);
    ScriptValue five = Real(5);
    JS_Put(b, &five, "x", false);
    EXPECT_EQ(b->x, 5.0f);
    EXPECT_EQ(a->x, 12.0f);

    const ScriptValue getterA = GetterOf(a, "x");
    const ScriptValue getterB = GetterOf(b, "x");
    ASSERT_TRUE(JS_IsCallable(&getterA));
    ASSERT_TRUE(JS_IsCallable(&getterB));
    EXPECT_NE(getterA.obj, getterB.obj);
    EXPECT_EQ(GetterOf(a, "x").obj, getterA.obj); // the same function each time
    EXPECT_NE(Get(Call(Member("Object", "getOwnPropertyDescriptor"), nullptr, {ObjectValue(a), Text("x")}), "set").obj,
              getterA.obj); // each half is a function of its own
    EXPECT_NE(GetterOf(a, "y").obj, getterA.obj);
    // The descriptor left the property as it was.
    EXPECT_EQ(PairOf(a, "x").flags, JS_PROP_ENUMERABLE);
    EXPECT_EQ(Read(a, "x"), 12.0);
    JS_Put(a, &five, "x", false);
    EXPECT_EQ(a->x, 5.0f);
    EXPECT_EQ(b->x, 5.0f);
}

TEST_F(JSInstanceAccessors, EachHalfIsANativeFunctionWithItsLengthAndConstructEntry)
{
    CInstance* instance = MakeInstance(12);
    const ScriptValue descriptor =
        Call(Member("Object", "getOwnPropertyDescriptor"), nullptr, {ObjectValue(instance), Text("x")});
    const ScriptValue halves[2] = {Get(descriptor, "get"), Get(descriptor, "set")};
    ASSERT_TRUE(JS_IsCallable(&halves[0]));
    ASSERT_TRUE(JS_IsCallable(&halves[1]));
    EXPECT_NE(halves[0].obj, halves[1].obj);
    ScriptValue plain;
    JS_NewPlainObject(&plain);
    int32_t instanceofId = -1;
    ASSERT_TRUE(Function_Find("@@instanceof@@", &instanceofId));
    for (int i = 0; i < 2; ++i)
    {
        // The half's own cells: its argument count and the native pointer it records.
        ScriptValue length, pointer;
        JS_DefaultGetOwnProperty(halves[i].obj, &length, "length");
        JS_DefaultGetOwnProperty(halves[i].obj, &pointer, "[[Call_Cpp_Builtin]]");
        EXPECT_TRUE(length.Is(ValueKind::Real)) << i;
        EXPECT_EQ(length.real, static_cast<double>(i));
        EXPECT_TRUE(pointer.Is(ValueKind::Pointer) && pointer.ptr) << i;

        // Constructing one gives a new plain object.
        const ScriptValue made = New(halves[i]);
        EXPECT_EQ(TakeException(), "") << i;
        ASSERT_TRUE(made.Is(ValueKind::Object) && made.obj) << i;
        EXPECT_EQ(made.obj->prototype, JS_ObjectPrototype) << i;

        // Its instanceof test runs and finds no "prototype" object to look for.
        ScriptValue rhs = halves[i], lhs = plain;
        ScriptValue* args[] = {&rhs, &lhs};
        ScriptValue result;
        ScriptValue_SetUndefined(&result);
        VM_CallBuiltin(nullptr, nullptr, &result, 2, instanceofId, args);
        EXPECT_EQ(TakeException(), "TypeError: Left-hand side of instanceof is not an object") << i;
    }
    // The variable still reads and writes through its pair.
    EXPECT_EQ(Read(instance, "x"), 12.0);
    ScriptValue five = Real(5);
    JS_Put(instance, &five, "x", false);
    EXPECT_EQ(instance->x, 5.0f);
}

TEST_F(JSInstanceAccessors, ACopyHoldsTheVeryPairsOfItsSource)
{
    CInstance* source = MakeInstance(12);
    const ScriptValue handedOut = GetterOf(source, "x");
    CInstance* copy = MakeInstance(0);
    copy->CopyFrom(source, false);
    copy->x = 40;
    for (const char* name : {"x", "y", "image_alpha"})
        EXPECT_EQ(PairOf(copy, name).obj, PairOf(source, name).obj) << name;
    EXPECT_EQ(GetterOf(copy, "x").obj, handedOut.obj);
    EXPECT_EQ(GetterOf(copy, "y").obj, GetterOf(source, "y").obj);
    EXPECT_EQ(Read(copy, "x"), 40.0);
    EXPECT_EQ(Read(source, "x"), 12.0);
}

TEST_F(JSInstanceAccessors, TheCollectorKeepsAHandedOutFunctionWhileHeldAndFreesItAfter)
{
    CInstance* holder = MakeInstance(12);
    CInstance* other = MakeInstance(30);
    const ScriptValue getter = GetterOf(holder, "x");
    TBObjectBase* pair = PairOf(holder, "x").obj;
    TBObjectBase* function = getter.obj;
    const int32_t pairSlot = pair->gcSlot, functionSlot = function->gcSlot;
    ASSERT_GE(pairSlot, 0);
    ASSERT_GE(functionSlot, 0);
    GC_Collect(0, tick++, true);
    EXPECT_TRUE(InTable(pair, pairSlot)); // reached through the instance
    EXPECT_TRUE(InTable(function, functionSlot));

    // The instance goes; a list still holds the function, not the pair.
    const int32_t list = DsList_Create();
    DsList_Get(list)->Add(&getter);
    Forget(holder);
    GC_Collect(0, tick++, true);
    EXPECT_FALSE(InTable(pair, pairSlot));
    EXPECT_TRUE(InTable(function, functionSlot));
    DsList_Get(list)->Clear();
    GC_Collect(0, tick++, true);
    EXPECT_FALSE(InTable(function, functionSlot));
    // The other instance's accessors went through every collection untouched.
    EXPECT_EQ(Read(other, "x"), 30.0);
    EXPECT_EQ(Read(other, "image_xscale"), 1.0);
    ScriptValue five = Real(5);
    JS_Put(other, &five, "y", false);
    EXPECT_EQ(other->y, 5.0f);
    DsList_DestroySlot(list);
}

TEST_F(JSCallsPlain, AnInstanceMirrorsTheBuiltInVariablesTheTableHoldsWhenItIsMade)
{
    ASSERT_EQ(BuiltinVariableCount, 0); // the table is this test's alone
    const bool savedGC = GC_Enabled;
    GC_Enabled = true;
    const auto getter = [](CInstance*, int32_t, ScriptValue* value)
    {
        ScriptValue_SetReal(value, 7);
        return true;
    };
    // The same slot holds a global-scope name first, then a name of the instance's own.
    const struct
    {
        const char* name;
        bool mirrored;
    } tables[] = {{"score", false}, {"t_own_variable", true}, {"score", false}};
    for (const auto& table : tables)
    {
        Variable_BuiltIn_Add(table.name, getter, nullptr);
        for (int made = 0; made < 2; ++made)
        {
            CInstance instance(0, 0, 100001, 0, false);
            ScriptValue property;
            JS_GetOwnProperty(&instance, &property, table.name);
            EXPECT_EQ(JS_IsAccessorPair(&property), table.mirrored) << table.name << ", instance " << made;
            ScriptValue out;
            ScriptValue_SetUndefined(&out);
            JS_GetPropertyValue(&instance, &out, table.name);
            EXPECT_EQ(out.real, table.mirrored ? 7.0 : 0.0) << table.name;
        }
        Variable_FreeBuiltInTable();
    }
    GC_Enabled = savedGC;
}
