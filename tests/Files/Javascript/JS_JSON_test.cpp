// The JSON object of a load with the object runtime: parse with the exact text length and its
// two errors, key order, the value kinds it makes, and stringify's text form and cycles.
#include <gtest/gtest.h>

#include <json-c/json.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "Files/Javascript/JS_ObjectJson.h"
#include "Files/Javascript/JS_Standard.h"
#include "Files/Support/Support_Data_Structures.h"
#include "Files/Support/Support_Json.h"
#include "tests/support/TestStandardObjects.h"

void JS_JSONToValue(json_object* object, ScriptValue* out);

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

TEST_F(JsonObject, ParseOfAnArgumentWithoutATextThrowsATypeError)
{
    const ScriptValue noText = Call(Member("Object", "create"), nullptr, {Null()});
    const ScriptValue r = Call(Member("JSON", "parse"), nullptr, {noText});
    EXPECT_EQ(TakeException(), "TypeError: Could not convert JSON.parse argument to string before parsing");
    EXPECT_TRUE(r.Is(ValueKind::Undefined)) << r.kind;
    // No argument parses the text of undefined, which is no document.
    Call(Member("JSON", "parse"), nullptr, {});
    EXPECT_EQ(TakeException().rfind("SyntaxError: JSON.parse - ", 0), 0u);
}

TEST_F(JsonObject, ParseTakesTheWholeTextANulByteIncluded)
{
    // The tokener is given every byte of the text: it stops at a NUL byte, short of the end.
    const struct
    {
        std::string text;
        const char* error;
    } rows[] = {
        {std::string("[1]\0x", 5),
         "SyntaxError: JSON.parse - unexpected non-whitespace character at pos 3 of input"},
        {std::string("1 \0", 3),
         "SyntaxError: JSON.parse - unexpected non-whitespace character at pos 2 of input"},
        {std::string("\"a\0b\"", 5),
         "SyntaxError: JSON.parse - unexpected non-whitespace character at pos 3 of input"},
    };
    for (const auto& row : rows)
    {
        ScriptValue text;
        ScriptValue_MakeStringLen(&text, row.text.data(), row.text.size());
        Call(Member("JSON", "parse"), nullptr, {text});
        ScriptValue_Release(&text);
        EXPECT_EQ(TakeException(), row.error) << row.text.size();
    }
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

// JSON.stringify writes the text straight from the values: the same text, member for member,
// as building the json-c objects of the value and writing those, and the same objects cut
// short, over nesting, escapes, the value kinds, holes, hidden and repeated names, a String
// object's index names, data structures inside script objects and objects that hold themselves.
TEST_F(JsonObject, StringifyWritesWhatTheJsonCFormOfTheValueWrites)
{
    std::vector<std::pair<std::string, ScriptValue>> cases;
    cases.emplace_back(
        "parsed document",
        Parse("{\"id\":3,\"name\":\"q \\\"x\\\" / \\\\ \\n\\t\\b\\r \\u0001 \\u00e9\",\"tags\":[\"a\",[],{}],"
              "\"n\":null,\"t\":true,\"f\":1.25,\"neg\":-0.5,\"big\":123456789012,\"tiny\":1e-9,"
              "\"deep\":{\"a\":{\"b\":[1,[2,[3]]]}}}"));

    // Records that share their names, some of which need escapes, at several depths, with a
    // name longer than the ones kept quoted.
    std::string records = "[";
    const std::string longName(80, 'n');
    for (int i = 0; i < 40; ++i)
        records += std::string(i ? "," : "") + "{\"a\\\"b\":" + std::to_string(i) + ",\"c/d\":{\"a\\\"b\":[" +
                   std::to_string(i) + "],\"e\\\\f\":\"x\"},\"" + longName + "\":" + std::to_string(i % 3) +
                   ",\"plain\":true}";
    cases.emplace_back("records sharing names", Parse((records + "]").c_str()));

    // Named properties of every kind, one not enumerable, internal and deleted names.
    ScriptValue kinds;
    TBObjectBase* object = JS_NewPlainObject(&kinds);
    ScriptValue v;
    ScriptValue_SetInt32(&v, -7);
    object->AddValue("int32", &v, JS_PROP_ALL);
    ScriptValue_SetInt64(&v, 1ll << 40);
    object->AddValue("int64", &v, JS_PROP_ALL);
    object->AddValue("yes", &(v = Bool(true)), JS_PROP_ALL);
    object->AddValue("no", &(v = Bool(false)), JS_PROP_ALL);
    object->AddValue("undefined", &(v = Undefined()), JS_PROP_ALL);
    object->AddValue("null", &(v = Null()), JS_PROP_ALL);
    object->AddReal("negative zero", -0.0, JS_PROP_ALL);
    object->AddReal("third", 1.0 / 3.0, JS_PROP_ALL);
    object->AddReal("large", 1e300, JS_PROP_ALL);
    object->AddReal("nan", JS_NaN(), JS_PROP_ALL);
    object->AddReal("hidden", 1, JS_PROP_WRITABLE | JS_PROP_CONFIGURABLE);
    object->AddReal("[[Internal]]", 2, JS_PROP_ALL);
    object->AddReal("[[", 3, JS_PROP_ALL);
    object->AddReal("gone", 4, JS_PROP_ALL);
    ScriptValue deleted;
    JS_DefaultDelete(object, &deleted, "gone", false);
    object->AddValue("text", &(v = Text("caf\xC3\xA9 \x7F\x1F")), JS_PROP_ALL);
    cases.emplace_back("value kinds", kinds);

    // An Array with holes and a named property, and a String object whose indices come from
    // its own lookup.
    ScriptValue holes = New(Global("Array"), {Real(5)});
    ScriptValue key = Real(1);
    JS_SetIndexed(&holes, &key, &(v = Text("one")));
    key = Real(3);
    JS_SetIndexed(&holes, &key, &kinds);
    JS_Put(holes.obj, &(v = Real(9)), "extra", false);
    cases.emplace_back("array with holes", holes);
    cases.emplace_back("string object", New(Global("String"), {Text("ab\xD0\x9F")}));

    // Two registry numbers of one name: the object has a cell under each, json-c one member
    // (with few names and with many).
    const int32_t first = Code_Variable_InstanceCount() + 3;
    Code_Variable_Bind("twin_name", VARIABLE_SCOPE_INSTANCE, first);
    Code_Variable_Bind("twin_name", VARIABLE_SCOPE_INSTANCE, first + 1);
    for (int extra : {0, 12})
    {
        ScriptValue twins;
        TBObjectBase* twinObject = JS_NewPlainObject(&twins);
        twinObject->AddReal("before", 1, JS_PROP_ALL);
        for (int32_t number : {first, first + 1})
        {
            ScriptValue* cell = twinObject->GetVarRef(number);
            ScriptValue_SetReal(cell, number);
            cell->flags = JS_PROP_ALL;
        }
        for (int i = 0; i < extra; ++i)
            twinObject->AddReal(("extra" + std::to_string(i)).c_str(), i, JS_PROP_ALL);
        twinObject->AddReal("after", 2, JS_PROP_ALL);
        cases.emplace_back("repeated name among " + std::to_string(extra + 4), twins);
    }

    // A data structure inside a script object and a script object that holds itself.
    ScriptValue holder;
    TBObjectBase* holderObject = JS_NewPlainObject(&holder);
    ScriptValue map;
    ScriptValue_SetReal(&map, JSON_DecodeText("{\"inner\":{\"list\":[1,\"two\"]}}"));
    map.kind = DS_MARK_MAP;
    holderObject->AddValue("map", &map, JS_PROP_ALL);
    holderObject->AddValue("self", &holder, JS_PROP_ALL);
    cases.emplace_back("map and self", holder);
    cases.emplace_back("array", ArrayOf({Real(1), Text("x"), holder, kinds}));

    for (const auto& [label, value] : cases)
    {
        SCOPED_TRACE(label);
        const int64_t before = JS_ObjectToJSON_CutShortCount();
        json_object* built = JSON_FromValue(&value);
        const std::string expected = JSON_ToText(built);
        json_object_put(built);
        const int64_t cutByBuilding = JS_ObjectToJSON_CutShortCount() - before;
        std::string written;
        JSON_AppendValueText(&written, &value);
        EXPECT_EQ(written, expected);
        EXPECT_EQ(JS_ObjectToJSON_CutShortCount() - before, 2 * cutByBuilding);
        if (cutByBuilding == 0)
        {
            EXPECT_EQ(Stringify({value}), expected);
            EXPECT_EQ(TakeException(), "");
        }
        else
        {
            Stringify({value});
            EXPECT_EQ(TakeException(), "TypeError: NoMessage");
        }
    }
    Ds_DestroyNested(&map);
}

// Numbers are written as "%lf" writes them, whole numbers of 64ths (which have exact short
// decimals) as well as every other real.
TEST_F(JsonObject, StringifyWritesNumbersWithSixDecimalsAsPrintfDoes)
{
    const double numbers[] = {0.0,
                              -0.0,
                              1.0,
                              -1.0,
                              0.5,
                              1.0 / 64,
                              -1.0 / 64,
                              3.0 / 64,
                              12345.015625,
                              -98765.984375,
                              1.0 / 128,
                              0.1,
                              -0.1,
                              1.0 / 3,
                              2.5e-7,
                              4.9999995e-7,
                              1099511627775.984375,
                              1099511627776.0,
                              -1099511627776.5,
                              9007199254740993.0,
                              1e300,
                              -1e-300,
                              4294967296.0,
                              123456789.125};
    for (double d : numbers)
    {
        char expected[512];
        std::snprintf(expected, sizeof expected, "%lf", d);
        EXPECT_EQ(Stringify({Real(d)}), expected) << d;
    }
}

namespace
{
// A text in double quotes escaped byte by byte: the short escapes of backspace, tab, line
// feed, carriage return, quote, slash and backslash, \u00xx for the other control bytes, and
// every other byte as it is.
std::string QuotedByteByByte(const std::string& text)
{
    std::string out = "\"";
    for (const char ch : text)
    {
        const auto c = static_cast<unsigned char>(ch);
        switch (c)
        {
        case '\b': out += "\\b"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '"': out += "\\\""; break;
        case '/': out += "\\/"; break;
        case '\\': out += "\\\\"; break;
        default:
            if (c < 32)
            {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", c);
                out += escape;
            }
            else
                out += ch;
        }
    }
    return out + "\"";
}
} // namespace

// Texts are written with their escapes wherever the bytes to escape lie: each kind of byte
// to escape (and the bytes beside them in value, which need none) at every position of texts
// from one byte to a few 16-byte blocks long, two of them in one block, and long texts with
// and without escapes, as a member name and as a value.
TEST_F(JsonObject, StringifyEscapesBytesAtEveryPositionOfALongText)
{
    const char marks[] = {'"', '/', '\\', '\b', '\t', '\n', '\f', '\r', '\x01', '\x1f', '\x7f', ' ', '!', '#',
                          '.', '0', '[', ']', '\x80', '\xff'};
    for (const size_t length : {1, 2, 15, 16, 17, 31, 32, 33, 47, 48, 49})
        for (const char mark : marks)
            for (size_t at = 0; at < length; ++at)
            {
                std::string text(length, 'x');
                text[at] = mark;
                SCOPED_TRACE(testing::Message() << "length " << length << ", byte " << static_cast<int>(mark)
                                                << " at " << at);
                EXPECT_EQ(Stringify({Text(text.c_str())}), QuotedByteByByte(text));
                // With a second one later in the same block or the next.
                text[(at + 5) % length] = '"';
                EXPECT_EQ(Stringify({Text(text.c_str())}), QuotedByteByByte(text));
            }

    std::string plain, escaped;
    for (int i = 0; i < 5000; ++i)
    {
        plain += static_cast<char>('a' + i % 26);
        escaped += i % 37 == 0 ? '\n' : i % 101 == 0 ? '\\' : i % 53 == 0 ? '\x02' : static_cast<char>('A' + i % 26);
    }
    for (const std::string* text : {&plain, &escaped})
    {
        EXPECT_EQ(Stringify({Text(text->c_str())}), QuotedByteByByte(*text));
        ScriptValue holder;
        TBObjectBase* object = JS_NewPlainObject(&holder);
        object->AddString(text->c_str(), text->c_str(), JS_PROP_ALL);
        EXPECT_EQ(Stringify({holder}), "{ " + QuotedByteByByte(*text) + ": " + QuotedByteByByte(*text) + " }");
    }
}

// Whole numbers of each integer kind are written in decimal as printf writes them, and the
// words of the two booleans, each alone and among an object's members.
TEST_F(JsonObject, StringifyWritesIntegersAndBooleansAsTheirText)
{
    for (const int64_t n : {int64_t{0}, int64_t{-1}, int64_t{7}, int64_t{INT32_MIN}, int64_t{INT32_MAX},
                            int64_t{1} << 40, -(int64_t{1} << 53) - 1, int64_t{INT64_MIN}, int64_t{INT64_MAX}})
    {
        char expected[32];
        std::snprintf(expected, sizeof expected, "%" PRId64, n);
        ScriptValue v;
        if (n >= INT32_MIN && n <= INT32_MAX)
        {
            ScriptValue_SetInt32(&v, static_cast<int32_t>(n));
            EXPECT_EQ(Stringify({v}), expected) << "int32 " << n;
        }
        ScriptValue_SetInt64(&v, n);
        EXPECT_EQ(Stringify({v}), expected) << "int64 " << n;
        ScriptValue holder;
        JS_NewPlainObject(&holder)->AddValue("n", &v, JS_PROP_ALL);
        EXPECT_EQ(Stringify({holder}), std::string("{ \"n\": ") + expected + " }") << n;
    }
    EXPECT_EQ(Stringify({Bool(false)}), "false");
    ScriptValue holder;
    ScriptValue no = Bool(false);
    JS_NewPlainObject(&holder)->AddValue("b", &no, JS_PROP_ALL);
    EXPECT_EQ(Stringify({holder}), "{ \"b\": false }");
}

// One text after another: each call's text is its own, whatever the calls before it wrote or
// whether they threw.
TEST_F(JsonObject, StringifyTextsDoNotCarryOverFromCallToCall)
{
    const std::string longText(100000, 'q');
    EXPECT_EQ(Stringify({Text(longText.c_str())}), "\"" + longText + "\"");
    EXPECT_EQ(Stringify({Real(1)}), "1.000000");
    ScriptValue self;
    JS_NewPlainObject(&self)->AddValue("me", &self, JS_PROP_ALL);
    Stringify({ArrayOf({Text(longText.c_str()), self})});
    EXPECT_EQ(TakeException(), "TypeError: NoMessage");
    EXPECT_EQ(Stringify({Text("a")}), "\"a\"");
    EXPECT_EQ(Stringify({}), "null");
}

namespace
{
// A text that tells two values apart by kind and exact contents: reals by their bits, texts
// by their bytes, arrays element by element and objects key by key in enumeration order.
class JsonParseShapes : public JsonObject
{
  protected:
    std::string Shape(const ScriptValue& v)
    {
        char number[64];
        if (v.Is(ValueKind::Real))
        {
            std::snprintf(number, sizeof number, "r%a", v.real);
            return number;
        }
        if (v.Is(ValueKind::Undefined)) return "u";
        if (v.Is(ValueKind::String))
            return "s" + std::to_string(v.str->length) + ":" + std::string(v.str->text, v.str->length);
        if (JS_IsArray(&v))
        {
            std::string out = "[";
            for (int i = 0; i < static_cast<int>(LengthOf(v)); ++i)
                out += Shape(Element(v, i)) + ",";
            return out + "]";
        }
        if (v.Is(ValueKind::Object))
        {
            const ScriptValue keys = Call(Member("Object", "keys"), nullptr, {v});
            std::string out = "{";
            for (int i = 0; i < static_cast<int>(LengthOf(keys)); ++i)
            {
                const std::string key = TextOf(Element(keys, i));
                out += key + "=" + Shape(Get(v, key.c_str())) + ";";
            }
            return out + "}";
        }
        return "?";
    }
    // The value the conversion of json-c's own tree of the text makes ("" when json-c does not
    // read the whole text).
    std::string TreeShape(const std::string& text)
    {
        json_tokener* tokener = json_tokener_new();
        json_object* tree = json_tokener_parse_ex(tokener, text.c_str(), static_cast<int>(text.size()));
        const bool whole = json_tokener_get_error(tokener) == json_tokener_success &&
                           json_tokener_get_parse_end(tokener) == text.size();
        json_tokener_free(tokener);
        std::string shape;
        if (whole)
        {
            ScriptValue converted;
            ScriptValue_SetUndefined(&converted);
            JS_JSONToValue(tree, &converted);
            shape = Shape(converted);
            ScriptValue_Release(&converted);
        }
        json_object_put(tree);
        return shape;
    }
};
} // namespace

// Documents in the plain form are read without json-c's tree; every document, plain or not,
// gives the values the conversion of json-c's tree gives: numbers at the edges of the 64-bit
// integers and of the reals, escapes, raw bytes, repeated keys, blanks, nesting, and the
// texts the tokener alone reads (other words' cases, comments, single quotes, trailing
// commas, lone surrogates, \u0000, large integers, overflowing reals, deep nesting).
TEST_F(JsonParseShapes, ParseGivesWhatTheConversionOfTheTokenersTreeGives)
{
    const std::string deep = std::string(24, '[') + "1" + std::string(24, ']');
    const std::string deeper = std::string(25, '[') + "1" + std::string(25, ']');
    const std::string documents[] = {
        "[]",
        " { } ",
        "[1,-1,0,-0,123456789012345678,-123456789012345678,9007199254740993]",
        "[0.1,-0.0,1.5e3,1E-5,2e+2,4.9e-324,1.7976931348623157e308,123456789.125,1e22]",
        "[\"\",\"a\\\"b\\\\c\\/d\\b\\f\\n\\r\\t\",\"\\u0041\\u00e9\\u4E2D\\uffff\",\"\xc3\xa9 \xff\"]",
        "[\"\\u07ff\\u0800\"]", // the last two-byte and the first three-byte characters
        "{\"a\":1,\"b\":{\"a\":[true,false,null]},\"a\":2,\"\":\"empty\",\"\\u00e9\":3}",
        "\n\t[ 1 ,\r\n 2 , [ ] , { \"k\" : [ { } ] } ]\n ",
        "{\"id\":7,\"name\":\"item 7\",\"tags\":[\"a\",\"b\",\"c\"],\"score\":7.5,\"on\":true}",
        deep,
        // Read by the tokener alone.
        deeper,
        "[TRUE,False,NULL]",
        "[1,2,]",
        "{\"a\":1,}",
        "['single']",
        "[1 /* note */, 2] // end",
        "[\"\\ud83d\\ude00\",\"\\ud800\"]",
        "[\"a\\u0000b\"]",
        "[12345678901234567890,-12345678901234567890,1234567890123456789]",
        "[9999999999999999999,-9999999999999999999]",
        "[1e400,-1e400]",
        "[NaN,Infinity,-Infinity]",
        "[01,1.,.5]",
        "[\"tab\tin text\"]",
        "\v[1]\f",
        // Escapes the plain form refuses: a \u with a digit that is no hex digit, with three
        // digits before the end of the text, and a letter that is no escape.
        "[\"\\u00G1\"]",
        "[\"\\u00e\"]",
        "[\"\\u12",
        "[\"\\q\"]",
        "[\"a\\",
    };
    for (const std::string& document : documents)
    {
        const std::string expected = TreeShape(document);
        const ScriptValue parsed = Parse(document.c_str());
        const std::string thrown = TakeException();
        if (expected.empty())
            EXPECT_EQ(thrown.rfind("SyntaxError: JSON.parse - ", 0), 0u) << document;
        else
        {
            EXPECT_EQ(thrown, "") << document;
            EXPECT_EQ(Shape(parsed), expected) << document;
        }
    }
}

// Texts that the plain form almost takes keep the tokener's errors and their positions.
TEST_F(JsonParseShapes, TextsAfterThePlainFormKeepTheTokenersErrors)
{
    const std::pair<const char*, const char*> cases[] = {
        {"[1] [2]", "SyntaxError: JSON.parse - unexpected non-whitespace character at pos 4 of input"},
        {"{\"a\":1}x", "SyntaxError: JSON.parse - unexpected non-whitespace character at pos 7 of input"},
        {"[1,2", "SyntaxError: JSON.parse - error parsing input data"},
        {"{\"a\" 1}", "SyntaxError: JSON.parse - unexpected non-whitespace character at pos 5 of input"},
        {"[\"open]", "SyntaxError: JSON.parse - error parsing input data"},
    };
    for (const auto& [text, message] : cases)
    {
        Parse(text);
        EXPECT_EQ(TakeException(), message) << text;
    }
}
