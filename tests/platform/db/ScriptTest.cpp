/*
 * Runs multi-statement scripts through executeScript() against a fresh embedded database and
 * checks what they leave behind. The first case proves that statements are split at the right
 * places, reading the stored rows back afterwards. The second provokes errors and checks the
 * reported source, line and codes as well as the state of the transaction. Results are counted in
 * separate transactions, so they show committed data.
 */
#include "tests/platform/db/ScratchDatabase.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <gtest/gtest.h>

namespace vorta::db {
namespace {

using testing::ScratchDatabase;

// Uses a transaction of its own, so uncommitted work of the caller's transaction does not show.
// The -1 for a missing row can't be mistaken for a real count.
long long count(Database& db, const QString& sql)
{
    Transaction tr(db);
    Query q(db, tr);
    q.setSql(sql);
    q.exec();
    return q.next() ? q.value(0).toLongLong() : -1;
}

TEST(Script, RunsStatementsWithSetTermCommentsAndCommit)
{
    ScratchDatabase scratch;
    auto db = scratch.connect();
    Transaction tr(*db);
    // The semicolons in comments, in the string of row 1 and inside the trigger body must not end
    // a statement. While SET TERM makes ^ the terminator, the trigger passes as one statement. The
    // last insert has no terminator at all and must still run.
    executeScript(
        *db, tr,
        QStringLiteral("/* header comment; with a semicolon */\n"
                       "SET SQL DIALECT 3;\n"
                       "SET NAMES WIN1251;\n"
                       "create table T (ID integer, S varchar(30)); -- trailing ; comment\n"
                       "create generator TGEN;\n"
                       "insert into T values (1, 'a;b -- not a comment');\n"
                       "insert into T values (2, 'Имя ''в'' кавычках');\n"
                       "COMMIT WORK;\n"
                       "SET TERM ^ ;\n"
                       "create trigger T_BI for T before insert as\n"
                       "begin\n"
                       "  /* a PSQL comment; inside */\n"
                       "  if (new.ID is null) then new.ID = gen_id(TGEN, 1) + 100;\n"
                       "end^\n"
                       "SET TERM ; ^\n"
                       "insert into T (S) values ('auto');\n"
                       "set generator TGEN to 5;\n"
                       "insert into T (S) values ('auto2')"),
        QStringLiteral("schema/t.sql"));
    tr.commit();
    EXPECT_EQ(count(*db, QStringLiteral("select count(*) from T")), 4);
    // The generator was set to 5, gen_id() steps it to 6, and the trigger adds 100.
    EXPECT_EQ(count(*db, QStringLiteral("select ID from T where S = 'auto2'")), 106);
    Transaction check(*db);
    Query q(*db, check);
    q.setSql(QStringLiteral("select S from T where ID = 2"));
    q.exec();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("Имя 'в' кавычках"));
    q.setSql(QStringLiteral("select S from T where ID = 1"));
    q.exec();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("a;b -- not a comment"));
}

TEST(Script, AFailingStatementNamesTheSourceAndLineAndRollsBack)
{
    ScratchDatabase scratch;
    auto db = scratch.connect();
    Transaction tr(*db);
    const QString script = QStringLiteral("create table T (ID integer not null primary key);\n"
                                          "insert into T values (1);\n"
                                          "\n"
                                          "-- the next one fails\n"
                                          "insert into T\n"
                                          "  values (1);\n"
                                          "insert into T values (3);\n");
    try {
        executeScript(*db, tr, script, QStringLiteral("demo/10-t.sql"));
        FAIL() << "the duplicate key was not reported";
    } catch (const Error& e) {
        EXPECT_EQ(e.errorCode(), 335544665L);
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("demo/10-t.sql, line 5: "))) << e.what();
        EXPECT_TRUE(e.message().contains(QStringLiteral("PRIMARY"))) << e.what();
    }
    // Nothing here calls rollback(): executeScript() itself ended the transaction when the
    // statement failed.
    EXPECT_FALSE(tr.isActive());
    // The table (DDL, committed at once) stays; the rows of the failed script do not.
    EXPECT_EQ(count(*db, QStringLiteral("select count(*) from T")), 0);

    Transaction tr2(*db);
    EXPECT_THROW(executeScript(*db, tr2, QStringLiteral("CONNECT 'x.fdb';")), Error);
    try {
        executeScript(*db, tr2,
                      QStringLiteral("select 1 from rdb$database;\nselect nonsense from;"));
        FAIL();
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("line 2: "))) << e.what();
        EXPECT_EQ(e.sqlCode(), -104);
    }
}

} // namespace
} // namespace vorta::db
