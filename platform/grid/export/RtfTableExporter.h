#pragma once

#include "platform/grid/export/ExportTable.h"

#include <QByteArray>

namespace vorta::gridexport {

// A rich text document holding one bordered table: bold titles, then the rows.
class RtfTableExporter
{
public:
    static QByteArray write(const ExportTable& table);
};

} // namespace vorta::gridexport
