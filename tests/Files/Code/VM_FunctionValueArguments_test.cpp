// Calls through function values (call.v) of natives that are no row of the built-in table and of
// bound functions: the function works on values of its own, so a native that replaces its
// arguments in place releases only what it was given, and what it leaves there goes with the call.
#include <gtest/gtest.h>

#include <string>

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Javascript/JS_Object.h"
#include "Files/Javascript/JS_Standard.h"
#include "tests/support/TestStandardObjects.h"

namespace
{
ScriptValue s_argsReplacement; // the string a call's first argument is replaced with
int32_t s_argsCalls = 0;

// Replaces its first argument with a copy of the replacement, as a native that converts or
// takes over an argument in place does.
void F_ReplaceFirstArgument(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    ++s_argsCalls;
    if (argc > 0)
    {
        ScriptValue_Release(&args[0]);
        ScriptValue::CopyConstruct(&args[0], &s_argsReplacement);
    }
    ScriptValue_SetReal(result, argc);
}

class FunctionValueArguments : public StandardObjectsTest
{
  protected:
    void SetUp() override {}
};
} // namespace

TEST_F(FunctionValueArguments, ANativeThatReplacesAnArgumentKeepsTheCallersValueAndLeavesNoReference)
{
    const struct
    {
        const char* name;
        const char* calls; // the code's calls; keep is the text the test holds
    } cases[] = {
        // The native, the text as its argument.
        {"native", "    push.v $keep$ global\n    push.d 0\n    conv.d.v\n    push.v $native$ global\n"
                   "    call.v 1\n    popz.v\n"},
        // native.bind(undefined) with the text as the call's argument.
        {"bound", "    push.v $keep$ global\n    push.d 0\n    conv.d.v\n    push.v $bound$ global\n"
                  "    call.v 1\n    popz.v\n"},
        // native.bind(undefined, keep), called twice: its stored argument is replaced each time.
        {"stored", "    push.d 0\n    conv.d.v\n    push.v $stored$ global\n    call.v 0\n    popz.v\n"
                   "    push.d 0\n    conv.d.v\n    push.v $stored$ global\n    call.v 0\n    popz.v\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A text made afterwards would take the place of a freed "kept".
        Load(std::string(".code main\n") + c.calls +
             "    push.s \"zzzz\"\n    conv.s.v\n    pop.v.v $fresh$ global\n");
        s_argsReplacement = Text("replaced");
        ScriptValue keep = Text("kept");
        ScriptValue native = ObjectValue(JS_MakeNativeFunction(F_ReplaceFirstArgument, 1));
        native.obj->prototype = JS_FunctionPrototype;
        const ScriptValue bind = Get(native, "bind");
        ASSERT_TRUE(bind.Is(ValueKind::Object));
        ScriptValue bound = Call(bind, native.obj, {Undefined()});
        ScriptValue stored = Call(bind, native.obj, {Undefined(), keep});
        int32_t holders = 2; // the test's text and the stored bound arguments
        for (const auto& [name, value] : {std::pair{"keep", &keep}, std::pair{"native", &native},
                                          std::pair{"bound", &bound}, std::pair{"stored", &stored}})
        {
            // Only the globals the case's code names exist.
            const int32_t slot = Code_Variable_FindGlobal(name);
            if (slot < 0) continue;
            Variable_Global_Set(VARIABLE_SLOT_GAME_BASE + slot, ARRAY_INDEX_NONE, value);
            if (value == &keep) ++holders;
        }

        s_argsCalls = 0;
        RuntimeErrorTrap trap;
        ScriptValue r = bytecode->Run("main");
        ScriptValue_Release(&r);
        EXPECT_FALSE(trap.Reported()) << trap.LastReport();
        EXPECT_GE(s_argsCalls, 1);
        ASSERT_TRUE(keep.Is(ValueKind::String));
        EXPECT_STREQ(keep.str->text, "kept");
        EXPECT_EQ(keep.str->refCount.load(), holders);
        EXPECT_EQ(s_argsReplacement.str->refCount.load(), 1); // every replacing copy went with its call
        TearDown();
    }
}
