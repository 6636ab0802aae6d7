/*
 * Checks a fixed-point decimal type: parsing, rescaling with rounding, conversion from double,
 * arithmetic across scales and use inside a QVariant. The tables compare the resulting text, so
 * trailing zeros count as part of the result.
 */
#include "platform/db/Decimal.h"

#include "platform/db/Error.h"

#include <gtest/gtest.h>

namespace vorta::db {
namespace {

TEST(Decimal, TextRoundTripsAndRescales)
{
    // Halves round away from zero on both sides, and a comma is read as the decimal point. At
    // scale 2 the largest accepted amount is 92233720368547758.07, whose unscaled
    // 9223372036854775807 is the qint64 maximum; one hundredth more is refused.
    const struct
    {
        const char* text;
        int scale;
        const char* expected; // nullptr: refused
    } cases[] = {
        {"12.5", 2, "12.50"},
        {"-0.05", 2, "-0.05"},
        {"12,345", 2, "12.35"},
        {"-12.345", 2, "-12.35"},
        {"0.004", 2, "0.00"},
        {" 7 ", 0, "7"},
        {"+3", 1, "3.0"},
        {"92233720368547758.07", 2, "92233720368547758.07"},
        {"92233720368547758.08", 2, nullptr},
        {"1.2.3", 2, nullptr},
        {"abc", 2, nullptr},
        {"", 2, nullptr},
        {"-", 2, nullptr},
    };
    for (const auto& c : cases) {
        const auto d = Decimal::fromString(QString::fromUtf8(c.text));
        // Failing to parse and failing to rescale both end as an empty optional, so a nullptr case
        // accepts either.
        const auto r = d ? d->rescaled(c.scale) : std::nullopt;
        if (!c.expected) {
            EXPECT_FALSE(r.has_value()) << c.text;
            continue;
        }
        ASSERT_TRUE(r.has_value()) << c.text;
        EXPECT_EQ(r->toString(), QString::fromUtf8(c.expected)) << c.text;
    }
}

TEST(Decimal, DoublesRoundAsTheirDecimalText)
{
    // 0.285 is 0.28499999999999998 in binary; times 100 it would round down.
    const struct
    {
        double value;
        int scale;
        const char* expected;
    } cases[] = {{0.285, 2, "0.29"},
                 {1.005, 2, "1.01"},
                 {-2.675, 2, "-2.68"},
                 {0.1 + 0.2, 2, "0.30"},
                 {1e15, 2, "1000000000000000.00"},
                 {123.456, 0, "123"}};
    for (const auto& c : cases)
        EXPECT_EQ(Decimal::fromDouble(c.value, c.scale)->toString(), QString::fromUtf8(c.expected))
            << c.value;
}

TEST(Decimal, ComparesAcrossScalesAndConvertsInVariants)
{
    EXPECT_EQ(Decimal(150, 2), Decimal(15, 1));
    EXPECT_LT(Decimal(-1, 2), Decimal(0, 0));
    // Ten tenths equal 100 hundredths; adding 5 gives 105 at the finer scale, 2.
    EXPECT_EQ((Decimal(10, 1) + Decimal(5, 2)).toString(), QStringLiteral("1.05"));
    EXPECT_THROW(Decimal(std::numeric_limits<qint64>::max(), 0) + Decimal(1, 0), Error);

    // QVariant can convert a custom type to double or text only once converters are registered, so
    // this precedes the conversions below.
    Decimal::registerMetaType();
    const QVariant v = QVariant::fromValue(Decimal(123456, 2));
    EXPECT_DOUBLE_EQ(v.toDouble(), 1234.56);
    EXPECT_EQ(v.toString(), QStringLiteral("1234.56"));
    EXPECT_EQ(v, QVariant::fromValue(Decimal(1234560, 3)));
}

} // namespace
} // namespace vorta::db
