// Code_Variable: the built-in variable table, variable access by slot and through targets, the globals.
#include "Files/Javascript/JS_Function.h"
#include "Files/Javascript/JS_Object.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/Code_VariableNames.h"

#include <cstdio>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_Code.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_GC.h"
#include "Files/Code/Code_Object.h"
#include "Files/Code/VM_Exec.h"
#include "Files/IO/Win32/LoadSave.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Main.h"
#include "Files/Platform/cARRAY_CLASS.h"
#include "Files/Room/Room_Main.h"
#include "Files/Script/Script_Main.h"
#include "Platform/MemoryManager.h"

// Turns variable names into numbers and reads or writes variables by those numbers. A slot in the
// built-in range indexes a table of getters and setters; one from VARIABLE_SLOT_GAME_BASE up
// stands for a game variable, whose number is the slot less that base and whose cell lies in an
// object. Reads and writes reach the object directly, through a target (all instances, an instance
// id or an object index), or through the global object and its scope chain. The name lists further
// down hand out the numbers. Code_Variable_Init has to set the counts before
// Variable_Global_CreateObject, which takes its size from them; Code_Variable_Reset undoes both.
BuiltinVariableEntry BuiltinVariables[BUILTIN_VARIABLE_MAX];
int32_t BuiltinVariableCount = 0;
NameIndexMap BuiltinVariableNames;
// Set when a read through a target finds no live instance, and left set after later reads that
// succeed; Code_Variable_Reset clears it.
bool VariableNotFound = false;
TBObjectBase* GlobalObject = nullptr;
// Goes up when the built-in names or the instance-name map change, so a slot looked up earlier can
// be known to be out of date. Adding a single global or flat-list name doesn't raise it.
uint64_t Variable_NameChanges = 0;

namespace
{
const char* const VARIABLE_FILE = "Files\\Code\\Code_Variable";

// The is-global table: one byte per game variable number.
uint8_t* s_isGlobal = nullptr;
// Zero exactly when the table is null, so a check against the length is enough before the table is
// read.
int32_t s_isGlobalLength = 0;

// The global scope chain after its head, the global object.
std::vector<TBObjectBase*> s_scopes;

// The instance an accessor receives: null for anything that is not an instance.
CInstance* AsInstance(TBObjectBase* object)
{
    // The global object, for one, becomes null here, so an accessor must expect to be called
    // without an instance.
    return object && object->objectKind == OBJECT_KIND_INSTANCE ? static_cast<CInstance*>(object) : nullptr;
}

bool IsGameSlot(int32_t slot)
{
    return slot >= VARIABLE_SLOT_GAME_BASE;
}
bool IsBuiltinSlot(int32_t slot)
{
    return slot >= 0 && slot < VARIABLE_SLOT_BUILTIN_END;
}
bool ValidNumber(int32_t number)
{
    // The upper bound keeps number + VARIABLE_SLOT_GAME_BASE within int32.
    return number >= 0 && number <= INT32_MAX - VARIABLE_SLOT_GAME_BASE;
}

void FreeIsGlobalTable()
{
    MemoryManager::Free(s_isGlobal);
    s_isGlobal = nullptr;
    s_isGlobalLength = 0;
}

// Replaces the table without carrying old entries over; the caller has to fill in the new ones.
bool ResizeIsGlobalTable(int32_t length)
{
    if (length == 0)
    {
        FreeIsGlobalTable();
        return true;
    }
    auto* table = static_cast<uint8_t*>(
        MemoryManager::Alloc(static_cast<size_t>(length), VARIABLE_FILE, __LINE__, true));
    // The new table is allocated before the old one is freed, so a failure leaves the old one in
    // use.
    if (!table) return false;
    FreeIsGlobalTable();
    s_isGlobal = table;
    s_isGlobalLength = length;
    return true;
}
} // namespace

// ---- Built-in variable table ----------------------------------------------------------------

void Variable_BuiltIn_Add(const char* name, BuiltinVariableGetter getter, BuiltinVariableSetter setter)
{
    if (BuiltinVariableCount >= BUILTIN_VARIABLE_MAX)
    {
        ShowMessageBox("INTERNAL ERROR: Adding too many variables");
        return;
    }
    if (!name) return;
    BuiltinVariableEntry& entry = BuiltinVariables[BuiltinVariableCount];
    // Clears any name still held by this place before it is overwritten; otherwise that text would
    // leak.
    MemoryManager::Free(entry.name);
    entry.name = Text_Duplicate(name);
    entry.getter = getter;
    entry.setter = setter;
    // A variable added without a setter is read-only: Variable_SetValue then returns false for it.
    entry.canSet = setter != nullptr;
    if (!BuiltinVariableNames.entries) BuiltinVariableNames.Init(128);
    // The key is the entry's own copy, not the caller's text, so it lives as long as the entry.
    // The position in the table is also the slot number.
    BuiltinVariableNames.Insert(entry.name, BuiltinVariableCount);
    ++Variable_NameChanges;
    ++BuiltinVariableCount;
}

int32_t Variable_BuiltIn_Find(const char* name)
{
    return name ? BuiltinVariableNames.FindValue(name, -1) : -1;
}

const char* Variable_BuiltIn_GetName(int32_t slot)
{
    // The text returned below belongs to the table and is valid until Variable_FreeBuiltInTable.
    if (slot < 0 || slot >= BuiltinVariableCount || !BuiltinVariables[slot].name)
        return "<unknown built-in variable>";
    return BuiltinVariables[slot].name;
}

void Variable_FreeBuiltInTable()
{
    for (BuiltinVariableEntry& entry : BuiltinVariables)
    {
        MemoryManager::Free(entry.name);
        entry = BuiltinVariableEntry{};
    }
    BuiltinVariableCount = 0;
    // The map's keys are the names just freed, so no lookup may come between the loop and this
    // call.
    BuiltinVariableNames.Free();
    ++Variable_NameChanges;
    FreeIsGlobalTable();
}

// ---- Access by slot -------------------------------------------------------------------------

bool Variable_GetValue(TBObjectBase* object, int32_t slot, int32_t arrayIndex, ScriptValue* out)
{
    // Done before any check, so an early false return leaves a defined Unset value and not
    // whatever the caller had there.
    ScriptValue_SetKind(out, ValueKind::Unset);
    if (!object) return false;
    if (IsBuiltinSlot(slot))
    {
        // The built-in range may be larger than the number of variables added, so the slot is
        // checked against the count as well.
        if (slot >= BuiltinVariableCount || !BuiltinVariables[slot].getter) return false;
        return BuiltinVariables[slot].getter(AsInstance(object), arrayIndex, out);
    }
    if (!IsGameSlot(slot)) return false;
    // The base is taken off here: slot VARIABLE_SLOT_GAME_BASE + 5 is variable 5 of the object.
    return ScriptValue_GetElement(out, object->GetVarRef(slot - VARIABLE_SLOT_GAME_BASE), arrayIndex);
}

bool Variable_SetValue(TBObjectBase* object, int32_t slot, int32_t arrayIndex, const ScriptValue* value)
{
    if (!object) return false;
    if (IsBuiltinSlot(slot))
    {
        if (slot >= BuiltinVariableCount) return false;
        const BuiltinVariableEntry& entry = BuiltinVariables[slot];
        return entry.canSet && entry.setter && entry.setter(AsInstance(object), arrayIndex, value);
    }
    if (!IsGameSlot(slot)) return false;
    // A game variable can always be written, so from here the result is true; only built-ins can
    // refuse a value.
    ScriptValue_SetElement(object->GetVarRef(slot - VARIABLE_SLOT_GAME_BASE), value, arrayIndex);
    return true;
}

// ---- Targets ----------------------------------------------------------------------------------

namespace
{
bool IsObjectIndex(int32_t target)
{
    // Object indices and instance ids share one number range, split at INSTANCE_ID_FIRST; negative
    // numbers are neither.
    return target >= 0 && target < INSTANCE_ID_FIRST;
}

CInstance* FirstLiveInRoom()
{
    for (CInstance* i = RoomInstanceList.first; i; i = i->listNext)
        if (i->IsLive()) return i;
    return nullptr;
}

CInstance* LiveById(int32_t id)
{
    CInstance* instance = Instance_FindByID(id);
    // Tests the marked flag alone, where the room and object walks ask IsLive().
    return instance && !(instance->instFlags & INSTANCE_FLAG_MARKED) ? instance : nullptr;
}

// Whether a pending instance belongs to the object, exactly or (withAncestors) through a parent.
bool PendingMatches(const CInstance* instance, int32_t objectIndex, bool withAncestors)
{
    if (!instance->IsLive()) return false;
    if (instance->object_index == objectIndex) return true;
    if (!withAncestors) return false;
    const CObjectPN* record = instance->ObjectRecord();
    // Reached only when the instance's own object differs; its record then tells whether the
    // wanted object is among the ancestors.
    return record && record->HasAncestor(objectIndex);
}

// The callback steers the walk: true stops it and becomes the result, false goes on. FirstOfObject
// stops at its first match, while InstancesOfTarget returns false to collect them all.
template <typename Fn>
bool ForEachPending(const InstanceArray& array, int32_t objectIndex, bool withAncestors, Fn fn)
{
    for (int32_t i = 0; i < array.count; ++i)
    {
        CInstance* instance = array.elements[i];
        if (instance && PendingMatches(instance, objectIndex, withAncestors) && fn(instance)) return true;
    }
    return false;
}

// The first live instance of the object: its instance list, then the pending arrays.
CInstance* FirstOfObject(int32_t objectIndex, bool withAncestors)
{
    // This list already includes instances of descendant objects, so withAncestors makes a
    // difference only for the pending arrays searched after it.
    if (CObjectPN* record = Object_FindByIndex(objectIndex))
    {
        for (auto* node = record->instancesWithDescendants.first; node; node = node->next)
            if (node->item && node->item->IsLive()) return node->item;
    }
    CInstance* found = nullptr;
    auto take = [&found](CInstance* instance)
    {
        found = instance;
        return true;
    };
    // Pending deactivations come before pending activations, so an instance waiting in the first
    // array wins over one in the second.
    if (ForEachPending(PendingActivationArrays.deactivations, objectIndex, withAncestors, take)) return found;
    ForEachPending(PendingActivationArrays.activations, objectIndex, withAncestors, take);
    return found;
}

// Every instance a write through the target reaches, gathered first so that a setter that
// changes the lists cannot disturb the walk.
std::vector<CInstance*> InstancesOfTarget(int32_t target, bool withAncestors, bool bothPending)
{
    std::vector<CInstance*> found;
    // All instances means the live ones in the room list; the pending arrays are not added for
    // this target.
    if (target == TARGET_ALL)
    {
        for (CInstance* i = RoomInstanceList.first; i; i = i->listNext)
            if (i->IsLive()) found.push_back(i);
    }
    else if (target >= INSTANCE_ID_FIRST)
    {
        if (CInstance* instance = LiveById(target)) found.push_back(instance);
    }
    else if (IsObjectIndex(target))
    {
        if (CObjectPN* record = Object_FindByIndex(target))
        {
            for (auto* node = record->instancesWithDescendants.first; node; node = node->next)
                if (node->item && node->item->IsLive()) found.push_back(node->item);
        }
        auto add = [&found](CInstance* instance)
        {
            found.push_back(instance);
            return false;
        };
        ForEachPending(PendingActivationArrays.deactivations, target, withAncestors, add);
        // Pending activations are added only on request: Variable_SetOnTarget asks for them,
        // Variable_SetInstanceVarOnTarget doesn't.
        if (bothPending) ForEachPending(PendingActivationArrays.activations, target, withAncestors, add);
    }
    return found;
}

void ReportNoInstance(int32_t target)
{
    if (IsObjectIndex(target))
    {
        CObjectPN* record = Object_FindByIndex(target);
        // Guards the %s in the message: a missing record or name is printed as the text (null).
        const char* name = record && record->name ? record->name : "(null)";
        VM_RuntimeError("Unable to find any instance for object index '%d' name '%s'", target, name);
        return;
    }
    VM_RuntimeError("Unable to find any instance for object index '%d'", target);
}
} // namespace

// The first live instance a read through the target sees; false when the target names
// neither all instances, an instance id nor an object.
static bool FirstOfTarget(int32_t target, bool withChildren, CInstance** instance)
{
    *instance = nullptr;
    if (target == TARGET_ALL)
        *instance = FirstLiveInRoom();
    else if (target >= INSTANCE_ID_FIRST)
        *instance = LiveById(target);
    else if (IsObjectIndex(target))
        *instance = FirstOfObject(target, withChildren);
    else
        return false;
    // True says only that the target was of a known sort; the instance may still be null when none
    // is live.
    return true;
}

bool Variable_GetFromTarget(int32_t target, int32_t slot, int32_t arrayIndex, ScriptValue* out)
{
    CInstance* instance = nullptr;
    // Two failures are kept apart: a target of no known sort just returns false, while a valid one
    // without a live instance also sets VariableNotFound.
    if (!FirstOfTarget(target, true, &instance))
    {
        ScriptValue_SetKind(out, ValueKind::Unset);
        return false;
    }
    if (!instance)
    {
        ScriptValue_SetKind(out, ValueKind::Unset);
        VariableNotFound = true;
        return false;
    }
    return Variable_GetValue(instance, slot, arrayIndex, out);
}

bool Variable_SetOnTarget(int32_t target, int32_t slot, int32_t arrayIndex, const ScriptValue* value)
{
    if (target != TARGET_ALL && target < 0) return false;
    // Takes in both pending arrays and matches descendants, so instances waiting to be activated
    // or deactivated are written as well.
    std::vector<CInstance*> instances = InstancesOfTarget(target, true, true);
    if (instances.empty())
    {
        ReportNoInstance(target);
        return false;
    }
    // In the loop the write stands before `&& result`, so it runs for every instance even after
    // one has failed. The other order would stop writing at the first false.
    bool result = true;
    for (CInstance* instance : instances)
        result = Variable_SetValue(instance, slot, arrayIndex, value) && result;
    return result;
}

// Takes a bare variable number, not a slot, so built-ins can't be reached. Pending instances must
// be of exactly this object, and finding none returns false without setting VariableNotFound.
bool Variable_GetInstanceVarFromTarget(int32_t target, int32_t number, int32_t arrayIndex, ScriptValue* out)
{
    ScriptValue_SetKind(out, ValueKind::Unset);
    if (!ValidNumber(number)) return false;
    CInstance* instance = nullptr;
    // The result can be ignored, because the instance is null both for an unknown target and for
    // one without a live instance.
    FirstOfTarget(target, false, &instance);
    if (!instance) return false;
    return ScriptValue_GetElement(out, instance->GetVarRef(number), arrayIndex);
}

bool Variable_SetInstanceVarOnTarget(int32_t target, int32_t number, int32_t arrayIndex,
                                     const ScriptValue* value)
{
    if (target != TARGET_ALL && target < 0) return false;
    // A number out of range is passed over quietly with true; in this function only a bad negative
    // target gives false. Finding no instance is not reported either.
    if (!ValidNumber(number)) return true;
    for (CInstance* instance : InstancesOfTarget(target, false, false))
        ScriptValue_SetElement(instance->GetVarRef(number), value, arrayIndex);
    return true;
}

const char* Variable_TargetObjectName(int32_t target)
{
    if (target == TARGET_ALL)
    {
        if (CInstance* instance = FirstLiveInRoom()) return Object_GetName(instance->object_index);
        VariableNotFound = true;
        return "<unknown_object>";
    }
    // An object index is named directly, whether or not it has an instance; all instances and
    // instance ids need a live one.
    if (IsObjectIndex(target)) return Object_GetName(target);
    if (target >= INSTANCE_ID_FIRST)
    {
        if (CInstance* instance = LiveById(target)) return Object_GetName(instance->object_index);
    }
    return "<unknown_object>";
}

// ---- Global variables -----------------------------------------------------------------------

TBObjectBase* Variable_Global_CreateObject()
{
    if (GlobalObject) return GlobalObject;
    int32_t count = Code_Variable_GlobalCount();
    int32_t instances = Code_Variable_InstanceCount();
    // The larger count is used because with GC_Enabled the global object's names are numbered from
    // the instance list (see UsesGlobalNames). With 40 globals and 60 instance names it gets 60
    // slots.
    GlobalObject = TBObjectBase_Alloc(count > instances ? count : instances, VALUE_KIND_UNSET, true);
    return GlobalObject;
}

void Variable_Global_DeleteObject()
{
    Variable_Scope_Clear();
    JS_ForgetFixedGlobals();
    delete GlobalObject;
    // With the pointer null, later global reads and writes find no variable, and
    // Variable_Global_CreateObject can make a new object.
    GlobalObject = nullptr;
}

namespace
{
// The global variable of the slot, or null (no global object, not a game slot).
ScriptValue* GlobalVariable(TBObjectBase* scope, int32_t slot)
{
    if (!scope || !IsGameSlot(slot)) return nullptr;
    return scope->GetVarRef(slot - VARIABLE_SLOT_GAME_BASE);
}

// An unset global named like a function reads as a method value bound to that function.
void MethodForUnsetGlobal(int32_t slot, ScriptValue* out)
{
    // A value that was found is left alone, so a variable that is set hides a function of the same
    // name.
    if (!out->Is(ValueKind::Unset) || !IsGameSlot(slot)) return;
    int32_t id = FUNCTION_ID_NONE;
    const char* name = Code_Variable_GetName(nullptr, VARIABLE_SCOPE_GLOBAL, slot);
    if (!Function_Find(name, &id)) return;
    CScriptRef* method = ScriptValue_NewScriptRef(out);
    method->functionId = id;
    // Ids below FUNCTION_ID_SCRIPT_BASE are built-in functions and get their native function
    // filled in; for the rest the id alone identifies the function.
    if (id >= 0 && id < FUNCTION_ID_SCRIPT_BASE)
    {
        BuiltinFunctionEntry* entry = nullptr;
        int32_t argumentCount = 0;
        Function_GetEntry(id, &entry, &method->nativeFunction, &argumentCount);
    }
}

// Stores into a global: the flags word stays, a variable that was unset gets flags 7.
void StoreGlobal(TBObjectBase* scope, ScriptValue* variable, int32_t arrayIndex, const ScriptValue* value)
{
    // Must be read before the store, which replaces the kind.
    bool wasUnset = variable->Is(ValueKind::Unset);
    // The owned flag describes the value held, not the variable, so the old one is dropped here
    // and the new value's flag is put back after the store. The other flags survive the write.
    uint32_t keptFlags = variable->flags & ~VALUE_FLAG_OWNED;
    // The store runs with the scope as the collector's context; the pop has to follow on every
    // path, so nothing may return in between.
    GC_PushContext(scope);
    ScriptValue_SetElement(variable, value, arrayIndex);
    GC_PopContext();
    uint32_t owned = variable->flags & VALUE_FLAG_OWNED;
    variable->flags = (wasUnset ? VARIABLE_FLAGS_GLOBAL_WRITE : keptFlags) | owned;
}
} // namespace

bool Variable_Global_Get(int32_t slot, int32_t arrayIndex, ScriptValue* out)
{
    ScriptValue_SetKind(out, ValueKind::Unset);
    if (IsBuiltinSlot(slot))
    {
        // The getter's result is ignored: the function returns true regardless, and out is how a
        // caller sees that nothing was read.
        Variable_GetValue(GlobalObject, slot, arrayIndex, out);
        return true;
    }
    if (ScriptValue* variable = GlobalVariable(GlobalObject, slot))
        ScriptValue_GetElement(out, variable, arrayIndex);
    MethodForUnsetGlobal(slot, out);
    return true;
}

// Writes straight to the global object. Unlike Variable_Scope_Set it looks at neither scope
// parents, accessor pairs nor fixed globals, and without a global object a write does nothing.
void Variable_Global_Set(int32_t slot, int32_t arrayIndex, const ScriptValue* value)
{
    if (IsBuiltinSlot(slot))
    {
        Variable_SetValue(GlobalObject, slot, arrayIndex, value);
        return;
    }
    if (ScriptValue* variable = GlobalVariable(GlobalObject, slot))
        StoreGlobal(GlobalObject, variable, arrayIndex, value);
}

void Variable_Scope_Add(TBObjectBase* scope)
{
    // The global object is kept out because ScopeDefining looks at it first anyway. The list holds
    // plain pointers and owns no scope.
    if (scope && scope != GlobalObject) s_scopes.push_back(scope);
}

void Variable_Scope_Clear()
{
    // Swapping with an empty vector gives the storage back, which clear() alone need not do.
    std::vector<TBObjectBase*>().swap(s_scopes);
}

namespace
{
// The first scope of the chain whose variable of the slot is set, or null.
TBObjectBase* ScopeDefining(int32_t slot, ScriptValue** variable)
{
    // The search order is the global object, its scope parents, then the added scopes in the order
    // they came; the first variable that is set hides the later ones.
    ScriptValue* v = GlobalVariable(GlobalObject, slot);
    if (v && !v->Is(ValueKind::Unset))
    {
        *variable = v;
        return GlobalObject;
    }
    // The global object's scope parents (the object runtime's `pn` object) come next; they
    // are only looked at, never given cells.
    int32_t depth = 0;
    // The limit of 64 steps ends the walk even if the parent links form a loop.
    for (TBObjectBase* parent = GlobalObject && IsGameSlot(slot) ? GlobalObject->scopeParent : nullptr;
         parent && depth < 64; parent = parent->scopeParent, ++depth)
    {
        const int32_t n = slot - VARIABLE_SLOT_GAME_BASE;
        // Reads the slot directly when it lies within the parent's slots and asks
        // GetVariableBySlot otherwise. GetVarRef is avoided here, in keeping with the rule that
        // parents are never given cells.
        v = parent->slots && n < parent->slotCount ? &parent->slots[n] : parent->GetVariableBySlot(n);
        if (v && !v->Is(ValueKind::Unset))
        {
            *variable = v;
            return parent;
        }
    }
    for (TBObjectBase* scope : s_scopes)
    {
        v = GlobalVariable(scope, slot);
        if (v && !v->Is(ValueKind::Unset))
        {
            *variable = v;
            return scope;
        }
    }
    // The output pointer isn't written on this path, so callers set it to null beforehand.
    return nullptr;
}
} // namespace

bool Variable_Scope_Get(int32_t slot, int32_t arrayIndex, ScriptValue* out)
{
    ScriptValue_SetKind(out, ValueKind::Unset);
    ScriptValue* variable = nullptr;
    TBObjectBase* scope = ScopeDefining(slot, &variable);
    // Kept apart from out, because MethodForUnsetGlobal may still fill out with a method: the
    // result is then false although there is a value to use.
    bool found = scope != nullptr;
    if (found && JS_IsAccessorPair(variable))
    {
        // Gives the read a defined result if the getter stores nothing.
        ScriptValue_SetUndefined(out);
        ScriptValue pair = *variable;
        JS_CallGetter(scope, out, &pair);
    }
    else if (found)
        ScriptValue_GetElement(out, variable, arrayIndex);
    MethodForUnsetGlobal(slot, out);
    return found;
}

void Variable_Scope_Set(int32_t slot, int32_t arrayIndex, const ScriptValue* value)
{
    ScriptValue* variable = nullptr;
    TBObjectBase* scope = ScopeDefining(slot, &variable);
    // A name that is set in no scope is created on the global object, as an assignment to an
    // undeclared variable is in JavaScript.
    if (!scope)
    {
        scope = GlobalObject;
        variable = GlobalVariable(scope, slot);
    }
    if (variable && JS_IsAccessorPair(variable))
    {
        // A property with accessors calls its setter instead of being overwritten; arrayIndex has
        // no part in that call.
        ScriptValue pair = *variable;
        JS_CallSetter(scope, value, &pair);
        return;
    }
    // The object runtime's "undefined", "NaN" and "Infinity" are not writable.
    if (scope == GlobalObject && JS_IsFixedGlobal(slot - VARIABLE_SLOT_GAME_BASE, variable)) return;
    if (variable) StoreGlobal(scope, variable, arrayIndex, value);
}

bool Variable_Scope_Delete(int32_t slot, int32_t)
{
    ScriptValue* variable = nullptr;
    // Deleting a variable that isn't set counts as success, as the JavaScript delete operator
    // does.
    if (!ScopeDefining(slot, &variable)) return true;
    if (!(variable->flags & VARIABLE_FLAG_DELETABLE)) return false;
    ScriptValue_Release(variable);
    // Unset is what makes the variable vanish: ScopeDefining then passes over it and may find the
    // same name in a later scope.
    ScriptValue_SetKind(variable, ValueKind::Unset);
    return true;
}

uint8_t Variable_IsGlobalVar(int32_t slot)
{
    if (!IsGameSlot(slot)) return 0;
    int32_t n = slot - VARIABLE_SLOT_GAME_BASE;
    // A number past the table counts as not declared global.
    return n < s_isGlobalLength ? s_isGlobal[n] : 0;
}

void Variable_Global_InitFlags()
{
    ResizeIsGlobalTable(IS_GLOBAL_TABLE_SIZE);
}

void Variable_Global_SetDeclared(int32_t number, bool declared)
{
    if (number >= 0 && number < s_isGlobalLength) s_isGlobal[number] = declared ? 1 : 0;
}

// ---- Globals in saves -------------------------------------------------------------------------

namespace
{
bool ReadS32(IBuffer* buffer, int32_t* n)
{
    ScriptValue v;
    // Starts as a Real, so the Int32 test after the read passes only if the read really stored an
    // integer.
    ScriptValue_SetReal(&v, 0.0);
    if (buffer->BytesLeft() < 4 || buffer->Read(buffer_s32, &v) != 0 || !v.Is(ValueKind::Int32)) return false;
    *n = v.i32;
    return true;
}

// Globals that the saved form covers: the names, within the global object's slots.
int32_t SavedGlobalCount()
{
    if (!GlobalObject) return 0;
    int32_t count = Code_Variable_GlobalCount();
    // The name list can grow after the global object was sized, so the smaller number is used: 50
    // names with 40 slots save 40 values.
    return count < GlobalObject->slotCount ? count : GlobalObject->slotCount;
}
} // namespace

int32_t Variable_Global_SavedCount()
{
    return SavedGlobalCount();
}

// Writes the value count, the values, the is-global length and then one integer per flag.
// Variable_Global_Load reads in the same order, so the two must change together.
void Variable_Global_Save(IBuffer* buffer)
{
    int32_t count = SavedGlobalCount();
    Buffer_WriteInt(buffer, count);
    for (int32_t i = 0; i < count; ++i)
        ScriptValue_Serialise(GlobalObject->GetVarRef(i), buffer);
    Buffer_WriteInt(buffer, s_isGlobalLength);
    for (int32_t i = 0; i < s_isGlobalLength; ++i)
        Buffer_WriteInt(buffer, s_isGlobal[i]);
}

bool Variable_Global_Load(IBuffer* buffer)
{
    int32_t saved = 0;
    if (!ReadS32(buffer, &saved)) return false;
    int32_t count = SavedGlobalCount();
    if (saved != count) VM_RuntimeError("Save game format has changed");
    for (int32_t i = 0; i < count; ++i)
    {
        // Read in place: what the variable held goes, its flags word (the property flags the
        // deletion of a global tests) stays, as it does over a plain read of a saved value.
        ScriptValue* variable = GlobalObject->GetVarRef(i);
        // Taken before the release, without the owned flag, since the content that flag speaks of
        // is about to go.
        const uint32_t flags = variable->flags & ~VALUE_FLAG_OWNED;
        ScriptValue_Release(variable);
        variable->flags = flags;
        // Values are replaced one by one and not rolled back, so after a false result some globals
        // already hold the loaded values.
        if (!ScriptValue_Deserialise(variable, buffer)) return false;
    }
    int32_t length = 0;
    // The length comes from the save, so it is held to the table's normal size before anything is
    // allocated for it.
    if (!ReadS32(buffer, &length) || length < 0 || length > IS_GLOBAL_TABLE_SIZE) return false;
    if (!ResizeIsGlobalTable(length)) return false;
    for (int32_t i = 0; i < length; ++i)
    {
        int32_t byte = 0;
        if (!ReadS32(buffer, &byte)) return false;
        s_isGlobal[i] = byte != 0 ? 1 : 0;
    }
    return true;
}

// ---- Names ----------------------------------------------------------------------------------

bool Code_Variable_FlatListModel = false;

namespace
{
// Indices past this come from damaged data; names are never stored that far.
constexpr int32_t VARIABLE_NAME_LIMIT = 1 << 20;

// The two vectors run in parallel: names[i] is the text for local number indices[i]. The texts are
// owned but not freed by the struct itself, so tables must go through FreeLocalTables.
struct LocalNameTable
{
    char* codeName;
    std::vector<int32_t> indices;
    std::vector<char*> names;
};

void FreeLocalTables(std::vector<LocalNameTable>* tables)
{
    for (LocalNameTable& table : *tables)
    {
        MemoryManager::Free(table.codeName);
        for (char* name : table.names)
            MemoryManager::Free(name);
    }
    std::vector<LocalNameTable>().swap(*tables);
}

// Declared ahead because the list's destructor calls FreeNameList, whose body needs the complete
// type.
struct OwnedNameList;
void FreeNameList(OwnedNameList* list);

// A names list that owns its texts (8 places at first, growing by 8, or by half once large).
// Every place below freeFrom holds a name, so a new name's search for the first empty place
// starts there instead of at 0: each place is passed over once, not once per name.
// A list that is searched by name also keeps the lowest place of each of its texts, built by
// the first search, so that finding a name needs no walk of the list; the index is dropped
// when a text it holds is replaced and is rebuilt by the next search.
struct OwnedNameList : cARRAY_CLASS_SLOTS<char*>
{
    OwnedNameList() : cARRAY_CLASS_SLOTS<char*>(8, 8) {}
    ~OwnedNameList() { FreeNameList(this); }

    int32_t freeFrom = 0;
    bool indexBuilt = false;
    // The keys are views into the texts the list owns, not copies, so an entry must be gone before
    // its text is freed.
    std::unordered_map<std::string_view, int32_t> lowestPlace;

    void ForgetIndex()
    {
        lowestPlace.clear();
        indexBuilt = false;
    }
    // A name stored in a place that was empty.
    void IndexStored(int32_t place)
    {
        // Before the first search there is no index to keep up, so adding names in bulk costs
        // nothing here.
        if (!indexBuilt || !elements[place]) return;
        auto [entry, added] = lowestPlace.try_emplace(elements[place], place);
        // Keeps the lowest place for a repeated text: stored at 3 and later also at 1, it is found
        // at 1.
        if (!added && entry->second > place) entry->second = place;
    }
};

void FreeNameList(OwnedNameList* list)
{
    // Comes before the loop, as the index keys point into the texts freed there.
    list->ForgetIndex();
    // Runs to the capacity and not the used count, so that each allocated place is freed and left
    // null.
    for (int32_t i = 0; i < list->capacity; ++i)
    {
        MemoryManager::Free(list->elements[i]);
        list->elements[i] = nullptr;
    }
    list->SetCapacity(0);
    list->freeFrom = 0;
}

// Stores the name (an owned copy) in the first empty place below the used count, else after
// the last: the place cARRAY_CLASS_SLOTS::AddAtFreeSlot gives it. The list grows by its step
// while small and by half of its capacity once larger, so adding N names copies the storage
// O(log N) times. -1 when the storage could not grow.
int32_t AddNameAtFreeSlot(OwnedNameList* list, char* name)
{
    const int32_t end = list->used < list->capacity ? list->used : list->capacity;
    int32_t i = list->freeFrom < end ? list->freeFrom : end;
    while (i < end && list->elements[i])
        ++i;
    // Growth is needed only when there is no hole and the storage is full; otherwise i is either a
    // hole or the first place after the last name.
    if (i == end && list->used >= list->capacity)
    {
        const int32_t half = list->capacity / 2;
        // Starting from 8 with a step of 8, the capacity goes to 16 and 24, then half of 24
        // exceeds the step and it goes to 36.
        const int32_t step = half > list->growStep ? half : list->growStep;
        const int32_t grown = list->capacity <= INT32_MAX - step ? list->capacity + step : INT32_MAX;
        // On failure the list hasn't taken the name, so the caller still owns the text and must
        // free it.
        if (grown <= list->capacity || !list->SetCapacity(grown)) return -1;
    }
    list->elements[i] = name;
    if (list->used <= i) list->used = i + 1;
    // A null name leaves the place empty, so the next search has to start at it again.
    list->freeFrom = name ? i + 1 : i;
    list->IndexStored(i);
    return i;
}

// The destructor frees the texts, which the vector's own destructor would leave behind as plain
// pointers.
struct OwnedLocalTables : std::vector<LocalNameTable>
{
    ~OwnedLocalTables() { FreeLocalTables(this); }
};

OwnedNameList s_globalNames;
OwnedNameList s_instanceNames;
NameIndexMap s_instanceNameMap;
cARRAY_CLASS<char*> s_flatNames;
NameIndexMap s_flatNameMap; // each text of s_flatNames to its position
OwnedLocalTables s_localNames;
// The count given to Code_Variable_Init; it can differ from the number of names stored, and
// Code_Variable_GlobalCount takes the larger.
int32_t s_globalCount = 0;
int32_t s_instanceCount = 0;
// The collector's code keeps "arguments" in its own instance slot, far past every other
// name: it is entered in the name map only, as the names list would need that many places.
constexpr char ARGUMENTS_NAME[] = "arguments";
// Remembers that the entry was made, so RebuildInstanceNameMap can put it back: the names list the
// map is rebuilt from doesn't contain it.
bool s_argumentsBound = false;

void FreeLocalNames()
{
    FreeLocalTables(&s_localNames);
}

// Stores a copy of the name at the index, growing the list to cover it; the stored copy.
char* StoreName(OwnedNameList* list, int32_t index, const char* name)
{
    if (index >= list->capacity && !list->SetCapacity(index + 1)) return nullptr;
    const bool replacing = list->elements[index] != nullptr;
    // The index is dropped before the old text is freed, because one of its keys may be a view of
    // that text.
    if (replacing) list->ForgetIndex();
    // The old text goes before the new one is copied, so the name passed in must not be the very
    // text being replaced.
    MemoryManager::Free(list->elements[index]);
    list->elements[index] = Text_Duplicate(name);
    if (list->used <= index) list->used = index + 1;
    // If the copy failed, the place is empty, and freeFrom moves back to keep its promise that
    // every place below it holds a name.
    if (!list->elements[index] && index < list->freeFrom) list->freeFrom = index;
    if (!replacing) list->IndexStored(index);
    return list->elements[index];
}

// The instance-name map made again from the instance-name list, in index order.
void RebuildInstanceNameMap()
{
    ++Variable_NameChanges;
    s_instanceNameMap.Free();
    s_instanceNameMap.Init(128);
    for (int32_t i = 0; i < s_instanceNames.used; ++i)
        if (s_instanceNames.elements[i]) s_instanceNameMap.Insert(s_instanceNames.elements[i], i);
    if (s_argumentsBound) s_instanceNameMap.Insert(ARGUMENTS_NAME, JS_ARGUMENTS_VARIABLE);
}

// The lowest place below the used count that holds the name's text, or -1.
int32_t FindInList(OwnedNameList& list, const char* name)
{
    if (!list.indexBuilt)
    {
        list.lowestPlace.reserve(static_cast<size_t>(list.used));
        // Walks upward, and try_emplace keeps an entry that exists, so the first and lowest place
        // of each text wins.
        for (int32_t i = 0; i < list.used; ++i)
            if (list.elements[i]) list.lowestPlace.try_emplace(list.elements[i], i);
        list.indexBuilt = true;
    }
    const auto found = list.lowestPlace.find(name);
    return found != list.lowestPlace.end() ? found->second : -1;
}

// The global paths name globals by the global list unless the generational collector is on.
bool UsesGlobalNames(TBObjectBase* object)
{
    // When this is false, the global object's variables are numbered by the instance names like
    // those of other objects.
    return object && object == GlobalObject && !GC_Enabled;
}

const char* ListName(const cARRAY_CLASS_SLOTS<char*>& list, int32_t n)
{
    const char* name = n >= 0 && n < list.used ? list.elements[n] : nullptr;
    return name ? name : "<unknown variable>";
}

const char* InstanceName(int32_t n)
{
    if (n >= 0 && n < s_instanceNames.used && s_instanceNames.elements[n]) return s_instanceNames.elements[n];
    // Reached for numbers the list doesn't cover, such as "arguments", which is in the map only.
    // This scans the whole map, so it is slower than the lookup above.
    for (int32_t k = 0; k < s_instanceNameMap.count; ++k)
    {
        const NameIndexMap::Entry* e = s_instanceNameMap.EntryAt(k);
        if (e && e->value == n) return e->key;
    }
    return "<unknown variable>";
}

const LocalNameTable* FindLocalTable(const char* codeName)
{
    if (!codeName) return nullptr;
    for (const LocalNameTable& table : s_localNames)
        if (std::strcmp(table.codeName, codeName) == 0) return &table;
    return nullptr;
}

const char* LocalNameIn(const LocalNameTable* table, int32_t n)
{
    if (!table) return nullptr;
    // Matches the stored local number, not the position: the indices come from the game data and
    // need not run from 0.
    for (size_t i = 0; i < table->indices.size(); ++i)
        if (table->indices[i] == n) return table->names[i];
    return nullptr;
}

const char* LocalName(const char* codeName, int32_t n)
{
    if (const char* name = LocalNameIn(FindLocalTable(codeName), n)) return name;
    // With the collector on, a script's locals may be listed under its body's name, so for a
    // script foo the table psl_Script_foo is tried second.
    if (GC_Enabled && codeName && Script_Find(codeName) >= 0)
    {
        char scriptBody[1024];
        std::snprintf(scriptBody, sizeof scriptBody, "psl_Script_%s", codeName);
        if (const char* name = LocalNameIn(FindLocalTable(scriptBody), n)) return name;
    }
    return "<unknown variable>";
}

// Bounds-checked reads of the local-name table.
struct TableReader
{
    const uint8_t* data;
    size_t size;

    bool Word(size_t at, uint32_t* out) const
    {
        // The first test keeps size - at from wrapping below zero. With a size of 10, a word at 6
        // fits, and one at 7 has 3 bytes left and is refused.
        if (at > size || size - at < 4) return false;
        *out = static_cast<uint32_t>(data[at]) | static_cast<uint32_t>(data[at + 1]) << 8 |
               static_cast<uint32_t>(data[at + 2]) << 16 | static_cast<uint32_t>(data[at + 3]) << 24;
        return true;
    }
    // A copy of the NUL-terminated text at the offset, or null when it runs outside the data.
    char* Text(uint32_t offset) const
    {
        // Looks for the terminator within the data first, so the copy can't run past its end. The
        // copy belongs to the caller.
        if (offset >= size || !std::memchr(data + offset, 0, size - offset)) return nullptr;
        return Text_Duplicate(reinterpret_cast<const char*>(data + offset));
    }
};
} // namespace

int32_t Code_Variable_GlobalCount()
{
    // Names can be added beyond the declared count, and a count can be declared with fewer names,
    // so the larger of the two covers both.
    return s_globalCount > s_globalNames.used ? s_globalCount : s_globalNames.used;
}

int32_t Code_Variable_InstanceCount()
{
    return s_instanceCount > s_instanceNames.used ? s_instanceCount : s_instanceNames.used;
}

void Code_Variable_Init(int32_t globalCount, int32_t instanceCount)
{
    s_globalCount = globalCount > 0 ? globalCount : 0;
    s_instanceCount = instanceCount > 0 ? instanceCount : 0;
    FreeNameList(&s_globalNames);
    FreeNameList(&s_instanceNames);
    s_globalNames.SetCapacity(s_globalCount);
    s_instanceNames.SetCapacity(s_instanceCount);
    // The old keys were texts of the list just freed, so the map is started again before any name
    // is looked up.
    s_instanceNameMap.Init(128);
    s_argumentsBound = false;
    ++Variable_NameChanges;
}

int32_t Code_Variable_Bind(const char* name, int32_t scope, int32_t index)
{
    if (!name) return -1;
    if (scope == VARIABLE_SCOPE_LOOKUP)
    {
        // The lookup order is global, instance, then built-in. Nothing is added, and the result is
        // -1 when all three miss.
        int32_t n = Code_Variable_FindGlobal(name);
        if (n < 0) n = Code_Variable_FindInstanceSlot(name);
        return n >= 0 ? VARIABLE_SLOT_GAME_BASE + n : Variable_BuiltIn_Find(name);
    }
    if (scope == VARIABLE_SCOPE_INSTANCE && index == JS_ARGUMENTS_VARIABLE &&
        std::strcmp(name, ARGUMENTS_NAME) == 0)
    {
        if (!s_instanceNameMap.entries) s_instanceNameMap.Init(128);
        // The flag keeps a repeated bind from entering the name twice.
        if (!s_argumentsBound) s_instanceNameMap.Insert(ARGUMENTS_NAME, JS_ARGUMENTS_VARIABLE);
        s_argumentsBound = true;
        ++Variable_NameChanges;
        return VARIABLE_SLOT_GAME_BASE + index;
    }
    // Keeps a damaged index from making StoreName grow the list to a vast size.
    if (index < 0 || index >= VARIABLE_NAME_LIMIT) return -1;
    if (scope == VARIABLE_SCOPE_GLOBAL)
        StoreName(&s_globalNames, index, name);
    else if (scope == VARIABLE_SCOPE_INSTANCE)
    {
        if (!s_instanceNameMap.entries) s_instanceNameMap.Init(128);
        // Has to be found out before StoreName, which fills the place either way.
        const bool replacing = index < s_instanceNames.used && s_instanceNames.elements[index];
        const char* stored = StoreName(&s_instanceNames, index, name);
        // The map holds the list's own texts as keys: replacing a name frees the old text, so
        // the map is made again from the list rather than keep a key that points at freed memory.
        if (replacing)
            RebuildInstanceNameMap();
        else if (stored)
            s_instanceNameMap.Insert(stored, index);
        ++Variable_NameChanges;
    }
    return VARIABLE_SLOT_GAME_BASE + index;
}

// Reads a word with the table count, then for each table its number of locals, the offset of its
// name, and a pair of words per local: its number and the offset of its name. A table with 2
// locals thus takes 8 + 2 * 8 = 24 bytes. Name offsets count from the start of the game data. Old
// tables are dropped first, and after a false result the tables read so far stay.
bool Code_Variable_LoadLocalNames(const uint8_t* gameData, size_t gameDataSize, uint32_t tableOffset)
{
    FreeLocalNames();
    // Null data gets the size 0, so the first read fails and the pointer isn't followed.
    TableReader reader{gameData, gameData ? gameDataSize : 0};
    uint32_t count = 0;
    size_t at = tableOffset;
    if (!reader.Word(at, &count)) return false;
    at += 4;
    for (uint32_t e = 0; e < count; ++e)
    {
        uint32_t locals = 0, nameOffset = 0;
        if (!reader.Word(at, &locals) || !reader.Word(at + 4, &nameOffset)) return false;
        at += 8;
        char* codeName = reader.Text(nameOffset);
        if (!codeName) return false;
        // Stored before its locals are read, so that the list owns the name even if a later read
        // fails. The reference taken next holds only until the following push_back.
        s_localNames.push_back(LocalNameTable{codeName, {}, {}});
        LocalNameTable& table = s_localNames.back();
        for (uint32_t l = 0; l < locals; ++l)
        {
            uint32_t localIndex = 0, localName = 0;
            if (!reader.Word(at, &localIndex) || !reader.Word(at + 4, &localName)) return false;
            at += 8;
            char* name = reader.Text(localName);
            if (!name) return false;
            table.indices.push_back(static_cast<int32_t>(localIndex));
            table.names.push_back(name);
        }
    }
    return true;
}

int32_t Code_Variable_FindOrAddName(const char* name)
{
    if (!name) return -1;
    // Built-in names win, so a flat-list entry is never made for one.
    int32_t builtin = Variable_BuiltIn_Find(name);
    if (builtin >= 0) return builtin;
    const int32_t found = s_flatNameMap.FindValue(name, -1);
    if (found >= 0) return VARIABLE_SLOT_GAME_BASE + found;
    int32_t position = s_flatNames.length;
    if (position >= VARIABLE_NAME_LIMIT || !s_flatNames.SetLength(position + 1)) return -1;
    s_flatNames[position] = Text_Duplicate(name);
    // The key is the list's own copy, which stays valid after the caller's text is gone.
    s_flatNameMap.Insert(s_flatNames[position], position);
    return VARIABLE_SLOT_GAME_BASE + position;
}

// Finds the number of a name and adds the name when it is new. The result is a bare variable
// number, without VARIABLE_SLOT_GAME_BASE; Code_Variable_FindSlot makes the same choice of list
// but doesn't add.
int32_t Code_Variable_SlotForTarget(TBObjectBase* object, const char* name)
{
    if (!name) return -1;
    if (UsesGlobalNames(object))
    {
        int32_t n = FindInList(s_globalNames, name);
        if (n >= 0) return n;
        char* copy = Text_Duplicate(name);
        n = AddNameAtFreeSlot(&s_globalNames, copy);
        // AddNameAtFreeSlot takes over the copy only when it succeeds.
        if (n < 0) MemoryManager::Free(copy);
        return n;
    }
    int32_t n = Code_Variable_FindInstanceSlot(name);
    if (n >= 0) return n;
    char* copy = Text_Duplicate(name);
    n = AddNameAtFreeSlot(&s_instanceNames, copy);
    if (n < 0)
    {
        MemoryManager::Free(copy);
        return -1;
    }
    if (!s_instanceNameMap.entries) s_instanceNameMap.Init(128);
    // Uses the copy the list now owns as key, so the map entry lives as long as the name in the
    // list.
    s_instanceNameMap.Insert(copy, n);
    ++Variable_NameChanges;
    return n;
}

int32_t Code_Variable_FindSlot(TBObjectBase* object, const char* name)
{
    if (!name) return -1;
    return UsesGlobalNames(object) ? FindInList(s_globalNames, name) : Code_Variable_FindInstanceSlot(name);
}

int32_t Code_Variable_FindGlobal(const char* name)
{
    return name ? FindInList(s_globalNames, name) : -1;
}

int32_t Code_Variable_FindInstanceSlot(const char* name)
{
    return name ? s_instanceNameMap.FindValue(name, -1) : -1;
}

const char* Code_Variable_GetName(const char* codeName, int32_t scope, int32_t slot)
{
    if (slot < VARIABLE_SLOT_GAME_BASE) return Variable_BuiltIn_GetName(slot);
    int32_t n = slot - VARIABLE_SLOT_GAME_BASE;
    // In this model there is one list for all scopes, so the scope and the code name are not
    // looked at.
    if (Code_Variable_FlatListModel)
    {
        const char* name = n < s_flatNames.length ? s_flatNames[n] : nullptr;
        return name ? name : "<unknown variable>";
    }
    if (scope == VARIABLE_SCOPE_GLOBAL) return ListName(s_globalNames, n);
    if (scope == VARIABLE_SCOPE_LOCAL || scope == -12) return LocalName(codeName, n);
    // A scope above INSTANCE_ID_FIRST is an instance id, so its variables are named from the
    // instance list as well.
    if (scope == VARIABLE_SCOPE_INSTANCE || scope == -9 || scope == -11 || scope > INSTANCE_ID_FIRST)
        return InstanceName(n);
    return "<unknown variable>";
}

int32_t Code_Variable_FindByName(const char* name, int32_t kind)
{
    if (!name) return -1;
    int32_t builtin = Variable_BuiltIn_Find(name);
    if (builtin >= 0) return builtin;
    // Kind 1 searches the instance names, 0 the globals and 2 the locals; 3 tries them in the
    // order instance, global, local, so an instance name hides a global of the same text.
    // Built-ins are tried before them for each kind.
    if (kind == 1 || kind == 3)
    {
        int32_t n = Code_Variable_FindInstanceSlot(name);
        if (n >= 0) return VARIABLE_SLOT_GAME_BASE + n;
    }
    if (kind == 0 || kind == 3)
    {
        int32_t n = Code_Variable_FindGlobal(name);
        if (n >= 0) return VARIABLE_SLOT_GAME_BASE + n;
    }
    // Locals are those of the body the interpreter is running (paused in, for the debugger).
    const char* running = VM_CurrentFrame && VM_CurrentFrame->body ? VM_CurrentFrame->body->name : nullptr;
    if ((kind == 2 || kind == 3) && running)
    {
        if (const LocalNameTable* table = FindLocalTable(running))
        {
            for (size_t i = 0; i < table->names.size(); ++i)
                if (std::strcmp(table->names[i], name) == 0)
                    return VARIABLE_SLOT_GAME_BASE + static_cast<int32_t>(i);
        }
    }
    return -1;
}

// Returns names, counts, flags and the global object to their state before Code_Variable_Init. The
// built-in variable table is left alone; Variable_FreeBuiltInTable clears that.
void Code_Variable_Reset()
{
    Variable_Global_DeleteObject();
    FreeNameList(&s_globalNames);
    FreeNameList(&s_instanceNames);
    // The map's keys are the instance texts freed just above, so no lookup may happen between
    // these steps.
    s_instanceNameMap.Free();
    s_argumentsBound = false;
    ++Variable_NameChanges;
    // Freed ahead of the list for the same reason: its keys are texts of s_flatNames.
    s_flatNameMap.Free();
    s_flatNames.SetLength(0);
    FreeLocalNames();
    FreeIsGlobalTable();
    s_globalCount = 0;
    s_instanceCount = 0;
    Code_Variable_FlatListModel = false;
    VariableNotFound = false;
}
