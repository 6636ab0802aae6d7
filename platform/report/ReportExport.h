#pragma once

#include "platform/grid/export/ExportFormat.h"
#include "platform/grid/export/ExportTable.h"
#include "platform/report/PreparedReport.h"

namespace vorta::report {

// A prepared report as a table for the grid's exporters: one row per printed band (page
// headers and footers left out, the first page header giving the column titles), columns at
// the left edges of the data bands' texts.
class ReportExport
{
public:
    static gridexport::ExportTable table(const PreparedReport& report);
    // Writes the report in one of the five formats: CSV with ";" and the locale's decimal
    // point, RTF with the widths stretched by 1.3, a workbook with all pages. Throws
    // report::Error when the file cannot be written.
    static void write(const PreparedReport& report, gridexport::ExportFormat format,
                      const QString& path);
};

} // namespace vorta::report
