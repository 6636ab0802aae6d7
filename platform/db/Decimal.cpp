/*
 * Parses, rescales, compares, adds and prints fixed-point numbers held as a 64-bit count of units
 * and a decimal scale. Intermediate results are computed in 128 bits and narrowed by fromWide(),
 * which turns a result too large for 64 bits into nullopt; operator+ turns that into an Error.
 * Doubles are read through their decimal text by fromString(), and rescaled() then brings them to
 * the asked scale. Converters registered with QMetaType let a QVariant holding a Decimal be read
 * as a double, string or integer.
 */
#include "platform/db/Decimal.h"

#include "platform/db/Error.h"

#include <cmath>
#include <limits>

namespace vorta::db {

namespace {

using Wide = __int128;

// With scales between 0 and kMaxScale the exponent is at most 18 when a 64-bit count is scaled, so
// the product stays below 10^37 and fits in 128 bits.
Wide pow10(int n)
{
    Wide r = 1;
    for (int i = 0; i < n; ++i)
        r *= 10;
    return r;
}

bool fits(Wide v)
{
    return v >= std::numeric_limits<qint64>::min() && v <= std::numeric_limits<qint64>::max();
}

// Divides rounding half away from zero.
Wide divideRounded(Wide value, Wide divisor)
{
    // Division truncates toward zero and the remainder takes the sign of value, so its magnitude
    // is tested and the step goes away from zero. For -285 / 10, q is -28, r is -5, twice is 10,
    // and the result is -29. The divisor must be positive.
    Wide q = value / divisor;
    const Wide r = value % divisor;
    const Wide twice = (r < 0 ? -r : r) * 2;
    if (twice >= divisor)
        q += value < 0 ? -1 : 1;
    return q;
}

std::optional<Decimal> fromWide(Wide units, int scale)
{
    if (!fits(units))
        return std::nullopt;
    return Decimal(static_cast<qint64>(units), scale);
}

// Runs the registration during static initialization. Calling registerMetaType() again elsewhere
// does no harm.
const bool kRegistered = (Decimal::registerMetaType(), true);

} // namespace

std::optional<Decimal> Decimal::fromString(QStringView text)
{
    text = text.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    bool negative = false;
    qsizetype i = 0;
    if (text[0] == QLatin1Char('-') || text[0] == QLatin1Char('+')) {
        negative = text[0] == QLatin1Char('-');
        ++i;
    }
    Wide units = 0;
    // -1 means no separator has been seen; after one, scale counts the decimals. "12,5" ends as
    // units 125, scale 1.
    int scale = -1;
    int digits = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('.') || c == QLatin1Char(',')) {
            if (scale >= 0)
                return std::nullopt;
            scale = 0;
            continue;
        }
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        // The digit check above still applies to the digits skipped here, and they are cut off,
        // not rounded.
        if (scale >= kMaxScale)
            continue; // digits beyond the largest scale carry nothing a column can hold
        units = units * 10 + (c.unicode() - '0');
        ++digits;
        if (scale >= 0)
            ++scale;
        // Stops long input before the 128-bit count can overflow. The exact 64-bit limit is left
        // to fromWide(), after the sign is applied, so the lowest qint64 value still parses.
        if (units > pow10(19) * 10)
            return std::nullopt;
    }
    // Refuses a lone sign or separator.
    if (digits == 0)
        return std::nullopt;
    if (negative)
        units = -units;
    return fromWide(units, scale < 0 ? 0 : scale);
}

std::optional<Decimal> Decimal::fromDouble(double value, int scale)
{
    if (!std::isfinite(value) || scale < 0 || scale > kMaxScale)
        return std::nullopt;
    // Fifteen significant digits are what a double holds exactly in decimal, so rounding that
    // text avoids the binary drift of value * 10^scale (0.285 * 100 = 28.499999...).
    QString text = QString::number(value, 'g', 15);
    // fromString() accepts no exponent, so such values are printed again in fixed notation, with
    // one decimal beyond the scale to round on.
    if (text.contains(QLatin1Char('e')))
        text = QString::number(value, 'f', scale + 1);
    // 0.285 at scale 2 parses to 285 units at scale 3, and rescaling gives 29 units, or 0.29.
    auto exact = fromString(text);
    if (!exact)
        return std::nullopt;
    return exact->rescaled(scale);
}

std::optional<Decimal> Decimal::fromVariant(const QVariant& value, int scale)
{
    // The type id of Decimal is assigned at run time and cannot be a case label, so it is tested
    // before the switch.
    if (value.metaType() == QMetaType::fromType<Decimal>())
        return value.value<Decimal>().rescaled(scale);
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::Long:
        return Decimal(value.toLongLong(), 0).rescaled(scale);
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::ULong: {
        const qulonglong u = value.toULongLong();
        // A larger value would turn negative in the cast to qint64.
        if (u > qulonglong(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return Decimal(qint64(u), 0).rescaled(scale);
    }
    case QMetaType::Bool:
        return Decimal(value.toBool() ? 1 : 0, 0).rescaled(scale);
    case QMetaType::Double:
    case QMetaType::Float:
        return fromDouble(value.toDouble(), scale);
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        auto d = fromString(value.toString());
        if (!d)
            return std::nullopt;
        return d->rescaled(scale);
    }
    default:
        return std::nullopt;
    }
}

std::optional<Decimal> Decimal::rescaled(int scale) const
{
    if (scale < 0 || scale > kMaxScale)
        return std::nullopt;
    if (scale == m_scale)
        return *this;
    if (scale > m_scale)
        return fromWide(Wide(m_units) * pow10(scale - m_scale), scale);
    return fromWide(divideRounded(m_units, pow10(m_scale - scale)), scale);
}

double Decimal::toDouble() const
{
    // Through the text, so that 0.1 (units 1, scale 1) becomes the double nearest to 0.1.
    return toString().toDouble();
}

QString Decimal::toString() const
{
    const bool negative = m_units < 0;
    Wide magnitude = m_units;
    if (negative)
        magnitude = -magnitude;
    QString digits;
    do {
        digits.prepend(QChar(char16_t(u'0' + int(magnitude % 10))));
        magnitude /= 10;
    } while (magnitude > 0);
    if (m_scale > 0) {
        // Pads until at least one digit stands before the point: -5 units at scale 2 go from "5"
        // to "005", then "0.05", then "-0.05".
        while (digits.size() <= m_scale)
            digits.prepend(QLatin1Char('0'));
        digits.insert(digits.size() - m_scale, QLatin1Char('.'));
    }
    if (negative)
        digits.prepend(QLatin1Char('-'));
    return digits;
}

Decimal Decimal::operator+(const Decimal& other) const
{
    const int scale = std::max(m_scale, other.m_scale);
    const Wide sum =
        Wide(m_units) * pow10(scale - m_scale) + Wide(other.m_units) * pow10(scale - other.m_scale);
    auto r = fromWide(sum, scale);
    if (!r)
        throw Error(
            QStringLiteral("Numeric overflow in %1 + %2").arg(toString(), other.toString()));
    return *r;
}

Decimal Decimal::operator-(const Decimal& other) const
{
    return *this + (-other);
}

int Decimal::compare(const Decimal& a, const Decimal& b)
{
    // Both sides are brought to the larger scale, so 1.5 (15, scale 1) equals 1.50 (150, scale 2).
    const int scale = std::max(a.m_scale, b.m_scale);
    const Wide x = Wide(a.m_units) * pow10(scale - a.m_scale);
    const Wide y = Wide(b.m_units) * pow10(scale - b.m_scale);
    return x < y ? -1 : (x > y ? 1 : 0);
}

void Decimal::registerMetaType()
{
    static const bool done = [] {
        qRegisterMetaType<Decimal>();
        QMetaType::registerConverter<Decimal, double>(&Decimal::toDouble);
        QMetaType::registerConverter<Decimal, QString>(&Decimal::toString);
        // The integer converters round half away from zero, so 2.50 reads as 3.
        QMetaType::registerConverter<Decimal, qlonglong>(
            [](const Decimal& d) { return d.rescaled(0).value_or(Decimal()).units(); });
        QMetaType::registerConverter<Decimal, int>(
            [](const Decimal& d) { return int(d.rescaled(0).value_or(Decimal()).units()); });
        return true;
    }();
    Q_UNUSED(done);
}

} // namespace vorta::db
