/*
 * Asks for a period, one of three import choices and a catalogue section, and closes as accepted
 * only when the period and the section are valid. The constructor builds the controls over the
 * caller's section data set, which the dialog keeps as a plain pointer and reads again in
 * SectionKey. The save button and a double click in the grid both go through accept, which checks
 * the input before the base class closes the dialog. The accessors read the controls and the data
 * set directly, so they follow the current state, not a copy taken on confirmation.
 */
#include "client/supply/UFormImport.h"

#include "client/shell/USystemDM.h"
#include "platform/db/AbstractDataSet.h"
#include "platform/grid/DBGrid.h"
#include "platform/grid/DataSetModel.h"
#include "platform/settings/PropStorage.h"
#include "platform/ui/ButtonRow.h"
#include "platform/ui/Ui.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TFormImport::TFormImport(vorta::db::AbstractDataSet* Sections, QWidget* Parent)
    : QDialog(Parent), m_sections(Sections)
{
    setObjectName(u"FormImport"_s);
    setWindowTitle(u"Импорт заказов"_s);
    auto* layout = new QVBoxLayout(this);

    auto* period = new QGroupBox(u"Период анализа заказов"_s, this);
    auto* form = new QFormLayout(period);
    DateStartEdit = new QDateEdit(period);
    DateStartEdit->setObjectName(u"DateStartEdit"_s);
    DateStartEdit->setCalendarPopup(true);
    DateEndEdit = new QDateEdit(period);
    DateEndEdit->setObjectName(u"DateEndEdit"_s);
    DateEndEdit->setCalendarPopup(true);
    form->addRow(u"Начало периода"_s, DateStartEdit);
    form->addRow(u"Конец периода"_s, DateEndEdit);
    layout->addWidget(period);

    auto* choice = new QGroupBox(u"Импорт"_s, this);
    auto* choiceLayout = new QVBoxLayout(choice);
    ChoiceOrders = new QRadioButton(u"Только заказы"_s, choice);
    ChoiceOrders->setObjectName(u"ChoiceOrders"_s);
    ChoiceMinimum = new QRadioButton(u"Только минимальное количество"_s, choice);
    ChoiceMinimum->setObjectName(u"ChoiceMinimum"_s);
    ChoiceAll = new QRadioButton(u"Все"_s, choice);
    ChoiceAll->setObjectName(u"ChoiceAll"_s);
    // The radio buttons share one parent, so Qt keeps them exclusive; with this one checked at the
    // start, a choice is there from the beginning.
    ChoiceAll->setChecked(true);
    choiceLayout->addWidget(ChoiceOrders);
    choiceLayout->addWidget(ChoiceMinimum);
    choiceLayout->addWidget(ChoiceAll);
    layout->addWidget(choice);

    SectionGrid = new vorta::grid::DBGrid(this);
    SectionGrid->setObjectName(u"SectionGrid"_s);
    // SectionKey yields a single key, so only one section can be marked.
    SectionGrid->setMultiSelect(false);
    SectionGrid->setAutoSortMarking(false);
    // Only the text is shown; the key, IDKEY, is read from the data set.
    SectionGrid->setColumns({vorta::grid::GridColumn(u"TEXT"_s, u"Раздел каталога"_s)});
    auto* model = new vorta::grid::DataSetModel(m_sections, this);
    SectionGrid->setModel(model);
    SectionGrid->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(SectionGrid, 1);

    const auto buttons = vorta::ui::addButtonRow(
        *this, *layout, {{u"&Запись"_s, u"SaveBtn"_s}, {u"&Отмена"_s, u"CancelBtn"_s}});
    // The positions follow the order of the list passed above.
    SaveBtn = buttons.at(0);
    CancelBtn = buttons.at(1);
    connect(SaveBtn, &QPushButton::clicked, this, &TFormImport::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &TFormImport::reject);
    connect(SectionGrid, &QAbstractItemView::doubleClicked, this, &TFormImport::accept);
    // The section that will be taken is marked from the start.
    if (m_sections && m_sections->isOpen() && !m_sections->isEmpty())
        SectionGrid->setCurrentIndex(model->index(qMax(0, m_sections->currentRow()), 0));
    m_storage = TSystemDM::KeepDialogSize(this, u"TFormImport"_s, QSize(420, 480), QSize(360, 400));
}

// Runs however the dialog was closed, so the storage is saved after a cancel too.
TFormImport::~TFormImport()
{
    if (m_storage && m_storage->iniFile())
        m_storage->save();
}

int TFormImport::Choice() const
{
    if (ChoiceOrders->isChecked())
        return 0;
    return ChoiceMinimum->isChecked() ? 1 : 2;
}

// Any value other than 0 and 1 selects "Все", matching Choice, which returns 2 when neither of the
// first two is checked.
void TFormImport::SetChoice(int Choice)
{
    (Choice == 0 ? ChoiceOrders : Choice == 1 ? ChoiceMinimum : ChoiceAll)->setChecked(true);
}

QDate TFormImport::DateStart() const
{
    return DateStartEdit->date();
}

QDate TFormImport::DateEnd() const
{
    return DateEndEdit->date();
}

// Takes the key from the data set's current row, not from the grid's selection. A null result
// means no data set, a closed one, no current row, or a row whose IDKEY is itself null; accept
// refuses them all alike.
QVariant TFormImport::SectionKey() const
{
    if (!m_sections || !m_sections->isOpen() || m_sections->currentRow() < 0)
        return {};
    return m_sections->value(u"IDKEY"_s);
}

void TFormImport::accept()
{
    // The dialog stays open with what was entered until it makes sense.
    if (DateEnd() < DateStart()) {
        vorta::ui::error(u"Ошибка! Конец периода раньше его начала!"_s, this);
        DateEndEdit->setFocus();
        return;
    }
    if (SectionKey().isNull()) {
        vorta::ui::error(u"Не выбран раздел каталога!"_s, this);
        SectionGrid->setFocus();
        return;
    }
    QDialog::accept();
}
