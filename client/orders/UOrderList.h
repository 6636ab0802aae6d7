#pragma once

#include "client/shell/USlaveForm.h"

#include <QDate>
#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QSplitter;

namespace vorta::db {
class AbstractDataSet;
class DataSet;
class DataSetsContainer;
class Error;
} // namespace vorta::db
namespace vorta::grid {
class DBGrid;
class DataSetModel;
struct CellParams;
} // namespace vorta::grid
namespace vorta::tree {
class DBTreeView;
}
namespace vorta::widgets {
class PeriodPicker;
}

// "Клиенты и заказы": customer groups and customers in a tree, the selected customer's orders
// within the viewing period in a grid, the lines of the current order below; orders are created
// and their headers edited here, their lines in the order window it opens.
class TOrderList : public TSlaveForm
{
    Q_OBJECT
public:
    explicit TOrderList(QWidget* Owner = nullptr,
                        const TModuleContext& Context = TModuleContext::Current());
    ~TOrderList() override;

    // Registers the record-dialog pages of the orders module; called at start-up.
    static void RegisterRecordPages();

    void ActivateHook() override;
    void UpdateActions() override;

    void SetPeriod(const QDate& Start, const QDate& End);
    QDate DateStart() const { return m_dateStart; }
    QDate DateEnd() const { return m_dateEnd; }
    // Filter combo: 0 all orders, 1 estimates only, 2 real orders only.
    void SetFilter(int Index);
    void SetGridEditing(bool On);
    bool GridEditing() const;

    void NewTreeExecute(vorta::db::DataSet* Target);
    void EditTreeExecute();
    void DeleteTreeExecute();
    void NewOrderListExecute();
    void EditOrderListExecute();
    void DeleteOrderListExecute();
    void OpenOrderListExecute();
    void SaveExecute();
    void CancelExecute();
    void CopyOrderExecute();
    void PasterOrderExecute();
    void QuckSearchExecute();
    void AutoViewExecute();

    // The order key remembered for pasting (-1: none).
    int CopiedOrder() const { return m_copiedOrder; }
    // The order colours of the orders grid and the lines grid at a row (black, green, blue,
    // purple or red), without the focus and selection exceptions.
    static QColor OrderColor(const vorta::db::AbstractDataSet& Orders, int Row);
    static QColor LineColor(const vorta::db::AbstractDataSet& Lines, int Row);
    // The paste statement: the lines of ?FCopied re-priced into ?FOrder.
    static QString PasteSql();

    vorta::db::DataSet* CustomerL1 = nullptr;
    vorta::db::DataSet* Customer = nullptr;
    vorta::db::DataSet* OrderList = nullptr;
    vorta::db::DataSet* OrderContent = nullptr;
    vorta::db::DataSet* SearchByIDKey = nullptr;
    vorta::db::DataSetsContainer* OrderListContainer = nullptr;

    vorta::tree::DBTreeView* TreeCustomer = nullptr;
    QLineEdit* CustomerPath = nullptr;
    QLabel* PathImage = nullptr;
    vorta::grid::DBGrid* GridOrderList = nullptr;
    vorta::grid::DBGrid* GridOrderContent = nullptr;
    QSplitter* PanelDetails = nullptr;
    QSplitter* PanelLeft = nullptr;
    vorta::widgets::PeriodPicker* PeriodEdit = nullptr;
    QComboBox* FilterCombo = nullptr;

    QAction* NewCustomerL1 = nullptr;
    QAction* NewCustomer = nullptr;
    QAction* EditTree = nullptr;
    QAction* DeleteTree = nullptr;
    QAction* NewOrderList = nullptr;
    QAction* EditOrderList = nullptr;
    QAction* DeleteOrderList = nullptr;
    QAction* OpenOrderList = nullptr;
    QAction* SetPeriodAction = nullptr;
    QAction* Save = nullptr;
    QAction* Cancel = nullptr;
    QAction* QuckSearch = nullptr;
    QAction* AutoView = nullptr;
    QAction* CopyOrder = nullptr;
    QAction* PasterOrder = nullptr;
    QAction* ToolButton15 = nullptr;

private:
    void CreateDataSets();
    void CreateControls();
    void CreateActions();
    void CreateSettings();
    void OrderListDataSetEvent(vorta::db::AbstractDataSet& DataSet, int Event);
    void TreeCustomerNodeSelected(int Level);
    bool IsEditableNode() const;
    bool OrderBrowsing() const;
    void OrderCellParams(vorta::grid::DBGrid* Grid, const QModelIndex& Index,
                         vorta::grid::CellParams& Params) const;
    void OpenOrder();
    void RunGuarded(const std::function<void()>& Body);

    QDate m_dateStart;
    QDate m_dateEnd;
    int m_newOrder = -1;
    int m_copiedOrder = -1;
};
