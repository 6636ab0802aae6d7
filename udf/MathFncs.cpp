#include "udf/MathFncs.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <monetary.h>

#include "udf/Common.h"

namespace {

// Decimals beyond this carry no information for a double and only make the text huge.
constexpr int MaxDecimals = 128;

// Truncates towards zero into the 32-bit range; values outside it are held at its ends.
int TruncateToInt(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= 2147483647.0)
        return INT_MAX;
    if (v <= -2147483648.0)
        return INT_MIN;
    return static_cast<int>(v);
}

// The remainder with the sign of a; b = -1 would trap on INT_MIN, and its remainder is 0.
int Remainder(int a, int b)
{
    return b == -1 ? 0 : a % b;
}

} // namespace

namespace MathFncs {

char* FormatFixed(double x, int decimals, locale_t locale)
{
    decimals = decimals < 0 ? 0 : (decimals > MaxDecimals ? MaxDecimals : decimals);
    char text[512];
    // printf takes the decimal separator from the thread's locale: switch this thread only.
    const locale_t previous = uselocale(locale);
    const int length = std::snprintf(text, sizeof text, "%.*f", decimals, x);
    uselocale(previous);
    if (length < 0)
        return ReturnString("");
    return ReturnString(text, static_cast<std::size_t>(length) < sizeof text
                                  ? static_cast<std::size_t>(length)
                                  : sizeof text - 1);
}

char* FormatMoney(double x, locale_t locale)
{
    char text[512];
    const ssize_t length = strfmon_l(text, sizeof text, locale, "%.2n", x);
    if (length < 0)
        return ReturnString("");
    return ReturnString(text, static_cast<std::size_t>(length));
}

} // namespace MathFncs

char* DollarVal(double* x)
{
    return UdfGuard(EmptyResult(), [&] { return MathFncs::FormatMoney(*x, RegionalLocale()); });
}

char* FixedPoint(double* x, int* n)
{
    return UdfGuard(EmptyResult(), [&] { return MathFncs::FormatFixed(*x, *n, RegionalLocale()); });
}

double DoubleAbs(double* x)
{
    return std::fabs(*x);
}

double RoundFloat(double* x, double* p)
{
    const double f = std::pow(10.0, *p);
    if (f == 0.0)
        return 0.0;
    const double v = *x * f;
    if (!std::isfinite(v))
        return *x;
    const double biased = v >= 0 ? v + 0.5000001 : v - 0.5000001;
    // Within the 32-bit range through an integer, as the rounding rule is defined; beyond it
    // the same rounding in floating point instead of an overflow.
    if (std::fabs(biased) < 2147483648.0)
        return static_cast<int>(biased) / f;
    return std::trunc(biased) / f;
}

int Truncate(double* x)
{
    return TruncateToInt(*x);
}

int IntegerAbs(int* n)
{
    // The absolute value of the most negative integer does not exist: the nearest one does.
    if (*n == INT_MIN)
        return INT_MAX;
    return *n < 0 ? -*n : *n;
}

int Modulo(int* a, int* b)
{
    if (*b == 0)
        return 0;
    return Remainder(*a, *b);
}

int IsDivisibleBy(int* a, int* b)
{
    if (*b == 0)
        return 0;
    if (*a == 0)
        return 1;
    return Remainder(*a, *b) == 0 ? 1 : 0;
}
