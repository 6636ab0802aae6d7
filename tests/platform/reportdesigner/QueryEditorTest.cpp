/*
 * Drives the query dialog and the expression builder directly through their widgets and compares
 * what they show with what the database reports. Widgets are found by object name, filled in, and
 * then check(), accept() or insert() is called without opening the dialog. ui::Script is created
 * before the dialog so that the messages raised during a check can be counted and read. For
 * statements the server rejects, the expected text comes from preparing the same SQL on the same
 * database, so no server wording is written into the tests.
 */
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/report/designer/ExpressionBuilder.h"
#include "platform/report/designer/QueryEditorDialog.h"
#include "platform/ui/Script.h"
#include "tests/platform/reportdesigner/DesignerFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

namespace vorta::test {
namespace {

using report::Template;
using report::designer::ExpressionBuilder;
using report::designer::QueryEditorDialog;

class QueryEditor : public DesignerFixture
{
protected:
    // Reads the result back from the widget instead of the query object. findChild gives null when
    // no child has that name, and the loop would dereference it, so the object name has to stay in
    // step with the dialog.
    static QStringList listed(const QueryEditorDialog& d)
    {
        QStringList names;
        auto* list = d.findChild<QListWidget*>(QStringLiteral("queryFields"));
        for (int i = 0; i < list->count(); ++i)
            names << list->item(i)->text();
        return names;
    }
    // Opens a transaction of its own on each call, so a second count is not tied to the view of
    // the first and sees rows committed or removed in between.
    static int depotCount()
    {
        db::Transaction tr(database(), {QStringLiteral("read"), QStringLiteral("read_committed")});
        db::Query q(database(), tr);
        q.setSql(QStringLiteral("select count(*) from DEPOT"));
        q.exec();
        q.next();
        // The number is copied out before the commit, while the cursor of the query is still open.
        const int n = q.value(0).toInt();
        tr.commit();
        return n;
    }
    // What the server itself says when it prepares the statement.
    static QString serverMessage(const QString& sql)
    {
        // Only prepares the statement, so even a delete passed here would change no rows. An empty
        // return means the server accepted the SQL; callers that expect an error have to check for
        // that themselves.
        db::Transaction tr(database(), {QStringLiteral("read")});
        tr.start();
        db::Query q(database(), tr);
        q.setSql(sql);
        try {
            q.prepare();
        } catch (const db::Error& e) {
            // Both ways out end the transaction by hand. Nothing was executed in it, so the
            // rollback discards no work.
            tr.rollback();
            return e.message();
        }
        tr.rollback();
        return {};
    }
};

TEST_F(QueryEditor, CheckListsTheFieldsAndTheParametersOfASelect)
{
    ui::Script script;
    Template t;
    // Index -1 names no existing query of the template: the dialog then starts with a name of its
    // own, Query1, which the duplicate-name test reads back.
    QueryEditorDialog d(t, -1, &database());
    d.findChild<QPlainTextEdit*>(QStringLiteral("querySql"))
        ->setPlainText(
            QStringLiteral("select IDKEY, TEXT as NAME from DEPOT where IDKEY > :FROMKEY"));
    EXPECT_TRUE(d.check());
    // The names are those of the result columns, so the alias NAME appears and the underlying TEXT
    // does not.
    EXPECT_EQ(listed(d), (QStringList{QStringLiteral("IDKEY"), QStringLiteral("NAME")}));
    auto* params = d.findChild<QTableWidget*>(QStringLiteral("queryParams"));
    ASSERT_EQ(params->rowCount(), 1);
    EXPECT_EQ(params->item(0, 0)->text(), QStringLiteral("FROMKEY"));
    EXPECT_TRUE(script.messages().isEmpty()) << problems(script);
    // The parameter has to reach the query object as well as the table, because the query is what
    // the dialog hands on.
    EXPECT_EQ(d.query().params.size(), 1);
}

// Nothing but a select passes, and nothing is run while checking; a syntax error shows the
// server's own message.
TEST_F(QueryEditor, CheckRefusesWhatIsNoSelectAndShowsTheServersSyntaxError)
{
    // Taken before the first dialog exists; the comparison after the loop would come out lower if
    // checking had run the delete.
    const int depots = depotCount();
    const struct
    {
        const char* sql;
        QString message;
    } cases[] = {
        {"delete from DEPOT",
         QStringLiteral(
             "Запрос «Query1» не является выборкой (SELECT): отчет только читает данные")},
        {"update DEPOT set TEXT = 'x'",
         QStringLiteral(
             "Запрос «Query1» не является выборкой (SELECT): отчет только читает данные")},
        {"select from where", serverMessage(QStringLiteral("select from where"))},
        {"select NOSUCHCOLUMN from DEPOT",
         serverMessage(QStringLiteral("select NOSUCHCOLUMN from DEPOT"))},
    };
    for (const auto& c : cases) {
        // A fresh script for each case keeps messages()[0] tied to that case. The answer is queued
        // before check(), since the message comes up while check() is running.
        ui::Script script;
        script.answer(ui::Button::Ok);
        Template t;
        QueryEditorDialog d(t, -1, &database());
        d.findChild<QPlainTextEdit*>(QStringLiteral("querySql"))
            ->setPlainText(QString::fromUtf8(c.sql));
        EXPECT_FALSE(d.check()) << c.sql;
        // ASSERT and not EXPECT, because the next lines index the first message and must not run
        // on an empty list.
        ASSERT_EQ(script.messages().size(), 1) << c.sql;
        EXPECT_EQ(script.messages()[0].icon, ui::Icon::Error);
        // serverMessage() returns an empty string when the server accepts the statement. Without
        // this line an empty expectation could match an empty message and the case would prove
        // nothing.
        EXPECT_FALSE(c.message.isEmpty());
        EXPECT_EQ(script.messages()[0].text, c.message) << c.sql;
        EXPECT_TRUE(listed(d).isEmpty());
    }
    EXPECT_EQ(depotCount(), depots);
}

TEST_F(QueryEditor, ADuplicateNameIsRefusedAsItIsTyped)
{
    ui::Script script;
    Template t = depotList();
    QueryEditorDialog d(t, -1, &database());
    auto* name = d.findChild<QLineEdit*>(QStringLiteral("queryName"));
    EXPECT_EQ(name->text(), QStringLiteral("Query1"));
    // keyClicks types at the cursor, so the suggested name must go first or the result would be
    // Query1depots. The template's query is called Depots; typing it in lower case also shows that
    // names are compared without regard to case.
    name->clear();
    QTest::keyClicks(name, QStringLiteral("depots"));
    bool shownAsTyped = false;
    // The dialog is not shown, so isVisible() would be false for its labels whatever their state.
    // isHidden() is true for a child only if it was hidden explicitly, which tells a raised
    // warning from one that is merely present.
    for (QLabel* l : d.findChildren<QLabel*>())
        shownAsTyped |=
            l->text() == QStringLiteral("Запрос с таким именем уже есть") && !l->isHidden();
    EXPECT_TRUE(shownAsTyped);
    // The SQL is a valid select, which leaves the name as the reason for refusal.
    d.findChild<QPlainTextEdit*>(QStringLiteral("querySql"))
        ->setPlainText(QStringLiteral("select * from DEPOT"));
    d.accept();
    // QDialog starts with the result Rejected, so this holds as long as accept() returns without
    // completing.
    EXPECT_EQ(d.result(), QDialog::Rejected) << "not accepted under a name taken";
    auto problems = d.findChildren<QLabel*>();
    bool shown = false;
    for (QLabel* l : problems)
        shown |= l->text() == QStringLiteral("Запрос с таким именем уже есть");
    EXPECT_TRUE(shown);
}

// The builder offers the fields of the template's queries, the variables, the parameters, the
// built-in functions and the program's own, each call before "/" and its meaning after.
TEST_F(QueryEditor, TheExpressionBuilderOffersFieldsVariablesParametersAndFunctions)
{
    Template t = depotList();
    // Appended before the builder is constructed from the template; the entry under Параметры
    // expected below depends on it.
    t.parameters.append({QStringLiteral("DateFrom"),
                         report::RunParameter::Kind::Date,
                         QStringLiteral("С даты"),
                         QStringLiteral("Date"),
                         {}});
    ExpressionBuilder b(t, context().functions, &database());
    QStringList entries;
    // std::function is used because the lambda calls itself. The path is passed by value, so
    // siblings do not see each other's additions. Only leaves are recorded: Поля запросов, Depots
    // and IDKEY join to "Поля запросов/Depots/IDKEY", followed by " = " and the text kept under
    // Qt::UserRole, which is what gets inserted.
    std::function<void(QTreeWidgetItem*, QString)> walk = [&](QTreeWidgetItem* item, QString path) {
        path += item->text(0);
        if (item->childCount() == 0)
            entries << path + QStringLiteral(" = ") + item->data(0, Qt::UserRole).toString();
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i), path + QLatin1Char('/'));
    };
    for (int i = 0; i < b.entries()->topLevelItemCount(); ++i)
        walk(b.entries()->topLevelItem(i), {});
    // Checks for presence only, so further fields or functions in the tree do not break the test;
    // on failure the whole list is printed.
    for (const char* expected :
         {"Поля запросов/Depots/IDKEY = Depots.IDKEY", "Поля запросов/Depots/TEXT = Depots.TEXT",
          "Переменные/PAGE# = PAGE#", "Параметры/DateFrom = DateFrom",
          "Функции/FormatFloat(<Формат>, <Число>) = FormatFloat(<Формат>, <Число>)",
          "Параметры приложения/GetAppValue(<Value>) = GetAppValue(<Value>)"})
        EXPECT_TRUE(entries.contains(QString::fromUtf8(expected)))
            << expected << "\n"
            << entries.join(QLatin1Char('\n')).toStdString();
    b.insert(QStringLiteral("Depots.TEXT"));
    EXPECT_EQ(b.expression(), QStringLiteral("Depots.TEXT"));
}

} // namespace
} // namespace vorta::test
