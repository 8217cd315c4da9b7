// A background's own pixels for a copy of a game-data background: the scale of its page
// entry, with the bitmap and texture services stood in by small fakes.
#include "Files/Background/Background_Class.h"

#include <gtest/gtest.h>

#include "Files/Runner/Runner_Reader.h"

namespace
{
// A stand-in bitmap: only its address is handed around.
struct FakeBitmap
{
    int32_t width, height;
};
int s_live = 0;
int32_t s_lastScale = 0;

CBitmap32* ReadBack(const TexturePageEntry* e, int32_t scale, int32_t* w, int32_t* h)
{
    s_lastScale = scale;
    *w = e->ow / scale;
    *h = e->oh / scale;
    ++s_live;
    return reinterpret_cast<CBitmap32*>(new FakeBitmap{*w, *h});
}
void Destroy(CBitmap32* b)
{
    --s_live;
    delete reinterpret_cast<FakeBitmap*>(b);
}
CBitmap32* Copy(const CBitmap32* b)
{
    ++s_live;
    return reinterpret_cast<CBitmap32*>(new FakeBitmap(*reinterpret_cast<const FakeBitmap*>(b)));
}

class BackgroundPixels : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        s_live = 0;
        TexturePage_ResetGameDataEntries(); // entries are decoded once per offset
        // Only the fake services below: no texture is made of a fake bitmap, whatever an
        // earlier run installed.
        BackgroundBitmapServices = BackgroundBitmapHooks();
        BackgroundBitmapServices.readPageEntry = ReadBack;
        BackgroundBitmapServices.destroy = Destroy;
        BackgroundBitmapServices.copy = Copy;
    }
    void TearDown() override
    {
        BackgroundBitmapServices = BackgroundBitmapHooks();
        TexturePage_ResetGameDataEntries();
        EXPECT_EQ(s_live, 0);
    }

    // A record {name, transparent, smooth, preload, entry, format 0} and its page entry.
    static std::vector<uint8_t> Image(int16_t sourceWidth, int16_t targetWidth)
    {
        std::vector<uint8_t> im(24 + 22, 0);
        im[16] = 24;
        const int16_t fields[11] = {0, 0, sourceWidth, 8, 0, 0, targetWidth, 16, 64, 32, 0};
        for (int i = 0; i < 11; ++i)
        {
            im[24 + 2 * i] = static_cast<uint8_t>(fields[i]);
            im[25 + 2 * i] = static_cast<uint8_t>(static_cast<uint16_t>(fields[i]) >> 8);
        }
        return im;
    }
};
} // namespace

TEST_F(BackgroundPixels, CopyGetsPixelsAndAnEntryScaledByTheEntrysScale)
{
    struct Case
    {
        int16_t sourceWidth, targetWidth;
        int32_t scale;
    } cases[] = {{16, 32, 2}, {16, 16, 1}, {16, 8, 1} /* narrower target: 1, not 0 */, {0, 8, 1}};
    for (const Case& c : cases)
    {
        TexturePage_ResetGameDataEntries(); // each case's image has its entry at the same offset
        std::vector<uint8_t> im = Image(c.sourceWidth, c.targetWidth);
        GameDataReader r(im.data(), im.size());
        CBackground source, copy;
        ASSERT_TRUE(source.LoadFromGameData(r, 0, true));
        copy.Assign(&source);
        ASSERT_TRUE(copy.MakeOwnPixels());
        EXPECT_EQ(s_lastScale, c.scale);
        EXPECT_NE(copy.GetBitmap(), nullptr);
        EXPECT_EQ(copy.GetWidth(), 64); // the size it was copied with, not that of the pixels read back
        EXPECT_EQ(copy.GetHeight(), 32);
        TexturePageEntry e;
        ASSERT_TRUE(copy.GetPageEntry(&e));
        EXPECT_TRUE(copy.OwnsPageEntry());
        EXPECT_EQ(e.cropWidth, 64 / c.scale * c.scale);
        EXPECT_EQ(e.ow, e.cropWidth);
        EXPECT_EQ(e.oh, 32 / c.scale * c.scale);
        EXPECT_FALSE(copy.MakeOwnPixels()); // it has a bitmap now

        CBackground second; // a copy of a background with pixels copies the bitmap
        second.Assign(&copy);
        EXPECT_NE(second.GetBitmap(), nullptr);
        EXPECT_NE(second.GetBitmap(), copy.GetBitmap());
        EXPECT_TRUE(second.OwnsPageEntry());
        TexturePageEntry s;
        ASSERT_TRUE(second.GetPageEntry(&s));
        EXPECT_EQ(s.cropWidth, e.cropWidth); // it draws as the copy does
        EXPECT_EQ(s.ow, e.ow);
        EXPECT_EQ(second.GetWidth(), 64);
    }
}

TEST_F(BackgroundPixels, WithoutReadBackACopyKeepsTheSharedEntry)
{
    BackgroundBitmapServices.readPageEntry = nullptr;
    std::vector<uint8_t> im = Image(16, 16);
    GameDataReader r(im.data(), im.size());
    CBackground source, copy;
    ASSERT_TRUE(source.LoadFromGameData(r, 0, true));
    copy.Assign(&source);
    EXPECT_FALSE(copy.MakeOwnPixels());
    EXPECT_FALSE(copy.OwnsPageEntry());
    EXPECT_EQ(copy.GetWidth(), 64);
}

TEST_F(BackgroundPixels, TruncatedRecordsLeaveTheBackgroundCleared)
{
    std::vector<uint8_t> im = Image(16, 16);
    for (size_t size : {size_t{0}, size_t{20}, size_t{30}})
    {
        GameDataReader r(im.data(), size);
        CBackground b;
        EXPECT_FALSE(b.LoadFromGameData(r, 0, true)) << size;
        EXPECT_EQ(b.GetWidth(), 0);
        TexturePageEntry e;
        EXPECT_FALSE(b.GetPageEntry(&e));
    }
}
