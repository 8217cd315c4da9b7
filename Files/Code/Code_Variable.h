// Code_Variable: the built-in variable table, the variable names, variable access by slot
// on an instance, on the global object and through targets, and the globals in saves.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Files/Code/Code_Main.h"
#include "Platform/NameIndexMap.h"

class CInstance;
class TBObjectBase;
class IBuffer;

// The built-in variable accessors. The instance is null when the variable is read or
// written on something that is not an instance (the global object, or no instance at all),
// so an accessor that needs an instance tests for it. The getter fills the value.
using BuiltinVariableGetter = bool (*)(CInstance* self, int32_t arrayIndex, ScriptValue* value);
using BuiltinVariableSetter = bool (*)(CInstance* self, int32_t arrayIndex, const ScriptValue* value);

struct BuiltinVariableEntry
{
    char* name; // an owned copy
    BuiltinVariableGetter getter;
    BuiltinVariableSetter setter; // null for read-only variables
    bool canSet;
};

constexpr int32_t BUILTIN_VARIABLE_MAX = 500;
constexpr int32_t VARIABLE_SLOT_BUILTIN_END = 10000; // built-in slots are below this
constexpr int32_t VARIABLE_SLOT_GAME_BASE = 100000;  // game variable n has slot 100000 + n
constexpr int32_t IS_GLOBAL_TABLE_SIZE = 10000;

// Targets of variable access: an object index (0 to 99999), an instance id (100000 up) or one of these.
constexpr int32_t TARGET_SELF = -1;
constexpr int32_t TARGET_OTHER = -2;
constexpr int32_t TARGET_ALL = -3;
constexpr int32_t TARGET_NOONE = -4;
constexpr int32_t TARGET_GLOBAL = -5;
constexpr int32_t TARGET_BUILTIN = -6;
constexpr int32_t TARGET_LOCAL = -7;
constexpr int32_t INSTANCE_ID_FIRST = 100000;

// Scopes that Code_Variable_Bind and Code_Variable_GetName take.
constexpr int32_t VARIABLE_SCOPE_INSTANCE = -1;
constexpr int32_t VARIABLE_SCOPE_GLOBAL = -5;
constexpr int32_t VARIABLE_SCOPE_LOOKUP = -6;
constexpr int32_t VARIABLE_SCOPE_LOCAL = -7;

// Property flags of a variable created by a write through the global paths; bit 1 lets
// the variable be deleted.
constexpr uint32_t VARIABLE_FLAGS_GLOBAL_WRITE = 7;
constexpr uint32_t VARIABLE_FLAG_DELETABLE = 2;

// ---- Built-in variable table ----------------------------------------------------------------

extern BuiltinVariableEntry BuiltinVariables[BUILTIN_VARIABLE_MAX];
extern int32_t BuiltinVariableCount;
extern NameIndexMap BuiltinVariableNames;

// Refuses a 501st entry with the message box "INTERNAL ERROR: Adding too many variables".
void Variable_BuiltIn_Add(const char* name, BuiltinVariableGetter getter, BuiltinVariableSetter setter);
int32_t Variable_BuiltIn_Find(const char* name);
const char* Variable_BuiltIn_GetName(int32_t slot);
void Variable_FreeBuiltInTable();

// ---- Access by slot ---------------------------------------------------------------------------

// Slots below 10000 are built-in variables; 100000 + n is game variable n. Any other slot
// (negative, 10000 to 99999, a built-in slot past the table) is refused with false.
// The out value is overwritten without being released first.
bool Variable_GetValue(TBObjectBase* object, int32_t slot, int32_t arrayIndex, ScriptValue* out);
bool Variable_SetValue(TBObjectBase* object, int32_t slot, int32_t arrayIndex, const ScriptValue* value);

// Through a target: -3 all instances, an object index, an instance id. Other targets
// (self, other, global ... are resolved by the caller) find nothing.
bool Variable_GetFromTarget(int32_t target, int32_t slot, int32_t arrayIndex, ScriptValue* out);
bool Variable_SetOnTarget(int32_t target, int32_t slot, int32_t arrayIndex, const ScriptValue* value);
// The same for instance variables given by number (no 100000 offset).
bool Variable_GetInstanceVarFromTarget(int32_t target, int32_t number, int32_t arrayIndex, ScriptValue* out);
bool Variable_SetInstanceVarOnTarget(int32_t target, int32_t number, int32_t arrayIndex,
                                     const ScriptValue* value);
const char* Variable_TargetObjectName(int32_t target);

// Set when a read through a target found no instance; the caller reports and clears it.
extern bool VariableNotFound;

// ---- Global variables -----------------------------------------------------------------------

// The global object: its slot array holds the global variables.
extern TBObjectBase* GlobalObject;
// Makes the global object (max(global count, instance count) unset slots) when there is
// none, and heads the scope chain with it.
TBObjectBase* Variable_Global_CreateObject();
void Variable_Global_DeleteObject();

bool Variable_Global_Get(int32_t slot, int32_t arrayIndex, ScriptValue* out);
void Variable_Global_Set(int32_t slot, int32_t arrayIndex, const ScriptValue* value);

// The global scope chain (generational-collector games): the global object, then the
// scopes added after it.
void Variable_Scope_Add(TBObjectBase* scope);
void Variable_Scope_Clear();
bool Variable_Scope_Get(int32_t slot, int32_t arrayIndex, ScriptValue* out);
void Variable_Scope_Set(int32_t slot, int32_t arrayIndex, const ScriptValue* value);
bool Variable_Scope_Delete(int32_t slot, int32_t arrayIndex);

uint8_t Variable_IsGlobalVar(int32_t slot);
void Variable_Global_InitFlags();
// Marks game variable n as declared global (the loader); outside the table: nothing.
void Variable_Global_SetDeclared(int32_t number, bool declared);

void Variable_Global_Save(IBuffer* buffer);
// False when the saved data ends early or is malformed; the variables read so far stay.
bool Variable_Global_Load(IBuffer* buffer);
// The number of global variables the saved form holds (the names within the global slots).
int32_t Variable_Global_SavedCount();

// ---- Names ----------------------------------------------------------------------------------

// Set by the loader for bytecode format versions below 15: names come from the flat list.
extern bool Code_Variable_FlatListModel;

void Code_Variable_Init(int32_t globalCount, int32_t instanceCount);
int32_t Code_Variable_Bind(const char* name, int32_t scope, int32_t index);
// Reads the local-name table at tableOffset of the game data (offsets relative to the data's
// start). False, keeping what was read, when the table runs outside the data.
bool Code_Variable_LoadLocalNames(const uint8_t* gameData, size_t gameDataSize, uint32_t tableOffset);
int32_t Code_Variable_FindOrAddName(const char* name);
int32_t Code_Variable_SlotForTarget(TBObjectBase* object, const char* name);
int32_t Code_Variable_FindSlot(TBObjectBase* object, const char* name);
int32_t Code_Variable_FindGlobal(const char* name);
int32_t Code_Variable_FindInstanceSlot(const char* name);
const char* Code_Variable_GetName(const char* codeName, int32_t scope, int32_t slot);
// kind: 0 global, 1 instance, 2 local (of the running code body), 3 any.
int32_t Code_Variable_FindByName(const char* name, int32_t kind);

int32_t Code_Variable_GlobalCount();
int32_t Code_Variable_InstanceCount();

// Back to the start: names, local names, flat list, is-global table and scope chain
// emptied, the global object deleted. The built-in table is separate.
void Code_Variable_Reset();
