/*
 * Checks the name functions of udf/Misc.h: building a name from a format, validating such a
 * format, and making sound-alike keys. Each text goes in through Arg, which gives the functions a
 * writable, terminated copy that outlives the call.
 */
#include <string>

#include <gtest/gtest.h>

#include "udf/Misc.h"

namespace {

// get() points into text, so it is valid only while the Arg lives and its text is unchanged.
struct Arg
{
    explicit Arg(std::string s) : text(std::move(s)) { text.push_back('\0'); }
    char* get() { return text.data(); }
    std::string text;
};

struct NameCase
{
    const char* format;
    const char* prefix;
    const char* first;
    const char* middle;
    const char* last;
    const char* suffix;
    const char* expected;
};

TEST(Names, GenerateFormattedName)
{
    const NameCase cases[] = {
        {"\\\\, \\L\\\\ \\F\\\\\\M", "", "John", "Q", "Smith", "", "Smith, John Q"},
        {"\\\\, \\L\\\\ \\F\\\\\\M", "", "John", "", "Smith", "", "Smith, John "},
        {"\\\\\\L\\\\\\U", "", "", "", "Smith", "", "SMITH"},
        {"\\\\\\F\\\\\\9", "", "J. R. 2nd", "", "", "", "JR2nd"},
        {"\\\\\\F\\\\\\A", "", "J. R. 2nd", "", "", "", "JRnd"},
        {"\\\\ \\P\\\\\\L\\, \\\\S", "Dr.", "", "", "Who", "Jr.", "Dr. Who, Jr."},
        {"\\\\ \\P\\\\\\L\\, \\\\S", "", "", "", "Who", "", "Who"},
        {"Name: \\<\\>\\F", "", "Ann", "", "", "", "Name: <Ann>"},
        {"a@\\b@@", "", "", "", "", "", "a\\b@"},
        {"\\@\\\\@@\\F", "", "Ann", "", "", "", "\\Ann@"},
        {"", "", "Ann", "", "", "", ""},
        // Invalid formats say where the machine stopped.
        {"\\\\\\X", "", "", "", "", "", "Position: 4, CurrentState: 4"},
        {"\\\\\\A\\\\\\9", "", "", "", "", "", "Position: 8, CurrentState: 4"},
        {"abc\\", "", "", "", "", "", "Position: 4, CurrentState: 2"},
        {"\\x\\y", "", "", "", "", "", "Position: 4, CurrentState: 3"},
        {"\\\\\\f", "", "Ann", "", "", "", "Position: 4, CurrentState: 4"},
        {"\\\\@", "", "", "", "", "", "Position: 3, CurrentState: 7"},
        {"@", "", "", "", "", "", "Position: 1, CurrentState: 5"},
    };
    for (const NameCase& c : cases) {
        Arg format(c.format), prefix(c.prefix), first(c.first), middle(c.middle), last(c.last),
            suffix(c.suffix);
        EXPECT_STREQ(GenerateFormattedName(format.get(), prefix.get(), first.get(), middle.get(),
                                           last.get(), suffix.get()),
                     c.expected)
            << c.format;
    }
}

// U may be combined with 9, but a second A, or 9 after A, makes the format invalid.
TEST(Names, ValidateNameFormat)
{
    const std::pair<const char*, int> cases[] = {
        {"\\\\\\X", 0},        {"\\\\\\A\\\\\\9", 0}, {"abc\\", 0},
        {"a@\\b", 1},          {"\\\\\\U", 1},        {"", 1},
        {"\\\\\\A\\\\\\A", 0}, {"\\\\\\9\\\\\\U", 1}, {"plain", 1},
        {"\\\\\\L\\", 0},
    };
    for (const auto& [format, valid] : cases) {
        Arg f(format);
        EXPECT_EQ(ValidateNameFormat(f.get()), valid) << format;
    }
}

// The key is the first letter in capitals and four digits, padded with zeros or cut. A repeated
// code counts once even across a vowel: Tymczak gives 5 for m and a single 2 for c, z and k, hence
// T5200. The WIN1251 literal is split because a hex escape would swallow the zeros after it.
TEST(Names, SoundAlikeKeys)
{
    const std::pair<std::string, std::string> cases[] = {
        {"Robert", "R1630"},
        {"Rupert", "R1630"},
        {"Tymczak", "T5200"},
        {"Pfister", "P1236"},
        {"", " 0000"},
        {"a", "A0000"},
        {"lloyd", "L4300"},
        {"Ashcraft", "A2613"},
        {"Washington", "W2523"},
        {"O'Hara", "O6000"},
        {"smith-jones", "S5325"},
        {"\xc8\xe2\xe0\xed\xee\xe2", "\xc8"
                                     "0000"}, // "Иванов" in WIN1251
        {"b1b2b", "B1000"},
    };
    for (const auto& [name, key] : cases) {
        Arg n(name);
        EXPECT_EQ(std::string(GenerateSndxIndex(n.get())), key) << name;
    }
}

// Neither function takes an argument, so the answer cannot depend on any pattern or text.
TEST(Names, PatternChecksAcceptEverything)
{
    EXPECT_EQ(ValidateRegularExpression(), 1);
    EXPECT_EQ(ValidateStringInRE(), 1);
}

} // namespace
