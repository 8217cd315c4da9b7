// A font made from a font file drawn offscreen with draw_text: a line with more distinct
// glyphs than the glyph cache has cells looks the same as with a cache that holds them all.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Files/Font/Font_Class.h"
#include "Files/Font/Font_Main.h"
#include "tests/support/OffscreenGLFixture.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestValues.h"

using namespace testvalues;

namespace
{
class FreeTypePixels : public OffscreenGLFixture
{
  protected:
    void BeforeDeviceInit() override { Font_Init(); } // as the game data's loading does
    void BeforeDeviceEnd() override { Font_Release(); }

    // The colour of every pixel of the 32 x 32 screen after drawing the text in the font.
    std::vector<int32_t> Draw(int32_t font, const char* text)
    {
        Call("draw_clear", {Real(0x000000)});
        Call("draw_set_colour", {Real(0xFFFFFF)});
        Call("draw_set_font", {Real(font)});
        Call("draw_text", {Real(1), Real(1), Str(text)});
        std::vector<int32_t> pixels;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                pixels.push_back(static_cast<int32_t>(Call("draw_getpixel", {Real(x), Real(y)})));
        return pixels;
    }

    GameFolder game{"FreeTypePixels"};
    CapturedConsole console;
};
} // namespace

TEST_F(FreeTypePixels, MoreDistinctGlyphsInOneLineThanCellsStillDrawEveryGlyph)
{
    if (IsSkipped() || HasFatalFailure()) return;
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_FALSE(bytes.empty()) << "the test font is missing";
    TempFolder::Write(game.prefix + "mono.ttf", bytes);
    // Six points: 8 pixels to the em, glyphs 5 pixels apart.
    const int32_t few = Font_Add("mono.ttf", 6, false, false, 0, 1);
    const int32_t all = Font_Add("mono.ttf", 6, false, false, 32, 127);
    ASSERT_EQ(Font_Get(few)->glyphCache.cellCount, 2) << console.Text();
    ASSERT_GE(Font_Get(all)->glyphCache.cellCount, 6);

    const std::vector<int32_t> expected = Draw(all, "ABCDEF");
    const std::vector<int32_t> drawn = Draw(few, "ABCDEF");
    // Every glyph left white pixels in its own 5-pixel column.
    for (int glyph = 0; glyph < 6; ++glyph)
    {
        int lit = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 1 + 5 * glyph; x < 6 + 5 * glyph; ++x)
                lit += (expected[static_cast<size_t>(y * 32 + x)] & 0xFF) > 128;
        EXPECT_GT(lit, 0) << "glyph " << glyph;
    }
    for (size_t i = 0; i < expected.size(); ++i)
        for (int shift : {0, 8, 16})
            ASSERT_NEAR((drawn[i] >> shift) & 0xFF, (expected[i] >> shift) & 0xFF, 2)
                << "pixel " << i % 32 << ", " << i / 32;
}
