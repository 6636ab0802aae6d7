/*
 * Runs a window that shows a tree of suppliers, the orders of the selected supplier within a
 * period, and the contents of the current order. Selecting a tree node closes both order datasets
 * and, for a supplier, reopens them with its key as a parameter; a period change sends both dates
 * to the order list and asks for a refresh. Commands first recompute which actions are enabled and
 * then work on the current row of the datasets, so dataset state decides what is allowed. The
 * constructor must build datasets, controls, actions and settings in that order, since each stage
 * uses objects from earlier ones.
 */
#include "client/supply/UOrderListRequest.h"

#include "client/data/UFAppDM.h"
#include "client/data/UModuleParams.h"
#include "client/data/UServerError.h"
#include "client/shell/USystemDM.h"
#include "client/supply/USupplyDataSets.h"
#include "platform/db/Abort.h"
#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Transaction.h"
#include "platform/grid/DBGrid.h"
#include "platform/grid/DataSetModel.h"
#include "platform/settings/PropStorage.h"
#include "platform/tree/DBTreeView.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ImageList.h"
#include "platform/widgets/PeriodPicker.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;
using vorta::tree::LabelTemplate;

namespace {

// Names the settings section passed to setSection, so changing this text makes the window look for
// its stored values under a different section.
const QString kSection = u"Список заказов на поставку"_s;

// A stored date, or the fallback when it is missing, empty or not a date.
QDate StoredDate(const QString& Text, const QDate& Fallback)
{
    // The pattern is strict: day and month need two digits and the year four, separated by dots.
    // Text in another layout, an empty string or an impossible day such as 30 February gives an
    // invalid date, and the caller's fallback is returned.
    const QDate d = QDate::fromString(Text.trimmed(), u"dd.MM.yyyy"_s);
    return d.isValid() ? d : Fallback;
}

// Writes the form that TextBool reads back, so a saved flag survives the round trip.
QString BoolText(bool On)
{
    return On ? u"1"_s : u"0"_s;
}

// Accepts "1" or "true" in any letter case, with surrounding blanks ignored: " True " gives true,
// while "yes", "0" and an empty string give false.
bool TextBool(const QString& Text)
{
    const QString t = Text.trimmed();
    return t == u"1"_s || t.compare(u"true"_s, Qt::CaseInsensitive) == 0;
}

} // namespace

// CreateControls binds the grids and the tree to datasets, CreateActions makes the period picker
// and the checkable buttons, and the callbacks registered in CreateSettings touch all of these.
// Moving a stage earlier would have it use pointers that are not set yet.
TOrderListRequest::TOrderListRequest(QWidget* Owner, const TModuleContext& ModuleContext)
    : TSlaveForm(Owner, ModuleContext)
{
    setObjectName(u"OrderListRequest"_s);
    SetHelpContext(100);
    // The default period until the settings say otherwise.
    const QDate today = QDate::currentDate();
    // Index 0 gives the start of the default period and 1 its end. Both use the same today value,
    // so a midnight change between the two calls cannot mix two days.
    m_dateStart = TSystemDM::SetPeriodView(0, today);
    m_dateEnd = TSystemDM::SetPeriodView(1, today);
    CreateDataSets();
    CreateControls();
    CreateActions();
    CreateSettings();
    PeriodEdit->setPeriod(m_dateStart, m_dateEnd);
    // OpenDataSet reports success as 0; a missing System counts as the same failure, because the
    // tree would have no supplier data to show.
    if (!Context().System || Context().System->OpenDataSet({Supplier}, true) != 0)
        InitFailed();
    TreeSupplier->reload();
    TreeSupplier->selectCurrent(0);
    // Called directly so that the path, the icon and the order datasets are set for the starting
    // node without relying on the tree to emit nodeSelected during construction.
    TreeSupplierNodeSelected(TreeSupplier->currentLevel());
    // The two checkable buttons may not have emitted anything since they were connected, so the
    // pane visibility and the grid mode are brought in line with them here.
    AutoViewExecute();
    SetGridEditing(ToolButton15->isChecked());
}

// Settings are saved first because their getters read splitter sizes, button states and dates from
// this object, whose child widgets still exist at this point. The datasets are then listed from
// the order contents up to the suppliers.
TOrderListRequest::~TOrderListRequest()
{
    SaveSlaveSettings();
    if (Context().System)
        Context().System->CloseDataSet({OrderContentRequest, OrderListRequest, Supplier});
}

void TOrderListRequest::CreateControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    PanelLeft = new QSplitter(Qt::Horizontal, this);
    PanelLeft->setObjectName(u"PanelLeft"_s);
    layout->addWidget(PanelLeft, 1);

    auto* left = new QWidget(PanelLeft);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    auto* band = new QHBoxLayout;
    PathImage = new QLabel(left);
    PathImage->setObjectName(u"PathImage"_s);
    band->addWidget(PathImage);
    band->addWidget(new QLabel(u"Элемент"_s, left));
    SupplierPath = new QLineEdit(left);
    SupplierPath->setObjectName(u"SupplierPath"_s);
    SupplierPath->setReadOnly(true);
    SupplierPath->setToolTip(u"Текущий элемент"_s);
    band->addWidget(SupplierPath, 1);
    leftLayout->addLayout(band);
    leftLayout->addWidget(new QLabel(u"Список поставщиков"_s, left));
    TreeSupplier = new vorta::tree::DBTreeView(left);
    TreeSupplier->setObjectName(u"TreeSupplier"_s);
    TreeSupplier->setHeaderHidden(true);
    // The tree has one level, fed by Supplier. Its index is 0, which is the value
    // TreeSupplierNodeSelected tests before it opens the orders.
    TreeSupplier->setLevels({{Supplier, LabelTemplate(u"TEXT"_s), 20}});
    connect(TreeSupplier, &vorta::tree::DBTreeView::nodeSelected, this,
            &TOrderListRequest::TreeSupplierNodeSelected);
    leftLayout->addWidget(TreeSupplier, 1);

    auto* right = new QWidget(PanelLeft);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    PanelDetails = new QSplitter(Qt::Vertical, right);
    PanelDetails->setObjectName(u"PanelDetails"_s);
    auto* top = new QWidget(PanelDetails);
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->addWidget(new QLabel(u"Список документов"_s, top));
    GridOrderListRequest = new vorta::grid::DBGrid(top);
    GridOrderListRequest->setObjectName(u"GridOrderListRequest"_s);
    GridOrderListRequest->setModel(
        new vorta::grid::DataSetModel(OrderListRequest, GridOrderListRequest));
    topLayout->addWidget(GridOrderListRequest, 1);
    auto* bottom = new QWidget(PanelDetails);
    auto* bottomLayout = new QVBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->addWidget(new QLabel(u"Содержание документа"_s, bottom));
    GridDealership = new vorta::grid::DBGrid(bottom);
    GridDealership->setObjectName(u"GridDealership"_s);
    GridDealership->setModel(new vorta::grid::DataSetModel(OrderContentRequest, GridDealership));
    bottomLayout->addWidget(GridDealership, 1);
    // The order of these two calls matters: index 1 must be the contents pane, because
    // AutoViewExecute hides widget(1) and the PanelDetails.Height setting reads and writes size 1.
    PanelDetails->addWidget(top);
    PanelDetails->addWidget(bottom);
    rightLayout->addWidget(PanelDetails, 1);
    PanelLeft->addWidget(left);
    PanelLeft->addWidget(right);
    // Extra width goes to the right-hand pane when the window grows, while the tree keeps its
    // share.
    PanelLeft->setStretchFactor(1, 1);
    PanelLeft->setSizes({220, 1000});

    using vorta::grid::GridColumn;
    auto col = [](const QString& f, const QString& t, bool readOnly = false) {
        GridColumn c(f, t);
        c.readOnly = readOnly;
        return c;
    };
    // The same list serves as both the choices and the keys, so the currency text picked is also
    // the key paired with it.
    GridColumn currency = col(u"IDCURRENCY"_s, u"Валюта"_s);
    currency.pickList = TSystemDM::ComboItems(1);
    currency.keyList = TSystemDM::ComboItems(1);
    currency.editor = vorta::grid::EditorKind::PickList;
    // Both amount columns are read-only, so they cannot be typed over even when ToolButton15 puts
    // this grid into editing mode.
    GridOrderListRequest->setColumns({col(u"IDDATE"_s, u"Дата"_s), col(u"IDNO"_s, u"№"_s), currency,
                                      col(u"AMOUNT"_s, u"Сумма|Заказа"_s, true),
                                      col(u"AMOUNTDEPOT"_s, u"Сумма|Поставки"_s, true),
                                      col(u"DISCRIPTION"_s, u"Примечание"_s)});
    GridDealership->setColumns(SupplyDataSets::LineColumns(false));
    GridDealership->setFooterVisible(true);
    GridDealership->setCellParamsHook([this](const QModelIndex& i, const GridColumn&,
                                             vorta::grid::CellParams& p) { LineCellParams(i, p); });
    // Both grids share one handler, so a double click on a contents line opens the order that is
    // current in the list above. The enabled states are refreshed first, because they may date
    // from before the click moved the current row.
    for (vorta::grid::DBGrid* g : {GridOrderListRequest, GridDealership}) {
        connect(g, &QAbstractItemView::doubleClicked, this, [this] {
            UpdateActions();
            if (OpenOrderListRequest->isEnabled())
                OpenOrderListRequestExecute();
        });
    }
    if (Context().System)
        Context().System->SetGridTitle({GridOrderListRequest, GridDealership});
}

void TOrderListRequest::CreateActions()
{
    // The object name does more than label the action: the stored shortcut properties in
    // CreateSettings, such as "EditTree.ShortCut", begin with it. An empty hint makes the tooltip
    // fall back to the caption, but the status tip stays empty.
    auto make = [this](const QString& name, const QString& caption, const QString& hint,
                       int image) {
        auto* a = new QAction(vorta::widgets::ImageList::icon(image), caption, this);
        a->setObjectName(name);
        a->setToolTip(hint.isEmpty() ? caption : hint);
        a->setStatusTip(hint);
        // This context makes a shortcut work while the focus is in this window or one of its
        // children, and it takes effect only because addAction attaches the action to the window
        // itself.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
        return a;
    };
    NewSupplier = make(u"NewSupplier"_s, u"Поставщик"_s, u"Создать поставщика"_s, 20);
    EditTree = make(u"EditTree"_s, u"Правка"_s, u"Правка элемента дерева"_s, 6);
    DeleteTree = make(u"DeleteTree"_s, u"Удалить"_s, u"Удалить элемент дерева"_s, 9);
    NewOrderListRequest = make(u"NewOrderListRequest"_s, u"Создать заказ"_s, u"Новый заказ"_s, 3);
    EditOrderListRequest =
        make(u"EditOrderListRequest"_s, u"Правка заказа"_s, u"Правка заказа"_s, 7);
    DeleteOrderListRequest =
        make(u"DeleteOrderListRequest"_s, u"Удалить заказ"_s, u"Удалить заказ"_s, 8);
    OpenOrderListRequest =
        make(u"OpenOrderListRequest"_s, u"Открыть заказ"_s, u"Открыть заказ"_s, 14);
    // The object name is "SetPeriod", unlike the member name, and the stored property
    // "SetPeriod.ShortCut" depends on that spelling.
    SetPeriodAction = make(u"SetPeriod"_s, u"Период"_s, u"Установить период просмотра"_s, 40);
    Save = make(u"Save"_s, u"Сохранить"_s, u"Сохранение изменений"_s, 42);
    Cancel = make(u"Cancel"_s, u"Отменить изменения"_s, u"Отмена изменений"_s, 43);
    AutoView = make(u"AutoView"_s, u"Автопросмотр документа"_s, u"Автопросмотр документа"_s, 61);
    AutoView->setCheckable(true);
    AutoView->setChecked(true);
    CopyOrderTo = make(u"CopyOrderTo"_s, u"Копировать содержание заказа"_s, {}, 56);
    PasteOrderTo = make(u"PasteOrderTo"_s, u"Добавить содержание из буфера"_s, {}, 66);
    ToolButton15 = make(u"ToolButton15"_s, u"Режим редактирования (Сетка/Форма)"_s,
                        u"Режим редактирования (Сетка/Форма)"_s, 0);
    ToolButton15->setCheckable(true);
    NewOrderListRequest->setShortcut(QKeySequence(Qt::Key_Insert));
    EditOrderListRequest->setShortcut(QKeySequence(Qt::Key_F4));
    DeleteOrderListRequest->setShortcut(QKeySequence(Qt::Key_F8));
    OpenOrderListRequest->setShortcut(QKeySequence(Qt::Key_F3));
    Save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));

    connect(NewSupplier, &QAction::triggered, this, &TOrderListRequest::NewSupplierExecute);
    connect(EditTree, &QAction::triggered, this, &TOrderListRequest::EditTreeExecute);
    connect(DeleteTree, &QAction::triggered, this, &TOrderListRequest::DeleteTreeExecute);
    connect(NewOrderListRequest, &QAction::triggered, this,
            &TOrderListRequest::NewOrderListRequestExecute);
    connect(EditOrderListRequest, &QAction::triggered, this,
            &TOrderListRequest::EditOrderListRequestExecute);
    connect(DeleteOrderListRequest, &QAction::triggered, this,
            &TOrderListRequest::DeleteOrderListRequestExecute);
    connect(OpenOrderListRequest, &QAction::triggered, this,
            &TOrderListRequest::OpenOrderListRequestExecute);
    connect(SetPeriodAction, &QAction::triggered, this, [this] { PeriodEdit->choosePeriod(); });
    connect(Save, &QAction::triggered, this, &TOrderListRequest::SaveExecute);
    connect(Cancel, &QAction::triggered, this, &TOrderListRequest::CancelExecute);
    // triggered fires on a user's click but not on setChecked, so code that changes AutoView
    // itself must call AutoViewExecute afterwards, as the settings callback does.
    connect(AutoView, &QAction::triggered, this, &TOrderListRequest::AutoViewExecute);
    connect(CopyOrderTo, &QAction::triggered, this, &TOrderListRequest::CopyOrderToExecute);
    connect(PasteOrderTo, &QAction::triggered, this, &TOrderListRequest::PasteOrderToExecute);
    // toggled also fires when setChecked changes the state, so restoring the stored button state
    // switches the grid mode without a further call.
    connect(ToolButton15, &QAction::toggled, this, &TOrderListRequest::SetGridEditing);

    SlaveToolBar->addActions({NewSupplier, EditTree, DeleteTree});
    SlaveToolBar->addSeparator();
    SlaveToolBar->addActions(
        {NewOrderListRequest, EditOrderListRequest, DeleteOrderListRequest, Save, Cancel});
    SlaveToolBar->addSeparator();
    SlaveToolBar->addActions({OpenOrderListRequest, CopyOrderTo, PasteOrderTo});
    // The shared "Печать": the reports bound to this window.
    if (Context().System)
        SlaveToolBar->addAction(Context().System->Print);
    SlaveToolBar->addActions({ToolButton15, AutoView});
    PeriodEdit = new vorta::widgets::PeriodPicker(this);
    PeriodEdit->setObjectName(u"PeriodEdit"_s);
    PeriodEdit->setToolTip(u"Период просмотра документов"_s);
    PeriodEdit->setMaximumWidth(230);
    connect(PeriodEdit, &vorta::widgets::PeriodPicker::periodChanged, this,
            &TOrderListRequest::SetPeriod);
    SlaveToolBar->addWidget(PeriodEdit)->setObjectName(u"PeriodEditAction"_s);

    EditMenu->addActions({NewSupplier, EditTree, DeleteTree});
    EditMenu->addSeparator();
    EditMenu->addActions({NewOrderListRequest, EditOrderListRequest, DeleteOrderListRequest,
                          OpenOrderListRequest, Save, Cancel, CopyOrderTo, PasteOrderTo});
    EditMenu->addSeparator();
    EditMenu->addActions({SetPeriodAction, AutoView});
    // Builds a context menu owned by its widget, so it is destroyed with it. A null entry in the
    // list stands for a separator, and the shared System actions are appended after the window's
    // own when System exists.
    auto popup = [this](QWidget* w, const QList<QAction*>& actions) {
        auto* menu = new QMenu(w);
        menu->setObjectName(w->objectName() + u"Popup"_s);
        for (QAction* a : actions) {
            if (a)
                menu->addAction(a);
            else
                menu->addSeparator();
        }
        if (Context().System) {
            menu->addSeparator();
            menu->addActions({Context().System->Print, Context().System->Find,
                              Context().System->GridCopy, Context().System->GridSelectAll,
                              Context().System->GridSaveSelection,
                              Context().System->RefreshAllDataSet, Context().System->GridColor,
                              Context().System->SetColumnsVisible});
        }
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, menu,
                [w, menu](const QPoint& pos) { menu->popup(w->mapToGlobal(pos)); });
    };
    popup(TreeSupplier, {NewSupplier, EditTree, DeleteTree});
    popup(GridOrderListRequest,
          {NewOrderListRequest, EditOrderListRequest, DeleteOrderListRequest, OpenOrderListRequest,
           Save, Cancel, nullptr, CopyOrderTo, PasteOrderTo, nullptr, SetPeriodAction});
    popup(GridDealership, {OpenOrderListRequest, AutoView});
}

void TOrderListRequest::CreateSettings()
{
    // The getters and setters below keep pointers into this object, so the widgets and actions
    // they use must exist before the storage reads or writes any value.
    SlavePropStorage->setSection(kSection);
    SlavePropStorage->setStoredProps({u"DeleteOrderListRequest.ShortCut"_s,
                                      u"DeleteTree.ShortCut"_s, u"EditTree.ShortCut"_s,
                                      u"NewSupplier.ShortCut"_s, u"NewOrderListRequest.ShortCut"_s,
                                      u"OpenOrderListRequest.ShortCut"_s, u"Cancel.ShortCut"_s,
                                      u"EditOrderListRequest.ShortCut"_s, u"SetPeriod.ShortCut"_s});
    SlavePropStorage->addCustomProp(
        u"AutoView.Checked"_s, [this] { return BoolText(AutoView->isChecked()); },
        [this](const QString& t) {
            AutoView->setChecked(TextBool(t));
            AutoViewExecute();
        });
    SlavePropStorage->addCustomProp(
        u"PanelDetails.Height"_s,
        [this] { return QString::number(PanelDetails->sizes().value(1)); },
        [this](const QString& t) {
            // Text that is not a number reads as 0 and leaves the sizes alone. Otherwise the list
            // gives up or gains the difference: sizes 400 and 200 with a stored 250 become 350 and
            // 250. The list is asked for at least 1 pixel even if the stored height exceeds the
            // total.
            const int h = t.trimmed().toInt();
            const QList<int> s = PanelDetails->sizes();
            if (h > 0 && s.size() == 2)
                PanelDetails->setSizes({std::max(1, s[0] + s[1] - h), h});
        });
    SlavePropStorage->addCustomProp(
        u"ToolButton15.Down"_s, [this] { return BoolText(ToolButton15->isChecked()); },
        [this](const QString& t) { ToolButton15->setChecked(TextBool(t)); });
    // The tree keeps a usable width whatever was stored.
    SlavePropStorage->addCustomProp(
        u"PanelLeft.Width"_s, [this] { return QString::number(PanelLeft->sizes().value(0)); },
        [this](const QString& t) {
            bool ok = false;
            // The clamp alone would turn unreadable text into 100, so ok is checked before the
            // width is applied. With sizes 220 and 1000, a stored 900 becomes 350 and leaves 870
            // for the right pane, while a stored 60 becomes 100.
            const int w = std::clamp(t.trimmed().toInt(&ok), 100, 350);
            const QList<int> s = PanelLeft->sizes();
            if (ok && s.size() == 2)
                PanelLeft->setSizes({w, std::max(1, s[0] + s[1] - w)});
        });
    // Each end of the period falls back to its own default alone.
    SlavePropStorage->addCustomProp(
        u"KSDateStart"_s, [this] { return m_dateStart.toString(u"dd.MM.yyyy"_s); },
        [this](const QString& t) {
            // The other end is passed as it currently stands, so the two dates can be restored one
            // after the other, with SetPeriod skipping a step that changes nothing.
            SetPeriod(StoredDate(t, TSystemDM::SetPeriodView(0, QDate::currentDate())), m_dateEnd);
        });
    SlavePropStorage->addCustomProp(
        u"KSDateEnd"_s, [this] { return m_dateEnd.toString(u"dd.MM.yyyy"_s); },
        [this](const QString& t) {
            SetPeriod(m_dateStart,
                      StoredDate(t, TSystemDM::SetPeriodView(1, QDate::currentDate())));
        });
}

// The leading :: selects the free function and passes this window along. Without it, name lookup
// would stop at this one-argument member and the call would not compile.
void TOrderListRequest::RunGuarded(const std::function<void()>& Body)
{
    ::RunGuarded(Body, this);
}

// Only records the date. The picker, the dataset parameters and the refresh are left to
// SetDateEnd, so a change of start must be followed by that call to reach the order list.
void TOrderListRequest::SetDateStart(const QDate& Date)
{
    m_dateStart = Date;
}

// Completes a period change and expects m_dateStart to be final already. Sending both parameters
// together, ahead of one refresh check, avoids querying with a new start and an old end.
void TOrderListRequest::SetDateEnd(const QDate& Date)
{
    m_dateEnd = Date;
    // The picker is written only when it differs. If the change came from the picker, it already
    // holds these dates and is not set again.
    if (PeriodEdit->start() != m_dateStart || PeriodEdit->end() != m_dateEnd)
        PeriodEdit->setPeriod(m_dateStart, m_dateEnd);
    OrderListRequest->setParam(u"DateStart"_s, m_dateStart);
    OrderListRequest->setParam(u"DateEnd"_s, m_dateEnd);
    if (Context().System)
        Context().System->RefreshDataSetCheck({OrderListRequest});
}

void TOrderListRequest::SetPeriod(const QDate& Start, const QDate& End)
{
    // The picker is compared as well as the members, so a picker that is out of step still gets
    // corrected. When all four dates agree the call ends here, which also stops a periodChanged
    // echo from starting another refresh.
    if (Start == m_dateStart && End == m_dateEnd && PeriodEdit->start() == Start &&
        PeriodEdit->end() == End)
        return;
    SetDateStart(Start);
    SetDateEnd(End);
}

void TOrderListRequest::SetGridEditing(bool On)
{
    // If the button differs, setChecked emits toggled and this method is entered again with the
    // same value; by then the button matches, so the nesting stops after one level. The order list
    // alone changes mode, not the contents grid.
    if (ToolButton15->isChecked() != On)
        ToolButton15->setChecked(On);
    GridOrderListRequest->setEditing(On);
}

bool TOrderListRequest::GridEditing() const
{
    return ToolButton15->isChecked();
}

void TOrderListRequest::AutoViewExecute()
{
    PanelDetails->widget(1)->setVisible(AutoView->isChecked());
}

void TOrderListRequest::TreeSupplierNodeSelected(int Level)
{
    const QModelIndex node = TreeSupplier->currentIndex();
    SupplierPath->setText(TSystemDM::FullPath(node));
    const int image = TreeSupplier->currentImage();
    // A negative index means the node has no image, and the empty pixmap clears the icon left by
    // the previous node.
    PathImage->setPixmap(image >= 0 ? vorta::widgets::ImageList::icon(image).pixmap(16, 16)
                                    : QPixmap());
    if (!Context().System)
        return;
    // Both datasets are closed before the node is examined, so with an invalid node or no current
    // supplier row they stay closed. UpdateActions then disables the order commands instead of
    // leaving them on the previous supplier's rows.
    Context().System->CloseDataSet({OrderContentRequest, OrderListRequest});
    if (Level == 0 && node.isValid() && Supplier->currentRow() >= 0) {
        // The key must be set before opening, because it tells the list whose orders to fetch; the
        // list is named ahead of the contents that belong to its current row.
        OrderListRequest->setParam(u"IDKey"_s, Supplier->value(u"IDKEY"_s));
        Context().System->OpenDataSet({OrderListRequest, OrderContentRequest}, true);
    }
}

// A node can be edited when its dataset is a vorta::db::DataSet known to AppDM, that is, with an
// index of 0 or more. A true result also means currentDataSet is not null, which EditTreeExecute
// relies on.
bool TOrderListRequest::IsEditableNode() const
{
    if (!TreeSupplier->currentIndex().isValid() || !Context().AppDM)
        return false;
    auto* ds = qobject_cast<vorta::db::DataSet*>(TreeSupplier->currentDataSet());
    return ds && Context().AppDM->GetDataSetIndex(ds) >= 0;
}

// True when a stored order is current and nothing is being edited. The open and row tests come
// first so that value is read only from an existing row; a row with a null key does not count as
// an order.
bool TOrderListRequest::OrderBrowsing() const
{
    return OrderListRequest->isOpen() && OrderListRequest->currentRow() >= 0 &&
           !OrderListRequest->value(u"IDKEY"_s).isNull() && !OrderListRequest->isEditing();
}

// Derives the enabled states from the datasets at the moment of the call. The Execute methods run
// it first because a shortcut or menu can fire after the state has moved on. Save and Cancel need
// an edit in progress, whereas the commands tied to browsing need none, so the two groups are
// never enabled together.
void TOrderListRequest::UpdateActions()
{
    NewSupplier->setEnabled(Supplier->isOpen());
    EditTree->setEnabled(IsEditableNode());
    DeleteTree->setEnabled(IsEditableNode());
    NewOrderListRequest->setEnabled(OrderListRequest->isOpen());
    const bool browsing = OrderBrowsing();
    EditOrderListRequest->setEnabled(browsing);
    DeleteOrderListRequest->setEnabled(browsing);
    OpenOrderListRequest->setEnabled(browsing);
    CopyOrderTo->setEnabled(browsing);
    // A value of -1 means no order has been copied yet; any other value is the key kept by
    // CopyOrderToExecute.
    PasteOrderTo->setEnabled(browsing && m_copiedOrder != -1);
    const bool editing = OrderListRequest->isOpen() && OrderListRequest->isEditing();
    Save->setEnabled(editing);
    Cancel->setEnabled(editing);
}

// Uses the same refresh check on the order list as a period change does, without altering the
// parameters.
void TOrderListRequest::ActivateHook()
{
    if (Context().System)
        Context().System->RefreshDataSetCheck({OrderListRequest});
}

void TOrderListRequest::NewSupplierExecute()
{
    UpdateActions();
    if (NewSupplier->isEnabled())
        RunGuarded([this] { Supplier->insert(); });
}

void TOrderListRequest::EditTreeExecute()
{
    UpdateActions();
    if (EditTree->isEnabled())
        RunGuarded([this] { TreeSupplier->currentDataSet()->edit(); });
}

void TOrderListRequest::DeleteTreeExecute()
{
    UpdateActions();
    if (DeleteTree->isEnabled() && Context().AppDM)
        Context().AppDM->DeleteRecordDlg(Supplier);
}

void TOrderListRequest::NewOrderListRequestExecute()
{
    UpdateActions();
    if (!NewOrderListRequest->isEnabled())
        return;
    RunGuarded([this] { OrderListRequest->insert(); });
    // In grid mode the new record is filled in within the list itself, so the focus goes there and
    // no order is opened.
    if (GridEditing()) {
        GridOrderListRequest->setFocus();
        return;
    }
    // The record dialog has closed: a saved order opens at once, a cancelled one leaves the
    // grid in front.
    if (m_newOrder != -1 && OrderListRequest->isOpen() && OrderListRequest->currentRow() >= 0 &&
        OrderListRequest->value(u"IDKEY"_s).toInt() == m_newOrder &&
        !OrderListRequest->isEditing()) {
        // The key is consumed before OpenOrder sends its signal, so handlers that run during the
        // signal already find it cleared. For example, with m_newOrder at 57 the order opens if
        // the current row has key 57, but a current row with key 31 only gets the focus.
        m_newOrder = -1;
        OpenOrder();
    } else {
        m_newOrder = -1;
        GridOrderListRequest->setFocus();
    }
}

void TOrderListRequest::EditOrderListRequestExecute()
{
    UpdateActions();
    if (!EditOrderListRequest->isEnabled())
        return;
    RunGuarded([this] { OrderListRequest->edit(); });
    GridOrderListRequest->setFocus();
}

void TOrderListRequest::DeleteOrderListRequestExecute()
{
    UpdateActions();
    if (DeleteOrderListRequest->isEnabled() && Context().AppDM)
        Context().AppDM->DeleteRecordDlg(OrderListRequest);
}

void TOrderListRequest::OpenOrderListRequestExecute()
{
    UpdateActions();
    if (OpenOrderListRequest->isEnabled())
        OpenOrder();
}

// Expects a current order row, which the callers check beforehand. The request is packed into
// TModuleParams and emitted through AppDM, so this window does not create the document window
// itself; without AppDM nothing is sent.
void TOrderListRequest::OpenOrder()
{
    TModuleParams params;
    params.Kind = 6;
    params.Key = OrderListRequest->value(u"IDKEY"_s).toInt();
    params.Number = OrderListRequest->value(u"IDNO"_s).toString();
    params.Date = OrderListRequest->value(u"IDDATE"_s).toDateTime();
    // The suffix joins the current supplier and the order's currency: supplier "Alfa" with "EUR"
    // gives " [Alfa] Валюта EUR". The supplier name comes from the Supplier dataset's current row,
    // not from the order.
    params.TitleSuffix = u" ["_s + Supplier->value(u"TEXT"_s).toString() + u"]"_s + u" Валюта "_s +
                         OrderListRequest->value(u"IDCURRENCY"_s).toString();
    if (Context().AppDM)
        emit Context().AppDM->OpenDocumentRequested(params);
}

// Enabled only while the order list is being edited, so a shortcut pressed during browsing does
// not reach post.
void TOrderListRequest::SaveExecute()
{
    UpdateActions();
    if (Save->isEnabled())
        RunGuarded([this] { OrderListRequest->post(); });
}

void TOrderListRequest::CancelExecute()
{
    UpdateActions();
    if (Cancel->isEnabled())
        OrderListRequest->cancel();
}

void TOrderListRequest::CopyOrderToExecute()
{
    UpdateActions();
    // Keeps the order's key alone, not its lines, so moving to another row or supplier does not
    // lose it. A later copy replaces it, and the paste action becomes available at the next
    // UpdateActions that finds a stored order current.
    if (CopyOrderTo->isEnabled())
        m_copiedOrder = OrderListRequest->value(u"IDKEY"_s).toInt();
}
