/*
 * Collects the visible columns as searchable fields and supplies the callback that finds a row and
 * makes its cell current.
 */
#include "platform/grid/GridLocate.h"

#include <QPointer>

#include "platform/grid/DBGrid.h"
#include "platform/grid/GridRoles.h"

namespace vorta::grid {

widgets::LocateTarget locateTarget(DBGrid& grid)
{
    widgets::LocateTarget target;
    for (int column : grid.visibleColumns()) {
        const GridColumn& c = grid.column(column);
        QString caption = c.title;
        caption.replace(u'|', u' ');
        target.fields.append({c.fieldName, caption});
    }
    const int current = grid.currentColumn();
    if (current >= 0)
        target.currentField = grid.column(current).fieldName;
    // The callback can be called after the grid is destroyed; the guarded pointer is then null and
    // the search returns false.
    QPointer<DBGrid> guard(&grid);
    target.locate = [guard](const QString& field, const QString& value,
                            const widgets::LocateOptions& options) {
        if (!guard || !guard->model())
            return false;
        // Looked up on each call, so columns moved since the target was built are still found.
        const int column = guard->columnByField(field);
        const int section = guard->sectionOfColumn(column);
        if (section < 0)
            return false;
        const QAbstractItemModel* model = guard->model();
        const GridColumn& c = guard->column(column);
        // Each search starts at row 0, so repeating it with the same value finds the same first
        // match.
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, section);
            // Compares the text the user sees: a pick-list column matches by its shown text, not
            // by its key.
            const QString text =
                c.displayForValue(index.data(RawValueRole), index.data(Qt::DisplayRole).toString());
            if (options.matches(text, value)) {
                guard->setCurrentIndex(index);
                guard->scrollTo(index);
                return true;
            }
        }
        return false;
    };
    return target;
}

} // namespace vorta::grid
