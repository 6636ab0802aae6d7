// On the private server, with an ordinary user in a role: the server's own bookkeeping (stock
// rows, totals, numbers, journal) runs for any user, while creating documents stays with the
// user's privileges on the document tables.

#include <gtest/gtest.h>

#include "tests/database/Ledger.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestServer.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"

namespace vorta::dbtest {
namespace {

constexpr int kNoPermission = -551;

TEST(PrivilegeTest, BookkeepingNeedsNoStockRightsDocumentsNeedDocumentRights)
{
    test::TestServer server;
    test::TestDatabase database(server, test::TestDatabase::Content::Schema);
    auto admin = database.connect();
    const Ledger a(*admin);
    const QDate today = QDate::currentDate();
    const int depot = a.depot();
    const int item = a.item();
    const int customer = a.customer();
    a.receipt(depot, item, today, 10);
    const int order = a.key(QStringLiteral("INSERT INTO ORDERLIST (IDDATE, IDCUSTOMER, IDCURRENCY) VALUES (CURRENT_DATE, ?C, 'USD') "
                                           "RETURNING IDKEY"),
                            {{QStringLiteral("C"), customer}});
    a.exec(QStringLiteral("INSERT INTO ORDERCONTENT (IDORDERLIST, IDCOMMODITYDETAILS, PRICESALE, QUANTITY) VALUES (?O, ?I, 15, 3)"),
           {{QStringLiteral("O"), order}, {QStringLiteral("I"), item}});

    // Read access everywhere, write-offs, and the right to call the sale procedure.
    const QString role = test::TestServer::role();
    for (const char* table : {"COMMODITYDETAILS", "DEPOT", "CUSTOMER", "ORDERLIST", "ORDERCONTENT", "INVOICE02",
                              "DEALERSHIP02", "INVOICE04", "DEALERSHIP04", "OPTIONS", "REMAINDER", "EXCHANGE",
                              "DEALERSHIP_LOG"})
        a.exec(QStringLiteral("GRANT SELECT ON %1 TO %2").arg(QString::fromUtf8(table), role));
    a.exec(QStringLiteral("GRANT INSERT, UPDATE, DELETE ON INVOICE02 TO %1").arg(role));
    a.exec(QStringLiteral("GRANT INSERT, UPDATE, DELETE ON DEALERSHIP02 TO %1").arg(role));
    a.exec(QStringLiteral("GRANT EXECUTE ON PROCEDURE SP_CreateSaleInvoice TO %1").arg(role));

    const QStringList userParams = test::TestServer::userParams() + QStringList{QStringLiteral("sql_role_name=") + role};
    const QString sale = QStringLiteral("execute procedure SP_CreateSaleInvoice ?O, ?C, ?D, CURRENT_DATE, 'USD', '', 0");
    const QVariantMap saleParams{{QStringLiteral("O"), order}, {QStringLiteral("C"), customer}, {QStringLiteral("D"), depot}};
    {
        auto user = database.connect(userParams);
        const Ledger u(*user);
        // A write-off books its stock row, numbers itself and writes the journal for the user.
        EXPECT_NO_THROW(u.writeOff(depot, item, today, 2));
        EXPECT_DOUBLE_EQ(u.stock(depot, item, today), 8);
        // The bulk loader's switch means nothing to an ordinary user: the stock rule still holds.
        const int writeOff = u.key(QStringLiteral("INSERT INTO INVOICE02 (IDDATE, IDDEPOT) VALUES (CURRENT_DATE, ?D) RETURNING IDKEY"),
                                   {{QStringLiteral("D"), depot}});
        try {
            u.exec(QStringLiteral("EXECUTE BLOCK AS BEGIN RDB$SET_CONTEXT('USER_TRANSACTION', 'VORTA_BULK', '1'); "
                                  "INSERT INTO DEALERSHIP02 (IDINVOICE02, IDCOMMODITYDETAILS, IDCOLOR, PRICEOWNER, QUANTITY) "
                                  "VALUES (%1, %2, 0, 10, 9); END")
                       .arg(writeOff)
                       .arg(item));
            ADD_FAILURE() << "a write-off beyond stock went through";
        } catch (const db::Error& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("Недостаточно товара на складе"))) << e.what();
        }
        EXPECT_DOUBLE_EQ(u.stock(depot, item, today), 8);
        // The stock table and the journal themselves are not the user's to write.
        for (const char* sql : {"INSERT INTO REMAINDER (IDDATE, IDDEPOT, IDCOMMODITYDETAILS, QUANTITY, IDTABLE) "
                                "VALUES (CURRENT_DATE, 1, 1, 100, 1)",
                                "DELETE FROM DEALERSHIP_LOG"}) {
            try {
                u.exec(QString::fromUtf8(sql));
                ADD_FAILURE() << sql << ": accepted";
            } catch (const db::Error& e) {
                EXPECT_EQ(e.sqlCode(), kNoPermission) << sql << ": " << e.what();
            }
        }
        // No right to write sale documents: the procedure cannot make one.
        try {
            u.key(sale, saleParams);
            ADD_FAILURE() << "sale created without rights on the sale tables";
        } catch (const db::Error& e) {
            EXPECT_EQ(e.sqlCode(), kNoPermission) << e.what();
        }
    }
    EXPECT_EQ(a.key(QStringLiteral("SELECT COUNT(*) FROM INVOICE04")), 0);

    a.exec(QStringLiteral("GRANT INSERT, UPDATE, DELETE ON INVOICE04 TO %1").arg(role));
    a.exec(QStringLiteral("GRANT INSERT, UPDATE, DELETE ON DEALERSHIP04 TO %1").arg(role));
    auto user = database.connect(userParams);
    const Ledger u(*user);
    EXPECT_GT(u.key(sale, saleParams), 0);
    EXPECT_DOUBLE_EQ(u.stock(depot, item, today), 5);
    EXPECT_EQ(a.value(QStringLiteral("SELECT QUANTITYDEPOT1 FROM ORDERCONTENT WHERE IDORDERLIST = ?O"),
                      {{QStringLiteral("O"), order}}).toString(),
              QStringLiteral("3.00"));
}

} // namespace
} // namespace vorta::dbtest
