#pragma once

#include <QList>
#include <QString>
#include <QVariant>

namespace vorta::gridexport {

// One exported column: its title and how its cells are laid out.
struct ExportColumn
{
    QString title;
    Qt::Alignment alignment = Qt::AlignLeft;
    // Width on screen in pixels; 0 lets the writer choose.
    int width = 0;
    // Decimals of a numeric column in a spreadsheet; -1 keeps the general format.
    int decimals = -1;
};

// One exported cell. `value` is the typed value (number, date, date and time, time, bool)
// that a spreadsheet keeps as such; `text` is what the grid shows and what the text formats
// write. A null `value` exports the text only.
struct ExportCell
{
    QVariant value;
    QString text;
};

// What a grid hands to the exporters: the visible columns with their titles and the
// selected rows, each a list of cells in column order.
struct ExportTable
{
    QString title;
    QList<ExportColumn> columns;
    QList<QList<ExportCell>> rows;

    // The cell at a row and column, or an empty cell when the row is short.
    const ExportCell& cell(qsizetype row, qsizetype column) const
    {
        static const ExportCell empty;
        const QList<ExportCell>& r = rows[row];
        return column < r.size() ? r[column] : empty;
    }
};

} // namespace vorta::gridexport
