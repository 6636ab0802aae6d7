/*
 * String functions for the database, working on bytes rather than characters and classifying
 * letters by ASCII alone, whatever the locale. Offsets start at 0. Most entry points measure the
 * input, bring the caller's positions and counts into range with ClipStart and ClipCount, and pass
 * a slice or a newly built string to ReturnString; the search functions return an index instead,
 * with -1 for no match. The inputs are not modified.
 */
#include "udf/StrFncs.h"

#include <climits>
#include <cstring>
#include <string>

#include "udf/Common.h"

namespace {

using Size = std::size_t;

// A start position as a byte offset within s of length L: below 0 is 0, beyond the end is L.
Size ClipStart(int start, Size length)
{
    // The sign is tested before the cast, because a negative int would turn into a huge Size.
    if (start <= 0)
        return 0;
    return static_cast<Size>(start) > length ? length : static_cast<Size>(start);
}

// A count of bytes that may be taken from what is left: below 0 is none.
Size ClipCount(int count, Size left)
{
    if (count <= 0)
        return 0;
    return static_cast<Size>(count) > left ? left : static_cast<Size>(count);
}

bool IsLetter(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsWrapSpace(unsigned char c)
{
    return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

// The bytes of the first word at or after `from`: its offset and length (0 when there is none).
void NextWord(const char* s, Size length, Size from, Size& begin, Size& size)
{
    // With no word left, begin ends up at length and size at 0, so s + begin still points at the
    // terminator.
    Size i = from;
    while (i < length && !StrFncs::IsWordChar(static_cast<unsigned char>(s[i])))
        ++i;
    begin = i;
    while (i < length && StrFncs::IsWordChar(static_cast<unsigned char>(s[i])))
        ++i;
    size = i - begin;
}

// Adds whole copies of pad only, so the result can be shorter than width: "7" padded with "ab" to
// 4 gets (4 - 1) / 2 = 1 copy and becomes "ab7". A string already at or over the width comes back
// uncut.
char* Pad(const char* s, const char* pad, int width, bool before)
{
    const Size length = std::strlen(s);
    const Size padLength = std::strlen(pad);
    if (width > StrFncs::MaxStringLength)
        width = StrFncs::MaxStringLength;
    // The order matters: width must be known to be positive before the cast, and greater than
    // length before the unsigned subtraction, which would otherwise wrap around.
    if (padLength == 0 || width <= 0 || length >= static_cast<Size>(width) ||
        static_cast<Size>(width) - length < padLength)
        return ReturnString(s, length);
    const Size copies = (static_cast<Size>(width) - length) / padLength;
    std::string result;
    result.reserve(length + copies * padLength);
    if (!before)
        result.append(s, length);
    for (Size i = 0; i < copies; ++i)
        result.append(pad, padLength);
    if (before)
        result.append(s, length);
    return ReturnString(result.data(), result.size());
}

} // namespace

namespace StrFncs {

bool IsWordChar(unsigned char c)
{
    // Underscores, apostrophes and bytes above 127 therefore end a word.
    return IsLetter(c) || (c >= '0' && c <= '9');
}

bool IsTrimSpace(unsigned char c)
{
    // Covers control characters as well as the space. The unsigned parameter keeps bytes above 127
    // from comparing as negative and being trimmed.
    return c <= 32;
}

} // namespace StrFncs

char* Character(int* code)
{
    return UdfGuard(EmptyResult(), [&] {
        // Only the low eight bits count: 321 gives 65, the letter 'A'.
        const char byte = static_cast<char>(static_cast<unsigned>(*code) & 0xFFu);
        // A zero byte would end a C string at once, so it is returned as the empty string.
        return ReturnString(&byte, byte == '\0' ? 0 : 1);
    });
}

char* CRLF()
{
    return UdfGuard(EmptyResult(), [] { return ReturnString("\r\n", 2); });
}

char* Left(char* s, int* n)
{
    return UdfGuard(EmptyResult(), [&] { return ReturnString(s, ClipCount(*n, std::strlen(s))); });
}

char* Right(char* s, int* n)
{
    return UdfGuard(EmptyResult(), [&] {
        const Size length = std::strlen(s);
        const Size count = ClipCount(*n, length);
        // The count is already limited to length, so the subtraction cannot wrap; a larger n
        // returns the whole string.
        return ReturnString(s + (length - count), count);
    });
}

char* Mid(char* s, int* start, int* n)
{
    return UdfGuard(EmptyResult(), [&] {
        const Size length = std::strlen(s);
        const Size from = ClipStart(*start, length);
        // from never exceeds length, so length - from is valid. "abcdef" with start 4 and n 10
        // gives "ef".
        return ReturnString(s + from, ClipCount(*n, length - from));
    });
}

char* lrTrim(char* s)
{
    return UdfGuard(EmptyResult(), [&] {
        Size end = std::strlen(s);
        Size begin = 0;
        while (begin < end && StrFncs::IsTrimSpace(static_cast<unsigned char>(s[begin])))
            ++begin;
        // Stopping at begin makes a string of blanks end up empty instead of running past its
        // start.
        while (end > begin && StrFncs::IsTrimSpace(static_cast<unsigned char>(s[end - 1])))
            --end;
        return ReturnString(s + begin, end - begin);
    });
}

char* lTrim(char* s)
{
    return UdfGuard(EmptyResult(), [&] {
        const char* p = s;
        while (*p != '\0' && StrFncs::IsTrimSpace(static_cast<unsigned char>(*p)))
            ++p;
        return ReturnString(p);
    });
}

char* rTrim(char* s)
{
    return UdfGuard(EmptyResult(), [&] {
        Size end = std::strlen(s);
        while (end > 0 && StrFncs::IsTrimSpace(static_cast<unsigned char>(s[end - 1])))
            --end;
        return ReturnString(s, end);
    });
}

int StringLength(char* s)
{
    const Size length = std::strlen(s);
    return length > static_cast<Size>(INT_MAX) ? INT_MAX : static_cast<int>(length);
}

char* PadLeft(char* s, char* pad, int* width)
{
    return UdfGuard(EmptyResult(), [&] { return Pad(s, pad, *width, true); });
}

char* PadRight(char* s, char* pad, int* width)
{
    return UdfGuard(EmptyResult(), [&] { return Pad(s, pad, *width, false); });
}

char* ProperCase(char* s)
{
    return UdfGuard(EmptyResult(), [&] {
        const Size length = std::strlen(s);
        std::string result(s, length);
        // Any byte that is neither a letter nor an apostrophe starts a new word, digits included:
        // "o'NEIL mc-donald 3rd" becomes "O'neil Mc-Donald 3Rd".
        bool atWordStart = true;
        for (char& ch : result) {
            const auto c = static_cast<unsigned char>(ch);
            if (IsLetter(c) && atWordStart) {
                // ASCII upper and lower case differ only in bit 0x20; the IsLetter test must come
                // first, as the bit means something else in other bytes.
                ch = static_cast<char>(c & ~0x20u);
                atWordStart = false;
            } else if (IsLetter(c)) {
                ch = static_cast<char>(c | 0x20u);
            } else if (c != '\'') {
                atWordStart = true;
            }
        }
        return ReturnString(result.data(), result.size());
    });
}

char* StripString(char* s, char* chars)
{
    return UdfGuard(EmptyResult(), [&] {
        // A lookup table indexed by byte value, so each string is scanned just once. The index
        // goes through unsigned char because a plain char may be negative.
        bool strip[256] = {};
        for (const char* p = chars; *p != '\0'; ++p)
            strip[static_cast<unsigned char>(*p)] = true;
        std::string result;
        result.reserve(std::strlen(s));
        for (const char* p = s; *p != '\0'; ++p)
            if (!strip[static_cast<unsigned char>(*p)])
                result.push_back(*p);
        return ReturnString(result.data(), result.size());
    });
}

int SubStr(char* needle, char* s)
{
    // strstr finds an empty needle at offset 0; here it counts as not found.
    if (*needle == '\0')
        return -1;
    const char* found = std::strstr(s, needle);
    return found == nullptr ? -1 : static_cast<int>(found - s);
}

char* FindWord(char* s, int* start)
{
    return UdfGuard(EmptyResult(), [&] {
        const Size length = std::strlen(s);
        Size begin = 0;
        Size size = 0;
        // A start inside a word gives the rest of that word: "one two" from 1 yields "ne".
        NextWord(s, length, ClipStart(*start, length), begin, size);
        return ReturnString(s + begin, size);
    });
}

int FindWordIndex(char* s, int* start)
{
    const Size length = std::strlen(s);
    // A start beyond the end is answered as it was given.
    if (*start > 0 && static_cast<Size>(*start) > length)
        return *start;
    // A start equal to the length skips the loop and gives -1.
    for (Size i = ClipStart(*start, length); i < length; ++i)
        if (StrFncs::IsWordChar(static_cast<unsigned char>(s[i])))
            return static_cast<int>(i);
    return -1;
}

char* FindNthWord(char* s, int* n)
{
    return UdfGuard(EmptyResult(), [&] {
        const Size length = std::strlen(s);
        if (length == 0 || *n <= 0)
            return ReturnString("");
        Size begin = 0;
        Size size = 0;
        Size position = 0;
        // Words are counted from 1, and each turn resumes where the previous word ended.
        for (int i = 0; i < *n && position < length; ++i) {
            NextWord(s, length, position, begin, size);
            position = begin + size;
        }
        return ReturnString(s + begin, size);
    });
}

// Returns one line per call, and the space it breaks at stays on that line: "one two three" from 0
// with width 6 gives "one ", four bytes, so the next line starts at 4.
char* LineWrap(char* s, int* start, int* width)
{
    return UdfGuard(EmptyResult(), [&] {
        const Size length = std::strlen(s);
        const Size from = ClipStart(*start, length);
        // Signed 64-bit, so that a negative width compares as less than the remaining length
        // instead of as a huge unsigned number.
        const long long w = *width;
        if (w >= static_cast<long long>(length - from))
            return ReturnString(s + from, length - from);
        if (w <= 0)
            return ReturnString("");
        // Walk back from the last byte that fits to the first wrap space after the start.
        for (Size i = from + static_cast<Size>(w) - 1; i > from; --i)
            if (IsWrapSpace(static_cast<unsigned char>(s[i])))
                return ReturnString(s + from, i - from + 1);
        // No space to break at, so the word is cut at the width. A space in the very first
        // position does not count, as the search stops before it.
        return ReturnString(s + from, static_cast<Size>(w));
    });
}
