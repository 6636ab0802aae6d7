#include "ScratchDatabase.h"

#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

namespace vorta::db::testing {

ScratchDatabase::ScratchDatabase()
{
    Database db;
    db.setDatabaseName(path());
    db.setParams(params());
    db.create();
    db.close();
}

ScratchDatabase::~ScratchDatabase() = default;

QStringList ScratchDatabase::params(const QString& charset) const
{
    return {QStringLiteral("user_name=SYSDBA"), QStringLiteral("lc_ctype=") + charset};
}

std::unique_ptr<Database> ScratchDatabase::connect(const QString& charset) const
{
    auto db = std::make_unique<Database>();
    db->setDatabaseName(path());
    db->setParams(params(charset));
    db->open();
    return db;
}

void ScratchDatabase::run(const QString& script) const
{
    auto db = connect();
    Transaction tr(*db);
    executeScript(*db, tr, script, QStringLiteral("fixture"));
    if (tr.isActive())
        tr.commit();
}

} // namespace vorta::db::testing
