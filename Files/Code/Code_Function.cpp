// Code_Function: the built-in function table, lookup by name across the id spaces, the call by index.
#include "Files/Code/Code_Function.h"

#include <cstring>
#include <string>
#include <vector>

#include "Files/Code/Code_Main.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Extension/Extension_Main.h"
#include "Files/Script/Script_Main.h"
#include "Files/Support/Support_Error.h"
#include "Platform/MemoryManager.h"

BuiltinFunctionEntry* BuiltinFunctions = nullptr;
int32_t BuiltinFunctionCount = 0;
int32_t BuiltinFunctionCapacity = 0;
BuiltinFunctionEntry* CurrentBuiltin = nullptr;
bool CompiledCodeFlag = true;

namespace
{
const char* const CODE_FUNCTION_FILE = "Files\\Code\\Code_Function";
// Arguments a call copies onto the machine stack; the rare longer call uses the heap.
constexpr int STACK_ARGUMENTS = 32;
// Calls with at most this many arguments copy them in VM_CallBuiltin's own small frame: most
// built-ins take a few, and the common call then costs no further call level.
constexpr int FEW_ARGUMENTS = BUILTIN_FEW_ARGUMENTS;

bool GrowTable()
{
    int32_t capacity = BuiltinFunctionCapacity + BUILTIN_TABLE_GROWTH;
    void* grown =
        MemoryManager::Realloc(BuiltinFunctions, sizeof(BuiltinFunctionEntry) * static_cast<size_t>(capacity),
                               CODE_FUNCTION_FILE, 71);
    if (!grown) return false;
    BuiltinFunctions = static_cast<BuiltinFunctionEntry*>(grown);
    BuiltinFunctionCapacity = capacity;
    return true;
}

int32_t FindBuiltinRow(const char* name)
{
    for (int32_t i = 0; i < BuiltinFunctionCount; ++i)
    {
        if (std::strcmp(BuiltinFunctions[i].name, name) == 0) return i;
    }
    return FUNCTION_ID_NONE;
}

inline void CallRow(BuiltinFunctionEntry* row, CInstance* self, CInstance* other, ScriptValue* result, int argc,
                    ScriptValue* values)
{
    BuiltinFunctionEntry* saved = CurrentBuiltin;
    CurrentBuiltin = row;
    row->function(result, self, other, argc, values);
    CurrentBuiltin = saved;
}

// Copies the pointed-to values side by side, with no reference changes.
inline void CopyArguments(ScriptValue* values, ScriptValue* const* args, int argc)
{
    // Field by field: the caller has usually just stored the value's 8 bytes, and one 16-byte
    // load of them would wait for those stores to reach the cache.
    for (int i = 0; i < argc; ++i)
    {
        values[i].i64 = args[i]->i64;
        values[i].flags = args[i]->flags;
        values[i].kind = args[i]->kind;
    }
}

// Copies the pointed-to values (on the machine stack, or the heap past STACK_ARGUMENTS) and
// calls the row.
[[gnu::noinline]] void CallRowWithCopies(BuiltinFunctionEntry* row, CInstance* self, CInstance* other, ScriptValue* result,
                       int argc, ScriptValue** args)
{
    ScriptValue onStack[STACK_ARGUMENTS];
    ScriptValue* values = onStack;
    if (argc > STACK_ARGUMENTS)
    {
        values = static_cast<ScriptValue*>(MemoryManager::Alloc(
            sizeof(ScriptValue) * static_cast<size_t>(argc), CODE_FUNCTION_FILE, __LINE__, false));
        if (!values)
        {
            VM_RuntimeError("VM_CallBuiltin :: no memory for %d arguments of %s", argc, row->name);
            return;
        }
    }
    CopyArguments(values, args, argc);
    CallRow(row, self, other, result, argc, values);
    if (values != onStack) MemoryManager::Free(values);
}

// Ids above the built-in rows: a script or an extension function that hid a built-in's name.
[[gnu::noinline]] void CallOtherSpace(CInstance* self, CInstance* other, ScriptValue* result, int argc, int32_t index,
                    ScriptValue** args)
{
    bool called = false;
    if (index >= FUNCTION_ID_SCRIPT_BASE && index < FUNCTION_ID_SCRIPT_EXECUTE)
    {
        called = Script_CallDirect(index - FUNCTION_ID_SCRIPT_BASE, self, other, result, argc, args);
    }
    else if (index >= FUNCTION_ID_EXTENSION_BASE)
    {
        ScriptValue onStack[STACK_ARGUMENTS];
        if (argc <= STACK_ARGUMENTS)
        {
            for (int i = 0; i < argc; ++i)
                onStack[i] = *args[i];
            called = Extension_Call(index - FUNCTION_ID_EXTENSION_BASE, argc, onStack, result);
        }
    }
    if (!called) VM_RuntimeError("VM_CallBuiltin :: no function with index %d", index);
}
} // namespace

bool Function_Add(const char* name, BuiltinFunction function, int32_t argumentCount, bool)
{
    if (!name || !function) return false;
    size_t length = std::strlen(name);
    if (length >= static_cast<size_t>(BUILTIN_NAME_SIZE)) return false;
    if (BuiltinFunctionCount >= BuiltinFunctionCapacity && !GrowTable()) return false;
    BuiltinFunctionEntry& row = BuiltinFunctions[BuiltinFunctionCount++];
    std::memset(row.name, 0, sizeof row.name);
    std::memcpy(row.name, name, length + 1);
    row.function = function;
    row.argumentCount = argumentCount;
    row.reserved = -1;
    return true;
}

void Function_AddRows(const BuiltinRow* rows, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        Function_Add(rows[i].name, rows[i].function, rows[i].argumentCount, false);
}

void Function_Replace(const char* name, BuiltinFunction function)
{
    if (!name || !function) return;
    int32_t row = FindBuiltinRow(name);
    if (row >= 0) BuiltinFunctions[row].function = function;
}

bool Function_Find(const char* name, int32_t* id)
{
    *id = FUNCTION_ID_NONE;
    if (!name || !*name) return false;
    int32_t found = Script_Find(name);
    if (found >= 0)
    {
        *id = FUNCTION_ID_SCRIPT_BASE + found;
        return true;
    }
    found = Extension_FindFunction(name);
    if (found >= 0)
    {
        *id = FUNCTION_ID_EXTENSION_BASE + found;
        return true;
    }
    if (!CompiledCodeFlag && std::strcmp(name, "script_execute") == 0)
    {
        *id = FUNCTION_ID_SCRIPT_EXECUTE;
        return true;
    }
    *id = FindBuiltinRow(name);
    return *id >= 0;
}

void Function_GetEntry(int32_t index, BuiltinFunctionEntry** entry, BuiltinFunction* function,
                       int32_t* argumentCount)
{
    if (index < 0 || index >= BuiltinFunctionCount) return;
    BuiltinFunctionEntry* row = &BuiltinFunctions[index];
    *entry = row;
    *function = row->function;
    *argumentCount = row->argumentCount;
}

void Function_Clear()
{
    MemoryManager::Free(BuiltinFunctions);
    BuiltinFunctions = nullptr;
    BuiltinFunctionCount = 0;
    BuiltinFunctionCapacity = 0;
    CurrentBuiltin = nullptr;
}

// The built-in sees an undefined result; what the result held is released only after the
// call, since the caller may pass the same value as an argument (the copies take no
// reference of their own).
ScriptValue* VM_CallBuiltinGeneral(CInstance* self, CInstance* other, ScriptValue* result, int argc, int32_t index,
                                   ScriptValue** args)
{
    if (argc < 0) argc = 0;
    ScriptValue old = *result;
    if (old.Is(ValueKind::Array) && old.arr) old.arr->owner.Replace(result, &old);
    ScriptValue_SetUndefined(result);
    std::vector<ScriptValue*> substituted; // the arguments, the result's slot read from `old`
    for (int i = 0; i < argc; ++i)
    {
        if (args[i] != result) continue;
        if (substituted.empty()) substituted.assign(args, args + argc);
        substituted[static_cast<size_t>(i)] = &old;
    }
    if (!substituted.empty()) args = substituted.data();
    if (static_cast<uint32_t>(index) < static_cast<uint32_t>(BuiltinFunctionCount))
    {
        BuiltinFunctionEntry* row = &BuiltinFunctions[index];
        if (argc <= FEW_ARGUMENTS)
        {
            ScriptValue values[FEW_ARGUMENTS];
            CopyArguments(values, args, argc);
            CallRow(row, self, other, result, argc, values);
        }
        else
        {
            CallRowWithCopies(row, self, other, result, argc, args);
        }
    }
    else
    {
        CallOtherSpace(self, other, result, argc, index, args);
    }
    ScriptValue_Release(&old);
    return result;
}

void BuiltinCallSlot_BindAll(BuiltinCallSlot* const* slots)
{
    if (!slots) return;
    for (; *slots; ++slots)
    {
        int32_t id = FUNCTION_ID_NONE;
        Function_Find((*slots)->name, &id);
        (*slots)->index = id;
    }
}

bool Function_ReportArgCount(const char* name)
{
    std::string text = name;
    text += "() - wrong number of arguments";
    Error_Report(text.c_str(), false);
    return false;
}

void Function_ReportShortCall()
{
    Function_ReportArgCount(CurrentBuiltin_Name());
}
