// Graphics_DisplayM: the graphics device and swap chain for the game window, the window mode,
// the display-mode cores, failed-call reports, and the frame side: frame begin and end, the
// copy of the screen texture to the back buffer, presentation and vertical-blank pacing.
#pragma once

#include <cstdint>

#include "host/gfx/gfx_device.h"

struct SDL_Window;

// Display flags handed to initialisation.
enum : uint32_t
{
    GR_DISPLAY_FULLSCREEN = 0x1,
    GR_DISPLAY_VSYNC = 0x2,
    GR_DISPLAY_INTERPOLATE = 0x8,
    GR_DISPLAY_APPSURFACE = 0x10,
    GR_DISPLAY_SHOW_ONCE = 0x4000,
};

constexpr int GR_VBLANK_RING = 60;

// The module's state (one global; read by tests and the debug overlay).
struct GR_DisplayState
{
    SDL_Window* window;
    uint32_t flags;
    int32_t featureLevel;
    // Sizes.
    int32_t backWidth, backHeight;
    int32_t windowWidth, windowHeight;     // the client size the renderer uses
    int32_t reportedWidth, reportedHeight; // GR_Display_GetWindowWidth / Height
    int32_t rememberedWidth, rememberedHeight;
    int32_t lastWindowedWidth, lastWindowedHeight;
    int32_t outputRight, outputBottom;
    char adapter[128];
    // Flags.
    bool fullscreenRequested, fullscreenActive, fullscreenWindow;
    bool sizeUnchanged, resizing, deviceLossReported, leavingFullscreen;
    int32_t multisampleMask;
    int32_t aaLevel;
    // Presentation.
    bool firstFrame, frameOpen, vsync, sleepTiming, vsyncFallback;
    float refreshRate, compositorRate;
    int32_t monitor;
    int64_t previousStamp; // -1 when none
    int64_t drift;
    int64_t ring[GR_VBLANK_RING];
    int32_t ringWrite, ringRead, longWaits;
    int64_t lastPacing;
    int64_t lastPresentTime;
};
extern GR_DisplayState g_Display;

// Values of the main loop read here, with their start values.
extern int32_t g_TargetFrameRate;      // frames per second of this frame (60)
extern int32_t g_VBlankCount;          // vertical blanks per frame, 0 when vsync is off (1)
extern int32_t g_DisplayResetCountdown; // a display reset is due next frame when 1 (0)

// The device factory (start value: the GL device) and the device in use. drawsInWindow says
// whether the factory's devices draw into the game window's GL surface; a device that keeps its
// images in memory (the null device) does not, and the game window is then made without a GL
// surface, which spares loading and starting the GL driver for it.
using GR_DeviceFactory = gfx::GfxDevice* (*)();
void GR_Display_SetDeviceFactory(GR_DeviceFactory factory, bool drawsInWindow = true);
bool GR_Display_DrawsInWindow();
gfx::GfxDevice* GR_Display_Device();

// Services of other modules that the display calls. At start: the screen area, the culling
// rectangle and the texture table's flush; the others are null (nothing done) until their
// modules exist. Reset_State puts these defaults back.
struct GR_DisplayServices
{
    void (*setScreenArea)(int32_t width, int32_t height); // the view area of the window
    void (*invalidateCullRect)();
    void (*surfaceFreeAllTextures)();
    void (*textureFlushAll)();      // drop every device texture's device copy
    void (*shadersRecreateAll)();   // the game shaders' device objects
    void (*shadersRelease)();
    void (*overlayFrameStart)();    // the debug overlay
    void (*overlayFrameEnd)();
};
void GR_Display_SetServices(const GR_DisplayServices& services);
const GR_DisplayServices& GR_Display_Services();

// Device, swap chain, window mode.
bool GR_Display_Init(SDL_Window* window, int32_t width, int32_t height, uint32_t flags);
void GR_D3D_CreateDevice();
void GR_D3D_CreateOrResizeSwapChain(SDL_Window* window, int32_t width, int32_t height, uint32_t flags);
void GR_D3D_RecreateDevice();
void GR_D3D_ReleaseDeviceObjects();
void GR_D3D_Shutdown();
bool GR_Display_Reset();
void GR_Display_ApplyWindowMode();
void GR_Display_ApplyPendingWindowSize();
void GR_Display_SetFullscreenRequest(bool fullscreen);
void GR_Display_SetAALevel(int32_t level);
int32_t GR_Display_GetAALevel();
void GR_Display_SetVSync(bool on);
void GR_Display_SetSleepTiming(bool on);
bool GR_Display_ShadersSupported();
int32_t GR_Display_GetWindowWidth();
int32_t GR_Display_GetWindowHeight();

// Display-mode cores.
int32_t Display_GetColourDepth();
int32_t Display_GetFrequency();
int32_t Display_GetWidth();
int32_t Display_GetHeight();
int32_t Display_GetMouseX();
int32_t Display_GetMouseY();
void Display_SetMouse(int32_t x, int32_t y);
bool Display_ChangeMode(int32_t width, int32_t height, int32_t frequency, int32_t bits);
bool Display_SetColourDepth(int32_t bits);
bool Display_SetFrequency(int32_t hz);
bool Display_SetSize(int32_t width, int32_t height);
bool Display_TestMode(int32_t width, int32_t height, int32_t frequency, int32_t bits);

// Failed-call report.
void GR_CheckHResult(gfx::GfxResult hr, const char* call, const char* file, int line);

// Empty hooks of this platform.
void GR_Display_AfterTexturesHook();
void GR_Display_ShutdownHook();

// Frames.
void GR_Display_BeginFrame();
void GR_Display_EndFrame();
void GR_Display_Flip();
void GR_D3D_Present();
bool GR_Display_VSyncPace();
void GR_Display_DrawScreenTexture();
bool GR_Display_ShowWindowOnFirstFrame();
void GR_Display_DetectRefreshRate();

// Installs the frame services into the frame entry points and the texture hooks.
void GR_Display_InstallHooks();
// Back to the start state of the process; releases a device made here.
void GR_Display_Reset_State();
