/*
 * Runs one SQL statement at a time through the isc_dsql client calls. The text passes through
 * parse, which applies conditions and finds parameter names, and prepare, which hands it to the
 * server and sizes the descriptors; execUnchecked then binds values and executes. Rows arrive in
 * the output descriptor and are decoded into row, a vector or a RowStore. The public calls wrap
 * the Unchecked ones in reported, which passes errors on to the database. Prepared text and handle
 * are kept between runs, so repeating a statement costs no new prepare.
 */
#include "platform/db/Query.h"

#include "platform/db/BlobRef.h"
#include "platform/db/Database.h"
#include "platform/db/SqlText.h"
#include "platform/db/Sqlda.h"
#include "platform/db/Status.h"
#include "platform/db/Transaction.h"

#include <QPointer>

namespace vorta::db {

struct Query::Private
{
    // Both pointers turn null when their object is destroyed, which lets later calls throw an
    // Error instead of using a dead object.
    QPointer<Database> db;
    QPointer<Transaction> tr;
    // The number addReleaseHook gave out, needed by the destructor to take the hook back.
    int hook = 0;

    QString sql;
    QHash<QString, QString> conditions;
    bool paramCheck = true;
    bool trimChar = false;
    bool lazyBlobs = false;

    // Parameter values by name, and by position for plain marks or positional calls.
    QHash<QString, QVariant> named;
    // Counted from 0 in the order of the marks; a value here goes before one given by name.
    QHash<int, QVariant> positional;

    // The text as parsed for the server, kept until the text, its conditions or the parameter
    // check change, so that running a prepared statement again parses nothing.
    bool textDirty = true;
    QString parsedText;
    QStringList parsedNames;

    // The prepared statement.
    QString preparedText;
    QStringList paramNames; // one per mark
    isc_stmt_handle stmt = 0;
    // Both descriptors start with a guessed capacity, and prepare enlarges them when the statement
    // has more columns or parameters.
    detail::Sqlda out{20};
    detail::Sqlda in{10};
    StatementType type = StatementType::Unknown;
    bool cursorOpen = false;
    // Set when execution itself has delivered a single row that next has not handed out yet. No
    // cursor is open in that case.
    bool singletonPending = false;
    bool eof = true;
    int affected = 0;
    QList<QVariant> row;
    // Upper-case column aliases to column numbers, filled by prepare.
    QHash<QString, int> fieldByName;

    Database& database() const
    {
        if (!db)
            throw Error(QStringLiteral("The query's database no longer exists"));
        return *db;
    }
    const Charset& codec() const { return database().codec(); }

    QString finalText() const
    {
        const QString text = sqltext::applyConditions(sql, conditions);
        return text;
    }

    // Drops the statement on the server. A failure is ignored because the handle is given up
    // either way. Clearing preparedText as well makes the next prepare start from scratch.
    void freeStatement() noexcept
    {
        if (stmt) {
            ISC_STATUS_ARRAY status{};
            isc_dsql_free_statement(status, &stmt, DSQL_drop);
            stmt = 0;
        }
        cursorOpen = false;
        singletonPending = false;
        eof = true;
        preparedText.clear();
        row.clear();
    }

    // Closes the cursor but keeps the statement prepared, so that exec can run it again.
    void closeCursor() noexcept
    {
        if (cursorOpen && stmt) {
            // The cursor is already gone when its transaction ended; that error means nothing.
            ISC_STATUS_ARRAY status{};
            isc_dsql_free_statement(status, &stmt, DSQL_close);
        }
        cursorOpen = false;
        singletonPending = false;
        eof = true;
    }

    void parse();
    void prepare();
    void readRow();
    StatementType queryType();
    int queryAffected();
};

namespace {

// Reads a number from an information answer, least significant byte first: the bytes 4 and 0 give
// 4.
int readInfoInt(const char* p, int length)
{
    return static_cast<int>(isc_vax_integer(p, static_cast<short>(length)));
}

} // namespace

// With the parameter check off the text goes to the server as it is and there are no names, so
// values can be bound by position only.
void Query::Private::parse()
{
    if (!textDirty)
        return;
    parsedText = finalText();
    parsedNames.clear();
    if (paramCheck) {
        auto parsed = sqltext::parseParams(parsedText);
        parsedText = parsed.sql;
        parsedNames = parsed.names;
    }
    textDirty = false;
}

// Leaves preparedText empty until everything has succeeded. After an error part way through, the
// next call therefore does not take the half-made statement for a usable one.
void Query::Private::prepare()
{
    Database& base = database();
    if (!base.isOpen())
        throw Error(QStringLiteral("The database is not connected"));
    parse();
    const QString text = parsedText;
    const QStringList names = parsedNames;
    // The comparison is by final text, so a condition that was changed and then changed back
    // causes no new prepare.
    if (stmt && text == preparedText)
        return;
    freeStatement();

    if (!tr)
        throw Error(QStringLiteral("The query's transaction no longer exists"));
    // The server prepares a statement within a transaction, so one must be running by now.
    if (!tr->isActive())
        tr->start();
    ISC_STATUS_ARRAY status{};
    isc_dsql_allocate_statement(status, base.handle(), &stmt);
    detail::check(status, base.codec());

    bool ok = true;
    QByteArray bytes = base.codec().encode(text, &ok);
    if (!ok)
        throw Error(
            QStringLiteral(
                "The statement has characters that the connection's character set %1 cannot hold")
                .arg(base.charset()));
    // Length 0 with a terminated text lifts the 64 KB limit of the length argument.
    out.resize(20);
    isc_dsql_prepare(status, tr->handle(), &stmt, 0, bytes.constData(), 3, out.get());
    if (detail::failed(status)) {
        const Error error = detail::statusError(status, base.codec());
        freeStatement();
        throw error;
    }
    // A descriptor that is too small still reports how many columns there are. With 35 columns and
    // room for 20, it is enlarged to 35 and described a second time.
    if (out.count() > out.capacity()) {
        out.resize(out.count());
        isc_dsql_describe(status, &stmt, 1, out.get());
        detail::check(status, base.codec());
    }
    // Has to wait for the complete description, which tells the type and length of each column.
    out.allocateOutput();
    in.resize(10);
    isc_dsql_describe_bind(status, &stmt, 1, in.get());
    detail::check(status, base.codec());
    if (in.count() > in.capacity()) {
        in.resize(in.count());
        isc_dsql_describe_bind(status, &stmt, 1, in.get());
        detail::check(status, base.codec());
    }
    type = queryType();
    preparedText = text;
    paramNames = names;
    // Marks without a known name get an empty one, which execUnchecked reads as bound by position
    // or null.
    while (paramNames.size() < in.count())
        paramNames.append(QString());
    fieldByName.clear();
    // Runs backwards so that the first of several equal aliases wins: for ID, NAME, ID the entry
    // for ID is first 2 and then overwritten by 0.
    for (int i = out.count() - 1; i >= 0; --i) {
        const XSQLVAR& v = out.var(i);
        fieldByName.insert(base.codec().decode(v.aliasname, v.aliasname_length).toUpper(), i);
    }
}

// Asks the server instead of reading the SQL. The answer is an item byte, a two-byte length and
// the value, which therefore starts at offset 3.
Query::StatementType Query::Private::queryType()
{
    const char items[] = {isc_info_sql_stmt_type};
    char buffer[16] = {};
    ISC_STATUS_ARRAY status{};
    isc_dsql_sql_info(status, &stmt, sizeof items, items, sizeof buffer, buffer);
    detail::check(status, codec());
    if (buffer[0] != isc_info_sql_stmt_type)
        return StatementType::Unknown;
    const int length = readInfoInt(buffer + 1, 2);
    switch (readInfoInt(buffer + 3, length)) {
    case isc_info_sql_stmt_select:
    // Selecting for update also opens a cursor, so it counts as a plain select.
    case isc_info_sql_stmt_select_for_upd:
        return StatementType::Select;
    case isc_info_sql_stmt_insert:
        return StatementType::Insert;
    case isc_info_sql_stmt_update:
        return StatementType::Update;
    case isc_info_sql_stmt_delete:
        return StatementType::Delete;
    case isc_info_sql_stmt_exec_procedure:
        return StatementType::ExecProcedure;
    case isc_info_sql_stmt_ddl:
        return StatementType::Ddl;
    default:
        return StatementType::Other;
    }
}

// Adds up the inserted, updated and deleted rows of the last execution. A failed request gives 0
// and no error, since the statement itself has already run.
int Query::Private::queryAffected()
{
    const char items[] = {isc_info_sql_records};
    char buffer[64] = {};
    ISC_STATUS_ARRAY status{};
    isc_dsql_sql_info(status, &stmt, sizeof items, items, sizeof buffer, buffer);
    if (detail::failed(status) || buffer[0] != isc_info_sql_records)
        return 0;
    int count = 0;
    // Skips the outer item byte and its two-byte length. What follows is a series of counters,
    // each again an item byte, a length and a value, up to the end mark.
    const char* p = buffer + 3;
    while (*p != isc_info_end && p < buffer + sizeof buffer - 3) {
        const char item = *p++;
        const int length = readInfoInt(p, 2);
        p += 2;
        const int value = readInfoInt(p, length);
        p += length;
        // The answer can also hold a count of rows selected, which must not be added.
        if (item == isc_info_req_insert_count || item == isc_info_req_update_count ||
            item == isc_info_req_delete_count)
            count += value;
    }
    return count;
}

// Decodes the row that lies in the output descriptor. It has to run before the next fetch, which
// overwrites those buffers.
void Query::Private::readRow()
{
    Database& base = database();
    if (!tr)
        throw Error(QStringLiteral("The query's transaction no longer exists"));
    row.clear();
    row.reserve(out.count());
    for (int i = 0; i < out.count(); ++i)
        row.append(
            detail::decodeValue(out.var(i), base.codec(), base.handle(), tr->handle(), trimChar));
}

// The hook captures the heap-allocated Private and not the Query. It drops the statement when the
// database releases its handles.
Query::Query(Database& db, Transaction& tr) : d(std::make_unique<Private>())
{
    d->db = &db;
    d->tr = &tr;
    Private* p = d.get();
    d->hook = db.addReleaseHook([p] { p->freeStatement(); });
}

// The hook has to be removed before Private goes, or the database would later call into freed
// memory. If the database is already gone, there is nothing left to remove it from.
Query::~Query()
{
    if (d->db) {
        d->closeCursor();
        if (d->db->isOpen())
            d->freeStatement();
        d->db->removeReleaseHook(d->hook);
    }
}

// Setting the same text again leaves an open cursor and the prepared statement alone, but the
// parameters are cleared in both cases. A new text reaches the server at the next prepare or exec.
void Query::setSql(const QString& sql)
{
    if (sql != d->sql) {
        d->closeCursor();
        d->sql = sql;
        d->textDirty = true;
    }
    clearParams();
}

QString Query::sql() const
{
    return d->sql;
}

// Takes effect at the next prepare or exec; a cursor that is already open goes on with the old
// text.
void Query::setCondition(const QString& name, const QString& text)
{
    d->conditions.insert(name.trimmed().toUpper(), text);
    d->textDirty = true;
}

void Query::clearConditions()
{
    d->conditions.clear();
    d->textDirty = true;
}

void Query::setParamCheck(bool on)
{
    d->paramCheck = on;
    d->textDirty = true;
}

void Query::setTrimChar(bool on)
{
    d->trimChar = on;
}

void Query::setLazyBlobs(bool on)
{
    d->lazyBlobs = on;
}

// Names are stored trimmed and in upper case. One that the statement does not have is kept without
// any effect.
void Query::setParam(const QString& name, const QVariant& value)
{
    d->named.insert(name.trimmed().toUpper(), value);
}

void Query::setParam(int index, const QVariant& value)
{
    d->positional.insert(index, value);
}

void Query::clearParams()
{
    d->named.clear();
    d->positional.clear();
}

// Works without a connection, as it needs the parsed text only. A name used at several marks is
// listed once, at its first place, while exec gives its value to each of those marks.
QStringList Query::paramNames() const
{
    QStringList names;
    d->parse();
    const QStringList& all = d->parsedNames;
    for (const QString& n : all) {
        if (!n.isEmpty() && !names.contains(n))
            names.append(n);
    }
    return names;
}

bool Query::hasParam(const QString& name) const
{
    return paramNames().contains(name.trimmed().toUpper());
}

void Query::prepareUnchecked()
{
    d->prepare();
}

void Query::execUnchecked()
{
    // A statement whose cursor is still open cannot be executed again.
    d->closeCursor();
    d->prepare();
    Database& base = d->database();
    Transaction& tr = transaction();
    // prepare returns early for an unchanged text, so it may not have started the transaction; the
    // earlier one can have ended in the meantime.
    if (!tr.isActive())
        tr.start();

    // Declared outside the loop so that what encodeValue puts here lives until the execute call.
    std::vector<QByteArray> store;
    for (int i = 0; i < d->in.count(); ++i) {
        const QString& name = d->paramNames.value(i);
        // Stays invalid when neither a position nor a name supplies a value. With both setParam(0,
        // 7) and setParam("ID", 5) for a first mark ?ID, the 7 is bound.
        QVariant value;
        if (d->positional.contains(i))
            value = d->positional.value(i);
        else if (!name.isEmpty())
            value = d->named.value(name);
        detail::encodeValue(d->in.var(i), value, base.codec(), base.handle(), d->tr->handle(),
                            store, name);
    }
    XSQLDA* inDa = d->in.count() > 0 ? d->in.get() : nullptr;
    ISC_STATUS_ARRAY status{};
    // Reset before executing, so that a failure does not leave the count and row of an earlier
    // run.
    d->affected = 0;
    d->row.clear();
    if (d->type == StatementType::Select) {
        isc_dsql_execute(status, d->tr->handle(), &d->stmt, 1, inDa);
        detail::check(status, base.codec());
        // Rows are not fetched yet; each call of next brings one.
        d->cursorOpen = true;
        d->eof = false;
    } else if (d->out.count() > 0) {
        // A statement that returns values without being a select, such as a procedure, puts its
        // single row straight into the output descriptor. There is no cursor to fetch from, so the
        // flag below tells next that the row is waiting.
        isc_dsql_execute2(status, d->tr->handle(), &d->stmt, 1, inDa, d->out.get());
        detail::check(status, base.codec());
        d->singletonPending = true;
        d->eof = false;
        d->affected = d->queryAffected();
    } else {
        isc_dsql_execute(status, d->tr->handle(), &d->stmt, 1, inDa);
        detail::check(status, base.codec());
        d->affected = d->queryAffected();
    }
}

// Returns false after the last row, and also when nothing was executed. The waiting row of a
// singleton is handed out once; the following call finds no cursor and ends.
bool Query::nextUnchecked()
{
    if (d->singletonPending) {
        d->singletonPending = false;
        d->readRow();
        d->eof = true;
        return true;
    }
    if (!d->cursorOpen)
        return false;
    ISC_STATUS_ARRAY status{};
    const ISC_STATUS rc = isc_dsql_fetch(status, &d->stmt, 1, d->out.get());
    // The fetch call returns 100 when no rows are left, which is not an error. Clearing the row
    // makes value return an invalid QVariant from here on.
    if (rc == 100) {
        d->closeCursor();
        d->row.clear();
        return false;
    }
    if (detail::failed(status)) {
        const Error error = detail::statusError(status, d->codec());
        d->closeCursor();
        throw error;
    }
    d->readRow();
    return true;
}

// Steps like nextUnchecked but leaves the data in the output descriptor for the nextInto variants
// to decode. It does not fill row, so value does not follow these fetches.
bool Query::fetchUnchecked()
{
    if (d->singletonPending) {
        d->singletonPending = false;
        d->eof = true;
        return true;
    }
    if (!d->cursorOpen)
        return false;
    ISC_STATUS_ARRAY status{};
    const ISC_STATUS rc = isc_dsql_fetch(status, &d->stmt, 1, d->out.get());
    if (rc == 100) {
        d->closeCursor();
        return false;
    }
    if (detail::failed(status)) {
        const Error error = detail::statusError(status, d->codec());
        d->closeCursor();
        throw error;
    }
    return true;
}

bool Query::nextIntoStoreUnchecked(RowStore& store, const std::function<int()>& newRow)
{
    if (!fetchUnchecked())
        return false;
    Database& base = d->database();
    if (!d->tr)
        throw Error(QStringLiteral("The query's transaction no longer exists"));
    // Asked for only after a fetch succeeded, so the end of the result leaves no empty row in the
    // store.
    const int row = newRow();
    // Surplus columns on either side are left out: five result columns and a store of three fill
    // three.
    const int n = std::min(d->out.count(), store.columnCount());
    const Charset& codec = base.codec();
    for (int i = 0; i < n; ++i)
        detail::storeValue(d->out.var(i), store, row, i, codec, base.handle(), d->tr->handle(),
                           d->trimChar, d->lazyBlobs, d->tr->generation());
    return true;
}

// When there is no further row the vector keeps its old content.
bool Query::nextIntoUnchecked(std::vector<QVariant>& values)
{
    if (!fetchUnchecked())
        return false;
    Database& base = d->database();
    if (!d->tr)
        throw Error(QStringLiteral("The query's transaction no longer exists"));
    const int n = d->out.count();
    // Built in place: no default values first and assignments after.
    values.clear();
    values.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const XSQLVAR& var = d->out.var(i);
        // The lowest bit of sqltype only says whether the column can be null, so it is masked off
        // before comparing. A lazy blob is stored as a reference together with the transaction's
        // generation, and its content is not read here.
        if (d->lazyBlobs && (var.sqltype & ~1) == SQL_BLOB)
            values.push_back(detail::blobRef(var, base.codec(), d->tr->generation()));
        else
            values.push_back(detail::decodeValue(var, base.codec(), base.handle(), d->tr->handle(),
                                                 d->trimChar));
    }
    return true;
}

// Every server error of a statement goes to its connection's error hook before the caller.
template <typename F> auto Query::reported(F&& body) -> decltype(body())
{
    // Exceptions other than Error pass through unreported. The bare throw hands on the original
    // exception object unchanged.
    try {
        if (d->db)
            d->db->noteActivity();
        return body();
    } catch (const Error& e) {
        if (d->db)
            d->db->reportError(e);
        throw;
    }
}

void Query::prepare()
{
    reported([this] { prepareUnchecked(); });
}

void Query::exec()
{
    reported([this] { execUnchecked(); });
}

bool Query::next()
{
    return reported([this] { return nextUnchecked(); });
}

bool Query::nextInto(std::vector<QVariant>& values)
{
    return reported([this, &values] { return nextIntoUnchecked(values); });
}

bool Query::nextInto(RowStore& store, const std::function<int()>& newRow)
{
    return reported([&] { return nextIntoStoreUnchecked(store, newRow); });
}

// False for a singleton row that is still waiting, as that has no cursor.
bool Query::isActive() const
{
    return d->cursorOpen;
}

// The statement stays prepared, so a later exec with the same text skips the prepare.
void Query::close()
{
    d->closeCursor();
}

QVariant Query::value(const QString& field) const
{
    const int index = fieldIndex(field);
    // A misspelt column is a fault of the caller, not an SQL NULL.
    if (index < 0)
        throw Error(
            QStringLiteral("Field '%1' not found in the query result").arg(field.trimmed()));
    return value(index);
}

// Unlike the overload by name it does not throw: a number out of range, or a call without a
// current row, gives an invalid QVariant.
QVariant Query::value(int index) const
{
    if (index < 0 || index >= d->row.size())
        return QVariant();
    return d->row.at(index);
}

// The descriptor may still hold the columns of a dropped statement, so the handle is checked
// first.
int Query::fieldCount() const
{
    return d->stmt ? d->out.count() : 0;
}

QString Query::fieldName(int index) const
{
    if (!d->stmt || index < 0 || index >= d->out.count())
        return QString();
    const XSQLVAR& v = d->out.var(index);
    return d->codec().decode(v.aliasname, v.aliasname_length);
}

int Query::fieldIndex(const QString& name) const
{
    return d->fieldByName.value(name.trimmed().toUpper(), -1);
}

ColumnInfo Query::column(int index) const
{
    if (!d->stmt || index < 0 || index >= d->out.count())
        return ColumnInfo();
    return detail::describeColumn(d->out.var(index), d->codec());
}

Query::StatementType Query::statementType() const
{
    return d->type;
}

// Stays 0 for a select, which execUnchecked does not count.
int Query::rowsAffected() const
{
    return d->affected;
}

// The text with conditions applied and parameter names turned into marks; empty while nothing is
// prepared.
QString Query::preparedSql() const
{
    return d->preparedText;
}

QString Query::plan()
{
    // Stands outside reported because prepare already reports its own errors; inside, they would
    // be reported twice.
    prepare();
    return reported([this] {
        const char items[] = {isc_info_sql_get_plan};
        // The largest answer the call can give; a plan longer than that comes back truncated.
        QByteArray buffer(32767, '\0');
        ISC_STATUS_ARRAY status{};
        isc_dsql_sql_info(status, &d->stmt, sizeof items, items, short(buffer.size()),
                          buffer.data());
        detail::check(status, d->codec());
        // An answer that starts with another item carries no plan, and the result is then empty.
        if (buffer[0] != isc_info_sql_get_plan)
            return QString();
        const int length = readInfoInt(buffer.constData() + 1, 2);
        return d->codec().decode(buffer.constData() + 3, length).trimmed();
    });
}

Database& Query::database() const
{
    return d->database();
}

Transaction& Query::transaction() const
{
    if (!d->tr)
        throw Error(QStringLiteral("The query's transaction no longer exists"));
    return *d->tr;
}

} // namespace vorta::db
