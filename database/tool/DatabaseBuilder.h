#pragma once

#include <QDir>
#include <QString>
#include <QStringList>

#include <functional>

namespace vorta::db {
class Database;
}

namespace vorta::dbtool {

// Builds a Vorta database from the reviewed SQL files of the database folder: the server
// library's declarations, the schema in file-name order and, on request, the demo company.
class DatabaseBuilder
{
public:
    enum class Content { Empty, Udf, Schema, Demo };
    // Which declarations of the server library's functions a new database gets: the legacy
    // external functions of VortaUDFLib (udf.sql) or the UDR routines of VortaUDR.so (udr.sql).
    enum class Functions { Legacy, Udr };

    explicit DatabaseBuilder(QDir scriptDir);

    // The folder holding udf.sql, schema/, demo/ and scale/: beside the program when it is
    // there (installed layout, build tree), else the source tree the build was made from.
    static QDir defaultScriptDir(const QString& programDir);

    void setFunctions(Functions functions) { m_functions = functions; }
    // The script that declares the functions: "udf.sql" or "udr.sql".
    static QString functionsScript(Functions functions);

    // Progress lines ("udf.sql", "schema/010_core.sql", ...) as each file is applied.
    void setProgress(std::function<void(const QString&)> progress);

    // Creates `path` with the given connection parameters and applies `content`. A database
    // that fails half-way is dropped again, so no half-made file remains. Throws db::Error.
    // The scripts run over a connection of their own, in UTF8 (the files' encoding).
    void create(const QString& path, const QStringList& params, Content content) const;

    // The connection lines the scripts run with: `params` with lc_ctype UTF8.
    static QStringList scriptParams(const QStringList& params);

    // Applies the files of one subfolder (or one file) to an open database.
    void applyFolder(db::Database& db, const QString& folder) const;
    void applyFile(db::Database& db, const QString& relativePath) const;

    // Loads the demo report templates listed in demo/reports/reports.txt into their rows of
    // SYSTEMREPORT, or of REPORT under their group and subgroup (made when missing). Each line:
    // "system", the window class, the name, the ".frf" file, the description; or "general",
    // "group/subgroup", the name, the file, the description; tab-separated. Throws db::Error.
    void loadDemoReports(db::Database& db) const;

    // Adds benchmark-sized data: `items` catalogue items with about ten stock movements each.
    void addScaleData(db::Database& db, int items) const;

    QStringList scriptFiles(const QString& folder) const;

private:
    QString readScript(const QString& relativePath) const;

    QDir m_dir;
    Functions m_functions = Functions::Legacy;
    std::function<void(const QString&)> m_progress;
};

} // namespace vorta::dbtool
