// Script_Main: the table of scripts by index and name, and running a script.
#pragma once

#include <cstdint>

class CScript;
class CInstance;
struct ScriptValue;

// Deletes every script and name and empties the table (the loader's reset and shutdown).
void Script_Init();
void Script_Release();

// Reads the "SCPT" chunk (data inside the image); false when it or a record lies outside.
bool Script_Load(const uint8_t* chunk, uint32_t size, const uint8_t* image);

// Grows the table to count slots (new slots empty); false when it cannot grow.
bool Script_SetCount(int32_t count);
// Slot index takes the script (owned; null empties it) and a copy of its name.
bool Script_Set(int32_t index, CScript* script);

// The table's slots and their count (written only by Script_Main): Script_Get reads them in
// line, as the interpreter's script calls do once a call.
extern CScript** ScriptTable;
extern int32_t ScriptTableCount;
inline CScript* Script_Get(int32_t index)
{
    return index >= 0 && index < ScriptTableCount ? ScriptTable[index] : nullptr;
}
bool Script_Exists(int32_t index);
const char* Script_GetName(int32_t index); // "<undefined>" when there is no script
int32_t Script_Count();
// The highest index whose name equals name exactly, or -1.
int32_t Script_Find(const char* name);

// Runs script index with pointers to its arguments; the arguments stay the caller's.
// False when there is no such script or it has no code.
bool Script_CallDirect(int32_t index, CInstance* self, CInstance* other, ScriptValue* result, int argc,
                       ScriptValue** args);
// A stand-in instance for game code that runs on the global instance (global initialisation,
// and layer scripts while the generational collector is on): the globals are reached through
// it as through any instance. The caller deletes it.
CInstance* Script_NewGlobalStandIn();
// Runs script index with argc contiguous argument values, which it releases afterwards.
// False when there is no such script or code, or when the run left a runtime error pending;
// the pending error text then reads "In script <name>:\n<error>".
bool Script_Perform(int32_t index, CInstance* self, CInstance* other, int argc, ScriptValue* result,
                    ScriptValue* args);

// The script that runs the code of the script named name: of the scripts whose body is a
// body of its own and runs the same code, the one with the highest index (for compiled code,
// the highest index with the same function). Null when there is no script of that name.
CScript* Script_FindShared(const char* name);

// Binds every script's code; reports "COMPILATION ERROR in Script: %s\n%s" and fails on
// a script without code. Then runs every global-initialisation code on the global object
// and, with the collector on, every script that is a body of its own once.
bool Script_Prepare();
