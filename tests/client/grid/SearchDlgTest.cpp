/*
 * Drives TSearchDlg, which looks for a text fragment in one chosen column and gives back the key
 * of the row that was picked. The suite stores six customers once, and SetUp gives each test new
 * data modules and a closed SearchSQL data set on their connection. makeDialog builds the dialog
 * over that data set, the test enters a fragment and searches, and foundKeys reads the outcome
 * from the data set itself. One test goes through TFAppDM::CallSearchDlg instead, which opens the
 * dialog and returns a value from the chosen row.
 */
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <QLabel>
#include <gtest/gtest.h>

#include "tests/platform/grid/GridTestMain.h"
#include "tests/support/TestDatabase.h"
#include "client/data/UFAppDM.h"
#include "client/shell/USearchDlg.h"
#include "client/shell/USystemDM.h"
#include "platform/grid/DBGrid.h"
#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Script.h"

using namespace Qt::StringLiterals;

namespace {

// Customers whose names differ in case, hold an apostrophe or a LIKE wildcard.
class SearchDlgTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        vorta::test::widgetApp();
        database = new vorta::test::TestDatabase(vorta::test::TestDatabase::Content::Schema);
        auto db = database->connect();
        vorta::db::Transaction tr(*db, {u"write"_s});
        vorta::db::Query q(*db, tr);
        q.setSql(u"insert into Customer (IDKey, Text, City) values (:K, :T, :C)"_s);
        // The fragment альфа occurs in two names and, for customer 3, only in the city, which
        // shows whether the chosen column is respected. The apostrophe, the percent sign and the
        // underscore each occur in a single name.
        const QList<std::tuple<int, QString, QString>> rows{
            {1, u"ООО АЛЬФА"_s, u"Киев"_s},         {2, u"Альфа-Трейд"_s, u"Львов"_s},
            {3, u"Бета"_s, u"Альфатаун"_s},         {4, u"Д'Артаньян и сыновья"_s, u"Одесса"_s},
            {5, u"Хлопок 100% натуральный"_s, u"Харьков"_s}, {6, u"Гамма_Плюс"_s, u"Днепр"_s},
        };
        for (const auto& [key, text, city] : rows) {
            q.setParam(u"K"_s, key);
            q.setParam(u"T"_s, text);
            q.setParam(u"C"_s, city);
            q.exec();
        }
        tr.commit();
    }
    static void TearDownTestSuite()
    {
        delete database;
        database = nullptr;
    }

    // The dialog runs inside the program's data modules, over their connection.
    void SetUp() override
    {
        systemDM = std::make_unique<TSystemDM>(nullptr, programDir.path());
        appDM = std::make_unique<TFAppDM>(nullptr, programDir.path());
        appDM->FIBAppDB->setDatabaseName(database->connectionString());
        appDM->FIBAppDB->setParams(database->params());
        appDM->FIBAppDB->open();
        searchSQL = std::make_unique<vorta::db::DataSet>();
        searchSQL->setName(u"SearchSQL"_s);
        searchSQL->setDatabase(appDM->FIBAppDB);
        searchSQL->setTransaction(appDM->TrRead);
    }
    // The data set uses the database and transaction of appDM, so it has to go first.
    void TearDown() override
    {
        searchSQL.reset();
        appDM.reset();
        systemDM.reset();
    }

    // Columns 0, 1 and 2 are name, city and address. The dialog gets a plain pointer to searchSQL,
    // which stays owned by the fixture and must outlive the dialog.
    std::unique_ptr<TSearchDlg> makeDialog(const QString& select = u"Select * from Customer"_s)
    {
        return std::make_unique<TSearchDlg>(
            u"Партнеры"_s, select,
            QList<TSearchColumn>{{u"Text"_s, u"Название"_s},
                                 {u"City"_s, u"Город"_s},
                                 {u"Adres"_s, u"Адрес"_s}},
            searchSQL.get());
    }

    // Lists the keys in row order. A closed data set and a search without matches both give an
    // empty list, so tests that need the difference check isOpen or the label as well.
    QList<int> foundKeys() const
    {
        QList<int> keys;
        if (!searchSQL->isOpen())
            return keys;
        const int key = searchSQL->fieldIndex(u"IDKEY"_s);
        for (int r = 0; r < searchSQL->recordCount(); ++r)
            keys << searchSQL->value(r, key).toInt();
        return keys;
    }

    static vorta::test::TestDatabase* database;
    QTemporaryDir programDir;
    std::unique_ptr<TSystemDM> systemDM;
    std::unique_ptr<TFAppDM> appDM;
    std::unique_ptr<vorta::db::DataSet> searchSQL;
};

vorta::test::TestDatabase* SearchDlgTest::database = nullptr;

TEST_F(SearchDlgTest, OpensWithTitleColumnsAndChoiceDisabled)
{
    vorta::ui::Script script;
    auto dlg = makeDialog();
    EXPECT_EQ(dlg->windowTitle(), u"Поиск [Партнеры]"_s);
    ASSERT_EQ(dlg->SearchField->count(), 3);
    EXPECT_EQ(dlg->SearchField->itemText(1), u"Город"_s);
    EXPECT_EQ(dlg->SearchField->currentIndex(), 0);
    EXPECT_EQ(dlg->SearchGrid->columnCount(), 3);
    EXPECT_EQ(dlg->SearchGrid->column(2).title, u"Адрес"_s);
    // The titles show before the first search, over no rows.
    for (int column = 0; column < 3; ++column) {
        const int section = dlg->SearchGrid->sectionOfColumn(column);
        ASSERT_GE(section, 0) << column;
        EXPECT_FALSE(dlg->SearchGrid->isColumnHidden(section)) << column;
    }
    EXPECT_EQ(dlg->SearchGrid->model()->rowCount(), 0);
    EXPECT_FALSE(dlg->SelectBtn->isEnabled());
    // The value before a row has been chosen.
    EXPECT_EQ(dlg->IDKey, QVariant(-1));
    // With no current row to choose, accept has to leave the result at Rejected.
    dlg->accept();
    EXPECT_EQ(dlg->result(), QDialog::Rejected) << "nothing found, nothing to choose";
    EXPECT_TRUE(script.messages().isEmpty()) << script.texts().join(u'\n').toStdString();
}

TEST_F(SearchDlgTest, FragmentsMatchCaseInsensitivelyAndLiterally)
{
    struct Case
    {
        int column;
        QString fragment;
        QList<int> keys; // in the order of the searched column
    };
    // Альфа-Трейд sorts before ООО АЛЬФА, hence 2, 1. Spaces around the fragment are dropped. The
    // percent sign and the underscore find only customers 5 and 6; taken as LIKE wildcards they
    // would match every name.
    const QList<Case> cases{
        {0, u"альфа"_s, {2, 1}},
        {0, u"  АЛЬФА  "_s, {2, 1}},
        {0, u"д'арт"_s, {4}},
        {0, u"0%"_s, {5}},
        {0, u"%"_s, {5}},
        {0, u"_"_s, {6}},
        {0, u"омега"_s, {}},
        {1, u"альфа"_s, {3}},
    };
    vorta::ui::Script script;
    for (const Case& c : cases) {
        // A new dialog for each case, so no label, marker or button state is carried over.
        auto dlg = makeDialog();
        dlg->SearchField->setCurrentIndex(c.column);
        dlg->FragmentEdit->setText(c.fragment);
        dlg->SearchExecute();
        EXPECT_EQ(foundKeys(), c.keys) << c.fragment.toStdString();
        EXPECT_EQ(dlg->SelectBtn->isEnabled(), !c.keys.isEmpty()) << c.fragment.toStdString();
        // An empty result says so instead of leaving a blank grid.
        EXPECT_EQ(dlg->ResultLabel->text(), c.keys.isEmpty()
                                                ? u"Ничего не найдено."_s
                                                : u"Найдено: %1"_s.arg(c.keys.size()))
            << c.fragment.toStdString();
        // The rows come sorted by the searched column, and its title has to show that. Without
        // matches the marker is not checked.
        if (!c.keys.isEmpty()) {
            const int column = dlg->SearchGrid->columnByField(c.column == 0 ? u"TEXT"_s : u"CITY"_s);
            EXPECT_EQ(dlg->SearchGrid->sortMarker(column), vorta::grid::SortMarker::Down);
        }
    }
    EXPECT_TRUE(script.messages().isEmpty()) << script.texts().join(u'\n').toStdString();
}

TEST_F(SearchDlgTest, BlankFragmentDoesNothing)
{
    auto dlg = makeDialog();
    dlg->FragmentEdit->setText(u"   "_s);
    dlg->SearchExecute();
    // Still the dialog's opening state: titles over no rows, nothing searched for.
    EXPECT_EQ(searchSQL->recordCount(), 0);
    // A search without matches would have written Ничего не найдено here, so an empty label shows
    // that no search ran.
    EXPECT_TRUE(dlg->ResultLabel->text().isEmpty());
    EXPECT_FALSE(dlg->SelectBtn->isEnabled());
}

TEST_F(SearchDlgTest, EnterInTheResultsChoosesTheCurrentRow)
{
    auto dlg = makeDialog();
    dlg->FragmentEdit->setText(u"альфа"_s);
    // Enter in the fragment field starts the search, while in the grid below it accepts the
    // current row.
    QTest::keyClick(dlg->FragmentEdit, Qt::Key_Return);
    ASSERT_EQ(foundKeys(), (QList<int>{2, 1}));
    // Row 1 is the second match, customer 1. Choosing it rather than the first shows that the
    // current row decides the key.
    dlg->SearchGrid->setCurrentIndex(
        dlg->SearchGrid->model()->index(1, dlg->SearchGrid->sectionOfColumn(0)));
    QTest::keyClick(dlg->SearchGrid, Qt::Key_Return);
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(dlg->IDKey.toInt(), 1);
    dlg.reset();
    EXPECT_FALSE(searchSQL->isOpen()) << "closed with the dialog";
}

TEST_F(SearchDlgTest, ServerErrorIsShownOnceAndTheDialogStaysUsable)
{
    vorta::ui::Script script;
    auto dlg = makeDialog(u"Select * from NoSuchTable"_s);
    // The first message comes while the dialog is being built, since it already runs the select to
    // show the titles over no rows.
    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_TRUE(script.messages().at(0).text.startsWith(u"Ошибка! Сообщение сервера:\r"_s));
    EXPECT_TRUE(script.messages().at(0).text.endsWith(u"SearchSQL"_s));
    EXPECT_EQ(script.messages().at(0).icon, vorta::ui::Icon::Error);
    dlg->FragmentEdit->setText(u"альфа"_s);
    dlg->SearchExecute();
    // The search fails too and adds exactly one more message.
    EXPECT_EQ(script.messages().size(), 2);
    EXPECT_FALSE(dlg->SelectBtn->isEnabled());
}

TEST_F(SearchDlgTest, CallSearchDlgReturnsTheResultColumnOrNull)
{
    // Hides the fixture's pointer of the same name, so the calls below read as calls on the
    // module.
    TFAppDM& appDM = *this->appDM;

    const QList<QPair<QString, QString>> columns{{u"Text"_s, u"Название"_s}};
    struct Case
    {
        QString fragment;
        bool choose;
        QVariant expected;
    };
    // Customer 3 is named Бета, and its city is the requested result. Declining the choice or
    // finding nothing must both give null and false.
    const QList<Case> cases{
        {u"бета"_s, true, QVariant(u"Альфатаун"_s)},
        {u"бета"_s, false, QVariant()},
        {u"омега"_s, true, QVariant()},
    };
    for (const Case& c : cases) {
        vorta::ui::Script script;
        script.onDialog(u"SearchDlg"_s, [&](QDialog& dialog) {
            auto& dlg = static_cast<TSearchDlg&>(dialog);
            dlg.FragmentEdit->setText(c.fragment);
            dlg.SearchExecute();
            if (c.choose)
                dlg.SelectBtn->click();
            // For омега the button is disabled and the click does nothing. The dialog would then
            // stay open and CallSearchDlg would not return, so it is rejected here.
            if (dlg.result() != QDialog::Accepted)
                dlg.reject();
        });
        // Starts with a value that no case expects, so a result left untouched is noticed.
        QVariant result = 123;
        const bool chosen = appDM.CallSearchDlg(u"Партнеры"_s, u"Select * from Customer"_s,
                                                result, u"City"_s, columns);
        EXPECT_EQ(chosen, c.expected.isValid()) << c.fragment.toStdString();
        EXPECT_EQ(result, c.expected) << c.fragment.toStdString();
        EXPECT_EQ(script.dialogs().size(), 1);
    }
    // CallSearchDlg searches through the module's own data set, not the fixture's searchSQL, and
    // must leave it closed.
    EXPECT_FALSE(appDM.SearchSQL->isOpen());
}

} // namespace

namespace {

TEST_F(SearchDlgTest, WithoutTheSystemModuleTheDialogStillSearches)
{
    // Removed before the dialog is built, so both construction and search run without it. The
    // second reset in TearDown then has nothing to do.
    systemDM.reset();
    vorta::ui::Script script;
    auto dlg = makeDialog();
    dlg->FragmentEdit->setText(u"гамма"_s);
    dlg->SearchExecute();
    EXPECT_EQ(foundKeys(), (QList<int>{6}));
    EXPECT_TRUE(script.messages().isEmpty());
}

} // namespace
