#pragma once

#include "client/shell/UModuleContext.h"

#include <QList>
#include <QWidget>
#include <functional>

class QAction;

namespace vorta::db {
class AbstractDataSet;
class DataSet;
} // namespace vorta::db
namespace vorta::grid {
class DBGrid;
}

// What a document window sees of the catalogue panel it embeds. The catalogue module registers
// the panel's class at start-up, so that windows of other modules create one without including
// that module (modules never include each other).
class TCatalogPanel : public QWidget
{
    Q_OBJECT
public:
    using Factory = std::function<TCatalogPanel*(QWidget* Owner, const QString& SettingsSection,
                                                 const TModuleContext& Context)>;
    static void RegisterPanel(Factory Create);
    // A new panel, or null when no catalogue module is registered.
    static TCatalogPanel* Create(QWidget* Owner, const QString& SettingsSection,
                                 const TModuleContext& Context);

    explicit TCatalogPanel(QWidget* Owner) : QWidget(Owner) {}

    // 0 editing, 1 order, 2 remainder, 3 sale.
    virtual void SetCatalogMode(int Mode) = 0;
    virtual void SetGridEditing(bool On) = 0;
    virtual void JumpInDetails(int Key) = 0;
    virtual vorta::db::DataSet* CurrentDetails() const = 0;
    virtual vorta::db::DataSet* DetailsOfMode(int Mode) const = 0;
    virtual vorta::grid::DBGrid* GridOfMode(int Mode) const = 0;
    // The four level data sets, top down.
    virtual QList<vorta::db::AbstractDataSet*> LevelDataSets() const = 0;
    virtual void CatalogActionsUpdate() = 0;
    // Shows the opened levels in the tree, on the first node.
    virtual void ShowTree() = 0;
    // The panel's own settings (shortcuts, tree width) in its section.
    virtual void RestorePanelSettings() = 0;
    virtual void SavePanelSettings() = 0;
    // The catalogue's search command, for the host's tool bar.
    virtual QAction* QuickSearchAction() const = 0;
};
