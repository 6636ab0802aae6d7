/*
 * Moves widget properties into a section of an IniFile and back, under paths such as
 * PanelLeft.Width. A test gives PropStorage a form, an IniFile and a section, registers paths or
 * named values, then calls save() to write or restore() to read. Components are found by
 * objectName, so the names are set before either call. The IniFile stays in memory except in the
 * one test that goes through a file in the temporary folder. Widgets need a QApplication, so app()
 * has to run before the first of them is made.
 */
#include "platform/settings/PropStorage.h"

#include "platform/settings/IniFile.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QToolButton>
#include <QWidget>
#include <gtest/gtest.h>

using vorta::settings::IniFile;
using vorta::settings::PropStorage;

namespace {

// Makes the one QApplication of the process on first use. It keeps references to argc and argv, so
// these are static too. The object is not deleted, which keeps it out of the order in which
// statics are destroyed at exit.
QApplication& app()
{
    static int argc = 1;
    static char name[] = "test_platform_settings";
    static char* argv[] = {name, nullptr};
    static QApplication* instance = new QApplication(argc, argv);
    return *instance;
}

// A small window of the kind module windows are: a panel, a command and a switch.
struct Window
{
    // Members are initialised in this order: the application has to exist before the form, and the
    // form before its children. The storage comes last and so is destroyed first, while the form
    // it points to is still alive. The form deletes the children.
    QApplication& application = app();
    QWidget form;
    QWidget* panel = new QWidget(&form);
    QAction* remove = new QAction(&form);
    QCheckBox* check = new QCheckBox(&form);
    PropStorage storage{&form};

    Window()
    {
        form.setObjectName(QStringLiteral("FormOrderList"));
        panel->setObjectName(QStringLiteral("PanelLeft"));
        remove->setObjectName(QStringLiteral("Delete"));
        check->setObjectName(QStringLiteral("GridEditing"));
        storage.setSection(QStringLiteral("Список заказов"));
        // The order matters to the save test, which expects new lines in this order.
        // Vanished.Width names no component of the form, as happens when a window loses a control
        // that older settings still mention.
        storage.setStoredProps(
            {QStringLiteral("PanelLeft.Width"), QStringLiteral("Delete.ShortCut"),
             QStringLiteral("GridEditing.Checked"), QStringLiteral("PanelLeft.Visible"),
             QStringLiteral("Vanished.Width")});
        // A named value belongs to no component; the second argument is what it holds until
        // something is set or restored.
        storage.addStoredValue(QStringLiteral("KSDateStart"), QStringLiteral("01.01.2026"));
    }
};

} // namespace

TEST(PropStorage, SaveWritesEveryPathAndValueIntoItsSection)
{
    IniFile ini;
    ini.setText(QStringLiteral("[Список заказов]\nGridOrders.Columns=keep me\n[Другое]\nx=1\n"));
    Window w;
    w.storage.setIniFile(&ini);
    w.panel->resize(140, 50);
    w.panel->hide();
    w.remove->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    w.check->setChecked(true);
    w.storage.setStoredValue(QStringLiteral("KSDateStart"), QStringLiteral("01.02.2026"));

    ASSERT_TRUE(w.storage.save());
    // The line the storage does not know stays first and untouched. The named value follows, then
    // the properties in registered order, with switches as 1 or 0. Vanished.Width has neither a
    // component nor an old line, so nothing is written for it.
    EXPECT_EQ(
        ini.sectionLines(QStringLiteral("Список заказов")),
        (QStringList{
            QStringLiteral("GridOrders.Columns=keep me"), QStringLiteral("KSDateStart=01.02.2026"),
            QStringLiteral("PanelLeft.Width=140"), QStringLiteral("Delete.ShortCut=Ctrl+Del"),
            QStringLiteral("GridEditing.Checked=1"), QStringLiteral("PanelLeft.Visible=0")}));
    EXPECT_EQ(ini.sectionLines(QStringLiteral("Другое")), QStringList{QStringLiteral("x=1")});
}

TEST(PropStorage, RestoreBringsBackAWidgetTreeFromText)
{
    IniFile ini;
    ini.setText(QStringLiteral("[список ЗАКАЗОВ]\n"
                               "panelleft.width=222\n"
                               "Delete.ShortCut=16430\n" // the numeric form of Ctrl+Del
                               "GridEditing.Checked=True\n"
                               "PanelLeft.Visible=0\n"
                               "Vanished.Width=77\n"));
    Window w;
    w.storage.setIniFile(&ini);
    ASSERT_TRUE(w.storage.restore());
    EXPECT_EQ(w.panel->width(), 222);
    // 16430 is 0x402E, that is 0x4000 for Ctrl plus 0x2E for Del, as in the table of
    // NumericShortcutsOfOlderFiles.
    EXPECT_EQ(w.remove->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Delete));
    EXPECT_TRUE(w.check->isChecked());
    // Asks isHidden() because the form is not shown: isVisible() would be false whatever restore()
    // did.
    EXPECT_TRUE(w.panel->isHidden());
    // Missing key: the default stays.
    EXPECT_EQ(w.storage.storedValue(QStringLiteral("ksdatestart")), QStringLiteral("01.01.2026"));

    // A path whose component is gone keeps its line through a save.
    ASSERT_TRUE(w.storage.save());
    EXPECT_EQ(ini.value(QStringLiteral("Список заказов"), QStringLiteral("Vanished.Width")),
              QStringLiteral("77"));
    // The number read above is written back as text, so a save turns the old form into the new
    // one.
    EXPECT_EQ(ini.value(QStringLiteral("Список заказов"), QStringLiteral("Delete.ShortCut")),
              QStringLiteral("Ctrl+Del"));
}

TEST(PropStorage, ValuesThatDoNotParseKeepTheCurrentState)
{
    IniFile ini;
    ini.setText(QStringLiteral("[Список заказов]\nPanelLeft.Width=wide\nGridEditing.Checked=\n"
                               "Delete.ShortCut=Ctrl+Nothing+Such\n"));
    Window w;
    w.storage.setIniFile(&ini);
    // The state is set to values that differ from those of a new window, so a restore that fell
    // back to 0, false or an empty shortcut would be noticed.
    w.panel->resize(90, 20);
    w.check->setChecked(true);
    w.remove->setShortcut(QKeySequence(Qt::Key_F2));
    // Values that cannot be used do not make restore() fail; each one is passed over by itself.
    ASSERT_TRUE(w.storage.restore());
    EXPECT_EQ(w.panel->width(), 90);
    EXPECT_TRUE(w.check->isChecked());
    EXPECT_EQ(w.remove->shortcut(), QKeySequence(Qt::Key_F2));
}

TEST(PropStorage, SaveThenRestoreThroughAFileAndCustomPaths)
{
    app();
    // The process id keeps two runs at the same time from sharing a file.
    const QString path = QDir::temp().filePath(
        QStringLiteral("vorta-propstorage-%1.ini").arg(QCoreApplication::applicationPid()));
    // Both storages reach this list by reference through their callbacks, so it is declared
    // outside the block and outlives them.
    QList<int> sizes{60, 300};
    {
        IniFile ini;
        ini.setFileName(path);
        QWidget form;
        PropStorage storage(&form);
        storage.setIniFile(&ini);
        storage.setSection(QStringLiteral("Диспечер модулей"));
        storage.addStoredProp(QStringLiteral("WindowState"));
        storage.addCustomProp(
            QStringLiteral("Splitter.Sizes"),
            [&] { return QStringLiteral("%1,%2").arg(sizes[0]).arg(sizes[1]); },
            [&](const QString& text) {
                sizes = {text.section(u',', 0, 0).toInt(), text.section(u',', 1, 1).toInt()};
            });
        form.setWindowState(Qt::WindowMaximized);
        // Nothing here calls ini.save(), and this IniFile ends with the block. The next one is
        // built from the path, so the values have to be on disk by then.
        ASSERT_TRUE(storage.save());
    }
    IniFile ini(path);
    EXPECT_EQ(ini.value(QStringLiteral("Диспечер модулей"), QStringLiteral("WindowState")),
              QStringLiteral("wsMaximized"));
    QWidget form;
    PropStorage storage(&form);
    storage.setIniFile(&ini);
    storage.setSection(QStringLiteral("Диспечер модулей"));
    storage.addStoredProp(QStringLiteral("WindowState"));
    // Without a getter this path can only be read, which is enough for restore(). The text
    // "60,300" is split at the comma into 60 and 300.
    storage.addCustomProp(QStringLiteral("Splitter.Sizes"), {}, [&](const QString& text) {
        sizes = {text.section(u',', 0, 0).toInt(), text.section(u',', 1, 1).toInt()};
    });
    // Cleared so that 60 and 300 can come from the file alone.
    sizes = {0, 0};
    ASSERT_TRUE(storage.restore());
    EXPECT_TRUE(form.windowState() & Qt::WindowMaximized);
    EXPECT_EQ(sizes, (QList<int>{60, 300}));
    QFile::remove(path);
}

TEST(PropStorage, NumericShortcutsOfOlderFiles)
{
    struct Case
    {
        int code;
        const char* text;
    };
    // The low byte is the key and the higher bits are added to it: 0x2000 Shift, 0x4000 Ctrl,
    // 0x8000 Alt. So 0x2000 | 0x4000 | 0x41 is 0x6041 and reads as Ctrl+Shift+A. Code 0 gives an
    // empty shortcut.
    const Case cases[] = {{0x4000 | 0x2E, "Ctrl+Del"},
                          {0x71, "F2"},
                          {0x2000 | 0x4000 | 0x41, "Ctrl+Shift+A"},
                          {0x8000 | 0x73, "Alt+F4"},
                          {0x4000 | 0x2D, "Ctrl+Ins"},
                          {0x4000 | 0x0D, "Ctrl+Return"},
                          {0, ""}};
    for (const Case& c : cases) {
        // PortableText gives the same key names on each platform and in each language, which the
        // fixed strings of the table rely on.
        EXPECT_EQ(PropStorage::shortcutFromCode(c.code).toString(QKeySequence::PortableText),
                  QString::fromLatin1(c.text))
            << c.code;
    }
}

TEST(PropStorage, PropertyNamesOfOlderFilesReachTheirQtProperties)
{
    app();
    QWidget form;
    form.setObjectName(QStringLiteral("FormInvoice01"));
    auto* editing = new QToolButton(&form);
    editing->setObjectName(QStringLiteral("GridEditingButton"));
    // A button that is not checkable ignores setChecked(), and Down could not be restored.
    editing->setCheckable(true);
    auto* kinds = new QComboBox(&form);
    kinds->setObjectName(QStringLiteral("KindBox"));
    // The items have to be there before restore(), since index 2 needs three of them.
    kinds->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});

    IniFile ini;
    ini.setText(QStringLiteral("[Прийом товара]\nGridEditingButton.Down=1\nKindBox.ItemIndex=2\n"
                               "Caption=Прием\n"));
    PropStorage storage(&form);
    storage.setIniFile(&ini);
    storage.setSection(QStringLiteral("Прийом товара"));
    // Down reaches the checked state, ItemIndex the current index and Caption the window title. A
    // path without a dot, such as Caption, means the form itself.
    storage.setStoredProps({QStringLiteral("GridEditingButton.Down"),
                            QStringLiteral("KindBox.ItemIndex"), QStringLiteral("Caption")});
    ASSERT_TRUE(storage.restore());
    EXPECT_TRUE(editing->isChecked());
    EXPECT_EQ(kinds->currentIndex(), 2);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Прием"));

    editing->setChecked(false);
    kinds->setCurrentIndex(0);
    ASSERT_TRUE(storage.save());
    // Saving keeps the old names, so the same three lines change in place and no second set of Qt
    // names appears.
    EXPECT_EQ(
        ini.sectionLines(QStringLiteral("Прийом товара")),
        (QStringList{QStringLiteral("GridEditingButton.Down=0"),
                     QStringLiteral("KindBox.ItemIndex=0"), QStringLiteral("Caption=Прием")}));
}

TEST(PropStorage, AWindowComesBackMaximizedWithItsNormalPlaceAndOnScreen)
{
    app();
    IniFile ini;
    // Saved on a second monitor that is gone now; the sizes come after the state on purpose.
    ini.setText(QStringLiteral("[Диспечер модулей]\nWindowState=wsMaximized\nLeft=5000\nTop=4000\n"
                               "Width=640\nHeight=480\n"));
    QWidget form;
    PropStorage storage(&form);
    storage.setIniFile(&ini);
    storage.setSection(QStringLiteral("Диспечер модулей"));
    // WindowState is applied before the sizes, so setting Width and Height afterwards must neither
    // undo the maximised state nor be lost to it: both are checked below.
    storage.setStoredProps({QStringLiteral("WindowState"), QStringLiteral("Left"),
                            QStringLiteral("Top"), QStringLiteral("Width"),
                            QStringLiteral("Height")});
    ASSERT_TRUE(storage.restore());
    EXPECT_TRUE(form.windowState() & Qt::WindowMaximized);
    EXPECT_EQ(form.size(), QSize(640, 480));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // It is enough that part of the window lies on the screen; the corrected position itself is
    // not laid down.
    EXPECT_TRUE(screen.intersects(QRect(form.pos(), form.size())));
}

TEST(PropStorage, APathNamesTheWindowsOwnObjectBeforeOneInAnEmbeddedPanel)
{
    app();
    QWidget form;
    // As the first child, the panel puts its Save ahead of the form's in a depth-first walk. The
    // form's direct children must be tried first, or Ctrl+S would land on panelSave.
    auto* panel = new QWidget(&form); // created first, as embedded panels are
    panel->setObjectName(QStringLiteral("CatalogFrame1"));
    auto* panelSave = new QAction(panel);
    panelSave->setObjectName(QStringLiteral("Save"));
    auto* formSave = new QAction(&form);
    formSave->setObjectName(QStringLiteral("Save"));

    IniFile ini;
    ini.setText(QStringLiteral("[Содержание документа приход]\nSave.ShortCut=Ctrl+S\n"));
    PropStorage storage(&form);
    storage.setIniFile(&ini);
    storage.setSection(QStringLiteral("Содержание документа приход"));
    storage.addStoredProp(QStringLiteral("Save.ShortCut"));
    ASSERT_TRUE(storage.restore());
    EXPECT_EQ(formSave->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    EXPECT_TRUE(panelSave->shortcut().isEmpty());
}
