#pragma once

#include <QDialog>

class QCheckBox;
class QListWidget;
class QPushButton;

namespace vorta::grid {
class DBGrid;
}
namespace vorta::settings {
class PropStorage;
}

// "Отобразить колонки": which columns of a grid are visible and whether it is drawn flat.
class TAppGridParamsDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TAppGridParamsDlg(vorta::grid::DBGrid* Grid, QWidget* Parent = nullptr);
    ~TAppGridParamsDlg() override;

    // Sets every column's visibility from its check mark and the grid's flat look.
    void SaveBtnClick();

    QListWidget* ColumnsList = nullptr; // "Название колонки"
    QCheckBox* FlatCheck = nullptr;     // "Плоская сетка"
    QPushButton* SaveBtn = nullptr;     // "&Запись"
    QPushButton* CancelBtn = nullptr;   // "&Отмена"

private:
    vorta::grid::DBGrid* m_grid;
    // The dialog's size, kept in the per-user settings.
    vorta::settings::PropStorage* m_storage = nullptr;
};
