/*
 * Checks the RTF reader and writer against material from outside the pair: files in the style of
 * other programs, damaged input, and the external tools enscript and unrtf. Input is read into a
 * QTextDocument, and the tests then look up a piece of text and examine the character or paragraph
 * format found there. The mutation test needs no expected text, since it compares one reading with
 * the reading of its own rewritten output. Tests that use a tool fail with an explanation when it
 * is not installed.
 */
#include "tests/platform/richtext/QtPrinters.h"
#include "platform/richtext/RtfReader.h"
#include "platform/richtext/RtfWriter.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <gtest/gtest.h>
#include <random>

using namespace Qt::StringLiterals;
using vorta::richtext::RtfReader;
using vorta::richtext::RtfWriter;

namespace {

// The character format at a position of the plain text (the character after it).
QTextCharFormat formatAt(const QTextDocument& doc, const QString& needle)
{
    // Each paragraph break counts as one character in the plain text, so an index there is also a
    // cursor position. charFormat() describes the character before the cursor, hence the + 1: a
    // match at 0 puts the cursor at 1 and yields the format of character 0. A miss is recorded as
    // a failure and clamped to 0 so that the position stays valid.
    const int at = static_cast<int>(doc.toPlainText().indexOf(needle));
    EXPECT_GE(at, 0) << needle.toStdString();
    // QTextCursor takes a non-const document; the cursor is only used to read here.
    QTextCursor c(const_cast<QTextDocument*>(&doc));
    c.setPosition(qMax(0, at) + 1);
    return c.charFormat();
}

// Returns the first match, so the needle should occur in one paragraph only. A miss is recorded as
// a failure because the invalid block returned has no list either, and a check for a null list
// would otherwise pass on missing text.
QTextBlock blockWith(const QTextDocument& doc, const QString& needle)
{
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        if (b.text().contains(needle))
            return b;
    ADD_FAILURE() << "no block with " << needle.toStdString();
    return {};
}

// Files as other writers produce them: WordPad's bullets and code page text, Word's
// lists, \u with a two-byte fallback, destinations we do not know, binary data.
TEST(RtfReader, ReadsWordPadStyleFile)
{
    const QByteArray rtf =
        "{\\rtf1\\ansi\\ansicpg1251\\deff0\\deflang1049{\\fonttbl{\\f0\\fswiss\\fcharset204{\\*"
        "\\panose 020b0604020202020204}Arial;}"
        "{\\f1\\froman\\fprq2\\fcharset0 Times New Roman;}{\\f2\\fnil\\fcharset2 Symbol;}}\r\n"
        "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\r\n"
        "{\\*\\generator Msftedit 5.41.21.2510;}\\viewkind4\\uc1\\pard\\qc\\lang1049\\b\\f0\\fs32 "
        "\\'c7\\'e0\\'e3\\'ee\\'eb\\'ee\\'e2\\'ee\\'ea\\b0\\par\r\n"
        "\\pard\\li567\\ri283\\fi-283\\cf1\\i\\f1\\fs20 Red italic\\cf0\\i0  and \\cf2\\ul "
        "blue\\ulnone\\par\r\n"
        "\\pard{\\pntext\\f2\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf2\\pnindent0{\\pntxtb\\'b7}}\\fi-"
        "720\\li720\\f0 \\'ef\\'e5\\'f0\\'e2\\'fb\\'e9\\par\r\n"
        "{\\pntext\\f2\\'b7\\tab}\\'e2\\'f2\\'ee\\'f0\\'ee\\'e9\\par\r\n"
        "\\pard\\qr\\unknownword12 {\\*\\unknowndest hidden text}{\\info{\\title "
        "Secret}}\\u1046?\\u1099?\\uc2\\u1078\\'3f\\'3f end\\par\r\n"
        "}\r\n";
    QTextDocument doc;
    ASSERT_TRUE(RtfReader::read(rtf, &doc));
    const QString text = doc.toPlainText();
    // The space after \i0 ends the control word and the second one is text, so a single space
    // stands before "and". The last \par adds no empty line, and the bullet characters inside
    // \pntext stay out of the text.
    EXPECT_EQ(text, u"Заголовок\nRed italic and blue\nпервый\nвторой\nЖыж end"_s);
    EXPECT_FALSE(text.contains(u"hidden"_s));
    EXPECT_FALSE(text.contains(u"Secret"_s));

    const QTextBlock title = blockWith(doc, u"Заголовок"_s);
    EXPECT_EQ(title.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    const QTextCharFormat titleFormat = formatAt(doc, u"Заголовок"_s);
    EXPECT_EQ(titleFormat.fontFamilies().toStringList().value(0), u"Arial"_s);
    // \fs counts half-points: 32 becomes 16 pt, and 20 further down becomes 10 pt.
    EXPECT_EQ(titleFormat.fontPointSize(), 16);
    EXPECT_EQ(titleFormat.fontWeight(), QFont::Bold);

    const QTextCharFormat red = formatAt(doc, u"Red"_s);
    EXPECT_EQ(red.foreground().color(), QColor(255, 0, 0));
    EXPECT_TRUE(red.fontItalic());
    EXPECT_EQ(red.fontFamilies().toStringList().value(0), u"Times New Roman"_s);
    EXPECT_EQ(red.fontPointSize(), 10);
    const QTextCharFormat blue = formatAt(doc, u"blue"_s);
    EXPECT_EQ(blue.foreground().color(), QColor(0, 0, 255));
    EXPECT_TRUE(blue.fontUnderline());
    EXPECT_FALSE(blue.fontItalic());
    // \cf0 selects the empty first entry of the colour table, meaning the automatic colour. The
    // reader has to leave the brush unset; an explicit black would fail here.
    EXPECT_FALSE(formatAt(doc, u"and"_s).hasProperty(QTextFormat::ForegroundBrush));

    const QTextBlockFormat indented = blockWith(doc, u"Red"_s).blockFormat();
    // RTF measures in twips, 1440 to the inch. At 96 pixels to the inch that is 15 twips per
    // pixel, so \li567 becomes 37.8 and \fi-283 about -18.87, a hanging first line.
    EXPECT_NEAR(indented.leftMargin(), 567 / 15.0, 0.01);
    EXPECT_NEAR(indented.rightMargin(), 283 / 15.0, 0.01);
    EXPECT_NEAR(indented.textIndent(), -283 / 15.0, 0.01);

    const QTextBlock first = blockWith(doc, u"первый"_s);
    const QTextBlock second = blockWith(doc, u"второй"_s);
    ASSERT_NE(first.textList(), nullptr);
    // Compares the list objects, not just their style: neighbouring bullets must share one
    // QTextList. The second paragraph has no \pn group of its own and keeps the properties set
    // before it, until the next \pard ends the list.
    EXPECT_EQ(first.textList(), second.textList());
    EXPECT_EQ(first.textList()->format().style(), QTextListFormat::ListDisc);
    EXPECT_EQ(blockWith(doc, u"Жыж"_s).textList(), nullptr);
    EXPECT_EQ(blockWith(doc, u"Жыж"_s).blockFormat().alignment() & Qt::AlignHorizontal_Mask,
              Qt::AlignRight);
}

TEST(RtfReader, ReadsWordStyleListsAndSkipsBinaryData)
{
    // \bin4 is followed by a delimiting space and then four raw bytes, {}\}, after which three
    // braces close the picture, the result and the object. If the space were counted as data, one
    // brace too many would remain and close the outer group before "after" is reached.
    const QByteArray rtf =
        "{\\rtf1\\adeflang1025\\ansi\\ansicpg1252\\uc1\\deff0{\\fonttbl{\\f0\\froman\\fcharset204 "
        "Times New Roman{\\*\\falt Times};}}"
        "{\\stylesheet{\\ql \\fs24 Normal;}{\\*\\cs10 Default Paragraph Font;}}"
        "{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc23{\\leveltext\\'01\\u-3913 "
        "?;}}\\listid1}}"
        "{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}}"
        "\\pard\\plain\\fs24 Intro {\\object\\objemb{\\*\\objdata "
        "0102}{\\result{\\pict\\wmetafile8\\bin4 {}\\}}}}after\\par"
        "{\\listtext\\pard\\plain \\u-3913 ?\\tab}\\pard\\ls1\\ilvl0\\li720\\fi-360 \\'c0\\'c1\\par"
        "{\\listtext\\pard\\plain \\u-3913 ?\\tab}\\'c2\\'c3\\par\\pard tail}";
    QTextDocument doc;
    ASSERT_TRUE(RtfReader::read(rtf, &doc));
    // \'c0 under a 204 font is Cyrillic even though the document's page is 1252.
    EXPECT_EQ(doc.toPlainText(), u"Intro after\nАБ\nВГ\ntail"_s);
    ASSERT_NE(blockWith(doc, u"АБ"_s).textList(), nullptr);
    // \ls1 stands only in the first item. The \pard inside the second \listtext group must not end
    // the list, because closing a group restores the state from before it.
    EXPECT_EQ(blockWith(doc, u"АБ"_s).textList(), blockWith(doc, u"ВГ"_s).textList());
    EXPECT_EQ(blockWith(doc, u"tail"_s).textList(), nullptr);
}

TEST(RtfReader, SurvivesMalformedInput)
{
    // Each case still begins with {\rtf1, so the reader has to report success however the rest is
    // broken: groups left open or closed too often, escapes cut short or not hexadecimal, a \bin
    // length far beyond the data, numbers out of range.
    const QByteArray cases[] = {
        "{\\rtf1 unclosed {\\b group",
        "{\\rtf1 }}}} extra",
        "{\\rtf1 \\'",
        "{\\rtf1 \\'zz text}",
        "{\\rtf1 \\bin999999999 }",
        "{\\rtf1 \\u-999999999999 x}",
        "{\\rtf1 \\fs-5 \\f99 \\cf77 unknown font and colour\\par}",
        "{\\rtf1 \\",
    };
    for (const QByteArray& rtf : cases) {
        QTextDocument doc;
        EXPECT_TRUE(RtfReader::read(rtf, &doc)) << rtf.constData();
    }
    QTextDocument doc;
    // A negative size and indexes missing from the font and colour tables may cost formatting, but
    // not the text.
    RtfReader::read("{\\rtf1 \\fs-5 \\f99 \\cf77 unknown font and colour\\par}", &doc);
    EXPECT_EQ(doc.toPlainText(), u"unknown font and colour"_s);
}

// Damaged files of every kind: whatever the reader makes of them, writing that and reading
// it again gives the same text (a control character once slipped through here).
TEST(RtfReader, MutatedFilesReadAndRewriteToTheSameText)
{
    const QByteArray seeds[] = {
        "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset204 Arial;}}"
        "{\\colortbl ;\\red255\\green0\\blue0;}\\pard\\qc\\b\\f0\\fs32 \\'c7\\'e0 \\u1046?\\par"
        "{\\pntext\\f2\\'b7\\tab}\\li720\\fi-360 x\\par{\\*\\x y}{\\pict\\bin3 "
        "abc}\\cf1\\highlight1 z\\par}",
        "{\\rtf1{\\listtext\\pard\\plain \\u-3913 ?\\tab}\\pard\\ls1\\ilvl0\\li720\\fi-360 "
        "\\'c0\\'c1\\par"
        "\\trowd\\cellx100 a\\cell\\row}"};
    // Mostly characters with a role in RTF syntax: braces, the backslash, the quote and star of \'
    // and \*, digits and minus for arguments, and letters for control words. Random bytes would
    // seldom form a new control word.
    const char alphabet[] = "{}\\'*0123456789-abuflscqdpr ;";
    // The fixed seed makes mt19937 yield the same sequence on each run, so a failing input can be
    // reproduced.
    std::mt19937 rng(20261220);
    for (int round = 0; round < 3000; ++round) {
        QByteArray data = seeds[round % 2];
        // Gives one to eight edits per round.
        for (int edits = 1 + static_cast<int>(rng() % 8); edits > 0; --edits) {
            // The position may equal the size. Insertion then appends, while overwriting and
            // removing skip that position because no byte is there.
            const auto pos = static_cast<qsizetype>(rng() % (data.size() + 1));
            // sizeof includes the terminating NUL, which the - 1 keeps out of the draw.
            const char ch = alphabet[rng() % (sizeof alphabet - 1)];
            switch (rng() % 3) {
            case 0:
                if (pos < data.size())
                    data[pos] = ch;
                break;
            case 1:
                data.insert(pos, ch);
                break;
            default:
                if (pos < data.size())
                    data.remove(pos, 1);
            }
        }
        QTextDocument doc;
        // The return value is ignored on purpose: an edit may destroy the {\rtf header, in which
        // case the reader returns false but still loads the bytes as text, and that text has to
        // survive rewriting too.
        RtfReader::read(data, &doc);
        QTextDocument again;
        RtfReader::read(RtfWriter::write(doc), &again);
        // The reference is the first reading, not the seed, so the test accepts any interpretation
        // of damaged input as long as it is stable. ASSERT stops at the first mismatch and prints
        // its input.
        ASSERT_EQ(again.toPlainText(), doc.toPlainText()) << data.constData();
    }
}

// Returns an empty string on success and otherwise a message fit for a test failure. Standard
// output reaches *out only if the program finished, and is filled in even when it then reports an
// error.
QString runProgram(const QString& program, const QStringList& args, QByteArray* out)
{
    if (QStandardPaths::findExecutable(program).isEmpty())
        return program + u" is not installed (scripts/setup installs it)"_s;
    QProcess p;
    p.start(program, args);
    // Waits up to one minute. A program that could not be started also ends up here, since
    // waitForFinished() returns false when nothing is running.
    if (!p.waitForFinished(60000))
        return program + u" did not finish"_s;
    *out = p.readAllStandardOutput();
    // The exit code means nothing after a crash, so the exit status is tested first.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return program + u" failed: "_s + QString::fromLocal8Bit(p.readAllStandardError());
    return {};
}

// enscript highlights C source as rich text: keywords bold and coloured, Courier New.
TEST(RtfReader, OpensFileWrittenByEnscript)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(u"sample.c"_s);
    QFile f(source);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("int main(void)\n{\n    return 42;\n}\n");
    // Closing flushes the buffer; enscript opens the file by name and must find it complete.
    f.close();
    const QString target = dir.filePath(u"sample.rtf"_s);
    // enscript writes to the target given with -o, so its standard output is of no interest.
    QByteArray ignored;
    const QString error = runProgram(
        u"enscript"_s,
        {u"--language=rtf"_s, u"--color"_s, u"-Ec"_s, u"-q"_s, u"-o"_s, target, source}, &ignored);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    QFile rtfFile(target);
    ASSERT_TRUE(rtfFile.open(QIODevice::ReadOnly));
    QTextDocument doc;
    ASSERT_TRUE(RtfReader::read(rtfFile.readAll(), &doc));
    EXPECT_TRUE(doc.toPlainText().contains(u"int main(void)"_s)) << doc.toPlainText().toStdString();
    EXPECT_TRUE(doc.toPlainText().contains(u"return 42;"_s));
    const QTextCharFormat keyword = formatAt(doc, u"return"_s);
    EXPECT_EQ(keyword.fontWeight(), QFont::Bold);
    EXPECT_TRUE(keyword.hasProperty(QTextFormat::ForegroundBrush));
    EXPECT_EQ(keyword.fontFamilies().toStringList().value(0), u"Courier New"_s);
    const QTextCharFormat plain = formatAt(doc, u"42"_s);
    EXPECT_NE(plain.fontWeight(), QFont::Bold);
    // Tests for the property instead of comparing with black, so ordinary code must carry no
    // colour of its own.
    EXPECT_FALSE(plain.hasProperty(QTextFormat::ForegroundBrush));
}

// What we write must make sense to a reader that is not ours: unrtf turns it into HTML,
// which Qt's HTML parser then reads back with its formatting.
TEST(RtfWriter, OutputIsReadByUnrtf)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    bold.setFontPointSize(14);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    // A new document already contains one block, so the first paragraph is formatted in place and
    // not inserted.
    c.setBlockFormat(centred);
    c.insertText(u"Жирный заголовок"_s, bold);
    // A default block format is passed explicitly; without it the new paragraph would inherit the
    // centring.
    c.insertBlock(QTextBlockFormat());
    QTextCharFormat italicRed;
    italicRed.setFontItalic(true);
    italicRed.setForeground(QColor(255, 0, 0));
    c.insertText(u"Красный курсив"_s, italicRed);
    // Braces and the backslash are RTF syntax and need escaping, and 中 lies outside code page
    // 1251. The empty character format keeps the red italic from carrying over.
    c.insertText(u" и обычный {текст} \\ € 中"_s, QTextCharFormat());

    QTemporaryDir dir;
    const QString path = dir.filePath(u"ours.rtf"_s);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(RtfWriter::write(doc));
    f.close();
    QByteArray html;
    const QString error = runProgram(u"unrtf"_s, {u"--html"_s, path}, &html);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();

    QTextDocument seen;
    seen.setHtml(QString::fromUtf8(html));
    const QString text = seen.toPlainText();
    EXPECT_TRUE(text.contains(u"Жирный заголовок"_s)) << text.toStdString();
    // The expected text crosses the border between two runs, so a space lost or doubled where the
    // formatting changes would show.
    EXPECT_TRUE(text.contains(u"Красный курсив и обычный {текст} \\ € 中"_s)) << text.toStdString();
    EXPECT_EQ(formatAt(seen, u"Жирный"_s).fontWeight(), QFont::Bold);
    EXPECT_TRUE(formatAt(seen, u"Красный"_s).fontItalic());
    EXPECT_EQ(formatAt(seen, u"Красный"_s).foreground().color(), QColor(255, 0, 0));
    EXPECT_FALSE(formatAt(seen, u"обычный"_s).fontItalic());
    EXPECT_NE(formatAt(seen, u"обычный"_s).fontWeight(), QFont::Bold);
}

} // namespace
