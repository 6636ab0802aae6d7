/*
 * Gives a test its own database connection with one transaction, which starts on first use and
 * stays open across calls until commit, rollback or destruction.
 */
#include "tests/database/Client.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "tests/support/TestDatabase.h"

namespace vorta::dbtest {

Client::Client(const test::TestDatabase& database, bool wait)
    : m_db(database.connect()), m_tr(std::make_unique<db::Transaction>(*m_db, windowParams(wait)))
{
}

Client::~Client()
{
    // The transaction goes before its connection (an active one is rolled back).
    m_tr.reset();
    m_db.reset();
}

QStringList Client::windowParams(bool wait)
{
    QStringList params{QStringLiteral("write"), QStringLiteral("rec_version"),
                       QStringLiteral("read_committed")};
    // With nowait a lock conflict fails at once instead of blocking until the other transaction
    // ends.
    if (!wait)
        params << QStringLiteral("nowait");
    return params;
}

db::Transaction& Client::transaction()
{
    if (!m_tr->isActive())
        m_tr->start();
    return *m_tr;
}

QVariant Client::value(const QString& sql, const QVariantMap& params)
{
    db::Query q(*m_db, transaction());
    q.setSql(sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        q.setParam(it.key(), it.value());
    q.exec();
    QVariant result;
    // Statements without result columns and queries without rows both return an invalid QVariant.
    // The transaction stays active, so changes still need commit.
    if (q.fieldCount() > 0 && q.next())
        result = q.value(0);
    q.close();
    return result;
}

void Client::commit()
{
    if (m_tr->isActive())
        m_tr->commit();
}

void Client::rollback()
{
    if (m_tr->isActive())
        m_tr->rollback();
}

void Client::setParams(const QStringList& params)
{
    // Uncommitted work is discarded, and the next transaction() call starts with the new
    // parameters.
    rollback();
    m_tr->setParams(params);
}

} // namespace vorta::dbtest
