#pragma once

#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace vorta::settings {

class IniFile;

// Keeps a window's settings in one section of an IniFile: properties of the window's objects
// named by "Component.Property" paths (or a bare "Property" of the window itself), and named
// values that the storage holds for its owner. Restore reads them all, save writes them all;
// other lines of the section (grid layouts, say) are left alone.
class PropStorage : public QObject
{
    Q_OBJECT
public:
    using Getter = std::function<QString()>;
    using Setter = std::function<void(const QString&)>;

    // root is the window whose objects the paths name; it also becomes the parent by default.
    explicit PropStorage(QObject* root, QObject* parent = nullptr);

    void setIniFile(IniFile* file) { m_file = file; }
    IniFile* iniFile() const { return m_file; }
    void setSection(const QString& section) { m_section = section; }
    QString section() const { return m_section; }
    // When set (the default), save() also writes the IniFile to its file, if it has one.
    void setWriteFile(bool write) { m_writeFile = write; }

    void setStoredProps(const QStringList& paths);
    void addStoredProp(const QString& path);
    QStringList storedProps() const { return m_paths; }
    // A path whose value no Qt property carries (splitter sizes, for instance).
    void addCustomProp(const QString& path, Getter getter, Setter setter);

    // Values held by the storage itself; a key missing from the section keeps the default.
    void addStoredValue(const QString& name, const QString& defaultValue = {});
    bool hasStoredValue(const QString& name) const;
    QString storedValue(const QString& name) const;
    // The value as a number, or fallback when it is not one ("1" equals 1).
    int storedIntValue(const QString& name, int fallback = 0) const;
    void setStoredValue(const QString& name, const QString& value);
    void setStoredValue(const QString& name, int value);
    QStringList storedValueNames() const;

    // Reads every value and property from the section; false without a file or section.
    bool restore();
    // Writes every value and property to the section; false when nothing could be written.
    bool save();

    // Text form of a property value and back, as the settings files keep them.
    static QString toText(const QVariant& value);
    static QVariant fromText(const QString& text, QMetaType type, bool* ok = nullptr);
    // Parses the numeric shortcut form of older settings files (modifier bits 0x2000 Shift,
    // 0x4000 Ctrl, 0x8000 Alt over a virtual-key code).
    static QKeySequence shortcutFromCode(int code);

signals:
    void restored();
    void saving();

private:
    struct StoredValue
    {
        QString name;
        QString defaultValue;
        QString value;
    };
    struct Custom
    {
        Getter getter;
        Setter setter;
    };

    QObject* findComponent(const QString& name) const;
    void keepRootOnScreen();
    // Reads or writes one path; false when the path names nothing that exists.
    bool readPath(const QString& path, QString* text) const;
    bool writePath(const QString& path, const QString& text);
    const Custom* findCustom(const QString& path) const;
    StoredValue* findValue(const QString& name);
    const StoredValue* findValue(const QString& name) const;

    QPointer<QObject> m_root;
    IniFile* m_file = nullptr;
    QString m_section;
    bool m_writeFile = true;
    QStringList m_paths;
    QList<QPair<QString, Custom>> m_custom;
    QList<StoredValue> m_values;
    // Text of paths that named nothing when restored, written back unchanged on save.
    QHash<QString, QString> m_unresolved;
};

} // namespace vorta::settings
