// Texture pages of written game data through the real loader: the page textures, their page
// entries drawn by the quad writers (in one draw per page, and as pixels on the GL device
// offscreen), the bounds of each page's block, and the PNG decoder.
#include "Files/Graphics/Graphics_Texture.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "Files/Graphics_API/DeviceTextureM.h"
#include "Files/Graphics_API/Graphics_Matrix.h"
#include "Files/Graphics_API/RenderStateM.h"
#include "Files/Graphics_API/StateManagerM.h"
#include "Files/Graphics_API/TexturesM.h"
#include "Files/Graphics_API/VertexBuilderM.h"
#include "Files/Runner/Runner_Form.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "tests/Files/Graphics_API/RendererFixture.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestDisplay.h"
#include "tests/support/TestGameData.h"

namespace
{
// A 4 x 2 page of 32-bit pixels, top row first: red, green, blue, white / black, yellow,
// magenta, cyan.
const uint8_t kPixels[4 * 2 * 4] = {255, 0,   0,   255, 0, 255, 0,   255, 0,   0,   255, 255, 255, 255, 255, 255,
                                    0,   0,   0,   255, 255, 255, 0, 255, 255, 0,   255, 255, 0,   255, 255, 255};

std::vector<uint8_t> RawBlock(uint32_t w, uint32_t h, const uint8_t* pixels, size_t bytes)
{
    std::vector<uint8_t> b = {'R', 'A', 'W', ' '};
    for (uint32_t word : {w, h, 0u})
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(word >> (8 * i)));
    b.insert(b.end(), pixels, pixels + bytes);
    return b;
}

// Two one-frame sprites on the same "RAW " page: the left and the right 2 x 2 halves.
GameDataDescription TwoSpritesOnOnePage()
{
    GameDataDescription d = TestGameData::Describe();
    d.textures = {{0, 0, RawBlock(4, 2, kPixels, sizeof kPixels)}};
    d.pageEntries = {{0, 0, 2, 2, 0, 0, 2, 2, 2, 2, 0}, {2, 0, 2, 2, 0, 0, 2, 2, 2, 2, 0}};
    for (int i = 0; i < 2; ++i)
    {
        GDSprite s;
        s.name = i == 0 ? "spr_left" : "spr_right";
        s.width = s.height = 2;
        s.frames = {i};
        s.masks = {{0xC0, 0xC0}};
        d.sprites.push_back(s);
    }
    return d;
}

TexturePageEntry* FrameEntry(int32_t sprite)
{
    const CSprite* s = Sprite_Get(sprite);
    return s ? const_cast<TexturePageEntry*>(s->GetFrameTexture(0).entry) : nullptr;
}

const uint8_t* s_block = nullptr;
uint32_t s_blockSize = 0;
int32_t CapturePage(const uint8_t* block, uint32_t size, bool scaled)
{
    s_block = block;
    s_blockSize = size;
    return GR_Texture_CreatePage(block, size, scaled);
}

class TexturePages : public RendererTest
{
  protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        GR_D3D_InstallTextureHooks();
        GR_Texture_InstallHooks();
    }
    void TearDown() override
    {
        Sprite_Release();
        GameDataServices = GameDataHooks{};
        GR_Quad_Reset();
        RendererTest::TearDown();
        TestDisplay_Reset();
    }
    TestCode code;
    CapturedConsole console;
    TestGameData game;
};

// The loader makes a texture for the page with the image's size; both sprites' entries name
// it, and drawing the two sprites one after the other is one device draw.
TEST_F(TexturePages, SpritesOfOnePageShareItsTextureAndOneDraw)
{
    GameDataServices.createTexturePage = CapturePage;
    ASSERT_TRUE(game.Load(GameData_Write(TwoSpritesOnOnePage()))) << console.Text();
    // The block handed over reaches to the end of the game data, no further.
    ASSERT_NE(s_block, nullptr);
    EXPECT_EQ(s_block + s_blockSize, GameDataImage + GameDataSize);

    ASSERT_EQ(TextureIdCount, 1);
    const CTexture* page = GR_Texture_GetEntry(TextureIds[0]);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->width, 4);
    EXPECT_EQ(page->height, 2);
    TexturePageEntry *left = FrameEntry(0), *right = FrameEntry(1);
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(left->tp, TextureIds[0]);
    EXPECT_EQ(right->tp, TextureIds[0]);

    ASSERT_TRUE(GR_PageEntry_DrawExt(left, 0, 0, 10, 10, 1, 1, 0, 0xFFFFFF, 1));
    ASSERT_TRUE(GR_PageEntry_DrawExt(right, 0, 0, 20, 10, 1, 1, 0.5f, 0xFFFFFF, 1));
    GR_Batch_Flush();
    ASSERT_EQ(device.draws.size(), 1u);
    EXPECT_EQ(device.draws[0].vertexCount, 12u);
    GR_VertexTextured v[12];
    ASSERT_EQ(device.draws[0].vertices.size(), sizeof v);
    std::memcpy(v, device.draws[0].vertices.data(), sizeof v);
    EXPECT_FLOAT_EQ(v[1].u, 0.5f);
    EXPECT_FLOAT_EQ(v[6].u, 0.5f);
    EXPECT_FLOAT_EQ(v[7].u, 1.0f);

    // The sprite's texture value for scripts is a live handle naming the same entry.
    int64_t value = GR_Texture_ValueOf(Sprite_Get(0)->GetFrameTexture(0));
    EXPECT_EQ(GR_Texture_ResolveValue(value).entry, left);
}

// A "RAW " block whose pixels would run past its end makes a texture that is never read.
TEST_F(TexturePages, RawBlockShorterThanItsPixelsIsNotRead)
{
    std::vector<uint8_t> block = RawBlock(4, 2, kPixels, 8); // 2 of 8 pixels present
    int32_t id = GR_Texture_CreatePage(block.data(), static_cast<uint32_t>(block.size()), false);
    ASSERT_GE(id, 0);
    DeviceTexture* t = GR_Texture_Get(id);
    GR_D3D_EnsureTexture(t, false, 0);
    EXPECT_EQ(t->resources, nullptr);
    EXPECT_EQ(GR_Texture_CreatePage(kPixels, sizeof kPixels, false), -1); // neither "RAW " nor PNG
}

std::vector<uint8_t> EncodePng(const uint8_t* rgba, int w, int h)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(w);
    image.height = static_cast<png_uint_32>(h);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, rgba, 0, nullptr));
    std::vector<uint8_t> out(size);
    EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, rgba, 0, nullptr));
    out.resize(size);
    return out;
}

// The decoder gives 8-bit RGBA of the whole image; a cut-off or damaged image gives nothing;
// a PNG page gets the image's size.
TEST_F(TexturePages, PngPagesDecodeToRgbaWithinTheirBlock)
{
    std::vector<uint8_t> png = EncodePng(kPixels, 4, 2);
    int32_t w = 0, h = 0;
    std::unique_ptr<uint8_t[]> pixels(GR_Texture_DecodePng(png.data(), static_cast<int32_t>(png.size()), true, &w, &h));
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(0, std::memcmp(pixels.get(), kPixels, sizeof kPixels));

    for (int32_t cut : {0, 8, 30, static_cast<int32_t>(png.size()) - 13})
        EXPECT_EQ(GR_Texture_DecodePng(png.data(), cut, true, &w, &h), nullptr) << cut;
    std::vector<uint8_t> damaged = png;
    damaged[damaged.size() / 2] ^= 0xFF;
    EXPECT_EQ(GR_Texture_DecodePng(damaged.data(), static_cast<int32_t>(damaged.size()), true, &w, &h), nullptr);

    int32_t id = GR_Texture_CreatePage(png.data(), static_cast<uint32_t>(png.size()), false);
    const CTexture* page = GR_Texture_GetEntry(id);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->width, 4);
    EXPECT_EQ(page->height, 2);
    GR_D3D_EnsureTexture(page->texture, false, 0);
    ASSERT_NE(page->texture->resources, nullptr);
    EXPECT_EQ(page->texture->resources->desc.width, 4);
}

// On the GL device offscreen: a written file's sprite on a "RAW " page draws the page's pixels.
class TexturePagePixels : public ::testing::Test
{
  protected:
    static constexpr int kSize = 16;
    void SetUp() override
    {
        TestDisplay_Reset();
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        dev.reset(gfx::CreateGLDevice());
        const int32_t levels[] = {gfx::kFeatureLevel_11_0};
        if (gfx::Failed(dev->CreateDevice(gfx::GfxDriver::Hardware, levels, 1, nullptr)))
            GTEST_SKIP() << "no OpenGL 3.3 context can be made on this machine";
        ASSERT_EQ(dev->CreateSwapChain(nullptr, kSize, kSize, false), gfx::kOk);
        gfx::GfxTexture bb = dev->BackBuffer();
        dev->SetRenderTargets(&bb, 1, gfx::GfxTexture{});
        gfx::GfxViewport vp;
        vp.width = vp.height = kSize;
        dev->SetViewport(vp);
        dev->SetScissorRect({0, 0, kSize, kSize});
        GR_Render_SetDevice(dev.get());
        GR_D3D_InstallTextureHooks();
        GR_Texture_InstallHooks();
        GR_VertexBuilder_CreateDeviceObjects();
        GR_RenderState_SetDefaults();
        GR_RenderState_ApplyAll();
        GR_SetTextureInterpolation(false);
        Matrix4 identity, view, projection;
        Matrix_SetIdentity(identity);
        float c = kSize * 0.5f;
        Matrix_BuildLookAt(view, {c, c, -16000.0f}, {c, c, 0.0f}, {0.0f, 1.0f, 0.0f});
        Matrix_BuildOrtho(projection, float(kSize), -float(kSize), 1.0f, 32000.0f);
        GR_SetMatrices(identity.m, view.m, projection.m);
        GR_D3D_Clear(0xFF000000u, 1.0f, 0, 1);
    }
    void TearDown() override
    {
        Sprite_Release();
        GameDataServices = GameDataHooks{};
        if (dev)
        {
            GR_D3D_TexturesReset();
            GR_VertexBuilder_ReleaseDeviceObjects();
            StateManager_Release();
            GR_Render_SetDevice(nullptr);
            dev->ReleaseDevice();
        }
        TestDisplay_Reset();
    }
    // Loads the game, draws the first sprite frame scaled by 4 (each page pixel covers 4 x 4
    // screen pixels) and expects the sprite's pixels at the middles of those squares; `px` gets
    // the screen read back.
    void ExpectFrameDrawnScaledByFour(const GameDataDescription& d, std::vector<uint8_t>* px)
    {
        ASSERT_TRUE(game.Load(GameData_Write(d))) << console.Text();
        TexturePageEntry* entry = FrameEntry(0);
        ASSERT_NE(entry, nullptr);
        ASSERT_TRUE(GR_PageEntry_DrawExt(entry, 0, 0, 0, 0, 4, 4, 0, 0xFFFFFF, 1));
        GR_Batch_Flush();
        px->assign(kSize * kSize * 4, 0);
        ASSERT_EQ(dev->ReadTexture(dev->BackBuffer(), 0, 0, kSize, kSize, px->data(), kSize * 4), gfx::kOk);
        for (int row = 0; row < 2; ++row)
            for (int col = 0; col < 4; ++col)
            {
                const uint8_t* want = &kPixels[(row * 4 + col) * 4];
                const uint8_t* got = &(*px)[((row * 4 + 2) * kSize + col * 4 + 2) * 4];
                for (int ch = 0; ch < 3; ++ch)
                    EXPECT_NEAR(got[ch], want[ch], 2) << row << "," << col << " channel " << ch;
            }
    }

    std::unique_ptr<gfx::GfxDevice> dev;
    TestCode code;
    CapturedConsole console;
    TestGameData game;
};

TEST_F(TexturePagePixels, WrittenSpriteOnARawPageDrawsItsPixels)
{
    GameDataDescription d = TwoSpritesOnOnePage();
    d.pageEntries[0] = {0, 0, 4, 2, 0, 0, 4, 2, 4, 2, 0}; // the whole page
    std::vector<uint8_t> px;
    ASSERT_NO_FATAL_FAILURE(ExpectFrameDrawnScaledByFour(d, &px));
    // Below the sprite the cleared black remains.
    EXPECT_EQ(px[(12 * kSize + 2) * 4], 0);
}

TEST_F(TexturePagePixels, WrittenSpriteOnAPngPageDrawsItsPixels)
{
    GameDataDescription d = TwoSpritesOnOnePage();
    d.textures = {{0, 0, EncodePng(kPixels, 4, 2)}};
    d.pageEntries[0] = {0, 0, 4, 2, 0, 0, 4, 2, 4, 2, 0};
    std::vector<uint8_t> px;
    ExpectFrameDrawnScaledByFour(d, &px);
}
} // namespace
