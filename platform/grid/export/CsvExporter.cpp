#include "platform/grid/export/CsvExporter.h"

#include <QStringList>

namespace vorta::gridexport {

QString CsvExporter::field(const QString& text)
{
    const bool quote = text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) ||
                       text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')) ||
                       (!text.isEmpty() && (text.front().isSpace() || text.back().isSpace()));
    if (!quote)
        return text;
    QString out = text;
    out.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

QByteArray CsvExporter::write(const ExportTable& table)
{
    QString out;
    QStringList line;
    for (const ExportColumn& c : table.columns)
        line << field(c.title);
    out += line.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    for (qsizetype r = 0; r < table.rows.size(); ++r) {
        line.clear();
        for (qsizetype c = 0; c < table.columns.size(); ++c)
            line << field(table.cell(r, c).text);
        out += line.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    }
    return QByteArray("\xEF\xBB\xBF") + out.toUtf8();
}

} // namespace vorta::gridexport
