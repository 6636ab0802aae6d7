// Selecting a commodity header of 100,000 items in the catalogue window until the grid shows its
// first screen, against a bare DataSet open and fetch of the same statement on the same
// connection, measured in one run on one copy of the database.
#include "bench/catalog/CatalogBase.h"
#include "client/catalog/UCatalogForm.h"
#include "client/catalog/UCatalogFrame.h"
#include "client/data/UFAppDM.h"
#include "client/shell/UAppManagerDlg.h"
#include "client/shell/USystemDM.h"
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
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int kItems = vorta::bench::kCatalogItems;
const QString kHeader = vorta::bench::catalogHeader();
const QString kOther = u"Товар 1.1.1.2"_s;

QStringList connectionLines()
{
    return vorta::bench::catalogConnectionLines();
}

QString baseDatabase()
{
    return vorta::bench::catalogBaseDatabase();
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
    const QString copy = dir.filePath(u"catalog.fdb"_s);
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
    TCatalogForm::RegisterRecordPages();
    TAppManagerDlg::InstallRecordDialog(appDM.get());

    auto form = std::make_unique<TCatalogForm>();
    form->resize(1366, 700);
    form->show();
    QApplication::processEvents();
    TCatalogFrame* frame = form->CatalogFrame1;
    auto* tree = frame->CatalogTree;
    QModelIndex parent;
    for (const QString& label : vorta::bench::catalogPath()) {
        parent = findNode(tree->model(), parent, label);
        tree->setCurrentIndex(parent);
        tree->expand(parent);
        QApplication::processEvents();
    }
    const QModelIndex header = findNode(tree->model(), parent, kHeader);
    const QModelIndex other = findNode(tree->model(), parent, kOther);
    if (!header.isValid() || !other.isValid()) {
        std::fprintf(stderr, "the demo header is missing\n");
        return 1;
    }
    tree->setCurrentIndex(header);
    QApplication::processEvents();
    const QVariant headerKey = frame->Commodity->value(u"IDKEY"_s);
    const QString statement = frame->CommodityDetails->selectSql();
    const int shown = frame->CommodityDetails->recordCount();

    // The peer: the same statement, parameters, connection and transaction, opened and fetched
    // by a data set of its own that is reopened for each run, as the window's is.
    vorta::db::DataSet peer;
    peer.setDatabase(appDM->FIBAppDB);
    peer.setTransaction(appDM->TrRead);
    peer.setSelectSql(statement);
    peer.setParam(u"IDKey"_s, headerKey);
    peer.setParam(u"IDCurrencyDlg"_s, u"UAH"_s);
    peer.setParam(u"IDDate"_s, QDate::currentDate());
    // Freeing the rows of the run before is not counted, as the window frees its rows when the
    // other header is selected.
    auto bare = [&] {
        peer.open();
        if (peer.recordCount() != shown)
            std::fprintf(stderr, "row counts differ: %d and %d\n", peer.recordCount(), shown);
    };
    // The window: the header selected until the grid has painted its first screen.
    auto window = [&] {
        tree->setCurrentIndex(header);
        QApplication::processEvents();
        frame->GridDetails->viewport()->repaint();
    };

    std::printf("header of %d items (editing mode, view currency UAH)\n", shown);
    // Runs alternate which of the two goes first, so that neither gains from the other's reads.
    double bestBare = 1e100, bestWindow = 1e100;
    auto timeWindow = [&] {
        tree->setCurrentIndex(other);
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
    std::printf("selecting the header in the window: %.3f s\n", bestWindow);
    std::printf("ratio window / DataSet: %.2f (goal at most 1.25)\n", bestWindow / bestBare);

    // What the rate index gives: the same bare open with the index switched off.
    {
        vorta::db::Transaction tr(*appDM->FIBAppDB, {u"write"_s});
        vorta::db::Query q(*appDM->FIBAppDB, tr);
        q.setSql(u"alter index EXCHANGE_LATEST inactive"_s);
        q.exec();
        tr.commit();
    }
    const double withoutIndex = seconds(bare);
    peer.close();
    std::printf("bare DataSet without the EXCHANGE index: %.3f s (%.1f times the indexed open)\n",
                withoutIndex, withoutIndex / bestBare);
    form.reset();
    appDM.reset();
    systemDM.reset();
    return 0;
}
