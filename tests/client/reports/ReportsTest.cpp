/*
 * Runs the client's report features against a demo database: the print dialog for the current
 * window, the preview windows, the functions templates can call, and the report list window. Most
 * tests go through two helpers: Print triggers the print action and hands the dialog to a
 * callback, and Previews runs an action and collects the first page of each preview it opens.
 * Expected texts are either fixed or read back from the database on a separate connection. The
 * database is shared by the whole suite, so rows that one test commits are there for the tests
 * after it, while the environment, data modules and master window are new for each test.
 */
#include "client/catalog/UAppManager.h"
#include "client/data/UFAppDM.h"
#include "client/reports/UReportList.h"
#include "client/shell/UAboutForm.h"
#include "client/shell/UMasterForm.h"
#include "client/shell/UReportUnitDlg.h"
#include "client/shell/USystemDM.h"
#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/MemoryDataSet.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/expr/Value.h"
#include "platform/grid/DBGrid.h"
#include "platform/report/Engine.h"
#include "platform/report/Error.h"
#include "platform/report/PreviewWindow.h"
#include "platform/report/Template.h"
#include "platform/ui/Script.h"
#include "platform/widgets/MoneyString.h"
#include "tests/client/data/ClientEnv.h"
#include "tests/client/reports/StandInWindows.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QToolBar>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;
using vorta::expr::Value;
using vorta::test::ClientEnv;
using vorta::test::DataModules;
using vorta::test::TestDatabase;
using vorta::ui::Script;

namespace {

// A window of a class no report belongs to.
class TNoReportsWindow : public TSlaveForm
{
    Q_OBJECT
public:
    using TSlaveForm::TSlaveForm;
};

// The rows of the "Печать" dialog's grid.
QStringList GridTexts(TReportUnitDlg& dialog)
{
    QStringList texts;
    auto* model = dialog.ReportGrid->model();
    // The field's index in ReportForUnit is used as the model's column, so the result is right
    // only while the grid's model keeps the field order of that data set.
    const int column = FAppDM->ReportForUnit->fieldIndex(u"TEXT"_s);
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->index(row, column).data().toString();
    return texts;
}

// Holds one demo database for the suite and a fresh client for each test. Since committed rows
// stay, a test that adds reports should use a window class of its own, as TFailingWindow does, or
// it changes the lists and counts other tests check.
class ReportsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The application object comes first, before the database and before the windows and
        // modules that each test creates.
        vorta::test::clientApp();
        database = new TestDatabase(TestDatabase::Content::Demo);
    }
    static void TearDownTestSuite() { delete database; }

    void SetUp() override
    {
        TMasterForm::RegisterUnit<TAppManager>(u"MasterP1"_s, 0);
        TAppManager::RegisterRecordPages();
        TMasterForm::RegisterDocument<standin::TFormDealerShip04>(4);
        env = std::make_unique<ClientEnv>();
        env->writeConnection(database->connectionString(), database->params());
        modules = std::make_unique<DataModules>(*env);
        master = std::make_unique<TMasterForm>();
        // A fatal failure in SetUp keeps the test body from running, so no test works on modules
        // without a connection. TearDown still runs.
        ASSERT_TRUE(FAppDM->IBConnect());
    }
    void TearDown() override
    {
        // Windows go first, then the modules they work with, then the environment the modules were
        // built on.
        master.reset();
        modules.reset();
        env.reset();
    }

    // Runs "Печать" with the dialog handled by the body.
    void Print(const std::function<void(TReportUnitDlg&)>& body)
    {
        // The action's enabled state is brought up to date for the window shown now. Triggering a
        // disabled QAction does nothing, so with a stale state the callback would not run at all.
        SystemDM->SystemActionsUpdate();
        ASSERT_TRUE(SystemDM->Print->isEnabled());
        Script script;
        // Counts how often the dialog came up. Checks inside the callback prove nothing if it
        // never runs, so the count must be exactly 1. Each callback passed here ends with
        // dialog.reject(), which closes the dialog and lets trigger() return.
        int shown = 0;
        script.onDialog(u"ReportUnitDlg"_s, [&](QDialog& d) {
            ++shown;
            body(static_cast<TReportUnitDlg&>(d));
        });
        SystemDM->Print->trigger();
        EXPECT_EQ(shown, 1);
        EXPECT_TRUE(script.messages().isEmpty()) << script.texts().join(u'|').toStdString();
        // The set is open while the dialog is up and must be closed once the action has returned.
        EXPECT_FALSE(FAppDM->ReportForUnit->isOpen());
    }

    // The first page's text of each preview shown while the body runs; the script records
    // the messages (a script of its own for each run, as its handler keeps the list).
    static QStringList Previews(Script& script, const std::function<void()>& body)
    {
        // Gets one entry per preview window, so its size is the number of previews shown, and an
        // empty list means that none was opened. The handler holds this list by reference, which
        // is why a script must not be used for another action after this returns.
        QStringList pages;
        script.clear();
        // A report that asks for its parameters gets their defaults.
        script.acceptDialog(u"ParameterDialog"_s);
        script.onDialog(u"PreviewWindow"_s, [&](QDialog& d) {
            // Page numbers count from 0. Only this page is kept, so a text that falls on a later
            // page is not found by the callers' checks.
            pages << static_cast<vorta::report::PreviewWindow&>(d).report().pageText(0);
        });
        body();
        return pages;
    }

    // A system report row of this class with these template bytes (null: no template).
    static void AddSystemReport(const QString& unit, const QString& text, const QVariant& form)
    {
        // Writes through a connection of its own and commits, so that the client's connection can
        // read the row. The key comes from the table's generator and cannot clash with the demo
        // rows.
        auto db = database->connect();
        vorta::db::Transaction tr(*db);
        vorta::db::Query q(*db, tr);
        q.setSql(u"insert into SYSTEMREPORT (IDKEY, TEXT, UNITNAME, REPORTFORM) values "
                 "(gen_id(SYSTEMREPORTGEN, 1), ?TEXT, ?UNIT, ?FORM)"_s);
        q.setParam(u"TEXT"_s, text);
        q.setParam(u"UNIT"_s, unit);
        q.setParam(u"FORM"_s, form);
        q.exec();
        tr.commit();
    }

    static QVariant Scalar(const QString& sql)
    {
        // Each call opens a new connection and so reads what is committed at that moment. Without
        // a row the result is an invalid QVariant, which toInt() turns into 0 and toString() into
        // an empty string.
        auto db = database->connect();
        vorta::db::Transaction tr(*db);
        vorta::db::Query q(*db, tr);
        q.setSql(sql);
        q.exec();
        return q.next() ? q.value(0) : QVariant();
    }

    Value AppValue(QWidget* window, const QString& name)
    {
        // The callback stays installed after this returns, until another one replaces it, so the
        // window has to outlive any later question to SystemDM. A null window is a valid case and
        // stands for no window being shown.
        SystemDM->ShownWindow = [window] { return window; };
        Value result;
        // The call returns true even for a value name it does not know, which yields -1. False is
        // kept for a function name that is not handled at all.
        EXPECT_TRUE(SystemDM->IBReportUserFunction(u"GETAPPVALUE"_s, {Value(name)}, result));
        return result;
    }

    static TestDatabase* database;
    // Declared in the order of creation, so that implicit destruction would also run from the
    // window back to the environment.
    std::unique_ptr<ClientEnv> env;
    std::unique_ptr<DataModules> modules;
    std::unique_ptr<TMasterForm> master;
};

TestDatabase* ReportsTest::database = nullptr;

TEST_F(ReportsTest, TheReportListsHoldExactlyTheirRowsOnEveryOpening)
{
    auto* types = FAppDM->ReportTypes;
    auto* modulesList = FAppDM->ReportModuleList;
    // The second pass shows that opening again starts from the same rows. If an opening added its
    // rows to those already there, the counts would be 4 and 32 instead of 2 and 16.
    for (int pass = 0; pass < 2; ++pass) {
        types->open();
        modulesList->open();
        ASSERT_EQ(types->recordCount(), 2);
        EXPECT_EQ(types->value(u"TEXT"_s).toString(), u"Системные отчеты"_s);
        EXPECT_EQ(types->value(u"ImageIndex"_s).toInt(), 27);
        ASSERT_EQ(modulesList->recordCount(), 16);
        EXPECT_EQ(modulesList->currentRow(), 0);
        EXPECT_EQ(modulesList->value(u"ClassName"_s).toString(), u"TAppManager"_s);
        // This also prepares the next pass: the cursor is left on the last row, so the check for
        // row 0 after reopening shows that opening puts it back at the start.
        modulesList->last();
        EXPECT_EQ(modulesList->value(u"IDKey"_s).toInt(), 15);
        EXPECT_EQ(modulesList->value(u"TEXT"_s).toString(), u"Инвентаризация"_s);
        EXPECT_EQ(modulesList->value(u"ClassName"_s).toString(), u"TInventoryForm"_s);
        EXPECT_EQ(modulesList->fieldByName(u"TEXT"_s)->label(), u"Название модуля"_s);
        EXPECT_FALSE(modulesList->fieldByName(u"ClassName"_s)->isVisible());
        types->close();
        modulesList->close();
    }
}

TEST_F(ReportsTest, PrintOverTheListManagerPreviewsItsReportAndStaysOpen)
{
    // No module has been opened yet, so there is nothing to print for and the action must be off.
    SystemDM->SystemActionsUpdate();
    EXPECT_FALSE(SystemDM->Print->isEnabled());
    EXPECT_EQ(SystemDM->Print->shortcut(), QKeySequence(u"Ctrl+P"_s));
    master->OpenModule(u"MasterP1"_s, 0);
    auto* manager = qobject_cast<TAppManager*>(master->CurrentWindow());
    ASSERT_NE(manager, nullptr);
    // On the tool bar, right after "Удалить".
    const QList<QAction*> tools = manager->LentControls;
    const qsizetype del = tools.indexOf(manager->Delete);
    // indexOf gives -1 when the action is missing, and del + 1 would then point at the first tool.
    // The check stops the test before that comparison could mislead.
    ASSERT_GE(del, 0);
    EXPECT_EQ(tools.value(del + 1), SystemDM->Print);

    Print([&](TReportUnitDlg& dialog) {
        EXPECT_EQ(dialog.windowTitle(), u"Печать"_s);
        EXPECT_EQ(GridTexts(dialog), QStringList({u"Список подразделений"_s}));
        EXPECT_TRUE(dialog.OKBtn->isEnabled());
        EXPECT_EQ(dialog.OKBtn->text(), u"Печать"_s);
        EXPECT_EQ(dialog.CancelBtn->text(), u"Отмена"_s);
        EXPECT_FALSE(dialog.DiscriptionMemo->toPlainText().isEmpty());
        Script inner;
        // The preview opens while the print dialog is still being handled by the outer script, so
        // the click runs under a second script with its own handlers and message list.
        const QStringList pages = Previews(inner, [&] { dialog.OKBtn->click(); });
        ASSERT_EQ(pages.size(), 1);
        EXPECT_TRUE(pages[0].contains(u"Список подразделений"_s));
        EXPECT_TRUE(pages[0].contains(u"Центральный склад"_s));
        EXPECT_TRUE(pages[0].contains(TAboutForm::TitleLine()));
        // The dialog stays for the next report; the report set is still open.
        EXPECT_EQ(dialog.result(), 0);
        // Clicking the button must not accept the dialog, whose result stays 0, and must not close
        // the set the grid shows, or a second report could not be chosen.
        EXPECT_TRUE(FAppDM->ReportForUnit->isOpen());
        dialog.reject();
    });
}

TEST_F(ReportsTest, AWindowWithoutReportsGetsAnEmptyListAndNoPrint)
{
    TNoReportsWindow window;
    // The window is not opened in the master window; it is only named as the shown one. The action
    // is still enabled for it, and the missing reports show only inside the dialog.
    SystemDM->ShownWindow = [&window] { return &window; };
    Print([&](TReportUnitDlg& dialog) {
        EXPECT_TRUE(GridTexts(dialog).isEmpty());
        EXPECT_FALSE(dialog.OKBtn->isEnabled());
        // Calls the handler directly, because click() on a disabled button does nothing. The
        // handler itself has to cope with an empty list, and Print then checks that no message
        // came up.
        dialog.OKBtnClick();
        dialog.reject();
    });
}

TEST_F(ReportsTest, AFailingTemplateIsReportedOnceAndTheNextRunWorks)
{
    vorta::report::Template broken;
    // The template itself can be read; it fails only when its query runs, because the table does
    // not exist.
    broken.queries.append({u"Q"_s, u"select * from NO_SUCH_TABLE"_s, {}, {}});
    AddSystemReport(u"TFailingWindow"_s, u"1 Сломанный"_s, broken.toBytes());
    AddSystemReport(u"TFailingWindow"_s, u"2 Пустой"_s, QVariant());
    QFile depots(QStringLiteral(VORTA_SOURCE_DIR "/database/demo/reports/depots.frf"));
    ASSERT_TRUE(depots.open(QIODevice::ReadOnly));
    // The order of the three rows matters: the broken one runs first, the null one second and the
    // working one third, so each later run follows a failure or an empty report in the same
    // client.
    AddSystemReport(u"TFailingWindow"_s, u"3 Подразделения"_s, depots.readAll());

    auto* reports = FAppDM->ReportForUnit;
    // Fills the list directly instead of through the dialog. The parameter has to be set before
    // opening, as it selects the rows of this window class.
    reports->setParam(u"ClassName"_s, u"TFailingWindow"_s);
    reports->open();
    ASSERT_EQ(reports->recordCount(), 3);
    QStringList pages;
    {
        Script script;
        pages =
            Previews(script, [&] { SystemDM->RunReport(reports->fieldByName(u"REPORTFORM"_s)); });
        // The failure comes before any preview opens and produces a single message that carries
        // the server's text.
        EXPECT_TRUE(pages.isEmpty());
        ASSERT_EQ(script.messages().size(), 1);
        EXPECT_TRUE(script.messages()[0].text.startsWith(u"Ошибка! Сообщение сервера:\r"_s));
        EXPECT_TRUE(script.messages()[0].text.contains(u"NO_SUCH_TABLE"_s));
    }
    // A null template: an empty report and no message; then the next report runs as ever.
    for (const char16_t* expected : {u"", u"Центральный склад"}) {
        // The first pass moves from the broken row to the null one, the second to the depots
        // report. Each pass takes a new script, so its message list covers that run only.
        reports->next();
        Script script;
        pages =
            Previews(script, [&] { SystemDM->RunReport(reports->fieldByName(u"REPORTFORM"_s)); });
        ASSERT_EQ(pages.size(), 1) << script.texts().join(u'|').toStdString();
        EXPECT_TRUE(script.messages().isEmpty());
        if (*expected)
            EXPECT_TRUE(pages[0].contains(QString::fromUtf16(expected)));
        else
            EXPECT_TRUE(pages[0].trimmed().isEmpty());
    }
    reports->close();
}

TEST_F(ReportsTest, TheSaleInvoicePrintsTheDocumentOfEachWindow)
{
    // Only invoices with at least one line are taken, since the checks below need a first line and
    // a sum. The lambda's connection ends before any window opens.
    const QList<int> sales = [] {
        QList<int> keys;
        auto db = database->connect();
        vorta::db::Transaction tr(*db);
        vorta::db::Query q(*db, tr);
        q.setSql(u"select I.IDKEY from INVOICE04 I where exists (select 1 from DEALERSHIP04 L "
                 "where L.IDINVOICE04 = I.IDKEY) order by I.IDKEY"_s);
        q.exec();
        while (q.next())
            keys << q.value(0).toInt();
        return keys;
    }();
    // Without this, an empty list would let both loops run zero times and the test pass without
    // checking anything.
    ASSERT_GE(sales.size(), 1);
    const QDateTime date = QDateTime::currentDateTime();
    QStringList previews;
    for (int key : sales) {
        // The first member, 4, picks the window class registered in SetUp, and the second is the
        // document's key, which DocumentKey() must give back before anything is printed.
        master->OpenDocumentWindow({4, key, QString::number(key), date, {}});
        ASSERT_EQ(master->CurrentWindow()->DocumentKey(), key);
        Print([&](TReportUnitDlg& dialog) {
            EXPECT_EQ(GridTexts(dialog), QStringList({u"Накладная продажи"_s}));
            Script inner;
            previews << Previews(inner, [&] { dialog.OKBtn->click(); });
            EXPECT_TRUE(inner.messages().isEmpty()) << inner.texts().join(u'|').toStdString();
            dialog.reject();
        });
    }
    // The loop below pairs previews[i] with sales[i], which holds only if each document gave
    // exactly one preview.
    ASSERT_EQ(previews.size(), sales.size());
    for (qsizetype i = 0; i < sales.size(); ++i) {
        const QString key = QString::number(sales[i]);
        const QString page = previews[i];
        // The demo sales have no number of their own: the invoice shows the key then.
        QString number =
            Scalar(u"select IDNO from INVOICE04 where IDKEY = "_s + key).toString().trimmed();
        // A null or blank number is empty after trimming. For instance, an invoice with key 12 and
        // no number must print 12 after the number sign.
        if (number.isEmpty())
            number = key;
        EXPECT_TRUE(page.contains(u"Расходная накладная № "_s + number)) << page.toStdString();
        // Takes the text of the line with the lowest key and looks for it on the page, to show
        // that the lines belong to this invoice too, not just the heading.
        const QString line = Scalar(u"select first 1 C.TEXT from DEALERSHIP04 L join "
                                    "COMMODITYDETAILS C on C.IDKEY = L.IDCOMMODITYDETAILS "
                                    "where L.IDINVOICE04 = "_s +
                                    key + u" order by L.IDKEY"_s)
                                 .toString()
                                 .trimmed();
        EXPECT_TRUE(page.contains(line)) << line.toStdString();
        // Each line is rounded to two decimals before the sum, and the total must match that. Two
        // lines of 1.004 give 1.00 + 1.00 = 2.00, while rounding their sum of 2.008 would give
        // 2.01.
        const QVariant total = Scalar(u"select sum(cast(QUANTITY * PRICESALE as numeric(15,2))) "
                                      "from DEALERSHIP04 where IDINVOICE04 = "_s +
                                      key);
        const auto cents = vorta::db::Decimal::fromVariant(total, 4);
        // The conversion may yield no value, and the next statement dereferences it.
        ASSERT_TRUE(cents);
        const QString words = *vorta::widgets::MoneyString::toWords(
            cents->units(), vorta::widgets::MoneyString::Language::Ukrainian);
        EXPECT_TRUE(page.contains(u"Всего на сумму: "_s + words)) << page.toStdString();
    }
    // Two documents must give different pages, which would fail if the second print reused the
    // data of the first window. With a single sale there is nothing to compare.
    if (sales.size() > 1) {
        EXPECT_NE(previews[0], previews[1]);
    }
}

TEST_F(ReportsTest, GetAppValueReadsTheShownWindow)
{
    standin::TCatalogForm catalog;
    standin::TInventoryForm inventory;
    standin::TFormPayment payment;
    standin::TOrderList orders;
    standin::TOrderListRequest requests;
    standin::TFormInvoice04 saleList;
    const QDateTime now = QDateTime::currentDateTime();
    standin::TFormDealerShip04 sale(nullptr, {4, 70, {}, now, {}});
    standin::TFormDealerShip01 receipt(nullptr, {1, 71, {}, now, {}});
    standin::TFormOrderContent order(nullptr, {5, 72, {}, now, {}});
    standin::TFormOrderContentRequest request(nullptr, {6, 73, {}, now, {}});
    TNoReportsWindow other;
    // Belongs to the catalog window as its QObject parent, which deletes it. The name and the
    // parameter set below are how the catalog case gets EUR as its IDCURRENCY.
    auto* details = new vorta::db::DataSet(&catalog);
    details->setName(u"CommodityDetails"_s);
    details->setParam(u"IDCurrencyDlg"_s, u"EUR"_s);

    // Each window holds different keys, so a value taken from the wrong window shows up:
    // IDCOMMODITYL0 is 10 for the catalog but 21 for the inventory. For document windows the
    // expected IDKEY is the second member given to the constructor, such as 70 for the sale.
    const struct
    {
        QWidget* window;
        const char16_t* name;
        Value expected;
    } cases[] = {
        {&catalog, u"IDLEVEL", Value::integer(1)},
        {&catalog, u"IDCURRENCY", Value(u"EUR"_s)},
        {&catalog, u"IDCOMMODITYL0", Value::integer(10)},
        {&catalog, u"IDCOMMODITYL1", Value::integer(11)},
        {&catalog, u"IDCOMMODITYL2", Value::integer(12)},
        {&catalog, u"IDCOMMODITY", Value::integer(13)},
        {&inventory, u"IDINVENTORYLIST", Value::integer(20)},
        {&inventory, u"IDCOMMODITYL0", Value::integer(21)},
        {&inventory, u"IDCOMMODITYL1", Value::integer(22)},
        {&inventory, u"IDCOMMODITYL2", Value::integer(23)},
        {&inventory, u"IDCOMMODITY", Value::integer(24)},
        {&payment, u"IDCUSTOMERL1", Value::integer(30)},
        {&payment, u"IDCUSTOMER", Value::integer(31)},
        {&payment, u"IDORDERLIST", Value::integer(32)},
        {&orders, u"IDCUSTOMER", Value::integer(40)},
        {&orders, u"IDKEY", Value()}, // the current order's key is null
        {&requests, u"IDKEY", Value::integer(50)},
        {&saleList, u"IDKEY", Value::integer(60)},
        {&sale, u"IDKEY", Value::integer(70)},
        {&receipt, u"IDKEY", Value::integer(71)},
        {&order, u"IDKEY", Value::integer(72)},
        {&request, u"IDKEY", Value::integer(73)},
        {&sale, u"idKey", Value::integer(70)}, // names are case-insensitive
        {&catalog, u"idlevel", Value::integer(1)},
        // -1: a window that does not offer the name, an unknown name, no window.
        {&inventory, u"IDCURRENCY", Value::integer(-1)},
        {&sale, u"IDCUSTOMER", Value::integer(-1)},
        {&other, u"IDKEY", Value::integer(-1)},
        {&catalog, u"NOSUCHVALUE", Value::integer(-1)},
        {nullptr, u"IDKEY", Value::integer(-1)},
        // The title line, from any window or none.
        {&other, u"COPYRIGHT", Value(TAboutForm::TitleLine())},
        {nullptr, u"copyright", Value(TAboutForm::TitleLine())},
    };
    // Uses a non-fatal check, so one wrong case does not hide the others; the message gives the
    // value name and the window class to find it by.
    for (const auto& c : cases) {
        const QString name = QString::fromUtf16(c.name);
        EXPECT_EQ(AppValue(c.window, name), c.expected)
            << name.toStdString() << " "
            << (c.window ? c.window->metaObject()->className() : "none");
    }

    // The sale list gives its current row's key, following the cursor.
    saleList.List->append();
    saleList.List->setValue(u"IDKey"_s, 61);
    saleList.List->post();
    // The same window answered 60 above, so 61 can only come from the row just posted, on which
    // the cursor now stands.
    EXPECT_EQ(AppValue(&saleList, u"IDKEY"_s), Value::integer(61));
}

TEST_F(ReportsTest, TheFunctionsOfTheReports)
{
    Value result;
    ASSERT_TRUE(SystemDM->IBReportUserFunction(u"GETCURRENCYLIST"_s, {}, result));
    // Each currency code is followed by \r, the last one included, so the text ends with a
    // separator.
    EXPECT_EQ(result, Value(u"UAH\rUSD\rEUR\rRUR\r"_s));
    // The decimal is 123456 units with two decimal places, that is 1234.56: the whole part is
    // written in words and the 56 stays in digits.
    ASSERT_TRUE(SystemDM->IBReportUserFunction(u"GETAMOUNTBYWORDS"_s,
                                               {Value(vorta::db::Decimal(123456, 2))}, result));
    EXPECT_EQ(result, Value(u"Одна тисяча двісті тридцять чотири грн. 56 коп."_s));
    // The next calls pass the amount as a double and as a string, and both are accepted. A whole
    // amount such as 5 gets no part after the currency word.
    ASSERT_TRUE(SystemDM->IBReportUserFunction(u"GETAMOUNTBYWORDSRUS"_s, {Value(5.0)}, result));
    EXPECT_EQ(result, Value(u"Пять грн."_s));
    ASSERT_TRUE(SystemDM->IBReportUserFunction(u"GETAMOUNTBYWORDS"_s, {Value(u"5"_s)}, result));
    EXPECT_EQ(result, Value(u"П`ять грн."_s));
    // Not ours: declined, the result untouched.
    result = Value(u"x"_s);
    // The result is set to a marker beforehand, so a function that declines but still writes to it
    // would be noticed.
    EXPECT_FALSE(SystemDM->IBReportUserFunction(u"NOSUCH"_s, {}, result));
    EXPECT_EQ(result, Value(u"x"_s));
    // The list of descriptions is not one entry per answered name: four names are answered in
    // these tests, yet it holds three entries.
    EXPECT_EQ(SystemDM->ReportFunctions.size(), 3);
    EXPECT_EQ(SystemDM->ReportFunctions[0].Category, u"Параметры приложения"_s);
    EXPECT_EQ(SystemDM->ReportFunctions[0].Description,
              u"GetAppValue(<Value>)/Значение из текущего модуля"_s);

    // Bad input in a template: the message names the function, once, and the run ends.
    const struct
    {
        const char16_t* text;
        // A part of the message that must appear. The amount that is too large is recognised by
        // the range text, the other two by the function's name.
        const char16_t* expected;
    } bad[] = {
        {u"[GetAmountByWords('много')]", u"GETAMOUNTBYWORDS"},
        {u"[GetAmountByWordsRus(1000000000000)]", u"Сумма вне допустимого диапазона"},
        {u"[GetAppValue()]", u"GETAPPVALUE"},
    };
    for (const auto& c : bad) {
        // Builds the smallest template that evaluates the expression: one title band with one text
        // object.
        vorta::report::Template t;
        vorta::report::Band band;
        band.kind = vorta::report::Band::Kind::ReportTitle;
        vorta::report::ReportObject text;
        text.width = 1000;
        text.height = 50;
        text.text = QString::fromUtf16(c.text);
        band.objects.append(text);
        t.bands.append(band);
        // RunReport takes its template from a field, so a one-row set in memory stands in for a
        // stored report. The rows are given before opening, and the bytes are the only value.
        vorta::db::MemoryDataSet holder;
        holder.addDataField(u"REPORTFORM"_s, vorta::db::FieldType::Blob);
        holder.setInitialRows({{t.toBytes()}});
        holder.open();
        Script script;
        const QStringList pages =
            Previews(script, [&] { SystemDM->RunReport(holder.fieldByName(u"REPORTFORM"_s)); });
        // An error in a function ends the run, so no half-filled report may be previewed.
        EXPECT_TRUE(pages.isEmpty());
        ASSERT_EQ(script.messages().size(), 1) << QString::fromUtf16(c.text).toStdString();
        EXPECT_TRUE(script.messages()[0].text.contains(QString::fromUtf16(c.expected)))
            << script.messages()[0].text.toStdString();
    }
}

TEST_F(ReportsTest, EveryDemoTemplatePreparesOnTheDemoData)
{
    // The sale invoice and the order read the document of their window.
    const int sale = Scalar(u"select max(IDKEY) from INVOICE04"_s).toInt();
    const int order = Scalar(u"select max(IDKEY) from ORDERLIST"_s).toInt();
    // These windows are not opened in the master window; they only carry the document's kind and
    // key, which the templates ask for through the shown window.
    standin::TFormDealerShip04 saleWindow(nullptr, {4, sale, {}, {}, {}});
    standin::TFormOrderContent orderWindow(nullptr, {5, order, {}, {}, {}});
    const QDir dir(QStringLiteral(VORTA_SOURCE_DIR "/database/demo/reports"));
    const QStringList files = dir.entryList({u"*.frf"_s}, QDir::Files, QDir::Name);
    // Also keeps the loop from passing on an empty or wrong folder. A template added to the folder
    // has to be counted here.
    EXPECT_EQ(files.size(), 5);
    for (const QString& name : files) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const auto t = vorta::report::Template::fromBytes(file.readAll());
        // The file name decides which window is shown: names starting with "customer" get the
        // order, all others the sale. So depots.frf runs with the sale window. A new template that
        // reads another kind of document needs a branch here.
        QWidget* window = name.startsWith(u"customer"_s) ? static_cast<QWidget*>(&orderWindow)
                                                         : static_cast<QWidget*>(&saleWindow);
        SystemDM->ShownWindow = [window] { return window; };
        vorta::report::RunContext context = SystemDM->IBReport(nullptr);
        // No script stands by in this test to answer a parameter dialog, so both callbacks are
        // removed and the engine is called directly, without a preview.
        context.askParameters = nullptr;
        context.progress = nullptr;
        // A template that fails is recorded with its file name, and the loop goes on to the next
        // one instead of ending the test.
        try {
            const auto report = vorta::report::Engine::prepare(t, context);
            EXPECT_GE(report.pageCount(), 1) << name.toStdString();
            EXPECT_FALSE(report.pageText(0).trimmed().isEmpty()) << name.toStdString();
        } catch (const vorta::report::Error& e) {
            ADD_FAILURE() << name.toStdString() << ": " << e.message().toStdString();
        }
    }
    // And the database holds them where the windows and the report list look for them.
    EXPECT_EQ(Scalar(u"select count(*) from SYSTEMREPORT where REPORTFORM is not null and UNITNAME "
                     "in ('TAppManager', 'TFormDealerShip04', 'TFormOrderContent', "
                     "'TCatalogForm')"_s)
                  .toInt(),
              4);
    // Reports of the list window hang under a group and a subgroup, so the joins check the whole
    // path and not just the row. Together with the four system reports counted above, this makes
    // five stored templates, as many as there are files.
    EXPECT_EQ(Scalar(u"select count(*) from REPORT R join REPORTL2 S on S.IDKEY = R.IDREPORTL2 "
                     "join REPORTL1 G on G.IDKEY = S.IDREPORTL1 where G.TEXT = 'Продажи' and "
                     "S.TEXT = 'Аналитика' and R.TEXT = 'Остатки по подразделениям' and "
                     "R.REPORTFORM is not null"_s)
                  .toInt(),
              1);
}

TEST_F(ReportsTest, TheReportListPreviewsReportsAndKeepsItsSettings)
{
    // A subgroup without reports beside the demo's one.
    {
        // The block ends the connection before the list window is created, and the commit makes
        // the new subgroup visible to it.
        auto db = database->connect();
        vorta::db::Transaction tr(*db);
        vorta::db::Query q(*db, tr);
        // Selecting from the parent table supplies the group's key without knowing it in advance.
        q.setSql(u"insert into REPORTL2 (IDKEY, IDREPORTL1, TEXT) select gen_id(REPORTL2GEN, 1), "
                 "IDKEY, 'Пустая' from REPORTL1 where TEXT = 'Продажи'"_s);
        q.exec();
        tr.commit();
    }
    auto list = std::make_unique<TReportList>();
    auto* tree = list->ReportTree;
    auto* model = tree->model();
    ASSERT_GE(model->rowCount(), 1);
    const QModelIndex group = model->index(0, 0);
    tree->setCurrentIndex(group);
    // Events are run after each selection, so that work queued by the change is done before the
    // path and the actions are read.
    QApplication::processEvents();
    EXPECT_EQ(list->ReportPath->text(), u"Продажи"_s);
    // A double click on a group only opens it.
    {
        Script script;
        // The signal is emitted directly, without a mouse event. An empty page list shows that no
        // preview opened for a group.
        EXPECT_TRUE(Previews(script, [&] { tree->doubleClicked(group); }).isEmpty());
        EXPECT_TRUE(tree->isExpanded(group));
    }
    QApplication::processEvents();
    // One subgroup comes from the demo data and one from the insert above. The indexes 0 and 1
    // used next depend on both being there and on their order by name.
    ASSERT_EQ(model->rowCount(group), 2);
    // Subgroups by name: "Аналитика" holds the report, "Пустая" nothing.
    const QModelIndex analytics = model->index(0, 0, group);
    const QModelIndex empty = model->index(1, 0, group);
    tree->setCurrentIndex(empty);
    QApplication::processEvents();
    // The enabled state is recomputed by hand here, as the checks that follow read it at once.
    list->UpdateActions();
    EXPECT_FALSE(list->ShowReport->isEnabled());
    EXPECT_FALSE(list->PrintReport->isEnabled());
    EXPECT_EQ(list->ReportPath->text(), u"Продажи\\Пустая"_s);

    tree->setCurrentIndex(analytics);
    tree->expand(analytics);
    QApplication::processEvents();
    list->UpdateActions();
    // A subgroup is selected, not a report, and the action is on because this one contains a
    // report. For the empty subgroup it was off.
    EXPECT_TRUE(list->ShowReport->isEnabled());
    const QModelIndex report = model->index(0, 0, analytics);
    ASSERT_TRUE(report.isValid());
    tree->setCurrentIndex(report);
    QApplication::processEvents();
    // The path joins the texts of all three levels with a backslash, from the group down to the
    // report.
    EXPECT_EQ(list->ReportPath->text(), u"Продажи\\Аналитика\\Остатки по подразделениям"_s);
    EXPECT_FALSE(list->DiscriptionMemo->toPlainText().isEmpty());
    {
        Script script;
        const QStringList pages = Previews(script, [&] { tree->doubleClicked(report); });
        ASSERT_EQ(pages.size(), 1) << script.texts().join(u'|').toStdString();
        EXPECT_TRUE(pages[0].contains(u"Остатки по подразделениям"_s));
        EXPECT_TRUE(script.messages().isEmpty());
    }

    // The shortcuts and the memo's height come back in a new window.
    list->ShowReport->setShortcut(QKeySequence(Qt::Key_F9));
    // The first window has to be gone before the second is built. Assigning the new window
    // directly would construct it while the old one still exists, before anything the old one
    // stores on closing.
    list.reset();
    list = std::make_unique<TReportList>();
    EXPECT_EQ(list->ShowReport->shortcut(), QKeySequence(Qt::Key_F9));
    EXPECT_EQ(list->ShowReport->text(), u"Просмотр"_s);
    EXPECT_EQ(list->PrintReport->toolTip(), u"Печатать отчет"_s);
}

// The "Печать" dialog over the list manager and the previews it opens, as the user sees them:
// the whole screen where there is one (run under Xvfb), else the windows themselves.
TEST_F(ReportsTest, Screenshots)
{
    // Saving a pixmap does not create missing folders.
    QDir().mkpath(QStringLiteral(VORTA_SCREENSHOT_DIR));
    auto save = [](QWidget& top, const QString& name) {
        // Several rounds, because handling layout and paint events can queue further ones, and the
        // picture should show the settled window.
        for (int i = 0; i < 20; ++i)
            QApplication::processEvents();
        QScreen* screen = QGuiApplication::primaryScreen();
        // On xcb the whole screen is taken, so the dialog appears over the master window. On other
        // platforms only the given widget is drawn, and a separate dialog on top of it is not in
        // the picture.
        QPixmap shot = QGuiApplication::platformName() == u"xcb"_s && screen ? screen->grabWindow(0)
                                                                             : top.grab();
        EXPECT_FALSE(shot.isNull());
        shot.save(QStringLiteral(VORTA_SCREENSHOT_DIR "/") + name + u".png"_s);
    };
    master->resize(1366, 740);
    master->show();
    master->OpenModule(u"MasterP1"_s, 0);
    Print([&](TReportUnitDlg& dialog) {
        dialog.show();
        // Puts the two centres on the same point. With the master window at 0,0 and 1366 by 740 in
        // size, its centre is 682,369; a dialog of 400 by 300 has its own at 199,149 and so moves
        // to 483,220.
        dialog.move(master->geometry().center() - dialog.rect().center());
        save(*master, u"print-dialog"_s);
        Script inner;
        // The picture is taken inside the handler, since the preview is only known to be there
        // while the handler runs.
        inner.onDialog(u"PreviewWindow"_s, [&](QDialog& preview) {
            preview.resize(1100, 700);
            preview.show();
            save(preview, u"preview-depots"_s);
        });
        dialog.OKBtn->click();
        dialog.reject();
    });
    // The sale with the highest key is used, the same choice as in the template test above.
    const int sale = Scalar(u"select max(IDKEY) from INVOICE04"_s).toInt();
    master->OpenDocumentWindow({4, sale, QString::number(sale), QDateTime::currentDateTime(), {}});
    Print([&](TReportUnitDlg& dialog) {
        Script inner;
        inner.onDialog(u"PreviewWindow"_s, [&](QDialog& preview) {
            preview.resize(1100, 700);
            preview.show();
            save(preview, u"preview-sale-invoice"_s);
        });
        dialog.OKBtn->click();
        dialog.reject();
    });
}

} // namespace

#include "ReportsTest.moc"
