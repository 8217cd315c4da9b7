// Sprites made at run time: image files cut into strips through Sprite_Add, the order of the
// decoders and of the folders, the derived state (box and masks), masks of every frame from
// sprite_collision_mask, screen grabs added as frames, merging and alpha from another sprite,
// and the reports for sprites that share the game data's frames.
#include "Files/Sprite/Sprite_Runtime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Files/Graphics/Graphics_Bitmap32.h"
#include "Files/Graphics_API/DeviceTextureM.h"
#include "Files/Graphics_API/Graphics_DisplayM.h"
#include "Files/Graphics_API/Graphics_FunctionsM.h"
#include "Files/Graphics_API/RenderStateM.h"
#include "Files/Graphics_API/TexturesM.h"
#include "Files/Object/Instance_Collision.h"
#include "Files/Platform/TBitmap.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Sprite/Sprite_Mask.h"
#include "host/gfx/gfx_device.h"
#include "host/gfx/gfx_null.h"
#include "host/window/window.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestDisplay.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestGameData.h"
#include "tests/support/TestImages.h"

namespace
{
// RGBA pixels of w x h, transparent, with the listed pixels set to the colour.
struct RuntimeImage
{
    int32_t w, h;
    std::vector<uint8_t> rgba;
    RuntimeImage(int32_t width, int32_t height) : w(width), h(height), rgba(static_cast<size_t>(width * height) * 4, 0) {}
    void Set(int32_t x, int32_t y, uint32_t r, uint32_t g, uint32_t b, uint32_t a)
    {
        uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
        p[0] = static_cast<uint8_t>(r), p[1] = static_cast<uint8_t>(g), p[2] = static_cast<uint8_t>(b),
        p[3] = static_cast<uint8_t>(a);
    }
    std::string Png() const
    {
        std::vector<uint8_t> png = TestImages_PngRGBA(w, h, rgba);
        return std::string(png.begin(), png.end());
    }
};

// The alpha word of pixel (x, y) of a frame bitmap.
uint32_t RuntimeAlpha(const CSprite* s, int32_t frame, int32_t x, int32_t y)
{
    const CBitmap32* b = s->frameBitmaps[frame];
    return b->GetData().pixels[y * b->GetWidth() + x] >> 24;
}

class RuntimeSprites : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        SpriteRuntime_InstallHooks();
        SpriteMask_InstallHooks();
    }
    void TearDown() override
    {
        Sprite_Release();
        SpriteHooks = SpriteServices{};
        SpriteFileHooks = SpriteFileServices{};
        InstancePrecise = InstancePreciseTests{};
    }
    void GameFile(const char* name, const std::string& bytes) { TempFolder::Write(game.Root() + "/game/" + name, bytes); }
    void SaveFile(const char* name, const std::string& bytes) { TempFolder::Write(game.prefix + name, bytes); }
    // Sprite_Add with precise collisions and the background kept (the file's alpha).
    static int32_t Add(const char* file, int32_t frames, bool removeBackground = false)
    {
        return Sprite_Add(file, frames, removeBackground, false, true, false, 0, 0);
    }

    GameFolder game{"RuntimeSpriteGame"};
    CapturedConsole console;
};
} // namespace

TEST_F(RuntimeSprites, StripsAreCutIntoFramesOfTheImageCount)
{
    RuntimeImage strip(96, 32);
    for (int32_t i = 0; i < 3; ++i)
        strip.Set(i * 32 + i, 0, 255, 0, 0, 255); // frame i has pixel (i, 0)
    GameFile("strip.png", strip.Png());

    const int32_t three = Add("strip.png", 3, true); // the transparent black background removed
    ASSERT_GE(three, 0) << console.Text();
    const CSprite* s = Sprite_Get(three);
    EXPECT_EQ(s->numb, 3);
    EXPECT_EQ(s->width, 32);
    EXPECT_EQ(s->height, 32);
    ASSERT_EQ(s->bitmapCount, 3);
    for (int32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(s->frameBitmaps[i]->GetWidth(), 32);
        EXPECT_EQ(RuntimeAlpha(s, i, i, 0), 255u) << i;
        EXPECT_EQ(RuntimeAlpha(s, i, (i + 1) % 3, 0), 0u) << i;
    }
    // The derived state: the box of every frame's solid pixels, one mask per frame.
    EXPECT_EQ(s->bboxLeft, 0);
    EXPECT_EQ(s->bboxRight, 2);
    EXPECT_EQ(s->bboxTop, 0);
    EXPECT_EQ(s->bboxBottom, 0);
    ASSERT_TRUE(s->masksBuilt);
    EXPECT_EQ(s->maskCount, 3);
    EXPECT_EQ(s->masks[1].data[1], 1);
    EXPECT_EQ(s->masks[1].data[0], 0);
    EXPECT_TRUE(s->pageEntriesOwned);
    EXPECT_STREQ(Sprite_GetName(three), ("__newsprite" + std::to_string(three)).c_str());
    // The box spans every frame, also when the first frame's pixel lies furthest right and down.
    RuntimeImage falling(96, 32);
    for (int32_t i = 0; i < 3; ++i)
        falling.Set(i * 32 + 2 - i, 2 - i, 255, 0, 0, 255);
    GameFile("falling.png", falling.Png());
    const CSprite* fell = Sprite_Get(Add("falling.png", 3, true));
    ASSERT_NE(fell, nullptr);
    EXPECT_EQ((std::vector<int32_t>{fell->bboxLeft, fell->bboxTop, fell->bboxRight, fell->bboxBottom}),
              (std::vector<int32_t>{0, 0, 2, 2}));

    const CSprite* one = Sprite_Get(Add("strip.png", 0));
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->numb, 1);
    EXPECT_EQ(one->width, 96);
    const CSprite* five = Sprite_Get(Add("strip.png", 5));
    ASSERT_NE(five, nullptr);
    EXPECT_EQ(five->numb, 5);
    EXPECT_EQ(five->width, 19);
    EXPECT_EQ(five->frameBitmaps[4]->GetWidth(), 19);
}

TEST_F(RuntimeSprites, FilesComeFromTheSaveAreaFirstAndDataNoDecoderTakesFails)
{
    GameFile("both.png", RuntimeImage(4, 2).Png());
    SaveFile("both.png", RuntimeImage(6, 2).Png());
    const CSprite* s = Sprite_Get(Add("both.png", 1));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->width, 6);

    // GIF and JPEG files by their first bytes, whatever their names say.
    TestImagesGifFrame frame;
    frame.width = 3;
    frame.height = 1;
    frame.indices = {0, 1, 0};
    const std::vector<uint8_t> gif = TestImages_Gif(3, 1, {0, 0, 0, 255, 255, 255}, {frame});
    GameFile("picture.png", std::string(gif.begin(), gif.end()));
    const CSprite* fromGif = Sprite_Get(Add("picture.png", 1));
    ASSERT_NE(fromGif, nullptr);
    EXPECT_EQ(fromGif->width, 3);
    const std::vector<uint8_t> jpeg = TestImages_Jpeg(5, 2, 1, std::vector<uint8_t>(10, 128));
    GameFile("photo.gif", std::string(jpeg.begin(), jpeg.end()));
    const CSprite* fromJpeg = Sprite_Get(Add("photo.gif", 1));
    ASSERT_NE(fromJpeg, nullptr);
    EXPECT_EQ(fromJpeg->width, 5);
    EXPECT_EQ(fromJpeg->height, 2);

    // Neither decoder takes it (the PNG decoder's attempt leaves nothing to see but the
    // failure): the load fails and the slot is given back.
    const int32_t count = Sprite_Count();
    GameFile("fake.gif", "GIF89a and nothing a GIF holds");
    EXPECT_EQ(Add("fake.gif", 1), -1);
    EXPECT_EQ(Sprite_Count(), count);
    EXPECT_EQ(Add("missing.png", 1), -1);
}

TEST_F(RuntimeSprites, AJpegMissingOnlyItsEndMarkerLoadsAsTheWholeFile)
{
    std::vector<uint8_t> grey(12 * 6);
    for (size_t i = 0; i < grey.size(); ++i) grey[i] = static_cast<uint8_t>(i * 3);
    const std::vector<uint8_t> jpeg = TestImages_Jpeg(12, 6, 1, grey);
    GameFile("whole.jpg", std::string(jpeg.begin(), jpeg.end()));
    GameFile("open.jpg", std::string(jpeg.begin(), jpeg.end() - 2));
    const CSprite* whole = Sprite_Get(Add("whole.jpg", 3));
    const CSprite* open = Sprite_Get(Add("open.jpg", 3));
    ASSERT_NE(whole, nullptr);
    ASSERT_NE(open, nullptr) << console.Text();
    EXPECT_EQ(open->numb, 3);
    EXPECT_EQ(open->width, 4);
    EXPECT_EQ(open->height, 6);
    for (int32_t f = 0; f < 3; ++f)
        EXPECT_EQ(std::memcmp(open->frameBitmaps[f]->GetData().pixels, whole->frameBitmaps[f]->GetData().pixels,
                              static_cast<size_t>(open->frameBitmaps[f]->GetData().size)),
                  0)
            << f;
}

TEST_F(RuntimeSprites, OpaqueSpritesHaveNoMasksAndRemovedBackgroundsAreTransparent)
{
    RuntimeImage picture(4, 4);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            picture.Set(x, y, 255, 255, 255, 255); // white, as the bottom-left pixel
    picture.Set(1, 1, 0, 0, 255, 255);
    picture.Set(2, 2, 0, 0, 255, 255);
    GameFile("figure.png", picture.Png());

    // Kept as it is: not transparent, so the whole frame is solid and has no masks.
    const CSprite* opaque = Sprite_Get(Add("figure.png", 1));
    ASSERT_NE(opaque, nullptr);
    EXPECT_TRUE(opaque->precise);
    EXPECT_FALSE(opaque->transparent);
    EXPECT_FALSE(opaque->masksBuilt);
    EXPECT_EQ(opaque->bboxRight, 3);
    EXPECT_EQ(opaque->bboxBottom, 3);

    // Background removed: every white pixel goes, the figure's box and mask remain.
    CSprite* cut = Sprite_Get(Add("figure.png", 1, true));
    ASSERT_NE(cut, nullptr);
    EXPECT_TRUE(cut->transparent);
    EXPECT_EQ(RuntimeAlpha(cut, 0, 0, 0), 0u);
    EXPECT_EQ(RuntimeAlpha(cut, 0, 1, 1), 255u);
    EXPECT_EQ((std::vector<int32_t>{cut->bboxLeft, cut->bboxTop, cut->bboxRight, cut->bboxBottom}),
              (std::vector<int32_t>{1, 1, 2, 2}));
    ASSERT_TRUE(cut->masksBuilt);
    const int32_t box[4] = {1, 1, 2, 2};
    EXPECT_TRUE(cut->PreciseCollisionPoint(0, box, 0, 0, 1, 1, 0, 1, 1));
    EXPECT_FALSE(cut->PreciseCollisionPoint(0, box, 0, 0, 1, 1, 0, 2, 1));
}

TEST_F(RuntimeSprites, CollisionMasksOfEveryFrameHoldFrameZerosShapeUnlessSeparate)
{
    RuntimeImage strip(12, 4);
    strip.Set(0, 0, 9, 9, 9, 255);     // frame 0: top-left
    strip.Set(8 + 3, 3, 9, 9, 9, 255); // frame 2: bottom-right
    strip.Set(4 + 1, 2, 9, 9, 9, 40);  // frame 1: a faint pixel
    GameFile("three.png", strip.Png());
    CSprite* s = Sprite_Get(Add("three.png", 3));
    ASSERT_NE(s, nullptr);
    const int32_t unused[4] = {0, 0, 0, 0};

    s->SetCollisionMask(false, 1, unused, 0, 0);
    ASSERT_EQ(s->maskCount, 3);
    EXPECT_EQ(s->masks[2].data[0], 1);      // frame 0's pixel
    EXPECT_EQ(s->masks[2].data[3 * 4 + 3], 1);
    EXPECT_EQ(s->masks[1].data[2 * 4 + 1], 1);
    s->SetCollisionMask(true, 1, unused, 0, 0);
    EXPECT_EQ(s->masks[2].data[0], 0);
    EXPECT_EQ(s->masks[2].data[3 * 4 + 3], 1);

    // Automatic box and a tolerance above the faint pixel's alpha: it drops out of both.
    s->SetCollisionMask(true, 0, unused, 0, 50u << 24);
    EXPECT_EQ(s->masks[1].data[2 * 4 + 1], 0);
    EXPECT_EQ((std::vector<int32_t>{s->bboxLeft, s->bboxTop, s->bboxRight, s->bboxBottom}),
              (std::vector<int32_t>{0, 0, 3, 3}));
    // Owned entries are trimmed to each frame's visible pixels (once, however often it runs).
    s->SetCollisionMask(true, 0, unused, 0, 50u << 24);
    EXPECT_EQ(s->pageEntries[2]->xOffset, 3);
    EXPECT_EQ(s->pageEntries[2]->x, 3);
    EXPECT_EQ(s->pageEntries[2]->w, 1);
    EXPECT_EQ(s->pageEntries[1]->xOffset, 1);
    EXPECT_EQ(s->pageEntries[1]->x, 1);
}

TEST_F(RuntimeSprites, MergeAndAlphaNeedSpritesThatOwnTheirFrames)
{
    TestCode code;
    TestGameData data;
    GameDataDescription d = TestGameData::Describe();
    GDSprite fromData;
    fromData.name = "spr_data";
    fromData.width = fromData.height = 4;
    fromData.frames = {-1};
    d.sprites = {fromData};
    ASSERT_TRUE(data.Load(GameData_Write(d))) << console.Text();
    SpriteRuntime_InstallHooks();

    RuntimeImage picture(2, 2);
    picture.Set(0, 0, 200, 100, 50, 255);
    picture.Set(1, 1, 200, 100, 50, 255);
    GameFile("small.png", picture.Png());
    const int32_t made = Add("small.png", 1);
    ASSERT_GE(made, 0);

    RuntimeErrorTrap trap;
    const int32_t copy = Sprite_Duplicate(0);
    ASSERT_GE(copy, 0);
    EXPECT_EQ(Sprite_Get(copy)->bitmapCount, 0);
    Sprite_Get(copy)->Merge(Sprite_Get(made));
    EXPECT_NE(trap.LastReport().find("sprite_merge() requires the destination sprite to have been duplicated"),
              std::string::npos)
        << trap.LastReport();
    EXPECT_EQ(Sprite_Get(copy)->numb, 1);
    trap.Next();
    Sprite_Get(made)->Merge(Sprite_Get(copy));
    EXPECT_NE(trap.LastReport().find("sprite_merge() requires the source sprite to have been duplicated"),
              std::string::npos);
    trap.Next();
    Sprite_Get(copy)->SetAlphaFromSprite(Sprite_Get(made));
    EXPECT_NE(trap.LastReport().find("sprite_set_alpha_from_sprite() requires the destination sprite to have been "
                                     "duplicated"),
              std::string::npos);
    trap.Next();
    // A source that shares the game data's frames gives no alpha: the destination keeps its own.
    const uint32_t alphaBefore = RuntimeAlpha(Sprite_Get(made), 0, 0, 0);
    Sprite_Get(made)->SetAlphaFromSprite(Sprite_Get(copy));
    EXPECT_NE(trap.LastReport().find("sprite_set_alpha_from_sprite() requires the source sprite to have been "
                                     "duplicated"),
              std::string::npos)
        << trap.LastReport();
    EXPECT_EQ(RuntimeAlpha(Sprite_Get(made), 0, 0, 0), alphaBefore);
    trap.Next();

    // Merging sprites made at run time: the source's frames fitted to the destination's size.
    RuntimeImage wide(8, 2);
    wide.Set(7, 1, 1, 2, 3, 255);
    GameFile("wide.png", wide.Png());
    const int32_t other = Add("wide.png", 1);
    CSprite* dest = Sprite_Get(Sprite_Duplicate(made));
    ASSERT_NE(dest, nullptr);
    ASSERT_EQ(dest->bitmapCount, 1);
    dest->Merge(Sprite_Get(other));
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
    ASSERT_EQ(dest->numb, 2);
    EXPECT_EQ(dest->frameBitmaps[1]->GetWidth(), 2);
    EXPECT_EQ(dest->frameBitmaps[1]->GetHeight(), 2);

    // Alpha from another sprite: min(alpha, brightness) of the source's pixel.
    CSprite* target = Sprite_Get(Add("small.png", 1));
    ASSERT_NE(target, nullptr);
    target->SetAlphaFromSprite(Sprite_Get(made));
    EXPECT_EQ(RuntimeAlpha(target, 0, 0, 0), (200u + 100u + 50u) / 3u);
    EXPECT_EQ(RuntimeAlpha(target, 0, 1, 0), 0u);

    // A sprite of more frames than the source cycles through the source's: frame 2 takes
    // frame 0 (bright), frame 1 frame 1 (dark).
    RuntimeImage pair(4, 2);
    pair.Set(0, 0, 255, 255, 255, 255);
    pair.Set(2, 0, 30, 30, 30, 255);
    GameFile("pair.png", pair.Png());
    RuntimeImage three(6, 2);
    for (int32_t x = 0; x < 6; ++x) three.Set(x, 0, 9, 9, 9, 255);
    GameFile("three.png", three.Png());
    CSprite* cycled = Sprite_Get(Add("three.png", 3));
    ASSERT_NE(cycled, nullptr);
    ASSERT_EQ(cycled->numb, 3);
    cycled->SetAlphaFromSprite(Sprite_Get(Add("pair.png", 2)));
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
    EXPECT_EQ(RuntimeAlpha(cycled, 1, 0, 0), 30u);
    EXPECT_EQ(RuntimeAlpha(cycled, 2, 0, 0), 255u);
}

// Screen grabs and device textures of run-time sprites, on a frame of the null device. The
// frame is ended and the hooks put back even when a check stops a test half-way.
class RuntimeSpriteScreen : public ::testing::Test
{
  protected:
    bool StartFrame(int32_t width, int32_t height)
    {
        if (!TestDisplay_StartNullFrame(width, height)) return false;
        frameStarted = true;
        SpriteRuntime_InstallHooks();
        SpriteMask_InstallHooks();
        return true;
    }
    void TearDown() override
    {
        if (frameStarted) End_Frame(false);
        TestDisplay_Reset();
        SpriteHooks = SpriteServices{};
        SpriteFileHooks = SpriteFileServices{};
        InstancePrecise = InstancePreciseTests{};
    }
    bool frameStarted = false;
};

TEST_F(RuntimeSpriteScreen, AScreenGrabAddedToASmallerSpriteIsFittedToIt)
{
    ASSERT_TRUE(StartFrame(64, 64));

    CSprite sprite;
    std::unique_ptr<TBitmap> small(GR_GrabScreenRect(0, 0, 32, 32));
    ASSERT_NE(small, nullptr);
    sprite.CreateFromBitmap(small.get(), true, false, false, true, 0, 0, true);
    ASSERT_EQ(sprite.width, 32);
    // The grab is the sprite's own frame: its texture, entry and box are made from it.
    EXPECT_TRUE(sprite.pageEntriesOwned);
    ASSERT_EQ(sprite.textureCount, 1);
    EXPECT_GE(sprite.frameTextures[0], 0);
    EXPECT_EQ((std::vector<int32_t>{sprite.bboxLeft, sprite.bboxTop, sprite.bboxRight, sprite.bboxBottom}),
              (std::vector<int32_t>{0, 0, 31, 31}));
    std::unique_ptr<TBitmap> grab(GR_GrabScreenRect(0, 0, 64, 64));
    ASSERT_NE(grab, nullptr);
    EXPECT_EQ(grab->GetWidth(), 64);
    sprite.AddFrameFromBitmap(grab.get(), false, false, true);
    ASSERT_EQ(sprite.numb, 2);
    EXPECT_EQ(sprite.width, 32);
    EXPECT_EQ(sprite.frameBitmaps[1]->GetWidth(), 32);
    EXPECT_EQ(sprite.frameBitmaps[1]->GetHeight(), 32);
    sprite.Clear();
}

TEST(RuntimeSpriteFetch, FramesAreReadBackFromTheirPageAtTheirOffsets)
{
    TestDisplay_Reset();
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (!hostwin::VideoInit()) GTEST_SKIP() << "no video subsystem";
    GR_Display_SetDeviceFactory([] { return gfx::CreateGLDevice(); });
    GR_Display_InstallHooks();
    GR_D3D_InstallTextureHooks();
    if (!GR_D3D_Init(nullptr, 16, 16, 0))
    {
        hostwin::VideoQuit();
        GTEST_SKIP() << "no OpenGL 3.3 context can be made on this machine";
    }
    SpriteRuntime_InstallHooks();
    {
        // A 4 x 4 page: the frame's 2 x 1 rectangle at (1, 2) holds red then green.
        std::vector<uint8_t> page(4 * 4 * 4, 0);
        const uint8_t red[4] = {255, 0, 0, 255}, green[4] = {0, 255, 0, 255};
        std::memcpy(&page[(2 * 4 + 1) * 4], red, 4);
        std::memcpy(&page[(2 * 4 + 2) * 4], green, 4);
        const int32_t texture = GR_Texture_CreateFromData(4, 4, page.data(), static_cast<int32_t>(page.size()));
        ASSERT_GE(texture, 0);
        // Trimmed: the rectangle sits at (3, 1) of a 6 x 3 frame. On a page at half scale the
        // entry's frame sizes and offsets are twice the page's: the frame is read at the page's.
        const int16_t id = static_cast<int16_t>(texture);
        const TexturePageEntry scales[] = {{1, 2, 2, 1, 3, 1, 2, 1, 6, 3, id}, {1, 2, 2, 1, 6, 2, 4, 2, 12, 6, id}};
        for (TexturePageEntry entry : scales)
        {
            TexturePageEntry* entries[1] = {&entry};
            CSprite sprite;
            sprite.numb = 1;
            sprite.width = 6;
            sprite.height = 3;
            sprite.pageEntries = entries;
            ASSERT_TRUE(sprite.FetchFrameBitmaps());
            ASSERT_EQ(sprite.bitmapCount, 1);
            const CBitmap32* b = sprite.frameBitmaps[0];
            EXPECT_EQ(b->GetWidth(), 6);
            EXPECT_EQ(b->GetHeight(), 3);
            std::vector<uint8_t> rgba(6 * 3 * 4);
            b->CopyRGBA(rgba.data());
            EXPECT_EQ(rgba[(1 * 6 + 3) * 4 + 0], 255);
            EXPECT_EQ(rgba[(1 * 6 + 4) * 4 + 1], 255);
            EXPECT_EQ(rgba[(1 * 6 + 2) * 4 + 3], 0); // outside the rectangle: clear
            EXPECT_EQ(rgba[(0 * 6 + 3) * 4 + 3], 0);
            // The automatic box of a game-data sprite comes from the frames read back.
            sprite.transparent = true;
            sprite.ComputeBoundingBox();
            EXPECT_EQ((std::vector<int32_t>{sprite.bboxLeft, sprite.bboxTop, sprite.bboxRight, sprite.bboxBottom}),
                      (std::vector<int32_t>{3, 1, 4, 1}));
            sprite.pageEntries = nullptr; // not the sprite's to free
            sprite.Clear();
        }
        // An entry whose rectangle reaches past its frame's right edge (a damaged record) has
        // the pixels beyond the edge dropped, not written into the next row or past the frame.
        {
            TexturePageEntry wide = {1, 2, 2, 1, 5, 0, 2, 1, 6, 1, id};
            TexturePageEntry* entries[1] = {&wide};
            CSprite sprite;
            sprite.numb = 1;
            sprite.width = 6;
            sprite.height = 1;
            sprite.pageEntries = entries;
            ASSERT_TRUE(sprite.FetchFrameBitmaps());
            std::vector<uint8_t> rgba(6 * 1 * 4);
            sprite.frameBitmaps[0]->CopyRGBA(rgba.data());
            EXPECT_EQ(rgba[5 * 4 + 0], 255);
            EXPECT_EQ(rgba[0 * 4 + 3], 0);
            sprite.pageEntries = nullptr;
            sprite.Clear();
        }
        // A frame whose entry names no page, or is of no width, fails the whole read: the
        // sprite is left without frame bitmaps (those read before it are freed).
        const TexturePageEntry good = scales[0];
        TexturePageEntry noPage = good, noWidth = good;
        noPage.tp = static_cast<int16_t>(texture + 50);
        noWidth.w = 0;
        for (TexturePageEntry bad : {noPage, noWidth})
        {
            TexturePageEntry first = good;
            TexturePageEntry* entries[2] = {&first, &bad};
            CSprite sprite;
            sprite.numb = 2;
            sprite.width = 6;
            sprite.height = 3;
            sprite.pageEntries = entries;
            EXPECT_FALSE(sprite.FetchFrameBitmaps());
            EXPECT_EQ(sprite.bitmapCount, 0);
            EXPECT_EQ(sprite.frameBitmaps, nullptr);
            sprite.pageEntries = nullptr;
            sprite.Clear();
        }
        GR_Texture_Free(texture);
    }
    SpriteHooks = SpriteServices{};
    GR_D3D_End();
    TestDisplay_Reset();
    hostwin::VideoQuit();
}

// Downloaded image data is decoded by its kind into the sprite with the download's frame
// count, origin and flags: a JPEG gives the frames its file would, a GIF its first image.
TEST_F(RuntimeSprites, DownloadedJpegAndGifDataAreCutWithTheRequestsSettings)
{
    std::vector<uint8_t> grey(12 * 6);
    for (size_t i = 0; i < grey.size(); ++i) grey[i] = static_cast<uint8_t>(i * 3);
    const std::vector<uint8_t> jpeg = TestImages_Jpeg(12, 6, 1, grey);
    GameFile("same.jpg", std::string(jpeg.begin(), jpeg.end()));
    const CSprite* fromFile = Sprite_Get(Add("same.jpg", 3));
    ASSERT_NE(fromFile, nullptr);

    TestImagesGifFrame image;
    image.width = 4;
    image.height = 2;
    image.indices = {1, 0, 0, 0, 0, 0, 0, 1};
    const std::vector<uint8_t> gif = TestImages_Gif(4, 2, {0, 0, 0, 10, 200, 30}, {image});

    const struct
    {
        const char* what;
        std::vector<uint8_t> data;
        int32_t frames, width, height;
    } cases[] = {
        {"jpeg", jpeg, 3, 4, 6},
        {"gif", gif, 2, 2, 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const int32_t index = Sprite_CreateEmpty();
        const SpriteDownloadRequest request{index, c.frames, 5, 2, SPRITE_LOAD_SMOOTH | SPRITE_LOAD_FLAG1};
        Sprite_DownloadComplete(request, "http://example.invalid/image", 200, c.data.data(), c.data.size());
        EXPECT_FALSE(console.Contains("Failed to decode")) << console.Text();
        const CSprite* s = Sprite_Get(index);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->numb, c.frames);
        EXPECT_EQ(s->width, c.width);
        EXPECT_EQ(s->height, c.height);
        EXPECT_EQ(s->xOrigin, 5);
        EXPECT_EQ(s->yOrigin, 2);
        EXPECT_TRUE(s->smooth);
        EXPECT_TRUE(s->precise);
        EXPECT_FALSE(s->transparent);
        ASSERT_EQ(s->bitmapCount, c.frames);
        if (std::string(c.what) == "jpeg")
        {
            for (int32_t f = 0; f < 3; ++f)
                EXPECT_EQ(std::memcmp(s->frameBitmaps[f]->GetData().pixels, fromFile->frameBitmaps[f]->GetData().pixels,
                                      static_cast<size_t>(s->frameBitmaps[f]->GetData().size)),
                          0)
                    << f;
        }
        else
        {
            // Frame 0 starts with palette entry 1, frame 1 ends with it; the others are entry 0.
            std::vector<uint8_t> rgba(2 * 2 * 4);
            s->frameBitmaps[0]->CopyRGBA(rgba.data());
            EXPECT_EQ((std::vector<int>{rgba[0], rgba[1], rgba[2], rgba[3]}), (std::vector<int>{10, 200, 30, 255}));
            EXPECT_EQ(rgba[4 + 1], 0);
            s->frameBitmaps[1]->CopyRGBA(rgba.data());
            EXPECT_EQ(rgba[12 + 1], 200);
            EXPECT_EQ(rgba[0 + 1], 0);
        }
    }
}

// Merging a sprite of several frames appends each of its frames in order.
TEST_F(RuntimeSprites, MergedFramesKeepTheirOrder)
{
    RuntimeImage pair(4, 2);
    pair.Set(0, 0, 255, 255, 255, 255);
    pair.Set(2, 0, 30, 30, 30, 255);
    GameFile("pairs.png", pair.Png());
    RuntimeImage one(2, 2);
    one.Set(0, 0, 90, 90, 90, 255);
    GameFile("one.png", one.Png());
    CSprite* dest = Sprite_Get(Add("one.png", 1));
    const CSprite* source = Sprite_Get(Add("pairs.png", 2));
    ASSERT_NE(dest, nullptr);
    ASSERT_NE(source, nullptr);
    dest->Merge(source);
    ASSERT_EQ(dest->numb, 3);
    ASSERT_EQ(dest->bitmapCount, 3);
    EXPECT_EQ(dest->frameBitmaps[0]->GetData().pixels[0] & 0xffu, 90u);
    EXPECT_EQ(dest->frameBitmaps[1]->GetData().pixels[0] & 0xffu, 255u);
    EXPECT_EQ(dest->frameBitmaps[2]->GetData().pixels[0] & 0xffu, 30u);
}

// Alpha taken from another sprite reaches the texture the frame is drawn from.
TEST_F(RuntimeSpriteScreen, NewAlphaReachesTheFramesTexture)
{
    ASSERT_TRUE(StartFrame(16, 16));
    {
        RuntimeImage one(2, 2);
        one.Set(0, 0, 90, 90, 90, 255);
        RuntimeImage dark(2, 2);
        dark.Set(0, 0, 30, 30, 30, 255);
        const std::string a = one.Png(), b = dark.Png();
        CSprite target, source;
        ASSERT_TRUE(target.LoadFromPNGData(reinterpret_cast<const uint8_t*>(a.data()), a.size(), 1, true, false,
                                           false, 0, 0, true));
        ASSERT_TRUE(source.LoadFromPNGData(reinterpret_cast<const uint8_t*>(b.data()), b.size(), 1, true, false,
                                           false, 0, 0, true));
        target.SetAlphaFromSprite(&source);
        ASSERT_EQ(RuntimeAlpha(&target, 0, 0, 0), 30u);
        ASSERT_EQ(target.textureCount, 1);
        DeviceTexture* page = GR_Texture_Get(target.frameTextures[0]);
        ASSERT_NE(page, nullptr);
        std::unique_ptr<uint8_t[]> read(GR_Texture_GetPixels(page, 0, 0, 1, 1));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read[3], 30);
        target.Clear();
        source.Clear();
    }
}

// A sprite added with its alpha keeps the file's alpha as it is even when the background is to
// be removed: the pixels of the bottom-left colour stay, and a faint pixel keeps its alpha.
TEST_F(RuntimeSprites, AddingWithAlphaKeepsTheFilesAlphaOverTheBackgroundRemoval)
{
    RuntimeImage picture(3, 2);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 3; ++x)
            picture.Set(x, y, 255, 255, 255, 255);
    picture.Set(1, 0, 10, 20, 30, 90);
    GameFile("kept.png", picture.Png());
    const CSprite* kept = Sprite_Get(Sprite_AddAlpha("kept.png", 1, true, false, true, false, 0, 0));
    ASSERT_NE(kept, nullptr) << console.Text();
    EXPECT_EQ(RuntimeAlpha(kept, 0, 0, 0), 255u);
    EXPECT_EQ(RuntimeAlpha(kept, 0, 0, 1), 255u);
    EXPECT_EQ(RuntimeAlpha(kept, 0, 1, 0), 90u);
    // Without the alpha form the same call removes the white background.
    const CSprite* cut = Sprite_Get(Add("kept.png", 1, true));
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(RuntimeAlpha(cut, 0, 0, 0), 0u);
}
