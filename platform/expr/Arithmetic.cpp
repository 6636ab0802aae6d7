/*
 * Carries out the operators on expression values. Two decimals are worked out on their scaled
 * integer units in 128 bits and narrowed back to a 64-bit decimal; when that does not fit, or one
 * number is a double, the operation is done in double and checked by finite. Each binary operation
 * settles null first, then the strings and dates it accepts, then numbers, so the order of the
 * tests decides which rule wins. Errors leave here with position 0.
 */
#include "platform/expr/Arithmetic.h"

#include "platform/expr/Error.h"

#include <cmath>
#include <limits>

namespace vorta::expr {

namespace {

using Wide = __int128;
using db::Decimal;

// The least number of decimals a decimal quotient is worked out to before its trailing zeros are
// dropped.
constexpr int kDivisionScale = 10;

// The largest power a signed 128-bit integer holds is 10^38; an n of zero or less gives 1.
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

// Rounds half away from zero. Integer division truncates, so the quotient moves one step outwards
// once twice the remainder reaches the divisor: -25 / 10 gives q = -2 and r = -5, and 10 >= 10
// makes it -3. The divisor must not be zero.
Wide divideRounded(Wide value, Wide divisor)
{
    Wide q = value / divisor;
    const Wide r = value % divisor;
    if ((r < 0 ? -r : r) * 2 >= (divisor < 0 ? -divisor : divisor))
        q += (value < 0) != (divisor < 0) ? -1 : 1;
    return q;
}

[[noreturn]] void mismatch()
{
    throw Error(QStringLiteral("Несовместимые типы операндов"), 0);
}

bool bothDecimal(const Value& a, const Value& b)
{
    return a.type() == Value::Type::Decimal && b.type() == Value::Type::Decimal;
}

void requireNumbers(const Value& a, const Value& b)
{
    if (!a.isNumber() || !b.isNumber())
        mismatch();
}

// Scaled units reduced to at most the decimal maximum and to 64 bits, or nullopt.
std::optional<Decimal> narrowed(Wide units, int scale)
{
    // Decimals beyond the maximum are rounded off, not refused: at scale 20 the units are divided
    // by 100. Only units too large for 64 bits give nullopt, which sends the caller to double.
    if (scale > Decimal::kMaxScale) {
        units = divideRounded(units, pow10(scale - Decimal::kMaxScale));
        scale = Decimal::kMaxScale;
    }
    if (!fits(units))
        return std::nullopt;
    return Decimal(qint64(units), scale);
}

// Adds n days, rounded to the nearest millisecond. A plain date stays one only while the result
// falls on midnight: adding 1 gives a date, adding 0.5 a date with a time.
Value days(const QDateTime& from, double n, bool wholeDate)
{
    const qint64 ms = std::llround(n * 86400000.0);
    const QDateTime result = from.addMSecs(ms);
    if (wholeDate && result.time() == QTime(0, 0))
        return Value(result.date());
    return Value(result);
}

} // namespace

Value Arithmetic::finite(double d)
{
    if (!std::isfinite(d))
        throw Error(QStringLiteral("Результат не является конечным числом"), 0);
    return Value(d);
}

Value Arithmetic::add(const Value& a, const Value& b)
{
    // Tested before the string rule, so null joined to a text is null and not the text alone.
    if (a.isNull() || b.isNull())
        return {};
    // A string joins with anything: 'Стр. ' + PAGE# reads as a report writer means it.
    if (a.type() == Value::Type::String || b.type() == Value::Type::String)
        return Value(a.toString() + b.toString());
    if (a.isDate() && b.isNumber())
        return days(a.toDateTime(), b.toDouble(), a.type() == Value::Type::Date);
    if (b.isDate() && a.isNumber())
        return days(b.toDateTime(), a.toDouble(), b.type() == Value::Type::Date);
    requireNumbers(a, b);
    if (bothDecimal(a, b)) {
        const Decimal x = a.toDecimal(), y = b.toDecimal();
        const int scale = std::max(x.scale(), y.scale());
        // Both units are brought to the larger scale before adding: 1.5 + 0.25 is 150 + 25 = 175
        // at scale 2, which is 1.75.
        if (auto r = narrowed(Wide(x.units()) * pow10(scale - x.scale()) +
                                  Wide(y.units()) * pow10(scale - y.scale()),
                              scale))
            return Value(*r);
    }
    return finite(a.toDouble() + b.toDouble());
}

Value Arithmetic::subtract(const Value& a, const Value& b)
{
    if (a.isNull() || b.isNull())
        return {};
    if (a.isDate() && b.isDate())
        return finite(a.toDouble() - b.toDouble());
    if (a.isDate() && b.isNumber())
        return days(a.toDateTime(), -b.toDouble(), a.type() == Value::Type::Date);
    // A date or a string on the right is refused by negate before add is reached.
    return add(a, negate(b));
}

Value Arithmetic::multiply(const Value& a, const Value& b)
{
    if (a.isNull() || b.isNull())
        return {};
    requireNumbers(a, b);
    if (bothDecimal(a, b)) {
        const Decimal x = a.toDecimal(), y = b.toDecimal();
        // Units multiply and scales add: 1.5 * 0.25 is 15 * 25 = 375 at scale 3, which is 0.375.
        if (auto r = narrowed(Wide(x.units()) * Wide(y.units()), x.scale() + y.scale()))
            return Value(*r);
    }
    return finite(a.toDouble() * b.toDouble());
}

Value Arithmetic::divide(const Value& a, const Value& b)
{
    if (a.isNull() || b.isNull())
        return {};
    requireNumbers(a, b);
    // Must come before the decimal path, where an integer division by zero units would be
    // undefined.
    if (b.toDouble() == 0)
        throw Error(QStringLiteral("Деление на ноль"), 0);
    if (bothDecimal(a, b)) {
        // The quotient to ten decimals, then trailing zeros dropped down to the operands' own
        // scale: 10/4 gives 2.5, 10.00/4 gives 2.50, 1/3 gives 0.3333333333.
        const Decimal x = a.toDecimal(), y = b.toDecimal();
        const int floor = std::max(x.scale(), y.scale());
        const int scale = std::max(floor, kDivisionScale);
        // Scaled so that the integer quotient comes out at the wanted scale. For 10.00 / 4 the
        // units are 1000 and 4, so 1000 * 10^8 / 4 = 25000000000 at scale 10; dropping eight zeros
        // stops at the floor of 2 with 250, which is 2.50.
        const Wide numerator = Wide(x.units()) * pow10(scale - x.scale() + y.scale());
        Wide q = divideRounded(numerator, Wide(y.units()));
        int s = scale;
        while (s > floor && q % 10 == 0) {
            q /= 10;
            --s;
        }
        if (auto r = narrowed(q, s))
            return Value(*r);
    }
    return finite(a.toDouble() / b.toDouble());
}

std::optional<int> Arithmetic::compare(const Value& a, const Value& b)
{
    if (a.isNull() || b.isNull())
        return std::nullopt;
    auto sign = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    if (bothDecimal(a, b))
        return sign(a.toDecimal(), b.toDecimal());
    // A decimal set against a double is compared in double precision.
    if (a.isNumber() && b.isNumber())
        return sign(a.toDouble(), b.toDouble());
    if (a.isDate() && b.isDate())
        return sign(a.toDateTime(), b.toDateTime());
    if (a.type() == Value::Type::Boolean && b.type() == Value::Type::Boolean)
        return sign(a.toBool(), b.toBool());
    // Compared as text even when the other side is a number, so '10' comes before '9'.
    if (a.type() == Value::Type::String || b.type() == Value::Type::String) {
        const int c = a.toString().compare(b.toString());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    mismatch();
}

Value Arithmetic::negate(const Value& a)
{
    switch (a.type()) {
    case Value::Type::Null:
        return {};
    case Value::Type::Decimal:
        return Value(-a.toDecimal());
    case Value::Type::Double:
        return Value(-a.toDouble());
    default:
        mismatch();
    }
}

} // namespace vorta::expr
