#pragma once

#include <cstdint>
#include <string>

// Calendar arithmetic on the evaluator's day numbers: whole days since 30 December 1899, the
// fraction of a day for the time.
namespace VortaEval {

// Day number of a valid calendar date (year 1..9999, month 1..12, day 1..days of month).
double EncodeDayNumber(int year, int month, int day);
// Calendar date of a day number; false when it lies outside years 1..9999.
bool DecodeDayNumber(double dayNumber, int& year, int& month, int& day);
int DaysInMonth(int year, int month);

enum class TMoveResult { Ok, OutOfRange };
// Moves a date by whole months, keeping the time of day; a day that the target month lacks
// becomes its last day.
TMoveResult MoveByMonths(double& dayNumber, std::int64_t months);

// The short date format of the server's regional settings: order of day, month and year and
// the separator between them.
struct TShortDateFormat
{
    enum Order { DMY, MDY, YMD } order = MDY;
    char separator = '/';

    // Read once from the environment's time locale (LC_ALL, LC_TIME, LANG).
    static const TShortDateFormat& Server();
    static TShortDateFormat FromPattern(const std::string& pattern);
};

// Converts a date text such as "31.01.2002" or "31.01.2002 10:30" by the given format; false
// when the text is not a valid date.
bool StrToDayNumber(const std::string& text, const TShortDateFormat& format, double& dayNumber);

} // namespace VortaEval
