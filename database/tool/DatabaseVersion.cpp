#include "database/tool/DatabaseVersion.h"

#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

namespace vorta::dbtool {

namespace {

QVariant scalar(db::Database& db, db::Transaction& tr, const QString& sql)
{
    db::Query q(db, tr);
    q.setSql(sql);
    q.exec();
    return q.next() ? q.value(0) : QVariant();
}

} // namespace

QString describeVersion(db::Database& db)
{
    db::Transaction tr(db, {QStringLiteral("read"), QStringLiteral("read_committed"),
                            QStringLiteral("rec_version"), QStringLiteral("nowait")});
    const int columns = scalar(db, tr,
        QStringLiteral("select count(*) from rdb$relation_fields where rdb$relation_name = 'OPTIONS'"))
                            .toInt();
    const QString ods = scalar(db, tr,
        QStringLiteral("select mon$ods_major || '.' || mon$ods_minor from mon$database")).toString();
    const QString server = scalar(db, tr,
        QStringLiteral("select rdb$get_context('SYSTEM', 'ENGINE_VERSION') from rdb$database")).toString();

    QString structure;
    if (columns == 0) {
        structure = QStringLiteral("no Vorta schema (table OPTIONS is missing)");
    } else if (columns == 28) {
        structure = QStringLiteral("previous structure (no OPTIONS.VERDATA): needs the upgrade wizard");
    } else {
        const QString stamp = scalar(db, tr, QStringLiteral("select first 1 VERDATA from OPTIONS")).toString().trimmed();
        structure = stamp.isEmpty() ? QStringLiteral("version not stamped") : QStringLiteral("version ") + stamp;
    }
    tr.commit();
    return QStringLiteral("%1; ODS %2; Firebird %3").arg(structure, ods, server);
}

} // namespace vorta::dbtool
