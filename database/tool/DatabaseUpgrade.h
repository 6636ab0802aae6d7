#pragma once

#include <QDir>
#include <QString>
#include <QStringList>

namespace vorta::db {
class Database;
class Transaction;
} // namespace vorta::db

namespace vorta::dbtool {

// Brings a database of the previous structure to the rules a new one is created with. It runs
// the database folder's own files, never a copy of them:
//   1. upgrade/*.sql in file-name order: what an older database lacks (a table, a column, a
//      generator the newer rules need). Adding a table the upgrade must create is adding a file
//      here.
//   2. the schema files of StructureFiles(), run as they stand: they make what is missing
//      (the stock lock table, the exact running totals) and suit any database;
//   3. the schema files of RoutineFiles(), whose procedures, triggers and views are run as
//      CREATE OR ALTER, so that the existing ones take the form `vorta-db create` gives a new
//      database; a change to those files reaches upgraded databases with no further step.
class DatabaseUpgrade
{
public:
    explicit DatabaseUpgrade(QDir scriptDir);

    // The schema files an upgraded database gets whole, before the routines.
    static QStringList StructureFiles();
    // The schema files whose routines an upgraded database gets.
    static QStringList RoutineFiles();
    // The script with every CREATE PROCEDURE, TRIGGER or VIEW at the start of a line turned
    // into CREATE OR ALTER.
    static QString CreateOrAlter(const QString& Script);

    // Runs steps 1 to 3 in the transaction, committing after each file. Throws db::Error.
    void Run(db::Database& Db, db::Transaction& Tr) const;

private:
    void RunScript(db::Database& Db, db::Transaction& Tr, const QString& RelativePath,
                   bool Routines) const;

    QDir m_dir;
};

} // namespace vorta::dbtool
