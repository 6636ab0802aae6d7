#include "platform/expr/Value.h"

#include <cmath>
#include <cstdio>

namespace vorta::expr {

namespace {

// dd.mm.yyyy written by hand: QDate::toString parses its pattern on every call, and reports
// print a date on every row.
QString dayText(QDate d)
{
    if (!d.isValid())
        return {};
    const int year = d.year();
    char buffer[16];
    const int n = std::snprintf(buffer, sizeof buffer, "%02d.%02d.%04d", d.day(), d.month(),
                                year < 0 ? -year : year);
    return QString::fromLatin1(buffer, n);
}

} // namespace

Value Value::fromVariant(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    // Decimal is compared by meta type ahead of the switch, since a custom type's id is given at
    // run time and cannot be a case label.
    if (value.metaType() == QMetaType::fromType<db::Decimal>())
        return Value(value.value<db::Decimal>());
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return Value(value.toBool());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::Long:
        return integer(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return Value(value.toDouble());
    case QMetaType::QDate:
        return Value(value.toDate());
    case QMetaType::QDateTime:
        return Value(value.toDateTime());
    case QMetaType::QTime:
        // A bare time is put on day zero of the day count, so as a number it is just the fraction:
        // 06:00 gives 0.25.
        return Value(QDateTime(QDate(1899, 12, 30), value.toTime()));
    default:
        return Value(value.toString());
    }
}

// Strings are true when not empty, whatever they say: "0" and "False" are both true. Dates count
// as true, null as false.
bool Value::toBool() const
{
    switch (type()) {
    case Type::Boolean:
        return std::get<bool>(m_data);
    case Type::Decimal:
        // The unscaled units are enough for the test: zero is zero at any scale.
        return std::get<db::Decimal>(m_data).units() != 0;
    case Type::Double:
        return std::get<double>(m_data) != 0;
    case Type::String:
        return !std::get<QString>(m_data).isEmpty();
    case Type::Null:
        return false;
    default:
        return true;
    }
}

double Value::toDouble() const
{
    switch (type()) {
    case Type::Boolean:
        return std::get<bool>(m_data) ? 1 : 0;
    case Type::Decimal:
        return std::get<db::Decimal>(m_data).toDouble();
    case Type::Double:
        return std::get<double>(m_data);
    case Type::String:
        // Reads the C locale's form with a decimal point; text that is not a number gives 0.
        return std::get<QString>(m_data).trimmed().toDouble();
    case Type::Date:
        return QDate(1899, 12, 30).daysTo(std::get<QDate>(m_data));
    case Type::DateTime: {
        const QDateTime& dt = std::get<QDateTime>(m_data);
        // Whole days plus the share of 86400000 ms: 31.12.1899 12:00 gives 1 + 0.5 = 1.5.
        return QDate(1899, 12, 30).daysTo(dt.date()) +
               dt.time().msecsSinceStartOfDay() / 86400000.0;
    }
    default:
        return 0;
    }
}

db::Decimal Value::toDecimal() const
{
    if (type() == Type::Decimal)
        return std::get<db::Decimal>(m_data);
    // Other types go through double, and a value fromDouble() cannot represent becomes the default
    // decimal.
    return db::Decimal::fromDouble(toDouble(), 9).value_or(db::Decimal());
}

QString Value::toString() const
{
    switch (type()) {
    case Type::Boolean:
        return std::get<bool>(m_data) ? QStringLiteral("True") : QStringLiteral("False");
    case Type::Decimal:
        return std::get<db::Decimal>(m_data).toString();
    case Type::Double:
        // The shortest digits that read back as the same double, so 0.1 prints as "0.1" without a
        // tail.
        return QString::number(std::get<double>(m_data), 'g', QLocale::FloatingPointShortest);
    case Type::String:
        return std::get<QString>(m_data);
    case Type::Date:
        return dayText(std::get<QDate>(m_data));
    case Type::DateTime: {
        const QDateTime& dt = std::get<QDateTime>(m_data);
        // Midnight is written as a date alone, so a date column delivered as date and time shows
        // no zeros.
        if (dt.time() == QTime(0, 0))
            return dayText(dt.date());
        return dt.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    }
    default:
        return {};
    }
}

QDateTime Value::toDateTime() const
{
    switch (type()) {
    case Type::Date:
        return QDateTime(std::get<QDate>(m_data), QTime(0, 0));
    case Type::DateTime:
        return std::get<QDateTime>(m_data);
    case Type::String: {
        const QString& s = std::get<QString>(m_data);
        QDateTime dt = QDateTime::fromString(s, QStringLiteral("dd.MM.yyyy HH:mm:ss"));
        // The full form failed, so the text is tried as a date alone. If that fails too, the
        // result is an invalid QDateTime.
        if (!dt.isValid())
            dt = QDateTime(QDate::fromString(s, QStringLiteral("dd.MM.yyyy")), QTime(0, 0));
        return dt;
    }
    case Type::Decimal:
    case Type::Double: {
        const double days = toDouble();
        const double whole = std::floor(days);
        return QDateTime(QDate(1899, 12, 30).addDays(qint64(whole)),
                         QTime(0, 0).addMSecs(int(std::llround((days - whole) * 86400000.0))));
    }
    default:
        return {};
    }
}

QVariant Value::toVariant() const
{
    switch (type()) {
    case Type::Boolean:
        return std::get<bool>(m_data);
    case Type::Decimal:
        return std::get<db::Decimal>(m_data).toVariant();
    case Type::Double:
        return std::get<double>(m_data);
    case Type::String:
        return std::get<QString>(m_data);
    case Type::Date:
        return std::get<QDate>(m_data);
    case Type::DateTime:
        return std::get<QDateTime>(m_data);
    default:
        return {};
    }
}

} // namespace vorta::expr
