#include "client/warehouse/UFormDealerShip.h"
#include "tests/client/dealership/DealerShipFixture.h"

#include <QApplication>
#include <QDir>
#include <QMainWindow>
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
        host.takeCentralWidget();
        form.setParent(nullptr);
    }
};

TEST_F(DealerShipScreenshots, EveryKind)
{
    const int receipt = MakeReceipt();
    ReceiptLine(receipt, itemA, 10, 90);
    ReceiptLine(receipt, itemB, 4, 50, 1);
    const int sale = MakeSale();
    SaleLine(sale, itemA, 2, 200, 0, 0, 90);
    SaleLine(sale, itemB, 1, 80, 1, 1, 50, 1);
    const int writeOff = MakeWriteOff();
    const int movement = MakeMovement();
    const QList<QPair<int, int>> documents{{1, receipt}, {2, writeOff}, {3, movement}, {4, sale}};
    const QStringList names{u"receipt"_s, u"write-off"_s, u"movement"_s, u"sale"_s};
    for (int i = 0; i < documents.size(); ++i) {
        auto window = Open(documents[i].first, documents[i].second);
        Show(*window, names[i]);
    }
}
