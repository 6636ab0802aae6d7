// The evaluator, the cycle conditions, the trace, the temporary folder and the security helpers
// called through SQL inside the embedded engine, where the server passes the arguments.
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "tests/udf/UdfSqlFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;
using vorta::db::Query;
using vorta::db::Transaction;

namespace {

// One embedded database per declaration set holding the library's declarations.
class MiscSql : public UdfSqlFixture
{
protected:
    // A statement with at most the one parameter P.
    static QVariant Scalar(const QString& sql, const QVariant& param = QVariant())
    {
        // The parameter is set only when the statement names it, so the same helper serves
        // statements without one and a value passed to them is ignored.
        return FirstValue(sql, [&param](Query& q) {
            if (q.hasParam(u"P"_s))
                q.setParam(u"P"_s, param);
        });
    }
};

TEST_P(MiscSql, EvaluateExpressionInsideTheEngine)
{
    // The third case pins the month arithmetic: 31 January plus one month is cut to 28 February,
    // the last day of that month in 2002. The fourth shows that a malformed expression comes back
    // as a message in the result, line end included, and does not fail the statement.
    const struct
    {
        QString expression, definitions, expected;
    } cases[] = {
        {u"QTY >= 10 AND NAME STARTS_WITH 'Ив'"_s, u"QTY 12 NAME 'Иванов'"_s, u"TRUE"_s},
        {u"QTY >= 10 AND NAME STARTS_WITH 'Ив'"_s, u"QTY 12 NAME 'Петров'"_s, u"FALSE"_s},
        {u"{31.01.2002} + MONTH 1 = {28.02.2002}"_s, QString(), u"TRUE"_s},
        {u"1 = "_s, QString(), u"Syntax error\r\n"_s},
    };
    for (const auto& c : cases) {
        // Two parameters are needed here, which Scalar cannot pass. Each case has its own
        // transaction, and the query is closed before the commit.
        Transaction tr(*s_db);
        Query q(*s_db, tr);
        q.setSql(u"SELECT f_EvaluateExpression(:E, :D) FROM RDB$DATABASE"_s);
        q.setParam(u"E"_s, c.expression);
        q.setParam(u"D"_s, c.definitions);
        q.exec();
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), c.expected) << c.expression.toStdString();
        q.close();
        tr.commit();
    }
}

TEST_P(MiscSql, CycleConditionsOverTimestamps)
{
    EXPECT_EQ(
        Scalar(u"SELECT f_ValidateCycleExpression('AND 12 >=3', 1) FROM RDB$DATABASE"_s).toInt(),
        1);
    // An unknown word in the condition gives 0 as an ordinary result, not an SQL error.
    EXPECT_EQ(Scalar(u"SELECT f_ValidateCycleExpression('NOPE 3', 1) FROM RDB$DATABASE"_s).toInt(),
              0);
    EXPECT_EQ(
        Scalar(
            u"SELECT f_EvaluateCycleExpression('OR AND 12 3 $100', 1, "
            u"TIMESTAMP '2002-01-31 10:00', TIMESTAMP '2002-06-01 00:00', 150) FROM RDB$DATABASE"_s)
            .toInt(),
        1);
    // This call and the next differ only in the second date. The two dates lie on either side of
    // 31 January 2004, two years after the first date, and the result turns from 1 to 0 between
    // them.
    EXPECT_EQ(Scalar(u"SELECT f_EvaluateCycleExpression('OR 12 >=36', 1, "
                     u"TIMESTAMP '2002-01-31', TIMESTAMP '2004-01-01', 0) FROM RDB$DATABASE"_s)
                  .toInt(),
              1);
    EXPECT_EQ(Scalar(u"SELECT f_EvaluateCycleExpression('OR 12 >=36', 1, "
                     u"TIMESTAMP '2002-01-31', TIMESTAMP '2004-02-01', 0) FROM RDB$DATABASE"_s)
                  .toInt(),
              0);
}

TEST_P(MiscSql, TraceFileAndTemporaryFolder)
{
    const QString temp = Scalar(u"SELECT f_IBTempPath() FROM RDB$DATABASE"_s).toString();
    ASSERT_FALSE(temp.isEmpty());
    EXPECT_TRUE(temp.endsWith(u'/'));
    EXPECT_TRUE(QDir(temp).exists());

    // The trace folder is the temporary folder, as no settings file names another.
    const QString path =
        temp + u"vorta-misc-trace-%1.txt"_s.arg(QCoreApplication::applicationPid());
    // The trace refuses a file it did not make, so a leftover with the same process number would
    // make f_SetDebuggerOutput return 1.
    QFile::remove(path);
    // The trace target outlives a single statement, so one left by an earlier call is closed
    // first; otherwise the next f_Debug could write to it and return 0 instead of 1.
    Scalar(u"SELECT f_CloseDebuggerOutput() FROM RDB$DATABASE"_s);
    EXPECT_EQ(Scalar(u"SELECT f_Debug('nothing') FROM RDB$DATABASE"_s).toInt(), 1);
    EXPECT_EQ(Scalar(u"SELECT f_SetDebuggerOutput(:P) FROM RDB$DATABASE"_s, path).toInt(), 0);
    EXPECT_EQ(Scalar(u"SELECT f_Debug('one') FROM RDB$DATABASE"_s).toInt(), 0);
    EXPECT_EQ(Scalar(u"SELECT f_Debug('two') FROM RDB$DATABASE"_s).toInt(), 0);
    EXPECT_EQ(Scalar(u"SELECT f_CloseDebuggerOutput() FROM RDB$DATABASE"_s).toInt(), 0);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("one\r\ntwo\r\n"));
    file.remove();
}

TEST_P(MiscSql, TraceCannotEmptyAnOpenDatabase)
{
    // A file the trace did not make is refused, and nothing is written into it.
    const qint64 size = QFileInfo(s_database->path()).size();
    EXPECT_EQ(
        Scalar(u"SELECT f_SetDebuggerOutput(:P) FROM RDB$DATABASE"_s, s_database->path()).toInt(),
        1);
    // The result 1 shows that the refused name did not become the target, as f_Debug returns 0
    // once a line is written.
    EXPECT_EQ(Scalar(u"SELECT f_Debug('into the database') FROM RDB$DATABASE"_s).toInt(), 1);
    EXPECT_EQ(QFileInfo(s_database->path()).size(), size);
    // The unchanged size alone would not show that the database still works, so its catalog is
    // read as well.
    EXPECT_GT(Scalar(u"SELECT COUNT(*) FROM RDB$RELATIONS"_s).toInt(), 0);
}

TEST_P(MiscSql, SecurityHelpers)
{
    const QString hash = Scalar(u"SELECT f_IBPassword('masterkey') FROM RDB$DATABASE"_s).toString();
    EXPECT_EQ(hash.size(), 11);
    // The hash uses the first eight bytes of the password only. Both passwords begin with
    // "masterke", so the extra X changes nothing.
    EXPECT_EQ(Scalar(u"SELECT f_IBPassword('masterkeyX') FROM RDB$DATABASE"_s).toString(), hash);
    // These three calls are refused before a server is asked, so they need no service manager. In
    // turn the codes stand for a bad action (a lower-case letter), an administrator name other
    // than SYSDBA in capitals, and a value holding a double quote.
    EXPECT_EQ(
        Scalar(u"SELECT f_UserMaintenance('BOB', 'pw', 'SYSDBA', 'key', 'a') FROM RDB$DATABASE"_s)
            .toInt(),
        100002);
    EXPECT_EQ(
        Scalar(u"SELECT f_UserMaintenance('BOB', 'pw', 'sysdba', 'key', 'A') FROM RDB$DATABASE"_s)
            .toInt(),
        100005);
    EXPECT_EQ(
        Scalar(u"SELECT f_UserMaintenance('BO\"B', 'pw', 'SYSDBA', 'key', 'A') FROM RDB$DATABASE"_s)
            .toInt(),
        100007);
}

// Tests written with TEST_P run only for the parameters an instantiation supplies, so a fixture
// without this line would have its tests compiled but not run.
VORTA_UDF_SQL_SETS(MiscSql);

} // namespace
