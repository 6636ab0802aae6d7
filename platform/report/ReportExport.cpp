/*
 * Rebuilds a table from the positions of the printed texts and writes it to a file. The distinct
 * left edges of the data rows' texts are gathered over all pages and sorted, and they become the
 * columns. Only then can titles and cells be assigned, because both find their column by comparing
 * their own left edge with that list. Writing starts from the same table, adjusts it for the
 * format, and ends in one shared error when either way of saving fails.
 */
#include "platform/report/ReportExport.h"

#include "platform/db/Decimal.h"
#include "platform/grid/export/CsvExporter.h"
#include "platform/report/Error.h"

#include <QFileInfo>
#include <QLocale>
#include <QMap>
#include <QSaveFile>
#include <algorithm>
#include <cmath>

namespace vorta::report {

namespace {

constexpr double kRtfWidthScale = 1.3;

// Screen pixels at 96 dpi of a length in tenths of a millimetre.
int pixels(double tenths)
{
    // An inch is 254 tenths, so a length of 500 gives 188.98 and becomes 189 pixels.
    return int(std::lround(tenths * 96.0 / 254.0));
}

// Rounds to a whole tenth so that nearly equal lefts, such as 99.8 and 100.2, share the edge 100
// and don't open two columns.
int edgeKey(double x)
{
    return int(std::lround(x));
}

// The column whose edge is the last one at or left of x.
qsizetype columnOf(const QList<int>& edges, double x)
{
    // The 5 tenths of tolerance let a text that starts slightly left of its column still fall in
    // it: with edges 100 and 400, x = 396 looks up 401 and gives column 1, while x = 394 gives
    // column 0. A text left of the first edge would give -1 and is raised to 0.
    const auto it = std::upper_bound(edges.begin(), edges.end(), edgeKey(x) + 5);
    return std::max<qsizetype>(0, (it - edges.begin()) - 1);
}

} // namespace

gridexport::ExportTable ReportExport::table(const PreparedReport& report)
{
    gridexport::ExportTable out;
    out.title = report.title;
    QList<int> edges;
    double right = 0;
    for (const PreparedPage& page : report.pages)
        for (const Primitive& p : page.primitives)
            if (p.dataRow && p.kind == Primitive::Kind::Text) {
                if (!edges.contains(edgeKey(p.rect.left())))
                    edges.append(edgeKey(p.rect.left()));
                right = std::max(right, p.rect.right());
            }
    std::sort(edges.begin(), edges.end());
    // A report without data texts still gets one column, since columnOf may return 0 and the lists
    // below are indexed with it.
    if (edges.isEmpty())
        edges.append(0);
    for (qsizetype i = 0; i < edges.size(); ++i) {
        gridexport::ExportColumn column;
        // A column reaches to the next edge. The last one reaches to the farthest right side seen
        // but is at least 100 tenths wide: with a last edge of 300 and right = 350 it ends at 400.
        const double end = i + 1 < edges.size() ? edges[i + 1] : std::max(right, edges[i] + 100.0);
        column.width = pixels(end - edges[i]);
        out.columns.append(column);
    }
    // Column titles: in the first page's header, the lowest text of each column.
    if (!report.pages.isEmpty()) {
        // Starting from the page height means that, with no data row on the page, texts anywhere
        // above its bottom can be titles.
        double firstData = report.pages.first().size.height();
        for (const Primitive& p : report.pages.first().primitives)
            if (p.row >= 0)
                firstData = std::min(firstData, p.rect.top());
        // Starts at -1 so that a text at the very top, 0, still counts; of two texts at the same
        // height the first one stays.
        QList<double> titleTop(out.columns.size(), -1);
        for (const Primitive& p : report.pages.first().primitives) {
            if (p.row >= 0 || p.kind != Primitive::Kind::Text || p.rect.top() >= firstData)
                continue;
            const qsizetype column = columnOf(edges, p.rect.left());
            if (p.rect.top() > titleTop[column]) {
                titleTop[column] = p.rect.top();
                out.columns[column].title = p.searchText();
            }
        }
    }
    // Rows in the order bands were printed, across pages; texts of one band and column joined.
    QMap<int, QList<gridexport::ExportCell>> rows;
    for (const PreparedPage& page : report.pages)
        for (const Primitive& p : page.primitives) {
            if (p.kind != Primitive::Kind::Text)
                continue;
            const qsizetype column = columnOf(edges, p.rect.left());
            if (p.row < 0)
                continue;
            QList<gridexport::ExportCell>& cells = rows[p.row];
            // Pads a new row to the full column count, so columns without a text keep an empty
            // cell; for a row already begun it changes nothing.
            cells.resize(out.columns.size());
            gridexport::ExportCell& cell = cells[column];
            const QString text = p.lines.join(QLatin1Char(' '));
            cell.text = cell.text.isEmpty() ? text : cell.text + QLatin1Char(' ') + text;
            // The texts are equal only while nothing else has been joined into the cell. A second
            // text makes the cell plain text, and the typed value set by the first is cleared
            // below.
            if (p.value.isValid() && cell.text == text) {
                // Exact decimals go out as numbers with their decimals kept in the column.
                if (p.value.metaType() == QMetaType::fromType<db::Decimal>()) {
                    const db::Decimal d = p.value.value<db::Decimal>();
                    cell.value = d.toDouble();
                    // The column keeps the largest scale met: scales 1 and then 3 leave 3.
                    out.columns[column].decimals =
                        std::max(out.columns[column].decimals, d.scale());
                } else {
                    cell.value = p.value;
                }
                // One right-aligned value is enough to align the whole column right.
                if (p.alignment == Qt::AlignRight)
                    out.columns[column].alignment = Qt::AlignRight;
            } else {
                cell.value = {};
            }
        }
    // The map iterates by ascending row number, whatever order the primitives had on their pages.
    for (auto it = rows.begin(); it != rows.end(); ++it)
        out.rows.append(it.value());
    return out;
}

void ReportExport::write(const PreparedReport& report, gridexport::ExportFormat format,
                         const QString& path)
{
    gridexport::ExportTable t = table(report);
    QString error;
    if (format == gridexport::ExportFormat::Csv) {
        QSaveFile file(path);
        const QByteArray bytes =
            gridexport::CsvExporter::write(t, QLatin1Char(';'), QLocale().decimalPoint().at(0));
        // QSaveFile replaces the target only on commit, so a failed open or a short write leaves
        // an existing file as it was.
        if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
            return;
        error = file.errorString();
    } else {
        // Only this local table is stretched: a width of 100 becomes 130.
        if (format == gridexport::ExportFormat::Rtf)
            for (gridexport::ExportColumn& c : t.columns)
                c.width = int(std::lround(c.width * kRtfWidthScale));
        if (gridexport::TableExporter::writeFile(format, t, path, &error))
            return;
    }
    throw Error(
        QStringLiteral("Не удалось записать файл «%1»: %2").arg(QFileInfo(path).fileName(), error));
}

} // namespace vorta::report
