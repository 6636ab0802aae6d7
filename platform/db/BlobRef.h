#pragma once

#include <QMetaType>
#include <QtGlobal>

namespace vorta::db {

// A blob column's value not read yet: the server's blob id and what is needed to read it later,
// kept in a row instead of the contents until someone asks for them.
struct BlobRef
{
    // Sixteen bytes, so that a QVariant holds it without an allocation of its own.
    quint64 id = 0;         // the ISC_QUAD, as bytes
    quint32 generation = 0; // of the transaction that read the row (its low bits)
    qint16 charsetId = 0;   // of a text blob's contents
    bool text = false;
};

} // namespace vorta::db

Q_DECLARE_METATYPE(vorta::db::BlobRef)
