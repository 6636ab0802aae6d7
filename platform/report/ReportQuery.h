#pragma once

#include "platform/expr/Expression.h"
#include "platform/expr/Value.h"
#include "platform/report/Template.h"

#include <QHash>
#include <QVariant>
#include <memory>
#include <vector>

namespace vorta::db {
class Database;
class Query;
class Transaction;
} // namespace vorta::db

namespace vorta::report {

// One query of a report run: prepared once and refused unless it is a select, run again for
// every row of its master, its rows kept whole for the bands that print them.
class ReportQuery
{
public:
    // Throws report::Error with the server's message, or when the statement is not a select.
    ReportQuery(const QueryDef& def, db::Database& database, db::Transaction& transaction);
    ~ReportQuery();

    const QueryDef& def() const { return *m_def; }
    const QString& upperName() const { return m_upperName; }
    ReportQuery* master() const { return m_master; }
    void setMaster(ReportQuery* master) { m_master = master; }
    // The parameters' own expressions, by upper-case name.
    QHash<QString, expr::Expression> params;

    // The column of a field (upper case), -1 when there is none.
    int column(const QString& upperField) const { return m_columns.value(upperField, -1); }
    // The statement's field names as the server gives them, in column order.
    const QStringList& fieldNames() const { return m_fieldNames; }
    // The parameter names of the statement, upper case.
    QStringList paramNames() const;
    // Runs the select with these parameter values, bound by name, and keeps its rows; throws
    // report::Error with the server's message.
    void run(const QHash<QString, QVariant>& values);

    qsizetype rowCount() const { return qsizetype(m_rows.size()); }
    qsizetype current() const { return m_current; }
    void setCurrent(qsizetype row) { m_current = row; }
    // The current row's value of a column; null before the first row or after the last.
    expr::Value value(int column) const;

private:
    const QueryDef* m_def;
    QString m_upperName;
    ReportQuery* m_master = nullptr;
    std::unique_ptr<db::Query> m_query;
    QHash<QString, int> m_columns;
    QStringList m_fieldNames;
    std::vector<std::vector<QVariant>> m_rows;
    qsizetype m_current = -1;
};

} // namespace vorta::report
