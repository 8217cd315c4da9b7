// Support_DLLM: functions of native libraries defined once, called with script values, and
// their libraries unloaded.
#pragma once

#include <cstdint>

struct ScriptValue;

constexpr int32_t DLL_MAX_ARGUMENTS = 16;
constexpr int32_t DLL_MAX_MIXED_ARGUMENTS = 4; // above this every argument must be a real
constexpr int32_t DLL_KIND_REAL = 0;
constexpr int32_t DLL_KIND_TEXT = 1;

struct DllFunctionRecord
{
    char* libraryPath;  // the mapped path the library was loaded under (owned)
    void* module;       // the loaded library; null after DLL_Free
    char* functionName; // owned
    void* entryPoint;
    int32_t decorated;  // 1: found under "_name@bytes", called with the callee-cleans convention
    int32_t argumentCount;
    int32_t argumentKinds[DLL_MAX_ARGUMENTS]; // DLL_KIND_TEXT or DLL_KIND_REAL
    int32_t resultKind;
};

// Loads the library (once per path), finds the function and remembers its argument and result
// kinds; the id of the new record, or -1 with a message on the consoles. The call type is
// accepted and not used: the export's name decides the convention.
int32_t DLL_Define(const char* library, const char* function, int32_t callType, int32_t argumentCount,
                   const int32_t* argumentKinds, int32_t resultIsText);
// Calls function id with argc values; the result becomes the real 0 first and stays so when the
// id, the count or the library does not fit, or when external calls are refused ("-ext").
void DLL_Call(int32_t id, int32_t argc, const ScriptValue* args, ScriptValue* result);
// Unloads the library of every record with exactly that path (once) and clears their modules.
void DLL_Free(const char* libraryPath);

// The record of id (null outside the table).
const DllFunctionRecord* DLL_Record(int32_t id);
int32_t DLL_Count();
// The mixed invokers' combination code: units digit the result kind, then one digit per
// argument from the tens up, each 1 for a real and 2 for a text.
int32_t DLL_CombinationCode(int32_t argumentCount, const int32_t* argumentKinds, int32_t resultKind);

// Where the asynchronous-event queue operation that libraries receive through a
// "RegisterCallbacks" function hands its events (ds_map id, event subtype): the frame's
// asynchronous pass unless replaced; null: dropped.
extern void (*DLL_AsyncEventQueueHook)(int32_t map, int32_t subtype);

// Unloads every library and empties the table (the end of a runner turn, and tests).
void DLL_Reset();
