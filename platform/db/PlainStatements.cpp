/*
 * Builds four SQL texts for one table from its name, keys and columns. The names are checked
 * before they are joined into the texts, since they are not quoted. For table T with key ID and
 * column NAME the update reads: update T set NAME = ?NAME where ID = ?OLD_ID.
 */
#include "platform/db/PlainStatements.h"

#include "platform/db/SqlText.h"

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace vorta::db {

namespace {

void requirePlain(const QString& name)
{
    if (!sqltext::isPlainIdentifier(name))
        throw std::invalid_argument("not a plain identifier: " + name.toStdString());
}

} // namespace

PlainStatements plainStatements(const QString& table, const QStringList& keys,
                                const QStringList& columns)
{
    if (keys.isEmpty())
        throw std::invalid_argument("plain statements need a key");
    requirePlain(table);
    // Keys come first; the insert's column list and its parameters both follow this order, so they
    // match by position.
    const QStringList all = keys + columns;
    for (const QString& name : all)
        requirePlain(name);

    QStringList params, sets, where, oldWhere;
    for (const QString& c : all)
        params << u"?"_s + c;
    for (const QString& c : columns)
        sets << c + u" = ?"_s + c;
    // Update and delete find the row by its old key, the refresh by the current one.
    for (const QString& k : keys) {
        oldWhere << k + u" = ?OLD_"_s + k;
        where << k + u" = ?"_s + k;
    }
    PlainStatements result;
    result.insertSql = u"insert into "_s + table + u" ("_s + all.join(u", "_s) + u") values ("_s +
                       params.join(u", "_s) + u")"_s;
    // A table of keys only has nothing to update.
    if (!columns.isEmpty())
        result.updateSql = u"update "_s + table + u" set "_s + sets.join(u", "_s) + u" where "_s +
                           oldWhere.join(u" and "_s);
    result.deleteSql = u"delete from "_s + table + u" where "_s + oldWhere.join(u" and "_s);
    result.refreshSql = u"select * from "_s + table + u" where "_s + where.join(u" and "_s);
    return result;
}

} // namespace vorta::db
