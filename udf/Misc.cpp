/*
 * Formats personal names with a small format language and computes sound-alike keys.
 * TNameFormatter::Run reads the format byte by byte as a state machine: literal text goes straight
 * to the result, while a group "\prefix\suffix\code" is collected and handed to ApplyCode, which
 * adds a name part or sets an option. Finish applies the options once the whole format has been
 * read. Validation runs the same machine with empty parts, so both entry points accept exactly the
 * same formats.
 */
#include "udf/Misc.h"

#include <algorithm>
#include <cstdio>

#include "udf/Common.h"
#include "udf/StrFncs.h"

namespace {

bool IsAsciiLetter(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char AsciiUpper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// The sound-alike code of a byte, or '\0' for bytes that carry none.
char SoundCode(unsigned char c)
{
    switch (AsciiUpper(static_cast<char>(c))) {
    case 'B':
    case 'F':
    case 'P':
    case 'V':
        return '1';
    case 'C':
    case 'G':
    case 'J':
    case 'K':
    case 'Q':
    case 'S':
    case 'X':
    case 'Z':
        return '2';
    case 'D':
    case 'T':
        return '3';
    case 'L':
        return '4';
    case 'M':
    case 'N':
        return '5';
    case 'R':
        return '6';
    default:
        return '\0';
    }
}

} // namespace

bool TNameFormatter::Run(const char* format, const TNameParts& parts)
{
    // A full reset lets one formatter run several formats. FPosition and FState are left as they
    // stand on failure, because ErrorText reports them.
    FResult.clear();
    FPrefix.clear();
    FSuffix.clear();
    FPosition = 0;
    FState = 1;
    FUpper = false;
    FFilter = '\0';
    for (const char* p = format; *p != '\0'; ++p) {
        const char c = *p;
        // Counted before the byte is handled, so positions start at 1.
        ++FPosition;
        switch (FState) {
        case 1:
            if (c == '\\')
                FState = 2;
            else if (c == '@')
                FState = 5;
            else
                FResult += c;
            break;
        case 2:
            if (c == '\\')
                FState = 3;
            else if (c == '@')
                FState = 6;
            else
                FPrefix += c;
            break;
        case 3:
            if (c == '\\')
                FState = 4;
            else if (c == '@')
                FState = 7;
            else
                FSuffix += c;
            break;
        case 4:
            // Returns with FState still 4 and FPosition on the rejected code.
            if (!ApplyCode(c, parts))
                return false;
            FPrefix.clear();
            FSuffix.clear();
            FState = 1;
            break;
        case 5:
            FResult += c;
            FState = 1;
            break;
        case 6:
            FPrefix += c;
            FState = 2;
            break;
        case 7:
            FSuffix += c;
            FState = 3;
            break;
        }
    }
    // The format ended inside a group or right after '@'. For example, "\a" stops at position 2 in
    // state 2.
    if (FState != 1)
        return false;
    Finish();
    return true;
}

bool TNameFormatter::ApplyCode(char code, const TNameParts& parts)
{
    const char* part = nullptr;
    switch (code) {
    case 'P':
        part = parts.Prefix;
        break;
    case 'F':
        part = parts.First;
        break;
    case 'M':
        part = parts.Middle;
        break;
    case 'L':
        part = parts.Last;
        break;
    case 'S':
        part = parts.Suffix;
        break;
    case 'U':
        // Only sets a flag; Run then discards the group's prefix and suffix, so text there never
        // shows.
        FUpper = true;
        return true;
    case 'A':
    case '9':
        // A format keeps either the letters or the letters and digits, not both.
        if (FFilter != '\0')
            return false;
        FFilter = code;
        return true;
    default:
        return false;
    }
    // The prefix and suffix appear only together with a part that has text, which keeps stray
    // separators out when a part is absent.
    if (part != nullptr && *part != '\0')
        FResult += FPrefix + part + FSuffix;
    return true;
}

void TNameFormatter::Finish()
{
    // Works on the finished result, so literals and separators are filtered as well, wherever the
    // code stood in the format. "O'Neil 3" becomes "ONeil" with 'A' and "ONeil3" with '9'.
    if (FFilter != '\0') {
        const bool digits = FFilter == '9';
        FResult.erase(std::remove_if(FResult.begin(), FResult.end(),
                                     [digits](char ch) {
                                         const auto c = static_cast<unsigned char>(ch);
                                         return !(IsAsciiLetter(c) ||
                                                  (digits && c >= '0' && c <= '9'));
                                     }),
                      FResult.end());
    }
    if (FUpper)
        std::transform(FResult.begin(), FResult.end(), FResult.begin(), AsciiUpper);
}

std::string TNameFormatter::ErrorText() const
{
    char text[64];
    const int length =
        std::snprintf(text, sizeof text, "Position: %d, CurrentState: %d", FPosition, FState);
    return std::string(text, static_cast<std::size_t>(length));
}

char* GenerateFormattedName(char* format, char* prefix, char* first, char* middle, char* last,
                            char* suffix)
{
    return UdfGuard(EmptyResult(), [&] {
        TNameFormatter formatter;
        // The error text is returned in place of the name; callers that must tell them apart can
        // check the format with ValidateNameFormat first.
        if (!formatter.Run(format, {prefix, first, middle, last, suffix})) {
            const std::string error = formatter.ErrorText();
            return ReturnString(error.data(), error.size());
        }
        return ReturnString(formatter.Result().data(), formatter.Result().size());
    });
}

int ValidateNameFormat(char* format)
{
    return UdfGuard(0, [&] {
        TNameFormatter formatter;
        return formatter.Run(format, {}) ? 1 : 0;
    });
}

char* GenerateSndxIndex(char* name)
{
    return UdfGuard(EmptyResult(), [&] {
        // The key is the first byte in upper case and four digits, filled up with '0'. An empty
        // name gives " 0000".
        char key[6] = {' ', '0', '0', '0', '0', '\0'};
        if (*name == '\0')
            return ReturnString(key, 5);
        key[0] = AsciiUpper(name[0]);
        int placed = 1;
        for (const char* p = name + 1; *p != '\0' && placed < 5; ++p) {
            const char code = SoundCode(static_cast<unsigned char>(*p));
            // Compares with the last code placed, not with the previous letter, so vowels in
            // between do not separate equal codes: "Banana" gives "B5000". The first letter is
            // stored as itself, so its own code does not suppress the next one: "Pfister" gives
            // "P1236".
            if (code != '\0' && code != key[placed - 1])
                key[placed++] = code;
        }
        return ReturnString(key, 5);
    });
}

int ValidateRegularExpression()
{
    return 1;
}

int ValidateStringInRE()
{
    return 1;
}
