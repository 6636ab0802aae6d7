/*
 * Prepares small templates against the shared demo database and checks what a report may do to the
 * data and how it words its refusals. The tests start from one working template, change a part of
 * it and compare the resulting message with the full expected text. Table contents are read back
 * through a separate select, so the checks do not rest on the message alone.
 */
#include "platform/report/Error.h"
#include "tests/platform/report/ReportFixture.h"

namespace vorta::test {

namespace {

using report::Band;

// The smallest working report: one query and one data band that prints its TEXT column. The text
// object gets no name, which is why the messages expected below call it by its kind and band,
// "text (masterData)".
report::Template depots(const QString& sql)
{
    report::Template t;
    t.queries.append({QStringLiteral("Depots"), sql, {}, {}});
    Band data =
        ReportFixture::band(Band::Kind::MasterData, 50,
                            {ReportFixture::text(0, 0, 1000, 50, QStringLiteral("[Depots.TEXT]"))});
    data.query = QStringLiteral("Depots");
    t.bands.append(data);
    return t;
}

class QueryGuardTest : public ReportFixture
{
protected:
    // Turns the outcome into a string, so that a template that is wrongly accepted shows up as
    // "(no error)" in the comparison instead of ending the test with an exception.
    static QString failure(const report::Template& t)
    {
        try {
            prepare(t);
        } catch (const report::Error& e) {
            return e.message();
        }
        return QStringLiteral("(no error)");
    }
};

TEST_F(QueryGuardTest, StatementsThatAreNoSelectAreRefusedBeforeTheyRun)
{
    // The table must have rows to begin with, or a delete that did run would leave the count
    // unchanged.
    const int before = scalar(QStringLiteral("select count(*) from DEPOT")).toInt();
    ASSERT_GT(before, 0);
    for (const char* sql : {"delete from DEPOT", "update DEPOT set TEXT = 'x'",
                            "execute block as begin delete from DEPOT; end",
                            "insert into DEPOT (IDKEY, TEXT) values (999, 'x')"}) {
        EXPECT_EQ(failure(depots(QString::fromUtf8(sql))),
                  QStringLiteral("Запрос «Depots» не является выборкой (SELECT): отчет только "
                                 "читает данные"))
            << sql;
    }
    // The count shows a delete or an insert; the second select shows an update, which keeps the
    // number of rows but would leave 'x' in them.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from DEPOT")).toInt(), before);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from DEPOT where TEXT = 'x'")).toInt(), 0);
}

TEST_F(QueryGuardTest, AParameterWithAQuoteIsBoundAndPrintedAsPlainText)
{
    const QString hostile = QStringLiteral("O'Brien'; delete from DEPOT --");
    // The default value is an expression, so the text stands in quotes with its own quotes
    // doubled: 'O''Brien''; ...' evaluates to O'Brien'; ... as in hostile. The fixture's prepare
    // passes no parameter values, so CLIENT comes from this default.
    report::Template t =
        depots(QStringLiteral("select TEXT from DEPOT where TEXT <> :CLIENT order by IDKEY"));
    t.parameters.append({QStringLiteral("CLIENT"),
                         report::RunParameter::Kind::Text,
                         QStringLiteral("Клиент"),
                         QStringLiteral("'O''Brien''; delete from DEPOT --'"),
                         {}});
    t.bands.prepend(ReportFixture::band(
        Band::Kind::ReportTitle, 50,
        {ReportFixture::text(0, 0, 1900, 50, QStringLiteral("Клиент: [CLIENT]"))}));
    const report::PreparedReport report = prepare(t);
    const QString text = report.pageText(0);
    EXPECT_TRUE(text.startsWith(QStringLiteral("Клиент: ") + hostile)) << text.toStdString();
    const int depotsCount = scalar(QStringLiteral("select count(*) from DEPOT")).toInt();
    // One title line and one line per depot, with line breaks between them: 3 depots would make 4
    // lines and 3 breaks. An equal count therefore also shows that no depot was deleted.
    EXPECT_EQ(text.count(QLatin1Char('\n')), depotsCount);
}

TEST_F(QueryGuardTest, BadInputNamesTheObjectAndExpressionAndTheNextRunWorks)
{
    // Each template differs from the working one in a single place, so the message can come from
    // that place alone. Only this first one names its object, to see the name used in the message.
    report::Template badField = depots(QStringLiteral("select TEXT from DEPOT"));
    badField.bands[0].objects[0].name = QStringLiteral("DepotName");
    badField.bands[0].objects[0].text = QStringLiteral("Склад: [Depots.TEXTT]");
    report::Template badFunction = depots(QStringLiteral("select TEXT from DEPOT"));
    badFunction.bands[0].objects[0].text = QStringLiteral("[Upper(Depots.TEXT)]");
    report::Template badQuery = depots(QStringLiteral("select TEXT from DEPOT"));
    badQuery.bands[0].objects[0].text = QStringLiteral("[Depot.TEXT]");
    report::Template badSyntax = depots(QStringLiteral("select TEXT from DEPOT"));
    badSyntax.bands[0].objects[0].text = QStringLiteral("[Depots.TEXT +]");
    report::Template badGroup = depots(QStringLiteral("select TEXT from DEPOT"));
    // The header goes in front of the data band, so from here on bands[0] is the group header and
    // the condition is set on it.
    badGroup.bands.prepend(ReportFixture::band(Band::Kind::GroupHeader, 50));
    badGroup.bands[0].condition = QStringLiteral("Depots.NOPE");
    report::Template noBand = depots(QStringLiteral("select TEXT from DEPOT"));
    noBand.bands[0].query = QStringLiteral("Stores");
    const struct
    {
        const report::Template* t;
        const char* message;
    } cases[] = {
        {&badField, "Ошибка в объекте «DepotName», выражение «Depots.TEXTT»: Неизвестное имя "
                    "«Depots.TEXTT» (позиция 1)"},
        {&badFunction, "Ошибка в объекте «text (masterData)», выражение «Upper(Depots.TEXT)»: "
                       "Неизвестная функция «Upper» (позиция 1)"},
        {&badQuery, "Ошибка в объекте «text (masterData)», выражение «Depot.TEXT»: Неизвестное имя "
                    "«Depot.TEXT» (позиция 1)"},
        {&badSyntax, "Ошибка в объекте «text (masterData)», выражение «Depots.TEXT +»: Неожиданный "
                     "конец выражения (позиция 14)"},
        {&badGroup, "Ошибка в объекте «groupHeader», выражение «Depots.NOPE»: Неизвестное имя "
                    "«Depots.NOPE» (позиция 1)"},
        {&noBand, "Полоса «masterData»: нет запроса «Stores»"},
    };
    // Positions count from 1 within the expression: "Depots.TEXT +" has 13 characters, so its
    // missing operand is reported at 14.
    for (const auto& c : cases)
        EXPECT_EQ(failure(*c.t), QString::fromUtf8(c.message));
    // This error comes from the database server, so just the table name and the key phrase are
    // checked, not the whole wording.
    const QString server = failure(depots(QStringLiteral("select TEXT from NO_SUCH_TABLE")));
    EXPECT_TRUE(server.contains(QStringLiteral("NO_SUCH_TABLE"))) << server.toStdString();
    EXPECT_TRUE(server.contains(QStringLiteral("Table unknown"))) << server.toStdString();
    // After all these failures the same connection must still serve a correct report.
    const report::PreparedReport good = prepare(depots(QStringLiteral("select TEXT from DEPOT")));
    EXPECT_EQ(good.pageCount(), 1);
    EXPECT_FALSE(good.pageText(0).isEmpty());
}

} // namespace

} // namespace vorta::test
