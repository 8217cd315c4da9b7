// Script values and calls of built-ins for the fuzz targets, as compiled code makes and calls them.
#pragma once

#include <cstdlib>
#include <string_view>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Support/Support_Console.h"
#include "Files/Support/Support_Error.h"
#include "Platform/MemoryManager.h"

// A real value (an argument of a built-in, or an operand).
inline ScriptValue FuzzValue_Real(double d)
{
    ScriptValue v;
    ScriptValue_SetReal(&v, d);
    return v;
}

// A string value of the text's bytes (a NUL among them included); FuzzBuiltin_Call releases
// its arguments, any other holder releases it with ScriptValue_Release.
inline ScriptValue FuzzValue_Text(std::string_view text)
{
    ScriptValue v;
    ScriptValue_SetUndefined(&v);
    ScriptValue_MakeStringLen(&v, text.data(), text.size());
    return v;
}

// The function id of a built-in the target registered (a name it lacks is the target's fault).
inline int32_t FuzzBuiltin_Id(const char* name)
{
    int32_t id = -1;
    if (!Function_Find(name, &id)) std::abort();
    return id;
}

// One call by id, as compiled code makes it, into `result` as the caller set it (undefined, or
// holding something the built-in releases); the arguments and the result stay the caller's.
inline void FuzzBuiltin_Invoke(int32_t id, ScriptValue* args, int argc, ScriptValue* result)
{
    ScriptValue* pointers[16];
    if (argc < 0 || argc > 16) std::abort();
    for (int i = 0; i < argc; ++i)
        pointers[i] = &args[i];
    VM_CallBuiltin(nullptr, nullptr, result, argc, id, pointers);
}

// Calls the named built-in with the arguments (released afterwards) and clears the error it may
// have raised; gives the result's real, or notReal when the result is no real.
inline double FuzzBuiltin_Call(const char* name, std::vector<ScriptValue> args, double notReal = 0.0)
{
    ScriptValue result;
    ScriptValue_SetUndefined(&result);
    FuzzBuiltin_Invoke(FuzzBuiltin_Id(name), args.data(), static_cast<int>(args.size()), &result);
    for (ScriptValue& a : args)
        ScriptValue_Release(&a);
    const double real = result.Is(ValueKind::Real) ? result.real : notReal;
    ScriptValue_Release(&result);
    RuntimeErrorPending = false;
    ErrorAborting = false;
    return real;
}

// The start every built-in target makes once: the memory manager, the runner's output and the
// debug console silent, errors captured (a report ends the call, not the run) and no dialog.
inline void FuzzBuiltins_QuietStart()
{
    struct SilentConsole : tagIConsole
    {
        bool Output(const char*) override { return true; }
        void Printf(const char*, ...) override {}
    };
    MemoryManager::Init();
    Console_SetStdoutWriter([](const char*, size_t) {});
    static SilentConsole silent;
    DebugConsole = &silent;
    ErrorCaptureFlag = true;
    ErrorDialogEnabled = false;
}
