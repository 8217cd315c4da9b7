// Text drawing: line splitting and word wrap, placement by alignment, the measures and the text
// state, the line drawers' quads (texel pad, corner ids, gradients, rotation) and the built-in
// fonts, checked through the built-in table in the vertex batch of a recording null device with
// a font loaded from a written game-data file.
#include "Files/Graphics/Graphics_Text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Font/Font_BuiltinGlyphs.h"
#include "Files/Font/Font_Class.h"
#include "Files/Font/Font_Main.h"
#include "Files/Function/Function_Graphics.h"
#include "Files/Graphics/Graphics_Primitive.h"
#include "Files/Graphics/Graphics_Support.h"
#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Graphics_API/DeviceTextureM.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Graphics_API/TexturesM.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Support/Support_Various.h"
#include "Pondrel.h"
#include "tests/Files/Graphics_API/RendererFixture.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestDisplay.h"
#include "tests/support/TestGameData.h"
#include "tests/support/TestValues.h"

using testbuiltins::CallBuiltin;
using testbuiltins::CallReal;
using testvalues::Real;

namespace
{
constexpr int32_t TEXTFONT_PAGE_W = 512, TEXTFONT_PAGE_H = 16;
constexpr int32_t TEXTFONT_HEIGHT = 16; // every glyph's height, so the line height
// The sample font's codes in table order; every glyph is 8 x 16 at x = 8 * index, advance 10,
// except 'W' (101) and '_' (0).
const char TEXTFONT_CODES[] = " .0123456789MW_abcdefghijklmnopqrstuvwxyz";

GameDataDescription TextFontSample(uint32_t major)
{
    GameDataDescription d = TestGameData::Describe();
    d.general.major = major;
    d.textures = {{0, 0, TestGameData::WhiteRawPage(TEXTFONT_PAGE_W, TEXTFONT_PAGE_H)}};
    d.pageEntries = {{0, 0, TEXTFONT_PAGE_W, TEXTFONT_PAGE_H, 0, 0, TEXTFONT_PAGE_W, TEXTFONT_PAGE_H,
                      TEXTFONT_PAGE_W, TEXTFONT_PAGE_H, 0}};
    GDFont font;
    font.name = "fnt_text";
    font.fontName = "Sample";
    font.pageEntry = 0;
    for (int16_t i = 0; TEXTFONT_CODES[i]; ++i)
    {
        const char c = TEXTFONT_CODES[i];
        const int16_t shift = c == 'W' ? 101 : c == '_' ? 0 : 10;
        font.glyphs.push_back({static_cast<uint16_t>(c), static_cast<int16_t>(8 * i), 0, 8, TEXTFONT_HEIGHT, shift, 0, {}});
    }
    d.fonts = {font};
    // A sprite of three 8 x 16 frames (page entries 1 to 3) for sprite fonts.
    GDSprite frames;
    frames.name = "spr_glyphs";
    frames.width = 8;
    frames.height = TEXTFONT_HEIGHT;
    for (int16_t i = 0; i < 3; ++i)
    {
        d.pageEntries.push_back({static_cast<int16_t>(8 * i), 0, 8, TEXTFONT_HEIGHT, 0, 0, 8, TEXTFONT_HEIGHT, 8,
                                 TEXTFONT_HEIGHT, 0});
        frames.frames.push_back(i + 1);
    }
    d.sprites = {frames};
    return d;
}

ScriptValue Text(const char* s) { return testvalues::Str(s); }

// The lines of a split, as UTF-8 bytes (codes here stay below 128).
std::vector<std::string> TextLinesOf(const char* text, int32_t width)
{
    TStringList lines;
    Text_SplitLines(text, width, &lines);
    std::vector<std::string> out;
    for (TStringListNode* n = lines.head; n; n = n->next)
    {
        std::string s;
        for (const int32_t* c = n->codes; *c; ++c) s.push_back(static_cast<char>(*c));
        out.push_back(s);
    }
    EXPECT_EQ(static_cast<int32_t>(out.size()), lines.count);
    return out;
}

class TextDraw : public RendererTest
{
  protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        GR_D3D_InstallTextureHooks();
        GR_Texture_InstallHooks();
        GR_Primitives_Reset();
        GR_InitPrimitives();
    }

    void LoadSample(uint32_t major = 1)
    {
        ASSERT_TRUE(game.Load(GameData_Write(TextFontSample(major)))) << console.Text();
        ASSERT_TRUE(Font_Exists(0));
        Function_Graphics_Register();
        device.draws.clear();
    }

    void TearDown() override
    {
        Function_Clear();
        Text_Shutdown();
        Font_Release();
        Sprite_Release();
        Cameras_Reset();
        GR_Quad_Reset();
        GR_Transform_Reset();
        GR_Primitives_Reset();
        RendererTest::TearDown();
        TestDisplay_Reset();
        Runner.version2Data = false;
    }

    // The sample font's text the quads show: each quad's left u names its glyph.
    static std::string GlyphsOf(const std::vector<GR_VertexTextured>& v)
    {
        std::string s;
        for (size_t q = 0; q + 6 <= v.size(); q += 6)
        {
            const auto index = static_cast<size_t>(std::lround(v[q].u * TEXTFONT_PAGE_W / 8));
            s.push_back(index < sizeof TEXTFONT_CODES - 1 ? TEXTFONT_CODES[index] : '?');
        }
        return s;
    }

    TestCode code;
    CapturedConsole console;
    TestGameData game;
};
} // namespace

// ---- Line splitting ----------------------------------------------------------------------------

TEST_F(TextDraw, LineBreaksWithoutWrapping)
{
    Runner.version2Data = true;
    struct Case
    {
        const char* text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"A\r\nB", {"A", "B"}},
        {"A\n\rB", {"A", "B"}},
        {"A\rB", {"A", "B"}},
        {"A\nB", {"A", "B"}},
        {"A\n\nB", {"A", "", "B"}},
        {"A\r\n\r\nB", {"A", "", "B"}},
        {"A\n", {"A"}},
        {"\nA", {"", "A"}},
        {"", {}},
        {"A\r\n\nB", {"A", "", "B"}},
        {"A\n\r\rB", {"A", "", "B"}}, // a pair is used up by one line
        {"a#b", {"a#b"}},             // newer data keeps '#'
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
        EXPECT_EQ(TextLinesOf(c.text, -1), c.lines);
    }
    TStringList lines;
    Text_SplitLines(nullptr, -1, &lines);
    EXPECT_EQ(lines.count, 0);

    // A list split again holds only the new lines.
    Text_SplitLines("a\nb\nc", -1, &lines);
    ASSERT_EQ(lines.count, 3);
    Text_SplitLines("d", -1, &lines);
    EXPECT_EQ(lines.count, 1);
    ASSERT_NE(lines.head, nullptr);
    EXPECT_EQ(lines.head, lines.tail);
    EXPECT_EQ(lines.head->next, nullptr);
}

TEST_F(TextDraw, OldGameDataBreaksLinesAtHash)
{
    Runner.version2Data = false;
    EXPECT_EQ(TextLinesOf("a#b", -1), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(TextLinesOf("a\\#b", -1), (std::vector<std::string>{"a#b"}));

    struct Case
    {
        const char* text;
        bool version2;
        const char* result;
        int32_t count;
    };
    const Case cases[] = {
        {"a#b", false, "a\nb", 3},   {"a\\#b", false, "a#b", 3}, {"##", false, "\n\n", 2},
        {"\xC3\xA9#", false, "\xC3\xA9\n", 2}, {"a#b", true, "a#b", 3}, {"\\\\#", false, "\\#", 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        Runner.version2Data = c.version2;
        std::string text = c.text;
        EXPECT_EQ(Text_HashToNewline(text.data()), c.count);
        EXPECT_STREQ(text.c_str(), c.result);
    }
    EXPECT_EQ(Text_HashToNewline(nullptr), 0);
}

// The built-in font advances 8 per glyph: "hello wor" (nine characters) reaches 72.
TEST_F(TextDraw, WrappingInTheBuiltInFont)
{
    Runner.version2Data = true;
    struct Case
    {
        const char* text;
        int32_t width;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"hello world", 72, {"hello", "world"}},
        {"hello world", 75, {"hello", "world"}},
        {"hello world", 88, {"hello world"}},
        {"hi wonderful x", 40, {"hi", "wonderful", "x"}}, // the long word overflows alone
        {"hello world", 5, {}},                           // a first character wider than the width
        {"abc", 0, {}},
        {"\nabc", 0, {""}},
        {"ab\ncd", 100, {"ab", "cd"}},     // a line feed still breaks
        {"ab  cd", 24, {"ab", " cd"}},     // spaces after the break stay in the next line's text
        {"ab    cd", 24, {"ab", "   cd"}}, // and are not measured: "   cd" is 40 wide
        // The measure stops once it reaches the width: a character after it that adds nothing
        // (no glyph) still moves the break back to the space.
        {"a b\x01", 24, {"a", "b\x01"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.text) + " / " + std::to_string(c.width));
        EXPECT_EQ(TextLinesOf(c.text, c.width), c.lines);
    }
    // The second line begins at the character after the space.
    TStringList lines;
    const char text[] = "hello world";
    Text_SplitLines(text, 72, &lines);
    ASSERT_EQ(lines.count, 2);
    EXPECT_EQ(lines.head->next->codes, lines.buffer + 6);
}

// A word wider than the wrap width ends its own line at a line feed that follows it: the text
// after the line feed starts the next line instead of being joined to the word.
TEST_F(TextDraw, AnOverlongWordStillBreaksAtTheLineFeedAfterIt)
{
    LoadSample();
    CallBuiltin("draw_set_font", {Real(0)});
    struct Case
    {
        const char* text;
        double width, height; // string_width_ext and string_height_ext at a wrap width of 40
    };
    const Case cases[] = {
        {"wonderful\nab", 90, 2 * TEXTFONT_HEIGHT},   {"ab wonderful\ncd", 90, 3 * TEXTFONT_HEIGHT},
        {"wonderful\n\nab", 90, 3 * TEXTFONT_HEIGHT}, {"wonderful\nab cd", 90, 3 * TEXTFONT_HEIGHT},
        {"wonderful\n", 90, TEXTFONT_HEIGHT},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
        EXPECT_EQ(CallReal("string_width_ext", {Text(c.text), Real(-1), Real(40)}), c.width);
        EXPECT_EQ(CallReal("string_height_ext", {Text(c.text), Real(-1), Real(40)}), c.height);
    }

    // Drawn, the text after the line feed starts one line step lower at the left edge.
    CallBuiltin("draw_text_ext", {Real(10), Real(100), Text("wonderful\nab"), Real(20), Real(40)});
    std::vector<GR_VertexTextured> v = DrawnVertices();
    ASSERT_EQ(v.size(), 11u * 6u);
    EXPECT_EQ(GlyphsOf(v), "wonderfulab");
    EXPECT_FLOAT_EQ(v[0].y, 100);
    EXPECT_FLOAT_EQ(v[9 * 6].x, 10);
    EXPECT_FLOAT_EQ(v[9 * 6].y, 120);
}

// Runs of spaces that end a text or stand before a word too wide for the wrap width give the
// same lines however long they are.
TEST_F(TextDraw, WrappingPastLongRunsOfSpacesTakesOnePass)
{
    LoadSample();
    CallBuiltin("draw_set_font", {Real(0)});
    struct Case
    {
        const char* before;
        const char* after;
        double width, height; // string_width_ext and string_height_ext at a wrap width of 40
    };
    const Case cases[] = {
        {"ab", "", 20, TEXTFONT_HEIGHT},        // spaces to the end: nothing after "ab"
        {"", "wonderful", 90, TEXTFONT_HEIGHT}, // the overlong word still stands alone
        {"ab", "wonderful", 90, 2 * TEXTFONT_HEIGHT},
        {"", "W", 0, 0}, // a first character wider than the width still ends the text
        {"ab", "W cd", 20, TEXTFONT_HEIGHT},
    };
    for (const Case& c : cases)
        for (size_t spaces : {size_t{3}, size_t{50000}})
        {
            SCOPED_TRACE(std::string(c.before) + " + " + std::to_string(spaces) + " spaces + " + c.after);
            const std::string text = c.before + std::string(spaces, ' ') + c.after;
            EXPECT_EQ(CallReal("string_width_ext", {Text(text.c_str()), Real(-1), Real(40)}), c.width);
            EXPECT_EQ(CallReal("string_height_ext", {Text(text.c_str()), Real(-1), Real(40)}), c.height);
        }

    CallBuiltin("draw_text_ext", {Real(0), Real(0), Text((std::string(50000, ' ') + "wonderful").c_str()),
                                  Real(-1), Real(40)});
    EXPECT_EQ(GlyphsOf(DrawnVertices()), "wonderful");
}

// ---- Placement ---------------------------------------------------------------------------------

TEST_F(TextDraw, VerticalAlignmentMovesTheLinesUp)
{
    LoadSample();
    CallBuiltin("draw_set_font", {Real(0)});
    struct Case
    {
        int32_t valign, sep;
        float up;
    };
    // A separation of 0 draws every line at the same y.
    const Case cases[] = {{0, 20, 0},  {1, 20, 30}, {2, 20, 60}, {1, 15, 22},
                          {2, 15, 45}, {1, -1, 24}, {0, 0, 0},   {2, 0, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.valign) + " sep " + std::to_string(c.sep));
        CallBuiltin("draw_set_valign", {Real(c.valign)});
        CallBuiltin("draw_text_ext", {Real(10), Real(100), Text("a\nb\nc"), Real(c.sep), Real(-1)});
        std::vector<GR_VertexTextured> v = DrawnVertices();
        ASSERT_EQ(v.size(), 18u);
        EXPECT_EQ(GlyphsOf(v), "abc");
        const float step = c.sep < 0 ? TEXTFONT_HEIGHT : static_cast<float>(c.sep);
        EXPECT_FLOAT_EQ(v[0].y, 100 - c.up);
        EXPECT_FLOAT_EQ(v[12].y, 100 - c.up + 2 * step);
    }

    // An empty line takes its step too: "b" is two steps below "a".
    CallBuiltin("draw_set_valign", {Real(0)});
    CallBuiltin("draw_text_ext", {Real(10), Real(100), Text("a\n\nb"), Real(20), Real(-1)});
    std::vector<GR_VertexTextured> v = DrawnVertices();
    ASSERT_EQ(v.size(), 12u);
    EXPECT_EQ(GlyphsOf(v), "ab");
    EXPECT_FLOAT_EQ(v[6].y, 140);
}

// A line 101 wide: centred it starts 50 pixels left (integer halving), right-aligned 101; the
// transformed forms use 50.5 x xscale.
TEST_F(TextDraw, HorizontalAlignmentOfALine101Wide)
{
    LoadSample();
    CallBuiltin("draw_set_font", {Real(0)});
    struct Case
    {
        int32_t halign;
        float plain, transformed; // transformed at xscale 2
    };
    const Case cases[] = {{0, 200, 200}, {1, 150, 99}, {2, 99, -2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.halign);
        CallBuiltin("draw_set_halign", {Real(c.halign)});
        CallBuiltin("draw_text", {Real(200), Real(50), Text("W")});
        std::vector<GR_VertexTextured> v = DrawnVertices();
        ASSERT_EQ(v.size(), 6u);
        EXPECT_FLOAT_EQ(v[0].x, c.plain);
        CallBuiltin("draw_text_transformed", {Real(200), Real(50), Text("W"), Real(2), Real(1), Real(0)});
        v = DrawnVertices();
        ASSERT_EQ(v.size(), 6u);
        EXPECT_FLOAT_EQ(v[0].x, c.transformed);
        EXPECT_FLOAT_EQ(v[1].x, c.transformed + 16); // the glyph is 8 wide at xscale 2
    }
}

// A font scale too large for the int range measures a line as the lowest int; aligned, the line
// moves by that width negated (2^31, halved for centring) rather than overflowing.
TEST_F(TextDraw, AlignmentOfALineWhoseWidthOverflowsTheMeasure)
{
    GameDataDescription d = TextFontSample(1);
    d.fonts[0].xScale = 3e9f;
    ASSERT_TRUE(game.Load(GameData_Write(d))) << console.Text();
    Function_Graphics_Register();
    CallBuiltin("draw_set_font", {Real(0)});
    const struct
    {
        int32_t halign;
        float x;
    } cases[] = {{1, 1073741824.0f}, {2, 2147483648.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.halign);
        CallBuiltin("draw_set_halign", {Real(c.halign)});
        CallBuiltin("draw_text", {Real(0), Real(50), Text("W")});
        std::vector<GR_VertexTextured> v = DrawnVertices();
        ASSERT_EQ(v.size(), 6u);
        EXPECT_FLOAT_EQ(v[0].x, c.x);
    }
}

// A font with scales of its own (x 2, y 3), an ascender offset of 1 and a glyph offset of 2 on
// 'b': each line drawer moves the line up by the offset at the y scale in use, and places and
// advances the glyphs at the font's scale times the scale given.
TEST_F(TextDraw, AFontsOwnScalesAndOffsetsPlaceItsGlyphs)
{
    GameDataDescription d = TextFontSample(1);
    d.general.version = 17; // the version that stores the ascender offset
    d.fonts[0].xScale = 2;
    d.fonts[0].yScale = 3;
    d.fonts[0].ascenderOffset = 1;
    for (GDGlyph& g : d.fonts[0].glyphs)
        if (g.code == 'b') g.offset = 2;
    ASSERT_TRUE(game.Load(GameData_Write(d))) << console.Text();
    Function_Graphics_Register();
    CallBuiltin("draw_set_font", {Real(0)});
    const struct
    {
        const char* name;
        double xscale, yscale;            // of the transformed form
        float top, bottom, aRight, bLeft; // "ab" drawn at (10, 100)
    } cases[] = {
        // Font scale alone: a 16 wide, b's cell starts at 10 + 20 and its glyph 4 further.
        {"draw_text", 1, 1, 97, 97 + 48, 26, 34},
        {"draw_text_colour", 1, 1, 97, 97 + 48, 26, 34},
        // Times xscale 2.
        {"draw_text_transformed", 2, 1, 97, 97 + 48, 42, 58},
        // Times yscale 2: the offset moves the line up by 6.
        {"draw_text_transformed", 1, 2, 94, 94 + 96, 26, 34},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.xscale) + " x " +
                     std::to_string(c.yscale));
        if (std::strcmp(c.name, "draw_text") == 0)
            CallBuiltin(c.name, {Real(10), Real(100), Text("ab")});
        else if (std::strcmp(c.name, "draw_text_colour") == 0)
            CallBuiltin(c.name, {Real(10), Real(100), Text("ab"), Real(0xFFFFFF), Real(0xFFFFFF),
                                 Real(0xFFFFFF), Real(0xFFFFFF), Real(1)});
        else
            CallBuiltin(c.name, {Real(10), Real(100), Text("ab"), Real(c.xscale), Real(c.yscale), Real(0)});
        std::vector<GR_VertexTextured> v = DrawnVertices();
        ASSERT_EQ(v.size(), 12u);
        EXPECT_FLOAT_EQ(v[0].x, 10);
        EXPECT_FLOAT_EQ(v[0].y, c.top);
        EXPECT_FLOAT_EQ(v[2].y, c.bottom);
        EXPECT_FLOAT_EQ(v[1].x, c.aRight);
        EXPECT_FLOAT_EQ(v[6].x, c.bLeft);
    }

    // Turned half round, the line's top faces down: the offset moves it down by 3.
    CallBuiltin("draw_text_transformed", {Real(10), Real(100), Text("a"), Real(1), Real(1), Real(180)});
    std::vector<GR_VertexTextured> v = DrawnVertices();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_NEAR(v[0].x, 10, 1e-4);
    EXPECT_NEAR(v[0].y, 103, 1e-4);
    EXPECT_NEAR(v[2].y, 103 - 48, 1e-4);
}

// ---- Measures and state ------------------------------------------------------------------------

TEST_F(TextDraw, MeasuresAndState)
{
    LoadSample();
    CallBuiltin("draw_set_font", {Real(0)});
    EXPECT_EQ(CallReal("draw_get_font", {}), 0);
    EXPECT_EQ(CallReal("string_width", {Text("ab\ncde")}), 30);
    EXPECT_EQ(CallReal("string_width", {Text("cde\nab")}), 30);
    EXPECT_EQ(CallReal("string_width", {Text("")}), 0);
    EXPECT_EQ(CallReal("string_height", {Text("")}), 0);
    EXPECT_EQ(CallReal("string_height", {Text("a\nb")}), 2 * TEXTFONT_HEIGHT);
    EXPECT_EQ(CallReal("string_height_ext", {Text("a\nb\nc"), Real(10), Real(-1)}), TEXTFONT_HEIGHT + 20);
    EXPECT_EQ(CallReal("string_height_ext", {Text("a\nb\nc"), Real(0), Real(-1)}),
              TEXTFONT_HEIGHT); // lines on one y
    EXPECT_EQ(CallReal("string_width_ext", {Text("hello world"), Real(-1), Real(60)}), 50);
    EXPECT_EQ(CallReal("string_height_ext", {Text("hello world"), Real(-1), Real(60)}), 2 * TEXTFONT_HEIGHT);

    struct Align
    {
        int32_t given, stored;
    };
    for (const Align& a : {Align{0, 0}, Align{1, 1}, Align{2, 2}, Align{5, 0}, Align{-1, 0}})
    {
        CallBuiltin("draw_set_halign", {Real(a.given)});
        CallBuiltin("draw_set_valign", {Real(a.given)});
        EXPECT_EQ(CallReal("draw_get_halign", {}), a.stored) << a.given;
        EXPECT_EQ(CallReal("draw_get_valign", {}), a.stored) << a.given;
    }
    Draw_SetHAlign(2);
    EXPECT_EQ(Text_GetHAlign(), 2);
    Draw_SetFont(7); // no such font: none current, the built-in font made
    EXPECT_EQ(Text_GetFont(), -1);
    EXPECT_NE(Text_GetDefaultFont(), nullptr);

    // Game end puts the state back.
    Draw_SetFont(0);
    GR_SetDrawColour(0x00FF00);
    GR_SetDrawAlpha(0.5f);
    Text_ResetState();
    EXPECT_EQ(Text_GetFont(), -1);
    EXPECT_EQ(Text_GetHAlign(), 0);
    EXPECT_EQ(Text_GetVAlign(), 0);
    EXPECT_EQ(GR_GetDrawColour(), 0xFF000000u);
}

// A sprite font with a separation of -20 advances 8 - 20 = -12 per glyph: each line measures
// below 0, and the text's width is that of its widest line, not 0.
TEST_F(TextDraw, WidthOfLinesThatMeasureBelowZeroIsTheWidestOfThem)
{
    LoadSample();
    const int32_t font = Font_AddSpriteExt(0, "abc", false, -20);
    ASSERT_TRUE(Font_Exists(font));
    CallBuiltin("draw_set_font", {Real(font)});
    struct Case
    {
        const char* text;
        double width;
    };
    const Case cases[] = {
        {"a", -12}, {"ab", -24}, {"abc\nab", -24}, {"ab\nabc", -24}, {"abc\n\nab", 0}, {"", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
        EXPECT_EQ(CallReal("string_width", {Text(c.text)}), c.width);
        EXPECT_EQ(CallReal("string_width_ext", {Text(c.text), Real(10), Real(-1)}), c.width);
    }
}

// A separation near the top of the int range gives the largest int as the height, never a
// sum wrapped round to a negative or small number.
TEST_F(TextDraw, HugeLineSeparationsStopAtTheLargestHeight)
{
    LoadSample();
    CallBuiltin("draw_set_font", {Real(0)});
    struct Case
    {
        const char* text;
        double sep, height;
    };
    const Case cases[] = {
        {"a\nb", 2147483647.0, 2147483647.0},
        {"a\nb\nc", 2147483647.0, 2147483647.0},
        {"a\nb\nc", 1073741824.0, 2147483647.0},
        {"a\nb", 2147483647.0 - TEXTFONT_HEIGHT, 2147483647.0}, // exactly the largest
        {"a\nb", 1000000000.0, TEXTFONT_HEIGHT + 1000000000.0},
        {"a", 2147483647.0, TEXTFONT_HEIGHT}, // one line: no separation is added
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(std::string(c.text)) + " sep " + std::to_string(c.sep));
        EXPECT_EQ(CallReal("string_height_ext", {Text(c.text), Real(c.sep), Real(-1)}), c.height);
    }
}

TEST_F(TextDraw, AnyValueIsDrawnAsItsText)
{
    LoadSample();
    CallBuiltin("draw_set_font", {Real(0)});
    struct Case
    {
        double value;
        const char* text;
    };
    for (const Case& c : {Case{3, "3"}, Case{2.5, "2.50"}, Case{10, "10"}})
    {
        CallBuiltin("draw_text", {Real(0), Real(0), Real(c.value)});
        EXPECT_EQ(GlyphsOf(DrawnVertices()), c.text) << c.value;
    }
    CallBuiltin("draw_text_colour", {Real(0), Real(0), Real(12), Real(0), Real(0), Real(0), Real(0), Real(1)});
    EXPECT_EQ(GlyphsOf(DrawnVertices()), "12");
}

// ---- Line drawers ------------------------------------------------------------------------------

TEST_F(TextDraw, GlyphQuadsCarryColourCornerIdsAndTheDepth)
{
    LoadSample();
    CallBuiltin("draw_set_font", {Real(0)});
    GR_SetDrawColour(0x123456);
    GR_SetDrawAlpha(0.5f);
    CallBuiltin("draw_text", {Real(10), Real(20), Text("a b")});
    std::vector<GR_VertexTextured> v = DrawnVertices();
    ASSERT_EQ(v.size(), 18u); // spaces are drawn like any glyph
    EXPECT_EQ(GlyphsOf(v), "a b");
    EXPECT_FLOAT_EQ(v[0].x, 10);
    EXPECT_FLOAT_EQ(v[0].y, 20);
    EXPECT_FLOAT_EQ(v[2].x, 18);
    EXPECT_FLOAT_EQ(v[2].y, 36);
    EXPECT_FLOAT_EQ(v[12].x, 30);
    EXPECT_FLOAT_EQ(v[4].v, 1.0f);
    for (const GR_VertexTextured& q : v) EXPECT_EQ(q.colour, 0x7F123456u);

    CallBuiltin("shader_enable_corner_id", {Real(1)});
    CallBuiltin("draw_text", {Real(10), Real(20), Text("a")});
    v = DrawnVertices();
    ASSERT_EQ(v.size(), 6u);
    // Bit 0 of red and of blue: TL none, TR red, BR blue, BL both.
    const uint32_t ids[6] = {0, 1, 0x10000, 0x10000, 0x10001, 0};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(v[i].colour & 0x10001u, ids[i]) << i;
}

TEST_F(TextDraw, RotatedLinesFollowTheAngle)
{
    LoadSample();
    CallBuiltin("draw_set_font", {Real(0)});
    // 90 degrees: the line runs up the screen, glyph tops face left.
    CallBuiltin("draw_text_transformed", {Real(100), Real(100), Text("ab"), Real(1), Real(1), Real(90)});
    std::vector<GR_VertexTextured> v = DrawnVertices();
    ASSERT_EQ(v.size(), 12u);
    const float expect[][2] = {{100, 100}, {100, 92}, {116, 92}, {116, 92}, {116, 100}, {100, 100}};
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_NEAR(v[i].x, expect[i][0], 1e-4) << i;
        EXPECT_NEAR(v[i].y, expect[i][1], 1e-4) << i;
    }
    EXPECT_NEAR(v[6].y, 90, 1e-4); // the second glyph 10 further along
    EXPECT_EQ(GlyphsOf(v), "ab");

    // Three lines of sep 20, middle-aligned at 90 degrees: moved back by 30 along x.
    CallBuiltin("draw_set_valign", {Real(1)});
    CallBuiltin("draw_text_ext_transformed", {Real(100), Real(100), Text("a\nb\nc"), Real(20), Real(-1), Real(1),
                                              Real(1), Real(90)});
    v = DrawnVertices();
    ASSERT_EQ(v.size(), 18u);
    EXPECT_NEAR(v[0].x, 70, 1e-4);
    EXPECT_NEAR(v[6].x, 90, 1e-4);

    // The line step is the separation times yscale: unrotated at yscale 2, lines 40 apart.
    CallBuiltin("draw_set_valign", {Real(0)});
    CallBuiltin("draw_text_ext_transformed",
                {Real(100), Real(100), Text("a\nb"), Real(20), Real(-1), Real(1), Real(2), Real(0)});
    v = DrawnVertices();
    ASSERT_EQ(v.size(), 12u);
    EXPECT_FLOAT_EQ(v[0].y, 100);
    EXPECT_FLOAT_EQ(v[6].y, 140);
    EXPECT_FLOAT_EQ(v[8].y, 140 + 2 * TEXTFONT_HEIGHT); // the glyph itself at yscale 2
}

// Aligned rotated text moves along the rotated line and its rotated height: the line "ab" is 20
// wide and 16 high, so at 90 degrees (running up the screen, its top facing left) right
// alignment starts it 20 below the point and bottom alignment 16 to the left of it.
TEST_F(TextDraw, AlignedRotatedLinesMoveAlongTheirOwnAxes)
{
    LoadSample();
    CallBuiltin("draw_set_font", {Real(0)});
    const struct
    {
        float angle;
        int32_t halign, valign;
        float x, y; // the first glyph's top-left corner
    } cases[] = {
        {90, 2, 0, 100, 120}, {90, 1, 0, 100, 110}, {90, 0, 2, 84, 100}, {90, 0, 1, 92, 100},
        {0, 0, 2, 100, 84},   {0, 0, 1, 100, 92},   {180, 2, 2, 120, 116},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.angle) + " halign " + std::to_string(c.halign) + " valign " +
                     std::to_string(c.valign));
        CallBuiltin("draw_set_halign", {Real(c.halign)});
        CallBuiltin("draw_set_valign", {Real(c.valign)});
        CallBuiltin("draw_text_transformed", {Real(100), Real(100), Text("ab"), Real(1), Real(1), Real(c.angle)});
        std::vector<GR_VertexTextured> v = DrawnVertices();
        ASSERT_EQ(v.size(), 12u);
        EXPECT_NEAR(v[0].x, c.x, 1e-4);
        EXPECT_NEAR(v[0].y, c.y, 1e-4);
    }
}

// Gradients run across the line's measured width; a line of width 0 takes c1 on top and c4 below.
TEST_F(TextDraw, GradientColours)
{
    LoadSample();
    CallBuiltin("draw_set_font", {Real(0)});
    const int32_t c1 = 0x0000FF, c2 = 0x00FF00, c3 = 0xFF0000, c4 = 0xFFFFFF;
    auto call = [&](const char* name, const char* text)
    {
        if (std::strstr(name, "transformed"))
            CallBuiltin(name, {Real(0), Real(0), Text(text), Real(1), Real(1), Real(0), Real(c1), Real(c2), Real(c3),
                               Real(c4), Real(1)});
        else
            CallBuiltin(name, {Real(0), Real(0), Text(text), Real(c1), Real(c2), Real(c3), Real(c4), Real(1)});
        return DrawnVertices();
    };
    for (const char* name : {"draw_text_colour", "draw_text_color", "draw_text_transformed_colour"})
    {
        SCOPED_TRACE(name);
        std::vector<GR_VertexTextured> v = call(name, "ab");
        ASSERT_EQ(v.size(), 12u);
        EXPECT_EQ(v[0].colour, 0xFF0000FFu);  // a: left edge c1
        EXPECT_EQ(v[1].colour, 0xFF008080u);  // half way to c2
        EXPECT_EQ(v[7].colour, 0xFF00FF00u);  // b: right edge c2
        EXPECT_EQ(v[8].colour, 0xFFFF0000u);  // b: bottom-right c3
        EXPECT_EQ(v[10].colour, 0xFFFF8080u); // bottom, half way from c4 to c3

        v = call(name, "__");
        ASSERT_EQ(v.size(), 12u);
        for (size_t q = 0; q < v.size(); q += 6)
        {
            EXPECT_EQ(v[q + 0].colour, 0xFF0000FFu);
            EXPECT_EQ(v[q + 1].colour, 0xFF0000FFu);
            EXPECT_EQ(v[q + 2].colour, 0xFFFFFFFFu);
            EXPECT_EQ(v[q + 4].colour, 0xFFFFFFFFu);
        }
    }
}

// A sprite font draws sprite frames: no frame for the space, the advance of the sprite's width
// plus the separation, gradients through the general frame drawer.
TEST_F(TextDraw, SpriteFontsDrawFrames)
{
    LoadSample();
    GR_SetViewArea(0, 0, 1000, 1000, 0);
    GR_InvalidateCullRect();
    const int32_t font = Font_AddSpriteExt(0, "abc", false, 2);
    ASSERT_TRUE(Font_Exists(font));
    CallBuiltin("draw_set_font", {Real(font)});
    EXPECT_EQ(CallReal("string_width", {Text("ab c")}), 40);
    GR_SetDrawColour(0xFFFFFF);
    for (const char* name : {"draw_text", "draw_text_colour", "draw_text_transformed"})
    {
        SCOPED_TRACE(name);
        if (std::strcmp(name, "draw_text_colour") == 0)
            CallBuiltin(name, {Real(100), Real(50), Text("ab c"), Real(0xFFFFFF), Real(0xFFFFFF), Real(0xFFFFFF),
                               Real(0xFFFFFF), Real(1)});
        else if (std::strcmp(name, "draw_text") == 0)
            CallBuiltin(name, {Real(100), Real(50), Text("ab c")});
        else
            CallBuiltin(name, {Real(100), Real(50), Text("ab c"), Real(1), Real(1), Real(0)});
        std::vector<GR_VertexTextured> v = DrawnVertices();
        ASSERT_EQ(v.size(), 18u);
        const float left[3] = {100, 110, 130};
        for (int q = 0; q < 3; ++q)
        {
            EXPECT_FLOAT_EQ(v[6 * q].x, left[q]) << q;
            EXPECT_FLOAT_EQ(v[6 * q].y, 50) << q;
            EXPECT_FLOAT_EQ(v[6 * q].u * TEXTFONT_PAGE_W, 8.0f * static_cast<float>(q)) << q; // frames 0, 1, 2
        }
    }
    // Transformed at xscale 2, every advance doubles: the frames at 100, 120 and 160.
    CallBuiltin("draw_text_transformed", {Real(100), Real(50), Text("ab c"), Real(2), Real(1), Real(0)});
    std::vector<GR_VertexTextured> scaled = DrawnVertices();
    ASSERT_EQ(scaled.size(), 18u);
    const float scaledLeft[3] = {100, 120, 160};
    for (int q = 0; q < 3; ++q)
        EXPECT_FLOAT_EQ(scaled[6 * q].x, scaledLeft[q]) << q;

    // A sprite font whose sprite is gone draws nothing.
    Sprite_Release();
    CallBuiltin("draw_text", {Real(100), Real(50), Text("ab c")});
    EXPECT_TRUE(DrawnVertices().empty());
}

// ---- Built-in fonts ----------------------------------------------------------------------------

// With no font set, text draws in the built-in font: the legacy table font (texel pad 0.5) for
// old data, the record font for newer data; both 8 wide per glyph.
class TextBuiltInFont : public TextDraw, public ::testing::WithParamInterface<uint32_t>
{
};

TEST_P(TextBuiltInFont, WithNoFontSetTextDrawsInTheBuiltInFont)
{
    const uint32_t major = GetParam();
    LoadSample(major);
    ASSERT_EQ(Runner.version2Data, major >= 2);
    EXPECT_EQ(CallReal("draw_get_font", {}), -1);
    CallBuiltin("draw_text", {Real(10), Real(20), Text("AB")});
    std::vector<GR_VertexTextured> v = DrawnVertices();
    ASSERT_EQ(v.size(), 12u);
    const CFontPN* font = Text_GetDefaultFont();
    ASSERT_NE(font, nullptr);
    ASSERT_NE(font->pageEntry, nullptr);
    const CTexture* t = GR_Texture_GetEntry(font->pageEntry->tp);
    ASSERT_NE(t, nullptr);
    const float pad = major >= 2 ? 0.0f : 0.5f;
    EXPECT_STREQ(font->GetName(), major >= 2 ? "Roboto Mono" : "debug");
    EXPECT_EQ(font->glyphCount, major >= 2 ? 96 : 105);
    EXPECT_FLOAT_EQ(v[0].x, 10 - pad);
    EXPECT_FLOAT_EQ(v[0].y, 20 - pad);
    EXPECT_FLOAT_EQ(v[2].y, 32 + pad);
    EXPECT_FLOAT_EQ(v[6].x, 18 - pad);
    const FontGlyph* a = font->GetGlyph('A');
    ASSERT_NE(a, nullptr);
    EXPECT_FLOAT_EQ(v[0].u, (static_cast<float>(a->x) - pad) * t->reciprocalWidth);
    EXPECT_EQ(CallReal("string_width", {Text("AB")}), 16);
    EXPECT_EQ(CallReal("string_height", {Text("AB")}), 12);
}

INSTANTIATE_TEST_SUITE_P(OldAndNewData, TextBuiltInFont, ::testing::Values(1u, 2u));

// The overlay's image: glyph pixels inside 'A's rectangle, none inside the space's.
TEST(TextBuiltInGlyphs, OverlayImageHoldsTheGlyphs)
{
    std::vector<uint8_t> rgba(static_cast<size_t>(OVERLAY_FONT_WIDTH) * OVERLAY_FONT_HEIGHT * 4);
    BuiltinGlyphs_PaintOverlay(rgba.data(), OVERLAY_FONT_WIDTH, OVERLAY_FONT_HEIGHT);
    auto covered = [&](uint8_t code)
    {
        const BuiltinGlyphRect g = BuiltinGlyphs_Overlay(code);
        int n = 0;
        for (int y = g.y; y < g.y + g.height; ++y)
            for (int x = g.x; x < g.x + g.width; ++x) n += rgba[(static_cast<size_t>(y) * OVERLAY_FONT_WIDTH + x) * 4 + 3] != 0;
        return n;
    };
    EXPECT_GT(covered('A'), 10);
    EXPECT_GT(covered('0'), 10);
    EXPECT_EQ(covered(' '), 0);
    EXPECT_GT(covered(130), 10); // codes without a design show a box
    EXPECT_NE(covered('O'), covered('0')); // the digit is drawn apart from the letter
}

TEST_F(TextDraw, FontUvsAndTexture)
{
    LoadSample();
    ScriptValue uvs = CallBuiltin("font_get_uvs", {Real(0), Real(0)});
    ASSERT_TRUE(uvs.Is(ValueKind::Array));
    ASSERT_NE(uvs.arr, nullptr);
    EXPECT_EQ(uvs.arr->rows[0].length, 4);
    std::vector<double> got;
    for (int32_t i = 0; i < 4; ++i)
    {
        ScriptValue e;
        ScriptValue_SetReal(&e, -9);
        ASSERT_TRUE(ScriptValue_GetElement(&e, &uvs, i));
        got.push_back(e.real);
    }
    ScriptValue_Release(&uvs);
    EXPECT_EQ(got, (std::vector<double>{0, 0, 1, 1}));

    ScriptValue texture = CallBuiltin("font_get_texture", {Real(0)});
    ASSERT_TRUE(texture.Is(ValueKind::Pointer));
    const GR_TextureValue resolved = GR_Texture_ResolveValue(texture.i64);
    EXPECT_EQ(resolved.kind, GR_TextureValueKind::Entry);
    EXPECT_EQ(resolved.entry, Font_Get(0)->pageEntry);

    // A missing font: the error, and the result left as it was.
    for (const char* name : {"font_get_uvs", "font_get_texture"})
    {
        ScriptValue r = CallBuiltin(name, {Real(3), Real(0)});
        EXPECT_TRUE(r.Is(ValueKind::Undefined)) << name;
    }
    EXPECT_NE(console.Text().find("trying to get texture from non-existing font"), std::string::npos) << console.Text();
}

// Called with no font argument, each reports the count and does nothing: no font is looked up.
TEST_F(TextDraw, FontUvsAndTextureWithoutAnArgumentReportTheCount)
{
    LoadSample();
    RuntimeErrorTrap trap;
    for (const char* name : {"font_get_uvs", "font_get_texture"})
    {
        trap.Next();
        ScriptValue r = CallBuiltin(name, {});
        EXPECT_TRUE(r.Is(ValueKind::Undefined)) << name;
        ScriptValue_Release(&r);
        EXPECT_TRUE(trap.Reported()) << name;
        EXPECT_NE(trap.LastReport().find(std::string(name) + "() - wrong number of arguments"),
                  std::string::npos)
            << name << ": " << trap.LastReport();
        EXPECT_EQ(trap.console.Text().find("non-existing font"), std::string::npos) << name;
    }
}

namespace
{
// The text drawing, measuring and alignment built-ins handed one value fewer than they read, in a block of
// exactly that many (as a function value's call hands them over): the call reports the count and leaves the
// result undefined. Before, they read past the block for the last value.
TEST_F(TextDraw, CallsWithTooFewArgumentsReportTheCountAndDoNothing)
{
    Function_Graphics_Register();
    RuntimeErrorTrap trap;
    EXPECT_TRUE(testbuiltins::ShortCallsAreReported(
        trap, nullptr,
        "draw_set_font draw_set_halign draw_set_valign draw_text draw_text_color draw_text_colour "
        "draw_text_ext draw_text_ext_color draw_text_ext_colour draw_text_ext_transformed "
        "draw_text_ext_transformed_color draw_text_ext_transformed_colour draw_text_transformed "
        "draw_text_transformed_color draw_text_transformed_colour string_height string_height_ext "
        "string_width string_width_ext",
        testvalues::Real(0)));
}

// The text built-ins convert their values in argument order, so that of several values that are
// no number the first is the one the error names (the text to draw takes any value).
TEST_F(TextDraw, ValuesAreReadInArgumentOrder)
{
    Function_Graphics_Register();
    RuntimeErrorTrap trap;
    const testbuiltins::ConvertibleValue n{nullptr, 1}, text{"ab", 0};
    const struct
    {
        const char* name;
        std::vector<testbuiltins::ConvertibleValue> good;
        int firstNumber;
        std::vector<int> anyValue;
    } cases[] = {
        {"draw_text", {n, n, text}, 0, {2}},
        {"draw_text_ext", {n, n, text, n, n}, 0, {2}},
        {"draw_text_colour", {n, n, text, n, n, n, n, n}, 0, {2}},
        {"draw_text_ext_colour", {n, n, text, n, n, n, n, n, n, n}, 0, {2}},
        {"draw_text_transformed", {n, n, text, n, n, n}, 0, {2}},
        {"draw_text_ext_transformed", {n, n, text, n, n, n, n, n}, 0, {2}},
        {"draw_text_transformed_colour", {n, n, text, n, n, n, n, n, n, n, n}, 0, {2}},
        {"draw_text_ext_transformed_colour", {n, n, text, n, n, n, n, n, n, n, n, n, n}, 0, {2}},
        {"string_width_ext", {text, n, n}, 1, {}},
        {"string_height_ext", {text, n, n}, 1, {}},
    };
    for (const auto& c : cases)
        testbuiltins::ExpectValuesReadInArgumentOrder(trap, c.name, c.good, c.firstNumber, c.anyValue);
}
} // namespace
