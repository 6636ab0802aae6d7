#pragma once

#include "client/shell/USlaveForm.h"

#include <QDate>
#include <QStringList>

class QAction;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSplitter;

namespace vorta::db {
class DataSet;
class MemoryDataSet;
} // namespace vorta::db
namespace vorta::grid {
class DBGrid;
class DataSetModel;
} // namespace vorta::grid
namespace vorta::tree {
class DBTreeView;
}
namespace vorta::widgets {
class PeriodPicker;
}

// The module window "Журнал событий": the database's journal of document changes, chosen by
// user and document kind in a two-level tree and by a period on the tool bar; it can be emptied.
class TJornalForm : public TSlaveForm
{
    Q_OBJECT
public:
    explicit TJornalForm(QWidget* Owner = nullptr,
                         const TModuleContext& Context = TModuleContext::Current());
    ~TJornalForm() override;

    // The five document kinds, in the order the tree shows them.
    static const QStringList& DocumentKinds();

    void UpdateActions() override;
    void ActivateHook() override;

    // A kind node reads that user's events of that kind; a user node empties the grid.
    void JornalTreeNodeSelected(int Level);
    // Keeps the period and re-reads the journal if it is shown.
    void PeriodChange(const QDate& Start, const QDate& End);
    // "Очистить журнал событий": asks, then removes every event of every user and kind.
    void DeleteAllExecute();
    // Fills UserList: the service's users, then the other names found in the journal.
    void FillUserList();

    vorta::db::MemoryDataSet* UserList = nullptr;
    vorta::db::MemoryDataSet* ModuleList = nullptr;
    vorta::db::DataSet* Jornal = nullptr;
    vorta::tree::DBTreeView* JornalTree = nullptr;
    vorta::widgets::PeriodPicker* PeriodBox = nullptr;
    vorta::grid::DBGrid* GridJornal = nullptr;
    vorta::grid::DataSetModel* GridJornalModel = nullptr;
    QPlainTextEdit* DiscriptionMemo = nullptr;
    QLineEdit* ElementEdit = nullptr;
    QLabel* PathIcon = nullptr;
    QSplitter* MainSplitter = nullptr;
    QSplitter* GridSplitter = nullptr;
    QAction* DeleteAll = nullptr;
    QAction* NavFirst = nullptr;
    QAction* NavPrior = nullptr;
    QAction* NavNext = nullptr;
    QAction* NavLast = nullptr;

private:
    void CreateDataSets();
    void CreateControls();
    void CreateActions();
    void CreateSettings();
    // Binds the half-open period: from the start day's midnight up to, not including, the
    // midnight after the end day.
    void BindPeriod();
    void ShowDiscription();

    QDate m_start;
    QDate m_end;
};
