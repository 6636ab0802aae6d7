/*
 * Sends prepared pages to a printer, either one chosen in a dialog or one the caller has set up.
 * The dialog leaves its choices in the QPrinter, and the second overload reads range, copies and
 * collation from there. It first lays out the full sequence of sheets and then paints them one by
 * one, each with its own paper size.
 */
#include "platform/report/ReportPrinter.h"

#include "platform/report/PageRenderer.h"
#include "platform/ui/Ui.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

namespace vorta::report {

bool ReportPrinter::print(const PreparedReport& report, QWidget* parent)
{
    if (report.isEmpty())
        return false;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(report.title);
    printer.setFromTo(1, report.pageCount());
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Печать"));
    dialog.setMinMax(1, report.pageCount());
    dialog.setOptions(QAbstractPrintDialog::PrintPageRange |
                      QAbstractPrintDialog::PrintCollateCopies | QAbstractPrintDialog::PrintToFile |
                      QAbstractPrintDialog::PrintShowPageSize);
    if (ui::exec(dialog) != QDialog::Accepted)
        return false;
    print(report, printer);
    return true;
}

void ReportPrinter::print(const PreparedReport& report, QPrinter& printer)
{
    int first = 0;
    int last = report.pageCount() - 1;
    // Printer pages count from 1 and indexes from 0: a range of 2 to 9 in a report of 5 pages
    // gives first = 1 and last = 4.
    if (printer.printRange() == QPrinter::PageRange) {
        first = std::max(printer.fromPage(), 1) - 1;
        last = std::min(printer.toPage(), report.pageCount()) - 1;
    }
    // Also covers an empty report, where last is -1, and a range that begins after the last page.
    if (first > last)
        return;
    // A printer that makes copies itself gets one; otherwise the pages are sent as many times.
    const int copies = printer.supportsMultipleCopies() ? 1 : std::max(printer.copyCount(), 1);
    const bool collate = printer.collateCopies();
    // For two pages and two copies the order is 0, 1, 0, 1 when collated and 0, 0, 1, 1 otherwise.
    QList<int> order;
    for (int c = 0; c < (collate ? copies : 1); ++c)
        for (int p = first; p <= last; ++p)
            for (int k = 0; k < (collate ? 1 : copies); ++k)
                order.append(p);
    printer.setFullPage(true);
    QPainter painter;
    for (qsizetype i = 0; i < order.size(); ++i) {
        const PreparedPage& page = report.pages[order[i]];
        const QPageSize size(page.size / 10.0, QPageSize::Millimeter, {}, QPageSize::ExactMatch);
        // The size has to be set before the sheet starts, which is begin() for the first page and
        // newPage() for the others.
        if (i == 0) {
            printer.setPageSize(size);
            printer.setPageMargins(QMarginsF(0, 0, 0, 0));
            if (!painter.begin(&printer))
                return;
        } else {
            printer.setPageSize(size);
            printer.newPage();
        }
        // The target rectangle is read again for each sheet, as its pixel size follows the page
        // size just set.
        PageRenderer::paint(painter, page, QRectF(0, 0, printer.width(), printer.height()));
    }
    painter.end();
}

} // namespace vorta::report
