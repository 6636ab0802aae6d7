// Documents made from orders, the totals and quantities the server keeps, numbering and the
// order rules.

#include "tests/database/Fixture.h"

#include "platform/db/Error.h"

namespace vorta::dbtest {
namespace {

// Most tests follow one path: receive stock, place an order, let the server procedure make the
// document, then read back the totals the server keeps. Each test creates its own depot, item and
// customer, so the stock figures do not depend on other tests. Counts over whole tables are
// compared before and after instead of with fixed numbers.
class DocumentTest : public DatabaseTest
{
protected:
    // An order of one line for `quantity` at 15 a unit.
    int order(int customer, int item, double quantity, int calculated = 0) const
    {
        // A calculated value of 1 makes the order an estimate, which the sale procedure refuses;
        // the default 0 makes a real order.
        const int o = ledger().key(QStringLiteral("INSERT INTO ORDERLIST (IDDATE, IDNO, IDCUSTOMER, IDCURRENCY, ISCALCULATED) "
                                                  "VALUES (CURRENT_DATE, 'З', ?C, 'USD', ?K) RETURNING IDKEY"),
                                   {{QStringLiteral("C"), customer}, {QStringLiteral("K"), calculated}});
        // Planned and sale price are both 15, so a test gets the order's amount as quantity times
        // 15, for example 6 units for 90.
        ledger().exec(QStringLiteral("INSERT INTO ORDERCONTENT (IDORDERLIST, IDCOMMODITYDETAILS, IDCOLOR, PRICEPLANE, PRICESALE, QUANTITY) "
                                     "VALUES (?O, ?I, 0, 15, 15, ?Q)"),
                      {{QStringLiteral("O"), o}, {QStringLiteral("I"), item}, {QStringLiteral("Q"), quantity}});
        return o;
    }
    // The client's call, as a sale or a reservation; a null result is returned as 0.
    int createSale(int order, int customer, int depot, int backlog = 0) const
    {
        // There are three outcomes to tell apart: a key above 0 for a new document, 0 when the
        // procedure declines, and a db::Error when a rule stops it midway. With a backlog of 1 the
        // goods are reserved instead of sold.
        return ledger().key(QStringLiteral("execute procedure SP_CreateSaleInvoice ?FIDOrderList, ?FIDCustomer, ?FIDDepot, "
                                           "?FIDDate, ?FIDCurrency, ?FIDNo, ?FBackLog"),
                            {{QStringLiteral("FIDOrderList"), order}, {QStringLiteral("FIDCustomer"), customer},
                             {QStringLiteral("FIDDepot"), depot}, {QStringLiteral("FIDDate"), QDate::currentDate()},
                             {QStringLiteral("FIDCurrency"), QStringLiteral("USD")}, {QStringLiteral("FIDNo"), QString()},
                             {QStringLiteral("FBackLog"), backlog}});
    }
    // Rows of the tables a creation writes: nothing must change when it refuses. A refusal
    // found before the document is made does not take a number either.
    QString footprint(bool withNumber = true) const
    {
        // The counts are joined into one string so that a single comparison covers them all.
        // Asking the generator for a step of 0 reads its value without advancing it. Generators
        // are not rolled back with a transaction, so a number once taken stays taken; without the
        // number flag that part is a constant 0.
        return ledger().value(QStringLiteral(
            "SELECT (SELECT COUNT(*) FROM INVOICE04) || '/' || (SELECT COUNT(*) FROM DEALERSHIP04) || '/' || "
            "(SELECT COUNT(*) FROM REMAINDER) || '/' || (SELECT COUNT(*) FROM DEALERSHIP_LOG) || '/' || "
            "IIF(?N = 1, GEN_ID(InvoiceList04IDNoGen, 0), 0) FROM RDB$DATABASE"),
            {{QStringLiteral("N"), withNumber ? 1 : 0}}).toString();
    }
};

TEST_F(DocumentTest, SaleInvoiceFromOrderBooksStockTotalsAndJournal)
{
    const Ledger l = ledger();
    const QDate today = QDate::currentDate();
    const int depot = l.depot();
    const int item = l.item();
    const int customer = l.customer();
    // The two receipts have different dates and costs, so it is clear which lot is the older one,
    // and each can be checked by its cost.
    l.receipt(depot, item, today.addDays(-2), 4, 10);
    l.receipt(depot, item, today.addDays(-1), 10, 12);
    const int o = order(customer, item, 6);
    // Taken after the receipts and the order, so that only entries written by the sale count
    // towards the difference checked below.
    const int journal = l.key(QStringLiteral("SELECT COUNT(*) FROM DEALERSHIP_LOG"));

    const int invoice = createSale(o, customer, depot);
    ASSERT_GT(invoice, 0);
    // Oldest lot first: 4 at cost 10, then 2 at cost 12.
    EXPECT_DOUBLE_EQ(l.stock(depot, item, today, 10), 0);
    // The 6 units empty the older lot of 4 and take 2 from the lot of 10, which leaves 8.
    EXPECT_DOUBLE_EQ(l.stock(depot, item, today, 12), 8);
    const QVariantMap key{{QStringLiteral("K"), invoice}, {QStringLiteral("O"), o}};
    // A sale line carries one owner price, so an order line served from two lots becomes two sale
    // lines.
    EXPECT_EQ(l.key(QStringLiteral("SELECT COUNT(*) FROM DEALERSHIP04 WHERE IDINVOICE04 = ?K"), key), 2);
    // The cost is 4 at 10 plus 2 at 12, which is 64, and the sale is 6 at 15, which is 90. The
    // second sale amount belongs to reservations and stays 0. The last part links the invoice back
    // to its order.
    EXPECT_EQ(l.value(QStringLiteral("SELECT AMOUNTOWNER || '/' || AMOUNTSALE1 || '/' || AMOUNTSALE2 || '/' || IDCALCULATION "
                                     "FROM INVOICE04 WHERE IDKEY = ?K"), key).toString(),
              QStringLiteral("64.00/90.00/0.00/%1").arg(o));
    // The order keeps its own record of what was issued: 6 units sold, none reserved, and 90 of
    // its 90 issued. The next call relies on this to find nothing left to sell.
    EXPECT_EQ(l.value(QStringLiteral("SELECT C.QUANTITYDEPOT1 || '/' || C.QUANTITYDEPOT2 || '/' || O.AMOUNT || '/' || O.AMOUNTDEPOT1 "
                                     "FROM ORDERCONTENT C JOIN ORDERLIST O ON O.IDKEY = C.IDORDERLIST WHERE O.IDKEY = ?O"), key).toString(),
              QStringLiteral("6.00/0.00/90.00/90.00"));
    EXPECT_EQ(l.key(QStringLiteral("SELECT COUNT(*) FROM DEALERSHIP_LOG WHERE IDTABLE = 'Продажа'")) > 0, true);
    // Two new journal entries, matching the two sale lines.
    EXPECT_EQ(l.key(QStringLiteral("SELECT COUNT(*) FROM DEALERSHIP_LOG")) - journal, 2);

    // Fully issued: null and nothing written, the number counter untouched.
    const QString before = footprint();
    EXPECT_EQ(createSale(o, customer, depot), 0);
    EXPECT_EQ(footprint(), before);
}

TEST_F(DocumentTest, SaleInvoiceRefusals)
{
    const Ledger l = ledger();
    const int depot = l.depot();
    const int emptyDepot = l.depot();
    const int item = l.item();
    const int customer = l.customer();
    // The 5 units cover an order of 2, so the estimate is refused for what it is and not for lack
    // of stock.
    l.receipt(depot, item, QDate::currentDate(), 5);
    const int estimate = order(customer, item, 2, 1);
    const int real = order(customer, item, 2);
    // An order header without any line, so there is nothing for the procedure to issue.
    const int emptyOrder = l.key(QStringLiteral("INSERT INTO ORDERLIST (IDDATE, IDCUSTOMER, IDCURRENCY) "
                                                "VALUES (CURRENT_DATE, ?C, 'USD') RETURNING IDKEY"),
                                 {{QStringLiteral("C"), customer}});
    struct Case { const char* name; int order; int depot; };
    // Each case breaks one condition and keeps the others in order. The real order is paired with
    // a depot that never received anything, and 999999 stands for a key no order has.
    const Case cases[] = {{"estimate", estimate, depot}, {"empty order", emptyOrder, depot},
                          {"no stock at the depot", real, emptyDepot}, {"no such order", 999999, depot}};
    for (const Case& c : cases) {
        // Taken anew for each case, number counter included, so a refusal that writes a row or
        // uses up a number is reported under its own name.
        const QString before = footprint();
        EXPECT_EQ(createSale(c.order, customer, c.depot), 0) << c.name;
        EXPECT_EQ(footprint(), before) << c.name;
    }
}

TEST_F(DocumentTest, ReservationHoldsStockUntilTurnedIntoSale)
{
    const Ledger l = ledger();
    const int depot = l.depot();
    const int item = l.item();
    const int customer = l.customer();
    l.receipt(depot, item, QDate::currentDate(), 5);
    const int o = order(customer, item, 3);
    // The last argument of 1 asks for a reservation.
    const int invoice = createSale(o, customer, depot, 1);
    ASSERT_GT(invoice, 0);
    const QVariantMap key{{QStringLiteral("K"), invoice}, {QStringLiteral("O"), o}};
    const QString quantities = QStringLiteral("SELECT QUANTITYDEPOT1 || '/' || QUANTITYDEPOT2 FROM ORDERCONTENT WHERE IDORDERLIST = ?O");
    // Reserved units are kept in the second quantity and sold units in the first, so an order of 3
    // shows 0 and 3 until it is turned into a sale.
    EXPECT_EQ(l.value(quantities, key).toString(), QStringLiteral("0.00/3.00"));
    EXPECT_DOUBLE_EQ(l.number(QStringLiteral("SELECT AMOUNTSALE2 FROM INVOICE04 WHERE IDKEY = ?K"), key), 45);
    // A reservation already takes its goods out of the free stock: 5 received less 3 reserved
    // leaves 2.
    EXPECT_DOUBLE_EQ(l.stock(depot, item, QDate::currentDate()), 2);
    // The client's "reserve to sale" statement.
    l.exec(QStringLiteral("Update Dealership04 Set BackLog=0 where IDInvoice04=%1").arg(invoice));
    // Clearing the backlog mark on the lines is enough: the 3 units and their 45 move from the
    // reserved to the sold side of both the order and the invoice.
    EXPECT_EQ(l.value(quantities, key).toString(), QStringLiteral("3.00/0.00"));
    EXPECT_EQ(l.value(QStringLiteral("SELECT AMOUNTSALE1 || '/' || AMOUNTSALE2 FROM INVOICE04 WHERE IDKEY = ?K"), key).toString(),
              QStringLiteral("45.00/0.00"));
    // Still 2, because the goods left the stock when they were reserved and must not be withdrawn
    // a second time.
    EXPECT_DOUBLE_EQ(l.stock(depot, item, QDate::currentDate()), 2);
}

TEST_F(DocumentTest, ReceiptFromSupplyOrder)
{
    const Ledger l = ledger();
    const int depot = l.depot();
    const int item = l.item();
    const int supplier = l.key(QStringLiteral("INSERT INTO SUPPLIER (TEXT) VALUES ('Поставщик') RETURNING IDKEY"));
    const int request = l.key(QStringLiteral("INSERT INTO ORDERLISTREQUEST (IDDATE, IDNO, IDSUPPLIER, IDCURRENCY) "
                                             "VALUES (CURRENT_DATE, 'ЗП', ?S, 'USD') RETURNING IDKEY"),
                              {{QStringLiteral("S"), supplier}});
    // The two quantities and the two prices differ on purpose, so the checks below show which of
    // them the receipt uses: 10 against 12 units, and 8 against a cost of 9.5.
    l.exec(QStringLiteral("INSERT INTO ORDERCONTENTREQUEST (IDORDERLISTREQUEST, IDCOMMODITYDETAILS, IDCOLOR, PRICEORIGINAL, "
                          "PRICEOWNER, PRICECOST, QUANTITY, QUANTITYORIGINAL) VALUES (?R, ?I, 1, 8, 8, 9.5, 10, 12)"),
           {{QStringLiteral("R"), request}, {QStringLiteral("I"), item}});
    const QVariantMap call{{QStringLiteral("FIDOrderList"), request}, {QStringLiteral("FIDSupplier"), supplier},
                           {QStringLiteral("FIDDepot"), depot}, {QStringLiteral("FIDDate"), QDate::currentDate()},
                           {QStringLiteral("FIDCurrency"), QStringLiteral("USD")}, {QStringLiteral("FIDNo"), QString()}};
    const QString sql = QStringLiteral("execute procedure SP_CreateInputInvoice ?FIDOrderList, ?FIDSupplier, ?FIDDepot, "
                                       "?FIDDate, ?FIDCurrency, ?FIDNo");
    const int receipt = l.key(sql, call);
    ASSERT_GT(receipt, 0);
    // The original quantity of 12 enters the stock, at the cost price of 9.5 and in the ordered
    // colour 1.
    EXPECT_DOUBLE_EQ(l.stock(depot, item, QDate::currentDate(), 9.5, 1), 12);
    const QVariantMap key{{QStringLiteral("K"), receipt}, {QStringLiteral("R"), request}};
    // The original amount is 12 at 8, which is 96, and the owner's amount is 12 at the cost of
    // 9.5, which is 114.
    EXPECT_EQ(l.value(QStringLiteral("SELECT AMOUNTORIGINAL || '/' || AMOUNTOWNER || '/' || IDORDERLIST FROM INVOICE01 WHERE IDKEY = ?K"),
                      key).toString(),
              QStringLiteral("96.00/114.00/%1").arg(request));
    EXPECT_EQ(l.value(QStringLiteral("SELECT C.QUANTITYDEPOT || '/' || O.AMOUNT || '/' || O.AMOUNTDEPOT FROM ORDERCONTENTREQUEST C "
                                     "JOIN ORDERLISTREQUEST O ON O.IDKEY = C.IDORDERLISTREQUEST WHERE O.IDKEY = ?R"), key).toString(),
              QStringLiteral("12.00/96.00/96.00"));
    // Everything received: nothing more to make.
    EXPECT_EQ(l.key(sql, call), 0);
    // The count confirms that the second call made no empty receipt besides returning 0.
    EXPECT_EQ(l.key(QStringLiteral("SELECT COUNT(*) FROM INVOICE01 WHERE IDORDERLIST = ?R"), key), 1);
}

TEST_F(DocumentTest, EmptyNumbersAreTakenFromTheKindsCounter)
{
    const Ledger l = ledger();
    const int depot = l.depot();
    // A known starting value makes the expected numbers exact.
    l.exec(QStringLiteral("SET GENERATOR InvoiceList02IDNoGen TO 100"));
    const QString insert = QStringLiteral("INSERT INTO INVOICE02 (IDDATE, IDNO, IDDEPOT) VALUES (CURRENT_DATE, ?N, ?D) RETURNING IDNO");
    struct Case { int option; QVariant typed; QString stored; };
    // The order of the cases matters, because they draw on one counter. A missing number and one
    // of blanks take 101 and 102, a typed number is stored as it is, and with the option off a
    // missing number stays empty.
    const Case cases[] = {{1, QString(), QStringLiteral("101")}, {1, QStringLiteral("  "), QStringLiteral("102")},
                          {1, QStringLiteral("A-7"), QStringLiteral("A-7")}, {0, QString(), QString()}};
    for (const Case& c : cases) {
        OptionScope option(l, QStringLiteral("OP9"), c.option);
        const QVariant stored = l.value(insert, {{QStringLiteral("N"), c.typed}, {QStringLiteral("D"), depot}});
        // Both sides are compared without padding, and a null QString equals an empty one, so the
        // last case accepts a null or an empty stored number.
        EXPECT_EQ(stored.toString().trimmed(), c.stored) << c.option << " " << c.typed.toString().toStdString();
    }
    // Only the first two cases may have moved the counter, so it stands at 102 after all four.
    EXPECT_EQ(l.key(QStringLiteral("Select Gen_ID(InvoiceList02IDNoGen,0) as GenValue from RDB$Database")), 102);
}

TEST_F(DocumentTest, OrderRulesAfterASale)
{
    const Ledger l = ledger();
    const int depot = l.depot();
    const int item = l.item();
    const int customer = l.customer();
    l.receipt(depot, item, QDate::currentDate(), 10);
    const int o = order(customer, item, 4);
    ASSERT_GT(createSale(o, customer, depot), 0);
    const QVariantMap key{{QStringLiteral("O"), o}};
    {
        // OP14: the order's lines are frozen once sold from.
        OptionScope lock(l, QStringLiteral("OP14"), 1);
        EXPECT_THROW(l.exec(QStringLiteral("UPDATE ORDERCONTENT SET QUANTITY = 9 WHERE IDORDERLIST = ?O"), key), db::Error);
        EXPECT_THROW(l.exec(QStringLiteral("DELETE FROM ORDERLIST WHERE IDKEY = ?O"), key), db::Error);
        // The lock covers the lines and the deletion, but the payment mark on the order's header
        // can still change.
        EXPECT_NO_THROW(l.exec(QStringLiteral("UPDATE ORDERLIST SET ISMONEYPAY = 1 WHERE IDKEY = ?O"), key));
    }
    {
        // OP2: deleting the order deletes its sales, and their stock comes back.
        OptionScope cascade(l, QStringLiteral("OP2"), 1);
        l.exec(QStringLiteral("DELETE FROM ORDERLIST WHERE IDKEY = ?O"), key);
        EXPECT_EQ(l.key(QStringLiteral("SELECT COUNT(*) FROM INVOICE04 WHERE IDCALCULATION = ?O"), key), 0);
        // The 4 units sold return to the 6 that were left, which restores the 10 received.
        EXPECT_DOUBLE_EQ(l.stock(depot, item, QDate::currentDate()), 10);
    }
}

TEST_F(DocumentTest, SaleBelowCostRefusedWhenSwitchedOn)
{
    const Ledger l = ledger();
    const int depot = l.depot();
    const int item = l.item();
    const int customer = l.customer();
    // Received at a cost of 20, above the 15 that orders sell at, so any sale of this item makes a
    // loss.
    l.receipt(depot, item, QDate::currentDate(), 10, 20);
    const int o = order(customer, item, 2); // sells at 15, cost 20
    OptionScope noLoss(l, QStringLiteral("OP6"), 1);
    // The refusal comes from the line rule once the document exists: its number may be lost.
    const QString before = footprint(false);
    try {
        createSale(o, customer, depot);
        ADD_FAILURE() << "sale below cost accepted";
    } catch (const db::Error& e) {
        // The text is checked because a db::Error for some other reason must not pass as the cost
        // refusal.
        EXPECT_TRUE(e.message().contains(QStringLiteral("ERROR_PRICECOST"))) << e.what();
    }
    // The document was already made when its line was refused, so equal counts show that the
    // header was undone along with the line.
    EXPECT_EQ(footprint(false), before);
}

TEST_F(DocumentTest, CustomerDebtLimitWhenSwitchedOn)
{
    const Ledger l = ledger();
    const int depot = l.depot();
    const int item = l.item();
    const int customer = l.customer();
    l.exec(QStringLiteral("UPDATE CUSTOMER SET AMOUNTLIMIT = 100 WHERE IDKEY = ?C"), {{QStringLiteral("C"), customer}});
    // Twice the ordered quantity is in stock, so only the debt limit can stand in the way.
    l.receipt(depot, item, QDate::currentDate(), 20);
    const int o = order(customer, item, 10); // 150 against a limit of 100
    OptionScope debtCheck(l, QStringLiteral("OP13"), 1);
    const QString before = footprint(false);
    // Unlike the cost rule, the debt limit declines with a null result and raises no error.
    EXPECT_EQ(createSale(o, customer, depot), 0);
    EXPECT_EQ(footprint(false), before);
    // A payment of 60 brings the debt after the sale to 90.
    l.exec(QStringLiteral("INSERT INTO ORDERMONEY (IDDATE, IDCUSTOMER, IDORDERLIST, IDCURRENCY, AMOUNT) "
                          "VALUES (CURRENT_DATE, ?C, ?O, 'USD', 60)"),
           {{QStringLiteral("C"), customer}, {QStringLiteral("O"), o}});
    // The same order now goes through: 150 less the 60 paid is 90, which is within the limit of
    // 100.
    EXPECT_GT(createSale(o, customer, depot), 0);
    EXPECT_EQ(l.value(QStringLiteral("SELECT FIRST 1 IDTABLE FROM DEALERSHIP_LOG WHERE IDUPDATENAME = 'Добавление' "
                                     "AND IDTABLE = 'Оплата'")).toString(),
              QStringLiteral("Оплата"));
}

TEST_F(DocumentTest, CommodityDefaultsReachItsItemsWhenSwitchedOn)
{
    const Ledger l = ledger();
    const int item = l.item(1);
    const QVariantMap key{{QStringLiteral("I"), item}};
    // The change is made to the commodity, found through its item, and never to the item itself,
    // so a new value on the item can only come from the server.
    const QString update = QStringLiteral("UPDATE COMMODITY SET FACTOR = ?F, IDMEASURE = ?M "
                                          "WHERE IDKEY = (SELECT IDCOMMODITY FROM COMMODITYDETAILS WHERE IDKEY = ?I)");
    // Joining text with a null gives null in SQL, so a missing measure is turned into an empty
    // text to keep the factor readable.
    const QString itemState = QStringLiteral("SELECT FACTOR || '/' || COALESCE(IDMEASURE, '') FROM COMMODITYDETAILS WHERE IDKEY = ?I");
    {
        OptionScope off(l, QStringLiteral("OP4"), 0);
        l.exec(update, {{QStringLiteral("F"), 5}, {QStringLiteral("M"), QStringLiteral("Литр")}, {QStringLiteral("I"), item}});
        // The commodity now has a factor of 5, while the item keeps its 1.00 and has no measure.
        EXPECT_EQ(l.value(itemState, key).toString(), QStringLiteral("1.00/"));
    }
    OptionScope on(l, QStringLiteral("OP4"), 1);
    // These values differ from the first update, so the result cannot be mistaken for a late
    // effect of it.
    l.exec(update, {{QStringLiteral("F"), 3}, {QStringLiteral("M"), QStringLiteral("Метр")}, {QStringLiteral("I"), item}});
    EXPECT_EQ(l.value(itemState, key).toString(), QStringLiteral("3.00/Метр"));
}

TEST_F(DocumentTest, DeletingAnOrderKeepsItsSalesUnlessSwitchedOn)
{
    const Ledger l = ledger();
    const int depot = l.depot();
    const int item = l.item();
    const int customer = l.customer();
    l.receipt(depot, item, QDate::currentDate(), 10);
    const int o = order(customer, item, 4);
    const int invoice = createSale(o, customer, depot);
    ASSERT_GT(invoice, 0);
    // A payment of the order, and one of no order as the client writes it.
    const QString pay = QStringLiteral("INSERT INTO ORDERMONEY (IDDATE, IDCUSTOMER, IDORDERLIST, IDCURRENCY, AMOUNT) "
                                       "VALUES (CURRENT_DATE, ?C, ?O, 'USD', 10)");
    l.exec(pay, {{QStringLiteral("C"), customer}, {QStringLiteral("O"), o}});
    // An order key of -1 is how a payment of no order is stored, and it is the value the deletion
    // below is expected to leave behind.
    l.exec(pay, {{QStringLiteral("C"), customer}, {QStringLiteral("O"), -1}});
    OptionScope keep(l, QStringLiteral("OP2"), 0);
    l.exec(QStringLiteral("DELETE FROM ORDERLIST WHERE IDKEY = ?O"), {{QStringLiteral("O"), o}});
    // One payment had -1 from the start and the other got it when its order was deleted, so the
    // customer's money is kept in full.
    EXPECT_EQ(l.key(QStringLiteral("SELECT COUNT(*) FROM ORDERMONEY WHERE IDCUSTOMER = ?C AND IDORDERLIST = -1"),
                    {{QStringLiteral("C"), customer}}),
              2);
    const QVariantMap key{{QStringLiteral("K"), invoice}};
    // The invoice no longer names an order and still has its one line. Counting a column skips
    // nulls, so the final 0 means that the line's link to the order line was cleared.
    EXPECT_EQ(l.value(QStringLiteral("SELECT COALESCE(I.IDCALCULATION, -1) || '/' || COUNT(D.IDKEY) || '/' || "
                                     "COUNT(D.IDORDERCONTENT) FROM INVOICE04 I JOIN DEALERSHIP04 D ON D.IDINVOICE04 = I.IDKEY "
                                     "WHERE I.IDKEY = ?K GROUP BY I.IDCALCULATION"), key).toString(),
              QStringLiteral("-1/1/0"));
    // The sale still stands, so its 4 units stay out of the 10 received.
    EXPECT_DOUBLE_EQ(l.stock(depot, item, QDate::currentDate()), 6);
    // A sale document made by hand may carry any calculation value the client writes.
    EXPECT_NO_THROW(l.exec(QStringLiteral("INSERT INTO INVOICE04 (IDDATE, IDCURRENCY, IDCUSTOMER, IDDEPOT, IDCALCULATION) "
                                          "VALUES (CURRENT_DATE, 'USD', ?C, ?D, 0)"),
                           {{QStringLiteral("C"), customer}, {QStringLiteral("D"), depot}}));
}

TEST_F(DocumentTest, ReportProceduresGiveBalanceAndProfit)
{
    const Ledger l = ledger();
    const int depot = l.depot();
    const int item = l.item();
    const int customer = l.customer();
    l.receipt(depot, item, QDate::currentDate(), 10, 10);
    const int o = order(customer, item, 4); // 60 at 15 a unit, cost 40
    // The extra 5 belongs to the order alone, which makes the ordered and the sold amounts differ
    // in the balance below.
    l.exec(QStringLiteral("UPDATE ORDERLIST SET AMOUNTADD = 5 WHERE IDKEY = ?O"), {{QStringLiteral("O"), o}});
    const int invoice = createSale(o, customer, depot);
    ASSERT_GT(invoice, 0);
    l.exec(QStringLiteral("INSERT INTO ORDERMONEY (IDDATE, IDCUSTOMER, IDORDERLIST, IDCURRENCY, AMOUNT) "
                          "VALUES (CURRENT_DATE, ?C, ?O, 'USD', 50)"),
           {{QStringLiteral("C"), customer}, {QStringLiteral("O"), o}});
    // The order comes to 60 plus 5, which is 65, and the balance is the 50 paid less those 65, so
    // -15. Measured against the sale of 60 it would be -10.
    EXPECT_EQ(l.value(QStringLiteral("SELECT IDCURRENCY || '/' || AMOUNTORDER || '/' || AMOUNTSALE || '/' || AMOUNTPAY || '/' || BALANS "
                                     "FROM SP_GETCUSTOMERBALANS(?C, NULL)"),
                      {{QStringLiteral("C"), customer}}).toString(),
              QStringLiteral("USD/65.00/60.00/50.00/-15.00"));
    // Profit is the sale of 60 less the cost of 4 units at 10, which is 20. The extra 5 on the
    // order does not enter it.
    EXPECT_EQ(l.value(QStringLiteral("SELECT AMOUNTSALE || '/' || AMOUNTSALEOWNER || '/' || AMOUNTOWNER || '/' || PROFIT "
                                     "FROM SP_GETPROFIT(CURRENT_DATE, CURRENT_DATE) WHERE IDINVOICE04 = ?K"),
                      {{QStringLiteral("K"), invoice}}).toString(),
              QStringLiteral("60.00/60.00/40.00/20.00"));
    // Outside the period there is nothing.
    EXPECT_TRUE(l.value(QStringLiteral("SELECT PROFIT FROM SP_GETPROFIT(CURRENT_DATE - 10, CURRENT_DATE - 1) WHERE IDINVOICE04 = ?K"),
                        {{QStringLiteral("K"), invoice}}).isNull());
}

} // namespace
} // namespace vorta::dbtest
