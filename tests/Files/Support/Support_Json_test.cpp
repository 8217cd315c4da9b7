// json_encode and json_decode through the built-in table, with the text form they write.
#include <gtest/gtest.h>

#include <json-c/json.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Function/Function_Data_Structures.h"
#include "Files/Function/Function_File.h"
#include "Files/Function/Function_Math.h"
#include "Files/Javascript/JS_Object.h"
#include "Files/Javascript/Javascript_Function.h"
#include "Files/Support/Support_Data_Structures.h"
#include "Files/Support/Support_Json.h"
#include "Platform/MemoryManager.h"
#include "tests/support/TestAsmBytecode.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestScriptObjects.h"
#include "tests/support/TestValues.h"

using namespace testvalues;
using testbuiltins::CallBuiltin;
using testbuiltins::CallReal;
using testbuiltins::CallText;

namespace
{
class JsonBuiltins : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        Function_Data_Structures_Register();
        Function_File_Register();
    }
    void TearDown() override
    {
        DS_FreeAll();
        Function_Clear();
    }

    double Decode(const char* text) { return CallReal("json_decode", {Str(text)}); }
    std::string Encode(double map) { return CallText("json_encode", {Real(map)}); }
    ScriptValue Find(double map, const char* key) { return CallBuiltin("ds_map_find_value", {Real(map), Str(key)}); }
    // The stored value itself, marks included.
    const ScriptValue* Stored(double map, const char* key)
    {
        ScriptValue k = Str(key);
        CDS_MapEntry* entry = DsMap_Get(static_cast<int32_t>(map))->Find(&k);
        ScriptValue_Release(&k);
        return entry ? &entry->value : nullptr;
    }

    RuntimeErrorTrap trap;
};
} // namespace

TEST_F(JsonBuiltins, ObjectsBecomeMapsAndArraysMarkedLists)
{
    const double map = Decode("{ \"a\" : [1, 2], \"n\" : null, \"t\" : true, \"f\" : false, \"o\" : { \"s\" : \"x\" } }");
    ASSERT_GE(map, 0.0);
    const ScriptValue* a = Stored(map, "a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->kind, DS_MARK_LIST);
    CDS_List* list = DsList_Get(static_cast<int32_t>(a->real));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->Size(), 2);
    EXPECT_EQ(list->GetItem(0)->real, 1.0);
    EXPECT_EQ(list->GetItem(1)->real, 2.0);
    EXPECT_TRUE(Find(map, "n").Is(ValueKind::Undefined));
    EXPECT_EQ(Find(map, "t").real, 1.0);
    EXPECT_EQ(Find(map, "f").real, 0.0);
    const ScriptValue* o = Stored(map, "o");
    EXPECT_EQ(o->kind, DS_MARK_MAP);
    EXPECT_EQ(CallText("ds_map_find_value", {Real(o->real), Str("s")}), "x");
    // The decoded map owns what it holds.
    CallBuiltin("ds_map_destroy", {Real(map)});
    EXPECT_EQ(DsMap_CountLive(), 0);
    EXPECT_EQ(DsList_CountLive(), 0);
}

TEST_F(JsonBuiltins, TextsThatAreNotObjectsGoUnderDefault)
{
    struct Case
    {
        const char* text;
        const char* expected; // the text of "default"; null: a list of two
    };
    const Case cases[] = {
        {"hello", "hello"},
        {"  [1, \"b\"]  ", nullptr},
        {"\xEF\xBB\xBF{ \"default\" : \"bom\" }", "bom"},
        {"\xEF\xBB\xBF[1, \"b\"]", nullptr}, // the mark is skipped before the text is wrapped
        {"{} x", "{} x"}, // an object only when its last character closes it
        {"[not closed", "[not closed"}, // an array only when its last character closes it
    };
    for (const Case& c : cases)
    {
        const double map = Decode(c.text);
        ASSERT_GE(map, 0.0) << c.text;
        if (c.expected)
        {
            EXPECT_EQ(CallText("ds_map_find_value", {Real(map), Str("default")}), c.expected);
            continue;
        }
        const ScriptValue* list = Stored(map, "default");
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->kind, DS_MARK_LIST);
        EXPECT_EQ(CallReal("ds_list_size", {Real(list->real)}), 2.0);
    }
    const double number = CallReal("json_decode", {Real(5)});
    EXPECT_EQ(CallText("ds_map_find_value", {Real(number), Str("default")}), "5.00");
    // Texts that parse neither as they are nor as a string.
    EXPECT_EQ(Decode("say \"hi\" there"), -1.0);
    EXPECT_EQ(Decode("{ \"a\" : "), -1.0);
}

TEST_F(JsonBuiltins, EncodingWritesTheClassicSpacedText)
{
    const double empty = CallReal("ds_map_create", {});
    EXPECT_EQ(Encode(empty), "{ }");
    EXPECT_EQ(Encode(99), "");
    EXPECT_EQ(Encode(-1), "");

    const double map = CallReal("ds_map_create", {});
    ScriptValue grid = Kind(ValueKind::Array);
    grid.arr = ValueArray_Create(&grid);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c)
        {
            ScriptValue v = Real(r * 2 + c);
            ValueArray_SetRowElement(&grid, &v, r, c);
        }
    CallBuiltin("ds_map_add", {Real(map), Str("g"), grid});
    ScriptValue_Release(&grid);
    EXPECT_EQ(Encode(map), "{ \"g\": [ 0.000000, 1.000000, 2.000000, 3.000000 ] }");

    const double keys = CallReal("ds_map_create", {});
    CallBuiltin("ds_map_add", {Real(keys), Real(3), Bool(true)});
    EXPECT_EQ(Encode(keys), "{ \"3\": true }");
    CallBuiltin("ds_map_delete", {Real(keys), Real(3)});
    CallBuiltin("ds_map_add", {Real(keys), Real(2.5), Undefined()});
    EXPECT_EQ(Encode(keys), "{ \"2.50\": null }");

    const double text = CallReal("ds_map_create", {});
    CallBuiltin("ds_map_add", {Real(text), Str("s"), Str("q\"/\\\b\t\n\r\x01\x7f\xC3\xA9")});
    EXPECT_EQ(Encode(text), "{ \"s\": \"q\\\"\\/\\\\\\b\\t\\n\\r\\u0001\x7f\xC3\xA9\" }");
    const double back = Decode(Encode(text).c_str());
    EXPECT_EQ(CallText("ds_map_find_value", {Real(back), Str("s")}), "q\"/\\\b\t\n\r\x01\x7f\xC3\xA9");
}

TEST_F(JsonBuiltins, IntegersKeepAllSixtyFourBitsAndNonFiniteRealsReadBack)
{
    const double map = CallReal("ds_map_create", {});
    CallBuiltin("ds_map_add", {Real(map), Str("i"), Int64(int64_t{1} << 40)});
    EXPECT_EQ(Encode(map), "{ \"i\": 1099511627776 }");
    EXPECT_EQ(CallReal("ds_map_find_value", {Real(Decode(Encode(map).c_str())), Str("i")}), 1099511627776.0);

    const double reals = CallReal("ds_map_create", {});
    CallBuiltin("ds_map_add", {Real(reals), Str("n"), Real(std::nan(""))});
    CallBuiltin("ds_map_add", {Real(reals), Str("p"), Real(INFINITY)});
    CallBuiltin("ds_map_add", {Real(reals), Str("m"), Real(-INFINITY)});
    const std::string text = Encode(reals);
    EXPECT_NE(text.find("NaN"), std::string::npos) << text;
    EXPECT_NE(text.find("\"p\": Infinity"), std::string::npos) << text;
    EXPECT_NE(text.find("\"m\": -Infinity"), std::string::npos) << text;
    const double back = Decode(text.c_str());
    ASSERT_GE(back, 0.0) << text;
    EXPECT_TRUE(std::isnan(CallReal("ds_map_find_value", {Real(back), Str("n")})));
    EXPECT_EQ(CallReal("ds_map_find_value", {Real(back), Str("p")}), INFINITY);
    EXPECT_EQ(CallReal("ds_map_find_value", {Real(back), Str("m")}), -INFINITY);
}

TEST_F(JsonBuiltins, AMapThatHoldsItselfWritesTheRepeatedMemberAsNull)
{
    const double map = CallReal("ds_map_create", {});
    CallBuiltin("ds_map_add_map", {Real(map), Str("self"), Real(map)});
    EXPECT_EQ(Encode(map), "{ \"self\": null }");
    const double other = CallReal("ds_map_create", {});
    const double list = CallReal("ds_list_create", {});
    CallBuiltin("ds_list_add", {Real(list), Real(other)});
    CallBuiltin("ds_list_mark_as_map", {Real(list), Real(0)});
    CallBuiltin("ds_map_add_list", {Real(other), Str("l"), Real(list)});
    EXPECT_EQ(Encode(other), "{ \"l\": [ null ] }");
    // A map reached twice side by side is no cycle: both members are written.
    const double inner = CallReal("ds_map_create", {});
    const double twice = CallReal("ds_list_create", {});
    CallBuiltin("ds_list_add", {Real(twice), Real(inner), Real(inner)});
    CallBuiltin("ds_list_mark_as_map", {Real(twice), Real(0)});
    CallBuiltin("ds_list_mark_as_map", {Real(twice), Real(1)});
    const double holder = CallReal("ds_map_create", {});
    CallBuiltin("ds_map_add_list", {Real(holder), Str("t"), Real(twice)});
    EXPECT_EQ(Encode(holder), "{ \"t\": [ { }, { } ] }");
    // Destroying what holds itself ends.
    CallBuiltin("ds_map_destroy", {Real(map)});
    CallBuiltin("ds_map_destroy", {Real(other)});
    EXPECT_EQ(DsMap_Get(static_cast<int32_t>(map)), nullptr);
    EXPECT_EQ(DsList_Get(static_cast<int32_t>(list)), nullptr);
}

TEST_F(JsonBuiltins, NestingBeyondTheParsersDepthFails)
{
    const std::string arrays = std::string(40, '[') + std::string(40, ']');
    EXPECT_EQ(Decode(arrays.c_str()), -1.0);
    std::string objects;
    for (int i = 0; i < 40; ++i)
        objects += "{\"a\":";
    objects += "1" + std::string(40, '}');
    EXPECT_EQ(Decode(objects.c_str()), -1.0);
    const std::string shallow = std::string(20, '[') + std::string(20, ']');
    EXPECT_GE(Decode(shallow.c_str()), 0.0);
}

TEST_F(JsonBuiltins, AnObjectTooDeepToParseIsTriedAgainAsTheTextOfDefault)
{
    // Like any other text that does not parse: without a double quote in it, that string
    // parses.
    std::string quoted;
    for (int i = 0; i < 40; ++i)
        quoted += "{'a':";
    quoted += "1" + std::string(40, '}');
    const double kept = Decode(quoted.c_str());
    ASSERT_GE(kept, 0.0);
    EXPECT_EQ(CallText("ds_map_find_value", {Real(kept), Str("default")}), quoted);
    EXPECT_EQ(DsMap_Get(static_cast<int32_t>(kept))->Size(), 1);
}

TEST_F(JsonBuiltins, ArraysNestedBetweenScriptObjectsCountTowardsOneDepthLimit)
{
    // A map's member is a chain of script objects, each one's member arrays nested some levels
    // deep around the next object. The containers along the whole chain, the map included,
    // count towards the one limit of 512 (the array inside the 512th is written empty, and
    // nothing inside it), so json_encode of a chain nested hundreds of thousands deep ends.
    Function_Math_Register();
    struct Case
    {
        int objects;  // script objects in the chain
        int arrays;   // arrays nested around each next object (the last holds the real 1)
        int brackets; // arrays written
        int braces;   // the map and the objects written
    };
    const Case cases[] = {{3, 100, 300, 4}, {2, 300, 512, 3}, {600, 511, 512, 3}};
    for (const Case& c : cases)
    {
        ScriptValue chain = Real(1);
        for (int i = 0; i < c.objects; ++i)
        {
            ScriptValue arrays = testbuiltins::NestedArray(c.arrays, chain);
            ScriptValue_Release(&chain);
            JS_NewPlainObject(&chain)->AddValue("a", &arrays, JS_PROP_ALL);
            ScriptValue_Release(&arrays);
        }
        const double map = CallReal("ds_map_create", {});
        CallBuiltin("ds_map_add", {Real(map), Str("v"), chain});
        ScriptValue_Release(&chain);
        const std::string text = Encode(map);
        EXPECT_EQ(std::count(text.begin(), text.end(), '['), c.brackets) << c.objects;
        EXPECT_EQ(std::count(text.begin(), text.end(), '{'), c.braces) << c.objects;
        EXPECT_EQ(text.find("1.000000") != std::string::npos, c.brackets == c.objects * c.arrays)
            << c.objects;
        DS_FreeAll();
        TestScriptObjects_FreeAll();
    }
}

TEST_F(JsonBuiltins, SecureTextConversionsAddToAMapOrMakeOne)
{
    EXPECT_EQ(JSON_TextToMap("not json", -1), -1);
    const int32_t made = JSON_TextToMap("{ \"k\" : 1 }", -1);
    ASSERT_GE(made, 0);
    EXPECT_EQ(JSON_TextToMap("{ \"j\" : 2, \"k\" : 9 }", made), -1);
    EXPECT_EQ(DsMap_Get(made)->Size(), 2);
    EXPECT_EQ(CallReal("ds_map_find_value", {Real(made), Str("k")}), 1.0);
    // A member the map already holds keeps the map's value, and the map and list its value
    // was read into are destroyed with it.
    EXPECT_EQ(JSON_TextToMap("{ \"k\" : { \"x\" : [1, 2] } }", made), -1);
    EXPECT_EQ(CallReal("ds_map_find_value", {Real(made), Str("k")}), 1.0);
    EXPECT_EQ(DsMap_CountLive(), 1);
    EXPECT_EQ(DsList_CountLive(), 0);
    char* text = nullptr;
    JSON_MapToText(77, &text);
    EXPECT_EQ(text, nullptr);
    JSON_MapToText(made, &text);
    ASSERT_NE(text, nullptr);
    EXPECT_NE(std::string(text).find("\"j\": 2"), std::string::npos);
    MemoryManager::Free(text);
}

TEST_F(JsonBuiltins, TheTextWrittenStraightFromTheMapsIsTheTextOfTheirJsonObjects)
{
    const double map = Decode("{ \"a\" : [1, 2.5, \"x\", [ ], { }], \"b\" : { \"c\" : null, \"d\" : false } }");
    CallBuiltin("ds_map_add", {Real(map), Real(7), Int32(-3)});
    CallBuiltin("ds_map_add", {Real(map), Str("7"), Str("text key")}); // the same name as the real key 7
    CallBuiltin("ds_map_add", {Real(map), Str("n"), Real(std::nan(""))});
    CallBuiltin("ds_map_add_map", {Real(map), Str("self"), Real(map)});
    const double loop = CallReal("ds_list_create", {}); // a list that holds itself
    CallBuiltin("ds_list_add", {Real(loop), Real(loop)});
    CallBuiltin("ds_list_mark_as_list", {Real(loop), Real(0)});
    CallBuiltin("ds_map_add_list", {Real(map), Str("loop"), Real(loop)});
    json_object* object = JSON_FromMap(DsMap_Get(static_cast<int32_t>(map)));
    const std::string viaObjects = JSON_ToText(object);
    json_object_put(object);
    EXPECT_EQ(Encode(map), viaObjects);
    EXPECT_NE(viaObjects.find("\"self\": null"), std::string::npos);
    EXPECT_NE(viaObjects.find("\"loop\": [ null ]"), std::string::npos) << viaObjects;
    EXPECT_EQ(viaObjects.find("\"7\""), viaObjects.rfind("\"7\"")); // one member of that name
}

// Values JSON has no form of its own for: a pointer is written as the text of its address, an
// array as the list of its elements row after row, and a mark whose id is negative as null;
// the direct writer gives the text of the json-c objects for each.
TEST_F(JsonBuiltins, PointersArraysAndMarksOfNoIdAreWrittenAsTheirJsonObjectsAre)
{
    Function_Math_Register();
    const double map = CallReal("ds_map_create", {});
    ScriptValue pointer = CallBuiltin("ptr", {Real(0x1234)});
    CallBuiltin("ds_map_add", {Real(map), Str("p"), pointer});
    ScriptValue rows = Kind(ValueKind::Array);
    rows.arr = ValueArray_Create(&rows);
    ScriptValue one = Real(1), text = Str("t");
    ValueArray_SetRowElement(&rows, &one, 0, 0);
    ValueArray_SetRowElement(&rows, &text, 1, 1);
    ScriptValue_Release(&text);
    CallBuiltin("ds_map_add", {Real(map), Str("a"), rows});
    ScriptValue_Release(&rows);
    const double list = CallReal("ds_list_create", {});
    CallBuiltin("ds_list_add", {Real(list), Real(-1), Real(-1)});
    CallBuiltin("ds_list_mark_as_map", {Real(list), Real(0)});
    CallBuiltin("ds_list_mark_as_list", {Real(list), Real(1)});
    CallBuiltin("ds_map_add_list", {Real(map), Str("l"), Real(list)});
    const char* const members[] = {"\"p\": \"0x1234\"", "\"a\": [ 1.000000, 0.000000, \"t\" ]",
                                   "\"l\": [ null, null ]"};
    const std::string written = Encode(map);
    for (const char* member : members)
        EXPECT_NE(written.find(member), std::string::npos) << member << " in " << written;
    json_object* object = JSON_FromMap(DsMap_Get(static_cast<int32_t>(map)));
    EXPECT_EQ(JSON_ToText(object), written);
    json_object_put(object);
}

// The map's oldest text form inserts every record without looking for an equal key, so a map
// read from it can hold one text key twice: its JSON text has that member once, with the later
// value in the earlier place, as the map's JSON object has it.
TEST_F(JsonBuiltins, ATextKeyHeldTwiceIsWrittenAsOneMember)
{
    const double map = CallReal("ds_map_create", {});
    // "key" -> "value", then "key" -> "other", then "b" -> "v".
    CallBuiltin("ds_map_read", {Real(map), Str("3:6B6579:76616C7565,3:6B6579:6F74686572,3:62:76")});
    ASSERT_EQ(DsMap_Get(static_cast<int32_t>(map))->Size(), 3);
    json_object* object = JSON_FromMap(DsMap_Get(static_cast<int32_t>(map)));
    const std::string viaObjects = JSON_ToText(object);
    json_object_put(object);
    const std::string text = Encode(map);
    EXPECT_EQ(text, viaObjects);
    EXPECT_EQ(text.find("\"key\""), text.rfind("\"key\"")) << text;
    EXPECT_NE(text.find("\"b\": \"v\""), std::string::npos) << text;
    // A copy keeps both entries, and writes as the original does.
    const double copy = CallReal("ds_map_create", {});
    CallBuiltin("ds_map_copy", {Real(copy), Real(map)});
    EXPECT_EQ(Encode(copy), viaObjects);
}

namespace
{
// Everything a decoded map holds, nested structures and their ids included, with reals by
// their bits and strings by their bytes.
std::string JsonReaderDescribe(const ScriptValue* value);

std::string JsonReaderDescribeMap(int32_t id)
{
    const CDS_Map* map = DsMap_Get(id);
    if (!map) return "no map " + std::to_string(id);
    std::string out = "map " + std::to_string(id) + " {";
    map->ForEach(
        [&](const CDS_MapEntry* entry)
        { out += JsonReaderDescribe(&entry->key) + ": " + JsonReaderDescribe(&entry->value) + ", "; });
    return out + "}";
}

std::string JsonReaderDescribe(const ScriptValue* value)
{
    const int32_t id = Real_TruncToInt32(value->real);
    if (value->kind & DS_MARK_MAP) return JsonReaderDescribeMap(id);
    if (value->kind & DS_MARK_LIST)
    {
        CDS_List* list = DsList_Get(id);
        if (!list) return "no list " + std::to_string(id);
        std::string out = "list " + std::to_string(id) + " [";
        for (int32_t i = 0; i < list->Size(); ++i)
            out += JsonReaderDescribe(list->GetItem(i)) + ", ";
        return out + "]";
    }
    char bits[40];
    switch (value->Kind())
    {
    case ValueKind::Real:
        std::snprintf(bits, sizeof bits, "real %a", value->real);
        return bits;
    case ValueKind::String:
        return "string " + std::to_string(value->str ? value->str->length : 0) + " '" +
               std::string(value->str->text, value->str->length) + "'";
    default: return "kind " + std::to_string(value->kind);
    }
}

// The map json-c's objects give for the text, described, and the structures left behind.
std::string JsonReaderThroughJsonC(const char* text)
{
    const int32_t id = JSON_TextToMap(text, -1);
    std::string out = id < 0 ? "not parsed" : JsonReaderDescribeMap(id);
    DS_FreeAll();
    return out;
}
} // namespace

TEST_F(JsonBuiltins, ThePlainReaderGivesTheMapsOfJsonCsObjectsOrLeavesTheTextToIt)
{
    const std::string deepest = "{\"a\":" + std::string(15, '[') + "1" + std::string(15, ']') + "}";
    const std::string tooDeep = "{\"a\":" + std::string(16, '[') + "1" + std::string(16, ']') + "}";
    struct Case
    {
        std::string text;
        bool plain; // read by the plain reader rather than left to json-c
    };
    const Case cases[] = {
        {"{}", true},
        {" \t\r\n{ \"a\" : [1, 2], \"b\" : [ ] , \"c\":{ } } \n", true},
        {"{\"s\":\"plain\",\"e\":\"q\\\"b\\\\s\\/f\\bn\\nr\\rt\\tf\\f\",\"u\":\"\\u00e9\\u4E2d\\u0041\\u007f\"}", true},
        {"{\"raw\":\"caf\xc3\xa9 \xff\x80 \x7f\", \"\":\"empty name\", \"\\u00e9\":1}", true},
        {"{\"edges\":\"\\u007f\\u0080\\u07ff\\u0800\\uffff\"}", true},
        {"{\"i\":0,\"n\":-0,\"z\":-0.0,\"big\":123456789012345678,\"neg\":-123456789012345678}", true},
        {"{\"r\":1.5e3,\"R\":2.5E-3,\"x\":0.1,\"p\":1e+2,\"m\":-7.25,\"tiny\":4.9e-300}", true},
        {"{\"t\":true,\"f\":false,\"n\":null,\"l\":[null,true,false,\"x\",{\"k\":[[]]}]}", true},
        {"{\"a\":{\"b\":{\"c\":[[],{}]}},\"d\":[{\"e\":1},{\"e\":2}],\"z\":3}", true},
        {deepest, true},
        // Left to json-c, which reads these otherwise or not at all.
        {tooDeep, false},
        {"{\"a\":1,\"a\":{\"x\":2}}", false},
        {"{\"l\":[1,{\"m\":2}],\"a\":1,\"b\":[3],\"a\":2}", false},
        {"{\"b\":1234567890123456789}", false},
        {"{\"b\":-9223372036854775808}", false},
        {"{\"b\":99999999999999999999}", false},
        {"{\"a\":1e400}", false},
        {"{\"a\":NaN,\"b\":-Infinity}", false},
        {"{\"a\":TRUE}", false},
        {"{/* note */\"a\":1}", false},
        {"{'a':'single'}", false},
        {"{\"a\":[1,],}", false},
        {"{\"a\":01}", false},
        {"{\"a\":1.}", false},
        {"{\"a\":.5}", false},
        {"{\"a\":+1}", false},
        {"{\"a\":\"\\u0000x\"}", false},
        {"{\"a\":\"\\ud83d\\ude00\"}", false},
        {"{\"a\":\"tab\there\"}", false},
        {"{\"a\":\"\\x\"}", false},
        {"{\"a\":1} }", false},
        {"{\"a\" 1}", false},
        {"{\"a\":[1 2]}", false},
        {"{\"a\":\"unterminated}", false},
        {"\v{\"a\":1}", false},
    };
    for (const Case& c : cases)
    {
        const std::string expected = JsonReaderThroughJsonC(c.text.c_str());
        int32_t id = -1;
        EXPECT_EQ(JSON_ReadPlainObject(c.text.c_str(), &id), c.plain) << c.text;
        if (c.plain)
        {
            EXPECT_EQ(JsonReaderDescribeMap(id), expected) << c.text;
        }
        else
        {
            // Nothing is left of what the reader began.
            EXPECT_EQ(DsMap_CountLive(), 0) << c.text;
            EXPECT_EQ(DsList_CountLive(), 0) << c.text;
        }
        DS_FreeAll();
        // json_decode gives json-c's maps, with the same ids, either way.
        if (expected != "not parsed")
        {
            EXPECT_EQ(JsonReaderDescribeMap(static_cast<int32_t>(Decode(c.text.c_str()))), expected) << c.text;
        }
        DS_FreeAll();
    }
}

TEST_F(JsonBuiltins, ThePlainReaderSkipsAByteOrderMarkAsJsonDecodeDoes)
{
    const double map = Decode("\xEF\xBB\xBF{\"a\":\"b\"}");
    ASSERT_GE(map, 0.0);
    EXPECT_EQ(Encode(map), "{ \"a\": \"b\" }");
    int32_t id = -1;
    EXPECT_TRUE(JSON_ReadPlainObject("\xEF\xBB\xBF {\"a\":\"b\"}", &id));
    EXPECT_EQ(Encode(id), "{ \"a\": \"b\" }");
}

// Maps of many members, each holding nested maps and lists, texts, numbers, marks that name
// no map and a way back to the outer map, write the same text as their json-c objects (the
// missing map and the way back as null): around the count where a map's members stop being
// gathered on the stack, and well past the count where the members ahead are fetched down
// their nested structures.
TEST_F(JsonBuiltins, MapsOfManyNestedMembersWriteTheTextOfTheirJsonObjects)
{
    for (const int members : {15, 16, 17, 21, 22, 64})
    {
        SCOPED_TRACE(members);
        const double outer = CallReal("ds_map_create", {});
        const double gone = 100000.0; // no map has this id
        for (int i = 0; i < members; ++i)
        {
            const std::string key = "member" + std::to_string(i);
            switch (i % 5)
            {
            case 0:
            {
                const std::string text = "{ \"name\": \"n" + std::to_string(i) +
                                         "\", \"items\": [ 1, \"two\", [ 3.5, { \"deep\": \"x\\/y\" } ] ], "
                                         "\"where\": { \"x\": " +
                                         std::to_string(i) + ", \"room\": \"r\\n\" } }";
                CallBuiltin("ds_map_add_map", {Real(outer), Str(key.c_str()), Real(Decode(text.c_str()))});
                break;
            }
            case 1: CallBuiltin("ds_map_add", {Real(outer), Str(key.c_str()), Str("a \"quoted\" text")}); break;
            case 2: CallBuiltin("ds_map_add", {Real(outer), Str(key.c_str()), Real(i * 0.25)}); break;
            case 3:
            {
                // A list holding a map that is not there, the outer map and a map with a real key.
                const double list = CallReal("ds_list_create", {});
                const double keyed = CallReal("ds_map_create", {});
                CallBuiltin("ds_map_add", {Real(keyed), Real(3), Str("three")});
                CallBuiltin("ds_list_add", {Real(list), Real(gone), Real(outer), Real(keyed), Str("end")});
                for (int at = 0; at < 3; ++at)
                    CallBuiltin("ds_list_mark_as_map", {Real(list), Real(at)});
                CallBuiltin("ds_map_add_list", {Real(outer), Str(key.c_str()), Real(list)});
                break;
            }
            default:
            {
                // A map of more members than a small map gathers on the stack.
                const double wide = CallReal("ds_map_create", {});
                for (int k = 0; k < 20; ++k)
                    CallBuiltin("ds_map_add", {Real(wide), Str(("k" + std::to_string(k)).c_str()), Real(k)});
                CallBuiltin("ds_map_add_map", {Real(wide), Str("gone"), Real(gone)});
                CallBuiltin("ds_map_add_map", {Real(outer), Str(key.c_str()), Real(wide)});
            }
            }
        }
        json_object* object = JSON_FromMap(DsMap_Get(static_cast<int32_t>(outer)));
        const std::string viaObjects = JSON_ToText(object);
        json_object_put(object);
        const std::string written = Encode(outer);
        EXPECT_EQ(written, viaObjects);
        // Every member is there, the missing map and the way back written as null.
        for (int i = 0; i < members; ++i)
            EXPECT_NE(written.find("\"member" + std::to_string(i) + "\": "), std::string::npos) << i;
        EXPECT_NE(written.find("[ null, null, { \"3\": \"three\" }, \"end\" ]"), std::string::npos);
        EXPECT_NE(written.find("\"k19\": 19.000000"), std::string::npos);
        // A small map written after the large one, and the large one again, write their own
        // texts whatever room the text before them took.
        const double small = Decode("{ \"s\" : \"t\" }");
        EXPECT_EQ(Encode(small), "{ \"s\": \"t\" }");
        EXPECT_EQ(Encode(outer), written);
        DS_FreeAll();
    }
}

// A map key that is a script object has the text its toString gives, and that code may destroy
// what json_encode is writing (%M% the map encoded, which holds "l", the list %L%, which holds
// the map %N%, whose key the object is; %N% also holds "b"). The encode converts such keys
// with nothing being walked and then writes what is there, taking the texts they gave; each
// toString runs once (global.n counts its runs). Before, the encode went on through the
// destroyed structures.
TEST(JsonConversions, AKeyWhoseTextRunsCodeThatDestroysWhatIsEncodedWritesWhatIsLeft)
{
    const struct
    {
        const char* what;
        const char* destroy; // the toString's lines before it gives "k"
        const char* text;    // json_encode of %M%
        // The same in the other order of the two keys: an object key's place among a map's
        // keys follows its address.
        const char* swapped = nullptr;
    } cases[] = {
        {"nothing destroyed", "", "{ \"l\": [ { \"b\": 2.000000, \"k\": 1.000000 } ] }",
         "{ \"l\": [ { \"k\": 1.000000, \"b\": 2.000000 } ] }"},
        {"the map encoded destroyed", "push.d %M%\n    conv.d.v\n    call.i ds_map_destroy 1\n    popz.v", ""},
        {"the list that holds the map destroyed",
         "push.d %L%\n    conv.d.v\n    call.i ds_list_destroy 1\n    popz.v", "{ \"l\": null }"},
        {"the map whose key it is destroyed",
         "push.d %N%\n    conv.d.v\n    call.i ds_map_destroy 1\n    popz.v", "{ \"l\": [ null ] }"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each game load clears the built-in table that the next one resolves names through.
        int32_t id = -1;
        if (!Function_Find("@@throw@@", &id)) JS_RegisterCompilerBuiltins();
        if (!Function_Find("ds_map_create", &id)) Function_Data_Structures_Register();
        if (!Function_Find("json_encode", &id)) Function_File_Register();
        const double m = CallReal("ds_map_create", {});
        const double l = CallReal("ds_list_create", {});
        const double n = CallReal("ds_map_create", {});
        CallBuiltin("ds_map_add_list", {Real(m), Str("l"), Real(l)});
        CallBuiltin("ds_list_add", {Real(l), Real(n)});
        CallBuiltin("ds_list_mark_as_map", {Real(l), Real(0)});
        CallBuiltin("ds_map_add", {Real(n), Str("b"), Real(2)});
        std::string source = std::string(".code convert\n.script convert\n    push.v $n$ global\n    push.i 1\n"
                                         "    add.i.v\n    pop.v.v $n$ global\n    ") +
                             c.destroy +
                             "\n    push.s \"k\"\n    conv.s.v\n    ret.v\n.code main\n    push.d 0\n    conv.d.v\n"
                             "    pop.v.v $n$ global\n" +
                             CallLinesWithObject("ds_map_add", {"%N%", "OBJ", "1"}, "toString") +
                             "    popz.v\n    push.d %M%\n    conv.d.v\n    call.i json_encode 1\n    ret.v\n";
        source = ReplaceAll(ReplaceAll(ReplaceAll(source, "%M%", std::to_string(static_cast<int>(m))), "%L%",
                                       std::to_string(static_cast<int>(l))),
                            "%N%", std::to_string(static_cast<int>(n)));
        {
            TestBytecode bc(source);
            ASSERT_TRUE(bc.loaded) << bc.error;
            ScriptValue text = bc.Run("main");
            const std::string written = ScriptValue_GetStringText(&text) ? ScriptValue_GetStringText(&text) : "";
            if (c.swapped && written == c.swapped)
                SUCCEED();
            else
                EXPECT_EQ(written, c.text);
            ScriptValue_Release(&text);
            ScriptValue runs = bc.Global("n");
            EXPECT_EQ(runs.real, 1.0);
            ScriptValue_Release(&runs);
        }
        TestScriptObjects_FreeAll();
        DS_FreeAll();
    }
}

// One script object that is a key of two maps inside the map encoded has the text its toString
// gives in both, and that toString runs once (global.n counts its runs).
TEST(JsonConversions, AKeyMetInTwoMapsHasItsTextMadeOnce)
{
    int32_t id = -1;
    if (!Function_Find("@@throw@@", &id)) JS_RegisterCompilerBuiltins();
    if (!Function_Find("ds_map_create", &id)) Function_Data_Structures_Register();
    if (!Function_Find("json_encode", &id)) Function_File_Register();
    const double m = CallReal("ds_map_create", {});
    const double n = CallReal("ds_map_create", {});
    const double p = CallReal("ds_map_create", {});
    CallBuiltin("ds_map_add_map", {Real(m), Str("a"), Real(n)});
    CallBuiltin("ds_map_add_map", {Real(m), Str("b"), Real(p)});
    auto addKeyTo = [](double map)
    {
        return "    push.d 1\n    conv.d.v\n    push.v $o$ global\n    push.d " + std::to_string(static_cast<int>(map)) +
               "\n    conv.d.v\n    call.i ds_map_add 3\n    popz.v\n";
    };
    const std::string source =
        std::string(".code convert\n.script convert\n    push.v $n$ global\n    push.i 1\n"
                    "    add.i.v\n    pop.v.v $n$ global\n    push.s \"k\"\n    conv.s.v\n    ret.v\n"
                    ".code main\n    push.d 0\n    conv.d.v\n    pop.v.v $n$ global\n") +
        PushObjectWithMethod("toString") + "    pop.v.v $o$ global\n" + addKeyTo(n) + addKeyTo(p) + "    push.d " +
        std::to_string(static_cast<int>(m)) + "\n    conv.d.v\n    call.i json_encode 1\n    ret.v\n";
    {
        TestBytecode bc(source);
        ASSERT_TRUE(bc.loaded) << bc.error;
        ScriptValue text = bc.Run("main");
        const std::string written = ScriptValue_GetStringText(&text) ? ScriptValue_GetStringText(&text) : "";
        EXPECT_EQ(written, "{ \"b\": { \"k\": 1.000000 }, \"a\": { \"k\": 1.000000 } }"); // in bucket order
        ScriptValue_Release(&text);
        ScriptValue runs = bc.Global("n");
        EXPECT_EQ(runs.real, 1.0);
        ScriptValue_Release(&runs);
    }
    TestScriptObjects_FreeAll();
    DS_FreeAll();
}

// A key whose toString adds another such key to the map encoded gives the encode a new key to
// convert after every walk: the encode converts the new keys of eight walks (global.n counts
// the toString runs), then ends, writing the key still waiting as an empty name.
TEST(JsonConversions, KeysThatMakeNewKeysAreConvertedForEightWalksAndThenLeftUnnamed)
{
    int32_t id = -1;
    if (!Function_Find("@@throw@@", &id)) JS_RegisterCompilerBuiltins();
    if (!Function_Find("ds_map_create", &id)) Function_Data_Structures_Register();
    if (!Function_Find("json_encode", &id)) Function_File_Register();
    const double m = CallReal("ds_map_create", {});
    const std::string map = std::to_string(static_cast<int>(m));
    const std::string addKey = "    push.d 1\n    conv.d.v\n" + PushObjectWithMethod("toString") + "    push.d " + map +
                               "\n    conv.d.v\n    call.i ds_map_add 3\n    popz.v\n";
    const std::string source = std::string(".code convert\n.script convert\n    push.v $n$ global\n    push.i 1\n"
                                           "    add.i.v\n    pop.v.v $n$ global\n") +
                               addKey + "    push.s \"k\"\n    conv.s.v\n    ret.v\n.code main\n    push.d 0\n"
                                        "    conv.d.v\n    pop.v.v $n$ global\n" +
                               addKey + "    push.d " + map + "\n    conv.d.v\n    call.i json_encode 1\n    ret.v\n";
    {
        TestBytecode bc(source);
        ASSERT_TRUE(bc.loaded) << bc.error;
        ScriptValue text = bc.Run("main");
        const std::string written = ScriptValue_GetStringText(&text) ? ScriptValue_GetStringText(&text) : "";
        EXPECT_NE(written.find("\"k\": 1.000000"), std::string::npos) << written;
        EXPECT_NE(written.find("\"\": 1.000000"), std::string::npos) << written;
        ScriptValue_Release(&text);
        ScriptValue runs = bc.Global("n");
        EXPECT_EQ(runs.real, 8.0);
        ScriptValue_Release(&runs);
    }
    EXPECT_EQ(DsMap_Get(static_cast<int32_t>(m))->Size(), 9);
    TestScriptObjects_FreeAll();
    DS_FreeAll();
}
