// Pictures of the four pages of "Параметры" and of "Создать накладную" on the demo database,
// written to the build's screenshot folder; each must show more than its background.
#include "client/data/UFAppDM.h"
#include "client/shell/UAutoSaleDlg.h"
#include "client/shell/UOptionsDlg.h"
#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Script.h"
#include "tests/client/documents/DocumentsFixture.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QSet>
#include <QTabWidget>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using vorta::test::ClientRun;
using vorta::test::TestDatabase;

namespace {

void Save(QWidget& widget, const QString& name)
{
    widget.show();
    QApplication::processEvents();
    const QImage image = widget.grab().toImage();
    ASSERT_FALSE(image.isNull());
    QSet<QRgb> colours;
    for (int y = 0; y < image.height() && colours.size() < 3; y += 5) {
        for (int x = 0; x < image.width() && colours.size() < 3; x += 5)
            colours.insert(image.pixel(x, y));
    }
    EXPECT_GE(colours.size(), 3) << name.toStdString();
    // The dialog fits a 1366 x 768 screen with room for the task bar.
    EXPECT_LE(widget.frameGeometry().width(), 1366) << name.toStdString();
    EXPECT_LE(widget.frameGeometry().height(), 720) << name.toStdString();
    QDir().mkpath(QStringLiteral(VORTA_SCREENSHOT_DIR));
    image.save(QDir(QStringLiteral(VORTA_SCREENSHOT_DIR)).filePath(name + u".png"_s));
}

} // namespace

TEST(DocumentsScreenshots, OptionsPagesAndTheInvoiceDialog)
{
    ClientRun run(TestDatabase::Content::Demo);
    run.master()->showMaximized();
    vorta::ui::Script script;
    bool shown = false;
    script.onDialog(u"OptionsDlg"_s, [&](QDialog& dialog) {
        shown = true;
        auto& options = static_cast<TOptionsDlg&>(dialog);
        for (int i = 0; i < options.PageControl->count(); ++i) {
            options.PageControl->setCurrentIndex(i);
            Save(options, u"options-page%1"_s.arg(i + 1));
        }
        // The whole screen with the dialog over the main window (meaningful under a real X
        // server, such as Xvfb at 1366 x 768).
        QApplication::processEvents();
        QGuiApplication::primaryScreen()->grabWindow(0).save(
            QDir(QStringLiteral(VORTA_SCREENSHOT_DIR)).filePath(u"options-screen.png"_s));
        options.hide();
        options.reject();
    });
    run.master()->OpenModule(u"MasterP3"_s, 3);
    ASSERT_TRUE(shown) << script.texts().join(u'\n').toStdString();

    script.onDialog(u"AutoSaleDlg"_s, [&](QDialog& dialog) {
        auto& invoice = static_cast<TAutoSaleDlg&>(dialog);
        invoice.NumberEdit->setText(u"РН-15"_s);
        Save(invoice, u"autosale"_s);
        invoice.hide();
        invoice.reject();
    });
    run.appDM()->CreateSaleInvoice(2, 3, u"UAH"_s, QDate::currentDate());
    EXPECT_TRUE(script.messages().isEmpty()) << script.texts().join(u'\n').toStdString();
}
