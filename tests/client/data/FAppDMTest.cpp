/*
 * Runs the client's data module through its life: reading connection settings, connecting, keeping
 * user settings in the database, checking and upgrading the structure, and reporting server
 * errors. A connection test makes a ClientEnv and a TestDatabase, writes VTlogin.ini and then
 * builds the DataModules, while a Script answers and records the dialogs. Leaving the scope of the
 * modules stands for the program's exit, so some checks come after the closing brace. The helpers
 * open attachments of their own and therefore see committed data, not what the module still holds
 * open.
 */
#include "client/data/UAppSettings.h"
#include "client/data/UFAppDM.h"
#include "client/data/UPasswordStore.h"
#include "client/shell/USystemDM.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/settings/IniFile.h"
#include "platform/settings/PropStorage.h"
#include "platform/ui/Script.h"
#include "tests/client/data/ClientEnv.h"
#include "tests/support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using vorta::test::ClientEnv;
using vorta::test::DataModules;
using vorta::test::TestDatabase;
using vorta::ui::Button;
using vorta::ui::Icon;

namespace {

// Runs statements on the database through an attachment of the test's own.
void execSql(const TestDatabase& db, const QStringList& statements)
{
    auto connection = db.connect();
    // One transaction object serves the whole list but is committed after each statement, because
    // later statements build on structure changes that Firebird applies at commit. If a statement
    // throws, those before it stay in the database.
    vorta::db::Transaction tr(*connection);
    for (const QString& sql : statements) {
        vorta::db::Query query(*connection, tr);
        // Parameter parsing is off because these statements carry their values as literals.
        query.setParamCheck(false);
        query.setSql(sql);
        query.exec();
        tr.commit();
    }
}

QVariant scalar(const TestDatabase& db, const QString& sql)
{
    auto connection = db.connect();
    vorta::db::Transaction tr(*connection);
    vorta::db::Query query(*connection, tr);
    query.setSql(sql);
    query.exec();
    // Takes the first column of the first row. Without a row the result is an invalid QVariant,
    // which toInt turns into 0 and toString into empty text.
    return query.next() ? query.value(0) : QVariant();
}

int optionsColumns(const TestDatabase& db)
{
    // Firebird stores unquoted names in upper case, so the literal has to be OPTIONS in capitals.
    return scalar(db,
                  u"Select count(*) from rdb$relation_fields where rdb$relation_name = 'OPTIONS'"_s)
        .toInt();
}

// Gives OPTIONS exactly count columns: with VERDATA while count allows, padding columns after.
void shapeOptions(const TestDatabase& db, int count, bool withVerData)
{
    // VERDATA goes first and in a call of its own, so that the count taken next no longer includes
    // it.
    if (!withVerData)
        execSql(db, {u"ALTER TABLE OPTIONS DROP VERDATA"_s});
    int current = optionsColumns(db);
    QStringList statements;
    // Both counters advance together: with 27 columns present and 29 wanted, TESTPAD1 and TESTPAD2
    // are added.
    for (int i = 1; current < count; ++i, ++current)
        statements.append(u"ALTER TABLE OPTIONS ADD TESTPAD%1 SMALLINT"_s.arg(i));
    static const QStringList droppable = {u"OP7"_s, u"PHONE"_s, u"ADRES"_s};
    // At most three columns can be given up, in the order listed; going from 28 to 27 drops OP7
    // alone. A smaller count than that allows is caught by the assertion below, which ends this
    // helper but not the calling test.
    for (int i = 0; current > count && i < droppable.size(); ++i, --current)
        statements.append(u"ALTER TABLE OPTIONS DROP "_s + droppable[i]);
    if (!statements.isEmpty())
        execSql(db, statements);
    ASSERT_EQ(optionsColumns(db), count);
}

// Tells three states apart: "<no row>" when the user has no profile row, an empty string when the
// row exists with a null blob, and otherwise the blob read as UTF-8.
QString profileText(const TestDatabase& db, const QString& user = u"SYSDBA"_s)
{
    auto connection = db.connect();
    vorta::db::Transaction tr(*connection);
    vorta::db::Query query(*connection, tr);
    query.setSql(u"Select UserProfile from UserProfile where UserName = ?U"_s);
    query.setParam(u"U"_s, user);
    query.exec();
    if (!query.next())
        return u"<no row>"_s;
    const QVariant value = query.value(0);
    return value.isNull() ? QString() : QString::fromUtf8(value.toByteArray());
}

QStringList iniFiles(const ClientEnv& env)
{
    return QDir(env.tempDir()).entryList({u"*.ini"_s}, QDir::Files);
}

} // namespace

// Blanks around a name do not matter either: " Tcp " is TCP. Empty text and the unlisted IPX both
// fall back to Local.
TEST(FAppDMSettings, ProtocolNamesMapCaseInsensitivelyAndOtherTextIsLocal)
{
    const QList<QPair<QString, TSecurityProtocol>> cases = {
        {u"Local"_s, TSecurityProtocol::Local},
        {u"LOCAL"_s, TSecurityProtocol::Local},
        {u"tcp"_s, TSecurityProtocol::TCP},
        {u" Tcp "_s, TSecurityProtocol::TCP},
        {u"SPX"_s, TSecurityProtocol::SPX},
        {u"spx"_s, TSecurityProtocol::SPX},
        {u"NetBEUI"_s, TSecurityProtocol::NamedPipe},
        {u"NETBEUI"_s, TSecurityProtocol::NamedPipe},
        {u""_s, TSecurityProtocol::Local},
        {u"IPX"_s, TSecurityProtocol::Local},
    };
    for (const auto& [name, protocol] : cases)
        EXPECT_EQ(TFAppDM::ProtocolFromName(name), protocol) << name.toStdString();
}

TEST(FAppDMSettings, GetIBSettingLoadsEveryLineInFileOrderAndTheServiceDefaults)
{
    // Must exist before the password is protected, since the password key belongs to the per-user
    // folder that this object redirects.
    ClientEnv env;
    // The password holds an equals sign and Cyrillic letters, so the test also shows that a line
    // is divided at its first equals sign and that the text survives protection unchanged.
    const QString sealed = TPasswordStore::Protect(u"Пароль=1"_s);
    ASSERT_TRUE(TPasswordStore::IsProtected(sealed));
    env.writeLoginIni(
        u"[Database Location]\nDataBaseName=/data/base.gdb\nDataBase=srv:/data/base.gdb\n"
        "[Database Setting]\nuser_name=sysdba\npassword=%1\nlc_ctype=WIN1251\n"
        "sql_role_name=MANAGER\n"
        "[Database Setting Custom]\nnum_buffers=200\n"
        "[Network Setting]\nprotocol=tcp\nserver=srv\n"_s.arg(sealed));
    DataModules modules(env);
    TFAppDM* dm = modules.appDM();
    dm->GetIBSetting();
    EXPECT_EQ(dm->FIBAppDB->databaseName(), u"srv:/data/base.gdb"_s);
    // Lines of the custom section follow those of the main one, which puts num_buffers last, and
    // the password appears in the clear.
    EXPECT_EQ(dm->FIBAppDB->params(),
              QStringList({u"user_name=sysdba"_s, u"password=Пароль=1"_s, u"lc_ctype=WIN1251"_s,
                           u"sql_role_name=MANAGER"_s, u"num_buffers=200"_s}));
    // The service gets just the user and the password. Its user name is raised to capitals, while
    // the connection above keeps sysdba as written.
    EXPECT_EQ(dm->SecurityParams(), QStringList({u"user_name=SYSDBA"_s, u"password=Пароль=1"_s}));
    EXPECT_EQ(dm->SecurityServerName(), u"srv"_s);
    EXPECT_EQ(dm->SecurityProtocol(), TSecurityProtocol::TCP);

    // Nothing given: the service gets NONE for both and the local protocol.
    env.writeLoginIni(u"[Database Location]\nDataBase=/x.fdb\n"_s);
    // New modules are built after the file is rewritten, so nothing loaded earlier can stand in
    // for the missing lines.
    DataModules bare(env);
    bare.appDM()->GetIBSetting();
    EXPECT_EQ(bare.appDM()->SecurityParams(),
              QStringList({u"user_name=NONE"_s, u"password=NONE"_s}));
    EXPECT_EQ(bare.appDM()->SecurityProtocol(), TSecurityProtocol::Local);
    // The NONE defaults belong to the service alone; the connection's own list stays empty.
    EXPECT_TRUE(bare.appDM()->FIBAppDB->params().isEmpty());
}

// Follows user settings through a full cycle: a first connection creates the row, the exit fills
// it, and a second run reads the values back.
TEST(FAppDMConnection, FirstLoginCreatesTheProfileRowAndTheExitWritesTheWholeText)
{
    ClientEnv env;
    TestDatabase db;
    env.writeConnection(db.connectionString(), {u"user_name=SYSDBA"_s, u"lc_ctype=WIN1251"_s});
    {
        vorta::ui::Script script;
        DataModules modules(env);
        ASSERT_TRUE(modules.appDM()->IBConnect()) << script.texts().join(u'\n').toStdString();
        EXPECT_TRUE(script.messages().isEmpty());
        // The new row is in the database with its blob still empty.
        EXPECT_EQ(profileText(db), QString());
        EXPECT_EQ(modules.systemDM()->GetFontCharSet(), 238);
        // One value goes through the property storage and one straight into the ini file; both
        // must turn up in the profile text.
        modules.systemDM()->SystemPropStorage->setStoredValue(u"CharSet"_s, 1);
        modules.systemDM()->AppIniFile->setValue(u"Список заказов"_s, u"PanelLeft.Width"_s, 240);
        modules.systemDM()->AppIniFile->save();
    }
    const QString text = profileText(db);
    // Lines such as TimeOut=0 were not set by the test, so finding them shows that the exit writes
    // the full set of values and not just the changed ones. Each line is searched for by itself,
    // which leaves their order free.
    for (const QString& line :
         {u"[Параметры]"_s, u"IsSetColumn=0"_s, u"IsCheckIdle=0"_s, u"TimeOut=0"_s, u"CharSet=1"_s,
          u"[Список заказов]"_s, u"PanelLeft.Width=240"_s})
        EXPECT_TRUE(text.contains(line)) << line.toStdString() << " in\n" << text.toStdString();
    EXPECT_TRUE(iniFiles(env).isEmpty());

    // The next run on any machine finds the same settings.
    DataModules next(env);
    // The temporary ini file of the first run is gone, so the new modules start from the default
    // 238. The stored 1 appears after the connection, which shows that it comes from the database.
    EXPECT_EQ(next.systemDM()->GetFontCharSet(), 238);
    ASSERT_TRUE(next.appDM()->IBConnect());
    EXPECT_EQ(next.systemDM()->GetFontCharSet(), 1);
    EXPECT_EQ(next.systemDM()->AppIniFile->intValue(u"Список заказов"_s, u"PanelLeft.Width"_s, 0),
              240);
}

TEST(FAppDMConnection, ARunThatNeverConnectsLeavesTheDatabaseAloneAndDeletesItsTemporaryFile)
{
    ClientEnv env;
    TestDatabase db;
    env.writeConnection(db.connectionString(), {u"user_name=SYSDBA"_s});
    // Declared outside the block because the file's name is needed after the modules that own it
    // are destroyed.
    QString tempName;
    {
        DataModules modules(env);
        tempName = modules.systemDM()->AppIniFile->fileName();
        EXPECT_TRUE(tempName.startsWith(env.tempDir()));
        EXPECT_FALSE(modules.appDM()->FIBAppDB->isOpen());
    }
    EXPECT_FALSE(QFile::exists(tempName));
    EXPECT_TRUE(iniFiles(env).isEmpty());
    // With no profile row present, it follows that the row is made while connecting and not when
    // the modules are built or destroyed.
    EXPECT_EQ(scalar(db, u"Select count(*) from UserProfile"_s).toInt(), 0);
    // The start-up values are written back to VTlogin.ini, the connection lines kept.
    const QString ini = env.readLoginIni();
    EXPECT_TRUE(ini.contains(u"[При старте]"_s)) << ini.toStdString();
    EXPECT_TRUE(ini.contains(u"IsSetAlone=0"_s));
    EXPECT_TRUE(ini.contains(u"DataBase="_s + db.connectionString()));
}

TEST(FAppDMConnection, OtherConnectionErrorsShowTheirNumber)
{
    ClientEnv env;
    // The path lies in the test's own program folder, where nothing has created such a file, so
    // the connection is bound to fail.
    env.writeConnection(env.programDir() + u"/missing.fdb"_s, {u"user_name=SYSDBA"_s});
    vorta::ui::Script script;
    script.answer(Button::Ok);
    DataModules modules(env);
    EXPECT_FALSE(modules.appDM()->IBConnect());
    EXPECT_FALSE(modules.appDM()->FIBAppDB->isOpen());
    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_EQ(script.messages()[0].icon, Icon::Error);
    // Firebird error codes here have nine digits beginning with 3355; the pattern accepts any of
    // them, so it does not depend on which one the server picks. The dot must also match line
    // breaks, because the server's message may run over several lines.
    static const QRegularExpression form(
        u"^Ошибка при попытке подключения!\rНомер: 3355\\d{5}\rСообщение сервера:\r.+"_s,
        QRegularExpression::DotMatchesEverythingOption);
    EXPECT_TRUE(form.match(script.messages()[0].text).hasMatch())
        << script.messages()[0].text.toStdString();
    EXPECT_TRUE(script.problems().isEmpty());
}

// The version check by the number of OPTIONS columns and the user of the connection.
TEST(FAppDMVersion, OnlyTwentyEightOptionsColumnsMeanThePreviousStructure)
{
    const QString refused =
        u"Версия базы не соответствует версии приложения. Дальнейшая работа не возможна.\r"
        "Необходимо произвести обновление до версии приложения:\r1. Отключите всех пользователей\r"
        "2. Подключитесь под именем SYSDBA\r3. Следуйте инструкциям мастера обновлений"_s;
    const QString wizard =
        u"Мастер обновлений. Необходимо произвести обновление до версии приложения.\r"
        "Убедитесь, что все пользователи отключены.\rПриступить к обновлению?"_s;
    // One round of the check. The expected message also decides which button the script presses.
    struct Case
    {
        int columns;
        bool withVerData;
        QString user;
        bool connects;
        QString message; // empty: none
    };
    // Rounds with 27 and 29 columns connect, so exactly 28 is what marks the old structure. The
    // 27-column round has no VERDATA either, which shows that the number of columns decides and
    // not the absence of that one.
    const Case cases[] = {
        {27, false, u"VTUSER"_s, true, {}},       {28, false, u"VTUSER"_s, false, refused},
        {28, false, u"sysdba"_s, false, refused}, // compared exactly as stored
        {28, false, u"SYSDBA"_s, false, wizard},  // declined below
        {29, true, u"VTUSER"_s, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.columns);
        SCOPED_TRACE(c.user.toStdString());
        // Each round needs a new environment and database, because shaping OPTIONS alters the
        // table for good.
        ClientEnv env;
        TestDatabase db;
        // Connecting looks up the user's profile row and creates a missing one, so VTUSER needs
        // rights on that table.
        execSql(db, {u"GRANT ALL ON USERPROFILE TO PUBLIC"_s});
        shapeOptions(db, c.columns, c.withVerData);
        env.writeConnection(db.connectionString(), {u"user_name="_s + c.user});
        vorta::ui::Script script;
        // Declining the wizard leaves the old structure in place, so the connection must end up
        // closed just as after a refusal.
        script.answer(c.message == wizard ? Button::No : Button::Ok);
        DataModules modules(env);
        EXPECT_EQ(modules.appDM()->IBConnect(), c.connects);
        EXPECT_EQ(modules.appDM()->FIBAppDB->isOpen(), c.connects);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(script.messages().isEmpty()) << script.texts().join(u'\n').toStdString();
        } else {
            ASSERT_EQ(script.messages().size(), 1);
            EXPECT_EQ(script.messages()[0].text, c.message);
            EXPECT_EQ(script.messages()[0].icon,
                      c.message == wizard ? Icon::Confirmation : Icon::Information);
        }
    }
}

// Takes a database back to the previous structure, lets the wizard upgrade it during the
// connection, and then tests the installed triggers by their effect: stock and factor checks, the
// journal, invoice totals and two users competing for one lot.
TEST(FAppDMVersion, TheUpgradeWizardInstallsTheStockTriggersAndStampsTheVersion)
{
    ClientEnv env;
    TestDatabase db(TestDatabase::Content::Schema);
    // A database of the previous structure: no VERDATA, stock triggers that check nothing, no
    // stock lock table, and a write-off whose total nobody kept (no running sum either).
    shapeOptions(db, 28, false);
    // The order counts. Trigger and procedure bodies are emptied before the table and the column
    // are dropped, because Firebird refuses to drop what a trigger or procedure still uses. The
    // rows then go from section down to item, so each finds its parent. With the checks emptied,
    // two write-off lines go in although no receipt covers them.
    execSql(
        db,
        {u"ALTER TRIGGER REMAINDER_UPDATE_01 AS BEGIN END"_s,
         u"ALTER TRIGGER REMAINDER_INSERT_01 AS BEGIN END"_s, u"DROP INDEX EXCHANGE_LATEST"_s,
         u"ALTER TRIGGER REMAINDER_STOCK_AIUD AS BEGIN END"_s,
         u"ALTER PROCEDURE SP_STOCKLOCK AS BEGIN END"_s, u"DROP TABLE REMAINDERLOCK"_s,
         u"ALTER PROCEDURE SP_TOTALS_INVOICE02 (FIDKEY INTEGER, FOWNER NUMERIC(18,4)) AS BEGIN END"_s,
         u"ALTER TABLE INVOICE02 DROP AMOUNTOWNER_EXACT"_s,
         u"INSERT INTO DEPOT (IDKEY, TEXT, ISDEL) VALUES (901, 'Склад Тест', 0)"_s,
         u"INSERT INTO INVOICE02 (IDKEY, IDDATE, IDNO, IDDEPOT) VALUES (901, '2024-01-05', 'С-1', 901)"_s,
         u"INSERT INTO COMMODITYL0 (IDKEY, TEXT, ISDEL) VALUES (901, 'Раздел', 0)"_s,
         u"INSERT INTO COMMODITYL1 (IDKEY, IDCOMMODITYL0, TEXT, ISDEL) VALUES (901, 901, 'Группа', 0)"_s,
         u"INSERT INTO COMMODITYL2 (IDKEY, IDCOMMODITYL1, TEXT, ISDEL) VALUES (901, 901, 'Подгруппа', 0)"_s,
         u"INSERT INTO COMMODITY (IDKEY, IDCOMMODITYL2, TEXT, ISDEL) VALUES (901, 901, 'Товар', 0)"_s,
         u"INSERT INTO COMMODITYDETAILS (IDKEY, IDCOMMODITY, CODEOWNER, TEXT, FACTOR, ISDEL) "
         "VALUES (903, 901, 'К-903', 'Провод', 0, 0)"_s,
         u"INSERT INTO DEALERSHIP02 (IDINVOICE02, IDCOMMODITYDETAILS, IDCOLOR, PRICEOWNER, "
         u"QUANTITY) "
         "VALUES (901, 903, 0, 0.33, 0.33)"_s,
         u"INSERT INTO DEALERSHIP02 (IDINVOICE02, IDCOMMODITYDETAILS, IDCOLOR, PRICEOWNER, "
         u"QUANTITY) "
         "VALUES (901, 903, 0, 0.33, 0.33)"_s});
    // Fixes the starting point: the invoice has two lines but a total of 0.00, so a correct total
    // later on must be the work of the upgrade.
    ASSERT_EQ(scalar(db, u"Select AmountOwner from Invoice02 where IDKey = 901"_s).toString(),
              u"0.00"_s);
    env.writeConnection(db.connectionString(), {u"user_name=SYSDBA"_s, u"lc_ctype=WIN1251"_s});
    vorta::ui::Script script;
    // Yes starts the upgrade and Ok closes the message that reports its end.
    script.answer(Button::Yes).answer(Button::Ok);
    {
        DataModules modules(env);
        ASSERT_TRUE(modules.appDM()->IBConnect()) << script.texts().join(u'\n').toStdString();
        ASSERT_EQ(script.messages().size(), 2);
        EXPECT_EQ(script.messages()[1].text, u"Обновление завершено!"_s);
    }
    // The 28 columns plus the restored VERDATA make 29, the number the version check lets through.
    EXPECT_EQ(optionsColumns(db), 29);
    EXPECT_EQ(scalar(db, u"Select VerData from Options"_s).toString(), u"1.1"_s);
    // The rate index the catalogue needs comes with the upgrade.
    EXPECT_EQ(scalar(db, u"Select count(*) from RDB$INDICES where RDB$INDEX_NAME = "
                         u"'EXCHANGE_LATEST'"_s)
                  .toInt(),
              1);

    // The installed trigger at work: stock 10 of an item whose quantities are multiples of 5.
    execSql(
        db,
        {
            u"UPDATE OPTIONS SET OP1 = 1, OP5 = 1"_s,
            u"INSERT INTO COMMODITYDETAILS (IDKEY, IDCOMMODITY, CODEOWNER, TEXT, FACTOR, ISDEL) "
            "VALUES (901, 901, 'К-901', 'Кабель медный', 5, 0)"_s,
            u"INSERT INTO COMMODITYDETAILS (IDKEY, IDCOMMODITY, CODEOWNER, TEXT, FACTOR, ISDEL) "
            "VALUES (902, 901, 'К-902', 'Кабель в бухтах', 200, 0)"_s,
            u"INSERT INTO REMAINDER (IDKEY, IDDATE, IDDEPOT, IDCOMMODITYDETAILS, PRICEOWNER, "
            u"IDCOLOR, "
            "QUANTITY, QUANTITYIN, BACKLOG, IDTABLE) VALUES (901, '2024-01-10', 901, 901, 12.5, 0, 10, 0, 0, 1)"_s,
            u"INSERT INTO REMAINDER (IDKEY, IDDATE, IDDEPOT, IDCOMMODITYDETAILS, PRICEOWNER, "
            u"IDCOLOR, "
            "QUANTITY, QUANTITYIN, BACKLOG, IDTABLE) VALUES (902, '2024-01-20', 901, 901, 12.5, 0, -5, 0, 0, 4)"_s,
        });
    // An update or insert to try, with the refusal it should meet.
    struct Case
    {
        QString update;
        QString refusedBy; // the exception's message start, empty when accepted
    };
    // The cases share one database and build on each other, so their order matters. At the start
    // the lot holds 10 - 5 = 5. The quantities -15 and 0 are multiples of 5, so just the stock
    // check can refuse them; 12 would still cover the withdrawal, so just the factor check can.
    // The accepted 400 of item 902 is the stock that the next case overdraws: 400 - 600 < 0.
    const Case cases[] = {
        // Withdrawal grows beyond the stock: 10 - 5 + (-15) < 0.
        {u"UPDATE REMAINDER SET QUANTITY = -15 WHERE IDKEY = 902"_s, u"Недостаточно товара"_s},
        // The receipt shrinks below what was taken: 10 - 10 + 0 + (-5) < 0 as 0 < 5.
        {u"UPDATE REMAINDER SET QUANTITY = 0 WHERE IDKEY = 901"_s, u"Недостаточно товара"_s},
        // Moving the receipt to another price leaves the withdrawal uncovered.
        {u"UPDATE REMAINDER SET PRICEOWNER = 13 WHERE IDKEY = 901"_s, u"Недостаточно товара"_s},
        // Not a multiple of the item's factor.
        {u"UPDATE REMAINDER SET QUANTITY = 12 WHERE IDKEY = 901"_s,
         u"Количество товара не кратно"_s},
        {u"UPDATE REMAINDER SET QUANTITY = 15 WHERE IDKEY = 901"_s, {}},
        // The same refusals as a new database makes for new rows: 200.01 is no multiple of 200
        // (a quotient kept to four places would let it pass), a withdrawal must find its stock.
        {u"INSERT INTO REMAINDER (IDKEY, IDDATE, IDDEPOT, IDCOMMODITYDETAILS, PRICEOWNER, "
         "IDCOLOR, QUANTITY, QUANTITYIN, BACKLOG, IDTABLE) VALUES (903, '2024-01-10', 901, 902, "
         "3, 0, 200.01, 0, 0, 1)"_s,
         u"Количество товара не кратно"_s},
        {u"INSERT INTO REMAINDER (IDKEY, IDDATE, IDDEPOT, IDCOMMODITYDETAILS, PRICEOWNER, "
         "IDCOLOR, QUANTITY, QUANTITYIN, BACKLOG, IDTABLE) VALUES (904, '2024-01-10', 901, 902, "
         "3, 0, 400, 0, 0, 1)"_s,
         {}},
        {u"INSERT INTO REMAINDER (IDKEY, IDDATE, IDDEPOT, IDCOMMODITYDETAILS, PRICEOWNER, "
         "IDCOLOR, QUANTITY, QUANTITYIN, BACKLOG, IDTABLE) VALUES (905, '2024-01-11', 901, 902, "
         "3, 0, -600, 0, 0, 2)"_s,
         u"Недостаточно товара"_s},
        {u"UPDATE REMAINDER SET QUANTITY = 200.01 WHERE IDKEY = 904"_s,
         u"Количество товара не кратно"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.update.toStdString());
        // Both directions are checked: a statement that passes must have no refusal listed, and
        // one that throws must have one, with its text found in the error. A refused statement
        // throws before the helper reaches its commit.
        try {
            execSql(db, {c.update});
            EXPECT_TRUE(c.refusedBy.isEmpty());
        } catch (const vorta::db::Error& e) {
            EXPECT_FALSE(c.refusedBy.isEmpty()) << e.what();
            EXPECT_TRUE(e.message().contains(c.refusedBy)) << e.what();
        }
    }
    // The accepted change is in the journal with the before and after texts.
    const QString journal =
        scalar(db, u"Select first 1 Discription from Dealership_log where IDUpdateName = 'Правка' "
                   "and Discription containing 'К-901' order by IDKey desc"_s)
            .toString();
    // The blanks before the labels are part of the journal's text and must match exactly, as must
    // the carriage returns between lines.
    const QString expectedStart =
        u"    До события  \r          Дата - 2024-01-10\r"
        " Подразделение - Склад Тест\r  Наименование -(К-901) Кабель медный\r"
        "  Тип поставки - Красный"_s;
    EXPECT_TRUE(journal.startsWith(expectedStart)) << journal.toStdString();
    EXPECT_TRUE(journal.contains(u"\r\r  После события  \r"_s)) << journal.toStdString();
    // The entry read is the newest edit of item К-901, so it shows the accepted change from 10 to
    // 15 and none of the refused ones.
    EXPECT_TRUE(journal.contains(u"    Количество - 15"_s)) << journal.toStdString();
    // The row carries IDTABLE 1, which the journal records as the word Приход.
    EXPECT_EQ(scalar(db,
                     u"Select first 1 IDTable from Dealership_log where IDUpdateName = 'Правка' "
                     "and Discription containing 'К-901' order by IDKey desc"_s)
                  .toString(),
              u"Приход"_s);

    // The write-off's total now starts from its lines (2 x 0.1089, rounded once) and follows them.
    EXPECT_EQ(scalar(db, u"Select AmountOwner from Invoice02 where IDKey = 901"_s).toString(),
              u"0.22"_s);

    // Two users booking the same lot at the same moment, each in the document window's
    // transaction: the second is refused at once with the conflict message, never below zero.
    execSql(db, {u"INSERT INTO INVOICE01 (IDKEY, IDDATE, IDNO, IDCURRENCY, IDDEPOT) "
                 "VALUES (901, CURRENT_DATE, 'П-1', 'USD', 901)"_s,
                 u"INSERT INTO DEALERSHIP01 (IDINVOICE01, IDCOMMODITYDETAILS, IDCOLOR, "
                 u"PRICEORIGINAL, PRICEOWNER, "
                 "QUANTITY) VALUES (901, 903, 0, 7, 7, 10)"_s});
    // With nowait a lock conflict is raised at once. Both transactions run in this one thread, so
    // a waiting second write-off would block for good: the first commits further down.
    const QStringList window{u"write"_s, u"nowait"_s, u"rec_version"_s, u"read_committed"_s};
    auto first = db.connect();
    auto second = db.connect();
    vorta::db::Transaction tr1(*first, window);
    vorta::db::Transaction tr2(*second, window);
    // Books a write-off of 10 pieces at price 7, the invoice before its line. It does not commit,
    // so the caller decides how long the transaction stays open.
    const auto writeOff = [](vorta::db::Database& connection, vorta::db::Transaction& tr, int key) {
        for (
            const QString& sql :
            {u"INSERT INTO INVOICE02 (IDKEY, IDDATE, IDNO, IDDEPOT) VALUES (%1, CURRENT_DATE, 'С', 901)"_s,
             u"INSERT INTO DEALERSHIP02 (IDINVOICE02, IDCOMMODITYDETAILS, IDCOLOR, PRICEOWNER, "
             u"QUANTITY) "
             "VALUES (%1, 903, 0, 7, 10)"_s}) {
            vorta::db::Query query(connection, tr);
            query.setSql(sql.arg(key));
            query.exec();
        }
    };
    // Takes the whole lot of 10 and stays uncommitted while the second connection tries the same.
    writeOff(*first, tr1, 902);
    try {
        writeOff(*second, tr2, 903);
        // Reached when no exception came. It records a failure without leaving the test, so the
        // transactions below are still ended.
        ADD_FAILURE() << "the second write-off of the lot went through";
    } catch (const vorta::db::Error& e) {
        EXPECT_TRUE(e.message().contains(
            u"Остаток товара изменен другим пользователем. Повторите операцию. Товар: (К-903) Провод; склад: Склад Тест."_s))
            << e.what();
    }
    // The refused write-off is undone before the successful one is committed, so the sums below
    // see one booking.
    tr2.rollback();
    tr1.commit();
    // Two rows remain for the lot, the receipt of 10 and the withdrawal of 10, which add up to
    // 0.00. A second booking would show as a third row and a negative sum. The price condition
    // keeps out the old lines booked at 0.33.
    EXPECT_EQ(scalar(db, u"Select Sum(Quantity) || ' ' || Count(*) from Remainder "
                         "where IDCommodityDetails = 903 and PriceOwner = 7"_s)
                  .toString(),
              u"0.00 2"_s);
    // The upgraded total follows new lines as well: 7 * 10 = 70.00.
    EXPECT_EQ(scalar(db, u"Select AmountOwner from Invoice02 where IDKey = 902"_s).toString(),
              u"70.00"_s);
}

// A lost connection has one dialog, the lost-connection handler's; the hook stays silent on it.
TEST(FAppDMErrors, TheServerErrorHookReportsMissingPrivilegesOnly)
{
    ClientEnv env;
    TestDatabase db;
    env.writeConnection(db.connectionString(), {u"user_name=SYSDBA"_s});
    DataModules modules(env);
    // An error as the server would report it, and whether the hook should show it.
    struct Case
    {
        long code;
        int sqlCode;
        bool shown;
    };
    // Of the ten pairs just 335544352 with -551 is shown. Code 335544721 appears with two SQL
    // codes and is silent with both, and the -803 pair shows that an ordinary data error is not
    // reported here either.
    const Case cases[] = {
        {335544528, -901, false}, {335544722, -902, false}, {335544726, -902, false},
        {335544727, -902, false}, {335544741, -902, false}, {335544721, -902, false},
        {335544721, -901, false}, {335544472, -902, false}, {335544352, -551, true},
        {335544665, -803, false},
    };
    {
        // Closed connection: the hook stays silent.
        vorta::ui::Script script;
        // This is the same error that is shown once connected, so the silence here can come from
        // nothing but the closed connection.
        modules.appDM()->pFibErrorHandler1FIBErrorEvent(vorta::db::Error(u"x"_s, 335544352, -551));
        EXPECT_TRUE(script.messages().isEmpty());
    }
    ASSERT_TRUE(modules.appDM()->IBConnect());
    for (const Case& c : cases) {
        vorta::ui::Script script;
        script.answer(Button::Ok);
        // The handler is called directly with a made-up error, so no real fault has to be provoked
        // on the server. The code is part of the text, which ties the message to its case.
        modules.appDM()->pFibErrorHandler1FIBErrorEvent(
            vorta::db::Error(u"сбой %1"_s.arg(c.code), c.code, c.sqlCode));
        ASSERT_EQ(script.messages().size(), c.shown ? 1 : 0) << c.code << " " << c.sqlCode;
        if (c.shown) {
            EXPECT_EQ(script.messages()[0].text,
                      u"Ошибка! Сообщение сервера:\rсбой %1"_s.arg(c.code));
        }
    }
}

// The data module stands without the shell: it tells of the idle time-out through its signal,
// with the settings of the data layer alone and no main window.
TEST(FAppDMSignals, AnIdleTimeOutWithoutADialogIsSignalledAndClearsTheConnection)
{
    ClientEnv env;
    // The settings object comes before the data module and, as a local declared earlier, also
    // outlives it. The assertion below makes sure that AppSettings returns this very object, with
    // no TSystemDM involved.
    TAppSettings settings(env.programDir());
    TFAppDM appDM(nullptr, env.programDir());
    ASSERT_EQ(AppSettings(), &settings);
    int terminated = 0;
    int timedOut = 0;
    // Counts requests to end the program. The count must stay at zero, because the time-out is
    // announced by the signal and the response is left to whoever listens.
    appDM.TerminateApplication = [&terminated] { ++terminated; };
    QObject::connect(&appDM, &TFAppDM::IdleTimedOut, [&timedOut] { ++timedOut; });
    // Gives the connection a parameter to lose; otherwise the check for an empty list at the end
    // would prove nothing.
    appDM.FIBAppDB->setParams({u"user_name=SYSDBA"_s});
    // The time-out handler is called directly, so the test neither waits for a real idle period
    // nor needs an open connection.
    appDM.FIBAppDBTimeout();
    EXPECT_EQ(timedOut, 1);
    EXPECT_EQ(terminated, 0);
    EXPECT_TRUE(appDM.FIBAppDB->params().isEmpty());
    // Without the shell's login dialog a refused login stays refused.
    EXPECT_FALSE(appDM.LoginPrompt);
}
