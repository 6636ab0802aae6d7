#pragma once

#include <ctime>

#include <locale.h>

#include <ibase.h>

#include "udf/udf_glob.h"

// Calendar helpers shared by the date entry points and their tests.
namespace TimeFncs {
bool IsLeapYear(int year);
// Week number and the year it belongs to, for a broken-down date (weeks run Sunday to Saturday).
void WeekOfYear(const std::tm& date, int& week, int& weekYear);
// A strftime text of the date in the given locale (names in that locale's own encoding).
char* FormatName(const ISC_TIMESTAMP* d, const char* format, locale_t locale);
} // namespace TimeFncs

UDF_EXPORT ISC_TIMESTAMP* AddMonth(ISC_TIMESTAMP* d, int* n);
UDF_EXPORT ISC_TIMESTAMP* AddYear(ISC_TIMESTAMP* d, int* n);
UDF_EXPORT int AgeInDays(ISC_TIMESTAMP* d1, ISC_TIMESTAMP* d2);
UDF_EXPORT int AgeInMonths(ISC_TIMESTAMP* d1, ISC_TIMESTAMP* d2);
UDF_EXPORT int AgeInWeeks(ISC_TIMESTAMP* d1, ISC_TIMESTAMP* d2);
UDF_EXPORT int AgeInDaysThreshold(ISC_TIMESTAMP* d1, ISC_TIMESTAMP* d2, int* min, int* useMin,
                                  int* max, int* useMax);
UDF_EXPORT int AgeInMonthsThreshold(ISC_TIMESTAMP* d1, ISC_TIMESTAMP* d2, int* min, int* useMin,
                                    int* max, int* useMax);
UDF_EXPORT int AgeInWeeksThreshold(ISC_TIMESTAMP* d1, ISC_TIMESTAMP* d2, int* min, int* useMin,
                                   int* max, int* useMax);
UDF_EXPORT char* CDOWLong(ISC_TIMESTAMP* d);
UDF_EXPORT char* CDOWShort(ISC_TIMESTAMP* d);
UDF_EXPORT char* CMonthLong(ISC_TIMESTAMP* d);
UDF_EXPORT char* CMonthShort(ISC_TIMESTAMP* d);
UDF_EXPORT char* WOY(ISC_TIMESTAMP* d);
UDF_EXPORT int DayOfMonth(ISC_TIMESTAMP* d);
UDF_EXPORT int DayOfWeek(ISC_TIMESTAMP* d);
UDF_EXPORT int DayOfYear(ISC_TIMESTAMP* d);
UDF_EXPORT int Month(ISC_TIMESTAMP* d);
UDF_EXPORT int Quarter(ISC_TIMESTAMP* d);
UDF_EXPORT int WeekOfYear(ISC_TIMESTAMP* d);
UDF_EXPORT int Year(ISC_TIMESTAMP* d);
UDF_EXPORT int YearOfYear(ISC_TIMESTAMP* d);
UDF_EXPORT ISC_TIMESTAMP* MaxDate(ISC_TIMESTAMP* d1, ISC_TIMESTAMP* d2);
UDF_EXPORT ISC_TIMESTAMP* MinDate(ISC_TIMESTAMP* d1, ISC_TIMESTAMP* d2);
UDF_EXPORT ISC_TIMESTAMP* StripDate(ISC_TIMESTAMP* d);
UDF_EXPORT ISC_TIMESTAMP* StripTime(ISC_TIMESTAMP* d);
