/*
 * Draws a range of prepared pages through one painter into a PDF, each at its own paper size. The
 * output goes to a QSaveFile, which replaces the target on commit, so an error thrown on the way
 * leaves an existing file as it was.
 */
#include "platform/report/PdfWriter.h"

#include "platform/report/Error.h"
#include "platform/report/PageRenderer.h"

#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

namespace vorta::report {

namespace {

// Tenths to millimetres: 2100 by 2970 becomes 210 by 297. ExactMatch keeps an unusual size from
// snapping to a nearby standard one.
QPageSize pageSize(const PreparedPage& page)
{
    return QPageSize(page.size / 10.0, QPageSize::Millimeter, {}, QPageSize::ExactMatch);
}

} // namespace

void PdfWriter::write(const PreparedReport& report, const QString& path, int fromPage, int toPage)
{
    const int first = fromPage < 0 ? 0 : fromPage;
    // Clamped to the last page: with 5 pages, a toPage of 9 gives index 4.
    const int last = toPage < 0 ? report.pageCount() - 1 : std::min(toPage, report.pageCount() - 1);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw Error(QStringLiteral("Не удалось записать файл «%1»: %2")
                        .arg(QFileInfo(path).fileName(), file.errorString()));
    {
        // The block ends the writer's life before commit(), so the PDF is complete when the file
        // is put in place.
        QPdfWriter pdf(&file);
        pdf.setCreator(QStringLiteral("Vorta"));
        pdf.setTitle(report.title);
        pdf.setResolution(600);
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter;
        for (int i = first; i <= last; ++i) {
            const PreparedPage& page = report.pages[i];
            // The size has to be set before begin() or newPage(), as it applies to the page they
            // start. Portrait keeps width and height as given; landscape would swap them.
            pdf.setPageSize(pageSize(page));
            pdf.setPageOrientation(QPageLayout::Portrait);
            if (i == first) {
                if (!painter.begin(&pdf))
                    throw Error(QStringLiteral("Не удалось создать PDF"));
            } else {
                pdf.newPage();
            }
            const QRectF target(0, 0, pdf.width(), pdf.height());
            PageRenderer::paint(painter, page, target);
        }
        // An empty range still starts the painter, which gives a PDF with one blank page.
        if (first > last && !painter.begin(&pdf))
            throw Error(QStringLiteral("Не удалось создать PDF"));
        painter.end();
    }
    if (!file.commit())
        throw Error(QStringLiteral("Не удалось записать файл «%1»: %2")
                        .arg(QFileInfo(path).fileName(), file.errorString()));
}

} // namespace vorta::report
