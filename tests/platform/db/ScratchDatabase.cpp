/*
 * Opens connections to one empty test database in a chosen character set, and runs fixture scripts
 * over a connection that lives for a single call.
 */
#include "tests/platform/db/ScratchDatabase.h"

#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

namespace vorta::db::testing {

ScratchDatabase::ScratchDatabase() : m_db(vorta::test::TestDatabase::Content::Empty) {}

ScratchDatabase::~ScratchDatabase() = default;

QStringList ScratchDatabase::params(const QString& charset) const
{
    QStringList lines;
    for (const QString& line : m_db.params()) {
        // Drop the harness's own entry in whatever letter case, so that the one appended below
        // stands alone.
        if (!line.startsWith(QLatin1String("lc_ctype="), Qt::CaseInsensitive))
            lines.append(line);
    }
    lines.append(QStringLiteral("lc_ctype=") + charset);
    return lines;
}

std::unique_ptr<Database> ScratchDatabase::connect(const QString& charset) const
{
    return m_db.connect(params(charset));
}

void ScratchDatabase::run(const QString& script) const
{
    auto db = connect();
    Transaction tr(*db);
    executeScript(*db, tr, script, QStringLiteral("fixture"));
    // The script may have ended the transaction itself.
    if (tr.isActive())
        tr.commit();
}

} // namespace vorta::db::testing
