#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "tests/database/Ledger.h"
#include "tests/support/TestDatabase.h"
#include "platform/db/Database.h"

namespace vorta::dbtest {

// One schema database per test suite; each test builds its own depots and items in it, and
// puts back any switch it turns.
class DatabaseTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_database = std::make_unique<test::TestDatabase>(test::TestDatabase::Content::Schema);
        s_connection = s_database->connect();
    }
    static void TearDownTestSuite()
    {
        s_connection.reset();
        s_database.reset();
    }

    Ledger ledger() const { return Ledger(*s_connection); }
    db::Database& connection() const { return *s_connection; }

    static inline std::unique_ptr<test::TestDatabase> s_database;
    static inline std::unique_ptr<db::Database> s_connection;
};

// Turns an OPTIONS switch for the scope of a test.
class OptionScope
{
public:
    OptionScope(const Ledger& ledger, const QString& column, int value)
        : m_ledger(ledger), m_column(column),
          m_old(ledger.value(QStringLiteral("SELECT %1 FROM OPTIONS").arg(column)).toInt())
    {
        m_ledger.setOption(m_column, value);
    }
    ~OptionScope() { m_ledger.setOption(m_column, m_old); }

private:
    Ledger m_ledger;
    QString m_column;
    int m_old;
};

} // namespace vorta::dbtest
