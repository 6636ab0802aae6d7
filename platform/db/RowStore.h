#pragma once

#include "platform/db/FieldType.h"

#include <QString>
#include <QStringView>
#include <QVariant>
#include <memory>
#include <unordered_map>
#include <vector>

namespace vorta::db {

// The rows of a data set, kept typed and packed: fixed-width columns in place (integers, exact
// decimals as scaled 64-bit integers, doubles, dates and times as numbers), texts in one arena,
// a null bit per cell; other values (blobs, bytes) as variants. Rows live in blocks of a few
// thousand, so growing never copies what is stored. A value that does not fit its column
// exactly (another type or scale) is kept aside as it came, so what is read is always what
// was written.
class RowStore
{
public:
    // How one column keeps its values.
    enum class Kind : quint8 {
        None,
        Int32,
        Int64,
        Decimal,
        Double,
        Date,
        Time,
        DateTime,
        Bool,
        Text,
        Variant
    };
    struct Column
    {
        Kind kind = Kind::None;
        int scale = 0; // decimals of a Decimal column
    };
    // The column a field of this type keeps its values in (None: nothing stored).
    static Column columnFor(FieldType type, int scale, bool stored);

    RowStore();
    ~RowStore();
    RowStore(const RowStore&) = delete;
    RowStore& operator=(const RowStore&) = delete;

    // Drops every row and sets the columns.
    void reset(std::vector<Column> columns);
    void clear() { reset({}); }
    int columnCount() const { return static_cast<int>(m_columns.size()); }
    const Column& column(int c) const { return m_columns[static_cast<size_t>(c)]; }
    int rowCount() const { return m_rows; }
    // Adds a row of nulls; its index.
    int appendRow();

    QVariant value(int row, int column) const;
    void setValue(int row, int column, const QVariant& value);
    std::vector<QVariant> row(int row) const;
    void setRow(int row, const std::vector<QVariant>& values);

    // Typed reads for sorting; valid only for a non-null cell kept in its column.
    bool isNull(int row, int column) const;
    // True when the cell holds its value in the column itself (not aside).
    bool isPacked(int row, int column) const;
    qint64 int64At(int row, int column) const;
    double doubleAt(int row, int column) const;
    QStringView textAt(int row, int column) const;

    // Typed writes of the fetch (the column must be of the matching kind).
    void setNull(int row, int column);
    void setInt64(int row, int column, qint64 value);
    void setDouble(int row, int column, double value);
    // Reserves room for `length` characters of a text cell; the caller fills them and then
    // says how many it wrote (at most `length`), before any other text is stored.
    char16_t* reserveText(int row, int column, qsizetype length);
    void finishText(int row, int column, qsizetype written);

private:
    struct Block;
    struct ColumnData;
    static constexpr int kBlockShift = 12;
    static constexpr int kBlockRows = 1 << kBlockShift;

    static int widthOf(Kind kind);
    char* slot(int row, int column) const;
    void setNullBit(int row, int column, bool null);
    bool packedValue(int row, int column, const QVariant& value);
    void putText(int row, int column, QStringView text);

    std::vector<Column> m_columns;
    std::vector<std::unique_ptr<ColumnData>> m_data;
    int m_rows = 0;

    // The text arena: blocks of characters, each text in one block.
    std::vector<std::unique_ptr<char16_t[]>> m_textBlocks;
    qsizetype m_textUsed = 0; // characters used in the last block
    qsizetype m_textCapacity = 0;
};

} // namespace vorta::db
