#pragma once

#include <QHeaderView>

namespace vorta::grid {

class DBGrid;

// Title row of a DBGrid: buttons with elided text, two-line titles whose upper parts merge over
// neighbouring columns, and sort markers numbered in marking order.
class DBGridHeader : public QHeaderView
{
    Q_OBJECT
public:
    explicit DBGridHeader(DBGrid* grid);

    QSize sizeHint() const override;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    // The viewport x range covered by the merged upper title around a section.
    QPair<int, int> topSpan(int section, const QString& top) const;
    void paintMarker(QPainter* painter, const QRect& rect, int column) const;

    DBGrid* m_grid;
};

} // namespace vorta::grid
