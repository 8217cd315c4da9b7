// Support_DLLM: functions of native libraries defined once, called with script values, and
// their libraries unloaded.
#include "Files/Support/Win32/Support_DLLM.h"

#include <dlfcn.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>

#include "Files/Code/Code_Main.h"
#include "Files/Function/Function_Data_Structures.h"
#include "Files/IO/Async_Requests.h"
#include "Files/IO/Win32/LoadSave.h"
#include "Files/Runner/Runner_CommandLine.h"
#include "Files/Support/Support_Console.h"
#include "Files/Support/Support_Data_Structures.h"
#include "Platform/MemoryManager.h"
#include "host/os/os_files.h"

namespace
{
// The frame's asynchronous pass takes the event, with the map as its async_load.
void QueueForAsyncPass(int32_t map, int32_t subtype)
{
    AsyncEvent_Queue(map, subtype);
}
} // namespace

void (*DLL_AsyncEventQueueHook)(int32_t map, int32_t subtype) = QueueForAsyncPass;

namespace
{
constexpr size_t PATH_SIZE = 1024;
// The block of argument values a call is made from (one spare entry, always zero).
constexpr int32_t ARGUMENT_SLOTS = DLL_MAX_ARGUMENTS + 1;

DllFunctionRecord** s_records = nullptr;
int32_t s_count = 0;
int32_t s_capacity = 0;

struct CallArguments
{
    double reals[ARGUMENT_SLOTS];
    const char* texts[ARGUMENT_SLOTS];
};
using Invoker = void (*)(void* entry, const CallArguments& a, ScriptValue* result);

// ---- Invokers ---------------------------------------------------------------------------------
// One typed call per argument layout: bit i of Mask set makes argument i a text pointer,
// otherwise a double. On this platform's calling convention doubles travel in the vector
// registers and pointers in the integer registers in order, so each layout needs its own call.

template <unsigned Mask, size_t I>
using ArgType = std::conditional_t<((Mask >> I) & 1u) != 0, const char*, double>;

template <unsigned Mask, size_t I> ArgType<Mask, I> ArgAt(const CallArguments& a)
{
    if constexpr (((Mask >> I) & 1u) != 0)
        return a.texts[I];
    else
        return a.reals[I];
}

void StoreText(ScriptValue* result, const char* text)
{
    if (text)
    {
        ScriptValue_MakeString(result, text);
        return;
    }
    // A null text leaves a string value without text.
    result->str = nullptr;
    result->flags = 0;
    result->kind = static_cast<uint32_t>(ValueKind::String);
}

template <bool TextResult, unsigned Mask, size_t... I>
void CallWith(void* entry, const CallArguments& a, ScriptValue* result, std::index_sequence<I...>)
{
    if constexpr (TextResult)
    {
        using Fn = const char* (*)(ArgType<Mask, I>...);
        StoreText(result, reinterpret_cast<Fn>(entry)(ArgAt<Mask, I>(a)...));
    }
    else
    {
        using Fn = double (*)(ArgType<Mask, I>...);
        result->real = reinterpret_cast<Fn>(entry)(ArgAt<Mask, I>(a)...);
    }
}

template <size_t N, unsigned Mask, bool TextResult>
void Invoke(void* entry, const CallArguments& a, ScriptValue* result)
{
    CallWith<TextResult, Mask>(entry, a, result, std::make_index_sequence<N>{});
}

// Mixed layouts of 0 to 4 arguments: entry (2^N - 1 + mask) * 2 + result kind, 62 in all.
constexpr size_t MIXED_COUNT = 62;
constexpr size_t LayoutArguments(size_t layout) // layout = 2^N - 1 + mask
{
    size_t n = 0;
    while ((size_t{2} << n) <= layout + 1)
        ++n;
    return n;
}
template <size_t K> constexpr Invoker MixedAt()
{
    constexpr size_t layout = K / 2;
    constexpr size_t n = LayoutArguments(layout);
    constexpr unsigned mask = static_cast<unsigned>(layout + 1 - (size_t{1} << n));
    return &Invoke<n, mask, (K % 2) != 0>;
}
template <size_t... K> constexpr std::array<Invoker, sizeof...(K)> MakeMixed(std::index_sequence<K...>)
{
    return {MixedAt<K>()...};
}
constexpr std::array<Invoker, MIXED_COUNT> MIXED = MakeMixed(std::make_index_sequence<MIXED_COUNT>{});

// All-real layouts of 5 to 16 arguments: entry (N - 5) * 2 + result kind, 24 in all.
constexpr size_t REALS_FIRST = DLL_MAX_MIXED_ARGUMENTS + 1;
constexpr size_t REALS_COUNT = (DLL_MAX_ARGUMENTS - DLL_MAX_MIXED_ARGUMENTS) * 2;
template <size_t K> constexpr Invoker RealsAt()
{
    return &Invoke<REALS_FIRST + K / 2, 0u, (K % 2) != 0>;
}
template <size_t... K> constexpr std::array<Invoker, sizeof...(K)> MakeReals(std::index_sequence<K...>)
{
    return {RealsAt<K>()...};
}
constexpr std::array<Invoker, REALS_COUNT> REALS = MakeReals(std::make_index_sequence<REALS_COUNT>{});

// The result's kind is set first; nothing is called while external calls are refused.
bool BeginCall(const DllFunctionRecord* record, ScriptValue* result)
{
    if (CommandLine.noExternalCalls) return false;
    result->flags = 0;
    result->kind = static_cast<uint32_t>(record->resultKind == DLL_KIND_TEXT ? ValueKind::String : ValueKind::Real);
    result->real = 0.0;
    return true;
}

void DLL_InvokeCdeclMixed(const DllFunctionRecord* record, const CallArguments& a, ScriptValue* result)
{
    if (!BeginCall(record, result)) return;
    unsigned mask = 0;
    for (int32_t i = 0; i < record->argumentCount; ++i)
        if (record->argumentKinds[i] == DLL_KIND_TEXT) mask |= 1u << i;
    size_t layout = (size_t{1} << record->argumentCount) - 1 + mask;
    MIXED[layout * 2 + (record->resultKind == DLL_KIND_TEXT ? 1 : 0)](record->entryPoint, a, result);
}

void DLL_InvokeCdeclReals(const DllFunctionRecord* record, const CallArguments& a, ScriptValue* result)
{
    if (!BeginCall(record, result)) return;
    size_t n = static_cast<size_t>(record->argumentCount) - REALS_FIRST;
    REALS[n * 2 + (record->resultKind == DLL_KIND_TEXT ? 1 : 0)](record->entryPoint, a, result);
}

// The callee-cleans convention of decorated exports is the same call on this platform, which
// has one calling convention for every function.
void DLL_InvokeStdcallMixed(const DllFunctionRecord* record, const CallArguments& a, ScriptValue* result)
{
    DLL_InvokeCdeclMixed(record, a, result);
}
void DLL_InvokeStdcallReals(const DllFunctionRecord* record, const CallArguments& a, ScriptValue* result)
{
    DLL_InvokeCdeclReals(record, a, result);
}

// ---- The callbacks a library receives through "RegisterCallbacks" -----------------------------

void QueueAsyncEvent(int32_t map, int32_t subtype)
{
    if (DLL_AsyncEventQueueHook) DLL_AsyncEventQueueHook(map, subtype);
}
void AddRealLocked(int32_t map, const char* key, double value)
{
    DsMutexGuard guard;
    DsMap_AddKeyReal(map, key, value);
}
void AddStringLocked(int32_t map, const char* key, const char* text)
{
    DsMutexGuard guard;
    DsMap_AddKeyString(map, key, text);
}

// ---- Definition -------------------------------------------------------------------------------

char* CopyText(const char* text)
{
    size_t n = std::strlen(text);
    char* copy = static_cast<char*>(MemoryManager::Alloc(n + 1, MM_HERE, false));
    std::memcpy(copy, text, n + 1);
    return copy;
}

// The save-area mapping when the save area holds the file, else the game folder's when the
// game folder holds it, else the name unchanged. A mapped file is named by its full path, so
// that the loader takes that file and never searches the system's library folders for it.
void ResolveLibrary(const char* name, char* path)
{
    bool mapped = (LoadSave_SaveFileExists(name) && LoadSave_MapToSave(path, PATH_SIZE, name) >= 0 && *path) ||
                  (LoadSave_BundleFileExists(name) && LoadSave_MapToBundle(path, PATH_SIZE, name) >= 0 && *path);
    if (!mapped)
    {
        std::snprintf(path, PATH_SIZE, "%s", name);
        return;
    }
    std::string full = OS_FullPath(path);
    if (!full.empty() && full.size() < PATH_SIZE) std::snprintf(path, PATH_SIZE, "%s", full.c_str());
}

// The module of the last record with exactly that path (null when none or freed).
void* LoadedModule(const char* path)
{
    void* module = nullptr;
    bool found = false;
    for (int32_t i = 0; i < s_count; ++i)
        if (std::strcmp(s_records[i]->libraryPath, path) == 0)
        {
            module = s_records[i]->module;
            found = true;
        }
    return found ? module : nullptr;
}

bool Grow()
{
    if (s_count < s_capacity) return true;
    int32_t capacity = s_count + 5;
    void* grown = MemoryManager::Realloc(s_records, sizeof(DllFunctionRecord*) * static_cast<size_t>(capacity), MM_HERE);
    if (!grown) return false;
    s_records = static_cast<DllFunctionRecord**>(grown);
    s_capacity = capacity;
    return true;
}

void DeleteRecord(DllFunctionRecord* record)
{
    MemoryManager::Free(record->libraryPath);
    MemoryManager::Free(record->functionName);
    MemoryManager::Free(record);
}
} // namespace

int32_t DLL_CombinationCode(int32_t argumentCount, const int32_t* argumentKinds, int32_t resultKind)
{
    int32_t code = resultKind == DLL_KIND_TEXT ? 2 : 1;
    int32_t place = 10;
    for (int32_t i = 0; i < argumentCount; ++i, place *= 10)
        code += place * (argumentKinds[i] == DLL_KIND_TEXT ? 2 : 1);
    return code;
}

int32_t DLL_Define(const char* library, const char* function, int32_t callType, int32_t argumentCount,
                   const int32_t* argumentKinds, int32_t resultIsText)
{
    (void)callType;
    if (!library || !function || argumentCount < 0) return -1;
    if (argumentCount > DLL_MAX_ARGUMENTS)
    {
        DebugConsole->Printf("ERROR :: DLL_Define :: function %s has too many parameters (limit 16) - has %d\n",
                             function, argumentCount);
        return -1;
    }
    if (argumentCount > DLL_MAX_MIXED_ARGUMENTS)
        for (int32_t i = 0; i < argumentCount; ++i)
            if (argumentKinds[i] == DLL_KIND_TEXT)
            {
                DebugConsole->Printf(
                    "ERROR :: DLL_Define :: function %s has more than 4 parameters and they are not all numbers\n",
                    function);
                return -1;
            }
    char path[PATH_SIZE];
    ResolveLibrary(library, path);
    // A path with a folder loads that file; the working directory is never changed.
    void* module = LoadedModule(path);
    const bool loadedHere = module == nullptr;
    if (!module)
    {
        errno = 0;
        module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
        if (!module)
        {
            ReleaseConsole->Printf("LoadLibraryA failed with error code %d\n", errno);
            const char* why = dlerror();
            if (why) DebugConsole->Printf("%s\n", why);
            return -1;
        }
    }
    if (!Grow())
    {
        if (loadedHere) dlclose(module);
        return -1;
    }
    auto* record = static_cast<DllFunctionRecord*>(MemoryManager::Alloc(sizeof(DllFunctionRecord), MM_HERE, true));
    record->libraryPath = CopyText(path);
    record->module = module;
    record->functionName = CopyText(function);
    record->entryPoint = dlsym(module, function);
    record->decorated = 0;
    if (!record->entryPoint)
    {
        int32_t bytes = 0;
        for (int32_t i = 0; i < argumentCount; ++i)
            bytes += argumentKinds[i] == DLL_KIND_TEXT ? 4 : 8;
        char decorated[PATH_SIZE];
        std::snprintf(decorated, sizeof decorated, "_%s@%d", function, bytes);
        record->entryPoint = dlsym(module, decorated);
        record->decorated = 1;
    }
    if (!record->entryPoint)
    {
        // The record is not kept; a library loaded just for it is closed again, since no
        // record would ever free it.
        DeleteRecord(record);
        if (loadedHere) dlclose(module);
        return -1;
    }
    record->argumentCount = argumentCount;
    for (int32_t i = 0; i < argumentCount; ++i)
        record->argumentKinds[i] = argumentKinds[i] == DLL_KIND_TEXT ? DLL_KIND_TEXT : DLL_KIND_REAL;
    record->resultKind = resultIsText ? DLL_KIND_TEXT : DLL_KIND_REAL;
    int32_t id = s_count;
    s_records[s_count++] = record;
    if (std::strstr(function, "RegisterCallbacks"))
    {
        using Register = void (*)(void*, void*, void*, void*);
        reinterpret_cast<Register>(record->entryPoint)(
            reinterpret_cast<void*>(&QueueAsyncEvent), reinterpret_cast<void*>(&DsMap_CreateFromPairs),
            reinterpret_cast<void*>(&AddRealLocked), reinterpret_cast<void*>(&AddStringLocked));
    }
    return id;
}

void DLL_Call(int32_t id, int32_t argc, const ScriptValue* args, ScriptValue* result)
{
    ScriptValue_Release(result);
    ScriptValue_SetReal(result, 0.0);
    if (id < 0 || id >= s_count) return;
    const DllFunctionRecord* record = s_records[id];
    if (argc != record->argumentCount || !record->module) return;
    CallArguments a = {};
    for (int32_t i = 0; i < argc; ++i)
    {
        const ScriptValue& v = args[i];
        switch (v.Kind())
        {
        case ValueKind::Real:
        case ValueKind::Int32:
        case ValueKind::Int64:
        case ValueKind::Bool: a.reals[i] = ScriptValue::ToReal(&v); break;
        default: break;
        }
        if (v.kind == static_cast<uint32_t>(ValueKind::Pointer))
            a.texts[i] = static_cast<const char*>(v.ptr);
        else if (v.Is(ValueKind::String) && v.str)
            a.texts[i] = v.str->text;
    }
    if (record->argumentCount <= DLL_MAX_MIXED_ARGUMENTS)
    {
        if (record->decorated)
            DLL_InvokeStdcallMixed(record, a, result);
        else
            DLL_InvokeCdeclMixed(record, a, result);
    }
    else if (record->decorated)
    {
        DLL_InvokeStdcallReals(record, a, result);
    }
    else
    {
        DLL_InvokeCdeclReals(record, a, result);
    }
}

void DLL_Free(const char* libraryPath)
{
    if (!libraryPath) return;
    void* freed = nullptr;
    for (int32_t i = 0; i < s_count; ++i)
    {
        DllFunctionRecord* record = s_records[i];
        if (!record->module || std::strcmp(record->libraryPath, libraryPath) != 0) continue;
        if (!freed)
        {
            freed = record->module;
            dlclose(freed);
        }
        record->module = nullptr;
    }
}

const DllFunctionRecord* DLL_Record(int32_t id)
{
    return id >= 0 && id < s_count ? s_records[id] : nullptr;
}

int32_t DLL_Count()
{
    return s_count;
}

void DLL_Reset()
{
    for (int32_t i = 0; i < s_count; ++i)
        DLL_Free(s_records[i]->libraryPath);
    for (int32_t i = 0; i < s_count; ++i)
        DeleteRecord(s_records[i]);
    MemoryManager::Free(s_records);
    s_records = nullptr;
    s_count = s_capacity = 0;
}
