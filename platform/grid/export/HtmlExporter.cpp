/*
 * Builds the page as one string, from the head through the title row to the body rows, and encodes
 * it at the end. Titles and cells both pass through cellText, which escapes them; alignment is
 * applied to body cells only.
 */
#include "platform/grid/export/HtmlExporter.h"

#include <QString>

namespace vorta::gridexport {

namespace {

QString cellText(const QString& text)
{
    // A non-breaking space keeps the cell from being empty, since some browsers draw empty cells
    // without borders.
    if (text.isEmpty())
        return QStringLiteral("&nbsp;");
    // Escaping has to come before the line breaks are inserted, or the <br> tags would be escaped
    // as well.
    QString out = text.toHtmlEscaped();
    out.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return out;
}

QString alignAttribute(Qt::Alignment alignment)
{
    // The flags are tested bit by bit, so a vertical flag combined with them does not matter. Left
    // gets no attribute, being the default for body cells.
    if (alignment & Qt::AlignRight)
        return QStringLiteral(" align=\"right\"");
    if (alignment & Qt::AlignHCenter)
        return QStringLiteral(" align=\"center\"");
    return {};
}

} // namespace

QByteArray HtmlExporter::write(const ExportTable& table)
{
    QString out =
        QStringLiteral(
            "<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n<title>") +
        table.title.toHtmlEscaped() +
        QStringLiteral(
            "</title>\r\n</head>\r\n<body>\r\n"
            "<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\r\n<thead>\r\n<tr>");
    for (const ExportColumn& c : table.columns)
        out += QStringLiteral("<th>") + cellText(c.title) + QStringLiteral("</th>");
    out += QStringLiteral("</tr>\r\n</thead>\r\n<tbody>\r\n");
    for (qsizetype r = 0; r < table.rows.size(); ++r) {
        out += QStringLiteral("<tr>");
        for (qsizetype c = 0; c < table.columns.size(); ++c)
            out += QStringLiteral("<td") + alignAttribute(table.columns[c].alignment) +
                   QLatin1Char('>') + cellText(table.cell(r, c).text) + QStringLiteral("</td>");
        out += QStringLiteral("</tr>\r\n");
    }
    out += QStringLiteral("</tbody>\r\n</table>\r\n</body>\r\n</html>\r\n");
    // The encoding must agree with the charset declared in the page's head.
    return out.toUtf8();
}

} // namespace vorta::gridexport
