// Display module: device set-up, clears and read-back, frames, presentation and pacing.
#include "Files/Graphics_API/Graphics_DisplayM.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Files/Code/Code_Variable.h"
#include "Files/Graphics_API/DeviceTextureM.h"
#include "Files/Graphics_API/Graphics_FunctionsM.h"
#include "Files/Graphics_API/RenderStateM.h"
#include "Files/Graphics_API/StateManagerM.h"
#include "Files/Graphics_API/VertexBuilderM.h"
#include "Files/Graphics/Graphics_Window.h"
#include "Files/IO/Win32/LoadSave.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Runner/Runner_Form.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "host/gfx/gfx_null.h"
#include "host/window/window.h"
#include "tests/support/TestDisplay.h"
#include "tests/support/TestClock.h"
#include "tests/support/TestEnvVar.h"
#include "tests/support/TestConsole.h"

using namespace gfx;

namespace
{

NullDeviceOptions g_options;
gfx::GfxDevice* MakeDisplayNullDevice() { return CreateNullDevice(g_options); }


class DisplayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestDisplay_Reset();
        g_options = NullDeviceOptions{};
    }
    void TearDown() override { TestDisplay_Reset(); }

    void InitNull(int w = 8, int h = 8, uint32_t flags = GR_DISPLAY_VSYNC)
    {
        GR_Display_SetDeviceFactory(MakeDisplayNullDevice, false);
        GR_Display_InstallHooks();
        ASSERT_TRUE(GR_Display_Init(nullptr, w, h, flags));
        ASSERT_TRUE(GR_Render_HasDevice());
    }
};

TEST_F(DisplayTest, InitMakesDeviceSwapChainAndScreenTexture)
{
    CapturedConsole console;
    InitNull(32, 16);
    EXPECT_TRUE(console.Contains("DirectX11: Using hardware device\n"));
    EXPECT_EQ(GR_Display_GetWindowWidth(), 32);
    EXPECT_EQ(GR_Display_GetWindowHeight(), 16);
    DeviceTexture* screen = GR_D3D_GetScreenTexture();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->width, 32);
    EXPECT_EQ(screen->height, 16);
    ASSERT_NE(screen->resources, nullptr);
    EXPECT_EQ(GR_D3D_GetMaxTextureSize(), 16384);
    EXPECT_EQ(g_StateManager.dirty, 0xFFFFFFFFu);
}

TEST_F(DisplayTest, UnknownFirstLevelIsRetriedOnTheSameDriverBeforeWarp)
{
    g_options.highestKnownLevel = kFeatureLevel_11_0;
    CapturedConsole console;
    InitNull();
    EXPECT_EQ(g_Display.featureLevel, kFeatureLevel_11_0);
    EXPECT_TRUE(console.Contains("Using hardware device"));
}

TEST_F(DisplayTest, HardwareMissingFallsBackToWarp)
{
    g_options.hardwareResult = kErrUnsupported;
    CapturedConsole console;
    InitNull();
    EXPECT_TRUE(console.Contains("DirectX11: Using warp device\n"));
}

TEST_F(DisplayTest, NoDriverLeavesNoDeviceAndFramesAreSkipped)
{
    g_options.hardwareResult = kErrUnsupported;
    g_options.warpResult = kErrUnsupported;
    ShowMessageBox_SetHook([](const char*) { return 0; });
    GR_Display_SetDeviceFactory(MakeDisplayNullDevice, false);
    GR_Display_InstallHooks();
    EXPECT_TRUE(GR_Display_Init(nullptr, 8, 8, 0));
    EXPECT_FALSE(GR_Render_HasDevice());
    EXPECT_FALSE(Start_Frame());
    EXPECT_FALSE(End_Frame(true));
    ShowMessageBox_SetHook(nullptr);
}

std::vector<std::string>* g_boxes = nullptr;
int RecordBox(const char* text)
{
    if (g_boxes)
        g_boxes->push_back(text);
    return 0;
}

TEST_F(DisplayTest, FailedCallsAreReportedOnceForDeviceLossAndNeverForStatus)
{
    std::vector<std::string> boxes;
    g_boxes = &boxes;
    ShowMessageBox_SetHook(RecordBox);
    GR_CheckHResult(kStatusOccluded, "Status", "a/b.cpp", 1);
    EXPECT_TRUE(boxes.empty());
    GR_CheckHResult(kErrInvalidArg, "GR_D3D_Device->CreateBuffer", "src\\dir/Mod.cpp", 42);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Win32 function failed: HRESULT: 0x80070057\n\nCall: GR_D3D_Device->CreateBuffer at line 42 in "
                        "file /Mod.cpp");
    GR_CheckHResult(kErrDeviceRemoved, "Present", "x.cpp", 7);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[1].find("\nDevice lost - reason: 0x0\n"), std::string::npos);
    GR_CheckHResult(kErrInvalidArg, "After", "x.cpp", 8);
    EXPECT_EQ(boxes.size(), 2u); // nothing more until a device is made
    ShowMessageBox_SetHook(nullptr);
    g_boxes = nullptr;
}

TEST_F(DisplayTest, AntiAliasingLevelKeepsOnlySupportedCounts)
{
    g_options.maxSamples = 4;
    InitNull();
    EXPECT_EQ(g_Display.multisampleMask, 2 | 4);
    const struct { int asked, kept; } cases[] = {{0, 0}, {2, 2}, {4, 4}, {8, 0}, {16, 0}, {3, 3}};
    for (auto c : cases)
    {
        GR_Display_SetAALevel(c.asked);
        EXPECT_EQ(GR_Display_GetAALevel(), c.kept) << c.asked;
    }
}

// The game reads the window size and the supported sample counts through its variables.
TEST_F(DisplayTest, WindowSizeAndSampleCountsReadThroughTheGamesVariables)
{
    g_options.maxSamples = 8;
    InitNull(32, 16);
    Variable_BuiltIn_Init();
    CInstance* reader = new CInstance(0.0f, 0.0f, 1, -1, false);
    auto row = [reader](const char* name)
    {
        ScriptValue out;
        ScriptValue_SetKind(&out, ValueKind::Unset);
        EXPECT_TRUE(Variable_GetValue(reader, Variable_BuiltIn_Find(name), ARRAY_INDEX_NONE, &out)) << name;
        return out.Is(ValueKind::Real) ? out.real : -1.0;
    };
    EXPECT_EQ(row("display_aa"), 2 | 4 | 8);
    EXPECT_EQ(row("browser_width"), 32);
    EXPECT_EQ(row("browser_height"), 16);
    delete reader;
    Variable_FreeBuiltInTable();
}

TEST_F(DisplayTest, ClearColourWordReadsBackAsBytes)
{
    InitNull();
    GR_D3D_SetViewportScissor(0, 0, 8, 8);
    GR_D3D_Clear(0xFF0000FFu, 1.0f, 0, 1);
    GfxDevice* d = GR_Render_Device();
    uint8_t px[4] = {};
    ASSERT_EQ(d->ReadTexture(d->BackBuffer(), 3, 3, 1, 1, px, 4), kOk);
    EXPECT_EQ(px[0], 255);
    EXPECT_EQ(px[1], 0);
    EXPECT_EQ(px[2], 0);
    EXPECT_EQ(px[3], 255);
}

TEST_F(DisplayTest, FirstFlipShowsTheWindowOnlyOnce)
{
    InitNull();
    EXPECT_TRUE(GR_Display_ShowWindowOnFirstFrame());
    EXPECT_FALSE(GR_Display_ShowWindowOnFirstFrame());
}

TEST_F(DisplayTest, FrameBeginTargetsTheScreenTextureAndEndClosesIt)
{
    InitNull();
    ASSERT_TRUE(Start_Frame());
    EXPECT_TRUE(g_Display.frameOpen);
    EXPECT_EQ(GR_D3D_GetRenderTarget(0), GR_D3D_GetScreenTexture());
    ASSERT_TRUE(End_Frame(true));
    EXPECT_FALSE(g_Display.frameOpen);
    EXPECT_EQ(GR_Render_Device()->Stats().presents, 1u);
    // After the flip the screen texture is the target again (the back buffer only in between).
    EXPECT_EQ(GR_D3D_GetRenderTarget(0), GR_D3D_GetScreenTexture());
}

// A flip while the deepest render-target level is in use, where no level is left to save the
// targets in, draws the screen texture to the back buffer and leaves the level and its target.
TEST_F(DisplayTest, FlipAtTheDeepestRenderTargetLevelKeepsTheLevel)
{
    InitNull();
    ASSERT_TRUE(Start_Frame());
    DeviceTexture* target = GR_D3D_CreateTexture(4, 4, 1, DT_CREATE_TARGET, 6);
    int pushed = 0;
    while (GR_D3D_PushRenderTargets())
        ++pushed;
    const int32_t deepest = GR_D3D_GetRenderTargetLevel();
    GR_D3D_SetRenderTarget(0, target);
    GR_Render_Device()->ResetStats();
    ASSERT_TRUE(End_Frame(true));
    EXPECT_EQ(GR_Render_Device()->Stats().draws, 1u);
    EXPECT_EQ(GR_Render_Device()->Stats().presents, 1u);
    EXPECT_EQ(GR_D3D_GetRenderTargetLevel(), deepest);
    EXPECT_EQ(GR_D3D_GetRenderTarget(0), target);
    for (int i = 0; i < pushed; ++i)
        GR_D3D_PopRenderTargets();
    EXPECT_EQ(GR_D3D_GetRenderTarget(0), GR_D3D_GetScreenTexture());
    GR_D3D_DestroyTexture(target);
}

TEST_F(DisplayTest, PresentIsSkippedWhileADisplayResetIsDue)
{
    InitNull();
    g_DisplayResetCountdown = 1;
    GR_D3D_Present();
    EXPECT_EQ(GR_Render_Device()->Stats().presents, 0u);
    g_DisplayResetCountdown = 0;
    GR_Display_SetSleepTiming(true);
    GR_D3D_Present();
    EXPECT_EQ(GR_Render_Device()->Stats().presents, 1u);
    EXPECT_EQ(NullDevice_SyncInterval(GR_Render_Device()), 1);
    GR_Display_SetVSync(false);
    GR_D3D_Present();
    EXPECT_EQ(NullDevice_SyncInterval(GR_Render_Device()), 0);
}

TEST_F(DisplayTest, PacingFallbackPrintsTheMessageWhenNoOutputCanWait)
{
    TestClock clock;
    InitNull();
    CapturedConsole console;
    EXPECT_FALSE(GR_Display_VSyncPace());
    EXPECT_TRUE(console.Contains(
        "Vsync timing not supported in this output configuration - reverting to sleep-based timing\n"));
    EXPECT_TRUE(g_Display.vsyncFallback);
    // With the fallback set, presenting no longer paces.
    console.Clear();
    GR_D3D_Present();
    EXPECT_FALSE(console.Contains("Vsync timing"));
}

TEST_F(DisplayTest, PacingFallbackOnTheRealDeviceToo)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    GR_Display_InstallHooks();
    CapturedConsole console;
    GR_Display_Init(nullptr, 8, 8, GR_DISPLAY_VSYNC);
    if (!GR_Render_HasDevice())
        GTEST_SKIP() << "no OpenGL 3.3 context can be made on this machine";
    GR_Display_VSyncPace();
    EXPECT_TRUE(console.Contains(
        "Vsync timing not supported in this output configuration - reverting to sleep-based timing\n"));
}

TestClock* g_clock = nullptr;
void SlowVBlank(void*)
{
    if (g_clock)
        g_clock->Advance(20000); // longer than 1.1 periods of 60 Hz
}

TEST_F(DisplayTest, TenLongVerticalBlankWaitsRevertToSleepTiming)
{
    TestClock clock;
    g_clock = &clock;
    g_options.containingOutputResult = kOk;
    g_options.onWaitForVBlank = SlowVBlank;
    InitNull();
    g_TargetFrameRate = 20; // frames long enough that a slow wait never makes one late
    CapturedConsole console;
    for (int i = 0; i < 9; ++i)
    {
        GR_Display_VSyncPace();
        EXPECT_FALSE(g_Display.vsyncFallback) << i;
    }
    EXPECT_EQ(g_Display.longWaits, 9);
    GR_Display_VSyncPace();
    EXPECT_TRUE(console.Contains("Vsync wait times out of bounds - reverting to sleep based timing\n"));
    EXPECT_TRUE(g_Display.vsyncFallback);
    EXPECT_EQ(g_Display.longWaits, 0);
    g_clock = nullptr;
}

TEST_F(DisplayTest, LateFrameIsNotPacedAndDriftStaysWithinOnePeriod)
{
    TestClock clock;
    g_options.containingOutputResult = kOk;
    InitNull();
    GR_Display_VSyncPace(); // first stamp
    clock.Advance(100000);  // far later than one frame of 60 per second
    EXPECT_TRUE(GR_Display_VSyncPace());
    EXPECT_GE(g_Display.drift, -16666);
    EXPECT_LE(g_Display.drift, 16666);
    g_VBlankCount = 0;
    EXPECT_TRUE(GR_Display_VSyncPace());
    // A late frame is presented with sync interval 1, or 0 when the vblank count is 0.
    g_VBlankCount = 1;
    clock.Advance(100000);
    GR_D3D_Present();
    EXPECT_EQ(NullDevice_SyncInterval(GR_Render_Device()), 1);
    g_VBlankCount = 0;
    clock.Advance(100000);
    GR_D3D_Present();
    EXPECT_EQ(NullDevice_SyncInterval(GR_Render_Device()), 0);
}

TEST_F(DisplayTest, ViewportScissorIsRememberedAndSentToTheDevice)
{
    InitNull();
    GR_D3D_SetViewportScissor(3, 4, 50, 60);
    int32_t x, y, w, h;
    GR_D3D_GetViewportScissor(&x, &y, &w, &h);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 4);
    EXPECT_EQ(w, 50);
    EXPECT_EQ(h, 60);
    // The device's scissor rectangle runs from the viewport's corner to its far edges.
    GfxDevice* d = GR_Render_Device();
    d->Draw(0, 0);
    const gfx::NullDrawRecord* last = gfx::NullDevice_LastDraw(d);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->scissor.left, 3);
    EXPECT_EQ(last->scissor.top, 4);
    EXPECT_EQ(last->scissor.right, 53);
    EXPECT_EQ(last->scissor.bottom, 64);
}

TEST_F(DisplayTest, ScreenPixelsReadBackWithZerosOutside)
{
    InitNull(4, 4);
    GfxDevice* d = GR_Render_Device();
    const float green[4] = {0, 1, 0, 1};
    d->ClearRenderTarget(GR_D3D_GetScreenTexture()->resources->texture, green);
    int32_t w = 4, h = 4;
    uint8_t* px = GR_ReadScreenPixels(4, 4, -2, -2, w, h);
    ASSERT_NE(px, nullptr);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            bool inside = x >= 2 && y >= 2;
            EXPECT_EQ(px[(y * 4 + x) * 4 + 1], inside ? 255 : 0) << x << "," << y;
            EXPECT_EQ(px[(y * 4 + x) * 4 + 3], inside ? 255 : 0) << x << "," << y;
        }
    delete[] px;
    w = h = 2;
    EXPECT_EQ(GR_ReadScreenPixels(4, 4, 4, 0, w, h), nullptr);
}

TEST_F(DisplayTest, WindowedResizeRequestResizesSwapChainScreenTextureAndArea)
{
    InitNull(8, 8);
    g_WindowRequestWidth = 16;
    g_WindowRequestHeight = 12;
    CapturedConsole console;
    GR_Display_ApplyWindowMode();
    EXPECT_EQ(g_Display.windowWidth, 16);
    EXPECT_EQ(g_Display.windowHeight, 12);
    EXPECT_EQ(g_Display.lastWindowedWidth, 16);
    EXPECT_EQ(g_WindowRequestWidth, -1);
    EXPECT_TRUE(console.Contains("Resizing swap chain..."));
    EXPECT_TRUE(console.Contains("Resizing window..."));
    GfxDevice* d = GR_Render_Device();
    GfxTextureDesc desc;
    ASSERT_TRUE(d->GetTextureDesc(d->BackBuffer(), &desc));
    EXPECT_EQ(desc.width, 16);
    EXPECT_EQ(desc.height, 12);
    // Without a request and with the same size nothing is resized or moved.
    CapturedConsole again;
    GR_Display_ApplyWindowMode();
    EXPECT_FALSE(again.Contains("Resizing window..."));
    EXPECT_EQ(g_Display.windowWidth, 16);
    // A request that changes one side only is a new size: the window is resized and centred.
    g_WindowRequestWidth = 20;
    g_WindowRequestHeight = 12;
    CapturedConsole wider;
    GR_Display_ApplyWindowMode();
    EXPECT_TRUE(wider.Contains("Resizing window..."));
    EXPECT_EQ(g_Display.windowWidth, 20);
}

// A window size larger than the device can make is held to its largest texture side: the swap
// chain keeps a back buffer and the screen texture is made again, with nothing reported.
TEST_F(DisplayTest, WindowSizeBeyondTheDeviceIsHeldToItsLargestTexture)
{
    InitNull(8, 8);
    std::vector<std::string> boxes;
    g_boxes = &boxes;
    ShowMessageBox_SetHook(RecordBox);
    CapturedConsole console;
    Window_SetSize(20000, 12);
    GR_Display_Reset();
    ShowMessageBox_SetHook(nullptr);
    g_boxes = nullptr;
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0]);
    EXPECT_TRUE(
        console.Contains("The window size 20000x12 is larger than the graphics device can make; using "
                         "16384x12\n"));
    EXPECT_EQ(g_Display.windowWidth, 16384);
    EXPECT_EQ(g_Display.windowHeight, 12);
    GfxDevice* d = GR_Render_Device();
    GfxTextureDesc desc;
    ASSERT_TRUE(d->GetTextureDesc(d->BackBuffer(), &desc));
    EXPECT_EQ(desc.width, 16384);
    EXPECT_EQ(desc.height, 12);
    DeviceTexture* screen = GR_D3D_GetScreenTexture();
    ASSERT_NE(screen, nullptr);
    EXPECT_NE(screen->resources, nullptr);
}

TEST_F(DisplayTest, FullscreenRequestSwitchesTheSwapChainAndBack)
{
    InitNull(8, 8);
    GfxDevice* d = GR_Render_Device();
    GR_Display_SetFullscreenRequest(true);
    GR_Display_ApplyWindowMode();
    EXPECT_TRUE(g_Display.fullscreenActive);
    EXPECT_TRUE(g_Display.fullscreenWindow);
    EXPECT_TRUE(d->GetFullscreenState());
    GR_Display_SetFullscreenRequest(false);
    GR_Display_ApplyWindowMode();
    EXPECT_FALSE(g_Display.fullscreenActive);
    EXPECT_FALSE(g_Display.fullscreenWindow);
    EXPECT_FALSE(d->GetFullscreenState());
}

// A switch to fullscreen and back through the window's fullscreen switch and the display reset
// the main loop runs: the window and the swap chain get their windowed size back.
TEST_F(DisplayTest, LeavingFullscreenRestoresTheWindowedSize)
{
    TestEnvVar driver("SDL_VIDEODRIVER", "offscreen");
    const GameInfoRecord savedInfo = GameInfo;
    GameInfo.flags = 0;
    GR_Display_SetDeviceFactory(MakeDisplayNullDevice, false);
    Window_Create(320, 200);
    SDL_Window* window = g_WindowHandle;
    int32_t sw = 0, sh = 0;
    hostwin::ScreenGetSize(&sw, &sh);
    if (!window || sw <= 320 || sh <= 200)
    {
        Window_Destroy(window);
        GameInfo = savedInfo;
        GTEST_SKIP() << "no offscreen display larger than the window";
    }
    GR_Display_InstallHooks();
    ASSERT_TRUE(GR_Display_Init(window, 320, 200, 0));
    Window_SetFullscreen(true);
    GR_ResetDisplay();
    EXPECT_EQ(g_Display.windowWidth, sw);
    Window_SetFullscreen(false);
    GR_ResetDisplay();
    EXPECT_EQ(g_Display.windowWidth, 320);
    EXPECT_EQ(g_Display.windowHeight, 200);
    int cw = 0, ch = 0;
    SDL_GetWindowSize(window, &cw, &ch);
    EXPECT_EQ(cw, 320);
    EXPECT_EQ(ch, 200);
    // The windowed size comes back centred on the screen.
    int wx = 0, wy = 0;
    SDL_GetWindowPosition(window, &wx, &wy);
    EXPECT_EQ(wx, (sw - 320) / 2);
    EXPECT_EQ(wy, (sh - 200) / 2);
    GfxDevice* d = GR_Render_Device();
    GfxTextureDesc desc;
    ASSERT_TRUE(d->GetTextureDesc(d->BackBuffer(), &desc));
    EXPECT_EQ(desc.width, 320);
    EXPECT_EQ(desc.height, 200);
    // The reported size and the screen texture frames are drawn into are windowed again too.
    EXPECT_EQ(GR_Display_GetWindowWidth(), 320);
    EXPECT_EQ(GR_Display_GetWindowHeight(), 200);
    ASSERT_NE(GR_D3D_GetScreenTexture(), nullptr);
    EXPECT_EQ(GR_D3D_GetScreenTexture()->width, 320);
    EXPECT_EQ(GR_D3D_GetScreenTexture()->height, 200);
    GR_Display_Reset_State();
    Window_Destroy(window);
    GameInfo = savedInfo;
}

// A fullscreen start where no screen can be measured (no video subsystem) keeps the size asked
// for as the fullscreen window's size, and a size the device cannot make is held to its largest
// texture side for the fullscreen window as well as for the reported size.
TEST_F(DisplayTest, AFullscreenStartWithoutAScreenKeepsTheAskedSizeWithinTheDevice)
{
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "a video subsystem left running has a screen to measure";
    const struct
    {
        int32_t width, height, heldWidth, heldHeight;
    } cases[] = {{320, 200, 320, 200}, {20000, 12, 16384, 12}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        TestDisplay_Reset();
        CapturedConsole console;
        InitNull(c.width, c.height, GR_DISPLAY_FULLSCREEN);
        EXPECT_TRUE(g_Display.fullscreenWindow);
        EXPECT_TRUE(g_Display.fullscreenActive);
        EXPECT_EQ(g_Display.windowWidth, c.heldWidth);
        EXPECT_EQ(g_Display.windowHeight, c.heldHeight);
        EXPECT_EQ(GR_Display_GetWindowWidth(), c.heldWidth);
        EXPECT_EQ(GR_Display_GetWindowHeight(), c.heldHeight);
        GfxDevice* d = GR_Render_Device();
        GfxTextureDesc desc;
        ASSERT_TRUE(d->GetTextureDesc(d->BackBuffer(), &desc));
        EXPECT_EQ(desc.width, c.heldWidth);
        EXPECT_EQ(desc.height, c.heldHeight);
        EXPECT_TRUE(d->GetFullscreenState());
    }
}

// While a window size the game asked for counts down to its display reset, each frame gives the
// window that size and asks the view area for it too (the area stays within the reported size
// until the reset); the swap chain waits for the reset.
TEST_F(DisplayTest, AnAskedWindowSizeReachesTheWindowBeforeTheDisplayReset)
{
    TestEnvVar driver("SDL_VIDEODRIVER", "offscreen");
    const GameInfoRecord savedInfo = GameInfo;
    GameInfo.flags = 0;
    GR_Display_SetDeviceFactory(MakeDisplayNullDevice, false);
    Window_Create(320, 200);
    SDL_Window* window = g_WindowHandle;
    if (!window)
    {
        GameInfo = savedInfo;
        GTEST_SKIP() << "no offscreen video driver";
    }
    GR_Display_InstallHooks();
    ASSERT_TRUE(GR_Display_Init(window, 320, 200, 0));
    const struct
    {
        int32_t width, height, areaWidth, areaHeight;
    } cases[] = {{400, 300, 320, 200}, {200, 100, 200, 100}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        g_DisplayResetCountdown = 0;
        Window_SetSize(c.width, c.height);
        ASSERT_EQ(g_DisplayResetCountdown, WINDOW_RESIZE_FRAMES);
        GR_ApplyPendingWindowSize();
        int cw = 0, ch = 0;
        SDL_GetWindowSize(window, &cw, &ch);
        EXPECT_EQ(cw, c.width);
        EXPECT_EQ(ch, c.height);
        int32_t areaW = 0, areaH = 0;
        GR_GetScreenArea(&areaW, &areaH);
        EXPECT_EQ(areaW, c.areaWidth);
        EXPECT_EQ(areaH, c.areaHeight);
        GfxDevice* d = GR_Render_Device();
        GfxTextureDesc desc;
        ASSERT_TRUE(d->GetTextureDesc(d->BackBuffer(), &desc));
        EXPECT_EQ(desc.width, 320) << "the swap chain keeps its size until the reset";
    }

    // Nothing asked, or a fullscreen game: the window stays as it is.
    g_WindowRequestWidth = g_WindowRequestHeight = -1;
    SDL_SetWindowSize(window, 500, 350);
    GR_ApplyPendingWindowSize();
    g_WindowRequestWidth = 150;
    g_WindowRequestHeight = 90;
    g_Display.fullscreenRequested = true;
    GR_ApplyPendingWindowSize();
    int cw = 0, ch = 0;
    SDL_GetWindowSize(window, &cw, &ch);
    EXPECT_EQ(cw, 500);
    EXPECT_EQ(ch, 350);
    int32_t areaW = 0, areaH = 0;
    GR_GetScreenArea(&areaW, &areaH);
    EXPECT_EQ(areaW, 200);
    GR_Display_Reset_State();
    Window_Destroy(window);
    GameInfo = savedInfo;
}

TEST_F(DisplayTest, RemovedDeviceAtPresentIsRecreatedWithItsObjects)
{
    static const GfxResult results[] = {kErrDeviceRemoved};
    g_options.presentResults = results;
    g_options.presentResultCount = 1;
    InitNull(8, 8);
    const uint32_t pixels[4] = {0xFFFFFFFFu, 0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u};
    DeviceTexture* t = GR_D3D_CreateTextureFromRGBA(pixels, 2, 2, nullptr);
    ASSERT_NE(t, nullptr);
    GR_D3D_EnsureTexture(t, false, 0);
    ASSERT_NE(t->resources, nullptr);
    GfxDevice* before = GR_Render_Device();
    CapturedConsole console;
    g_Display.sleepTiming = true; // no pacing in this test
    GR_D3D_Present();
    // The same device object was made again: the texture lost its device copy and gets it back
    // on use, the screen texture and the batch's objects were made again.
    EXPECT_EQ(GR_Render_Device(), before);
    EXPECT_TRUE(GR_Render_HasDevice());
    EXPECT_EQ(t->resources, nullptr);
    EXPECT_EQ(g_StateManager.dirty, 0xFFFFFFFFu);
    ASSERT_NE(GR_D3D_GetScreenTexture(), nullptr);
    EXPECT_NE(GR_D3D_GetScreenTexture()->resources, nullptr);
    GR_D3D_EnsureTexture(t, false, 0);
    EXPECT_NE(t->resources, nullptr);
    before->ResetStats();
    auto* v = static_cast<GR_VertexColour*>(GR_Batch_Reserve(GR_PRIM_TRIANGLELIST, nullptr, GR_FORMAT_COLOUR, 3));
    for (int i = 0; i < 3; ++i) v[i] = GR_VertexColour{0, 0, 0, 0xFFFFFFFFu};
    GR_Batch_Flush();
    EXPECT_EQ(before->Stats().draws, 1u);
    EXPECT_TRUE(console.Contains("DirectX11: Using hardware device\n"));
    GR_D3D_DestroyTexture(t);
}

} // namespace
