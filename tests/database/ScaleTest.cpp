// Benchmark-sized data loaded set by set must leave the database as the booking triggers would
// have: every line with its stock row, totals equal to their lines, no stock short.

#include "platform/db/Error.h"
#include "tests/database/Fixture.h"
#include "tests/database/Invariants.h"

namespace vorta::dbtest {
namespace {

class ScaleTest : public DatabaseTest
{
};

TEST_F(ScaleTest, BulkDataKeepsTheBookkeepingInStep)
{
    const Ledger l = ledger();
    const int items = l.key(QStringLiteral("SELECT COUNT(*) FROM COMMODITYDETAILS"));
    const int journal = l.key(QStringLiteral("SELECT COUNT(*) FROM DEALERSHIP_LOG"));
    // 150 items: one full batch of 100 and a part one.
    test::TestDatabase::builder().addScaleData(connection(), 150);
    EXPECT_EQ(l.key(QStringLiteral("SELECT COUNT(*) FROM COMMODITYDETAILS")) - items, 150);
    EXPECT_EQ(l.key(QStringLiteral("SELECT COUNT(*) FROM REMAINDER")), 1500);
    EXPECT_EQ(l.key(QStringLiteral("SELECT COUNT(*) FROM INVOICE01")), 2);
    EXPECT_EQ(l.key(QStringLiteral("SELECT COUNT(*) FROM INVOICE04")), 18);
    EXPECT_EQ(l.key(QStringLiteral("SELECT COUNT(*) FROM DEALERSHIP04")), 1350);
    // Each item keeps 55 of its 100 after its nine sales.
    EXPECT_EQ(l.key(QStringLiteral("SELECT COUNT(*) FROM (SELECT IDCOMMODITYDETAILS FROM REMAINDER "
                                   "GROUP BY IDCOMMODITYDETAILS HAVING SUM(QUANTITY) = 55)")),
              150);
    EXPECT_EQ(l.key(QStringLiteral("SELECT COUNT(*) FROM DEALERSHIP_LOG")) - journal, 1);
    expectBookkeepingInStep(l);
    // The triggers are back at work for the next booking.
    const int depot = l.depot();
    const int item = l.item();
    l.receipt(depot, item, QDate::currentDate(), 3);
    EXPECT_THROW(l.writeOff(depot, item, QDate::currentDate(), 4), db::Error);
    expectBookkeepingInStep(l);
}

} // namespace
} // namespace vorta::dbtest
