#pragma once

#include "platform/report/PreparedReport.h"

#include <QString>

namespace vorta::report {

// Writes prepared pages as a PDF file (fonts embedded) through QPdfWriter.
class PdfWriter
{
public:
    // pages are 0-based, fromPage..toPage inclusive; -1 for all. Throws report::Error when the
    // file cannot be written; an existing file is replaced only by a complete new one.
    static void write(const PreparedReport& report, const QString& path, int fromPage = -1,
                      int toPage = -1);
};

} // namespace vorta::report
