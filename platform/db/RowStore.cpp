/*
 * Stores table rows column by column, in blocks of 4096 rows that stay where they are as the table
 * grows. reset() fixes the columns and appendRow() adds a row that reads as null, which setValue()
 * or the typed setters then fill. setValue() tries to pack a value into the fixed-width slot of
 * its cell and keeps it in a per-column map when packing would change it, so readers consult that
 * map before the slot. A text slot holds a packed reference into a shared arena of character
 * blocks, whose fill level belongs to the last block alone.
 */
#include "platform/db/RowStore.h"

#include "platform/db/Decimal.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <cstring>

namespace vorta::db {

namespace {

constexpr qsizetype kTextBlock = qsizetype(1) << 16; // characters of an arena block
// Offset and length take 20 bits each of a 64-bit text reference, which leaves 24 bits for the
// block index.
constexpr quint64 kOffsetBits = 20;
constexpr quint64 kLengthBits = 20;
// The largest length that fits its 20 bits, 1048575 characters; packedValue() refuses longer
// texts, which then stay aside as variants.
constexpr qsizetype kMaxPackedText = (qsizetype(1) << kLengthBits) - 1;
constexpr qint64 kMsecsPerDay = 86400000;

// Block in the high bits, then offset, then length: block 1, offset 5, length 3 gives (1 << 40) |
// (5 << 20) | 3. textAt() and finishText() take it apart with the same constants, so the layout
// must change in all of them together.
quint64 textRef(quint64 block, quint64 offset, quint64 length)
{
    return (block << (kOffsetBits + kLengthBits)) | (offset << kLengthBits) | length;
}

} // namespace

// One column's cells: fixed-width values and null bits per block of rows, variants for the
// kinds that keep them, and the values kept aside because they did not fit.
struct RowStore::ColumnData
{
    std::vector<std::unique_ptr<char[]>> blocks;
    std::vector<std::unique_ptr<quint64[]>> nulls;
    std::vector<std::unique_ptr<QVariant[]>> variants;
    // Keyed by row number. An entry here hides whatever the slot and null bit of that cell hold.
    std::unordered_map<int, QVariant> aside;
};

// Constructor and destructor are defined here because the vector of unique_ptr<ColumnData> needs
// the complete type to delete its elements.
RowStore::RowStore() = default;
RowStore::~RowStore() = default;

RowStore::Column RowStore::columnFor(FieldType type, int scale, bool stored)
{
    if (!stored)
        return {Kind::None, 0};
    switch (type) {
    case FieldType::Integer:
        return {Kind::Int32, 0};
    case FieldType::BigInt:
        return {Kind::Int64, 0};
    case FieldType::Decimal:
        return {Kind::Decimal, scale};
    case FieldType::Double:
        return {Kind::Double, 0};
    case FieldType::String:
    case FieldType::FixedChar:
        return {Kind::Text, 0};
    case FieldType::Date:
        return {Kind::Date, 0};
    case FieldType::Time:
        return {Kind::Time, 0};
    case FieldType::DateTime:
        return {Kind::DateTime, 0};
    case FieldType::Boolean:
        return {Kind::Bool, 0};
    default:
        // Blobs (read later, possibly), bytes and the unknown stay variants.
        return {Kind::Variant, 0};
    }
}

// Bytes per cell in a block, used both to allocate blocks and to find slots. Date and Time fit 4
// bytes as a Julian day and as milliseconds of the day (at most 86399999); a Text cell takes 8 for
// its arena reference. Kinds without packed slots give 0.
int RowStore::widthOf(Kind kind)
{
    switch (kind) {
    case Kind::Int32:
    case Kind::Date:
    case Kind::Time:
        return 4;
    case Kind::Int64:
    case Kind::Decimal:
    case Kind::Double:
    case Kind::DateTime:
    case Kind::Text:
        return 8;
    case Kind::Bool:
        return 1;
    default:
        return 0;
    }
}

void RowStore::reset(std::vector<Column> columns)
{
    m_columns = std::move(columns);
    m_data.clear();
    for (size_t i = 0; i < m_columns.size(); ++i)
        m_data.push_back(std::make_unique<ColumnData>());
    // With the row count back at 0, the next appendRow() falls on a block boundary and allocates
    // the first blocks of the new columns.
    m_rows = 0;
    m_textBlocks.clear();
    m_textUsed = 0;
    m_textCapacity = 0;
}

int RowStore::appendRow()
{
    const int row = m_rows;
    // True for rows 0, 4096, 8192 and so on, when the existing blocks are full. Each column that
    // stores cells then gets one more block, so row >> kBlockShift is a valid block index for
    // every row counted.
    if ((row & (kBlockRows - 1)) == 0) {
        for (size_t c = 0; c < m_columns.size(); ++c) {
            ColumnData& d = *m_data[c];
            const Kind kind = m_columns[c].kind;
            if (kind == Kind::Variant) {
                d.variants.push_back(std::make_unique<QVariant[]>(kBlockRows));
            } else if (kind != Kind::None) {
                d.blocks.push_back(std::make_unique<char[]>(static_cast<size_t>(kBlockRows) *
                                                            static_cast<size_t>(widthOf(kind))));
                auto bits = std::make_unique<quint64[]>(kBlockRows / 64);
                // All bits set means all 4096 cells start as null, so adding a row within the
                // block needs no write per column.
                std::memset(bits.get(), 0xff, kBlockRows / 8);
                d.nulls.push_back(std::move(bits));
            }
        }
    }
    ++m_rows;
    return row;
}

// Row 5000 lies in block 1 (5000 >> 12) at position 904 (5000 & 4095), which for a 4-byte kind is
// byte 3616. Nothing is checked: the row must exist and the kind must have packed blocks, since
// None and Variant columns have none.
char* RowStore::slot(int row, int column) const
{
    const ColumnData& d = *m_data[static_cast<size_t>(column)];
    const int width = widthOf(m_columns[static_cast<size_t>(column)].kind);
    return d.blocks[static_cast<size_t>(row >> kBlockShift)].get() +
           static_cast<size_t>(row & (kBlockRows - 1)) * static_cast<size_t>(width);
}

void RowStore::setNullBit(int row, int column, bool null)
{
    quint64* bits =
        m_data[static_cast<size_t>(column)]->nulls[static_cast<size_t>(row >> kBlockShift)].get();
    // One bit per row in 64-bit words: position 904 is word 14 (904 >> 6), bit 8 (904 & 63).
    const int i = row & (kBlockRows - 1);
    if (null)
        bits[i >> 6] |= quint64(1) << (i & 63);
    else
        bits[i >> 6] &= ~(quint64(1) << (i & 63));
}

bool RowStore::isNull(int row, int column) const
{
    const ColumnData& d = *m_data[static_cast<size_t>(column)];
    const Kind kind = m_columns[static_cast<size_t>(column)].kind;
    // The map must be asked first, because setValue() sets the null bit of a packed column's cell
    // whose value went aside. Testing for an empty map spares the lookup in columns where every
    // value fitted.
    if (!d.aside.empty() && d.aside.count(row))
        return d.aside.at(row).isNull();
    if (kind == Kind::Variant)
        return d.variants[static_cast<size_t>(row >> kBlockShift)][row & (kBlockRows - 1)].isNull();
    // A None column has no null blocks to index, so a cell without an aside value ends here as
    // null.
    if (kind == Kind::None)
        return true;
    const quint64* bits = d.nulls[static_cast<size_t>(row >> kBlockShift)].get();
    const int i = row & (kBlockRows - 1);
    return (bits[i >> 6] >> (i & 63)) & 1;
}

bool RowStore::isPacked(int row, int column) const
{
    const ColumnData& d = *m_data[static_cast<size_t>(column)];
    const Kind kind = m_columns[static_cast<size_t>(column)].kind;
    return kind != Kind::Variant && kind != Kind::None && (d.aside.empty() || !d.aside.count(row));
}

// Gives the stored number as it is: units without the scale for Decimal, a Julian day for Date,
// milliseconds for Time and DateTime. The bytes are copied out with memcpy because the block is
// plain char storage.
qint64 RowStore::int64At(int row, int column) const
{
    const char* p = slot(row, column);
    switch (m_columns[static_cast<size_t>(column)].kind) {
    case Kind::Int32:
    case Kind::Date:
    case Kind::Time: {
        qint32 v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    case Kind::Bool:
        return *p;
    default: {
        qint64 v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    }
}

double RowStore::doubleAt(int row, int column) const
{
    double v;
    std::memcpy(&v, slot(row, column), sizeof v);
    return v;
}

// The view points into the arena, so it must not outlive the next reset().
QStringView RowStore::textAt(int row, int column) const
{
    quint64 ref;
    std::memcpy(&ref, slot(row, column), sizeof ref);
    const quint64 length = ref & ((quint64(1) << kLengthBits) - 1);
    const quint64 offset = (ref >> kLengthBits) & ((quint64(1) << kOffsetBits) - 1);
    const quint64 block = ref >> (kOffsetBits + kLengthBits);
    return QStringView(m_textBlocks[static_cast<size_t>(block)].get() + offset,
                       static_cast<qsizetype>(length));
}

QVariant RowStore::value(int row, int column) const
{
    // An index out of range reads as an invalid QVariant here; the other accessors index without
    // this check.
    if (row < 0 || row >= m_rows || column < 0 || column >= columnCount())
        return QVariant();
    const ColumnData& d = *m_data[static_cast<size_t>(column)];
    if (!d.aside.empty()) {
        const auto it = d.aside.find(row);
        if (it != d.aside.end())
            return it->second;
    }
    const Column& c = m_columns[static_cast<size_t>(column)];
    if (c.kind == Kind::Variant)
        return d.variants[static_cast<size_t>(row >> kBlockShift)][row & (kBlockRows - 1)];
    if (isNull(row, column))
        return QVariant();
    switch (c.kind) {
    case Kind::Int32:
        return QVariant(static_cast<int>(int64At(row, column)));
    case Kind::Int64:
        return QVariant(static_cast<qlonglong>(int64At(row, column)));
    case Kind::Decimal:
        return QVariant::fromValue(Decimal(int64At(row, column), c.scale));
    case Kind::Double:
        return QVariant(doubleAt(row, column));
    case Kind::Date:
        return QVariant(QDate::fromJulianDay(int64At(row, column)));
    case Kind::Time:
        return QVariant(QTime::fromMSecsSinceStartOfDay(static_cast<int>(int64At(row, column))));
    case Kind::DateTime: {
        const qint64 v = int64At(row, column);
        // Rounds the day down for negative values too, where plain division would round towards
        // zero. For v = -1 the day is -((1 + 86399999) / 86400000) = -1, leaving 86399999 ms, the
        // last millisecond of that day, instead of a negative time.
        const qint64 day = v >= 0 ? v / kMsecsPerDay : -((-v + kMsecsPerDay - 1) / kMsecsPerDay);
        return QVariant(
            QDateTime(QDate::fromJulianDay(day),
                      QTime::fromMSecsSinceStartOfDay(static_cast<int>(v - day * kMsecsPerDay))));
    }
    case Kind::Bool:
        return QVariant(int64At(row, column) != 0);
    case Kind::Text:
        return QVariant(textAt(row, column).toString());
    default:
        return QVariant();
    }
}

// Packs only a value whose type is exactly the one value() builds for this kind, and returns false
// before writing anything otherwise. An int given to an Int64 column is thus refused and kept
// aside, so it reads back as an int.
bool RowStore::packedValue(int row, int column, const QVariant& value)
{
    const Column& c = m_columns[static_cast<size_t>(column)];
    const int type = value.metaType().id();
    switch (c.kind) {
    case Kind::Int32:
        if (type != QMetaType::Int)
            return false;
        setInt64(row, column, value.toInt());
        return true;
    case Kind::Int64:
        if (type != QMetaType::LongLong)
            return false;
        setInt64(row, column, value.toLongLong());
        return true;
    case Kind::Decimal: {
        if (value.metaType() != QMetaType::fromType<Decimal>())
            return false;
        const Decimal d = value.value<Decimal>();
        // The slot holds units only and reading applies the column's scale, so 1250 units of scale
        // 2 in a scale 3 column would turn from 12.50 into 1.250.
        if (d.scale() != c.scale)
            return false;
        setInt64(row, column, d.units());
        return true;
    }
    case Kind::Double:
        if (type != QMetaType::Double)
            return false;
        setDouble(row, column, value.toDouble());
        return true;
    case Kind::Date: {
        if (type != QMetaType::QDate || !value.toDate().isValid())
            return false;
        const qint64 day = value.toDate().toJulianDay();
        // The slot of a Date is 32 bits wide, so a day beyond that range would be cut short.
        if (day < std::numeric_limits<qint32>::min() || day > std::numeric_limits<qint32>::max())
            return false;
        setInt64(row, column, day);
        return true;
    }
    case Kind::Time:
        if (type != QMetaType::QTime || !value.toTime().isValid())
            return false;
        setInt64(row, column, value.toTime().msecsSinceStartOfDay());
        return true;
    case Kind::DateTime: {
        if (type != QMetaType::QDateTime)
            return false;
        const QDateTime dt = value.toDateTime();
        // Only the date and time of day are stored, and value() rebuilds them as local time. A UTC
        // or other zoned value would lose its time spec, so it goes aside.
        if (!dt.isValid() || dt.timeSpec() != Qt::LocalTime)
            return false;
        // Milliseconds counted from Julian day 0: day 10 at 00:00:01 becomes 10 * 86400000 + 1000
        // = 864001000.
        setInt64(row, column,
                 dt.date().toJulianDay() * kMsecsPerDay + dt.time().msecsSinceStartOfDay());
        return true;
    }
    case Kind::Bool:
        if (type != QMetaType::Bool)
            return false;
        setInt64(row, column, value.toBool() ? 1 : 0);
        return true;
    case Kind::Text: {
        if (type != QMetaType::QString)
            return false;
        const QString text = value.toString();
        // A null string goes aside too, since a reference of length 0 reads back as an empty
        // string that is not null.
        if (text.size() > kMaxPackedText || text.isNull())
            return false;
        putText(row, column, text);
        return true;
    }
    default:
        return false;
    }
}

void RowStore::setValue(int row, int column, const QVariant& value)
{
    ColumnData& d = *m_data[static_cast<size_t>(column)];
    const Kind kind = m_columns[static_cast<size_t>(column)].kind;
    if (kind == Kind::Variant) {
        d.variants[static_cast<size_t>(row >> kBlockShift)][row & (kBlockRows - 1)] = value;
        return;
    }
    // An earlier aside value has to go first, or it would keep hiding the value written now.
    if (!d.aside.empty())
        d.aside.erase(row);
    if (kind != Kind::None && !value.isValid()) {
        setNull(row, column);
        return;
    }
    // A None column has no slot, so any valid value for it lives in the map, and an invalid one
    // leaves no entry and reads as null. For packed kinds the null bit marks the slot as unused
    // while the value is aside.
    if (kind == Kind::None || !packedValue(row, column, value)) {
        if (kind != Kind::None)
            setNullBit(row, column, true);
        if (value.isValid())
            d.aside[row] = value;
    }
}

std::vector<QVariant> RowStore::row(int row) const
{
    std::vector<QVariant> values;
    values.reserve(m_columns.size());
    for (int c = 0; c < columnCount(); ++c)
        values.push_back(value(row, c));
    return values;
}

// Columns beyond the end of the given values become null; surplus values are ignored.
void RowStore::setRow(int row, const std::vector<QVariant>& values)
{
    for (int c = 0; c < columnCount(); ++c)
        setValue(row, c,
                 static_cast<size_t>(c) < values.size() ? values[static_cast<size_t>(c)]
                                                        : QVariant());
}

void RowStore::setNull(int row, int column)
{
    setNullBit(row, column, true);
}

// Narrows to the column's width without a range check, so a 4-byte kind needs a value that fits
// qint32. Clearing the null bit is what makes the cell readable.
void RowStore::setInt64(int row, int column, qint64 value)
{
    char* p = slot(row, column);
    switch (m_columns[static_cast<size_t>(column)].kind) {
    case Kind::Int32:
    case Kind::Date:
    case Kind::Time: {
        const auto v = static_cast<qint32>(value);
        std::memcpy(p, &v, sizeof v);
        break;
    }
    case Kind::Bool:
        *p = static_cast<char>(value != 0);
        break;
    default:
        std::memcpy(p, &value, sizeof value);
        break;
    }
    setNullBit(row, column, false);
}

void RowStore::setDouble(int row, int column, double value)
{
    std::memcpy(slot(row, column), &value, sizeof value);
    setNullBit(row, column, false);
}

// Takes room at the end of the last block and points the cell at it before the characters exist.
// Each call takes fresh room, so replacing a text leaves the old characters in the arena until
// reset(). The returned pointer stays good when more blocks are added, as only the vector of
// pointers is moved.
char16_t* RowStore::reserveText(int row, int column, qsizetype length)
{
    if (length > kTextBlock) {
        // A long text gets a block of its own, which is then full.
        m_textBlocks.push_back(std::make_unique<char16_t[]>(static_cast<size_t>(length)));
        // Marking the block full makes the next non-empty text open a new block; whatever was free
        // in the block before it is no longer used.
        m_textUsed = m_textCapacity = length;
    } else if (m_textBlocks.empty() || m_textUsed + length > m_textCapacity) {
        // A text is not split across blocks: with 65530 characters used, one of 10 would end at
        // 65540, past 65536, so it starts a new block at offset 0.
        m_textBlocks.push_back(std::make_unique<char16_t[]>(static_cast<size_t>(kTextBlock)));
        m_textUsed = 0;
        m_textCapacity = kTextBlock;
    }
    const qsizetype offset = length > kTextBlock ? 0 : m_textUsed;
    if (length <= kTextBlock)
        m_textUsed += length;
    const quint64 ref = textRef(m_textBlocks.size() - 1, static_cast<quint64>(offset),
                                static_cast<quint64>(length));
    std::memcpy(slot(row, column), &ref, sizeof ref);
    setNullBit(row, column, false);
    return m_textBlocks.back().get() + offset;
}

// Cuts the cell's length down to what was written. With 100 reserved and 40 written, the fill
// level drops by 60 and the next text starts right after the 40. This holds only while the cell's
// text is the last one reserved, since the level is that of the last block.
void RowStore::finishText(int row, int column, qsizetype written)
{
    quint64 ref;
    std::memcpy(&ref, slot(row, column), sizeof ref);
    const qsizetype reserved = static_cast<qsizetype>(ref & ((quint64(1) << kLengthBits) - 1));
    if (written >= reserved)
        return;
    // The characters not written go back to the block they were taken from.
    if (reserved <= kTextBlock)
        m_textUsed -= reserved - written;
    // Only the length bits are replaced; block and offset stay as reserved.
    ref = (ref & ~((quint64(1) << kLengthBits) - 1)) | static_cast<quint64>(written);
    std::memcpy(slot(row, column), &ref, sizeof ref);
}

void RowStore::putText(int row, int column, QStringView text)
{
    char16_t* out = reserveText(row, column, text.size());
    if (!text.isEmpty())
        std::memcpy(out, text.utf16(), static_cast<size_t>(text.size()) * sizeof(char16_t));
}

} // namespace vorta::db
