// Backgrounds made at run time: added and replaced from image files (save area first),
// URLs, undecodable data, the colour and gradient forms, alpha from another background,
// copies of game-data backgrounds with their own pixels, and their uvs.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Files/Background/Background_Class.h"
#include "Files/Background/Background_Main.h"
#include "Files/Code/Code_Function.h"
#include "Files/Function/Function_Graphics.h"
#include "Files/Function/Function_Resource.h"
#include "Files/Graphics/Graphics_Bitmap32.h"
#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Graphics_API/DeviceTextureM.h"
#include "Files/Graphics_API/Graphics_FunctionsM.h"
#include "Files/Graphics_API/RenderStateM.h"
#include "Files/Graphics_API/TexturesM.h"
#include "Files/Platform/TBitmap.h"
#include "tests/Files/Graphics_API/RendererFixture.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestGameData.h"
#include "tests/support/TestImages.h"
#include "tests/support/TestValues.h"

using testvalues::Real;

namespace
{
std::string BackgroundFilesBytes(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

struct BackgroundFilesDownload
{
    static inline std::string url;
    static inline int32_t index = -1, bits = -1;
    static void Start(const char* u, int32_t i, int32_t b)
    {
        url = u;
        index = i;
        bits = b;
    }
};

class BackgroundFiles : public RendererTest
{
  protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        GR_D3D_InstallTextureHooks();
        GR_Texture_InstallHooks();
        Background_InstallHooks();
        Background_ClearTable();
    }
    void TearDown() override
    {
        Background_ClearTable();
        BackgroundDownloads = BackgroundDownloadServices{};
        BackgroundBitmapServices = BackgroundBitmapHooks{};
        GR_Texture_FreeAll();
        GR_D3D_TexturesReset();
        RendererTest::TearDown();
    }
    // The RGBA pixels of a background's texture.
    std::vector<uint8_t> TexturePixels(const CBackground* b)
    {
        DeviceTexture* t = GR_Texture_Get(b->GetTextureId());
        if (!t) return {};
        GR_D3D_EnsureTexture(t, false, 0);
        const int32_t w = b->GetWidth(), h = b->GetHeight();
        std::unique_ptr<uint8_t[]> p(GR_Texture_GetPixels(t, 0, 0, w, h));
        return p ? std::vector<uint8_t>(p.get(), p.get() + w * h * 4) : std::vector<uint8_t>{};
    }
    // Game data with one "RAW " page of width x height pixels (pixel i holds i x 10, i, 7,
    // 255) and one background of that name drawn through the entry.
    static GameDataDescription DescribeRawPageBackground(uint8_t width, uint8_t height, GDPageEntry entry,
                                                         const char* name)
    {
        std::vector<uint8_t> page = {'R', 'A', 'W', ' ', width, 0, 0, 0, height, 0, 0, 0, 0, 0, 0, 0};
        for (int i = 0; i < width * height; ++i)
            page.insert(page.end(), {uint8_t(i * 10), uint8_t(i), 7, 255});
        GameDataDescription d = TestGameData::Describe();
        d.textures = {{0, 0, page}};
        d.pageEntries = {entry};
        GDBackground b;
        b.name = name;
        b.pageEntry = 0;
        b.format = 1;
        d.backgrounds = {b};
        return d;
    }
    // Background 0: a 2 x 2 "RAW " page whose entry draws its pixels over 4 x 4 (pages stored
    // at half size), in data whose drawing built-ins name backgrounds, not sprites.
    static GameDataDescription ScaledBackgroundData()
    {
        GameDataDescription d =
            DescribeRawPageBackground(2, 2, {0, 0, 2, 2, 0, 0, 4, 4, 4, 4, 0}, "bg_scaled");
        d.general.major = 1;
        return d;
    }
    GameFolder game{"BackgroundFilesGame"};
    CapturedConsole console;
};

// Registers the resource and drawing built-ins unless an earlier test left them registered;
// true when it did (the test then clears them).
bool RegisterBackgroundBuiltins()
{
    int32_t id = -1;
    if (Function_Find("background_duplicate", &id)) return false;
    Function_Resource_Register();
    Function_Graphics_Register();
    return true;
}
} // namespace

TEST_F(BackgroundFiles, AddedFromEachImageKindWithTheSaveAreaFirst)
{
    // A 2 x 1 PNG in the game folder, a 3 x 1 one of the same name in the save area.
    TempFolder::Write(game.Root() + "/game/pic.png",
                      BackgroundFilesBytes(TestImages_PngRGBA(2, 1, {1, 2, 3, 255, 4, 5, 6, 255})));
    TempFolder::Write(game.prefix + "pic.png",
                      BackgroundFilesBytes(TestImages_PngRGBA(3, 1, {9, 9, 9, 255, 8, 8, 8, 128, 7, 7, 7, 0})));
    const int32_t a = Background_Add("pic.png", false, false, false);
    ASSERT_GE(a, 0);
    const CBackground* b = Background_Data(a);
    EXPECT_EQ(b->GetWidth(), 3) << console.Text();
    EXPECT_EQ(b->GetHeight(), 1);
    EXPECT_EQ(std::string(Background_GetName(a)), "__newbackground" + std::to_string(a));
    // Not transparent: the image's own alpha is kept.
    EXPECT_EQ(TexturePixels(b), (std::vector<uint8_t>{9, 9, 9, 255, 8, 8, 8, 128, 7, 7, 7, 0}));
    ASSERT_TRUE(b->PageEntry() && b->OwnsPageEntry());
    EXPECT_EQ(b->PageEntry()->tp, b->GetTextureId());

    // A GIF and a JPEG in the game folder.
    TestImagesGifFrame f;
    f.width = 2;
    f.height = 2;
    f.indices = {0, 1, 1, 0};
    TempFolder::Write(game.Root() + "/game/pic.gif",
                      BackgroundFilesBytes(TestImages_Gif(2, 2, {255, 0, 0, 0, 0, 255}, {f})));
    const int32_t g = Background_Add("pic.gif", false, false, false);
    ASSERT_GE(g, 0);
    EXPECT_EQ(TexturePixels(Background_Data(g))[4 * 1 + 2], 255);
    TempFolder::Write(game.Root() + "/game/pic.jpg",
                      BackgroundFilesBytes(TestImages_Jpeg(8, 4, 1, std::vector<uint8_t>(32, 100))));
    const int32_t j = Background_Add("pic.jpg", false, false, false);
    ASSERT_GE(j, 0);
    EXPECT_EQ(Background_Data(j)->GetWidth(), 8);

    // Transparent: the bottom-left colour goes.
    TempFolder::Write(game.Root() + "/game/two.png",
                      BackgroundFilesBytes(TestImages_PngRGBA(2, 1, {0, 0, 0, 255, 50, 60, 70, 255})));
    const int32_t t = Background_Add("two.png", true, false, false);
    EXPECT_TRUE(Background_Data(t)->GetTransparent());
    EXPECT_EQ(TexturePixels(Background_Data(t))[3], 0);
    EXPECT_EQ(TexturePixels(Background_Data(t))[7], 255);

    EXPECT_EQ(Background_Add("missing.png", false, false, false), -1);
    EXPECT_EQ(Background_Add(nullptr, false, false, false), -1);
}

TEST_F(BackgroundFiles, UrlsStartADownloadAndUpperCaseSchemesAreFileNames)
{
    BackgroundDownloads.start = BackgroundFilesDownload::Start;
    const int32_t count = Background_Count();
    const int32_t u = Background_Add("https://example.invalid/a.png", true, false, true);
    EXPECT_EQ(u, count);
    EXPECT_EQ(BackgroundFilesDownload::url, "https://example.invalid/a.png");
    EXPECT_EQ(BackgroundFilesDownload::index, u);
    EXPECT_EQ(BackgroundFilesDownload::bits, 1 | 4);
    ASSERT_TRUE(Background_Exists(u));
    EXPECT_EQ(Background_Data(u)->GetWidth(), 0); // empty until the image arrives

    // "HTTP://" is not the scheme: a local name, and no such file.
    EXPECT_EQ(Background_Add("HTTP://example.invalid/a.png", false, false, false), -1);
    EXPECT_EQ(Background_Count(), count + 1);
    EXPECT_FALSE(Background_Replace(u, "http://example.invalid/b.png", false, true, false));
    EXPECT_EQ(BackgroundFilesDownload::bits, 2);

    // Without the networking step nothing starts, and the slot is still given.
    BackgroundDownloads = BackgroundDownloadServices{};
    EXPECT_EQ(Background_Add("http://example.invalid/c.png", false, false, false), count + 1);
}

TEST_F(BackgroundFiles, UndecodableDataLeavesAnEmptyBackgroundAndReplaceKeepsTheSlot)
{
    TempFolder::Write(game.Root() + "/game/junk.png", "GIF8 but not really an image");
    const int32_t j = Background_Add("junk.png", false, false, false);
    ASSERT_GE(j, 0);
    EXPECT_EQ(Background_Data(j)->GetWidth(), 0);
    EXPECT_TRUE(console.Contains("Failed to decode background data in junk.png\n")) << console.Text();

    TempFolder::Write(game.Root() + "/game/ok.png", BackgroundFilesBytes(TestImages_PngRGBA(1, 2, {1, 1, 1, 255, 2, 2, 2, 255})));
    EXPECT_TRUE(Background_Replace(j, "ok.png", false, false, false));
    EXPECT_EQ(Background_Data(j)->GetHeight(), 2);
    EXPECT_FALSE(Background_Replace(j, "none.png", false, false, false));
    EXPECT_FALSE(Background_Replace(j + 1, "ok.png", false, false, false));
    EXPECT_FALSE(Background_Replace(-1, "ok.png", false, false, false));

    // Replacing into an emptied slot makes its background again.
    ASSERT_TRUE(Background_Delete(j));
    EXPECT_TRUE(Background_ReplaceAlpha(j, "ok.png", false));
    EXPECT_EQ(Background_Data(j)->GetWidth(), 1);
    const int32_t a = Background_AddAlpha("ok.png", true);
    ASSERT_GE(a, 0);
    EXPECT_TRUE(Background_Data(a)->GetTransparent());
    EXPECT_TRUE(Background_Data(a)->GetPreload());
    EXPECT_EQ(Background_AddAlpha("http://example.invalid/x.png", false), -1);
}

TEST_F(BackgroundFiles, ColourGradientAlphaAndOversizedImages)
{
    const int32_t c = Background_AddEmpty();
    Background_Data(c)->CreateColour(2, 2, 0x0000FF, false);
    EXPECT_EQ(Background_Data(c)->GetWidth(), 2);
    EXPECT_EQ(TexturePixels(Background_Data(c)), (std::vector<uint8_t>{255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0,
                                                                       255, 255, 0, 0, 255}));
    const int32_t g = Background_AddEmpty();
    Background_Data(g)->CreateGradient(2, 1, 0x000000, 0xFFFFFF, 0, true);
    EXPECT_TRUE(Background_Data(g)->GetPreload());
    EXPECT_EQ(TexturePixels(Background_Data(g))[4], 128);

    // The gradient's brightness becomes the colour's alpha.
    Background_Data(c)->SetAlphaFromBackground(Background_Data(g));
    const std::vector<uint8_t> pixels = TexturePixels(Background_Data(c));
    EXPECT_EQ(pixels[3], 0);
    EXPECT_EQ(pixels[7], 128);
    const int32_t e = Background_AddEmpty();
    Background_Data(c)->SetAlphaFromBackground(Background_Data(e));
    EXPECT_TRUE(console.Contains("Both bitmaps need to be duplicated first\n"));

    // An image wider than the largest texture becomes a red one of the largest size, opaque
    // unless the transparent option takes its colour away as it would the image's.
    const int32_t largest = GR_D3D_GetMaxTextureSize();
    std::unique_ptr<TBitmap> wide(TBitmap::Create());
    wide->SetWidth(largest + 1);
    wide->SetHeight(1);
    wide->Lock(0, nullptr, nullptr);
    struct OversizedCase
    {
        bool transparent, smooth, keepAlpha;
        uint8_t alpha;
    } oversized[] = {
        {false, false, false, 255},
        {false, true, true, 255},
        {true, false, false, 0},
        {true, true, true, 0},
    };
    for (const OversizedCase& o : oversized)
    {
        SCOPED_TRACE(testing::Message() << o.transparent << o.smooth << o.keepAlpha);
        console.Clear();
        ASSERT_TRUE(Background_Data(e)->CreateFromBitmap(wide.get(), o.transparent, o.smooth, false, o.keepAlpha));
        EXPECT_EQ(Background_Data(e)->GetWidth(), largest);
        EXPECT_EQ(Background_Data(e)->GetHeight(), 1);
        EXPECT_EQ(Background_Data(e)->GetTransparent(), o.transparent);
        EXPECT_TRUE(console.Contains(
            "Error creating background: image width or height exceeds maximum texture size of " +
            std::to_string(largest) + "\n"));
        const std::vector<uint8_t> red = TexturePixels(Background_Data(e));
        ASSERT_EQ(red.size(), static_cast<size_t>(largest) * 4);
        for (size_t at : {size_t{0}, red.size() - 4})
            EXPECT_EQ(std::vector<uint8_t>(red.begin() + at, red.begin() + at + 4),
                      (std::vector<uint8_t>{255, 0, 0, o.alpha}))
                << at;
    }
}

TEST_F(BackgroundFiles, UvsOfARunTimeBackgroundCoverItsOwnTexture)
{
    int32_t id = -1;
    if (!Function_Find("background_get_uvs", &id)) Function_Graphics_Register();
    const int32_t c = Background_AddEmpty();
    Background_Data(c)->CreateColour(6, 3, 0x00FF00, false);
    const CTexture* texture = GR_Texture_GetEntry(Background_Data(c)->GetTextureId());
    ASSERT_NE(texture, nullptr);
    ScriptValue uvs = testbuiltins::CallBuiltin("background_get_uvs", {Real(c)});
    ASSERT_TRUE(uvs.Is(ValueKind::Array));
    // The texture is stored at 8 x 4: the image covers that part of it.
    int32_t storedWidth = 0, storedHeight = 0;
    ASSERT_TRUE(GR_Texture_GetStoredSize(Background_Data(c)->GetTextureId(), &storedWidth, &storedHeight));
    EXPECT_EQ(storedWidth, 8);
    EXPECT_EQ(storedHeight, 4);
    const double want[8] = {0, 0, 6.0 / 8, 3.0 / 4, 0, 0, 1, 1};
    for (int i = 0; i < 8; ++i)
    {
        ScriptValue e;
        ScriptValue_SetReal(&e, -1);
        ASSERT_TRUE(ScriptValue_GetElement(&e, &uvs, i));
        EXPECT_NEAR(e.real, want[i], 1e-6) << i;
    }
    ScriptValue_Release(&uvs);
}

TEST_F(BackgroundFiles, ADuplicateOfAGameDataBackgroundReadsItsPixelsBack)
{
    // A 4 x 2 "RAW " page; the background shows its right 2 x 2 half, drawn 1 pixel right
    // in a 3 x 2 frame.
    GameDataDescription d = DescribeRawPageBackground(4, 2, {2, 0, 2, 2, 1, 0, 2, 2, 3, 2, 0}, "bg_half");
    TestCode code;
    TestGameData data;
    ASSERT_TRUE(data.Load(GameData_Write(d))) << console.Text();
    const int32_t copy = Background_Duplicate(0);
    ASSERT_GT(copy, 0);
    const CBackground* c = Background_Data(copy);
    ASSERT_NE(c->GetBitmap(), nullptr);
    EXPECT_EQ(c->GetWidth(), 3);
    EXPECT_EQ(c->GetHeight(), 2);
    EXPECT_TRUE(c->OwnsPageEntry());
    const std::vector<uint8_t> pixels = TexturePixels(c);
    ASSERT_EQ(pixels.size(), 3u * 2u * 4u);
    EXPECT_EQ(pixels[3], 0); // the column left of the trimmed image is empty
    EXPECT_EQ(std::vector<uint8_t>(pixels.begin() + 4, pixels.begin() + 8), (std::vector<uint8_t>{20, 2, 7, 255}));
    EXPECT_EQ(std::vector<uint8_t>(pixels.begin() + 20, pixels.begin() + 24), (std::vector<uint8_t>{70, 7, 7, 255}));
    Background_ClearTable();
}

TEST_F(BackgroundFiles, ADuplicateOfAScaledGameDataBackgroundKeepsItsSizeAndDrawsAtIt)
{
    // A 2 x 2 "RAW " page whose entry draws its 2 x 2 pixels over 4 x 4 (pages stored at half
    // size): the copies read the stored pixels back and must still be 4 x 4 backgrounds.
    TestCode code;
    TestGameData data;
    ASSERT_TRUE(data.Load(GameData_Write(ScaledBackgroundData()))) << console.Text();
    using testbuiltins::CallBuiltin;
    using testbuiltins::CallReal;
    const bool registered = RegisterBackgroundBuiltins();
    const double copy = CallReal("background_duplicate", {Real(0)});
    ASSERT_EQ(copy, 1.0);
    const double second = CallReal("background_duplicate", {Real(copy)});
    ASSERT_EQ(second, 2.0);
    ASSERT_NE(Background_Data(1)->GetBitmap(), nullptr);
    GR_SetViewArea(0, 0, 100, 100, 0);
    GR_InvalidateCullRect();
    // The horizontal extent of what a call drew.
    auto span = [this](const char* name, std::vector<ScriptValue> args)
    {
        DrawnVertices();
        ScriptValue r = CallBuiltin(name, std::move(args));
        ScriptValue_Release(&r);
        const std::vector<GR_VertexTextured> v = DrawnVertices();
        if (v.empty()) return -1.0f;
        float lo = v[0].x, hi = v[0].x;
        for (const GR_VertexTextured& e : v)
            lo = std::min(lo, e.x), hi = std::max(hi, e.x);
        return hi - lo;
    };
    for (double index : {0.0, copy, second})
    {
        SCOPED_TRACE(index);
        EXPECT_EQ(CallReal("background_get_width", {Real(index)}), 4.0);
        EXPECT_EQ(CallReal("background_get_height", {Real(index)}), 4.0);
        EXPECT_NEAR(span("draw_background", {Real(index), Real(0), Real(0)}), 4.0f, 0.01f);
        EXPECT_NEAR(span("draw_background_stretched", {Real(index), Real(0), Real(0), Real(8), Real(8)}),
                    8.0f, 0.01f);
    }
    Background_ClearTable();
    if (registered) Function_Clear();
}

// Alpha taken from another background rebuilds the own page entry over the bitmap's pixels: a
// copy of a scaled game-data background (2 x 2 pixels drawn at 4 x 4) then draws its texture
// whole, u and v from 0 to 1, at the bitmap's size.
TEST_F(BackgroundFiles, AlphaFromAnotherBackgroundRebuildsTheEntryOverTheBitmap)
{
    TestCode code;
    TestGameData data;
    ASSERT_TRUE(data.Load(GameData_Write(ScaledBackgroundData()))) << console.Text();
    using testbuiltins::CallBuiltin;
    using testbuiltins::CallReal;
    const bool registered = RegisterBackgroundBuiltins();
    const double copy = CallReal("background_duplicate", {Real(0)});
    const double mask = CallReal("background_create_colour", {Real(2), Real(2), Real(0xFFFFFF)});
    ScriptValue r = CallBuiltin("background_set_alpha_from_background", {Real(copy), Real(mask)});
    ScriptValue_Release(&r);
    GR_SetViewArea(0, 0, 100, 100, 0);
    GR_InvalidateCullRect();
    DrawnVertices();
    r = CallBuiltin("draw_background", {Real(copy), Real(0), Real(0)});
    ScriptValue_Release(&r);
    const std::vector<GR_VertexTextured> v = DrawnVertices();
    ASSERT_FALSE(v.empty());
    float right = v[0].x, u = v[0].u, vv = v[0].v;
    for (const GR_VertexTextured& e : v)
        right = std::max(right, e.x), u = std::max(u, e.u), vv = std::max(vv, e.v);
    EXPECT_FLOAT_EQ(u, 1.0f);
    EXPECT_FLOAT_EQ(vv, 1.0f);
    EXPECT_NEAR(right, 2.0f, 0.01f);
    Background_ClearTable();
    if (registered) Function_Clear();
}

TEST_F(BackgroundFiles, AFailedReplaceDrawsNothingEvenWhenItsOldTextureSlotIsGivenToAnother)
{
    int32_t id = -1;
    const bool registered = !Function_Find("draw_background", &id);
    if (registered) Function_Graphics_Register();
    GR_SetViewArea(0, 0, 100, 100, 0);
    GR_InvalidateCullRect();
    TempFolder::Write(game.Root() + "/game/ok.png",
                      BackgroundFilesBytes(TestImages_PngRGBA(2, 1, {1, 1, 1, 255, 2, 2, 2, 255})));
    TempFolder::Write(game.Root() + "/game/junk.png", "GIF8 but not really an image");
    const int32_t b = Background_Add("ok.png", false, false, false);
    ASSERT_GE(b, 0);
    const int32_t oldTexture = Background_Data(b)->GetTextureId();
    ASSERT_GE(oldTexture, 0);
    auto drawn = [this](int32_t index)
    {
        DrawnVertices();
        ScriptValue r = testbuiltins::CallBuiltin("draw_background", {Real(index), Real(0), Real(0)});
        ScriptValue_Release(&r);
        return DrawnVertices().size();
    };
    EXPECT_GT(drawn(b), 0u);

    // The undecodable file frees the texture and leaves the background without an image.
    EXPECT_TRUE(Background_Replace(b, "junk.png", false, false, false));
    EXPECT_TRUE(console.Contains("Failed to decode background data in junk.png\n")) << console.Text();
    EXPECT_EQ(Background_Data(b)->GetTextureId(), -1);
    // The next texture made takes the freed slot; the failed background still draws nothing.
    const int32_t other = Background_AddEmpty();
    Background_Data(other)->CreateColour(3, 3, 0x00FF00, false);
    ASSERT_EQ(Background_Data(other)->GetTextureId(), oldTexture);
    EXPECT_EQ(drawn(b), 0u);
    EXPECT_GT(drawn(other), 0u);

    // A good image afterwards draws again.
    EXPECT_TRUE(Background_Replace(b, "ok.png", false, false, false));
    EXPECT_GT(drawn(b), 0u);
    if (registered) Function_Clear();
}
