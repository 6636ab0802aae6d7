#pragma once

#include "platform/grid/export/ExportTable.h"

#include <QString>

// A selection as a grid hands it over: typed values beside their display texts, and the
// texts that trip writers up (separators, quotes, markup, braces, line breaks, Cyrillic).
vorta::gridexport::ExportTable exportSample();

// Writes bytes to a file in a temporary folder that lives as long as the program.
QString writeTemp(const QString& name, const QByteArray& bytes);
