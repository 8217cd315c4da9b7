// IO_Builtins: mouse buttons by device, the system keyboard, the waits, the first two
// joysticks and the file dialogs.
#include "Files/IO/IO_Builtins.h"

#include <cstring>
#include <string>
#include <vector>

#include "Files/Base/Common.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Debug/InputQuery.h"
#include "Files/Graphics/Graphics_Window.h"
#include "Files/IO/IO_Main.h"
#include "Platform/MemoryManager.h"
#include "host/input/input.h"
#include "host/os/os_files.h"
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

namespace
{
// The file dialogs' name buffer, in bytes with its terminator.
constexpr size_t FILE_DIALOG_NAME_SIZE = 260;

bool Given(const char* text)
{
    return text && *text;
}

bool IsPathSeparator(char c)
{
    return c == '/' || c == '\\';
}


// The filter's description|pattern pairs as the prompt lists them: "Text (*.txt), All (*.*)".
// An empty part ends the list, and a description without its pattern is left out.
std::string FilterTypes(const char* filter)
{
    std::vector<std::string> parts;
    for (const char* p = filter; p && *p;)
    {
        const size_t length = std::strcspn(p, "|");
        if (length == 0) break;
        parts.emplace_back(p, length);
        p += length;
        if (*p == '|') ++p;
    }
    std::string types;
    for (size_t i = 0; i + 1 < parts.size(); i += 2)
    {
        if (!types.empty()) types += ", ";
        types += parts[i] + " (" + parts[i + 1] + ")";
    }
    return types;
}

// The save dialog's default extension: the text after the first '.' that follows the first
// '|', up to the end of that pattern (a '|' or a ';' between globs); none when there is no
// such '.', and none when the text is itself a wildcard (as in "*.*"), which no name takes.
std::string DefaultExtension(const char* filter)
{
    const char* bar = filter ? std::strchr(filter, '|') : nullptr;
    const char* dot = bar ? std::strchr(bar + 1, '.') : nullptr;
    if (!dot) return std::string();
    std::string extension(dot + 1, std::strcspn(dot + 1, "|;"));
    if (extension.find_first_of("*?") != std::string::npos) return std::string();
    return extension;
}

std::string JoinPath(const std::string& folder, const std::string& name)
{
    if (folder.empty() || IsPathSeparator(folder.back())) return folder + name;
    return folder + "/" + name;
}

// A file dialog over the runner's text input: the player types the file's path (relative
// paths are taken from the folder the dialog looks in) until it names a file the dialog
// accepts, or cancels. Open: the file must exist. Save: the extension is added to a name
// without one, the folder must exist and an existing file is replaced only when the player
// says so. The process's current folder is the same afterwards in every case.
char* RunFileDialog(bool save, const char* filter, const char* defaultName, const char* folder,
                    const char* title)
{
    // The default name as the name buffer holds it, its terminator included.
    const std::string name = Dialog_CutText(defaultName, FILE_DIALOG_NAME_SIZE - 1);
    const std::string savedDirectory = OS_GetCurrentDirectory();
    const std::string lookIn = Given(folder) ? OS_FullPath(folder) : savedDirectory;
    const std::string extension = save ? DefaultExtension(filter) : std::string();
    const std::string caption = Given(title) ? title : save ? "Save As" : "Open";
    std::string prompt = save ? "Type the path to save as." : "Type the path of the file to open.";
    prompt += "\nLook in: " + lookIn;
    const std::string types = FilterTypes(filter);
    if (!types.empty()) prompt += "\nFiles of type: " + types;
    std::string text =
        Given(folder) && (name.empty() || !IsPathSeparator(name[0])) ? JoinPath(lookIn, name) : name;

    char* chosen = nullptr;
    for (;;)
    {
        char* typed = nullptr;
        const bool ok = Dialog_InputQuery(caption.c_str(), prompt.c_str(), text.c_str(), &typed);
        if (ok && typed) text = typed;
        MemoryManager::Free(typed);
        if (!ok || text.empty()) break;

        std::string path = IsPathSeparator(text[0]) || lookIn.empty()
                               ? OS_FullPath(text.c_str())
                               : OS_FullPath(JoinPath(lookIn, text).c_str());
        const size_t slash = path.find_last_of('/');
        const bool named = slash != std::string::npos && slash + 1 < path.size();
        if (named && !extension.empty() && path.find('.', slash) == std::string::npos)
            path += "." + extension;
        if (!named || OS_IsDirectory(path.c_str()))
        {
            Dialog_Message(caption.c_str(), (path + "\nThis is a folder. Choose a file.").c_str());
            continue;
        }
        if (!save && !OS_IsFile(path.c_str()))
        {
            Dialog_Message(caption.c_str(),
                           (path + "\nThe file was not found. Check the name and try again.").c_str());
            continue;
        }
        if (save)
        {
            const std::string parent = slash == 0 ? std::string("/") : path.substr(0, slash);
            if (!OS_IsDirectory(parent.c_str()))
            {
                Dialog_Message(caption.c_str(),
                               (path + "\nThe folder was not found. Check the name and try again.").c_str());
                continue;
            }
            if (OS_FileAttributes(path.c_str()) >= 0 &&
                !Dialog_Question(caption.c_str(),
                                 (path + " already exists.\nDo you want to replace it?").c_str()))
                continue;
        }
        chosen = Text_Duplicate(path.c_str());
        break;
    }
    if (!savedDirectory.empty()) OS_SetCurrentDirectory(savedDirectory.c_str());
    return chosen;
}
} // namespace

char* Dialog_GetOpenFileName(const char* filter, const char* defaultName, const char* folder,
                             const char* title)
{
    return RunFileDialog(false, filter, defaultName, folder, title);
}

char* Dialog_GetSaveFileName(const char* filter, const char* defaultName, const char* folder,
                             const char* title)
{
    return RunFileDialog(true, filter, defaultName, folder, title);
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
