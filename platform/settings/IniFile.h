#pragma once

#include "platform/settings/TextCodec.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace vorta::settings {

// A line-preserving INI document: sections and keys keep their spelling, order and line form,
// comments and unknown lines survive a save, and names (Cyrillic included) compare without case.
class IniFile
{
public:
    // How the last load went.
    enum class LoadState {
        Empty,   // nothing loaded yet, or loaded from empty text
        Loaded,  // the file or text was read
        Missing, // the file does not exist: defaults apply
        Corrupt  // the content was not a settings text (binary data) or unreadable: defaults apply
    };

    IniFile() = default;
    // Remembers the file name and loads it.
    explicit IniFile(const QString& fileName);

    void setFileName(const QString& fileName) { m_fileName = fileName; }
    QString fileName() const { return m_fileName; }

    // Re-reads the file named by fileName(); a missing or corrupt file leaves an empty document.
    LoadState load();
    // Writes the document to fileName() (atomically); false when it cannot be written.
    bool save();
    // Loads from / saves to another file name without changing fileName().
    LoadState loadFrom(const QString& fileName);
    bool saveTo(const QString& fileName);

    // The document as text (for settings that travel through the database) and back.
    void setText(const QString& text);
    QString text() const;
    // The document as bytes in encoding(); setBytes decodes UTF-8 or else code page 1251.
    LoadState setBytes(const QByteArray& bytes);
    QByteArray bytes() const;

    LoadState loadState() const { return m_state; }
    // The encoding of what was last loaded; saving uses encoding(), UTF-8 unless changed.
    TextCodec::Encoding sourceEncoding() const { return m_sourceEncoding; }
    TextCodec::Encoding encoding() const { return m_encoding; }
    void setEncoding(TextCodec::Encoding encoding) { m_encoding = encoding; }
    bool isModified() const { return m_modified; }
    void clear();

    QStringList sections() const;
    bool hasSection(const QString& section) const;
    bool hasKey(const QString& section, const QString& key) const;
    // Keys of a section in file order, as spelled in the file.
    QStringList keys(const QString& section) const;

    QString value(const QString& section, const QString& key, const QString& fallback = {}) const;
    // The value as a number; fallback when missing or not a number ("1" and " 1 " are 1).
    int intValue(const QString& section, const QString& key, int fallback) const;
    double doubleValue(const QString& section, const QString& key, double fallback) const;
    // A missing or non-numeric value gives fallback; otherwise any number other than 0 is true.
    bool boolValue(const QString& section, const QString& key, bool fallback) const;

    // Sets a value, replacing the key's line in place or adding one at the end of its section
    // (creating the section at the end). Returns false, changing nothing, when the key is empty or
    // contains '=', a bracket at its start or a control character, or the value contains a
    // control character other than tab: such text would change the meaning of other lines or
    // make the file unreadable.
    bool setValue(const QString& section, const QString& key, const QString& value);
    bool setValue(const QString& section, const QString& key, int value);
    bool removeKey(const QString& section, const QString& key);
    // Removes the section's header and every line up to the next section.
    bool eraseSection(const QString& section);
    // Gives the section exactly these keys, in this order, where it stands (other copies of the
    // section go; its comments and blank lines stay). Changes nothing and returns false when a
    // key or value is not valid.
    bool replaceSection(const QString& section, const QList<QPair<QString, QString>>& values);

    // The section's key lines as "name=value", names and values trimmed, in file order.
    QStringList sectionLines(const QString& section) const;
    QList<QPair<QString, QString>> sectionValues(const QString& section) const;

    static bool isValidKey(const QString& key);
    static bool isValidValue(const QString& value);

private:
    struct Line
    {
        enum class Kind { Other, Section, Key };
        Kind kind = Kind::Other;
        QString raw;
        QString name; // section name or key, trimmed
        QString value;
    };

    static Line parseLine(const QString& raw);
    static bool looksCorrupt(const QString& text);
    LoadState readFile(const QString& fileName);
    // Index of the header of the first block of the section, or -1.
    int findSection(const QString& section) const;
    // Index of the key's line within any block of the section, or -1.
    int findKey(const QString& section, const QString& key) const;
    // One past the last line of the block that starts at header.
    int blockEnd(int header) const;
    void appendSection(const QString& section);

    QString m_fileName;
    QList<Line> m_lines;
    QString m_lineEnd = QStringLiteral("\n");
    bool m_finalLineEnd = true;
    bool m_bom = false;
    bool m_modified = false;
    LoadState m_state = LoadState::Empty;
    TextCodec::Encoding m_sourceEncoding = TextCodec::Encoding::Utf8;
    TextCodec::Encoding m_encoding = TextCodec::Encoding::Utf8;
};

} // namespace vorta::settings
