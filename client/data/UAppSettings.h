#pragma once

#include <QObject>
#include <QString>

namespace vorta::settings {
class IniFile;
class PropStorage;
} // namespace vorta::settings

// The settings files of a run: VTlogin.ini beside the program (start-up values, connection) and
// the temporary per-user file that the data module fills from and writes back to the database.
// The system data module owns one and forwards its members; the data module reads it through
// AppSettings, so that it needs nothing of the shell.
class TAppSettings : public QObject
{
    Q_OBJECT
public:
    // Points the files at their places and restores the start-up values.
    explicit TAppSettings(const QString& programDir, QObject* parent = nullptr);
    // Saves the start-up values and the per-user values, deletes the temporary per-user file.
    ~TAppSettings() override;

    // The system's temporary-files folder, always ending in the platform's separator.
    static QString GetWindowsDir();
    // A new unique identifier in its text form with braces and hyphens, followed by ".ini".
    static QString GenFileName();
    // The machine settings file VTlogin.ini beside the program, or in the per-user config
    // folder when the program's folder is not writable.
    static QString LoginIniPath(const QString& programDir);

    vorta::settings::IniFile* StartAppIniFile = nullptr; // VTlogin.ini
    vorta::settings::IniFile* AppIniFile = nullptr;      // the temporary per-user settings file
    vorta::settings::PropStorage* PropStorageStart = nullptr; // "При старте": IsSetAlone, IsSetCurs
    vorta::settings::PropStorage* SystemPropStorage = nullptr; // "Параметры": IsSetColumn, ...
};

// The settings of the run: the latest made of those still alive (the system data module's), or
// null when there are none.
TAppSettings* AppSettings();
