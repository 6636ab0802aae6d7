/*
 * Ties the save dialog to the exporters. A filter index becomes an ExportFormat, which then
 * selects both the file extension and the exporter that builds the content. writeFile has write
 * produce the whole content in memory and then stores it through QSaveFile.
 */
#include "platform/grid/export/ExportFormat.h"

#include "platform/grid/export/CsvExporter.h"
#include "platform/grid/export/HtmlExporter.h"
#include "platform/grid/export/RtfTableExporter.h"
#include "platform/grid/export/TextExporter.h"
#include "platform/grid/export/XlsExporter.h"

#include <QSaveFile>

namespace vorta::gridexport {

QString TableExporter::dialogFilter()
{
    // The order of the filters must follow the numbers of ExportFormat, because
    // formatFromFilterIndex casts the position directly: the fourth entry, Rich Text, is Rtf = 4.
    return QStringLiteral("Text files (*.txt);;Comma separated values (*.csv);;HTML file (*.htm);;"
                          "Rich Text Format (*.rtf);;Microsoft Excel Workbook (*.xls)");
}

ExportFormat TableExporter::formatFromFilterIndex(int index)
{
    // These bounds keep the cast within the enum's values, so they have to grow together with the
    // enum and the dialog filter.
    if (index < 1 || index > 5)
        return ExportFormat::Text;
    return static_cast<ExportFormat>(index);
}

QString TableExporter::extension(ExportFormat format)
{
    switch (format) {
    case ExportFormat::Text:
        return QStringLiteral("txt");
    case ExportFormat::Csv:
        return QStringLiteral("csv");
    case ExportFormat::Html:
        return QStringLiteral("htm");
    case ExportFormat::Rtf:
        return QStringLiteral("rtf");
    case ExportFormat::Excel:
        return QStringLiteral("xls");
    }
    return QStringLiteral("txt");
}

QString TableExporter::fileNameWithExtension(const QString& fileName, ExportFormat format)
{
    const QString ext = extension(format);
    // Comparing three characters works because each extension has exactly three. For Excel,
    // "data.XLS" stays as it is, while "data.csv" becomes "data.csv.xls".
    if (fileName.right(3).compare(ext, Qt::CaseInsensitive) == 0)
        return fileName;
    return fileName + QLatin1Char('.') + ext;
}

QByteArray TableExporter::write(ExportFormat format, const ExportTable& table,
                                const QLocale& locale)
{
    switch (format) {
    case ExportFormat::Text:
        return TextExporter::write(table);
    case ExportFormat::Csv: {
        if (locale == QLocale::c())
            return CsvExporter::write(table);
        // A locale with a decimal comma gets ";" between fields, so 1.5 is written as 1,5 and
        // needs no quotes. With a decimal point the separator stays ",".
        const QChar point = locale.decimalPoint().front();
        return CsvExporter::write(table, point == u',' ? u';' : u',', point);
    }
    case ExportFormat::Html:
        return HtmlExporter::write(table);
    case ExportFormat::Rtf:
        return RtfTableExporter::write(table);
    case ExportFormat::Excel:
        return XlsExporter::write(table);
    }
    return {};
}

bool TableExporter::writeFile(ExportFormat format, const ExportTable& table, const QString& path,
                              QString* error, const QLocale& locale)
{
    QSaveFile file(path);
    // The order matters: commit, which replaces the target, is reached only after open and write
    // have succeeded. On an earlier failure the QSaveFile is destroyed uncommitted and drops its
    // temporary file.
    if (!file.open(QIODevice::WriteOnly) || file.write(write(format, table, locale)) < 0 ||
        !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace vorta::gridexport
