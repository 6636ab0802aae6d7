/*
 * Covers the way the program comes up: where its files live, the mark that recognises a second
 * copy, and the sequence run by TStartClass. Constructing TStartClass does the whole start, from
 * the check for another copy through the data modules and main window to the welcome window and
 * the currency question. The ini and the Script's answers must therefore be ready before that
 * line. Destroying it takes down the global SystemDM, FAppDM and MasterForm again, which is why
 * some tests put it in an inner block.
 */
#include "client/data/UFAppDM.h"
#include "client/shell/UMasterForm.h"
#include "client/shell/USingleInstance.h"
#include "client/shell/UStartClass.h"
#include "client/shell/USystemDM.h"
#include "client/shell/UWellComeForm.h"
#include "platform/db/Database.h"
#include "platform/settings/IniFile.h"
#include "platform/ui/Script.h"
#include "tests/client/data/ClientEnv.h"
#include "tests/client/shell/TestWindows.h"
#include "tests/support/TestDatabase.h"

#include <QDir>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using vorta::test::ClientEnv;
using vorta::test::TestDatabase;
using vorta::ui::Button;
using vorta::ui::Icon;

TEST(SystemDMFiles, TheTemporaryFolderEndsInExactlyOneSeparatorAndNamesAreFresh)
{
    ClientEnv env;
    const QString base = env.tempDir();
    // The folder is given with no, one and two trailing slashes; all three must come out with
    // exactly one, so that a file name can be appended directly.
    for (const QString& given : {base, base + u"/"_s, base + u"//"_s}) {
        // Qt takes its temporary folder from TMPDIR on Unix, and reads it at each request, so the
        // change takes effect at once.
        qputenv("TMPDIR", QFile::encodeName(given));
        const QString dir = TSystemDM::GetWindowsDir();
        EXPECT_EQ(dir, QDir(base).absolutePath() + u"/"_s) << given.toStdString();
        EXPECT_FALSE((dir + TSystemDM::GenFileName()).contains(u"//"_s));
    }
    // A GUID in braces, 8-4-4-4-12 hexadecimal digits in either case, followed by .ini.
    static const QRegularExpression guid(
        u"^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}\\.ini$"_s,
        QRegularExpression::CaseInsensitiveOption);
    const QString first = TSystemDM::GenFileName();
    EXPECT_TRUE(guid.match(first).hasMatch()) << first.toStdString();
    EXPECT_NE(first, TSystemDM::GenFileName());
}

TEST(SingleInstance, TheMarkIsHeldByTheFirstCopyUntilItEnds)
{
    ClientEnv env;
    const QString title = u"Vorta 1.1 ® Selvar"_s;
    // The three objects live in one process, so the mark has to tell its holders apart by object
    // and not merely by process.
    TSingleInstance first;
    TSingleInstance second;
    TSingleInstance otherTitle;
    EXPECT_TRUE(first.IsFirstInstance(title));
    EXPECT_FALSE(second.IsFirstInstance(title));
    // The mark belongs to the title: a different title is free even while the first one is held.
    EXPECT_TRUE(otherTitle.IsFirstInstance(title + u" 2"_s));
    EXPECT_TRUE(QFile::exists(QDir(env.tempDir()).filePath(TSingleInstance::MarkName(title))));
    // The mark's suffix follows the title directly, while the critical section's name has a dot in
    // between.
    EXPECT_EQ(TSingleInstance::MarkName(title), u"Vorta 1.1 ® SelvarOneInstance32.Default"_s);
    EXPECT_EQ(TSingleInstance::CriticalSectionName(title),
              u"Vorta 1.1 ® Selvar.OneInstance32.CriticalSection"_s);
    first.Release();
    // The earlier refusal does not stick: the same object gets the mark once the holder has
    // released it.
    EXPECT_TRUE(second.IsFirstInstance(title));
}

TEST(StartUp, ASecondCopyEndsWithTheMessageOnlyWhenIsSetAloneIsOne)
{
    const QString refused = u"Ошибка! Только один экземпляр программы может быть запущен!"_s;
    struct Case
    {
        QString line; // the start-up section's line, empty: none
        bool anotherCopy;
        bool starts;
    };
    // The start is refused only when the value reads as 1, blanks around it allowed, and another
    // copy holds the mark. A 0, a missing line or a word such as "да" lets a second copy run.
    const Case cases[] = {
        {u"IsSetAlone=1"_s, true, false},
        {u"IsSetAlone= 1 "_s, true, false},
        {u"IsSetAlone=1"_s, false, true},
        {u"IsSetAlone=0"_s, true, true},
        {{}, true, true},
        {u"IsSetAlone=да"_s, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        ClientEnv env;
        env.writeLoginIni(u"[При старте]\n"_s + c.line + u"\n"_s);
        TSingleInstance other;
        if (c.anotherCopy) {
            // Takes the mark under the very title the start-up uses; any other title would not
            // collide. The holder lives until the end of the loop pass.
            ASSERT_TRUE(other.IsFirstInstance(TStartClass::ApplicationTitle()));
        }
        vorta::ui::Script script;
        // Queued in every case but used only when the start is refused; the others must show no
        // message at all.
        script.answer(Button::Ok);
        TStartClass start(env.programDir());
        EXPECT_EQ(start.Terminated(), !c.starts);
        // A refused start creates neither the main window nor the data module, so both getters
        // return null.
        EXPECT_EQ(start.MasterFormObject() != nullptr, c.starts);
        EXPECT_EQ(start.FAppDMObject() != nullptr, c.starts);
        if (c.starts) {
            EXPECT_TRUE(script.messages().isEmpty());
        } else {
            ASSERT_EQ(script.messages().size(), 1);
            EXPECT_EQ(script.messages()[0].text, refused);
            EXPECT_EQ(script.messages()[0].icon, Icon::Error);
        }
    }
}

TEST(StartUp, TheMainWindowOpensWithTheWelcomeWindowAndNoConnection)
{
    ClientEnv env;
    TestDatabase db;
    // These settings are enough to connect, as the currency test at the end does, so the closed
    // database below shows that starting alone opens no connection.
    env.writeConnection(db.connectionString(), {u"user_name=SYSDBA"_s});
    vorta::ui::Script script;
    QString tempFile;
    {
        TStartClass start(env.programDir());
        TMasterForm* master = start.MasterFormObject();
        ASSERT_NE(master, nullptr);
        EXPECT_EQ(master->windowTitle(), u"Vorta 1.1 ® Selvar"_s);
        EXPECT_TRUE(master->isVisible());
        EXPECT_NE(qobject_cast<TWellComeForm*>(master->CurrentWindow()), nullptr);
        EXPECT_EQ(master->WindowCaptions(), QStringList({u"Приступая к работе..."_s}));
        EXPECT_EQ(SystemDM->ProgressBar(), master->MasterProgressBar);
        EXPECT_EQ(SystemDM->HelpFile(), QDir(env.programDir()).filePath(u"Vorta.hlp"_s));
        EXPECT_FALSE(FAppDM->FIBAppDB->isOpen());
        // The name has to be taken while SystemDM exists; the file itself must be gone once the
        // block ends.
        tempFile = SystemDM->AppIniFile->fileName();
    }
    EXPECT_TRUE(script.messages().isEmpty());
    EXPECT_FALSE(QFile::exists(tempFile));
    EXPECT_EQ(SystemDM, nullptr);
    EXPECT_EQ(FAppDM, nullptr);
    EXPECT_EQ(MasterForm, nullptr);
}

TEST(StartUp, TheCurrencyQuestionComesAfterTheWelcomeWindowAndNoLeavesTheProgramUnconnected)
{
    ClientEnv env;
    env.writeLoginIni(u"[При старте]\nIsSetCurs=1\n"_s);
    vorta::ui::Script script;
    // The question is asked inside the constructor of TStartClass, so the answer has to be waiting
    // before it.
    script.answer(Button::No);
    TStartClass start(env.programDir());
    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_EQ(script.messages()[0].text, u"Вы хотите проверить курсы валют?"_s);
    EXPECT_EQ(script.messages()[0].icon, Icon::Confirmation);
    // The menu's check mark follows IsSetCurs from the ini and is not cleared by answering No.
    EXPECT_TRUE(start.MasterFormObject()->CheckCursAtStart->isChecked());
    EXPECT_NE(qobject_cast<TWellComeForm*>(start.MasterFormObject()->CurrentWindow()), nullptr);
    EXPECT_FALSE(FAppDM->FIBAppDB->isOpen());
}

TEST(SystemDMFiles, VTloginLivesBesideTheProgramOrPerUserWhenThatFolderCannotBeWritten)
{
    ClientEnv env;
    // The test's program folder can be written, so the file is placed right beside the program.
    EXPECT_EQ(TSystemDM::LoginIniPath(env.programDir()),
              QDir(env.programDir()).filePath(u"VTlogin.ini"_s));
    // A folder that cannot take the file (here: one that is not there) gives the user's own.
    const QString perUser = TSystemDM::LoginIniPath(env.programDir() + u"/missing/bin"_s);
    EXPECT_EQ(perUser, QDir(env.configDir()).filePath(u"vorta/VTlogin.ini"_s));
}

TEST(StartUp, AYesToTheCurrencyQuestionConnectsAndOpensTheRates)
{
    ClientEnv env;
    TestDatabase db;
    env.writeConnection(db.connectionString(), {u"user_name=SYSDBA"_s});
    // Loaded after writeConnection and saved as a whole, so the connection settings stay in the
    // file beside the added IsSetCurs.
    vorta::settings::IniFile ini(env.loginIni());
    ini.setValue(u"При старте"_s, u"IsSetCurs"_s, 1);
    ini.save();
    // The rates window is looked up by unit name and number, so it must be registered before the
    // start.
    TMasterForm::RegisterUnit<TAppManager>(u"MasterP1"_s, 0);
    vorta::ui::Script script;
    script.answer(Button::Yes);
    {
        TStartClass start(env.programDir());
        auto* manager = qobject_cast<TAppManager*>(start.MasterFormObject()->CurrentWindow());
        ASSERT_NE(manager, nullptr);
        // The window is asked to locate exactly once, with 4; a repeated call would make the list
        // longer.
        EXPECT_EQ(manager->located, QList<int>({4}));
        EXPECT_EQ(start.MasterFormObject()->WindowCaptions(),
                  QStringList({u"Приступая к работе..."_s, u"Менеджер констант"_s}));
        EXPECT_TRUE(FAppDM->FIBAppDB->isOpen());
    }
    // The registration is static and outlives TStartClass, so it is emptied here to keep it from
    // reaching later tests.
    TMasterForm::RegisterUnit(u"MasterP1"_s, 0, nullptr, {});
    // The currency question is the only message; connecting adds none.
    EXPECT_EQ(script.messages().size(), 1);
}
