/*
 * Converts paragraph indents between points and marker pixels, and lets the user drag the markers
 * to change them. The indents in points are the lasting state, and the marker pixels are worked
 * out from them by PlaceMarkers. A drag moves only the pixels; the release turns them back into
 * points, stores these through SetIndents and then emits IndentsChanged. The conversions to pixels
 * and back must be changed in pairs, or a marker would jump when released.
 */
#include "client/shell/editors/TRTFRuler.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

// The unit is 4/3 pixel per point. Integer arithmetic gives Trunc's results exactly
// (division truncates towards zero), where 4/3 as a floating factor would land on 39.999...
int TRTFRuler::FirstMarkerLeft(int FirstIndent)
{
    return FirstIndent * 4 / 3 + 2;
}

// The left indent counts from the first-line indent, so the marker stands at their sum: first 30
// and left 15 give 45 * 4 / 3 + 2 = 62.
int TRTFRuler::LeftMarkerLeft(int LeftIndent, int FirstIndent)
{
    return (LeftIndent + FirstIndent) * 4 / 3 + 2;
}

int TRTFRuler::RightMarkerLeft(int ClientWidth, int RightIndent)
{
    return ClientWidth - (RightIndent + Gutter) * 4 / 3 - 6;
}

// Undoes FirstMarkerLeft, since the offset of 4 less the gutter of 6 takes off the 2 added there:
// 42 gives 40 * 3 / 4 = 30. Truncation both ways can lose a point: 31 is placed at 43, which reads
// back as 30.
int TRTFRuler::FirstIndentFromMarker(int MarkerLeft, int Offset)
{
    return (MarkerLeft + Offset - Gutter) * 3 / 4;
}

int TRTFRuler::LeftIndentFromMarker(int MarkerLeft, int Offset, int FirstIndent)
{
    return (MarkerLeft + Offset - Gutter) * 3 / 4 - FirstIndent;
}

// Undoes RightMarkerLeft: in a width of 400 an indent of 30 stands at 346, and (400 + 4 - 346 - 2)
// * 3 / 4 - 12 is 30 again.
int TRTFRuler::RightIndentFromMarker(int ClientWidth, int MarkerLeft, int Offset)
{
    return (ClientWidth + Offset - MarkerLeft - 2) * 3 / 4 - 2 * Gutter;
}

TRTFRuler::TRTFRuler(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(26);
    setMouseTracking(false);
    PlaceMarkers();
}

void TRTFRuler::SetIndents(int FirstIndent, int LeftIndent, int RightIndent)
{
    m_first = FirstIndent;
    m_left = LeftIndent;
    m_right = RightIndent;
    // During a drag the new indents are stored but the marker stays under the mouse.
    if (m_dragging == NoMarker)
        PlaceMarkers();
}

void TRTFRuler::SetTabStop(qreal pixels)
{
    // A spacing of 4 pixels or less falls back to 80, which keeps the ticks apart.
    m_tabStop = pixels > 4 ? pixels : 80;
    update();
}

void TRTFRuler::PlaceMarkers()
{
    m_firstLeft = FirstMarkerLeft(m_first);
    m_leftLeft = LeftMarkerLeft(m_left, m_first);
    m_rightLeft = RightMarkerLeft(width(), m_right);
    update();
}

int TRTFRuler::MarkerLeftOf(Marker marker) const
{
    switch (marker) {
    case FirstMarker:
        return m_firstLeft;
    case LeftMarker:
        return m_leftLeft;
    case RightMarker:
        return m_rightLeft;
    case NoMarker:
        break;
    }
    return 0;
}

// The first-line marker hangs from the top edge; the left and right markers stand on the
// bottom edge.
QRect TRTFRuler::MarkerRect(Marker marker) const
{
    // At the fixed height of 26 a marker is 12 pixels high, in rows 0 to 11 or 14 to 25. Even with
    // MarkerAt's extra pixel the two bands do not meet, so first and left markers at the same x
    // can be grabbed separately.
    const int h = height() / 2 - 1;
    switch (marker) {
    case FirstMarker:
        return QRect(m_firstLeft, 0, MarkerWidth, h);
    case LeftMarker:
        return QRect(m_leftLeft, height() - h, MarkerWidth, h);
    case RightMarker:
        return QRect(m_rightLeft, height() - h, MarkerWidth, h);
    case NoMarker:
        break;
    }
    return {};
}

TRTFRuler::Marker TRTFRuler::MarkerAt(const QPoint& pos) const
{
    for (const Marker m : {FirstMarker, LeftMarker, RightMarker})
        if (MarkerRect(m).adjusted(-1, -1, 1, 1).contains(pos))
            return m;
    return NoMarker;
}

void TRTFRuler::mousePressEvent(QMouseEvent* event)
{
    m_dragging =
        event->button() == Qt::LeftButton ? MarkerAt(event->position().toPoint()) : NoMarker;
    // Half the marker's width, wherever in the marker the press fell; the conversions on release
    // rely on the same value.
    m_dragOffset = MarkerWidth / 2;
    m_pressLeft = MarkerLeftOf(m_dragging);
}

void TRTFRuler::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging == NoMarker)
        return;
    // The marker's centre follows the mouse.
    const int left = event->position().toPoint().x() - m_dragOffset;
    if (m_dragging == FirstMarker)
        m_firstLeft = left;
    else if (m_dragging == LeftMarker)
        m_leftLeft = left;
    else
        m_rightLeft = left;
    update();
}

void TRTFRuler::mouseReleaseEvent(QMouseEvent*)
{
    const Marker marker = m_dragging;
    // Cleared before SetIndents below, which would otherwise leave the markers where the mouse
    // dropped them instead of at the whole-point position.
    m_dragging = NoMarker;
    if (marker == NoMarker)
        return;
    // A click that did not move the marker changes nothing: the truncating arithmetic would
    // otherwise creep the indent by a point on every click.
    if (MarkerLeftOf(marker) == m_pressLeft)
        return;
    int first = m_first;
    int left = m_left;
    int right = m_right;
    if (marker == FirstMarker) {
        first = FirstIndentFromMarker(m_firstLeft, m_dragOffset);
        // The left marker stays in place while its indent is measured anew from the moved first
        // line. With the left marker at 62, moving the first from 30 to 45 points turns a left
        // indent of 15 into 0; further right it goes negative.
        left = LeftIndentFromMarker(m_leftLeft, m_dragOffset, first);
    } else if (marker == LeftMarker) {
        left = LeftIndentFromMarker(m_leftLeft, m_dragOffset, first);
    } else {
        right = RightIndentFromMarker(width(), m_rightLeft, m_dragOffset);
    }
    SetIndents(first, left, right);
    emit IndentsChanged(first, left, right);
}

void TRTFRuler::resizeEvent(QResizeEvent*)
{
    // The right marker is measured from the right edge, so it depends on the width.
    PlaceMarkers();
}

void TRTFRuler::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Button));
    const QColor ink = palette().color(QPalette::ButtonText);
    p.setPen(ink);
    // The base line spans the ruler less its left margin on both sides.
    const int baseY = height() / 2;
    p.drawLine(Gutter, baseY, width() - Gutter, baseY);
    for (int i = 1; i <= 100; ++i) {
        // Ticks are counted from the gutter: a spacing of 80 puts them at 86 and 166, and in a
        // width of 200 the next, 246, ends the loop.
        const int x = Gutter + qRound(i * m_tabStop);
        if (x >= width() - Gutter)
            break;
        p.drawLine(x, baseY - 3, x, baseY + 3);
    }
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(ink);
    for (const Marker m : {FirstMarker, LeftMarker, RightMarker}) {
        const QRect r = MarkerRect(m);
        QPolygon triangle;
        if (m == FirstMarker)
            triangle << r.topLeft() << r.topRight() << QPoint(r.center().x(), r.bottom());
        else
            triangle << r.bottomLeft() << r.bottomRight() << QPoint(r.center().x(), r.top());
        p.drawPolygon(triangle);
    }
}
