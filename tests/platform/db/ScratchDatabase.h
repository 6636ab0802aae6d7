#pragma once

#include "tests/support/TestDatabase.h"
#include "platform/db/Database.h"

#include <QStringList>
#include <memory>

namespace vorta::db::testing {

// An empty embedded database of the harness (default character set WIN1251) with connections
// in any character set, and a helper to run fixture scripts.
class ScratchDatabase
{
public:
    ScratchDatabase();
    ~ScratchDatabase();

    QString path() const { return m_db.path(); }
    QStringList params(const QString& charset = QStringLiteral("WIN1251")) const;
    std::unique_ptr<Database> connect(const QString& charset = QStringLiteral("WIN1251")) const;
    // Runs DDL or DML text in its own committed transaction.
    void run(const QString& script) const;

private:
    vorta::test::TestDatabase m_db;
};

} // namespace vorta::db::testing
