/*
 * Renders the list manager on five lists and the record dialog's customer page on two of its tabs,
 * and saves each picture as a PNG. The fixture connects the data modules to the database and
 * installs the record dialog before the test creates its window. Walk moves the tree to a record,
 * then Save grabs the window and checks that it drew something. The dialog's pictures are taken
 * inside a script handler, because the Edit action that opens the dialog returns after it has
 * closed.
 */
#include "client/catalog/UAppManager.h"
#include "client/catalog/UCustomerDiscountPage.h"
#include "client/catalog/USectionCategoryPage.h"
#include "client/data/UFAppDM.h"
#include "client/shell/UAppManagerDlg.h"
#include "client/shell/USystemDM.h"
#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "platform/db/MemoryDataSet.h"
#include "platform/db/Transaction.h"
#include "platform/grid/DBGrid.h"
#include "platform/grid/DataSetModel.h"
#include "platform/tree/DBTreeView.h"
#include "platform/ui/Script.h"
#include "tests/platform/grid/GridTestMain.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Pictures of the list manager on each list and of the customer page of the record dialog,
// on the demo database; each picture must show something besides the background.
class AppManagerScreenshots : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TAppManager::RegisterRecordPages();
        vorta::test::widgetApp();
        database =
            std::make_unique<vorta::test::TestDatabase>(vorta::test::TestDatabase::Content::Demo);
        systemDM = std::make_unique<TSystemDM>(nullptr, programDir.path());
        appDM = std::make_unique<TFAppDM>(nullptr, programDir.path());
        // The connection is pointed at the test database before it is opened, and it is open
        // before the window is built.
        appDM->FIBAppDB->setDatabaseName(database->connectionString());
        appDM->FIBAppDB->setParams(database->params());
        appDM->FIBAppDB->open();
        TAppManagerDlg::InstallRecordDialog(appDM.get());
        QDir().mkpath(QStringLiteral(VORTA_SCREENSHOT_DIR));
    }

    static void Save(QWidget& widget, const QString& name)
    {
        // Pending layout and paint events run first, so the picture shows the state the last step
        // left.
        QApplication::processEvents();
        const QImage image = widget.grab().toImage();
        ASSERT_FALSE(image.isNull());
        // More than one colour: the window drew its contents.
        QSet<QRgb> colours;
        // Samples every seventh pixel of every seventh row and stops at the third colour. An image
        // of 760 by 620 pixels costs at most 109 by 89 reads.
        for (int y = 0; y < image.height() && colours.size() < 3; y += 7) {
            for (int x = 0; x < image.width() && colours.size() < 3; x += 7)
                colours.insert(image.pixel(x, y));
        }
        EXPECT_GE(colours.size(), 3) << name.toStdString();
        image.save(QStringLiteral(VORTA_SCREENSHOT_DIR) + u"/"_s + name + u".png"_s);
    }

    // Selects the n-th child at each step of the path from the top level, expanding the way.
    static void Walk(TAppManager& manager, const QList<int>& rows)
    {
        auto* tree = manager.AppManTree;
        QModelIndex parent;
        for (int row : rows) {
            const QModelIndex node = tree->model()->index(row, 0, parent);
            ASSERT_TRUE(node.isValid());
            tree->setCurrentIndex(node);
            QApplication::processEvents();
            // Selecting a node may rebuild the tree and make the old index stale, so the node is
            // read back as the current one.
            const QModelIndex current = tree->currentIndex();
            tree->expand(current);
            parent = current;
        }
        manager.AppManagerActionsUpdate();
    }

    // Members are destroyed from the last to the first: the data modules go before the database
    // they are connected to, and the directory goes last.
    QTemporaryDir programDir;
    std::unique_ptr<vorta::test::TestDatabase> database;
    std::unique_ptr<TSystemDM> systemDM;
    std::unique_ptr<TFAppDM> appDM;
};

TEST_F(AppManagerScreenshots, EachListAndTheCustomerPage)
{
    vorta::ui::Script script;
    TAppManager manager;
    manager.resize(760, 620);
    manager.show();
    // The numbers are the row to take at each level: {4, 4, 0} is the fifth list, its fifth child
    // and that child's first child.
    const QList<QPair<QString, QList<int>>> shots{
        {u"list-0-depots"_s, {0, 0}},
        {u"list-1-customers"_s, {1, 0, 0, 0, 0}},
        {u"list-2-discount-categories"_s, {2, 0, 0}},
        {u"list-3-supply-categories"_s, {3, 0}},
        {u"list-4-exchange-rates"_s, {4, 4, 0}},
    };
    for (const auto& [name, rows] : shots) {
        Walk(manager, rows);
        EXPECT_NE(manager.AppManGridModel->dataSet(), nullptr) << name.toStdString();
        Save(manager, name);
    }

    // The customer page of the record dialog, on its discount tab as well.
    Walk(manager, {1, 0, 0});
    script.onDialog(
        u"AppManagerDlg"_s,
        [](QDialog& d) {
            auto& dlg = static_cast<TAppManagerDlg&>(d);
            dlg.show();
            Save(dlg, u"dialog-customer"_s);
            auto* inner = dlg.PageControl->currentWidget()->findChild<QTabWidget*>();
            ASSERT_NE(inner, nullptr);
            inner->setCurrentIndex(inner->count() - 1);
            dlg.PageHooks<TCustomerDiscountPage>()->DiscountTree->expandAll();
            Save(dlg, u"dialog-customer-discounts"_s);
            dlg.CancelBtn->click();
        },
        1);
    manager.Edit->trigger();
    EXPECT_TRUE(script.problems().isEmpty());
}

} // namespace
