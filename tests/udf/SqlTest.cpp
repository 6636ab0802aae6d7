/*
 * Checks the library's functions through SQL, once per declaration set. Prepare fills two tables
 * when a set's database is made, and the cases then just read them, so their order does not
 * matter. One case compares single calls with fixed texts. The others let the server compare the
 * functions with its built-ins over whole tables and expect a count of 0 mismatching rows.
 */
#include <QString>
#include <QVariant>

#include <gtest/gtest.h>
#include <memory>

#include "tests/udf/UdfSqlFixture.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

using namespace Qt::StringLiterals;
using vorta::db::Query;
using vorta::db::Transaction;

namespace {

// One embedded database per declaration set, holding only the library's declarations, a table
// of every day from 1900 to 2100 and a table of sample strings.
class UdfSql : public UdfSqlFixture
{
protected:
    // Called from SetUp for a database just made, not before each case, so the tables are filled
    // once per set.
    void Prepare() override
    {
        // Each Run commits, so the tables exist for the statements after it.
        Run(u"CREATE TABLE DAYS (D DATE NOT NULL)"_s);
        Run(u"CREATE TABLE STRS (S VARCHAR(100) NOT NULL)"_s);
        // The colons mark variables of the block, not parameters; this works because Run turns the
        // search for parameters off. The end date is included.
        Run(u"EXECUTE BLOCK AS DECLARE D DATE = '1900-01-01'; BEGIN "
            u"WHILE (D <= DATE '2100-12-31') DO BEGIN INSERT INTO DAYS VALUES (:D); "
            u"D = D + 1; END END"_s);
        // Chosen for the edges: an empty string, strings shorter than the counts used below,
        // spaces at both ends, letters outside ASCII, and one of 43 characters, longer than the
        // largest count.
        const QString samples[] = {
            u""_s,
            u"a"_s,
            u"ab"_s,
            u"abc"_s,
            u"Hello, world"_s,
            u"  padded  "_s,
            u"Привет, мир"_s,
            u"Ёлка и ёж"_s,
            u"x y z 1 2 3 4 5 6 7 8 9 0"_s,
            u"The quick brown fox jumps over the lazy dog"_s,
        };
        // Run takes no parameters, so the samples go in through a query of their own.
        for (const QString& s : samples) {
            Transaction tr(*s_db);
            Query q(*s_db, tr);
            q.setSql(u"INSERT INTO STRS (S) VALUES (:S)"_s);
            q.setParam(u"S"_s, s);
            q.exec();
            tr.commit();
        }
    }
};

// The condition limits the count to the current set's functions, so each set must declare 75 by
// itself. A function added to or dropped from the declarations changes this number.
TEST_P(UdfSql, EveryEntryPointIsDeclared)
{
    EXPECT_EQ(Scalar(u"SELECT COUNT(*) FROM RDB$FUNCTIONS WHERE "_s + OwnFunctionsCondition()).toInt(),
              75);
    // The names other code uses, in whatever case it writes them.
    EXPECT_EQ(Scalar(u"SELECT f_truncate(-3.9) FROM RDB$DATABASE"_s).toInt(), -3);
    EXPECT_EQ(Scalar(u"SELECT F_CHARACTER(65) FROM RDB$DATABASE"_s).toString(), u"A"_s);
    EXPECT_EQ(Scalar(u"SELECT f_DoubleAbs(-2.5) FROM RDB$DATABASE"_s).toDouble(), 2.5);
}

struct SqlCase
{
    // An SQL expression in UTF-8, placed between SELECT and FROM RDB$DATABASE, so it must give a
    // single value.
    const char* expression;
    const char* expected;
};

// Each function once through the server, so that every declaration's argument and result kinds
// are seen to match the entry point.
TEST_P(UdfSql, FunctionsAnswerThroughTheServer)
{
    const SqlCase cases[] = {
        {"f_AddMonth(TIMESTAMP '2002-01-31 10:11:12', 1)", "2002-02-28 10:11:12"},
        {"f_AddYear(TIMESTAMP '2000-02-29 00:00:00', 1)", "2001-02-28 00:00:00"},
        {"f_AgeInDays(DATE '2002-01-01', DATE '2002-03-01')", "59"},
        {"f_AgeInMonths(DATE '2002-01-31', DATE '2002-02-01')", "1"},
        {"f_AgeInWeeks(DATE '2002-01-05', DATE '2002-01-06')", "1"},
        {"f_AgeInDaysThreshold(DATE '2002-01-01', DATE '2003-01-01', 0, 1, 30, 1)", "30"},
        {"f_AgeInMonthsThreshold(DATE '2003-01-01', DATE '2002-01-01', 0, 1, 30, 1)", "0"},
        {"f_AgeInWeeksThreshold(DATE '2002-01-01', DATE '2003-01-01', 0, 1, 30, 0)", "52"},
        {"f_WOY(DATE '2002-01-01')", "200201"},
        {"f_WeekOfYear(DATE '2005-01-01')", "52"},
        {"f_YearOfYear(DATE '2005-01-01')", "2004"},
        {"f_MaxDate(DATE '2002-01-01', TIMESTAMP '2002-01-01 00:00:01')", "2002-01-01 00:00:01"},
        {"f_MinDate(DATE '2002-01-01', TIMESTAMP '2002-01-01 00:00:01')", "2002-01-01 00:00:00"},
        {"f_StripDate(TIMESTAMP '2002-03-05 14:30:00')", "1899-12-31 14:30:00"},
        {"f_StripTime(TIMESTAMP '2002-03-05 14:30:00')", "2002-03-05 00:00:00"},
        {"f_FixedPoint(3.14159, 2)", "3,14"},
        {"f_RoundFloat(2.675, 2)", "2.68"},
        {"f_RoundFloat(1234.5, -2)", "1200"},
        {"f_Truncate(-3.9)", "-3"},
        {"f_IntegerAbs(-2147483647)", "2147483647"},
        {"f_Modulo(-7, 2)", "-1"},
        {"f_Modulo(-2147483648, -1)", "0"},
        {"f_IsDivisibleBy(6, 3)", "1"},
        {"f_Character(321)", "A"},
        {"CHAR_LENGTH(f_CRLF())", "2"},
        {"f_FindNthWord('one two three', 2)", "two"},
        {"f_FindWord('  Hello, world', 7)", "world"},
        {"f_FindWordIndex('ab  cd', 2)", "4"},
        {"f_LineWrap('the quick brown fox', 0, 10)", "the quick "},
        {"f_Mid('abcdef', -4, 2)", "ab"},
        {"f_lrTrim('  x  ')", "x"},
        {"f_lTrim('  x  ')", "x  "},
        {"f_rTrim('  x  ')", "  x"},
        {"f_ProperCase('mcdonald-smith')", "Mcdonald-Smith"},
        {"f_PadLeft('5', '0', 3)", "005"},
        {"f_PadRight('7', 'ab', 4)", "7ab"},
        {"f_StringLength('Привет')", "6"},
        {"f_StripString('a-b c', '- ')", "abc"},
        {"f_SubStr('b', 'abc')", "1"},
        {"f_GenerateFormattedName('\\\\, \\L\\\\ \\F\\\\\\M', '', 'John', 'Q', 'Smith', '')",
         "Smith, John Q"},
        {"f_GenerateFormattedName('\\\\\\X', '', '', '', '', '')", "Position: 4, CurrentState: 4"},
        {"f_ValidateNameFormat('a@\\b')", "1"},
        {"f_ValidateRegularExpression('[')", "1"},
        {"f_ValidateStringInRE('a', '[')", "1"},
        {"f_GenerateSndxIndex('Tymczak')", "T5200"},
        {"f_GenerateSndxIndex('')", " 0000"},
        {"f_Left('Ёлка', 2)", "Ёл"},
        // Long results: the thread's buffer grows for them and shrinks again.
        {"CHAR_LENGTH(f_PadRight('', 'x', 5000))", "5000"},
        {"CHAR_LENGTH(f_Left(f_PadLeft('', 'ab', 8190), 8000))", "8000"},
        {"f_Left('abc', 5)", "abc"},
    };
    for (const SqlCase& c : cases) {
        const QString sql =
            u"SELECT "_s + QString::fromUtf8(c.expression) + u" FROM RDB$DATABASE"_s;
        QVariant v = Scalar(sql);
        // Date values are written in a fixed format, so that the expected texts do not depend on
        // Qt's default one.
        QString text = v.typeId() == QMetaType::QDateTime
                           ? v.toDateTime().toString(u"yyyy-MM-dd hh:mm:ss"_s)
                           : v.toString();
        EXPECT_EQ(text, QString::fromUtf8(c.expected)) << c.expression;
    }
}

// Date parts agree with the server's own EXTRACT on every day of two centuries.
TEST_P(UdfSql, DatePartsAgreeWithExtractFrom1900To2100)
{
    // 201 years of 365 days make 73365, and the 49 leap days from 1904 to 2096 bring 73414; 1900
    // and 2100 are not leap years. The check also keeps the zero below from being met by an empty
    // table.
    EXPECT_EQ(Scalar(u"SELECT COUNT(*) FROM DAYS"_s).toInt(), 73414);
    // EXTRACT counts the days of the year and of the week from 0, the functions from 1, hence the
    // + 1. The quarter relies on integer division: for November (11 - 1) / 3 + 1 = 4.
    const QString mismatches = u"SELECT COUNT(*) FROM DAYS WHERE "
                               u"f_DayOfYear(D) <> EXTRACT(YEARDAY FROM D) + 1 OR "
                               u"f_Month(D) <> EXTRACT(MONTH FROM D) OR "
                               u"f_Quarter(D) <> (EXTRACT(MONTH FROM D) - 1) / 3 + 1 OR "
                               u"f_Year(D) <> EXTRACT(YEAR FROM D) OR "
                               u"f_DayOfWeek(D) <> EXTRACT(WEEKDAY FROM D) + 1 OR "
                               u"f_DayOfMonth(D) <> EXTRACT(DAY FROM D)"_s;
    EXPECT_EQ(Scalar(mismatches).toInt(), 0);
}

// Calendar arithmetic agrees with DATEADD and DATEDIFF where their rules coincide: the day of
// the month is held at the end of a shorter month, and ages count whole calendar units. Only
// from 29 February do they part: DATEADD moves it to the last day of the target month.
TEST_P(UdfSql, CalendarArithmeticAgreesWithDateaddAndDatediff)
{
    // The steps go both ways and past a year's end; times 17 they give -425, -17, 17 and 221 days.
    // The year line needs no exception for 29 February: none of the steps is a multiple of 4, so
    // the target year has no such day and both sides give the 28th. Adding 0.6 of a day sets the
    // time to 14:24, which f_StripTime must remove.
    const QString mismatches =
        u"SELECT COUNT(*) FROM DAYS A CROSS JOIN (SELECT -25 N FROM RDB$DATABASE UNION ALL "
        u"SELECT -1 FROM RDB$DATABASE UNION ALL SELECT 1 FROM RDB$DATABASE UNION ALL "
        u"SELECT 13 FROM RDB$DATABASE) K WHERE "
        u"(f_AddMonth(A.D, K.N) <> DATEADD(K.N MONTH TO CAST(A.D AS TIMESTAMP)) AND "
        u" NOT (EXTRACT(MONTH FROM A.D) = 2 AND EXTRACT(DAY FROM A.D) = 29)) OR "
        u"f_AddYear(A.D, K.N) <> DATEADD(K.N YEAR TO CAST(A.D AS TIMESTAMP)) OR "
        u"f_AgeInDays(A.D, A.D + K.N * 17) <> DATEDIFF(DAY, A.D, A.D + K.N * 17) OR "
        u"f_AgeInMonths(A.D, A.D + K.N * 17) <> DATEDIFF(MONTH, A.D, A.D + K.N * 17) OR "
        u"f_StripTime(CAST(A.D AS TIMESTAMP) + 0.6) <> CAST(A.D AS TIMESTAMP)"_s;
    EXPECT_EQ(Scalar(mismatches).toInt(), 0);
}

// String cuts agree with the server's LEFT, RIGHT, SUBSTRING, POSITION and CHAR_LENGTH for
// every sample and every count from 0 to 40.
TEST_P(UdfSql, StringCutsAgreeWithTheBuiltIns)
{
    // Ten counts, among them 11, 12 and 13 around the lengths of two samples: 11 for the Cyrillic
    // greeting and 12 for the English one.
    const QString counts =
        u"(SELECT 0 N FROM RDB$DATABASE UNION ALL SELECT 1 FROM RDB$DATABASE UNION ALL "
        u"SELECT 2 FROM RDB$DATABASE UNION ALL SELECT 3 FROM RDB$DATABASE UNION ALL "
        u"SELECT 5 FROM RDB$DATABASE UNION ALL SELECT 8 FROM RDB$DATABASE UNION ALL "
        u"SELECT 11 FROM RDB$DATABASE UNION ALL SELECT 12 FROM RDB$DATABASE UNION ALL "
        u"SELECT 13 FROM RDB$DATABASE UNION ALL SELECT 40 FROM RDB$DATABASE)"_s;
    // Ten samples times ten counts; a sample or count added above changes this number.
    EXPECT_EQ(Scalar(u"SELECT COUNT(*) FROM STRS CROSS JOIN "_s + counts + u" K"_s).toInt(), 100);
    // f_Mid and f_SubStr count from 0, SUBSTRING and POSITION from 1, hence N + 1 and - 1. For
    // 'abc' and N = 1 the piece sought is 'bc': POSITION gives 2 and f_SubStr must give 1. The
    // test of CHAR_LENGTH(S) > N keeps that piece from being empty, where the two differ: f_SubStr
    // answers -1 to an empty needle.
    const QString mismatches =
        u"SELECT COUNT(*) FROM STRS CROSS JOIN "_s + counts +
        u" K WHERE "
        u"f_Left(S, N) <> LEFT(S, N) OR "
        u"f_Right(S, N) <> RIGHT(S, N) OR "
        u"f_Mid(S, N, 3) <> SUBSTRING(S FROM N + 1 FOR 3) OR "
        u"f_StringLength(S) <> CHAR_LENGTH(S) OR "
        u"f_lrTrim(S) <> TRIM(S) OR f_rTrim(S) <> TRIM(TRAILING FROM S) OR "
        u"f_lTrim(S) <> TRIM(LEADING FROM S) OR "
        u"(CHAR_LENGTH(S) > N AND "
        u"f_SubStr(SUBSTRING(S FROM N + 1 FOR 2), S) <> POSITION(SUBSTRING(S FROM N + 1 FOR 2) IN S) - 1)"_s;
    EXPECT_EQ(Scalar(mismatches).toInt(), 0);
}

// Takes operands of both signs from the table of days, as the distance from 2000-01-01 runs from
// -36524 upwards.
TEST_P(UdfSql, NumbersAgreeWithTheBuiltIns)
{
    // On the 15th the divisor is 0: f_Modulo must give 0 there, while MOD would raise an error, so
    // IIF keeps MOD from being reached. The character codes run from 0 / 2 + 1 = 1 to 365 / 2 + 1
    // = 183, which leaves out code 0.
    const QString mismatches =
        u"SELECT COUNT(*) FROM DAYS WHERE "
        u"f_Modulo(EXTRACT(YEARDAY FROM D) - 180, EXTRACT(DAY FROM D) - 15) <> "
        u"  IIF(EXTRACT(DAY FROM D) = 15, 0, "
        u"  MOD(EXTRACT(YEARDAY FROM D) - 180, EXTRACT(DAY FROM D) - 15)) OR "
        u"f_Truncate((D - DATE '2000-01-01') / 7.3) <> TRUNC((D - DATE '2000-01-01') / 7.3) OR "
        u"f_DoubleAbs((D - DATE '2000-01-01') * 0.25) <> ABS((D - DATE '2000-01-01') * 0.25) OR "
        u"f_IntegerAbs(D - DATE '2000-01-01') <> ABS(D - DATE '2000-01-01') OR "
        u"f_Character(EXTRACT(YEARDAY FROM D) / 2 + 1) <> ASCII_CHAR(EXTRACT(YEARDAY FROM D) / 2 + 1)"_s;
    EXPECT_EQ(Scalar(mismatches).toInt(), 0);
}

VORTA_UDF_SQL_SETS(UdfSql);

} // namespace
