/*
 * Feeds settings text to IniFile and TextCodec and checks what can be read, what an edit changes
 * and what reaches the disk. Text enters through setText, setBytes or a path given to the
 * constructor; the results are compared as whole strings or bytes where layout matters, so a lost
 * blank line or line end fails as well. The disk tests write a file, construct an IniFile on its
 * path, edit and save, then read the raw bytes back. Their files live in a QTemporaryDir that goes
 * away with the test, and the one thing shared between tests is a constant sample text.
 */
#include "platform/settings/IniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using vorta::settings::IniFile;
using vorta::settings::TextCodec;

namespace {

// Holds the layouts an edit could damage: CRLF ends, an indented key with blanks around it, a line
// that is neither key nor header, comments and Cyrillic section names.
// SetValueChangesOnlyItsLineAndKeepsOrder repeats this text with its changes, so the two must be
// altered together.
const QString kSample = QStringLiteral("; machine settings\r\n"
                                       "[Database Location]\r\n"
                                       "Server=localhost\r\n"
                                       "  Path = /data/vorta.fdb  \r\n"
                                       "a line the program does not know\r\n"
                                       "\r\n"
                                       "; start-up switches follow\r\n"
                                       "[При старте]\r\n"
                                       "IsSetAlone=1\r\n"
                                       "IsSetCurs=0\r\n"
                                       "\r\n"
                                       "[Диспечер модулей]\r\n"
                                       "WindowState=wsMaximized\r\n");

// A file that cannot be opened gives the same empty array as an empty file. Without
// QIODevice::Text no line ends are translated, so CRLF can be compared exactly.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns void because ASSERT_TRUE leaves the function with a plain return. That ends only this
// helper; the calling test runs on. The QFile destructor closes the file, so its data is there
// once the helper returns.
void writeAll(const QString& path, const QByteArray& data)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

} // namespace

TEST(IniFile, TextRoundTripKeepsEveryLineAndLineEnd)
{
    IniFile ini;
    ini.setText(kSample);
    EXPECT_EQ(ini.loadState(), IniFile::LoadState::Loaded);
    EXPECT_EQ(ini.text(), kSample);
    EXPECT_EQ(ini.sections(),
              (QStringList{QStringLiteral("Database Location"), QStringLiteral("При старте"),
                           QStringLiteral("Диспечер модулей")}));
    // The line reads "  Path = /data/vorta.fdb  ": blanks around name and value are dropped for
    // the reader, while text() above still has to show them.
    EXPECT_EQ(ini.value(QStringLiteral("Database Location"), QStringLiteral("path")),
              QStringLiteral("/data/vorta.fdb"));
    EXPECT_FALSE(ini.isModified());
}

TEST(IniFile, NamesCompareWithoutCaseCyrillicIncluded)
{
    IniFile ini;
    ini.setText(kSample);
    struct Case
    {
        const char16_t* section;
        const char16_t* key;
        const char16_t* expected;
    };
    // Besides changed case, the third row puts blanks around the section name. The last two rows
    // ask for an absent key in a known section and a known key in an absent section; both must
    // give the fallback.
    const Case cases[] = {
        {u"При старте", u"IsSetAlone", u"1"},
        {u"ПРИ СТАРТЕ", u"issetalone", u"1"},
        {u"  при старте ", u"ISSETCURS", u"0"},
        {u"диспечер МОДУЛЕЙ", u"windowstate", u"wsMaximized"},
        {u"database location", u"SERVER", u"localhost"},
        {u"При старте", u"Missing", u"fallback"},
        {u"Нет такой", u"IsSetAlone", u"fallback"},
    };
    for (const Case& c : cases) {
        const QString section = QString::fromUtf16(c.section);
        const QString key = QString::fromUtf16(c.key);
        EXPECT_EQ(ini.value(section, key, QStringLiteral("fallback")),
                  QString::fromUtf16(c.expected))
            << section.toStdString() << " / " << key.toStdString();
    }
}

TEST(IniFile, SetValueChangesOnlyItsLineAndKeepsOrder)
{
    IniFile ini;
    ini.setText(kSample);
    // The line found without regard to case gets the new value but keeps its own spelling:
    // IsSetCurs=0 becomes IsSetCurs=1, not issetcurs=1.
    ASSERT_TRUE(ini.setValue(QStringLiteral("при старте"), QStringLiteral("issetcurs"), 1));
    // A new key goes right after the last key line of its section, here Path, and so before the
    // unknown line and the blank one that close the block.
    ASSERT_TRUE(ini.setValue(QStringLiteral("Database Location"), QStringLiteral("Protocol"),
                             QStringLiteral("TCP")));
    // An unknown section is added at the end behind one blank line, with the CRLF ends the rest of
    // the text uses.
    ASSERT_TRUE(ini.setValue(QStringLiteral("Параметры"), QStringLiteral("CharSet"), 238));
    EXPECT_TRUE(ini.isModified());
    const QString expected = QStringLiteral("; machine settings\r\n"
                                            "[Database Location]\r\n"
                                            "Server=localhost\r\n"
                                            "  Path = /data/vorta.fdb  \r\n"
                                            "Protocol=TCP\r\n"
                                            "a line the program does not know\r\n"
                                            "\r\n"
                                            "; start-up switches follow\r\n"
                                            "[При старте]\r\n"
                                            "IsSetAlone=1\r\n"
                                            "IsSetCurs=1\r\n"
                                            "\r\n"
                                            "[Диспечер модулей]\r\n"
                                            "WindowState=wsMaximized\r\n"
                                            "\r\n"
                                            "[Параметры]\r\n"
                                            "CharSet=238\r\n");
    EXPECT_EQ(ini.text(), expected);
}

TEST(IniFile, NumbersAndSwitchesReadAsTextOrNumber)
{
    IniFile ini;
    ini.setText(QStringLiteral("[S]\nOne=1\nSpaced=  7 \nHex=0x1F\nWord=abc\nEmpty=\n"
                               "Yes=True\nZero=0\nReal=1,5\n"));
    struct Case
    {
        const char* key;
        int asInt;
        bool asBool;
    };
    // The default of -5 occurs nowhere in the text, so a -5 shows that the fallback was taken.
    // 0x1F reads as 31, and a number other than 0 is true. "True" is a switch but no number, hence
    // -5 beside true. "abc", an empty value and an absent key give both defaults.
    const Case cases[] = {{"One", 1, true},    {"Spaced", 7, true},  {"Hex", 31, true},
                          {"Word", -5, false}, {"Empty", -5, false}, {"Yes", -5, true},
                          {"Zero", 0, false},  {"Absent", -5, false}};
    for (const Case& c : cases) {
        const QString key = QString::fromLatin1(c.key);
        EXPECT_EQ(ini.intValue(QStringLiteral("s"), key, -5), c.asInt) << c.key;
        EXPECT_EQ(ini.boolValue(QStringLiteral("s"), key, false), c.asBool) << c.key;
    }
    // A decimal comma is read like a point: "1,5" gives 1.5.
    EXPECT_DOUBLE_EQ(ini.doubleValue(QStringLiteral("S"), QStringLiteral("Real"), 0), 1.5);
}

TEST(IniFile, RefusesTextThatWouldAddLines)
{
    IniFile ini;
    ini.setText(kSample);
    const QString before = ini.text();
    struct Case
    {
        const char16_t* section;
        const char16_t* key;
        const char16_t* value;
    };
    // Breaks the rules one by one: a value with a line break would start new lines or a new
    // section, a key may not be empty, hold "=" or look like a header, a section name may not be
    // empty or close its bracket early, and a value may not hold control characters such as 0x01.
    const Case cases[] = {
        {u"При старте", u"IsSetAlone", u"0\r\n[Network Setting]\r\nPassword=x"},
        {u"При старте", u"IsSetAlone", u"0\nIsSetCurs=1"},
        {u"При старте", u"Key=Other", u"1"},
        {u"При старте", u"[Evil]", u"1"},
        {u"При старте", u"", u"1"},
        {u"Evil]\n[Database Location", u"Server", u"remote"},
        {u"", u"Key", u"1"},
        {u"При старте", u"IsSetAlone", u"1\x01\x02"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(ini.setValue(QString::fromUtf16(c.section), QString::fromUtf16(c.key),
                                  QString::fromUtf16(c.value)));
    }
    // All rows work on the same object, so one comparison after the loop shows that no refused
    // call left a partial change or set the modified flag.
    EXPECT_EQ(ini.text(), before);
    EXPECT_FALSE(ini.isModified());
}

TEST(IniFile, EraseSectionAndSectionLines)
{
    IniFile ini;
    ini.setText(
        QStringLiteral("[A]\nx=1\n; about B\n[B]\nk = v \nnot a key\ny=2\n[a]\nz=3\nx=9\n"));
    // Both blocks, [A] and [a], are read as one section. Its second x, with the value 9, is left
    // out because the first value of a name counts.
    EXPECT_EQ(ini.sectionLines(QStringLiteral("a")),
              (QStringList{QStringLiteral("x=1"), QStringLiteral("z=3")}));
    // Lines come back as name=value without the blanks, "k = v " as "k=v", and a line without "="
    // is skipped.
    EXPECT_EQ(ini.sectionLines(QStringLiteral("B")),
              (QStringList{QStringLiteral("k=v"), QStringLiteral("y=2")}));
    // Erasing takes both blocks with everything up to the next header. The comment "; about B"
    // goes too, since it stands inside the first block of A. A second call finds nothing and
    // returns false.
    EXPECT_TRUE(ini.eraseSection(QStringLiteral("A")));
    EXPECT_EQ(ini.text(), QStringLiteral("[B]\nk = v \nnot a key\ny=2\n"));
    EXPECT_FALSE(ini.eraseSection(QStringLiteral("A")));
    EXPECT_TRUE(ini.removeKey(QStringLiteral("b"), QStringLiteral("K")));
    EXPECT_EQ(ini.text(), QStringLiteral("[B]\nnot a key\ny=2\n"));
}

TEST(IniFile, OlderFileInCodePage1251IsReadAndSavedAsUtf8)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("VTlogin.ini"));
    const QString content =
        QStringLiteral("[При старте]\r\nIsSetAlone=1\r\n[Сервер]\r\nИмя=Склад №1\r\n");
    writeAll(path, TextCodec::toCp1251(content));
    // Guards the test data: bytes that happened to be valid UTF-8 would be read as such, and the
    // code page path would not be tested.
    ASSERT_FALSE(TextCodec::isValidUtf8(readAll(path)));

    IniFile ini(path);
    EXPECT_EQ(ini.loadState(), IniFile::LoadState::Loaded);
    EXPECT_EQ(ini.sourceEncoding(), TextCodec::Encoding::Cp1251);
    EXPECT_EQ(ini.value(QStringLiteral("сервер"), QStringLiteral("имя")),
              QStringLiteral("Склад №1"));
    EXPECT_EQ(ini.intValue(QStringLiteral("При старте"), QStringLiteral("IsSetAlone"), 0), 1);

    // No value was set, yet save() has to write: the file changes from code page 1251 to UTF-8
    // with the same text and CRLF ends, and the next load reports Utf8.
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(readAll(path), content.toUtf8());
    IniFile again(path);
    EXPECT_EQ(again.sourceEncoding(), TextCodec::Encoding::Utf8);
    EXPECT_EQ(again.text(), content);
}

TEST(IniFile, EveryCodePage1251ByteSurvivesARoundTrip)
{
    QByteArray all;
    // The counter is an int because a byte could never reach 0x100. The range includes 0x98, which
    // has no character in code page 1251 and still has to come back as the same byte.
    for (int b = 0x20; b < 0x100; ++b)
        all.append(char(b));
    EXPECT_EQ(TextCodec::toCp1251(TextCodec::fromCp1251(all)), all);
    EXPECT_EQ(TextCodec::fromCp1251("\xC0\xFF\xA8\xB8\xB9"), QStringLiteral("АяЁё№"));
}

TEST(IniFile, MissingOrCorruptFileGivesDefaultsAndIsRewrittenCleanly)
{
    QTemporaryDir dir;
    struct Case
    {
        const char* name;
        QByteArray content; // empty name in the list below: no file at all
        IniFile::LoadState state;
    };
    // The binary row passes its length because the text holds NUL bytes, at which a plain C string
    // would end. It and the noise row begin with readable lines, so a file has to count as corrupt
    // even when its start looks right.
    const Case cases[] = {
        {"missing.ini", {}, IniFile::LoadState::Missing},
        {"binary.ini", QByteArray("[A]\nIsSetAlone=1\n\0\0\x01\x02garbage", 25),
         IniFile::LoadState::Corrupt},
        {"truncated.ini", QByteArray(64, '\0'), IniFile::LoadState::Corrupt},
        {"noise.ini", QByteArray("[A]\n") + QByteArray(40, '\x07'), IniFile::LoadState::Corrupt},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        // With empty content nothing is written, so the path does not exist when IniFile opens it.
        if (!c.content.isEmpty())
            writeAll(path, c.content);
        IniFile ini(path);
        EXPECT_EQ(ini.loadState(), c.state) << c.name;
        EXPECT_TRUE(ini.sections().isEmpty()) << c.name;
        // The binary file does contain IsSetAlone=1. Getting 0 shows that nothing is taken from a
        // corrupt file, not even its readable part.
        EXPECT_EQ(ini.intValue(QStringLiteral("A"), QStringLiteral("IsSetAlone"), 0), 0) << c.name;
        ASSERT_TRUE(ini.setValue(QStringLiteral("A"), QStringLiteral("IsSetAlone"), 0));
        ASSERT_TRUE(ini.save()) << c.name;
        // The old bytes are replaced as a whole. The first section of an empty text gets no blank
        // line before it, and lines end in a bare line feed.
        EXPECT_EQ(readAll(path), QByteArray("[A]\nIsSetAlone=0\n")) << c.name;
        EXPECT_EQ(IniFile(path).loadState(), IniFile::LoadState::Loaded) << c.name;
    }
}

TEST(IniFile, SaveCreatesMissingFolderAndReportsUnwritablePlace)
{
    QTemporaryDir dir;
    IniFile ini;
    ini.setFileName(dir.filePath(QStringLiteral("sub/folder/user.ini")));
    ini.setValue(QStringLiteral("Параметры"), QStringLiteral("TimeOut"), 0);
    EXPECT_TRUE(ini.save());
    EXPECT_EQ(IniFile(ini.fileName()).value(QStringLiteral("параметры"), QStringLiteral("timeout")),
              QStringLiteral("0"));

    // A plain file stands where a folder is needed, so neither creating the folder nor opening the
    // file can succeed. Unlike permission bits, this also holds for an administrator account.
    const QString blocker = dir.filePath(QStringLiteral("file"));
    writeAll(blocker, "x");
    ini.setFileName(blocker + QStringLiteral("/user.ini"));
    EXPECT_FALSE(ini.save());
}

TEST(IniFile, ByteOrderMarkIsSkippedOnReadAndKeptOnSave)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bom.ini"));
    // The three mark bytes stand directly before the first header. Left in the text they would
    // hide its "[" or become part of the name; dropped on save they would make the last comparison
    // fail.
    writeAll(path, QByteArray("\xEF\xBB\xBF[Параметры]\r\nCharSet=1\r\n"));
    IniFile ini(path);
    EXPECT_EQ(ini.sections(), QStringList{QStringLiteral("Параметры")});
    EXPECT_EQ(ini.intValue(QStringLiteral("параметры"), QStringLiteral("charset"), 238), 1);
    ini.setValue(QStringLiteral("Параметры"), QStringLiteral("CharSet"), 238);
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(readAll(path), QByteArray("\xEF\xBB\xBF[Параметры]\r\nCharSet=238\r\n"));
}

TEST(IniFile, TextWithLinesOfBothEncodingsReadsWhole)
{
    // Our UTF-8 text, to which an older program appended a section in code page 1251.
    const QByteArray mixed =
        QStringLiteral("[Список заказов]\r\nPanelLeft.Width=120\r\n").toUtf8() +
        TextCodec::toCp1251(QStringLiteral("[Оплата заказов]\r\nПериод=Год\r\n"));
    IniFile ini;
    ini.setBytes(mixed);
    // One line that is not valid UTF-8 is enough for Cp1251 to be reported, but the lines are
    // decoded one by one. Reading everything in the code page would garble the first section name,
    // and the next check would fail.
    EXPECT_EQ(ini.sourceEncoding(), TextCodec::Encoding::Cp1251);
    EXPECT_EQ(ini.sections(),
              (QStringList{QStringLiteral("Список заказов"), QStringLiteral("Оплата заказов")}));
    EXPECT_EQ(ini.value(QStringLiteral("оплата заказов"), QStringLiteral("период")),
              QStringLiteral("Год"));
    EXPECT_EQ(ini.intValue(QStringLiteral("Список заказов"), QStringLiteral("PanelLeft.Width"), 0),
              120);
}

TEST(IniFile, UnusualLinesReadAsAWindowsProgramReadsThem)
{
    IniFile ini;
    // A header may have blanks inside its brackets and a note after them. A key line splits at its
    // first "=", so Eq has the value "x=y". "[]" opens a section with an empty name, which keeps
    // "hidden" out of Spaced Name.
    ini.setText(QStringLiteral("orphan=before any section\n"
                               "[ Spaced Name ]  ; note\n"
                               "a b = c d \n"
                               "=no key\n"
                               "[unclosed\n"
                               "Eq=x=y\n"
                               "[]\n"
                               "hidden=1\n"));
    struct Case
    {
        const char* section;
        const char* key;
        const char* expected;
    };
    // The line "=no key" cannot be reached through an empty key, nor "orphan" through an empty
    // section name.
    const Case cases[] =
        {
            {"spaced name", "A B", "c d"},
            {"Spaced Name", "Eq", "x=y"}, // "[unclosed" is no header: the key stays in the section
            {"Spaced Name", "", "fallback"},
            {"unclosed", "Eq", "fallback"},
            {"", "orphan", "fallback"},
        };
    for (const Case& c : cases) {
        EXPECT_EQ(ini.value(QString::fromLatin1(c.section), QString::fromLatin1(c.key),
                            QStringLiteral("fallback")),
                  QString::fromLatin1(c.expected))
            << c.section << "/" << c.key;
    }
    EXPECT_EQ(ini.sections(), (QStringList{QStringLiteral("Spaced Name"), QString()}));
    // Whatever was read, setting and erasing keeps every other line as it was.
    const QString before = ini.text();
    // Adding the section also adds a blank line before it. Erasing must take that line along, or
    // the text would end up one line longer than before.
    ini.setValue(QStringLiteral("New"), QStringLiteral("k"), QStringLiteral("v"));
    ini.eraseSection(QStringLiteral("New"));
    EXPECT_EQ(ini.text(), before);
    // The first erase also removes "[unclosed" and "=no key", which lie inside the block, and the
    // section moves to the end. If the separating blank line survived an erase, three runs would
    // pile up three of them.
    for (int run = 0; run < 3; ++run) { // a window section written anew at every run
        ini.eraseSection(QStringLiteral("Spaced Name"));
        ini.setValue(QStringLiteral("Spaced Name"), QStringLiteral("k"), QStringLiteral("v"));
    }
    EXPECT_EQ(ini.text(), QStringLiteral("orphan=before any section\n[]\nhidden=1\n\n"
                                         "[Spaced Name]\nk=v\n"));
}

TEST(IniFile, ReplaceSectionKeepsItsPlaceAndComments)
{
    IniFile ini;
    ini.setText(QStringLiteral("[Database Location]\nDataBase=old\n\n"
                               "[Database Setting]\n; written by the connection dialog\n"
                               "user_name=SYSDBA\nlc_ctype=WIN1251\n\n"
                               "[Network Setting]\nserver=localhost\n\n"
                               "[database setting]\nsql_role_name=OLD\n"));
    // The first block gets the new keys in its old place and keeps its comment and closing blank
    // line. The later [database setting] block is dropped, header included, so that
    // sql_role_name=OLD cannot come back through it.
    ASSERT_TRUE(ini.replaceSection(QStringLiteral("Database Setting"),
                                   {{QStringLiteral("user_name"), QStringLiteral("VTUSER")},
                                    {QStringLiteral("lc_ctype"), QStringLiteral("UTF8")}}));
    EXPECT_EQ(ini.text(), QStringLiteral("[Database Location]\nDataBase=old\n\n"
                                         "[Database Setting]\n; written by the connection dialog\n"
                                         "user_name=VTUSER\nlc_ctype=UTF8\n\n"
                                         "[Network Setting]\nserver=localhost\n\n"));
    const QString before = ini.text();
    // One bad value refuses the whole call before anything is changed.
    EXPECT_FALSE(ini.replaceSection(QStringLiteral("Network Setting"),
                                    {{QStringLiteral("server"), QStringLiteral("a\n[x]")}}));
    EXPECT_EQ(ini.text(), before);
    // An empty list still creates an unknown section, as hasSection shows below; for a section
    // that exists it removes the keys.
    ASSERT_TRUE(ini.replaceSection(QStringLiteral("Database Setting Custom"), {}));
    ASSERT_TRUE(ini.replaceSection(QStringLiteral("Network Setting"), {}));
    EXPECT_EQ(ini.sectionLines(QStringLiteral("Network Setting")), QStringList());
    EXPECT_TRUE(ini.hasSection(QStringLiteral("Database Setting Custom")));
}

TEST(IniFile, AStrayControlCharacterDoesNotCostTheWholeFile)
{
    IniFile ini;
    // A single form feed in readable text is tolerated, unlike the runs of control bytes in the
    // corrupt files above.
    ini.setText(QStringLiteral("[Параметры]\nCharSet=1\nNote=page\fbreak\n"));
    EXPECT_EQ(ini.loadState(), IniFile::LoadState::Loaded);
    EXPECT_EQ(ini.intValue(QStringLiteral("Параметры"), QStringLiteral("CharSet"), 238), 1);
    // A tab is the control character a value may hold; 0x01 and 0x02 are refused above.
    EXPECT_TRUE(ini.setValue(QStringLiteral("Параметры"), QStringLiteral("Tabbed"),
                             QStringLiteral("a\tb")));
}

// A section of a hundred thousand keys, repeated ones among them in another case and in a
// second block of the same section: each name once, with its first value, in file order.
TEST(IniFile, SectionValuesOfAHugeSectionKeepTheFirstOfEachName)
{
    QString text = QStringLiteral("[Ключи]\n");
    // At this size, comparing each new name with all earlier ones would take about five thousand
    // million comparisons, so a slow way of finding repeats shows up as a slow test.
    const int count = 100000;
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("Ключ%1=%1\n").arg(i);
    // The section between the two blocks has a ключ5 of its own, which must not leak in. Of the
    // second block only Новый is new, hence count + 1 entries.
    text += QStringLiteral("[Другая]\nключ5=other\n[КЛЮЧИ]\nКЛЮЧ7=late\nНовый=last\n");
    IniFile ini;
    ini.setText(text);
    const auto values = ini.sectionValues(QStringLiteral("ключи"));
    ASSERT_EQ(values.size(), count + 1);
    // Names count from 0, so index 7 is Ключ7, with the spelling and value of its first line and
    // not "late".
    EXPECT_EQ(values[7], qMakePair(QStringLiteral("Ключ7"), QStringLiteral("7")));
    EXPECT_EQ(values[count - 1].first, QStringLiteral("Ключ%1").arg(count - 1));
    EXPECT_EQ(values.back(), qMakePair(QStringLiteral("Новый"), QStringLiteral("last")));
}
