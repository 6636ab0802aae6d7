/*
 * Shows a chain of data sets as a tree and keeps the selected node and the data sets' current rows
 * in step, in both directions. Each item carries its level and its record's key, and the list of
 * keys from the top down identifies a node across reloads, when item pointers do not survive. A
 * user's selection runs through currentChanged to navigateTo; a move from outside runs through
 * followDataSet and a queued runFollow to selectCurrent. Both paths share m_navigating, which
 * silences the handlers while the tree itself is at work. A detail data set holds only its
 * master's rows, so the upper levels must stand on the right records before loadChildren reads a
 * node.
 */
#include "platform/tree/DBTreeView.h"

#include <QStandardItemModel>

#include "platform/db/AbstractDataSet.h"
#include "platform/settings/IniFile.h"
#include "platform/widgets/ImageList.h"

namespace vorta::tree {

namespace {

// Marks a data set as moved by the tree itself, so that its signals are not taken for outside
// changes.
class NavigationGuard
{
public:
    // A depth rather than a flag, because guards nest: reloadKeepingState calls navigateTo, the
    // depth goes 0, 1, 2, 1, 0, and the end of the inner guard does not let signals through too
    // early.
    explicit NavigationGuard(int& depth) : m_depth(depth) { ++m_depth; }
    ~NavigationGuard() { --m_depth; }
    NavigationGuard(const NavigationGuard&) = delete;
    NavigationGuard& operator=(const NavigationGuard&) = delete;

private:
    int& m_depth;
};

} // namespace

DBTreeView::DBTreeView(QWidget* parent) : QTreeView(parent), m_model(new QStandardItemModel(this))
{
    setModel(m_model);
    setHeaderHidden(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformRowHeights(true);
    // Nodes opened by setExpanded arrive here as well as those the user opens; expandItem tells
    // them apart by m_navigating.
    connect(this, &QTreeView::expanded, this, &DBTreeView::expandItem);
}

DBTreeView::~DBTreeView() = default;

void DBTreeView::setLevels(const QList<Level>& levels)
{
    // The new list must be in place first: connectLevels takes the data sets from it and reload
    // reads the rows through it.
    m_levels = levels;
    connectLevels();
    reload();
}

void DBTreeView::connectLevels()
{
    // The handlers carry the level number they were connected with. A data set that stays in the
    // chain at another level would otherwise report under its old number too.
    for (const auto& c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    for (int level = 0; level < levelCount(); ++level) {
        db::AbstractDataSet* ds = m_levels.at(level).dataSet;
        if (!ds)
            continue;
        using db::AbstractDataSet;
        // A reset, an insertion or a removal makes the node's children be read again; dataChanged
        // passes false and gets by with new labels while the row count is the same.
        auto rows = [this, level] { dataSetChanged(level, true); };
        m_connections
            << connect(ds, &AbstractDataSet::layoutReset, this, rows)
            << connect(ds, &AbstractDataSet::rowInserted, this, rows)
            << connect(ds, &AbstractDataSet::rowRemoved, this, rows)
            << connect(ds, &AbstractDataSet::dataChanged, this,
                       [this, level] { dataSetChanged(level, false); })
            << connect(ds, &AbstractDataSet::currentRowChanged, this,
                       [this, level] { followDataSet(level); });
    }
}

// The tree follows a data set that was moved from outside (a locate). A move of an upper level
// also moves the levels below it (they reopen on their master's row): the follow runs once the
// moves are over, from the uppermost level that moved, unless the selection already stands on
// that level's record.
void DBTreeView::followDataSet(int level)
{
    if (m_navigating > 0)
        return;
    // A level of -1 means that no follow is queued. If levels 2, 0 and 1 report in turn,
    // m_followLevel goes 2, 0, 0 and a single runFollow starts from level 0.
    const bool scheduled = m_followLevel >= 0;
    m_followLevel = scheduled ? std::min(m_followLevel, level) : level;
    if (!scheduled)
        QMetaObject::invokeMethod(this, &DBTreeView::runFollow, Qt::QueuedConnection);
}

void DBTreeView::runFollow()
{
    // Taken and reset before any return, so that the next move can queue a follow again. The level
    // is checked afresh because the chain may have been replaced while the call was waiting.
    const int level = m_followLevel;
    m_followLevel = -1;
    if (level < 0 || level >= levelCount() || m_navigating > 0)
        return;
    const db::AbstractDataSet* ds = m_levels.at(level).dataSet;
    if (!ds || ds->isEditing() || !ds->isOpen() || ds->currentRow() < 0)
        return;
    // The selection may be deeper than the level that moved. With three keys selected and level 1
    // moved, only the second key is compared, and a match leaves the deeper selection alone.
    // Without a selection the path is empty and the follow goes ahead.
    const QVariantList selected = keyPath(itemOf(currentIndex()));
    if (selected.size() > level && selected.at(level) == rowKey(*ds, ds->currentRow()))
        return;
    selectCurrent(level);
}

void DBTreeView::reload()
{
    if (m_levels.isEmpty()) {
        m_model->clear();
        return;
    }
    reloadKeepingState(m_model->invisibleRootItem(), 0);
}

QVariantList DBTreeView::keyPath(const QStandardItem* item) const
{
    // Built from the item upwards, so keys are prepended to read from the top level down. The
    // result is empty for null and for the root item.
    QVariantList path;
    for (; item && item != m_model->invisibleRootItem(); item = item->parent())
        path.prepend(item->data(KeyRole));
    return path;
}

QStandardItem* DBTreeView::itemAt(const QVariantList& path) const
{
    // Goes down one level per key. A node whose children are not loaded ends the search, as does a
    // key that is gone; an empty path stays at the root and gives null.
    QStandardItem* item = m_model->invisibleRootItem();
    for (const QVariant& key : path) {
        if (!childrenLoaded(item))
            return nullptr;
        QStandardItem* found = nullptr;
        for (int r = 0; r < item->rowCount() && !found; ++r) {
            if (item->child(r)->data(KeyRole) == key)
                found = item->child(r);
        }
        if (!found)
            return nullptr;
        item = found;
    }
    return item == m_model->invisibleRootItem() ? nullptr : item;
}

// Reads a node's children again; the nodes that were open below it open again and the
// selection stays on the same record, so that a refresh does not fold the tree up.
void DBTreeView::reloadKeepingState(QStandardItem* parent, int level)
{
    // Under the guard, nodes reopen without asking the expand filter, and setting the current
    // index neither moves data sets nor emits nodeSelected.
    NavigationGuard guard(m_navigating);
    // Open nodes are noted as key paths because their items are about to be deleted. Only open
    // nodes are searched further, so one that is open beneath a closed node is not noted.
    QList<QVariantList> expanded;
    QList<QStandardItem*> pending{parent};
    while (!pending.isEmpty()) {
        QStandardItem* item = pending.takeFirst();
        if (!childrenLoaded(item))
            continue;
        for (int r = 0; r < item->rowCount(); ++r) {
            QStandardItem* child = item->child(r);
            if (isExpanded(child->index())) {
                expanded << keyPath(child);
                pending << child;
            }
        }
    }
    // Has to be read before the rows go, since removing them also changes the view's current
    // index.
    const QVariantList current = keyPath(itemOf(currentIndex()));

    if (parent == m_model->invisibleRootItem()) {
        // Clearing makes a new root item.
        m_model->clear();
        parent = m_model->invisibleRootItem();
    }
    loadChildren(parent, level);

    // Shorter paths first: expanding a node is what loads its children, so the path 7 must be
    // opened before the path 7, 12 can be found.
    std::sort(expanded.begin(), expanded.end(),
              [](const QVariantList& a, const QVariantList& b) { return a.size() < b.size(); });
    for (const QVariantList& path : std::as_const(expanded)) {
        if (QStandardItem* item = itemAt(path))
            setExpanded(item->index(), true);
    }
    // currentChanged does nothing under the guard, so the data sets are moved explicitly. If the
    // record no longer exists, no node is selected here.
    if (QStandardItem* item = itemAt(current)) {
        setCurrentIndex(item->index());
        navigateTo(item);
    }
}

QVariant DBTreeView::rowKey(const db::AbstractDataSet& dataSet, int row) const
{
    // Without the key field the row number serves as key, and navigateTo then turns it back into a
    // row.
    const int key = dataSet.fieldIndex(m_keyField);
    return key >= 0 ? dataSet.value(row, key) : QVariant(row);
}

QString DBTreeView::rowLabel(int level, const db::AbstractDataSet& dataSet, int row) const
{
    return m_levels.at(level).label.expand([&](const QString& name) -> std::optional<QString> {
        const int field = dataSet.fieldIndex(name);
        // An unknown field gives nullopt rather than an empty text, which lets the template tell a
        // missing field from a blank value.
        if (field < 0)
            return std::nullopt;
        return dataSet.displayText(row, field);
    });
}

int DBTreeView::rowImage(int level, const db::AbstractDataSet& dataSet, int row) const
{
    if (m_imageHook) {
        // Zero is a valid image number; only a negative answer falls back to the level's image.
        const int image = m_imageHook(level, dataSet, row);
        if (image >= 0)
            return image;
    }
    return m_levels.at(level).image;
}

bool DBTreeView::childrenLoaded(const QStandardItem* item) const
{
    // A node that has not been read holds exactly one child, marked as placeholder. A node without
    // children counts as loaded, so it is not read again each time it is opened.
    return !(item->rowCount() == 1 && item->child(0)->data(PlaceholderRole).toBool());
}

// Fills a node with the rows its level's data set holds now, which must be the node's children.
void DBTreeView::loadChildren(QStandardItem* parent, int level)
{
    // This also removes the placeholder, so the node counts as loaded from here on, even if the
    // level has no open data set and it stays empty.
    parent->removeRows(0, parent->rowCount());
    if (level >= levelCount())
        return;
    const db::AbstractDataSet* ds = m_levels.at(level).dataSet;
    if (!ds || !ds->isOpen())
        return;
    // Only nodes that can have a level below get a placeholder, which is what makes the view offer
    // to expand them.
    const bool deeper = level + 1 < levelCount() && m_levels.at(level + 1).dataSet;
    QList<QStandardItem*> items;
    items.reserve(ds->recordCount());
    // Child number r is made from data set row r; dataSetChanged relies on this order when it
    // relabels children in place.
    for (int row = 0; row < ds->recordCount(); ++row) {
        auto* item = new QStandardItem(rowLabel(level, *ds, row));
        item->setEditable(false);
        item->setData(level, LevelRole);
        item->setData(rowKey(*ds, row), KeyRole);
        const int image = rowImage(level, *ds, row);
        item->setData(image, ImageRole);
        if (image >= 0)
            item->setIcon(widgets::ImageList::icon(image));
        if (deeper) {
            // Children are read when the node is first opened.
            auto* placeholder = new QStandardItem;
            placeholder->setData(true, PlaceholderRole);
            item->appendRow(placeholder);
        }
        items << item;
    }
    for (QStandardItem* item : std::as_const(items))
        parent->appendRow(item);
}

QStandardItem* DBTreeView::itemOf(const QModelIndex& index) const
{
    return index.isValid() ? m_model->itemFromIndex(index) : nullptr;
}

// Moves the data sets of every level of the item's path to the path's records.
bool DBTreeView::navigateTo(QStandardItem* item)
{
    // The path runs from the top level down, because moving a master reopens the details below it:
    // a detail moved first would lose its row again. A failure stops at that level, with the
    // levels above already moved.
    QList<QStandardItem*> path;
    for (QStandardItem* i = item; i && i != m_model->invisibleRootItem(); i = i->parent())
        path.prepend(i);
    NavigationGuard guard(m_navigating);
    for (QStandardItem* node : std::as_const(path)) {
        const int level = node->data(LevelRole).toInt();
        db::AbstractDataSet* ds = m_levels.value(level).dataSet;
        if (!ds || !ds->isOpen())
            return false;
        const QVariant key = node->data(KeyRole);
        const int row = ds->currentRow();
        // A data set that already stands on the record is left alone, so its details are not
        // reopened for nothing.
        if (row >= 0 && rowKey(*ds, row) == key)
            continue;
        try {
            // Without the key field the key is the row number that rowKey stored, so it is used as
            // a row.
            const bool found = ds->fieldIndex(m_keyField) >= 0 ? ds->locate(m_keyField, key)
                                                               : ds->setCurrentRow(key.toInt());
            if (!found)
                return false;
        } catch (const std::exception&) {
            // A row being edited that cannot be posted keeps the data set where it is.
            return false;
        }
    }
    return true;
}

void DBTreeView::expandItem(const QModelIndex& index)
{
    // Expansions made under a guard skip the filter. After a refusal the placeholder stays, so the
    // next attempt asks again.
    if (m_navigating == 0 && m_expandFilter && !m_expandFilter(index)) {
        collapse(index);
        return;
    }
    QStandardItem* item = itemOf(index);
    // Children that were read before are kept when a node is closed and opened again.
    if (!item || childrenLoaded(item))
        return;
    const int level = item->data(LevelRole).toInt();
    emit nodeExpanding(level);
    // Opening a node does not select it. With A selected and B opened, the data sets move to B so
    // that the next level holds B's rows, these are read, and the data sets go back to A. If the
    // move to B fails, B keeps its placeholder and can be tried again.
    QStandardItem* selected = itemOf(currentIndex());
    if (navigateTo(item)) {
        NavigationGuard guard(m_navigating);
        loadChildren(item, level + 1);
    }
    // The data sets return to the selected node's records.
    if (selected && selected != item)
        navigateTo(selected);
}

void DBTreeView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTreeView::currentChanged(current, previous);
    // Selections set by reloadKeepingState and selectCurrent end here, since those methods see to
    // the data sets themselves.
    if (m_navigating > 0)
        return;
    QStandardItem* item = itemOf(current);
    if (!item)
        return;
    // The data sets are moved before the signal, so its receivers read them after the move.
    navigateTo(item);
    emit nodeSelected(item->data(LevelRole).toInt());
}

QStandardItem* DBTreeView::chainItem(int level) const
{
    // Matches each level's current key among the children of the node found above. It loads
    // nothing, unlike selectCurrent, and gives null as soon as a level is closed, has no current
    // row or is not shown.
    QStandardItem* item = m_model->invisibleRootItem();
    for (int l = 0; l <= level && l < levelCount(); ++l) {
        const db::AbstractDataSet* ds = m_levels.at(l).dataSet;
        if (!ds || !ds->isOpen() || ds->currentRow() < 0 || !childrenLoaded(item))
            return nullptr;
        const QVariant key = rowKey(*ds, ds->currentRow());
        QStandardItem* found = nullptr;
        for (int r = 0; r < item->rowCount() && !found; ++r) {
            if (item->child(r)->data(KeyRole) == key)
                found = item->child(r);
        }
        if (!found)
            return nullptr;
        item = found;
    }
    return item;
}

void DBTreeView::dataSetChanged(int level, bool rowsChanged)
{
    if (m_navigating > 0)
        return;
    // Below the top, the data set's rows belong to its master's current record, so only that node
    // is refreshed. If that node is not loaded there is nothing to update; it reads the rows when
    // opened.
    QStandardItem* parent = level == 0 ? m_model->invisibleRootItem() : chainItem(level - 1);
    if (!parent || !childrenLoaded(parent))
        return;
    const db::AbstractDataSet* ds = m_levels.at(level).dataSet;
    if (!ds)
        return;
    // A closed data set counts as zero rows: with five children shown, 5 differs from 0 and the
    // reload empties the node.
    if (rowsChanged || parent->rowCount() != (ds->isOpen() ? ds->recordCount() : 0)) {
        reloadKeepingState(parent, level);
        return;
    }
    // With the count unchanged the items are kept, and with them the selection and the open nodes.
    for (int row = 0; row < parent->rowCount(); ++row) {
        QStandardItem* child = parent->child(row);
        child->setText(rowLabel(level, *ds, row));
        child->setData(rowKey(*ds, row), KeyRole);
    }
}

void DBTreeView::selectCurrent(int maxLevel)
{
    // Any negative maxLevel means the whole chain and a larger one is cut to it: with three
    // levels, -1 and 5 both give 2, while 1 stays 1.
    const int last = maxLevel < 0 ? levelCount() - 1 : std::min(maxLevel, levelCount() - 1);
    QStandardItem* deepest = nullptr;
    {
        // The guard covers loading, expanding and selecting but ends before nodeSelected is
        // emitted, so data set moves made by the signal's receivers are noticed again.
        NavigationGuard guard(m_navigating);
        QStandardItem* item = m_model->invisibleRootItem();
        for (int level = 0; level <= last; ++level) {
            const db::AbstractDataSet* ds = m_levels.at(level).dataSet;
            if (!ds || !ds->isOpen() || ds->currentRow() < 0)
                break;
            // The data sets stand on the chain's records, so each level holds the children.
            if (!childrenLoaded(item) || (level > 0 && item->rowCount() == 0))
                loadChildren(item, level);
            const QVariant key = rowKey(*ds, ds->currentRow());
            QStandardItem* found = nullptr;
            for (int r = 0; r < item->rowCount() && !found; ++r) {
                if (item->child(r)->data(KeyRole) == key)
                    found = item->child(r);
            }
            // The search ends at the deepest record that has a node, and that node is selected.
            if (!found)
                break;
            // A parent is opened only once the child is found in it; the deepest node itself is
            // not opened.
            if (item != m_model->invisibleRootItem())
                setExpanded(item->index(), true);
            deepest = found;
            item = found;
        }
        if (deepest)
            setCurrentIndex(deepest->index());
    }
    // currentChanged was silenced by the guard, so the signal is sent from here.
    if (deepest)
        emit nodeSelected(deepest->data(LevelRole).toInt());
}

int DBTreeView::currentLevel() const
{
    const QStandardItem* item = itemOf(currentIndex());
    return item ? item->data(LevelRole).toInt() : -1;
}

db::AbstractDataSet* DBTreeView::currentDataSet() const
{
    // Without a selection the level is -1 and becomes 0; with an empty chain even 0 is out of
    // range and the result is null.
    const int level = std::max(0, currentLevel());
    return level < levelCount() ? m_levels.at(level).dataSet.data() : nullptr;
}

bool DBTreeView::hasOpenDataSet() const
{
    const db::AbstractDataSet* ds = currentDataSet();
    return ds && ds->isOpen();
}

int DBTreeView::currentImage() const
{
    const QStandardItem* item = itemOf(currentIndex());
    return item ? item->data(ImageRole).toInt() : -1;
}

widgets::LocateTarget DBTreeView::locateTarget()
{
    widgets::LocateTarget target;
    // The search function below keeps this guarded pointer, which turns null if the data set is
    // destroyed while the target is still in use.
    QPointer<db::AbstractDataSet> ds = currentDataSet();
    if (!ds)
        return target;
    for (const db::Field* field : ds->fields()) {
        if (field->isVisible() && !field->isBlob())
            target.fields.append({field->name(), field->label()});
    }
    // A data set was found, so the chain has at least this level. The first field of its label is
    // offered as the one to search.
    const QStringList labelFields = m_levels.at(std::max(0, currentLevel())).label.fieldNames();
    if (!labelFields.isEmpty())
        target.currentField = labelFields.first();
    target.locate = [ds](const QString& fieldName, const QString& value,
                         const widgets::LocateOptions& options) {
        if (!ds || !ds->isOpen())
            return false;
        const int field = ds->fieldIndex(fieldName);
        if (field < 0)
            return false;
        // Each search starts at the first row and compares displayed texts, not stored values; the
        // first match becomes the current row.
        for (int row = 0; row < ds->recordCount(); ++row) {
            if (options.matches(ds->displayText(row, field), value))
                return ds->setCurrentRow(row);
        }
        return false;
    };
    return target;
}

QString DBTreeView::layoutKey(const char* property) const
{
    // A tree named Orders stores its font under Orders.Font, an unnamed one under Tree.Font, so
    // trees that share a section need names of their own.
    const QString tree = objectName().isEmpty() ? QStringLiteral("Tree") : objectName();
    return tree + u'.' + QString::fromLatin1(property);
}

// "<tree>.Font=<font>" and "<tree>.Color=#rrggbb"; an empty value keeps the style's.
void DBTreeView::saveLayout(settings::IniFile& file, const QString& section) const
{
    // Only what was set on the tree itself is kept: an inherited look follows the desktop.
    file.setValue(section, layoutKey("Font"),
                  testAttribute(Qt::WA_SetFont) ? font().toString() : QString());
    // The name is written as #rrggbb, without alpha, a form that restoreLayout accepts.
    file.setValue(section, layoutKey("Color"),
                  testAttribute(Qt::WA_SetPalette) ? palette().color(QPalette::Base).name()
                                                   : QString());
}

bool DBTreeView::restoreLayout(const settings::IniFile& file, const QString& section)
{
    // Font and colour are restored independently: an empty or unreadable value leaves that part as
    // it is, and the result is true if at least one was applied.
    bool any = false;
    const QString fontText = file.value(section, layoutKey("Font"));
    QFont restored;
    if (!fontText.isEmpty() && restored.fromString(fontText)) {
        setFont(restored);
        any = true;
    }
    const QString colorText = file.value(section, layoutKey("Color")).trimmed();
    if (QColor::isValidColorName(colorText)) {
        // Starts from the current palette so that only the background role changes.
        QPalette changed = palette();
        changed.setColor(QPalette::Base, QColor::fromString(colorText));
        setPalette(changed);
        any = true;
    }
    return any;
}

} // namespace vorta::tree
