#pragma once

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;
class QPushButton;

// "Параметры товара": the colour mark and the number of sets given to every line when a whole
// group of items is added to an order.
class TFormGroupDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TFormGroupDlg(QWidget* Parent = nullptr);

    // The chosen colour mark: 0 "Красный", 1 "Синий".
    int Color() const;
    // The number of sets, which becomes each line's quantity.
    double Sets() const;

    QComboBox* ColorCombo = nullptr;
    QDoubleSpinBox* SetsEdit = nullptr;
    QPushButton* SaveBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
};
