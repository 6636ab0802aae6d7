#include "BackupService.h"

#include <ibase.h>

#include <QFile>

#include <string>

#include "Charset.h"
#include "Error.h"
#include "Status.h"

namespace vorta::db {

namespace {

// Builds service parameter blocks: one-byte tags followed by length-prefixed values.
class SpbBuilder
{
public:
    void tag(char t) { m_data.push_back(t); }
    void string1(char t, const QByteArray& value)  // one-byte length, for attach blocks
    {
        m_data.push_back(t);
        m_data.push_back(static_cast<char>(value.size()));
        m_data.append(value.constData(), static_cast<size_t>(value.size()));
    }
    void string2(char t, const QByteArray& value)  // two-byte length, for start requests
    {
        m_data.push_back(t);
        m_data.push_back(static_cast<char>(value.size() & 0xff));
        m_data.push_back(static_cast<char>((value.size() >> 8) & 0xff));
        m_data.append(value.constData(), static_cast<size_t>(value.size()));
    }
    void int4(char t, unsigned value)
    {
        m_data.push_back(t);
        for (int i = 0; i < 4; ++i)
            m_data.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
    }
    const char* data() const { return m_data.data(); }
    unsigned short size() const { return static_cast<unsigned short>(m_data.size()); }

private:
    std::string m_data;
};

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
        SpbBuilder spb;
        spb.tag(isc_spb_version);
        spb.tag(isc_spb_current_version);
        spb.string1(isc_spb_user_name, user.toUtf8());
        if (!password.isEmpty())
            spb.string1(isc_spb_password, password.toUtf8());
        const QByteArray service = QFile::encodeName(name);
        ISC_STATUS_ARRAY status{};
        if (isc_service_attach(status, 0, service.constData(), &m_handle, spb.size(), spb.data()))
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

    void start(const SpbBuilder& request)
    {
        ISC_STATUS_ARRAY status{};
        if (isc_service_start(status, &m_handle, nullptr, request.size(), request.data()))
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
    SpbBuilder request;
    request.tag(isc_action_svc_backup);
    request.string2(isc_spb_dbname, QFile::encodeName(path));
    request.string2(isc_spb_bkp_file, QFile::encodeName(backupFile));
    request.tag(isc_spb_verbose);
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
    SpbBuilder request;
    request.tag(isc_action_svc_restore);
    request.string2(isc_spb_bkp_file, QFile::encodeName(backupFile));
    request.string2(isc_spb_dbname, QFile::encodeName(path));
    request.int4(isc_spb_options, isc_spb_res_create);
    request.tag(isc_spb_verbose);
    handle.start(request);
    handle.waitUntilDone();
}

} // namespace vorta::db
