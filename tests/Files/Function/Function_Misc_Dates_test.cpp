// The alarm and date built-ins, called by name through the built-in table: making dates in UTC
// and local time, taking them apart, shifting, comparing and printing them.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Function/Function_Misc.h"
#include "Files/Object/Instance_Class.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestEnvVar.h"
#include "tests/support/TestValues.h"

using namespace testvalues;

namespace
{
constexpr double HALF_SECOND = 0.5 / 86400.0;

class Dates : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        tz.emplace("TZ", "UTC");
        locale.emplace("LC_ALL", "C");
        tzset();
        Function_Misc_Register();
        Number("date_set_timezone", {Real(1)});
    }
    void TearDown() override
    {
        Function_Clear();
        DateTimezoneLocal = true;
        // The zone and locale settings go back to the process's own (a test may change the zone).
        tz.reset();
        locale.reset();
        tzset();
    }

    std::optional<TestEnvVar> tz, locale;

    ScriptValue Call(const char* name, std::vector<ScriptValue> args, CInstance* self = nullptr)
    {
        return testbuiltins::CallBuiltinReleasingArgs(self, name, std::move(args));
    }
    double Number(const char* name, std::vector<ScriptValue> args, CInstance* self = nullptr)
    {
        ScriptValue r = Call(name, std::move(args), self);
        EXPECT_TRUE(r.Is(ValueKind::Real)) << name;
        return r.real;
    }
    std::string Text(const char* name, double date)
    {
        ScriptValue r = Call(name, {Real(date)});
        std::string text = ScriptValue_GetStringText(&r) ? ScriptValue_GetStringText(&r) : "";
        ScriptValue_Release(&r);
        return text;
    }
    double Make(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
    {
        return Number("date_create_datetime", {Real(y), Real(mo), Real(d), Real(h), Real(mi), Real(s)});
    }
    double Get(const char* name, double date) { return Number(name, {Real(date)}); }
};
} // namespace

TEST_F(Dates, MadeInUtcAndTakenApart)
{
    const double d = Make(1970, 1, 2);
    EXPECT_DOUBLE_EQ(d, 25570.0 + HALF_SECOND);
    EXPECT_EQ(Get("date_get_year", d), 1970);
    EXPECT_EQ(Get("date_get_day", d), 2);
    EXPECT_EQ(Get("date_get_second", d), 0);
    EXPECT_EQ(Get("date_get_weekday", d), 5);

    // Month 13 is normalised into the next year; as numbers to check it is invalid.
    const double next = Make(2020, 13, 1);
    EXPECT_EQ(Get("date_get_year", next), 2021);
    EXPECT_EQ(Get("date_get_month", next), 1);
    EXPECT_EQ(Get("date_get_day", next), 1);
    EXPECT_EQ(Number("date_valid_datetime", {Real(2020), Real(13), Real(1), Real(0), Real(0), Real(0)}), 0);

    struct
    {
        const char* getter;
        double date;
        double expected;
    } const cases[] = {
        {"date_get_day_of_year", Make(2021, 1, 1), 1},
        {"date_get_day_of_year", Make(2020, 12, 31), 366},
        {"date_get_hour_of_year", Make(2021, 1, 1, 5), 5},
        {"date_get_minute_of_year", Make(2021, 1, 2, 0, 3), 1443},
        {"date_get_week", Make(2021, 1, 6), 0},
        {"date_get_week", Make(2021, 1, 7), 1},
        {"date_days_in_month", Make(2020, 2, 10), 29},
        {"date_days_in_month", Make(2021, 2, 10), 28},
        {"date_days_in_month", Make(2021, 12, 10), 31},
        {"date_days_in_year", Make(2000, 6, 1), 366},
        {"date_leap_year", Make(2100, 6, 1), 0},
        // Before 1970 nothing is taken apart: each getter keeps its default.
        {"date_get_year", 0.0, -1},
        {"date_get_weekday", 0.0, -1},
        {"date_get_day_of_year", 0.0, 0},
        {"date_days_in_year", 0.0, 365},
        {"date_get_year", std::nan(""), -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Get(c.getter, c.date), c.expected) << c.getter << " " << c.date;
}

TEST_F(Dates, ValidityTables)
{
    struct
    {
        int y, m, d;
        double expected;
    } const dates[] = {
        {2000, 2, 29, 1}, {2100, 2, 29, 0}, {2021, 4, 31, 0}, {1969, 12, 31, 0}, {2021, 0, 1, 0}, {-5, 1, 1, 0},
        {1970, 1, 1, 1},  {2021, 12, 31, 1}, {2021, 1, 0, 0},
    };
    for (const auto& c : dates)
        EXPECT_EQ(Number("date_valid_date", {Real(c.y), Real(c.m), Real(c.d)}), c.expected)
            << c.y << "-" << c.m << "-" << c.d;
    struct
    {
        int h, m, s;
        double expected;
    } const times[] = {{23, 59, 59, 1}, {24, 0, 0, 0}, {0, 60, 0, 0},
                       {0, 0, 60, 0},   {-1, 0, 0, 0},  {0, -1, 0, 0}};
    for (const auto& c : times)
        EXPECT_EQ(Number("date_valid_time", {Real(c.h), Real(c.m), Real(c.s)}), c.expected) << c.h;
}

TEST_F(Dates, ShiftsNormaliseThroughUtc)
{
    struct
    {
        const char* name;
        double from;
        int amount;
        double expected;
    } const cases[] = {
        {"date_inc_month", Make(2021, 1, 31), 1, Make(2021, 3, 3)},
        {"date_inc_month", Make(2020, 1, 31), 1, Make(2020, 3, 2)},
        {"date_inc_year", Make(2020, 2, 29), 1, Make(2021, 3, 1)},
        {"date_inc_week", Make(2021, 12, 30), 1, Make(2022, 1, 6)},
        {"date_inc_day", Make(2021, 3, 1), -1, Make(2021, 2, 28)},
        {"date_inc_hour", Make(2021, 3, 1, 23), 2, Make(2021, 3, 2, 1)},
        {"date_inc_minute", Make(2021, 3, 1, 0, 59), 1, Make(2021, 3, 1, 1)},
        {"date_inc_second", Make(2021, 3, 1, 0, 0, 59), 1, Make(2021, 3, 1, 0, 1)},
        {"date_inc_day", 0.0, 1, -1}, // before 1970: nothing to shift
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(Number(c.name, {Real(c.from), Real(c.amount)}), c.expected) << c.name;

    // A date in local time keeps its UTC time of day across a whole-day shift.
    setenv("TZ", "XST-2", 1);
    tzset();
    Number("date_set_timezone", {Real(0)});
    const double local = Make(2021, 6, 1, 12);
    EXPECT_DOUBLE_EQ(Number("date_inc_day", {Real(local), Real(1)}) - local, 1.0);
}

// A shift that lands on the last second of 1969 gives that date: the UTC inverse answers -1 for
// it, which is a time like any other there.
TEST_F(Dates, ShiftsOntoTheLastSecondOf1969GiveThatDate)
{
    struct
    {
        const char* name;
        double from;
        int amount;
    } const cases[] = {
        {"date_inc_second", Make(1970, 1, 1), -1},
        {"date_inc_minute", Make(1970, 1, 1, 0, 0, 59), -1},
        {"date_inc_day", Make(1970, 1, 1, 23, 59, 59), -1},
        {"date_inc_hour", Make(1970, 1, 1, 0, 59, 59), -1},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(Number(c.name, {Real(c.from), Real(c.amount)}), 25569.0 - HALF_SECOND) << c.name;
}

TEST_F(Dates, SpansAndComparisons)
{
    const double a = Make(2000, 1, 1);
    EXPECT_NEAR(Number("date_month_span", {Real(a), Real(a + 365.25)}), 12.0, 1e-12);
    EXPECT_NEAR(Number("date_year_span", {Real(a + 365.25), Real(a)}), 1.0, 1e-12);
    EXPECT_EQ(Number("date_day_span", {Real(a), Real(a + 3)}), Number("date_day_span", {Real(a + 3), Real(a)}));
    EXPECT_EQ(Number("date_hour_span", {Real(a), Real(a + 0.5)}), 12);

    struct
    {
        const char* name;
        double a, b;
        double expected;
    } const cases[] = {
        {"date_compare_date", 45000.9, 45000.1, 0},   {"date_compare_time", 45000.9, 45000.1, 1},
        {"date_compare_datetime", 45000.1, 45000.9, -1}, {"date_compare_datetime", 5.0, 5.0, 0},
        {"date_compare_date", 45001.1, 45000.9, 1},
        {"date_compare_time", 45001.1, 45000.9, -1}, // the fractions alone, whatever the days
    };
    for (const auto& c : cases)
        EXPECT_EQ(Number(c.name, {Real(c.a), Real(c.b)}), c.expected) << c.name << " " << c.a << " " << c.b;
    EXPECT_EQ(Number("date_date_of", {Real(45000.9)}), 45000);
    EXPECT_NEAR(Number("date_time_of", {Real(45000.25)}), 0.25, 1e-9);
}

TEST_F(Dates, LocalTimeFollowsTheZoneAndTheSwitch)
{
    setenv("TZ", "XST-2", 1); // two hours ahead of UTC, no daylight saving
    tzset();
    EXPECT_EQ(Number("date_set_timezone", {Real(0)}), 0);
    EXPECT_EQ(Number("date_get_timezone", {}), 0);
    const double d = Make(1970, 1, 2);
    EXPECT_DOUBLE_EQ(d, 25570.0 - 2.0 / 24.0 + HALF_SECOND);
    EXPECT_EQ(Get("date_get_hour", d), 0);
    Number("date_set_timezone", {Real(-1)}); // anything but 0 is UTC
    EXPECT_EQ(Number("date_get_timezone", {}), 1);
    Number("date_set_timezone", {Real(0)});
    Number("date_set_timezone", {Real(5)});
    EXPECT_EQ(Number("date_get_timezone", {}), 1);
    EXPECT_EQ(Get("date_get_hour", d), 22);
    EXPECT_EQ(Get("date_get_day", d), 1);
}

// Dates right after 1 January 1970 convert like every other date.
TEST_F(Dates, TheFirstSecondsOf1970ConvertLikeAnyOtherDate)
{
    EXPECT_EQ(Get("date_get_year", 25569.00005), 1970);
    EXPECT_EQ(Get("date_get_second", 25569.00005), 4);
    EXPECT_EQ(Get("date_get_day", 25569.00005), 1);
}

// A time of day is the fraction of a day, with the half second every made date carries.
TEST_F(Dates, CreateTimeGivesTheTimeOfDay)
{
    const double t = Number("date_create_time", {Real(10), Real(30), Real(0)});
    EXPECT_DOUBLE_EQ(t, (37800.0 + 0.5) / 86400.0);
    EXPECT_NEAR(Number("date_time_of", {Real(Make(2021, 5, 5, 10, 30))}), t, 1e-9);
    EXPECT_DOUBLE_EQ(Number("date_create_time", {Real(0), Real(1), Real(15)}), (75.0 + 0.5) / 86400.0);
}

TEST_F(Dates, CurrentTimeAndToday)
{
    const double now = Number("date_current_datetime", {});
    // Both give the full date-time (not the day alone), so they differ by at most the clock's tick.
    EXPECT_NEAR(Number("date_current_date", {}) - now, 0.0, 2.0 / 86400.0);
    EXPECT_NEAR(now, static_cast<double>(time(nullptr)) / 86400.0 + 25569.0, 2.0 / 86400.0);
    EXPECT_EQ(Number("date_is_today", {Real(now)}), 1);
    EXPECT_EQ(Number("date_is_today", {Real(now - 1)}), 0);
    // The same month and day a year before is not today.
    EXPECT_EQ(Number("date_is_today", {Real(Number("date_inc_year", {Real(now), Real(-1)}))}), 0);
}

TEST_F(Dates, StringsUseTheUserLocaleWithoutChangingTheProcessLocale)
{
    const double d = Make(1970, 1, 2, 3, 4, 5);
    EXPECT_EQ(Text("date_date_string", d), "01/02/70");
    EXPECT_EQ(Text("date_time_string", d), "03:04:05");
    EXPECT_EQ(Text("date_datetime_string", d), "Fri Jan  2 03:04:05 1970");
    EXPECT_EQ(Text("date_time_string", 0.0), "invalid time");
    EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), "C");
}

TEST_F(Dates, DatesBefore1970RaiseTheConversionError)
{
    RuntimeErrorTrap trap;
    ErrorCaptureFlag = true;
    const double d = Make(1969, 12, 31);
    ErrorCaptureFlag = false;
    EXPECT_TRUE(RuntimeErrorPending);
    EXPECT_STREQ(VM_GetPendingErrorText(), "invalid date conversion - dates earlier than 1 Jan 1970 will be incorrect");
    EXPECT_DOUBLE_EQ(d, 25569.0 - 0.5 / 86400.0);
    RuntimeErrorPending = false;
}

// The date built-ins read their values in order: of those that are no numbers, the first is
// the one the error names.
TEST_F(Dates, ArgumentsAreReadInOrder)
{
    RuntimeErrorTrap trap;
    testbuiltins::ExpectNumbersReadInArgumentOrder(
        trap, "date_create_datetime date_create_date date_create_time date_valid_datetime date_valid_date "
              "date_valid_time date_inc_day date_year_span date_month_span date_week_span date_day_span "
              "date_hour_span date_minute_span date_second_span date_compare_datetime date_compare_date "
              "date_compare_time");
}

TEST_F(Dates, AlarmsOfTheActingInstance)
{
    CInstance self(0.0f, 0.0f, 1, -1, false);
    Call("alarm_set", {Real(3), Real(40)}, &self);
    Call("alarm_set", {Real(12), Real(7)}, &self); // outside 0..11: nothing
    // Below the first alarm: nothing either, not even the field that lies before the alarms.
    const int32_t bottom = self.bbox_bottom;
    Call("alarm_set", {Real(-1), Real(9)}, &self);
    EXPECT_EQ(self.bbox_bottom, bottom);
    EXPECT_EQ(self.alarm[3], 40);
    struct
    {
        int index;
        double expected;
    } const cases[] = {{3, 40}, {0, -1}, {12, -1}, {-1, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(Number("alarm_get", {Real(c.index)}, &self), c.expected) << c.index;
    // The first and the last alarm are set too.
    Call("alarm_set", {Real(0), Real(5)}, &self);
    Call("alarm_set", {Real(11), Real(6)}, &self);
    EXPECT_EQ(Number("alarm_get", {Real(0)}, &self), 5);
    EXPECT_EQ(Number("alarm_get", {Real(11)}, &self), 6);
}

namespace
{
// The date built-ins handed one value fewer than they read, in a block of exactly that many (as a
// function value's call hands them over): the call reports the count and leaves the result
// undefined. Before, they read past the block for the last value.
TEST_F(Dates, CallsWithTooFewArgumentsReportTheCountAndDoNothing)
{
    RuntimeErrorTrap trap;
    EXPECT_TRUE(testbuiltins::ShortCallsAreReported(trap, nullptr,
                                                    "date_compare_date date_compare_datetime "
                                                    "date_compare_time date_create_date "
                                                    "date_create_datetime date_create_time "
                                                    "date_date_of date_date_string "
                                                    "date_datetime_string date_day_span "
                                                    "date_days_in_month date_days_in_year "
                                                    "date_get_day date_get_day_of_year "
                                                    "date_get_hour date_get_hour_of_year "
                                                    "date_get_minute date_get_minute_of_year "
                                                    "date_get_month date_get_second "
                                                    "date_get_second_of_year date_get_week "
                                                    "date_get_weekday date_get_year "
                                                    "date_hour_span date_inc_day date_inc_hour "
                                                    "date_inc_minute date_inc_month "
                                                    "date_inc_second date_inc_week date_inc_year "
                                                    "date_is_today date_leap_year "
                                                    "date_minute_span date_month_span "
                                                    "date_second_span date_set_timezone "
                                                    "date_time_of date_time_string "
                                                    "date_valid_date date_valid_datetime "
                                                    "date_valid_time date_week_span "
                                                    "date_year_span",
                                                    Real(1)));
}
} // namespace
