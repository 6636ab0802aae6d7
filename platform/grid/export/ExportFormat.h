#pragma once

#include "platform/grid/export/ExportTable.h"

#include <QByteArray>
#include <QString>

namespace vorta::gridexport {

// The five file formats of "save the selection", numbered as the save dialog's filters.
enum class ExportFormat { Text = 1, Csv = 2, Html = 3, Rtf = 4, Excel = 5 };

// Choosing a format, its file name and writing the file.
class TableExporter
{
public:
    // The save dialog's filter for the five formats, in Qt's ";;" form.
    static QString dialogFilter();
    // The format of a 1-based filter index; Text for anything out of range.
    static ExportFormat formatFromFilterIndex(int index);
    static QString extension(ExportFormat format);
    // Appends "." and the extension unless the name's last three characters already are
    // the extension (compared ignoring case).
    static QString fileNameWithExtension(const QString& fileName, ExportFormat format);

    static QByteArray write(ExportFormat format, const ExportTable& table);
    // Writes the file in one step, leaving an existing file untouched on failure.
    static bool writeFile(ExportFormat format, const ExportTable& table, const QString& path,
                          QString* error = nullptr);
};

} // namespace vorta::gridexport
