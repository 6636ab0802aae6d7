#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

class QTextDocument;
class QTextBlock;
class QTextCharFormat;

namespace vorta::richtext {

// Writes a QTextDocument as Rich Text Format (code page 1251 with \u for the rest): fonts,
// sizes, bold, italic, underline, strike-out, colours, alignment, indents and bullets.
class RtfWriter
{
public:
    static QByteArray write(const QTextDocument& document);

    // Text escaped for the body of a rich text file: braces and backslashes quoted,
    // 8-bit characters of code page 1251 as \'hh, everything else as \uN?.
    static QByteArray escape(const QString& text);

private:
    explicit RtfWriter(const QTextDocument& document);

    void collect();
    int fontIndex(const QString& family);
    int colorIndex(const QColor& color);
    QByteArray header() const;
    QByteArray block(const QTextBlock& block);
    QByteArray run(const QTextCharFormat& format, const QString& text);
    QString family(const QTextCharFormat& format) const;
    int halfPoints(const QTextCharFormat& format) const;

    const QTextDocument& document_;
    QStringList fonts_;
    QList<QColor> colors_;
};

} // namespace vorta::richtext
