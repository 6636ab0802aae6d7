#pragma once

#include <QDialog>

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class TFAppDM;
struct TInvoiceHeader;

namespace vorta::db {
class AbstractDataSet;
}
namespace vorta::grid {
class DBGrid;
class DataSetModel;
} // namespace vorta::grid
namespace vorta::settings {
class PropStorage;
}

// "Создать накладную": the date, number, reservation switch and depot of a document about to be
// made from an order. The depot is the grid's current row when the dialog is confirmed.
class TAutoSaleDlg : public QDialog
{
    Q_OBJECT
public:
    // Depots is the open depot list (IDKEY, TEXT) the grid shows.
    explicit TAutoSaleDlg(vorta::db::AbstractDataSet* Depots, QWidget* Parent = nullptr);
    ~TAutoSaleDlg() override;

    // Shows the header's date and number; the reservation switch only when it is offered.
    void SetHeader(const TInvoiceHeader& Header);
    // The values entered and the current depot (none: a null key).
    void GetHeader(TInvoiceHeader& Header) const;
    // Gives the data module its invoice dialog.
    static void Install(TFAppDM& AppDM);

    QDateEdit* DateEdit = nullptr;
    QLineEdit* NumberEdit = nullptr;
    QCheckBox* BackLogCheck = nullptr;
    vorta::grid::DBGrid* DepotGrid = nullptr;
    QPushButton* SaveBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

private:
    vorta::db::AbstractDataSet* m_depots = nullptr;
    vorta::grid::DataSetModel* m_model = nullptr;
    vorta::settings::PropStorage* m_storage = nullptr;
};
