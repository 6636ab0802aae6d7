/*
 * Paints a strip of footer cells for the grid and reports the height it needs. Each repaint takes
 * the visible columns and texts from the grid and the positions and widths from its header, so a
 * change in any of these shows only once the widget is repainted.
 */
#include "platform/grid/DBGridFooter.h"

#include <QHeaderView>
#include <QPainter>

#include "platform/grid/DBGrid.h"

namespace vorta::grid {

DBGridFooter::DBGridFooter(DBGrid* grid) : QWidget(grid), m_grid(grid)
{
    setAutoFillBackground(false);
}

int DBGridFooter::rowHeight() const
{
    // Eight pixels are added to the text height: a font 16 high gives a row of 24.
    return fontMetrics().height() + 8;
}

void DBGridFooter::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPalette& pal = palette();
    painter.fillRect(rect(), pal.color(QPalette::Button));
    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    const QHeaderView* header = m_grid->horizontalHeader();
    for (int column : m_grid->visibleColumns()) {
        const int section = m_grid->sectionOfColumn(column);
        if (section < 0)
            continue;
        const QRect cell(header->sectionViewportPosition(section), 0, header->sectionSize(section),
                         height());
        if (cell.right() < 0 || cell.left() > width())
            continue;
        painter.setPen(pal.color(QPalette::Mid));
        painter.drawLine(cell.topRight(), cell.bottomRight());
        const GridColumn& c = m_grid->column(column);
        // The divider is drawn before this test, so a column without a footer still gets its right
        // edge.
        if (c.footer == FooterKind::None)
            continue;
        // Static text follows the column's own horizontal alignment, or goes left when that has
        // none; the other footer kinds go right.
        const Qt::Alignment own = c.alignment & Qt::AlignHorizontal_Mask;
        const Qt::Alignment align = c.footer != FooterKind::StaticText ? Qt::AlignRight
                                    : own ? own
                                          : Qt::AlignLeft;
        painter.setPen(pal.color(QPalette::ButtonText));
        const QRect text = cell.adjusted(4, 0, -4, 0);
        painter.drawText(text, int(align | Qt::AlignVCenter),
                         painter.fontMetrics().elidedText(m_grid->footerText(column),
                                                          Qt::ElideRight, text.width()));
    }
    painter.setPen(pal.color(QPalette::Mid));
    painter.drawLine(0, 0, width(), 0);
}

} // namespace vorta::grid
