/*
 * Parses template XML in a single forward pass over one shared stream reader. run() checks the
 * root and version, then hands each child element to the function for its kind; each of these
 * starts on the element's start tag and leaves the reader on its end tag, which lets the calling
 * loop find the next sibling. Attributes belong to the current start tag, so they are read before
 * anything moves the reader on. Refusals are thrown at once, while errors raised inside the stream
 * reader end the loops and are reported by run().
 */
#include "platform/report/TemplateReader.h"

#include "platform/report/Error.h"
#include "platform/report/TemplateNames.h"

namespace vorta::report {

Template TemplateReader::read(const QByteArray& bytes)
{
    TemplateReader reader(bytes);
    return reader.run();
}

// The line is where the reader stands now, so call this before reading further or the message
// points past the cause.
void TemplateReader::fail(const QString& reason) const
{
    throw Error(QStringLiteral("Шаблон отчета не распознан: %1 (строка %2)")
                    .arg(reason)
                    .arg(m_xml.lineNumber()));
}

Template TemplateReader::run()
{
    // False means either broken XML or no element at all; only the first has an error text of its
    // own.
    if (!m_xml.readNextStartElement()) {
        fail(m_xml.hasError() ? m_xml.errorString() : QStringLiteral("нет данных"));
    }
    if (m_xml.name() != QLatin1String("report"))
        fail(QStringLiteral("ожидается элемент report, а не %1").arg(m_xml.name()));
    // A missing version gives an empty string, which fails the conversion and is refused like "0"
    // or "abc".
    const QString versionText = text("version");
    bool ok = false;
    const int version = versionText.toInt(&ok);
    if (!ok || version < 1)
        fail(QStringLiteral("неверная версия «%1»").arg(versionText));
    // Checked before any child is read, so a newer template is reported as newer and not as having
    // an unknown element. With kVersion 1, version 2 stops here.
    if (version > Template::kVersion)
        throw Error(QStringLiteral("Шаблон отчета создан более новой версией программы (версия "
                                   "шаблона %1, поддерживается %2)")
                        .arg(version)
                        .arg(Template::kVersion));
    Template t;
    while (m_xml.readNextStartElement()) {
        // A view into the reader's storage: use it only until one of the read functions below
        // moves the reader.
        const auto name = m_xml.name();
        if (name == QLatin1String("page"))
            readPage(t.page);
        else if (name == QLatin1String("parameter"))
            t.parameters.append(readParameter());
        else if (name == QLatin1String("query"))
            t.queries.append(readQuery());
        else if (name == QLatin1String("band"))
            t.bands.append(readBand());
        else
            fail(QStringLiteral("неизвестный элемент %1").arg(name));
    }
    // The loop ends in the same way at the closing report tag and at an XML error, so a truncated
    // template is caught only here.
    if (m_xml.hasError())
        fail(m_xml.errorString());
    // The rest is read to the end of the input: a second root or stray text is refused, while
    // whitespace and comments pass.
    m_xml.readNext();
    while (!m_xml.atEnd() && !m_xml.hasError()) {
        if (m_xml.isStartElement() || (m_xml.isCharacters() && !m_xml.isWhitespace()))
            fail(QStringLiteral("данные после конца шаблона"));
        m_xml.readNext();
    }
    // The report element is already closed at this point, so a premature end reported here takes
    // nothing from the template.
    if (m_xml.hasError() && m_xml.error() != QXmlStreamReader::PrematureEndOfDocumentError)
        fail(m_xml.errorString());
    return t;
}

// Every field is set, from its attribute or its default, so a repeated page element replaces the
// earlier one completely.
void TemplateReader::readPage(PageSetup& page)
{
    const PageSetup def;
    page.paper = text("paper", def.paper);
    page.landscape = flag("landscape", def.landscape);
    page.left = number("left", def.left);
    page.top = number("top", def.top);
    page.right = number("right", def.right);
    page.bottom = number("bottom", def.bottom);
    noChildren();
}

RunParameter TemplateReader::readParameter()
{
    RunParameter p;
    p.name = text("name");
    // The kind is required: a missing attribute gives an empty word, which matches no row.
    const auto kind = names::value(names::kParameters, text("kind"));
    if (!kind)
        fail(QStringLiteral("неизвестный вид параметра «%1»").arg(text("kind")));
    p.kind = *kind;
    p.caption = text("caption");
    p.defaultValue = text("default");
    while (m_xml.readNextStartElement()) {
        if (m_xml.name() != QLatin1String("sql"))
            fail(QStringLiteral("неизвестный элемент %1").arg(m_xml.name()));
        // Leaves the reader on the closing sql tag, so the loop goes on to the next sibling. If
        // sql occurs twice, the last one stays.
        p.listSql = m_xml.readElementText();
    }
    return p;
}

QueryDef TemplateReader::readQuery()
{
    QueryDef q;
    q.name = text("name");
    q.master = text("master");
    while (m_xml.readNextStartElement()) {
        if (m_xml.name() == QLatin1String("sql")) {
            q.sql = m_xml.readElementText();
        } else if (m_xml.name() == QLatin1String("param")) {
            // Both attributes must be taken before noChildren(), which moves the reader to the end
            // of the element. Parameters keep their order in the file.
            q.params.append({text("name"), text("expression")});
            noChildren();
        } else {
            fail(QStringLiteral("неизвестный элемент %1").arg(m_xml.name()));
        }
    }
    return q;
}

Band TemplateReader::readBand()
{
    Band b;
    const auto kind = names::value(names::kBands, text("kind"));
    if (!kind)
        fail(QStringLiteral("неизвестная полоса «%1»").arg(text("kind")));
    b.kind = *kind;
    b.name = text("name");
    // A missing height reads as 0, not as the 50 of a new Band; the writer therefore writes 50
    // out.
    b.height = number("height", 0);
    b.stretch = flag("stretch", false);
    b.keepTogether = flag("keepTogether", false);
    b.newPageAfter = flag("newPageAfter", false);
    b.condition = text("condition");
    b.query = text("query");
    while (m_xml.readNextStartElement()) {
        const auto objectKind = names::value(names::kObjects, m_xml.name());
        if (!objectKind) {
            // These names get a message of their own: chart is called unsupported, a misspelt
            // element unknown.
            for (QLatin1StringView refused : names::kRefused)
                if (m_xml.name() == refused)
                    fail(QStringLiteral("объекты «%1» не поддерживаются").arg(refused));
            fail(QStringLiteral("неизвестный объект %1").arg(m_xml.name()));
        }
        b.objects.append(readObject(*objectKind));
    }
    return b;
}

ReportObject TemplateReader::readObject(ReportObject::Kind kind)
{
    using Kind = ReportObject::Kind;
    // Missing attributes take the values of a fresh object, the same ones the writer compares with
    // when it leaves attributes out.
    const ReportObject def;
    ReportObject o;
    o.kind = kind;
    o.name = text("name");
    o.x = number("x", 0);
    o.y = number("y", 0);
    o.width = number("width", 0);
    o.height = number("height", 0);
    o.fontFamily = text("font", def.fontFamily);
    o.fontSize = number("size", def.fontSize);
    o.bold = flag("bold", def.bold);
    o.italic = flag("italic", def.italic);
    o.underline = flag("underline", def.underline);
    o.textColor = color("color", def.textColor);
    // Absent keeps the default, but a present word must be in the table, so an empty align is
    // refused.
    if (m_xml.attributes().hasAttribute(QLatin1String("align"))) {
        const auto a = names::value(names::kHAligns, text("align"));
        if (!a)
            fail(QStringLiteral("неизвестное выравнивание «%1»").arg(text("align")));
        o.hAlign = *a;
    }
    if (m_xml.attributes().hasAttribute(QLatin1String("valign"))) {
        const auto a = names::value(names::kVAligns, text("valign"));
        if (!a)
            fail(QStringLiteral("неизвестное выравнивание «%1»").arg(text("valign")));
        o.vAlign = *a;
    }
    o.wordWrap = flag("wrap", def.wordWrap);
    o.stretch = flag("stretch", def.stretch);
    o.displayFormat = text("format");
    o.frameLines = number("frame", def.frameLines);
    o.frameWidth = number("frameWidth", def.frameWidth);
    o.frameColor = color("frameColor", def.frameColor);
    o.fillColor = color("fill", def.fillColor);
    o.lineWidth = number("lineWidth", def.lineWidth);
    o.lineColor = color("lineColor", def.lineColor);
    o.radius = number("radius", def.radius);
    o.field = text("field");
    // Must follow all the attributes, because it moves the reader to the end tag. A child element
    // inside an object is an error.
    const QString content = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
    if (m_xml.hasError())
        fail(m_xml.errorString());
    // The kind decides which field gets the content; lines and shapes drop it.
    if (kind == Kind::Text || kind == Kind::CheckBox)
        o.text = content;
    else if (kind == Kind::Picture)
        o.png = QByteArray::fromBase64(content.toLatin1());
    else if (kind == Kind::RichText)
        o.rtf = content.toUtf8();
    return o;
}

// The default stands in only for a missing attribute; one that is present but empty gives an empty
// string.
QString TemplateReader::text(const char* name, const QString& def) const
{
    const QXmlStreamAttributes a = m_xml.attributes();
    const QLatin1StringView key(name);
    return a.hasAttribute(key) ? a.value(key).toString() : def;
}

int TemplateReader::number(const char* name, int def) const
{
    const QXmlStreamAttributes a = m_xml.attributes();
    const QLatin1StringView key(name);
    if (!a.hasAttribute(key))
        return def;
    bool ok = false;
    // Empty, non-numeric and out-of-range values such as 3000000000 are refused rather than
    // replaced by the default.
    const int v = a.value(key).toInt(&ok);
    if (!ok)
        fail(QStringLiteral("атрибут %1 не число: «%2»").arg(key).arg(a.value(key)));
    return v;
}

bool TemplateReader::flag(const char* name, bool def) const
{
    // Any non-zero number is true, so "2" counts as set, while the word "true" is refused as not a
    // number.
    return number(name, def ? 1 : 0) != 0;
}

QColor TemplateReader::color(const char* name, const QColor& def) const
{
    const QString t = text(name);
    if (t.isEmpty())
        return def;
    // Tested before parsing, since "none" is no colour name and would be refused. The invalid
    // colour it returns means no fill, whereas a missing or empty attribute gives the default.
    if (t == QLatin1String("none"))
        return {};
    const QColor c = QColor::fromString(t);
    if (!c.isValid())
        fail(QStringLiteral("неверный цвет «%1»").arg(t));
    return c;
}

void TemplateReader::noChildren()
{
    // fail() throws, so the first child ends the loop; without children the reader stops at the
    // end tag.
    while (m_xml.readNextStartElement())
        fail(QStringLiteral("неизвестный элемент %1").arg(m_xml.name()));
}

} // namespace vorta::report
