#pragma once

#include "platform/grid/export/ExportTable.h"

#include <QByteArray>
#include <QString>

namespace vorta::gridexport {

// Comma-separated values as RFC 4180 has them: titles first, fields quoted when they hold
// a comma, a quote, a line break or edge spaces (UTF-8 with a byte-order mark, CRLF).
class CsvExporter
{
public:
    static QByteArray write(const ExportTable& table);
    static QString field(const QString& text);
};

} // namespace vorta::gridexport
