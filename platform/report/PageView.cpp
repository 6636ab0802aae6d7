/*
 * Draws one page of a prepared report as a sheet of paper on a dark ground. The setters change the
 * page, zoom or highlight and schedule a repaint; sizeHint() and paintEvent() then derive the same
 * paper size from that state. The page is held by pointer, so it has to outlive its display here.
 */
#include "platform/report/PageView.h"

#include "platform/report/PageRenderer.h"

#include <QPainter>

namespace vorta::report {

namespace {
// Border around the paper in pixels; it does not grow with the zoom.
constexpr int kMargin = 12;
}

PageView::PageView(QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(false);
}

// Clears the highlight, so a caller that wants one sets it after this call. Null leaves a blank
// widget of 200 by 200.
void PageView::setPage(const PreparedPage* page)
{
    m_page = page;
    m_highlight = -1;
    updateGeometry();
    resize(sizeHint());
    update();
}

void PageView::setZoom(double zoom)
{
    m_zoom = std::clamp(zoom, 0.1, 8.0);
    resize(sizeHint());
    update();
}

void PageView::setHighlight(int primitive)
{
    m_highlight = primitive;
    update();
}

// An inch is 254 units: at 96 dpi a unit is about 0.378 pixels, and an A4 width of 2100 units
// about 794.
double PageView::pixelsPerUnit() const
{
    return logicalDpiX() / 254.0;
}

// The border comes off both sides first: 1000 pixels leave 976, which for A4 at 96 dpi gives a
// zoom of about 1.23.
double PageView::zoomForWidth(int width) const
{
    if (!m_page)
        return 1.0;
    return (width - 2 * kMargin) / (m_page->size.width() * pixelsPerUnit());
}

double PageView::zoomForPage(QSize viewport) const
{
    if (!m_page)
        return 1.0;
    const double h = (viewport.height() - 2 * kMargin) / (m_page->size.height() * pixelsPerUnit());
    return std::min(zoomForWidth(viewport.width()), h);
}

QSize PageView::sizeHint() const
{
    if (!m_page)
        return {200, 200};
    const QSizeF s = m_page->size * pixelsPerUnit() * m_zoom;
    return QSize(int(s.width()) + 2 * kMargin, int(s.height()) + 2 * kMargin);
}

void PageView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Dark));
    if (!m_page)
        return;
    const QSizeF s = m_page->size * pixelsPerUnit() * m_zoom;
    // Centred while the widget is wider than the sheet, but no closer to the left edge than the
    // border.
    const QRectF paper(std::max<double>(kMargin, (width() - s.width()) / 2), kMargin, s.width(),
                       s.height());
    painter.fillRect(paper.translated(3, 3), QColor(0, 0, 0, 60));
    painter.fillRect(paper, Qt::white);
    PageRenderer::paint(painter, *m_page, paper);
    PageRenderer::highlight(painter, *m_page, paper, m_highlight);
}

} // namespace vorta::report
