// The standard objects as script code reaches them through bytecode: what their functions give
// when a getter or a conversion they run throws, and the edges of their rules.
#include <gtest/gtest.h>

#include <string>

#include "Files/Javascript/JS_Standard.h"
#include "tests/support/TestAsmBytecode.h"
#include "tests/support/TestStandardObjects.h"

namespace
{
// t_throwing_object: a plain object whose "toString" is an accessor whose getter throws the
// text "from the getter".
void F_ThrowFromGetter(ScriptValue*, CInstance*, CInstance*, int, ScriptValue*)
{
    ScriptValue text;
    ScriptValue_MakeString(&text, "from the getter");
    JS_Throw(&text);
    ScriptValue_Release(&text);
}
void F_t_throwing_object(ScriptValue* r, CInstance*, CInstance*, int, ScriptValue*)
{
    TBObjectBase* object = JS_NewPlainObject(r);
    object->AddObject("toString", JS_MakeBuiltinAccessor(F_ThrowFromGetter, nullptr), JS_PROP_ALL);
}

// try { throwing = t_throwing_object(); throwing.METHOD() } catch (e) { caught = e }: 28 bytes
// of the try's start, 48 of the body, 16 of the try's end: the catch block starts at byte 92.
std::string CatchMethodCall(const std::string& code, const std::string& method)
{
    return AsmTryCatch(
        code,
        "    call.i t_throwing_object 0\n    pop.v.v $throwing$ global\n    push.v $throwing$ global\n"
        "    push.v $throwing$ global\n    push.v $" +
            method + "$ -9\n    call.v 0\n    popz.v",
        92);
}

class StandardRules : public StandardObjectsTest
{
  protected:
    void SetUp() override
    {
        int32_t id = -1;
        if (!Function_Find("t_throwing_object", &id))
            Function_Add("t_throwing_object", F_t_throwing_object, 0, false);
        Load(CatchMethodCall("locale", "toLocaleString"));
    }

    // Runs the code and gives what its catch block caught (unset when nothing was thrown).
    ScriptValue Caught(const char* code)
    {
        ScriptValue r = bytecode->Run(code);
        ScriptValue_Release(&r);
        return bytecode->Global("caught");
    }
};
} // namespace

// A getter of "toString" that throws ends toLocaleString with that exception: the catch gets
// the getter's value, not a TypeError of its own.
TEST_F(StandardRules, ToLocaleStringLeavesWithTheExceptionOfTheToStringGetter)
{
    ScriptValue caught = Caught("locale");
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
    EXPECT_EQ(TextOf(caught), "from the getter");
    ScriptValue_Release(&caught);
}
