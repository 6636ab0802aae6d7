/*
 * Checks that RowStore returns each cell as it was written, whether it packs the value or keeps it
 * aside, and that this holds over many rows. A store is first given its columns by reset, then
 * rows by appendRow, and then cells are set and read by row and column. Cells that were not
 * written, or were overwritten with null, read as an invalid QVariant.
 */
#include "platform/db/RowStore.h"

#include "platform/db/Decimal.h"

#include <QDate>
#include <QDateTime>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <limits>

namespace vorta::db {
namespace {

// What is read back is what was written: the same type and value, whether the cell keeps it
// packed or (another type, another scale, an odd value) aside.
TEST(RowStore, EveryValueReadsBackAsItWasWritten)
{
    // A value is packed only if the column's form can restore it exactly. Decimal(15, 1) is 1.5,
    // and in a column of scale 2 it would come back as 1.50, so it is kept aside. So are a UTC
    // time, whose zone would be lost, and a null string, which must not turn into the packed empty
    // one.
    const struct
    {
        FieldType type;
        int scale;
        QVariant value;
        bool packed;
    } cases[] = {
        {FieldType::Integer, 0, std::numeric_limits<int>::min(), true},
        {FieldType::Integer, 0, QVariant(qlonglong(5)), false},
        {FieldType::BigInt, 0, std::numeric_limits<qlonglong>::max(), true},
        {FieldType::Decimal, 2, QVariant::fromValue(Decimal(-999999999999999LL, 2)), true},
        {FieldType::Decimal, 2, QVariant::fromValue(Decimal(15, 1)), false},
        {FieldType::Decimal, 4, QVariant::fromValue(Decimal(std::numeric_limits<qint64>::min(), 4)),
         true},
        {FieldType::Double, 0, -0.1, true},
        {FieldType::Date, 0, QDate(1, 1, 1), true},
        {FieldType::Date, 0, QDate(9999, 12, 31), true},
        {FieldType::Date, 0, QDate(), false},
        {FieldType::Time, 0, QTime(23, 59, 59, 999), true},
        {FieldType::DateTime, 0, QDateTime(QDate(1, 1, 1), QTime(0, 0)), true},
        {FieldType::DateTime, 0, QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999)), true},
        {FieldType::DateTime, 0, QDateTime(QDate(2024, 5, 1), QTime(10, 0), QTimeZone::utc()),
         false},
        {FieldType::Boolean, 0, false, true},
        {FieldType::String, 0, QStringLiteral("Ёё Її Єє Ґґ"), true},
        {FieldType::String, 0, QString(QLatin1String("")), true},
        {FieldType::String, 0, QString(), false},
        {FieldType::String, 0, QString(70000, QChar(0x0416)), true},
        {FieldType::FixedChar, 0, 12, false},
        {FieldType::Blob, 0, QByteArray("\0\xff", 2), false},
        {FieldType::Memo, 0, QStringLiteral("Текст"), false},
    };
    for (const auto& c : cases) {
        RowStore store;
        store.reset({RowStore::columnFor(c.type, c.scale, true)});
        // This row is left unwritten, to show that a write to its neighbour does not reach it.
        const int empty = store.appendRow();
        const int row = store.appendRow();
        store.setValue(row, 0, c.value);
        const QVariant got = store.value(row, 0);
        const std::string what = c.value.toString().left(40).toStdString();
        // Types are compared separately because QVariant equality converts between numbers: an int
        // 5 equals a qlonglong 5.
        EXPECT_EQ(got.metaType(), c.value.metaType()) << what;
        EXPECT_EQ(got, c.value) << what;
        EXPECT_EQ(store.isPacked(row, 0), c.packed) << what;
        EXPECT_FALSE(store.value(empty, 0).isValid()) << what;
        // A null written over it reads as null again.
        store.setValue(row, 0, QVariant());
        EXPECT_FALSE(store.value(row, 0).isValid()) << what;
    }
}

TEST(RowStore, RowsAcrossBlocksKeepTheirTexts)
{
    RowStore store;
    store.reset({RowStore::columnFor(FieldType::Integer, 0, true),
                 RowStore::columnFor(FieldType::String, 0, true)});
    for (int i = 0; i < 10000; ++i) {
        const int row = store.appendRow();
        store.setValue(row, 0, i);
        if (i % 7 != 0)
            store.setValue(row, 1, QStringLiteral("Товар %1").arg(i));
    }
    // Row 4097 already has a text, as 4097 % 7 is 2, so this replaces a longer one.
    store.setValue(4097, 1, QStringLiteral("Заменён"));
    // The rows lie at both ends and around 4096. Rows 0 and 4095 are multiples of 7 and so have no
    // text, next to 1 and 4096, which do.
    for (int i : {0, 1, 4095, 4096, 4097, 9999}) {
        EXPECT_EQ(store.value(i, 0).toInt(), i);
        const QVariant text = store.value(i, 1);
        if (i == 4097)
            EXPECT_EQ(text.toString(), QStringLiteral("Заменён"));
        else if (i % 7 == 0)
            EXPECT_FALSE(text.isValid()) << i;
        else
            EXPECT_EQ(text.toString(), QStringLiteral("Товар %1").arg(i));
    }
}

} // namespace
} // namespace vorta::db
