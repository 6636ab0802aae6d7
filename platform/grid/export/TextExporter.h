#pragma once

#include "platform/grid/export/ExportTable.h"

#include <QByteArray>
#include <QString>

namespace vorta::gridexport {

// Plain text: the titles, then one line per row, cells separated by tabs (UTF-8 with a
// byte-order mark, Windows line ends).
class TextExporter
{
public:
    static QByteArray write(const ExportTable& table);
    // Cell text on one line: tabs and line breaks become spaces.
    static QString oneLine(const QString& text);
};

} // namespace vorta::gridexport
