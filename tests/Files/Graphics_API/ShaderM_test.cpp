// The default shader pairs on the GL device, offscreen: what each role draws, fog and the alpha test.
#include "Files/Graphics_API/ShaderM.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Files/Graphics_API/Graphics_Matrix.h"
#include "Files/Graphics_API/RenderStateM.h"
#include "Files/Graphics_API/StateManagerM.h"
#include "Files/Graphics_API/VertexBuilderM.h"

namespace
{
// The target is 16 by 16 pixels and the orthographic view is as wide in room units, so vertex
// positions in the flat tests read directly as pixels.
constexpr int kSize = 16;

// The texture binder lambda captures nothing, so it reaches the device and the texture through
// these two globals. SetUp points s_dev at the fixture's device and TearDown clears both, so
// nothing carries over into the next test.
gfx::GfxDevice* s_dev = nullptr;
gfx::GfxTexture s_texture;

// Each test gets a fresh device with the renderer set up on it. A test fills the target through
// one of the drawing helpers, which flush at once, then reads the pixels back and compares them.
class DefaultShaders : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // This has to be set before the device is created, because SDL picks its video driver when
        // it starts up.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        dev.reset(gfx::CreateGLDevice());
        const int32_t levels[] = {gfx::kFeatureLevel_11_0};
        // A skip leaves SetUp here but TearDown still runs, so the release calls there are also
        // reached with no swap chain or renderer objects made.
        if (gfx::Failed(dev->CreateDevice(gfx::GfxDriver::Hardware, levels, 1, nullptr)))
            GTEST_SKIP() << "no OpenGL 3.3 context can be made on this machine";
        ASSERT_EQ(dev->CreateSwapChain(nullptr, kSize, kSize, false), gfx::kOk);
        s_dev = dev.get();
        gfx::GfxTexture bb = dev->BackBuffer();
        dev->SetRenderTargets(&bb, 1, gfx::GfxTexture{});
        gfx::GfxViewport vp;
        vp.width = vp.height = kSize;
        dev->SetViewport(vp);
        dev->SetScissorRect({0, 0, kSize, kSize});

        GR_Render_SetDevice(dev.get());
        // Only null or not null matters for the pointer: any texture handle binds s_texture, and
        // null clears the stage.
        GR_Batch_SetTextureBinder([](int stage, DeviceTexture* t) { s_dev->SetTexture(stage, t ? s_texture : gfx::GfxTexture{}); });
        GR_VertexBuilder_CreateDeviceObjects();
        GR_RenderState_SetDefaults();
        GR_RenderState_ApplyAll();

        // Room pixels straight on: eye at z = -16000, y growing downwards.
        Matrix4 identity, view, projection;
        Matrix_SetIdentity(identity);
        float c = kSize * 0.5f;
        // The eye stands 16000 in front of depth 0, halfway into the range of 1 to 32000. The fog
        // cases depend on that distance.
        Matrix_BuildLookAt(view, {c, c, -16000.0f}, {c, c, 0.0f}, {0.0f, 1.0f, 0.0f});
        Matrix_BuildOrtho(projection, float(kSize), -float(kSize), 1.0f, 32000.0f);
        GR_SetMatrices(identity.m, view.m, projection.m);
        GR_D3D_Clear(0xFF000000u, 1.0f, 0, 1);
    }
    void TearDown() override
    {
        // The renderer's own objects go first, while the device that made them still exists, and
        // the renderer lets go of the device before it is released.
        if (!dev) return;
        GR_VertexBuilder_ReleaseDeviceObjects();
        StateManager_Release();
        GR_Render_SetDevice(nullptr);
        GR_VertexBuilder_Reset();
        s_dev = nullptr;
        s_texture = {};
        dev->ReleaseDevice();
    }

    // A 2x2 texture: red, green / blue, white (top row first).
    DeviceTexture* FourColourTexture()
    {
        // Rows are 8 bytes apart, two texels of four bytes. Interpolation is turned off so that a
        // pixel well inside a quadrant gives one pure texel colour.
        const uint8_t px[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
        gfx::GfxTextureDesc d;
        d.width = d.height = 2;
        EXPECT_EQ(dev->CreateTexture(d, px, 8, &s_texture), gfx::kOk);
        GR_SetTextureInterpolation(false);
        return reinterpret_cast<DeviceTexture*>(&s_texture);
    }

    // The whole target as two triangles in each built-in format.
    void Colour(uint32_t colour, float z = 0.0f)
    {
        // The strip runs top left, top right, bottom left, bottom right. The flush makes the quad
        // reach the target before the caller reads it; without it the vertices could still be
        // waiting in the batch.
        auto* v = static_cast<GR_VertexColour*>(GR_Batch_Reserve(GR_PRIM_TRIANGLESTRIP, nullptr, GR_FORMAT_COLOUR, 4));
        const float s = kSize;
        v[0] = {0, 0, z, colour};
        v[1] = {s, 0, z, colour};
        v[2] = {0, s, z, colour};
        v[3] = {s, s, z, colour};
        GR_Batch_Flush();
    }
    // In this format the texture coordinates and colour come before the position. The texture is
    // stretched once over the target, so each texel covers 8 by 8 pixels.
    void Textured(DeviceTexture* t, uint32_t colour)
    {
        auto* v = static_cast<GR_VertexTextured*>(GR_Batch_Reserve(GR_PRIM_TRIANGLESTRIP, t, GR_FORMAT_TEXTURED, 4));
        const float s = kSize;
        v[0] = {0, 0, colour, 0, 0, 0};
        v[1] = {1, 0, colour, s, 0, 0};
        v[2] = {0, 1, colour, 0, s, 0};
        v[3] = {1, 1, colour, s, s, 0};
        GR_Batch_Flush();
    }
    // The normals point along negative z, towards the eye, which is what lets the light in the lit
    // test reach the quad.
    void Normal(DeviceTexture* t, uint32_t colour)
    {
        auto* v = static_cast<GR_VertexNormal*>(GR_Batch_Reserve(GR_PRIM_TRIANGLESTRIP, t, GR_FORMAT_NORMAL, 4));
        const float s = kSize;
        v[0] = {0, 0, 0, 0, 0, -1, colour, 0, 0};
        v[1] = {s, 0, 0, 0, 0, -1, colour, 1, 0};
        v[2] = {0, s, 0, 0, 0, -1, colour, 0, 1};
        v[3] = {s, s, 0, 0, 0, -1, colour, 1, 1};
        GR_Batch_Flush();
    }

    // Rows come back top first and tightly packed, four bytes to a pixel, in the order red, green,
    // blue, alpha.
    std::vector<uint8_t> Read()
    {
        std::vector<uint8_t> px(kSize * kSize * 4);
        EXPECT_EQ(dev->ReadTexture(dev->BackBuffer(), 0, 0, kSize, kSize, px.data(), kSize * 4), gfx::kOk);
        return px;
    }

    // The tolerance of 2 absorbs rounding in blending and interpolation. Alpha is not compared.
    // Pixel (12, 3) starts at byte (3 * 16 + 12) * 4 = 240.
    static void ExpectRGB(const std::vector<uint8_t>& px, int x, int y, int r, int g, int b)
    {
        const uint8_t* p = &px[(size_t(y) * kSize + x) * 4];
        EXPECT_NEAR(p[0], r, 2) << x << "," << y;
        EXPECT_NEAR(p[1], g, 2) << x << "," << y;
        EXPECT_NEAR(p[2], b, 2) << x << "," << y;
    }

    // Owns the device; s_dev only borrows it.
    std::unique_ptr<gfx::GfxDevice> dev;
};

TEST_F(DefaultShaders, ColourPairDrawsVertexColours)
{
    Colour(0xFF2080C0u); // red 0xC0, green 0x80, blue 0x20
    auto px = Read();
    for (int y : {1, 8, 14})
        for (int x : {1, 8, 14}) ExpectRGB(px, x, y, 0xC0, 0x80, 0x20);
}

TEST_F(DefaultShaders, TexturedPairModulatesTheTexture)
{
    DeviceTexture* t = FourColourTexture();
    Textured(t, 0xFFFFFFFFu);
    auto px = Read();
    // The texel borders lie at pixel 8. Column 3 samples at 3.5 / 16 = 0.22, the first texel, and
    // column 12 at 12.5 / 16 = 0.78, the second.
    ExpectRGB(px, 3, 3, 255, 0, 0);
    ExpectRGB(px, 12, 3, 0, 255, 0);
    ExpectRGB(px, 3, 12, 0, 0, 255);
    ExpectRGB(px, 12, 12, 255, 255, 255);
    // The target is not cleared in between, so black at (3, 3) also shows that the second quad
    // replaced the red of the first.
    Textured(t, 0xFF00FF00u); // green vertices keep only the green of the texture
    px = Read();
    ExpectRGB(px, 3, 3, 0, 0, 0);
    ExpectRGB(px, 12, 12, 0, 255, 0);
}

TEST_F(DefaultShaders, UnlitPairDrawsTheNormalFormatLikeTheTexturedOne)
{
    DeviceTexture* t = FourColourTexture();
    Normal(t, 0xFF0000FFu); // red vertices
    auto px = Read();
    ExpectRGB(px, 3, 3, 255, 0, 0);
    ExpectRGB(px, 12, 3, 0, 0, 0);
    ExpectRGB(px, 12, 12, 255, 0, 0);
}

TEST_F(DefaultShaders, LitPairAddsAmbientAndLights)
{
    DeviceTexture* t = FourColourTexture();
    GR_SetLighting(true);
    GR_Batch_Flush(); // the lighting state reaches the state manager
    for (int i = 0; i < 3; ++i) g_DeviceLights.ambient[i] = 0.25f;
    g_DeviceLights.ambient[3] = 1.0f;
    // The lights are written straight into the global, which marks nothing by itself; without this
    // bit the next draw would keep the old constants.
    g_StateManager.dirty |= SM_DIRTY_LIGHTCONSTANTS;
    Normal(t, 0xFFFFFFFFu);
    auto px = Read();
    ExpectRGB(px, 12, 12, 64, 64, 64); // white texel, ambient only

    // A red light travelling into the screen shines on faces turned towards the eye.
    g_DeviceLights.enabled[0] = 1;
    // Kind 0 is a directional light and its vector is the direction of travel. Going along
    // positive z it meets the normals head on, so red becomes 0.25 + 1.0, clamped to 255, while
    // green and blue keep the ambient 64.
    g_DeviceLights.kind[0] = 0;
    g_DeviceLights.vector[0][2] = 1.0f;
    g_DeviceLights.colour[0][0] = 1.0f;
    g_DeviceLights.colour[0][3] = 1.0f;
    g_StateManager.dirty |= SM_DIRTY_LIGHTCONSTANTS;
    Normal(t, 0xFFFFFFFFu);
    px = Read();
    ExpectRGB(px, 12, 12, 255, 64, 64);
    ExpectRGB(px, 12, 3, 0, 64, 0);
}

// 2D drawing at depth 0 lies 16000 in front of the eye: fog from 0 to 1 covers it entirely.
TEST_F(DefaultShaders, FogTurnsDrawnPixelsToTheFogColour)
{
    struct Case
    {
        bool enable;
        int16_t start, end;
        int r, g, b;
    };
    // The quad is 16000 from the eye. A range of 0 to 32000 gives half fog, so white turns to 128,
    // 128, 255, and a start of 16001 leaves it untouched. The last case repeats the first to show
    // that fog also switches off again.
    for (Case c : {Case{false, 0, 1, 255, 255, 255}, Case{true, 0, 1, 0, 0, 255}, Case{true, 0, 32000, 128, 128, 255},
                   Case{true, 16001, 20000, 255, 255, 255}, Case{false, 0, 1, 255, 255, 255}})
    {
        GR_SetFog(c.enable, 0xFF0000, c.start, c.end); // blue
        Colour(0xFFFFFFFFu);
        auto px = Read();
        ExpectRGB(px, 8, 8, c.r, c.g, c.b);
    }
}

TEST_F(DefaultShaders, FogAppliesToEveryPair)
{
    DeviceTexture* t = FourColourTexture();
    GR_SetFog(true, 0x00FF00, 0, 1);
    Textured(t, 0xFFFFFFFFu);
    ExpectRGB(Read(), 3, 3, 0, 255, 0);
    // Back to black, so that the green found next comes from the second pair and not from the quad
    // before it.
    GR_D3D_Clear(0xFF000000u, 1.0f, 0, 1);
    Normal(t, 0xFFFFFFFFu);
    ExpectRGB(Read(), 3, 3, 0, 255, 0);
}

TEST_F(DefaultShaders, AlphaTestPassesOnlyAlphaAboveTheReference)
{
    // With blending on, alpha 129 would give a grey of about 129; without it a pixel is either
    // fully drawn or absent.
    GR_RenderState_Set(GR_RS_BLENDENABLE, 0);
    GR_SetAlphaTestEnable(true);
    GR_SetAlphaTestRef(128);
    struct Case
    {
        uint32_t alpha;
        bool drawn;
    };
    // The comparison is strict: alpha equal to the reference of 128 is rejected and 129 is the
    // first to pass.
    for (Case c : {Case{127, false}, Case{128, false}, Case{129, true}, Case{255, true}, Case{0, false}})
    {
        GR_D3D_Clear(0xFF000000u, 1.0f, 0, 1);
        Colour((c.alpha << 24) | 0xFFFFFFu);
        int v = c.drawn ? 255 : 0;
        ExpectRGB(Read(), 8, 8, v, v, v);
    }
    // With the test off even alpha 0 is drawn, and at full strength because blending is still off.
    GR_SetAlphaTestEnable(false);
    GR_D3D_Clear(0xFF000000u, 1.0f, 0, 1);
    Colour(0x00FFFFFFu);
    ExpectRGB(Read(), 8, 8, 255, 255, 255);
}

TEST_F(DefaultShaders, BlendModesReachThePixels)
{
    GR_D3D_Clear(0xFF404040u, 1.0f, 0, 1);
    // Alpha 0x80 is about one half: red is 128 + 32 = 160, and the other channels keep half of 64.
    Colour(0x800000FFu); // half-transparent red, normal blending
    ExpectRGB(Read(), 8, 8, 160, 32, 32);
    GR_D3D_Clear(0xFF404040u, 1.0f, 0, 1);
    // Here the target keeps its full 64 and the source adds 128 to red, giving 192.
    GR_SetBlendModePreset(1); // additive
    Colour(0x800000FFu);
    ExpectRGB(Read(), 8, 8, 192, 64, 64);
}

// Fog and the alpha test at once, then the test alone: each combination draws with its own
// form of the pixel program.
TEST_F(DefaultShaders, FogAndAlphaTestTogether)
{
    GR_RenderState_Set(GR_RS_BLENDENABLE, 0);
    GR_SetAlphaTestEnable(true);
    GR_SetAlphaTestRef(128);
    GR_SetFog(true, 0xFF0000, 0, 1); // blue, everything fogged
    struct Case
    {
        bool fog;
        uint32_t alpha;
        int r, g, b;
    };
    // A rejected pixel stays black even under full fog: the alpha test looks at the drawn alpha,
    // and fog cannot bring the pixel back.
    for (Case c : {Case{true, 200, 0, 0, 255}, Case{true, 100, 0, 0, 0}, Case{false, 200, 255, 255, 255},
                   Case{false, 100, 0, 0, 0}})
    {
        SCOPED_TRACE(std::string(c.fog ? "fog, alpha " : "no fog, alpha ") + std::to_string(c.alpha));
        GR_SetFog(c.fog, 0xFF0000, 0, 1);
        GR_D3D_Clear(0xFF000000u, 1.0f, 0, 1);
        Colour((c.alpha << 24) | 0xFFFFFFu);
        ExpectRGB(Read(), 8, 8, c.r, c.g, c.b);
    }
}

// A quad turning away from the eye (near on the left, three times as far on the right) fills
// the target; the middle of its texture lies at three quarters of the width, where
// perspective-correct interpolation puts it (linear interpolation would put it in the middle).
TEST_F(DefaultShaders, PerspectiveViewsInterpolateWithPerspective)
{
    DeviceTexture* t = FourColourTexture();
    Matrix4 identity, projection;
    Matrix_SetIdentity(identity);
    Matrix_BuildPerspective(projection, 1.0f, 1.0f, 0.5f, 100.0f);
    // The eye is now at the origin and the view at depth z reaches from -z to z. So x = -1 at
    // depth 1 and x = 3 at depth 3 fall on the left and right edges, and y grows upwards.
    GR_SetMatrices(identity.m, identity.m, projection.m);
    auto* v = static_cast<GR_VertexTextured*>(GR_Batch_Reserve(GR_PRIM_TRIANGLESTRIP, t, GR_FORMAT_TEXTURED, 4));
    v[0] = {0, 0, 0xFFFFFFFFu, -1, 1, 1};
    v[1] = {1, 0, 0xFFFFFFFFu, 3, 3, 3};
    v[2] = {0, 1, 0xFFFFFFFFu, -1, -1, 1};
    v[3] = {1, 1, 0xFFFFFFFFu, 3, -3, 3};
    GR_Batch_Flush();
    auto px = Read();
    // The left texels (red, blue) have no green, the right ones (green, white) full green.
    for (int y : {3, 12})
    {
        EXPECT_NEAR(px[(size_t(y) * kSize + 2) * 4 + 1], 0, 2);
        // Column 10 is the one that tells the methods apart: linear interpolation gives 10.5 / 16
        // = 0.66, a green texel, while the perspective one gives about 0.39, still on the left.
        EXPECT_NEAR(px[(size_t(y) * kSize + 10) * 4 + 1], 0, 2);
        EXPECT_NEAR(px[(size_t(y) * kSize + 14) * 4 + 1], 255, 2);
    }
}

TEST_F(DefaultShaders, EveryFormOfTheProgramsCompiles)
{
    for (int p = 0; p < GR_PAIR_COUNT; ++p)
        for (int v = 0; v < GR_VARIANT_COUNT; ++v)
        {
            const char* vs = GR_DefaultShader_VertexVariantSource(p, v);
            const char* ps = GR_DefaultShader_PixelVariantSource(p, v);
            // Both sources must exist before strlen reads them, so a null ends the test here,
            // while a compile failure is only recorded with its log and the loop goes on.
            ASSERT_NE(vs, nullptr);
            ASSERT_NE(ps, nullptr);
            gfx::GfxVertexShader vertex;
            gfx::GfxPixelShader pixel;
            EXPECT_EQ(dev->CreateVertexShader(vs, std::strlen(vs), &vertex), gfx::kOk) << dev->LastShaderLog();
            EXPECT_EQ(dev->CreatePixelShader(ps, std::strlen(ps), &pixel), gfx::kOk) << dev->LastShaderLog();
            dev->ReleaseVertexShader(vertex);
            dev->ReleasePixelShader(pixel);
        }
    // Indices run up to the counts; the count itself is already out of range and yields null.
    EXPECT_EQ(GR_DefaultShader_VertexSource(GR_PAIR_COUNT), nullptr);
    EXPECT_EQ(GR_DefaultShader_PixelVariantSource(GR_PAIR_TEXTURED, GR_VARIANT_COUNT), nullptr);
}
} // namespace
