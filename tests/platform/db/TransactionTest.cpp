#include "platform/db/Transaction.h"

#include "tests/platform/db/ScratchDatabase.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"

#include <gtest/gtest.h>

namespace vorta::db {
namespace {

using testing::ScratchDatabase;

const QStringList kWrite{QStringLiteral("write"), QStringLiteral("nowait"),
                         QStringLiteral("rec_version"), QStringLiteral("read_committed")};

TEST(Transaction, ParametersShapeIsolationAndLocking)
{
    ScratchDatabase scratch;
    scratch.run(QStringLiteral(
        "create table REMAINDER (ID integer, Q integer); insert into REMAINDER values (1, 0);"));
    auto a = scratch.connect();
    auto b = scratch.connect();

    // Two nowait writers on the same row: the second gets the lock conflict at once.
    Transaction ta(*a, kWrite);
    Transaction tb(*b, kWrite);
    Query qa(*a, ta);
    Query qb(*b, tb);
    qa.setSql(QStringLiteral("update REMAINDER set Q = Q + 1"));
    qa.exec();
    qb.setSql(QStringLiteral("update REMAINDER set Q = Q + 10"));
    try {
        qb.exec();
        FAIL() << "no conflict";
    } catch (const Error& e) {
        EXPECT_EQ(e.errorCode(), 335544336L) << e.what(); // deadlock: update conflict
        EXPECT_TRUE(e.hasErrorCode(335544451L)) << e.what();
    }
    ta.commit();
    tb.rollback();

    // An exclusive reservation of the table keeps another nowait reservation out.
    Transaction lock(*a, {QStringLiteral("consistency"), QStringLiteral("lock_write=REMAINDER"),
                          QStringLiteral("exclusive"), QStringLiteral("nowait")});
    lock.start();
    Transaction other(*b, {QStringLiteral("consistency"), QStringLiteral("lock_write=REMAINDER"),
                           QStringLiteral("exclusive"), QStringLiteral("nowait")});
    EXPECT_THROW(other.start(), Error);
    lock.rollback();
    other.start();
    other.commit();

    // A read-committed reader sees the committed value, read-only refuses writes.
    Transaction reader(*b, {QStringLiteral("read"), QStringLiteral("read_committed"),
                            QStringLiteral("rec_version")});
    Query r(*b, reader);
    r.setSql(QStringLiteral("select Q from REMAINDER"));
    r.exec();
    ASSERT_TRUE(r.next());
    EXPECT_EQ(r.value(0).toInt(), 1);
    r.setSql(QStringLiteral("delete from REMAINDER"));
    EXPECT_THROW(r.exec(), Error);
}

TEST(Transaction, BadParametersAndEndings)
{
    ScratchDatabase scratch;
    auto db = scratch.connect();
    for (const QStringList& bad : {QStringList{QStringLiteral("write"), QStringLiteral("bogus")},
                                   QStringList{QStringLiteral("lock_write")},
                                   QStringList{QStringLiteral("lock_timeout=x")}}) {
        Transaction tr(*db, bad);
        EXPECT_THROW(tr.start(), Error) << bad.join(QLatin1Char(',')).toStdString();
        EXPECT_FALSE(tr.isActive());
    }
    scratch.run(QStringLiteral("create table T (ID integer);"));
    {
        Transaction tr(*db, kWrite);
        Query q(*db, tr);
        q.setSql(QStringLiteral("insert into T values (1)"));
        q.exec();
        tr.commitRetaining();
        EXPECT_TRUE(tr.isActive());
        q.exec();
        // Destroyed while active: rolled back, so only the retained row stays.
    }
    Transaction tr(*db);
    Query q(*db, tr);
    q.setSql(QStringLiteral("select count(*) from T"));
    q.exec();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
    // A statement that outlives its transaction reports it instead of crashing.
    {
        auto shortLived = std::make_unique<Transaction>(*db);
        Query orphan(*db, *shortLived);
        orphan.setSql(QStringLiteral("select count(*) from T"));
        orphan.exec();
        shortLived.reset();
        EXPECT_THROW(orphan.exec(), Error);
    }
    // Closing the database ends the transaction and frees the statement.
    db->close();
    EXPECT_FALSE(tr.isActive());
    EXPECT_THROW(q.exec(), Error);
}

} // namespace
} // namespace vorta::db
