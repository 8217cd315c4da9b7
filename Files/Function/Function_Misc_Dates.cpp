// Function_Misc: the date built-ins (making, taking apart, shifting, comparing and printing dates).
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <locale.h>

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Function/Function_Misc.h"

// Every built-in here has the same shape: check the argument count, read the arguments, compute
// the answer, then write it through SetReal or FormatDate. When the count check fails the body
// returns at once and leaves result as it was. A date travels between them as one real number, so
// making a date means fields to seconds to days, and reading one runs the same path backwards
// through Date_ToSeconds and Date_Breakdown. The macro gives each function the signature that the
// rows of Function_Misc_RegisterDates refer to.
#define DATE_BUILTIN(name)                                                                                   \
    void F_##name(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args)

// Shared by creating, reading and printing. A date number carries no zone of its own, so after a
// switch the same number shows different fields. The date_inc_* built-ins ignore the flag.
bool DateTimezoneLocal = true;

namespace
{
constexpr int64_t SECONDS_PER_DAY = 86400;
// February stands at its ordinary 28; Date_DaysInMonth adds the leap day.
constexpr int32_t MONTH_DAYS[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
// Reals at or beyond 2^63 do not fit the signed 64-bit seconds.
constexpr double INT64_LIMIT = 9223372036854775808.0;

void SetReal(ScriptValue* result, double d)
{
    // The old value is released before the new one overwrites it. The number was already computed
    // by the caller, so nothing still needs the old content.
    ScriptValue_Release(result);
    ScriptValue_SetReal(result, d);
}

// A 64-bit field value narrowed to the broken-down time's int; false when it does not fit.
bool FitsInt(int64_t v)
{
    return v >= INT32_MIN && v <= INT32_MAX;
}

// Seconds from the broken-down fields, through the local or the UTC inverse (both normalise
// out-of-range fields). Dates before 1970 are refused as the conversion the engine describes
// refuses them: the result is then -1.
int64_t SecondsFromFields(struct tm* fields, bool local)
{
    // With -1, mktime works out for itself whether daylight saving applies on that date. A fixed 0
    // or 1 would move local times by the saving offset for part of the year.
    fields->tm_isdst = -1;
    time_t t = local ? mktime(fields) : timegm(fields);
    // Every negative time ends up as -1, so CreateDate has a single value to test for both early
    // dates and failed conversions.
    if (t < 0) return -1;
    return static_cast<int64_t>(t);
}

// The fields of a date built-in's arguments, each clamped into the int of the broken-down
// time so that extreme script numbers overflow nothing (the library then refuses them).
int ClampField(int64_t v)
{
    if (v < INT32_MIN) return INT32_MIN;
    if (v > INT32_MAX) return INT32_MAX;
    return static_cast<int>(v);
}

// date_create_datetime and date_create_date: fields to seconds by the time zone; -1 raises
// the conversion error and still gives the date of second -1.
double CreateDate(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute, int64_t second,
                  bool clampYear)
{
    struct tm fields = {};
    // The broken-down year counts from 1900, so 2024 becomes 124. The subtraction is done in 64
    // bits, so even the lowest 32-bit year cannot overflow before ClampField narrows it.
    int64_t y = year - 1900;
    // With clampYear, a year before 1900 is taken as 1900. It usually still ends before 1970 and
    // raises the error, but a large month or day count can carry it past 1970.
    if (clampYear && y < 0) y = 0;
    fields.tm_year = ClampField(y);
    // Scripts count months from 1 and the broken-down time from 0. Out-of-range values are kept,
    // so month 13 of 2023 normalises to January 2024.
    fields.tm_mon = ClampField(month - 1);
    fields.tm_mday = ClampField(day);
    fields.tm_hour = ClampField(hour);
    fields.tm_min = ClampField(minute);
    fields.tm_sec = ClampField(second);
    // The call also rewrites fields with their normalised values; only the returned seconds are
    // used afterwards.
    int64_t seconds = SecondsFromFields(&fields, DateTimezoneLocal);
    if (seconds == -1) VM_RuntimeError("invalid date conversion - dates earlier than 1 Jan 1970 will be incorrect");
    return Date_FromSeconds(seconds);
}

// Hour 24 and second 60 are both refused, so midnight has to be given as hour 0 and a leap second
// is no valid time.
bool ValidTime(int64_t hour, int64_t minute, int64_t second)
{
    return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
}

// The date_inc_* built-ins: always through UTC both ways, so a shift by whole days keeps the
// UTC time of day. -1 when the date cannot be taken apart or the shifted field overflows.
enum class Unit
{
    // There is no unit for weeks: date_inc_week passes seven times its amount as days.
    Year,
    Month,
    Day,
    Hour,
    Minute,
    Second
};
// One field is changed and timegm normalises the rest, so the day of the month is not clamped. One
// month after 31 January 2023 is 31 February, which becomes 3 March 2023.
double Shift(double date, int64_t amount, Unit unit)
{
    struct tm fields;
    // The false asks for UTC whatever DateTimezoneLocal says. It must match the timegm below, or
    // each shift would also add the zone's offset.
    if (!Date_Breakdown(date, &fields, false)) return -1.0;
    int* field = nullptr;
    switch (unit)
    {
    case Unit::Year: field = &fields.tm_year; break;
    case Unit::Month: field = &fields.tm_mon; break;
    case Unit::Day: field = &fields.tm_mday; break;
    case Unit::Hour: field = &fields.tm_hour; break;
    case Unit::Minute: field = &fields.tm_min; break;
    case Unit::Second: field = &fields.tm_sec; break;
    }
    // Added in 64 bits, because an int field plus a large script amount could overflow an int
    // before FitsInt sees it.
    int64_t shifted = static_cast<int64_t>(*field) + amount;
    if (!FitsInt(shifted)) return -1.0;
    *field = static_cast<int>(shifted);
    fields.tm_isdst = 0;
    // The UTC inverse gives -1 both for the last second of 1969 and for a time it cannot
    // represent: only the latter sets the error number.
    errno = 0;
    time_t t = timegm(&fields);
    if (t == static_cast<time_t>(-1) && errno == EOVERFLOW) return -1.0;
    // Unlike CreateDate, a time before 1970 is kept here: 1 January 1970 less one day gives about
    // 25568.0000058. Date_Breakdown refuses that number, so a second shift from it gives -1.
    return Date_FromSeconds(static_cast<int64_t>(t));
}

// Formats the date with the user's default locale: a locale object made for this call, so the
// process-wide locale (which other threads read) never changes.
void FormatDate(ScriptValue* result, double date, const char* format)
{
    struct tm fields;
    // This text is what the script gets when Date_Breakdown refuses the date.
    char text[1024] = "invalid time";
    if (Date_Breakdown(date, &fields, DateTimezoneLocal))
    {
        locale_t user = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(0));
        // The empty name asks for the locale set in the environment, which may not be installed.
        // The C locale is then used instead.
        if (!user) user = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
        if (user)
        {
            // A return of 0 means no text was produced or it did not fit, and the buffer's content
            // is then not to be relied on, so it is cut to an empty string.
            if (strftime_l(text, sizeof text, format, &fields, user) == 0) text[0] = 0;
            freelocale(user);
        }
        else if (strftime(text, sizeof text, format, &fields) == 0)
        {
            text[0] = 0;
        }
    }
    ScriptValue_Release(result);
    ScriptValue_MakeString(result, text);
}

// Equality is exact, with no tolerance. A NaN on either side fails both tests and gives -1.
int Compare(double a, double b)
{
    if (a == b) return 0;
    return a > b ? 1 : -1;
}

// Reads the date argument and takes it apart by the time zone.
bool Fields(const ScriptValue* args, struct tm* fields)
{
    return Date_Breakdown(Arg_GetReal(args, 0), fields, DateTimezoneLocal);
}

// A getter of one broken-down field: fail gives the getter's default.
template <typename Get> void Getter(ScriptValue* result, const ScriptValue* args, double fail, Get get)
{
    struct tm fields;
    // get runs only after a successful breakdown, because fields is not filled in otherwise. A NaN
    // or a date before 1970 therefore gives fail, which is -1 for most plain fields but 365 for
    // date_days_in_year.
    SetReal(result, Fields(args, &fields) ? static_cast<double>(get(fields)) : fail);
}

// dayOffset sets whether counting starts at 0 or 1. For 2 January 10:00, offset 0 gives 122400
// seconds, which is hour 34 of the year; offset 1 adds a day, so dividing by 86400 gives day 2.
int64_t SecondsIntoYearOf(const struct tm& f, int64_t dayOffset)
{
    return Date_SecondsIntoYear(1900ll + f.tm_year, f.tm_mon + 1, f.tm_mday + dayOffset, f.tm_hour, f.tm_min,
                                f.tm_sec);
}
} // namespace

// ---- Shared arithmetic -----------------------------------------------------------------------------

double Date_FromSeconds(int64_t seconds)
{
    // The half second protects the way back: dividing by 86400 rounds, and Date_ToSeconds
    // truncates, so a whole second could otherwise come back one too low. Second 0 becomes about
    // 25569.0000058 and truncates to 0 again.
    return (static_cast<double>(seconds) + 0.5) / static_cast<double>(SECONDS_PER_DAY) + DATE_UNIX_EPOCH_DAY;
}

bool Date_ToSeconds(double date, int64_t* seconds)
{
    double s = (date - DATE_UNIX_EPOCH_DAY) * static_cast<double>(SECONDS_PER_DAY);
    // The range test has to come before the cast, since converting a double that does not fit into
    // 64 bits is undefined. It is written as a negation because NaN fails both comparisons.
    if (!(s > -INT64_LIMIT && s < INT64_LIMIT)) return false; // NaN too
    *seconds = static_cast<int64_t>(s);
    return true;
}

bool Date_Breakdown(double date, struct tm* out, bool local)
{
    int64_t seconds;
    // The conversion is tested first because seconds is set only when it succeeds.
    if (!Date_ToSeconds(date, &seconds) || seconds < 0) return false;
    time_t t = static_cast<time_t>(seconds);
    // The _r forms write into the caller's struct instead of a buffer shared by the process, so
    // date_is_today can hold two broken-down times at once.
    return local ? localtime_r(&t, out) != nullptr : gmtime_r(&t, out) != nullptr;
}

bool Date_IsLeapYear(int64_t year)
{
    // 2024 and 2000 are leap years; 1900 is not, being divisible by 100 but not by 400.
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int32_t Date_DaysInMonth(int64_t year, int32_t month)
{
    // A month outside 1 to 12 gives 0 days, which also keeps the table index in range.
    if (month < 1 || month > 12) return 0;
    return MONTH_DAYS[month - 1] + (month == 2 && Date_IsLeapYear(year) ? 1 : 0);
}

int64_t Date_SecondsIntoYear(int64_t year, int32_t month, int64_t day, int64_t hour, int64_t minute, int64_t second)
{
    if (year < 0) return 0;
    int64_t daysBefore = 0;
    // Adds the full months before this one; the second bound stops at December for a larger month.
    for (int32_t m = 1; m < month && m <= 12; ++m)
        daysBefore += Date_DaysInMonth(year, m);
    // The 1 is taken off because days count from 1. For 1 March 2024 at 00:00, 31 + 29 days come
    // before, so the result is 60 * 86400 = 5184000.
    return second + 60 * minute + 3600 * hour + SECONDS_PER_DAY * (day + daysBefore - 1);
}

bool Date_IsValid(int64_t day, int64_t month, int64_t year)
{
    if (year < 0) return false;
    if (month < 1 || month > 12) return false;
    // The month was checked above, so narrowing it loses nothing. 29 February passes in 2024 and
    // fails in 2023.
    if (day < 1 || day > Date_DaysInMonth(year, static_cast<int32_t>(month))) return false;
    return year >= 1970;
}

bool Date_CurrentTime(struct tm* out)
{
    time_t now = time(nullptr);
    return DateTimezoneLocal ? localtime_r(&now, out) != nullptr : gmtime_r(&now, out) != nullptr;
}

// ---- The built-ins ---------------------------------------------------------------------------------

namespace
{
// date_current_datetime, date_current_date and date_current_time give the same full value.
DATE_BUILTIN(date_current_datetime)
{
    (void)self, (void)other, (void)argc, (void)args;
    // The clock's seconds go in without any zone; DateTimezoneLocal matters only when the number
    // is taken apart.
    SetReal(result, Date_FromSeconds(static_cast<int64_t>(time(nullptr))));
}

DATE_BUILTIN(date_create_datetime)
{
    if (!Function_ArgsPassed(argc, 6)) return;
    (void)self, (void)other, (void)argc;
    // Each declarator is read in turn, so the first value that is no number is the one reported.
    int64_t y = Arg_GetInt32(args, 0), mo = Arg_GetInt32(args, 1), d = Arg_GetInt32(args, 2);
    int64_t h = Arg_GetInt32(args, 3), mi = Arg_GetInt32(args, 4), s = Arg_GetInt32(args, 5);
    SetReal(result, CreateDate(y, mo, d, h, mi, s, true));
}

DATE_BUILTIN(date_create_date)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    (void)self, (void)other, (void)argc;
    int64_t y = Arg_GetInt32(args, 0), mo = Arg_GetInt32(args, 1), d = Arg_GetInt32(args, 2);
    // Midnight is in the zone of DateTimezoneLocal, so under local time the number's fraction is
    // generally not near zero.
    SetReal(result, CreateDate(y, mo, d, 0, 0, 0, false));
}

// A time of day: the fraction of a day the hour, minute and second make (with the half second
// every date made from seconds carries), so that it compares with date_time_of of a full date.
DATE_BUILTIN(date_create_time)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    (void)self, (void)other, (void)argc;
    int64_t h = Arg_GetInt32(args, 0), mi = Arg_GetInt32(args, 1), s = Arg_GetInt32(args, 2);
    int64_t seconds = 3600 * h + 60 * mi + s;
    // No range check is made: 12:00:00 gives about 0.500006, and 25 hours gives more than 1.
    // date_valid_time is the separate check.
    SetReal(result, (static_cast<double>(seconds) + 0.5) / static_cast<double>(SECONDS_PER_DAY));
}

DATE_BUILTIN(date_valid_datetime)
{
    if (!Function_ArgsPassed(argc, 6)) return;
    (void)self, (void)other, (void)argc;
    int64_t y = Arg_GetInt32(args, 0), mo = Arg_GetInt32(args, 1), d = Arg_GetInt32(args, 2);
    int64_t h = Arg_GetInt32(args, 3), mi = Arg_GetInt32(args, 4), s = Arg_GetInt32(args, 5);
    // Date_IsValid takes day, month, year, the reverse of the script's argument order.
    SetReal(result, Date_IsValid(d, mo, y) && ValidTime(h, mi, s) ? 1.0 : 0.0);
}

DATE_BUILTIN(date_valid_date)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    (void)self, (void)other, (void)argc;
    int64_t y = Arg_GetInt32(args, 0), mo = Arg_GetInt32(args, 1), d = Arg_GetInt32(args, 2);
    SetReal(result, Date_IsValid(d, mo, y) ? 1.0 : 0.0);
}

DATE_BUILTIN(date_valid_time)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    (void)self, (void)other, (void)argc;
    int64_t h = Arg_GetInt32(args, 0), mi = Arg_GetInt32(args, 1), s = Arg_GetInt32(args, 2);
    SetReal(result, ValidTime(h, mi, s) ? 1.0 : 0.0);
}

// The amount is widened to 64 bits before it is multiplied, so seven times a large week count
// cannot overflow. The date is read before the amount.
#define DATE_INC(name, unit, factor)                                                                         \
    DATE_BUILTIN(name)                                                                                       \
    {                                                                                                        \
        if (!Function_ArgsPassed(argc, 2)) return;                                                           \
        (void)self, (void)other, (void)argc;                                                                 \
        double d = Arg_GetReal(args, 0);                                                                     \
        SetReal(result, Shift(d, (factor) * static_cast<int64_t>(Arg_GetInt32(args, 1)), Unit::unit));       \
    }
DATE_INC(date_inc_year, Year, 1)
DATE_INC(date_inc_month, Month, 1)
DATE_INC(date_inc_week, Day, 7)
DATE_INC(date_inc_day, Day, 1)
DATE_INC(date_inc_hour, Hour, 1)
DATE_INC(date_inc_minute, Minute, 1)
DATE_INC(date_inc_second, Second, 1)
#undef DATE_INC

#define DATE_GET(name, fail, expression)                                                                     \
    DATE_BUILTIN(name)                                                                                       \
    {                                                                                                        \
        if (!Function_ArgsPassed(argc, 1)) return;                                                           \
        (void)self, (void)other, (void)argc;                                                                 \
        Getter(result, args, fail, [](const struct tm& f) { return (expression); });                         \
    }
DATE_GET(date_get_year, -1, 1900ll + f.tm_year)
DATE_GET(date_get_month, -1, f.tm_mon + 1)
DATE_GET(date_get_week, -1, (f.tm_yday + 1) / 7)
DATE_GET(date_get_day, -1, f.tm_mday)
DATE_GET(date_get_hour, -1, f.tm_hour)
DATE_GET(date_get_minute, -1, f.tm_min)
DATE_GET(date_get_second, -1, f.tm_sec)
DATE_GET(date_get_weekday, -1, f.tm_wday)
DATE_GET(date_get_day_of_year, 0, SecondsIntoYearOf(f, 1) / SECONDS_PER_DAY)
DATE_GET(date_get_hour_of_year, 0, SecondsIntoYearOf(f, 0) / 3600)
DATE_GET(date_get_minute_of_year, 0, SecondsIntoYearOf(f, 0) / 60)
DATE_GET(date_get_second_of_year, 0, SecondsIntoYearOf(f, 0))
DATE_GET(date_days_in_month, 0, Date_DaysInMonth(1900ll + f.tm_year, f.tm_mon + 1))
DATE_GET(date_days_in_year, 365, Date_IsLeapYear(1900ll + f.tm_year) ? 366 : 365)
DATE_GET(date_leap_year, 0, Date_IsLeapYear(1900ll + f.tm_year) ? 1 : 0)
#undef DATE_GET

#define DATE_SPAN(name, factor)                                                                              \
    DATE_BUILTIN(name)                                                                                       \
    {                                                                                                        \
        if (!Function_ArgsPassed(argc, 2)) return;                                                           \
        (void)self, (void)other, (void)argc;                                                                 \
        double a = Arg_GetReal(args, 0), b = Arg_GetReal(args, 1);                                           \
        SetReal(result, std::fabs(a - b) * (factor));                                                        \
    }
DATE_SPAN(date_year_span, 0.0027378507871321013)
DATE_SPAN(date_month_span, 0.03285420944558522)
DATE_SPAN(date_week_span, 0.14285714285714285)
DATE_SPAN(date_day_span, 1.0)
DATE_SPAN(date_hour_span, 24.0)
DATE_SPAN(date_minute_span, 1440.0)
DATE_SPAN(date_second_span, 86400.0)
#undef DATE_SPAN

DATE_BUILTIN(date_compare_datetime)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    (void)self, (void)other, (void)argc;
    double a = Arg_GetReal(args, 0), b = Arg_GetReal(args, 1);
    SetReal(result, Compare(a, b));
}

DATE_BUILTIN(date_compare_date)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    (void)self, (void)other, (void)argc;
    double a = Arg_GetReal(args, 0), b = Arg_GetReal(args, 1);
    // Only whole days count: 25569.2 and 25569.9 compare equal. The whole part changes at midnight
    // UTC, even while DateTimezoneLocal is set.
    SetReal(result, Compare(std::trunc(a), std::trunc(b)));
}

DATE_BUILTIN(date_compare_time)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    (void)self, (void)other, (void)argc;
    double whole;
    // modf leaves the fraction of the day, so 25569.25 and 30000.25 both give 0.25 and compare
    // equal. The whole part is thrown away.
    double a = std::modf(Arg_GetReal(args, 0), &whole);
    double b = std::modf(Arg_GetReal(args, 1), &whole);
    SetReal(result, Compare(a, b));
}

DATE_BUILTIN(date_date_of)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    (void)self, (void)other, (void)argc;
    // The day comes from Arg_GetInt32, so that conversion decides the rounding, while
    // date_compare_date uses trunc.
    SetReal(result, Arg_GetInt32(args, 0));
}

DATE_BUILTIN(date_time_of)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    (void)self, (void)other, (void)argc;
    double whole;
    SetReal(result, std::modf(Arg_GetReal(args, 0), &whole));
}

DATE_BUILTIN(date_datetime_string)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    (void)self, (void)other, (void)argc;
    // The format is the locale's own date and time; the two built-ins below use its date alone and
    // its time alone.
    FormatDate(result, Arg_GetReal(args, 0), "%c");
}

DATE_BUILTIN(date_date_string)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    (void)self, (void)other, (void)argc;
    FormatDate(result, Arg_GetReal(args, 0), "%x");
}

DATE_BUILTIN(date_time_string)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    (void)self, (void)other, (void)argc;
    FormatDate(result, Arg_GetReal(args, 0), "%X");
}

DATE_BUILTIN(date_is_today)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    (void)self, (void)other, (void)argc;
    struct tm fields, now;
    // The order matters: the fields are compared only once both breakdowns have succeeded. Both
    // use the same zone setting, so today is the local or the UTC day accordingly, and a date that
    // cannot be taken apart is not today.
    bool today = Fields(args, &fields) && Date_CurrentTime(&now) && fields.tm_year == now.tm_year &&
                 fields.tm_mon == now.tm_mon && fields.tm_yday == now.tm_yday;
    SetReal(result, today ? 1.0 : 0.0);
}

DATE_BUILTIN(date_set_timezone)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    (void)self, (void)other, (void)argc;
    // Zero selects local time and any other number UTC, so after setting 5 date_get_timezone
    // reports 1. Date numbers already made stay as they are and are only read differently.
    DateTimezoneLocal = Arg_GetInt32(args, 0) == 0;
    SetReal(result, 0.0);
}

DATE_BUILTIN(date_get_timezone)
{
    (void)self, (void)other, (void)argc, (void)args;
    SetReal(result, DateTimezoneLocal ? 0.0 : 1.0);
}
} // namespace

void Function_Misc_RegisterDates()
{
    // The first three rows are written out because three script names share one function. The
    // number in each row matches the count its built-in checks with Function_ArgsPassed, so the
    // two must change together.
    static const BuiltinRow rows[] = {
        {"date_current_datetime", F_date_current_datetime, 0},
        {"date_current_date", F_date_current_datetime, 0},
        {"date_current_time", F_date_current_datetime, 0},
        BUILTIN_ROW(date_create_datetime, 6),
        BUILTIN_ROW(date_create_date, 3),
        BUILTIN_ROW(date_create_time, 3),
        BUILTIN_ROW(date_valid_datetime, 6),
        BUILTIN_ROW(date_valid_date, 3),
        BUILTIN_ROW(date_valid_time, 3),
        BUILTIN_ROW(date_inc_year, 2),
        BUILTIN_ROW(date_inc_month, 2),
        BUILTIN_ROW(date_inc_week, 2),
        BUILTIN_ROW(date_inc_day, 2),
        BUILTIN_ROW(date_inc_hour, 2),
        BUILTIN_ROW(date_inc_minute, 2),
        BUILTIN_ROW(date_inc_second, 2),
        BUILTIN_ROW(date_get_year, 1),
        BUILTIN_ROW(date_get_month, 1),
        BUILTIN_ROW(date_get_week, 1),
        BUILTIN_ROW(date_get_day, 1),
        BUILTIN_ROW(date_get_hour, 1),
        BUILTIN_ROW(date_get_minute, 1),
        BUILTIN_ROW(date_get_second, 1),
        BUILTIN_ROW(date_get_weekday, 1),
        BUILTIN_ROW(date_get_day_of_year, 1),
        BUILTIN_ROW(date_get_hour_of_year, 1),
        BUILTIN_ROW(date_get_minute_of_year, 1),
        BUILTIN_ROW(date_get_second_of_year, 1),
        BUILTIN_ROW(date_year_span, 2),
        BUILTIN_ROW(date_month_span, 2),
        BUILTIN_ROW(date_week_span, 2),
        BUILTIN_ROW(date_day_span, 2),
        BUILTIN_ROW(date_hour_span, 2),
        BUILTIN_ROW(date_minute_span, 2),
        BUILTIN_ROW(date_second_span, 2),
        BUILTIN_ROW(date_compare_datetime, 2),
        BUILTIN_ROW(date_compare_date, 2),
        BUILTIN_ROW(date_compare_time, 2),
        BUILTIN_ROW(date_date_of, 1),
        BUILTIN_ROW(date_time_of, 1),
        BUILTIN_ROW(date_datetime_string, 1),
        BUILTIN_ROW(date_date_string, 1),
        BUILTIN_ROW(date_time_string, 1),
        BUILTIN_ROW(date_days_in_month, 1),
        BUILTIN_ROW(date_days_in_year, 1),
        BUILTIN_ROW(date_leap_year, 1),
        BUILTIN_ROW(date_is_today, 1),
        BUILTIN_ROW(date_set_timezone, 1),
        BUILTIN_ROW(date_get_timezone, 0),
    };
    Function_AddRows(rows);
}
