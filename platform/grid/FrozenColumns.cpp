/*
 * Lays a second table over the grid's left edge and keeps it in step with the grid. Header and
 * editing signals pass through scheduleSync to sync, which copies the grid's settings, column
 * order and widths and then calls place for the geometry. Vertical scrolling and repaints are
 * mirrored directly, without a sync. While the two views have different models sync does the
 * placing alone, so followModel has to run after the grid is given another model. The mouse
 * handlers carry a check-box press from press to release in m_checkPressed.
 */
#include "platform/grid/FrozenColumns.h"

#include "platform/grid/DBGrid.h"
#include "platform/grid/DBGridHeader.h"
#include "platform/grid/DataSetModel.h"

#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <algorithm>

namespace vorta::grid {

// The view is a child of the grid, so the grid owns it and place can use the grid's own
// coordinates. A negative count is taken as zero.
FrozenColumns::FrozenColumns(DBGrid* grid, int count)
    : QTableView(grid), m_grid(grid), m_header(new DBGridHeader(grid)), m_count(std::max(0, count))
{
    setObjectName(grid->objectName() + QStringLiteral("Frozen"));
    // The grid keeps the keyboard: a click here focuses it, and its keys move the shared cursor.
    setFocusPolicy(grid->focusPolicy());
    setFocusProxy(grid);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    // The frozen titles are clicked and sized like the grid's, but stay where they are.
    m_header->setSectionsMovable(false);
    setHorizontalHeader(m_header);
    connect(m_header, &QHeaderView::sectionClicked, this, [this](int section) {
        m_grid->titleClick(m_grid->columnOfSection(section), QApplication::keyboardModifiers());
    });
    // Passes a width dragged here on to the grid. Widths set by sync are not sent back, a size of
    // 0 comes from hiding a section, and equal widths end the exchange between the two headers.
    connect(m_header, &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        if (!m_syncing && size > 0 && m_grid->columnWidth(section) != size)
            m_grid->setColumnWidth(section, size);
    });

    QHeaderView* gridHeader = m_grid->horizontalHeader();
    connect(gridHeader, &QHeaderView::sectionResized, this, &FrozenColumns::scheduleSync);
    connect(gridHeader, &QHeaderView::sectionMoved, this, &FrozenColumns::scheduleSync);
    connect(gridHeader, &QHeaderView::sectionCountChanged, this, &FrozenColumns::scheduleSync);
    connect(m_grid, &DBGrid::editingChanged, this, &FrozenColumns::scheduleSync);
    // Each scroll bar drives the other. A scroll bar signals only when its value really changes,
    // so the exchange stops by itself.
    connect(m_grid->verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(),
            &QScrollBar::setValue);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, m_grid->verticalScrollBar(),
            &QScrollBar::setValue);
    // Whatever repaints the grid's cells or titles repaints the frozen ones over them.
    m_grid->viewport()->installEventFilter(this);
    gridHeader->viewport()->installEventFilter(this);

    // A click, double click or menu over the frozen cells is the grid's.
    connect(this, &QAbstractItemView::pressed, m_grid, &QAbstractItemView::pressed);
    connect(this, &QAbstractItemView::clicked, m_grid, &QAbstractItemView::clicked);
    connect(this, &QAbstractItemView::doubleClicked, m_grid, &QAbstractItemView::doubleClicked);
    connect(this, &QAbstractItemView::activated, m_grid, &QAbstractItemView::activated);
    setContextMenuPolicy(Qt::CustomContextMenu);
    // The point is in this viewport's coordinates, while the grid's handlers expect a point in
    // theirs, so it is mapped through the screen position.
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        if (m_grid->contextMenuPolicy() == Qt::CustomContextMenu)
            emit m_grid->customContextMenuRequested(
                m_grid->viewport()->mapFromGlobal(viewport()->mapToGlobal(pos)));
    });

    m_grid->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    followModel();
}

void FrozenColumns::setCount(int count)
{
    m_count = std::max(0, count);
    sync();
}

// Walks the sections in visual order, and hidden ones do not use up the count. With a count of 2
// and the order 3, 0 (hidden), 1, the result is 3, 1.
QList<int> FrozenColumns::frozenSections() const
{
    QList<int> sections;
    const QHeaderView* header = m_grid->horizontalHeader();
    for (int v = 0; v < header->count() && sections.size() < m_count; ++v) {
        const int logical = header->logicalIndex(v);
        if (!header->isSectionHidden(logical))
            sections << logical;
    }
    return sections;
}

int FrozenColumns::frozenWidth() const
{
    int width = 0;
    for (int section : frozenSections())
        width += m_grid->columnWidth(section);
    return width;
}

void FrozenColumns::followModel()
{
    // Remembered before setModel, which creates a new selection model for the view when the model
    // changes and leaves the old one undeleted.
    QItemSelectionModel* own = selectionModel();
    setModel(m_grid->model());
    QItemSelectionModel* created = selectionModel();
    if (m_grid->selectionModel())
        setSelectionModel(m_grid->selectionModel());
    // Only the grid's selection is used: the one setModel made is not.
    if (created && created != selectionModel() && created->parent() == this)
        created->deleteLater();
    // The parent test spares the grid's selection model, which is what this view already holds on
    // a later call. When setModel was given the same model, own and created are one object,
    // handled above.
    if (own && own != created && own != selectionModel() && own->parent() == this)
        own->deleteLater();
    sync();
}

void FrozenColumns::scheduleSync()
{
    // The first request queues one sync, and further ones are dropped until it runs.
    if (m_syncScheduled)
        return;
    m_syncScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the sync, so that a signal raised during it can queue another one.
            m_syncScheduled = false;
            sync();
        },
        Qt::QueuedConnection);
}

void FrozenColumns::sync()
{
    // With different models the section numbers need not match, so nothing but the geometry is
    // updated.
    if (!model() || model() != m_grid->model()) {
        place();
        return;
    }
    // Marks the moves and width changes below as the view's own, so that the resize handler does
    // not write them to the grid.
    m_syncing = true;
    if (itemDelegate() != m_grid->itemDelegate())
        setItemDelegate(m_grid->itemDelegate());
    setSelectionBehavior(m_grid->selectionBehavior());
    setSelectionMode(m_grid->selectionMode());
    setEditTriggers(m_grid->editTriggers());
    setShowGrid(m_grid->showGrid());
    setGridStyle(m_grid->gridStyle());
    setWordWrap(m_grid->wordWrap());
    setTextElideMode(m_grid->textElideMode());
    setVerticalScrollMode(m_grid->verticalScrollMode());
    setFont(m_grid->font());
    QHeaderView* rows = m_grid->verticalHeader();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(rows->defaultSectionSize());

    const QList<int> frozen = frozenSections();
    // Brings the frozen sections to the front one by one; those before position i are already in
    // place and stay there. From the order 0, 1, 2, 3 with 2, 0 frozen, moving 2 to the front
    // gives 2, 0, 1, 3, and 0 then needs no move.
    for (int i = 0; i < frozen.size(); ++i) {
        const int from = m_header->visualIndex(frozen.at(i));
        if (from != i)
            m_header->moveSection(from, i);
    }
    for (int s = 0; s < m_header->count(); ++s) {
        const bool shown = frozen.contains(s);
        // Shown or hidden first, because a hidden column reports a width of 0 and the comparison
        // below needs the real one.
        setColumnHidden(s, !shown);
        if (shown && columnWidth(s) != m_grid->columnWidth(s))
            setColumnWidth(s, m_grid->columnWidth(s));
    }
    m_syncing = false;
    verticalScrollBar()->setValue(m_grid->verticalScrollBar()->value());
    place();
}

void FrozenColumns::place()
{
    const QRect cells = m_grid->viewport()->geometry();
    const QHeaderView* titles = m_grid->horizontalHeader();
    const bool withTitles = !titles->isHidden();
    const int top = withTitles ? titles->geometry().top() : cells.top();
    // In a narrow grid the frozen view stops at the edge of the cells instead of covering what
    // lies beyond them.
    const int width = std::min(frozenWidth(), cells.width());
    m_header->setVisible(withTitles);
    if (withTitles)
        m_header->setFixedHeight(titles->height());
    // The height runs from the top of the titles to the last pixel row of the cells. With titles
    // at 0 and cells from 24 to 223 it is 223 - 0 + 1 = 224.
    setGeometry(cells.left(), top, width, cells.bottom() - top + 1);
    setVisible(m_count > 0 && width > 0 && model() != nullptr);
    raise();
}

bool FrozenColumns::eventFilter(QObject* watched, QEvent* event)
{
    // Requests a repaint of the matching part here; the event itself still goes on to the grid.
    if (event->type() == QEvent::Paint) {
        if (watched == m_grid->viewport())
            viewport()->update();
        else
            m_header->viewport()->update();
    }
    return QTableView::eventFilter(watched, event);
}

QModelIndex FrozenColumns::checkBoxAt(const QMouseEvent* event) const
{
    if (event->button() != Qt::LeftButton || event->modifiers() != Qt::NoModifier)
        return {};
    const QModelIndex index = indexAt(event->position().toPoint());
    return m_grid->canToggleCheckBox(index) ? index : QModelIndex();
}

void FrozenColumns::mousePressEvent(QMouseEvent* event)
{
    // Found before the base class handles the press, which can change the current cell. The index
    // is persistent, so it follows its row if rows are inserted or removed before the release.
    m_checkPressed = checkBoxAt(event);
    QTableView::mousePressEvent(event);
}

void FrozenColumns::mouseReleaseEvent(QMouseEvent* event)
{
    QTableView::mouseReleaseEvent(event);
    const QModelIndex pressed = m_checkPressed;
    // Cleared before the checks below, so that one press can toggle at most once. Releasing over
    // another cell toggles nothing.
    m_checkPressed = QModelIndex();
    if (!pressed.isValid() || checkBoxAt(event) != pressed)
        return;
    // As in the grid: a data set that refused to leave its row toggles nothing.
    if (const DataSetModel* dataModel = m_grid->dataSetModel();
        dataModel && dataModel->currentRow() != pressed.row())
        return;
    m_grid->toggleCheckBox(pressed);
}

void FrozenColumns::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (const QModelIndex box = checkBoxAt(event); box.isValid()) {
        // Qt delivers the second press of a double click as this event, so it is recorded like a
        // press and the release after it toggles again. The base class is not called, so no
        // doubleClicked signal reaches the grid.
        m_checkPressed = box;
        event->accept();
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}

} // namespace vorta::grid
