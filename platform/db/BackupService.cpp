#include "platform/db/BackupService.h"

#include <ibase.h>

#include <QFile>


#include "platform/db/Charset.h"
#include "platform/db/Error.h"
#include "platform/db/ParamBlock.h"
#include "platform/db/Status.h"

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

    // Reads the service's output until it ends; a failure of the action arrives here.
    void waitUntilDone()
    {
        const char items[] = {isc_info_svc_line};
        char buffer[4096];
        for (;;) {
            ISC_STATUS_ARRAY status{};
            if (isc_service_query(status, &m_handle, nullptr, 0, nullptr, sizeof items, items,
                                  sizeof buffer, buffer))
                throw serviceError(status);
            if (buffer[0] != isc_info_svc_line)
                return;
            const int length = isc_vax_integer(buffer + 1, 2);
            if (length == 0)
                return;
        }
    }

private:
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

void BackupService::backup(const QString& database, const QString& backupFile) const
{
    QString service, path;
    splitName(database, &service, &path);
    ServiceHandle handle(service, m_user, m_password);
    detail::ServiceRequest request(isc_action_svc_backup);
    request.string(isc_spb_dbname, QFile::encodeName(path));
    request.string(isc_spb_bkp_file, QFile::encodeName(backupFile));
    request.flag(isc_spb_verbose);
    handle.start(request);
    handle.waitUntilDone();
    if (!QFile::exists(backupFile) && service == QStringLiteral("service_mgr"))
        throw Error(QStringLiteral("The backup of %1 wrote no file").arg(database));
}

void BackupService::restore(const QString& backupFile, const QString& database) const
{
    QString service, path;
    splitName(database, &service, &path);
    ServiceHandle handle(service, m_user, m_password);
    detail::ServiceRequest request(isc_action_svc_restore);
    request.string(isc_spb_bkp_file, QFile::encodeName(backupFile));
    request.string(isc_spb_dbname, QFile::encodeName(path));
    request.number(isc_spb_options, isc_spb_res_create);
    request.flag(isc_spb_verbose);
    handle.start(request);
    handle.waitUntilDone();
}

} // namespace vorta::db
