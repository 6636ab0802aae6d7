#pragma once

#include "platform/grid/export/ExportTable.h"

#include <QByteArray>

namespace vorta::gridexport {

// An HTML page (UTF-8) holding one table: a header row of titles and a row per grid row,
// cells aligned as their columns.
class HtmlExporter
{
public:
    static QByteArray write(const ExportTable& table);
};

} // namespace vorta::gridexport
