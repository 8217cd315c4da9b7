// The stand-in's placeholder art: sprite frames by class, tile sets of the collision shapes,
// font resources and the texture-page packer.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "Files/Graphics_API/PNG_Main.h"
#include "tests/support/TestFiles.h"
#include "tools/gamedata/Standin_Assets.h"

namespace
{
// The fixture opens the faces here, so these tests need the DejaVu fonts installed in this folder.
const char* const STANDIN_ART_FONTS = "/usr/share/fonts/truetype/dejavu";

struct StandinArtPixel
{
    uint8_t r, g, b, a;
    // Lets the tests compare whole pixels, alpha included, in one expectation.
    bool operator==(const StandinArtPixel&) const = default;
};

// Pixels are four bytes each in rows without padding: in a 32 wide image, (28, 28) starts at byte
// (28 * 32 + 28) * 4 = 3696. There is no bounds check, so x and y must lie inside the image.
StandinArtPixel At(const StandinImage& image, int32_t x, int32_t y)
{
    const uint8_t* p = image.rgba.data() + (static_cast<size_t>(y) * image.width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// The summed alpha of a rectangle: how much ink it holds.
int64_t Ink(const StandinImage& image, int32_t x, int32_t y, int32_t w, int32_t h)
{
    // A fully opaque 32 by 32 tile sums to 261120. Dividing a limit by 255 gives it in opaque
    // pixels, which is how the thresholds below are written.
    int64_t sum = 0;
    for (int32_t yy = y; yy < y + h; ++yy)
        for (int32_t xx = x; xx < x + w; ++xx)
            sum += At(image, xx, yy).a;
    return sum;
}

// Each test gets its own opened StandinArt. A failed assertion in SetUp keeps the test body from
// running, so the tests can draw without checking again.
class StandinArtTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(art.Open(STANDIN_ART_FONTS, &error)) << error;
    }
    StandinArt art;
};

// Uses its own suite without the fixture, because the fixture insists on a successful Open and
// GoogleTest does not allow TEST and TEST_F in the same suite.
TEST(StandinArtOpen, AMissingFaceFolderIsReportedWithItsPath)
{
    StandinArt art;
    std::string error;
    EXPECT_FALSE(art.Open("/nonexistent/fonts", &error));
    EXPECT_NE(error.find("/nonexistent/fonts/DejaVuSans.ttf"), std::string::npos) << error;
}

// The cases cover small, tall, wide and screen-sized sprites with different origins. Colours are
// compared with each other and not with fixed values, so the palette can change as long as the
// contrasts remain.
TEST_F(StandinArtTest, LabelledFramesHaveTheirSizeABorderAndTheOriginCross)
{
    struct Case
    {
        StandinSpriteArt sprite;
    };
    const Case cases[] = {
        {{300, "default", 4, 32, 32, 16, 16, {}}},
        {{94, "ui", 4, 32, 96, 16, 94, {}}},          // origin near the bottom edge
        {{685, "logo", 75, 160, 90, 80, 45, {}}},
        {{1120, "obj-default:object", 1, 32, 32, 16, 16, {}}},
        {{722, "screen", 1, 640, 360, 320, 180, {}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.sprite.index);
        const StandinImage frame = art.SpriteFrame(c.sprite, 1);
        ASSERT_EQ(frame.width, c.sprite.width);
        ASSERT_EQ(frame.height, c.sprite.height);
        ASSERT_EQ(frame.rgba.size(), static_cast<size_t>(frame.width) * frame.height * 4);
        const int32_t ox = c.sprite.xOrigin, oy = c.sprite.yOrigin;
        // A spot near the right edge and just below the middle, clear of the border, the label and
        // the cross: (28, 19) in a 32 by 32 frame.
        const StandinArtPixel fill = At(frame, frame.width - 4, frame.height / 2 + 3);
        const StandinArtPixel cross = At(frame, ox, oy);
        EXPECT_EQ(fill.a, 255);
        EXPECT_NE(cross, fill);
        for (auto [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}})
            EXPECT_EQ(At(frame, ox + dx, oy + dy), cross);
        // Two across and one up lies off both arms however long they are, but would be covered by
        // a filled block of that reach.
        EXPECT_EQ(At(frame, ox + 2, oy - 1), fill); // a cross, not a square
        // The border is darker than the fill.
        const StandinArtPixel border = At(frame, frame.width - 1, frame.height / 2 + 3);
        EXPECT_LT(border.r + border.g + border.b, fill.r + fill.g + fill.b);
        // The next frame is a little lighter.
        const StandinArtPixel next = At(art.SpriteFrame(c.sprite, 2), frame.width - 4, frame.height / 2 + 3);
        // The same spot is read in frames 1 and 2, so the difference comes from the frame number
        // alone.
        EXPECT_GT(next.r + next.g + next.b, fill.r + fill.g + fill.b);
    }
}

// The same sprite index is drawn at two sizes. Only the space available decides whether the label
// appears.
TEST_F(StandinArtTest, TheLabelIsDrawnWhenItFitsAndLeftOutWhenNot)
{
    const StandinImage wide = art.SpriteFrame({300, "default", 4, 32, 32, 16, 16, {}}, 0);
    const StandinImage narrow = art.SpriteFrame({300, "default", 4, 8, 8, 4, 4, {}}, 0);
    // The lower right corner area is taken as plain fill, since the label is at the top left and
    // the cross is at (16, 16).
    const StandinArtPixel fill = At(wide, 28, 28);
    // Counts the pixels that differ from the fill in columns 2 to 27 and rows 2 to 11, which is
    // inside the border and above the cross, so what is counted can only be the label.
    int32_t labelled = 0;
    for (int32_t y = 2; y < 12; ++y)
        for (int32_t x = 2; x < 28; ++x)
            labelled += !(At(wide, x, y) == fill);
    EXPECT_GT(labelled, 10);
    // 8x8: only the border and the cross differ from the fill.
    const StandinArtPixel small = At(narrow, 1, 1);
    // Skips the border rows and columns 0 and 7, then the centre (4, 4) and its four neighbours.
    // That leaves 31 of the inner 36 pixels, which must match the fill.
    for (int32_t y = 1; y < 7; ++y)
        for (int32_t x = 1; x < 7; ++x)
            if (std::abs(x - 4) + std::abs(y - 4) > 1)
            {
                EXPECT_EQ(At(narrow, x, y), small);
            }
}

TEST_F(StandinArtTest, GlyphStripFramesShowTheirGlyphInWhiteOnTransparent)
{
    // The glyph list runs parallel to the frames: frame 0 shows the first text, frame 1 the
    // second, and so on.
    StandinSpriteArt font7{95, "font-strip", 4, 6, 8, 0, 0, {"A", " ", "g", "字"}};
    const StandinImage a = art.SpriteFrame(font7, 0);
    ASSERT_EQ(a.width, 6);
    ASSERT_EQ(a.height, 8);
    // More ink than four fully opaque pixels, which proves something was drawn without fixing the
    // exact shape.
    EXPECT_GT(Ink(a, 0, 0, 6, 8), 255 * 4);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 6; ++x)
            if (At(a, x, y).a)
            {
                // The expected pixel borrows the drawn alpha, so only the colour is tested: soft
                // edges must be white with a lower alpha, not grey.
                EXPECT_EQ((At(a, x, y)), (StandinArtPixel{255, 255, 255, At(a, x, y).a}));
            }
    EXPECT_EQ(Ink(art.SpriteFrame(font7, 1), 0, 0, 6, 8), 0); // the space
    EXPECT_EQ(Ink(art.SpriteFrame(font7, 3), 0, 0, 6, 8), 0); // a character no face has
    // "g" hangs below "A": its ink reaches a lower row.
    auto lowest = [](const StandinImage& image)
    {
        for (int32_t y = image.height - 1; y >= 0; --y)
            if (Ink(image, 0, y, image.width, 1) > 0) return y;
        return -1;
    };
    EXPECT_GT(lowest(art.SpriteFrame(font7, 2)), lowest(a));

    // The pad glyphs: circled numbers, also those the faces lack.
    StandinSpriteArt pad{696, "font-strip", 20, 24, 24, 0, 0, {"①", "⑳"}};
    for (int32_t frame : {0, 1})
        EXPECT_GT(Ink(art.SpriteFrame(pad, frame), 8, 8, 8, 8), 255 * 4) << frame;
}

// The figure covers columns 24 to 39 and reaches from row 16 to row 63: 16 by 48 pixels, centred
// on column 32 of the 64 wide frame. The checks sit on both sides of its left, right and top
// edges.
TEST_F(StandinArtTest, PlayerFramesStandOnTheBottomRowCentred)
{
    const StandinImage frame = art.SpriteFrame({10, "player-anim", 8, 64, 64, 32, 32, {}}, 3);
    ASSERT_EQ(frame.width, 64);
    for (int32_t x = 24; x < 40; ++x)
    {
        EXPECT_EQ(At(frame, x, 63).a, 255) << x;
        EXPECT_EQ(At(frame, x, 16).a, 255) << x;
        EXPECT_EQ(At(frame, x, 15).a, 0) << x;
    }
    EXPECT_EQ(At(frame, 23, 63).a, 0);
    EXPECT_EQ(At(frame, 40, 63).a, 0);
}

// A set is 256 by 128 pixels, or 8 columns and 4 rows of 32 pixel tiles. Tile 18 is in column 2 of
// row 2, so its point (20, 16) is read at (84, 80).
TEST_F(StandinArtTest, TileSetsDrawTheCollisionShapes)
{
    struct Point
    {
        int32_t tile, lx, ly;
        bool solid;
    };
    // Most points come in pairs on either side of an edge, to catch a shape that is off by one.
    // Tile 7 is a diagonal that is solid where lx + ly reaches 32: (1, 31) is solid, (31, 0) is
    // not. Tile 16 is filled from row 16 down, tile 18 down to row 16, and tile 25 from column 16
    // to the right.
    const Point points[] = {
        {1, 0, 0, true},    {1, 31, 31, true},  {2, 31, 14, false}, {2, 31, 16, true},  {2, 0, 31, true},
        {7, 1, 31, true},   {7, 31, 1, true},   {7, 31, 0, false},  {7, 0, 31, false},  {16, 20, 15, false}, {16, 20, 16, true},
        {18, 20, 16, true}, {18, 20, 17, false}, {21, 0, 15, true},  {21, 0, 16, false}, {25, 15, 20, false},
        {25, 16, 20, true}, {30, 31, 14, false}, {30, 31, 15, true},
    };
    // One run for the collision set and one for another set: colours differ between sets, but the
    // shapes have to be the same.
    for (int32_t set : {0, 9})
    {
        SCOPED_TRACE(set);
        const StandinImage tiles = art.TileSet(set);
        ASSERT_EQ(tiles.width, 256);
        ASSERT_EQ(tiles.height, 128);
        EXPECT_EQ(Ink(tiles, 0, 0, 32, 32), 0);                    // tile 0: transparent
        EXPECT_EQ(Ink(tiles, 32, 0, 32, 32), int64_t{255} * 32 * 32); // tile 1: fully opaque
        EXPECT_EQ(Ink(tiles, 7 * 32, 3 * 32, 32, 32), 0);          // tile 31: unused
        for (const Point& p : points)
            EXPECT_EQ(At(tiles, p.tile % 8 * 32 + p.lx, p.tile / 8 * 32 + p.ly).a != 0, p.solid)
                << "tile " << p.tile << " at " << p.lx << "," << p.ly;
    }
    // The collision set is magenta; other sets take their own colour.
    EXPECT_EQ(At(art.TileSet(0), 32 + 20, 20), (StandinArtPixel{255, 0, 255, 255}));
    // The sampled point (52, 20) lies in tile 1, which is solid throughout, so the colours are
    // compared and not the shapes.
    EXPECT_NE(At(art.TileSet(9), 32 + 20, 20), At(art.TileSet(12), 32 + 20, 20));
}

// Checks the properties that text drawing relies on: glyphs sorted by code, cells inside the
// atlas, a common baseline, and offsets measured from the pen. The regular and the bold face must
// both keep them.
TEST_F(StandinArtTest, FontGlyphsLieInTheAtlasAndShareABaseline)
{
    for (bool bold : {false, true})
    {
        SCOPED_TRACE(bold);
        GDFont font;
        StandinImage atlas;
        std::string error;
        ASSERT_TRUE(art.Font("DejaVuSans.ttf", 12, bold, &font, &atlas, &error)) << error;
        ASSERT_FALSE(font.glyphs.empty());
        EXPECT_EQ(font.first, 32);
        // The codes are shown to rise below, so the last glyph has the highest code and must agree
        // with the declared range.
        EXPECT_EQ(font.last, font.glyphs.back().code);
        EXPECT_EQ(font.bold, bold);
        // These point into font.glyphs, so they hold only while that list is unchanged, here until
        // the end of this pass of the loop.
        const GDGlyph* a = nullptr;
        const GDGlyph* x = nullptr;
        const GDGlyph* g = nullptr;
        const GDGlyph* l = nullptr;
        const GDGlyph* j = nullptr;
        bool ellipsis = false;
        for (size_t i = 0; i < font.glyphs.size(); ++i)
        {
            const GDGlyph& glyph = font.glyphs[i];
            if (i > 0)
            {
                // Strictly greater, so a code that appears twice fails as well as one out of
                // order.
                EXPECT_GT(glyph.code, font.glyphs[i - 1].code);
            }
            EXPECT_GE(glyph.x, 0);
            EXPECT_GE(glyph.y, 0);
            EXPECT_LE(glyph.x + glyph.w, atlas.width) << glyph.code;
            EXPECT_LE(glyph.y + glyph.h, atlas.height) << glyph.code;
            EXPECT_EQ(glyph.h, font.glyphs[0].h); // every cell is one line high
            // Keeps the earlier pointer unless this glyph is the one looked for, so a character
            // missing from the font leaves a null for the assertion after the loop.
            a = glyph.code == 'A' ? &glyph : a;
            x = glyph.code == 'x' ? &glyph : x;
            g = glyph.code == 'g' ? &glyph : g;
            l = glyph.code == 'l' ? &glyph : l;
            j = glyph.code == 'j' ? &glyph : j;
            // 0x2026 is the Unicode ellipsis, far outside the ASCII range, so the font must carry
            // more than the basic characters.
            ellipsis |= glyph.code == 0x2026;
        }
        // Has to be a fatal check, because the lines after it dereference the pointers.
        ASSERT_TRUE(a && x && g && l && j);
        EXPECT_TRUE(ellipsis);
        EXPECT_GT(Ink(atlas, a->x, a->y, a->w, a->h), 255 * 10);
        EXPECT_GT(a->shift, 0);
        // Text reads on one line: "A" and "x" end on the same row, "g" hangs below it.
        auto bottom = [&](const GDGlyph& glyph)
        {
            for (int32_t row = glyph.h - 1; row >= 0; --row)
                if (Ink(atlas, glyph.x, glyph.y + row, glyph.w, 1) > 255 / 2) return row;
            return -1;
        };
        EXPECT_EQ(bottom(*a), bottom(*x));
        EXPECT_GT(bottom(*g), bottom(*a));
        // The offset is the left bearing: "l" stands right of the pen, the hook of "j" reaches
        // left of it.
        EXPECT_GT(l->offset, 0);
        EXPECT_LT(j->offset, 0);
    }
    // The folder opened without trouble, so a face missing from it has to be reported by Font
    // itself, by file name.
    GDFont font;
    StandinImage atlas;
    std::string error;
    EXPECT_FALSE(art.Font("NoSuchFace.ttf", 12, false, &font, &atlas, &error));
    EXPECT_NE(error.find("NoSuchFace.ttf"), std::string::npos) << error;
}

TEST(StandinArtFont, BoldWithoutABoldFileEmboldensTheOutlines)
{
    // A folder whose faces have no "-Bold" files beside them.
    TempFolder folder;
    for (const char* face : {"DejaVuSans.ttf", "DejaVuSansMono.ttf"})
        std::filesystem::copy_file(std::string(STANDIN_ART_FONTS) + "/" + face, folder.Root() + "/" + face);
    StandinArt art;
    // The error text is optional: null is passed where the caller does not want it.
    ASSERT_TRUE(art.Open(folder.Root(), nullptr));
    // Indexed by bold: ink[0] is the regular "H" and ink[1] the bold one.
    int64_t ink[2] = {0, 0};
    for (bool bold : {false, true})
    {
        GDFont font;
        StandinImage atlas;
        std::string error;
        ASSERT_TRUE(art.Font("DejaVuSans.ttf", 16, bold, &font, &atlas, &error)) << error;
        for (const GDGlyph& g : font.glyphs)
            if (g.code == 'H') ink[bold] = Ink(atlas, g.x, g.y, g.w, g.h);
    }
    // The bold letter must gain more than eight opaque pixels' worth of ink, so ignoring the flag
    // fails. A font without "H" fails too, since both sums would stay 0.
    EXPECT_GT(ink[1], ink[0] + 255 * 8);
}

// Compares two separately opened objects, so the result may depend on the inputs alone and not on
// what an object has drawn before.
TEST_F(StandinArtTest, TheSameInputsDrawTheSameBytes)
{
    StandinArt other;
    ASSERT_TRUE(other.Open(STANDIN_ART_FONTS, nullptr));
    const StandinSpriteArt sprites[] = {{123, "default", 4, 32, 32, 16, 16, {}},
                                        {95, "font-strip", 2, 6, 8, 0, 0, {"Q", "7"}},
                                        {1349, "screen", 1, 640, 360, 0, 0, {}}};
    for (const StandinSpriteArt& sprite : sprites)
        EXPECT_EQ(art.SpriteFrame(sprite, 1).rgba, other.SpriteFrame(sprite, 1).rgba) << sprite.index;
    EXPECT_EQ(art.TileSet(5).rgba, other.TileSet(5).rgba);
}

// ---- Packer ------------------------------------------------------------------------------------

StandinImage StandinPackerSolid(int32_t w, int32_t h, uint8_t shade)
{
    StandinImage image;
    image.width = w;
    image.height = h;
    image.rgba.assign(static_cast<size_t>(w) * h * 4, shade);
    return image;
}

// A page decoded by the engine's own PNG decoder, as the game loads it.
std::vector<uint8_t> StandinPackerDecode(const std::vector<uint8_t>& png, int32_t* width, int32_t* height)
{
    // The decoder hands over a new array, which the unique_ptr releases on each way out. A failed
    // decode or an empty size gives an empty vector.
    std::unique_ptr<uint8_t[]> pixels(PNG_Decode(png.data(), png.size(), width, height, false));
    if (!pixels || *width <= 0 || *height <= 0) return {};
    return std::vector<uint8_t>(pixels.get(), pixels.get() + static_cast<size_t>(*width) * *height * 4);
}

// The chunk types of a PNG file, in order.
std::vector<std::string> StandinPackerChunks(const std::vector<uint8_t>& png)
{
    std::vector<std::string> chunks;
    // Skips the 8 byte PNG signature and stops when there is no room left for a chunk's length and
    // type.
    for (size_t at = 8; at + 8 <= png.size();)
    {
        // PNG stores lengths with the highest byte first.
        const uint32_t length = uint32_t{png[at]} << 24 | uint32_t{png[at + 1]} << 16 | uint32_t{png[at + 2]} << 8 |
                                png[at + 3];
        chunks.emplace_back(reinterpret_cast<const char*>(png.data() + at + 4), 4);
        // The length covers only the data, so 12 more bytes are added for the length field, the
        // type and the checksum. IHDR at 8 holds 13 bytes, so the next chunk starts at 33.
        at += 12 + length;
    }
    return chunks;
}

// Follows the images through the packer: Add places each one and returns the index of its page
// entry, Finish turns the pages into textures, and the decoded textures are then compared with the
// entries.
TEST(StandinPacker, EntriesNeverOverlapAndSpillToANewPage)
{
    GameDataDescription description;
    StandinPacker packer;
    // Two 700 wide images fit side by side on a 2048 page, but three would need 2102 with their
    // gaps, so the large ones run out of room and open a second page. The tiny sizes between them
    // test the leftover space.
    const int32_t sizes[][2] = {{700, 700}, {700, 500}, {700, 700}, {30, 20}, {700, 700}, {700, 700}, {1, 1}};
    std::vector<int32_t> entries;
    for (size_t i = 0; i < std::size(sizes); ++i)
        entries.push_back(packer.Add(&description, StandinPackerSolid(sizes[i][0], sizes[i][1],
                                                                     static_cast<uint8_t>(10 + 20 * i))));
    EXPECT_EQ(packer.Add(&description, StandinPackerSolid(2049, 4, 1)), -1); // larger than a page
    // Also shows that the refused image left no entry behind.
    ASSERT_EQ(description.pageEntries.size(), std::size(sizes));
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const GDPageEntry& e = description.pageEntries[static_cast<size_t>(entries[i])];
        EXPECT_EQ(e.sourceWidth, sizes[i][0]);
        EXPECT_EQ(e.sourceHeight, sizes[i][1]);
        EXPECT_EQ(e.targetX, 0);
        EXPECT_EQ(e.targetY, 0);
        // The image is stored untrimmed: the target starts at 0, 0 and has the full size of the
        // source.
        EXPECT_EQ(e.targetWidth, sizes[i][0]);
        EXPECT_EQ(e.untrimmedHeight, sizes[i][1]);
        EXPECT_LE(e.sourceX + e.sourceWidth, 2048);
        EXPECT_LE(e.sourceY + e.sourceHeight, 2048);
        // Looks at earlier entries only, which compares each pair once.
        for (size_t j = 0; j < i; ++j)
        {
            const GDPageEntry& f = description.pageEntries[static_cast<size_t>(entries[j])];
            // One of the conditions is enough. The added 1 demands a free pixel between
            // neighbours: beside a 700 wide image at x 0, the next may start at 701 but not at
            // 700.
            const bool apart = e.page != f.page || e.sourceX >= f.sourceX + f.sourceWidth + 1 ||
                               f.sourceX >= e.sourceX + e.sourceWidth + 1 ||
                               e.sourceY >= f.sourceY + f.sourceHeight + 1 ||
                               f.sourceY >= e.sourceY + e.sourceHeight + 1;
            EXPECT_TRUE(apart) << i << " and " << j;
        }
    }
    EXPECT_EQ(description.pageEntries.front().page, 0);
    // The 1 by 1 image added last goes on the newer page, not back into a gap on page 0.
    EXPECT_EQ(description.pageEntries.back().page, 1);

    // Called after the last Add, as the textures are taken from the description from here on.
    packer.Finish(&description);
    ASSERT_EQ(description.textures.size(), 2u);
    for (const GDTexture& texture : description.textures)
    {
        // Only the image chunks: no time, text or other metadata.
        std::vector<std::string> chunks = StandinPackerChunks(texture.data);
        // Image data may be split over several IDAT chunks in a row. Merging equal neighbours
        // makes the list independent of that, while a foreign chunk would still show.
        chunks.erase(std::unique(chunks.begin(), chunks.end()), chunks.end());
        EXPECT_EQ(chunks, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
    }
    // Every image is on its page where its entry says.
    std::vector<std::vector<uint8_t>> pages;
    for (const GDTexture& texture : description.textures)
    {
        int32_t w = 0, h = 0;
        pages.push_back(StandinPackerDecode(texture.data, &w, &h));
        ASSERT_EQ(w, 2048);
        ASSERT_EQ(h, 2048);
    }
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const GDPageEntry& e = description.pageEntries[static_cast<size_t>(entries[i])];
        const std::vector<uint8_t>& page = pages[static_cast<size_t>(e.page)];
        // The first and last pixels of each image are enough to catch a wrong position or a
        // cut-off edge. The shade is 10 + 20 * i, so image 6 must read 130.
        for (auto [x, y] : {std::pair{0, 0}, {e.sourceWidth - 1, e.sourceHeight - 1}})
            EXPECT_EQ(page[(static_cast<size_t>(e.sourceY + y) * 2048 + e.sourceX + x) * 4], 10 + 20 * i) << i;
    }
}

// Packs the same 40 images twice with a new packer and description, so both the placement and the
// PNG encoding have to be repeatable.
TEST(StandinPacker, TheSameImagesGiveTheSameBytes)
{
    std::vector<uint8_t> first;
    for (int run = 0; run < 2; ++run)
    {
        GameDataDescription description;
        StandinPacker packer;
        // Sizes run from 30 to 69 wide and 20 to 26 high, and the highest shade is 39 * 5 = 195,
        // so no shade wraps around.
        for (int i = 0; i < 40; ++i)
            packer.Add(&description, StandinPackerSolid(30 + i, 20 + i % 7, static_cast<uint8_t>(i * 5)));
        packer.Finish(&description);
        ASSERT_EQ(description.textures.size(), 1u);
        if (run == 0)
            first = description.textures[0].data;
        else
            EXPECT_EQ(description.textures[0].data, first);
    }
}
} // namespace
