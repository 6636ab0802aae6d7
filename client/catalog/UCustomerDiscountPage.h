#pragma once

#include "client/shell/URecordPages.h"

#include <QSet>
#include <QVariant>

class QLineEdit;

namespace vorta::db {
class DataSet;
}
namespace vorta::tree {
class DBTreeView;
}

// The customer page's inner tab "Индивидуальные скидки по категориям": the sections and the
// customer's discount per category, cached in the dialog's transaction and written once the
// customer itself is saved (a new customer has its key only then).
class TCustomerDiscountPage : public TRecordPageHooks
{
    Q_OBJECT
public:
    explicit TCustomerDiscountPage(TAppManagerDlg& Dialog);
    ~TCustomerDiscountPage() override;

    void Build(QWidget* Tab, QTabWidget* Inner) override;
    void Opened() override;
    void BeforeSave() override;
    void SaveFailed() override;
    bool Apply() override;
    void Drop() override;

    vorta::db::DataSet* CommodityL0SQL = nullptr;
    vorta::db::DataSet* DiscountCustomer = nullptr;
    vorta::tree::DBTreeView* DiscountTree = nullptr;
    QLineEdit* DiscountEdit = nullptr;

private:
    QVariant RecordKey() const;
    void BuildDiscountPage(QWidget* Tab);
    void OpenDiscounts();
    void CloseDiscounts();
    void SetDiscountFilter(bool On);
    void DiscountEditChanged(const QString& Text);
    void ShowCurrentDiscount();
    // Writes the cached discount changes and commits; false after a message.
    bool ApplyDiscounts();

    QSet<qlonglong> m_changedDiscounts; // category keys posted into the discount cache
    bool m_discountsOpen = false;
};
