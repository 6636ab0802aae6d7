/*
 * Drives a report run as a user would: parameter dialog, preparation, preview window. Handlers
 * registered with the script stand in for the user; they are set up before preview is called,
 * because the dialogs open and close inside that call. The handlers copy what they see into local
 * variables, which the tests check once the run has returned. The last test calls the engine
 * directly to check cancelling.
 */
#include "platform/report/Error.h"
#include "platform/report/PreviewWindow.h"
#include "platform/report/ReportRun.h"
#include "platform/ui/Script.h"
#include "tests/platform/report/ReportFixture.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QLocale>

namespace vorta::test {

namespace {

using report::Band;
using report::RunParameter;

// One parameter of each kind the dialog test fills in. Their names matter twice: the dialog's
// editors are found by them, and the query and the text use them as :DEPOT, [NAME] and so on.
// Defaults are given as expressions, such as Date for today; NAME has none.
report::Template withParameters()
{
    report::Template t;
    t.parameters = {
        {QStringLiteral("FROMDATE"),
         RunParameter::Kind::Date,
         QStringLiteral("С даты"),
         QStringLiteral("Date"),
         {}},
        {QStringLiteral("AMOUNT"),
         RunParameter::Kind::Number,
         QStringLiteral("Сумма"),
         QStringLiteral("10.50"),
         {}},
        {QStringLiteral("NAME"), RunParameter::Kind::Text, QStringLiteral("Имя"), {}, {}},
        {QStringLiteral("DEPOT"), RunParameter::Kind::List, QStringLiteral("Склад"),
         QStringLiteral("1"), QStringLiteral("select IDKEY, TEXT from DEPOT order by IDKEY")},
    };
    t.queries.append({QStringLiteral("D"),
                      QStringLiteral("select TEXT from DEPOT where IDKEY = :DEPOT"),
                      {},
                      {}});
    Band data = ReportFixture::band(
        Band::Kind::MasterData, 50,
        {ReportFixture::text(0, 0, 1900, 50,
                             QStringLiteral("[FormatDateTime(FROMDATE)] [AMOUNT * 2] [NAME] "
                                            "[D.TEXT]"))});
    data.query = QStringLiteral("D");
    t.bands.append(data);
    return t;
}

class RunTest : public ReportFixture
{
};

TEST_F(RunTest, ParametersAskedBeforeTheRunReachQueriesAndTexts)
{
    ui::Script script;
    script.onDialog(QStringLiteral("ParameterDialog"), [](QDialog& d) {
        d.findChild<QDateEdit*>(QStringLiteral("FROMDATE"))->setDate(QDate(2024, 2, 29));
        // "1,25" is typed with a comma and must be read as 1.25. AMOUNT * 2 is then 2.50, printed
        // with both decimals and the locale's own separator.
        d.findChild<QLineEdit*>(QStringLiteral("AMOUNT"))->setText(QStringLiteral("1,25"));
        d.findChild<QLineEdit*>(QStringLiteral("NAME"))->setText(QStringLiteral("Иванов"));
        auto* depot = d.findChild<QComboBox*>(QStringLiteral("DEPOT"));
        // The default of 1 must have selected the first depot. Index 1 is then the second row by
        // IDKEY, expected to be the depot with key 2 that is read for comparison below.
        ASSERT_EQ(depot->currentIndex(), 0);
        depot->setCurrentIndex(1);
        d.accept();
    });
    QString shown;
    script.onDialog(QStringLiteral("PreviewWindow"), [&](QDialog& d) {
        // The text is taken while the window still exists.
        shown = static_cast<report::PreviewWindow&>(d).report().pageText(0);
        d.reject();
    });
    const QString depot =
        scalar(QStringLiteral("select TEXT from DEPOT where IDKEY = 2")).toString();
    EXPECT_TRUE(report::ReportRun::preview(withParameters().toBytes(),
                                           report::ReportRun::interactive(&database(), nullptr)));
    EXPECT_EQ(shown, QStringLiteral("29.02.2024 2") + QLocale().decimalPoint() +
                         QStringLiteral("50 Иванов ") + depot);
}

TEST_F(RunTest, AWrongNumberKeepsTheDialogOpenAndCancelShowsNothing)
{
    ui::Script script;
    script.onDialog(QStringLiteral("ParameterDialog"), [](QDialog& d) {
        d.findChild<QLineEdit*>(QStringLiteral("AMOUNT"))->setText(QStringLiteral("много"));
        // Accepting with "много" as the amount must leave the dialog unaccepted, so the handler
        // has to reject it itself to let the run end. The message shown on the way is collected by
        // the script.
        d.accept();
        EXPECT_FALSE(d.result() == QDialog::Accepted);
        d.reject();
    });
    EXPECT_FALSE(report::ReportRun::preview(withParameters().toBytes(),
                                            report::ReportRun::interactive(&database(), nullptr)));
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("«Сумма»: введите число")});
    for (const ui::Script::Dialog& d : script.dialogs())
        EXPECT_NE(d.objectName, QStringLiteral("PreviewWindow"));
}

TEST_F(RunTest, EmptyTemplateShowsAnEmptyPageAndBadBytesAreRefused)
{
    ui::Script script;
    // Starts at -1, so that a preview that never opened differs from one without pages.
    int pages = -1;
    script.onDialog(QStringLiteral("PreviewWindow"), [&](QDialog& d) {
        pages = static_cast<report::PreviewWindow&>(d).report().pageCount();
        d.reject();
    });
    // An empty template has no queries, so a context without a database is enough.
    EXPECT_TRUE(report::ReportRun::preview(QByteArray(), report::RunContext()));
    EXPECT_EQ(pages, 1);
    EXPECT_THROW(report::ReportRun::preview(QByteArrayLiteral("TPF0 binary"), report::RunContext()),
                 report::Error);
}

TEST_F(RunTest, ALongPreparationStopsWhenProgressSaysCancel)
{
    report::RunContext context;
    context.database = &database();
    qsizetype seen = 0;
    // Returning false asks the engine to stop. seen keeps the last value reported, so 200 proves
    // both that this step was reported and that no call followed the refusal.
    context.progress = [&](qsizetype done, qsizetype total) {
        seen = done;
        EXPECT_EQ(total, 324);
        return done < 200;
    };
    EXPECT_THROW(report::Engine::prepare(catalogueList(), context), report::Cancelled);
    EXPECT_EQ(seen, 200);
}

} // namespace

} // namespace vorta::test
