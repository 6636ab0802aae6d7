#pragma once

#include "client/shell/USlaveForm.h"

class QAction;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSplitter;

namespace vorta::db {
class DataSet;
}
namespace vorta::tree {
class DBTreeView;
}

// "Документы": the general reports in their groups and subgroups, previewed or printed from
// the tree; the description of the selected group, subgroup or report under it.
class TReportList : public TSlaveForm
{
    Q_OBJECT
public:
    explicit TReportList(QWidget* Owner = nullptr,
                         const TModuleContext& Context = TModuleContext::Current());
    ~TReportList() override;

    void ActivateHook() override;
    void UpdateActions() override;

    void ShowReportExecute();
    void PrintReportExecute();
    void ReportTreeNodeSelected(int Level);

    vorta::db::DataSet* ReportL1 = nullptr;
    vorta::db::DataSet* ReportL2 = nullptr;
    vorta::db::DataSet* Report = nullptr;
    vorta::tree::DBTreeView* ReportTree = nullptr;
    QLineEdit* ReportPath = nullptr;
    QLabel* PathImage = nullptr;
    QPlainTextEdit* DiscriptionMemo = nullptr;
    QSplitter* MemoSplitter = nullptr;
    QAction* ShowReport = nullptr;  // "Просмотр", F3
    QAction* PrintReport = nullptr; // "Печать"

private:
    void CreateDataSets();
    void CreateControls();
    void CreateActions();
    void CreateSettings();
    void ShowDiscription();
};
