/*
 * Builds the large catalogue database on the first call and only returns its path on later ones.
 * The file grows under a .part name and gets its final name after the last commit and close, so a
 * file found under the final name counts as complete. The header text has to match the demo data
 * exactly, because the SQL here finds the header by it.
 */
#include "bench/catalog/CatalogBase.h"

#include "database/tool/DatabaseBuilder.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace vorta::bench {

QString catalogHeader()
{
    return u"Товар 1.1.1.1"_s;
}

QStringList catalogPath()
{
    return {u"Лакокрасочные материалы"_s, u"Краски"_s, u"Эконом"_s};
}

QStringList catalogConnectionLines()
{
    return {u"user_name=SYSDBA"_s, u"lc_ctype=WIN1251"_s};
}

QString catalogBaseDatabase()
{
    const QString dir = QCoreApplication::applicationDirPath() + u"/data"_s;
    QDir().mkpath(dir);
    // The item count is part of the name, so a changed count makes a new file.
    const QString path = dir + u"/catalog-%1.fdb"_s.arg(kCatalogItems);
    if (QFile::exists(path))
        return path;
    std::printf("making the database (demo company and %d items under one header)...\n",
                kCatalogItems);
    std::fflush(stdout);
    const QString partial = path + u".part"_s;
    QFile::remove(partial);
    const auto builder = vorta::dbtool::DatabaseBuilder(
        vorta::dbtool::DatabaseBuilder::defaultScriptDir(QCoreApplication::applicationDirPath()));
    builder.create(partial, catalogConnectionLines(),
                   vorta::dbtool::DatabaseBuilder::Content::Demo);
    {
        vorta::db::Database db;
        db.setDatabaseName(partial);
        db.setParams(catalogConnectionLines());
        db.open();
        builder.addScaleData(db, kCatalogItems);
        vorta::db::Transaction tr(db, {u"write"_s});
        vorta::db::Query q(db, tr);
        // There is no WHERE clause, so the demo company's own items move under the header too.
        q.setSql(u"update CommodityDetails set IDCommodity = (select IDKey from Commodity where "
                 u"Text = '"_s +
                 catalogHeader() + u"')"_s);
        q.exec();
        tr.commit();
        db.close();
    }
    QFile::rename(partial, path);
    return path;
}

} // namespace vorta::bench
