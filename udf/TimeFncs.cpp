/*
 * Works out dates, date parts and names on the calendar record that the server's decoding gives.
 * Functions that change a date decode it, alter fields and encode it again, while ages in days and
 * weeks subtract day numbers. A new year must pass the range clamp before the day is fitted to its
 * month, since the leap rule needs the final year. Week number and week year come from one
 * calculation, so the functions built on it agree.
 */
#include "udf/TimeFncs.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "udf/Common.h"

namespace {

// The server's date range: 1 January of year 1 to 31 December 9999.
constexpr int FirstYear = 1;
constexpr int LastYear = 9999;

std::tm Decode(const ISC_TIMESTAMP* d)
{
    std::tm t{};
    isc_decode_date(reinterpret_cast<const ISC_QUAD*>(d), &t);
    return t;
}

// The calendar record keeps whole seconds only; `keepFractionOf` gives back the ten-thousandths
// of a second of the original value where its time of day is kept.
ISC_TIMESTAMP* Encode(std::tm& t, const ISC_TIMESTAMP* keepFractionOf = nullptr)
{
    ISC_TIMESTAMP value{};
    isc_encode_date(&t, reinterpret_cast<ISC_QUAD*>(&value));
    // The time counts ten-thousandths of a second, so the remainder is the part below one second:
    // 12:00:00.1234 gives back 1234.
    if (keepFractionOf != nullptr)
        value.timestamp_time += keepFractionOf->timestamp_time % ISC_TIME_SECONDS_PRECISION;
    return ReturnDate(value);
}

// A year outside the server's range cannot be stored: the date is held at the nearest end.
void ClampToRange(std::tm& t, std::int64_t year)
{
    // Both ends also overwrite month and day, so a caller must set its new month before the call.
    // One month after 15 December 9999 asks for year 10000 and gives 31 December 9999.
    if (year < FirstYear) {
        t.tm_year = FirstYear - 1900;
        t.tm_mon = 0;
        t.tm_mday = 1;
    } else if (year > LastYear) {
        t.tm_year = LastYear - 1900;
        t.tm_mon = 11;
        t.tm_mday = 31;
    } else {
        t.tm_year = static_cast<int>(year - 1900);
    }
}

// Months count from 0: 1 is February, and 3, 5, 8 and 10 have 30 days. A day that fits comes back
// unchanged; 31 in April becomes 30.
int LastDayOfShortMonth(int month, int year, int day)
{
    if (month == 1 && day > 28)
        return TimeFncs::IsLeapYear(year) ? 29 : 28;
    if ((month == 3 || month == 5 || month == 8 || month == 10) && day > 30)
        return 30;
    return day;
}

// A limit applies just when its flag is exactly 1. The lower one is tested first, so it wins where
// the limits cross: with 10 and 5, a value of 3 gives 10.
int Clamp(int r, int min, int useMin, int max, int useMax)
{
    if (useMin == 1 && r < min)
        return min;
    if (useMax != 1)
        return r;
    return std::min(r, max);
}

// Time of day plays no part, and the result is negative when d2 is the earlier date.
int AgeDays(const ISC_TIMESTAMP* d1, const ISC_TIMESTAMP* d2)
{
    return static_cast<int>(static_cast<std::int64_t>(d2->timestamp_date) - d1->timestamp_date);
}

// Counts month boundaries, not full months: 31 January to 1 February gives 1, and 1 to 31 January
// gives 0.
int AgeMonths(const ISC_TIMESTAMP* d1, const ISC_TIMESTAMP* d2)
{
    const std::tm a = Decode(d1);
    const std::tm b = Decode(d2);
    return (b.tm_year - a.tm_year) * 12 + (b.tm_mon - a.tm_mon);
}

int AgeWeeks(const ISC_TIMESTAMP* d1, const ISC_TIMESTAMP* d2)
{
    // The Saturday before the Sunday that starts each date's week.
    const std::int64_t a = d1->timestamp_date - (Decode(d1).tm_wday + 1);
    const std::int64_t b = d2->timestamp_date - (Decode(d2).tm_wday + 1);
    // Both are Saturdays, so the division is exact. A Saturday and the Sunday after it come out 7
    // apart and count as one week.
    return static_cast<int>((b - a) / 7);
}

char* Name(const ISC_TIMESTAMP* d, const char* format)
{
    return TimeFncs::FormatName(d, format, RegionalLocale());
}

} // namespace

namespace TimeFncs {

char* FormatName(const ISC_TIMESTAMP* d, const char* format, locale_t locale)
{
    const std::tm t = Decode(d);
    char text[256];
    // strftime_l returns 0 when the text and its terminator do not fit the buffer.
    const std::size_t length = strftime_l(text, sizeof text, format, &t, locale);
    return ReturnString(text, length);
}

bool IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// A week belongs to the year that holds at least four of its days, so the first days of January
// may count to the year before.
void WeekOfYear(const std::tm& date, int& week, int& weekYear)
{
    const int year = date.tm_year + 1900;
    // Weekday of 1 January, 1 (Sunday) to 7 (Saturday).
    const int w = ((date.tm_wday - date.tm_yday) % 7 + 7) % 7 + 1;
    // Day of the year, from 1, of the Sunday that starts this week; 0 or less puts that Sunday in
    // the previous year.
    const int s = date.tm_yday - date.tm_wday + 1;
    weekYear = year;
    if (s <= 0) {
        if (w <= 4) {
            week = 1;
        } else {
            // 1 January 2021 is a Friday (w is 6) after a leap year, so it falls in week 53 of
            // 2020.
            week = (w == 5 || (w == 6 && IsLeapYear(year - 1))) ? 53 : 52;
            weekYear = year - 1;
        }
        return;
    }
    // When the year opens on Thursday or later, its first Sunday starts week 1. Otherwise week 1
    // holds 1 January: after a Wednesday opening, Sunday 5 January gives (5 + 4 + 6) / 7 = 2.
    week = w >= 5 ? s / 7 + 1 : (s + w + 6) / 7;
    // Week 53 stands just for a year that opens on Wednesday, or a leap year that opens on
    // Tuesday. 31 December 2024 first gets 53, but 2024 opened on Monday, so it becomes week 1 of
    // 2025.
    if (week > 52 && !(w == 4 || (w == 3 && IsLeapYear(year)))) {
        week = 1;
        weekYear = year + 1;
    }
}

} // namespace TimeFncs

ISC_TIMESTAMP* AddMonth(ISC_TIMESTAMP* d, int* n)
{
    return UdfGuard(ZeroDateResult(), [&] {
        std::tm t = Decode(d);
        const int m = t.tm_mon;
        // The remainder keeps the sign of n, so 12 is added to stay above zero. From January 2020,
        // -14 gives (-2 + 0 + 12) % 12 = 10, November; the division takes off one year and the
        // wrap below another, giving 2018.
        const int newMonth = ((*n % 12) + m + 12) % 12;
        std::int64_t year = t.tm_year + 1900 + static_cast<std::int64_t>(*n / 12);
        if (*n > 0 && newMonth < m)
            ++year;
        if (*n < 0 && newMonth > m)
            --year;
        t.tm_mon = newMonth;
        ClampToRange(t, year);
        t.tm_mday = LastDayOfShortMonth(t.tm_mon, t.tm_year + 1900, t.tm_mday);
        return Encode(t, d);
    });
}

ISC_TIMESTAMP* AddYear(ISC_TIMESTAMP* d, int* n)
{
    return UdfGuard(ZeroDateResult(), [&] {
        std::tm t = Decode(d);
        ClampToRange(t, t.tm_year + 1900 + static_cast<std::int64_t>(*n));
        // February alone changes length with the year: 29 February 2024 plus one year becomes 28
        // February 2025.
        if (t.tm_mon == 1)
            t.tm_mday = LastDayOfShortMonth(t.tm_mon, t.tm_year + 1900, t.tm_mday);
        return Encode(t, d);
    });
}

int AgeInDays(ISC_TIMESTAMP* d1, ISC_TIMESTAMP* d2)
{
    return AgeDays(d1, d2);
}

int AgeInMonths(ISC_TIMESTAMP* d1, ISC_TIMESTAMP* d2)
{
    return AgeMonths(d1, d2);
}

int AgeInWeeks(ISC_TIMESTAMP* d1, ISC_TIMESTAMP* d2)
{
    return AgeWeeks(d1, d2);
}

int AgeInDaysThreshold(ISC_TIMESTAMP* d1, ISC_TIMESTAMP* d2, int* min, int* useMin, int* max,
                       int* useMax)
{
    return Clamp(AgeDays(d1, d2), *min, *useMin, *max, *useMax);
}

int AgeInMonthsThreshold(ISC_TIMESTAMP* d1, ISC_TIMESTAMP* d2, int* min, int* useMin, int* max,
                         int* useMax)
{
    return Clamp(AgeMonths(d1, d2), *min, *useMin, *max, *useMax);
}

int AgeInWeeksThreshold(ISC_TIMESTAMP* d1, ISC_TIMESTAMP* d2, int* min, int* useMin, int* max,
                        int* useMax)
{
    return Clamp(AgeWeeks(d1, d2), *min, *useMin, *max, *useMax);
}

char* CDOWLong(ISC_TIMESTAMP* d)
{
    return UdfGuard(EmptyResult(), [&] { return Name(d, "%A"); });
}

char* CDOWShort(ISC_TIMESTAMP* d)
{
    return UdfGuard(EmptyResult(), [&] { return Name(d, "%a"); });
}

char* CMonthLong(ISC_TIMESTAMP* d)
{
    // The standalone (nominative) month name where the locale has one: "Январь", not "января".
    return UdfGuard(EmptyResult(), [&] { return Name(d, "%OB"); });
}

char* CMonthShort(ISC_TIMESTAMP* d)
{
    return UdfGuard(EmptyResult(), [&] { return Name(d, "%Ob"); });
}

char* WOY(ISC_TIMESTAMP* d)
{
    return UdfGuard(EmptyResult(), [&] {
        int week = 0;
        int weekYear = 0;
        TimeFncs::WeekOfYear(Decode(d), week, weekYear);
        char text[32];
        // The week is padded to two digits: week 5 of 2021 gives 202105.
        const int length = std::snprintf(text, sizeof text, "%d%.2d", weekYear, week);
        return ReturnString(text, static_cast<std::size_t>(length));
    });
}

int DayOfMonth(ISC_TIMESTAMP* d)
{
    return Decode(d).tm_mday;
}

int DayOfWeek(ISC_TIMESTAMP* d)
{
    return Decode(d).tm_wday + 1;
}

int DayOfYear(ISC_TIMESTAMP* d)
{
    return Decode(d).tm_yday + 1;
}

int Month(ISC_TIMESTAMP* d)
{
    return Decode(d).tm_mon + 1;
}

int Quarter(ISC_TIMESTAMP* d)
{
    return Decode(d).tm_mon / 3 + 1;
}

int WeekOfYear(ISC_TIMESTAMP* d)
{
    int week = 0;
    int weekYear = 0;
    TimeFncs::WeekOfYear(Decode(d), week, weekYear);
    return week;
}

int Year(ISC_TIMESTAMP* d)
{
    return Decode(d).tm_year + 1900;
}

// Pairs with WeekOfYear, not with Year: 1 January 2021 gives 2020 here.
int YearOfYear(ISC_TIMESTAMP* d)
{
    int week = 0;
    int weekYear = 0;
    TimeFncs::WeekOfYear(Decode(d), week, weekYear);
    return weekYear;
}

namespace {

bool Later(const ISC_TIMESTAMP* a, const ISC_TIMESTAMP* b)
{
    return a->timestamp_date != b->timestamp_date ? a->timestamp_date > b->timestamp_date
                                                  : a->timestamp_time > b->timestamp_time;
}

} // namespace

ISC_TIMESTAMP* MaxDate(ISC_TIMESTAMP* d1, ISC_TIMESTAMP* d2)
{
    return UdfGuard(ZeroDateResult(), [&] { return ReturnDate(Later(d1, d2) ? *d1 : *d2); });
}

ISC_TIMESTAMP* MinDate(ISC_TIMESTAMP* d1, ISC_TIMESTAMP* d2)
{
    return UdfGuard(ZeroDateResult(), [&] { return ReturnDate(Later(d2, d1) ? *d1 : *d2); });
}

ISC_TIMESTAMP* StripDate(ISC_TIMESTAMP* d)
{
    return UdfGuard(ZeroDateResult(), [&] {
        std::tm t = Decode(d);
        // Day 0 of January 1900: the server's encoding makes it 31 December 1899.
        t.tm_mday = 0;
        t.tm_mon = 0;
        t.tm_year = 0;
        return Encode(t, d);
    });
}

ISC_TIMESTAMP* StripTime(ISC_TIMESTAMP* d)
{
    return UdfGuard(ZeroDateResult(), [&] {
        std::tm t = Decode(d);
        t.tm_hour = 0;
        t.tm_min = 0;
        t.tm_sec = 0;
        // No original value is passed, so the fraction of a second is dropped too.
        return Encode(t);
    });
}
