#include "platform/grid/GridExport.h"

#include <QDate>
#include <QDateTime>

#include "platform/grid/DBGrid.h"
#include "platform/grid/GridRoles.h"

namespace vorta::grid {

namespace {

// The value a spreadsheet keeps typed: numbers, dates and booleans; anything else (exact
// decimals included) as a number when it converts to one, else nothing (the text is written).
QVariant typedValue(const QVariant& raw)
{
    if (raw.isNull() || !raw.isValid())
        return {};
    switch (raw.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::QDate:
    case QMetaType::QDateTime:
    case QMetaType::QTime:
    case QMetaType::Bool:
        return raw;
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return {};
    default:
        break;
    }
    bool ok = false;
    const double number = raw.toDouble(&ok);
    return ok ? QVariant(number) : QVariant();
}

} // namespace

gridexport::ExportTable exportTable(const DBGrid& grid, bool selectedOnly)
{
    gridexport::ExportTable table;
    table.title = grid.objectName();
    const QAbstractItemModel* model = grid.model();
    if (!model)
        return table;
    const QList<int> columns = grid.visibleColumns();
    for (int column : columns) {
        const GridColumn& c = grid.column(column);
        gridexport::ExportColumn out;
        // A two-line title exports as one line, upper part first.
        out.title = c.hasTwoLineTitle() ? c.titleTop() + u' ' + c.titleBottom() : c.title;
        out.alignment = c.alignment & Qt::AlignHorizontal_Mask;
        if (!out.alignment && model->rowCount() > 0) {
            // The field's own alignment, as the cells show it.
            const QVariant own = model->index(0, grid.sectionOfColumn(column))
                                     .data(Qt::TextAlignmentRole);
            const Qt::Alignment flags = own.metaType() == QMetaType::fromType<Qt::Alignment>()
                                            ? own.value<Qt::Alignment>()
                                            : Qt::Alignment(own.toInt());
            out.alignment = flags & Qt::AlignHorizontal_Mask;
        }
        if (!out.alignment)
            out.alignment = Qt::AlignLeft;
        out.width = grid.columnWidth(grid.sectionOfColumn(column));
        out.decimals = c.editor == EditorKind::UpDown ? c.decimals : -1;
        table.columns << out;
    }
    QList<int> rows;
    if (selectedOnly) {
        rows = grid.selectedRowNumbers();
    } else {
        for (int r = 0; r < model->rowCount(); ++r)
            rows << r;
    }
    for (int row : std::as_const(rows)) {
        QList<gridexport::ExportCell> cells;
        for (int column : columns) {
            const GridColumn& c = grid.column(column);
            const QModelIndex index = model->index(row, grid.sectionOfColumn(column));
            const QVariant raw = index.data(RawValueRole);
            const QString shown = index.data(Qt::DisplayRole).toString();
            gridexport::ExportCell cell;
            cell.text = c.displayForValue(raw, shown);
            // A pick-list column shows a text for its stored value: the text is what is exported.
            if (c.keyList.isEmpty())
                cell.value = typedValue(raw.isValid() ? raw : index.data(Qt::EditRole));
            cells << cell;
        }
        table.rows << cells;
    }
    return table;
}

} // namespace vorta::grid
