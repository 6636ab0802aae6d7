/*
 * Lists the reports of a data set the caller has opened and shows the description of the current
 * one below the list. The grid moves the data set's current row, and both the description and the
 * print action read from that row, so no selection is kept here. The dialog neither opens nor
 * closes the data set.
 */
#include "client/shell/UReportUnitDlg.h"

#include "client/shell/USystemDM.h"
#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Transaction.h"
#include "platform/grid/DBGrid.h"
#include "platform/grid/DataSetModel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TReportUnitDlg::TReportUnitDlg(TSystemDM* System, vorta::db::DataSet* Reports, QWidget* Parent)
    : QDialog(Parent), m_system(System), m_reports(Reports)
{
    setObjectName(u"ReportUnitDlg"_s);
    setWindowTitle(u"Печать"_s);
    // A fixed border: the dialog keeps the size it opens with.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto* layout = new QHBoxLayout(this);
    auto* left = new QSplitter(Qt::Vertical, this);
    ReportGrid = new vorta::grid::DBGrid(left);
    ReportGrid->setObjectName(u"ReportGrid"_s);
    // One row at a time, since printing uses only the data set's current row.
    ReportGrid->setMultiSelect(false);
    ReportGrid->setAutoSortMarking(false);
    ReportGrid->setColumns({vorta::grid::GridColumn(u"TEXT"_s, u"Список отчетов"_s)});
    m_model = new vorta::grid::DataSetModel(m_reports, this);
    ReportGrid->setModel(m_model);
    ReportGrid->horizontalHeader()->setStretchLastSection(true);
    DiscriptionMemo = new QPlainTextEdit(left);
    DiscriptionMemo->setObjectName(u"DiscriptionMemo"_s);
    DiscriptionMemo->setReadOnly(true);
    left->addWidget(ReportGrid);
    left->addWidget(DiscriptionMemo);
    left->setStretchFactor(0, 3);
    left->setStretchFactor(1, 1);
    layout->addWidget(left, 1);

    auto* buttons = new QVBoxLayout;
    OKBtn = new QPushButton(u"Печать"_s, this);
    OKBtn->setObjectName(u"OKBtn"_s);
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(u"Отмена"_s, this);
    CancelBtn->setObjectName(u"CancelBtn"_s);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    buttons->addStretch();
    layout->addLayout(buttons);

    // Enabled once, on creation: the window has at least one system report.
    OKBtn->setEnabled(m_reports && m_reports->isOpen() && !m_reports->isEmpty() &&
                      !m_reports->value(u"IDKey"_s).isNull());

    connect(OKBtn, &QPushButton::clicked, this, &TReportUnitDlg::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // A double click does not go through the button, so its enabled state is checked here;
    // otherwise the dialog would close without a report.
    connect(ReportGrid, &QAbstractItemView::doubleClicked, this, [this] {
        if (!OKBtn->isEnabled())
            return;
        OKBtnClick();
        accept();
    });
    // The data set may outlive the dialog; with this as the receiver, Qt drops the connection when
    // the dialog is destroyed.
    if (m_reports)
        connect(m_reports, &vorta::db::AbstractDataSet::currentRowChanged, this,
                &TReportUnitDlg::ShowDiscription);
    // The signal reports only later moves, so the first row's description is filled in by hand.
    ShowDiscription();
    resize(520, 360);
    ReportGrid->setFocus();
}

// Can be called without a click, so it repeats the conditions. It does not close the dialog; the
// double-click handler does that itself.
void TReportUnitDlg::OKBtnClick()
{
    if (!OKBtn->isEnabled() || !m_system || !m_reports || m_reports->isEmpty())
        return;
    m_system->RunReport(m_reports->findField(u"REPORTFORM"_s), this);
}

// Clears the memo when there is no row, so that no earlier description remains.
void TReportUnitDlg::ShowDiscription()
{
    const bool has = m_reports && m_reports->isOpen() && !m_reports->isEmpty();
    DiscriptionMemo->setPlainText(has ? m_reports->value(u"DISCRIPTION"_s).toString() : QString());
}
