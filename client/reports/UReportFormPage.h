#pragma once

#include "client/shell/URecordPages.h"

// "Форма отчета" on the report's and the system report's page: the template designer over the
// edited row's template. A saved design goes into the row, which the dialog's "&Запись" saves
// and its "&Отмена" drops with the rest of the record.
class TReportFormPage : public TRecordPageHooks
{
    Q_OBJECT
public:
    explicit TReportFormPage(TAppManagerDlg& Dialog);

    void Build(QWidget* Tab, QTabWidget* Inner) override;
    void ReportFormBtnClick();
};
