/*
 * Writes the table as tab-separated lines, passing titles and cells through oneLine first so that
 * a tab or line break inside a text cannot be taken for a separator.
 */
#include "platform/grid/export/TextExporter.h"

#include <QStringList>

namespace vorta::gridexport {

QString TextExporter::oneLine(const QString& text)
{
    QString out = text;
    // Characters are replaced one for one, so the length stays the same and a CR LF pair becomes
    // two spaces.
    for (QChar& ch : out)
        if (ch == QLatin1Char('\t') || ch == QLatin1Char('\r') || ch == QLatin1Char('\n') ||
            ch == QChar::LineSeparator || ch == QChar::ParagraphSeparator)
            ch = QLatin1Char(' ');
    return out;
}

QByteArray TextExporter::write(const ExportTable& table)
{
    QString out;
    QStringList line;
    for (const ExportColumn& c : table.columns)
        line << oneLine(c.title);
    out += line.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
    for (qsizetype r = 0; r < table.rows.size(); ++r) {
        line.clear();
        // Short rows are filled with empty cells up to the column count, which keeps the tabs
        // aligned with the titles.
        for (qsizetype c = 0; c < table.columns.size(); ++c)
            line << oneLine(table.cell(r, c).text);
        out += line.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
    }
    return QByteArray("\xEF\xBB\xBF") + out.toUtf8();
}

} // namespace vorta::gridexport
