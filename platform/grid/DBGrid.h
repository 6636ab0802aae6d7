#pragma once

#include <functional>

#include <QFlags>
#include <QIcon>
#include <QList>
#include <QPointer>
#include <QStyleOptionViewItem>
#include <QTableView>

#include "platform/grid/GridColumn.h"

namespace vorta::settings {
class IniFile;
}

namespace vorta::grid {

class DBGridFooter;
class DBGridHeader;
class DataSetModel;
class FrozenColumns;

// What a hook may change about one cell before it is drawn.
struct CellParams
{
    QFont font;
    QColor background; // invalid: the grid's own
    QColor foreground; // invalid: the grid's own
    QIcon icon;
    int imageIndex = -1; // a picture of the shared image list, used when no icon is given
    QString text;
    Qt::Alignment alignment;
};

// A sort-marked column as the sort handlers need it.
struct SortKey
{
    QString fieldName;
    bool descending = false;
    bool operator==(const SortKey&) const = default;
};

// The data grid of every list and document window: a table over a model whose columns are
// fields, with described columns (titles, two-line titles, pick lists, footers), multi-column
// sort markers on clickable titles, multi-row selection, grid editing or incremental search,
// and column layouts kept in a settings section.
class DBGrid : public QTableView
{
    Q_OBJECT
public:
    enum class EditAction { Copy = 0x1, Cut = 0x2, Paste = 0x4, Delete = 0x8, SelectAll = 0x10 };
    Q_DECLARE_FLAGS(EditActions, EditAction)

    using CellParamsHook = std::function<void(const QModelIndex&, const GridColumn&, CellParams&)>;
    // Draws a cell itself; returns false to leave the drawing to the grid.
    using DrawCellHook = std::function<bool(QPainter*, const QStyleOptionViewItem&,
                                            const QModelIndex&, const GridColumn&)>;
    // Decides whether a title click may change the markers; false cancels it.
    using TitleClickFilter = std::function<bool(int column)>;

    explicit DBGrid(QWidget* parent = nullptr);
    ~DBGrid() override;

    void setModel(QAbstractItemModel* model) override;
    // The model when it is a data-set model, else null.
    DataSetModel* dataSetModel() const;

    // Columns in their definition order; a grid without defined columns shows every model column.
    void setColumns(const QList<GridColumn>& columns);
    QList<GridColumn> columns() const { return m_columns; }
    int columnCount() const { return int(m_columns.size()); }
    GridColumn& column(int index) { return m_columns[index]; }
    const GridColumn& column(int index) const { return m_columns.at(index); }
    // Index of the column showing the field (case-insensitive), or -1.
    int columnByField(const QString& fieldName) const;
    // Column indexes in the order they are shown (hidden ones included).
    QList<int> displayOrder() const;
    // Moves a column to a display position.
    void moveColumn(int column, int displayPosition);
    // Visible columns in display order.
    QList<int> visibleColumns() const;
    // The model column of a grid column (-1 when its field is not in the model) and back.
    int sectionOfColumn(int column) const;
    int columnOfSection(int section) const;
    // Re-applies the columns' widths, visibility, fonts and titles after they were changed.
    void applyColumns();
    void setColumnVisible(int column, bool visible);
    // The grid column of the current cell, or -1.
    int currentColumn() const;

    // Sort markers in marking order.
    QList<QPair<int, SortMarker>> sortMarkers() const { return m_markers; }
    SortMarker sortMarker(int column) const;
    // Position (1-based) of the column among the marked ones, or 0.
    int sortMarkerOrder(int column) const;
    void setSortMarker(int column, SortMarker marker);
    void clearSortMarkers();
    QList<SortKey> sortKeys() const;
    // A title click as the mouse gives it: plain clicks mark one column, Ctrl adds, toggles or
    // removes a column's marker when multi-column marking is on.
    void titleClick(int column, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void setAutoSortMarking(bool on) { m_autoSortMarking = on; }
    bool autoSortMarking() const { return m_autoSortMarking; }
    void setMultiSortMarking(bool on) { m_multiSortMarking = on; }
    bool multiSortMarking() const { return m_multiSortMarking; }
    void setTitleClickFilter(TitleClickFilter filter) { m_titleFilter = std::move(filter); }

    void setMultiSelect(bool on);
    bool multiSelect() const { return m_multiSelect; }
    // Model rows of the selected rows, ascending.
    QList<int> selectedRowNumbers() const;
    bool hasSelection() const;
    void selectAllRows();
    void setEditActions(EditActions actions) { m_editActions = actions; }
    EditActions editActions() const { return m_editActions; }

    // Tab-separated text of the selected rows' visible cells, as the clipboard takes it.
    QString selectionText() const;
    void copySelection();
    // Writes tab-separated text into the visible editable cells from the current row on;
    // returns the number of rows written.
    int pasteText(const QString& text);
    void pasteClipboard();

    // On: cells are edited in the grid. Off: typing searches the current column.
    void setEditing(bool on);
    bool isEditing() const { return m_editing; }
    // Whether the cell is a check box the user may toggle now: the grid edits, the column and
    // the cell are editable.
    bool canToggleCheckBox(const QModelIndex& index) const;
    // Stores the other value of a check-box cell, as a click or Space does; false when the cell
    // may not be toggled or the data refused the value.
    bool toggleCheckBox(const QModelIndex& index);
    // Moves to the first row whose text in the current column starts with the text, ignoring
    // case; false when none does.
    bool locateText(const QString& prefix);

    void setFlat(bool flat);
    bool isFlat() const { return m_flat; }

    // Footer row under the cells; visible when any column has a footer.
    void setFooterVisible(bool visible);
    bool footerVisible() const { return m_footerVisible; }
    // Text of a column's footer cell (sums over every row of the model).
    QString footerText(int column) const;
    double footerValue(int column) const;
    // Recomputes the footer sums now.
    void recalcFooters();

    void setCellParamsHook(CellParamsHook hook) { m_cellHook = std::move(hook); }
    void setDrawCellHook(DrawCellHook hook) { m_drawHook = std::move(hook); }
    const CellParamsHook& cellParamsHook() const { return m_cellHook; }
    const DrawCellHook& drawCellHook() const { return m_drawHook; }

    // Column layout (display order, width, visibility, font, colour) in a settings section,
    // under keys named after the layout name, which is the grid's object name unless set.
    void saveLayout(settings::IniFile& file, const QString& section) const;
    bool restoreLayout(const settings::IniFile& file, const QString& section);
    // A grid that shows several lists in turn keeps a layout per list under its own name.
    void setLayoutName(const QString& name) { m_layoutName = name; }
    QString layoutName() const;

    // The titles' height in lines (2 when any visible column has a two-line title).
    int titleLines() const;

    // The first `count` visible columns stay in place while the others scroll sideways;
    // 0 lets every column scroll.
    void setFrozenColumns(int count);
    int frozenColumns() const;
    // The view over the grid's left edge that shows the frozen columns, or null.
    FrozenColumns* frozenView() const { return m_frozen; }
    // Scrolls a cell into view; with frozen columns, clear of them.
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

signals:
    void sortMarkingChanged();
    // A title was clicked and the filter let it through.
    void titleClicked(int column);
    void editingChanged(bool on);

protected:
    void keyboardSearch(const QString& search) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void updateGeometries() override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    void rebuildSections();
    void layoutSections();
    void onSectionMoved();
    void onSectionResized(int section, int newSize);
    void onSectionClicked(int section);
    void invalidateFooters();
    void connectModel();
    // Moves the current index to the data set's current row.
    void syncCurrentFromModel(int row);
    QString cellText(int row, int column) const;
    // The check-box cell a plain left click at the point would toggle, or an invalid index.
    QModelIndex checkBoxAt(const QMouseEvent* event) const;
    QString layoutKey(const GridColumn& column) const;

    QList<GridColumn> m_columns;
    QList<int> m_sections; // model section of each column
    QList<int> m_order;    // columns in display order
    bool m_layingOut = false;
    bool m_autoColumns = true;
    QList<QPair<int, SortMarker>> m_markers;
    bool m_autoSortMarking = true;
    bool m_multiSortMarking = true;
    bool m_multiSelect = true;
    bool m_editing = false;
    bool m_flat = false;
    QString m_layoutName;
    bool m_footerVisible = true;
    EditActions m_editActions = EditActions(EditAction::Copy) | EditAction::Paste
                                | EditAction::SelectAll;
    TitleClickFilter m_titleFilter;
    CellParamsHook m_cellHook;
    DrawCellHook m_drawHook;
    DBGridHeader* m_header = nullptr;
    DBGridFooter* m_footer = nullptr;
    FrozenColumns* m_frozen = nullptr;
    mutable QList<double> m_footerValues;
    mutable bool m_footersDirty = true;
    QString m_searchText;
    qint64 m_lastSearch = 0;
    QList<QMetaObject::Connection> m_modelConnections;
    bool m_syncing = false;
    // The check-box cell pressed: its release over the same cell toggles it.
    QPersistentModelIndex m_checkPressed;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(DBGrid::EditActions)

} // namespace vorta::grid
