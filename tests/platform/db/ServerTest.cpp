/*
 * Exercises logins, user management and connection monitoring over TCP against a real database
 * server. The suite shares one server and one database, created once and reached through static
 * pointers, while the helpers open a new connection or service for a given user. Users added by a
 * case are removed again by that case, because the next one meets the same server. The last case
 * stops its server and therefore starts a private one. Signal spies check that errors, idle
 * closing and connection loss are reported the right number of times.
 */
#include "tests/support/TestDatabase.h"
#include "tests/support/TestServer.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/SecurityService.h"
#include "platform/db/Transaction.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace vorta::db {
namespace {

using vorta::test::TestDatabase;
using vorta::test::TestServer;

// Expected alike for a wrong password, a deleted user and a user that was never created.
constexpr long kLoginRefused = 335544472L;

// One private server for the program's server cases.
class ServerTest : public ::testing::Test
{
protected:
    // The server must exist before the database that is created on it. SECRET is committed here,
    // because the cases read it over connections of their own.
    static void SetUpTestSuite()
    {
        server = new TestServer;
        database = new TestDatabase(*server, TestDatabase::Content::Empty);
        auto db = database->connect();
        Transaction tr(*db);
        executeScript(
            *db, tr,
            QStringLiteral("create table SECRET (ID integer);\ninsert into SECRET values (1);\n"));
        tr.commit();
    }
    static void TearDownTestSuite()
    {
        // Reverse order of creation: the database was made with a reference to the server, so it
        // goes first.
        delete database;
        delete server;
        database = nullptr;
        server = nullptr;
    }

    // The service is a child of the given parent, which deletes it, so callers must not. It is
    // returned configured but not activated, which lets a case test calls on an inactive service.
    static SecurityService* admin(QObject* parent)
    {
        auto* service = new SecurityService(parent);
        service->setParams({QStringLiteral("user_name=SYSDBA"),
                            QStringLiteral("password=") + TestServer::sysdbaPassword()});
        service->setServerName(QStringLiteral("127.0.0.1/%1").arg(server->port()));
        service->setProtocol(SecurityService::protocolFromName(QStringLiteral("tcp")));
        return service;
    }

    // Opens a separate connection with exactly these credentials. A refused login leaves as an
    // Error from open(), and the unique_ptr then frees the unopened Database.
    static std::unique_ptr<Database> login(const QString& user, const QString& password)
    {
        auto db = std::make_unique<Database>();
        db->setDatabaseName(database->connectionString());
        db->setParams({QStringLiteral("user_name=") + user, QStringLiteral("password=") + password,
                       QStringLiteral("lc_ctype=WIN1251")});
        db->open();
        return db;
    }

    // Turns a login attempt into a number: 0 when it succeeds, otherwise the error code. The
    // connection is dropped at once, so a successful probe leaves no attachment behind.
    static long loginError(const QString& user, const QString& password)
    {
        try {
            login(user, password);
            return 0;
        } catch (const Error& e) {
            return e.errorCode();
        }
    }

    static TestServer* server;
    static TestDatabase* database;
};

TestServer* ServerTest::server = nullptr;
TestDatabase* ServerTest::database = nullptr;

TEST_F(ServerTest, SecurityServiceManagesUsers)
{
    QObject owner;
    SecurityService* service = admin(&owner);
    EXPECT_EQ(service->serviceName(),
              QStringLiteral("127.0.0.1/%1:service_mgr").arg(server->port()));
    QStringList names;
    // The service was never activated, so users() has to attach by itself. The isActive() check
    // below proves that it also detaches again.
    for (const ServerUser& u : service->users())
        names.append(u.userName);
    EXPECT_TRUE(names.contains(TestServer::user())) << names.join(QLatin1Char(',')).toStdString();
    EXPECT_FALSE(service->isActive());

    // Added in lower case, the user exists in upper case and can log in.
    service->activate();
    service->addUser(
        {QStringLiteral("vt_clerk"), QStringLiteral("first-pw"), QStringLiteral("Иван"), {}, {}});
    bool found = false;
    for (const ServerUser& u : service->users()) {
        if (u.userName == QLatin1String("VT_CLERK")) {
            found = true;
            EXPECT_EQ(u.firstName, QStringLiteral("Иван"));
        }
    }
    EXPECT_TRUE(found);
    // The remaining calls run on an inactive service, so modifying and deleting must also work
    // without activate().
    service->deactivate();
    EXPECT_EQ(loginError(QStringLiteral("VT_CLERK"), QStringLiteral("first-pw")), 0);

    service->modifyUser({QStringLiteral("VT_CLERK"), QStringLiteral("second-pw"), {}, {}, {}});
    // Both passwords are tried: the new one must work and the old one must have stopped working.
    EXPECT_EQ(loginError(QStringLiteral("VT_CLERK"), QStringLiteral("first-pw")), kLoginRefused);
    EXPECT_EQ(loginError(QStringLiteral("VT_CLERK"), QStringLiteral("second-pw")), 0);

    service->deleteUser(QStringLiteral("VT_CLERK"));
    EXPECT_EQ(loginError(QStringLiteral("VT_CLERK"), QStringLiteral("second-pw")), kLoginRefused);
    // The user is already gone, so a second delete must report an error instead of passing
    // silently. An empty user name is refused as well.
    EXPECT_THROW(service->deleteUser(QStringLiteral("VT_CLERK")), Error);
    EXPECT_THROW(service->addUser({QString(), QStringLiteral("x"), {}, {}, {}}), Error);
}

TEST_F(ServerTest, SecurityServiceRefusesWrongLoginsAndPlainUsers)
{
    QObject owner;
    SecurityService wrong(&owner);
    wrong.setParams({QStringLiteral("user_name=SYSDBA"), QStringLiteral("password=not-it")});
    wrong.setServerName(QStringLiteral("127.0.0.1/%1").arg(server->port()));
    wrong.setProtocol(SecurityService::Protocol::Tcp);
    try {
        wrong.activate();
        FAIL() << "a wrong password was accepted";
    } catch (const Error& e) {
        EXPECT_EQ(e.errorCode(), kLoginRefused);
    }
    SecurityService plain(&owner);
    plain.setParams({QStringLiteral("user_name=") + TestServer::user(),
                     QStringLiteral("password=") + TestServer::userPassword()});
    plain.setServerName(QStringLiteral("127.0.0.1/%1").arg(server->port()));
    plain.setProtocol(SecurityService::Protocol::Tcp);
    EXPECT_THROW(plain.addUser({QStringLiteral("VT_INTRUDER"), QStringLiteral("pw"), {}, {}, {}}),
                 Error);
    // The exception alone would not prove that nothing was created, so a login as the new user is
    // tried too.
    EXPECT_EQ(loginError(QStringLiteral("VT_INTRUDER"), QStringLiteral("pw")), kLoginRefused);

    // Names are mapped, not validated: "ipx" yields Local rather than an error.
    EXPECT_EQ(SecurityService::protocolFromName(QStringLiteral("NetBEUI")),
              SecurityService::Protocol::NamedPipe);
    EXPECT_EQ(SecurityService::protocolFromName(QStringLiteral("ipx")),
              SecurityService::Protocol::Local);
}

TEST_F(ServerTest, TheErrorHookSeesEveryServerError)
{
    // SetUpTestSuite() grants nobody a right on SECRET, so this user's select must fail on the
    // server.
    auto db = login(TestServer::user(), TestServer::userPassword());
    QSignalSpy errors(db.get(), &Database::serverError);
    QSignalSpy lost(db.get(), &Database::lostConnection);
    Transaction tr(*db);
    Query q(*db, tr);
    q.setSql(QStringLiteral("select ID from SECRET"));
    try {
        q.exec();
        FAIL() << "the plain user read a table it has no right to";
    } catch (const Error& e) {
        EXPECT_EQ(e.sqlCode(), -551);
    }
    // The error arrives twice over, as an exception and as one signal carrying the same Error.
    // This is an ASSERT because the next line reads the first entry. A missing right must not
    // count as a lost connection.
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.at(0).at(0).value<Error>().sqlCode(), -551);
    EXPECT_EQ(lost.count(), 0);
}

TEST_F(ServerTest, IdleCheckClosesOnlyAnUnusedConnection)
{
    auto db = login(QStringLiteral("SYSDBA"), TestServer::sysdbaPassword());
    QSignalSpy idle(db.get(), &Database::idleTimedOut);
    Transaction tr(*db);
    Query q(*db, tr);
    q.setSql(QStringLiteral("select count(*) from SECRET"));
    // The interval is long enough to keep the timer out of the way while the checks below are
    // called by hand.
    db->setIdleTimeout(60000);
    q.exec();
    q.next();
    db->checkIdle(); // used since the last check: only marked idle again
    EXPECT_TRUE(db->isOpen());
    EXPECT_EQ(idle.count(), 0);
    db->checkIdle(); // unused for a whole interval: closed, transactions rolled back
    EXPECT_FALSE(db->isOpen());
    EXPECT_FALSE(tr.isActive());
    EXPECT_EQ(idle.count(), 1);

    // The timer itself runs the check.
    db->open();
    db->setIdleTimeout(20);
    // The wait runs the event loop that the timer needs and returns as soon as a new signal
    // arrives. The long limit is there for slow machines and normally costs nothing.
    EXPECT_TRUE(idle.wait(10000));
    EXPECT_FALSE(db->isOpen());
}

TEST_F(ServerTest, AStoppedServerIsALostConnection)
{
    // A server of its own, so that the other cases keep theirs.
    TestServer own;
    TestDatabase file(own, TestDatabase::Content::Empty);
    auto db = file.connect();
    QSignalSpy lost(db.get(), &Database::lostConnection);
    Transaction tr(*db);
    Query q(*db, tr);
    // The database is empty, so the query reads a system table, which is there without any setup.
    q.setSql(QStringLiteral("select count(*) from rdb$relations"));
    q.exec();
    // Shows that the connection worked before the stop, so the later error can be put down to the
    // stopped server.
    ASSERT_TRUE(q.next());
    own.stop();
    try {
        // The loss may surface when executing or when fetching, so both calls stand inside the try
        // block.
        q.exec();
        q.next();
        FAIL() << "no error after the server stopped";
    } catch (const Error& e) {
        EXPECT_TRUE(Database::isConnectionLoss(e))
            << e.errorCode() << " " << e.sqlCode() << " " << e.what();
    }
    // One loss gives one signal, even though several objects share the connection.
    EXPECT_EQ(lost.count(), 1);
    db->close(); // detaching a lost attachment neither throws nor reports again
    EXPECT_FALSE(db->isOpen());
    EXPECT_EQ(lost.count(), 1);
}

} // namespace
} // namespace vorta::db
