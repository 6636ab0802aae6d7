#pragma once

#include <QString>
#include <QVariant>

#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "tests/support/TestDatabase.h"

namespace vorta::db {
class Database;
class Query;
} // namespace vorta::db

namespace vorta::test {
class TestServer;
}

// One database for a test program's SQL cases, holding the library's declarations, and the
// helpers that run one statement each in a transaction of its own.
class UdfSqlFixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { OpenDatabase(); }
    static void TearDownTestSuite() { CloseDatabase(); }

    // Creates the database (embedded, or on the server given) and connects to it.
    static void OpenDatabase(const vorta::test::TestServer* server = nullptr);
    static void CloseDatabase();

    // Runs the text as it stands: no parameters are looked for in it.
    static void Run(const QString& sql);
    // The first column of the first row of the text as it stands (null when there is no row).
    static QVariant Scalar(const QString& sql);
    // The same for a statement whose parameters bind sets once the text is prepared for them.
    static QVariant FirstValue(const QString& sql,
                               const std::function<void(vorta::db::Query&)>& bind);

    static std::unique_ptr<vorta::test::TestDatabase> s_database;
    static std::unique_ptr<vorta::db::Database> s_db;
};
