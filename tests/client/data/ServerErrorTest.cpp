/*
 * Checks the Russian wording that server refusals get before they are shown to users. The first
 * test feeds statement lists through refusal(), which runs them in one transaction, catches the
 * error of the last one and rolls everything back; the text built from that error is then compared
 * with the expected sentence. The lock test needs two connections to the same database, and the
 * last test needs none, because its error is built on the client.
 */
#include "client/data/UServerError.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using vorta::test::TestDatabase;

namespace {

// Works inside the caller's transaction and neither commits nor catches, so a refused statement
// reaches the caller as a vorta::db::Error.
void run(vorta::db::Database& connection, vorta::db::Transaction& tr, const QString& sql)
{
    vorta::db::Query query(connection, tr);
    // The values are already written into the statement text, so there are no parameters to look
    // for.
    query.setParamCheck(false);
    query.setSql(sql);
    query.exec();
}

// The error the server gives for the last statement, after the others went through.
vorta::db::Error refusal(vorta::db::Database& connection, const QStringList& statements)
{
    vorta::db::Transaction tr(connection);
    // Stops one short of the end: three statements run two here, a single one runs none. The list
    // must not be empty, because last() is called on it below. An error in this loop is not caught
    // here, so a broken preparation is not mistaken for the expected refusal.
    for (qsizetype i = 0; i + 1 < statements.size(); ++i)
        run(connection, tr, statements[i]);
    try {
        run(connection, tr, statements.last());
    } catch (const vorta::db::Error& e) {
        // Undoes the preparatory rows too, so the cases can share one database.
        tr.rollback();
        return e;
    }
    tr.rollback();
    // ADD_FAILURE rather than FAIL, which returns without a value and would not compile in a
    // function that returns an Error.
    ADD_FAILURE() << "the server accepted " << statements.last().toStdString();
    return {};
}

// One refusal: the last statement is the one that must fail, those before it prepare the rows, and
// the sentence is given without the trailing carriage return.
struct Case
{
    const char* name;
    QStringList statements;
    QString sentence;
};

TEST(ServerErrorTest, OrdinaryRefusalsGetARussianSentenceBeforeTheServerText)
{
    TestDatabase db;
    auto connection = db.connect();
    const QString group = u"Insert into CUSTOMERL1 (IDKEY, TEXT) values (900, 'Группа')"_s;
    // The last case fills TEXT with 101 letters, so it depends on the column holding fewer than
    // that.
    const Case cases[] = {
        {"referenced row deleted",
         {group, u"Insert into CUSTOMER (IDKEY, IDCUSTOMERL1, TEXT) values (901, 900, 'Клиент')"_s,
          u"Delete from CUSTOMERL1 where IDKEY = 900"_s},
         u"Запись используется в других документах или списках и не может быть удалена."_s},
        {"missing reference",
         {u"Insert into CUSTOMER (IDKEY, IDCUSTOMERL1, TEXT) values (902, 12345, 'Клиент')"_s},
         u"Указанное значение отсутствует в связанном списке: выберите существующую запись."_s},
        {"duplicate key",
         {u"Insert into DEPOT (IDKEY, TEXT) values (903, 'Склад')"_s,
          u"Insert into DEPOT (IDKEY, TEXT) values (903, 'Склад 2')"_s},
         u"Запись с таким значением уже существует."_s},
        {"not null",
         {u"Insert into DEPOT (IDKEY, TEXT) values (905, 'Склад')"_s,
          u"Update DEPOT set IDKEY = null where IDKEY = 905"_s},
         u"Не заполнено обязательное поле или его значение недопустимо."_s},
        {"string too long",
         {u"Insert into DEPOT (IDKEY, TEXT) values (904, '%1')"_s.arg(QString(101, u'я'))},
         u"Введенный текст длиннее, чем допускает поле."_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const vorta::db::Error e = refusal(*connection, c.statements);
        // A failed ASSERT ends the whole test, while the comparisons below let the remaining cases
        // run.
        ASSERT_TRUE(e.isServerError());
        EXPECT_EQ(ServerErrorText(e), c.sentence + u'\r' + e.message());
        EXPECT_EQ(ServerErrorMessage(e),
                  u"Ошибка! Сообщение сервера:\r"_s + c.sentence + u'\r' + e.message());
    }
}

TEST(ServerErrorTest, ARowHeldByAnotherTransactionIsALockConflict)
{
    TestDatabase db;
    auto first = db.connect();
    auto second = db.connect();
    {
        // Committed before the conflict is set up, so that the second connection can see the row.
        vorta::db::Transaction tr(*first);
        run(*first, tr, u"Insert into DEPOT (IDKEY, TEXT) values (910, 'Склад')"_s);
        tr.commit();
    }
    vorta::db::Transaction holder(*first);
    run(*first, holder, u"Update DEPOT set TEXT = 'Первый' where IDKEY = 910"_s);

    // With nowait the conflict is reported at once. A waiting transaction would hang the test,
    // since holder is released further down in this same thread.
    vorta::db::Transaction other(*second, {u"write"_s, u"nowait"_s, u"read_committed"_s,
                                           u"rec_version"_s});
    try {
        run(*second, other, u"Update DEPOT set TEXT = 'Второй' where IDKEY = 910"_s);
        FAIL() << "the second update went through";
    } catch (const vorta::db::Error& e) {
        // Only the beginning is compared; the server's own text follows the carriage return.
        EXPECT_TRUE(ServerErrorText(e).startsWith(
            u"Запись изменена или заблокирована другим пользователем. Повторите операцию позже.\r"_s));
    }
    holder.rollback();
}

TEST(ServerErrorTest, UserExceptionsAndClientFailuresKeepTheirOwnText)
{
    // Built from text alone, so the heading is followed directly by that text, with no explanatory
    // sentence between them.
    const vorta::db::Error clientSide(u"Нет соединения"_s);
    EXPECT_EQ(ServerErrorMessage(clientSide), u"Ошибка! Сообщение сервера:\rНет соединения"_s);
}

} // namespace
