/*
 * Runs an isql-style script one statement after another in the caller's transaction. executeScript
 * pulls statements from ScriptSplitter, whose next() handles SET TERM itself and whose scan()
 * walks the text once, keeping position, line and terminator between calls. COMMIT and ROLLBACK
 * act on the transaction object, client settings are skipped, and what remains goes to the server
 * through one reused Query. The first Error stops the run and is thrown again with the statement's
 * line.
 */
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QRegularExpression>

namespace vorta::db {

namespace {

// One statement of a script and the line it starts on.
struct ScriptStatement
{
    QString text;
    int line = 0;
};

// Splits an isql script into statements at the current terminator, following SET TERM;
// comments are dropped, quoted text is kept as written.
class ScriptSplitter
{
public:
    explicit ScriptSplitter(const QString& script) : m_text(script) {}

    // Returns false once no statement is left. A SET TERM is consumed here and changes how the
    // next scan() splits: after "SET TERM ^ ;" the terminator is "^", and "SET TERM ; ^" puts ";"
    // back.
    bool next(ScriptStatement& out)
    {
        for (;;) {
            if (!scan(out))
                return false;
            static const QRegularExpression setTerm(QStringLiteral("^SET\\s+TERM\\s+(\\S+)\\s*$"),
                                                    QRegularExpression::CaseInsensitiveOption);
            const auto m = setTerm.match(out.text);
            if (m.hasMatch()) {
                m_terminator = m.captured(1);
                continue;
            }
            return true;
        }
    }

private:
    // Reads from m_pos to the next terminator. Comments are tested first, then the terminator,
    // then quotes that are copied whole, so a terminator inside a comment or quoted text does not
    // end the statement.
    bool scan(ScriptStatement& out)
    {
        QString current;
        int startLine = 0;
        const qsizetype n = m_text.size();
        while (m_pos < n) {
            const QChar c = m_text[m_pos];
            if (c == QLatin1Char('\n')) {
                ++m_line;
                if (!current.isEmpty())
                    current += c;
                ++m_pos;
                continue;
            }
            if (c == QLatin1Char('-') && m_pos + 1 < n && m_text[m_pos + 1] == QLatin1Char('-')) {
                // Stops in front of the newline, so the next turn counts the line and keeps the
                // break between two words of the statement.
                while (m_pos < n && m_text[m_pos] != QLatin1Char('\n'))
                    ++m_pos;
                continue;
            }
            if (c == QLatin1Char('/') && m_pos + 1 < n && m_text[m_pos + 1] == QLatin1Char('*')) {
                // Comments inside a statement stay in it (PSQL bodies may carry them).
                const qsizetype end = m_text.indexOf(QLatin1String("*/"), m_pos + 2);
                const qsizetype stop = end < 0 ? n : end + 2;
                // Lines are counted even when the comment itself is dropped, or later error
                // positions would be too low.
                for (qsizetype i = m_pos; i < stop; ++i) {
                    if (m_text[i] == QLatin1Char('\n'))
                        ++m_line;
                }
                if (!current.isEmpty())
                    current += QStringView(m_text).mid(m_pos, stop - m_pos);
                m_pos = stop;
                continue;
            }
            if (m_text.mid(m_pos, m_terminator.size()).compare(m_terminator, Qt::CaseInsensitive) ==
                0) {
                m_pos += m_terminator.size();
                const QString text = current.trimmed();
                // A lone terminator, as the second one in ";;", yields no statement.
                if (text.isEmpty()) {
                    current.clear();
                    continue;
                }
                out = {text, startLine};
                return true;
            }
            if (current.isEmpty() && c.isSpace()) {
                ++m_pos;
                continue;
            }
            if (current.isEmpty())
                startLine = m_line;
            if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                const qsizetype start = m_pos;
                ++m_pos;
                while (m_pos < n) {
                    if (m_text[m_pos] == QLatin1Char('\n'))
                        ++m_line;
                    if (m_text[m_pos] == c) {
                        // A doubled quote belongs to the text: 'it''s; ok' is copied whole and its
                        // semicolon ends nothing.
                        if (m_pos + 1 < n && m_text[m_pos + 1] == c) {
                            m_pos += 2;
                            continue;
                        }
                        ++m_pos;
                        break;
                    }
                    ++m_pos;
                }
                current += QStringView(m_text).mid(start, m_pos - start);
                continue;
            }
            current += c;
            ++m_pos;
        }
        const QString text = current.trimmed();
        if (text.isEmpty())
            return false;
        // A last statement without its terminator still runs.
        out = {text, startLine};
        return true;
    }

    QString m_text;
    QString m_terminator = QStringLiteral(";");
    qsizetype m_pos = 0;
    int m_line = 1;
};

// isql's own settings that are no SQL for the server.
bool isClientSetting(const QString& text)
{
    // The closing \b keeps longer words apart: SET STATS is skipped, while SET STATISTICS INDEX
    // goes on to the server.
    static const QRegularExpression re(
        QStringLiteral(
            "^SET\\s+(SQL\\s+DIALECT|NAMES|AUTODDL|ECHO|BAIL|LIST|STATS|COUNT|HEADING|"
            "PLAN|PLANONLY|TIME|WARNINGS|WNG|BLOB|BLOBDISPLAY|WIDTH|SQLDA_DISPLAY|ROWCOUNT|"
            "EXEC_PATH_DISPLAY|KEEP_TRAN_PARAMS|MAXROWS)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return re.match(text).hasMatch();
}

bool isWord(const QString& text, const char* pattern)
{
    const QRegularExpression re(QString::fromLatin1(pattern),
                                QRegularExpression::CaseInsensitiveOption);
    return re.match(text).hasMatch();
}

} // namespace

// Data changes after the last commit are left uncommitted, so the caller must finish tr. On an
// Error an active tr is rolled back here, but what an earlier COMMIT or DDL statement committed
// remains.
void executeScript(Database& db, Transaction& tr, const QString& script, const QString& sourceName)
{
    ScriptSplitter splitter(script);
    ScriptStatement statement;
    Query query(db, tr);
    // PSQL bodies use :name for their own variables, which must not be taken for query parameters.
    query.setParamCheck(false);
    while (splitter.next(statement)) {
        try {
            if (isWord(statement.text, "^COMMIT(\\s+WORK)?$")) {
                if (tr.isActive())
                    tr.commit();
                continue;
            }
            if (isWord(statement.text, "^ROLLBACK(\\s+WORK)?$")) {
                if (tr.isActive())
                    tr.rollback();
                continue;
            }
            if (isClientSetting(statement.text))
                continue;
            // Thrown inside the try, so this message gets its line number below like a server
            // error.
            if (isWord(statement.text, "^(CONNECT|CREATE\\s+DATABASE|INPUT|SHOW|QUIT|EXIT)\\b"))
                throw Error(QStringLiteral("This script statement cannot run here: %1")
                                .arg(statement.text.section(QLatin1Char('\n'), 0, 0)));
            query.setSql(statement.text);
            query.prepare();
            // The type is read before close(). The commit that follows DDL also covers data
            // changes still pending from earlier statements, so a later ROLLBACK in the script
            // cannot undo them.
            const bool ddl = query.statementType() == Query::StatementType::Ddl;
            // As isql does by default, metadata changes are committed at once, so that later
            // statements see them; the work before them is committed first.
            query.exec();
            query.close();
            if (ddl)
                tr.commit();
        } catch (const Error& e) {
            query.close();
            if (tr.isActive()) {
                // A failing rollback is swallowed so that it does not replace the error that
                // stopped the script.
                try {
                    tr.rollback();
                } catch (const Error&) {
                }
            }
            const QString where =
                sourceName.isEmpty()
                    ? QStringLiteral("line %1").arg(statement.line)
                    : QStringLiteral("%1, line %2").arg(sourceName).arg(statement.line);
            Error located(where + QStringLiteral(": ") + e.message(), e.errorCode(), e.sqlCode());
            located.setErrorCodes(e.errorCodes());
            throw located;
        }
    }
}

} // namespace vorta::db
