// Input polling over SDL's keyboard state and global mouse position.
#include "host/window/input_poll.h"

#include <SDL.h>

namespace hostinput
{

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

bool NumLockOn()
{
    return SDL_WasInit(SDL_INIT_VIDEO) && (SDL_GetModState() & KMOD_NUM) != 0;
}

} // namespace hostinput
