// Input polling over SDL's keyboard state and global mouse position.
#include "host/window/input_poll.h"

#include <SDL.h>

#include "host/window/window.h"

namespace hostinput
{

// Answers key and cursor queries from SDL's own state and queues synthetic key events. SDL
// refreshes its keyboard state as events are pumped, so the queries show the keys as of the last
// pump. KeyDownNow first tries the side-specific codes in KeyHeld, then searches the scancodes
// through hostwin::KeyToVirtualKey. SendKey uses the same search, then pushes an event for
// hostwin::PollMessages to translate.
bool KeyHeld(int virtualKey)
{
    SDL_Scancode code;
    switch (virtualKey)
    {
    case 0xA0:
        code = SDL_SCANCODE_LSHIFT;
        break;
    case 0xA1:
        code = SDL_SCANCODE_RSHIFT;
        break;
    case 0xA2:
        code = SDL_SCANCODE_LCTRL;
        break;
    case 0xA3:
        code = SDL_SCANCODE_RCTRL;
        break;
    case 0xA4:
        code = SDL_SCANCODE_LALT;
        break;
    case 0xA5:
        code = SDL_SCANCODE_RALT;
        break;
    default:
        return false;
    }
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    return state && code < count && state[code] != 0;
}

bool CursorPosition(int* x, int* y)
{
    *x = *y = 0;
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
    SDL_GetGlobalMouseState(x, y);
    return true;
}

} // namespace hostinput

namespace hostinput
{
namespace
{
// The scancode whose key gives the virtual-key code (with the current Num Lock state);
// SDL_SCANCODE_UNKNOWN when no key does.
SDL_Scancode ScancodeOf(int virtualKey)
{
    const bool numLock = (SDL_GetModState() & KMOD_NUM) != 0;
    // The lowest matching scancode wins: Enter is found at 40 before keypad Enter at 88.
    // VK_NUMPAD1 finds its key only with Num Lock on.
    for (int sc = SDL_SCANCODE_A; sc < SDL_NUM_SCANCODES; ++sc)
    {
        const SDL_Scancode code = static_cast<SDL_Scancode>(sc);
        bool extended = false;
        if (hostwin::KeyToVirtualKey(sc, SDL_GetKeyFromScancode(code), numLock, &extended) == virtualKey) return code;
    }
    return SDL_SCANCODE_UNKNOWN;
}
} // namespace

bool KeyDownNow(int virtualKey)
{
    if (virtualKey <= 0 || virtualKey > 255 || !SDL_WasInit(SDL_INIT_VIDEO)) return false;
    // KeyToVirtualKey folds both sides into one code, such as VK_SHIFT, so the search below would
    // never find 0xA0 to 0xA5.
    if (KeyHeld(virtualKey)) return true;
    const SDL_Scancode code = ScancodeOf(virtualKey);
    if (code == SDL_SCANCODE_UNKNOWN) return false;
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    return state && code < count && state[code] != 0;
}

bool NumLockOn()
{
    return SDL_WasInit(SDL_INIT_VIDEO) && (SDL_GetModState() & KMOD_NUM) != 0;
}

void SendKey(int virtualKey, bool up)
{
    if (virtualKey <= 0 || virtualKey > 255 || !SDL_WasInit(SDL_INIT_VIDEO)) return;
    const SDL_Scancode code = ScancodeOf(virtualKey);
    if (code == SDL_SCANCODE_UNKNOWN) return;
    // The toggle comes before the event is filled, so keysym.mod below already carries the new Num
    // Lock state.
    if (code == SDL_SCANCODE_NUMLOCKCLEAR && !up) SDL_SetModState(static_cast<SDL_Keymod>(SDL_GetModState() ^ KMOD_NUM));
    SDL_Event e{};
    e.type = up ? SDL_KEYUP : SDL_KEYDOWN;
    e.key.state = up ? SDL_RELEASED : SDL_PRESSED;
    SDL_Window* focus = SDL_GetKeyboardFocus();
    e.key.windowID = focus ? SDL_GetWindowID(focus) : 0;
    e.key.keysym.scancode = code;
    e.key.keysym.sym = SDL_GetKeyFromScancode(code);
    e.key.keysym.mod = static_cast<Uint16>(SDL_GetModState());
    SDL_PushEvent(&e);
}

} // namespace hostinput
