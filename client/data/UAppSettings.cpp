#include "client/data/UAppSettings.h"

#include "platform/settings/IniFile.h"
#include "platform/settings/PropStorage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QStandardPaths>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace {

// Alive settings in the order they were made; a nested run (a test's second set of modules)
// hands the run back to the outer one when it ends.
QList<TAppSettings*>& LiveSettings()
{
    static QList<TAppSettings*> live;
    return live;
}

const QString kStartSection = u"При старте"_s;
const QString kSystemSection = u"Параметры"_s;

} // namespace

TAppSettings::TAppSettings(const QString& programDir, QObject* parent) : QObject(parent)
{
    LiveSettings().append(this);
    StartAppIniFile = new vorta::settings::IniFile();
    StartAppIniFile->setFileName(LoginIniPath(programDir));
    StartAppIniFile->load();

    // A fresh name per run: a file left behind by an abnormal end is never read again.
    AppIniFile = new vorta::settings::IniFile();
    AppIniFile->setFileName(GetWindowsDir() + GenFileName());

    PropStorageStart = new vorta::settings::PropStorage(this, this);
    PropStorageStart->setObjectName(u"PropStorageStart"_s);
    PropStorageStart->setIniFile(StartAppIniFile);
    PropStorageStart->setSection(kStartSection);
    PropStorageStart->addStoredValue(u"IsSetAlone"_s, u"0"_s);
    PropStorageStart->addStoredValue(u"IsSetCurs"_s, u"0"_s);
    PropStorageStart->restore();

    SystemPropStorage = new vorta::settings::PropStorage(this, this);
    SystemPropStorage->setObjectName(u"SystemPropStorage"_s);
    SystemPropStorage->setIniFile(AppIniFile);
    SystemPropStorage->setSection(kSystemSection);
    SystemPropStorage->addStoredValue(u"IsSetColumn"_s, u"0"_s);
    SystemPropStorage->addStoredValue(u"IsCheckIdle"_s, u"0"_s);
    SystemPropStorage->addStoredValue(u"TimeOut"_s, u"0"_s);
    SystemPropStorage->addStoredValue(u"CharSet"_s, u"238"_s);
}

TAppSettings::~TAppSettings()
{
    PropStorageStart->save();
    // The per-user values go to the temporary file, which then disappears: the database copy
    // was written by the application data module before the settings are destroyed.
    SystemPropStorage->save();
    if (!AppIniFile->fileName().isEmpty())
        QFile::remove(AppIniFile->fileName());
    // The storages refer to the files: they go first.
    delete PropStorageStart;
    delete SystemPropStorage;
    delete AppIniFile;
    delete StartAppIniFile;
    LiveSettings().removeAll(this);
}

TAppSettings* AppSettings()
{
    return LiveSettings().isEmpty() ? nullptr : LiveSettings().last();
}

QString TAppSettings::LoginIniPath(const QString& programDir)
{
    const QString beside = QDir(programDir).filePath(u"VTlogin.ini"_s);
    const QFileInfo besideInfo(beside);
    const QFileInfo dirInfo(programDir);
    if (besideInfo.exists() ? besideInfo.isWritable() : dirInfo.isWritable())
        return beside;

    // An installed program's folder is read-only: keep the file per user, starting from the
    // installation's copy when there is one.
    const QString configDir =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/vorta"_s;
    QDir().mkpath(configDir);
    const QString perUser = QDir(configDir).filePath(u"VTlogin.ini"_s);
    if (!QFileInfo::exists(perUser) && besideInfo.exists())
        QFile::copy(beside, perUser);
    return perUser;
}

QString TAppSettings::GetWindowsDir()
{
    QString dir = QDir::toNativeSeparators(QDir::tempPath());
    while (dir.size() > 1 && dir.endsWith(QDir::separator()))
        dir.chop(1);
    if (!dir.endsWith(QDir::separator()))
        dir += QDir::separator();
    return dir;
}

QString TAppSettings::GenFileName()
{
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper() + u".ini"_s;
}
