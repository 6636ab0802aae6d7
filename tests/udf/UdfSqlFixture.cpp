/*
 * Keeps one open database and connection per declaration set and runs single statements on the
 * current one. SetUp picks the set from the case's parameter, opens its database if there is none
 * yet and points the shared statics at it. Run, Scalar and FirstValue go through s_db, so they
 * need SetUp to have run; CloseDatabases ends their use.
 */
#include "tests/udf/UdfSqlFixture.h"

#include "tests/support/TestServer.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

using vorta::db::Query;
using vorta::db::Transaction;
using vorta::test::TestDatabase;

// These two point into s_open, which owns the objects.
vorta::test::TestDatabase* UdfSqlFixture::s_database = nullptr;
vorta::db::Database* UdfSqlFixture::s_db = nullptr;
FunctionSet UdfSqlFixture::s_set = FunctionSet::Legacy;
std::map<FunctionSet, UdfSqlFixture::TOpen> UdfSqlFixture::s_open;

namespace {

// Runs a statement in a transaction of its own, with its parameters set by bind or, without
// bind, the text as it stands; gives the first column of the first row when asked for it.
QVariant execute(vorta::db::Database& db, const QString& sql,
                 const std::function<void(Query&)>& bind, bool firstValue)
{
    Transaction tr(db);
    Query q(db, tr);
    // Set before the text, since it decides how colons in the text are read.
    q.setParamCheck(bool(bind));
    q.setSql(sql);
    if (bind)
        bind(q);
    q.exec();
    QVariant v;
    if (firstValue) {
        // The value is copied out before the query is closed; without a row it stays null.
        if (q.next())
            v = q.value(0);
        q.close();
    }
    tr.commit();
    return v;
}

} // namespace

std::string FunctionSetName(const ::testing::TestParamInfo<FunctionSet>& info)
{
    return info.param == FunctionSet::Udr ? "Udr" : "Legacy";
}

void UdfSqlFixture::SetUp()
{
    s_set = GetParam();
    // Adds an empty entry the first time a set is seen, which the next line detects.
    TOpen& open = s_open[s_set];
    const bool made = !open.Database;
    if (made) {
        const vorta::test::TestServer* server = Server();
        open.Database =
            server ? std::make_unique<TestDatabase>(*server, TestDatabase::Content::Udf, s_set)
                   : std::make_unique<TestDatabase>(TestDatabase::Content::Udf, s_set);
        open.Connection = open.Database->connect();
    }
    // The pointers are set before Prepare, whose statements already run through them.
    s_database = open.Database.get();
    s_db = open.Connection.get();
    if (made)
        Prepare();
}

void UdfSqlFixture::CloseDatabases()
{
    // Cleared first, so that neither is left pointing at a destroyed object. With the entries
    // gone, a later SetUp opens new databases.
    s_db = nullptr;
    s_database = nullptr;
    // Connections go before their databases.
    for (auto& [set, open] : s_open)
        open.Connection.reset();
    s_open.clear();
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

QString UdfSqlFixture::OwnFunctionsCondition()
{
    return s_set == FunctionSet::Udr
               ? QStringLiteral(
                     "RDB$ENGINE_NAME = 'UDR' AND RDB$ENTRYPOINT STARTING WITH 'VortaUDR.so!'")
               : QStringLiteral("TRIM(RDB$MODULE_NAME) = 'VortaUDFLib'");
}
