#pragma once

#include <QDateTime>
#include <QString>

// The record that opens a document window: its kind (1 receipt, 2 write-off, 3 movement, 4 sale,
// 5 customer order, 6 supply order), the document's key, number and date, and a caption suffix.
// The data module hands it to the shell's dispatcher when a new document is to be opened.
struct TModuleParams
{
    qint32 Kind = 0;
    qint32 Key = 0;
    QString Number;
    QDateTime Date;
    QString TitleSuffix;
};
