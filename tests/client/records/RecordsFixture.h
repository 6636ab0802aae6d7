#pragma once

#include "tests/client/data/ClientEnv.h"
#include "tests/support/TestDatabase.h"
#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"

#include <QString>
#include <QVariant>
#include <gtest/gtest.h>
#include <memory>

namespace vorta::test {

// One database with the full schema for the whole program, reached through the data modules of
// a run that has connected to it; each test makes the data sets it needs on that connection.
class RecordsTest : public ::testing::Test
{
public:
    static void SetUpTestSuite();
    static void TearDownTestSuite();

protected:
    void TearDown() override;

    // A server data set on the application module's connection: read in TrRead, written in
    // TrWrite.
    static std::unique_ptr<db::DataSet> makeDataSet(const QString& name, const QString& select);
    // DEPOT with write statements by key and a refresh of the posted row.
    static std::unique_ptr<db::DataSet> makeDepot(const QString& name = QStringLiteral("Depot"));

    // Statements and reads through an attachment of the test's own, each in a fresh transaction,
    // so that they see only what the client has committed.
    static void exec(const QString& sql, const QVariantList& params = {});
    static QVariant scalar(const QString& sql, const QVariantList& params = {});

    static ClientEnv* s_env;
    static TestDatabase* s_db;
    static DataModules* s_modules;
};

} // namespace vorta::test
