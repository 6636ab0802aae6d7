#pragma once

#include <QDate>
#include <QDialog>
#include <QVariant>

class QDateEdit;
class QPushButton;
class QRadioButton;

namespace vorta::db {
class AbstractDataSet;
}
namespace vorta::grid {
class DBGrid;
}
namespace vorta::settings {
class PropStorage;
}

// "Импорт заказов": the period of customer orders to analyse, what to propose (orders, minimum
// stock or both) and the catalogue section whose items are proposed. The section is the grid's
// current row when the dialog is confirmed.
class TFormImport : public QDialog
{
    Q_OBJECT
public:
    // Sections is the open list of catalogue sections (IDKEY, TEXT) the grid shows.
    explicit TFormImport(vorta::db::AbstractDataSet* Sections, QWidget* Parent = nullptr);
    ~TFormImport() override;

    // 0 "Только заказы", 1 "Только минимальное количество", 2 "Все".
    int Choice() const;
    void SetChoice(int Choice);
    QDate DateStart() const;
    QDate DateEnd() const;
    // The current section's key (null when there is none).
    QVariant SectionKey() const;

    QDateEdit* DateStartEdit = nullptr;
    QDateEdit* DateEndEdit = nullptr;
    QRadioButton* ChoiceOrders = nullptr;
    QRadioButton* ChoiceMinimum = nullptr;
    QRadioButton* ChoiceAll = nullptr;
    vorta::grid::DBGrid* SectionGrid = nullptr;
    QPushButton* SaveBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    void accept() override;

private:
    vorta::db::AbstractDataSet* m_sections = nullptr;
    vorta::settings::PropStorage* m_storage = nullptr;
};
