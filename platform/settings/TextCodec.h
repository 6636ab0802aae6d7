#pragma once

#include <QByteArray>
#include <QString>

namespace vorta::settings {

// Decodes settings text: UTF-8 when the bytes are valid UTF-8, otherwise Windows code page 1251,
// the encoding of files written by older installations (line by line, so that a text holding
// lines of both reads whole).
class TextCodec
{
public:
    enum class Encoding { Utf8, Cp1251 };

    // True when the bytes form valid UTF-8 (an empty array is valid).
    static bool isValidUtf8(const QByteArray& bytes);
    // Decodes and reports which encoding was used; a UTF-8 byte-order mark is skipped.
    static QString decode(const QByteArray& bytes, Encoding* used = nullptr);
    static QString fromCp1251(const QByteArray& bytes);
    // Characters with no place in code page 1251 become '?'.
    static QByteArray toCp1251(const QString& text);
    static QByteArray encode(const QString& text, Encoding encoding);
};

} // namespace vorta::settings
