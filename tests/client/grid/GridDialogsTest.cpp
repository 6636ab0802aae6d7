/*
 * Tests the two settings dialogs: one edits column visibility and the flat look of a DBGrid, the
 * other the keyboard shortcuts of a window's commands. Both work on a live object, so the tests
 * change a dialog's controls and then look at the grid or the QAction itself. Persistence is
 * covered in two ways: shortcuts travel through a PropStorage on a shared IniFile, and dialog
 * sizes through TSystemDM. A size is kept when the dialog object is destroyed, so the scopes in
 * the size test are part of what it does.
 */
#include <functional>
#include <memory>

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "tests/platform/grid/GridTestMain.h"
#include "client/shell/UAppActionsParamsDlg.h"
#include "client/shell/UAppGridParamsDlg.h"
#include "client/shell/USystemDM.h"
#include "platform/grid/DBGrid.h"
#include "platform/grid/GridRoles.h"
#include "platform/settings/IniFile.h"
#include "platform/settings/PropStorage.h"

using namespace Qt::StringLiterals;
using vorta::grid::DBGrid;
using vorta::grid::GridColumn;

namespace {

class GridParamsDlgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Widgets need a running application object, so this comes before the grid is made.
        vorta::test::widgetApp();
        model.setColumnCount(3);
        const QStringList fields{u"TEXT"_s, u"AMOUNT"_s, u"IDNO"_s};
        // The field names match those of the grid's columns below, in the same order.
        for (int c = 0; c < 3; ++c)
            model.setHeaderData(c, Qt::Horizontal, fields.at(c), vorta::grid::FieldNameRole);
        GridColumn hidden(u"IDNO"_s, u"Номер"_s);
        hidden.visible = false;
        gridHolder = std::make_unique<DBGrid>();
        gridHolder->setColumns({GridColumn(u"TEXT"_s, u"Название"_s),
                                GridColumn(u"AMOUNT"_s, u"Заказ|Сумма"_s), hidden});
        gridHolder->setModel(&model);
    }

    QStandardItemModel model;
    // Held by pointer because members are constructed before SetUp() has prepared the application.
    // Declared after the model, so the grid is destroyed first and never points to a dead model.
    std::unique_ptr<DBGrid> gridHolder;
    DBGrid& grid() { return *gridHolder; }
};

TEST_F(GridParamsDlgTest, ListsColumnsInOrderWithTheirVisibility)
{
    // Moves the hidden column to the front of the display, so a list built from the display order
    // would fail the checks below.
    grid().moveColumn(2, 0); // display order does not change the list's order
    TAppGridParamsDlg dlg(&grid());
    EXPECT_EQ(dlg.windowTitle(), u"Отобразить колонки"_s);
    ASSERT_EQ(dlg.ColumnsList->count(), 3);
    EXPECT_EQ(dlg.ColumnsList->item(0)->text(), u"Название"_s);
    EXPECT_EQ(dlg.ColumnsList->item(1)->text(), u"Заказ|Сумма"_s);
    EXPECT_EQ(dlg.ColumnsList->item(2)->checkState(), Qt::Unchecked);
    EXPECT_EQ(dlg.ColumnsList->item(0)->checkState(), Qt::Checked);
    EXPECT_FALSE(dlg.FlatCheck->isChecked());
    EXPECT_EQ(dlg.SaveBtn->text(), u"&Запись"_s);
    EXPECT_EQ(dlg.CancelBtn->text(), u"&Отмена"_s);
}

TEST_F(GridParamsDlgTest, SaveAppliesTheMarksAndCancelChangesNothing)
{
    {
        TAppGridParamsDlg dlg(&grid());
        dlg.ColumnsList->item(0)->setCheckState(Qt::Unchecked);
        dlg.FlatCheck->setChecked(true);
        // Ends the dialog with marks that were changed but not saved; the grid must not have seen
        // any of them.
        dlg.reject();
    }
    EXPECT_TRUE(grid().column(0).visible);
    EXPECT_FALSE(grid().isFlat());

    TAppGridParamsDlg dlg(&grid());
    dlg.ColumnsList->item(0)->setCheckState(Qt::Unchecked);
    dlg.ColumnsList->item(2)->setCheckState(Qt::Checked);
    dlg.FlatCheck->setChecked(true);
    dlg.SaveBtn->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_FALSE(grid().column(0).visible);
    EXPECT_TRUE(grid().column(2).visible);
    // Column 0 was switched off and column 2 on, which leaves 1 and 2.
    EXPECT_EQ(grid().visibleColumns(), (QList<int>{1, 2}));
    EXPECT_TRUE(grid().isFlat());
}

// A module window with commands of its own, a panel's and a panel's panel's.
class CommandsWindow : public QWidget
{
public:
    // Sets up one command for each rule of the listing: two that belong in it, one invisible, and
    // one in a panel inside a panel. Everything has a parent, so the window deletes it all.
    CommandsWindow()
    {
        Delete = addCommand(this, "Delete", u"Удалить"_s, u"Удалить строку"_s);
        Delete->setShortcut(QKeySequence(u"Ctrl+Del"_s));
        Hidden = addCommand(this, "Hidden", u"Скрытая"_s, {});
        Hidden->setVisible(false);
        auto* holder = new QWidget(this); // a plain container between window and panel
        auto* panel = new QWidget(holder);
        panel->setObjectName(u"CatalogFrame"_s);
        NewNode = addCommand(panel, "NewNode", u"&Создать"_s, u"Создать элемент"_s);
        auto* inner = new QWidget(panel);
        Inner = addCommand(inner, "Inner", u"Вложенная"_s, {});
    }

    // Makes a command the way the dialogs expect it. The object name is what a stored property
    // such as "Delete.ShortCut" refers to.
    static QAction* addCommand(QObject* owner, const char* name, const QString& caption,
                               const QString& hint)
    {
        auto* action = new QAction(caption, owner);
        action->setObjectName(QString::fromLatin1(name));
        // Without a hint the tooltip is left unset, and QAction then derives one from the caption.
        if (!hint.isEmpty())
            action->setToolTip(hint);
        return action;
    }

    QAction* Delete;
    QAction* Hidden;
    QAction* NewNode;
    QAction* Inner;
};

TEST(ActionsParamsDlgTest, ListsVisibleCommandsOfWindowAndPanelsOneLevelDeep)
{
    vorta::test::widgetApp();
    CommandsWindow window;
    TAppActionsParamsDlg dlg(&window);
    EXPECT_EQ(dlg.windowTitle(), u"Настройка"_s);
    // Hidden is left out as invisible and Inner as one panel too deep. NewNode is found although a
    // plain container stands between its panel and the window.
    EXPECT_EQ(dlg.Commands(), (QList<QAction*>{window.Delete, window.NewNode}));
    ASSERT_EQ(dlg.CommandList->topLevelItemCount(), 2);
    const QTreeWidgetItem* row = dlg.CommandList->topLevelItem(1);
    // The caption is "&Создать"; the list shows it without the mnemonic mark.
    EXPECT_EQ(row->text(0), u"Создать"_s);
    EXPECT_EQ(row->text(2), u"Создать элемент"_s);
    EXPECT_EQ(dlg.CommandList->headerItem()->text(0), u"Команда"_s);
    EXPECT_EQ(dlg.CommandList->headerItem()->text(1), u"Соч. клав."_s);
    EXPECT_EQ(dlg.CommandList->headerItem()->text(2), u"Описание"_s);
}

TEST(ActionsParamsDlgTest, CapturesAssignsAndClearsShortcuts)
{
    vorta::test::widgetApp();
    CommandsWindow window;
    TAppActionsParamsDlg dlg(&window);
    // Assign waits for a captured combination, Clear for a selected command that has a shortcut.
    EXPECT_FALSE(dlg.AssignBtn->isEnabled());
    EXPECT_FALSE(dlg.ClearBtn->isEnabled()) << "nothing selected";

    dlg.SelectRow(0);
    // Native text is compared because the way a combination is written depends on the platform.
    EXPECT_EQ(dlg.CurrentEdit->text(), QKeySequence(u"Ctrl+Del"_s).toString(QKeySequence::NativeText));
    EXPECT_TRUE(dlg.ClearBtn->isEnabled());

    // A modifier alone is no combination; the key itself does not reach the field as text.
    QTest::keyClick(dlg.NewEdit, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_TRUE(dlg.NewEdit->text().isEmpty());
    EXPECT_FALSE(dlg.AssignBtn->isEnabled());
    QTest::keyClick(dlg.NewEdit, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    const QString shown = QKeySequence(u"Ctrl+Shift+K"_s).toString(QKeySequence::NativeText);
    EXPECT_EQ(dlg.NewEdit->text(), shown);
    EXPECT_TRUE(dlg.AssignBtn->isEnabled());

    dlg.AssignBtn->click();
    EXPECT_EQ(window.Delete->shortcut(), QKeySequence(u"Ctrl+Shift+K"_s)) << "takes effect at once";
    EXPECT_EQ(dlg.CommandList->topLevelItem(0)->text(1), shown);
    EXPECT_EQ(dlg.CurrentEdit->text(), shown);
    // Assigning uses up the captured combination, so a second click cannot apply it again by
    // accident.
    EXPECT_TRUE(dlg.NewEdit->text().isEmpty());
    EXPECT_FALSE(dlg.AssignBtn->isEnabled());

    // No check against other commands: F7 may be given twice.
    dlg.SelectRow(1);
    // Calls the capture directly instead of sending a key event; the event path is covered above.
    dlg.CaptureKey(Qt::Key_F7, Qt::NoModifier);
    dlg.AssignBtn->click();
    dlg.SelectRow(0);
    dlg.CaptureKey(Qt::Key_F7, Qt::NoModifier);
    dlg.AssignBtn->click();
    EXPECT_EQ(window.NewNode->shortcut(), QKeySequence(Qt::Key_F7));
    EXPECT_EQ(window.Delete->shortcut(), QKeySequence(Qt::Key_F7));

    dlg.ClearBtn->click();
    EXPECT_TRUE(window.Delete->shortcut().isEmpty());
    EXPECT_TRUE(dlg.CurrentEdit->text().isEmpty());
    // The row is still selected, but nothing is left to clear.
    EXPECT_FALSE(dlg.ClearBtn->isEnabled());
    EXPECT_TRUE(dlg.CommandList->topLevelItem(0)->text(1).isEmpty());
}

TEST(ActionsParamsDlgTest, AssignedShortcutPersistsThroughTheWindowSettings)
{
    vorta::test::widgetApp();
    CommandsWindow window;
    vorta::settings::IniFile ini;
    vorta::settings::PropStorage storage(&window);
    storage.setIniFile(&ini);
    storage.setSection(u"Менеджер констант"_s);
    storage.setWriteFile(false);
    // Object name and property, joined by a dot. Both storages have to use the same list and
    // section, or the second would not find the value.
    storage.setStoredProps({u"Delete.ShortCut"_s});

    TAppActionsParamsDlg dlg(&window);
    dlg.SelectRow(0);
    dlg.CaptureKey(Qt::Key_F9, Qt::AltModifier);
    dlg.AssignBtnClick();
    ASSERT_TRUE(storage.save());

    // A new window starts with Ctrl+Del, so Alt+F9 can only have come from the restored settings.
    CommandsWindow again;
    vorta::settings::PropStorage restored(&again);
    restored.setIniFile(&ini);
    restored.setSection(u"Менеджер констант"_s);
    restored.setStoredProps({u"Delete.ShortCut"_s});
    ASSERT_TRUE(restored.restore());
    EXPECT_EQ(again.Delete->shortcut(), QKeySequence(u"Alt+F9"_s));
}

// Both settings dialogs open at the size the user last gave them, each its own, through the
// per-user settings of the system data module.
TEST(SettingsDialogsTest, ReopenAtTheSizeTheUserLastGaveThem)
{
    vorta::test::widgetApp();
    CommandsWindow window;
    DBGrid grid;
    grid.setColumns({GridColumn(u"TEXT"_s, u"Название"_s)});
    using Factory = std::function<std::unique_ptr<QDialog>()>;
    // Each call builds a new dialog, as if the user opened it again.
    const Factory gridDlg = [&] { return std::make_unique<TAppGridParamsDlg>(&grid); };
    const Factory actionsDlg = [&] { return std::make_unique<TAppActionsParamsDlg>(&window); };
    struct Case
    {
        const char* name;
        Factory resized;
        Factory other;
        QSize given;
    };
    const Case cases[] = {
        {"grid parameters", gridDlg, actionsDlg, QSize(640, 520)},
        {"module commands", actionsDlg, gridDlg, QSize(820, 610)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A directory and data module of its own for each case, so no size is carried over. The
        // module is declared second and therefore goes before its directory does.
        QTemporaryDir programDir;
        TSystemDM systemDM(nullptr, programDir.path());
        const QSize otherDefault = c.other()->size();
        QSize firstDefault;
        {
            auto dlg = c.resized();
            firstDefault = dlg->size();
            // If the default already equalled the given size, the test would pass without anything
            // being stored.
            ASSERT_NE(firstDefault, c.given);
            // The dialog is never shown or closed; leaving the block destroys it, and that stores
            // the size.
            dlg->resize(c.given);
        }
        EXPECT_EQ(c.resized()->size(), c.given);
        // Taken from the dialog that was not resized: a shared section would give it the other's
        // size.
        EXPECT_EQ(c.other()->size(), otherDefault) << "each dialog keeps a section of its own";

        // A size far out of any screen's range comes back within bounds.
        {
            auto dlg = c.resized();
            dlg->resize(20000, 20000);
        }
        const QSize huge = c.resized()->size();
        EXPECT_LE(huge.width(), 3000);
        EXPECT_LE(huge.height(), 2000);
    }

    // Without the system data module the dialogs open at their defaults and keep nothing.
    const QSize plain = gridDlg()->size();
    // The temporary dialog is destroyed at the end of this statement. The data modules went with
    // the loop, so its size has nowhere to go and the next one opens at the default.
    gridDlg()->resize(700, 700);
    EXPECT_EQ(gridDlg()->size(), plain);
}

} // namespace
