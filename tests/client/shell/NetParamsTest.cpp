/*
 * Drives the connection settings dialog against a scratch login ini and checks what reaches the
 * file, what a new dialog shows and what the database object receives. Apart from the pure string
 * case, a test writes the ini first, then builds the data modules and then the dialog, because the
 * dialog shows the stored values as soon as it is constructed. Edits go straight into its public
 * controls, followed by ParamsEditExit where leaving a field matters, and saving or cancelling
 * ends it. GetIBSetting then carries the saved values over to the parameters of FIBAppDB.
 */
#include "client/data/UFAppDM.h"
#include "client/data/UPasswordStore.h"
#include "client/shell/UNetParams.h"
#include "client/shell/USystemDM.h"
#include "platform/db/Database.h"
#include "platform/settings/IniFile.h"
#include "tests/client/data/ClientEnv.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using vorta::test::ClientEnv;
using vorta::test::DataModules;

namespace {

// Builds a new object on each call, so a test that has just saved does not compare against values
// loaded before the save.
vorta::settings::IniFile readIni(const ClientEnv& env)
{
    return vorta::settings::IniFile(env.loginIni());
}

} // namespace

TEST(NetParams, TheConnectionStringFollowsTheProtocol)
{
    // Server and path are the same throughout, so only the joining differs: Local drops the
    // server, TCP puts a colon after it, SPX an at sign, and NetBEUI two backslashes before and
    // one after. The path keeps its own leading slash in each form.
    const struct
    {
        QString protocol;
        QString expected;
    } cases[] = {
        {u"Local"_s, u"/data/vorta.fdb"_s},
        {u"TCP"_s, u"srv:/data/vorta.fdb"_s},
        {u"SPX"_s, u"srv@/data/vorta.fdb"_s},
        {u"NetBEUI"_s, u"\\\\srv\\/data/vorta.fdb"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TNetParams::ComposeDataBase(c.protocol, u"srv"_s, u"/data/vorta.fdb"_s),
                  c.expected);
}

TEST(NetParams, SavingWritesTheSettingsWithThePasswordSealedAndReadsThemBack)
{
    ClientEnv env;
    // The custom line old=1 is there to be replaced: the exact list of lines compared after saving
    // would fail if the new text were merged with the earlier one.
    env.writeLoginIni(u"[Database Setting]\nuser_name=OLD\n[Database Setting Custom]\nold=1\n"_s);
    DataModules modules(env);
    {
        TNetParams dialog;
        // The ini names neither a character set nor a protocol, so these are the values shown for
        // absent keys.
        EXPECT_EQ(dialog.CharSetEdit->text(), u"WIN1251"_s);
        EXPECT_EQ(dialog.ProtocolBox->currentText(), u"Local"_s);
        // The blanks around the path and the server must not reach the file, neither in the single
        // values nor in the joined db.local:/data/склад.fdb.
        dialog.DataBaseEdit->setText(u"  /data/склад.fdb "_s);
        dialog.ServerEdit->setText(u" db.local "_s);
        dialog.ProtocolBox->setCurrentText(u"TCP"_s);
        dialog.UserNameEdit->setText(u"MANAGER"_s);
        dialog.PasswordEdit->setText(u"секрет=42"_s);
        // A role made of blanks counts as empty: the key list compared below has no entry for it.
        dialog.RoleEdit->setText(u"  "_s);
        dialog.CustomEdit->setPlainText(u"num_buffers=300\nsql_dialect=3"_s);
        // setText moves no focus, so the handler for leaving a field is called by hand before
        // saving.
        dialog.ParamsEditExit();
        dialog.SaveBtnClick();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    const vorta::settings::IniFile ini = readIni(env);
    EXPECT_EQ(ini.value(u"Database Location"_s, u"DataBaseName"_s), u"/data/склад.fdb"_s);
    EXPECT_EQ(ini.value(u"Database Location"_s, u"DataBase"_s), u"db.local:/data/склад.fdb"_s);
    EXPECT_EQ(ini.value(u"Network Setting"_s, u"protocol"_s), u"TCP"_s);
    EXPECT_EQ(ini.value(u"Network Setting"_s, u"server"_s), u"db.local"_s);
    EXPECT_EQ(ini.keys(u"Database Setting"_s),
              QStringList({u"user_name"_s, u"password"_s, u"lc_ctype"_s}));
    EXPECT_EQ(ini.sectionLines(u"Database Setting Custom"_s),
              QStringList({u"num_buffers=300"_s, u"sql_dialect=3"_s}));
    // Never in clear text; only this user's key opens it.
    const QString text = env.readLoginIni();
    // Only the part ahead of the equals sign is searched for, so a value cut or escaped at that
    // sign would still be noticed.
    EXPECT_FALSE(text.contains(u"секрет"_s)) << text.toStdString();
    EXPECT_TRUE(TPasswordStore::IsProtected(ini.value(u"Database Setting"_s, u"password"_s)));
    const QFileInfo key(TPasswordStore::KeyFilePath());
    ASSERT_TRUE(key.exists());
    EXPECT_TRUE(key.absoluteFilePath().startsWith(env.configDir()));
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    // Nothing may remain after masking with the group and other bits: mode 0600 passes, while 0640
    // leaves ReadGroup and fails.
    EXPECT_EQ(key.permissions() & others, QFile::Permissions());
    EXPECT_TRUE(key.permissions().testFlags(QFile::ReadOwner | QFile::WriteOwner));

    // The dialog and the connection see the password again.
    TNetParams again;
    EXPECT_EQ(again.PasswordEdit->text(), u"секрет=42"_s);
    // The modules were created before the save, so the settings have to be read again before the
    // parameter is compared.
    modules.appDM()->GetIBSetting();
    EXPECT_EQ(modules.appDM()->FIBAppDB->param(u"password"_s), u"секрет=42"_s);
}

TEST(NetParams, APlainPasswordOfAnOlderFileIsStillReadAndSealedOnTheNextSave)
{
    ClientEnv env;
    env.writeLoginIni(u"[Database Setting]\nuser_name=SYSDBA\npassword=masterkey\n"_s);
    DataModules modules(env);
    modules.appDM()->GetIBSetting();
    EXPECT_EQ(modules.appDM()->FIBAppDB->param(u"password"_s), u"masterkey"_s);
    TNetParams dialog;
    EXPECT_EQ(dialog.PasswordEdit->text(), u"masterkey"_s);
    // Saved without touching the boxes: the lines read at opening are kept, the password sealed.
    dialog.SaveBtnClick();
    // Sealing changes only how the password is stored: its clear text leaves the file, yet the
    // next GetIBSetting must hand the same password to the connection.
    EXPECT_FALSE(env.readLoginIni().contains(u"masterkey"_s));
    modules.appDM()->GetIBSetting();
    EXPECT_EQ(modules.appDM()->FIBAppDB->param(u"password"_s), u"masterkey"_s);
    EXPECT_EQ(modules.appDM()->FIBAppDB->param(u"user_name"_s), u"SYSDBA"_s);
}

TEST(NetParams, AnUnknownProtocolShowsNoneAndSavingKeepsTheOldConnectionString)
{
    ClientEnv env;
    env.writeLoginIni(u"[Database Location]\nDataBaseName=/a.fdb\nDataBase=srv:/a.fdb\n"
                      "[Network Setting]\nprotocol=tcp\nserver=srv\n"_s);
    DataModules modules(env);
    TNetParams dialog;
    // The protocol is matched with regard to case: "tcp" in the file is not the box's "TCP", so no
    // entry is selected.
    EXPECT_EQ(dialog.ProtocolBox->currentIndex(), -1);
    dialog.DataBaseEdit->setText(u"/b.fdb"_s);
    // "Имя" left empty and left by the focus: no user_name line is written.
    dialog.ParamsEditExit();
    dialog.SaveBtnClick();
    const vorta::settings::IniFile ini = readIni(env);
    // Without a chosen protocol no new connection string is composed. DataBase keeps srv:/a.fdb
    // although DataBaseName moves on to /b.fdb, and the unknown "tcp" is written back unchanged.
    EXPECT_EQ(ini.value(u"Database Location"_s, u"DataBase"_s), u"srv:/a.fdb"_s);
    EXPECT_EQ(ini.value(u"Database Location"_s, u"DataBaseName"_s), u"/b.fdb"_s);
    EXPECT_EQ(ini.value(u"Network Setting"_s, u"protocol"_s), u"tcp"_s);
    EXPECT_FALSE(ini.hasKey(u"Database Setting"_s, u"user_name"_s));
    EXPECT_EQ(ini.sectionLines(u"Database Setting"_s), QStringList({u"lc_ctype=WIN1251"_s}));
}

TEST(NetParams, CancelWritesNothing)
{
    ClientEnv env;
    const QString original = u"[Database Location]\nDataBase=/a.fdb\n"_s;
    env.writeLoginIni(original);
    {
        DataModules modules(env);
        TNetParams dialog;
        dialog.DataBaseEdit->setText(u"/other.fdb"_s);
        // Leaving the field comes before the cancel, so the test also covers that this step alone
        // does not touch the file.
        dialog.ParamsEditExit();
        dialog.CancelBtn->click();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_EQ(readIni(env).value(u"Database Location"_s, u"DataBase"_s), u"/a.fdb"_s);
    }
}
