#pragma once

#include "client/shell/UCatalogPanel.h"
#include "client/shell/UModuleContext.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <functional>

class QAction;
class QLabel;
class QLineEdit;
class QSplitter;
struct TMacroRunResult;

namespace vorta::db {
class AbstractDataSet;
class DataSet;
class DataSetsContainer;
} // namespace vorta::db
namespace vorta::grid {
class DBGrid;
class DataSetModel;
struct CellParams;
} // namespace vorta::grid
namespace vorta::settings {
class PropStorage;
}
namespace vorta::tree {
class DBTreeView;
}

// The commodity catalogue panel that every window dealing with goods embeds: the tree of
// sections, groups, subgroups and commodity headers on the left, the items of the selected
// header on the right in one of four modes (0 editing, 1 order, 2 remainder, 3 sale), and the
// commands that maintain the catalogue. The host configures it (mode, parameters of the mode's
// data set, settings section) and opens the four level data sets.
class TCatalogFrame : public TCatalogPanel
{
    Q_OBJECT
public:
    // The panel keeps its shortcuts and tree width in the host's chosen settings section.
    // Context: the modules the panel works with (its host's).
    TCatalogFrame(QWidget* Owner, const QString& SettingsSection,
                  const TModuleContext& Context = TModuleContext::Current());
    ~TCatalogFrame() override;

    // Makes the mode's data set and grid current, hides the maintenance commands outside mode 0.
    void SetCatalogMode(int Mode) override;
    int CatalogMode() const { return m_mode; }
    // On: items are edited in the grid and each post commits; off: in the record dialog.
    void SetGridEditing(bool On) override;
    bool GridEditing() const { return m_gridEditing; }
    // The view currency of the editing mode's prices; refreshes the items when open.
    void SetViewCurrency(const QString& Code);
    QString ViewCurrency() const;
    // Moves the tree and the grid to an item; the key stays pending until a header is selected.
    void JumpInDetails(int Key) override;
    // Price recalculation of a scope ("CommodityL00", "CommodityL0" ... "CommodityDetails",
    // without regard to case; another name keeps the part chosen last), with the main window's
    // progress bar. Without an application data module nothing is recalculated.
    TMacroRunResult RecrusiveCall(const QString& LevelName);
    // Refreshes the items and tells how a run ended: done, with the count of rows skipped;
    // nothing more after a refused open or commit, whose error has been shown.
    void ShowMacroResult(const TMacroRunResult& Result);

    vorta::db::DataSet* CurrentDetails() const override { return m_currentDetails; }
    vorta::grid::DBGrid* CurrentGrid() const { return m_currentGrid; }
    // The four level data sets, top down.
    QList<vorta::db::AbstractDataSet*> LevelDataSets() const override;
    // The items data set of a mode and its grid.
    vorta::db::DataSet* DetailsOfMode(int Mode) const override;
    vorta::grid::DBGrid* GridOfMode(int Mode) const override;
    // The pending item key of a jump (-1: none).
    int PendingKey() const { return m_pendingKey; }

    // Re-evaluates the commands' enabling rules.
    void CatalogActionsUpdate() override;
    void ShowTree() override;
    void RestorePanelSettings() override;
    void SavePanelSettings() override;
    QAction* QuickSearchAction() const override { return QuickSearch; }
    // Makes this class the panel that document windows embed; called at start-up.
    static void RegisterPanel();
    void CatalogDataSetEvent(vorta::db::AbstractDataSet& DataSet, int Event);
    // The data set of the selected node, or null.
    vorta::db::DataSet* SelectedDataSet() const;

    void NewExecute(vorta::db::DataSet* Target);
    void EditNodeExecute();
    void DeleteNodeExecute();
    void EditGridExecute();
    void DeleteGridExecute();
    void SaveExecute();
    void CancelExecute();
    void ShowImgExecute();
    void ShowRtfExecute();
    void CommodityImgExecute();
    void MakeCopyTreeExecute();
    void MakeCopyGridExecute();
    void QuickSearchExecute();
    void MacroL1Execute();
    void MacroL2Execute();
    // The tree's node selection (Algorithms, step 1).
    void CatalogTreeNodeSelected(int Level);

    // Tree width kept within 100..300.
    int PanelLeftWidth() const;
    void SetPanelLeftWidth(int Width);

    vorta::db::DataSet* CommodityL0 = nullptr;
    vorta::db::DataSet* CommodityL1 = nullptr;
    vorta::db::DataSet* CommodityL2 = nullptr;
    vorta::db::DataSet* Commodity = nullptr;
    vorta::db::DataSet* CommodityDetails = nullptr;
    vorta::db::DataSet* CommodityDetailsOrderList = nullptr;
    vorta::db::DataSet* CommodityDetailsRemainder = nullptr;
    vorta::db::DataSet* CommodityDetailsSale = nullptr;
    vorta::db::DataSet* SearchByIDKey = nullptr;
    vorta::db::DataSet* DiscountCategory = nullptr;
    vorta::db::DataSet* SupplyCategory = nullptr;
    vorta::db::DataSetsContainer* CatalogContainer = nullptr;

    vorta::tree::DBTreeView* CatalogTree = nullptr;
    QLineEdit* CatalogPath = nullptr;
    QLabel* PathImage = nullptr;
    QSplitter* CatalogSplitter = nullptr;
    QWidget* PanelLeft = nullptr;
    vorta::grid::DBGrid* GridDetails = nullptr;
    vorta::grid::DBGrid* GridOrderList = nullptr;
    vorta::grid::DBGrid* GridRemainder = nullptr;
    vorta::grid::DBGrid* GridSale = nullptr;
    vorta::settings::PropStorage* FramePropStorage = nullptr;

    QAction* NewCommodityL0 = nullptr;
    QAction* NewCommodityL1 = nullptr;
    QAction* NewCommodityL2 = nullptr;
    QAction* NewCommodity = nullptr;
    QAction* NewCommodityDetails = nullptr;
    QAction* EditNode = nullptr;
    QAction* DeleteNode = nullptr;
    QAction* EditGrid = nullptr;
    QAction* DeleteGrid = nullptr;
    QAction* ShowImg = nullptr;
    QAction* ShowRtf = nullptr;
    QAction* CommodityImg = nullptr;
    QAction* MacroL1 = nullptr;
    QAction* MacroL2 = nullptr;
    QAction* QuickSearch = nullptr;
    QAction* MakeCopyGrid = nullptr;
    QAction* MakeCopyTree = nullptr;
    QAction* Save = nullptr;
    QAction* Cancel = nullptr;

private:
    void CreateDataSets();
    void CreateDetails();
    void CreateControls();
    void CreateGrids();
    void CreateActions();
    void CreateSettings();
    void SetDefaults(vorta::db::AbstractDataSet& DataSet);
    // Colouring of the grids' cells by the item's supply category and stock.
    void GridCellParams(vorta::grid::DBGrid* Grid, const QModelIndex& Index,
                        vorta::grid::CellParams& Params) const;
    // Picture or description editing without the record dialog (Algorithms, step 6).
    void EditBlob(vorta::db::DataSet* DataSet,
                  const std::function<bool(vorta::db::DataSet*)>& Editor);
    bool IsEditableNode() const;
    bool DetailsBrowsing() const;
    void RunGuarded(const std::function<void()>& Body);

    TModuleContext m_context;
    int m_mode = 0;
    int m_pendingKey = -1;
    bool m_gridEditing = false;
    vorta::db::DataSet* m_currentDetails = nullptr;
    vorta::grid::DBGrid* m_currentGrid = nullptr;
    QList<vorta::grid::DataSetModel*> m_models;
};
