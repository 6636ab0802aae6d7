// The record-dialog pages of the reports: the group, the subgroup, the report and the system
// report; the last two design their template through "Форма отчета".
#include "client/reports/UReportDesighn.h"
#include "client/reports/UReportFormPage.h"
#include "client/shell/URecordPages.h"

using namespace RecordFields;

namespace {

// A new hooks object is made for each dialog; the dialog keeps it and deletes it in its own
// destructor.
TRecordPageHooks* ReportForm(TAppManagerDlg& Dialog)
{
    return new TReportFormPage(Dialog);
}

} // namespace

// Pages must be registered before a record dialog is built, because its constructor looks each one
// up by number.
void TReportDesighn::RegisterRecordPages()
{
    RegisterRecordPage(0,
                       {u"Группа отчетов", {{u"", u"Параметры", {{Memo, u"TEXT", u"Название"}}}}});
    // The subgroup's group is picked from the ReportL1Dlg data set, or through the search dialog
    // with the SQL given here.
    RegisterRecordPage(1, {u"Подгруппа отчетов",
                           {{u"", u"Параметры", {E(u"TEXT", u"Название")}},
                            {u"",
                             u"Принадлежность",
                             {L(u"IDREPORTL1", u"Группа отчетов", u"ReportL1Dlg", u"Группы отчетов",
                                u"Select * from ReportL1")}}}});
    // The dialog names the button ReportFormBtn only while its caption is exactly "Форма отчета";
    // any other caption gives FormulaCheckBtn.
    RegisterRecordPage(
        2, {u"Отчет",
            {{u"", u"Параметры", {E(u"TEXT", u"Название"), {Button, u"", u"Форма отчета"}}},
             {u"",
              u"Принадлежность",
              {L(u"IDREPORTL2", u"Подгруппа отчетов", u"ReportL2Dlg", u"Подгруппы отчетов",
                 u"Select * from ReportL2")}}},
            true,
            ReportForm});
    RegisterRecordPage(
        3, {u"Системный отчет",
            {{u"", u"Параметры", {E(u"TEXT", u"Название"), {Button, u"", u"Форма отчета"}}}},
            true,
            ReportForm});
}
