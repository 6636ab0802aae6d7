#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;
class TSystemDM;

namespace vorta::db {
class DataSet;
}
namespace vorta::grid {
class DBGrid;
class DataSetModel;
} // namespace vorta::grid

// "Печать": the system reports of one module window. "Печать" previews the chosen report and
// leaves the dialog open for the next one; a double click previews it and closes the dialog.
class TReportUnitDlg : public QDialog
{
    Q_OBJECT
public:
    // Reports: ReportForUnit, open over the window's class; System runs the reports.
    TReportUnitDlg(TSystemDM* System, vorta::db::DataSet* Reports, QWidget* Parent = nullptr);

    void OKBtnClick();

    vorta::grid::DBGrid* ReportGrid = nullptr;
    QPlainTextEdit* DiscriptionMemo = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

private:
    void ShowDiscription();

    TSystemDM* m_system;
    vorta::db::DataSet* m_reports;
    vorta::grid::DataSetModel* m_model = nullptr;
};
