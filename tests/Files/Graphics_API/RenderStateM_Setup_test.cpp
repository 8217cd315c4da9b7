// Graphics set-up and tear-down, display reset, screen area, view projection, the culling
// rectangle, screen grabs and the clear's two paths, on the null device.
#include "Files/Graphics_API/RenderStateM.h"

#include <gtest/gtest.h>

#include "Files/Platform/TBitmap.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Files/Graphics/Graphics_Window.h"
#include "Files/Graphics_API/DeviceTextureM.h"
#include "Files/Graphics_API/Graphics_DisplayM.h"
#include "Files/Graphics_API/Graphics_FunctionsM.h"
#include "Files/Graphics_API/Graphics_Matrix.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Graphics_API/StateManagerM.h"
#include "Files/Graphics_API/TexturesM.h"
#include "Files/Graphics_API/VertexBuilderM.h"
#include "host/gfx/gfx_null.h"
#include "host/window/window.h"
#include "tests/support/TestDisplay.h"
#include "tests/support/TestConsole.h"

using namespace gfx;

namespace
{

gfx::GfxDevice* MakeSetupNullDevice() { return CreateNullDevice(NullDeviceOptions{}); }

void ResetAll()
{
    TestDisplay_Reset();
    GR_Texture_ClearTable();
    GR_Transform_Reset();
    GR_Functions_Reset();
}

class GraphicsSetup : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetAll();
        // The display's colour depth comes from the video subsystem.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        if (!hostwin::VideoInit())
            GTEST_SKIP() << "no video subsystem";
        video = true;
    }
    void TearDown() override
    {
        ResetAll();
        if (video)
            hostwin::VideoQuit();
    }

    void Init(int w = 64, int h = 32)
    {
        GR_Display_SetDeviceFactory(MakeSetupNullDevice, false);
        GR_Display_InstallHooks();
        ASSERT_TRUE(GR_D3D_Init(nullptr, w, h, GR_DISPLAY_VSYNC));
        ASSERT_TRUE(GR_Render_HasDevice());
    }

    static void FillScreen(const float rgba[4])
    {
        GfxDevice* d = GR_Render_Device();
        d->ClearRenderTarget(GR_D3D_GetScreenTexture()->resources->texture, rgba);
    }

    bool video = false;
};

TEST_F(GraphicsSetup, InitSetsAreaViewportViewAndTheWhiteTexture)
{
    Init(64, 32);
    int32_t w, h, x, y;
    GR_GetScreenArea(&w, &h);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 32);
    GR_GetViewport(&x, &y, &w, &h);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 32);
    const GR_ViewArea& view = GR_GetViewArea();
    EXPECT_EQ(view.left, 0);
    EXPECT_EQ(view.top, 0);
    EXPECT_EQ(view.right, 64);
    EXPECT_EQ(view.bottom, 32);
    // The states the set-up puts back: no depth test in 2D, point filtering (the game's option
    // is off) and clamped texture addressing on every stage.
    EXPECT_EQ(GR_RenderState_Get(GR_RS_ZENABLE), 0);
    for (int stage = 0; stage < GR_SAMPLER_STAGES; ++stage)
    {
        EXPECT_EQ(GR_SamplerState_Get(stage, GR_SS_MAGFILTER), 0) << stage;
        EXPECT_EQ(GR_SamplerState_Get(stage, GR_SS_MINFILTER), 0) << stage;
        EXPECT_EQ(GR_SamplerState_Get(stage, GR_SS_ADDRESSU), 1) << stage;
        EXPECT_EQ(GR_SamplerState_Get(stage, GR_SS_ADDRESSV), 1) << stage;
    }
    EXPECT_EQ(g_StateManager.settings.stages[0].magFilter, 0);
    int32_t white = GR_GetWhiteTexture();
    ASSERT_TRUE(GR_Texture_Exists(white));
    EXPECT_EQ(GR_Texture_GetEntry(white)->width, 1);
    EXPECT_EQ(GR_Texture_Count(), 1); // the table was emptied first
    // The orthographic view maps the area's top-left corner to (-1, 1).
    float wvp[16];
    GR_GetMatrix(GR_MATRIX_WORLDVIEWPROJ, wvp);
    float px = 0 * wvp[0] + 0 * wvp[4] + 0 * wvp[8] + wvp[12];
    float py = 0 * wvp[1] + 0 * wvp[5] + 0 * wvp[9] + wvp[13];
    EXPECT_NEAR(px, -1.0f, 1e-4f);
    EXPECT_NEAR(py, 1.0f, 1e-4f);
}

TEST_F(GraphicsSetup, InitFiltersTexturesAsTheGameOptionAsks)
{
    GR_Display_SetDeviceFactory(MakeSetupNullDevice, false);
    GR_Display_InstallHooks();
    ASSERT_TRUE(GR_D3D_Init(nullptr, 64, 32, GR_DISPLAY_VSYNC | GR_DISPLAY_INTERPOLATE));
    EXPECT_TRUE(GR_GetTextureInterpolation());
    for (int stage = 0; stage < GR_SAMPLER_STAGES; ++stage)
        EXPECT_EQ(GR_SamplerState_Get(stage, GR_SS_MAGFILTER), 1) << stage;
}

// Full screen, the window takes the screen's size: the viewport covers the window while the
// screen area stays the size the game asked for.
TEST_F(GraphicsSetup, AFullScreenInitSetsTheViewportToTheWindow)
{
    GR_Display_SetDeviceFactory(MakeSetupNullDevice, false);
    GR_Display_InstallHooks();
    ASSERT_TRUE(GR_D3D_Init(nullptr, 64, 32, GR_DISPLAY_FULLSCREEN | GR_DISPLAY_VSYNC));
    const int32_t ww = GR_Display_GetWindowWidth(), wh = GR_Display_GetWindowHeight();
    ASSERT_GT(ww, 64); // the offscreen screen is larger than the game
    int32_t x, y, w, h;
    GR_GetViewport(&x, &y, &w, &h);
    EXPECT_EQ(w, ww);
    EXPECT_EQ(h, wh);
    GR_GetScreenArea(&w, &h);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 32);
}

TEST_F(GraphicsSetup, ScreenAreaIsClampedToTheWindowAndUnchangedAreaDoesNothing)
{
    Init(64, 32);
    GR_SetScreenArea(100, 20);
    int32_t w, h;
    GR_GetScreenArea(&w, &h);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 20);
    GR_SetViewProjection(5, 6, 7, 8, 0);
    GR_SetScreenArea(64, 20); // the same area: the view stays
    EXPECT_EQ(GR_GetViewArea().x, 5.0f);
    GR_SetScreenArea(32, 16);
    EXPECT_EQ(GR_GetViewArea().x, 0.0f);
    EXPECT_EQ(GR_GetViewArea().width, 32.0f);
    int32_t x, y;
    GR_GetViewport(&x, &y, &w, &h); // the viewport covers the new area
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, 16);
}

// In 3D with perspective the view looks at the area's centre from as far as the area is wide,
// its projection of width 1 and of height the area's height over its width.
TEST_F(GraphicsSetup, AThreeDViewSeesItsAreaInPerspectiveAtItsAspect)
{
    Init(64, 32);
    GR_Set3DMode(true);
    GR_SetViewProjection(0, 0, 64, 32, 0);
    EXPECT_FALSE(GR_GetProjectionRecord().orthographic);
    float projection[16];
    GR_GetMatrix(GR_MATRIX_PROJECTION, projection);
    EXPECT_FLOAT_EQ(projection[0], 2.0f);
    EXPECT_FLOAT_EQ(projection[5], 4.0f);
    // The area's right edge at its middle height lands on the right edge of the clip space.
    float wvp[16];
    GR_GetMatrix(GR_MATRIX_WORLDVIEWPROJ, wvp);
    const float x = 64, y = 16;
    const float cx = x * wvp[0] + y * wvp[4] + wvp[12], cw = x * wvp[3] + y * wvp[7] + wvp[15];
    EXPECT_NEAR(std::fabs(cx / cw), 1.0f, 1e-4f);
}

// In 3D without perspective the view is orthographic with the area's y axis kept, not flipped
// as in 2D.
TEST_F(GraphicsSetup, AThreeDViewWithoutPerspectiveIsOrthographic)
{
    Init(64, 32);
    GR_Set3DMode(true);
    GR_SetPerspective(false);
    GR_SetViewProjection(0, 0, 64, 32, 0);
    EXPECT_TRUE(GR_GetProjectionRecord().orthographic);
    float projection[16];
    GR_GetMatrix(GR_MATRIX_PROJECTION, projection);
    EXPECT_FLOAT_EQ(projection[0], 2.0f / 64.0f);
    EXPECT_FLOAT_EQ(projection[5], 2.0f / 32.0f);
    GR_Set3DMode(false);
    GR_SetViewProjection(0, 0, 64, 32, 0);
    GR_GetMatrix(GR_MATRIX_PROJECTION, projection);
    EXPECT_FLOAT_EQ(projection[5], -2.0f / 32.0f);
}

TEST_F(GraphicsSetup, ViewAreaRectangles)
{
    struct Case
    {
        float x, y, w, h, angle;
        int32_t left, top, right, bottom;
    };
    const Case cases[] = {
        {10, 20, 100, 50, 0.0f, 9, 19, 110, 70},    // widened by 0.999, truncated toward zero
        {10, 20, 100, 50, 0.0009f, 9, 19, 110, 70}, // below 0.001 degrees counts as unrotated
        {0, 0, 100, 50, 90.0f, 24, -25, 75, 75},    // a quarter turn swaps the extents (cos 90 is not 0)
        {0, 0, 100, 50, -90.0f, 24, -25, 75, 75},   // and so does one the other way
        {-10.5f, 0, 20, 20, 0.0f, -11, 0, 10, 20},
        // NaN and values beyond the 32-bit range saturate, rotated or not.
        {NAN, 1e30f, 10, -1e31f, 0.0f, 0, INT32_MAX, 0, INT32_MIN},
        {-1e30f, 0, 3e30f, 10, 0.0f, INT32_MIN, 0, INT32_MAX, 10},
        {0, 0, 1e30f, 1e30f, 45.0f, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX},
        {NAN, 0, 10, 10, 30.0f, 0, -1, 0, 11},
    };
    for (const Case& c : cases)
    {
        GR_SetViewArea(c.x, c.y, c.w, c.h, c.angle);
        const GR_ViewArea& v = GR_GetViewArea();
        EXPECT_EQ(v.left, c.left) << c.angle;
        EXPECT_EQ(v.top, c.top) << c.angle;
        EXPECT_EQ(v.right, c.right) << c.angle;
        EXPECT_EQ(v.bottom, c.bottom) << c.angle;
    }
}

TEST_F(GraphicsSetup, CullRectFollowsTheInverseWorldAndIsMarkedStaleByTransforms)
{
    Init(64, 32);
    GR_UpdateCullRect();
    EXPECT_FALSE(GR_GetCullRect().stale);
    EXPECT_EQ(GR_GetCullRect().minX, 0);
    EXPECT_EQ(GR_GetCullRect().maxX, 64);
    GR_WorldSetTranslation(10, 20, 0); // the transform module marks it stale
    EXPECT_TRUE(GR_GetCullRect().stale);
    GR_UpdateCullRect();
    const GR_CullRect& r = GR_GetCullRect();
    EXPECT_EQ(r.minX, -10);
    EXPECT_EQ(r.minY, -20);
    EXPECT_EQ(r.maxX, 54);
    EXPECT_EQ(r.maxY, 12);
    GR_WorldSetScaling(2, 2, 1);
    GR_UpdateCullRect();
    EXPECT_EQ(GR_GetCullRect().maxX, 32);
    EXPECT_EQ(GR_GetCullRect().maxY, 16);
    // A quarter turn of the world turns the view's corners back the other way.
    GR_WorldSetRotationZ(90);
    GR_UpdateCullRect();
    EXPECT_EQ(GR_GetCullRect().minX, -32);
    EXPECT_EQ(GR_GetCullRect().minY, 0);
    EXPECT_EQ(GR_GetCullRect().maxX, 0);
    EXPECT_EQ(GR_GetCullRect().maxY, 64);
    // A new view marks the rectangle stale, and it follows the new view.
    GR_WorldSetIdentity();
    GR_UpdateCullRect();
    GR_SetViewProjection(100, 50, 64, 32, 0);
    EXPECT_TRUE(GR_GetCullRect().stale);
    GR_UpdateCullRect();
    EXPECT_EQ(GR_GetCullRect().minX, 99);
    EXPECT_EQ(GR_GetCullRect().minY, 49);
    EXPECT_EQ(GR_GetCullRect().maxX, 164);
    EXPECT_EQ(GR_GetCullRect().maxY, 82);
}

TEST_F(GraphicsSetup, GrabIsClampedToTheViewAreaAndPixelReadsTheColourWord)
{
    Init(16, 8);
    const float blue[4] = {0, 0, 1, 1};
    FillScreen(blue);
    std::unique_ptr<TBitmap> grab(GR_GrabScreenRect(-4, 2, 100, 3));
    ASSERT_NE(grab, nullptr);
    EXPECT_EQ(grab->GetWidth(), 16);
    EXPECT_EQ(grab->GetHeight(), 3);
    EXPECT_EQ(grab->GetPixels()[2], 255);
    EXPECT_EQ(grab->GetPixels()[(16 * 3 - 1) * 4 + 3], 255);
    // Rows past the bottom are cut off, rows above the top start at the top.
    std::unique_ptr<TBitmap> low(GR_GrabScreenRect(0, 6, 4, 10));
    ASSERT_NE(low, nullptr);
    EXPECT_EQ(low->GetHeight(), 2);
    std::unique_ptr<TBitmap> high(GR_GrabScreenRect(0, -3, 4, 4));
    ASSERT_NE(high, nullptr);
    EXPECT_EQ(high->GetWidth(), 4);
    EXPECT_EQ(high->GetHeight(), 4);
    EXPECT_EQ(high->GetPixels()[2], 255);
    EXPECT_EQ(high->GetPixels()[3], 255);
    EXPECT_EQ(GR_GrabScreenRect(16, 0, 4, 4), nullptr);
    EXPECT_EQ(GR_GrabScreenRect(0, 0, 0, 4), nullptr);
    EXPECT_EQ(GR_GetScreenPixel(3, 3), 0xFFFF0000u);
    EXPECT_EQ(GR_GetScreenPixel(-1, 0), 0u);
}

TEST_F(GraphicsSetup, ResetKeepsGameStatesOnlyInCameraMode)
{
    Init();
    GR_RenderState_Set(GR_RS_BLENDENABLE, 0);
    g_CameraMode = true;
    EXPECT_TRUE(GR_ResetDisplay());
    EXPECT_EQ(GR_RenderState_Get(GR_RS_BLENDENABLE), 0);
    g_CameraMode = false;
    EXPECT_TRUE(GR_ResetDisplay());
    EXPECT_EQ(GR_RenderState_Get(GR_RS_BLENDENABLE), 1);
}

std::vector<std::string> g_calls;

TEST_F(GraphicsSetup, ProfilerRegionsAndTearDownServices)
{
    g_calls.clear();
    GR_SetupServices services{};
    services.profilerActive = [] { return true; };
    services.profilerPush = [](int32_t group, int32_t label, const char* name) {
        g_calls.push_back(std::to_string(group) + "/" + std::to_string(label) + " " + name);
    };
    services.profilerPop = [] { g_calls.push_back("pop"); };
    services.surfacesFreeAllTextures = [] { g_calls.push_back("surfaces"); };
    services.vertexBuffersFree = [] { g_calls.push_back("buffers"); };
    GR_RenderState_SetSetupServices(services);
    Init();
    ASSERT_TRUE(Start_Frame());
    ASSERT_TRUE(End_Frame(false));
    GR_D3D_End();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"6/25 Start_Frame", "pop", "6/26 End_Frame", "pop", "surfaces",
                                                 "buffers"}));
    EXPECT_EQ(GR_GetWhiteTexture(), -1);
    EXPECT_FALSE(GR_Render_HasDevice());
}

TEST_F(GraphicsSetup, ClearOfTheWholeTargetClearsAndOfAViewportDraws)
{
    Init(16, 8);
    GfxDevice* d = GR_Render_Device();
    d->ResetStats();
    GR_D3D_Clear(0xFF00FF00u, 1.0f, 0, 1);
    EXPECT_EQ(d->Stats().clears, 1u);
    EXPECT_EQ(d->Stats().draws, 0u);
    uint8_t px[4] = {};
    ASSERT_EQ(d->ReadTexture(d->BackBuffer(), 15, 7, 1, 1, px, 4), kOk);
    EXPECT_EQ(px[1], 255);

    GR_SetViewport(2, 2, 4, 4);
    d->ResetStats();
    GR_D3D_Clear(0xFF0000FFu, 0.5f, 0, 3);
    EXPECT_EQ(d->Stats().clears, 0u);
    ASSERT_EQ(d->Stats().draws, 1u);
    const NullDrawRecord* draw = NullDevice_LastDraw(d);
    ASSERT_NE(draw, nullptr);
    EXPECT_EQ(draw->primitive, GfxPrimitive::TriangleStrip);
    EXPECT_EQ(draw->vertexCount, 4u);
    uint32_t bytes = 0;
    const uint8_t* data = NullDevice_BufferData(d, draw->vertexBuffer, &bytes);
    ASSERT_NE(data, nullptr);
    GR_VertexColour v;
    std::memcpy(&v, data + draw->byteOffset, sizeof v);
    EXPECT_EQ(v.z, 0.5f);
    EXPECT_EQ(v.colour, 0xFF0000FFu);
    // The matrices and the state manager's settings are put back.
    float world[16];
    GR_GetMatrix(GR_MATRIX_PROJECTION, world);
    EXPECT_NE(world[0], 1.0f);
    EXPECT_EQ(g_StateManager.settings.blendEnable, 1);
}

TEST_F(GraphicsSetup, ClearTargetsTheCurrentRenderTargetLevel)
{
    Init(16, 8);
    DeviceTexture* target = GR_D3D_CreateTexture(4, 4, 1, DT_CREATE_TARGET, 6);
    ASSERT_NE(target, nullptr);
    GR_D3D_PushRenderTargets();
    GR_D3D_SetRenderTarget(0, target);
    GR_D3D_SetViewportScissor(0, 0, 4, 4);
    GR_D3D_Clear(0xFFFF0000u, 1.0f, 0, 1);
    GfxDevice* d = GR_Render_Device();
    uint8_t px[4] = {};
    ASSERT_EQ(d->ReadTexture(target->resources->texture, 3, 3, 1, 1, px, 4), kOk);
    EXPECT_EQ(px[2], 255);
    GR_D3D_PopRenderTargets();
    ASSERT_EQ(d->ReadTexture(d->BackBuffer(), 0, 0, 1, 1, px, 4), kOk);
    EXPECT_EQ(px[2], 0); // the back buffer kept its colour
    GR_D3D_DestroyTexture(target);
}

// A clear of a viewport over several targets at the deepest render-target level, where no
// level is left to save the targets in, draws into each target and leaves the level and its
// targets as they were.
TEST_F(GraphicsSetup, AViewportClearOfSeveralTargetsAtTheDeepestLevelKeepsTheLevel)
{
    Init(16, 8);
    DeviceTexture* first = GR_D3D_CreateTexture(4, 4, 1, DT_CREATE_TARGET, 6);
    DeviceTexture* second = GR_D3D_CreateTexture(4, 4, 1, DT_CREATE_TARGET, 6);
    int pushed = 0;
    while (GR_D3D_PushRenderTargets())
        ++pushed;
    const int32_t deepest = GR_D3D_GetRenderTargetLevel();
    GR_D3D_SetRenderTarget(0, first);
    GR_D3D_SetRenderTarget(1, second);
    GR_D3D_SetViewportScissor(1, 1, 2, 2);
    GfxDevice* d = GR_Render_Device();
    d->ResetStats();
    GR_D3D_Clear(0xFF0000FFu, 1.0f, 0, 1);
    EXPECT_EQ(d->Stats().draws, 2u); // one strip into each target
    EXPECT_EQ(GR_D3D_GetRenderTargetLevel(), deepest);
    EXPECT_EQ(GR_D3D_GetRenderTarget(0), first);
    EXPECT_EQ(GR_D3D_GetRenderTarget(1), second);
    EXPECT_EQ(GR_D3D_GetDepthTarget(), first);
    for (int i = 0; i < pushed; ++i)
        GR_D3D_PopRenderTargets();
    EXPECT_EQ(GR_D3D_GetRenderTargetLevel(), 0);
    GR_D3D_DestroyTexture(first);
    GR_D3D_DestroyTexture(second);
}

} // namespace
