#pragma once

#include "platform/db/Database.h"

#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace vorta::db::testing {

// An empty embedded database in a temporary folder (default character set WIN1251), with
// connections in any character set; removed with the folder.
class ScratchDatabase
{
public:
    ScratchDatabase();
    ~ScratchDatabase();

    QString path() const { return m_dir.filePath(QStringLiteral("scratch.fdb")); }
    QStringList params(const QString& charset = QStringLiteral("WIN1251")) const;
    std::unique_ptr<Database> connect(const QString& charset = QStringLiteral("WIN1251")) const;
    // Runs DDL or DML text in its own committed transaction.
    void run(const QString& script) const;

private:
    QTemporaryDir m_dir;
};

} // namespace vorta::db::testing
