/*
 * Asks for the date, number, reserve mark and depot of an invoice before it is created. Install
 * puts a callback into the data module; each call builds a dialog, fills it with SetHeader, runs
 * it modally and, on acceptance, copies the answers back with GetHeader. The depot choice is not
 * held in a widget: the grid shows the depot data set, and GetHeader reads that data set's current
 * row.
 */
#include "client/shell/UAutoSaleDlg.h"

#include "client/data/UFAppDM.h"
#include "client/shell/USystemDM.h"
#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"
#include "platform/grid/DBGrid.h"
#include "platform/grid/DataSetModel.h"
#include "platform/grid/GridColumn.h"
#include "platform/settings/PropStorage.h"
#include "platform/ui/ButtonRow.h"
#include "platform/ui/Ui.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QString kSection = u"TAutoSaleDlg"_s;
// The document number column (IDNO) holds 20 characters.
constexpr int kNumberLength = 20;

} // namespace

TAutoSaleDlg::TAutoSaleDlg(vorta::db::AbstractDataSet* Depots, QWidget* Parent)
    : QDialog(Parent), m_depots(Depots)
{
    setObjectName(u"AutoSaleDlg"_s);
    setWindowTitle(u"Создать накладную"_s);
    auto* layout = new QVBoxLayout(this);

    auto* params = new QGroupBox(u"Параметры накладной"_s, this);
    auto* form = new QFormLayout(params);
    DateEdit = new QDateEdit(params);
    DateEdit->setObjectName(u"DateEdit"_s);
    DateEdit->setCalendarPopup(true);
    NumberEdit = new QLineEdit(params);
    NumberEdit->setObjectName(u"NumberEdit"_s);
    NumberEdit->setMaxLength(kNumberLength);
    BackLogCheck = new QCheckBox(u"В качестве резерва"_s, params);
    BackLogCheck->setObjectName(u"BackLogCheck"_s);
    form->addRow(u"Дата"_s, DateEdit);
    form->addRow(u"№ документа"_s, NumberEdit);
    form->addRow(BackLogCheck);
    layout->addWidget(params);

    DepotGrid = new vorta::grid::DBGrid(this);
    DepotGrid->setObjectName(u"DepotGrid"_s);
    // One header carries one depot key, so only a single row may be chosen.
    DepotGrid->setMultiSelect(false);
    DepotGrid->setAutoSortMarking(false);
    DepotGrid->setColumns({vorta::grid::GridColumn(u"TEXT"_s, u"Подразделение"_s)});
    m_model = new vorta::grid::DataSetModel(m_depots, this);
    DepotGrid->setModel(m_model);
    DepotGrid->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(DepotGrid, 1);

    const auto buttons = vorta::ui::addButtonRow(
        *this, *layout, {{u"&Запись"_s, u"SaveBtn"_s}, {u"&Отмена"_s, u"CancelBtn"_s}});
    // The buttons come back in the order of the list above; reordering it would swap what SaveBtn
    // and CancelBtn do.
    SaveBtn = buttons.at(0);
    CancelBtn = buttons.at(1);
    connect(SaveBtn, &QPushButton::clicked, this, &TAutoSaleDlg::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &TAutoSaleDlg::reject);
    connect(DepotGrid, &QAbstractItemView::doubleClicked, this, &TAutoSaleDlg::accept);

    m_storage = TSystemDM::KeepDialogSize(this, kSection, QSize(360, 380), QSize(300, 280));
    NumberEdit->setFocus();
}

TAutoSaleDlg::~TAutoSaleDlg()
{
    if (m_storage && m_storage->iniFile())
        m_storage->save();
}

// An invalid date becomes today. With no current depot row (-1), qMax marks row 0; a closed or
// empty data set leaves the grid unmarked.
void TAutoSaleDlg::SetHeader(const TInvoiceHeader& Header)
{
    DateEdit->setDate(Header.Date.isValid() ? Header.Date : QDate::currentDate());
    NumberEdit->setText(Header.Number);
    BackLogCheck->setChecked(Header.BackLog);
    BackLogCheck->setVisible(Header.OfferBackLog);
    // The depot that will be taken is marked from the start.
    if (m_depots && m_depots->isOpen() && !m_depots->isEmpty())
        DepotGrid->setCurrentIndex(m_model->index(qMax(0, m_depots->currentRow()), 0));
}

void TAutoSaleDlg::GetHeader(TInvoiceHeader& Header) const
{
    Header.Date = DateEdit->date();
    Header.Number = NumberEdit->text();
    // SetHeader hides the box when no reserve is offered but still sets its check, so BackLog =
    // true with OfferBackLog = false comes back as false.
    Header.BackLog = Header.OfferBackLog && BackLogCheck->isChecked();
    // The depot is cleared first, so a null key after acceptance means no depot row was current,
    // not a leftover from the caller.
    Header.DepotKey = QVariant();
    Header.DepotName.clear();
    if (m_depots && m_depots->isOpen() && m_depots->currentRow() >= 0) {
        Header.DepotKey = m_depots->value(u"IDKEY"_s);
        Header.DepotName = m_depots->value(u"TEXT"_s).toString();
    }
}

void TAutoSaleDlg::Install(TFAppDM& AppDM)
{
    // The callback outlives this call, so it captures a pointer to the data module that holds it.
    // DepotDlg is read at each invocation, not at installation.
    TFAppDM* appDM = &AppDM;
    AppDM.InvoiceDialog = [appDM](TInvoiceHeader& Header) {
        TAutoSaleDlg dialog(appDM->DepotDlg, QApplication::activeWindow());
        dialog.SetHeader(Header);
        // Cancelling returns before GetHeader, leaving the caller's header as it was.
        if (vorta::ui::exec(dialog) != QDialog::Accepted)
            return false;
        dialog.GetHeader(Header);
        return true;
    };
}
