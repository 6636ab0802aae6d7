/*
 * Translates between Firebird's descriptor variables and Qt values in both directions, and moves
 * blob contents in segments. For output, the descriptor must first be described, then
 * allocateOutput points its variables at one shared buffer, and after a fetch storeValue or
 * decodeValue reads a variable from there. storeValue copies raw bytes when the cell kind matches
 * and falls back to decodeValue otherwise. For input, encodeValue rewrites a variable's type to
 * the one it sends and parks the bytes in a caller-owned list that must outlive the execution.
 * Both directions rely on textCharset to pick the charset, and blob work needs a live transaction.
 */
#include "platform/db/Sqlda.h"

#include "platform/db/Decimal.h"
#include "platform/db/Error.h"
#include "platform/db/Status.h"

#include <cstring>
#include <limits>

namespace vorta::db::detail {

namespace {

constexpr qint64 kJulianDayOfIscEpoch = 2400001; // 17 November 1858
// Both transfer directions use this chunk size; it has to fit the unsigned short in which the
// segment calls take and return lengths.
constexpr int kMaxSegment = 32767;

// The low bit of sqltype is the nullable flag, so it has to go before comparing with the SQL_
// constants: a nullable VARCHAR arrives as 449 and becomes 448, SQL_VARYING.
int baseType(const XSQLVAR& var)
{
    return var.sqltype & ~1;
}

// The returned pointer stays good while the list grows: a reallocation moves the QByteArray
// objects, but their heap blocks stay where they are. Clearing the list, or detaching one of its
// arrays, would leave descriptor variables pointing at freed memory.
char* allocate(std::vector<QByteArray>& store, qsizetype size)
{
    store.emplace_back(size, '\0');
    return store.back().data();
}

// Sends a fixed-size value under a type that may differ from the one the server described. The
// nullable bit is set so that the indicator is honoured. Scale and subtype are left as they were,
// so a caller that changes the meaning of the number must adjust sqlscale itself.
template <typename T>
void put(XSQLVAR& var, int type, const T& value, std::vector<QByteArray>& store)
{
    var.sqltype = static_cast<short>(type | 1);
    var.sqllen = static_cast<short>(sizeof(T));
    var.sqldata = allocate(store, sizeof(T));
    std::memcpy(var.sqldata, &value, sizeof(T));
}

// The three-argument form of arg() substitutes in one pass, so a "%2" inside the user's value is
// not taken for a placeholder. A plain "?" mark has an empty name and is shown as "?".
[[noreturn]] void refuse(const QString& param, const QVariant& value, const char* target)
{
    throw Error(QStringLiteral("The value \"%1\" of parameter %2 cannot be converted to %3")
                    .arg(value.toString(), param.isEmpty() ? QStringLiteral("?") : param,
                         QLatin1String(target)));
}

// The text of a value that goes into a string parameter or column.
QString textOf(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate);
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("HH:mm:ss.zzz"));
    case QMetaType::QDateTime:
        // A space separates date and time here, where Qt's ISO format would put a "T".
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    case QMetaType::Double:
        // 17 significant digits are enough to get the same double back from the text; the price is
        // that 0.1 is written as 0.10000000000000001.
        return QString::number(value.toDouble(), 'g', 17);
    case QMetaType::Bool:
        // QVariant's own text would be "true" or "false", so flags kept in character columns rely
        // on this case.
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        return value.toString();
    }
}

// Text is tried against one format after another, and the first that parses wins. Date-only text
// comes last and means midnight: "05.03.2024" fails the date-time formats and ends as 5 March
// 2024, 00:00. If nothing fits, or the value has another type such as QTime, *ok is false and the
// result must not be used.
QDateTime dateTimeOf(const QVariant& value, bool* ok)
{
    *ok = true;
    switch (value.metaType().id()) {
    case QMetaType::QDateTime:
        return value.toDateTime();
    case QMetaType::QDate:
        return QDateTime(value.toDate(), QTime(0, 0));
    case QMetaType::QString: {
        const QString text = value.toString().trimmed();
        QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (!dt.isValid())
            dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
        if (!dt.isValid())
            dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!dt.isValid())
            dt = QDateTime::fromString(text, QStringLiteral("dd.MM.yyyy HH:mm:ss"));
        if (!dt.isValid()) {
            QDate d = QDate::fromString(text, Qt::ISODate);
            if (!d.isValid())
                d = QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
            // An invalid date makes an invalid QDateTime, which is how unreadable text reaches the
            // *ok check below.
            dt = QDateTime(d, QTime(0, 0));
        }
        *ok = dt.isValid();
        return dt;
    }
    default:
        *ok = false;
        return {};
    }
}

} // namespace

// Starts over with a zeroed descriptor: count() is 0 until the next describe, and earlier pointers
// from get() or references from var() no longer hold. The structure has one variable built in,
// hence the minimum of 1.
void Sqlda::resize(int capacity)
{
    if (capacity < 1)
        capacity = 1;
    m_storage.assign(XSQLDA_LENGTH(capacity), 0);
    XSQLDA* da = get();
    da->version = SQLDA_VERSION1;
    da->sqln = static_cast<ISC_SHORT>(capacity);
}

// Expects a described descriptor whose count() does not exceed capacity(), since var(i) is not
// bounds-checked. Works in two passes, offsets first and pointers second, because the buffer's
// address is known only once its total size is. Calling it again invalidates the pointers set
// before.
void Sqlda::allocateOutput()
{
    const int n = count();
    std::vector<size_t> offsets(static_cast<size_t>(n));
    size_t total = 0;
    auto align = [](size_t v) { return (v + 7) & ~size_t(7); };
    for (int i = 0; i < n; ++i) {
        XSQLVAR& v = var(i);
        size_t size = static_cast<size_t>(v.sqllen);
        // A VARCHAR value is preceded by a two-byte length that sqllen does not include.
        if (baseType(v) == SQL_VARYING)
            size += 2;
        total = align(total);
        offsets[static_cast<size_t>(i)] = total;
        // The extra 8 bytes cover rounding the indicator's position up. For a VARCHAR with sqllen
        // 10, size is 12, the indicator sits at offset 16 and ends at 18, within the 22 bytes
        // reserved; the next column then starts at 24.
        total += size + sizeof(short) + 8;
    }
    m_buffer.assign(total + 8, 0);
    for (int i = 0; i < n; ++i) {
        XSQLVAR& v = var(i);
        char* base = m_buffer.data() + offsets[static_cast<size_t>(i)];
        // Must compute the same size as the first pass, or values and indicators would run into
        // the next column.
        size_t size = static_cast<size_t>(v.sqllen) + (baseType(v) == SQL_VARYING ? 2 : 0);
        v.sqldata = base;
        v.sqlind = reinterpret_cast<ISC_SHORT*>(base + align(size));
    }
}

// Day 0 is the epoch itself; 1 January 1970 is day 40587, giving Julian day 2440588.
QDate toQDate(ISC_DATE date)
{
    return QDate::fromJulianDay(kJulianDayOfIscEpoch + date);
}

ISC_DATE fromQDate(const QDate& date)
{
    return static_cast<ISC_DATE>(date.toJulianDay() - kJulianDayOfIscEpoch);
}

// Ten server units make one millisecond, so noon, 432000000, becomes 43200000 ms. A finer last
// digit is dropped, and fromQTime cannot bring it back.
QTime toQTime(ISC_TIME time)
{
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(time / 10));
}

ISC_TIME fromQTime(const QTime& time)
{
    return static_cast<ISC_TIME>(time.msecsSinceStartOfDay()) * 10;
}

// The order of the tests matters: a binary column stays binary whatever the connection uses, and
// only then does a NONE connection give way to the column's own charset.
Charset textCharset(const XSQLVAR& var, const Charset& connection)
{
    const int type = baseType(var);
    // A blob has no scale, and its descriptor carries the charset id in sqlscale. For character
    // columns the id is the low byte of sqlsubtype; the high byte holds the collation and is
    // masked off.
    const int id = type == SQL_BLOB ? var.sqlscale : (var.sqlsubtype & 0xff);
    if (id == 1)
        return Charset::forId(1);
    if (connection.id() == 0 && id != 0)
        return Charset::forId(id);
    return connection;
}

ColumnInfo describeColumn(const XSQLVAR& var, const Charset& connection)
{
    ColumnInfo c;
    // Names arrive in the connection's character set like any other text.
    c.name = connection.decode(var.aliasname, var.aliasname_length);
    c.relation = connection.decode(var.relname, var.relname_length);
    c.origin = connection.decode(var.sqlname, var.sqlname_length);
    c.nullable = (var.sqltype & 1) != 0;
    // The server's scale is a negative power of ten, while ColumnInfo counts decimal places:
    // NUMERIC(9,2) has sqlscale -2 and gets scale 2. For a blob this is a charset id at first, so
    // the branches and the check at the end reset it.
    c.scale = -var.sqlscale;
    switch (baseType(var)) {
    case SQL_SHORT:
    case SQL_LONG:
        c.type = var.sqlscale < 0 ? FieldType::Decimal : FieldType::Integer;
        break;
    case SQL_INT64:
        c.type = var.sqlscale < 0 ? FieldType::Decimal : FieldType::BigInt;
        break;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        c.type = FieldType::Double;
        c.scale = 0;
        break;
    case SQL_TEXT:
    case SQL_VARYING: {
        c.charsetId = var.sqlsubtype & 0xff;
        const bool binary = c.charsetId == 1;
        c.type = binary ? FieldType::Bytes
                        : (baseType(var) == SQL_TEXT ? FieldType::FixedChar : FieldType::String);
        // sqllen counts bytes, while the size of a text column is wanted in characters: 40 bytes
        // at 4 bytes per character give 10. Binary columns keep the byte count.
        c.size = binary ? var.sqllen : var.sqllen / Charset::forId(c.charsetId).maxBytesPerChar();
        c.scale = 0;
        break;
    }
    case SQL_TYPE_DATE:
        c.type = FieldType::Date;
        break;
    case SQL_TYPE_TIME:
        c.type = FieldType::Time;
        break;
    case SQL_TIMESTAMP:
        c.type = FieldType::DateTime;
        break;
    case SQL_BLOB:
        // Subtype 1 marks a text blob; other subtypes are treated as raw bytes, without a charset.
        c.type = var.sqlsubtype == 1 ? FieldType::Memo : FieldType::Blob;
        c.charsetId = var.sqlsubtype == 1 ? var.sqlscale : 0;
        c.scale = 0;
        break;
    case SQL_BOOLEAN:
        c.type = FieldType::Boolean;
        break;
    default:
        c.type = FieldType::Unknown;
        break;
    }
    if (c.type != FieldType::Decimal)
        c.scale = 0;
    return c;
}

QByteArray readBlob(unsigned int* db, unsigned int* tr, const ISC_QUAD& id, const Charset& errors)
{
    ISC_STATUS_ARRAY status{};
    isc_blob_handle blob = 0;
    // The API takes the id through a non-const pointer, so a copy is passed.
    ISC_QUAD quad = id;
    isc_open_blob2(status, db, tr, &blob, &quad, 0, nullptr);
    check(status, errors);
    QByteArray data;
    char buffer[kMaxSegment + 1];
    for (;;) {
        unsigned short length = 0;
        const ISC_STATUS rc = isc_get_segment(status, &blob, &length, kMaxSegment, buffer);
        // isc_segment is not a failure: the segment was longer than the buffer, and the next call
        // delivers more of it. The part received so far must be appended like a complete segment.
        if (rc == 0 || status[1] == isc_segment) {
            data.append(buffer, length);
            continue;
        }
        if (status[1] == isc_segstr_eof)
            break;
        // The error is built before the blob is closed, and closing gets its own status vector, so
        // that the original cause is neither lost nor overwritten.
        const Error error = statusError(status, errors);
        ISC_STATUS_ARRAY ignored{};
        isc_close_blob(ignored, &blob);
        throw error;
    }
    isc_close_blob(status, &blob);
    return data;
}

// Cuts the data into segments, so 70000 bytes go as 32767, 32767 and 4466. Empty data writes no
// segment but still creates a blob, which is an empty value and not SQL NULL. The id returned
// belongs to the given transaction until a statement stores it in a column.
ISC_QUAD writeBlob(unsigned int* db, unsigned int* tr, const QByteArray& data,
                   const Charset& errors)
{
    ISC_STATUS_ARRAY status{};
    isc_blob_handle blob = 0;
    ISC_QUAD id{};
    isc_create_blob2(status, db, tr, &blob, &id, 0, nullptr);
    check(status, errors);
    for (qsizetype pos = 0; pos < data.size(); pos += kMaxSegment) {
        const auto length =
            static_cast<unsigned short>(std::min<qsizetype>(kMaxSegment, data.size() - pos));
        isc_put_segment(status, &blob, length, data.constData() + pos);
        if (failed(status)) {
            const Error error = statusError(status, errors);
            ISC_STATUS_ARRAY ignored{};
            // Cancelling, unlike closing, discards the half-written blob.
            isc_cancel_blob(ignored, &blob);
            throw error;
        }
    }
    isc_close_blob(status, &blob);
    // The close is checked here because the blob is complete only once it has succeeded; an id
    // handed out earlier could refer to an unfinished one.
    check(status, errors);
    return id;
}

QVariant decodeValue(const XSQLVAR& var, const Charset& connection, unsigned int* db,
                     unsigned int* tr, bool trimChar)
{
    // The null test comes first because the data bytes mean nothing when the indicator is
    // negative.
    if ((var.sqltype & 1) && var.sqlind && *var.sqlind < 0)
        return QVariant();
    const char* data = var.sqldata;
    switch (baseType(var)) {
    case SQL_SHORT: {
        ISC_SHORT v;
        std::memcpy(&v, data, sizeof v);
        // The integer holds units of the scale: 12345 with sqlscale -2 is 123.45. Going through
        // Decimal keeps it exact, which a double would not.
        if (var.sqlscale < 0)
            return QVariant::fromValue(Decimal(v, -var.sqlscale));
        return QVariant(int(v));
    }
    case SQL_LONG: {
        ISC_LONG v;
        std::memcpy(&v, data, sizeof v);
        if (var.sqlscale < 0)
            return QVariant::fromValue(Decimal(v, -var.sqlscale));
        return QVariant(int(v));
    }
    case SQL_INT64: {
        ISC_INT64 v;
        std::memcpy(&v, data, sizeof v);
        if (var.sqlscale < 0)
            return QVariant::fromValue(Decimal(v, -var.sqlscale));
        return QVariant(qlonglong(v));
    }
    case SQL_FLOAT: {
        float v;
        std::memcpy(&v, data, sizeof v);
        // Through its shortest text, so that a stored 1.1 reads as 1.1 and not 1.10000002.
        return QVariant(QString::number(v, 'g', 7).toDouble());
    }
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
        double v;
        std::memcpy(&v, data, sizeof v);
        return QVariant(v);
    }
    case SQL_TEXT:
    case SQL_VARYING: {
        qsizetype length = var.sqllen;
        if (baseType(var) == SQL_VARYING) {
            unsigned short n;
            std::memcpy(&n, data, sizeof n);
            // The real length is in the two-byte prefix; sqllen is just the maximum. The data
            // pointer moves past the prefix.
            length = n;
            data += 2;
        }
        const Charset cs = textCharset(var, connection);
        // Binary data leaves before any trimming, since a trailing 0x20 byte is content there and
        // not padding.
        if (cs.isBinary())
            return QVariant(QByteArray(data, length));
        if (baseType(var) == SQL_TEXT && trimChar) {
            while (length > 0 && data[length - 1] == ' ')
                --length;
        }
        QString text = cs.decode(data, length);
        if (baseType(var) == SQL_TEXT && !trimChar && cs.maxBytesPerChar() > 1) {
            // A multi-byte CHAR(n) arrives padded to n times the widest character.
            const qsizetype chars = var.sqllen / cs.maxBytesPerChar();
            // A CHAR(5) at 4 bytes per character arrives as 20 bytes, so "abc" carries 17 spaces
            // and is cut back to five characters. Stopping at the first non-space keeps real text
            // from being cut.
            while (text.size() > chars && text.endsWith(QLatin1Char(' ')))
                text.chop(1);
        }
        return QVariant(text);
    }
    case SQL_TYPE_DATE: {
        ISC_DATE v;
        std::memcpy(&v, data, sizeof v);
        return QVariant(toQDate(v));
    }
    case SQL_TYPE_TIME: {
        ISC_TIME v;
        std::memcpy(&v, data, sizeof v);
        return QVariant(toQTime(v));
    }
    case SQL_TIMESTAMP: {
        ISC_TIMESTAMP v;
        std::memcpy(&v, data, sizeof v);
        return QVariant(QDateTime(toQDate(v.timestamp_date), toQTime(v.timestamp_time)));
    }
    case SQL_BLOB: {
        ISC_QUAD id;
        std::memcpy(&id, data, sizeof id);
        // This fetches the whole blob from the server for a single cell, within the given
        // transaction.
        const QByteArray bytes = readBlob(db, tr, id, connection);
        if (var.sqlsubtype == 1) {
            const Charset cs = textCharset(var, connection);
            if (!cs.isBinary())
                return QVariant(cs.decode(bytes));
        }
        return QVariant(bytes);
    }
    case SQL_BOOLEAN:
        return QVariant(*reinterpret_cast<const FB_BOOLEAN*>(data) != 0);
    default:
        // An unhandled type reads as an invalid QVariant, which callers cannot tell from SQL NULL.
        return QVariant();
    }
}

// Copies the id without contacting the server. The charset is settled now, because readBlobRef
// later has neither the column's descriptor nor its charset rule to consult.
QVariant blobRef(const XSQLVAR& var, const Charset& connection, quint64 generation)
{
    if ((var.sqltype & 1) && var.sqlind && *var.sqlind < 0)
        return QVariant();
    BlobRef ref;
    static_assert(sizeof ref.id == sizeof(ISC_QUAD));
    std::memcpy(&ref.id, var.sqldata, sizeof ref.id);
    // Only the low 32 bits of the generation are kept, so a comparison has to narrow the other
    // side too.
    ref.generation = static_cast<quint32>(generation);
    ref.text = var.sqlsubtype == 1;
    ref.charsetId = static_cast<qint16>(ref.text ? textCharset(var, connection).id() : 0);
    return QVariant::fromValue(ref);
}

// Takes the id as it is and does not look at ref.generation; the caller has to make sure that the
// id is still valid in this transaction. `errors` serves to decode error messages, while the
// contents use the charset recorded in the reference.
QVariant readBlobRef(unsigned int* db, unsigned int* tr, const BlobRef& ref, const Charset& errors)
{
    ISC_QUAD id;
    std::memcpy(&id, &ref.id, sizeof id);
    const QByteArray bytes = readBlob(db, tr, id, errors);
    if (ref.text) {
        const Charset cs = Charset::forId(ref.charsetId);
        if (!cs.isBinary())
            return QVariant(cs.decode(bytes));
    }
    return QVariant(bytes);
}

void storeValue(const XSQLVAR& var, RowStore& store, int row, int column, const Charset& connection,
                unsigned int* db, unsigned int* tr, bool trimChar, bool lazyBlobs,
                quint64 generation)
{
    using Kind = RowStore::Kind;
    const RowStore::Column& target = store.column(column);
    const int type = baseType(var);
    // Comes before the null test because blobRef deals with SQL NULL itself.
    if (type == SQL_BLOB && lazyBlobs) {
        store.setValue(row, column, blobRef(var, connection, generation));
        return;
    }
    const bool null = (var.sqltype & 1) && var.sqlind && *var.sqlind < 0;
    // Cells of kind Variant or None take the long way instead, where decodeValue returns a null
    // QVariant for them.
    if (null && target.kind != Kind::Variant && target.kind != Kind::None) {
        store.setNull(row, column);
        return;
    }
    const char* data = var.sqldata;
    // Reads the raw integer at the width the server sent. memcpy avoids assumptions about the
    // alignment of the data.
    const auto integer = [&]() -> qint64 {
        if (type == SQL_SHORT) {
            ISC_SHORT v;
            std::memcpy(&v, data, sizeof v);
            return v;
        }
        if (type == SQL_LONG) {
            ISC_LONG v;
            std::memcpy(&v, data, sizeof v);
            return v;
        }
        ISC_INT64 v;
        std::memcpy(&v, data, sizeof v);
        return v;
    };
    switch (type) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        // The raw number may be stored only if the cell reads it the same way. 12345 from a scale
        // 2 column means 123.45, but in a scale 4 cell it would read as 1.2345, so unequal scales
        // go through decodeValue.
        if ((var.sqlscale < 0 && target.kind == Kind::Decimal && target.scale == -var.sqlscale) ||
            (var.sqlscale == 0 && type != SQL_INT64 && target.kind == Kind::Int32) ||
            (var.sqlscale == 0 && type == SQL_INT64 && target.kind == Kind::Int64)) {
            store.setInt64(row, column, integer());
            return;
        }
        break;
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        if (target.kind == Kind::Double) {
            double v;
            std::memcpy(&v, data, sizeof v);
            store.setDouble(row, column, v);
            return;
        }
        break;
    case SQL_TEXT:
    case SQL_VARYING: {
        const Charset cs = textCharset(var, connection);
        // Multi-byte CHAR columns unpadded and binary ones take the general way.
        if (target.kind != Kind::Text || cs.isBinary() ||
            (type == SQL_TEXT && !trimChar && cs.maxBytesPerChar() > 1))
            break;
        qsizetype length = var.sqllen;
        if (type == SQL_VARYING) {
            unsigned short n;
            std::memcpy(&n, data, sizeof n);
            length = n;
            data += 2;
        }
        if (type == SQL_TEXT && trimChar) {
            while (length > 0 && data[length - 1] == ' ')
                --length;
        }
        // Reserves one UTF-16 unit per source byte, which relies on decoded text never having more
        // units than the source had bytes. finishText then settles the cell with the result of
        // decodeInto, so the two calls belong together.
        char16_t* out = store.reserveText(row, column, length);
        store.finishText(row, column, cs.decodeInto(data, length, out));
        return;
    }
    case SQL_TYPE_DATE:
        if (target.kind == Kind::Date) {
            ISC_DATE v;
            std::memcpy(&v, data, sizeof v);
            // The cell holds a Julian day number, not the server's day count.
            store.setInt64(row, column, kJulianDayOfIscEpoch + v);
            return;
        }
        break;
    case SQL_TYPE_TIME:
        if (target.kind == Kind::Time) {
            ISC_TIME v;
            std::memcpy(&v, data, sizeof v);
            store.setInt64(row, column, v / 10);
            return;
        }
        break;
    case SQL_TIMESTAMP:
        if (target.kind == Kind::DateTime) {
            ISC_TIMESTAMP v;
            std::memcpy(&v, data, sizeof v);
            // The cell holds milliseconds on the Julian day scale: day 40587 at 06:00 becomes
            // 2440588 * 86400000 + 21600000. No time zone is involved.
            store.setInt64(row, column,
                           (kJulianDayOfIscEpoch + v.timestamp_date) * 86400000LL +
                               v.timestamp_time / 10);
            return;
        }
        break;
    case SQL_BOOLEAN:
        if (target.kind == Kind::Bool) {
            store.setInt64(row, column, *reinterpret_cast<const FB_BOOLEAN*>(data) != 0);
            return;
        }
        break;
    // SQL_FLOAT and blobs read at once also come this way, so a float keeps the rounding that
    // decodeValue gives it.
    default:
        break;
    }
    store.setValue(row, column, decodeValue(var, connection, db, tr, trimChar));
}

// Chooses the conversion by the type found in the variable and then overwrites that type, so a
// second call on the same variable starts from the rewritten description. The indicator is
// allocated first and is present for null and non-null values alike.
void encodeValue(XSQLVAR& var, const QVariant& value, const Charset& connection, unsigned int* db,
                 unsigned int* tr, std::vector<QByteArray>& store, const QString& paramName)
{
    auto* indicator = reinterpret_cast<ISC_SHORT*>(allocate(store, sizeof(ISC_SHORT)));
    var.sqlind = indicator;
    const int type = baseType(var);
    if (value.isNull() || !value.isValid()) {
        *indicator = -1;
        var.sqltype = static_cast<short>(type | 1);
        // Even a null gets a data pointer. The size covers the described length, at least 8 bytes,
        // plus the two-byte prefix of a VARCHAR.
        if (!var.sqldata || type == SQL_NULL)
            var.sqldata = allocate(store, std::max<int>(var.sqllen, 8) + 2);
        return;
    }
    *indicator = 0;
    switch (type) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: {
        // Every integer or fixed-point parameter goes as a 64-bit count of units of its scale;
        // the server checks the range of the narrower column.
        const int scale = -var.sqlscale;
        const auto d = Decimal::fromVariant(value, scale);
        if (!d)
            refuse(paramName, value, "a number");
        // For a NUMERIC(9,2) parameter, 12.5 is sent as 1250 units with sqlscale -2.
        put(var, SQL_INT64, ISC_INT64(d->units()), store);
        var.sqlscale = static_cast<short>(-scale);
        return;
    }
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
        bool ok = false;
        double v = value.toDouble(&ok);
        if (!ok) {
            // Text that QVariant cannot read as a double gets a second try with Decimal's parser
            // before it is refused.
            const auto d = Decimal::fromString(value.toString());
            if (!d)
                refuse(paramName, value, "a number");
            v = d->toDouble();
        }
        put(var, SQL_DOUBLE, v, store);
        // The double already contains its fraction, so a scale left from the description must not
        // apply to it.
        var.sqlscale = 0;
        return;
    }
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME:
    case SQL_TIMESTAMP: {
        if (type == SQL_TYPE_TIME && value.metaType().id() == QMetaType::QTime) {
            put(var, SQL_TYPE_TIME, fromQTime(value.toTime()), store);
            return;
        }
        if (type == SQL_TYPE_TIME) {
            const QTime t = QTime::fromString(value.toString().trimmed(), Qt::ISODateWithMs);
            if (!t.isValid() && value.metaType().id() != QMetaType::QDateTime)
                refuse(paramName, value, "a time");
            // The text of a QDateTime does not parse as a time, so its time part is taken here;
            // the check above lets that type through for this reason.
            put(var, SQL_TYPE_TIME, fromQTime(t.isValid() ? t : value.toDateTime().time()), store);
            return;
        }
        bool ok = false;
        const QDateTime dt = dateTimeOf(value, &ok);
        if (!ok)
            refuse(paramName, value, "a date");
        // A DATE parameter silently drops the time of day.
        if (type == SQL_TYPE_DATE) {
            put(var, SQL_TYPE_DATE, fromQDate(dt.date()), store);
        } else {
            ISC_TIMESTAMP ts{fromQDate(dt.date()), fromQTime(dt.time())};
            put(var, SQL_TIMESTAMP, ts, store);
        }
        return;
    }
    case SQL_BLOB: {
        QByteArray bytes;
        if (value.metaType().id() == QMetaType::QByteArray) {
            bytes = value.toByteArray();
        } else {
            bool ok = true;
            // A byte array is written untouched, but text must be encoded first, and a character
            // missing from the charset refuses the value before any blob is created.
            bytes = textCharset(var, connection).encode(textOf(value), &ok);
            if (!ok)
                refuse(paramName, value, "the connection's character set");
        }
        // The contents are on the server before the statement runs; the variable carries just the
        // 8-byte id.
        put(var, SQL_BLOB, writeBlob(db, tr, bytes, connection), store);
        return;
    }
    case SQL_BOOLEAN: {
        // Nothing is refused here. By QVariant's rules, text is false when it is empty, "0" or
        // "false", and true otherwise.
        const FB_BOOLEAN b = value.toBool() ? FB_TRUE : FB_FALSE;
        put(var, SQL_BOOLEAN, b, store);
        return;
    }
    default: {
        // Strings, and parameters the server could not type: the text in the column's charset.
        QByteArray bytes;
        const Charset cs =
            type == SQL_TEXT || type == SQL_VARYING ? textCharset(var, connection) : connection;
        if (value.metaType().id() == QMetaType::QByteArray) {
            bytes = value.toByteArray();
        } else {
            bool ok = true;
            bytes = cs.encode(textOf(value), &ok);
            if (!ok)
                refuse(paramName, value, "the connection's character set");
        }
        // sqllen is a short, and the limit applies to encoded bytes: 20000 characters of two bytes
        // each make 40000 and are refused.
        if (bytes.size() > std::numeric_limits<short>::max())
            throw Error(QStringLiteral("The text of parameter %1 is too long").arg(paramName));
        // SQL_TEXT has no length prefix, so sqllen gives the exact length, and the server converts
        // the text to the type it needs. The spare byte allocated keeps the block non-empty for an
        // empty string.
        var.sqltype = SQL_TEXT | 1;
        var.sqllen = static_cast<short>(bytes.size());
        var.sqldata = allocate(store, bytes.size() + 1);
        std::memcpy(var.sqldata, bytes.constData(), static_cast<size_t>(bytes.size()));
        return;
    }
    }
}

} // namespace vorta::db::detail
