#include "client/warehouse/UInventoryForm.h"
#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"
#include "tests/client/inventory/InventoryFixture.h"

#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QToolBar>

using namespace Qt::StringLiterals;
using vorta::test::InventoryFixture;

namespace {

// A picture of the stock-taking window at the screen size users have (1366x768, less the main
// window's frame), hosted the way the main window hosts it.
using InventoryScreenshots = InventoryFixture;

} // namespace

TEST_F(InventoryScreenshots, CountsOfAHeader)
{
    Count(u"Рулон A"_s, 8, 0);
    Count(u"Рулон B"_s, 12, 0);
    Count(u"Рулон C"_s, 4, 6);
    Count(u"Рулон D"_s, 0, 3);
    OpenForm();
    SelectPath(HeaderPath());
    QDir().mkpath(QStringLiteral(VORTA_SCREENSHOT_DIR));
    QMainWindow host;
    QToolBar* toolBar = host.addToolBar(u"Tools"_s);
    toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    form->setParent(&host);
    host.setCentralWidget(form.get());
    form->Activate(toolBar);
    host.resize(1366, 700);
    host.show();
    form->InventoryData->setCurrentRow(Row(u"Рулон G"_s));
    QApplication::processEvents();
    EXPECT_TRUE(host.grab().save(QStringLiteral(VORTA_SCREENSHOT_DIR) + u"/inventory.png"_s));
    form->Deactivate(toolBar);
    host.takeCentralWidget();
    form->setParent(nullptr);
}
