// vorta-db as an administrator uses it: create, version, scale data, backup and restore, and
// the refusals that must leave existing files alone and remove half-made databases.

#include "database/tool/DatabaseBuilder.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

// What one run of the program left behind. The two output streams are kept apart, because tests
// require messages on one and silence on the other.
struct ToolRun
{
    // -1 when the program did not end normally, so a crash cannot pass for the ordinary failure
    // code 1.
    int exitCode;
    QString out;
    QString err;
};

// Runs the program and waits for it, up to ten minutes (600000 ms). The given environment replaces
// the inherited one as a whole, so a caller that wants to add variables starts from the system's,
// as the server test does.
ToolRun vortaDb(const QStringList& args,
                const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(VORTA_DB_PROGRAM), args);
    p.waitForFinished(600000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// Counts rows over a connection of its own, separate from the program under test. The path may
// also be a server address when matching parameters are given.
int count(const QString& path, const QString& table,
          const QStringList& params = {QStringLiteral("user_name=SYSDBA"),
                                       QStringLiteral("lc_ctype=WIN1251")})
{
    vorta::db::Database db;
    db.setDatabaseName(path);
    db.setParams(params);
    db.open();
    // Declared after the database and before the query, so on leaving, also through an exception,
    // the query goes first, then the transaction, then the connection.
    vorta::db::Transaction tr(db);
    vorta::db::Query q(db, tr);
    // Table names come from the test's own list, not from outside.
    q.setSql(QStringLiteral("select count(*) from ") + table);
    q.exec();
    // count(*) without grouping gives exactly one row, even for an empty table.
    q.next();
    const int n = q.value(0).toInt();
    tr.commit();
    return n;
}

} // namespace

// Each step works on the file the one before it made, so exit codes are asserted: after a failed
// create or backup the later checks would mean nothing.
TEST(VortaDb, CreateVersionBackupRestore)
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("demo.fdb"));
    ToolRun r = vortaDb({QStringLiteral("create"), db, QStringLiteral("--demo")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_GT(count(db, QStringLiteral("COMMODITYDETAILS")), 0);

    r = vortaDb({QStringLiteral("version"), db});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("version "))) << r.out.toStdString();

    const QString backup = dir.filePath(QStringLiteral("demo.fbk"));
    r = vortaDb({QStringLiteral("backup"), db, backup});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    ASSERT_TRUE(QFileInfo(backup).size() > 0);

    const QString restored = dir.filePath(QStringLiteral("restored.fdb"));
    r = vortaDb({QStringLiteral("restore"), backup, restored});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The original is counted again after the backup, so the restored copy is compared with the
    // source as it is now.
    EXPECT_EQ(count(restored, QStringLiteral("COMMODITYDETAILS")), count(db, QStringLiteral("COMMODITYDETAILS")));
}

TEST(VortaDb, ScaleDataAddsItemsAndMovements)
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("scale.fdb"));
    // Created without --demo, so the items are counted from what a plain database holds.
    ASSERT_EQ(vortaDb({QStringLiteral("create"), db}).exitCode, 0);
    const int before = count(db, QStringLiteral("COMMODITYDETAILS"));
    const ToolRun r = vortaDb({QStringLiteral("demo-data"), db, QStringLiteral("--scale"), QStringLiteral("50")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Exactly one new item per unit of scale.
    EXPECT_EQ(count(db, QStringLiteral("COMMODITYDETAILS")) - before, 50);
    // A lower bound: at least five stock rows for each added item, 250 for a scale of 50.
    EXPECT_GE(count(db, QStringLiteral("REMAINDER")), 50 * 5);
}

TEST(VortaDb, RefusalsLeaveFilesAloneWithAClearMessage)
{
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("existing.fdb"));
    {
        // The inner block closes the file, which writes its content out before the program reads
        // it.
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a database");
    }
    struct Case
    {
        QStringList args;
        QString message;
    };
    // The text file serves as an existing target, as a database to open and as a backup to
    // restore. The rest are a missing folder, a missing database, a negative scale, an unknown
    // command and an unknown value for --functions.
    const QList<Case> cases = {
        {{QStringLiteral("create"), existing}, QStringLiteral("already exists")},
        {{QStringLiteral("create"), dir.filePath(QStringLiteral("no/such/folder/x.fdb"))},
         QStringLiteral("does not exist")},
        {{QStringLiteral("version"), dir.filePath(QStringLiteral("missing.fdb"))},
         QStringLiteral("does not exist")},
        {{QStringLiteral("version"), existing}, QStringLiteral("is not a Firebird database")},
        {{QStringLiteral("restore"), existing, dir.filePath(QStringLiteral("r.fdb"))},
         QStringLiteral("server error")},
        {{QStringLiteral("demo-data"), existing, QStringLiteral("--scale"), QStringLiteral("-3")},
         QStringLiteral("positive")},
        {{QStringLiteral("frobnicate")}, QStringLiteral("usage")},
        {{QStringLiteral("create"), dir.filePath(QStringLiteral("f.fdb")), QStringLiteral("--functions"),
          QStringLiteral("native")},
         QStringLiteral("usage")},
    };
    for (const Case& c : cases) {
        const ToolRun r = vortaDb(c.args);
        // Any non-zero code will do here; what tells the refusals apart is the message on the
        // error stream.
        EXPECT_NE(r.exitCode, 0) << c.args.join(u' ').toStdString();
        EXPECT_TRUE(r.err.contains(c.message)) << c.args.join(u' ').toStdString() << ": " << r.err.toStdString();
    }
    // Read back after all the commands, since several of them were pointed at this file and any
    // one could have overwritten it.
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("not a database"));
    // The failed restore must not leave its target behind either.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("r.fdb"))));
}

// The first row's columns of a statement, as text.
QStringList firstRow(const QString& path, const QString& sql)
{
    vorta::db::Database db;
    db.setDatabaseName(path);
    db.setParams({QStringLiteral("user_name=SYSDBA"), QStringLiteral("lc_ctype=WIN1251")});
    db.open();
    vorta::db::Transaction tr(db);
    vorta::db::Query q(db, tr);
    // The statements carry their values as literals, so there are no parameters to look for.
    q.setParamCheck(false);
    q.setSql(sql);
    q.exec();
    QStringList row;
    // Without a row the list stays empty, which the caller checks for. NULL gets a marker of its
    // own, so it is not mistaken for an empty text.
    if (q.next())
        for (int i = 0; i < q.fieldCount(); ++i)
            row << (q.value(i).isNull() ? QStringLiteral("<NULL>") : q.value(i).toString());
    q.close();
    tr.commit();
    return row;
}

// Builds the same demo company twice, once with each set of functions, and uses the legacy answers
// as the expected ones. No result is written down here except the number of functions.
TEST(VortaDb, UdrFunctionsAnswerAsTheLegacyOnes)
{
    QTemporaryDir dir;
    const QString legacy = dir.filePath(QStringLiteral("legacy.fdb"));
    const QString udr = dir.filePath(QStringLiteral("udr.fdb"));
    ToolRun r = vortaDb({QStringLiteral("create"), legacy, QStringLiteral("--demo")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    r = vortaDb({QStringLiteral("create"), udr, QStringLiteral("--functions"), QStringLiteral("udr"),
                 QStringLiteral("--demo")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();

    // Tells the two kinds apart in Firebird's system table: external engine functions carry an
    // engine name, while legacy ones name a library module.
    const QString kinds = QStringLiteral(
        "SELECT SUM(IIF(RDB$ENGINE_NAME = 'UDR', 1, 0)), SUM(IIF(RDB$MODULE_NAME IS NOT NULL, 1, 0)) "
        "FROM RDB$FUNCTIONS WHERE RDB$FUNCTION_NAME STARTING WITH 'F_'");
    EXPECT_EQ(firstRow(legacy, kinds), (QStringList{QStringLiteral("0"), QStringLiteral("75")}));
    // The mirror image of the legacy database: all 75 are on the new engine and none is left on
    // the old one.
    EXPECT_EQ(firstRow(udr, kinds), (QStringList{QStringLiteral("75"), QStringLiteral("0")}));

    // The demo company's own rows through functions of every family, NULLs included.
    const QStringList queries = {
        QStringLiteral("SELECT SUM(f_DoubleAbs(PRICEPRIVATE - 1000)), MAX(f_Truncate(PRICEOWNER)), "
                       "MAX(f_ProperCase(TEXT)), MIN(f_Left(TEXT, 3)), SUM(f_StringLength(TEXTADD)), "
                       "MAX(f_GenerateSndxIndex(CODEOWNER)), SUM(f_BlobSize(DISCRIPTION)), "
                       "MAX(f_BlobLeft(DISCRIPTION, 5)) FROM COMMODITYDETAILS"),
        QStringLiteral("SELECT f_Year(NULL), f_AddMonth(NULL, 1), f_Left(NULL, 2), f_IntegerAbs(NULL), "
                       "f_DoubleAbs(NULL), f_StringLength(''), f_BlobAsPChar(NULL), "
                       "f_BlobRight(NULL, 2), f_PadLeft(NULL, '*', 3) FROM RDB$DATABASE"),
        QStringLiteral("SELECT f_BlobAsPChar(f_StrBlob(f_CRLF() || 'x')), f_CMonthLong(CURRENT_DATE), "
                       "f_EvaluateExpression('1 + 1 = 2', ''), f_IBPassword('masterkey') FROM RDB$DATABASE"),
        // Arguments the engine converts first: padded CHARs, rounded numbers, texts as numbers.
        QStringLiteral("SELECT f_StringLength(CAST('ab' AS CHAR(5))), f_IntegerAbs(-2.7), f_DoubleAbs('3.5'), "
                       "f_Left('abcdef', 2.5), f_rTrim(CAST('x' AS CHAR(4))) || '|', f_Character(0), "
                       "f_FixedPoint(NULL, 2), f_WOY(NULL), f_PadRight('', '', 3) || '|' FROM RDB$DATABASE"),
    };
    for (const QString& sql : queries) {
        const QStringList expected = firstRow(legacy, sql);
        // Two empty results would be equal and prove nothing, so the legacy side has to return a
        // row first.
        ASSERT_FALSE(expected.isEmpty()) << sql.toStdString();
        EXPECT_EQ(firstRow(udr, sql), expected) << sql.toStdString();
    }
}

TEST(DatabaseBuilder, HalfMadeDatabaseIsRemoved)
{
    // A script folder whose second schema file fails.
    QTemporaryDir scripts;
    QDir d(scripts.path());
    d.mkdir(QStringLiteral("schema"));
    // An ASSERT inside a lambda leaves only the lambda, so a file that cannot be written is
    // reported but does not stop the test by itself.
    auto write = [&](const QString& name, const QByteArray& text) {
        QFile f(d.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    write(QStringLiteral("udf.sql"), "");
    // Runs without error, so by the time the next script fails the database already exists with a
    // table in it.
    write(QStringLiteral("schema/010_ok.sql"), "CREATE TABLE T1 (A INTEGER);\n");
    // INTEGR is misspelled on purpose: the server has to reject this statement.
    write(QStringLiteral("schema/020_bad.sql"), "CREATE TABLE T2 (A INTEGR);\n");

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("half.fdb"));
    vorta::dbtool::DatabaseBuilder builder{QDir(scripts.path())};
    try {
        builder.create(path, {QStringLiteral("user_name=SYSDBA")}, vorta::dbtool::DatabaseBuilder::Content::Schema);
        FAIL() << "a failing script was accepted";
    } catch (const vorta::db::Error& e) {
        // The error has to name the failing script by its path inside the folder, so that whoever
        // runs the tool knows which one to look at.
        EXPECT_TRUE(e.message().contains(QStringLiteral("schema/020_bad.sql"))) << e.message().toStdString();
    }
    // The file with T1 in it must be gone, so a second attempt does not meet the remains of the
    // first.
    EXPECT_FALSE(QFileInfo::exists(path));
}

namespace {

// Copies of a good backup as an administrator might meet them: cut off at several lengths and
// with one byte flipped at several places.
struct DamagedBackup
{
    // Also the base name of the copy's files, so it has to be unique within one folder.
    QString name;
    QByteArray bytes;
    // Decides what is expected: a cut copy must fail to restore, a flipped one may fail or
    // succeed.
    bool cut;
};

// Ten copies in all, five of each kind. The backup has to be longer than 370 bytes, or the last
// flip would fall outside it.
QList<DamagedBackup> damagedCopies(const QByteArray& good)
{
    QList<DamagedBackup> copies;
    for (const int percent : {2, 25, 50, 90, 99})
        copies.append(
            {QStringLiteral("cut-%1").arg(percent), good.left(good.size() * percent / 100), true});
    for (const int percent : {10, 30, 50, 70, 90}) {
        // Writing to this copy detaches it from the shared data, so the good backup stays as it is
        // for the next round.
        QByteArray flipped = good;
        // For a backup of 1000 bytes and 10 percent this is position 137, and for 90 percent 937.
        const qsizetype at = good.size() * percent / 100 + 37;
        // XOR with 0xff inverts all eight bits, so the byte is certain to differ from the
        // original.
        flipped[at] = static_cast<char>(flipped[at] ^ 0xff);
        copies.append({QStringLiteral("flip-%1").arg(percent), flipped, false});
    }
    return copies;
}

// The order matters: the counts are stored in the same order, and entry 0, the items, is also
// compared with the program's own report.
const QStringList kMainTables = {QStringLiteral("COMMODITYDETAILS"), QStringLiteral("REMAINDER"),
                                 QStringLiteral("EXCHANGE"), QStringLiteral("CUSTOMER"),
                                 QStringLiteral("ORDERLIST")};

// A demo database and its backup, made once; restores of damaged copies, embedded or through a
// private server, must either fail and leave nothing or bring every row back.
class DamagedBackups : public ::testing::Test
{
protected:
    // Runs once before the first test of this suite; the tests then only read the shared results.
    static void SetUpTestSuite()
    {
        // Created here rather than as a static object, so the folder appears when the suite starts
        // and goes with TearDownTestSuite.
        s_dir = new QTemporaryDir;
        const QString db = s_dir->filePath(QStringLiteral("demo.fdb"));
        const QString backup = s_dir->filePath(QStringLiteral("demo.fbk"));
        ASSERT_EQ(vortaDb({QStringLiteral("create"), db, QStringLiteral("--demo")}).exitCode, 0);
        const ToolRun r = vortaDb({QStringLiteral("backup"), db, backup});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        s_permissions = QFileInfo(backup).permissions();
        QFile f(backup);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        s_backup = f.readAll();
        // Counted in the intact database, one entry per main table; these are the figures a
        // successful restore has to reach.
        for (const QString& table : kMainTables)
            s_counts << count(db, table);
    }
    // Deleting the object also removes the folder with the demo database and its backup.
    static void TearDownTestSuite() { delete s_dir; }

    // Restores each damaged copy to `target(name)`, named for the tool by `connection(path)`.
    void restoreAll(const QString& folder, const std::function<QString(const QString&)>& connection,
                    const QProcessEnvironment& env, const QStringList& params)
    {
        int failedFlips = 0;
        for (const DamagedBackup& copy : damagedCopies(s_backup)) {
            const QString in = folder + u'/' + copy.name + QStringLiteral(".fbk");
            // The target as a local file path. The program is given connection(out) instead, but
            // whether a file was left is checked here, so a server has to keep its files where the
            // test can see them.
            const QString out = folder + u'/' + copy.name + QStringLiteral(".fdb");
            {
                QFile f(in);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write(copy.bytes);
            }
            const ToolRun r = vortaDb({QStringLiteral("restore"), in, connection(out)}, env);
            const std::string what =
                copy.name.toStdString() + ": " + r.err.toStdString() + r.out.toStdString();
            // A cut copy goes into this branch whatever the exit code was, so if its restore
            // succeeds, the checks inside report it.
            if (copy.cut || r.exitCode != 0) {
                // Exactly 1, the program's own failure code; a crash would give -1 and be
                // reported.
                EXPECT_EQ(r.exitCode, 1) << what;
                EXPECT_TRUE(r.err.contains(QStringLiteral("restore failed"))) << what;
                EXPECT_FALSE(r.out.contains(QStringLiteral("restored"))) << what;
                // No partly restored database may remain under the target name.
                EXPECT_FALSE(QFileInfo::exists(out)) << what;
                failedFlips += copy.cut ? 0 : 1;
                continue;
            }
            // A flip the backup's own checks cannot see (a value) still brings every row back.
            for (int i = 0; i < kMainTables.size(); ++i)
                EXPECT_EQ(count(connection(out), kMainTables[i], params), s_counts[i]) << what;
            // Entry 0 is the number of items, which the program has to state in its success
            // message.
            EXPECT_TRUE(r.out.contains(QStringLiteral("%1 items").arg(s_counts[0]))) << what;
        }
        // A single flip may go unnoticed, but at least one of the five has to be refused;
        // otherwise the failing path would have been tried with cut files alone.
        EXPECT_GT(failedFlips, 0);
    }

    static QTemporaryDir* s_dir;
    static QByteArray s_backup;
    static QList<int> s_counts;
    // Taken from the backup as the program wrote it; the copies restored later are written by the
    // tests themselves.
    static QFileDevice::Permissions s_permissions;
};

QTemporaryDir* DamagedBackups::s_dir = nullptr;
QByteArray DamagedBackups::s_backup;
QList<int> DamagedBackups::s_counts;
QFileDevice::Permissions DamagedBackups::s_permissions;

TEST_F(DamagedBackups, BackupIsPrivateToItsOwner)
{
    // Qt reports the owner's rights and those of the current user separately, so an owner-only
    // file shows both pairs. An exact comparison also rules out any right for the group or for
    // others.
    EXPECT_EQ(s_permissions, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                 QFileDevice::ReadUser | QFileDevice::WriteUser);
}

TEST_F(DamagedBackups, EmbeddedRestoreFailsAndRemovesWhatItMade)
{
    QTemporaryDir dir;
    // The path is passed on unchanged, so no server address is involved and the database is opened
    // in process.
    restoreAll(dir.path(), [](const QString& path) { return path; },
               QProcessEnvironment::systemEnvironment(),
               {QStringLiteral("user_name=SYSDBA"), QStringLiteral("lc_ctype=WIN1251")});
}

TEST_F(DamagedBackups, ServerRestoreFailsAndRemovesWhatItMade)
{
    // Started for this test alone and stopped when the object goes out of scope.
    vorta::test::TestServer server;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Firebird's client library takes its login from these two variables, so the command line has
    // no need of user name or password.
    env.insert(QStringLiteral("ISC_USER"), QStringLiteral("SYSDBA"));
    env.insert(QStringLiteral("ISC_PASSWORD"), vorta::test::TestServer::sysdbaPassword());
    // The copies lie in the server's own data folder, so the path checked for left-over files and
    // the address built from it mean the same file.
    restoreAll(
        server.dataDir(), [&server](const QString& path) { return server.url(path); }, env,
        vorta::test::TestServer::sysdbaParams());
}

} // namespace

// The schema's texts read the same over the two character sets clients use: the message of a
// raised exception comes in the connection's own encoding, whatever it is.
TEST(DatabaseBuilder, ExceptionMessagesReadOverAnyCharacterSet)
{
    // One database serves both rounds; only the character set of the connection changes.
    const vorta::test::TestDatabase database(vorta::test::TestDatabase::Content::Schema);
    for (const QString& charset : {QStringLiteral("WIN1251"), QStringLiteral("UTF8")}) {
        const auto db = database.connect(
            {QStringLiteral("user_name=SYSDBA"), QStringLiteral("lc_ctype=") + charset});
        vorta::db::Transaction tr(*db);
        vorta::db::Query q(*db, tr);
        // Raises the stock exception directly, so no goods, documents or shortage have to be set
        // up. Unquoted names do not depend on case, so this is the ERROR_REMAINDER1 of the stock
        // tests.
        q.setSql(QStringLiteral("execute block as begin exception Error_Remainder1; end"));
        try {
            q.exec();
            ADD_FAILURE() << "the exception was not raised";
        } catch (const vorta::db::Error& e) {
            // The text is compared after decoding, so a message read in the wrong character set
            // would show up as different letters.
            EXPECT_TRUE(e.message().contains(QStringLiteral(
                "Недостаточно товара на складе: остаток не может стать отрицательным!")))
                << charset.toStdString() << ": " << e.message().toStdString();
        }
        // Ends the transaction by hand after the error; the block changed nothing that would need
        // keeping.
        tr.rollback();
    }
}

// version names what a file is: another program's Firebird database and a cut-off database are
// refused with exit code 1, and the cut-off one is not opened, so not a byte of it changes.
TEST(VortaDb, VersionRefusesDatabasesThatAreNotVortasAndOpensNoneForWriting)
{
    QTemporaryDir dir;
    const QString foreign = dir.filePath(QStringLiteral("foreign.fdb"));
    // Content::Empty stands for a sound Firebird database that lacks Vorta's own tables, which is
    // what the first message has to tell apart.
    vorta::test::TestDatabase::builder().create(foreign, {QStringLiteral("user_name=SYSDBA")},
                                                vorta::dbtool::DatabaseBuilder::Content::Empty);
    QByteArray whole;
    {
        QFile f(foreign);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        whole = f.readAll();
    }
    const QString cut = dir.filePath(QStringLiteral("cut.fdb"));
    const QString oddSize = dir.filePath(QStringLiteral("odd.fdb"));
    // The first copy takes half the size, rounds it down to a multiple of 8192 and keeps a quarter
    // of that: from 2000000 bytes it keeps 249856. The second loses only its last 100 bytes, so
    // both a large and a small loss have to be noticed.
    for (const auto& [path, bytes] :
         {std::pair{cut, whole.left(whole.size() / 2 / 8192 * 8192 / 4)},
          std::pair{oddSize, whole.left(whole.size() - 100)}}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    struct Case
    {
        QString path;
        QString message;
    };
    const QList<Case> cases = {
        {foreign, QStringLiteral("is a Firebird database but not a Vorta database")},
        {cut, QStringLiteral("is an incomplete Firebird database")},
        {oddSize, QStringLiteral("is an incomplete Firebird database")},
    };
    for (const Case& c : cases) {
        QFile f(c.path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray before = f.readAll();
        // Closed before the program runs, so the test does not hold the file open meanwhile; the
        // same object is opened again for the comparison.
        f.close();
        const ToolRun r = vortaDb({QStringLiteral("version"), c.path});
        EXPECT_EQ(r.exitCode, 1) << c.path.toStdString();
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
        // A refusal must not print a version as well, since a script reading the output could take
        // it for an answer.
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
        // Only the two damaged copies are held to staying the same byte for byte; the foreign
        // database is complete, and its content is not compared.
        if (c.path != foreign) {
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), before) << c.path.toStdString();
        }
    }
}
