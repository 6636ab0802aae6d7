#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>

#include "database/tool/DatabaseBuilder.h"

class QTemporaryDir;

namespace vorta::db {
class Database;
}

namespace vorta::test {

class TestServer;

// A fresh database made from the database folder, in a temporary folder, removed afterwards.
// Embedded by default; given a TestServer, the file lies in the server's data folder and is
// reached through the server, with the test role created and granted to the second user.
class TestDatabase
{
public:
    using Content = dbtool::DatabaseBuilder::Content;
    using Functions = dbtool::DatabaseBuilder::Functions;

    explicit TestDatabase(Content content = Content::Schema, Functions functions = Functions::Legacy);
    TestDatabase(const TestServer& server, Content content = Content::Schema,
                 Functions functions = Functions::Legacy);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    // The file on disk.
    QString path() const { return m_path; }
    // What a connection names: the path, or "127.0.0.1/PORT:path" for a server database.
    QString connectionString() const { return m_connection; }
    // SYSDBA's connection lines with lc_ctype WIN1251 (and the password for a server).
    QStringList params() const { return m_params; }

    // An open connection to this database, with params() or the lines given.
    std::unique_ptr<db::Database> connect(const QStringList& params = {}) const;
    // The first column of every row the select gives, read over a connection of its own as
    // committed now.
    QVariantList selectColumn(const QString& sql) const;
    // Runs the statements in one write transaction of a connection of its own and commits.
    void execute(const QStringList& statements) const;

    // The builder over the source tree's database folder, declaring the functions given.
    static dbtool::DatabaseBuilder builder(Functions functions = Functions::Legacy);

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
    QString m_connection;
    QStringList m_params;
};

} // namespace vorta::test
