// JS_Date: Date objects of the object runtime: the constructor with now, UTC and parse, the
// ISO text in UTC, and the calendar arithmetic on time values (milliseconds since 1970 UTC).
#pragma once

class CInstance;
struct ScriptValue;

double Date_DayFromYear(double y);
double Date_DaysInYear(double y);
double Date_TimeFromYear(double y);
// The year holding the time value, by arithmetic (times before 1970 too); NaN for NaN.
double Date_YearFromTime(double t);
double Date_MonthFromTime(double t);
double Date_DateFromTime(double t);
double Date_MakeTime(double hour, double min, double sec, double ms);
double Date_MakeDay(double year, double month, double date);
double Date_MakeDate(double day, double time);
double Date_TimeClip(double time);

// A new Date object holding the time value (result released first).
void JS_Date_MakeObject(ScriptValue* result, double time);

void JS_Date_Construct(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_Date_Call(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_Date_now(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_Date_UTC(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_Date_parse(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_Date_toISOString(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
