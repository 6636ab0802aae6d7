#pragma once

#include "platform/grid/export/ExportTable.h"

#include <QByteArray>
#include <QLocale>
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

    // Comma-separated values follow the locale's conventions, as a spreadsheet of that locale
    // reads them: where the decimal point is a comma the list separator is ";", and numbers
    // are written with the locale's decimal point. The C locale keeps "," and the cells' text.
    static QByteArray write(ExportFormat format, const ExportTable& table,
                            const QLocale& locale = QLocale::c());
    // Writes the file in one step, leaving an existing file untouched on failure.
    static bool writeFile(ExportFormat format, const ExportTable& table, const QString& path,
                          QString* error = nullptr, const QLocale& locale = QLocale::c());
};

} // namespace vorta::gridexport
