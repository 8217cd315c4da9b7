// Window layer: the game window over SDL2 (created hidden, able to carry a GL context), its
// placement and styles, the screen and display mode, the cursor and the message pump.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/window/window_messages.h"

struct SDL_Window;
union SDL_Event;

namespace hostwin
{

// SDL's video subsystem, counted: every successful Init needs one Quit.
bool VideoInit();
void VideoQuit();

// Keeps what the GL driver loads while the guard lives (EGL, the driver and its shader
// compiler, loaded with the first OpenGL window or context and unloaded with the last) loaded
// for the rest of the process. Without it a process that opens and closes its windows many
// times maps the driver again each time, which is slow and, after about a thousand loads
// under the address sanitizer, corrupts the sanitizer's per-thread state.
class DriverLibrariesKept
{
public:
    DriverLibrariesKept();
    ~DriverLibrariesKept();
    DriverLibrariesKept(const DriverLibrariesKept&) = delete;
    DriverLibrariesKept& operator=(const DriverLibrariesKept&) = delete;

private:
    std::vector<std::string> m_before;
};

// The pixel format and context settings every window with a GL surface is made with. A
// window takes its format when it is created and the graphics context can only draw into a
// window of its own format, so the window layer and the device both set these first.
void SetGLPixelFormat();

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


// ---- Styled windows, placement and limits -----------------------------------------------

// A hidden window whose client area has the size, at (x, y) of the screen (client corner);
// borderless and sizeable choose the windowed style; glSurface gives it the GL surface a GL
// device draws into. Null when no window can be made.
SDL_Window* WindowCreateStyled(const char* title, int x, int y, int width, int height, bool borderless,
                               bool sizeable, bool glSurface = true);
void WindowSetTitle(SDL_Window* window, const char* utf8);
bool WindowGetClientSize(SDL_Window* window, int* width, int* height);
bool WindowGetClientPosition(SDL_Window* window, int* x, int* y);
void WindowSetPosition(SDL_Window* window, int x, int y);
// Client size limits for resizing by the user; 0 or less is no limit.
void WindowSetSizeLimits(SDL_Window* window, int minWidth, int minHeight, int maxWidth, int maxHeight);
void WindowMinimize(SDL_Window* window);
void WindowRestore(SDL_Window* window);
// Keeps the mouse reported to the window while a button is held outside it.
void MouseCapture(bool on);
// Moves the pointer to a client position of the window.
void MouseWarp(SDL_Window* window, int x, int y);

// The system cursors in the window's slot order: 0 arrow, 1 none, 2 cross, 3 I-beam,
// 4 size NE-SW, 5 size N-S, 6 size NW-SE, 7 size W-E, 8 up arrow, 9 wait, 10 hand, 11 no,
// 12 app starting, 13 help, 14 size all. Slot 1 or an out-of-range slot hides the cursor.
void CursorShowSlot(int slot);
// Frees the system cursors (at window destruction).
void CursorRelease();

// Displays: their count and desktop rectangles (false for an index without one).
int DisplayCount();
bool DisplayBounds(int display, int* x, int* y, int* width, int* height);
// The first display's horizontal and vertical dots per inch; false when the system has no answer.
bool DisplayGetDPI(float* x, float* y);

// ---- Messages ---------------------------------------------------------------------------

struct HostMessage
{
    uint32_t message;
    WindowWParam wparam;
    WindowLParam lparam;
};
constexpr int HOST_MESSAGES_PER_EVENT = 32;

// The messages one SDL event becomes (at most HOST_MESSAGES_PER_EVENT; fewer when out is
// smaller): keys as virtual-key messages with their key data, typed text as one WM_CHAR per
// UTF-16 unit, mouse moves and buttons with signed 16-bit client positions, the wheel,
// focus, size, close and device changes. Returns the count written.
int TranslateEvent(const SDL_Event& event, HostMessage* out, int max);
// The virtual-key code and extended-key flag of an SDL key (0 when it has none).
int KeyToVirtualKey(int scancode, int keycode, bool numLock, bool* extended);
// Takes every pending SDL event and hands its messages to the sink in order; a size change
// that the program itself made (WindowSetRect) is not reported back. Nothing without video.
void PollMessages(void (*sink)(const HostMessage& message, void* context), void* context);
// A filter that PollMessages shows every event first; the events it takes (true) are not
// translated. Null: none.
using EventFilter = bool (*)(const SDL_Event& event);
void SetEventFilter(EventFilter filter);

// ---- Dialogs and clipboard ---------------------------------------------------------------

// Whether dialogs can be shown: the video subsystem is running on a real display (not the
// offscreen or dummy driver).
bool HasDisplay();
// A modal message box with up to 8 buttons; returns the index of the button pressed, count
// when the box was closed without one, or -1 when no box can be shown.
int ShowMessageBox(const char* title, const char* text, const char* const* buttons, int count);
// Text on the clipboard; false when there is no clipboard (no display).
bool ClipboardSetText(const char* utf8);
// Whether the clipboard holds text, and that text (false, "" when there is none or no
// clipboard).
bool ClipboardHasText();
bool ClipboardGetText(std::string* utf8);
// Shows the window and raises it above the others (it stays an ordinary window).
void WindowBringToFront(SDL_Window* window);

} // namespace hostwin
