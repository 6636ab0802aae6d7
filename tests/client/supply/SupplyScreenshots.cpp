/*
 * Takes pictures of the supply windows and their dialogs on the demo database and writes them as
 * PNG files. The list window is shown first, and the order it stands on then supplies the
 * parameters of the order window, so the pictures show the same order. Dialogs are photographed by
 * handlers that have to be registered before the command that opens them. Apart from a few guards
 * on the demo data nothing is compared; the pictures are the result.
 */
#include "client/catalog/UCatalogFrame.h"
#include "client/data/UFAppDM.h"
#include "client/shell/UAppManagerDlg.h"
#include "client/shell/USystemDM.h"
#include "client/supply/UFormImport.h"
#include "client/supply/UFormOrderContentRequest.h"
#include "client/supply/UOrderListRequest.h"
#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"
#include "platform/tree/DBTreeView.h"
#include "platform/ui/Script.h"
#include "tests/platform/grid/GridTestMain.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolBar>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Pictures of the supply windows on the demo database at the screen size users have
// (1366x768, less the main window's frame), hosted the way the main window hosts them.
class SupplyScreenshots : public ::testing::Test
{
protected:
    void SetUp() override
    {
        vorta::test::widgetApp();
        TOrderListRequest::RegisterRecordPages();
        TCatalogFrame::RegisterPanel();
        // Each test gets a demo database of its own, unlike the supply fixture, which shares one
        // across the suite.
        database =
            std::make_unique<vorta::test::TestDatabase>(vorta::test::TestDatabase::Content::Demo);
        systemDM = std::make_unique<TSystemDM>(nullptr, programDir.path());
        appDM = std::make_unique<TFAppDM>(nullptr, programDir.path());
        appDM->FIBAppDB->setDatabaseName(database->connectionString());
        appDM->FIBAppDB->setParams(database->params());
        appDM->FIBAppDB->open();
        // Needed for the edit commands below, whose record dialog is what the handlers photograph.
        TAppManagerDlg::InstallRecordDialog(appDM.get());
        QDir().mkpath(QStringLiteral(VORTA_SCREENSHOT_DIR));
    }
    static void Save(QWidget& widget, const QString& name)
    {
        // Lets pending layout and painting finish, as the picture would otherwise show a
        // half-built window.
        QApplication::processEvents();
        widget.grab().save(QStringLiteral(VORTA_SCREENSHOT_DIR) + u'/' + name + u".png"_s);
    }
    static void Show(TSlaveForm& form, const QString& name)
    {
        QMainWindow host;
        QToolBar* toolBar = host.addToolBar(u"Tools"_s);
        toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
        // The host window takes the form over as its child for the time of the picture.
        form.setParent(&host);
        host.setCentralWidget(&form);
        form.Activate(toolBar);
        host.resize(1366, 700);
        host.show();
        Save(host, name);
        form.Deactivate(toolBar);
        // The forms passed in are local variables of the test. Left inside the host, they would be
        // deleted by its destructor and then destroyed a second time at the end of the test.
        host.takeCentralWidget();
        form.setParent(nullptr);
    }

    // Members are destroyed from the last to the first, so the data modules go before the database
    // and the directory they were given.
    QTemporaryDir programDir;
    std::unique_ptr<vorta::test::TestDatabase> database;
    std::unique_ptr<TSystemDM> systemDM;
    std::unique_ptr<TFAppDM> appDM;
};

} // namespace

TEST_F(SupplyScreenshots, OrderListOrderWindowAndImportDialog)
{
    TOrderListRequest list;
    // The period starts on 1 January of last year, to take in demo orders that are not from the
    // current year.
    list.SetPeriod(QDate(QDate::currentDate().year() - 1, 1, 1),
                   TSystemDM::SetPeriodView(1, QDate::currentDate()));
    // The supplier of the demo's supply order.
    QAbstractItemModel* model = list.TreeSupplier->model();
    // Stops at the first supplier whose list is open and has orders; if none has, the last one
    // stays selected and the check below ends the test.
    for (int r = 0; r < model->rowCount(); ++r) {
        list.TreeSupplier->setCurrentIndex(model->index(r, 0));
        QApplication::processEvents();
        if (list.OrderListRequest->isOpen() && !list.OrderListRequest->isEmpty())
            break;
    }
    ASSERT_FALSE(list.OrderListRequest->isEmpty());
    Show(list, u"supply-list"_s);
    vorta::ui::Script script;
    // The record dialog of the header and, below, of a line, as they open for editing.
    auto shoot = [](const QString& name) {
        // The name is captured by value, because the handler runs after shoot has returned. Cancel
        // closes the dialog without saving, so the next pictures show unchanged data.
        return [name](QDialog& d) {
            d.show();
            Save(d, name);
            static_cast<TAppManagerDlg&>(d).CancelBtn->click();
        };
    };
    script.onDialog(u"AppManagerDlg"_s, shoot(u"supply-dialog-order"_s), 1);
    // The command is called directly and not through its action, so the window's state is brought
    // up to date by hand first.
    list.UpdateActions();
    list.EditOrderListRequestExecute();

    TModuleParams params;
    params.Kind = 6;
    // The list still stands on the order found above, and its fields identify the document for the
    // window.
    params.Key = list.OrderListRequest->value(u"IDKEY"_s).toInt();
    params.Number = list.OrderListRequest->value(u"IDNO"_s).toString();
    params.Date = list.OrderListRequest->value(u"IDDATE"_s).toDateTime();
    TFormOrderContentRequest window(nullptr, params);
    auto* tree = static_cast<TCatalogFrame*>(window.CatalogFrame1)->CatalogTree;
    QModelIndex parent;
    // Goes down four levels, always to the first child, so that the order window is pictured with
    // a catalogue header selected. Each level must be expanded and its events processed before its
    // children can be read.
    for (int level = 0; level < 4; ++level) {
        tree->expand(parent);
        QApplication::processEvents();
        const QModelIndex node = tree->model()->index(0, 0, parent);
        ASSERT_TRUE(node.isValid()) << level;
        tree->setCurrentIndex(node);
        QApplication::processEvents();
        parent = tree->currentIndex();
    }
    Show(window, u"supply-order"_s);
    script.onDialog(u"AppManagerDlg"_s, shoot(u"supply-dialog-line"_s), 1);
    window.UpdateActions();
    window.EditDealershipExecute();
    script.onDialog(u"FormImport"_s, [](QDialog& d) {
        d.show();
        Save(d, u"supply-import"_s);
    });
    window.ImportFromContentExecute();
}
