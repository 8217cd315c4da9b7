// The font table: fonts loaded from a written game-data file in both record layouts,
// damaged records refused, sprite fonts and the table's growth.
#include "Files/Font/Font_Main.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Files/Font/Font_Class.h"
#include "Files/Runner/Runner_Form.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Platform/MemoryManager.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestGameData.h"
#include "tests/support/TestGameImage.h"

namespace
{
// Describes three font slots for both layouts: a full record, an absent one and a sparse one. Each
// value differs from its default where it matters, so a field read from the wrong place shows up
// as a wrong number.
GameDataDescription Sample(uint8_t version)
{
    GameDataDescription d = TestGameData::Describe();
    d.general.version = version;
    d.textures = {{0, 0, {1}}};
    d.pageEntries = {{0, 0, 64, 32, 0, 0, 64, 32, 64, 32, 0}};
    GDFont main;
    main.name = "fnt_main";
    main.fontName = "Sans";
    // The half tells the layouts apart: version 17 reads back 10.5, version 15 reads back 10.
    main.size = 10.5f;
    main.bold = true;
    main.first = 32;
    main.charset = 1;
    main.antialias = 2;
    main.last = 90;
    main.pageEntry = 0;
    main.xScale = 1.5f;
    main.yScale = 2.0f;
    main.ascenderOffset = 3;
    // Each glyph lists code, x, y, width, height, shift, offset and kerning pairs. The heights 9,
    // 11 and 10 give the line height of 11, and the glyph for 65 has two pairs so that a kerning
    // count can be damaged later.
    main.glyphs = {{32, 0, 0, 4, 9, 5, 0, {}},
                   {65, 4, 0, 6, 11, 7, -1, {{86, -2}, {89, -1}}},
                   {86, 10, 0, 6, 10, 6, 0, {{65, -2}}}};
    GDFont plain;
    plain.name = "fnt_plain";
    plain.fontName = "Mono";
    plain.size = 8;
    plain.italic = true;
    plain.first = 65;
    plain.last = 66;
    // The last code is 66 but a glyph exists for 65 alone, and no page entry is set, so this
    // record covers a font without a texture.
    plain.glyphs = {{65, 0, 0, 3, 5, 4, 0, {}}};
    d.fonts = {main, {}, plain};
    // The absent font still takes index 1. That puts fnt_plain at index 2, and gives a count of 3
    // slots with 2 existing fonts.
    d.fonts[1].present = false;
    return d;
}

// The parameter is the data version to write. TearDown runs before the members are destroyed, so
// the fonts are released while the loaded game data still exists.
class FontLoad : public ::testing::TestWithParam<int>
{
  protected:
    void TearDown() override { Font_Release(); }
    TestCode code;
    CapturedConsole console;
    TestGameData game;
};
} // namespace

TEST_P(FontLoad, EveryRecordReadsBackAsWritten)
{
    const auto version = static_cast<uint8_t>(GetParam());
    const bool current = version >= 17;
    ASSERT_TRUE(game.Load(GameData_Write(Sample(version)))) << console.Text();
    EXPECT_EQ(Font_Count(), 3);
    EXPECT_EQ(Font_CountExisting(), 2);
    EXPECT_EQ(Font_Find("fnt_plain"), 2);
    EXPECT_EQ(Font_Find("fnt_main"), 0);
    // The lookup goes by the asset name. "Sans" is the typeface name of font 0 and must not match.
    EXPECT_EQ(Font_Find("Sans"), -1);
    EXPECT_EQ(Font_Find(nullptr), -1);
    EXPECT_STREQ(Font_GetName(1), "<undefined>");
    EXPECT_STREQ(Font_GetName(2), "fnt_plain");

    const CFontPN* f = Font_Get(0);
    ASSERT_NE(f, nullptr);
    EXPECT_STREQ(f->GetFontName(), "Sans");
    EXPECT_EQ(f->GetSize(), current ? 10.5 : 10.0); // older data holds whole sizes
    EXPECT_EQ(f->ascenderOffset, current ? 3 : 0);
    EXPECT_TRUE(f->GetBold());
    EXPECT_FALSE(f->GetItalic());
    EXPECT_EQ(f->GetFirst(), 32);
    EXPECT_EQ(f->charset, 1);
    EXPECT_EQ(f->antialias, 2);
    EXPECT_EQ(f->GetLast(), 90);
    EXPECT_EQ(f->xScale, 1.5f);
    EXPECT_EQ(f->yScale, 2.0f);
    EXPECT_EQ(f->sprite, -1);
    ASSERT_NE(f->pageEntry, nullptr);
    EXPECT_EQ(f->pageEntry->w, 64);
    EXPECT_EQ(f->pageEntry->tp, TextureIds[0]);
    EXPECT_EQ(f->GetTexture().entry, f->pageEntry);
    // The tallest glyph sets the line height: 11 out of 9, 11 and 10. TextHeight then applies the
    // vertical scale, 11 * 2.0 = 22, even though the font has no glyph for M.
    EXPECT_EQ(f->lineHeight, 11);
    EXPECT_EQ(f->TextHeight("M"), 22);
    ASSERT_EQ(f->glyphCount, 3);
    const FontGlyph* a = f->GetGlyph('A');
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->x, 4);
    EXPECT_EQ(a->w, 6);
    EXPECT_EQ(a->h, 11);
    EXPECT_EQ(a->shift, 7);
    EXPECT_EQ(a->offset, -1);
    ASSERT_EQ(a->kerningCount, 2);
    EXPECT_EQ(a->kerning[1].other, 89);
    EXPECT_EQ(a->kerning[1].amount, -1);
    ASSERT_NE(f->GetGlyph('V'), nullptr);
    EXPECT_EQ(f->GetGlyph('V')->kerning[0].amount, -2);
    EXPECT_EQ(f->GetGlyph(' ')->kerningCount, 0);
    // Code 90 lies inside the font's range of 32 to 90 but has no glyph, so the lookup must give
    // null and not a neighbouring glyph.
    EXPECT_EQ(f->GetGlyph('Z'), nullptr);

    const CFontPN* plain = Font_Get(2);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetSize(), 8.0);
    EXPECT_TRUE(plain->GetItalic());
    EXPECT_EQ(plain->charset, 0);
    EXPECT_EQ(plain->antialias, 0);
    // Without a page entry the pointer stays null, and GetTexture must still return a value, with
    // id -1.
    EXPECT_EQ(plain->pageEntry, nullptr);
    EXPECT_EQ(plain->GetTexture().id, -1);
}

// The two versions lie on either side of the test for 17 or above, so one run expects the older
// values and the other the current ones.
INSTANTIATE_TEST_SUITE_P(BothLayouts, FontLoad, ::testing::Values(15, 17));

namespace
{
// Overwrites the first bytes of v's memory into the image. With 2 bytes on a little-endian machine
// that is the low half, so a 16-bit field changes without touching its neighbour. The caller must
// keep at + bytes inside the image.
void Patch(std::vector<uint8_t>& image, uint32_t at, uint32_t v, int bytes = 4)
{
    std::memcpy(&image[at], &v, static_cast<size_t>(bytes));
}
} // namespace

TEST(FontLoadDamaged, RecordsPointingOutsideTheFileFailTheLoad)
{
    // Offsets in a version-17 record: page entry 28, glyph count 44, glyph table 48.
    enum Target
    {
        // The target picks the base that the field offset counts from: the count at the start of
        // the chunk data, the record of font 0, or glyph 1 of that font. Glyph 1 is reached
        // through the table's second entry, 48 + 4 = 52.
        COUNT,
        RECORD,
        GLYPH
    };
    // One damaged field per case, with the message it must cause. Small negative values point just
    // inside the end, so the start is valid but the structure runs over. The 16-bit 0xFFFF stands
    // for -1 pairs.
    struct Case
    {
        const char* what;
        Target target;
        uint32_t field; // inside the record, or inside glyph 1 (the one with two pairs)
        int64_t value;  // negative: image size + value
        int bytes;
        const char* message;
    } cases[] = {
        {"chunk count", COUNT, 0, 0x40000000, 4, "its count does not fit its size"},
        {"name offset", RECORD, 0, 0x7FFFFFF0, 4, "its name lies outside"},
        {"font name", RECORD, 4, 0x7FFFFFF0, 4, "its font name lies outside"},
        {"page entry", RECORD, 28, -10, 4, "its page entry lies outside"},
        {"glyph count", RECORD, 44, 0x10000000, 4, "its glyph count runs past the end"},
        {"glyph offset", RECORD, 52, -8, 4, "a glyph lies outside"},
        {"zero glyph offset", RECORD, 52, 0, 4, "a glyph lies outside"},
        {"kerning count", GLYPH, 14, 0x7FFF, 2, "a glyph lies outside"},
        {"negative kerning count", GLYPH, 14, 0xFFFF, 2, "a glyph lies outside"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TestCode code;
        CapturedConsole console;
        TestGameData game;
        std::vector<uint8_t> image = GameData_Write(Sample(17));
        const uint32_t font = static_cast<uint32_t>(TestChunkData(image, "FONT"));
        ASSERT_NE(font, 0u);
        // The word after the count is the offset of the first font record.
        const uint32_t record = TestImageWord(image, font + 4);
        // The sum is made in 64 bits so that a negative value counts back from the end: in an
        // image of 1000 bytes, -8 becomes offset 992.
        auto value =
            static_cast<uint32_t>(c.value < 0 ? static_cast<int64_t>(image.size()) + c.value : c.value);
        if (c.target == COUNT)
            Patch(image, font, value);
        else if (c.target == RECORD)
            Patch(image, record + c.field, value, c.bytes);
        else
            Patch(image, TestImageWord(image, record + 52) + c.field, value, c.bytes);
        EXPECT_FALSE(game.Load(image));
        EXPECT_TRUE(console.Contains(c.message)) << console.Text();
        EXPECT_TRUE(console.Contains("Chunk FONT of the game data is damaged")) << console.Text();
        // There is no fixture here to clean up, so the table is emptied before the next case loads
        // its own image.
        Font_Release();
    }
}

namespace
{
// A sprite of `frames` frames, 10 x 12, on its own page entries whose target x is the
// frame number and target width 4 + the frame number.
int32_t MakeSprite(int32_t frames)
{
    int32_t index = Sprite_CreateEmpty();
    CSprite* s = Sprite_Get(index);
    s->numb = frames;
    s->width = 10;
    s->height = 12;
    s->pageEntries = static_cast<TexturePageEntry**>(MemoryManager::Alloc(
        sizeof(TexturePageEntry*) * static_cast<size_t>(frames), __FILE__, __LINE__, true));
    for (int32_t i = 0; i < frames; ++i)
    {
        // The braces zero the remaining fields, so just the target x and width differ between
        // frames: frame 3 gets x 3 and width 7.
        s->pageEntries[i] = new TexturePageEntry{};
        s->pageEntries[i]->xOffset = static_cast<int16_t>(i);
        s->pageEntries[i]->cropWidth = static_cast<int16_t>(4 + i);
    }
    // The entries are marked as belonging to the sprite, together with their count, and nothing in
    // this test deletes them itself.
    s->pageEntriesOwned = true;
    s->ownedPageEntryCount = frames;
    return index;
}

struct Glyph
{
    int code, frame, shift, offset;
};
std::vector<Glyph> Glyphs(const CFontPN* f)
{
    std::vector<Glyph> out;
    // In a sprite font the glyph's w holds the frame number, not a width, which is why it is
    // stored as the frame here.
    for (int32_t i = 0; i < f->glyphCount; ++i)
        out.push_back({f->glyphs[i]->code, f->glyphs[i]->w, f->glyphs[i]->shift, f->glyphs[i]->offset});
    return out;
}

// These tests load no game data, so the tables are set up by hand, sprites first. They are
// released in the opposite order, fonts before the sprites they refer to.
class SpriteFonts : public ::testing::Test
{
  protected:
    SpriteFonts()
    {
        Sprite_Init();
        Font_Init();
    }
    ~SpriteFonts() override
    {
        Font_Release();
        Sprite_Release();
    }
};
} // namespace

TEST_F(SpriteFonts, OneGlyphPerFrameAndASpaceAsWideAsTheWidest)
{
    int32_t five = MakeSprite(5), two = MakeSprite(2);
    struct Case
    {
        int32_t sprite;
        const char* text;
        bool proportional;
        int32_t separation;
        std::vector<std::vector<int>> glyphs; // code, frame, shift, offset
        // The last code is the first code plus the number of glyphs, not the highest code: "ABC"
        // with its added space has 4 glyphs, so 32 + 4 = 36.
        int32_t first, last;
    } cases[] = {
        {five, "ABC", false, 0, {{32, 3, 10, 0}, {65, 0, 10, 0}, {66, 1, 10, 0}, {67, 2, 10, 0}}, 32, 36},
        {two, "ABC", false, 1, {{32, 2, 11, 0}, {65, 0, 11, 0}, {66, 1, 11, 0}}, 32, 35},
        {five, "CAB", true, 2, {{32, 3, 8, -3}, {65, 1, 7, -1}, {66, 2, 8, -2}, {67, 0, 6, 0}}, 32, 36},
        {five, "A B", true, 0, {{32, 1, 5, -1}, {65, 0, 4, 0}, {66, 2, 6, -2}}, 32, 35},
    };
    // Expected glyphs come sorted by code, whatever the text's order. In "CAB" with separation 2,
    // C is frame 0 and shifts 4 + 2 = 6, while B is frame 2 and shifts 6 + 2 = 8. The added space
    // takes frame 3 but the widest shift, 8. A text with its own space keeps that space's frame
    // and width, and characters beyond the sprite's frames are dropped.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        int32_t index = Font_AddSpriteExt(c.sprite, c.text, c.proportional, c.separation);
        ASSERT_GE(index, 0);
        const CFontPN* f = Font_Get(index);
        EXPECT_EQ(f->sprite, c.sprite);
        EXPECT_EQ(f->lineHeight, 12);
        std::vector<std::vector<int>> got;
        for (const Glyph& g : Glyphs(f))
            got.push_back({g.code, g.frame, g.shift, g.offset});
        EXPECT_EQ(got, c.glyphs);
        EXPECT_EQ(f->GetFirst(), c.first);
        EXPECT_EQ(f->GetLast(), c.last);
    }
    // The run of codes from a first code: one per frame.
    int32_t run = Font_AddSprite(two, 'a', false, 0);
    ASSERT_GE(run, 0);
    EXPECT_NE(Font_Get(run)->GetGlyph('b'), nullptr);
    EXPECT_STREQ(Font_GetName(run), ("__newfont" + std::to_string(run)).c_str());
    // Codes from 128 on are written as UTF-8, as the glyph text is read.
    const CFontPN* high = Font_Get(Font_AddSprite(two, 127, false, 0));
    ASSERT_NE(high, nullptr);
    EXPECT_NE(high->GetGlyph(127), nullptr);
    EXPECT_NE(high->GetGlyph(128), nullptr);

    // A missing sprite, or one without a page entry for its first frame, gives an empty font.
    int32_t bare = Sprite_CreateEmpty();
    for (int32_t sprite : {99, bare})
    {
        const CFontPN* empty = Font_Get(Font_AddSpriteExt(sprite, "AB", false, 0));
        ASSERT_NE(empty, nullptr);
        EXPECT_EQ(empty->glyphCount, 0);
        EXPECT_EQ(empty->sprite, -1);
        // The text is an array of codes that ends with 0.
        const int32_t codes[] = {'A', 0};
        EXPECT_EQ(empty->TextWidth(codes), 0);
    }

    // Replacing keeps the index, so code that holds the font's number sees the new glyphs.
    EXPECT_TRUE(Font_ReplaceSpriteExt(run, five, "Q", false, 0));
    EXPECT_NE(Font_Get(run)->GetGlyph('Q'), nullptr);
    EXPECT_TRUE(Font_ReplaceSpriteExt(0, five, "R", false, 0)); // the first slot is a font like any
    EXPECT_NE(Font_Get(0)->GetGlyph('R'), nullptr);
    EXPECT_FALSE(Font_ReplaceSprite(99, five, 'a', false, 0));
}

TEST_F(SpriteFonts, TableGrowsByFiveAndDeletedSlotsStayEmpty)
{
    int32_t sprite = MakeSprite(1);
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(Font_AddSpriteExt(sprite, "A", false, 0), i);
    EXPECT_EQ(Font_Capacity(), 5);
    // The sixth font does not fit in five slots, so the capacity goes from 5 to 10.
    EXPECT_EQ(Font_AddSpriteExt(sprite, "A", false, 0), 5);
    EXPECT_EQ(Font_Capacity(), 10);
    ASSERT_TRUE(Font_Delete(2));
    EXPECT_FALSE(Font_Delete(2));
    EXPECT_FALSE(Font_Exists(2));
    EXPECT_EQ(Font_Find("__newfont2"), -1);
    // The hole at 2 is not reused and the new font goes to 6. Seven slots minus the deleted one
    // leave 6 existing fonts.
    EXPECT_EQ(Font_AddSpriteExt(sprite, "A", false, 0), 6);
    EXPECT_EQ(Font_CountExisting(), 6);
    EXPECT_EQ(Font_Add("font.ttf", 12, false, false, 32, 127), 7); // missing: an empty font all the same
    EXPECT_EQ(Font_Count(), 8);
}
