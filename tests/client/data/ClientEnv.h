#pragma once

#include <QApplication>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

class TFAppDM;
class TSystemDM;

namespace vorta::test {

// The Qt application the client's objects need, made once per test program.
QApplication& clientApp();

// A program folder, a temporary folder and a per-user config folder of the test's own, so that
// VTlogin.ini, the per-user settings file and the password key never touch the real ones.
class ClientEnv
{
public:
    ClientEnv();
    ~ClientEnv();

    QString programDir() const { return m_program.path(); }
    QString tempDir() const { return m_temp.path(); }
    QString configDir() const { return m_config.path(); }
    QString loginIni() const;
    // Writes VTlogin.ini beside the program.
    void writeLoginIni(const QString& text) const;
    // A VTlogin.ini for a connection string and name=value lines of "Database Setting".
    void writeConnection(const QString& database, const QStringList& settings,
                         const QString& protocol = QStringLiteral("Local")) const;
    QString readLoginIni() const;
    // Files in the temporary folder.
    QStringList tempFiles() const;

private:
    QTemporaryDir m_program;
    QTemporaryDir m_temp;
    QTemporaryDir m_config;
    QByteArray m_oldTmp;
    QByteArray m_oldConfig;
};

// The two data modules of a run, destroyed in reverse order of creation as the program does.
class DataModules
{
public:
    explicit DataModules(const ClientEnv& env);
    ~DataModules();
    void reset();
    TSystemDM* systemDM() const { return m_system.get(); }
    TFAppDM* appDM() const { return m_app.get(); }

private:
    std::unique_ptr<TSystemDM> m_system;
    std::unique_ptr<TFAppDM> m_app;
};

} // namespace vorta::test
