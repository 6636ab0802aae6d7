#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

namespace vorta::db {

// One user of the server's security database.
struct ServerUser
{
    QString userName;
    QString password; // only sent, never read back
    QString firstName;
    QString middleName;
    QString lastName;
    int userId = 0;
    int groupId = 0;
    bool admin = false;
};

// The server's security service: lists, adds, changes and deletes server users through the
// service manager, logged in with the administrator's user_name and password lines. Active only
// between activate() and deactivate() (each command attaches by itself when it is not).
class SecurityService : public QObject
{
    Q_OBJECT

public:
    enum class Protocol { Local, Tcp, Spx, NamedPipe };

    explicit SecurityService(QObject* parent = nullptr);
    ~SecurityService() override;

    // "user_name=..", "password=.." (other lines are kept but not used).
    void setParams(const QStringList& nameValueLines);
    QStringList params() const { return m_params; }
    // The server ("host" or "host/port"); empty for the local (embedded) service manager.
    void setServerName(const QString& server) { m_server = server; }
    QString serverName() const { return m_server; }
    void setProtocol(Protocol protocol) { m_protocol = protocol; }
    Protocol protocol() const { return m_protocol; }
    // "LOCAL", "TCP", "SPX", "NETBEUI", case-insensitively; anything else is local.
    static Protocol protocolFromName(const QString& name);
    // The service manager's name for the server and protocol.
    QString serviceName() const;

    void activate(); // throws Error
    void deactivate();
    bool isActive() const { return m_handle != 0; }

    QList<ServerUser> users();
    void addUser(const ServerUser& user);
    // Changes the password and names of an existing user (empty fields are left as they are).
    void modifyUser(const ServerUser& user);
    void deleteUser(const QString& userName);

private:
    void run(const QByteArray& request);
    QString value(const QString& name) const;

    QStringList m_params;
    QString m_server;
    Protocol m_protocol = Protocol::Local;
    unsigned int m_handle = 0;
};

} // namespace vorta::db
