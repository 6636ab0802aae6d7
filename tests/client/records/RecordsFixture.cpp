/*
 * Builds one database and one connected set of data modules for the suite, and gives tests data
 * sets that work on the modules' connection. SetUpTestSuite has to succeed before any helper is
 * used: makeDataSet takes its database and transactions from FAppDM, while exec and scalar connect
 * through s_db. What a data set writes in TrWrite is rolled back after each test unless the test
 * commits it.
 */
#include "tests/client/records/RecordsFixture.h"

#include "client/data/UFAppDM.h"
#include "client/shell/USystemDM.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Script.h"

using namespace Qt::StringLiterals;

namespace vorta::test {

ClientEnv* RecordsTest::s_env = nullptr;
TestDatabase* RecordsTest::s_db = nullptr;
DataModules* RecordsTest::s_modules = nullptr;

void RecordsTest::SetUpTestSuite()
{
    // Each step needs the one before: the connection settings need the database's string, and the
    // modules are built on the finished environment.
    s_env = new ClientEnv;
    s_db = new TestDatabase(TestDatabase::Content::Schema);
    s_env->writeConnection(s_db->connectionString(),
                           {u"user_name=SYSDBA"_s, u"lc_ctype=WIN1251"_s});
    s_modules = new DataModules(*s_env);
    ui::Script script;
    ASSERT_TRUE(s_modules->appDM()->IBConnect()) << script.texts().join(u'\n').toStdString();
}

void RecordsTest::TearDownTestSuite()
{
    // Reverse order of creation, so the modules let go of the database before it goes.
    delete s_modules;
    delete s_db;
    delete s_env;
    s_modules = nullptr;
    s_db = nullptr;
    s_env = nullptr;
}

void RecordsTest::TearDown()
{
    // Nothing a test left in the shared write transaction reaches the next test.
    if (FAppDM->TrWrite->isActive())
        FAppDM->TrWrite->rollback();
    // The modules outlive the test, so hooks set on them must not point to its dead objects.
    FAppDM->RecordDialogFactory = nullptr;
    SystemDM->SetProgressBar(nullptr);
}

std::unique_ptr<db::DataSet> RecordsTest::makeDataSet(const QString& name, const QString& select)
{
    auto dataSet = std::make_unique<db::DataSet>();
    dataSet->setName(name);
    dataSet->setDatabase(FAppDM->FIBAppDB);
    dataSet->setTransaction(FAppDM->TrRead);
    dataSet->setUpdateTransaction(FAppDM->TrWrite);
    // The set is returned unopened.
    dataSet->setSelectSql(select);
    return dataSet;
}

std::unique_ptr<db::DataSet> RecordsTest::makeDepot(const QString& name)
{
    auto depot = makeDataSet(name, u"Select * from Depot order by IDKey"_s);
    depot->setInsertSql(
        u"Insert into Depot (IDKey, Text, Discription) values (?IDKEY, ?TEXT, ?DISCRIPTION)"_s);
    // IDKey itself may change, so the row is found by the separate OLD_IDKEY.
    depot->setUpdateSql(u"Update Depot set IDKey = ?IDKEY, Text = ?TEXT, "
                        u"Discription = ?DISCRIPTION where IDKey = ?OLD_IDKEY"_s);
    depot->setDeleteSql(u"Delete from Depot where IDKey = ?OLD_IDKEY"_s);
    depot->setRefreshSql(u"Select * from Depot where IDKey = ?IDKEY"_s);
    depot->setGenerator(u"DEPOTGEN"_s);
    return depot;
}

void RecordsTest::exec(const QString& sql, const QVariantList& params)
{
    auto connection = s_db->connect();
    db::Transaction tr(*connection);
    db::Query query(*connection, tr);
    query.setSql(sql);
    for (int i = 0; i < params.size(); ++i)
        query.setParam(i, params[i]);
    query.exec();
    tr.commit();
}

QVariant RecordsTest::scalar(const QString& sql, const QVariantList& params)
{
    auto connection = s_db->connect();
    db::Transaction tr(*connection);
    db::Query query(*connection, tr);
    query.setSql(sql);
    for (int i = 0; i < params.size(); ++i)
        query.setParam(i, params[i]);
    query.exec();
    // No row gives an invalid QVariant; nothing is committed, as this only reads.
    return query.next() ? query.value(0) : QVariant();
}

} // namespace vorta::test
