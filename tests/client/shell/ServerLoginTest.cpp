/*
 * Runs IBConnect against a real test server and checks the login dialog, the messages shown and
 * the state of the connection afterwards. The stored password is wrong in the three fixture cases,
 * so the first attempt is refused and the login dialog opens. The Script has to be prepared before
 * IBConnect, since its answers and dialog callbacks are used while that call is still running. The
 * last test needs a working connection first and then loses it, so it keeps a server of its own.
 */
#include "client/data/UFAppDM.h"
#include "client/shell/ULoginDlg.h"
#include "platform/db/Database.h"
#include "platform/ui/Script.h"
#include "tests/client/data/ClientEnv.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestServer.h"

#include <QCoreApplication>
#include <QDialog>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using vorta::test::ClientEnv;
using vorta::test::DataModules;
using vorta::test::TestDatabase;
using vorta::test::TestServer;
using vorta::ui::Button;

namespace {

// One private server for the login cases of this program.
class ServerLogin : public ::testing::Test
{
protected:
    // Runs once for the whole suite, so the cases share one server. The database is created on
    // that server and therefore comes second; the teardown deletes them in the opposite order.
    static void SetUpTestSuite()
    {
        server = new TestServer();
        database = new TestDatabase(*server);
    }
    static void TearDownTestSuite()
    {
        delete database;
        delete server;
    }
    // User and character set are fixed, so the password passed in decides whether the first
    // attempt succeeds.
    void writeConnection(const ClientEnv& env, const QString& password) const
    {
        env.writeConnection(
            database->connectionString(),
            {u"user_name=SYSDBA"_s, u"password="_s + password, u"lc_ctype=WIN1251"_s});
    }
    // Static because the suite setup runs before any fixture object exists. The pointers are valid
    // only between SetUpTestSuite and TearDownTestSuite.
    static TestServer* server;
    static TestDatabase* database;
};

TestServer* ServerLogin::server = nullptr;
TestDatabase* ServerLogin::database = nullptr;

} // namespace

TEST_F(ServerLogin, ARefusedPasswordOpensTheLoginAndACorrectSecondAttemptConnects)
{
    ClientEnv env;
    writeConnection(env, u"wrong"_s);
    vorta::ui::Script script;
    QString offeredUser;
    script.answer(Button::Ok); // the refused first attempt in the dialog
    script.onDialog(u"IBLoginDlg"_s, [&](QDialog& dialog) {
        auto& login = static_cast<TLoginDlg&>(dialog);
        // Read before it is overwritten: the dialog must offer the user name from the ini.
        offeredUser = login.UserNameEdit->text();
        login.UserNameEdit->setText(u"sysdba"_s);
        login.PasswordEdit->setText(u"still wrong"_s);
        // Accepting makes the attempt itself. The first one is refused, shows the message answered
        // above and leaves the dialog open, so the second can follow within the same callback.
        login.accept();
        login.PasswordEdit->setText(TestServer::sysdbaPassword());
        login.accept();
    });
    DataModules modules(env);
    ASSERT_TRUE(modules.appDM()->IBConnect()) << script.texts().join(u'\n').toStdString();
    EXPECT_EQ(offeredUser, u"SYSDBA"_s);
    EXPECT_TRUE(modules.appDM()->FIBAppDB->isOpen());
    // Sent in upper case, and to the security service as well.
    EXPECT_EQ(modules.appDM()->FIBAppDB->param(u"user_name"_s), u"SYSDBA"_s);
    EXPECT_EQ(modules.appDM()->SecurityParams(),
              QStringList({u"user_name=SYSDBA"_s, u"password="_s + TestServer::sysdbaPassword()}));
    // Two attempts were refused but only one message appears: the refusal of the stored password
    // opens the dialog silently, and only the one inside the dialog is reported.
    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_TRUE(script.messages()[0].text.startsWith(u"Ошибка! Сообщение сервера:\r"_s));
    EXPECT_EQ(script.dialogs().size(), 1);
    EXPECT_TRUE(script.problems().isEmpty()) << script.problems().join(u'\n').toStdString();
}

TEST_F(ServerLogin, ThreeRefusedAttemptsCountAsCancelled)
{
    ClientEnv env;
    writeConnection(env, u"wrong"_s);
    vorta::ui::Script script;
    // One answer for each refusal inside the dialog; the refused password from the ini uses none.
    script.answer(Button::Ok).answer(Button::Ok).answer(Button::Ok);
    // Counts the attempts made. The loop's limit of 5 keeps a dialog that fails to close from
    // hanging the test; the comparison with MaxAttempts then reports it.
    int tries = 0;
    script.onDialog(u"IBLoginDlg"_s, [&](QDialog& dialog) {
        auto& login = static_cast<TLoginDlg&>(dialog);
        // A fourth acceptance would find the dialog already closed.
        while (login.isVisible() && tries < 5) {
            login.PasswordEdit->setText(u"nope%1"_s.arg(++tries));
            login.accept();
        }
    });
    DataModules modules(env);
    EXPECT_FALSE(modules.appDM()->IBConnect());
    EXPECT_FALSE(modules.appDM()->FIBAppDB->isOpen());
    EXPECT_EQ(tries, TLoginDlg::MaxAttempts);
    EXPECT_EQ(script.messages().size(), 3);
    EXPECT_TRUE(script.problems().isEmpty()) << script.problems().join(u'\n').toStdString();
}

TEST_F(ServerLogin, CancellingTheLoginLeavesTheProgramUnconnectedWithoutAnotherMessage)
{
    ClientEnv env;
    writeConnection(env, u"wrong"_s);
    vorta::ui::Script script;
    script.rejectDialog(u"IBLoginDlg"_s);
    DataModules modules(env);
    EXPECT_FALSE(modules.appDM()->IBConnect());
    // Neither the refused stored password nor the cancelling itself may bring up a message.
    EXPECT_TRUE(script.messages().isEmpty());
}

TEST(ServerConnection, StoppingTheServerGivesTheLostConnectionMessageAndEndsTheProgram)
{
    // Stopping the shared server would break the fixture's cases. Locals are destroyed in reverse
    // order, so the modules go before the database and the server.
    TestServer server;
    TestDatabase database(server);
    ClientEnv env;
    env.writeConnection(database.connectionString(),
                        {u"user_name=SYSDBA"_s, u"password="_s + TestServer::sysdbaPassword(),
                         u"lc_ctype=WIN1251"_s});
    DataModules modules(env);
    int terminated = 0;
    // Replaces the real ending of the program with a counter, which keeps the test process alive
    // and shows that the ending is requested exactly once.
    modules.appDM()->TerminateApplication = [&terminated] { ++terminated; };
    ASSERT_TRUE(modules.appDM()->IBConnect());

    server.stop();
    vorta::ui::Script script;
    // One more answer than the single message expected, so a surplus message is answered and then
    // caught by the count below.
    script.answer(Button::Ok).answer(Button::Ok);
    // Any statement would do here: this is the first use of the connection since the server
    // stopped, and it is where the loss is noticed.
    modules.appDM()->CheckDatabaseVersion();
    // Lets work posted to the event loop run before the counter and the messages are examined.
    QCoreApplication::processEvents();
    EXPECT_EQ(terminated, 1);
    EXPECT_FALSE(modules.appDM()->FIBAppDB->isOpen());
    // One dialog for the loss, not a generic error before it.
    const QStringList texts = script.texts();
    ASSERT_EQ(texts.size(), 1) << texts.join(u'\n').toStdString();
    EXPECT_TRUE(texts.last().startsWith(
        u"Потеря соединения! Приложение завершает работу.\rСообщение сервера:\r"_s))
        << texts.join(u'\n').toStdString();
    for (const auto& message : script.messages())
        EXPECT_EQ(message.icon, vorta::ui::Icon::Error);
}
