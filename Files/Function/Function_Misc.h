// Function_Misc: event, alarm, date, variable, debug, game-speed and external-call built-ins.
#pragma once

#include <cstddef>
#include <cstdint>

struct ScriptValue;
class CInstance;

// event_inherited as compiled code calls it: runs the parent's handler of the running event
// for self, one level above the object that owns the running handler.
void Event_PerformInherited(CInstance* self, CInstance* other);

// Every built-in of this module and the few that other modules implement, in their fixed
// order (102 rows with everything; the external-call rows are left out under "-ext" and the
// GIF rows without version-2 game data).
void Function_Misc_Register();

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
// The 49 date built-ins' rows, in their registration order.
void Function_Misc_RegisterDates();
// Whether dates are taken apart in local time (set at start) or in UTC (date_set_timezone).
extern bool DateTimezoneLocal;
// The system clock's current time taken apart by DateTimezoneLocal; false when the
// conversion fails.
bool Date_CurrentTime(struct tm* out);

// Date arithmetic shared by the date built-ins (a date is days since 30 December 1899).
constexpr double DATE_UNIX_EPOCH_DAY = 25569.0;
// (seconds + 0.5) / 86400 + 25569.
double Date_FromSeconds(int64_t seconds);
// (date - 25569) * 86400 truncated toward zero; false for NaN and dates beyond 64 bits.
bool Date_ToSeconds(double date, int64_t* seconds);
// Takes the date apart by DateTimezoneLocal (or always in UTC); false before 1970.
bool Date_Breakdown(double date, struct tm* out, bool local);
bool Date_IsLeapYear(int64_t year);
int32_t Date_DaysInMonth(int64_t year, int32_t month); // month 1..12
// second + 60 minute + 3600 hour + 86400 (day + the days of the months before month - 1);
// 0 for a negative year.
int64_t Date_SecondsIntoYear(int64_t year, int32_t month, int64_t day, int64_t hour, int64_t minute,
                             int64_t second);
bool Date_IsValid(int64_t day, int64_t month, int64_t year);

// ---- Debug --------------------------------------------------------------------------------------

// show_debug_message as compiled code calls it: the value's text on the release console,
// cut into pieces of 1023 bytes when it is longer than 1024.
void ShowDebugMessage(const ScriptValue* value);

// Adds a copy of name to the list unless it is "." or "..", or already in it.
struct FileFindList
{
    int32_t count = 0;
    char** names = nullptr;
};
void FileFind_AddName(FileFindList* list, const char* name);
void FileFind_Clear(FileFindList* list);
