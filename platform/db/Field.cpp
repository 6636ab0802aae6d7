/*
 * Gives one field of a data set its value, its conversions and its text. Reads and writes go to
 * the row the data set is working on (one being calculated, the edit buffer or a stored row),
 * chosen from state kept in AbstractDataSet. setValue() passes its input through convert(), so the
 * buffer receives values of the field's own type, which the typed reads and formatValue() then
 * interpret. Integers and decimals are converted through Decimal, which supplies the range check
 * and the rounding. An ordinary write enters edit state, updates calculated fields and signals the
 * change.
 */
#include "platform/db/Field.h"

#include "platform/db/AbstractDataSet.h"
#include "platform/db/Error.h"
#include "platform/db/Format.h"

namespace vorta::db {

namespace {

// Text typed by a user or read from a settings file: blanks, no-break spaces and group
// separators go, a comma is a decimal point.
QString numberText(const QString& text)
{
    // "1 234,50" becomes "1234.50". A point is kept, so "1.234,50" becomes "1.234.50", which the
    // number parsers refuse.
    QString t = text.trimmed();
    t.remove(QChar(0x00A0));
    t.remove(QChar(0x202F));
    t.remove(QLatin1Char(' '));
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    return t;
}

// Tries the masks with a time first, then the date-only ones, which give midnight. Text that
// matches no mask yields an invalid QDateTime, which convert() reports as a failure.
QDateTime parseDateTime(const QString& text)
{
    const QString t = text.trimmed();
    for (const char* mask : {"dd.MM.yyyy HH:mm:ss.zzz", "dd.MM.yyyy HH:mm:ss", "dd.MM.yyyy H:mm:ss",
                             "dd.MM.yyyy HH:mm", "yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss",
                             "yyyy-MM-ddTHH:mm:ss.zzz", "yyyy-MM-ddTHH:mm:ss"}) {
        const QDateTime dt = QDateTime::fromString(t, QString::fromLatin1(mask));
        if (dt.isValid())
            return dt;
    }
    for (const char* mask : {"dd.MM.yyyy", "d.M.yyyy", "yyyy-MM-dd", "dd.MM.yy"}) {
        QDate d = QDate::fromString(t, QString::fromLatin1(mask));
        if (d.isValid()) {
            // Qt reads a two-digit year as 19xx, so years before 1950 move up a century:
            // "05.03.24" becomes 2024, while "05.03.75" stays 1975. Dates read with a four-digit
            // mask are left as they are.
            if (QString::fromLatin1(mask).endsWith(QLatin1String("yy")) &&
                !QString::fromLatin1(mask).endsWith(QLatin1String("yyyy")) && d.year() < 1950)
                d = d.addYears(100);
            return QDateTime(d, QTime(0, 0));
        }
    }
    return {};
}

} // namespace

// A negative index means the field is no longer part of its data set: value() and oldValue() then
// give null and setValue() throws.
Field::Field(AbstractDataSet* dataSet, int index, QString name, FieldType type, FieldKind kind)
    : m_dataSet(dataSet), m_index(index), m_name(std::move(name)), m_type(type), m_kind(kind)
{
}

bool Field::isNumeric() const
{
    switch (m_type) {
    case FieldType::Integer:
    case FieldType::BigInt:
    case FieldType::Decimal:
    case FieldType::Double:
        return true;
    default:
        return false;
    }
}

Qt::Alignment Field::alignment() const
{
    return (isNumeric() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

// Only records the link; the search happens when value() hands the field to lookupValue(). The
// lookup data set is held as a plain pointer that this field does not own.
void Field::setLookup(const QString& keyFields, AbstractDataSet* lookupDataSet,
                      const QString& lookupKeyFields, const QString& resultField)
{
    m_keyFields = keyFields;
    m_lookupDataSet = lookupDataSet;
    m_lookupKeyFields = lookupKeyFields;
    m_lookupResult = resultField;
}

QVariant Field::value() const
{
    // While a stored row is being calculated, reads must come from that row and not from the
    // current one. A separate m_calcRow takes precedence over it.
    if (m_dataSet->m_calcStorage >= 0 && !m_dataSet->m_calcRow)
        return m_index < 0 ? QVariant() : m_dataSet->storedValue(m_dataSet->m_calcStorage, m_index);
    const std::vector<QVariant>* values = m_dataSet->activeValues();
    if (!values) {
        // A browsed row: read from the store.
        const int storage = m_dataSet->storageIndex(m_dataSet->currentRow());
        return storage < 0 || m_index < 0 ? QVariant() : m_dataSet->storedValue(storage, m_index);
    }
    // A row with fewer values than the data set has fields reads as null here instead of out of
    // bounds.
    if (m_index < 0 || m_index >= static_cast<int>(values->size()))
        return QVariant();
    if (m_kind == FieldKind::Lookup)
        return m_dataSet->lookupValue(*this, *values);
    const QVariant& v = (*values)[static_cast<size_t>(m_index)];
    // A row being calculated as it is read still holds its blobs unread.
    if (isBlob() && AbstractDataSet::isBlobRef(v))
        return m_dataSet->loadBlob(*values, m_index, v);
    return v;
}

QVariant Field::oldValue() const
{
    // Only data fields have an old value; calculated and lookup fields, or a data set without a
    // current row, give null.
    const int storage = m_dataSet->storageIndex(m_dataSet->currentRow());
    if (storage < 0 || m_index < 0 || m_kind != FieldKind::Data)
        return QVariant();
    m_dataSet->resolveBlobs(storage);
    return m_dataSet->originalValue(storage, m_index);
}

void Field::setValue(const QVariant& value)
{
    AbstractDataSet* ds = m_dataSet;
    if (m_index < 0)
        throw Error(QStringLiteral("Field '%1' is no longer part of %2").arg(label(), ds->name()));
    // The two calculation branches come before the state checks below, so the handler can fill
    // cells without putting the data set in edit state or emitting a signal. A value that cannot
    // be converted becomes null here instead of throwing.
    if (ds->m_calcRow) {
        // The calc-fields handler fills calculated fields of the row being computed.
        bool ok = false;
        const QVariant v = convert(value, &ok);
        (*ds->m_calcRow)[static_cast<size_t>(m_index)] = ok ? v : QVariant();
        return;
    }
    if (ds->m_calcStorage >= 0) {
        // Only the calculated cells of a row being fetched are the handler's to fill.
        if (m_kind == FieldKind::Calculated) {
            bool ok = false;
            const QVariant v = convert(value, &ok);
            ds->m_store.setValue(ds->m_calcStorage, m_index, ok ? v : QVariant());
        }
        // Writes to other kinds of field are ignored without an error during this calculation.
        return;
    }
    if (m_kind == FieldKind::Lookup)
        throw Error(QStringLiteral("Field '%1' cannot be modified").arg(label()));
    // The read-only flag stops writes to data fields only; a calculated field with the flag set
    // still accepts them.
    if (m_readOnly && m_kind == FieldKind::Data)
        throw Error(QStringLiteral("Field '%1' cannot be modified").arg(label()));
    if (!ds->isOpen())
        throw Error(QStringLiteral("%1: the data set is closed").arg(ds->name()));
    if (!ds->isEditing())
        ds->edit();
    // A refused value throws before the buffer is touched, but edit() has already been called by
    // then.
    bool ok = false;
    const QVariant v = convert(value, &ok);
    if (!ok)
        throw Error(QStringLiteral("'%1' is not a valid value for field '%2'")
                        .arg(value.toString(), label()));
    QVariant& slot = ds->m_buffer[static_cast<size_t>(m_index)];
    // Writing the same value again neither marks the row modified nor signals. Nullness and type
    // are compared as well as the value, so going from null to 0 counts as a change.
    if (slot == v && slot.isNull() == v.isNull() && slot.metaType() == v.metaType())
        return;
    slot = v;
    ds->m_modified = true;
    // Calculated fields are refreshed before the signal, so that listeners read results that match
    // the new value. Writing a calculated field does not start a recalculation.
    if (m_kind == FieldKind::Data && ds->m_hasCalc)
        ds->computeCalculated(ds->m_buffer);
    if (ds->m_disableCount == 0)
        emit ds->dataChanged(ds->currentRow(), m_index);
}

QVariant Field::convert(const QVariant& value, bool* ok) const
{
    *ok = true;
    if (value.isNull() || !value.isValid())
        return QVariant();
    const bool isText = value.metaType().id() == QMetaType::QString;
    // Blank text clears a number, date or other non-text field to null, whereas text fields keep
    // blanks as typed.
    if (isText && value.toString().trimmed().isEmpty() && m_type != FieldType::String &&
        m_type != FieldType::FixedChar && m_type != FieldType::Memo)
        return QVariant();
    switch (m_type) {
    case FieldType::Integer:
    case FieldType::BigInt: {
        // Fractions are rounded half away from zero: "1 234,6" becomes 1234.6 and is stored as
        // 1235. An Integer field also refuses results outside the int range.
        const auto d =
            Decimal::fromVariant(isText ? QVariant(numberText(value.toString())) : value, 0);
        if (!d ||
            (m_type == FieldType::Integer && (d->units() > INT_MAX || d->units() < INT_MIN))) {
            *ok = false;
            return QVariant();
        }
        return m_type == FieldType::Integer ? QVariant(int(d->units()))
                                            : QVariant(qlonglong(d->units()));
    }
    case FieldType::Decimal: {
        // The result takes the scale of the field: with scale 2, "12,5" is stored as 1250 units
        // and reads 12.50.
        const auto d =
            Decimal::fromVariant(isText ? QVariant(numberText(value.toString())) : value, m_scale);
        if (!d) {
            *ok = false;
            return QVariant();
        }
        return QVariant::fromValue(*d);
    }
    case FieldType::Double: {
        if (value.metaType() == QMetaType::fromType<Decimal>())
            return value.value<Decimal>().toDouble();
        const double v = isText ? numberText(value.toString()).toDouble(ok) : value.toDouble(ok);
        return *ok ? QVariant(v) : QVariant();
    }
    case FieldType::Date:
    case FieldType::DateTime: {
        QDateTime dt;
        if (value.metaType().id() == QMetaType::QDate)
            dt = QDateTime(value.toDate(), QTime(0, 0));
        else if (value.metaType().id() == QMetaType::QDateTime)
            dt = value.toDateTime();
        else
            dt = parseDateTime(value.toString());
        if (!dt.isValid()) {
            *ok = false;
            return QVariant();
        }
        // A Date field drops the time of day; a DateTime field given a plain date holds midnight.
        return m_type == FieldType::Date ? QVariant(dt.date()) : QVariant(dt);
    }
    case FieldType::Time: {
        // Accepts a time, the time part of a date-time, or ISO text such as "14:30:00".
        QTime t = value.metaType().id() == QMetaType::QTime ? value.toTime()
                  : value.metaType().id() == QMetaType::QDateTime
                      ? value.toDateTime().time()
                      : QTime::fromString(value.toString().trimmed(), Qt::ISODateWithMs);
        if (!t.isValid()) {
            *ok = false;
            return QVariant();
        }
        return t;
    }
    case FieldType::Boolean:
        if (isText) {
            // Only "1" and "true", in any letter case, count as true. Other nonblank text is
            // stored as false and is not reported as a failure.
            const QString t = value.toString().trimmed().toLower();
            return QVariant(t == QLatin1String("1") || t == QLatin1String("true"));
        }
        return QVariant(value.toBool());
    case FieldType::Blob:
    case FieldType::Bytes:
        // Anything other than a byte array is stored as the UTF-8 bytes of its text.
        return value.metaType().id() == QMetaType::QByteArray ? value
                                                              : QVariant(value.toString().toUtf8());
    case FieldType::String:
    case FieldType::FixedChar:
    case FieldType::Memo:
        if (value.metaType() == QMetaType::fromType<Decimal>())
            return value.value<Decimal>().toString();
        return value.toString();
    case FieldType::Unknown:
        return value;
    }
    return value;
}

QString Field::asString() const
{
    const QVariant v = value();
    if (v.isNull())
        return QString();
    // These types are returned as displayed, so the result depends on the display format and must
    // not be parsed as if it had a fixed layout. Integers ignore their mask here.
    switch (m_type) {
    case FieldType::Date:
    case FieldType::DateTime:
    case FieldType::Time:
    case FieldType::Decimal:
    case FieldType::Double:
        return displayText();
    default:
        return v.toString();
    }
}

int Field::asInteger() const
{
    return int(asLargeInt());
}

qlonglong Field::asLargeInt() const
{
    const QVariant v = value();
    if (v.isNull())
        return 0;
    // Rounds rather than truncates, so 2.50 gives 3. A value that is not a number, or is out of
    // range, gives 0.
    const auto d = Decimal::fromVariant(v, 0);
    return d ? d->units() : 0;
}

double Field::asDouble() const
{
    const QVariant v = value();
    return v.isNull() ? 0.0 : v.toDouble();
}

Decimal Field::asDecimal() const
{
    const QVariant v = value();
    if (v.isNull())
        return Decimal(0, m_scale);
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return v.value<Decimal>();
    // Fields of other types are read with four decimals, so the double 1.23456 gives 1.2346. A
    // value that cannot be converted gives zero.
    return Decimal::fromVariant(v, m_type == FieldType::Decimal ? m_scale : 4).value_or(Decimal());
}

QDate Field::asDate() const
{
    return asDateTime().date();
}

QDateTime Field::asDateTime() const
{
    // Only date and date-time values are read; text is not parsed, and other types give an invalid
    // result, which asDate() passes on.
    const QVariant v = value();
    if (v.metaType().id() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime();
    return {};
}

bool Field::asBoolean() const
{
    return value().toBool();
}

QString Field::displayText(bool forEdit) const
{
    return formatValue(value(), forEdit);
}

QString Field::formatValue(const QVariant& value, bool forEdit) const
{
    if (value.isNull() || !value.isValid())
        return QString();
    // Without an edit format, dates and times being edited still use the display format; only
    // numbers drop it.
    const QString& mask = forEdit && !m_editFormat.isEmpty() ? m_editFormat : m_displayFormat;
    // An edit without an edit mask shows digits without grouping.
    const QString numberMask = forEdit && m_editFormat.isEmpty() ? QString() : mask;
    if (value.metaType() == QMetaType::fromType<Decimal>())
        return format::formatNumber(numberMask, value.value<Decimal>());
    // The format follows the type the value actually holds; the field's own type matters only for
    // byte arrays.
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
        return numberMask.isEmpty()
                   ? QString::number(value.toLongLong())
                   : format::formatNumber(numberMask, Decimal(value.toLongLong(), 0));
    case QMetaType::Double:
        return format::formatNumber(numberMask, value.toDouble());
    case QMetaType::QDate:
        return format::formatDateTime(mask.isEmpty() ? QStringLiteral("dd.mm.yyyy") : mask,
                                      QDateTime(value.toDate(), QTime(0, 0)));
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        if (!mask.isEmpty())
            return format::formatDateTime(mask, dt);
        // Without a mask a midnight shows as the date alone.
        return format::formatDateTime(dt.time() == QTime(0, 0)
                                          ? QStringLiteral("dd.mm.yyyy")
                                          : QStringLiteral("dd.mm.yyyy h:nn:ss"),
                                      dt);
    }
    case QMetaType::QTime:
        // The formatter takes a date-time, so the time is placed on an arbitrary fixed day.
        return format::formatDateTime(mask.isEmpty() ? QStringLiteral("h:nn:ss") : mask,
                                      QDateTime(QDate(2000, 1, 1), value.toTime()));
    case QMetaType::QByteArray:
        // A Blob shows a placeholder instead of its content; other byte values are shown in
        // hexadecimal.
        return m_type == FieldType::Blob ? QStringLiteral("(BLOB)")
                                         : QString::fromLatin1(value.toByteArray().toHex());
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return value.toString();
    }
}

} // namespace vorta::db
