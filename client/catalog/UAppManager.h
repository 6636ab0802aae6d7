#pragma once

#include "client/shell/USlaveForm.h"

#include <QList>
#include <QString>
#include <functional>

class QAction;
class QLabel;
class QLineEdit;
class QSplitter;
class QToolButton;

namespace vorta::db {
class AbstractDataSet;
class DataSet;
class DataSetsContainer;
class MemoryDataSet;
} // namespace vorta::db
namespace vorta::grid {
class DBGrid;
class DataSetModel;
} // namespace vorta::grid
namespace vorta::tree {
class DBTreeView;
}

// The list manager: depots, customer groups and customers with their discounts, the sections'
// discount categories, supply-term categories and exchange rates, in one tree over the five
// lists with a grid of the selected level's records; records are edited in the record dialog.
class TAppManager : public TSlaveForm
{
    Q_OBJECT
public:
    explicit TAppManager(QWidget* Owner = nullptr,
                         const TModuleContext& Context = TModuleContext::Current());
    ~TAppManager() override;

    // Registers the record-dialog pages of this module (depots, customer groups, customers with
    // their discounts, categories, exchange rates, goods sections); called at start-up.
    static void RegisterRecordPages();

    // The current list, 0 to 4, or -1 before any was chosen.
    int CurrentList() const { return m_currentList; }
    // Moves ConstList to the list with this key, which switches the module to it.
    Q_INVOKABLE void LocateListKind(int Key);
    // Opens the data sets of list n after closing the current list's.
    void SwitchList(int List);
    // Re-evaluates the actions' show and enable rules.
    void AppManagerActionsUpdate();
    void AppManagerDataSetEvent(vorta::db::AbstractDataSet& DataSet, int Event);
    // The data set of the selected node's level, or null on level 0 or without a node.
    vorta::db::AbstractDataSet* SelectedDataSet() const;

    void EditExecute();
    void DeleteExecute();
    void NewExecute(QAction* Action);

    vorta::db::MemoryDataSet* ConstList = nullptr;
    vorta::db::MemoryDataSet* ExchangeList = nullptr;
    vorta::db::DataSet* Depot = nullptr;
    vorta::db::DataSet* CustomerL1 = nullptr;
    vorta::db::DataSet* Customer = nullptr;
    vorta::db::DataSet* CommodityL0SQL = nullptr;
    vorta::db::DataSet* DiscountCustomer = nullptr;
    vorta::db::DataSet* ComodityL0Master = nullptr;
    vorta::db::DataSet* DiscountCategory = nullptr;
    vorta::db::DataSet* SupplyCategory = nullptr;
    vorta::db::DataSet* Exchange = nullptr;
    vorta::db::DataSetsContainer* AppManagerContainer = nullptr;

    vorta::tree::DBTreeView* AppManTree = nullptr;
    QLineEdit* ManegerPath = nullptr;
    QLabel* PathImage = nullptr;
    vorta::grid::DBGrid* AppManGrid = nullptr;
    vorta::grid::DataSetModel* AppManGridModel = nullptr;
    QSplitter* TreeSplitter = nullptr;
    QToolButton* NewButton = nullptr;

    QAction* Edit = nullptr;
    QAction* Delete = nullptr;
    QAction* NewDepot = nullptr;
    QAction* NewCustomerL1 = nullptr;
    QAction* NewCustomer = nullptr;
    QAction* NewDiscountCategory = nullptr;
    QAction* NewSupplyCategory = nullptr;
    QAction* NewExchange = nullptr;
    QList<QAction*> NavActions; // first, prior, next, last, refresh

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void UpdateActions() override;

private:
    void CreateDataSets();
    void CreateControls();
    void CreateActions();
    void CreateSettings();
    void AppManTreeNodeSelected(int Level);
    QList<vorta::db::AbstractDataSet*> ListDataSets(int List) const;
    void ShowGridOf(vorta::db::AbstractDataSet* DataSet);
    bool IsEditableNode() const;
    void RunGuarded(const std::function<void()>& Body);
    // Gives the grid the chosen height within the splitter's size of the moment.
    void ApplyGridHeight();

    int m_currentList = -1;
    bool m_switching = false;
    int m_gridHeight = 0; // the grid height the user chose, restored or dragged
};
