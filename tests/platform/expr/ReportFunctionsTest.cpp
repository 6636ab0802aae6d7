/*
 * Tests the wider expression language used for reports: comparisons, logic, strings, dates,
 * formatting, user functions and totals over rows. The Row resolver supplies field values and
 * answers function calls that are not built in, recording their names. Most cases compile a text,
 * evaluate it against a fresh Row and compare the printed result or the error. Totals work in two
 * steps: rows are first added to a Totals object, which is then passed to evaluate(). Cases that
 * print localized numbers set the default locale and put the system one back at the end.
 */
#include "platform/expr/Error.h"
#include "platform/expr/Expression.h"
#include "platform/expr/Totals.h"

#include <QLocale>
#include <gtest/gtest.h>

using vorta::db::Decimal;
using vorta::expr::Error;
using vorta::expr::Expression;
using vorta::expr::Resolver;
using vorta::expr::Totals;
using vorta::expr::Value;

// GoogleTest finds PrintTo() through the namespace of its argument, so it has to stand where
// QString is declared. The macros open that namespace if Qt was built with one.
QT_BEGIN_NAMESPACE
// Readable failures.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

// A report row: two query fields, a run parameter, a null, a date and a user function that
// knows one name.
class Row : public Resolver
{
public:
    // Public and changeable, so that the totals case can turn one Row into several. The start
    // value is 123.45.
    Decimal amount{12345, 2};
    // Qualified names arrive whole and in upper case, such as ITEMS.AMOUNT. An empty Value is a
    // null field, nullopt an unknown name.
    std::optional<Value> value(const QString& name) override
    {
        if (name == QLatin1String("ITEMS.AMOUNT"))
            return Value(amount);
        // The outer spaces matter to the cases: trimmed, the text has 13 characters, and untrimmed
        // "100" starts at character 10.
        if (name == QLatin1String("ITEMS.NAME"))
            return Value(QStringLiteral("  Гвоздь 100 мм "));
        if (name == QLatin1String("ITEMS.NOTE"))
            return Value();
        if (name == QLatin1String("ITEMS.DAY"))
            return Value(QDate(2024, 3, 5));
        if (name == QLatin1String("CLIENT"))
            return Value(QStringLiteral("O'Brien"));
        if (name == QLatin1String("PAGE#"))
            return Value::integer(2);
        return std::nullopt;
    }
    // The name is recorded before it is looked up, so calls also lists functions that are then
    // declined with nullopt. QList::value() gives an empty Value if there is no first argument, so
    // a call without arguments is no out-of-range access.
    std::optional<Value> call(const QString& name, const QList<Value>& args) override
    {
        calls.append(name);
        if (name == QLatin1String("GETAPPVALUE"))
            return args.value(0).toString() == QLatin1String("IDKEY") ? Value::integer(7)
                                                                      : Value::integer(-1);
        return std::nullopt;
    }
    QStringList calls;
};

QString evaluated(const QString& text)
{
    Row row;
    return Expression::compile(text).evaluate(row).toString();
}

struct Case
{
    const char* text;
    const char* expected;
};

TEST(ReportFunctionsTest, ComparisonsLogicStringsAndFunctions)
{
    // The expected texts need Russian conventions, such as the decimal comma, whatever the
    // machine's own settings are.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    // The group separator depends on the locale data Qt uses. The table writes it as a no-break
    // space, which the loop replaces with the actual one.
    const QString group = QLocale().groupSeparator();
    // Halves round away from zero, so -2.5 gives -3. The literal 2.675 is an exact decimal and
    // rounds to 2.68; as a double it would lie just below the half. A format's sections, split by
    // semicolons, serve positive, negative and zero values, so -3 under '0;(0);ноль' prints (3).
    // Null or true is true, although null compared to anything stays null. Adding 30 to a date
    // adds days: 5 March becomes 4 April.
    const Case cases[] = {
        {"1 < 2", "True"},
        {"2 <= 1", "False"},
        {"'б' > 'а'", "True"},
        {"Items.Amount = 123.45", "True"},
        {"Items.Amount <> 123.450", "False"},
        {"1 + 1 = 2 and not (3 < 2) or 1 / 0 = 1", "True"}, // or stops at true
        {"Items.Note = 1", ""},                             // null compares to null
        {"not Items.Note", ""},
        {"Items.Note = 1 or 1 = 1", "True"},
        {"IIF(Items.Amount > 100, 'много', 'мало')", "много"},
        {"iif(0 = 1, 1 / 0, 5)", "5"}, // only the chosen branch
        {"'Клиент: ' + Client", "Клиент: O'Brien"},
        {"'Стр. ' + Page#", "Стр. 2"},
        {"'It''s'", "It's"},
        {"Copy('Накладная', 1, 4)", "Накл"},
        {"Copy('abc', 2, 10)", "bc"},
        {"Length(Trim(Items.Name))", "13"},
        {"UpperCase('гвоздь') + LowerCase('ГВОЗДЬ')", "ГВОЗДЬгвоздь"},
        {"Pos('100', Items.Name)", "10"},
        {"Pos('x', 'abc')", "0"},
        {"Round(2.5)", "3"},
        {"Round(-2.5)", "-3"},
        {"Round(2.675, 2)", "2.68"},
        {"Round(2.675 * 1.0, 2)", "2.68"},
        {"Abs(-Items.Amount)", "123.45"},
        {"FormatFloat('0.00', 0.1 + 0.2)", "0,30"},
        {"FormatFloat('#,##0.00', 1234567.891)", "1\u00a0234\u00a0567,89"},
        {"FormatFloat('0.##', 2.5)", "2,5"},
        {"FormatFloat('0;(0);ноль', -3)", "(3)"},
        {"FormatFloat('0;(0);ноль', 0)", "ноль"},
        {"FormatFloat('0.0 \"грн.\"', Items.Amount)", "123,5 грн."},
        {"FormatDateTime('dd.mm.yyyy', Items.Day)", "05.03.2024"},
        {"FormatDateTime(Items.Day)", "05.03.2024"},
        {"FormatDateTime('d mmmm yy', Items.Day)", "5 март 24"},
        {"Items.Day + 30", "04.04.2024"},
        {"FormatDateTime('yyyy', Date) = FormatDateTime('yyyy', Now)", "True"},
        {"GetAppValue('IDKEY') + 1", "8"},
        {"Page# * 10", "20"},
    };
    for (const Case& c : cases) {
        QString expected = QString::fromUtf8(c.expected);
        expected.replace(QChar(0xa0), group);
        EXPECT_EQ(evaluated(QString::fromUtf8(c.text)), expected) << c.text;
    }
    QLocale::setDefault(QLocale::system());
}

struct ErrorCase
{
    const char* text;
    const char* message;
    int position;
};

TEST(ReportFunctionsTest, ErrorsNameWhatAndWhere)
{
    // Type errors point at the operator, as with the * at 11 in "Items.Day * 2", and call errors
    // at the function name. An unknown function is quoted as typed, while a known one is named in
    // upper case. The plain SUM fails because evaluated() passes no Totals. In "1 < 2 and
    // Items.Day > 1" the left side is true, so the faulty right side really is evaluated.
    const ErrorCase cases[] = {
        {"Items.Amount + NoSuch(1)", "Неизвестная функция «NoSuch»", 16},
        {"Item.Amount", "Неизвестное имя «Item.Amount»", 1},
        {"Items.Day * 2", "Несовместимые типы операндов", 11},
        {"1 < 2 and Items.Day > 1", "Несовместимые типы операндов", 21},
        {"Copy('a', 1)", "Неверное число аргументов функции COPY", 1},
        {"IIF(1, 2)", "Неверное число аргументов функции IIF", 1},
        {"SUM(Items.Amount)", "Функция SUM допустима только в итогах", 1},
        {"SUM(SUM(1))", "Агрегатная функция внутри агрегатной", 5},
        {"'abc", "Строка не закрыта кавычкой", 1},
        {"1 and", "Неожиданный конец выражения", 6},
        {"Copy(,1,1)", "Неожиданное «,»", 6},
    };
    for (const ErrorCase& c : cases) {
        try {
            evaluated(QString::fromUtf8(c.text));
            ADD_FAILURE() << c.text << " gave no error";
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message)) << c.text;
            EXPECT_EQ(e.position(), c.position) << c.text;
        }
    }
}

TEST(ReportFunctionsTest, UserFunctionsGetUpperCaseNamesAndDeclineToUnknown)
{
    Row row;
    Expression::compile(QStringLiteral("getAppValue('IDKEY')")).evaluate(row);
    // The formula spells it getAppValue, so the recorded name shows the conversion to upper case.
    EXPECT_EQ(row.calls, QStringList{QStringLiteral("GETAPPVALUE")});
    // A built-in function never reaches the hook.
    Expression::compile(QStringLiteral("Trim('a')")).evaluate(row);
    EXPECT_EQ(row.calls.size(), 1);
}

TEST(ReportFunctionsTest, TotalsOverRowsAndResets)
{
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    // The two terms multiplied by 0 leave the sum unchanged but put three aggregates into one
    // expression, one of them spelled in lower case.
    const Expression e = Expression::compile(
        QStringLiteral("SUM(Items.Amount) + 0 * COUNT() + 0 * count(Items.Note)"));
    const Expression stats =
        Expression::compile(QStringLiteral("FormatFloat('0.00', MIN(Items.Amount)) + '/' + "
                                           "FormatFloat('0.00', MAX(Items.Amount)) + '/' + "
                                           "FormatFloat('0.00', AVG(Items.Amount)) + '/' + COUNT()"
                                           " + '/' + COUNT(Items.Note)"));
    // Each Totals is built for one expression and must be passed back with that same expression.
    Totals sum(e), all(stats);
    Row row;
    // Before the first row the sum is 0 and not null.
    EXPECT_EQ(e.evaluate(row, &sum).toString(), QStringLiteral("0"));
    // The units are hundredths, so the rows hold 10.10, 20.20 and 5.05. Both totals have to be fed
    // while the row still holds the value.
    for (qint64 units : {1010, 2020, 505}) {
        row.amount = Decimal(units, 2);
        sum.add(row);
        all.add(row);
    }
    EXPECT_EQ(e.evaluate(row, &sum).toString(), QStringLiteral("35.35"));
    // The average is 35.35 / 3 = 11.783..., printed as 11,78. COUNT() counts the three rows, while
    // COUNT(Items.Note) skips nulls and stays 0.
    EXPECT_EQ(stats.evaluate(row, &all).toString(), QStringLiteral("5,05/20,20/11,78/3/0"));
    // After a reset the same object starts over from 0, as needed for the next group.
    sum.reset();
    EXPECT_EQ(e.evaluate(row, &sum).toString(), QStringLiteral("0"));
    QLocale::setDefault(QLocale::system());
}

} // namespace
