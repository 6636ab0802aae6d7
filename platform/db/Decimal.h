#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <compare>
#include <optional>

namespace vorta::db {

// An exact fixed-point number as NUMERIC and DECIMAL columns hold it: a 64-bit count of units of
// 10^-scale. Values of such columns travel as Decimal inside QVariant, never through a binary
// double; QVariant::toDouble() and toString() work on them.
class Decimal
{
public:
    static constexpr int kMaxScale = 18;

    constexpr Decimal() = default;
    constexpr Decimal(qint64 units, int scale) : m_units(units), m_scale(scale) {}

    // "-12.50", "12,5", "+3", " 7 " (surrounding blanks allowed); no exponent.
    static std::optional<Decimal> fromString(QStringView text);
    // The double rounded half away from zero to the given scale; nullopt when out of range.
    static std::optional<Decimal> fromDouble(double value, int scale);
    // Any number, numeric string or Decimal held by the variant, at the given scale (rounded half
    // away from zero when it has more digits); nullopt when it is not a number or is out of range.
    static std::optional<Decimal> fromVariant(const QVariant& value, int scale);

    qint64 units() const { return m_units; }
    int scale() const { return m_scale; }
    // The same value at another scale, rounded half away from zero; nullopt on overflow.
    std::optional<Decimal> rescaled(int scale) const;

    double toDouble() const;
    // Plain digits with '.' and exactly scale() decimals: "-0.05", "1200.00".
    QString toString() const;
    QVariant toVariant() const { return QVariant::fromValue(*this); }

    Decimal operator-() const { return Decimal(-m_units, m_scale); }
    // Sums and differences at the larger scale; they saturate neither silently nor wrap:
    // an overflow throws vorta::db::Error.
    Decimal operator+(const Decimal& other) const;
    Decimal operator-(const Decimal& other) const;

    friend bool operator==(const Decimal& a, const Decimal& b) { return compare(a, b) == 0; }
    friend std::strong_ordering operator<=>(const Decimal& a, const Decimal& b)
    {
        return compare(a, b) <=> 0;
    }
    friend bool operator<(const Decimal& a, const Decimal& b) { return compare(a, b) < 0; }

    // Registers the type and its converters to double, QString and back with QMetaType
    // (done once; also done by Database).
    static void registerMetaType();

private:
    static int compare(const Decimal& a, const Decimal& b);

    qint64 m_units = 0;
    int m_scale = 0;
};

} // namespace vorta::db

Q_DECLARE_METATYPE(vorta::db::Decimal)
