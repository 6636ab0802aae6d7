/*
 * Holds one Firebird attachment and its life from open or create to close or drop. The name=value
 * lines are turned into a connection parameter block by buildDpb, and lc_ctype also chooses the
 * character set used for error texts. Before the attachment ends, beforeDisconnect is emitted and
 * the release hooks run, so dependants can let go while the handle is still valid. A repeating
 * timer closes an unused attachment, and reportError passes server errors on as signals.
 */
#include "platform/db/Database.h"

#include "platform/db/Decimal.h"
#include "platform/db/ParamBlock.h"
#include "platform/db/Status.h"

#include <QFile>
#include <array>

namespace vorta::db {

namespace {

// Tells buildDpb how to write a value: String as UTF-8 bytes, Integer as an unsigned number, Flag
// by the presence of the line alone.
enum class DpbKind { String, Integer, Flag };

struct DpbName
{
    const char* name;
    char tag;
    DpbKind kind;
};

// The connection parameters a name=value line may carry.
const std::array<DpbName, 18> kDpbNames{{
    {"user_name", isc_dpb_user_name, DpbKind::String},
    {"password", isc_dpb_password, DpbKind::String},
    {"lc_ctype", isc_dpb_lc_ctype, DpbKind::String},
    {"sql_role_name", isc_dpb_sql_role_name, DpbKind::String},
    {"lc_messages", isc_dpb_lc_messages, DpbKind::String},
    {"working_directory", isc_dpb_working_directory, DpbKind::String},
    {"config", isc_dpb_config, DpbKind::String},
    {"auth_plugin_list", isc_dpb_auth_plugin_list, DpbKind::String},
    {"process_name", isc_dpb_process_name, DpbKind::String},
    {"num_buffers", isc_dpb_num_buffers, DpbKind::Integer},
    {"connect_timeout", isc_dpb_connect_timeout, DpbKind::Integer},
    {"dummy_packet_interval", isc_dpb_dummy_packet_interval, DpbKind::Integer},
    {"force_write", isc_dpb_force_write, DpbKind::Integer},
    {"sweep_interval", isc_dpb_sweep_interval, DpbKind::Integer},
    {"set_page_buffers", isc_dpb_set_page_buffers, DpbKind::Integer},
    {"no_garbage_collect", isc_dpb_no_garbage_collect, DpbKind::Flag},
    {"no_db_triggers", isc_dpb_no_db_triggers, DpbKind::Flag},
    {"nolinger", isc_dpb_nolinger, DpbKind::Flag},
}};

// Takes names with or without the prefix and in any case, so " ISC_DPB_User_Name" finds user_name.
// Returns nullptr for an unknown name.
const DpbName* findDpbName(QString name)
{
    name = name.trimmed().toLower();
    if (name.startsWith(QLatin1String("isc_dpb_")))
        name = name.mid(8);
    for (const DpbName& d : kDpbNames) {
        if (name == QLatin1String(d.name))
            return &d;
    }
    return nullptr;
}

// Splits at the first equals sign only, so "config=a=b" gives the value "a=b". The name is trimmed
// but the value is not, since blanks may belong to it; callers trim where needed.
std::pair<QString, QString> splitLine(const QString& line)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return {line.trimmed(), QString()};
    return {line.left(eq).trimmed(), line.mid(eq + 1)};
}

} // namespace

Database::Database(QObject* parent) : QObject(parent), m_charset(Charset::forName(QString()))
{
    Decimal::registerMetaType();
    // The timer repeats because checkIdle may need more than one tick before it closes.
    m_idleTimer.setSingleShot(false);
    connect(&m_idleTimer, &QTimer::timeout, this, &Database::checkIdle);
}

Database::~Database()
{
    close();
}

void Database::setDatabaseName(const QString& name)
{
    m_name = name;
}

void Database::setParams(const QStringList& nameValueLines)
{
    m_params = nameValueLines;
    // An open attachment keeps the character set it was made with until it is closed.
    if (!isOpen())
        m_charset = Charset::forName(param(QStringLiteral("lc_ctype")));
}

// The first line with the name wins; a missing name and an empty value both give an empty string.
QString Database::param(const QString& name) const
{
    for (const QString& line : m_params) {
        const auto [key, value] = splitLine(line);
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return QString();
}

QString Database::charset() const
{
    // While open, the answer is what the attachment was made with, even if setParams has changed
    // the lines since.
    if (isOpen())
        return m_attachedCharset;
    const QString value = param(QStringLiteral("lc_ctype")).trimmed();
    return value.isEmpty() ? QStringLiteral("NONE") : value.toUpper();
}

QByteArray Database::buildDpb(bool forCreate, int pageSize) const
{
    detail::ParamBlock dpb(isc_dpb_version1);
    // The file name and every string of the block go to the server as UTF-8.
    dpb.flag(isc_dpb_utf8_filename);
    // In this block a tag is followed by a length byte, so the 0 marks an option without data.
    dpb.flag(0);
    QString lcCtype = param(QStringLiteral("lc_ctype")).trimmed();
    for (const QString& line : m_params) {
        const auto [key, value] = splitLine(line);
        const DpbName* d = findDpbName(key);
        if (!d)
            continue; // settings lines of other parts (protocol, server) are no connection
                      // parameters
        switch (d->kind) {
        case DpbKind::String: {
            QByteArray bytes = value.toUtf8();
            // The length is a single byte, so 255 is the longest string that fits.
            if (bytes.size() > 255)
                throw Error(QStringLiteral("The connection parameter %1 is too long").arg(key));
            if (d->tag == isc_dpb_lc_ctype)
                bytes = bytes.trimmed().toUpper();
            dpb.string(d->tag, bytes);
            break;
        }
        case DpbKind::Integer: {
            bool ok = false;
            // Blanks around the number are accepted; an empty, negative or non-numeric value
            // throws.
            const uint number = value.trimmed().toUInt(&ok);
            if (!ok)
                throw Error(QStringLiteral("The connection parameter %1 needs a number").arg(key));
            dpb.integer(d->tag, number);
            break;
        }
        case DpbKind::Flag:
            dpb.flag(d->tag);
            dpb.flag(0);
            break;
        }
    }
    // The name table has no entry for the dialect, so a parameter line cannot set it.
    dpb.integer(isc_dpb_sql_dialect, 3);
    if (forCreate) {
        dpb.integer(isc_dpb_page_size, static_cast<quint32>(pageSize));
        // A new database takes the connection's character set as its default, or WIN1251 when none
        // is given.
        dpb.string(isc_dpb_set_db_charset,
                   (lcCtype.isEmpty() ? QStringLiteral("WIN1251") : lcCtype.toUpper()).toUtf8());
        dpb.integer(isc_dpb_set_db_sql_dialect, 3);
    }
    return dpb.bytes();
}

void Database::open()
{
    if (isOpen())
        return;
    if (m_name.isEmpty())
        throw Error(QStringLiteral("No database name is set"));
    // Set before attaching, because the text of a failed attach is decoded with it.
    m_charset = Charset::forName(param(QStringLiteral("lc_ctype")));
    // Must be asked before the attach: once open, charset() returns m_attachedCharset itself.
    m_attachedCharset = charset();
    const QByteArray dpb = buildDpb(false, 0);
    const QByteArray name = m_name.toUtf8();
    ISC_STATUS_ARRAY status{};
    isc_attach_database(status, static_cast<short>(name.size()), name.constData(), &m_handle,
                        static_cast<short>(dpb.size()), dpb.constData());
    if (detail::failed(status)) {
        m_handle = 0;
        throw detail::statusError(status, m_charset);
    }
    emit connected();
    markIdle();
}

// Unlike open, this throws when already open, since returning quietly would pass the current
// database off as the new one.
void Database::create(int pageSize)
{
    if (isOpen())
        throw Error(QStringLiteral("The database is already open"));
    if (m_name.isEmpty())
        throw Error(QStringLiteral("No database name is set"));
    m_charset = Charset::forName(param(QStringLiteral("lc_ctype")));
    m_attachedCharset = charset();
    const QByteArray dpb = buildDpb(true, pageSize);
    const QByteArray name = m_name.toUtf8();
    ISC_STATUS_ARRAY status{};
    isc_create_database(status, static_cast<short>(name.size()), name.constData(), &m_handle,
                        static_cast<short>(dpb.size()), dpb.constData(), 0);
    if (detail::failed(status)) {
        m_handle = 0;
        throw detail::statusError(status, m_charset);
    }
    emit connected();
}

void Database::releaseAll()
{
    // A hook may remove itself (or others) while running; work on a copy.
    const auto hooks = m_hooks;
    // Hooks stay registered after they run, so they serve the next open and close as well.
    for (const auto& hook : hooks)
        hook.second();
}

// Zero or a negative value turns the timeout off; a new value restarts the count at once if the
// database is open.
void Database::setIdleTimeout(int msec)
{
    m_idleTimeout = msec > 0 ? msec : 0;
    if (m_idleTimeout == 0)
        m_idleTimer.stop();
    else if (isOpen())
        markIdle();
}

void Database::markIdle()
{
    m_used = false;
    if (m_idleTimeout > 0 && isOpen())
        m_idleTimer.start(m_idleTimeout);
}

// Closes at the first tick that finds no use since the tick before. With a timeout of 60000 ms and
// the last use at 10 s, the tick at 60 s clears m_used and the one at 120 s closes.
void Database::checkIdle()
{
    if (!isOpen() || m_idleTimeout == 0) {
        m_idleTimer.stop();
        return;
    }
    if (m_used) {
        m_used = false;
        return;
    }
    m_idleTimer.stop();
    // Closed before the signal, so receivers find the database already shut.
    close();
    emit idleTimedOut();
}

// One listed code anywhere in the error is enough, the range including both ends; 335544721 counts
// only together with SQL code -902.
bool Database::isConnectionLoss(const Error& error)
{
    for (long code : error.errorCodes()) {
        if (code == 335544528L || (code >= 335544722L && code <= 335544727L) || code == 335544741L)
            return true;
    }
    return error.sqlCode() == -902 && error.hasErrorCode(335544721L);
}

void Database::reportError(const Error& error)
{
    if (!error.isServerError() || m_reporting)
        return;
    // A handler that runs statements of its own must not report their errors a second time.
    m_reporting = true;
    try {
        emit serverError(error);
        // lostConnection comes after serverError, and only for errors that also mean the
        // connection is gone.
        if (isConnectionLoss(error))
            emit lostConnection(error);
    } catch (...) {
        // Without this reset, one throwing handler would silence all later reports.
        m_reporting = false;
        throw;
    }
    m_reporting = false;
}

void Database::close()
{
    if (!isOpen())
        return;
    m_idleTimer.stop();
    emit beforeDisconnect();
    // Hooks need the attachment still alive, so they run before the detach.
    releaseAll();
    ISC_STATUS_ARRAY status{};
    isc_detach_database(status, &m_handle);
    // A lost attachment cannot be detached cleanly; the handle is gone either way.
    m_handle = 0;
}

void Database::drop()
{
    if (!isOpen())
        throw Error(QStringLiteral("The database is not open"));
    emit beforeDisconnect();
    m_idleTimer.stop();
    releaseAll();
    ISC_STATUS_ARRAY status{};
    isc_drop_database(status, &m_handle);
    // Unlike close, a failure is thrown and the handle kept, as the database still exists; the
    // hooks have already run by then.
    if (detail::failed(status))
        throw detail::statusError(status, m_charset);
    m_handle = 0;
}

int Database::addReleaseHook(std::function<void()> release)
{
    // Ids only count up, so an old id does not come to name a newer hook.
    const int id = m_nextHook++;
    m_hooks.append({id, std::move(release)});
    return id;
}

void Database::removeReleaseHook(int id)
{
    m_hooks.removeIf([id](const auto& hook) { return hook.first == id; });
}

} // namespace vorta::db
