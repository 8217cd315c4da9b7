// IO_Builtins: mouse buttons by device, the system keyboard, the waits, the first two
// joysticks and the file dialogs.
#include "Files/IO/IO_Builtins.h"

#include <cstring>

#include "Files/Base/Common.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Graphics/Graphics_Window.h"
#include "Files/IO/IO_Main.h"
#include "host/input/input.h"
#include "host/window/input_poll.h"
#include "host/window/window.h"

IOBuiltinServices IO_BuiltinServices;

namespace
{
void DefaultServices()
{
    IO_BuiltinServices = IOBuiltinServices{};
    IO_BuiltinServices.numLockOn = hostinput::NumLockOn;
    IO_BuiltinServices.inputPossible = hostwin::HasDisplay;
}
const bool s_servicesReady = (DefaultServices(), true);

constexpr int64_t WAIT_SLEEP_MICROSECONDS = 50000;

void SetReal(ScriptValue* result, double value)
{
    ScriptValue_Release(result);
    ScriptValue_SetReal(result, value);
}

// The button rule: -1 any of the three, 0 none of them, 1..3 that one, else 0.
using ButtonTest = bool (*)(int button, int device);
double ButtonRule(ButtonTest test, int button, int device)
{
    if (button == -1 || button == 0)
    {
        bool any = false;
        for (int b = 1; b <= IO_BUTTON_COUNT; ++b)
            any = any || test(b, device);
        return (button == -1) == any ? 1.0 : 0.0;
    }
    return test(button, device) ? 1.0 : 0.0;
}

// Joystick id 2 is the second joystick; every other id the first.
using JoystickReport = hostinput::ClassicJoystick;
bool Joystick(const ScriptValue* args, JoystickReport* report)
{
    const int index = Arg_GetInt32(args, 0) == 2 ? 1 : 0;
    return hostinput::ReadClassicJoystick(index, report);
}

void SendKey(int key, bool down)
{
    hostinput::Active().SendKey(key, down);
}

constexpr int NUMLOCK_KEY = 0x90;

// The lock as the system reports it: on, and its key not held down at this moment (while the
// key is held the lock reads as off).
bool NumLockReported()
{
    return IO_BuiltinServices.numLockOn && IO_BuiltinServices.numLockOn() &&
           !hostinput::Active().KeyDown(NUMLOCK_KEY);
}

void JoystickAxis(ScriptValue* result, const ScriptValue* args, int axis)
{
    JoystickReport report;
    SetReal(result, Joystick(args, &report) ? report.axes[axis] / 32767.0 - 1.0 : 0.0);
}

// Waits, pumping the window messages every 50 ms, until the message state records a press
// (or the window is asked to close, which ends the wait too). Without a display nothing can
// be pressed: the wait pumps once and ends.
void WaitFor(int32_t (*recorded)())
{
    ProcessMessages();
    const bool possible = IO_BuiltinServices.inputPossible && IO_BuiltinServices.inputPossible();
    while (possible && recorded() == 0 && !Window_QuitPosted())
    {
        Timing_Sleep(WAIT_SLEEP_MICROSECONDS);
        ProcessMessages();
    }
}
} // namespace

void IO_Builtins_Reset()
{
    (void)s_servicesReady;
    DefaultServices();
}

char* Dialog_GetOpenFileName(const char*, const char*, const char*, const char*)
{
    return nullptr;
}

char* Dialog_GetSaveFileName(const char*, const char*, const char*, const char*)
{
    return nullptr;
}

#define IO_BUILTIN(name)                                                                                     \
    void F_##name(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args)
#define IO_UNUSED (void)self, (void)other, (void)argc

// ---- Mouse buttons ---------------------------------------------------------------------------

IO_BUILTIN(mouse_check_button)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    IO_UNUSED;
    SetReal(result, ButtonRule(IO_ButtonDown, Arg_GetInt32(args, 0), 0));
}
IO_BUILTIN(mouse_check_button_pressed)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    IO_UNUSED;
    SetReal(result, ButtonRule(IO_ButtonPressed, Arg_GetInt32(args, 0), 0));
}
IO_BUILTIN(mouse_check_button_released)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    IO_UNUSED;
    SetReal(result, ButtonRule(IO_ButtonReleased, Arg_GetInt32(args, 0), 0));
}
IO_BUILTIN(device_mouse_check_button)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    IO_UNUSED;
    const int device = Arg_GetInt32(args, 0);
    const int button = Arg_GetInt32(args, 1);
    SetReal(result, ButtonRule(IO_ButtonDown, button, device));
}
IO_BUILTIN(device_mouse_check_button_pressed)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    IO_UNUSED;
    const int device = Arg_GetInt32(args, 0);
    const int button = Arg_GetInt32(args, 1);
    SetReal(result, ButtonRule(IO_ButtonPressed, button, device));
}
IO_BUILTIN(device_mouse_check_button_released)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    IO_UNUSED;
    const int device = Arg_GetInt32(args, 0);
    const int button = Arg_GetInt32(args, 1);
    SetReal(result, ButtonRule(IO_ButtonReleased, button, device));
}
IO_BUILTIN(device_mouse_x)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    IO_UNUSED;
    const int device = Arg_GetInt32(args, 0);
    const bool known = device >= 0 && device < IO_DEVICE_COUNT && Window_GetMouseRoomX;
    SetReal(result, known ? Window_GetMouseRoomX(device) : 0);
}
IO_BUILTIN(device_mouse_y)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    IO_UNUSED;
    const int device = Arg_GetInt32(args, 0);
    const bool known = device >= 0 && device < IO_DEVICE_COUNT && Window_GetMouseRoomY;
    SetReal(result, known ? Window_GetMouseRoomY(device) : 0);
}

// ---- The system keyboard ---------------------------------------------------------------------

IO_BUILTIN(keyboard_check_direct)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    IO_UNUSED;
    const int key = Arg_GetInt32(args, 0);
    SetReal(result, key >= 0 && key < IO_KEY_COUNT && hostinput::Active().KeyDown(key) ? 1 : 0);
}
IO_BUILTIN(keyboard_get_numlock)
{
    IO_UNUSED, (void)args;
    SetReal(result, NumLockReported() ? 1 : 0);
}
IO_BUILTIN(keyboard_set_numlock)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    IO_UNUSED, (void)result;
    const bool on = Arg_GetBool(args, 0);
    if (NumLockReported() == on) return;
    SendKey(NUMLOCK_KEY, true);
    SendKey(NUMLOCK_KEY, false);
}
IO_BUILTIN(keyboard_key_press)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    IO_UNUSED, (void)result;
    const int key = Arg_GetInt32(args, 0);
    SendKey(key, true);
}
IO_BUILTIN(keyboard_key_release)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    IO_UNUSED, (void)result;
    const int key = Arg_GetInt32(args, 0);
    SendKey(key, false);
}
IO_BUILTIN(keyboard_wait)
{
    IO_UNUSED, (void)result, (void)args;
    IO_SetLastKey(0);
    WaitFor(IO_MessageLastKey);
}
IO_BUILTIN(mouse_wait)
{
    IO_UNUSED, (void)result, (void)args;
    IO_ResetLastButton();
    WaitFor(IO_MessageLastButton);
}
IO_BUILTIN(keyboard_virtual_show)
{
    IO_UNUSED, (void)result, (void)args;
}
IO_BUILTIN(keyboard_virtual_hide)
{
    IO_UNUSED, (void)result, (void)args;
}
IO_BUILTIN(keyboard_virtual_status)
{
    IO_UNUSED, (void)result, (void)args;
}
IO_BUILTIN(keyboard_virtual_height)
{
    IO_UNUSED, (void)result, (void)args;
}

// ---- Joysticks -----------------------------------------------------------------------------------

IO_BUILTIN(joystick_exists)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    IO_UNUSED;
    JoystickReport report;
    SetReal(result, Joystick(args, &report) ? 1 : 0);
}
IO_BUILTIN(joystick_name)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    IO_UNUSED;
    JoystickReport report;
    ScriptValue_Release(result);
    if (Joystick(args, &report))
    {
        ScriptValue_MakeString(result, report.name.c_str());
    }
    else
    {
        // A string value without text.
        ScriptValue_SetKind(result, ValueKind::String);
    }
}
IO_BUILTIN(joystick_axes)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    IO_UNUSED;
    JoystickReport report;
    SetReal(result, Joystick(args, &report) ? report.axisCount : 0);
}
IO_BUILTIN(joystick_buttons)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    IO_UNUSED;
    JoystickReport report;
    SetReal(result, Joystick(args, &report) ? report.buttonCount : 0);
}
IO_BUILTIN(joystick_has_pov)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    IO_UNUSED;
    JoystickReport report;
    SetReal(result, Joystick(args, &report) && report.hasPov ? 1 : 0);
}
IO_BUILTIN(joystick_check_button)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    IO_UNUSED;
    JoystickReport report;
    const bool there = Joystick(args, &report);
    const int button = Arg_GetInt32(args, 1);
    SetReal(result, there && button >= 1 && button <= 32 && (report.buttons >> (button - 1)) & 1u ? 1 : 0);
}
// The axis positions: each built-in reads its own axis of the joystick.
#define IO_JOYSTICK_AXIS_BUILTIN(name, axis)                                                                 \
    IO_BUILTIN(name)                                                                                         \
    {                                                                                                        \
        if (!Function_ArgsPassed(argc, 1)) return;                                                           \
        IO_UNUSED;                                                                                           \
        JoystickAxis(result, args, axis);                                                                    \
    }
IO_JOYSTICK_AXIS_BUILTIN(joystick_xpos, 0)
IO_JOYSTICK_AXIS_BUILTIN(joystick_ypos, 1)
IO_JOYSTICK_AXIS_BUILTIN(joystick_zpos, 2)
IO_JOYSTICK_AXIS_BUILTIN(joystick_rpos, 3)
IO_JOYSTICK_AXIS_BUILTIN(joystick_upos, 4)
IO_JOYSTICK_AXIS_BUILTIN(joystick_vpos, 5)
#undef IO_JOYSTICK_AXIS_BUILTIN
IO_BUILTIN(joystick_pov)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    IO_UNUSED;
    JoystickReport report;
    if (!Joystick(args, &report) || report.pov > 36000)
        SetReal(result, -1);
    else
        SetReal(result, report.pov / 100.0);
}
IO_BUILTIN(joystick_direction)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    IO_UNUSED;
    JoystickReport report;
    if (!Joystick(args, &report))
    {
        SetReal(result, 101);
        return;
    }
    const uint32_t x = report.axes[0], y = report.axes[1];
    int code = x < 20000 ? 97 : x > 44000 ? 99 : 98;
    code += y < 20000 ? 6 : y > 44000 ? 0 : 3;
    SetReal(result, code);
}
