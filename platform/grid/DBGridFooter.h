#pragma once

#include <QWidget>

namespace vorta::grid {

class DBGrid;

// The footer row of a DBGrid: one cell under each visible column, aligned with the titles.
class DBGridFooter : public QWidget
{
    Q_OBJECT
public:
    explicit DBGridFooter(DBGrid* grid);

    int rowHeight() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DBGrid* m_grid;
};

} // namespace vorta::grid
