#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <memory>

namespace vorta::text {

// One single-byte code page: bytes below 0x80 are ASCII, the upper half goes through a table.
// The pages are built once and shared; a page is cheap to read from any thread.
class SingleByteCodePage
{
public:
    // How a byte that the page leaves unassigned (0x98 in 1251) reads and writes.
    enum class Unassigned {
        Replacement, // reads as U+FFFD; no character writes to it
        Control,     // reads as the C1 control of the same value and writes back, as Windows does
    };

    static const SingleByteCodePage& win1251();
    static const SingleByteCodePage& win1252();
    static const SingleByteCodePage& koi8r();
    static const SingleByteCodePage& dos866();

    char16_t toUnicode(unsigned char byte, Unassigned unassigned = Unassigned::Replacement) const;
    // The byte of a code point, or -1 when the page has none.
    int fromUnicode(char16_t code, Unassigned unassigned = Unassigned::Replacement) const;

    QString decode(const char* data, qsizetype size,
                   Unassigned unassigned = Unassigned::Replacement) const;
    QString decode(const QByteArray& bytes, Unassigned unassigned = Unassigned::Replacement) const
    {
        return decode(bytes.constData(), bytes.size(), unassigned);
    }
    // Characters the page cannot hold become '?' and make ok false.
    QByteArray encode(const QString& text, bool* ok = nullptr,
                      Unassigned unassigned = Unassigned::Replacement) const;

    SingleByteCodePage(const SingleByteCodePage&) = delete;
    SingleByteCodePage& operator=(const SingleByteCodePage&) = delete;

private:
    explicit SingleByteCodePage(const char16_t* upper);

    const char16_t* m_upper; // the code points of bytes 0x80..0xFF, U+FFFD where unassigned
    // The byte of every code point the upper half holds (0: none), for encoding at table speed.
    std::unique_ptr<std::array<unsigned char, 65536>> m_reverse;
};

} // namespace vorta::text
