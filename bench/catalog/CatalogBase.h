#pragma once

#include <QString>
#include <QStringList>

namespace vorta::bench {

// Items the catalogue benchmarks work with, all under one demo header.
constexpr int kCatalogItems = 100000;
// The header that holds them and the demo section, group and subgroup above it.
QString catalogHeader();
QStringList catalogPath();

// Connection lines of the benchmark databases (embedded, as SYSDBA).
QStringList catalogConnectionLines();

// The demo company with kCatalogItems more items moved under catalogHeader(); made once and kept
// beside the program, since making it takes a while.
QString catalogBaseDatabase();

} // namespace vorta::bench
