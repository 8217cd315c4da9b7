// Conversions and comparisons as scripts reach them: values pushed by bytecode and handed to the
// standard objects' functions through the interpreter's call.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/TestStandardObjects.h"

namespace
{
// An object whose valueOf and toString both give the object itself: no primitive.
const char* const NO_PRIMITIVE = R"(
    push.i 100000
    conv.i.v
    call.i @@script_ref@@ 1
    push.s "toString"
    conv.s.v
    push.i 100000
    conv.i.v
    call.i @@script_ref@@ 1
    push.s "valueOf"
    conv.s.v
    call.i @@NewObject@@ 4
)";

// Object called as a function on an int64 operand; String methods whose number argument is
// such an object.
const char* const CONVERSION_CODES = R"(
.code gives_self
.script gives_self
    call.i @@This@@ 0
    ret.v
.code split_limit
NO_PRIMITIVE
    push.s ","
    conv.s.v
    push.s "a,b"
    conv.s.v
    push.v $String$ -11
    call.i @@new@@ 2
    dup.v 0
    push.v $split$ -9
    call.v 2
    ret.v
.code char_of
NO_PRIMITIVE
    push.v $String$ -11
    push.v $String$ -11
    push.v $fromCharCode$ -9
    call.v 1
    ret.v
.code object_of_int64
    push.l 5
    conv.l.v
    call.i @@This@@ 0
    push.v $Object$ -11
    call.v 1
    ret.v
.code number_self
    push.d 5
    conv.d.v
    dup.v 0
    push.v $valueOf$ -9
    call.v 0
    ret.v
.code text_self
    push.s "ab"
    conv.s.v
    dup.v 0
    push.v $toUpperCase$ -9
    call.v 0
    ret.v
.code null_self
    call.i @@Null@@ 0
    push.d 5
    conv.d.v
    push.v $valueOf$ -9
    call.v 0
    ret.v
)";

class ScriptConversions : public StandardObjectsTest
{
  protected:
    void SetUp() override { Load(ReplaceAll(CONVERSION_CODES, "NO_PRIMITIVE\n", NO_PRIMITIVE + 1)); }
};
} // namespace

TEST_F(ScriptConversions, ObjectCalledOnAnInt64ReportsItAndGivesNoObject)
{
    // Object's own conversion wraps reals, int32s, texts and bools only: an int64 is reported
    // as a kind it does not handle, throws nothing and leaves the result undefined.
    ScriptValue made = bytecode->Run("object_of_int64");
    EXPECT_NE(trap.LastReport().find("Calling ToObject on an unhandled type 10"), std::string::npos)
        << trap.LastReport();
    EXPECT_EQ(TakeException(), "");
    EXPECT_TRUE(made.Is(ValueKind::Undefined)) << static_cast<int>(made.Kind());
    ScriptValue_Release(&made);
}

TEST_F(ScriptConversions, AStringMethodsNumberArgumentWithoutPrimitiveThrowsATypeError)
{
    // The limit of split and a unit of fromCharCode: the conversion fails, the method throws
    // TypeError "NoMessage" and gives no result.
    for (const char* code : {"split_limit", "char_of"})
    {
        ScriptValue result = bytecode->Run(code);
        EXPECT_EQ(TakeException(), "TypeError: NoMessage") << code;
        EXPECT_FALSE(result.Is(ValueKind::Object) || result.Is(ValueKind::String)) << code;
        ScriptValue_Release(&result);
    }
}

TEST_F(ScriptConversions, AMethodCalledOnANumberOrTextRunsWithItsWrapperAsSelf)
{
    // The self value beneath the method is made an object: a number's valueOf gives the number,
    // a text's toUpperCase its upper case. A null self has no object to become and is reported.
    ScriptValue number = bytecode->Run("number_self");
    EXPECT_EQ(TakeException(), "");
    ASSERT_TRUE(number.Is(ValueKind::Real)) << static_cast<int>(number.Kind());
    EXPECT_EQ(number.real, 5.0);
    ScriptValue_Release(&number);

    ScriptValue text = bytecode->Run("text_self");
    EXPECT_EQ(TakeException(), "");
    ASSERT_TRUE(text.Is(ValueKind::String)) << static_cast<int>(text.Kind());
    EXPECT_STREQ(ScriptValue_GetStringText(&text), "AB");
    ScriptValue_Release(&text);

    ScriptValue none = bytecode->Run("null_self");
    EXPECT_NE(trap.LastReport().find("could not convert rvalue of kind=12 to object"), std::string::npos)
        << trap.LastReport();
    ScriptValue_Release(&none);
}

namespace
{
void ConversionsTestValueOfFive(ScriptValue* r, CInstance*, CInstance*, int, ScriptValue*)
{
    ScriptValue_SetReal(r, 5);
}

void ConversionsTestToStringSeven(ScriptValue* r, CInstance*, CInstance*, int, ScriptValue*)
{
    ScriptValue_MakeString(r, "7");
}
} // namespace

// An object with both methods: a number is read through valueOf first, a text through
// toString first.
TEST_F(ScriptConversions, ANumberReadsValueOfFirstAndATextToStringFirst)
{
    ScriptValue object, valueOf, toString;
    JS_NewPlainObject(&object);
    JS_NewBuiltinFunction(&valueOf, ConversionsTestValueOfFive, 0);
    JS_NewBuiltinFunction(&toString, ConversionsTestToStringSeven, 0);
    JS_Put(object.obj, &valueOf, "valueOf", false);
    JS_Put(object.obj, &toString, "toString", false);
    EXPECT_EQ(Call(Global("Number"), nullptr, {object}).real, 5.0);
    EXPECT_EQ(TextOf(Call(Global("String"), nullptr, {object})), "7");
    EXPECT_EQ(TakeException(), "");
}

// Strict equality counts a bool as a number of its own value: the list search finds it so.
TEST_F(ScriptConversions, ABoolIsStrictlyEqualToTheNumberOfItsValue)
{
    EXPECT_EQ(CallOn(ArrayOf({Bool(true)}), "indexOf", {Real(1)}).real, 0.0);
    EXPECT_EQ(CallOn(ArrayOf({Real(0)}), "indexOf", {Bool(false)}).real, 0.0);
    EXPECT_EQ(CallOn(ArrayOf({Bool(true)}), "indexOf", {Real(0)}).real, -1.0);
    EXPECT_EQ(CallOn(ArrayOf({Bool(true)}), "indexOf", {Text("1")}).real, -1.0);
}
