/*
 * Writes a template as indented XML in one pass: root and version, page, parameters, queries, then
 * bands with their objects, each list in its own order. The small helpers leave out an attribute
 * equal to the default passed to them. That default has to agree with what TemplateReader assumes
 * for a missing attribute, or a value would change between saving and loading. Where the two
 * differ on purpose, the helper is given a value that forces the attribute out.
 */
#include "platform/report/TemplateWriter.h"

#include "platform/report/TemplateNames.h"

#include <QXmlStreamWriter>

namespace vorta::report {

namespace {

// Null and empty strings compare equal in Qt, so both are left out when the default is empty.
// Against a non-empty default such as "A4", an empty value is written and reads back as empty.
void text(QXmlStreamWriter& xml, const char* name, const QString& value, const QString& def = {})
{
    if (value != def)
        xml.writeAttribute(QLatin1StringView(name), value);
}

void number(QXmlStreamWriter& xml, const char* name, int value, int def)
{
    if (value != def)
        xml.writeAttribute(QLatin1StringView(name), QString::number(value));
}

void flag(QXmlStreamWriter& xml, const char* name, bool value, bool def)
{
    if (value != def)
        xml.writeAttribute(QLatin1StringView(name),
                           value ? QStringLiteral("1") : QStringLiteral("0"));
}

// Opaque red gives "#ff0000"; with alpha 128 it gives "#80ff0000", the alpha first. An invalid
// colour becomes the word the reader turns back into an invalid one.
QString colorText(const QColor& c)
{
    if (!c.isValid())
        return QStringLiteral("none");
    return c.name(c.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb);
}

void color(QXmlStreamWriter& xml, const char* name, const QColor& value, const QColor& def)
{
    // Compares the written forms, not the QColor values, which also differ by colour model: black
    // held as HSV counts as equal to black held as RGB.
    if (colorText(value) != colorText(def))
        xml.writeAttribute(QLatin1StringView(name), colorText(value));
}

} // namespace

QByteArray TemplateWriter::write(const Template& t)
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    // Line breaks and indents go between elements, where the reader skips whitespace.
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(1);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("report"));
    // Has to come straight after the start element, since attributes cannot be added once a child
    // is written.
    xml.writeAttribute(QStringLiteral("version"), QString::number(Template::kVersion));
    writePage(xml, t.page);
    for (const RunParameter& p : t.parameters)
        writeParameter(xml, p);
    for (const QueryDef& q : t.queries)
        writeQuery(xml, q);
    for (const Band& b : t.bands)
        writeBand(xml, b);
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

void TemplateWriter::writePage(QXmlStreamWriter& xml, const PageSetup& page)
{
    const PageSetup def;
    // Written even when the whole page is at its defaults. The calls below still add attributes to
    // this element, so nothing else may be written in between.
    xml.writeEmptyElement(QStringLiteral("page"));
    text(xml, "paper", page.paper, def.paper);
    flag(xml, "landscape", page.landscape, def.landscape);
    number(xml, "left", page.left, def.left);
    number(xml, "top", page.top, def.top);
    number(xml, "right", page.right, def.right);
    number(xml, "bottom", page.bottom, def.bottom);
}

void TemplateWriter::writeParameter(QXmlStreamWriter& xml, const RunParameter& p)
{
    xml.writeStartElement(QStringLiteral("parameter"));
    text(xml, "name", p.name);
    // Written without comparing to a default, as the reader refuses a parameter without a kind.
    xml.writeAttribute(QStringLiteral("kind"), names::word(names::kParameters, p.kind));
    text(xml, "caption", p.caption);
    text(xml, "default", p.defaultValue);
    // Depends on the text alone, not on the kind, so a select left on a parameter of another kind
    // is kept.
    if (!p.listSql.isEmpty())
        xml.writeTextElement(QStringLiteral("sql"), p.listSql);
    xml.writeEndElement();
}

void TemplateWriter::writeQuery(QXmlStreamWriter& xml, const QueryDef& q)
{
    xml.writeStartElement(QStringLiteral("query"));
    text(xml, "name", q.name);
    text(xml, "master", q.master);
    xml.writeTextElement(QStringLiteral("sql"), q.sql);
    for (const QueryParam& p : q.params) {
        // The two attributes attach to this param element; they stay on it because no other
        // element starts before them.
        xml.writeEmptyElement(QStringLiteral("param"));
        text(xml, "name", p.name);
        text(xml, "expression", p.expression);
    }
    xml.writeEndElement();
}

void TemplateWriter::writeBand(QXmlStreamWriter& xml, const Band& band)
{
    const Band def;
    xml.writeStartElement(QStringLiteral("band"));
    xml.writeAttribute(QStringLiteral("kind"), names::word(names::kBands, band.kind));
    text(xml, "name", band.name);
    // The default given is -1, not the 50 of a new Band, so that 50 is written: the reader would
    // take a missing height as 0.
    number(xml, "height", band.height, -1);
    flag(xml, "stretch", band.stretch, def.stretch);
    flag(xml, "keepTogether", band.keepTogether, def.keepTogether);
    flag(xml, "newPageAfter", band.newPageAfter, def.newPageAfter);
    text(xml, "condition", band.condition);
    text(xml, "query", band.query);
    for (const ReportObject& o : band.objects)
        writeObject(xml, o);
    xml.writeEndElement();
}

void TemplateWriter::writeObject(QXmlStreamWriter& xml, const ReportObject& o)
{
    using Kind = ReportObject::Kind;
    const ReportObject def;
    // The kind is the element's name here, not an attribute as it is for bands and parameters.
    xml.writeStartElement(names::word(names::kObjects, o.kind));
    text(xml, "name", o.name);
    // With -1 as the default, positions and sizes of 0 are written too, so the geometry is spelled
    // out in the file.
    number(xml, "x", o.x, -1);
    number(xml, "y", o.y, -1);
    number(xml, "width", o.width, -1);
    number(xml, "height", o.height, -1);
    // Every property not at its default, whatever the kind: a template keeps what it was given.
    text(xml, "font", o.fontFamily, def.fontFamily);
    number(xml, "size", o.fontSize, def.fontSize);
    flag(xml, "bold", o.bold, def.bold);
    flag(xml, "italic", o.italic, def.italic);
    flag(xml, "underline", o.underline, def.underline);
    // Black text is left out, while an invalid text colour differs from black and is written as
    // "none".
    color(xml, "color", o.textColor, def.textColor);
    if (o.hAlign != def.hAlign)
        xml.writeAttribute(QStringLiteral("align"), names::word(names::kHAligns, o.hAlign));
    if (o.vAlign != def.vAlign)
        xml.writeAttribute(QStringLiteral("valign"), names::word(names::kVAligns, o.vAlign));
    flag(xml, "wrap", o.wordWrap, def.wordWrap);
    flag(xml, "stretch", o.stretch, def.stretch);
    text(xml, "format", o.displayFormat);
    number(xml, "frame", o.frameLines, def.frameLines);
    number(xml, "frameWidth", o.frameWidth, def.frameWidth);
    color(xml, "frameColor", o.frameColor, def.frameColor);
    // The default fill is invalid, so an object without fill has no attribute and reads back
    // without fill.
    color(xml, "fill", o.fillColor, def.fillColor);
    number(xml, "lineWidth", o.lineWidth, def.lineWidth);
    color(xml, "lineColor", o.lineColor, def.lineColor);
    number(xml, "radius", o.radius, def.radius);
    text(xml, "field", o.field);
    // The content follows the last attribute and mirrors readObject(): plain text for texts and
    // check boxes, base64 for pictures, the RTF source for rich text.
    const bool textual = o.kind == Kind::Text || o.kind == Kind::CheckBox;
    if (textual)
        xml.writeCharacters(o.text);
    else if (o.kind == Kind::Picture && !o.png.isEmpty())
        xml.writeCharacters(QString::fromLatin1(o.png.toBase64()));
    else if (o.kind == Kind::RichText)
        xml.writeCharacters(QString::fromUtf8(o.rtf));
    xml.writeEndElement();
}

} // namespace vorta::report
