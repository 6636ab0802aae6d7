#include "settings/TextCodec.h"

#include <QHash>
#include <QStringDecoder>

namespace vorta::settings {

namespace {

// Code points of bytes 0x80..0xFF in code page 1251; 0x98, unassigned, maps to U+0098 as Windows
// does so that every byte survives a round trip.
constexpr char16_t kCp1251High[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039,
    0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408,
    0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB,
    0x0458, 0x0405, 0x0455, 0x0457, 0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423,
    0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B,
    0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F};

const QHash<char16_t, char>& reverseTable()
{
    static const QHash<char16_t, char> table = [] {
        QHash<char16_t, char> t;
        for (int i = 0; i < 128; ++i) {
            t.insert(kCp1251High[i], char(0x80 + i));
        }
        return t;
    }();
    return table;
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
    QString text;
    text.reserve(bytes.size());
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        text.append(b < 0x80 ? QChar(char16_t(b)) : QChar(kCp1251High[b - 0x80]));
    }
    return text;
}

QByteArray TextCodec::toCp1251(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    const auto& table = reverseTable();
    for (QChar ch : text) {
        if (ch.unicode() < 0x80)
            bytes.append(char(ch.unicode()));
        else
            bytes.append(table.value(ch.unicode(), '?'));
    }
    return bytes;
}

QByteArray TextCodec::encode(const QString& text, Encoding encoding)
{
    return encoding == Encoding::Utf8 ? text.toUtf8() : toCp1251(text);
}

} // namespace vorta::settings
