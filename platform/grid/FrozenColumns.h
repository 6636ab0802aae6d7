#pragma once

#include <QPersistentModelIndex>
#include <QTableView>

namespace vorta::grid {

class DBGrid;
class DBGridHeader;

// The leading columns of a DBGrid that stay in place while the others scroll sideways: a
// second table over the grid's left edge, on the same model, selection and delegate, showing
// only those columns, scrolled up and down with the grid. The grid keeps every column; the
// frozen ones pass under this view when it scrolls.
class FrozenColumns : public QTableView
{
    Q_OBJECT
public:
    FrozenColumns(DBGrid* grid, int count);

    int count() const { return m_count; }
    void setCount(int count);
    // The model sections shown frozen, in display order.
    QList<int> frozenSections() const;
    // The width the frozen columns cover over the grid's cells.
    int frozenWidth() const;

    // Follows the grid's model and selection model after the grid was given a new model.
    void followModel();
    // Takes the grid's sections (which are frozen, their order and widths), row heights and
    // edit triggers, and lays itself over the grid's left edge.
    void sync();
    // Puts the frozen view's position and size right after the grid's geometry changed.
    void place();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A check box in a frozen column toggles by a click as it does in the grid.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // Coalesces the many header signals of one change into one sync.
    void scheduleSync();
    // The check-box cell a plain left click at the point would toggle, or an invalid index.
    QModelIndex checkBoxAt(const QMouseEvent* event) const;

    DBGrid* m_grid;
    DBGridHeader* m_header;
    int m_count;
    bool m_syncing = false;
    bool m_syncScheduled = false;
    QPersistentModelIndex m_checkPressed;
};

} // namespace vorta::grid
