/*
 * Checks the spelling of money amounts in Ukrainian and Russian words. One table drives both
 * languages through toWords, and a second test probes the limits of the accepted range. An amount
 * outside it gives no value at all, which differs from the empty text expected for zero.
 */
#include "platform/widgets/MoneyString.h"

#include <gtest/gtest.h>

using vorta::widgets::MoneyString;

namespace {

// Amounts count ten-thousandths of a hryvnia: 50000 is 5 hryvnias and 700 is 7 kopecks. Rounding
// to kopecks comes before the split, so 29990, or 2.999, reads as three hryvnias.
struct Case
{
    qint64 tenThousandths;
    const char16_t* ukrainian;
    const char16_t* russian;
};

// Each amount in both languages; the apostrophe is the grave accent the documents print.
const Case kCases[] = {
    {0, u"", u""},
    {700, u"07 коп.", u"07 коп."},
    {50000, u"П`ять грн.", u"Пять грн."},
    {110000, u"Одинадцять грн.", u"Одиннадцать грн."},
    {210000, u"Двадцять одна грн.", u"Двадцать одна грн."},
    {1120000, u"Сто дванадцять грн.", u"Сто двенадцать грн."},
    {10010000, u"Одна тисяча одна грн.", u"Одна тысяча одна грн."},
    {12345600, u"Одна тисяча двісті тридцять чотири грн. 56 коп.",
     u"Одна тысяча двести тридцать четыре грн. 56 коп."},
    {29990, u"Три грн.", u"Три грн."},
    {20000000000LL, u"Два мільйони грн.", u"Два миллиона грн."},
    {10000010000000LL, u"Один мільярд одна тисяча грн.", u"Один миллиард одна тысяча грн."},
    {-50000, u"Мінус п`ять грн.", u"Минус пять грн."},
    {4000000, u"Чотиристо грн.", u"Четыреста грн."},
    {55000000, u"П`ять тисяч п`ятсот грн.", u"Пять тысяч пятьсот грн."},
    {49, u"", u""},               // 0.0049 rounds to no hundredths
    {50, u"01 коп.", u"01 коп."}, // half a hundredth rounds away from zero
    {-50, u"Мінус 01 коп.", u"Минус 01 коп."},
    {9999999999999999LL, nullptr, nullptr}, // 999 999 999 999.9999 carries to 10^12
};

TEST(MoneyStringTest, AmountsInBothLanguages)
{
    for (const Case& c : kCases) {
        const auto ua = MoneyString::toWords(c.tenThousandths, MoneyString::Language::Ukrainian);
        const auto ru = MoneyString::toWords(c.tenThousandths, MoneyString::Language::Russian);
        // Null marks an amount that both languages must refuse; u"" still expects a value.
        if (!c.ukrainian) {
            EXPECT_FALSE(ua.has_value()) << c.tenThousandths;
            EXPECT_FALSE(ru.has_value()) << c.tenThousandths;
            continue;
        }
        ASSERT_TRUE(ua && ru) << c.tenThousandths;
        EXPECT_EQ(*ua, QString::fromUtf16(c.ukrainian)) << c.tenThousandths;
        EXPECT_EQ(*ru, QString::fromUtf16(c.russian)) << c.tenThousandths;
    }
}

TEST(MoneyStringTest, TrillionAndBeyondAreOutOfRange)
{
    // This is 10^16, which fits a qint64. The type's minimum is tried as well because its negation
    // does not fit, so a plain sign change would overflow.
    const qint64 trillion = 1'000'000'000'000LL * 10000;
    for (qint64 amount : {trillion, -trillion, std::numeric_limits<qint64>::max(),
                          std::numeric_limits<qint64>::min()})
        EXPECT_FALSE(MoneyString::toWords(amount, MoneyString::Language::Russian)) << amount;
    EXPECT_EQ(MoneyString::outOfRangeMessage(), u"Сумма вне допустимого диапазона");
    // 999 999 999 999 hryvnias is the largest whole amount accepted.
    EXPECT_TRUE(MoneyString::toWords(trillion - 10000, MoneyString::Language::Ukrainian));
}

} // namespace
