#pragma once

#include "client/shell/USlaveForm.h"

#include <QColor>
#include <QStringList>
#include <QVariant>
#include <functional>

class QAction;
class QLabel;
class QLineEdit;
class QSplitter;

namespace vorta::db {
class AbstractDataSet;
class DataSet;
class DataSetsContainer;
class Error;
enum class PostErrorAction;
} // namespace vorta::db
namespace vorta::grid {
class DBGrid;
struct CellParams;
} // namespace vorta::grid
namespace vorta::tree {
class DBTreeView;
}

// "Инвентаризация": depots, their stock-taking documents and the catalogue down to the commodity
// headers in a tree; for the items of the selected header the counted quantities of each colour
// mark beside the stock the depot should hold on the document's date.
class TInventoryForm : public TSlaveForm
{
    Q_OBJECT
public:
    explicit TInventoryForm(QWidget* Owner = nullptr,
                            const TModuleContext& Context = TModuleContext::Current());
    ~TInventoryForm() override;

    // Registers the record-dialog page of the stock-taking document; called at start-up.
    static void RegisterRecordPages();

    void ActivateHook() override;
    void UpdateActions() override;

    void NewExecute();
    void EditExecute();
    void DeleteExecute();
    void SaveExecute();
    void CancelExecute();
    void SearchExecute();
    // Moves the tree to the item's commodity header (under the selected stock-taking document)
    // and the count grid to the item; a key the catalogue does not have does nothing.
    void JumpInDetails(int Key);

    // The colour of a count row: counted total against the stock it should be (either may be
    // null); invalid for no colour.
    static QColor CountColor(const QVariant& Exist, const QVariant& Depot);
    // The counts of one commodity header (parameters IDCommodity, IDDepot, IDDate,
    // IDInventoryList) and the same for one item (OLD_SLAVEID) after a post.
    static QString CountSelectSql();
    static QString CountRefreshSql();

    // The item to find in the counts once the tree reaches its header (-1: none).
    int PendingKey() const { return m_pendingKey; }

    vorta::db::DataSet* DepotInv = nullptr;
    vorta::db::DataSet* InventoryList = nullptr;
    vorta::db::DataSet* CommodityL0Inv = nullptr;
    vorta::db::DataSet* CommodityL1Inv = nullptr;
    vorta::db::DataSet* CommodityL2Inv = nullptr;
    vorta::db::DataSet* CommodityInv = nullptr;
    vorta::db::DataSet* InventoryData = nullptr;
    vorta::db::DataSet* SearchByIDKey = nullptr;
    vorta::db::DataSetsContainer* InventoryContainer = nullptr;

    vorta::tree::DBTreeView* fcDBTreeInv = nullptr;
    QLineEdit* InventoryPath = nullptr;
    QLabel* PathImage = nullptr;
    vorta::grid::DBGrid* InventoryGrid = nullptr;
    QSplitter* PanelLeft = nullptr;

    QAction* New = nullptr;
    QAction* Edit = nullptr;
    QAction* Delete = nullptr;
    QAction* Save = nullptr;
    QAction* Cancel = nullptr;
    QAction* Search = nullptr;
    QAction* NavFirst = nullptr;
    QAction* NavPrior = nullptr;
    QAction* NavNext = nullptr;
    QAction* NavLast = nullptr;
    QAction* NavRefresh = nullptr;

private:
    void CreateDataSets();
    void CreateControls();
    void CreateActions();
    void CreateSettings();
    void InventoryDataSetEvent(vorta::db::AbstractDataSet& DataSet, int Event);
    void InventoryDataBeforeEdit();
    void InventoryDataBeforePost();
    vorta::db::PostErrorAction InventoryDataPostError(const vorta::db::Error& E);
    void TakeCountedRow();
    void PostPendingCount();
    void fcDBTreeInvNodeSelected(int Level);
    void CountCellParams(const QModelIndex& Index, vorta::grid::CellParams& Params) const;
    bool DocumentSelected() const;
    void RunGuarded(const std::function<void()>& Body);

    int m_pendingKey = -1;
    // The counts the last post found empty (and wrote as 0).
    QStringList m_blankCounts;
};
