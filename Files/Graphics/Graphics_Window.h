// The main window: its state, the window procedure that turns window messages into input and
// display requests, the window operations of the window built-ins, and the message pump.
//
// Window messages use the classic desktop message numbering (ids, wparam and lparam packing)
// so that the procedure, the input layer and game code agree on key codes and positions: the
// host window layer turns each SDL event into such messages (host/window/window.h).
#pragma once

#include <cstdint>

#include "host/window/window_messages.h"

struct SDL_Window;

// The main window's state.
struct MainWindowRecord
{
    bool borderless = false, sizeable = false; // the windowed style
    int32_t requestedWidth = 640, requestedHeight = 480;
    int32_t outerWidth = 640, outerHeight = 480;
    int32_t baseWidth = 640, baseHeight = 480; // the game's design size
    int32_t savedWindowedWidth = -1, savedWindowedHeight = -1;
    // Fullscreen wanted and fullscreen reached are the display's (g_Display.fullscreenRequested
    // and fullscreenActive), which the display change reads and clears.
    int32_t minWidth = -1, maxWidth = -1, minHeight = -1, maxHeight = -1;
    uint32_t backgroundColour = 0xFF000000u;
    char* caption = nullptr; // owned; null means the empty text
    int32_t cursorValue = 0; // the last cr_* value set
    int32_t cursorSlot =
        -1; // the system cursor shown over the client area (hostwin::CursorShowSlot); -1 none
    bool alreadySized = false; // the window already has the size of the pending display change
    bool inSizeDrag = false;
    bool skipNextSize = true;
    int32_t captureCount = 0;
    int32_t lastMouseX = 0, lastMouseY = 0; // client position of the last mouse move
};
extern MainWindowRecord MainWindow;

// The game window (null until it is made, and in tests without a window).
extern SDL_Window* g_WindowHandle;
// Keyboard focus of the window (set by focus messages; read by the frame loop and the
// mouse-position setter).
extern bool g_WindowActive;
// Pending client-size request of the display change: -1 / -1 when none.
extern int32_t g_WindowRequestWidth;
extern int32_t g_WindowRequestHeight;
// Whether the window counts as visible: true from the start and never cleared; the mouse
// pass runs only while it is set.
extern bool Window_Visible;
// Camera mode: the game data declares the camera-and-layer format (header version >= 2).
extern bool g_CameraMode;
// The game option "interpolate colours between pixels".
extern bool g_TextureInterpolation;
// The display-change countdown (g_DisplayResetCountdown of the display module) is set to this
// many frames when a resize settles.
constexpr int32_t WINDOW_RESIZE_FRAMES = 10;

// Creates the window with the game's client size (read from the general information for
// its flags and caption). Without a display the record is set up and no window is made.
void Window_Create(int32_t width, int32_t height);
// The window procedure: handles one message and returns its result.
WindowResult Window_Proc(SDL_Window* hwnd, uint32_t message, WindowWParam wparam, WindowLParam lparam);
// What a message not handled by the procedure does (closing on the system F4, Alt+Enter's
// system command).
WindowResult Window_DefProc(SDL_Window* hwnd, uint32_t message, WindowWParam wparam, WindowLParam lparam);
// Destroys the window (at shutdown); the handle becomes null.
void Window_Destroy(SDL_Window* hwnd);

// Turns every pending SDL event into window messages for Window_Proc. Returns true when
// WM_QUIT was seen (a quit posted with Window_PostQuit, or the system asking to quit); the
// caller ends the main loop then. Pumps nothing on a thread other than the one that made the
// window.
bool Window_PumpMessages();
// The message pump of the main loop: Window_PumpMessages, and on WM_QUIT the running flag is
// cleared and quitReceived set.
void ProcessMessages();

// Posts WM_QUIT: the message pump ends the main loop when it sees it.
void Window_PostQuit();
bool Window_QuitPosted();
void Window_ResetQuit();

// Window operations.
bool Window_GetFullscreen();
void Window_SetFullscreen(bool on);
int32_t Window_GetClientWidth();
int32_t Window_GetClientHeight();
int32_t Window_GetX();
int32_t Window_GetY();
void Window_SetPosition(int32_t x, int32_t y);
void Window_SetSize(int32_t w, int32_t h);
void Window_SetRectangle(int32_t x, int32_t y, int32_t w, int32_t h);
void Window_Center();
int32_t Window_SetMinWidth(int32_t v);
int32_t Window_SetMaxWidth(int32_t v);
int32_t Window_SetMinHeight(int32_t v);
int32_t Window_SetMaxHeight(int32_t v);
const char* Window_GetCaption(); // never null
void Window_SetCaption(const char* text);
// The caption set by compiled game code and window_set_caption: Window_SetCaption.
void Window_SetCaptionUnforced(const char* text);
void Window_SetColour(uint32_t colour);
uint32_t Window_GetColour();
void Window_SetCursor(int32_t value);
int32_t Window_GetCursor();
void Window_SetMousePosition(int32_t x, int32_t y);
int32_t Window_GetMouseX(); // device 0 in client pixels, as the input layer last refreshed it
int32_t Window_GetMouseY();
int32_t Window_GetBaseWidth();
int32_t Window_GetBaseHeight();
// Fills *out with count records of 8 doubles (the given rectangle clipped to each display,
// then the display's rectangle) in a block from the memory manager (MemoryManager::Free);
// returns the number of displays (0 and a null block when there are none).
int32_t Window_GetVisibleRects(double x1, double y1, double x2, double y2, double** out);

// Applies the fullscreen or the windowed style to the window (the display change).
void Window_ApplyStyle(bool fullscreen);

// Services of the input layer that the window calls; null until that layer installs them.
struct WindowInputHooks
{
    void (*createGamepadSlots)(); // at window creation
    void (*initGamepads)();       // after the window is made
    void (*pauseEvent)();         // another program's window took over
    void (*devicesChanged)();     // a device was plugged in or out
};
void Window_SetInputHooks(const WindowInputHooks& hooks);

// Back to the start state (no window, no request, flags clear).
void Window_Reset();

// A pointer device's position in room coordinates, installed by the pointer-coordinate
// code; null until it exists (mouse_x and mouse_y read 0 meanwhile).
extern int32_t (*Window_GetMouseRoomX)(int32_t device);
extern int32_t (*Window_GetMouseRoomY)(int32_t device);
