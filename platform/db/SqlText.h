#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace vorta::db {

// Pure text transformations applied to a statement before it is prepared.
namespace sqltext {

// Replaces every replaceable condition "@@name%default@" (or "@@name@") by the text assigned to
// the name in `conditions` (keys upper-case), or else by its default.
QString applyConditions(const QString& sql, const QHash<QString, QString>& conditions);

// The statement with its named parameters ("?NAME", ":NAME") and plain "?" marks replaced by
// "?", and the names in order of appearance (upper-case; empty for a plain mark). Quoted
// strings, quoted identifiers and comments are left as they are.
struct ParsedParams
{
    QString sql;
    QStringList names;
};
ParsedParams parseParams(const QString& sql);

// True when the text is a plain SQL identifier: a letter, then letters, digits, '_' or '$',
// at most 63 characters.
bool isPlainIdentifier(const QString& name);

} // namespace sqltext

} // namespace vorta::db
