/*
 * Builds a window with customer groups, customers and orders in a tree and the payments of the
 * selected node in a grid. A selection runs TreePaymentNodeSelected, which filters OrderMoney and
 * opens it again, and the grid and the note follow. Events of the four data sets reach
 * PaymentDataSetEvent, which fills new records and, for payments, chooses between editing in the
 * grid row and the common handler of the application module by the state of ToolButton15. The data
 * sets must exist before the controls, since tree and grid take pointers to them.
 */
#include "client/orders/UFormPayment.h"

#include "client/data/UFAppDM.h"
#include "client/data/UServerError.h"
#include "client/orders/UOrderDataSets.h"
#include "client/shell/UActionDispatcher.h"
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
#include <QDate>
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
using vorta::db::AbstractDataSet;
using vorta::db::DataSet;
using vorta::db::DataSetEvent;
using vorta::tree::LabelTemplate;

TFormPayment::TFormPayment(QWidget* Owner, const TModuleContext& ModuleContext)
    : TSlaveForm(Owner, ModuleContext)
{
    setObjectName(u"FormPayment"_s);
    SetHelpContext(400);
    CreateDataSets();
    CreateControls();
    CreateActions();
    SlavePropStorage->setSection(u"Оплата заказов"_s);
    SlavePropStorage->setStoredProps(
        {u"Cancel.ShortCut"_s, u"DeleteOrderList.ShortCut"_s, u"DeleteTree.ShortCut"_s,
         u"EditOrderList.ShortCut"_s, u"EditTree.ShortCut"_s, u"NewCustomer.ShortCut"_s,
         u"NewCustomerL1.ShortCut"_s, u"NewOrderList.ShortCut"_s, u"Save.ShortCut"_s});
    // The mode is stored as 1 or 0. Restoring it goes through setChecked, whose toggled signal
    // reaches SetGridEditing, so the grid follows without a call here.
    SlavePropStorage->addCustomProp(
        u"ToolButton15.Down"_s, [this] { return ToolButton15->isChecked() ? u"1"_s : u"0"_s; },
        [this](const QString& t) { ToolButton15->setChecked(t.trimmed() == u"1"_s); });
    // OrderMoney is left out of this list: its condition depends on the selected node, so the
    // selection handler below opens it. Any result other than 0 counts as a failed opening.
    if (!Context().System ||
        Context().System->OpenDataSet({CustomerL1, Customer, OrderListPay}, true) != 0)
        InitFailed();
    TreeCustomer->reload();
    TreeCustomer->selectCurrent(0);
    // Called directly so that the path, the picture and the payments match the first node without
    // relying on a signal from selectCurrent.
    TreePaymentNodeSelected(TreeCustomer->currentLevel());
}

TFormPayment::~TFormPayment()
{
    // The settings are saved here, while the members that the stored-property getters read still
    // belong to a live TFormPayment. The data sets are then closed details first, the reverse of
    // their master chain.
    SaveSlaveSettings();
    if (Context().System)
        Context().System->CloseDataSet({OrderMoney, OrderListPay, Customer, CustomerL1});
}

// Creates masters before details: CustomerL1 drives Customer, and Customer drives both
// OrderListPay and OrderMoney through the IDKey parameter of their selects.
void TFormPayment::CreateDataSets()
{
    TFAppDM* appDM = Context().AppDM;
    PaymentContainer = new vorta::db::DataSetsContainer(this);
    // One handler serves all the data sets joined to the container in the loop below. It works
    // beside the AfterOpen handlers, which each data set has for its own formats.
    PaymentContainer->setHandler(
        [this](AbstractDataSet& ds, int event) { PaymentDataSetEvent(ds, event); });
    CustomerL1 = OrderDataSets::NewCustomerL1(appDM, this);
    Customer = OrderDataSets::NewCustomer(appDM, this, CustomerL1);
    OrderListPay = OrderDataSets::NewDataSet(
        appDM, this, u"OrderListPay"_s,
        u"Select * from OrderList where IDCustomer=?IDKey and ISCalculated=0 order by IDDate"_s);
    // The orders only feed the tree and the defaults of a new payment, so this form never writes
    // them.
    OrderListPay->setReadOnly(true);
    OrderListPay->setMaster(Customer);
    OrderListPay->setHandler(DataSetEvent::AfterOpen, [](AbstractDataSet& d) {
        OrderDataSets::Format(d, {u"IDDATE"_s}, u"dd.mm.yyyy"_s);
        OrderDataSets::Format(d, {u"AMOUNT"_s, u"AMOUNTADD"_s}, u"###,##0.00"_s);
    });
    // Payment and order share the names IDDate, IDNo, IDCurrency and Amount; the order's copies
    // appear with a 1 at the end, as in AMOUNT1, while AMOUNTADD has no namesake and keeps its
    // name. The left join keeps advances, whose order columns stay empty. MoneyFilter is the slot
    // that TreePaymentNodeSelected fills through setCondition.
    OrderMoney = OrderDataSets::NewDataSet(
        appDM, this, u"OrderMoney"_s,
        u"Select A.*,B.IDDate,B.IDNo,B.IDCurrency,B.Amount,B.AmountAdd,B.AmountDepot1,"
        u"B.AmountDepot2 from OrderMoney A left join OrderList B on A.IDOrderList=B.IDKey "
        u"where A.IDCustomer=?IDKey and @@MoneyFilter%A.IDCustomer>=0@"_s);
    // Lists columns of ORDERMONEY itself; the joined order columns must stay out, as the
    // statements write to that one table. No refresh statement is set, and in grid mode the list
    // is read again after each post.
    OrderDataSets::SetPlainStatements(OrderMoney, u"ORDERMONEY"_s,
                                      {u"IDDATE"_s, u"IDNO"_s, u"IDCUSTOMER"_s, u"IDCURRENCY"_s,
                                       u"AMOUNT"_s, u"DISCRIPTION"_s, u"IDORDERLIST"_s},
                                      false);
    // The key is drawn when the record is started, so a new payment has its IDKEY before it is
    // posted.
    OrderMoney->setGenerator(u"ORDERMONEYGEN"_s, u"IDKEY"_s, DataSet::GeneratorMode::OnNewRecord);
    OrderMoney->setMaster(Customer);
    OrderMoney->setKeepSorting(true);
    OrderMoney->setHandler(DataSetEvent::AfterOpen, [](AbstractDataSet& d) {
        OrderDataSets::Format(d, {u"IDDATE"_s, u"IDDATE1"_s}, u"dd.mm.yyyy"_s);
        OrderDataSets::Format(
            d, {u"AMOUNT"_s, u"AMOUNT1"_s, u"AMOUNTADD"_s, u"AMOUNTDEPOT1"_s, u"AMOUNTDEPOT2"_s},
            u"###,##0.00"_s);
    });
    // Outside grid mode the error goes on to whoever called post. In grid mode there is no such
    // dialog to deal with it, so the message is shown here, the write transaction is rolled back
    // so that it does not stay open, and the post is aborted.
    OrderMoney->setPostErrorHandler([this](AbstractDataSet&, const vorta::db::Error& e) {
        if (!ToolButton15->isChecked())
            return vorta::db::PostErrorAction::Fail;
        vorta::ui::error(ServerErrorMessage(e), this);
        if (Context().AppDM && Context().AppDM->TrWrite->isActive())
            Context().AppDM->TrWrite->rollback();
        return vorta::db::PostErrorAction::Abort;
    });
    // Joining the container is what brings a data set's events to PaymentDataSetEvent; a data set
    // added to this form but not to this list would get no defaults and no commit.
    for (AbstractDataSet* ds :
         std::initializer_list<AbstractDataSet*>{CustomerL1, Customer, OrderListPay, OrderMoney}) {
        ds->setContainer(PaymentContainer);
        TActionDispatcher::Instance()->Watch(ds);
    }
}

void TFormPayment::CreateControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(u"Panel2"_s);
    auto* left = new QWidget(split);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    auto* band = new QHBoxLayout;
    PathImage = new QLabel(left);
    band->addWidget(PathImage);
    band->addWidget(new QLabel(u"Элемент"_s, left));
    CustomerPath = new QLineEdit(left);
    CustomerPath->setObjectName(u"CustomerPath"_s);
    CustomerPath->setReadOnly(true);
    band->addWidget(CustomerPath, 1);
    leftLayout->addLayout(band);
    leftLayout->addWidget(new QLabel(u"Список клиентов->Заказы"_s, left));
    TreeCustomer = new vorta::tree::DBTreeView(left);
    TreeCustomer->setObjectName(u"TreeCustomer"_s);
    TreeCustomer->setHeaderHidden(true);
    // The order of the entries gives the level numbers used elsewhere: 0 is a group, 1 a customer,
    // 2 an order. TreePaymentNodeSelected and PaymentDataSetEvent both test for 2, so a level put
    // in between would break them. The last value is the picture; 32 and 48 are also the icons of
    // the two actions that create such nodes.
    TreeCustomer->setLevels(
        {{CustomerL1, LabelTemplate(u"TEXT"_s), 32},
         {Customer, LabelTemplate(u"TEXT"_s), 48},
         {OrderListPay,
          LabelTemplate(
              u"Дата \"IDDate\" № \"IDNo\" Валюта \"IDCurrency\" Сумма \"Amount\" + \"AmountAdd\""_s),
          38}});
    connect(TreeCustomer, &vorta::tree::DBTreeView::nodeSelected, this,
            &TFormPayment::TreePaymentNodeSelected);
    leftLayout->addWidget(TreeCustomer, 1);
    auto* right = new QWidget(split);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(new QLabel(u"Список оплат"_s, right));
    GridPayment = new vorta::grid::DBGrid(right);
    GridPayment->setObjectName(u"GridPayment"_s);
    GridPayment->setModel(new vorta::grid::DataSetModel(OrderMoney, GridPayment));
    GridPayment->setMultiSelect(true);
    using vorta::grid::GridColumn;
    // Columns titled "Оплата" can be edited; those titled "Заказ" come from the joined order,
    // which the update statement does not write, and are therefore read-only.
    auto col = [](const QString& f, const QString& t, bool readOnly) {
        GridColumn c(f, t, 100);
        c.readOnly = readOnly;
        return c;
    };
    GridColumn currency = col(u"IDCURRENCY"_s, u"Оплата|Валюта"_s, false);
    currency.pickList = TSystemDM::ComboItems(1);
    currency.editor = vorta::grid::EditorKind::PickList;
    GridPayment->setColumns(
        {col(u"IDDATE"_s, u"Оплата|Дата"_s, false), col(u"IDNO"_s, u"Оплата|№"_s, false), currency,
         col(u"DISCRIPTION"_s, u"Оплата|Примечание"_s, false),
         col(u"AMOUNT"_s, u"Оплата|Сумма"_s, false), col(u"IDDATE1"_s, u"Заказ|Дата"_s, true),
         col(u"IDNO1"_s, u"Заказ|№"_s, true), col(u"IDCURRENCY1"_s, u"Заказ|Валюта"_s, true),
         col(u"AMOUNT1"_s, u"Заказ|Сумма"_s, true),
         col(u"AMOUNTADD"_s, u"Заказ|Дополнительные затраты"_s, true),
         col(u"AMOUNTDEPOT1"_s, u"Заказ|Сумма выдано"_s, true),
         col(u"AMOUNTDEPOT2"_s, u"Заказ|Сумма зарезервировано"_s, true)});
    rightLayout->addWidget(GridPayment, 1);
    rightLayout->addWidget(new QLabel(u"Примечание документа"_s, right));
    NoteMemo = new QPlainTextEdit(right);
    NoteMemo->setObjectName(u"NoteMemo"_s);
    NoteMemo->setReadOnly(true);
    NoteMemo->setMaximumHeight(80);
    rightLayout->addWidget(NoteMemo);
    // The note follows the current payment, also when the list is read again.
    auto showNote = [this] {
        // With no open list or no current row the note is emptied, so the text of the previous
        // payment does not remain.
        NoteMemo->setPlainText(OrderMoney->isOpen() && OrderMoney->currentRow() >= 0
                                   ? OrderMoney->value(u"DISCRIPTION"_s).toString()
                                   : QString());
    };
    // Three signals are needed: moving to another row, reading the list again, and a change of
    // state, since an edit, a post or a cancel can change the text while the row stays the same.
    connect(OrderMoney, &AbstractDataSet::currentRowChanged, this, showNote);
    connect(OrderMoney, &AbstractDataSet::layoutReset, this, showNote);
    connect(OrderMoney, &AbstractDataSet::stateChanged, this, showNote);
    split->addWidget(left);
    split->addWidget(right);
    split->setStretchFactor(1, 1);
    split->setSizes({280, 900});
    layout->addWidget(split, 1);
    if (Context().System)
        Context().System->SetGridTitle({GridPayment});
}

void TFormPayment::CreateActions()
{
    auto make = [this](const QString& name, const QString& caption, const QString& hint,
                       int image) {
        auto* a = new QAction(vorta::widgets::ImageList::icon(image), caption, this);
        // The object names are the first half of the stored property names, such as Save.ShortCut,
        // so renaming an action here must be matched in the constructor.
        a->setObjectName(name);
        a->setToolTip(hint);
        a->setStatusTip(hint);
        // The shortcut answers only while the focus is in the widget that holds the action or in
        // one of its children, which is why the action is also added to the form. Other windows
        // can then use Insert, F4 or F8 for themselves.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
        return a;
    };
    NewCustomerL1 =
        make(u"NewCustomerL1"_s, u"Группа клиентов"_s, u"Создать группу клиентов"_s, 32);
    NewCustomer = make(u"NewCustomer"_s, u"Клиент"_s, u"Создать клиента"_s, 48);
    EditTree = make(u"EditTree"_s, u"Правка"_s, u"Правка элемента дерева"_s, 6);
    DeleteTree = make(u"DeleteTree"_s, u"Удалить"_s, u"Удалить элемент дерева"_s, 9);
    NewOrderList = make(u"NewOrderList"_s, u"Создать оплату"_s, u"Оплата по заказу или аванс"_s, 3);
    EditOrderList = make(u"EditOrderList"_s, u"Правка оплаты"_s, u"Правка оплаты"_s, 7);
    DeleteOrderList = make(u"DeleteOrderList"_s, u"Удалить оплату"_s, u"Удалить оплату"_s, 8);
    Save = make(u"Save"_s, u"Сохранить"_s, u"Сохранение изменений"_s, 42);
    Cancel = make(u"Cancel"_s, u"Отменить изменения"_s, u"Отмена изменений"_s, 43);
    ToolButton15 = make(u"ToolButton15"_s, u"Режим редактирования (Сетка/Форма)"_s,
                        u"Режим редактирования (Сетка/Форма)"_s, 0);
    ToolButton15->setCheckable(true);
    NewOrderList->setShortcut(QKeySequence(Qt::Key_Insert));
    EditOrderList->setShortcut(QKeySequence(Qt::Key_F4));
    DeleteOrderList->setShortcut(QKeySequence(Qt::Key_F8));
    Save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    // The insert raises OnNewRecord and AfterInsert, so defaults and further handling come from
    // PaymentDataSetEvent. The data set is captured by value because the inner function outlives
    // no local name but its own copy.
    auto guardedInsert = [this](DataSet* ds) { RunGuarded([ds] { ds->insert(); }); };
    connect(NewCustomerL1, &QAction::triggered, this, [=, this] { guardedInsert(CustomerL1); });
    connect(NewCustomer, &QAction::triggered, this, [=, this] { guardedInsert(Customer); });
    connect(EditTree, &QAction::triggered, this,
            [this] { RunGuarded([this] { TreeCustomer->currentDataSet()->edit(); }); });
    connect(DeleteTree, &QAction::triggered, this, [this] {
        if (Context().AppDM)
            Context().AppDM->DeleteRecordDlg(
                qobject_cast<DataSet*>(TreeCustomer->currentDataSet()));
    });
    connect(NewOrderList, &QAction::triggered, this, &TFormPayment::NewPaymentExecute);
    connect(EditOrderList, &QAction::triggered, this, &TFormPayment::EditPaymentExecute);
    connect(DeleteOrderList, &QAction::triggered, this, &TFormPayment::DeletePaymentExecute);
    connect(Save, &QAction::triggered, this,
            [this] { RunGuarded([this] { OrderMoney->post(); }); });
    connect(Cancel, &QAction::triggered, this, [this] { OrderMoney->cancel(); });
    // Uses toggled rather than triggered, because toggled is also sent when the stored setting is
    // restored by setChecked.
    connect(ToolButton15, &QAction::toggled, this, &TFormPayment::SetGridEditing);

    AddNewButton({NewCustomerL1, NewCustomer}, u"Создать"_s);
    SlaveToolBar->addActions({EditTree, DeleteTree});
    SlaveToolBar->addSeparator();
    SlaveToolBar->addActions({NewOrderList, EditOrderList, DeleteOrderList, Save, Cancel});
    SlaveToolBar->addSeparator();
    if (Context().System)
        SlaveToolBar->addAction(Context().System->Print);
    SlaveToolBar->addAction(ToolButton15);
    EditMenu->addActions({NewCustomerL1, NewCustomer, EditTree, DeleteTree});
    EditMenu->addSeparator();
    EditMenu->addActions({NewOrderList, EditOrderList, DeleteOrderList, Save, Cancel});
}

// Passes the work and this form to the free function of the same name. The leading colons are
// required, since a plain call would find this member first.
void TFormPayment::RunGuarded(const std::function<void()>& Body)
{
    ::RunGuarded(Body, this);
}

// Keeps the button and the grid in the same mode, whichever is changed first. If the button is off
// and On is true, setChecked sends toggled and enters this method again; there the states already
// agree, so it sets the grid and returns without a further round.
void TFormPayment::SetGridEditing(bool On)
{
    if (ToolButton15->isChecked() != On)
        ToolButton15->setChecked(On);
    GridPayment->setEditing(On);
}

// Shows the path and picture of the node, then reads the payments that belong to it.
void TFormPayment::TreePaymentNodeSelected(int Level)
{
    CustomerPath->setText(TSystemDM::FullPath(TreeCustomer->currentIndex()));
    const int image = TreeCustomer->currentImage();
    PathImage->setPixmap(image >= 0 ? vorta::widgets::ImageList::icon(image).pixmap(16, 16)
                                    : QPixmap());
    if (!Context().System)
        return;
    // A group, or no node at all, has no payments of its own. Closing the list also disables the
    // payment actions, as UpdateActions tests whether OrderMoney is open.
    if (Level <= 0) {
        Context().System->CloseDataSet({OrderMoney});
        return;
    }
    // The key is a number of our own making, so the condition text is safe to build.
    OrderMoney->setCondition(
        u"MoneyFilter"_s,
        Level == 2 ? u"A.IDOrderList="_s + QString::number(OrderListPay->value(u"IDKEY"_s).toInt())
                   : u"A.IDCustomer>=0"_s);
    // The list is closed and opened so that the new condition takes effect. For an order with key
    // 57 the select gets A.IDOrderList=57 besides the customer's key; for a customer the condition
    // narrows nothing and all payments of that customer remain.
    Context().System->CloseDataSet({OrderMoney});
    Context().System->OpenDataSet({OrderMoney}, true);
}

// A node can be edited or deleted when its data set is known to the application module; a negative
// index means that it is not.
bool TFormPayment::IsEditableNode() const
{
    if (!TreeCustomer->currentIndex().isValid() || !Context().AppDM)
        return false;
    auto* ds = qobject_cast<DataSet*>(TreeCustomer->currentDataSet());
    return ds && Context().AppDM->GetDataSetIndex(ds) >= 0;
}

// Derives the enabled state from the data sets. The payment commands call it first and then test
// isEnabled, so they act on the state of that moment and not on an earlier one.
void TFormPayment::UpdateActions()
{
    NewCustomerL1->setEnabled(CustomerL1->isOpen());
    // A new customer takes its group from the current CustomerL1 record, hence the need for a
    // current row with a key.
    NewCustomer->setEnabled(TreeCustomer->currentIndex().isValid() && CustomerL1->isOpen() &&
                            CustomerL1->currentRow() >= 0 &&
                            !CustomerL1->value(u"IDKEY"_s).isNull());
    EditTree->setEnabled(IsEditableNode());
    DeleteTree->setEnabled(IsEditableNode());
    NewOrderList->setEnabled(OrderMoney->isOpen());
    // Edit and delete need a stored row at rest, while save and cancel need one being edited, so
    // the two pairs are never enabled together.
    const bool browsing = OrderMoney->isOpen() && OrderMoney->currentRow() >= 0 &&
                          !OrderMoney->value(u"IDKEY"_s).isNull() && !OrderMoney->isEditing();
    EditOrderList->setEnabled(browsing);
    DeleteOrderList->setEnabled(browsing);
    const bool editing = OrderMoney->isOpen() && OrderMoney->isEditing();
    Save->setEnabled(editing);
    Cancel->setEnabled(editing);
}

// This form does not write OrderListPay, so changes to the orders come from elsewhere and are
// picked up when the window becomes active.
void TFormPayment::ActivateHook()
{
    if (Context().System)
        Context().System->RefreshDataSetCheck({OrderListPay});
}

void TFormPayment::NewPaymentExecute()
{
    UpdateActions();
    if (!NewOrderList->isEnabled())
        return;
    RunGuarded([this] { OrderMoney->insert(); });
    // In grid mode the user types straight into the new row, so the grid must have the focus.
    if (ToolButton15->isChecked())
        GridPayment->setFocus();
}

void TFormPayment::EditPaymentExecute()
{
    UpdateActions();
    if (!EditOrderList->isEnabled())
        return;
    RunGuarded([this] { OrderMoney->edit(); });
    if (ToolButton15->isChecked())
        GridPayment->setFocus();
}

void TFormPayment::DeletePaymentExecute()
{
    UpdateActions();
    if (DeleteOrderList->isEnabled() && Context().AppDM)
        Context().AppDM->DeleteRecordDlg(OrderMoney);
}

// Handles the events in a fixed order: defaults for new records, then the end of an edit in grid
// mode, then sorting after an opening, and last the hand-over to the application module.
void TFormPayment::PaymentDataSetEvent(AbstractDataSet& DataSet, int Event)
{
    const auto event = DataSetEvent(Event);
    TFAppDM* appDM = Context().AppDM;
    const bool onOrder = TreeCustomer->currentLevel() == 2;
    // On an order with key 57 in USD a payment starts with IDORDERLIST 57 and USD; on a customer
    // it starts with -1 and UAH. The customer is taken from Customer in both cases.
    if (event == DataSetEvent::OnNewRecord) {
        if (&DataSet == Customer) {
            Customer->setValue(u"IDCUSTOMERL1"_s, CustomerL1->value(u"IDKEY"_s));
            Customer->setValue(u"AMOUNTLIMIT"_s, 0);
        } else if (&DataSet == OrderMoney) {
            OrderMoney->setValue(u"IDDATE"_s, QDate::currentDate());
            OrderMoney->setValue(u"IDCURRENCY"_s,
                                 onOrder ? OrderListPay->value(u"IDCURRENCY"_s) : u"UAH"_s);
            OrderMoney->setValue(u"IDCUSTOMER"_s, Customer->value(u"IDKEY"_s));
            OrderMoney->setValue(u"AMOUNT"_s, 0);
            OrderMoney->setValue(u"IDORDERLIST"_s,
                                 onOrder ? OrderListPay->value(u"IDKEY"_s) : QVariant(-1));
        }
        return;
    }
    // True for payments alone; customers and groups take the other path even when the button is
    // down.
    const bool grid = ToolButton15->isChecked() && &DataSet == OrderMoney;
    if (grid && (event == DataSetEvent::AfterPost || event == DataSetEvent::AfterCancel)) {
        if (appDM && appDM->TrWrite->isActive())
            event == DataSetEvent::AfterPost ? appDM->TrWrite->commit()
                                             : appDM->TrWrite->rollback();
        // The data set is still inside its own post or cancel here, so the refresh is queued until
        // control is back in the event loop. With this form as context, the call is dropped if the
        // form is gone by then.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (Context().System)
                    Context().System->RefreshDataSetCheck({OrderMoney});
            },
            Qt::QueuedConnection);
        return;
    }
    // OrderMoney is opened again at each selection of a customer or order, so the sort marking of
    // the grid is handled after each opening.
    if (event == DataSetEvent::AfterOpen && &DataSet == OrderMoney && Context().System)
        Context().System->OnSortMarkingChanged(GridPayment);
    if (!grid && (event == DataSetEvent::AfterInsert || event == DataSetEvent::AfterEdit) &&
        appDM) {
        if (auto* ds = qobject_cast<vorta::db::DataSet*>(&DataSet))
            appDM->CommonAppDataSetEvent(ds, Event);
    }
}
