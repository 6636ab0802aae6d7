/*
 * A window for organising, previewing and designing reports over the data sets of AppDM. The
 * tree's top level picks one of two families, which decides the levels below it and the data set
 * behind the grid. A selection runs through ReportIndexNodeSelected, which rebinds the tree when
 * the family changes, and then through ShowNode, which reopens the grid's data set and refreshes
 * the memo and the commands. The commands recompute their enabled state before acting, and that
 * state depends on m_family and m_level.
 */
#include "client/reports/UReportDesighn.h"

#include "client/data/UFAppDM.h"
#include "client/data/UServerError.h"
#include "client/shell/UActionDispatcher.h"
#include "client/shell/USystemDM.h"
#include "platform/db/Abort.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetsContainer.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Field.h"
#include "platform/db/MemoryDataSet.h"
#include "platform/db/Transaction.h"
#include "platform/grid/DBGrid.h"
#include "platform/grid/DataSetModel.h"
#include "platform/report/Template.h"
#include "platform/settings/PropStorage.h"
#include "platform/tree/DBTreeView.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ImageList.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using vorta::db::DataSet;
using vorta::tree::LabelTemplate;

namespace {

const QString kSection = u"Дизайнер отчетов"_s;

// The width the left panel keeps.
constexpr int kLeftMin = 100;
constexpr int kLeftMax = 350;

// Node images: a module window, a group, a subgroup (a family's comes from ReportTypes).
constexpr int kModuleImage = 28;
constexpr int kGroupImage = 24;
constexpr int kSubgroupImage = 25;

// The tests run from left to right, so a null, closed or empty set gives false before the key is
// read. A current row with a null IDKEY gives false too.
bool HasCurrentKey(const vorta::db::AbstractDataSet* DataSet)
{
    return DataSet && DataSet->isOpen() && !DataSet->isEmpty() &&
           !DataSet->value(u"IDKEY"_s).isNull();
}

} // namespace

// The order of the steps matters: the menus take the actions and the tree, the settings take the
// splitters, and the tree is loaded only after its data sets are open. The builders use AppDM
// without testing it again, so the check must stay first.
TReportDesighn::TReportDesighn(QWidget* Owner, const TModuleContext& ModuleContext)
    : TSlaveForm(Owner, ModuleContext)
{
    setObjectName(u"ReportDesighn"_s);
    SetHelpContext(340);
    TFAppDM* app = Context().AppDM;
    if (!app || !Context().System)
        InitFailed();
    CreateControls();
    CreateActions();
    CreateMenus();
    CreateSettings();
    // Report and SystemReport are left closed here, because ShowNode opens the right one when a
    // node that holds reports is selected.
    if (Context().System->OpenDataSet(
            {app->ReportTypes, app->ReportModuleList, app->ReportL1, app->ReportL2}, true) != 0)
        InitFailed();
    // Templates reach the database through their own read-only queries only: no data set of
    // the program is ever handed to the designer.
    ReportIndex->reload();
    ReportIndex->selectCurrent(0);
    RestoreSlaveSettings();
}

// Settings are saved first, while the controls still exist. The data sets are not the window's
// own, so they are closed by hand, reports before subgroups and subgroups before groups.
TReportDesighn::~TReportDesighn()
{
    SaveSlaveSettings();
    if (TFAppDM* app = Context().AppDM; app && Context().System)
        Context().System->CloseDataSet({app->ReportTypes, app->ReportModuleList, app->Report,
                                        app->SystemReport, app->ReportL2, app->ReportL1});
}

void TReportDesighn::CreateControls()
{
    TFAppDM* app = Context().AppDM;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    PanelLeft = new QSplitter(Qt::Horizontal, this);
    PanelLeft->setObjectName(u"PanelLeft"_s);
    PanelLeft->setChildrenCollapsible(false);
    layout->addWidget(PanelLeft, 1);

    // The path of the selected node across the window: the whole path stays readable.
    auto* band = new QHBoxLayout;
    band->setContentsMargins(4, 2, 4, 2);
    PathImage = new QLabel(this);
    PathImage->setObjectName(u"PathImage"_s);
    PathImage->setFixedWidth(18);
    band->addWidget(PathImage);
    band->addWidget(new QLabel(u"Элемент"_s, this));
    ReportPath = new QLineEdit(this);
    ReportPath->setObjectName(u"ReportPath"_s);
    ReportPath->setReadOnly(true);
    ReportPath->setToolTip(u"Текущий элемент"_s);
    band->addWidget(ReportPath, 1);
    layout->insertLayout(0, band);

    auto* left = new QWidget(PanelLeft);
    left->setObjectName(u"ReportGroups"_s);
    left->setMinimumWidth(kLeftMin);
    left->setMaximumWidth(kLeftMax);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(new QLabel(u"Группы отчетов"_s, left));
    ReportIndex = new vorta::tree::DBTreeView(left);
    ReportIndex->setObjectName(u"ReportIndex"_s);
    ReportIndex->setToolTip(u"Индекс отчетов"_s);
    // A family shows its own image; the levels below have theirs.
    ReportIndex->setImageHook([](int level, const vorta::db::AbstractDataSet& ds, int row) {
        if (level != 0)
            return -1;
        const int image = ds.fieldIndex(u"ImageIndex"_s);
        return image < 0 ? -1 : ds.value(row, image).toInt();
    });
    // The data sets behind the tree follow the selection: only the selected node opens.
    ReportIndex->setExpandFilter(
        [this](const QModelIndex& node) { return node == ReportIndex->currentIndex(); });
    // The tree starts with the levels of family 0, although m_family is still -1. The first
    // selection therefore differs from m_family and goes through BindFamily, even when it is
    // family 0. The -1 leaves the family's image to the hook above.
    ReportIndex->setLevels({{app->ReportTypes, LabelTemplate(u"TEXT"_s), -1},
                            {app->ReportModuleList, LabelTemplate(u"TEXT"_s), kModuleImage}});
    leftLayout->addWidget(ReportIndex, 1);
    connect(ReportIndex, &vorta::tree::DBTreeView::nodeSelected, this,
            &TReportDesighn::ReportIndexNodeSelected);

    auto* right = new QWidget(PanelLeft);
    right->setObjectName(u"ReportsPanel"_s);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(new QLabel(u"Список отчетов"_s, right));
    MemoSplitter = new QSplitter(Qt::Vertical, right);
    MemoSplitter->setObjectName(u"MemoSplitter"_s);
    ReportGrid = new vorta::grid::DBGrid(MemoSplitter);
    ReportGrid->setObjectName(u"ReportGrid"_s);
    ReportGrid->setToolTip(u"Список отчетов для текущей подгруппы"_s);
    DSReport = new vorta::grid::DataSetModel(nullptr, ReportGrid);
    DSReport->setObjectName(u"DSReport"_s);
    ReportGrid->setModel(DSReport);
    ReportGrid->setMultiSelect(false);
    ReportGrid->setEditing(false);
    vorta::grid::GridColumn text(u"TEXT"_s, u"Название отчета"_s, 420);
    text.readOnly = true;
    ReportGrid->setColumns({text});
    ReportGrid->setSortMarker(0, vorta::grid::SortMarker::Down);
    ReportGrid->horizontalHeader()->setStretchLastSection(true);
    DiscriptionMemo = new QPlainTextEdit(MemoSplitter);
    DiscriptionMemo->setObjectName(u"DiscriptionMemo"_s);
    DiscriptionMemo->setReadOnly(true);
    // Both widgets are already children of the splitter; adding them again fixes their order, grid
    // at 0 and memo at 1, which the stretch factors and KeepPaneSize count on.
    MemoSplitter->addWidget(ReportGrid);
    MemoSplitter->addWidget(DiscriptionMemo);
    MemoSplitter->setStretchFactor(0, 4);
    MemoSplitter->setStretchFactor(1, 1);
    rightLayout->addWidget(MemoSplitter, 1);
    PanelLeft->addWidget(left);
    PanelLeft->addWidget(right);
    PanelLeft->setStretchFactor(1, 1);
    PanelLeft->setSizes({kLeftMax, 900});

    connect(ReportGrid, &QAbstractItemView::doubleClicked, this, [this] {
        UpdateActions();
        if (DesReport->isEnabled())
            DesReportExecute();
    });
    // Both families' report sets are connected once, so a family switch needs no reconnecting.
    // ShowDiscription reads whichever set is in use, so a signal from the other one only writes
    // the same text again.
    for (DataSet* ds : {app->SystemReport, app->Report}) {
        connect(ds, &vorta::db::AbstractDataSet::currentRowChanged, this,
                &TReportDesighn::ShowDiscription);
        connect(ds, &vorta::db::AbstractDataSet::layoutReset, this,
                &TReportDesighn::ShowDiscription);
        connect(ds, &vorta::db::AbstractDataSet::dataChanged, this,
                &TReportDesighn::ShowDiscription);
    }
    for (DataSet* ds : {app->ReportL1, app->ReportL2, app->Report, app->SystemReport})
        TActionDispatcher::Instance()->Watch(ds);
    if (Context().System)
        Context().System->SetGridTitle({ReportGrid});
}

void TReportDesighn::CreateActions()
{
    auto make = [this](const QString& name, const QString& caption, const QString& hint, int image,
                       const QList<QKeySequence>& keys = {}) {
        auto* a = new QAction(vorta::widgets::ImageList::icon(image), caption, this);
        a->setObjectName(name);
        a->setToolTip(hint.isEmpty() ? caption : hint);
        a->setStatusTip(hint);
        a->setShortcuts(keys);
        // The keys work only while the focus is in this window or its children, so another window
        // can use the same ones. This needs the action added to the window itself, which the next
        // call does.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
        return a;
    };
    ReportL1New =
        make(u"ReportL1New"_s, u"Группа отчетов"_s, u"Создать группу отчетов"_s, kGroupImage);
    ReportL2New = make(u"ReportL2New"_s, u"Подгруппа отчетов"_s, u"Создать подгруппу отчетов"_s,
                       kSubgroupImage);
    ReportL2Edit = make(u"ReportL2Edit"_s, u"Правка"_s, {}, 6);
    ReportL2Delete = make(u"ReportL2Delete"_s, u"Удалить"_s, {}, 9);
    ReportNew =
        make(u"ReportNew"_s, u"Создать отчет"_s, {}, 3, {QKeySequence(Qt::CTRL | Qt::Key_Insert)});
    ReportEdit = make(u"ReportEdit"_s, u"Правка"_s, {}, 7, {QKeySequence(Qt::Key_F2)});
    ReportDelete = make(u"ReportDelete"_s, u"Удалить отчет"_s, {}, 8,
                        {QKeySequence(Qt::CTRL | Qt::Key_Delete)});
    // Enter of the main keys and of the keypad alike.
    DesReport =
        make(u"DesReport"_s, u"Конструктор"_s, {}, 29,
             {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    // The shared "Печать" is not lent to this window: Ctrl+P previews the current report.
    Preview = make(u"Preview"_s, u"Просмотр"_s, {}, 11, {QKeySequence(Qt::CTRL | Qt::Key_P)});

    connect(ReportL1New, &QAction::triggered, this, &TReportDesighn::ReportL1NewExecute);
    connect(ReportL2New, &QAction::triggered, this, &TReportDesighn::ReportL2NewExecute);
    connect(ReportL2Edit, &QAction::triggered, this, &TReportDesighn::ReportL2EditExecute);
    connect(ReportL2Delete, &QAction::triggered, this, &TReportDesighn::ReportL2DeleteExecute);
    connect(ReportNew, &QAction::triggered, this, &TReportDesighn::ReportNewExecute);
    connect(ReportEdit, &QAction::triggered, this, &TReportDesighn::ReportEditExecute);
    connect(ReportDelete, &QAction::triggered, this, &TReportDesighn::ReportDeleteExecute);
    connect(DesReport, &QAction::triggered, this, &TReportDesighn::DesReportExecute);
    connect(Preview, &QAction::triggered, this, &TReportDesighn::PreviewExecute);

    // The drop-down of the two create commands of the tree.
    GroupButton = AddNewButton({ReportL1New, ReportL2New}, u"Підгрупа звітів"_s);
    GroupButton->setText(u"Підгрупа звітів"_s);
    SlaveToolBar->addActions({ReportL2Edit, ReportL2Delete});
    SlaveToolBar->addSeparator();
    SlaveToolBar->addActions({ReportNew, DesReport, ReportEdit, ReportDelete});
    SlaveToolBar->addSeparator();
    SlaveToolBar->addAction(Preview);
}

void TReportDesighn::CreateMenus()
{
    EditMenu->addActions({ReportL1New, ReportL2New, ReportL2Edit, ReportL2Delete});
    EditMenu->addSeparator();
    EditMenu->addActions({ReportNew, ReportEdit, ReportDelete, DesReport, Preview});
    TSystemDM* system = Context().System;
    AddPopupMenu(ReportIndex, {ReportL1New, ReportL2New, ReportNew, ReportL2Edit, ReportL2Delete, nullptr,
                        system->Find, nullptr, system->TreeColor, system->TreeFont});
    AddPopupMenu(ReportGrid, {ReportNew, ReportEdit, ReportDelete, DesReport, Preview, nullptr,
                       system->Find, nullptr, system->GridColor, system->GridFont});
}

void TReportDesighn::CreateSettings()
{
    SlavePropStorage->setSection(kSection);
    SlavePropStorage->setStoredProps(
        {u"ReportL1New.ShortCut"_s, u"ReportL2New.ShortCut"_s, u"ReportL2Edit.ShortCut"_s,
         u"ReportL2Delete.ShortCut"_s, u"ReportNew.ShortCut"_s, u"ReportEdit.ShortCut"_s,
         u"ReportDelete.ShortCut"_s, u"DesReport.ShortCut"_s, u"Preview.ShortCut"_s});
    // The index is the pane's position in its splitter: 1 is the memo below the grid, 0 the tree
    // panel on the left.
    KeepPaneSize(u"DiscriptionMemo.Height"_s, MemoSplitter, 1, 50);
    KeepPaneSize(u"PanelLeft.Width"_s, PanelLeft, 0, kLeftMin, kLeftMax);
}

// Returns null before the first selection, when m_family is -1, so callers must test the result or
// an action that depends on it. Family 0 gives SystemReport, any later one Report. The answer
// changes the moment m_family does.
vorta::db::DataSet* TReportDesighn::GridDataSet() const
{
    TFAppDM* app = Context().AppDM;
    if (!app || m_family < 0)
        return nullptr;
    return m_family == 0 ? app->SystemReport : app->Report;
}

void TReportDesighn::BindFamily(int NewFamily)
{
    TFAppDM* app = Context().AppDM;
    // Must come before m_family changes, because GridDataSet still has to name the old set. On the
    // first call the result is null and nothing is closed.
    if (DataSet* old = GridDataSet())
        Context().System->CloseDataSet({old});
    m_family = NewFamily;
    // Nodes opened under the other family would show the new family's rows: all close, and
    // the selected family node stays selected.
    ReportIndex->collapseAll();
    if (m_family == 0)
        ReportIndex->setLevels({{app->ReportTypes, LabelTemplate(u"TEXT"_s), -1},
                                {app->ReportModuleList, LabelTemplate(u"TEXT"_s), kModuleImage}});
    else
        ReportIndex->setLevels({{app->ReportTypes, LabelTemplate(u"TEXT"_s), -1},
                                {app->ReportL1, LabelTemplate(u"TEXT"_s), kGroupImage},
                                {app->ReportL2, LabelTemplate(u"TEXT"_s), kSubgroupImage}});
    // GridDataSet already answers for the new family here. ShowNode opens that set later, once a
    // suitable node is selected.
    DSReport->setDataSet(GridDataSet());
    ReportGrid->applyColumns();
}

// The family comes from the current row of ReportTypes, not from the node; while that set is
// closed or empty the present family stands. Within one family the node is shown at once,
// otherwise the work is queued and this call returns without showing anything.
void TReportDesighn::ReportIndexNodeSelected(int NodeLevel)
{
    const vorta::db::MemoryDataSet* types = Context().AppDM->ReportTypes;
    const int family =
        types->isOpen() && !types->isEmpty() ? types->value(u"IDKey"_s).toInt() : m_family;
    if (family != m_family) {
        // The tree is read anew for the other family once the selection has settled: the
        // items of the node being selected must outlive its own change signal.
        if (!m_switching) {
            // Further selections add no second call while one is pending. The pending call reads
            // the family and the level afresh: after a move from family 0 to 1 and quickly back,
            // it finds 0 and binds family 0.
            m_switching = true;
            // Passing this as the context drops the pending call if the window is destroyed first.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    // Cleared before the tree is rebuilt, so a selection made during the rebuild
                    // can queue a switch of its own.
                    m_switching = false;
                    const vorta::db::MemoryDataSet* t = Context().AppDM->ReportTypes;
                    if (t->isOpen() && !t->isEmpty())
                        BindFamily(t->value(u"IDKey"_s).toInt());
                    ShowNode(ReportIndex->currentLevel());
                },
                Qt::QueuedConnection);
        }
        return;
    }
    ShowNode(NodeLevel);
}

void TReportDesighn::ShowNode(int NodeLevel)
{
    m_level = NodeLevel;
    ReportPath->setText(TSystemDM::FullPath(ReportIndex->currentIndex()));
    const int image = ReportIndex->currentImage();
    PathImage->setPixmap(image >= 0 ? vorta::widgets::ImageList::icon(image).pixmap(16, 16)
                                    : QPixmap());
    if (DataSet* grid = GridDataSet()) {
        // Closed on each selection, even within one family, so the grid cannot keep the rows of
        // the node left behind. It opens again only at the level that holds reports: 1 in family
        // 0, 2 in family 1. A group, family 1 at level 1, leaves the grid empty, and the report
        // commands go off with it.
        Context().System->CloseDataSet({grid});
        if ((m_family == 0 && m_level == 1) || (m_family == 1 && m_level == 2))
            Context().System->OpenDataSet({grid}, true);
    }
    // Both calls read the state of the grid's data set, so they must follow its reopening.
    ShowDiscription();
    UpdateActions();
}

// Runs as a slot of the two report sets and directly from ShowNode. With no row to show it clears
// the memo, so a description does not outlive its report.
void TReportDesighn::ShowDiscription()
{
    const DataSet* grid = GridDataSet();
    DiscriptionMemo->setPlainText(grid && grid->isOpen() && !grid->isEmpty()
                                      ? grid->value(u"DISCRIPTION"_s).toString()
                                      : QString());
}

bool TReportDesighn::HasReports() const
{
    const DataSet* grid = GridDataSet();
    return grid && grid->isOpen() && !grid->isEmpty();
}

// Works out which commands apply from the family, the level and the state of the data sets. Each
// command calls it again before acting, so these conditions are also the commands' preconditions.
void TReportDesighn::UpdateActions()
{
    TFAppDM* app = Context().AppDM;
    const bool general = m_family == 1;
    ReportL1New->setEnabled(general);
    ReportL2New->setEnabled(general && HasCurrentKey(app->ReportL1) && app->ReportL2->isOpen());
    // Level 0 is the family itself, which is not edited here, and general rules out the nodes of
    // family 0.
    const bool node = general && m_level > 0 && ReportIndex->currentIndex().isValid();
    ReportL2Edit->setEnabled(node);
    ReportL2Delete->setEnabled(node);
    const DataSet* grid = GridDataSet();
    const bool gridOpen = grid && grid->isOpen();
    // In family 0 ShowNode opens the grid only under a module window, so that test is enough. In
    // family 1 a current subgroup is required as well, and before the first selection the result
    // is false.
    ReportNew->setEnabled(m_family == 0 ? gridOpen
                                        : general && app->ReportL2->isOpen() && gridOpen &&
                                              !app->ReportL2->isEmpty());
    const bool reports = HasReports();
    for (QAction* a : {ReportEdit, ReportDelete, DesReport, Preview})
        a->setEnabled(reports);
}

void TReportDesighn::ActivateHook()
{
    TFAppDM* app = Context().AppDM;
    if (app && Context().System)
        Context().System->RefreshDataSetCheck(
            {app->ReportL1, app->ReportL2, app->Report, app->SystemReport});
}

// The leading :: picks the free function; the bare name would find this member, which takes one
// argument.
void TReportDesighn::RunGuarded(const std::function<void()>& Body)
{
    ::RunGuarded(Body, this);
}

// The state may have changed since the last refresh, so it is computed anew and tested before the
// insert.
void TReportDesighn::ReportL1NewExecute()
{
    UpdateActions();
    if (ReportL1New->isEnabled())
        RunGuarded([this] { Context().AppDM->ReportL1->insert(); });
}

void TReportDesighn::ReportL2NewExecute()
{
    UpdateActions();
    if (ReportL2New->isEnabled())
        RunGuarded([this] { Context().AppDM->ReportL2->insert(); });
}

// One command serves both levels: the tree's current data set is ReportL1 on a group and ReportL2
// on a subgroup. The enabled test keeps the family node out.
void TReportDesighn::ReportL2EditExecute()
{
    UpdateActions();
    if (ReportL2Edit->isEnabled())
        RunGuarded([this] { ReportIndex->currentDataSet()->edit(); });
}

void TReportDesighn::ReportL2DeleteExecute()
{
    UpdateActions();
    if (ReportL2Delete->isEnabled())
        Context().AppDM->DeleteRecordDlg(qobject_cast<DataSet*>(ReportIndex->currentDataSet()));
}

// ReportNew is enabled only with an open grid set, so GridDataSet is not null inside the guarded
// call.
void TReportDesighn::ReportNewExecute()
{
    UpdateActions();
    if (ReportNew->isEnabled())
        RunGuarded([this] { GridDataSet()->insert(); });
}

void TReportDesighn::ReportEditExecute()
{
    UpdateActions();
    if (ReportEdit->isEnabled())
        RunGuarded([this] { GridDataSet()->edit(); });
}

void TReportDesighn::ReportDeleteExecute()
{
    UpdateActions();
    if (ReportDelete->isEnabled())
        Context().AppDM->DeleteRecordDlg(GridDataSet());
}

void TReportDesighn::PreviewExecute()
{
    UpdateActions();
    if (Preview->isEnabled())
        Context().System->RunReport(GridDataSet()->findField(u"REPORTFORM"_s), this);
}

// Switches off the container's routing, puts the current row into edit, runs the designer, writes
// the result into REPORTFORM and saves the row. When the save fails, the design is handed to
// IBDesignerSaveReport before the edit is ended.
void TReportDesighn::DesReportExecute()
{
    UpdateActions();
    if (!DesReport->isEnabled())
        return;
    TFAppDM* app = Context().AppDM;
    DataSet* reports = GridDataSet();
    // The row goes into edit without the record dialog; the routing comes back however the
    // design ends.
    vorta::db::DataSetsContainer* container = reports->container();
    // The former state is remembered, not assumed to be on, so a container that was already
    // inactive stays so.
    const bool wasActive = container && container->isActive();
    if (container)
        container->setActive(false);
    // Runs on every way out below, after the SaveDataSet calls, so they too happen with the
    // routing off. A data set without a container has nothing to restore.
    auto resume = qScopeGuard([container, wasActive] {
        if (container)
            container->setActive(wasActive);
    });
    try {
        reports->edit();
    } catch (const vorta::db::Abort&) {
        return;
    } catch (const vorta::db::Error& e) {
        vorta::ui::error(ServerErrorMessage(e), this);
        return;
    }
    const QString name = reports->value(u"TEXT"_s).toString();
    vorta::report::Template designed;
    // On a false result no design is stored, but the edit begun above is still open and has to be
    // ended, with 1 where the saving path passes 0.
    if (!Context().System->DesignReport(reports->findField(u"REPORTFORM"_s), name, designed,
                                        this)) {
        app->SaveDataSet(reports, 1);
        return;
    }
    try {
        reports->setValue(u"REPORTFORM"_s, designed.toBytes());
    } catch (const vorta::db::Error& e) {
        vorta::ui::error(ServerErrorMessage(e), this);
    }
    // Zero from SaveDataSet means success. A row no longer in edit skips the save and goes on to
    // the fallback below.
    if (reports->isEditing() && app->SaveDataSet(reports, 0) == 0)
        return;
    // The server refused the row (its message has been shown): the design need not be lost.
    bool saved = false;
    // The SaveDataSet call after this one runs whatever saved reports, so the row does not wait in
    // edit for the outcome.
    TSystemDM::IBDesignerSaveReport(designed, name, true, saved, this);
    app->SaveDataSet(reports, 1);
}
