#pragma once

#include <QString>

namespace vorta::db {
class Database;
}

namespace vorta::dbtool {

// One line that says which structure an open database has: the stamped version, or the
// previous structure that the client's upgrade wizard brings up to date.
QString describeVersion(db::Database& db);

} // namespace vorta::dbtool
