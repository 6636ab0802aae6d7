/*
 * Tests the users and privileges window of an administration client against a real Firebird
 * server. The fixture shares one server and one database across its tests, while each test opens
 * its own data modules and window over them. Tests drive the window through its actions, with a
 * script answering dialogs and message boxes, then check the outcome over separate connections, so
 * that only committed effects count. Because the database is shared, users, roles and grants made
 * by one test stay visible to the next unless removed. Two plain tests outside the fixture cover
 * the SQL builders and the profile record page.
 */
#include "client/admin/UAdminPages.h"
#include "client/admin/UAdminSql.h"
#include "client/admin/UManadgerUsers.h"
#include "client/admin/UUserDlg.h"
#include "client/data/UFAppDM.h"
#include "client/shell/UMasterForm.h"
#include "client/shell/URecordPages.h"
#include "client/shell/USystemDM.h"
#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/MemoryDataSet.h"
#include "platform/db/Query.h"
#include "platform/db/SecurityService.h"
#include "platform/db/Transaction.h"
#include "platform/grid/DBGrid.h"
#include "platform/ui/Script.h"
#include "tests/platform/grid/GridTestMain.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestServer.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using vorta::test::TestDatabase;
using vorta::test::TestServer;

namespace {

const QString kNotChosen = u"Об\u0060єкт не вибрано"_s;

// The users window over a database of the private server, logged in as SYSDBA, with the
// security service reaching the same server.
class UsersTest : public ::testing::Test
{
protected:
    // Runs once for the whole fixture. The database is built on the server, so the server has to
    // exist first, and TearDownTestSuite deletes them in the opposite order.
    static void SetUpTestSuite()
    {
        vorta::test::widgetApp();
        server = new TestServer;
        database = new TestDatabase(*server, TestDatabase::Content::Schema);
    }
    static void TearDownTestSuite()
    {
        delete database;
        delete server;
        database = nullptr;
        server = nullptr;
    }
    // The window was given raw pointers to both modules, so it has to go before them. Resetting a
    // pointer that a test never filled does nothing.
    void TearDown() override
    {
        form.reset();
        appDM.reset();
        systemDM.reset();
    }

    // Builds fresh modules, opens the connection and points the security service at the same
    // server before the window is made. Assigning the modules destroys earlier ones, so a window
    // from a previous call must be gone by then; the caller keeps the result in form for TearDown
    // to release.
    std::unique_ptr<TManadgerUsers> Open(const QStringList& params = TestServer::sysdbaParams())
    {
        systemDM = std::make_unique<TSystemDM>(nullptr, programDir.path());
        appDM = std::make_unique<TFAppDM>(nullptr, programDir.path());
        appDM->FIBAppDB->setDatabaseName(database->connectionString());
        appDM->FIBAppDB->setParams(params);
        appDM->FIBAppDB->open();
        appDM->AppSecuritySrv->setParams(params);
        appDM->AppSecuritySrv->setServerName(u"127.0.0.1/%1"_s.arg(server->port()));
        appDM->AppSecuritySrv->setProtocol(vorta::db::SecurityService::Protocol::Tcp);
        return std::make_unique<TManadgerUsers>(
            nullptr, TModuleContext{appDM.get(), systemDM.get(), nullptr, nullptr});
    }

    static QStringList Params(const QString& user, const QString& password)
    {
        return {u"user_name="_s + user, u"password="_s + password, u"lc_ctype=WIN1251"_s};
    }

    // The first column of every row, trimmed, through a SYSDBA connection of its own.
    static QStringList Select(const QString& sql)
    {
        // A separate read committed transaction sees only what has been committed, so a change the
        // window left pending would not show up here.
        auto db = database->connect();
        vorta::db::Transaction tr(*db, {u"read"_s, u"read_committed"_s, u"rec_version"_s});
        vorta::db::Query q(*db, tr);
        q.setSql(sql);
        q.exec();
        // Firebird pads the names in its system tables with blanks; trimming them lets callers
        // compare with plain strings.
        QStringList values;
        while (q.next())
            values << q.value(0).toString().trimmed();
        return values;
    }
    static void Exec(const QString& sql)
    {
        auto db = database->connect();
        vorta::db::Transaction tr(*db, {u"write"_s});
        vorta::db::Query q(*db, tr);
        q.setSql(sql);
        q.exec();
        // Committed so that the window and the other test connections can see the change.
        tr.commit();
    }
    // Runs a statement as another user; the server's error code, or 0.
    static long ExecAs(const QStringList& params, const QString& sql)
    {
        // Connecting is inside the try as well, so a refused login comes back as an error code
        // just like a refused statement.
        try {
            auto db = database->connect(params);
            vorta::db::Transaction tr(*db, {u"write"_s});
            vorta::db::Query q(*db, tr);
            q.setSql(sql);
            q.exec();
            // A permitted statement is undone, so probing for a right with an UPDATE leaves the
            // data as it was.
            tr.rollback();
            return 0;
        } catch (const vorta::db::Error& e) {
            // An error that carries no code becomes -1, which keeps 0 for success alone.
            return e.errorCode() ? e.errorCode() : -1;
        }
    }
    static QStringList Roles() { return Select(u"SELECT RDB$ROLE_NAME FROM RDB$ROLES"_s); }

    // Kind 0 lists users and kind 1 lists roles. The ASSERT macros leave only this helper, not the
    // calling test, which goes on after a failed lookup.
    void Choose(int kind, const QString& name)
    {
        form->KindCombo->setCurrentIndex(kind);
        form->KindComboChange();
        ASSERT_TRUE(form->UserList->locate(u"UserName"_s, name)) << name.toStdString();
        ASSERT_EQ(form->CurrentName(), name);
    }
    // Makes one cell of the rights grid current. The privilege is a field name, turned into the
    // view's section for its column; the row is the object's index, the same number that
    // GrantStatements takes. UpdateActions then brings the actions in line with the new cell.
    void Cell(int row, const QString& privilege)
    {
        vorta::grid::DBGrid* g = form->RightsGrid;
        g->setCurrentIndex(g->model()->index(row, g->sectionOfColumn(g->columnByField(privilege))));
        form->UpdateActions();
    }

    static TestServer* server;
    static TestDatabase* database;
    // Declared before the modules that receive its path, so the directory outlives them when the
    // fixture is destroyed.
    QTemporaryDir programDir;
    std::unique_ptr<TSystemDM> systemDM;
    std::unique_ptr<TFAppDM> appDM;
    std::unique_ptr<TManadgerUsers> form;
};

TestServer* UsersTest::server = nullptr;
TestDatabase* UsersTest::database = nullptr;

TEST(AdminSql, NamesAreCheckedAndQuotedAsTheyStand)
{
    // Each name breaks one rule: empty, a blank, either kind of quote, non-Latin letters, a
    // leading digit, a leading underscore, or 32 characters. The accepted list shows the other
    // side of the limits: 31 characters pass, and digits, $ and _ are fine after the first letter.
    for (const QString& bad : {u""_s, u"A B"_s, u"O'NEIL"_s, u"SAY\"HI"_s, u"ИВАНОВ"_s, u"1CLERK"_s,
                               QString(32, u'A'), u"_X"_s}) {
        EXPECT_FALSE(IsPlainIdentifier(bad)) << bad.toStdString();
    }
    for (const QString& good : {u"CLERK"_s, u"Mixed"_s, u"A$1_"_s, QString(31, u'A')})
        EXPECT_TRUE(IsPlainIdentifier(good)) << good.toStdString();
    // Object 40 with privilege 4 is execute on a procedure, which needs the PROCEDURE keyword. The
    // double quotes keep the case of Mixed, which the server would otherwise fold to MIXED.
    EXPECT_EQ(GrantStatements(40, 4, u"Mixed"_s, true),
              QStringList{u"GRANT execute ON PROCEDURE SP_GETPROFIT TO \"Mixed\""_s});
    EXPECT_EQ(GrantStatements(32, 2, u"CLERK"_s, false),
              QStringList{u"REVOKE update ON OPTIONS FROM \"CLERK\""_s});
    // The count is fixed, so adding or removing an initial privilege statement means changing it
    // here too.
    EXPECT_EQ(InitialPrivilegeStatements(u"R"_s).size(), 37);
}

TEST_F(UsersTest, EveryObjectOfTheTableExistsInAFreshDatabase)
{
    const QStringList relations = Select(u"SELECT RDB$RELATION_NAME FROM RDB$RELATIONS"_s);
    const QStringList procedures = Select(u"SELECT RDB$PROCEDURE_NAME FROM RDB$PROCEDURES"_s);
    // Applies[4] is the execute column, so an object that has it is looked up among the procedures
    // and any other among the relations. A misspelt entry in the table fails here.
    for (const TRightsObject& object : RightsObjects) {
        const QString name = QString::fromUtf16(object.Objects);
        EXPECT_TRUE((object.Applies[4] ? procedures : relations).contains(name))
            << name.toStdString();
    }
}

TEST_F(UsersTest, OnlySysdbaOpensTheWindow)
{
    // Repeats the start of Open with an ordinary user's parameters, because Open would construct
    // the window directly and bypass the main form, where the refusal is expected.
    systemDM = std::make_unique<TSystemDM>(nullptr, programDir.path());
    appDM = std::make_unique<TFAppDM>(nullptr, programDir.path());
    appDM->FIBAppDB->setDatabaseName(database->connectionString());
    appDM->FIBAppDB->setParams(TestServer::userParams());
    appDM->FIBAppDB->open();
    TMasterForm master;
    TMasterForm::RegisterUnit<TManadgerUsers>(u"MasterP3"_s, 2);
    vorta::ui::Script script;
    // The answer is queued before the window is requested, since the message box appears during
    // that call.
    script.answer(vorta::ui::Button::Ok);
    master.OpenWindowByClass(&TManadgerUsers::staticMetaObject, u"Пароли и привилегии"_s);
    EXPECT_EQ(script.texts(), QStringList{u"Только для системного администратора!"_s});
    EXPECT_EQ(master.CurrentWindow(), nullptr);
    EXPECT_TRUE(master.WindowCaptions().isEmpty());
    // The registry is static and outlives this test, so the entry is put back to empty.
    TMasterForm::RegisterUnit(u"MasterP3"_s, 2, nullptr, {});
}

TEST_F(UsersTest, UserMadeInTheDialogLogsInAndAChangedPasswordReplacesTheOld)
{
    form = Open();
    const QString name = u"KASSIR"_s;
    {
        vorta::ui::Script script;
        bool keptOpen = false;
        script.onDialog(u"UserDlg"_s, [&](QDialog& d) {
            auto& dlg = static_cast<TUserDlg&>(d);
            // Typed as key events in lower case; the user is looked up below as KASSIR.
            QTest::keyClicks(dlg.UserName, u"kassir"_s);
            dlg.Password1->setText(u"pw1"_s);
            dlg.Password2->setText(u"pw2"_s);
            dlg.OkBtn->click();
            // With pw1 against pw2 the dialog has to stay open. Its result still reads Rejected
            // because nothing has accepted it, and the empty script texts below show that no
            // message box came up.
            keptOpen = dlg.isVisible() && dlg.result() == QDialog::Rejected;
            dlg.Password2->setText(u"pw1"_s);
            dlg.OkBtn->click();
        });
        form->New->trigger();
        EXPECT_TRUE(keptOpen);
        EXPECT_TRUE(script.texts().isEmpty()) << script.texts().join(u"|"_s).toStdString();
    }
    // The login is what is being tested; the statement itself needs no granted right.
    EXPECT_EQ(ExecAs(Params(name, u"pw1"_s), u"SELECT 1 FROM RDB$DATABASE"_s), 0);
    Choose(0, name);
    {
        vorta::ui::Script script;
        script.onDialog(u"UserDlg"_s, [&](QDialog& d) {
            auto& dlg = static_cast<TUserDlg&>(d);
            // The boxes start empty and the name cannot be changed.
            EXPECT_TRUE(dlg.Password1->text().isEmpty());
            EXPECT_TRUE(dlg.UserName->isReadOnly());
            dlg.OkBtn->click(); // empty
            dlg.Password1->setText(u"pw2"_s);
            dlg.Password2->setText(u"pw2"_s);
            dlg.OkBtn->click();
        });
        // Queued after the handler is registered but before the action runs, so it is ready for
        // the message that the empty password raises inside the dialog.
        script.answer(vorta::ui::Button::Ok);
        form->Edit->trigger();
        EXPECT_EQ(script.texts(), QStringList{u"Пароль не может быть пустым"_s});
    }
    // The old password now gets the server's login error. The same code is expected again once the
    // user has been deleted.
    EXPECT_EQ(ExecAs(Params(name, u"pw1"_s), u"SELECT 1 FROM RDB$DATABASE"_s), 335544472);
    EXPECT_EQ(ExecAs(Params(name, u"pw2"_s), u"SELECT 1 FROM RDB$DATABASE"_s), 0);

    // Deleting also drops the name's grants, so that a later user of that name starts clean.
    Exec(u"GRANT SELECT ON DEPOT TO KASSIR"_s);
    Choose(0, name);
    {
        vorta::ui::Script script;
        script.answer(vorta::ui::Button::Yes);
        form->Delete->trigger();
        EXPECT_EQ(script.texts(), QStringList{u"Удалить строку [KASSIR]? Вы уверены?"_s});
    }
    EXPECT_EQ(ExecAs(Params(name, u"pw2"_s), u"SELECT 1 FROM RDB$DATABASE"_s), 335544472);
    EXPECT_TRUE(
        Select(u"SELECT RDB$RELATION_NAME FROM RDB$USER_PRIVILEGES WHERE RDB$USER='KASSIR'"_s)
            .isEmpty());
    // SYSDBA is the user Open connected as. The confirmation comes first and the refusal second,
    // hence value(1), which yields an empty string rather than failing if there was no second
    // message.
    Choose(0, u"SYSDBA"_s);
    vorta::ui::Script script;
    script.answer(vorta::ui::Button::Yes).answer(vorta::ui::Button::Ok);
    form->Delete->trigger();
    EXPECT_EQ(script.texts().value(1), u"Нельзя удалить текущего пользователя"_s);
}

TEST_F(UsersTest, NewRoleGetsTheInitialPrivilegesOnlyWhenCreated)
{
    form = Open();
    form->KindCombo->setCurrentIndex(1);
    form->KindComboChange();
    // Types a role name, presses OK and returns the message texts, so an empty list means no
    // message was shown. The Cancel click ends the dialog if OK left it open; otherwise the modal
    // call would not return.
    auto create = [this](const QString& typed) {
        vorta::ui::Script script;
        script.onDialog(u"UserDlg"_s, [&](QDialog& d) {
            auto& dlg = static_cast<TUserDlg&>(d);
            QTest::keyClicks(dlg.RoleName, typed);
            dlg.OkBtn->click();
            dlg.CancelBtn->click();
        });
        script.answer(vorta::ui::Button::Ok);
        form->New->trigger();
        return script.texts();
    };
    EXPECT_TRUE(create(u"clerks"_s).isEmpty());
    // Select returns only the first column, so the privilege letter and the object are joined into
    // one string, such as "S DEPOT".
    QStringList rights = Select(u"SELECT TRIM(RDB$PRIVILEGE) || ' ' || TRIM(RDB$RELATION_NAME) "
                                "FROM RDB$USER_PRIVILEGES WHERE RDB$USER='CLERKS'"_s);
    QStringList expected;
    // Rebuilds the same strings from the statements. "GRANT SELECT, UPDATE ON OPTIONS TO ..."
    // loses the six characters of "GRANT " and gives "S OPTIONS" and "U OPTIONS", while ALL stands
    // for five letters. The parsing takes the first word after ON as the object, so it suits
    // grants on tables, not on procedures.
    for (const QString& sql : InitialPrivilegeStatements(u"CLERKS"_s)) {
        const QString object = sql.section(u" ON "_s, 1).section(u' ', 0, 0);
        const QString list = sql.section(u" ON "_s, 0, 0).mid(6);
        const QStringList letters =
            list == u"ALL"_s
                ? QStringList{u"S"_s, u"I"_s, u"U"_s, u"D"_s, u"R"_s}
                : list.split(u", "_s).replaceInStrings(QRegularExpression(u"^(.).*"_s), u"\\1"_s);
        for (const QString& l : letters)
            expected << l + u' ' + object;
    }
    // The query has no ORDER BY, so both lists are sorted. Comparing them whole also catches extra
    // or repeated grants.
    rights.sort();
    expected.sort();
    EXPECT_EQ(rights, expected);
    EXPECT_TRUE(form->UserList->locate(u"UserName"_s, u"CLERKS"_s));

    // A name that holds grants as a user cannot become a role: no grant goes to it.
    Exec(u"GRANT SELECT ON DEPOT TO STOREMAN"_s);
    const QStringList texts = create(u"storeman"_s);
    // Stops here unless there is exactly one message, as the next line indexes into the list.
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts.at(0).startsWith(u"Ошибка! Сообщение сервера:\r"_s));
    // Had the initial privileges been granted in spite of the error, more rows than the one for
    // DEPOT would appear.
    EXPECT_EQ(Select(u"SELECT RDB$RELATION_NAME FROM RDB$USER_PRIVILEGES WHERE "
                     "RDB$USER='STOREMAN'"_s),
              QStringList{u"DEPOT"_s});
}

TEST_F(UsersTest, BadNamesAreRefusedAndMixedCaseRolesStayApart)
{
    form = Open();
    form->KindCombo->setCurrentIndex(1);
    form->KindComboChange();
    const QStringList before = Roles();
    for (const QString& bad :
         {u"A B"_s, u"O'NEIL"_s, u"SAY\"HI"_s, u"КЛЕРК"_s, u"1CLERK"_s, QString(32, u'A'), u""_s}) {
        vorta::ui::Script script;
        QString kept;
        script.onDialog(u"UserDlg"_s, [&](QDialog& d) {
            auto& dlg = static_cast<TUserDlg&>(d);
            // Raises the length limit so that the 32-character name arrives whole, and setText
            // bypasses any validator. The name therefore reaches the check behind OK.
            dlg.RoleName->setMaxLength(64);
            dlg.RoleName->setText(bad);
            dlg.OkBtn->click();
            // Read before Cancel, to show that a refused name stays in the box for correction.
            kept = dlg.RoleName->text();
            dlg.CancelBtn->click();
        });
        script.answer(vorta::ui::Button::Ok);
        form->New->trigger();
        EXPECT_EQ(script.texts().size(), 1) << bad.toStdString();
        EXPECT_EQ(kept, bad);
        EXPECT_EQ(Roles(), before);
    }
    // Quoted and unquoted, these are two different roles, Mixed and MIXED. Deleting the first
    // without quotes would drop the second instead.
    Exec(u"CREATE ROLE \"Mixed\""_s);
    Exec(u"CREATE ROLE MIXED"_s);
    // The roles were created behind the window's back, so its lists are refreshed before Choose
    // looks for one.
    form->ActivateHook();
    Choose(1, u"Mixed"_s);
    vorta::ui::Script script;
    script.answer(vorta::ui::Button::Yes);
    form->Delete->trigger();
    EXPECT_TRUE(Roles().contains(u"MIXED"_s));
    EXPECT_FALSE(Roles().contains(u"Mixed"_s));
}

TEST_F(UsersTest, SetGrantGivesAndTakesOneRightOfTheUsersOwnConnection)
{
    form = Open();
    const QString user = TestServer::user();
    Choose(0, user);
    const QString update = u"UPDATE OPTIONS SET OP1 = 1"_s;
    // The user must start without this right, which is why tests that grant it on the shared
    // database take it back.
    EXPECT_EQ(ExecAs(TestServer::userParams(), update), 335544352);
    Cell(32, u"update"_s);
    EXPECT_TRUE(form->SetGrant->isEnabled());
    EXPECT_EQ(form->SetGrant->text(), u"Дать право"_s);
    form->SetGrant->trigger();
    EXPECT_EQ(ExecAs(TestServer::userParams(), update), 0);
    // The action's caption follows the current state of the cell, so it is refreshed before the
    // opposite command is expected.
    form->UpdateActions();
    EXPECT_EQ(form->SetGrant->text(), u"Отменить право"_s);
    form->SetGrant->trigger();
    EXPECT_EQ(ExecAs(TestServer::userParams(), update), 335544352);

    // Three cells where the right does not apply: insert on object 32, which takes update, execute
    // on a relation, and select on a procedure.
    for (const auto& [row, privilege] :
         {std::pair{32, u"insert"_s}, std::pair{3, u"execute"_s}, std::pair{40, u"select"_s}}) {
        Cell(row, privilege);
        EXPECT_FALSE(form->SetGrant->isEnabled()) << privilege.toStdString();
        EXPECT_EQ(form->SetGrant->text(), kNotChosen);
    }
    Cell(40, u"execute"_s);
    form->SetGrant->trigger();
    // X is the letter Firebird stores for execute.
    EXPECT_TRUE(Select(u"SELECT RDB$PRIVILEGE FROM RDB$USER_PRIVILEGES WHERE RDB$USER='%1' AND "
                       "RDB$RELATION_NAME='SP_GETPROFIT'"_s.arg(user))
                    .contains(u"X"_s));
}

TEST_F(UsersTest, MembershipGivesTheRolesRightsToItsMembers)
{
    form = Open();
    Exec(u"CREATE ROLE READERS"_s);
    Exec(u"GRANT SELECT ON SUPPLIER TO READERS"_s);
    form->ActivateHook();
    const QString user = TestServer::user();
    Choose(0, user);
    ASSERT_TRUE(form->RolesGrant->locate(u"RDB$ROLE_NAME"_s, u"READERS"_s));
    form->UpdateActions();
    EXPECT_EQ(form->MemberOfRole->text(), u"Добавить в группу"_s);
    form->MemberOfRole->trigger();
    // The role's rights are used by naming the role at login, so plain membership is not enough
    // for this connection.
    QStringList asReader = TestServer::userParams() << u"sql_role_name=READERS"_s;
    EXPECT_EQ(ExecAs(asReader, u"SELECT COUNT(*) FROM SUPPLIER"_s), 0);
    // Located again so that the caption and the next trigger refer to READERS, wherever the first
    // trigger left the cursor.
    ASSERT_TRUE(form->RolesGrant->locate(u"RDB$ROLE_NAME"_s, u"READERS"_s));
    form->UpdateActions();
    EXPECT_EQ(form->MemberOfRole->text(), u"Исключить из группы"_s);
    form->MemberOfRole->trigger();
    // Any error will do here; the code is deliberately left open.
    EXPECT_NE(ExecAs(asReader, u"SELECT COUNT(*) FROM SUPPLIER"_s), 0);
}

TEST_F(UsersTest, Screenshot)
{
    const QString user = TestServer::user();
    const QStringList grants{u"SELECT, UPDATE ON OPTIONS"_s, u"SELECT, INSERT ON COMMODITY"_s,
                             u"EXECUTE ON PROCEDURE SP_GETPROFIT"_s};
    for (const QString& grant : grants)
        Exec(u"GRANT %1 TO %2"_s.arg(grant, user));
    form = Open();
    // Saving an image does not create missing directories, so the path is made first.
    QDir().mkpath(QStringLiteral(VORTA_SCREENSHOT_DIR));
    QMainWindow window;
    QToolBar* toolBar = window.addToolBar(u"Tools"_s);
    form->setParent(&window);
    window.setCentralWidget(form.get());
    form->Activate(toolBar);
    window.resize(1366, 700);
    window.show();
    Choose(0, TestServer::user());
    Cell(3, u"select"_s);
    // Layout and painting happen in the event loop, so pending events are handled before each
    // grab.
    QApplication::processEvents();
    window.grab().toImage().save(QStringLiteral(VORTA_SCREENSHOT_DIR) + u"/users.png"_s);
    // Narrow, scrolled to the last privilege: the object names stay in view.
    window.resize(760, 600);
    QApplication::processEvents();
    form->RightsGrid->scrollTo(form->RightsGrid->model()->index(
        35, form->RightsGrid->sectionOfColumn(form->RightsGrid->columnByField(u"execute"_s))));
    QApplication::processEvents();
    window.grab().toImage().save(QStringLiteral(VORTA_SCREENSHOT_DIR) + u"/users-narrow.png"_s);
    TUserDlg dialog(0);
    dialog.show();
    QApplication::processEvents();
    dialog.grab().toImage().save(QStringLiteral(VORTA_SCREENSHOT_DIR) + u"/userdlg.png"_s);
    form->Deactivate(toolBar);
    // As central widget the form belongs to the main window, yet the fixture's unique_ptr owns it
    // too. Detaching it keeps the window's destructor from deleting it a first time before
    // TearDown does.
    form->setParent(nullptr);
    // Takes back the grants made for the picture, since the same user serves the other tests.
    for (const QString& grant : grants)
        Exec(u"REVOKE %1 FROM %2"_s.arg(grant, user));
}

// The users window is the third page's third entry of the main window and opens there, in a
// window of 1366 by 768, with its commands on the main tool bar.
TEST_F(UsersTest, MainWindowOpensTheUsersFromItsThirdPage)
{
    // Only the modules and the open connection are wanted from Open. Its window is dropped because
    // the main form creates its own.
    form = Open();
    form.reset();
    TMasterForm master;
    TMasterForm::RegisterUnit<TManadgerUsers>(u"MasterP3"_s, 2);
    master.resize(1366, 768);
    master.show();
    master.OpenModule(u"MasterP3"_s, 2);
    auto* opened = qobject_cast<TManadgerUsers*>(master.CurrentWindow());
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->HelpContext(), 600);
    EXPECT_TRUE(master.MasterToolBar->actions().contains(opened->New));
    QApplication::processEvents();
    // Contents with a large minimum size would push the window beyond the size it was given.
    EXPECT_LE(master.width(), 1366);
    EXPECT_LE(master.height(), 768);
    QDir().mkpath(QStringLiteral(VORTA_SCREENSHOT_DIR));
    master.grab().toImage().save(QStringLiteral(VORTA_SCREENSHOT_DIR) +
                                 u"/users-main-window.png"_s);
    // The opened window uses the fixture's modules, so it is closed while they still exist.
    master.CloseAllWindowsExecute();
    TMasterForm::RegisterUnit(u"MasterP3"_s, 2, nullptr, {});
}

} // namespace

namespace {

// The profile is edited on the administration's own page of the record dialog.
TEST(AdminPages, TheProfilePageComesWithTheAdministration)
{
    // The page is looked up by number, so registration has to come before RecordPage(31).
    RegisterAdminRecordPages();
    const TDlgPage* page = RecordPage(31);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(QString::fromUtf16(page->Caption), u"Профиль"_s);
    ASSERT_EQ(page->Groups.size(), 1u);
    EXPECT_EQ(QString::fromUtf16(page->Groups[0].Caption), u"Настройки"_s);
    EXPECT_EQ(page->Groups[0].Fields.at(0).Kind, Memo);
    EXPECT_FALSE(page->HasNote);
}

} // namespace
