#pragma once

#include "client/shell/USlaveForm.h"

#include <functional>

class QAction;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace vorta::db {
class AbstractDataSet;
class DataSet;
class DataSetsContainer;
} // namespace vorta::db
namespace vorta::grid {
class DBGrid;
}
namespace vorta::tree {
class DBTreeView;
}

// "Оплата заказов": customer groups, customers and their real orders in a tree; the payments of
// the selected customer, or of the selected order only, in a grid. A payment made on an order
// belongs to it; one made on a customer is an advance (order -1).
class TFormPayment : public TSlaveForm
{
    Q_OBJECT
public:
    explicit TFormPayment(QWidget* Owner = nullptr,
                          const TModuleContext& Context = TModuleContext::Current());
    ~TFormPayment() override;

    void ActivateHook() override;
    void UpdateActions() override;
    void SetGridEditing(bool On);

    void NewPaymentExecute();
    void EditPaymentExecute();
    void DeletePaymentExecute();
    void TreePaymentNodeSelected(int Level);

    vorta::db::DataSet* CustomerL1 = nullptr;
    vorta::db::DataSet* Customer = nullptr;
    vorta::db::DataSet* OrderListPay = nullptr;
    vorta::db::DataSet* OrderMoney = nullptr;
    vorta::db::DataSetsContainer* PaymentContainer = nullptr;
    vorta::tree::DBTreeView* TreeCustomer = nullptr;
    QLineEdit* CustomerPath = nullptr;
    QLabel* PathImage = nullptr;
    vorta::grid::DBGrid* GridPayment = nullptr;
    QPlainTextEdit* NoteMemo = nullptr;

    QAction* NewCustomerL1 = nullptr;
    QAction* NewCustomer = nullptr;
    QAction* EditTree = nullptr;
    QAction* DeleteTree = nullptr;
    QAction* NewOrderList = nullptr;
    QAction* EditOrderList = nullptr;
    QAction* DeleteOrderList = nullptr;
    QAction* Save = nullptr;
    QAction* Cancel = nullptr;
    QAction* ToolButton15 = nullptr;

private:
    void CreateDataSets();
    void CreateControls();
    void CreateActions();
    void PaymentDataSetEvent(vorta::db::AbstractDataSet& DataSet, int Event);
    bool IsEditableNode() const;
    void RunGuarded(const std::function<void()>& Body);
};
