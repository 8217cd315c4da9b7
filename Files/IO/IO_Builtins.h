// IO_Builtins: the keyboard, mouse and joystick built-ins that read the input state directly
// (mouse buttons by device, the system keyboard, synthetic key presses, the two waits, the
// first two joysticks) and the file open and save dialogs.
#pragma once

#include <cstdint>

struct ScriptValue;
class CInstance;

// What a joystick reports when asked (the first two joysticks of the gamepad layer). Axes run
// 0..65535 with 32767 at rest; the point of view is in hundredths of a degree, 65535 centred.
struct JoystickReport
{
    char name[260] = {};
    int32_t axisCount = 0;
    int32_t buttonCount = 0;
    bool hasPov = false;
    uint32_t buttons = 0; // bit n: button n+1 held
    uint32_t axes[6] = {32767, 32767, 32767, 32767, 32767, 32767}; // x, y, z, r, u, v
    uint32_t pov = 65535;
};

// The platform's keyboard and joysticks as these built-ins reach them. Every entry starts
// with the desktop's own function; tests install their own.
struct IOBuiltinServices
{
    bool (*keyDownNow)(int key) = nullptr;        // the key is down at this moment
    bool (*numLockOn)() = nullptr;                // Num Lock toggled on
    void (*sendKey)(int key, bool up) = nullptr;  // a synthetic key press or release
    // Fills the report of joystick 0 (the first) or 1 (the second); false when it is not there.
    bool (*joystick)(int index, JoystickReport* report) = nullptr;
};
extern IOBuiltinServices IO_BuiltinServices;
// The services back to the desktop's own functions.
void IO_Builtins_Reset();

// The file dialogs: the chosen path (UTF-8, the caller frees it with MemoryManager::Free), or
// null when the player cancelled. This platform has no file dialog: both answer "cancelled"
// and leave the current folder as it was.
char* Dialog_GetOpenFileName(const char* filter, const char* defaultName, const char* folder, const char* title);
char* Dialog_GetSaveFileName(const char* filter, const char* defaultName, const char* folder, const char* title);

#define IO_BUILTIN(name)                                                                                     \
    void F_##name(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args)
IO_BUILTIN(mouse_check_button);
IO_BUILTIN(mouse_check_button_pressed);
IO_BUILTIN(mouse_check_button_released);
IO_BUILTIN(device_mouse_check_button);
IO_BUILTIN(device_mouse_check_button_pressed);
IO_BUILTIN(device_mouse_check_button_released);
IO_BUILTIN(device_mouse_x);
IO_BUILTIN(device_mouse_y);
IO_BUILTIN(keyboard_check_direct);
IO_BUILTIN(keyboard_get_numlock);
IO_BUILTIN(keyboard_set_numlock);
IO_BUILTIN(keyboard_key_press);
IO_BUILTIN(keyboard_key_release);
IO_BUILTIN(keyboard_wait);
IO_BUILTIN(mouse_wait);
IO_BUILTIN(keyboard_virtual_show);
IO_BUILTIN(keyboard_virtual_hide);
IO_BUILTIN(keyboard_virtual_status);
IO_BUILTIN(keyboard_virtual_height);
IO_BUILTIN(joystick_exists);
IO_BUILTIN(joystick_name);
IO_BUILTIN(joystick_axes);
IO_BUILTIN(joystick_buttons);
IO_BUILTIN(joystick_has_pov);
IO_BUILTIN(joystick_check_button);
IO_BUILTIN(joystick_xpos);
IO_BUILTIN(joystick_ypos);
IO_BUILTIN(joystick_zpos);
IO_BUILTIN(joystick_rpos);
IO_BUILTIN(joystick_upos);
IO_BUILTIN(joystick_vpos);
IO_BUILTIN(joystick_pov);
IO_BUILTIN(joystick_direction);
#undef IO_BUILTIN
