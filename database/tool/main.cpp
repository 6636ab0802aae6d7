// vorta-db: creates, checks, fills, backs up and restores Vorta databases beside the client.

#include "database/tool/DatabaseBuilder.h"
#include "database/tool/DatabaseVersion.h"
#include "platform/db/BackupService.h"
#include "platform/db/BundledRoot.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <cstdio>
#include <cstdlib>

using vorta::dbtool::DatabaseBuilder;

namespace {

// Built on first use and then shared by the whole tool. The text is buffered, so main flushes it
// before the process ends.
QTextStream& out()
{
    static QTextStream s(stdout);
    return s;
}

QTextStream& err()
{
    static QTextStream s(stderr);
    return s;
}

// Status 2 stands for a wrong command line, apart from the 1 that the commands return for a
// refused or failed operation. The text goes to the error stream, which leaves standard output to
// the results.
int usage()
{
    err() << "usage:\n"
             "  vorta-db create FILE [--demo] [--functions legacy|udr]\n"
             "  vorta-db version FILE\n"
             "  vorta-db demo-data FILE --scale N\n"
             "  vorta-db backup FILE OUT\n"
             "  vorta-db restore IN FILE\n"
             "FILE is a database path (embedded) or host[/port]:path (a server).\n"
             "--functions udr declares the server functions as UDR routines of VortaUDR.so\n"
             "instead of the legacy external functions of VortaUDFLib.\n"
             "The user is ISC_USER (default SYSDBA), the password ISC_PASSWORD.\n";
    return 2;
}

QStringList connectionParams()
{
    QStringList params;
    const QString user = qEnvironmentVariable("ISC_USER", QStringLiteral("SYSDBA"));
    // Firebird keeps unquoted user names in upper case, so sysdba from the environment is sent as
    // SYSDBA.
    params << QStringLiteral("user_name=") + user.toUpper();
    // With ISC_PASSWORD unset or empty the parameter is left out altogether instead of being sent
    // without a value.
    if (!qEnvironmentVariableIsEmpty("ISC_PASSWORD"))
        params << QStringLiteral("password=") + qEnvironmentVariable("ISC_PASSWORD");
    params << QStringLiteral("lc_ctype=WIN1251");
    return params;
}

bool isRemote(const QString& name)
{
    // "host:path" or "host/port:path"; a one-letter prefix would be a drive, not on this platform.
    const int colon = name.indexOf(QLatin1Char(':'));
    // An absolute path counts as local even with a colon in it: db1/3051:/srv/a.fdb is remote,
    // /srv/a:b.fdb is not. A relative name with a colon after its first character is taken for a
    // server.
    return colon > 0 && !name.startsWith(QLatin1Char('/'));
}

// Checks what can be checked locally before the server is asked, for a clear message.
bool checkNewLocalFile(const QString& path)
{
    if (isRemote(path))
        return true;
    const QFileInfo info(path);
    if (info.exists()) {
        err() << "vorta-db: " << path << " already exists; it is left as it is\n";
        return false;
    }
    if (!info.absoluteDir().exists()) {
        err() << "vorta-db: the folder " << info.absolutePath() << " does not exist\n";
        return false;
    }
    return true;
}

bool checkExistingLocalFile(const QString& path)
{
    if (!isRemote(path) && !QFileInfo::exists(path)) {
        err() << "vorta-db: " << path << " does not exist\n";
        return false;
    }
    return true;
}

int create(DatabaseBuilder& builder, QStringList args)
{
    if (args.isEmpty())
        return usage();
    const QString path = args.takeFirst();
    bool demo = false;
    auto functions = DatabaseBuilder::Functions::Legacy;
    while (!args.isEmpty()) {
        const QString option = args.takeFirst();
        // A second --demo falls through to the usage text, and so does a --functions that ends the
        // line, because args is then empty and there is no value to take.
        if (option == QStringLiteral("--demo") && !demo) {
            demo = true;
        } else if (option == QStringLiteral("--functions") && !args.isEmpty()) {
            const QString set = args.takeFirst();
            if (set == QStringLiteral("udr"))
                functions = DatabaseBuilder::Functions::Udr;
            else if (set != QStringLiteral("legacy"))
                return usage();
        } else {
            return usage();
        }
    }
    // A first argument such as --demo means that the path was forgotten and is answered with the
    // usage text and status 2. When checkNewLocalFile refuses the path it has already printed the
    // reason, so only status 1 is left to return.
    if (path.startsWith(QStringLiteral("--")) || !checkNewLocalFile(path))
        return path.startsWith(QStringLiteral("--")) ? usage() : 1;
    builder.setFunctions(functions);
    builder.create(path, connectionParams(), demo ? DatabaseBuilder::Content::Demo
                                                  : DatabaseBuilder::Content::Schema);
    out() << "created " << path << (demo ? " with demo data" : "")
          << (functions == DatabaseBuilder::Functions::Udr ? " (UDR functions)" : "") << "\n";
    return 0;
}

// The header page of a local file, read without the engine, so that a file which is no whole
// Firebird 3 database (another program's file, a cut-off copy) is never attached and written to.
bool checkDatabaseFile(const QString& path)
{
    if (isRemote(path))
        return true;
    const QString problem = vorta::dbtool::databaseFileProblem(path);
    if (problem.isEmpty())
        return true;
    err() << "vorta-db: " << path << " " << problem << "\n";
    return false;
}

int version(const QStringList& args)
{
    if (args.size() != 1)
        return usage();
    // The order matters: the file must exist, then its header is read, and only then may the
    // engine open it. Names on a server pass both tests unchecked.
    if (!checkExistingLocalFile(args[0]) || !checkDatabaseFile(args[0]))
        return 1;
    vorta::db::Database db;
    db.setDatabaseName(args[0]);
    db.setParams(connectionParams());
    db.open();
    // Tested before describeVersion, so that another program's database gives an error and status
    // 1 rather than a version line on standard output.
    if (!vorta::dbtool::hasVortaSchema(db)) {
        err() << "vorta-db: " << args[0] << " is a Firebird database but not a Vorta database\n";
        return 1;
    }
    out() << vorta::dbtool::describeVersion(db) << "\n";
    return 0;
}

int demoData(const DatabaseBuilder& builder, const QStringList& args)
{
    if (args.size() != 3 || args[1] != QStringLiteral("--scale"))
        return usage();
    bool ok = false;
    const int items = args[2].toInt(&ok);
    // toInt clears ok for text and for numbers beyond int, such as 3000000000. Zero, negative
    // counts and anything above 50 million are refused as well, before the database is opened.
    if (!ok || items <= 0 || items > 50'000'000) {
        err() << "vorta-db: --scale takes a positive number of items\n";
        return 2;
    }
    if (!checkExistingLocalFile(args[0]))
        return 1;
    vorta::db::Database db;
    db.setDatabaseName(args[0]);
    db.setParams(connectionParams());
    db.open();
    builder.addScaleData(db, items);
    out() << "added " << items << " items with their stock movements to " << args[0] << "\n";
    return 0;
}

int backup(const QStringList& args)
{
    if (args.size() != 2)
        return usage();
    if (!checkExistingLocalFile(args[0]))
        return 1;
    // The target is looked for on this machine, and an existing one ends the command before the
    // service is started.
    if (QFileInfo::exists(args[1])) {
        err() << "vorta-db: " << args[1] << " already exists; it is left as it is\n";
        return 1;
    }
    vorta::db::BackupService(connectionParams()).backup(args[0], args[1]);
    out() << "backed up " << args[0] << " to " << args[1] << "\n";
    return 0;
}

int restore(const QStringList& args)
{
    if (args.size() != 2)
        return usage();
    if (!QFileInfo::exists(args[0])) {
        err() << "vorta-db: " << args[0] << " does not exist\n";
        return 1;
    }
    // A local target must be new, which is also what allows the removal below: the file held
    // nothing before this command.
    if (!checkNewLocalFile(args[1]))
        return 1;
    vorta::db::BackupService(connectionParams()).restore(args[0], args[1]);
    // The service may end well and still leave a database that does not open or lacks data:
    // what came back is shown, and a result that does not open is not kept.
    vorta::db::Database db;
    db.setDatabaseName(args[1]);
    db.setParams(connectionParams());
    try {
        db.open();
    } catch (const vorta::db::Error& e) {
        err() << "vorta-db: the restored database does not open; it is removed:\n"
              << e.message() << "\n";
        if (!isRemote(args[1]))
            QFile::remove(args[1]);
        return 1;
    }
    out() << "restored " << args[0] << " to " << args[1] << "\n"
          << vorta::dbtool::describeVersion(db) << "\n"
          << vorta::dbtool::describeContents(db) << "\n";
    return 0;
}

// Turns a command into the exit status: 0 for done, 1 for refused or failed, 2 for a wrong command
// line. Only db::Error is caught here; restore deals with the one from its own open before it gets
// this far.
int run(DatabaseBuilder& builder, const QString& command, const QStringList& args)
{
    try {
        if (command == QStringLiteral("create"))
            return create(builder, args);
        if (command == QStringLiteral("version"))
            return version(args);
        if (command == QStringLiteral("demo-data"))
            return demoData(builder, args);
        if (command == QStringLiteral("backup"))
            return backup(args);
        if (command == QStringLiteral("restore"))
            return restore(args);
        return usage();
    } catch (const vorta::db::Error& e) {
        err() << "vorta-db: " << command << " failed";
        if (e.isServerError())
            err() << " (server error " << e.errorCode() << ")";
        err() << ":\n" << e.message() << "\n";
        return 1;
    }
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // Needs the application object above, since Qt works out the program's folder through it.
    const QString programDir = QCoreApplication::applicationDirPath();
    vorta::db::useBundledRoot(programDir);

    QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return usage();
    const QString command = args.takeFirst();

    DatabaseBuilder builder(DatabaseBuilder::defaultScriptDir(programDir));
    builder.setProgress([](const QString& file) {
        err() << "  applying " << file << "\n";
        // Flushed for each script, so that the name shows while the script is being applied and
        // not when the buffer happens to fill.
        err().flush();
    });
    const int status = run(builder, command, args);
    // Both streams are flushed by hand because the next call ends the process, and the destructors
    // of the static streams cannot be relied on to write what is still buffered.
    out().flush();
    err().flush();
    vorta::db::exitWithoutUnloading(status);
}
