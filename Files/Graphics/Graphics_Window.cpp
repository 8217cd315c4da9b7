// The main window: creation, the window procedure, the window operations and the pump.
#include "Files/Graphics/Graphics_Window.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

#include "Files/Base/Common.h"
#include "Files/Function/Function_Game.h"
#include "Files/Graphics_API/Graphics_DisplayM.h"
#include "Files/IO/IO_Main.h"
#include "Files/Option/Option_Main.h"
#include "Files/Runner/Runner_Form.h"
#include "Files/Support/Support_Console.h"
#include "Platform/MemoryManager.h"
#include "Pondrel.h"
#include "host/window/window.h"

MainWindowRecord MainWindow;
SDL_Window* g_WindowHandle = nullptr;
int32_t (*Window_GetMouseRoomX)(int32_t device) = nullptr;
int32_t (*Window_GetMouseRoomY)(int32_t device) = nullptr;
bool g_WindowActive = true;
int32_t g_WindowRequestWidth = -1;
int32_t g_WindowRequestHeight = -1;
bool Window_Visible = true;
bool g_CameraMode = false;
bool g_TextureInterpolation = false;

namespace
{
std::atomic<bool> s_quitPosted{false};
WindowInputHooks s_hooks{};
std::thread::id s_windowThread{}; // the thread that made the window (pumps only there)

// Frame estimate used when clipping the window to the screen: the window manager draws the
// frame, so its size is not known before the window exists.
constexpr int32_t FRAME_HEIGHT = 4;
constexpr int32_t CAPTION_HEIGHT = 23;

const char* const DEFAULT_CAPTION = "Made with Pondrel";

int32_t LowWord(WindowLParam v)
{
    return static_cast<int32_t>(static_cast<uint32_t>(v) & 0xFFFF);
}
int32_t HighWord(WindowLParam v)
{
    return static_cast<int32_t>((static_cast<uint32_t>(v) >> 16) & 0xFFFF);
}
int32_t SignedLow(WindowLParam v)
{
    return static_cast<int16_t>(static_cast<uint16_t>(LowWord(v)));
}
int32_t SignedHigh(WindowLParam v)
{
    return static_cast<int16_t>(static_cast<uint16_t>(HighWord(v)));
}

void RequestDisplayChange(int32_t width, int32_t height)
{
    MainWindow.alreadySized = true;
    g_WindowRequestWidth = width;
    g_WindowRequestHeight = height;
    g_DisplayResetCountdown = WINDOW_RESIZE_FRAMES;
}

bool ClientSize(int32_t* w, int32_t* h)
{
    int cw = 0, ch = 0;
    if (!hostwin::WindowGetClientSize(g_WindowHandle, &cw, &ch)) return false;
    *w = cw;
    *h = ch;
    return true;
}

// The key-down and key-up of the input layer with the menu and control keys split into
// their generic and their left or right codes.
void ReportKey(bool down, int32_t key, bool extended, bool repeat)
{
    auto send = [&](int32_t k)
    {
        if (down)
            IO_OnKeyDown(k, repeat);
        else
            IO_OnKeyUp(k);
    };
    send(key);
    if (key == VK_MENU)
        send(extended ? VK_RMENU : VK_LMENU);
    else if (key == VK_CONTROL)
        send(extended ? VK_RCONTROL : VK_LCONTROL);
}

int32_t CursorSlot(int32_t value)
{
    switch (value)
    {
    case 0:
    case -2:
        return 0;
    case -1:
    case -5:
        return 1;
    case -3:
        return 2;
    case -4:
        return 3;
    case -6:
        return 4;
    case -7:
        return 5;
    case -8:
        return 6;
    case -9:
        return 7;
    case -10:
        return 8;
    case -11:
        return 9;
    case -12:
    case -21:
        return 10;
    case -13:
    case -14:
    case -15:
    case -16:
    case -17:
    case -18:
        return 11;
    case -19:
        return 12;
    case -20:
        return 13;
    case -22:
        return 14;
    default:
        return -1;
    }
}

void ApplySizeLimits()
{
    hostwin::WindowSetSizeLimits(g_WindowHandle, MainWindow.minWidth, MainWindow.minHeight,
                                 MainWindow.maxWidth, MainWindow.maxHeight);
}

int32_t StoreLimit(int32_t* field, int32_t v)
{
    *field = v > 0 ? v : -1;
    ApplySizeLimits();
    return v;
}

void DispatchHostMessage(const hostwin::HostMessage& m, void* context)
{
    bool* quit = static_cast<bool*>(context);
    if (*quit) return; // the rest stays unhandled once WM_QUIT is seen
    if (m.message == WM_QUIT)
    {
        *quit = true;
        return;
    }
    Window_Proc(g_WindowHandle, m.message, m.wparam, m.lparam);
    if (s_quitPosted) *quit = true;
}
} // namespace

void Window_SetInputHooks(const WindowInputHooks& hooks)
{
    // The pause event has its own owner: a hook set without one keeps the one installed.
    void (*pauseEvent)() = s_hooks.pauseEvent;
    s_hooks = hooks;
    if (!s_hooks.pauseEvent) s_hooks.pauseEvent = pauseEvent;
}

void Window_SetPauseEventHook(void (*pauseEvent)())
{
    s_hooks.pauseEvent = pauseEvent;
}

// ---- Creation -----------------------------------------------------------------------------------

void Window_Create(int32_t width, int32_t height)
{
    if (s_hooks.createGamepadSlots) s_hooks.createGamepadSlots();
    const uint32_t flags = GameInfo.flags;
    const bool keepAspect = (flags & GAMEINFO_FLAG_KEEP_ASPECT) != 0;
    const bool borderless = (flags & GAMEINFO_FLAG_BORDERLESS) != 0;
    // A size from the game data that is not positive cannot make a window.
    width = std::max<int32_t>(width, 1);
    height = std::max<int32_t>(height, 1);
    const int32_t gameWidth = width, gameHeight = height;

    bool video = hostwin::VideoInit();
    int sw = 0, sh = 0;
    if (video) hostwin::ScreenGetSize(&sw, &sh);
    if (sw > 0 && sh > 0)
    {
        if (width > sw)
        {
            if (keepAspect)
                height = static_cast<int32_t>(static_cast<float>(sw) / static_cast<float>(width) *
                                              static_cast<float>(height));
            width = sw;
        }
        int32_t usable = sh - (borderless ? 0 : 2 * FRAME_HEIGHT + CAPTION_HEIGHT);
        if (height > usable && usable > 0)
        {
            if (keepAspect)
                width = static_cast<int32_t>(static_cast<float>(usable) / static_cast<float>(height) *
                                             static_cast<float>(width));
            height = usable;
        }
        width = std::max<int32_t>(width, 1);
        height = std::max<int32_t>(height, 1);
    }
    MainWindow.requestedWidth = MainWindow.outerWidth = width;
    MainWindow.requestedHeight = MainWindow.outerHeight = height;
    g_WindowHandle = nullptr;
    MainWindow.borderless = borderless;
    MainWindow.sizeable = (flags & GAMEINFO_FLAG_SIZEABLE) != 0;
    const bool startFullscreen = (flags & GAMEINFO_FLAG_FULLSCREEN) != 0;
    if (startFullscreen)
    {
        MainWindow.savedWindowedWidth = gameWidth;
        MainWindow.savedWindowedHeight = gameHeight;
    }
    MainWindow.baseWidth = gameWidth;
    MainWindow.baseHeight = gameHeight;

    // Window positions are those of the client area, so the frame adds nothing here.
    StartupConsole->Printf("AdjustWindowRectEx\n");
    int32_t x = (sw - MainWindow.outerWidth) / 2, y = (sh - MainWindow.outerHeight) / 2;
    StartupConsole->Printf("RegisterClassEx\n");
    StartupConsole->Printf("CreateWindowEx\n");
    SDL_Window* window =
        video ? hostwin::WindowCreateStyled("", x, y, MainWindow.outerWidth, MainWindow.outerHeight,
                                            borderless || startFullscreen, MainWindow.sizeable,
                                            GR_Display_DrawsInWindow())
              : nullptr;
    if (!window)
    {
        ReleaseConsole->Printf("Failed to create mainwindow\n");
        if (video) hostwin::VideoQuit();
        return;
    }
    g_WindowHandle = window;
    s_windowThread = std::this_thread::get_id();
    // The spin at the end of the precise sleep handles the window's messages meanwhile.
    Timing_SetMessagePump(ProcessMessages);
    const char* name = GameInfo.displayName;
    Window_SetCaption(name && *name ? name : DEFAULT_CAPTION);
    ApplySizeLimits();

    if ((flags & GAMEINFO_FLAG_SHOW_CURSOR) && GameOptions.showCursor)
    {
        MainWindow.cursorSlot = 0;
        MainWindow.cursorValue = 0;
    }
    else
    {
        MainWindow.cursorSlot = -1;
        MainWindow.cursorValue = -1;
    }
    hostwin::CursorShowSlot(MainWindow.cursorSlot);
    if (s_hooks.initGamepads) s_hooks.initGamepads();
}

void Window_Destroy(SDL_Window* hwnd)
{
    if (!hwnd) return;
    hostwin::CursorRelease();
    hostwin::WindowDestroy(hwnd);
    if (hwnd == g_WindowHandle)
    {
        g_WindowHandle = nullptr;
        Timing_SetMessagePump(nullptr);
        hostwin::VideoQuit();
    }
}

// ---- The window procedure ----------------------------------------------------------------------

WindowResult Window_DefProc(SDL_Window* hwnd, uint32_t message, WindowWParam wparam, WindowLParam lparam)
{
    (void)lparam;
    switch (message)
    {
    case WM_SYSKEYDOWN:
        // The system's Alt+F4 closes the window.
        if (static_cast<int32_t>(wparam) == VK_F4) return Window_Proc(hwnd, WM_CLOSE, 0, 0);
        return 0;
    case WM_SYSCHAR:
        // Alt+Enter becomes the system's keyboard-menu command with the key.
        if (wparam == VK_RETURN) return Window_Proc(hwnd, WM_SYSCOMMAND, SC_KEYMENU, VK_RETURN);
        return 0;
    default:
        return 0;
    }
}

WindowResult Window_Proc(SDL_Window* hwnd, uint32_t message, WindowWParam wparam, WindowLParam lparam)
{
    switch (message)
    {
    case WM_DESTROY:
        Window_PostQuit();
        break;
    case WM_CLOSE:
        Window_PostQuit();
        return 0;
    case WM_SIZE:
        if (MainWindow.inSizeDrag || Window_GetFullscreen() ||
            (wparam != SIZE_RESTORED && wparam != SIZE_MAXIMIZED) || g_Display.resizing)
            break;
        if (MainWindow.skipNextSize)
        {
            MainWindow.skipNextSize = false;
            break;
        }
        {
            int32_t w = LowWord(lparam), h = HighWord(lparam);
            if (w != 0 && h != 0)
                RequestDisplayChange(w, h);
            else
                RequestDisplayChange(-1, -1);
        }
        break;
    case WM_ACTIVATE:
        if ((wparam & 0xFFFF) == WA_INACTIVE && lparam == 0 && s_hooks.pauseEvent) s_hooks.pauseEvent();
        if (Window_GetFullscreen())
        {
            if ((wparam & 0xFFFF) != 0)
                hostwin::WindowRestore(hwnd);
            else
                hostwin::WindowMinimize(hwnd);
        }
        break;
    case WM_SETFOCUS:
        g_WindowActive = true;
        return 0;
    case WM_KILLFOCUS:
        g_WindowActive = false;
        return 0;
    case WM_ACTIVATEAPP:
        IO_ClearKeyboard();
        IO_ClearMouseDevice(0);
        g_WindowActive = wparam != 0;
        break;
    case WM_SETCURSOR:
        if (LowWord(lparam) == HTCLIENT)
        {
            hostwin::CursorShowSlot(GameOptions.showCursor ? MainWindow.cursorSlot : -1);
            return 1;
        }
        break;
    case WM_NCACTIVATE:
        if (!g_WindowActive && wparam == 1) g_WindowActive = true;
        if (Window_GetFullscreen() && !g_Display.fullscreenActive)
        {
            DebugConsole->Printf("Trying to reset display as we're not in fullscreen\n");
            g_DisplayResetCountdown = WINDOW_RESIZE_FRAMES;
        }
        break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    {
        const int32_t key = static_cast<int32_t>(wparam);
        const bool repeat = (static_cast<uint32_t>(lparam) & KEYDATA_REPEAT) != 0;
        const bool extended = (static_cast<uint32_t>(lparam) & KEYDATA_EXTENDED) != 0;
        if (message == WM_SYSKEYDOWN && key == VK_F4)
        {
            if (!Runner.childGameFlag) return Window_DefProc(hwnd, message, wparam, lparam);
            Game_EndDirect(0, nullptr);
        }
        ReportKey(true, key, extended, repeat);
        return 0;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP:
        ReportKey(false, static_cast<int32_t>(wparam),
                  (static_cast<uint32_t>(lparam) & KEYDATA_EXTENDED) != 0, false);
        return 0;
    case WM_CHAR:
        IO_OnChar(static_cast<int>(wparam & 0xFFFF));
        return 0;
    case WM_SYSCOMMAND:
        if ((wparam & 0xFFF0) == SC_KEYMENU && lparam == VK_RETURN && GameOptions.altEnterFullScreen)
            Window_SetFullscreen(!Window_GetFullscreen());
        break;
    case WM_MOUSEMOVE:
        MainWindow.lastMouseX = SignedLow(lparam);
        MainWindow.lastMouseY = SignedHigh(lparam);
        IO_OnMouseMove(MainWindow.lastMouseX, MainWindow.lastMouseY);
        break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    {
        int button = message == WM_LBUTTONDOWN ? 1 : message == WM_RBUTTONDOWN ? 2 : 3;
        if (++MainWindow.captureCount == 1) hostwin::MouseCapture(true);
        // Both halves are signed: a captured mouse left of or above the window is negative.
        IO_OnMouseDown(button, SignedLow(lparam), SignedHigh(lparam));
        break;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
    case WM_NCLBUTTONUP:
    case WM_NCRBUTTONUP:
    case WM_NCMBUTTONUP:
    {
        int button = (message == WM_LBUTTONUP || message == WM_NCLBUTTONUP)   ? 1
                     : (message == WM_RBUTTONUP || message == WM_NCRBUTTONUP) ? 2
                                                                              : 3;
        if (--MainWindow.captureCount <= 0)
        {
            MainWindow.captureCount = 0;
            hostwin::MouseCapture(false);
        }
        IO_OnMouseUp(button, SignedLow(lparam), SignedHigh(lparam));
        break;
    }
    case WM_MOUSEWHEEL:
    {
        int32_t delta = static_cast<int16_t>(static_cast<uint16_t>((wparam >> 16) & 0xFFFF));
        if (delta > 0)
            IO_OnWheelUp();
        else if (delta < 0)
            IO_OnWheelDown();
        return delta == 0 ? 1 : 0;
    }
    case WM_SIZING:
        MainWindow.inSizeDrag = true;
        return 0;
    case WM_EXITSIZEMOVE:
        if (MainWindow.inSizeDrag)
        {
            MainWindow.inSizeDrag = false;
            RequestDisplayChange(std::max(Window_GetClientWidth(), 1), std::max(Window_GetClientHeight(), 1));
        }
        return 0;
    case WM_DEVICECHANGE:
        if (s_hooks.devicesChanged) s_hooks.devicesChanged();
        break;
    default:
        break;
    }
    return Window_DefProc(hwnd, message, wparam, lparam);
}

// ---- The pump ----------------------------------------------------------------------------------

void Window_PostQuit()
{
    s_quitPosted = true;
}
bool Window_QuitPosted()
{
    return s_quitPosted;
}
void Window_ResetQuit()
{
    s_quitPosted = false;
}

bool Window_PumpMessages()
{
    if (g_WindowHandle && std::this_thread::get_id() != s_windowThread) return false;
    bool quit = s_quitPosted;
    if (!quit) hostwin::PollMessages(DispatchHostMessage, &quit);
    return quit || s_quitPosted;
}

void ProcessMessages()
{
    if (g_WindowHandle && std::this_thread::get_id() != s_windowThread) return;
    if (Window_PumpMessages())
    {
        Runner.runningFlag = false;
        Runner.quitReceived = true;
    }
}

// ---- Operations --------------------------------------------------------------------------------

bool Window_GetFullscreen()
{
    return g_Display.fullscreenRequested;
}

void Window_SetFullscreen(bool on)
{
    if (on == Window_GetFullscreen()) return;
    if (on)
    {
        // The display's remembered windowed size: leaving fullscreen gives the window this size
        // and its windowed style back.
        MainWindow.savedWindowedWidth = g_Display.rememberedWidth = g_Display.backWidth;
        MainWindow.savedWindowedHeight = g_Display.rememberedHeight = g_Display.backHeight;
    }
    GR_Display_SetFullscreenRequest(on);
    g_Display.fullscreenActive = on;
    g_DisplayResetCountdown = 1;
}

int32_t Window_GetClientWidth()
{
    int32_t w = 0, h = 0;
    if (!ClientSize(&w, &h))
    {
        DebugConsole->Printf("GetClientRect failed (%d)\n", 0); // no window
        return 0;
    }
    return w;
}

int32_t Window_GetClientHeight()
{
    int32_t w = 0, h = 0;
    return ClientSize(&w, &h) ? h : 0;
}

int32_t Window_GetX()
{
    int x = 0, y = 0;
    hostwin::WindowGetClientPosition(g_WindowHandle, &x, &y);
    return x;
}

int32_t Window_GetY()
{
    int x = 0, y = 0;
    hostwin::WindowGetClientPosition(g_WindowHandle, &x, &y);
    return y;
}

void Window_SetPosition(int32_t x, int32_t y)
{
    if (Window_GetFullscreen()) return;
    // Window positions are those of the client area: (x, y) is where its corner lands.
    hostwin::WindowSetPosition(g_WindowHandle, x, y);
}

void Window_SetSize(int32_t w, int32_t h)
{
    if (w <= 0 || h <= 0) return;
    g_WindowRequestWidth = w;
    g_WindowRequestHeight = h;
    int32_t cw = 0, ch = 0;
    bool known = ClientSize(&cw, &ch);
    if ((known && cw == w && ch == h) || Window_GetFullscreen()) return;
    if (g_DisplayResetCountdown != 1 && g_DisplayResetCountdown <= WINDOW_RESIZE_FRAMES)
        g_DisplayResetCountdown = WINDOW_RESIZE_FRAMES;
}

void Window_SetRectangle(int32_t x, int32_t y, int32_t w, int32_t h)
{
    Window_SetPosition(x, y);
    Window_SetSize(w, h);
    MainWindow.alreadySized = true;
}

void Window_Center()
{
    if (Window_GetFullscreen()) return;
    int32_t ow = 0, oh = 0;
    if (!ClientSize(&ow, &oh)) return;
    hostwin::WindowSetPosition(g_WindowHandle, (Display_GetWidth() - ow) / 2, (Display_GetHeight() - oh) / 2);
}

int32_t Window_SetMinWidth(int32_t v)
{
    return StoreLimit(&MainWindow.minWidth, v);
}
int32_t Window_SetMaxWidth(int32_t v)
{
    return StoreLimit(&MainWindow.maxWidth, v);
}
int32_t Window_SetMinHeight(int32_t v)
{
    return StoreLimit(&MainWindow.minHeight, v);
}
int32_t Window_SetMaxHeight(int32_t v)
{
    return StoreLimit(&MainWindow.maxHeight, v);
}

const char* Window_GetCaption()
{
    return MainWindow.caption ? MainWindow.caption : "";
}

void Window_SetCaption(const char* text)
{
    if (!text) text = "";
    size_t n = std::strlen(text);
    char* copy =
        static_cast<char*>(MemoryManager::Alloc(n + 1, "Files\\Graphics\\Graphics_Window", 938, false));
    std::memcpy(copy, text, n + 1);
    char* previous = MainWindow.caption;
    MainWindow.caption = copy;
    if (previous) MemoryManager::Free(previous);
    hostwin::WindowSetTitle(g_WindowHandle, MainWindow.caption);
}

void Window_SetCaptionUnforced(const char* text)
{
    Window_SetCaption(text);
}

void Window_SetColour(uint32_t colour)
{
    MainWindow.backgroundColour = (colour & 0xFFFFFFu) | 0xFF000000u;
}
uint32_t Window_GetColour()
{
    return MainWindow.backgroundColour & 0xFFFFFFu;
}

void Window_SetCursor(int32_t value)
{
    MainWindow.cursorValue = value;
    int32_t slot = CursorSlot(value);
    if (value > 0 || slot < 0) return;
    if (GameOptions.showCursor)
    {
        MainWindow.cursorSlot = slot;
        hostwin::CursorShowSlot(slot);
    }
    else
    {
        // With the display-cursor option off the client area shows no cursor. The host sends
        // no cursor query (WM_SETCURSOR) when the pointer moves, so the cursor is hidden here.
        hostwin::CursorShowSlot(-1);
    }
}

int32_t Window_GetCursor()
{
    return MainWindow.cursorValue;
}

void Window_SetMousePosition(int32_t x, int32_t y)
{
    if (g_WindowActive) hostwin::MouseWarp(g_WindowHandle, x, y);
}

int32_t Window_GetMouseX()
{
    return InputState.mouseWindowX;
}
int32_t Window_GetMouseY()
{
    return InputState.mouseWindowY;
}
int32_t Window_GetBaseWidth()
{
    return MainWindow.baseWidth;
}
int32_t Window_GetBaseHeight()
{
    return MainWindow.baseHeight;
}

int32_t Window_GetVisibleRects(double x1, double y1, double x2, double y2, double** out)
{
    *out = nullptr;
    int count = hostwin::DisplayCount();
    if (count <= 0) return 0;
    double* block = static_cast<double*>(MemoryManager::Alloc(
        static_cast<size_t>(count) * 64, "Files\\Graphics\\Win32\\Graphics_WindowM", 373, true));
    for (int i = 0; i < count; ++i)
    {
        double* r = block + i * 8;
        int x = 0, y = 0, w = 0, h = 0;
        if (!hostwin::DisplayBounds(i, &x, &y, &w, &h)) continue;
        const double left = x, top = y, right = static_cast<double>(x) + w,
                     bottom = static_cast<double>(y) + h;
        r[4] = left;
        r[5] = top;
        r[6] = right;
        r[7] = bottom;
        if (x2 > left && right > x1 && y2 > top && bottom > y1)
        {
            r[0] = std::max(x1, left);
            r[1] = std::max(y1, top);
            r[2] = std::min(x2, right);
            r[3] = std::min(y2, bottom);
        }
    }
    *out = block;
    return count;
}

void Window_ApplyStyle(bool fullscreen)
{
    hostwin::WindowSetFullscreenStyle(g_WindowHandle, fullscreen);
}

void Window_Reset()
{
    s_quitPosted = false;
    if (MainWindow.caption) MemoryManager::Free(MainWindow.caption);
    MainWindow = MainWindowRecord{};
    Timing_SetMessagePump(nullptr);
    g_WindowHandle = nullptr;
    s_windowThread = std::thread::id{};
    g_WindowActive = true;
    g_WindowRequestWidth = g_WindowRequestHeight = -1;
    g_CameraMode = false;
    g_TextureInterpolation = false;
}
