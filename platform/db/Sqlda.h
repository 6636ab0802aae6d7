#pragma once

#include "platform/db/BlobRef.h"
#include "platform/db/Charset.h"
#include "platform/db/FieldType.h"
#include "platform/db/RowStore.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QVariant>
#include <ibase.h>
#include <memory>
#include <vector>

// Private to platform/db: descriptor areas, value conversion and blob transfer.
namespace vorta::db::detail {

// An XSQLDA of a given capacity with, for output, buffers for every column.
class Sqlda
{
public:
    explicit Sqlda(int capacity = 1) { resize(capacity); }
    void resize(int capacity);
    XSQLDA* get() { return reinterpret_cast<XSQLDA*>(m_storage.data()); }
    const XSQLDA* get() const { return reinterpret_cast<const XSQLDA*>(m_storage.data()); }
    int count() const { return get()->sqld; }
    int capacity() const { return get()->sqln; }
    XSQLVAR& var(int i) { return get()->sqlvar[i]; }
    const XSQLVAR& var(int i) const { return get()->sqlvar[i]; }
    // One buffer for the values and indicators of all columns, as described.
    void allocateOutput();

private:
    std::vector<char> m_storage;
    std::vector<char> m_buffer;
};

// Days of ISC_DATE are counted from 17 November 1858; times in 1/10000 s since midnight.
QDate toQDate(ISC_DATE date);
ISC_DATE fromQDate(const QDate& date);
QTime toQTime(ISC_TIME time);
ISC_TIME fromQTime(const QTime& time);

ColumnInfo describeColumn(const XSQLVAR& var, const Charset& connection);

// The text charset to use for a column: the connection's, or the column's own when the
// connection's is NONE (the server then sends the stored bytes unconverted).
Charset textCharset(const XSQLVAR& var, const Charset& connection);

// Reads or writes a whole blob in one transaction.
QByteArray readBlob(unsigned int* db, unsigned int* tr, const ISC_QUAD& id, const Charset& errors);
ISC_QUAD writeBlob(unsigned int* db, unsigned int* tr, const QByteArray& data,
                   const Charset& errors);

// The value of an output column as a QVariant (null for SQL NULL). `trimChar` removes the
// padding of CHAR columns.
QVariant decodeValue(const XSQLVAR& var, const Charset& connection, unsigned int* db,
                     unsigned int* tr, bool trimChar);

// A blob column's id as a BlobRef (null for SQL NULL), to be read by readBlobRef.
QVariant blobRef(const XSQLVAR& var, const Charset& connection, quint64 generation);
// The contents a BlobRef stands for, read in the given transaction.
QVariant readBlobRef(unsigned int* db, unsigned int* tr, const BlobRef& ref, const Charset& errors);

// Stores an output column's value in a cell of the row store, straight from its bytes where
// the store's column has the matching kind (through decodeValue otherwise). Blobs become
// BlobRefs when `lazyBlobs`.
void storeValue(const XSQLVAR& var, RowStore& store, int row, int column, const Charset& connection,
                unsigned int* db, unsigned int* tr, bool trimChar, bool lazyBlobs,
                quint64 generation);

// Puts a parameter value into an input variable, coercing its type where the value needs it;
// `store` keeps the bytes alive until the statement has run. Throws Error for a value that
// cannot be converted.
void encodeValue(XSQLVAR& var, const QVariant& value, const Charset& connection, unsigned int* db,
                 unsigned int* tr, std::vector<QByteArray>& store, const QString& paramName);

} // namespace vorta::db::detail
