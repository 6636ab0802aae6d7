/*
 * Runs the window for editing the reference lists, shown as a tree above a grid that both work on
 * the same data sets. The tree's top level is the in-memory ConstList; choosing a row there makes
 * SwitchList close the old list's data sets, open the new ones and rebuild the tree's levels,
 * while m_currentList remembers the list shown. Selecting a deeper node puts its data set into the
 * grid and decides which commands are available. Edit and insert commands just start the change on
 * a data set; AppManagerDataSetEvent then fills in defaults and passes the event on to the shared
 * application module.
 */
#include "client/catalog/UAppManager.h"

#include "client/data/UFAppDM.h"
#include "client/data/UServerError.h"
#include "client/shell/UActionDispatcher.h"
#include "client/shell/USystemDM.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetsContainer.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/MemoryDataSet.h"
#include "platform/db/PlainStatements.h"
#include "platform/db/Transaction.h"
#include "platform/grid/DBGrid.h"
#include "platform/grid/DataSetModel.h"
#include "platform/settings/PropStorage.h"
#include "platform/tree/DBTreeView.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ImageList.h"

#include <QAction>
#include <QDate>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <stdexcept>

using namespace Qt::StringLiterals;
using vorta::db::AbstractDataSet;
using vorta::db::DataSet;
using vorta::db::DataSetEvent;
using vorta::db::FieldType;
using vorta::tree::LabelTemplate;

namespace {


// A server data set of the module on the shared transactions, trimming its char fields.
DataSet* NewDataSet(TFAppDM* appDM, QObject* owner, const QString& name, const QString& select)
{
    // The owner deletes the set as a QObject child. Reading goes through TrRead and writing
    // through TrWrite; with a null appDM the set is built without a database or transactions.
    auto* ds = new DataSet(owner);
    ds->setName(name);
    ds->setSelectSql(select);
    ds->setTrimCharFields(true);
    if (appDM) {
        ds->setDatabase(appDM->FIBAppDB);
        ds->setTransaction(appDM->TrRead);
        ds->setUpdateTransaction(appDM->TrWrite);
    }
    return ds;
}

// Gives the data set the plain statements by key of its table (refresh only when asked).
void SetPlainStatements(DataSet* ds, const QString& table, const QStringList& keys,
                        const QStringList& columns, bool refresh)
{
    const vorta::db::PlainStatements statements = vorta::db::plainStatements(table, keys, columns);
    ds->setInsertSql(statements.insertSql);
    ds->setUpdateSql(statements.updateSql);
    ds->setDeleteSql(statements.deleteSql);
    // Customer is the one set below that passes false, so it gets no refresh statement here.
    if (refresh)
        ds->setRefreshSql(statements.refreshSql);
}

// A field the select did not return is skipped silently, so the labels do not depend on the table
// having every column.
void Label(AbstractDataSet& ds, const QString& field, const QString& label)
{
    if (vorta::db::Field* f = ds.findField(field))
        f->setLabel(label);
}

// Hides every field but the listed ones from the grid.
void ShowOnly(AbstractDataSet& ds, const QStringList& visible)
{
    // The flag is set both ways, so a listed field is also made visible again. Case is ignored, so
    // a list may spell a name differently from the database.
    for (vorta::db::Field* f : ds.fields())
        f->setVisible(visible.contains(f->name(), Qt::CaseInsensitive));
}

const QStringList kCurrencies{u"UAH"_s, u"USD"_s, u"EUR"_s, u"RUR"_s};

} // namespace

TAppManager::TAppManager(QWidget* Owner, const TModuleContext& ModuleContext)
    : TSlaveForm(Owner, ModuleContext)
{
    setObjectName(u"AppManager"_s);
    SetHelpContext(350);
    // The order matters: CreateActions hangs pop-up menus on the tree and the grid, and the height
    // setting reads and sizes TreeSplitter, so the controls must exist before both.
    CreateDataSets();
    CreateControls();
    CreateActions();
    CreateSettings();

    AppManTree->setLevels({{ConstList, LabelTemplate(u"text"_s), -1}});
    // -1 means no list yet. With 0 here, the SwitchList call below would take the first list for
    // the current one and return without building its levels.
    m_currentList = -1;
    // A missing System counts as a failure as well, and the test for it comes first so that the
    // call is never made through a null pointer.
    if (!Context().System || Context().System->OpenDataSet({ConstList, Depot}, true) != 0)
        InitFailed();
    AppManTree->reload();
    AppManTree->selectCurrent(0);
    // The direct call fills the tree before the constructor ends. If selecting the node has also
    // queued a switch, that one later finds the list already current and returns.
    SwitchList(ConstList->value(u"idkey"_s).toInt());
    AppManagerActionsUpdate();
}

TAppManager::~TAppManager()
{
    // Both steps need the splitter, the grid and the data sets alive. As QObject children they are
    // deleted after this body, in the base class destructors.
    SaveSlaveSettings();
    if (Context().System) {
        Context().System->CloseDataSet({ConstList, ExchangeList, Depot, CustomerL1, Customer,
                                        CommodityL0SQL, DiscountCustomer, ComodityL0Master,
                                        DiscountCategory, SupplyCategory, Exchange});
    }
}

void TAppManager::CreateDataSets()
{
    // One handler receives the events of the data sets that the loop at the end of this method
    // attaches. The handlers set on single data sets below deal with opening: rows, labels and
    // visible columns.
    AppManagerContainer = new vorta::db::DataSetsContainer(this);
    AppManagerContainer->setObjectName(u"AppManagerContainer"_s);
    AppManagerContainer->setHandler(
        [this](AbstractDataSet& ds, int event) { AppManagerDataSetEvent(ds, event); });

    ConstList = new vorta::db::MemoryDataSet(this);
    ConstList->setName(u"ConstList"_s);
    ConstList->addDataField(u"idkey"_s, FieldType::Integer);
    ConstList->addDataField(u"text"_s, FieldType::String, 50);
    ConstList->addDataField(u"imageindex"_s, FieldType::Integer);
    ConstList->setHandler(DataSetEvent::AfterOpen, [](AbstractDataSet& ds) {
        Label(ds, u"text"_s, u"Название справочника"_s);
        ShowOnly(ds, {u"text"_s});
    });
    ExchangeList = new vorta::db::MemoryDataSet(this);
    ExchangeList->setName(u"ExchangeList"_s);
    ExchangeList->addDataField(u"IDCurrency1"_s, FieldType::String, 20);
    ExchangeList->addDataField(u"IDCurrency2"_s, FieldType::String, 20);
    ExchangeList->setHandler(DataSetEvent::AfterOpen, [](AbstractDataSet& ds) {
        Label(ds, u"IDCurrency1"_s, u"Из валюты"_s);
        Label(ds, u"IDCurrency2"_s, u"В валюту"_s);
    });
    // Both in-memory tables are filled afresh each time they open.
    ConstList->setHandler(DataSetEvent::BeforeOpen, [this](AbstractDataSet&) {
        // The first value is the list number that ListDataSets, SwitchList and NewExecute branch
        // on, and the last is the picture drawn at tree level 0. Row 4, for example, opens
        // ExchangeList and Exchange and is drawn with picture 47. A changed number has to be
        // changed in those methods too.
        ConstList->setInitialRows({{0, u"Подразделения (склады)"_s, 46},
                                   {1, u"Клиенты"_s, 48},
                                   {2, u"Категории скидок"_s, 51},
                                   {3, u"Категории сроков поставки"_s, 52},
                                   {4, u"Курсы валют"_s, 47}});
    });
    ExchangeList->setHandler(DataSetEvent::BeforeOpen, [this](AbstractDataSet&) {
        // Four currencies give 4 x 4 = 16 rows, from UAH/UAH and UAH/USD to RUR/RUR. Each row is a
        // possible master row for Exchange.
        std::vector<std::vector<QVariant>> pairs;
        for (const QString& from : kCurrencies) {
            for (const QString& to : kCurrencies)
                pairs.push_back({from, to});
        }
        ExchangeList->setInitialRows(std::move(pairs));
    });

    Depot = NewDataSet(Context().AppDM, this, u"Depot"_s, u"Select * from depot order by text"_s);
    SetPlainStatements(Depot, u"DEPOT"_s, {u"IDKEY"_s}, {u"TEXT"_s, u"ISDEL"_s, u"DISCRIPTION"_s},
                       true);
    Depot->setGenerator(u"DEPOTGEN"_s);
    Depot->setHandler(DataSetEvent::AfterOpen, [](AbstractDataSet& ds) {
        Label(ds, u"TEXT"_s, u"Подразделение"_s);
        ShowOnly(ds, {u"TEXT"_s});
    });

    CustomerL1 = NewDataSet(Context().AppDM, this, u"CustomerL1"_s,
                            u"Select * from CustomerL1 order by text"_s);
    SetPlainStatements(CustomerL1, u"CUSTOMERL1"_s, {u"IDKEY"_s}, {u"TEXT"_s, u"DISCRIPTION"_s},
                       true);
    CustomerL1->setGenerator(u"CUSTOMERL1GEN"_s);
    CustomerL1->setHandler(DataSetEvent::AfterOpen, [](AbstractDataSet& ds) {
        Label(ds, u"TEXT"_s, u"Группа клиентов"_s);
        ShowOnly(ds, {u"TEXT"_s});
    });

    Customer = NewDataSet(Context().AppDM, this, u"Customer"_s,
                          u"Select * from Customer where IDCustomerL1=:IDKey order by text"_s);
    SetPlainStatements(Customer, u"CUSTOMER"_s, {u"IDKEY"_s},
                       {u"TEXT"_s, u"IDCUSTOMERL1"_s, u"CITY"_s, u"ADRES"_s, u"PHONE"_s, u"FAX"_s,
                        u"EMAIL"_s, u"BOSSNAME"_s, u"IDDISCOUNTCATEGORYCAL"_s, u"DISCRIPTION"_s,
                        u"CODE1"_s, u"CODE2"_s, u"CODE3"_s, u"AMOUNTLIMIT"_s},
                       false);
    Customer->setGenerator(u"CUSTOMERGEN"_s);
    // The master supplies :IDKey, so the set holds the customers of the current group: with the
    // group whose IDKEY is 7 current, those with IDCUSTOMERL1 = 7.
    Customer->setMaster(CustomerL1);
    Customer->setHandler(DataSetEvent::AfterOpen, [](AbstractDataSet& ds) {
        const QList<QPair<QString, QString>> labels{{u"TEXT"_s, u"Название клиента"_s},
                                                    {u"CITY"_s, u"Город"_s},
                                                    {u"ADRES"_s, u"Адрес"_s},
                                                    {u"PHONE"_s, u"Тел."_s},
                                                    {u"FAX"_s, u"Факс"_s},
                                                    {u"EMAIL"_s, u"E-MAIL"_s},
                                                    {u"BOSSNAME"_s, u"Руководитель"_s}};
        for (const auto& [f, l] : labels)
            Label(ds, f, l);
        ShowOnly(ds, {u"TEXT"_s, u"CITY"_s, u"ADRES"_s, u"PHONE"_s, u"FAX"_s, u"EMAIL"_s,
                      u"BOSSNAME"_s});
    });

    CommodityL0SQL = NewDataSet(Context().AppDM, this, u"CommodityL0SQL"_s,
                                u"Select * from commodityL0 where Isdel=0 order by text"_s);
    CommodityL0SQL->setReadOnly(true);
    CommodityL0SQL->setHandler(DataSetEvent::AfterOpen, [](AbstractDataSet& ds) {
        Label(ds, u"TEXT"_s, u"Раздел товаров"_s);
        ShowOnly(ds, {u"TEXT"_s});
    });

    // Lists every discount category of the current section, with the customer's discount where
    // there is one. The customer test stands in the join condition on purpose: in the where clause
    // it would drop the categories that have no discount row yet. For those, IDCustomer,
    // IDDiscountCategory and Discount come back null, which AppManagerDataSetEvent uses to choose
    // between insert and update. ?IDKey comes from the master; ?IDCustomer is set when a customer
    // node is selected.
    DiscountCustomer = NewDataSet(
        Context().AppDM, this, u"DiscountCustomer"_s,
        u"Select A.IDKey,A.Text,A.IDCommodityL0,B.IDCustomer,B.IDDiscountCategory,B.Discount "
        u"from DiscountCategory A left join DiscountCustomer B on A.IDKey=B.IDDiscountCategory "
        u"and B.IDCustomer=?IDCustomer where A.IDCommodityL0=?IDKey Order by A.Text"_s);
    DiscountCustomer->setMaster(CommodityL0SQL);
    // Exactly one of the two is enabled before each edit (see AppManagerDataSetEvent).
    DiscountCustomer->setUpdateSql(
        u"UPDATE DISCOUNTCUSTOMER SET IDCUSTOMER = ?IDCUSTOMER, IDDISCOUNTCATEGORY = "
        u"?IDDISCOUNTCATEGORY, DISCOUNT = ?DISCOUNT WHERE IDCUSTOMER = ?OLD_IDCUSTOMER and "
        u"IDDISCOUNTCATEGORY = ?OLD_IDDISCOUNTCATEGORY"_s);
    DiscountCustomer->setHandler(DataSetEvent::AfterOpen, [](AbstractDataSet& ds) {
        Label(ds, u"TEXT"_s, u"Название категории скидок"_s);
        Label(ds, u"DISCOUNT"_s, u"Скидка %"_s);
        if (vorta::db::Field* f = ds.findField(u"DISCOUNT"_s))
            f->setDisplayFormat(u"0.00"_s);
        ShowOnly(ds, {u"TEXT"_s, u"DISCOUNT"_s});
    });

    // Uses the same select as CommodityL0SQL but is a set of its own: this one is the master of
    // DiscountCategory in list 2, the other the master of DiscountCustomer in list 1, and each
    // keeps its own current row.
    ComodityL0Master = NewDataSet(Context().AppDM, this, u"ComodityL0Master"_s,
                                  u"Select * from commodityL0 where Isdel=0 order by text"_s);
    ComodityL0Master->setReadOnly(true);
    ComodityL0Master->setHandler(DataSetEvent::AfterOpen, [](AbstractDataSet& ds) {
        Label(ds, u"TEXT"_s, u"Раздел товаров"_s);
        ShowOnly(ds, {u"TEXT"_s});
    });

    DiscountCategory =
        NewDataSet(Context().AppDM, this, u"DiscountCategory"_s,
                   u"Select * from DiscountCategory where IDCommodityL0=?IDKey order by text"_s);
    SetPlainStatements(DiscountCategory, u"DISCOUNTCATEGORY"_s, {u"IDKEY"_s},
                       {u"IDCOMMODITYL0"_s, u"TEXT"_s, u"DISCRIPTION"_s}, true);
    DiscountCategory->setGenerator(u"DISCOUNTCATEGORYGEN"_s);
    DiscountCategory->setMaster(ComodityL0Master);
    DiscountCategory->setHandler(DataSetEvent::AfterOpen, [](AbstractDataSet& ds) {
        Label(ds, u"TEXT"_s, u"Название категории скидок"_s);
        ShowOnly(ds, {u"TEXT"_s});
    });

    SupplyCategory = NewDataSet(Context().AppDM, this, u"SupplyCategory"_s,
                                u"Select * from SupplyCategory order by text"_s);
    SetPlainStatements(SupplyCategory, u"SUPPLYCATEGORY"_s, {u"IDKEY"_s},
                       {u"TEXT"_s, u"STYLE1"_s, u"STYLE2"_s, u"STYLE3"_s, u"STYLE4"_s, u"COLOR"_s,
                        u"DISCRIPTION"_s},
                       true);
    // This set asks for its key as soon as a new record starts, so IDKEY is already filled while
    // the record is being edited. The other generators here keep the default mode.
    SupplyCategory->setGenerator(u"SUPPLYCATEGORYGEN"_s, u"IDKEY"_s,
                                 DataSet::GeneratorMode::OnNewRecord);
    SupplyCategory->setHandler(DataSetEvent::AfterOpen, [](AbstractDataSet& ds) {
        Label(ds, u"TEXT"_s, u"Название категории срока поставки"_s);
        ShowOnly(ds, {u"TEXT"_s});
    });

    // The newest rate comes first. Both parameters bear the names of the ExchangeList fields, so
    // the master's current pair selects the rates.
    Exchange = NewDataSet(Context().AppDM, this, u"Exchange"_s,
                          u"Select * from Exchange where idcurrency1=?idcurrency1 and "
                          u"idcurrency2=?idcurrency2 order by iddate Desc"_s);
    // The date is part of the key but may be changed in the record dialog, so it is written.
    SetPlainStatements(Exchange, u"EXCHANGE"_s, {u"IDDATE"_s, u"IDCURRENCY1"_s, u"IDCURRENCY2"_s},
                       {u"AMOUNT"_s, u"DISCRIPTION"_s}, true);
    // This must come after SetPlainStatements, which sets an update text of its own. The OLD_
    // parameters hold the values from before the edit: when the date is changed from 1 March to 2
    // March, the row is found by 1 March and 2 March is written. The two currencies identify the
    // row but are not changed.
    Exchange->setUpdateSql(u"update EXCHANGE set IDDATE = ?IDDATE, AMOUNT = ?AMOUNT, "
                           u"DISCRIPTION = ?DISCRIPTION where IDDATE = ?OLD_IDDATE and "
                           u"IDCURRENCY1 = ?OLD_IDCURRENCY1 and IDCURRENCY2 = ?OLD_IDCURRENCY2"_s);
    Exchange->setMaster(ExchangeList);
    Exchange->setHandler(DataSetEvent::AfterOpen, [](AbstractDataSet& ds) {
        Label(ds, u"IDDATE"_s, u"Дата"_s);
        Label(ds, u"IDCURRENCY1"_s, u"Из валюты"_s);
        Label(ds, u"IDCURRENCY2"_s, u"В валюту"_s);
        Label(ds, u"AMOUNT"_s, u"Курс"_s);
        if (vorta::db::Field* f = ds.findField(u"IDDATE"_s))
            f->setDisplayFormat(u"dd.mm.yyyy"_s);
        ShowOnly(ds, {u"IDDATE"_s, u"IDCURRENCY1"_s, u"IDCURRENCY2"_s, u"AMOUNT"_s});
    });

    // The destructor closes the same eleven sets from its own list, so a data set added here has
    // to be added there as well.
    for (AbstractDataSet* ds : std::initializer_list<AbstractDataSet*>{
             ConstList, ExchangeList, Depot, CustomerL1, Customer, CommodityL0SQL, DiscountCustomer,
             ComodityL0Master, DiscountCategory, SupplyCategory, Exchange}) {
        ds->setContainer(AppManagerContainer);
        // The commands follow the lists' state through the shell's dispatcher.
        TActionDispatcher::Instance()->Watch(ds);
    }
}

void TAppManager::CreateControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* band = new QHBoxLayout;
    PathImage = new QLabel(this);
    PathImage->setObjectName(u"PathImage"_s);
    band->addWidget(PathImage);
    band->addWidget(new QLabel(u"Элемент"_s, this));
    ManegerPath = new QLineEdit(this);
    ManegerPath->setObjectName(u"ManegerPath"_s);
    ManegerPath->setReadOnly(true);
    band->addWidget(ManegerPath, 1);
    layout->addLayout(band);

    TreeSplitter = new QSplitter(Qt::Vertical, this);
    TreeSplitter->setObjectName(u"TreeSplitter"_s);
    AppManTree = new vorta::tree::DBTreeView(TreeSplitter);
    AppManTree->setObjectName(u"AppManTree"_s);
    AppManTree->setHeaderHidden(true);
    // Level 0 is drawn with each list's own picture.
    AppManTree->setImageHook([](int level, const AbstractDataSet& ds, int row) {
        // Below level 0 the hook gives no picture (-1); the picture numbers for those levels are
        // in the list that SwitchList builds.
        return level == 0 ? ds.value(row, ds.fieldIndex(u"imageindex"_s)).toInt() : -1;
    });
    // Two filters are needed because a scroll area receives mouse events on its viewport but key
    // presses on the view itself; eventFilter checks for each of them separately.
    AppManTree->viewport()->installEventFilter(this);
    AppManTree->installEventFilter(this);
    connect(AppManTree, &vorta::tree::DBTreeView::nodeSelected, this,
            &TAppManager::AppManTreeNodeSelected);

    AppManGrid = new vorta::grid::DBGrid(TreeSplitter);
    AppManGrid->setObjectName(u"AppManGrid"_s);
    AppManGrid->setToolTip(u"Значения"_s);
    AppManGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    AppManGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    AppManGridModel = new vorta::grid::DataSetModel(nullptr, AppManGrid);
    AppManGrid->setModel(AppManGridModel);
    // Supply categories draw their cells in their own colour and font style.
    AppManGrid->setCellParamsHook([this](const QModelIndex& index, const vorta::grid::GridColumn&,
                                         vorta::grid::CellParams& p) {
        AbstractDataSet* ds = AppManGridModel->dataSet();
        // The hook serves whatever list the grid shows; a set without a Color field keeps the
        // grid's usual look.
        if (!ds || !ds->isOpen() || ds->fieldIndex(u"Color"_s) < 0)
            return;
        const bool focused = AppManGrid->hasFocus() && AppManGrid->currentIndex() == index;
        // Selected and focused cells are left alone, so that the selection colours are not painted
        // over by the category's own.
        if (focused || AppManGrid->selectionModel()->isSelected(index))
            return;
        const int row = index.row();
        auto flag = [&](const QString& f) {
            return ds->value(row, ds->fieldIndex(f)).toInt() == 1;
        };
        p.font.setBold(flag(u"Style1"_s));
        p.font.setItalic(flag(u"Style2"_s));
        p.font.setUnderline(flag(u"Style3"_s));
        const QVariant color = ds->value(row, ds->fieldIndex(u"Color"_s));
        if (!color.isNull()) {
            // Red is in the lowest byte, then green, then blue. So 255 is pure red, 16711680 pure
            // blue and 16777215 white. The value 128 gives (128, 0, 0), whose lightness is about
            // 0.25, so its text turns white; pure red, at 0.5, keeps the normal text colour.
            const qlonglong v = color.toLongLong();
            p.background = QColor(int(v & 0xff), int((v >> 8) & 0xff), int((v >> 16) & 0xff));
            // Text stays readable on a dark cell colour.
            if (p.background.lightnessF() < 0.45)
                p.foreground = Qt::white;
        }
    });
    // The tree has to be pane 0 and the grid pane 1: the stretch factors, the splitterMoved
    // handler and ApplyGridHeight address them by these indexes.
    TreeSplitter->addWidget(AppManTree);
    TreeSplitter->addWidget(AppManGrid);
    // The grid keeps its height when the window is resized; the tree takes what is left.
    TreeSplitter->setStretchFactor(0, 1);
    TreeSplitter->setStretchFactor(1, 0);
    // The height kept is the one the user gave by dragging, not whatever a layout pass left.
    TreeSplitter->installEventFilter(this);
    // setSizes does not emit splitterMoved, so a height that ApplyGridHeight had to reduce does
    // not replace the one the user chose.
    connect(TreeSplitter, &QSplitter::splitterMoved, this,
            [this] { m_gridHeight = TreeSplitter->sizes().value(1); });
    layout->addWidget(TreeSplitter, 1);
}

void TAppManager::CreateActions()
{
    auto make = [this](const QString& name, const QString& caption, const QString& hint, int image,
                       const QKeySequence& key = {}) {
        auto* a = new QAction(vorta::widgets::ImageList::icon(image), caption, this);
        // The object name is also the first part of the setting names in CreateSettings, such as
        // "Delete.ShortCut"; renaming an action here means changing it there too.
        a->setObjectName(name);
        a->setToolTip(hint);
        a->setStatusTip(hint);
        a->setShortcut(key);
        // The key works while the focus is in this window or one of its children, so F4 and F8 do
        // not act from elsewhere. This context needs the action to be added to the widget, which
        // the next line does.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
        return a;
    };
    Edit = make(u"Edit"_s, u"Правка"_s, u"Правка элемента"_s, 6, QKeySequence(Qt::Key_F4));
    Delete = make(u"Delete"_s, u"Удалить"_s, u"Удалить элемент"_s, 9, QKeySequence(Qt::Key_F8));
    NewDepot = make(u"NewDepot"_s, u"Подразделение"_s, u"Создать новое полразделение"_s, 46);
    NewCustomerL1 =
        make(u"NewCustomerL1"_s, u"Группа клиентов"_s, u"Создать группу клиентов"_s, 32);
    NewCustomer = make(u"NewCustomer"_s, u"Клиент"_s, u"Создать клиента"_s, 48);
    NewDiscountCategory =
        make(u"NewDiscountCategory"_s, u"Категория скидок"_s, u"Создать категорию скидок"_s, 51);
    NewSupplyCategory = make(u"NewSupplyCategory"_s, u"Категория сроков поставки"_s,
                             u"Создать категорию сроков поставки"_s, 52);
    NewExchange = make(u"NewExchange"_s, u"Курс валют"_s, u"Создать курс валют"_s, 17);
    // Picture 17 is the write-off's waste bin: a new rate gets the currency list's picture.
    NewExchange->setIcon(QIcon::fromTheme(u"view-currency-list"_s, NewExchange->icon()));
    connect(Edit, &QAction::triggered, this, &TAppManager::EditExecute);
    connect(Delete, &QAction::triggered, this, &TAppManager::DeleteExecute);
    const QList<QAction*> news{NewDepot,          NewCustomerL1, NewCustomer, NewDiscountCategory,
                               NewSupplyCategory, NewExchange};
    // The action itself is passed on because the list number alone does not tell a new customer
    // from a new customer group.
    for (QAction* a : news)
        connect(a, &QAction::triggered, this, [this, a] { NewExecute(a); });

    // The module tool bar: "Создать" with the six new kinds, Edit, Delete, the navigator.
    NewButton = AddNewButton(news, u"Создать элемент"_s, true);
    SlaveToolBar->addAction(Edit);
    SlaveToolBar->addAction(Delete);
    // The shared "Печать": the reports bound to this window.
    if (Context().System)
        SlaveToolBar->addAction(Context().System->Print);
    SlaveToolBar->addSeparator();
    // One navigator button: its object name, caption and theme icon, and the data set method it
    // calls. The button gets its data set at the click, not here.
    struct Nav
    {
        const char16_t* Name;
        const char16_t* Caption;
        const char16_t* Icon;
        void (AbstractDataSet::*Move)();
    };
    const QList<Nav> navs{
        {u"NavFirst", u"Первая запись", u"go-first", &AbstractDataSet::first},
        {u"NavPrior", u"Предыдущая запись", u"go-previous", &AbstractDataSet::prior},
        {u"NavNext", u"Следующая запись", u"go-next", &AbstractDataSet::next},
        {u"NavLast", u"Последняя запись", u"go-last", &AbstractDataSet::last},
        {u"NavRefresh", u"Обновить", u"view-refresh", &AbstractDataSet::refresh}};
    for (const Nav& n : navs) {
        QAction* a = make(QString::fromUtf16(n.Name), QString::fromUtf16(n.Caption),
                          QString::fromUtf16(n.Caption), 39);
        // The picture that make has just set is the fallback when the desktop theme has no icon of
        // this name.
        a->setIcon(QIcon::fromTheme(QString::fromUtf16(n.Icon), a->icon()));
        // The method pointer is copied because navs is gone once this method returns, while the
        // click handler lives on with its action.
        const auto move = n.Move;
        connect(a, &QAction::triggered, this, [this, move] {
            // The data set is looked up at each click, so the same five buttons serve whichever
            // node is selected. On a top-level node there is none and the click does nothing.
            AbstractDataSet* ds = SelectedDataSet();
            if (ds && ds->isOpen())
                RunGuarded([ds, move] { (ds->*move)(); });
        });
        NavActions << a;
        SlaveToolBar->addAction(a);
    }

    // The edit menu and the pop-up menus of the tree and the grid.
    QList<QAction*> menuActions = news;
    // A null entry stands for a separator; both loops over this list have to test for it before
    // using the action.
    menuActions << nullptr << Edit << Delete;
    for (QAction* a : std::as_const(menuActions)) {
        if (a)
            EditMenu->addAction(a);
        else
            EditMenu->addSeparator();
    }
    // The shared grid commands work on the focused grid: selection, clipboard, export.
    QList<QAction*> gridActions;
    // Without System the list stays empty, and the edit menu then gets no separator for it either.
    if (Context().System)
        gridActions = {Context().System->GridSelectAll, Context().System->GridCopy,
                       Context().System->GridSaveSelection};
    if (!gridActions.isEmpty()) {
        EditMenu->addSeparator();
        EditMenu->addActions(gridActions);
    }
    // Each view owns its own menu, though the actions in it are shared. That way enabling or
    // hiding an action once changes it in the tool bar, the edit menu and both pop-ups.
    for (QWidget* w : {static_cast<QWidget*>(AppManTree), static_cast<QWidget*>(AppManGrid)}) {
        auto* popup = new QMenu(w);
        popup->setObjectName(w->objectName() + u"Popup"_s);
        for (QAction* a : std::as_const(menuActions)) {
            if (a)
                popup->addAction(a);
            else
                popup->addSeparator();
        }
        if (Context().System) {
            if (w == AppManGrid) {
                popup->addSeparator();
                popup->addActions(gridActions);
            }
            popup->addSeparator();
            popup->addAction(Context().System->Print);
            popup->addAction(Context().System->Find);
            popup->addAction(Context().System->RefreshAllDataSet);
        }
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        // With the pop-up as the context object, the connection ends when the menu is deleted, so
        // the lambda cannot use a dead pointer.
        connect(w, &QWidget::customContextMenuRequested, popup,
                [w, popup](const QPoint& pos) { popup->popup(w->mapToGlobal(pos)); });
    }
}

void TAppManager::CreateSettings()
{
    SlavePropStorage->setSection(u"Менеджер констант"_s);
    SlavePropStorage->setStoredProps({u"Delete.ShortCut"_s, u"Edit.ShortCut"_s,
                                      u"NewCustomer.ShortCut"_s, u"NewCustomerL1.ShortCut"_s,
                                      u"NewDepot.ShortCut"_s, u"NewDiscountCategory.ShortCut"_s,
                                      u"NewExchange.ShortCut"_s, u"NewSupplyCategory.ShortCut"_s});
    SlavePropStorage->addCustomProp(
        u"AppManGrid.Height"_s,
        [this] {
            // Until a height has been dragged or restored, the grid's present height is what gets
            // saved.
            return QString::number(m_gridHeight > 0 ? m_gridHeight
                                                    : TreeSplitter->sizes().value(1));
        },
        [this](const QString& text) {
            bool ok = false;
            // Text that is not a whole number above zero is ignored: "220" sets the height to 220,
            // while "abc" or "0" leaves it as it was.
            const int height = text.trimmed().toInt(&ok);
            if (!ok || height <= 0)
                return;
            // The splitter has its final size only once the window is laid out in the main
            // window; a height applied before would be scaled with the splitter's first size
            // and grow on every start.
            m_gridHeight = height;
            // For a splitter that is not visible yet the height is just remembered; the resize
            // that comes with its layout makes eventFilter apply it.
            if (TreeSplitter->isVisible())
                ApplyGridHeight();
        });
}

// Gives the grid the chosen height as far as the two panes allow. m_gridHeight itself stays
// unchanged, so a grid squeezed in a small window gets its height back when the window grows.
void TAppManager::ApplyGridHeight()
{
    if (m_gridHeight <= 0)
        return;
    const QList<int> sizes = TreeSplitter->sizes();
    // With 500 pixels in total and 450 wanted, the grid gets 420 and the tree 80. With a total of
    // 60 the upper limit would be -20; the inner max raises it to 1, which keeps the clamp's
    // bounds in order.
    const int total = sizes.value(0) + sizes.value(1);
    // The tree keeps at least a few rows.
    const int grid = std::clamp(m_gridHeight, 1, std::max(1, total - 80));
    TreeSplitter->setSizes({total - grid, grid});
}

// The :: in the body is needed: inside the class this method's name hides the free function that
// does the work.
void TAppManager::RunGuarded(const std::function<void()>& Body)
{
    ::RunGuarded(Body, this);
}

// Gives the server and in-memory sets a list needs, masters ahead of their details. A number
// without a list, such as the initial -1, gives an empty result, so the first switch has nothing
// to close.
QList<AbstractDataSet*> TAppManager::ListDataSets(int List) const
{
    switch (List) {
    case 0:
        return {Depot};
    case 1:
        return {CustomerL1, Customer, CommodityL0SQL, DiscountCustomer};
    case 2:
        return {ComodityL0Master, DiscountCategory};
    case 3:
        return {SupplyCategory};
    case 4:
        return {ExchangeList, Exchange};
    default:
        return {};
    }
}

void TAppManager::SwitchList(int List)
{
    if (List == m_currentList || !Context().System)
        return;
    // Rebuilding the levels can move the tree's current node; while this flag is set,
    // AppManTreeNodeSelected ignores such changes and does not act on a half-built tree.
    m_switching = true;
    // The grid lets go of its data set while that set is still open, and its column layout is
    // saved on the way. Closing the sets first would leave the grid on a closed one.
    ShowGridOf(nullptr);
    Context().System->CloseDataSet(ListDataSets(m_currentList));
    m_currentList = List;
    Context().System->OpenDataSet(ListDataSets(List), true);
    using Level = vorta::tree::DBTreeView::Level;
    // ConstList stays level 0 in every list, so the other lists can always be reached from the
    // tree; the cases below add the levels under it.
    QList<Level> levels{{ConstList, LabelTemplate(u"text"_s), -1}};
    switch (List) {
    case 0:
        levels << Level{Depot, LabelTemplate(u"TEXT"_s), 46};
        break;
    case 1:
        // The order of levels is relied on elsewhere: group 1, customer 2, section 3, discount 4,
        // and AppManTreeNodeSelected takes level 2 of this list for a customer. In the longer
        // template the quoted names stand for field values and the rest, such as the % sign, is
        // plain text.
        levels << Level{CustomerL1, LabelTemplate(u"TEXT"_s), 32}
               << Level{Customer, LabelTemplate(u"TEXT"_s), 48}
               << Level{CommodityL0SQL, LabelTemplate(u"TEXT"_s), 33}
               << Level{DiscountCustomer, LabelTemplate(u"\"TEXT\" \"DISCOUNT\"%"_s), 51};
        break;
    case 2:
        levels << Level{ComodityL0Master, LabelTemplate(u"TEXT"_s), 33}
               << Level{DiscountCategory, LabelTemplate(u"TEXT"_s), 51};
        break;
    case 3:
        levels << Level{SupplyCategory, LabelTemplate(u"TEXT"_s), 52};
        break;
    case 4:
        levels << Level{ExchangeList, LabelTemplate(u"\"IDCurrency1\" -> \"IDCurrency2\""_s), 32}
               << Level{Exchange, LabelTemplate(u"Дата \"IDDate\" Курс - \"Amount\""_s), 47};
        break;
    default:
        break;
    }
    // A new list starts from a folded tree: no node of the old list's levels opens again.
    AppManTree->collapseAll();
    AppManTree->setLevels(levels);
    AppManTree->selectCurrent(0);
    // The flag has to be cleared before the explicit AppManTreeNodeSelected call at the end, which
    // would otherwise return at once and leave the path, the grid and the commands out of date.
    m_switching = false;
    // The chosen list opens at once.
    if (AppManTree->currentIndex().isValid())
        AppManTree->expand(AppManTree->currentIndex());
    AppManTreeNodeSelected(AppManTree->currentLevel());
}

// Opens a list from code, by its number in ConstList. The current row is moved first so that the
// tree and ConstList agree with the list being switched to; with ConstList closed nothing happens.
void TAppManager::LocateListKind(int Key)
{
    if (!ConstList->isOpen())
        return;
    ConstList->locate(u"idkey"_s, Key);
    AppManTree->selectCurrent(0);
    // Already on that row: the switch still happens.
    SwitchList(Key);
}

// Brings the path, the picture, the grid and the commands in line with the selected node. A
// top-level node of another list does none of this at once: it queues SwitchList, which calls this
// method again when the new tree is ready.
void TAppManager::AppManTreeNodeSelected(int Level)
{
    if (m_switching || Level < 0)
        return;
    if (Level == 0) {
        const int list = ConstList->value(u"idkey"_s).toInt();
        if (list != m_currentList) {
            // The tree is rebuilt for the new list; that cannot happen inside the tree's own
            // change of the current node, so it follows right after it.
            QMetaObject::invokeMethod(
                this,
                [this, list] {
                    // The selection may have moved on before the queued call runs. Going quickly
                    // from list 0 over 1 to 2 queues two calls; the first finds 2 in ConstList
                    // instead of 1 and does nothing, so just the last choice is opened.
                    if (ConstList->isOpen() && ConstList->value(u"idkey"_s).toInt() == list)
                        SwitchList(list);
                },
                Qt::QueuedConnection);
            return;
        }
    }
    const QModelIndex node = AppManTree->currentIndex();
    ManegerPath->setText(TSystemDM::FullPath(node));
    const int image = AppManTree->currentImage();
    PathImage->setPixmap(image >= 0 ? vorta::widgets::ImageList::icon(image).pixmap(16, 16)
                                    : QPixmap());
    // A top-level node shows an empty grid, since ConstList is there for navigation and not for
    // editing.
    ShowGridOf(AppManTree->currentLevel() > 0 ? AppManTree->currentDataSet() : nullptr);
    // The discounts under a customer are read for the customer last selected.
    if (m_currentList == 1 && AppManTree->currentLevel() == 2 && Context().System) {
        // The master CommodityL0SQL supplies the section's key but not the customer's. The
        // parameter has to be set before the refresh, or the rows of the previously selected
        // customer would be read again.
        DiscountCustomer->setParam(u"IDCustomer"_s, Customer->value(u"IDKey"_s));
        Context().System->RefreshDataSet({DiscountCustomer});
    }
    AppManagerActionsUpdate();
}

// Puts a data set into the grid, or empties the grid for null. Moving between nodes of the same
// set returns early, so the columns are not rebuilt and keep their widths.
void TAppManager::ShowGridOf(AbstractDataSet* DataSet)
{
    if (AppManGridModel->dataSet() == DataSet)
        return;
    // Each list keeps its own column layout: the one shown goes back into the settings before
    // the grid shows the next list's.
    vorta::settings::IniFile* file = SlavePropStorage->iniFile();
    const QString section = SlavePropStorage->section();
    // This must run before the model changes: the layout name and the columns still belong to the
    // old data set here. A grid without columns is not saved, so an empty layout does not replace
    // a stored one.
    if (file && AppManGridModel->dataSet() && AppManGrid->columnCount() > 0)
        AppManGrid->saveLayout(*file, section);
    AppManGridModel->setDataSet(DataSet);
    QList<vorta::grid::GridColumn> columns;
    if (DataSet) {
        // Visibility and labels come from the AfterOpen handlers in CreateDataSets, so the set
        // should have been opened before it is shown.
        for (vorta::db::Field* f : DataSet->fields()) {
            if (f->isVisible())
                columns << vorta::grid::GridColumn(f->name(), f->label());
        }
    }
    AppManGrid->setColumns(columns);
    if (!DataSet)
        return;
    // The name keeps the layouts apart, for example "AppManGrid.Depot" and "AppManGrid.Customer".
    // It has to be set before restoring, and the columns must be in place by then.
    AppManGrid->setLayoutName(AppManGrid->objectName() + u'.' + DataSet->name());
    if (file)
        AppManGrid->restoreLayout(*file, section);
    // Titles sort the list by a click, as in every module grid.
    if (Context().System)
        Context().System->SetGridTitle({AppManGrid});
}

// Null means that no node, or a top-level one, is selected. The commands rely on this to leave
// ConstList itself alone.
AbstractDataSet* TAppManager::SelectedDataSet() const
{
    if (!AppManTree->currentIndex().isValid() || AppManTree->currentLevel() <= 0)
        return nullptr;
    return AppManTree->currentDataSet();
}

// A node can be edited when its set is a DataSet for which the application module gives an index
// of 0 or more. With nothing selected the cast gets null and returns null, so the answer is false.
bool TAppManager::IsEditableNode() const
{
    auto* ds = qobject_cast<DataSet*>(SelectedDataSet());
    return ds && Context().AppDM && Context().AppDM->GetDataSetIndex(ds) >= 0;
}

void TAppManager::AppManagerActionsUpdate()
{
    const bool node = AppManTree->currentIndex().isValid();
    Edit->setEnabled(IsEditableNode());
    // A DiscountCustomer row is really a discount category, present even without a discount, and
    // the set has no delete statement; its rows can be edited but not deleted.
    Delete->setEnabled(IsEditableNode() && SelectedDataSet() != DiscountCustomer);
    NewDepot->setVisible(node && m_currentList == 0);
    NewCustomerL1->setVisible(node && m_currentList == 1);
    // The list number need not be tested: SwitchList keeps CustomerL1 open in list 1 alone. A
    // current group with a key is required because a new customer takes that key as its
    // IDCustomerL1.
    NewCustomer->setVisible(node && CustomerL1->isOpen() && CustomerL1->currentRow() >= 0 &&
                            !CustomerL1->value(u"IDKey"_s).isNull());
    NewDiscountCategory->setVisible(node && m_currentList == 2 && ComodityL0Master->isOpen() &&
                                    ComodityL0Master->currentRow() >= 0 &&
                                    !ComodityL0Master->value(u"IDKey"_s).isNull());
    NewSupplyCategory->setVisible(node && m_currentList == 3);
    NewExchange->setVisible(node && m_currentList == 4);
    // "Создать" offers what the current list can create, and is off when that is nothing.
    bool canCreate = false;
    // Visibility is also what NewExecute checks, so the button and the commands behind it go by
    // the same conditions.
    for (const QAction* a : NewButton->menu()->actions())
        canCreate = canCreate || a->isVisible();
    NewButton->setEnabled(canCreate);
    AbstractDataSet* ds = SelectedDataSet();
    for (QAction* a : std::as_const(NavActions))
        a->setEnabled(ds && ds->isOpen());
}

void TAppManager::UpdateActions()
{
    AppManagerActionsUpdate();
}

void TAppManager::EditExecute()
{
    // A shortcut can arrive before the next regular update, so the state is worked out afresh
    // before it is tested. After that test the selected data set cannot be null.
    AppManagerActionsUpdate();
    if (!Edit->isEnabled())
        return;
    AbstractDataSet* ds = SelectedDataSet();
    if (ds->currentRow() < 0)
        return;
    // This just starts the edit. The AfterEdit event then reaches AppManagerDataSetEvent, which
    // prepares the record and hands it to the application module.
    RunGuarded([ds] { ds->edit(); });
    AppManTree->setFocus();
}

void TAppManager::DeleteExecute()
{
    AppManagerActionsUpdate();
    if (!Delete->isEnabled() || !Context().AppDM)
        return;
    // The cast cannot fail here: Delete is enabled only if IsEditableNode has passed the same cast
    // on the same selection.
    auto* ds = qobject_cast<DataSet*>(SelectedDataSet());
    if (ds->currentRow() < 0)
        return;
    Context().AppDM->DeleteRecordDlg(ds);
}

// Starts a new record in the set that belongs to the current list, whatever node is selected. Its
// default values are filled in by the OnNewRecord branch of AppManagerDataSetEvent.
void TAppManager::NewExecute(QAction* Action)
{
    AppManagerActionsUpdate();
    if (!Action->isVisible())
        return;
    DataSet* target = nullptr;
    switch (m_currentList) {
    case 0:
        target = Depot;
        break;
    case 1:
        // List 1 is the one list with two commands for new records, so the action decides here.
        target = Action == NewCustomer ? Customer : CustomerL1;
        break;
    case 2:
        target = DiscountCategory;
        break;
    case 3:
        target = SupplyCategory;
        break;
    case 4:
        target = Exchange;
        break;
    default:
        return;
    }
    if (!target->isOpen())
        return;
    RunGuarded([target] { target->insert(); });
    AppManTree->setFocus();
}

// Receives the events of all attached data sets and tells them apart by address. It fills new
// records, chooses the statement for a customer's discount and passes inserts and edits on to the
// application module.
void TAppManager::AppManagerDataSetEvent(AbstractDataSet& DataSet, int Event)
{
    const auto event = DataSetEvent(Event);
    // The path shows the selected node's text as saved, not as it was when it was selected.
    if ((event == DataSetEvent::AfterPost || event == DataSetEvent::AfterRefresh)
        && &DataSet == SelectedDataSet()) {
        // The call is queued so that the text is read after the present event has been handled,
        // and the node is looked up again at that moment.
        QMetaObject::invokeMethod(
            this, [this] { ManegerPath->setText(TSystemDM::FullPath(AppManTree->currentIndex())); },
            Qt::QueuedConnection);
    }
    if (event == DataSetEvent::OnNewRecord) {
        if (&DataSet == Customer) {
            // The new record is tied to the current master row. Without this key it would not
            // match the select of Customer, which filters on IDCustomerL1; the same holds for the
            // section of a new discount category.
            Customer->setValue(u"IDCustomerL1"_s, CustomerL1->value(u"IDKey"_s));
            Customer->setValue(u"AmountLimit"_s, 0);
        } else if (&DataSet == DiscountCategory) {
            DiscountCategory->setValue(u"IDCOMMODITYL0"_s, ComodityL0Master->value(u"IDKey"_s));
        } else if (&DataSet == SupplyCategory) {
            for (const QString& f : {u"Style1"_s, u"Style2"_s, u"Style3"_s})
                SupplyCategory->setValue(f, 0);
            // 16777215 is white, all three colour bytes being 255. With the three style flags at
            // 0, a new category is drawn as plain text on white.
            SupplyCategory->setValue(u"Color"_s, 16777215);
        } else if (&DataSet == Exchange) {
            // The pair comes from the current ExchangeList row, the same row the shown rates are
            // selected by, so the new rate appears among them. It starts with today's date and a
            // rate of 1, both of which can be changed.
            Exchange->setValue(u"IDCurrency1"_s, ExchangeList->value(u"IDCurrency1"_s));
            Exchange->setValue(u"IDCurrency2"_s, ExchangeList->value(u"IDCurrency2"_s));
            Exchange->setValue(u"IDDate"_s, QDate::currentDate());
            Exchange->setValue(u"Amount"_s, 1);
        }
        return;
    }
    if (event == DataSetEvent::AfterEdit && &DataSet == DiscountCustomer) {
        // A customer without a discount row for this category gets one on the first post.
        if (DiscountCustomer->value(u"IDCustomer"_s).isNull()) {
            // The row exists in the join's result, so posting the edit uses the update statement
            // even though the table has no row for it. An insert is therefore put in its place.
            DiscountCustomer->setUpdateSql(
                u"INSERT INTO DISCOUNTCUSTOMER( IDCUSTOMER, IDDISCOUNTCATEGORY, DISCOUNT ) "
                u"VALUES( ?IDCUSTOMER, ?IDDISCOUNTCATEGORY, ?DISCOUNT )"_s);
            // IDKey of the joined row is the category's key. Together with the customer's key it
            // fills the two columns that the left join returned as null.
            DiscountCustomer->setValue(u"IDDiscountCategory"_s,
                                       DiscountCustomer->value(u"IDKey"_s));
            DiscountCustomer->setValue(u"IDCUSTOMER"_s, Customer->value(u"IDKey"_s));
            DiscountCustomer->setValue(u"Discount"_s, 0);
        } else {
            // The previous edit may have left the insert text in place, so the update is set again
            // each time instead of being taken for granted.
            DiscountCustomer->setUpdateSql(
                u"UPDATE DISCOUNTCUSTOMER SET IDCUSTOMER = ?IDCUSTOMER, IDDISCOUNTCATEGORY = "
                u"?IDDISCOUNTCATEGORY, DISCOUNT = ?DISCOUNT WHERE IDCUSTOMER = ?OLD_IDCUSTOMER "
                u"and IDDISCOUNTCATEGORY = ?OLD_IDDISCOUNTCATEGORY"_s);
        }
    }
    // This comes after the branch above, so that the statement and the filled-in keys are ready
    // before the application module takes over the record.
    if ((event == DataSetEvent::AfterInsert || event == DataSetEvent::AfterEdit) &&
        Context().AppDM) {
        if (auto* ds = qobject_cast<vorta::db::DataSet*>(&DataSet))
            Context().AppDM->CommonAppDataSetEvent(ds, Event);
    }
}

bool TAppManager::eventFilter(QObject* Watched, QEvent* Event)
{
    // Only the selected node may be expanded: a click on another node's branch mark, or the
    // expand-all key, is refused.
    if (Watched == AppManTree->viewport() && (Event->type() == QEvent::MouseButtonPress ||
                                              Event->type() == QEvent::MouseButtonDblClick)) {
        auto* me = static_cast<QMouseEvent*>(Event);
        const QModelIndex index = AppManTree->indexAt(me->position().toPoint());
        // An item's visualRect begins after its indentation, so a smaller x lies in the branch
        // area. Clicks on the text pass through and select the node, and an expanded node can
        // still be folded by its mark.
        if (index.isValid() && index != AppManTree->currentIndex() &&
            !AppManTree->isExpanded(index) &&
            me->position().x() < AppManTree->visualRect(index).x())
            return true;
    }
    // Every layout pass of the splitter ends with the grid at the height the user chose; the
    // splitter distributes its new size first, so the height follows right after.
    if (Watched == TreeSplitter && Event->type() == QEvent::Resize && m_gridHeight > 0)
        QMetaObject::invokeMethod(this, &TAppManager::ApplyGridHeight, Qt::QueuedConnection);
    // QTreeView expands everything below the current node on the asterisk key, so the key press is
    // swallowed here before the tree sees it.
    if (Watched == AppManTree && Event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(Event)->key() == Qt::Key_Asterisk)
        return true;
    // The splitter's resize comes through here too: it is not swallowed, since the splitter has to
    // lay out its panes before the queued height is applied.
    return TSlaveForm::eventFilter(Watched, Event);
}
