/*
 * Calls the library's functions from 8 threads at once on one server and checks that each thread
 * gets its own results. The test makes a server and a database, starts the clients and joins them.
 * Each client loops over one select whose parameters come from its id and round, and works out the
 * expected values in C++. The threads share the database object and two atomic counters, which are
 * compared after the join.
 */
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TestDatabase.h"
#include "tests/support/TestServer.h"
#include "tests/udf/UdfSqlFixture.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

using namespace Qt::StringLiterals;
using vorta::db::Query;
using vorta::db::Transaction;
using vorta::test::TestDatabase;
using vorta::test::TestServer;

namespace {

constexpr int Clients = 8;
constexpr int Rounds = 40;

// Each client runs, on a connection of its own, statements whose results only it can expect;
// the server runs them on its own threads at the same time.
void Client(const TestDatabase& database, int id, std::atomic<int>& failures,
            std::atomic<int>& checked)
{
    auto db = database.connect();
    const QString word = u"client%1"_s.arg(id);
    // For id 3 the word is client3, 7 characters, so 33 asterisks go before it.
    const QString padded = QString(40 - word.size(), u'*') + word;
    for (int round = 0; round < Rounds; ++round) {
        Transaction tr(*db);
        Query q(*db, tr);
        q.setSql(u"SELECT f_PadLeft(CAST(:W AS VARCHAR(40)), '*', 40), "
                 u"f_AddMonth(CAST(:D AS TIMESTAMP), CAST(:N AS INTEGER)), "
                 u"f_FindNthWord(CAST(:T AS VARCHAR(200)), 2), "
                 u"(SELECT MAX(f_Right(f_PadRight(CAST(:W AS VARCHAR(40)), '#', 500), 20)) "
                 u" FROM RDB$FIELDS) FROM RDB$DATABASE"_s);
        q.setParam(u"W"_s, word);
        // A step from the 31st to a shorter month has to stop at its end: for id 1 in round 0,
        // 2001-01-31 becomes 2001-02-28. The id serves as the hour, so it must stay below 24.
        q.setParam(u"D"_s, QDateTime(QDate(2000 + id, 1, 31), QTime(id, round % 60)));
        q.setParam(u"N"_s, round % 12 + 1);
        q.setParam(u"T"_s, u"first "_s + word + u" third"_s);
        q.exec();
        if (!q.next()) {
            ++failures;
            continue;
        }
        const int months = round % 12 + 1;
        const QDate moved = QDate(2000 + id, 1, 31).addMonths(months);
        if (q.value(0).toString() != padded)
            ++failures;
        if (q.value(1).toDateTime() != QDateTime(moved, QTime(id, round % 60)))
            ++failures;
        if (q.value(2).toString() != word)
            ++failures;
        // The word takes the first 7 of 500 characters, so the last 20 are all '#'.
        const QString tail = (word + QString(500 - word.size(), u'#')).right(20);
        if (q.value(3).toString() != tail)
            ++failures;
        // Counts rounds that got a row, whether or not the values matched.
        ++checked;
        q.close();
        tr.commit();
    }
}

// A private server of its own for each declaration set.
class UdfServer : public ::testing::TestWithParam<FunctionSet>
{
};

TEST_P(UdfServer, ClientsAtOnceEachGetTheirOwnResults)
{
    // Declared before the database, so that it is destroyed after it.
    TestServer server;
    TestDatabase database(server, TestDatabase::Content::Udf, GetParam());
    std::atomic<int> failures{0};
    std::atomic<int> checked{0};
    std::vector<std::thread> clients;
    for (int i = 0; i < Clients; ++i)
        clients.emplace_back(Client, std::cref(database), i, std::ref(failures), std::ref(checked));
    for (std::thread& t : clients)
        t.join();
    EXPECT_EQ(checked.load(), Clients * Rounds);
    EXPECT_EQ(failures.load(), 0);
}

VORTA_UDF_SQL_SETS(UdfServer);

} // namespace
