#pragma once

#include "platform/db/AbstractDataSet.h"

#include <QHash>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>

namespace vorta::db {

class Database;
class Query;
class Transaction;

// A data set over the server: a select statement read in full into memory, and insert, update,
// delete and refresh statements that write and re-read single rows. Statements name their
// parameters ?NAME or :NAME; in the write statements NAME (or NEW_NAME) is the field's new value
// and OLD_NAME the value it had when read. Parameters of the select come from the master's fields
// of the same name (master/detail) or from setParam.
class DataSet : public AbstractDataSet
{
    Q_OBJECT

public:
    // When the key of a new row is taken from its generator.
    enum class GeneratorMode { Never, OnNewRecord, BeforePost };

    explicit DataSet(QObject* parent = nullptr);
    ~DataSet() override;

    bool isServerDataSet() const override { return true; }

    void setDatabase(Database* db);
    Database* database() const { return m_db; }
    // The transaction the select runs in (the shared read transaction).
    void setTransaction(Transaction* tr);
    Transaction* transaction() const { return m_tr; }
    // The transaction of the write statements (the read transaction when none is set).
    void setUpdateTransaction(Transaction* tr);
    Transaction* updateTransaction() const { return m_updateTr ? m_updateTr.data() : m_tr.data(); }
    bool hasUpdateTransaction() const { return !m_updateTr.isNull(); }

    void setSelectSql(const QString& sql);
    QString selectSql() const { return m_selectSql; }
    void setInsertSql(const QString& sql) { m_insertSql = sql; }
    QString insertSql() const { return m_insertSql; }
    void setUpdateSql(const QString& sql) { m_updateSql = sql; }
    QString updateSql() const { return m_updateSql; }
    void setDeleteSql(const QString& sql) { m_deleteSql = sql; }
    QString deleteSql() const { return m_deleteSql; }
    // Re-reads one row after it is posted (parameters as in the write statements).
    void setRefreshSql(const QString& sql) { m_refreshSql = sql; }
    QString refreshSql() const { return m_refreshSql; }

    // A replaceable condition of the select ("@@name%default@"); takes effect on the next open.
    void setCondition(const QString& name, const QString& text);
    QString condition(const QString& name) const;
    void setParam(const QString& name, const QVariant& value);
    QVariant param(const QString& name) const;

    // The generator that gives new rows their key (its name must be a plain identifier).
    void setGenerator(const QString& generator, const QString& keyField = QStringLiteral("IDKEY"),
                      GeneratorMode mode = GeneratorMode::BeforePost);
    GeneratorMode generatorMode() const { return m_genMode; }
    QString generator() const { return m_generator; }
    // The next value of a generator, taken in the update transaction.
    qlonglong nextGeneratorValue(const QString& generator, int step = 1);

    // Commit the update transaction after every post and delete (not with cached updates,
    // whose apply the caller commits as one).
    void setAutoCommit(bool on) { m_autoCommit = on; }
    bool autoCommit() const { return m_autoCommit; }

    // Trailing blanks of CHAR fields removed on reading (on by default).
    void setTrimCharFields(bool on) { m_trimChar = on; }
    bool trimCharFields() const { return m_trimChar; }

    // Called about ten times a second while open() or refresh() reads rows, with the number
    // read so far; returning false stops the reading: the open then throws Abort and the data
    // set stays closed.
    void setOpenProgress(std::function<bool(int rows)> progress)
    {
        m_openProgress = std::move(progress);
    }

    // Prepares the select on the server (checks it and its plan) without opening.
    void prepare();
    bool canModify() const override;
    QString keyFieldName() const override;

protected:
    void doOpen() override;
    void doClose() override;
    void doInsert(std::vector<QVariant>& values) override;
    void doUpdate(const std::vector<QVariant>& original, std::vector<QVariant>& values) override;
    void doDelete(const std::vector<QVariant>& original) override;
    void doNewRecord(std::vector<QVariant>& values) override;
    void doBeforePost(std::vector<QVariant>& values, bool inserting) override;
    void doAfterPost(std::vector<QVariant>& values) override;
    void masterChanged() override;
    bool dependsOnMasterField(const QString& name) const override;
    QVariant loadBlob(const std::vector<QVariant>& row, int field,
                      const QVariant& ref) const override;

private:
    Database& requireDatabase() const;
    void bindSelectParams(Query& q) const;
    // Runs a write or refresh statement with NAME / OLD_NAME taken from the row.
    void runRowStatement(const QString& sql, const std::vector<QVariant>* original,
                         const std::vector<QVariant>& values, std::vector<QVariant>* readBack);
    QVariant rowParam(const QString& name, const std::vector<QVariant>* original,
                      const std::vector<QVariant>& values) const;

    void takeKey(std::vector<QVariant>& values);
    void commitIfAuto();
    // Reads a blob column of one row again by the row's key, for a blob whose id belongs to a
    // transaction that has ended.
    QVariant rereadBlob(const std::vector<QVariant>& row, int field) const;

    QPointer<Database> m_db;
    QPointer<Transaction> m_tr;
    QPointer<Transaction> m_updateTr;
    QString m_selectSql;
    QString m_insertSql;
    QString m_updateSql;
    QString m_deleteSql;
    QString m_refreshSql;
    QHash<QString, QString> m_conditions;
    QHash<QString, QVariant> m_params;
    QString m_generator;
    QString m_keyField = QStringLiteral("IDKEY");
    GeneratorMode m_genMode = GeneratorMode::Never;
    bool m_trimChar = true;
    bool m_autoCommit = false;
    std::function<bool(int)> m_openProgress;
    // The table and column each data column comes from (empty for expressions).
    std::vector<std::pair<QString, QString>> m_columnSources;

    // Statements by text, with their parameter names parsed once and the fields they take
    // their values from (the row's new or old value; anything else is looked up each time).
    struct RowParam
    {
        QString name;
        Field* field = nullptr; // nullptr: a master field or a parameter value
        bool old = false;
    };
    struct RowStatement
    {
        std::unique_ptr<Query> query;
        std::vector<RowParam> params;
    };
    RowParam resolveRowParam(const QString& name) const;
    // The write, refresh or generator statement of this text, prepared once in the update
    // transaction and kept until that transaction or the data set goes.
    RowStatement& rowStatement(const QString& sql);
    void releaseRowStatements();
    std::map<QString, RowStatement> m_rowStatements;
    QPointer<Transaction> m_rowStatementsTr;
    QMetaObject::Connection m_rowStatementsTrGone;
};

} // namespace vorta::db
