// What the size of a warehouse document costs its window, measured in one run on one schema
// database: opening a receipt and a sale of 5,000 lines until the line grid has painted, against
// a bare DataSet open of the same lines select on the same connection; and the three commands
// that walk a whole document ("Из резерва в продажу", "Продать наоборот", the transport walk)
// on one document of 5,000 lines against ten documents of 500.
#include "client/catalog/UCatalogFrame.h"
#include "client/data/UFAppDM.h"
#include "client/shell/UAppManagerDlg.h"
#include "client/shell/USystemDM.h"
#include "client/warehouse/UFormDealerShip01.h"
#include "client/warehouse/UFormDealerShip04.h"
#include "client/warehouse/UFormDealerShipKinds.h"
#include "database/tool/DatabaseBuilder.h"
#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/grid/DBGrid.h"
#include "platform/ui/Script.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Prepare creates 5000 items by a literal of its own, and a document's lines refer to consecutive
// items. A larger value here would need more items there, and the report titles also spell out
// 5,000.
constexpr int kLines = 5000;
constexpr int kSmallDocs = 10;
// 5000 / 10 = 500. The division must leave no remainder, or the small documents together would
// hold fewer lines than the big one.
constexpr int kSmallLines = kLines / kSmallDocs;

QStringList connectionLines()
{
    return {u"user_name=SYSDBA"_s, u"lc_ctype=WIN1251"_s};
}

double seconds(const std::function<void()>& body)
{
    QElapsedTimer t;
    t.start();
    body();
    return t.nsecsElapsed() / 1e9;
}

// The bench's documents, written straight into the database.
class Data
{
public:
    // Keeps only a reference, so the database must stay open for as long as this object is used.
    explicit Data(vorta::db::Database& Db) : m_db(Db) {}

    // Runs one statement in a write transaction of its own. Returns the first column of the first
    // row as an integer, which is how RETURNING IDKEY hands back a new key, or 0 when the
    // statement has no columns or no row.
    int Exec(const QString& Sql)
    {
        vorta::db::Transaction tr(m_db, {u"write"_s});
        vorta::db::Query q(m_db, tr);
        q.setSql(Sql);
        q.exec();
        // The column count is tested first, so next() is called only for a statement that has
        // output.
        const int result = q.fieldCount() > 0 && q.next() ? q.value(0).toInt() : 0;
        q.close();
        tr.commit();
        return result;
    }
    // Wraps the body in a change of terminator, since a block contains semicolons of its own. The
    // body must not contain ^, which would end it early.
    void Script(const QString& Body)
    {
        vorta::db::Transaction tr(m_db, {u"write"_s});
        vorta::db::executeScript(m_db, tr, u"SET TERM ^ ;\n"_s + Body + u"^\nSET TERM ; ^\n"_s,
                                 u"bench data"_s);
        tr.commit();
    }
    // The catalogue, 5,000 items with a rate into the system currency, a depot, a customer and
    // a supplier.
    void Prepare()
    {
        // The keys kept here go into the document headers, so Prepare must run before the first
        // Document; until then they are all 0.
        m_depot = Exec(u"INSERT INTO DEPOT (TEXT, ISDEL) VALUES ('Склад', 0) RETURNING IDKEY"_s);
        m_customer = Exec(
            u"INSERT INTO CUSTOMER (TEXT, AMOUNTLIMIT) VALUES ('Покупатель', 0) RETURNING IDKEY"_s);
        m_supplier =
            Exec(u"INSERT INTO SUPPLIER (TEXT, ISDEL) VALUES ('Поставщик', 0) RETURNING IDKEY"_s);
        Exec(u"INSERT INTO EXCHANGE (IDDATE, IDCURRENCY1, IDCURRENCY2, AMOUNT) VALUES "
             u"('2024-01-01', 'UAH', 'USD', 0.5)"_s);
        Exec(u"INSERT INTO EXCHANGE (IDDATE, IDCURRENCY1, IDCURRENCY2, AMOUNT) VALUES "
             u"('2024-01-01', 'UAH', 'UAH', 1)"_s);
        Script(uR"(EXECUTE BLOCK AS
DECLARE VARIABLE I INTEGER = 0;
DECLARE VARIABLE C INTEGER;
BEGIN
  INSERT INTO COMMODITYL0 (TEXT, ISDEL) VALUES ('Раздел', 0) RETURNING IDKEY INTO :C;
  INSERT INTO COMMODITYL1 (IDCOMMODITYL0, TEXT) VALUES (:C, 'Группа') RETURNING IDKEY INTO :C;
  INSERT INTO COMMODITYL2 (IDCOMMODITYL1, TEXT) VALUES (:C, 'Подгруппа') RETURNING IDKEY INTO :C;
  INSERT INTO COMMODITY (IDCOMMODITYL2, TEXT, IDCURRENCY, FACTOR) VALUES (:C, 'Товар', 'UAH', 0) RETURNING IDKEY INTO :C;
  WHILE (I < 5000) DO
  BEGIN
    INSERT INTO COMMODITYDETAILS (IDCOMMODITY, CODEOWNER, TEXT, IDCURRENCY, FACTOR, PRICEPRIVATE, PRICEOWNER)
    VALUES (:C, 'B-' || :I, 'Наименование ' || :I, 'UAH', 0, 10, 20);
    I = I + 1;
  END
END)"_s);
        // Document reaches an item as this key plus an offset, so it counts on the items having
        // consecutive keys.
        m_firstItem = Exec(u"SELECT MIN(IDKEY) FROM COMMODITYDETAILS"_s);
    }
    // A receipt (kind 1) or a sale (kind 4) of Count lines, items from First on.
    int Document(int Kind, int First, int Count)
    {
        // Any kind other than 1 takes the sale branch, both here and for the lines below.
        const int key =
            Kind == 1
                ? Exec(
                      u"INSERT INTO INVOICE01 (IDDATE, IDNO, IDCURRENCY, IDSUPPLIER, IDDEPOT) "
                      u"VALUES ('2024-03-01', 'П', 'UAH', %1, %2) RETURNING IDKEY"_s.arg(m_supplier)
                          .arg(m_depot))
                : Exec(
                      u"INSERT INTO INVOICE04 (IDDATE, IDNO, IDCURRENCY, IDCUSTOMER, IDDEPOT) "
                      u"VALUES ('2024-03-02', 'Р', 'UAH', %1, %2) RETURNING IDKEY"_s.arg(m_customer)
                          .arg(m_depot));
        const QString line =
            Kind == 1 ? u"INSERT INTO DEALERSHIP01 (IDKEY, IDINVOICE01, IDCOMMODITYDETAILS, "
                        u"QUANTITY, PRICEORIGINAL, PRICECOST, PRICEOWNER, IDCOLOR, PRICEEXPECT, "
                        u"DISCOUNTEXPECT, DISCRIPTION) VALUES (GEN_ID(DEALERSHIP01GEN, 1), %1, :I, "
                        u"100, 10, 10, 5, 0, 10, 0, 'Строка ' || :I)"_s
                      : u"INSERT INTO DEALERSHIP04 (IDKEY, IDINVOICE04, IDCOMMODITYDETAILS, "
                        u"QUANTITY, PRICEPLANE, PRICESALE, PRICEOWNER, IDCOLOR, IDCOLORSALE, "
                        u"BACKLOG, DISCOUNT, DISCRIPTION) VALUES (GEN_ID(DEALERSHIP04GEN, 1), %1, "
                        u":I, 1, 20, 20, 5, 0, 0, 1, 0, 'Строка ' || :I)"_s;
        // The range is half open: First 500 with Count 500 covers the offsets 500 to 999. The two
        // arg() calls apply to this first piece only, before the concatenation, so the %1 inside
        // line is left for the header's key.
        Script(u"EXECUTE BLOCK AS DECLARE VARIABLE I INTEGER = %1; BEGIN WHILE (I < %2) DO "
               u"BEGIN "_s.arg(m_firstItem + First)
                   .arg(m_firstItem + First + Count) +
               line.arg(key) + u"; I = I + 1; END END"_s);
        return key;
    }

private:
    vorta::db::Database& m_db;
    int m_depot = 0;
    int m_customer = 0;
    int m_supplier = 0;
    int m_firstItem = 0;
};

// Opens a document window and returns once its line grid has painted, so a caller's stopwatch
// covers loading and painting. T must take a parent and TModuleParams and have a GridDealership.
template <class T> std::unique_ptr<T> OpenWindow(int Kind, int Key)
{
    TModuleParams p;
    p.Kind = Kind;
    p.Key = Key;
    p.Date = QDate(2024, 3, 1).startOfDay();
    auto w = std::make_unique<T>(nullptr, p);
    // A fixed size keeps the number of painted rows the same from run to run.
    w->resize(1366, 700);
    w->show();
    // Lets the events queued by show() run first; repaint() then paints at once instead of queuing
    // a paint for later, so the painting is over before the function returns.
    QApplication::processEvents();
    w->GridDealership->viewport()->repaint();
    return w;
}

// Best of a few runs of each, alternating which goes first.
struct Pair
{
    double a = 1e100, b = 1e100;
    // Each side keeps its own minimum, so the two values reported may come from different runs.
    void Add(double A, double B)
    {
        a = std::min(a, A);
        b = std::min(b, B);
    }
};

// The ratio is the first time over the second, so below 1 the first one is faster. The goal is
// only printed: the program does not compare it with the ratio, and the exit code does not depend
// on it.
void Report(const char* What, const Pair& P, const char* A, const char* B, const char* Goal)
{
    std::printf("%s: %s %.3f s, %s %.3f s, ratio %.2f (goal %s)\n", What, A, P.a, B, P.b, P.a / P.b,
                Goal);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication is constructed, which is when Qt picks its platform plugin.
    // With offscreen the benchmark needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("FIREBIRD"))
        qputenv("FIREBIRD", VORTA_CLIENT_FBROOT);
    if (qEnvironmentVariableIsEmpty("FIREBIRD_LOCK"))
        qputenv("FIREBIRD_LOCK", VORTA_CLIENT_FBROOT "/lock");
    QApplication app(argc, argv);
    // On Unix, QApplication takes over the locale of the environment, so this has to follow it. It
    // keeps a dot as the decimal separator in printf and in other C number conversions.
    std::setlocale(LC_NUMERIC, "C");
    QTemporaryDir dir;
    const QString path = dir.filePath(u"dealership.fdb"_s);
    try {
        vorta::dbtool::DatabaseBuilder builder{QDir(QStringLiteral(VORTA_SOURCE_DATABASE_DIR))};
        builder.create(path, connectionLines(), vorta::dbtool::DatabaseBuilder::Content::Schema);
        auto systemDM = std::make_unique<TSystemDM>(nullptr, dir.path());
        auto appDM = std::make_unique<TFAppDM>(nullptr, dir.path());
        // The application's own connection is pointed at the new database, so the windows, the
        // bare peer and Data all work over one connection.
        appDM->FIBAppDB->setDatabaseName(path);
        appDM->FIBAppDB->setParams(connectionLines());
        appDM->FIBAppDB->open();
        // The registrations and the record dialog are in place before the first window is made.
        TCatalogFrame::RegisterPanel();
        TFormDealerShip::RegisterRecordPages();
        TAppManagerDlg::InstallRecordDialog(appDM.get());
        vorta::ui::Script script;

        Data data(*appDM->FIBAppDB);
        data.Prepare();
        const int bigReceipt = data.Document(1, 0, kLines);
        // The small documents cut the big one's items into ten slices: for d = 3 the offsets are
        // 1500 to 1999. Both sides thus hold the same items and differ only in how they are
        // divided.
        QList<int> smallReceipts;
        for (int d = 0; d < kSmallDocs; ++d)
            smallReceipts << data.Document(1, d * kSmallLines, kSmallLines);
        // The receipts come first. Each item has by then been received twice, 100 at a time, while
        // the big sale and the small one take 1 each.
        const int bigSale = data.Document(4, 0, kLines);
        QList<int> smallSales;
        for (int d = 0; d < kSmallDocs; ++d)
            smallSales << data.Document(4, d * kSmallLines, kSmallLines);
        std::printf("%d lines in one document against %d documents of %d lines each\n", kLines,
                    kSmallDocs, kSmallLines);

        // Opening: the window until its grid has painted, against the bare lines select.
        // Freeing the rows afterwards is counted for neither.
        auto bareOpen = [&](int Kind, int Key) {
            vorta::db::DataSet peer;
            peer.setDatabase(appDM->FIBAppDB);
            peer.setTransaction(appDM->TrRead);
            peer.setSelectSql(QString::fromUtf16(DealerShipKind(Kind).LinesSql));
            peer.setParam(u"IDKey"_s, Key);
            const double t = seconds([&] { peer.open(); });
            // Expects a big document. A different count means that the comparison is not of like
            // with like; it is reported, and the run goes on.
            if (peer.recordCount() != kLines)
                std::fprintf(stderr, "bare open read %d lines\n", peer.recordCount());
            return t;
        };
        auto windowOpen = [&](auto Make) {
            // Declared outside the timed call, so that the window outlives the stopwatch and
            // closing it is not counted.
            decltype(Make()) w;
            const double t = seconds([&] { w = Make(); });
            w.reset();
            return t;
        };
        Pair receiptOpen, saleOpen;
        // The argument "open" trades the walks for 30 rounds of opening instead of 3, which gives
        // a profiler more to see.
        const int runs = app.arguments().contains(u"open"_s) ? 30 : 3;
        for (int run = 0; run < runs; ++run) {
            receiptOpen.Add(
                windowOpen([&] { return OpenWindow<TFormDealerShip01>(1, bigReceipt); }),
                bareOpen(1, bigReceipt));
            saleOpen.Add(windowOpen([&] { return OpenWindow<TFormDealerShip04>(4, bigSale); }),
                         bareOpen(4, bigSale));
        }
        Report("receipt window of 5,000 lines", receiptOpen, "window", "bare DataSet", "<= 1.5");
        Report("sale window of 5,000 lines", saleOpen, "window", "bare DataSet", "<= 1.5");
        // "open": only the windows' opening (for profiling it).
        if (app.arguments().contains(u"open"_s))
            return 0;

        // The walks, each window already open, as the user has it.
        auto big4 = OpenWindow<TFormDealerShip04>(4, bigSale);
        std::vector<std::unique_ptr<TFormDealerShip04>> small4;
        for (int key : smallSales)
            small4.push_back(OpenWindow<TFormDealerShip04>(4, key));
        // Times a command once on the big document and then on all ten small ones, twice over.
        // Both sides handle 5000 lines, so a ratio well above 1 means that the cost per line grows
        // with the size of the document.
        auto walk = [&](const std::function<void(TFormDealerShip04&)>& Command) {
            Pair p;
            for (int run = 0; run < 2; ++run) {
                const double one = seconds([&] { Command(*big4); });
                double ten = seconds([&] {
                    for (auto& w : small4)
                        Command(*w);
                });
                p.Add(one, ten);
            }
            return p;
        };
        const Pair backLog = walk([&](TFormDealerShip04& w) {
            // Sets every line of the document back to BACKLOG 1, so that the second pass finds the
            // same stored state as the first. It is inside the timing: one statement for the big
            // document, ten for the small ones.
            data.Exec(
                u"UPDATE DEALERSHIP04 SET BACKLOG=1 WHERE IDINVOICE04=%1"_s.arg(w.Params().Key));
            // The answer is given before the command starts, because the command does not return
            // to this code while it is asking.
            script.answer(vorta::ui::Button::Yes);
            w.AllBackLogExecute();
        });
        Report("\"Из резерва в продажу\"", backLog, "5,000 lines", "10 x 500", "<= 1.5");
        const Pair toLeft = walk([&](TFormDealerShip04& w) {
            script.answer(vorta::ui::Button::Yes);
            w.AllToLeftExecute();
        });
        Report("\"Продать наоборот\"", toLeft, "5,000 lines", "10 x 500", "<= 1.5");

        auto big1 = OpenWindow<TFormDealerShip01>(1, bigReceipt);
        std::vector<std::unique_ptr<TFormDealerShip01>> small1;
        for (int key : smallReceipts)
            small1.push_back(OpenWindow<TFormDealerShip01>(1, key));
        Pair transport;
        // Grows by 50 before each run, giving 150 and then 200, so the second run does not spread
        // a sum that is already there. The big receipt gets ten times as much, 1500 and 2000,
        // which makes the total the same on both sides.
        double amount = 100;
        for (int run = 0; run < 2; ++run) {
            amount += 50;
            const double one = seconds([&] { big1->SpreadTransport(amount * kSmallDocs); });
            const double ten = seconds([&] {
                for (auto& w : small1)
                    w->SpreadTransport(amount);
            });
            transport.Add(one, ten);
        }
        Report("transport walk", transport, "5,000 lines", "10 x 500", "<= 1.5");
        // The windows go before the data modules whose connection they use. After an exception the
        // unwinding destroys them in the same order, by reverse declaration, and the temporary
        // directory outlives them all because it is declared outside the try.
        small1.clear();
        big1.reset();
        small4.clear();
        big4.reset();
        appDM.reset();
        systemDM.reset();
    } catch (const vorta::db::Error& e) {
        // Only database errors are turned into a message and exit code 1 here.
        std::fprintf(stderr, "%s\n", e.message().toUtf8().constData());
        return 1;
    }
    return 0;
}
