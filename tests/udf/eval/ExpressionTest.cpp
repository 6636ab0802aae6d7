// The expression evaluator and the cycle conditions, called as the server calls them. The test
// process runs under ru_RU.UTF-8: short dates read day.month.year, the decimal separator is ",".
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "udf/MiscExpr.h"
#include "udf/eval/EvalDates.h"
#include "udf/eval/TExpressionEvaluator.h"
#include "udf/eval/TVariantSymbolTable.h"

namespace {

// The strings are taken by value so that data() gives writable buffers. The result becomes a
// std::string of its own before these buffers go away.
std::string Eval(std::string expression, std::string definitions = std::string())
{
    return EvaluateExpression(expression.data(), definitions.data());
}

// One call: the expression, the definitions of the names it uses and the whole returned text,
// which is TRUE, FALSE or the error messages.
struct EvalCase
{
    const char* expression;
    const char* definitions;
    const char* expected;
};

// GoogleTest finds this by its name and the argument type. Without it a failing case would be
// shown as the raw bytes of its pointers.
void PrintTo(const EvalCase& c, std::ostream* os)
{
    *os << '"' << c.expression << '"';
}

// Table-driven cases of EvaluateExpression.
class EvaluateExpressionCases : public ::testing::TestWithParam<EvalCase>
{
};

TEST_P(EvaluateExpressionCases, GivesTheExpectedResult)
{
    const EvalCase& c = GetParam();
    EXPECT_EQ(Eval(c.expression, c.definitions), c.expected);
}

// One case a line: the tables read as the language's reference.
// clang-format off
INSTANTIATE_TEST_SUITE_P(Examples, EvaluateExpressionCases, ::testing::Values(
    EvalCase{"QTY >= 10 AND NAME STARTS_WITH 'Ив'", "QTY 12 NAME 'Иванов'", "TRUE"},
    EvalCase{"", "", "FALSE"},
    EvalCase{"1 = ", "", "Syntax error\r\n"},
    EvalCase{"{31.01.2002} + MONTH 1 = {28.02.2002}", "", "TRUE"},
    EvalCase{"UNKNOWN = ''", "", "TRUE"},
    EvalCase{"7 DIV 2 = 3 AND 7 MOD 2 = 1 AND 7 / 2 = 3.5", "", "TRUE"},
    EvalCase{"{01.01.2002} + DAY 1.5 > {01.01.2002}", "", "Double not permitted\r\n"}));

// The logical operators share one level and group from the left: TRUE OR FALSE AND FALSE is (TRUE
// OR FALSE) AND FALSE, hence FALSE. NOT binds tighter than they do. DIV and MOD also go from the
// left, 20 DIV 3 = 6 and 6 MOD 4 = 2. Comparisons cannot be chained.
INSTANTIATE_TEST_SUITE_P(PrecedenceAndGrouping, EvaluateExpressionCases, ::testing::Values(
    EvalCase{"TRUE OR FALSE AND FALSE", "", "FALSE"},
    EvalCase{"FALSE AND FALSE OR TRUE", "", "TRUE"},
    EvalCase{"TRUE OR (FALSE AND FALSE)", "", "TRUE"},
    EvalCase{"NOT FALSE AND FALSE", "", "FALSE"},
    EvalCase{"NOT (FALSE AND FALSE)", "", "TRUE"},
    EvalCase{"TRUE XOR TRUE", "", "FALSE"},
    EvalCase{"TRUE NAND FALSE", "", "TRUE"},
    EvalCase{"TRUE NAND TRUE", "", "FALSE"},
    EvalCase{"FALSE NOR FALSE", "", "TRUE"},
    EvalCase{"true nor false", "", "FALSE"},
    EvalCase{"2 + 3 * 4 = 14", "", "TRUE"},
    EvalCase{"10 - 4 - 3 = 3", "", "TRUE"},
    EvalCase{"100 / 10 / 5 = 2", "", "TRUE"},
    EvalCase{"(2 + 3) * 4 = 20", "", "TRUE"},
    EvalCase{"20 DIV 3 MOD 4 = 2", "", "TRUE"},
    EvalCase{"1 < 2 < 3", "", "Syntax error\r\n"}));

// Integers stay integers under +, so 2147483647 + 1 is an overflow, while one real operand makes
// the sum real and lets it pass. MOD keeps the sign of the left side, -7 MOD 3 = -1. A $ starts a
// hexadecimal number. The minus after a name needs its spaces, as AA-1 is a syntax error.
INSTANTIATE_TEST_SUITE_P(Numbers, EvaluateExpressionCases, ::testing::Values(
    EvalCase{"1 + 0.5 = 1.5", "", "TRUE"},
    EvalCase{"3 * 1.0 = 3", "", "TRUE"},
    EvalCase{"1 / 3 * 3 = 1", "", "TRUE"},
    EvalCase{"7.9 DIV 2 = 3", "", "TRUE"},
    EvalCase{"-7 MOD 3 = -1", "", "TRUE"},
    EvalCase{"$10 = 16", "", "TRUE"},
    EvalCase{"AA - 1 = 4", "AA 5", "TRUE"},
    EvalCase{"AA-1 = 4", "AA 5", "Syntax error\r\n"},
    EvalCase{"2147483647.0 + 1 > 2147483647", "", "TRUE"},
    EvalCase{"2147483647 + 1 > 0", "", "Integer overflow\r\n"},
    EvalCase{"99999999999 = 1", "", "'99999999999' is not a valid integer value\r\n"},
    EvalCase{"1 / 0 = 1", "", "Division by zero\r\n"},
    EvalCase{"1 DIV 0 = 1", "", "Division by zero\r\n"},
    EvalCase{"1 MOD (2 - 2) = 1", "", "Division by zero\r\n"}));

// Strings compare with regard to case. An empty right side makes CONTAINS and STARTS_WITH false
// instead of matching everything. Either quote can enclose a string and is doubled to stand inside
// it. A string is not converted for a comparison with a number, so that is a syntax error.
INSTANTIATE_TEST_SUITE_P(Strings, EvaluateExpressionCases, ::testing::Values(
    EvalCase{"'abc' < 'abd'", "", "TRUE"},
    EvalCase{"'abc' = 'ABC'", "", "FALSE"},
    EvalCase{"'я' > 'z'", "", "TRUE"},
    EvalCase{"'a' + 'b' + 'c' = 'abc'", "", "TRUE"},
    EvalCase{"'Иванов' CONTAINS 'ван'", "", "TRUE"},
    EvalCase{"'abc' contains ''", "", "FALSE"},
    EvalCase{"'abc' STARTS_WITH ''", "", "FALSE"},
    EvalCase{"'abc' STARTS_WITH 'bc'", "", "FALSE"},
    EvalCase{"'' STARTS_WITH 'a'", "", "FALSE"},
    EvalCase{"'it''s' = \"it's\"", "", "TRUE"},
    EvalCase{"\"say \"\"hi\"\"\" CONTAINS '\"hi\"'", "", "TRUE"},
    EvalCase{"'1' = 1", "", "Syntax error\r\n"}));

// Month and year steps keep the day and cut it to the length of the target month: 31.12.2001 +
// MONTH 2 would be 31.02.2002 and becomes 28.02.2002. The step has to be an integer, so the real
// result of 1 / 2 is refused, and a result after the year 9999 is out of range.
INSTANTIATE_TEST_SUITE_P(Dates, EvaluateExpressionCases, ::testing::Values(
    EvalCase{"{29.02.2004} + YEAR 1 = {28.02.2005}", "", "TRUE"},
    EvalCase{"{29.02.2004} - YEAR 4 = {29.02.2000}", "", "TRUE"},
    EvalCase{"{01.03.2002} - DAY 1 = {28.02.2002}", "", "TRUE"},
    EvalCase{"{31.03.2002} - MONTH (3 - 2) = {28.02.2002}", "", "TRUE"},
    EvalCase{"{31.12.2001} + MONTH 2 = {28.02.2002}", "", "TRUE"},
    EvalCase{"(({01.01.2002})) < {01.01.2002} + DAY 1", "", "TRUE"},
    EvalCase{"DD + DAY 30 > {01.02.2002}", "DD {15.01.2002}", "TRUE"},
    EvalCase{"{31.12.2001 10:30} > {31.12.2001}", "", "TRUE"},
    EvalCase{"{01.01.2002} + DAY (1 / 2) > {01.01.2002}", "", "Double not permitted\r\n"},
    EvalCase{"{32.01.2002} = {01.01.2002}", "", "'32.01.2002' is not a valid date\r\n"},
    EvalCase{"{01.01.9999} + YEAR 1 > {01.01.2002}", "", "Date out of range\r\n"},
    EvalCase{"{01.01.2002} + DAYS 1 > {01.01.2002}", "", "Syntax error\r\n"}));

// A name without a definition equals the empty string, and a later definition replaces an earlier
// one. Signs such as =, := and ; between names and values are skipped, so CC - -2 defines -2. DAY
// is a keyword and cannot be used as a name, but DAYS can. In $1F the number stops before the F,
// which leaves HH at 1.
INSTANTIATE_TEST_SUITE_P(NamesAndDefinitions, EvaluateExpressionCases, ::testing::Values(
    EvalCase{"qty = 12 AND Qty = 12", "QTY 12", "TRUE"},
    EvalCase{"XX = 2", "XX 1\r\n  XX\t2", "TRUE"},
    EvalCase{"NN = 'a\"b'", "NN \"a\"\"b\"", "TRUE"},
    EvalCase{"NN = 'it''s'", "NN 'it''s'", "TRUE"},
    EvalCase{"HH = 1 AND FF = ''", "HH $1F", "TRUE"},
    EvalCase{"HH = 16", "HH $10", "TRUE"},
    EvalCase{"PP < -1 AND PP > -1.5", "PP -1.25", "TRUE"},
    EvalCase{"_a.b = 'x'", "_A.B 'x'", "TRUE"},
    EvalCase{"DAYS = '' AND 12AB = ''", "", "TRUE"},
    EvalCase{"DAY = 5", "DAY 5", "Syntax error\r\n"},
    EvalCase{"AB = 1", "AB 1 2", "No symbol name provided.\r\n"},
    EvalCase{"AA = 5 AND BB = 'x' AND CC = -2", "AA = 5; BB := 'x', CC - -2", "TRUE"},
    EvalCase{"SS = 'abc'", "SS 'abc", "EOF detected in symbol value\r\n"},
    EvalCase{"DD = {01.01.2002}", "DD {31.02.2002}",
             "'31.02.2002' is not a valid date\r\nSyntax error\r\n"}));

// The parser goes on after an error, so one expression can return several messages in a row.
// Unknown characters such as # and ~ are skipped, and a comment left open does not change the
// result.
INSTANTIATE_TEST_SUITE_P(CommentsAndErrors, EvaluateExpressionCases, ::testing::Values(
    EvalCase{"/* leading */ 1 = /* inside */ 1", "", "TRUE"},
    EvalCase{"1 = 1 /* never closed", "", "TRUE"},
    EvalCase{"1 = AND TRUE AND 2 = OR TRUE", "", "Syntax error\r\nSyntax error\r\n"},
    EvalCase{"X = 'abc", "", "EOF detected in symbol value\r\n"},
    EvalCase{"'abc", "", "EOF detected in symbol value\r\nSyntax error\r\n"},
    EvalCase{"{01.01.2002", "", "EOF detected in symbol value\r\n"},
    EvalCase{"1 = 1 # ~", "", "TRUE"}));
// clang-format on

TEST(EvaluateExpression, UnterminatedCommentGoesToTheDiagnosticStreamOnly)
{
    // Uses the class directly, because the returned text says nothing about the open comment and
    // only Diagnostics() shows it.
    VortaEval::TExpressionEvaluator evaluator;
    EXPECT_EQ(evaluator.Evaluate("1 = 1 /* open", ""), "TRUE");
    EXPECT_NE(evaluator.Diagnostics().find("end of file in comment"), std::string::npos);
}

TEST(EvaluateExpression, StringLimitIs1023Bytes)
{
    // The longest string allowed and the first one refused. Quoted strings, definitions, date
    // texts and joined strings are all held to the same limit.
    const std::string fits(1023, 'x'), tooLong(1024, 'x');
    EXPECT_EQ(Eval("'" + fits + "' = SS", "SS '" + fits + "'"), "TRUE");
    EXPECT_EQ(Eval("'" + tooLong + "' = ''"), "String too long\r\n");
    EXPECT_EQ(Eval("SS = ''", "SS '" + tooLong + "'"), "String too long\r\n");
    // Both parts are allowed on their own, but together they have 1023 + 1 = 1024 bytes, so the
    // limit has to be checked on the result as well.
    EXPECT_EQ(Eval("'" + fits + "' + 'y' = ''"), "String too long\r\n");
    // "String too long" and its line break are 17 characters. Only these are compared, so further
    // messages may follow.
    EXPECT_EQ(Eval("{" + tooLong + "} = {01.01.2002}").substr(0, 17), "String too long\r\n");
}

TEST(EvaluateExpression, TokenLimitEndsTheScanAndIsReported)
{
    const std::string fits(1023, 'N'), tooLong(1024, 'N');
    EXPECT_EQ(Eval(fits + " = ''"), "TRUE");
    VortaEval::TExpressionEvaluator evaluator;
    // Nothing comes before the long name, so the parser is left with an empty expression and adds
    // no error of its own.
    EXPECT_EQ(evaluator.Evaluate((tooLong + " = ''").c_str(), ""), "Token buffer overflow\r\n");
    EXPECT_NE(evaluator.Diagnostics().find("Token buffer overflow"), std::string::npos);
    // The scan ends at the long number and the parser sees only "1 =", which is why a syntax error
    // follows the overflow.
    EXPECT_EQ(Eval("1 = " + std::string(1100, '7')), "Token buffer overflow\r\nSyntax error\r\n");
    // Here the overflow is in the definitions. X stays undefined and therefore a string, and
    // comparing it with 1 is the syntax error.
    EXPECT_EQ(Eval("X = 1", tooLong + " 1"), "Token buffer overflow\r\nSyntax error\r\n");
}

TEST(EvaluateExpression, ParserStackOverflowStopsTheParse)
{
    // Puts the given number of parentheses around a true comparison, so the depth is the only
    // thing that can make it fail.
    const auto nested = [](int depth) {
        return std::string(static_cast<std::size_t>(depth), '(') + "1 = 1" +
               std::string(static_cast<std::size_t>(depth), ')');
    };
    EXPECT_EQ(Eval(nested(100)), "TRUE");
    EXPECT_EQ(Eval(nested(200)), "Parser stack overflow\r\n");
    // Far beyond the limit there is still a single message, so the parse has to stop at the
    // overflow and not recover and report it again.
    EXPECT_EQ(Eval(nested(5000)), "Parser stack overflow\r\n");
}

TEST(EvaluateExpression, ConcurrentCallsKeepTheirOwnState)
{
    // The first two cases share an expression and differ only in QTY, so a thread that picked up
    // the definitions of another would get the wrong answer. The third builds up error text and
    // the fourth uses a date.
    const std::vector<EvalCase> cases = {
        {"QTY >= 10 AND NAME STARTS_WITH 'Ив'", "QTY 12 NAME 'Иванов'", "TRUE"},
        {"QTY >= 10 AND NAME STARTS_WITH 'Ив'", "QTY 9 NAME 'Иванов'", "FALSE"},
        {"1 = AND TRUE AND 2 = OR TRUE", "", "Syntax error\r\nSyntax error\r\n"},
        {"DD + MONTH 1 = {28.02.2002}", "DD {31.01.2002}", "TRUE"},
    };
    std::vector<std::thread> threads;
    // Each thread counts in an element of its own, so no lock is needed. The counters are read
    // only after all threads have been joined.
    std::vector<int> failures(8, 0);
    for (int t = 0; t < 8; ++t) {
        // t is captured by value because the loop goes on changing it while the threads run.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 300; ++i) {
                // Adding t shifts the order, so that neighbouring threads start with different
                // cases.
                const EvalCase& c = cases[static_cast<std::size_t>(t + i) % cases.size()];
                if (Eval(c.expression, c.definitions) != c.expected)
                    ++failures[static_cast<std::size_t>(t)];
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures, std::vector<int>(8, 0));
}

TEST(ShortDateFormat, OrderAndSeparatorComeFromThePattern)
{
    using VortaEval::TShortDateFormat;
    // %D stands for %m/%d/%y and %F for %Y-%m-%d. They contain no separator or order of their own,
    // so FromPattern has to know what they mean.
    const struct
    {
        const char* pattern;
        TShortDateFormat::Order order;
        char separator;
    } cases[] = {
        {"%d.%m.%Y", TShortDateFormat::DMY, '.'}, {"%m/%d/%y", TShortDateFormat::MDY, '/'},
        {"%D", TShortDateFormat::MDY, '/'},       {"%F", TShortDateFormat::YMD, '-'},
        {"%Y-%m-%d", TShortDateFormat::YMD, '-'}, {"%d/%m/%Y", TShortDateFormat::DMY, '/'},
    };
    for (const auto& c : cases) {
        const TShortDateFormat f = TShortDateFormat::FromPattern(c.pattern);
        EXPECT_EQ(f.order, c.order) << c.pattern;
        EXPECT_EQ(f.separator, c.separator) << c.pattern;
    }
    // The test process runs under ru_RU.UTF-8.
    EXPECT_EQ(TShortDateFormat::Server().order, TShortDateFormat::DMY);
    EXPECT_EQ(TShortDateFormat::Server().separator, '.');
}

TEST(ShortDateFormat, DateTextsAreReadByTheGivenFormat)
{
    using VortaEval::TShortDateFormat;
    // A format given to the constructor takes the place of the server's, so these cases do not
    // depend on the locale of the process.
    VortaEval::TExpressionEvaluator us(TShortDateFormat::FromPattern("%m/%d/%Y"));
    EXPECT_EQ(us.Evaluate("{01/31/2002} + MONTH 1 = {02/28/2002}", ""), "TRUE");
    // Read as month/day/year this text has the wrong separator and a month of 31. It is reported
    // as invalid, not tried in another order.
    EXPECT_EQ(us.Evaluate("{31.01.2002} = {01/31/2002}", ""),
              "'31.01.2002' is not a valid date\r\n");
    VortaEval::TExpressionEvaluator iso(TShortDateFormat::FromPattern("%F"));
    EXPECT_EQ(
        iso.Evaluate("{2002-01-31} < {2002-02-01} AND {2000-02-29} + YEAR 1 = {2001-02-28}", ""),
        "TRUE");
    VortaEval::TExpressionEvaluator ru(TShortDateFormat::FromPattern("%d.%m.%Y"));
    // A year of two digits, 02, is read as 2002. Days and months of one digit and a space at the
    // end are accepted too.
    EXPECT_EQ(ru.Evaluate("{31.01.02} = {31.01.2002} AND {1.2.2002 } = {01.02.2002}", ""), "TRUE");
    // A wrong time makes the whole text invalid; the correct date before it is not used on its
    // own.
    EXPECT_EQ(ru.Evaluate("{31.01.2002 25:00} = {31.01.2002}", ""),
              "'31.01.2002 25:00' is not a valid date\r\n");
}

TEST(VariantSymbolTable, HashesByByteSumAndLaterEntriesHideEarlierOnes)
{
    using VortaEval::TVariant;
    using VortaEval::TVariantSymbolTable;
    EXPECT_EQ(TVariantSymbolTable::Hash("AB"), ('A' + 'B') % 256);
    // The bytes have to be added as unsigned: 255 + 255 = 510, and 510 % 256 = 254. With a signed
    // char the sum would be -2, which is no valid bucket.
    EXPECT_EQ(TVariantSymbolTable::Hash("\xFF\xFF"), (255 + 255) % 256);
    TVariantSymbolTable table;
    table.Add("AB", TVariant{TVariant::Integer, 1, 0.0, {}});
    table.Add("BA", TVariant{TVariant::Integer, 2, 0.0, {}}); // same bucket, other name
    table.Add("AB", TVariant{TVariant::String, 0, 0.0, "new"});
    ASSERT_NE(table.Lookup("AB"), nullptr);
    // The newer AB is found first, even though the older one is still stored.
    EXPECT_EQ(table.Lookup("AB")->value.text, "new");
    EXPECT_EQ(table.Lookup("BA")->value.integer, 2);
    // The table compares names exactly, upper and lower case included.
    EXPECT_EQ(table.Lookup("ab"), nullptr);
    // The hidden AB is counted as well: two entries for AB and one for BA.
    EXPECT_EQ(table.Count(), 3);
    table.Clear();
    EXPECT_EQ(table.Lookup("AB"), nullptr);
    EXPECT_EQ(table.Count(), 0);
}

TEST(VariantSymbolTable, ScopedLookupStopsBelowTheCurrentLevel)
{
    using VortaEval::TVariant;
    using VortaEval::TVariantSymbolTable;
    // With true, Lookup sees only the entries of the current level. OLD is added at the outer
    // level and cannot be found once EnterScope has been called.
    TVariantSymbolTable table(true);
    table.Add("OLD", TVariant{});
    table.EnterScope();
    table.Add("NEW", TVariant{});
    EXPECT_NE(table.Lookup("NEW"), nullptr);
    EXPECT_EQ(table.Lookup("OLD"), nullptr);
    table.Clear();
    // Clear also leaves the scope entered above, so the table can be filled again from level 0.
    EXPECT_EQ(table.Level(), 0);
}

// Cycle conditions ------------------------------------------------------------------------

ISC_TIMESTAMP Date(int year, int month, int day)
{
    // std::tm counts years from 1900 and months from 0, so March 2002 is stored as 102 and 2. The
    // time fields stay zero, which means midnight.
    std::tm parts{};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    ISC_TIMESTAMP value{};
    isc_encode_timestamp(&parts, &value);
    return value;
}

// Positions count from 1. positionAfter is where reading stopped, also when the expression was
// refused.
struct ValidateCase
{
    const char* expression;
    int position;
    int expected;
    int positionAfter;
};

TEST(ValidateCycleExpression, ChecksTheWordsAndMovesThePosition)
{
    // Operators come before their operands. "AND 12 >=3" has 10 characters and leaves the position
    // at 11, from where the next expression of the same text can be read. A bad word is passed
    // before the failure: NOPE gives 5. A start below 1 counts as 1, and one beyond the end, like
    // 50, stays as it is. The amount takes the decimal comma of the locale.
    const ValidateCase cases[] = {
        {"AND 12 >=3", 1, 1, 11},  {"NOPE 3", 1, 0, 5},       {"", 1, 0, 1},
        {"   ", 0, 0, 4},          {"and 1\t2", -5, 1, 8},    {"OR 12", 1, 0, 6},
        {"NOT 3", 1, 1, 6},        {"NOT x", 1, 0, 6},        {"ANDY 1 2", 1, 0, 5},
        {"$100,5", 1, 1, 7},       {"$100.5", 1, 0, 7},       {"$", 1, 0, 2},
        {">=36", 1, 1, 5},         {">36", 1, 0, 4},          {">=3x", 1, 0, 5},
        {"12x", 1, 0, 4},          {"99999999999", 1, 0, 12}, {"AND 12 >=3 OR 1 2", 11, 1, 18},
        {"AND 12 >=3", 50, 0, 50},
    };
    for (const ValidateCase& c : cases) {
        std::string text = c.expression;
        // The function writes through the pointer, so it gets a copy and the table stays constant.
        int position = c.position;
        EXPECT_EQ(ValidateCycleExpression(text.data(), &position), c.expected) << c.expression;
        EXPECT_EQ(position, c.positionAfter) << c.expression;
    }
}

// The months are turned into a second date by the test; the function itself is given two dates and
// an amount.
struct CycleCase
{
    const char* expression;
    int months;
    double amount;
    int expected;
};

TEST(EvaluateCycleExpression, TestsMonthsAndAmount)
{
    // A plain number asks for a multiple of that many months, >= for at least that many, and $ for
    // at least that amount. "OR 12 >=36" is true at 24 as a multiple of 12, false at 25 and true
    // at 37 through the second operand. The number 0 is never true, not even for 0 months, and an
    // invalid text gives 0.
    const CycleCase cases[] = {
        {"OR AND 12 3 $100", 5, 150, 1},
        {"OR AND 12 3 $100", 5, 99, 0},
        {"OR 12 >=36", 24, 0, 1},
        {"OR 12 >=36", 25, 0, 0},
        {"OR 12 >=36", 36, 0, 1},
        {"OR 12 >=36", 37, 0, 1},
        {"AND $1000 3", 6, 1000, 1},
        {"AND $1000 3", 6, 999.99, 0},
        {"AND $1000 3", 7, 5000, 0},
        {"$1000,5", 0, 1000.5, 1},
        {"3", -6, 0, 1},
        {"0", 0, 0, 0},
        {"0", 12, 0, 0},
        {"NOT 12", 5, 0, 1},
        {"NOT 12", 24, 0, 0},
        {"", 0, 0, 0},
        {"X", 0, 0, 0},
    };
    // The 31st against the first of a month shows that only calendar months count. From 31.01.2000
    // to 01.01.2002 fewer than 24 full months pass, yet the cases expect 24.
    const ISC_TIMESTAMP start = Date(2000, 1, 31);
    for (const CycleCase& c : cases) {
        ISC_TIMESTAMP first = start;
        // Adding 1200 months and taking off 100 years keeps the division positive for negative
        // months. For -6, 1194 / 12 = 99 gives 1999 and 1194 % 12 + 1 = 7, so July 1999.
        ISC_TIMESTAMP second =
            Date(2000 + (c.months + 1200) / 12 - 100, (c.months + 1200) % 12 + 1, 1);
        std::string text = c.expression;
        int position = 1;
        double amount = c.amount;
        EXPECT_EQ(EvaluateCycleExpression(text.data(), &position, &first, &second, &amount),
                  c.expected)
            << c.expression << " months " << c.months;
    }
}

TEST(EvaluateCycleExpression, ReadsBothOperandsAndMovesThePosition)
{
    std::string text = "AND 12 3 $100";
    // Two calendar months apart, which is a multiple of neither 12 nor 3, so the first expression
    // is false.
    ISC_TIMESTAMP first = Date(2002, 1, 15), second = Date(2002, 3, 1);
    double amount = 500;
    int position = 1;
    EXPECT_EQ(EvaluateCycleExpression(text.data(), &position, &first, &second, &amount), 0);
    // The first operand already decides the AND, but the second is read all the same. Stopping
    // early would leave the position before the 3, and the next call would evaluate that instead
    // of $100.
    EXPECT_EQ(position, 9);
    EXPECT_EQ(EvaluateCycleExpression(text.data(), &position, &first, &second, &amount), 1);
    // The second call starts at 9 and reads $100, which 500 satisfies. It ends one past the 13
    // characters of the text.
    EXPECT_EQ(position, 14);
}

TEST(EvaluateCycleExpression, DeepNestingIsRefusedNotFollowed)
{
    // Apart from its depth the text is well formed, as NOT 3 is accepted above, so the 0 can only
    // come from a limit on nesting. Without one, a recursive reader would go 100000 levels deep
    // and could run out of stack.
    std::string text;
    for (int i = 0; i < 100000; ++i)
        text += "NOT ";
    text += "1";
    int position = 1;
    EXPECT_EQ(ValidateCycleExpression(text.data(), &position), 0);
}

} // namespace
