/*
 * Edits the lines of one warehouse document below a catalogue panel, taking SQL, columns and names
 * that differ between kinds from m_kind. The base constructor builds datasets, widgets, actions
 * and settings; the kind's constructor then calls OpenDocument, which reads header, lines and
 * catalogue. Commands act on Dealership, whose events return through DealershipDataSetEvent, where
 * defaults are filled in, values checked and LockTrans ended. ToolButton7 holds the editing mode:
 * in grid mode the form commits or rolls back itself, in form mode the record dialog saves.
 * m_walking makes a bulk command act like grid mode without a refresh per line.
 */
#include "client/warehouse/UFormDealerShip.h"

#include "client/data/UDataSetGroup.h"
#include "client/data/UFAppDM.h"
#include "client/data/UServerError.h"
#include "client/shell/UActionDispatcher.h"
#include "client/shell/UCatalogPanel.h"
#include "client/shell/USystemDM.h"
#include "client/warehouse/UFormDealerShipKinds.h"
#include "platform/db/Abort.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetsContainer.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/PlainStatements.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/grid/DBGrid.h"
#include "platform/grid/DataSetModel.h"
#include "platform/settings/PropStorage.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ImageList.h"

#include <QAction>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMenu>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;
using vorta::db::AbstractDataSet;
using vorta::db::DataSet;
using vorta::db::DataSetEvent;

namespace {

QStringList Names(const std::vector<const char16_t*>& List)
{
    QStringList names;
    for (const char16_t* n : List)
        names << QString::fromUtf16(n);
    return names;
}

// The grid width of a lines column: names wide, codes and marks narrow.
int ColumnWidth(const QString& Field)
{
    // Upper-casing makes the spelling in the kind tables irrelevant. The result is the lower bound
    // in CreateControls, so it must not exceed the 240 used there: std::clamp is undefined when
    // its lower limit is above the upper one.
    const QString f = Field.toUpper();
    if (f == u"TEXTCOMMODITYDETAILS"_s)
        return 220;
    if (f == u"PROPERTYTEXT"_s || f == u"DISCRIPTION"_s)
        return 130;
    if (f.startsWith(u"IDCOLOR"_s) || f == u"BACKLOG"_s)
        return 75;
    return 80;
}

// Prices and quantities a line may never hold below zero.
const QStringList kNonNegative{u"QUANTITY"_s,   u"PRICEORIGINAL"_s, u"PRICECOST"_s,
                               u"PRICEOWNER"_s, u"PRICESALE"_s,     u"PRICEPLANE"_s};

} // namespace

// The order of the Create calls matters: the grid model needs Dealership, the actions need
// CatalogFrame1 and GridDealership, and the settings read ToolButton7 and Splitter. OpenDocument
// is left to the kind's constructor because it calls ConfigureCatalogue, a pure virtual that
// cannot reach the kind while this base is being built.
TFormDealerShip::TFormDealerShip(QWidget* Owner, const TModuleParams& Params,
                                 const TModuleContext& ModuleContext, int Kind)
    : TSlaveForm(Owner, ModuleContext), m_kind(DealerShipKind(Kind)), m_params(Params)
{
    setObjectName(QString::fromUtf16(m_kind.ClassName).mid(1));
    SetHelpContext(m_kind.HelpContext);
    SetDocumentKey(Params.Key);
    CreateDataSets();
    CreateControls();
    CreateActions();
    CreateSettings();
}

// Runs also when an exception from OpenDocument ends a kind's constructor, since this base is
// complete by then. Settings are saved first, while the widgets they are read from still exist;
// then the datasets are closed, and an open write transaction is ended last.
TFormDealerShip::~TFormDealerShip()
{
    if (CatalogFrame1)
        CatalogFrame1->SavePanelSettings();
    SaveSlaveSettings();
    if (Context().System) {
        QList<AbstractDataSet*> all{Dealership, Invoice};
        if (CatalogFrame1)
            all << CatalogFrame1->LevelDataSets() << CatalogFrame1->DetailsOfMode(0)
                << CatalogItems();
        Context().System->CloseDataSet(all);
    }
    // Whatever a closing window had not saved is not kept.
    if (LockTrans && LockTrans->isActive())
        LockTrans->rollback();
}

// Both datasets read through the data module's TrRead, while the lines write through LockTrans.
// Without a data module they get no database and LockTrans stays null, which is why CommitLines
// and RollbackLines test it.
void TFormDealerShip::CreateDataSets()
{
    TFAppDM* appDM = Context().AppDM;
    DealershipCont = new vorta::db::DataSetsContainer(this);
    DealershipCont->setObjectName(u"DealershipCont"_s);
    DealershipCont->setHandler(
        [this](AbstractDataSet& ds, int event) { DealershipDataSetEvent(ds, event); });
    auto make = [appDM, this](const QString& name, const QString& select) {
        auto* ds = new DataSet(this);
        ds->setName(name);
        ds->setSelectSql(select);
        ds->setTrimCharFields(true);
        if (appDM) {
            ds->setDatabase(appDM->FIBAppDB);
            ds->setTransaction(appDM->TrRead);
        }
        return ds;
    };
    Invoice = make(u"Invoice"_s, QString::fromUtf16(m_kind.HeaderSql));
    Invoice->setReadOnly(true);

    const QString lines = QString::fromUtf16(m_kind.LinesSql);
    Dealership = make(QString::fromUtf16(m_kind.LinesName), lines);
    Dealership->setMaster(Invoice);
    Dealership->setKeepSorting(true);
    if (appDM) {
        // With nowait, a row locked by another transaction gives an error at once instead of
        // hanging the window; the post error handler below deals with it.
        LockTrans = new vorta::db::Transaction(
            *appDM->FIBAppDB, {u"write"_s, u"nowait"_s, u"rec_version"_s, u"read_committed"_s},
            this);
        LockTrans->setObjectName(u"LockTrans"_s);
        Dealership->setUpdateTransaction(LockTrans);
    }
    const QString table = QString::fromUtf16(m_kind.Table);
    const vorta::db::PlainStatements s =
        vorta::db::plainStatements(table, {u"IDKEY"_s}, Names(m_kind.Written));
    Dealership->setInsertSql(s.insertSql);
    Dealership->setUpdateSql(s.updateSql);
    Dealership->setDeleteSql(s.deleteSql);
    // The posted row is read back with its joined texts, its amounts and the stock links the
    // server set, in the lines' own transaction before it commits.
    QString refresh = lines;
    // Turns the select over a document into a select of one row. For kind 1 the text "where
    // A.IDInvoice01=?IDKey" becomes "where A.IDKey=?IDKEY". The match is literal and
    // case-sensitive: if LinesSql spells the condition differently, nothing is replaced and the
    // refresh still selects by document.
    refresh.replace(u"where A.IDInvoice0%1=?IDKey"_s.arg(m_kind.Kind), u"where A.IDKey=?IDKEY"_s);
    Dealership->setRefreshSql(refresh);
    // The key is drawn when the line is created, not when it is posted, so an unsaved line already
    // has the non-null IDKEY that UpdateActions requires before it enables Save and Cancel.
    Dealership->setGenerator(QString::fromUtf16(m_kind.Generator), u"IDKEY"_s,
                             DataSet::GeneratorMode::OnNewRecord);
    Dealership->setHandler(DataSetEvent::AfterOpen, [this](AbstractDataSet&) { ApplyFormats(); });
    // A refused post has three answers. During a walk the transaction is rolled back silently and
    // the failure goes on to the walk's own count. In form mode the error is passed on untouched.
    // In grid mode the message is shown here, the transaction is rolled back, and Abort is
    // returned because the user has already been told.
    Dealership->setPostErrorHandler([this](AbstractDataSet&, const vorta::db::Error& e) {
        if (m_walking) {
            RollbackLines();
            return vorta::db::PostErrorAction::Fail;
        }
        if (!GridEditing())
            return vorta::db::PostErrorAction::Fail;
        vorta::ui::error(ServerErrorMessage(e), this);
        RollbackLines();
        return vorta::db::PostErrorAction::Abort;
    });
    for (AbstractDataSet* ds : std::initializer_list<AbstractDataSet*>{Invoice, Dealership}) {
        ds->setContainer(DealershipCont);
        TActionDispatcher::Instance()->Watch(ds);
    }
}

// Runs after each opening of the lines. The formats by type come first, so that the kind's
// WideFormat names can then override the display format. Names missing from the select are
// skipped.
void TFormDealerShip::ApplyFormats()
{
    for (vorta::db::Field* f : Dealership->fields()) {
        const QString name = f->name().toUpper();
        if (name == u"IDDATE"_s)
            f->setDisplayFormat(u"dd.mm.yyyy"_s);
        else if (f->type() == vorta::db::FieldType::Double ||
                 f->type() == vorta::db::FieldType::Decimal) {
            f->setDisplayFormat(u"#,##0.00"_s);
            f->setEditFormat(u"0.00"_s);
        }
    }
    for (const char16_t* n : m_kind.WideFormat) {
        if (vorta::db::Field* f = Dealership->findField(QString::fromUtf16(n)))
            f->setDisplayFormat(u"###,##0.00"_s);
    }
    if (vorta::db::Field* f = Dealership->findField(u"TEXTCOMMODITYDETAILS"_s))
        f->setLabel(u"Название товара"_s);
}

// Puts the catalogue and the lines into a vertical splitter, then derives the grid columns from
// m_kind.Columns. Catalogue and grid both have a minimum height of 150, the limit CreateSettings
// also applies to a stored splitter position.
void TFormDealerShip::CreateControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Splitter = new QSplitter(Qt::Vertical, this);
    Splitter->setObjectName(u"Splitter"_s);
    Splitter->setChildrenCollapsible(false);
    CatalogFrame1 =
        TCatalogPanel::Create(Splitter, QString::fromUtf16(m_kind.CatalogSection), Context());
    // The code below uses the panel without testing it, so a failed creation has to end the
    // constructor here.
    if (!CatalogFrame1)
        InitFailed();
    CatalogFrame1->setObjectName(u"CatalogFrame1"_s);
    CatalogFrame1->setMinimumHeight(150);

    auto* lower = new QWidget(Splitter);
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    lowerLayout->setSpacing(0);
    LinesToolBar = new QToolBar(lower);
    LinesToolBar->setObjectName(u"LinesToolBar"_s);
    LinesToolBar->setIconSize(QSize(16, 16));
    GridDealership = new vorta::grid::DBGrid(lower);
    GridDealership->setObjectName(u"GridDealership"_s);
    GridDealership->setMinimumHeight(150);
    GridDealership->setToolTip(u"Содержание документа"_s);
    GridDealership->setModel(new vorta::grid::DataSetModel(Dealership, GridDealership));
    GridDealership->setMultiSelect(true);
    lowerLayout->addWidget(LinesToolBar);
    lowerLayout->addWidget(GridDealership, 1);
    Splitter->addWidget(CatalogFrame1);
    Splitter->addWidget(lower);
    Splitter->setStretchFactor(0, 1);
    Splitter->setStretchFactor(1, 1);
    layout->addWidget(Splitter, 1);

    using vorta::grid::GridColumn;
    QList<GridColumn> columns;
    for (const TDealerShipColumn& d : m_kind.Columns) {
        GridColumn c(QString::fromUtf16(d.Field), QString::fromUtf16(d.Title));
        c.readOnly = d.Flags & ReadOnlyColumn;
        // Wide enough for its title and its choices, within reason.
        const QFontMetrics metrics(GridDealership->horizontalHeader()->font());
        int text = std::max(metrics.horizontalAdvance(c.titleTop()),
                            metrics.horizontalAdvance(c.titleBottom()));
        for (const QString& choice : DealerShipChoiceTexts(d.Choice))
            text = std::max(text, metrics.horizontalAdvance(choice));
        // Adds a margin of 16, then bounds the result. In a column whose ColumnWidth is 80, a text
        // of 50 gives 66 and is raised to 80, one of 100 gives 116 and stays, and one of 300 gives
        // 316 and is cut to 240.
        c.width = std::clamp(text + 16, ColumnWidth(c.fieldName), 240);
        if (d.Choice != TDealerShipChoice::None) {
            c.alignment = Qt::AlignLeft | Qt::AlignVCenter;
            c.pickList = DealerShipChoiceTexts(d.Choice);
            // The keys pair with the choice texts by position, so DealerShipChoiceTexts must give
            // the text for 0 first and the text for 1 second.
            c.keyList = {u"0"_s, u"1"_s};
            c.editor = vorta::grid::EditorKind::PickList;
        }
        // Spinners take digits only, so a letter or a minus sign never reaches the line.
        if (d.Flags & (AmountColumn | PercentColumn)) {
            c.editor = vorta::grid::EditorKind::UpDown;
            c.decimals = 2;
            // Amounts start at 0, while a percent may go down to -100. BeforePost checks the
            // kNonNegative fields again, whichever way a value came in.
            c.minValue = d.Flags & AmountColumn ? 0 : -100;
            c.maxValue = 1000000000;
        }
        if (d.Flags & SumColumn) {
            c.footer = vorta::grid::FooterKind::Sum;
            c.footerDisplayFormat = u"###,##0.00"_s;
        }
        columns << c;
    }
    GridDealership->setColumns(columns);
    GridDealership->applyColumns();
    GridDealership->setFooterVisible(true);
    // A double click on a line shows its item in the catalogue. It does nothing while the line is
    // being edited or when there is no current line.
    connect(GridDealership, &QAbstractItemView::doubleClicked, this, [this] {
        if (Dealership->isOpen() && Dealership->currentRow() >= 0 && !Dealership->isEditing())
            CatalogFrame1->JumpInDetails(Dealership->value(u"IDCOMMODITYDETAILS"_s).toInt());
    });
    // A double click on a catalogue item adds a line for it. The enabled state is recomputed
    // first, because it may date from before the current item changed.
    connect(CatalogFrame1->GridOfMode(m_kind.CatalogMode), &QAbstractItemView::doubleClicked, this,
            [this] {
                UpdateActions();
                if (NewDealership->isEnabled())
                    NewDealershipExecute();
            });
}

// Adding the action to the window is what makes its shortcut work: with this context the key fires
// while focus is in the window or one of its children, whatever tool bar the action sits on. A
// negative Image gives an empty icon, an empty Key no shortcut.
QAction* TFormDealerShip::MakeAction(const QString& Name, const QString& Caption,
                                     const QString& Hint, int Image, const QKeySequence& Key)
{
    auto* a =
        new QAction(Image >= 0 ? vorta::widgets::ImageList::icon(Image) : QIcon(), Caption, this);
    a->setObjectName(Name);
    a->setToolTip(Hint);
    a->setStatusTip(Hint);
    a->setShortcut(Key);
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(a);
    return a;
}

void TFormDealerShip::CreateActions()
{
    NewDealership = MakeAction(u"NewDealership"_s, u"Создать строку документа"_s,
                               u"Новая строка документа"_s, 4, QKeySequence(Qt::Key_Insert));
    EditDealership = MakeAction(u"EditDealership"_s, u"Правка строки документа"_s,
                                u"Правка строки документа"_s, 7, QKeySequence(Qt::Key_F4));
    DeleteDealership = MakeAction(u"DeleteDealership"_s, u"Удалить строку документа"_s,
                                  u"Удалить строку документа"_s, 8, QKeySequence(Qt::Key_F8));
    MakeCopyRecord = MakeAction(u"MakeCopyRecord"_s, u"Создать копию строки"_s,
                                u"Создать копию строки документа"_s, 59);
    Save = MakeAction(u"Save"_s, u"Сохранить"_s, u"Сохранить изменения"_s, 42,
                      QKeySequence(Qt::CTRL | Qt::Key_S));
    Cancel = MakeAction(u"Cancel"_s, u"Отменить изменения"_s, u"Отменить изменения"_s, 43);
    ToolButton7 = MakeAction(u"ToolButton7"_s, u"Режим редактирования (Сетка/Форма)"_s,
                             u"Режим редактирования (Сетка/Форма)"_s, 0);
    ToolButton7->setCheckable(true);
    connect(NewDealership, &QAction::triggered, this, &TFormDealerShip::NewDealershipExecute);
    connect(EditDealership, &QAction::triggered, this, &TFormDealerShip::EditDealershipExecute);
    connect(DeleteDealership, &QAction::triggered, this, &TFormDealerShip::DeleteDealershipExecute);
    connect(MakeCopyRecord, &QAction::triggered, this, &TFormDealerShip::MakeCopyRecordExecute);
    connect(Save, &QAction::triggered, this, &TFormDealerShip::SaveExecute);
    connect(Cancel, &QAction::triggered, this, &TFormDealerShip::CancelExecute);
    // Unlike triggered, toggled also fires when the settings check the button from code, so the
    // grid follows a restored mode.
    connect(ToolButton7, &QAction::toggled, this, &TFormDealerShip::SetGridEditing);

    // The navigator over the lines.
    auto nav = [this](const QString& name, const QString& hint, QStyle::StandardPixmap icon,
                      std::function<void()> move) {
        auto* a = new QAction(style()->standardIcon(icon), hint, this);
        a->setObjectName(name);
        a->setToolTip(hint);
        connect(a, &QAction::triggered, this, [this, move] {
            if (Dealership->isOpen())
                RunGuarded(move);
        });
        return a;
    };
    const QList<QAction*> navigator{
        nav(u"NavFirst"_s, u"Первая строка"_s, QStyle::SP_MediaSkipBackward,
            [this] { Dealership->first(); }),
        nav(u"NavPrior"_s, u"Предыдущая строка"_s, QStyle::SP_MediaSeekBackward,
            [this] { Dealership->prior(); }),
        nav(u"NavNext"_s, u"Следующая строка"_s, QStyle::SP_MediaSeekForward,
            [this] { Dealership->next(); }),
        nav(u"NavLast"_s, u"Последняя строка"_s, QStyle::SP_MediaSkipForward,
            [this] { Dealership->last(); }),
        nav(u"NavRefresh"_s, u"Обновить строки"_s, QStyle::SP_BrowserReload, [this] {
            if (Context().System)
                Context().System->RefreshDataSetCheck({Dealership});
        })};

    // The catalogue's maintenance in receipts; the other kinds only search it.
    QList<QAction*> catalogue;
    const QStringList names =
        m_kind.Kind == 1
            ? QStringList{u"NewCommodityL0"_s, u"NewCommodityL1"_s,      u"NewCommodityL2"_s,
                          u"NewCommodity"_s,   u"NewCommodityDetails"_s, u"EditNode"_s,
                          u"DeleteNode"_s,     u"QuickSearch"_s,         u"ShowImg"_s}
            : QStringList{u"QuickSearch"_s};
    for (const QString& n : names) {
        // A name the panel does not have is skipped; if none is found, the quick search action
        // alone is used.
        if (auto* a = CatalogFrame1->findChild<QAction*>(n))
            catalogue << a;
    }
    if (catalogue.isEmpty())
        catalogue << CatalogFrame1->QuickSearchAction();
    SlaveToolBar->addActions(catalogue);
    SlaveToolBar->addSeparator();
    if (Context().System)
        SlaveToolBar->addAction(Context().System->Print);
    SlaveToolBar->addAction(ToolButton7);

    const QList<QAction*> lineCommands{NewDealership,  EditDealership, DeleteDealership,
                                       MakeCopyRecord, Save,           Cancel};
    LinesToolBar->addActions(navigator);
    LinesToolBar->addSeparator();
    LinesToolBar->addActions(lineCommands);

    EditMenu->addActions(lineCommands);
    EditMenu->addSeparator();
    EditMenu->addActions(catalogue);
    m_popup = new QMenu(GridDealership);
    m_popup->addActions(lineCommands);
    if (Context().System) {
        m_popup->addSeparator();
        m_popup->addActions({Context().System->GridCopy, Context().System->GridSelectAll,
                             Context().System->GridPaste, Context().System->GridSaveSelection,
                             Context().System->Find, Context().System->RefreshAllDataSet,
                             Context().System->GridColor, Context().System->SetColumnsVisible});
    }
    GridDealership->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(GridDealership, &QWidget::customContextMenuRequested, m_popup,
            [this](const QPoint& pos) { m_popup->popup(GridDealership->mapToGlobal(pos)); });
}

// Must be called after CreateActions, which builds the menus, and with at least one command,
// because first() is taken of the list.
void TFormDealerShip::AddKindCommands(const QList<QAction*>& Commands)
{
    SlaveToolBar->addSeparator();
    SlaveToolBar->addActions(Commands);
    EditMenu->addSeparator();
    EditMenu->addActions(Commands);
    // After the line commands, before the grid's shared ones.
    QAction* shared = m_popup->actions().value(6);
    m_popup->insertActions(shared, Commands);
    m_popup->insertSeparator(Commands.first());
}

void TFormDealerShip::CreateSettings()
{
    SlavePropStorage->setSection(QString::fromUtf16(m_kind.Section));
    SlavePropStorage->setStoredProps({u"EditDealership.ShortCut"_s, u"MakeCopyRecord.ShortCut"_s,
                                      u"NewDealership.ShortCut"_s, u"DeleteDealership.ShortCut"_s,
                                      u"Cancel.ShortCut"_s, u"Save.ShortCut"_s});
    SlavePropStorage->addCustomProp(
        u"ToolButton7.Down"_s, [this] { return ToolButton7->isChecked() ? u"1"_s : u"0"_s; },
        [this](const QString& t) { ToolButton7->setChecked(t.trimmed() == u"1"_s); });
    SlavePropStorage->addCustomProp(
        u"CatalogFrame1.Height"_s, [this] { return QString::number(Splitter->sizes().value(0)); },
        [this](const QString& t) {
            // The stored height belongs to the upper pane. With panes of 300 and 300 and a stored
            // 200, the sizes become 200 and 400; the lower pane is given at least 150. Empty or
            // unreadable text reads as 0 and is ignored, as is anything below 150.
            const int h = t.trimmed().toInt();
            const QList<int> s = Splitter->sizes();
            if (h >= 150 && s.size() == 2)
                Splitter->setSizes({h, std::max(150, s[0] + s[1] - h)});
        });
}

// Opens the parts in the order they depend on each other: header, lines, catalogue. The || chain
// stops at the first failure, so no lines are read for a header that is missing or has no key.
// InitFailed must not return, because the code after it uses system without a test.
void TFormDealerShip::OpenDocument()
{
    TSystemDM* system = Context().System;
    Invoice->setParam(u"IDKey"_s, m_params.Key);
    if (!system || system->OpenDataSet({Invoice}, true) != 0 || Invoice->isEmpty() ||
        Invoice->value(u"IDKEY"_s).isNull() ||
        WithLinesQuiet([&] { return system->OpenDataSet({Dealership}, true); }) != 0)
        InitFailed();
    system->SetGridTitle({GridDealership});
    CatalogFrame1->SetCatalogMode(m_kind.CatalogMode);
    if (m_kind.Kind == 1)
        CatalogFrame1->SetGridEditing(false);
    if (auto* sections = qobject_cast<DataSet*>(CatalogFrame1->LevelDataSets().value(0)))
        sections->setCondition(u"SupplierFilter"_s, u"ISDel=0"_s);
    // The kind's parameters, like the condition above, are set before the level datasets are
    // opened, so the first read already uses them.
    ConfigureCatalogue();
    if (system->OpenDataSet(CatalogFrame1->LevelDataSets(), true) != 0)
        InitFailed();
    CatalogFrame1->ShowTree();
    CatalogFrame1->RestorePanelSettings();
    // Called even when the button has not changed: toggled fires on a change alone, and the grid
    // still needs its first setting.
    SetGridEditing(ToolButton7->isChecked());
}

DataSet* TFormDealerShip::CatalogItems() const
{
    return CatalogFrame1 ? CatalogFrame1->DetailsOfMode(m_kind.CatalogMode) : nullptr;
}

bool TFormDealerShip::RunGuarded(const std::function<void()>& Body)
{
    return ::RunGuarded(Body, this);
}

// Does nothing when no transaction is open, so the event handler can call it without knowing
// whether anything was written. RollbackLines follows the same rule.
void TFormDealerShip::CommitLines()
{
    if (LockTrans && LockTrans->isActive())
        LockTrans->commit();
}

void TFormDealerShip::RollbackLines()
{
    if (LockTrans && LockTrans->isActive())
        LockTrans->rollback();
}

void TFormDealerShip::RefreshAfterChange()
{
    if (!Context().System)
        return;
    WithLinesQuiet([this] { return Context().System->RefreshDataSetCheck({Dealership}); });
    // What a write-off, movement or sale line took shows in the stock offered next.
    if (m_kind.Kind != 1)
        Context().System->RefreshDataSetCheck({CatalogItems()});
}

// setChecked fires toggled, which calls this method again; by then the button agrees with On, so
// the recursion ends after one level.
void TFormDealerShip::SetGridEditing(bool On)
{
    if (ToolButton7->isChecked() != On)
        ToolButton7->setChecked(On);
    GridDealership->setEditing(On);
}

bool TFormDealerShip::GridEditing() const
{
    return ToolButton7->isChecked();
}

bool TFormDealerShip::LineBrowsing() const
{
    return Dealership->isOpen() && Dealership->currentRow() >= 0 &&
           !Dealership->value(u"IDKEY"_s).isNull() && !Dealership->isEditing();
}

// Save and Cancel need an open edit and the three line commands need its absence, so the two
// groups are never enabled together. New depends on the catalogue instead: its current item must
// have a non-null first field. The Execute methods call this first, so that a shortcut is judged
// by the present state.
void TFormDealerShip::UpdateActions()
{
    DataSet* items = CatalogFrame1->CurrentDetails();
    NewDealership->setEnabled(items && items->isOpen() && items->currentRow() >= 0 &&
                              items->fieldCount() > 0 && !items->field(0)->isNull());
    const bool browsing = LineBrowsing();
    for (QAction* a : {EditDealership, DeleteDealership, MakeCopyRecord})
        a->setEnabled(browsing);
    const bool editing = Dealership->isOpen() && Dealership->currentRow() >= 0 &&
                         !Dealership->value(u"IDKEY"_s).isNull() && Dealership->isEditing();
    Save->setEnabled(editing);
    Cancel->setEnabled(editing);
    CatalogFrame1->CatalogActionsUpdate();
}

// Stock and lines may have changed while another window was in front, so both are read again on
// return.
void TFormDealerShip::ActivateHook()
{
    if (!Context().System)
        return;
    Context().System->RefreshDataSetCheck({CatalogItems()});
    WithLinesQuiet([this] { return Context().System->RefreshDataSetCheck({Dealership}); });
}

int TFormDealerShip::WithLinesQuiet(const std::function<int()>& Read)
{
    Dealership->disableControls();
    const int result = Read();
    Dealership->enableControls();
    return result;
}

// append raises OnNewRecord, where the defaults are filled in, then AfterInsert, which in form
// mode passes the line to the data module. In grid mode the line stays open for typing, so the
// grid takes the focus; in form mode the totals are refreshed afterwards.
void TFormDealerShip::NewDealershipExecute()
{
    UpdateActions();
    if (!NewDealership->isEnabled())
        return;
    RunGuarded([this] { Dealership->append(); });
    if (GridEditing())
        GridDealership->setFocus();
    else if (Context().System)
        Context().System->RefreshSum(GridDealership);
}

void TFormDealerShip::EditDealershipExecute()
{
    UpdateActions();
    if (!EditDealership->isEnabled())
        return;
    RunGuarded([this] { Dealership->edit(); });
    if (GridEditing())
        GridDealership->setFocus();
    else if (Context().System)
        Context().System->RefreshSum(GridDealership);
}

// In grid mode of kind 1 the grid just takes the focus after the deletion. Otherwise the totals
// are refreshed, and in the other kinds the catalogue too, because a deleted line changes the
// stock on offer.
void TFormDealerShip::DeleteDealershipExecute()
{
    UpdateActions();
    if (!DeleteDealership->isEnabled() || !Context().AppDM)
        return;
    if (!Context().AppDM->DeleteRecordDlg(Dealership))
        return;
    if (m_kind.Kind == 1 && GridEditing()) {
        GridDealership->setFocus();
        return;
    }
    if (Context().System) {
        Context().System->RefreshSum(GridDealership);
        if (m_kind.Kind != 1)
            Context().System->RefreshDataSetCheck({CatalogItems()});
    }
}

void TFormDealerShip::MakeCopyRecordExecute()
{
    UpdateActions();
    if (!MakeCopyRecord->isEnabled() || !Context().System)
        return;
    Context().System->CreateRecordCopy(Dealership);
    RefreshAfterChange();
}

// The post passes through BeforePost, where a check may stop it, to AfterPost, where grid mode
// commits.
void TFormDealerShip::SaveExecute()
{
    UpdateActions();
    if (Save->isEnabled())
        RunGuarded([this] { Dealership->post(); });
}

void TFormDealerShip::CancelExecute()
{
    UpdateActions();
    if (Cancel->isEnabled())
        Dealership->cancel();
}

// Both datasets share one container handler, so the sender is checked first: the header's events
// must not trigger the rules for lines.
void TFormDealerShip::DealershipDataSetEvent(AbstractDataSet& DataSet, int Event)
{
    if (&DataSet != Dealership)
        return;
    const auto event = DataSetEvent(Event);
    // True when the form ends the transaction itself. A walk counts as grid mode whatever the
    // button says, so its edits are not handed to the data module's dialog.
    const bool grid = GridEditing() || m_walking;
    switch (event) {
    case DataSetEvent::OnNewRecord: {
        vorta::db::DataSet* item = CatalogItems();
        const bool current = item && item->isOpen() && item->currentRow() >= 0;
        NewLineDefaults(current ? item : nullptr);
        return;
    }
    case DataSetEvent::BeforePost: {
        // Null and 0 pass, -0.01 is refused. The message is shown before Abort stops the post, and
        // fields the kind does not have are skipped.
        for (const QString& name : kNonNegative) {
            vorta::db::Field* f = Dealership->findField(name);
            if (f && !f->isNull() && f->asDouble() < 0) {
                vorta::ui::error(u"Значение \"%1\" не может быть отрицательным!"_s.arg(
                                     name == u"QUANTITY"_s ? u"Количество"_s : u"Цена"_s),
                                 this);
                throw vorta::db::Abort();
            }
        }
        LinesBeforePost();
        return;
    }
    case DataSetEvent::AfterPost:
    case DataSetEvent::AfterCancel:
        if (grid) {
            // The transaction ends before the return for a walk, so each line of a walk is
            // committed separately. The refresh below is queued so that it runs after the dataset
            // has finished this event, not in the middle of it. Grid mode refreshes after a cancel
            // too.
            event == DataSetEvent::AfterPost ? CommitLines() : RollbackLines();
            if (m_walking)
                return;
        }
        // In the record dialog the save commits after this event: the re-read waits for it.
        if (grid || (event == DataSetEvent::AfterPost && m_kind.Kind != 1))
            QMetaObject::invokeMethod(
                this, [this] { RefreshAfterChange(); }, Qt::QueuedConnection);
        return;
    case DataSetEvent::AfterOpen:
        if (Context().System)
            Context().System->OnSortMarkingChanged(GridDealership);
        return;
    case DataSetEvent::AfterInsert:
    case DataSetEvent::AfterEdit:
        if (!grid && Context().AppDM)
            Context().AppDM->CommonAppDataSetEvent(Dealership, Event);
        return;
    default:
        return;
    }
}

double TFormDealerShip::Number(const QString& Field) const
{
    const vorta::db::Field* f = Dealership->findField(Field);
    return f && !f->isNull() ? f->asDouble() : 0.0;
}

QVariant TFormDealerShip::HeaderValue(const QString& Field) const
{
    return Invoice->value(Field);
}

void TFormDealerShip::TakeHeader(const QStringList& Fields)
{
    for (const QString& f : Fields)
        Dealership->setValue(f, Invoice->value(f));
}

// The item must have IDKEY and TEXT; the four fields in the loop are optional. No price is copied
// here, so a kind that wants one sets it in NewLineDefaults.
void TFormDealerShip::TakeItem(vorta::db::DataSet& Item)
{
    Dealership->setValue(u"IDCOMMODITYDETAILS"_s, Item.value(u"IDKEY"_s));
    Dealership->setValue(u"TEXTCOMMODITYDETAILS"_s, Item.value(u"TEXT"_s));
    for (const QString& f : {u"CODEOWNER"_s, u"CODEPRIVATE"_s, u"PROPERTYTEXT"_s, u"IDMEASURE"_s})
        if (Item.findField(f))
            Dealership->setValue(f, Item.value(f));
}

// The commit is inside the try, so its failure is rolled back and shown like one from the
// statement. If TrWrite is already active the statement joins it, and the commit or rollback then
// covers that earlier work as well. Without a data module or DynamicSQL the result is false with
// no message.
bool TFormDealerShip::RunDocumentStatement(const QString& Sql)
{
    TFAppDM* appDM = Context().AppDM;
    if (!appDM || !appDM->DynamicSQL)
        return false;
    vorta::db::Transaction* tr = appDM->TrWrite;
    try {
        if (!tr->isActive())
            tr->start();
        appDM->DynamicSQL->close();
        appDM->DynamicSQL->setSql(Sql);
        appDM->DynamicSQL->exec();
        appDM->DynamicSQL->close();
        if (tr->isActive())
            tr->commit();
    } catch (const vorta::db::Error& e) {
        appDM->DynamicSQL->close();
        if (tr->isActive())
            tr->rollback();
        vorta::ui::error(ServerErrorMessage(e), this);
        return false;
    }
    return true;
}
