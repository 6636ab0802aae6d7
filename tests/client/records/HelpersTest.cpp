/*
 * Checks small helper functions with tables of inputs and expected results: rounding, period
 * dates, text replacement, combo box lists and tree paths. They are called as free or static
 * functions, so no data module is created and no database is opened. Only the combo box test first
 * asks for the client application, because Qt widgets need one.
 */
#include "tests/client/data/ClientEnv.h"
#include "client/shell/USystemDM.h"

#include <QComboBox>
#include <QStandardItemModel>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct RoundCase
{
    double value;
    int decimals;
    double expected;
};

// The pair 2.4999998 and 2.49999995 brackets the tolerance: 0.0000002 below the half still rounds
// down to 2, while 0.00000005 below it already counts as a half and gives 3.
TEST(RoundHalfUpTest, HalvesGoAwayFromZeroAndNearHalvesCountAsHalves)
{
    const RoundCase cases[] = {
        {2.345, 2, 2.35},
        {-2.345, 2, -2.35},
        {0.125, 2, 0.13},
        {-0.125, 2, -0.13},
        // Its nearest double lies just below 1.005.
        {1.005, 2, 1.01},
        {-1.005, 2, -1.01},
        {2.4999998, 0, 2},
        {2.49999995, 0, 3},
        {2.5, 0, 3},
        {-2.5, 0, -3},
        {-0.4, 0, 0},
        {1.2344, 3, 1.234},
        {19.999, 2, 20},
        {0, 4, 0},
        {123.45678, 4, 123.4568},
        // Past the 32-bit step the value is still rounded, not wrapped round.
        {30000000.125, 2, 30000000.13},
        {-30000000.125, 2, -30000000.13},
        {5e9, 0, 5e9},
    };
    // EXPECT_DOUBLE_EQ allows a difference of four units in the last place, far too little to hide
    // a wrong last decimal.
    for (const RoundCase& c : cases)
        EXPECT_DOUBLE_EQ(RoundHalfUp(c.value, c.decimals), c.expected)
            << c.value << " to " << c.decimals;
}

// Kind 1 goes a month ahead before it takes the end of the year: 1 December 2003 falls into
// January 2004 and gives 31 December 2004, while 30 November stays in 2003. Kinds other than 0 and
// 1 return the date as it is.
TEST(SetPeriodViewTest, YearStartAndEndOfTheYearAMonthAhead)
{
    struct Case
    {
        int kind;
        QDate date;
        QDate expected;
    };
    const Case cases[] = {
        {0, QDate(2003, 12, 15), QDate(2003, 1, 1)},
        {0, QDate(2024, 2, 29), QDate(2024, 1, 1)},
        {1, QDate(2003, 12, 15), QDate(2004, 12, 31)},
        {1, QDate(2003, 12, 1), QDate(2004, 12, 31)},
        {1, QDate(2003, 11, 15), QDate(2003, 12, 31)},
        {1, QDate(2003, 11, 30), QDate(2003, 12, 31)},
        {1, QDate(2003, 1, 31), QDate(2003, 12, 31)},
        {2, QDate(2003, 6, 7), QDate(2003, 6, 7)},
        {-1, QDate(2003, 6, 7), QDate(2003, 6, 7)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TSystemDM::SetPeriodView(c.kind, c.date), c.expected)
            << c.kind << " " << c.date.toString(Qt::ISODate).toStdString();
}

// In "aaa" each "a" becomes "aa", six letters in all; searching the inserted text again would find
// no end. An empty search text changes nothing, and case matters.
TEST(ReplaceStrTest, EveryOccurrenceOnceAndNothingRescanned)
{
    struct Case
    {
        QString text, search, replace, expected;
    };
    const Case cases[] = {
        {u"Цена USD, сумма USD"_s, u"USD"_s, u"EUR"_s, u"Цена EUR, сумма EUR"_s},
        {u"aaa"_s, u"a"_s, u"aa"_s, u"aaaaaa"_s},
        {u"abab"_s, u"ab"_s, u"b"_s, u"bb"_s},
        {u"aAa"_s, u"a"_s, u"b"_s, u"bAb"_s},
        {u"USDUSD"_s, u"USD"_s, QString(), QString()},
        {u"abc"_s, QString(), u"x"_s, u"abc"_s},
        {u"abc"_s, u"abcd"_s, u"x"_s, u"abc"_s},
        {QString(), u"a"_s, u"b"_s, QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TSystemDM::ReplaceStr(c.text, c.search, c.replace), c.expected)
            << c.text.toStdString() << " / " << c.search.toStdString();
}

QStringList texts(const QComboBox& combo)
{
    QStringList result;
    for (int i = 0; i < combo.count(); ++i)
        result.append(combo.itemText(i));
    return result;
}

QVariantList values(const QComboBox& combo)
{
    QVariantList result;
    for (int i = 0; i < combo.count(); ++i)
        result.append(combo.itemData(i));
    return result;
}

TEST(ComboListsTest, UnitsAndCurrenciesAppendedAfterWhatIsThere)
{
    vorta::test::clientApp();
    const QStringList units = {u"Штука"_s, u"Метр"_s,     u"Метр пог."_s, u"Метр кв."_s,
                               u"Рулон"_s, u"Упаковка"_s, u"Литр"_s};
    const QStringList currencies = {u"UAH"_s, u"USD"_s, u"EUR"_s, u"RUR"_s};

    QComboBox items;
    items.addItem(u"прежний"_s);
    // The list is added behind the existing entry, so the box is cleared before the next kind is
    // tried.
    TSystemDM::SetComboItems(&items, 0);
    EXPECT_EQ(texts(items), QStringList{u"прежний"_s} + units);
    items.clear();
    TSystemDM::SetComboItems(&items, 1);
    EXPECT_EQ(texts(items), currencies);

    struct Case
    {
        int kind;
        QStringList texts;
        bool stored;
    };
    // Kind 2 shows the same currencies as kind 1 but stores no item data, so itemData() gives an
    // invalid QVariant for each entry.
    const Case cases[] = {{0, units, true}, {1, currencies, true}, {2, currencies, false}};
    for (const Case& c : cases) {
        QComboBox combo;
        TSystemDM::SetComboValues(&combo, c.kind);
        EXPECT_EQ(texts(combo), c.texts) << c.kind;
        QVariantList expected;
        for (const QString& text : c.texts)
            expected.append(c.stored ? QVariant(text) : QVariant());
        EXPECT_EQ(values(combo), expected) << c.kind;
    }
}

// The backslash stands only between names, with none after the last: three levels give two of
// them. An invalid index gives an empty path.
TEST(FullPathTest, AncestorsFromTheRootEachFollowedByBackslash)
{
    QStandardItemModel model;
    auto* a = new QStandardItem(u"Отчеты"_s);
    auto* b = new QStandardItem(u"Склад"_s);
    auto* c = new QStandardItem(u"Остатки"_s);
    // appendRow hands the items over to the model, which deletes them.
    model.appendRow(a);
    a->appendRow(b);
    b->appendRow(c);
    EXPECT_EQ(TSystemDM::FullPath(c->index()), u"Отчеты\\Склад\\Остатки"_s);
    EXPECT_EQ(TSystemDM::FullPath(b->index()), u"Отчеты\\Склад"_s);
    EXPECT_EQ(TSystemDM::FullPath(a->index()), u"Отчеты"_s);
    EXPECT_EQ(TSystemDM::FullPath(QModelIndex()), QString());
}

} // namespace
