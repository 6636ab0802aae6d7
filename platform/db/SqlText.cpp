/*
 * Rewrites SQL text before it reaches the server and checks names. applyConditions() fills in the
 * @@ marks, parseParams() turns named parameters into plain "?" and lists their names by position,
 * and isPlainIdentifier() tests a name. They work on strings alone and share no state.
 */
#include "platform/db/SqlText.h"

namespace vorta::db::sqltext {

namespace {

// A digit cannot start a name, so ":1" is not taken for a parameter.
bool isNameStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}
bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// Copies a quoted string or identifier starting at `i` (the quote) into `out`; a doubled quote
// stays inside. Returns the index after the closing quote.
qsizetype copyQuoted(const QString& sql, qsizetype i, QString& out)
{
    const QChar quote = sql[i];
    out += quote;
    ++i;
    while (i < sql.size()) {
        out += sql[i];
        if (sql[i] == quote) {
            if (i + 1 < sql.size() && sql[i + 1] == quote) {
                out += sql[i + 1];
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    // An unclosed quote copies the rest of the text.
    return i;
}

} // namespace

// A mark is @@NAME%default@. "WHERE @@F%1=1@" becomes "WHERE ID=5" if F is set to "ID=5", and
// "WHERE 1=1" if F is missing. Names are upper-cased before the lookup, so the keys of conditions
// must be upper case. Marks inside quotes and comments are replaced too.
QString applyConditions(const QString& sql, const QHash<QString, QString>& conditions)
{
    if (!sql.contains(QLatin1String("@@")))
        return sql;
    QString out;
    qsizetype i = 0;
    while (i < sql.size()) {
        const qsizetype start = sql.indexOf(QLatin1String("@@"), i);
        if (start < 0)
            break;
        const qsizetype close = sql.indexOf(QLatin1Char('@'), start + 2);
        if (close < 0)
            break; // an unfinished mark stays as written; the server will report it
        out += QStringView(sql).mid(i, start - i);
        const QString body = sql.mid(start + 2, close - start - 2);
        const qsizetype percent = body.indexOf(QLatin1Char('%'));
        const QString name = (percent < 0 ? body : body.left(percent)).trimmed().toUpper();
        const QString fallback = percent < 0 ? QString() : body.mid(percent + 1);
        const auto found = conditions.constFind(name);
        // An entry that exists but is empty still beats the default. Inserted text is not searched
        // for further marks.
        out += found != conditions.constEnd() ? *found : fallback;
        i = close + 1;
    }
    out += QStringView(sql).mid(i);
    return out;
}

// "A = :id AND B = ? AND C = :ID" gives three "?" and the names ID, empty, ID. A repeated name is
// listed again, so names[k] belongs to the k-th parameter mark.
ParsedParams parseParams(const QString& sql)
{
    ParsedParams result;
    QString& out = result.sql;
    out.reserve(sql.size());
    qsizetype i = 0;
    const qsizetype n = sql.size();
    while (i < n) {
        const QChar c = sql[i];
        // Quoted text and comments are copied unchanged, so a ":" or "?" inside them does not
        // become a parameter.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            i = copyQuoted(sql, i, out);
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            const qsizetype end = sql.indexOf(QLatin1Char('\n'), i);
            const qsizetype stop = end < 0 ? n : end;
            out += QStringView(sql).mid(i, stop - i);
            i = stop;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            const qsizetype stop = end < 0 ? n : end + 2;
            out += QStringView(sql).mid(i, stop - i);
            i = stop;
        } else if ((c == QLatin1Char('?') || c == QLatin1Char(':')) && i + 1 < n &&
                   isNameStart(sql[i + 1])) {
            qsizetype j = i + 1;
            while (j < n && isNameChar(sql[j]))
                ++j;
            result.names.append(sql.mid(i + 1, j - i - 1).toUpper());
            out += QLatin1Char('?');
            i = j;
        } else if (c == QLatin1Char('?')) {
            // The empty name keeps the positions in step with the marks.
            result.names.append(QString());
            out += c;
            ++i;
        } else {
            out += c;
            ++i;
        }
    }
    return result;
}

// Lower-case letters pass as well. The explicit ASCII test is needed because isLetter() also
// accepts letters such as "É".
bool isPlainIdentifier(const QString& name)
{
    if (name.isEmpty() || name.size() > 63 || !(name[0].isLetter() && name[0].unicode() < 0x80))
        return false;
    for (QChar c : name) {
        const bool ascii = c.unicode() < 0x80;
        if (!ascii || !(c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$')))
            return false;
    }
    return true;
}

} // namespace vorta::db::sqltext
