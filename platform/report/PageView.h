#pragma once

#include "platform/report/PreparedReport.h"

#include <QWidget>

namespace vorta::report {

// One prepared page drawn as paper on the screen at a zoom, with the search hit outlined.
class PageView : public QWidget
{
    Q_OBJECT

public:
    explicit PageView(QWidget* parent = nullptr);

    void setPage(const PreparedPage* page);
    void setZoom(double zoom);
    double zoom() const { return m_zoom; }
    // The zoom at which the page's width or whole page fits a viewport of this size.
    double zoomForWidth(int width) const;
    double zoomForPage(QSize viewport) const;
    void setHighlight(int primitive);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Screen pixels per tenth of a millimetre at zoom 1.
    double pixelsPerUnit() const;

    const PreparedPage* m_page = nullptr;
    double m_zoom = 1.0;
    int m_highlight = -1;
};

} // namespace vorta::report
