/*
 * Adds the template designer to a record dialog: a click on the page's button opens it over the
 * edited row's REPORTFORM field, and an accepted design is written back into that field. The row
 * itself is not saved here.
 */
#include "client/reports/UReportFormPage.h"

#include "client/data/UServerError.h"
#include "client/shell/UAppManagerDlg.h"
#include "client/shell/USystemDM.h"
#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Field.h"
#include "platform/db/Transaction.h"
#include "platform/report/Template.h"
#include "platform/ui/Ui.h"

#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

TReportFormPage::TReportFormPage(TAppManagerDlg& Dialog) : TRecordPageHooks(Dialog) {}

void TReportFormPage::Build(QWidget* Tab, QTabWidget* Inner)
{
    Q_UNUSED(Inner);
    // A tab without this button simply gets no handler.
    if (auto* button = Tab->findChild<QPushButton*>(u"ReportFormBtn"_s))
        connect(button, &QPushButton::clicked, this, &TReportFormPage::ReportFormBtnClick);
}

void TReportFormPage::ReportFormBtnClick()
{
    vorta::db::DataSet* row = Dialog().EditedDataSet();
    vorta::db::Field* form = row ? row->findField(u"REPORTFORM"_s) : nullptr;
    // A missing row leaves form null, so the first test protects the second. The row must be in
    // edit, since the design is written into it.
    if (!form || !row->isEditing() || !SystemDM)
        return;
    // The name as typed so far titles the designer.
    QString name = row->value(u"TEXT"_s).toString();
    // An editor of another kind leaves the row's own value in use.
    if (auto* edit = qobject_cast<QLineEdit*>(Dialog().Editor(u"TEXT"_s)))
        name = edit->text().trimmed();
    vorta::report::Template designed;
    if (!SystemDM->DesignReport(form, name, designed, &Dialog()))
        return;
    try {
        form->setValue(designed.toBytes());
    } catch (const vorta::db::Error& e) {
        vorta::ui::error(ServerErrorMessage(e), &Dialog());
    }
}
