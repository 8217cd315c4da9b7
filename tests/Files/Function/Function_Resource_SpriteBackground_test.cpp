// Sprite and background resource built-ins, called by name through the built-in table over a
// loaded game-data file: queries of missing indices, indices never reused, the argument-count
// layouts, grabs from the screen, texture residency of single indices and arrays, boxes of the
// sprite's instances marked out of date, PNG saving, copies and the reports of each family.
#include "Files/Function/Function_Resource.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Files/Animation/Animation_Skeleton.h"
#include "Files/Background/Background_Class.h"
#include "Files/Background/Background_Main.h"
#include "Files/Code/Code_Function.h"
#include "Files/Function/Function_Action.h"
#include "Files/Function/Function_Graphics.h"
#include "Files/Graphics/Graphics_Bitmap32.h"
#include "Files/Graphics/Graphics_Support.h"
#include "Files/Graphics/Graphics_Surface.h"
#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Graphics_API/DeviceTextureM.h"
#include "Files/Graphics_API/Graphics_DisplayM.h"
#include "Files/Graphics_API/Graphics_FunctionsM.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Graphics_API/TexturesM.h"
#include "Files/IO/Async_Requests.h"
#include "Files/Javascript/Javascript_Function.h"
#include "Files/Object/Instance_Collision.h"
#include "Files/Room/Room_Events.h"
#include "Files/Room/Room_Main.h"
#include "Files/Platform/TBitmap.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Sprite/Sprite_Mask.h"
#include "Files/Sprite/Sprite_Runtime.h"
#include "Pondrel.h"
#include "host/gfx/gfx_null.h"
#include "tests/Files/Graphics_API/RendererFixture.h"
#include "tests/support/OffscreenGLFixture.h"
#include "tests/support/TestAsmBytecode.h"
#include "tests/support/TestScriptObjects.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestDisplay.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestGameData.h"
#include "tests/support/TestImages.h"
#include "tests/support/TestNetwork.h"
#include "tests/support/TestValues.h"
#include "tests/support/TestWorld.h"
#include "tests/support/TestVector.h"

using testbuiltins::CallBuiltin;
using testbuiltins::CallReal;
using testbuiltins::CallText;
using testvalues::Int32;
using testvalues::Real;
using testvalues::Str;

namespace
{
constexpr int32_t kResSpritePage = 64; // one 64 x 16 page; entries are 16 x 16 squares

// Sprites 0 to 4 are bitmap sprites of the game data (frames on the page), 5 a vector sprite,
// 6 a skeleton sprite; background 0 shows square 3, background 1 has no page entry.
GameDataDescription ResSpriteSample(uint32_t major)
{
    GameDataDescription d = TestGameData::Describe();
    d.general.major = major;
    d.general.projectName = "ResSpriteGame"; // the save area is named after the project
    d.textures = {{0, 0, TestGameData::WhiteRawPage(kResSpritePage, 16)}};
    for (int16_t i = 0; i < 4; ++i)
        d.pageEntries.push_back({static_cast<int16_t>(16 * i), 0, 16, 16, 0, 0, 16, 16, 16, 16, 0});
    for (int i = 0; i < 5; ++i)
    {
        GDSprite s;
        s.name = "spr_" + std::to_string(i);
        s.width = 16;
        s.height = 16;
        s.bboxRight = 15;
        s.bboxBottom = 15;
        s.xOrigin = i;
        s.frames = {0, 1};
        d.sprites.push_back(s);
    }
    GDSprite vector;
    vector.name = "spr_vector";
    vector.extended = true;
    vector.kind = 1;
    vector.vectorEntries = {2};
    vector.body = TestVector_EmptyBody();
    GDSprite skeleton;
    skeleton.name = "spr_skeleton";
    skeleton.extended = true;
    skeleton.kind = 2;
    skeleton.body = {9, 9, 9, 9};
    d.sprites.push_back(vector);
    d.sprites.push_back(skeleton);
    if (major < 2)
    {
        GDBackground b;
        b.name = "bg_sky";
        b.pageEntry = 3;
        b.format = 1;
        GDBackground bare;
        bare.name = "bg_bare";
        bare.format = 1;
        d.backgrounds = {b, bare};
    }
    return d;
}

// RGBA pixels of w x h where pixel (x, y) has red x, green y, blue 7 and alpha 255.
std::vector<uint8_t> ResSpriteRamp(int32_t w, int32_t h)
{
    std::vector<uint8_t> rgba(static_cast<size_t>(w * h) * 4);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
        {
            uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = static_cast<uint8_t>(x), p[1] = static_cast<uint8_t>(y), p[2] = 7, p[3] = 255;
        }
    return rgba;
}

// Skeleton data whose atlas has the given page textures.
class ResSpriteSkeleton : public CSkeletonSprite
{
  public:
    explicit ResSpriteSkeleton(std::vector<int32_t> pages) : pages_(std::move(pages)) {}
    int32_t AtlasPageCount() const override { return static_cast<int32_t>(pages_.size()); }
    int32_t AtlasPageTexture(int32_t page) const override { return pages_[static_cast<size_t>(page)]; }

  private:
    std::vector<int32_t> pages_;
};

// A one-dimensional array value of the elements (the caller releases it).
ScriptValue ResSpriteArray(std::vector<ScriptValue> elements)
{
    ScriptValue array;
    ScriptValue_SetUndefined(&array);
    ScriptValue_SetKind(&array, ValueKind::Array);
    array.arr = ValueArray_Create(&array);
    for (size_t i = 0; i < elements.size(); ++i)
    {
        ValueArray_SetElement(&array, &elements[i], static_cast<int32_t>(i));
        ScriptValue_Release(&elements[i]);
    }
    return array;
}

// Whether the last report carries the text.
bool ResSpriteReported(const RuntimeErrorTrap& trap, const std::string& text)
{
    return trap.Reported() && trap.LastReport().find(text) != std::string::npos;
}

class ResSpriteBuiltins : public RendererTest
{
  protected:
    // The sample of that version, changed by `adjust` when given.
    void Load(uint32_t major = 1, const std::function<void(GameDataDescription&)>& adjust = nullptr)
    {
        GR_D3D_InstallTextureHooks();
        GR_Texture_InstallHooks();
        Background_InstallHooks();
        SpriteRuntime_InstallHooks();
        SpriteMask_InstallHooks();
        GameDataDescription d = ResSpriteSample(major);
        if (adjust) adjust(d);
        ASSERT_TRUE(game.Load(GameData_Write(d))) << console.Text();
        Function_Resource_Register(); // after the load: the names depend on the data's version
        console.Clear();
    }

    void TearDown() override
    {
        HttpRequests_DropAll();
        Function_Clear();
        Runner.version2Data = false;
        Sprite_Release();
        Background_ClearTable();
        SpriteHooks = SpriteServices{};
        SpriteFileHooks = SpriteFileServices{};
        InstancePrecise = InstancePreciseTests{};
        GR_Transform_Reset();
        RendererTest::TearDown();
        TestDisplay_Reset();
        TestScriptObjects_FreeAll(); // the conversion tests' script objects
    }

    // The device copy of the page that the sprites' frames are on.
    static bool PageResident()
    {
        const DeviceTexture* page = GR_Texture_Get(Sprite_Get(0)->GetFrameTexture(0).entry->tp);
        return page && page->resources;
    }

    GameFolder files{"ResSpriteGame"};
    TestCode code;
    CapturedConsole console;
    TestGameData game;
};

TEST_F(ResSpriteBuiltins, QueriesOfDeletedOrNeverMadeIndicesAreMinusOneAndUndefined)
{
    Load();
    ASSERT_EQ(CallReal("sprite_delete", {Real(2)}), 1.0);
    ASSERT_EQ(CallReal("background_delete", {Real(1)}), 1.0);
    const char* spriteQueries[] = {"sprite_get_number",      "sprite_get_width",       "sprite_get_height",
                                   "sprite_get_xoffset",     "sprite_get_yoffset",     "sprite_get_bbox_mode",
                                   "sprite_get_bbox_left",   "sprite_get_bbox_right",  "sprite_get_bbox_top",
                                   "sprite_get_bbox_bottom", "sprite_get_transparent", "sprite_get_smooth",
                                   "sprite_get_preload",     "sprite_get_precise",     "sprite_delete"};
    const char* backgroundQueries[] = {"background_get_width", "background_get_height", "background_get_transparent",
                                       "background_get_smooth", "background_get_preload"};
    for (double missing : {2.0, 7.0, -1.0, 1e9})
    {
        for (const char* name : spriteQueries)
            EXPECT_EQ(CallReal(name, {Real(missing)}), -1.0) << name << " " << missing;
        for (const char* name : backgroundQueries)
            EXPECT_EQ(CallReal(name, {Real(missing == 2.0 ? 1.0 : missing)}), -1.0) << name << " " << missing;
        EXPECT_EQ(CallReal("sprite_exists", {Real(missing)}), 0.0);
        EXPECT_EQ(CallReal("background_exists", {Real(missing == 2.0 ? 1.0 : missing)}), 0.0);
        for (const char* name : {"sprite_get_name", "sprite_name"})
            EXPECT_EQ(CallText(name, {Real(missing)}), "<undefined>");
        for (const char* name : {"background_get_name", "background_name"})
            EXPECT_EQ(CallText(name, {Real(missing == 2.0 ? 1.0 : missing)}), "<undefined>");
    }
    // The existing ones answer from their records.
    EXPECT_EQ(CallReal("sprite_exists", {Real(4)}), 1.0);
    EXPECT_EQ(CallText("sprite_name", {Real(4)}), "spr_4");
    EXPECT_EQ(CallReal("sprite_get_number", {Real(4)}), 2.0);
    EXPECT_EQ(CallReal("sprite_get_xoffset", {Real(3)}), 3.0);
    EXPECT_EQ(CallReal("sprite_get_bbox_right", {Real(3)}), 15.0);
    EXPECT_EQ(CallReal("sprite_get_transparent", {Real(3)}), 1.0);
    EXPECT_EQ(CallText("background_get_name", {Real(0)}), "bg_sky");
    EXPECT_EQ(CallReal("background_get_width", {Real(0)}), 16.0);
    // Constant answers whatever they are given; the unsupported forms print and give -1.
    for (const char* name : {"sprite_get_tpe", "sprite_set_cache_size", "sprite_set_cache_size_ext"})
        EXPECT_EQ(CallReal(name, {Real(99), Str("x"), Real(-4)}), 0.0) << name;
    for (const char* name : {"sprite_add_sprite", "sprite_replace_sprite", "background_add_background",
                             "background_replace_background"})
    {
        console.Clear();
        EXPECT_EQ(CallReal(name, {Real(0), Real(0)}), -1.0) << name;
        EXPECT_EQ(console.Text(), "unsupported function") << name;
    }
}

TEST_F(ResSpriteBuiltins, NewSpritesTakeTheTableLengthAndDeletedIndicesStayMissing)
{
    Load();
    TempFolder::Write(files.folder.Game() + "/strip.png",
                      [] {
                          std::vector<uint8_t> png = TestImages_PngRGBA(8, 4, ResSpriteRamp(8, 4));
                          return std::string(png.begin(), png.end());
                      }());
    ASSERT_EQ(CallReal("sprite_delete", {Real(3)}), 1.0);
    ASSERT_EQ(Sprite_Count(), 7);
    // file, frames, remove background, smooth, x and y origin.
    EXPECT_EQ(CallReal("sprite_add", {Str("strip.png"), Real(2), Real(0), Real(0), Real(1), Real(2)}), 7.0);
    EXPECT_EQ(CallReal("sprite_exists", {Real(3)}), 0.0);
    EXPECT_EQ(CallText("sprite_get_name", {Real(7)}), "__newsprite7");
    EXPECT_EQ(CallReal("sprite_get_number", {Real(7)}), 2.0);
    EXPECT_EQ(CallReal("sprite_get_width", {Real(7)}), 4.0);
    EXPECT_EQ(CallReal("sprite_get_yoffset", {Real(7)}), 2.0);
    EXPECT_EQ(CallReal("sprite_get_precise", {Real(7)}), 0.0);
    // The older eight-argument layout: file, frames, precise, transparent, smooth, preload, origin.
    EXPECT_EQ(CallReal("sprite_add", {Str("strip.png"), Real(1), Real(1), Real(0), Real(0), Real(0), Real(5), Real(6)}),
              8.0);
    EXPECT_EQ(CallReal("sprite_get_precise", {Real(8)}), 1.0);
    EXPECT_EQ(CallReal("sprite_get_xoffset", {Real(8)}), 5.0);
    // A missing file leaves no slot behind; an address makes a slot that stays empty while
    // its download runs (here one that nothing answers on loopback).
    EXPECT_EQ(CallReal("sprite_add", {Str("missing.png"), Real(1), Real(0), Real(0), Real(0), Real(0)}), -1.0);
    EXPECT_EQ(CallReal("sprite_add", {Str("http://127.0.0.1:1/a.png"), Real(1), Real(0), Real(0), Real(0), Real(0)}),
              9.0);
    EXPECT_EQ(CallReal("sprite_get_number", {Real(9)}), 0.0);
    EXPECT_EQ(CallReal("sprite_duplicate", {Real(7)}), 10.0);
    EXPECT_EQ(CallReal("sprite_duplicate", {Real(3)}), -1.0);
    EXPECT_EQ(Sprite_Count(), 11);
    // Backgrounds too: colour and gradient backgrounds at the end, the deleted index unused.
    ASSERT_EQ(CallReal("background_delete", {Real(0)}), 1.0);
    EXPECT_EQ(CallReal("background_create_colour", {Real(5), Real(3), Real(0x0000FF)}), 2.0);
    EXPECT_EQ(CallReal("background_create_gradient", {Real(6), Real(4), Real(0), Real(0xFFFFFF), Real(0)}), 3.0);
    EXPECT_EQ(CallReal("background_exists", {Real(0)}), 0.0);
    EXPECT_EQ(CallText("background_get_name", {Real(3)}), "__newbackground3");
    EXPECT_EQ(CallReal("background_get_width", {Real(3)}), 6.0);
    EXPECT_EQ(CallReal("background_get_height", {Real(3)}), 4.0);
    EXPECT_EQ(CallReal("background_get_preload", {Real(3)}), 1.0);
    const CBitmap32* gradient = Background_Data(3)->GetBitmap();
    ASSERT_NE(gradient, nullptr);
    EXPECT_EQ(gradient->GetWidth(), 6);
    EXPECT_NE(gradient->GetData().pixels[0] & 0xFFFFFF, gradient->GetData().pixels[5] & 0xFFFFFF);
    EXPECT_EQ(gradient->GetData().pixels[0] & 0xFFFFFF, 0u) << "colour 1 at the start";
    EXPECT_EQ(CallReal("background_add", {Str("strip.png"), Real(0), Real(0)}), 4.0);
    EXPECT_EQ(CallReal("background_get_preload", {Real(4)}), 1.0) << "the three-argument form preloads";
    EXPECT_EQ(CallReal("background_get_width", {Real(4)}), 8.0);
    EXPECT_EQ(CallReal("background_duplicate", {Real(4)}), 5.0);
}

// A url makes the slot at once; the image arrives with the asynchronous pass that finds the
// download complete (the local HTTP peer serves a 2 x 3 PNG).
TEST_F(ResSpriteBuiltins, AddressesDownloadTheirImagesIntoTheNewSlots)
{
    Load();
    PythonPeer peer("http_peer.py", {});
    ASSERT_GT(peer.Port(), 0);
    const std::string url = "http://127.0.0.1:" + std::to_string(peer.Port()) + "/image.png";
    const double sprite = CallReal("sprite_add", {Str(url.c_str()), Real(1), Real(0), Real(0), Real(0), Real(0)});
    ASSERT_GE(sprite, 0.0);
    const double background = CallReal("background_add", {Str(url.c_str()), Real(0), Real(0)});
    ASSERT_GE(background, 0.0);
    EXPECT_EQ(CallReal("sprite_get_number", {Real(sprite)}), 0.0);
    for (int i = 0; i < 5000 && (CallReal("sprite_get_number", {Real(sprite)}) < 1.0 ||
                                 CallReal("background_get_width", {Real(background)}) < 1.0);
         ++i)
    {
        usleep(1000);
        HandleAsyncCompletions();
    }
    EXPECT_EQ(CallReal("sprite_get_number", {Real(sprite)}), 1.0);
    EXPECT_EQ(CallReal("sprite_get_width", {Real(sprite)}), 2.0);
    EXPECT_EQ(CallReal("sprite_get_height", {Real(sprite)}), 3.0);
    EXPECT_EQ(CallReal("background_get_width", {Real(background)}), 2.0);
    EXPECT_EQ(CallReal("background_get_height", {Real(background)}), 3.0);
}

TEST_F(ResSpriteBuiltins, ArgumentCountLayoutsAndTheirRefusals)
{
    Load();
    TempFolder::Write(files.folder.Game() + "/one.png",
                      [] {
                          std::vector<uint8_t> png = TestImages_PngRGBA(6, 2, ResSpriteRamp(6, 2));
                          return std::string(png.begin(), png.end());
                      }());
    RuntimeErrorTrap trap;
    // sprite_replace: only seven or nine arguments, only an existing sprite.
    const std::vector<ScriptValue> eight = {Real(0), Str("one.png"), Real(1), Real(0), Real(0), Real(0), Real(0), Real(0)};
    EXPECT_EQ(CallReal("sprite_replace", eight), -1.0);
    EXPECT_EQ(CallReal("sprite_get_width", {Real(0)}), 16.0);
    EXPECT_EQ(CallReal("sprite_replace", {Real(20), Str("one.png"), Real(1), Real(0), Real(0), Real(0), Real(0)}), -1.0);
    EXPECT_EQ(CallReal("sprite_replace", {Real(0), Str("one.png"), Real(2), Real(0), Real(0), Real(1), Real(1)}), 1.0);
    EXPECT_EQ(CallReal("sprite_get_width", {Real(0)}), 3.0);
    EXPECT_EQ(CallReal("sprite_get_precise", {Real(0)}), 1.0);
    EXPECT_EQ(CallText("sprite_get_name", {Real(0)}), "spr_0");
    EXPECT_EQ(CallReal("sprite_replace",
                       {Real(1), Str("one.png"), Real(1), Real(0), Real(0), Real(0), Real(0), Real(4), Real(0)}),
              1.0);
    EXPECT_EQ(CallReal("sprite_get_precise", {Real(1)}), 0.0);
    EXPECT_EQ(CallReal("sprite_get_xoffset", {Real(1)}), 4.0);
    EXPECT_EQ(CallReal("sprite_replace", {Real(1), Str("gone.png"), Real(1), Real(0), Real(0), Real(0), Real(0)}), 0.0);
    EXPECT_FALSE(trap.Reported());
    // Backgrounds: a missing one is reported and gives 0; the fifth argument is preload.
    EXPECT_EQ(CallReal("background_replace", {Real(7), Str("one.png"), Real(0), Real(0)}), 0.0);
    EXPECT_TRUE(ResSpriteReported(trap, "Trying to replace non-existing background."));
    trap.Next();
    EXPECT_EQ(CallReal("background_replace", {Real(1), Str("one.png"), Real(0), Real(0), Real(0)}), 1.0);
    EXPECT_EQ(CallReal("background_get_width", {Real(1)}), 6.0);
    EXPECT_EQ(CallReal("background_get_preload", {Real(1)}), 0.0);
    EXPECT_EQ(CallReal("background_create_color", {Real(2), Real(2), Real(0), Real(0)}), 2.0);
    EXPECT_EQ(CallReal("background_get_preload", {Real(2)}), 0.0);
    // Too few arguments for any layout: the count is reported and nothing is read or made.
    const int32_t count = Sprite_Count();
    ScriptValue none = CallBuiltin("sprite_add", {Str("one.png"), Real(1)});
    EXPECT_TRUE(none.Is(ValueKind::Undefined));
    EXPECT_TRUE(ResSpriteReported(trap, "sprite_add() - wrong number of arguments"));
    EXPECT_EQ(Sprite_Count(), count);
}

TEST_F(ResSpriteBuiltins, ColourBackgroundsTooLargeToHoldAreRefusedWithAMessage)
{
    Load();
    // Sizes whose pixels cannot be held (width x height x 4 past 2 GB, or past the 64-bit
    // range): the new background is made and named, but stays empty, and the console says why.
    struct Case
    {
        const char* builtin;
        double w, h;
    };
    const Case cases[] = {
        {"background_create_color", 2147483647, 2147483647},
        {"background_create_colour", 2147483647, 3},
        {"background_create_color", 40000, 20000},
        {"background_create_gradient", 2147483647, 2147483647},
        {"background_create_gradient", 30000, 30000},
    };
    for (const Case& c : cases)
    {
        console.Clear();
        std::vector<ScriptValue> args = {Real(c.w), Real(c.h), Real(0x00FF00)};
        if (std::strcmp(c.builtin, "background_create_gradient") == 0)
            args.insert(args.end(), {Real(0xFF0000), Real(0)});
        const double index = CallReal(c.builtin, args);
        ASSERT_EQ(index, Background_Count() - 1.0) << c.builtin << " " << c.w << " x " << c.h;
        EXPECT_TRUE(console.Contains("is too large")) << c.builtin << " " << c.w << " x " << c.h << ": "
                                                      << console.Text();
        EXPECT_EQ(CallReal("background_exists", {Real(index)}), 1.0);
        EXPECT_EQ(CallReal("background_get_width", {Real(index)}), 0.0);
        EXPECT_EQ(CallReal("background_get_height", {Real(index)}), 0.0);
    }
    // A size that fits is made as before.
    const double fits = CallReal("background_create_color", {Real(3), Real(2), Real(0x00FF00)});
    EXPECT_EQ(CallReal("background_get_width", {Real(fits)}), 3.0);
}

TEST_F(ResSpriteBuiltins, SpriteAddRefusesMoreImagesThanTheStripHasColumns)
{
    Load();
    TempFolder::Write(files.folder.Game() + "/strip96.png",
                      [] {
                          std::vector<uint8_t> png = TestImages_PngRGBA(96, 4, ResSpriteRamp(96, 4));
                          return std::string(png.begin(), png.end());
                      }());
    // At most one image per column: beyond that the load is refused with a line, and no
    // slot is left behind (and nothing is asked of memory for the frames).
    const int32_t count = Sprite_Count();
    for (double images : {97.0, 200.0, 2000000000.0, 2147483647.0})
    {
        console.Clear();
        EXPECT_EQ(CallReal("sprite_add", {Str("strip96.png"), Real(images), Real(0), Real(0), Real(0), Real(0)}), -1.0)
            << images;
        EXPECT_TRUE(console.Contains(" images do not fit in a strip 96 pixels wide")) << console.Text();
        EXPECT_EQ(Sprite_Count(), count);
    }
    // Up to the width it is cut as before; 0 and below give one frame.
    const double narrow = CallReal("sprite_add", {Str("strip96.png"), Real(96), Real(0), Real(0), Real(0), Real(0)});
    ASSERT_GE(narrow, 0.0);
    EXPECT_EQ(CallReal("sprite_get_number", {Real(narrow)}), 96.0);
    EXPECT_EQ(CallReal("sprite_get_width", {Real(narrow)}), 1.0);
    const double whole = CallReal("sprite_add", {Str("strip96.png"), Real(-5), Real(0), Real(0), Real(0), Real(0)});
    EXPECT_EQ(CallReal("sprite_get_number", {Real(whole)}), 1.0);
    EXPECT_EQ(CallReal("sprite_get_width", {Real(whole)}), 96.0);

    // Replacing with too many images fails and leaves the sprite as it was.
    EXPECT_EQ(CallReal("sprite_replace", {Real(0), Str("strip96.png"), Real(500), Real(0), Real(0), Real(0), Real(0)}),
              0.0);
    EXPECT_EQ(CallReal("sprite_get_width", {Real(0)}), 16.0);
    EXPECT_EQ(CallReal("sprite_get_number", {Real(0)}), 2.0);
}

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's allocation hooks (its runtime provides them).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, size_t),
                                                         void (*onFree)(const volatile void*));

namespace
{
// Counts the allocations of at least a given size while switched on. The allocator's hooks
// cannot be removed once installed, so they are installed once and stay switched off.
std::atomic<bool> s_countLarge{false};
std::atomic<size_t> s_largeSize{0};
std::atomic<int32_t> s_largeCount{0};
void CountLarge(const volatile void*, size_t size)
{
    if (s_countLarge.load(std::memory_order_relaxed) && size >= s_largeSize.load(std::memory_order_relaxed))
        s_largeCount.fetch_add(1, std::memory_order_relaxed);
}
void IgnoreFree(const volatile void*) {}

// The allocations as large as the whole image that one call makes.
int32_t LargeAllocationsOf(size_t size, const std::function<void()>& call)
{
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(CountLarge, IgnoreFree) != 0;
    EXPECT_TRUE(installed);
    s_largeSize = size;
    s_largeCount = 0;
    s_countLarge = true;
    call();
    s_countLarge = false;
    return s_largeCount;
}
} // namespace
#endif

TEST_F(ResSpriteBuiltins, ALoadedImageIsHandedToItsFrameAndTextureWithoutCopies)
{
#if !defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "counts allocations through the address sanitizer's hooks";
#else
    Load();
    // A 512 x 512 image (1 MB of pixels) that compresses to little, so that reading the file
    // is no large allocation of its own.
    constexpr int32_t side = 512;
    std::vector<uint8_t> rgba(static_cast<size_t>(side) * side * 4);
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<uint8_t>((i / 4) % 64 == 0 ? 255 : 40);
    const std::vector<uint8_t> png = TestImages_PngRGBA(side, side, rgba);
    ASSERT_LT(png.size(), 200000u);
    TempFolder::Write(files.folder.Game() + "/big.png", std::string(png.begin(), png.end()));
    const size_t image = static_cast<size_t>(side) * side * 4;

    // One frame: the decoder's block becomes the frame's bitmap, and the texture takes its
    // one copy of it, so two blocks of the image's size are made in all.
    double one = -1;
    EXPECT_LE(LargeAllocationsOf(image, [&] { one = CallReal("sprite_add", {Str("big.png"), Real(1), Real(0), Real(0),
                                                                            Real(0), Real(0)}); }),
              2);
    ASSERT_GE(one, 0.0);
    const CSprite* single = Sprite_Get(static_cast<int32_t>(one));
    ASSERT_EQ(single->bitmapCount, 1);
    ASSERT_GE(single->frameTextures[0], 0);
    // The file's own alpha is kept (no background removal asked for).
    EXPECT_EQ(single->frameBitmaps[0]->GetData().pixels[0], 0xFFFFFFFFu);
    EXPECT_EQ(single->frameBitmaps[0]->GetData().pixels[1], 0x28282828u);
    // Four frames: only the decoded block is as large as the image (the frames are parts).
    double four = -1;
    EXPECT_EQ(LargeAllocationsOf(image, [&] { four = CallReal("sprite_add", {Str("big.png"), Real(4), Real(0),
                                                                             Real(0), Real(0), Real(0)}); }),
              1);
    ASSERT_GE(four, 0.0);
    EXPECT_EQ(CallReal("sprite_get_width", {Real(four)}), 128.0);
#endif
}

namespace
{
// The reals of an array result (released).
std::vector<double> ResSpriteReals(ScriptValue array)
{
    std::vector<double> out;
    for (int32_t i = 0; array.Is(ValueKind::Array); ++i)
    {
        ScriptValue e;
        ScriptValue_SetReal(&e, -99);
        if (!ScriptValue_GetElement(&e, &array, i)) break;
        out.push_back(e.real);
    }
    ScriptValue_Release(&array);
    return out;
}
} // namespace

TEST_F(ResSpriteBuiltins, UvsDivideByTheSizeTheTextureIsStoredIn)
{
    Load();
    Function_Graphics_Register(); // the uvs and texture built-ins
    // Images made at run time are stored at power-of-two sizes: a 48 x 20 background lies
    // in the top-left 48 x 20 of a 64 x 32 texture, which is what texture coordinates (and
    // the drawers) measure in.
    const double colour = CallReal("background_create_color", {Real(48), Real(20), Real(0x00FF00)});
    const int32_t stored = Background_Data(static_cast<int32_t>(colour))->GetTextureId();
    int32_t sw = 0, sh = 0;
    ASSERT_TRUE(GR_Texture_GetStoredSize(stored, &sw, &sh));
    EXPECT_EQ(sw, 64);
    EXPECT_EQ(sh, 32);
    const std::vector<double> whole = {0, 0, 0.75, 0.625, 0, 0, 1, 1};
    EXPECT_EQ(ResSpriteReals(CallBuiltin("background_get_uvs", {Real(colour)})), whole);
    ScriptValue texture = CallBuiltin("background_get_texture", {Real(colour)});
    EXPECT_EQ(ResSpriteReals(CallBuiltin("texture_get_uvs", {texture})), whole);
    // texture_get_width answers the same part of the texture.
    EXPECT_EQ(CallReal("texture_get_width", {Real(stored)}), 0.75);

    // A sprite of 6 x 5 frames (stored 8 x 8) whose frame 1 is trimmed to its visible 3 x 3
    // block at (2, 1): a partial page entry on a run-time texture.
    std::vector<uint8_t> rgba(18 * 5 * 4, 0);
    for (int32_t y = 1; y <= 3; ++y)
        for (int32_t x = 6 + 2; x <= 6 + 4; ++x)
        {
            uint8_t* p = &rgba[(static_cast<size_t>(y) * 18 + x) * 4];
            p[0] = 200, p[3] = 255;
        }
    const std::vector<uint8_t> png = TestImages_PngRGBA(18, 5, rgba);
    TempFolder::Write(files.folder.Game() + "/trim.png", std::string(png.begin(), png.end()));
    const double sprite = CallReal("sprite_add", {Str("trim.png"), Real(3), Real(0), Real(0), Real(0), Real(0)});
    ASSERT_GE(sprite, 0.0);
    EXPECT_EQ(ResSpriteReals(CallBuiltin("sprite_get_uvs", {Real(sprite), Real(1)})),
              (std::vector<double>{0, 0, 0.75, 0.625, 0, 0, 1, 1}));
    CallBuiltin("sprite_collision_mask",
                {Real(sprite), Real(1), Real(0), Real(0), Real(0), Real(0), Real(0), Real(0), Real(0)});
    const TexturePageEntry* e = Sprite_Get(static_cast<int32_t>(sprite))->pageEntries[1];
    ASSERT_EQ((std::vector<int32_t>{e->x, e->y, e->w, e->h, e->xOffset, e->yOffset, e->ow, e->oh}),
              (std::vector<int32_t>{2, 1, 3, 3, 2, 1, 6, 5}));
    EXPECT_EQ(ResSpriteReals(CallBuiltin("sprite_get_uvs", {Real(sprite), Real(1)})),
              (std::vector<double>{2.0 / 8, 1.0 / 8, 5.0 / 8, 4.0 / 8, 2, 1, 3.0f / 6.0f, 3.0f / 5.0f}));
    ScriptValue frame = CallBuiltin("sprite_get_texture", {Real(sprite), Real(1)});
    EXPECT_EQ(ResSpriteReals(CallBuiltin("texture_get_uvs", {frame})),
              (std::vector<double>{2.0 / 8, 1.0 / 8, 5.0 / 8, 4.0 / 8, 2, 1, 3.0 / 6, 3.0 / 5}));
}

// The mask tolerance is an alpha: only pixels more opaque than it count for the box.
TEST_F(ResSpriteBuiltins, CollisionMaskToleranceComparesWithTheAlpha)
{
    Load();
    std::vector<uint8_t> rgba(6 * 5 * 4, 0);
    rgba[(1 * 6 + 1) * 4 + 3] = 100; // faint at (1, 1)
    rgba[(2 * 6 + 3) * 4 + 3] = 255; // opaque at (3, 2)
    const std::vector<uint8_t> png = TestImages_PngRGBA(6, 5, rgba);
    TempFolder::Write(files.folder.Game() + "/faint.png", std::string(png.begin(), png.end()));
    const double sprite = CallReal("sprite_add", {Str("faint.png"), Real(1), Real(0), Real(0), Real(0), Real(0)});
    ASSERT_GE(sprite, 0.0);
    const auto box = [&]
    {
        return std::vector<double>{CallReal("sprite_get_bbox_left", {Real(sprite)}),
                                   CallReal("sprite_get_bbox_top", {Real(sprite)}),
                                   CallReal("sprite_get_bbox_right", {Real(sprite)}),
                                   CallReal("sprite_get_bbox_bottom", {Real(sprite)})};
    };
    for (const auto& [tolerance, expected] :
         {std::pair{150.0, std::vector<double>{3, 2, 3, 2}}, std::pair{50.0, std::vector<double>{1, 1, 3, 2}}})
    {
        CallBuiltin("sprite_collision_mask", {Real(sprite), Real(0), Real(0), Real(0), Real(0), Real(0), Real(0),
                                              Real(0), Real(tolerance)});
        EXPECT_EQ(box(), expected) << "tolerance " << tolerance;
    }
}

TEST_F(ResSpriteBuiltins, CopiesAndMergesReportKindsInOrder)
{
    Load();
    RuntimeErrorTrap trap;
    constexpr double kUndefined = -99; // the call writes no result
    struct Case
    {
        const char* name;
        double destination, source;
        const char* report;
        double result = kUndefined;
    };
    const Case cases[] = {
        {"sprite_assign", 9, 0, "Cannot assign to or from non-existing sprite"},
        {"sprite_assign", 5, 6, "sprite_assign: not supported for vector sprites - destination sprite is a vector sprite"},
        {"sprite_assign", 6, 5, "sprite_assign: not supported for vector sprites - source sprite is a vector sprite"},
        {"sprite_assign", 6, 0,
         "sprite_assign: not supported for skeleton based sprites - destination sprite is a skeleton sprite"},
        {"sprite_assign", 0, 6, "sprite_assign: not supported for skeleton based sprites - source sprite is a skeleton sprite"},
        {"sprite_merge", 0, 9, "Cannot merge to or from non-existing sprite"},
        {"sprite_merge", 5, 0, "sprite_merge: not supported for vector sprites - destination sprite is a vector sprite"},
        {"sprite_merge", 0, 6, "sprite_merge: not supported for skeleton based sprites - source sprite is a skeleton sprite"},
        {"sprite_duplicate", 5, 0, "sprite_duplicate: not supported for vector sprites"},
        {"sprite_duplicate", 6, 0, "sprite_duplicate: not supported for skeleton based sprites"},
        {"background_assign", 0, 7, "Error assigning a background."},
        {"background_assign", 9, 0, "Error assigning a background."},
        {"background_duplicate", 7, 0, "Trying to duplicate non-existing background.", -1},
        {"background_delete", 7, 0, "Trying to delete non-existing background.", 0},
    };
    for (const Case& c : cases)
    {
        trap.Next();
        ScriptValue r = CallBuiltin(c.name, {Real(c.destination), Real(c.source)});
        EXPECT_TRUE(ResSpriteReported(trap, c.report)) << c.name << " " << c.destination << " " << c.source;
        const bool written = r.Is(ValueKind::Real) && r.real == c.result;
        EXPECT_TRUE(c.result == kUndefined ? r.Is(ValueKind::Undefined) : written)
            << c.name << " " << c.destination << " " << c.source;
        ScriptValue_Release(&r);
    }
    EXPECT_EQ(Sprite_Count(), 7);
    // A bitmap sprite assigned keeps its name and takes the source's settings.
    trap.Next();
    CallBuiltin("sprite_assign", {Real(1), Real(4)});
    EXPECT_FALSE(trap.Reported());
    EXPECT_EQ(CallText("sprite_get_name", {Real(1)}), "spr_1");
    EXPECT_EQ(CallReal("sprite_get_xoffset", {Real(1)}), 4.0);
    // A background assigned into an empty slot inside the table fills it.
    CallBuiltin("background_delete", {Real(1)});
    trap.Next();
    CallBuiltin("background_assign", {Real(1), Real(0)});
    EXPECT_FALSE(trap.Reported());
    EXPECT_EQ(CallReal("background_get_width", {Real(1)}), 16.0);
}

TEST_F(ResSpriteBuiltins, ChangesMarkTheBoxesOfTheSpritesInstancesInBothLists)
{
    Load();
    TestWorld world;
    world.AddObject(0, "obj_res_holder");
    CInstance* active = world.Spawn(0, 10, 20);
    CInstance* sleeping = world.SpawnDetached(0);
    InstanceList::InsertByDepth(&RoomDeactivatedList, sleeping);
    CInstance* other = world.Spawn(0, 0, 0);
    active->sprite_index = 2;
    sleeping->sprite_index = 2;
    other->sprite_index = 1;
    struct Case
    {
        const char* name;
        std::vector<double> args;
    };
    const Case cases[] = {
        {"sprite_set_offset", {2, 3, 4}},
        {"sprite_set_bbox_mode", {2, 1}},
        {"sprite_set_bbox", {2, 1, 1, 5, 5}},
        {"sprite_set_precise", {2, 0}},
    };
    for (const Case& c : cases)
    {
        for (CInstance* i : {active, sleeping, other})
            i->instFlags &= ~INSTANCE_FLAG_BBOX_DIRTY;
        std::vector<ScriptValue> args;
        for (double a : c.args)
            args.push_back(Real(a));
        CallBuiltin(c.name, args);
        EXPECT_TRUE(active->instFlags & INSTANCE_FLAG_BBOX_DIRTY) << c.name;
        EXPECT_TRUE(sleeping->instFlags & INSTANCE_FLAG_BBOX_DIRTY) << c.name;
        EXPECT_FALSE(other->instFlags & INSTANCE_FLAG_BBOX_DIRTY) << c.name;
    }
    EXPECT_EQ(CallReal("sprite_get_xoffset", {Real(2)}), 3.0);
    EXPECT_EQ(CallReal("sprite_get_yoffset", {Real(2)}), 4.0);
    EXPECT_EQ(CallReal("sprite_get_bbox_mode", {Real(2)}), 1.0);
    EXPECT_EQ(CallReal("sprite_get_precise", {Real(2)}), 0.0);
    CallBuiltin("sprite_set_precise", {Real(2), Real(1)});
    EXPECT_EQ(CallReal("sprite_get_precise", {Real(2)}), 1.0);
    // A vector sprite without masks is refused and changes nothing.
    RuntimeErrorTrap trap;
    CallBuiltin("sprite_set_precise", {Real(5), Real(0)});
    active->instFlags &= ~INSTANCE_FLAG_BBOX_DIRTY;
    active->sprite_index = 5;
    CallBuiltin("sprite_set_precise", {Real(5), Real(1)});
    EXPECT_TRUE(ResSpriteReported(trap, "sprite_set_precise: can't set precise collision on vector sprite with no collision masks generated"));
    EXPECT_EQ(CallReal("sprite_get_precise", {Real(5)}), 0.0);
    EXPECT_FALSE(active->instFlags & INSTANCE_FLAG_BBOX_DIRTY);
    // Switching precise collisions off is never refused; a skeleton sprite without masks is
    // refused switching them on, as a vector sprite is.
    trap.Next();
    CallBuiltin("sprite_set_precise", {Real(5), Real(0)});
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
    CallBuiltin("sprite_set_precise", {Real(6), Real(1)});
    EXPECT_TRUE(ResSpriteReported(trap, "sprite_set_precise: can't set precise collision on vector sprite with no collision masks generated"));
    EXPECT_EQ(CallReal("sprite_get_precise", {Real(6)}), 0.0);
    // A manual box takes its four edges in the order left, top, right, bottom.
    CallBuiltin("sprite_set_bbox_mode", {Real(2), Real(2)});
    CallBuiltin("sprite_set_bbox", {Real(2), Real(1), Real(2), Real(7), Real(9)});
    EXPECT_EQ((std::vector<double>{CallReal("sprite_get_bbox_left", {Real(2)}), CallReal("sprite_get_bbox_top", {Real(2)}),
                                   CallReal("sprite_get_bbox_right", {Real(2)}),
                                   CallReal("sprite_get_bbox_bottom", {Real(2)})}),
              (std::vector<double>{1, 2, 7, 9}));
    InstanceList::Remove(&RoomDeactivatedList, sleeping);
}

TEST_F(ResSpriteBuiltins, FlushAndPrefetchSingleIndices)
{
    Load();
    EXPECT_EQ(CallReal("sprite_prefetch", {Real(0)}), 0.0);
    EXPECT_TRUE(PageResident());
    EXPECT_EQ(CallReal("sprite_flush", {Real(0)}), 0.0);
    EXPECT_FALSE(PageResident());
    EXPECT_EQ(CallReal("background_prefetch", {Real(0)}), 0.0);
    EXPECT_TRUE(PageResident());
    EXPECT_EQ(CallReal("background_flush", {Real(0)}), 0.0);
    EXPECT_FALSE(PageResident());
    EXPECT_EQ(CallReal("background_flush", {Real(1)}), 0.0); // no texture: nothing to do

    struct Case
    {
        const char* name;
        double index;
        double result;
        const char* line;
    };
    const Case cases[] = {
        {"sprite_flush", 9, 0, "sprite_flush: Sprite id 9 not found\n"},
        {"sprite_prefetch", 9, 0, "sprite_prefetch: Sprite id 9 not found\n"},
        {"sprite_flush", 5, -1, "sprite_flush: not supported for vector sprites (sprite id 5)\n"},
        {"sprite_prefetch", 5, -1, "sprite_prefetch: not supported for vector sprites (sprite id 5)\n"},
        {"sprite_flush", 6, -1, "sprite_flush: spine sprite does not have skeleton (sprite id 6)\n"},
        {"sprite_prefetch", 6, -1, "sprite_prefetch: spine sprite does not have skeleton (sprite id 6)\n"},
        {"background_flush", 4, 0, "background_flush: Background id 4 not found\n"},
        {"background_prefetch", 4, 0, "background_prefetch: Background id 4 not found\n"},
    };
    for (const Case& c : cases)
    {
        console.Clear();
        EXPECT_EQ(CallReal(c.name, {Real(c.index)}), c.result) << c.name << " " << c.index;
        EXPECT_EQ(console.Text(), c.line) << c.name << " " << c.index;
    }

    // A skeleton sprite's atlas pages are handled; a page without a texture is named.
    const int32_t page = Sprite_Get(0)->GetFrameTexture(0).entry->tp;
    CSprite* skeleton = Sprite_Get(6);
    skeleton->skeletonData = new ResSpriteSkeleton({-1, page});
    CallReal("sprite_prefetch", {Real(0)});
    console.Clear();
    EXPECT_EQ(CallReal("sprite_flush", {Real(6)}), -1.0);
    EXPECT_EQ(console.Text(), "sprite_flush: spine sprite atlas texture not valid (sprite id 6)\n");
    EXPECT_FALSE(PageResident());
    EXPECT_EQ(CallReal("sprite_prefetch", {Real(6)}), -1.0);
    EXPECT_TRUE(PageResident());
}

TEST_F(ResSpriteBuiltins, MultiFormsCheckTheArrayThenEachEntry)
{
    Load();
    CallReal("sprite_prefetch", {Real(0)});
    ASSERT_TRUE(PageResident());

    // Two rows: refused before anything is flushed.
    ScriptValue rows = ResSpriteArray({Real(0)});
    ScriptValue second = Real(1);
    ValueArray_SetElement(&rows, &second, ARRAY_ROW_STRIDE);
    console.Clear();
    EXPECT_EQ(CallReal("sprite_flush_multi", {rows}), -1.0);
    EXPECT_EQ(console.Text(), "sprite_flush_multi: array parameter invalid\n");
    EXPECT_TRUE(PageResident());
    ScriptValue_Release(&rows);
    // No rows at all: refused as well.
    ScriptValue empty = ResSpriteArray({});
    for (const char* name : {"sprite_flush_multi", "background_flush_multi"})
    {
        console.Clear();
        EXPECT_EQ(CallReal(name, {empty}), -1.0) << name;
        EXPECT_EQ(console.Text(), std::string(name) + ": array parameter invalid\n");
    }
    EXPECT_TRUE(PageResident());
    ScriptValue_Release(&empty);

    // A sprite, a string, a missing index, an integer: the sprite is flushed and the rest named.
    ScriptValue mixed = ResSpriteArray({Real(0), Str("spr_1"), Real(99), Int32(1)});
    console.Clear();
    EXPECT_EQ(CallReal("sprite_flush_multi", {mixed}), 0.0);
    EXPECT_EQ(console.Text(), "sprite_flush_multi: array entry 1 has wrong type\n"
                              "sprite_flush_multi: Sprite id 99 not found\n"
                              "sprite_flush_multi: array entry 3 has wrong type\n");
    EXPECT_FALSE(PageResident());
    console.Clear();
    EXPECT_EQ(CallReal("sprite_prefetch_multi", {mixed}), 0.0);
    EXPECT_TRUE(PageResident());
    ScriptValue_Release(&mixed);

    // A vector sprite ends the whole call: the later sprite is not handled.
    ScriptValue stop = ResSpriteArray({Real(5), Real(0)});
    console.Clear();
    EXPECT_EQ(CallReal("sprite_flush_multi", {stop}), -1.0);
    EXPECT_EQ(console.Text(), "sprite_flush_multi: not supported for vector sprites (sprite id 5)\n");
    EXPECT_TRUE(PageResident());
    ScriptValue_Release(&stop);

    // Not an array at all.
    struct Case
    {
        const char* name;
        const char* line;
    };
    const Case notArrays[] = {
        {"sprite_flush_multi", "sprite_flush_multi: parameter should be array of sprite indices\n"},
        {"sprite_prefetch_multi", "sprite_prefetch_multi: parameter should be array of sprite indices\n"},
        {"background_flush_multi", "background_flush_multi: parameter should be array of sprite indices\n"},
        {"background_prefetch_multi", "background_prefetch_multi: parameter should be array of sprite indices\n"},
    };
    for (const Case& c : notArrays)
    {
        console.Clear();
        EXPECT_EQ(CallReal(c.name, {Real(0)}), -1.0) << c.name;
        EXPECT_EQ(console.Text(), c.line) << c.name;
    }

    ScriptValue backgrounds = ResSpriteArray({Real(0), Real(4), Real(1)});
    console.Clear();
    EXPECT_EQ(CallReal("background_flush_multi", {backgrounds}), 0.0);
    EXPECT_EQ(console.Text(), "background_flush_multi: Background id 4 not found\n");
    EXPECT_FALSE(PageResident());
    EXPECT_EQ(CallReal("background_prefetch_multi", {backgrounds}), 0.0);
    EXPECT_TRUE(PageResident());
    ScriptValue_Release(&backgrounds);
}

TEST_F(ResSpriteBuiltins, SavingWritesFramesAsPngAndNothingWithoutBitmaps)
{
    Load();
    const std::string area = files.prefix;
    console.Clear();
    CallBuiltin("sprite_save_strip", {Real(0), Str("data_strip.png")});
    EXPECT_EQ(console.Text(), "sprite_save_strip() failed - Missing bitmap data\n");
    EXPECT_FALSE(TempFolder::Exists(area + "data_strip.png"));
    console.Clear();
    CallBuiltin("sprite_save", {Real(0), Real(0), Str("data_frame.png")});
    EXPECT_EQ(console.Text(), "sprite_save() failed - no bitmap data available\n");
    EXPECT_FALSE(TempFolder::Exists(area + "data_frame.png"));
    console.Clear();
    CallBuiltin("background_save", {Real(0), Str("data_bg.png")});
    EXPECT_EQ(console.Text(), "background_save() failed - no bitmap data available\n");
    EXPECT_FALSE(TempFolder::Exists(area + "data_bg.png"));
    RuntimeErrorTrap trap;
    CallBuiltin("sprite_save", {Real(5), Real(0), Str("vector.png")});
    EXPECT_TRUE(ResSpriteReported(trap, "sprite_save: not supported for vector sprites"));
    trap.Next();
    CallBuiltin("sprite_save_strip", {Real(5), Str("vector.png")});
    EXPECT_TRUE(ResSpriteReported(trap, "sprite_save_strip: not supported for vector sprites"));
    trap.Next();
    CallBuiltin("background_save", {Real(9), Str("none.png")});
    EXPECT_TRUE(ResSpriteReported(trap, "Trying to save non-existing background bitmap."));

    // A sprite loaded from a file: a frame, and the strip of both frames side by side.
    TempFolder::Write(files.folder.Game() + "/ramp.png",
                      [] {
                          std::vector<uint8_t> png = TestImages_PngRGBA(6, 2, ResSpriteRamp(6, 2));
                          return std::string(png.begin(), png.end());
                      }());
    const double made = CallReal("sprite_add", {Str("ramp.png"), Real(2), Real(0), Real(0), Real(0), Real(0)});
    ASSERT_EQ(made, 7.0);
    CallBuiltin("sprite_save", {Real(made), Real(1), Str("frame1.png")});
    ASSERT_TRUE(TempFolder::Exists(area + "frame1.png")) << console.Text() << area;
    uint32_t w = 0, h = 0;
    std::vector<uint8_t> frame = TestImages_ReadPng(area + "frame1.png", &w, &h);
    ASSERT_EQ(w, 3u);
    ASSERT_EQ(h, 2u);
    EXPECT_EQ(frame[0], 3); // red is the x of the ramp: frame 1 starts at x 3
    EXPECT_EQ(frame[3], 255);
    CallBuiltin("sprite_save", {Real(made), Real(0), Str("frame0.png")});
    ASSERT_TRUE(TempFolder::Exists(area + "frame0.png")) << console.Text();
    frame = TestImages_ReadPng(area + "frame0.png", &w, &h);
    EXPECT_EQ(frame, (std::vector<uint8_t>{0, 0, 7, 255, 1, 0, 7, 255, 2, 0, 7, 255,
                                           0, 1, 7, 255, 1, 1, 7, 255, 2, 1, 7, 255}));
    CallBuiltin("sprite_save_strip", {Real(made), Str("sub/strip.png")});
    std::vector<uint8_t> strip = TestImages_ReadPng(area + "sub/strip.png", &w, &h);
    ASSERT_EQ(w, 6u);
    ASSERT_EQ(h, 2u);
    EXPECT_EQ(strip, ResSpriteRamp(6, 2));
    // A background made at run time owns its bitmap.
    const double colour = CallReal("background_create_colour", {Real(2), Real(2), Real(0x0000FF)});
    CallBuiltin("background_save", {Real(colour), Str("red.png")});
    std::vector<uint8_t> red = TestImages_ReadPng(area + "red.png", &w, &h);
    ASSERT_EQ(red.size(), 16u);
    EXPECT_EQ(red[0], 255);
    EXPECT_EQ(red[1], 0);
    EXPECT_EQ(red[3], 255);
    // The image has the background's width and height.
    const double wide = CallReal("background_create_colour", {Real(3), Real(1), Real(0x00FF00)});
    CallBuiltin("background_save", {Real(wide), Str("wide.png")});
    std::vector<uint8_t> green = TestImages_ReadPng(area + "wide.png", &w, &h);
    EXPECT_EQ(w, 3u);
    EXPECT_EQ(h, 1u);
    EXPECT_EQ(green, (std::vector<uint8_t>{0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255}));
}

TEST_F(ResSpriteBuiltins, MergeMasksAndAlphaWorkOnSpritesThatOwnTheirFrames)
{
    Load();
    TempFolder::Write(files.folder.Game() + "/ramp.png",
                      [] {
                          std::vector<uint8_t> png = TestImages_PngRGBA(6, 2, ResSpriteRamp(6, 2));
                          return std::string(png.begin(), png.end());
                      }());
    const double a = CallReal("sprite_add", {Str("ramp.png"), Real(2), Real(0), Real(0), Real(0), Real(0)});
    const double b = CallReal("sprite_add", {Str("ramp.png"), Real(3), Real(0), Real(0), Real(0), Real(0)});
    ASSERT_EQ(a, 7.0);
    ASSERT_EQ(b, 8.0);
    RuntimeErrorTrap trap;
    // Merged frames are fitted to the destination's 3 x 2 frames.
    CallBuiltin("sprite_merge", {Real(a), Real(b)});
    EXPECT_FALSE(trap.Reported());
    EXPECT_EQ(CallReal("sprite_get_number", {Real(a)}), 5.0);
    EXPECT_EQ(Sprite_Get(7)->frameBitmaps[4]->GetWidth(), 3);
    // Masks: precise collisions switched on, one rectangle mask per frame.
    CallBuiltin("sprite_set_precise", {Real(b), Real(0)});
    CallBuiltin("sprite_collision_mask", {Real(b), Real(1), Real(1), Real(0), Real(0), Real(1), Real(1), Real(1), Real(0)});
    EXPECT_EQ(CallReal("sprite_get_precise", {Real(b)}), 1.0);
    EXPECT_EQ(CallReal("sprite_get_bbox_mode", {Real(b)}), 1.0);
    EXPECT_EQ(Sprite_Get(8)->maskCount, 3);
    // The vector sprite of the data has no frames: nothing to mask, nothing reported.
    CallBuiltin("sprite_collision_mask", {Real(5), Real(1), Real(1), Real(0), Real(0), Real(1), Real(1), Real(1), Real(0)});
    EXPECT_FALSE(trap.Reported());
    // Alpha from another sprite: the source's grey level caps the alpha.
    trap.Next();
    CallBuiltin("sprite_set_alpha_from_sprite", {Real(a), Real(b)});
    EXPECT_FALSE(trap.Reported());
    EXPECT_LT(Sprite_Get(7)->frameBitmaps[0]->GetData().pixels[0] >> 24, 255u);
    CallBuiltin("sprite_set_alpha_from_sprite", {Real(5), Real(a)});
    EXPECT_TRUE(ResSpriteReported(
        trap, "sprite_set_alpha_from_sprite: not supported with vector sprites - sprite to change is a vector sprite"));
    trap.Next();
    CallBuiltin("sprite_set_alpha_from_sprite", {Real(a), Real(5)});
    EXPECT_TRUE(ResSpriteReported(trap, "sprite_set_alpha_from_sprite: not supported with vector sprites - sprite to "
                                        "derive transparency from is a vector sprite"));
    // Backgrounds of the game data have no bitmaps of their own.
    console.Clear();
    const double colour = CallReal("background_create_colour", {Real(2), Real(2), Real(0x808080)});
    CallBuiltin("background_set_alpha_from_background", {Real(colour), Real(0)});
    EXPECT_EQ(console.Text(), "Both bitmaps need to be duplicated first\n");
}

TEST_F(ResSpriteBuiltins, SpeedQueriesWithVersionTwoData)
{
    Load(2);
    ASSERT_TRUE(Runner.version2Data);
    CallBuiltin("sprite_set_speed", {Real(1), Real(12.5), Real(1)});
    EXPECT_EQ(CallReal("sprite_get_speed", {Real(1)}), 12.5);
    EXPECT_EQ(CallReal("sprite_get_speed_type", {Real(1)}), 1.0);
    console.Clear();
    EXPECT_EQ(CallReal("sprite_get_speed", {Real(9)}), -1.0);
    EXPECT_EQ(CallReal("sprite_get_speed_type", {Real(9)}), -1.0);
    CallBuiltin("sprite_set_speed", {Real(9), Real(1), Real(0)});
    EXPECT_EQ(console.Text(), "Sprite id 9 not found\nSprite id 9 not found\nSprite id 9 not found\n");
}

// The screen forms grab a rectangle of the back buffer within the view.
class ResSpriteScreen : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(TestDisplay_StartNullFrame(64, 64));
        SpriteRuntime_InstallHooks();
        SpriteMask_InstallHooks();
        Background_InstallHooks();
        Sprite_Init();
        Function_Resource_Register();
    }
    void TearDown() override
    {
        Function_Clear();
        Sprite_Release();
        Background_ClearTable();
        End_Frame(false);
        TestDisplay_Reset();
        SpriteHooks = SpriteServices{};
        SpriteFileHooks = SpriteFileServices{};
        InstancePrecise = InstancePreciseTests{};
        TestScriptObjects_FreeAll(); // the conversion tests' script objects
    }
};

TEST_F(ResSpriteScreen, ARectangleOutsideTheViewGivesANewEmptySprite)
{
    // x, y, w, h, remove background, smooth, x and y origin.
    EXPECT_EQ(CallReal("sprite_create_from_screen", {Real(200), Real(200), Real(10), Real(10), Real(0), Real(0), Real(0),
                                                     Real(0)}),
              0.0);
    EXPECT_EQ(CallReal("sprite_exists", {Real(0)}), 1.0);
    EXPECT_EQ(CallReal("sprite_get_number", {Real(0)}), 0.0);
    EXPECT_EQ(CallText("sprite_get_name", {Real(0)}), "__newsprite0");
    // Inside the view: one frame of the rectangle's size with the given origin, precise and preloaded.
    EXPECT_EQ(CallReal("sprite_create_from_screen", {Real(0), Real(0), Real(8), Real(4), Real(0), Real(0), Real(2),
                                                     Real(1)}),
              1.0);
    EXPECT_EQ(CallReal("sprite_get_number", {Real(1)}), 1.0);
    EXPECT_EQ(CallReal("sprite_get_width", {Real(1)}), 8.0);
    EXPECT_EQ(CallReal("sprite_get_height", {Real(1)}), 4.0);
    EXPECT_EQ(CallReal("sprite_get_xoffset", {Real(1)}), 2.0);
    EXPECT_EQ(CallReal("sprite_get_precise", {Real(1)}), 1.0);
    EXPECT_EQ(CallReal("sprite_get_preload", {Real(1)}), 1.0);
    // Frames added to it, from inside and outside the view.
    CallBuiltin("sprite_add_from_screen", {Real(1), Real(0), Real(0), Real(16), Real(16), Real(0), Real(0)});
    CallBuiltin("sprite_add_from_screen", {Real(1), Real(300), Real(0), Real(16), Real(16), Real(0), Real(0)});
    EXPECT_EQ(CallReal("sprite_get_number", {Real(1)}), 2.0);
    EXPECT_EQ(CallReal("sprite_get_width", {Real(1)}), 8.0);
    // Backgrounds: six arguments take the screen, other counts leave the new one empty.
    EXPECT_EQ(CallReal("background_create_from_screen", {Real(0), Real(0), Real(5), Real(3), Real(0), Real(0)}), 0.0);
    EXPECT_EQ(CallReal("background_get_width", {Real(0)}), 5.0);
    EXPECT_EQ(CallReal("background_get_preload", {Real(0)}), 0.0);
    EXPECT_EQ(CallReal("background_create_from_screen", {Real(0), Real(0), Real(5)}), 1.0);
    EXPECT_EQ(CallReal("background_get_width", {Real(1)}), 0.0);
}

TEST_F(ResSpriteScreen, MergingIntoAnEmptySpriteReportsTheDestinationAndAddsNoFrames)
{
    // Sprite 0 is empty (a rectangle outside the view), sprite 1 one 8 x 4 frame.
    ASSERT_EQ(CallReal("sprite_create_from_screen", {Real(200), Real(200), Real(10), Real(10), Real(0), Real(0), Real(0),
                                                     Real(0)}),
              0.0);
    ASSERT_EQ(CallReal("sprite_create_from_screen", {Real(0), Real(0), Real(8), Real(4), Real(0), Real(0), Real(0),
                                                     Real(0)}),
              1.0);
    RuntimeErrorTrap trap;
    CallBuiltin("sprite_merge", {Real(0), Real(1)});
    EXPECT_TRUE(ResSpriteReported(trap, "sprite_merge() requires the destination sprite to have been duplicated"))
        << trap.LastReport();
    // The empty sprite takes the source's size and nothing else.
    EXPECT_EQ(CallReal("sprite_get_number", {Real(0)}), 0.0);
    EXPECT_EQ(CallReal("sprite_get_width", {Real(0)}), 8.0);
    EXPECT_EQ(CallReal("sprite_get_height", {Real(0)}), 4.0);
    EXPECT_EQ(CallReal("sprite_get_number", {Real(1)}), 1.0);
}
} // namespace

namespace
{
TEST_F(ResSpriteScreen, SurfaceFormsTakeTheSurfacesRectangle)
{
    const int32_t surface = Surface_Create(8, 4, -1);
    if (surface < 0) GTEST_SKIP() << "no surface on this device";
    // surface, x, y, w, h, remove background, smooth, x and y origin: not preloaded.
    EXPECT_EQ(CallReal("sprite_create_from_surface",
                       {Real(surface), Real(0), Real(0), Real(8), Real(4), Real(0), Real(0), Real(1), Real(1)}),
              0.0);
    EXPECT_EQ(CallReal("sprite_get_number", {Real(0)}), 1.0);
    EXPECT_EQ(CallReal("sprite_get_width", {Real(0)}), 8.0);
    EXPECT_EQ(CallReal("sprite_get_preload", {Real(0)}), 0.0);
    EXPECT_EQ(CallReal("sprite_get_precise", {Real(0)}), 1.0);
    // A frame added from the surface to the sprite made from it (it holds frame bitmaps).
    CallBuiltin("sprite_add_from_surface", {Real(0), Real(surface), Real(0), Real(0), Real(4), Real(4), Real(0), Real(0)});
    EXPECT_EQ(CallReal("sprite_get_number", {Real(0)}), 2.0);
    // An unknown surface gives no image: the new sprite stays empty.
    EXPECT_EQ(CallReal("sprite_create_from_surface",
                       {Real(surface + 5), Real(0), Real(0), Real(8), Real(4), Real(0), Real(0), Real(0), Real(0)}),
              1.0);
    EXPECT_EQ(CallReal("sprite_get_number", {Real(1)}), 0.0);
    RuntimeErrorTrap trap;
    CallBuiltin("sprite_add_from_surface", {Real(1), Real(surface), Real(0), Real(0), Real(4), Real(4), Real(0), Real(0)});
    EXPECT_TRUE(ResSpriteReported(trap, "sprite_add_from_surface() requires the destination sprite to have been duplicated"));
    EXPECT_EQ(CallReal("background_create_from_surface",
                       {Real(surface), Real(0), Real(0), Real(6), Real(4), Real(0), Real(0)}),
              0.0);
    EXPECT_EQ(CallReal("background_get_width", {Real(0)}), 6.0);
    EXPECT_EQ(CallReal("background_get_preload", {Real(0)}), 1.0);
    Surface_Free(surface, true);
}
} // namespace

namespace
{
// A surface argument of the wrong kind is reported with its own argument number: the second for
// sprite_add_from_surface, whose first names the sprite. Before, sprite_add_from_surface
// named the first argument.
TEST_F(ResSpriteScreen, ASurfaceOfTheWrongKindIsNamedByItsArgumentNumber)
{
    ASSERT_EQ(CallReal("sprite_create_from_screen",
                       {Real(0), Real(0), Real(8), Real(4), Real(0), Real(0), Real(0), Real(0)}),
              0.0);
    const struct
    {
        const char* call;
        std::vector<ScriptValue> args;
        const char* report;
    } cases[] = {
        {"sprite_add_from_surface",
         {Real(0), Str("abc"), Real(0), Real(0), Real(4), Real(4), Real(0), Real(0)},
         "sprite_add_from_surface argument 2 incorrect type (string) expecting a Number (TBGI32)"},
        {"sprite_create_from_surface",
         {Str("abc"), Real(0), Real(0), Real(4), Real(4), Real(0), Real(0), Real(0), Real(0)},
         "sprite_create_from_surface argument 1 incorrect type (string) expecting a Number (TBGI32)"},
        {"background_create_from_surface",
         {Str("abc"), Real(0), Real(0), Real(4), Real(4), Real(0), Real(0)},
         "background_create_from_surface argument 1 incorrect type (string) expecting a Number (TBGI32)"},
    };
    RuntimeErrorTrap trap;
    for (const auto& c : cases)
    {
        trap.Next();
        ScriptValue r = CallBuiltin(c.call, c.args); // releases the case's strings
        ScriptValue_Release(&r);
        EXPECT_TRUE(ResSpriteReported(trap, c.report)) << c.call << ": " << trap.LastReport();
    }
}

// The built-ins read their values in argument order: with the values from position k on of a
// kind that no getter takes (null), the error names argument k + 1. Sprite 0 holds frame bitmaps
// and background 0 exists, so that every value is read. Before, sprite_add read its values last first,
// sprite_replace and background_replace read the file after the flags, sprite_add_from_surface
// the surface after the rectangle, background_create_color, background_create_gradient and
// background_add the preload flag before the others, and background_assign,
// background_create_from_surface and background_create_from_screen's longer form some values
// last first.
TEST_F(ResSpriteScreen, ValuesAreReadInArgumentOrder)
{
    ASSERT_EQ(CallReal("sprite_create_from_screen",
                       {Real(0), Real(0), Real(8), Real(4), Real(0), Real(0), Real(0), Real(0)}),
              0.0);
    ASSERT_EQ(CallReal("background_create_color", {Real(4), Real(4), Real(0)}), 0.0);
    const struct
    {
        const char* name;
        int count;
    } cases[] = {
        {"sprite_add", 6},
        {"sprite_add", 8},
        {"sprite_replace", 7},
        {"sprite_replace", 9},
        {"sprite_add_from_screen", 7},
        {"sprite_add_from_surface", 8},
        {"background_add", 3},
        {"background_add", 4},
        {"background_replace", 4},
        {"background_replace", 5},
        {"background_create_color", 4},
        {"background_create_gradient", 5},
        {"background_create_gradient", 6},
        {"background_create_from_screen", 6},
        {"background_create_from_screen", 7},
        {"background_create_from_surface", 7},
        {"background_create_from_surface", 8},
        {"background_assign", 2},
    };
    RuntimeErrorTrap trap;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.count) + " values");
        testbuiltins::ExpectValuesReadInArgumentOrder(
            trap, c.name, std::vector<testbuiltins::ConvertibleValue>(static_cast<size_t>(c.count), {nullptr, 0}), 0,
            {}, nullptr, ValueKind::Null);
    }
}
} // namespace

TEST_F(ResSpriteBuiltins, MergingIntoAGameDataSpriteWithItsFramesReadBackGivesEveryFrameAnEntry)
{
    Load();
    Function_Graphics_Register(); // the uvs built-in
    // The automatic box of a game-data sprite reads its frames back from the page: both
    // sprites then hold frame bitmaps while still drawing from the data's page entries.
    for (double sprite : {0.0, 1.0})
    {
        CallBuiltin("sprite_set_bbox_mode", {Real(sprite), Real(1)});
        CallBuiltin("sprite_set_bbox_mode", {Real(sprite), Real(0)});
        ASSERT_EQ(Sprite_Get(static_cast<int32_t>(sprite))->bitmapCount, 2) << sprite;
        ASSERT_FALSE(Sprite_Get(static_cast<int32_t>(sprite))->pageEntriesOwned) << sprite;
    }
    RuntimeErrorTrap trap;
    CallBuiltin("sprite_merge", {Real(0), Real(1)});
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
    const CSprite* merged = Sprite_Get(0);
    ASSERT_EQ(CallReal("sprite_get_number", {Real(0)}), 4.0);
    // Four frames, four entries of the sprite's own, each on a texture made from its frame.
    ASSERT_TRUE(merged->pageEntriesOwned);
    ASSERT_EQ(merged->ownedPageEntryCount, 4);
    for (int32_t f = 0; f < 4; ++f)
    {
        const TexturePageEntry* e = merged->GetFrameTexture(f).entry;
        ASSERT_NE(e, nullptr) << f;
        EXPECT_TRUE(GR_Texture_Exists(e->tp)) << f;
        EXPECT_EQ((std::vector<int32_t>{e->w, e->h, e->ow, e->oh}), (std::vector<int32_t>{16, 16, 16, 16}))
            << f;
        EXPECT_EQ(ResSpriteReals(CallBuiltin("sprite_get_uvs", {Real(0), Real(f)})),
                  (std::vector<double>{0, 0, 1, 1, 0, 0, 1, 1}))
            << f;
    }
    // The data's entries, still used by the sprite merged from, are left as they were.
    EXPECT_FALSE(Sprite_Get(1)->pageEntriesOwned);
    EXPECT_EQ(Sprite_Get(1)->GetFrameTexture(1).entry->x, 16);
}

// A grabbed image added as a frame to a game-data sprite whose frames were read back makes the
// sprite its own: one entry per frame, each on a texture made from its frame.
TEST_F(ResSpriteBuiltins, AFrameAddedToAGameDataSpriteWithItsFramesReadBackGivesEveryFrameAnEntry)
{
    Load();
    CallBuiltin("sprite_set_bbox_mode", {Real(0), Real(1)});
    CallBuiltin("sprite_set_bbox_mode", {Real(0), Real(0)});
    ASSERT_EQ(Sprite_Get(0)->bitmapCount, 2);
    ASSERT_FALSE(Sprite_Get(0)->pageEntriesOwned);
    // An image in place of a grab of the screen (this fixture has no screen to grab).
    TBitmap grab;
    grab.SetWidth(16);
    grab.SetHeight(16);
    ASSERT_EQ(grab.GetWidth(), 16);
    Sprite_Get(0)->AddFrameFromBitmap(&grab, false, false, true);
    ASSERT_EQ(CallReal("sprite_get_number", {Real(0)}), 3.0);
    const CSprite* grown = Sprite_Get(0);
    ASSERT_TRUE(grown->pageEntriesOwned);
    ASSERT_EQ(grown->ownedPageEntryCount, 3);
    // The read-back frames now draw from textures of their own, not from the data's page.
    for (int32_t f = 0; f < 2; ++f)
    {
        const TexturePageEntry* e = grown->GetFrameTexture(f).entry;
        ASSERT_NE(e, nullptr) << f;
        EXPECT_TRUE(GR_Texture_Exists(e->tp)) << f;
        EXPECT_EQ((std::vector<int32_t>{e->x, e->y}), (std::vector<int32_t>{0, 0})) << f;
    }
    EXPECT_FALSE(Sprite_Get(1)->pageEntriesOwned);
    EXPECT_EQ(Sprite_Get(1)->GetFrameTexture(1).entry->x, 16);
}

// A built-in's later argument is a script object whose valueOf or toString deletes sprite or
// background 0, the one the first argument names: the built-in answers as for a resource that
// is not there (and does not make it again, or draw it). Before, the changes, copies and draws
// wrote to or read the deleted record, and the replacements loaded the file into the emptied slot.
TEST_F(ResSpriteBuiltins, AResourceDeletedByAConvertedArgumentCountsAsMissing)
{
    const struct
    {
        const char* call;
        std::vector<std::string> args; // in order; OBJ is the object
        const char* method;
        const char* deleter;
        uint32_t major = 1; // the game data's (sprite_set_speed is a version-2 built-in)
    } cases[] = {
        {"sprite_set_offset", {"0", "OBJ", "0"}, "valueOf", "sprite_delete"},
        {"sprite_set_bbox_mode", {"0", "OBJ"}, "valueOf", "sprite_delete"},
        {"sprite_set_bbox", {"0", "OBJ", "0", "4", "4"}, "valueOf", "sprite_delete"},
        {"sprite_set_precise", {"0", "OBJ"}, "valueOf", "sprite_delete"},
        {"sprite_collision_mask",
         {"0", "OBJ", "0", "0", "0", "4", "4", "1", "0"},
         "valueOf",
         "sprite_delete"},
        {"sprite_set_speed", {"0", "OBJ", "1"}, "valueOf", "sprite_delete", 2},
        {"sprite_save", {"0", "OBJ", "\"saved.png\""}, "valueOf", "sprite_delete"},
        {"sprite_save_strip", {"0", "OBJ"}, "toString", "sprite_delete"},
        {"sprite_set_alpha_from_sprite", {"0", "OBJ"}, "valueOf", "sprite_delete"},
        {"sprite_merge", {"0", "OBJ"}, "valueOf", "sprite_delete"},
        {"sprite_assign", {"0", "OBJ"}, "valueOf", "sprite_delete"},
        {"sprite_replace", {"0", "\"strip.png\"", "OBJ", "0", "0", "0", "0"}, "valueOf", "sprite_delete"},
        {"background_set_alpha_from_background", {"0", "OBJ"}, "valueOf", "background_delete"},
        {"background_save", {"0", "OBJ"}, "toString", "background_delete"},
        {"background_replace", {"0", "OBJ", "0", "0"}, "toString", "background_delete"},
        // The drawing built-ins draw nothing.
        {"draw_sprite", {"0", "0", "OBJ", "0"}, "valueOf", "sprite_delete"},
        {"draw_sprite_ext", {"0", "0", "0", "0", "1", "1", "0", "OBJ", "1"}, "valueOf", "sprite_delete"},
        {"draw_sprite_general",
         {"0", "0", "0", "0", "4", "4", "0", "0", "1", "1", "0", "OBJ", "0", "0", "0", "1"},
         "valueOf",
         "sprite_delete"},
        {"draw_sprite_part", {"0", "0", "0", "0", "4", "4", "OBJ", "0"}, "valueOf", "sprite_delete"},
        {"draw_sprite_part_ext",
         {"0", "0", "0", "0", "4", "4", "0", "0", "1", "1", "OBJ", "1"},
         "valueOf",
         "sprite_delete"},
        {"draw_sprite_pos",
         {"0", "0", "0", "0", "4", "0", "4", "4", "0", "OBJ", "1"},
         "valueOf",
         "sprite_delete"},
        {"draw_sprite_stretched", {"0", "0", "0", "0", "4", "OBJ"}, "valueOf", "sprite_delete"},
        {"draw_sprite_stretched_ext", {"0", "0", "0", "0", "4", "4", "OBJ", "1"}, "valueOf", "sprite_delete"},
        {"draw_sprite_tiled", {"0", "0", "OBJ", "0"}, "valueOf", "sprite_delete"},
        {"draw_sprite_tiled_ext", {"0", "0", "0", "0", "1", "1", "OBJ", "1"}, "valueOf", "sprite_delete"},
        {"draw_background", {"0", "0", "OBJ"}, "valueOf", "background_delete"},
        {"draw_background_ext", {"0", "0", "0", "1", "1", "0", "OBJ", "1"}, "valueOf", "background_delete"},
        {"draw_background_stretched", {"0", "0", "0", "4", "OBJ"}, "valueOf", "background_delete"},
        {"draw_background_stretched_ext",
         {"0", "0", "0", "4", "4", "OBJ", "1"},
         "valueOf",
         "background_delete"},
        {"draw_background_part", {"0", "0", "0", "4", "4", "0", "OBJ"}, "valueOf", "background_delete"},
        {"draw_background_part_ext",
         {"0", "0", "0", "4", "4", "0", "0", "1", "1", "OBJ", "1"},
         "valueOf",
         "background_delete"},
        {"draw_background_general",
         {"0", "0", "0", "4", "4", "0", "0", "1", "1", "0", "OBJ", "0", "0", "0", "1"},
         "valueOf",
         "background_delete"},
        {"draw_background_tiled", {"0", "0", "OBJ"}, "valueOf", "background_delete"},
        {"draw_background_tiled_ext", {"0", "0", "0", "1", "1", "OBJ", "1"}, "valueOf", "background_delete"},
        {"action_draw_sprite", {"0", "OBJ", "0", "0"}, "valueOf", "sprite_delete"},
        {"action_draw_background", {"0", "0", "0", "OBJ"}, "valueOf", "background_delete"},
    };
    GR_D3D_InstallTextureHooks();
    GR_Texture_InstallHooks();
    Background_InstallHooks();
    SpriteRuntime_InstallHooks();
    SpriteMask_InstallHooks();
    TempFolder::Write(files.folder.Game() + "/strip.png",
                      []
                      {
                          std::vector<uint8_t> png = TestImages_PngRGBA(8, 4, ResSpriteRamp(8, 4));
                          return std::string(png.begin(), png.end());
                      }());
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.call);
        const bool sprite = std::strcmp(c.deleter, "sprite_delete") == 0;
        // The object's method deletes resource 0 and gives 1 (or the name of the game's image file).
        std::string source =
            std::string(".code convert\n.script convert\n    push.d 0\n    conv.d.v\n    call.i ") +
            c.deleter + " 1\n    popz.v\n" +
            (std::strcmp(c.method, "toString") == 0 ? "    push.s \"strip.png\"\n    conv.s.v\n"
                                                    : "    push.d 1\n    conv.d.v\n") +
            "    ret.v\n.code main\n";
        source += CallLinesWithObject(c.call, c.args, c.method) + "    ret.v\n";
        // Each load's end takes the built-ins with it.
        JS_RegisterCompilerBuiltins();
        Runner.version2Data = c.major >= 2;
        Function_Resource_Register();
        Function_Graphics_Register();
        Function_Action_Register();
        TestBytecode bc(source, ResSpriteSample(c.major));
        ASSERT_TRUE(bc.loaded) << bc.error;
        ASSERT_TRUE(sprite ? Sprite_Exists(0) : Background_Exists(0));
        ScriptValue r = bc.Run("main");
        ScriptValue_Release(&r);
        GR_Batch_Flush();
        EXPECT_FALSE(sprite ? Sprite_Exists(0) : Background_Exists(0));
        for (const char* saved : {"saved.png", "strip.png"})
            EXPECT_FALSE(TempFolder::Exists(files.prefix + saved)) << saved;
        TestErrors_Forget();
    }
}

namespace
{
// sprite_add_from_screen's x argument is a script object whose valueOf deletes the sprite the
// frame goes to: no frame is added to the deleted record (before, the grabbed frame was).
TEST_F(ResSpriteScreen, ASpriteDeletedByAConvertedArgumentTakesNoFrame)
{
    const std::string source = R"(
.code convert
.script convert
    push.d 0
    conv.d.v
    call.i sprite_delete 1
    popz.v
    push.d 0
    conv.d.v
    ret.v
.code main
    push.d 0
    conv.d.v
    push.d 0
    conv.d.v
    push.d 8
    conv.d.v
    push.d 8
    conv.d.v
    push.d 0
    conv.d.v
)" + PushObjectWithMethod("valueOf") +
                               R"(    push.d 0
    conv.d.v
    call.i sprite_add_from_screen 7
    ret.v
)";
    JS_RegisterCompilerBuiltins();
    TestBytecode bc(source);
    ASSERT_TRUE(bc.loaded) << bc.error;
    ASSERT_EQ(CallReal("sprite_create_from_screen",
                       {Real(0), Real(0), Real(8), Real(4), Real(0), Real(0), Real(0), Real(0)}),
              0.0);
    ScriptValue r = bc.Run("main");
    ScriptValue_Release(&r);
    EXPECT_EQ(CallReal("sprite_exists", {Real(0)}), 0.0);
}
} // namespace

namespace
{
// sprite_create_from_surface's surface argument is a script object whose valueOf deletes sprite
// 0, the index the new sprite takes, and gives the surface: the surface is converted with the
// other arguments before the sprite is made, so the new sprite takes the frame. Before, the
// sprite was made first and the frame was built into the record the conversion deleted.
TEST_F(ResSpriteScreen, TheSurfaceIsConvertedBeforeTheNewSpriteIsMade)
{
    const std::vector<std::vector<std::string>> cases = {
        {"OBJ", "0", "0", "8", "4", "0", "0", "1", "1"},
        {"OBJ", "0", "0", "8", "4", "1", "0", "0", "0", "1", "1"}, // with precise and preload
    };
    for (const auto& args : cases)
    {
        SCOPED_TRACE(args.size());
        const int32_t surface = Surface_Create(8, 4, -1);
        if (surface < 0) GTEST_SKIP() << "no surface on this device";
        std::string source = ".code convert\n.script convert\n    push.d 0\n    conv.d.v\n"
                             "    call.i sprite_delete 1\n    popz.v\n    push.d " +
                             std::to_string(surface) + "\n    conv.d.v\n    ret.v\n.code main\n";
        source += CallLinesWithObject("sprite_create_from_surface", args) + "    ret.v\n";
        JS_RegisterCompilerBuiltins();
        Function_Resource_Register();
        TestBytecode bc(source);
        ASSERT_TRUE(bc.loaded) << bc.error;
        ASSERT_TRUE(Surface_Exists(surface));
        ASSERT_FALSE(Sprite_Exists(0));
        ScriptValue r = bc.Run("main");
        EXPECT_TRUE(r.Is(ValueKind::Real));
        EXPECT_EQ(r.real, 0.0);
        ScriptValue_Release(&r);
        EXPECT_EQ(CallReal("sprite_get_number", {Real(0)}), 1.0);
        EXPECT_EQ(CallReal("sprite_get_width", {Real(0)}), 8.0);
        Surface_Free(surface, true);
        TestErrors_Forget();
    }
}
} // namespace

namespace
{
// A background-making built-in's argument is a script object whose valueOf deletes background
// 0, the index the new background takes, and gives 4: the arguments are converted before the
// background is made, which then takes its 4 x 4 bitmap. Before, the background was made first
// and filled in after the conversion had deleted it.
TEST_F(ResSpriteScreen, TheArgumentsAreConvertedBeforeTheNewBackgroundIsMade)
{
    const struct
    {
        const char* call;
        std::vector<std::string> args; // in order; OBJ is the object
    } cases[] = {
        {"background_create_color", {"OBJ", "4", "255"}},
        {"background_create_colour", {"4", "4", "OBJ", "1"}},
        {"background_create_gradient", {"4", "4", "0", "OBJ", "0"}},
        {"background_create_gradient", {"OBJ", "4", "0", "255", "0", "1"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.call) + " " + std::to_string(c.args.size()));
        std::string source = ".code convert\n.script convert\n    push.d 0\n    conv.d.v\n"
                             "    call.i background_delete 1\n    popz.v\n    push.d 4\n    conv.d.v\n"
                             "    ret.v\n.code main\n";
        source += CallLinesWithObject(c.call, c.args) + "    ret.v\n";
        JS_RegisterCompilerBuiltins();
        Function_Resource_Register();
        TestBytecode bc(source);
        ASSERT_TRUE(bc.loaded) << bc.error;
        ASSERT_FALSE(Background_Exists(0));
        ScriptValue r = bc.Run("main");
        EXPECT_TRUE(r.Is(ValueKind::Real));
        EXPECT_EQ(r.real, 0.0);
        ScriptValue_Release(&r);
        EXPECT_EQ(CallReal("background_get_width", {Real(0)}), 4.0);
        EXPECT_EQ(CallReal("background_get_height", {Real(0)}), 4.0);
        TestErrors_Forget();
    }
}
} // namespace

TEST_F(ResSpriteBuiltins, AnOriginMovedFarFromTheFrameStillDrawsWhereTheFrameShows)
{
    Load();
    Function_Graphics_Register(); // the drawing built-ins
    GR_SetViewArea(0, 0, 100, 100, 0);
    GR_InvalidateCullRect();
    // Sprite 0 is 16 x 16 with its origin at (0, 0). With the origin at (200, 0) a draw at
    // x 250 puts the frame at 50 to 66, inside the view.
    CallBuiltin("sprite_set_offset", {Real(0), Real(200), Real(0)});
    const std::pair<const char*, std::vector<ScriptValue>> draws[] = {
        {"draw_sprite", {Real(0), Real(0), Real(250), Real(50)}},
        {"draw_sprite_ext",
         {Real(0), Real(0), Real(250), Real(50), Real(1), Real(1), Real(0), Real(0xFFFFFF), Real(1)}},
    };
    for (const auto& [name, args] : draws)
    {
        device.draws.clear();
        CallBuiltin(name, args);
        GR_Batch_Flush();
        size_t vertices = 0;
        for (const RecordedDraw& d : device.draws)
            vertices += d.vertices.size() / sizeof(GR_VertexTextured);
        EXPECT_EQ(vertices, 6u) << name;
    }
}

namespace
{
// What the flag queries of a sprite or background answer, -1 for a query not asked.
struct ResSpriteFlags
{
    double transparent, smooth, preload, precise = -1;
};

// The flag queries of the resource (prefix "sprite" or "background") against the expected answers.
void ResSpriteExpectFlags(const char* prefix, double index, const ResSpriteFlags& expected)
{
    const std::pair<const char*, double> queries[] = {{"transparent", expected.transparent},
                                                      {"smooth", expected.smooth},
                                                      {"preload", expected.preload},
                                                      {"precise", expected.precise}};
    for (const auto& [flag, value] : queries)
    {
        if (value < 0) continue;
        const std::string name = std::string(prefix) + "_get_" + flag;
        EXPECT_EQ(CallReal(name.c_str(), {Real(index)}), value) << name;
    }
}
} // namespace

// Each layout of the loading built-ins hands its flags on in their own places: background
// removal becomes the transparent flag, and the flags a layout does not have take their fixed
// values (precise off for sprite_add, precise on for sprite_replace's shorter form, preload on
// for the backgrounds' shorter forms). A sprite loaded from a file is preloaded whatever the
// flag, so the sprites' preload is not asked here.
TEST_F(ResSpriteBuiltins, FileLoadsAndFilledBackgroundsTakeTheFlagsOfTheirLayout)
{
    Load();
    TempFolder::Write(files.folder.Game() + "/flags.png",
                      []
                      {
                          std::vector<uint8_t> png = TestImages_PngRGBA(4, 2, ResSpriteRamp(4, 2));
                          return std::string(png.begin(), png.end());
                      }());
    constexpr double kFile = -100; // stands for the file name
    const struct
    {
        const char* call;
        std::vector<double> args;
        double target; // the resource the flags are asked of; -1 for the one the result names
        ResSpriteFlags flags;
    } cases[] = {
        // file, frames, remove background, smooth, origin
        {"sprite_add", {kFile, 1, 1, 0, 0, 0}, -1, {1, 0, -1, 0}},
        {"sprite_add", {kFile, 1, 0, 1, 0, 0}, -1, {0, 1, -1, 0}},
        // file, frames, precise, transparent, smooth, preload, origin
        {"sprite_add", {kFile, 1, 1, 1, 0, 0, 0, 0}, -1, {1, 0, -1, 1}},
        {"sprite_add", {kFile, 1, 0, 0, 1, 0, 0, 0}, -1, {0, 1, -1, 0}},
        // sprite, file, frames, remove background, smooth, origin
        {"sprite_replace", {1, kFile, 1, 1, 0, 0, 0}, 1, {1, 0, -1, 1}},
        {"sprite_replace", {2, kFile, 1, 0, 1, 0, 0}, 2, {0, 1, -1, 1}},
        // sprite, file, frames, precise, transparent, smooth, preload, origin
        {"sprite_replace", {3, kFile, 1, 0, 1, 0, 0, 0, 0}, 3, {1, 0, -1, 0}},
        {"sprite_replace", {4, kFile, 1, 1, 0, 1, 1, 0, 0}, 4, {0, 1, -1, 1}},
        // file, remove background, smooth (, preload)
        {"background_add", {kFile, 1, 0}, -1, {1, 0, 1}},
        {"background_add", {kFile, 0, 1, 0}, -1, {0, 1, 0}},
        // background, file, remove background, smooth (, preload)
        {"background_replace", {1, kFile, 0, 1}, 1, {0, 1, 1}},
        {"background_replace", {0, kFile, 1, 0, 0}, 0, {1, 0, 0}},
        // width, height, colour (, preload)
        {"background_create_color", {2, 2, 0}, -1, {-1, -1, 1}},
        // width, height, two colours, kind (, preload)
        {"background_create_gradient", {2, 2, 0, 255, 0}, -1, {-1, -1, 1}},
        {"background_create_gradient", {2, 2, 0, 255, 0, 0}, -1, {-1, -1, 0}},
    };
    RuntimeErrorTrap trap;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.call) + " with " + std::to_string(c.args.size()) + " values");
        std::vector<ScriptValue> args;
        for (double a : c.args)
            args.push_back(a == kFile ? Str("flags.png") : Real(a));
        const double result = CallReal(c.call, args);
        const double index = c.target >= 0 ? c.target : result;
        ASSERT_GE(index, 0.0);
        EXPECT_EQ(result, c.target >= 0 ? 1.0 : index) << "a replacement gives 1";
        ResSpriteExpectFlags(std::strncmp(c.call, "sprite", 6) == 0 ? "sprite" : "background", index, c.flags);
    }
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
}

namespace
{
// The alpha of the first pixel of a background's bitmap or of a sprite's frame bitmap, -1
// without one.
double ResSpriteFirstAlpha(bool sprite, int32_t index, int32_t frame = 0)
{
    const CBitmap32* bitmap = nullptr;
    if (sprite)
    {
        const CSprite* s = Sprite_Get(index);
        if (s && s->frameBitmaps && frame < s->bitmapCount) bitmap = s->frameBitmaps[frame];
    }
    else if (const CBackground* b = Background_Data(index))
        bitmap = b->GetBitmap();
    if (!bitmap || !bitmap->IsValid()) return -1;
    return static_cast<double>(bitmap->GetData().pixels[0] >> 24);
}

// The screen cleared to a colour of alpha 0, and a surface of pixels of alpha 0 (-1 when the
// device makes none).
int32_t ResSpriteClearSources()
{
    GR_D3D_Clear(0x00336699u, 1.0f, 0, 1);
    return Surface_Create(8, 4, -1);
}
} // namespace

// The grabbing built-ins pass their flags and origin in their own places, and take the image's
// own alpha exactly when their layout keeps it: when background removal is off, except for the
// longer screen forms, and always for the longest surface form. The screen and the surface
// hold pixels of alpha 0, so a kept alpha shows as 0 and a replaced one as 255.
TEST_F(ResSpriteScreen, GrabsPassTheirFlagsAndOriginAndKeepTheImagesAlphaByLayout)
{
    const int32_t surface = ResSpriteClearSources();
    if (surface < 0) GTEST_SKIP() << "no surface on this device";
    constexpr double S = -100; // stands for the surface
    const struct
    {
        const char* call;
        std::vector<double> args;
        ResSpriteFlags flags;
        double alpha;
        double xOrigin = -1, yOrigin = -1;
    } cases[] = {
        // x, y, w, h, remove background, smooth, origin
        {"sprite_create_from_screen", {0, 0, 8, 4, 0, 1, 3, 5}, {0, 1, 1, 1}, 0, 3, 5},
        // x, y, w, h, precise, transparent, smooth, preload, origin
        {"sprite_create_from_screen", {0, 0, 8, 4, 1, 0, 0, 0, 3, 5}, {0, 0, 0, 1}, 255, 3, 5},
        {"sprite_create_from_screen", {0, 0, 8, 4, 0, 1, 1, 1, 2, 1}, {1, 1, 1, 0}, 0, 2, 1},
        // surface, x, y, w, h, remove background, smooth, origin
        {"sprite_create_from_surface", {S, 0, 0, 8, 4, 0, 1, 3, 5}, {0, 1, 0, 1}, 0, 3, 5},
        // surface, x, y, w, h, precise, transparent, smooth, preload, origin
        {"sprite_create_from_surface", {S, 0, 0, 8, 4, 0, 0, 0, 1, 3, 5}, {0, 0, 1, 0}, 0, 3, 5},
        // x, y, w, h, remove background, smooth
        {"background_create_from_screen", {0, 0, 8, 4, 0, 1}, {0, 1, 0}, 0},
        {"background_create_from_screen", {0, 0, 8, 4, 1, 0}, {1, 0, 0}, 0},
        // x, y, w, h, transparent, smooth, preload
        {"background_create_from_screen", {0, 0, 8, 4, 0, 0, 1}, {0, 0, 1}, 255},
        // surface, x, y, w, h, remove background, smooth (, preload)
        {"background_create_from_surface", {S, 0, 0, 8, 4, 0, 1}, {0, 1, 1}, 0},
        {"background_create_from_surface", {S, 0, 0, 8, 4, 1, 0, 0}, {1, 0, 0}, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.call) + " with " + std::to_string(c.args.size()) + " values");
        std::vector<ScriptValue> args;
        for (double a : c.args)
            args.push_back(Real(a == S ? surface : a));
        const double index = CallReal(c.call, args);
        ASSERT_GE(index, 0.0);
        const bool sprite = std::strncmp(c.call, "sprite", 6) == 0;
        ResSpriteExpectFlags(sprite ? "sprite" : "background", index, c.flags);
        EXPECT_EQ(ResSpriteFirstAlpha(sprite, static_cast<int32_t>(index)), c.alpha);
        if (c.xOrigin >= 0)
        {
            EXPECT_EQ(CallReal("sprite_get_xoffset", {Real(index)}), c.xOrigin);
            EXPECT_EQ(CallReal("sprite_get_yoffset", {Real(index)}), c.yOrigin);
        }
    }
    // Frames added with background removal off keep the image's alpha too.
    const double sprite = CallReal("sprite_create_from_screen", {Real(0), Real(0), Real(8), Real(4), Real(0), Real(0),
                                                                 Real(0), Real(0)});
    CallBuiltin("sprite_add_from_screen", {Real(sprite), Real(0), Real(0), Real(8), Real(4), Real(0), Real(0)});
    CallBuiltin("sprite_add_from_surface",
                {Real(sprite), Real(surface), Real(0), Real(0), Real(8), Real(4), Real(0), Real(0)});
    ASSERT_EQ(CallReal("sprite_get_number", {Real(sprite)}), 3.0);
    EXPECT_EQ(ResSpriteFirstAlpha(true, static_cast<int32_t>(sprite), 1), 0.0);
    EXPECT_EQ(ResSpriteFirstAlpha(true, static_cast<int32_t>(sprite), 2), 0.0);
    Surface_Free(surface, true);
}

// Frames are added only to bitmap sprites: a vector or skeleton sprite is reported before any
// image is taken, and keeps its frames.
TEST_F(ResSpriteBuiltins, FramesAreAddedOnlyToBitmapSprites)
{
    Load();
    RuntimeErrorTrap trap;
    for (double sprite : {5.0, 6.0})
    {
        const double frames = CallReal("sprite_get_number", {Real(sprite)});
        trap.Next();
        CallBuiltin("sprite_add_from_screen", {Real(sprite), Real(0), Real(0), Real(4), Real(4), Real(0), Real(0)});
        EXPECT_TRUE(ResSpriteReported(trap, "sprite_add_from_screen: not supported with vector sprites"))
            << sprite << ": " << trap.LastReport();
        trap.Next();
        CallBuiltin("sprite_add_from_surface",
                    {Real(sprite), Real(0), Real(0), Real(0), Real(4), Real(4), Real(0), Real(0)});
        EXPECT_TRUE(ResSpriteReported(trap, "sprite_add_from_surface: not supported with vector sprites"))
            << sprite << ": " << trap.LastReport();
        EXPECT_EQ(CallReal("sprite_get_number", {Real(sprite)}), frames) << sprite;
    }
}

// A run-time sprite's frames each have a texture of their own: flushing and prefetching the
// sprite handles every one of them.
TEST_F(ResSpriteBuiltins, ResidencyReachesEveryFrameOfARunTimeSprite)
{
    Load();
    TempFolder::Write(files.folder.Game() + "/ramp.png",
                      []
                      {
                          std::vector<uint8_t> png = TestImages_PngRGBA(6, 2, ResSpriteRamp(6, 2));
                          return std::string(png.begin(), png.end());
                      }());
    const double made = CallReal("sprite_add", {Str("ramp.png"), Real(3), Real(0), Real(0), Real(0), Real(0)});
    ASSERT_GE(made, 0.0);
    const CSprite* sprite = Sprite_Get(static_cast<int32_t>(made));
    std::vector<int32_t> textures;
    for (int32_t f = 0; f < sprite->numb; ++f)
    {
        const TextureHandle handle = sprite->GetFrameTexture(f);
        textures.push_back(handle.entry ? handle.entry->tp : handle.id);
    }
    ASSERT_EQ(textures.size(), 3u);
    auto resident = [&textures]
    {
        std::vector<bool> out;
        for (int32_t id : textures)
        {
            const DeviceTexture* t = GR_Texture_Get(id);
            out.push_back(t && t->resources);
        }
        return out;
    };
    EXPECT_EQ(CallReal("sprite_prefetch", {Real(made)}), 0.0);
    EXPECT_EQ(resident(), std::vector<bool>(3, true));
    EXPECT_EQ(CallReal("sprite_flush", {Real(made)}), 0.0);
    EXPECT_EQ(resident(), std::vector<bool>(3, false));
    ScriptValue array = ResSpriteArray({Real(made)});
    EXPECT_EQ(CallReal("sprite_prefetch_multi", {array}), 0.0);
    EXPECT_EQ(resident(), std::vector<bool>(3, true));
    EXPECT_EQ(CallReal("sprite_flush_multi", {array}), 0.0);
    EXPECT_EQ(resident(), std::vector<bool>(3, false));
    ScriptValue_Release(&array);
}

// The flushing built-ins draw the pending batch before they release textures it may use; the
// prefetching ones leave it pending, as do calls for a missing resource.
TEST_F(ResSpriteBuiltins, FlushesDrawThePendingBatchFirstAndPrefetchesLeaveIt)
{
    Load();
    Function_Graphics_Register(); // draw_sprite
    GR_SetViewArea(0, 0, 100, 100, 0);
    GR_InvalidateCullRect();
    const struct
    {
        const char* call;
        bool array; // the index is handed in a one-element array
        double index;
        bool drawn;
    } cases[] = {
        {"sprite_flush", false, 0, true},           {"sprite_prefetch", false, 0, false},
        {"sprite_flush", false, 9, false},          {"background_flush", false, 0, true},
        {"background_prefetch", false, 0, false},   {"background_flush", false, 4, false},
        {"sprite_flush_multi", true, 0, true},      {"sprite_prefetch_multi", true, 0, false},
        {"background_flush_multi", true, 0, true},  {"background_prefetch_multi", true, 0, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.call) + " " + std::to_string(c.index));
        GR_Batch_Flush();
        device.draws.clear();
        CallBuiltin("draw_sprite", {Real(0), Real(0), Real(10), Real(10)});
        ASSERT_TRUE(device.draws.empty()) << "the draw waits in the batch";
        ScriptValue argument = c.array ? ResSpriteArray({Real(c.index)}) : Real(c.index);
        CallBuiltin(c.call, {argument});
        EXPECT_EQ(!device.draws.empty(), c.drawn);
        ScriptValue_Release(&argument);
    }
    GR_Batch_Flush();
}

// Separate masks keep each frame's own pixels; shared ones give every frame the pixels of the
// frames before it as well.
TEST_F(ResSpriteBuiltins, CollisionMasksAreSeparateOrSharedAsAsked)
{
    Load();
    // Two 2 x 1 frames: frame 0 is solid at (0, 0), frame 1 at (1, 0).
    std::vector<uint8_t> rgba(4 * 1 * 4, 0);
    rgba[0 * 4 + 3] = 255;
    rgba[3 * 4 + 3] = 255;
    const std::vector<uint8_t> png = TestImages_PngRGBA(4, 1, rgba);
    TempFolder::Write(files.folder.Game() + "/two.png", std::string(png.begin(), png.end()));
    const double sprite = CallReal("sprite_add", {Str("two.png"), Real(2), Real(0), Real(0), Real(0), Real(0)});
    ASSERT_GE(sprite, 0.0);
    for (const auto& [separate, second] :
         {std::pair{1.0, std::vector<int>{0, 1}}, std::pair{0.0, std::vector<int>{1, 1}}})
    {
        // separate, full-frame box, precise kind, tolerance 0
        CallBuiltin("sprite_collision_mask", {Real(sprite), Real(separate), Real(1), Real(0), Real(0), Real(0),
                                              Real(0), Real(0), Real(0)});
        const CSprite* s = Sprite_Get(static_cast<int32_t>(sprite));
        ASSERT_EQ(s->maskCount, 2) << separate;
        EXPECT_EQ((std::vector<int>{s->masks[0].data[0], s->masks[0].data[1]}), (std::vector<int>{1, 0})) << separate;
        EXPECT_EQ((std::vector<int>{s->masks[1].data[0], s->masks[1].data[1]}), second) << separate;
    }
}

// A game-data sprite on a page stored at half scale reads its frames back at half its size. The
// strip is still cut at the sprite's size, opaque black where a frame leaves no pixel, and a
// saved frame is the sprite's size, clear where the frame leaves no pixel.
TEST_F(ResSpriteBuiltins, SavedFramesSmallerThanTheSpriteArePaddedToItsSize)
{
    Load(1,
         [](GameDataDescription& d)
         {
             // Entry 4: the page's white 8 x 8 corner standing for a 16 x 16 frame.
             d.pageEntries.push_back({0, 0, 8, 8, 0, 0, 16, 16, 16, 16, 0});
             GDSprite s;
             s.name = "spr_half";
             s.width = 16;
             s.height = 16;
             s.bboxRight = 15;
             s.bboxBottom = 15;
             s.frames = {4, 4};
             d.sprites.push_back(s);
         });
    const double half = 7;
    ASSERT_EQ(CallText("sprite_get_name", {Real(half)}), "spr_half");
    // The automatic box reads the frames back from the page.
    CallBuiltin("sprite_set_bbox_mode", {Real(half), Real(1)});
    CallBuiltin("sprite_set_bbox_mode", {Real(half), Real(0)});
    const CSprite* sprite = Sprite_Get(7);
    ASSERT_EQ(sprite->bitmapCount, 2);
    ASSERT_EQ(sprite->frameBitmaps[1]->GetWidth(), 8);
    const std::string area = files.prefix;
    uint32_t w = 0, h = 0;
    auto pixel = [&w](const std::vector<uint8_t>& rgba, uint32_t x, uint32_t y)
    {
        const size_t at = (static_cast<size_t>(y) * w + x) * 4;
        return std::vector<int>{rgba[at], rgba[at + 1], rgba[at + 2], rgba[at + 3]};
    };
    const std::vector<int> white = {255, 255, 255, 255}, black = {0, 0, 0, 255}, clear = {0, 0, 0, 0};

    CallBuiltin("sprite_save_strip", {Real(half), Str("half_strip.png")});
    const std::vector<uint8_t> strip = TestImages_ReadPng(area + "half_strip.png", &w, &h);
    ASSERT_EQ(w, 32u);
    ASSERT_EQ(h, 16u);
    for (uint32_t frame = 0; frame < 2; ++frame)
    {
        EXPECT_EQ(pixel(strip, 16 * frame + 7, 7), white) << frame;
        EXPECT_EQ(pixel(strip, 16 * frame + 8, 0), black) << frame;
        EXPECT_EQ(pixel(strip, 16 * frame + 15, 15), black) << frame;
        EXPECT_EQ(pixel(strip, 16 * frame, 12), black) << frame;
    }

    CallBuiltin("sprite_save", {Real(half), Real(1), Str("half_frame.png")});
    const std::vector<uint8_t> frame = TestImages_ReadPng(area + "half_frame.png", &w, &h);
    ASSERT_EQ(w, 16u);
    ASSERT_EQ(h, 16u);
    EXPECT_EQ(pixel(frame, 7, 7), white);
    EXPECT_EQ(pixel(frame, 8, 0), clear);
    EXPECT_EQ(pixel(frame, 0, 8), clear);
}

namespace
{
// sprite_add_from_surface's surface argument is a script object whose valueOf assigns an empty
// sprite to the sprite the frame goes to, and gives the surface: the sprite no longer holds
// frame bitmaps when the frame would be added, so the call is refused as for a sprite that never
// held any, and the sprite stays empty.
TEST_F(ResSpriteScreen, ASpriteEmptiedByAConvertedArgumentTakesNoFrame)
{
    const int32_t surface = Surface_Create(8, 4, -1);
    if (surface < 0) GTEST_SKIP() << "no surface on this device";
    const std::string source = ".code convert\n.script convert\n    push.d 1\n    conv.d.v\n    push.d 0\n"
                               "    conv.d.v\n    call.i sprite_assign 2\n    popz.v\n    push.d " +
                               std::to_string(surface) + "\n    conv.d.v\n    ret.v\n.code main\n" +
                               CallLinesWithObject("sprite_add_from_surface", {"0", "OBJ", "0", "0", "4", "4", "0", "0"}) +
                               "    ret.v\n";
    JS_RegisterCompilerBuiltins();
    Function_Resource_Register();
    TestBytecode bc(source);
    ASSERT_TRUE(bc.loaded) << bc.error;
    // Sprite 0 holds one frame bitmap, sprite 1 none.
    ASSERT_EQ(CallReal("sprite_create_from_screen",
                       {Real(0), Real(0), Real(8), Real(4), Real(0), Real(0), Real(0), Real(0)}),
              0.0);
    ASSERT_EQ(CallReal("sprite_create_from_screen",
                       {Real(200), Real(200), Real(10), Real(10), Real(0), Real(0), Real(0), Real(0)}),
              1.0);
    RuntimeErrorTrap trap;
    ScriptValue r = bc.Run("main");
    ScriptValue_Release(&r);
    EXPECT_TRUE(
        ResSpriteReported(trap, "sprite_add_from_surface() requires the destination sprite to have been duplicated"))
        << trap.LastReport();
    EXPECT_EQ(CallReal("sprite_get_number", {Real(0)}), 0.0);
    Surface_Free(surface, true);
    TestErrors_Forget();
}
} // namespace

namespace
{
// Sprites grabbed from a screen the OpenGL device has drawn into (skipped where no OpenGL
// context can be made).
class ResSpriteGLScreen : public OffscreenGLFixture
{
  protected:
    void SetUp() override
    {
        OffscreenGLFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        SpriteRuntime_InstallHooks();
        SpriteMask_InstallHooks();
        Sprite_Init();
        Function_Resource_Register();
        GR_SetViewArea(0, 0, 32, 32, 0);
    }
    void TearDown() override
    {
        Sprite_Release(); // its textures go before the device
        SpriteHooks = SpriteServices{};
        SpriteFileHooks = SpriteFileServices{};
        InstancePrecise = InstancePreciseTests{};
        OffscreenGLFixture::TearDown();
    }

    // The pixels of one frame bitmap of the sprite.
    static std::vector<uint32_t> FramePixels(double sprite, int32_t frame)
    {
        const CSprite* s = Sprite_Get(static_cast<int32_t>(sprite));
        if (!s || frame >= s->bitmapCount || !s->frameBitmaps[frame]) return {};
        const CBitmap32* bitmap = s->frameBitmaps[frame];
        const uint32_t* pixels = bitmap->GetData().pixels;
        return std::vector<uint32_t>(pixels, pixels + static_cast<size_t>(bitmap->GetWidth()) * bitmap->GetHeight());
    }
};

// A frame added from the screen with its background removed has its edges smoothed only when
// smoothing is asked for: without it the frame is the one a new sprite takes of the same screen.
TEST_F(ResSpriteGLScreen, FramesAddedFromTheScreenAreSmoothedOnlyWhenAsked)
{
    Call("draw_clear", {Real(0x000000)});
    Call("draw_set_colour", {Real(0xFFFFFF)});
    Call("draw_rectangle", {Real(8), Real(8), Real(23), Real(23), Real(0)});
    // x, y, w, h, remove background, smooth (, origin)
    const double sprite =
        Call("sprite_create_from_screen", {Real(0), Real(0), Real(32), Real(32), Real(1), Real(0), Real(0), Real(0)});
    ASSERT_EQ(sprite, 0.0);
    Call("sprite_add_from_screen", {Real(sprite), Real(0), Real(0), Real(32), Real(32), Real(1), Real(1)});
    Call("sprite_add_from_screen", {Real(sprite), Real(0), Real(0), Real(32), Real(32), Real(1), Real(0)});
    ASSERT_EQ(Call("sprite_get_number", {Real(sprite)}), 3.0);
    const std::vector<uint32_t> plain = FramePixels(sprite, 0);
    ASSERT_EQ(plain.size(), 32u * 32u);
    EXPECT_EQ(plain[16 * 32 + 16], 0xFFFFFFFFu) << "the rectangle stays";
    EXPECT_EQ(plain[0] >> 24, 0u) << "the background is removed";
    EXPECT_NE(FramePixels(sprite, 1), plain) << "smoothed edges";
    EXPECT_EQ(FramePixels(sprite, 2), plain);
}
} // namespace
