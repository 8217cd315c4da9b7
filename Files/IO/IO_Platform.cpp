// IO_Platform: the platform-service built-ins that the miscellaneous registration enters in the
// built-in table. Until the platform services exist they give their empty results: a null
// handle, no clipboard text, and no change of priority or title.
#include "Files/IO/IO_Platform.h"

#include "Files/Code/Code_Main.h"

namespace
{
void NullPointer(ScriptValue* result)
{
    ScriptValue_Release(result);
    result->ptr = nullptr;
    result->flags = 0;
    result->kind = static_cast<uint32_t>(ValueKind::Pointer);
}
} // namespace

#define PLATFORM_BUILTIN(name)                                                                               \
    void F_##name(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args)

PLATFORM_BUILTIN(window_handle)
{
    (void)self, (void)other, (void)argc, (void)args;
    NullPointer(result);
}

PLATFORM_BUILTIN(window_device)
{
    (void)self, (void)other, (void)argc, (void)args;
    NullPointer(result);
}

PLATFORM_BUILTIN(set_program_priority)
{
    (void)result, (void)self, (void)other, (void)argc, (void)args;
}

PLATFORM_BUILTIN(set_application_title)
{
    (void)result, (void)self, (void)other, (void)argc, (void)args;
}

PLATFORM_BUILTIN(clipboard_has_text)
{
    (void)self, (void)other, (void)argc, (void)args;
    ScriptValue_Release(result);
    ScriptValue_SetBool(result, false);
}

PLATFORM_BUILTIN(clipboard_set_text)
{
    (void)result, (void)self, (void)other, (void)argc, (void)args;
}

PLATFORM_BUILTIN(clipboard_get_text)
{
    (void)self, (void)other, (void)argc, (void)args;
    ScriptValue_Release(result);
    ScriptValue_MakeString(result, "");
}
