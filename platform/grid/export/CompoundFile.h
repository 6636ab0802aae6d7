#pragma once

#include <QByteArray>
#include <QString>

namespace vorta::gridexport {

// Writes an OLE2 compound file (version 3, 512-byte sectors) holding one stream, as the
// container of an Excel 97-2003 workbook. Streams shorter than the mini-stream cut-off are
// padded to it, so everything lives in regular sectors.
class CompoundFile
{
public:
    static QByteArray write(const QString& streamName, const QByteArray& stream);
};

} // namespace vorta::gridexport
