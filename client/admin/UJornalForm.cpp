/*
 * Shows the logged events of one user and one document kind over a period of days, and can empty
 * the whole event table. A two-level tree is fed by a list of user names and a fixed list of
 * kinds; selecting a kind turns the current rows of both lists into parameters of the events
 * query. Its rows fill the grid, and the current row fills the description memo. The period lives
 * in two members that are bound to the query both on a selection and on a period change, so either
 * one can change without the other.
 */
#include "client/admin/UJornalForm.h"

#include "client/data/UFAppDM.h"
#include "client/data/UServerError.h"
#include "client/shell/USystemDM.h"
#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Field.h"
#include "platform/db/MemoryDataSet.h"
#include "platform/db/Query.h"
#include "platform/db/SecurityService.h"
#include "platform/db/Transaction.h"
#include "platform/grid/DBGrid.h"
#include "platform/grid/DataSetModel.h"
#include "platform/settings/PropStorage.h"
#include "platform/tree/DBTreeView.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ImageList.h"
#include "platform/widgets/PeriodPicker.h"

#include <QAction>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>
#include <stdexcept>

using namespace Qt::StringLiterals;
using vorta::db::AbstractDataSet;
using vorta::db::DataSetEvent;
using vorta::db::FieldType;
using vorta::tree::LabelTemplate;

namespace {

const QString kSection = u"Журнал событий"_s;
// Pictures of the tree's two levels: a user, a document kind.
constexpr int kUserImage = 26;
constexpr int kKindImage = 28;

void Label(AbstractDataSet& ds, const QString& field, const QString& label)
{
    // A field the data set lacks is passed over silently, so a label never depends on the query
    // returning that column.
    if (vorta::db::Field* f = ds.findField(field))
        f->setLabel(label);
}

// Keeps a splitter's first (or second) pane size in the settings; applied once laid out.
void AddPaneSize(vorta::settings::PropStorage* storage, const QString& key, QSplitter* splitter,
                 int pane)
{
    // Both functions keep a plain pointer to the splitter, so they may run only while it exists;
    // the form's destructor saves its settings before Qt deletes the child widgets. The pane must
    // be 0 or 1.
    storage->addCustomProp(
        key, [splitter, pane] { return QString::number(splitter->sizes().value(pane)); },
        [splitter, pane](const QString& text) {
            bool ok = false;
            const int size = text.trimmed().toInt(&ok);
            QList<int> sizes = splitter->sizes();
            // Text that is not a positive number, or a splitter without two panes, leaves the
            // current layout untouched.
            if (!ok || size <= 0 || sizes.size() < 2)
                return;
            // The two panes keep their combined size unless the other one would get less than 40.
            // With 450 and 120, a stored 200 for pane 1 gives 370 and 200; a stored 600 raises the
            // total to 640 and leaves 40.
            const int total = std::max(sizes[0] + sizes[1], size + 40);
            sizes[pane] = size;
            sizes[1 - pane] = total - size;
            splitter->setSizes(sizes);
        });
}

} // namespace

TJornalForm::TJornalForm(QWidget* Owner, const TModuleContext& ModuleContext)
    : TSlaveForm(Owner, ModuleContext)
{
    setObjectName(u"JornalForm"_s);
    SetHelpContext(80);
    // The order of these four calls matters: the controls take the data sets as tree levels and
    // grid model, the actions put PeriodBox on the toolbar and hang a menu on the grid, and the
    // settings refer to both splitters.
    CreateDataSets();
    CreateControls();
    CreateActions();
    CreateSettings();

    // Both ends of the period are today at opening.
    PeriodBox->setPeriod(QDate::currentDate(), QDate::currentDate());
    // The members are read back from the picker, so the query's dates agree with what it shows
    // from the start.
    m_start = PeriodBox->start();
    m_end = PeriodBox->end();
    BindPeriod();
    // Only the two lists are opened here; Jornal stays closed until a kind is selected in the
    // tree. A missing system module counts as a failed opening, like a nonzero result.
    if (!Context().System || Context().System->OpenDataSet({UserList, ModuleList}, true) != 0)
        InitFailed();
    // The list must be open before rows can be appended, and filled before the tree is reloaded
    // from it.
    FillUserList();
    JornalTree->reload();
    Context().System->SetGridTitle({GridJornal});
}

TJornalForm::~TJornalForm()
{
    // Comes first, while the splitters and actions whose values are stored still exist; Qt deletes
    // the children only after this body has finished.
    SaveSlaveSettings();
    if (Context().System)
        Context().System->CloseDataSet({UserList, ModuleList, Jornal});
}

// The texts are more than captions: the selected one is compared with IDTable in the journal, so
// rewording a kind would make its stored events unreachable from the tree.
const QStringList& TJornalForm::DocumentKinds()
{
    static const QStringList kinds{u"Приход"_s, u"Списание"_s, u"Перемещение"_s, u"Продажа"_s,
                                   u"Оплата"_s};
    return kinds;
}

void TJornalForm::CreateDataSets()
{
    UserList = new vorta::db::MemoryDataSet(this);
    UserList->setName(u"UserList"_s);
    UserList->addDataField(u"IDKEY"_s, FieldType::Integer);
    UserList->addDataField(u"UserName"_s, FieldType::String, 50);
    UserList->addDataField(u"UserType"_s, FieldType::Integer);
    UserList->setHandler(DataSetEvent::AfterOpen, [](AbstractDataSet& ds) {
        Label(ds, u"UserName"_s, u"Назва користувача"_s);
        ds.fieldByName(u"IDKEY"_s)->setVisible(false);
        ds.fieldByName(u"UserType"_s)->setVisible(false);
    });

    ModuleList = new vorta::db::MemoryDataSet(this);
    ModuleList->setName(u"ModuleList"_s);
    ModuleList->addDataField(u"IDKEY"_s, FieldType::Integer);
    // A kind's name has to fit in 20 characters, since this field's value is what the query
    // receives; the longest now, "Перемещение", has 11.
    ModuleList->addDataField(u"Text"_s, FieldType::String, 20);
    std::vector<std::vector<QVariant>> kinds;
    for (int i = 0; i < DocumentKinds().size(); ++i)
        kinds.push_back({i, DocumentKinds().at(i)});
    ModuleList->setInitialRows(std::move(kinds));

    Jornal = new vorta::db::DataSet(this);
    Jornal->setName(u"Jornal"_s);
    Jornal->setTrimCharFields(true);
    // Rows are only viewed through this data set; clearing the journal uses a statement of its own
    // in DeleteAllExecute.
    Jornal->setReadOnly(true);
    // The period is half-open: an event at midnight belongs to the day it starts.
    Jornal->setSelectSql(
        u"select IDKey,IDDateLog,IDUserName,IDUpdateName,IDTable,Discription from dealership_log "
        "where IDUserName=?UserName and IDTable=?IDTable and IDDateLog >= ?DateStart and "
        "IDDateLog < ?DateEnd order by IDDateLog"_s);
    if (TFAppDM* appDM = Context().AppDM) {
        Jornal->setDatabase(appDM->FIBAppDB);
        Jornal->setTransaction(appDM->TrRead);
    }
    Jornal->setHandler(DataSetEvent::AfterOpen, [this](AbstractDataSet& ds) {
        Label(ds, u"IDDATELOG"_s, u"Дата и время события"_s);
        Label(ds, u"IDUPDATENAME"_s, u"Тип операции"_s);
        Label(ds, u"DISCRIPTION"_s, u"Описание события"_s);
        if (vorta::db::Field* f = ds.findField(u"IDDATELOG"_s))
            f->setDisplayFormat(u"dd.mm.yyyy h:mm:ss"_s);
        // Rows read again keep the order the titles' sort marks ask for.
        if (GridJornal && Context().System)
            Context().System->OnSortMarkingChanged(GridJornal);
    });
    // Moving to another row, a layout reset and a change of state can each alter what the memo
    // should show. ShowDiscription reads the data set afresh every time, so being called more than
    // once for one change does no harm.
    connect(Jornal, &AbstractDataSet::currentRowChanged, this, &TJornalForm::ShowDiscription);
    connect(Jornal, &AbstractDataSet::layoutReset, this, &TJornalForm::ShowDiscription);
    connect(Jornal, &AbstractDataSet::stateChanged, this, &TJornalForm::ShowDiscription);
}

void TJornalForm::CreateControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* band = new QHBoxLayout;
    PathIcon = new QLabel(this);
    PathIcon->setObjectName(u"PathIcon"_s);
    PathIcon->setFixedSize(20, 20);
    band->addWidget(PathIcon);
    band->addWidget(new QLabel(u"Элемент"_s, this));
    ElementEdit = new QLineEdit(this);
    ElementEdit->setObjectName(u"ElementEdit"_s);
    ElementEdit->setReadOnly(true);
    band->addWidget(ElementEdit, 1);
    layout->addLayout(band);

    MainSplitter = new QSplitter(Qt::Horizontal, this);
    MainSplitter->setObjectName(u"MainSplitter"_s);
    auto* treePanel = new QWidget(MainSplitter);
    auto* treeLayout = new QVBoxLayout(treePanel);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    treeLayout->addWidget(new QLabel(u"Пользователь->Операция"_s, treePanel));
    JornalTree = new vorta::tree::DBTreeView(treePanel);
    JornalTree->setObjectName(u"JornalTree"_s);
    JornalTree->setHeaderHidden(true);
    treeLayout->addWidget(JornalTree, 1);
    // The position in this list is the level number: 0 is a user, 1 a kind, which
    // JornalTreeNodeSelected relies on. The kinds carry no user key; user and kind are brought
    // together only in the query's parameters.
    JornalTree->setLevels({{UserList, LabelTemplate(u"Username"_s), kUserImage},
                           {ModuleList, LabelTemplate(u"TEXT"_s), kKindImage}});
    connect(JornalTree, &vorta::tree::DBTreeView::nodeSelected, this,
            &TJornalForm::JornalTreeNodeSelected);

    GridSplitter = new QSplitter(Qt::Vertical, MainSplitter);
    GridSplitter->setObjectName(u"GridSplitter"_s);
    GridJornal = new vorta::grid::DBGrid(GridSplitter);
    GridJornal->setObjectName(u"GridJornal"_s);
    GridJornal->setToolTip(u"Список операций"_s);
    GridJornal->setMultiSelect(true);
    GridJornal->setMultiSortMarking(true);
    GridJornal->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridJornal->verticalHeader()->setDefaultSectionSize(25);
    GridJornal->horizontalHeader()->setStretchLastSection(true);
    GridJornal->setWordWrap(true);
    GridJornalModel = new vorta::grid::DataSetModel(Jornal, GridJornal);
    GridJornal->setModel(GridJornalModel);
    GridJornal->setColumns({vorta::grid::GridColumn(u"IDDATELOG"_s, u"Дата и время события"_s, 170),
                            vorta::grid::GridColumn(u"IDUPDATENAME"_s, u"Тип операции"_s, 110),
                            vorta::grid::GridColumn(u"DISCRIPTION"_s, u"Описание события"_s, 500)});
    // Runs after setColumns, because the flag is set on the columns created there.
    for (int i = 0; i < GridJornal->columnCount(); ++i)
        GridJornal->column(i).readOnly = true;

    auto* box = new QWidget(GridSplitter);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    boxLayout->addWidget(new QLabel(u"Описание события"_s, box));
    DiscriptionMemo = new QPlainTextEdit(box);
    DiscriptionMemo->setObjectName(u"DiscriptionMemo"_s);
    DiscriptionMemo->setReadOnly(true);
    boxLayout->addWidget(DiscriptionMemo);
    // Extra height goes to the grid and extra width to the right-hand side, so the memo and the
    // tree keep their sizes when the window grows.
    GridSplitter->setStretchFactor(0, 1);
    MainSplitter->setStretchFactor(1, 1);
    // These are starting sizes, which the stored pane sizes from CreateSettings can replace.
    MainSplitter->setSizes({220, 800});
    GridSplitter->setSizes({450, 120});
    layout->addWidget(MainSplitter, 1);

    PeriodBox = new vorta::widgets::PeriodPicker(this);
    PeriodBox->setObjectName(u"PeriodBox"_s);
    PeriodBox->setToolTip(u"Период просмотра"_s);
    PeriodBox->setFixedWidth(220);
    // Connected before the constructor sets the first period, so PeriodChange has to cope with a
    // journal that has not been opened yet.
    connect(PeriodBox, &vorta::widgets::PeriodPicker::periodChanged, this,
            &TJornalForm::PeriodChange);
}

void TJornalForm::CreateActions()
{
    DeleteAll = new QAction(vorta::widgets::ImageList::icon(8), u"Очистить журнал событий"_s, this);
    DeleteAll->setObjectName(u"DeleteAll"_s);
    connect(DeleteAll, &QAction::triggered, this, &TJornalForm::DeleteAllExecute);
    EditMenu->addAction(DeleteAll);

    // Builds one navigation action from a pointer to a data set method. The inner lambda copies
    // that pointer, as it outlives this call, and checks that the journal is open because the
    // action can fire with no kind selected.
    auto nav = [this](const QString& name, const QString& text, QStyle::StandardPixmap icon,
                      void (AbstractDataSet::*move)()) {
        auto* a = new QAction(style()->standardIcon(icon), text, this);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, [this, move] {
            if (Jornal->isOpen())
                (Jornal->*move)();
        });
        return a;
    };
    NavFirst = nav(u"NavFirst"_s, u"Первая запись"_s, QStyle::SP_MediaSkipBackward,
                   &AbstractDataSet::first);
    NavPrior = nav(u"NavPrior"_s, u"Предыдущая запись"_s, QStyle::SP_MediaSeekBackward,
                   &AbstractDataSet::prior);
    NavNext = nav(u"NavNext"_s, u"Следующая запись"_s, QStyle::SP_MediaSeekForward,
                  &AbstractDataSet::next);
    NavLast = nav(u"NavLast"_s, u"Последняя запись"_s, QStyle::SP_MediaSkipForward,
                  &AbstractDataSet::last);
    // addWidget returns the toolbar's own action wrapping the picker; the name set here belongs to
    // that action, not to PeriodBox.
    SlaveToolBar->addWidget(PeriodBox)->setObjectName(u"PeriodBoxAction"_s);
    SlaveToolBar->addSeparator();
    SlaveToolBar->addActions({NavFirst, NavPrior, NavNext, NavLast});
    SlaveToolBar->addSeparator();
    SlaveToolBar->addAction(DeleteAll);

    // The grid actions belong to the system module and are merely listed in this menu, which does
    // not own them. Without that module the menu stays empty.
    auto* popup = new QMenu(GridJornal);
    popup->setObjectName(u"GridJornalPopup"_s);
    if (TSystemDM* system = Context().System) {
        popup->addActions({system->GridCopy, system->GridSelectAll, system->GridSaveSelection,
                           system->GridColor});
    }
    GridJornal->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(GridJornal, &QWidget::customContextMenuRequested, popup,
            [this, popup](const QPoint& pos) {
                // The grid reports the point in its cells' coordinates, below the titles.
                popup->popup(GridJornal->viewport()->mapToGlobal(pos));
            });
}

void TJornalForm::CreateSettings()
{
    SlavePropStorage->setSection(kSection);
    // "DeleteAll" is the object name given to the action in CreateActions, so the two have to be
    // renamed together.
    SlavePropStorage->setStoredProps({u"DeleteAll.ShortCut"_s});
    // The pane numbers follow the order in which CreateControls made the children: the memo's box
    // is second in GridSplitter, the tree's panel first in MainSplitter.
    AddPaneSize(SlavePropStorage, u"DiscriptionMemo.Height"_s, GridSplitter, 1);
    AddPaneSize(SlavePropStorage, u"JornalTree.Width"_s, MainSplitter, 0);
}

void TJornalForm::FillUserList()
{
    UserList->emptyTable();
    QStringList names;
    // The server's users first; a service that cannot list them leaves only the journal's.
    if (TFAppDM* appDM = Context().AppDM; appDM && appDM->AppSecuritySrv) {
        // An error here is swallowed on purpose: names read before it are kept, and the journal's
        // own names are still added below.
        try {
            appDM->AppSecuritySrv->activate();
            for (const vorta::db::ServerUser& u : appDM->AppSecuritySrv->users())
                names << u.userName.trimmed();
        } catch (const vorta::db::Error&) {
        }
        // Stands after the catch, so the service is deactivated whether or not listing the users
        // failed.
        appDM->AppSecuritySrv->deactivate();
    }
    // Names of the journal without a user now (deleted users) keep their events reachable.
    if (TFAppDM* appDM = Context().AppDM; appDM && appDM->FIBAppDB->isOpen()) {
        try {
            vorta::db::Query q(*appDM->FIBAppDB, *appDM->TrRead);
            q.setSql(u"select distinct IDUserName from dealership_log"_s);
            q.exec();
            while (q.next()) {
                // Trimmed like the server's names above; otherwise padding blanks would make one
                // user appear twice.
                const QString name = q.value(0).toString().trimmed();
                if (!name.isEmpty() && !names.contains(name))
                    names << name;
            }
        } catch (const vorta::db::Error& e) {
            // Unlike a failure of the user service, this one is shown, but the names gathered so
            // far still go into the list.
            vorta::ui::error(ServerErrorMessage(e), this);
        }
    }
    // IDKEY is just the position in this run's list, so a user's key can differ after the next
    // fill; the name is what identifies the user to the query.
    for (int i = 0; i < names.size(); ++i) {
        UserList->append();
        UserList->setValue(u"IDKEY"_s, i);
        UserList->setValue(u"UserName"_s, names.at(i));
        UserList->setValue(u"UserType"_s, 0);
        UserList->post();
    }
    // Appending leaves the cursor on the last row, so it is put back to the start.
    UserList->first();
}

void TJornalForm::JornalTreeNodeSelected(int Level)
{
    // A negative number means there is no picture to show, and the icon is cleared.
    const int image = JornalTree->currentImage();
    PathIcon->setPixmap(image >= 0 ? vorta::widgets::ImageList::icon(image).pixmap(16, 16)
                                   : QPixmap());
    // The user's name is shown at both levels; for a kind it is still the name of the user it
    // stands under.
    ElementEdit->setText(UserList->isOpen() ? UserList->value(u"UserName"_s).toString().trimmed()
                                            : QString());
    // Only a kind gives the query both its values. On any other level the journal is closed, so
    // events of the previous selection do not stay on screen.
    if (Level != 1) {
        Jornal->close();
        return;
    }
    // Relies on both lists standing on the rows of the selected node when the signal arrives,
    // since the values come from their current rows.
    Jornal->setParam(u"UserName"_s, UserList->value(u"UserName"_s).toString().trimmed());
    Jornal->setParam(u"IDTable"_s, ModuleList->value(u"Text"_s).toString());
    BindPeriod();
    if (Context().System)
        Context().System->RefreshDataSet({Jornal});
}

void TJornalForm::BindPeriod()
{
    // Whole days become a range from midnight to midnight: 30.01.2002 to 31.01.2002 binds
    // 30.01.2002 0:00 and 01.02.2002 0:00, so an event at 23:59:59 on the last day is still
    // included.
    Jornal->setParam(u"DateStart"_s, QDateTime(m_start, QTime(0, 0)));
    Jornal->setParam(u"DateEnd"_s, QDateTime(m_end.addDays(1), QTime(0, 0)));
}

// The dates are stored even when no kind is selected, so the next selection in the tree uses them.
void TJornalForm::PeriodChange(const QDate& Start, const QDate& End)
{
    m_start = Start;
    m_end = End;
    BindPeriod();
    if (Context().System)
        Context().System->RefreshDataSetCheck({Jornal});
}

void TJornalForm::DeleteAllExecute()
{
    TFAppDM* appDM = Context().AppDM;
    // The deletion ignores the selected user, kind and period and removes every event, hence the
    // question first. Without the application module nothing is asked.
    if (!appDM || !vorta::ui::confirm(u"Очистить журнал?"_s, this))
        return;
    // DynamicSQL belongs to the application module, so it is closed before its text is replaced
    // and again once the statement has run.
    vorta::db::Query& sql = *appDM->DynamicSQL;
    vorta::db::Transaction& tr = sql.transaction();
    try {
        // A transaction already active on this query is used as it is, and the commit below then
        // ends it together with whatever else it holds.
        if (!tr.isActive())
            tr.start();
        sql.close();
        sql.setSql(u"Delete from Dealership_log"_s);
        sql.exec();
        sql.close();
        tr.commit();
    } catch (const vorta::db::Error& e) {
        // Nothing of the journal is removed unless all of it is.
        if (tr.isActive())
            tr.rollback();
        // A missing right has been shown by the connection's error handler already.
        if (e.sqlCode() != -551)
            vorta::ui::error(ServerErrorMessage(e), this);
    }
    // Reached after a failure as well, so the grid shows what the table really holds either way.
    if (Context().System)
        Context().System->RefreshDataSetCheck({Jornal});
}

void TJornalForm::ShowDiscription()
{
    // An open journal without a current row reports a negative position; the memo is then cleared
    // rather than left with an old text.
    const bool row = Jornal->isOpen() && Jornal->currentRow() >= 0;
    DiscriptionMemo->setPlainText(row ? Jornal->value(u"DISCRIPTION"_s).toString() : QString());
}

void TJornalForm::UpdateActions()
{
    // Positions count from 0, so with three rows the last is 2. A single row is first and last at
    // once, which disables all four buttons, as a closed or empty journal does.
    const bool rows = Jornal->isOpen() && !Jornal->isEmpty();
    const bool atFirst = rows && Jornal->currentRow() == 0;
    const bool atLast = rows && Jornal->currentRow() == Jornal->recordCount() - 1;
    NavFirst->setEnabled(rows && !atFirst);
    NavPrior->setEnabled(rows && !atFirst);
    NavNext->setEnabled(rows && !atLast);
    NavLast->setEnabled(rows && !atLast);
}

void TJornalForm::ActivateHook()
{
    // Events may have been logged while another window was in front, so the journal is refreshed
    // on activation.
    if (Context().System)
        Context().System->RefreshDataSetCheck({Jornal});
}
