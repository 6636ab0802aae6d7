/*
 * Asks for a colour and a number of sets and hands both back through Color() and Sets(). The
 * constructor builds the widgets and wires the buttons to accept and reject. The getters read the
 * live widgets, so the caller must take the values before the dialog object is destroyed.
 */
#include "client/orders/UFormGroupDlg.h"

#include "client/orders/UOrderDataSets.h"
#include "platform/ui/ButtonRow.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The quantity column keeps two decimals; a set count of nothing would add empty lines.
constexpr double kMinSets = 0.01;
constexpr double kMaxSets = 999999999.99;

} // namespace

TFormGroupDlg::TFormGroupDlg(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(u"FormGroupDlg"_s);
    setWindowTitle(u"Параметры товара"_s);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    ColorCombo = new QComboBox(this);
    ColorCombo->setObjectName(u"ColorCombo"_s);
    ColorCombo->addItems(OrderDataSets::ColorNames());
    ColorCombo->setCurrentIndex(1);
    SetsEdit = new QDoubleSpinBox(this);
    SetsEdit->setObjectName(u"SetsEdit"_s);
    // Range bounds are rounded to this many decimals: with one decimal the minimum 0.01 would
    // become 0.
    SetsEdit->setDecimals(2);
    SetsEdit->setRange(kMinSets, kMaxSets);
    SetsEdit->setValue(1);
    SetsEdit->setAlignment(Qt::AlignRight);
    form->addRow(u"Цвет"_s, ColorCombo);
    form->addRow(u"Количество комплектов"_s, SetsEdit);
    layout->addLayout(form);

    const auto buttons = vorta::ui::addButtonRow(
        *this, *layout, {{u"&Запись"_s, u"SaveBtn"_s}, {u"&Отмена"_s, u"CancelBtn"_s}});
    // The indexes rely on the order of the captions passed above.
    SaveBtn = buttons.at(0);
    CancelBtn = buttons.at(1);
    connect(SaveBtn, &QPushButton::clicked, this, &TFormGroupDlg::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &TFormGroupDlg::reject);
    // Wide enough for the caption in the window's title bar.
    setMinimumWidth(340);
    SetsEdit->setFocus();
    SetsEdit->selectAll();
}

int TFormGroupDlg::Color() const
{
    // Any index but 0 gives 1, even -1 for no selection.
    return ColorCombo->currentIndex() == 0 ? 0 : 1;
}

double TFormGroupDlg::Sets() const
{
    return SetsEdit->value();
}
