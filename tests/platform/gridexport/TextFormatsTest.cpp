/*
 * Writes one sample table as tab-separated text, CSV, HTML and RTF, reads the bytes back with a
 * separate reader and compares the cells with those of the source table. The readers are plain
 * splitting for text, a small CSV state machine, Qt's HTML parser, and the unrtf program, whose
 * HTML output goes through that same HTML reader. Their common result is a Grid with the titles in
 * row 0, so data row n of the table is row n + 1. Formats that do not keep white space are
 * compared after flattened() has been applied to both sides.
 */
#include "platform/grid/export/CsvExporter.h"
#include "platform/grid/export/ExportFormat.h"
#include "tests/platform/gridexport/ExportSample.h"
#include "tests/platform/gridexport/QtPrinters.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextTable>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace vorta::gridexport;

namespace {

using Grid = QList<QStringList>;

// What every reader must give back: the titles, then each row's display texts.
Grid expected(const ExportTable& t)
{
    Grid g;
    QStringList titles;
    for (const ExportColumn& c : t.columns)
        titles << c.title;
    g << titles;
    for (qsizetype r = 0; r < t.rows.size(); ++r) {
        QStringList row;
        for (qsizetype c = 0; c < t.columns.size(); ++c)
            row << t.cell(r, c).text;
        g << row;
    }
    return g;
}

// Takes the grid by value, so the caller's copy keeps its spacing. simplified() trims the ends and
// turns inner runs of white space, line breaks included, into one space.
Grid flattened(Grid g)
{
    for (QStringList& row : g)
        for (QString& cell : row)
            cell = cell.simplified();
    return g;
}

// Uses EXPECT and not ASSERT because gtest's fatal checks can only return from void functions.
QString utf8WithBom(const QByteArray& bytes)
{
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    auto decode = QStringDecoder(QStringDecoder::Utf8);
    // The decoder does its work while this QString is built, so hasError() has a meaning only
    // after this line.
    const QString s = decode(bytes.mid(3));
    EXPECT_FALSE(decode.hasError());
    return s;
}

// A CSV reader written from RFC 4180, not from our writer: quoted fields may hold commas,
// doubled quotes and line breaks.
Grid parseCsv(const QString& text, QChar delimiter = u',')
{
    Grid rows;
    QStringList row;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (quoted) {
            // The doubled quote has to be tested before the single one, otherwise the first of the
            // pair would close the field. Inside quotes, a""b gives a"b.
            if (ch == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                field += u'"';
                ++i;
            } else if (ch == u'"') {
                quoted = false;
            } else {
                field += ch;
            }
        } else if (ch == u'"') {
            quoted = true;
        } else if (ch == delimiter) {
            row << field;
            field.clear();
        } else if (ch == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            // A row ends only at CR followed by LF outside quotes; a lone CR or LF is kept as
            // field text and would show up in the comparison.
            row << field;
            field.clear();
            rows << row;
            row.clear();
            ++i;
        } else {
            field += ch;
        }
    }
    EXPECT_FALSE(quoted) << "unterminated quote";
    // The CRLF branch leaves both empty, so a leftover here means text after the last line end.
    EXPECT_TRUE(row.isEmpty() && field.isEmpty()) << "last line without CRLF";
    return rows;
}

// The cells of the first table in an HTML page, as Qt's HTML parser sees them.
Grid htmlTable(const QString& html)
{
    QTextDocument doc;
    doc.setHtml(html);
    Grid g;
    // Looks only at direct children of the root frame and stops after the first table; a page
    // without one gives an empty grid.
    for (QTextFrame* frame : doc.rootFrame()->childFrames()) {
        auto* table = qobject_cast<QTextTable*>(frame);
        if (!table)
            continue;
        for (int r = 0; r < table->rows(); ++r) {
            QStringList row;
            for (int c = 0; c < table->columns(); ++c) {
                const QTextTableCell cell = table->cellAt(r, c);
                QTextCursor cur = cell.firstCursorPosition();
                cur.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
                row << cur.selection().toPlainText();
            }
            g << row;
        }
        break;
    }
    return g;
}

TEST(TextExport, TabSeparatedLinesWithTitles)
{
    const ExportTable t = exportSample();
    const QString text = utf8WithBom(TableExporter::write(ExportFormat::Text, t));
    ASSERT_TRUE(text.endsWith(u"\r\n"_s));
    QStringList lines = text.split(u"\r\n"_s);
    // The text ends with CRLF, so split() leaves an empty last element that is not a row.
    lines.removeLast();
    Grid read;
    for (const QString& line : lines)
        read << line.split(u'\t');
    // A cell's own line break cannot survive in a line format; it becomes a space.
    EXPECT_EQ(flattened(read), flattened(expected(t)));
    // A line break written raw inside a cell would add a line and break this count.
    ASSERT_EQ(read.size(), t.rows.size() + 1);
    // Compared unflattened, since flattening would hide whether the two leading spaces were kept.
    EXPECT_EQ(read[3][1], u"  две строки вторая"_s);
}

TEST(CsvExport, ParsesBackToTheDisplayedTexts)
{
    const ExportTable t = exportSample();
    const Grid read = parseCsv(utf8WithBom(TableExporter::write(ExportFormat::Csv, t)));
    EXPECT_EQ(read, expected(t));
}

TEST(CsvExport, CallersDelimiterAndDecimalPointWithNumbersAsNumbers)
{
    const ExportTable t = exportSample();
    const Grid read = parseCsv(utf8WithBom(CsvExporter::write(t, u';', u',')), u';');
    // Row 0 of want is the titles, so want[1][2] is the third column of the first data row: 1234.5
    // with the decimal mark ',' must read 1234,5, without the digit grouping of the displayed
    // text.
    Grid want = expected(t);
    // Numeric cells as plain numbers in the caller's notation; everything else as shown.
    want[1][0] = u"17"_s;
    want[1][2] = u"1234,5"_s;
    want[1][6] = u"0,125"_s;
    want[2][2] = u"0"_s;
    want[3][6] = u"1e+15"_s;
    EXPECT_EQ(read, want);
}

TEST(HtmlExport, QtParserFindsTheSameTable)
{
    const ExportTable t = exportSample();
    const QByteArray html = TableExporter::write(ExportFormat::Html, t);
    EXPECT_TRUE(html.contains("<meta charset=\"utf-8\">"));
    EXPECT_TRUE(html.contains("<title>Заказы &lt;клиентов&gt;</title>"));
    EXPECT_FALSE(html.contains("<b>теги")) << "cell text must be escaped, not markup";
    const Grid read = htmlTable(QString::fromUtf8(html));
    // HTML collapses white space, so leading spaces and line breaks cannot be compared exactly.
    EXPECT_EQ(flattened(read), flattened(expected(t)));
    EXPECT_TRUE(html.contains("<td align=\"right\">1 234,50</td>"));
}

TEST(RtfExport, UnrtfReadsTheTable)
{
    if (QStandardPaths::findExecutable(u"unrtf"_s).isEmpty())
        FAIL() << "unrtf is not installed (scripts/setup installs it)";
    const ExportTable t = exportSample();
    const QString path = writeTemp(u"table.rtf"_s, TableExporter::write(ExportFormat::Rtf, t));
    QProcess unrtf;
    // With --html unrtf turns the table into HTML, which lets htmlTable() serve as the reader here
    // too.
    unrtf.start(u"unrtf"_s, {u"--html"_s, path});
    ASSERT_TRUE(unrtf.waitForFinished(60000));
    ASSERT_EQ(unrtf.exitCode(), 0) << unrtf.readAllStandardError().constData();
    const QString html = QString::fromUtf8(unrtf.readAllStandardOutput());
    const Grid read = htmlTable(html);
    EXPECT_EQ(flattened(read), flattened(expected(t))) << html.toStdString();
}

} // namespace
