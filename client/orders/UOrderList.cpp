/*
 * Shows the orders of a customer chosen in a tree, with the lines of the current order below them.
 * Selecting a customer opens OrderList and OrderContent for that key; a group closes both. The
 * period and the filter change the parameters and the condition of OrderList and then refresh it.
 * Commands first call UpdateActions and go on if their action is enabled, so a shortcut, a menu
 * and a double click obey the same rules. The data sets come first in the constructor, then the
 * controls, actions and settings that refer to them.
 */
#include "client/orders/UOrderList.h"

#include "client/data/UFAppDM.h"
#include "client/data/UModuleParams.h"
#include "client/data/UServerError.h"
#include "client/orders/UOrderDataSets.h"
#include "client/shell/UMasterForm.h"
#include "client/shell/USystemDM.h"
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
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>
#include <stdexcept>

using namespace Qt::StringLiterals;
using vorta::db::AbstractDataSet;
using vorta::db::DataSet;
using vorta::db::DataSetEvent;
using vorta::tree::LabelTemplate;

namespace {

// Names the place of the stored settings; with another text the values saved before would no
// longer be found.
const QString kSection = u"Список заказов"_s;

// A stored date, or the fallback when it is missing, empty or not a date.
QDate StoredDate(const QString& Text, const QDate& Fallback)
{
    // The pattern must match the one used when the period is saved. A day that does not exist,
    // such as 31.02, is invalid and gives the fallback too.
    const QDate d = QDate::fromString(Text.trimmed(), u"dd.MM.yyyy"_s);
    return d.isValid() ? d : Fallback;
}

QString BoolText(bool On)
{
    return On ? u"1"_s : u"0"_s;
}

// Accepts 1 and, in any letter case, true, with spaces around them; everything else, including an
// empty text, is false. BoolText writes the short form.
bool TextBool(const QString& Text)
{
    const QString t = Text.trimmed();
    return t == u"1"_s || t.compare(u"true"_s, Qt::CaseInsensitive) == 0;
}

} // namespace

TOrderList::TOrderList(QWidget* Owner, const TModuleContext& ModuleContext)
    : TSlaveForm(Owner, ModuleContext)
{
    setObjectName(u"OrderList"_s);
    SetHelpContext(90);
    // The default period until the settings say otherwise.
    const QDate today = QDate::currentDate();
    // The first argument picks the end of the period: 0 for the start, 1 for the finish.
    m_dateStart = TSystemDM::SetPeriodView(0, today);
    m_dateEnd = TSystemDM::SetPeriodView(1, today);
    CreateDataSets();
    CreateControls();
    CreateActions();
    CreateSettings();
    // PeriodEdit and FilterCombo are created in CreateActions, so these calls have to come after
    // it.
    PeriodEdit->setPeriod(m_dateStart, m_dateEnd);
    FilterCombo->setCurrentIndex(0);
    // Setting the combo index from code does not send activated, the signal that SetFilter is
    // connected to, so the condition is applied by this call.
    SetFilter(0);
    // The tree's data sets alone are opened here; the orders wait for a selected customer.
    if (!Context().System || Context().System->OpenDataSet({CustomerL1, Customer}, true) != 0)
        InitFailed();
    TreeCustomer->reload();
    TreeCustomer->selectCurrent(0);
    TreeCustomerNodeSelected(TreeCustomer->currentLevel());
}

// Saves the settings while the splitters and actions can still be read, then closes lines, orders,
// customers and groups, details before their masters.
TOrderList::~TOrderList()
{
    SaveSlaveSettings();
    if (Context().System)
        Context().System->CloseDataSet({OrderContent, OrderList, Customer, CustomerL1});
}

// Lays out the tree on the left and two grids on the right, one above the other. It needs the data
// sets, because the tree levels and the grid models are bound to them here.
void TOrderList::CreateControls()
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
    CustomerPath = new QLineEdit(left);
    CustomerPath->setObjectName(u"CustomerPath"_s);
    CustomerPath->setReadOnly(true);
    band->addWidget(CustomerPath, 1);
    leftLayout->addLayout(band);
    leftLayout->addWidget(new QLabel(u"Список клиентов"_s, left));
    TreeCustomer = new vorta::tree::DBTreeView(left);
    TreeCustomer->setObjectName(u"TreeCustomer"_s);
    TreeCustomer->setHeaderHidden(true);
    // Level 0 is a group and level 1 a customer. The selection handler tests for 1, and the search
    // selects level 1, so the order of the entries matters.
    TreeCustomer->setLevels(
        {{CustomerL1, LabelTemplate(u"TEXT"_s), 32}, {Customer, LabelTemplate(u"TEXT"_s), 48}});
    connect(TreeCustomer, &vorta::tree::DBTreeView::nodeSelected, this,
            &TOrderList::TreeCustomerNodeSelected);
    leftLayout->addWidget(TreeCustomer, 1);

    auto* right = new QWidget(PanelLeft);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    PanelDetails = new QSplitter(Qt::Vertical, right);
    PanelDetails->setObjectName(u"PanelDetails"_s);
    auto* top = new QWidget(PanelDetails);
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->addWidget(new QLabel(u"Список заказов"_s, top));
    GridOrderList = new vorta::grid::DBGrid(top);
    GridOrderList->setObjectName(u"GridOrderList"_s);
    GridOrderList->setModel(new vorta::grid::DataSetModel(OrderList, GridOrderList));
    GridOrderList->setMultiSelect(true);
    topLayout->addWidget(GridOrderList, 1);
    auto* bottom = new QWidget(PanelDetails);
    auto* bottomLayout = new QVBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->addWidget(new QLabel(u"Содержание документа"_s, bottom));
    GridOrderContent = new vorta::grid::DBGrid(bottom);
    GridOrderContent->setObjectName(u"GridOrderContent"_s);
    GridOrderContent->setModel(new vorta::grid::DataSetModel(OrderContent, GridOrderContent));
    bottomLayout->addWidget(GridOrderContent, 1);
    // The list goes in first and the lines second. AutoViewExecute and the stored panel height
    // refer to the lines as part 1 of this splitter.
    PanelDetails->addWidget(top);
    PanelDetails->addWidget(bottom);
    rightLayout->addWidget(PanelDetails, 1);
    PanelLeft->addWidget(left);
    PanelLeft->addWidget(right);
    PanelLeft->setStretchFactor(1, 1);
    PanelLeft->setSizes({250, 900});

    using vorta::grid::GridColumn;
    auto col = [](const QString& f, const QString& t, bool readOnly = false) {
        GridColumn c(f, t);
        c.readOnly = readOnly;
        return c;
    };
    GridColumn calc = col(u"ISCALCULATED"_s, u"С"_s);
    GridColumn paid = col(u"ISMONEYPAY"_s, u"$"_s);
    // Both flags are stored as numbers, so the check box has to write 1 and 0 and not a boolean.
    for (GridColumn* c : {&calc, &paid}) {
        c->editor = vorta::grid::EditorKind::CheckBox;
        c->checkedValue = 1;
        c->uncheckedValue = 0;
        c->alignment = Qt::AlignCenter;
        // A check box and a one-letter title need no more.
        c->width = 30;
    }
    GridColumn currency = col(u"IDCURRENCY"_s, u"Валюта"_s);
    currency.pickList = TSystemDM::ComboItems(1);
    currency.editor = vorta::grid::EditorKind::PickList;
    // The read-only columns are not for typing: the ordered, issued and reserved sums and the name
    // of the document's author. The additional costs and the note stay editable.
    GridOrderList->setColumns(
        {calc, paid, col(u"IDDATE"_s, u"Дата"_s), col(u"IDNO"_s, u"Номер заказа"_s), currency,
         col(u"AMOUNT"_s, u"Сумма|Заказано"_s, true), col(u"AMOUNTADD"_s, u"Сумма|Затраты"_s),
         col(u"AMOUNTDEPOT1"_s, u"Сумма|Выдано"_s, true),
         col(u"AMOUNTDEPOT2"_s, u"Сумма|Зарезервировано"_s, true),
         col(u"USERNAME"_s, u"Составил документ"_s, true), col(u"DISCRIPTION"_s, u"Примечание"_s)});
    // Pick list and key list are matched by position, so a stored 1 shows as "Синий".
    // OrderDataSets::ColorNames holds the same two names and has to agree with this list.
    GridColumn color = col(u"IDCOLOR"_s, u"LR"_s, true);
    color.pickList = {u"Красный"_s, u"Синий"_s};
    color.keyList = {u"0"_s, u"1"_s};
    // A colour name reads as text, not as the number it is stored as.
    color.alignment = Qt::AlignLeft | Qt::AlignVCenter;
    GridColumn amount = col(u"AMOUNTSALE"_s, u"Сумма"_s, true);
    amount.footer = vorta::grid::FooterKind::Sum;
    amount.footerDisplayFormat = u"###,##0.00"_s;
    GridOrderContent->setColumns(
        {col(u"IDDATESHIPPING"_s, u"Дата поставки"_s, true), color,
         col(u"CODEPRIVATE"_s, u"Код поставщика"_s, true),
         col(u"CODEOWNER"_s, u"Код товара"_s, true),
         col(u"TEXTCOMMODITYDETAILS"_s, u"Название товара"_s, true),
         col(u"PROPERTYTEXT"_s, u"Характеристика товара"_s, true),
         col(u"IDMEASURE"_s, u"Единица измереня"_s, true),
         col(u"IDTEXT"_s, u"+ к наименованию"_s, true),
         col(u"PRICEPLANE"_s, u"Цена|Планируемая"_s, true), col(u"DISCOUNT"_s, u"Цена|%"_s, true),
         col(u"PRICESALE"_s, u"Цена|Продажи "_s, true),
         col(u"QUANTITY"_s, u"Количество|Заказано"_s, true),
         col(u"QUANTITYDEPOT1"_s, u"Количество|Выдано"_s, true),
         col(u"QUANTITYDEPOT2"_s, u"Количество|Зарезервировано"_s, true),
         col(u"DepotQuantity"_s, u"Количество|В наличии"_s, true), amount});
    // The widths are chosen by field name after the columns are in place, and applyColumns then
    // brings them to the view.
    for (int i = 0; i < GridOrderContent->columnCount(); ++i)
        GridOrderContent->column(i).width =
            OrderDataSets::LineColumnWidth(GridOrderContent->column(i).fieldName);
    GridOrderContent->applyColumns();
    GridOrderContent->setFooterVisible(true);
    for (vorta::grid::DBGrid* g : {GridOrderList, GridOrderContent}) {
        // The hook gets the grid as an argument, so one method can paint both the orders and the
        // lines.
        g->setCellParamsHook([this, g](const QModelIndex& i, const GridColumn&,
                                       vorta::grid::CellParams& p) { OrderCellParams(g, i, p); });
        // A double click in either grid opens the current order. While that order is being edited
        // OpenOrderList is disabled, and the click opens nothing.
        connect(g, &QAbstractItemView::doubleClicked, this, [this] {
            UpdateActions();
            if (OpenOrderList->isEnabled())
                OpenOrderListExecute();
        });
    }
    if (Context().System)
        Context().System->SetGridTitle({GridOrderList, GridOrderContent});
}

// Creates the actions with the period and filter controls, and places them in the toolbar, the
// edit menu and the context menus.
void TOrderList::CreateActions()
{
    auto make = [this](const QString& name, const QString& caption, const QString& hint,
                       int image) {
        auto* a = new QAction(vorta::widgets::ImageList::icon(image), caption, this);
        a->setObjectName(name);
        // Copying and pasting of contents have no hint of their own, so their tooltip falls back
        // to the caption.
        a->setToolTip(hint.isEmpty() ? caption : hint);
        a->setStatusTip(hint);
        // Limits each shortcut to this window and its children, so that Insert or F4 in another
        // window does not reach these commands.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
        return a;
    };
    NewCustomerL1 =
        make(u"NewCustomerL1"_s, u"Группа клиентов"_s, u"Создать группу клиентов"_s, 32);
    NewCustomer = make(u"NewCustomer"_s, u"Клиент"_s, u"Создать клиента"_s, 48);
    EditTree = make(u"EditTree"_s, u"Правка"_s, u"Правка элемента дерева"_s, 6);
    DeleteTree = make(u"DeleteTree"_s, u"Удалить"_s, u"Удалить элемент дерева"_s, 9);
    NewOrderList = make(u"NewOrderList"_s, u"Создать заказ"_s, u"Новый заказ"_s, 3);
    EditOrderList = make(u"EditOrderList"_s, u"Правка заказа"_s, u"Правка заказа"_s, 7);
    DeleteOrderList = make(u"DeleteOrderList"_s, u"Удалить заказ"_s, u"Удалить заказ"_s, 8);
    OpenOrderList = make(u"OpenOrderList"_s, u"Открыть заказ"_s, u"Открыть заказ"_s, 14);
    SetPeriodAction = make(u"SetPeriod"_s, u"Период"_s, u"Установить период просмотра"_s, 40);
    Save = make(u"Save"_s, u"Сохранить"_s, u"Сохранение изменений"_s, 42);
    Cancel = make(u"Cancel"_s, u"Отменить изменения"_s, u"Отмена изменений"_s, 43);
    QuckSearch = make(u"QuckSearch"_s, u"Найти ..."_s, u"Поиск клиента"_s, 13);
    AutoView = make(u"AutoView"_s, u"Автопросмотр документа"_s, u"Автопросмотр документа"_s, 61);
    AutoView->setCheckable(true);
    // Set before the signal is connected; the lines are visible from the start, so button and
    // panel agree.
    AutoView->setChecked(true);
    CopyOrder = make(u"CopyOrder"_s, u"Копировать содержание заказа"_s, {}, 56);
    PasterOrder = make(u"PasterOrder"_s, u"Добавить к содержанию из буфера"_s, {}, 66);
    ToolButton15 = make(u"ToolButton15"_s, u"Режим редактирования (Сетка/Форма)"_s,
                        u"Режим редактирования (Сетка/Форма)"_s, 0);
    ToolButton15->setCheckable(true);
    NewOrderList->setShortcut(QKeySequence(Qt::Key_Insert));
    EditOrderList->setShortcut(QKeySequence(Qt::Key_F4));
    DeleteOrderList->setShortcut(QKeySequence(Qt::Key_F8));
    OpenOrderList->setShortcut(QKeySequence(Qt::Key_F3));
    Save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    QuckSearch->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));

    connect(NewCustomerL1, &QAction::triggered, this, [this] { NewTreeExecute(CustomerL1); });
    connect(NewCustomer, &QAction::triggered, this, [this] { NewTreeExecute(Customer); });
    connect(EditTree, &QAction::triggered, this, &TOrderList::EditTreeExecute);
    connect(DeleteTree, &QAction::triggered, this, &TOrderList::DeleteTreeExecute);
    connect(NewOrderList, &QAction::triggered, this, &TOrderList::NewOrderListExecute);
    connect(EditOrderList, &QAction::triggered, this, &TOrderList::EditOrderListExecute);
    connect(DeleteOrderList, &QAction::triggered, this, &TOrderList::DeleteOrderListExecute);
    connect(OpenOrderList, &QAction::triggered, this, &TOrderList::OpenOrderListExecute);
    connect(SetPeriodAction, &QAction::triggered, this, [this] { PeriodEdit->choosePeriod(); });
    connect(Save, &QAction::triggered, this, &TOrderList::SaveExecute);
    connect(Cancel, &QAction::triggered, this, &TOrderList::CancelExecute);
    connect(QuckSearch, &QAction::triggered, this, &TOrderList::QuckSearchExecute);
    // The signal triggered comes from the user alone, not from setChecked, so code that restores
    // this button must call AutoViewExecute itself.
    connect(AutoView, &QAction::triggered, this, &TOrderList::AutoViewExecute);
    connect(CopyOrder, &QAction::triggered, this, &TOrderList::CopyOrderExecute);
    connect(PasterOrder, &QAction::triggered, this, &TOrderList::PasterOrderExecute);
    // Here toggled is used, so a restored setting reaches the grid without a further call.
    connect(ToolButton15, &QAction::toggled, this, &TOrderList::SetGridEditing);

    AddNewButton({NewCustomerL1, NewCustomer}, u"Создать"_s);
    SlaveToolBar->addActions({EditTree, DeleteTree});
    SlaveToolBar->addSeparator();
    SlaveToolBar->addActions({NewOrderList, EditOrderList, DeleteOrderList, Save, Cancel});
    SlaveToolBar->addSeparator();
    SlaveToolBar->addAction(OpenOrderList);
    // The shared "Печать": the reports bound to this window.
    if (Context().System)
        SlaveToolBar->addAction(Context().System->Print);
    SlaveToolBar->addActions({ToolButton15, QuckSearch, AutoView});
    PeriodEdit = new vorta::widgets::PeriodPicker(this);
    PeriodEdit->setObjectName(u"PeriodEdit"_s);
    PeriodEdit->setToolTip(u"Период просмотра списка заказов"_s);
    PeriodEdit->setMaximumWidth(230);
    connect(PeriodEdit, &vorta::widgets::PeriodPicker::periodChanged, this, &TOrderList::SetPeriod);
    SlaveToolBar->addWidget(PeriodEdit)->setObjectName(u"PeriodEditAction"_s);
    FilterCombo = new QComboBox(this);
    FilterCombo->setObjectName(u"FilterCombo"_s);
    FilterCombo->setToolTip(u"Ограничить просмотр списка заказов"_s);
    // The index of an entry selects the condition in SetFilter, so both lists must keep the same
    // order: entry 1, "Только расчетные", stands for IsCalculated=1.
    FilterCombo->addItems({u"Все заказы"_s, u"Только расчетные"_s, u"Только реальные"_s});
    connect(FilterCombo, &QComboBox::activated, this, &TOrderList::SetFilter);
    SlaveToolBar->addWidget(FilterCombo)->setObjectName(u"FilterComboAction"_s);

    EditMenu->addActions({NewCustomerL1, NewCustomer, EditTree, DeleteTree});
    EditMenu->addSeparator();
    EditMenu->addActions({NewOrderList, EditOrderList, DeleteOrderList, OpenOrderList, Save, Cancel,
                          CopyOrder, PasterOrder});
    EditMenu->addSeparator();
    EditMenu->addActions({SetPeriodAction, QuckSearch, AutoView});
    // Builds a context menu owned by its widget and named after it, for example
    // GridOrderListPopup. A null entry in the list makes a separator, and the shared grid commands
    // follow when the system module is present.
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
            menu->addActions({Context().System->Find, Context().System->GridCopy,
                              Context().System->GridSelectAll, Context().System->GridSaveSelection,
                              Context().System->RefreshAllDataSet, Context().System->GridColor,
                              Context().System->SetColumnsVisible});
        }
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        // The position arrives in local coordinates while a menu opens at a screen position, hence
        // the conversion.
        connect(w, &QWidget::customContextMenuRequested, menu,
                [w, menu](const QPoint& pos) { menu->popup(w->mapToGlobal(pos)); });
    };
    popup(TreeCustomer, {NewCustomerL1, NewCustomer, EditTree, DeleteTree, nullptr, QuckSearch});
    popup(GridOrderList, {NewOrderList, EditOrderList, DeleteOrderList, OpenOrderList, Save, Cancel,
                          nullptr, CopyOrder, PasterOrder, nullptr, SetPeriodAction});
    popup(GridOrderContent, {OpenOrderList, AutoView});
}

// Registers what is stored for this window. Each custom property is a pair: one function turns the
// state into text, the other takes the text back.
void TOrderList::CreateSettings()
{
    SlavePropStorage->setSection(kSection);
    SlavePropStorage->setStoredProps(
        {u"DeleteOrderList.ShortCut"_s, u"DeleteTree.ShortCut"_s, u"EditTree.ShortCut"_s,
         u"NewCustomer.ShortCut"_s, u"NewCustomerL1.ShortCut"_s, u"NewOrderList.ShortCut"_s,
         u"OpenOrderList.ShortCut"_s, u"Cancel.ShortCut"_s, u"Save.ShortCut"_s,
         u"SetPeriod.ShortCut"_s, u"QuckSearch.ShortCut"_s, u"EditOrderList.ShortCut"_s});
    // Stores the height of the lower part and takes the rest for the upper: with 300 and 200 on
    // screen, a stored 150 gives 350 and 150. A hidden part has size 0, and that value, like text
    // that is no number, is ignored on restoring, so the present split stays.
    SlavePropStorage->addCustomProp(
        u"PanelDetails.Height"_s,
        [this] { return QString::number(PanelDetails->sizes().value(1)); },
        [this](const QString& t) {
            const int h = t.trimmed().toInt();
            const QList<int> s = PanelDetails->sizes();
            if (h > 0 && s.size() == 2)
                PanelDetails->setSizes({std::max(1, s[0] + s[1] - h), h});
        });
    // The button and the panel are set separately, because a checked state set from code does not
    // run the connected slot.
    SlavePropStorage->addCustomProp(
        u"AutoView.Checked"_s, [this] { return BoolText(AutoView->isChecked()); },
        [this](const QString& t) {
            AutoView->setChecked(TextBool(t));
            AutoViewExecute();
        });
    SlavePropStorage->addCustomProp(
        u"ToolButton15.Down"_s, [this] { return BoolText(ToolButton15->isChecked()); },
        [this](const QString& t) { ToolButton15->setChecked(TextBool(t)); });
    // The same rule for the width of the tree: sizes of 250 and 900 with a stored 300 become 300
    // and 850. The other side is kept at 1 or more even if the stored width exceeds the whole.
    SlavePropStorage->addCustomProp(
        u"PanelLeft.Width"_s, [this] { return QString::number(PanelLeft->sizes().value(0)); },
        [this](const QString& t) {
            const int w = t.trimmed().toInt();
            const QList<int> s = PanelLeft->sizes();
            if (w > 0 && s.size() == 2)
                PanelLeft->setSizes({w, std::max(1, s[0] + s[1] - w)});
        });
    // Each end of the period falls back to its own default alone.
    SlavePropStorage->addCustomProp(
        u"KSDateStart"_s, [this] { return m_dateStart.toString(u"dd.MM.yyyy"_s); },
        [this](const QString& t) {
            SetPeriod(StoredDate(t, TSystemDM::SetPeriodView(0, QDate::currentDate())), m_dateEnd);
        });
    SlavePropStorage->addCustomProp(
        u"KSDateEnd"_s, [this] { return m_dateEnd.toString(u"dd.MM.yyyy"_s); },
        [this](const QString& t) {
            SetPeriod(m_dateStart,
                      StoredDate(t, TSystemDM::SetPeriodView(1, QDate::currentDate())));
        });
}

// Hands the work to the free function of the same name with this window as second argument; the
// colons keep the call from resolving to this member.
void TOrderList::RunGuarded(const std::function<void()>& Body)
{
    ::RunGuarded(Body, this);
}

// Brings the fields, the picker and the query parameters to the same period, whether it comes from
// the picker or from the settings.
void TOrderList::SetPeriod(const QDate& Start, const QDate& End)
{
    // The picker is compared too: if the fields already match but the picker shows something else,
    // the work below is still done.
    if (Start == m_dateStart && End == m_dateEnd && PeriodEdit->start() == Start &&
        PeriodEdit->end() == End)
        return;
    // The fields are set before the picker, so a periodChanged sent by setPeriod finds equal
    // values and ends at the test above instead of starting another round.
    m_dateStart = Start;
    m_dateEnd = End;
    PeriodEdit->setPeriod(Start, End);
    OrderList->setParam(u"DateStart"_s, m_dateStart);
    OrderList->setParam(u"DateEnd"_s, m_dateEnd);
    if (Context().System)
        Context().System->RefreshDataSetCheck({OrderList});
}

// Applies one of three fixed conditions to the order list and shows the choice in the combo. The
// texts are constants, so nothing typed by a user enters the query.
void TOrderList::SetFilter(int Index)
{
    static const QStringList conditions{u"A.IDKey>0"_s, u"A.IsCalculated=1"_s,
                                        u"A.IsCalculated=0"_s};
    // An index outside the list leaves the filter as it is; -1, the index of an empty combo, is
    // covered as well.
    if (Index < 0 || Index >= conditions.size())
        return;
    if (FilterCombo->currentIndex() != Index)
        FilterCombo->setCurrentIndex(Index);
    OrderList->setCondition(u"OrderListFilter"_s, conditions[Index]);
    if (Context().System)
        Context().System->RefreshDataSetCheck({OrderList});
}

// Works in both directions: the button calls it through toggled, and a direct call moves the
// button. The second entry caused by setChecked finds the states equal and ends there.
void TOrderList::SetGridEditing(bool On)
{
    if (ToolButton15->isChecked() != On)
        ToolButton15->setChecked(On);
    GridOrderList->setEditing(On);
}

bool TOrderList::GridEditing() const
{
    return ToolButton15->isChecked();
}

// Hides or shows the lower part alone. OrderContent is still opened with the orders, so the lines
// are there as soon as the part is shown again.
void TOrderList::AutoViewExecute()
{
    PanelDetails->widget(1)->setVisible(AutoView->isChecked());
}

// Runs when the tree selection changes, and also after the first load and after a search.
void TOrderList::TreeCustomerNodeSelected(int Level)
{
    const QModelIndex node = TreeCustomer->currentIndex();
    CustomerPath->setText(TSystemDM::FullPath(node));
    const int image = TreeCustomer->currentImage();
    PathImage->setPixmap(image >= 0 ? vorta::widgets::ImageList::icon(image).pixmap(16, 16)
                                    : QPixmap());
    if (!Context().System)
        return;
    if (Level == 1) {
        // The customer's key has to be in place before the list is opened, since it decides which
        // orders are read.
        OrderList->setParam(u"IDKey"_s, Customer->value(u"IDKEY"_s));
        // The lines are closed before their orders and opened after them, because they depend on
        // the current order.
        Context().System->CloseDataSet({OrderContent, OrderList});
        Context().System->OpenDataSet({OrderList, OrderContent}, true);
    } else {
        // A group has no orders of its own. With the list closed, UpdateActions disables every
        // command that works on an order.
        Context().System->CloseDataSet({OrderContent, OrderList});
    }
}

bool TOrderList::IsEditableNode() const
{
    if (!TreeCustomer->currentIndex().isValid() || !Context().AppDM)
        return false;
    auto* ds = qobject_cast<DataSet*>(TreeCustomer->currentDataSet());
    return ds && Context().AppDM->GetDataSetIndex(ds) >= 0;
}

// True when the current order is stored and at rest: there is a row, it has a key, and no edit is
// pending. The tests run in this order so that the value is read only from an open list with a
// current row.
bool TOrderList::OrderBrowsing() const
{
    return OrderList->isOpen() && OrderList->currentRow() >= 0 &&
           !OrderList->value(u"IDKEY"_s).isNull() && !OrderList->isEditing();
}

// Sets the actions from the state of the data sets; the commands below call it themselves just
// before they test their action.
void TOrderList::UpdateActions()
{
    const bool node = TreeCustomer->currentIndex().isValid();
    NewCustomerL1->setEnabled(CustomerL1->isOpen());
    // A customer needs a group to belong to, so a current group with a key is required.
    NewCustomer->setEnabled(node && CustomerL1->isOpen() && CustomerL1->currentRow() >= 0 &&
                            !CustomerL1->value(u"IDKEY"_s).isNull());
    EditTree->setEnabled(IsEditableNode());
    DeleteTree->setEnabled(IsEditableNode());
    NewOrderList->setEnabled(OrderList->isOpen());
    const bool browsing = OrderBrowsing();
    EditOrderList->setEnabled(browsing);
    DeleteOrderList->setEnabled(browsing);
    OpenOrderList->setEnabled(browsing);
    CopyOrder->setEnabled(browsing);
    // Pasting needs a target and a source: -1 means that no order has been copied yet.
    PasterOrder->setEnabled(browsing && m_copiedOrder != -1);
    const bool editing = OrderList->isOpen() && OrderList->isEditing();
    Save->setEnabled(editing);
    Cancel->setEnabled(editing);
}

// Orders can change while another window is in front, so the list is refreshed on return.
void TOrderList::ActivateHook()
{
    if (Context().System)
        Context().System->RefreshDataSetCheck({OrderList});
}

// Target must be Customer or CustomerL1; anything but Customer is checked against the action for
// groups.
void TOrderList::NewTreeExecute(DataSet* Target)
{
    UpdateActions();
    if ((Target == Customer ? NewCustomer : NewCustomerL1)->isEnabled())
        RunGuarded([Target] { Target->insert(); });
}

void TOrderList::EditTreeExecute()
{
    UpdateActions();
    // The tree tells which data set the node belongs to, so the same command edits a group or a
    // customer.
    if (EditTree->isEnabled())
        RunGuarded([this] { TreeCustomer->currentDataSet()->edit(); });
}

void TOrderList::DeleteTreeExecute()
{
    UpdateActions();
    if (DeleteTree->isEnabled() && Context().AppDM)
        Context().AppDM->DeleteRecordDlg(qobject_cast<DataSet*>(TreeCustomer->currentDataSet()));
}

// Starts a new order and, outside grid mode, goes on to its contents once it is saved.
void TOrderList::NewOrderListExecute()
{
    UpdateActions();
    if (!NewOrderList->isEnabled())
        return;
    RunGuarded([this] { OrderList->insert(); });
    if (GridEditing()) {
        // In grid mode the row is still being filled in, so there is nothing to open yet.
        GridOrderList->setFocus();
        return;
    }
    // The record dialog has closed: a saved order opens at once, a cancelled one leaves the
    // grid in front.
    if (m_newOrder != -1 && OrderList->isOpen() && OrderList->currentRow() >= 0 &&
        OrderList->value(u"IDKEY"_s).toInt() == m_newOrder && !OrderList->isEditing()) {
        // Cleared on both paths, so the key cannot match at a later insert. The test above
        // compares keys because the current row may be another order: with 120 as the new key, a
        // row with 118 after a cancel just gets the focus.
        m_newOrder = -1;
        OpenOrder();
    } else {
        m_newOrder = -1;
        GridOrderList->setFocus();
    }
}

// The focus returns to the grid in both modes: to type in the row, or to go on in the list
// afterwards.
void TOrderList::EditOrderListExecute()
{
    UpdateActions();
    if (!EditOrderList->isEnabled())
        return;
    RunGuarded([this] { OrderList->edit(); });
    GridOrderList->setFocus();
}

void TOrderList::DeleteOrderListExecute()
{
    UpdateActions();
    if (DeleteOrderList->isEnabled() && Context().AppDM)
        Context().AppDM->DeleteRecordDlg(OrderList);
}

void TOrderList::OpenOrderListExecute()
{
    UpdateActions();
    if (OpenOrderList->isEnabled())
        OpenOrder();
}

// Describes the current order and asks for its document through a signal of the application
// module. It does no checks of its own, so a caller must first make sure that there is a current
// stored order.
void TOrderList::OpenOrder()
{
    TModuleParams params;
    params.Kind = 5;
    params.Key = OrderList->value(u"IDKEY"_s).toInt();
    params.Number = OrderList->value(u"IDNO"_s).toString();
    params.Date = OrderList->value(u"IDDATE"_s).toDateTime();
    // The title shows whose order it is: customer Alfa and currency UAH give " [Alfa] Валюта UAH".
    // Orders are listed for a selected customer, so the current Customer record is their owner.
    params.TitleSuffix = u" ["_s + Customer->value(u"TEXT"_s).toString() + u"]"_s + u" Валюта "_s +
                         OrderList->value(u"IDCURRENCY"_s).toString();
    if (Context().AppDM)
        emit Context().AppDM->OpenDocumentRequested(params);
}

void TOrderList::SaveExecute()
{
    UpdateActions();
    // A post can be refused by the server, so it runs guarded.
    if (Save->isEnabled())
        RunGuarded([this] { OrderList->post(); });
}

void TOrderList::CancelExecute()
{
    UpdateActions();
    if (Cancel->isEnabled())
        OrderList->cancel();
}

// Remembers the key and not the contents. Selecting another customer does not clear it, so the
// order can be copied from one customer to another.
void TOrderList::CopyOrderExecute()
{
    UpdateActions();
    if (CopyOrder->isEnabled())
        m_copiedOrder = OrderList->value(u"IDKEY"_s).toInt();
}

// Finds a customer through the search dialog and moves the tree to it.
void TOrderList::QuckSearchExecute()
{
    if (!Context().AppDM || !Context().AppDM->IBConnect() || !Context().System)
        return;
    QVariant key;
    // The dialog returns the chosen key in its third argument; when it returns false the tree is
    // left as it was.
    if (!Context().AppDM->CallSearchDlg(
            u"Партнеры"_s, u"Select * from Customer"_s, key, u"IDKey"_s,
            {{u"Text"_s, u"Название"_s}, {u"City"_s, u"Город"_s}, {u"Adres"_s, u"Адрес"_s}}))
        return;
    // The dialog gives the customer's key but not its group, so the record is read once more to
    // learn IDCUSTOMERL1.
    SearchByIDKey->setParam(u"IDKey"_s, key);
    if (Context().System->OpenDataSet({SearchByIDKey}, true) != 0)
        return;
    // The group must be located first: Customer holds the customers of the current group, so the
    // second search can succeed only after CustomerL1 has moved.
    if (!SearchByIDKey->isEmpty() &&
        CustomerL1->locate(u"IDKEY"_s, SearchByIDKey->value(u"IDCUSTOMERL1"_s)) &&
        Customer->locate(u"IDKEY"_s, key))
        TreeCustomer->selectCurrent(1);
    Context().System->CloseDataSet({SearchByIDKey});
    // Brings the path and the orders in line with the current node, whether or not the tree has
    // moved.
    TreeCustomerNodeSelected(TreeCustomer->currentLevel());
}
