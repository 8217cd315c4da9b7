// JS_Date: the Date constructor and prototype, the calendar arithmetic, parse of the fixed ISO
// layout and the ISO text; every computation in UTC, the current time in whole seconds.
#include "Files/Javascript/JS_Date.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <string_view>

#include "Files/Code/Code_GC.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Object.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Javascript/JS_Convert.h"
#include "Files/Javascript/JS_Exception.h"
#include "Files/Javascript/JS_Global.h"
#include "Files/Javascript/JS_Object.h"
#include "Files/Javascript/JS_Standard.h"

namespace
{
// Time values are milliseconds since the start of 1970 in UTC, held in a double, with NaN standing
// for no date.
constexpr double MS_PER_DAY = 86400000.0;
// This is 100,000,000 days of 86,400,000 ms on either side of 1970.
constexpr double MAX_TIME = 8.64e15;
// Days before each month in a year of 365 days. Date_MakeDay adds the leap day itself from index
// 2, March, onwards.
const double MONTH_STARTS[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

double DateNaN()
{
    return JS_NaN();
}

bool DateFinite(double d)
{
    return !JS_IsNonFinite(&d);
}

// The remainder of a by b taken toward minus infinity, so that fields before 1970 are the
// calendar's own.
double DateModulo(double a, double b)
{
    // For -1 and 1000 the quotient floors to -1 and the result is 999, where std::fmod would give
    // -1.
    return a - b * std::floor(a / b);
}

double DateNow()
{
    return static_cast<double>(std::time(nullptr)) * 1000.0;
}

// An argument as a real, or the default past the count.
double DateArg(const ScriptValue* args, int argc, int n, double fallback)
{
    return n < argc && args ? Arg_GetReal(args, n) : fallback;
}

// A time value taken as it is, except that one no date can have is the NaN time value.
double DateInRange(double t)
{
    // Unlike Date_TimeClip this keeps a fraction of a millisecond. A NaN input fails the first
    // test and comes out as NaN.
    return DateFinite(t) && std::fabs(t) <= MAX_TIME ? t : DateNaN();
}

double DateFromFields(double year, double month, double date, double hours, double minutes, double seconds,
                      double ms)
{
    // Two-digit years belong to the 1900s: 99 becomes 1999, while 100 and -1 are taken literally.
    // This must happen before the day is computed.
    if (!std::isnan(year) && year >= 0 && year <= 99) year += 1900;
    return Date_TimeClip(
        Date_MakeDate(Date_MakeDay(year, month, date), Date_MakeTime(hours, minutes, seconds, ms)));
}

// The time value of the constructor's arguments.
double DateOfArguments(int argc, ScriptValue* args)
{
    if (argc <= 0 || !args) return DateNow();
    if (argc == 1)
    {
        // A single string is parsed as a date, and a single argument of another kind is a time
        // value rather than a year.
        if (args[0].Is(ValueKind::String))
        {
            ScriptValue parsed;
            // JS_Date_parse releases its result before writing it, so the variable has to hold a
            // valid value beforehand.
            ScriptValue_SetReal(&parsed, 0.0);
            JS_Date_parse(&parsed, nullptr, nullptr, 1, args);
            return parsed.real;
        }
        return DateInRange(Arg_GetReal(args, 0));
    }
    // Months count from 0 and days from 1, which is why the day is the one field whose default is
    // 1.
    const double year = DateArg(args, argc, 0, 0), month = DateArg(args, argc, 1, 0);
    const double date = DateArg(args, argc, 2, 1), hours = DateArg(args, argc, 3, 0);
    const double minutes = DateArg(args, argc, 4, 0), seconds = DateArg(args, argc, 5, 0);
    const double ms = DateArg(args, argc, 6, 0);
    // When an exception is unwinding after the arguments were read, the fields are not combined.
    if (JS_Exception.unwinding) return 0.0;
    return DateFromFields(year, month, date, hours, minutes, seconds, ms);
}
} // namespace

// ---- Calendar -------------------------------------------------------------------------------------

double Date_DayFromYear(double y)
{
    // Each floor counts the leap days completed before the year begins, so 1972's day first shows
    // up in 1973: 365 * 3 + 1 = 1096. Century years are taken off and every fourth of them is put
    // back.
    return 365.0 * (y - 1970) + std::floor((y - 1969) / 4) - std::floor((y - 1901) / 100) +
           std::floor((y - 1601) / 400);
}

double Date_DaysInYear(double y)
{
    // A year divisible by 4 is ruled out again if it is a century not divisible by 400, so 1900
    // has 365 days and 2000 has 366. Testing the remainder against zero works for negative years
    // too.
    if (std::fmod(y, 4) != 0) return 365;
    if (std::fmod(y, 100) == 0 && std::fmod(y, 400) != 0) return 365;
    return 366;
}

double Date_TimeFromYear(double y)
{
    return MS_PER_DAY * Date_DayFromYear(std::floor(y));
}

double Date_YearFromTime(double t)
{
    if (!DateFinite(t)) return DateNaN();
    // The estimate from the mean year is at most a year off within the range of dates; beyond
    // it the estimate stands (no date lies there).
    double y = std::floor(t / (MS_PER_DAY * 365.2425)) + 1970;
    if (std::fabs(t) > 2 * MAX_TIME) return y;
    // The two loops move the estimate until the year has begun by t and the next one has not. For
    // t at 365 days the estimate is 1970, and the second loop moves it to 1971. The cap of four
    // steps keeps them finite.
    for (int i = 0; i < 4 && Date_TimeFromYear(y) > t; ++i)
        y -= 1;
    for (int i = 0; i < 4 && Date_TimeFromYear(y + 1) <= t; ++i)
        y += 1;
    return y;
}

namespace
{
// The day within its year and whether the year has 366 days.
double DateDayInYear(double t, double* leap)
{
    const double y = Date_YearFromTime(t);
    *leap = Date_DaysInYear(y) == 366 ? 1 : 0;
    // The count starts at 0 for 1 January. Flooring puts a time before 1970 on the day it falls
    // in.
    return std::floor(t / MS_PER_DAY) - Date_DayFromYear(y);
}
} // namespace

// Months run from 0 to 11. January is tested first because a leap day does not shift its end.
double Date_MonthFromTime(double t)
{
    double leap = 0;
    const double d = DateDayInYear(t, &leap);
    if (d >= 0 && d < 31) return 0;
    const double ends[11] = {59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
    double from = 31;
    for (int m = 1; m <= 11; ++m)
    {
        // The lower bound ignores the leap day, but that does no harm because the earlier month
        // has already had its turn. Day 59 is 29 February in a leap year, below 59 + 1, and 1
        // March in any other.
        if (d >= from && d < ends[m - 1] + leap) return m;
        from = ends[m - 1];
    }
    // A NaN day fails every comparison above and ends here.
    return -1;
}

double Date_DateFromTime(double t)
{
    double leap = 0;
    const double d = DateDayInYear(t, &leap);
    const double month = Date_MonthFromTime(t);
    if (month == 0) return d + 1;
    if (month == 1) return d - 30;
    // Each offset is one less than the month's first day index, so the result counts from 1. 1
    // March is day 59 in a common year, 59 - 58 = 1, and day 60 in a leap year, 60 - 58 - 1 = 1.
    const double offsets[10] = {58, 89, 119, 150, 180, 211, 242, 272, 303, 333};
    // December and the -1 of a NaN time share the last offset; in the second case the NaN in d
    // carries through to the result.
    const int m = month >= 2 && month <= 10 ? static_cast<int>(month) : 11;
    return d - offsets[m - 2] - leap;
}

double Date_MakeTime(double hour, double min, double sec, double ms)
{
    if (!DateFinite(hour) || !DateFinite(min) || !DateFinite(sec) || !DateFinite(ms)) return DateNaN();
    // Fields are floored but not limited to their usual range, so 90 minutes simply counts as
    // 5,400,000 ms.
    return std::floor(hour) * 3600000.0 + std::floor(min) * 60000.0 + std::floor(sec) * 1000.0 + std::floor(ms);
}

double Date_MakeDay(double year, double month, double date)
{
    if (!DateFinite(year) || !DateFinite(month) || !DateFinite(date)) return DateNaN();
    const double m = std::floor(month);
    // Months outside 0 to 11 carry into the year. Month 14 of 2023 becomes month 2 of 2024, and
    // month -1 becomes December of the year before.
    const double ym = std::floor(year) + std::floor(m / 12);
    const double mn = m - 12 * std::floor(m / 12);
    // The guard keeps the table index in bounds whatever the floating-point arithmetic gives.
    const int index = mn >= 0 && mn < 12 ? static_cast<int>(mn) : 0;
    const double start = MONTH_STARTS[index] + (index >= 2 && Date_DaysInYear(ym) == 366 ? 1 : 0);
    // Days count from 1, so one is taken off, and day 0 is the last day of the month before. For
    // 2024, month 2, day 1 the year starts at day 19723, March adds 59 + 1, and the result is
    // 19783.
    return std::floor((Date_TimeFromYear(ym) + MS_PER_DAY * start) / MS_PER_DAY) + std::floor(date) - 1;
}

double Date_MakeDate(double day, double time)
{
    if (!DateFinite(day) || !DateFinite(time)) return DateNaN();
    return day * MS_PER_DAY + time;
}

double Date_TimeClip(double time)
{
    if (!DateFinite(time) || std::fabs(time) > MAX_TIME) return DateNaN();
    return std::floor(time);
}

// ---- Objects and built-ins ------------------------------------------------------------------------

void JS_Date_MakeObject(ScriptValue* result, double time)
{
    // The object is finished before the old result is released. JS_DatePrototype must already be
    // set, so JS_Date_Init has to have run.
    ScriptValue made;
    TBObjectBase* object = ScriptValue_NewObject(&made);
    JS_InitClassObject(object, "Date", JS_DatePrototype);
    // JS_Date_toISOString reads the time back under this same name, so the two must agree.
    object->AddReal("[[PrimitiveValue]]", time, 0);
    ScriptValue_Release(result);
    *result = made;
}

void JS_Date_Construct(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    JS_Date_MakeObject(result, DateOfArguments(argc, args));
}

// Called without new, the constructor yields a text instead of an object: it builds a temporary
// Date and converts that.
void JS_Date_Call(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    ScriptValue date;
    ScriptValue_SetUndefined(&date);
    JS_Date_MakeObject(&date, DateOfArguments(argc, args));
    ScriptValue text;
    ScriptValue_SetUndefined(&text);
    // Date.prototype.toString is a placeholder: the conversion throws.
    const int code = JS_ToString(&text, &date);
    // The temporary is released before the code is checked, so the failing path does not keep it.
    // On failure result stays as it was.
    ScriptValue_Release(&date);
    if (code != 0) return;
    ScriptValue_Release(result);
    *result = text;
}

void JS_Date_now(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    ScriptValue_Release(result);
    ScriptValue_SetReal(result, DateNow());
}

// Unlike the constructor, one argument here is a year and not a time value or a text. With no
// arguments the year is 0, which DateFromFields turns into 1900.
void JS_Date_UTC(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const double year = DateArg(args, argc, 0, 0), month = DateArg(args, argc, 1, 0);
    const double date = DateArg(args, argc, 2, 1), hours = DateArg(args, argc, 3, 0);
    const double minutes = DateArg(args, argc, 4, 0), seconds = DateArg(args, argc, 5, 0);
    const double ms = DateArg(args, argc, 6, 0);
    const double t = DateFromFields(year, month, date, hours, minutes, seconds, ms);
    ScriptValue_Release(result);
    ScriptValue_SetReal(result, t);
}

namespace
{
// The parse's reader: code points of the text, one field at a time.
struct DateReader
{
    Utf8Cursor cursor;
    uint32_t current;

    explicit DateReader(const char* text) : cursor{text, 0} { current = cursor.Next(); }
    bool IsDigit() const { return current >= '0' && current <= '9'; }
    // At the end of the text current stays 0 and the cursor is not moved again, so reading cannot
    // run past the terminator.
    void Step() { current = current ? cursor.Next() : 0; }
    // Reads up to count digits into *field, storing after each; true when all count were digits.
    bool Digits(int count, double* field, bool storeOnlyWhole)
    {
        double value = 0;
        for (int i = 0; i < count; ++i)
        {
            if (!IsDigit()) return false;
            value = value * 10 + (current - '0');
            // Without storeOnlyWhole a field cut short keeps the digits it had, so "2024-1" still
            // sets the month to 1.
            if (!storeOnlyWhole) *field = value;
            Step();
        }
        *field = value;
        return true;
    }
    // A mismatch consumes nothing, so the same character can still be tested for something else.
    bool Literal(uint32_t c)
    {
        if (current != c) return false;
        Step();
        return true;
    }
};
} // namespace

void JS_Date_parse(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Without an argument the text is read from undefined, as the padded call passes it.
    const char* text = Arg_GetString(JS_Arg(args, argc, 0), 0);
    // These values stand for fields the text does not reach. The month counts from 1 here, as it
    // is written, and is lowered by one for Date_MakeDay.
    double year = 1970, month = 1, day = 1, hours = 0, minutes = 0, seconds = 0, ms = 0;
    double offsetHours = 0, offsetMinutes = 0;
    int offsetSign = 0;
    DateReader r(text ? text : "");
    // The chain stops at the first mismatch and keeps what was read until then. "2024-03-01" ends
    // at the missing T with the time fields at 0, giving 19783 days or 1709251200000.
    if (r.Digits(4, &year, true) && r.Literal('-') && r.Digits(2, &month, false) && r.Literal('-') &&
        r.Digits(2, &day, false) && r.Literal('T') && r.Digits(2, &hours, false) && r.Literal(':') &&
        r.Digits(2, &minutes, false) && r.Literal(':') && r.Digits(2, &seconds, false) && r.Literal('.') &&
        r.Digits(3, &ms, false))
    {
        // An offset is looked for only after the three millisecond digits. Its hours must be
        // complete to count, while its minutes are optional.
        if (r.current == '+' || r.current == '-')
        {
            const int sign = r.current == '+' ? 1 : -1;
            r.Step();
            double h = 0;
            if (r.Digits(2, &h, true))
            {
                offsetSign = sign;
                offsetHours = h;
                double m = 0;
                if (r.Literal(':') && r.Digits(2, &m, true)) offsetMinutes = m;
            }
        }
    }
    const double t = Date_MakeDate(Date_MakeDay(year, month - 1, day), Date_MakeTime(hours, minutes, seconds, ms));
    const double o = Date_MakeTime(offsetHours, offsetMinutes, 0, 0);
    // A positive offset means the written clock is ahead of UTC, so it is subtracted: 12:00 at
    // +02:00 is 10:00.
    const double value = offsetSign > 0 ? t - o : offsetSign < 0 ? t + o : t;
    ScriptValue_Release(result);
    ScriptValue_SetReal(result, value);
}

void JS_Date_toISOString(ScriptValue* result, CInstance* self, CInstance*, int, ScriptValue*)
{
    TBObjectBase* object = JS_Self(self);
    ScriptValue own;
    ScriptValue_InitUnset(&own);
    if (object) JS_DefaultGetOwnProperty(object, &own, "[[PrimitiveValue]]");
    ScriptValue number;
    // The number starts as NaN, so it is not taken for a date unless the conversion writes one.
    ScriptValue_SetReal(&number, JS_NaN());
    if (own.kind == VALUE_KIND_UNSET || JS_ToNumber(&number, &own) != 0 || !number.Is(ValueKind::Real))
    {
        JS_ThrowRangeError("NoMessage");
        return;
    }
    const double t = number.real;
    // The NaN time value and values no date has have no ISO text.
    if (!DateFinite(t) || std::fabs(t) > MAX_TIME)
    {
        JS_ThrowRangeError("NoMessage");
        return;
    }
    // The remainders are never negative, which keeps times before 1970 right: -1 gives 999 ms,
    // second 59, minute 59 and hour 23 of 31 December 1969.
    const int milliseconds = static_cast<int>(DateModulo(t, 1000));
    const int secondsField = static_cast<int>(DateModulo(std::floor(t / 1000), 60));
    const int minutesField = static_cast<int>(DateModulo(std::floor(t / 60000), 60));
    const int hoursField = static_cast<int>(DateModulo(std::floor(t / 3600000), 24));
    const int dayField = static_cast<int>(Date_DateFromTime(t));
    const int monthField = static_cast<int>(Date_MonthFromTime(t));
    const int yearField = static_cast<int>(Date_YearFromTime(t));
    char buffer[1024];
    // The month is raised by one because Date_MonthFromTime counts from 0. The year is padded to
    // four digits but not cut, so a later year takes more.
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", yearField, monthField + 1, dayField,
                  hoursField, minutesField, secondsField, milliseconds);
    ScriptValue_Release(result);
    ScriptValue_MakeString(result, buffer);
}

// ---- Set-up ---------------------------------------------------------------------------------------

void JS_Date_Init()
{
    ScriptValue prototypeValue, constructorValue;
    TBObjectBase* prototype = ScriptValue_NewObject(&prototypeValue);
    JS_InitClassObject(prototype, "Date", JS_ObjectPrototype);
    JS_DatePrototype = prototype;
    static const char* const methods[] = {
        "toString",          "toDateString",       "toTimeString",       "toLocaleString",     "toLocaleDateString",
        "toLocaleTimeString", "valueOf",           "getTime",            "getFullYear",        "getUTCFullYear",
        "getMonth",          "getUTCMonth",        "getDate",            "getUTCDate",         "getDay",
        "getUTCDay",         "getHours",           "getUTCHours",        "getMinutes",         "getUTCMinutes",
        "getSeconds",        "getUTCSeconds",      "getMilliseconds",    "getUTCMilliseconds", "getTimezoneOffset",
        "setTime",           "setMilliseconds",    "setUTCMilliseconds", "setSeconds",         "setUTCSeconds",
        "setMinutes",        "setUTCMinutes",      "setHours",           "setUTCHours",        "setDate",
        "setUTCDate",        "setMonth",           "setUTCMonth",        "setFullYear",        "setUTCFullYear",
        "toUTCString",       "toISOString",        "toJSON",
    };
    for (const char* name : methods)
    {
        // toISOString is the one method in the list with an implementation; the other names,
        // valueOf and toString among them, are bound to F_JS_Unimplemented.
        const bool iso = std::string_view(name) == "toISOString";
        JS_AddBuiltinFunction(prototype, name, iso ? JS_Date_toISOString : F_JS_Unimplemented, 0,
                              JS_PROP_WRITABLE | JS_PROP_CONFIGURABLE);
    }
    CScriptRef* constructor = JS_NewBuiltinFunction(&constructorValue, JS_Date_Call, 7);
    // One function object serves both uses: a plain call goes to JS_Date_Call and returns text,
    // while construction goes through this hook and returns an object.
    constructor->constructHook = JS_Date_Construct;
    prototype->AddObject("constructor", constructor, 0);
    JS_AddBuiltinFunction(constructor, "now", JS_Date_now, 0, 0);
    JS_AddBuiltinFunction(constructor, "UTC", JS_Date_UTC, 7, 0);
    JS_AddBuiltinFunction(constructor, "parse", JS_Date_parse, 0, 0);
    // This and the "constructor" property above link the two objects in both directions.
    JS_SetInternalSlotObject(constructor, JS_SLOT_PROTOTYPE, prototype, JS_PROP_WRITABLE | JS_PROP_CONFIGURABLE);
    GlobalObject->AddObject("Date", constructor, 0);
}
