// The test harness itself: embedded databases come and go, the private server listens on
// loopback only, checks passwords, and never outlives a test that fails or crashes.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <signal.h>

#include "tests/support/TestDatabase.h"
#include "tests/support/TestServer.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

using vorta::test::TestDatabase;
using vorta::test::TestServer;

namespace {

// Takes the first column of the first row, or a null QVariant when there is no row. The
// transaction begins and ends inside, so none is left active between calls.
QVariant scalar(vorta::db::Database& db, const QString& sql)
{
    vorta::db::Transaction tr(db);
    vorta::db::Query q(db, tr);
    q.setSql(sql);
    q.exec();
    const QVariant v = q.next() ? q.value(0) : QVariant();
    tr.commit();
    return v;
}

// Local addresses on which something listens on `port`, from the kernel's own table.
QStringList listeningAddresses(int port)
{
    QStringList found;
    // IPv6 sockets are listed apart from IPv4 ones, so both tables are read; a listener bound to
    // an IPv6 address would otherwise go unnoticed.
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile f(QString::fromLatin1(table));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        QTextStream in(&f);
        in.readLine();
        while (!in.atEnd()) {
            const QStringList cols = in.readLine().simplified().split(QLatin1Char(' '));
            // After the slot number, the local and the remote address, the fourth column is the
            // socket state; 0A marks a listening socket, so connections in use are passed over.
            if (cols.size() < 4 || cols[3] != QLatin1String("0A"))
                continue;
            // Address and port are both hexadecimal: a port field of 0BEA is 11 * 256 + 234 =
            // 3050. The address is kept as the kernel writes it.
            const QStringList local = cols[1].split(QLatin1Char(':'));
            if (local.size() == 2 && local[1].toInt(nullptr, 16) == port)
                found << local[0];
        }
    }
    return found;
}

// A zombie (ended, not yet reaped by whoever adopted it) counts as gone.
bool processExists(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    // The command name stands in parentheses and may itself hold spaces or a `)`, so the state is
    // sought from the last one: in `81 (a) b) S 1` it is the S two characters further on.
    const int close = text.lastIndexOf(')');
    return close > 0 && close + 2 < text.size() && text[close + 2] != 'Z';
}


// Resolves the link to the running binary, so that the parent case starts this same program again
// whatever the working directory is.
QString selfPath()
{
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

} // namespace

TEST(EmbeddedDatabase, IsCreatedUsedAndRemoved)
{
    QString path;
    {
        TestDatabase db(TestDatabase::Content::Udf);
        path = db.path();
        ASSERT_TRUE(QFileInfo::exists(path));
        auto conn = db.connect();
        EXPECT_EQ(scalar(*conn, QStringLiteral("select mon$sql_dialect from mon$database")).toInt(), 3);
        EXPECT_EQ(scalar(*conn, QStringLiteral("select trim(rdb$character_set_name) from rdb$database"))
                      .toString(),
                  QStringLiteral("WIN1251"));
        // The server library is reachable from SQL through the bundled root.
        EXPECT_DOUBLE_EQ(scalar(*conn, QStringLiteral("select f_DoubleAbs(-2.5) from rdb$database")).toDouble(), 2.5);
        conn->close();
    }
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST(PrivateServer, ListensOnLoopbackOnlyAndChecksPasswords)
{
    TestServer server;
    const QStringList addresses = listeningAddresses(server.port());
    // Without this an empty list would let the loop below pass without comparing anything.
    ASSERT_FALSE(addresses.isEmpty());
    for (const QString& a : addresses)
        EXPECT_EQ(a, QStringLiteral("0100007F")) << "listens on " << a.toStdString();

    // Declared after the server, so it is destroyed before it.
    TestDatabase db(server, TestDatabase::Content::Empty);
    auto sysdba = db.connect();
    EXPECT_EQ(scalar(*sysdba, QStringLiteral("select current_user from rdb$database")).toString().trimmed(),
              QStringLiteral("SYSDBA"));

    auto user = db.connect(TestServer::userParams());
    EXPECT_EQ(scalar(*user, QStringLiteral("select current_user from rdb$database")).toString().trimmed(),
              TestServer::user());

    QStringList roleParams = TestServer::userParams();
    roleParams << QStringLiteral("sql_role_name=") + TestServer::role();
    auto withRole = db.connect(roleParams);
    EXPECT_EQ(scalar(*withRole, QStringLiteral("select current_role from rdb$database")).toString().trimmed(),
              TestServer::role());

    // A wrong password, also one that only shares the first eight characters of the right one.
    for (const QString& password : {QStringLiteral("not-the-password"),
                                    TestServer::sysdbaPassword().left(8) + QStringLiteral("-wrong")}) {
        vorta::db::Database wrong;
        wrong.setDatabaseName(db.connectionString());
        wrong.setParams({QStringLiteral("user_name=SYSDBA"), QStringLiteral("password=") + password});
        try {
            wrong.open();
            ADD_FAILURE() << "a wrong password was accepted: " << password.toStdString();
        } catch (const vorta::db::Error& e) {
            EXPECT_EQ(e.errorCode(), 335544472L);
            EXPECT_TRUE(e.isServerError());
            EXPECT_FALSE(e.message().isEmpty());
        }
    }
}

// Child cases: they only run when the parent case below starts them.
TEST(HarnessChild, FailsWithServerRunning)
{
    // The parent case sets this variable for its children, so a plain run of the whole program
    // skips them.
    const QString pidFile = qEnvironmentVariable("VORTA_HARNESS_CHILD_PIDFILE");
    if (pidFile.isEmpty())
        GTEST_SKIP() << "runs only as a child of StoppedAfterFailureAndCrash";
    TestServer server;
    QFile f(pidFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::number(server.pid()));
    f.close();
    // Not fatal: the body ends normally, the server's destructor runs, and the process then ends
    // with a non-zero code.
    ADD_FAILURE() << "deliberate failure";
}

TEST(HarnessChild, CrashesWithServerRunning)
{
    const QString pidFile = qEnvironmentVariable("VORTA_HARNESS_CHILD_PIDFILE");
    if (pidFile.isEmpty())
        GTEST_SKIP() << "runs only as a child of StoppedAfterFailureAndCrash";
    TestServer server;
    QFile f(pidFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::number(server.pid()));
    // Closing flushes the pid before SIGKILL, which cannot be caught: no destructor runs
    // afterwards, so neither `f` nor `server` can do anything more.
    f.close();
    ::kill(::getpid(), SIGKILL);
}

TEST(PrivateServer, StoppedAfterFailureAndCrash)
{
    for (const char* child : {"HarnessChild.FailsWithServerRunning", "HarnessChild.CrashesWithServerRunning"}) {
        // A new directory for each child, so the second cannot be judged by the pid of the first.
        QTemporaryDir dir;
        const QString pidFile = dir.filePath(QStringLiteral("pid"));
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VORTA_HARNESS_CHILD_PIDFILE"), pidFile);
        p.setProcessEnvironment(env);
        p.start(selfPath(), {QStringLiteral("--gtest_filter=") + QString::fromLatin1(child)});
        ASSERT_TRUE(p.waitForFinished(120000));
        // A killed process is a crash exit, a failed test a non-zero code. A child that merely
        // skipped ends with 0 and is caught here.
        EXPECT_TRUE(p.exitStatus() == QProcess::CrashExit || p.exitCode() != 0) << child;

        QFile f(pidFile);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << child << ": the child started no server";
        const pid_t pid = f.readAll().toInt();
        ASSERT_GT(pid, 0);
        bool gone = false;
        // The server may end a little after the child, so it is given up to 100 * 50 ms = 5
        // seconds.
        for (int i = 0; i < 100 && !gone; ++i) {
            gone = !processExists(pid);
            if (!gone)
                QThread::msleep(50);
        }
        EXPECT_TRUE(gone) << child << ": server " << pid << " still runs";
    }
}
