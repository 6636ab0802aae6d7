/*
 * Runs the SQL of the database tests one statement at a time and builds the rows they start from.
 * The functions value and exec open the transactions; the others reach the server through them. A
 * builder that needs several rows therefore commits each parent before its child, and a failure
 * halfway leaves the parents in the database. The object holds only a reference to the connection,
 * which must outlive it.
 */
#include "tests/database/Ledger.h"

#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

namespace vorta::dbtest {

namespace {

// With nowait, a row or table held by another transaction gives an error at once instead of
// hanging the test. With rec_version, a read takes the last committed version of a row that
// someone else is changing.
const QStringList writeParams{QStringLiteral("write"), QStringLiteral("nowait"),
                              QStringLiteral("read_committed"), QStringLiteral("rec_version")};

} // namespace

// Commits even after a plain SELECT, because the same path serves INSERT .. RETURNING, whose row
// has to stay.
QVariant Ledger::value(const QString& sql, const QVariantMap& params) const
{
    db::Transaction tr(m_db, writeParams);
    db::Query q(m_db, tr);
    q.setSql(sql);
    // Names are passed without the question mark: "D" fills ?D.
    for (auto it = params.begin(); it != params.end(); ++it)
        q.setParam(it.key(), it.value());
    QVariant result;
    try {
        q.exec();
        if (q.next())
            result = q.value(0);
        // The value is already taken out, so the query can be closed before its transaction ends.
        q.close();
        tr.commit();
    } catch (const db::Error&) {
        // The error may come from the commit as well as from the statement, hence the check before
        // rolling back.
        if (tr.isActive())
            tr.rollback();
        // Passed on so that a test can expect the refusal.
        throw;
    }
    return result;
}

// Same course as value, but no row is fetched, so a returned key would be lost here.
void Ledger::exec(const QString& sql, const QVariantMap& params) const
{
    db::Transaction tr(m_db, writeParams);
    db::Query q(m_db, tr);
    q.setSql(sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        q.setParam(it.key(), it.value());
    try {
        q.exec();
        q.close();
        tr.commit();
    } catch (const db::Error&) {
        if (tr.isActive())
            tr.rollback();
        throw;
    }
}

// No row and a NULL both come out as 0, so a test that expects 0 cannot tell them apart.
double Ledger::number(const QString& sql, const QVariantMap& params) const
{
    return value(sql, params).toDouble();
}

// Also serves for COUNT(*) results. A missing row gives 0 here too.
int Ledger::key(const QString& sql, const QVariantMap& params) const
{
    return value(sql, params).toInt();
}

// The UPDATE has no WHERE, so it sets the column in every row of OPTIONS.
void Ledger::setOption(const QString& column, int value) const
{
    // Column names come from the tests' own tables, never from outside.
    exec(QStringLiteral("UPDATE OPTIONS SET %1 = ?V").arg(column), {{QStringLiteral("V"), value}});
}

// Every depot gets the same name, and LockTest looks for that name in an error message; tests tell
// depots apart by key.
int Ledger::depot() const
{
    return key(QStringLiteral("INSERT INTO DEPOT (TEXT) VALUES ('Склад') RETURNING IDKEY"));
}

int Ledger::customer() const
{
    return key(QStringLiteral("INSERT INTO CUSTOMER (TEXT, AMOUNTLIMIT) VALUES ('Клиент', 0) RETURNING IDKEY"));
}

// Goes down the catalogue from the top level, since each row needs the key of its parent. Two
// calls share no parent.
int Ledger::item(double factor) const
{
    const int l0 = key(QStringLiteral("INSERT INTO COMMODITYL0 (TEXT) VALUES ('Раздел') RETURNING IDKEY"));
    const int l1 = key(QStringLiteral("INSERT INTO COMMODITYL1 (IDCOMMODITYL0, TEXT) VALUES (?P, 'Группа') RETURNING IDKEY"),
                       {{QStringLiteral("P"), l0}});
    const int l2 = key(QStringLiteral("INSERT INTO COMMODITYL2 (IDCOMMODITYL1, TEXT) VALUES (?P, 'Подгруппа') RETURNING IDKEY"),
                       {{QStringLiteral("P"), l1}});
    const int c = key(QStringLiteral("INSERT INTO COMMODITY (IDCOMMODITYL2, TEXT) VALUES (?P, 'Товар') RETURNING IDKEY"),
                      {{QStringLiteral("P"), l2}});
    // LockTest compares this code and name with the text of a server message, so they have to
    // change together.
    return key(QStringLiteral("INSERT INTO COMMODITYDETAILS (IDCOMMODITY, CODEOWNER, TEXT, IDCURRENCY, FACTOR) "
                              "VALUES (?P, 'K-1', 'Наименование', 'USD', ?F) RETURNING IDKEY"),
               {{QStringLiteral("P"), c}, {QStringLiteral("F"), factor}});
}

// The date and depot belong to the header, the item and price to the line. ?P appears twice and
// fills both price columns from one binding.
int Ledger::receipt(int depot, int item, const QDate& date, double quantity, double price) const
{
    const int invoice = key(QStringLiteral("INSERT INTO INVOICE01 (IDDATE, IDNO, IDCURRENCY, IDDEPOT) "
                                           "VALUES (?D, 'П', 'USD', ?DEPOT) RETURNING IDKEY"),
                            {{QStringLiteral("D"), date}, {QStringLiteral("DEPOT"), depot}});
    return key(QStringLiteral("INSERT INTO DEALERSHIP01 (IDINVOICE01, IDCOMMODITYDETAILS, IDCOLOR, PRICEORIGINAL, "
                              "PRICEOWNER, QUANTITY) VALUES (?I, ?ITEM, 0, ?P, ?P, ?Q) RETURNING IDKEY"),
               {{QStringLiteral("I"), invoice}, {QStringLiteral("ITEM"), item},
                {QStringLiteral("P"), price}, {QStringLiteral("Q"), quantity}});
}

// The price has to match that of the receipt for stock to count both together; the defaults are
// both 10.
int Ledger::writeOff(int depot, int item, const QDate& date, double quantity, double price) const
{
    const int invoice = key(QStringLiteral("INSERT INTO INVOICE02 (IDDATE, IDNO, IDDEPOT) "
                                           "VALUES (?D, 'С', ?DEPOT) RETURNING IDKEY"),
                            {{QStringLiteral("D"), date}, {QStringLiteral("DEPOT"), depot}});
    return key(QStringLiteral("INSERT INTO DEALERSHIP02 (IDINVOICE02, IDCOMMODITYDETAILS, IDCOLOR, PRICEOWNER, "
                              "QUANTITY) VALUES (?I, ?ITEM, 0, ?P, ?Q) RETURNING IDKEY"),
               {{QStringLiteral("I"), invoice}, {QStringLiteral("ITEM"), item},
                {QStringLiteral("P"), price}, {QStringLiteral("Q"), quantity}});
}

// Withdrawals are negative rows. With 10 received on 1 March and 4 withdrawn on 5 March, the stock
// on 1 March is already 6, and on 28 February it is -4. A lot without rows gives 0.
double Ledger::stock(int depot, int item, const QDate& date, double price, int color) const
{
    // The client's own rule: receipts up to the date, withdrawals whatever their date.
    return number(QStringLiteral("SELECT COALESCE(SUM(QUANTITY), 0) FROM REMAINDER WHERE IDDEPOT = ?DEPOT "
                                 "AND IDCOMMODITYDETAILS = ?ITEM AND PRICEOWNER = ?P AND IDCOLOR = ?C "
                                 "AND ((IDDATE <= ?D AND QUANTITY > 0) OR (QUANTITY < 0))"),
                  {{QStringLiteral("DEPOT"), depot}, {QStringLiteral("ITEM"), item},
                   {QStringLiteral("P"), price}, {QStringLiteral("C"), color}, {QStringLiteral("D"), date}});
}

} // namespace vorta::dbtest
