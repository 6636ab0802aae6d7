// What a document's size costs the server's bookkeeping, measured in one run on one schema
// database: 5,000 sale lines booked into one document against ten documents of 500 lines,
// "Из резерва в продажу" on them, one update of every receipt line, and how long
// SP_CreateSaleInvoice holds the stock lock for an order of 5,000 lines (and of 500).
// A ratio near 1 means a line costs the same whatever the size of its document.

#include "database/tool/DatabaseBuilder.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

using vorta::db::Database;
using vorta::db::Query;
using vorta::db::Transaction;

constexpr int kLines = 5000;
constexpr int kSmallDocs = 10;
constexpr int kSmallLines = kLines / kSmallDocs;

const QStringList kWindowTrans{QStringLiteral("write"), QStringLiteral("nowait"),
                               QStringLiteral("read_committed"), QStringLiteral("rec_version")};
const QStringList kLockTrans{QStringLiteral("consistency"), QStringLiteral("lock_write=REMAINDER"),
                             QStringLiteral("exclusive")};

QStringList connectionLines()
{
    return {QStringLiteral("user_name=SYSDBA"), QStringLiteral("lc_ctype=WIN1251")};
}

double seconds(const std::function<void()>& body)
{
    QElapsedTimer t;
    t.start();
    body();
    return t.nsecsElapsed() / 1e9;
}

class Bench
{
public:
    explicit Bench(const QString& path)
    {
        m_db.setDatabaseName(path);
        m_db.setParams(connectionLines());
        m_db.open();
    }

    // Runs one statement in a transaction of its own; the first column of its first row.
    int exec(const QString& sql, const QVariantMap& params = {})
    {
        Transaction tr(m_db, kWindowTrans);
        Query q(m_db, tr);
        q.setSql(sql);
        for (auto it = params.begin(); it != params.end(); ++it)
            q.setParam(it.key(), it.value());
        q.exec();
        const int result = q.fieldCount() > 0 && q.next() ? q.value(0).toInt() : 0;
        q.close();
        tr.commit();
        return result;
    }

    // Items 1..kLines of the bench (their keys returned from `first`), a depot, a customer, and a
    // receipt of 100 of each so that every sale below finds its stock.
    void prepare()
    {
        m_depot = exec(QStringLiteral("INSERT INTO DEPOT (TEXT) VALUES ('Склад') RETURNING IDKEY"));
        m_customer = exec(QStringLiteral(
            "INSERT INTO CUSTOMER (TEXT, AMOUNTLIMIT) VALUES ('Покупатель', 0) RETURNING IDKEY"));
        Transaction tr(m_db);
        vorta::db::executeScript(m_db, tr,
                                 QStringLiteral(R"(
SET TERM ^ ;
EXECUTE BLOCK AS
DECLARE VARIABLE I INTEGER = 0;
DECLARE VARIABLE C INTEGER;
BEGIN
  INSERT INTO COMMODITYL0 (TEXT) VALUES ('Раздел') RETURNING IDKEY INTO :C;
  INSERT INTO COMMODITYL1 (IDCOMMODITYL0, TEXT) VALUES (:C, 'Группа') RETURNING IDKEY INTO :C;
  INSERT INTO COMMODITYL2 (IDCOMMODITYL1, TEXT) VALUES (:C, 'Подгруппа') RETURNING IDKEY INTO :C;
  INSERT INTO COMMODITY (IDCOMMODITYL2, TEXT, IDCURRENCY, FACTOR) VALUES (:C, 'Товар', 'USD', 0) RETURNING IDKEY INTO :C;
  WHILE (I < %1) DO
  BEGIN
    INSERT INTO COMMODITYDETAILS (IDCOMMODITY, CODEOWNER, TEXT, IDCURRENCY, FACTOR)
    VALUES (:C, 'B-' || :I, 'Наименование ' || :I, 'USD', 0);
    I = I + 1;
  END
END^
SET TERM ; ^
)")
                                     .arg(kLines),
                                 QStringLiteral("bench items"));
        tr.commit();
        m_firstItem = exec(QStringLiteral("SELECT MIN(IDKEY) FROM COMMODITYDETAILS"));
    }

    int receiptHeader()
    {
        return exec(QStringLiteral("INSERT INTO INVOICE01 (IDDATE, IDNO, IDCURRENCY, IDDEPOT) "
                                   "VALUES (CURRENT_DATE - 1, 'П', 'USD', ?D) "
                                   "RETURNING IDKEY"),
                    {{QStringLiteral("D"), m_depot}});
    }

    int saleHeader()
    {
        return exec(
            QStringLiteral("INSERT INTO INVOICE04 (IDDATE, IDNO, IDCURRENCY, IDCUSTOMER, IDDEPOT) "
                           "VALUES (CURRENT_DATE, 'Р', 'USD', ?C, ?D) RETURNING IDKEY"),
            {{QStringLiteral("C"), m_customer}, {QStringLiteral("D"), m_depot}});
    }

    // Lines one statement each, as the document window posts them, all in one transaction:
    // `count` lines for each of the headers, the items of the n-th header starting at n * count.
    void lines(const QString& sql, const QList<int>& headers, int count)
    {
        Transaction tr(m_db, kWindowTrans);
        Query q(m_db, tr);
        q.setSql(sql);
        for (int n = 0; n < headers.size(); ++n) {
            for (int i = n * count; i < (n + 1) * count; ++i) {
                q.setParam(QStringLiteral("H"), headers[n]);
                q.setParam(QStringLiteral("I"), m_firstItem + i);
                q.exec();
                q.close();
            }
        }
        tr.commit();
    }

    void receiptLines(const QList<int>& headers, int count)
    {
        lines(QStringLiteral("INSERT INTO DEALERSHIP01 (IDINVOICE01, IDCOMMODITYDETAILS, IDCOLOR, "
                             "PRICEORIGINAL, PRICEOWNER, "
                             "QUANTITY) VALUES (?H, ?I, 0, 10, 10, 100)"),
              headers, count);
    }

    void saleLines(const QList<int>& headers, int count)
    {
        lines(QStringLiteral("INSERT INTO DEALERSHIP04 (IDINVOICE04, IDCOMMODITYDETAILS, IDCOLOR, "
                             "PRICEOWNER, PRICESALE, "
                             "QUANTITY, BACKLOG) VALUES (?H, ?I, 0, 10, 15.55, 1, 1)"),
              headers, count);
    }

    // Statements, one per header, in one transaction.
    void perHeader(const QString& sql, const QList<int>& headers)
    {
        Transaction tr(m_db, kWindowTrans);
        Query q(m_db, tr);
        for (const int h : headers) {
            q.setSql(sql.arg(h));
            q.exec();
            q.close();
        }
        tr.commit();
    }

    int order(int count)
    {
        const int key = exec(QStringLiteral("INSERT INTO ORDERLIST (IDDATE, IDCUSTOMER, "
                                            "IDCURRENCY) VALUES (CURRENT_DATE, ?C, 'USD') "
                                            "RETURNING IDKEY"),
                             {{QStringLiteral("C"), m_customer}});
        lines(QStringLiteral("INSERT INTO ORDERCONTENT (IDORDERLIST, IDCOMMODITYDETAILS, IDCOLOR, "
                             "PRICESALE, QUANTITY) "
                             "VALUES (?H, ?I, 0, 16.35, 1)"),
              {key}, count);
        return key;
    }

    // The stock-locking transaction from its start to its commit.
    double createSale(int order)
    {
        return seconds([&] {
            Transaction tr(m_db, kLockTrans);
            tr.start();
            Query q(m_db, tr);
            q.setSql(QStringLiteral(
                "execute procedure SP_CreateSaleInvoice ?O, ?C, ?D, CURRENT_DATE, 'USD', '', 0"));
            q.setParam(QStringLiteral("O"), order);
            q.setParam(QStringLiteral("C"), m_customer);
            q.setParam(QStringLiteral("D"), m_depot);
            q.exec();
            if (!q.next() || q.value(0).isNull())
                throw vorta::db::Error(QStringLiteral("no sale was created"));
            q.close();
            tr.commit();
        });
    }

private:
    Database m_db;
    int m_depot = 0;
    int m_customer = 0;
    int m_firstItem = 0;
};

// Times of the one big document and of the ten small ones; each pair is measured twice (small
// first, then big) and the better time of each kept, so neither side pays for a cold cache.
struct Pair
{
    double big = 1e100;
    double small = 1e100;
    void add(double b, double s)
    {
        big = std::min(big, b);
        small = std::min(small, s);
    }
};

void report(const char* what, const Pair& p)
{
    const QByteArray label = QString::fromUtf8(what).leftJustified(42).toUtf8();
    std::printf("%s %8.3f s  %8.3f s  ratio %.2f\n", label.constData(), p.big, p.small,
                p.big / p.small);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("FIREBIRD"))
        qputenv("FIREBIRD", VORTA_CLIENT_FBROOT);
    if (qEnvironmentVariableIsEmpty("FIREBIRD_LOCK"))
        qputenv("FIREBIRD_LOCK", VORTA_CLIENT_FBROOT "/lock");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("booking.fdb"));
    try {
        // The schema folder to measure: the source tree's, or one given (an older schema, say).
        const QString scripts = app.arguments().size() > 1
                                    ? app.arguments().at(1)
                                    : QStringLiteral(VORTA_SOURCE_DATABASE_DIR);
        vorta::dbtool::DatabaseBuilder builder{QDir(scripts)};
        builder.create(path, connectionLines(), vorta::dbtool::DatabaseBuilder::Content::Schema);
        Bench bench(path);
        bench.prepare();
        std::printf("%d lines in one document against %d documents of %d lines each\n", kLines,
                    kSmallDocs, kSmallLines);

        Pair receipts, sales, toSale, update, lock;
        for (int round = 0; round < 2; ++round) {
            // Receipts: the stock every sale below takes from.
            QList<int> small;
            for (int d = 0; d < kSmallDocs; ++d)
                small << bench.receiptHeader();
            const QList<int> big{bench.receiptHeader()};
            double s = seconds([&] { bench.receiptLines(small, kSmallLines); });
            receipts.add(seconds([&] { bench.receiptLines(big, kLines); }), s);

            // One update of every line of a receipt, lowering each (counted under its lock).
            const QString lowerAll = QStringLiteral(
                "UPDATE DEALERSHIP01 SET QUANTITY = QUANTITY - 1 WHERE IDINVOICE01 = %1");
            s = seconds([&] { bench.perHeader(lowerAll, small); });
            update.add(seconds([&] { bench.perHeader(lowerAll, big); }), s);

            // Sale lines, booked as reservations, then "Из резерва в продажу", the window's one
            // statement per document.
            QList<int> smallSales;
            for (int d = 0; d < kSmallDocs; ++d)
                smallSales << bench.saleHeader();
            const QList<int> bigSale{bench.saleHeader()};
            s = seconds([&] { bench.saleLines(smallSales, kSmallLines); });
            sales.add(seconds([&] { bench.saleLines(bigSale, kLines); }), s);
            const QString allBackLog =
                QStringLiteral("Update Dealership04 Set BackLog=0 where IDInvoice04=%1");
            s = seconds([&] { bench.perHeader(allBackLog, smallSales); });
            toSale.add(seconds([&] { bench.perHeader(allBackLog, bigSale); }), s);

            // The sale procedure in the stock-locking transaction, from its start to its commit.
            const int smallOrder = bench.order(kSmallLines);
            const int bigOrder = bench.order(kLines);
            s = bench.createSale(smallOrder);
            lock.add(bench.createSale(bigOrder), s);
        }
        std::printf("%-42s %10s  %10s\n", "", "1 x 5000", "10 x 500");
        report("receipt lines inserted", receipts);
        report("receipt lines lowered by one update", update);
        report("sale lines inserted", sales);
        report("\"Из резерва в продажу\"", toSale);
        std::printf("SP_CreateSaleInvoice holds the stock lock %.3f s for an order of %d lines, "
                    "%.3f s for %d lines "
                    "(ratio per line %.2f)\n",
                    lock.big, kLines, lock.small, kSmallLines,
                    lock.big / (lock.small * kSmallDocs));
    } catch (const vorta::db::Error& e) {
        std::fprintf(stderr, "booking_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
