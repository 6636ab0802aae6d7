/*
 * Maps bytes to characters and back through a shared single-byte table chosen once by page number,
 * and translates font character sets to page numbers.
 */
#include "platform/richtext/CodePage.h"

#include "platform/text/SingleByteCodePage.h"

namespace vorta::richtext {

CodePage::CodePage(int number)
    : number_(number == 1251 ? 1251 : 1252),
      page_(number == 1251 ? &text::SingleByteCodePage::win1251()
                           : &text::SingleByteCodePage::win1252())
{
}

QChar CodePage::decode(unsigned char byte) const
{
    return QChar(page_->toUnicode(byte));
}

int CodePage::encode(QChar ch) const
{
    return page_->fromUnicode(ch.unicode());
}

// The result may be a page such as 1250, which the constructor turns into 1252. Zero means no page
// is known, so the caller can fall back to another source.
int CodePage::fromCharset(int charset)
{
    switch (charset) {
    case 0:
        return 1252;
    case 204:
        return 1251;
    case 238:
        return 1250;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 186:
        return 1257;
    default:
        return 0;
    }
}

} // namespace vorta::richtext
