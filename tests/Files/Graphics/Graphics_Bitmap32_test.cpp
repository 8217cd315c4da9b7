// CBitmap32: the constructors, background removal, edges, alpha transfer, resizing and the
// gradients.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "Files/Graphics/Graphics_Bitmap32.h"
#include "Files/Platform/TBitmap.h"

namespace
{
uint32_t Bitmap32At(const CBitmap32& b, int x, int y) { return b.GetData().pixels[y * b.GetWidth() + x]; }

// A w x h RGBA image from a picture: '.' white, '#' black, 'r' red, ' ' transparent black.
std::unique_ptr<CBitmap32> Bitmap32Picture(const std::vector<const char*>& rows, bool removeBack, bool keepAlpha)
{
    const int h = static_cast<int>(rows.size()), w = static_cast<int>(std::strlen(rows[0]));
    std::vector<uint8_t> rgba;
    for (const char* row : rows)
        for (int x = 0; x < w; ++x)
        {
            const char c = row[x];
            const uint8_t v = c == '.' ? 255 : 0;
            rgba.insert(rgba.end(), {c == 'r' ? uint8_t(255) : v, v, v, c == ' ' ? uint8_t(0) : uint8_t(255)});
        }
    return std::unique_ptr<CBitmap32>(Bitmap32_FromRGBA(rgba.data(), w, h, removeBack, false, keepAlpha));
}
} // namespace

TEST(Bitmap32, FilledFormHoldsEngineColoursBlueFirst)
{
    CBitmap32 red(3, 0, 255);
    ASSERT_TRUE(red.IsValid());
    EXPECT_EQ(red.GetWidth(), 3);
    EXPECT_EQ(red.GetHeight(), 1);
    EXPECT_EQ(Bitmap32At(red, 2, 0), 0xFFFF0000u);
    EXPECT_EQ(red.GetData().size, 12);
    uint8_t rgba[12];
    red.CopyRGBA(rgba);
    EXPECT_EQ(rgba[0], 255);
    EXPECT_EQ(rgba[2], 0);
    EXPECT_EQ(rgba[3], 255);
}

TEST(Bitmap32, FromTBitmapForms)
{
    const uint8_t rgba[8] = {10, 20, 30, 0, 40, 50, 60, 128};
    BitmapLoader loader(rgba, 2, 1);
    std::unique_ptr<TBitmap> t(loader.GetBitmap(0));
    CBitmap32 opaque(t.get(), false, false, false);
    ASSERT_TRUE(opaque.IsValid());
    EXPECT_FALSE(opaque.IsBlueFirst());
    EXPECT_EQ(Bitmap32At(opaque, 0, 0), 0xFF1E140Au);
    CBitmap32 alpha(t.get(), false, false, true);
    EXPECT_EQ(Bitmap32At(alpha, 0, 0), 0x001E140Au);
    EXPECT_EQ(Bitmap32At(alpha, 1, 0), 0x803C3228u);
    uint8_t back[8];
    alpha.CopyRGBA(back);
    EXPECT_EQ(0, std::memcmp(back, rgba, 8));

    EXPECT_FALSE(CBitmap32(static_cast<const TBitmap*>(nullptr), false, false).IsValid());
    TBitmap eight;
    eight.SetType(BITMAP_TYPE_8);
    eight.SetWidth(2);
    eight.SetHeight(2);
    eight.Lock(0, nullptr, nullptr);
    EXPECT_FALSE(CBitmap32(&eight, false, false).IsValid());

    // A round trip through CreateTBitmap keeps the words.
    std::unique_ptr<TBitmap> again(alpha.CreateTBitmap());
    CBitmap32 copy(again.get(), false, false, true);
    EXPECT_EQ(Bitmap32At(copy, 1, 0), 0x803C3228u);
}

TEST(Bitmap32, OpaqueRect)
{
    auto empty = Bitmap32Picture(std::vector<const char*>(8, "        "), false, true);
    const CBitmap32Rect r = empty->GetOpaqueRect();
    EXPECT_EQ(r.left, 7);
    EXPECT_EQ(r.top, 7);
    EXPECT_EQ(r.right, 0);
    EXPECT_EQ(r.bottom, 0);
    auto some = Bitmap32Picture({"    ", "  # ", " #  ", "    "}, false, true);
    const CBitmap32Rect s = some->GetOpaqueRect();
    EXPECT_EQ(s.left, 1);
    EXPECT_EQ(s.top, 1);
    EXPECT_EQ(s.right, 2);
    EXPECT_EQ(s.bottom, 2);
    CBitmap32 invalid(static_cast<const CBitmap32*>(nullptr));
    const CBitmap32Rect z = invalid.GetOpaqueRect();
    EXPECT_EQ(z.left + z.top + z.right + z.bottom, 0);
}

TEST(Bitmap32, RemoveBackgroundClearsEveryPixelOfItsColourAndBleeds)
{
    // White ring around black, white inside the figure too.
    auto b = Bitmap32Picture({".....", ".###.", ".#.#.", ".###.", "....."}, true, false);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
        {
            const bool black = (x >= 1 && x <= 3 && y >= 1 && y <= 3) && !(x == 2 && y == 2);
            EXPECT_EQ(Bitmap32At(*b, x, y) >> 24, black ? 0xFFu : 0u) << x << "," << y;
        }
    // Transparent pixels next to the figure took its colour (black), corners kept white.
    EXPECT_EQ(Bitmap32At(*b, 2, 0), 0x00000000u);
    EXPECT_EQ(Bitmap32At(*b, 2, 2), 0x00000000u);
    EXPECT_EQ(Bitmap32At(*b, 0, 0), 0x00FFFFFFu);
    // Between two solid pixels the left one's colour is taken, not the right one's (red).
    auto between = Bitmap32Picture({"#.r", "..."}, true, false);
    EXPECT_EQ(Bitmap32At(*between, 1, 0), 0x00000000u);
}

TEST(Bitmap32, SmoothEdgesTakesAlphaPerTransparentNeighbour)
{
    auto b = Bitmap32Picture({" ##", "###"}, false, true);
    b->SmoothEdges();
    EXPECT_EQ(Bitmap32At(*b, 1, 0) >> 24, 0xDFu);
    EXPECT_EQ(Bitmap32At(*b, 2, 1) >> 24, 0xFFu);
    EXPECT_EQ(Bitmap32At(*b, 0, 1) >> 24, 0xDFu);
    auto two = Bitmap32Picture({" # "}, false, true);
    two->SmoothEdges();
    EXPECT_EQ(Bitmap32At(*two, 1, 0) >> 24, 0xBFu);
    // An alpha of exactly 0x20 loses it all.
    const uint8_t faint[8] = {0, 0, 0, 0, 9, 9, 9, 0x20};
    std::unique_ptr<CBitmap32> edge(Bitmap32_FromRGBA(faint, 2, 1, false, false, true));
    edge->SmoothEdges();
    EXPECT_EQ(Bitmap32At(*edge, 1, 0) >> 24, 0u);
}

TEST(Bitmap32, PartCopyAssignAndSetAlphaFrom)
{
    CBitmap32 src(4, 3, 0x00FF00);
    EXPECT_TRUE(CBitmap32(&src, 1, 1, 3, 2).IsValid());
    EXPECT_FALSE(CBitmap32(&src, 2, 0, 3, 1).IsValid()); // one past the width
    EXPECT_FALSE(CBitmap32(&src, 0, 1, 1, 3).IsValid()); // one past the height
    EXPECT_FALSE(CBitmap32(&src, -1, 0, 1, 1).IsValid());
    CBitmap32 part(&src, 3, 2, 1, 1);
    EXPECT_EQ(Bitmap32At(part, 0, 0), 0xFF00FF00u);

    CBitmap32 copy(&src);
    EXPECT_TRUE(copy.IsBlueFirst());
    EXPECT_EQ(copy.GetWidth(), 4);

    auto grey = Bitmap32Picture({".#", "r."}, false, false);
    CBitmap32 target(3, 3, 0x123456);
    target.SetAlphaFrom(grey.get());
    EXPECT_EQ(Bitmap32At(target, 0, 0), 0xFF563412u);
    EXPECT_EQ(Bitmap32At(target, 1, 0), 0x00563412u);
    EXPECT_EQ(Bitmap32At(target, 0, 1) >> 24, 85u);
    EXPECT_EQ(Bitmap32At(target, 2, 2) >> 24, 255u); // outside the overlap
    // A pixel's own alpha stays when it is the smaller (the other image is white there).
    const uint8_t faint[4] = {1, 2, 3, 0x40};
    std::unique_ptr<CBitmap32> half(Bitmap32_FromRGBA(faint, 1, 1, false, false, true));
    half->SetAlphaFrom(grey.get());
    EXPECT_EQ(Bitmap32At(*half, 0, 0) >> 24, 0x40u);
    target.Assign(grey.get());
    EXPECT_EQ(target.GetWidth(), 2);
    EXPECT_FALSE(target.IsBlueFirst());
}

TEST(Bitmap32, ResizeIsNearestNeighbour)
{
    auto b = Bitmap32Picture({".#r"}, false, false);
    b->Resize(6, 2);
    ASSERT_EQ(b->GetWidth(), 6);
    const uint32_t white = 0xFFFFFFFFu, black = 0xFF000000u, red = 0xFF0000FFu;
    const uint32_t want[6] = {white, white, black, black, red, red};
    for (int x = 0; x < 6; ++x)
    {
        EXPECT_EQ(Bitmap32At(*b, x, 0), want[x]);
        EXPECT_EQ(Bitmap32At(*b, x, 1), want[x]);
    }
    b->Resize(2, 1);
    EXPECT_EQ(Bitmap32At(*b, 1, 0), black);
    // Rows too: new row y takes old row floor(y x 2 / 4).
    auto column = Bitmap32Picture({".", "#"}, false, false);
    column->Resize(1, 4);
    for (int y = 0; y < 4; ++y)
        EXPECT_EQ(Bitmap32At(*column, 0, y), y < 2 ? white : black) << y;
    b->Resize(0, 5);
    EXPECT_EQ(b->GetWidth(), 2);
}

TEST(Bitmap32, Gradients)
{
    // Kind 0, width 4: t = 0, .25, .5, .75 from black to white.
    CBitmap32 g0(4, 1, 0x000000, 0xFFFFFF, 0);
    const uint32_t want0[4] = {0xFF000000u, 0xFF404040u, 0xFF808080u, 0xFFBFBFBFu};
    for (int x = 0; x < 4; ++x) EXPECT_EQ(Bitmap32At(g0, x, 0), want0[x]) << x;
    CBitmap32 g1(1, 2, 0x0000FF, 0xFF0000, 1); // red to blue, top to bottom
    EXPECT_EQ(Bitmap32At(g1, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(Bitmap32At(g1, 0, 1), 0xFF800080u);
    // Rectangle: c1 on the border, the centre t = 1 of a 3 x 3.
    CBitmap32 g2(3, 3, 0x000000, 0xFFFFFF, 2);
    EXPECT_EQ(Bitmap32At(g2, 0, 1), 0xFF000000u);
    EXPECT_EQ(Bitmap32At(g2, 1, 1), 0xFFAAAAAAu); // 1 / 1.5
    // Ellipse: corners keep c1, the centre gets the last ring.
    CBitmap32 g3(8, 8, 0x000000, 0xFFFFFF, 3);
    EXPECT_EQ(Bitmap32At(g3, 0, 0), 0xFF000000u);
    EXPECT_EQ(Bitmap32At(g3, 4, 4), 0xFFBFBFBFu); // t = 3 / 4
    CBitmap32 g4(4, 1, 0x000000, 0xFFFFFF, 4);
    EXPECT_EQ(Bitmap32At(g4, 0, 0), 0xFF000000u);
    EXPECT_EQ(Bitmap32At(g4, 1, 0), 0xFF808080u);
    EXPECT_EQ(Bitmap32At(g4, 3, 0), 0xFF000000u);
    CBitmap32 g5(1, 4, 0x000000, 0xFFFFFF, 5);
    EXPECT_EQ(Bitmap32At(g5, 0, 2), 0xFF808080u);
    CBitmap32 other(2, 2, 0xFFFFFF, 0xFFFFFF, 9);
    EXPECT_EQ(Bitmap32At(other, 1, 1), 0xFF000000u);
    EXPECT_EQ(Bitmap_LerpColour(0x000000, 0x0000FF, 0.5), 0x000080);
}

TEST(Bitmap32, SizesWhosePixelsDoNotFitGiveInvalidImages)
{
    // Each made form refuses the size (the helper prints why) instead of multiplying past
    // the 64-bit range or asking for more than 2 GB.
    const CBitmap32 filled(INT32_MAX, INT32_MAX, 0xFF);
    EXPECT_FALSE(filled.IsValid());
    EXPECT_EQ(filled.GetWidth(), 0);
    EXPECT_EQ(filled.GetData().pixels, nullptr);
    const CBitmap32 gradient(INT32_MAX, 40000, 0, 0xFFFFFF, 1);
    EXPECT_FALSE(gradient.IsValid());
    EXPECT_EQ(gradient.GetData().size, 0);

    CBitmap32 small(2, 2, 0xFF);
    small.Resize(INT32_MAX, INT32_MAX);
    EXPECT_TRUE(small.IsValid());
    EXPECT_EQ(small.GetWidth(), 2);
    EXPECT_EQ(small.GetData().size, 16);
}
