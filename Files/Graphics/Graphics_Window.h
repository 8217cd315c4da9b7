// The main window: what other modules ask of it (the least the display needs until the
// window module itself is built: handle, message pump, active flag, size request, styles).
#pragma once

#include <cstdint>

struct SDL_Window;

// Posts WM_QUIT to the main window: the message pump ends the main loop when it sees it.
void Window_PostQuit();
bool Window_QuitPosted();
void Window_ResetQuit();

// The game window (null until it is made, and in tests without a window).
extern SDL_Window* g_WindowHandle;
// Set while the application window is active (has the input focus).
extern bool g_WindowActive;
// Pending window size request: -1 / -1 when none.
extern int32_t g_WindowRequestWidth;
extern int32_t g_WindowRequestHeight;
// Camera mode: the game data declares the camera-and-layer format (header version >= 2).
extern bool g_CameraMode;
// The game option "interpolate colours between pixels".
extern bool g_TextureInterpolation;

// Pumps all pending window messages; a quit request posts the quit.
void ProcessMessages();
// Applies the fullscreen or the windowed style to the window.
void Window_ApplyStyle(bool fullscreen);

// Back to the start state (no window, no request, flags clear).
void Window_Reset();

// A pointer device's position in room coordinates, installed by the pointer-coordinate
// code; null until it exists (mouse_x and mouse_y read 0 meanwhile).
extern int32_t (*Window_GetMouseRoomX)(int32_t device);
extern int32_t (*Window_GetMouseRoomY)(int32_t device);
