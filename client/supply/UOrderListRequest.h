#pragma once

#include "client/shell/USlaveForm.h"

#include <QDate>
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
namespace vorta::widgets {
class PeriodPicker;
}

// "Заказы на поставку": the suppliers in a tree, the selected supplier's orders within the
// viewing period in a grid, the lines of the current order below with their delivery state;
// order headers are created and edited here, their lines in the order window it opens.
class TOrderListRequest : public TSlaveForm
{
    Q_OBJECT
public:
    explicit TOrderListRequest(QWidget* Owner = nullptr,
                               const TModuleContext& Context = TModuleContext::Current());
    ~TOrderListRequest() override;

    // Registers the record-dialog pages of the supply module; called at start-up.
    static void RegisterRecordPages();

    void ActivateHook() override;
    void UpdateActions() override;

    void SetDateStart(const QDate& Date);
    void SetDateEnd(const QDate& Date);
    // Both ends at once, as the period picker gives them.
    void SetPeriod(const QDate& Start, const QDate& End);
    QDate DateStart() const { return m_dateStart; }
    QDate DateEnd() const { return m_dateEnd; }
    void SetGridEditing(bool On);
    bool GridEditing() const;

    void NewSupplierExecute();
    void EditTreeExecute();
    void DeleteTreeExecute();
    void NewOrderListRequestExecute();
    void EditOrderListRequestExecute();
    void DeleteOrderListRequestExecute();
    void OpenOrderListRequestExecute();
    void SaveExecute();
    void CancelExecute();
    void AutoViewExecute();
    void CopyOrderToExecute();
    void PasteOrderToExecute();

    // The order key remembered for pasting (-1: none).
    int CopiedOrder() const { return m_copiedOrder; }
    // The paste statement: the lines of ?FCopied re-priced into ?FOrder (currency ?FCurrency,
    // date ?FDate).
    static QString PasteSql();

    vorta::db::DataSet* Supplier = nullptr;
    vorta::db::DataSet* OrderListRequest = nullptr;
    vorta::db::DataSet* OrderContentRequest = nullptr;
    vorta::db::DataSetsContainer* OrderListRequestContainer = nullptr;

    vorta::tree::DBTreeView* TreeSupplier = nullptr;
    QLineEdit* SupplierPath = nullptr;
    QLabel* PathImage = nullptr;
    vorta::grid::DBGrid* GridOrderListRequest = nullptr;
    vorta::grid::DBGrid* GridDealership = nullptr;
    QSplitter* PanelDetails = nullptr;
    QSplitter* PanelLeft = nullptr;
    vorta::widgets::PeriodPicker* PeriodEdit = nullptr;

    QAction* NewSupplier = nullptr;
    QAction* EditTree = nullptr;
    QAction* DeleteTree = nullptr;
    QAction* NewOrderListRequest = nullptr;
    QAction* EditOrderListRequest = nullptr;
    QAction* DeleteOrderListRequest = nullptr;
    QAction* OpenOrderListRequest = nullptr;
    QAction* SetPeriodAction = nullptr;
    QAction* Save = nullptr;
    QAction* Cancel = nullptr;
    QAction* AutoView = nullptr;
    QAction* CopyOrderTo = nullptr;
    QAction* PasteOrderTo = nullptr;
    QAction* ToolButton15 = nullptr;

private:
    void CreateDataSets();
    void CreateControls();
    void CreateActions();
    void CreateSettings();
    void OrderListRequestDataSetEvent(vorta::db::AbstractDataSet& DataSet, int Event);
    vorta::db::PostErrorAction OrderListRequestPostError(const vorta::db::Error& e);
    void TreeSupplierNodeSelected(int Level);
    bool IsEditableNode() const;
    bool OrderBrowsing() const;
    void LineCellParams(const QModelIndex& Index, vorta::grid::CellParams& Params) const;
    void OpenOrder();
    void RunGuarded(const std::function<void()>& Body);

    QDate m_dateStart;
    QDate m_dateEnd;
    int m_newOrder = -1;
    int m_copiedOrder = -1;
};
