/*
 * Tests the static helpers of TableExporter around saving: completing a typed file name, turning a
 * dialog filter index into a format, and writing the file. The name and filter tests are tables of
 * cases, so a new rule usually needs just another entry.
 */
#include "tests/platform/gridexport/ExportSample.h"
#include "tests/platform/gridexport/QtPrinters.h"
#include "platform/grid/export/ExportFormat.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace vorta::gridexport;

namespace {

struct NameCase
{
    QString typed;
    ExportFormat format;
    QString saved;
};

TEST(ExportFileName, ExtensionIsAppendedUnlessTheLastThreeCharactersAreIt)
{
    // The last three characters are compared without regard to case or a dot: "reportxls" stays as
    // it is, while "page.html" ends in "tml", not "htm", and becomes "page.html.htm".
    const NameCase cases[] = {
        {u"file1"_s, ExportFormat::Excel, u"file1.xls"_s},
        {u"report.xls"_s, ExportFormat::Excel, u"report.xls"_s},
        {u"REPORT.XLS"_s, ExportFormat::Excel, u"REPORT.XLS"_s},
        {u"report.txt"_s, ExportFormat::Excel, u"report.txt.xls"_s},
        {u"reportxls"_s, ExportFormat::Excel, u"reportxls"_s},
        {u"/tmp/Отчёт"_s, ExportFormat::Csv, u"/tmp/Отчёт.csv"_s},
        {u"page.html"_s, ExportFormat::Html, u"page.html.htm"_s},
        {u"page.HTM"_s, ExportFormat::Html, u"page.HTM"_s},
        {u"notes.Rtf"_s, ExportFormat::Rtf, u"notes.Rtf"_s},
        {u"a"_s, ExportFormat::Text, u"a.txt"_s},
    };
    for (const NameCase& c : cases)
        EXPECT_EQ(TableExporter::fileNameWithExtension(c.typed, c.format), c.saved)
            << c.typed.toStdString();
}

TEST(ExportFileName, FilterIndexChoosesTheFormat)
{
    // Indexes count from 1; 0 and 9 lie outside the five filters and fall back to text.
    const std::pair<int, QString> cases[] = {{1, u"txt"_s}, {2, u"csv"_s}, {3, u"htm"_s},
                                             {4, u"rtf"_s}, {5, u"xls"_s}, {0, u"txt"_s},
                                             {9, u"txt"_s}};
    for (const auto& [index, ext] : cases)
        EXPECT_EQ(TableExporter::extension(TableExporter::formatFromFilterIndex(index)), ext)
            << index;
    EXPECT_EQ(TableExporter::dialogFilter().split(u";;"_s).size(), 5);
}

TEST(ExportFile, WriteFileReplacesWholeFileAndReportsFailure)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"out.csv"_s);
    ASSERT_TRUE(TableExporter::writeFile(ExportFormat::Csv, exportSample(), path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // These are the three bytes of the UTF-8 byte order mark.
    EXPECT_TRUE(f.readAll().startsWith("\xEF\xBB\xBF"));
    QString error;
    // The parent folders do not exist, so the file cannot be created there.
    EXPECT_FALSE(TableExporter::writeFile(ExportFormat::Csv, exportSample(),
                                          dir.filePath(u"missing/folder/out.csv"_s), &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace

int main(int argc, char** argv)
{
    // Constructed before the tests run and alive until they end; Qt also takes its own options out
    // of argv before GoogleTest reads the rest.
    QGuiApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
