/*
 * Shows and edits the lines of one order: the catalogue panel on top supplies items, and the grid
 * below holds the lines in OrderContent. The constructor builds data sets, controls, actions and
 * settings, then opens the order's header, whose values become parameters of the item query. User
 * commands append, edit, post or cancel lines, and the resulting events come back to
 * OrderContentDataSetEvent, which fills defaults, works out the price and, in grid mode, ends the
 * write transaction. ToolButton7 chooses between grid and form editing. While a whole group is
 * added, the container is inactive and m_appendingGroup is set, which turns this handling off.
 */
#include "client/orders/UFormOrderContent.h"

#include "client/data/UDataSetGroup.h"
#include "client/data/UFAppDM.h"
#include "client/data/UServerError.h"
#include "client/orders/UFormGroupDlg.h"
#include "client/orders/UOrderDataSets.h"
#include "client/orders/UOrderList.h"
#include "client/shell/UActionDispatcher.h"
#include "client/shell/UCatalogPanel.h"
#include "client/shell/USystemDM.h"
#include "platform/db/Abort.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetsContainer.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Transaction.h"
#include "platform/grid/DBGrid.h"
#include "platform/grid/DataSetModel.h"
#include "platform/settings/PropStorage.h"
#include "platform/tree/DBTreeView.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ImageList.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>
#include <stdexcept>

using namespace Qt::StringLiterals;
using namespace OrderDataSets;
using vorta::db::AbstractDataSet;
using vorta::db::DataSet;
using vorta::db::DataSetEvent;

namespace {

const QString kBelowCost = u"Предупреждение! Цена продажи ниже предполагаемой себестоимости!"_s;

} // namespace

// The four Create calls depend on their order: the grid's model needs OrderContent, the actions
// and menus need CatalogFrame1 and the grid, and the settings refer to the actions and the
// splitter. After a failed check the code goes on to use system and the header's values without
// another test, so it relies on InitFailed() not returning.
TFormOrderContent::TFormOrderContent(QWidget* Owner, const TModuleParams& Params,
                                     const TModuleContext& ModuleContext)
    : TSlaveForm(Owner, ModuleContext), m_params(Params)
{
    setObjectName(u"FormOrderContent"_s);
    SetHelpContext(1020);
    SetDocumentKey(Params.Key);
    CreateDataSets();
    CreateControls();
    CreateActions();
    CreateSettings();
    TSystemDM* system = Context().System;
    // The key must be set before the open, because the query picks the header by it. The query
    // also joins Customer, so an order without a matching customer row gives an empty set and ends
    // in InitFailed() too.
    OrderList->setParam(u"IDKey"_s, Params.Key);
    if (!system || system->OpenDataSet({OrderList, OrderContent}, true) != 0 ||
        OrderList->isEmpty())
        InitFailed();
    // Index 0 of both combos matches the ">=0" conditions set below. setCurrentIndex() does not
    // emit activated, so no filter slot runs and nothing is refreshed this early.
    ColorCombo->setCurrentIndex(0);
    BackLogCombo->setCurrentIndex(0);
    CatalogFrame1->SetCatalogMode(1);
    CatalogFrame1->SetGridEditing(false);
    if (auto* sections = qobject_cast<DataSet*>(CatalogFrame1->LevelDataSets().value(0)))
        sections->setCondition(u"SupplierFilter"_s, u"ISDel=0"_s);
    DataSet* items = OrderItems();
    // Date, currency and customer come from the header row, so these lines must stay after the
    // successful open of OrderList.
    items->setParam(u"IDDate"_s, OrderList->value(u"IDDATE"_s).toDate());
    items->setParam(u"IDCurrencyDlg"_s, OrderList->value(u"IDCURRENCY"_s));
    items->setCondition(u"EIDColor"_s, u"E.IDColor>=0"_s);
    items->setCondition(u"EBackLog"_s, u"E.BackLog>=0"_s);
    items->setParam(u"IDCustomer"_s, OrderList->value(u"IDCUSTOMER"_s));
    if (system->OpenDataSet(CatalogFrame1->LevelDataSets(), true) != 0)
        InitFailed();
    CatalogFrame1->ShowTree();
    CatalogFrame1->RestorePanelSettings();
    // Called directly because toggled is emitted only on a change: a button that stays unchecked
    // would otherwise never pass its state to the grid.
    SetGridEditing(ToolButton7->isChecked());
}

TFormOrderContent::~TFormOrderContent()
{
    // The settings are taken while the child widgets still exist; Qt deletes them after this body
    // has run.
    CatalogFrame1->SavePanelSettings();
    SaveSlaveSettings();
    if (Context().System) {
        QList<AbstractDataSet*> all{OrderContent, OrderList, AllInvoice};
        all << CatalogFrame1->LevelDataSets() << OrderItems();
        Context().System->CloseDataSet(all);
    }
}

void TFormOrderContent::CreateDataSets()
{
    TFAppDM* appDM = Context().AppDM;
    OrderContentContainer = new vorta::db::DataSetsContainer(this);
    // The handler gets the events of each data set put into this container, which is both
    // OrderList and OrderContent, so OrderContentDataSetEvent has to sort out whose event it is.
    OrderContentContainer->setHandler(
        [this](AbstractDataSet& ds, int event) { OrderContentDataSetEvent(ds, event); });
    OrderList = NewDataSet(appDM, this, u"OrderList"_s,
                           u"Select A.*,B.IDDISCOUNTCATEGORYCAL from OrderList A,Customer B where "
                           u"A.idKey=?IDKey and A.IDCustomer=B.IDKey"_s);
    OrderList->setReadOnly(true);
    OrderContent = NewOrderContent(appDM, this, OrderList);
    OrderContent->setKeepSorting(true);
    // These are the stored columns of a line. Item name, owner code and measure are also set on a
    // new line but are not in this list. A grid column that becomes editable needs its field here
    // as well.
    SetPlainStatements(OrderContent, u"ORDERCONTENT"_s,
                       {u"IDORDERLIST"_s, u"IDCOMMODITYDETAILS"_s, u"IDDATESHIPPING"_s,
                        u"PRICEOWNER"_s, u"DISCOUNT"_s, u"PRICEPLANE"_s, u"PRICESALE"_s,
                        u"IDCOLOR"_s, u"QUANTITY"_s, u"IDTEXT"_s},
                       false);
    OrderContent->setGenerator(u"ORDERCONTENTGEN"_s, u"IDKEY"_s,
                               DataSet::GeneratorMode::OnNewRecord);
    // Decides what happens when the server refuses a line. In form mode, and during a group
    // append, the error goes on to the code that called post(). In grid mode the user sees the
    // message here and the write transaction is rolled back. A rollback during a group append
    // would also take back the lines already posted, since the group is committed once at its end.
    OrderContent->setPostErrorHandler([this](AbstractDataSet&, const vorta::db::Error& e) {
        if (!ToolButton7->isChecked() || m_appendingGroup)
            return vorta::db::PostErrorAction::Fail;
        vorta::ui::error(ServerErrorMessage(e), this);
        if (Context().AppDM && Context().AppDM->TrWrite->isActive())
            Context().AppDM->TrWrite->rollback();
        return vorta::db::PostErrorAction::Abort;
    });
    // Finds the invoices with at least one row made from a line of this order. The IN subquery
    // returns an invoice once, even when several of its rows belong to the order. The parameter is
    // set in OpenInvoiceExecute, just before the open.
    AllInvoice = NewDataSet(
        appDM, this, u"AllInvoice"_s,
        u"Select A.*,B.Text as CustomerText,C.Text as DepotText from Invoice04 A,Customer B,"
        u"Depot C where A.IDCustomer=B.IDKey and A.IDDepot=C.IDKey and A.IDKey in (Select "
        u"A.IDKey from Invoice04 A,Dealership04 B,Ordercontent C where B.IDOrderContent=C.IDKey "
        u"and B.IDInvoice04=A.IDKey and C.IDOrderList=?IDKey)"_s);
    AllInvoice->setReadOnly(true);
    // AllInvoice stays out of the container, so opening and closing it does not reach
    // OrderContentDataSetEvent.
    for (AbstractDataSet* ds : std::initializer_list<AbstractDataSet*>{OrderList, OrderContent}) {
        ds->setContainer(OrderContentContainer);
        TActionDispatcher::Instance()->Watch(ds);
    }
}

void TFormOrderContent::CreateControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Splitter = new QSplitter(Qt::Vertical, this);
    Splitter->setObjectName(u"Splitter"_s);
    CatalogFrame1 =
        TCatalogPanel::Create(Splitter, u"Содержание документа заказ вставка"_s, Context());
    // The rest of the form uses CatalogFrame1 without a null test, so construction must not go
    // past this point without it.
    if (!CatalogFrame1)
        InitFailed();
    CatalogFrame1->setObjectName(u"CatalogFrame1"_s);
    GridDealership = new vorta::grid::DBGrid(Splitter);
    GridDealership->setObjectName(u"GridDealership"_s);
    GridDealership->setModel(new vorta::grid::DataSetModel(OrderContent, GridDealership));
    GridDealership->setMultiSelect(true);
    Splitter->addWidget(CatalogFrame1);
    Splitter->addWidget(GridDealership);
    layout->addWidget(Splitter, 1);

    using vorta::grid::GridColumn;
    auto col = [](const QString& f, const QString& t, bool readOnly) {
        GridColumn c(f, t);
        c.readOnly = readOnly;
        return c;
    };
    auto money = [&](const QString& f, const QString& t) {
        GridColumn c = col(f, t, false);
        c.editor = vorta::grid::EditorKind::UpDown;
        c.decimals = 2;
        return c;
    };
    GridColumn color = col(u"IDCOLOR"_s, u"LR"_s, false);
    color.pickList = ColorNames();
    // Keys and names pair up by position: a stored 1 shows the second entry of ColorNames(). Both
    // lists must keep the same length and order.
    color.keyList = {u"0"_s, u"1"_s};
    // A colour name reads as text, not as the number it is stored as.
    color.alignment = Qt::AlignLeft | Qt::AlignVCenter;
    color.editor = vorta::grid::EditorKind::PickList;
    GridColumn amount = col(u"AMOUNTSALE"_s, u"Сумма"_s, true);
    amount.footer = vorta::grid::FooterKind::Sum;
    amount.footerDisplayFormat = u"###,##0.00"_s;
    // The last argument of col() marks a column read-only, while money() columns are editable. The
    // editable fields, from the delivery date to the quantity, are all in the stored list given to
    // SetPlainStatements.
    GridDealership->setColumns(
        {col(u"IDDATESHIPPING"_s, u"Дата поставки"_s, false), color,
         col(u"CODEPRIVATE"_s, u"Код поставщика"_s, true),
         col(u"CODEOWNER"_s, u"Код товара"_s, true),
         col(u"TEXTCOMMODITYDETAILS"_s, u"Название товара"_s, true),
         col(u"PROPERTYTEXT"_s, u"Характеристика товара"_s, true),
         col(u"IDMEASURE"_s, u"Единица измереня"_s, true),
         col(u"IDTEXT"_s, u"+ к наименованию"_s, false),
         money(u"PRICEPLANE"_s, u"Цена|Планируемая"_s), money(u"DISCOUNT"_s, u"Цена|%"_s),
         money(u"PRICESALE"_s, u"Цена|Продажи "_s), money(u"QUANTITY"_s, u"Количество|Заказано"_s),
         col(u"QUANTITYDEPOT1"_s, u"Количество|Выдано"_s, true),
         col(u"QUANTITYDEPOT2"_s, u"Количество|Зарезервировано"_s, true),
         col(u"DepotQuantity"_s, u"Количество|В наличии"_s, true), amount});
    for (int i = 0; i < GridDealership->columnCount(); ++i)
        GridDealership->column(i).width = LineColumnWidth(GridDealership->column(i).fieldName);
    GridDealership->applyColumns();
    GridDealership->setFooterVisible(true);
    // Gives the text of a cell the colour TOrderList::LineColor() finds for its row. Selected
    // cells, and the current cell while the grid has focus, keep their normal colours. An invalid
    // colour means no change, and a closed data set is not read at all.
    GridDealership->setCellParamsHook(
        [this](const QModelIndex& i, const GridColumn&, vorta::grid::CellParams& p) {
            if (!OrderContent->isOpen() ||
                (GridDealership->hasFocus() && GridDealership->currentIndex() == i) ||
                GridDealership->selectionModel()->isSelected(i))
                return;
            const QColor c = TOrderList::LineColor(*OrderContent, i.row());
            if (c.isValid())
                p.foreground = c;
        });
    // Double-clicking a line moves the catalogue to that line's item. The row test covers an order
    // with no lines.
    connect(GridDealership, &QAbstractItemView::doubleClicked, this, [this] {
        if (OrderContent->isOpen() && OrderContent->currentRow() >= 0)
            CatalogFrame1->JumpInDetails(OrderContent->value(u"IDCOMMODITYDETAILS"_s).toInt());
    });
    // Double-clicking an item adds it to the order. The enabled state may be out of date at this
    // moment, so it is worked out again before it is tested.
    connect(CatalogFrame1->GridOfMode(1), &QAbstractItemView::doubleClicked, this, [this] {
        UpdateActions();
        if (NewDealership->isEnabled())
            NewDealershipExecute();
    });
    if (Context().System)
        Context().System->SetGridTitle({GridDealership});
}

void TFormOrderContent::CreateActions()
{
    // Builds an action and adds it to the form. With this shortcut context the key works only
    // while the focus is in the form or one of its children, so the same key in another open form
    // does not become ambiguous.
    auto make = [this](const QString& name, const QString& caption, const QString& hint, int image,
                       const QKeySequence& key = {}) {
        auto* a = new QAction(vorta::widgets::ImageList::icon(image), caption, this);
        a->setObjectName(name);
        a->setToolTip(hint);
        a->setStatusTip(hint);
        a->setShortcut(key);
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
    CreateInvoice = make(u"CreateInvoice"_s, u"Создать накладную продажи"_s,
                         u"Создать накладную расхода"_s, 60);
    Save = make(u"Save"_s, u"Сохранить"_s, u"Сохранить изменения "_s, 42,
                QKeySequence(Qt::CTRL | Qt::Key_S));
    Cancel = make(u"Cancel"_s, u"Отменить изменения"_s, u"Отмена изменений"_s, 43);
    OpenInvoice =
        make(u"OpenInvoice"_s, u"Открыть накладные"_s, u"Открыть все расходные накладные"_s, 14);
    ToolButton7 = make(u"ToolButton7"_s, u"Режим редактирования (Сетка/Форма)"_s,
                       u"Режим редактирования (Сетка/Форма)"_s, 0);
    ToolButton7->setCheckable(true);
    connect(NewDealership, &QAction::triggered, this, &TFormOrderContent::NewDealershipExecute);
    connect(EditDealership, &QAction::triggered, this, &TFormOrderContent::EditDealershipExecute);
    connect(DeleteDealership, &QAction::triggered, this,
            &TFormOrderContent::DeleteDealershipExecute);
    connect(MakeCopyRecord, &QAction::triggered, this, [this] {
        UpdateActions();
        if (MakeCopyRecord->isEnabled() && Context().System)
            Context().System->CreateRecordCopy(OrderContent);
    });
    connect(CreateInvoice, &QAction::triggered, this, &TFormOrderContent::CreateInvoiceExecute);
    connect(Save, &QAction::triggered, this, &TFormOrderContent::SaveExecute);
    connect(Cancel, &QAction::triggered, this, &TFormOrderContent::CancelExecute);
    connect(OpenInvoice, &QAction::triggered, this, &TFormOrderContent::OpenInvoiceExecute);
    // Bound to toggled, not triggered, so that a setChecked() from the stored settings switches
    // the grid as well as a click does.
    connect(ToolButton7, &QAction::toggled, this, &TFormOrderContent::SetGridEditing);

    SlaveToolBar->addAction(CatalogFrame1->QuickSearchAction());
    if (Context().System)
        SlaveToolBar->addAction(Context().System->Print);
    SlaveToolBar->addActions({OpenInvoice, CreateInvoice, ToolButton7});
    ColorCombo = new QComboBox(this);
    ColorCombo->setObjectName(u"ColorCombo"_s);
    ColorCombo->setToolTip(u"Остаток по типу поставки"_s);
    ColorCombo->addItems({u"Весь остаток"_s, u"Только красный"_s, u"Только синий"_s});
    // activated is emitted only for a choice by the user, so the setCurrentIndex() inside
    // SetColorFilter does not call the slot again. The same holds for BackLogCombo.
    connect(ColorCombo, &QComboBox::activated, this, &TFormOrderContent::SetColorFilter);
    SlaveToolBar->addWidget(ColorCombo)->setObjectName(u"ColorComboAction"_s);
    BackLogCombo = new QComboBox(this);
    BackLogCombo->setObjectName(u"BackLogCombo"_s);
    BackLogCombo->setToolTip(u"Расчет остатка"_s);
    BackLogCombo->addItems({u"Отнять резерв от остатка"_s, u"Прибавить резерв к остатку"_s});
    connect(BackLogCombo, &QComboBox::activated, this, &TFormOrderContent::SetBackLogFilter);
    SlaveToolBar->addWidget(BackLogCombo)->setObjectName(u"BackLogComboAction"_s);
    SlaveToolBar->addSeparator();
    SlaveToolBar->addActions({NewDealership, EditDealership, DeleteDealership, Save, Cancel});

    EditMenu->addActions(
        {NewDealership, EditDealership, DeleteDealership, MakeCopyRecord, Save, Cancel});
    EditMenu->addSeparator();
    EditMenu->addActions({CreateInvoice, OpenInvoice, CatalogFrame1->QuickSearchAction()});
    auto* menu = new QMenu(GridDealership);
    menu->addActions(
        {NewDealership, EditDealership, DeleteDealership, MakeCopyRecord, Save, Cancel});
    if (Context().System) {
        menu->addSeparator();
        menu->addActions({Context().System->Find, Context().System->GridCopy,
                          Context().System->GridSelectAll, Context().System->GridSaveSelection,
                          Context().System->GridColor, Context().System->SetColumnsVisible});
    }
    GridDealership->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(GridDealership, &QWidget::customContextMenuRequested, menu,
            [this, menu](const QPoint& pos) { menu->popup(GridDealership->mapToGlobal(pos)); });
}

void TFormOrderContent::CreateSettings()
{
    // The section and property names are the keys of the saved values. Renaming one cuts users off
    // from what they have stored under it.
    SlavePropStorage->setSection(u"Содержание документа заказ"_s);
    SlavePropStorage->setStoredProps({u"EditDealership.ShortCut"_s, u"MakeCopyRecord.ShortCut"_s,
                                      u"NewDealership.ShortCut"_s, u"DeleteDealership.ShortCut"_s,
                                      u"Cancel.ShortCut"_s, u"CreateInvoice.ShortCut"_s,
                                      u"OpenInvoice.ShortCut"_s, u"Save.ShortCut"_s});
    // Stored as "1" or "0"; any other text, even an empty one, restores form mode.
    SlavePropStorage->addCustomProp(
        u"ToolButton7.Down"_s, [this] { return ToolButton7->isChecked() ? u"1"_s : u"0"_s; },
        [this](const QString& t) { ToolButton7->setChecked(t.trimmed() == u"1"_s); });
    // Stores the height of the upper pane and restores it while keeping the total. With panes of
    // 300 and 200, a stored 350 gives 350 and 150, and a stored 600 asks for 600 and 1. Text that
    // is not a number reads as 0 and is ignored, as is the 0 saved for a collapsed panel.
    SlavePropStorage->addCustomProp(
        u"CatalogFrame1.Height"_s, [this] { return QString::number(Splitter->sizes().value(0)); },
        [this](const QString& t) {
            const int h = t.trimmed().toInt();
            const QList<int> s = Splitter->sizes();
            if (h > 0 && s.size() == 2)
                Splitter->setSizes({h, std::max(1, s[0] + s[1] - h)});
        });
}

// Passes the body to the free function of the same name with this form as second argument. The
// leading :: is needed because the member hides the free function.
void TFormOrderContent::RunGuarded(const std::function<void()>& Body)
{
    ::RunGuarded(Body, this);
}

// Works both as the slot of ToolButton7 and as a direct call. If the button differs, setChecked()
// emits toggled and enters here once more; by then the states match, so the nesting stops after
// one level.
void TFormOrderContent::SetGridEditing(bool On)
{
    if (ToolButton7->isChecked() != On)
        ToolButton7->setChecked(On);
    GridDealership->setEditing(On);
}

// Index 0 shows both colours, 1 only colour 0, and 2 only colour 1, so the colour is the index
// less one. An index outside the list changes nothing. The condition has the same name as the one
// set in the constructor.
void TFormOrderContent::SetColorFilter(int Index)
{
    static const QStringList c{u"E.IDColor>=0"_s, u"E.IDColor=0"_s, u"E.IDColor=1"_s};
    if (Index < 0 || Index >= c.size())
        return;
    ColorCombo->setCurrentIndex(Index);
    OrderItems()->setCondition(u"EIDColor"_s, c[Index]);
    if (Context().System)
        Context().System->RefreshDataSetCheck({OrderItems()});
}

// Index 0 takes BackLog values from zero up, index 1 only zero. Otherwise it works like
// SetColorFilter.
void TFormOrderContent::SetBackLogFilter(int Index)
{
    static const QStringList c{u"E.BackLog>=0"_s, u"E.BackLog=0"_s};
    if (Index < 0 || Index >= c.size())
        return;
    BackLogCombo->setCurrentIndex(Index);
    OrderItems()->setCondition(u"EBackLog"_s, c[Index]);
    if (Context().System)
        Context().System->RefreshDataSetCheck({OrderItems()});
}

vorta::db::DataSet* TFormOrderContent::OrderItems() const
{
    // Mode 1 is the catalogue mode the constructor selects; the two must stay the same.
    return CatalogFrame1->DetailsOfMode(1);
}

// True for a saved line that is not being edited. It is false for an empty set and for a row
// without a key, so edit, delete, copy and invoice stay off until a started change is saved or
// cancelled.
bool TFormOrderContent::LineBrowsing() const
{
    return OrderContent->isOpen() && OrderContent->currentRow() >= 0 &&
           !OrderContent->value(u"IDKEY"_s).isNull() && !OrderContent->isEditing();
}

// Works out which commands are possible now. The line commands call this first and then test
// isEnabled(), so these conditions are their preconditions too, not just the look of the buttons.
// Loosening one here lets the command run in that state.
void TFormOrderContent::UpdateActions()
{
    DataSet* items = CatalogFrame1->CurrentDetails();
    NewDealership->setEnabled(items && items->isOpen() && items->currentRow() >= 0 &&
                              !items->value(u"IDKEY"_s).isNull());
    const bool browsing = LineBrowsing();
    for (QAction* a : {EditDealership, DeleteDealership, MakeCopyRecord, CreateInvoice})
        a->setEnabled(browsing);
    const bool editing = OrderContent->isOpen() && OrderContent->isEditing();
    Save->setEnabled(editing);
    Cancel->setEnabled(editing);
    CatalogFrame1->CatalogActionsUpdate();
}

void TFormOrderContent::ActivateHook()
{
    if (Context().System)
        Context().System->RefreshDataSetCheck({OrderItems(), OrderContent});
}

void TFormOrderContent::NewDealershipExecute()
{
    UpdateActions();
    if (!NewDealership->isEnabled())
        return;
    // A group header adds its items together. Otherwise append() starts one line, and the events
    // fill it from the catalogue's current item.
    if (CurrentHeaderIsGroup())
        AppendGroup();
    else
        RunGuarded([this] { OrderContent->append(); });
    if (ToolButton7->isChecked())
        GridDealership->setFocus();
    else if (Context().System)
        Context().System->RefreshSum(GridDealership);
}

bool TFormOrderContent::CurrentHeaderIsGroup() const
{
    // The header is the fourth level data set. value(3) gives null when there are fewer levels,
    // and a header without an ISGROUP field counts as no group.
    const AbstractDataSet* header = CatalogFrame1->LevelDataSets().value(3);
    return header && header->isOpen() && header->currentRow() >= 0 &&
           header->findField(u"ISGROUP"_s) && header->value(u"ISGROUP"_s).toInt() != 0;
}

// Adds one line per loaded item and commits once at the end. A refused line does not stop the
// rest. Cancelling the dialog leaves the order as it was, apart from a pending line already saved.
void TFormOrderContent::AppendGroup()
{
    TFAppDM* appDM = Context().AppDM;
    DataSet* items = OrderItems();
    if (!appDM || !items || !items->isOpen())
        return;
    // A line being edited is saved (or refused) first, as a new line would do.
    if (OrderContent->isEditing()) {
        RunGuarded([this] { OrderContent->post(); });
        // Still editing means the post was refused; the group is not started, so that line is not
        // lost.
        if (OrderContent->isEditing())
            return;
    }
    TFormGroupDlg dialog(this);
    if (vorta::ui::exec(dialog) != QDialog::Accepted)
        return;
    const int total = items->recordCount();
    int added = 0;
    QString firstError;
    {
        // No defaults, record dialog, price checks or commits per line while the group goes in;
        // all of it comes back however the loop ends.
        struct Quiet
        {
            TFormOrderContent* Form;
            explicit Quiet(TFormOrderContent* F) : Form(F)
            {
                // With the container inactive no event reaches OrderContentDataSetEvent.
                // AppendGroupLine must therefore fill in the fields itself, and the sale price is
                // not worked out from the discount again.
                Form->OrderContentContainer->setActive(false);
                Form->m_appendingGroup = true;
                Form->OrderContent->disableControls();
            }
            ~Quiet()
            {
                // Undone in reverse order. As a destructor it also runs when an exception leaves
                // the loop.
                Form->OrderContent->enableControls();
                Form->m_appendingGroup = false;
                Form->OrderContentContainer->setActive(true);
            }
        } quiet(this);
        for (int row = 0; row < total; ++row) {
            if (AppendGroupLine(row, dialog.Color(), dialog.Sets(), firstError))
                ++added;
        }
    }
    // The guard has ended by now, so events and controls are on again for the commit and the
    // refresh.
    bool committed = true;
    try {
        if (appDM->TrWrite->isActive())
            appDM->TrWrite->commit();
    } catch (const vorta::db::Error& e) {
        // A failed commit loses the whole group, so its error replaces that of the first refused
        // line and the count is shown as 0. With 8 of 10 lines accepted, the warning then says 0
        // of 10.
        committed = false;
        firstError = ServerErrorText(e);
        if (appDM->TrWrite->isActive())
            appDM->TrWrite->rollback();
    }
    if (Context().System)
        Context().System->RefreshDataSetCheck({OrderContent});
    // Never silent about a line that did not go in.
    if (added < total || !committed)
        vorta::ui::warning(u"Добавлено строк: %1 из %2.\r"_s.arg(committed ? added : 0).arg(total) +
                               ServerErrorMessage(firstError),
                           this);
}

// Appends and posts one line from the item at ItemRow, inside the transaction that AppendGroup
// commits. FirstError is written only while it is empty, so it keeps the first refusal of the
// whole run.
bool TFormOrderContent::AppendGroupLine(int ItemRow, int Color, double Sets, QString& FirstError)
{
    const DataSet* items = OrderItems();
    // Reads the item by row number, without moving the catalogue's current row. A field the items
    // do not have gives an empty value instead of an error.
    auto item = [items, ItemRow](const QString& Field) {
        const int f = items->fieldIndex(Field);
        return f < 0 ? QVariant() : items->value(ItemRow, f);
    };
    try {
        OrderContent->append();
        OrderContent->setValue(u"IDORDERLIST"_s, OrderList->value(u"IDKEY"_s));
        OrderContent->setValue(u"IDCOLOR"_s, Color);
        OrderContent->setValue(u"IDCOMMODITYDETAILS"_s, item(u"IDKEY"_s));
        OrderContent->setValue(u"TEXTCOMMODITYDETAILS"_s, item(u"TEXT"_s));
        OrderContent->setValue(u"CODEOWNER"_s, item(u"CODEOWNER"_s));
        OrderContent->setValue(u"IDMEASURE"_s, item(u"IDMEASURE"_s));
        OrderContent->setValue(u"QUANTITY"_s, Sets);
        OrderContent->setValue(u"PRICEOWNER"_s, 0);
        OrderContent->setValue(u"PRICEPLANE"_s, item(u"PRICESALE"_s));
        OrderContent->setValue(u"PRICESALE"_s, item(u"PRICESALEDISCOUNT"_s));
        OrderContent->setValue(u"DISCOUNT"_s, item(u"DISCOUNT"_s));
        OrderContent->post();
        return true;
    } catch (const vorta::db::Error& e) {
        if (FirstError.isEmpty())
            FirstError = ServerErrorText(e);
    } catch (const vorta::db::Abort&) {
    }
    // A refused post can leave the line in edit state. It is cancelled so that the next append()
    // starts clean; the lines posted before it stay.
    try {
        if (OrderContent->isEditing())
            OrderContent->cancel();
    } catch (const std::exception&) {
        // Nothing of the refused line is left to keep.
    }
    return false;
}

void TFormOrderContent::EditDealershipExecute()
{
    UpdateActions();
    if (!EditDealership->isEnabled())
        return;
    // edit() raises AfterEdit, which in form mode hands the line to CommonAppDataSetEvent. In grid
    // mode the user goes on in the cells, hence the focus below.
    RunGuarded([this] { OrderContent->edit(); });
    if (ToolButton7->isChecked())
        GridDealership->setFocus();
}

void TFormOrderContent::DeleteDealershipExecute()
{
    UpdateActions();
    if (!DeleteDealership->isEnabled() || !Context().AppDM)
        return;
    // The footer sum and the catalogue items are refreshed only if the call returns true.
    if (Context().AppDM->DeleteRecordDlg(OrderContent) && Context().System) {
        Context().System->RefreshSum(GridDealership);
        Context().System->RefreshDataSetCheck({OrderItems()});
    }
}

void TFormOrderContent::SaveExecute()
{
    UpdateActions();
    // post() runs the price check in BeforePost; in grid mode AfterPost then commits.
    if (Save->isEnabled())
        RunGuarded([this] { OrderContent->post(); });
}

void TFormOrderContent::CancelExecute()
{
    UpdateActions();
    // In grid mode AfterCancel also rolls back the write transaction, if one is active.
    if (Cancel->isEnabled())
        OrderContent->cancel();
}

void TFormOrderContent::CreateInvoiceExecute()
{
    UpdateActions();
    // The action is off while a line is being edited, so no invoice is started with an unsaved
    // change in the order.
    if (!CreateInvoice->isEnabled() || !Context().AppDM)
        return;
    Context().AppDM->CreateSaleInvoice(
        OrderList->value(u"IDKEY"_s).toInt(), OrderList->value(u"IDCUSTOMER"_s).toInt(),
        OrderList->value(u"IDCURRENCY"_s).toString(), OrderList->value(u"IDDATE"_s).toDate());
    if (Context().System)
        Context().System->RefreshDataSetCheck({OrderContent});
}

void TFormOrderContent::OpenInvoiceExecute()
{
    if (!Context().System || !Context().AppDM)
        return;
    AllInvoice->setParam(u"IDKey"_s, m_params.Key);
    if (Context().System->OpenDataSet({AllInvoice}, true) != 0)
        return;
    // The invoices are copied and the data set is closed before the first signal goes out, so
    // whatever the receivers do cannot disturb the loop.
    QList<TModuleParams> invoices;
    for (AllInvoice->first(); !AllInvoice->eof(); AllInvoice->next()) {
        TModuleParams p;
        p.Kind = 4;
        p.Key = AllInvoice->value(u"IDKEY"_s).toInt();
        p.Number = AllInvoice->value(u"IDNO"_s).toString();
        p.Date = AllInvoice->value(u"IDDATE"_s).toDateTime();
        // Depot "A", customer "B" and currency "USD" give " [A->B] Валюта USD".
        p.TitleSuffix = u" ["_s + AllInvoice->value(u"DEPOTTEXT"_s).toString() + u"->"_s +
                        AllInvoice->value(u"CUSTOMERTEXT"_s).toString() + u"]"_s + u" Валюта "_s +
                        AllInvoice->value(u"IDCURRENCY"_s).toString();
        invoices << p;
        // Stops at the last row by its number, so the loop does not depend on eof() alone.
        if (AllInvoice->currentRow() == AllInvoice->recordCount() - 1)
            break;
    }
    Context().System->CloseDataSet({AllInvoice});
    for (const TModuleParams& p : std::as_const(invoices))
        emit Context().AppDM->OpenDocumentRequested(p);
}

// Reacts to the events of the order's lines; OrderList shares the container and is ignored here.
// The mode is read on each event, so the button's state at that moment decides who ends the
// transaction.
void TFormOrderContent::OrderContentDataSetEvent(AbstractDataSet& DataSet, int Event)
{
    if (&DataSet != OrderContent)
        return;
    const auto event = DataSetEvent(Event);
    TFAppDM* appDM = Context().AppDM;
    const bool grid = ToolButton7->isChecked();
    switch (event) {
    // Fills a single new line. Order, colour and quantity are set first, so they are there even
    // when the catalogue has no current item.
    case DataSetEvent::OnNewRecord: {
        vorta::db::DataSet* item = CatalogFrame1->CurrentDetails();
        OrderContent->setValue(u"IDORDERLIST"_s, OrderList->value(u"IDKEY"_s));
        OrderContent->setValue(u"IDCOLOR"_s, 0);
        OrderContent->setValue(u"QUANTITY"_s, 1);
        if (!item || item->currentRow() < 0)
            return;
        OrderContent->setValue(u"IDCOMMODITYDETAILS"_s, item->value(u"IDKEY"_s));
        OrderContent->setValue(u"TEXTCOMMODITYDETAILS"_s, item->value(u"TEXT"_s));
        OrderContent->setValue(u"CODEOWNER"_s, item->value(u"CODEOWNER"_s));
        OrderContent->setValue(u"IDMEASURE"_s, item->value(u"IDMEASURE"_s));
        OrderContent->setValue(u"PRICEOWNER"_s, item->value(u"PRICEBUY"_s));
        OrderContent->setValue(u"PRICEPLANE"_s, item->value(u"PRICESALE"_s));
        OrderContent->setValue(u"PRICESALE"_s, item->value(u"PRICESALEDISCOUNT"_s));
        OrderContent->setValue(u"DISCOUNT"_s, item->value(u"DISCOUNT"_s));
        return;
    }
    // A discount above zero always sets the sale price, replacing a typed one: a planned price of
    // 99.99 with 7 % gives 93 * 99.99 / 100 = 92.9907, stored as 92.99. Without a discount the
    // typed price stands.
    case DataSetEvent::BeforePost: {
        const double discount = OrderContent->value(u"DISCOUNT"_s).toDouble();
        if (discount > 0)
            OrderContent->setValue(
                u"PRICESALE"_s,
                RoundHalfUp(
                    (100 - discount) * OrderContent->value(u"PRICEPLANE"_s).toDouble() / 100, 2));
        // Compares the price after the discount has been applied. It only warns; the post goes on.
        if (OrderContent->value(u"PRICESALE"_s).toDouble() <
            OrderContent->value(u"PRICEOWNER"_s).toDouble())
            vorta::ui::warning(kBelowCost, this);
        return;
    }
    case DataSetEvent::AfterPost:
    case DataSetEvent::AfterCancel:
        // In grid mode each line is its own transaction: a post commits it and a cancel rolls it
        // back. In form mode nothing is ended here.
        if (grid && appDM) {
            if (appDM->TrWrite->isActive())
                event == DataSetEvent::AfterPost ? appDM->TrWrite->commit()
                                                 : appDM->TrWrite->rollback();
            // Queued, so the refresh runs from the event loop after post() or cancel() has
            // returned, not while the data set is still inside its own event. With the form as
            // context, the call is dropped if the form is destroyed first.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (Context().System)
                        Context().System->RefreshDataSetCheck({OrderContent});
                },
                Qt::QueuedConnection);
        }
        return;
    case DataSetEvent::AfterOpen:
        if (Context().System)
            Context().System->OnSortMarkingChanged(GridDealership);
        return;
    case DataSetEvent::AfterInsert:
    case DataSetEvent::AfterEdit:
        // Form mode hands the line to the common handler; in grid mode it is edited in place.
        if (!grid && appDM)
            appDM->CommonAppDataSetEvent(OrderContent, Event);
        return;
    default:
        return;
    }
}
