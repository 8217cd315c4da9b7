// IO_Platform: the platform-service built-ins that the miscellaneous registration enters in the
// built-in table (window and device handles, program priority, application title, clipboard).
#pragma once

struct ScriptValue;
class CInstance;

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
