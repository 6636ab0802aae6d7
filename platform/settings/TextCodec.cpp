#include "platform/settings/TextCodec.h"

#include <QStringDecoder>

#include "platform/text/SingleByteCodePage.h"

namespace vorta::settings {

namespace {

// Code page 1251 as Windows reads it: 0x98, unassigned, maps to U+0098 so that every byte
// survives a round trip.
constexpr auto kCp1251Unassigned = text::SingleByteCodePage::Unassigned::Control;

const text::SingleByteCodePage& cp1251()
{
    return text::SingleByteCodePage::win1251();
}

} // namespace

bool TextCodec::isValidUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString ignored = decoder.decode(bytes);
    return !decoder.hasError();
}

QString TextCodec::decode(const QByteArray& bytes, Encoding* used)
{
    if (isValidUtf8(bytes)) {
        if (used)
            *used = Encoding::Utf8;
        QByteArray body = bytes;
        if (body.startsWith("\xEF\xBB\xBF"))
            body.remove(0, 3);
        return QString::fromUtf8(body);
    }
    if (used)
        *used = Encoding::Cp1251;
    // Line by line: a text that an older program extended in code page 1251 after we wrote it
    // in UTF-8 keeps both parts readable.
    QString text;
    text.reserve(bytes.size());
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        end = end < 0 ? bytes.size() : end + 1;
        const QByteArray line = bytes.mid(start, end - start);
        text += isValidUtf8(line) ? QString::fromUtf8(line) : fromCp1251(line);
        start = end;
    }
    return text;
}

QString TextCodec::fromCp1251(const QByteArray& bytes)
{
    return cp1251().decode(bytes, kCp1251Unassigned);
}

QByteArray TextCodec::toCp1251(const QString& text)
{
    return cp1251().encode(text, nullptr, kCp1251Unassigned);
}

QByteArray TextCodec::encode(const QString& text, Encoding encoding)
{
    return encoding == Encoding::Utf8 ? text.toUtf8() : toCp1251(text);
}

} // namespace vorta::settings
