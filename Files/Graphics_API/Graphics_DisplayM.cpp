// Graphics_DisplayM: device, swap chain and window mode; frames, presentation and pacing.
#include "Files/Graphics_API/Graphics_DisplayM.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Files/Base/Common.h"
#include "Files/Graphics/Graphics_Window.h"
#include "Files/Graphics_API/DeviceTextureM.h"
#include "Files/Graphics_API/Graphics_FunctionsM.h"
#include "Files/Graphics_API/RenderStateM.h"
#include "Files/Graphics_API/StateManagerM.h"
#include "Files/Graphics_API/TexturesM.h"
#include "Files/Graphics_API/VertexBuilderM.h"
#include "Files/IO/Win32/LoadSave.h"
#include "Files/Support/Support_Console.h"
#include "host/window/window.h"

using namespace gfx;

// Owns the graphics device and the shared g_Display record of window size, back buffer, fullscreen
// state and frame timing. Start-up makes the device, then the swap chain, then the screen texture.
// A frame is drawn into the screen texture between begin and end, and the flip copies it over the
// back buffer, presents it and updates the refresh rate used for pacing. A size or fullscreen
// change is first recorded as a request and takes effect when the window mode is applied. A
// removed device is rebuilt from the sizes kept in the record.
GR_DisplayState g_Display;
int32_t g_TargetFrameRate = 60;
// Zero or less makes GR_Display_VSyncPace answer late without waiting, and exactly zero also makes
// GR_D3D_Present use interval 0.
int32_t g_VBlankCount = 1;
// While this is 1, GR_D3D_Present returns without presenting and the pacing neither sleeps nor
// waits.
int32_t g_DisplayResetCountdown = 0;

namespace
{

// The object outlives a lost device: GR_D3D_CreateDevice reuses it, and GR_Display_Reset_State
// deletes it.
GfxDevice* s_device = nullptr;
GR_DeviceFactory s_factory = CreateGLDevice;
bool s_drawsInWindow = true;
// Wraps the call with its argument fixed, so that it fits the service table's slot, which is
// called without arguments.
void FlushAllTextures() { GR_Texture_FlushAll(true); }

// The providers this layer has of its own; the runner's start-up adds the others (surfaces,
// game shaders, debug overlay).
GR_DisplayServices DefaultServices()
{
    GR_DisplayServices services{};
    services.setScreenArea = GR_SetScreenArea;
    services.invalidateCullRect = GR_InvalidateCullRect;
    services.textureFlushAll = FlushAllTextures;
    return services;
}
GR_DisplayServices s_services = DefaultServices();

void StartState()
{
    std::memset(&g_Display, 0, sizeof g_Display);
    // In this record -1 means "none yet": no windowed size to go back to, no monitor seen and no
    // earlier frame stamp. Zero would pass for a real value in each case.
    g_Display.rememberedWidth = g_Display.rememberedHeight = -1;
    g_Display.firstFrame = true;
    g_Display.vsync = true;
    g_Display.refreshRate = 60.0f;
    g_Display.compositorRate = 60.0f;
    g_Display.monitor = -1;
    g_Display.previousStamp = -1;
}

// Its constructor fills the record during static initialisation, so the -1 marks and the 60 Hz
// rates are in place before GR_Display_Init runs.
struct StartUp
{
    StartUp() { StartState(); }
} s_startUp;

// Both tests are needed, because the object can exist while the device inside it was never made or
// has been released.
bool HasDevice() { return s_device && s_device->HasDevice(); }

// The old wait times stay in the array, but equal indexes mark it empty. The count of long waits
// has to go with them, since it describes the entries between the two indexes.
void ClearRing()
{
    g_Display.longWaits = 0;
    g_Display.ringWrite = 0;
    g_Display.ringRead = 0;
}

void ScreenSize(int32_t* w, int32_t* h)
{
    // Both stay 0 if the host reports no size, which GR_Display_Init and
    // GR_Display_ApplyWindowMode test for.
    int sw = 0, sh = 0;
    hostwin::ScreenGetSize(&sw, &sh);
    *w = sw;
    *h = sh;
}

void ResetRequest()
{
    // A pair of -1 means that no window size is waiting to be applied.
    g_WindowRequestWidth = -1;
    g_WindowRequestHeight = -1;
}

void CentreWindow()
{
    int32_t sw, sh;
    ScreenSize(&sw, &sh);
    // A 1280x720 window on a 1920x1080 screen goes to (320, 180). A window larger than the screen
    // gets a negative corner, so it overhangs both sides about equally.
    int32_t x = (sw - g_Display.windowWidth) / 2, y = (sh - g_Display.windowHeight) / 2;
    hostwin::WindowSetRect(g_Display.window, x, y, g_Display.windowWidth, g_Display.windowHeight);
}

} // namespace

void GR_Display_SetDeviceFactory(GR_DeviceFactory factory, bool drawsInWindow)
{
    // A null factory restores the default one together with its drawing in the window, whatever
    // the second argument says. The factory is used only while there is no device object, so a
    // change after that has no effect until GR_Display_Reset_State, which also resets the factory.
    s_factory = factory ? factory : CreateGLDevice;
    s_drawsInWindow = factory ? drawsInWindow : true;
}
bool GR_Display_DrawsInWindow() { return s_drawsInWindow; }
GfxDevice* GR_Display_Device() { return s_device; }
// The whole table is replaced, including the defaults of this layer. A caller that wants to keep
// those starts from the table GR_Display_Services returns and adds its own entries.
void GR_Display_SetServices(const GR_DisplayServices& services) { s_services = services; }
const GR_DisplayServices& GR_Display_Services() { return s_services; }

// ---------------------------------------------------------------------------------------------
// Failed-call report

void GR_CheckHResult(GfxResult hr, const char* call, const char* file, int line)
{
    // Negative results are failures. After a device loss has been reported, the failures that
    // follow from it stay silent until GR_D3D_CreateDevice clears the flag.
    if (hr >= 0 || g_Display.deviceLossReported)
        return;
    const char* cut = file ? file : "";
    // Ends on the last separator, which stays in the text: "a/b.cpp" is shown as "/b.cpp".
    for (const char* p = cut; *p; ++p)
        if (*p == '\\' || *p == '/')
            cut = p;
    char text[1024];
    int n = std::snprintf(text, sizeof text, "Win32 function failed: HRESULT: 0x%x\n\nCall: %s at line %d in file %s",
                          static_cast<unsigned>(hr), call ? call : "", line, cut);
    if (hr == kErrDeviceRemoved)
    {
        g_Display.deviceLossReported = true;
        GfxResult reason = s_device ? s_device->DeviceRemovedReason() : kOk;
        // snprintf returns the length it wanted, which can exceed the buffer; the reason is added
        // only when the first part fitted, so the remaining size cannot wrap.
        if (n >= 0 && static_cast<size_t>(n) < sizeof text)
            std::snprintf(text + n, sizeof text - static_cast<size_t>(n), "\nDevice lost - reason: 0x%x\n",
                          static_cast<unsigned>(reason));
        // When the reason merely repeats "removed", the text goes to the console and no message
        // box stops the game. Any other reason goes on to the box.
        if (reason == kErrDeviceRemoved)
        {
            DebugConsole->Printf("%s", text);
            return;
        }
    }
    ShowMessageBox(text);
}

// ---------------------------------------------------------------------------------------------
// Device and swap chain

void GR_D3D_CreateDevice()
{
    // Failures on the new device must be reported again, so the mark left by an earlier loss is
    // cleared first.
    g_Display.deviceLossReported = false;
    if (!s_device)
        s_device = s_factory();
    static const int32_t levels[] = {kFeatureLevel_11_1, kFeatureLevel_11_0, kFeatureLevel_10_1, kFeatureLevel_10_0,
                                     kFeatureLevel_9_3,  kFeatureLevel_9_2,  kFeatureLevel_9_1};
    static const GfxDriver drivers[] = {GfxDriver::Hardware, GfxDriver::Warp};
    GfxResult r = kErrFail;
    GfxDriver used = GfxDriver::Hardware;
    // Hardware is tried before the software driver, and the first success ends the loop. Each
    // driver may get two attempts: all seven levels, then the six from 11_0 down if the full list
    // was refused as an invalid argument.
    for (GfxDriver driver : drivers)
    {
        r = s_device->CreateDevice(driver, levels, 7, &g_Display.featureLevel);
        if (r == kErrInvalidArg) // a runtime that does not know the first level
            r = s_device->CreateDevice(driver, levels + 1, 6, &g_Display.featureLevel);
        used = driver;
        if (!Failed(r))
            break;
    }
    GR_CheckHResult(r, "", __FILE__, __LINE__);
    if (Failed(r))
    {
        // The drawing code is given no device, so it does not go on using one that could not be
        // created.
        GR_Render_SetDevice(nullptr);
        return;
    }
    GR_Render_SetDevice(s_device);
    DebugConsole->Printf("%s", used == GfxDriver::Hardware ? "DirectX11: Using hardware device\n"
                                                           : "DirectX11: Using warp device\n");
}

void GR_D3D_CreateOrResizeSwapChain(SDL_Window* window, int32_t width, int32_t height, uint32_t flags)
{
    // A size the device cannot make (a window size a game asks for, say) would leave the swap
    // chain without a back buffer: it is held to the device's largest texture side.
    const int32_t most = HasDevice() ? s_device->MaxTextureSize() : 0;
    // Each side is held on its own, so the shape can change: with a limit of 16384, 20000x1000
    // becomes 16384x1000. Without a device the limit is 0 and the size passes unchanged.
    if (most > 0 && (width > most || height > most))
    {
        DebugConsole->Printf(
            "The window size %dx%d is larger than the graphics device can make; using %dx%d\n", width, height,
            std::min(width, most), std::min(height, most));
        width = std::min(width, most);
        height = std::min(height, most);
    }
    // The record is written before the device check, so the size is known even when there is no
    // device, and GR_D3D_RecreateDevice can rebuild the swap chain from it.
    g_Display.window = window;
    g_Display.flags = flags;
    g_Display.windowWidth = g_Display.backWidth = width;
    g_Display.windowHeight = g_Display.backHeight = height;
    if (!HasDevice())
        return;
    if (s_device->HasSwapChain())
    {
        DebugConsole->Printf("%s", "Resizing swap chain...");
        g_Display.resizing = true;
        // The back buffer is taken off the device first, so that no bound target still refers to
        // the buffers about to be replaced.
        s_device->SetRenderTargets(nullptr, 0, GfxTexture{});
        // The buffers take the new size before the fullscreen switch and once more after it. The
        // result of the second call is the one that is checked.
        s_device->ResizeBuffers(width, height);
        if (g_Display.fullscreenRequested)
        {
            if (s_device->SetFullscreenState(true) == kErrNotCurrentlyAvailable)
            {
                DebugConsole->Printf("%s", "Couldn't set app to fullscreen as it's occluded by something. Will try again later...\n");
                // Only the active flag drops. The request stays set, so the next call of this
                // function tries fullscreen again.
                g_Display.fullscreenActive = false;
            }
            else
                g_Display.fullscreenActive = true;
        }
        else
        {
            s_device->SetFullscreenState(false);
            g_Display.fullscreenActive = false;
        }
        GfxResult r = s_device->ResizeBuffers(width, height);
        g_Display.resizing = false;
        if (r == kErrDeviceRemoved)
        {
            // The rebuild calls this function again for the new device, so the outer call must
            // stop here and not touch the back buffer a second time.
            GR_D3D_RecreateDevice();
            return;
        }
        GR_CheckHResult(r, "ResizeBuffers", __FILE__, 373);
    }
    else
    {
        s_device->SetRenderTargets(nullptr, 0, GfxTexture{});
        s_device->Flush();
        std::snprintf(g_Display.adapter, sizeof g_Display.adapter, "%s", s_device->AdapterDescription());
        GfxOutputInfo out;
        if (s_device->GetOutputInfo(0, &out) != kErrNotFound)
        {
            g_Display.outputRight = out.desktopRight;
            g_Display.outputBottom = out.desktopBottom;
        }
        GfxResult r = s_device->CreateSwapChain(window, width, height, g_Display.fullscreenRequested);
        GR_CheckHResult(r, "CreateSwapChain", __FILE__, 499);
        if (g_Display.fullscreenRequested)
        {
            if (r == kStatusOccluded)
            {
                DebugConsole->Printf("%s", "Couldn't set app to fullscreen as it's occluded by something. Will try again later...\n");
                g_Display.fullscreenActive = false;
            }
            else
                g_Display.fullscreenActive = true;
        }
        else
            g_Display.fullscreenActive = false;
    }
    // Fetched anew on both paths, since creating or resizing replaces the back buffer. The
    // viewport below takes the size the buffer really has, not the size asked for.
    GfxTexture back = s_device->BackBuffer();
    GfxTextureDesc desc;
    if (!s_device->GetTextureDesc(back, &desc))
    {
        GR_CheckHResult(kErrInvalidCall, "g_SwapChain->GetBuffer", __FILE__, __LINE__);
        ResetRequest();
        return;
    }
    s_device->SetViewport(GfxViewport{0, 0, static_cast<float>(desc.width), static_cast<float>(desc.height), 0, 1});
    s_device->SetRenderTargets(&back, 1, GfxTexture{});
    const float black[4] = {0, 0, 0, 1};
    s_device->ClearRenderTarget(back, black);
    // The waiting request is used up here, so a caller that still needs its numbers must copy them
    // before the call.
    ResetRequest();
}

bool GR_Display_Init(SDL_Window* window, int32_t width, int32_t height, uint32_t flags)
{
    if (flags & GR_DISPLAY_FULLSCREEN)
    {
        // The windowed size is put aside before the screen size overwrites it;
        // GR_Display_ApplyWindowMode returns to it when fullscreen is left.
        g_Display.rememberedWidth = width;
        g_Display.rememberedHeight = height;
        g_Display.fullscreenRequested = g_Display.fullscreenActive = true;
        ScreenSize(&width, &height);
        if (width <= 0 || height <= 0) // no screen to measure: keep the asked size
        {
            width = g_Display.rememberedWidth;
            height = g_Display.rememberedHeight;
        }
        g_Display.windowWidth = g_Display.reportedWidth = width;
        g_Display.windowHeight = g_Display.reportedHeight = height;
        g_Display.fullscreenWindow = true;
    }
    else
    {
        g_Display.fullscreenRequested = g_Display.fullscreenActive = g_Display.fullscreenWindow = false;
        g_Display.reportedWidth = width;
        g_Display.reportedHeight = height;
    }
    g_Display.aaLevel = 0;
    g_Display.vsync = (flags & GR_DISPLAY_VSYNC) != 0;
    GR_D3D_CreateDevice();
    // A size the device cannot make would fail every present: it is held to the device's
    // largest texture side, and said once.
    const int32_t most = HasDevice() ? s_device->MaxTextureSize() : 0;
    if (most > 0 && (width > most || height > most))
    {
        DebugConsole->Printf("The window size %dx%d is larger than the graphics device can make; using %dx%d\n",
                             width, height, std::min(width, most), std::min(height, most));
        width = std::min(width, most);
        height = std::min(height, most);
        g_Display.reportedWidth = width;
        g_Display.reportedHeight = height;
        // In a window these two fields are left to GR_D3D_CreateOrResizeSwapChain, which records
        // the size it was given.
        if (g_Display.fullscreenWindow)
        {
            g_Display.windowWidth = width;
            g_Display.windowHeight = height;
        }
    }
    if (s_device)
        s_device->SetVSync(g_Display.vsync);
    GR_D3D_CreateOrResizeSwapChain(window, width, height, flags);
    GR_D3D_SetMaxTextureSize();
    GR_D3D_CreateScreenTexture();
    GR_VertexBuilder_CreateDeviceObjects();
    if (s_services.shadersRecreateAll)
        s_services.shadersRecreateAll();
    // Setting all bits marks the cached render states as changed, so they are sent to the device
    // that was just made.
    g_StateManager.dirty = 0xFFFFFFFFu;
    GR_RenderState_SetDefaultInterpolation((flags & GR_DISPLAY_INTERPOLATE) != 0);
    g_Display.multisampleMask = 0;
    if (HasDevice())
    {
        // The sample counts are powers of two, so each count is its own bit: support for 2, 4 and
        // 8 gives 14. The second loop takes out counts the depth format lacks; without 8 there, 14
        // becomes 6.
        for (int samples : {2, 4, 8, 16})
            if (s_device->CheckMultisampleQualityLevels(GfxFormat::RGBA8, samples) > 0)
                g_Display.multisampleMask |= samples;
        for (int samples : {2, 4, 8, 16})
            if (s_device->CheckMultisampleQualityLevels(GfxFormat::D24S8, samples) == 0)
                g_Display.multisampleMask &= ~samples;
    }
    return true;
}

void GR_Display_SetAALevel(int32_t level)
{
    // With a mask of 14, level 8 is kept while 16 falls back to 0, which means no antialiasing.
    // GR_Display_Init builds the mask, so before that each level gives 0.
    g_Display.aaLevel = (level != 0 && (level & g_Display.multisampleMask) != 0) ? level : 0;
}

int32_t GR_Display_GetAALevel() { return g_Display.aaLevel; }
void GR_Display_SetVSync(bool on)
{
    g_Display.vsync = on;
    if (s_device)
        s_device->SetVSync(on);
}
void GR_Display_SetSleepTiming(bool on) { g_Display.sleepTiming = on; }
bool GR_Display_ShadersSupported() { return true; }
int32_t GR_Display_GetWindowWidth() { return g_Display.reportedWidth; }
int32_t GR_Display_GetWindowHeight() { return g_Display.reportedHeight; }
// Only notes the wish; the window changes when GR_Display_ApplyWindowMode next runs.
void GR_Display_SetFullscreenRequest(bool fullscreen) { g_Display.fullscreenRequested = fullscreen; }

// ---------------------------------------------------------------------------------------------
// Window mode

bool GR_Display_Reset()
{
    GR_Display_ApplyWindowMode();
    return true;
}

void GR_Display_ApplyWindowMode()
{
    GR_DisplayState& d = g_Display;
    // A new mode gets a fresh chance at vertical-blank waits, so both the fallback and the wait
    // times measured in the old mode are dropped.
    d.vsyncFallback = false;
    ClearRing();
    bool pending = g_WindowRequestWidth != -1 || g_WindowRequestHeight != -1;
    // The first return from a fullscreen start. A size already requested wins over the remembered
    // one, and clearing the remembered size makes this happen once.
    if (!d.fullscreenRequested && d.rememberedWidth != -1)
    {
        if (!pending)
        {
            g_WindowRequestWidth = d.rememberedWidth;
            g_WindowRequestHeight = d.rememberedHeight;
            pending = true;
        }
        d.rememberedWidth = d.rememberedHeight = -1;
        d.leavingFullscreen = true;
    }
    int32_t tw = pending ? g_WindowRequestWidth : d.windowWidth;
    int32_t th = pending ? g_WindowRequestHeight : d.windowHeight;
    // Compared before the branches below overwrite the window size; afterwards the old size would
    // be gone.
    if (tw == d.windowWidth && th == d.windowHeight)
        d.sizeUnchanged = true;

    if (d.fullscreenRequested)
    {
        Window_ApplyStyle(true);
        d.fullscreenWindow = true;
        int32_t sw, sh;
        ScreenSize(&sw, &sh);
        // With no measurable screen the previous size stays, rather than a size of zero reaching
        // the swap chain.
        if (sw > 0 && sh > 0)
        {
            d.windowWidth = d.reportedWidth = sw;
            d.windowHeight = d.reportedHeight = sh;
        }
    }
    else
    {
        if (d.leavingFullscreen)
            Window_ApplyStyle(false);
        d.fullscreenWindow = false;
        if (!pending && !d.sizeUnchanged)
        {
            d.reportedWidth = d.lastWindowedWidth;
            d.reportedHeight = d.lastWindowedHeight;
        }
    }

    bool fullscreenPath = d.fullscreenRequested;
    if (pending)
    {
        // Copied now because the swap chain call below resets the request to -1. In fullscreen the
        // request is just kept as the last windowed size, and the window goes on covering the
        // screen.
        d.lastWindowedWidth = g_WindowRequestWidth;
        d.lastWindowedHeight = g_WindowRequestHeight;
        if (!d.fullscreenRequested)
        {
            d.windowWidth = g_WindowRequestWidth;
            d.windowHeight = g_WindowRequestHeight;
        }
    }
    else if (!d.fullscreenRequested && !d.sizeUnchanged)
    {
        d.windowWidth = d.reportedWidth = d.lastWindowedWidth;
        d.windowHeight = d.reportedHeight = d.lastWindowedHeight;
    }

    if (fullscreenPath)
    {
        if (!d.sizeUnchanged)
        {
            DebugConsole->Printf("%s", "Resizing fullscreen window...");
            CentreWindow();
        }
        GR_D3D_CreateOrResizeSwapChain(d.window, d.windowWidth, d.windowHeight, d.flags);
    }
    else
    {
        GR_D3D_CreateOrResizeSwapChain(d.window, d.windowWidth, d.windowHeight, d.flags);
        // Windowed, the reported size is the windowed size: a requested size (one the game
        // asked for, or the one kept when leaving fullscreen) becomes it as the swap chain took
        // it, so the screen texture made below and the screen area cover the whole window.
        if (pending)
        {
            d.reportedWidth = d.windowWidth;
            d.reportedHeight = d.windowHeight;
        }
        // The swap chain call may have reduced the size to the device's limit, so centring comes
        // after it and uses the final size.
        if (!d.sizeUnchanged)
        {
            DebugConsole->Printf("%s", "Resizing window...");
            CentreWindow();
        }
    }
    // Both flags serve one pass; left set, they would make the next call change the style or skip
    // the centring wrongly.
    d.leavingFullscreen = false;
    d.sizeUnchanged = false;
    // The window's client size as it now is: the pointer maps window pixels through it.
    MainWindow.requestedWidth = d.windowWidth;
    MainWindow.requestedHeight = d.windowHeight;
    GR_D3D_RecreateScreenTexture();
    if (s_services.setScreenArea)
        s_services.setScreenArea(d.windowWidth, d.windowHeight);
    GR_D3D_Clear(0, 1.0f, 0, 7);
    ResetRequest();
}

void GR_Display_ApplyPendingWindowSize()
{
    int x, y, w, h;
    // The host is asked for the rectangle last, so nothing is read from the window in fullscreen
    // or without a complete request.
    if (g_Display.fullscreenRequested || g_WindowRequestWidth == -1 || g_WindowRequestHeight == -1 ||
        !hostwin::WindowGetRect(g_Display.window, &x, &y, &w, &h))
        return;
    // The window keeps its corner and takes only the new size. The request is not cleared, so
    // GR_Display_ApplyWindowMode still finds it and resizes the swap chain to match.
    hostwin::WindowSetRect(g_Display.window, x, y, g_WindowRequestWidth, g_WindowRequestHeight);
    if (s_services.setScreenArea)
        s_services.setScreenArea(g_WindowRequestWidth, g_WindowRequestHeight);
}

// ---------------------------------------------------------------------------------------------
// Device loss and shutdown

namespace
{
// What the device holds for the runner: the screen textures, the vertex builder's buffers, the
// shaders and every texture's resources.
void ReleaseTexturesAndShaders()
{
    GR_D3D_FreeScreenTextures();
    GR_VertexBuilder_ReleaseDeviceObjects();
    if (s_services.shadersRelease)
        s_services.shadersRelease();
    if (s_services.textureFlushAll)
        s_services.textureFlushAll();
    // The loop reads the next pointer after releasing a texture's resources, so that release must
    // leave the record itself alive and linked.
    for (DeviceTexture* t = GR_D3D_FirstTexture(); t; t = t->next)
        GR_D3D_ReleaseTextureResources(t);
}
} // namespace

void GR_D3D_RecreateDevice()
{
    // Flushing the textures takes every one out of the render-target levels; a frame that was
    // drawing into the screen texture goes on drawing into the one made on the new device.
    const bool drawingToScreen = GR_D3D_GetScreenTexture() != nullptr && GR_D3D_GetRenderTarget(0) == GR_D3D_GetScreenTexture();
    int32_t area[4];
    GR_D3D_GetViewportScissor(&area[0], &area[1], &area[2], &area[3]);
    // What was made on the device is released before the device itself: swap chain, bound targets,
    // surface textures, screen textures, shaders and states, in that order.
    if (s_device)
    {
        s_device->ReleaseSwapChain();
        s_device->SetRenderTargets(nullptr, 0, GfxTexture{});
        s_device->Flush();
    }
    if (s_services.surfaceFreeAllTextures)
        s_services.surfaceFreeAllTextures();
    ReleaseTexturesAndShaders();
    StateManager_Release();
    if (s_device)
        s_device->ReleaseDevice();
    GR_D3D_CreateDevice();
    // The recorded back-buffer size is used, and it is held to the new device's limit, which may
    // differ from the old one. The screen texture and the shaders need the device, so they follow.
    GR_D3D_CreateOrResizeSwapChain(g_Display.window, g_Display.backWidth, g_Display.backHeight, g_Display.flags);
    GR_D3D_CreateScreenTexture();
    GR_VertexBuilder_CreateDeviceObjects();
    if (s_services.shadersRecreateAll)
        s_services.shadersRecreateAll();
    g_StateManager.dirty = 0xFFFFFFFFu;
    // The new device has no texture bound on any stage: the stages forget theirs, so the next
    // bind of the same texture reaches the device.
    GR_D3D_ResetTextureStages();
    if (drawingToScreen)
        GR_D3D_SetRenderTarget(0, GR_D3D_GetScreenTexture());
    // The new device starts with its own viewport and scissor: the drawing area goes back.
    GR_D3D_SetViewportScissor(area[0], area[1], area[2], area[3]);
}

void GR_D3D_ReleaseDeviceObjects()
{
    ReleaseTexturesAndShaders();
    StateManager_ReleaseStates();
    GR_Render_SetDevice(nullptr);
}

// GR_D3D_ReleaseDeviceObjects frees the screen textures and the vertex builder's objects once
// more, so both of those releases must accept being called twice. The device object itself remains
// and can create a device again.
void GR_D3D_Shutdown()
{
    GR_D3D_FreeScreenTextures();
    GR_VertexBuilder_ReleaseDeviceObjects();
    StateManager_Release();
    if (s_device && s_device->HasSwapChain())
        s_device->ReleaseSwapChain();
    if (HasDevice())
    {
        s_device->SetRenderTargets(nullptr, 0, GfxTexture{});
        s_device->Flush();
        if (s_services.surfaceFreeAllTextures)
            s_services.surfaceFreeAllTextures();
        GR_D3D_ReleaseDeviceObjects();
        s_device->ReleaseDevice();
    }
    GR_Render_SetDevice(nullptr);
}

// ---------------------------------------------------------------------------------------------
// Display-mode cores (the desktop mode is not changed by the game on this platform)

int32_t Display_GetColourDepth()
{
    int bits = 0;
    // A mode the host cannot read gives -1, which cannot be mistaken for a depth.
    return hostwin::DisplayGetMode(0, &bits, nullptr) ? bits : -1;
}
int32_t Display_GetFrequency()
{
    int hz = 0;
    return hostwin::DisplayGetMode(0, nullptr, &hz) ? hz : -1;
}
// The right edge of the first output's desktop area, noted when a swap chain is created. It is 0
// before that and is not refreshed by a resize.
int32_t Display_GetWidth() { return g_Display.outputRight; }
int32_t Display_GetHeight() { return g_Display.outputBottom; }
int32_t Display_GetMouseX()
{
    int x = 0, y = 0;
    hostwin::CursorGetPosition(&x, &y);
    return x;
}
int32_t Display_GetMouseY()
{
    int x = 0, y = 0;
    hostwin::CursorGetPosition(&x, &y);
    return y;
}
void Display_SetMouse(int32_t x, int32_t y)
{
    // An inactive window leaves the pointer alone, so it is not pulled away while the player works
    // in another program.
    if (g_WindowActive)
        hostwin::CursorSetPosition(g_Display.window, x, y);
}
// The mode setters and the test answer false whatever they are given, so callers see that no
// change took place.
bool Display_ChangeMode(int32_t, int32_t, int32_t, int32_t) { return false; }
bool Display_SetColourDepth(int32_t) { return false; }
bool Display_SetFrequency(int32_t) { return false; }
bool Display_SetSize(int32_t, int32_t) { return false; }
bool Display_TestMode(int32_t, int32_t, int32_t, int32_t) { return false; }

void GR_Display_AfterTexturesHook() {}
void GR_Display_ShutdownHook() {}

// ---------------------------------------------------------------------------------------------
// Frames

void GR_Display_BeginFrame()
{
    // A second begin without an end does nothing, so the render target and the overlay are set up
    // once per frame.
    if (g_Display.frameOpen || !HasDevice())
        return;
    GR_D3D_ResetTextureStages();
    GR_D3D_SetRenderTarget(0, GR_D3D_GetScreenTexture());
    g_Display.frameOpen = true;
    if (s_services.overlayFrameStart)
        s_services.overlayFrameStart();
}

void GR_Display_EndFrame()
{
    if (!g_Display.frameOpen)
        return;
    // The overlay finishes before the flush, so what it has put in the batch is still drawn in
    // this frame.
    if (s_services.overlayFrameEnd)
        s_services.overlayFrameEnd();
    if (HasDevice())
    {
        GR_Batch_Flush();
        GR_Batch_EndFrame();
    }
    // Closed even if the device was lost during the frame; otherwise GR_Display_BeginFrame would
    // refuse to open another.
    g_Display.frameOpen = false;
}

void GR_Display_Flip()
{
    // The order matters: the window must be visible before its first picture, the back buffer
    // filled before it is presented, and the refresh rate measured last serves the pacing of the
    // next frame.
    GR_Display_ShowWindowOnFirstFrame();
    GR_Display_DrawScreenTexture();
    GR_D3D_Present();
    GR_Display_DetectRefreshRate();
}

bool GR_Display_ShowWindowOnFirstFrame()
{
    if (!g_Display.firstFrame)
        return false;
    int times = (g_Display.flags & GR_DISPLAY_SHOW_ONCE) ? 1 : 10;
    for (int i = 0; i < times; ++i)
    {
        // Messages are handled after each show, so the window system's replies are taken in before
        // the first present.
        hostwin::WindowShow(g_Display.window);
        ProcessMessages();
    }
    g_Display.firstFrame = false;
    return true;
}

void GR_Display_DrawScreenTexture()
{
    DeviceTexture* screen = GR_D3D_GetScreenTexture();
    if (!HasDevice() || !screen)
        return;
    // The screen texture is about to be read, so it cannot stay bound as a target. The caller's
    // targets are kept and put back at the end.
    const GR_KeptRenderTargets kept = GR_D3D_KeepRenderTargets();
    for (int slot = 0; slot < 4; ++slot)
        GR_D3D_SetRenderTarget(slot, nullptr);

    float world[16], view[16], projection[16];
    GR_GetMatrix(GR_MATRIX_WORLD, world);
    GR_GetMatrix(GR_MATRIX_VIEW, view);
    GR_GetMatrix(GR_MATRIX_PROJECTION, projection);
    static const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int slot : {GR_MATRIX_WORLD, GR_MATRIX_VIEW, GR_MATRIX_PROJECTION})
    {
        // With identity matrices the corner positions from -1 to 1 are clip coordinates, so the
        // quad covers the whole viewport. The cull rectangle depends on the matrices and is
        // dropped with each change.
        GR_SetMatrix(slot, identity);
        if (s_services.invalidateCullRect)
            s_services.invalidateCullRect();
    }

    // Set before the save on purpose of order: the restore brings back blending off, and the
    // explicit call after it turns blending on.
    StateManager_SetRenderState(12, 0); // blendenable
    StateManager_SaveSettings();
    StateManager_SetRenderState(24, 15); // colorwriteenable
    StateManager_SetRenderState(5, 0);   // alphatestenable
    StateManager_SetRenderState(8, 0);   // cullmode
    StateManager_SetRenderState(1, 0);   // ztestenable

    // The copy covers the back buffer, which may differ in size from the screen texture; the
    // picture is then stretched to fit.
    GR_D3D_SetViewportScissor(0, 0, g_Display.backWidth, g_Display.backHeight);

    auto* v = static_cast<GR_VertexTextured*>(GR_Batch_Reserve(GR_PRIM_TRIANGLESTRIP, screen, GR_FORMAT_TEXTURED, 4));
    if (v)
    {
        // The bottom left corner takes v = 1 and the top left takes v = 0, so the first row of the
        // texture lands at the top.
        v[0] = GR_VertexTextured{0, 1, 0xFFFFFFFFu, -1, -1, 0};
        v[1] = GR_VertexTextured{0, 0, 0xFFFFFFFFu, -1, 1, 0};
        v[2] = GR_VertexTextured{1, 1, 0xFFFFFFFFu, 1, -1, 0};
        v[3] = GR_VertexTextured{1, 0, 0xFFFFFFFFu, 1, 1, 0};
    }
    // The quad must leave the batch while the identity matrices and plain states still hold; after
    // the restore it would be drawn with the game's own.
    GR_Batch_Flush();

    GR_SetMatrix(GR_MATRIX_WORLD, world);
    GR_SetMatrix(GR_MATRIX_VIEW, view);
    GR_SetMatrix(GR_MATRIX_PROJECTION, projection);
    if (s_services.invalidateCullRect)
        s_services.invalidateCullRect();
    StateManager_RestoreSettings();
    StateManager_SetRenderState(12, 1);
    GR_D3D_SetViewportScissor(0, 0, g_Display.windowWidth, g_Display.windowHeight);
    GR_D3D_RestoreRenderTargets(kept);
}

void GR_D3D_Present()
{
    // Cleared first, so a present that is skipped or does no pacing reports zero, not the time of
    // an earlier frame.
    g_Display.lastPacing = 0;
    if (g_DisplayResetCountdown == 1 || !HasDevice())
        return;
    int32_t interval;
    // On this path the waiting is left to the sleep timer and to the present interval, and
    // GR_Display_VSyncPace is not called here.
    if (g_Display.sleepTiming || g_Display.vsyncFallback)
        interval = g_Display.vsync ? 1 : 0;
    else
    {
        int64_t start = Timing_Time();
        bool late = GR_Display_VSyncPace();
        g_Display.lastPacing = Timing_Time() - start;
        // A late frame alone still presents at interval 1; it takes a blank count of 0 as well to
        // present without waiting.
        interval = (late && g_VBlankCount == 0) ? 0 : 1;
    }
    GfxResult r = s_device->Present(interval);
    g_Display.lastPresentTime = Timing_Time();
    if (r == kErrDeviceRemoved || r == kErrDeviceReset)
        GR_D3D_RecreateDevice();
    else if (r == kErrInvalidCall)
    {
        // The swap chain is rebuilt at its recorded size, followed by a pause of one second, given
        // in microseconds, so that a lasting failure does not rebuild on each frame. An inactive
        // window skips both.
        if (g_WindowActive)
        {
            GR_D3D_CreateOrResizeSwapChain(g_Display.window, g_Display.backWidth, g_Display.backHeight, g_Display.flags);
            GR_D3D_RecreateScreenTexture();
            Timing_Sleep(1000 * 1000);
        }
    }
    else
        GR_CheckHResult(r, "g_SwapChain->Present", __FILE__, 2202);
}

// Sleeps through most of the frame and lets the vertical blank end the wait. Returns true when no
// wait took place because the frame is already late or the blank count asks for none. Times are in
// microseconds.
bool GR_Display_VSyncPace()
{
    GR_DisplayState& d = g_Display;
    int64_t t = Timing_Time();
    bool hadStamp = d.previousStamp != -1;
    // The first frame has no earlier stamp and measures from now, so its elapsed time is 0.
    int64_t tp = hadStamp ? d.previousStamp : t;
    // At 60 Hz one refresh lasts about 16667; the frame period below is 33333 for 30 frames a
    // second.
    float pr = 1000000.0f / d.refreshRate;
    int64_t pg = static_cast<int64_t>(1000000.0 / static_cast<double>(g_TargetFrameRate > 0 ? g_TargetFrameRate : 60));
    bool late = false;

    if (g_DisplayResetCountdown == 1)
        late = false;
    else if (g_VBlankCount <= 0)
        late = true;
    else if ((t - tp) - d.drift >= pg)
        late = true;
    else
    {
        int64_t elapsed = t - tp;
        // Stops 0.9 of a refresh early to leave room for the blank. At 30 frames on 60 Hz with
        // 10000 elapsed and no drift: 33333 - 15000 - 10000 gives a sleep of 8333.
        float sleep = static_cast<float>(pg) - 0.9f * pr - static_cast<float>(elapsed) + static_cast<float>(d.drift);
        int64_t us = static_cast<int64_t>(sleep);
        if (!(sleep == sleep))
            us = 0;
        // A frame that has used up its spare time gives a negative sleep, held to 0; the upper end
        // is one second.
        us = std::clamp<int64_t>(us, 0, 1000000);
        Timing_Sleep(us);
        GfxOutputInfo out;
        if (Failed(s_device->GetContainingOutput(&out)))
        {
            DebugConsole->Printf("%s", "Vsync timing not supported in this output configuration - reverting to sleep-based timing\n");
            d.vsyncFallback = true;
            ClearRing();
        }
        else
        {
            int64_t w0 = Timing_Time();
            s_device->WaitForVBlank();
            int64_t w = Timing_Time() - w0;
            // A wait beyond 1.1 refreshes, about 18333 at 60 Hz, counts as long, since a blank
            // should have come sooner.
            float longWait = 1.1f * pr;
            int32_t next = (d.ringWrite + 1) % GR_VBLANK_RING;
            // One slot stays empty so that equal indexes mean an empty ring. When the ring is full
            // the oldest entry leaves, and its long wait is taken off the count.
            if (next == d.ringRead)
            {
                if (static_cast<float>(d.ring[d.ringRead]) > longWait)
                    --d.longWaits;
                d.ringRead = (d.ringRead + 1) % GR_VBLANK_RING;
            }
            d.ring[d.ringWrite] = w;
            if (static_cast<float>(w) > longWait)
                ++d.longWaits;
            d.ringWrite = next;
            // Ten long waits among the entries still in the ring end vertical-blank timing;
            // occasional ones fall out of the ring before they add up.
            if (d.longWaits >= 10)
            {
                DebugConsole->Printf("%s", "Vsync wait times out of bounds - reverting to sleep based timing\n");
                d.vsyncFallback = true;
                ClearRing();
            }
        }
        late = false;
    }

    int64_t t2 = Timing_Time();
    d.previousStamp = t2;
    if (hadStamp)
    {
        // Carries the error into the next frame: with a period of 16666, a frame of 17000 moves
        // the drift from 0 to -334, and the next sleep is 334 shorter.
        d.drift = d.drift + pg - (t2 - tp);
        int64_t limit = static_cast<int64_t>(pr);
        // Held to one refresh either way, so a stall of half a second is not paid back with a long
        // run of shortened frames.
        d.drift = std::clamp<int64_t>(d.drift, -limit, limit);
    }
    return late;
}

void GR_Display_DetectRefreshRate()
{
    GR_DisplayState& d = g_Display;
    int display = hostwin::WindowDisplayIndex(d.window);
    GfxOutputInfo out;
    // An unknown display falls back to output 0. Both rates are set together here and may part
    // again below.
    if (s_device && !Failed(s_device->GetOutputInfo(display < 0 ? 0 : display, &out)) && out.refreshRate > 0)
        d.refreshRate = d.compositorRate = out.refreshRate;
    // Only a move to another monitor tries vertical-blank waits again: the first sighting of
    // the window's monitor is no move (it would undo a fallback the first frame just chose).
    if (display != d.monitor)
    {
        bool moved = d.monitor != -1;
        d.monitor = display;
        if (moved)
        {
            d.vsyncFallback = false;
            ClearRing();
        }
    }
    int hz = 0;
    if (display >= 0 && hostwin::DisplayGetMode(display, nullptr, &hz) && hz != 0)
    {
        float f = static_cast<float>(hz);
        // Rates within one percent count as equal: 59.94 against 60 changes nothing, while 144
        // against 60 takes the mode's rate.
        if (std::max(f, d.refreshRate) / std::min(f, d.refreshRate) > 1.01f)
            d.refreshRate = f;
    }
    // The lower of the two rates is kept: 144 for the mode and 60 for the output leaves 60.
    if (!(d.compositorRate > d.refreshRate))
        d.refreshRate = d.compositorRate;
}

// ---------------------------------------------------------------------------------------------
// Wiring

namespace
{
int64_t LastPacing() { return g_Display.lastPacing; }
// Drops the late answer, which matters only to GR_D3D_Present when it picks the interval.
void PaceOnly() { GR_Display_VSyncPace(); }
} // namespace

void GR_Display_InstallHooks()
{
    GR_FrameHooks hooks{};
    hooks.beginFrame = GR_Display_BeginFrame;
    hooks.endFrame = GR_Display_EndFrame;
    hooks.flip = GR_Display_Flip;
    hooks.vsyncPace = PaceOnly;
    hooks.timeMicros = Timing_Time;
    hooks.lastPacingMicros = LastPacing;
    GR_RenderState_SetFrameHooks(hooks);
    GR_D3D_InstallTextureHooks();
}

void GR_Display_Reset_State()
{
    if (s_device)
    {
        // The shutdown releases what the device holds through the device object, so the object is
        // deleted after it. The default factory and services come back too, and anything set by
        // the runner must be set again.
        GR_D3D_Shutdown();
        delete s_device;
        s_device = nullptr;
    }
    GR_Render_SetDevice(nullptr);
    s_factory = CreateGLDevice;
    s_drawsInWindow = true;
    s_services = DefaultServices();
    StartState();
    g_TargetFrameRate = 60;
    g_VBlankCount = 1;
    g_DisplayResetCountdown = 0;
}
