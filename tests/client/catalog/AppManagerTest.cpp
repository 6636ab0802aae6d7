/*
 * Drives the list manager and its record dialog through their actions and buttons against a test
 * database, then checks the outcome with SQL on a separate connection. Each test gets new data
 * modules and a new window, while the database is created once per suite and keeps what earlier
 * tests wrote, so many tests first delete the rows that would disturb them. Dialogs are answered
 * by handlers registered with a script before the action that opens them, since the action returns
 * after the dialog has closed. Values the handlers collect are therefore checked after the
 * trigger.
 */
#include "client/catalog/UAppManager.h"
#include "client/catalog/UCustomerDiscountPage.h"
#include "client/catalog/USectionCategoryPage.h"
#include "client/data/UFAppDM.h"
#include "client/shell/UAppManagerDlg.h"
#include "client/shell/UMasterForm.h"
#include "client/shell/USystemDM.h"
#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "platform/db/MemoryDataSet.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/grid/DBGrid.h"
#include "platform/settings/IniFile.h"
#include "platform/settings/PropStorage.h"
#include "platform/tree/DBTreeView.h"
#include "platform/ui/Script.h"
#include "tests/platform/grid/GridTestMain.h"
#include "tests/support/TestDatabase.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QHeaderView>
#include <QMenu>
#include <QScreen>
#include <QSplitter>
#include <QToolBar>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Query results print as their text in failure messages.
void PrintTo(const QVariant& value, std::ostream* os)
{
    *os << value.toString().toStdString();
}

namespace {

// Runs one statement on a database of its own and returns the first column of each row.
QVariantList Select(const vorta::test::TestDatabase& database, const QString& sql)
{
    auto db = database.connect();
    // Read committed shows what other connections have committed by the time the statement runs,
    // and rec_version takes the last committed version of a row that someone else is changing
    // instead of waiting for it.
    vorta::db::Transaction tr(*db, {u"read"_s, u"read_committed"_s, u"rec_version"_s});
    vorta::db::Query q(*db, tr);
    q.setSql(sql);
    q.exec();
    // Values are kept as text, so the expectations are strings such as 0.00 and the scale of a
    // number is compared too.
    QVariantList values;
    while (q.next())
        values << q.value(0).toString();
    tr.commit();
    return values;
}

void Exec(const vorta::test::TestDatabase& database, const QStringList& statements)
{
    // The statements run in order in one transaction with a single commit at the end, so the rows
    // a test prepares become visible to the window together.
    auto db = database.connect();
    vorta::db::Transaction tr(*db, {u"write"_s});
    vorta::db::Query q(*db, tr);
    for (const QString& s : statements) {
        q.setSql(s);
        q.exec();
    }
    tr.commit();
}

// Fills the record dialog's line edits and presses a button, as a user would.
vorta::ui::Script::DialogHandler FillAndPress(QList<QPair<QString, QString>> values,
                                              bool save = true)
{
    // The handler runs later, inside the dialog, when the arguments of this call are gone, so both
    // are captured by value.
    return [values, save](QDialog& d) {
        auto& dlg = static_cast<TAppManagerDlg&>(d);
        for (const auto& [field, text] : values) {
            // The cast gives null for an editor that is not a line edit. Dates and check boxes are
            // therefore set by the tests themselves before they call this handler.
            auto* edit = qobject_cast<QLineEdit*>(dlg.Editor(field));
            ASSERT_NE(edit, nullptr) << field.toStdString();
            edit->setText(text);
        }
        (save ? dlg.SaveBtn : dlg.CancelBtn)->click();
    };
}

// The list manager over a database with two commodity sections and their discount categories,
// opened the way the main window opens it.
class AppManagerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        vorta::test::widgetApp();
        TAppManager::RegisterRecordPages();
        database = new vorta::test::TestDatabase(vorta::test::TestDatabase::Content::Schema);
        // The keys 1, 2, 11, 12 and 21 are fixed because the tests name them in paths and expected
        // results. Both generators are then moved to 100, so keys handed out later start above
        // them and cannot collide.
        Exec(
            *database,
            {u"insert into CommodityL0 (IDKey, Text) values (1, 'Обои')"_s,
             u"insert into CommodityL0 (IDKey, Text) values (2, 'Краски')"_s,
             u"insert into DiscountCategory (IDKey, IDCommodityL0, Text) values (11, 1, 'Базовая')"_s,
             u"insert into DiscountCategory (IDKey, IDCommodityL0, Text) values (12, 1, 'Оптовая')"_s,
             u"insert into DiscountCategory (IDKey, IDCommodityL0, Text) values (21, 2, 'Краска')"_s,
             u"set generator DiscountCategoryGen to 100"_s,
             u"set generator CommodityL0Gen to 100"_s});
    }
    static void TearDownTestSuite()
    {
        // The suites derived from this fixture share the pointer and run this pair of functions
        // again for themselves, so it is cleared and not left pointing at the deleted database.
        delete database;
        database = nullptr;
    }

    void SetUp() override
    {
        // The modules and the open connection come before the window, because the window takes its
        // data sets' database and its settings file from them while it is being built.
        systemDM = std::make_unique<TSystemDM>(nullptr, programDir.path());
        appDM = std::make_unique<TFAppDM>(nullptr, programDir.path());
        appDM->FIBAppDB->setDatabaseName(database->connectionString());
        appDM->FIBAppDB->setParams(database->params());
        appDM->FIBAppDB->open();
        TAppManagerDlg::InstallRecordDialog(appDM.get());
        manager = std::make_unique<TAppManager>();
        manager->resize(700, 560);
        manager->show();
    }
    void TearDown() override
    {
        // The reverse of SetUp: the window uses the data sets and settings of the modules, so it
        // has to go first.
        manager.reset();
        appDM.reset();
        systemDM.reset();
    }

    // Selects the node with this label path ("Клиенты\Группа\Клиент"), expanding the way.
    void SelectPath(const QString& path)
    {
        // The tree first follows the records that earlier steps moved to (a new record).
        QApplication::processEvents();
        QAbstractItemModel* model = manager->AppManTree->model();
        QModelIndex parent;
        // A label is looked for just among the children of the node found in the step before, so
        // the same text elsewhere in the tree cannot match. Of two siblings with the same label
        // the last one is taken.
        for (const QString& label : path.split(u'\\')) {
            QModelIndex found;
            for (int r = 0; r < model->rowCount(parent); ++r) {
                const QModelIndex i = model->index(r, 0, parent);
                if (i.data().toString() == label)
                    found = i;
            }
            // Collected for the failure message, which then tells what the level really held.
            QStringList seen;
            for (int r = 0; r < model->rowCount(parent); ++r)
                seen << model->index(r, 0, parent).data().toString();
            ASSERT_TRUE(found.isValid())
                << label.toStdString() << " among " << seen.join(u", "_s).toStdString();
            // The node is made current before it is expanded, since a customer that is not current
            // refuses to expand, as one of the tests below checks.
            manager->AppManTree->setCurrentIndex(found);
            QApplication::processEvents();
            // Choosing a list rebuilds the tree: the node is found again as the current one.
            found = manager->AppManTree->currentIndex();
            manager->AppManTree->expand(found);
            parent = found;
        }
        // Brings the state of the actions up to date with the new node at once, as tests read it
        // or trigger the actions right after this call.
        manager->AppManagerActionsUpdate();
    }

    // Leaves the node of the path current and expanded, then reads its children in the order the
    // tree shows them.
    QStringList ChildLabels(const QString& path)
    {
        SelectPath(path);
        const QModelIndex node = manager->AppManTree->currentIndex();
        QStringList labels;
        for (int r = 0; r < manager->AppManTree->model()->rowCount(node); ++r)
            labels << node.model()->index(r, 0, node).data().toString();
        return labels;
    }

    // Static because a new fixture object is built for each test, while the database has to last
    // for the whole suite.
    static vorta::test::TestDatabase* database;
    // Belongs to the fixture object, so the data modules of each test start in an empty directory.
    QTemporaryDir programDir;
    std::unique_ptr<TSystemDM> systemDM;
    std::unique_ptr<TFAppDM> appDM;
    std::unique_ptr<TAppManager> manager;
};

vorta::test::TestDatabase* AppManagerTest::database = nullptr;

// A window works with the modules its context names, not with the run's: built against a
// context without a main window, it stays out of the main window that exists meanwhile.
TEST_F(AppManagerTest, AWindowBuiltAgainstItsOwnContextUsesThatContextsModules)
{
    // Created before the window under test: a window that looked for the run's main window instead
    // of reading its context would turn up in this one's list.
    TMasterForm master;
    // The last member is the main window. It is null on purpose, although a main window exists at
    // this moment.
    const TModuleContext own{appDM.get(), systemDM.get(), nullptr};
    TAppManager window(nullptr, own);
    EXPECT_EQ(window.Context().AppDM, appDM.get());
    EXPECT_EQ(window.Context().Master, nullptr);
    EXPECT_EQ(window.parentWidget(), nullptr);
    EXPECT_TRUE(master.Windows().isEmpty());
    EXPECT_EQ(window.Depot->database(), appDM->FIBAppDB);
    EXPECT_TRUE(window.Depot->isOpen());
    EXPECT_EQ(window.SlavePropStorage->iniFile(), systemDM->AppIniFile);

    // The factory of the registry hands the main window's context to the windows it creates.
    TMasterForm::RegisterUnit<TAppManager>(u"MasterP1"_s, 0);
    master.OpenModule(u"MasterP1"_s, 0);
    auto* opened = qobject_cast<TAppManager*>(master.CurrentWindow());
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->Context().Master, &master);
    EXPECT_EQ(opened->Context().System, systemDM.get());
    // The unit was registered through a static call and not on this main window, so the entry is
    // overwritten with an empty one here and not left for the tests that follow.
    TMasterForm::RegisterUnit(u"MasterP1"_s, 0, nullptr, {});
}

TEST_F(AppManagerTest, CreatesDepotGroupAndCustomerThroughTheRecordDialog)
{
    // Each step makes the parent the next one needs: the group has to be in the tree before it can
    // be selected, and the new customer takes its group from the selected node.
    vorta::ui::Script script;
    script.onDialog(u"AppManagerDlg"_s, FillAndPress({{u"TEXT"_s, u"Склад Юг"_s}}), 1);
    SelectPath(u"Подразделения (склады)"_s);
    manager->NewDepot->trigger();
    // Compares the whole table, so a second row written by the same dialog would fail the check as
    // well.
    EXPECT_EQ(Select(*database, u"select Text from Depot"_s), QVariantList{u"Склад Юг"_s});

    script.onDialog(u"AppManagerDlg"_s, FillAndPress({{u"TEXT"_s, u"Оптовики"_s}}), 1);
    SelectPath(u"Клиенты"_s);
    manager->NewCustomerL1->trigger();
    EXPECT_EQ(Select(*database, u"select Text from CustomerL1"_s), QVariantList{u"Оптовики"_s});

    SelectPath(u"Клиенты\\Оптовики"_s);
    QString caption;
    script.onDialog(
        u"AppManagerDlg"_s,
        [&caption](QDialog& d) {
            caption = d.windowTitle();
            // FillAndPress returns a handler, which is called at once with the same dialog. That
            // leaves room to read the title before the button closes the window.
            FillAndPress({{u"TEXT"_s, u"ООО Ромашка"_s}, {u"CITY"_s, u"Киев"_s}})(d);
        },
        1);
    manager->NewCustomer->trigger();
    EXPECT_EQ(caption, u"Новый"_s);
    // The join proves that the customer was put under the selected group. The limit was not filled
    // in and arrives as 0.00; a null there would have turned the whole joined text into null.
    EXPECT_EQ(Select(*database, u"select c.Text || '/' || c.City || '/' || l.Text || '/' || "
                                u"c.AmountLimit from Customer c join CustomerL1 l on "
                                u"l.IDKey = c.IDCustomerL1"_s),
              QVariantList{u"ООО Ромашка/Киев/Оптовики/0.00"_s});
    EXPECT_TRUE(script.problems().isEmpty()) << script.problems().join(u"; "_s).toStdString();
    // The new records are in the tree.
    EXPECT_EQ(ChildLabels(u"Клиенты\\Оптовики"_s), QStringList{u"ООО Ромашка"_s});
}

// A number field takes no letters as they are typed, and a value that still is no number (set
// some other way) is refused in Russian, naming the field, with the dialog kept open.
TEST_F(AppManagerTest, LettersInANumberFieldAreRefusedNamingTheField)
{
    // Customers are deleted before their groups, so no customer is left pointing at a group that
    // is gone.
    Exec(*database, {u"delete from Customer"_s, u"delete from CustomerL1"_s});
    vorta::ui::Script script;
    script.onDialog(u"AppManagerDlg"_s, FillAndPress({{u"TEXT"_s, u"Оптовики"_s}}), 1);
    SelectPath(u"Клиенты"_s);
    manager->NewCustomerL1->trigger();
    SelectPath(u"Клиенты\\Оптовики"_s);
    QString typed;
    bool stayedOpen = false;
    script.onDialog(
        u"AppManagerDlg"_s,
        [&](QDialog& d) {
            auto& dlg = static_cast<TAppManagerDlg&>(d);
            qobject_cast<QLineEdit*>(dlg.Editor(u"TEXT"_s))->setText(u"ООО Ромашка"_s);
            auto* limit = qobject_cast<QLineEdit*>(dlg.Editor(u"AmountLimit"_s));
            limit->clear();
            // Typed keys pass through the editor's own check one by one: of 1a2b,5x the letters a,
            // b and x are dropped and 12,5 remains. The word set with setText below gets past that
            // check, so the save has to catch it.
            QTest::keyClicks(limit, u"1a2b,5x"_s);
            typed = limit->text();
            limit->setText(u"много"_s);
            dlg.SaveBtn->click();
            // Read between the two clicks, because Cancel closes the dialog whatever Save did.
            stayedOpen = dlg.isVisible() && dlg.result() != QDialog::Accepted;
            dlg.CancelBtn->click();
        },
        1);
    manager->NewCustomer->trigger();
    EXPECT_EQ(typed, u"12,5"_s);
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(script.messages().size(), 1);
    // The message names the field by its label and not by its column. The currency in that label
    // follows the Options table, as the test of the labels shows with EUR.
    EXPECT_EQ(script.messages().at(0).text,
              u"Ошибка! Значение \"много\" не подходит для поля \"%1\"!"_s.arg(
                  u"Кредит доверия в USD"_s));
    EXPECT_EQ(Select(*database, u"select count(*) from Customer"_s), QVariantList{u"0"_s});
}

TEST_F(AppManagerTest, CustomerDiscountIsInsertedOnFirstEditThenUpdatedAndCancelWritesNothing)
{
    Exec(*database,
         {u"delete from Customer"_s, u"delete from CustomerL1"_s,
          u"insert into CustomerL1 (IDKey, Text) values (1, 'Розница')"_s,
          u"insert into Customer (IDKey, IDCustomerL1, Text) values (5, 1, 'Иванов')"_s});
    // The old window is destroyed before the new one is created, so that one list manager exists
    // at a time, and the new one reads the rows just written over another connection.
    manager.reset();
    manager = std::make_unique<TAppManager>();
    // The label has no number before the percent sign, because the customer has no discount stored
    // for this category. With 15 stored the same node reads "Базовая 15,00%".
    SelectPath(u"Клиенты\\Розница\\Иванов\\Обои\\Базовая %"_s);
    EXPECT_FALSE(manager->Delete->isEnabled());
    // Edit has to be available although there is no row yet, as it is the way to enter the first
    // discount.
    EXPECT_TRUE(manager->Edit->isEnabled());

    vorta::ui::Script script;
    // Cancel: the filled-in row is not written.
    script.onDialog(u"AppManagerDlg"_s, FillAndPress({{u"DISCOUNT"_s, u"3"_s}}, false), 1);
    manager->Edit->trigger();
    EXPECT_TRUE(Select(*database, u"select Discount from DiscountCustomer"_s).isEmpty());

    QString shown;
    // Starts at a value that is no page, so a handler that did not run shows up in the check
    // against 30.
    int page = -1;
    script.onDialog(
        u"AppManagerDlg"_s,
        [&](QDialog& d) {
            auto& dlg = static_cast<TAppManagerDlg&>(d);
            page = dlg.Page();
            shown = qobject_cast<QLineEdit*>(dlg.Editor(u"DISCOUNT"_s))->text();
            FillAndPress({{u"DISCOUNT"_s, u"5,5"_s}})(d);
        },
        1);
    manager->Edit->trigger();
    EXPECT_EQ(page, 30);
    // The editor starts from zero and not from the 3 typed into the cancelled dialog, so the
    // cancelled value did not linger in the data set either.
    EXPECT_EQ(shown, u"0,00"_s);
    // Customer 5, category 11 and the value typed as 5,5 with a decimal comma, which the database
    // returns as 5.50.
    EXPECT_EQ(Select(*database, u"select IDCustomer || '/' || IDDiscountCategory || '/' || "
                                u"Discount from DiscountCustomer"_s),
              QVariantList{u"5/11/5.50"_s});

    // The row exists now, so the same action has to update it. A second insert would either be
    // refused or show up as a second element in the result below.
    script.onDialog(u"AppManagerDlg"_s, FillAndPress({{u"DISCOUNT"_s, u"7"_s}}), 1);
    manager->Edit->trigger();
    EXPECT_EQ(Select(*database, u"select IDCustomer || '/' || IDDiscountCategory || '/' || "
                                u"Discount from DiscountCustomer"_s),
              QVariantList{u"5/11/7.00"_s});
    EXPECT_TRUE(script.messages().isEmpty()) << script.texts().join(u"; "_s).toStdString();
}

TEST_F(AppManagerTest, SecondRateForTheSamePairAndDayIsRefusedByTheServer)
{
    SelectPath(u"Курсы валют\\USD -> UAH"_s);
    vorta::ui::Script script;
    QString caption;
    QStringList pair;
    script.onDialog(
        u"AppManagerDlg"_s,
        [&](QDialog& d) {
            auto& dlg = static_cast<TAppManagerDlg&>(d);
            caption = dlg.windowTitle();
            // Both currencies come from the selected pair and are read-only, so the user fills in
            // the amount and cannot move the rate to a different pair by mistake.
            auto* from = qobject_cast<QLineEdit*>(dlg.Editor(u"IDCurrency1"_s));
            auto* to = qobject_cast<QLineEdit*>(dlg.Editor(u"IDCurrency2"_s));
            pair << from->text() << to->text();
            EXPECT_TRUE(from->isReadOnly() && to->isReadOnly());
            FillAndPress({{u"amount"_s, u"41,5"_s}})(d);
        },
        1);
    manager->NewExchange->trigger();
    EXPECT_EQ(caption, u"Новый"_s);
    EXPECT_EQ(pair, (QStringList{u"USD"_s, u"UAH"_s}));
    // The cast to two decimals fixes the text as 41.50 whatever the scale of the column is. The
    // date is compared on the server, so the check does not depend on how a date is written.
    EXPECT_EQ(
        Select(
            *database,
            u"select IDCurrency1 || IDCurrency2 || '/' || cast(Amount as "
            u"numeric(9,2)) || '/' || iif(IDDate = current_date, 'today', 'other') from Exchange"_s),
        QVariantList{u"USDUAH/41.50/today"_s});

    // The same pair and day again: the server refuses, the dialog stays open until cancelled.
    bool stayedOpen = false;
    script.onDialog(
        u"AppManagerDlg"_s,
        [&](QDialog& d) {
            auto& dlg = static_cast<TAppManagerDlg&>(d);
            qobject_cast<QLineEdit*>(dlg.Editor(u"amount"_s))->setText(u"42"_s);
            dlg.SaveBtn->click();
            // Captured before Cancel, which would close the dialog even if the refused save had
            // kept it open.
            stayedOpen = dlg.isVisible() && dlg.result() != QDialog::Accepted;
            dlg.CancelBtn->click();
        },
        1);
    manager->NewExchange->trigger();
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(script.messages().size(), 1);
    // The fixed beginning alone is compared, since what follows is the server's own text.
    EXPECT_TRUE(script.messages().at(0).text.startsWith(u"Ошибка! Сообщение сервера:\r"_s))
        << script.messages().at(0).text.toStdString();
    EXPECT_EQ(Select(*database, u"select count(*) from Exchange"_s), QVariantList{u"1"_s});
    // The database outlives this test, and the rate tests read the Exchange table as a whole, so
    // the rate is removed again.
    Exec(*database, {u"delete from Exchange"_s});
}

TEST_F(AppManagerTest, EditedRateMayMoveToAnotherDay)
{
    Exec(*database, {u"delete from Exchange"_s,
                     u"insert into Exchange (IDDate, IDCurrency1, IDCurrency2, Amount) values "
                     u"(current_date, 'EUR', 'USD', 1.1)"_s});
    SelectPath(u"Курсы валют\\EUR -> USD"_s);
    const QModelIndex pair = manager->AppManTree->currentIndex();
    // The rate is taken as the first child of its pair, so the test does not need to know how a
    // rate is labelled.
    manager->AppManTree->setCurrentIndex(manager->AppManTree->model()->index(0, 0, pair));
    // The node was selected without SelectPath, so the actions are refreshed here by hand before
    // Edit is checked.
    manager->AppManagerActionsUpdate();
    ASSERT_TRUE(manager->Edit->isEnabled());
    vorta::ui::Script script;
    script.onDialog(
        u"AppManagerDlg"_s,
        [](QDialog& d) {
            auto& dlg = static_cast<TAppManagerDlg&>(d);
            EXPECT_EQ(dlg.windowTitle(), u"Правка"_s);
            auto* date = qobject_cast<QDateEdit*>(dlg.Editor(u"iddate"_s));
            ASSERT_NE(date, nullptr);
            // The server accepts one rate per pair and day, so the date is part of what identifies
            // the row. The update has to find the row by its old date while it writes the new one;
            // an update that matched nothing would leave "other/1.10" in the table.
            date->setDate(QDate::currentDate().addDays(-1));
            FillAndPress({{u"amount"_s, u"1,2"_s}})(d);
        },
        1);
    manager->Edit->trigger();
    EXPECT_EQ(Select(*database, u"select iif(IDDate = current_date - 1, 'yesterday', 'other') || "
                                u"'/' || cast(Amount as numeric(9,2)) from Exchange"_s),
              QVariantList{u"yesterday/1.20"_s});
    EXPECT_TRUE(script.messages().isEmpty()) << script.texts().join(u"; "_s).toStdString();
    Exec(*database, {u"delete from Exchange"_s});
}

// A cancelled new rate leaves the user on the rate they were looking at.
TEST_F(AppManagerTest, CancelledNewRateKeepsTheCurrentRate)
{
    // The three amounts differ, so a jump to another rate after the cancel shows in the value
    // alone.
    Exec(*database, {u"delete from Exchange"_s,
                     u"insert into Exchange (IDDate, IDCurrency1, IDCurrency2, Amount) values "
                     u"(current_date, 'EUR', 'USD', 1.1)"_s,
                     u"insert into Exchange (IDDate, IDCurrency1, IDCurrency2, Amount) values "
                     u"(current_date - 10, 'EUR', 'USD', 1.3)"_s,
                     u"insert into Exchange (IDDate, IDCurrency1, IDCurrency2, Amount) values "
                     u"(current_date - 20, 'EUR', 'USD', 1.5)"_s});
    SelectPath(u"Курсы валют\\EUR -> USD"_s);
    // This plain index serves all three rounds, so it relies on the tree model not being rebuilt
    // when a dialog is cancelled.
    const QModelIndex pair = manager->AppManTree->currentIndex();
    // The first, middle and last rate each get a turn. A cancel that fell back to the first or the
    // last record would otherwise pass whenever the user happened to stand there.
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        manager->AppManTree->setCurrentIndex(manager->AppManTree->model()->index(row, 0, pair));
        // Moves still queued by the selection are finished before the values to compare with are
        // taken.
        QCoreApplication::processEvents();
        const QVariant before = manager->Exchange->value(u"Amount"_s);
        const QString label = manager->AppManTree->currentIndex().data().toString();
        vorta::ui::Script script;
        script.rejectDialog(u"AppManagerDlg"_s, 1);
        manager->NewExchange->trigger();
        QCoreApplication::processEvents();
        EXPECT_EQ(manager->Exchange->value(u"Amount"_s), before);
        EXPECT_EQ(manager->AppManTree->currentIndex().data().toString(), label);
        // The blank record added for the dialog must be gone from the tree too, which leaves the
        // three stored rates.
        EXPECT_EQ(manager->AppManTree->model()->rowCount(pair), 3);
    }
    EXPECT_EQ(Select(*database, u"select count(*) from Exchange"_s), QVariantList{u"3"_s});
    Exec(*database, {u"delete from Exchange"_s});
}

TEST_F(AppManagerTest, NewActionsAreShownPerList)
{
    // Any message is recorded, never left waiting for an answer.
    vorta::ui::Script quiet;
    Exec(*database, {u"delete from Customer"_s, u"delete from CustomerL1"_s,
                     u"insert into CustomerL1 (IDKey, Text) values (1, 'Розница')"_s});
    struct Case
    {
        QString path;
        QList<bool> shown; // depot, group, customer, discount category, supply category, rate
    };
    const QList<Case> cases{
        {u"Подразделения (склады)"_s, {true, false, false, false, false, false}},
        {u"Клиенты"_s, {false, true, true, false, false, false}},
        {u"Категории скидок"_s, {false, false, false, true, false, false}},
        {u"Категории сроков поставки"_s, {false, false, false, false, true, false}},
        {u"Курсы валют"_s, {false, false, false, false, false, true}},
    };
    for (const Case& c : cases) {
        SelectPath(c.path);
        // Listed in the order given beside the field of Case, so a failed comparison can be read
        // position by position. The customers' list is the one that offers two actions, for a
        // group and for a customer.
        const QList<bool> shown{
            manager->NewDepot->isVisible(),          manager->NewCustomerL1->isVisible(),
            manager->NewCustomer->isVisible(),       manager->NewDiscountCategory->isVisible(),
            manager->NewSupplyCategory->isVisible(), manager->NewExchange->isVisible()};
        EXPECT_EQ(shown, c.shown) << c.path.toStdString();
        // The top node of a list names the list and not a record, so there is nothing to edit on
        // it.
        EXPECT_FALSE(manager->Edit->isEnabled()) << "level 0 of " << c.path.toStdString();
        // The window's list number and the current record of the list of lists have to move
        // together.
        EXPECT_EQ(manager->CurrentList(), manager->ConstList->value(u"idkey"_s).toInt());
    }
    // The pair list holds all sixteen ordered pairs, self pairs included.
    const QStringList pairs = ChildLabels(u"Курсы валют"_s);
    // Four currencies, each paired with all four, give 4 x 4 = 16 nodes. The first two show that
    // the first currency is held while the second one changes.
    ASSERT_EQ(pairs.size(), 16);
    EXPECT_EQ(pairs.first(), u"UAH -> UAH"_s);
    EXPECT_EQ(pairs.at(1), u"UAH -> USD"_s);
    EXPECT_EQ(pairs.last(), u"RUR -> RUR"_s);
}

TEST_F(AppManagerTest, ChoosingTheCurrentListAgainKeepsItsDataSetsOpen)
{
    // Any message is recorded, never left waiting for an answer.
    vorta::ui::Script quiet;
    SelectPath(u"Категории сроков поставки"_s);
    int closes = 0;
    QObject::connect(manager->SupplyCategory, &vorta::db::AbstractDataSet::eventRaised,
                     manager.get(), [&closes](vorta::db::DataSetEvent e) {
                         closes += e == vorta::db::DataSetEvent::AfterClose;
                     });
    // List 3 is already current, and both ways of choosing it have to leave it alone. Closing and
    // reopening would end with an open data set as well, so the closes are counted.
    manager->SwitchList(3);
    manager->LocateListKind(3);
    EXPECT_EQ(closes, 0);
    EXPECT_TRUE(manager->SupplyCategory->isOpen());
    // A real change closes the data set of the old list exactly once. It also proves that the
    // counter works, so the zero above did not come from a connection that never fired.
    manager->LocateListKind(0);
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(manager->SupplyCategory->isOpen());
    EXPECT_TRUE(manager->Depot->isOpen());
}

TEST_F(AppManagerTest, ExpandingACustomerThatIsNotSelectedDoesNothing)
{
    // Any message is recorded, never left waiting for an answer.
    vorta::ui::Script quiet;
    // Just the customer that is not selected at first has a discount, 15 in category 11, so the
    // labels at the end tell whose discounts the tree is showing.
    Exec(*database,
         {u"delete from DiscountCustomer"_s, u"delete from Customer"_s, u"delete from CustomerL1"_s,
          u"insert into CustomerL1 (IDKey, Text) values (1, 'Розница')"_s,
          u"insert into Customer (IDKey, IDCustomerL1, Text) values (5, 1, 'Андреев')"_s,
          u"insert into Customer (IDKey, IDCustomerL1, Text) values (6, 1, 'Борисов')"_s,
          u"insert into DiscountCustomer values (6, 11, 15)"_s});
    manager.reset();
    manager = std::make_unique<TAppManager>();
    manager->resize(600, 600);
    manager->show();
    SelectPath(u"Клиенты\\Розница\\Андреев"_s);
    QTreeView* tree = manager->AppManTree;
    const QModelIndex group = tree->currentIndex().parent();
    const QModelIndex other = tree->model()->index(1, 0, group);
    ASSERT_EQ(other.data().toString(), u"Борисов"_s);
    // The rectangle is in viewport coordinates and the click goes to the viewport, so the row has
    // to be scrolled into view first.
    tree->scrollTo(other);
    // The rectangle begins where the item itself begins, with the branch mark in the indentation
    // to its left. Half an indentation back is the middle of the mark: with an indentation of 20
    // that is 10 pixels to the left.
    const QRect rect = tree->visualRect(other);
    // A click on the branch mark of the customer that is not selected.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      QPoint(rect.x() - tree->indentation() / 2, rect.center().y()));
    EXPECT_FALSE(tree->isExpanded(other));
    EXPECT_EQ(tree->currentIndex().data().toString(), u"Андреев"_s);

    // Selected first, the same customer expands and shows its own discounts.
    EXPECT_EQ(ChildLabels(u"Клиенты\\Розница\\Борисов\\Обои"_s),
              (QStringList{u"Базовая 15,00%"_s, u"Оптовая %"_s}));
}

TEST_F(AppManagerTest, SupplyCategoryDefaultsAndGridColour)
{
    SelectPath(u"Категории сроков поставки"_s);
    vorta::ui::Script script;
    script.onDialog(
        u"AppManagerDlg"_s,
        [](QDialog& d) {
            auto& dlg = static_cast<TAppManagerDlg&>(d);
            EXPECT_EQ(dlg.Page(), 8);
            // Set directly, because FillAndPress fills line edits and this editor is a check box.
            qobject_cast<QCheckBox*>(dlg.Editor(u"Style1"_s))->setChecked(true);
            FillAndPress({{u"TEXT"_s, u"Неделя"_s}})(d);
        },
        1);
    manager->NewSupplyCategory->trigger();
    // The name and the first style were set by hand, the rest are defaults: 100 is the three style
    // flags in a row with the first one on. The coalesce keeps a null in Style4 from turning the
    // whole joined text into null.
    EXPECT_EQ(Select(*database, u"select Text || '/' || Style1 || Style2 || Style3 || '/' || "
                                u"coalesce(Style4, -1) || '/' || Color from SupplyCategory"_s),
              QVariantList{u"Неделя/100/-1/16777215"_s});
}

TEST_F(AppManagerTest, StoresGridHeightAndShortcutsInItsSection)
{
    vorta::ui::Script quiet;
    // Gives the window a shortcut chosen by the test, so finding it again in another window shows
    // that it went through the settings.
    manager->Edit->setShortcut(QKeySequence(Qt::Key_F9));
    manager->SaveSlaveSettings();
    const QString section = u"Менеджер констант"_s;
    const QStringList keys = systemDM->AppIniFile->keys(section);
    // One grid height and eight shortcuts are expected. The names are compared without regard to
    // case, so their spelling in the file does not matter.
    for (const QString& key : {u"AppManGrid.Height"_s, u"Delete.ShortCut"_s, u"Edit.ShortCut"_s,
                               u"NewCustomer.ShortCut"_s, u"NewCustomerL1.ShortCut"_s,
                               u"NewDepot.ShortCut"_s, u"NewDiscountCategory.ShortCut"_s,
                               u"NewExchange.ShortCut"_s, u"NewSupplyCategory.ShortCut"_s})
        EXPECT_TRUE(keys.contains(key, Qt::CaseInsensitive)) << key.toStdString();
    // A new window takes the stored shortcut back.
    manager = std::make_unique<TAppManager>();
    // No main window is involved here, so the test makes the save and restore calls itself.
    manager->RestoreSlaveSettings();
    EXPECT_EQ(manager->Edit->shortcut(), QKeySequence(Qt::Key_F9));
    EXPECT_EQ(manager->HelpContext(), 350);
}

// The main window's exchange-rate command over an open list manager.
TEST_F(AppManagerTest, ExchangeCommandMovesTheOpenListManagerToTheRates)
{
    // Any message is recorded, never left waiting for an answer.
    vorta::ui::Script quiet;
    // The fixture's own window goes first, leaving the one opened by the main window as the single
    // list manager.
    manager.reset();
    TMasterForm::RegisterUnit<TAppManager>(u"MasterP1"_s, 0);
    auto master = std::make_unique<TMasterForm>();
    master->OpenModule(u"MasterP1"_s, 0);
    auto* window = qobject_cast<TAppManager*>(master->CurrentWindow());
    ASSERT_NE(window, nullptr);
    // A new window starts on list 0, so standing on list 4 afterwards is the work of the command.
    EXPECT_EQ(window->CurrentList(), 0);
    const QStringList before = master->WindowCaptions();
    master->ExchangeAction->trigger();
    // The same window and the same captions as before mean that the command reused the open list
    // manager and did not open a second one.
    EXPECT_EQ(master->CurrentWindow(), window);
    EXPECT_EQ(master->WindowCaptions(), before);
    EXPECT_TRUE(before.contains(u"Менеджер списков"_s)) << before.join(u","_s).toStdString();
    EXPECT_EQ(window->CurrentList(), 4);
    EXPECT_EQ(window->ManegerPath->text(), u"Курсы валют"_s);
    // Destroyed here together with the window it opened, while the data modules they use still
    // exist; TearDown releases those afterwards.
    master.reset();
}

// Record dialog pages on their own.
class AppManagerDlgTest : public AppManagerTest
{
};

TEST_F(AppManagerDlgTest, PagesCaptionsAndCurrencyInLabels)
{
    // Any message is recorded, never left waiting for an answer.
    vorta::ui::Script quiet;
    EXPECT_EQ(TAppManagerDlg::PageCaptions().size(), 32);
    // Changed before the dialog is created, because the label is read right after its
    // construction.
    Exec(*database, {u"update Options set IDCurrency = 'EUR'"_s});
    // The dialog edits the data set it is handed, so the test can give it one of its own with just
    // enough SQL to select and append.
    vorta::db::DataSet customer;
    customer.setName(u"CUSTOMER"_s);
    customer.setDatabase(appDM->FIBAppDB);
    customer.setTransaction(appDM->TrRead);
    customer.setSelectSql(u"select * from Customer"_s);
    customer.setInsertSql(u"insert into Customer (IDKey, Text) values (?IDKey, ?Text)"_s);
    customer.open();
    // The dialog is given a page number and the data set, so the title "Новый" comes from the
    // record being in insert state. An existing record opened with Edit is titled "Правка".
    customer.append();
    {
        // Page 6 is the customer page, as its tab text shows below. The inner block destroys the
        // dialog before the data set it works on is used again.
        TAppManagerDlg dlg(6, &customer);
        EXPECT_EQ(dlg.windowTitle(), u"Новый"_s);
        EXPECT_EQ(dlg.EditorLabel(u"AmountLimit"_s)->text(), u"Кредит доверия в EUR"_s);
        // Adds one for each visible tab. A record gets the page of its own table and the other
        // tabs stay hidden.
        int shown = 0;
        for (int i = 0; i < dlg.PageControl->count(); ++i)
            shown += dlg.PageControl->isTabVisible(i);
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(dlg.PageControl->tabText(dlg.PageControl->currentIndex()), u"Клиент"_s);
        dlg.CancelClick();
    }
    // Cancel has to take the appended record back as well, or the data set would be left in the
    // middle of an insert.
    EXPECT_FALSE(customer.isEditing());
    // The labels follow this setting and the database is shared by the suite, so it is put back to
    // null for the other tests.
    Exec(*database, {u"update Options set IDCurrency = null"_s});
}

TEST_F(AppManagerDlgTest, CustomerPageWritesDiscountsAfterTheCustomerAndCancelDropsThem)
{
    Exec(*database,
         {u"delete from DiscountCustomer"_s, u"delete from Customer"_s, u"delete from CustomerL1"_s,
          u"insert into CustomerL1 (IDKey, Text) values (1, 'Розница')"_s});
    SelectPath(u"Клиенты\\Розница"_s);
    vorta::ui::Script script;
    // Moves to the section in the tree's data set, then to the category under it.
    auto setDiscount = [](TAppManagerDlg& dlg, int section, const QString& category,
                          const QString& value) {
        ASSERT_TRUE(
            dlg.PageHooks<TCustomerDiscountPage>()->CommodityL0SQL->locate(u"IDKEY"_s, section));
        ASSERT_TRUE(
            dlg.PageHooks<TCustomerDiscountPage>()->DiscountCustomer->locate(u"TEXT"_s, category));
        dlg.PageHooks<TCustomerDiscountPage>()->DiscountEdit->setText(value);
        // Qt sends textEdited when the user types and not on setText, so the signal is raised by
        // hand for the page to treat the value as typed.
        emit dlg.PageHooks<TCustomerDiscountPage>()->DiscountEdit->textEdited(value);
        // Finishes the row in the page's data set. It is not final yet: the cancelled round below
        // has to lose it again.
        dlg.findChild<QToolButton*>(u"DiscountNavPost"_s)->click();
    };
    // The cancelled round comes first and enters the same values. Anything it left behind would
    // appear in the final query next to the rows of the saved round.
    for (bool save : {false, true}) {
        script.onDialog(
            u"AppManagerDlg"_s,
            [&](QDialog& d) {
                auto& dlg = static_cast<TAppManagerDlg&>(d);
                qobject_cast<QLineEdit*>(dlg.Editor(u"TEXT"_s))->setText(u"Петров"_s);
                // One discount goes into each of two sections, so a page that kept the edits of
                // the current section alone would lose the first of them.
                setDiscount(dlg, 1, u"Оптовая"_s, u"12"_s);
                setDiscount(dlg, 2, u"Краска"_s, u"4"_s);
                (save ? dlg.SaveBtn : dlg.CancelBtn)->click();
            },
            1);
        manager->NewCustomer->trigger();
    }
    // "12/12.00" is category 12 with a discount of 12, and "21/4.00" is category 21 with 4. The
    // join finds them by the customer's key, so the discounts entered before the customer was
    // saved did receive it.
    EXPECT_EQ(Select(*database, u"select c.Text || '/' || d.IDDiscountCategory || '/' || "
                                u"d.Discount from DiscountCustomer d join Customer c on c.IDKey = "
                                u"d.IDCustomer order by 1"_s),
              (QVariantList{u"Петров/12/12.00"_s, u"Петров/21/4.00"_s}));
    EXPECT_TRUE(script.messages().isEmpty()) << script.texts().join(u"; "_s).toStdString();
}

TEST_F(AppManagerDlgTest, CancelledSearchLeavesTheLookupAsItWas)
{
    // The second group gives the lookup something else to jump to, so a changed selection would be
    // noticed.
    Exec(*database,
         {u"delete from DiscountCustomer"_s, u"delete from Customer"_s, u"delete from CustomerL1"_s,
          u"insert into CustomerL1 (IDKey, Text) values (1, 'Розница')"_s,
          u"insert into CustomerL1 (IDKey, Text) values (2, 'Опт')"_s,
          u"insert into Customer (IDKey, IDCustomerL1, Text) values (5, 1, 'Иванов')"_s});
    manager.reset();
    manager = std::make_unique<TAppManager>();
    SelectPath(u"Клиенты\\Розница\\Иванов"_s);
    vorta::ui::Script script;
    // The search opens from inside the record dialog's handler, so the answers to both dialogs
    // have to be registered before Edit is triggered.
    script.rejectDialog(u"TSearchDlg"_s, 1);
    QString before, after;
    script.onDialog(
        u"AppManagerDlg"_s,
        [&](QDialog& d) {
            auto& dlg = static_cast<TAppManagerDlg&>(d);
            EXPECT_EQ(dlg.windowTitle(), u"Правка"_s);
            // The editor of a lookup field is a widget made of several parts, and the combo box is
            // found inside it.
            auto* combo = dlg.Editor(u"IDCUSTOMERL1"_s)->findChild<QComboBox*>();
            before = combo->currentText();
            dlg.SearchClick(u"IDCUSTOMERL1"_s);
            after = combo->currentText();
            dlg.CancelBtn->click();
        },
        1);
    manager->Edit->trigger();
    EXPECT_EQ(before, u"Розница"_s);
    EXPECT_EQ(after, before);
    EXPECT_EQ(Select(*database, u"select IDCustomerL1 from Customer"_s), QVariantList{u"1"_s});
}

TEST_F(AppManagerDlgTest, SectionCategoriesAreWrittenOnSaveOnlyAndGetTheNewSectionsKey)
{
    vorta::db::DataSet section;
    section.setName(u"COMMODITYL0"_s);
    section.setDatabase(appDM->FIBAppDB);
    section.setTransaction(appDM->TrRead);
    section.setUpdateTransaction(appDM->TrWrite);
    section.setSelectSql(u"select * from CommodityL0 order by IDKey"_s);
    section.setInsertSql(
        u"insert into CommodityL0 (IDKey, Text, IsDel) values (?IDKey, ?Text, 0)"_s);
    // The generator was moved to 100 in the suite's setup, so a new section cannot get the key of
    // section 1 or 2.
    section.setGenerator(u"COMMODITYL0GEN"_s);
    section.open();
    const QVariantList before = Select(*database, u"select count(*) from DiscountCategory"_s);
    vorta::ui::Script script;
    for (bool save : {false, true}) {
        section.append();
        // Each round has a name of its own, so the queries at the end can tell a leftover of the
        // cancelled round from the saved section.
        section.setValue(u"TEXT"_s, save ? u"Плитка"_s : u"Брошено"_s);
        TAppManagerDlg dlg(16, &section);
        ASSERT_NE(dlg.PageHooks<TSectionCategoryPage>()->DiscountCategory, nullptr);
        ASSERT_TRUE(dlg.PageHooks<TSectionCategoryPage>()->DiscountCategory->isOpen());
        for (const QString& text : {u"Керамика"_s, u"Гранит"_s}) {
            // The rows go in through the page's own insert and post buttons, with the name set on
            // the data set in between.
            dlg.findChild<QToolButton*>(u"CategoryNavInsert"_s)->click();
            dlg.PageHooks<TSectionCategoryPage>()->DiscountCategory->setValue(u"TEXT"_s, text);
            dlg.findChild<QToolButton*>(u"CategoryNavPost"_s)->click();
        }
        // Nothing reaches the database before the dialog is saved.
        EXPECT_EQ(Select(*database, u"select count(*) from DiscountCategory"_s), before);
        // The dialog is not run modally here, so its save and cancel methods are called straight
        // from the test.
        save ? dlg.SaveClick() : dlg.CancelClick();
    }
    // The join goes by the section's key, so both categories must have received it, although they
    // were entered while the section was still unsaved.
    EXPECT_EQ(Select(*database, u"select l.Text || '/' || c.Text from DiscountCategory c join "
                                u"CommodityL0 l on l.IDKey = c.IDCommodityL0 where l.Text in "
                                u"('Плитка', 'Брошено') order by c.Text"_s),
              (QVariantList{u"Плитка/Гранит"_s, u"Плитка/Керамика"_s}));
    EXPECT_EQ(Select(*database, u"select count(*) from CommodityL0 where Text = 'Брошено'"_s),
              QVariantList{u"0"_s});
    EXPECT_TRUE(script.messages().isEmpty()) << script.texts().join(u"; "_s).toStdString();
}

// A page's own write that the server refuses keeps the dialog open with the user's values;
// the corrected values then go in with a second save. Each table gets a rule of the test's own.
TEST_F(AppManagerDlgTest, RefusedDiscountsOrCategoriesKeepTheDialogOpenWithTheUsersValues)
{
    Exec(*database,
         {u"delete from DiscountCustomer"_s, u"delete from Customer"_s, u"delete from CustomerL1"_s,
          u"insert into CustomerL1 (IDKey, Text) values (1, 'Розница')"_s,
          u"create exception E_TEST_REFUSED 'Запись отклонена сервером'"_s});
    // A second call, so that the exception is committed before the triggers that name it are
    // created. The limits are picked for the values below: a discount of 80 is over 50 and 30 is
    // not.
    Exec(*database,
         {u"create trigger TEST_DISCOUNT_LIMIT for DiscountCustomer before insert or update as "
          u"begin if (new.Discount > 50) then exception E_TEST_REFUSED; end"_s,
          u"create trigger TEST_CATEGORY_NAME for DiscountCategory before insert or update as "
          u"begin if (new.Text = 'Запрещено') then exception E_TEST_REFUSED; end"_s});
    // Runs on each way out of the test, a failed ASSERT included, so the rules do not refuse rows
    // of later tests. The triggers are dropped before the exception, which the server keeps while
    // they still depend on it.
    auto dropRules = qScopeGuard([] {
        Exec(*database, {u"drop trigger TEST_DISCOUNT_LIMIT"_s,
                         u"drop trigger TEST_CATEGORY_NAME"_s, u"drop exception E_TEST_REFUSED"_s});
    });
    vorta::ui::Script script;
    // One Ok for each of the two refusals the test provokes, first on the discounts and then on
    // the categories.
    script.answer(vorta::ui::Button::Ok).answer(vorta::ui::Button::Ok);

    // The customer's discounts: 80 is refused, the customer itself is already saved.
    SelectPath(u"Клиенты\\Розница"_s);
    // Counts the runs of the handler: the correction has to happen in the same dialog and not in a
    // second one opened after the refusal.
    int opened = 0;
    script.onDialog(
        u"AppManagerDlg"_s,
        [&](QDialog& d) {
            ++opened;
            auto& dlg = static_cast<TAppManagerDlg&>(d);
            auto* page = dlg.PageHooks<TCustomerDiscountPage>();
            ASSERT_NE(page, nullptr);
            qobject_cast<QLineEdit*>(dlg.Editor(u"TEXT"_s))->setText(u"Сидоров"_s);
            ASSERT_TRUE(page->CommodityL0SQL->locate(u"IDKEY"_s, 1));
            ASSERT_TRUE(page->DiscountCustomer->locate(u"TEXT"_s, u"Оптовая"_s));
            page->DiscountEdit->setText(u"80"_s);
            emit page->DiscountEdit->textEdited(u"80"_s);
            dlg.findChild<QToolButton*>(u"DiscountNavPost"_s)->click();
            dlg.SaveBtn->click();
            // The result of a QDialog is Rejected until the dialog is accepted, so this value
            // right after Save means that the save did not go through.
            EXPECT_EQ(dlg.result(), QDialog::Rejected) << "the dialog stays open";
            // The customer is committed before its discounts are tried, so after the refusal it is
            // in the database while the discount table is still empty.
            EXPECT_EQ(Select(*database, u"select count(*) from Customer where Text = 'Сидоров'"_s),
                      QVariantList{u"1"_s});
            EXPECT_EQ(Select(*database, u"select count(*) from DiscountCustomer"_s),
                      QVariantList{u"0"_s});
            // The user's value is still there, on the category it was given to.
            ASSERT_TRUE(page->DiscountCustomer->locate(u"TEXT"_s, u"Оптовая"_s));
            EXPECT_EQ(page->DiscountCustomer->value(u"DISCOUNT"_s).toDouble(), 80.0);
            EXPECT_EQ(qobject_cast<QLineEdit*>(dlg.Editor(u"TEXT"_s))->text(), u"Сидоров"_s);
            // The corrected value goes to the category located above, which is still the current
            // record. The second save then starts from a customer that is already stored.
            page->DiscountEdit->setText(u"30"_s);
            emit page->DiscountEdit->textEdited(u"30"_s);
            dlg.findChild<QToolButton*>(u"DiscountNavPost"_s)->click();
            dlg.SaveBtn->click();
            EXPECT_EQ(dlg.result(), QDialog::Accepted);
        },
        1);
    manager->NewCustomer->trigger();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(Select(*database, u"select c.Text || '/' || d.IDDiscountCategory || '/' || "
                                u"d.Discount from DiscountCustomer d join Customer c on c.IDKey = "
                                u"d.IDCustomer"_s),
              QVariantList{u"Сидоров/12/30.00"_s});

    // The section's categories: the allowed one written before the refused one is not lost.
    vorta::db::DataSet section;
    section.setName(u"COMMODITYL0"_s);
    section.setDatabase(appDM->FIBAppDB);
    section.setTransaction(appDM->TrRead);
    section.setUpdateTransaction(appDM->TrWrite);
    section.setSelectSql(u"select * from CommodityL0 order by IDKey"_s);
    section.setInsertSql(
        u"insert into CommodityL0 (IDKey, Text, IsDel) values (?IDKey, ?Text, 0)"_s);
    // Given here in addition to the insert, because the dialog is saved twice and the section may
    // already be stored by the second time.
    section.setUpdateSql(u"update CommodityL0 set Text = ?Text where IDKey = ?OLD_IDKey"_s);
    section.setGenerator(u"COMMODITYL0GEN"_s);
    section.open();
    section.append();
    section.setValue(u"TEXT"_s, u"Камень"_s);
    {
        TAppManagerDlg dlg(16, &section);
        auto* page = dlg.PageHooks<TSectionCategoryPage>();
        ASSERT_NE(page, nullptr);
        // The trigger lets the first name through and refuses the second, so the failure comes
        // after a row that was fine by itself.
        for (const QString& text : {u"Мрамор"_s, u"Запрещено"_s}) {
            dlg.findChild<QToolButton*>(u"CategoryNavInsert"_s)->click();
            page->DiscountCategory->setValue(u"TEXT"_s, text);
            dlg.findChild<QToolButton*>(u"CategoryNavPost"_s)->click();
        }
        dlg.SaveClick();
        EXPECT_EQ(dlg.result(), QDialog::Rejected) << "the dialog stays open";
        // Both rows have to stay pending while none of them is in the database. If the good row
        // counted as written although it was undone with the refused one, the second save would
        // leave it out.
        EXPECT_TRUE(page->DiscountCategory->hasPendingUpdates());
        EXPECT_EQ(page->DiscountCategory->recordCount(), 2);
        EXPECT_EQ(Select(*database, u"select count(*) from DiscountCategory c join CommodityL0 l "
                                    u"on l.IDKey = c.IDCommodityL0 where l.Text = 'Камень'"_s),
                  QVariantList{u"0"_s});
        // The refused row is found and renamed in place, so the page still holds two rows and the
        // second save has exactly those to write.
        ASSERT_TRUE(page->DiscountCategory->locate(u"TEXT"_s, u"Запрещено"_s));
        page->DiscountCategory->edit();
        page->DiscountCategory->setValue(u"TEXT"_s, u"Гранит"_s);
        page->DiscountCategory->post();
        dlg.SaveClick();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    }
    EXPECT_EQ(Select(*database, u"select c.Text from DiscountCategory c join CommodityL0 l on "
                                u"l.IDKey = c.IDCommodityL0 where l.Text = 'Камень' order by 1"_s),
              (QVariantList{u"Гранит"_s, u"Мрамор"_s}));
    // One message for each refused save. The two second saves must not have added any.
    const QStringList texts = script.texts();
    ASSERT_EQ(texts.size(), 2);
    for (const QString& text : texts)
        EXPECT_TRUE(text.contains(u"Запись отклонена сервером"_s)) << text.toStdString();
}

} // namespace

// The list manager as an office user works it: what they set stays, what they need is at hand.
class AppManagerUseTest : public AppManagerTest
{
protected:
    // Finds a grid column by its field name without regard to case and gives -1 if the current
    // list has no such field. The number counts the grid's columns; sectionOfColumn turns it into
    // the header's position.
    int ColumnOf(const QString& field) const
    {
        for (int i = 0; i < manager->AppManGrid->columnCount(); ++i) {
            if (manager->AppManGrid->column(i).fieldName.compare(field, Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    }
    QStringList GridTexts() const
    {
        QStringList texts;
        QAbstractItemModel* model = manager->AppManGrid->model();
        // The model is addressed by section, so the column number is translated first. The rows
        // come in the order the grid currently has, which lets a sort be checked by comparing the
        // whole list.
        const int section = manager->AppManGrid->sectionOfColumn(ColumnOf(u"TEXT"_s));
        for (int r = 0; r < model->rowCount(); ++r)
            texts << model->index(r, section).data().toString();
        return texts;
    }
};

TEST_F(AppManagerUseTest, TheGridHeightSurvivesReopeningsInsideTheMainWindow)
{
    vorta::ui::Script quiet;
    manager.reset();
    TMasterForm::RegisterUnit<TAppManager>(u"MasterP1"_s, 0);
    auto master = std::make_unique<TMasterForm>();
    // A fixed size gives the splitter the same room in each round, so the heights can be compared.
    master->resize(1366, 768);
    master->show();
    QList<int> heights;
    // The first round sets the height and the other three just read what opening the window
    // brought back. Several rounds are needed to catch a height that drifts by a few pixels each
    // time.
    for (int round = 0; round < 4; ++round) {
        master->OpenModule(u"MasterP1"_s, 0);
        auto* window = qobject_cast<TAppManager*>(master->CurrentWindow());
        ASSERT_NE(window, nullptr);
        QApplication::processEvents();
        if (round == 0) {
            // The sum of both panes is kept: with 500 pixels in all, the tree gets 300 and the
            // grid 200.
            const int total = window->TreeSplitter->sizes().value(0)
                              + window->TreeSplitter->sizes().value(1);
            // Qt raises splitterMoved when a handle is dragged and not on setSizes, so the signal
            // is sent separately afterwards.
            window->TreeSplitter->setSizes({total - 200, 200});
            // As a drag of the handle reports it.
            emit window->TreeSplitter->splitterMoved(total - 200, 1);
            QApplication::processEvents();
        }
        heights << window->TreeSplitter->sizes().value(1);
        // Closing and opening go through the main window, and the test makes no save or restore
        // call of its own, so the height has to survive by the window's usual path.
        master->CloseUnitBtnClick();
    }
    // The first height may miss 200 by up to 10 pixels, since the layout has a say in it. The
    // later ones are compared with the first and must match it exactly.
    EXPECT_NEAR(heights.first(), 200, 10);
    for (int h : heights)
        EXPECT_EQ(h, heights.first()) << "grid heights over the reopenings";
    master.reset();
}

TEST_F(AppManagerUseTest, CreateOnTheToolBarAndTitleSortAndALayoutPerList)
{
    vorta::ui::Script quiet;
    // The depots are stored out of alphabetical order, so a grid that showed them by key would
    // already fail the first check of the rows.
    Exec(*database, {u"delete from Depot"_s,
                     u"insert into Depot (IDKey, Text) values (1, 'Бета')"_s,
                     u"insert into Depot (IDKey, Text) values (2, 'Альфа')"_s,
                     u"insert into Depot (IDKey, Text) values (3, 'Гамма')"_s,
                     u"delete from Customer"_s, u"delete from CustomerL1"_s,
                     u"insert into CustomerL1 (IDKey, Text) values (1, 'Розница')"_s,
                     u"insert into Customer (IDKey, IDCustomerL1, Text) values (5, 1, 'Иванов')"_s});
    manager = std::make_unique<TAppManager>();
    manager->resize(700, 560);
    manager->show();
    {
        // "Создать" is on the main tool bar while the list manager is current.
        TMasterForm::RegisterUnit<TAppManager>(u"MasterP1"_s, 0);
        auto master = std::make_unique<TMasterForm>();
        master->resize(1366, 768);
        master->show();
        master->OpenModule(u"MasterP1"_s, 0);
        auto* window = qobject_cast<TAppManager*>(master->CurrentWindow());
        ASSERT_NE(window, nullptr);
        QApplication::processEvents();
        EXPECT_TRUE(window->NewButton->isVisible());
        // The button is a member of the list manager, yet its parent is the main window's tool
        // bar, which is where the user finds it.
        EXPECT_EQ(window->NewButton->parentWidget(), master->MasterToolBar);
        EXPECT_TRUE(window->NewButton->menu()->actions().contains(window->NewDepot));
        master.reset();
    }
    SelectPath(u"Подразделения (склады)\\Альфа"_s);
    EXPECT_TRUE(manager->NewButton->isEnabled());

    // Two clicks on the title sort the rows, descending the second time.
    ASSERT_EQ(GridTexts(), QStringList({u"Альфа"_s, u"Бета"_s, u"Гамма"_s}));
    QHeaderView* header = manager->AppManGrid->horizontalHeader();
    const int section = manager->AppManGrid->sectionOfColumn(ColumnOf(u"TEXT"_s));
    // The point lies five pixels inside the left edge of the title and halfway down the header, in
    // the viewport's coordinates.
    const QPoint title(header->sectionViewportPosition(section) + 5, header->height() / 2);
    // The rows already stand in ascending order, so one click would look the same as none. The
    // reversed order after the second click proves that the title reacts.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, title);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, title);
    EXPECT_EQ(GridTexts(), QStringList({u"Гамма"_s, u"Бета"_s, u"Альфа"_s}));

    // A column hidden in the customers' grid stays hidden after another list and a new window.
    SelectPath(u"Клиенты\\Розница\\Иванов"_s);
    // ColumnOf gives -1 for a missing field, which must not be passed on as a column number.
    ASSERT_GE(ColumnOf(u"CITY"_s), 0);
    manager->AppManGrid->setColumnVisible(ColumnOf(u"CITY"_s), false);
    // Going to the depots and back makes the grid take on another list's columns in between, so
    // the hidden column has to be remembered for the customers' list itself.
    SelectPath(u"Подразделения (склады)\\Альфа"_s);
    SelectPath(u"Клиенты\\Розница\\Иванов"_s);
    EXPECT_FALSE(manager->AppManGrid->column(ColumnOf(u"CITY"_s)).visible);
    manager->SaveSlaveSettings();
    // With a new window in place of the old one, the layout can come from the stored settings
    // alone.
    manager = std::make_unique<TAppManager>();
    manager->RestoreSlaveSettings();
    manager->show();
    SelectPath(u"Клиенты\\Розница\\Иванов"_s);
    EXPECT_FALSE(manager->AppManGrid->column(ColumnOf(u"CITY"_s)).visible);
    // The name column has to be visible still, so the check above does not pass merely because all
    // columns were hidden.
    EXPECT_TRUE(manager->AppManGrid->column(ColumnOf(u"TEXT"_s)).visible);
}

TEST_F(AppManagerUseTest, ANamelessCustomerIsRefusedAndTheDialogFitsTheScreen)
{
    vorta::ui::Script script;
    // Answers the one message the refused save is expected to show.
    script.answer(vorta::ui::Button::Ok);
    Exec(*database, {u"delete from Customer"_s, u"delete from CustomerL1"_s,
                     u"insert into CustomerL1 (IDKey, Text) values (1, 'Розница')"_s});
    manager = std::make_unique<TAppManager>();
    manager->show();
    SelectPath(u"Клиенты\\Розница"_s);
    bool stayedOpen = false;
    QRect frame;
    script.onDialog(
        u"AppManagerDlg"_s,
        [&](QDialog& d) {
            auto& dlg = static_cast<TAppManagerDlg&>(d);
            // The frame geometry includes the title bar and borders, so the check below covers the
            // window as it stands on the screen. It is taken while the dialog is open, as the
            // dialog is out of reach afterwards.
            frame = dlg.frameGeometry();
            static_cast<QLineEdit*>(dlg.Editor(u"CITY"_s))->setText(u"Киев"_s);
            dlg.SaveBtn->click();
            stayedOpen = dlg.isVisible();
            // The name was left empty on purpose and the city filled in: the refusal must not cost
            // the user what was already entered.
            EXPECT_EQ(static_cast<QLineEdit*>(dlg.Editor(u"CITY"_s))->text(), u"Киев"_s);
            dlg.CancelBtn->click();
        },
        1);
    manager->NewCustomer->trigger();
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(script.messages().size(), 1);
    // The name of the field follows the opening quote, so the fixed beginning of the message is
    // compared.
    EXPECT_TRUE(script.messages().at(0).text.startsWith(u"Не заполнено поле \""_s))
        << script.messages().at(0).text.toStdString();
    EXPECT_TRUE(Select(*database, u"select Text from Customer"_s).isEmpty());
    // The customer's page, the longest of the list manager, stays within the screen.
    const QRect screen = QApplication::primaryScreen()->availableGeometry();
    // The available geometry leaves out space the desktop reserves, such as a task bar, so a
    // dialog that passes is not partly covered by it.
    EXPECT_LE(frame.height(), screen.height());
    EXPECT_LE(frame.width(), screen.width());
}
