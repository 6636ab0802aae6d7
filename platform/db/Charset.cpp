/*
 * Converts between database bytes and QString by finding a character set in one fixed table and
 * copying its entry into a small Charset value. The kind in that value then picks the path in
 * decode, decodeInto and encode. Lookups do not fail: an unknown name or id ends up as NONE.
 */
#include "platform/db/Charset.h"

#include "platform/text/SingleByteCodePage.h"

#include <algorithm>
#include <array>

namespace vorta::db {

namespace {

struct Entry
{
    const char* name;
    int id;
    Charset::Kind kind;
    const text::SingleByteCodePage& (*page)(); // the table of a single-byte set
};

// The sets this client can convert; the ids are Firebird's RDB$CHARACTER_SET_ID values.
const std::array<Entry, 11> kSets{{
    {"NONE", 0, Charset::Kind::Latin1, nullptr},
    {"OCTETS", 1, Charset::Kind::Latin1, nullptr},
    {"ASCII", 2, Charset::Kind::Latin1, nullptr},
    {"UNICODE_FSS", 3, Charset::Kind::Utf8, nullptr},
    {"UTF8", 4, Charset::Kind::Utf8, nullptr},
    {"DOS866", 48, Charset::Kind::Table, &text::SingleByteCodePage::dos866},
    {"ISO8859_1", 21, Charset::Kind::Latin1, nullptr},
    {"WIN1251", 52, Charset::Kind::Table, &text::SingleByteCodePage::win1251},
    {"WIN1252", 53, Charset::Kind::Table, &text::SingleByteCodePage::win1252},
    {"KOI8R", 63, Charset::Kind::Table, &text::SingleByteCodePage::koi8r},
    {"UTF-8", 4, Charset::Kind::Utf8, nullptr},
}};

const Entry* findByName(const QString& name)
{
    const QString upper = name.trimmed().toUpper();
    for (const Entry& e : kSets) {
        if (upper == QLatin1String(e.name))
            return &e;
    }
    return nullptr;
}

// Only the Kind::Table entries have a page function, so m_page is non-null exactly where the
// conversions dereference it.
const text::SingleByteCodePage* pageOf(const Entry& e)
{
    return e.page ? &e.page() : nullptr;
}

} // namespace

Charset::Charset(const char* name, int id, Kind kind, const text::SingleByteCodePage* page)
    : m_name(name), m_id(id), m_kind(kind), m_page(page)
{
}

bool Charset::isKnown(const QString& name)
{
    return findByName(name) != nullptr;
}

Charset Charset::forName(const QString& name)
{
    const Entry* e = findByName(name);
    if (!e)
        e = &kSets[0];
    // "UTF-8" is an alias; the server knows the set as UTF8.
    return Charset(e->id == 4 ? "UTF8" : e->name, e->id, e->kind, pageOf(*e));
}

Charset Charset::forId(int id)
{
    // The first match wins: id 4 is listed as UTF8 before its alias UTF-8, so the name is the one
    // the server knows.
    for (const Entry& e : kSets) {
        if (e.id == id)
            return Charset(e.name, e.id, e.kind, pageOf(e));
    }
    return forName(QString());
}

QString Charset::decode(const char* data, qsizetype size) const
{
    switch (m_kind) {
    case Kind::Utf8:
        return QString::fromUtf8(data, size);
    case Kind::Latin1:
        return QString::fromLatin1(data, size);
    case Kind::Table:
        break;
    }
    return m_page->decode(data, size);
}

qsizetype Charset::decodeInto(const char* data, qsizetype size, char16_t* out) const
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    switch (m_kind) {
    case Kind::Latin1:
        for (qsizetype i = 0; i < size; ++i)
            out[i] = bytes[i];
        return size;
    case Kind::Table:
        // Bytes below 0x80 skip the table: 0x41 is written as is, while 0xC0 goes through
        // toUnicode.
        for (qsizetype i = 0; i < size; ++i)
            out[i] = bytes[i] < 0x80 ? char16_t(bytes[i]) : m_page->toUnicode(bytes[i]);
        return size;
    case Kind::Utf8:
        break;
    }
    // The UTF-16 length is known only after decoding, so the text goes through a temporary. The
    // count can be below size: the two bytes D0 90 give one char16_t.
    const QString text = QString::fromUtf8(data, size);
    std::copy(text.utf16(), text.utf16() + text.size(), out);
    return text.size();
}

QByteArray Charset::encode(const QString& text, bool* ok) const
{
    if (ok)
        *ok = true;
    switch (m_kind) {
    case Kind::Utf8:
        return text.toUtf8();
    case Kind::Latin1:
        // toLatin1 does not report what it replaced, so code units above 0xFF are looked for here;
        // U+0416 clears ok if the caller passed one.
        for (QChar c : text) {
            if (c.unicode() > 0xFF && ok)
                *ok = false;
        }
        return text.toLatin1();
    case Kind::Table:
        break;
    }
    return m_page->encode(text, ok);
}

} // namespace vorta::db
