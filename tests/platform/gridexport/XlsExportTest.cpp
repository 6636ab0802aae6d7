/*
 * Writes .xls workbooks and reads them back with libfreexl through a small RAII wrapper, checking
 * cell types, dates, sheet splitting and empty cells. The wrapper is used in a fixed order: open,
 * check ok(), select a sheet, then read cells of that sheet. Titles take row 0 of a sheet, so data
 * row n is found at row n + 1. One test skips the library and walks the raw workbook stream record
 * by record, to check the string index against the strings it points at.
 */
#include "tests/platform/gridexport/ExportSample.h"
#include "tests/platform/gridexport/QtPrinters.h"
#include "platform/grid/export/ExportFormat.h"
#include "platform/grid/export/XlsExporter.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <freexl.h>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace vorta::gridexport;

namespace {

// A workbook opened by libfreexl, closed on scope exit.
class FreeXl
{
public:
    // A constructor cannot return the result of the open, so it is kept for ok() and status().
    // Callers check ok() before anything else, because the other methods pass handle_ on as it is.
    explicit FreeXl(const QString& path)
    {
        status_ = freexl_open(path.toLocal8Bit().constData(), &handle_);
    }
    ~FreeXl()
    {
        if (handle_)
            freexl_close(handle_);
    }
    bool ok() const { return status_ == FREEXL_OK; }
    int status() const { return status_; }
    unsigned info(unsigned short what) const
    {
        unsigned v = 0;
        freexl_get_info(handle_, what, &v);
        return v;
    }
    QString sheetName(unsigned short i) const
    {
        const char* s = nullptr;
        freexl_get_worksheet_name(handle_, i, &s);
        return QString::fromUtf8(s);
    }
    // ASSERT leaves only this function: a failed selection is reported, but the calling test runs
    // on.
    void select(unsigned short i)
    {
        ASSERT_EQ(freexl_select_active_worksheet(handle_, i), FREEXL_OK);
    }
    std::pair<unsigned, unsigned short> dimensions() const
    {
        unsigned rows = 0;
        unsigned short cols = 0;
        freexl_worksheet_dimensions(handle_, &rows, &cols);
        return {rows, cols};
    }
    // The value is zeroed first, so a failed read gives back defined contents along with the
    // recorded failure.
    FreeXL_CellValue cell(unsigned row, unsigned short col) const
    {
        FreeXL_CellValue v{};
        EXPECT_EQ(freexl_get_cell_value(handle_, row, col, &v), FREEXL_OK) << row << "," << col;
        return v;
    }
    QString text(unsigned row, unsigned short col) const
    {
        const FreeXL_CellValue v = cell(row, col);
        EXPECT_TRUE(v.type == FREEXL_CELL_SST_TEXT || v.type == FREEXL_CELL_TEXT)
            << row << "," << col << " " << v.type;
        // The value is a union, so text_value is a pointer only for the two text types. For
        // another type the check above has already failed and an empty string is returned.
        return v.type == FREEXL_CELL_SST_TEXT || v.type == FREEXL_CELL_TEXT
                   ? QString::fromUtf8(v.value.text_value)
                   : QString();
    }
    double number(unsigned row, unsigned short col) const
    {
        const FreeXL_CellValue v = cell(row, col);
        // Whole numbers may come back as integers or as doubles; both are accepted, so the tests
        // do not depend on how the writer stored 17.
        if (v.type == FREEXL_CELL_INT)
            return v.value.int_value;
        EXPECT_EQ(v.type, FREEXL_CELL_DOUBLE) << row << "," << col;
        return v.value.double_value;
    }
    // Returns the type with the text, so that one comparison catches both a wrong date and a date
    // stored as a plain number. libfreexl gives dates as text such as 2026-12-20.
    std::pair<int, QString> stamp(unsigned row, unsigned short col) const
    {
        const FreeXL_CellValue v = cell(row, col);
        const bool isStamp = v.type == FREEXL_CELL_DATE || v.type == FREEXL_CELL_DATETIME ||
                             v.type == FREEXL_CELL_TIME;
        return {v.type, isStamp ? QString::fromUtf8(v.value.text_value) : QString()};
    }

private:
    const void* handle_ = nullptr;
    int status_ = -1;
};

TEST(XlsExport, FreexlReadsTypedCells)
{
    const ExportTable t = exportSample();
    const QString path = writeTemp(u"sample.xls"_s, TableExporter::write(ExportFormat::Excel, t));
    FreeXl xl(path);
    ASSERT_TRUE(xl.ok()) << "freexl_open: " << xl.status();
    EXPECT_EQ(xl.info(FREEXL_BIFF_VERSION), 8u);
    EXPECT_EQ(xl.info(FREEXL_BIFF_SHEET_COUNT), 1u);
    // Day numbers are counted from 1900 in this mode; the date checks below depend on it.
    EXPECT_EQ(xl.info(FREEXL_BIFF_DATEMODE), unsigned(FREEXL_BIFF_DATEMODE_1900));
    EXPECT_EQ(xl.sheetName(0), u"Лист1"_s);
    xl.select(0);
    const auto [rows, cols] = xl.dimensions();
    EXPECT_EQ(rows, unsigned(t.rows.size() + 1));
    EXPECT_EQ(cols, t.columns.size());

    for (unsigned short c = 0; c < t.columns.size(); ++c)
        EXPECT_EQ(xl.text(0, c), t.columns[c].title);

    // Numbers stay numbers, whatever the grid showed.
    EXPECT_EQ(xl.number(1, 0), 17);
    EXPECT_EQ(xl.number(2, 0), -3);
    // The largest 32-bit int does not fit the 30-bit integers of BIFF's packed number form, so it
    // shows whether big values are stored without loss.
    EXPECT_EQ(xl.number(3, 0), 2147483647);
    EXPECT_DOUBLE_EQ(xl.number(1, 2), 1234.5);
    EXPECT_DOUBLE_EQ(xl.number(2, 2), 0.0);
    EXPECT_DOUBLE_EQ(xl.number(1, 6), 0.125);
    EXPECT_DOUBLE_EQ(xl.number(3, 6), 1e15);
    // Booleans are read through number() too, as 1 and 0.
    EXPECT_EQ(xl.number(1, 5), 1); // true
    EXPECT_EQ(xl.number(2, 5), 0); // false

    // Strings as UTF-16: Cyrillic and characters outside any code page survive.
    EXPECT_EQ(xl.text(1, 1), u"ООО \"Ромашка\", Киев"_s);
    EXPECT_EQ(xl.text(2, 1), u"<b>теги</b> & {скобки} \\ слэш"_s);
    EXPECT_EQ(xl.text(3, 1), u"  две строки\nвторая"_s);
    EXPECT_EQ(xl.text(4, 1), u"Ёжик ї Ґ € 中文"_s);
    EXPECT_EQ(xl.text(4, 0), u"итог"_s); // no typed value: the text goes

    // Dates carry a date format, so a reader sees dates, not numbers.
    EXPECT_EQ(xl.stamp(1, 3), std::make_pair(int(FREEXL_CELL_DATE), u"2026-12-20"_s));
    EXPECT_EQ(xl.stamp(1, 4), std::make_pair(int(FREEXL_CELL_DATETIME), u"2026-12-20 13:45:10"_s));
    // Around Excel's phantom 29 February 1900.
    EXPECT_EQ(xl.stamp(2, 3), std::make_pair(int(FREEXL_CELL_DATE), u"1900-01-15"_s));
    // Excel counts a 29 February 1900 that never existed as day 60. So 15 January 1900 is day 15,
    // but 1 March is day 61, and 06:00 makes it 61.25. Shifting all dates alike would get one of
    // these two rows wrong.
    EXPECT_EQ(xl.stamp(2, 4), std::make_pair(int(FREEXL_CELL_DATETIME), u"1900-03-01 06:00:00"_s));
    // Before 1900 a spreadsheet has no date: the shown text is kept.
    EXPECT_EQ(xl.text(3, 3), u"01.05.1899"_s);

    // Empty cells stay empty.
    EXPECT_EQ(xl.cell(2, 6).type, FREEXL_CELL_NULL);
    EXPECT_EQ(xl.cell(3, 2).type, FREEXL_CELL_NULL);
    EXPECT_EQ(xl.cell(4, 6).type, FREEXL_CELL_NULL);
}

// Many and long strings cross the string table's record limit; more rows than a sheet
// holds go on to a second sheet; nothing is lost.
TEST(XlsExport, LargeSelectionSpreadsOverSheetsAndContinueRecords)
{
    ExportTable t;
    t.columns = {{u"№"_s}, {u"Текст"_s}};
    // kRowsPerSheet counts data rows without the title row, so exactly 1000 rows are left for the
    // second sheet.
    const qsizetype total = XlsExporter::kRowsPerSheet + 1000;
    // Long enough to be split between two records (libfreexl reads no string split over
    // three, although the format allows it).
    const QString longText = QString(8000, u'Ж') + u"конец"_s;
    // The number makes each text different, so the string table cannot shrink by sharing, and the
    // checks below can rebuild the text expected at a row.
    const auto textOf = [](qsizetype i) {
        return u"строка %1 подробного описания товара на складе"_s.arg(i);
    };
    for (qsizetype i = 0; i < total; ++i) {
        // Item 5 lands in sheet row 6, after the titles. Its 8005 characters take 16010 bytes as
        // UTF-16, more than the 8224 data bytes one BIFF8 record may hold.
        const QString s = i == 5 ? longText : textOf(i);
        t.rows.append({{static_cast<int>(i), QString::number(i)}, {s, s}});
    }
    const QByteArray bytes = TableExporter::write(ExportFormat::Excel, t);
    // The header of a compound file lists 109 FAT sectors, each mapping 128 sectors of 512 bytes.
    // That covers 7143424 bytes; a larger file needs DIFAT sectors to list the rest.
    ASSERT_GT(bytes.size(), 109 * 128 * 512) << "large enough to need DIFAT sectors";
    FreeXl xl(writeTemp(u"large.xls"_s, bytes));
    ASSERT_TRUE(xl.ok()) << "freexl_open: " << xl.status();
    ASSERT_EQ(xl.info(FREEXL_BIFF_SHEET_COUNT), 2u);
    EXPECT_EQ(xl.sheetName(1), u"Лист2"_s);

    xl.select(0);
    EXPECT_EQ(xl.dimensions().first, unsigned(XlsExporter::kRowsPerSheet + 1));
    EXPECT_EQ(xl.text(6, 1), longText);
    // Takes rows from the start, the middle and the very end of the sheet. Row 65535 is the last
    // one a BIFF8 sheet can have.
    for (const unsigned row : {1u, 2u, 9001u, 40000u, 65535u}) {
        EXPECT_EQ(xl.number(row, 0), row - 1);
        EXPECT_EQ(xl.text(row, 1), textOf(row - 1));
    }
    xl.select(1);
    // The titles are repeated on the second sheet: 1 + 1000 rows.
    EXPECT_EQ(xl.dimensions().first, 1001u);
    EXPECT_EQ(xl.text(0, 1), u"Текст"_s);
    // Row 1 of this sheet holds item kRowsPerSheet, so row 1000 holds item kRowsPerSheet + 999,
    // which is total - 1.
    EXPECT_EQ(xl.number(1000, 0), total - 1);
    EXPECT_EQ(xl.text(1000, 1), textOf(total - 1));
}

// The shared strings' index (EXTSST) that Excel uses to find strings: walked here record by
// record, each entry must point at the header of every n-th string, also past CONTINUE
// boundaries.
TEST(XlsExport, StringIndexPointsAtItsStrings)
{
    ExportTable t;
    t.columns = {{u"Название"_s}};
    // Lists the strings in the order the string table must have: the title first, then the rows.
    // Bucket b is looked up here by position.
    QStringList order{u"Название"_s};
    for (int i = 0; i < 3000; ++i) {
        // The tail of 0 to 6 letters makes the lengths uneven, so offsets computed with a fixed
        // step would not pass. The number keeps the strings distinct, so none is merged with
        // another.
        const QString s = u"товар %1 "_s.arg(i) + QString(i % 7, u'ж');
        t.rows.append({{s, s}});
        order << s;
    }
    const QByteArray stream = XlsExporter::workbookStream(t);
    // BIFF is little-endian. The casts to quint8 stop bytes above 0x7F from being sign-extended
    // and spoiling the upper half.
    const auto u16 = [&](qsizetype at) {
        return quint16(quint8(stream[at]) | quint8(stream[at + 1]) << 8);
    };
    const auto u32 = [&](qsizetype at) { return quint32(u16(at)) | quint32(u16(at + 2)) << 16; };
    QList<qsizetype> recordStarts;
    qsizetype extsst = -1;
    // A record is a 2-byte id, a 2-byte length and the data, hence the step of 4 plus the length.
    // Starts are collected in ascending order, which the binary search below needs.
    for (qsizetype at = 0; at + 4 <= stream.size();) {
        recordStarts << at;
        if (u16(at) == 0x00FF)
            extsst = at;
        if (u16(at) == 0x000A && extsst >= 0)
            break; // end of the globals
        at += 4 + u16(at + 2);
    }
    ASSERT_GE(extsst, 0) << "no EXTSST record";
    const int perBucket = u16(extsst + 4);
    // The record's data is a 2-byte count of strings per bucket, then 8 bytes per bucket.
    const int buckets = (u16(extsst + 2) - 2) / 8;
    ASSERT_GE(perBucket, 8);
    // Rounds up, as the last bucket may be partly filled: 3001 strings at 8 per bucket would need
    // 376.
    EXPECT_EQ(buckets, (order.size() + perBucket - 1) / perBucket);
    for (int b = 0; b < buckets; ++b) {
        // An entry holds the string's position in the whole stream in 4 bytes, then its offset
        // within the record in 2.
        const qsizetype pos = u32(extsst + 6 + b * 8);
        const quint16 inRecord = u16(extsst + 10 + b * 8);
        const QString& expected = order[b * perBucket];
        ASSERT_LT(pos + 3, stream.size());
        EXPECT_EQ(u16(pos), expected.size()) << "bucket " << b;
        // A string starts with a 2-byte length and a flag byte, where 1 means two bytes per
        // character; the first character therefore sits at pos + 3.
        EXPECT_EQ(stream[pos + 2], '\x01') << "bucket " << b;
        EXPECT_EQ(QChar(u16(pos + 3)), expected[0]) << "bucket " << b;
        // upper_bound finds the first record starting after pos, so the one before it contains the
        // string. The offset is counted from that record's header, not from its data.
        const auto holder = std::upper_bound(recordStarts.begin(), recordStarts.end(), pos) - 1;
        EXPECT_EQ(pos - *holder, inRecord) << "bucket " << b;
    }
}

TEST(XlsExport, EmptySelectionGivesTitlesOnly)
{
    ExportTable t;
    // The second title is a null string: it must become an empty cell, not a cell with empty text.
    t.columns = {{u"Один"_s}, {QString()}};
    FreeXl xl(writeTemp(u"empty.xls"_s, TableExporter::write(ExportFormat::Excel, t)));
    ASSERT_TRUE(xl.ok());
    xl.select(0);
    EXPECT_EQ(xl.dimensions().first, 1u);
    EXPECT_EQ(xl.text(0, 0), u"Один"_s);
    EXPECT_EQ(xl.cell(0, 1).type, FREEXL_CELL_NULL);
}

} // namespace
