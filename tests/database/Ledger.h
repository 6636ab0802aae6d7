#pragma once

#include <QDate>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace vorta::db {
class Database;
}

namespace vorta::dbtest {

// Small SQL helpers over one connection for the database tests: each call runs in a write
// transaction of its own and commits, so every rule is seen as a client sees it.
class Ledger
{
public:
    explicit Ledger(db::Database& db) : m_db(db) {}

    // Runs a statement; throws db::Error (the transaction is rolled back).
    void exec(const QString& sql, const QVariantMap& params = {}) const;
    // The first column of the first row, or a null QVariant without a row.
    QVariant value(const QString& sql, const QVariantMap& params = {}) const;
    double number(const QString& sql, const QVariantMap& params = {}) const;
    // An INSERT .. RETURNING IDKEY, or EXECUTE PROCEDURE with one result.
    int key(const QString& sql, const QVariantMap& params = {}) const;

    void setOption(const QString& column, int value) const;

    // A depot, and an item in a fresh catalogue branch with the given multiplicity.
    int depot() const;
    int item(double factor = 0) const;
    int customer() const;
    // A booked receipt of one line; returns the line key.
    int receipt(int depot, int item, const QDate& date, double quantity, double price = 10) const;
    // A write-off of one line; returns the line key. Throws when a rule refuses it.
    int writeOff(int depot, int item, const QDate& date, double quantity, double price = 10) const;
    // Stock of a lot by the stock rule, as the client's stock queries count it.
    double stock(int depot, int item, const QDate& date, double price = 10, int color = 0) const;

private:
    db::Database& m_db;
};

} // namespace vorta::dbtest
