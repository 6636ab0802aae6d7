/*
 * Administers the accounts and roles of the database server and the privileges each name holds. A
 * combo box filters one in-memory list of users and roles; moving in that list binds the name to
 * the server queries and rebuilds the privilege table from their answer. Accounts are changed
 * through the security service, while roles, grants and memberships are changed by SQL text run
 * and committed one statement at a time. After a change the data is read from the server again
 * instead of being patched in memory. Data sets must exist before the grids built on them, and the
 * grids before the actions attached to them.
 */
#include "client/admin/UManadgerUsers.h"

#include "client/admin/UAdminSql.h"
#include "client/admin/UUserDlg.h"
#include "client/data/UFAppDM.h"
#include "client/data/UServerError.h"
#include "client/shell/USystemDM.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetsContainer.h"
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
#include "platform/ui/Ui.h"
#include "platform/widgets/ImageList.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPalette>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using vorta::db::AbstractDataSet;
using vorta::db::DataSet;
using vorta::db::DataSetEvent;
using vorta::db::FieldType;

namespace {

const QString kSection = u"Права доступа"_s;
// Caption of the grant action while the current cell has no privilege that could be given or
// taken.
const QString kNotChosen = u"Об\u0060єкт не вибрано"_s; // the apostrophe is the grave accent
// Picture numbers for the list of names and for the roles grid; the role picture doubles there as
// the sign of membership.
constexpr int kUserIcon = 26;
constexpr int kRoleIcon = 30;
constexpr int kNotMemberIcon = 31;
// A granted privilege shows the same check mark as a role the user is in.
constexpr int kGrantedImage = 30;

// Reads go through the shared read transaction and updates through the write one. Without a data
// module the set is still created but stays unbound, so the grids can be built on it. Trimming
// matters because the server's system tables pad names with blanks.
DataSet* NewDataSet(TFAppDM* appDM, QObject* owner, const QString& name, const QString& select)
{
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

void ShowOnly(AbstractDataSet& ds, const QStringList& visible)
{
    // Case is ignored because a query may spell a field differently from the caller: RDB$Role_Name
    // in the SQL, RDB$ROLE_NAME in the list.
    for (vorta::db::Field* f : ds.fields())
        f->setVisible(visible.contains(f->name(), Qt::CaseInsensitive));
}

// Draws a cell as the grid would, without its picture, over the rectangle given.
void DrawCellWithoutIcon(QPainter* Painter, const QStyleOptionViewItem& Option, const QRect& Rect)
{
    // Works on a copy, as the caller's option is const and is still needed for drawing the icon.
    QStyleOptionViewItem cell = Option;
    cell.rect = Rect;
    cell.icon = QIcon();
    // Clearing the icon alone is not enough: with this flag set the style would still reserve room
    // for a picture and shift the text.
    cell.features &= ~QStyleOptionViewItem::HasDecoration;
    const QStyle* style = cell.widget ? cell.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, Painter, cell.widget);
}

// Centres a rectangle of the option's decoration size in the area, whatever the area's own size,
// and picks the icon's selected look from the option's state.
void DrawIcon(QPainter* Painter, const QStyleOptionViewItem& Option, const QRect& Area)
{
    QRect icon(QPoint(0, 0), Option.decorationSize);
    icon.moveCenter(Area.center());
    Option.icon.paint(Painter, icon, Qt::AlignCenter,
                      (Option.state & QStyle::State_Selected) ? QIcon::Selected : QIcon::Normal);
}

// A privilege cell holds only its mark: the cell is drawn as usual, the mark in its middle.
bool DrawMarkCentred(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex&,
                     const vorta::grid::GridColumn&)
{
    // Returning false leaves the cell to the grid's own drawing. That is the case for the object
    // names, which have text, and for privileges that carry no mark.
    if (Option.icon.isNull() || !Option.text.isEmpty())
        return false;
    DrawCellWithoutIcon(Painter, Option, Option.rect);
    DrawIcon(Painter, Option, Option.rect);
    return true;
}

// The kind's icon stands on the list's own background; the selection covers the name right of
// it.
bool DrawIconBesideSelection(QPainter* Painter, const QStyleOptionViewItem& Option,
                             const QModelIndex&, const vorta::grid::GridColumn&)
{
    if (Option.icon.isNull())
        return false;
    QRect icon = Option.rect;
    // Six pixels more than the picture, three on each side. A 16 pixel icon in a cell starting at
    // 0 gets the strip 0 to 21, and the name starts at 22.
    icon.setWidth(Option.decorationSize.width() + 6);
    Painter->fillRect(icon, Option.palette.brush(QPalette::Base));
    QStyleOptionViewItem plain = Option;
    // Without the selected state DrawIcon paints the normal picture, which suits the unselected
    // background just filled in behind it.
    plain.state &= ~QStyle::State_Selected;
    DrawIcon(Painter, plain, icon);
    QRect name = Option.rect;
    name.setLeft(icon.right() + 1);
    DrawCellWithoutIcon(Painter, Option, name);
    return true;
}

// The user name the server knows this connection by.
QString ServerUser(TFAppDM& appDM)
{
    // This query belongs to the data module and is shared, so it is closed before its condition is
    // changed and again once the value is read.
    vorta::db::Query& q = *appDM.GetAValue;
    q.close();
    q.setCondition(u"ValueName"_s, u"USER"_s);
    if (!appDM.TrRead->isActive())
        appDM.TrRead->start();
    q.prepare();
    q.exec();
    // No row gives an empty name, which the constructor then refuses like any other name that is
    // not the administrator's.
    const QString name = q.next() ? q.value(0).toString().trimmed() : QString();
    q.close();
    return name;
}

} // namespace

// Checks the connection and the user before anything is built, then creates the parts in the order
// they depend on each other. The code after each InitFailed relies on that call not returning: the
// next step already dereferences the data module.
TManadgerUsers::TManadgerUsers(QWidget* Owner, const TModuleContext& ModuleContext)
    : TSlaveForm(Owner, ModuleContext)
{
    setObjectName(u"ManadgerUsers"_s);
    SetHelpContext(600);
    TFAppDM* appDM = Context().AppDM;
    if (!appDM || !Context().System || (!appDM->FIBAppDB->isOpen() && !appDM->IBConnect()))
        InitFailed();
    QString user;
    try {
        user = ServerUser(*appDM);
    } catch (const vorta::db::Error& e) {
        vorta::ui::error(ServerErrorMessage(e), Owner);
        InitFailed();
    }
    if (user != u"SYSDBA"_s) {
        // Said here: the main window shows nothing of a module that fails to open.
        vorta::ui::error(u"Только для системного администратора!"_s, Owner);
        InitFailed();
    }

    // The grids take their models from the data sets, the actions attach themselves to the grids,
    // and the settings read the left panel's width, so these four calls cannot change places.
    CreateDataSets();
    CreateControls();
    CreateActions();
    CreateSettings();
    KindCombo->setCurrentIndex(0);
    // A result other than 0 means a set did not open. Both are memory tables and must be open
    // before rows can be appended to them.
    if (Context().System->OpenDataSet({UserList, UserRights}, true) != 0)
        InitFailed();
    FillUserList();
    UserList->setFiltered(true);
    // Setting the combo's index from code does not emit activated, so the handler is called by
    // hand to set the roles panel, the caption and the details.
    KindComboChange();
    Context().System->SetGridTitle({RightsGrid});
}

TManadgerUsers::~TManadgerUsers()
{
    // The settings are saved first, while the left panel still exists to be asked for its width.
    SaveSlaveSettings();
    if (Context().System)
        Context().System->CloseDataSet(
            {UserList, UserRights, UsersGrants, RolesGrant, UserProfile, RoleList});
    // Statements commit their own work, so a transaction still active here holds nothing that was
    // confirmed and is rolled back.
    if (IBUser && IBUser->isActive())
        IBUser->rollback();
}

// Creates two memory tables, filled by FillUserList and FillUserRights, and the server queries
// that UserChanged binds to the current name. The SQL transaction and its query are made only when
// there is a data module.
void TManadgerUsers::CreateDataSets()
{
    TFAppDM* appDM = Context().AppDM;
    UserList = new vorta::db::MemoryDataSet(this);
    UserList->setName(u"UserList"_s);
    UserList->addDataField(u"UserName"_s, FieldType::String, 50);
    UserList->addDataField(u"UserType"_s, FieldType::Integer);
    // UserType holds the combo box index of the row's kind, 0 for a user and 1 for a role, so the
    // two numberings must stay equal. The filter asks for the kind anew for each row it tests.
    UserList->setFilter([this](const vorta::db::RowRef& row) {
        return row.value(u"UserType"_s).toInt() == Kind();
    });
    UserList->setHandler(DataSetEvent::AfterOpen, [](AbstractDataSet& ds) {
        ds.fieldByName(u"UserName"_s)->setLabel(u"Назва користувача"_s);
        ds.fieldByName(u"UserType"_s)->setVisible(false);
    });
    // Both signals are needed: the first reports a move to another row, the second a rebuilt list,
    // where a different name may stand at the same position.
    connect(UserList, &AbstractDataSet::currentRowChanged, this, &TManadgerUsers::UserChanged);
    connect(UserList, &AbstractDataSet::layoutReset, this, &TManadgerUsers::UserChanged);

    RoleList = NewDataSet(appDM, this, u"RoleList"_s, u"Select * from RDB$Roles"_s);
    // FillUserRights reads these columns by position, privilege first and object second, so their
    // order is part of the contract.
    UsersGrants = NewDataSet(appDM, this, u"UsersGrants"_s,
                             u"Select RDB$PRIVILEGE As PRIVILEGE,RDB$RELATION_NAME As "
                             "RELATION_NAME from RDB$USER_PRIVILEGES WHERE RDB$USER=:UserName"_s);
    // Lists every role, with RDB$USER filled only where the user is a member; 'M' is the server's
    // code for membership. The tests stand in the join condition because in a WHERE clause they
    // would drop the roles the user is not in. RDB$USER must stay first: the roles grid reads it
    // as column 0.
    RolesGrant = NewDataSet(
        appDM, this, u"RolesGrant"_s,
        u"Select B.RDB$USER,A.RDB$Role_Name from RDB$ROLES A left join RDB$USER_PRIVILEGES B on "
        "A.RDB$Role_Name=B.RDB$RELATION_NAME and B.RDB$PRIVILEGE='M' and B.RDB$USER=?USERNAME"_s);
    RolesGrant->setHandler(DataSetEvent::AfterOpen, [](AbstractDataSet& ds) {
        ShowOnly(ds, {u"RDB$ROLE_NAME"_s});
        ds.fieldByName(u"RDB$ROLE_NAME"_s)->setLabel(u"Роль"_s);
    });
    UserProfile = NewDataSet(appDM, this, u"UserProfile"_s,
                             u"Select * from UserProfile where username=?username"_s);
    UserProfile->setUpdateSql(
        u"UPDATE USERPROFILE SET USERPROFILE = ?USERPROFILE WHERE USERNAME = ?OLD_USERNAME"_s);
    UserProfile->setDeleteSql(u"DELETE FROM USERPROFILE WHERE USERNAME = ?OLD_USERNAME"_s);
    UserProfile->setInsertSql(
        u"INSERT INTO USERPROFILE (USERNAME, USERPROFILE) VALUES (CURRENT_USER, ?USERPROFILE)"_s);
    if (appDM)
        UserProfile->setContainer(appDM->CommonApp);

    UserRights = new vorta::db::MemoryDataSet(this);
    UserRights->setName(u"UserRights"_s);
    UserRights->addDataField(u"idkey"_s, FieldType::Integer);
    UserRights->addDataField(u"text"_s, FieldType::String, 60);
    // The privilege fields follow idkey and text, so privilege p is field p + 2. The cell hook of
    // the rights grid counts on this.
    for (const char16_t* word : PrivilegeWords)
        UserRights->addDataField(QString::fromUtf16(word), FieldType::Integer);
    UserRights->setHandler(DataSetEvent::AfterOpen, [](AbstractDataSet& ds) {
        ds.fieldByName(u"idkey"_s)->setVisible(false);
        ds.fieldByName(u"text"_s)->setLabel(u"Назва"_s);
    });

    if (appDM) {
        // Separate from the read and write transactions, so that committing a grant does not end
        // theirs. With nowait a lock conflict fails at once instead of blocking the window.
        IBUser = new vorta::db::Transaction(
            *appDM->FIBAppDB, {u"write"_s, u"nowait"_s, u"read_committed"_s, u"rec_version"_s},
            this);
        IBUser->setObjectName(u"IBUser"_s);
        CommonSQLGrant = std::make_unique<vorta::db::Query>(*appDM->FIBAppDB, *IBUser);
    }
}

void TManadgerUsers::CreateControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(u"MainSplitter"_s);
    // The panel must be a direct child of the splitter: the saved width is restored through its
    // parent widget, cast to QSplitter.
    LeftPanel = new QWidget(splitter);
    LeftPanel->setObjectName(u"LeftPanel"_s);
    // Wide enough for the kind list and the list's title, whatever the window's first size.
    LeftPanel->setMinimumWidth(210);
    auto* left = new QVBoxLayout(LeftPanel);
    left->setContentsMargins(0, 0, 0, 0);
    KindCombo = new QComboBox(LeftPanel);
    KindCombo->setObjectName(u"KindCombo"_s);
    KindCombo->addItems({u"Пользователи"_s, u"Роли"_s});
    // The activated signal comes from the user's choice and not from setCurrentIndex, so code that
    // sets the index must call the handler itself.
    connect(KindCombo, &QComboBox::activated, this, &TManadgerUsers::KindComboChange);
    left->addWidget(KindCombo);
    UserGrid = new vorta::grid::DBGrid(LeftPanel);
    UserGrid->setObjectName(u"UserGrid"_s);
    UserGrid->setModel(new vorta::grid::DataSetModel(UserList, UserGrid));
    UserGrid->setColumns({vorta::grid::GridColumn(u"UserName"_s, u"Назва користувача"_s, 200)});
    UserGrid->column(0).readOnly = true;
    UserGrid->horizontalHeader()->setStretchLastSection(true);
    UserGrid->setCellParamsHook(
        [this](const QModelIndex&, const vorta::grid::GridColumn&, vorta::grid::CellParams& p) {
            // One picture serves the whole list, since the filter leaves rows of a single kind in
            // it.
            p.imageIndex = Kind() == 0 ? kUserIcon : kRoleIcon;
        });
    UserGrid->setDrawCellHook(&DrawIconBesideSelection);
    left->addWidget(UserGrid, 1);

    RolesPanel = new QWidget(LeftPanel);
    RolesPanel->setObjectName(u"RolesPanel"_s);
    auto* roles = new QVBoxLayout(RolesPanel);
    roles->setContentsMargins(0, 0, 0, 0);
    roles->addWidget(new QLabel(u"Группы (роли)"_s, RolesPanel));
    RolesGridView = new vorta::grid::DBGrid(RolesPanel);
    RolesGridView->setObjectName(u"RolesGrid"_s);
    RolesGridView->setModel(new vorta::grid::DataSetModel(RolesGrant, RolesGridView));
    RolesGridView->setColumns({vorta::grid::GridColumn(u"RDB$ROLE_NAME"_s, u"Роль"_s, 200)});
    RolesGridView->column(0).readOnly = true;
    RolesGridView->horizontalHeader()->setStretchLastSection(true);
    RolesGridView->setCellParamsHook([this](const QModelIndex& index,
                                            const vorta::grid::GridColumn&,
                                            vorta::grid::CellParams& p) {
        // Column 0 is RDB$USER from the outer join; null becomes an empty string here and means
        // the user is not in the role.
        const bool member = RolesGrant->isOpen() &&
                            !RolesGrant->value(index.row(), 0).toString().trimmed().isEmpty();
        p.imageIndex = member ? kRoleIcon : kNotMemberIcon;
    });
    connect(RolesGridView, &QAbstractItemView::doubleClicked, this, [this] {
        // Brings the action's state up to date with the row just clicked before that state is
        // tested; it may still describe the previous row.
        UpdateActions();
        if (MemberOfRole->isEnabled())
            MemberOfRoleExecute();
    });
    roles->addWidget(RolesGridView, 1);
    left->addWidget(RolesPanel, 1);

    RightsGrid = new vorta::grid::DBGrid(splitter);
    RightsGrid->setObjectName(u"RightsGrid"_s);
    RightsGrid->setMultiSelect(true);
    RightsGrid->setModel(new vorta::grid::DataSetModel(UserRights, RightsGrid));
    QList<vorta::grid::GridColumn> columns{vorta::grid::GridColumn(u"text"_s, u"Назва"_s, 340)};
    const QStringList titles{u"Чтение"_s, u"Вставка"_s, u"Изменение"_s, u"Удаление"_s,
                             u"Выполнение"_s};
    for (int i = 0; i < 5; ++i)
        columns << vorta::grid::GridColumn(QString::fromUtf16(PrivilegeWords[i]), titles[i], 90);
    RightsGrid->setColumns(columns);
    // Marks cannot be typed in. They change through SetGrantExecute, which alters the right on the
    // server and reads it back.
    for (int i = 0; i < RightsGrid->columnCount(); ++i)
        RightsGrid->column(i).readOnly = true;
    // The object names stay in view while the privileges scroll sideways.
    RightsGrid->setFrozenColumns(1);
    // Decides colour and mark for each cell from two sources: RightsObjects says whether a
    // privilege makes sense for the object, UserRights whether the current name has it.
    RightsGrid->setCellParamsHook([this](const QModelIndex& index,
                                         const vorta::grid::GridColumn& column,
                                         vorta::grid::CellParams& p) {
        // Grid column 0 is the object name, hence the minus one. For example, column 3 is
        // privilege 2 and is read below from field 4 of UserRights; the name column gives -1.
        const int privilege = RightsGrid->columnByField(column.fieldName) - 1;
        const bool selected =
            RightsGrid->selectionModel()->isSelected(index) || RightsGrid->currentIndex() == index;
        if (privilege < 0) {
            p.background = palette().color(QPalette::Button);
            return;
        }
        // The idkey value is the object's index in RightsObjects. It is range-checked before use
        // because a missing value would read as 0 and a stale one could lie outside.
        const int row = UserRights->value(index.row(), 0).toInt();
        const bool applies =
            row >= 0 && row < int(RightsObjects.size()) && RightsObjects[row].Applies[privilege];
        // Grey marks a privilege that does not apply to the object. A selected or current cell is
        // left alone so the selection colour stays visible.
        if (!applies && !selected)
            p.background = QColor(216, 216, 216);
        const bool granted = UserRights->value(index.row(), privilege + 2).toInt() == 1;
        // The field holds 0 or 1, which would be shown as a digit. The text must also be empty for
        // DrawMarkCentred to take the cell.
        p.text = QString();
        if (granted)
            p.imageIndex = kGrantedImage;
        p.alignment = Qt::AlignCenter;
    });
    RightsGrid->setDrawCellHook(&DrawMarkCentred);
    // A double click on an object name does nothing: that column is no privilege, so
    // SetGrantEnabled refuses it.
    connect(RightsGrid, &QAbstractItemView::doubleClicked, this, [this] {
        if (SetGrantEnabled())
            SetGrantExecute();
    });
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({260, 900});
    layout->addWidget(splitter, 1);
}

// Builds the actions and shares them between the tool bar, the edit menu and the context menus, so
// that UpdateActions sets caption and state in one place for all of them.
void TManadgerUsers::CreateActions()
{
    using vorta::widgets::ImageList;
    auto action = [this](const QString& name, const QString& text, int image,
                         void (TManadgerUsers::*slot)()) {
        auto* a = new QAction(ImageList::icon(image), text, this);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    New = action(u"New"_s, u"Создать пользователя"_s, 44, &TManadgerUsers::NewExecute);
    Edit = action(u"Edit"_s, u"Изменить пароль"_s, 6, &TManadgerUsers::EditExecute);
    Delete = action(u"Delete"_s, u"Удалить"_s, 8, &TManadgerUsers::DeleteExecute);
    CommonRights = action(u"CommonRights"_s, u"Начальные привилегии"_s, 44,
                          &TManadgerUsers::CommonRightsExecute);
    EditProfile = action(u"EditProfile"_s, u"Редактировать профиль пользователя"_s, 7,
                         &TManadgerUsers::EditProfileExecute);
    SetGrant = action(u"SetGrant"_s, kNotChosen, 59, &TManadgerUsers::SetGrantExecute);
    SetGrant->setToolTip(u"Назначить, отменить привилегию"_s);
    SetGrant->setShortcut(QKeySequence(Qt::Key_Space));
    // With this context and the action added to the grid, Space toggles a right only while the
    // grid or a child of it has the focus; elsewhere the key keeps its usual meaning.
    SetGrant->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    RightsGrid->addAction(SetGrant);
    MemberOfRole =
        action(u"MemberOfRole"_s, u"Добавить в группу"_s, 30, &TManadgerUsers::MemberOfRoleExecute);
    MemberOfRole->setToolTip(u"Включить, исключить из группы"_s);

    SlaveToolBar->addActions({New, Edit, Delete, EditProfile});
    EditMenu->addActions({New, Edit, Delete, CommonRights, EditProfile});

    // Gives a widget its own context menu; a null entry in the list becomes a separator. The menu
    // is a child of the widget and is deleted with it.
    auto popup = [](QWidget* w, const QList<QAction*>& actions) {
        auto* menu = new QMenu(w);
        menu->setObjectName(w->objectName() + u"Popup"_s);
        for (QAction* a : actions) {
            if (a)
                menu->addAction(a);
            else
                menu->addSeparator();
        }
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        // A grid reports the point in its cells' coordinates, below the titles.
        auto* area = qobject_cast<QAbstractScrollArea*>(w);
        QWidget* origin = area ? area->viewport() : w;
        QObject::connect(
            w, &QWidget::customContextMenuRequested, menu,
            [origin, menu](const QPoint& pos) { menu->popup(origin->mapToGlobal(pos)); });
    };
    popup(UserGrid, {New, Edit, Delete, CommonRights, EditProfile});
    QList<QAction*> rights{SetGrant};
    if (TSystemDM* system = Context().System)
        rights << nullptr << system->GridSelectAll << system->GridCopy << system->GridSaveSelection;
    popup(RightsGrid, rights);
    popup(RolesGridView, {MemberOfRole});
}

void TManadgerUsers::CreateSettings()
{
    SlavePropStorage->setSection(kSection);
    // Stores the left panel's width as text and turns it back into splitter sizes. The panel
    // cannot simply be resized, because the splitter governs its width.
    SlavePropStorage->addCustomProp(
        u"LeftPanel.Width"_s, [this] { return QString::number(LeftPanel->width()); },
        [this](const QString& text) {
            bool ok = false;
            const int width = text.trimmed().toInt(&ok);
            auto* splitter = static_cast<QSplitter*>(LeftPanel->parentWidget());
            // Text that is not a positive number is ignored. A stored 300 in a splitter 1000 wide
            // gives 300 and 700; in one 400 wide the second figure is raised from 100 to 200, and
            // the splitter scales both to fit.
            if (ok && width > 0)
                splitter->setSizes({width, std::max(200, splitter->width() - width)});
        });
}

// Gives 0 for users and 1 for roles. Before the combo box exists, or while it has no choice, the
// answer is 0, so the list filter can be evaluated at any time.
int TManadgerUsers::Kind() const
{
    return KindCombo ? std::max(0, KindCombo->currentIndex()) : 0;
}

// An empty result means there is no current name: the list is closed or has no current row.
// Callers test for that before they act.
QString TManadgerUsers::CurrentName() const
{
    if (!UserList->isOpen() || UserList->currentRow() < 0)
        return {};
    return UserList->value(u"UserName"_s).toString().trimmed();
}

// Rebuilds the list from two sources, accounts from the security service and roles from the system
// table. If one source fails, the names from the other are still listed.
void TManadgerUsers::FillUserList()
{
    TFAppDM* appDM = Context().AppDM;
    // The filter is off during filling so that rows of both kinds are handled, including those the
    // combo box currently hides.
    UserList->setFiltered(false);
    UserList->emptyTable();
    auto add = [this](const QString& name, int type) {
        UserList->append();
        UserList->setValue(u"UserName"_s, name.trimmed());
        UserList->setValue(u"UserType"_s, type);
        UserList->post();
    };
    vorta::db::SecurityService* service = appDM->AppSecuritySrv;
    try {
        service->activate();
        for (const vorta::db::ServerUser& u : service->users())
            add(u.userName, 0);
    } catch (const vorta::db::Error& e) {
        // Shown once; the roles are listed all the same.
        vorta::ui::error(ServerErrorMessage(e), this);
    }
    // Stands after the catch so that the service is released whether or not the users could be
    // read.
    service->deactivate();
    if (Context().System->OpenDataSet({RoleList}, false) == 0) {
        for (int row = 0; row < RoleList->recordCount(); ++row)
            add(RoleList->value(row, RoleList->fieldIndex(u"RDB$ROLE_NAME"_s)).toString(), 1);
        // Closed again at once, since the names are now copied; the next call opens it afresh and
        // sees roles created meanwhile.
        Context().System->CloseDataSet({RoleList});
    }
    UserList->setFiltered(true);
    UserList->first();
    // Called directly so that the details match the rebuilt list even if its cursor ends where it
    // was.
    UserChanged();
}

// Brings everything that depends on the current name into step with it. It runs from the list's
// signals and also by hand after a refill, so it must be harmless to repeat.
void TManadgerUsers::UserChanged()
{
    const QString name = CurrentName();
    UsersGrants->setParam(u"UserName"_s, name);
    RolesGrant->setParam(u"USERNAME"_s, name);
    UserProfile->setParam(u"username"_s, name);
    if (!Context().System)
        return;
    if (name.isEmpty()) {
        // With no name the sets are closed, which leaves the previous name's grants out of the
        // table that FillUserRights builds next.
        Context().System->CloseDataSet({UsersGrants, RolesGrant, UserProfile});
    } else {
        Context().System->RefreshDataSet({UsersGrants, UserProfile});
        // Membership is shown for users only; for a role the panel is hidden and the query is not
        // run.
        if (Kind() == 0)
            Context().System->RefreshDataSet({RolesGrant});
    }
    FillUserRights();
}

// Rewrites the table with one row per entry of RightsObjects and marks the privileges found in
// UsersGrants. With that set closed the rows are still there, only without marks.
void TManadgerUsers::FillUserRights()
{
    if (!UserRights->isOpen())
        return;
    // Painting is held back while the table is emptied and refilled; it must be switched on again
    // at the end.
    RightsGrid->setUpdatesEnabled(false);
    const int keep = UserRights->currentRow();
    UserRights->emptyTable();
    QSet<QString> granted;
    if (UsersGrants->isOpen()) {
        for (int row = 0; row < UsersGrants->recordCount(); ++row) {
            // Each grant becomes one key of privilege letter and object: S on USERPROFILE gives
            // S:USERPROFILE. Both parts are trimmed so that blank padding cannot spoil the
            // comparison, and the same right granted twice counts once.
            granted << UsersGrants->value(row, 0).toString().trimmed() + u':' +
                           UsersGrants->value(row, 1).toString().trimmed();
        }
    }
    for (int i = 0; i < int(RightsObjects.size()); ++i) {
        const TRightsObject& object = RightsObjects[i];
        UserRights->append();
        UserRights->setValue(u"idkey"_s, i);
        UserRights->setValue(u"text"_s, QString::fromUtf16(object.Text));
        for (int p = 0; p < 5; ++p) {
            int mark = 0;
            // A privilege that does not apply stays 0 whatever the server lists for the object.
            if (object.Applies[p]) {
                const QString letter{QChar(PrivilegeLetters[p])};
                mark = granted.contains(letter + u':' + QString::fromUtf16(object.Objects)) ? 1 : 0;
            }
            UserRights->setValue(QString::fromUtf16(PrivilegeWords[p]), mark);
        }
        UserRights->post();
    }
    // The rows are the same for every name, so the old position still means the same object. On
    // the first filling there is no position to keep and row 0 is taken.
    UserRights->setCurrentRow(keep >= 0 && keep < UserRights->recordCount() ? keep : 0);
    RightsGrid->setUpdatesEnabled(true);
}

void TManadgerUsers::KindComboChange()
{
    // The filter depends on the combo box, which the data set does not watch; switching it off and
    // on makes every row be tested against the new kind.
    UserList->setFiltered(false);
    UserList->setFiltered(true);
    UserList->first();
    RolesPanel->setVisible(Kind() == 0);
    New->setText(Kind() == 0 ? u"Создать пользователя"_s : u"Создать роль"_s);
    UserChanged();
}

// Names go into the text of GRANT, CREATE ROLE and similar statements, which cannot take them as
// parameters. The methods here therefore call this before they build such a statement; a refusal
// has already been shown to the user.
bool TManadgerUsers::CheckName(const QString& Name)
{
    if (IsPlainIdentifier(Name))
        return true;
    vorta::ui::error(u"Недопустимое имя \"%1\": допускаются латинские буквы, цифры, \"_\" и "
                     "\"$\", первой должна быть буква, не более 31 символа."_s.arg(Name),
                     this);
    return false;
}

bool TManadgerUsers::IsLoggedInUser(const QString& Name) const
{
    TFAppDM* appDM = Context().AppDM;
    for (const QString& line : appDM->FIBAppDB->params()) {
        // The prefix is 10 characters long, so user_name=SYSDBA leaves SYSDBA. The first such line
        // decides, letter case is ignored, and without one the answer is false.
        if (line.startsWith(u"user_name="_s, Qt::CaseInsensitive))
            return line.mid(10).trimmed().compare(Name, Qt::CaseInsensitive) == 0;
    }
    return false;
}

// Runs one statement in its own transaction and ends that transaction whatever happens, so one
// refusal does not affect the statements after it. Quiet suppresses the messages but not the false
// result; Message receives the text of an execution error, not of a commit error.
bool TManadgerUsers::RunAdminStatement(const QString& Sql, bool Quiet, QString* Message)
{
    bool ok = true;
    try {
        CommonSQLGrant->close();
        CommonSQLGrant->setSql(Sql);
        if (!IBUser->isActive())
            IBUser->start();
        CommonSQLGrant->exec();
        CommonSQLGrant->close();
    } catch (const vorta::db::Error& e) {
        ok = false;
        if (Message)
            *Message = e.message();
        if (!Quiet)
            vorta::ui::error(ServerErrorMessage(e), this);
    }
    // The commit is tried even after a failed statement, so the next call does not inherit an open
    // transaction. It has its own handler because the server may refuse a change only at this
    // point, and that must also count as failure.
    try {
        if (IBUser->isActive())
            IBUser->commit();
    } catch (const vorta::db::Error& e) {
        ok = false;
        if (!Quiet)
            vorta::ui::error(ServerErrorMessage(e), this);
    }
    return ok;
}

// Goes on after a refusal and returns the statements that failed, so the caller can show them
// together. An empty list means all were carried out.
QStringList TManadgerUsers::GrantInitialPrivileges(const QString& Name)
{
    QStringList refused;
    for (const QString& sql : InitialPrivilegeStatements(Name)) {
        if (!RunAdminStatement(sql, true))
            refused << sql;
    }
    return refused;
}

// Refilling puts the cursor on the first row, so the name to keep is looked up afterwards. An
// empty name leaves the cursor there.
void TManadgerUsers::RefreshAll(const QString& KeepName)
{
    FillUserList();
    if (!KeepName.isEmpty())
        UserList->locate(u"UserName"_s, KeepName);
    UserChanged();
}

// The dialog calls Save with what was typed; false means nothing was created. A user is made by
// the security service, a role by SQL. Only a role receives the initial privileges here; for a
// user they are given through CommonRightsExecute.
void TManadgerUsers::NewExecute()
{
    const int kind = Kind();
    TUserDlg dialog(kind, this);
    QString created;
    dialog.Save = [this, kind, &created](TUserDlg& d) {
        const QString name = d.Name();
        if (!CheckName(name))
            return false;
        if (kind == 0) {
            if (d.Password().isEmpty()) {
                vorta::ui::error(u"Пароль не может быть пустым"_s, this);
                return false;
            }
            vorta::db::SecurityService* service = Context().AppDM->AppSecuritySrv;
            try {
                service->activate();
                vorta::db::ServerUser user;
                user.userName = name;
                user.password = d.Password();
                service->addUser(user);
                service->deactivate();
            } catch (const vorta::db::Error& e) {
                // The service is deactivated on the failing path too, since the call above is
                // skipped when addUser throws.
                service->deactivate();
                vorta::ui::error(ServerErrorMessage(e), this);
                return false;
            }
            created = name;
            return true;
        }
        // The role is committed by this call before any privilege is granted to it. If it cannot
        // be created, no grants are tried.
        if (!RunAdminStatement(u"CREATE ROLE %1"_s.arg(QuotedIdentifier(name))))
            return false;
        created = name;
        const QStringList refused = GrantInitialPrivileges(name);
        // Refused privileges are only a warning: the role exists by now, so the result is still
        // true.
        if (!refused.isEmpty()) {
            vorta::ui::warning(u"Не выполнены начальные привилегии:\r"_s + refused.join(u'\r'),
                               this);
        }
        return true;
    };
    vorta::ui::exec(dialog);
    // After a cancelled dialog the name is empty and the list returns to its first row.
    RefreshAll(created);
}

// Changes a user's password. A role has nothing to edit, so for it Save accepts without doing
// anything.
void TManadgerUsers::EditExecute()
{
    const QString name = CurrentName();
    if (name.isEmpty())
        return;
    const int kind = Kind();
    TUserDlg dialog(kind, this);
    // The boxes start empty: a password handed to the service before is never shown.
    dialog.SetFixedName(name);
    dialog.Save = [this, kind, name](TUserDlg& d) {
        if (kind != 0)
            return true;
        if (d.Password().isEmpty()) {
            vorta::ui::error(u"Пароль не может быть пустым"_s, this);
            return false;
        }
        vorta::db::SecurityService* service = Context().AppDM->AppSecuritySrv;
        try {
            service->activate();
            vorta::db::ServerUser user;
            user.userName = name;
            user.password = d.Password();
            service->modifyUser(user);
            service->deactivate();
        } catch (const vorta::db::Error& e) {
            service->deactivate();
            vorta::ui::error(ServerErrorMessage(e), this);
            return false;
        }
        // The service logs in as the administrator: after changing one's own password it
        // must use the new one.
        if (IsLoggedInUser(name)) {
            QStringList params = service->params();
            // Old password lines are removed before the new one is added, leaving exactly one.
            // This is reached only after modifyUser succeeded, so a refused change keeps the old
            // login data.
            params.removeIf(
                [](const QString& l) { return l.startsWith(u"password="_s, Qt::CaseInsensitive); });
            params << u"password="_s + d.Password();
            service->setParams(params);
        }
        return true;
    };
    vorta::ui::exec(dialog);
    RefreshAll(name);
}

// Deletes the current user or role after a confirmation. The account this connection was opened
// with is refused.
void TManadgerUsers::DeleteExecute()
{
    const QString name = CurrentName();
    if (name.isEmpty() ||
        !vorta::ui::confirm(u"Удалить строку [%1]? Вы уверены?"_s.arg(name), this))
        return;
    if (Kind() == 0) {
        if (IsLoggedInUser(name)) {
            vorta::ui::error(u"Нельзя удалить текущего пользователя"_s, this);
            return;
        }
        vorta::db::SecurityService* service = Context().AppDM->AppSecuritySrv;
        try {
            service->activate();
            service->deleteUser(name);
            service->deactivate();
        } catch (const vorta::db::Error& e) {
            service->deactivate();
            vorta::ui::error(ServerErrorMessage(e), this);
            // The user still exists after a failure, so the cursor is put back on that name.
            RefreshAll(name);
            return;
        }
        // The server keeps a name's grants without its user; a later user of that name would
        // inherit them.
        if (CheckName(name))
            RunAdminStatement(u"REVOKE ALL ON ALL FROM %1"_s.arg(QuotedIdentifier(name)), true);
    } else if (CheckName(name)) {
        RunAdminStatement(u"DROP ROLE %1"_s.arg(QuotedIdentifier(name)));
    }
    RefreshAll({});
}

// Gives the initial privileges to the current name, be it a user or a role; it can be repeated,
// for example after some were refused.
void TManadgerUsers::CommonRightsExecute()
{
    const QString name = CurrentName();
    if (name.isEmpty() || !CheckName(name))
        return;
    const QStringList refused = GrantInitialPrivileges(name);
    if (!refused.isEmpty())
        vorta::ui::warning(u"Не выполнены начальные привилегии:\r"_s + refused.join(u'\r'), this);
    RefreshAll(name);
}

void TManadgerUsers::EditProfileExecute()
{
    if (UserProfile->isOpen() && !UserProfile->isEmpty())
        UserProfile->edit();
}

// Compares field names instead of counting columns, so the result does not depend on where a
// privilege column stands. It is -1 without a current cell and on the object name column.
int TManadgerUsers::CurrentPrivilege() const
{
    const QModelIndex index = RightsGrid->currentIndex();
    if (!index.isValid())
        return -1;
    const int column = RightsGrid->currentColumn();
    if (column < 0 || column >= RightsGrid->columnCount())
        return -1;
    const QString field = RightsGrid->column(column).fieldName;
    for (int p = 0; p < 5; ++p) {
        if (field.compare(QString::fromUtf16(PrivilegeWords[p]), Qt::CaseInsensitive) == 0)
            return p;
    }
    return -1;
}

// True when there is a current name, a current object row and a privilege column that applies to
// that object. The result also guarantees that idkey and CurrentPrivilege are valid indexes, which
// its callers use without further checks.
bool TManadgerUsers::SetGrantEnabled() const
{
    if (CurrentName().isEmpty() || !UserRights->isOpen() || UserRights->currentRow() < 0)
        return false;
    const QVariant key = UserRights->value(u"idkey"_s);
    const int privilege = CurrentPrivilege();
    if (key.isNull() || privilege < 0)
        return false;
    const int row = key.toInt();
    return row >= 0 && row < int(RightsObjects.size()) && RightsObjects[row].Applies[privilege];
}

// Toggles the right under the cursor: a mark of 1 leads to a revoke, 0 to a grant.
void TManadgerUsers::SetGrantExecute()
{
    if (!SetGrantEnabled())
        return;
    const QString name = CurrentName();
    if (!CheckName(name))
        return;
    // Row, privilege and column are taken before any statement runs, because FillUserRights
    // empties the table and the grid loses its current cell.
    const int row = UserRights->value(u"idkey"_s).toInt();
    const int privilege = CurrentPrivilege();
    const int column = RightsGrid->currentColumn();
    const bool granted =
        UserRights->value(QString::fromUtf16(PrivilegeWords[privilege])).toInt() != 0;
    bool ok = false;
    for (const QString& sql : GrantStatements(row, privilege, name, !granted))
        ok = RunAdminStatement(sql);
    if (ok) {
        // The mark is rebuilt from the server's own list instead of being flipped here, so it
        // shows what is really granted.
        Context().System->RefreshDataSet({UsersGrants});
        FillUserRights();
    }
    UserRights->locate(u"idkey"_s, row);
    // Puts the cursor back on the same cell, so Space can be pressed again to undo the change. The
    // column number is converted to the grid's section first, as the model index needs the latter.
    RightsGrid->setCurrentIndex(
        RightsGrid->model()->index(UserRights->currentRow(), RightsGrid->sectionOfColumn(column)));
}

// Puts the current user into the current role or takes him out, depending on whether the outer
// join found a membership row.
void TManadgerUsers::MemberOfRoleExecute()
{
    const QString name = CurrentName();
    if (name.isEmpty() || !RolesGrant->isOpen() || RolesGrant->currentRow() < 0)
        return;
    // Read before the refresh, which moves the cursor; afterwards the same role is looked up again
    // by this name.
    const QString role = RolesGrant->value(u"RDB$ROLE_NAME"_s).toString().trimmed();
    if (!CheckName(name) || !CheckName(role))
        return;
    const bool member = !RolesGrant->value(u"RDB$USER"_s).isNull();
    RunAdminStatement(
        member ? u"REVOKE %1 FROM %2"_s.arg(QuotedIdentifier(role), QuotedIdentifier(name))
               : u"GRANT %1 TO %2"_s.arg(QuotedIdentifier(role), QuotedIdentifier(name)));
    // Reread whether or not the statement succeeded, so the picture beside the role matches the
    // server either way.
    Context().System->RefreshDataSet({RolesGrant});
    RolesGrant->locate(u"RDB$ROLE_NAME"_s, role);
}

// Derives captions and enabled states from the current rows, so that each toggling action names
// what it would do next.
void TManadgerUsers::UpdateActions()
{
    const bool current = UserList->isOpen() && !CurrentName().isEmpty();
    Edit->setEnabled(current);
    Delete->setEnabled(current);
    CommonRights->setEnabled(current);
    EditProfile->setEnabled(UserProfile->isOpen() && !UserProfile->isEmpty());
    const bool grant = SetGrantEnabled();
    SetGrant->setEnabled(grant);
    if (!grant) {
        SetGrant->setText(kNotChosen);
    } else {
        // CurrentPrivilege cannot be -1 in this branch, as SetGrantEnabled has just ruled that
        // out; without that test the array would be read out of bounds.
        const bool granted =
            UserRights->value(QString::fromUtf16(PrivilegeWords[CurrentPrivilege()])).toInt() != 0;
        SetGrant->setText(granted ? u"Отменить право"_s : u"Дать право"_s);
    }
    const bool role = current && RolesGrant->isOpen() && RolesGrant->currentRow() >= 0;
    MemberOfRole->setEnabled(role);
    if (role) {
        MemberOfRole->setText(RolesGrant->value(u"RDB$USER"_s).isNull() ? u"Добавить в группу"_s
                                                                        : u"Исключить из группы"_s);
    }
}

void TManadgerUsers::ActivateHook()
{
    // Users and roles may have changed while another window was in front, so the list is read
    // again. CurrentName returns its own string, which survives the emptying of the list and
    // brings the cursor back.
    RefreshAll(CurrentName());
}
