// Function_Gamepad: the gamepad_* built-ins and their registration.
#include "Files/Function/Function_Gamepad.h"

#include <cmath>
#include <string>

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/IO/Gamepad_Class.h"
#include "Files/IO/Gamepad_Mapping.h"
#include "Files/Support/Support_Console.h"
#include "Files/Support/Support_Error.h"

// Answers script calls about gamepads by turning the device argument into a slot pointer and
// passing the request on to that pad. Where arguments are required, a call first checks their
// count and returns with the result untouched if too few came. A device outside the table gives a
// null pad, which ends in a neutral result, not an error. Button and axis codes pass through one
// translation that depends on the slot number, so the device number is kept beside the pad
// pointer. Registration adds the rows, then fills the mapping database that the mapping calls
// share.
#define GAMEPAD_BUILTIN(name)                                                                                \
    void F_##name([[maybe_unused]] ScriptValue* result, [[maybe_unused]] CInstance* self,                    \
                  [[maybe_unused]] CInstance* other, [[maybe_unused]] int argc,                              \
                  [[maybe_unused]] ScriptValue* args)

namespace
{
// The range fixes the size of both tables: 32788 - 32769 + 1 = 20 entries, one for each code.
// Widening it without extending the tables would compile, and the new codes would silently map to
// 0.
constexpr int32_t GP_FIRST = 32769; // gp_face1
constexpr int32_t GP_LAST = 32788;  // gp_axisrv

// By code - GP_FIRST: the flags on slots 0-3 and on the other slots.
constexpr int32_t XINPUT_CODES[GP_LAST - GP_FIRST + 1] = {12, 13, 14, 15, 8, 9, 10, 11, 5, 4,
                                                          6,  7,  0,  1,  2, 3, 0, 0x8001, 2, 0x8003};
// The first 16 entries number the buttons, then the last four start again at 0 for the axes. Code
// 32785 has index 16 and so gives axis 0.
constexpr int32_t STANDARD_CODES[GP_LAST - GP_FIRST + 1] = {0, 1, 2,  3,  4,  5,  6,  7,  8, 9,
                                                            10, 11, 12, 13, 14, 15, 0, 1, 2, 3};

// The same code can give different numbers on different slots: 32769 becomes 12 on device 0, but 0
// on a device past the XInput slots.
int32_t Translate(int32_t device, int32_t code)
{
    // Plain indices, negative ones included, pass through unchanged, so a script can name a raw
    // button or axis.
    if (code <= 32767) return code;
    const bool xinput = device >= 0 && device < GAMEPAD_XINPUT_SLOTS;
    if (code >= GP_FIRST && code <= GP_LAST)
        return xinput ? XINPUT_CODES[code - GP_FIRST] : STANDARD_CODES[code - GP_FIRST];
    // Codes above 32767 but outside the tables end here: 32800 gives 0 on an XInput slot and stays
    // 32800 elsewhere.
    return xinput ? 0 : code;
}

// The release comes first because the result may still hold an earlier value, which the plain set
// would overwrite.
void SetReal(ScriptValue* result, double value)
{
    ScriptValue_Release(result);
    ScriptValue_SetReal(result, value);
}

void SetText(ScriptValue* result, const char* text)
{
    ScriptValue_Release(result);
    ScriptValue_MakeString(result, text);
}

// The pad of the device argument; null (the neutral result) outside the table.
CGamepad* PadArg(const ScriptValue* args, int n = 0)
{
    return Gamepad_Slot(Arg_GetInt32(args, n));
}

// Called by the built-ins that read live input or drive the pad; the count, description and
// mapping calls do without it.
void Warn()
{
    if (!Gamepad_IsSupported()) Gamepad_WarnIfNoXInput();
}

// Both ends are accepted. NaN fails both comparisons and so counts as outside.
bool InUnitRange(double value) { return value >= 0.0 && value <= 1.0; }

// Sets a pad's setting of 0 to 1 from the second argument; a value outside that range is
// reported and leaves the setting as it was. The result is always 0.
void SetUnitSetting(ScriptValue* result, ScriptValue* args, float CGamepad::*setting, const char* outsideMessage)
{
    // Set before anything can return, so a missing pad and a refused value both leave a number
    // behind.
    SetReal(result, 0.0);
    CGamepad* pad = PadArg(args);
    if (!pad) return;
    const double value = Arg_GetReal(args, 1);
    if (!InUnitRange(value))
    {
        Error_Report(outsideMessage, false);
        return;
    }
    // The member pointer lets the threshold and the dead zone share this code. The range was
    // tested on the double, before narrowing: 1.00000001 is refused although it would round to
    // 1.0f.
    pad->*setting = static_cast<float>(value);
}
} // namespace

// Buttons and axes share one translation because their codes do not overlap: 32769 to 32784 are
// buttons, 32785 to 32788 axes.
int32_t Gamepad_MapButton(int32_t device, int32_t code) { return Translate(device, code); }
int32_t Gamepad_MapAxis(int32_t device, int32_t code) { return Translate(device, code); }

// Whether the pad of the first argument gives the test for the second argument's button
// (mapped for that pad); 0 for a device outside the table.
static void ButtonCheck(ScriptValue* result, const ScriptValue* args, bool (CGamepad::*test)(int32_t) const)
{
    Warn();
    const int32_t device = Arg_GetInt32(args, 0);
    CGamepad* pad = Gamepad_Slot(device);
    // A negative code (one read from a settings file, say) names no button: its whole-number
    // conversion could land on button 0, so it is refused before the conversion.
    const bool negative = args[1].Is(ValueKind::Real) && !(args[1].real >= 0);
    // The order of the tests matters: with a negative code or no pad, the second argument is never
    // converted and the test is not called. The refusal above also catches NaN, which is not >= 0.
    SetReal(result,
            !negative && pad && (pad->*test)(Gamepad_MapButton(device, Arg_GetInt32(args, 1))) ? 1.0 : 0.0);
}

GAMEPAD_BUILTIN(gamepad_is_supported)
{
    SetReal(result, Gamepad_IsSupported() ? 1.0 : 0.0);
}

GAMEPAD_BUILTIN(gamepad_get_device_count)
{
    SetReal(result, Gamepad_SlotCount());
}

GAMEPAD_BUILTIN(gamepad_is_connected)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    CGamepad* pad = PadArg(args);
    SetReal(result, pad && pad->IsConnected() ? 1.0 : 0.0);
}

GAMEPAD_BUILTIN(gamepad_get_description)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    CGamepad* pad = PadArg(args);
    SetText(result, pad ? pad->GetDescription() : "");
}

GAMEPAD_BUILTIN(gamepad_get_button_threshold)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    CGamepad* pad = PadArg(args);
    // The setting is stored as a float, so a threshold set to 0.1 reads back as about 0.100000001.
    SetReal(result, pad ? pad->buttonThreshold : 0.0);
}

GAMEPAD_BUILTIN(gamepad_set_button_threshold)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    SetUnitSetting(result, args, &CGamepad::buttonThreshold, "Button threshold is outside the accepted range");
}

GAMEPAD_BUILTIN(gamepad_get_axis_deadzone)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    CGamepad* pad = PadArg(args);
    SetReal(result, pad ? pad->axisDeadzone : 0.0);
}

GAMEPAD_BUILTIN(gamepad_set_axis_deadzone)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    SetUnitSetting(result, args, &CGamepad::axisDeadzone, "Axis dead zone is outside the accepted range");
}

GAMEPAD_BUILTIN(gamepad_button_count)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    CGamepad* pad = PadArg(args);
    SetReal(result, pad ? pad->GetButtonCount() : 0);
}

GAMEPAD_BUILTIN(gamepad_button_check)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    ButtonCheck(result, args, &CGamepad::ButtonDown);
}

GAMEPAD_BUILTIN(gamepad_button_check_pressed)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    ButtonCheck(result, args, &CGamepad::ButtonPressed);
}

GAMEPAD_BUILTIN(gamepad_button_check_released)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    ButtonCheck(result, args, &CGamepad::ButtonReleased);
}

GAMEPAD_BUILTIN(gamepad_button_value)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    Warn();
    const int32_t device = Arg_GetInt32(args, 0);
    CGamepad* pad = Gamepad_Slot(device);
    SetReal(result, pad ? pad->GetButtonValue(Gamepad_MapButton(device, Arg_GetInt32(args, 1))) : 0.0);
}

GAMEPAD_BUILTIN(gamepad_axis_count)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    CGamepad* pad = PadArg(args);
    SetReal(result, pad ? pad->GetAxisCount() : 0);
}

GAMEPAD_BUILTIN(gamepad_axis_value)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    Warn();
    const int32_t device = Arg_GetInt32(args, 0);
    CGamepad* pad = Gamepad_Slot(device);
    // The device number goes into the mapping too, since 32786 means 0x8001 on an XInput slot and
    // 1 on the others.
    SetReal(result, pad ? pad->GetAxisValue(Gamepad_MapAxis(device, Arg_GetInt32(args, 1))) : 0.0);
}

GAMEPAD_BUILTIN(gamepad_hat_value)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    Warn();
    CGamepad* pad = PadArg(args);
    // The hat index is used as given, without the code translation that buttons and axes get.
    SetReal(result, pad ? pad->GetHatValue(Arg_GetInt32(args, 1)) : 0);
}

GAMEPAD_BUILTIN(gamepad_hat_count)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    CGamepad* pad = PadArg(args);
    SetReal(result, pad ? pad->GetHatCount() : 0);
}

GAMEPAD_BUILTIN(gamepad_remove_mapping)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    ScriptValue_Release(result);
    if (CGamepad* pad = PadArg(args)) pad->RemoveMapping();
}

GAMEPAD_BUILTIN(gamepad_test_mapping)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    ScriptValue_Release(result);
    CGamepad* pad = PadArg(args);
    if (!pad) return;
    const char* line = Arg_GetString(args, 1);
    // A line that fails to parse shows only on the console; the result does not tell success from
    // failure. A null line is printed as empty text because %s needs a valid pointer.
    if (!pad->TestMapping(line)) DebugConsole->Printf("Unable to parse mapping string - %s\n", line ? line : "");
}

GAMEPAD_BUILTIN(gamepad_get_mapping)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    CGamepad* pad = PadArg(args);
    // If the mapping string is a temporary, it lives until the end of this full expression, so the
    // pointer from c_str() stays valid throughout the SetText call.
    SetText(result, pad ? pad->GetMappingString().c_str() : "device index out of range");
}

GAMEPAD_BUILTIN(gamepad_get_guid)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    CGamepad* pad = PadArg(args);
    // Two cases are kept apart: no such slot, and a slot whose pad has no GUID, which gives
    // "none".
    if (!pad)
        SetText(result, "device index out of range");
    else
        SetText(result, pad->GetGuid() ? pad->GetGuid() : "none");
}

GAMEPAD_BUILTIN(gamepad_set_vibration)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    Warn();
    SetReal(result, 0.0);
    CGamepad* pad = PadArg(args);
    if (!pad) return;
    // Left before right, so that the first unreadable value is the one reported.
    const double left = Arg_GetReal(args, 1);
    const double right = Arg_GetReal(args, 2);
    // The strengths are narrowed to float and passed on without a range check here.
    pad->SetVibration(static_cast<float>(left), static_cast<float>(right));
}

GAMEPAD_BUILTIN(gamepad_add_hardware_mapping_from_string)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    ScriptValue_Release(result);
    const char* line = Arg_GetString(args, 0);
    if (CGamepadMapping* mapping = GamepadMapping_Parse(line))
    {
        // A mapping that cannot match is reported but still added. The report comes before the
        // mapping is handed to the database.
        if (!GamepadMapping_CanMatch(mapping)) GamepadDB_ReportUnmatchable(1, line);
        GamepadDB_Add(mapping);
    }
    else
        DebugConsole->Printf("Unable to parse mapping string - %s\n", line ? line : "");
}

GAMEPAD_BUILTIN(gamepad_add_hardware_mapping_from_file)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    SetReal(result, GamepadDB_LoadFile(Arg_GetString(args, 0)));
}

GAMEPAD_BUILTIN(gamepad_get_hardware_mappings)
{
    std::string text;
    // Each entry ends with a newline, the last one too; an empty database gives an empty string.
    for (CGamepadMapping* m = GamepadDB_Head(); m; m = m->next) text += m->ToString() + "\n";
    SetText(result, text.c_str());
}

GAMEPAD_BUILTIN(gamepad_set_color)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    Warn();
    SetReal(result, 0.0);
    if (!PadArg(args)) return;
    const uint32_t colour = Arg_GetUint32(args, 1);
    // The mask keeps the low 24 bits, and the added 0x1000000 puts a 1 in front so that leading
    // zeros stay visible: 0x0000FF prints as 0x10000ff.
    DebugConsole->Printf("setting pad color to 0x%x\n", (colour & 0xFFFFFFu) + 0x1000000u);
}

GAMEPAD_BUILTIN(gamepad_set_colour)
{
    F_gamepad_set_color(result, self, other, argc, args);
}

GAMEPAD_BUILTIN(gamepad_set_option)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    Warn();
    ScriptValue_Release(result);
    // False is set early, so a missing pad or a refused option needs no further step.
    ScriptValue_SetBool(result, false);
    const int32_t device = Arg_GetInt32(args, 0);
    CGamepad* pad = Gamepad_Slot(device);
    if (!pad) return;
    const char* name = Arg_GetString(args, 1);
    if (pad->SetOption(name, Arg_GetReal(args, 2)))
        ScriptValue_SetBool(result, true);
    else
        DebugConsole->Printf("Failed to set option '%s' for gamepad %d.\n", name ? name : "", device);
}

GAMEPAD_BUILTIN(gamepad_get_option)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    Warn();
    ScriptValue_Release(result);
    const int32_t device = Arg_GetInt32(args, 0);
    CGamepad* pad = Gamepad_Slot(device);
    // A missing pad leaves the result released with no value set and prints nothing; an unknown
    // option leaves it the same way but prints a message.
    if (!pad) return;
    const char* name = Arg_GetString(args, 1);
    if (GamepadOption* option = pad->FindOption(name))
        ScriptValue_SetReal(result, option->value);
    else
        DebugConsole->Printf("Could not get option '%s' for gamepad %d.\n", name ? name : "", device);
}

void Gamepad_RegisterBuiltins()
{
    // Each count here agrees with the number its function checks through Function_ArgsPassed, so
    // change the two together.
    static const BuiltinRow rows[] = {
        BUILTIN_ROW(gamepad_is_supported, 0),
        BUILTIN_ROW(gamepad_get_device_count, 0),
        BUILTIN_ROW(gamepad_is_connected, 1),
        BUILTIN_ROW(gamepad_get_description, 1),
        BUILTIN_ROW(gamepad_get_button_threshold, 1),
        BUILTIN_ROW(gamepad_set_button_threshold, 2),
        BUILTIN_ROW(gamepad_get_axis_deadzone, 1),
        BUILTIN_ROW(gamepad_set_axis_deadzone, 2),
        BUILTIN_ROW(gamepad_button_count, 1),
        BUILTIN_ROW(gamepad_button_check, 2),
        BUILTIN_ROW(gamepad_button_check_pressed, 2),
        BUILTIN_ROW(gamepad_button_check_released, 2),
        BUILTIN_ROW(gamepad_button_value, 2),
        BUILTIN_ROW(gamepad_axis_count, 1),
        BUILTIN_ROW(gamepad_axis_value, 2),
        BUILTIN_ROW(gamepad_hat_value, 2),
        BUILTIN_ROW(gamepad_hat_count, 1),
        BUILTIN_ROW(gamepad_remove_mapping, 1),
        BUILTIN_ROW(gamepad_test_mapping, 2),
        BUILTIN_ROW(gamepad_get_mapping, 1),
        BUILTIN_ROW(gamepad_get_guid, 1),
        BUILTIN_ROW(gamepad_set_vibration, 3),
        BUILTIN_ROW(gamepad_add_hardware_mapping_from_string, 1),
        BUILTIN_ROW(gamepad_add_hardware_mapping_from_file, 1),
        BUILTIN_ROW(gamepad_get_hardware_mappings, 0),
        BUILTIN_ROW(gamepad_set_color, 2),
        BUILTIN_ROW(gamepad_set_colour, 2),
        BUILTIN_ROW(gamepad_set_option, 3),
        BUILTIN_ROW(gamepad_get_option, 2),
    };
    Function_AddRows(rows);
    // A new run loads the database afresh unless slots still hold its mappings.
    if (Gamepad_SlotCount() == 0) GamepadDB_Clear();
    // Runs even when the database was not cleared, so with slots present it loads on top of the
    // entries already there.
    GamepadDB_LoadAll();
    XInput_Load();
}
