#include "platform/db/BackupService.h"

#include "platform/db/Charset.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/ParamBlock.h"
#include "platform/db/Status.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <ibase.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorta::db {

namespace {

// Service output and messages come in the engine's own text, which is UTF-8 here.
Error serviceError(const ISC_STATUS* status)
{
    return detail::statusError(status, Charset::forName(QStringLiteral("UTF8")));
}

// One attachment to the service manager, released on every path.
class ServiceHandle
{
public:
    ServiceHandle(const QString& name, const QString& user, const QString& password)
    {
        detail::ParamBlock spb(isc_spb_version);
        spb.flag(isc_spb_current_version);
        spb.string(isc_spb_user_name, user.toUtf8());
        if (!password.isEmpty())
            spb.string(isc_spb_password, password.toUtf8());
        const QByteArray service = QFile::encodeName(name);
        ISC_STATUS_ARRAY status{};
        if (isc_service_attach(status, 0, service.constData(), &m_handle, static_cast<unsigned short>(spb.size()),
                               spb.data()))
            throw serviceError(status);
    }
    ~ServiceHandle()
    {
        ISC_STATUS_ARRAY status{};
        if (m_handle)
            isc_service_detach(status, &m_handle);
    }
    ServiceHandle(const ServiceHandle&) = delete;
    ServiceHandle& operator=(const ServiceHandle&) = delete;

    void start(const detail::ServiceRequest& request)
    {
        ISC_STATUS_ARRAY status{};
        if (isc_service_start(status, &m_handle, nullptr,
                              static_cast<unsigned short>(request.bytes().size()),
                              request.bytes().constData()))
            throw serviceError(status);
    }

    // Reads the service's output until it ends. gbak reports much of a failed run (a backup
    // that ends early, a row its constraints refuse) only as lines of that output, with the
    // service itself ending well: every such line fails the run, with the lines as the message.
    void waitUntilDone(QStringList* output)
    {
        const char items[] = {isc_info_svc_line};
        char buffer[4096];
        QStringList errors;
        for (;;) {
            ISC_STATUS_ARRAY status{};
            if (isc_service_query(status, &m_handle, nullptr, 0, nullptr, sizeof items, items,
                                  sizeof buffer, buffer)) {
                Error error = serviceError(status);
                waitUntilStopped();
                if (!errors.isEmpty())
                    error =
                        Error(errors.join(QLatin1Char('\n')) + QLatin1Char('\n') + error.message(),
                              error.errorCode(), error.sqlCode());
                throw error;
            }
            if (buffer[0] != isc_info_svc_line)
                break;
            const int length = isc_vax_integer(buffer + 1, 2);
            if (length == 0)
                break;
            const int available = static_cast<int>(sizeof buffer) - 3;
            const QString line = QString::fromUtf8(buffer + 3, std::min(length, available));
            output->append(line);
            errors += BackupService::errorLines(line);
        }
        if (!errors.isEmpty())
            throw Error(errors.join(QLatin1Char('\n')));
    }

private:
    // A failed service still closes what it opened after it has reported: the database a
    // restore made stays attached (and cannot be removed) until then.
    void waitUntilStopped()
    {
        const char items[] = {isc_info_svc_running};
        for (int attempt = 0; attempt < 200; ++attempt) {
            char buffer[16] = {};
            ISC_STATUS_ARRAY status{};
            if (isc_service_query(status, &m_handle, nullptr, 0, nullptr, sizeof items, items,
                                  sizeof buffer, buffer) ||
                buffer[0] != isc_info_svc_running || isc_vax_integer(buffer + 1, 4) == 0)
                return;
            QThread::msleep(50);
        }
    }

    isc_svc_handle m_handle = 0;
};

} // namespace

BackupService::BackupService(QStringList params)
{
    for (const QString& line : params) {
        const int eq = line.indexOf(QLatin1Char('='));
        const QString name = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1);
        if (name.compare(QLatin1String("user_name"), Qt::CaseInsensitive) == 0)
            m_user = value;
        else if (name.compare(QLatin1String("password"), Qt::CaseInsensitive) == 0)
            m_password = value;
    }
    if (m_user.isEmpty())
        m_user = QStringLiteral("SYSDBA");
}

void BackupService::splitName(const QString& database, QString* serviceName, QString* path)
{
    const int colon = database.indexOf(QLatin1Char(':'));
    if (colon > 0 && !database.startsWith(QLatin1Char('/'))) {
        *serviceName = database.left(colon) + QStringLiteral(":service_mgr");
        *path = database.mid(colon + 1);
    } else {
        *serviceName = QStringLiteral("service_mgr");
        *path = database;
    }
}

QStringList BackupService::errorLines(const QString& line)
{
    // A line may carry more than one message: gbak writes some without their line end.
    static const QRegularExpression prefix(QStringLiteral("gbak:"));
    QStringList errors;
    for (const QString& part : line.split(prefix, Qt::SkipEmptyParts)) {
        const QString text = part.trimmed();
        if (text.startsWith(QLatin1String("ERROR:")))
            errors << text;
    }
    return errors;
}

namespace {

// Keeps the embedded engine's gbak off this process's terminal while it runs: on a backup
// that ends early it asks at the console for the next volume and would wait for an answer.
class DetachedConsole
{
public:
    explicit DetachedConsole(bool active)
    {
        if (!active)
            return;
        std::fflush(stdout);
        const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
        if (null < 0)
            return;
        m_in = ::dup(STDIN_FILENO);
        m_out = ::dup(STDOUT_FILENO);
        ::dup2(null, STDIN_FILENO);
        ::dup2(null, STDOUT_FILENO);
        ::close(null);
    }
    ~DetachedConsole()
    {
        std::fflush(stdout);
        if (m_in >= 0) {
            ::dup2(m_in, STDIN_FILENO);
            ::close(m_in);
        }
        if (m_out >= 0) {
            ::dup2(m_out, STDOUT_FILENO);
            ::close(m_out);
        }
    }
    DetachedConsole(const DetachedConsole&) = delete;
    DetachedConsole& operator=(const DetachedConsole&) = delete;

private:
    int m_in = -1;
    int m_out = -1;
};

bool isEmbedded(const QString& service)
{
    return service == QStringLiteral("service_mgr");
}

} // namespace

void BackupService::backup(const QString& database, const QString& backupFile) const
{
    QString service, path;
    splitName(database, &service, &path);
    const bool embedded = isEmbedded(service);
    if (embedded) {
        // Made by this process, the backup is private to its owner from the start.
        const int fd = ::open(QFile::encodeName(backupFile).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
            throw Error(QStringLiteral("Cannot create %1: %2")
                            .arg(backupFile, QString::fromLocal8Bit(std::strerror(errno))));
        ::close(fd);
    }
    QStringList output;
    try {
        DetachedConsole console(embedded);
        ServiceHandle handle(service, m_user, m_password);
        detail::ServiceRequest request(isc_action_svc_backup);
        request.string(isc_spb_dbname, QFile::encodeName(path));
        request.string(isc_spb_bkp_file, QFile::encodeName(backupFile));
        request.flag(isc_spb_verbose);
        handle.start(request);
        handle.waitUntilDone(&output);
    } catch (const Error&) {
        if (embedded)
            QFile::remove(backupFile);
        throw;
    }
    if (embedded && QFileInfo(backupFile).size() == 0) {
        QFile::remove(backupFile);
        throw Error(QStringLiteral("The backup of %1 wrote no data").arg(database));
    }
}

void BackupService::restore(const QString& backupFile, const QString& database) const
{
    QString service, path;
    splitName(database, &service, &path);
    const bool embedded = isEmbedded(service);
    const bool existed = embedded ? QFileInfo::exists(path) : opens(database);
    try {
        DetachedConsole console(embedded);
        ServiceHandle handle(service, m_user, m_password);
        detail::ServiceRequest request(isc_action_svc_restore);
        request.string(isc_spb_bkp_file, QFile::encodeName(backupFile));
        request.string(isc_spb_dbname, QFile::encodeName(path));
        request.number(isc_spb_options, isc_spb_res_create);
        request.flag(isc_spb_verbose);
        handle.start(request);
        QStringList output;
        handle.waitUntilDone(&output);
        // A backup that ends early ends the restore quietly, without gbak's last line.
        if (!std::any_of(output.cbegin(), output.cend(), [](const QString& line) {
                return line.contains(QLatin1String("finishing, closing, and going home"));
            }))
            throw Error(
                QStringLiteral("The restore stopped before its end: %1 is cut off or damaged "
                               "(last step: %2)")
                    .arg(backupFile,
                         output.isEmpty()
                             ? QString()
                             : output.back().remove(QStringLiteral("gbak:")).trimmed()));
    } catch (const Error& e) {
        // Only a database this run made is removed; one that was there is never touched.
        if (!existed && e.errorCode() != isc_gbak_db_exists)
            removeDatabase(database, embedded ? path : QString());
        throw;
    }
}

bool BackupService::opens(const QString& database) const
{
    try {
        Database db;
        db.setDatabaseName(database);
        db.setParams(loginParams());
        db.open();
        return true;
    } catch (const Error&) {
        return false;
    }
}

QStringList BackupService::loginParams() const
{
    QStringList params{QStringLiteral("user_name=") + m_user};
    if (!m_password.isEmpty())
        params << QStringLiteral("password=") + m_password;
    return params;
}

void BackupService::removeDatabase(const QString& database, const QString& localPath) const
{
    // A restore that stops leaves its database shut down, which a server lets no one attach
    // to: it is brought online first, then dropped. The server may still be closing it.
    for (int attempt = 0; attempt < 10; ++attempt) {
        try {
            Database db;
            db.setDatabaseName(database);
            db.setParams(loginParams());
            db.open();
            db.drop();
            return;
        } catch (const Error&) {
        }
        bringOnline(database);
        QThread::msleep(100 * attempt);
    }
    if (!localPath.isEmpty())
        QFile::remove(localPath);
}

void BackupService::bringOnline(const QString& database) const
{
    QString service, path;
    splitName(database, &service, &path);
    try {
        ServiceHandle handle(service, m_user, m_password);
        detail::ServiceRequest request(isc_action_svc_properties);
        request.string(isc_spb_dbname, QFile::encodeName(path));
        request.number(isc_spb_options, isc_spb_prp_db_online);
        handle.start(request);
        QStringList output;
        handle.waitUntilDone(&output);
    } catch (const Error&) {
    }
}

} // namespace vorta::db
