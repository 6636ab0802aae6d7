/*
 * Runs the stock-taking window, with a tree of depots, documents and catalogue sections on the
 * left and a grid of counted quantities on the right. The tree selection drives everything: on a
 * commodity header the keys of the selected path become parameters of InventoryData, which is then
 * read again, while a selection at another level closes it. Data sets must exist before the
 * controls bound to them, and actions before the settings that store their shortcuts. A searched
 * item travels through m_pendingKey, because its counts can be read only after the tree has
 * reached its header.
 */
#include "client/warehouse/UInventoryForm.h"

#include "client/data/UFAppDM.h"
#include "client/data/UServerError.h"
#include "client/shell/USystemDM.h"
#include "client/warehouse/UInventoryCountDelegate.h"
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

#include <QAction>
#include <QHBoxLayout>
#include <QIcon>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;
using vorta::db::DataSet;
using vorta::tree::LabelTemplate;

namespace {

// The settings section that keeps this window's shortcuts and splitter position.
const QString kSection = u"Инвентаризация"_s;
// Shown in two cases: a catalogue level cannot be located during a jump, or the item is absent
// from the counts read for its header.
const QString kNotFound = u"Указанный фрагмент не найден!"_s;

// The tree panel's width limits.
constexpr int kLeftMin = 150;
// Both limits are applied to the tree panel itself and again to a width read from the settings, so
// a stored 500 comes back as 350.
constexpr int kLeftMax = 350;

// The level of the commodity headers, whose items the count grid shows.
constexpr int kHeaderLevel = 5;

} // namespace

TInventoryForm::TInventoryForm(QWidget* Owner, const TModuleContext& ModuleContext)
    : TSlaveForm(Owner, ModuleContext)
{
    setObjectName(u"InventoryForm"_s);
    SetHelpContext(160);
    m_pendingKey = -1;
    CreateDataSets();
    CreateControls();
    CreateActions();
    CreateSettings();
    // The data sets are listed from the outermost tree level inwards. InventoryData is left out on
    // purpose: it needs the keys of a selected header, so the node handler reads it later.
    if (!Context().System ||
        Context().System->OpenDataSet(
            {DepotInv, InventoryList, CommodityL0Inv, CommodityL1Inv, CommodityL2Inv, CommodityInv},
            true) != 0)
        InitFailed();
    Context().System->SetGridTitle({InventoryGrid});
    // The tree is filled only after its data sets have been opened. The handler is then called
    // directly, so the path, the icon and the counts match the starting node without relying on a
    // selection signal.
    fcDBTreeInv->reload();
    fcDBTreeInv->selectCurrent(0);
    fcDBTreeInvNodeSelected(fcDBTreeInv->currentLevel());
}

TInventoryForm::~TInventoryForm()
{
    // Saved in the destructor body, while the splitter and the actions still exist. Qt deletes the
    // child objects later, in the base class destructors, and the stored width could not be read
    // then.
    SaveSlaveSettings();
    // The reverse of the opening order: the counts go first, then the tree levels from the
    // innermost out to the depots.
    if (Context().System)
        Context().System->CloseDataSet({InventoryData, CommodityInv, CommodityL2Inv, CommodityL1Inv,
                                        CommodityL0Inv, InventoryList, DepotInv});
}

// Builds both panes and binds them to the data sets, which must therefore exist already. Every
// widget gets a Qt parent, so nothing here is deleted by hand.
void TInventoryForm::CreateControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    PanelLeft = new QSplitter(Qt::Horizontal, this);
    PanelLeft->setObjectName(u"PanelLeft"_s);
    // Without this the user could drag either pane down to nothing.
    PanelLeft->setChildrenCollapsible(false);
    layout->addWidget(PanelLeft, 1);

    auto* left = new QWidget(PanelLeft);
    left->setMinimumWidth(kLeftMin);
    left->setMaximumWidth(kLeftMax);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(new QLabel(u"Склад->Документ->Товар"_s, left));
    fcDBTreeInv = new vorta::tree::DBTreeView(left);
    fcDBTreeInv->setObjectName(u"fcDBTreeInv"_s);
    fcDBTreeInv->setHeaderHidden(true);
    // The position in this list is the level number the node handler receives: DepotInv is 0,
    // InventoryList is 1 and CommodityInv is 5, which has to equal kHeaderLevel. Inserting or
    // removing a level means changing that constant as well. The last value of each entry is the
    // icon number.
    fcDBTreeInv->setLevels({{DepotInv, LabelTemplate(u"TEXT"_s), 46},
                            {InventoryList, LabelTemplate(u"Дата \"IDDATE\" № \"IDNO\""_s), 38},
                            {CommodityL0Inv, LabelTemplate(u"TEXT"_s), 20},
                            {CommodityL1Inv, LabelTemplate(u"TEXT"_s), 32},
                            {CommodityL2Inv, LabelTemplate(u"TEXT"_s), 32},
                            {CommodityInv, LabelTemplate(u"TEXT"_s), 33}});
    connect(fcDBTreeInv, &vorta::tree::DBTreeView::nodeSelected, this,
            &TInventoryForm::fcDBTreeInvNodeSelected);
    leftLayout->addWidget(fcDBTreeInv, 1);

    auto* right = new QWidget(PanelLeft);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    auto* band = new QHBoxLayout;
    PathImage = new QLabel(right);
    PathImage->setObjectName(u"PathImage"_s);
    // The icon is drawn at 16 by 16, so this leaves a pixel on each side. The fixed size also
    // keeps the band from shifting when a node has no icon.
    PathImage->setFixedSize(18, 18);
    band->addWidget(PathImage);
    band->addWidget(new QLabel(u"Элемент"_s, right));
    InventoryPath = new QLineEdit(right);
    InventoryPath->setObjectName(u"InventoryPath"_s);
    InventoryPath->setReadOnly(true);
    InventoryPath->setToolTip(u"Текущий элемент"_s);
    band->addWidget(InventoryPath, 1);
    rightLayout->addLayout(band);
    rightLayout->addWidget(new QLabel(u"Остаток товара"_s, right));
    InventoryGrid = new vorta::grid::DBGrid(right);
    InventoryGrid->setObjectName(u"InventoryGrid"_s);
    // The model and the delegate below take the grid as parent and are deleted with it.
    InventoryGrid->setModel(new vorta::grid::DataSetModel(InventoryData, InventoryGrid));
    InventoryGrid->setItemDelegate(new TInventoryCountDelegate(InventoryGrid));
    InventoryGrid->setMultiSelect(true);
    // Rows are neither added nor removed here, and nothing is pasted over the counts.
    InventoryGrid->setEditActions(
        vorta::grid::DBGrid::EditActions(vorta::grid::DBGrid::EditAction::Copy) |
        vorta::grid::DBGrid::EditAction::SelectAll);
    rightLayout->addWidget(InventoryGrid, 1);
    // The order fixes the pane indexes: 0 is the tree and 1 is the grid side. The stretch factor,
    // the starting sizes and the stored width all depend on it.
    PanelLeft->addWidget(left);
    PanelLeft->addWidget(right);
    // Only the right pane stretches, so a wider window gives its extra space to the grid.
    PanelLeft->setStretchFactor(1, 1);
    PanelLeft->setSizes({220, 1000});

    using vorta::grid::GridColumn;
    // Columns are read-only unless the last argument says otherwise. Only QUANTITYRIGHT and
    // QUANTITYLEFT pass false; the total and the calculated stock columns cannot be typed into.
    auto col = [](const QString& f, const QString& t, int width, bool readOnly = true) {
        GridColumn c(f, t, width);
        c.readOnly = readOnly;
        return c;
    };
    // Sized so that every title reads in full beside the tree at 1366 pixels.
    InventoryGrid->setColumns(
        {col(u"CODEPRIVATE"_s, u"Код поставщика"_s, 120), col(u"CODEOWNER"_s, u"Код товара"_s, 88),
         col(u"TEXT"_s, u"Название товара"_s, 150),
         col(u"PROPERTYTEXT"_s, u"Характеристика товара"_s, 165),
         col(u"IDMEASURE"_s, u"Единица измерения"_s, 142),
         col(u"QUANTITYRIGHT"_s, u"Остаток инвентаризации|Красный"_s, 72, false),
         col(u"QUANTITYLEFT"_s, u"Остаток инвентаризации|Синий"_s, 72, false),
         col(u"QUANTITYEXIST"_s, u"Остаток инвентаризации|Вместе"_s, 72),
         col(u"QUANTITYRGT"_s, u"Остаток расчетный|Красный"_s, 72),
         col(u"QUANTITYLFT"_s, u"Остаток расчетный|Синий"_s, 72),
         col(u"QUANTITYDEPOT"_s, u"Остаток расчетный|Расчетный"_s, 82)});
    InventoryGrid->setFooterVisible(false);
    // Typing into a count edits it; typing anywhere else searches the column.
    connect(InventoryGrid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                // The view reports a header section, which is translated to a grid column first.
                // The result may be negative when there is no such column, so it is tested before
                // the column is looked up.
                const int column = InventoryGrid->columnOfSection(current.column());
                const bool count = column >= 0 && TInventoryCountDelegate::IsCountField(
                                                      InventoryGrid->column(column).fieldName);
                // The mode is switched only when it differs, so moving from one count cell to
                // another leaves editing on.
                if (InventoryGrid->isEditing() != count)
                    InventoryGrid->setEditing(count);
            });
    // Each cell's look is decided by CountCellParams when the grid asks for it.
    InventoryGrid->setCellParamsHook([this](const QModelIndex& i, const GridColumn&,
                                            vorta::grid::CellParams& p) { CountCellParams(i, p); });
}

void TInventoryForm::CreateActions()
{
    // Builds one action owned by the form. Adding it to the form as well is what lets its shortcut
    // work even when no menu is open.
    auto make = [this](const QString& name, const QString& caption, const QString& hint,
                       const QIcon& icon) {
        auto* a = new QAction(icon, caption, this);
        a->setObjectName(name);
        a->setToolTip(hint);
        a->setStatusTip(hint);
        // The shortcut fires only while the focus is in this form or its children, so another
        // window in the program can use the same keys.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
        return a;
    };
    auto image = [](int n) { return vorta::widgets::ImageList::icon(n); };
    New = make(u"New"_s, u"Создать инвентаризацию"_s, u"Новый документ инвентаризации"_s, image(3));
    Edit = make(u"Edit"_s, u"Правка"_s, u"Исправить параметры инвентаризации"_s, image(6));
    Delete = make(u"Delete"_s, u"Удалить"_s, u"Удалить инвентаризацию"_s, image(9));
    Save = make(u"Save"_s, u"Запись"_s, u"Записать изменения"_s, image(42));
    Cancel = make(u"Cancel"_s, u"Отмена"_s, u"Отменить правку"_s, image(43));
    Search = make(u"Search"_s, u"Найти товар"_s, u"Поиск товара"_s, image(13));
    NavFirst = make(u"NavFirst"_s, u"Первая запись"_s, u"Первая запись"_s,
                    QIcon::fromTheme(u"go-first"_s));
    NavPrior = make(u"NavPrior"_s, u"Предыдущая запись"_s, u"Предыдущая запись"_s,
                    QIcon::fromTheme(u"go-previous"_s));
    NavNext = make(u"NavNext"_s, u"Следующая запись"_s, u"Следующая запись"_s,
                   QIcon::fromTheme(u"go-next"_s));
    NavLast = make(u"NavLast"_s, u"Последняя запись"_s, u"Последняя запись"_s,
                   QIcon::fromTheme(u"go-last"_s));
    NavRefresh = make(u"NavRefresh"_s, u"Обновить"_s, u"Обновить остатки"_s, image(39));
    // These are the default keys. They are set before CreateSettings, which registers the same
    // shortcuts as stored properties, so a saved key can replace a default. Cancel has no default
    // but is stored too.
    New->setShortcut(QKeySequence(Qt::Key_Insert));
    Edit->setShortcut(QKeySequence(Qt::Key_F4));
    Delete->setShortcut(QKeySequence(Qt::Key_F8));
    Save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    Search->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));

    connect(New, &QAction::triggered, this, &TInventoryForm::NewExecute);
    connect(Edit, &QAction::triggered, this, &TInventoryForm::EditExecute);
    connect(Delete, &QAction::triggered, this, &TInventoryForm::DeleteExecute);
    connect(Save, &QAction::triggered, this, &TInventoryForm::SaveExecute);
    connect(Cancel, &QAction::triggered, this, &TInventoryForm::CancelExecute);
    connect(Search, &QAction::triggered, this, &TInventoryForm::SearchExecute);
    // Wraps one cursor step for the four navigation actions. The step runs inside RunGuarded and
    // is skipped when the counts are closed; the focus then goes back to the grid.
    auto move = [this](const std::function<void()>& step) {
        RunGuarded([&] {
            if (InventoryData->isOpen())
                step();
        });
        InventoryGrid->setFocus();
    };
    connect(NavFirst, &QAction::triggered, this,
            [this, move] { move([this] { InventoryData->first(); }); });
    connect(NavPrior, &QAction::triggered, this,
            [this, move] { move([this] { InventoryData->prior(); }); });
    connect(NavNext, &QAction::triggered, this,
            [this, move] { move([this] { InventoryData->next(); }); });
    connect(NavLast, &QAction::triggered, this,
            [this, move] { move([this] { InventoryData->last(); }); });
    connect(NavRefresh, &QAction::triggered, this, [this] {
        if (Context().System && InventoryData->isOpen()) {
            Context().System->RefreshDataSet({InventoryData});
            Context().System->SetGridTitle({InventoryGrid});
        }
    });

    SlaveToolBar->addActions({New, Edit, Delete});
    SlaveToolBar->addSeparator();
    SlaveToolBar->addActions({Save, Cancel});
    SlaveToolBar->addSeparator();
    // The shared "Печать": the reports bound to this window.
    if (Context().System)
        SlaveToolBar->addAction(Context().System->Print);
    SlaveToolBar->addAction(Search);
    SlaveToolBar->addSeparator();
    SlaveToolBar->addActions({NavFirst, NavPrior, NavNext, NavLast, NavRefresh});

    EditMenu->addActions({New, Edit, Delete});
    EditMenu->addSeparator();
    EditMenu->addActions({Save, Cancel});
    EditMenu->addSeparator();
    EditMenu->addAction(Search);
    // Gives a view its context menu. A null entry in the list stands for a separator, and the
    // shared actions are appended only when the system module exists. The menu belongs to the view
    // and is deleted with it.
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
            menu->addActions({Context().System->Find, Context().System->RefreshAllDataSet,
                              Context().System->GridSelectAll, Context().System->GridCopy,
                              Context().System->GridColor, Context().System->SetColumnsVisible});
        }
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        // The click position is relative to the view and has to be converted to screen
        // coordinates. The menu is the context object of the connection, so Qt drops the
        // connection if the menu is destroyed.
        connect(w, &QWidget::customContextMenuRequested, menu,
                [w, menu](const QPoint& pos) { menu->popup(w->mapToGlobal(pos)); });
    };
    popup(fcDBTreeInv, {New, Edit, Delete, nullptr, Search});
    popup(InventoryGrid, {Save, Cancel, nullptr, Search});
}

void TInventoryForm::CreateSettings()
{
    SlavePropStorage->setSection(kSection);
    SlavePropStorage->setStoredProps({u"Cancel.ShortCut"_s, u"Delete.ShortCut"_s,
                                      u"Edit.ShortCut"_s, u"New.ShortCut"_s, u"Save.ShortCut"_s,
                                      u"Search.ShortCut"_s});
    // The splitter position is not a plain property, so it is stored as text through a getter and
    // a setter. The getter reads pane 0, the tree.
    SlavePropStorage->addCustomProp(
        u"PanelLeft.Width"_s, [this] { return QString::number(PanelLeft->sizes().value(0)); },
        [this](const QString& t) {
            bool ok = false;
            // Unreadable text parses as 0 and would be clamped to 150, so the ok flag below is
            // what stops it from being applied.
            const int w = std::clamp(t.trimmed().toInt(&ok), kLeftMin, kLeftMax);
            const QList<int> s = PanelLeft->sizes();
            // The sum of the two panes is kept: with 220 and 1000 on screen, a stored 300 gives
            // 300 and 920. The lower bound of 1 keeps the second size positive when the splitter
            // is still narrower than the stored width.
            if (ok && s.size() == 2)
                PanelLeft->setSizes({w, std::max(1, s[0] + s[1] - w)});
        });
}

// The leading colons select the global function. Without them the name would resolve to this
// method, which takes no second argument.
void TInventoryForm::RunGuarded(const std::function<void()>& Body)
{
    ::RunGuarded(Body, this);
}

// The tests run from left to right, so a value is read only from an open data set with a current
// row. A row whose IDKEY is null does not count as a document.
bool TInventoryForm::DocumentSelected() const
{
    return InventoryList->isOpen() && InventoryList->currentRow() >= 0 &&
           !InventoryList->value(u"IDKEY"_s).isNull();
}

// Also called at the start of each Execute method, so a command is judged by the state of the data
// at that moment and not by flags set earlier.
void TInventoryForm::UpdateActions()
{
    New->setEnabled(true);
    // Depends on the current row of InventoryList, whatever level of the tree is selected.
    const bool document = DocumentSelected();
    Edit->setEnabled(document);
    Delete->setEnabled(document);
    Search->setEnabled(document);
    // Save and Cancel belong to the counts, while Edit and Delete belong to the document, so the
    // two groups are enabled independently.
    const bool editing = InventoryData->isOpen() && InventoryData->isEditing();
    Save->setEnabled(editing);
    Cancel->setEnabled(editing);
    for (QAction* a : {NavFirst, NavPrior, NavNext, NavLast, NavRefresh})
        a->setEnabled(InventoryData->isOpen());
}

// Shared by ActivateHook and the node handler. It does nothing when the counts are closed or no
// row is being edited.
void TInventoryForm::PostPendingCount()
{
    // A count typed and not yet saved is saved before the counts are read again or closed.
    if (InventoryData->isOpen() && InventoryData->isEditing())
        RunGuarded([this] { InventoryData->post(); });
}

void TInventoryForm::ActivateHook()
{
    if (!Context().System)
        return;
    PostPendingCount();
    Context().System->RefreshDataSetCheck({InventoryData});
    Context().System->SetGridTitle({InventoryGrid});
}

// Takes the level index of the selected node. The path and the icon are updated before the system
// module is checked, so they follow the tree even without it.
void TInventoryForm::fcDBTreeInvNodeSelected(int Level)
{
    InventoryPath->setText(TSystemDM::FullPath(fcDBTreeInv->currentIndex()));
    const int image = fcDBTreeInv->currentImage();
    // A negative image number means the node has no icon, and the empty pixmap clears the previous
    // one.
    PathImage->setPixmap(image >= 0 ? vorta::widgets::ImageList::icon(image).pixmap(16, 16)
                                    : QPixmap());
    if (!Context().System)
        return;
    PostPendingCount();
    if (Level != kHeaderLevel) {
        Context().System->CloseDataSet({InventoryData});
        return;
    }
    // The four keys come from the current rows of the tree's data sets, so those rows must already
    // stand on the selected path. All parameters have to be set before the refresh that uses them.
    InventoryData->setParam(u"IDCommodity"_s, CommodityInv->value(u"IDKEY"_s));
    InventoryData->setParam(u"IDDepot"_s, DepotInv->value(u"IDKEY"_s));
    InventoryData->setParam(u"IDDate"_s, InventoryList->value(u"IDDATE"_s));
    InventoryData->setParam(u"IDInventoryList"_s, InventoryList->value(u"IDKEY"_s));
    Context().System->RefreshDataSet({InventoryData});
    Context().System->SetGridTitle({InventoryGrid});
    // The key is copied and cleared before the lookup, so it is used once whatever the outcome.
    // JumpInDetails also reads -1 as the sign that this handler has dealt with the key.
    if (m_pendingKey != -1) {
        const int key = m_pendingKey;
        m_pendingKey = -1;
        if (!InventoryData->isOpen() || !InventoryData->locate(u"SLAVEID"_s, key))
            vorta::ui::warning(kNotFound, this);
    }
    InventoryGrid->setFocus();
}

// New, Edit and Delete work on the documents in InventoryList, not on the counts.
void TInventoryForm::NewExecute()
{
    UpdateActions();
    if (New->isEnabled())
        RunGuarded([this] { InventoryList->insert(); });
}

void TInventoryForm::EditExecute()
{
    UpdateActions();
    if (Edit->isEnabled())
        RunGuarded([this] { InventoryList->edit(); });
}

// Deletion goes through the shared dialog of the application module, so without that module the
// command does nothing.
void TInventoryForm::DeleteExecute()
{
    UpdateActions();
    if (Delete->isEnabled() && Context().AppDM)
        Context().AppDM->DeleteRecordDlg(InventoryList);
}

// Save and Cancel act on the count row being edited; the document itself is not touched.
void TInventoryForm::SaveExecute()
{
    UpdateActions();
    if (Save->isEnabled())
        RunGuarded([this] { InventoryData->post(); });
}

void TInventoryForm::CancelExecute()
{
    UpdateActions();
    if (Cancel->isEnabled())
        InventoryData->cancel();
}

void TInventoryForm::SearchExecute()
{
    UpdateActions();
    if (!Search->isEnabled() || !Context().AppDM || !Context().AppDM->IBConnect())
        return;
    QVariant key;
    // The dialog returns the chosen IDKey through the key argument. The pairs list the fields
    // offered with their captions. Both a false result and a null key end the search without
    // moving the tree.
    if (!Context().AppDM->CallSearchDlg(u"Наименования"_s, u"Select * from CommodityDetails"_s, key,
                                        u"IDKey"_s,
                                        {{u"CodePrivate"_s, u"Код поставщика"_s},
                                         {u"CodeOwner"_s, u"Код товара"_s},
                                         {u"Text"_s, u"Название"_s},
                                         {u"PropertyText"_s, u"Х-ка товара"_s}}) ||
        key.isNull())
        return;
    JumpInDetails(key.toInt());
}

// Works in three stages: look up the item's four catalogue keys, move the catalogue data sets to
// them, then move the tree and leave the item key for the node handler.
void TInventoryForm::JumpInDetails(int Key)
{
    if (!Context().System)
        return;
    SearchByIDKey->setParam(u"IDKey"_s, Key);
    if (Context().System->OpenDataSet({SearchByIDKey}, true) != 0)
        return;
    if (SearchByIDKey->isEmpty()) {
        Context().System->CloseDataSet({SearchByIDKey});
        return;
    }
    // Copied out before the lookup is closed, because its row cannot be read afterwards. The order
    // must match the list of levels below, since both are walked with the same index.
    const QVariantList path{
        SearchByIDKey->value(u"IDCOMMODITYL0"_s), SearchByIDKey->value(u"IDCOMMODITYL1"_s),
        SearchByIDKey->value(u"IDCOMMODITYL2"_s), SearchByIDKey->value(u"IDCOMMODITY"_s)};
    Context().System->CloseDataSet({SearchByIDKey});
    const QList<DataSet*> levels{CommodityL0Inv, CommodityL1Inv, CommodityL2Inv, CommodityInv};
    // Where the catalogue levels stood, to go back there when a level cannot be located.
    QVariantList before;
    // A null entry marks a level that was closed or had no current row; the restore step skips it.
    for (DataSet* ds : levels)
        before << (ds->isOpen() && ds->currentRow() >= 0 ? ds->value(u"IDKEY"_s) : QVariant());
    bool found = true;
    RunGuarded([&] {
        // Goes from the outer section inwards and stops at the first level that fails. If the
        // second level is not found, the first has already moved, which is why all four may need
        // putting back.
        for (int i = 0; i < levels.size() && found; ++i)
            found = levels[i]->isOpen() && levels[i]->locate(u"IDKEY"_s, path[i]);
        if (!found) {
            for (int i = 0; i < levels.size(); ++i) {
                if (!before[i].isNull() && levels[i]->isOpen())
                    levels[i]->locate(u"IDKEY"_s, before[i]);
            }
        }
    });
    if (!found) {
        // A section marked deleted is not in the tree: the item cannot be shown there.
        vorta::ui::warning(kNotFound, this);
        return;
    }
    // Moves within the counts that are already open. The result is ignored, because the pending
    // key below makes the handler search again.
    if (InventoryData->isOpen())
        InventoryData->locate(u"SLAVEID"_s, Key);
    // Found again once the tree has selected the header and the counts are open.
    m_pendingKey = Key;
    const QModelIndex was = fcDBTreeInv->currentIndex();
    fcDBTreeInv->selectCurrent(kHeaderLevel);
    // If the tree already stood on this header, selecting it again need not raise a signal and the
    // key would stay pending. An unchanged index with the key still set identifies that case, and
    // the handler is called directly.
    if (m_pendingKey != -1 && fcDBTreeInv->currentIndex() == was)
        fcDBTreeInvNodeSelected(fcDBTreeInv->currentLevel());
}
