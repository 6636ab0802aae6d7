/*
 * Runs one Firebird transaction at a time on a single handle. Setting lines are turned into a
 * parameter block when start() is called, and the commit and rollback methods funnel into end(). A
 * hook registered with the database rolls the transaction back when the connection is released, so
 * the handle does not outlive it. Failures are thrown as Error, except on the quiet rollback path.
 */
#include "platform/db/Transaction.h"

#include "platform/db/Database.h"
#include "platform/db/ParamBlock.h"
#include "platform/db/Status.h"

#include <array>

namespace vorta::db {

namespace {

// Names are lower-case and without prefix, because buildTpb brings the input into that form before
// comparing.
struct TpbName
{
    const char* name;
    char tag;
};

// Parameter names as written in transaction settings (with or without "isc_tpb_").
const std::array<TpbName, 18> kTpbNames{{
    {"consistency", isc_tpb_consistency},
    {"concurrency", isc_tpb_concurrency},
    {"shared", isc_tpb_shared},
    {"protected", isc_tpb_protected},
    {"exclusive", isc_tpb_exclusive},
    {"wait", isc_tpb_wait},
    {"nowait", isc_tpb_nowait},
    {"read", isc_tpb_read},
    {"write", isc_tpb_write},
    {"lock_read", isc_tpb_lock_read},
    {"lock_write", isc_tpb_lock_write},
    {"read_committed", isc_tpb_read_committed},
    {"rec_version", isc_tpb_rec_version},
    {"no_rec_version", isc_tpb_no_rec_version},
    {"autocommit", isc_tpb_autocommit},
    {"no_auto_undo", isc_tpb_no_auto_undo},
    {"ignore_limbo", isc_tpb_ignore_limbo},
    {"lock_timeout", isc_tpb_lock_timeout},
}};

} // namespace

// The hook captures this, which is why the destructor has to remove it. Parameters are not checked
// until start().
Transaction::Transaction(Database& db, const QStringList& params, QObject* parent)
    : QObject(parent), m_db(&db), m_params(params)
{
    m_hook = db.addReleaseHook([this] { rollbackQuietly(); });
}

Transaction::~Transaction()
{
    if (m_db) {
        rollbackQuietly();
        m_db->removeReleaseHook(m_hook);
    }
}

// Affects the next start(); a running transaction keeps the settings it began with.
void Transaction::setParams(const QStringList& params)
{
    m_params = params;
}

// Tags are written in the order of the lines, which matters because a sharing mode applies to the
// reservation before it. "isc_tpb_lock_write=ORDERS" gives the name "lock_write" and the table
// ORDERS. Blank lines are skipped, and an unknown name throws.
QByteArray Transaction::buildTpb() const
{
    detail::ParamBlock tpb(isc_tpb_version3);
    for (const QString& line : m_params) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        QString name = (eq < 0 ? line : line.left(eq)).trimmed().toLower();
        const QString value = eq < 0 ? QString() : line.mid(eq + 1).trimmed();
        if (name.isEmpty())
            continue;
        if (name.startsWith(QLatin1String("isc_tpb_")))
            name = name.mid(8);
        const TpbName* found = nullptr;
        for (const TpbName& t : kTpbNames) {
            if (name == QLatin1String(t.name))
                found = &t;
        }
        if (!found)
            throw Error(QStringLiteral("Unknown transaction parameter \"%1\"").arg(line));
        if (found->tag == isc_tpb_lock_read || found->tag == isc_tpb_lock_write) {
            // A table reservation: the tag, then the table name with its one-byte length; a
            // following "shared", "protected" or "exclusive" line gives its mode.
            const QByteArray table = m_db->codec().encode(value);
            // The limit counts encoded bytes, since the length has to fit in one byte.
            if (table.isEmpty() || table.size() > 255)
                throw Error(QStringLiteral("The transaction parameter \"%1\" needs a table name")
                                .arg(line));
            tpb.string(found->tag, table);
        } else if (found->tag == isc_tpb_lock_timeout) {
            bool ok = false;
            const uint seconds = value.toUInt(&ok);
            if (!ok)
                throw Error(
                    QStringLiteral("The transaction parameter \"%1\" needs a number").arg(line));
            tpb.integer(found->tag, seconds);
        } else {
            tpb.flag(found->tag);
        }
    }
    return tpb.bytes();
}

// Does nothing when already active, so callers may call it freely before their work.
void Transaction::start()
{
    if (isActive())
        return;
    if (!m_db || !m_db->isOpen())
        throw Error(QStringLiteral("The database is not connected"));
    // With no parameters an empty block is passed, and the server applies its default settings.
    const QByteArray tpb = m_params.isEmpty() ? QByteArray() : buildTpb();
    ISC_STATUS_ARRAY status{};
    isc_start_transaction(status, &m_handle, 1, m_db->handle(),
                          static_cast<unsigned short>(tpb.size()), tpb.constData());
    if (detail::failed(status)) {
        m_handle = 0;
        const Error error = detail::statusError(status, m_db->codec());
        m_db->reportError(error);
        throw error;
    }
    // Counted after a successful start, so a new number means a new transaction; retaining commits
    // and rollbacks leave it unchanged.
    ++m_generation;
    m_db->noteActivity();
    emit started();
}

// A plain commit or rollback that succeeds clears the handle through the API, while the retaining
// forms keep it active. A failed commit leaves the handle set, so the caller can still roll back.
void Transaction::end(bool commit, bool retaining, bool report)
{
    if (!isActive())
        return;
    // Sent while the handle is still valid, so listeners can finish work that needs the
    // transaction.
    if (!retaining)
        emit aboutToEnd();
    if (m_db)
        m_db->noteActivity();
    ISC_STATUS_ARRAY status{};
    if (commit && retaining)
        isc_commit_retaining(status, &m_handle);
    else if (commit)
        isc_commit_transaction(status, &m_handle);
    else if (retaining)
        isc_rollback_retaining(status, &m_handle);
    else
        isc_rollback_transaction(status, &m_handle);
    if (detail::failed(status)) {
        const Error error =
            detail::statusError(status, m_db ? m_db->codec() : Charset::forName({}));
        // A rollback that fails because the connection is gone still ends the transaction.
        if (!commit && !retaining)
            m_handle = 0;
        if (m_db && report)
            m_db->reportError(error);
        throw error;
    }
}

void Transaction::rollbackQuietly() noexcept
{
    // Used while detaching or destroying: a failure is not news (the connection may be gone).
    try {
        end(false, false, false);
    } catch (...) {
        // The handle is dropped even on failure, so the object does not go on looking active.
        m_handle = 0;
    }
}

void Transaction::commit()
{
    end(true, false);
}
// The work is committed but the transaction goes on under the same handle, and aboutToEnd is not
// emitted.
void Transaction::commitRetaining()
{
    end(true, true);
}
void Transaction::rollback()
{
    end(false, false);
}
void Transaction::rollbackRetaining()
{
    end(false, true);
}

} // namespace vorta::db
