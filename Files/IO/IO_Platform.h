// IO_Platform: the platform-service built-ins that the miscellaneous registration enters in the
// built-in table (window and device handles, program priority, application title, clipboard),
// and the window's focus test and raise.
#pragma once

#include <cstdint>

struct ScriptValue;
class CInstance;

// The process niceness for a priority of set_program_priority: -3 19 (idle), -2 10, -1 5,
// 1 -5, 2 -10, 3 -20 (the highest); 0 and every other value 0.
int32_t Platform_PriorityNice(int32_t priority);

// How the priority reaches the system; tests install their own.
struct PlatformServices
{
    void (*setNice)(int32_t nice) = nullptr; // best effort: a refused change is left as it is
};
extern PlatformServices Platform_Services;
void IO_Platform_Reset();

// Whether the game window has the keyboard focus.
bool Window_HasFocus();
// Nothing without a game window; else shows it and raises it above the others.
void Window_BringToFront();

#define PLATFORM_BUILTIN(name)                                                                               \
    void F_##name(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args)
PLATFORM_BUILTIN(window_handle);
PLATFORM_BUILTIN(window_device);
PLATFORM_BUILTIN(set_program_priority);
PLATFORM_BUILTIN(set_application_title);
PLATFORM_BUILTIN(clipboard_has_text);
PLATFORM_BUILTIN(clipboard_set_text);
PLATFORM_BUILTIN(clipboard_get_text);
#undef PLATFORM_BUILTIN
