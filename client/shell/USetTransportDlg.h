#pragma once

#include <QDialog>
#include <optional>

class QDoubleSpinBox;
class QPushButton;

// "Сумма транспортного сбора": the transport total of a receipt or a supply order, in the
// document's currency, which the document window then spreads over its lines as a percentage.
// Receipts and supply orders share the dialog and the arithmetic, so both live here.
class TSetTransportDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TSetTransportDlg(QWidget* Parent = nullptr);

    // Shows the dialog with Amount; true (and the entered amount in Amount) on "&Запись".
    static bool Execute(QWidget* Parent, double& Amount);

    // The total S as a percentage of the document total A, rounded to 2 decimals. Empty when
    // there is nothing to spread (S <= 0) or nothing to spread it over (A == 0).
    static std::optional<double> TransportRate(double S, double A);
    // A line's transport percentage for the rate R:
    // ((AmountOriginal + R*AmountOriginal/100)/Quantity - PriceOriginal)*100/PriceOriginal,
    // rounded to 2 decimals. Empty when Quantity or PriceOriginal is 0: such a line keeps its
    // percentage.
    static std::optional<double> LineTransportDuties(double R, double AmountOriginal,
                                                     double Quantity, double PriceOriginal);

    QDoubleSpinBox* AmountEdit = nullptr;
    QPushButton* SaveBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
};
