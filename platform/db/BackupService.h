#pragma once

#include <QString>
#include <QStringList>

namespace vorta::db {

// Backup and restore of a database through the server's service manager (the embedded engine's
// own when the database name has no host). Blocks until the server has finished; any error the
// service reports, in its status or as a line of its output, throws. A failed restore removes
// the database it made; an embedded backup is written mode 0600.
class BackupService
{
public:
    // `params`: name=value lines; user_name and password are used.
    explicit BackupService(QStringList params);

    void backup(const QString& database, const QString& backupFile) const;
    void restore(const QString& backupFile, const QString& database) const;

    // Splits "host/port:path" into the service manager's name and the server-side path.
    static void splitName(const QString& database, QString* serviceName, QString* path);
    // The error messages gbak writes into one line of its output ("ERROR: ..."), if any.
    static QStringList errorLines(const QString& line);

private:
    void removeDatabase(const QString& database, const QString& localPath) const;
    void bringOnline(const QString& database) const;
    bool opens(const QString& database) const;
    QStringList loginParams() const;

    QString m_user;
    QString m_password;
};

} // namespace vorta::db
