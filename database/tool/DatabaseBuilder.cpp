/*
 * Creates a Firebird database and fills it by running SQL scripts found under one folder. create()
 * makes the file over one connection, then applies the function declarations, the schema and the
 * demo data over a second, as far as the requested content goes. Files pass through readScript()
 * and are committed one by one, so a later failure does not undo earlier files; create() makes up
 * for that by dropping the whole database. addScaleData() works on a database that is already open
 * and has no such cleanup. Errors reach the caller as exceptions.
 */
#include "database/tool/DatabaseBuilder.h"

#include <QFile>
#include <QFileInfo>

#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

namespace vorta::dbtool {

DatabaseBuilder::DatabaseBuilder(QDir scriptDir) : m_dir(std::move(scriptDir)) {}

// The presence of udf.sql marks a usable folder; a "database" directory without it is passed over.
// The fallback path is fixed at build time by the macro.
QDir DatabaseBuilder::defaultScriptDir(const QString& programDir)
{
    const QDir beside(programDir + QStringLiteral("/database"));
    if (beside.exists(QStringLiteral("udf.sql")))
        return beside;
    return QDir(QStringLiteral(VORTA_SOURCE_DATABASE_DIR));
}

QString DatabaseBuilder::functionsScript(Functions functions)
{
    return functions == Functions::Udr ? QStringLiteral("udr.sql") : QStringLiteral("udf.sql");
}

// An empty function is allowed and turns reporting off, since each use tests it first.
void DatabaseBuilder::setProgress(std::function<void(const QString&)> progress)
{
    m_progress = std::move(progress);
}

// Returns paths relative to the script folder, such as "schema/010_core.sql", ready for
// applyFile(). Files are sorted by name as text, so numbers need equal length: "100_x.sql" would
// come before "20_x.sql". A missing folder gives an empty list.
QStringList DatabaseBuilder::scriptFiles(const QString& folder) const
{
    QDir dir(m_dir.filePath(folder));
    QStringList files = dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    for (QString& f : files)
        f = folder + QLatin1Char('/') + f;
    return files;
}

QString DatabaseBuilder::readScript(const QString& relativePath) const
{
    QFile file(m_dir.filePath(relativePath));
    if (!file.open(QIODevice::ReadOnly))
        throw db::Error(QStringLiteral("Cannot read %1: %2").arg(file.fileName(), file.errorString()));
    return QString::fromUtf8(file.readAll());
}

// Each file gets a transaction of its own, so its changes are committed before the next file
// starts.
void DatabaseBuilder::applyFile(db::Database& db, const QString& relativePath) const
{
    if (m_progress)
        m_progress(relativePath);
    db::Transaction tr(db);
    db::executeScript(db, tr, readScript(relativePath), relativePath);
    // A script can leave no transaction active, in which case there is nothing to commit.
    if (tr.isActive())
        tr.commit();
}

// An empty folder applies nothing and raises no error, so a caller that depends on the files has
// to check first, as create() does for the demo data.
void DatabaseBuilder::applyFolder(db::Database& db, const QString& folder) const
{
    for (const QString& file : scriptFiles(folder))
        applyFile(db, file);
}

// Any existing lc_ctype line is removed whatever its case or spacing, so the setting occurs once.
// For example, {"a=b", "LC_CTYPE = WIN1251"} becomes {"a=b", "lc_ctype=UTF8"}.
QStringList DatabaseBuilder::scriptParams(const QStringList& params)
{
    QStringList lines;
    for (const QString& line : params) {
        if (line.section(QLatin1Char('='), 0, 0)
                .trimmed()
                .compare(QLatin1String("lc_ctype"), Qt::CaseInsensitive) != 0)
            lines << line;
    }
    lines << QStringLiteral("lc_ctype=UTF8");
    return lines;
}

void DatabaseBuilder::create(const QString& path, const QStringList& params, Content content) const
{
    {
        // The connection's character set becomes the database's default one.
        db::Database created;
        // This step stands outside the try below: if the creation itself fails, the error goes
        // straight to the caller and whatever already exists at the path is not dropped.
        created.setDatabaseName(path);
        created.setParams(params);
        created.create();
        created.close();
    }
    // The scripts are UTF-8 text. Run over a connection in that character set, the texts the
    // server keeps without one of their own (exception messages) are stored as the server
    // expects them, and read correctly over any connection's character set later.
    db::Database db;
    db.setDatabaseName(path);
    db.setParams(scriptParams(params));
    try {
        db.open();
        // The content levels build on each other: Udf stops after this script, Schema goes on to
        // the tables and Demo adds the data. The functions are declared first so that the schema
        // can refer to them.
        if (content != Content::Empty)
            applyFile(db, functionsScript(m_functions));
        if (content == Content::Schema || content == Content::Demo)
            applyFolder(db, QStringLiteral("schema"));
        if (content == Content::Demo) {
            // Without this check a missing demo folder would pass for success. Thrown inside the
            // try, the error also drops the new database.
            if (scriptFiles(QStringLiteral("demo")).isEmpty())
                throw db::Error(QStringLiteral("No demo data scripts in %1").arg(m_dir.filePath(QStringLiteral("demo"))));
            applyFolder(db, QStringLiteral("demo"));
            loadDemoReports(db);
        }
    } catch (...) {
        // Leave nothing half-made behind: the caller sees the error, not a broken file.
        try {
            db.open();
            db.drop();
        } catch (const db::Error&) {
            // If the server cannot drop the database, the connection is closed first and the file
            // is then deleted directly.
            db.close();
            QFile::remove(path);
        }
        // The inner handler has ended by now, so this rethrows the original error and not the one
        // from the drop.
        throw;
    }
    db.close();
}

namespace {

// The key of the row of `table` with this text under `parent` (column `parentColumn`), made
// when there is none.
QVariant findOrInsert(db::Database& db, db::Transaction& tr, const QString& table,
                      const QString& parentColumn, const QVariant& parent, const QString& text)
{
    // Table and column names are our own constants; only values are bound.
    const QString where = parentColumn.isEmpty()
                              ? QStringLiteral("TEXT = ?TEXT")
                              : QStringLiteral("TEXT = ?TEXT and %1 = ?PARENT").arg(parentColumn);
    // The search runs in the caller's transaction, so it also finds rows inserted for earlier
    // lines that are not committed yet. If several rows match, the first one fetched is used.
    db::Query find(db, tr);
    find.setSql(QStringLiteral("select IDKEY from %1 where %2").arg(table, where));
    find.setParam(QStringLiteral("TEXT"), text);
    if (!parentColumn.isEmpty())
        find.setParam(QStringLiteral("PARENT"), parent);
    find.exec();
    if (find.next())
        return find.value(0);
    db::Query insert(db, tr);
    const QString columns = parentColumn.isEmpty() ? QString() : QStringLiteral(", ") + parentColumn;
    const QString values = parentColumn.isEmpty() ? QString() : QStringLiteral(", ?PARENT");
    // The table name also yields the generator name: REPORTL2 draws its key from REPORTL2GEN, so a
    // table passed here needs a generator named that way.
    insert.setSql(QStringLiteral("insert into %1 (IDKEY, TEXT%2) values (gen_id(%1GEN, 1), ?TEXT%3) "
                                 "returning IDKEY")
                      .arg(table, columns, values));
    insert.setParam(QStringLiteral("TEXT"), text);
    if (!parentColumn.isEmpty())
        insert.setParam(QStringLiteral("PARENT"), parent);
    insert.exec();
    // The key from the returning clause arrives as a result row, which has to be fetched before it
    // can be read.
    insert.next();
    return insert.value(0);
}

} // namespace

// The whole list is loaded in one transaction committed at the end, so a bad line or an unreadable
// template means that none of the reports are committed. Without a list file there is nothing to
// do, and that is not an error.
void DatabaseBuilder::loadDemoReports(db::Database& db) const
{
    const QString list = QStringLiteral("demo/reports/reports.txt");
    if (!QFileInfo::exists(m_dir.filePath(list)))
        return;
    if (m_progress)
        m_progress(list);
    const QStringList lines = readScript(list).split(QLatin1Char('\n'));
    db::Transaction tr(db);
    tr.start();
    for (const QString& line : lines) {
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList f = line.split(QLatin1Char('\t'));
        // Five fields means four tabs, so an empty description still needs the tab before it.
        if (f.size() != 5 || (f[0] != QStringLiteral("system") && f[0] != QStringLiteral("general")))
            throw db::Error(QStringLiteral("%1: not a report line: %2").arg(list, line));
        QFile file(m_dir.filePath(QStringLiteral("demo/reports/") + f[3]));
        if (!file.open(QIODevice::ReadOnly))
            throw db::Error(QStringLiteral("Cannot read %1: %2").arg(file.fileName(), file.errorString()));
        const QByteArray form = file.readAll();
        db::Query insert(db, tr);
        if (f[0] == QStringLiteral("system")) {
            insert.setSql(QStringLiteral(
                "insert into SYSTEMREPORT (IDKEY, TEXT, UNITNAME, REPORTFORM, DISCRIPTION) "
                "values (gen_id(SYSTEMREPORTGEN, 1), ?TEXT, ?UNITNAME, ?REPORTFORM, ?DISCRIPTION)"));
            insert.setParam(QStringLiteral("UNITNAME"), f[1]);
        } else {
            // "Sales/Monthly" gives two parts and is accepted; "Sales" or "A/B/C" is refused.
            const QStringList path = f[1].split(QLatin1Char('/'));
            if (path.size() != 2)
                throw db::Error(QStringLiteral("%1: not group/subgroup: %2").arg(list, f[1]));
            // The group's key limits the search for the subgroup, so the same subgroup name under
            // two groups gives two separate rows.
            const QVariant group = findOrInsert(db, tr, QStringLiteral("REPORTL1"), {}, {}, path[0]);
            const QVariant subgroup = findOrInsert(db, tr, QStringLiteral("REPORTL2"),
                                                   QStringLiteral("IDREPORTL1"), group, path[1]);
            insert.setSql(QStringLiteral(
                "insert into REPORT (IDKEY, IDREPORTL2, TEXT, REPORTFORM, DISCRIPTION) "
                "values (gen_id(REPORTGEN, 1), ?IDREPORTL2, ?TEXT, ?REPORTFORM, ?DISCRIPTION)"));
            insert.setParam(QStringLiteral("IDREPORTL2"), subgroup);
        }
        // Both insert statements use these three parameter names, so they are bound once for
        // either branch. The template goes in as raw bytes, without any text decoding.
        insert.setParam(QStringLiteral("TEXT"), f[2]);
        insert.setParam(QStringLiteral("REPORTFORM"), form);
        insert.setParam(QStringLiteral("DISCRIPTION"), f[4]);
        insert.exec();
    }
    tr.commit();
}

// Checks the count, the user and the presence of scripts before anything is written. Each file is
// then committed separately, so if one fails, the data of the files before it stays.
void DatabaseBuilder::addScaleData(db::Database& db, int items) const
{
    if (items <= 0)
        throw db::Error(QStringLiteral("The scale must be a positive number of items"));
    // The scripts book their stock rows and totals themselves, set by set, which the booking
    // triggers allow SYSDBA only.
    {
        db::Transaction tr(db);
        db::Query q(db, tr);
        q.setSql(QStringLiteral("SELECT CURRENT_USER FROM RDB$DATABASE"));
        q.exec();
        const QString user = q.next() ? q.value(0).toString().trimmed() : QString();
        // The query is closed and its transaction ended before the user is judged, so neither
        // stays open during the long scripts.
        q.close();
        tr.commit();
        if (user != QStringLiteral("SYSDBA"))
            throw db::Error(QStringLiteral("Scale data can only be added by SYSDBA, not by %1").arg(user));
    }
    // The count is an integer we parsed ourselves, so putting it into the text is safe.
    const QString token = QStringLiteral("__SCALE__");
    const QStringList files = scriptFiles(QStringLiteral("scale"));
    if (files.isEmpty())
        throw db::Error(QStringLiteral("No scale data scripts in %1").arg(m_dir.filePath(QStringLiteral("scale"))));
    for (const QString& file : files) {
        if (m_progress)
            m_progress(file);
        QString script = readScript(file);
        // This is plain text replacement: with 1000 items, each __SCALE__ in the script becomes
        // 1000, wherever it stands.
        script.replace(token, QString::number(items));
        db::Transaction tr(db);
        db::executeScript(db, tr, script, file);
        if (tr.isActive())
            tr.commit();
    }
}

} // namespace vorta::dbtool
