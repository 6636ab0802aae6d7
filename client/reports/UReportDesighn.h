#pragma once

#include "client/shell/USlaveForm.h"

#include <functional>

class QAction;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSplitter;
class QToolButton;

namespace vorta::db {
class DataSet;
}
namespace vorta::grid {
class DBGrid;
class DataSetModel;
} // namespace vorta::grid
namespace vorta::tree {
class DBTreeView;
}

// "Конструктор отчетов": both report families in one tree (system reports under the module
// windows that own them, general reports under their groups and subgroups), the reports of the
// selected module window or subgroup in a grid; reports are created, renamed, deleted,
// previewed and designed here, groups and subgroups organised.
class TReportDesighn : public TSlaveForm
{
    Q_OBJECT
public:
    explicit TReportDesighn(QWidget* Owner = nullptr,
                            const TModuleContext& Context = TModuleContext::Current());
    ~TReportDesighn() override;

    // Registers the record-dialog pages of the reports (groups, subgroups, reports and system
    // reports); called at start-up.
    static void RegisterRecordPages();

    void ActivateHook() override;
    void UpdateActions() override;

    // -1 before the first selection, then 0 system reports, 1 general reports.
    int Family() const { return m_family; }
    // -1 before the first selection, then the selected node's level: 0 a family, 1 a module
    // window or a group, 2 a subgroup.
    int Level() const { return m_level; }
    // The data set the report grid shows: SystemReport (family 0) or Report (family 1).
    vorta::db::DataSet* GridDataSet() const;

    void ReportL1NewExecute();
    void ReportL2NewExecute();
    void ReportL2EditExecute();
    void ReportL2DeleteExecute();
    void ReportNewExecute();
    void ReportEditExecute();
    void ReportDeleteExecute();
    void DesReportExecute();
    void PreviewExecute();
    void ReportIndexNodeSelected(int NodeLevel);

    vorta::tree::DBTreeView* ReportIndex = nullptr; // "Индекс отчетов"
    vorta::grid::DBGrid* ReportGrid = nullptr;
    // The grid's data source, pointed at the family's report data set.
    vorta::grid::DataSetModel* DSReport = nullptr;
    QLineEdit* ReportPath = nullptr;
    QLabel* PathImage = nullptr;
    QPlainTextEdit* DiscriptionMemo = nullptr;
    QSplitter* PanelLeft = nullptr;
    QSplitter* MemoSplitter = nullptr;
    QToolButton* GroupButton = nullptr; // "Підгрупа звітів"

    QAction* ReportL1New = nullptr;    // "Группа отчетов"
    QAction* ReportL2New = nullptr;    // "Подгруппа отчетов"
    QAction* ReportL2Edit = nullptr;   // "Правка" of the selected group or subgroup
    QAction* ReportL2Delete = nullptr; // "Удалить" of the selected group or subgroup
    QAction* ReportNew = nullptr;      // "Создать отчет", Ctrl+Ins
    QAction* ReportEdit = nullptr;     // "Правка", F2
    QAction* ReportDelete = nullptr;   // "Удалить отчет", Ctrl+Del
    QAction* DesReport = nullptr;      // "Конструктор", Ctrl+Enter
    QAction* Preview = nullptr;        // "Просмотр", Ctrl+P

private:
    void CreateControls();
    void CreateActions();
    void CreateMenus();
    void CreateSettings();
    void BindFamily(int NewFamily);
    // Shows the selected node: its path and image, and the reports of its level.
    void ShowNode(int NodeLevel);
    bool HasReports() const;
    void ShowDiscription();
    // Runs a data-set operation; a server error is shown and goes no further.
    void RunGuarded(const std::function<void()>& Body);

    int m_family = -1;
    int m_level = -1;
    bool m_switching = false;
};
