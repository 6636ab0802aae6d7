/*
 * Prepares one select and runs it again for each set of parameter values, copying the whole result
 * into memory. Consumers then move over the copied rows with setCurrent() and read them through
 * value(), without touching the statement. Database errors leave here as the report's own Error.
 */
#include "platform/report/ReportQuery.h"

#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/report/Error.h"

namespace vorta::report {

// Keeps a pointer to the definition, which must therefore outlive this object.
ReportQuery::ReportQuery(const QueryDef& def, db::Database& database, db::Transaction& transaction)
    : m_def(&def), m_upperName(def.name.toUpper())
{
    try {
        m_query = std::make_unique<db::Query>(database, transaction);
        m_query->setTrimChar(true);
        m_query->setSql(def.sql);
        m_query->prepare();
    } catch (const db::Error& e) {
        throw Error(e.message());
    }
    // Checked on the prepared statement, before anything runs.
    if (m_query->statementType() != db::Query::StatementType::Select)
        throw Error(QStringLiteral("Запрос «%1» не является выборкой (SELECT): отчет только "
                                   "читает данные")
                        .arg(def.name));
    for (int i = 0; i < m_query->fieldCount(); ++i) {
        m_fieldNames.append(m_query->fieldName(i));
        // Inserting replaces an equal key, so when two fields share a name the lookup finds the
        // last one, while m_fieldNames keeps both.
        m_columns.insert(m_query->fieldName(i).toUpper(), i);
    }
}

// Defined here because the header only forward-declares db::Query, and unique_ptr needs the full
// type to delete it.
ReportQuery::~ReportQuery() = default;

QStringList ReportQuery::paramNames() const
{
    return m_query->paramNames();
}

void ReportQuery::run(const QHash<QString, QVariant>& values)
{
    // Cleared before binding, so a run that fails leaves no rows of the previous one.
    m_rows.clear();
    m_current = -1;
    try {
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            m_query->setParam(it.key(), it.value());
        m_query->exec();
        std::vector<QVariant> row;
        while (m_query->nextInto(row))
            m_rows.push_back(row);
        m_query->close();
    } catch (const db::Error& e) {
        throw Error(e.message());
    }
}

expr::Value ReportQuery::value(int column) const
{
    // A column of -1, which column() returns for an unknown field, gives null here too.
    if (m_current < 0 || m_current >= rowCount() || column < 0)
        return {};
    return expr::Value::fromVariant(m_rows[size_t(m_current)][size_t(column)]);
}

} // namespace vorta::report
