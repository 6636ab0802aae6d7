#include "platform/report/TextMeasure.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QTextLayout>

namespace vorta::report {

namespace {

// 254 dots per inch: one dot is a tenth of a millimetre.
QImage& device()
{
    static QImage image = [] {
        QImage i(1, 1, QImage::Format_RGB32);
        i.setDotsPerMeterX(10000);
        i.setDotsPerMeterY(10000);
        return i;
    }();
    return image;
}

} // namespace

const QFontMetricsF& TextMeasure::metrics(const QFont& font)
{
    // Kept for the life of the process and never destroyed: metrics outliving the application
    // object at exit are not safe to destroy, and a cache that stays reachable is no leak.
    static auto* const cache = new QHash<QString, QFontMetricsF*>;
    QFontMetricsF*& m = (*cache)[font.key()];
    if (!m)
        m = new QFontMetricsF(font, &device());
    return *m;
}

QFont TextMeasure::font(const ReportObject& o)
{
    QFont f(o.fontFamily);
    f.setPointSizeF(o.fontSize > 0 ? o.fontSize : 10);
    f.setBold(o.bold);
    f.setItalic(o.italic);
    f.setUnderline(o.underline);
    // Outlines unhinted: widths then scale with the device and lines break alike everywhere.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

double TextMeasure::lineHeight(const QFont& font)
{
    return metrics(font).lineSpacing();
}

QStringList TextMeasure::lines(const QString& text, const QFont& font, double width, bool wrap)
{
    return lines(text, font, metrics(font), width, wrap);
}

QStringList TextMeasure::lines(const QString& text, const QFont& font, const QFontMetricsF& fm,
                               double width, bool wrap)
{
    QStringList out;
    // Most cells are one short line: measured once, no copies.
    if (!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')) &&
        (!wrap || fm.horizontalAdvance(text) <= width)) {
        out.append(wrap ? text : fm.elidedText(text, Qt::ElideRight, width));
        return out;
    }
    const QStringList paragraphs = QString(text)
                                       .replace(QLatin1String("\r\n"), QLatin1String("\n"))
                                       .replace(QLatin1Char('\r'), QLatin1Char('\n'))
                                       .split(QLatin1Char('\n'));
    for (const QString& paragraph : paragraphs) {
        if (!wrap || fm.horizontalAdvance(paragraph) <= width) {
            out.append(wrap ? paragraph : fm.elidedText(paragraph, Qt::ElideRight, width));
            continue;
        }
        QTextLayout layout(paragraph, font, &device());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        while (true) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(width);
            out.append(paragraph.mid(line.textStart(), line.textLength()).trimmed());
        }
        layout.endLayout();
    }
    return out;
}

} // namespace vorta::report
