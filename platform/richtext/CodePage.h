#pragma once

#include <QChar>
#include <QString>

namespace vorta::text {
class SingleByteCodePage;
}

namespace vorta::richtext {

// Single-byte Windows code pages that rich text files use for their 8-bit text: 1251
// (Cyrillic) and 1252 (Western); any other page is read as 1252.
class CodePage
{
public:
    explicit CodePage(int number = 1252);

    int number() const { return number_; }
    QChar decode(unsigned char byte) const;
    // The byte for a character, or -1 when the page cannot express it.
    int encode(QChar ch) const;

    // The code page of a font character set number (0 Western, 204 Cyrillic, ...), or 0
    // when the character set gives none (1 "default", 2 symbol).
    static int fromCharset(int charset);

private:
    int number_;
    const text::SingleByteCodePage* page_; // the table of the page
};

} // namespace vorta::richtext
