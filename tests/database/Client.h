#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <memory>

namespace vorta::db {
class Database;
class Transaction;
} // namespace vorta::db

namespace vorta::test {
class TestDatabase;
}

namespace vorta::dbtest {

// One user of the database for the tests with several connections: its own connection and one
// open transaction of the document window's kind (write, read committed, record versions), waiting
// on locks or not. Statements run in that transaction until commit() or rollback() ends it; the
// next statement starts a new one.
class Client
{
public:
    Client(const test::TestDatabase& database, bool wait);
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // Runs a statement; the first column of its first row, or a null QVariant. Throws db::Error
    // and leaves the transaction open, as a client's failed post does.
    QVariant value(const QString& sql, const QVariantMap& params = {});
    int key(const QString& sql, const QVariantMap& params = {})
    {
        return value(sql, params).toInt();
    }

    void commit();
    void rollback();
    // Ends the transaction as the client does and starts the next one with these parameters.
    void setParams(const QStringList& params);

    db::Database& connection() { return *m_db; }

    static QStringList windowParams(bool wait);

private:
    db::Transaction& transaction();

    std::unique_ptr<db::Database> m_db;
    std::unique_ptr<db::Transaction> m_tr;
};

} // namespace vorta::dbtest
