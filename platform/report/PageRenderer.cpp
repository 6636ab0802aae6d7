/*
 * Draws a prepared page, measured in tenths of a millimetre, scaled into a target rectangle.
 * paint() sets the mapping once and draws the primitives in list order, so later ones cover
 * earlier ones; for texts and pictures the frame goes over the content. highlight() uses the same
 * mapping, so its mark meets the object when both get the same target. Both restore the painter's
 * state when done.
 */
#include "platform/report/PageRenderer.h"

#include "platform/richtext/RtfReader.h"

#include <QAbstractTextDocumentLayout>
#include <QPaintDevice>
#include <QPainter>
#include <QTextDocument>

namespace vorta::report {

namespace {

// Sets the world transform from tenths of a millimetre to the target.
void mapPage(QPainter& painter, const PreparedPage& page, const QRectF& target)
{
    // Translation comes before scaling so that the offset stays in target units. A page 2100 wide
    // on a target 1050 wide is scaled by 0.5; the page size must not be zero.
    painter.translate(target.topLeft());
    painter.scale(target.width() / page.size.width(), target.height() / page.size.height());
}

QPen pen(const QColor& color, double width)
{
    QPen p(color.isValid() ? color : QColor(Qt::black));
    // Qt draws a pen of width 0 one device pixel thick at any scale; a least width of 1 unit, 0.1
    // mm, keeps lines in proportion to the page.
    p.setWidthF(std::max(width, 1.0));
    p.setCapStyle(Qt::FlatCap);
    return p;
}

} // namespace

void PageRenderer::paint(QPainter& painter, const PreparedPage& page, const QRectF& target)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    mapPage(painter, page, target);
    const double dpi = painter.device() ? painter.device()->logicalDpiY() : 96;
    for (const Primitive& p : page.primitives) {
        switch (p.kind) {
        case Primitive::Kind::Text:
            if (p.fill.isValid())
                painter.fillRect(p.rect, p.fill);
            paintText(painter, p, dpi);
            paintFrame(painter, p);
            break;
        case Primitive::Kind::Line:
            painter.setPen(pen(p.lineColor, p.lineWidth));
            painter.drawLine(p.rect.topLeft(), p.rect.bottomRight());
            break;
        case Primitive::Kind::Rectangle:
        case Primitive::Kind::RoundRectangle:
        case Primitive::Kind::Ellipse:
            painter.setPen(pen(p.lineColor, p.lineWidth));
            painter.setBrush(p.fill.isValid() ? QBrush(p.fill) : QBrush(Qt::NoBrush));
            if (p.kind == Primitive::Kind::Rectangle)
                painter.drawRect(p.rect);
            else if (p.kind == Primitive::Kind::RoundRectangle)
                painter.drawRoundedRect(p.rect, p.radius, p.radius);
            else
                painter.drawEllipse(p.rect);
            // The painter keeps its brush between primitives; left set, it would fill the next
            // check box.
            painter.setBrush(Qt::NoBrush);
            break;
        case Primitive::Kind::Image:
            // A 400 by 200 image in a 300 by 300 box becomes 300 by 150 at the box's top left.
            if (!p.image.isNull()) {
                // Fitted into the box, keeping its proportions.
                const QSizeF size =
                    p.image.size().scaled(p.rect.size().toSize(), Qt::KeepAspectRatio);
                painter.drawImage(QRectF(p.rect.topLeft(), size), p.image);
            }
            paintFrame(painter, p);
            break;
        case Primitive::Kind::CheckBox: {
            // The box is the largest square that fits, at the top left; with a side of 40 the
            // cross runs from 8 to 32.
            const double side = std::min(p.rect.width(), p.rect.height());
            const QRectF box(p.rect.topLeft(), QSizeF(side, side));
            painter.setPen(pen(p.lineColor, p.lineWidth));
            painter.drawRect(box);
            if (p.checked) {
                const QRectF in = box.adjusted(side / 5, side / 5, -side / 5, -side / 5);
                painter.drawLine(in.topLeft(), in.bottomRight());
                painter.drawLine(in.topRight(), in.bottomLeft());
            }
            break;
        }
        case Primitive::Kind::RichText:
            if (p.fill.isValid())
                painter.fillRect(p.rect, p.fill);
            paintRichText(painter, p);
            paintFrame(painter, p);
            break;
        }
    }
    painter.restore();
}

void PageRenderer::paintText(QPainter& painter, const Primitive& p, double deviceDpi)
{
    if (p.lines.isEmpty() || !p.font)
        return;
    // The font's points meet the device's dots per inch before the page's scaling: sized so
    // that after both one point is what the layout measured on its 254-dpi device.
    QFont font = *p.font;
    // At 96 dpi a 10-point font becomes 26.46 points, which Qt turns into 35.28 units, or 3.528
    // mm, the true size of 10 points. The font must be sized in points, as pointSizeF() gives -1
    // for one sized in pixels.
    font.setPointSizeF(p.font->pointSizeF() * 254.0 / deviceDpi);
    painter.setFont(font);
    painter.setPen(p.color.isValid() ? p.color : QColor(Qt::black));
    // No clipping: the layout already cut every line to its box (clip paths would double the
    // size of a long PDF).
    double y = p.textRect.top();
    for (qsizetype i = 0; i < p.lines.size(); ++i, y += p.lineHeight) {
        const QRectF line(p.textRect.left(), y, p.textRect.width(), p.lineHeight);
        const bool lastLine = i == p.lines.size() - 1;
        // The last line keeps its natural spacing, and a line without spaces has no gaps to widen.
        if (p.justify && !lastLine && p.lines[i].contains(QLatin1Char(' '))) {
            QTextOption option(Qt::AlignJustify);
            // The layout has already broken the text; wrapping again here could move a word out of
            // its line if the device measures slightly wider.
            option.setWrapMode(QTextOption::NoWrap);
            painter.drawText(line, p.lines[i], option);
        } else {
            painter.drawText(line, int(p.alignment) | Qt::AlignTop | Qt::TextSingleLine,
                             p.lines[i]);
        }
    }
}

void PageRenderer::paintFrame(QPainter& painter, const Primitive& p)
{
    if (p.frameLines == 0)
        return;
    painter.setPen(pen(p.frameColor, p.frameWidth));
    const QRectF& r = p.rect;
    // The bits are 1 left, 2 top, 4 right and 8 bottom, so 10 draws top and bottom and 15 the full
    // frame.
    if (p.frameLines & 1)
        painter.drawLine(r.topLeft(), r.bottomLeft());
    if (p.frameLines & 2)
        painter.drawLine(r.topLeft(), r.topRight());
    if (p.frameLines & 4)
        painter.drawLine(r.topRight(), r.bottomRight());
    if (p.frameLines & 8)
        painter.drawLine(r.bottomLeft(), r.bottomRight());
}

void PageRenderer::paintRichText(QPainter& painter, const Primitive& p)
{
    QTextDocument document;
    richtext::RtfReader::read(p.rtf, &document);
    // The document lays out in points at 72 dpi; a point is 3.528 tenths of a millimetre.
    const double scale = 254.0 / 72.0;
    document.setTextWidth(p.rect.width() / scale);
    painter.save();
    painter.translate(p.rect.topLeft());
    painter.scale(scale, scale);
    // Unlike plain text, rich text was not cut to its box beforehand, so the clip does it. The
    // painter is already scaled, hence the division.
    painter.setClipRect(QRectF(0, 0, p.rect.width() / scale, p.rect.height() / scale));
    document.drawContents(&painter);
    painter.restore();
}

void PageRenderer::highlight(QPainter& painter, const PreparedPage& page, const QRectF& target,
                             int primitive)
{
    // An index outside the list, such as -1, draws nothing.
    if (primitive < 0 || primitive >= page.primitives.size())
        return;
    painter.save();
    mapPage(painter, page, target);
    QColor c(255, 200, 0, 90);
    painter.fillRect(page.primitives[primitive].rect, c);
    painter.setPen(pen(QColor(230, 120, 0), 4));
    painter.drawRect(page.primitives[primitive].rect);
    painter.restore();
}

} // namespace vorta::report
