#pragma once

#include <QString>

namespace vorta::db {
class Database;
}

namespace vorta::dbtool {

// One line that says which structure an open database has: the stamped version, or the
// previous structure that the client's upgrade wizard brings up to date.
QString describeVersion(db::Database& db);

// Why a local file is no whole Firebird 3 database (its header page, its size), read without
// opening it for writing; empty when it looks like one.
QString databaseFileProblem(const QString& path);

// True when the database has Vorta's tables (its OPTIONS table).
bool hasVortaSchema(db::Database& db);

// The row counts of the main tables, e.g. "324 items, 1650 stock rows, 1404 rates, ...".
QString describeContents(db::Database& db);

} // namespace vorta::dbtool
