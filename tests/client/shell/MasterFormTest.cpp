/*
 * Drives the main window, TMasterForm, from code: the tests register small window classes in its
 * module and document tables, act through its menus, launcher and methods, and check the current
 * window, captions, saved settings and the connection. Each test gets a fresh client environment,
 * then the data modules, then the main window, taken down in reverse order, while one test
 * database serves the whole suite. The tables are static and outlive the main window, so they are
 * cleared around each test. A Script object supplies the answers to message boxes and records
 * them. The last tests define window classes of their own for saved layouts and for the shared
 * dispatcher of command updates.
 */
#include "client/data/UFAppDM.h"
#include "client/shell/UActionDispatcher.h"
#include "client/shell/UHelpForm.h"
#include "client/shell/ULoginDlg.h"
#include "client/shell/UMasterForm.h"
#include "client/shell/UNetParams.h"
#include "client/shell/USlaveForm.h"
#include "client/shell/USystemDM.h"
#include "client/shell/UWellComeForm.h"
#include "platform/db/Database.h"
#include "platform/db/MemoryDataSet.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/grid/DBGrid.h"
#include "platform/grid/DataSetModel.h"
#include "platform/settings/IniFile.h"
#include "platform/settings/PropStorage.h"
#include "platform/tree/DBTreeView.h"
#include "platform/ui/Script.h"
#include "platform/widgets/OutlookBar.h"
#include "platform/widgets/StatusBar.h"
#include "platform/widgets/WelcomeIconList.h"
#include "platform/widgets/WindowButtonGroup.h"
#include "tests/client/data/ClientEnv.h"
#include "tests/client/shell/TestWindows.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPixmap>
#include <QScreen>
#include <QTextBrowser>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using vorta::test::ClientEnv;
using vorta::test::DataModules;
using vorta::test::TestDatabase;
using vorta::ui::Button;
using vorta::ui::Icon;

namespace {

// The message is compared whole, so this text must match the main window's letter for letter.
const QString kInDevelopment =
    u"Извините, модуль находиться в стадии разработки и не готов к использованию."_s;

// Clears the window classes and factories but keeps the rows themselves, so menus and the welcome
// list still show every module while none can open. Tests then register just the rows they need.
void resetRegistry()
{
    // The rows are changed through a reference into the shared static table; a copy here would
    // leave the earlier registrations in force.
    for (TUnits& row : TMasterForm::Units()) {
        row.FormClass = nullptr;
        row.Create = {};
    }
    // Kinds 1 to 6 are the document kinds that have a caption; a null class with an empty factory
    // undoes a registration.
    for (int kind = 1; kind <= 6; ++kind)
        TMasterForm::RegisterDocument(kind, nullptr, {});
}

// Holds the parts of a running client. A test may reset and rebuild the modules and the main
// window itself to imitate a restart of the program, as the settings tests do.
class MasterFormTest : public ::testing::Test
{
protected:
    // Made once for the suite, so rows a test commits are seen by the tests after it; a test that
    // writes to the database has to remove its rows itself.
    static void SetUpTestSuite() { database = new TestDatabase(); }
    static void TearDownTestSuite() { delete database; }

    // The order matters: the connection settings go into the environment before the data modules
    // are built on it, and the main window comes last because it works with those modules.
    void SetUp() override
    {
        resetRegistry();
        env = std::make_unique<ClientEnv>();
        env->writeConnection(database->connectionString(),
                             {u"user_name=SYSDBA"_s, u"lc_ctype=WIN1251"_s});
        modules = std::make_unique<DataModules>(*env);
        master = std::make_unique<TMasterForm>();
    }
    // Undoes SetUp backwards. A test that has already reset a pointer does no harm, since
    // resetting an empty unique_ptr does nothing. The tables are cleared last so that no factory
    // reaches the next test.
    void TearDown() override
    {
        master.reset();
        modules.reset();
        env.reset();
        resetRegistry();
    }
    // Gives null both when no window is current and when the current one is of another class. A
    // window of a derived class passes as its base, so current<TTestModule>() also accepts a
    // TTestModuleB.
    template <class T> T* current() const { return qobject_cast<T*>(master->CurrentWindow()); }
    int count() const { return int(master->Windows().size()); }

    static TestDatabase* database;
    // Declared in the order they are built, so implicit destruction would also take the main
    // window first and the environment last.
    std::unique_ptr<ClientEnv> env;
    std::unique_ptr<DataModules> modules;
    std::unique_ptr<TMasterForm> master;
};

TestDatabase* MasterFormTest::database = nullptr;

} // namespace

// The expected menu has six modules, a separator at position 6 and five more modules. A module
// after the separator therefore stands one position further down than its row in the table.
TEST_F(MasterFormTest, TheModulesMenuListsTheFirstTwoPagesWithOneSeparator)
{
    EXPECT_EQ(master->ModuleMenuCaptions(),
              QStringList({u"Менеджер списков"_s, u"Каталог товаров"_s, u"Документы"_s,
                           u"Клиенты и заказы"_s, u"Заказы на поставку"_s, u"Оплата заказов"_s,
                           u"-"_s, u"Прием товара"_s, u"Списание товара"_s, u"Перемещение товара"_s,
                           u"Продажа товара"_s, u"Инвентаризация"_s}));
    EXPECT_EQ(master->MasterOutlookBar->pageCount(), 3);
    EXPECT_EQ(master->MasterOutlookBar->itemCaption(2, 0), u"Подключение"_s);
    // Eleven of the sixteen rows are in the menu; the other five are reached by other ways, such
    // as the welcome list.
    EXPECT_EQ(TMasterForm::Units().size(), 16);
}

// Checks that three ways of numbering agree on one row: menu position, outlook page with item, and
// place in the welcome list. Only that row is registered, so a wrong conversion would open
// nothing.
TEST_F(MasterFormTest, MenuEntriesOutlookItemsAndTheWelcomeListReachTheSameRows)
{
    TMasterForm::RegisterUnit<TTestModule>(u"MasterP2"_s, 1);
    struct Case
    {
        QString listName;
        int item;
        int row;
    };
    // Page names are matched without regard to case. The first page has six items, rows 0 to 5, so
    // item 1 of the second page is row 6 + 1 = 7. The result is -1 when no class is registered,
    // even for MasterP1 item 1, which is a row of the table, and also for an unknown page.
    const Case rows[] = {{u"MasterP2"_s, 1, 7},
                         {u"masterp2"_s, 1, 7},
                         {u"MASTERP2"_s, 2, -1},
                         {u"MasterP1"_s, 1, -1},
                         {u"MasterP9"_s, 1, -1}};
    for (const Case& c : rows)
        EXPECT_EQ(master->FindModule(c.listName, c.item), c.row) << c.listName.toStdString();

    // Position 8 of "&Модули" is "Списание товара": the position less one separator.
    master->ModulesMenuClick(8);
    ASSERT_NE(current<TTestModule>(), nullptr);
    EXPECT_EQ(master->WindowCaptions(), QStringList({u"Списание товара"_s}));
    // Opening a module is what connects to the database; nothing before this line did.
    EXPECT_TRUE(FAppDM->FIBAppDB->isOpen());
    // Closed so that the next way in has to open a window anew; otherwise the old window would
    // satisfy the check by itself.
    master->CloseUnitBtnClick();

    // Page and item both count from 0, so this is the second item of the second page, row 7 again.
    master->MasterOutlookBar->activateItem(1, 1);
    EXPECT_NE(current<TTestModule>(), nullptr);
    master->CloseUnitBtnClick();

    master->ShowWellCome();
    auto* welcome = current<TWellComeForm>();
    ASSERT_NE(welcome, nullptr);
    ASSERT_EQ(welcome->ModuleList->count(), 16);
    EXPECT_EQ(welcome->ModuleList->item(7)->text(), u"Списание товара"_s);
    // The welcome list has no separator, so its position is the row number with no correction. The
    // welcome window stays open beside the module, which makes two windows.
    welcome->ModuleList->activateRow(7);
    EXPECT_NE(current<TTestModule>(), nullptr);
    EXPECT_EQ(count(), 2);
}

// Nothing is registered after SetUp, so both the launcher's way in and the menu's meet a row
// without a class. Each shows one message, hence the two queued answers.
TEST_F(MasterFormTest, AnItemWithoutAModuleRowShowsTheInDevelopmentMessage)
{
    vorta::ui::Script script;
    script.answer(Button::Ok).answer(Button::Ok);
    master->OpenModule(u"MasterP1"_s, 2);
    master->ModulesMenuClick(0);
    ASSERT_EQ(script.messages().size(), 2);
    EXPECT_EQ(script.messages()[0].text, kInDevelopment);
    EXPECT_EQ(script.messages()[0].icon, Icon::Information);
    EXPECT_EQ(count(), 0);
    // No module opened, so no connection either.
    EXPECT_FALSE(FAppDM->FIBAppDB->isOpen());
}

TEST_F(MasterFormTest, AModuleOpensOneWindowAndChoosingItAgainReactivatesIt)
{
    TMasterForm::RegisterUnit<TTestModule>(u"MasterP1"_s, 1);
    TMasterForm::RegisterUnit<TTestModuleB>(u"MasterP1"_s, 3);
    // The counter is static and keeps counting across tests, so only its growth is compared.
    const int before = TTestModule::created;
    master->OpenModule(u"MasterP1"_s, 1);
    auto* first = current<TTestModule>();
    ASSERT_NE(first, nullptr);
    // The window's hook runs on every choice of the module, not just at creation: 1 after opening,
    // 2 after the second choice, with the same window object.
    EXPECT_EQ(first->hooks, 1);
    master->OpenModule(u"MasterP1"_s, 1);
    EXPECT_EQ(current<TTestModule>(), first);
    EXPECT_EQ(first->hooks, 2);
    EXPECT_EQ(TTestModule::created - before, 1);
    EXPECT_EQ(count(), 1);

    // A window of a derived class counts as a window of its base class.
    master->CloseUnitBtnClick();
    master->OpenModule(u"MasterP1"_s, 3);
    auto* derived = current<TTestModuleB>();
    ASSERT_NE(derived, nullptr);
    master->OpenModule(u"MasterP1"_s, 1);
    EXPECT_EQ(master->CurrentWindow(), derived);
    EXPECT_EQ(count(), 1);
}

// The mark in the launcher follows the window that is current, not the item that was clicked.
TEST_F(MasterFormTest, TheLauncherMarksTheCurrentWindowsModuleAndNothingWithoutOne)
{
    TMasterForm::RegisterUnit<TTestModule>(u"MasterP1"_s, 1);
    TMasterForm::RegisterUnit<TTestModuleB>(u"MasterP1"_s, 3);
    TMasterForm::RegisterUnit<TTestBroken>(u"MasterP2"_s, 4);
    QListWidget* first = master->MasterOutlookBar->list(0);
    QListWidget* second = master->MasterOutlookBar->list(1);
    master->MasterOutlookBar->activateItem(0, 3);
    EXPECT_EQ(first->currentRow(), 3);
    // Item 1 asks for TTestModule and finds the open TTestModuleB, which counts as one. No window
    // is made, and the mark goes back to row 3, from which the current window was opened.
    master->MasterOutlookBar->activateItem(0, 1);
    EXPECT_EQ(first->currentRow(), 3) << "the derived window stays current";
    master->CloseUnitBtnClick();
    EXPECT_EQ(first->currentRow(), -1);

    // A module opened from elsewhere (the welcome window, the menu) shows its own page marked.
    TMasterForm::RegisterUnit<TTestModuleB>(u"MasterP2"_s, 2);
    // The first page is put in front beforehand, so the second page can come forward only through
    // OpenModule.
    master->MasterOutlookBar->setCurrentPage(0);
    master->OpenModule(u"MasterP2"_s, 2);
    EXPECT_EQ(master->MasterOutlookBar->currentPage(), 1);
    EXPECT_EQ(second->currentRow(), 2);
    master->CloseUnitBtnClick();
    // Takes the row's class away again by registering a null class and an empty factory.
    TMasterForm::RegisterUnit(u"MasterP2"_s, 2, nullptr, {});

    // A window that could not be made leaves no mark either.
    vorta::ui::Script script;
    master->MasterOutlookBar->activateItem(1, 4);
    EXPECT_EQ(second->currentRow(), -1);
    EXPECT_EQ(first->currentRow(), -1);
}

TEST_F(MasterFormTest, AWindowWhoseConstructionFailsIsNotRegisteredAndNothingMoreIsShown)
{
    TMasterForm::RegisterUnit<TTestBroken>(u"MasterP2"_s, 4);
    // No answer is queued; the script is here to record, and the list of messages must stay empty
    // after the failed construction.
    vorta::ui::Script script;
    master->OpenModule(u"MasterP2"_s, 4);
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(master->CurrentWindow(), nullptr);
    EXPECT_TRUE(script.messages().isEmpty());
}

// Windows keep the order in which they were opened; reactivating one does not move it. After a
// close the last in that order becomes current, not the one used before.
TEST_F(MasterFormTest, ClosingTheCurrentWindowMakesTheLastOpenedRemainingOneCurrent)
{
    TMasterForm::RegisterUnit<TTestModule>(u"MasterP1"_s, 0);
    TMasterForm::RegisterUnit<TTestModuleC>(u"MasterP1"_s, 1);
    TMasterForm::RegisterUnit<TAppManager>(u"MasterP1"_s, 2);
    master->OpenModule(u"MasterP1"_s, 0);
    TSlaveForm* a = master->CurrentWindow();
    master->OpenModule(u"MasterP1"_s, 1);
    TSlaveForm* b = master->CurrentWindow();
    master->OpenModule(u"MasterP1"_s, 2);
    TSlaveForm* c = master->CurrentWindow();
    ASSERT_TRUE(a && b && c);

    // The window menu: three fixed entries, then one per window; only the current one checked.
    auto checked = [this] {
        // Collects every checked position, so comparing with a one-element list also proves that
        // no other entry is checked.
        QList<int> positions;
        const QList<QAction*> entries = master->WindowMenu->actions();
        for (int i = 0; i < entries.size(); ++i)
            if (entries[i]->isChecked())
                positions.append(i);
        return positions;
    };
    // Three fixed entries and three windows make six; the newest window, c, is at position 3 + 2 =
    // 5.
    EXPECT_EQ(master->WindowMenu->actions().size(), 6);
    EXPECT_EQ(checked(), QList<int>({5}));

    master->OpenModule(u"MasterP1"_s, 0);
    EXPECT_EQ(master->CurrentWindow(), a);
    // Window a is current again but still first in the list, so the check mark returns to position
    // 3.
    EXPECT_EQ(checked(), QList<int>({3}));
    EXPECT_EQ(master->CaptionPanel->text(), u"Менеджер списков"_s);

    // Closing a leaves b and c. The last opened, c, becomes current with index 1 among the window
    // buttons, and its menu position drops from 5 to 3 + 1 = 4.
    master->CloseUnitBtnClick();
    EXPECT_EQ(master->CurrentWindow(), c);
    EXPECT_EQ(master->WindowsGroup->currentIndex(), 1);
    EXPECT_EQ(master->WindowCaptions(), QStringList({u"Каталог товаров"_s, u"Документы"_s}));
    EXPECT_EQ(checked(), QList<int>({4}));
    EXPECT_EQ(master->CaptionPanel->text(), u"Документы"_s);

    // With no window left, everything derived from the window list must follow: the close commands
    // are disabled, the caption is empty and the menu is back to its three fixed entries.
    master->CloseAllWindowsExecute();
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(master->CurrentWindow(), nullptr);
    EXPECT_FALSE(master->CloseWindow->isEnabled());
    EXPECT_FALSE(master->CloseUnitBtn->isEnabled());
    EXPECT_FALSE(master->CloseAllWindows->isEnabled());
    EXPECT_TRUE(master->CaptionPanel->text().isEmpty());
    EXPECT_EQ(master->WindowMenu->actions().size(), 3);
    EXPECT_EQ(master->WindowsGroup->count(), 0);
}

// A command is on one tool bar at a time: on the main one while its window is current, on the
// window's own otherwise. LentControls lists what is out on loan and is empty once it has been
// returned.
TEST_F(MasterFormTest, TheCurrentWindowLendsItsCommandsAndEditMenuAndTakesThemBack)
{
    TMasterForm::RegisterUnit<TTestModule>(u"MasterP1"_s, 0);
    TMasterForm::RegisterUnit<TTestModuleC>(u"MasterP1"_s, 1);
    // With nothing to edit "Правка" cannot be opened: an empty menu bar popup would leave the
    // bar waiting for it, and the filled menu would not show later.
    EXPECT_FALSE(master->EditMenuBtn->menuAction()->isEnabled());
    master->OpenModule(u"MasterP1"_s, 0);
    auto* a = current<TTestModule>();
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(master->EditMenuBtn->menuAction()->isEnabled());
    EXPECT_TRUE(master->MasterToolBar->actions().contains(a->Tool));
    EXPECT_FALSE(a->SlaveToolBar->actions().contains(a->Tool));
    EXPECT_TRUE(master->EditMenuBtn->actions().contains(a->Edit));
    EXPECT_EQ(a->LentControls, QList<QAction*>({a->Tool}));

    // Making another window current first takes back what the former one lent. The second window
    // brings no edit entries, so the edit menu is emptied and disabled again.
    master->OpenModule(u"MasterP1"_s, 1);
    EXPECT_FALSE(master->MasterToolBar->actions().contains(a->Tool));
    EXPECT_TRUE(a->SlaveToolBar->actions().contains(a->Tool));
    EXPECT_TRUE(a->LentControls.isEmpty());
    EXPECT_TRUE(master->EditMenuBtn->actions().isEmpty());
    EXPECT_FALSE(master->EditMenuBtn->menuAction()->isEnabled());
    EXPECT_TRUE(a->isHidden());

    // Closing returns the commands before the window goes: none stays on the main tool bar.
    master->OpenModule(u"MasterP1"_s, 0);
    // The window lends exactly one command, as checked above, so the present size less one is the
    // number of the main tool bar's own entries.
    const int fixed = int(master->MasterToolBar->actions().size()) - 1;
    master->CloseUnitBtnClick();
    EXPECT_EQ(master->MasterToolBar->actions().size(), fixed);
}

// A document window is identified by kind and key together. Number, date and suffix only form the
// caption and play no part in the search for an open window.
TEST_F(MasterFormTest, TheDispatcherKeepsOneWindowPerKindAndKey)
{
    TMasterForm::RegisterDocument<TTestDocument>(5);
    TMasterForm::RegisterDocument<TTestReceipt>(1);
    const QDateTime date(QDate(2024, 3, 7), QTime(0, 0));
    master->OpenDocumentWindow({5, 10, u"15"_s, date, u" [Иванов]"_s});
    master->OpenDocumentWindow({5, 11, u"16"_s, date, {}});
    // Repeats the first request, so window 10 is reactivated. With the receipt opened next, four
    // requests leave three windows.
    master->OpenDocumentWindow({5, 10, u"15"_s, date, u" [Иванов]"_s});
    EXPECT_EQ(master->CurrentWindow()->DocumentKey(), 10);
    // Same key, another kind (another class): a window of its own.
    master->OpenDocumentWindow({1, 10, u"П-3"_s, date, {}});
    EXPECT_EQ(master->WindowCaptions(),
              QStringList({u"Заказ  № 15 от 07.03.2024 [Иванов]"_s, u"Заказ  № 16 от 07.03.2024"_s,
                           u"Накл. прихода № П-3 от 07.03.2024"_s}));

    vorta::ui::Script script;
    script.answer(Button::Ok);
    // Three requests that must open nothing: kinds just outside the range 1 to 6 on either side,
    // and a key of -1. Together they give a single error message, hence the one queued answer.
    master->OpenDocumentWindow({0, 1, {}, date, {}});
    master->OpenDocumentWindow({7, 1, {}, date, {}});
    master->OpenDocumentWindow({5, -1, u"X"_s, date, {}});
    EXPECT_EQ(count(), 3);
    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_EQ(script.messages()[0].text,
              u"Ошибка! Сообщение сервера:\rОшибка при иницилизации модуля!"_s);
    EXPECT_EQ(script.messages()[0].icon, Icon::Error);

    // The captions are compared with their exact spacing: kinds 2 to 5 have two spaces before the
    // number sign, kinds 1 and 6 have one.
    const struct
    {
        int kind;
        QString caption;
    } prefixes[] = {
        {1, u"Накл. прихода № 7 от 07.03.2024"_s}, {2, u"Акт списания  № 7 от 07.03.2024"_s},
        {3, u"Накл. движ.  № 7 от 07.03.2024"_s},  {4, u"Накл. продажи  № 7 от 07.03.2024"_s},
        {5, u"Заказ  № 7 от 07.03.2024"_s},        {6, u"Заказ на поставку № 7 от 07.03.2024"_s}};
    for (const auto& p : prefixes)
        EXPECT_EQ(TMasterForm::DocumentCaption({p.kind, 1, u"7"_s, date, {}}), p.caption);
}

// A manager opened through the rates command gets the constants caption; one that is already open
// keeps the caption of its own module. In both cases it is sent once to entry 4.
TEST_F(MasterFormTest, ExchangeRatesOpenOrReactivateTheListManagerAtTheRates)
{
    TMasterForm::RegisterUnit<TAppManager>(u"MasterP1"_s, 0);
    master->ShowExchange();
    auto* manager = current<TAppManager>();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(master->WindowCaptions(), QStringList({u"Менеджер констант"_s}));
    EXPECT_EQ(manager->located, QList<int>({4}));
    master->CloseUnitBtnClick();

    master->OpenModule(u"MasterP1"_s, 0);
    // Puts another window in front, so the command has to bring back the first window rather than
    // find it already current.
    master->ShowWellCome();
    master->ExchangeAction->trigger();
    EXPECT_EQ(current<TAppManager>(), master->Windows().first());
    EXPECT_EQ(master->WindowCaptions(),
              QStringList({u"Менеджер списков"_s, u"Приступая к работе..."_s}));
    EXPECT_EQ(current<TAppManager>()->located, QList<int>({4}));
}

// Context 360 is the fallback: it is given with no window open, for a window without a context of
// its own and for an unlisted class name. A number set on the window itself takes precedence.
TEST_F(MasterFormTest, HelpOpensAtTheCurrentWindowsContext)
{
    TMasterForm::RegisterUnit<TTestModule>(u"MasterP1"_s, 0);
    EXPECT_EQ(master->CurrentHelpContext(), 360);
    master->ShowWellCome();
    EXPECT_EQ(master->CurrentHelpContext(), 70);
    master->OpenModule(u"MasterP1"_s, 0);
    EXPECT_EQ(master->CurrentHelpContext(), 360);
    master->CurrentWindow()->SetHelpContext(990);
    EXPECT_EQ(master->CurrentHelpContext(), 990);
    EXPECT_EQ(TMasterForm::HelpContextOf(u"TFormInvoice02"_s), 1210);
    EXPECT_EQ(TMasterForm::HelpContextOf(u"TReportList"_s), 360);

    // Every context number has its anchor in the help file.
    QFile file(QStringLiteral(VORTA_HELP_FILE));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString help = QString::fromUtf8(file.readAll());
    for (int context : {360, 70,   350,  180, 990, 1010, 980, 1000, 840, 1210, 620,
                        850, 1020, 1030, 400, 160, 80,   600, 90,   100, 340})
        EXPECT_TRUE(help.contains(u"name=\"%1\""_s.arg(THelpForm::AnchorName(context)))) << context;

    THelpForm* viewer = THelpForm::ShowHelp(QStringLiteral(VORTA_HELP_FILE), 990, master.get());
    EXPECT_EQ(viewer->Context(), 990);
    EXPECT_EQ(viewer->Browser->source().fragment(), u"context-990"_s);
    EXPECT_TRUE(viewer->Browser->toPlainText().contains(u"Накладная прихода"_s));
    viewer->close();
}

TEST_F(MasterFormTest, ThePlacementAndThePanelsVisibilityAreKeptInTheMachineSettings)
{
    master->resize(777, 555);
    master->ShowPanel->trigger();
    EXPECT_TRUE(master->MasterOutlookBar->isHidden());
    master->close();
    // Read from the file anew, which shows that closing the main window has already written the
    // settings out.
    const vorta::settings::IniFile ini(env->loginIni());
    EXPECT_EQ(ini.value(u"Диспечер модулей"_s, u"Width"_s), u"777"_s);
    EXPECT_EQ(ini.value(u"Диспечер модулей"_s, u"MasterOutlookBar.Visible"_s), u"0"_s);
    for (const QString& key : {u"WindowState"_s, u"Height"_s, u"Position"_s,
                               u"MasterOutlookBar.Width"_s, u"Left"_s, u"Top"_s})
        EXPECT_TRUE(ini.hasKey(u"Диспечер модулей"_s, key)) << key.toStdString();

    // The settings text is shared with the data modules: restart them and the window alike.
    master.reset();
    modules.reset();
    modules = std::make_unique<DataModules>(*env);
    master = std::make_unique<TMasterForm>();
    EXPECT_EQ(master->width(), 777);
    EXPECT_TRUE(master->MasterOutlookBar->isHidden());
    EXPECT_FALSE(master->ShowPanel->isChecked());
}

TEST_F(MasterFormTest, APlacementFromALargerScreenIsShrunkAndMovedInsideThisOne)
{
    // The window and the modules go first, so that neither can keep or write back older settings
    // while the file is changed below.
    master.reset();
    modules.reset();
    {
        // The placement reaches from 2500 to 2500 + 4000 = 6500 across and from 1800 to 1800 +
        // 3000 = 4800 down, so both size and position need correcting. The block ends before the
        // modules read the file again.
        vorta::settings::IniFile ini(env->loginIni());
        for (const auto& [key, value] : {std::pair{u"Width"_s, 4000}, {u"Height"_s, 3000},
                                         {u"Left"_s, 2500}, {u"Top"_s, 1800}})
            ini.setValue(u"Диспечер модулей"_s, key, value);
        ASSERT_TRUE(ini.save());
    }
    modules = std::make_unique<DataModules>(*env);
    master = std::make_unique<TMasterForm>();
    const QRect available = QApplication::primaryScreen()->availableGeometry();
    // The frame is tested, not just the client area, so the title bar and borders have to fit on
    // the screen too.
    EXPECT_TRUE(available.contains(master->frameGeometry()))
        << master->frameGeometry().x() << "," << master->frameGeometry().y() << " "
        << master->frameGeometry().width() << "x" << master->frameGeometry().height();
}

TEST_F(MasterFormTest, TheCurrencyCheckCommandStoresItsMark)
{
    EXPECT_FALSE(master->CheckCursAtStart->isChecked());
    master->CheckCursAtStart->trigger();
    // Each check opens the settings file afresh, so the mark must be stored at once and not first
    // when the window closes.
    EXPECT_EQ(vorta::settings::IniFile(env->loginIni()).value(u"При старте"_s, u"IsSetCurs"_s),
              u"1"_s);
    master->CheckCursAtStart->trigger();
    EXPECT_EQ(vorta::settings::IniFile(env->loginIni()).value(u"При старте"_s, u"IsSetCurs"_s),
              u"0"_s);
}

TEST_F(MasterFormTest, TheIdleTimeOutClosesModuleWindowsOrEndsTheProgramUnderADialog)
{
    TMasterForm::RegisterUnit<TTestModule>(u"MasterP1"_s, 0);
    int terminated = 0;
    // Replaces the real end of the program with a counter, so the test survives the call. The
    // lambda refers to a local variable and is valid only while the test body runs.
    FAppDM->TerminateApplication = [&terminated] { ++terminated; };
    master->OpenModule(u"MasterP1"_s, 0);
    ASSERT_EQ(count(), 1);
    FAppDM->FIBAppDBTimeout();
    EXPECT_EQ(terminated, 0);
    // Without a dialog the module windows are closed and the welcome window takes their place; the
    // connection parameters are dropped as well.
    EXPECT_EQ(master->WindowCaptions(), QStringList({u"Приступая к работе..."_s}));
    EXPECT_TRUE(FAppDM->FIBAppDB->params().isEmpty());

    master->OpenModule(u"MasterP1"_s, 0);
    QDialog dialog(master.get());
    dialog.setWindowModality(Qt::ApplicationModal);
    // Shown with show(), not exec(), which would wait here for the dialog to be closed.
    dialog.show();
    FAppDM->FIBAppDBTimeout();
    EXPECT_EQ(terminated, 1);
    // The welcome window and the module opened after it are both still there: under a dialog no
    // window is closed.
    EXPECT_EQ(count(), 2);
    dialog.hide();
}

// The five panels of the status bar: the hint, Num Lock, overwrite mode, the clock and the
// progress bar; the two key panels show the keyboard's state (the keys themselves are the
// status bar's own concern).
TEST_F(MasterFormTest, TheStatusBarShowsNumLockAndTheOverwriteMode)
{
    vorta::widgets::StatusBar* bar = master->MasterStatusBar;
    ASSERT_EQ(bar->panelCount(), 5);
    EXPECT_EQ(bar->progressBar(4), master->MasterProgressBar);

    // The state is set directly, so the result does not depend on the keyboard of the machine
    // running the test.
    bar->setNumLock(true);
    EXPECT_EQ(bar->panelText(1), u"NUM"_s);
    bar->setNumLock(false);
    EXPECT_EQ(bar->panelText(1), QString());

    EXPECT_EQ(bar->panelText(2), u"INS"_s);
    bar->setOverwriteMode(true);
    EXPECT_EQ(bar->panelText(2), u"OVR"_s);
    bar->setOverwriteMode(false);
    EXPECT_EQ(bar->panelText(2), u"INS"_s);
}

// Renders the main window and the connection dialog as a user sees them; with
// VORTA_SCREENSHOT_DIR set the pictures are kept there for a look.
TEST_F(MasterFormTest, TheMainWindowAndTheConnectionDialogRender)
{
    master->resize(1000, 650);
    master->show();
    master->ShowWellCome();
    TNetParams dialog(master.get());
    // The dialog is never shown, so it is given the size its contents ask for before it is
    // measured and drawn.
    dialog.adjustSize();
    const QPixmap mainPicture = master->grab();
    const QPixmap dialogPicture = dialog.grab();
    // At least, not exactly: on a scaled screen the picture is measured in device pixels and comes
    // out wider than the window.
    EXPECT_GE(mainPicture.width(), 1000);
    // Every label and box of the dialog fits: nothing is squeezed below its size hint.
    EXPECT_GE(dialog.width(), dialog.minimumSizeHint().width());
    EXPECT_GE(dialog.DataBaseEdit->width(), 300);
    TLoginDlg login({}, master.get());
    login.SetUserName(u"SYSDBA"_s);
    login.SetDatabaseName(u"/srv/vorta/склад.fdb"_s);
    login.adjustSize();
    EXPECT_GE(login.UserNameEdit->width(), 150);
    // An unset variable reads as an empty string, and then no picture is written.
    const QString dir = qEnvironmentVariable("VORTA_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        mainPicture.save(dir + u"/main-window.png"_s);
        dialogPicture.save(dir + u"/connection-dialog.png"_s);
        login.grab().save(dir + u"/login-dialog.png"_s);
    }
}

// The idle time-out as the connection's timer runs it: one check per interval.
TEST_F(MasterFormTest, AnIdleConnectionClosesAtTheSecondQuietCheckAndTheNextUseConnectsAgain)
{
    {
        // The profile is written through a connection of its own and committed within this block,
        // so the client finds it when the module below makes it connect.
        auto connection = database->connect();
        vorta::db::Transaction tr(*connection);
        vorta::db::Query query(*connection, tr);
        query.setSql(u"Update or insert into UserProfile (UserName, UserProfile) "
                     "values ('SYSDBA', ?P) matching (UserName)"_s);
        // The profile is settings text; its TimeOut of 60000 is what the client's connection later
        // reports as its idle time-out.
        query.setParam(u"P"_s, QByteArray("[Параметры]\nIsCheckIdle=1\nTimeOut=60000\n"));
        query.exec();
        tr.commit();
    }
    TMasterForm::RegisterUnit<TTestModule>(u"MasterP1"_s, 0);
    int terminated = 0;
    FAppDM->TerminateApplication = [&terminated] { ++terminated; };
    master->OpenModule(u"MasterP1"_s, 0);
    vorta::db::Database* db = FAppDM->FIBAppDB;
    ASSERT_TRUE(db->isOpen());
    EXPECT_EQ(db->idleTimeout(), 60000);

    db->checkIdle(); // the version check ran since the connection was marked idle
    EXPECT_TRUE(db->isOpen());
    // The first check found use since the last mark and only marked the connection idle again.
    // This one finds none and closes it, so a connection is closed only after a whole interval
    // without use.
    db->checkIdle();
    EXPECT_FALSE(db->isOpen());
    EXPECT_EQ(terminated, 0);
    EXPECT_EQ(master->WindowCaptions(), QStringList({u"Приступая к работе..."_s}));
    EXPECT_TRUE(db->params().isEmpty());

    // The parameters were dropped with the connection, yet opening a module connects again. The
    // welcome window stays, so there are two windows.
    master->OpenModule(u"MasterP1"_s, 0);
    EXPECT_TRUE(db->isOpen());
    EXPECT_EQ(count(), 2);

    // Under a modal dialog the program ends instead.
    QDialog dialog;
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    // Two checks are needed here as well, because opening the module has used the connection since
    // it was last marked.
    db->checkIdle();
    db->checkIdle();
    EXPECT_FALSE(db->isOpen());
    EXPECT_EQ(terminated, 1);
    EXPECT_FALSE(dialog.isVisible());
    // The client is shut down before its profile is deleted. The database serves the whole suite,
    // and a profile left behind would switch the idle check on in later tests.
    master.reset();
    modules.reset();
    auto connection = database->connect();
    vorta::db::Transaction tr(*connection);
    vorta::db::Query reset(*connection, tr);
    reset.setSql(u"Delete from UserProfile"_s);
    reset.exec();
    tr.commit();
}

namespace {

// A module window with one grid and one tree, both named, in a settings section of its own.
class TLayoutWindow : public TSlaveForm
{
public:
    // Builds the default layout and restores nothing; the test calls RestoreSlaveSettings itself
    // and can compare before and after.
    TLayoutWindow()
    {
        // Every window of this class uses the same section, which is how the second one finds what
        // the first one saved.
        SlavePropStorage->setSection(u"Окно с сеткой"_s);
        data.addDataField(u"TEXT"_s, vorta::db::FieldType::String, 40);
        data.addDataField(u"AMOUNT"_s, vorta::db::FieldType::Double);
        data.setInitialRows({{u"Гвозди"_s, 1.5}});
        data.open();
        Grid = new vorta::grid::DBGrid(this);
        Grid->setObjectName(u"LayoutGrid"_s);
        Grid->setColumns({vorta::grid::GridColumn(u"TEXT"_s, u"Товар"_s, 120),
                          vorta::grid::GridColumn(u"AMOUNT"_s, u"Сумма"_s, 80)});
        Grid->setModel(new vorta::grid::DataSetModel(&data, Grid));
        Tree = new vorta::tree::DBTreeView(this);
        Tree->setObjectName(u"LayoutTree"_s);
    }
    vorta::db::MemoryDataSet data;
    vorta::grid::DBGrid* Grid;
    vorta::tree::DBTreeView* Tree;
};

} // namespace

// What the user did to a window's grid columns and tree look comes back in the next window.
TEST_F(MasterFormTest, AWindowsGridLayoutAndTreeLookComeBackInTheNextWindow)
{
    vorta::ui::Script quiet;
    QFont treeFont(u"DejaVu Sans"_s, 13);
    {
        TLayoutWindow window;
        window.RestoreSlaveSettings();
        // Widths belong to header sections, so the column number is translated to its section
        // first.
        window.Grid->setColumnWidth(window.Grid->sectionOfColumn(0), 233);
        window.Grid->setColumnVisible(1, false);
        window.Tree->setFont(treeFont);
        window.SaveSlaveSettings();
    }
    TLayoutWindow next;
    // Still the default of 120, which proves that the 233 below comes from the restore and not
    // from construction.
    EXPECT_EQ(next.Grid->columnWidth(next.Grid->sectionOfColumn(0)), 120);
    next.RestoreSlaveSettings();
    EXPECT_EQ(next.Grid->columnWidth(next.Grid->sectionOfColumn(0)), 233);
    EXPECT_FALSE(next.Grid->column(1).visible);
    EXPECT_EQ(next.Tree->font().pointSize(), 13);
}

namespace {

// A window whose commands depend on its data set; counts the dispatcher's calls of its hook.
class TDispatchedWindow : public TSlaveForm
{
public:
    // Outside the main window, so that showing it is enough to make it visible.
    TDispatchedWindow() : TSlaveForm(nullptr, {FAppDM, SystemDM, nullptr})
    {
        data.addDataField(u"TEXT"_s, vorta::db::FieldType::String, 40);
        data.setInitialRows({{u"Гвозди"_s}, {u"Шурупы"_s}});
        data.open();
        // Without this the dispatcher would not learn of changes in the data set, and moving to
        // another row would cause no update.
        TActionDispatcher::Instance()->Watch(&data);
    }
    void UpdateActions() override { ++updates; }
    vorta::db::MemoryDataSet data;
    int updates = 0;
};

} // namespace

// Commands are enabled by one dispatcher, not by a timer per window: each cause asks for one
// update once the program is idle, and only visible windows are asked.
TEST_F(MasterFormTest, OneDispatcherUpdatesVisibleWindowsOnceTheProgramIsIdle)
{
    TDispatchedWindow shown;
    TDispatchedWindow hidden;
    shown.show();
    hidden.hide();
    QCoreApplication::processEvents();
    // Opening the data sets and showing a window may already have caused updates, so those are run
    // off and the counters start from zero.
    shown.updates = hidden.updates = 0;

    // All three requests come before the event loop runs again, so they merge into one update.
    for (int i = 0; i < 3; ++i)
        TActionDispatcher::Instance()->Schedule();
    QCoreApplication::processEvents();
    EXPECT_EQ(shown.updates, 1) << "three requests in a row give one update";
    EXPECT_EQ(hidden.updates, 0);

    // A data set's change of state or row is a cause of its own; quiet, nothing runs.
    shown.data.next();
    QCoreApplication::processEvents();
    EXPECT_EQ(shown.updates, 2);
    // Editing, setting the value and posting change the state more than once, but with no event
    // processing in between they add a single update, from 2 to 3.
    shown.data.edit();
    shown.data.setValue(u"TEXT"_s, u"Болты"_s);
    shown.data.post();
    QCoreApplication::processEvents();
    EXPECT_EQ(shown.updates, 3);
    // Nothing has changed since, so another pass of the event loop must leave the counter at 3; a
    // polling timer would raise it.
    QCoreApplication::processEvents();
    EXPECT_EQ(shown.updates, 3);
}
