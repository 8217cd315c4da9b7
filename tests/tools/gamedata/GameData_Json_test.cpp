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
    ASSERT_TRUE(Json_Parse(text, &root, &error)) << error;
    GameDataDescription fromJson;
    ASSERT_TRUE(GameData_ReadDescription(root, &fromJson, &error)) << error;

    GameDataDescription d;
    d.general.projectName = "proj \u0416 \U0001F600"; // escapes of two and four UTF-8 bytes
    d.general.width = 640;
    d.general.height = 360;
    d.general.flags = 32;
    d.general.optionMask = 0xFFFFFFFF80000004ull;
    d.general.roomOrder = {2, 0};
    d.general.gameSpeed = 60;
    d.codes = {{"c0", {}, 0, 0}, {"c1", {1, 0, 0xFFFFFFFFu}, 2, 1}};
    d.functions = {{"f", {{1, 0}}}};
    d.writeVariables = true;
    d.globalCount = 1;
    d.instanceCount = 2;
    d.localCount = 2;
    d.variables = {{"v", -1, 0, {}}};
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
    d.objects = {o, {}};
    d.objects[1].present = false;
    d.globalInit = {0};
    d.gameEnd = {1};
    d.chunks = {{"HELP", {0x00, 0xFF, 0x10}}, {"SOND", {}, true, {{0x01, 0x02}, {0x03}}}};
    EXPECT_EQ(GameData_Write(fromJson), GameData_Write(d));
}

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
    };
    for (const Case& c : cases)
    {
        JsonValue root;
        GameDataDescription d;
        std::string error;
        bool ok = Json_Parse(c.text, &root, &error) && GameData_ReadDescription(root, &d, &error);
        EXPECT_FALSE(ok) << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.text << " -> " << error;
    }
}

TEST(GameDataJson, DeepNestingIsRefusedNotOverflowed)
{
    std::string text(100000, '[');
    JsonValue root;
    std::string error;
    EXPECT_FALSE(Json_Parse(text, &root, &error));
    EXPECT_NE(error.find("nested too deeply"), std::string::npos);
}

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
    file.functions = {f};
    shop.files = {file};
    GDExtension absent;
    absent.present = false;
    d.extensions = {shop, absent};
    EXPECT_EQ(GameData_Write(fromJson), GameData_Write(d));

    const char* bad = R"({"extensions": [{"files": [{"functions": [{"arguments": "x"}]}]}]})";
    ASSERT_TRUE(Json_Parse(bad, &root, &error)) << error;
    GameDataDescription refused;
    EXPECT_FALSE(GameData_ReadDescription(root, &refused, &error));
    EXPECT_NE(error.find("extensions[0].files[0].functions[0].arguments"), std::string::npos) << error;
}
