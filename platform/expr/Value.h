#pragma once

#include "platform/db/Decimal.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <variant>

namespace vorta::expr {

// A value an expression works with: null, a boolean, an exact decimal (NUMERIC columns and
// numeric literals), a double (DOUBLE PRECISION columns and inexact results), a string, a date
// or a date and time. Decimals stay exact through + - * so that money sums do not drift.
class Value
{
public:
    enum class Type { Null, Boolean, Decimal, Double, String, Date, DateTime };

    Value() = default;
    Value(bool b) : m_data(b) {}
    Value(db::Decimal d) : m_data(d) {}
    Value(double d) : m_data(d) {}
    Value(const QString& s) : m_data(s) {}
    Value(QDate d) : m_data(d) {}
    Value(const QDateTime& dt) : m_data(dt) {}
    static Value integer(qint64 n) { return Value(db::Decimal(n, 0)); }
    // Database values: Decimal, integers, floating point, text, dates, times, booleans; an
    // invalid or null variant is null, anything else its text.
    static Value fromVariant(const QVariant& value);

    Type type() const { return Type(m_data.index()); }
    bool isNull() const { return type() == Type::Null; }
    bool isNumber() const { return type() == Type::Decimal || type() == Type::Double; }
    bool isDate() const { return type() == Type::Date || type() == Type::DateTime; }

    bool toBool() const;
    double toDouble() const;
    db::Decimal toDecimal() const; // numbers only; a double at up to 9 decimals
    QString toString() const;
    QDateTime toDateTime() const;
    QVariant toVariant() const;

    friend bool operator==(const Value& a, const Value& b) { return a.m_data == b.m_data; }

private:
    std::variant<std::monostate, bool, db::Decimal, double, QString, QDate, QDateTime> m_data;
};

} // namespace vorta::expr
