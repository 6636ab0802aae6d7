// Rates in force, stock on a date, and the stock and multiplicity rules for every booking.

#include "tests/database/Fixture.h"

#include <functional>

#include "platform/db/Error.h"

namespace vorta::dbtest {
namespace {

constexpr long kUserException = 335544517; // isc_except: a database exception was raised
// The SQLCODE that goes with the code above. The refusal cases compare both, so a constraint error
// or a lock conflict does not pass for a refused stock change.
constexpr int kUserExceptionSqlCode = -836;

// Adds nothing to DatabaseTest; the derived name only gives these tests their own suite name.
class StockTest : public DatabaseTest
{
};

// Two rates for one pair, ten days apart, are looked up from days before, between and after them.
// The subquery finds the latest IDDATE not after the asked date, and the outer select reads that
// day's rate.
TEST_F(StockTest, RateInForceIsTheLatestOnOrBeforeTheDate)
{
    const QDate first(2026, 3, 10);
    ledger().exec(QStringLiteral("INSERT INTO EXCHANGE (IDDATE, IDCURRENCY1, IDCURRENCY2, AMOUNT) VALUES (?D, 'EUR', 'UAH', 44.5)"),
                  {{QStringLiteral("D"), first}});
    ledger().exec(QStringLiteral("INSERT INTO EXCHANGE (IDDATE, IDCURRENCY1, IDCURRENCY2, AMOUNT) VALUES (?D, 'EUR', 'UAH', 45.25)"),
                  {{QStringLiteral("D"), first.addDays(10)}});
    struct Case { int days; QVariant rate; };
    // Days count from 10 March. Day -1 precedes both rates and gives NULL; day 0 counts because
    // the comparison is <=; day 5 still finds 10 March, so 44.5; day 10 finds 20 March, so 45.25;
    // day 400 shows that a rate does not expire.
    const Case cases[] = {{-1, QVariant()}, {0, 44.5}, {5, 44.5}, {10, 45.25}, {400, 45.25}};
    // The client's own rate query.
    const QString sql = QStringLiteral(
        "Select Amount from Exchange where IDCurrency1=?IDCurrency1 and IDCurrency2=?IDCurrency2 and IDDate = "
        "(Select Max(IDDate) from Exchange where IDDate<=?IDDate and IDCurrency1=?IDCurrency1 and IDCurrency2=?IDCurrency2)");
    for (const Case& c : cases) {
        const QVariant rate = ledger().value(sql, {{QStringLiteral("IDCurrency1"), QStringLiteral("EUR")},
                                                   {QStringLiteral("IDCurrency2"), QStringLiteral("UAH")},
                                                   {QStringLiteral("IDDate"), first.addDays(c.days)}});
        EXPECT_EQ(rate.isNull(), c.rate.isNull()) << c.days;
        if (!c.rate.isNull()) {
            EXPECT_DOUBLE_EQ(rate.toDouble(), c.rate.toDouble()) << c.days;
        }
    }
    // A second rate for the same pair and day is refused.
    EXPECT_THROW(ledger().exec(QStringLiteral("INSERT INTO EXCHANGE (IDDATE, IDCURRENCY1, IDCURRENCY2, AMOUNT) VALUES (?D, 'EUR', 'UAH', 1)"),
                               {{QStringLiteral("D"), first}}),
                 db::Error);
}

// Receipts enter the stock of a date only once that date is reached, while withdrawals lower it on
// any date, even one before their own. The numbers below follow one lot through both rules.
TEST_F(StockTest, ReceiptCountsFromItsDateWithdrawalWhateverItsDate)
{
    const Ledger l = ledger();
    const QDate today = QDate::currentDate();
    const int depot = l.depot();
    const int item = l.item();
    l.receipt(depot, item, today, 10);
    l.receipt(depot, item, today.addDays(1), 5);
    EXPECT_DOUBLE_EQ(l.stock(depot, item, today), 10);
    // Tomorrow sees both receipts, 10 + 5; today saw only the first.
    EXPECT_DOUBLE_EQ(l.stock(depot, item, today.addDays(1)), 15);
    l.writeOff(depot, item, today.addDays(1), 3);
    // The write-off is dated tomorrow, yet today's figure falls too: 10 - 3 = 7.
    EXPECT_DOUBLE_EQ(l.stock(depot, item, today), 7);
    // Today's stock is 7: a withdrawal of 8 today is refused although 12 are there tomorrow.
    EXPECT_THROW(l.writeOff(depot, item, today, 8), db::Error);
    // Tomorrow holds 10 + 5 - 3 = 12, so this takes exactly what is left. Zero is allowed; only a
    // stock below zero is refused.
    EXPECT_NO_THROW(l.writeOff(depot, item, today.addDays(1), 12));
    EXPECT_DOUBLE_EQ(l.stock(depot, item, today.addDays(1)), 0);
}

// Each case books 10 received today, then makes one change that would leave stock negative.
struct Refusal
{
    // Prefixes the failure messages, since the cases share one loop and one set of checks.
    const char* name;
    // Gets the keys of the case's own depot, item, receipt line and write-off line, and uses just
    // those it needs. It has to throw db::Error; returning normally counts as a failure.
    std::function<void(const Ledger&, int depot, int item, int receiptLine, int writeOffLine)> change;
};

// Each case starts from 10 received and 8 written off, so 2 are left. The changes reach stock by
// different routes: new lines, edited or deleted lines, and edits of a receipt's header.
TEST_F(StockTest, NegativeStockIsRefusedForEveryKindOfBooking)
{
    const QDate today = QDate::currentDate();
    // The lambdas capture today by reference, so they may run only while this test body is active,
    // as the loop below does.
    const Refusal cases[] = {
        {"write-off beyond stock",
         [&](const Ledger& l, int depot, int item, int, int) { l.writeOff(depot, item, today, 5); }},
        {"write-off line raised",
         [&](const Ledger& l, int, int, int, int line) {
             // Raising the write-off from 8 to 11 would leave 10 - 11 = -1.
             l.exec(QStringLiteral("UPDATE DEALERSHIP02 SET QUANTITY = 11 WHERE IDKEY = ?K"), {{QStringLiteral("K"), line}});
         }},
        {"receipt line lowered below what left",
         [&](const Ledger& l, int, int, int line, int) {
             // Lowering the receipt to 5 with 8 already taken would leave -3.
             l.exec(QStringLiteral("UPDATE DEALERSHIP01 SET QUANTITY = 5 WHERE IDKEY = ?K"), {{QStringLiteral("K"), line}});
         }},
        {"receipt line deleted",
         [&](const Ledger& l, int, int, int line, int) {
             // Without its receipt line the lot would stand at 0 - 8 = -8.
             l.exec(QStringLiteral("DELETE FROM DEALERSHIP01 WHERE IDKEY = ?K"), {{QStringLiteral("K"), line}});
         }},
        {"receipt moved to a later date",
         [&](const Ledger& l, int, int, int line, int) {
             // The edit is made on the header, found through the line, and adds five days to its
             // date. The receipt would drop out of today's stock while the write-off of 8 still
             // counts, leaving -8.
             l.exec(QStringLiteral("UPDATE INVOICE01 SET IDDATE = IDDATE + 5 WHERE IDKEY = "
                                   "(SELECT IDINVOICE01 FROM DEALERSHIP01 WHERE IDKEY = ?K)"),
                    {{QStringLiteral("K"), line}});
         }},
        {"receipt taken out of the stock turnover",
         [&](const Ledger& l, int, int, int line, int) {
             // Clearing ISREAL on the header takes the receipt's quantity out of stock without
             // touching the line, again leaving -8.
             l.exec(QStringLiteral("UPDATE INVOICE01 SET ISREAL = 0 WHERE IDKEY = "
                                   "(SELECT IDINVOICE01 FROM DEALERSHIP01 WHERE IDKEY = ?K)"),
                    {{QStringLiteral("K"), line}});
         }},
        {"movement beyond stock",
         [&](const Ledger& l, int depot, int item, int, int) {
             // A movement needs a second depot to receive the goods; the shortage arises at the
             // first one, in IDDEPOTOUT.
             const int target = l.depot();
             const int doc = l.key(QStringLiteral("INSERT INTO INVOICE03 (IDDATE, IDDEPOTIN, IDDEPOTOUT) VALUES (?D, ?I, ?O) RETURNING IDKEY"),
                                   {{QStringLiteral("D"), today}, {QStringLiteral("I"), target}, {QStringLiteral("O"), depot}});
             // Moving 3 out of the 2 that are left would give -1 at the source.
             l.exec(QStringLiteral("INSERT INTO DEALERSHIP03 (IDINVOICE03, IDCOMMODITYDETAILS, PRICEOWNER, QUANTITY) VALUES (?D, ?T, 10, 3)"),
                    {{QStringLiteral("D"), doc}, {QStringLiteral("T"), item}});
         }},
    };
    // A new depot and item for each round keep the cases apart: what one leaves behind cannot
    // change the stock another one checks.
    for (const Refusal& c : cases) {
        const Ledger l = ledger();
        const int depot = l.depot();
        const int item = l.item();
        const int receiptLine = l.receipt(depot, item, today, 10);
        const int writeOffLine = l.writeOff(depot, item, today, 8);
        // A try block instead of EXPECT_THROW, because the codes and the text of the error are
        // checked as well as its type.
        try {
            c.change(l, depot, item, receiptLine, writeOffLine);
            // Non-fatal, so the stock check below and the remaining cases still run after an
            // accepted change.
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const db::Error& e) {
            EXPECT_EQ(e.errorCode(), kUserException) << c.name;
            EXPECT_EQ(e.sqlCode(), kUserExceptionSqlCode) << c.name;
            // The message has to carry the exception's name as well as its Russian text for the
            // user, which says that stock is short and cannot become negative.
            EXPECT_TRUE(e.message().contains(QStringLiteral("ERROR_REMAINDER1"))) << c.name << ": " << e.what();
            EXPECT_TRUE(e.message().contains(
                QStringLiteral("Недостаточно товара на складе: остаток не может стать отрицательным!")))
                << c.name << ": " << e.what();
        }
        // A refused change must leave no trace: the lot is still at 10 - 8 = 2.
        EXPECT_DOUBLE_EQ(l.stock(depot, item, today), 2) << c.name << ": stock changed";
    }
}

// A withdrawal counts on every date, so a later one must not take what an earlier-dated
// withdrawal relies on: the lot would be short on that earlier date. A sale made from an order
// leaves that stock alone too.
TEST_F(StockTest, LaterWithdrawalLeavesAnEarlierOneItsStock)
{
    const Ledger l = ledger();
    const QDate today = QDate::currentDate();
    const int depot = l.depot();
    const int item = l.item();
    // Received 8 three days ago and 5 yesterday. The write-off below is dated like the first
    // receipt and uses it up, so that day stands at 8 - 8 = 0.
    l.receipt(depot, item, today.addDays(-3), 8);
    l.receipt(depot, item, today.addDays(-1), 5);
    l.writeOff(depot, item, today.addDays(-3), 8);
    // 13 received by today and 8 taken, but all 8 of three days ago are already taken.
    try {
        // Looking at today alone, 13 - 8 = 5 would be enough. On the day three days back it would
        // mean 8 - 8 - 5 = -5, so the check has to cover earlier dates as well as the withdrawal's
        // own.
        l.writeOff(depot, item, today, 5);
        ADD_FAILURE() << "a later withdrawal took an earlier one's stock";
    } catch (const db::Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Недостаточно товара на складе")))
            << e.what();
    }
    EXPECT_DOUBLE_EQ(l.stock(depot, item, today.addDays(-3)), 0);
    // The sale procedure finds nothing it may take for an order of 5 and creates nothing.
    const int customer = l.customer();
    const int order = l.key(QStringLiteral("INSERT INTO ORDERLIST (IDDATE, IDCUSTOMER, IDCURRENCY) "
                                           "VALUES (CURRENT_DATE, ?C, 'USD') "
                                           "RETURNING IDKEY"),
                            {{QStringLiteral("C"), customer}});
    // An order line does not take stock by itself; the attempt comes with the procedure call
    // below.
    l.exec(QStringLiteral("INSERT INTO ORDERCONTENT (IDORDERLIST, IDCOMMODITYDETAILS, IDCOLOR, "
                          "PRICESALE, QUANTITY) "
                          "VALUES (?O, ?I, 0, 15, 5)"),
           {{QStringLiteral("O"), order}, {QStringLiteral("I"), item}});
    // The procedure hands back the key of the sale it made. NULL means none was created, so here
    // the shortage shows as an empty result and not as an exception.
    EXPECT_TRUE(
        l.value(
             QStringLiteral(
                 "EXECUTE PROCEDURE SP_CreateSaleInvoice ?O, ?C, ?D, CURRENT_DATE, 'USD', '', 0"),
             {{QStringLiteral("O"), order},
              {QStringLiteral("C"), customer},
              {QStringLiteral("D"), depot}})
            .isNull());
    EXPECT_DOUBLE_EQ(l.stock(depot, item, today.addDays(-3)), 0);
}

TEST_F(StockTest, StockControlSwitchedOffAllowsNegativeStock)
{
    const Ledger l = ledger();
    // Held in a named object that lives to the end of the test; a temporary would already be
    // destroyed when the write-off runs.
    OptionScope off(l, QStringLiteral("OP1"), 0);
    const int depot = l.depot();
    const int item = l.item();
    // Nothing was ever received here, so with the control on this would be refused like the first
    // refusal case.
    EXPECT_NO_THROW(l.writeOff(depot, item, QDate::currentDate(), 4));
    EXPECT_DOUBLE_EQ(l.stock(depot, item, QDate::currentDate()), -4);
}

TEST_F(StockTest, QuantitiesMustBeMultiplesOfTheFactor)
{
    const Ledger l = ledger();
    const QDate today = QDate::currentDate();
    const int depot = l.depot();
    // The argument is the item's factor, and booked quantities have to be whole multiples of it.
    const int item = l.item(2.5);
    struct Case { double quantity; bool accepted; };
    // 5 is 2 x 2.5 and 7.5 is 3 x 2.5. 4 leaves 1.5 over, and 0.01 is less than one multiple.
    for (const Case c : {Case{5, true}, Case{7.5, true}, Case{4, false}, Case{0.01, false}}) {
        try {
            l.receipt(depot, item, today, c.quantity);
            // Reached only when the receipt went through, so it reports a wrong acceptance; the
            // check in the catch block reports a wrong refusal.
            EXPECT_TRUE(c.accepted) << c.quantity;
        } catch (const db::Error& e) {
            EXPECT_FALSE(c.accepted) << c.quantity;
            EXPECT_TRUE(e.message().contains(QStringLiteral("ERROR_FACTOR"))) << e.what();
        }
    }
    // A large factor: the remainder of 0.01 is still seen.
    const int crate = l.item(200);
    // 400 is 2 x 200, while 200.01 misses a multiple by only 0.01. For these the test asks just
    // that they are refused, not by which message.
    for (const Case c : {Case{400, true}, Case{200.01, false}, Case{-0.01, false}}) {
        try {
            l.receipt(depot, crate, today, c.quantity);
            EXPECT_TRUE(c.accepted) << c.quantity;
        } catch (const db::Error& e) {
            EXPECT_FALSE(c.accepted) << c.quantity << " " << e.what();
        }
    }
    // Changing a booked line to a non-multiple is refused as well, and keeps the line.
    const int line = l.receipt(depot, item, today, 10);
    EXPECT_THROW(l.exec(QStringLiteral("UPDATE DEALERSHIP01 SET QUANTITY = 11 WHERE IDKEY = ?K"), {{QStringLiteral("K"), line}}),
                 db::Error);
    EXPECT_DOUBLE_EQ(l.number(QStringLiteral("SELECT QUANTITY FROM DEALERSHIP01 WHERE IDKEY = ?K"), {{QStringLiteral("K"), line}}), 10);
    // With this option at 0 the quantity 4, refused for the same item above, is accepted.
    OptionScope off(l, QStringLiteral("OP5"), 0);
    EXPECT_NO_THROW(l.receipt(depot, item, today, 4));
}

TEST_F(StockTest, EveryStockChangeIsJournaled)
{
    const Ledger l = ledger();
    const QDate today = QDate::currentDate();
    // Taken before the depot and the item are created, so the difference at the end also shows
    // that creating them writes no entry.
    const int before = l.key(QStringLiteral("SELECT COUNT(*) FROM DEALERSHIP_LOG"));
    const int depot = l.depot();
    const int item = l.item();
    const int line = l.receipt(depot, item, today, 10);
    l.exec(QStringLiteral("UPDATE DEALERSHIP01 SET QUANTITY = 12 WHERE IDKEY = ?K"), {{QStringLiteral("K"), line}});
    // Reads the newest entry, the one with the highest key, as one text with its parts joined by
    // '|'.
    const QString edit = l.value(QStringLiteral("SELECT FIRST 1 IDUPDATENAME || '|' || IDTABLE || '|' || DISCRIPTION "
                                               "FROM DEALERSHIP_LOG ORDER BY IDKEY DESC")).toString();
    // The entry names the kind of change (an edit) and of document (a receipt), then gives the
    // state before it. Lines in the text end in a bare carriage return.
    EXPECT_TRUE(edit.startsWith(QStringLiteral("Правка|Приход|    До события  \r"))) << edit.toStdString();
    EXPECT_TRUE(edit.contains(QStringLiteral("  Наименование -(K-1) Наименование\r"))) << edit.toStdString();
    // An empty line separates the state before the change from the state after it.
    EXPECT_TRUE(edit.contains(QStringLiteral("\r\r  После события  \r"))) << edit.toStdString();
    l.exec(QStringLiteral("DELETE FROM DEALERSHIP01 WHERE IDKEY = ?K"), {{QStringLiteral("K"), line}});
    // One entry each for the insert, the update and the delete of the line.
    EXPECT_EQ(l.key(QStringLiteral("SELECT COUNT(*) FROM DEALERSHIP_LOG")) - before, 3);
    EXPECT_EQ(l.value(QStringLiteral("SELECT FIRST 1 IDUPDATENAME FROM DEALERSHIP_LOG ORDER BY IDKEY DESC")).toString(),
              QStringLiteral("Удаление"));
}

TEST_F(StockTest, MovementsBookBothDepotsAndKeepTheirOrder)
{
    const Ledger l = ledger();
    const QDate today = QDate::currentDate();
    const int source = l.depot();
    const int target = l.depot();
    const int item = l.item();
    l.receipt(source, item, today, 10);
    // Books a document with a single line and returns the key of the line, not of the document,
    // because the later edits work on lines. The outgoing colour is fixed at 0.
    const auto move = [&](int from, int to, int colorIn, double quantity) {
        const int doc = l.key(QStringLiteral("INSERT INTO INVOICE03 (IDDATE, IDDEPOTIN, IDDEPOTOUT) VALUES (?D, ?I, ?O) RETURNING IDKEY"),
                              {{QStringLiteral("D"), today}, {QStringLiteral("I"), to}, {QStringLiteral("O"), from}});
        return l.key(QStringLiteral("INSERT INTO DEALERSHIP03 (IDINVOICE03, IDCOMMODITYDETAILS, IDCOLORIN, IDCOLOROUT, PRICEOWNER, "
                                    "QUANTITY) VALUES (?D, ?T, ?C, 0, 10, ?Q) RETURNING IDKEY"),
                     {{QStringLiteral("D"), doc}, {QStringLiteral("T"), item}, {QStringLiteral("C"), colorIn},
                      {QStringLiteral("Q"), quantity}});
    };
    // Edits the one movement line that both depots' stocks depend on, so a single update has to
    // correct two lots.
    const auto setQuantity = [&](int line, double quantity) {
        l.exec(QStringLiteral("UPDATE DEALERSHIP03 SET QUANTITY = ?Q WHERE IDKEY = ?K"),
               {{QStringLiteral("Q"), quantity}, {QStringLiteral("K"), line}});
    };
    // Red goods at the source become blue goods at the target.
    const int line = move(source, target, 1, 4);
    EXPECT_DOUBLE_EQ(l.stock(source, item, today), 6);
    // The last two arguments match the movement line: PRICEOWNER 10 and IDCOLORIN 1.
    EXPECT_DOUBLE_EQ(l.stock(target, item, today, 10, 1), 4);
    setQuantity(line, 7);
    // The edit replaces the earlier quantity and is not added to it: 10 - 7 = 3, not 6 - 7.
    EXPECT_DOUBLE_EQ(l.stock(source, item, today), 3);
    EXPECT_DOUBLE_EQ(l.stock(target, item, today, 10, 1), 7);
    // 11 is more than the 10 ever received, so the source would fall to -1.
    EXPECT_THROW(setQuantity(line, 11), db::Error);
    // 7 x 10 = 70.00: the header's amount followed the accepted edit and was not moved by the
    // refused one.
    EXPECT_EQ(l.value(QStringLiteral("SELECT AMOUNTOWNER FROM INVOICE03 WHERE IDKEY = (SELECT IDINVOICE03 FROM DEALERSHIP03 "
                                     "WHERE IDKEY = ?K)"), {{QStringLiteral("K"), line}}).toString(),
              QStringLiteral("70.00"));

    // Within one depot and mark: every change keeps the stock, so none may be refused half-way.
    // The moved goods are then written off, so only the self-movement's own receipt is left.
    const int self = move(source, source, 0, 3);
    l.writeOff(source, item, today, 3);
    EXPECT_DOUBLE_EQ(l.stock(source, item, today), 0);
    // Before this the lot has 13 in (10 + 3) and 13 out (7 + 3 + 3). Lowering the incoming side
    // first would show 11 - 13 = -2 for a moment, though the finished change balances.
    EXPECT_NO_THROW(setQuantity(self, 1));
    // The opposite trap: with 11 in and 11 out, raising the outgoing side first would show 11 - 13
    // = -2.
    EXPECT_NO_THROW(setQuantity(self, 3));
    // Removing the incoming side first would show 10 - 13 = -3, although the deletion as a whole
    // leaves the stock at 0.
    EXPECT_NO_THROW(l.exec(QStringLiteral("DELETE FROM DEALERSHIP03 WHERE IDKEY = ?K"), {{QStringLiteral("K"), self}}));
    EXPECT_DOUBLE_EQ(l.stock(source, item, today), 0);
    // Taking goods back from the target that were sold there is refused.
    const int writeOff = l.key(QStringLiteral("INSERT INTO INVOICE02 (IDDATE, IDDEPOT) VALUES (?D, ?P) RETURNING IDKEY"),
                               {{QStringLiteral("D"), today}, {QStringLiteral("P"), target}});
    // Written out by hand to set colour 1: it takes 5 of the 7 blue goods that the movement
    // brought to the target.
    l.exec(QStringLiteral("INSERT INTO DEALERSHIP02 (IDINVOICE02, IDCOMMODITYDETAILS, IDCOLOR, PRICEOWNER, QUANTITY) "
                          "VALUES (?W, ?I, 1, 10, 5)"),
           {{QStringLiteral("W"), writeOff}, {QStringLiteral("I"), item}});
    // Cutting the movement from 7 to 4 would be fine for the source but leaves the target at 4 - 5
    // = -1.
    EXPECT_THROW(setQuantity(line, 4), db::Error);
    EXPECT_DOUBLE_EQ(l.stock(target, item, today, 10, 1), 2);
}

TEST_F(StockTest, ReceiptOutsideTheTurnoverCountsOnlyOnceReal)
{
    const Ledger l = ledger();
    const QDate today = QDate::currentDate();
    const int depot = l.depot();
    // Factor 2: the 6 booked below is a multiple, the 3 is not.
    const int item = l.item(2);
    const int doc = l.key(QStringLiteral("INSERT INTO INVOICE01 (IDDATE, IDCURRENCY, IDDEPOT, ISREAL) VALUES (?D, 'USD', ?P, 0) "
                                         "RETURNING IDKEY"),
                          {{QStringLiteral("D"), today}, {QStringLiteral("P"), depot}});
    const QString line = QStringLiteral("INSERT INTO DEALERSHIP01 (IDINVOICE01, IDCOMMODITYDETAILS, PRICEOWNER, QUANTITY) "
                                        "VALUES (?D, ?I, 10, ?Q)");
    l.exec(line, {{QStringLiteral("D"), doc}, {QStringLiteral("I"), item}, {QStringLiteral("Q"), 6}});
    EXPECT_DOUBLE_EQ(l.stock(depot, item, today), 0);
    // Kept out of stock, the quantity is still held to the multiplicity rule.
    EXPECT_THROW(l.exec(line, {{QStringLiteral("D"), doc}, {QStringLiteral("I"), item}, {QStringLiteral("Q"), 3}}), db::Error);
    // Only the header changes, yet the lines already booked under it enter the stock. The result
    // of 6 also shows that the refused line of 3 left nothing.
    l.exec(QStringLiteral("UPDATE INVOICE01 SET ISREAL = 1 WHERE IDKEY = ?D"), {{QStringLiteral("D"), doc}});
    EXPECT_DOUBLE_EQ(l.stock(depot, item, today), 6);
}

} // namespace
} // namespace vorta::dbtest
