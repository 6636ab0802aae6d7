#pragma once

#include "platform/db/Charset.h"
#include "platform/db/Error.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>

namespace vorta::db {

class Transaction;

// One attachment to a Firebird database (embedded file path or "host/port:path"), with its
// connection parameters given as name=value lines. Detaches on destruction.
class Database : public QObject
{
    Q_OBJECT

public:
    explicit Database(QObject* parent = nullptr);
    ~Database() override;

    void setDatabaseName(const QString& name);
    QString databaseName() const { return m_name; }

    // "user_name=SYSDBA", "password=..", "lc_ctype=WIN1251", "sql_role_name=..", and other
    // connection parameters by their Firebird names (with or without "isc_dpb_").
    void setParams(const QStringList& nameValueLines);
    QStringList params() const { return m_params; }
    // The value of the first line with this name (compared case-insensitively), or empty.
    QString param(const QString& name) const;

    void open(); // throws Error
    void close();
    bool isOpen() const { return m_handle != 0; }

    // Creates databaseName with the given page size and the lc_ctype parameter as default
    // character set (WIN1251 when absent), SQL dialect 3, and leaves it open.
    void create(int pageSize = 8192);
    // Drops the open database (the file is removed).
    void drop();

    // The connection's lc_ctype ("NONE" when not set); while open, the one it was opened with.
    QString charset() const;
    const Charset& codec() const { return m_charset; }

    // The attachment handle for the other classes of this library.
    unsigned int* handle() { return &m_handle; }

    // Idle time-out in milliseconds (0: off). The connection checks once per interval: when no
    // statement was sent since the previous check it closes and emits idleTimedOut(), otherwise
    // it only marks itself idle again.
    void setIdleTimeout(int msec);
    int idleTimeout() const { return m_idleTimeout; }
    // Starts a fresh interval with the connection marked idle.
    void markIdle();
    // Called by statements when they reach the server.
    void noteActivity() { m_used = true; }
    // One idle check, as the timer runs it.
    void checkIdle();

    // Passes a server error of this connection to the error hook (serverError) and, for a lost
    // connection, to lostConnection. Statements and transactions call it before throwing.
    void reportError(const Error& error);
    // True for the errors that mean the connection to the server is gone.
    static bool isConnectionLoss(const Error& error);

    // Lifetime hooks of objects bound to this attachment: before it detaches every registered
    // release function runs (statements are freed, active transactions rolled back).
    int addReleaseHook(std::function<void()> release);
    void removeReleaseHook(int id);

signals:
    void connected();
    void beforeDisconnect();
    // The idle time-out closed the connection.
    void idleTimedOut();
    // A statement found the connection gone (network error, server shut down).
    void lostConnection(const vorta::db::Error& error);
    // Every server error of this connection, before it reaches the caller.
    void serverError(const vorta::db::Error& error);

private:
    QByteArray buildDpb(bool forCreate, int pageSize) const;
    void releaseAll();

    QString m_name;
    QStringList m_params;
    Charset m_charset;
    QString m_attachedCharset; // lc_ctype of the open attachment
    unsigned int m_handle = 0;
    QList<std::pair<int, std::function<void()>>> m_hooks;
    int m_nextHook = 1;
    QTimer m_idleTimer;
    int m_idleTimeout = 0;
    bool m_used = false;
    bool m_reporting = false;
};

} // namespace vorta::db
