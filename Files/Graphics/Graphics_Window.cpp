// The main window: the posted quit request, the window handle and its message pump.
#include "Files/Graphics/Graphics_Window.h"

#include <atomic>

#include "host/window/window.h"

namespace
{
std::atomic<bool> s_quitPosted{false};
}

SDL_Window* g_WindowHandle = nullptr;
int32_t (*Window_GetMouseRoomX)(int32_t device) = nullptr;
int32_t (*Window_GetMouseRoomY)(int32_t device) = nullptr;
bool g_WindowActive = true;
int32_t g_WindowRequestWidth = -1;
int32_t g_WindowRequestHeight = -1;
bool g_CameraMode = false;
bool g_TextureInterpolation = false;

void Window_PostQuit() { s_quitPosted = true; }
bool Window_QuitPosted() { return s_quitPosted; }
void Window_ResetQuit() { s_quitPosted = false; }

void ProcessMessages()
{
    if (hostwin::PumpEvents())
        Window_PostQuit();
    if (g_WindowHandle)
        g_WindowActive = hostwin::WindowHasFocus(g_WindowHandle);
}

void Window_ApplyStyle(bool fullscreen) { hostwin::WindowSetFullscreenStyle(g_WindowHandle, fullscreen); }

void Window_Reset()
{
    s_quitPosted = false;
    g_WindowHandle = nullptr;
    g_WindowActive = true;
    g_WindowRequestWidth = g_WindowRequestHeight = -1;
    g_CameraMode = false;
    g_TextureInterpolation = false;
}
