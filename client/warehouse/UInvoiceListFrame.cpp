/*
 * Lists the invoices of one kind beside a tree of their owners, such as suppliers, customers and
 * depots, with a preview of the document below. SetInvoiceKind takes effect once and chooses the
 * list, the preview, the tree levels and the grids; until then m_list is null and the list
 * commands have nothing to act on. Selecting a complete path in the tree passes its keys to the
 * list and reopens it with its preview, while an incomplete path closes both. Opening an invoice
 * only fills ModuleParams and emits a request through the application module.
 */
#include "client/warehouse/UInvoiceListFrame.h"

#include "client/data/UFAppDM.h"
#include "client/data/UServerError.h"
#include "client/shell/USystemDM.h"
#include "platform/db/Abort.h"
#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Transaction.h"
#include "platform/grid/DBGrid.h"
#include "platform/settings/PropStorage.h"
#include "platform/tree/DBTreeView.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ImageList.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;
using vorta::db::AbstractDataSet;
using vorta::db::DataSet;
using vorta::tree::LabelTemplate;

namespace {

// The tree panel keeps between these widths.
constexpr int kTreeMinWidth = 100;
// Applied to the tree panel and to a width read from the settings, so a stored 500 comes back as
// 300.
constexpr int kTreeMaxWidth = 300;

// Writes the form that TextBool reads back; the two must stay in step for stored settings to
// survive.
QString BoolText(bool On)
{
    return On ? u"1"_s : u"0"_s;
}

// Accepts 1, or the word true in any letter case, with spaces around it ignored. Any other text,
// including an empty one, is false.
bool TextBool(const QString& Text)
{
    const QString t = Text.trimmed();
    return t == u"1"_s || t.compare(u"true"_s, Qt::CaseInsensitive) == 0;
}

} // namespace

TInvoiceListFrame::TInvoiceListFrame(QWidget* Owner, const QString& Section,
                                     const TModuleContext& Context)
    : QWidget(Owner), m_context(Context), m_section(Section)
{
    setObjectName(u"InvoiceListFrame"_s);
    // The period is kept in members because the list that needs it is not known yet;
    // SetInvoiceKind copies it into the list's parameters.
    m_dateStart = TSystemDM::SetPeriodView(0, QDate::currentDate());
    m_dateEnd = TSystemDM::SetPeriodView(1, QDate::currentDate());
    // The order matters: CreateActions attaches a menu to the tree made by CreateControls, and the
    // settings refer to the actions and both splitters.
    CreateDataSets();
    CreateControls();
    CreateActions();
    CreateSettings();
}

TInvoiceListFrame::~TInvoiceListFrame() = default;

// Builds the part common to all kinds. The grids depend on the kind, so SetInvoiceKind has them
// created later; the tree likewise gets its levels there.
void TInvoiceListFrame::CreateControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    PanelLeft = new QSplitter(Qt::Horizontal, this);
    PanelLeft->setObjectName(u"PanelLeft"_s);
    PanelLeft->setChildrenCollapsible(false);
    layout->addWidget(PanelLeft, 1);

    auto* left = new QWidget(PanelLeft);
    left->setMinimumWidth(kTreeMinWidth);
    left->setMaximumWidth(kTreeMaxWidth);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    auto* band = new QHBoxLayout;
    PathImage = new QLabel(left);
    PathImage->setObjectName(u"PathImage"_s);
    band->addWidget(PathImage);
    band->addWidget(new QLabel(u"Элемент"_s, left));
    PathEdit = new QLineEdit(left);
    PathEdit->setObjectName(u"PathEdit"_s);
    PathEdit->setReadOnly(true);
    PathEdit->setToolTip(u"Текущий элемент"_s);
    band->addWidget(PathEdit, 1);
    leftLayout->addLayout(band);
    TreeCaption = new QLabel(u"Список клиентов"_s, left);
    TreeCaption->setObjectName(u"TreeCaption"_s);
    leftLayout->addWidget(TreeCaption);
    InvoiceTree = new vorta::tree::DBTreeView(left);
    InvoiceTree->setObjectName(u"InvoiceTree"_s);
    InvoiceTree->setHeaderHidden(true);
    connect(InvoiceTree, &vorta::tree::DBTreeView::nodeSelected, this,
            &TInvoiceListFrame::InvoiceTreeNodeSelected);
    leftLayout->addWidget(InvoiceTree, 1);

    // A second splitter inside the first, dividing the right side into the invoice list above and
    // the preview below.
    PanelDetails = new QSplitter(Qt::Vertical, PanelLeft);
    PanelDetails->setObjectName(u"PanelDetails"_s);
    PanelDetails->setChildrenCollapsible(false);
    m_listArea = new QWidget(PanelDetails);
    auto* listLayout = new QVBoxLayout(m_listArea);
    listLayout->setContentsMargins(0, 0, 0, 0);
    m_previewArea = new QWidget(PanelDetails);
    m_previewArea->setObjectName(u"PreviewPanel"_s);
    auto* previewLayout = new QVBoxLayout(m_previewArea);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    previewLayout->addWidget(new QLabel(u"Содержание документа"_s, m_previewArea));
    // The order fixes the indexes: 0 is the list and 1 is the preview. The stretch factors and the
    // stored preview height rely on it.
    PanelDetails->addWidget(m_listArea);
    PanelDetails->addWidget(m_previewArea);
    PanelDetails->setStretchFactor(0, 3);
    PanelDetails->setStretchFactor(1, 2);
    // The tree is pane 0 and the details are pane 1; the stored tree width is read from pane 0.
    // Only pane 1 gets a stretch factor, so a wider window favours the lists.
    PanelLeft->addWidget(left);
    PanelLeft->addWidget(PanelDetails);
    PanelLeft->setStretchFactor(1, 1);
    PanelLeft->setSizes({230, 1000});
}

void TInvoiceListFrame::CreateActions()
{
    // Builds an action owned by the frame and adds it to the frame, so its shortcut works without
    // a menu being open.
    auto make = [this](const QString& name, const QString& caption, const QString& hint,
                       int image) {
        auto* a = new QAction(vorta::widgets::ImageList::icon(image), caption, this);
        a->setObjectName(name);
        a->setToolTip(hint);
        a->setStatusTip(hint);
        // Limits the shortcut to the frame and its children. Without this, two frames in one
        // window would both claim keys such as F4, and Qt would treat them as ambiguous.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
        return a;
    };
    NewDepot = make(u"NewDepot"_s, u"Склад"_s, u"Создать новый склад"_s, 46);
    NewCustomerL1 =
        make(u"NewCustomerL1"_s, u"Группа клиентов"_s, u"Создать группу клиентов"_s, 32);
    NewCustomer = make(u"NewCustomer"_s, u"Клиент"_s, u"Создать клиента"_s, 48);
    NewSupplier = make(u"NewSupplier"_s, u"Поставщик"_s, u"Создать поставщика"_s, 20);
    EditTree = make(u"EditTree"_s, u"Правка"_s, u"Правка элемента дерева"_s, 6);
    DeleteTree = make(u"DeleteTree"_s, u"Удалить"_s, u"Удалить элемент дерева"_s, 9);
    NewInvoice = make(u"NewInvoice"_s, u"Создать документ"_s, u"Создать накладную"_s, 3);
    EditInvoice = make(u"EditInvoice"_s, u"Правка документа"_s, u"Правка заголовка элемента"_s, 7);
    DeleteInvoice = make(u"DeleteInvoice"_s, u"Удалить документ"_s,
                         u"Удалить заголовок документа и его содержание"_s, 8);
    OpenInvoice =
        make(u"OpenInvoice"_s, u"Открыть документ"_s, u"Открыть содержание документа"_s, 14);
    Save = make(u"Save"_s, u"Сохранить"_s, u"Сохранение изменений"_s, 42);
    Cancel = make(u"Cancel"_s, u"Отменить изменения"_s, u"Отмена вставки редактирования"_s, 43);
    AutoView =
        make(u"AutoView"_s, u"Автопросмотр документа"_s, u"Автопросмотр списка документов"_s, 61);
    // The preview starts switched on. A saved setting can turn it off when it is applied.
    AutoView->setCheckable(true);
    AutoView->setChecked(true);
    // Default keys, set before CreateSettings registers the stored shortcuts that may replace
    // them.
    NewInvoice->setShortcut(QKeySequence(Qt::Key_Insert));
    EditInvoice->setShortcut(QKeySequence(Qt::Key_F4));
    DeleteInvoice->setShortcut(QKeySequence(Qt::Key_F8));
    OpenInvoice->setShortcut(QKeySequence(Qt::Key_F3));
    Save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));

    // The four tree commands share one method and differ only in the data set that receives the
    // new row.
    connect(NewDepot, &QAction::triggered, this, [this] { NewTreeExecute(Depot); });
    connect(NewCustomerL1, &QAction::triggered, this, [this] { NewTreeExecute(CustomerL1); });
    connect(NewCustomer, &QAction::triggered, this, [this] { NewTreeExecute(Customer); });
    connect(NewSupplier, &QAction::triggered, this, [this] { NewTreeExecute(Supplier); });
    connect(EditTree, &QAction::triggered, this, &TInvoiceListFrame::EditTreeExecute);
    connect(DeleteTree, &QAction::triggered, this, &TInvoiceListFrame::DeleteTreeExecute);
    connect(NewInvoice, &QAction::triggered, this, &TInvoiceListFrame::NewInvoiceExecute);
    connect(EditInvoice, &QAction::triggered, this, &TInvoiceListFrame::EditInvoiceExecute);
    connect(DeleteInvoice, &QAction::triggered, this, &TInvoiceListFrame::DeleteInvoiceExecute);
    connect(OpenInvoice, &QAction::triggered, this, &TInvoiceListFrame::OpenInvoiceExecute);
    connect(Save, &QAction::triggered, this, &TInvoiceListFrame::SaveExecute);
    connect(Cancel, &QAction::triggered, this, &TInvoiceListFrame::CancelExecute);
    connect(AutoView, &QAction::triggered, this, &TInvoiceListFrame::AutoViewExecute);
    // The tree exists already, so its menu is made here. The menus of the two grids wait until the
    // grids have been created. Commands that do not suit the kind are hidden later, not taken out
    // of this list.
    AddPopup(InvoiceTree, {NewSupplier, NewCustomerL1, NewCustomer, NewDepot, EditTree, DeleteTree},
             true);
}

// A null action stands for a separator. WithShared adds the program-wide commands, provided the
// system module exists. The menu is a child of the view and is deleted with it.
void TInvoiceListFrame::AddPopup(QWidget* View, const QList<QAction*>& Actions, bool WithShared)
{
    auto* menu = new QMenu(View);
    menu->setObjectName(View->objectName() + u"Popup"_s);
    for (QAction* a : Actions) {
        if (a)
            menu->addAction(a);
        else
            menu->addSeparator();
    }
    if (WithShared && m_context.System) {
        TSystemDM* s = m_context.System;
        menu->addSeparator();
        menu->addActions({s->Print, s->Find, s->RefreshAllDataSet, s->GridCopy, s->GridSelectAll,
                          s->GridSaveSelection, s->GridColor, s->SetColumnsVisible});
    }
    // The view reports the click instead of showing a menu itself, and the handler converts the
    // position to screen coordinates before opening this one.
    View->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(View, &QWidget::customContextMenuRequested, menu,
            [View, menu](const QPoint& pos) { menu->popup(View->mapToGlobal(pos)); });
}

void TInvoiceListFrame::CreateSettings()
{
    FramePropStorage = new vorta::settings::PropStorage(this, this);
    FramePropStorage->setObjectName(u"FramePropStorage"_s);
    // The section comes from the constructor, so frames created with different sections keep
    // separate settings.
    FramePropStorage->setSection(m_section);
    // The part before each dot matches an object name given in CreateActions; renaming an action
    // means changing both places, and keys saved under the old name no longer match.
    FramePropStorage->setStoredProps(
        {u"EditInvoice.ShortCut"_s, u"EditTree.ShortCut"_s, u"NewCustomer.ShortCut"_s,
         u"NewCustomerL1.ShortCut"_s, u"NewDepot.ShortCut"_s, u"NewInvoice.ShortCut"_s,
         u"NewSupplier.ShortCut"_s, u"OpenInvoice.ShortCut"_s, u"DeleteInvoice.ShortCut"_s,
         u"DeleteTree.ShortCut"_s, u"Cancel.ShortCut"_s, u"Save.ShortCut"_s});
    // Stores the height of pane 1, the preview. The list takes whatever height is left.
    FramePropStorage->addCustomProp(
        u"PanelDetails.Height"_s,
        [this] { return QString::number(PanelDetails->sizes().value(1)); },
        [this](const QString& t) {
            // Unreadable text parses as 0, which the test below rejects, so the current sizes
            // stay.
            const int h = t.trimmed().toInt();
            const QList<int> s = PanelDetails->sizes();
            // The total height is kept: with 600 and 400 on screen, a stored 300 gives 700 and
            // 300. The size check must come first, since both entries are read by index, and the
            // list never gets less than 1.
            if (h > 0 && s.size() == 2)
                PanelDetails->setSizes({std::max(1, s[0] + s[1] - h), h});
        });
    FramePropStorage->addCustomProp(
        u"AutoView.Checked"_s, [this] { return BoolText(AutoView->isChecked()); },
        [this](const QString& t) {
            AutoView->setChecked(TextBool(t));
            // Called by hand because setChecked raises toggled and not triggered, and only
            // triggered is connected to this method.
            AutoViewExecute();
        });
    FramePropStorage->addCustomProp(
        u"PanelLeft.Width"_s, [this] { return QString::number(PanelLeft->sizes().value(0)); },
        [this](const QString& t) {
            // Empty or unreadable text parses as 0 and therefore gives the minimum width of 100.
            const int w = std::clamp(t.trimmed().toInt(), kTreeMinWidth, kTreeMaxWidth);
            const QList<int> s = PanelLeft->sizes();
            // The details pane takes the rest of the total: with 230 and 1000 on screen, a stored
            // 300 gives 300 and 930.
            if (s.size() == 2)
                PanelLeft->setSizes({w, std::max(1, s[0] + s[1] - w)});
        });
}

// The arrows in the captions follow the order of the tree levels that BindTree sets for the same
// kind. The default text equals the caption set in CreateControls, before a kind is chosen.
QString TInvoiceListFrame::TreeCaptionText(int Kind)
{
    switch (Kind) {
    case 1:
        return u"Поставщик->Склад"_s;
    case 2:
        return u"Список складов"_s;
    case 3:
        return u"Со склада->на склад"_s;
    case 4:
        return u"Клиент->Склад"_s;
    default:
        return u"Список клиентов"_s;
    }
}

// Gives the icon number for a tree level. For kind 4 the levels 0, 1 and 2 give 32, 48 and 58. An
// unknown kind gives -1, the same negative value that InvoiceTreeNodeSelected shows as no icon.
int TInvoiceListFrame::NodeImage(int Kind, int Level)
{
    switch (Kind) {
    case 1:
        return Level == 0 ? 20 : 57;
    case 2:
        return 58;
    case 3:
        return Level == 0 ? 58 : 57;
    case 4:
        return Level == 0 ? 32 : Level == 1 ? 48 : 58;
    default:
        return -1;
    }
}

// Accepts a kind from 1 to 4, and only once: a value out of range or a second call is ignored, so
// the grids and menus below are never built twice.
void TInvoiceListFrame::SetInvoiceKind(int Kind)
{
    if (Kind < 1 || Kind > 4 || m_kind != 0)
        return;
    m_kind = Kind;
    TreeCaption->setText(TreeCaptionText(Kind));
    // Both lists are indexed by the kind less one, so kind 3 takes index 2: Invoice03 with
    // Dealership03. They must keep the same order.
    const QList<DataSet*> lists{Invoice01, Invoice02, Invoice03, Invoice04};
    const QList<DataSet*> previews{Dealership01, Dealership02, Dealership03, Dealership04};
    m_list = lists[Kind - 1];
    m_preview = previews[Kind - 1];
    m_list->setParam(u"DateStart"_s, m_dateStart);
    m_list->setParam(u"DateEnd"_s, m_dateEnd);
    // The commands are hidden, not just disabled, and NewTreeExecute tests visibility as well, so
    // a hidden command does nothing.
    NewCustomerL1->setVisible(Kind == 4);
    NewCustomer->setVisible(Kind == 4);
    NewSupplier->setVisible(Kind == 1);
    // Reads m_kind, so it has to follow the assignment above. The grids are then created before
    // the menus that are attached to them.
    BindTree();
    CreateKindGrids();
    AddPopup(m_grid, {NewInvoice, EditInvoice, DeleteInvoice, OpenInvoice, Save, Cancel}, true);
    AddPopup(m_previewGrid, {AutoView, OpenInvoice}, false);
    // The editing mode may have been set while there was no grid; only the flag was kept then, and
    // it is applied now.
    SetGridEditing(m_gridEditing);
}

// Sets the tree levels for the kind. The number passed to the helper must equal the position in
// the list, since it selects the icon for that level.
void TInvoiceListFrame::BindTree()
{
    auto level = [this](DataSet* ds, int l) {
        return vorta::tree::DBTreeView::Level{ds, LabelTemplate(u"TEXT"_s), NodeImage(m_kind, l)};
    };
    switch (m_kind) {
    case 1:
        InvoiceTree->setLevels({level(Supplier, 0), level(Depot, 1)});
        break;
    case 2:
        InvoiceTree->setLevels({level(Depot, 0)});
        // The list is made a detail of the depot, so for this kind the node handler passes no key
        // to it.
        Invoice02->setMaster(Depot);
        break;
    case 3:
        InvoiceTree->setLevels({level(Depot, 0), level(DepotAdd, 1)});
        // Two separate depot data sets are used, so the sending and the receiving depot each have
        // their own current row.
        break;
    case 4:
        // Customers are read under the current customer group.
        Customer->setMaster(CustomerL1);
        InvoiceTree->setLevels({level(CustomerL1, 0), level(Customer, 1), level(Depot, 2)});
        break;
    }
}

// Names the data sets behind the tree, outermost first. It has to agree with the levels in
// BindTree, and it is empty until a kind is set.
QList<AbstractDataSet*> TInvoiceListFrame::OwnerDataSets() const
{
    switch (m_kind) {
    case 1:
        return {Supplier, Depot};
    case 2:
        return {Depot};
    case 3:
        return {Depot, DepotAdd};
    case 4:
        return {CustomerL1, Customer, Depot};
    default:
        return {};
    }
}

// Fills the tree and selects its first level. The handler is called directly so that the path and
// the list are set up even if the selection raises no signal.
void TInvoiceListFrame::ShowTree()
{
    InvoiceTree->reload();
    InvoiceTree->selectCurrent(0);
    InvoiceTreeNodeSelected(InvoiceTree->currentLevel());
}

// Only remembers the date. SetDateEnd passes both dates on, so a change of period must set the
// start first and the end second, which also means one refresh instead of two.
void TInvoiceListFrame::SetDateStart(const QDate& Date)
{
    m_dateStart = Date;
}

void TInvoiceListFrame::SetDateEnd(const QDate& Date)
{
    // Kept even when no kind is chosen yet; SetInvoiceKind uses both stored dates later.
    m_dateEnd = Date;
    if (!m_list)
        return;
    m_list->setParam(u"DateStart"_s, m_dateStart);
    m_list->setParam(u"DateEnd"_s, m_dateEnd);
    if (m_context.System)
        m_context.System->RefreshDataSetCheck({m_list, m_preview});
}

// The flag outlives the call: it is applied to a grid created later, and NewInvoiceExecute uses it
// to tell editing in the grid from the record dialog.
void TInvoiceListFrame::SetGridEditing(bool On)
{
    m_gridEditing = On;
    if (m_grid)
        m_grid->setEditing(On);
}

// Hides or shows the whole preview area; the preview data set itself is left as it is.
void TInvoiceListFrame::AutoViewExecute()
{
    m_previewArea->setVisible(AutoView->isChecked());
}

void TInvoiceListFrame::RefreshList()
{
    if (m_context.System && m_list)
        m_context.System->RefreshDataSetCheck({m_list, m_preview});
}

// Decides whether the selected path is complete enough to read invoices. Kinds 1 and 3 need level
// 1, kind 4 needs level 2, and kind 2 accepts any selected node.
void TInvoiceListFrame::InvoiceTreeNodeSelected(int Level)
{
    PathEdit->setText(TSystemDM::FullPath(InvoiceTree->currentIndex()));
    const int image = InvoiceTree->currentImage();
    PathImage->setPixmap(image >= 0 ? vorta::widgets::ImageList::icon(image).pixmap(16, 16)
                                    : QPixmap());
    // The path and the icon above follow the tree even before a kind is chosen; the rest needs a
    // list.
    if (!m_list)
        return;
    switch (m_kind) {
    case 1:
        if (Level != 1)
            return CloseList();
        Invoice01->setParam(u"IDSupplier"_s, Supplier->value(u"IDKEY"_s));
        Invoice01->setParam(u"IDDepot"_s, Depot->value(u"IDKEY"_s));
        break;
    case 2:
        // A negative level means that no node is selected.
        if (Level < 0)
            return CloseList();
        // An open list follows its depot by itself; it is read once, not twice.
        if (m_list->isOpen())
            return;
        break;
    case 3:
        if (Level != 1)
            return CloseList();
        // The upper tree level is the sending depot and the lower one the receiving depot;
        // swapping them would list the transfers in the opposite direction.
        Invoice03->setParam(u"IDDepotOut"_s, Depot->value(u"IDKEY"_s));
        Invoice03->setParam(u"IDDepotIn"_s, DepotAdd->value(u"IDKEY"_s));
        break;
    case 4:
        if (Level != 2)
            return CloseList();
        Invoice04->setParam(u"IDDepot"_s, Depot->value(u"IDKEY"_s));
        Invoice04->setParam(u"IDCustomer"_s, Customer->value(u"IDKEY"_s));
        break;
    }
    // Reached only when the path is complete; for kind 2 that also means the list was closed.
    ReopenList();
}

// The preview belongs to the current invoice, so it is closed before the list and opened after it.
void TInvoiceListFrame::ReopenList()
{
    if (!m_context.System)
        return;
    m_context.System->CloseDataSet({m_preview, m_list});
    m_context.System->OpenDataSet({m_list, m_preview}, true);
}

void TInvoiceListFrame::CloseList()
{
    if (m_context.System)
        m_context.System->CloseDataSet({m_preview, m_list});
}

// A node can be edited when its data set is open and the application module knows it, shown by an
// index of 0 or more. The cast gives null for a data set of another type, which the next test
// turns into false.
bool TInvoiceListFrame::IsEditableNode() const
{
    if (!InvoiceTree->currentIndex().isValid() || !m_context.AppDM)
        return false;
    auto* ds = qobject_cast<DataSet*>(InvoiceTree->currentDataSet());
    return ds && ds->isOpen() && m_context.AppDM->GetDataSetIndex(ds) >= 0;
}

// True on a stored invoice that is not being edited. ListEditing makes the same key test but wants
// an edit in progress, so the two are never true together, and a row with a null IDKEY satisfies
// neither.
bool TInvoiceListFrame::ListBrowsing() const
{
    return m_list && m_list->isOpen() && m_list->currentRow() >= 0 &&
           !m_list->value(u"IDKEY"_s).isNull() && !m_list->isEditing();
}

bool TInvoiceListFrame::ListEditing() const
{
    return m_list && m_list->isOpen() && m_list->isEditing() && !m_list->value(u"IDKEY"_s).isNull();
}

void TInvoiceListFrame::UpdateActions()
{
    const bool node = InvoiceTree->currentIndex().isValid();
    NewDepot->setEnabled(Depot->isOpen());
    NewCustomerL1->setEnabled(CustomerL1->isOpen());
    // A customer is created inside a group, so a current group with a key is required as well as a
    // selected node.
    NewCustomer->setEnabled(node && CustomerL1->isOpen() && CustomerL1->currentRow() >= 0 &&
                            !CustomerL1->value(u"IDKEY"_s).isNull());
    NewSupplier->setEnabled(Supplier->isOpen());
    EditTree->setEnabled(IsEditableNode());
    DeleteTree->setEnabled(IsEditableNode());
    NewInvoice->setEnabled(m_list && m_list->isOpen());
    const bool browsing = ListBrowsing();
    EditInvoice->setEnabled(browsing);
    DeleteInvoice->setEnabled(browsing);
    OpenInvoice->setEnabled(browsing);
    Save->setEnabled(ListEditing());
    Cancel->setEnabled(ListEditing());
}

void TInvoiceListFrame::RunGuarded(const std::function<void()>& Body)
{
    ::RunGuarded(Body, this);
}

// Finds the action that stands for the data set; any target other than the first three is treated
// as a supplier. Visibility is tested because a command hidden for this kind may still be enabled.
void TInvoiceListFrame::NewTreeExecute(DataSet* Target)
{
    UpdateActions();
    QAction* action = Target == Depot        ? NewDepot
                      : Target == CustomerL1 ? NewCustomerL1
                      : Target == Customer   ? NewCustomer
                                             : NewSupplier;
    if (action->isVisible() && action->isEnabled())
        RunGuarded([Target] { Target->insert(); });
}

// EditTree is enabled only when IsEditableNode has found a data set behind the node, so the
// pointer used in the guarded call is not null.
void TInvoiceListFrame::EditTreeExecute()
{
    UpdateActions();
    if (EditTree->isEnabled())
        RunGuarded([this] { InvoiceTree->currentDataSet()->edit(); });
}

void TInvoiceListFrame::DeleteTreeExecute()
{
    UpdateActions();
    if (DeleteTree->isEnabled() && m_context.AppDM)
        m_context.AppDM->DeleteRecordDlg(qobject_cast<DataSet*>(InvoiceTree->currentDataSet()));
}

void TInvoiceListFrame::NewInvoiceExecute()
{
    UpdateActions();
    if (!NewInvoice->isEnabled())
        return;
    // What happened is judged afterwards from the list: a saved header is no longer in edit and
    // its key equals m_pending. In any other case the focus simply goes to the grid.
    RunGuarded([this] { m_list->insert(); });
    // With the record dialog, a saved header opens in its document window at once.
    if (!m_gridEditing && m_pending != -1 && m_list->isOpen() && m_list->currentRow() >= 0 &&
        !m_list->isEditing() && m_list->value(u"IDKEY"_s).toInt() == m_pending) {
        // Cleared before opening, so the same key cannot open the document again after a later
        // insert.
        m_pending = -1;
        OpenCurrentInvoice();
        return;
    }
    m_grid->setFocus();
}

void TInvoiceListFrame::EditInvoiceExecute()
{
    UpdateActions();
    if (!EditInvoice->isEnabled())
        return;
    RunGuarded([this] { m_list->edit(); });
    m_grid->setFocus();
}

void TInvoiceListFrame::DeleteInvoiceExecute()
{
    UpdateActions();
    if (!DeleteInvoice->isEnabled())
        return;
    if (m_context.AppDM)
        m_context.AppDM->DeleteRecordDlg(m_list);
    m_grid->setFocus();
}

void TInvoiceListFrame::OpenInvoiceExecute()
{
    UpdateActions();
    if (OpenInvoice->isEnabled())
        OpenCurrentInvoice();
}

// Works on the invoice header in the list; the lines shown in the preview are not posted here.
void TInvoiceListFrame::SaveExecute()
{
    UpdateActions();
    if (Save->isEnabled())
        RunGuarded([this] { m_list->post(); });
}

void TInvoiceListFrame::CancelExecute()
{
    UpdateActions();
    if (Cancel->isEnabled())
        RunGuarded([this] { m_list->cancel(); });
}

// Builds the end of the document window's title. A receipt from supplier A to depot B in USD gives
// " [A->B] Валюта USD". Kinds 2 and 3 show no currency.
QString TInvoiceListFrame::TitleSuffix() const
{
    auto text = [](const DataSet* ds) { return ds->value(u"TEXT"_s).toString(); };
    auto currency = [this] { return u" Валюта "_s + m_list->value(u"IDCURRENCY"_s).toString(); };
    switch (m_kind) {
    case 1:
        return u" ["_s + text(Supplier) + u"->"_s + text(Depot) + u"]"_s + currency();
    case 2:
        return u" ["_s + text(Depot) + u"]"_s;
    case 3:
        return u" ["_s + text(Depot) + u"->"_s + text(DepotAdd) + u"]"_s;
    case 4:
        // The depot comes first because the goods go from it to the customer, although the tree
        // shows the customer above the depot.
        return u" ["_s + text(Depot) + u"->"_s + text(Customer) + u"]"_s + currency();
    default:
        return {};
    }
}

// Checks the current row itself, as it is called both from OpenInvoiceExecute and straight after
// an insert.
void TInvoiceListFrame::OpenCurrentInvoice()
{
    if (!m_list || !m_list->isOpen() || m_list->currentRow() < 0)
        return;
    const QDate date = m_list->value(u"IDDATE"_s).toDate();
    // A receipt's lines are priced in the system currency: without a rate there is no cost.
    if (m_kind == 1 && m_context.AppDM) {
        // USD stands in as the system currency when there is no system module to ask.
        const QString system = m_context.System ? m_context.System->GetCurrencyName() : u"USD"_s;
        // The rate is looked up for the invoice's own date, from its currency to the system
        // currency.
        const QVariant rate =
            m_context.AppDM->GetCurs(m_list->value(u"IDCURRENCY"_s).toString(), system, date);
        // An invalid value and a null one both count as no rate. The method leaves before
        // ModuleParams is touched, so the values of the last opened document remain.
        if (!rate.isValid() || rate.isNull()) {
            vorta::ui::error(u"Не найдено курсовое соотношение Валюта закупки - USD"_s, this);
            return;
        }
    }
    // Reset first, so that no field filled for an earlier document is carried over.
    ModuleParams = TModuleParams();
    ModuleParams.Kind = m_kind;
    ModuleParams.Key = m_list->value(u"IDKEY"_s).toInt();
    ModuleParams.Number = m_list->value(u"IDNO"_s).toString();
    // The date becomes a date-time at the first moment of that day.
    ModuleParams.Date = date.startOfDay();
    ModuleParams.TitleSuffix = TitleSuffix();
    // The frame does not create the document window; whoever is connected to this signal of the
    // application module does the opening. Without the module only ModuleParams is filled.
    if (m_context.AppDM)
        emit m_context.AppDM->OpenDocumentRequested(ModuleParams);
}
