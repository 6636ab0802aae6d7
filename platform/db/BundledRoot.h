#pragma once

#include <QString>

namespace vorta::db {

// Points the embedded engine at the private Firebird root beside the program (its firebird.conf
// allows the server library beside the program) unless the user has chosen a root. The lock
// folder goes where this user may write: the root's own, else a per-user runtime folder.
// Returns the root in use, or an empty string when there is none beside the program.
QString useBundledRoot(const QString& programDir);

} // namespace vorta::db

namespace vorta::db {

// Ends a command-line program once its work is done and every attachment is closed, without
// unloading the client library: the embedded engine lets a service's thread finish after the
// service has reported its end, and unloading the engine under it at exit crashes the process.
// Flushes the standard streams first.
[[noreturn]] void exitWithoutUnloading(int status);

} // namespace vorta::db
