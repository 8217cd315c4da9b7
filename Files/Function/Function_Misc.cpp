// Function_Misc: event, alarm, date, variable and debug built-ins.
#include "Files/Function/Function_Misc.h"

#include <ctime>

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Object.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Event.h"
#include "Files/Object/Object_Main.h"

#define MISC_BUILTIN(name)                                                                                   \
    void F_##name(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args)

namespace
{
// User events 0 to 15 are the "other" event's subtypes 10 to 25.
constexpr int32_t USER_EVENT_FIRST_SUBTYPE = 10;
// The first global-scope built-in variable; every built-in registered before it is
// instance-scope.
const char* const FIRST_GLOBAL_BUILTIN = "argument_relative";

bool IsInstanceScopeBuiltin(int32_t slot)
{
    int32_t firstGlobal = Variable_BuiltIn_Find(FIRST_GLOBAL_BUILTIN);
    if (firstGlobal < 0) firstGlobal = BuiltinVariableCount;
    return slot >= 0 && slot < firstGlobal;
}

// The slot a name has on the target: its built-in slot, else 100000 + its variable number
// there (added when new and asked to), else -1.
int32_t SlotOfName(TBObjectBase* target, const char* name, bool add)
{
    int32_t builtin = Variable_BuiltIn_Find(name);
    if (builtin >= 0) return builtin;
    int32_t n = add ? Code_Variable_SlotForTarget(target, name) : Code_Variable_FindSlot(target, name);
    return n >= 0 ? VARIABLE_SLOT_GAME_BASE + n : -1;
}

void SetResultReal(ScriptValue* result, double d)
{
    ScriptValue_Release(result);
    ScriptValue_SetReal(result, d);
}

// A result that nothing filled reads as undefined.
void UnsetToUndefined(ScriptValue* result)
{
    if (result->Is(ValueKind::Unset)) ScriptValue_SetUndefined(result);
}

// Whether the object holds a set value at the slot, read as a whole value.
bool HoldsSetValue(TBObjectBase* object, int32_t slot)
{
    ScriptValue value;
    ScriptValue_SetUndefined(&value);
    bool read = Variable_GetValue(object, slot, ARRAY_INDEX_NONE, &value);
    bool set = read && !value.Is(ValueKind::Unset);
    ScriptValue_Release(&value);
    return set;
}

// Ids from 0 up name instances; self, other, all and object indices find nothing here.
CInstance* InstanceOfId(int32_t id)
{
    return id >= 0 ? Instance_FindByID(id) : nullptr;
}

// The object whose own variables the name built-ins list: the global object for -5.
TBObjectBase* NamesOwner(int32_t id)
{
    return id == TARGET_GLOBAL ? GlobalObject : InstanceOfId(id);
}
} // namespace

// ---- Events -----------------------------------------------------------------------------------

void Event_PerformInherited(CInstance* self, CInstance* other)
{
    // Outside an object's event (a script, room code, a timeline) there is no owner to climb from.
    CObjectPN* owner = Object_FindByIndex(CurrentEventObject);
    if (!owner) return;
    PerformEventObj(self, other, owner->parentIndex, CurrentEventType, CurrentEventSubtype);
}

MISC_BUILTIN(event_inherited)
{
    (void)result, (void)argc, (void)args;
    CObjectPN* owner = Object_FindByIndex(CurrentEventObject);
    if (!owner || !Object_FindByIndex(owner->parentIndex)) return;
    PerformEventObj(self, other, owner->parentIndex, CurrentEventType, CurrentEventSubtype);
}

MISC_BUILTIN(event_perform)
{
    (void)result, (void)argc;
    int32_t type = Arg_GetInt32(args, 0);
    int32_t subtype = Arg_GetInt32(args, 1);
    PerformEventInst(self, other, type, subtype);
}

MISC_BUILTIN(event_perform_object)
{
    (void)result, (void)argc;
    int32_t object = Arg_GetInt32(args, 0);
    int32_t type = Arg_GetInt32(args, 1);
    int32_t subtype = Arg_GetInt32(args, 2);
    PerformEventObj(self, other, object, type, subtype);
}

MISC_BUILTIN(event_user)
{
    (void)result, (void)argc;
    // Wrapping addition: a huge number names no event instead of overflowing.
    uint32_t n = static_cast<uint32_t>(Arg_GetInt32(args, 0));
    PerformEventInst(self, other, EVENT_OTHER, static_cast<int32_t>(n + USER_EVENT_FIRST_SUBTYPE));
}

// ---- Global variables by name -----------------------------------------------------------------

MISC_BUILTIN(variable_global_exists)
{
    (void)self, (void)other, (void)argc;
    const char* name = Arg_GetString(args, 0);
    SetResultReal(result, 0.0);
    if (!GlobalObject) return;
    int32_t slot = SlotOfName(GlobalObject, name, false);
    if (slot >= 0 && HoldsSetValue(GlobalObject, slot)) result->real = 1.0;
}

MISC_BUILTIN(variable_global_get)
{
    (void)self, (void)other, (void)argc;
    const char* name = Arg_GetString(args, 0);
    ScriptValue_Release(result);
    ScriptValue_SetKind(result, ValueKind::Unset);
    int32_t builtin = Variable_BuiltIn_Find(name);
    if (builtin < 0)
    {
        int32_t slot = GlobalObject ? SlotOfName(GlobalObject, name, false) : -1;
        if (slot >= 0) Variable_Global_Get(slot, ARRAY_INDEX_NONE, result);
    }
    else if (!IsInstanceScopeBuiltin(builtin))
    {
        Variable_GetValue(GlobalObject, builtin, ARRAY_INDEX_NONE, result);
    }
    UnsetToUndefined(result);
}

MISC_BUILTIN(variable_global_set)
{
    (void)result, (void)self, (void)other, (void)argc;
    const char* name = Arg_GetString(args, 0);
    if (!GlobalObject) return;
    int32_t builtin = Variable_BuiltIn_Find(name);
    if (builtin < 0)
    {
        int32_t slot = SlotOfName(GlobalObject, name, true);
        if (slot >= 0) Variable_Global_Set(slot, ARRAY_INDEX_NONE, &args[1]);
    }
    else if (!IsInstanceScopeBuiltin(builtin))
    {
        Variable_SetValue(GlobalObject, builtin, ARRAY_INDEX_NONE, &args[1]);
    }
}

// ---- Instance variables by name ---------------------------------------------------------------

MISC_BUILTIN(variable_instance_exists)
{
    (void)self, (void)other, (void)argc;
    int32_t id = Arg_GetInt32(args, 0);
    const char* name = Arg_GetString(args, 1);
    SetResultReal(result, 0.0);
    CInstance* instance = InstanceOfId(id);
    if (!instance || (instance->instFlags & INSTANCE_FLAGS_NOT_LIVE)) return;
    int32_t slot = SlotOfName(instance, name, false);
    if (slot >= 0 && HoldsSetValue(instance, slot)) result->real = 1.0;
}

MISC_BUILTIN(variable_instance_get)
{
    (void)self, (void)other, (void)argc;
    int32_t id = Arg_GetInt32(args, 0);
    const char* name = Arg_GetString(args, 1);
    ScriptValue_Release(result);
    ScriptValue_SetKind(result, ValueKind::Unset);
    if (CInstance* instance = InstanceOfId(id))
    {
        int32_t slot = SlotOfName(instance, name, false);
        if (slot >= 0) Variable_GetValue(instance, slot, ARRAY_INDEX_NONE, result);
    }
    UnsetToUndefined(result);
}

MISC_BUILTIN(variable_instance_set)
{
    (void)result, (void)self, (void)other, (void)argc;
    int32_t id = Arg_GetInt32(args, 0);
    const char* name = Arg_GetString(args, 1);
    CInstance* instance = InstanceOfId(id);
    if (!instance) return;
    int32_t slot = SlotOfName(instance, name, true);
    if (slot >= 0) Variable_SetValue(instance, slot, ARRAY_INDEX_NONE, &args[2]);
}

MISC_BUILTIN(variable_instance_get_names)
{
    (void)self, (void)other, (void)argc;
    int32_t id = Arg_GetInt32(args, 0);
    int32_t scope = id == TARGET_GLOBAL ? VARIABLE_SCOPE_GLOBAL : VARIABLE_SCOPE_INSTANCE;
    TBObjectBase* object = NamesOwner(id);
    ScriptValue_Release(result);
    result->i64 = 0;
    result->flags = 0;
    result->kind = static_cast<uint32_t>(ValueKind::Array);
    result->arr = ValueArray_Create(result);
    if (!object || !object->varMap || !result->arr) return;
    const VariableMap& map = *object->varMap;
    int32_t next = 0;
    for (int32_t i = 0; i < map.capacity; ++i)
    {
        const VariableMap::Entry& entry = map.entries[i];
        if (entry.hash == 0) continue;
        ScriptValue name;
        ScriptValue_MakeString(&name,
                               Code_Variable_GetName(nullptr, scope, VARIABLE_SLOT_GAME_BASE + entry.key));
        ValueArray_SetElement(result, &name, next++);
        ScriptValue_Release(&name);
    }
}

MISC_BUILTIN(variable_instance_names_count)
{
    (void)self, (void)other, (void)argc;
    TBObjectBase* object = NamesOwner(Arg_GetInt32(args, 0));
    SetResultReal(result, object && object->varMap ? object->MapCount() : -1);
}

// ---- Registration -----------------------------------------------------------------------------

void Function_Misc_RegisterEvents()
{
    static const BuiltinRow rows[] = {
        {"event_inherited", F_event_inherited, 0},
        {"event_perform", F_event_perform, 2},
        {"event_user", F_event_user, 1},
        {"event_perform_object", F_event_perform_object, 3},
    };
    Function_AddRows(rows);
}

void Function_Misc_RegisterVariables()
{
    static const BuiltinRow rows[] = {
        {"variable_global_exists", F_variable_global_exists, 1},
        {"variable_global_get", F_variable_global_get, 1},
        {"variable_global_set", F_variable_global_set, 2},
        {"variable_instance_exists", F_variable_instance_exists, 2},
        {"variable_instance_get", F_variable_instance_get, 2},
        {"variable_instance_set", F_variable_instance_set, 3},
        {"variable_instance_get_names", F_variable_instance_get_names, 1},
        {"variable_instance_names_count", F_variable_instance_names_count, 1},
    };
    Function_AddRows(rows);
}

// ---- Dates ----------------------------------------------------------------------------------

bool DateTimezoneLocal = true;

bool Date_CurrentTime(struct tm* out)
{
    time_t now = time(nullptr);
    return DateTimezoneLocal ? localtime_r(&now, out) != nullptr : gmtime_r(&now, out) != nullptr;
}
