// IO_Builtins: the keyboard, mouse and joystick built-ins that read the input state directly
// (mouse buttons by device, the system keyboard, synthetic key presses, the two waits, the
// first two joysticks of the input device layer) and the file open and save dialogs.
#pragma once

#include <cstdint>

struct ScriptValue;
class CInstance;

// The Num Lock state as these built-ins read it (the desktop's own at start; tests install
// their own). The keyboard's immediate state, synthetic key presses and the joysticks come from
// the input device layer (host/input).
struct IOBuiltinServices
{
    bool (*numLockOn)() = nullptr;
    // Whether a player can press anything at all (a real display); the waits end at once
    // when not, instead of blocking an automated or headless run for ever.
    bool (*inputPossible)() = nullptr;
};
extern IOBuiltinServices IO_BuiltinServices;
// The services back to the desktop's own functions.
void IO_Builtins_Reset();

// The file dialogs: the chosen path (UTF-8, whole, the caller frees it with
// MemoryManager::Free), or null when the player cancelled or gave no path. They are the
// runner's own text input (Dialog_InputQuery), captioned with the title or "Open" / "Save As",
// whose prompt names the folder it looks in (the initial folder, else the current one) and the
// filter's description|pattern pairs, and whose default text is the default name (joined to
// the initial folder when one is given). A path the dialog does not accept shows a message, or
// for a save over an existing file asks whether to replace it, and the input asks again. The
// current folder is the same afterwards in every case.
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
