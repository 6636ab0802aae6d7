/*
 * A window for finding and running reports, without commands to change them. It owns three
 * read-only data sets chained as master and detail, from groups through subgroups to reports, and
 * one tree shows them as its three levels. Selecting a node updates the path, the image, the
 * description and the commands; a double click on a report runs it. The data sets must exist
 * before the tree is built and be open before it is loaded.
 */
#include "client/reports/UReportList.h"

#include "client/data/UFAppDM.h"
#include "client/shell/USystemDM.h"
#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Transaction.h"
#include "platform/settings/PropStorage.h"
#include "platform/tree/DBTreeView.h"
#include "platform/widgets/ImageList.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>
#include <stdexcept>

using namespace Qt::StringLiterals;
using vorta::db::DataSet;
using vorta::tree::LabelTemplate;

namespace {

// Images of the tree's levels: group, subgroup, report.
constexpr int kLevelImages[] = {24, 25, 38};

} // namespace

TReportList::TReportList(QWidget* Owner, const TModuleContext& ModuleContext)
    : TSlaveForm(Owner, ModuleContext)
{
    setObjectName(u"ReportList"_s);
    CreateDataSets();
    CreateControls();
    CreateActions();
    CreateSettings();
    // A missing System fails at once, before the data sets are touched. They are listed master
    // first, as a detail needs its master's row.
    if (!Context().System || Context().System->OpenDataSet({ReportL1, ReportL2, Report}, true) != 0)
        InitFailed();
    ReportTree->reload();
    ReportTree->selectCurrent(0);
    // Called directly, so the path, the memo and the commands are set even if the selection above
    // raised no signal.
    ReportTreeNodeSelected(ReportTree->currentLevel());
    RestoreSlaveSettings();
}

// Settings are saved while the controls exist, then the details close before their masters. The
// data sets are children of the window and are deleted with it.
TReportList::~TReportList()
{
    SaveSlaveSettings();
    if (Context().System)
        Context().System->CloseDataSet({Report, ReportL2, ReportL1});
}

void TReportList::CreateDataSets()
{
    // Read only, in the shared read transaction; the details follow their master.
    auto make = [this](const QString& name, const QString& select, const QString& label) {
        auto* ds = new DataSet(this);
        ds->setName(name);
        ds->setSelectSql(select);
        ds->setReadOnly(true);
        ds->setTrimCharFields(true);
        if (Context().AppDM) {
            ds->setDatabase(Context().AppDM->FIBAppDB);
            ds->setTransaction(Context().AppDM->TrRead);
        }
        // The fields come from the query's result, so they are set up again after every layout
        // reset. Only TEXT stays visible, whatever the case of its name, and it alone gets the
        // label.
        connect(ds, &vorta::db::AbstractDataSet::layoutReset, this, [ds, label] {
            for (vorta::db::Field* f : ds->fields()) {
                f->setVisible(f->name().compare(u"TEXT"_s, Qt::CaseInsensitive) == 0);
                if (f->isVisible())
                    f->setLabel(label);
            }
        });
        return ds;
    };
    ReportL1 = make(u"ReportL1"_s, u"Select * from ReportL1 order by text"_s, u"Название группы"_s);
    // ?IDKey takes its value from the current row of the master set below: with a group whose
    // IDKey is 7, only subgroups with IDReportL1 = 7 are read. Report hangs on ReportL2 in the
    // same way, so a change of group reaches both levels.
    ReportL2 =
        make(u"ReportL2"_s, u"Select * from ReportL2 where IDReportL1=?IDKey order by text"_s,
             u"Название подгруппы"_s);
    ReportL2->setMaster(ReportL1);
    Report = make(u"Report"_s, u"Select * from Report where IDReportL2=?IDKey order by text"_s,
                  u"Название отчета"_s);
    Report->setMaster(ReportL2);
}

void TReportList::CreateControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* pathRow = new QHBoxLayout;
    PathImage = new QLabel(this);
    PathImage->setObjectName(u"PathImage"_s);
    auto* pathLabel = new QLabel(u"Элемент"_s, this);
    ReportPath = new QLineEdit(this);
    ReportPath->setObjectName(u"ReportPath"_s);
    ReportPath->setReadOnly(true);
    ReportPath->setToolTip(u"Текущий элемент"_s);
    pathRow->addWidget(PathImage);
    pathRow->addWidget(pathLabel);
    pathRow->addWidget(ReportPath, 1);
    layout->addLayout(pathRow);

    MemoSplitter = new QSplitter(Qt::Vertical, this);
    MemoSplitter->setObjectName(u"MemoSplitter"_s);
    ReportTree = new vorta::tree::DBTreeView(MemoSplitter);
    ReportTree->setObjectName(u"ReportTree"_s);
    ReportTree->setToolTip(u"Отчеты"_s);
    // The position in this list is the level number used elsewhere: 0 group, 1 subgroup, 2 report.
    // kLevelImages, the array in ShowDiscription and the double-click test must keep the same
    // order.
    ReportTree->setLevels({{ReportL1, LabelTemplate(u"TEXT"_s), kLevelImages[0]},
                           {ReportL2, LabelTemplate(u"TEXT"_s), kLevelImages[1]},
                           {Report, LabelTemplate(u"TEXT"_s), kLevelImages[2]}});
    // The double-click handler below opens and closes nodes itself; with the built-in toggle left
    // on, both would act on the same click.
    ReportTree->setExpandsOnDoubleClick(false);
    DiscriptionMemo = new QPlainTextEdit(MemoSplitter);
    DiscriptionMemo->setObjectName(u"DiscriptionMemo"_s);
    DiscriptionMemo->setReadOnly(true);
    // Adding the two again fixes their order in the splitter, tree at 0 and memo at 1.
    MemoSplitter->addWidget(ReportTree);
    MemoSplitter->addWidget(DiscriptionMemo);
    MemoSplitter->setStretchFactor(0, 4);
    MemoSplitter->setStretchFactor(1, 1);
    layout->addWidget(MemoSplitter, 1);

    connect(ReportTree, &vorta::tree::DBTreeView::nodeSelected, this,
            &TReportList::ReportTreeNodeSelected);
    // A report runs; a group or subgroup only opens or closes.
    connect(ReportTree, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& node) {
        if (ReportTree->currentLevel() == 2) {
            ShowReportExecute();
            return;
        }
        ReportTree->setExpanded(node, !ReportTree->isExpanded(node));
    });
    // A row change in any of the three refreshes the memo, and ShowDiscription then decides whose
    // text applies.
    for (vorta::db::DataSet* ds : {ReportL1, ReportL2, Report})
        connect(ds, &vorta::db::AbstractDataSet::currentRowChanged, this,
                &TReportList::ShowDiscription);
}

void TReportList::CreateActions()
{
    auto make = [this](const QString& name, const QString& caption, const QString& hint, int image,
                       const QKeySequence& key) {
        auto* a = new QAction(vorta::widgets::ImageList::icon(image), caption, this);
        a->setObjectName(name);
        a->setToolTip(hint);
        a->setStatusTip(hint);
        a->setShortcut(key);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
        return a;
    };
    ShowReport =
        make(u"ShowReport"_s, u"Просмотр"_s, u"Просмотр отчета"_s, 11, QKeySequence(Qt::Key_F3));
    PrintReport = make(u"PrintReport"_s, u"Печать"_s, u"Печатать отчет"_s, 10, {});
    connect(ShowReport, &QAction::triggered, this, &TReportList::ShowReportExecute);
    connect(PrintReport, &QAction::triggered, this, &TReportList::PrintReportExecute);
    SlaveToolBar->addAction(ShowReport);
    SlaveToolBar->addAction(PrintReport);

    // Null entries stand for separators. Without System both lists hold only the two report
    // commands; the colour and font commands go to the popup menu alone.
    QList<QAction*> edit{ShowReport, PrintReport};
    QList<QAction*> popup = edit;
    if (TSystemDM* system = Context().System) {
        edit << nullptr << system->Find << system->RefreshAllDataSet;
        popup << nullptr << system->Find << system->RefreshAllDataSet << nullptr
              << system->TreeColor << system->TreeFont;
    }
    for (QAction* a : std::as_const(edit)) {
        if (a)
            EditMenu->addAction(a);
        else
            EditMenu->addSeparator();
    }
    AddPopupMenu(ReportTree, popup);
}

void TReportList::CreateSettings()
{
    SlavePropStorage->setSection(u"Список отчетов"_s);
    SlavePropStorage->setStoredProps({u"PrintReport.ShortCut"_s, u"ShowReport.ShortCut"_s});
    // Pane 1 is the memo, which was added second to the splitter.
    KeepPaneSize(u"DiscriptionMemo.Height"_s, MemoSplitter, 1);
}

void TReportList::ActivateHook()
{
    if (Context().System)
        Context().System->RefreshDataSetCheck({ReportL1, ReportL2, Report});
}

// Both commands take the template from the current row of Report, so they need that set open with
// at least one row.
void TReportList::UpdateActions()
{
    const bool any = Report->isOpen() && !Report->isEmpty();
    ShowReport->setEnabled(any);
    PrintReport->setEnabled(any);
}

// The state is refreshed first because the call also comes from a double click, which does not go
// through the action and its enabled state.
void TReportList::ShowReportExecute()
{
    UpdateActions();
    if (ShowReport->isEnabled() && Context().System)
        Context().System->RunReport(Report->findField(u"REPORTFORM"_s), this);
}

void TReportList::PrintReportExecute()
{
    UpdateActions();
    if (PrintReport->isEnabled() && Context().System)
        Context().System->PrintReport(Report->findField(u"REPORTFORM"_s), this);
}

void TReportList::ReportTreeNodeSelected(int Level)
{
    ReportPath->setText(TSystemDM::FullPath(ReportTree->currentIndex()));
    // A level outside 0 to 2, such as -1, gets no image and never indexes the array; level 1 gives
    // 25.
    const int image = Level >= 0 && Level < 3 ? kLevelImages[Level] : -1;
    PathImage->setPixmap(image < 0 ? QPixmap()
                                   : vorta::widgets::ImageList::icon(image).pixmap(16, 16));
    ShowDiscription();
    UpdateActions();
}

void TReportList::ShowDiscription()
{
    // The description of the selected node's level: group, subgroup or report.
    const int level = ReportTree->currentLevel();
    vorta::db::DataSet* const levels[] = {ReportL1, ReportL2, Report};
    // The same range test guards the array here. With no level selected, or with a closed or empty
    // set, the memo is cleared.
    vorta::db::DataSet* ds = level >= 0 && level < 3 ? levels[level] : nullptr;
    DiscriptionMemo->setPlainText(
        ds && ds->isOpen() && !ds->isEmpty() ? ds->value(u"DISCRIPTION"_s).toString() : QString());
}
