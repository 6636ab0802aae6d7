/*
 * Paints the title row, reading texts, line count and sort markers from the grid at each paint.
 * sizeHint() reserves the height for the grid's number of title lines. paintSection() then draws
 * one section at a time: for a two-line title it asks topSpan() how far the shared upper text
 * reaches and draws its own slice, and for a marked column it calls paintMarker(). Grid columns,
 * logical sections and visual positions are separate numberings, and the code converts between
 * them.
 */
#include "platform/grid/DBGridHeader.h"

#include <QPainter>
#include <QPainterPath>

#include "platform/grid/DBGrid.h"

namespace vorta::grid {

namespace {

constexpr int TextMargin = 4;
constexpr int MarkerWidth = 14;

} // namespace

DBGridHeader::DBGridHeader(DBGrid* grid) : QHeaderView(Qt::Horizontal, grid), m_grid(grid)
{
    setSectionsClickable(true);
    setSectionsMovable(true);
    setHighlightSections(false);
    // paintSection() draws its own markers, so Qt's built-in indicator stays off.
    setSortIndicatorShown(false);
    setTextElideMode(Qt::ElideRight);
}

QSize DBGridHeader::sizeHint() const
{
    QSize size = QHeaderView::sizeHint();
    // Each title line has a margin above and below: with a font 16 high, two lines give 48.
    const int line = fontMetrics().height() + 2 * TextMargin;
    size.setHeight(line * m_grid->titleLines());
    return size;
}

// Walks outward in visual order, since sections can be moved, and stops at the first visible one
// that does not share the upper title. With three sections 80 wide starting at 0, the first two
// sharing a title, either of those two yields {0, 160}.
QPair<int, int> DBGridHeader::topSpan(int section, const QString& top) const
{
    auto sameTop = [&](int visual) {
        const int logical = this->logicalIndex(visual);
        if (logical < 0 || isSectionHidden(logical))
            return false;
        const int column = m_grid->columnOfSection(logical);
        return column >= 0 && m_grid->column(column).hasTwoLineTitle()
               && m_grid->column(column).titleTop() == top;
    };
    const int visual = visualIndex(section);
    int first = visual;
    int last = visual;
    // Hidden sections between equal titles do not break the merge.
    for (int v = visual - 1; v >= 0; --v) {
        const int logical = this->logicalIndex(v);
        if (isSectionHidden(logical))
            continue;
        if (!sameTop(v))
            break;
        first = v;
    }
    for (int v = visual + 1; v < count(); ++v) {
        const int logical = this->logicalIndex(v);
        if (isSectionHidden(logical))
            continue;
        if (!sameTop(v))
            break;
        last = v;
    }
    const int left = sectionViewportPosition(this->logicalIndex(first));
    const int lastLogical = this->logicalIndex(last);
    const int right = sectionViewportPosition(lastLogical) + sectionSize(lastLogical);
    return {left, right};
}

void DBGridHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    const int column = m_grid->columnOfSection(logicalIndex);
    QString title = column >= 0 ? m_grid->column(column).title
                                : model()->headerData(logicalIndex, Qt::Horizontal).toString();
    const bool twoLine = column >= 0 && m_grid->column(column).hasTwoLineTitle();
    const int lines = m_grid->titleLines();

    painter->save();
    painter->setClipRect(rect);
    const QPalette& pal = palette();
    const QColor line = pal.color(QPalette::Mid);
    painter->fillRect(rect, pal.color(QPalette::Button));
    painter->setPen(pal.color(QPalette::ButtonText));

    QRect bottomRect = rect;
    if (lines > 1 && twoLine) {
        const GridColumn& c = m_grid->column(column);
        const int half = rect.height() / 2;
        const auto [left, right] = topSpan(logicalIndex, c.titleTop());
        // The merged upper cell is drawn whole and clipped to this section, so that the
        // neighbours' slices join into one title.
        QRect topRect(left, rect.top(), right - left, half);
        painter->drawText(topRect.adjusted(TextMargin, 0, -TextMargin, 0), Qt::AlignCenter,
                          fontMetrics().elidedText(c.titleTop(), Qt::ElideRight,
                                                   topRect.width() - 2 * TextMargin));
        painter->setPen(line);
        painter->drawLine(rect.left(), rect.top() + half, rect.right(), rect.top() + half);
        // Only the last section of the span closes the upper cell: in a span ending at 160, the
        // section from 80 to 159 draws this line and its left neighbour does not.
        if (rect.right() + 1 >= right)
            painter->drawLine(rect.right(), rect.top(), rect.right(), rect.top() + half);
        painter->setPen(pal.color(QPalette::ButtonText));
        bottomRect.setTop(rect.top() + half);
        title = c.titleBottom();
    }

    // The marker's space is taken from the title text: 14 pixels for an arrow alone, 22 when
    // several columns are marked and a number follows it.
    const int marker = column >= 0 && m_grid->sortMarker(column) != SortMarker::None
                           ? MarkerWidth + (m_grid->sortMarkers().size() > 1 ? 8 : 0)
                           : 0;
    const QRect textRect = bottomRect.adjusted(TextMargin, 0, -TextMargin - marker, 0);
    painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                      fontMetrics().elidedText(title, Qt::ElideRight, textRect.width()));
    if (marker > 0)
        paintMarker(painter, QRect(bottomRect.right() - marker - 2, bottomRect.top(), marker,
                                   bottomRect.height()),
                    column);

    painter->setPen(line);
    // For a two-line title the divider covers the lower half only, so it does not cut the merged
    // text above; otherwise it runs the full height.
    painter->drawLine(bottomRect.right(), bottomRect.top(), bottomRect.right(), rect.bottom());
    painter->drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
    painter->restore();
}

// Leaves the painter's render hint, pen and font changed; paintSection() relies on its own save
// and restore to undo that.
void DBGridHeader::paintMarker(QPainter* painter, const QRect& rect, int column) const
{
    const bool down = m_grid->sortMarker(column) == SortMarker::Down;
    const int cx = rect.left() + MarkerWidth / 2;
    const int cy = rect.center().y();
    QPainterPath arrow;
    if (down) {
        arrow.moveTo(cx - 4, cy - 2);
        arrow.lineTo(cx + 4, cy - 2);
        arrow.lineTo(cx, cy + 3);
    } else {
        arrow.moveTo(cx - 4, cy + 3);
        arrow.lineTo(cx + 4, cy + 3);
        arrow.lineTo(cx, cy - 2);
    }
    arrow.closeSubpath();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(arrow, palette().color(QPalette::Dark));
    if (m_grid->sortMarkers().size() > 1) {
        QFont small = font();
        // The floor also covers fonts sized in pixels, for which pointSizeF() is -1. A 12-point
        // font gives 9, a 7-point one gives 6.
        small.setPointSizeF(std::max(6.0, small.pointSizeF() * 0.75));
        painter->setFont(small);
        painter->setPen(palette().color(QPalette::ButtonText));
        painter->drawText(QRect(rect.left() + MarkerWidth - 2, rect.top(), 10, rect.height()),
                          Qt::AlignVCenter | Qt::AlignLeft,
                          QString::number(m_grid->sortMarkerOrder(column)));
    }
}

} // namespace vorta::grid
