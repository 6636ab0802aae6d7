/*
 * Keeps the built-in functions in one table, each entry with its argument limits and a body. call
 * finds the entry, checks the number of arguments and runs the body, so the bodies index their
 * arguments without checking again. An unlisted name gives nullopt, which leaves the caller free
 * to look elsewhere, while a wrong count throws. What a null argument does is decided in each
 * body.
 */
#include "platform/expr/Functions.h"

#include "platform/expr/Arithmetic.h"
#include "platform/expr/Error.h"
#include "platform/expr/NumberFormat.h"

#include <QHash>
#include <cmath>
#include <functional>

namespace vorta::expr {

namespace {

using Args = QList<Value>;

// One entry of the table; both limits are inclusive.
struct Function
{
    int minArgs;
    int maxArgs;
    std::function<Value(const Args&)> body;
};

bool anyNull(const Args& args)
{
    for (const Value& v : args)
        if (v.isNull())
            return true;
    return false;
}

// Rounds to the nearest whole number instead of cutting off, so 2.5 counts as 3.
qsizetype count(const Value& v)
{
    return qsizetype(std::llround(v.toDouble()));
}

Value roundHalfAway(const Value& x, int decimals)
{
    if (decimals < 0 || decimals > db::Decimal::kMaxScale)
        throw Error(QStringLiteral("Недопустимое число знаков округления"), 0);
    if (!x.isNumber())
        throw Error(QStringLiteral("Ожидается число"), 0);
    // A double goes through nine decimals first, so 2.675 (stored as 2.67499...) rounds to
    // 2.68 as written, the way the rounding helper of prices does.
    if (x.type() == Value::Type::Decimal || std::fabs(x.toDouble()) < 1e9) {
        // If the decimal cannot be rescaled, control falls through to the double computation
        // below.
        if (auto d = x.toDecimal().rescaled(decimals))
            return Value(*d);
    }
    // Shifts the wanted decimals in front of the point, rounds and shifts back: 1234567890.125 to
    // two decimals is 123456789012.5, then 123456789013, then 1234567890.13.
    const double factor = std::pow(10.0, decimals);
    return Arithmetic::finite(std::round(x.toDouble() * factor) / factor);
}

Value absolute(const Value& x)
{
    // A negative value needs no type check first, since negate itself refuses what is not a
    // number.
    if (x.toDouble() < 0)
        return Arithmetic::negate(x);
    if (!x.isNumber())
        throw Error(QStringLiteral("Ожидается число"), 0);
    return x;
}

const QHash<QString, Function>& table()
{
    // Built on the first call and kept for later ones. The lookup is exact, so the keys must be in
    // upper case.
    static const QHash<QString, Function> functions = {
        {QStringLiteral("FORMATFLOAT"),
         {2, 2,
          [](const Args& a) { return Value(NumberFormat::formatFloat(a[0].toString(), a[1])); }}},
        {QStringLiteral("FORMATDATETIME"),
         {1, 2,
          [](const Args& a) {
              // A single argument is the value and takes the default format; with two, the format
              // comes first.
              const bool onlyValue = a.size() == 1;
              const QString format = onlyValue ? QStringLiteral("dd.mm.yyyy") : a[0].toString();
              const Value& v = onlyValue ? a[0] : a[1];
              return Value(NumberFormat::formatDateTime(format, v.toDateTime()));
          }}},
        {QStringLiteral("COPY"),
         {3, 3,
          [](const Args& a) {
              if (anyNull(a))
                  return Value();
              // The start is 1-based: COPY('report', 2, 3) takes three characters from index 1,
              // 'epo'. A start below 1 is raised to 1 without shortening the count, and a negative
              // count becomes 0.
              const qsizetype from = std::max<qsizetype>(count(a[1]), 1) - 1;
              const qsizetype n = std::max<qsizetype>(count(a[2]), 0);
              return Value(a[0].toString().mid(from, n));
          }}},
        {QStringLiteral("LENGTH"),
         {1, 1, [](const Args& a) { return Value::integer(a[0].toString().size()); }}},
        {QStringLiteral("TRIM"),
         {1, 1,
          [](const Args& a) {
              // Null is answered before the conversion to text, so it stays null.
              return a[0].isNull() ? Value() : Value(a[0].toString().trimmed());
          }}},
        {QStringLiteral("UPPERCASE"),
         {1, 1,
          [](const Args& a) {
              return a[0].isNull() ? Value() : Value(a[0].toString().toUpper());
          }}},
        {QStringLiteral("LOWERCASE"),
         {1, 1,
          [](const Args& a) {
              return a[0].isNull() ? Value() : Value(a[0].toString().toLower());
          }}},
        {QStringLiteral("POS"),
         {2, 2,
          [](const Args& a) {
              // The text sought is the first argument. indexOf gives -1 when it is absent, so the
              // result is then 0; POS('b', 'abc') is 1 + 1 = 2.
              return Value::integer(a[1].toString().indexOf(a[0].toString()) + 1);
          }}},
        {QStringLiteral("ROUND"),
         {1, 2,
          [](const Args& a) {
              if (anyNull(a))
                  return Value();
              // Without a second argument the value is rounded to a whole number.
              return roundHalfAway(a[0], a.size() > 1 ? int(count(a[1])) : 0);
          }}},
        {QStringLiteral("ABS"),
         {1, 1, [](const Args& a) { return a[0].isNull() ? Value() : absolute(a[0]); }}},
        {QStringLiteral("DATE"), {0, 0, [](const Args&) { return Value(QDate::currentDate()); }}},
        {QStringLiteral("NOW"),
         {0, 0, [](const Args&) { return Value(QDateTime::currentDateTime()); }}},
    };
    return functions;
}

} // namespace

std::optional<Value> Functions::call(const QString& upperName, const QList<Value>& args)
{
    const auto it = table().constFind(upperName);
    if (it == table().constEnd())
        return std::nullopt;
    if (args.size() < it->minArgs || args.size() > it->maxArgs)
        throw Error(QStringLiteral("Неверное число аргументов функции %1").arg(upperName), 0);
    return it->body(args);
}

bool Functions::isConstant(const QString& upperName)
{
    // Expression calls these names with an empty argument list, so each needs a table entry whose
    // minimum is 0.
    return upperName == QLatin1String("DATE") || upperName == QLatin1String("NOW");
}

bool Functions::isAggregate(const QString& upperName)
{
    // None of these names is in the table, so call answers nullopt for them.
    static const QStringList names = {QStringLiteral("SUM"), QStringLiteral("COUNT"),
                                      QStringLiteral("MIN"), QStringLiteral("MAX"),
                                      QStringLiteral("AVG")};
    return names.contains(upperName);
}

} // namespace vorta::expr
