/*
 * Gives the client tests folders of their own, a login file in the program folder and the pair of
 * data modules that work on it. Constructing ClientEnv starts the Qt application and redirects the
 * environment variables, so it has to come before the DataModules, which take their program folder
 * from it.
 */
#include "tests/client/data/ClientEnv.h"

#include "client/data/UFAppDM.h"
#include "client/shell/ULoginDlg.h"
#include "client/shell/USystemDM.h"

#include <QDir>
#include <QFile>

namespace vorta::test {

QApplication& clientApp()
{
    static int argc = 1;
    static char name[] = "vorta-client-test";
    static char* argv[] = {name, nullptr};
    // QApplication keeps references to argc and argv, so both are static like the instance itself.
    static QApplication* instance = new QApplication(argc, argv);
    return *instance;
}

ClientEnv::ClientEnv()
{
    clientApp();
    m_oldTmp = qgetenv("TMPDIR");
    m_oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("TMPDIR", QFile::encodeName(m_temp.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
    qputenv("VORTA_LOCK_DIR", QFile::encodeName(m_temp.path()));
}

ClientEnv::~ClientEnv()
{
    qputenv("TMPDIR", m_oldTmp);
    qputenv("XDG_CONFIG_HOME", m_oldConfig);
    qunsetenv("VORTA_LOCK_DIR");
}

QString ClientEnv::loginIni() const
{
    return QDir(programDir()).filePath(QStringLiteral("VTlogin.ini"));
}

void ClientEnv::writeLoginIni(const QString& text) const
{
    QFile file(loginIni());
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(text.toUtf8());
}

void ClientEnv::writeConnection(const QString& database, const QStringList& settings,
                                const QString& protocol) const
{
    QString text = QStringLiteral("[Database Location]\nDataBaseName=%1\nDataBase=%1\n\n"
                                  "[Database Setting]\n")
                       .arg(database);
    for (const QString& line : settings)
        text += line + u'\n';
    text += QStringLiteral("\n[Network Setting]\nprotocol=%1\nserver=\n").arg(protocol);
    writeLoginIni(text);
}

QString ClientEnv::readLoginIni() const
{
    QFile file(loginIni());
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

QStringList ClientEnv::tempFiles() const
{
    return QDir(tempDir()).entryList(QDir::Files);
}

DataModules::DataModules(const ClientEnv& env)
{
    m_system = std::make_unique<TSystemDM>(nullptr, env.programDir());
    m_app = std::make_unique<TFAppDM>(nullptr, env.programDir());
    // Hooks the login dialog to the data module. A TFAppDM built without this step has no
    // LoginPrompt.
    TLoginDlg::Install(m_app.get());
}

DataModules::~DataModules()
{
    reset();
}

void DataModules::reset()
{
    // A test may call this early to play the program's exit; the destructor's second call then
    // finds empty pointers and does nothing.
    m_app.reset();
    m_system.reset();
}

} // namespace vorta::test
