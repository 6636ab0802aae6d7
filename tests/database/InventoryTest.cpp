// The rules of the stock-taking counts: one count row per item and stock-taking, no count
// below zero, and the upgrade that brings an older database's counts in line with both.
#include "platform/db/Error.h"
#include "tests/database/Fixture.h"

#include <QDate>

namespace vorta::dbtest {
namespace {

// Counts go in through Ledger, so each one commits by itself and a refused one leaves the earlier
// rows standing.
class InventoryTest : public DatabaseTest
{
protected:
    // A stock-taking document of a new depot.
    int inventory() const
    {
        return ledger().key(QStringLiteral("INSERT INTO INVENTORYLIST (IDDATE, IDDEPOT, IDNO) "
                                           "VALUES ('2024-03-01', ?D, '1') RETURNING IDKEY"),
                            {{QStringLiteral("D"), ledger().depot()}});
    }
    // The quantities are QVariant and not double so that a case can also leave a count null. A
    // refused insert comes out of here as db::Error.
    void count(int list, int item, const QVariant& right, const QVariant& left) const
    {
        ledger().exec(
            QStringLiteral("INSERT INTO INVENTORYDATA (IDINVENTORYLIST, IDCOMMODITYDETAILS, "
                           "QUANTITYRIGHT, QUANTITYLEFT) VALUES (?L, ?I, ?R, ?F)"),
            {{QStringLiteral("L"), list},
             {QStringLiteral("I"), item},
             {QStringLiteral("R"), right},
             {QStringLiteral("F"), left}});
    }
    // Limited to one stock-taking because the database is shared by the suite and keeps the rows
    // of other tests.
    int rows(int list) const
    {
        return ledger().key(
            QStringLiteral("SELECT COUNT(*) FROM INVENTORYDATA WHERE IDINVENTORYLIST = ?L"),
            {{QStringLiteral("L"), list}});
    }
};

TEST_F(InventoryTest, ASecondCountRowOfAnItemIsRefused)
{
    const int list = inventory();
    const int item = ledger().item();
    count(list, item, 5, 0);
    EXPECT_THROW(count(list, item, 7, 0), db::Error);
    EXPECT_EQ(rows(list), 1);
    // The first count must survive as 5: the second one is refused, it does not replace the row
    // with 7.
    EXPECT_EQ(
        ledger().number(
            QStringLiteral("SELECT QUANTITYRIGHT FROM INVENTORYDATA WHERE IDINVENTORYLIST = ?L"),
            {{QStringLiteral("L"), list}}),
        5);
    // The same item in another stock-taking, and another item in this one, are counts of their own.
    count(inventory(), item, 1, 1);
    // Only this insert adds to the list; the one above went into a stock-taking of its own, so the
    // total is 2 and not 3.
    count(list, ledger().item(), 1, 1);
    EXPECT_EQ(rows(list), 2);
}

TEST_F(InventoryTest, CountsBelowZeroAreRefused)
{
    const int list = inventory();
    // Zero and null are accepted, and one negative side is enough for a refusal, whichever side it
    // is.
    const struct
    {
        QVariant right;
        QVariant left;
        bool accepted;
    } cases[] = {
        {0, 0, true},   {2.5, 0, true},    {QVariant(), 3, true},
        {-1, 0, false}, {0, -0.01, false}, {-2, -2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.right.toString().toStdString() + " " + c.left.toString().toStdString());
        // A new item for each case, or the rule of one row per item could refuse the insert and
        // hide what the sign does.
        const int item = ledger().item();
        if (c.accepted) {
            EXPECT_NO_THROW(count(list, item, c.right, c.left));
        } else {
            EXPECT_THROW(count(list, item, c.right, c.left), db::Error);
        }
    }
    // One row for each accepted case; the three refused ones left nothing behind.
    EXPECT_EQ(rows(list), 3);
    // An update cannot take a count below zero either.
    EXPECT_THROW(
        ledger().exec(
            QStringLiteral("UPDATE INVENTORYDATA SET QUANTITYLEFT = -1 WHERE IDINVENTORYLIST = ?L"),
            {{QStringLiteral("L"), list}}),
        db::Error);
}

// Works on the schema the whole suite shares: the constraints dropped here come back only through
// the upgrade script, and the other tests of the suite need them.
TEST_F(InventoryTest, TheUpgradeKeepsTheLastCountAndShowsNegativesAsTheyWereShown)
{
    // Gives 2 when both rules exist and 0 when neither does. Each call reads in a new transaction,
    // so it sees structure changes already committed.
    const auto constraints = [this] {
        return ledger().key(QStringLiteral(
            "SELECT COUNT(*) FROM RDB$RELATION_CONSTRAINTS WHERE RDB$CONSTRAINT_NAME IN "
            "('UQ_INVENTORYDATA_ITEM', 'CHK_INVENTORYDATA_COUNTS')"));
    };
    ASSERT_EQ(constraints(), 2);
    // A database of the previous structure, with what it allowed.
    ledger().exec(
        QStringLiteral("ALTER TABLE INVENTORYDATA DROP CONSTRAINT UQ_INVENTORYDATA_ITEM"));
    ledger().exec(
        QStringLiteral("ALTER TABLE INVENTORYDATA DROP CONSTRAINT CHK_INVENTORYDATA_COUNTS"));
    // Without this check the inserts below could fail on a leftover rule, and the upgrade would
    // have nothing to prove.
    ASSERT_EQ(constraints(), 0);
    const int list = inventory();
    const int twice = ledger().item();
    const int negative = ledger().item();
    count(list, twice, 1, 1);
    count(list, twice, 4, 2);
    // Both sides are negative, one of them a fraction, to show that the sign is dropped and the
    // value is not rounded.
    count(list, negative, -3, -0.5);

    test::TestDatabase::builder().applyFile(connection(),
                                            QStringLiteral("upgrade/030_inventory_counts.sql"));
    EXPECT_EQ(constraints(), 2);
    // Three rows went in; the two of the repeated item have become one.
    EXPECT_EQ(rows(list), 2);
    // A column name cannot be a bound parameter, so it is put into the text. The item has a single
    // row by now, which makes the first row the answer.
    const auto value = [this, list](const char* column, int item) {
        return ledger().number(
            QStringLiteral("SELECT %1 FROM INVENTORYDATA WHERE IDINVENTORYLIST = ?L AND "
                           "IDCOMMODITYDETAILS = ?I")
                .arg(QString::fromLatin1(column)),
            {{QStringLiteral("L"), list}, {QStringLiteral("I"), item}});
    };
    // 4 and 2 are the later row as it stood; adding the two rows up would give 5 and 3.
    EXPECT_EQ(value("QUANTITYRIGHT", twice), 4);
    EXPECT_EQ(value("QUANTITYLEFT", twice), 2);
    EXPECT_EQ(value("QUANTITYRIGHT", negative), 3);
    EXPECT_EQ(value("QUANTITYLEFT", negative), 0.5);
    // Shows that the restored rule works, beyond its name being listed.
    EXPECT_THROW(count(list, twice, 1, 1), db::Error);

    // A database that has the rules already is left as it is.
    EXPECT_NO_THROW(test::TestDatabase::builder().applyFile(
        connection(), QStringLiteral("upgrade/030_inventory_counts.sql")));
    EXPECT_EQ(constraints(), 2);
}

} // namespace
} // namespace vorta::dbtest
