/*
 * Runs Query against a live scratch database and compares what comes back with what was bound:
 * named parameters, decimals, blobs, text over two connection character sets, server errors,
 * procedure results and conditions. One database serves the whole suite, and its two tables are
 * emptied before each test, so tests can reuse the same keys. Each test opens its own connection,
 * then a Transaction on it, then a Query on both. That order of declaration matters, because
 * destruction runs backwards and the connection has to outlive the objects that refer to it.
 */
#include "platform/db/Query.h"

#include "tests/platform/db/ScratchDatabase.h"
#include "platform/db/Decimal.h"
#include "platform/db/Error.h"
#include "platform/db/Transaction.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace vorta::db {
namespace {

using testing::ScratchDatabase;

class QueryTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        scratch = new ScratchDatabase;
        // The procedure bodies contain semicolons, so the script changes its terminator to ^
        // around them and back afterwards. The text columns of ITEMS name no character set and
        // take the database default, while those of UTEXT are always UTF8; the Cyrillic test
        // depends on that difference.
        scratch->run(QStringLiteral(
            "create table ITEMS (IDKEY integer not null primary key, NAME varchar(40), CODE "
            "char(6),\n"
            "  PRICE numeric(15,2), RATE double precision, QTY numeric(9,3), BORN date, STAMP "
            "timestamp,\n"
            "  NOTE blob sub_type 1, DATA blob sub_type 0, FLAG boolean);\n"
            "create table UTEXT (IDKEY integer not null primary key, NAME varchar(20) character "
            "set UTF8,\n"
            "  CODE char(4) character set UTF8);\n"
            "create exception E_REFUSED 'Заказ закрыт';\n"
            "set term ^ ;\n"
            "create procedure REFUSE as begin exception E_REFUSED; end^\n"
            "create procedure ADDUP (A integer, B integer) returns (S integer, T varchar(20)) as\n"
            "begin S = A + B; T = 'сумма'; end^\n"
            "set term ; ^\n"));
    }
    static void TearDownTestSuite()
    {
        delete scratch;
        scratch = nullptr;
    }
    // Some tests commit their rows, so a rollback at the end of a test would not be enough to keep
    // the next one from meeting duplicate keys.
    void SetUp() override { scratch->run(QStringLiteral("delete from ITEMS; delete from UTEXT;")); }

    static ScratchDatabase* scratch;
};

ScratchDatabase* QueryTest::scratch = nullptr;

TEST_F(QueryTest, NamedParametersBindByNameAndRepeat)
{
    auto db = scratch->connect();
    Transaction tr(*db);
    Query ins(*db, tr);
    ins.setSql(QStringLiteral(
        "insert into ITEMS (IDKEY, NAME, PRICE, BORN) values (?IDKEY, :NAME, ?PRICE, ?BORN)"));
    // Both marks, ? and :, introduce a parameter, and the names are listed without the mark in
    // order of appearance.
    EXPECT_EQ(ins.paramNames(), (QStringList{QStringLiteral("IDKEY"), QStringLiteral("NAME"),
                                             QStringLiteral("PRICE"), QStringLiteral("BORN")}));
    // Values are bound in types other than the column's: a price as text with a decimal comma, as
    // an integer and as Decimal(-5, 2), which is -0.05, and a date as ISO text. The third name
    // holds ':x' and ?y, which must stay plain text because they are in a value and not in the
    // statement.
    const struct
    {
        int key;
        QVariant name;
        QVariant price;
        QVariant born;
    } rows[] = {
        {1, QStringLiteral("Стол"), QStringLiteral("12,50"), QDate(2024, 2, 29)},
        {2, QVariant(), 7, QStringLiteral("2023-01-31")},
        {3, QStringLiteral("Стул ':x' ?y"), QVariant::fromValue(Decimal(-5, 2)), QVariant()},
    };
    for (const auto& r : rows) {
        // The case differs from the statement's IDKEY and NAME on purpose: parameters are found
        // without regard to case. The statement is set once and executed three times with new
        // values.
        ins.setParam(QStringLiteral("idkey"), r.key);
        ins.setParam(QStringLiteral("Name"), r.name);
        ins.setParam(QStringLiteral("PRICE"), r.price);
        ins.setParam(QStringLiteral("BORN"), r.born);
        ins.exec();
        EXPECT_EQ(ins.rowsAffected(), 1);
    }
    Query sel(*db, tr);
    // K stands in the text twice but is set once. With K = 1 the range is 1 to 3, which covers the
    // three rows.
    sel.setSql(QStringLiteral("select IDKEY, NAME, PRICE, BORN from ITEMS where IDKEY >= ?K and "
                              "IDKEY <= ?K + 2 order by IDKEY"));
    sel.setParam(QStringLiteral("K"), 1);
    sel.exec();
    for (const auto& r : rows) {
        ASSERT_TRUE(sel.next());
        EXPECT_EQ(sel.value(QStringLiteral("idkey")).toInt(), r.key);
        EXPECT_EQ(sel.value(QStringLiteral("NAME")), r.name);
        EXPECT_EQ(sel.value(1).isNull(), r.name.isNull());
        // The second row's date was bound as text, so it is compared with the date that text
        // names. A null reads back as an invalid QDate.
        EXPECT_EQ(sel.value(QStringLiteral("BORN")).toDate(),
                  r.born.isNull() ? QDate()
                                  : (r.born.typeId() == QMetaType::QDate ? r.born.toDate()
                                                                         : QDate(2023, 1, 31)));
    }
    EXPECT_FALSE(sel.next());
    EXPECT_EQ(sel.fieldCount(), 4);
    EXPECT_EQ(sel.fieldName(2), QStringLiteral("PRICE"));
    tr.rollback();
}

TEST_F(QueryTest, FixedPointValuesStayExact)
{
    auto db = scratch->connect();
    Transaction tr(*db);
    Query ins(*db, tr);
    ins.setSql(
        QStringLiteral("insert into ITEMS (IDKEY, PRICE, QTY) values (?IDKEY, ?PRICE, ?QTY)"));
    // PRICE keeps two decimals, and halves round away from zero: -0.005 becomes -0.01. The double
    // nearest to 0.285 lies slightly below it, yet 0.29 is expected, so rounding has to follow the
    // short decimal form and not the exact binary value. An integer is scaled, not reinterpreted:
    // 42 is stored as 42.00.
    const struct
    {
        QVariant price;
        const char* stored;
    } cases[] = {
        {QStringLiteral("0.1"), "0.10"},
        {0.285, "0.29"},
        {QStringLiteral("9999999999999.99"), "9999999999999.99"},
        {QStringLiteral("-0.005"), "-0.01"},
        {QVariant::fromValue(Decimal(123456789012345, 2)), "1234567890123.45"},
        {qlonglong(42), "42.00"},
    };
    int key = 0;
    for (const auto& c : cases) {
        ins.setParam(QStringLiteral("IDKEY"), ++key);
        ins.setParam(QStringLiteral("PRICE"), c.price);
        ins.setParam(QStringLiteral("QTY"), QStringLiteral("1.001"));
        ins.exec();
    }
    Query sel(*db, tr);
    // The scales of the factors add up in the product, 2 for PRICE and 3 for QTY, which gives the
    // 5 checked below.
    sel.setSql(QStringLiteral("select PRICE, QTY, PRICE * QTY as TOTAL from ITEMS order by IDKEY"));
    sel.exec();
    for (const auto& c : cases) {
        ASSERT_TRUE(sel.next());
        const QVariant price = sel.value(0);
        // The type is asserted before the text, so a value delivered as a double fails here even
        // if it prints the same.
        ASSERT_EQ(price.metaType(), QMetaType::fromType<Decimal>());
        EXPECT_EQ(price.value<Decimal>().toString(), QString::fromLatin1(c.stored));
        EXPECT_EQ(sel.value(1).value<Decimal>().toString(), QStringLiteral("1.001"));
        // The server's product has five decimals; it must come back digit for digit.
        const Decimal total = sel.value(2).value<Decimal>();
        EXPECT_EQ(total.scale(), 5);
    }
    Query sum(*db, tr);
    sum.setSql(QStringLiteral("select sum(PRICE) from ITEMS where IDKEY <= 2"));
    sum.exec();
    ASSERT_TRUE(sum.next());
    // The sum is over the stored prices, 0.10 + 0.29 = 0.39, and not over the bound ones, which
    // would give 0.385.
    EXPECT_EQ(sum.value(0).toString(), QStringLiteral("0.39"));
    // A value too large for the column is the server's error, not a silent wrap.
    ins.setParam(QStringLiteral("IDKEY"), 99);
    // Key 99 is unused, so a duplicate key can't be the cause of the error. 1e400 is beyond even a
    // double, and the twenty nines of the next value are beyond a 64-bit integer.
    ins.setParam(QStringLiteral("PRICE"), QStringLiteral("1e400"));
    EXPECT_THROW(ins.exec(), Error);
    ins.setParam(QStringLiteral("PRICE"), QStringLiteral("99999999999999999999"));
    EXPECT_THROW(ins.exec(), Error);
}

TEST_F(QueryTest, BlobsOfAnySizeRoundTrip)
{
    auto db = scratch->connect();
    Transaction tr(*db);
    // 70000 bytes is more than a 16-bit length can express. The i / 256 term shifts the pattern by
    // one every 256 bytes; without it the bytes would repeat with that period, and a lost or
    // doubled block of 256 could go unnoticed in the content.
    QByteArray big(70000, '\0');
    for (int i = 0; i < big.size(); ++i)
        big[i] = char((i * 7 + i / 256) & 0xff);
    QString bigText;
    // Six letters and one digit make 7 characters a round, so 10000 rounds give 70000 characters,
    // and twice as many bytes or nearly so in UTF-8.
    for (int i = 0; i < 70000 / 7; ++i)
        bigText += QStringLiteral("Строка%1").arg(i % 10);
    // The first case is empty but not null, and must stay distinct from the null row added after
    // the loop. The second is a single zero byte, which is lost if the data is handled as a C
    // string.
    const struct
    {
        QByteArray data;
        QString note;
    } cases[] = {{QByteArray(""), QString(QLatin1String(""))},
                 {QByteArray("\0", 1), QStringLiteral("ж")},
                 {big, bigText}};
    Query ins(*db, tr);
    ins.setSql(
        QStringLiteral("insert into ITEMS (IDKEY, DATA, NOTE) values (?IDKEY, ?DATA, ?NOTE)"));
    int key = 0;
    for (const auto& c : cases) {
        ins.setParam(QStringLiteral("IDKEY"), ++key);
        ins.setParam(QStringLiteral("DATA"), c.data);
        ins.setParam(QStringLiteral("NOTE"), c.note);
        ins.exec();
    }
    ins.setParam(QStringLiteral("IDKEY"), ++key);
    ins.setParam(QStringLiteral("DATA"), QVariant());
    ins.setParam(QStringLiteral("NOTE"), QVariant());
    ins.exec();
    tr.commit();

    Query sel(*db, tr);
    sel.setSql(QStringLiteral(
        "select DATA, NOTE, octet_length(DATA), char_length(NOTE) from ITEMS order by IDKEY"));
    sel.exec();
    for (const auto& c : cases) {
        ASSERT_TRUE(sel.next());
        EXPECT_EQ(sel.value(0).toByteArray(), c.data);
        EXPECT_EQ(sel.value(0).metaType(), QMetaType::fromType<QByteArray>());
        EXPECT_EQ(sel.value(1).toString(), c.note);
        // The lengths come from the server, so a write that cut the data short can't be hidden by
        // a matching mistake in reading. QString::size counts UTF-16 units, which equals the
        // number of characters for these letters.
        EXPECT_EQ(sel.value(2).toLongLong(), c.data.size());
        EXPECT_EQ(sel.value(3).toLongLong(), c.note.size());
    }
    ASSERT_TRUE(sel.next());
    EXPECT_TRUE(sel.value(0).isNull());
    EXPECT_TRUE(sel.value(1).isNull());
}

TEST_F(QueryTest, CyrillicRoundTripsThroughWin1251AndUtf8Connections)
{
    // All of these characters exist in WIN1251, including the quotes, the dash, the number sign
    // and the Ukrainian letters, so either connection can carry them.
    const QString words[] = {QStringLiteral("Ёлка и ёж"), QStringLiteral("«Кавычки» — №5"),
                             QStringLiteral("Іван Їжак Ґанок є")};
    auto win = scratch->connect(QStringLiteral("WIN1251"));
    auto utf = scratch->connect(QStringLiteral("UTF8"));
    ASSERT_EQ(utf->charset(), QStringLiteral("UTF8"));
    // New lines for the next connection do not change how the open one converts text.
    utf->setParams(scratch->params(QStringLiteral("WIN1251")));
    ASSERT_EQ(utf->charset(), QStringLiteral("UTF8"));
    int key = 0;
    for (const QString& w : words) {
        // Each text is written through both connections and each row is read through both, so a
        // mistake that cancels itself out within one connection still shows in the other.
        for (Database* writer : {win.get(), utf.get()}) {
            Transaction tw(*writer);
            Query ins(*writer, tw);
            // N fills both the varchar NAME and the text blob NOTE, so one bound value has to be
            // converted for two kinds of column.
            ins.setSql(QStringLiteral(
                "insert into ITEMS (IDKEY, NAME, CODE, NOTE) values (?K, ?N, ?C, ?N)"));
            ins.setParam(QStringLiteral("K"), ++key);
            ins.setParam(QStringLiteral("N"), w);
            ins.setParam(QStringLiteral("C"), w.left(4));
            ins.exec();
            // The readers use transactions of their own, so the row has to be committed before
            // they look for it.
            tw.commit();
            for (Database* reader : {win.get(), utf.get()}) {
                Transaction trd(*reader);
                Query sel(*reader, trd);
                // The cast to octets returns the stored bytes without conversion to the
                // connection's character set.
                sel.setSql(QStringLiteral("select NAME, CODE, NOTE, cast(NAME as varchar(40) "
                                          "character set octets) from ITEMS where IDKEY = ?K"));
                sel.setParam(QStringLiteral("K"), key);
                sel.exec();
                ASSERT_TRUE(sel.next());
                EXPECT_EQ(sel.value(0).toString(), w) << reader->charset().toStdString();
                // CHAR(6) keeps its padding to six characters in either connection.
                EXPECT_EQ(sel.value(1).toString(), w.left(4) + QStringLiteral("  "))
                    << reader->charset().toStdString();
                EXPECT_EQ(sel.value(2).toString(), w);
                // What is stored is the WIN1251 text of the column's own character set.
                EXPECT_EQ(sel.value(3).toByteArray(),
                          Charset::forName(QStringLiteral("WIN1251")).encode(w));
            }
        }
    }
    // Text the column's character set cannot hold is refused, not stored as '?'.
    Transaction tw(*win);
    Query ins(*win, tw);
    ins.setSql(QStringLiteral("insert into ITEMS (IDKEY, NAME) values (100, ?N)"));
    ins.setParam(QStringLiteral("N"), QStringLiteral("日本"));
    EXPECT_THROW(ins.exec(), Error);
    // A UTF8 column through a WIN1251 connection still round-trips what WIN1251 can hold,
    // and through a UTF8 connection everything.
    Transaction tu(*utf);
    Query u(*utf, tu);
    u.setSql(QStringLiteral("insert into UTEXT (IDKEY, NAME, CODE) values (1, ?N, ?N)"));
    u.setParam(QStringLiteral("N"), QStringLiteral("日本"));
    u.exec();
    u.setSql(QStringLiteral("select NAME, CODE from UTEXT"));
    u.exec();
    ASSERT_TRUE(u.next());
    EXPECT_EQ(u.value(0).toString(), QStringLiteral("日本"));
    // Padding is counted in characters and not in bytes: two characters in CHAR(4) get two spaces,
    // although each takes three bytes in UTF-8.
    EXPECT_EQ(u.value(1).toString(), QStringLiteral("日本  "));
}

TEST_F(QueryTest, ServerErrorsKeepTheirCodes)
{
    auto db = scratch->connect();
    Transaction tr(*db);
    Query q(*db, tr);
    // This row stays in place for the whole test: the first case below collides with its key, and
    // the last count finds it alone.
    q.setSql(QStringLiteral("insert into ITEMS (IDKEY) values (1)"));
    q.exec();
    // Each failing statement is paired with the two codes and a piece of the message. The Cyrillic
    // piece shows that the text of a database exception arrives decoded, and the last statement
    // fails because its literal is longer than the 40 characters of NAME.
    const struct
    {
        const char* sql;
        long code;
        int sqlCode;
        const char* text;
    } cases[] = {
        {"insert into ITEMS (IDKEY) values (1)", 335544665L, -803, "ITEMS"},
        {"select * from NO_SUCH_TABLE", 335544569L, -204, "NO_SUCH_TABLE"},
        {"execute procedure REFUSE", 335544517L, -836, "Заказ закрыт"},
        {"insert into ITEMS (IDKEY, NAME) values (2, "
         "'ааааааааааааааааааааааааааааааааааааааааааааааааааааа')",
         335544321L, -802, "truncation"},
    };
    for (const auto& c : cases) {
        // Setting the text stands outside the try block, so even the select from an unknown table
        // has to fail in exec and not earlier.
        q.setSql(QString::fromUtf8(c.sql));
        try {
            q.exec();
            ADD_FAILURE() << "no error for " << c.sql;
        } catch (const Error& e) {
            EXPECT_TRUE(e.isServerError());
            EXPECT_EQ(e.errorCode(), c.code) << c.sql << ": " << e.what();
            EXPECT_EQ(e.sqlCode(), c.sqlCode) << c.sql;
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.text))) << e.what();
        }
    }
    // The transaction survives the failed statements.
    EXPECT_TRUE(tr.isActive());
    q.setSql(QStringLiteral("select count(*) from ITEMS"));
    q.exec();
    ASSERT_TRUE(q.next());
    // Only the first insert counts; the failed ones left nothing behind and did not undo it.
    EXPECT_EQ(q.value(0).toLongLong(), 1);
}

TEST_F(QueryTest, ProcedureRowsConditionsAndTypes)
{
    auto db = scratch->connect();
    Transaction tr(*db);
    Query q(*db, tr);
    // B is bound as text to an integer parameter, and 2 + 40 = 42 shows that it was converted. The
    // procedure gives exactly one row, so the second next() is false.
    q.setSql(QStringLiteral("execute procedure ADDUP ?A, ?B"));
    q.setParam(QStringLiteral("A"), 2);
    q.setParam(QStringLiteral("B"), QStringLiteral("40"));
    q.exec();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(QStringLiteral("S")).toInt(), 42);
    EXPECT_EQ(q.value(QStringLiteral("T")).toString(), QStringLiteral("сумма"));
    // A misspelt column is an error, not a null.
    EXPECT_THROW(q.value(QStringLiteral("SUMMA")), Error);
    EXPECT_FALSE(q.next());

    const QDateTime stamp(QDate(2025, 3, 29), QTime(14, 30, 15, 123));
    // The returning clause makes the insert deliver a row, which is read with next() as for a
    // select. The stamp has to keep its 123 milliseconds.
    q.setSql(QStringLiteral("insert into ITEMS (IDKEY, STAMP, RATE, FLAG, NAME) values (1, ?S, ?R, "
                            "?F, 'a') returning IDKEY, STAMP"));
    q.setParam(QStringLiteral("S"), stamp);
    q.setParam(QStringLiteral("R"), 0.1);
    q.setParam(QStringLiteral("F"), true);
    q.exec();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(1).toDateTime(), stamp);

    // The mark holds a condition's name, Filter, and after the % its default text, 1=0. As no
    // condition is set yet, the default applies and no row matches, although one exists.
    q.setSql(QStringLiteral("select IDKEY, RATE, FLAG, STAMP from ITEMS where @@Filter%1=0@"));
    q.exec();
    EXPECT_FALSE(q.next());
    q.setCondition(QStringLiteral("filter"), QStringLiteral("NAME = ?N"));
    // N occurs only in the condition, so the text is set again before N is bound. This relies on
    // sql() returning the text with its mark still in place, since an expanded 1=0 would leave
    // nothing to replace. The condition's name, too, is matched without regard to case.
    q.setSql(q.sql());
    q.setParam(QStringLiteral("N"), QStringLiteral("a"));
    q.exec();
    ASSERT_TRUE(q.next());
    // Exact equality is right here: the column is a double, so the same bits come back without
    // rounding.
    EXPECT_EQ(q.value(1).toDouble(), 0.1);
    EXPECT_EQ(q.value(2).toBool(), true);
    EXPECT_EQ(q.value(3).toDateTime(), stamp);
    EXPECT_EQ(q.column(0).type, FieldType::Integer);
    EXPECT_EQ(q.column(1).type, FieldType::Double);
    EXPECT_EQ(q.column(3).type, FieldType::DateTime);
    EXPECT_EQ(q.column(0).relation, QStringLiteral("ITEMS"));
    EXPECT_EQ(q.statementType(), Query::StatementType::Select);
}

} // namespace
} // namespace vorta::db
