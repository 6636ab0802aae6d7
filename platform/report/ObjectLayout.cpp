/*
 * Turns template objects into primitives positioned relative to their band. shape() copies the
 * fixed look and the designed box, text() then breaks the content into lines and may make the box
 * taller, and bandHeight() comes last, as it reads the boxes as they ended up. Nothing is kept
 * between calls.
 */
#include "platform/report/ObjectLayout.h"

#include "platform/report/TextMeasure.h"

#include <cmath>

namespace vorta::report {

namespace {

Primitive::Kind kindOf(ReportObject::Kind kind)
{
    switch (kind) {
    case ReportObject::Kind::Text:
        return Primitive::Kind::Text;
    case ReportObject::Kind::Line:
        return Primitive::Kind::Line;
    case ReportObject::Kind::Rectangle:
        return Primitive::Kind::Rectangle;
    case ReportObject::Kind::RoundRectangle:
        return Primitive::Kind::RoundRectangle;
    case ReportObject::Kind::Ellipse:
        return Primitive::Kind::Ellipse;
    case ReportObject::Kind::Picture:
        return Primitive::Kind::Image;
    case ReportObject::Kind::RichText:
        return Primitive::Kind::RichText;
    case ReportObject::Kind::CheckBox:
        return Primitive::Kind::CheckBox;
    }
    return Primitive::Kind::Text;
}

int alignmentFlags(ReportObject::HAlign a)
{
    switch (a) {
    case ReportObject::HAlign::Center:
        return Qt::AlignHCenter;
    case ReportObject::HAlign::Right:
        return Qt::AlignRight;
    // Justify counts as left here; text() records it separately in p.justify.
    default:
        return Qt::AlignLeft;
    }
}

} // namespace

Primitive ObjectLayout::shape(const ReportObject& o, int row, bool dataRow)
{
    Primitive p;
    p.kind = kindOf(o.kind);
    p.rect = QRectF(o.x, o.y, o.width, o.height);
    p.row = row;
    p.dataRow = dataRow;
    p.frameLines = o.frameLines;
    p.frameWidth = o.frameWidth;
    p.frameColor = o.frameColor;
    p.fill = o.fillColor;
    p.lineWidth = o.lineWidth;
    p.lineColor = o.lineColor;
    p.radius = o.radius;
    if (o.kind == ReportObject::Kind::RichText)
        p.rtf = o.rtf;
    return p;
}

void ObjectLayout::text(Primitive& p, const ReportObject& o,
                        const std::shared_ptr<const QFont>& font, const QFontMetricsF& metrics,
                        const QString& content)
{
    const double lineHeight = metrics.lineSpacing();
    p.font = font;
    p.color = o.textColor;
    p.lineHeight = lineHeight;
    p.alignment = alignmentFlags(o.hAlign);
    p.justify = o.hAlign == ReportObject::HAlign::Justify;
    // Keeps a positive width for line breaking even when the padding is wider than the object.
    const double innerWidth = std::max(1.0, o.width - 2 * TextMeasure::kPadX);
    p.lines = TextMeasure::lines(content, *font, metrics, innerWidth, o.wordWrap);
    const double needed = p.lines.size() * lineHeight + 2 * TextMeasure::kPadY;
    if (o.stretch && needed > p.rect.height()) {
        p.rect.setHeight(needed);
    } else {
        // A box that does not grow shows the lines that fit, at least one.
        const int fitting =
            std::max(1, int(std::floor((o.height - 2 * TextMeasure::kPadY) / lineHeight + 0.01)));
        // The 0.01 above absorbs rounding: 79.8 of inner height at 40 a line is 1.995 lines and
        // still counts as two. The cut comes before the text height is taken, so alignment uses
        // the lines shown.
        if (p.lines.size() > fitting)
            p.lines = p.lines.mid(0, fitting);
    }
    const double textHeight = p.lines.size() * lineHeight;
    double top = p.rect.top() + TextMeasure::kPadY;
    if (o.vAlign == ReportObject::VAlign::Middle)
        top = p.rect.top() + (p.rect.height() - textHeight) / 2;
    else if (o.vAlign == ReportObject::VAlign::Bottom)
        top = p.rect.bottom() - TextMeasure::kPadY - textHeight;
    // In a box lower than its text, centring would start above the edge: text of 40 in a box of 30
    // gives -5, so the box's top is used instead.
    p.textRect = QRectF(p.rect.left() + TextMeasure::kPadX, std::max(top, p.rect.top()), innerWidth,
                        textHeight);
}

// With a band of 100 and an object ending at 80 by design, growth to 95 leaves 100, while growth
// to 130 gives 130 plus the 20 left under it, 150.
double ObjectLayout::bandHeight(const Band& band, const QList<Primitive>& items)
{
    double designBottom = 0;
    for (const ReportObject& o : band.objects)
        designBottom = std::max(designBottom, double(o.y + o.height));
    double bottom = band.height;
    for (const Primitive& p : items)
        bottom = std::max(bottom, p.rect.bottom());
    if (bottom <= band.height)
        return band.height;
    // The space the design left under its lowest object stays under the grown one.
    return bottom + std::max(0.0, double(band.height) - designBottom);
}

} // namespace vorta::report
