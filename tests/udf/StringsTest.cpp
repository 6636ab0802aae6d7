/*
 * Calls the string functions directly, without a server, and compares their results with tables of
 * cases. Strings go in as writable, zero-terminated buffers held by Arg, and numbers as pointers
 * to int, so each loop copies its numbers from the constant table into local variables. The tables
 * lean on the edges: empty strings, negative counts, starts past the end, and INT_MIN and INT_MAX,
 * where careless arithmetic on the arguments would overflow.
 */
#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "udf/StrFncs.h"

namespace {

// Arguments live in writable buffers, as the server passes them.
struct Arg
{
    // The terminator is stored as part of the text, so text.size() is one more than the string's
    // length. Code that compares text as a whole must allow for it.
    explicit Arg(std::string s) : text(std::move(s)) { text.push_back('\0'); }
    // The pointer holds as long as the Arg lives and its text is not resized.
    char* get() { return text.data(); }
    std::string text;
};

// One byte per letter, each above 127, so the length is 6 and none of the bytes is an ASCII
// letter.
const std::string Cyrillic = "\xcf\xf0\xe8\xe2\xe5\xf2"; // "Привет" in WIN1251

// One string with up to two numbers, shared by several tests; where the function takes a single
// number, b is 0 and goes unread.
struct CutCase
{
    const char* s;
    int a;
    int b;
    const char* expected;
};

// A negative count gives an empty string, and one beyond the length gives the whole string.
TEST(Strings, LeftRightClipTheirCounts)
{
    const CutCase left[] = {
        {"abc", 5, 0, "abc"},    {"abc", -1, 0, ""}, {"abc", 0, 0, ""},
        {"abc", 2, 0, "ab"},     {"", 3, 0, ""},     {"abc", INT_MAX, 0, "abc"},
        {"abc", INT_MIN, 0, ""},
    };
    for (const CutCase& c : left) {
        Arg s(c.s);
        int n = c.a;
        EXPECT_STREQ(Left(s.get(), &n), c.expected) << c.s << " " << c.a;
    }
    const CutCase right[] = {
        {"abc", 0, 0, ""},  {"abc", 10, 0, "abc"}, {"abc", 1, 0, "c"},
        {"abc", -5, 0, ""}, {"", 1, 0, ""},        {"abc", INT_MAX, 0, "abc"},
    };
    for (const CutCase& c : right) {
        Arg s(c.s);
        int n = c.a;
        EXPECT_STREQ(Right(s.get(), &n), c.expected) << c.s << " " << c.a;
    }
}

// A negative start is taken as 0 and the count stays whole: start -4 with count 2 gives "ab", not
// an empty string. With INT_MAX for both, start plus count does not fit an int, yet the result
// must be empty.
TEST(Strings, MidTakesAZeroBasedStart)
{
    const CutCase cases[] = {
        {"abcdef", 2, 3, "cde"},
        {"abcdef", -4, 2, "ab"},
        {"abcdef", 4, 10, "ef"},
        {"abcdef", 6, 1, ""},
        {"abcdef", 100, 1, ""},
        {"abcdef", 0, -1, ""},
        {"abcdef", INT_MAX, INT_MAX, ""},
        {"abcdef", INT_MIN, INT_MAX, "abcdef"},
        {"", 0, 5, ""},
    };
    for (const CutCase& c : cases) {
        Arg s(c.s);
        int start = c.a;
        int n = c.b;
        EXPECT_STREQ(Mid(s.get(), &start, &n), c.expected) << c.s << " " << c.a << " " << c.b;
    }
}

// Control characters go along with spaces, but at the ends alone. Byte 160 is negative where char
// is signed, so a signed comparison with 32 would wrongly trim it.
TEST(Strings, TrimsRemoveEveryByteUpTo32)
{
    const struct
    {
        const char* s;
        const char* both;
        const char* leading;
        const char* trailing;
    } cases[] = {
        {"  ab c  ", "ab c", "ab c  ", "  ab c"},
        {"\t\r\n\x01x\x1f ", "x", "x\x1f ", "\t\r\n\x01x"},
        {"   ", "", "", ""},
        {"", "", "", ""},
        {"\xa0x\xa0", "\xa0x\xa0", "\xa0x\xa0", "\xa0x\xa0"}, // 160 is no whitespace here
    };
    for (const auto& c : cases) {
        Arg s(c.s);
        EXPECT_STREQ(lrTrim(s.get()), c.both) << c.s;
        EXPECT_STREQ(lTrim(s.get()), c.leading) << c.s;
        EXPECT_STREQ(rTrim(s.get()), c.trailing) << c.s;
    }
}

// The low byte of the code decides: 321 - 256 and -191 + 256 are both 65, an A. For 0, 256 and
// INT_MIN that byte is 0, which ends the string at once and so gives an empty one.
TEST(Strings, CharacterCrlfAndLength)
{
    const struct
    {
        int code;
        const char* expected;
    } cases[] = {{65, "A"},   {321, "A"},    {0, ""},      {256, ""},
                 {-191, "A"}, {255, "\xff"}, {INT_MIN, ""}};
    for (const auto& c : cases) {
        int code = c.code;
        EXPECT_STREQ(Character(&code), c.expected) << c.code;
    }
    EXPECT_STREQ(CRLF(), "\r\n");
    Arg cyr(Cyrillic);
    EXPECT_EQ(StringLength(cyr.get()), 6);
    Arg empty("");
    EXPECT_EQ(StringLength(empty.get()), 0);
}

// The padding is never cut to fit. "7" padded with "ab" to 4 has room for 3 bytes, so one copy
// goes in and the result is 3 long; a width of 5 takes two copies. An empty pad, or a width not
// above the length, leaves the string as it is.
TEST(Strings, PadAddsWholeCopiesOnly)
{
    const struct
    {
        const char* s;
        const char* pad;
        int width;
        const char* left;
        const char* right;
    } cases[] = {
        {"5", "0", 3, "005", "500"},   {"5", "", 3, "5", "5"},
        {"7", "ab", 4, "ab7", "7ab"},  {"7", "ab", 5, "abab7", "7abab"},
        {"abc", "x", 3, "abc", "abc"}, {"abc", "x", 2, "abc", "abc"},
        {"ab", "xyz", 4, "ab", "ab"},  {"", "-", 3, "---", "---"},
        {"a", "x", -5, "a", "a"},      {"a", "x", INT_MIN, "a", "a"},
    };
    for (const auto& c : cases) {
        Arg s(c.s);
        Arg pad(c.pad);
        int width = c.width;
        EXPECT_STREQ(PadLeft(s.get(), pad.get(), &width), c.left) << c.s << "/" << c.pad;
        EXPECT_STREQ(PadRight(s.get(), pad.get(), &width), c.right) << c.s << "/" << c.pad;
    }
    // A huge width is held to the longest string the server handles.
    Arg s("a");
    // A pad of one byte can fill up to the limit exactly, so the size can be compared for
    // equality.
    Arg pad("x");
    int width = INT_MAX;
    EXPECT_EQ(std::string(PadLeft(s.get(), pad.get(), &width)).size(),
              static_cast<std::size_t>(StrFncs::MaxStringLength));
}

// The first letter of a word is raised and the rest are lowered. An apostrophe inside a word does
// not start a new one, while a digit, a hyphen or a byte outside ASCII does: "3rd" becomes "3Rd".
// After a leading apostrophe the first letter is still raised.
TEST(Strings, ProperCaseByAsciiWords)
{
    const std::pair<std::string, std::string> cases[] = {
        {"o'neil", "O'neil"},
        {"mcdonald-smith", "Mcdonald-Smith"},
        {"3rd", "3Rd"},
        {"JOHN  SMITH", "John  Smith"},
        {"", ""},
        {"x" + Cyrillic + "abc", "X" + Cyrillic + "Abc"},
        {"'abc", "'Abc"},
    };
    for (const auto& [in, out] : cases) {
        Arg s(in);
        EXPECT_EQ(std::string(ProperCase(s.get())), out) << in;
    }
}

// StripString takes its second argument as a set of bytes, whose order does not matter. SubStr
// takes the needle first and gives the position of the first match from 0, or -1; an empty needle
// counts as not found, unlike with strstr.
TEST(Strings, StripStringAndSubStr)
{
    const struct
    {
        const char* s;
        const char* chars;
        const char* expected;
    } strips[] = {{"a-b c-d", "- ", "abcd"},
                  {"abc", "", "abc"},
                  {"", "abc", ""},
                  {"aaaa", "a", ""},
                  {"\xe0\xe1x", "\xe1", "\xe0x"}};
    for (const auto& c : strips) {
        Arg s(c.s);
        Arg chars(c.chars);
        EXPECT_STREQ(StripString(s.get(), chars.get()), c.expected) << c.s;
    }
    const struct
    {
        const char* needle;
        const char* s;
        int expected;
    } finds[] = {{"b", "abc", 1},    {"abc", "b", -1},  {"", "abc", -1}, {"a", "", -1},
                 {"c", "abcabc", 2}, {"abc", "abc", 0}, {"", "", -1}};
    for (const auto& c : finds) {
        Arg needle(c.needle);
        Arg s(c.s);
        EXPECT_EQ(SubStr(needle.get(), s.get()), c.expected) << c.needle << " in " << c.s;
    }
}

// The search skips separators from the start given, then takes letters and digits up to the next
// separator. A start inside a word gives its rest, so 3 in "  Hello, world" gives "ello". An
// underscore separates, and a negative start is taken as 0.
TEST(Strings, WordsAreAsciiLettersAndDigits)
{
    const CutCase words[] = {
        {"  Hello, world", 7, 0, "world"}, {"  Hello, world", 0, 0, "Hello"},
        {"  Hello, world", 3, 0, "ello"},  {"  Hello, world", -10, 0, "Hello"},
        {"  Hello, world", 14, 0, ""},     {"  Hello, world", 1000, 0, ""},
        {"abc", INT_MAX, 0, ""},           {"a1_b2", 0, 0, "a1"},
    };
    for (const CutCase& c : words) {
        Arg s(c.s);
        int start = c.a;
        EXPECT_STREQ(FindWord(s.get(), &start), c.expected) << c.s << " " << c.a;
    }
    Arg cyr(Cyrillic + " " + Cyrillic);
    int zero = 0;
    EXPECT_STREQ(FindWord(cyr.get(), &zero), "");
    EXPECT_EQ(FindWordIndex(cyr.get(), &zero), -1);

    // A start past the end comes back unchanged: 9 in the 6 bytes of "ab  cd" gives 9. A start
    // exactly at the end, 6, gives -1, as does a rest made of separators alone.
    const struct
    {
        const char* s;
        int start;
        int expected;
    } indexes[] = {{"ab  cd", 2, 4}, {"ab  cd", 0, 0}, {"ab  cd", -3, 0}, {"ab  cd", 6, -1},
                   {"ab  cd", 9, 9}, {"ab  ", 2, -1},  {"", 0, -1}};
    for (const auto& c : indexes) {
        Arg s(c.s);
        int start = c.start;
        EXPECT_EQ(FindWordIndex(s.get(), &start), c.expected) << c.s << " " << c.start;
    }
}

// A number beyond the last word gives that last word if the string ends with it, so 5 in "Hello
// world" gives "world". With a space after it the result is empty. Numbers below 1 give an empty
// string.
TEST(Strings, FindNthWordCountsFromOne)
{
    const CutCase cases[] = {
        {"one two three", 2, 0, "two"},   {"one two three", 1, 0, "one"},
        {"one two three", 3, 0, "three"}, {"one two three", 0, 0, ""},
        {"one two three", -1, 0, ""},     {"Hello world", 5, 0, "world"},
        {"Hello world ", 5, 0, ""},       {"", 1, 0, ""},
        {"  ,one;;two", 2, 0, "two"},     {"one", INT_MAX, 0, "one"},
    };
    for (const CutCase& c : cases) {
        Arg s(c.s);
        int n = c.a;
        EXPECT_STREQ(FindNthWord(s.get(), &n), c.expected) << c.s << " " << c.a;
    }
}

// The line is cut after the last whitespace within the width, which stays on the line. From 4 with
// width 7 the window is "quick b", cut back to "quick ". A rest that fits comes back whole, as
// "brown fox" does.
TEST(Strings, LineWrapBreaksAfterWhitespace)
{
    const CutCase cases[] = {
        {"the quick brown fox", 0, 10, "the quick "},
        {"the quick brown fox", 10, 10, "brown fox"},
        {"the quick brown fox", 4, 7, "quick "},
        {"abcdefghij", 0, 4, "abcd"}, // no whitespace: width bytes
        {"ab\tcd\nef", 0, 5, "ab\t"},
        {"a bcdef", 1, 3, " bc"}, // whitespace at the start itself does not count
        {"abc", -2, 2, "ab"},
        {"abc", 5, 2, ""},
        {"abc", 0, 0, ""},
        {"abc", 0, -4, ""},
        {"abc", 1, INT_MAX, "bc"},
        {"", 0, 10, ""},
    };
    for (const CutCase& c : cases) {
        Arg s(c.s);
        int start = c.a;
        int width = c.b;
        EXPECT_STREQ(LineWrap(s.get(), &start, &width), c.expected)
            << c.s << " " << c.a << " " << c.b;
    }
    // Walking a text line by line covers it exactly, each line within the width.
    Arg text("Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor");
    std::string joined;
    int start = 0;
    int width = 12;
    while (true) {
        // The result is copied into a string before the next call. An empty line means that start
        // has reached the end, and it ends the loop; other lines move start on by their own
        // length.
        const std::string line = LineWrap(text.get(), &start, &width);
        if (line.empty())
            break;
        EXPECT_LE(line.size(), 12u);
        joined += line;
        start += static_cast<int>(line.size());
    }
    // text.text includes its terminator, so one is added to the joined lines.
    EXPECT_EQ(joined + '\0', text.text);
}

// The pad is empty too, since another pad would fill the width of 3. The results are gathered
// first and compared after the last call, and a null pointer fails the test before its text is
// looked at.
TEST(Strings, EmptyInputGivesAnEmptyStringEverywhere)
{
    Arg e("");
    Arg e2("");
    int zero = 0;
    int three = 3;
    const std::vector<const char*> results = {
        Left(e.get(), &three),
        Right(e.get(), &three),
        Mid(e.get(), &zero, &three),
        lrTrim(e.get()),
        lTrim(e.get()),
        rTrim(e.get()),
        ProperCase(e.get()),
        StripString(e.get(), e2.get()),
        FindWord(e.get(), &zero),
        FindNthWord(e.get(), &three),
        LineWrap(e.get(), &zero, &three),
        PadLeft(e.get(), e2.get(), &three),
    };
    for (const char* r : results) {
        ASSERT_NE(r, nullptr);
        EXPECT_STREQ(r, "");
    }
}

} // namespace
