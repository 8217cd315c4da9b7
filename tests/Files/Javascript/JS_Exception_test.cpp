// Exceptions through assembled bytecode: a throw inside a called script resumes in the
// caller's catch, a finally-only region passes the exception on, an unhandled exception is
// the fatal report, and calls from built-ins see code 2 while an exception unwinds.
#include "Files/Javascript/JS_Exception.h"

#include <gtest/gtest.h>

#include <string>

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_GC.h"
#include "Files/Code/Code_Object.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Javascript/JS_Convert.h"
#include "Files/Javascript/Javascript_Function.h"
#include "tests/support/TestAsmBytecode.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestScriptObjects.h"

namespace
{
// The compiler-support built-ins, as the platform registration enters them, for bytecode
// that calls them by name (the test's game load clears the table afterwards).
inline void RegisterCompilerBuiltins()
{
    int32_t id = -1;
    if (!Function_Find("@@throw@@", &id)) JS_RegisterCompilerBuiltins();
}

// A built-in that gives an undefined value.
void F_t_exception_undefined(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    ScriptValue_SetUndefined(result);
}
void RegisterUndefinedBuiltin()
{
    int32_t id = -1;
    if (!Function_Find("t_exception_undefined", &id)) Function_Add("t_exception_undefined", F_t_exception_undefined, 0, false);
}

const char* const THROWER = R"(
.code thrower
.script thrower
    push.e 42
    conv.i.v
    call.i @@throw@@ 1
    popz.v
    call.i t_probe 0
    popz.v
    exit.i
)";

// try { <body> } catch (e) { caught = e }; then the probe. The catch block starts at byte
// catchAt: 28 bytes of the try's start, the body's bytes, then 16 bytes of its end.
std::string TryCatch(const std::string& name, const std::string& body, int catchAt)
{
    return AsmTryCatch(name, body, catchAt, "call.i t_probe 0\n    popz.v\n    exit.i\n");
}

// try { <call> } catch (e) { caught = e }; then the probe.
std::string CatchAround(const std::string& name, const std::string& callee)
{
    return TryCatch(name, "    call.i " + callee + " 0\n    popz.v", 56);
}

class JSExceptions : public ::testing::Test
{
  protected:
    void TearDown() override { TestScriptObjects_FreeAll(); }
};
} // namespace

TEST_F(JSExceptions, AThrowInACalledScriptResumesInTheCallersCatchWithTheValue)
{
    RegisterCompilerBuiltins();
    TestBytecode bc(std::string(THROWER) + CatchAround("main", "thrower"));
    ASSERT_TRUE(bc.loaded) << bc.error;
    ScriptValue r = bc.Run("main");
    ScriptValue_Release(&r);
    ScriptValue caught = bc.Global("caught");
    EXPECT_TRUE(caught.Is(ValueKind::Real));
    EXPECT_EQ(caught.real, 42.0);
    ScriptValue_Release(&caught);
    EXPECT_EQ(Probe.calls, 1);        // only main's probe: the thrower stopped at the throw
    EXPECT_EQ(Probe.codeName, "main"); // the thrower's frame is gone
    EXPECT_EQ(Probe.depth, 0);         // and the stack was cut back to main's
    EXPECT_FALSE(JS_Exception.thrown);
    EXPECT_FALSE(JS_Exception.unwinding);
}

TEST_F(JSExceptions, AFinallyOnlyRegionRunsAndTheExceptionTravelsOn)
{
    // middle: try { thrower() } finally { probe } -- the finally block starts at byte 56.
    const char* middle = R"(
.code middle
.script middle
    push.e 56
    conv.i.v
    push.e -1
    conv.i.v
    call.i @@try_hook@@ 2
    popz.v
    call.i thrower 0
    popz.v
    call.i @@try_unhook@@ 0
    popz.v
    exit.i
    popz.v
    call.i @@try_unhook@@ 0
    popz.v
    call.i t_probe 0
    popz.v
    call.i @@finish_finally@@ 0
    popz.v
    push.e 9
    conv.i.v
    pop.v.v $after_finally$ global
    exit.i
)";
    RegisterCompilerBuiltins();
    TestBytecode bc(std::string(THROWER) + middle + CatchAround("outer", "middle"));
    ASSERT_TRUE(bc.loaded) << bc.error;
    ScriptValue r = bc.Run("outer");
    ScriptValue_Release(&r);
    EXPECT_EQ(Probe.calls, 2); // the finally block, then outer after its catch
    EXPECT_EQ(Probe.codeName, "outer");
    ScriptValue caught = bc.Global("caught");
    EXPECT_EQ(caught.real, 42.0);
    ScriptValue_Release(&caught);
    ScriptValue after = bc.Global("after_finally");
    EXPECT_FALSE(after.Is(ValueKind::Real)); // nothing ran past the finally's end
    ScriptValue_Release(&after);
}

// A try a called script opened and never closed goes with the script's return: a throw in the
// caller afterwards finds no handler there and never resumes in the returned script's catch.
TEST_F(JSExceptions, ATryLeftOpenByAReturnedScriptCatchesNothingAfterwards)
{
    RuntimeErrorTrap trap;
    RegisterCompilerBuiltins();
    TestBytecode bc(R"(
.code leaves_try
.script leaves_try
    push.e -1
    conv.i.v
    push.e 32
    conv.i.v
    call.i @@try_hook@@ 2
    popz.v
    exit.i
    pop.v.v $wrongly_caught$ global
    call.i @@finish_catch@@ 0
    popz.v
    exit.i
.code main
    call.i leaves_try 0
    popz.v
    push.e 7
    conv.i.v
    call.i @@throw@@ 1
    popz.v
    call.i t_probe 0
    exit.i
)");
    ASSERT_TRUE(bc.loaded) << bc.error;
    ScriptValue r = bc.Run("main");
    ScriptValue_Release(&r);
    EXPECT_NE(trap.LastReport().find("Unable to find a handler for exception 7"), std::string::npos)
        << trap.LastReport();
    ScriptValue caught = bc.Global("wrongly_caught");
    EXPECT_FALSE(caught.Is(ValueKind::Real));
    ScriptValue_Release(&caught);
    EXPECT_EQ(Probe.calls, 0);
}

TEST_F(JSExceptions, AThrownNumberWithoutHandlerIsFatalWithNoCallstack)
{
    RuntimeErrorTrap trap;
    RegisterCompilerBuiltins();
    TestBytecode bc(".code lone\n    push.e 7\n    conv.i.v\n    call.i @@throw@@ 1\n    popz.v\n    exit.i\n");
    ASSERT_TRUE(bc.loaded) << bc.error;
    ScriptValue r = bc.Run("lone");
    ScriptValue_Release(&r);
    EXPECT_NE(trap.LastReport().find("Unable to find a handler for exception 7\nNO CALLSTACK\n"), std::string::npos)
        << trap.LastReport();
    EXPECT_TRUE(trap.exits.Exited()); // the game stops
}

namespace
{
void F_MessageText(ScriptValue* result, CInstance* self, CInstance*, int, ScriptValue*)
{
    ScriptValue message;
    JS_GetProperty(reinterpret_cast<TBObjectBase*>(self), &message, "message");
    ScriptValue::CopyConstruct(result, &message);
}
void F_ThrowsAgain(ScriptValue*, CInstance*, CInstance*, int, ScriptValue*)
{
    JS_ThrowTypeError("again");
}

void SetMethod(TBObjectBase* object, const char* name, BuiltinFunction native)
{
    ScriptValue f;
    ScriptValue_NewScriptRef(&f)->nativeFunction = native;
    f.flags = 6;
    JS_DefineOwnProperty(object, name, &f, false);
}
} // namespace

TEST_F(JSExceptions, AnUnhandledErrorReportsItsTextAndAnEmptyCallstackLine)
{
    RuntimeErrorTrap trap;
    // toString gives the message, throws, or is no function at all (so that, with no
    // valueOf either, the conversion fails).
    for (BuiltinFunction toString : {F_MessageText, F_ThrowsAgain, BuiltinFunction{nullptr}})
    {
        trap.Next();
        ScriptValue text, error;
        ScriptValue_MakeString(&text, "boom");
        ScriptValue_SetUndefined(&error);
        JS_NewErrorObject("Error", nullptr, &error, nullptr, nullptr, 1, &text);
        ScriptValue_Release(&text);
        EXPECT_STREQ(error.obj->className, "Error");
        if (toString)
            SetMethod(error.obj, "toString", toString);
        else
            error.obj->AddReal("toString", 3, 6);
        JS_Throw(&error);
        const std::string report = trap.LastReport();
        if (toString == F_MessageText)
            EXPECT_NE(report.find("Unable to find a handler for exception boom\n\n"), std::string::npos) << report;
        else // a text conversion that throws or fails: one report, the error's own name and message
            EXPECT_NE(report.find("Unable to find a handler for exception Error: boom\n\n"),
                      std::string::npos)
                << report;
        EXPECT_TRUE(trap.exits.Exited());
        JS_ResetExceptionState();
    }
    // Any other object whose text cannot be made is reported with a fixed text.
    trap.Next();
    ScriptValue plain;
    ScriptValue_SetUndefined(&plain);
    JS_NewPlainObject(&plain)->AddReal("toString", 3, 6);
    JS_Throw(&plain);
    EXPECT_NE(trap.LastReport().find(
                  "Unable to find a handler for exception <exception without text>\nNO CALLSTACK\n"),
              std::string::npos)
        << trap.LastReport();
    JS_ResetExceptionState();
}

namespace
{
int s_codes[2] = {-1, -1};
void F_CallsThrowing(ScriptValue*, CInstance*, CInstance*, int, ScriptValue*)
{
    ScriptValue f, r;
    CScriptRef* function = ScriptValue_NewScriptRef(&f);
    function->nativeFunction = F_ThrowsAgain;
    ScriptValue_SetUndefined(&r);
    s_codes[0] = JS_Call(nullptr, &r, function, 0, nullptr);
}
void F_Empty(ScriptValue*, CInstance*, CInstance*, int, ScriptValue*) {}
void F_CallsPlain(ScriptValue*, CInstance*, CInstance*, int, ScriptValue*)
{
    ScriptValue f, r;
    ScriptValue_NewScriptRef(&f)->nativeFunction = F_Empty;
    ScriptValue_SetUndefined(&r);
    s_codes[1] = JS_Call(nullptr, &r, static_cast<CScriptRef*>(f.obj), 0, nullptr);
}
} // namespace

TEST_F(JSExceptions, JSCallGivesTwoWhileUnwindingAndZeroAfterTheCatch)
{
    Function_Add("t_callthrowing", F_CallsThrowing, 0, false);
    Function_Add("t_callplain", F_CallsPlain, 0, false);
    RegisterCompilerBuiltins();
    TestBytecode bc(R"(
.code main
    push.e -1
    conv.i.v
    push.e 44
    conv.i.v
    call.i @@try_hook@@ 2
    popz.v
    call.i t_callthrowing 0
    popz.v
    exit.i
    popz.v
    call.i @@finish_catch@@ 0
    popz.v
    call.i t_callplain 0
    popz.v
    exit.i
)");
    ASSERT_TRUE(bc.loaded) << bc.error;
    s_codes[0] = s_codes[1] = -1;
    ScriptValue r = bc.Run("main");
    ScriptValue_Release(&r);
    EXPECT_EQ(s_codes[0], 2);
    EXPECT_EQ(s_codes[1], 0);
}

// A throw made by an instruction itself (here an operator of the object runtime's mode on an
// unset operand, the reference error) resumes in the catch of the same code at once: the
// store after it never runs, and the catch takes the error.
TEST_F(JSExceptions, AnInstructionsOwnThrowResumesInTheCatchBeforeTheNextInstruction)
{
    RegisterCompilerBuiltins();
    TestBytecode bc(TryCatch("main", R"(
    call.i t_unset 0
    push.d 1
    conv.d.v
    add.v.v 1
    pop.v.v $after$ global)",
                             80));
    ASSERT_TRUE(bc.loaded) << bc.error;
    ScriptValue r = bc.Run("main");
    ScriptValue_Release(&r);
    ScriptValue after = bc.Global("after");
    EXPECT_FALSE(after.Is(ValueKind::Real)); // nothing ran past the throw
    ScriptValue_Release(&after);
    ScriptValue caught = bc.Global("caught");
    ASSERT_TRUE(caught.Is(ValueKind::Object));
    ScriptValue name; // a bitwise copy of the object's cell: not released here
    ScriptValue_SetUndefined(&name);
    JS_GetProperty(caught.obj, &name, "name");
    ASSERT_TRUE(name.Is(ValueKind::String));
    EXPECT_STREQ(ScriptValue_GetStringText(&name), "ReferenceError");
    ScriptValue_Release(&caught);
    EXPECT_FALSE(JS_Exception.unwinding);
}

// The reference and type errors of the push and pop instructions are script exceptions: each,
// made in a called script, resumes in the caller's catch with an error of its kind and text,
// and nothing after it in the script runs.
TEST_F(JSExceptions, ThePushAndPopInstructionsThrowTheirReferenceAndTypeErrors)
{
    struct Case
    {
        const char* what;
        const char* body; // the instructions before the probe of the called script
        const char* name;
        const char* message;
    };
    const Case cases[] = {
        {"a property of an unset object", "call.i t_unset 0\n push.v $p$ -9\n popz.v", "ReferenceError",
         "cannot be resolved."},
        {"a property of a script array",
         "push.e 4\n conv.i.v\n push.i 0\n pop.v.v $list$ global []\n push.v $list$ global\n push.v $p$ -9\n "
         "popz.v",
         "TypeError", "unable to convert to object"},
        {"a keyed read of an unset container",
         "push.e 3\n conv.i.v\n call.i t_unset 0\n push.v $k$ -10\n popz.v", "ReferenceError",
         "cannot be resolved."},
        {"a property of an undefined object", "call.i t_exception_undefined 0\n push.v $p$ -9\n popz.v", "TypeError",
         "cannot be resolved."},
        {"a keyed read of an undefined container",
         "push.e 3\n conv.i.v\n call.i t_exception_undefined 0\n push.v $k$ -10\n popz.v", "TypeError",
         "cannot be resolved."},
        {"a property stored into a number", "push.d 1\n conv.d.v\n push.e 4\n conv.i.v\n pop.v.v $a$ -9",
         "TypeError", "cannot be resolved."},
        {"a keyed store into a number",
         "push.e 7\n conv.i.v\n push.d 1\n conv.d.v\n push.e 3\n conv.i.v\n pop.v.v $k$ -10", "TypeError",
         "cannot be resolved."},
        {"an unset value stored", "call.i t_unset 0\n pop.v.v $stored$ global", "ReferenceError",
         "Attempting to set variable stored to an invalid value"},
        {"an unset value dropped", "call.i t_unset 0\n popz.v", "ReferenceError",
         "DoPopNull : Could not find variable"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        RegisterCompilerBuiltins();
        RegisterUndefinedBuiltin();
        const std::string thrower = std::string(".code thrower\n.script thrower\n ") + c.body +
                                    "\n call.i t_probe 0\n popz.v\n exit.i\n";
        TestBytecode bc(thrower + CatchAround("main", "thrower"));
        ASSERT_TRUE(bc.loaded) << bc.error;
        RuntimeErrorTrap trap;
        ScriptValue r = bc.Run("main");
        ScriptValue_Release(&r);
        EXPECT_FALSE(trap.Reported()) << trap.LastReport();
        EXPECT_EQ(Probe.calls, 1); // main's alone: the thrower stopped at the throw
        ScriptValue caught = bc.Global("caught");
        ASSERT_TRUE(caught.Is(ValueKind::Object));
        ScriptValue name, message; // bitwise copies of the error's cells: not released here
        JS_GetProperty(caught.obj, &name, "name");
        JS_GetProperty(caught.obj, &message, "message");
        ASSERT_TRUE(name.Is(ValueKind::String) && message.Is(ValueKind::String));
        EXPECT_STREQ(ScriptValue_GetStringText(&name), c.name);
        EXPECT_NE(std::string(ScriptValue_GetStringText(&message)).find(c.message), std::string::npos)
            << ScriptValue_GetStringText(&message);
        ScriptValue stored = bc.Global("stored");
        EXPECT_FALSE(stored.Is(ValueKind::Real));
        ScriptValue_Release(&stored);
        ScriptValue_Release(&caught);
    }
}

// A call through a value that is no method throws: an unset value the reference error, any
// other value or a method that holds nothing to run the type errors. Each, made in a called
// script, resumes in the caller's catch, and nothing after the call runs.
TEST_F(JSExceptions, ACallThroughAValueThatIsNoMethodThrowsItsReferenceOrTypeError)
{
    struct Case
    {
        const char* what;
        const char* function; // the instruction that pushes the called value
        const char* name;
        const char* message;
    };
    const Case cases[] = {
        {"an unset value", "call.i t_unset 0", "ReferenceError", "Invalid callv target"},
        {"a number", "push.d 1\n conv.d.v", "TypeError", "Invalid callv target #2"},
        {"a method with nothing to run", "push.v $empty_method$ global", "TypeError",
         "Invalid callv target #1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        RegisterCompilerBuiltins();
        const std::string thrower = std::string(".code thrower\n.script thrower\n call.i @@This@@ 0\n ") +
                                    c.function +
                                    "\n call.v 0\n popz.v\n call.i t_probe 0\n popz.v\n exit.i\n";
        TestBytecode bc(thrower + CatchAround("main", "thrower"));
        ASSERT_TRUE(bc.loaded) << bc.error;
        const int32_t global = Code_Variable_FindGlobal("empty_method");
        if (global >= 0)
        {
            ScriptValue method;
            ScriptValue_NewScriptRef(&method); // neither a script nor a native function
            Variable_Global_Set(VARIABLE_SLOT_GAME_BASE + global, ARRAY_INDEX_NONE, &method);
        }
        RuntimeErrorTrap trap;
        ScriptValue r = bc.Run("main");
        ScriptValue_Release(&r);
        EXPECT_FALSE(trap.Reported()) << trap.LastReport();
        EXPECT_EQ(Probe.calls, 1); // main's alone
        ScriptValue caught = bc.Global("caught");
        ASSERT_TRUE(caught.Is(ValueKind::Object));
        ScriptValue name, message; // bitwise copies of the error's cells: not released here
        JS_GetProperty(caught.obj, &name, "name");
        JS_GetProperty(caught.obj, &message, "message");
        ASSERT_TRUE(name.Is(ValueKind::String) && message.Is(ValueKind::String));
        EXPECT_STREQ(ScriptValue_GetStringText(&name), c.name);
        EXPECT_STREQ(ScriptValue_GetStringText(&message), c.message);
        ScriptValue_Release(&caught);
    }
}
