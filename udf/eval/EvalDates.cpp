/*
 * Converts between calendar dates and day numbers, moves dates by months and parses date text in a
 * regional format. Conversions pass through a count of days from 1970-01-01, which kDayZero shifts
 * to the evaluator's origin. Moving a date decodes it, shifts the month and encodes it again;
 * parsing splits the text, checks the parts and then encodes them. Encoding does not check its
 * arguments, so callers must bring a valid date, while decoding refuses numbers outside its range.
 */
#include "udf/eval/EvalDates.h"

#include <cctype>
#include <clocale>
#include <cmath>
#include <ctime>
#include <langinfo.h>
#include <locale.h>
#include <vector>

namespace VortaEval {

namespace {

// Days from 1970-01-01 of a proleptic Gregorian date (H. Hinnant's civil algorithm).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    // January and February count as the end of the previous year, which puts the leap day last:
    // 2000-02-29 is worked out as day 365, counted from 0, of year 1999.
    y -= m <= 2;
    // An era is 400 years or 146097 days. Taking 399 off a negative year makes the division round
    // down, so year -1 falls in era -1 and not 0.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // The month term gives the days before a month counted from March: for April (153 * 1 + 2) / 5
    // = 31, the length of March.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 is the number of days from 0000-03-01 to 1970-01-01.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // The corrections remove leap days before dividing. Day 1460, the leap day that ends year 3 of
    // the era, gives (1460 - 1) / 365 = 3, where a plain division would give 4.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    // mp counts from March as 0, so 10 and 11 are January and February, which belong to the next
    // calendar year; the line below adds that year.
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
}

// 1899-12-30 is day 0 of the evaluator's day numbers.
const std::int64_t kDayZero = DaysFromCivil(1899, 12, 30);
// Day -693593, the first that decodes.
const double kFirstDay = static_cast<double>(DaysFromCivil(1, 1, 1) - DaysFromCivil(1899, 12, 30));
// The added day makes this an exclusive bound, so every time of day on 9999-12-31 still decodes.
const double kLastDay =
    static_cast<double>(DaysFromCivil(9999, 12, 31) - DaysFromCivil(1899, 12, 30)) + 1.0;

bool IsLeap(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Reads an unsigned decimal number of at most maxDigits digits.
bool ReadNumber(const std::string& s, std::size_t& pos, int maxDigits, int& value, int& digits)
{
    // Stops after maxDigits and leaves pos on the next character: "20021" read with 4 digits gives
    // 2002 and leaves the "1" to the caller. The digit count is returned because ExpandYear treats
    // "02" and "0002" differently.
    value = 0;
    digits = 0;
    while (pos < s.size() && std::isdigit(static_cast<unsigned char>(s[pos])) &&
           digits < maxDigits) {
        value = value * 10 + (s[pos] - '0');
        ++pos;
        ++digits;
    }
    return digits > 0;
}

void SkipSpaces(const std::string& s, std::size_t& pos)
{
    while (pos < s.size() && (s[pos] == ' ' || s[pos] == '\t'))
        ++pos;
}

int CurrentYear()
{
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    return parts.tm_year + 1900;
}

// Two-digit years fall within fifty years of the current one.
int ExpandYear(int year, int digits)
{
    if (digits > 2)
        return year;
    // The result lies from current - 49 to current + 50. If the current year is 2024, 74 gives
    // 2074, while 75 gives 2075, which is too far ahead and becomes 1975.
    const int current = CurrentYear();
    int full = current - current % 100 + year;
    if (full > current + 50)
        full -= 100;
    else if (full <= current - 50)
        full += 100;
    return full;
}

// Optional time of day after the date: hours ":" minutes [":" seconds].
bool ReadTime(const std::string& s, std::size_t& pos, double& fraction)
{
    // An empty rest means midnight and succeeds. Anything else must be a full time that reaches
    // the end of the text.
    fraction = 0.0;
    SkipSpaces(s, pos);
    if (pos >= s.size())
        return true;
    int h = 0, mi = 0, sec = 0, digits = 0;
    if (!ReadNumber(s, pos, 2, h, digits) || pos >= s.size() || s[pos] != ':')
        return false;
    ++pos;
    if (!ReadNumber(s, pos, 2, mi, digits))
        return false;
    if (pos < s.size() && s[pos] == ':') {
        ++pos;
        if (!ReadNumber(s, pos, 2, sec, digits))
            return false;
    }
    SkipSpaces(s, pos);
    if (pos != s.size() || h > 23 || mi > 59 || sec > 59)
        return false;
    // 10:30 is 37800 seconds, or 0.4375 of a day.
    fraction = (h * 3600 + mi * 60 + sec) / 86400.0;
    return true;
}

} // namespace

// The month indexes the table unchecked and must be 1..12.
int DaysInMonth(int year, int month)
{
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

double EncodeDayNumber(int year, int month, int day)
{
    return static_cast<double>(
        DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - kDayZero);
}

bool DecodeDayNumber(double dayNumber, int& year, int& month, int& day)
{
    // Written as a negated range so that NaN fails too. It has to precede the cast, which is
    // undefined for values that do not fit.
    if (!(dayNumber >= kFirstDay && dayNumber < kLastDay))
        return false;
    std::int64_t y = 0;
    unsigned m = 0, d = 0;
    // floor keeps negative numbers on the right day: -0.25 is 18:00 on 1899-12-29, not a time on
    // day 0.
    CivilFromDays(static_cast<std::int64_t>(std::floor(dayNumber)) + kDayZero, y, m, d);
    year = static_cast<int>(y);
    month = static_cast<int>(m);
    day = static_cast<int>(d);
    return true;
}

TMoveResult MoveByMonths(double& dayNumber, std::int64_t months)
{
    int year = 0, month = 0, day = 0;
    if (!DecodeDayNumber(dayNumber, year, month, day))
        return TMoveResult::OutOfRange;
    const double timeOfDay = dayNumber - std::floor(dayNumber);
    // Counts months from year 0, so dividing by 12 gives the year back. January 2002 moved by -1
    // is 24024 - 1 = 24023, which is year 2001 and remainder 11, December.
    const std::int64_t index = static_cast<std::int64_t>(year) * 12 + (month - 1) + months;
    // The limits are January of year 1 and December of 9999. A refused move leaves dayNumber
    // unchanged.
    if (index < 12 || index > 9999 * 12 + 11)
        return TMoveResult::OutOfRange;
    const int newYear = static_cast<int>(index / 12);
    const int newMonth = static_cast<int>(index % 12) + 1;
    // The cut to the last day is not undone by moving back: 31 January moved by 1 and then by -1
    // ends on 28 or 29 January.
    const int newDay = day < DaysInMonth(newYear, newMonth) ? day : DaysInMonth(newYear, newMonth);
    dayNumber = EncodeDayNumber(newYear, newMonth, newDay) + timeOfDay;
    return TMoveResult::Ok;
}

TShortDateFormat TShortDateFormat::FromPattern(const std::string& pattern)
{
    TShortDateFormat format;
    std::vector<char> fields;
    bool separatorSeen = false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size()) {
            char c = pattern[++i];
            // Skips strftime flags and modifiers, so "%-d" counts as a day and "%Ey" as a year.
            while ((c == 'E' || c == 'O' || c == '-' || c == '_' || c == '0') &&
                   i + 1 < pattern.size())
                c = pattern[++i];
            // %D and %F stand for a whole date, so their expansion replaces the entire pattern.
            if (c == 'D')
                return FromPattern("%m/%d/%y");
            if (c == 'F')
                return FromPattern("%Y-%m-%d");
            if (c == 'd' || c == 'e')
                fields.push_back('d');
            else if (c == 'm' || c == 'b' || c == 'B' || c == 'h')
                fields.push_back('m');
            else if (c == 'y' || c == 'Y' || c == 'C')
                fields.push_back('y');
        } else if (!separatorSeen && !fields.empty() &&
                   !std::isalnum(static_cast<unsigned char>(pattern[i])) && pattern[i] != ' ') {
            // The first punctuation mark after a field wins: "%d.%m.%Y" gives '.'.
            format.separator = pattern[i];
            separatorSeen = true;
        }
    }
    // The first field alone settles the order. With fewer than three fields it stays MDY, though a
    // separator already found is kept.
    if (fields.size() >= 3) {
        if (fields[0] == 'd')
            format.order = DMY;
        else if (fields[0] == 'y')
            format.order = YMD;
        else
            format.order = MDY;
    }
    return format;
}

const TShortDateFormat& TShortDateFormat::Server()
{
    static const TShortDateFormat format = [] {
        locale_t locale = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(nullptr));
        if (locale == static_cast<locale_t>(nullptr))
            return FromPattern("%m/%d/%y");
        // The pattern string belongs to the locale, so it must be parsed before freelocale.
        const TShortDateFormat read = FromPattern(nl_langinfo_l(D_FMT, locale));
        freelocale(locale);
        return read;
    }();
    return format;
}

bool StrToDayNumber(const std::string& text, const TShortDateFormat& format, double& dayNumber)
{
    std::size_t pos = 0;
    SkipSpaces(text, pos);
    int parts[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    int count = 0;
    while (count < 3) {
        if (!ReadNumber(text, pos, 4, parts[count], digits[count]))
            return false;
        ++count;
        // Without a separator the date part ends here and the rest is left to ReadTime. A
        // separator after the first or second number demands another one, so "31.01." fails.
        if (pos >= text.size() || text[pos] != format.separator)
            break;
        ++pos;
    }
    if (count < 2)
        return false;
    // Four digits as the starting value make ExpandYear leave the current year alone when the text
    // has no year.
    int year = 0, month = 0, day = 0, yearDigits = 4;
    if (count == 2) {
        // Day and month alone: the current year.
        year = CurrentYear();
        if (format.order == TShortDateFormat::MDY || format.order == TShortDateFormat::YMD) {
            month = parts[0];
            day = parts[1];
        } else {
            day = parts[0];
            month = parts[1];
        }
    } else if (format.order == TShortDateFormat::DMY) {
        day = parts[0], month = parts[1], year = parts[2], yearDigits = digits[2];
    } else if (format.order == TShortDateFormat::MDY) {
        month = parts[0], day = parts[1], year = parts[2], yearDigits = digits[2];
    } else {
        year = parts[0], month = parts[1], day = parts[2], yearDigits = digits[0];
    }
    year = ExpandYear(year, yearDigits);
    double fraction = 0.0;
    if (!ReadTime(text, pos, fraction))
        return false;
    // The month is tested before DaysInMonth uses it as an index. dayNumber is written only after
    // all checks have passed.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > DaysInMonth(year, month))
        return false;
    dayNumber = EncodeDayNumber(year, month, day) + fraction;
    return true;
}

} // namespace VortaEval
