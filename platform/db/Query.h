#pragma once

#include "platform/db/FieldType.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

namespace vorta::db {

class Database;
class RowStore;
class Transaction;

// One SQL statement on a database and transaction: named parameters ?NAME and :NAME,
// replaceable conditions @@name%default@, result rows by field name. Used for procedure calls,
// DDL and single selects; data sets build on it.
class Query
{
public:
    enum class StatementType { Unknown, Select, Insert, Update, Delete, ExecProcedure, Ddl, Other };

    Query(Database& db, Transaction& tr);
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    // Setting a new text clears the parameter values.
    void setSql(const QString& sql);
    QString sql() const;
    void setCondition(const QString& name, const QString& text);
    void clearConditions();
    // Off: the text goes to the server as written (DDL, PSQL bodies); no parameters are parsed.
    void setParamCheck(bool on);
    // Trailing blanks of CHAR columns removed on reading (off by default).
    void setTrimChar(bool on);
    // nextInto() gives blob columns as a BlobRef, read later in the same transaction, instead
    // of their contents (off by default).
    void setLazyBlobs(bool on);

    // A null QVariant is SQL NULL; a QByteArray goes to a blob as it is.
    void setParam(const QString& name, const QVariant& value);
    // The parameter at this position (0-based, counting every mark of the statement).
    void setParam(int index, const QVariant& value);
    void clearParams();
    // The distinct parameter names of the statement as it stands now, upper-case, in order.
    QStringList paramNames() const;
    bool hasParam(const QString& name) const;

    // Prepares the statement if its text changed; throws Error.
    void prepare();
    // Prepares if needed, starts the transaction if it is not active, runs; throws Error.
    void exec();
    // The next row of a select, or the one row of EXECUTE PROCEDURE / RETURNING; false at the end.
    bool next();
    // The next row decoded straight into `values` (one per column); false at the end. The fast
    // path of data sets, which keep every row.
    bool nextInto(std::vector<QVariant>& values);
    // The next row stored straight into a row of the store, column i into column i of the row
    // that `newRow` adds; false at the end (the store is then untouched). The data sets' way.
    bool nextInto(RowStore& store, const std::function<int()>& newRow);
    // True while a select's cursor is open.
    bool isActive() const;
    void close();

    // Case-insensitive; throws Error for a name the result does not have.
    QVariant value(const QString& field) const;
    QVariant value(int index) const;
    bool isNull(int index) const { return value(index).isNull(); }
    int fieldCount() const;
    QString fieldName(int index) const;
    int fieldIndex(const QString& name) const; // -1 when absent
    ColumnInfo column(int index) const;

    StatementType statementType() const;
    // Rows inserted, updated or deleted by the last exec (selects: 0).
    int rowsAffected() const;
    // The text sent to the server: conditions applied, parameter names replaced by '?'.
    QString preparedSql() const;
    // The server's access plan of the statement ("PLAN (T INDEX (...))"), prepared first if
    // needed; empty when the statement has none. Throws Error.
    QString plan();

    Database& database() const;
    Transaction& transaction() const;

private:
    template <typename F> auto reported(F&& body) -> decltype(body());
    void prepareUnchecked();
    void execUnchecked();
    bool nextUnchecked();
    bool nextIntoUnchecked(std::vector<QVariant>& values);
    bool fetchUnchecked();
    bool nextIntoStoreUnchecked(RowStore& store, const std::function<int()>& newRow);

    struct Private;
    std::unique_ptr<Private> d;
};

// Runs an SQL script (isql syntax: comments, SET TERM, COMMIT, statement by statement, parameter
// parsing off); a failing statement throws Error whose message names sourceName and its line.
void executeScript(Database& db, Transaction& tr, const QString& script,
                   const QString& sourceName = {});

} // namespace vorta::db
