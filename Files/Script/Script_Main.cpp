// Script_Main: the table of scripts by index and name, and running a script.
#include "Files/Script/Script_Main.h"
#include "Files/Code/Code_AssetNames.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "Files/Code/Code_Code.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/VMBuffer.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Code/Code_GC.h"
#include "Files/Debug/Debug_NetworkInterface.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Room/Room_Mainloop.h"
#include "Files/Runner/Runner_Form.h"
#include "Files/Script/Script_Class.h"
#include "Files/Support/Support_Error.h"
#include "Files/Support/Support_GameDataChunk.h"
#include "Platform/MemoryManager.h"

CScript** ScriptTable = nullptr;
int32_t ScriptTableCount = 0;

namespace
{
const char* const SCRIPT_MAIN_FILE = "Files\\Script\\Script_Main";
// Argument pointers a compiled call builds on the machine stack.
constexpr int STACK_ARGUMENTS = 32;

// The table and its size are the ones Script_Get reads in line (Script_Main.h).
CScript**& s_scripts = ScriptTable;
char** s_names = nullptr;
int32_t& s_count = ScriptTableCount;

void FreeAll()
{
    ResourceNames_Touch();
    for (int32_t i = 0; i < s_count; ++i)
    {
        CScript_Delete(s_scripts[i]);
        MemoryManager::Free(s_names[i]);
    }
    MemoryManager::Free(s_scripts);
    MemoryManager::Free(s_names);
    s_scripts = nullptr;
    s_names = nullptr;
    s_count = 0;
}

bool GrowArray(void** array, int32_t count)
{
    void* grown = MemoryManager::Realloc(*array, sizeof(void*) * static_cast<size_t>(count), SCRIPT_MAIN_FILE,
                                         __LINE__);
    if (!grown) return false;
    *array = grown;
    return true;
}

// The rare longer call (a function value's script_execute) takes its pointers from the heap,
// out of line, so the common call keeps its block on the stack and no clean-up.
[[gnu::noinline]] void CallCompiledLong(CompiledScriptFunction function, CInstance* self, CInstance* other,
                                        ScriptValue* result, int argc, ScriptValue* args)
{
    std::vector<ScriptValue*> pointers(static_cast<size_t>(argc));
    for (int i = 0; i < argc; ++i)
        pointers[static_cast<size_t>(i)] = &args[i];
    function(self, other, result, argc, pointers.data());
}

bool CallCompiled(CompiledScriptFunction function, CInstance* self, CInstance* other, ScriptValue* result,
                  int argc, ScriptValue* args)
{
    if (argc > STACK_ARGUMENTS) [[unlikely]]
    {
        CallCompiledLong(function, self, other, result, argc, args);
        return true;
    }
    ScriptValue* pointers[STACK_ARGUMENTS];
    for (int i = 0; i < argc; ++i)
        pointers[i] = &args[i];
    function(self, other, result, argc, pointers);
    return true;
}
} // namespace

void Script_Init()
{
    ResourceNames_Touch();
    FreeAll();
}

void Script_Release()
{
    ResourceNames_Touch();
    FreeAll();
}

bool Script_Load(const uint8_t* chunk, uint32_t size, const uint8_t*)
{
    ResourceNames_Touch();
    const GameDataReader& image = GameDataView;
    uint64_t at = 0;
    uint32_t count = 0;
    if (!GameData_OpenCountedChunk(chunk, size, &at, &count)) return false;
    if (!Script_SetCount(static_cast<int32_t>(count))) return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t record = 0;
        if (!image.U32(at + 4 + 4ull * i, &record)) return false;
        CScript* script = nullptr;
        if (record != 0)
        {
            script = new CScript(nullptr);
            if (!script->Load(image, record))
            {
                CScript_Delete(script);
                GameData_Damaged("script %u: its record or name lies outside the game data", i);
                return false;
            }
        }
        Script_Set(static_cast<int32_t>(i), script);
    }
    return true;
}

bool Script_SetCount(int32_t count)
{
    ResourceNames_Touch();
    if (count <= s_count) return count >= 0;
    if (!GrowArray(reinterpret_cast<void**>(&s_scripts), count)) return false;
    if (!GrowArray(reinterpret_cast<void**>(&s_names), count)) return false;
    for (int32_t i = s_count; i < count; ++i)
    {
        s_scripts[i] = nullptr;
        s_names[i] = nullptr;
    }
    s_count = count;
    return true;
}

bool Script_Set(int32_t index, CScript* script)
{
    ResourceNames_Touch();
    if (index < 0 || index >= s_count) return false;
    CScript_Delete(s_scripts[index]);
    MemoryManager::Free(s_names[index]);
    s_scripts[index] = script;
    s_names[index] = script ? Text_Duplicate(script->name ? script->name : "") : nullptr;
    return true;
}

bool Script_Exists(int32_t index)
{
    return Script_Get(index) != nullptr;
}

const char* Script_GetName(int32_t index)
{
    if (!Script_Exists(index) || !s_names[index]) return "<undefined>";
    return s_names[index];
}

int32_t Script_Count()
{
    return s_count;
}

int32_t Script_Find(const char* name)
{
    if (!name) return -1;
    for (int32_t i = s_count - 1; i >= 0; --i)
    {
        if (s_scripts[i] && s_names[i] && std::strcmp(s_names[i], name) == 0) return i;
    }
    return -1;
}

bool Script_CallDirect(int32_t index, CInstance* self, CInstance* other, ScriptValue* result, int argc,
                       ScriptValue** args)
{
    CScript* script = Script_Get(index);
    if (!script) return false;
    if (script->compiled && script->compiled->script)
    {
        script->compiled->script(self, other, result, argc, args);
        return true;
    }
    CCode* code = script->GetCode();
    if (!code || argc > STACK_ARGUMENTS) return false;
    ScriptValue values[STACK_ARGUMENTS];
    for (int i = 0; i < argc; ++i)
        values[i] = *args[i];
    VM_ExecCode(code, self, other, result, nullptr, argc, values);
    return true;
}

bool Script_Perform(int32_t index, CInstance* self, CInstance* other, int argc, ScriptValue* result,
                    ScriptValue* args)
{
    CScript* script = Script_Get(index);
    bool ran = false;
    RuntimeErrorPending = false;
    if (script && script->compiled && script->compiled->script)
        ran = CallCompiled(script->compiled->script, self, other, result, argc, args);
    else if (script && script->GetCode())
    {
        VM_ExecCode(script->GetCode(), self, other, result, nullptr, argc, args);
        ran = true;
    }
    for (int i = 0; i < argc; ++i)
        ScriptValue_Release(&args[i]);
    if (ran && RuntimeErrorPending)
    {
        // The run failed: the pending error names the script.
        char text[1024];
        std::snprintf(text, sizeof text, "In script %s:\n%s", Script_GetName(index), VM_GetPendingErrorText());
        VM_SetPendingErrorText(text);
        return false;
    }
    return ran;
}

CScript* Script_FindShared(const char* name)
{
    CScript* found = Script_Get(Script_Find(name));
    if (!found) return nullptr;
    const CCode* code = found->GetCode();
    for (int32_t i = s_count - 1; i >= 0; --i)
    {
        CScript* script = s_scripts[i];
        if (!script) continue;
        if (found->compiled)
        {
            // Compiled bodies share no code: the same function is the same script.
            if (script->compiled && script->compiled->script == found->compiled->script) return script;
            continue;
        }
        const CCode* other = script->GetCode();
        if (code && other && !other->sharesCode && other->bytecode && code->bytecode &&
            other->entryPosition == code->entryPosition)
            return script;
    }
    return nullptr;
}

// Game code that runs on the global object is handed a stand-in instance: the global object
// is a script object, not an instance, and the globals are reached through it either way.
CInstance* Script_NewGlobalStandIn()
{
    return new CInstance(0.0f, 0.0f, 0, 0, false);
}

namespace
{
// Runs every code of the global-initialisation list once, in list order.
void RunGlobalInitCodes()
{
    for (int32_t i = 0; i < GlobalInitCount; ++i)
    {
        int32_t codeIndex;
        if (!GameData_ListEntry(GlobalInitList, GlobalInitCount, i, &codeIndex)) break;
        CCode* code = new CCode(codeIndex, 0);
        CInstance* self = Script_NewGlobalStandIn();
        ScriptValue result;
        ScriptValue_SetUndefined(&result);
        // Compiled bodies run here; bytecode bodies go to the interpreter through the same call.
        Code_Execute(self, self, code, &result, 0);
        ScriptValue_Release(&result);
        delete self;
        delete code;
    }
}

// With the collector on, every script that is a body of its own (not a function declared
// inside another script's code) runs once, which defines the functions it declares.
void RunScriptBodiesOnce()
{
    // A game that waits for the debugger runs none of them until the debugger has resumed
    // it and sent its breakpoints (or its server is gone).
    if (WaitingForDebugger)
    {
        while (WaitingForDebugger && Debug_Server())
            Debug_Service();
        while (Debug_Server() && !Debug_BreakpointsReceived())
            Debug_Service();
    }
    for (int32_t i = 0; i < s_count; ++i)
    {
        CScript* script = s_scripts[i];
        if (!script) continue;
        const CCode* code = script->GetCode();
        if (code && code->sharesCode) continue;
        CInstance* self = Script_NewGlobalStandIn();
        ScriptValue result;
        ScriptValue_SetKind(&result, ValueKind::Unset);
        Script_Perform(i, self, self, 0, &result, nullptr);
        ScriptValue_Release(&result);
        delete self;
    }
}
} // namespace

bool Script_Prepare()
{
    for (int32_t i = 0; i < s_count; ++i)
    {
        CScript* script = s_scripts[i];
        if (!script || script->BindCode()) continue;
        char text[1024];
        std::snprintf(text, sizeof text, "COMPILATION ERROR in Script: %s\n%s", Script_GetName(i),
                      VM_GetPendingErrorText());
        Error_Report(text, true);
        return false;
    }
    RunGlobalInitCodes();
    if (GC_Enabled) RunScriptBodiesOnce();
    return true;
}
