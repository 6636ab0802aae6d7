#pragma once

#include <QString>

namespace vorta::db {

// The kind of value a column or field holds, as the client sees it.
enum class FieldType {
    Unknown,
    Integer,   // SMALLINT, INTEGER (QVariant int)
    BigInt,    // BIGINT (qlonglong)
    Decimal,   // NUMERIC/DECIMAL with a scale (vorta::db::Decimal)
    Double,    // FLOAT, DOUBLE PRECISION (double)
    String,    // VARCHAR (QString)
    FixedChar, // CHAR (QString)
    Date,      // DATE (QDate)
    Time,      // TIME (QTime)
    DateTime,  // TIMESTAMP (QDateTime)
    Memo,      // text blob (QString)
    Blob,      // binary blob (QByteArray)
    Bytes,     // CHAR/VARCHAR in OCTETS (QByteArray)
    Boolean,   // BOOLEAN (bool)
};

// What a statement says about one of its result columns.
struct ColumnInfo
{
    QString name;     // the alias, as the statement names the column
    QString relation; // the table it comes from, empty for expressions
    QString origin;   // the table's own column name
    FieldType type = FieldType::Unknown;
    int scale = 0; // decimals of a Decimal
    int size = 0;  // characters of a string, bytes of Bytes
    int charsetId = 0;
    bool nullable = true;
};

} // namespace vorta::db
