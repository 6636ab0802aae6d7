// The demo company: built from the folder, dated so the default viewing periods show it, and
// answering the client's own catalogue, sale and stock-taking statements.

#include <gtest/gtest.h>

#include <memory>

#include "tests/database/Ledger.h"
#include "tests/support/TestDatabase.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

namespace vorta::dbtest {
namespace {

// The catalogue's order mode, its sale mode, and the stock-taking lines, as the client sends them.
const char* const kOrderMode =
        "Select A.IDKey, A.CodePrivate, A.CodeOwner, A.Text, A.PropertyText, A.IDMeasure, A.IDCurrency, "
        "A.IDDiscountCategory, A.IDSupplyCategory, A.Factor, C.Style1, C.Style2, C.Style3, C.Style4, "
        "C.Color, A.PricePrivate, A.SaleDiscount, A.CustomerDuties, A.TaxDuties, A.TransportDuties, "
        "(A.PricePrivate*(100-A.SaleDiscount)/100*(A.CustomerDuties+100)/100*(A.TaxDuties+100)/100*D.Amount) "
        "as PriceBuy, A.PriceOwner, D.Amount, f_DoubleAbs(B.Discount) as Discount, (A.PriceOwner*D.Amount) "
        "as PriceSale, (A.PriceOwner*D.Amount*(100-f_DoubleAbs(B.Discount))/100) as PriceSaleDiscount, "
        "Sum(E.quantity) as Quantity from CommodityDetails A left join Exchange D on "
        "A.IDCurrency=D.IDCurrency1 and D.IDCurrency2=?IDCurrencyDlg and D.IDDate = (Select Max(R.IDDate) "
        "from Exchange R where R.IDDate<=?IDDate and R.IDCurrency1=A.IDCurrency and "
        "R.IDCurrency2=?IDCurrencyDlg) left join DiscountCustomer B on "
        "A.IDDiscountCategory=B.IDDiscountCategory and B.IDCustomer=?IDCustomer left join SupplyCategory C "
        "on A.IDSupplyCategory=C.IDKey left join Remainder E on A.IDKey=E.IDCommodityDetails and "
        "@@EBACKLOG%E.BackLog>=0@ and @@EIDColor%E.IDColor>0@ and ((E.IDDate<=?IDDate and E.Quantity>0) or "
        "(E.Quantity<0)) where A.IDCommodity=?IDKey Group by A.IDKey, A.CodePrivate, A.CodeOwner, A.Text, "
        "A.PropertyText, A.IDMeasure, A.IDCurrency, A.IDDiscountCategory , A.IDSupplyCategory, A.Factor, "
        "C.Style1, C.Style2, C.Style3, C.Style4, C.Color, A.PriceOwner, A.PricePrivate, A.SaleDiscount, "
        "A.CustomerDuties, A.TaxDuties, A.TransportDuties, D.Amount, f_DoubleAbs(B.Discount)";
// Works from stock lots rather than from the catalogue: rows are grouped by item, owner price and
// colour within one depot, and the final Having drops lots with nothing left. Receipts count only
// up to the given date, but withdrawals count whatever their date. With 10 received today and 4
// withdrawn tomorrow, today's answer is already 6. The rate is the newest one not later than the
// date, and a missing rate leaves the price null without dropping the row.
const char* const kSaleMode =
        "select B.idcommoditydetails as IDKey, A.codeowner, A.codeprivate, A.idmeasure, A.text, A.textadd, "
        "A.propertytext, B.priceowner, B.idcolor, D.Amount, f_DoubleAbs(E.Discount) as Discount, "
        "(A.priceowner*D.Amount) as PriceSale, (A.priceowner*D.Amount*(100-f_DoubleAbs(E.Discount))/100) as "
        "PriceSaleDiscount, Sum(B.quantity) as Quantity from Remainder B,CommodityDetails A left join "
        "Exchange D on D.IDCurrency1=A.IDCurrency and D.IDCurrency2=?IDCurrencyDlg and D.IDDate = (Select "
        "Max(R.IDDate) from Exchange R where R.IDDate<=?IDDate and R.IDCurrency1=A.IDCurrency and "
        "R.IDCurrency2=?IDCurrencyDlg) left join DiscountCustomer E on "
        "A.IDDiscountCategory=E.IDDiscountCategory and E.IDCustomer=?IDCustomer where "
        "B.idcommoditydetails=A.IDKey and B.IDDepot=?IDDepot and A.idcommodity=?IDKey and "
        "((B.IDDate<=?IDDate and B.Quantity>0) or (B.Quantity<0)) Group by A.codeowner, A.codeprivate, "
        "A.idmeasure, A.text, A.textadd, A.propertytext, B.idcommoditydetails, B.priceowner, B.idcolor, "
        "D.Amount, A.PriceOwner, f_DoubleAbs(E.Discount) Having Sum(B.quantity)>0";
// The date, depot and list conditions sit in the left joins and not in the where clause, so an
// item that never moved or was never counted still gets its row. QuantityExist comes from the line
// of the given stock-taking list, while QuantityDepot sums the movements up to the date. Moving
// those conditions to the where clause would lose the uncounted items.
const char* const kInventory =
        "Select A.IDKey as SlaveID, A.CodePrivate, A.CodeOwner, A.Text, A.PropertyText, A.IDMeasure, "
        "D.IDkey, D.IDInventoryList, F_DOUBLEABS(D.quantityright) as quantityright, "
        "F_DOUBLEABS(D.quantityleft) as quantityleft, D.IDCommodityDetails, "
        "F_DOUBLEABS(D.quantityright)+F_DOUBLEABS(D.quantityleft) as QuantityExist, "
        "F_DOUBLEABS(Sum(B.quantityright)) as QuantityRgt, F_DOUBLEABS(Sum(B.quantityleft)) as Quantitylft, "
        "F_DOUBLEABS(Sum(B.quantityright)+Sum(B.quantityleft)) as QuantityDepot from CommodityDetails A left "
        "join RemainderCross B on A.IDKey=B.IDCommodityDetails and B.IDDate<=?IDDate and B.IDDepot=?IDDepot "
        "left join InventoryData D on A.IDKey=D.IDCommodityDetails and D.IDInventoryList=?IDInventoryList "
        "where A.IDCommodity=?IDCommodity Group by D.IDCommodityDetails, D.IDKey, A.IDKey, A.CodePrivate, "
        "A.CodeOwner, A.Text, A.PropertyText, A.IDMeasure, F_DOUBLEABS(D.quantityright), "
        "F_DOUBLEABS(D.quantityleft), D.IDInventoryList";

// The tests share one demo database, built once for the suite, and read it through one connection.
// What one test writes stays for the next: selling the waiting order adds a row to INVOICE04,
// where the company test expects exactly one, so the selling test has to stay last.
class DemoTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_database = std::make_unique<test::TestDatabase>(test::TestDatabase::Content::Demo);
        s_connection = s_database->connect();
    }
    static void TearDownTestSuite()
    {
        // The connection goes first because it was opened on the database that the next line gives
        // up.
        s_connection.reset();
        s_database.reset();
    }

    // Rows the statement returns, with the parameters and the replaceable conditions' defaults.
    int rows(const char* sql, const QVariantMap& params, int* withValue = nullptr, const char* field = nullptr) const
    {
        // Each call has its own transaction, so a statement sees what was committed before it and
        // leaves nothing open for the next one.
        db::Transaction tr(*s_connection);
        db::Query q(*s_connection, tr);
        // No replaceable condition is overridden here, so the order statement runs with its
        // built-in limits on backlog and colour.
        q.setSql(QString::fromUtf8(sql));
        for (auto it = params.begin(); it != params.end(); ++it)
            q.setParam(it.key(), it.value());
        q.exec();
        int n = 0;
        while (q.next()) {
            ++n;
            // Adds to the caller's counter without resetting it, so callers start from zero. A
            // field name must come with the counter, since the name is read only here. Counting
            // non-null values shows whether a left join found its partner, which the row count
            // alone cannot tell.
            if (withValue && !q.value(QString::fromUtf8(field)).isNull())
                ++*withValue;
        }
        // The cursor is closed before the commit ends the transaction it reads in.
        q.close();
        tr.commit();
        return n;
    }

    static inline std::unique_ptr<test::TestDatabase> s_database;
    static inline std::unique_ptr<db::Database> s_connection;
};

TEST_F(DemoTest, CompanyIsBelievableAndInTheDefaultPeriod)
{
    const Ledger l(*s_connection);
    EXPECT_GE(l.key(QStringLiteral("SELECT COUNT(*) FROM COMMODITYDETAILS")), 300);
    EXPECT_EQ(l.key(QStringLiteral("SELECT COUNT(DISTINCT IDCURRENCY) FROM COMMODITYDETAILS")), 3);
    EXPECT_GE(l.key(QStringLiteral("SELECT COUNT(*) FROM DISCOUNTCUSTOMER WHERE DISCOUNT > 0")), 1);
    // The newest rate must carry today's date, which ties the demo data to the day it is built
    // rather than to a fixed calendar.
    EXPECT_EQ(l.value(QStringLiteral("SELECT MAX(IDDATE) FROM EXCHANGE")).toDate(), QDate::currentDate());
    // 366 days reach a full year back even when a leap day lies in between.
    EXPECT_GE(l.value(QStringLiteral("SELECT MIN(IDDATE) FROM EXCHANGE")).toDate(), QDate::currentDate().addDays(-366));
    EXPECT_EQ(l.key(QStringLiteral("SELECT COUNT(*) FROM INVOICE04")), 1);
    EXPECT_EQ(l.key(QStringLiteral("SELECT COUNT(*) FROM ORDERMONEY")), 1);
    EXPECT_GE(l.key(QStringLiteral("SELECT COUNT(*) FROM ORDERCONTENTREQUEST")), 1);

    // The lists' default period: 1 January of this year to 31 December of the year a month on.
    const QDate today = QDate::currentDate();
    const QDate start(today.year(), 1, 1);
    // The end year is taken from the date one month ahead. On 15 March 2024 the period ends on 31
    // December 2024, but on 15 December 2024 it runs on to 31 December 2025, so documents dated
    // just after New Year still show.
    const QDate end(today.addMonths(1).year(), 12, 31);
    for (const char* table : {"ORDERLIST", "ORDERLISTREQUEST", "ORDERMONEY", "INVOICE01", "INVOICE02", "INVOICE03", "INVOICE04"}) {
        const QVariantMap period{{QStringLiteral("S"), start}, {QStringLiteral("E"), end}};
        const QString table_ = QString::fromUtf8(table);
        // The table name is put into the text because an SQL parameter can stand for a value but
        // not for a table.
        const int all = l.key(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table_));
        // Without this check an empty table would pass the comparison below as 0 equal to 0.
        EXPECT_GT(all, 0) << table;
        EXPECT_EQ(l.key(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE IDDATE BETWEEN ?S AND ?E").arg(table_), period), all)
            << table;
    }
    // No stock lot of the demo is negative on any day.
    EXPECT_EQ(l.key(QStringLiteral("SELECT COUNT(*) FROM (SELECT IDDEPOT, IDCOMMODITYDETAILS, PRICEOWNER, IDCOLOR "
                                   "FROM REMAINDER GROUP BY 1, 2, 3, 4 HAVING SUM(QUANTITY) < 0)")),
              0);
}

TEST_F(DemoTest, ClientStatementsFindStockPricesAndCounts)
{
    const Ledger l(*s_connection);
    const QDate today = QDate::currentDate();
    // A commodity of the paints section (priced in EUR) that the central depot holds.
    const int commodity = l.key(QStringLiteral(
        "SELECT FIRST 1 A.IDCOMMODITY FROM COMMODITYDETAILS A JOIN REMAINDER R ON R.IDCOMMODITYDETAILS = A.IDKEY "
        "WHERE A.IDCURRENCY = 'EUR' AND R.IDDEPOT = 1 ORDER BY A.IDKEY"));
    // A lookup that finds nothing gives 0, and the statements below would then be asked about a
    // commodity that does not exist.
    ASSERT_GT(commodity, 0);
    int priced = 0;
    // The sale price is the owner price times the rate to UAH, so it is null where no rate was
    // found. The left join keeps such a row, which is why the priced rows are counted apart from
    // the 4 items.
    const int items = rows(kOrderMode, {{QStringLiteral("IDCurrencyDlg"), QStringLiteral("UAH")},
                                         {QStringLiteral("IDDate"), today}, {QStringLiteral("IDCustomer"), 1},
                                         {QStringLiteral("IDKey"), commodity}},
                           &priced, "PRICESALE");
    EXPECT_EQ(items, 4);
    EXPECT_EQ(priced, 4);
    int inStock = 0;
    EXPECT_GT(rows(kSaleMode, {{QStringLiteral("IDCurrencyDlg"), QStringLiteral("USD")}, {QStringLiteral("IDDate"), today},
                                {QStringLiteral("IDCustomer"), 1}, {QStringLiteral("IDDepot"), 1},
                                {QStringLiteral("IDKey"), commodity}},
                   &inStock, "QUANTITY"),
              0);
    // The statement's Having admits only sums above zero, so no returned quantity can be null and
    // this count equals the number of rows.
    EXPECT_GT(inStock, 0);
    const int inventory = l.key(QStringLiteral("SELECT FIRST 1 IDKEY FROM INVENTORYLIST"));
    int counted = 0;
    // The commodity is looked up from the lowest-keyed counted line, so the statement is asked
    // about goods that were really counted and not about an arbitrary commodity.
    EXPECT_GT(rows(kInventory, {{QStringLiteral("IDDate"), today}, {QStringLiteral("IDDepot"), 2},
                                 {QStringLiteral("IDInventoryList"), inventory},
                                 {QStringLiteral("IDCommodity"), l.key(QStringLiteral(
                                      "SELECT FIRST 1 C.IDCOMMODITY FROM INVENTORYDATA D JOIN COMMODITYDETAILS C "
                                      "ON C.IDKEY = D.IDCOMMODITYDETAILS ORDER BY D.IDKEY"))}},
                   &counted, "QUANTITYEXIST"),
              0);
    EXPECT_GT(counted, 0);
}

TEST_F(DemoTest, WaitingOrderCanBeSold)
{
    const Ledger l(*s_connection);
    // Picks an order that is not an estimate and has nothing issued yet. An estimate would be
    // refused, and the zero issued amount is what lets the check after the sale prove that this
    // sale raised it.
    const int order = l.key(QStringLiteral("SELECT FIRST 1 IDKEY FROM ORDERLIST WHERE ISCALCULATED = 0 AND AMOUNTDEPOT1 = 0"));
    // The customer is read from the order itself so that the sale is made out to the one who
    // ordered.
    const int customer = l.key(QStringLiteral("SELECT IDCUSTOMER FROM ORDERLIST WHERE IDKEY = ?O"), {{QStringLiteral("O"), order}});
    const int invoice = l.key(QStringLiteral("execute procedure SP_CreateSaleInvoice ?O, ?C, 1, CURRENT_DATE, 'UAH', '', 0"),
                              {{QStringLiteral("O"), order}, {QStringLiteral("C"), customer}});
    // A refused sale comes back as 0, and so does a sale of an order that was not found, so this
    // one check covers both lookups above.
    ASSERT_GT(invoice, 0);
    EXPECT_GT(l.number(QStringLiteral("SELECT AMOUNTDEPOT1 FROM ORDERLIST WHERE IDKEY = ?O"), {{QStringLiteral("O"), order}}), 0);
    // The expected number 2 fits a sale counter that stands at 1 once the demo, with its single
    // sale, has been built.
    EXPECT_EQ(l.value(QStringLiteral("SELECT IDNO FROM INVOICE04 WHERE IDKEY = ?K"), {{QStringLiteral("K"), invoice}}).toString(),
              QStringLiteral("2"));
}

} // namespace
} // namespace vorta::dbtest
