// IO_Platform: the platform-service built-ins: the window and device handles as pointer
// values, the process priority as a niceness, the window title, the text clipboard, and the
// window's focus test and raise.
#include "Files/IO/IO_Platform.h"

#include <sys/resource.h>

#include <string>

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Graphics/Graphics_Window.h"
#include "Files/Graphics_API/Graphics_DisplayM.h"
#include "host/window/window.h"

// Script built-ins here check their argument count where they take one, then pass the work to the
// window layer, the clipboard or the system and write any answer into the result value. The
// priority change goes through the replaceable service table below, so a test can swap the system
// call out. The window handle is shared state read afresh on each call.
PlatformServices Platform_Services;

namespace
{
// A who value of 0 means the calling process. The return value is dropped, so a refused change
// goes unreported to the script.
void SetNice(int32_t nice)
{
    // Raising the priority needs a privilege the game usually lacks: the change is then refused.
    (void)setpriority(PRIO_PROCESS, 0, nice);
}

void DefaultServices()
{
    Platform_Services = PlatformServices{};
    Platform_Services.setNice = SetNice;
}
// Its initialiser installs the defaults during static initialisation; the table is defined above
// it in this file, so it is already constructed by then.
const bool s_servicesReady = (DefaultServices(), true);

void PointerResult(ScriptValue* result, void* pointer)
{
    // The release must come first: it needs the old kind and payload, which the next lines
    // overwrite.
    ScriptValue_Release(result);
    result->ptr = pointer;
    result->flags = 0;
    result->kind = static_cast<uint32_t>(ValueKind::Pointer);
}
} // namespace

void IO_Platform_Reset()
{
    (void)s_servicesReady;
    DefaultServices();
}

int32_t Platform_PriorityNice(int32_t priority)
{
    // The scale is inverted, as a lower niceness means more processor time. Values past the ends
    // are not clamped: 4 gives 0, not -20.
    switch (priority)
    {
    case -3: return 19;
    case -2: return 10;
    case -1: return 5;
    case 1: return -5;
    case 2: return -10;
    case 3: return -20;
    default: return 0;
    }
}

bool Window_HasFocus()
{
    return hostwin::WindowHasFocus(g_WindowHandle);
}

void Window_BringToFront()
{
    if (g_WindowHandle) hostwin::WindowBringToFront(g_WindowHandle);
}

#define PLATFORM_BUILTIN(name)                                                                               \
    void F_##name(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args)

PLATFORM_BUILTIN(window_handle)
{
    (void)self, (void)other, (void)argc, (void)args;
    PointerResult(result, g_WindowHandle);
}

PLATFORM_BUILTIN(window_device)
{
    (void)self, (void)other, (void)argc, (void)args;
    PointerResult(result, GR_Display_Device());
}

PLATFORM_BUILTIN(set_program_priority)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    (void)result, (void)self, (void)other, (void)argc;
    const int32_t nice = Platform_PriorityNice(Arg_GetInt32(args, 0));
    // A null entry turns the call into a no-op.
    if (Platform_Services.setNice) Platform_Services.setNice(nice);
}

PLATFORM_BUILTIN(set_application_title)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    (void)result, (void)self, (void)other, (void)argc;
    const char* text = Arg_GetString(args, 0);
    if (g_WindowHandle) hostwin::WindowSetTitle(g_WindowHandle, text ? text : "");
}

PLATFORM_BUILTIN(clipboard_has_text)
{
    (void)self, (void)other, (void)argc, (void)args;
    ScriptValue_Release(result);
    ScriptValue_SetReal(result, hostwin::ClipboardHasText() ? 1 : 0);
}

PLATFORM_BUILTIN(clipboard_set_text)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    (void)result, (void)self, (void)other, (void)argc;
    // A number is not converted to text; the clipboard then keeps its content.
    if (!args[0].Is(ValueKind::String)) return;
    const char* text = ScriptValue_GetStringText(&args[0]);
    hostwin::ClipboardSetText(text ? text : "");
}

PLATFORM_BUILTIN(clipboard_get_text)
{
    (void)self, (void)other, (void)argc, (void)args;
    std::string text;
    hostwin::ClipboardGetText(&text);
    ScriptValue_Release(result);
    // Passed as a C string, so the text ends at its first zero byte.
    ScriptValue_MakeString(result, text.c_str());
}
