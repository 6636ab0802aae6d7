// The totals the server keeps for documents and orders follow every line change and stay
// exactly the rounded sum of their lines: lines whose amounts each round to nothing still add up.

#include "tests/database/Fixture.h"

#include <QDate>

namespace vorta::dbtest {
namespace {

// One kind of lines and its header, with the totals kept there and how each is summed.
struct Total
{
    // Header column that holds the total; expectTotals puts it into its query as it stands.
    const char* column;
    const char* sum; // over the header's lines
};

// The strings are pieces of SQL, so one test body can run the same steps on each pair of tables.
// The test hands newHeader the full set of depot, customer and supplier values, and a statement
// uses just the ones it names.
struct LineKind
{
    const char* lines;
    const char* header;
    // Column of the line table that holds the header's IDKEY.
    const char* link;
    const char* newHeader;   // ?D depot, ?T second depot, ?C customer, ?S supplier; RETURNING IDKEY
    const char* newLine;     // ?H header, ?I item, ?Q quantity, ?P price
    // A SET clause, like the two below it, placed into an UPDATE of one line.
    const char* setPrice;    // ?P
    const char* setDiscount; // null when the lines have none
    const char* setOther;    // another change that moves an amount between totals, or null
    std::vector<Total> totals;
};

// Sale lines are the special case: their own price stays at 0.07 while ?P sets the sale price, and
// BACKLOG decides which of the two sale totals a line counts in. They are the one kind with a
// setOther change.
const LineKind kKinds[] = {
    {"DEALERSHIP01",
     "INVOICE01",
     "IDINVOICE01",
     "INSERT INTO INVOICE01 (IDDATE, IDNO, IDCURRENCY, IDDEPOT) VALUES (CURRENT_DATE, 'П', 'USD', "
     "?D) RETURNING IDKEY",
     "INSERT INTO DEALERSHIP01 (IDINVOICE01, IDCOMMODITYDETAILS, IDCOLOR, PRICEORIGINAL, "
     "PRICEOWNER, QUANTITY) "
     "VALUES (?H, ?I, 0, ?P, ?P, ?Q)",
     "PRICEORIGINAL = ?P, PRICEOWNER = ?P",
     "SALEDISCOUNT = 5",
     nullptr,
     {{"AMOUNTORIGINAL", "QUANTITY * PRICEORIGINAL"}, {"AMOUNTOWNER", "QUANTITY * PRICEOWNER"}}},
    {"DEALERSHIP02",
     "INVOICE02",
     "IDINVOICE02",
     "INSERT INTO INVOICE02 (IDDATE, IDNO, IDDEPOT) VALUES (CURRENT_DATE, 'С', ?D) RETURNING IDKEY",
     "INSERT INTO DEALERSHIP02 (IDINVOICE02, IDCOMMODITYDETAILS, IDCOLOR, PRICEOWNER, QUANTITY) "
     "VALUES (?H, ?I, 0, ?P, ?Q)",
     "PRICEOWNER = ?P",
     nullptr,
     nullptr,
     {{"AMOUNTOWNER", "QUANTITY * PRICEOWNER"}}},
    {"DEALERSHIP03",
     "INVOICE03",
     "IDINVOICE03",
     "INSERT INTO INVOICE03 (IDDATE, IDNO, IDDEPOTOUT, IDDEPOTIN) VALUES (CURRENT_DATE, 'М', ?D, "
     "?T) RETURNING IDKEY",
     "INSERT INTO DEALERSHIP03 (IDINVOICE03, IDCOMMODITYDETAILS, IDCOLOROUT, IDCOLORIN, "
     "PRICEOWNER, QUANTITY) "
     "VALUES (?H, ?I, 0, 0, ?P, ?Q)",
     "PRICEOWNER = ?P",
     nullptr,
     nullptr,
     {{"AMOUNTOWNER", "QUANTITY * PRICEOWNER"}}},
    {"DEALERSHIP04",
     "INVOICE04",
     "IDINVOICE04",
     "INSERT INTO INVOICE04 (IDDATE, IDNO, IDCURRENCY, IDCUSTOMER, IDDEPOT) VALUES (CURRENT_DATE, "
     "'Р', 'USD', ?C, ?D) "
     "RETURNING IDKEY",
     "INSERT INTO DEALERSHIP04 (IDINVOICE04, IDCOMMODITYDETAILS, IDCOLOR, PRICEOWNER, PRICESALE, "
     "QUANTITY, BACKLOG) "
     "VALUES (?H, ?I, 0, 0.07, ?P, ?Q, 0)",
     "PRICESALE = ?P",
     "DISCOUNT = 5",
     "BACKLOG = 1",
     {{"AMOUNTOWNER", "QUANTITY * PRICEOWNER"},
      {"AMOUNTSALE1", "IIF(BACKLOG = 0, QUANTITY * PRICESALE, 0)"},
      {"AMOUNTSALE2", "IIF(BACKLOG <> 0, QUANTITY * PRICESALE, 0)"}}},
    {"ORDERCONTENT",
     "ORDERLIST",
     "IDORDERLIST",
     "INSERT INTO ORDERLIST (IDDATE, IDCUSTOMER, IDCURRENCY) VALUES (CURRENT_DATE, ?C, 'USD') "
     "RETURNING IDKEY",
     "INSERT INTO ORDERCONTENT (IDORDERLIST, IDCOMMODITYDETAILS, IDCOLOR, PRICESALE, QUANTITY) "
     "VALUES (?H, ?I, 0, ?P, ?Q)",
     "PRICESALE = ?P",
     "DISCOUNT = 5",
     nullptr,
     {{"AMOUNT", "QUANTITY * PRICESALE"}}},
    {"ORDERCONTENTREQUEST",
     "ORDERLISTREQUEST",
     "IDORDERLISTREQUEST",
     "INSERT INTO ORDERLISTREQUEST (IDDATE, IDSUPPLIER, IDCURRENCY) VALUES (CURRENT_DATE, ?S, "
     "'USD') RETURNING IDKEY",
     "INSERT INTO ORDERCONTENTREQUEST (IDORDERLISTREQUEST, IDCOMMODITYDETAILS, IDCOLOR, "
     "PRICEORIGINAL, QUANTITY, "
     "QUANTITYORIGINAL) VALUES (?H, ?I, 0, ?P, ?Q, ?Q)",
     "PRICEORIGINAL = ?P",
     "SALEDISCOUNT = 5",
     nullptr,
     {{"AMOUNT", "PRICEORIGINAL * QUANTITYORIGINAL"}}},
};

class TotalsTest : public DatabaseTest
{
protected:
    // Each total as kept, next to the lines' sum rounded once (the two-decimal text of each).
    void expectTotals(const LineKind& kind, int header, const char* step) const
    {
        for (const Total& t : kind.totals) {
            // Reads the kept total and the fresh sum in one statement, joined by a space. The cast
            // is applied after SUM, so rounding happens once; rounding inside the sum would repeat
            // the very error the test looks for. COALESCE makes the sum 0 for a header without
            // lines.
            const QString sql =
                QStringLiteral("SELECT H.%1 || ' ' || CAST((SELECT COALESCE(SUM(%2), 0) FROM %3 "
                               "WHERE %4 = H.IDKEY) "
                               "AS NUMERIC(15,2)) FROM %5 H WHERE H.IDKEY = ?K")
                    .arg(QString::fromUtf8(t.column), QString::fromUtf8(t.sum),
                         QString::fromUtf8(kind.lines), QString::fromUtf8(kind.link),
                         QString::fromUtf8(kind.header));
            // Compared as text with two decimals, so no floating-point tolerance can hide a
            // difference of a cent.
            const QStringList pair = ledger()
                                         .value(sql, {{QStringLiteral("K"), header}})
                                         .toString()
                                         .split(QLatin1Char(' '));
            // A missing header or a NULL total gives an empty text, which splits into one part;
            // stopping here keeps pair[1] from being read. The assertion leaves only this
            // function, and the calling test goes on.
            ASSERT_EQ(pair.size(), 2) << kind.lines << " " << step;
            EXPECT_EQ(pair[0].toStdString(), pair[1].toStdString())
                << kind.lines << " " << step << ": " << t.column << " kept against the lines' sum";
        }
    }
};

// Runs the same sequence on each kind of lines and checks the totals after each step. The
// single-line steps use different lines: 0 for quantity, 1 for price, 2 for discount, 3 for
// deletion, 4 and 5 for setOther. A wrong total is thus reported under the step that caused it.
TEST_F(TotalsTest, EveryLineChangeKeepsTheTotalsAtTheLinesSum)
{
    const Ledger l = ledger();
    const int depot = l.depot();
    const int target = l.depot();
    const int customer = l.customer();
    const int supplier =
        l.key(QStringLiteral("INSERT INTO SUPPLIER (TEXT) VALUES ('Поставщик') RETURNING IDKEY"));
    for (const LineKind& kind : kKinds) {
        // Stock for the withdrawals at both prices the lines use.
        const int item = l.item();
        // The price of the first seven lines; the receipt at 0.13 covers withdrawal lines whose
        // PRICEOWNER is changed later. The 100 pieces are far more than the steps take, so stock
        // control does not interfere.
        l.receipt(depot, item, QDate::currentDate(), 100, 0.07);
        l.receipt(depot, item, QDate::currentDate(), 100, 0.13);
        const int header =
            l.key(QString::fromUtf8(kind.newHeader), {{QStringLiteral("D"), depot},
                                                      {QStringLiteral("T"), target},
                                                      {QStringLiteral("C"), customer},
                                                      {QStringLiteral("S"), supplier}});
        // Seven lines of 0.07 x 0.07 = 0.0049 (and a few more): each rounds to nothing, the sum
        // does not.
        QList<int> lines;
        // Quantities alternate between 0.07 and 0.08, so line amounts are 0.0049 and 0.0056. After
        // three lines the sum is 0.0154, kept as 0.02, while adding rounded amounts would give
        // 0.01. All seven make 0.0364, kept as 0.04 against 0.03.
        for (int i = 0; i < 7; ++i) {
            l.exec(QString::fromUtf8(kind.newLine), {{QStringLiteral("H"), header},
                                                     {QStringLiteral("I"), item},
                                                     {QStringLiteral("Q"), 0.07 + (i % 2) * 0.01},
                                                     {QStringLiteral("P"), 0.07}});
            expectTotals(kind, header, "insert");
        }
        // Fetches the keys in the order of insertion, one row per query. The first arg call fills
        // %1 and %2, the second puts the one-based row number into both places of %3.
        const QVariantList keys = [&] {
            QVariantList k;
            for (int i = 0; i < 7; ++i)
                k << l.value(QStringLiteral(
                                 "SELECT IDKEY FROM %1 WHERE %2 = ?H ORDER BY IDKEY ROWS %3 TO %3")
                                 .arg(QString::fromUtf8(kind.lines), QString::fromUtf8(kind.link))
                                 .arg(i + 1),
                             {{QStringLiteral("H"), header}});
            return k;
        }();
        // Only %1 is filled here. The %2 left in the text is the lowest marker remaining, so each
        // later update.arg() puts its own SET clause there.
        const QString update =
            QStringLiteral("UPDATE %1 SET %2 WHERE IDKEY = ?K").arg(QString::fromUtf8(kind.lines));
        l.exec(update.arg(QStringLiteral("QUANTITY = 1.33")), {{QStringLiteral("K"), keys[0]}});
        expectTotals(kind, header, "quantity");
        l.exec(update.arg(QString::fromUtf8(kind.setPrice)),
               {{QStringLiteral("K"), keys[1]}, {QStringLiteral("P"), 0.13}});
        expectTotals(kind, header, "price");
        if (kind.setDiscount != nullptr) {
            // The expected sum has no discount term: the kept total is measured against the price
            // and quantity that the line holds after the change.
            l.exec(update.arg(QString::fromUtf8(kind.setDiscount)),
                   {{QStringLiteral("K"), keys[2]}});
            expectTotals(kind, header, "discount");
        }
        if (kind.setOther != nullptr) {
            // Two lines move, 0.0049 and 0.0056, so together they bring 0.0105 to the other total,
            // kept as 0.01. Both totals are checked afterwards, the one that loses and the one
            // that gains.
            l.exec(update.arg(QString::fromUtf8(kind.setOther)), {{QStringLiteral("K"), keys[4]}});
            l.exec(update.arg(QString::fromUtf8(kind.setOther)), {{QStringLiteral("K"), keys[5]}});
            expectTotals(kind, header, kind.setOther);
        }
        // Taking a line away has to remove its unrounded amount; subtracting a rounded one would
        // leave the total off the sum of the rest.
        l.exec(QStringLiteral("DELETE FROM %1 WHERE IDKEY = ?K").arg(QString::fromUtf8(kind.lines)),
               {{QStringLiteral("K"), keys[3]}});
        expectTotals(kind, header, "delete");
        // All lines of the document changed by one statement, as "Из резерва в продажу" does.
        l.exec(QStringLiteral("UPDATE %1 SET QUANTITY = QUANTITY + 0.01 WHERE %2 = ?H")
                   .arg(QString::fromUtf8(kind.lines), QString::fromUtf8(kind.link)),
               {{QStringLiteral("H"), header}});
        expectTotals(kind, header, "all lines");
        // Removes the six remaining lines in one statement while the header stays, so its totals
        // have to come back to zero without leftovers.
        l.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?H")
                   .arg(QString::fromUtf8(kind.lines), QString::fromUtf8(kind.link)),
               {{QStringLiteral("H"), header}});
        expectTotals(kind, header, "emptied");
        // expectTotals only shows that two texts agree; this fixes the value itself at zero.
        EXPECT_EQ(l.value(QStringLiteral("SELECT %1 FROM %2 WHERE IDKEY = ?K")
                              .arg(QString::fromUtf8(kind.totals.front().column),
                                   QString::fromUtf8(kind.header)),
                          {{QStringLiteral("K"), header}})
                      .toString(),
                  QStringLiteral("0.00"))
            << kind.lines;
    }
}

// A sale line between sold and reserved, and a sale made from an order: the order's issued and
// reserved quantities and amounts follow.
TEST_F(TotalsTest, OrderIssuedAndReservedFollowItsSaleLines)
{
    const Ledger l = ledger();
    const int depot = l.depot();
    const int customer = l.customer();
    const int item = l.item();
    // 10 pieces are enough for the order of 7, so the sale can be made in full.
    l.receipt(depot, item, QDate::currentDate(), 10, 0.07);
    const int order = l.key(QStringLiteral("INSERT INTO ORDERLIST (IDDATE, IDCUSTOMER, IDCURRENCY) "
                                           "VALUES (CURRENT_DATE, ?C, 'USD') "
                                           "RETURNING IDKEY"),
                            {{QStringLiteral("C"), customer}});
    // 7 x 0.07 = 0.49 is the order's amount in the checks below.
    const int orderLine = l.key(QStringLiteral("INSERT INTO ORDERCONTENT (IDORDERLIST, "
                                               "IDCOMMODITYDETAILS, IDCOLOR, PRICESALE, QUANTITY) "
                                               "VALUES (?O, ?I, 0, 0.07, 7) RETURNING IDKEY"),
                                {{QStringLiteral("O"), order}, {QStringLiteral("I"), item}});
    // Here the last argument is 1, and the checks that follow show the sale starting out as
    // reserved: 0 issued and 7 reserved.
    const int sale =
        l.key(QStringLiteral(
                  "EXECUTE PROCEDURE SP_CreateSaleInvoice ?O, ?C, ?D, CURRENT_DATE, 'USD', '', 1"),
              {{QStringLiteral("O"), order},
               {QStringLiteral("C"), customer},
               {QStringLiteral("D"), depot}});
    // Fatal, because the steps below need the key of a real sale.
    ASSERT_GT(sale, 0);
    // Issued quantity first, reserved second; the query for the amounts puts the order's own
    // amount before the same two.
    const QString quantities = QStringLiteral(
        "SELECT QUANTITYDEPOT1 || ' ' || QUANTITYDEPOT2 FROM ORDERCONTENT WHERE IDKEY = ?K");
    const QString amounts = QStringLiteral("SELECT AMOUNT || ' ' || AMOUNTDEPOT1 || ' ' || "
                                           "AMOUNTDEPOT2 FROM ORDERLIST WHERE IDKEY = ?K");
    EXPECT_EQ(l.value(quantities, {{QStringLiteral("K"), orderLine}}).toString(),
              QStringLiteral("0.00 7.00"));
    EXPECT_EQ(l.value(amounts, {{QStringLiteral("K"), order}}).toString(),
              QStringLiteral("0.49 0.00 0.49"));
    // Clearing BACKLOG turns the reserved lines into sold ones. Quantity and amount have to move
    // over as a whole: 7 pieces and 0.49.
    l.exec(QStringLiteral("UPDATE DEALERSHIP04 SET BACKLOG = 0 WHERE IDINVOICE04 = ?S"),
           {{QStringLiteral("S"), sale}});
    EXPECT_EQ(l.value(quantities, {{QStringLiteral("K"), orderLine}}).toString(),
              QStringLiteral("7.00 0.00"));
    EXPECT_EQ(l.value(amounts, {{QStringLiteral("K"), order}}).toString(),
              QStringLiteral("0.49 0.49 0.00"));
    EXPECT_EQ(
        l.value(QStringLiteral(
                    "SELECT AMOUNTSALE1 || ' ' || AMOUNTSALE2 FROM INVOICE04 WHERE IDKEY = ?S"),
                {{QStringLiteral("S"), sale}})
            .toString(),
        QStringLiteral("0.49 0.00"));
    // Fewer pieces sold lower the issued side to 3 x 0.07 = 0.21. The order's own amount stays at
    // 0.49, because the ordered quantity is still 7.
    l.exec(QStringLiteral("UPDATE DEALERSHIP04 SET QUANTITY = 3 WHERE IDINVOICE04 = ?S"),
           {{QStringLiteral("S"), sale}});
    EXPECT_EQ(l.value(quantities, {{QStringLiteral("K"), orderLine}}).toString(),
              QStringLiteral("3.00 0.00"));
    EXPECT_EQ(l.value(amounts, {{QStringLiteral("K"), order}}).toString(),
              QStringLiteral("0.49 0.21 0.00"));
    // The statement names only the sale's header, yet what its lines had issued has to be taken
    // back from the order, which itself remains at 0.49.
    l.exec(QStringLiteral("DELETE FROM INVOICE04 WHERE IDKEY = ?S"), {{QStringLiteral("S"), sale}});
    EXPECT_EQ(l.value(quantities, {{QStringLiteral("K"), orderLine}}).toString(),
              QStringLiteral("0.00 0.00"));
    EXPECT_EQ(l.value(amounts, {{QStringLiteral("K"), order}}).toString(),
              QStringLiteral("0.49 0.00 0.00"));
}

} // namespace
} // namespace vorta::dbtest
