/*
 * Sends the prepared catalogue through printing, spreadsheet, CSV, RTF and HTML export and the
 * preview window, then reads the results back with PdfText, libfreexl or plain parsing. One
 * prepared catalogue is shared by the tests; a test that needs another page setup prepares its own
 * report. Dialogs are answered by a ui::Script, whose handlers have to be registered before the
 * call that opens the dialog. A last test needs no data and draws one object of each kind into a
 * PDF.
 */
#include "platform/report/PdfWriter.h"
#include "platform/report/PreviewWindow.h"
#include "platform/report/ReportExport.h"
#include "platform/report/ReportPrinter.h"
#include "platform/ui/Script.h"
#include "tests/platform/report/PdfText.h"
#include "tests/platform/report/ReportFixture.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QLocale>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <freexl.h>

namespace vorta::test {

namespace {

class OutputTest : public ReportFixture
{
protected:
    // A function-local static is built on the first call and reused by later tests, which saves
    // preparing the report each time. It is const because a change would leak from one test into
    // the next.
    static const report::PreparedReport& catalogue()
    {
        static const report::PreparedReport report = prepare(catalogueList());
        return report;
    }
    // gtest builds a new fixture object for each test, so each gets its own directory, removed
    // when the test ends.
    QTemporaryDir dir;
};

TEST_F(OutputTest, PagesTwoToThreeThroughThePrintDialogToAPdfFile)
{
    const QString path = dir.filePath(QStringLiteral("printed.pdf"));
    ui::Script script;
    // Registered first, because print() opens the dialog and returns only once it is closed. The
    // class name given here is what makes the static_cast below valid.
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
    // The first PDF page is the report's page 2, and the total is still that of the whole report,
    // not the 2 pages printed.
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
    // Two uncollated copies of pages 1 and 2 come out as 1, 1, 2, 2. Collated they would be 1, 2,
    // 1, 2, so PDF pages 2 and 3 tell the two orders apart.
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
        // Only real numbers are counted: a price written as text would bring the count below 324,
        // and a group sum written as a number would push it above.
        if (v.type == FREEXL_CELL_DOUBLE) {
            ++numbers;
            sum += v.value.double_value;
        }
    }
    FreeXL_CellValue title{};
    freexl_get_cell_value(handle, 0, 1, &title);
    ASSERT_TRUE(title.type == FREEXL_CELL_SST_TEXT || title.type == FREEXL_CELL_TEXT);
    EXPECT_EQ(QString::fromUtf8(title.value.text_value), QStringLiteral("Наименование"));
    // Closed only after the title has been copied into a QString, since text_value points to
    // memory held by the library.
    freexl_close(handle);
    EXPECT_EQ(numbers, 324);
    const double expected =
        scalar(QStringLiteral("select sum(PRICEPRIVATE) from COMMODITYDETAILS")).toDouble();
    // The tolerance absorbs the rounding of adding 324 doubles.
    EXPECT_NEAR(sum, expected, 0.001);

    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const QString content = QString::fromUtf8(bytes.mid(3));
    // The empty part after the final CRLF is dropped, so each remaining line must have three
    // fields.
    const QStringList lines = content.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first(), QStringLiteral("Код;Наименование;Цена"));
    const QLocale locale;
    int csvNumbers = 0;
    double csvSum = 0;
    for (const QString& line : lines.mid(1)) {
        const QStringList fields = line.split(QLatin1Char(';'));
        ASSERT_EQ(fields.size(), 3) << line.toStdString();
        // Item codes start with S; group headers, sums and the total do not count as items and are
        // passed over.
        if (!fields[0].startsWith(QLatin1Char('S')))
            continue;
        bool ok = false;
        // Parsed with the default locale, so the file's decimal mark has to be the one the user's
        // system expects.
        csvSum += locale.toDouble(fields[2], &ok);
        EXPECT_TRUE(ok) << line.toStdString();
        csvNumbers += ok;
    }
    EXPECT_EQ(csvNumbers, 324);
    EXPECT_NEAR(csvSum, expected, 0.001);
}

TEST_F(OutputTest, RtfColumnsAreTheReportsWidthsStretchedByOnePointThree)
{
    const QString rtf = dir.filePath(QStringLiteral("catalogue.rtf"));
    report::ReportExport::write(catalogue(), gridexport::ExportFormat::Rtf, rtf);
    QFile file(rtf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // RTF control words are ASCII, so decoding as Latin-1 is enough to search for them.
    const QString text = QString::fromLatin1(file.readAll());
    // match() stops at the first cellx, the right edge of the first column. Its unit is the twip,
    // 1440 to the inch, or 15 per pixel at 96 dpi: 147.4 pixels are about 2211 twips.
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("\\\\cellx(\\d+)")).match(text);
    ASSERT_TRUE(m.hasMatch());
    // The code column is 30 mm: 113 pixels at 96 dpi, 147 once stretched, in twips.
    EXPECT_NEAR(m.captured(1).toInt() / 15.0, 30 / 25.4 * 96 * 1.3, 1.5);
    const QString html = dir.filePath(QStringLiteral("catalogue.htm"));
    report::ReportExport::write(catalogue(), gridexport::ExportFormat::Html, html);
    QFile htmlFile(html);
    ASSERT_TRUE(htmlFile.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(htmlFile.readAll()).contains(QStringLiteral("Краска 1111-1")));
}

TEST_F(OutputTest, PreviewNavigatesFindsSavesAndPreparesAgainForANewPage)
{
    report::PreviewWindow preview(catalogue());
    EXPECT_EQ(preview.currentPage(), 0);
    // The window gets its size and is shown, and pending events are handled, before the fit
    // functions are used, because their zoom follows from the size of the view.
    preview.resize(1000, 700);
    preview.show();
    QApplication::processEvents();
    preview.setZoom(1.0);
    preview.findChild<QAction*>(QStringLiteral("zoomInAction"))->trigger();
    // One step multiplies the zoom by 1.25, starting from the 1.0 set just before.
    EXPECT_DOUBLE_EQ(preview.zoom(), 1.25);
    preview.fitPage();
    const double whole = preview.zoom();
    preview.fitWidth();
    // In a window wider than it is tall, the height limits how large a whole portrait page can be,
    // so fitting the width must zoom in further.
    EXPECT_GT(preview.zoom(), whole);
    // A page number past the end is taken as the last page.
    preview.showPage(99);
    EXPECT_EQ(preview.currentPage(), catalogue().pageCount() - 1);
    preview.showPage(0);

    // Must exist before the search that fails: it takes the message shown then, and later answers
    // the file and page setup dialogs.
    ui::Script script;
    // Written in lower case while the catalogue has a capital letter, so the search must ignore
    // case.
    ASSERT_TRUE(preview.find(QStringLiteral("краска 1213-3")));
    const int first = preview.currentPage();
    EXPECT_EQ(first, 0);
    ASSERT_TRUE(preview.find(QStringLiteral("Итого по подгруппе Премиум")));
    ASSERT_TRUE(preview.find(QStringLiteral("Итого по подгруппе Премиум"), true));
    EXPECT_GT(preview.currentPage(), 0);
    EXPECT_FALSE(preview.find(QStringLiteral("нет такого текста")));
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("Текст «нет такого текста» не найден")});

    // The name has no suffix; saving has to add .pdf, which is the file read back below.
    const QString pdf = dir.filePath(QStringLiteral("saved"));
    script.answerFile(pdf, 0);
    preview.findChild<QAction*>(QStringLiteral("saveAction"))->trigger();
    EXPECT_EQ(PdfText::pageCount(pdf + QStringLiteral(".pdf")), catalogue().pageCount());

    int prepared = 0;
    // The preview holds only finished pages, so a new page setup needs this callback to build the
    // template again and return a new report. It captures locals by reference and must not be
    // called after the test ends.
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
    // Landscape pages are lower and hold fewer lines, so the same catalogue needs more of them.
    EXPECT_GT(preview.report().pageCount(), catalogue().pageCount());
}

} // namespace

} // namespace vorta::test

namespace vorta::test {

namespace {

// Every object kind drawn into a PDF: the picture is embedded, rich text and check boxes read back.
TEST(OutputObjectsTest, EveryObjectKindIsDrawnIntoThePdf)
{
    using report::ReportObject;
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // Encodes the picture as PNG straight into the byte array, so no image file is needed.
    image.save(&buffer, "PNG");
    QList<ReportObject> objects;
    auto add = [&](ReportObject::Kind kind, int x, int y, int w, int h) -> ReportObject& {
        ReportObject o;
        o.kind = kind;
        o.x = x;
        o.y = y;
        o.width = w;
        o.height = h;
        o.fillColor = QColor(230, 240, 255);
        objects.append(o);
        // The reference points into the list and may become invalid with the next append, so
        // callers set the extra field in the same statement.
        return objects.last();
    };
    add(ReportObject::Kind::Text, 0, 0, 900, 60).text = QStringLiteral("Текст [1 + 1]");
    add(ReportObject::Kind::Line, 0, 70, 900, 0);
    add(ReportObject::Kind::Rectangle, 0, 80, 200, 100);
    add(ReportObject::Kind::RoundRectangle, 220, 80, 200, 100);
    add(ReportObject::Kind::Ellipse, 440, 80, 200, 100);
    add(ReportObject::Kind::Picture, 660, 80, 200, 150).png = png;
    // The hex escapes are bytes of code page 1251, named in the header, and must come out as
    // Привет in the PDF text.
    add(ReportObject::Kind::RichText, 0, 240, 900, 100).rtf =
        QByteArrayLiteral("{\\rtf1\\ansi\\ansicpg1251 {\\b \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2} rich}");
    // The text of a check box is a condition, and 2 > 1 must tick it. It is added last, so
    // primitives.last() is this box.
    add(ReportObject::Kind::CheckBox, 0, 350, 50, 50).text = QStringLiteral("2 > 1");
    report::Template t;
    // The band is 420 high, and the lowest object ends at 350 + 50 = 400, so all of them fit on
    // one page.
    t.bands.append(ReportFixture::band(report::Band::Kind::ReportTitle, 420, objects));
    // The template has no queries, so an empty run context is enough.
    const report::PreparedReport prepared = report::Engine::prepare(t, report::RunContext());
    ASSERT_EQ(prepared.pageCount(), 1);
    ASSERT_EQ(prepared.pages[0].primitives.size(), objects.size());
    EXPECT_TRUE(prepared.pages[0].primitives.last().checked);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("objects.pdf"));
    report::PdfWriter::write(prepared, path);
    const QString text = PdfText::text(path).simplified();
    EXPECT_TRUE(text.contains(QStringLiteral("Текст 2"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Привет rich"))) << text.toStdString();
    QProcess images;
    images.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path});
    images.waitForFinished();
    const QStringList lines = QString::fromUtf8(images.readAllStandardOutput())
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Shapes drawn as vectors add no line to the list; one turned into a bitmap would. If
    // pdfimages could not run, the list is empty and the check fails as well.
    EXPECT_EQ(lines.size(), 3)
        << lines.join(QLatin1Char('\n')).toStdString(); // heading, rule, one image
}

} // namespace

} // namespace vorta::test
