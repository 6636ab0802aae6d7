#include "platform/grid/export/XlsExporter.h"

#include "platform/grid/export/CompoundFile.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QTime>
#include <QtEndian>
#include <cmath>
#include <optional>

namespace vorta::gridexport {

namespace {

constexpr int kMaxRecordData = 8224;
constexpr int kMaxCellChars = 32767;

// Cell formats (XF indexes) written after the 15 style formats and the default cell one.
enum Xf : quint16 {
    XfGeneral = 15,
    XfTitle = 16,
    XfDate = 17,
    XfDateTime = 18,
    XfTime = 19,
    XfFirstDecimals = 20, // then one per distinct decimals count
};

// A byte buffer that appends little-endian values.
struct Bytes
{
    QByteArray data;
    void u8(quint8 v) { data.append(static_cast<char>(v)); }
    void u16(quint16 v)
    {
        char b[2];
        qToLittleEndian(v, b);
        data.append(b, 2);
    }
    void u32(quint32 v)
    {
        char b[4];
        qToLittleEndian(v, b);
        data.append(b, 4);
    }
    void f64(double v)
    {
        char b[8];
        qToLittleEndian(v, b);
        data.append(b, 8);
    }
    void utf16(const QString& s)
    {
        for (const QChar ch : s)
            u16(ch.unicode());
    }
};

void record(QByteArray& out, quint16 type, const QByteArray& body)
{
    Bytes b;
    b.u16(type);
    b.u16(static_cast<quint16>(body.size()));
    out += b.data + body;
}

QByteArray bof(quint16 kind)
{
    Bytes b;
    b.u16(0x0600);
    b.u16(kind);
    b.u16(0x0DBB);
    b.u16(0x07CC);
    b.u32(0);
    b.u32(0x06);
    return b.data;
}

QByteArray font(bool bold)
{
    Bytes b;
    b.u16(200); // 10 pt in twentieths
    b.u16(0);
    b.u16(0x7FFF);
    b.u16(bold ? 700 : 400);
    b.u16(0);
    b.u8(0);
    b.u8(0);
    b.u8(204); // Cyrillic character set
    b.u8(0);
    const QString name = QStringLiteral("Arial");
    b.u8(static_cast<quint8>(name.size()));
    b.u8(1);
    b.utf16(name);
    return b.data;
}

QByteArray format(quint16 index, const QString& text)
{
    Bytes b;
    b.u16(index);
    b.u16(static_cast<quint16>(text.size()));
    b.u8(1);
    b.utf16(text);
    return b.data;
}

QByteArray xf(quint16 fontIndex, quint16 formatIndex, bool style)
{
    Bytes b;
    b.u16(fontIndex);
    b.u16(formatIndex);
    b.u16(style ? 0xFFF5 : 0x0001); // style: locked, style flag, no parent; cell: locked, parent 0
    b.u8(0x20);                     // bottom aligned, general horizontal
    b.u8(0);
    b.u8(0);
    b.u8(style ? 0x00 : 0xF8);
    b.u32(0);
    b.u32(0);
    b.u16(0x20C0);
    return b.data;
}

// Days since 1899-12-30 as Excel counts them; Excel's phantom 29 February 1900 shifts the
// first two months of 1900 by one. Dates before 1900 have no serial number.
std::optional<double> serial(const QDate& date)
{
    if (!date.isValid() || date < QDate(1900, 1, 1))
        return std::nullopt;
    const QDate base = date < QDate(1900, 3, 1) ? QDate(1899, 12, 31) : QDate(1899, 12, 30);
    return static_cast<double>(base.daysTo(date));
}

double dayFraction(const QTime& time)
{
    return time.msecsSinceStartOfDay() / 86400000.0;
}

// The shared string table: unique strings in first-use order.
struct StringTable
{
    QList<QString> strings;
    QHash<QString, quint32> index;
    quint32 total = 0;

    quint32 add(const QString& s)
    {
        ++total;
        const auto it = index.constFind(s);
        if (it != index.constEnd())
            return *it;
        const auto i = static_cast<quint32>(strings.size());
        strings.append(s);
        index.insert(s, i);
        return i;
    }

    // SST and its CONTINUE records, then the EXTSST index. A string's header never splits;
    // its characters may, and each continuation repeats the "uncompressed" flag byte. `base`
    // is the stream position where the SST record begins.
    QByteArray records(quint32 base) const
    {
        QByteArray out;
        Bytes current;
        current.u32(total);
        current.u32(static_cast<quint32>(strings.size()));
        quint16 type = 0x00FC;
        auto flushRecord = [&] {
            record(out, type, current.data);
            current.data.clear();
            type = 0x003C;
        };
        // The index points at every perBucket-th string: its stream position and its offset
        // in the record that holds its header.
        const auto perBucket =
            static_cast<qsizetype>(qMax<qsizetype>(8, (strings.size() + 127) / 128));
        Bytes index;
        index.u16(static_cast<quint16>(perBucket));
        for (qsizetype i = 0; i < strings.size(); ++i) {
            const QString& s = strings[i];
            // A string that fits two records when it begins a record starts a new one rather
            // than spread over three: some readers (libfreexl) follow only one continuation.
            const qsizetype bytes = 3 + s.size() * 2;
            const qsizetype here = kMaxRecordData - current.data.size();
            const bool fitsTwoFresh = bytes + 1 <= 2 * kMaxRecordData;
            const bool fitsTwoHere = bytes + 1 <= here + kMaxRecordData;
            if (here < 3 + 2 || (fitsTwoFresh && !fitsTwoHere))
                flushRecord();
            if (i % perBucket == 0) {
                const auto inRecord = static_cast<quint32>(4 + current.data.size());
                index.u32(base + static_cast<quint32>(out.size()) + inRecord);
                index.u16(static_cast<quint16>(inRecord));
                index.u16(0);
            }
            current.u16(static_cast<quint16>(s.size()));
            current.u8(1);
            qsizetype done = 0;
            while (done < s.size()) {
                const qsizetype room = (kMaxRecordData - current.data.size()) / 2;
                if (room == 0) {
                    flushRecord();
                    current.u8(1);
                    continue;
                }
                const qsizetype n = qMin(room, s.size() - done);
                current.utf16(s.mid(done, n));
                done += n;
            }
        }
        flushRecord();
        record(out, 0x00FF, index.data);
        return out;
    }
};

// Which format index a column of numbers with `decimals` uses: built-in ones for 0 and 2.
quint16 decimalsFormat(int decimals, quint16 custom)
{
    if (decimals == 0)
        return 1;
    if (decimals == 2)
        return 2;
    return custom;
}

struct Layout
{
    QList<int> decimalsOf; // distinct decimals counts, in XF order
    QHash<int, quint16> xfOfDecimals;
};

Layout layoutOf(const ExportTable& table)
{
    Layout layout;
    for (const ExportColumn& c : table.columns) {
        if (c.decimals >= 0 && !layout.xfOfDecimals.contains(c.decimals)) {
            layout.xfOfDecimals.insert(
                c.decimals, static_cast<quint16>(XfFirstDecimals + layout.decimalsOf.size()));
            layout.decimalsOf.append(qMin(c.decimals, 15));
        }
    }
    return layout;
}

QByteArray globals(const Layout& layout, const QList<QString>& sheetNames,
                   const QList<quint32>& offsets, const StringTable& sst)
{
    QByteArray out;
    record(out, 0x0809, bof(0x0005));
    Bytes cp;
    cp.u16(1200);
    record(out, 0x0042, cp.data);
    Bytes w1;
    for (const quint16 v : {0, 0, 0x4000, 0x2000, 0x0038, 0, 0, 1, 0x0258})
        w1.u16(v);
    record(out, 0x003D, w1.data);
    Bytes dm;
    dm.u16(0);
    record(out, 0x0022, dm.data);
    // Fonts 0-3 and 5 (index 4 does not exist in BIFF); 1 is bold.
    record(out, 0x0031, font(false));
    record(out, 0x0031, font(true));
    record(out, 0x0031, font(false));
    record(out, 0x0031, font(false));
    record(out, 0x0031, font(false));
    QList<quint16> customFormats;
    for (qsizetype i = 0; i < layout.decimalsOf.size(); ++i) {
        const int d = layout.decimalsOf[i];
        const quint16 index = static_cast<quint16>(164 + i);
        customFormats.append(index);
        if (d != 0 && d != 2)
            record(out, 0x041E, format(index, QStringLiteral("0.") + QString(d, QLatin1Char('0'))));
    }
    for (int i = 0; i < 15; ++i)
        record(out, 0x00E0, xf(0, 0, true));
    record(out, 0x00E0, xf(0, 0, false));  // 15 general
    record(out, 0x00E0, xf(1, 0, false));  // 16 title, bold
    record(out, 0x00E0, xf(0, 14, false)); // 17 date (the user's short date)
    record(out, 0x00E0, xf(0, 22, false)); // 18 date and time
    record(out, 0x00E0, xf(0, 21, false)); // 19 time
    for (qsizetype i = 0; i < layout.decimalsOf.size(); ++i)
        record(out, 0x00E0, xf(0, decimalsFormat(layout.decimalsOf[i], customFormats[i]), false));
    Bytes style;
    style.u16(0x8000);
    style.u8(0);
    style.u8(0xFF);
    record(out, 0x0293, style.data);
    for (qsizetype i = 0; i < sheetNames.size(); ++i) {
        Bytes sheet;
        sheet.u32(offsets.value(i));
        sheet.u16(0);
        sheet.u8(static_cast<quint8>(sheetNames[i].size()));
        sheet.u8(1);
        sheet.utf16(sheetNames[i]);
        record(out, 0x0085, sheet.data);
    }
    out += sst.records(static_cast<quint32>(out.size()));
    record(out, 0x000A, {});
    return out;
}

void cellRecord(QByteArray& out, const ExportCell& cell, quint16 row, quint16 col, quint16 numberXf,
                StringTable& sst)
{
    const auto number = [&](double v, quint16 xfIndex) {
        Bytes b;
        b.u16(row);
        b.u16(col);
        b.u16(xfIndex);
        b.f64(v);
        record(out, 0x0203, b.data);
    };
    const auto text = [&](const QString& s) {
        if (s.isEmpty())
            return;
        Bytes b;
        b.u16(row);
        b.u16(col);
        b.u16(XfGeneral);
        b.u32(sst.add(s.left(kMaxCellChars)));
        record(out, 0x00FD, b.data);
    };
    const QVariant& v = cell.value;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        if (std::isfinite(d))
            number(d, numberXf);
        else
            text(cell.text);
        return;
    }
    case QMetaType::QDate:
        if (const auto s = serial(v.toDate()))
            number(*s, XfDate);
        else
            text(cell.text);
        return;
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        if (const auto s = serial(dt.date()))
            number(*s + dayFraction(dt.time()), XfDateTime);
        else
            text(cell.text);
        return;
    }
    case QMetaType::QTime:
        number(dayFraction(v.toTime()), XfTime);
        return;
    case QMetaType::Bool: {
        Bytes b;
        b.u16(row);
        b.u16(col);
        b.u16(XfGeneral);
        b.u8(v.toBool() ? 1 : 0);
        b.u8(0);
        record(out, 0x0205, b.data);
        return;
    }
    default:
        text(cell.text);
    }
}

QByteArray sheet(const ExportTable& table, const Layout& layout, qsizetype firstRow,
                 qsizetype rowCount, StringTable& sst)
{
    const int cols =
        static_cast<int>(qMin<qsizetype>(table.columns.size(), XlsExporter::kMaxColumns));
    QByteArray out;
    record(out, 0x0809, bof(0x0010));
    Bytes dim;
    dim.u32(0);
    dim.u32(static_cast<quint32>(rowCount + 1));
    dim.u16(0);
    dim.u16(static_cast<quint16>(cols));
    dim.u16(0);
    record(out, 0x0200, dim.data);
    for (int c = 0; c < cols; ++c) {
        // Width in 1/256 of a character; a character is about 7 pixels.
        const int pixels = table.columns[c].width > 0 ? table.columns[c].width : 80;
        Bytes info;
        info.u16(static_cast<quint16>(c));
        info.u16(static_cast<quint16>(c));
        info.u16(static_cast<quint16>(qBound(256, pixels * 256 / 7, 255 * 256)));
        info.u16(XfGeneral);
        info.u16(0);
        info.u16(0);
        record(out, 0x007D, info.data);
    }
    for (int c = 0; c < cols; ++c) {
        // An empty title is a blank cell: some readers reject empty shared strings.
        if (table.columns[c].title.isEmpty())
            continue;
        Bytes b;
        b.u16(0);
        b.u16(static_cast<quint16>(c));
        b.u16(XfTitle);
        b.u32(sst.add(table.columns[c].title.left(kMaxCellChars)));
        record(out, 0x00FD, b.data);
    }
    for (qsizetype r = 0; r < rowCount; ++r) {
        for (int c = 0; c < cols; ++c) {
            const quint16 numberXf =
                layout.xfOfDecimals.value(table.columns[c].decimals, XfGeneral);
            cellRecord(out, table.cell(firstRow + r, c), static_cast<quint16>(r + 1),
                       static_cast<quint16>(c), numberXf, sst);
        }
    }
    Bytes w2;
    for (const quint16 v : {0x06B6, 0, 0, 64, 0, 0, 0, 0, 0})
        w2.u16(v);
    record(out, 0x023E, w2.data);
    record(out, 0x000A, {});
    return out;
}

} // namespace

QByteArray XlsExporter::workbookStream(const ExportTable& table)
{
    const Layout layout = layoutOf(table);
    StringTable sst;
    QList<QByteArray> sheets;
    QList<QString> names;
    qsizetype first = 0;
    do {
        const qsizetype count = qMin<qsizetype>(kRowsPerSheet, table.rows.size() - first);
        sheets.append(sheet(table, layout, first, count, sst));
        names.append(QStringLiteral("Лист%1").arg(sheets.size()));
        first += count;
    } while (first < table.rows.size());

    // The sheet offsets depend on the globals' size, which does not depend on the offsets'
    // values: measure with zeros, then write the real ones.
    const qsizetype globalsSize = globals(layout, names, {}, sst).size();
    QList<quint32> offsets;
    quint32 at = static_cast<quint32>(globalsSize);
    for (const QByteArray& s : sheets) {
        offsets.append(at);
        at += static_cast<quint32>(s.size());
    }
    QByteArray out = globals(layout, names, offsets, sst);
    for (const QByteArray& s : sheets)
        out += s;
    return out;
}

QByteArray XlsExporter::write(const ExportTable& table)
{
    return CompoundFile::write(QStringLiteral("Workbook"), workbookStream(table));
}

} // namespace vorta::gridexport
