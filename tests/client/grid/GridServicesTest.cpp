/*
 * Runs the grid services of TSystemDM against a real DBGrid that shows Depot rows from a test
 * database. The suite creates the database once and fills it with four depots, while SetUp gives
 * each test new data modules, an open data set, a model over it and a grid over the model. A test
 * calls SetGridTitle or ConnectGridActions, gives the grid or a tree the focus where the command
 * works on the focused control, triggers the action and checks the grid, the data set or the
 * written file. Dialogs are answered through a Script that is set up before the action is
 * triggered, because the trigger returns only when the dialog is done.
 */
#include <QDir>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "tests/platform/grid/GridTestMain.h"
#include "tests/support/TestDatabase.h"
#include "client/data/UFAppDM.h"
#include "client/shell/UAppGridParamsDlg.h"
#include "client/shell/USlaveForm.h"
#include "client/shell/USystemDM.h"
#include "platform/settings/IniFile.h"
#include "platform/grid/DBGrid.h"
#include "platform/grid/DataSetModel.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"
#include "platform/db/DataSet.h"
#include "platform/db/MemoryDataSet.h"
#include "platform/db/Query.h"
#include "platform/settings/PropStorage.h"
#include "platform/tree/DBTreeView.h"
#include "platform/ui/Script.h"
#include "platform/widgets/LocateDialog.h"

using namespace Qt::StringLiterals;
using vorta::grid::DBGrid;
using vorta::grid::GridColumn;
using vorta::grid::SortMarker;

namespace {

// A module window whose activation hook counts its runs.
class CountingWindow : public TSlaveForm
{
public:
    void ActivateHook() override { ++hooks; }
    int hooks = 0;
};

// The system and application data modules over a database with a few depots and the
// options row naming the system currency.
class GridServicesTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Qt allows no widget without an application object, so this runs before SetUp creates the
        // first DBGrid.
        vorta::test::widgetApp();
        database = new vorta::test::TestDatabase(vorta::test::TestDatabase::Content::Schema);
        auto db = database->connect();
        vorta::db::Transaction tr(*db, {u"write"_s});
        vorta::db::Query q(*db, tr);
        q.setSql(u"insert into Depot (IDKey, Text) values (:K, :T)"_s);
        // Two names, each held by two depots, so a sort by name alone leaves ties that only a
        // second sort key can settle.
        const QList<QPair<int, QString>> rows{
            {1, u"Склад Б"_s}, {2, u"Склад А"_s}, {3, u"Склад Б"_s}, {4, u"Склад А"_s}};
        for (const auto& [key, text] : rows) {
            q.setParam(u"K"_s, key);
            q.setParam(u"T"_s, text);
            q.exec();
        }
        // The title test expects this currency in place of USD.
        q.setSql(u"update Options set IDCurrency = 'EUR'"_s);
        q.exec();
        // The tests read through the connection of TFAppDM, which sees these rows only once they
        // are committed.
        tr.commit();
    }
    static void TearDownTestSuite()
    {
        delete database;
        database = nullptr;
    }

    void SetUp() override
    {
        systemDM = std::make_unique<TSystemDM>(nullptr, programDir.path());
        appDM = std::make_unique<TFAppDM>(nullptr, programDir.path());
        appDM->FIBAppDB->setDatabaseName(database->connectionString());
        appDM->FIBAppDB->setParams(database->params());
        appDM->FIBAppDB->open();
        depots = std::make_unique<vorta::db::DataSet>();
        depots->setName(u"Depot"_s);
        depots->setDatabase(appDM->FIBAppDB);
        depots->setTransaction(appDM->TrRead);
        // The order by key makes 1, 2, 3, 4 the starting order that the sorting, search and
        // selection tests rely on.
        depots->setSelectSql(u"Select * from Depot order by IDKey"_s);
        depots->open();
        model = std::make_unique<vorta::grid::DataSetModel>(depots.get());
        grid = std::make_unique<DBGrid>();
        // Despite its name this is the key column. Its pick list holds two words that SetGridTitle
        // is expected to replace with two colour names.
        GridColumn color(u"IDKEY"_s, u"Ключ"_s);
        color.pickList = QStringList{u"Правый"_s, u"Левый"_s};
        // USD stands in the title twice, so a replacement that stops at the first occurrence is
        // noticed.
        grid->setColumns({GridColumn(u"TEXT"_s, u"Склад|Цена USD за USD"_s), color});
        grid->setModel(model.get());
    }

    // Returns the keys in the present row order of the data set. The tests see a sort through it,
    // since a title click reorders the data set itself and not just the grid's view.
    QList<int> keys() const
    {
        QList<int> result;
        for (int r = 0; r < depots->recordCount(); ++r)
            result << depots->value(r, depots->fieldIndex(u"IDKEY"_s)).toInt();
        return result;
    }

    // Keyboard focus needs a visible widget in the active window, hence the order of the calls.
    // The events are processed at the end so that the focus change has arrived before a test asks
    // for FocusedGrid.
    void focusGrid()
    {
        grid->show();
        QApplication::setActiveWindow(grid.get());
        grid->setFocus();
        QApplication::processEvents();
    }

    // Shared by the whole suite: a test that changes rows here has to put them back for the
    // others.
    static vorta::test::TestDatabase* database;
    // Members are destroyed from the last to the first: the grid goes before its model, the model
    // before the data set, and the data set before the module that owns its connection. The folder
    // is declared ahead of the modules that were given its path, so it is removed after them.
    QTemporaryDir programDir;
    std::unique_ptr<TSystemDM> systemDM;
    std::unique_ptr<TFAppDM> appDM;
    std::unique_ptr<vorta::db::DataSet> depots;
    std::unique_ptr<vorta::grid::DataSetModel> model;
    std::unique_ptr<DBGrid> grid;
};

vorta::test::TestDatabase* GridServicesTest::database = nullptr;

TEST_F(GridServicesTest, TitlesNameTheSystemCurrencyAndColourMarks)
{
    // Switched off first, so that the later check proves SetGridTitle turned it on.
    grid->setMultiSelect(false);
    systemDM->SetGridTitle({grid.get()});
    EXPECT_EQ(grid->column(0).title, u"Склад|Цена EUR за EUR"_s);
    EXPECT_EQ(grid->column(1).pickList, (QStringList{u"Красный"_s, u"Синий"_s}));
    EXPECT_TRUE(grid->multiSelect());
    EXPECT_TRUE(grid->multiSortMarking());
}

TEST_F(GridServicesTest, GridsOverOtherDataSetsAreSkipped)
{
    vorta::db::MemoryDataSet memory;
    memory.addDataField(u"TEXT"_s, vorta::db::FieldType::String, 20);
    memory.open();
    vorta::grid::DataSetModel memoryModel(&memory);
    DBGrid other;
    other.setColumns({GridColumn(u"TEXT"_s, u"USD"_s)});
    other.setModel(&memoryModel);
    // This grid's model stands on a MemoryDataSet instead of a db::DataSet, and its title has to
    // come back with USD in it.
    systemDM->SetGridTitle({&other});
    EXPECT_EQ(other.column(0).title, u"USD"_s);
}

TEST_F(GridServicesTest, TwoMarkedColumnsSortInMarkingOrderUntilARefresh)
{
    systemDM->SetGridTitle({grid.get()});
    ASSERT_EQ(keys(), (QList<int>{1, 2, 3, 4}));
    grid->titleClick(0);                       // name ascending
    grid->titleClick(1, Qt::ControlModifier);  // then key ascending
    grid->titleClick(1, Qt::ControlModifier);  // then key descending
    // By name, depots 2 and 4 come before 1 and 3. The descending key then orders each pair, which
    // gives 4, 2 and 3, 1.
    EXPECT_EQ(keys(), (QList<int>{4, 2, 3, 1}));

    depots->close();
    depots->open(); // the refresh helpers reopen: the server's order again
    EXPECT_EQ(keys(), (QList<int>{1, 2, 3, 4}));
    EXPECT_EQ(grid->sortKeys().size(), 2) << "the markers stay visible";
    // A second call on the same grid sorts the reopened rows by the markers it still carries, so
    // it has to follow a refresh.
    systemDM->SetGridTitle({grid.get()});
    EXPECT_EQ(keys(), (QList<int>{4, 2, 3, 1})) << "applied again";
}

TEST_F(GridServicesTest, TitleClicksOnAClosedDataSetChangeNoMarker)
{
    systemDM->SetGridTitle({grid.get()});
    depots->close();
    // There are no open rows to sort, so the click must not leave a marker that claims a sort.
    grid->titleClick(0);
    EXPECT_TRUE(grid->sortKeys().isEmpty());
}

TEST_F(GridServicesTest, CommandsFollowTheFocusedGrid)
{
    systemDM->ConnectGridActions();
    // The enabled and visible states are worked out in this call, so the test repeats it after
    // every change of focus, selection or setting before it looks at an action.
    systemDM->SystemActionsUpdate();
    EXPECT_FALSE(systemDM->GridSelectAll->isEnabled()) << "no grid has the focus";
    EXPECT_FALSE(systemDM->Find->isEnabled());
    EXPECT_TRUE(systemDM->TreeFont->isEnabled());

    focusGrid();
    ASSERT_EQ(systemDM->FocusedGrid(), grid.get());
    // Makes sure that the copy command is judged with no row selected.
    grid->clearSelection();
    systemDM->SystemActionsUpdate();
    EXPECT_TRUE(systemDM->GridSelectAll->isEnabled());
    EXPECT_FALSE(systemDM->GridCopy->isEnabled()) << "nothing selected";
    EXPECT_TRUE(systemDM->Find->isEnabled());
    EXPECT_TRUE(systemDM->SetColumnsVisible->isVisible());

    systemDM->GridSelectAll->trigger();
    EXPECT_EQ(grid->selectedRowNumbers().size(), 4);
    systemDM->SystemActionsUpdate();
    EXPECT_TRUE(systemDM->GridCopy->isEnabled());
    EXPECT_TRUE(systemDM->GridSaveSelection->isEnabled());

    // A stored value of 1 hides the column command at the next update.
    systemDM->SystemPropStorage->setStoredValue(u"IsSetColumn"_s, 1);
    systemDM->SystemActionsUpdate();
    EXPECT_FALSE(systemDM->SetColumnsVisible->isVisible());
}

TEST_F(GridServicesTest, SaveSelectionWritesTheChosenFormatWithItsExtension)
{
    systemDM->ConnectGridActions();
    focusGrid();
    // Row 1 counts from 0, so this is depot 2, one of the two named Склад А.
    grid->selectRow(1);
    systemDM->SystemActionsUpdate(); // as the idle update would
    ASSERT_TRUE(systemDM->GridSaveSelection->isEnabled());
    QTemporaryDir out;
    struct Case
    {
        QString name;
        int filter; // as the dialog counts, from 0
        QString written;
    };
    // Filter 4 stands for xls and filter 1 for csv. A matching extension is kept as typed, even in
    // capitals, while a different one stays and gets the chosen one added, as in list.txt.xls.
    const QList<Case> cases{
        {u"report"_s, 4, u"report.xls"_s},
        {u"report.XLS"_s, 4, u"report.XLS"_s},
        {u"list.txt"_s, 4, u"list.txt.xls"_s},
        {u"plain"_s, 1, u"plain.csv"_s},
    };
    for (const Case& c : cases) {
        // A new script for every case, so the message check covers this save alone.
        vorta::ui::Script script;
        script.answerFile(out.filePath(c.name), c.filter);
        systemDM->GridSaveSelection->trigger();
        EXPECT_TRUE(QFile::exists(out.filePath(c.written))) << c.written.toStdString();
        EXPECT_TRUE(script.messages().isEmpty());
    }
    QFile csv(out.filePath(u"plain.csv"_s));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(csv.readAll());
    EXPECT_TRUE(text.contains(u"Склад А"_s)) << "the selected row";
    EXPECT_FALSE(text.contains(u"Склад Б"_s)) << "only the selected row";
    // The Russian locale's list separator: a spreadsheet of that locale splits the columns,
    // and the key stays a number.
    QStringList lines = text.split(u"\r\n"_s, Qt::SkipEmptyParts);
    // One line of titles and one for the selected row.
    ASSERT_EQ(lines.size(), 2);
    const QStringList row = lines.at(1).split(u';');
    ASSERT_EQ(row.size(), 2) << lines.at(1).toStdString();
    EXPECT_EQ(row.at(0), u"Склад А"_s);
    bool number = false;
    // The conversion fails if the key was written with quotes or other characters around its
    // digits.
    row.at(1).toInt(&number);
    EXPECT_TRUE(number) << row.at(1).toStdString();

    // The next dialog starts in the folder and the format of the last save, kept per user.
    const QString section = u"Сохранить в файл"_s;
    EXPECT_EQ(systemDM->AppIniFile->value(section, u"Folder"_s), QDir(out.path()).absolutePath());
    // The last case saved plain.csv with filter 1. The default of -1 tells a missing entry from a
    // stored index.
    EXPECT_EQ(systemDM->AppIniFile->intValue(section, u"FilterIndex"_s, -1), 1);
}

TEST_F(GridServicesTest, RefreshAllAsksAndRunsTheWindowsHook)
{
    CountingWindow window;
    // Stands in for the program's lookup of the window on show, so the command finds the counting
    // window.
    systemDM->ShownWindow = [&] { return &window; };
    systemDM->ConnectGridActions();
    {
        // The inner block ends this script before the next one, with the opposite answer, is
        // created.
        vorta::ui::Script script;
        script.answer(vorta::ui::Button::No);
        systemDM->RefreshAllDataSet->trigger();
        ASSERT_EQ(script.messages().size(), 1);
        EXPECT_EQ(script.messages().at(0).text, u"Обновить данные?"_s);
        EXPECT_EQ(window.hooks, 0);
    }
    vorta::ui::Script script;
    script.answer(vorta::ui::Button::Yes);
    systemDM->RefreshAllDataSet->trigger();
    EXPECT_EQ(window.hooks, 1);
    // The lambda refers to the local window, which is gone before the fixture destroys systemDM.
    systemDM->ShownWindow = nullptr;
}

TEST_F(GridServicesTest, FindMovesTheDataSetToTheFirstMatch)
{
    systemDM->ConnectGridActions();
    focusGrid();
    vorta::ui::Script script;
    // The handler is registered under the dialog's name and runs when the dialog opens. The cast
    // inside relies on that name belonging to a LocateDialog.
    script.onDialog(u"LocateDialog"_s, [](QDialog& dialog) {
        auto& locate = static_cast<vorta::widgets::LocateDialog&>(dialog);
        EXPECT_EQ(locate.windowTitle(), u"Контекстный поиск"_s);
        locate.setField(u"TEXT"_s);
        // Lower case on purpose: it has to match the stored Склад А.
        locate.setValue(u"склад а"_s);
        locate.find();
    });
    systemDM->Find->trigger();
    // Depot 1 is Склад Б, so in key order the first match is depot 2, which must now be the
    // current record.
    EXPECT_EQ(depots->value(u"IDKEY"_s).toInt(), 2);
}

TEST_F(GridServicesTest, ColumnFontAndColourStartFromTheColumnAndCancelKeepsThem)
{
    systemDM->ConnectGridActions();
    focusGrid();
    // The font and colour commands work on the column of the current cell. The column number is
    // turned into a view section first, as the two need not be equal.
    grid->setCurrentIndex(model->index(0, grid->sectionOfColumn(0)));
    {
        vorta::ui::Script script;
        // After a cancelled dialog the column must still have no colour of its own, rather than a
        // default one.
        script.cancelFontOrColor();
        systemDM->GridColor->trigger();
        EXPECT_FALSE(grid->column(0).color.has_value());
    }
    vorta::ui::Script script;
    QFont font(u"DejaVu Serif"_s, 12);
    script.answerFont(font).answerColor(QColor(u"#ccffcc"_s));
    systemDM->GridFont->trigger();
    systemDM->GridColor->trigger();
    ASSERT_TRUE(grid->column(0).font.has_value());
    EXPECT_EQ(grid->column(0).font->family(), u"DejaVu Serif"_s);
    EXPECT_EQ(grid->column(0).color, QColor(u"#ccffcc"_s));
}

} // namespace

namespace {

TEST_F(GridServicesTest, GridParametersCommandEditsTheFocusedGrid)
{
    systemDM->ConnectGridActions();
    focusGrid();
    vorta::ui::Script script;
    script.onDialog(u"AppGridParamsDlg"_s, [](QDialog& dialog) {
        auto& dlg = static_cast<TAppGridParamsDlg&>(dialog);
        EXPECT_EQ(dlg.windowTitle(), u"Отобразить колонки"_s);
        // Item 1 is the key column, so only column 0 is left visible.
        dlg.ColumnsList->item(1)->setCheckState(Qt::Unchecked);
        dlg.FlatCheck->setChecked(true);
        dlg.SaveBtn->click();
    });
    systemDM->SetColumnsVisible->trigger();
    EXPECT_EQ(script.dialogs().size(), 1);
    EXPECT_EQ(grid->visibleColumns(), (QList<int>{0}));
    EXPECT_TRUE(grid->isFlat());
}

TEST_F(GridServicesTest, TreeFontAndColourApplyToTheFocusedTree)
{
    systemDM->ConnectGridActions();
    vorta::tree::DBTreeView tree;
    tree.setLevels({{depots.get(), vorta::tree::LabelTemplate(u"TEXT"_s), 46}});
    tree.show();
    QApplication::setActiveWindow(&tree);
    tree.setFocus();
    QApplication::processEvents();
    ASSERT_EQ(systemDM->FocusedTree(), &tree);
    systemDM->SystemActionsUpdate();
    EXPECT_TRUE(systemDM->Find->isEnabled());
    // With the focus on a tree the search stays available, but the grid's own commands do not.
    EXPECT_FALSE(systemDM->GridFont->isEnabled());

    vorta::ui::Script script;
    script.answerFont(QFont(u"DejaVu Sans Mono"_s, 14)).answerColor(QColor(u"#ffffe0"_s));
    systemDM->TreeFont->trigger();
    systemDM->TreeColor->trigger();
    EXPECT_EQ(tree.font().family(), u"DejaVu Sans Mono"_s);
    EXPECT_EQ(tree.palette().color(QPalette::Base), QColor(u"#ffffe0"_s));
}

} // namespace

namespace {

TEST_F(GridServicesTest, TitlesKeepUsdWhenNoCurrencyIsSet)
{
    // Writes through a connection of its own and commits, so the data modules can see the new
    // value.
    auto setCurrency = [](const QVariant& currency) {
        auto db = database->connect();
        vorta::db::Transaction tr(*db, {u"write"_s});
        vorta::db::Query q(*db, tr);
        q.setSql(u"update Options set IDCurrency = :C"_s);
        q.setParam(u"C"_s, currency);
        q.exec();
        tr.commit();
    };
    setCurrency(QVariant());
    // The modules were opened while the currency was still EUR, so USD stays only if the currency
    // is read after that.
    systemDM->SetGridTitle({grid.get()});
    // The other tests share this row and expect EUR.
    setCurrency(u"EUR"_s);
    EXPECT_EQ(grid->column(0).title, u"Склад|Цена USD за USD"_s);
}

} // namespace
