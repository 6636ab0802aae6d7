#pragma once

#include "client/data/UModuleParams.h"
#include "client/shell/USlaveForm.h"

#include <QList>
#include <functional>
#include <optional>

class QAction;
class QSplitter;
class QToolBar;
class TCatalogPanel;

namespace vorta::db {
class AbstractDataSet;
class DataSet;
class DataSetsContainer;
class Error;
enum class PostErrorAction;
} // namespace vorta::db
namespace vorta::grid {
class DBGrid;
}

// The lines of one supply order (document kind 6): the catalogue panel in its editing mode
// above, priced in the order's currency on the order's date, and the order's lines below.
// Quantities are proposed from open customer orders and minimum stock, a transport total is
// spread over the lines, and goods receipts are made from the order and opened from here.
class TFormOrderContentRequest : public TSlaveForm
{
    Q_OBJECT
public:
    TFormOrderContentRequest(QWidget* Owner, const TModuleParams& Params,
                             const TModuleContext& Context = TModuleContext::Current());
    ~TFormOrderContentRequest() override;

    // What the import proposes for one item: colour mark 0 red, 1 blue, and the quantity.
    struct TImportLine
    {
        int Color = 0;
        double Quantity = 0;
        bool operator==(const TImportLine&) const = default;
    };
    // The import's rule for one item with choice Choice (0 "Только заказы", 1 "Только
    // минимальное количество", 2 "Все"): Right and Left the undelivered red and blue customer
    // orders, Plan the minimum stock, Stock the blue stock (each empty when it has no row).
    static QList<TImportLine> ImportLines(int Choice, std::optional<double> Right,
                                          std::optional<double> Left, double Plan,
                                          std::optional<double> Stock);
    // A proposed quantity rounded up to a multiple of Factor (no change for a Factor of 0 or
    // less).
    static double RoundUpToFactor(double Quantity, double Factor);

    const TModuleParams& Params() const { return m_params; }
    void ActivateHook() override;
    void UpdateActions() override;
    void SetGridEditing(bool On);
    bool GridEditing() const;

    void NewDealershipExecute();
    void EditDealershipExecute();
    void DeleteDealershipExecute();
    void MakeCopyRecordExecute();
    void SaveExecute();
    void CancelExecute();
    void CreateInvoiceExecute();
    void OpenInvoiceExecute();
    void ImportFromContentExecute();
    void SetTransportDutiesExecute();

    TCatalogPanel* CatalogFrame1 = nullptr;
    vorta::db::DataSet* OrderListRequest = nullptr;
    vorta::db::DataSet* OrderContentRequest = nullptr;
    vorta::db::DataSet* AllInvoice = nullptr;
    vorta::db::DataSet* MasterSQL = nullptr;
    vorta::db::DataSet* ExchangeImport = nullptr;
    vorta::db::DataSet* SlaveSQLRight = nullptr;
    vorta::db::DataSet* SlaveSQLLeft = nullptr;
    vorta::db::DataSet* SlaveSQLRem = nullptr;
    vorta::db::DataSetsContainer* DealershipCont = nullptr;
    vorta::grid::DBGrid* GridDealership = nullptr;
    QSplitter* Splitter = nullptr;
    QToolBar* LineToolBar = nullptr;

    QAction* NewDealership = nullptr;
    QAction* EditDealership = nullptr;
    QAction* DeleteDealership = nullptr;
    QAction* MakeCopyRecord = nullptr;
    QAction* CreateInvoice = nullptr;
    QAction* Save = nullptr;
    QAction* Cancel = nullptr;
    QAction* OpenInvoice = nullptr;
    QAction* ImportFromContent = nullptr;
    QAction* SetTransportDuties = nullptr;
    QAction* ToolButton7 = nullptr;

private:
    void CreateDataSets();
    void CreateImportDataSets();
    void CreateControls();
    void CreateActions();
    void CreateSettings();
    // The catalogue's own commands for the tool bar, and the line grid's navigator.
    QList<QAction*> CatalogueCommands() const;
    QList<QAction*> LineNavigator();
    void DealershipContDataSetEvent(vorta::db::AbstractDataSet& DataSet, int Event);
    void NewLineFromCatalogue();
    vorta::db::PostErrorAction OrderContentRequestPostError(const vorta::db::Error& e);
    bool LineBrowsing() const;
    vorta::db::DataSet* Items() const;
    void RunGuarded(const std::function<void()>& Body);
    // Appends and posts one imported line for the current MasterSQL row; false when its post
    // failed (the line is cancelled).
    bool AppendImportLine(int Color, double Quantity, double Rate);
    // The rate of the current MasterSQL item's currency into the order's (0 without one).
    double ImportRate();
    // The quantity of the current MasterSQL item in one import slave; empty without a row.
    std::optional<double> SlaveQuantity(vorta::db::DataSet* Slave);
    // Proposes and posts the lines of every MasterSQL item; the refused ones are counted.
    void ImportItems(int Choice, bool Factors, int& Skipped);

    TModuleParams m_params;
    // An import is posting its lines / the transport charge is being spread.
    bool m_importing = false;
    bool m_walking = false;
};
