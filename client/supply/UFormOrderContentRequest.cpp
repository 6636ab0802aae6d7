/*
 * Builds the window of one supply order and runs the commands that work on a single line of it.
 * Toolbar, menu, shortcut and double-click commands end in Execute methods, which call
 * UpdateActions first and go on only if their action is then enabled. The resulting append, edit,
 * post or cancel on OrderContentRequest comes back as an event in DealershipContDataSetEvent,
 * which fills new lines, computes the cost and, in grid mode, ends the write transaction. The
 * checked state of ToolButton7 chooses between grid and form mode, and the event handler, the post
 * error handler and the commands all read it.
 */
#include "client/supply/UFormOrderContentRequest.h"

#include "client/data/UDataSetGroup.h"
#include "client/data/UFAppDM.h"
#include "client/data/UServerError.h"
#include "client/shell/UActionDispatcher.h"
#include "client/shell/UCatalogPanel.h"
#include "client/shell/USystemDM.h"
#include "client/supply/USupplyDataSets.h"
#include "platform/db/Abort.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetsContainer.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Transaction.h"
#include "platform/grid/DBGrid.h"
#include "platform/grid/DataSetModel.h"
#include "platform/settings/PropStorage.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ImageList.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QMenu>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;
using namespace SupplyDataSets;
using vorta::db::AbstractDataSet;
using vorta::db::DataSet;
using vorta::db::DataSetEvent;

// The order of the Create calls matters. The grid's model wraps OrderContentRequest, so data sets
// come before controls; CreateActions takes commands from CatalogFrame1 and hangs a menu on
// GridDealership, so controls come before actions; the custom settings read ToolButton7 and
// Splitter, so they come last.
TFormOrderContentRequest::TFormOrderContentRequest(QWidget* Owner, const TModuleParams& Params,
                                                   const TModuleContext& ModuleContext)
    : TSlaveForm(Owner, ModuleContext), m_params(Params)
{
    setObjectName(u"FormOrderContentRequest"_s);
    SetHelpContext(1030);
    SetDocumentKey(Params.Key);
    CreateDataSets();
    CreateImportDataSets();
    CreateControls();
    CreateActions();
    CreateSettings();
    TSystemDM* system = Context().System;
    // The key has to be set before the open. An order whose row no longer exists opens without
    // error but empty, and is treated like a failed open.
    OrderListRequest->setParam(u"IDKey"_s, Params.Key);
    if (!system || system->OpenDataSet({OrderListRequest, OrderContentRequest}, true) != 0 ||
        OrderListRequest->isEmpty())
        InitFailed();
    CatalogFrame1->SetCatalogMode(0);
    CatalogFrame1->SetGridEditing(false);
    // The condition is set before the level data sets are opened below, so their first read
    // already leaves out the sections marked as deleted.
    if (auto* sections = qobject_cast<DataSet*>(CatalogFrame1->LevelDataSets().value(0)))
        sections->setCondition(u"SupplierFilter"_s, u"ISDel=0"_s);
    // The catalogue's purchase prices in the order's currency on the order's date.
    Items()->setParam(u"IDDate"_s, OrderListRequest->value(u"IDDATE"_s).toDate());
    // The date and the currency come from the order's row, so they can be read only once
    // OrderListRequest is open and known not to be empty.
    Items()->setParam(u"IDCurrencyDlg"_s, OrderListRequest->value(u"IDCURRENCY"_s));
    if (system->OpenDataSet(CatalogFrame1->LevelDataSets(), true) != 0)
        InitFailed();
    CatalogFrame1->ShowTree();
    CatalogFrame1->RestorePanelSettings();
    // The button's toggled signal fires only on a change, so a button still in its initial state
    // has never told the grid anything. This call brings the grid to the button's state in either
    // case.
    SetGridEditing(ToolButton7->isChecked());
}

TFormOrderContentRequest::~TFormOrderContentRequest()
{
    // Settings are saved first, while the panel, the splitter and the button still exist: Qt
    // deletes child widgets in the base class destructor, after this body.
    CatalogFrame1->SavePanelSettings();
    SaveSlaveSettings();
    if (Context().System) {
        // The import's data sets are not in this list because ImportFromContentExecute closes them
        // at its own end.
        QList<AbstractDataSet*> all{OrderContentRequest, OrderListRequest, AllInvoice};
        all << CatalogFrame1->LevelDataSets() << Items();
        Context().System->CloseDataSet(all);
    }
}

void TFormOrderContentRequest::CreateDataSets()
{
    TFAppDM* appDM = Context().AppDM;
    DealershipCont = new vorta::db::DataSetsContainer(this);
    DealershipCont->setObjectName(u"DealershipCont"_s);
    // Receives the events of the data sets put into the container at the end of this method. The
    // import switches the container off with setActive(false), so nothing done in this handler
    // happens for imported lines.
    DealershipCont->setHandler(
        [this](AbstractDataSet& ds, int event) { DealershipContDataSetEvent(ds, event); });
    OrderListRequest = NewDataSet(appDM, this, u"OrderListRequest"_s,
                                  u"Select A.* from OrderListRequest A where A.idKey=?IDKey"_s);
    OrderListRequest->setReadOnly(true);
    OrderContentRequest = NewOrderContentRequest(appDM, this, OrderListRequest);
    OrderContentRequest->setKeepSorting(true);
    SetPlainStatements(OrderContentRequest, u"ORDERCONTENTREQUEST"_s, LineColumnsWritten(), false);
    // Refreshing one line uses the same select with the order condition exchanged for the line's
    // own key. The exchange is a plain text replacement that reports nothing when it finds no
    // match, so the condition must be spelled here exactly as in kOrderContentRequestSql.
    OrderContentRequest->setRefreshSql(
        QString(kOrderContentRequestSql)
            .replace(u"A.IDOrderListRequest=?IDKey"_s, u"A.IDKey=?OLD_IDKEY"_s));
    // A new line gets its key when it is created and not when it is posted. UpdateActions depends
    // on this: Save and Cancel are enabled only for a line whose IDKEY is not null.
    OrderContentRequest->setGenerator(u"ORDERCONTENTREQUESTGEN"_s, u"IDKEY"_s,
                                      DataSet::GeneratorMode::OnNewRecord);
    OrderContentRequest->setPostErrorHandler([this](AbstractDataSet&, const vorta::db::Error& e) {
        return OrderContentRequestPostError(e);
    });
    // The receipts that hold at least one line made from a line of this order. The IN subquery
    // yields each receipt once, however many of its lines lead back to the order, and the inner
    // joins leave out a receipt whose supplier or depot has no row.
    AllInvoice = NewDataSet(
        appDM, this, u"AllInvoice"_s,
        u"Select A.*,B.Text as SupplierText,C.Text as DepotText from Invoice01 A,Supplier B,"
        u"Depot C where A.IDSupplier=B.IDKey and A.IDDepot=C.IDKey and A.IDKey in (Select "
        u"A.IDKey from Invoice01 A,Dealership01 B,OrderContentRequest C where "
        u"B.IDOrderContentRequest=C.IDKey and B.IDInvoice01=A.IDKey and "
        u"C.IDOrderListRequest=?IDKey)"_s);
    AllInvoice->setReadOnly(true);
    // Only the order and its lines raise events in this window. AllInvoice stays outside the
    // container, so walking through it in OpenInvoiceExecute does not reach the handler.
    for (AbstractDataSet* ds :
         std::initializer_list<AbstractDataSet*>{OrderListRequest, OrderContentRequest}) {
        ds->setContainer(DealershipCont);
        TActionDispatcher::Instance()->Watch(ds);
    }
}

// Decides what a refused post does. In form mode and during an import the error goes back to the
// caller as it is. In grid mode the message is shown here, the write transaction is rolled back
// and the post ends as an Abort, which SetTransportDutiesExecute therefore counts without showing
// a second message.
vorta::db::PostErrorAction
TFormOrderContentRequest::OrderContentRequestPostError(const vorta::db::Error& e)
{
    // The import cancels and counts its own refused lines and keeps its transaction.
    if (!GridEditing() || m_importing)
        return vorta::db::PostErrorAction::Fail;
    vorta::ui::error(ServerErrorMessage(e), this);
    // Grid mode commits after each post, so the rollback takes back the refused line and leaves
    // the lines saved before it.
    if (Context().AppDM && Context().AppDM->TrWrite->isActive())
        Context().AppDM->TrWrite->rollback();
    return vorta::db::PostErrorAction::Abort;
}

void TFormOrderContentRequest::CreateControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Splitter = new QSplitter(Qt::Vertical, this);
    Splitter->setObjectName(u"Splitter"_s);
    CatalogFrame1 = TCatalogPanel::Create(
        Splitter, u"Содержание документа заказ на поставку вставка"_s, Context());
    if (!CatalogFrame1)
        InitFailed();
    CatalogFrame1->setObjectName(u"CatalogFrame1"_s);
    auto* bottom = new QWidget(Splitter);
    auto* bottomLayout = new QVBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->setSpacing(0);
    LineToolBar = new QToolBar(bottom);
    LineToolBar->setObjectName(u"LineToolBar"_s);
    LineToolBar->setIconSize(QSize(16, 16));
    bottomLayout->addWidget(LineToolBar);
    GridDealership = new vorta::grid::DBGrid(bottom);
    GridDealership->setObjectName(u"GridDealership"_s);
    // The model is a child of the grid and reads OrderContentRequest directly, which is why row
    // numbers of the grid are used as row numbers of the data set in the colour hook below.
    GridDealership->setModel(new vorta::grid::DataSetModel(OrderContentRequest, GridDealership));
    bottomLayout->addWidget(GridDealership, 1);
    Splitter->addWidget(CatalogFrame1);
    Splitter->addWidget(bottom);
    Splitter->setStretchFactor(0, 1);
    Splitter->setStretchFactor(1, 1);
    layout->addWidget(Splitter, 1);

    GridDealership->setColumns(LineColumns(true));
    GridDealership->setFooterVisible(true);
    GridDealership->setCellParamsHook(
        [this](const QModelIndex& i, const vorta::grid::GridColumn&, vorta::grid::CellParams& p) {
            // The focused cell and selected cells keep their normal colours, so the line's colour
            // does not fight with the highlight. The open check comes first because the grid may
            // paint while the data set is closed.
            if (!OrderContentRequest->isOpen() ||
                (GridDealership->hasFocus() && GridDealership->currentIndex() == i) ||
                GridDealership->selectionModel()->isSelected(i))
                return;
            p.foreground = LineColor(*OrderContentRequest, i.row());
        });
    // Leads from a line back to its item in the catalogue. The row check covers a double click
    // while there is no current line.
    connect(GridDealership, &QAbstractItemView::doubleClicked, this, [this] {
        if (OrderContentRequest->isOpen() && OrderContentRequest->currentRow() >= 0)
            CatalogFrame1->JumpInDetails(
                OrderContentRequest->value(u"IDCOMMODITYDETAILS"_s).toInt());
    });
    // A double click in the catalogue adds the item as a new line. The action's enabled state may
    // date from an earlier row, so it is brought up to date before it is tested. Mode 0 is the one
    // the constructor selects and Items() reads.
    connect(CatalogFrame1->GridOfMode(0), &QAbstractItemView::doubleClicked, this, [this] {
        UpdateActions();
        if (NewDealership->isEnabled())
            NewDealershipExecute();
    });
    if (Context().System)
        Context().System->SetGridTitle({GridDealership});
}

void TFormOrderContentRequest::CreateActions()
{
    auto make = [this](const QString& name, const QString& caption, const QString& hint, int image,
                       const QKeySequence& key = {}) {
        auto* a = new QAction(vorta::widgets::ImageList::icon(image), caption, this);
        a->setObjectName(name);
        a->setToolTip(hint);
        a->setStatusTip(hint);
        a->setShortcut(key);
        // The shortcut works while the focus is in this window or in a child of it, so the same
        // key can serve another window. This needs the addAction call below: an action that
        // belongs to no widget has no place where its shortcut could fire.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
        return a;
    };
    NewDealership = make(u"NewDealership"_s, u"Создать строку документа"_s,
                         u"Новая строка документа"_s, 4, QKeySequence(Qt::Key_Insert));
    EditDealership = make(u"EditDealership"_s, u"Правка строки документа"_s,
                          u"Правка строки документа"_s, 7, QKeySequence(Qt::Key_F4));
    DeleteDealership = make(u"DeleteDealership"_s, u"Удалить строку документа"_s,
                            u"Удалить строку документа"_s, 8, QKeySequence(Qt::Key_F8));
    MakeCopyRecord = make(u"MakeCopyRecord"_s, u"Создать копию строки"_s,
                          u"Создать копию строки документа"_s, 59);
    CreateInvoice = make(u"CreateInvoice"_s, u"Создать накладную прихода"_s,
                         u"Создать накладную прихода"_s, 60);
    Save = make(u"Save"_s, u"Сохранить"_s, u"Сохранить изменения "_s, 42,
                QKeySequence(Qt::CTRL | Qt::Key_S));
    Cancel = make(u"Cancel"_s, u"Отменить изменения"_s, u"Отмена изменений"_s, 43);
    OpenInvoice =
        make(u"OpenInvoice"_s, u"Открыть накладные"_s, u"Открыть все приходные накладные"_s, 14);
    ImportFromContent = make(u"ImportFromContent"_s, u"Импорт данных "_s, u"Импорт данных "_s, 64);
    SetTransportDuties =
        make(u"SetTransportDuties"_s, u"Транспортный сбор"_s, u"Транспортный сбор"_s, 15);
    ToolButton7 = make(u"ToolButton7"_s, u"Режим редактирования (Сетка/Форма)"_s,
                       u"Режим редактирования (Сетка/Форма)"_s, 0);
    ToolButton7->setCheckable(true);
    connect(NewDealership, &QAction::triggered, this,
            &TFormOrderContentRequest::NewDealershipExecute);
    connect(EditDealership, &QAction::triggered, this,
            &TFormOrderContentRequest::EditDealershipExecute);
    connect(DeleteDealership, &QAction::triggered, this,
            &TFormOrderContentRequest::DeleteDealershipExecute);
    connect(MakeCopyRecord, &QAction::triggered, this,
            &TFormOrderContentRequest::MakeCopyRecordExecute);
    connect(CreateInvoice, &QAction::triggered, this,
            &TFormOrderContentRequest::CreateInvoiceExecute);
    connect(Save, &QAction::triggered, this, &TFormOrderContentRequest::SaveExecute);
    connect(Cancel, &QAction::triggered, this, &TFormOrderContentRequest::CancelExecute);
    connect(OpenInvoice, &QAction::triggered, this, &TFormOrderContentRequest::OpenInvoiceExecute);
    connect(ImportFromContent, &QAction::triggered, this,
            &TFormOrderContentRequest::ImportFromContentExecute);
    connect(SetTransportDuties, &QAction::triggered, this,
            &TFormOrderContentRequest::SetTransportDutiesExecute);
    // Connected to toggled and not to triggered, because the state also changes without a click:
    // the stored settings and the transport command set it from code, and the grid has to follow
    // then too.
    connect(ToolButton7, &QAction::toggled, this, &TFormOrderContentRequest::SetGridEditing);

    // The window's tool bar: the catalogue's search, print and the document commands; the line
    // commands on the tool bar between the catalogue and the lines.
    SlaveToolBar->addActions(CatalogueCommands());
    SlaveToolBar->addSeparator();
    // The shared commands belong to the system module. Without that module the window still opens,
    // only without them.
    if (Context().System)
        SlaveToolBar->addAction(Context().System->Print);
    SlaveToolBar->addActions(
        {OpenInvoice, CreateInvoice, ImportFromContent, SetTransportDuties, ToolButton7});
    LineToolBar->addActions(LineNavigator());
    LineToolBar->addSeparator();
    LineToolBar->addActions(
        {NewDealership, EditDealership, DeleteDealership, MakeCopyRecord, Save, Cancel});

    EditMenu->addActions(
        {NewDealership, EditDealership, DeleteDealership, MakeCopyRecord, Save, Cancel});
    EditMenu->addSeparator();
    EditMenu->addActions({CreateInvoice, OpenInvoice, ImportFromContent, SetTransportDuties,
                          CatalogFrame1->QuickSearchAction()});
    // The menu is a child of the grid and is deleted with it. Its actions belong to the window or
    // to the system module, so deleting the menu leaves them alone.
    auto* menu = new QMenu(GridDealership);
    menu->setObjectName(u"GridDealershipPopup"_s);
    menu->addActions(
        {NewDealership, EditDealership, DeleteDealership, MakeCopyRecord, Save, Cancel});
    menu->addSeparator();
    menu->addActions({SetTransportDuties, ImportFromContent, CreateInvoice});
    if (Context().System) {
        menu->addSeparator();
        menu->addActions({Context().System->GridCopy, Context().System->GridSelectAll,
                          Context().System->GridPaste, Context().System->GridSaveSelection,
                          Context().System->Find, Context().System->RefreshAllDataSet,
                          Context().System->GridColor, Context().System->SetColumnsVisible});
    }
    GridDealership->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(GridDealership, &QWidget::customContextMenuRequested, menu,
            [this, menu](const QPoint& pos) { menu->popup(GridDealership->mapToGlobal(pos)); });
}

// Finds the panel's commands by object name. A name the panel does not have is skipped without a
// message, so renaming an action there removes its button here.
QList<QAction*> TFormOrderContentRequest::CatalogueCommands() const
{
    // The catalogue is in its editing mode here: its maintenance commands come along.
    static const char* const names[] = {"NewCommodityL0", "NewCommodityL1",      "NewCommodityL2",
                                        "NewCommodity",   "NewCommodityDetails", "EditNode",
                                        "DeleteNode",     "QuickSearch",         "ShowImg"};
    QList<QAction*> commands;
    for (const char* name : names) {
        if (auto* a = CatalogFrame1->findChild<QAction*>(QString::fromLatin1(name)))
            commands << a;
    }
    // The search command is added by its accessor if the lookup by name did not bring it, so the
    // tool bar has it exactly once either way.
    if (!commands.contains(CatalogFrame1->QuickSearchAction()))
        commands << CatalogFrame1->QuickSearchAction();
    return commands;
}

// Builds the navigation commands of the line grid from a table, followed by a refresh command.
// They have no shortcuts and are not touched by UpdateActions, so each checks for itself whether
// it can run.
QList<QAction*> TFormOrderContentRequest::LineNavigator()
{
    struct Step
    {
        const char16_t* name;
        const char16_t* hint;
        QStyle::StandardPixmap icon;
        // A pointer to the member function that makes the move, so one connection body serves the
        // whole table.
        void (AbstractDataSet::*move)();
    };
    static const Step steps[] = {
        {u"NavFirst", u"Первая строка", QStyle::SP_MediaSkipBackward, &AbstractDataSet::first},
        {u"NavPrior", u"Предыдущая строка", QStyle::SP_MediaSeekBackward, &AbstractDataSet::prior},
        {u"NavNext", u"Следующая строка", QStyle::SP_MediaSeekForward, &AbstractDataSet::next},
        {u"NavLast", u"Последняя строка", QStyle::SP_MediaSkipForward, &AbstractDataSet::last}};
    QList<QAction*> actions;
    for (const Step& step : steps) {
        auto* a =
            new QAction(style()->standardIcon(step.icon), QString::fromUtf16(step.hint), this);
        a->setObjectName(QString::fromUtf16(step.name));
        // The member pointer is copied into the lambda, which lives as long as the action, well
        // after the loop variable is gone.
        connect(a, &QAction::triggered, this, [this, move = step.move] {
            if (OrderContentRequest->isOpen())
                RunGuarded([this, move] { (OrderContentRequest->*move)(); });
        });
        actions << a;
    }
    auto* refresh =
        new QAction(style()->standardIcon(QStyle::SP_BrowserReload), u"Обновить строки"_s, this);
    refresh->setObjectName(u"NavRefresh"_s);
    connect(refresh, &QAction::triggered, this, [this] {
        if (Context().System)
            Context().System->RefreshDataSetCheck({OrderContentRequest});
    });
    actions << refresh;
    return actions;
}

void TFormOrderContentRequest::CreateSettings()
{
    SlavePropStorage->setSection(u"Содержание документа заказ на поставку"_s);
    SlavePropStorage->setStoredProps({u"EditDealership.ShortCut"_s, u"MakeCopyRecord.ShortCut"_s,
                                      u"NewDealership.ShortCut"_s, u"DeleteDealership.ShortCut"_s,
                                      u"Cancel.ShortCut"_s, u"CreateInvoice.ShortCut"_s,
                                      u"ImportFromContent.ShortCut"_s, u"OpenInvoice.ShortCut"_s,
                                      u"Save.ShortCut"_s, u"SetTransportDuties.ShortCut"_s});
    // Stored as text: "1" checks the button and any other text unchecks it. Checking it fires
    // toggled, so the grid follows a restored value at once.
    SlavePropStorage->addCustomProp(
        u"ToolButton7.Down"_s, [this] { return ToolButton7->isChecked() ? u"1"_s : u"0"_s; },
        [this](const QString& t) { ToolButton7->setChecked(t.trimmed() == u"1"_s); });
    // Keeps the height of the upper pane and gives the lower one what remains of the present
    // total. With panes of 300 and 200, a stored 350 gives 350 and 150; a stored 600 would leave a
    // negative rest, so the lower pane is asked for 1.
    SlavePropStorage->addCustomProp(
        u"CatalogFrame1.Height"_s, [this] { return QString::number(Splitter->sizes().value(0)); },
        [this](const QString& t) {
            // Text that is not a number converts to 0, and the test below then leaves the panes as
            // they are.
            const int h = t.trimmed().toInt();
            const QList<int> s = Splitter->sizes();
            if (h > 0 && s.size() == 2)
                Splitter->setSizes({h, std::max(1, s[0] + s[1] - h)});
        });
}

// Runs an operation on the data sets with this window as the parent for the free function of the
// same name. That function needs the leading colons, because inside the class the plain name finds
// this member first.
void TFormOrderContentRequest::RunGuarded(const std::function<void()>& Body)
{
    ::RunGuarded(Body, this);
}

// Can be called by the button's signal or from code. When called from code with a new value,
// setChecked fires toggled, which calls this method again; by then the button already agrees, so
// the inner call only sets the grid and the recursion ends there.
void TFormOrderContentRequest::SetGridEditing(bool On)
{
    if (ToolButton7->isChecked() != On)
        ToolButton7->setChecked(On);
    GridDealership->setEditing(On);
}

// The button is the only place where the mode is kept, so there is no second flag that could
// differ from it.
bool TFormOrderContentRequest::GridEditing() const
{
    return ToolButton7->isChecked();
}

// The items of catalogue mode 0, whichever mode the panel shows. The commands that take over the
// selected item use CurrentDetails() instead.
vorta::db::DataSet* TFormOrderContentRequest::Items() const
{
    return CatalogFrame1->DetailsOfMode(0);
}

// True when there is a stored or at least keyed current line that is not being edited. Commands
// that start from a finished line depend on it.
bool TFormOrderContentRequest::LineBrowsing() const
{
    return OrderContentRequest->isOpen() && OrderContentRequest->currentRow() >= 0 &&
           !OrderContentRequest->value(u"IDKEY"_s).isNull() && !OrderContentRequest->isEditing();
}

// Sets the enabled state from the data as it is now. The Execute methods call it and then test
// their action, so these conditions are also their preconditions; loosening one here lets the
// command run in that state.
void TFormOrderContentRequest::UpdateActions()
{
    DataSet* items = CatalogFrame1->CurrentDetails();
    // Depends on the catalogue alone: a new line can be started from any current item with a key,
    // even while the order has no lines.
    NewDealership->setEnabled(items && items->isOpen() && items->currentRow() >= 0 &&
                              !items->value(u"IDKEY"_s).isNull());
    const bool browsing = LineBrowsing();
    for (QAction* a : {EditDealership, DeleteDealership, MakeCopyRecord, CreateInvoice})
        a->setEnabled(browsing);
    // The same tests as LineBrowsing except for the last, which is reversed. Save and Cancel are
    // therefore never enabled together with the commands that need a finished line.
    const bool editing = OrderContentRequest->isOpen() && OrderContentRequest->currentRow() >= 0 &&
                         !OrderContentRequest->value(u"IDKEY"_s).isNull() &&
                         OrderContentRequest->isEditing();
    Save->setEnabled(editing);
    Cancel->setEnabled(editing);
    CatalogFrame1->CatalogActionsUpdate();
}

// The catalogue items and the lines may have been changed in other windows, so both are checked
// when this one becomes active.
void TFormOrderContentRequest::ActivateHook()
{
    if (Context().System)
        Context().System->RefreshDataSetCheck({Items(), OrderContentRequest});
}

// The append does most of its work through events: OnNewRecord fills the line from the catalogue,
// and in form mode AfterInsert passes it on to the common handler. In grid mode the line stays
// open for typing, so the focus moves to the grid and the sums wait.
void TFormOrderContentRequest::NewDealershipExecute()
{
    UpdateActions();
    if (!NewDealership->isEnabled())
        return;
    RunGuarded([this] { OrderContentRequest->append(); });
    if (GridEditing())
        GridDealership->setFocus();
    else if (Context().System)
        Context().System->RefreshSum(GridDealership);
}

// Follows the same two ways as a new line: in grid mode the cells are edited in place, in form
// mode the AfterEdit event passes the line to the common handler.
void TFormOrderContentRequest::EditDealershipExecute()
{
    UpdateActions();
    if (!EditDealership->isEnabled())
        return;
    RunGuarded([this] { OrderContentRequest->edit(); });
    if (GridEditing())
        GridDealership->setFocus();
    else if (Context().System)
        Context().System->RefreshSum(GridDealership);
}

void TFormOrderContentRequest::DeleteDealershipExecute()
{
    UpdateActions();
    if (!DeleteDealership->isEnabled() || !Context().AppDM)
        return;
    // The totals and the catalogue items are read again only if the deletion is reported as done.
    if (Context().AppDM->DeleteRecordDlg(OrderContentRequest) && Context().System) {
        Context().System->RefreshSum(GridDealership);
        Context().System->RefreshDataSetCheck({Items()});
    }
}

void TFormOrderContentRequest::MakeCopyRecordExecute()
{
    UpdateActions();
    if (MakeCopyRecord->isEnabled() && Context().System)
        Context().System->CreateRecordCopy(OrderContentRequest);
}

void TFormOrderContentRequest::SaveExecute()
{
    UpdateActions();
    // The post passes through the event handler: BeforePost computes the cost price, and in grid
    // mode AfterPost commits.
    if (Save->isEnabled())
        RunGuarded([this] { OrderContentRequest->post(); });
}

void TFormOrderContentRequest::CancelExecute()
{
    UpdateActions();
    // In grid mode the AfterCancel event also rolls back the write transaction.
    if (Cancel->isEnabled())
        OrderContentRequest->cancel();
}

// Fills a line that has just been appended, called from the OnNewRecord event. The order key, the
// red colour mark and a quantity of 1 are set in any case; without a current catalogue item the
// method stops there and the rest stays for the user to enter.
void TFormOrderContentRequest::NewLineFromCatalogue()
{
    DataSet* item = CatalogFrame1->CurrentDetails();
    OrderContentRequest->setValue(u"IDORDERLISTREQUEST"_s, OrderListRequest->value(u"IDKEY"_s));
    OrderContentRequest->setValue(u"IDCOLOR"_s, 0);
    OrderContentRequest->setValue(u"QUANTITY"_s, 1);
    OrderContentRequest->setValue(u"QUANTITYORIGINAL"_s, 1);
    if (!item || !item->isOpen() || item->currentRow() < 0)
        return;
    OrderContentRequest->setValue(u"IDCOMMODITYDETAILS"_s, item->value(u"IDKEY"_s));
    // These fields have the same names in the item and in the line, so they are copied one to one
    // and the line keeps its own values if the item changes later.
    for (const QString& f : {u"TEXT"_s, u"TEXTADD"_s, u"PROPERTYTEXT"_s, u"PROPERTYTEXTADD"_s,
                             u"CODEOWNER"_s, u"CODEPRIVATE"_s, u"IDMEASURE"_s, u"TRANSPORTDUTIES"_s,
                             u"CUSTOMERDUTIES"_s, u"TAXDUTIES"_s})
        OrderContentRequest->setValue(f, item->value(f));
    // The supplier's discount goes into the price; the line keeps it only as the expected one.
    const double price = item->value(u"NEWPRICEPRIVATE"_s).toDouble();
    const double discount = item->value(u"SALEDISCOUNT"_s).toDouble();
    // With a price of 250 and a discount of 10 percent this gives 250 - 10 * 250 / 100 = 225. The
    // line then has 225 as its original, owner and cost price, 250 as the expected price and 10 as
    // the expected discount.
    const double original = RoundHalfUp(price - discount * price / 100, 2);
    OrderContentRequest->setValue(u"PRICEORIGINAL"_s, original);
    OrderContentRequest->setValue(u"PRICEEXPECT"_s, RoundHalfUp(price, 2));
    OrderContentRequest->setValue(u"DISCOUNTEXPECT"_s, discount);
    OrderContentRequest->setValue(u"PRICEOWNER"_s, original);
    OrderContentRequest->setValue(u"PRICECOST"_s, original);
    // The prices above are already reduced, so a discount left here as well would describe the
    // same reduction twice.
    OrderContentRequest->setValue(u"SALEDISCOUNT"_s, 0);
}

// Holds the rules that apply to a line however it was changed, whether by a command, in the grid
// or by the transport walk. An import bypasses them with the container switched off and does the
// needed part itself in AppendImportLine.
void TFormOrderContentRequest::DealershipContDataSetEvent(AbstractDataSet& DataSet, int Event)
{
    // OrderListRequest is in the same container, and its events need nothing here.
    if (&DataSet != OrderContentRequest)
        return;
    const auto event = DataSetEvent(Event);
    TFAppDM* appDM = Context().AppDM;
    const bool grid = GridEditing();
    switch (event) {
    case DataSetEvent::OnNewRecord:
        NewLineFromCatalogue();
        return;
    // The cost depends on prices and duties the user may have just changed, so it is computed at
    // the last moment before the line is written.
    case DataSetEvent::BeforePost:
        if (appDM)
            appDM->GetCostPrice(OrderContentRequest);
        return;
    // In grid mode each line is its own transaction, ended here. In form mode nothing is committed
    // or rolled back by this window.
    case DataSetEvent::AfterPost:
    case DataSetEvent::AfterCancel:
        if (grid && appDM) {
            // A cancel may come before anything was written, when there is no transaction to end.
            if (appDM->TrWrite->isActive())
                event == DataSetEvent::AfterPost ? appDM->TrWrite->commit()
                                                 : appDM->TrWrite->rollback();
            // The transport walk reads the lines once, at its end.
            if (!m_walking)
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        // Queued, so the refresh runs from the event loop after the post or cancel
                        // has returned, and not inside an event of the data set it would reread.
                        // The call is bound to this window, so Qt drops it if the window is
                        // destroyed first.
                        if (Context().System)
                            Context().System->RefreshDataSetCheck({OrderContentRequest});
                    },
                    Qt::QueuedConnection);
        }
        return;
    case DataSetEvent::AfterOpen:
        if (Context().System)
            Context().System->OnSortMarkingChanged(GridDealership);
        return;
    // Grid mode edits in the cells and needs no more than this. In form mode the common handler
    // takes over the line that was just opened for input.
    case DataSetEvent::AfterInsert:
    case DataSetEvent::AfterEdit:
        if (!grid && appDM)
            appDM->CommonAppDataSetEvent(OrderContentRequest, Event);
        return;
    default:
        return;
    }
}
