/*
 * Runs a private Firebird server as a child process: copies a template root, rewrites its
 * configuration, starts the server and waits until its port accepts connections. prepareRoot must
 * come before start, which passes the root in the environment and polls the port chosen there. A
 * positive m_pid marks a started child; stop sets it back to -1, so calling it early and again
 * from the destructor is harmless. The destructor ends the server before the temporary folder
 * member is destroyed.
 */
#include "tests/support/TestServer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <thread>

namespace vorta::test {

namespace {

int freeLoopbackPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 asks the kernel to pick a free port; getsockname then reads back which one it was.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        if (fd >= 0)
            ::close(fd);
        throw std::runtime_error("TestServer: no free loopback port");
    }
    // The port is stored in network byte order. The socket is closed afterwards so that the server
    // can bind the port itself.
    const int port = ntohs(addr.sin_port);
    ::close(fd);
    return port;
}

bool canConnect(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    // A completed connect shows that something is listening; no data is exchanged. The descriptor
    // is tested first, so a failed socket call counts as not connectable.
    const bool ok = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    if (fd >= 0)
        ::close(fd);
    return ok;
}

void writeText(const QString& path, const QString& text)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("TestServer: cannot write " + path.toStdString());
    f.write(text.toUtf8());
}

} // namespace

TestServer::TestServer() : m_dir(std::make_unique<QTemporaryDir>())
{
    if (!m_dir->isValid())
        throw std::runtime_error("TestServer: no temporary folder");
    prepareRoot();
    start();
}

TestServer::~TestServer() { stop(); }

QString TestServer::root() const { return m_dir->filePath(QStringLiteral("root")); }

QString TestServer::dataDir() const { return m_dir->filePath(QStringLiteral("data")); }

QString TestServer::url(const QString& path) const
{
    // The path is inserted last, so a percent sign in it cannot be taken for a place marker.
    return QStringLiteral("127.0.0.1/%1:%2").arg(m_port).arg(path);
}

void TestServer::prepareRoot()
{
    namespace fs = std::filesystem;
    const fs::path from = VORTA_SERVER_FBROOT;
    const fs::path to = root().toStdString();
    // Symbolic links are copied as links, not as the files they point to.
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    fs::create_directories(dataDir().toStdString());
    fs::permissions(dataDir().toStdString(), fs::perms::owner_all);

    m_port = freeLoopbackPort();
    const QString r = root();
    // The template names its own security database; this copy must use its own.
    QFile in(QString::fromStdString((from / "firebird.conf").string()));
    if (!in.open(QIODevice::ReadOnly))
        throw std::runtime_error("TestServer: template root is missing; build the target vorta_fbroots");
    QString conf;
    QTextStream lines(&in);
    while (!lines.atEnd()) {
        const QString line = lines.readLine();
        // Every line with this prefix is dropped and one entry for this root is appended after the
        // loop, so no earlier value remains beside it.
        if (!line.startsWith(QLatin1String("SecurityDatabase")))
            conf += line + QLatin1Char('\n');
    }
    conf += QStringLiteral("SecurityDatabase = %1/security3.fdb\n").arg(r);
    conf += QStringLiteral("RemoteServicePort = %1\n").arg(m_port);
    writeText(r + QStringLiteral("/firebird.conf"), conf);
    writeText(r + QStringLiteral("/databases.conf"),
              QStringLiteral("security.db = %1/security3.fdb\n").arg(r));
}

void TestServer::start()
{
    // These byte arrays are built before the fork because the child's environment points into
    // them, and the child then has little left to do but system calls.
    const QByteArray rootEnv = "FIREBIRD=" + QFile::encodeName(root());
    const QByteArray lockEnv = "FIREBIRD_LOCK=" + QFile::encodeName(root() + QStringLiteral("/lock"));
    const QByteArray log = QFile::encodeName(root() + QStringLiteral("/server.log"));
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0)
        throw std::runtime_error("TestServer: fork failed");
    if (pid == 0) {
        // The server must not outlive a test program that crashes.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died before prctl took effect, no signal would come. The child notices by
        // its changed parent and leaves.
        if (::getppid() != parent)
            ::_exit(127);
        ::setpgid(0, 0);
        // Output and errors go to the log. If it can't be opened, the server keeps the streams of
        // the test program.
        const int fd = ::open(log.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0) {
            ::dup2(fd, 1);
            ::dup2(fd, 2);
            ::close(fd);
        }
        char* const argv[] = {const_cast<char*>(VORTA_FB_SERVER), nullptr};
        // The server gets only these entries, nothing inherited. execve returns only on failure,
        // and the child then exits with 127.
        char* const envp[] = {const_cast<char*>(rootEnv.constData()),
                              const_cast<char*>(lockEnv.constData()),
                              const_cast<char*>("PATH=/usr/bin:/bin"), nullptr};
        ::execve(VORTA_FB_SERVER, argv, envp);
        ::_exit(127);
    }
    m_pid = pid;
    if (!waitUntilListening(20000)) {
        // A constructor that throws gets no destructor call, so the child has to be ended here.
        stop();
        throw std::runtime_error("TestServer: the server did not start; see its log");
    }
}

bool TestServer::waitUntilListening(int timeoutMs) const
{
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + milliseconds(timeoutMs);
    while (steady_clock::now() < deadline) {
        // Checked on every round so that a server that exits early ends the wait at once and not
        // after the full timeout.
        if (!isRunning())
            return false;
        if (canConnect(m_port))
            return true;
        std::this_thread::sleep_for(milliseconds(50));
    }
    return false;
}

bool TestServer::isRunning() const
{
    if (m_pid <= 0)
        return false;
    int status = 0;
    // With WNOHANG, 0 means the child exists and has not ended. An ended child is reaped by this
    // call and gives its PID, later calls give -1; both count as not running.
    return ::waitpid(m_pid, &status, WNOHANG) == 0;
}

void TestServer::stop()
{
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGTERM);
    // 200 rounds of 50 ms give the server about ten seconds to shut down in order before SIGKILL.
    for (int i = 0; i < 200; ++i) {
        int status = 0;
        // Non-zero covers the child reaped just now as well as -1, when there is no child left to
        // wait for.
        if (::waitpid(m_pid, &status, WNOHANG) != 0) {
            m_pid = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
    m_pid = -1;
}

QString TestServer::sysdbaPassword() { return QStringLiteral(VORTA_TEST_SYSDBA_PASSWORD); }
QString TestServer::user() { return QStringLiteral(VORTA_TEST_USER); }
QString TestServer::userPassword() { return QStringLiteral(VORTA_TEST_USER_PASSWORD); }
QString TestServer::role() { return QStringLiteral(VORTA_TEST_ROLE); }

QStringList TestServer::sysdbaParams()
{
    return {QStringLiteral("user_name=SYSDBA"), QStringLiteral("password=") + sysdbaPassword(),
            QStringLiteral("lc_ctype=WIN1251")};
}

QStringList TestServer::userParams()
{
    return {QStringLiteral("user_name=") + user(), QStringLiteral("password=") + userPassword(),
            QStringLiteral("lc_ctype=WIN1251")};
}

} // namespace vorta::test
