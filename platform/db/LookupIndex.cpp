/*
 * Finds rows by field values through a hash instead of a scan. The constructor encodes the chosen
 * fields of each row into one byte string and maps it to the row number; find encodes the wanted
 * values in the same way and looks them up. The lookup is only as exact as appendKey: values that
 * compare equal must give the same bytes, and different values must not. One stored value that
 * cannot be encoded switches the whole index off.
 */
#include "platform/db/LookupIndex.h"

#include "platform/db/AbstractDataSet.h"
#include "platform/db/Decimal.h"

#include <cstring>

namespace vorta::db {

namespace {

// The tag keeps kinds of value apart. The bytes are in the machine's own order, which is enough
// for keys that stay in memory.
template <typename T> void appendRaw(QByteArray* key, char tag, T value)
{
    key->append(tag);
    key->append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Appends the exact form of one value: equal keys for exactly the values the data set's own
// comparison holds equal (texts case-sensitively, numbers whatever their scale); false for a
// value without such a form.
bool appendKey(QByteArray* key, const QVariant& value, const Field& field)
{
    if (value.isNull()) {
        // Nulls share this mark whatever the field type, so a null finds a null.
        key->append('N');
        return true;
    }
    switch (field.type()) {
    case FieldType::String:
    case FieldType::FixedChar:
    case FieldType::Memo: {
        // Texts compare as texts with whatever they are compared with.
        const QString text = value.toString();
        // The length keeps neighbouring fields apart: without it the pairs ab, c and a, bc would
        // run together into the same text.
        appendRaw(key, 'S', static_cast<qint32>(text.size()));
        key->append(reinterpret_cast<const char*>(text.constData()), text.size() * 2);
        return true;
    }
    case FieldType::Double: {
        bool ok = false;
        double d = value.toDouble(&ok);
        // NaN is unequal even to itself, so no key can stand for it.
        if (!ok || d != d)
            return false;
        if (d == 0)
            d = 0; // -0 equals 0
        appendRaw(key, 'F', d);
        return true;
    }
    case FieldType::Integer:
    case FieldType::BigInt:
    case FieldType::Decimal:
    case FieldType::Boolean: {
        std::optional<Decimal> d;
        if (value.metaType() == QMetaType::fromType<Decimal>())
            d = value.value<Decimal>();
        else if (value.metaType().id() == QMetaType::Int ||
                 value.metaType().id() == QMetaType::LongLong ||
                 value.metaType().id() == QMetaType::Short ||
                 value.metaType().id() == QMetaType::Bool)
            d = Decimal(value.toLongLong(), 0);
        if (!d)
            return false;
        // One form per number: 5, 5.0 and 5.00 are the same key.
        qint64 units = d->units();
        int scale = d->scale();
        // 500 at scale 2 becomes 5 at scale 0. The loop ends at scale 0, so a whole 120 keeps its
        // zero.
        while (scale > 0 && units % 10 == 0) {
            units /= 10;
            --scale;
        }
        appendRaw(key, 'D', units);
        key->append(static_cast<char>(scale));
        return true;
    }
    case FieldType::Date:
        if (value.metaType().id() != QMetaType::QDate)
            return false;
        appendRaw(key, 'd', value.toDate().toJulianDay());
        return true;
    case FieldType::DateTime:
        if (value.metaType().id() != QMetaType::QDateTime)
            return false;
        // Date and time of day go in as two parts; a zone or offset does not enter the key.
        appendRaw(key, 't', value.toDateTime().date().toJulianDay());
        appendRaw(key, 'm', value.toDateTime().time().msecsSinceStartOfDay());
        return true;
    case FieldType::Time:
        if (value.metaType().id() != QMetaType::QTime)
            return false;
        appendRaw(key, 'm', value.toTime().msecsSinceStartOfDay());
        return true;
    default:
        return false;
    }
}

} // namespace

// The data set is held by reference, so it must outlive the index.
LookupIndex::LookupIndex(const AbstractDataSet& dataSet, const QList<int>& fields)
    : m_dataSet(dataSet), m_fields(fields)
{
    const int count = dataSet.recordCount();
    m_rows.reserve(count);
    QVariantList values;
    QByteArray key;
    for (int r = 0; r < count && m_usable; ++r) {
        values.clear();
        for (int f : m_fields)
            values.append(dataSet.value(r, f));
        if (!keyOf(values, &key))
            m_usable = false;
        else if (!m_rows.contains(key))
            m_rows.insert(key, r);
    }
    // find refuses to answer once the flag is off, so the entries gathered so far are of no use.
    if (!m_usable)
        m_rows.clear();
}

// Building and searching both pass through here, which keeps their encodings alike. The field
// numbers must be valid, as the field pointer is used unchecked.
bool LookupIndex::keyOf(const QVariantList& values, QByteArray* key) const
{
    key->clear();
    for (int i = 0; i < m_fields.size(); ++i) {
        if (!appendKey(key, values.value(i), *m_dataSet.field(m_fields[i])))
            return false;
    }
    return true;
}

// A list of the wrong length also gives nullopt, which is different from -1, the sure answer that
// no row matches.
std::optional<int> LookupIndex::find(const QVariantList& values) const
{
    QByteArray key;
    if (!m_usable || values.size() != m_fields.size() || !keyOf(values, &key))
        return std::nullopt;
    return m_rows.value(key, -1);
}

} // namespace vorta::db
