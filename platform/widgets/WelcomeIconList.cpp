/*
 * Shows launcher items as large icons and remembers in each entry which launcher list and position
 * it came from. Filling copies the items of an outlook bar into entries; a double click or Enter
 * goes through activateRow, which reads the two stored values back and emits them. The row in this
 * list and the item number differ once there is more than one page, so the stored number is the
 * one reported.
 */
#include "platform/widgets/WelcomeIconList.h"

#include "platform/widgets/OutlookBar.h"

#include <QKeyEvent>

namespace vorta::widgets {

namespace {

// Roles above Qt::UserRole do not collide with those Qt itself uses for text, icon or tooltip.
constexpr int kListRole = Qt::UserRole + 1;
constexpr int kItemRole = Qt::UserRole + 2;

} // namespace

WelcomeIconList::WelcomeIconList(QWidget* parent) : QListWidget(parent)
{
    setObjectName(QStringLiteral("ModuleList"));
    setViewMode(QListView::IconMode);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setWrapping(true);
    setWordWrap(true);
    setIconSize(QSize(48, 48));
    setGridSize(QSize(136, 104));
    setSpacing(6);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(false);
    connect(this, &QListWidget::doubleClicked, this,
            [this](const QModelIndex& index) { activateRow(index.row()); });
}

void WelcomeIconList::addModule(const QIcon& icon, const QString& caption, const QString& listName,
                                int item)
{
    // Passing the list as parent appends the entry and makes the list its owner.
    auto* entry = new QListWidgetItem(icon, caption, this);
    entry->setData(kListRole, listName);
    entry->setData(kItemRole, item);
    entry->setToolTip(caption);
    entry->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
    entry->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
}

void WelcomeIconList::fillFrom(const OutlookBar& bar)
{
    // Starts empty, so filling again does not double the entries.
    clear();
    for (int page = 0; page < bar.pageCount(); ++page) {
        for (int item = 0; item < bar.itemCount(page); ++item)
            addModule(bar.itemIcon(page, item), bar.itemCaption(page, item), bar.listName(page),
                      item);
    }
}

QString WelcomeIconList::listNameAt(int row) const
{
    const QListWidgetItem* entry = item(row);
    return entry ? entry->data(kListRole).toString() : QString();
}

int WelcomeIconList::itemIndexAt(int row) const
{
    // item gives null for a row outside the list, which becomes -1 here and an empty name in
    // listNameAt.
    const QListWidgetItem* entry = item(row);
    return entry ? entry->data(kItemRole).toInt() : -1;
}

void WelcomeIconList::activateRow(int row)
{
    // Enter with no current row arrives as -1 and reports nothing.
    if (row < 0 || row >= count())
        return;
    emit moduleActivated(listNameAt(row), itemIndexAt(row));
}

void WelcomeIconList::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        activateRow(currentRow());
        // Returns before the base class sees the key, so Enter has this one effect.
        return;
    }
    QListWidget::keyPressEvent(event);
}

} // namespace vorta::widgets
