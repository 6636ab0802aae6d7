/*
 * Checks that numbers and dates are turned into display text by mask and locale. Each case runs
 * one mask over a value under an explicitly built Russian locale, so the expected separators and
 * month names do not depend on the machine's default locale.
 */
#include "platform/db/Format.h"

#include <gtest/gtest.h>

namespace vorta::db {
namespace {

TEST(Format, NumberMasksRoundExactlyAndUseTheLocale)
{
    const QLocale ru(QLocale::Russian, QLocale::Russia);
    // Taken from the locale because the kind of no-break space used for grouping depends on Qt's
    // locale data.
    const QString nbsp = ru.groupSeparator();
    // Semicolons split a mask into positive, negative and zero sections. A value that rounds to
    // zero loses its minus sign (-0.004 gives 0,00), a lone # shows nothing for zero, and an empty
    // mask keeps the decimal's own scale.
    const struct
    {
        const char* mask;
        const char* value;
        QString expected;
    } cases[] = {
        {"###,##0.00", "1234567.891",
         QStringLiteral("1") + nbsp + QStringLiteral("234") + nbsp + QStringLiteral("567,89")},
        {"###,##0.00", "0.005", QStringLiteral("0,01")},
        {"###,##0.00", "-0.004", QStringLiteral("0,00")},
        {"#,##0.00", "-1234.5", QStringLiteral("-1") + nbsp + QStringLiteral("234,50")},
        {"0.00", "1234.5", QStringLiteral("1234,50")},
        {"0.###", "2.5", QStringLiteral("2,5")},
        {"0.###", "2", QStringLiteral("2")},
        {"#", "0", QString()},
        {"0.00;(0.00);'-'", "-3.333", QStringLiteral("(3,33)")},
        {"0.00;(0.00);'-'", "0", QStringLiteral("-")},
        {"0.00 'грн'", "7", QStringLiteral("7,00 грн")},
        {"###,##0.00000", "27.12345678", QStringLiteral("27,12346")},
        {"", "12.50", QStringLiteral("12,50")},
    };
    for (const auto& c : cases) {
        const Decimal d = *Decimal::fromString(QString::fromUtf8(c.value));
        EXPECT_EQ(format::formatNumber(QString::fromUtf8(c.mask), d, ru), c.expected)
            << c.mask << " " << c.value;
    }
    // A double takes its decimal text first: 2.675 is below 2.675 in binary, but shows 2,68.
    EXPECT_EQ(format::formatNumber(QStringLiteral("0.00"), 2.675, ru), QStringLiteral("2,68"));
}

TEST(Format, DateMasks)
{
    const QLocale ru(QLocale::Russian, QLocale::Russia);
    // One-digit day, month, hour, minute and second make padding visible: dd gives 07 where d
    // gives 7.
    const QDateTime dt(QDate(2004, 3, 7), QTime(9, 5, 3, 40));
    // The meaning of mm depends on its place: after h it is minutes (9:05), otherwise the month. A
    // slash comes out as the locale's dot, and quoted text is copied literally.
    const struct
    {
        const char* mask;
        const char* expected;
    } cases[] = {
        {"dd.mm.yyyy", "07.03.2004"},
        {"d.m.yy", "7.3.04"},
        {"dd/mm/yyyy", "07.03.2004"},
        {"hh:nn:ss", "09:05:03"},
        {"h:mm", "9:05"},
        {"dd.mm.yyyy hh:nn", "07.03.2004 09:05"},
        {"yyyy-mm-dd'T'hh", "2004-03-07T09"},
        {"zzz", "040"},
        {"mmmm yyyy", "март 2004"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(format::formatDateTime(QString::fromUtf8(c.mask), dt, ru),
                  QString::fromUtf8(c.expected))
            << c.mask;
}

} // namespace
} // namespace vorta::db
