#pragma once

#include "platform/grid/export/ExportTable.h"

#include <QByteArray>

namespace vorta::gridexport {

// An Excel 97-2003 workbook (BIFF8 in a compound file): a bold title row, numbers as
// numbers, dates and times as serial numbers with date formats, strings as UTF-16 in the
// shared string table. Rows beyond a sheet's 65536 go on to further sheets.
class XlsExporter
{
public:
    static QByteArray write(const ExportTable& table);
    static QByteArray workbookStream(const ExportTable& table);

    static constexpr int kMaxColumns = 256;
    static constexpr int kRowsPerSheet = 65535; // below the title row
};

} // namespace vorta::gridexport
