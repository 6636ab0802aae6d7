#pragma once

#include "platform/grid/export/ExportTable.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace vorta::gridexport {

// Comma-separated values as RFC 4180 has them: titles first, fields quoted when they hold
// the delimiter, a quote, a line break or edge spaces (UTF-8 with a byte-order mark, CRLF).
// The caller chooses the delimiter and the decimal point of numeric cells: grids pass the
// locale's, reports ";". A cell with a numeric value is written as that number, without
// grouping, so that a reader takes it as a number.
class CsvExporter
{
public:
    static QByteArray write(const ExportTable& table);
    static QByteArray write(const ExportTable& table, QChar delimiter, QChar decimalPoint);
    static QString field(const QString& text, QChar delimiter = QLatin1Char(','));

private:
    // Without a decimal point every cell is written as its text.
    static QByteArray lines(const ExportTable& table, QChar delimiter,
                            std::optional<QChar> decimalPoint);
};

} // namespace vorta::gridexport
