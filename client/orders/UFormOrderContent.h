#pragma once

#include "client/data/UModuleParams.h"
#include "client/shell/USlaveForm.h"

#include <functional>

class QAction;
class QComboBox;
class QSplitter;
class TCatalogPanel;

namespace vorta::db {
class AbstractDataSet;
class DataSet;
class DataSetsContainer;
} // namespace vorta::db
namespace vorta::grid {
class DBGrid;
}

// The lines of one customer order (document kind 5): the catalogue panel in its order mode
// above, with the customer's discount and the order's currency and date, and the order's lines
// below; sale invoices and payments are made from here.
class TFormOrderContent : public TSlaveForm
{
    Q_OBJECT
public:
    TFormOrderContent(QWidget* Owner, const TModuleParams& Params,
                      const TModuleContext& Context = TModuleContext::Current());
    ~TFormOrderContent() override;

    const TModuleParams& Params() const { return m_params; }
    void ActivateHook() override;
    void UpdateActions() override;
    void SetGridEditing(bool On);
    // "Остаток по типу поставки" 0..2 and "Расчет остатка" 0..1.
    void SetColorFilter(int Index);
    void SetBackLogFilter(int Index);
    // The catalogue's order-mode items.
    vorta::db::DataSet* OrderItems() const;

    void NewDealershipExecute();
    // Adds one line per item of the current group with the colour and number of sets the
    // group dialog asks for; lines the server refuses are skipped and reported once.
    void AppendGroup();
    void EditDealershipExecute();
    void DeleteDealershipExecute();
    void SaveExecute();
    void CancelExecute();
    void CreateInvoiceExecute();
    void OpenInvoiceExecute();

    TCatalogPanel* CatalogFrame1 = nullptr;
    vorta::db::DataSet* OrderList = nullptr;
    vorta::db::DataSet* OrderContent = nullptr;
    vorta::db::DataSet* AllInvoice = nullptr;
    vorta::db::DataSetsContainer* OrderContentContainer = nullptr;
    vorta::grid::DBGrid* GridDealership = nullptr;
    QSplitter* Splitter = nullptr;
    QComboBox* ColorCombo = nullptr;
    QComboBox* BackLogCombo = nullptr;

    QAction* NewDealership = nullptr;
    QAction* EditDealership = nullptr;
    QAction* DeleteDealership = nullptr;
    QAction* MakeCopyRecord = nullptr;
    QAction* CreateInvoice = nullptr;
    QAction* Save = nullptr;
    QAction* Cancel = nullptr;
    QAction* OpenInvoice = nullptr;
    QAction* ToolButton7 = nullptr;

private:
    void CreateDataSets();
    void CreateControls();
    void CreateActions();
    void CreateSettings();
    void OrderContentDataSetEvent(vorta::db::AbstractDataSet& DataSet, int Event);
    bool LineBrowsing() const;
    // Whether the catalogue's current header is a group whose items are added together.
    bool CurrentHeaderIsGroup() const;
    // One line of the group append, posted; false (the line cancelled) when it was refused.
    bool AppendGroupLine(int ItemRow, int Color, double Sets, QString& FirstError);
    void RunGuarded(const std::function<void()>& Body);

    TModuleParams m_params;
    // While a group is appended a refused line is skipped, not reported and rolled back.
    bool m_appendingGroup = false;
};
