// Selecting a depot with 100,000 sales in the viewing period in the sale list until its grid,
// footer, sort marks and line preview are shown, against a bare DataSet open and fetch of the
// same statement with the same parameters on the same connection, measured in one run on one
// copy of the database.
#include "client/data/UFAppDM.h"
#include "client/shell/USystemDM.h"
#include "client/warehouse/UFormInvoice04.h"
#include "client/warehouse/UInvoiceListFrame.h"
#include "database/tool/DatabaseBuilder.h"
#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/grid/DBGrid.h"
#include "platform/tree/DBTreeView.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int kSales = 100000;
const QStringList kCustomer{u"Частные лица"_s, u"Иванов Сергей Петрович"_s};
const QString kBusyDepot = u"Склад в Лозовой"_s;
const QString kQuietDepot = u"Магазин на Сумской"_s;

QStringList connectionLines()
{
    return {u"user_name=SYSDBA"_s, u"lc_ctype=WIN1251"_s};
}

// The demo company with kSales sales of customer 5 from depot 3 dated today; made once and kept
// beside the program, since making it takes a while.
QString baseDatabase()
{
    const QString dir = QCoreApplication::applicationDirPath() + u"/data"_s;
    QDir().mkpath(dir);
    const QString path = dir + u"/sales-%1.fdb"_s.arg(kSales);
    if (QFile::exists(path))
        return path;
    std::printf("making the database (demo company and %d sales of one customer)...\n", kSales);
    std::fflush(stdout);
    const QString partial = path + u".part"_s;
    QFile::remove(partial);
    const auto builder = vorta::dbtool::DatabaseBuilder(
        vorta::dbtool::DatabaseBuilder::defaultScriptDir(QCoreApplication::applicationDirPath()));
    builder.create(partial, connectionLines(), vorta::dbtool::DatabaseBuilder::Content::Demo);
    {
        vorta::db::Database db;
        db.setDatabaseName(partial);
        db.setParams(connectionLines());
        db.open();
        vorta::db::Transaction tr(db, {u"write"_s});
        vorta::db::Query q(db, tr);
        // A block of its own: its variables are not the statement's parameters.
        q.setParamCheck(false);
        q.setSql(u"execute block as declare variable i integer = 0; begin while (i < %1) do "
                 u"begin insert into Invoice04 (IDDate, IDNo, IDCurrency, IDCustomer, IDDepot, "
                 u"AmountOwner, AmountSale1, AmountSale2, Discription) values (current_date, "
                 u"'Б-' || :i, 'UAH', 5, 3, mod(:i, 997) + 0.5, mod(:i, 1009) + 0.25, 0, "
                 u"'Продажа ' || :i); i = i + 1; end end"_s.arg(kSales));
        q.exec();
        tr.commit();
        db.close();
    }
    QFile::rename(partial, path);
    return path;
}

double seconds(const std::function<void()>& body)
{
    QElapsedTimer t;
    t.start();
    body();
    return t.nsecsElapsed() / 1e9;
}

QModelIndex findNode(const QAbstractItemModel* model, const QModelIndex& parent,
                     const QString& label)
{
    for (int r = 0; r < model->rowCount(parent); ++r) {
        const QModelIndex i = model->index(r, 0, parent);
        if (i.data().toString() == label)
            return i;
    }
    return {};
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("FIREBIRD"))
        qputenv("FIREBIRD", VORTA_CLIENT_FBROOT);
    if (qEnvironmentVariableIsEmpty("FIREBIRD_LOCK"))
        qputenv("FIREBIRD_LOCK", VORTA_CLIENT_FBROOT "/lock");
    QApplication app(argc, argv);
    // Figures print with a decimal point whatever the user's locale.
    std::setlocale(LC_NUMERIC, "C");
    QTemporaryDir dir;
    const QString copy = dir.filePath(u"sales.fdb"_s);
    if (!QFile::copy(baseDatabase(), copy)) {
        std::fprintf(stderr, "cannot copy the database\n");
        return 1;
    }
    QFile(copy).setPermissions(QFile::ReadOwner | QFile::WriteOwner);

    auto systemDM = std::make_unique<TSystemDM>(nullptr, dir.path());
    auto appDM = std::make_unique<TFAppDM>(nullptr, dir.path());
    appDM->FIBAppDB->setDatabaseName(copy);
    appDM->FIBAppDB->setParams(connectionLines());
    appDM->FIBAppDB->open();

    auto form = std::make_unique<TFormInvoice04>();
    form->resize(1366, 700);
    form->show();
    QApplication::processEvents();
    TInvoiceListFrame* frame = form->InvoiceListFrame1;
    auto* tree = frame->InvoiceTree;
    QModelIndex parent;
    for (const QString& label : kCustomer) {
        parent = findNode(tree->model(), parent, label);
        tree->setCurrentIndex(parent);
        tree->expand(parent);
        QApplication::processEvents();
    }
    const QModelIndex busy = findNode(tree->model(), parent, kBusyDepot);
    const QModelIndex quiet = findNode(tree->model(), parent, kQuietDepot);
    if (!busy.isValid() || !quiet.isValid()) {
        std::fprintf(stderr, "the demo customer or depots are missing\n");
        return 1;
    }
    // A sort mark on the date, as a user who sorted the list once keeps it.
    tree->setCurrentIndex(busy);
    QApplication::processEvents();
    vorta::grid::DBGrid* grid = frame->CurrentGrid();
    grid->titleClick(grid->columnByField(u"IDDATE"_s));
    QApplication::processEvents();
    const int shown = frame->CurrentList()->recordCount();
    const QString statement = frame->CurrentList()->selectSql();

    // The peer: the same statement, parameters, connection and transaction, opened and fetched
    // by a data set of its own.
    vorta::db::DataSet peer;
    peer.setDatabase(appDM->FIBAppDB);
    peer.setTransaction(appDM->TrRead);
    peer.setSelectSql(statement);
    for (const QString& p : {u"IDCustomer"_s, u"IDDepot"_s, u"DateStart"_s, u"DateEnd"_s})
        peer.setParam(p, frame->CurrentList()->param(p));
    auto bare = [&] { peer.open(); };
    auto window = [&] {
        tree->setCurrentIndex(busy);
        QApplication::processEvents();
        grid->viewport()->repaint();
        frame->CurrentPreviewGrid()->viewport()->repaint();
    };

    std::printf("depot with %d sales in the period (sorted by date, preview on)\n", shown);
    // Runs alternate which of the two goes first, so that neither gains from the other's reads.
    double bestBare = 1e100, bestWindow = 1e100;
    auto timeWindow = [&] {
        tree->setCurrentIndex(quiet);
        QApplication::processEvents();
        bestWindow = std::min(bestWindow, seconds(window));
    };
    for (int run = 0; run < 4; ++run) {
        if (run % 2 == 0) {
            bestBare = std::min(bestBare, seconds(bare));
            peer.close();
            timeWindow();
        } else {
            timeWindow();
            bestBare = std::min(bestBare, seconds(bare));
            peer.close();
        }
        std::printf("  run %d: DataSet %.3f s, window %.3f s (best so far)\n", run + 1, bestBare,
                    bestWindow);
        std::fflush(stdout);
    }
    std::printf("bare DataSet open and fetch: %.3f s\n", bestBare);
    std::printf("selecting the depot in the sale list: %.3f s\n", bestWindow);
    std::printf("ratio list / DataSet: %.2f (goal at most 1.3)\n", bestWindow / bestBare);
    form.reset();
    appDM.reset();
    systemDM.reset();
    return 0;
}
