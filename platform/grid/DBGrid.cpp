/*
 * Shows a model in a table whose columns are described by field name, and adds sort marks,
 * footers, frozen columns, check boxes, text search, copy and paste, and a saved layout. Three
 * numberings are in play: a column indexes m_columns, a section is the model's column that
 * m_sections gives for it, and m_order lists columns as displayed. A new model or column list runs
 * rebuildSections(), which maps the fields, orders the header and applies widths and visibility.
 * With a DataSetModel the current row is kept in step both ways. The flags m_layingOut and
 * m_syncing keep the grid from taking its own changes for the user's.
 */
#include "platform/grid/DBGrid.h"

#include <algorithm>

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include "platform/grid/DBGridDelegate.h"
#include "platform/grid/DBGridFooter.h"
#include "platform/grid/DBGridHeader.h"
#include "platform/grid/DataSetModel.h"
#include "platform/grid/FrozenColumns.h"
#include "platform/grid/GridRoles.h"
#include "platform/grid/NumberFormat.h"
#include "platform/settings/IniFile.h"
#include "platform/ui/Ui.h"

namespace vorta::grid {

DBGrid::DBGrid(QWidget* parent) : QTableView(parent)
{
    m_header = new DBGridHeader(this);
    setHorizontalHeader(m_header);
    m_footer = new DBGridFooter(this);
    m_footer->hide();
    setItemDelegate(new DBGridDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Selection and editing go through the grid's own setters, so that the members and the view's
    // modes start out agreeing.
    setMultiSelect(true);
    setTextElideMode(Qt::ElideRight);
    setWordWrap(false);
    setEditing(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setMinimumWidth(12);
    verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    verticalHeader()->hide();
    connect(m_header, &QHeaderView::sectionClicked, this, &DBGrid::onSectionClicked);
    connect(m_header, &QHeaderView::sectionResized, this,
            [this](int section, int, int newSize) { onSectionResized(section, newSize); });
    connect(m_header, &QHeaderView::sectionMoved, this, [this] { onSectionMoved(); });
    // The footer is a widget of its own outside the viewport, so sideways scrolling does not
    // repaint it by itself.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, m_footer,
            qOverload<>(&QWidget::update));
}

DBGrid::~DBGrid()
{
    // Hidden while the grid's own members still live: a shown grid is otherwise hidden by
    // QWidget's destructor, whose hide asks the title bar for its size, which reads the columns
    // already destroyed.
    hide();
}

// The old model's connections are cut first, so that it can no longer drive this grid. The frozen
// columns follow last, when the sections have been mapped and placed.
void DBGrid::setModel(QAbstractItemModel* model)
{
    for (const auto& c : std::as_const(m_modelConnections))
        disconnect(c);
    m_modelConnections.clear();
    // Comes before connectModel(), so the view and header connect to the model first and have
    // already handled a reset or column change when the grid's slots run.
    QTableView::setModel(model);
    connectModel();
    rebuildSections();
    if (m_frozen)
        m_frozen->followModel();
}

// Each connection is recorded in m_modelConnections for setModel() to cut. Any model gets the
// footer and section updates; a DataSetModel also reports row moves and errors.
void DBGrid::connectModel()
{
    QAbstractItemModel* m = model();
    if (!m)
        return;
    // Only marks the totals as stale, so a burst of changes does not add up the rows again for
    // each signal.
    auto dirty = [this] { invalidateFooters(); };
    if (DataSetModel* dataModel = dataSetModel()) {
        m_modelConnections
            << connect(dataModel, &DataSetModel::currentRowChanged, this,
                       &DBGrid::syncCurrentFromModel)
            << connect(dataModel, &DataSetModel::operationFailed, this,
                       [this](const QString& message) {
                           vorta::ui::error(
                               QStringLiteral("Ошибка! Сообщение сервера:\r%1").arg(message), this);
                       })
            << connect(dataModel, &DataSetModel::valueRefused, this,
                       [this](int section, const QString& text) {
                           const int column = columnOfSection(section);
                           // The refused section may belong to no grid column; the model's own
                           // header text then stands in for the title.
                           const QString title =
                               column >= 0
                                   ? m_columns.at(column).title
                                   : model()->headerData(section, Qt::Horizontal).toString();
                           // A title may contain "|"; the message shows a space instead, so
                           // "Price|net" reads "Price net".
                           vorta::ui::error(QStringLiteral("Ошибка! Значение \"%1\" не "
                                                           "подходит для колонки \"%2\"!")
                                                .arg(text, QString(title).replace(u'|', u' ')),
                                            this);
                       });
    }
    m_modelConnections << connect(m, &QAbstractItemModel::dataChanged, this, dirty)
                       << connect(m, &QAbstractItemModel::rowsInserted, this, dirty)
                       << connect(m, &QAbstractItemModel::rowsRemoved, this, dirty)
                       << connect(m, &QAbstractItemModel::layoutChanged, this, dirty)
                       << connect(m, &QAbstractItemModel::modelReset, this,
                                  [this] {
                                      // The mapping is rebuilt before the current row is restored,
                                      // since syncCurrentFromModel() looks for a visible column in
                                      // it.
                                      rebuildSections();
                                      if (DataSetModel* dataModel = dataSetModel())
                                          syncCurrentFromModel(dataModel->currentRow());
                                  })
                       << connect(m, &QAbstractItemModel::columnsInserted, this,
                                  [this] { rebuildSections(); })
                       << connect(m, &QAbstractItemModel::columnsRemoved, this,
                                  [this] { rebuildSections(); });
}

DataSetModel* DBGrid::dataSetModel() const
{
    return qobject_cast<DataSetModel*>(model());
}

// Brings the grid to the data set's row while keeping the current column. A row outside the model,
// or the row already current, changes nothing.
void DBGrid::syncCurrentFromModel(int row)
{
    QAbstractItemModel* m = model();
    if (!m || m_syncing)
        return;
    const QModelIndex current = currentIndex();
    if (row < 0 || row >= m->rowCount()) {
        return;
    }
    if (current.isValid() && current.row() == row)
        return;
    int section = current.isValid() ? current.column() : -1;
    // Without a usable current cell the first displayed column is taken, or section 0 when none is
    // visible.
    if (section < 0 || isColumnHidden(section)) {
        const QList<int> visible = visibleColumns();
        section = visible.isEmpty() ? 0 : sectionOfColumn(visible.first());
    }
    // While this is set, currentChanged() does not send the move back to the data set it came
    // from.
    m_syncing = true;
    const QModelIndex target = m->index(row, section);
    // A move made outside the grid (a locate, a jump) shows its row selected.
    selectionModel()->setCurrentIndex(target,
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(target);
    m_syncing = false;
}

// The other direction: a row chosen in the grid moves the data set. A step sideways within the row
// does not, and a first selection does, because an invalid previous index has row -1.
void DBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    DataSetModel* dataModel = dataSetModel();
    if (!dataModel || m_syncing || !current.isValid() || current.row() == previous.row())
        return;
    if (!dataModel->moveTo(current.row())) {
        // The data set stayed where it was (a post failed): so does the grid.
        const int row = dataModel->currentRow();
        // Queued, so that the grid goes back only after the selection model has finished the
        // change now being reported.
        QMetaObject::invokeMethod(this, [this, row] { syncCurrentFromModel(row); },
                                  Qt::QueuedConnection);
    }
}

// An empty list switches to automatic columns, one per model column. Sort markers and display
// order are dropped because they hold column numbers of the old list.
void DBGrid::setColumns(const QList<GridColumn>& columns)
{
    m_columns = columns;
    m_autoColumns = columns.isEmpty();
    m_markers.clear();
    m_order.clear();
    rebuildSections();
}

int DBGrid::columnByField(const QString& fieldName) const
{
    for (int i = 0; i < columnCount(); ++i) {
        if (m_columns.at(i).fieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Maps every column to the model column of its field and lays the sections out in column order.
void DBGrid::rebuildSections()
{
    QAbstractItemModel* m = model();
    const int sections = m ? m->columnCount() : 0;
    // A model that does not answer FieldNameRole is matched by its header text.
    auto fieldOf = [m](int section) {
        const QVariant name = m->headerData(section, Qt::Horizontal, FieldNameRole);
        return name.isValid() ? name.toString()
                              : m->headerData(section, Qt::Horizontal).toString();
    };
    if (m_autoColumns && m) {
        // Keep what was set on columns that are still there.
        QList<GridColumn> fresh;
        for (int s = 0; s < sections; ++s) {
            const QString field = fieldOf(s);
            // Looked up in the old list, which stays in place until the loop ends.
            const int old = columnByField(field);
            if (old >= 0) {
                fresh << m_columns.at(old);
            } else {
                GridColumn c(field, m->headerData(s, Qt::Horizontal).toString());
                c.readOnly = m->headerData(s, Qt::Horizontal, FieldReadOnlyRole).toBool();
                fresh << c;
            }
        }
        m_columns = fresh;
    }
    m_sections.clear();
    // A section is given out once, so columns that repeat a field take successive matches: columns
    // A, A over model fields A, B, A get sections 0 and 2.
    QList<bool> used(sections, false);
    for (const GridColumn& c : std::as_const(m_columns)) {
        int found = -1;
        for (int s = 0; m && s < sections; ++s) {
            if (!used.at(s) && fieldOf(s).compare(c.fieldName, Qt::CaseInsensitive) == 0) {
                found = s;
                break;
            }
        }
        if (found >= 0)
            used[found] = true;
        // A column without a field in the model gets -1, which keeps m_sections parallel to
        // m_columns.
        m_sections << found;
    }
    // An order of the right length is kept, so a model reset does not undo the user's arrangement.
    if (m_order.size() != columnCount()) {
        m_order.clear();
        for (int i = 0; i < columnCount(); ++i)
            m_order << i;
    }
    if (!m)
        return;
    layoutSections();
    // Sections that no column claimed are hidden here; applyColumns() then hides the claimed ones
    // whose column is not visible.
    for (int s = 0; s < sections; ++s)
        setColumnHidden(s, !used.at(s));
    applyColumns();
}

// Puts the sections in the columns' display order, the model columns no column shows after them.
void DBGrid::layoutSections()
{
    // moveSection() emits sectionMoved; the flag stops onSectionMoved() from rewriting m_order
    // while it is being read here.
    m_layingOut = true;
    int position = 0;
    for (int column : std::as_const(m_order)) {
        const int s = m_sections.value(column, -1);
        // A column without a section uses up no header position.
        if (s < 0)
            continue;
        const int from = m_header->visualIndex(s);
        // Filling from the left never disturbs a settled position. With sections equal to columns
        // and order 2, 0, 1, moving section 2 to the front already puts 0 and 1 in place.
        if (from != position)
            m_header->moveSection(from, position);
        ++position;
    }
    m_layingOut = false;
}

void DBGrid::onSectionMoved()
{
    if (m_layingOut)
        return;
    // The user dragged a title: the display order is what the header shows now.
    QList<int> order;
    for (int v = 0; v < m_header->count(); ++v) {
        const int column = columnOfSection(m_header->logicalIndex(v));
        if (column >= 0)
            order << column;
    }
    // Columns without a section are absent from the header; they are appended so that m_order
    // still holds every column. If 3 has none and the header shows 1, 0, 2, the order becomes 1,
    // 0, 2, 3.
    for (int column : std::as_const(m_order)) {
        if (!order.contains(column))
            order << column;
    }
    m_order = order;
    m_footer->update();
}

// Stores a new width in the column, where applyColumns() and saveLayout() find it. Size 0 comes
// from hiding and must not replace the real width; m_layingOut marks widths the grid computed
// itself.
void DBGrid::onSectionResized(int section, int newSize)
{
    const int column = columnOfSection(section);
    if (m_layingOut || column < 0 || newSize <= 0 || isColumnHidden(section))
        return;
    m_columns[column].width = newSize;
    m_footer->update();
}

// Carries the settings in m_columns over to the view. It also works without a model: the sections
// are then missing and the loop skips the columns.
void DBGrid::applyColumns()
{
    for (int i = 0; i < columnCount(); ++i) {
        const int s = m_sections.value(i, -1);
        if (s < 0)
            continue;
        const GridColumn& c = m_columns.at(i);
        setColumnHidden(s, !c.visible);
        if (c.width > 0) {
            setColumnWidth(s, c.width);
        } else if (const QVariant chars = model()->headerData(s, Qt::Horizontal,
                                                              FieldDisplayWidthRole);
                   chars.isValid()) {
            // No width of its own: as wide as the field's usual text, or its title.
            const QFontMetrics metrics = fontMetrics();
            // An estimate from the field's display width in characters: at an average of 7 pixels,
            // 10 characters take 70.
            const int text = metrics.averageCharWidth() * chars.toInt();
            const int title =
                metrics.horizontalAdvance(c.hasTwoLineTitle() ? c.titleBottom() : c.title);
            // Keeps onSectionResized() from storing the computed width, which would turn an
            // automatic column into one of fixed width.
            m_layingOut = true;
            // 16 pixels are added to the wider of the two and the result is held to 40..320: text
            // 70 and title 50 give 86, while 420 gives 320.
            setColumnWidth(s, std::clamp(std::max(text, title) + 16, 40, 320));
            m_layingOut = false;
        }
    }
    // The footer needs both the switch and at least one column with something to show in it.
    bool anyFooter = false;
    for (const GridColumn& c : std::as_const(m_columns))
        anyFooter = anyFooter || c.footer != FooterKind::None;
    m_footer->setVisible(m_footerVisible && anyFooter);
    invalidateFooters();
    m_header->updateGeometry();
    // Must follow setVisible() above, because the room reserved below the rows depends on whether
    // the footer is hidden.
    updateGeometries();
    m_header->viewport()->update();
    viewport()->update();
}

// The choice is stored even for a column without a section, and takes effect when a later model
// supplies its field.
void DBGrid::setColumnVisible(int column, bool visible)
{
    if (column < 0 || column >= columnCount())
        return;
    m_columns[column].visible = visible;
    const int s = m_sections.value(column, -1);
    if (s >= 0)
        setColumnHidden(s, !visible);
    m_footer->update();
    m_header->viewport()->update();
}

// -1 both for a column number out of range and for a column whose field the model lacks.
int DBGrid::sectionOfColumn(int column) const
{
    return m_sections.value(column, -1);
}

int DBGrid::columnOfSection(int section) const
{
    // The test for negative sections is needed: -1 also stands in m_sections for unmapped columns,
    // and indexOf(-1) would return the first of those.
    return section < 0 ? -1 : int(m_sections.indexOf(section));
}

// Includes hidden columns and those without a section; visibleColumns() gives the ones on screen.
QList<int> DBGrid::displayOrder() const
{
    return m_order;
}

void DBGrid::moveColumn(int column, int displayPosition)
{
    if (column < 0 || column >= columnCount() || !m_order.contains(column))
        return;
    m_order.removeOne(column);
    // The position counts in the list without the moved column, and its size is a valid target
    // meaning the end: in 0, 1, 2, moving 0 to position 2 gives 1, 2, 0.
    m_order.insert(std::clamp(displayPosition, 0, int(m_order.size())), column);
    layoutSections();
    m_footer->update();
}

QList<int> DBGrid::visibleColumns() const
{
    QList<int> result;
    for (int column : displayOrder()) {
        const int s = sectionOfColumn(column);
        if (s >= 0 && !isColumnHidden(s))
            result << column;
    }
    return result;
}

int DBGrid::currentColumn() const
{
    // An invalid current index has column -1, which comes back as -1.
    return columnOfSection(currentIndex().column());
}

// One visible two-line title is enough to make the whole header two lines high.
int DBGrid::titleLines() const
{
    for (int column : visibleColumns()) {
        if (m_columns.at(column).hasTwoLineTitle())
            return 2;
    }
    return 1;
}

// Adds the footer's strip to the table's usual layout. The base call goes first because it sets
// the viewport margins itself, and the frozen columns are synchronised last, against the final
// geometry.
void DBGrid::updateGeometries()
{
    QTableView::updateGeometries();
    const QMargins margins = viewportMargins();
    // isVisible() is false until the grid itself is on screen; the second test reserves the room
    // before that, going by whether the footer was explicitly hidden.
    const int footer = m_footer->isVisible() || (m_footerVisible && !m_footer->isHidden())
                           ? m_footer->rowHeight()
                           : 0;
    // Written only when different: new margins resize the viewport, which asks for the geometries
    // again.
    if (margins.bottom() != footer)
        setViewportMargins(margins.left(), margins.top(), margins.right(), footer);
    if (footer > 0) {
        const QRect vg = viewport()->geometry();
        // QRect::bottom() is the last row inside the rectangle, hence + 1: a viewport at top 20
        // and 100 high has bottom 119, and the footer starts at 120.
        m_footer->setGeometry(vg.left(), vg.bottom() + 1, vg.width(), footer);
    }
    if (m_header->height() != m_header->sizeHint().height())
        m_header->setFixedHeight(m_header->sizeHint().height());
    if (m_frozen)
        m_frozen->sync();
}

// Zero or less removes the frozen part. The pointer is cleared as well, since the other methods
// test m_frozen to know whether there is one.
void DBGrid::setFrozenColumns(int count)
{
    if (count <= 0) {
        delete m_frozen;
        m_frozen = nullptr;
        return;
    }
    if (m_frozen)
        m_frozen->setCount(count);
    else
        m_frozen = new FrozenColumns(this, count);
}

int DBGrid::frozenColumns() const
{
    return m_frozen ? m_frozen->count() : 0;
}

void DBGrid::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (!m_frozen || !index.isValid()) {
        QTableView::scrollTo(index, hint);
        return;
    }
    QScrollBar* sideways = horizontalScrollBar();
    // The base scrollTo() may move both scroll bars; the old sideways value is kept so it can be
    // put back for a frozen cell.
    const int kept = sideways->value();
    QTableView::scrollTo(index, hint);
    if (m_frozen->frozenSections().contains(index.column())) {
        // A frozen cell is always in view: only the rows scroll.
        sideways->setValue(kept);
        return;
    }
    // A cell that would lie under the frozen columns moves right of them.
    const int covered = m_frozen->frozenWidth() - visualRect(index).left();
    if (covered > 0)
        sideways->setValue(sideways->value() - covered);
}

SortMarker DBGrid::sortMarker(int column) const
{
    for (const auto& [c, marker] : m_markers) {
        if (c == column)
            return marker;
    }
    return SortMarker::None;
}

// The marker's place in m_markers is its sort priority, counted from 1; 0 means the column is not
// marked. With markers on columns 3 and 1, in that order, column 1 returns 2.
int DBGrid::sortMarkerOrder(int column) const
{
    for (qsizetype i = 0; i < m_markers.size(); ++i) {
        if (m_markers.at(i).first == column)
            return int(i + 1);
    }
    return 0;
}

// Changing a marker keeps its priority, a new one goes to the end, and None removes it so the
// later ones move up. No signal is sent from here; titleClick() emits sortMarkingChanged itself.
void DBGrid::setSortMarker(int column, SortMarker marker)
{
    if (column < 0 || column >= columnCount())
        return;
    auto it = std::find_if(m_markers.begin(), m_markers.end(),
                           [column](const auto& m) { return m.first == column; });
    if (marker == SortMarker::None) {
        if (it != m_markers.end())
            m_markers.erase(it);
    } else if (it != m_markers.end()) {
        it->second = marker;
    } else {
        m_markers.append({column, marker});
    }
    m_header->viewport()->update();
}

void DBGrid::clearSortMarkers()
{
    m_markers.clear();
    m_header->viewport()->update();
}

// Keys come in marker order, so the first marked column is the leading key. The second member is
// true for Up.
QList<SortKey> DBGrid::sortKeys() const
{
    QList<SortKey> keys;
    for (const auto& [column, marker] : m_markers)
        keys << SortKey{m_columns.at(column).fieldName, marker == SortMarker::Up};
    return keys;
}

void DBGrid::onSectionClicked(int section)
{
    const int column = columnOfSection(section);
    // Clicks on sections that belong to no column are ignored.
    if (column >= 0)
        titleClick(column, QApplication::keyboardModifiers());
}

void DBGrid::titleClick(int column, Qt::KeyboardModifiers modifiers)
{
    if (column < 0 || column >= columnCount())
        return;
    // The filter can refuse the click before anything is emitted or marked.
    if (m_titleFilter && !m_titleFilter(column))
        return;
    // Sent even when automatic marking is off, so that a listener can do the sorting its own way.
    emit titleClicked(column);
    if (!m_autoSortMarking)
        return;
    const SortMarker current = sortMarker(column);
    // An unmarked column starts with Down; from then on Down and Up alternate.
    const SortMarker toggled = current == SortMarker::Down ? SortMarker::Up : SortMarker::Down;
    if (m_multiSortMarking && (modifiers & Qt::ControlModifier)) {
        // With Ctrl: add, toggle, and remove on the third click.
        setSortMarker(column, current == SortMarker::Up ? SortMarker::None : toggled);
    } else {
        // The other markers go. The new state was worked out above, before the list is emptied, so
        // repeated plain clicks still alternate on this column.
        m_markers.clear();
        setSortMarker(column, toggled);
    }
    emit sortMarkingChanged();
}

void DBGrid::setMultiSelect(bool on)
{
    m_multiSelect = on;
    setSelectionMode(on ? QAbstractItemView::ExtendedSelection
                        : QAbstractItemView::SingleSelection);
}

// Returns ascending row numbers without repeats. The selection arrives as ranges in no fixed order
// that may share rows: 5..6 and 2..5 give 5, 6, 2, 3, 4, 5, and after sorting and unique 2 to 6.
QList<int> DBGrid::selectedRowNumbers() const
{
    QList<int> rows;
    if (!selectionModel())
        return rows;
    const QItemSelection selection = selectionModel()->selection();
    for (const QItemSelectionRange& range : selection) {
        for (int r = range.top(); r <= range.bottom(); ++r)
            rows << r;
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

bool DBGrid::hasSelection() const
{
    return selectionModel() && selectionModel()->hasSelection();
}

void DBGrid::selectAllRows()
{
    // Nothing happens in single selection mode or on an empty model.
    if (m_multiSelect && model() && model()->rowCount() > 0)
        selectAll();
}

QString DBGrid::cellText(int row, int column) const
{
    const int s = sectionOfColumn(column);
    // Covers a grid without a model too, where the columns have no sections, so model() is not
    // touched below.
    if (s < 0)
        return {};
    const QModelIndex index = model()->index(row, s);
    const GridColumn& c = m_columns.at(column);
    const QString shown = index.data(Qt::DisplayRole).toString();
    // The column has the last word: it receives the raw value together with the model's text and
    // decides what is shown.
    return c.displayForValue(index.data(RawValueRole), shown);
}

// Tabs separate cells and CR LF ends each row, the last one included: "a\tb\r\nc\td\r\n". Cells
// follow the display order, without hidden columns.
QString DBGrid::selectionText() const
{
    QStringList lines;
    const QList<int> columns = visibleColumns();
    for (int row : selectedRowNumbers()) {
        QStringList cells;
        for (int column : columns)
            cells << cellText(row, column);
        lines << cells.join(u'\t');
    }
    return lines.isEmpty() ? QString() : lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

void DBGrid::copySelection()
{
    if (!(m_editActions & EditAction::Copy) || !hasSelection())
        return;
    QApplication::clipboard()->setText(selectionText());
}

// Writes tab-separated lines downwards from the current row and returns how many rows went
// through. A row that cannot be added or posted ends the paste; the rows before it stay written.
int DBGrid::pasteText(const QString& text)
{
    QAbstractItemModel* m = model();
    if (!m || !(m_editActions & EditAction::Paste))
        return 0;
    QStringList lines = text.split(u'\n');
    for (QString& line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    // The final line break leaves an empty last piece: "a\r\nb\r\n" splits into a, b and an empty
    // string. Blank lines between others are kept and paste as a row.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // Cells are matched by position to the visible columns that are not read-only, starting at the
    // first of them and not at the current cell. Surplus cells are ignored.
    QList<int> columns;
    for (int column : visibleColumns()) {
        if (!m_columns.at(column).readOnly)
            columns << column;
    }
    int row = currentIndex().isValid() ? currentIndex().row() : 0;
    int written = 0;
    for (const QString& line : std::as_const(lines)) {
        // Past the last row a new one is appended; if the model refuses, the paste ends.
        if (row >= m->rowCount() && !m->insertRows(m->rowCount(), 1))
            break;
        const QStringList cells = line.split(u'\t');
        for (qsizetype i = 0; i < cells.size() && i < columns.size(); ++i) {
            const GridColumn& c = m_columns.at(columns.at(i));
            // Text found in the column's pick list is turned back into the value it stands for;
            // other text is handed to the model as it is.
            const qsizetype pick = c.pickList.indexOf(cells.at(i));
            const QVariant value = pick >= 0 ? c.valueForPick(int(pick)) : QVariant(cells.at(i));
            m->setData(m->index(row, sectionOfColumn(columns.at(i))), value, Qt::EditRole);
        }
        // Each pasted row of a data set is posted before the next one, as typing would.
        if (DataSetModel* dataModel = dataSetModel(); dataModel && !dataModel->postRow())
            break;
        ++row;
        ++written;
    }
    return written;
}

void DBGrid::pasteClipboard()
{
    pasteText(QApplication::clipboard()->text());
}

// The triggers are set on every call, which the constructor relies on, while the signal is sent
// only for a real change. The typed search text is dropped because it belongs to browsing.
void DBGrid::setEditing(bool on)
{
    const bool changed = on != m_editing;
    m_editing = on;
    setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                             | QAbstractItemView::AnyKeyPressed
                       : QAbstractItemView::NoEditTriggers);
    m_searchText.clear();
    if (changed)
        emit editingChanged(on);
}

bool DBGrid::canToggleCheckBox(const QModelIndex& index) const
{
    // An index from some other model is refused, because its column number would mean nothing in
    // m_sections.
    if (!m_editing || !index.isValid() || index.model() != model())
        return false;
    const int column = columnOfSection(index.column());
    if (column < 0)
        return false;
    const GridColumn& c = m_columns.at(column);
    // Three conditions must agree: the column is a check box, it is not read-only, and the model
    // lets this cell be edited.
    return c.isCheckBox() && !c.readOnly && (model()->flags(index) & Qt::ItemIsEditable);
}

bool DBGrid::toggleCheckBox(const QModelIndex& index)
{
    if (!canToggleCheckBox(index))
        return false;
    const GridColumn& c = m_columns.at(columnOfSection(index.column()));
    // Written as a typed value is: the data set's row goes into edit state and is posted when
    // the row is left or saved.
    return model()->setData(index, c.toggledValue(index.data(RawValueRole)), Qt::EditRole);
}

QModelIndex DBGrid::checkBoxAt(const QMouseEvent* event) const
{
    // Only a plain left click counts, so that Ctrl and Shift clicks on a check box remain
    // selection gestures.
    if (event->button() != Qt::LeftButton || event->modifiers() != Qt::NoModifier)
        return {};
    const QModelIndex index = indexAt(event->position().toPoint());
    return canToggleCheckBox(index) ? index : QModelIndex();
}

void DBGrid::mousePressEvent(QMouseEvent* event)
{
    // Determined before the base handler runs, since that moves the current row and with it the
    // data set.
    m_checkPressed = checkBoxAt(event);
    QTableView::mousePressEvent(event);
}

void DBGrid::mouseReleaseEvent(QMouseEvent* event)
{
    QTableView::mouseReleaseEvent(event);
    const QModelIndex pressed = m_checkPressed;
    // Cleared before any test, so one press can toggle at most once.
    m_checkPressed = QModelIndex();
    // The release must hit the same check box; dragging off it cancels the click.
    if (!pressed.isValid() || checkBoxAt(event) != pressed)
        return;
    // The press moved to the cell's row; when the data set refused to leave its row (a post
    // failed and was reported) the click toggles nothing.
    if (const DataSetModel* dataModel = dataSetModel();
        dataModel && dataModel->currentRow() != pressed.row())
        return;
    toggleCheckBox(pressed);
}

// Finds the first row, counted from the top and not from the current one, whose shown text starts
// with the prefix in any case. It searches the current column, or the first visible one when there
// is none.
bool DBGrid::locateText(const QString& prefix)
{
    QAbstractItemModel* m = model();
    int column = currentColumn();
    if (column < 0) {
        const QList<int> visible = visibleColumns();
        if (visible.isEmpty())
            return false;
        column = visible.first();
    }
    // Every text starts with an empty prefix, so without this test row 0 would always match.
    if (!m || prefix.isEmpty())
        return false;
    const int section = sectionOfColumn(column);
    for (int row = 0; row < m->rowCount(); ++row) {
        if (cellText(row, column).startsWith(prefix, Qt::CaseInsensitive)) {
            // Goes through currentChanged(), so the data set moves along with the grid.
            setCurrentIndex(m->index(row, section));
            scrollTo(currentIndex());
            return true;
        }
    }
    return false;
}

void DBGrid::keyboardSearch(const QString& search)
{
    // In editing mode typing opens a cell editor, so there is no search then.
    if (m_editing || search.isEmpty())
        return;
    // Typing within the key-input interval extends the searched text.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (now - m_lastSearch > QApplication::keyboardInputInterval())
        m_searchText.clear();
    m_lastSearch = now;
    const QString attempt = m_searchText + search;
    // A letter that matches nothing is forgotten: after "iv", a failing "x" leaves "iv", and a
    // following "a" tries "iva".
    if (locateText(attempt))
        m_searchText = attempt;
}

void DBGrid::keyPressEvent(QKeyEvent* event)
{
    // Taken before the base class, whose own copy would put just the current cell on the
    // clipboard. In an open editor the key belongs to the editor.
    if (event->matches(QKeySequence::Copy) && state() != QAbstractItemView::EditingState) {
        copySelection();
        return;
    }
    // Escape outside a cell editor drops the changes of the row being edited.
    if (event->key() == Qt::Key_Escape && state() != QAbstractItemView::EditingState) {
        DataSetModel* dataModel = dataSetModel();
        db::AbstractDataSet* ds = dataModel ? dataModel->dataSet() : nullptr;
        // With no edit to drop, Escape goes on to the base class.
        if (ds && ds->isEditing()) {
            try {
                ds->cancel();
            } catch (const std::exception&) {
                // A handler refused the cancel: the row stays as it is.
            }
            return;
        }
    }
    // Caught here because the base class uses Space for selecting.
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier &&
        state() != QAbstractItemView::EditingState && canToggleCheckBox(currentIndex())) {
        toggleCheckBox(currentIndex());
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Backspace && !m_editing && !m_searchText.isEmpty()) {
        m_searchText.chop(1);
        // Renews the interval, so that the next letter extends the shortened text. When nothing is
        // left of it, locateText() declines and the current row stays.
        m_lastSearch = QDateTime::currentMSecsSinceEpoch();
        locateText(m_searchText);
        return;
    }
    QTableView::keyPressEvent(event);
}

void DBGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second click of a double click on a check box toggles it again, as a click would;
    // it opens nothing.
    if (const QModelIndex box = checkBoxAt(event); box.isValid()) {
        // Qt sends a double click in place of the second press, so the cell is noted here for
        // mouseReleaseEvent() to toggle.
        m_checkPressed = box;
        event->accept();
        return;
    }
    // A double click on a pick-list cell takes the list's next entry instead of opening an editor.
    const QModelIndex index = indexAt(event->position().toPoint());
    const int column = index.isValid() ? columnOfSection(index.column()) : -1;
    if (m_editing && column >= 0 && event->button() == Qt::LeftButton) {
        const GridColumn& c = m_columns.at(column);
        if (!c.pickList.isEmpty() && !c.readOnly && (model()->flags(index) & Qt::ItemIsEditable)) {
            const QVariant raw = index.data(RawValueRole);
            // Found by its shown text; a value outside the list gives -1.
            const int at = int(c.pickList.indexOf(c.displayForValue(raw, raw.toString())));
            // Wraps round and also handles -1: in a list of three, 2 leads to 0, and an unlisted
            // value starts at 0 as well. The list is known not to be empty here.
            const int next = (at + 1) % int(c.pickList.size());
            setCurrentIndex(index);
            model()->setData(index, c.valueForPick(next), Qt::EditRole);
            event->accept();
            return;
        }
    }
    QTableView::mouseDoubleClickEvent(event);
}

void DBGrid::setFlat(bool flat)
{
    m_flat = flat;
    setFrameShape(flat ? QFrame::NoFrame : QFrame::StyledPanel);
    setShowGrid(true);
    setGridStyle(flat ? Qt::DotLine : Qt::SolidLine);
}

void DBGrid::setFooterVisible(bool visible)
{
    m_footerVisible = visible;
    // applyColumns() makes the final decision, since the footer also needs a column that uses it.
    applyColumns();
}

// Called on every data change and therefore cheap; the totals are worked out when footerValue() is
// next asked.
void DBGrid::invalidateFooters()
{
    m_footersDirty = true;
    m_footer->update();
}

// Goes through all the model's rows once for each column with a calculated footer. Columns without
// one keep 0.0, so the list stays parallel to m_columns.
void DBGrid::recalcFooters()
{
    m_footerValues = QList<double>(columnCount(), 0.0);
    QAbstractItemModel* m = model();
    const int rows = m ? m->rowCount() : 0;
    for (int column = 0; column < columnCount(); ++column) {
        const GridColumn& c = m_columns.at(column);
        const int s = m_sections.value(column, -1);
        if (c.footer == FooterKind::None || c.footer == FooterKind::StaticText || s < 0)
            continue;
        double sum = 0;
        int count = 0;
        for (int row = 0; row < rows; ++row) {
            const QModelIndex index = m->index(row, s);
            QVariant raw = index.data(RawValueRole);
            // Models that do not answer RawValueRole are read through the edit value.
            if (!raw.isValid())
                raw = index.data(Qt::EditRole);
            // Empty cells count for nothing: 10, null, 20 give sum 30, count 2 and average 15.
            if (raw.isNull())
                continue;
            bool ok = false;
            const double v = raw.toDouble(&ok);
            if (ok)
                sum += v;
            ++count;
        }
        switch (c.footer) {
        case FooterKind::Sum:
            m_footerValues[column] = sum;
            break;
        case FooterKind::Count:
            m_footerValues[column] = count;
            break;
        case FooterKind::Average:
            // With no values the average is shown as 0 instead of dividing by zero.
            m_footerValues[column] = count > 0 ? sum / count : 0.0;
            break;
        default:
            break;
        }
    }
    m_footersDirty = false;
    m_footer->update();
}

double DBGrid::footerValue(int column) const
{
    // Totals are computed on first use after a change; the cast lets this const reader fill the
    // cache. The size test catches a column list that changed since.
    if (m_footersDirty || m_footerValues.size() != columnCount())
        const_cast<DBGrid*>(this)->recalcFooters();
    return m_footerValues.value(column, 0.0);
}

QString DBGrid::footerText(int column) const
{
    if (column < 0 || column >= columnCount())
        return {};
    const GridColumn& c = m_columns.at(column);
    switch (c.footer) {
    case FooterKind::None:
        return {};
    case FooterKind::StaticText:
        return c.footerText;
    case FooterKind::Count:
        // A count is written as a whole number and does not use the column's footer format.
        return QString::number(qint64(footerValue(column)));
    default:
        return formatNumber(footerValue(column), c.footerDisplayFormat);
    }
}

// Uses the name set for the layout, else the object name, else "Grid". Grids that end up with the
// same name in one section share their entries.
QString DBGrid::layoutName() const
{
    if (!m_layoutName.isEmpty())
        return m_layoutName;
    return objectName().isEmpty() ? QStringLiteral("Grid") : objectName();
}

QString DBGrid::layoutKey(const GridColumn& column) const
{
    return layoutName() + u'.' + column.fieldName;
}

// One line per column: "<grid>.<FIELD>=position;width;visible;colour;font".
void DBGrid::saveLayout(settings::IniFile& file, const QString& section) const
{
    const QList<int> order = displayOrder();
    for (int i = 0; i < columnCount(); ++i) {
        const GridColumn& c = m_columns.at(i);
        const int s = m_sections.at(i);
        // A hidden column measures 0, in which case the column's stored width is written below, so
        // hiding does not lose it.
        const int width = s >= 0 ? columnWidth(s) : c.width;
        // The third displayed column, 120 pixels wide, visible, without colour or font, is saved
        // as "2;120;1;;".
        const QStringList parts{QString::number(order.indexOf(i)),
                                QString::number(width > 0 ? width : c.width),
                                QString::number(c.visible ? 1 : 0),
                                c.color ? c.color->name() : QString(),
                                c.font ? c.font->toString() : QString()};
        file.setValue(section, layoutKey(c), parts.join(u';'));
    }
    // restoreLayout() builds this key in the same way, so the two must change together.
    const QString grid = objectName().isEmpty() ? QStringLiteral("Grid") : objectName();
    file.setValue(section, grid + QStringLiteral(".Flat"), m_flat ? 1 : 0);
}

// Reads what saveLayout() wrote and returns whether at least one column was found. Columns without
// an entry keep their settings, and so do single parts that cannot be read.
bool DBGrid::restoreLayout(const settings::IniFile& file, const QString& section)
{
    bool any = false;
    QList<QPair<int, int>> positions; // (saved position, column)
    for (int i = 0; i < columnCount(); ++i) {
        GridColumn& c = m_columns[i];
        const QString key = layoutKey(c);
        if (!file.hasKey(section, key))
            continue;
        const QString text = file.value(section, key);
        // The font text may itself hold the separator: it is the rest of the line.
        const QStringList parts = text.split(u';');
        // Position, width and visibility are required; colour and font may be missing.
        if (parts.size() < 3)
            continue;
        bool ok = false;
        const int position = parts.at(0).toInt(&ok);
        if (ok)
            positions.append({position, i});
        const int width = parts.at(1).toInt(&ok);
        // Accepts 1 to 9999 pixels; anything else leaves the column's width alone.
        if (ok && width > 0 && width < 10000)
            c.width = width;
        // Only "0" hides a column; any other text shows it.
        c.visible = parts.at(2).trimmed() != u"0";
        if (parts.size() > 3 && QColor::isValidColorName(parts.at(3)))
            c.color = QColor::fromString(parts.at(3));
        if (parts.size() > 4 && !parts.at(4).isEmpty()) {
            QFont font;
            if (font.fromString(parts.mid(4).join(u';')))
                c.font = font;
        }
        any = true;
    }
    // Moves are made in ascending position, so a later one does not shift an earlier one. Saved
    // positions 2, 0, 1 for columns 0, 1, 2 turn the order 0, 1, 2 into 1, 0, 2 and then 1, 2, 0,
    // where the last move changes nothing.
    std::sort(positions.begin(), positions.end());
    for (const auto& [position, column] : positions)
        moveColumn(column, position);
    const QString grid = objectName().isEmpty() ? QStringLiteral("Grid") : objectName();
    if (file.hasKey(section, grid + QStringLiteral(".Flat")))
        setFlat(file.boolValue(section, grid + QStringLiteral(".Flat"), false));
    // Widths, visibility and footers reach the view here, after the new order is in place.
    applyColumns();
    return any;
}

} // namespace vorta::grid
