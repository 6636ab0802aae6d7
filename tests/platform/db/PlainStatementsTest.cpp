/*
 * Checks the four SQL texts that plainStatements builds from a table name, its key columns and its
 * other columns: first as exact strings, then by the names it refuses, then by running them
 * through a DataSet on a scratch database. Insert and refresh bind current values as ?NAME, while
 * update and delete look for the row by ?OLD_NAME, the key it had before the edit. In the engine
 * test the data set writes through its own update transaction, which is committed before the rows
 * are counted from outside.
 */
#include "platform/db/PlainStatements.h"

#include "platform/db/DataSet.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "tests/platform/db/ScratchDatabase.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace Qt::StringLiterals;
using vorta::db::plainStatements;

TEST(PlainStatements, OneKeyTwoKeysAndKeysOnly)
{
    struct Case
    {
        QString table;
        QStringList keys;
        QStringList columns;
        QString insert, update, remove, refresh;
    };
    // LINK is all key, so its update has nothing to put after "set" and is expected empty. QString
    // equality treats null and empty alike, so either passes.
    const Case cases[] = {
        {u"DEPOT"_s,
         {u"IDKEY"_s},
         {u"TEXT"_s, u"ISDEL"_s},
         u"insert into DEPOT (IDKEY, TEXT, ISDEL) values (?IDKEY, ?TEXT, ?ISDEL)"_s,
         u"update DEPOT set TEXT = ?TEXT, ISDEL = ?ISDEL where IDKEY = ?OLD_IDKEY"_s,
         u"delete from DEPOT where IDKEY = ?OLD_IDKEY"_s,
         u"select * from DEPOT where IDKEY = ?IDKEY"_s},
        // An update changes the other columns of the row its old key values find.
        {u"EXCHANGE"_s,
         {u"IDDATE"_s, u"IDCURRENCY1"_s},
         {u"AMOUNT"_s},
         u"insert into EXCHANGE (IDDATE, IDCURRENCY1, AMOUNT) values (?IDDATE, ?IDCURRENCY1, "
         "?AMOUNT)"_s,
         u"update EXCHANGE set AMOUNT = ?AMOUNT where IDDATE = ?OLD_IDDATE and IDCURRENCY1 = "
         "?OLD_IDCURRENCY1"_s,
         u"delete from EXCHANGE where IDDATE = ?OLD_IDDATE and IDCURRENCY1 = ?OLD_IDCURRENCY1"_s,
         u"select * from EXCHANGE where IDDATE = ?IDDATE and IDCURRENCY1 = ?IDCURRENCY1"_s},
        {u"LINK"_s,
         {u"A"_s, u"B"_s},
         {},
         u"insert into LINK (A, B) values (?A, ?B)"_s,
         QString(),
         u"delete from LINK where A = ?OLD_A and B = ?OLD_B"_s,
         u"select * from LINK where A = ?A and B = ?B"_s},
    };
    for (const Case& c : cases) {
        const auto s = plainStatements(c.table, c.keys, c.columns);
        EXPECT_EQ(s.insertSql, c.insert);
        EXPECT_EQ(s.updateSql, c.update);
        EXPECT_EQ(s.deleteSql, c.remove);
        EXPECT_EQ(s.refreshSql, c.refresh);
    }
}

TEST(PlainStatements, NamesThatAreNotPlainIdentifiersAndAMissingKeyAreRefused)
{
    // Each call spoils one argument and keeps the others valid, so the exception comes from that
    // argument alone. An empty column list is no reason to refuse, as LINK above shows.
    const QStringList key{u"IDKEY"_s};
    EXPECT_THROW(plainStatements(u"DEPOT; drop table X"_s, key, {}), std::invalid_argument);
    EXPECT_THROW(plainStatements(u"DEPOT"_s, {u"ID KEY"_s}, {}), std::invalid_argument);
    EXPECT_THROW(plainStatements(u"DEPOT"_s, key, {u"TEXT = 1 --"_s}), std::invalid_argument);
    // Without a key, update and delete would have no condition to narrow them to one row.
    EXPECT_THROW(plainStatements(u"DEPOT"_s, {}, {u"TEXT"_s}), std::invalid_argument);
}

// The statements do their work through a data set on the engine, by a two-column key.
TEST(PlainStatements, ADataSetInsertsMovesAndDeletesByThem)
{
    // Declared first so that it is destroyed last, after the data set, the transactions and the
    // connection that use it.
    vorta::db::testing::ScratchDatabase scratch;
    scratch.run(u"create table RATE (IDDATE date not null, CUR varchar(3) not null, AMOUNT "
                "numeric(15,4), primary key (IDDATE, CUR));"_s);
    auto db = scratch.connect();
    vorta::db::Transaction read(*db, {u"read_committed"_s, u"rec_version"_s, u"nowait"_s});
    vorta::db::Transaction write(*db, {u"write"_s, u"read_committed"_s, u"nowait"_s});
    vorta::db::DataSet ds;
    ds.setName(u"Rate"_s);
    ds.setDatabase(db.get());
    ds.setTransaction(&read);
    ds.setUpdateTransaction(&write);
    ds.setSelectSql(u"select * from RATE order by IDDATE"_s);
    const auto s = plainStatements(u"RATE"_s, {u"IDDATE"_s, u"CUR"_s}, {u"AMOUNT"_s});
    ds.setInsertSql(s.insertSql);
    ds.setUpdateSql(s.updateSql);
    ds.setDeleteSql(s.deleteSql);
    ds.setRefreshSql(s.refreshSql);
    ds.open();
    ds.append();
    ds.setValue(u"IDDATE"_s, QDate(2024, 1, 10));
    ds.setValue(u"CUR"_s, u"USD"_s);
    ds.setValue(u"AMOUNT"_s, 39.5);
    ds.post();
    ds.append();
    ds.setValue(u"IDDATE"_s, QDate(2024, 1, 10));
    ds.setValue(u"CUR"_s, u"EUR"_s);
    ds.setValue(u"AMOUNT"_s, 42);
    ds.post();
    // Both rows share the date, so only the currency tells them apart.
    ASSERT_TRUE(ds.locate(u"CUR"_s, u"USD"_s));
    ds.edit();
    ds.setValue(u"AMOUNT"_s, 40.25);
    ds.post();
    write.commit();

    // Each call opens a new transaction and so sees just what is committed by then. The -1 for a
    // missing row can't be mistaken for a real count.
    auto count = [&](const QString& where) {
        vorta::db::Transaction tr(*db, {u"read_committed"_s});
        vorta::db::Query q(*db, tr);
        q.setSql(u"select count(*) from RATE where "_s + where);
        q.exec();
        return q.next() ? q.value(0).toInt() : -1;
    };
    EXPECT_EQ(count(u"CUR = 'USD' and AMOUNT = 40.25"_s), 1);
    EXPECT_EQ(count(u"CUR = 'EUR' and AMOUNT = 42"_s), 1);
    // The current row is still USD. EUR has the same date, so its surviving count of 1 proves that
    // the delete compares both key columns.
    ds.remove();
    if (write.isActive())
        write.commit();
    EXPECT_EQ(count(u"CUR = 'USD'"_s), 0);
    EXPECT_EQ(count(u"CUR = 'EUR'"_s), 1);
}
