#pragma once

#include <QString>
#include <QStringList>

#include <sys/types.h>

#include <memory>

class QTemporaryDir;

namespace vorta::test {

// A private Firebird server for the tests that need one: a copy of the build's template root
// with a free loopback port of its own, started on construction and stopped (by its PID) on
// destruction. If the test process dies, the kernel ends the server with it.
class TestServer
{
public:
    TestServer();
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    int port() const { return m_port; }
    QString root() const;
    // A folder of this server's own for database files (the server opens them itself).
    QString dataDir() const;
    // "127.0.0.1/PORT:path", the connection string for a file the server opens.
    QString url(const QString& path) const;
    pid_t pid() const { return m_pid; }
    bool isRunning() const;

    void stop();

    static QString sysdbaPassword();
    static QString user();
    static QString userPassword();
    static QString role();
    // name=value connection lines for SYSDBA or the second user (lc_ctype WIN1251).
    static QStringList sysdbaParams();
    static QStringList userParams();

private:
    void prepareRoot();
    void start();
    bool waitUntilListening(int timeoutMs) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    int m_port = 0;
    pid_t m_pid = -1;
};

} // namespace vorta::test
