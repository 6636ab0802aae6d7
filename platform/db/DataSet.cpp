/*
 * Reads a select in full into the packed row store and writes single rows back through separate
 * insert, update, delete and refresh statements. An open uses a short-lived query in the read
 * transaction, while writes, refreshes and generator calls share statements cached by their text
 * for the update transaction. For a post, doBeforePost can take the key, doInsert or doUpdate
 * writes the row, and doAfterPost re-reads it and commits. Changing the database or either
 * transaction drops the cached statements, because they are bound to both.
 */
#include "platform/db/DataSet.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/SqlText.h"
#include "platform/db/Sqlda.h"
#include "platform/db/Transaction.h"

#include <QElapsedTimer>
#include <QSet>

namespace vorta::db {

DataSet::DataSet(QObject* parent) : AbstractDataSet(parent) {}

DataSet::~DataSet()
{
    // Rows and fields go with the object; no events for a data set that is being destroyed.
    setContainer(nullptr);
    releaseRowStatements();
}

void DataSet::setDatabase(Database* db)
{
    releaseRowStatements();
    m_db = db;
}
void DataSet::setTransaction(Transaction* tr)
{
    releaseRowStatements();
    m_tr = tr;
}
void DataSet::setUpdateTransaction(Transaction* tr)
{
    releaseRowStatements();
    m_updateTr = tr;
}

// Nothing is released here: prepare and doOpen each build a new Query from this text, so a change
// shows at the next open.
void DataSet::setSelectSql(const QString& sql)
{
    m_selectSql = sql;
}

// Names are stored trimmed and in upper case, as in setParam, so " status " and "STATUS" are one
// entry and the later call replaces the earlier.
void DataSet::setCondition(const QString& name, const QString& text)
{
    m_conditions.insert(name.trimmed().toUpper(), text);
}

QString DataSet::condition(const QString& name) const
{
    return m_conditions.value(name.trimmed().toUpper());
}

void DataSet::setParam(const QString& name, const QVariant& value)
{
    m_params.insert(name.trimmed().toUpper(), value);
}

QVariant DataSet::param(const QString& name) const
{
    return m_params.value(name.trimmed().toUpper());
}

void DataSet::setGenerator(const QString& generator, const QString& keyField, GeneratorMode mode)
{
    // nextGeneratorValue puts the name straight into its SQL text, so only a plain identifier is
    // let through.
    if (!generator.isEmpty() && !sqltext::isPlainIdentifier(generator))
        throw Error(QStringLiteral("\"%1\" is not a valid generator name").arg(generator));
    m_generator = generator;
    m_keyField = keyField;
    // An empty generator name switches key generation off, whatever mode was passed.
    m_genMode = generator.isEmpty() ? GeneratorMode::Never : mode;
}

bool DataSet::canModify() const
{
    if (isReadOnly())
        return false;
    // One write statement is enough here; doInsert, doUpdate and doDelete still throw when their
    // own is missing.
    return !m_insertSql.isEmpty() || !m_updateSql.isEmpty() || !m_deleteSql.isEmpty();
}

QString DataSet::keyFieldName() const
{
    if (!m_keyField.isEmpty() && findField(m_keyField))
        return m_keyField;
    return AbstractDataSet::keyFieldName();
}

// The read transaction is required even for writes, which reach this check through rowStatement.
Database& DataSet::requireDatabase() const
{
    if (!m_db)
        throw Error(QStringLiteral("%1: no database is set").arg(name()));
    if (!m_tr)
        throw Error(QStringLiteral("%1: no transaction is set").arg(name()));
    return *m_db;
}

// A master field wins over a setParam value of the same name. While the master is closed the
// parameter is null, so a condition such as ID = ?ID matches no row and the detail opens empty.
void DataSet::bindSelectParams(Query& q) const
{
    for (const QString& p : q.paramNames()) {
        if (AbstractDataSet* m = master()) {
            if (Field* f = m->findField(p)) {
                q.setParam(p, m->isOpen() ? f->value() : QVariant());
                continue;
            }
        }
        q.setParam(p, m_params.value(p));
    }
}

void DataSet::prepare()
{
    Database& db = requireDatabase();
    // This query ends with the call, so doOpen prepares the select again; no parameters are bound
    // here.
    Query q(db, *m_tr);
    for (auto it = m_conditions.cbegin(); it != m_conditions.cend(); ++it)
        q.setCondition(it.key(), it.value());
    q.setSql(m_selectSql);
    q.prepare();
}

void DataSet::doOpen()
{
    Database& db = requireDatabase();
    if (m_selectSql.trimmed().isEmpty())
        throw Error(QStringLiteral("%1: no select statement").arg(name()));
    Query q(db, *m_tr);
    q.setTrimChar(m_trimChar);
    // Blobs are read when first asked for: a list of documents need not read every description.
    q.setLazyBlobs(true);
    for (auto it = m_conditions.cbegin(); it != m_conditions.cend(); ++it)
        q.setCondition(it.key(), it.value());
    q.setSql(m_selectSql);
    q.prepare();
    bindSelectParams(q);
    q.exec();

    // Columns of the same name (joins) are told apart as NAME, NAME1, NAME2, ...
    QSet<QString> names;
    // Kept in column order, because rereadBlob looks a source up by field index. A reopen passes
    // here again, so the old list goes first.
    m_columnSources.clear();
    for (int i = 0; i < q.fieldCount(); ++i) {
        const ColumnInfo c = q.column(i);
        m_columnSources.emplace_back(c.relation, c.origin);
        QString fieldName = c.name;
        // The loop tries suffixes until one is free, ignoring case: for columns ID, ID1, ID the
        // third finds ID and ID1 taken and becomes ID2.
        for (int n = 1; names.contains(fieldName.toUpper()); ++n)
            fieldName = c.name + QString::number(n);
        names.insert(fieldName.toUpper());
        addDataField(fieldName, c.type, c.size, c.scale);
    }
    // Rows go straight from the fetch buffer into the packed store.
    RowStore& store = rowStore();
    QElapsedTimer sinceReport;
    bool reported = false;
    int storage = -1;
    // Notes the index of the row just appended, so that finishStoredRow completes that same row.
    const auto newRow = [this, &storage] { return storage = appendStoredRow(); };
    // Counting starts at 1, so a select of 1000 rows can report at 256, 512 and 768, and one of
    // fewer than 256 rows does not report.
    for (int count = 1; q.nextInto(store, newRow); ++count) {
        finishStoredRow(storage);
        // The clock is read every few hundred rows only; the first report comes at once.
        if (m_openProgress && count % 256 == 0 && (!reported || sinceReport.elapsed() >= 100)) {
            reported = true;
            sinceReport.restart();
            if (!m_openProgress(count))
                throw Abort();
        }
    }
}

void DataSet::doClose() {}

// Tries the row first, then the master, then the setParam values. If PRICE was changed from 10 to
// 12, OLD_PRICE gives 10 while PRICE and NEW_PRICE give 12. A prefixed name whose rest is no field
// falls through to the plain lookup.
QVariant DataSet::rowParam(const QString& name, const std::vector<QVariant>* original,
                           const std::vector<QVariant>& values) const
{
    auto at = [](const std::vector<QVariant>& v, int i) {
        return i >= 0 && i < static_cast<int>(v.size()) ? v[static_cast<size_t>(i)] : QVariant();
    };
    if (name.startsWith(QLatin1String("OLD_"))) {
        const int f = fieldIndex(name.mid(4));
        // Without an original row, as on insert or refresh, OLD_ names take the current values.
        if (f >= 0)
            return at(original && !original->empty() ? *original : values, f);
    }
    if (name.startsWith(QLatin1String("NEW_"))) {
        const int f = fieldIndex(name.mid(4));
        // A field whose real name starts with NEW_ is not taken apart; the plain lookup below
        // finds it.
        if (f >= 0 && fieldIndex(name) < 0)
            return at(values, f);
    }
    const int f = fieldIndex(name);
    // Only data fields count here, so for any other kind of field the master or a setParam value
    // supplies the parameter.
    if (f >= 0 && field(f)->kind() == FieldKind::Data)
        return at(values, f);
    if (AbstractDataSet* m = master()) {
        if (Field* mf = m->findField(name))
            return mf->value();
    }
    return m_params.value(name);
}

// Leaves field null for a master field or setParam value, whose value can differ at each run;
// runRowStatement then asks rowParam. A change to the order of choice in one of the two must be
// made in the other.
DataSet::RowParam DataSet::resolveRowParam(const QString& name) const
{
    // The same choice as rowParam, made once for the fields of the row.
    RowParam p{name, nullptr, false};
    if (name.startsWith(QLatin1String("OLD_"))) {
        if (Field* f = findField(name.mid(4))) {
            p.field = f;
            p.old = true;
            return p;
        }
    }
    if (name.startsWith(QLatin1String("NEW_")) && !findField(name)) {
        if (Field* f = findField(name.mid(4))) {
            p.field = f;
            return p;
        }
    }
    Field* f = findField(name);
    if (f && f->kind() == FieldKind::Data)
        p.field = f;
    return p;
}

void DataSet::releaseRowStatements()
{
    // Disconnected first, so that the later end of this transaction cannot clear statements cached
    // for the next one.
    if (m_rowStatementsTrGone)
        disconnect(m_rowStatementsTrGone);
    m_rowStatementsTrGone = {};
    m_rowStatements.clear();
    m_rowStatementsTr = nullptr;
}

// The reference stays good while other statements are added, since std::map does not move its
// entries, but not past releaseRowStatements.
DataSet::RowStatement& DataSet::rowStatement(const QString& sql)
{
    Database& db = requireDatabase();
    Transaction* tr = updateTransaction();
    // The update transaction can change without a setter, for example when its QPointer goes null
    // and the read transaction takes over, so it is compared on each use.
    if (tr != m_rowStatementsTr.data())
        releaseRowStatements();
    if (!m_rowStatementsTr) {
        m_rowStatementsTr = tr;
        // Statements of a transaction that is destroyed go with it.
        m_rowStatementsTrGone =
            connect(tr, &QObject::destroyed, this, [this] { releaseRowStatements(); });
    }
    auto it = m_rowStatements.find(sql);
    if (it == m_rowStatements.end()) {
        RowStatement statement;
        statement.query = std::make_unique<Query>(db, *tr);
        statement.query->setSql(sql);
        for (const QString& name : statement.query->paramNames())
            statement.params.push_back(resolveRowParam(name));
        it = m_rowStatements.emplace(sql, std::move(statement)).first;
    }
    // Set on each use, because the option may have changed since the statement was cached.
    it->second.query->setTrimChar(m_trimChar);
    return it->second;
}

// Binds, runs and optionally reads back one row. doInsert, doUpdate and doAfterPost pass the same
// vector as values and readBack, so all parameters must be bound before the first column is
// written back.
void DataSet::runRowStatement(const QString& sql, const std::vector<QVariant>* original,
                              const std::vector<QVariant>& values, std::vector<QVariant>* readBack)
{
    RowStatement& statement = rowStatement(sql);
    Query& q = *statement.query;
    const std::vector<QVariant>& old = original && !original->empty() ? *original : values;
    for (const RowParam& p : statement.params) {
        // A field keeps its place across a reopen unless the source no longer has it.
        const int f = p.field ? p.field->index() : -1;
        if (f >= 0 && static_cast<size_t>(f) < values.size())
            q.setParam(p.name, (p.old ? old : values)[static_cast<size_t>(f)]);
        else
            q.setParam(p.name, rowParam(p.name, original, values));
    }
    q.exec();
    const auto type = q.statementType();
    // Only an update or delete that touched no row is an error; a refresh select that finds
    // nothing leaves the row as it is.
    if ((type == Query::StatementType::Update || type == Query::StatementType::Delete) &&
        q.rowsAffected() == 0)
        throw Error(QStringLiteral(
                        "%1: the row was not found; another user may have changed or deleted it. "
                        "Refresh the data and try again.")
                        .arg(name()));
    if (!readBack || !q.next())
        return;
    for (int i = 0; i < q.fieldCount(); ++i) {
        const int f = fieldIndex(q.fieldName(i));
        // Returned columns are matched to fields by name; one without a data field is skipped.
        if (f >= 0 && field(f)->kind() == FieldKind::Data && f < static_cast<int>(readBack->size()))
            (*readBack)[static_cast<size_t>(f)] = q.value(i);
    }
}

void DataSet::doInsert(std::vector<QVariant>& values)
{
    if (m_insertSql.isEmpty())
        throw Error(QStringLiteral("%1: rows cannot be added here").arg(name()));
    runRowStatement(m_insertSql, nullptr, values, &values);
}

void DataSet::doUpdate(const std::vector<QVariant>& original, std::vector<QVariant>& values)
{
    if (m_updateSql.isEmpty())
        throw Error(QStringLiteral("%1: rows cannot be changed here").arg(name()));
    runRowStatement(m_updateSql, &original, values, &values);
}

void DataSet::doDelete(const std::vector<QVariant>& original)
{
    if (m_deleteSql.isEmpty())
        throw Error(QStringLiteral("%1: rows cannot be deleted here").arg(name()));
    // The original row serves as the new values too, so NAME and OLD_NAME mean the same in a
    // delete statement.
    runRowStatement(m_deleteSql, &original, original, nullptr);
    commitIfAuto();
}

// With no update transaction set this commits the read transaction, after which loadBlob can no
// longer use blob ids read in it.
void DataSet::commitIfAuto()
{
    Transaction* tr = updateTransaction();
    if (m_autoCommit && !cachedUpdates() && tr && tr->isActive())
        tr->commit();
}

qlonglong DataSet::nextGeneratorValue(const QString& generator, int step)
{
    if (!sqltext::isPlainIdentifier(generator))
        throw Error(QStringLiteral("\"%1\" is not a valid generator name").arg(generator));
    // Generator and step are part of the text, so each pair gets its own cached statement, such as
    // "select gen_id(GEN_DOC, 1) from rdb$database".
    Query& q =
        *rowStatement(
             QStringLiteral("select gen_id(%1, %2) from rdb$database").arg(generator).arg(step))
             .query;
    q.exec();
    if (!q.next())
        throw Error(QStringLiteral("The generator %1 gave no value").arg(generator));
    return q.value(0).toLongLong();
}

// A key that is already filled in is kept and no generator value is used up.
void DataSet::takeKey(std::vector<QVariant>& values)
{
    const int f = fieldIndex(m_keyField);
    if (f < 0 || !values[static_cast<size_t>(f)].isNull())
        return;
    const qlonglong next = nextGeneratorValue(m_generator);
    bool ok = false;
    const QVariant key = field(f)->convert(next, &ok);
    // The number takes the key field's type if it converts; otherwise it is stored as a plain
    // 64-bit integer.
    values[static_cast<size_t>(f)] = ok ? key : QVariant(next);
}

void DataSet::doNewRecord(std::vector<QVariant>& values)
{
    if (m_genMode == GeneratorMode::OnNewRecord)
        takeKey(values);
}

void DataSet::doBeforePost(std::vector<QVariant>& values, bool inserting)
{
    if (inserting && m_genMode == GeneratorMode::BeforePost)
        takeKey(values);
}

void DataSet::doAfterPost(std::vector<QVariant>& values)
{
    // Runs before the commit and in the same transaction, so it sees the row just written, and an
    // error here leaves the commit undone.
    if (!m_refreshSql.isEmpty())
        runRowStatement(m_refreshSql, nullptr, values, &values);
    commitIfAuto();
}

QVariant DataSet::loadBlob(const std::vector<QVariant>& row, int field, const QVariant& ref) const
{
    const BlobRef blob = ref.value<BlobRef>();
    // An id is good only in the transaction that read it, while it runs.
    if (m_db && m_db->isOpen() && m_tr && m_tr->isActive() &&
        static_cast<quint32>(m_tr->generation()) == blob.generation)
        return detail::readBlobRef(m_db->handle(), m_tr->handle(), blob, m_db->codec());
    return rereadBlob(row, field);
}

// Works only if the blob and the key field are columns of the same table and the row has a key;
// otherwise there is no way to find the row again and it throws.
QVariant DataSet::rereadBlob(const std::vector<QVariant>& row, int field) const
{
    const int key = fieldIndex(keyFieldName());
    // An index outside the list gives an empty pair, the same as an expression column.
    const auto source = [this](int f) {
        return f >= 0 && f < static_cast<int>(m_columnSources.size())
                   ? m_columnSources[static_cast<size_t>(f)]
                   : std::pair<QString, QString>();
    };
    const auto blob = source(field);
    const auto keySource = source(key);
    const Field* f = this->field(field);
    const QString label = f ? f->label() : QString();
    const Field* keyField = this->field(key);
    // The order matters: a key index of -1 has an empty source, which differs from the blob's
    // table, so the test ends before row is indexed with it.
    if (!m_db || !m_db->isOpen() || !m_tr || blob.first.isEmpty() || blob.second.isEmpty() ||
        keySource.first != blob.first || keySource.second.isEmpty() || !keyField ||
        keyField->isBlob() || key >= static_cast<int>(row.size()) ||
        row[static_cast<size_t>(key)].isNull())
        throw Error(QStringLiteral("Значение поля %1 больше недоступно: транзакция, в которой "
                                   "оно было прочитано, завершена. Обновите данные.")
                        .arg(label));
    // Doubles inner quotes, so A"B becomes "A""B" and names keep their exact case.
    auto quoted = [](const QString& name) {
        return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) +
               QLatin1Char('"');
    };
    Query q(*m_db, *m_tr);
    q.setSql(QStringLiteral("select %1 from %2 where %3 = ?K")
                 .arg(quoted(blob.second), quoted(blob.first), quoted(keySource.second)));
    q.setParam(QStringLiteral("K"), row[static_cast<size_t>(key)]);
    q.exec();
    if (!q.next())
        throw Error(QStringLiteral("Значение поля %1 больше недоступно: запись удалена. Обновите "
                                   "данные.")
                        .arg(label));
    return q.value(0);
}

bool DataSet::dependsOnMasterField(const QString& name) const
{
    // The select's parameters name the master fields it follows.
    const QString text = sqltext::applyConditions(m_selectSql, m_conditions);
    return sqltext::parseParams(text).names.contains(name.trimmed().toUpper());
}

void DataSet::masterChanged()
{
    if (!isOpen())
        return;
    // A pending edit is dropped, not posted, since its row is about to be read anew.
    if (isEditing())
        cancel();
    // Reopened even while the master is closed (then empty), so that an open detail stays open
    // across the master's close and open.
    close();
    open();
}

} // namespace vorta::db
