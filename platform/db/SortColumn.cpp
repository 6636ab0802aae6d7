/*
 * Supplies the value side of the local sort: it chooses the form a field's values take as a key,
 * turns values into 64-bit numbers for Number keys, and compares variants directly where no such
 * form applies. SortColumn::compare() calls compareValues() for its Variant kind.
 */
#include "platform/db/SortColumn.h"

#include "platform/db/Decimal.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace vorta::db::detail {

// Returns -1, 0 or 1, with two nulls equal. Pairs of matching types are compared exactly; mixed
// ones, such as an integer with a double, fall through to a comparison as doubles or, failing
// that, as text.
int compareValues(const QVariant& a, const QVariant& b)
{
    const bool an = a.isNull();
    const bool bn = b.isNull();
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    const QMetaType decimal = QMetaType::fromType<Decimal>();
    if (a.metaType() == decimal && b.metaType() == decimal) {
        const Decimal x = a.value<Decimal>();
        const Decimal y = b.value<Decimal>();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    switch (a.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Bool:
        if (b.metaType().id() == QMetaType::Int || b.metaType().id() == QMetaType::LongLong ||
            b.metaType().id() == QMetaType::Short || b.metaType().id() == QMetaType::Bool) {
            const qlonglong x = a.toLongLong();
            const qlonglong y = b.toLongLong();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        break;
    case QMetaType::QString: {
        if (b.metaType().id() != QMetaType::QString)
            break;
        const QString x = a.toString();
        const QString y = b.toString();
        const int c = x.compare(y, Qt::CaseInsensitive);
        if (c != 0)
            return c < 0 ? -1 : 1;
        // Texts that differ only in case still get a fixed order: "ABC" comes before "abc", since
        // "A" has the lower code.
        const int exact = x.compare(y);
        return exact < 0 ? -1 : (exact > 0 ? 1 : 0);
    }
    case QMetaType::QDate:
    case QMetaType::QDateTime:
    case QMetaType::QTime: {
        const QPartialOrdering o = QVariant::compare(a, b);
        return o == QPartialOrdering::Less ? -1 : (o == QPartialOrdering::Greater ? 1 : 0);
    }
    default:
        break;
    }
    if (a.metaType() == decimal || b.metaType() == decimal || a.canConvert<double>()) {
        const double x = a.toDouble();
        const double y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    const int c = a.toString().compare(b.toString());
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Dates and times count as Number because sortNumberOf() turns them into milliseconds.
SortColumn::Kind sortKindOf(const Field& f)
{
    if (f.isLookup())
        return SortColumn::Kind::Variant;
    switch (f.type()) {
    case FieldType::Integer:
    case FieldType::BigInt:
    case FieldType::Boolean:
    case FieldType::Date:
    case FieldType::DateTime:
    case FieldType::Time:
        return SortColumn::Kind::Number;
    case FieldType::Decimal:
        return SortColumn::Kind::Number;
    case FieldType::Double:
        return SortColumn::Kind::Double;
    case FieldType::String:
    case FieldType::FixedChar:
    case FieldType::Memo:
        return SortColumn::Kind::Text;
    default:
        return SortColumn::Kind::Variant;
    }
}

bool sortNumberOf(const QVariant& v, const Field& f, qint64* out)
{
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Bool:
        *out = v.toLongLong();
        // A plain integer is not in the units of a scaled field: 5 at scale 2 would have to be
        // 500. The result is then false, and *out, already written, must not be used.
        return f.type() != FieldType::Decimal || f.scale() == 0;
    case QMetaType::QDate:
        *out = v.toDate().toJulianDay() * 86400000LL;
        return true;
    case QMetaType::QDateTime: {
        // Day number times milliseconds per day plus the time of day: 1970-01-01 00:00:01 is
        // 2440588 * 86400000 + 1000. A plain date equals midnight of that day.
        const QDateTime dt = v.toDateTime();
        *out = dt.date().toJulianDay() * 86400000LL + dt.time().msecsSinceStartOfDay();
        return true;
    }
    case QMetaType::QTime:
        *out = v.toTime().msecsSinceStartOfDay();
        return true;
    default:
        break;
    }
    if (v.metaType() == QMetaType::fromType<Decimal>()) {
        // All rows must share the field's scale for their units to compare: 1.5 at scale 2 becomes
        // 150. False if the value cannot be rescaled.
        const auto d = v.value<Decimal>().rescaled(f.scale());
        if (!d)
            return false;
        *out = d->units();
        return true;
    }
    return false;
}

} // namespace vorta::db::detail
