// Window layer over SDL2.
#include "host/window/window.h"

#include <SDL2/SDL.h>

namespace hostwin
{

bool VideoInit() { return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0; }
void VideoQuit() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

SDL_Window* WindowCreate(const char* title, int width, int height)
{
    return SDL_CreateWindow(title ? title : "", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width > 0 ? width : 1,
                            height > 0 ? height : 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
}

void WindowDestroy(SDL_Window* window)
{
    if (window)
        SDL_DestroyWindow(window);
}

void WindowShow(SDL_Window* window)
{
    if (window)
        SDL_ShowWindow(window);
}

bool WindowGetRect(SDL_Window* window, int* x, int* y, int* width, int* height)
{
    if (!window)
        return false;
    SDL_GetWindowPosition(window, x, y);
    SDL_GetWindowSize(window, width, height);
    return true;
}

void WindowSetRect(SDL_Window* window, int x, int y, int width, int height)
{
    if (!window)
        return;
    SDL_SetWindowSize(window, width, height);
    SDL_SetWindowPosition(window, x, y);
}

void WindowSetFullscreenStyle(SDL_Window* window, bool fullscreen)
{
    if (window)
        SDL_SetWindowBordered(window, fullscreen ? SDL_FALSE : SDL_TRUE);
}

bool WindowHasFocus(SDL_Window* window)
{
    return window && (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

int WindowDisplayIndex(SDL_Window* window) { return window ? SDL_GetWindowDisplayIndex(window) : -1; }

void ScreenGetSize(int* width, int* height)
{
    SDL_Rect r{0, 0, 0, 0};
    if (SDL_GetDisplayBounds(0, &r) != 0)
        r.w = r.h = 0;
    *width = r.w;
    *height = r.h;
}

bool DisplayGetMode(int display, int* bits, int* hz)
{
    SDL_DisplayMode mode;
    if (SDL_GetCurrentDisplayMode(display, &mode) != 0)
        return false;
    if (bits)
        *bits = static_cast<int>(SDL_BYTESPERPIXEL(mode.format)) * 8; // storage bits: 24-bit colour is 32
    if (hz)
        *hz = mode.refresh_rate;
    return true;
}

bool CursorGetPosition(int* x, int* y)
{
    SDL_GetGlobalMouseState(x, y);
    return true;
}

void CursorSetPosition(SDL_Window* window, int x, int y)
{
    if (window)
        SDL_WarpMouseGlobal(x, y);
}

bool PumpEvents()
{
    bool quit = false;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return false;
    SDL_Event e;
    while (SDL_PollEvent(&e))
        if (e.type == SDL_QUIT)
            quit = true;
    return quit;
}

} // namespace hostwin
