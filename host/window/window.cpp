// Window layer over SDL2.
#include "host/window/window.h"

#include <SDL2/SDL.h>

#include "host/os/os_library.h"

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace
{
// A client size that the program itself set and whose size-change event is still due.
int s_ownWidth = -1, s_ownHeight = -1;
// One cached cursor for each slot, made on first use by CursorShowSlot and freed by CursorRelease;
// null means not made yet.
SDL_Cursor* s_cursors[15] = {};
hostwin::EventFilter s_eventFilter = nullptr;

// Remembers one pending size only, so a later call replaces an earlier one. PollMessages puts it
// back to -1 when the matching event arrives.
void NoteOwnSize(int width, int height)
{
    s_ownWidth = width;
    s_ownHeight = height;
}

// The file names of the shared libraries loaded now, sorted.
std::vector<std::string> LoadedLibraries()
{
    std::vector<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) -> int
        {
            if (info->dlpi_name && info->dlpi_name[0])
                static_cast<std::vector<std::string>*>(out)->emplace_back(info->dlpi_name);
            return 0;
        },
        &names);
    // The binary_search in the DriverLibrariesKept destructor needs this order.
    std::sort(names.begin(), names.end());
    return names;
}
} // namespace

namespace hostwin
{

// The snapshot is the destructor's baseline: whatever is loaded then but absent here gets pinned.
// The guard must therefore be constructed before the call that may load the driver.
DriverLibrariesKept::DriverLibrariesKept()
    : m_before(LoadedLibraries())
{
}

// RTLD_NOLOAD makes dlopen succeed only for a library that is still loaded, so this raises its
// count without loading anything. Libraries pinned by an earlier guard are already in the new
// snapshot and gain no further reference.
DriverLibrariesKept::~DriverLibrariesKept()
{
    // One more reference on each library loaded meanwhile; it is never given back.
    for (const std::string& name : LoadedLibraries())
        if (!std::binary_search(m_before.begin(), m_before.end(), name))
            dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD);
}

bool VideoInit() { return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0; }
void VideoQuit() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

// SDL keeps these attributes as global state and reads them when a window or context is created,
// so they must be set before that call. The request is a 3.3 core context, double buffered, with
// no minimum depth size.
void SetGLPixelFormat()
{
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
}

SDL_Window* WindowCreate(const char* title, int width, int height)
{
    // Destroyed after the return value is computed, so its destructor sees the libraries that
    // SDL_CreateWindow loaded.
    DriverLibrariesKept driver;
    SetGLPixelFormat();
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

// The new size is noted only when it differs from the current one: going from 800 x 600 to 1024 x
// 768 makes PollMessages swallow one size event. With an unchanged size no event would come, and a
// leftover note would swallow a later resize by the user to that size.
void WindowSetRect(SDL_Window* window, int x, int y, int width, int height)
{
    if (!window)
        return;
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    if (w != width || h != height)
        NoteOwnSize(width, height);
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
    // SDL_BITSPERPIXEL would report 24 for an XRGB format stored in four bytes; counting bytes
    // gives 4 * 8 = 32, and 2 * 8 = 16 for 5-6-5.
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

// The coordinates are global, not relative to the window, which only decides whether the call
// acts: null leaves the pointer where it is.
void CursorSetPosition(SDL_Window* window, int x, int y)
{
    if (window)
        SDL_WarpMouseGlobal(x, y);
}


} // namespace hostwin

// ---- Styled windows, placement and limits -------------------------------------------------

namespace hostwin
{

SDL_Window* WindowCreateStyled(const char* title, int x, int y, int width, int height, bool borderless,
                               bool sizeable, bool glSurface)
{
    Uint32 flags = SDL_WINDOW_HIDDEN;
    if (glSurface)
        flags |= SDL_WINDOW_OPENGL;
    if (borderless)
        flags |= SDL_WINDOW_BORDERLESS;
    if (sizeable)
        flags |= SDL_WINDOW_RESIZABLE;
    [[maybe_unused]] LibraryAllocations library;
    DriverLibrariesKept driver;
    SetGLPixelFormat();
    SDL_Window* window =
        SDL_CreateWindow(title ? title : "", x, y, width > 0 ? width : 1, height > 0 ? height : 1, flags);
    return window;
}

void WindowSetTitle(SDL_Window* window, const char* utf8)
{
    if (window)
        SDL_SetWindowTitle(window, utf8 ? utf8 : "");
}

bool WindowGetClientSize(SDL_Window* window, int* width, int* height)
{
    if (!window)
        return false;
    SDL_GetWindowSize(window, width, height);
    return true;
}

bool WindowGetClientPosition(SDL_Window* window, int* x, int* y)
{
    if (!window)
        return false;
    SDL_GetWindowPosition(window, x, y);
    return true;
}

void WindowSetPosition(SDL_Window* window, int x, int y)
{
    if (window)
        SDL_SetWindowPosition(window, x, y);
}

void WindowSetSizeLimits(SDL_Window* window, int minWidth, int minHeight, int maxWidth, int maxHeight)
{
    if (!window)
        return;
    // SDL takes only positive limits: "no limit" is 1 for a minimum and a size no screen
    // reaches for a maximum.
    const int unbounded = 1 << 24;
    SDL_SetWindowMinimumSize(window, minWidth > 0 ? minWidth : 1, minHeight > 0 ? minHeight : 1);
    SDL_SetWindowMaximumSize(window, maxWidth > 0 ? maxWidth : unbounded, maxHeight > 0 ? maxHeight : unbounded);
}

void WindowMinimize(SDL_Window* window)
{
    if (window)
        SDL_MinimizeWindow(window);
}

void WindowRestore(SDL_Window* window)
{
    if (window)
        SDL_RestoreWindow(window);
}

void MouseCapture(bool on)
{
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
        SDL_CaptureMouse(on ? SDL_TRUE : SDL_FALSE);
}

void MouseWarp(SDL_Window* window, int x, int y)
{
    if (window)
        SDL_WarpMouseInWindow(window, x, y);
}

// Cursors are created when first asked for and kept in s_cursors. A slot whose creation failed
// stays null and is tried again at the next request; meanwhile the previous shape stays visible.
void CursorShowSlot(int slot)
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return;
    // Indexed by slot, so the arrow at index 1 only holds the place of the hidden cursor. Slots 8
    // and 13 use the arrow because SDL has no up-arrow or help system cursor.
    static const SDL_SystemCursor kinds[15] = {
        SDL_SYSTEM_CURSOR_ARROW,  SDL_SYSTEM_CURSOR_ARROW,    SDL_SYSTEM_CURSOR_CROSSHAIR, SDL_SYSTEM_CURSOR_IBEAM,
        SDL_SYSTEM_CURSOR_SIZENESW, SDL_SYSTEM_CURSOR_SIZENS, SDL_SYSTEM_CURSOR_SIZENWSE,  SDL_SYSTEM_CURSOR_SIZEWE,
        SDL_SYSTEM_CURSOR_ARROW,  SDL_SYSTEM_CURSOR_WAIT,     SDL_SYSTEM_CURSOR_HAND,      SDL_SYSTEM_CURSOR_NO,
        SDL_SYSTEM_CURSOR_WAITARROW, SDL_SYSTEM_CURSOR_ARROW, SDL_SYSTEM_CURSOR_SIZEALL};
    if (slot < 0 || slot >= 15 || slot == 1)
    {
        SDL_ShowCursor(SDL_DISABLE);
        return;
    }
    if (!s_cursors[slot])
        s_cursors[slot] = SDL_CreateSystemCursor(kinds[slot]);
    if (s_cursors[slot])
        SDL_SetCursor(s_cursors[slot]);
    SDL_ShowCursor(SDL_ENABLE);
}

// The loop takes references so that the null reaches s_cursors; a later CursorShowSlot then
// creates the cursor again instead of using a freed one. SDL's cursors go with the video
// subsystem, so this belongs before the last VideoQuit.
void CursorRelease()
{
    for (SDL_Cursor*& c : s_cursors)
    {
        if (c)
            SDL_FreeCursor(c);
        c = nullptr;
    }
}

int DisplayCount()
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return 0;
    int n = SDL_GetNumVideoDisplays();
    return n > 0 ? n : 0;
}

bool DisplayBounds(int display, int* x, int* y, int* width, int* height)
{
    SDL_Rect r;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || SDL_GetDisplayBounds(display, &r) != 0)
        return false;
    *x = r.x;
    *y = r.y;
    *width = r.w;
    *height = r.h;
    return true;
}

// Both pointers must be non-null, since the results are tested here. A density of zero counts as
// no answer even when SDL reports success.
bool DisplayGetDPI(float* x, float* y)
{
    float diagonal = 0.0f;
    return SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_GetDisplayDPI(0, &diagonal, x, y) == 0 && *x > 0.0f && *y > 0.0f;
}

// ---- Messages -----------------------------------------------------------------------------

namespace
{
// Packs x into the low half and y into the high half: (-5, 10) becomes 0xFFFB and 0x000A, so
// 0x000AFFFB. Without the clamp, 40000 cut to 16 bits would read as -25536 instead of 32767.
WindowLParam PackPosition(int x, int y)
{
    // Positions are signed 16-bit halves; larger values are held at the 16-bit range.
    auto clamp16 = [](int v) { return v < -32768 ? -32768 : (v > 32767 ? 32767 : v); };
    uint32_t lo = static_cast<uint16_t>(static_cast<int16_t>(clamp16(x)));
    uint32_t hi = static_cast<uint16_t>(static_cast<int16_t>(clamp16(y)));
    return static_cast<WindowLParam>(lo | (hi << 16));
}

int OemKey(int keycode)
{
    switch (keycode)
    {
    case ';': return VK_OEM_1;
    case '=': return VK_OEM_PLUS;
    case ',': return VK_OEM_COMMA;
    case '-': return VK_OEM_MINUS;
    case '.': return VK_OEM_PERIOD;
    case '/': return VK_OEM_2;
    case '`': return VK_OEM_3;
    case '[': return VK_OEM_4;
    case '\\': return VK_OEM_5;
    case ']': return VK_OEM_6;
    case '\'': return VK_OEM_7;
    default: return 0;
    }
}

// Decodes one UTF-8 sequence at *p (advancing it); malformed bytes give U+FFFD.
uint32_t NextCodePoint(const unsigned char*& p)
{
    unsigned c = *p++;
    if (c < 0x80)
        return c;
    // The lead byte tells how many bytes follow. -1 stands for a stray continuation byte, for 0xC0
    // and 0xC1, which could only start overlong forms, and for values above 0xF4; only that one
    // byte is consumed.
    int extra = c >= 0xF0 && c <= 0xF4 ? 3 : c >= 0xE0 && c < 0xF0 ? 2 : c >= 0xC2 && c < 0xE0 ? 1 : -1;
    if (extra < 0)
        return 0xFFFD;
    // The shifted mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07. For E2 82 AC,
    // extra is 2 and cp goes 0x2, 0x82, 0x20AC.
    uint32_t cp = c & (0x3F >> extra);
    for (int i = 0; i < extra; ++i)
    {
        // The bad byte is not consumed, so the next call starts from it. A terminating zero also
        // fails this test, which stops a truncated sequence from running past the end.
        if ((*p & 0xC0) != 0x80)
            return 0xFFFD;
        cp = (cp << 6) | (*p++ & 0x3F);
    }
    // Rejects overlong forms, values above U+10FFFF and surrogates. Two-byte sequences need no
    // length test, because a lead byte of 0xC2 or more already gives at least 0x80.
    if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
        return 0xFFFD;
    return cp;
}
} // namespace

// Tries the layout's keycode first and the physical scancode after it. On a French layout the key
// at SDL_SCANCODE_A has keycode 'q' and gives 'Q', while the first digit key, whose keycode is
// '&', falls through to its scancode and still gives '1'.
int KeyToVirtualKey(int scancode, int keycode, bool numLock, bool* extended)
{
    *extended = false;
    if (keycode >= 'a' && keycode <= 'z')
        return keycode - 'a' + 'A';
    if (keycode >= '0' && keycode <= '9' && !(scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_0))
        return keycode;
    if (int oem = OemKey(keycode))
        return oem;
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return 'A' + (scancode - SDL_SCANCODE_A);
    // SDL numbers 0 after 9, so it does not fit this offset and has its own case in the switch.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
        return '1' + (scancode - SDL_SCANCODE_1);
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
        return VK_F1 + (scancode - SDL_SCANCODE_F1);
    if (scancode >= SDL_SCANCODE_F13 && scancode <= SDL_SCANCODE_F24)
        return VK_F1 + 12 + (scancode - SDL_SCANCODE_F13);
    // The keypad digits and point: their navigation keys when Num Lock is off.
    static const int keypadNav[11] = {VK_END, VK_DOWN, VK_NEXT, VK_LEFT, 0x0C, VK_RIGHT,
                                      VK_HOME, VK_UP, VK_PRIOR, VK_INSERT, VK_DELETE};
    if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_PERIOD)
    {
        // i runs from 0 to 10. Keypad 5 has i = 4: 0x0C with Num Lock off, VK_NUMPAD5 with it on.
        // These returns leave extended false, which tells keypad End from the separate End key.
        int i = scancode - SDL_SCANCODE_KP_1; // 1..9, 0, period
        if (!numLock)
            return keypadNav[i];
        if (i <= 8)
            return VK_NUMPAD0 + 1 + i;
        return i == 9 ? VK_NUMPAD0 : VK_DECIMAL;
    }
    // Cases that do not clear ext are extended keys. The flag separates keys that share a code:
    // Enter from keypad Enter, left from right Control and Alt. Both Shift keys give the same code
    // and no flag, so only a scancode test, as in KeyHeld, tells them apart.
    bool ext = true;
    int vk = 0;
    switch (scancode)
    {
    case SDL_SCANCODE_RETURN: vk = VK_RETURN, ext = false; break;
    case SDL_SCANCODE_ESCAPE: vk = VK_ESCAPE, ext = false; break;
    case SDL_SCANCODE_BACKSPACE: vk = VK_BACK, ext = false; break;
    case SDL_SCANCODE_TAB: vk = VK_TAB, ext = false; break;
    case SDL_SCANCODE_SPACE: vk = VK_SPACE, ext = false; break;
    case SDL_SCANCODE_0: vk = '0', ext = false; break;
    case SDL_SCANCODE_MINUS: vk = VK_OEM_MINUS, ext = false; break;
    case SDL_SCANCODE_EQUALS: vk = VK_OEM_PLUS, ext = false; break;
    case SDL_SCANCODE_LEFTBRACKET: vk = VK_OEM_4, ext = false; break;
    case SDL_SCANCODE_RIGHTBRACKET: vk = VK_OEM_6, ext = false; break;
    case SDL_SCANCODE_BACKSLASH:
    case SDL_SCANCODE_NONUSHASH: vk = VK_OEM_5, ext = false; break;
    case SDL_SCANCODE_SEMICOLON: vk = VK_OEM_1, ext = false; break;
    case SDL_SCANCODE_APOSTROPHE: vk = VK_OEM_7, ext = false; break;
    case SDL_SCANCODE_GRAVE: vk = VK_OEM_3, ext = false; break;
    case SDL_SCANCODE_COMMA: vk = VK_OEM_COMMA, ext = false; break;
    case SDL_SCANCODE_PERIOD: vk = VK_OEM_PERIOD, ext = false; break;
    case SDL_SCANCODE_SLASH: vk = VK_OEM_2, ext = false; break;
    case SDL_SCANCODE_NONUSBACKSLASH: vk = VK_OEM_102, ext = false; break;
    case SDL_SCANCODE_CAPSLOCK: vk = VK_CAPITAL, ext = false; break;
    case SDL_SCANCODE_SCROLLLOCK: vk = VK_SCROLL, ext = false; break;
    case SDL_SCANCODE_PAUSE: vk = VK_PAUSE, ext = false; break;
    case SDL_SCANCODE_KP_MULTIPLY: vk = VK_MULTIPLY, ext = false; break;
    case SDL_SCANCODE_KP_MINUS: vk = VK_SUBTRACT, ext = false; break;
    case SDL_SCANCODE_KP_PLUS: vk = VK_ADD, ext = false; break;
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT: vk = VK_SHIFT, ext = false; break;
    case SDL_SCANCODE_LCTRL: vk = VK_CONTROL, ext = false; break;
    case SDL_SCANCODE_LALT: vk = VK_MENU, ext = false; break;
    case SDL_SCANCODE_RCTRL: vk = VK_CONTROL; break;
    case SDL_SCANCODE_RALT: vk = VK_MENU; break;
    case SDL_SCANCODE_PRINTSCREEN: vk = VK_SNAPSHOT; break;
    case SDL_SCANCODE_INSERT: vk = VK_INSERT; break;
    case SDL_SCANCODE_HOME: vk = VK_HOME; break;
    case SDL_SCANCODE_PAGEUP: vk = VK_PRIOR; break;
    case SDL_SCANCODE_DELETE: vk = VK_DELETE; break;
    case SDL_SCANCODE_END: vk = VK_END; break;
    case SDL_SCANCODE_PAGEDOWN: vk = VK_NEXT; break;
    case SDL_SCANCODE_RIGHT: vk = VK_RIGHT; break;
    case SDL_SCANCODE_LEFT: vk = VK_LEFT; break;
    case SDL_SCANCODE_DOWN: vk = VK_DOWN; break;
    case SDL_SCANCODE_UP: vk = VK_UP; break;
    case SDL_SCANCODE_NUMLOCKCLEAR: vk = VK_NUMLOCK; break;
    case SDL_SCANCODE_KP_DIVIDE: vk = VK_DIVIDE; break;
    case SDL_SCANCODE_KP_ENTER: vk = VK_RETURN; break;
    case SDL_SCANCODE_LGUI: vk = VK_LWIN; break;
    case SDL_SCANCODE_RGUI: vk = VK_RWIN; break;
    case SDL_SCANCODE_APPLICATION: vk = VK_APPS; break;
    default: return 0;
    }
    *extended = ext;
    return vk;
}

int TranslateEvent(const SDL_Event& e, HostMessage* out, int max)
{
    int n = 0;
    auto emit = [&](uint32_t message, WindowWParam wparam, WindowLParam lparam)
    {
        // Messages past max are dropped and not counted, so n never exceeds the buffer.
        if (n < max)
            out[n++] = HostMessage{message, wparam, lparam};
    };
    switch (e.type)
    {
    case SDL_QUIT: emit(WM_QUIT, 0, 0); break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    {
        bool down = e.type == SDL_KEYDOWN;
        bool extended = false;
        const Uint16 mod = e.key.keysym.mod;
        // Num Lock comes from the event's own modifiers, so a queued key is translated by the
        // state it was sent with, not the current one.
        int vk = KeyToVirtualKey(e.key.keysym.scancode, e.key.keysym.sym, (mod & KMOD_NUM) != 0, &extended);
        if (vk == 0)
            break;
        bool alt = (mod & KMOD_ALT) != 0;
        // Alt held (and the Alt key itself, and F10) makes a system key message.
        bool sys = alt || vk == VK_MENU || vk == VK_F1 + 9;
        uint32_t data = 1u;
        if (extended)
            data |= KEYDATA_EXTENDED;
        if (alt)
            data |= KEYDATA_ALT;
        // The flag says the key was already down before this message, which holds for a release as
        // well as for an auto-repeat.
        if (!down || e.key.repeat)
            data |= KEYDATA_REPEAT;
        if (!down)
            data |= KEYDATA_RELEASE;
        uint32_t message = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
        // The key message goes out ahead of the character message below. For the four keys tested
        // there the virtual-key code equals the ASCII control code, such as 13 for Enter, so vk
        // serves as the character too.
        emit(message, static_cast<WindowWParam>(vk), static_cast<WindowLParam>(data));
        // Keys that type a control character (SDL's text input leaves them out).
        if (down && (vk == VK_BACK || vk == VK_TAB || vk == VK_RETURN || vk == VK_ESCAPE))
            emit(alt ? WM_SYSCHAR : WM_CHAR, static_cast<WindowWParam>(vk), static_cast<WindowLParam>(data));
        break;
    }
    case SDL_TEXTINPUT:
    {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(e.text.text);
        // SDL's text array has 32 bytes, terminator included, and no sequence gives more UTF-16
        // units than it has bytes, so HOST_MESSAGES_PER_EVENT is enough for one event.
        const unsigned char* end = p + strnlen(e.text.text, sizeof e.text.text);
        while (p < end && *p)
        {
            uint32_t cp = NextCodePoint(p);
            if (cp >= 0x10000)
            {
                // Splits the code point into a surrogate pair, high half first: U+1F600 leaves
                // 0xF600, giving 0xD83D and then 0xDE00.
                cp -= 0x10000;
                emit(WM_CHAR, 0xD800 + (cp >> 10), 1);
                emit(WM_CHAR, 0xDC00 + (cp & 0x3FF), 1);
            }
            else
            {
                emit(WM_CHAR, cp, 1);
            }
        }
        break;
    }
    case SDL_MOUSEMOTION:
    {
        WindowWParam held = 0;
        if (e.motion.state & SDL_BUTTON_LMASK)
            held |= 0x1;
        if (e.motion.state & SDL_BUTTON_RMASK)
            held |= 0x2;
        if (e.motion.state & SDL_BUTTON_MMASK)
            held |= 0x10;
        emit(WM_MOUSEMOVE, held, PackPosition(e.motion.x, e.motion.y));
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    {
        bool down = e.type == SDL_MOUSEBUTTONDOWN;
        uint32_t message = 0;
        switch (e.button.button)
        {
        case SDL_BUTTON_LEFT: message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP; break;
        case SDL_BUTTON_RIGHT: message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP; break;
        case SDL_BUTTON_MIDDLE: message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP; break;
        default: break;
        }
        if (message)
            emit(message, 0, PackPosition(e.button.x, e.button.y));
        break;
    }
    case SDL_MOUSEWHEEL:
    {
        int y = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
        if (y == 0)
            break;
        // One wheel step counts 120. y = -1 gives -120, which is 0xFF88 in 16 bits and is sent as
        // 0xFF880000; y = 300 would give 36000 and is held at 32767 so that the sign does not
        // turn.
        long delta = static_cast<long>(y) * 120;
        if (delta > 32767)
            delta = 32767;
        if (delta < -32768)
            delta = -32768;
        emit(WM_MOUSEWHEEL, static_cast<WindowWParam>(static_cast<uint16_t>(static_cast<int16_t>(delta))) << 16, 0);
        break;
    }
    case SDL_JOYDEVICEADDED:
    case SDL_JOYDEVICEREMOVED: emit(WM_DEVICECHANGE, 7, 0); break;
    case SDL_WINDOWEVENT:
    {
        SDL_Window* window = SDL_GetWindowFromID(e.window.windowID);
        switch (e.window.event)
        {
        case SDL_WINDOWEVENT_CLOSE: emit(WM_CLOSE, 0, 0); break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        {
            bool maximised = window && (SDL_GetWindowFlags(window) & SDL_WINDOW_MAXIMIZED) != 0;
            // Width goes in the low half and height in the high half: 1280 x 720 becomes
            // 0x02D00500.
            emit(WM_SIZE, maximised ? SIZE_MAXIMIZED : SIZE_RESTORED,
                 static_cast<WindowLParam>((static_cast<uint32_t>(e.window.data1) & 0xFFFF) |
                                           ((static_cast<uint32_t>(e.window.data2) & 0xFFFF) << 16)));
            break;
        }
        case SDL_WINDOWEVENT_MINIMIZED: emit(WM_SIZE, SIZE_MINIMIZED, 0); break;
        case SDL_WINDOWEVENT_RESTORED:
        {
            // This event carries no size, so the window is asked; if its id finds no window, the
            // size is 0 x 0.
            int w = 0, h = 0;
            if (window)
                SDL_GetWindowSize(window, &w, &h);
            emit(WM_SIZE, SIZE_RESTORED,
                 static_cast<WindowLParam>((static_cast<uint32_t>(w) & 0xFFFF) | ((static_cast<uint32_t>(h) & 0xFFFF) << 16)));
            break;
        }
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            // Gaining focus activates the application first and sets the keyboard focus last. On
            // loss the window is deactivated before the application.
            emit(WM_ACTIVATEAPP, 1, 0);
            emit(WM_NCACTIVATE, 1, 0);
            emit(WM_ACTIVATE, WA_ACTIVE, 0);
            emit(WM_SETFOCUS, 0, 0);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            emit(WM_NCACTIVATE, 0, 0);
            emit(WM_ACTIVATE, WA_INACTIVE, 0);
            emit(WM_ACTIVATEAPP, 0, 0);
            emit(WM_KILLFOCUS, 0, 0);
            break;
        default: break;
        }
        break;
    }
    default: break;
    }
    return n;
}

void SetEventFilter(EventFilter filter)
{
    s_eventFilter = filter;
}

// Runs until SDL's queue is empty. Polling also pumps the platform's events and so refreshes the
// keyboard state that hostinput reads. Keys pushed by hostinput::SendKey arrive here like real
// ones.
void PollMessages(void (*sink)(const HostMessage& message, void* context), void* context)
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return;
    SDL_Event e;
    // Reused for each event, so a sink that wants to keep a message must copy it.
    HostMessage messages[HOST_MESSAGES_PER_EVENT];
    while (SDL_PollEvent(&e))
    {
        // Only the exact noted size is swallowed, and only once, so a size the user picks later is
        // still reported.
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && s_ownWidth >= 0 &&
            e.window.data1 == s_ownWidth && e.window.data2 == s_ownHeight)
        {
            s_ownWidth = s_ownHeight = -1; // our own resize: not a request of the user
            continue;
        }
        if (s_eventFilter && s_eventFilter(e))
            continue; // an event of a window of our own beside the game's
        int n = TranslateEvent(e, messages, HOST_MESSAGES_PER_EVENT);
        for (int i = 0; i < n; ++i)
            sink(messages[i], context);
    }
}

// ---- Dialogs and clipboard ----------------------------------------------------------------

bool HasDisplay()
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && SDL_strcasecmp(driver, "offscreen") != 0 && SDL_strcasecmp(driver, "dummy") != 0;
}

// The index doubles as the button id, so SDL's answer needs no mapping. With 3 buttons the result
// is 0, 1 or 2, or 3 when the box was closed. The Return key presses the first button.
int ShowMessageBox(const char* title, const char* text, const char* const* buttons, int count)
{
    if (count <= 0 || count > 8)
        return -1;
    SDL_MessageBoxButtonData data[8];
    for (int i = 0; i < count; ++i)
    {
        data[i].flags = i == 0 ? SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT : 0;
        data[i].buttonid = i;
        data[i].text = buttons[i];
    }
    SDL_MessageBoxData box{};
    box.flags = SDL_MESSAGEBOX_ERROR | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    box.window = nullptr;
    box.title = title ? title : "";
    box.message = text ? text : "";
    box.numbuttons = count;
    box.buttons = data;
    int pressed = -1;
    if (SDL_ShowMessageBox(&box, &pressed) != 0)
        return -1;
    return pressed < 0 ? count : pressed; // closed without a button: one past the buttons
}

bool ClipboardSetText(const char* utf8)
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return false;
    return SDL_SetClipboardText(utf8 ? utf8 : "") == 0;
}

bool ClipboardHasText()
{
    return SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_HasClipboardText() == SDL_TRUE;
}

// The string is emptied first, so it holds no old text on failure. SDL allocates the text, which
// must go back through SDL_free once it is copied.
bool ClipboardGetText(std::string* utf8)
{
    utf8->clear();
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return false;
    char* text = SDL_GetClipboardText();
    if (!text)
        return false;
    *utf8 = text;
    SDL_free(text);
    return true;
}

void WindowBringToFront(SDL_Window* window)
{
    if (!window)
        return;
    // A hidden window has to be shown before raising it can bring it into view.
    SDL_ShowWindow(window);
    SDL_RaiseWindow(window);
    // Topmost for a moment and back, which brings the window over every other one.
    SDL_SetWindowAlwaysOnTop(window, SDL_TRUE);
    SDL_SetWindowAlwaysOnTop(window, SDL_FALSE);
}

} // namespace hostwin
