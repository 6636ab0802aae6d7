/*
 * Checks the number functions of udf/MathFncs.h, mostly at the edges: zero divisors, the ends of
 * the 32-bit range, infinities, NaN and rounding ties. The arithmetic tests pass pointers to local
 * copies of table rows. The formatting tests call FormatFixed and FormatMoney with a chosen
 * locale, then the entry points FixedPoint and DollarVal, which take the locale from the
 * environment.
 */
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <limits>

#include <gtest/gtest.h>
#include <locale.h>

#include "udf/MathFncs.h"

namespace {

struct IntPairCase
{
    int a;
    int b;
    int modulo;
    int divisible;
};

// The remainder takes the sign of a, so -7 mod 2 is -1, and a zero divisor gives 0 from both
// functions. INT_MIN with -1 needs its own handling: the quotient does not fit an int, which makes
// the plain C++ operation undefined.
TEST(Numbers, ModuloAndIsDivisibleBy)
{
    const IntPairCase cases[] = {
        {-7, 2, -1, 0},
        {7, 2, 1, 0},
        {7, -2, 1, 0},
        {7, 0, 0, 0},
        {6, 3, 0, 1},
        {-6, 3, 0, 1},
        {0, 5, 0, 1},
        {5, 0, 0, 0},
        {0, 0, 0, 0},
        {INT_MIN, -1, 0, 1},
        {INT_MAX, -1, 0, 1},
        {-1, -1, 0, 1},
        {INT_MIN, 2, 0, 1},
        {INT_MIN, INT_MAX, -1, 0},
        {INT_MAX, INT_MIN, INT_MAX, 0},
        {INT_MIN, INT_MIN, 0, 1},
    };
    for (const IntPairCase& c : cases) {
        int a = c.a;
        int b = c.b;
        EXPECT_EQ(Modulo(&a, &b), c.modulo) << a << " mod " << b;
        EXPECT_EQ(IsDivisibleBy(&a, &b), c.divisible) << a << " by " << b;
    }
}

TEST(Numbers, AbsoluteValues)
{
    // INT_MIN has no positive counterpart in an int, so INT_MAX stands in for it.
    const int ints[][2] = {
        {5, 5}, {-5, 5}, {0, 0}, {INT_MAX, INT_MAX}, {-INT_MAX, INT_MAX}, {INT_MIN, INT_MAX}};
    for (const auto& c : ints) {
        int n = c[0];
        EXPECT_EQ(IntegerAbs(&n), c[1]) << c[0];
    }
    // -0.0 compares equal to 0.0, so that row does not check the sign of the zero.
    const double doubles[][2] = {{-2.5, 2.5}, {2.5, 2.5}, {-0.0, 0.0}, {-1e308, 1e308}};
    for (const auto& c : doubles) {
        double x = c[0];
        EXPECT_EQ(DoubleAbs(&x), c[1]) << c[0];
    }
    double inf = -std::numeric_limits<double>::infinity();
    EXPECT_EQ(DoubleAbs(&inf), std::numeric_limits<double>::infinity());
}

// Converting a double outside the int range is undefined in C++, so such values must be held to
// the nearest end first, and NaN gives 0. -2147483648.9 still fits once its fraction is dropped.
TEST(Numbers, TruncateTowardsZeroWithinThe32BitRange)
{
    const struct
    {
        double x;
        int expected;
    } cases[] = {
        {-3.9, -3},
        {3.9, 3},
        {0.0, 0},
        {-0.5, 0},
        {2147483647.9, INT_MAX},
        {-2147483648.9, INT_MIN},
        {1e20, INT_MAX},
        {-1e20, INT_MIN},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {std::numeric_limits<double>::infinity(), INT_MAX},
    };
    for (const auto& c : cases) {
        double x = c.x;
        EXPECT_EQ(Truncate(&x), c.expected) << c.x;
    }
}

// p is the number of decimals, and a negative p rounds left of the point: 1250 at -2 becomes 12.5,
// then 13, then 1300. The bias lifts values just short of a half, so 0.4999999 gives 1 but
// 0.4999998 gives 0. A fractional p also works: 9.99 times 10^0.5 is about 31.59, rounded to 32
// and divided back to 10.1193.
TEST(Numbers, RoundFloatHalfAwayFromZeroWithItsBias)
{
    const struct
    {
        double x;
        double p;
        double expected;
    } cases[] = {
        {2.675, 2, 2.68},
        {-2.5, 0, -3},
        {2.5, 0, 3},
        {1234.5, -2, 1200},
        {1250, -2, 1300},
        {-1250, -2, -1300},
        {0.4999998, 0, 0},
        {0.4999999, 0, 1},
        {1.005, 2, 1.01},
        {-1.005, 2, -1.01},
        {123.456, 1, 123.5},
        {0, 3, 0},
        {9.99, 0.5, 10.1192885},
        // Beyond the 32-bit step the same rounding is done in floating point.
        {12345678901.7, 0, 12345678902},
        {-3e9, 0, -3e9},
        {2.5, -400, 0},
        {2.5, 400, 2.5},
    };
    for (const auto& c : cases) {
        double x = c.x;
        double p = c.p;
        // The tolerance grows with the expected value but never falls below 1e-6, so results near
        // zero are not held to an exact match.
        EXPECT_NEAR(RoundFloat(&x, &p), c.expected, 1e-6 * std::fmax(1.0, std::fabs(c.expected)))
            << c.x << " to " << c.p;
    }
}

// Owns the locale it opens and frees it at the end of the scope. The locale is null when the
// system lacks that name, so a test must check it before use.
struct LocaleHolder
{
    explicit LocaleHolder(const char* name)
        : locale(newlocale(LC_ALL_MASK, name, static_cast<locale_t>(nullptr)))
    {
    }
    ~LocaleHolder()
    {
        if (locale != static_cast<locale_t>(nullptr))
            freelocale(locale);
    }
    locale_t locale;
};

TEST(Numbers, FixedPointFollowsTheDecimalSeparator)
{
    LocaleHolder c("C");
    LocaleHolder ru("ru_RU.UTF-8");
    ASSERT_NE(ru.locale, static_cast<locale_t>(nullptr));
    // A negative n counts as 0. 2.5 is an exact tie and goes to the even 2, whereas the double
    // nearest to 0.005 lies slightly above it and rounds up to 0.01.
    const struct
    {
        double x;
        int n;
        const char* inC;
        const char* inRussian;
    } cases[] = {
        {3.14159, 2, "3.14", "3,14"},
        {1234567.5, 1, "1234567.5", "1234567,5"},
        {-0.005, 2, "-0.01", "-0,01"},
        {2.5, 0, "2", "2"},
        {7, -3, "7", "7"},
        {1, 3, "1.000", "1,000"},
    };
    for (const auto& k : cases) {
        EXPECT_STREQ(MathFncs::FormatFixed(k.x, k.n, c.locale), k.inC) << k.x;
        EXPECT_STREQ(MathFncs::FormatFixed(k.x, k.n, ru.locale), k.inRussian) << k.x;
    }
    // A huge count of decimals is held to a bounded text, not a crash.
    EXPECT_LT(std::strlen(MathFncs::FormatFixed(-1e308, INT_MAX, c.locale)), 512u);
    // The entry point uses the environment's locale: Russian under the test environment.
    double x = 3.14159;
    int n = 2;
    EXPECT_STREQ(FixedPoint(&x, &n), "3,14");
}

TEST(Numbers, DollarValIsMoneyInTheRegionalFormat)
{
    LocaleHolder us("en_US.UTF-8");
    LocaleHolder ru("ru_RU.UTF-8");
    ASSERT_NE(ru.locale, static_cast<locale_t>(nullptr));
    // The US locale is optional and its checks are skipped without it; the Russian one is
    // required.
    if (us.locale != static_cast<locale_t>(nullptr)) {
        EXPECT_STREQ(MathFncs::FormatMoney(1234.5, us.locale), "$1,234.50");
        EXPECT_STREQ(MathFncs::FormatMoney(-1234.567, us.locale), "-$1,234.57");
    }
    // Russian money: a non-breaking thousands separator, a decimal comma, the rouble sign after.
    const std::string russian = MathFncs::FormatMoney(1234.5, ru.locale);
    // Only the digits and separators are searched for, which leaves the spelling of the currency
    // sign open.
    EXPECT_NE(russian.find("1\u202f234,50"), std::string::npos) << russian;
    double x = 1234.5;
    // russian is a copy, so this call cannot overwrite the text it is compared with.
    EXPECT_EQ(std::string(DollarVal(&x)), russian);
}

} // namespace
