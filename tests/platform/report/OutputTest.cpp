#include "platform/report/PdfWriter.h"
#include "platform/report/PreviewWindow.h"
#include "platform/report/ReportExport.h"
#include "platform/report/ReportPrinter.h"
#include "platform/ui/Script.h"
#include "tests/platform/report/PdfText.h"
#include "tests/platform/report/ReportFixture.h"

#include <QFile>
#include <QLocale>
#include <QPrintDialog>
#include <QPrinter>
#include <QRadioButton>
#include <QTemporaryDir>
#include <freexl.h>

namespace vorta::test {

namespace {

class OutputTest : public ReportFixture
{
protected:
    static const report::PreparedReport& catalogue()
    {
        static const report::PreparedReport report = prepare(catalogueList());
        return report;
    }
    QTemporaryDir dir;
};

TEST_F(OutputTest, PagesTwoToThreeThroughThePrintDialogToAPdfFile)
{
    const QString path = dir.filePath(QStringLiteral("printed.pdf"));
    ui::Script script;
    script.onDialog(QStringLiteral("QPrintDialog"), [&](QDialog& d) {
        QPrinter* printer = static_cast<QPrintDialog&>(d).printer();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(path);
        printer->setPrintRange(QPrinter::PageRange);
        printer->setFromTo(2, 3);
        // done() keeps the printer as set here; accept() would copy the dialog's own choices.
        d.done(QDialog::Accepted);
    });
    ASSERT_TRUE(report::ReportPrinter::print(catalogue()));
    ASSERT_EQ(PdfText::pageCount(path), 2);
    const int total = catalogue().pageCount();
    EXPECT_TRUE(PdfText::text(path, 1).contains(QStringLiteral("Страница 2 из %1").arg(total)));
    EXPECT_TRUE(PdfText::text(path, 2).contains(QStringLiteral("Страница 3 из %1").arg(total)));
    EXPECT_TRUE(script.problems().isEmpty())
        << script.problems().join(QLatin1Char('\n')).toStdString();

    // Cancelled: nothing printed.
    ui::Script cancel;
    cancel.rejectDialog(QStringLiteral("QPrintDialog"));
    EXPECT_FALSE(report::ReportPrinter::print(catalogue()));
}

TEST_F(OutputTest, CopiesWithoutCollatingRepeatEachPage)
{
    const QString path = dir.filePath(QStringLiteral("copies.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPrintRange(QPrinter::PageRange);
    printer.setFromTo(1, 2);
    printer.setCopyCount(2);
    printer.setCollateCopies(false);
    report::ReportPrinter::print(catalogue(), printer);
    ASSERT_EQ(PdfText::pageCount(path), 4);
    EXPECT_TRUE(PdfText::text(path, 2).contains(QStringLiteral("Страница 1 из")));
    EXPECT_TRUE(PdfText::text(path, 3).contains(QStringLiteral("Страница 2 из")));
}

TEST_F(OutputTest, SpreadsheetAndCsvKeepNumbersAsNumbers)
{
    const QString xls = dir.filePath(QStringLiteral("catalogue.xls"));
    const QString csv = dir.filePath(QStringLiteral("catalogue.csv"));
    report::ReportExport::write(catalogue(), gridexport::ExportFormat::Excel, xls);
    report::ReportExport::write(catalogue(), gridexport::ExportFormat::Csv, csv);

    const void* handle = nullptr;
    ASSERT_EQ(freexl_open(xls.toLocal8Bit().constData(), &handle), FREEXL_OK);
    ASSERT_EQ(freexl_select_active_worksheet(handle, 0), FREEXL_OK);
    unsigned rows = 0;
    unsigned short columns = 0;
    freexl_worksheet_dimensions(handle, &rows, &columns);
    EXPECT_EQ(columns, 3);
    // Titles, then group headers, items, group sums and the total: all 324 prices as numbers.
    int numbers = 0;
    double sum = 0;
    for (unsigned r = 1; r < rows; ++r) {
        FreeXL_CellValue v{};
        ASSERT_EQ(freexl_get_cell_value(handle, r, 2, &v), FREEXL_OK);
        if (v.type == FREEXL_CELL_DOUBLE) {
            ++numbers;
            sum += v.value.double_value;
        }
    }
    FreeXL_CellValue title{};
    freexl_get_cell_value(handle, 0, 1, &title);
    ASSERT_TRUE(title.type == FREEXL_CELL_SST_TEXT || title.type == FREEXL_CELL_TEXT);
    EXPECT_EQ(QString::fromUtf8(title.value.text_value), QStringLiteral("Наименование"));
    freexl_close(handle);
    EXPECT_EQ(numbers, 324);
    const double expected =
        scalar(QStringLiteral("select sum(PRICEPRIVATE) from COMMODITYDETAILS")).toDouble();
    EXPECT_NEAR(sum, expected, 0.001);

    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const QString content = QString::fromUtf8(bytes.mid(3));
    const QStringList lines = content.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first(), QStringLiteral("Код;Наименование;Цена"));
    const QLocale locale;
    int csvNumbers = 0;
    double csvSum = 0;
    for (const QString& line : lines.mid(1)) {
        const QStringList fields = line.split(QLatin1Char(';'));
        ASSERT_EQ(fields.size(), 3) << line.toStdString();
        if (!fields[0].startsWith(QLatin1Char('S')))
            continue;
        bool ok = false;
        csvSum += locale.toDouble(fields[2], &ok);
        EXPECT_TRUE(ok) << line.toStdString();
        csvNumbers += ok;
    }
    EXPECT_EQ(csvNumbers, 324);
    EXPECT_NEAR(csvSum, expected, 0.001);
}

TEST_F(OutputTest, PreviewNavigatesFindsSavesAndPreparesAgainForANewPage)
{
    report::PreviewWindow preview(catalogue());
    EXPECT_EQ(preview.currentPage(), 0);
    preview.showPage(99);
    EXPECT_EQ(preview.currentPage(), catalogue().pageCount() - 1);
    preview.showPage(0);

    ui::Script script;
    ASSERT_TRUE(preview.find(QStringLiteral("краска 1213-3")));
    const int first = preview.currentPage();
    EXPECT_EQ(first, 0);
    ASSERT_TRUE(preview.find(QStringLiteral("Итого по подгруппе Премиум")));
    ASSERT_TRUE(preview.find(QStringLiteral("Итого по подгруппе Премиум"), true));
    EXPECT_GT(preview.currentPage(), 0);
    EXPECT_FALSE(preview.find(QStringLiteral("нет такого текста")));
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("Текст «нет такого текста» не найден")});

    const QString pdf = dir.filePath(QStringLiteral("saved"));
    script.answerFile(pdf, 0);
    preview.findChild<QAction*>(QStringLiteral("saveAction"))->trigger();
    EXPECT_EQ(PdfText::pageCount(pdf + QStringLiteral(".pdf")), catalogue().pageCount());

    int prepared = 0;
    preview.setReprepare(report::PageSetup(), [&](const report::PageSetup& setup) {
        ++prepared;
        report::Template t = catalogueList();
        t.page = setup;
        return prepare(t);
    });
    script.onDialog(QStringLiteral("PageSetupDialog"), [](QDialog& d) {
        d.findChild<QRadioButton*>()->setChecked(false);
        const QList<QRadioButton*> radios = d.findChildren<QRadioButton*>();
        radios.last()->setChecked(true); // landscape
        d.accept();
    });
    preview.findChild<QAction*>(QStringLiteral("pageSetupAction"))->trigger();
    EXPECT_EQ(prepared, 1);
    ASSERT_FALSE(preview.report().isEmpty());
    EXPECT_GT(preview.report().pages[0].size.width(), preview.report().pages[0].size.height());
    EXPECT_GT(preview.report().pageCount(), catalogue().pageCount());
}

} // namespace

} // namespace vorta::test
