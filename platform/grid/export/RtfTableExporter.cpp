#include "platform/grid/export/RtfTableExporter.h"

#include "platform/richtext/RtfWriter.h"

#include <QList>

namespace vorta::gridexport {

namespace {

QByteArray rowDefinition(const QList<int>& rightEdges)
{
    QByteArray out = "\\trowd\\trgaph108\\trleft-108";
    for (const int edge : rightEdges)
        out += "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10"
               "\\clbrdrr\\brdrs\\brdrw10\\cellx" +
               QByteArray::number(edge);
    return out + "\r\n";
}

QByteArray alignWord(Qt::Alignment alignment)
{
    if (alignment & Qt::AlignRight)
        return "\\qr";
    if (alignment & Qt::AlignHCenter)
        return "\\qc";
    return "\\ql";
}

} // namespace

// Each cell's text sits in a group of its own that begins with its font: readers that
// open a cell lazily on the first formatting word (unrtf) then keep the text in its cell.
QByteArray RtfTableExporter::write(const ExportTable& table)
{
    using vorta::richtext::RtfWriter;
    QList<int> edges;
    int edge = 0;
    for (const ExportColumn& c : table.columns) {
        // Screen pixels to twips (15 per pixel at 96 dpi); a narrow or unknown column gets
        // an inch.
        edge += c.width > 10 ? c.width * 15 : 1440;
        edges.append(edge);
    }
    QByteArray out =
        "{\\rtf1\\ansi\\ansicpg1251\\deff0\\uc1\r\n{\\fonttbl{\\f0\\fswiss\\fcharset204 "
        "Arial;}}\r\n"
        "\\paperw16838\\paperh11906\\margl567\\margr567\\margt567\\margb567\\landscape\r\n";
    if (!table.title.isEmpty())
        out += "\\pard\\qc{\\f0\\fs24\\b " + RtfWriter::escape(table.title) + "}\\par\r\n";
    out += rowDefinition(edges);
    for (const ExportColumn& c : table.columns)
        out += "\\pard\\intbl\\qc{\\f0\\fs18\\b " + RtfWriter::escape(c.title) + "}\\cell\r\n";
    out += "\\row\r\n";
    for (qsizetype r = 0; r < table.rows.size(); ++r) {
        out += rowDefinition(edges);
        for (qsizetype c = 0; c < table.columns.size(); ++c)
            out += "\\pard\\intbl" + alignWord(table.columns[c].alignment) + "{\\f0\\fs18 " +
                   RtfWriter::escape(table.cell(r, c).text) + "}\\cell\r\n";
        out += "\\row\r\n";
    }
    out += "\\pard\\par\r\n}\r\n";
    return out;
}

} // namespace vorta::gridexport
