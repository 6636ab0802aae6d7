// Two clients creating sale documents at once through the stock-locking transaction, on the
// private server: the second waits for the first, both succeed in turn, stock never goes
// negative; and what an ordinary third client meets meanwhile.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/database/Ledger.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestServer.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

namespace vorta::dbtest {
namespace {

constexpr long kLockConflict = 335544345; // isc_lock_conflict
constexpr long kUserException = 335544517; // isc_except

const QStringList kLockTrans{QStringLiteral("consistency"), QStringLiteral("lock_write=REMAINDER"),
                             QStringLiteral("exclusive")};

int createSale(db::Database& db, db::Transaction& tr, int order, int customer, int depot)
{
    db::Query q(db, tr);
    q.setSql(QStringLiteral("execute procedure SP_CreateSaleInvoice ?FIDOrderList, ?FIDCustomer, ?FIDDepot, "
                            "?FIDDate, ?FIDCurrency, ?FIDNo, ?FBackLog"));
    q.setParam(QStringLiteral("FIDOrderList"), order);
    q.setParam(QStringLiteral("FIDCustomer"), customer);
    q.setParam(QStringLiteral("FIDDepot"), depot);
    q.setParam(QStringLiteral("FIDDate"), QDate::currentDate());
    q.setParam(QStringLiteral("FIDCurrency"), QStringLiteral("USD"));
    q.setParam(QStringLiteral("FIDNo"), QString());
    q.setParam(QStringLiteral("FBackLog"), 0);
    q.exec();
    const int key = q.next() ? q.value(0).toInt() : 0;
    q.close();
    return key;
}

TEST(LockTest, SaleCreationsAreSerialisedByTheStockLock)
{
    test::TestServer server;
    test::TestDatabase database(server, test::TestDatabase::Content::Schema);
    auto setup = database.connect();
    const Ledger l(*setup);
    const int depot = l.depot();
    const int item = l.item();
    const int customer = l.customer();
    const int receiptLine = l.receipt(depot, item, QDate::currentDate(), 10);
    int orders[2];
    for (int& o : orders) {
        o = l.key(QStringLiteral("INSERT INTO ORDERLIST (IDDATE, IDCUSTOMER, IDCURRENCY) VALUES (CURRENT_DATE, ?C, 'USD') RETURNING IDKEY"),
                  {{QStringLiteral("C"), customer}});
        l.exec(QStringLiteral("INSERT INTO ORDERCONTENT (IDORDERLIST, IDCOMMODITYDETAILS, IDCOLOR, PRICESALE, QUANTITY) "
                              "VALUES (?O, ?I, 0, 15, 6)"),
               {{QStringLiteral("O"), o}, {QStringLiteral("I"), item}});
    }

    auto first = database.connect();
    auto second = database.connect();
    auto third = database.connect();
    db::Transaction lock1(*first, kLockTrans);
    lock1.start();
    const int invoice1 = createSale(*first, lock1, orders[0], customer, depot);
    ASSERT_GT(invoice1, 0);

    // Meanwhile an ordinary write transaction ("nowait") of a third client. The creating
    // transaction is of the consistency kind: every table it has read or written stays locked
    // against other writers until it ends, and REMAINDER is reserved. Readers are not held up.
    struct Probe
    {
        const char* sql;
        bool conflicts;
    };
    const Probe probes[] = {
        {"SELECT COUNT(*) FROM REMAINDER", false},
        {"SELECT COUNT(*) FROM INVOICE04", false},
        {"UPDATE ORDERLIST SET ISMONEYPAY = ISMONEYPAY", true},          // the order it issued
        {"UPDATE OPTIONS SET TEXT = TEXT", true},                        // the switches it read
        {"UPDATE COMMODITYDETAILS SET TEXT = TEXT", true},               // factors, journal texts
        {"INSERT INTO DEPOT (TEXT) VALUES ('Новый')", true},             // journal texts
        {"UPDATE CUSTOMER SET CITY = CITY", false},                      // not read with OP13 off
        {"INSERT INTO SUPPLIER (TEXT) VALUES ('Новый')", false},         // not touched at all
    };
    for (const Probe& p : probes) {
        db::Transaction write(*third, {QStringLiteral("write"), QStringLiteral("nowait"),
                                       QStringLiteral("rec_version"), QStringLiteral("read_committed")});
        db::Query q(*third, write);
        q.setSql(QString::fromUtf8(p.sql));
        try {
            q.exec();
            while (q.next()) {
            }
            q.close();
            EXPECT_FALSE(p.conflicts) << p.sql << ": went through";
        } catch (const db::Error& e) {
            EXPECT_TRUE(p.conflicts) << p.sql << ": " << e.what();
            EXPECT_EQ(e.errorCode(), kLockConflict) << p.sql << ": " << e.what();
        }
        write.rollback();
    }
    // Booking a document line needs REMAINDER and is refused at once, while the line's own
    // document table is free: the lock conflict reaches the user as the stock conflict message
    // naming the item and depot, never as the server's English text.
    {
        db::Transaction write(*third, {QStringLiteral("write"), QStringLiteral("nowait"),
                                       QStringLiteral("rec_version"), QStringLiteral("read_committed")});
        db::Query q(*third, write);
        q.setSql(QStringLiteral("INSERT INTO INVOICE02 (IDDATE, IDDEPOT) VALUES (CURRENT_DATE, ?D) RETURNING IDKEY"));
        q.setParam(QStringLiteral("D"), depot);
        q.exec();
        ASSERT_TRUE(q.next());
        const int writeOff = q.value(0).toInt();
        q.close();
        q.setSql(QStringLiteral("INSERT INTO DEALERSHIP02 (IDINVOICE02, IDCOMMODITYDETAILS, IDCOLOR, PRICEOWNER, QUANTITY) "
                                "VALUES (?W, ?I, 0, 10, 1)"));
        q.setParam(QStringLiteral("W"), writeOff);
        q.setParam(QStringLiteral("I"), item);
        try {
            q.exec();
            ADD_FAILURE() << "a stock booking went through while the stock table was reserved";
        } catch (const db::Error& e) {
            EXPECT_EQ(e.errorCode(), kUserException) << e.what();
            EXPECT_TRUE(e.message().contains(QStringLiteral("Остаток товара изменен другим пользователем. Повторите операцию. "
                                                            "Товар: (K-1) Наименование; склад: Склад.")))
                << e.what();
        }
        write.rollback();
    }

    // Taking a receipt out of the stock turnover moves its stock rows: refused the same way.
    {
        db::Transaction write(*third, {QStringLiteral("write"), QStringLiteral("nowait"),
                                       QStringLiteral("rec_version"), QStringLiteral("read_committed")});
        db::Query q(*third, write);
        q.setSql(QStringLiteral("UPDATE INVOICE01 SET ISREAL = 0 WHERE IDKEY = (SELECT IDINVOICE01 FROM DEALERSHIP01 WHERE IDKEY = ?K)"));
        q.setParam(QStringLiteral("K"), receiptLine);
        try {
            q.exec();
            ADD_FAILURE() << "stock rows moved while the stock table was reserved";
        } catch (const db::Error& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("Остаток товара изменен другим пользователем. Повторите операцию.")))
                << e.what();
        }
        write.rollback();
    }

    // The reservation is exclusive: the same request without waiting is refused at once.
    {
        db::Transaction probe(*second, kLockTrans + QStringList{QStringLiteral("nowait")});
        EXPECT_THROW(probe.start(), db::Error);
    }

    // With the real parameters the second client waits until the first one ends, then sees
    // what it wrote: only 4 are left for its order of 6.
    std::atomic<bool> secondDone = false;
    int invoice2 = -1;
    std::thread client2([&] {
        db::Transaction lock2(*second, kLockTrans);
        try {
            lock2.start();
            invoice2 = createSale(*second, lock2, orders[1], customer, depot);
            lock2.commit();
        } catch (const db::Error& e) {
            ADD_FAILURE() << e.what();
        }
        secondDone = true;
    });
    EXPECT_FALSE(secondDone.load());
    lock1.commit();
    client2.join();

    ASSERT_GT(invoice2, 0);
    EXPECT_NE(invoice1, invoice2);
    const QVariantMap key{{QStringLiteral("K"), invoice2}};
    EXPECT_DOUBLE_EQ(l.number(QStringLiteral("SELECT SUM(QUANTITY) FROM DEALERSHIP04 WHERE IDINVOICE04 = ?K"), key), 4);
    EXPECT_DOUBLE_EQ(l.stock(depot, item, QDate::currentDate()), 0);
    EXPECT_EQ(l.key(QStringLiteral("SELECT COUNT(*) FROM REMAINDER WHERE QUANTITY < 0 AND IDCOMMODITYDETAILS = ?I"),
                    {{QStringLiteral("I"), item}}),
              2);
}

} // namespace
} // namespace vorta::dbtest
