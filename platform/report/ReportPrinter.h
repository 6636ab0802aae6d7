#pragma once

#include "platform/report/PreparedReport.h"

class QPrinter;
class QWidget;

namespace vorta::report {

// Prints prepared pages: the print dialog (page range, copies, collate) runs through
// vorta::ui::exec, so tests choose a printer or a PDF file in it.
class ReportPrinter
{
public:
    // False when the dialog was cancelled or there is nothing to print.
    static bool print(const PreparedReport& report, QWidget* parent = nullptr);
    // Prints to a printer already set up (range, copies, collate as the printer holds them).
    static void print(const PreparedReport& report, QPrinter& printer);
};

} // namespace vorta::report
