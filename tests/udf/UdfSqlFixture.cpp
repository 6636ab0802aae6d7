#include "tests/udf/UdfSqlFixture.h"

#include "tests/support/TestServer.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

using vorta::db::Query;
using vorta::db::Transaction;
using vorta::test::TestDatabase;

std::unique_ptr<TestDatabase> UdfSqlFixture::s_database;
std::unique_ptr<vorta::db::Database> UdfSqlFixture::s_db;

namespace {

// Runs a statement in a transaction of its own, with its parameters set by bind or, without
// bind, the text as it stands; gives the first column of the first row when asked for it.
QVariant execute(vorta::db::Database& db, const QString& sql,
                 const std::function<void(Query&)>& bind, bool firstValue)
{
    Transaction tr(db);
    Query q(db, tr);
    q.setParamCheck(bool(bind));
    q.setSql(sql);
    if (bind)
        bind(q);
    q.exec();
    QVariant v;
    if (firstValue) {
        if (q.next())
            v = q.value(0);
        q.close();
    }
    tr.commit();
    return v;
}

} // namespace

void UdfSqlFixture::OpenDatabase(const vorta::test::TestServer* server)
{
    s_database = server ? std::make_unique<TestDatabase>(*server, TestDatabase::Content::Udf)
                        : std::make_unique<TestDatabase>(TestDatabase::Content::Udf);
    s_db = s_database->connect();
}

void UdfSqlFixture::CloseDatabase()
{
    s_db.reset();
    s_database.reset();
}

void UdfSqlFixture::Run(const QString& sql)
{
    execute(*s_db, sql, {}, false);
}

QVariant UdfSqlFixture::Scalar(const QString& sql)
{
    return execute(*s_db, sql, {}, true);
}

QVariant UdfSqlFixture::FirstValue(const QString& sql, const std::function<void(Query&)>& bind)
{
    return execute(*s_db, sql, bind, true);
}
