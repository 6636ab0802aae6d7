// Fetch throughput of the server data set against its peers, measured in one run on one file.
#include "bench/common/FbSession.h"
#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <ibase.h>
#include <malloc.h>
#include <string>
#include <vector>

namespace {

using vorta::db::Database;
using vorta::db::DataSet;
using vorta::db::Transaction;

// BENCH is filled with keys 1 to kMaxRows without gaps, so a filter IDKEY <= n returns exactly n
// rows as long as n does not exceed this. main spells its two row counts as literals, and the
// larger one must not exceed this count.
constexpr int kMaxRows = 1000000;
constexpr int kHeaderRows = 100000;
// The EDIT tables are copied from BENCH by IDKEY <= kEditRows, so this must not exceed kMaxRows.
// bareUpdateLoop also runs through the keys 1 to kEditRows and expects each of them to exist.
constexpr int kEditRows = 100000;
// The five columns' own bytes in a typical row: integer 4, "Товар номер NNNNNN" 18 in
// WIN1251, numeric 8, double 8, date 4.
constexpr int kRawRowBytes = 42;

// Set once in main before createTable; the helpers below attach to this path, each with a
// connection of its own.
QString g_path;

// The same user and character set that FbSession and the Qt driver use, so the peers get the text
// column in the same encoding.
QStringList connectionLines()
{
    return {QStringLiteral("user_name=SYSDBA"), QStringLiteral("lc_ctype=WIN1251")};
}

// Fills the tables inside the server with execute block, so the rows do not travel through the
// client one by one. The values are computed from the row number, which makes each run work on the
// same data.
void createTable()
{
    Database db;
    db.setDatabaseName(g_path);
    db.setParams(connectionLines());
    db.create(16384);
    Transaction tr(db);
    // The terminator is switched to ^ around each block because the block's body contains
    // semicolons of its own. Row 1 gets the date 2015-01-02, and row 3650 wraps round to
    // 2015-01-01. mod(i * 7919, 1000) takes 1000 different values, so 1000 rows share each RATE
    // and the second key in sortBench has real work to do. Each arg() replaces every occurrence of
    // the lowest marker left, so one kEditRows serves all three %3.
    vorta::db::executeScript(
        db, tr,
        QStringLiteral(
            "create table BENCH (IDKEY integer not null primary key, TEXT varchar(40), AMOUNT "
            "numeric(15,2),\n"
            "  RATE double precision, IDDATE date);\n"
            "set term ^ ;\n"
            "execute block as declare i integer = 1; begin\n"
            "  while (i <= %1) do begin\n"
            "    insert into BENCH values (:i, 'Товар номер ' || :i, mod(:i * 37, 100000) / "
            "100.0,\n"
            "      mod(:i * 7919, 1000) / 7.0, dateadd(mod(:i, 3650) day to date '2015-01-01'));\n"
            "    i = i + 1;\n"
            "  end\n"
            "end^\n"
            "set term ; ^\n"
            "create table HEADERS (IDKEY integer not null primary key, IDNO varchar(20), IDDATE "
            "date,\n"
            "  AMOUNT numeric(15,2), DISCRIPTION blob sub_type 1);\n"
            "set term ^ ;\n"
            "execute block as declare i integer = 1; begin\n"
            "  while (i <= %2) do begin\n"
            "    insert into HEADERS values (:i, 'Н-' || :i, dateadd(mod(:i, 3650) day to date "
            "'2015-01-01'),\n"
            "      mod(:i * 37, 100000) / 100.0, 'Описание накладной ' || :i || ', доставка по "
            "адресу склада');\n"
            "    i = i + 1;\n"
            "  end\n"
            "end^\n"
            "set term ; ^\n"
            // Two equal tables, so that the loop and its peer each meet a table no other run
            // has left back versions in.
            "create table EDIT1 (IDKEY integer not null primary key, RATE double precision);\n"
            "create table EDIT2 (IDKEY integer not null primary key, RATE double precision);\n"
            "create table EDIT3 (IDKEY integer not null primary key, RATE double precision);\n"
            "insert into EDIT1 select IDKEY, RATE from BENCH where IDKEY <= %3;\n"
            "insert into EDIT2 select IDKEY, RATE from BENCH where IDKEY <= %3;\n"
            "insert into EDIT3 select IDKEY, RATE from BENCH where IDKEY <= %3;\n")
            .arg(kMaxRows)
            .arg(kHeaderRows)
            .arg(kEditRows));
    // The benchmarks read through other connections, which see these rows only after the commit.
    tr.commit();
}

// The column order is part of the contract: sortBench reads TEXT as column 1 and RATE as column 3,
// and qtDriver reads five columns by position.
QString selectText(int rows)
{
    return QStringLiteral("select IDKEY, TEXT, AMOUNT, RATE, IDDATE from BENCH where IDKEY <= %1")
        .arg(rows);
}

// glibc's count of bytes in allocated blocks for the whole process. Only the difference between
// two calls says something about the code between them.
size_t heapInUse()
{
    return mallinfo2().uordblks;
}

// Runs `body` `repeats` times and returns the best time in seconds.
double best(int repeats, const std::function<void()>& body)
{
    // A start value above any real time, so the first pass replaces it. With repeats of 1 this is
    // a plain stopwatch, which is how callers that keep their own minimum use it.
    double bestSeconds = 1e100;
    for (int i = 0; i < repeats; ++i) {
        QElapsedTimer t;
        t.start();
        body();
        bestSeconds = std::min(bestSeconds, t.nsecsElapsed() / 1e9);
    }
    return bestSeconds;
}

// The floor: attach, prepare, execute and fetch with the C API, touching every column's bytes.
long long bareLoop(int rows)
{
    // The 0 keeps the database's own page cache instead of the 30000 buffers FbSession asks for by
    // default. The data set's connection lines set no cache size either, so both sides read under
    // the same conditions.
    FbSession session(g_path.toStdString(), 0);
    // The same read-only, read committed, record version, no wait transaction that dataSetOpen
    // names in words. Change both together, or the ratio would also measure a difference in
    // transactions.
    const std::string tpb{isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed,
                          isc_tpb_rec_version, isc_tpb_nowait};
    long long checksum = 0;
    const long count =
        session.Fetch(selectText(rows).toStdString(), tpb, [&checksum](const XSQLDA& da) {
            for (int i = 0; i < da.sqld; ++i)
                checksum += static_cast<unsigned char>(da.sqlvar[i].sqldata[0]);
        });
    // Gives the sum a visible use, so that the optimizer cannot drop the reads that produced it.
    // The value compared with has no meaning; a match only prints an empty line.
    if (checksum == 42)
        std::puts("");
    return count;
}

// Attach, open and fetch everything; the seconds this took. Freeing the rows afterwards is not
// counted, as the peers keep no rows to free.
double dataSetOpen(int rows, size_t* bytesPerRow)
{
    // Started before the connection object exists, so that attaching counts here as it does for
    // the bare loop and the Qt driver.
    QElapsedTimer timer;
    timer.start();
    Database db;
    db.setDatabaseName(g_path);
    db.setParams(connectionLines());
    db.open();
    Transaction tr(db, {QStringLiteral("read"), QStringLiteral("read_committed"),
                        QStringLiteral("rec_version"), QStringLiteral("nowait")});
    // The data set is given pointers to db and tr. Declared last, it is destroyed first, while
    // both still exist.
    DataSet ds;
    ds.setDatabase(&db);
    ds.setTransaction(&tr);
    ds.setSelectSql(selectText(rows));
    // Taken after the connection, the transaction and the select text are set up, so the
    // difference covers what open() itself leaves allocated.
    const size_t before = heapInUse();
    ds.open();
    // Read before the heap is measured and before the destructors run, so neither is part of the
    // time.
    const double seconds = timer.nsecsElapsed() / 1e9;
    // The max keeps an empty result from dividing by zero. The quotient is a whole number of
    // bytes, rounded down, and a caller that repeats the call keeps the figure of the last run.
    if (bytesPerRow)
        *bytesPerRow = (heapInUse() - before) / static_cast<size_t>(std::max(1, ds.recordCount()));
    return seconds;
}

// Reads the same select through Qt's own driver and returns the row count, or 0 when the
// connection does not open.
long long qtDriver(int rows)
{
    // The inner scope ends the lives of the query and the connection handle before removeDatabase.
    // Qt warns that the connection is still in use if either is alive at that point.
    long long count = 0;
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("bench"));
        db.setDatabaseName(g_path);
        db.setUserName(QStringLiteral("SYSDBA"));
        db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=WIN1251"));
        if (!db.open()) {
            std::fprintf(stderr, "QIBASE: %s\n", qPrintable(db.lastError().text()));
            return 0;
        }
        QSqlQuery q(db);
        // Tells Qt that the rows are read once from front to back, so it need not keep earlier
        // ones for going back.
        q.setForwardOnly(true);
        q.exec(selectText(rows));
        long long checksum = 0;
        while (q.next()) {
            ++count;
            // value() builds a QVariant for each column, so converting the data is part of the
            // driver's time. Testing for null gives the result a use.
            for (int i = 0; i < 5; ++i)
                checksum += q.value(i).isNull() ? 0 : 1;
        }
        if (checksum == 42)
            std::puts("");
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));
    return count;
}

// isql-fb with its output to /dev/null; false (and its message) when it did not run the query.
bool isqlRun(const QString& scriptPath, const QString& isqlPath)
{
    QProcess p;
    // isql still formats each row, but no terminal or pipe slows it down.
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(QStringLiteral(VORTA_ISQL),
            {QStringLiteral("-user"), QStringLiteral("SYSDBA"), QStringLiteral("-ch"),
             QStringLiteral("WIN1251"), QStringLiteral("-q"), QStringLiteral("-i"), scriptPath,
             isqlPath});
    // -1 waits without a time limit; the default of 30 seconds could cut a long run short.
    p.waitForFinished(-1);
    const QByteArray errors = p.readAllStandardError();
    // Any text on the error stream counts as a failure, even when the exit code is 0.
    if (p.exitCode() != 0 || !errors.isEmpty()) {
        std::fprintf(stderr, "isql-fb: %s\n", errors.constData());
        return false;
    }
    return true;
}

// Loads the whole table into one data set and sorts it locally by RATE ascending and TEXT
// descending, then times the same keys over a vector of structs. Loading is outside both timings.
void sortBench()
{
    Database db;
    db.setDatabaseName(g_path);
    db.setParams(connectionLines());
    db.open();
    Transaction tr(db);
    DataSet ds;
    ds.setDatabase(&db);
    ds.setTransaction(&tr);
    ds.setSelectSql(selectText(kMaxRows));
    ds.open();
    const double dataSetSort = best(1, [&] {
        ds.sortBy({{QStringLiteral("RATE"), Qt::AscendingOrder},
                   {QStringLiteral("TEXT"), Qt::DescendingOrder}});
    });
    // The same two keys over plain structs, as the reference.
    struct Plain
    {
        double rate;
        QString text;
    };
    std::vector<Plain> plain;
    // The copy is made before the second stopwatch starts, so neither the allocation nor the
    // conversion to double and QString is counted as sorting.
    plain.reserve(static_cast<size_t>(ds.recordCount()));
    for (int r = 0; r < ds.recordCount(); ++r)
        plain.push_back({ds.value(r, 3).toDouble(), ds.value(r, 1).toString()});
    const double plainSort = best(1, [&] {
        // RATE goes up; within equal rates the > 0 turns the text order round. The comparison is
        // by character and not by number, so "Товар номер 2" comes before "Товар номер 10". No two
        // rows share a text, so the two keys settle the order completely.
        std::stable_sort(plain.begin(), plain.end(), [](const Plain& a, const Plain& b) {
            if (a.rate != b.rate)
                return a.rate < b.rate;
            return a.text.compare(b.text, Qt::CaseInsensitive) > 0;
        });
    });
    std::printf("local two-key sort of %d rows: DataSet %.3f s, plain vector %.3f s, ratio %.2f "
                "(goal <= 1.20)\n",
                ds.recordCount(), dataSetSort, plainSort, dataSetSort / plainSort);
}

// Opens the sale headers with or without their description blob; the seconds it took.
double headersOpen(bool withBlob)
{
    QElapsedTimer timer;
    timer.start();
    Database db;
    db.setDatabaseName(g_path);
    db.setParams(connectionLines());
    db.open();
    Transaction tr(db, {QStringLiteral("read"), QStringLiteral("read_committed"),
                        QStringLiteral("rec_version"), QStringLiteral("nowait")});
    DataSet ds;
    ds.setDatabase(&db);
    ds.setTransaction(&tr);
    // The star adds just DISCRIPTION to the four columns of the other select, so the difference
    // between the two times is the cost of the blob column.
    ds.setSelectSql(withBlob ? QStringLiteral("select * from HEADERS")
                             : QStringLiteral("select IDKEY, IDNO, IDDATE, AMOUNT from HEADERS"));
    ds.open();
    // The data set still holds its rows here, so freeing them and detaching are not counted.
    return timer.nsecsElapsed() / 1e9;
}

// The same two selects of the headers through the bare C API loop: what the server itself
// spends on the blob column.
double headersBare(bool withBlob)
{
    QElapsedTimer timer;
    timer.start();
    FbSession session(g_path.toStdString(), 0);
    const std::string tpb{isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed,
                          isc_tpb_rec_version, isc_tpb_nowait};
    long long checksum = 0;
    session.Fetch(withBlob ? "select * from HEADERS"
                           : "select IDKEY, IDNO, IDDATE, AMOUNT from HEADERS",
                  tpb, [&checksum](const XSQLDA& da) {
                      // For a blob column sqldata holds the blob's id and not its text. This loop
                      // opens no blob, so it measures the row fetch with the extra column and not
                      // the reading of the descriptions.
                      for (int i = 0; i < da.sqld; ++i)
                          checksum += static_cast<unsigned char>(da.sqlvar[i].sqldata[0]);
                  });
    if (checksum == 42)
        std::puts("");
    // The session is still attached at this point, so detaching is left out, as in headersOpen.
    return timer.nsecsElapsed() / 1e9;
}

// Runs the four variants in turn for three rounds and keeps the best of each, so a slow moment of
// the machine is less likely to weigh on one variant alone.
void blobBench()
{
    double with = 1e100, without = 1e100, bareWith = 1e100, bareWithout = 1e100;
    for (int i = 0; i < 3; ++i) {
        with = std::min(with, headersOpen(true));
        without = std::min(without, headersOpen(false));
        bareWith = std::min(bareWith, headersBare(true));
        bareWithout = std::min(bareWithout, headersBare(false));
    }
    std::printf("open of %d headers: with the description blob %.3f s, without it %.3f s, "
                "ratio %.2f (goal <= 1.10); bare C API loop %.3f s / %.3f s, ratio %.2f\n",
                kHeaderRows, with, without, with / without, bareWith, bareWithout,
                bareWith / bareWithout);
}

// The floor of a per-row loop: one update prepared once through the C API and run for every
// key, in a transaction that is rolled back; the seconds it took.
double bareUpdateLoop()
{
    ISC_STATUS_ARRAY status{};
    isc_db_handle db = 0;
    const std::string path = g_path.toStdString();
    // A version byte, then a tag, a length and the value. The 6 must match the number of letters
    // that follow it.
    const char dpb[] = {isc_dpb_version1, isc_dpb_user_name, 6, 'S', 'Y', 'S', 'D', 'B', 'A'};
    isc_attach_database(status, 0, path.c_str(), &db, sizeof dpb, dpb);
    isc_tr_handle tr = 0;
    const char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed,
                        isc_tpb_rec_version, isc_tpb_nowait};
    isc_start_transaction(status, &tr, 1, &db, sizeof tpb, tpb);
    isc_stmt_handle stmt = 0;
    isc_dsql_allocate_statement(status, &db, &stmt);
    // The length 0 means that the text ends at its null byte, and 3 is the SQL dialect. An update
    // returns no rows, so there is no output descriptor.
    isc_dsql_prepare(status, &tr, &stmt, 0, "update EDIT3 set RATE = RATE + 1 where IDKEY = ?", 3,
                     nullptr);
    // An XSQLDA ends in an array of variables, so its storage is sized by XSQLDA_LENGTH for the
    // one parameter. The vector must live as long as the statement is executed.
    std::vector<char> area(XSQLDA_LENGTH(1));
    auto* in = reinterpret_cast<XSQLDA*>(area.data());
    in->version = SQLDA_VERSION1;
    in->sqln = 1;
    isc_dsql_describe_bind(status, &stmt, 1, in);
    ISC_LONG key = 0;
    short null = 0;
    // Set after the describe call, which fills in these fields itself. The low bit says that an
    // indicator is present, and the indicator's 0 marks the key as not null.
    in->sqlvar[0].sqltype = SQL_LONG | 1;
    // Points at the loop variable itself, so each ++key changes the parameter and nothing has to
    // be bound again between executions.
    in->sqlvar[0].sqldata = reinterpret_cast<char*>(&key);
    in->sqlvar[0].sqlind = &null;
    QElapsedTimer timer;
    timer.start();
    // Stops at the first error. That leaves its code in status[1] for the message below, which
    // must come before the cleanup calls, because they write to the same status array.
    for (key = 1; key <= kEditRows && status[1] == 0; ++key)
        isc_dsql_execute(status, &tr, &stmt, 1, in);
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (status[1] != 0)
        std::fprintf(stderr, "bare update loop failed: %ld\n", static_cast<long>(status[1]));
    isc_dsql_free_statement(status, &stmt, DSQL_drop);
    isc_rollback_transaction(status, &tr);
    isc_detach_database(status, &db);
    return seconds;
}

// A per-row edit/post loop over the data set against one UPDATE doing the same arithmetic,
// each in its own write transaction that is rolled back.
void editLoopBench()
{
    Database db;
    db.setDatabaseName(g_path);
    db.setParams(connectionLines());
    db.open();
    // The select runs in the read transaction and the updates in the write one, so rolling back
    // the edits leaves the transaction that the rows were read in alone.
    Transaction read(db, {QStringLiteral("read"), QStringLiteral("read_committed"),
                          QStringLiteral("rec_version"), QStringLiteral("nowait")});
    Transaction write(db, {QStringLiteral("write"), QStringLiteral("read_committed"),
                           QStringLiteral("rec_version"), QStringLiteral("nowait")});
    DataSet ds;
    ds.setDatabase(&db);
    ds.setTransaction(&read);
    ds.setUpdateTransaction(&write);
    ds.setSelectSql(QStringLiteral("select IDKEY, RATE from EDIT2"));
    ds.setUpdateSql(QStringLiteral("update EDIT2 set RATE = ?RATE where IDKEY = ?OLD_IDKEY"));
    ds.open();
    const double setBased = best(1, [&] {
        vorta::db::Query q(db, write);
        q.setSql(QStringLiteral("update EDIT1 set RATE = RATE + 1"));
        q.exec();
    });
    // Outside the timing, and before the loop puts its own changes into the same transaction.
    write.rollback();
    // Looked up once, so that a search by name is not repeated and timed for each row.
    vorta::db::Field* rate = ds.fieldByName(QStringLiteral("RATE"));
    const double loop = best(1, [&] {
        // Each pass sends one update for one key, where the statement above changes all the rows
        // at once. The ratio is therefore the price of working row by row.
        for (ds.first(); !ds.eof(); ds.next()) {
            ds.edit();
            rate->setValue(rate->asDouble() + 1);
            ds.post();
        }
    });
    write.rollback();
    const double bare = bareUpdateLoop();
    // Both ratios are against the set-based update. Comparing them separates what the data set
    // adds from what single-row statements cost in any case.
    std::printf("edit/post loop over %d rows %.3f s, one set-based UPDATE %.3f s, ratio %.2f "
                "(goal <= 2.50); the same loop through the bare C API %.3f s, ratio %.2f\n",
                kEditRows, loop, setBased, loop / setBased, bare, bare / setBased);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Set before the first attach, because the Firebird client library reads these variables when
    // it starts up. A value already in the environment wins.
    if (qEnvironmentVariableIsEmpty("FIREBIRD"))
        qputenv("FIREBIRD", VORTA_CLIENT_FBROOT);
    if (qEnvironmentVariableIsEmpty("FIREBIRD_LOCK"))
        qputenv("FIREBIRD_LOCK", VORTA_CLIENT_FBROOT "/lock");
    // Removes the directory with both databases and the scripts when main returns.
    QTemporaryDir dir;
    g_path = dir.filePath(QStringLiteral("bench.fdb"));
    std::printf("creating %d rows (integer key, text, numeric, double, date)...\n", kMaxRows);
    std::fflush(stdout);
    createTable();
    // A copy for isql-fb: the embedded engine of this process keeps the original locked.
    const QString isqlCopy = dir.filePath(QStringLiteral("bench-isql.fdb"));
    // Taken after createTable has returned, with its local connection gone, and before any
    // benchmark attaches again.
    QFile::copy(g_path, isqlCopy);
    // Tested first, so it wins when both switches are given.
    if (app.arguments().contains(QStringLiteral("--edit-only"))) {
        // For profiling the edit/post loop alone.
        editLoopBench();
        return 0;
    }
    if (app.arguments().contains(QStringLiteral("--dataset-only"))) {
        // For profiling the data set's fetch alone.
        for (int i = 0; i < 10; ++i)
            dataSetOpen(kMaxRows, nullptr);
        return 0;
    }

    for (int rows : {100000, 1000000}) {
        const int repeats = rows <= 100000 ? 5 : 3;
        const QString script = dir.filePath(QStringLiteral("select%1.sql").arg(rows));
        {
            // The scope closes the file, which writes out its buffer before isql reads the script.
            QFile f(script);
            f.open(QIODevice::WriteOnly);
            f.write((selectText(rows) + QStringLiteral(";\n")).toUtf8());
        }
        size_t bytesPerRow = 0;
        long long n = 0;
        // Round-robin repeats, best time of each, so that a busy moment of the machine does not
        // fall on one peer only.
        double bare = 1e100, dataSet = 1e100, qt = 1e100, isql = 1e100;
        bool isqlOk = true;
        for (int i = 0; i < repeats; ++i) {
            bare = std::min(bare, best(1, [&] { n = bareLoop(rows); }));
            dataSet = std::min(dataSet, dataSetOpen(rows, &bytesPerRow));
            qt = std::min(qt, best(1, [&] { qtDriver(rows); }));
            // isql runs in the first two rounds only. Since isqlRun stands left of the &&, the
            // second run takes place even after a failed first one, and a single failure keeps
            // isqlOk false.
            if (i < 2)
                isql =
                    std::min(isql, best(1, [&] { isqlOk = isqlRun(script, isqlCopy) && isqlOk; }));
        }
        auto rate = [rows](double s) { return rows / s; };
        std::printf("\n%d rows (%lld fetched by the bare loop)\n", rows, n);
        std::printf("  bare C API loop   %10.0f rows/s\n", rate(bare));
        // Times are divided the other way round from rates, so above 1 means that the data set is
        // faster. With the bare loop at 1.0 s and the data set at 1.25 s this prints 0.80 x bare,
        // short of the 0.95 goal.
        std::printf("  DataSet           %10.0f rows/s   %.2f x bare (goal >= 0.95), %.2f x Qt "
                    "(goal >= 1.60)\n",
                    rate(dataSet), bare / dataSet, qt / dataSet);
        std::printf("  Qt QIBASE driver  %10.0f rows/s\n", rate(qt));
        if (isqlOk)
            std::printf(
                "  isql-fb           %10.0f rows/s   (whole process, output to /dev/null)\n",
                rate(isql));
        else
            std::printf("  isql-fb           did not run (see its message above)\n");
        // Raw bytes of the five columns: 4 + 8 + 8 + 4 and the text's own bytes.
        std::printf("  DataSet memory    %10zu bytes per fetched row (heap), goal <= 2 x the "
                    "raw %d bytes\n",
                    bytesPerRow, kRawRowBytes);
        std::fflush(stdout);
    }
    std::printf("\n");
    sortBench();
    blobBench();
    editLoopBench();
    return 0;
}
