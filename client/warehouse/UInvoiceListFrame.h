#pragma once

#include "client/data/UModuleParams.h"
#include "client/shell/UModuleContext.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

class QAction;
class QLabel;
class QLineEdit;
class QSplitter;
class QVBoxLayout;

namespace vorta::db {
class AbstractDataSet;
class DataSet;
class DataSetsContainer;
} // namespace vorta::db
namespace vorta::grid {
class DBGrid;
struct CellParams;
} // namespace vorta::grid
namespace vorta::settings {
class PropStorage;
}
namespace vorta::tree {
class DBTreeView;
}

// The document-list panel of the four warehouse list modules: the owners of the documents in a
// tree, the documents of the selected owner within the viewing period, and the lines of the
// current document below. It holds the data sets of all four kinds; SetInvoiceKind chooses the
// kind a module uses and builds that kind's grids.
class TInvoiceListFrame : public QWidget
{
    Q_OBJECT
public:
    // Section: the panel's own settings section, nested in its module's.
    TInvoiceListFrame(QWidget* Owner, const QString& Section, const TModuleContext& Context);
    ~TInvoiceListFrame() override;

    // Configures the panel for kind 1 (receipt) to 4 (sale); called once, by the module.
    void SetInvoiceKind(int Kind);
    int InvoiceKind() const { return m_kind; }
    // Stores the period start; nothing else.
    void SetDateStart(const QDate& Date);
    // Stores the period end, gives the current list both ends and refreshes it when open.
    void SetDateEnd(const QDate& Date);
    QDate DateStart() const { return m_dateStart; }
    QDate DateEnd() const { return m_dateEnd; }
    // On: headers are edited in the list grid. Off: in the record dialog; typing searches.
    void SetGridEditing(bool On);
    bool GridEditing() const { return m_gridEditing; }

    // The owner data sets of the kind (tree levels), top level first.
    QList<vorta::db::AbstractDataSet*> OwnerDataSets() const;
    // The tree, list and preview data sets the panel closes with its module.
    QList<vorta::db::AbstractDataSet*> AllDataSets() const;
    vorta::db::DataSet* CurrentList() const { return m_list; }
    vorta::db::DataSet* CurrentPreview() const { return m_preview; }
    vorta::grid::DBGrid* CurrentGrid() const { return m_grid; }
    vorta::grid::DBGrid* CurrentPreviewGrid() const { return m_previewGrid; }
    // Key of the document inserted last and not yet opened, -1 for none.
    int PendingDocument() const { return m_pending; }

    // Brings the panel's commands in line with its state (the module's UpdateActions).
    void UpdateActions();
    // Refreshes the current list when it is open (the module's ActivateHook).
    void RefreshList();
    // Reads the tree from its top level and selects the first node.
    void ShowTree();

    void NewTreeExecute(vorta::db::DataSet* Target);
    void EditTreeExecute();
    void DeleteTreeExecute();
    void NewInvoiceExecute();
    void EditInvoiceExecute();
    void DeleteInvoiceExecute();
    void OpenInvoiceExecute();
    void SaveExecute();
    void CancelExecute();
    void AutoViewExecute();

    // The expected purchase price of a receipt line: the expected price less the expected
    // discount, to the cent; 0 unless both are present.
    static double PricePlane(const QVariant& PriceExpect, const QVariant& DiscountExpect);
    // The red rows: a receipt kept out of the stock turnover, and a receipt line whose purchase
    // price is not the expected one.
    static bool IsOutOfTurnover(const vorta::db::AbstractDataSet& Receipts, int Row);
    static bool IsUnexpectedPrice(const vorta::db::AbstractDataSet& Lines, int Row);
    // The image of a tree node of the kind on the level.
    static int NodeImage(int Kind, int Level);
    // The tree panel's caption of the kind.
    static QString TreeCaptionText(int Kind);

    vorta::db::DataSet* Supplier = nullptr;
    vorta::db::DataSet* CustomerL1 = nullptr;
    vorta::db::DataSet* Customer = nullptr;
    vorta::db::DataSet* Depot = nullptr;
    vorta::db::DataSet* DepotAdd = nullptr;
    vorta::db::DataSet* Invoice01 = nullptr;
    vorta::db::DataSet* Invoice02 = nullptr;
    vorta::db::DataSet* Invoice03 = nullptr;
    vorta::db::DataSet* Invoice04 = nullptr;
    vorta::db::DataSet* Dealership01 = nullptr;
    vorta::db::DataSet* Dealership02 = nullptr;
    vorta::db::DataSet* Dealership03 = nullptr;
    vorta::db::DataSet* Dealership04 = nullptr;
    vorta::db::DataSetsContainer* InvoiceCont = nullptr;

    vorta::tree::DBTreeView* InvoiceTree = nullptr;
    QLabel* TreeCaption = nullptr;
    QLabel* PathImage = nullptr;
    QLineEdit* PathEdit = nullptr;
    QSplitter* PanelLeft = nullptr;
    QSplitter* PanelDetails = nullptr;
    // The kind's grids; those of the other kinds are never made.
    vorta::grid::DBGrid* Grid01 = nullptr;
    vorta::grid::DBGrid* Grid02 = nullptr;
    vorta::grid::DBGrid* Grid03 = nullptr;
    vorta::grid::DBGrid* Grid04 = nullptr;
    vorta::grid::DBGrid* GridDealership01 = nullptr;
    vorta::grid::DBGrid* GridDealership02 = nullptr;
    vorta::grid::DBGrid* GridDealership03 = nullptr;
    vorta::grid::DBGrid* GridDealership04 = nullptr;
    vorta::settings::PropStorage* FramePropStorage = nullptr;

    QAction* NewDepot = nullptr;
    QAction* NewCustomerL1 = nullptr;
    QAction* NewCustomer = nullptr;
    QAction* NewSupplier = nullptr;
    QAction* EditTree = nullptr;
    QAction* DeleteTree = nullptr;
    QAction* NewInvoice = nullptr;
    QAction* EditInvoice = nullptr;
    QAction* DeleteInvoice = nullptr;
    QAction* OpenInvoice = nullptr;
    QAction* Save = nullptr;
    QAction* Cancel = nullptr;
    QAction* AutoView = nullptr;

    // The record handed to the document dispatcher by the last open command.
    TModuleParams ModuleParams;

private:
    void CreateDataSets();
    void CreateListDataSets();
    void CreateControls();
    void CreateActions();
    void CreateSettings();
    void BindTree();
    void CreateKindGrids();
    // The pop-up menu of a view: the actions (null: a separator), then the shared commands
    // when WithShared.
    void AddPopup(QWidget* View, const QList<QAction*>& Actions, bool WithShared);
    void InvoiceContDataSetEvent(vorta::db::AbstractDataSet& DataSet, int Event);
    void ListDataSetEvent(int Event);
    void SetNewRecordDefaults(vorta::db::AbstractDataSet& DataSet);
    void InvoiceTreeNodeSelected(int Level);
    // Reopens the current list and its preview, or closes them.
    void ReopenList();
    void CloseList();
    // Refreshes the current list and puts it back on the document with this key.
    void RefreshListAt(const QVariant& Key);
    bool IsEditableNode() const;
    bool ListBrowsing() const;
    bool ListEditing() const;
    void OpenCurrentInvoice();
    QString TitleSuffix() const;
    void ListCellParams(vorta::grid::DBGrid* Grid, const QModelIndex& Index,
                        vorta::grid::CellParams& Params) const;
    void RunGuarded(const std::function<void()>& Body);

    TModuleContext m_context;
    QString m_section;
    int m_kind = 0;
    QDate m_dateStart;
    QDate m_dateEnd;
    bool m_gridEditing = false;
    int m_pending = -1;
    bool m_sorting = false;
    vorta::db::DataSet* m_list = nullptr;
    vorta::db::DataSet* m_preview = nullptr;
    vorta::grid::DBGrid* m_grid = nullptr;
    vorta::grid::DBGrid* m_previewGrid = nullptr;
    QWidget* m_listArea = nullptr;
    QWidget* m_previewArea = nullptr;
};
