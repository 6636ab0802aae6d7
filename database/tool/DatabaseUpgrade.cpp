/*
 * Reruns SQL scripts against an existing database in three passes, all through RunScript(). Only
 * the last pass has its text rewritten by CreateOrAlter(). The caller's transaction serves the
 * whole run but is committed after each file, so when a script fails, the files before it stay
 * applied.
 */
#include "database/tool/DatabaseUpgrade.h"

#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QFile>
#include <QRegularExpression>

namespace vorta::dbtool {

DatabaseUpgrade::DatabaseUpgrade(QDir scriptDir) : m_dir(std::move(scriptDir)) {}

QStringList DatabaseUpgrade::StructureFiles()
{
    return {QStringLiteral("schema/045_integrity.sql")};
}

QStringList DatabaseUpgrade::RoutineFiles()
{
    // The stock rules, the booking and totals they serialise and keep, the numbering, order and
    // journal rules, the procedures that book through them, and the privileges those routines
    // need to do it for any user.
    return {QStringLiteral("schema/050_stock.sql"), QStringLiteral("schema/060_booking.sql"),
            QStringLiteral("schema/070_rules.sql"), QStringLiteral("schema/080_procedures.sql"),
            QStringLiteral("schema/090_grants.sql")};
}

QString DatabaseUpgrade::CreateOrAlter(const QString& Script)
{
    // Only a CREATE that begins its line, after blanks at most, is matched. "  create trigger T"
    // becomes "  CREATE OR ALTER trigger T", while text that already says CREATE OR ALTER does not
    // match and stays unchanged.
    static const QRegularExpression head(
        QStringLiteral("^([ \\t]*)CREATE\\s+(PROCEDURE|TRIGGER|VIEW)\\b"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
    QString result = Script;
    return result.replace(head, QStringLiteral("\\1CREATE OR ALTER \\2"));
}

void DatabaseUpgrade::RunScript(db::Database& Db, db::Transaction& Tr, const QString& RelativePath,
                                bool Routines) const
{
    QFile file(m_dir.filePath(RelativePath));
    if (!file.open(QIODevice::ReadOnly))
        throw db::Error(
            QStringLiteral("Cannot read %1: %2").arg(file.fileName(), file.errorString()));
    const QString script = QString::fromUtf8(file.readAll());
    db::executeScript(Db, Tr, Routines ? CreateOrAlter(script) : script, RelativePath);
    if (Tr.isActive())
        Tr.commit();
}

// The order matters: the upgrade files add the tables and columns that the later structure and
// routine files build on. A missing upgrade folder just means that the first pass does nothing.
void DatabaseUpgrade::Run(db::Database& Db, db::Transaction& Tr) const
{
    const QDir upgrade(m_dir.filePath(QStringLiteral("upgrade")));
    for (const QString& name :
         upgrade.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name))
        RunScript(Db, Tr, QStringLiteral("upgrade/") + name, false);
    for (const QString& file : StructureFiles())
        RunScript(Db, Tr, file, false);
    for (const QString& file : RoutineFiles())
        RunScript(Db, Tr, file, true);
}

} // namespace vorta::dbtool
