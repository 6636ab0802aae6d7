/*
 * Takes a picture of each of the four invoice lists and of the header dialog that a new document
 * opens, eight files in all. For each kind the list is opened, a tree node with demo documents
 * selected, the window photographed inside a host window, and then the new-document command run
 * with a handler that photographs the dialog.
 */
#include "client/warehouse/UFormInvoice.h"
#include "client/warehouse/UInvoiceListFrame.h"
#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Script.h"
#include "tests/client/warehouse/WarehouseFixture.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QMainWindow>
#include <QToolBar>

using namespace Qt::StringLiterals;
using vorta::test::WarehouseFixture;

namespace {

// Pictures of the four lists on the demo's own documents at the screen size users have
// (1366x768, less the main window's frame), hosted the way the main window hosts them.
// VORTA_SCREENSHOT_DIR in the environment points them elsewhere.
class InvoiceListScreenshots : public WarehouseFixture
{
protected:
    static QString Dir()
    {
        // A variable that is set but empty counts as not set, and the directory given at build
        // time is used.
        const QString dir = qEnvironmentVariableIsEmpty("VORTA_SCREENSHOT_DIR")
                                ? QStringLiteral(VORTA_SCREENSHOT_DIR)
                                : qEnvironmentVariable("VORTA_SCREENSHOT_DIR");
        QDir().mkpath(dir);
        return dir;
    }

    void Show(TSlaveForm& window, const QString& name)
    {
        const QString dir = Dir();
        QMainWindow host;
        QToolBar* toolBar = host.addToolBar(u"Tools"_s);
        toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
        window.setParent(&host);
        host.setCentralWidget(&window);
        window.Activate(toolBar);
        host.resize(1366, 700);
        host.show();
        QApplication::processEvents();
        host.grab().save(dir + u'/' + name + u".png"_s);
        window.Deactivate(toolBar);
        // Gives the window back before the host is destroyed, which would otherwise delete it as
        // its child.
        host.takeCentralWidget();
        window.setParent(nullptr);
    }
};

} // namespace

TEST_F(InvoiceListScreenshots, EveryKindOnTheDemoDocuments)
{
    const QList<QStringList> paths{
        {u"Kraski GmbH"_s, u"Центральный склад"_s},
        {u"Магазин на Сумской"_s},
        {u"Центральный склад"_s, u"Магазин на Сумской"_s},
        {u"Строительные организации"_s, u"ЗАО \"Харьковстрой\""_s, u"Центральный склад"_s}};
    for (int kind = 1; kind <= 4; ++kind) {
        OpenList(kind);
        // Without the right node no documents are listed, so a wrong path ends the test before any
        // picture is taken.
        ASSERT_TRUE(SelectPath(paths[kind - 1])) << kind;
        EXPECT_GT(form->InvoiceListFrame1->CurrentList()->recordCount(), 0) << kind;
        Show(*form, u"invoice-list-%1"_s.arg(kind));
        // The header's record page, as a new document shows it.
        vorta::ui::Script script;
        script.onDialog(u"AppManagerDlg"_s, [this, kind](QDialog& d) {
            QApplication::processEvents();
            d.grab().save(Dir() + u"/invoice-header-%1.png"_s.arg(kind));
            // The dialog has to fit a whole 1366x768 screen.
            EXPECT_LE(d.width(), 1366);
            EXPECT_LE(d.height(), 768);
            d.reject();
        });
        // A disabled action ignores trigger(), so the enabled state must reflect the node just
        // selected.
        form->UpdateActions();
        form->InvoiceListFrame1->NewInvoice->trigger();
        // Shows that the handler ran, and so that the header picture was taken.
        EXPECT_EQ(script.dialogs().size(), 1);
    }
}
