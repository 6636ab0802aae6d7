/*
 * Builds a fresh database with DatabaseBuilder and gives tests connections and small SQL helpers
 * over it. Both constructors set the path, connection string and default parameters before create,
 * since creation and every later connect use them. A database made on a server is reached only
 * while that server runs.
 */
#include "tests/support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <stdexcept>

#include "tests/support/TestServer.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

namespace vorta::test {

dbtool::DatabaseBuilder TestDatabase::builder(Functions functions)
{
    dbtool::DatabaseBuilder made(QDir(QStringLiteral(VORTA_SOURCE_DATABASE_DIR)));
    made.setFunctions(functions);
    return made;
}

TestDatabase::TestDatabase(Content content, Functions functions) : m_dir(std::make_unique<QTemporaryDir>())
{
    if (!m_dir->isValid())
        throw std::runtime_error("TestDatabase: no temporary folder");
    m_path = m_dir->filePath(QStringLiteral("test.fdb"));
    m_connection = m_path;
    m_params = {QStringLiteral("user_name=SYSDBA"), QStringLiteral("lc_ctype=WIN1251")};
    builder(functions).create(m_connection, m_params, content);
}

TestDatabase::TestDatabase(const TestServer& server, Content content, Functions functions)
{
    // The object's address in hexadecimal keeps the file names of databases that exist side by
    // side on one server apart.
    m_path = server.dataDir() + QStringLiteral("/test-%1.fdb").arg(quintptr(this), 0, 16);
    m_connection = server.url(m_path);
    m_params = TestServer::sysdbaParams();
    builder(functions).create(m_connection, m_params, content);

    // The role for privilege tests lives in the database, granted to the second user.
    auto db = connect();
    db::Transaction tr(*db);
    db::Query q(*db, tr);
    q.setParamCheck(false);
    q.setSql(QStringLiteral("CREATE ROLE ") + TestServer::role());
    q.exec();
    // The role is committed before the grant names it. The same transaction and query objects then
    // serve the second statement.
    tr.commit();
    q.setSql(QStringLiteral("GRANT ") + TestServer::role() + QStringLiteral(" TO ") + TestServer::user());
    q.exec();
    tr.commit();
}

TestDatabase::~TestDatabase()
{
    // A server database is removed by the server's own temporary folder; an embedded one here.
    if (m_dir)
        QFile::remove(m_path);
}

std::unique_ptr<db::Database> TestDatabase::connect(const QStringList& params) const
{
    auto db = std::make_unique<db::Database>();
    db->setDatabaseName(m_connection);
    // A list given by the caller replaces the defaults whole, so it must bring its own user and
    // character set.
    db->setParams(params.isEmpty() ? m_params : params);
    db->open();
    return db;
}

QVariantList TestDatabase::selectColumn(const QString& sql) const
{
    // Declared first so that the connection outlives the transaction and query that use it.
    auto db = connect();
    db::Transaction tr(*db, {QStringLiteral("read"), QStringLiteral("read_committed"),
                             QStringLiteral("rec_version")});
    db::Query q(*db, tr);
    q.setSql(sql);
    q.exec();
    QVariantList values;
    while (q.next())
        values << q.value(0);
    tr.commit();
    return values;
}

void TestDatabase::execute(const QStringList& statements) const
{
    auto db = connect();
    db::Transaction tr(*db, {QStringLiteral("write")});
    db::Query q(*db, tr);
    // Nothing is committed between statements, and one that throws skips the commit below. A
    // statement that needs earlier DDL committed belongs in a call of its own.
    for (const QString& s : statements) {
        q.setSql(s);
        q.exec();
    }
    tr.commit();
}

} // namespace vorta::test
