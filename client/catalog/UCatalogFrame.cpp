/*
 * Implements the catalogue panel, where a four-level tree on the left drives one of four item
 * grids on the right. SetCatalogMode picks the current grid and its data set, and both stay paired
 * in m_currentGrid and m_currentDetails. Selecting a node of level 3 opens that data set with its
 * two lookups; a node of another level closes them. CatalogActionsUpdate derives the enabled
 * commands from the cursors and states of the data sets, so it runs again after mode and node
 * changes. RecrusiveCall turns a level name and the current key into a filter and starts the price
 * recalculation.
 */
#include "client/catalog/UCatalogFrame.h"

#include "client/data/UFAppDM.h"
#include "client/shell/UActionDispatcher.h"
#include "client/shell/UMasterForm.h"
#include "client/shell/USystemDM.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetsContainer.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"
#include "platform/grid/DBGrid.h"
#include "platform/grid/DataSetModel.h"
#include "platform/grid/GridRoles.h"
#include "platform/settings/PropStorage.h"
#include "platform/tree/DBTreeView.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ImageList.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QSplitter>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;
using vorta::db::AbstractDataSet;
using vorta::db::DataSet;
using vorta::db::DataSetEvent;
using vorta::db::FieldKind;
using vorta::db::FieldType;
using vorta::grid::DBGrid;
using vorta::grid::GridColumn;
using vorta::tree::LabelTemplate;

namespace {

const QString kServerError = u"Ошибка! Сообщение сервера:\r%1"_s;
const QString kNotFound = u"Указанный фрагмент не найден!"_s;

// CreateGrids uses this to collect the columns listed in the grid's "charSetColumns" property; a
// new second-language field has to be added here to be included.
bool IsSecondLanguage(const QString& field)
{
    return field.compare(u"TEXTADD"_s, Qt::CaseInsensitive) == 0 ||
           field.compare(u"PROPERTYTEXTADD"_s, Qt::CaseInsensitive) == 0 ||
           field.compare(u"IDMEASUREADD"_s, Qt::CaseInsensitive) == 0;
}

// The colour mark of a remainder row: red for 0 ("Красный"), blue for 1 ("Синий").
QIcon ColorMark(int value)
{
    // Function-local, so the pixmaps are painted at the first call, when the GUI application
    // exists; Qt does not allow a QPixmap before that. Later calls reuse the two icons.
    static const QIcon marks[2] = {[] {
                                       QPixmap p(14, 14);
                                       p.fill(Qt::transparent);
                                       QPainter painter(&p);
                                       painter.setRenderHint(QPainter::Antialiasing);
                                       painter.setBrush(QColor(210, 30, 30));
                                       painter.setPen(Qt::NoPen);
                                       painter.drawEllipse(1, 1, 12, 12);
                                       return QIcon(p);
                                   }(),
                                   [] {
                                       QPixmap p(14, 14);
                                       p.fill(Qt::transparent);
                                       QPainter painter(&p);
                                       painter.setRenderHint(QPainter::Antialiasing);
                                       painter.setBrush(QColor(30, 70, 210));
                                       painter.setPen(Qt::NoPen);
                                       painter.drawEllipse(1, 1, 12, 12);
                                       return QIcon(p);
                                   }()};
    // Any value but 0 gets the blue mark; the caller leaves out null values before it calls.
    return value == 0 ? marks[0] : marks[1];
}

// A stored supply-category colour (a Windows colour value, blue in the high byte) as a colour.
QColor FromStoredColor(qlonglong value)
{
    // The lowest byte is red: 255 gives (255, 0, 0), and 16711680, which is 255 shifted by 16
    // bits, gives (0, 0, 255). Bits above the 24th are ignored.
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

} // namespace

TCatalogFrame::TCatalogFrame(QWidget* Owner, const QString& SettingsSection,
                             const TModuleContext& Context)
    : TCatalogPanel(Owner), m_context(Context)
{
    setObjectName(u"CatalogFrame1"_s);
    // Comes first because the later steps store these pointers: the tree levels, the grid models
    // and the handlers of the "new" actions all take them as they are at that moment.
    CreateDataSets();
    CreateDetails();
    CreateControls();
    CreateGrids();
    CreateActions();
    FramePropStorage = new vorta::settings::PropStorage(this, this);
    FramePropStorage->setObjectName(u"FramePropStorage"_s);
    FramePropStorage->setSection(SettingsSection);
    if (m_context.System)
        FramePropStorage->setIniFile(m_context.System->AppIniFile);
    CreateSettings();
    // Has to follow the creation of grids and actions, since it shows or hides both.
    SetCatalogMode(0);
}

TCatalogFrame::~TCatalogFrame()
{
    // Signals of data sets being destroyed must not reach the half-destroyed panel.
    for (AbstractDataSet* ds : findChildren<AbstractDataSet*>())
        ds->disconnect(this);
}

// Builds the path band and the left half of the splitter. CreateGrids adds the right half and only
// then puts the splitter into the layout, so the two must run in this order.
void TCatalogFrame::CreateControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    auto* band = new QHBoxLayout;
    band->setContentsMargins(4, 2, 4, 0);
    PathImage = new QLabel(this);
    PathImage->setObjectName(u"PathImage"_s);
    PathImage->setFixedSize(18, 18);
    auto* bandCaption = new QLabel(u"Элемент"_s, this);
    CatalogPath = new QLineEdit(this);
    CatalogPath->setObjectName(u"CatalogPath"_s);
    CatalogPath->setReadOnly(true);
    CatalogPath->setToolTip(u"Текущий элемент"_s);
    // The path can be clicked to select and copy its text but is skipped by the Tab key.
    CatalogPath->setFocusPolicy(Qt::ClickFocus);
    band->addWidget(bandCaption);
    band->addWidget(PathImage);
    band->addWidget(CatalogPath, 1);
    layout->addLayout(band);

    CatalogSplitter = new QSplitter(Qt::Horizontal, this);
    CatalogSplitter->setObjectName(u"CatalogSplitter"_s);
    CatalogSplitter->setChildrenCollapsible(false);
    PanelLeft = new QWidget(CatalogSplitter);
    PanelLeft->setObjectName(u"PanelLeft"_s);
    // The limits 100 and 300 are repeated in PanelLeftWidth and SetPanelLeftWidth; change all of
    // them together.
    PanelLeft->setMinimumWidth(100);
    PanelLeft->setMaximumWidth(300);
    auto* left = new QVBoxLayout(PanelLeft);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(1);
    auto* treeCaption = new QLabel(u"Группы товаров"_s, PanelLeft);
    treeCaption->setObjectName(u"TreeCaption"_s);
    treeCaption->setStyleSheet(u"QLabel { font-weight: bold; padding: 2px; }"_s);
    CatalogTree = new vorta::tree::DBTreeView(PanelLeft);
    CatalogTree->setObjectName(u"CatalogTree"_s);
    CatalogTree->setHeaderHidden(true);
    left->addWidget(treeCaption);
    left->addWidget(CatalogTree, 1);
    // The order here defines the level numbers 0 to 3 used by the image hook,
    // CatalogTreeNodeSelected and SelectedDataSet, and must match LevelDataSets.
    CatalogTree->setLevels({{CommodityL0, LabelTemplate(u"TEXT"_s), 20},
                            {CommodityL1, LabelTemplate(u"TEXT"_s), 32},
                            {CommodityL2, LabelTemplate(u"TEXT"_s), 32},
                            {Commodity, LabelTemplate(u"TEXT"_s), 33}});
    // Node images (Algorithms, step 2).
    CatalogTree->setImageHook([](int level, const AbstractDataSet& ds, int row) {
        // A field the data set lacks gives a null value, which reads as 0 below. A section without
        // ISDEL thus gets image 20, and a header without ISGROUP gets 33.
        auto at = [&ds, row](const char16_t* name) {
            const int f = ds.fieldIndex(QString::fromUtf16(name));
            return f >= 0 ? ds.value(row, f) : QVariant();
        };
        if (level == 0)
            return at(u"ISDEL").toInt() != 0 ? 53 : 20;
        if (level == 3)
            return at(u"ISGROUP").toInt() == 0 ? 33 : 34;
        return 32;
    });
    connect(CatalogTree, &vorta::tree::DBTreeView::nodeSelected, this,
            &TCatalogFrame::CatalogTreeNodeSelected);
    PanelLeft->resize(220, PanelLeft->height());
}

// Defines the columns of the four modes, then creates the grids in one loop. All four lie in the
// same layout, and SetCatalogMode leaves one visible.
void TCatalogFrame::CreateGrids()
{
    auto* right = new QWidget(CatalogSplitter);
    right->setObjectName(u"PanelRight"_s);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(1);
    auto* gridCaption = new QLabel(u"Список товаров"_s, right);
    gridCaption->setObjectName(u"GridCaption"_s);
    gridCaption->setStyleSheet(u"QLabel { font-weight: bold; padding: 2px; }"_s);
    rightLayout->addWidget(gridCaption);
    // Extra window width goes to the grids, while the tree keeps its own.
    CatalogSplitter->setStretchFactor(0, 0);
    CatalogSplitter->setStretchFactor(1, 1);
    CatalogSplitter->setSizes({220, 800});
    // The cast holds because CreateControls has installed a QVBoxLayout on the panel.
    static_cast<QVBoxLayout*>(layout())->addWidget(CatalogSplitter, 1);

    auto col = [](const QString& field, const QString& title) { return GridColumn(field, title); };
    // Makes a column whose editor offers a fixed list of values.
    auto pick = [](const QString& field, const QString& title, const QStringList& list) {
        GridColumn c(field, title);
        c.pickList = list;
        c.editor = vorta::grid::EditorKind::PickList;
        return c;
    };
    // The currency codes are the pick list and the stored values.
    GridColumn currency = pick(u"IDCURRENCY"_s, u"Валюта закупки"_s, TSystemDM::ComboItems(1));
    currency.keyList = currency.pickList;
    GridColumn factor(u"FACTOR"_s, u"Количество кратно"_s);
    factor.editor = vorta::grid::EditorKind::UpDown;
    factor.decimals = 2;
    // The two prices in the view currency are for display only; values are typed into PRICEPRIVATE
    // and PRICEOWNER, in the columns beside them.
    GridColumn readOnlyPrivate(u"NEWPRICEPRIVATE"_s, u"Цена|Закупки в валюте просмотра"_s);
    readOnlyPrivate.readOnly = true;
    GridColumn readOnlySale(u"PRICESALE"_s, u"Цена|Продажи в валюте просмотра"_s);
    readOnlySale.readOnly = true;
    // The texts of the two lookup columns come from DiscountCategory and SupplyCategory, which
    // CatalogTreeNodeSelected opens ahead of the items.
    GridColumn discount(u"LookDiscountCategory"_s, u"Категория скидок"_s);
    discount.dropDownTitle = u"Категория скидок"_s;
    discount.dropDownRows = 12;
    GridColumn supply(u"LookSupplycategory"_s, u"Категория сроков поставки"_s);
    supply.dropDownTitle = u"Категория сроков поставки"_s;
    supply.dropDownRows = 12;
    const QList<GridColumn> editing{
        col(u"CODEPRIVATE"_s, u"Код поставщика"_s),
        col(u"CODEOWNER"_s, u"Код товара"_s),
        col(u"TEXT"_s, u"Название товара"_s),
        col(u"TEXTADD"_s, u"Название Язык 2"_s),
        col(u"PROPERTYTEXT"_s, u"Характеристика товара"_s),
        col(u"PROPERTYTEXTADD"_s, u"Характеристика товара Язык 2"_s),
        pick(u"IDMEASURE"_s, u"Единица измерения"_s, TSystemDM::ComboItems(0)),
        currency,
        factor,
        col(u"PRICEPRIVATE"_s, u"Цена|Закупки"_s),
        readOnlyPrivate,
        col(u"PRICEOWNER"_s, u"Цена|Расчетная"_s),
        readOnlySale,
        col(u"FORMULATEXT"_s, u"Формула наценки"_s),
        discount,
        supply,
        col(u"IDMEASUREADD"_s, u"Единица измерения Язык 2"_s),
        col(u"QUANTITYPLANE"_s, u"Поддерживается мин. количество на сладе"_s),
        col(u"SALEDISCOUNT"_s, u"Скидка % при закупке у поставщика"_s),
        col(u"CUSTOMERDUTIES"_s, u"Таможенный сбор % при закупке"_s),
        col(u"TRANSPORTDUTIES"_s, u"Транспортный сбор % при закупке"_s),
        col(u"TAXDUTIES"_s, u"НДС % при закупке"_s)};
    const QList<GridColumn> order{col(u"CODEPRIVATE"_s, u"Код поставщика"_s),
                                  col(u"CODEOWNER"_s, u"Код товара"_s),
                                  col(u"TEXT"_s, u"Название товара"_s),
                                  col(u"PROPERTYTEXT"_s, u"Характеристика товара"_s),
                                  col(u"IDMEASURE"_s, u"Единица измерения"_s),
                                  col(u"FACTOR"_s, u"Количество кратно"_s),
                                  col(u"PRICESALE"_s, u"Цена продажи"_s),
                                  col(u"DISCOUNT"_s, u"Скидка %"_s),
                                  col(u"PRICESALEDISCOUNT"_s, u"Цена продажи с учетом скидки"_s),
                                  col(u"QuantityDepot"_s, u"Остаток товара"_s)};
    // GridCellParams replaces the number in this column with a coloured dot, hence the centring.
    GridColumn mark(u"IDCOLOR"_s, u"LR"_s, 28);
    mark.alignment = Qt::AlignCenter;
    const QList<GridColumn> stock{mark,
                                  col(u"CODEPRIVATE"_s, u"Код поставщика"_s),
                                  col(u"CODEOWNER"_s, u"Код товара"_s),
                                  col(u"TEXT"_s, u"Название товара"_s),
                                  col(u"TEXTADD"_s, u"Название Язык 2"_s),
                                  col(u"PROPERTYTEXT"_s, u"Характеристика товара"_s),
                                  col(u"IDMEASURE"_s, u"Единица измерения"_s)};
    // The remainder and sale grids start from the same columns. Both are copies, so appending to
    // one changes neither the other nor the common list.
    QList<GridColumn> remainder = stock;
    remainder << col(u"PRICEOWNER"_s, u"Себестоимость"_s) << col(u"QUANTITY"_s, u"Количество"_s);
    QList<GridColumn> sale = stock;
    sale << col(u"PRICEOWNER"_s, u"Себестоимость в USD"_s) << col(u"PRICESALE"_s, u"Цена продажи"_s)
         << col(u"DISCOUNT"_s, u"Скидка %"_s)
         << col(u"PRICESALEDISCOUNT"_s, u"Цена продажи с учетом скидки"_s)
         << col(u"QUANTITY"_s, u"Количество"_s);

    // Without the system module the character set falls back to 1.
    const int charSet = m_context.System ? m_context.System->GetFontCharSet() : 1;
    struct GridDef
    {
        // The address of the member, so that the loop can store the created grid in it.
        DBGrid** Grid;
        const char16_t* Name;
        DataSet* Data;
        const QList<GridColumn>* Columns;
    };
    // The entries follow the mode numbers 0 to 3 of GridOfMode and DetailsOfMode, and m_models is
    // filled in that order too. The column pointers refer to local lists, so the table must not
    // outlive this method.
    const GridDef defs[] = {
        {&GridDetails, u"GridDetails", CommodityDetails, &editing},
        {&GridOrderList, u"GridOrderList", CommodityDetailsOrderList, &order},
        {&GridRemainder, u"GridRemainder", CommodityDetailsRemainder, &remainder},
        {&GridSale, u"GridSale", CommodityDetailsSale, &sale}};
    for (const GridDef& d : defs) {
        auto* grid = new DBGrid(right);
        grid->setObjectName(QString::fromUtf16(d.Name));
        auto* model = new vorta::grid::DataSetModel(d.Data, grid);
        grid->setModel(model);
        m_models << model;
        QList<GridColumn> columns = *d.Columns;
        // Second-language columns carry the per-user character set, as the record dialog's
        // edits do; Qt's fonts cover every script, so the value stays on the column's grid.
        QStringList secondLanguage;
        for (GridColumn& c : columns) {
            if (IsSecondLanguage(c.fieldName))
                secondLanguage << c.fieldName;
        }
        grid->setProperty("charSet", charSet);
        grid->setProperty("charSetColumns", secondLanguage);
        grid->setColumns(columns);
        grid->setMultiSelect(true);
        grid->setFooterVisible(false);
        // The grid is captured so that the one shared method knows which of the four it is
        // painting.
        grid->setCellParamsHook(
            [this, grid](const QModelIndex& index, const GridColumn&, vorta::grid::CellParams& p) {
                GridCellParams(grid, index, p);
            });
        // An operation the model could not carry out is shown to the user with the server's
        // message put in place of %1.
        connect(
            model, &vorta::grid::DataSetModel::operationFailed, this,
            [this](const QString& message) { vorta::ui::error(kServerError.arg(message), this); });
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
        rightLayout->addWidget(grid, 1);
        *d.Grid = grid;
    }
    // Only the editing grid is given copy, paste and select-all here.
    GridDetails->setEditActions(DBGrid::EditActions(DBGrid::EditAction::Copy) |
                                DBGrid::EditAction::Paste | DBGrid::EditAction::SelectAll);
}

// Creates the commands, then binds them: the "new" ones share NewExecute and differ in the data
// set, the others each have a method of their own.
void TCatalogFrame::CreateActions()
{
    auto make = [this](const QString& name, const QString& caption, const QString& hint,
                       int image) {
        auto* a = new QAction(vorta::widgets::ImageList::icon(image), caption, this);
        // The stored settings address an action by this name, as in "EditNode.ShortCut"; after a
        // rename the user's saved shortcut would no longer be found.
        a->setObjectName(name);
        a->setToolTip(hint);
        a->setStatusTip(hint);
        // The shortcut works while the focus is in the panel or one of its children, so panels in
        // different places do not compete for the same keys. It needs the addAction below to be
        // tied to the panel at all.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
        return a;
    };
    NewCommodityL0 =
        make(u"NewCommodityL0"_s, u"Раздел товаров"_s, u"Создать новый раздел каталога"_s, 20);
    NewCommodityL1 =
        make(u"NewCommodityL1"_s, u"Группа товаров"_s, u"Создать новую группу каталога"_s, 32);
    NewCommodityL2 = make(u"NewCommodityL2"_s, u"Подгруппа товаров"_s,
                          u"Создать новую подгруппу каталога"_s, 32);
    NewCommodity = make(u"NewCommodity"_s, u"Заголовок товара"_s,
                        u"Создать новый заголовок для товаров"_s, 33);
    NewCommodityDetails = make(u"NewCommodityDetails"_s, u"Товар"_s, u"Создать новый товар"_s, 4);
    EditNode = make(u"EditNode"_s, u"Правка"_s, u"Правка элемента дерева"_s, 6);
    DeleteNode = make(u"DeleteNode"_s, u"Удалить"_s, u"Удалить элемент дерева"_s, 9);
    EditGrid = make(u"EditGrid"_s, u"Правка"_s, u"Правка параметров товара"_s, 7);
    DeleteGrid = make(u"DeleteGrid"_s, u"Удалить"_s, u"Удалить товар"_s, 8);
    ShowImg = make(u"ShowImg"_s, u"Рисунок"_s, u"Вставка, удаление рисунка"_s, 49);
    ShowRtf = make(u"ShowRtf"_s, u"Описание товара"_s, u"Описание товара в формате RTF"_s, 63);
    CommodityImg = make(u"CommodityImg"_s, u"Рисунок для заголовка товара"_s,
                        u"Рисунок для заголовка товара"_s, 49);
    MacroL1 = make(u"MacroL1"_s, u"Пересчет для всего \"Дерева\""_s,
                   u"Пересчет цен продажи для всего дерева"_s, 50);
    MacroL2 = make(u"MacroL2"_s, u"Пересчет для текущего элемента"_s,
                   u"Пересчет цен продажи для текущего элемента"_s, 50);
    QuickSearch = make(u"QuickSearch"_s, u"Найти..."_s, u"Поиск товара"_s, 13);
    MakeCopyGrid =
        make(u"MakeCopyGrid"_s, u"Создать копию строки"_s, u"Дублирование строки "_s, 59);
    MakeCopyTree =
        make(u"MakeCopyTree"_s, u"Создать копию элемента"_s, u"Дублирование элемента дерева"_s, 59);
    Save =
        make(u"Save"_s, u"Сохранить"_s, u"Сохранить данные после вставки или правки строки"_s, 42);
    Cancel = make(u"Cancel"_s, u"Отмена"_s, u"Отменить внесенные изменения"_s, 43);

    const QList<QPair<QAction*, DataSet*>> news{{NewCommodityL0, CommodityL0},
                                                {NewCommodityL1, CommodityL1},
                                                {NewCommodityL2, CommodityL2},
                                                {NewCommodity, Commodity},
                                                {NewCommodityDetails, CommodityDetails}};
    for (const auto& [action, target] : news) {
        // A plain copy, because C++17 does not let a lambda capture a structured binding; the
        // handlers below do the same.
        DataSet* ds = target;
        connect(action, &QAction::triggered, this, [this, ds] { NewExecute(ds); });
    }
    const QList<QPair<QAction*, void (TCatalogFrame::*)()>> handlers{
        {EditNode, &TCatalogFrame::EditNodeExecute},
        {DeleteNode, &TCatalogFrame::DeleteNodeExecute},
        {EditGrid, &TCatalogFrame::EditGridExecute},
        {DeleteGrid, &TCatalogFrame::DeleteGridExecute},
        {ShowImg, &TCatalogFrame::ShowImgExecute},
        {ShowRtf, &TCatalogFrame::ShowRtfExecute},
        {CommodityImg, &TCatalogFrame::CommodityImgExecute},
        {MacroL1, &TCatalogFrame::MacroL1Execute},
        {MacroL2, &TCatalogFrame::MacroL2Execute},
        {QuickSearch, &TCatalogFrame::QuickSearchExecute},
        {MakeCopyGrid, &TCatalogFrame::MakeCopyGridExecute},
        {MakeCopyTree, &TCatalogFrame::MakeCopyTreeExecute},
        {Save, &TCatalogFrame::SaveExecute},
        {Cancel, &TCatalogFrame::CancelExecute}};
    for (const auto& [action, handler] : handlers) {
        auto h = handler;
        connect(action, &QAction::triggered, this, [this, h] { (this->*h)(); });
    }
    // The enabling rules are evaluated again after every change of the data sets.
    for (AbstractDataSet* ds : findChildren<AbstractDataSet*>())
        TActionDispatcher::Instance()->Watch(ds);
}

void TCatalogFrame::CreateSettings()
{
    // Each entry is an action's object name and a property. The list is kept by hand, so a new
    // action's shortcut is stored only once it is added here.
    FramePropStorage->setStoredProps(
        {u"DeleteGrid.ShortCut"_s, u"DeleteNode.ShortCut"_s, u"EditGrid.ShortCut"_s,
         u"EditNode.ShortCut"_s, u"MacroL1.ShortCut"_s, u"MacroL2.ShortCut"_s,
         u"MakeCopyGrid.ShortCut"_s, u"MakeCopyTree.ShortCut"_s, u"NewCommodity.ShortCut"_s,
         u"NewCommodityDetails.ShortCut"_s, u"NewCommodityL0.ShortCut"_s,
         u"NewCommodityL1.ShortCut"_s, u"NewCommodityL2.ShortCut"_s, u"QuickSearch.ShortCut"_s,
         u"ShowImg.ShortCut"_s, u"Save.ShortCut"_s, u"Cancel.ShortCut"_s,
         u"CommodityImg.ShortCut"_s});
    FramePropStorage->addCustomProp(
        u"PanelLeft.Width"_s, [this] { return QString::number(PanelLeftWidth()); },
        [this](const QString& text) {
            // Text that is not a number leaves the width alone, while a number out of range is
            // clamped: "450" gives 300 and "abc" changes nothing.
            bool ok = false;
            const int width = text.trimmed().toInt(&ok);
            if (ok)
                SetPanelLeftWidth(width);
        });
}

// An empty size list counts as 0, so the result is 100 then and always lies between 100 and 300.
int TCatalogFrame::PanelLeftWidth() const
{
    return std::clamp(CatalogSplitter->sizes().value(0), 100, 300);
}

// Moves the splitter and keeps the total width. With sizes 220 and 800, a width of 250 gives 250
// and 770. Before the layout has real sizes (0 and 0) the total becomes 450, which leaves the
// right side 200 instead of a negative width.
void TCatalogFrame::SetPanelLeftWidth(int Width)
{
    const int width = std::clamp(Width, 100, 300);
    const QList<int> sizes = CatalogSplitter->sizes();
    const int total = std::max(sizes.value(0) + sizes.value(1), width + 200);
    CatalogSplitter->setSizes({width, total - width});
}

// The index in this list is the tree level; SelectedDataSet relies on it.
QList<AbstractDataSet*> TCatalogFrame::LevelDataSets() const
{
    return {CommodityL0, CommodityL1, CommodityL2, Commodity};
}

// Mode 0 and any unknown number give the editing data set. GridOfMode has to be kept in step, or a
// grid would be shown whose data set is never opened.
DataSet* TCatalogFrame::DetailsOfMode(int Mode) const
{
    switch (Mode) {
    case 1:
        return CommodityDetailsOrderList;
    case 2:
        return CommodityDetailsRemainder;
    case 3:
        return CommodityDetailsSale;
    default:
        return CommodityDetails;
    }
}

DBGrid* TCatalogFrame::GridOfMode(int Mode) const
{
    switch (Mode) {
    case 1:
        return GridOrderList;
    case 2:
        return GridRemainder;
    case 3:
        return GridSale;
    default:
        return GridDetails;
    }
}

// Switches the panel between editing (0), order list (1), remainder (2) and sale (3). It opens and
// closes no data set itself: the new mode's items are read when a header node is next selected.
void TCatalogFrame::SetCatalogMode(int Mode)
{
    // A key still waiting to be located was meant for the previous mode's items.
    m_pendingKey = -1;
    // Out-of-range modes go to the nearest valid one: 7 becomes 3 and -2 becomes 0.
    m_mode = std::clamp(Mode, 0, 3);
    m_currentDetails = DetailsOfMode(m_mode);
    m_currentGrid = GridOfMode(m_mode);
    // The hidden grids also lose their focus policy, so that only the shown one takes keyboard
    // focus.
    for (int m = 0; m < 4; ++m) {
        DBGrid* grid = GridOfMode(m);
        grid->setVisible(m == m_mode);
        grid->setFocusPolicy(m == m_mode ? Qt::StrongFocus : Qt::NoFocus);
    }
    if (m_context.System)
        m_context.System->SetGridTitle({m_currentGrid});
    m_currentGrid->setEditing(false);
    const bool editing = m_mode == 0;
    // ShowRtf, CommodityImg and QuickSearch are left out of this list, so this method does not
    // hide them in the viewing modes.
    for (QAction* a : {NewCommodityL0, NewCommodityL1, NewCommodityL2, NewCommodity,
                       NewCommodityDetails, EditNode, DeleteNode, EditGrid, DeleteGrid, ShowImg,
                       MacroL1, MacroL2, MakeCopyTree, MakeCopyGrid, Save, Cancel})
        a->setVisible(editing);
    // Applies the remembered wish to the new mode, after editing was turned off just above.
    SetGridEditing(m_gridEditing);
    CatalogActionsUpdate();
}

// The wish is remembered in every mode but takes effect in mode 0 only. Turned on in mode 2, the
// grid stays read-only, and editing starts on the return to mode 0.
void TCatalogFrame::SetGridEditing(bool On)
{
    m_gridEditing = On;
    // Only the editing mode's grid edits; the others search as the user types.
    m_currentGrid->setEditing(On && m_mode == 0);
}

// The currency is a parameter of the editing items only, so their view-currency prices follow
// after the re-read. Without the system module the parameter is set and nothing is re-read.
void TCatalogFrame::SetViewCurrency(const QString& Code)
{
    CommodityDetails->setParam(u"IDCurrencyDlg"_s, Code);
    if (m_context.System)
        m_context.System->RefreshDataSetCheck({CommodityDetails});
}

QString TCatalogFrame::ViewCurrency() const
{
    return CommodityDetails->param(u"IDCurrencyDlg"_s).toString();
}

// Recalculates the sale prices of the part of the catalogue that LevelName picks, through the
// condition "MacroFilter" of the shared macro data set. LevelName must be one of the names in the
// table, in any letter case, since the condition is set only on a match. Without the application
// data module an empty result is returned and nothing runs.
TMacroRunResult TCatalogFrame::RecrusiveCall(const QString& LevelName)
{
    if (!m_context.AppDM)
        return {};
    // Each scope: the data set whose current key picks the part, and the alias it filters on.
    struct Scope
    {
        const char16_t* Name;
        DataSet* Source;
        const char16_t* Alias;
    };
    // "CommodityL00" has no source and covers every item with a positive key. The others get the
    // current key appended: with key 17 current in CommodityL1 the condition is "B.IDKey=17", and
    // with nothing selected "B.IDKey=0". The last entry follows the mode, as it reads
    // m_currentDetails.
    const Scope scopes[] = {{u"CommodityL00", nullptr, u"E.IDKey>0"},
                            {u"CommodityL0", CommodityL0, u"A.IDKey="},
                            {u"CommodityL1", CommodityL1, u"B.IDKey="},
                            {u"CommodityL2", CommodityL2, u"C.IDKey="},
                            {u"Commodity", Commodity, u"D.IDKey="},
                            {u"CommodityDetails", m_currentDetails, u"E.IDKey="}};
    DataSet* macro = m_context.AppDM->MacroDataSet;
    for (const Scope& scope : scopes) {
        if (LevelName.compare(QString::fromUtf16(scope.Name), Qt::CaseInsensitive) != 0)
            continue;
        QString condition = QString::fromUtf16(scope.Alias);
        if (scope.Source) {
            // A key that is not there (nothing selected) selects no item rather than all.
            const QVariant key = scope.Source->isOpen() && scope.Source->currentRow() >= 0
                                     ? scope.Source->value(u"IDKEY"_s)
                                     : QVariant();
            condition += key.isNull() ? u"0"_s : QString::number(key.toLongLong());
        }
        macro->setCondition(u"MacroFilter"_s, condition);
    }
    // Without a master window there is no bar; the callback then returns at once and the
    // recalculation runs unseen.
    QProgressBar* bar = m_context.Master ? m_context.Master->MasterProgressBar : nullptr;
    return m_context.AppDM->RecalculatePrices([bar](int position, int maximum) {
        if (!bar)
            return;
        // A step per row would repaint the bar a hundred thousand times; a step per half a per
        // cent looks the same.
        const int step = std::max(1, maximum / 200);
        // The range is set only when it changes, to avoid a needless repaint. For 100000 rows the
        // step is 500, so the bar moves about 200 times; for 50 rows the step is 1.
        if (bar->maximum() != maximum)
            bar->setRange(0, maximum);
        // Position 0 is always drawn, which clears the value left by an earlier run; otherwise the
        // difference would be negative and the bar would stand still. The last position is always
        // drawn too, so the bar ends full.
        if (position == 0 || position >= maximum - 1 || position - bar->value() >= step)
            bar->setValue(position);
    });
}

// Returns the data set of the selected node's level, or null when no node is selected, the level
// is outside 0 to 3, or the data set is closed or has no current row. Callers can read its fields
// without further checks.
DataSet* TCatalogFrame::SelectedDataSet() const
{
    if (!CatalogTree->currentIndex().isValid())
        return nullptr;
    const int level = CatalogTree->currentLevel();
    if (level < 0 || level > 3)
        return nullptr;
    auto* ds = static_cast<DataSet*>(LevelDataSets().at(level));
    return ds->isOpen() && ds->currentRow() >= 0 ? ds : nullptr;
}

// A null ISDEL reads as 0 and so counts as editable.
bool TCatalogFrame::IsEditableNode() const
{
    DataSet* ds = SelectedDataSet();
    return ds && ds->value(u"ISDEL"_s).toInt() == 0;
}

// True only for a stored row at rest. While a row is being inserted or edited it is false, which
// disables the item commands until Save or Cancel.
bool TCatalogFrame::DetailsBrowsing() const
{
    return CommodityDetails->isOpen() && CommodityDetails->currentRow() >= 0 &&
           !CommodityDetails->value(u"IDKEY"_s).isNull() &&
           CommodityDetails->state() == vorta::db::DataSetState::Browse;
}

// Can be called at any time: a closed data set or a missing row only disables commands. MacroL1
// and QuickSearch are not touched here.
void TCatalogFrame::CatalogActionsUpdate()
{
    auto keyOf = [](DataSet* ds) {
        return ds->isOpen() && ds->currentRow() >= 0 && !ds->value(u"IDKEY"_s).isNull();
    };
    NewCommodityL0->setEnabled(true);
    // A new element needs a parent, so each level depends on a key in the level above it.
    NewCommodityL1->setEnabled(keyOf(CommodityL0));
    NewCommodityL2->setEnabled(keyOf(CommodityL1));
    NewCommodity->setEnabled(keyOf(CommodityL2));
    // A header key alone is not enough: the items must be open too, which happens only while a
    // header node is selected.
    NewCommodityDetails->setEnabled(keyOf(Commodity) && CommodityDetails->isOpen());
    const bool node = IsEditableNode();
    EditNode->setEnabled(node);
    DeleteNode->setEnabled(node);
    MacroL2->setEnabled(node);
    MakeCopyTree->setEnabled(node);
    const bool item = DetailsBrowsing();
    EditGrid->setEnabled(item);
    DeleteGrid->setEnabled(item);
    ShowImg->setEnabled(item);
    MakeCopyGrid->setEnabled(item);
    // Unlike the commands above, the description stays available while the row is being edited, as
    // only a key is required.
    ShowRtf->setEnabled(keyOf(CommodityDetails));
    CommodityImg->setEnabled(CatalogTree->currentIndex().isValid() &&
                             CatalogTree->currentLevel() == 3);
    // Any state other than Browse counts as editing, so Save and Cancel also cover a row being
    // inserted.
    const bool editing =
        CommodityDetails->isOpen() && CommodityDetails->state() != vorta::db::DataSetState::Browse;
    Save->setEnabled(editing);
    Cancel->setEnabled(editing);
}

// Shows the path and image of the node, then opens or closes the items to fit its level. The steps
// follow a fixed order: lookups and items are opened, a pending key is located, and the commands
// are updated last, because they depend on the cursor.
void TCatalogFrame::CatalogTreeNodeSelected(int Level)
{
    const QModelIndex node = CatalogTree->currentIndex();
    CatalogPath->setText(TSystemDM::FullPath(node));
    const int image = CatalogTree->currentImage();
    PathImage->setPixmap(image >= 0 ? vorta::widgets::ImageList::icon(image).pixmap(16, 16)
                                    : QPixmap());
    // Opening and closing go through the system module; without it only the path band is updated.
    if (!m_context.System)
        return;
    // Only headers, level 3, have items.
    if (Level != 3) {
        m_context.System->CloseDataSet({m_currentDetails, SupplyCategory, DiscountCategory});
        // An empty grid until a header is chosen, without titles of fields not yet read.
        m_currentGrid->horizontalHeader()->setVisible(false);
        CatalogActionsUpdate();
        return;
    }
    // The lookups first, so that the items' lookup columns find their texts at once.
    m_context.System->OpenDataSet({SupplyCategory, DiscountCategory, m_currentDetails}, true);
    m_currentGrid->horizontalHeader()->setVisible(true);
    // -1 means that no item is waiting to be found.
    if (m_pendingKey != -1) {
        // The key is cleared before the search, so a further selection, even one made while the
        // warning is shown, does not look for it again.
        const int key = std::exchange(m_pendingKey, -1);
        if (!m_currentDetails->isOpen() || !m_currentDetails->locate(u"IDKEY"_s, key))
            vorta::ui::warning(kNotFound, this);
        // The grid takes the focus whether or not the item was found.
        m_currentGrid->setFocus();
    }
    CatalogActionsUpdate();
}

// Decides the look of one cell in layers, later ones overriding earlier: the colour mark, the
// category's font, the category's background, then the red text of the order list. The mark comes
// before the early returns, so it is drawn on selected cells as well.
void TCatalogFrame::GridCellParams(DBGrid* Grid, const QModelIndex& Index,
                                   vorta::grid::CellParams& Params) const
{
    auto* model = Grid->dataSetModel();
    AbstractDataSet* ds = model ? model->dataSet() : nullptr;
    if (!ds || !ds->isOpen())
        return;
    const int row = Index.row();
    // Sections and columns are numbered separately, and a section may have no column; a negative
    // result is therefore checked before each use.
    const int column = Grid->columnOfSection(Index.column());
    // The colour mark of the stock rows is drawn as a picture.
    if (column >= 0 &&
        Grid->column(column).fieldName.compare(u"IDCOLOR"_s, Qt::CaseInsensitive) == 0) {
        const QVariant mark = Index.data(vorta::grid::RawValueRole);
        if (!mark.isNull()) {
            Params.icon = ColorMark(mark.toInt());
            // Otherwise the number would be drawn beside the dot.
            Params.text.clear();
        }
    }
    // The focused cell and the selected ones keep the grid's own colours, or the category colour
    // would hide the selection.
    if (Grid->hasFocus() && Grid->currentIndex() == Index)
        return;
    if (Grid->selectionModel() && Grid->selectionModel()->isSelected(Index))
        return;
    auto at = [ds, row](const QString& name) {
        const int f = ds->fieldIndex(name);
        return f >= 0 ? ds->value(row, f) : QVariant();
    };
    // Without a STYLE1 field the font is left as the grid set it. With it, all three styles are
    // set both ways, and a missing STYLE2 or STYLE3 reads as off.
    const bool hasStyle = ds->findField(u"STYLE1"_s) != nullptr;
    if (hasStyle) {
        Params.font.setBold(at(u"STYLE1"_s).toInt() == 1);
        Params.font.setItalic(at(u"STYLE2"_s).toInt() == 1);
        Params.font.setUnderline(at(u"STYLE3"_s).toInt() == 1);
    }
    const QVariant color = at(u"COLOR"_s);
    // A column with a colour of its own keeps it.
    if (!color.isNull() && column >= 0 && !Grid->column(column).color) {
        // With 8388608 the background is (0, 0, 128), whose lightness of 64 is below 110, so the
        // text turns white. With 255 it is pure red of lightness 127, and the text keeps its
        // colour.
        Params.background = FromStoredColor(color.toLongLong());
        // Text on a dark category colour stays readable.
        if (Params.background.lightness() < 110)
            Params.foreground = QColor(Qt::white);
    }
    // Comes last so that the red also replaces white text on a dark background. Only a null or
    // exactly zero remainder is marked; a negative one is not.
    if (ds == CommodityDetailsOrderList) {
        const QVariant q = at(u"QuantityDepot"_s);
        if (q.isNull() || q.toDouble() == 0)
            Params.foreground = QColor(Qt::red);
    }
}

// Rebuilds the tree from the level data sets, which the caller should have opened, and then sets
// the selection, since the nodes exist only after the reload.
void TCatalogFrame::ShowTree()
{
    CatalogTree->reload();
    CatalogTree->selectCurrent(0);
}

// Brings back the left panel's width and the shortcuts listed in CreateSettings; SavePanelSettings
// writes the same set.
void TCatalogFrame::RestorePanelSettings()
{
    FramePropStorage->restore();
}

void TCatalogFrame::SavePanelSettings()
{
    FramePropStorage->save();
}

// Gives the base class a factory, so that code which knows only TCatalogPanel can create this
// panel.
void TCatalogFrame::RegisterPanel()
{
    // The qualified name is needed, as this class's own RegisterPanel hides the base one, which
    // takes the factory.
    TCatalogPanel::RegisterPanel(
        [](QWidget* Owner, const QString& Section, const TModuleContext& Context) {
            return new TCatalogFrame(Owner, Section, Context);
        });
}
