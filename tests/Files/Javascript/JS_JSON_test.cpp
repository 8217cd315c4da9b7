// The JSON object of a load with the object runtime: parse with the exact text length and its
// two errors, key order, the value kinds it makes, and stringify's text form and cycles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Javascript/JS_Standard.h"
#include "tests/support/TestStandardObjects.h"

namespace
{
class JsonObject : public StandardObjectsTest
{
  protected:
    ScriptValue Parse(const char* text) { return Call(Member("JSON", "parse"), nullptr, {Text(text)}); }
    std::string Stringify(std::vector<ScriptValue> args)
    {
        return TextOf(Call(Member("JSON", "stringify"), nullptr, std::move(args)));
    }
};
} // namespace

TEST_F(JsonObject, ParseMakesRealsArraysAndObjects)
{
    const ScriptValue v = Parse("{\"a\":1,\"b\":[true,null]}");
    EXPECT_EQ(TakeException(), "");
    EXPECT_EQ(Get(v, "a").real, 1.0);
    const ScriptValue b = Get(v, "b");
    ASSERT_TRUE(JS_IsArray(&b));
    EXPECT_EQ(LengthOf(b), 2.0);
    EXPECT_TRUE(Element(b, 0).Is(ValueKind::Real));
    EXPECT_EQ(Element(b, 0).real, 1.0);
    EXPECT_TRUE(Element(b, 1).Is(ValueKind::Undefined));
    EXPECT_EQ(TextOf(Parse("\"hi\"")), "hi");
    EXPECT_EQ(LengthOf(Parse("[1,2,3]")), 3.0);

    // Members are added in the text's order; enumeration then follows the variable map's own
    // storage order, as for an object given the same members in that order.
    const ScriptValue parsed = Parse("{\"z\":1,\"a\":2,\"m\":3}");
    ScriptValue built;
    TBObjectBase* object = JS_NewPlainObject(&built);
    const char* const order[] = {"z", "a", "m"};
    for (int i = 0; i < 3; ++i)
        object->AddReal(order[i], i + 1, JS_PROP_ALL);
    auto keysOf = [this](const ScriptValue& o)
    {
        const ScriptValue keys = Call(Member("Object", "keys"), nullptr, {o});
        std::vector<std::string> names;
        for (int i = 0; i < static_cast<int>(LengthOf(keys)); ++i)
            names.push_back(TextOf(Element(keys, i)));
        return names;
    };
    EXPECT_EQ(keysOf(parsed), keysOf(built));
    EXPECT_EQ(keysOf(parsed).size(), 3u);
    EXPECT_EQ(Get(parsed, "m").real, 3.0);
}

TEST_F(JsonObject, ParseErrorsFollowTheTokenersStop)
{
    for (const char* bare : {"null", "true", "42"})
    {
        Parse(bare);
        EXPECT_EQ(TakeException(), "SyntaxError: JSON.parse - error parsing input data") << bare;
    }
    EXPECT_TRUE(Parse("null ").Is(ValueKind::Undefined));
    EXPECT_EQ(Parse("true ").real, 1.0);
    EXPECT_EQ(Parse("42 ").real, 42.0);
    EXPECT_EQ(TakeException(), "");
    Parse("{}}");
    EXPECT_EQ(TakeException(), "SyntaxError: JSON.parse - unexpected non-whitespace character at pos 2 of input");
    const std::string deep = std::string(200, '[') + std::string(200, ']');
    Parse(deep.c_str());
    EXPECT_EQ(TakeException().rfind("SyntaxError: JSON.parse - ", 0), 0u);
}

TEST_F(JsonObject, StringifyWritesTheSpacedForm)
{
    EXPECT_EQ(Stringify({Real(1)}), "1.000000");
    EXPECT_EQ(Stringify({Bool(true)}), "true");
    EXPECT_EQ(Stringify({Text("a/b")}), "\"a\\/b\"");
    ScriptValue empty;
    JS_NewPlainObject(&empty);
    EXPECT_EQ(Stringify({empty}), "{ }");
    const ScriptValue two = Parse("{\"a\":1,\"b\":2}");
    EXPECT_EQ(Stringify({two}), "{ \"a\": 1.000000, \"b\": 2.000000 }");
    EXPECT_EQ(Stringify({}), "null");
    EXPECT_EQ(Stringify({Undefined()}), "null");
    const ScriptValue back = Parse(Stringify({Parse("{\"x\":0.1234567}")}).c_str());
    EXPECT_EQ(Get(back, "x").real, 0.123457);
}

TEST_F(JsonObject, StringifyOfAnObjectThatHoldsItselfThrows)
{
    ScriptValue self;
    TBObjectBase* object = JS_NewPlainObject(&self);
    object->AddValue("me", &self, JS_PROP_ALL);
    Stringify({self});
    EXPECT_EQ(TakeException(), "TypeError: NoMessage");
}
