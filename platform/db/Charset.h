#pragma once

#include <QByteArray>
#include <QString>

namespace vorta::text {
class SingleByteCodePage;
}

namespace vorta::db {

// Conversion between a Firebird character set's bytes and QString. Single-byte sets go through
// a table (exact round trip), UTF8 and UNICODE_FSS through Qt's UTF-8 codec; NONE, OCTETS and
// the Latin sets map bytes to the first 256 code points so that no byte is lost.
class Charset
{
public:
    enum class Kind { Latin1, Utf8, Table };

    // The character set named as in lc_ctype or RDB$CHARACTER_SETS ("WIN1251", "UTF8", ...);
    // an unknown or empty name gives NONE.
    static Charset forName(const QString& name);
    // The character set with Firebird's id (the low byte of a column's sub-type).
    static Charset forId(int id);
    static bool isKnown(const QString& name);

    QString name() const { return QString::fromLatin1(m_name); }
    // Firebird's id of the set, 0 for NONE.
    int id() const { return m_id; }
    // Largest number of bytes one character may take.
    int maxBytesPerChar() const { return m_kind == Kind::Utf8 ? 4 : 1; }
    bool isBinary() const { return m_id == 1; }

    QString decode(const char* data, qsizetype size) const;
    QString decode(const QByteArray& bytes) const
    {
        return decode(bytes.constData(), bytes.size());
    }
    // Decodes into `out`, which has room for `size` characters (no set here makes more
    // characters than bytes); the number written.
    qsizetype decodeInto(const char* data, qsizetype size, char16_t* out) const;
    // Encodes the text; characters the set cannot hold make ok false (and become '?').
    QByteArray encode(const QString& text, bool* ok = nullptr) const;

private:
    Charset(const char* name, int id, Kind kind, const text::SingleByteCodePage* page);

    const char* m_name = "NONE"; // static text: copies stay cheap
    int m_id = 0;
    Kind m_kind = Kind::Latin1;
    const text::SingleByteCodePage* m_page = nullptr; // the table of a single-byte set
};

} // namespace vorta::db
