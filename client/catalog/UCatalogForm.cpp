/*
 * Builds the catalogue window around one TCatalogFrame: the panel holds the data sets, grids and
 * commands, and the window places those commands on its tool bar and menus and adds the currency
 * and view-type combos. The constructor creates the panel first, sets its parameters, opens the
 * four tree levels and only then loads the tree. Choosing a view type hides grid columns after the
 * user's own layout has been kept in memory. The destructor puts that layout back before the
 * settings are saved, and closes the data sets last.
 */
#include "client/catalog/UCatalogForm.h"

#include "client/catalog/UCatalogFrame.h"
#include "client/shell/USystemDM.h"
#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"
#include "platform/grid/DBGrid.h"
#include "platform/settings/IniFile.h"
#include "platform/settings/PropStorage.h"
#include "platform/tree/DBTreeView.h"
#include "platform/widgets/ImageList.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QMenu>
#include <QToolBar>
#include <QVBoxLayout>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// Names both the section of SlavePropStorage and the one used in the in-memory layout copy.
// KeepUserLayout and RestoreUserLayout must use the same name, or the kept layout is not found
// again.
const QString kLayoutSection = u"Каталог товаров"_s;
// The columns "Продажа" leaves visible.
const QStringList kSaleColumns{u"CODEPRIVATE"_s, u"TEXT"_s, u"PRICESALE"_s};

// A null entry stands for a separator, so one list gives both the commands and their grouping. An
// action must therefore be created before it is listed, or a separator appears in its place.
void AddAll(QMenu* menu, const QList<QAction*>& actions)
{
    for (QAction* a : actions) {
        if (a)
            menu->addAction(a);
        else
            menu->addSeparator();
    }
}

} // namespace

TCatalogForm::TCatalogForm(QWidget* Owner, const TModuleContext& ModuleContext)
    : TSlaveForm(Owner, ModuleContext)
{
    setObjectName(u"CatalogForm"_s);
    SetHelpContext(180);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Must come before the tool bar and menus, which take their actions from the panel.
    CatalogFrame1 = new TCatalogFrame(this, u"Каталог вставка"_s, Context());
    layout->addWidget(CatalogFrame1);
    CreateToolBar();
    CreateMenus();
    CreateSettings();

    // Opening: the editing mode with grid editing on, items dated today.
    CatalogFrame1->SetCatalogMode(0);
    CatalogFrame1->SetGridEditing(true);
    CatalogFrame1->CommodityDetails->setParam(u"IDDate"_s, QDate::currentDate());
    if (Context().System)
        Context().System->SetGridTitle({CatalogFrame1->GridDetails});
    // The combo is connected through activated, which Qt emits for a user's choice only, so the
    // handler is called by hand. This gives the panel its currency before any items are opened.
    CurrencyCombo->setCurrentIndex(0);
    CurrencyComboChange();
    // Index 0 equals the initial m_viewType, so no handler call is needed here.
    ViewTypeCombo->setCurrentIndex(0);
    // Every section is listed: the section condition keeps its default.
    if (!Context().System ||
        Context().System->OpenDataSet(CatalogFrame1->LevelDataSets(), true) != 0)
        InitFailed();
    // The tree is built from the level data sets, hence the reload only after they have been
    // opened.
    CatalogFrame1->CatalogTree->reload();
    CatalogFrame1->CatalogTree->selectCurrent(0);
    CatalogFrame1->FramePropStorage->restore();
    // Takes the editing state from the button, since its first setChecked came before the signal
    // was connected and reached nobody.
    GridEditingClick();
}

TCatalogForm::~TCatalogForm()
{
    // The layout kept is the user's own, whatever view type is shown at closing.
    RestoreUserLayout();
    CatalogFrame1->FramePropStorage->save();
    SaveSlaveSettings();
    if (Context().System) {
        QList<vorta::db::AbstractDataSet*> all = CatalogFrame1->LevelDataSets();
        // Selecting a header node opens these three apart from the levels, so they are added to
        // the list to be closed with them.
        all << CatalogFrame1->CommodityDetails << CatalogFrame1->SupplyCategory
            << CatalogFrame1->DiscountCategory;
        Context().System->CloseDataSet(all);
    }
}

// The actions belong to the panel, so the enabled and visible states it sets show here and in the
// menus alike, with no copying.
void TCatalogForm::CreateToolBar()
{
    TCatalogFrame* f = CatalogFrame1;
    NewButton =
        AddNewButton({f->NewCommodityL0, f->NewCommodityL1, f->NewCommodityL2, f->NewCommodity},
                     u"Создать элемент каталога"_s);
    SlaveToolBar->addActions({f->EditNode, f->DeleteNode, f->MacroL2});
    SlaveToolBar->addSeparator();
    SlaveToolBar->addActions(
        {f->NewCommodityDetails, f->EditGrid, f->DeleteGrid, f->Save, f->Cancel});
    SlaveToolBar->addSeparator();
    ToolButton18 = new QAction(vorta::widgets::ImageList::icon(0),
                               u"Режим редактирования (Сетка/Форма)"_s, this);
    ToolButton18->setObjectName(u"ToolButton18"_s);
    ToolButton18->setToolTip(u"Режим редактирования (Сетка/Форма)"_s);
    ToolButton18->setCheckable(true);
    ToolButton18->setChecked(true);
    connect(ToolButton18, &QAction::toggled, this, &TCatalogForm::GridEditingClick);
    SlaveToolBar->addAction(ToolButton18);
    SlaveToolBar->addActions({f->QuickSearch, f->ShowImg, f->ShowRtf});
    // The shared "Печать": the reports bound to the catalogue.
    if (Context().System)
        SlaveToolBar->addAction(Context().System->Print);
    SlaveToolBar->addSeparator();

    CurrencyCombo = new QComboBox(this);
    CurrencyCombo->setObjectName(u"CurrencyCombo"_s);
    CurrencyCombo->setToolTip(u"Валюта просмотра цен продажи"_s);
    // List 1 also fills the purchase-currency pick list of the editing grid in
    // TCatalogFrame::CreateGrids.
    TSystemDM::SetComboItems(CurrencyCombo, 1);
    connect(CurrencyCombo, &QComboBox::activated, this, &TCatalogForm::CurrencyComboChange);
    SlaveToolBar->addWidget(CurrencyCombo)->setObjectName(u"CurrencyComboAction"_s);
    ViewTypeCombo = new QComboBox(this);
    ViewTypeCombo->setObjectName(u"ViewTypeCombo"_s);
    ViewTypeCombo->setToolTip(u"Тип просмотра"_s);
    // The position of an entry is the view type itself: ViewTypeComboChange compares the index
    // with 0, 1 and 2, so the order must stay.
    ViewTypeCombo->addItems({u"<None>"_s, u"Продажа"_s, u"Все колонки"_s});
    connect(ViewTypeCombo, &QComboBox::activated, this, &TCatalogForm::ViewTypeComboChange);
    SlaveToolBar->addWidget(ViewTypeCombo)->setObjectName(u"ViewTypeComboAction"_s);
}

void TCatalogForm::CreateMenus()
{
    TCatalogFrame* f = CatalogFrame1;
    N3 = EditMenu->addMenu(vorta::widgets::ImageList::icon(5), u"Создать"_s)->menuAction();
    N3->setObjectName(u"N3"_s);
    N3->menu()->addActions({f->NewCommodityL0, f->NewCommodityL1, f->NewCommodityL2,
                            f->NewCommodity, f->NewCommodityDetails});
    AddAll(EditMenu,
           {nullptr, f->EditGrid, f->DeleteGrid, f->MakeCopyGrid, nullptr, f->QuickSearch});

    // The menu is a child of its widget and is destroyed with it. Without the custom policy Qt
    // would not emit the signal, whose position is in widget coordinates and has to be mapped to
    // the screen.
    auto popup = [](QWidget* w, const QList<QAction*>& actions) {
        auto* menu = new QMenu(w);
        menu->setObjectName(w->objectName() + u"Popup"_s);
        AddAll(menu, actions);
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(w, &QWidget::customContextMenuRequested, menu,
                         [w, menu](const QPoint& pos) { menu->popup(w->mapToGlobal(pos)); });
    };
    QList<QAction*> tree{f->NewCommodityL0, f->NewCommodityL1, f->NewCommodityL2, f->NewCommodity,
                         nullptr,           f->MakeCopyTree,   f->EditNode,       f->DeleteNode,
                         f->CommodityImg,   nullptr,           f->QuickSearch,    f->MacroL1,
                         f->MacroL2};
    QList<QAction*> grid{f->NewCommodityDetails,
                         f->EditGrid,
                         f->DeleteGrid,
                         f->Save,
                         f->Cancel,
                         f->MakeCopyGrid,
                         nullptr,
                         f->MacroL2,
                         f->QuickSearch,
                         f->ShowImg,
                         f->ShowRtf};
    if (Context().System) {
        tree << nullptr << Context().System->Find;
        grid << nullptr << Context().System->GridSelectAll << Context().System->GridCopy
             << Context().System->GridPaste << Context().System->GridSaveSelection
             << Context().System->GridColor << Context().System->SetColumnsVisible;
    }
    popup(f->CatalogTree, tree);
    popup(f->GridDetails, grid);
}

void TCatalogForm::CreateSettings()
{
    SlavePropStorage->setSection(kLayoutSection);
    SlavePropStorage->addCustomProp(
        u"ActiveControl"_s,
        [this] {
            // The focus may be in another window; an empty name is stored then.
            QWidget* focus = QApplication::focusWidget();
            return focus && isAncestorOf(focus) ? focus->objectName() : QString();
        },
        [this](const QString& name) {
            // An empty name is kept away from findChild, which takes a null name as matching every
            // widget and would move the focus to an arbitrary child.
            if (auto* w = name.isEmpty() ? nullptr : findChild<QWidget*>(name))
                w->setFocus();
        });
    // Only "0" disables the entry on reading; any other text, even an empty one, enables it.
    SlavePropStorage->addCustomProp(
        u"N3.Enabled"_s, [this] { return N3->isEnabled() ? u"1"_s : u"0"_s; },
        [this](const QString& text) { N3->setEnabled(text.trimmed() != u"0"_s); });
    SlavePropStorage->addCustomProp(
        u"ToolButton18.Down"_s, [this] { return ToolButton18->isChecked() ? u"1"_s : u"0"_s; },
        [this](const QString& text) {
            // The reverse of the rule for N3: only "1" or "true" checks the button, so empty text
            // unchecks it. A change of state emits toggled and so reaches the panel through
            // GridEditingClick.
            const QString t = text.trimmed();
            ToolButton18->setChecked(t == u"1"_s || t.compare(u"true"_s, Qt::CaseInsensitive) == 0);
        });
}

QString TCatalogForm::ViewCurrency() const
{
    return CurrencyCombo->currentText();
}

void TCatalogForm::CurrencyComboChange()
{
    CatalogFrame1->SetViewCurrency(CurrencyCombo->currentText());
}

void TCatalogForm::GridEditingClick()
{
    CatalogFrame1->SetGridEditing(ToolButton18->isChecked());
}

// Call only while view type 0 is shown; from type 1 it would record the reduced column set as the
// user's layout. Each call replaces the copy kept before.
void TCatalogForm::KeepUserLayout()
{
    m_userLayout = std::make_unique<vorta::settings::IniFile>();
    CatalogFrame1->GridDetails->saveLayout(*m_userLayout, kLayoutSection);
}

// Does nothing when the user's layout is already shown. It resets m_viewType but not the combo,
// which lets the destructor use it as well.
void TCatalogForm::RestoreUserLayout()
{
    if (m_viewType == 0 || !m_userLayout)
        return;
    CatalogFrame1->GridDetails->restoreLayout(*m_userLayout, kLayoutSection);
    m_viewType = 0;
}

// The layout is kept only on leaving type 0. Going 0, 1, 2, 0 keeps it once, at the first step,
// and restores it at the last, so column changes made in types 1 and 2 are dropped.
void TCatalogForm::ViewTypeComboChange()
{
    const int type = ViewTypeCombo->currentIndex();
    // Qt emits activated even when the same entry is chosen again.
    if (type == m_viewType)
        return;
    if (m_viewType == 0)
        KeepUserLayout();
    vorta::grid::DBGrid* grid = CatalogFrame1->GridDetails;
    if (type == 0) {
        RestoreUserLayout();
        return;
    }
    m_viewType = type;
    // Each column is set explicitly, shown or hidden, so going from 1 to 2 brings back what 1 had
    // hidden. Type 1 leaves three of the 22 columns.
    for (int i = 0; i < grid->columnCount(); ++i) {
        const bool visible =
            type == 2 || kSaleColumns.contains(grid->column(i).fieldName, Qt::CaseInsensitive);
        grid->setColumnVisible(i, visible);
    }
}

void TCatalogForm::UpdateActions()
{
    CatalogFrame1->CatalogActionsUpdate();
}

// The four tree levels are not re-read here; only the items and their lookups are.
void TCatalogForm::ActivateHook()
{
    if (Context().System) {
        Context().System->RefreshDataSetCheck({CatalogFrame1->CommodityDetails,
                                               CatalogFrame1->SupplyCategory,
                                               CatalogFrame1->DiscountCategory});
    }
}
