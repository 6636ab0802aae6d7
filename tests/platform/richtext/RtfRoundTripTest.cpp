/*
 * Builds documents from small tables of runs and paragraphs, writes them as RTF, reads them back
 * and compares the two documents as lists of text lines. build() turns a table into a
 * QTextDocument, and describe() flattens both the original and the copy, so differences appear as
 * readable lines instead of unequal objects. Two further tests fix the byte encoding the writer
 * chooses and how the reader handles input that is not RTF. The program has its own main because
 * text documents need a GUI application for their fonts.
 */
#include "tests/platform/richtext/QtPrinters.h"
#include "platform/richtext/RtfReader.h"
#include "platform/richtext/RtfWriter.h"

#include <QGuiApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using vorta::richtext::RtfReader;
using vorta::richtext::RtfWriter;

namespace {

// One run of text with the attributes a description may carry.
struct Run
{
    QString text;
    QString family;
    qreal points;
    bool bold;
    bool italic;
    bool underline;
    // An invalid colour means that none is set, which differs from an explicit black.
    QColor color;
};

// One paragraph: its runs and layout.
struct Paragraph
{
    QList<Run> runs;
    Qt::Alignment alignment = Qt::AlignLeft;
    // Pixels, as in QTextBlockFormat. first is relative to left and may be negative: left 48 with
    // first -24 starts the first line at 24 and the others at 48.
    qreal left = 0, right = 0, first = 0;
    bool bullet = false;
};

// The caller owns the returned document; the round-trip test puts it straight into a unique_ptr.
QTextDocument* build(const QList<Paragraph>& paragraphs)
{
    auto* doc = new QTextDocument;
    QTextCursor cursor(doc);
    bool firstBlock = true;
    for (const Paragraph& p : paragraphs) {
        QTextBlockFormat bf;
        bf.setAlignment(p.alignment);
        bf.setLeftMargin(p.left);
        bf.setRightMargin(p.right);
        bf.setTextIndent(p.first);
        // A new document already has one empty block. Inserting a block for the first paragraph as
        // well would leave an empty line at the top.
        if (firstBlock)
            cursor.setBlockFormat(bf);
        else
            cursor.insertBlock(bf);
        firstBlock = false;
        if (p.bullet) {
            QTextListFormat lf;
            lf.setStyle(QTextListFormat::ListDisc);
            lf.setIndent(1);
            // A bullet directly after another joins its list, so a run of bullets forms one
            // QTextList. After an ordinary paragraph, or at the start, a new list is created.
            const QTextBlock prev = cursor.block().previous();
            if (prev.isValid() && prev.textList())
                prev.textList()->add(cursor.block());
            else
                cursor.createList(lf);
        }
        for (const Run& r : p.runs) {
            QTextCharFormat cf;
            cf.setFontFamilies({r.family});
            cf.setFontPointSize(r.points);
            cf.setFontWeight(r.bold ? QFont::Bold : QFont::Normal);
            cf.setFontItalic(r.italic);
            cf.setFontUnderline(r.underline);
            // Leaving the property unset is what lets describe() print "auto" for this run.
            if (r.color.isValid())
                cf.setForeground(r.color);
            cursor.insertText(r.text, cf);
        }
    }
    return doc;
}

// Flattens a document into comparable lines: one per run, one per paragraph.
QStringList describe(const QTextDocument& doc)
{
    QStringList out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QTextBlockFormat bf = b.blockFormat();
        // For list items one indentWidth is added to the margin, matching the single indent level
        // set in build(). A bullet with margin 0 therefore prints left=40 at Qt's default width,
        // which is where its text stands. The mask drops vertical alignment bits.
        out << QStringLiteral("P align=%1 left=%2 right=%3 first=%4 bullet=%5")
                   .arg(int(bf.alignment() & Qt::AlignHorizontal_Mask))
                   .arg(bf.leftMargin() + (b.textList() ? doc.indentWidth() : 0))
                   .arg(bf.rightMargin())
                   .arg(bf.textIndent())
                   .arg(b.textList() != nullptr);
        // Qt merges neighbouring text of equal format into one fragment, so it does not matter how
        // the writer split a run. An empty paragraph has no fragments and yields only its P line.
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat cf = it.fragment().charFormat();
            // An unset brush would report black from color(), so the property is checked first to
            // keep "no colour" and "black" apart.
            const QColor color =
                cf.hasProperty(QTextFormat::ForegroundBrush) ? cf.foreground().color() : QColor();
            out << QStringLiteral("  [%1] %2 %3pt b=%4 i=%5 u=%6 c=%7")
                       .arg(it.fragment().text(), cf.fontFamilies().toStringList().value(0))
                       .arg(cf.fontPointSize())
                       .arg(cf.fontWeight() >= QFont::DemiBold)
                       .arg(cf.fontItalic())
                       .arg(cf.fontUnderline())
                       .arg(color.isValid() ? color.name() : QStringLiteral("auto"));
        }
    }
    return out;
}

struct RoundTripCase
{
    // Becomes part of the test's name, so it must be unique and consist of letters, digits and
    // underscores.
    const char* name;
    QList<Paragraph> paragraphs;
};

class RtfRoundTrip : public testing::TestWithParam<RoundTripCase>
{
};

TEST_P(RtfRoundTrip, DocumentSurvivesWriteAndRead)
{
    std::unique_ptr<QTextDocument> original(build(GetParam().paragraphs));
    const QByteArray rtf = RtfWriter::write(*original);
    QTextDocument back;
    ASSERT_TRUE(RtfReader::read(rtf, &back));
    // Both sides pass through describe(), so any defaults Qt fills in appear equally in each. The
    // RTF is printed on a mismatch.
    EXPECT_EQ(describe(back), describe(*original)) << rtf.constData();
    EXPECT_EQ(back.toPlainText(), original->toPlainText());
}

// A default-constructed QColor is invalid, which build() takes as no colour.
const QColor kNone;
const QString kArial = QStringLiteral("Arial");
const QString kTimes = QStringLiteral("Times New Roman");

// Each case aims at something easily lost. The red of the first coloured run returns after two
// other colours, the bullets have ordinary paragraphs on both sides, and {{}} is a paragraph
// without runs, placed once in the middle and once at the very end, where a reader may drop the
// last line. The special characters include an emoji, which takes two UTF-16 units.
INSTANTIATE_TEST_SUITE_P(
    Formats, RtfRoundTrip,
    testing::Values(
        RoundTripCase{"mixed_styles",
                      {{{{u"Обычный "_s, kArial, 10, false, false, false, kNone},
                         {u"жирный"_s, kArial, 10, true, false, false, kNone},
                         {u" наклон"_s, kArial, 10, false, true, false, kNone},
                         {u" подчёркнутый"_s, kArial, 10, false, false, true, kNone},
                         {u" всё сразу"_s, kArial, 10, true, true, true, kNone}}}}},
        RoundTripCase{
            "fonts_sizes_colours",
            {{{{u"Крупно"_s, kTimes, 24, false, false, false, QColor(200, 0, 0)},
               {u" мелко"_s, kArial, 5, false, false, false, QColor(0, 0, 255)},
               {u" 72"_s, kArial, 72, true, false, false, QColor(0, 128, 0)},
               {u" снова красный"_s, kArial, 11, false, false, false, QColor(200, 0, 0)}}}}},
        RoundTripCase{
            "alignment_and_indents",
            {{{{u"Влево"_s, kArial, 10, false, false, false, kNone}}, Qt::AlignLeft, 0, 0, 0},
             {{{u"По центру"_s, kArial, 10, false, false, false, kNone}}, Qt::AlignHCenter},
             {{{u"Вправо"_s, kArial, 10, false, false, false, kNone}}, Qt::AlignRight, 0, 20, 0},
             {{{u"Отступы"_s, kArial, 10, false, false, false, kNone}},
              Qt::AlignJustify,
              40,
              8,
              16},
             {{{u"Висячая"_s, kArial, 10, false, false, false, kNone}},
              Qt::AlignLeft,
              48,
              0,
              -24}}},
        RoundTripCase{
            "bullets_between_paragraphs",
            {{{{u"Список:"_s, kArial, 10, false, false, false, kNone}}},
             {{{u"первый"_s, kArial, 10, false, false, false, kNone}},
              Qt::AlignLeft,
              0,
              0,
              0,
              true},
             {{{u"второй"_s, kArial, 10, true, false, false, kNone}}, Qt::AlignLeft, 0, 0, 0, true},
             {{{u"после списка"_s, kArial, 10, false, false, false, kNone}}}}},
        RoundTripCase{"empty_lines_kept",
                      {{{{u"до"_s, kArial, 10, false, false, false, kNone}}},
                       {{}},
                       {{{u"после"_s, kArial, 10, false, false, false, kNone}}},
                       {{}}}},
        RoundTripCase{"special_characters",
                      {{{{u"{скобки} \\ обратная\tтаб «кавычки» № € ї Ґ 中文 😀"_s, kArial, 10,
                          false, false, false, kNone}}}}}),
    [](const testing::TestParamInfo<RoundTripCase>& info) { return std::string(info.param.name); });

TEST(RtfWriter, CyrillicGoesOutAsCodePage1251AndTheRestAsUnicode)
{
    QTextDocument doc;
    doc.setPlainText(u"Ёж \u4E2D"_s);
    const QByteArray rtf = RtfWriter::write(doc);
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1251"));
    EXPECT_TRUE(rtf.contains("\\'a8\\'e6")) << rtf.constData();
    EXPECT_TRUE(rtf.contains("\\u20013?")) << rtf.constData();
    // find_first_of treats its argument as a set, so either of these two raw bytes anywhere in the
    // output fails the check.
    EXPECT_EQ(rtf.toStdString().find_first_of("\x80\xff"), std::string::npos);
}

TEST(RtfReader, PlainTextIsTakenAsTextAndReported)
{
    QTextDocument doc;
    // False means the input was not RTF, yet the document is still filled, so a caller must not
    // take false as "nothing loaded".
    EXPECT_FALSE(RtfReader::read(QByteArray("просто текст"), &doc));
    EXPECT_EQ(doc.toPlainText(), u"просто текст"_s);
    const QByteArray cp1251("\xcf\xf0\xe8\xe2\xe5\xf2"); // "Привет" in code page 1251
    // These bytes are not valid UTF-8: cf announces a two-byte character, but f0 cannot continue
    // it. The reader has to fall back to code page 1251, and the new text replaces what the
    // document held.
    EXPECT_FALSE(RtfReader::read(cp1251, &doc));
    EXPECT_EQ(doc.toPlainText(), u"Привет"_s);
}

} // namespace

int main(int argc, char** argv)
{
    // Created before any test runs and kept until all have finished, since the documents rely on
    // it for fonts.
    QGuiApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
