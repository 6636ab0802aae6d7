#pragma once

#include <locale.h>

#include "udf/udf_glob.h"

// Number formatting in a given locale, shared by the entry points and their tests.
namespace MathFncs {
char* FormatFixed(double x, int decimals, locale_t locale);
char* FormatMoney(double x, locale_t locale);
} // namespace MathFncs

UDF_EXPORT char* DollarVal(double* x);
UDF_EXPORT char* FixedPoint(double* x, int* n);
UDF_EXPORT double DoubleAbs(double* x);
UDF_EXPORT double RoundFloat(double* x, double* p);
UDF_EXPORT int Truncate(double* x);
UDF_EXPORT int IntegerAbs(int* n);
UDF_EXPORT int Modulo(int* a, int* b);
UDF_EXPORT int IsDivisibleBy(int* a, int* b);
