/*
 * Compiles arithmetic formulas from text and evaluates them against values supplied by a resolver.
 * Tables of cases pair a formula with its printed result, or with the message and position of its
 * error. Comparing printed text also checks the decimal scale, which a numeric comparison would
 * miss. Further cases cover reuse of one compiled formula and numbers too large for a decimal or a
 * double.
 */
#include "platform/expr/Error.h"
#include "platform/expr/Expression.h"

#include <gtest/gtest.h>

using vorta::db::Decimal;
using vorta::expr::Error;
using vorta::expr::Expression;
using vorta::expr::FunctionResolver;
using vorta::expr::Value;

namespace {

// The names of a price formula's row: exact prices and percentages, one null, one double.
FunctionResolver rowResolver()
{
    // Names arrive in upper case however the formula spells them, so the comparisons can be exact.
    // An empty Value is a known name holding null, while nullopt means the name is unknown and
    // makes the evaluation fail.
    return FunctionResolver([](const QString& name) -> std::optional<Value> {
        // A Decimal is built from its units and its scale: 10000 with scale 2 is 100.00.
        if (name == QLatin1String("PRICEIN"))
            return Value(Decimal(10000, 2));
        if (name == QLatin1String("SALEDISCOUNT"))
            return Value(Decimal(10, 0));
        if (name == QLatin1String("A"))
            return Value(Decimal(10, 2));
        if (name == QLatin1String("B"))
            return Value(Decimal(20, 2));
        if (name == QLatin1String("NOTHING"))
            return Value();
        if (name == QLatin1String("RATE"))
            return Value(1.5);
        return std::nullopt;
    });
}

QString evaluated(const QString& text)
{
    FunctionResolver resolver = rowResolver();
    return Expression::compile(text).evaluate(resolver).toString();
}

struct ValueCase
{
    const char* text;
    const char* expected;
};

TEST(ArithmeticTest, EvaluatesPrecedenceGroupingSignsAndDecimals)
{
    // Multiplication adds the scales: 100.00 * 1.25 gives 125.0000. In the discount formula 10 *
    // 100.00 / 100 is 10.00, which leaves 90.00. A quotient that does not end, such as 1 / 3, is
    // cut at ten decimals. Null wins over the zero check, so "nothing / 0" is empty and not an
    // error.
    const ValueCase cases[] = {
        {"1 + 2 * 3", "7"},
        {"(1 + 2) * 3", "9"},
        {"10 - 4 - 3", "3"},   // left grouping
        {"100 / 10 / 5", "2"}, // left grouping
        {"-2 * 3", "-6"},
        {"2 * -3", "-6"},
        {"--4", "4"},
        {"-(1 - 3)", "2"},
        {"+5 - -5", "10"},
        {"0.1 + 0.2", "0.3"}, // exact, not 0.30000000000000004
        {"a + b", "0.30"},    // NUMERIC(…,2) keeps its scale
        {"PriceIn - SaleDiscount * PRICEIN / 100", "90.00"},
        {"priceIN * 1.25", "125.0000"},
        {"10 / 4", "2.5"},
        {"10.00 / 4", "2.50"},
        {"1 / 3", "0.3333333333"},
        {"rate * 2", "3"},   // a double stays a double
        {"nothing + 1", ""}, // null passes through
        {"-nothing", ""},
        {"nothing / 0", ""},
        {"  7  ", "7"},
    };
    for (const ValueCase& c : cases)
        EXPECT_EQ(evaluated(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;
}

// Positions count characters from 1.
struct ErrorCase
{
    const char* text;
    const char* message;
    int position;
};

TEST(ArithmeticTest, ReportsErrorsWithTheirPosition)
{
    // A division by zero points at the operator: the slash in "PRICEIN / (..." is character 9. An
    // unexpected end points one past the text, so "1 +" gives 4. Numbers have no exponent form, so
    // "1e308" is read as 1 followed by a stray name at 2.
    const ErrorCase cases[] = {
        {"1 / 0", "Деление на ноль", 3},
        {"PRICEIN / (SALEDISCOUNT - 10)", "Деление на ноль", 9},
        {"2 * PRICEOUT", "Неизвестное имя «PRICEOUT»", 5},
        {"1 +", "Неожиданный конец выражения", 4},
        {"(1 + 2", "Ожидается «)»", 7},
        {"1 2", "Неожиданное «2»", 3},
        {"1 $ 2", "Недопустимый символ «$»", 3},
        {"", "Пустое выражение", 1},
        {"rate / 0.0", "Деление на ноль", 6},
        {"1e308", "Неожиданное «e308»", 2},
    };
    for (const ErrorCase& c : cases) {
        try {
            evaluated(QString::fromUtf8(c.text));
            // ADD_FAILURE() does not leave the function, so the remaining cases still run.
            ADD_FAILURE() << c.text << " gave no error";
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message)) << c.text;
            EXPECT_EQ(e.position(), c.position) << c.text;
        }
    }
}

TEST(ArithmeticTest, NonFiniteResultIsAnError)
{
    // The huge value has to come from the resolver, since a formula can't spell an exponent. Its
    // square exceeds the range of a double, and the error points at the * in "x * x".
    FunctionResolver huge([](const QString&) -> std::optional<Value> { return Value(1e308); });
    try {
        Expression::compile(QStringLiteral("x * x")).evaluate(huge);
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Результат не является конечным числом"));
        EXPECT_EQ(e.position(), 3);
        EXPECT_EQ(e.text(), QStringLiteral("Результат не является конечным числом (позиция 3)"));
    }
}

TEST(ArithmeticTest, CompiledOnceEvaluatesAgainstChangingValues)
{
    // The resolver captures price by reference, so each assignment in the loop reaches the next
    // evaluation without compiling again.
    qint64 price = 0;
    FunctionResolver row([&](const QString& name) -> std::optional<Value> {
        if (name == QLatin1String("PRICEIN"))
            return Value(Decimal(price, 2));
        return std::nullopt;
    });
    const Expression formula = Expression::compile(QStringLiteral("PriceIn * 1.3 + 0.5"));
    EXPECT_EQ(formula.names(), QStringList{QStringLiteral("PRICEIN")});
    // The prices are in hundredths: 176 is 1.76, times 1.3 is 2.288, plus 0.5 is 2.788. The scale
    // of three stays even for a zero price, hence "0.500".
    const char* expected[] = {"0.500", "1.800", "2.788"};
    const qint64 prices[] = {0, 100, 176};
    for (int i = 0; i < 3; ++i) {
        price = prices[i];
        EXPECT_EQ(formula.evaluate(row).toString(), QString::fromUtf8(expected[i]));
    }
}

TEST(ArithmeticTest, DecimalOverflowFallsBackToDouble)
{
    FunctionResolver big([](const QString&) -> std::optional<Value> {
        // The value itself still fits in 64 signed bits, whose limit is about 9.22e18, but the sum
        // of 1.8e19 does not.
        return Value(Decimal(9'000'000'000'000'000'000, 0));
    });
    const Value v = Expression::compile(QStringLiteral("x + x")).evaluate(big);
    EXPECT_EQ(v.type(), Value::Type::Double);
    EXPECT_DOUBLE_EQ(v.toDouble(), 1.8e19);
}

} // namespace
