/*
 * Tells what a Firebird file or an open database holds. databaseFileProblem works on the raw
 * header bytes, so it can turn a file down before any connection is made, while the other
 * functions need an open database and ask it by SQL. Each of those starts one read-only
 * transaction, takes single values through scalar and commits before it returns its answer.
 */
#include "database/tool/DatabaseVersion.h"

#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QFile>
#include <QStringList>

namespace vorta::dbtool {

namespace {

// Gives the first column of the first row, or an invalid QVariant when there is no row, which the
// callers' toInt turns into 0 and toString into an empty text.
QVariant scalar(db::Database& db, db::Transaction& tr, const QString& sql)
{
    db::Query q(db, tr);
    q.setSql(sql);
    q.exec();
    return q.next() ? q.value(0) : QVariant();
}

const QStringList& readOnly()
{
    static const QStringList params{QStringLiteral("read"), QStringLiteral("read_committed"),
                                    QStringLiteral("rec_version"), QStringLiteral("nowait")};
    return params;
}

} // namespace

QString databaseFileProblem(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot be read: ") + file.errorString();
    // The header page: page type 1 first, then at 16 the page size and at 18 the on-disk
    // structure (12, with the flag bit of Firebird's own numbering).
    const QByteArray header = file.read(20);
    // Numbers lie low byte first: the bytes 00 20 at offset 16 give 0x2000, pages of 8192 bytes.
    // The casts to quint8 keep a byte above 0x7F from being sign-extended.
    auto word = [&header](int at) {
        return static_cast<quint16>(static_cast<quint8>(header[at]) |
                                    (static_cast<quint8>(header[at + 1]) << 8));
    };
    // The length is tested first, since the reads at fixed offsets need all 20 bytes.
    if (header.size() < 20 || header[0] != 1)
        return QStringLiteral("is not a Firebird database");
    if (word(18) != 0x800C)
        return QStringLiteral("is not a Firebird 3 database (on-disk structure %1)")
            .arg(word(18) & 0x7FFF);
    const quint16 pageSize = word(16);
    // A page size is a power of two, so 8192 & 8191 is 0 while 6000 & 5999 is not. The test
    // against 1024 also keeps a zero away from the modulo. A copy cut to 20000 bytes leaves 3616
    // over after two pages of 8192 and is refused.
    if (pageSize < 1024 || (pageSize & (pageSize - 1)) != 0 || file.size() % pageSize != 0 ||
        file.size() < 4 * qint64(pageSize))
        return QStringLiteral("is an incomplete Firebird database (%1 bytes, pages of %2)")
            .arg(file.size())
            .arg(pageSize);
    return QString();
}

bool hasVortaSchema(db::Database& db)
{
    db::Transaction tr(db, readOnly());
    const int tables =
        scalar(db, tr,
               QStringLiteral(
                   "select count(*) from rdb$relations where rdb$relation_name = 'OPTIONS'"))
            .toInt();
    tr.commit();
    return tables > 0;
}

QString describeContents(db::Database& db)
{
    // What a restore must have brought back; the names are this list's own.
    struct Table
    {
        const char* name;
        const char* what;
    };
    static const Table tables[] = {
        {"COMMODITYDETAILS", "items"}, {"REMAINDER", "stock rows"}, {"EXCHANGE", "rates"},
        {"CUSTOMER", "customers"},     {"ORDERLIST", "orders"},     {"INVOICE01", "receipts"},
        {"INVOICE04", "sales"},        {"REPORT", "reports"},
    };
    db::Transaction tr(db, readOnly());
    QStringList parts;
    // A table name cannot be a query parameter, so it is joined to the text from the fixed list
    // above.
    for (const Table& table : tables)
        parts << QStringLiteral("%1 %2")
                     .arg(
                         scalar(db, tr,
                                QStringLiteral("select count(*) from ") + QLatin1String(table.name))
                             .toLongLong())
                     .arg(QLatin1String(table.what));
    tr.commit();
    return parts.join(QStringLiteral(", "));
}

QString describeVersion(db::Database& db)
{
    db::Transaction tr(db, readOnly());
    const int columns = scalar(db, tr,
        QStringLiteral("select count(*) from rdb$relation_fields where rdb$relation_name = 'OPTIONS'"))
                            .toInt();
    const QString ods = scalar(db, tr,
        QStringLiteral("select mon$ods_major || '.' || mon$ods_minor from mon$database")).toString();
    const QString server = scalar(db, tr,
        QStringLiteral("select rdb$get_context('SYSTEM', 'ENGINE_VERSION') from rdb$database")).toString();

    QString structure;
    // VERDATA is asked for only in the last branch, because a query that names a missing table or
    // column fails when it is prepared.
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
