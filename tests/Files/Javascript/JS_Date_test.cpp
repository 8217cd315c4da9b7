// Date objects of a load with the object runtime: construction from fields in UTC, the ISO text
// (before 1970 too), parse of the fixed layout with offsets, UTC, now, the placeholders, and the
// NaN time value of dates out of range.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Files/Javascript/JS_Date.h"
#include "Files/Javascript/JS_Standard.h"
#include "tests/support/TestStandardObjects.h"

namespace
{
constexpr double DATE_TEST_Y2K = 946684800000.0; // 2000-01-01T00:00:00.000Z
constexpr double DATE_TEST_DAY = 86400000.0;

class DateObjects : public StandardObjectsTest
{
  protected:
    ScriptValue Make(std::vector<ScriptValue> args) { return New(Global("Date"), std::move(args)); }
    double TimeOf(const ScriptValue& date) { return Get(date, "[[PrimitiveValue]]").real; }
    std::string Iso(const ScriptValue& date) { return TextOf(CallOn(date, "toISOString")); }
    std::string IsoOf(double t) { return Iso(Make({Real(t)})); }
    double Parse(const char* text) { return Call(Member("Date", "parse"), nullptr, {Text(text)}).real; }
};
} // namespace

TEST_F(DateObjects, FieldsAreUtcWithoutAShift)
{
    EXPECT_EQ(TimeOf(Make({Real(2000), Real(0)})), DATE_TEST_Y2K);
    EXPECT_EQ(Iso(Make({Real(99), Real(11), Real(31)})), "1999-12-31T00:00:00.000Z");
    EXPECT_EQ(Iso(Make({Real(2000), Real(1), Real(29)})), "2000-02-29T00:00:00.000Z");
    EXPECT_EQ(Iso(Make({Real(2000), Real(2)})), "2000-03-01T00:00:00.000Z");
    EXPECT_EQ(Iso(Make({Real(2001), Real(13), Real(1), Real(25), Real(61), Real(1), Real(5)})),
              "2002-02-02T02:01:01.005Z");
    EXPECT_EQ(Iso(Make({Real(2000), Real(-1)})), "1999-12-01T00:00:00.000Z");
    EXPECT_EQ(Iso(Make({Real(2000), Real(0), Real(1), Real(1.5)})), "2000-01-01T01:00:00.000Z");
    EXPECT_TRUE(std::isnan(TimeOf(Make({Real(2000), Real(INFINITY)}))));
    EXPECT_TRUE(std::isnan(TimeOf(Make({Real(1e9), Real(0)})))); // beyond the range of dates
}

TEST_F(DateObjects, IsoTexts)
{
    EXPECT_EQ(IsoOf(0), "1970-01-01T00:00:00.000Z");
    EXPECT_EQ(IsoOf(1500), "1970-01-01T00:00:01.500Z");
    EXPECT_EQ(IsoOf(DATE_TEST_Y2K + 59 * DATE_TEST_DAY), "2000-02-29T00:00:00.000Z");
    EXPECT_EQ(IsoOf(DATE_TEST_Y2K - 1), "1999-12-31T23:59:59.999Z");
    EXPECT_EQ(IsoOf(-DATE_TEST_DAY), "1969-12-31T00:00:00.000Z");
    EXPECT_EQ(IsoOf(-1), "1969-12-31T23:59:59.999Z");
    EXPECT_EQ(IsoOf(8.64e15), "275760-09-13T00:00:00.000Z");
    for (double bad : {std::nan(""), static_cast<double>(INFINITY), 1e300})
    {
        EXPECT_TRUE(std::isnan(TimeOf(Make({Real(bad)})))) << bad;
        Iso(Make({Real(bad)}));
        EXPECT_EQ(TakeException(), "RangeError: NoMessage") << bad;
    }
    ScriptValue boolean;
    JS_NewBooleanObject(&boolean, true);
    EXPECT_EQ(TextOf(Call(Get(ObjectValue(JS_DatePrototype), "toISOString"), boolean.obj)),
              "1970-01-01T00:00:00.001Z");
    ScriptValue plain;
    JS_NewPlainObject(&plain);
    Call(Get(ObjectValue(JS_DatePrototype), "toISOString"), plain.obj);
    EXPECT_EQ(TakeException(), "RangeError: NoMessage");
}

TEST_F(DateObjects, ParseReadsTheFixedLayout)
{
    EXPECT_EQ(Parse("2000-01-01T00:00:00.000Z"), DATE_TEST_Y2K);
    EXPECT_EQ(Parse("2000-01-01T00:00:00.000+01:00"), DATE_TEST_Y2K - 3600000);
    EXPECT_EQ(Parse("2000-01-01T00:00:00.000-01:30"), DATE_TEST_Y2K + 5400000);
    EXPECT_EQ(Parse("2000"), DATE_TEST_Y2K);
    EXPECT_EQ(Parse("2000-02"), DATE_TEST_Y2K + 31 * DATE_TEST_DAY);
    EXPECT_EQ(Parse("x2000"), 0.0);
    EXPECT_EQ(Parse("200"), 0.0);
    EXPECT_EQ(TimeOf(Make({Text("2000-01-01T00:00:00.000Z")})), DATE_TEST_Y2K);
}

TEST_F(DateObjects, UtcNowAndPlaceholders)
{
    EXPECT_EQ(Call(Member("Date", "UTC"), nullptr, {Real(2000), Real(0)}).real, DATE_TEST_Y2K);
    EXPECT_EQ(Call(Member("Date", "UTC"), nullptr).real, -2208988800000.0); // the start of 1900
    // The last day of the range of dates.
    EXPECT_EQ(Call(Member("Date", "UTC"), nullptr, {Real(275760), Real(8), Real(13)}).real, 8.64e15);
    const double now = Call(Member("Date", "now"), nullptr).real;
    EXPECT_GT(now, DATE_TEST_Y2K);
    EXPECT_EQ(std::fmod(now, 1000.0), 0.0);
    EXPECT_EQ(std::fmod(TimeOf(Make({})), 1000.0), 0.0);
    CallOn(Make({Real(0)}), "getTime");
    EXPECT_EQ(TakeException(), "ReferenceError: unimplemented function");
    Call(Global("Date"), nullptr);
    EXPECT_EQ(TakeException(), "ReferenceError: unimplemented function");
}

TEST(DateCalendar, YearsComeFromArithmetic)
{
    EXPECT_EQ(Date_YearFromTime(0), 1970);
    EXPECT_EQ(Date_YearFromTime(-1), 1969);
    EXPECT_EQ(Date_YearFromTime(-8.64e15), -271821);
    EXPECT_EQ(Date_YearFromTime(Date_TimeFromYear(2400) - 1), 2399);
    EXPECT_TRUE(std::isnan(Date_YearFromTime(INFINITY)));
    EXPECT_TRUE(std::isfinite(Date_YearFromTime(1e300))); // ends at once
    EXPECT_EQ(Date_DaysInYear(1900), 365);
    EXPECT_EQ(Date_DaysInYear(2000), 366);
    EXPECT_EQ(Date_TimeClip(1.5), 1.0);
    EXPECT_TRUE(std::isnan(Date_TimeClip(8.64e15 + 1)));
}
