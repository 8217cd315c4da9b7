// The JSON form of sprites and fonts writes the same bytes as the description in code.
#include "tools/gamedata/GameData_Sprites.h"

#include <gtest/gtest.h>

#include "tools/gamedata/GameData_Json.h"
#include "tools/gamedata/GameData_Writer.h"

namespace
{
// Returns false if either step fails, with error filled by that step. The reader is not reached
// when the text does not parse.
bool ReadSprites(const char* text, GameDataDescription* d, std::string* error)
{
    JsonValue root;
    return Json_Parse(text, &root, error) && GameData_ReadDescription(root, d, error);
}
} // namespace

// Builds the same sprites and fonts twice, once from JSON and once field by field, and compares
// the written images, so a member read into the wrong field or lost shows up as a difference.
TEST(GameDataSprites, JsonFormMatchesTheDescriptionInCode)
{
    GameDataDescription fromJson;
    std::string error;
    ASSERT_TRUE(ReadSprites(R"({
        "general": {"version": 17},
        "pageEntries": [[0, 0, 4, 4, 0, 0, 4, 4, 4, 4, 0]],
        "sprites": [
            {"name": "spr_a", "width": 9, "height": 2, "bboxLeft": 1, "bboxRight": 7, "bboxBottom": 1,
             "bboxTop": 0, "transparent": false, "smooth": true, "preload": false, "bboxMode": 2,
             "collisionKind": 2, "xOrigin": 4, "yOrigin": -3, "frames": [0, -1],
             "masks": ["ff8000ff", "00000000"]},
            null,
            {"name": "spr_v", "extended": true, "formVersion": 3, "kind": 1, "playbackSpeed": 12.5,
             "playbackSpeedType": 1, "vectorVersion": 8, "vectorEntries": [0], "body": "01020304"}
        ],
        "fonts": [
            {"name": "fnt", "fontName": "Sans", "size": 10.5, "bold": true, "italic": true, "first": 32,
             "charset": 1, "antialias": 2, "last": 126, "pageEntry": 0, "xScale": 2, "yScale": 0.5,
             "ascenderOffset": -2,
             "glyphs": [{"code": 65, "x": 1, "y": 2, "w": 3, "h": 4, "shift": 5, "offset": -6,
                         "kerning": [[66, -1]]}]},
            null
        ]})",
                     &fromJson, &error))
        << error;

    GameDataDescription d;
    d.general.version = 17;
    d.pageEntries = {{0, 0, 4, 4, 0, 0, 4, 4, 4, 4, 0}};
    // The JSON also gives bboxTop as 0, which is not set here, just as vectorVersion 8 and the
    // font's first character 32 are left out below. The images match only while those values are
    // the defaults of the structures.
    GDSprite a;
    a.name = "spr_a";
    a.width = 9;
    a.height = 2;
    a.bboxLeft = 1;
    a.bboxRight = 7;
    a.bboxBottom = 1;
    a.transparent = false;
    a.smooth = true;
    a.preload = false;
    a.bboxMode = 2;
    a.collisionKind = 2;
    a.xOrigin = 4;
    a.yOrigin = -3;
    a.frames = {0, -1};
    // Each mask is a string of hex pairs, one byte per pair: ff8000ff becomes ff, 80, 00, ff.
    a.masks = {{0xff, 0x80, 0x00, 0xff}, {0, 0, 0, 0}};
    GDSprite v;
    v.name = "spr_v";
    v.extended = true;
    v.formVersion = 3;
    v.kind = 1;
    v.playbackSpeed = 12.5f;
    v.playbackSpeedType = 1;
    v.vectorEntries = {0};
    v.body = {1, 2, 3, 4};
    // The empty braces make a default sprite, which counts as present, so the next line has to
    // mark it absent to match the null. The fonts below follow the same pattern.
    d.sprites = {a, {}, v};
    d.sprites[1].present = false;
    GDFont f;
    f.name = "fnt";
    f.fontName = "Sans";
    f.size = 10.5f;
    f.bold = f.italic = true;
    f.charset = 1;
    f.antialias = 2;
    f.last = 126;
    f.pageEntry = 0;
    f.xScale = 2;
    f.yScale = 0.5f;
    f.ascenderOffset = -2;
    // The order is code, x, y, width, height, shift, offset, then the kerning pairs. The pair 66,
    // -1 is the other character's code and the amount.
    f.glyphs = {{65, 1, 2, 3, 4, 5, -6, {{66, -1}}}};
    d.fonts = {f, {}};
    d.fonts[1].present = false;
    EXPECT_EQ(GameData_Write(fromJson), GameData_Write(d));
}

// The exact text of each error is checked, so the path must lead to the innermost bad member, not
// just to the sprite or font that holds it.
TEST(GameDataSprites, MalformedMembersNameTheirPath)
{
    // The cases differ in kind: a wrong type for a whole list, an entry or a mask, a bad hex
    // digit, a number too large for its field (70000 as a glyph code), and a kerning pair with one
    // number instead of two.
    struct Case
    {
        const char* json;
        const char* error;
    } cases[] = {
        {R"({"sprites": [3]})", "sprites[0]: expected an object or null"},
        {R"({"sprites": [{"masks": ["0g"]}]})", "sprites[0].masks[0]: expected hex digits"},
        {R"({"sprites": [{"masks": [1]}]})", "sprites[0].masks[0]: expected a string of hex digit pairs"},
        {R"({"sprites": [{"frames": "x"}]})", "sprites[0].frames: expected an array"},
        {R"({"fonts": [{"glyphs": [{"code": 70000}]}]})",
         "fonts[0].glyphs[0].code: expected a whole number in range"},
        {R"({"fonts": [{"glyphs": [{"kerning": [[1]]}]}]})",
         "fonts[0].glyphs[0].kerning[0]: expected [other code, amount]"},
        {R"({"fonts": {}})", "fonts: expected an array"},
    };
    for (const Case& c : cases)
    {
        // A new description for each case keeps whatever a refused read has already filled in from
        // reaching the next one.
        GameDataDescription d;
        std::string error;
        EXPECT_FALSE(ReadSprites(c.json, &d, &error)) << c.json;
        EXPECT_EQ(error, c.error) << c.json;
    }
}
