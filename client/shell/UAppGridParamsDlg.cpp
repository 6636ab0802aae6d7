/*
 * Shows a grid's columns as a checkable list together with its flat style, and writes both back
 * when the user saves. The constructor reads the grid into the controls; nothing reaches the grid
 * until SaveBtnClick, so cancelling leaves it untouched. List row and column index are the same
 * number, and the grid pointer is kept bare, so the grid must outlive the dialog.
 */
#include "client/shell/UAppGridParamsDlg.h"

#include <algorithm>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "client/shell/USystemDM.h"
#include "platform/grid/DBGrid.h"
#include "platform/settings/PropStorage.h"

using namespace Qt::StringLiterals;

namespace {

const QString kSection = u"Колонки в диалоге"_s;

} // namespace

TAppGridParamsDlg::TAppGridParamsDlg(vorta::grid::DBGrid* Grid, QWidget* Parent)
    : QDialog(Parent), m_grid(Grid)
{
    setObjectName(u"AppGridParamsDlg"_s);
    setWindowTitle(u"Отобразить колонки"_s);
    auto* layout = new QVBoxLayout(this);
    auto* caption = new QLabel(u"Название колонки"_s, this);
    layout->addWidget(caption);
    ColumnsList = new QListWidget(this);
    ColumnsList->setObjectName(u"ColumnsList"_s);
    caption->setBuddy(ColumnsList);
    layout->addWidget(ColumnsList, 1);

    auto* style = new QGroupBox(u"Стиль сетки"_s, this);
    auto* styleLayout = new QVBoxLayout(style);
    FlatCheck = new QCheckBox(u"Плоская сетка"_s, style);
    FlatCheck->setObjectName(u"FlatCheck"_s);
    styleLayout->addWidget(FlatCheck);
    layout->addWidget(style);

    auto* buttons = new QDialogButtonBox(this);
    SaveBtn = buttons->addButton(u"&Запись"_s, QDialogButtonBox::AcceptRole);
    SaveBtn->setObjectName(u"SaveBtn"_s);
    CancelBtn = buttons->addButton(u"&Отмена"_s, QDialogButtonBox::RejectRole);
    CancelBtn->setObjectName(u"CancelBtn"_s);
    layout->addWidget(buttons);
    // The choices are written before accept(), so the grid is up to date by the time the dialog
    // reports acceptance.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        SaveBtnClick();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // One entry per column in column order (the definition order, as the grid lists them).
    for (int i = 0; m_grid && i < m_grid->columnCount(); ++i) {
        const vorta::grid::GridColumn& column = m_grid->column(i);
        auto* item = new QListWidgetItem(column.title, ColumnsList);
        // The user can toggle the mark, but cannot edit or drag the item; dragging would break the
        // match of row and column.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(column.visible ? Qt::Checked : Qt::Unchecked);
    }
    FlatCheck->setChecked(m_grid && m_grid->isFlat());

    // The size the user last gave the dialog.
    m_storage = TSystemDM::KeepDialogSize(this, kSection, QSize(320, 380), QSize(240, 200));
}

TAppGridParamsDlg::~TAppGridParamsDlg()
{
    // The size is saved whether the dialog was accepted or cancelled, provided a settings file is
    // set.
    if (m_storage->iniFile())
        m_storage->save();
}

void TAppGridParamsDlg::SaveBtnClick()
{
    if (!m_grid)
        return;
    // Both counts bound the loop, so a grid that gained or lost columns since the dialog opened is
    // not indexed out of range.
    for (int i = 0; i < ColumnsList->count() && i < m_grid->columnCount(); ++i)
        m_grid->setColumnVisible(i, ColumnsList->item(i)->checkState() == Qt::Checked);
    m_grid->setFlat(FlatCheck->isChecked());
}
