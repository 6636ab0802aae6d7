// The library inside a real Firebird server (a private one on loopback): the server loads
// VortaUDFLib and calls the entry points on its own threads. UserMaintenance asks the server's
// own service manager over loopback (the root names the server's port), so the server checks the
// administrator's password for real.
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "tests/support/TestServer.h"
#include "tests/udf/UdfSqlFixture.h"

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;
using vorta::db::Query;
using vorta::test::TestServer;

namespace {

// A private server and a database per declaration set on it holding the library's declarations.
class ServerSql : public UdfSqlFixture
{
protected:
    static void SetUpTestSuite() { s_server = std::make_unique<TestServer>(); }
    static void TearDownTestSuite()
    {
        CloseDatabases();
        s_server.reset();
    }
    const TestServer* Server() const override { return s_server.get(); }

    // A statement with positional parameters.
    static QVariant Scalar(const QString& sql, const QStringList& params = {})
    {
        return FirstValue(sql, [&params](Query& q) {
            for (int i = 0; i < params.size(); ++i)
                q.setParam(i, params[i]);
        });
    }

    static int Maintain(const QString& user, const QString& password, const QString& adminPassword,
                        const QString& action)
    {
        return Scalar(u"SELECT f_UserMaintenance(?, ?, 'SYSDBA', ?, ?) FROM RDB$DATABASE"_s,
                      {user, password, adminPassword, action})
            .toInt();
    }

    // True when the user can log in to the server with this password.
    static bool CanLogIn(const QString& user, const QString& password)
    {
        try {
            auto db = s_database->connect(
                {u"user_name="_s + user, u"password="_s + password, u"lc_ctype=WIN1251"_s});
            return db->isOpen();
        } catch (const vorta::db::Error&) {
            return false;
        }
    }

    static std::unique_ptr<TestServer> s_server;
};

std::unique_ptr<TestServer> ServerSql::s_server;

TEST_P(ServerSql, EvaluatorAndBlobsRunInTheServer)
{
    EXPECT_EQ(Scalar(u"SELECT f_EvaluateExpression(?, ?) FROM RDB$DATABASE"_s,
                     {u"QTY >= 10 AND NAME STARTS_WITH 'Ив'"_s, u"QTY 12 NAME 'Иванов'"_s})
                  .toString(),
              u"TRUE"_s);
    EXPECT_EQ(
        Scalar(u"SELECT f_BlobLine(f_StrBlob('a' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'b'), 1) "
               u"FROM RDB$DATABASE"_s)
            .toString(),
        u"b"_s);
    EXPECT_EQ(Scalar(u"SELECT f_IBPassword('masterkey') FROM RDB$DATABASE"_s).toString().size(),
              11);
    EXPECT_EQ(
        Scalar(u"SELECT f_ValidateCycleExpression('AND 12 >=3', 1) FROM RDB$DATABASE"_s).toInt(),
        1);
    EXPECT_EQ(Scalar(u"SELECT f_BlobBinCmp(f_StrBlob('abc'), f_StrBlob('abd')) FROM RDB$DATABASE"_s)
                  .toInt(),
              3);
    EXPECT_TRUE(Scalar(u"SELECT f_IBTempPath() FROM RDB$DATABASE"_s).toString().endsWith(u'/'));
}

TEST_P(ServerSql, TraceFileIsWrittenByTheServerProcess)
{
    // The trace folder is the server's temporary folder, as its root names no other.
    const QString folder = Scalar(u"SELECT f_IBTempPath() FROM RDB$DATABASE"_s).toString();
    const QString path = folder + u"vorta-server-trace-%1.txt"_s.arg(s_server->port());
    QFile::remove(path);
    EXPECT_EQ(Scalar(u"SELECT f_SetDebuggerOutput(?) FROM RDB$DATABASE"_s, {path}).toInt(), 0);
    EXPECT_EQ(Scalar(u"SELECT f_Debug('from the server') FROM RDB$DATABASE"_s).toInt(), 0);
    EXPECT_EQ(Scalar(u"SELECT f_CloseDebuggerOutput() FROM RDB$DATABASE"_s).toInt(), 0);
    EXPECT_EQ(Scalar(u"SELECT f_Debug('after close') FROM RDB$DATABASE"_s).toInt(), 1);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("from the server\r\n"));
    file.remove();
}

TEST_P(ServerSql, TraceLeavesAnotherDatabaseAlone)
{
    // A closed database of the server, beside the open one and in its temporary folder.
    const QString other = s_server->dataDir() + u"/other.fdb"_s;
    const QString inTemp = Scalar(u"SELECT f_IBTempPath() FROM RDB$DATABASE"_s).toString() +
                           u"vorta-server-other-%1.fdb"_s.arg(s_server->port());
    for (const QString& path : {other, inTemp}) {
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(8192, 'd'));
        }
        EXPECT_EQ(Scalar(u"SELECT f_SetDebuggerOutput(?) FROM RDB$DATABASE"_s, {path}).toInt(), 1)
            << path.toStdString();
        EXPECT_EQ(Scalar(u"SELECT f_Debug('lost') FROM RDB$DATABASE"_s).toInt(), 1);
        EXPECT_EQ(QFileInfo(path).size(), 8192) << path.toStdString();
        QFile::remove(path);
    }
}

TEST_P(ServerSql, UserMaintenanceChangesTheServersUsers)
{
    const QString key = TestServer::sysdbaPassword();
    ASSERT_FALSE(CanLogIn(u"VTGSEC"_s, u"two words"_s));

    EXPECT_EQ(Maintain(u"VTGSEC"_s, u"two words"_s, key, u"A"_s), 0);
    EXPECT_TRUE(CanLogIn(u"VTGSEC"_s, u"two words"_s));
    EXPECT_FALSE(CanLogIn(u"VTGSEC"_s, u"two"_s));

    EXPECT_EQ(Maintain(u"VTGSEC"_s, u"changed"_s, key, u"M"_s), 0);
    EXPECT_TRUE(CanLogIn(u"VTGSEC"_s, u"changed"_s));
    EXPECT_FALSE(CanLogIn(u"VTGSEC"_s, u"two words"_s));

    EXPECT_EQ(Maintain(u"VTGSEC"_s, QString(), key, u"D"_s), 0);
    EXPECT_FALSE(CanLogIn(u"VTGSEC"_s, u"changed"_s));

    // The tool's own failures come back as its exit code: a wrong administrator password, a
    // user that is not there.
    const int wrongKey = Maintain(u"VTGSEC"_s, u"x"_s, u"not-the-key"_s, u"A"_s);
    EXPECT_NE(wrongKey, 0);
    EXPECT_LT(wrongKey, 100000);
    EXPECT_FALSE(CanLogIn(u"VTGSEC"_s, u"x"_s));
    const int missing = Maintain(u"VTGSEC"_s, QString(), key, u"D"_s);
    EXPECT_NE(missing, 0);
    EXPECT_LT(missing, 100000);
}

VORTA_UDF_SQL_SETS(ServerSql);

} // namespace
