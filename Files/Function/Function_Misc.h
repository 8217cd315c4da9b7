// Function_Misc: event, alarm, date, variable and debug built-ins.
#pragma once

#include <cstdint>

struct ScriptValue;
class CInstance;

// event_inherited as compiled code calls it: runs the parent's handler of the running event
// for self, one level above the object that owns the running handler.
void Event_PerformInherited(CInstance* self, CInstance* other);

// The event built-ins' rows, in their registration order: event_inherited, event_perform,
// event_user, event_perform_object.
void Function_Misc_RegisterEvents();
// The variable built-ins' rows, in their registration order: variable_global_exists, _get,
// _set, variable_instance_exists, _get, _set, _get_names, variable_instance_names_count.
void Function_Misc_RegisterVariables();

#define MISC_BUILTIN(name)                                                                                   \
    void F_##name(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args)
MISC_BUILTIN(event_inherited);
MISC_BUILTIN(event_perform);
MISC_BUILTIN(event_perform_object);
MISC_BUILTIN(event_user);
MISC_BUILTIN(variable_global_exists);
MISC_BUILTIN(variable_global_get);
MISC_BUILTIN(variable_global_set);
MISC_BUILTIN(variable_instance_exists);
MISC_BUILTIN(variable_instance_get);
MISC_BUILTIN(variable_instance_set);
MISC_BUILTIN(variable_instance_get_names);
MISC_BUILTIN(variable_instance_names_count);
#undef MISC_BUILTIN

// ---- Dates ----------------------------------------------------------------------------------
struct tm;
// Whether dates are taken apart in local time (set at start) or in UTC (date_set_timezone).
extern bool DateTimezoneLocal;
// The system clock's current time taken apart by DateTimezoneLocal; false when the
// conversion fails.
bool Date_CurrentTime(struct tm* out);
