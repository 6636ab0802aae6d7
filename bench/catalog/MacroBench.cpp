// The price recalculation of a catalogue section of 100,000 items through the catalogue panel,
// against one hand-written UPDATE doing the same arithmetic (rounded to cents at each step) over
// the same rows. Each run works on a fresh copy with forced writes off and a page cache that
// holds the items; the two alternate, and the median of five runs of each is printed with the
// ratio. The prices both wrote are compared to the cent.
#include "bench/catalog/CatalogBase.h"
#include "client/catalog/UCatalogForm.h"
#include "client/catalog/UCatalogFrame.h"
#include "client/data/UFAppDM.h"
#include "client/shell/UAppManagerDlg.h"
#include "client/shell/USystemDM.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/tree/DBTreeView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Odd, so that the median is one of the measured times.
constexpr int kRuns = 5;
constexpr int kPageBuffers = 40000;

// Most items PRICEINFULL*1.25 with percentages that vary, every tenth PRICEIN*1.3+0.5, every
// twentieth blank; all into the selling price.
const QStringList kFormulaSetup = {
    u"update CommodityDetails set FormulaTarget = 1, SaleDiscount = mod(IDKey, 7), "
    "TransportDuties = mod(IDKey, 5) + 0.5, CustomerDuties = mod(IDKey, 3), "
    "TaxDuties = 20, PricePrivate = 10 + mod(IDKey * 37, 9000) / 100.00, "
    "FormulaText = case when mod(IDKey, 20) = 0 then '' when mod(IDKey, 10) = 5 then "
    "'PRICEIN*1.3+0.5' else 'PRICEINFULL*1.25' end"_s};

// The larger page cache is asked for only by the two timed connections; preparing the files does
// without it.
QStringList lines(bool cache)
{
    QStringList l = vorta::bench::catalogConnectionLines();
    if (cache)
        l << u"num_buffers=%1"_s.arg(kPageBuffers);
    return l;
}

// The base with the formulas set, made once beside the base itself.
QString formulaDatabase()
{
    const QString base = vorta::bench::catalogBaseDatabase();
    // The name follows the base's, so it carries the item count as well. An existing file is used
    // as it stands: after a change to kFormulaSetup it has to be deleted for the new formulas to
    // take effect.
    const QString path = QString(base).replace(u".fdb"_s, u"-formulas.fdb"_s);
    if (QFile::exists(path))
        return path;
    // The work is done under a .part name and renamed after the commit, so an interrupted setup is
    // never taken for a finished one; its remains are removed here.
    const QString partial = path + u".part"_s;
    QFile::remove(partial);
    QFile::copy(base, partial);
    QFile(partial).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    vorta::db::Database db;
    db.setDatabaseName(partial);
    db.setParams(lines(false));
    db.open();
    vorta::db::Transaction tr(db, {u"write"_s});
    vorta::db::Query q(db, tr);
    for (const QString& s : kFormulaSetup) {
        q.setSql(s);
        q.exec();
    }
    tr.commit();
    db.close();
    QFile::rename(partial, path);
    return path;
}

// A fresh copy of the formula base with forced writes off.
QString freshCopy(const QTemporaryDir& dir, int run)
{
    const QString copy = dir.filePath(u"macro-%1.fdb"_s.arg(run));
    QFile::remove(copy);
    QFile::copy(formulaDatabase(), copy);
    QFile(copy).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    vorta::db::Database db;
    db.setDatabaseName(copy);
    // The forced writes setting is stored in the database file itself, so opening and closing once
    // is enough, and the timed connections need not repeat it.
    db.setParams(lines(false) << u"force_write=0"_s);
    db.open();
    db.close();
    return copy;
}

// The full purchase cost in SQL, each partial amount rounded to cents, as the client does.
QString priceInFullSql()
{
    // Each step puts the text of the step before into both places of %1, so the discounted price
    // appears eight times in the final expression. The order matters, since each percentage
    // applies to the rounded sum so far: 12.96 with a discount of 1 and duties of 3.5, 2 and 20
    // percent gives 12.83, then 13.28, 13.55 and 16.26.
    const QString discounted = u"round(E.PricePrivate - coalesce(E.SaleDiscount, 0) * "
                               "E.PricePrivate / 100, 2)"_s;
    const QString transport =
        u"(%1 + round(coalesce(E.TransportDuties, 0) * %1 / 100, 2))"_s.arg(discounted);
    const QString customs =
        u"(%1 + round(coalesce(E.CustomerDuties, 0) * %1 / 100, 2))"_s.arg(transport);
    return u"(%1 + round(coalesce(E.TaxDuties, 0) * %1 / 100, 2))"_s.arg(customs);
}

// The formula texts compared here must equal those in kFormulaSetup character for character. A row
// with a blank formula falls to the ELSE branch and is written back with the price it had. The
// joins climb from the item's header through subgroup and group to the section, so one key selects
// everything below it.
QString updateSql(int sectionKey)
{
    return u"update CommodityDetails E set E.PriceOwner = case "
           "when E.FormulaText = 'PRICEIN*1.3+0.5' then round(E.PricePrivate * 1.3 + 0.5, 2) "
           "when E.FormulaText = 'PRICEINFULL*1.25' then round(%1 * 1.25, 2) "
           "else E.PriceOwner end "
           "where E.IDCommodity in (select D.IDKey from Commodity D join CommodityL2 C on "
           "C.IDKey = D.IDCommodityL2 join CommodityL1 B on B.IDKey = C.IDCommodityL1 "
           "where B.IDCommodityL0 = %2)"_s.arg(priceInFullSql())
               .arg(sectionKey);
}

using Prices = QHash<qlonglong, QString>;

// Maps each item's key to its purchase and selling price joined as one text, so that a single
// comparison covers both and no floating-point tolerance is involved. The whole table is read,
// which also shows a change made outside the section.
Prices readPrices(vorta::db::Database& db)
{
    vorta::db::Transaction tr(db, {u"read"_s, u"read_committed"_s, u"rec_version"_s});
    vorta::db::Query q(db, tr);
    q.setSql(u"select IDKey, PricePrivate, PriceOwner from CommodityDetails"_s);
    q.exec();
    Prices prices;
    while (q.next())
        prices.insert(q.value(0).toLongLong(),
                      q.value(1).toString() + u" "_s + q.value(2).toString());
    tr.commit();
    return prices;
}

// Takes a copy, so sorting leaves the caller's times in run order. The list must not be empty; of
// five times it returns the one at index 2.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Searches the top level only, which is enough for a section; an invalid index means that the
// label was not found.
QModelIndex findNode(const QAbstractItemModel* model, const QString& label)
{
    for (int r = 0; r < model->rowCount(); ++r) {
        const QModelIndex i = model->index(r, 0);
        if (i.data().toString() == label)
            return i;
    }
    return {};
}

// One run through the panel: the section selected, then its recalculation timed.
double windowRun(const QString& copy, Prices* prices, int* skipped)
{
    QTemporaryDir programDir;
    auto systemDM = std::make_unique<TSystemDM>(nullptr, programDir.path());
    auto appDM = std::make_unique<TFAppDM>(nullptr, programDir.path());
    appDM->FIBAppDB->setDatabaseName(copy);
    appDM->FIBAppDB->setParams(lines(true));
    appDM->FIBAppDB->open();
    TAppManagerDlg::InstallRecordDialog(appDM.get());
    auto form = std::make_unique<TCatalogForm>();
    form->show();
    QApplication::processEvents();
    TCatalogFrame* frame = form->CatalogFrame1;
    // Selecting the section and handling the events it causes come before the clock starts, so the
    // figure covers the recalculation alone.
    frame->CatalogTree->setCurrentIndex(
        findNode(frame->CatalogTree->model(), vorta::bench::catalogPath().first()));
    QApplication::processEvents();
    QElapsedTimer t;
    t.start();
    const TMacroRunResult result = frame->RecrusiveCall(u"CommodityL0"_s);
    const double s = t.nsecsElapsed() / 1e9;
    if (!result.Committed)
        std::fprintf(stderr, "the recalculation was not committed\n");
    *skipped = result.Skipped;
    // Read after the time is taken, over the connection that is still open.
    if (prices)
        *prices = readPrices(*appDM->FIBAppDB);
    // The form goes before the data module whose database it works on; the system module, declared
    // first, is destroyed last, on return.
    form.reset();
    appDM.reset();
    return s;
}

// Times the hand-written UPDATE on its own copy. The section's key is looked up on the first call,
// while it is still negative, and kept for the later ones: all copies come from the same file, so
// the key is the same in each. The lookup stays outside the measured time.
double updateRun(const QString& copy, Prices* prices, int* sectionKey)
{
    vorta::db::Database db;
    db.setDatabaseName(copy);
    db.setParams(lines(true));
    db.open();
    if (*sectionKey < 0) {
        vorta::db::Transaction tr(db, {u"read"_s});
        vorta::db::Query q(db, tr);
        q.setSql(u"select IDKey from CommodityL0 where Text = '"_s +
                 vorta::bench::catalogPath().first() + u"'"_s);
        q.exec();
        q.next();
        *sectionKey = q.value(0).toInt();
        tr.commit();
    }
    QElapsedTimer t;
    t.start();
    {
        // The inner scope puts the start of the transaction, preparing, executing, the commit and
        // the release of both objects inside the measured time.
        vorta::db::Transaction tr(db,
                                  {u"write"_s, u"nowait"_s, u"rec_version"_s, u"read_committed"_s});
        vorta::db::Query q(db, tr);
        q.setSql(updateSql(*sectionKey));
        q.exec();
        tr.commit();
    }
    const double s = t.nsecsElapsed() / 1e9;
    if (prices)
        *prices = readPrices(db);
    db.close();
    return s;
}

} // namespace

// The exit code tells only whether both ways wrote the same prices: 0 if they did, 1 if any item
// differs. The ratio is printed and does not affect it.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("FIREBIRD"))
        qputenv("FIREBIRD", VORTA_CLIENT_FBROOT);
    if (qEnvironmentVariableIsEmpty("FIREBIRD_LOCK"))
        qputenv("FIREBIRD_LOCK", VORTA_CLIENT_FBROOT "/lock");
    QApplication app(argc, argv);
    // Has to follow the QApplication constructor, which on Unix sets the locale from the
    // environment; the figures then print with a decimal point.
    std::setlocale(LC_NUMERIC, "C");
    TCatalogForm::RegisterRecordPages();
    // Makes the databases before the first run; freshCopy then finds the finished file and only
    // copies it.
    formulaDatabase();
    QTemporaryDir dir;

    std::vector<double> window, update;
    Prices windowPrices, updatePrices;
    int sectionKey = -1;
    int skipped = 0;
    for (int run = 0; run < 2 * kRuns; ++run) {
        // Alternating which goes first, each on a copy of its own.
        const bool windowFirst = (run / 2) % 2 == 0;
        // Runs go in pairs and the order flips from one pair to the next: panel, UPDATE, UPDATE,
        // panel, panel, UPDATE and so on. The ten runs give each side five.
        const bool windowNow = (run % 2 == 0) == windowFirst;
        const QString copy = freshCopy(dir, run);
        // Prices are collected on the first run of each side only, as the later ones repeat the
        // same work on an equal copy. The emptiness test is evaluated before the new time is
        // appended.
        if (windowNow)
            window.push_back(windowRun(copy, window.empty() ? &windowPrices : nullptr, &skipped));
        else
            update.push_back(
                updateRun(copy, update.empty() ? &updatePrices : nullptr, &sectionKey));
        QFile::remove(copy);
        std::printf("  run %d: %s %.3f s\n", run / 2 + 1, windowNow ? "RecrusiveCall" : "UPDATE",
                    windowNow ? window.back() : update.back());
        std::fflush(stdout);
    }
    int differ = 0;
    // An item absent from the panel's prices yields an empty text and so counts as differing.
    for (auto it = updatePrices.cbegin(); it != updatePrices.cend(); ++it) {
        if (windowPrices.value(it.key()) != it.value()) {
            // Counts every difference but prints only the first five.
            if (differ++ < 5)
                std::printf("  item %lld: UPDATE %s, RecrusiveCall %s\n", it.key(),
                            qPrintable(it.value()), qPrintable(windowPrices.value(it.key())));
        }
    }
    std::printf("items compared: %lld, differing: %d, rows skipped by the panel: %d\n",
                qlonglong(updatePrices.size()), differ, skipped);
    const double w = median(window), u = median(update);
    std::printf("hand-written UPDATE (median of %d): %.3f s\n", kRuns, u);
    std::printf("RecrusiveCall on the section (median of %d): %.3f s\n", kRuns, w);
    std::printf("ratio RecrusiveCall / UPDATE: %.2f (goal at most 2.5)\n", w / u);
    return differ == 0 ? 0 : 1;
}
