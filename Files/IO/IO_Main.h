// Input devices: the state cleared after every error report, and the keyboard and mouse
// values that the built-in variables read and write.
#pragma once

#include <cstdint>

// Clears all keyboard and mouse state.
void IO_Clear();

constexpr int32_t IO_KEYBOARD_STRING_MAX = 1024;

// Device 0's buttons and the keyboard's last key and text, with their start values.
struct InputStateRecord
{
    int32_t mouseButton = 0;     // device 0's current button (1 left, 2 right, 3 middle)
    int32_t mouseLastButton = 0; // device 0's last pressed button
    int32_t keyboardKey = 0;     // the key held now (0..255)
    int32_t keyboardLastKey = 0; // the last key pressed, as scripts see it
    int32_t inputLastKey = 0;    // the input layer's own record of the last key
    uint32_t keyboardLastChar = 0;
    char keyboardString[IO_KEYBOARD_STRING_MAX + 1] = {}; // the typed text (NUL-terminated)
};
extern InputStateRecord InputState;
