// The JSON description of pondrel-pack: it writes the same file as the description in code.
#include "tools/gamedata/GameData_Json.h"

#include <gtest/gtest.h>

#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Main.h"
#include "Files/Runner/Runner_Form.h"
#include "Files/Script/Script_Main.h"
#include "Files/Timeline/Timeline_Main.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestGameData.h"

// Compares two routes to the same game data image. JSON text goes through Json_Parse into a
// JsonValue tree, GameData_ReadDescription turns that tree into a GameDataDescription, and
// GameData_Write produces the bytes. The expected bytes come from a description filled in by hand,
// so a member the reader loses or puts in the wrong place shows as a difference between images.
// The refusal tests stop at the first two stages and look at the error text instead. Parsing has
// to succeed before the tree is read.
TEST(GameDataJson, DescriptionWritesTheSameImageAsInCode)
{
    const char* text = R"({
      "general": {"version": 15, "projectName": "proj \u0416 \ud83d\ude00", "width": 640, "height": 360,
                  "flags": 32, "optionMask": "0xFFFFFFFF80000004", "roomOrder": [2, 0], "gameSpeed": 60},
      "codes": ["c0", {"name": "c1", "words": [1, 0, 4294967295], "locals": 2, "arguments": 1}],
      "functions": [{"name": "f", "places": [[1, 0]]}],
      "variables": {"globals": 1, "instances": 2, "locals": 2, "list": [{"name": "v", "scope": -1, "id": 0}]},
      "scripts": [{"name": "s", "code": 1}, null],
      "timelines": [{"name": "t", "moments": [{"time": 5, "actions": [0]}]}],
      "objects": [{"name": "o", "sprite": 3, "solid": true, "depth": -5, "parent": -1,
                   "physics": {"enabled": true, "vertices": [0, 0, 1.5, 2]},
                   "events": [{"type": 3, "subtype": 0, "actions": [0]}]}, null],
      "globalInit": [0], "gameEnd": [1],
      "chunks": [{"tag": "HELP", "hex": "00ff10"}, {"tag": "SOND", "records": ["0102", "03"]}]
    })";
    JsonValue root;
    std::string error;
    // ASSERT rather than EXPECT: after a failed parse there is no complete tree for the reader to
    // work on.
    ASSERT_TRUE(Json_Parse(text, &root, &error)) << error;
    GameDataDescription fromJson;
    ASSERT_TRUE(GameData_ReadDescription(root, &fromJson, &error)) << error;

    GameDataDescription d;
    d.general.projectName = "proj \u0416 \U0001F600"; // escapes of two and four UTF-8 bytes
    d.general.width = 640;
    d.general.height = 360;
    d.general.flags = 32;
    // This mask has 62 significant bits, more than a double can hold exactly, and the JSON gives
    // it as a hex string rather than a number.
    d.general.optionMask = 0xFFFFFFFF80000004ull;
    d.general.roomOrder = {2, 0};
    d.general.gameSpeed = 60;
    // A bare string in "codes" stands for an entry with only a name: no words, no locals, no
    // arguments. The last word of c1, 4294967295, is the largest 32-bit value and must not be
    // refused or turned negative.
    d.codes = {{"c0", {}, 0, 0}, {"c1", {1, 0, 0xFFFFFFFFu}, 2, 1}};
    d.functions = {{"f", {{1, 0}}}};
    // The JSON has no member for this switch, only the "variables" object itself; a description
    // built in code sets it by hand.
    d.writeVariables = true;
    d.globalCount = 1;
    d.instanceCount = 2;
    d.localCount = 2;
    d.variables = {{"v", -1, 0, {}}};
    // A null in the JSON list becomes an entry marked as not present instead of being dropped, so
    // entries after it would keep their index.
    d.scripts = {{true, "s", 1}, {false, "", 0}};
    d.timelines = {{true, "t", {{5, {0}}}}};
    GDObject o;
    o.name = "o";
    o.sprite = 3;
    o.solid = true;
    o.depth = -5;
    o.physics.enabled = true;
    o.physics.vertices = {0, 0, 1.5f, 2};
    o.events = {{3, 0, {0}}};
    // A default GDObject counts as present, so the second entry has to be marked absent afterwards
    // to match the null. The JSON also spells out "parent": -1, which the code leaves to the
    // default.
    d.objects = {o, {}};
    d.objects[1].present = false;
    d.globalInit = {0};
    d.gameEnd = {1};
    // A chunk takes one of two forms: raw bytes, where "00ff10" is three bytes, or a list of
    // records with the flag set. The two records differ in length, two bytes and one.
    d.chunks = {{"HELP", {0x00, 0xFF, 0x10}}, {"SOND", {}, true, {{0x01, 0x02}, {0x03}}}};
    // Only the written bytes are compared, so this covers what the writer puts into the image, not
    // a field it would ignore.
    EXPECT_EQ(GameData_Write(fromJson), GameData_Write(d));
}

// Runs broken inputs through both stages and looks for a piece of the error text. Syntax errors
// are placed by line number, wrong values by the path of the member, such as
// objects[0].events[0].type.
TEST(GameDataJson, MalformedTextAndDescriptionsAreRefusedWithAPlace)
{
    struct Case
    {
        const char* text;
        const char* message;
    } cases[] = {
        {"{\"general\": {\"version\": 300}}", "general.version"},
        {"{\"scripts\": [{\"name\": 5}]}", "scripts[0].name"},
        {"{\"objects\": [{\"events\": [{\"type\": 1.5}]}]}", "objects[0].events[0].type"},
        {"{\"chunks\": [{\"tag\": \"AB\", \"hex\": \"\"}]}", "chunks[0].tag"},
        {"{\"chunks\": [{\"tag\": \"SOND\", \"records\": [\"0\"]}]}", "chunks[0].records[0]"},
        {"{\"chunks\": [{\"tag\": \"SOND\", \"records\": [1]}]}", "chunks[0].records[0]"},
        {"{\"codes\": [", "line 1"},
        {"{\"a\": \"\\ud800\"}", "surrogate"},
        {"[1, 2] 3", "text after"},
        {"{\"a\": \"\\u12G4\"}", "line 1: bad \\u escape"},
        {"{\"a\": \"\\udc00\"}", "line 1: unpaired surrogate"},
        {"{\"a\": \"\\ud800\\u0041\"}", "line 1: unpaired surrogate"},
        {"{\"a\": \"\\q\"}", "line 1: bad escape"},
        {"{\"a\": \"abc", "line 1: unterminated string"},
        {"{\"a\": \"abc\\", "line 1: unterminated string"},
        {"{\"a\":\n [1\n 2]}", "line 3: expected ',' or ']'"},
        {"{\"a\": 1 \"b\": 2}", "line 1: expected ',' or '}'"},
        {"{\"variables\": {\"globals\": -1}}", "variables.globals: expected a whole number in range"},
        {"{\"variables\": {\"list\": [{\"id\": \"x\"}]}}", "variables.list[0].id: expected a whole number in range"},
        {"{\"scripts\": [5]}", "scripts[0]: expected an object or null"},
        {"{\"timelines\": [null, 5]}", "timelines[1]: expected an object or null"},
        {"{\"timelines\": [{\"moments\": [{\"time\": 1.5}]}]}", "timelines[0].moments[0].time: expected a whole number in range"},
        {"{\"objects\": [{\"name\": 5}]}", "objects[0].name: expected a string"},
        {"{\"objects\": [{\"physics\": {\"density\": \"x\"}}]}", "objects[0].physics.density: expected a number"},
        {"{\"codes\": [{\"words\": [1.5]}]}", "codes[0].words: expected a whole number in range"},
        {"{\"codes\": [\"c0\", 5]}", "codes[1]: expected a name or an object"},
        {"{\"gameEnd\": [0, \"x\"]}", "gameEnd[1]: expected a whole number in range"},
        {"{\"extensions\": [null, 5]}", "extensions[1]: expected an object or null"},
        {"{\"extensions\": [{\"second\": 5}]}", "extensions[0].second: expected a string"},
        {"{\"extensions\": [{\"files\": [{\"file\": 5}]}]}", "extensions[0].files[0].file: expected a string"},
        {"{\"chunks\": [{\"tag\": \"HELP\"}]}", "chunks[0]: expected {\"tag\", \"hex\"} or {\"tag\", \"records\"}"},
        {"{\"chunks\": [5]}", "chunks[0]: expected {\"tag\", \"hex\"} or {\"tag\", \"records\"}"},
        {"{\"chunks\": [{\"tag\": \"HELP\", \"hex\": \"0g\"}]}", "chunks[0].hex: expected hex digits"},
    };
    // Root, description and error are created anew for each row, so a message left by one row
    // cannot satisfy the next. The checks are EXPECTs, so one failing row does not hide the
    // others.
    for (const Case& c : cases)
    {
        JsonValue root;
        GameDataDescription d;
        std::string error;
        // The && keeps the reader from running on a tree that failed to parse, and leaves in error
        // the message of the stage that refused.
        bool ok = Json_Parse(c.text, &root, &error) && GameData_ReadDescription(root, &d, &error);
        EXPECT_FALSE(ok) << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.text << " -> " << error;
    }
}

// Each escape of a JSON string decodes to its bytes: the short escapes, and \u escapes of one,
// two, three and four UTF-8 bytes (a pair of surrogates), at the edges of each length.
TEST(GameDataJson, StringEscapesDecodeToTheirUtf8Bytes)
{
    const struct
    {
        const char* literal;
        // A std::string and not a char pointer, because the last row contains a zero byte and
        // needs its length of 3 given explicitly.
        std::string bytes;
    } cases[] = {
        {R"(\"\\\/)", "\"\\/"},
        {R"(\b\f\n\r\t)", "\b\f\n\r\t"},
        {R"(\u0041\u007a\u007F)", "Az\x7F"},
        {R"(\u0080\u07FF)", "\xC2\x80\xDF\xBF"},
        {R"(\u0800\u20AC\u20ac\uFFFF)", "\xE0\xA0\x80\xE2\x82\xAC\xE2\x82\xAC\xEF\xBF\xBF"},
        {R"(\uD800\uDC00\uDBFF\uDFFF)", "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"},
        {R"(a\u0000b)", std::string("a\0b", 3)},
    };
    for (const auto& c : cases)
    {
        // Adds the escape under test to a failure message below, since the same lines run for each
        // row.
        SCOPED_TRACE(c.literal);
        JsonValue root;
        std::string error;
        // The escape is set between the quotes of general.projectName, a member the reader copies
        // into the description, where its decoded bytes can be inspected.
        ASSERT_TRUE(Json_Parse(std::string("{\"general\": {\"projectName\": \"") + c.literal + "\"}}", &root, &error))
            << error;
        GameDataDescription d;
        ASSERT_TRUE(GameData_ReadDescription(root, &d, &error)) << error;
        EXPECT_EQ(d.general.projectName, c.bytes);
    }
}

// Empty lists ("[]" and "[ ]") read as lists without entries, and a null timeline as an absent
// entry, writing the same file as the description in code.
TEST(GameDataJson, EmptyListsAndAbsentTimelinesWriteTheSameAsInCode)
{
    const char* text = R"({"general": {"roomOrder": []}, "codes": [ ], "globalInit": [],
      "timelines": [null, {"name": "t", "moments": []}],
      "objects": [{"name": "o", "events": [{"type": 3, "actions": []}]}]})";
    JsonValue root;
    std::string error;
    ASSERT_TRUE(Json_Parse(text, &root, &error)) << error;
    GameDataDescription fromJson;
    ASSERT_TRUE(GameData_ReadDescription(root, &fromJson, &error)) << error;
    EXPECT_TRUE(fromJson.codes.empty());
    // Must hold before the two entries are indexed below; a null that was dropped would leave a
    // single timeline.
    ASSERT_EQ(fromJson.timelines.size(), 2u);
    EXPECT_FALSE(fromJson.timelines[0].present);
    EXPECT_TRUE(fromJson.timelines[1].present);

    GameDataDescription d;
    GDTimeline absent;
    // Entries are present by default, so absence has to be stated.
    absent.present = false;
    GDTimeline t;
    t.name = "t";
    d.timelines = {absent, t};
    GDObject o;
    o.name = "o";
    // The JSON event leaves out "subtype", which must read as the 0 given here.
    o.events = {{3, 0, {}}};
    d.objects = {o};
    EXPECT_EQ(GameData_Write(fromJson), GameData_Write(d));
}

// Nesting in the input must hit a limit in the parser before it can use up the call stack.
TEST(GameDataJson, DeepNestingIsRefusedNotOverflowed)
{
    // The brackets are never closed, so this text would be refused for ending early as well.
    // Checking for "nested too deeply" proves that the depth limit stopped it.
    std::string text(100000, '[');
    JsonValue root;
    std::string error;
    EXPECT_FALSE(Json_Parse(text, &root, &error));
    EXPECT_NE(error.find("nested too deeply"), std::string::npos);
}

// Writes one description twice and expects identical bytes, so the order of scripts and strings in
// the image may depend only on the description, not on addresses or leftover state.
TEST(GameDataWriter, OutputIsTheSameFromRunToRun)
{
    TestCode code;
    GameDataDescription d = TestGameData::Describe();
    d.scripts = {{true, "a", 1}, {true, "b", 2}};
    d.strings = {"zeta", "alpha"};
    EXPECT_EQ(GameData_Write(d), GameData_Write(d));
}

TEST(GameDataJson, ExtensionsWriteTheSameChunkAsInCode)
{
    const char* text = R"({"extensions": [
      {"name": "Shop", "third": "t",
       "files": [{"file": "libshop.so", "initialise": "shop_init", "kind": 2,
                  "functions": [{"name": "shop_buy", "id": 4, "convention": 11, "result": 1,
                                 "external": "buy", "arguments": [1, 2]}]}]},
      null]})";
    JsonValue root;
    std::string error;
    ASSERT_TRUE(Json_Parse(text, &root, &error)) << error;
    GameDataDescription fromJson;
    ASSERT_TRUE(GameData_ReadDescription(root, &fromJson, &error)) << error;

    GameDataDescription d;
    GDExtension shop;
    shop.name = "Shop";
    // The JSON member names are shorter than the fields: "third" fills thirdText, "file" fileName,
    // "initialise" initialiseName, "convention" callConvention and "external" externalName.
    shop.thirdText = "t";
    GDExtensionFile file;
    file.fileName = "libshop.so";
    file.initialiseName = "shop_init";
    file.kind = 2;
    GDExtensionFunction f;
    f.name = "shop_buy";
    f.id = 4;
    f.callConvention = 11;
    f.resultType = 1;
    f.externalName = "buy";
    f.argumentTypes = {1, 2};
    // The lists take copies, so the nesting is built from the inside out: the function is complete
    // before it goes into the file, and the file before it goes into the extension.
    file.functions = {f};
    shop.files = {file};
    GDExtension absent;
    absent.present = false;
    d.extensions = {shop, absent};
    EXPECT_EQ(GameData_Write(fromJson), GameData_Write(d));

    // This text is valid JSON, so the parse must succeed and the refusal has to come from the
    // reader.
    const char* bad = R"({"extensions": [{"files": [{"functions": [{"arguments": "x"}]}]}]})";
    ASSERT_TRUE(Json_Parse(bad, &root, &error)) << error;
    GameDataDescription refused;
    EXPECT_FALSE(GameData_ReadDescription(root, &refused, &error));
    // The path names each level with its index, down to a member four levels deep.
    EXPECT_NE(error.find("extensions[0].files[0].functions[0].arguments"), std::string::npos) << error;
}
