/*
 * Saves pictures of the four document windows, and of the record dialog for documents that have
 * lines. The test fills one document of each kind, then opens them in turn, and Show() places each
 * window in a temporary main window for the picture. It makes no comparisons of its own: the
 * result is the PNG files in VORTA_SCREENSHOT_DIR.
 */
#include "client/shell/UAppManagerDlg.h"
#include "client/warehouse/UFormDealerShip.h"
#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Script.h"
#include "tests/client/dealership/DealerShipFixture.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QPushButton>
#include <QToolBar>

using namespace Qt::StringLiterals;
using vorta::test::DealerShipFixture;

// Pictures of the four document windows at the screen size users have (1366x768, less the main
// window's frame), hosted the way the main window hosts them.
class DealerShipScreenshots : public DealerShipFixture
{
protected:
    void Show(TFormDealerShip& form, const QString& name)
    {
        // Saving a picture does not create missing folders.
        QDir().mkpath(QStringLiteral(VORTA_SCREENSHOT_DIR));
        QMainWindow host;
        QToolBar* toolBar = host.addToolBar(u"Tools"_s);
        toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
        form.setParent(&host);
        host.setCentralWidget(&form);
        form.Activate(toolBar);
        host.resize(1366, 700);
        host.show();
        SelectItem(form);
        QApplication::processEvents();
        host.grab().save(QStringLiteral(VORTA_SCREENSHOT_DIR) + u'/' + name + u".png"_s);
        form.Deactivate(toolBar);
        // The host is a local object and would delete the form along with its other children,
        // although the caller's unique_ptr owns it. Taking it out and clearing the parent prevents
        // a double delete.
        host.takeCentralWidget();
        form.setParent(nullptr);
    }
};

TEST_F(DealerShipScreenshots, EveryKind)
{
    const int receipt = MakeReceipt();
    ReceiptLine(receipt, itemA, 10, 90);
    ReceiptLine(receipt, itemB, 4, 50, 1);
    // The first line as the catalogue gave it, the second with a price of its own (red).
    Exec({u"update Dealership01 set PriceExpect=100, DiscountExpect=10 where IDInvoice01=%1"_s.arg(
        receipt)});
    const int sale = MakeSale();
    // The cost and colour mark repeat those of the receipt lines, 90 with mark 0 and 50 with mark
    // 1, so the sale draws on stock that exists.
    SaleLine(sale, itemA, 2, 200, 0, 0, 90);
    SaleLine(sale, itemB, 1, 80, 1, 1, 50, 1);
    const int writeOff = MakeWriteOff();
    const int movement = MakeMovement();
    // Together with the sale this uses 3 of the 10 units of itemA and 3 of the 4 of itemB, so the
    // receipt covers it.
    Exec({u"insert into Dealership02 (IDKey, IDInvoice02, IDCommodityDetails, IDColor, Quantity, "
          u"PriceOwner) values (gen_id(Dealership02Gen, 1), %1, %2, 0, 1, 90)"_s.arg(writeOff)
              .arg(itemA),
          u"insert into Dealership03 (IDKey, IDInvoice03, IDCommodityDetails, IDColorIn, "
          u"IDColorOut, Quantity, PriceOwner) values (gen_id(Dealership03Gen, 1), %1, %2, 1, 1, "
          u"2, 50)"_s.arg(movement)
              .arg(itemB)});
    // Pairs of kind and key, in the same order as names, because one index serves both lists.
    const QList<QPair<int, int>> documents{{1, receipt}, {2, writeOff}, {3, movement}, {4, sale}};
    const QStringList names{u"receipt"_s, u"write-off"_s, u"movement"_s, u"sale"_s};
    for (int i = 0; i < documents.size(); ++i) {
        auto window = Open(documents[i].first, documents[i].second);
        Show(*window, names[i]);
        // The line's page of the record dialog.
        if (window->Dealership->isEmpty())
            continue;
        window->SetGridEditing(false);
        vorta::ui::Script script;
        // Must be set before the command is triggered, as this handler closes the dialog.
        // Cancelling leaves the line unchanged.
        script.onDialog(u"AppManagerDlg"_s, [&](QDialog& d) {
            d.grab().save(QStringLiteral(VORTA_SCREENSHOT_DIR) + u'/' + names[i] + u"-line.png"_s);
            static_cast<TAppManagerDlg&>(d).CancelBtn->click();
        });
        // Refreshes the enabled state first, since triggering a disabled action would open no
        // dialog.
        window->UpdateActions();
        window->EditDealership->trigger();
        QApplication::processEvents();
    }
}
