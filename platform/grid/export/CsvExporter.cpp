/*
 * Builds the CSV bytes in memory. Both write overloads end in lines, which puts the titles and
 * then the rows through field for quoting and joins them. They differ in whether a decimal point
 * is passed: with one, cellText rebuilds numeric cells from their typed value; without one, the
 * shown text goes out as it is.
 */
#include "platform/grid/export/CsvExporter.h"

#include <QStringList>

namespace vorta::gridexport {

namespace {

bool isNumber(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

QString cellText(const ExportCell& cell, QChar decimalPoint)
{
    // Dates, booleans and null values take this way out and keep the grid's text.
    if (!isNumber(cell.value))
        return cell.text;
    QString number = cell.value.toString();
    if (number.isEmpty() || number.contains(QLatin1Char('e'), Qt::CaseInsensitive))
        number = QString::number(cell.value.toDouble(), 'g', 15);
    // QVariant writes numbers with a point whatever the locale, so 1234.5 becomes 1234,5 for a
    // decimal comma. This happens before quoting, so field still sees a comma that equals the
    // delimiter.
    number.replace(QLatin1Char('.'), decimalPoint);
    return number;
}

} // namespace

QString CsvExporter::field(const QString& text, QChar delimiter)
{
    // The empty check comes first because front and back need at least one character.
    const bool quote = text.contains(delimiter) || text.contains(QLatin1Char('"')) ||
                       text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')) ||
                       (!text.isEmpty() && (text.front().isSpace() || text.back().isSpace()));
    if (!quote)
        return text;
    QString out = text;
    // Inner quotes are doubled before the outer pair is added, or that pair would be doubled too:
    // a"b becomes "a""b".
    out.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

QByteArray CsvExporter::write(const ExportTable& table)
{
    return lines(table, QLatin1Char(','), std::nullopt);
}

QByteArray CsvExporter::write(const ExportTable& table, QChar delimiter, QChar decimalPoint)
{
    return lines(table, delimiter, decimalPoint);
}

QByteArray CsvExporter::lines(const ExportTable& table, QChar delimiter,
                              std::optional<QChar> decimalPoint)
{
    QString out;
    QStringList line;
    for (const ExportColumn& c : table.columns)
        line << field(c.title, delimiter);
    out += line.join(delimiter) + QStringLiteral("\r\n");
    for (qsizetype r = 0; r < table.rows.size(); ++r) {
        line.clear();
        // Counting columns rather than the row's own cells gives a short row empty fields, so each
        // line has as many fields as the title line.
        for (qsizetype c = 0; c < table.columns.size(); ++c) {
            const ExportCell& cell = table.cell(r, c);
            line << field(decimalPoint ? cellText(cell, *decimalPoint) : cell.text, delimiter);
        }
        out += line.join(delimiter) + QStringLiteral("\r\n");
    }
    return QByteArray("\xEF\xBB\xBF") + out.toUtf8();
}

} // namespace vorta::gridexport
