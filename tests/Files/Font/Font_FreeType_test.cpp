// Fonts made from font files: the size FreeType is given, the cache texture's size, the glyph
// table built from the character map, rasterising into cells reused oldest first (with the
// batch flushed before a cell drawn this frame is reused), clipping to the cell, and the
// failures that leave an empty font.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Files/Font/Font_Class.h"
#include "Files/Code/Code_Function.h"
#include "Files/Font/Font_Main.h"
#include "Files/Function/Function_Graphics.h"
#include "Files/Graphics/Graphics_Text.h"
#include "Files/Graphics_API/DeviceTextureM.h"
#include "Files/Graphics_API/TexturesM.h"
#include "Files/Graphics_API/VertexBuilderM.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "tests/Files/Graphics_API/RendererFixture.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestValues.h"

namespace
{
const char* const DEJAVU_FOLDER = "/usr/share/fonts/truetype/dejavu/";

// A TrueType file read from the system's fonts, with the few table edits the tests need.
struct FreeTypeTestFont
{
    std::vector<uint8_t> bytes;

    explicit FreeTypeTestFont(const char* file)
    {
        std::ifstream in(std::string(DEJAVU_FOLDER) + file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    uint32_t Be16(size_t at) const { return at + 2 <= bytes.size() ? (bytes[at] << 8) | bytes[at + 1] : 0; }
    uint32_t Be32(size_t at) const { return (Be16(at) << 16) | Be16(at + 2); }
    void Put16(size_t at, int32_t v)
    {
        ASSERT_LE(at + 2, bytes.size());
        bytes[at] = static_cast<uint8_t>((v >> 8) & 0xFF);
        bytes[at + 1] = static_cast<uint8_t>(v & 0xFF);
    }
    // Offset of a table from the table directory; 0 when the file has none of that tag.
    size_t Table(const char* tag) const
    {
        for (uint32_t i = 0, n = Be16(4); i < n && 12 + 16 * (i + 1) <= bytes.size(); ++i)
            if (std::memcmp(&bytes[12 + 16 * i], tag, 4) == 0) return Be32(12 + 16 * i + 8);
        return 0;
    }
    // Line metrics in font units: the ascender, descender and line gap give the line height,
    // and the widest advance the cell width.
    void SetLineMetrics(int32_t ascender, int32_t descender, int32_t widest)
    {
        const size_t hhea = Table("hhea");
        ASSERT_NE(hhea, 0u);
        Put16(hhea + 4, ascender);
        Put16(hhea + 6, descender);
        Put16(hhea + 8, 0);
        Put16(hhea + 10, widest);
    }
    // Every character map becomes a Macintosh Roman one and the glyph names go (a Unicode
    // map could be made from them): the face has no Unicode map left.
    void DropUnicodeMaps()
    {
        const size_t cmap = Table("cmap"), post = Table("post");
        ASSERT_NE(cmap, 0u);
        ASSERT_NE(post, 0u);
        for (uint32_t i = 0, n = Be16(cmap + 2); i < n; ++i)
        {
            Put16(cmap + 4 + 8 * i, 1);
            Put16(cmap + 6 + 8 * i, 0);
        }
        Put16(post, 3);
        Put16(post + 2, 0);
    }
    std::string Text() const { return std::string(bytes.begin(), bytes.end()); }
};

// Counts the codes of the file's Unicode character map.
int32_t FreeTypeTestCodes(const FreeTypeTestFont& font)
{
    FT_Library library = nullptr;
    FT_Init_FreeType(&library);
    FT_Face face = nullptr;
    int32_t n = 0;
    if (FT_New_Memory_Face(library, font.bytes.data(), static_cast<FT_Long>(font.bytes.size()), 0, &face) == 0 &&
        FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0)
    {
        FT_UInt index = 0;
        for (FT_ULong c = FT_Get_First_Char(face, &index); index != 0; c = FT_Get_Next_Char(face, c, &index))
            ++n;
    }
    if (face) FT_Done_Face(face);
    FT_Done_FreeType(library);
    return n;
}

class FreeTypeFonts : public RendererTest
{
  protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        GR_D3D_InstallTextureHooks();
        Font_Init();
        ASSERT_FALSE(mono.bytes.empty()) << "the test font is missing: " << DEJAVU_FOLDER;
    }
    void TearDown() override
    {
        Function_Clear();
        Text_Shutdown();
        Font_Release();
        BuiltinGlobals.fontTexturePageSize = 1024;
        GR_Texture_FreeAll();
        GR_Texture_SetDeviceHooks({});
        StateManager_SetStageBoundQuery(nullptr);
        GR_D3D_TexturesReset();
        RendererTest::TearDown();
    }

    // Puts the file in the save area and adds a font from it.
    CFontPN* Add(const FreeTypeTestFont& font, float size, int32_t first, int32_t last, const char* file = "mono.ttf")
    {
        TempFolder::Write(game.prefix + file, font.Text());
        return Font_Get(Font_Add(file, size, false, false, first, last));
    }
    static uint32_t Pixel(const CFontPN* font, int32_t x, int32_t y)
    {
        const DeviceTexture* t = GR_Texture_Get(font->texture);
        uint32_t p = 0;
        std::memcpy(&p, t->image + (static_cast<size_t>(y) * t->width + x) * 4, 4);
        return p;
    }
    // Sum of the alpha bytes inside a rectangle, and whether every pixel there is white.
    static int64_t Coverage(const CFontPN* font, int32_t x, int32_t y, int32_t w, int32_t h, bool* allWhite = nullptr)
    {
        int64_t sum = 0;
        for (int32_t j = y; j < y + h; ++j)
            for (int32_t i = x; i < x + w; ++i)
            {
                const uint32_t p = Pixel(font, i, j);
                sum += p >> 24;
                if (allWhite && (p & 0xFFFFFFu) != 0xFFFFFFu) *allWhite = false;
            }
        return sum;
    }

    GameFolder game{"FreeTypeFonts"};
    CapturedConsole console;
    FreeTypeTestFont mono{"DejaVuSansMono.ttf"};
};
} // namespace

TEST_F(FreeTypeFonts, PointSizeReachesFreeTypeTimes64At96Dpi)
{
    // size x 64 at 96 dots per inch: 12 points is 768, i.e. 16 pixels to the em both ways. A
    // negative size reaches FreeType too, which makes it one point.
    const struct
    {
        float size;
        int ppem;
    } cases[] = {{12.0f, 16}, {9.0f, 12}, {30.0f, 40}, {-12.0f, 1}};
    for (const auto& c : cases)
    {
        const CFontPN* font = Add(mono, c.size, 32, 127);
        ASSERT_NE(font, nullptr);
        ASSERT_NE(font->face, nullptr) << console.Text();
        EXPECT_EQ(font->face->size->metrics.x_ppem, c.ppem) << c.size;
        EXPECT_EQ(font->face->size->metrics.y_ppem, c.ppem) << c.size;
        EXPECT_FLOAT_EQ(font->size, c.size);
    }
}

TEST_F(FreeTypeFonts, CacheTextureHoldsAboutFourTimesTheWantedGlyphs)
{
    // At 12 points a widest advance and a line of 16 and 20 pixels make a = 20 and b = 24.
    FreeTypeTestFont sized = mono;
    sized.SetLineMetrics(2048, -512, 2048);
    const int32_t codes = FreeTypeTestCodes(sized);
    ASSERT_GT(codes, 26);
    const struct
    {
        int32_t first, last, pageSize;
        int32_t side, cells;
    } cases[] = {
        {65, 90, 1024, 128, 26},   // 26 wanted: 1024, 512 and 256 hold too many; 128 holds 30
        {0, 1, 1024, 64, 2},       // 2 wanted: halved down to 64, which has room for 6
        {32, 32, 1024, 1024, 2576}, // an empty range wants the whole table
        {32, 32, 256, 256, 154},   // the dynamic texture size is where halving starts
    };
    for (const auto& c : cases)
    {
        BuiltinGlobals.fontTexturePageSize = c.pageSize;
        const CFontPN* font = Add(sized, 12, c.first, c.last);
        ASSERT_NE(font, nullptr);
        ASSERT_EQ(font->glyphCache.cellWidth, 16) << console.Text();
        ASSERT_EQ(font->glyphCache.cellHeight, 20);
        EXPECT_EQ(font->glyphCache.textureWidth, c.side) << c.first << ".." << c.last;
        EXPECT_EQ(font->glyphCache.textureHeight, c.side);
        EXPECT_EQ(font->glyphCache.cellCount, c.cells) << c.first << ".." << c.last;
        ASSERT_GE(font->texture, 0);
        EXPECT_EQ(font->texture, font->glyphCache.texture);
        EXPECT_EQ(GR_Texture_GetEntry(font->texture)->width, c.side);
        // The whole texture starts white and transparent.
        EXPECT_EQ(Pixel(font, 0, 0), 0x00FFFFFFu);
        EXPECT_EQ(Pixel(font, c.side - 1, c.side - 1), 0x00FFFFFFu);
    }
}

TEST_F(FreeTypeFonts, ConstructorKeepsTheRangeWithinOneByteAndTheAntiAliasSwitch)
{
    const CFontPN* wide = Add(mono, 12, -5, 1000);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->first, 0);
    EXPECT_EQ(wide->last, 255);
    EXPECT_EQ(wide->antialias, 3);
    EXPECT_STREQ(wide->GetName(), "mono.ttf");
    EXPECT_EQ(wide->charset, 0);
    EXPECT_EQ(wide->texelPad, 0.0f);

    FontAddAntiAlias = false;
    const CFontPN* plain = Add(mono, 12, 40, 50);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->first, 40);
    EXPECT_EQ(plain->last, 50);
    EXPECT_EQ(plain->antialias, 0);
    // Monochrome rendering gives only fully covered or empty pixels.
    const FontGlyph* a = plain->GetGlyph('A');
    ASSERT_NE(a, nullptr);
    bool binary = true;
    for (int32_t y = a->y; y < a->y + plain->glyphCache.cellHeight; ++y)
        for (int32_t x = a->x; x < a->x + plain->glyphCache.cellWidth; ++x)
        {
            const uint32_t alpha = Pixel(plain, x, y) >> 24;
            binary &= alpha == 0 || alpha == 255;
        }
    EXPECT_TRUE(binary);
    EXPECT_GT(Coverage(plain, a->x, a->y, plain->glyphCache.cellWidth, plain->glyphCache.cellHeight), 0);
}

TEST_F(FreeTypeFonts, GlyphTableComesFromTheCharacterMapAndImagesFromFirstUse)
{
    CFontPN* font = Add(mono, 12, 32, 127);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->glyphCount, FreeTypeTestCodes(mono) + 1);
    for (int32_t i = 1; i < font->glyphCount; ++i)
        ASSERT_LE(font->glyphs[i - 1]->code, font->glyphs[i]->code);
    // 16 pixels to the em: the ascender is 15 pixels and the line 19.
    EXPECT_EQ(font->lineHeight, 19);

    // Entries are made without images; 'A' is 10 wide and reaches from the line's top to
    // its baseline.
    FontGlyph* a = nullptr;
    for (int32_t i = 0; i < font->glyphCount; ++i)
        if (font->glyphs[i]->code == 'A' && font->glyphs[i]->x == -1) a = font->glyphs[i];
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->y, -1);
    EXPECT_EQ(a->w, 10);
    EXPECT_EQ(a->h, 15);
    EXPECT_EQ(a->shift, 10);
    EXPECT_EQ(a->offset, 0);
    // 'i' stands in from its pen position: its offset is its left bearing.
    const FontGlyph* i = font->GetGlyph('i');
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(i->offset, 1);

    // Measuring rasterises: afterwards 'A' has a cell with white, partly opaque pixels.
    const int32_t text[] = {'A', 0};
    EXPECT_EQ(font->TextWidth(text), 10);
    ASSERT_NE(a->x, -1);
    bool white = true;
    EXPECT_GT(Coverage(font, a->x, a->y, font->glyphCache.cellWidth, font->glyphCache.cellHeight, &white), 0);
    EXPECT_TRUE(white);
    EXPECT_EQ(font->GetGlyph('A'), a);

    // A code the face lacks is drawn as U+25AF.
    const FontGlyph* missing = font->GetGlyph(0xE000);
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->code, FONT_MISSING_GLYPH);
}

TEST_F(FreeTypeFonts, CellsAreReusedOldestFirstAndTheBatchIsFlushedOnlyForThisFramesCells)
{
    CFontPN* font = Add(mono, 12, 0, 1); // two cells
    ASSERT_NE(font, nullptr);
    ASSERT_EQ(font->glyphCache.cellCount, 2);
    DeviceTexture* texture = GR_Texture_Get(font->texture);
    auto queueQuad = [&] { Quad(texture, 0xFFFFFFFFu); };

    const FontGlyph* a = font->GetGlyph('A');
    const int16_t ax = a->x, ay = a->y;
    const FontGlyph* b = font->GetGlyph('B');
    ASSERT_NE(ax, -1);
    ASSERT_NE(b->x, -1);
    EXPECT_FALSE(ax == b->x && ay == b->y);

    // 'C' takes the cell 'A' was drawn from in this frame: what is queued is drawn first.
    queueQuad();
    const int64_t draws = GR_Batch_Counters().drawCalls;
    const FontGlyph* c = font->GetGlyph('C');
    EXPECT_EQ(GR_Batch_Counters().drawCalls, draws + 1);
    EXPECT_EQ(GR_Batch_Info().count, 0);
    EXPECT_EQ(a->x, -1);
    EXPECT_EQ(a->y, -1);
    EXPECT_EQ(c->x, ax);
    EXPECT_EQ(c->y, ay);

    // Next frame: looking 'B' up again does not make it younger; 'D' replaces it without
    // drawing what is queued, since 'B' was last used a frame ago.
    GR_Batch_EndFrame();
    queueQuad();
    const int64_t before = GR_Batch_Counters().drawCalls;
    const FontGlyph* d = font->GetGlyph('D');
    EXPECT_EQ(GR_Batch_Counters().drawCalls, before);
    EXPECT_EQ(GR_Batch_Info().count, 6);
    EXPECT_EQ(b->x, -1);
    EXPECT_NE(d->x, -1);
    EXPECT_NE(c->x, -1);
    GR_Batch_Flush();
}

TEST_F(FreeTypeFonts, ImagesLargerThanTheirCellAreCutAtTheCellsEdges)
{
    // Cells of 4 x 5 pixels at 12 points, far smaller than 'W' or 'g'.
    FreeTypeTestFont tight = mono;
    tight.SetLineMetrics(512, -128, 512);
    CFontPN* font = Add(tight, 12, 32, 127);
    ASSERT_NE(font, nullptr);
    const FontGlyphCache& cache = font->glyphCache;
    ASSERT_EQ(cache.cellWidth, 4) << console.Text();
    ASSERT_EQ(cache.cellHeight, 5);
    std::vector<const FontGlyph*> drawn;
    for (int32_t code : {'W', 'g', '@', 'M'})
        drawn.push_back(font->GetGlyph(code));
    const DeviceTexture* t = GR_Texture_Get(font->texture);
    for (int32_t y = 0; y < t->height; ++y)
        for (int32_t x = 0; x < t->width; ++x)
        {
            bool inCell = false;
            for (const FontGlyph* g : drawn)
                inCell |= x >= g->x && x < g->x + cache.cellWidth && y >= g->y && y < g->y + cache.cellHeight;
            if (!inCell)
            {
                ASSERT_EQ(Pixel(font, x, y), 0x00FFFFFFu) << x << ", " << y;
            }
        }
    EXPECT_GT(Coverage(font, drawn[0]->x, drawn[0]->y, cache.cellWidth, cache.cellHeight), 0);
}

// Drawn with draw_text, a glyph larger than its cell shows only its cell: its quad is cut at
// the cell's edges like its image, and never reaches into the cells beside it. A glyph that
// fits keeps its size.
TEST_F(FreeTypeFonts, QuadsOfGlyphsLargerThanTheirCellStayInsideTheCell)
{
    FreeTypeTestFont tight = mono;
    tight.SetLineMetrics(512, -128, 512); // cells of 4 x 5 pixels at 12 points
    const struct
    {
        const FreeTypeTestFont* font;
        const char* file;
        int32_t cellWidth, cellHeight;
        float firstWidth, firstHeight; // the quad of the first glyph, in pixels
    } cases[] = {
        {&tight, "tight.ttf", 4, 5, 4, 4},
        {&mono, "mono.ttf", 10, 19, 10, 15}, // 'W' is 10 wide and 15 high: it fits
    };
    Function_Graphics_Register();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        TempFolder::Write(game.prefix + c.file, c.font->Text());
        const int32_t index = Font_Add(c.file, 12, false, false, 32, 127);
        const CFontPN* font = Font_Get(index);
        ASSERT_NE(font, nullptr);
        ASSERT_EQ(font->glyphCache.cellWidth, c.cellWidth) << console.Text();
        ASSERT_EQ(font->glyphCache.cellHeight, c.cellHeight);
        const DeviceTexture* t = GR_Texture_Get(font->texture);
        ASSERT_NE(t, nullptr);

        device.draws.clear();
        testbuiltins::CallBuiltin("draw_set_font", {testvalues::Real(index)});
        testbuiltins::CallBuiltin("draw_text",
                                  {testvalues::Real(0), testvalues::Real(0), testvalues::Str("WMg@")});
        GR_Batch_Flush();
        std::vector<GR_VertexTextured> v;
        for (const RecordedDraw& d : device.draws)
        {
            const auto* q = reinterpret_cast<const GR_VertexTextured*>(d.vertices.data());
            v.insert(v.end(), q, q + d.vertices.size() / sizeof(GR_VertexTextured));
        }
        ASSERT_EQ(v.size(), 4u * 6u);
        EXPECT_FLOAT_EQ(v[1].x - v[0].x, c.firstWidth);
        EXPECT_FLOAT_EQ(v[2].y - v[0].y, c.firstHeight);
        for (size_t q = 0; q < v.size(); q += 6)
        {
            SCOPED_TRACE(q / 6);
            EXPECT_LE(v[q + 1].x - v[q].x, static_cast<float>(c.cellWidth));
            EXPECT_LE(v[q + 2].y - v[q].y, static_cast<float>(c.cellHeight));
            EXPECT_LE((v[q + 1].u - v[q].u) * static_cast<float>(t->width),
                      static_cast<float>(c.cellWidth) + 0.001f);
            EXPECT_LE((v[q + 2].v - v[q].v) * static_cast<float>(t->height),
                      static_cast<float>(c.cellHeight) + 0.001f);
        }
    }
}

TEST_F(FreeTypeFonts, FilesThatCannotBeUsedLeaveAnEmptyFontWithTheReason)
{
    FreeTypeTestFont noUnicode = mono;
    noUnicode.DropUnicodeMaps();
    FreeTypeTestFont junk("DejaVuSansMono.ttf");
    junk.bytes.assign(4096, 'x');
    const struct
    {
        const FreeTypeTestFont* font; // null: no file at all
        float size;
        const char* message;
    } cases[] = {
        {nullptr, 12, "FreeType :: unable to find font file bad.ttf\n"},
        {&junk, 12, "FreeType :: error = 00000002(2) :: Unable to open font file bad.ttf\n"},
        {&mono, 1e30f, "FreeType :: error = 00000006(6) :: Unable to set font pixel size\n"},
        {&noUnicode, 12, "FreeType :: error = 00000026(38) :: Unable to select unicode font character map\n"},
    };
    for (const auto& c : cases)
    {
        console.Clear();
        std::remove((game.prefix + "bad.ttf").c_str());
        if (c.font) TempFolder::Write(game.prefix + "bad.ttf", c.font->Text());
        const int32_t index = Font_Add("bad.ttf", c.size, true, false, 32, 127);
        const CFontPN* font = Font_Get(index);
        ASSERT_NE(font, nullptr) << c.message;
        EXPECT_EQ(console.Text(), c.message);
        EXPECT_EQ(font->glyphCount, 0);
        EXPECT_EQ(font->GetGlyph('A'), nullptr);
        const int32_t text[] = {'A', 'B', 0};
        EXPECT_EQ(font->TextWidth(text), 0);
        EXPECT_EQ(font->TextHeight("M"), 0);
        EXPECT_EQ(font->face, nullptr);
        EXPECT_EQ(font->texture, -1);
        EXPECT_STREQ(font->GetName(), "bad.ttf");
        EXPECT_TRUE(font->bold);
    }
}

TEST_F(FreeTypeFonts, GameFilesServeWhenTheSaveAreaLacksTheFileAndShutdownRestartsTheLibrary)
{
    TempFolder::Write(game.folder.Game() + "/bundled.ttf", mono.Text());
    CFontPN* font = Font_Get(Font_Add("bundled.ttf", 12, false, false, 32, 127));
    ASSERT_NE(font, nullptr);
    EXPECT_GT(font->glyphCount, 1) << console.Text();
    EXPECT_NE(font->GetGlyph('A')->x, -1);

    // Once its texture is released (game end) a font rasterises nothing more.
    font->FreeTexture();
    EXPECT_EQ(font->GetGlyph('B')->x, -1);

    Font_Release();
    font = Font_Get(Font_Add("bundled.ttf", 12, false, false, 32, 127));
    ASSERT_NE(font, nullptr);
    EXPECT_GT(font->glyphCount, 1) << console.Text();
    EXPECT_NE(font->GetGlyph('B')->x, -1);
}
