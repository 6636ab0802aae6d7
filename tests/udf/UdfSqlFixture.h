#pragma once

#include <QString>
#include <QVariant>

#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>

#include "tests/support/TestDatabase.h"

namespace vorta::db {
class Database;
class Query;
} // namespace vorta::db

namespace vorta::test {
class TestServer;
}

// The two declaration sets of the server library's functions: the legacy external functions of
// VortaUDFLib and the UDR routines of VortaUDR.so.
using FunctionSet = vorta::test::TestDatabase::Functions;

// One database per declaration set for a test program's SQL cases, holding the library's
// declarations, and the helpers that run one statement each in a transaction of its own. Every
// case runs once per set (VORTA_UDF_SQL_SETS); the helpers work on the current case's database.
class UdfSqlFixture : public ::testing::TestWithParam<FunctionSet>
{
protected:
    static void TearDownTestSuite() { CloseDatabases(); }
    // Opens the database of this case's set on first use and makes it the current one.
    void SetUp() override;

    // Fills a database just made (tables of samples); it is the current one while this runs.
    virtual void Prepare() {}
    // The server the databases are made on; none: embedded.
    virtual const vorta::test::TestServer* Server() const { return nullptr; }

    static void CloseDatabases();

    // Runs the text as it stands: no parameters are looked for in it.
    static void Run(const QString& sql);
    // The first column of the first row of the text as it stands (null when there is no row).
    static QVariant Scalar(const QString& sql);
    // The same for a statement whose parameters bind sets once the text is prepared for them.
    static QVariant FirstValue(const QString& sql,
                               const std::function<void(vorta::db::Query&)>& bind);

    // A condition on RDB$FUNCTIONS that holds for the current set's functions.
    static QString OwnFunctionsCondition();

    static vorta::test::TestDatabase* s_database;
    static vorta::db::Database* s_db;
    static FunctionSet s_set;

private:
    struct TOpen
    {
        std::unique_ptr<vorta::test::TestDatabase> Database;
        std::unique_ptr<vorta::db::Database> Connection;
    };
    static std::map<FunctionSet, TOpen> s_open;
};

// The name a case gets for its set.
std::string FunctionSetName(const ::testing::TestParamInfo<FunctionSet>& info);

// Runs every case of the fixture once per declaration set: Sets/Fixture.Case/Legacy and .../Udr.
#define VORTA_UDF_SQL_SETS(Fixture)                                                                \
    INSTANTIATE_TEST_SUITE_P(                                                                      \
        Sets, Fixture, ::testing::Values(FunctionSet::Legacy, FunctionSet::Udr), FunctionSetName)
