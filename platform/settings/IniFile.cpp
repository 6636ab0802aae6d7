/*
 * Holds an INI text as a list of lines, each with its raw form and, for section headers and keys,
 * the parsed name and value. Loading decodes bytes, splits them into lines and parses each one;
 * look-ups scan that list, and saving joins the raw forms again, so untouched lines come back as
 * they were read. Edits must therefore keep raw and the parsed fields in step. Sections are not
 * stored as objects: a section is a header line plus everything up to the next header, and the
 * same name may occur in several places.
 */
#include "platform/settings/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <algorithm>
#include <limits>

namespace vorta::settings {

namespace {

// Line breaks and other control characters (tab aside) have no place in a key or value line.
bool hasControlCharacter(const QString& text)
{
    // Tested on text before trimming, so a line break at either end of a key is refused as well.
    return std::any_of(text.cbegin(), text.cend(),
                       [](QChar ch) { return ch.unicode() < 0x20 && ch != u'\t'; });
}

bool sameName(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

IniFile::IniFile(const QString& fileName) : m_fileName(fileName)
{
    load();
}

IniFile::LoadState IniFile::load()
{
    return readFile(m_fileName);
}

IniFile::LoadState IniFile::loadFrom(const QString& fileName)
{
    return readFile(fileName);
}

IniFile::LoadState IniFile::readFile(const QString& fileName)
{
    // Clearing comes first so that a missing or unreadable file leaves an empty document instead
    // of the previous content.
    clear();
    QFile file(fileName);
    if (fileName.isEmpty() || !file.exists()) {
        m_state = LoadState::Missing;
        return m_state;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        // The file exists but cannot be opened. The state is the same as for binary content, but
        // the document does not count as modified.
        m_state = LoadState::Corrupt;
        return m_state;
    }
    return setBytes(file.readAll());
}

bool IniFile::save()
{
    return saveTo(m_fileName);
}

bool IniFile::saveTo(const QString& fileName)
{
    if (fileName.isEmpty())
        return false;
    // The folder is created if needed. The result is not checked here because open() fails anyway
    // when the folder is not there.
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(bytes());
    // QSaveFile writes to a temporary file and puts it in place on commit(), so a failed write
    // leaves the old file as it was. Only after that does the document count as unmodified.
    if (!file.commit())
        return false;
    m_modified = false;
    return true;
}

IniFile::LoadState IniFile::setBytes(const QByteArray& data)
{
    TextCodec::Encoding used = TextCodec::Encoding::Utf8;
    const QString text = TextCodec::decode(data, &used);
    setText(text);
    // These two are set after setText(), because it calls clear(), which resets both.
    m_bom = used == TextCodec::Encoding::Utf8 && data.startsWith("\xEF\xBB\xBF");
    m_sourceEncoding = used;
    return m_state;
}

QByteArray IniFile::bytes() const
{
    QByteArray data;
    // The mark is written only if the source had one and the output is UTF-8; in another encoding
    // these bytes would turn up as text.
    if (m_bom && m_encoding == TextCodec::Encoding::Utf8)
        data = "\xEF\xBB\xBF";
    data += TextCodec::encode(text(), m_encoding);
    return data;
}

// Resets the content and everything learned from its source. The file name and the output encoding
// are the caller's choices and stay.
void IniFile::clear()
{
    m_lines.clear();
    m_lineEnd = QStringLiteral("\n");
    m_finalLineEnd = true;
    m_bom = false;
    m_modified = false;
    m_state = LoadState::Empty;
    m_sourceEncoding = TextCodec::Encoding::Utf8;
}

bool IniFile::looksCorrupt(const QString& text)
{
    // Settings are text. A zero character, or control characters (other than tab, line breaks
    // and the old DOS end-of-file mark) in more than a stray few, mean the file holds something
    // else: a truncated or binary write.
    qsizetype controls = 0;
    for (QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c == 0)
            return true;
        if (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r' && c != 0x1A)
            ++controls;
    }
    // Up to 8 are tolerated in a short text and one in a hundred in a long one: 500 characters may
    // hold 8, 2000 may hold 20, and one more makes the text corrupt.
    return controls > qMax<qsizetype>(8, text.size() / 100);
}

void IniFile::setText(const QString& text)
{
    clear();
    if (looksCorrupt(text)) {
        m_state = LoadState::Corrupt;
        // Set after clear(), which resets the flag: the document is now empty and no longer
        // matches the text it was given.
        m_modified = true;
        return;
    }
    QString body = text;
    while (body.endsWith(QChar(0x1A)))
        body.chop(1);
    // Text that is empty, or holds nothing but end-of-file marks, keeps the Empty state set by
    // clear().
    if (body.isEmpty())
        return;
    // One line end is kept for the whole document, so a text mixing \r\n and \n is written back
    // with \r\n throughout. Without any \r\n, a lone \r counts only if there is no \n; otherwise
    // the \n from clear() stands.
    if (body.contains(u"\r\n"))
        m_lineEnd = QStringLiteral("\r\n");
    else if (body.contains(u'\r') && !body.contains(u'\n'))
        m_lineEnd = QStringLiteral("\r");
    // \r\n has to come first, or each pair would split twice and leave an empty line in between.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    QStringList raws = body.split(breaks);
    // A closing line end leaves an empty last piece: "a\nb\n" splits into "a", "b" and "". The
    // piece is dropped and remembered as a flag, so that text() can restore the line end without
    // gaining a line.
    m_finalLineEnd = raws.size() > 1 && raws.last().isEmpty();
    if (m_finalLineEnd)
        raws.removeLast();
    m_lines.reserve(raws.size());
    for (const QString& raw : raws)
        m_lines.append(parseLine(raw));
    m_state = LoadState::Loaded;
}

QString IniFile::text() const
{
    QString out;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        if (i > 0)
            out += m_lineEnd;
        out += m_lines[i].raw;
    }
    if (!m_lines.isEmpty() && m_finalLineEnd)
        out += m_lineEnd;
    return out;
}

// Sorts a line into section, key or other. Blank lines, comments and whatever fits neither form
// stay Other and survive through raw alone.
IniFile::Line IniFile::parseLine(const QString& raw)
{
    Line line;
    line.raw = raw;
    const QString trimmed = raw.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(u';') || trimmed.startsWith(u'#'))
        return line;
    if (trimmed.startsWith(u'[')) {
        const qsizetype close = trimmed.indexOf(u']');
        // The first ']' ends the name and anything after it stays in raw only. A line that opens a
        // bracket without closing it is Other, even if it contains '='.
        if (close > 0) {
            line.kind = Line::Kind::Section;
            line.name = trimmed.mid(1, close - 1).trimmed();
        }
        return line;
    }
    // Only the first '=' separates, so "a=b=c" is key "a" with value "b=c". A line with nothing
    // but spaces before '=' is not a key.
    const qsizetype eq = raw.indexOf(u'=');
    if (eq > 0) {
        const QString key = raw.left(eq).trimmed();
        if (!key.isEmpty()) {
            line.kind = Line::Kind::Key;
            line.name = key;
            line.value = raw.mid(eq + 1).trimmed();
        }
    }
    return line;
}

int IniFile::findSection(const QString& section) const
{
    const QString name = section.trimmed();
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].kind == Line::Kind::Section && sameName(m_lines[i].name, name))
            return int(i);
    }
    return -1;
}

// Gives the index of the next header, or the line count for the last block, so the result can be
// used directly as the start of the next block.
int IniFile::blockEnd(int header) const
{
    int i = header + 1;
    while (i < m_lines.size() && m_lines[i].kind != Line::Kind::Section)
        ++i;
    return i;
}

int IniFile::findKey(const QString& section, const QString& key) const
{
    // A section written twice reads as one: the first occurrence of a key wins.
    const QString sectionName = section.trimmed();
    const QString keyName = key.trimmed();
    for (int i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].kind != Line::Kind::Section || !sameName(m_lines[i].name, sectionName))
            continue;
        const int end = blockEnd(i);
        for (int k = i + 1; k < end; ++k) {
            if (m_lines[k].kind == Line::Kind::Key && sameName(m_lines[k].name, keyName))
                return k;
        }
        // The loop's ++i then lands on the next header. With a header at 0 and end at 3, i becomes
        // 2 and the next turn looks at 3.
        i = end - 1;
    }
    return -1;
}

QStringList IniFile::sections() const
{
    QStringList names;
    for (const Line& line : m_lines) {
        if (line.kind != Line::Kind::Section)
            continue;
        // A section found in several places is listed once, in the spelling of its first header.
        const bool known = std::any_of(names.cbegin(), names.cend(),
                                       [&](const QString& n) { return sameName(n, line.name); });
        if (!known)
            names.append(line.name);
    }
    return names;
}

bool IniFile::hasSection(const QString& section) const
{
    return findSection(section) >= 0;
}

bool IniFile::hasKey(const QString& section, const QString& key) const
{
    return findKey(section, key) >= 0;
}

QList<QPair<QString, QString>> IniFile::sectionValues(const QString& section) const
{
    QList<QPair<QString, QString>> values;
    // Names seen so far, folded as sameName compares them: one look-up per key, so a section of
    // a hundred thousand keys reads in one pass.
    QSet<QString> seen;
    const QString sectionName = section.trimmed();
    for (int i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].kind != Line::Kind::Section || !sameName(m_lines[i].name, sectionName))
            continue;
        const int end = blockEnd(i);
        for (int k = i + 1; k < end; ++k) {
            const Line& line = m_lines[k];
            if (line.kind != Line::Kind::Key)
                continue;
            // Later copies of a key are passed over, also across separate blocks of the section,
            // which agrees with what findKey() returns.
            const QString folded = line.name.toCaseFolded();
            if (seen.contains(folded))
                continue;
            seen.insert(folded);
            values.append({line.name, line.value});
        }
        i = end - 1;
    }
    return values;
}

QStringList IniFile::keys(const QString& section) const
{
    QStringList names;
    for (const auto& pair : sectionValues(section))
        names.append(pair.first);
    return names;
}

QStringList IniFile::sectionLines(const QString& section) const
{
    QStringList lines;
    for (const auto& pair : sectionValues(section))
        lines.append(pair.first + u'=' + pair.second);
    return lines;
}

QString IniFile::value(const QString& section, const QString& key, const QString& fallback) const
{
    const int index = findKey(section, key);
    // The fallback is for a missing key only; a key with nothing after '=' gives an empty string.
    return index < 0 ? fallback : m_lines[index].value;
}

int IniFile::intValue(const QString& section, const QString& key, int fallback) const
{
    const int index = findKey(section, key);
    if (index < 0)
        return fallback;
    const QString text = m_lines[index].value;
    bool ok = false;
    // Decimal is tried first, then hexadecimal after 0x or $: "0x1F" and "$1F" both give 31. A
    // number too large for int fails to convert and gives the fallback.
    int number = text.toInt(&ok, 10);
    if (!ok && (text.startsWith(u"0x") || text.startsWith(u"0X")))
        number = text.mid(2).toInt(&ok, 16);
    else if (!ok && text.startsWith(u'$'))
        number = text.mid(1).toInt(&ok, 16);
    return ok ? number : fallback;
}

double IniFile::doubleValue(const QString& section, const QString& key, double fallback) const
{
    const int index = findKey(section, key);
    if (index < 0)
        return fallback;
    QString text = m_lines[index].value;
    // A decimal comma is accepted, so "1,5" reads as 1.5. Text with two separators, such as
    // "1,234.5", does not convert and gives the fallback.
    text.replace(u',', u'.');
    bool ok = false;
    const double number = text.toDouble(&ok);
    return ok ? number : fallback;
}

bool IniFile::boolValue(const QString& section, const QString& key, bool fallback) const
{
    const int index = findKey(section, key);
    if (index < 0)
        return fallback;
    const QString text = m_lines[index].value;
    if (sameName(text, QStringLiteral("true")))
        return true;
    if (sameName(text, QStringLiteral("false")))
        return false;
    // Any number, in any form intValue accepts, other than 0 is true.
    const int missing = std::numeric_limits<int>::min();
    // The smallest int serves as the mark for "no number", so one call covers both a missing key
    // and text such as "yes". "$0" gives false and "-1" gives true.
    const int number = intValue(section, key, missing);
    return number == missing ? fallback : number != 0;
}

bool IniFile::isValidKey(const QString& key)
{
    const QString name = key.trimmed();
    // An '=' would move the split between name and value, and a leading '[', ';' or '#' would make
    // parseLine() read the line as a header or a comment.
    return !name.isEmpty() && !hasControlCharacter(key) && !name.contains(u'=') &&
           !name.startsWith(u'[') && !name.startsWith(u';') && !name.startsWith(u'#');
}

bool IniFile::isValidValue(const QString& value)
{
    return !hasControlCharacter(value);
}

// Puts a blank line before the header unless the document is empty or already ends with one. The
// header is the last line afterwards, and callers rely on that to find its index.
void IniFile::appendSection(const QString& section)
{
    if (!m_lines.isEmpty() && !m_lines.last().raw.trimmed().isEmpty())
        m_lines.append(parseLine(QString()));
    m_lines.append(parseLine(u'[' + section.trimmed() + u']'));
}

bool IniFile::setValue(const QString& section, const QString& key, const QString& value)
{
    const QString sectionName = section.trimmed();
    // All checks come before the first change, so a refusal leaves the document alone. A ']' in
    // the section name would end the header early: "[a]b]" reads back as "a".
    if (!isValidKey(key) || !isValidValue(value) || sectionName.isEmpty() ||
        hasControlCharacter(section) || sectionName.contains(u']'))
        return false;
    const int index = findKey(section, key);
    if (index >= 0) {
        Line& line = m_lines[index];
        // Writing the value already there leaves both the line and the modified flag untouched.
        if (line.value == value.trimmed())
            return true;
        // Keep the key as spelled in the file; only the value changes.
        line.raw = line.raw.left(line.raw.indexOf(u'=') + 1) + value;
        // Trimmed as parseLine() would do it, so the stored value equals what a reload gives,
        // while raw keeps the spaces passed in.
        line.value = value.trimmed();
        m_modified = true;
        return true;
    }
    // The key was found in no block of the section, so it goes into the first one.
    int header = findSection(sectionName);
    if (header < 0) {
        appendSection(sectionName);
        header = int(m_lines.size()) - 1;
    }
    // New keys go after the last key of the section, so that comments introducing the next
    // section stay with it.
    int insertAt = header + 1;
    // With the header at 0, keys at 1 and 2, a blank line at 3, a comment at 4 and the next header
    // at 5, the new key is inserted at 3. A section without keys gets it right below the header.
    const int end = blockEnd(header);
    for (int k = header + 1; k < end; ++k) {
        if (m_lines[k].kind == Line::Kind::Key)
            insertAt = k + 1;
    }
    m_lines.insert(insertAt, parseLine(key.trimmed() + u'=' + value));
    m_modified = true;
    return true;
}

bool IniFile::setValue(const QString& section, const QString& key, int value)
{
    return setValue(section, key, QString::number(value));
}

bool IniFile::removeKey(const QString& section, const QString& key)
{
    bool removed = false;
    // Every copy of the key has to go, or the next one would become the visible value. The search
    // starts afresh each time because removing a line shifts the indexes after it.
    for (int index = findKey(section, key); index >= 0; index = findKey(section, key)) {
        m_lines.removeAt(index);
        removed = true;
    }
    m_modified = m_modified || removed;
    return removed;
}

bool IniFile::eraseSection(const QString& section)
{
    bool erased = false;
    // Repeats until no block of that name is left, since a section may occur in several places.
    for (int header = findSection(section); header >= 0; header = findSection(section)) {
        const int end = blockEnd(header);
        m_lines.remove(header, end - header);
        // The blank line that separated the last section from the one before goes with it, so
        // that erasing and writing a section again does not grow the file.
        if (header == m_lines.size()) {
            while (!m_lines.isEmpty() && m_lines.last().kind == Line::Kind::Other &&
                   m_lines.last().raw.trimmed().isEmpty())
                m_lines.removeLast();
        }
        erased = true;
    }
    m_modified = m_modified || erased;
    return erased;
}

bool IniFile::replaceSection(const QString& section, const QList<QPair<QString, QString>>& values)
{
    const QString sectionName = section.trimmed();
    if (sectionName.isEmpty() || hasControlCharacter(section) || sectionName.contains(u']'))
        return false;
    // Every pair is checked before anything is touched, so one bad entry cannot leave the section
    // half replaced.
    for (const auto& [key, value] : values) {
        if (!isValidKey(key) || !isValidValue(value))
            return false;
    }
    int header = findSection(sectionName);
    if (header < 0) {
        appendSection(sectionName);
        header = int(m_lines.size()) - 1;
    }
    // Later copies of the section go; the first keeps its place and its other lines.
    for (int other = blockEnd(header); other < m_lines.size();) {
        // Here other always stands on a header. After a removal the following header slides into
        // the same index, so other moves on only when the block is kept.
        const int next = blockEnd(other);
        if (sameName(m_lines[other].name, sectionName))
            m_lines.remove(other, next - other);
        else
            other = next;
    }
    const int end = blockEnd(header);
    int insertAt = header + 1;
    for (int k = header + 1; k < end; ++k) {
        if (m_lines[k].kind == Line::Kind::Key)
            insertAt = k + 1;
    }
    // Goes backwards so that a removal does not shift lines still to be visited. With keys at 1
    // and 3, a comment at 2 and a blank line at 4, insertAt falls from 4 to 2: the new keys land
    // after the comment and before the blank line.
    for (int k = end - 1; k > header; --k) {
        if (m_lines[k].kind != Line::Kind::Key)
            continue;
        m_lines.removeAt(k);
        if (k < insertAt)
            --insertAt;
    }
    // Advancing insertAt keeps the given order. An empty list leaves the header with its comments
    // and blank lines.
    for (const auto& [key, value] : values)
        m_lines.insert(insertAt++, parseLine(key.trimmed() + u'=' + value));
    m_modified = true;
    return true;
}

} // namespace vorta::settings
