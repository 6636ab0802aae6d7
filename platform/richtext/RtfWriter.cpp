/*
 * Turns a QTextDocument into one rich text byte string. A single writer object first gathers fonts
 * and colours, then writes each block as a paragraph made of brace-enclosed runs, and builds the
 * header last. The font and colour lists are shared state: runs refer to entries by position and
 * may still append new ones, so entries must keep their order and the header has to be made after
 * the body.
 */
#include "platform/richtext/RtfWriter.h"

#include "platform/richtext/CodePage.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <cmath>

namespace vorta::richtext {

namespace {

// The document's pixel units at 96 dpi to twips: 1 px = 3/4 pt = 15 twips.
int pixelsToTwips(qreal pixels)
{
    // lround rounds halves away from zero, so 1.5 px gives 22.5 and then 23 twips, and a hanging
    // indent of -1.5 px gives -23.
    return static_cast<int>(std::lround(pixels * 15.0));
}

QByteArray number(int value)
{
    return QByteArray::number(value);
}

} // namespace

RtfWriter::RtfWriter(const QTextDocument& document) : document_(document) {}

QByteArray RtfWriter::write(const QTextDocument& document)
{
    RtfWriter writer(document);
    // Must run before block(), which looks up the Symbol font without adding it.
    writer.collect();
    QByteArray body;
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next())
        body += writer.block(b);
    // The final brace closes the group that header() opens with {\rtf1.
    return writer.header() + body + "}\r\n";
}

QByteArray RtfWriter::escape(const QString& text)
{
    static const CodePage cp(1251);
    QByteArray out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += static_cast<char>(u);
        } else if (u == '\t') {
            // The trailing space ends the control word and is not text; without it a following
            // letter would be read as part of the word.
            out += "\\tab ";
        } else if (u == QChar::LineSeparator || u == '\n') {
            out += "\\line ";
        } else if (u == '\r') {
            continue;
        } else if (u >= 0x20 && u < 0x80) {
            out += static_cast<char>(u);
        } else if (u < 0x20) {
            continue; // other control characters have no place in the text
        } else if (const int byte = cp.encode(ch); byte >= 0) {
            // Cyrillic capital A, U+0410, is byte 0xC0 in code page 1251 and becomes \'c0.
            out += "\\'" + QByteArray::number(byte, 16).rightJustified(2, '0');
        } else {
            // Signed 16-bit as the format wants it; '?' for readers without \u.
            out += "\\u" + number(static_cast<int16_t>(u)) + '?';
        }
    }
    return out;
}

void RtfWriter::collect()
{
    // The default font goes in first and so gets index 0, which is what \deff0 in the header
    // points to.
    fontIndex(document_.defaultFont().family());
    for (QTextBlock b = document_.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            fontIndex(family(format));
            if (format.hasProperty(QTextFormat::ForegroundBrush))
                colorIndex(format.foreground().color());
            if (format.hasProperty(QTextFormat::BackgroundBrush))
                colorIndex(format.background().color());
        }
    }
    fontIndex(QStringLiteral("Symbol"));
}

int RtfWriter::fontIndex(const QString& family)
{
    const qsizetype i = fonts_.indexOf(family);
    if (i >= 0)
        return static_cast<int>(i);
    fonts_.append(family);
    return static_cast<int>(fonts_.size() - 1);
}

// Returns the position in the colour table, counted from 1: the first colour added gives 1, and
// asking for it again finds i = 0 and gives 1 too. rgb() leaves out alpha, so colours differing
// only in opacity share an entry.
int RtfWriter::colorIndex(const QColor& color)
{
    // Entry 0 of the colour table is the automatic colour.
    const QColor rgb = color.toRgb();
    for (qsizetype i = 0; i < colors_.size(); ++i)
        if (colors_[i].rgb() == rgb.rgb())
            return static_cast<int>(i + 1);
    colors_.append(rgb);
    return static_cast<int>(colors_.size());
}

QByteArray RtfWriter::header() const
{
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1251\\deff0\\uc1\r\n{\\fonttbl";
    for (qsizetype i = 0; i < fonts_.size(); ++i) {
        const bool symbol = fonts_[i] == QLatin1String("Symbol");
        out += "{\\f" + number(static_cast<int>(i)) +
               (symbol ? "\\ftech\\fcharset2 " : "\\fnil\\fcharset204 ") + escape(fonts_[i]) + ";}";
    }
    // The lone semicolon is the empty entry 0, which makes colorIndex() count from 1.
    out += "}\r\n{\\colortbl;";
    for (const QColor& c : colors_)
        out += "\\red" + number(c.red()) + "\\green" + number(c.green()) + "\\blue" +
               number(c.blue()) + ';';
    out += "}\r\n";
    return out;
}

QByteArray RtfWriter::block(const QTextBlock& b)
{
    const QTextBlockFormat format = b.blockFormat();
    // \pard drops the settings of the paragraph before, which would otherwise carry over.
    QByteArray out = "\\pard";
    const Qt::Alignment align = format.alignment() & Qt::AlignHorizontal_Mask;
    if (align & Qt::AlignHCenter)
        out += "\\qc";
    else if (align & Qt::AlignRight)
        out += "\\qr";
    else if (align & Qt::AlignJustify)
        out += "\\qj";
    else
        out += "\\ql";
    const QTextList* list = b.textList();
    // A list's indent is a level, not a length. With an indentWidth of 40 px, level 1 adds 40 px,
    // or 600 twips, to the left margin.
    const qreal listStep = list ? document_.indentWidth() * qMax(1, list->format().indent()) : 0.0;
    out += "\\li" + number(pixelsToTwips(format.leftMargin() + listStep)) + "\\ri" +
           number(pixelsToTwips(format.rightMargin())) + "\\fi" +
           number(pixelsToTwips(format.textIndent()));
    if (list) {
        const int symbol = static_cast<int>(fonts_.indexOf(QStringLiteral("Symbol")));
        // \pntext holds a ready-made bullet for readers that do not know \pn; the starred group
        // describes the same bullet to those that do.
        out += "{\\pntext\\f" + number(symbol) + "\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf" +
               number(symbol) + "\\pnindent0{\\pntxtb\\'b7}}";
    }
    // Used as it is when the block has no fragments, so an empty paragraph still has a format for
    // its mark.
    QTextCharFormat last = b.charFormat();
    for (auto it = b.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        last = fragment.charFormat();
        out += run(last, fragment.text());
    }
    // The paragraph mark takes the attributes of the last text, so that an empty line
    // keeps its size.
    out += "{" + run(last, QString()).mid(1).chopped(1) + "\\par}\r\n";
    return out;
}

QByteArray RtfWriter::run(const QTextCharFormat& format, const QString& text)
{
    // Each run is a group of its own, so its attributes end at the closing brace and nothing has
    // to be switched off for the next run.
    QByteArray out =
        "{\\f" + number(fontIndex(family(format))) + "\\fs" + number(halfPoints(format));
    if (format.fontWeight() >= QFont::DemiBold)
        out += "\\b";
    if (format.fontItalic())
        out += "\\i";
    if (format.fontUnderline())
        out += "\\ul";
    if (format.fontStrikeOut())
        out += "\\strike";
    if (format.hasProperty(QTextFormat::ForegroundBrush) &&
        format.foreground().style() != Qt::NoBrush)
        out += "\\cf" + number(colorIndex(format.foreground().color()));
    if (format.hasProperty(QTextFormat::BackgroundBrush) &&
        format.background().style() != Qt::NoBrush)
        out += "\\highlight" + number(colorIndex(format.background().color()));
    // This space ends the last control word and is swallowed by the reader; a space at the start
    // of the text itself is therefore kept.
    out += ' ';
    out += escape(text);
    out += '}';
    return out;
}

QString RtfWriter::family(const QTextCharFormat& format) const
{
    const QStringList families = format.fontFamilies().toStringList();
    if (!families.isEmpty() && !families.first().isEmpty())
        return families.first();
    return document_.defaultFont().family();
}

int RtfWriter::halfPoints(const QTextCharFormat& format) const
{
    // A format without a point size gives 0 and falls back to the default font. If that font is
    // sized in pixels, 16 px becomes 12 pt and the result is 24. The result is at least 1.
    qreal points = format.fontPointSize();
    if (points <= 0) {
        const QFont font = document_.defaultFont();
        points = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 0.75;
    }
    return qMax(1, static_cast<int>(std::lround(points * 2)));
}

} // namespace vorta::richtext
