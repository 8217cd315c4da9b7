// Code_Function: the built-in function table, lookup by name across the id spaces, the call by index.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Files/Code/Code_Main.h"

class CInstance;

// Every built-in has this shape: it writes its result and does not own its arguments.
using BuiltinFunction = void (*)(ScriptValue* result, CInstance* self, CInstance* other, int argc,
                                 ScriptValue* args);

// Room for the longest registered name (64 characters) and the NUL.
constexpr int BUILTIN_NAME_SIZE = 65;
constexpr int BUILTIN_TABLE_GROWTH = 500;

struct BuiltinFunctionEntry
{
    char name[BUILTIN_NAME_SIZE];
    BuiltinFunction function;
    int32_t argumentCount; // -1: any
    int32_t reserved;      // always -1
};

// One integer space names every callable thing: built-in rows, scripts, extension functions.
constexpr int32_t FUNCTION_ID_NONE = -1;
constexpr int32_t FUNCTION_ID_SCRIPT_BASE = 100000;
constexpr int32_t FUNCTION_ID_SCRIPT_EXECUTE = 499999; // only when code bodies are bytecode
constexpr int32_t FUNCTION_ID_EXTENSION_BASE = 500000;

// The table: rows are only appended, so a row index never changes.
extern BuiltinFunctionEntry* BuiltinFunctions;
extern int32_t BuiltinFunctionCount;
extern int32_t BuiltinFunctionCapacity;

// The built-in that is running (null outside any call); argument getters name it.
extern BuiltinFunctionEntry* CurrentBuiltin;

// Set when code bodies bind to compiled functions; clear when they carry bytecode.
extern bool CompiledCodeFlag;

// The running built-in's name for messages.
inline const char* CurrentBuiltin_Name()
{
    return CurrentBuiltin ? CurrentBuiltin->name : "<unknown>";
}

// Appends a row (the flag is accepted and not stored). False, with nothing added, for a
// null name or function, a name longer than 64 characters or when the table cannot grow.
bool Function_Add(const char* name, BuiltinFunction function, int32_t argumentCount, bool flag);
// One row of a module's registration list, and the registration of a whole list in order.
struct BuiltinRow
{
    const char* name;
    BuiltinFunction function;
    int32_t argumentCount; // -1: any number
};
// The row of the built-in F_<name> under its script name.
#define BUILTIN_ROW(name, count) BuiltinRow{#name, F_##name, count}
void Function_AddRows(const BuiltinRow* rows, size_t count);
template <size_t N> void Function_AddRows(const BuiltinRow (&rows)[N])
{
    Function_AddRows(rows, N);
}
// Replaces the function of the first row with exactly that name; none (or a null function): nothing.
void Function_Replace(const char* name, BuiltinFunction function);
// Scripts, then extension functions, then (bytecode only) script_execute, then built-ins.
bool Function_Find(const char* name, int32_t* id);
// For 0 <= index < count fills the outputs; otherwise leaves them untouched.
void Function_GetEntry(int32_t index, BuiltinFunctionEntry** entry, BuiltinFunction* function,
                       int32_t* argumentCount);
// Frees the table (shutdown; a relaunch registers everything again).
void Function_Clear();

// The call by index of compiled game code. args points to argc value pointers. A script id
// runs the script and an extension id the extension function; an id that names nothing
// (an unbound slot's -1 included) is a runtime error and calls nothing. Inline (below), as
// compiled game code makes most calls through it.
// Every call the common path of VM_CallBuiltin leaves: a result holding something to
// release, more than a few arguments (or a negative count), and ids past the built-in rows.
ScriptValue* VM_CallBuiltinGeneral(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                   int32_t index, ScriptValue** args);
// Calls with at most this many arguments take the common path.
constexpr int BUILTIN_FEW_ARGUMENTS = 4;

// One argument's 16 bytes into the callee's array, read as two 8-byte halves: the caller has
// usually just stored the value's parts, and one 16-byte load of them would wait for those
// stores to reach the cache. The halves go out as one 16-byte store where the machine has one.
[[gnu::always_inline]] inline void VM_CopyArgument(ScriptValue* to, const ScriptValue* from)
{
    uint64_t low, high;
    std::memcpy(&low, from, sizeof low);
    std::memcpy(&high, reinterpret_cast<const char*>(from) + sizeof low, sizeof high);
#if defined(__SSE2__)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to),
                     _mm_unpacklo_epi64(_mm_cvtsi64_si128(static_cast<long long>(low)),
                                        _mm_cvtsi64_si128(static_cast<long long>(high))));
#else
    std::memcpy(to, &low, sizeof low);
    std::memcpy(reinterpret_cast<char*>(to) + sizeof low, &high, sizeof high);
#endif
}

// The common call (a built-in row, at most a few arguments, a result with nothing to release)
// costs the built-in's own call and little else: the arguments are copied without a loop
// call and nothing else is called.
inline ScriptValue* VM_CallBuiltin(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                   int32_t index, ScriptValue** args)
{
    if (result->IsOwningKind() || static_cast<uint32_t>(index) >= static_cast<uint32_t>(BuiltinFunctionCount) ||
        static_cast<uint32_t>(argc) > static_cast<uint32_t>(BUILTIN_FEW_ARGUMENTS)) [[unlikely]]
        return VM_CallBuiltinGeneral(self, other, result, argc, index, args);
    BuiltinFunctionEntry* row = &BuiltinFunctions[index];
    ScriptValue values[BUILTIN_FEW_ARGUMENTS];
    // The copies come first: the result may also be one of the arguments. One case per count
    // (no loop whose end is a branch each time).
    switch (argc)
    {
    case 4: VM_CopyArgument(&values[3], args[3]); [[fallthrough]];
    case 3: VM_CopyArgument(&values[2], args[2]); [[fallthrough]];
    case 2: VM_CopyArgument(&values[1], args[1]); [[fallthrough]];
    case 1: VM_CopyArgument(&values[0], args[0]); [[fallthrough]];
    default: break;
    }
    ScriptValue_SetUndefined(result);
    BuiltinFunctionEntry* saved = CurrentBuiltin;
    CurrentBuiltin = row;
    row->function(result, self, other, argc, values);
    CurrentBuiltin = saved;
    return result;
}

// The slots through which compiled game code calls built-ins, bound by name at load.
struct BuiltinCallSlot
{
    const char* name;
    int32_t index;
};
// Binds every slot of a null-terminated list: index = the function id of its name, -1 when none.
void BuiltinCallSlot_BindAll(BuiltinCallSlot* const* slots);

// The wrong-argument-count check of the built-ins: reports "NAME() - wrong number of
// arguments" (not fatal) unless argc is the expected count; true when it is. The check is
// inline so that a correct call costs one comparison; the report is out of line.
bool Function_ReportArgCount(const char* name);
inline bool Function_ArgCountIs(const char* name, int expected, int argc)
{
    return argc == expected || Function_ReportArgCount(name);
}
// Reports "NAME() - wrong number of arguments" for the running built-in; out of line and kept
// apart from the hot code.
[[gnu::cold, gnu::noinline]] void Function_ReportShortCall();
// A call that passes fewer values than the running built-in reads (a function value's call may)
// reports "NAME() - wrong number of arguments" and gives false: the built-in then does nothing,
// reading no value past the passed ones. The report ends the call, so a built-in's short call is
// a jump to it (its common case keeps needing no frame).
inline bool Function_ArgsPassed(int argc, int needed)
{
    if (argc >= needed) [[likely]]
        return true;
    Function_ReportShortCall();
    return false;
}
