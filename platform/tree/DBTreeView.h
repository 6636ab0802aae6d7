#pragma once

#include <functional>

#include <QList>
#include <QPointer>
#include <QTreeView>

#include "platform/tree/LabelTemplate.h"
#include "platform/widgets/LocateTarget.h"

class QStandardItem;
class QStandardItemModel;

namespace vorta::db {
class AbstractDataSet;
}
namespace vorta::settings {
class IniFile;
}

namespace vorta::tree {

// A data-aware tree over a chain of data sets, one per level, each a detail of the one above:
// a node per record, labelled from a template and drawn with its level's image. Expanding a node
// reads its children from the next level; selecting a node moves every data set of its path to
// the node's records.
class DBTreeView : public QTreeView
{
    Q_OBJECT
public:
    struct Level
    {
        QPointer<db::AbstractDataSet> dataSet;
        LabelTemplate label{QStringLiteral("TEXT")};
        int image = -1; // number in the shared image list, -1 for none
    };
    // The image of one record (the level's data set is on that record's row); -1 keeps the
    // level's image.
    using ImageHook = std::function<int(int level, const db::AbstractDataSet& dataSet, int row)>;
    // Asked when the user opens a node: false closes it again before its children are read.
    // Nodes the tree opens itself (selectCurrent, a reload) are not asked.
    using ExpandFilter = std::function<bool(const QModelIndex& node)>;

    // Roles of the tree's items.
    enum Role { LevelRole = Qt::UserRole + 1, KeyRole, ImageRole, PlaceholderRole };

    explicit DBTreeView(QWidget* parent = nullptr);
    ~DBTreeView() override;

    void setLevels(const QList<Level>& levels);
    QList<Level> levels() const { return m_levels; }
    int levelCount() const { return int(m_levels.size()); }
    void setImageHook(ImageHook hook) { m_imageHook = std::move(hook); }
    void setExpandFilter(ExpandFilter filter) { m_expandFilter = std::move(filter); }
    // The key field that identifies a record of every level ("IDKEY").
    void setKeyField(const QString& field) { m_keyField = field; }

    // Reads the top level again; open nodes close.
    void reload();
    // Selects the node of the data sets' current records, down to maxLevel or as deep as they go.
    void selectCurrent(int maxLevel = -1);

    QStandardItemModel* treeModel() const { return m_model; }
    // Level of the selected node, or -1.
    int currentLevel() const;
    // The data set of the selected node's level (the top level's when nothing is selected).
    db::AbstractDataSet* currentDataSet() const;
    bool hasOpenDataSet() const;
    // The image number of the selected node, or -1.
    int currentImage() const;
    // What the locate dialog searches: the fields of the current level's data set.
    widgets::LocateTarget locateTarget();

    // The font and background colour the user gave the tree, in a settings section under keys
    // named after the tree's object name; what was never set stays the style's.
    void saveLayout(settings::IniFile& file, const QString& section) const;
    bool restoreLayout(const settings::IniFile& file, const QString& section);

signals:
    void nodeSelected(int level);
    void nodeExpanding(int level);

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    void loadChildren(QStandardItem* parent, int level);
    void expandItem(const QModelIndex& index);
    bool navigateTo(QStandardItem* item);
    QVariant rowKey(const db::AbstractDataSet& dataSet, int row) const;
    QString rowLabel(int level, const db::AbstractDataSet& dataSet, int row) const;
    int rowImage(int level, const db::AbstractDataSet& dataSet, int row) const;
    void dataSetChanged(int level, bool rowsChanged);
    void followDataSet(int level);
    void runFollow();
    // The node of the current records of levels 0..level (loaded nodes only), or null.
    QStandardItem* chainItem(int level) const;
    bool childrenLoaded(const QStandardItem* item) const;
    QStandardItem* itemOf(const QModelIndex& index) const;
    void reloadKeepingState(QStandardItem* parent, int level);
    // Keys of the records from the top level down to an item, and the item of such keys.
    QVariantList keyPath(const QStandardItem* item) const;
    QStandardItem* itemAt(const QVariantList& path) const;
    void connectLevels();
    QString layoutKey(const char* property) const;

    QStandardItemModel* m_model;
    QList<Level> m_levels;
    ImageHook m_imageHook;
    ExpandFilter m_expandFilter;
    QString m_keyField = QStringLiteral("IDKEY");
    QList<QMetaObject::Connection> m_connections;
    int m_navigating = 0;
    int m_followLevel = -1;
};

} // namespace vorta::tree
