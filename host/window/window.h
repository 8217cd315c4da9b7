// Window layer: the game window over SDL2 (created hidden, able to carry a GL context), its
// placement and styles, the screen and display mode, the cursor and the message pump.
#pragma once

struct SDL_Window;

namespace hostwin
{

// SDL's video subsystem, counted: every successful Init needs one Quit.
bool VideoInit();
void VideoQuit();

// A hidden window with the client size; null when no window can be made.
SDL_Window* WindowCreate(const char* title, int width, int height);
void WindowDestroy(SDL_Window* window);
void WindowShow(SDL_Window* window);
// Client rectangle in screen coordinates.
bool WindowGetRect(SDL_Window* window, int* x, int* y, int* width, int* height);
void WindowSetRect(SDL_Window* window, int x, int y, int width, int height);
// Fullscreen style: borderless over the whole screen; windowed style: a framed window.
void WindowSetFullscreenStyle(SDL_Window* window, bool fullscreen);
bool WindowHasFocus(SDL_Window* window);
int WindowDisplayIndex(SDL_Window* window); // -1 when unknown

// The primary screen's size (falls back to 0 x 0 when there is no display).
void ScreenGetSize(int* width, int* height);
// Current mode of a display: bits per stored pixel (32 for 8-bit red, green and blue, 16 for
// 5-6-5) and refresh rate (false when unknown).
bool DisplayGetMode(int display, int* bits, int* hz);

bool CursorGetPosition(int* x, int* y); // global position
void CursorSetPosition(SDL_Window* window, int x, int y);

// Handles every pending event; returns true when a quit was asked for.
bool PumpEvents();

} // namespace hostwin
