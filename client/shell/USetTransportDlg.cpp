/*
 * Asks for an amount in a modal dialog and holds the arithmetic that turns it into percentages.
 * Execute covers the whole exchange: it fills the edit, runs the dialog and writes the result back
 * only on confirmation. TransportRate expresses the total as a percentage of the document, and
 * LineTransportDuties applies such a rate to one line. Both are pure functions of their arguments,
 * and an empty result means there is no percentage to store.
 */
#include "client/shell/USetTransportDlg.h"

#include "client/data/UDataSetGroup.h"
#include "platform/ui/ButtonRow.h"
#include "platform/ui/Ui.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr double kMaxAmount = 1000000000.0;

// An amount edit that shows what was typed: 0 as "0", 200 as "200", 12,5 as "12,5". A value
// outside 0..1000000000 is brought into range when the edit loses focus.
class AmountSpinBox : public QDoubleSpinBox
{
public:
    using QDoubleSpinBox::QDoubleSpinBox;
    // The shortest form drops trailing zeros, and removing the group separator keeps 1000 from
    // being shown in two groups.
    QString textFromValue(double value) const override
    {
        return locale().toString(value, 'f', QLocale::FloatingPointShortest).remove(locale().groupSeparator());
    }
};

} // namespace

TSetTransportDlg::TSetTransportDlg(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(u"SetTransportDlg"_s);
    setWindowTitle(u"Сумма транспортного сбора"_s);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    AmountEdit = new AmountSpinBox(this);
    AmountEdit->setObjectName(u"AmountEdit"_s);
    AmountEdit->setRange(0.0, kMaxAmount);
    AmountEdit->setDecimals(2);
    AmountEdit->setButtonSymbols(QAbstractSpinBox::NoButtons);
    AmountEdit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    AmountEdit->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    AmountEdit->setMinimumWidth(160);
    form->addRow(u"Сумма в валюте документа"_s, AmountEdit);
    layout->addLayout(form);

    const auto buttons = vorta::ui::addButtonRow(
        *this, *layout, {{u"&Запись"_s, u"SaveBtn"_s}, {u"&Отмена"_s, u"CancelBtn"_s}});
    SaveBtn = buttons.at(0);
    CancelBtn = buttons.at(1);
    connect(SaveBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

bool TSetTransportDlg::Execute(QWidget* Parent, double& Amount)
{
    TSetTransportDlg dlg(Parent);
    dlg.AmountEdit->setValue(Amount);
    dlg.AmountEdit->selectAll();
    dlg.adjustSize();
    // Centred on the desktop rather than on the document window.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        dlg.move(screen->availableGeometry().center() - dlg.rect().center());
    // On cancel Amount keeps the value the caller passed in.
    if (vorta::ui::exec(dlg) != QDialog::Accepted)
        return false;
    // A value still being typed counts as entered.
    dlg.AmountEdit->interpretText();
    Amount = dlg.AmountEdit->value();
    return true;
}

std::optional<double> TSetTransportDlg::TransportRate(double S, double A)
{
    // Writing the test as !(S > 0.0) also turns away NaN, which S <= 0.0 would let through.
    if (!(S > 0.0) || A == 0.0 || !std::isfinite(S) || !std::isfinite(A))
        return std::nullopt;
    // S = 50 on A = 2000 gives 2.5.
    return RoundHalfUp(S * 100.0 / A, 2);
}

std::optional<double> TSetTransportDlg::LineTransportDuties(double R, double AmountOriginal,
                                                             double Quantity, double PriceOriginal)
{
    if (Quantity == 0.0 || PriceOriginal == 0.0)
        return std::nullopt;
    // The rate raises the line amount, but the result is measured against the unit price. With R =
    // 10, AmountOriginal = 180, Quantity = 4 and PriceOriginal = 50 the unit cost is 198 / 4 =
    // 49.5, so the line gets -1, not 10.
    const double t = ((AmountOriginal + R * AmountOriginal / 100.0) / Quantity - PriceOriginal) *
                     100.0 / PriceOriginal;
    // Catches NaN or infinite arguments as well as a quotient that overflows.
    if (!std::isfinite(t))
        return std::nullopt;
    return RoundHalfUp(t, 2);
}
