#pragma once

#include <QString>

namespace vorta::test {

// What poppler's tools read from a PDF file: independent of our writer.
class PdfText
{
public:
    // pdftotext -layout of one page (1-based), or of all pages when page is 0.
    static QString text(const QString& path, int page = 0);
    // The "Pages:" line of pdfinfo; -1 when the file is no PDF.
    static int pageCount(const QString& path);
    // The "Page size:" of pdfinfo in points, as "842 x 595".
    static QString pageSize(const QString& path);
};

} // namespace vorta::test
