/*
 * Runs the date functions of udf/TimeFncs.h over tables of literal dates and expected answers.
 * Stamp builds a timestamp from calendar fields, the function under test gets the addresses of
 * local copies, and Text turns a returned timestamp back into a string to compare. A result that
 * comes back as a pointer is read before the next date function is called, because such results
 * live in a buffer belonging to the thread. The test of day and month names also depends on the
 * locale of the process environment.
 */
#include <climits>
#include <cstring>
#include <string>

#include <gtest/gtest.h>
#include <locale.h>

#include "udf/TimeFncs.h"
#include "tests/udf/UdfTestUtil.h"

using udftest::Stamp;
using udftest::Text;

namespace {

// A row for AddMonth or AddYear: n counts months for the first and years for the second, and a
// negative n goes back. The expected text stops at whole seconds, so fractions need a test of
// their own.
struct MoveCase
{
    ISC_TIMESTAMP from;
    int n;
    const char* expected;
};

// The month is moved first and the day then cut to the length of the new month. 31 August 2002
// less 30 months lands in February 2000, a leap year, so day 31 becomes 29. Fourteen months back
// from February 2002 passes two year ends and gives December 2000. With INT_MAX or INT_MIN the
// month count itself would overflow an int, and the answer must still be an end of the range.
TEST(Dates, AddMonthKeepsTheDayWhereItFitsAndTheTime)
{
    const MoveCase cases[] = {
        {Stamp(2002, 1, 31), 1, "2002-02-28 00:00:00"},
        {Stamp(2002, 3, 31), -1, "2002-02-28 00:00:00"},
        {Stamp(2002, 5, 31), 1, "2002-06-30 00:00:00"},
        {Stamp(2002, 11, 15), 3, "2003-02-15 00:00:00"},
        {Stamp(2002, 2, 15), -14, "2000-12-15 00:00:00"},
        {Stamp(2004, 1, 30, 13, 45, 7), 1, "2004-02-29 13:45:07"},
        {Stamp(2002, 12, 31), 12, "2003-12-31 00:00:00"},
        {Stamp(2002, 12, 31), -12, "2001-12-31 00:00:00"},
        {Stamp(2002, 1, 1), -1, "2001-12-01 00:00:00"},
        {Stamp(2002, 12, 1), 1, "2003-01-01 00:00:00"},
        {Stamp(2002, 8, 31), 0, "2002-08-31 00:00:00"},
        {Stamp(2002, 7, 31), 25, "2004-08-31 00:00:00"},
        {Stamp(2002, 8, 31), -30, "2000-02-29 00:00:00"},
        // Beyond the server's range the date stays at the nearest end.
        {Stamp(9999, 12, 1), 1, "9999-12-31 00:00:00"},
        {Stamp(1, 1, 15), -1, "0001-01-01 00:00:00"},
        {Stamp(2002, 5, 5), INT_MAX, "9999-12-31 00:00:00"},
        {Stamp(2002, 5, 5), INT_MIN, "0001-01-01 00:00:00"},
    };
    for (const MoveCase& c : cases) {
        ISC_TIMESTAMP from = c.from;
        int n = c.n;
        EXPECT_EQ(Text(AddMonth(&from, &n)), c.expected) << Text(&from) << " + " << n;
    }
}

// Only 29 February can lose its day here. 2100 is not a leap year under the Gregorian rule, so 100
// years on gives the 28th, while 1600 is one and keeps the 29th.
TEST(Dates, AddYearHandlesTheLeapDay)
{
    const MoveCase cases[] = {
        {Stamp(2000, 2, 29), 1, "2001-02-28 00:00:00"},
        {Stamp(2000, 2, 29), 4, "2004-02-29 00:00:00"},
        {Stamp(2000, 2, 29), 100, "2100-02-28 00:00:00"},
        {Stamp(2000, 2, 29), -400, "1600-02-29 00:00:00"},
        {Stamp(2001, 3, 31, 8, 0, 1), -1, "2000-03-31 08:00:01"},
        {Stamp(2001, 3, 31), INT_MAX, "9999-12-31 00:00:00"},
        {Stamp(2001, 3, 31), INT_MIN, "0001-01-01 00:00:00"},
    };
    for (const MoveCase& c : cases) {
        ISC_TIMESTAMP from = c.from;
        int n = c.n;
        EXPECT_EQ(Text(AddYear(&from, &n)), c.expected) << Text(&from) << " + " << n;
    }
}

// The ages run from d1 to d2 and are negative when d2 is earlier. They count boundaries crossed,
// not full units elapsed: from 31 December 1999 to 1 March 2002 is 3 * 12 + (3 - 12) = 27 months.
struct AgeCase
{
    ISC_TIMESTAMP d1;
    ISC_TIMESTAMP d2;
    int days;
    int months;
    int weeks;
};

// The time of day must not count: two minutes across midnight from 31 January to 1 February are
// one day and one month.
TEST(Dates, Ages)
{
    const AgeCase cases[] = {
        {Stamp(2002, 1, 31), Stamp(2002, 2, 1), 1, 1, 0},
        {Stamp(2002, 1, 31, 23, 59), Stamp(2002, 2, 1, 0, 1), 1, 1, 0},
        {Stamp(2002, 2, 1), Stamp(2002, 1, 31), -1, -1, 0},
        // Saturday to the next Sunday crosses one week boundary; Sunday to Saturday none.
        {Stamp(2002, 1, 5), Stamp(2002, 1, 6), 1, 0, 1},
        {Stamp(2002, 1, 6), Stamp(2002, 1, 12), 6, 0, 0},
        {Stamp(2002, 1, 12), Stamp(2002, 1, 5), -7, 0, -1},
        {Stamp(1999, 12, 31), Stamp(2002, 3, 1), 791, 27, 113},
        {Stamp(1, 1, 1), Stamp(9999, 12, 31), 3652058, 119987, 521722},
    };
    for (const AgeCase& c : cases) {
        ISC_TIMESTAMP d1 = c.d1;
        ISC_TIMESTAMP d2 = c.d2;
        EXPECT_EQ(AgeInDays(&d1, &d2), c.days) << Text(&d1) << " .. " << Text(&d2);
        EXPECT_EQ(AgeInMonths(&d1, &d2), c.months) << Text(&d1) << " .. " << Text(&d2);
        EXPECT_EQ(AgeInWeeks(&d1, &d2), c.weeks) << Text(&d1) << " .. " << Text(&d2);
    }
}

struct ThresholdCase
{
    int age; // in days, from 1 January 2002
    // A limit applies only when its flag is exactly 1; the rows with a flag of 2 expect the age
    // unchanged, just as with 0.
    int min, useMin, max, useMax;
    int expected;
};

// When the limits cross, the minimum wins: with min 50 and max 30 both in use, ages 45 and 20 both
// give 50.
TEST(Dates, ThresholdsClampOnlyWhenAskedTo)
{
    const ThresholdCase cases[] = {
        {-5, 0, 1, 30, 1, 0},  {45, 0, 1, 30, 1, 30},  {12, 0, 1, 30, 1, 12},
        {-5, 0, 0, 30, 1, -5}, {45, 0, 1, 30, 0, 45},  {45, 0, 1, 30, 2, 45},
        {-5, 0, 2, 30, 1, -5}, {45, 50, 1, 30, 1, 50}, {20, 50, 1, 30, 1, 50},
    };
    for (const ThresholdCase& c : cases) {
        ISC_TIMESTAMP d1 = Stamp(2002, 1, 1);
        ISC_TIMESTAMP d2 = d1;
        // timestamp_date is a day number, so adding the age moves d2 by that many days, backwards
        // for -5.
        d2.timestamp_date += c.age;
        int min = c.min, useMin = c.useMin, max = c.max, useMax = c.useMax;
        EXPECT_EQ(AgeInDaysThreshold(&d1, &d2, &min, &useMin, &max, &useMax), c.expected)
            << c.age << " " << c.min << "/" << c.useMin << " " << c.max << "/" << c.useMax;
    }
    // The month and week forms clamp their own ages.
    ISC_TIMESTAMP d1 = Stamp(2002, 1, 1);
    // Two years after d1: 24 months, which the maximum of 12 cuts down, and 104 week boundaries.
    ISC_TIMESTAMP d2 = Stamp(2004, 1, 1);
    int min = 0, useMin = 1, max = 12, useMax = 1;
    EXPECT_EQ(AgeInMonthsThreshold(&d1, &d2, &min, &useMin, &max, &useMax), 12);
    // The dates are swapped here, so the age is negative and the minimum lifts it to 0.
    EXPECT_EQ(AgeInWeeksThreshold(&d2, &d1, &min, &useMin, &max, &useMax), 0);
    // With this flag off, the 12 still in max must be ignored and the full 104 weeks come back.
    useMax = 0;
    EXPECT_EQ(AgeInWeeksThreshold(&d1, &d2, &min, &useMin, &max, &useMax), 104);
}

// weekYear is the year the week belongs to, which near New Year can differ from the year of d. woy
// is that year followed by the week in two digits.
struct WeekCase
{
    ISC_TIMESTAMP d;
    int week;
    int weekYear;
    const char* woy;
};

// Weeks begin on Sunday and belong to the year that holds at least four of their days. Week 1 of
// 2002 therefore starts on 30 December 2001; 15 March is 75 days later, 75 / 7 is 10 whole weeks,
// and so it falls in week 11.
TEST(Dates, WeekOfYearAndItsYear)
{
    const WeekCase cases[] = {
        {Stamp(2002, 1, 1), 1, 2002, "200201"},    // Tuesday
        {Stamp(2005, 1, 1), 52, 2004, "200452"},   // Saturday
        {Stamp(2003, 12, 31), 53, 2003, "200353"}, // Wednesday, the year began on one
        {Stamp(2004, 1, 1), 53, 2003, "200353"},   // Thursday: the last week of 2003
        {Stamp(2004, 1, 4), 1, 2004, "200401"},    // the first Sunday of 2004
        {Stamp(2002, 12, 31), 1, 2003, "200301"},  // Tuesday; 2003 holds four days of it
        {Stamp(2002, 12, 28), 52, 2002, "200252"},
        {Stamp(2002, 1, 6), 2, 2002, "200202"},
        {Stamp(2002, 3, 15), 11, 2002, "200211"},
        {Stamp(2010, 1, 1), 52, 2009, "200952"}, // Friday after a common year
        {Stamp(2021, 1, 1), 53, 2020, "202053"}, // Friday after a leap year
        {Stamp(2000, 1, 1), 52, 1999, "199952"}, // Saturday
        {Stamp(2005, 1, 2), 1, 2005, "200501"},  // the first Sunday of 2005
    };
    for (const WeekCase& c : cases) {
        ISC_TIMESTAMP d = c.d;
        EXPECT_EQ(WeekOfYear(&d), c.week) << Text(&d);
        EXPECT_EQ(YearOfYear(&d), c.weekYear) << Text(&d);
        EXPECT_STREQ(WOY(&d), c.woy) << Text(&d);
    }
}

TEST(Dates, PartsOfADate)
{
    struct PartCase
    {
        ISC_TIMESTAMP d;
        // dayOfWeek runs from 1 for Sunday to 7 for Saturday, and dayOfYear starts at 1 and
        // reaches 366 in a leap year. Quarters change between March (1) and April (2).
        int dayOfMonth, dayOfWeek, dayOfYear, month, quarter, year;
    };
    const PartCase cases[] = {
        {Stamp(2002, 1, 6), 6, 1, 6, 1, 1, 2002}, // a Sunday
        {Stamp(2002, 1, 5), 5, 7, 5, 1, 1, 2002}, // a Saturday
        {Stamp(2002, 12, 1), 1, 1, 335, 12, 4, 2002},
        {Stamp(2004, 12, 31), 31, 6, 366, 12, 4, 2004},
        {Stamp(2002, 3, 31), 31, 1, 90, 3, 1, 2002},
        {Stamp(2002, 4, 1), 1, 2, 91, 4, 2, 2002},
        {Stamp(1, 1, 1), 1, 2, 1, 1, 1, 1},
        {Stamp(9999, 12, 31), 31, 6, 365, 12, 4, 9999},
    };
    for (const PartCase& c : cases) {
        ISC_TIMESTAMP d = c.d;
        EXPECT_EQ(DayOfMonth(&d), c.dayOfMonth) << Text(&d);
        EXPECT_EQ(DayOfWeek(&d), c.dayOfWeek) << Text(&d);
        EXPECT_EQ(DayOfYear(&d), c.dayOfYear) << Text(&d);
        EXPECT_EQ(Month(&d), c.month) << Text(&d);
        EXPECT_EQ(Quarter(&d), c.quarter) << Text(&d);
        EXPECT_EQ(Year(&d), c.year) << Text(&d);
    }
}

TEST(Dates, MaxMinCompareDateAndTimeAndCopyTheValue)
{
    ISC_TIMESTAMP morning = Stamp(2002, 3, 5, 9);
    ISC_TIMESTAMP evening = Stamp(2002, 3, 5, 21);
    // The hour is later than the others but the day is earlier, so a comparison that looked at the
    // time first would pick the wrong value.
    ISC_TIMESTAMP before = Stamp(2002, 3, 4, 23);
    EXPECT_EQ(Text(MaxDate(&morning, &evening)), "2002-03-05 21:00:00");
    EXPECT_EQ(Text(MaxDate(&evening, &morning)), "2002-03-05 21:00:00");
    EXPECT_EQ(Text(MinDate(&evening, &before)), "2002-03-04 23:00:00");
    EXPECT_EQ(Text(MinDate(&before, &morning)), "2002-03-04 23:00:00");
    // Equal values: d2 is returned, as a copy in the thread's buffer, fractions included.
    ISC_TIMESTAMP a = morning;
    ISC_TIMESTAMP b = morning;
    a.timestamp_time += 5;
    b.timestamp_time += 5;
    ISC_TIMESTAMP* result = MaxDate(&a, &b);
    // The result must not alias an argument, since the caller owns those and may reuse them.
    EXPECT_NE(result, &a);
    EXPECT_NE(result, &b);
    EXPECT_EQ(result->timestamp_time, b.timestamp_time);
    EXPECT_EQ(MinDate(&a, &b)->timestamp_date, b.timestamp_date);
}

TEST(Dates, KeptTimesKeepTheirFractionsOfASecond)
{
    ISC_TIMESTAMP d = Stamp(2002, 1, 31, 10, 11, 12);
    // timestamp_time counts ten-thousandths of a second, so this adds 0.3456 s. The checks below
    // compare the raw field because the expected texts elsewhere show whole seconds only.
    d.timestamp_time += 3456;
    int one = 1;
    EXPECT_EQ(AddMonth(&d, &one)->timestamp_time, d.timestamp_time);
    EXPECT_EQ(AddYear(&d, &one)->timestamp_time, d.timestamp_time);
    EXPECT_EQ(StripDate(&d)->timestamp_time, d.timestamp_time);
    EXPECT_EQ(StripTime(&d)->timestamp_time, 0u);
}

TEST(Dates, StripTimeAndStripDate)
{
    ISC_TIMESTAMP d = Stamp(2002, 3, 5, 14, 30);
    EXPECT_EQ(Text(StripTime(&d)), "2002-03-05 00:00:00");
    // A time without a date is put on 31 December 1899, whatever day it came from; even the
    // earliest date, 1 January of year 1, gives the same day.
    EXPECT_EQ(Text(StripDate(&d)), "1899-12-31 14:30:00");
    ISC_TIMESTAMP first = Stamp(1, 1, 1, 23, 59, 59);
    EXPECT_EQ(Text(StripDate(&first)), "1899-12-31 23:59:59");
    EXPECT_EQ(Text(StripTime(&first)), "0001-01-01 00:00:00");
}

TEST(Dates, NamesComeFromTheRegionalSettings)
{
    // The test runs under a Russian UTF-8 environment.
    ISC_TIMESTAMP d = Stamp(2002, 1, 6); // a Sunday in January
    EXPECT_STREQ(CDOWLong(&d), "Воскресенье");
    EXPECT_STREQ(CDOWShort(&d), "Вс");
    EXPECT_STREQ(CMonthLong(&d), "Январь");
    EXPECT_STREQ(CMonthShort(&d), "янв");

    // A server whose regional settings are Russian in the single-byte code page gives the names
    // in that code page, the one the database's WIN1251 text uses.
    locale_t cp1251 = newlocale(LC_ALL_MASK, "ru_RU.CP1251", static_cast<locale_t>(nullptr));
    // newlocale gives null when the system lacks this locale; stopping here keeps a null locale
    // out of the calls below.
    ASSERT_NE(cp1251, static_cast<locale_t>(nullptr));
    EXPECT_STREQ(TimeFncs::FormatName(&d, "%A", cp1251),
                 "\xc2\xee\xf1\xea\xf0\xe5\xf1\xe5\xed\xfc\xe5");
    // %OB asks for the month name as it stands alone; in Russian, %B gives the form used beside a
    // day number.
    EXPECT_STREQ(TimeFncs::FormatName(&d, "%OB", cp1251), "\xdf\xed\xe2\xe0\xf0\xfc");
    freelocale(cp1251);
    // The C locale is always present, so this part needs no check and shows that the names follow
    // the locale passed in, not the environment.
    locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    EXPECT_STREQ(TimeFncs::FormatName(&d, "%A", c), "Sunday");
    EXPECT_STREQ(TimeFncs::FormatName(&d, "%OB", c), "January");
    EXPECT_STREQ(TimeFncs::FormatName(&d, "%b", c), "Jan");
    freelocale(c);
}

} // namespace
