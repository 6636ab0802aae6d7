/*
 * Drives the rich text dialog through its tool bar, editor and ruler, and judges the outcome
 * mainly by the RTF it hands back. Tests either build TRTFDlg directly or go through CallRtfDlg;
 * there the dialog runs inside the call, so a Script must hold the handler beforehand. The
 * returned RTF is parsed into a fresh QTextDocument and its formatting is looked up by word, which
 * exercises reading, editing and writing together. A lookup takes the first occurrence of a word,
 * so sample texts need words that do not occur earlier inside others.
 */
#include "tests/client/editors/QtPrinters.h"
#include "client/shell/editors/SysRTFDlg.h"
#include "client/shell/editors/TRTFRuler.h"
#include "platform/richtext/RtfReader.h"
#include "platform/ui/Script.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFontComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using vorta::richtext::RtfReader;

namespace {

// The stored rich text as a document, to look at its formatting.
std::unique_ptr<QTextDocument> parsed(const QByteArray& rtf)
{
    auto doc = std::make_unique<QTextDocument>();
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    // After a failed read the caller still gets a document, never null.
    EXPECT_TRUE(RtfReader::read(rtf, doc.get())) << rtf.constData();
    return doc;
}

// Reads the format of the first letter of the word's first occurrence. The result is a value, so
// it stays usable after the document is gone.
QTextCharFormat formatOf(const QTextDocument& doc, const QString& word)
{
    const int at = static_cast<int>(doc.toPlainText().indexOf(word));
    EXPECT_GE(at, 0) << word.toStdString();
    // QTextCursor takes only a non-const document; the cursor is used here for reading alone.
    QTextCursor c(const_cast<QTextDocument*>(&doc));
    // A cursor reports the format of the character before it, hence the + 1: "beta" in "alpha beta
    // gamma" starts at 6, and position 7 gives the format of its "b". A word that is not found
    // (-1) has already been reported and falls back to position 1.
    c.setPosition(qMax(0, at) + 1);
    return c.charFormat();
}

// Selects the first occurrence of the word and leaves the cursor at its end, so the format at the
// cursor is that of the word's last letter. A missing word fails the test but returns only from
// this helper; the caller goes on with the old selection.
void select(QTextEdit* editor, const QString& word)
{
    QTextCursor c(editor->document());
    const int at = static_cast<int>(editor->toPlainText().indexOf(word));
    ASSERT_GE(at, 0);
    c.setPosition(at);
    c.setPosition(at + static_cast<int>(word.size()), QTextCursor::KeepAnchor);
    editor->setTextCursor(c);
}

// The first paragraph is centred 10 pt Arial (\fs counts half points) with a bold second word, its
// letters written as Windows-1251 bytes. \pard then drops the centring, so the second paragraph is
// left-aligned and differs from the first in alignment, indents, font and size.
const QByteArray kSample = "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fcharset204 "
                           "Arial;}{\\f1\\fcharset204 Times New Roman;}}"
                           "\\pard\\qc\\f0\\fs20 \\'ce\\'e1\\'fb\\'f7\\'ed\\'fb\\'e9 {\\b "
                           "\\'e6\\'e8\\'f0\\'ed\\'fb\\'e9}\\par"
                           "\\pard\\li400\\fi200\\f1\\fs28 Second\\par}";

TEST(RtfDlg, ToolBarHasTheCommandsInOrderAndNineteenSizes)
{
    // The braces matter: with QByteArray() this line would declare a function instead of an
    // object.
    TRTFDlg dialog(QByteArray{});
    EXPECT_EQ(dialog.windowTitle(), u"Редактор"_s);
    QStringList hints;
    const QList<QAction*> actions = dialog.ToolBar()->actions();
    for (QAction* a : actions) {
        if (a->isSeparator())
            continue;
        // A box placed in the tool bar carries the hint itself, while for plain commands the bar
        // makes a QToolButton and the hint is read from the action.
        const QWidget* box = dialog.ToolBar()->widgetForAction(a);
        hints << (box && !qobject_cast<const QToolButton*>(box) ? box->toolTip() : a->toolTip());
    }
    EXPECT_EQ(hints, (QStringList{u"Открыть файл"_s, u"Сохранить в файле"_s, u"Отменить"_s,
                                  u"Утолщение"_s, u"Наклон"_s, u"Подчеркивание"_s,
                                  u"Выравнивание влево"_s, u"Выравнивание по центру"_s,
                                  u"Выравнивание вправо"_s, u"Список"_s, u"Шрифт"_s, u"Шрифт"_s,
                                  u"Размер шрифта"_s, u"Отменить"_s, u"Запомнить"_s}));
    QStringList sizes;
    for (int i = 0; i < dialog.FontSize()->count(); ++i)
        sizes << dialog.FontSize()->itemText(i);
    EXPECT_EQ(sizes, (QStringList{u"5"_s, u"6"_s, u"7"_s, u"8"_s, u"9"_s, u"10"_s, u"11"_s, u"12"_s,
                                  u"14"_s, u"16"_s, u"18"_s, u"20"_s, u"22"_s, u"24"_s, u"26"_s,
                                  u"28"_s, u"36"_s, u"48"_s, u"72"_s}));
    const QFont font = dialog.Editor()->document()->defaultFont();
    EXPECT_EQ(font.family(), u"Arial"_s);
    // QFont returns -1 here if the size was set in points, so this also checks that the default
    // font is sized in pixels.
    EXPECT_EQ(font.pixelSize(), 13);
}

TEST(RtfDlg, BoldOnSelectionOnlyAndOnWhatIsTypedNext)
{
    QByteArray text = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 alpha beta gamma\\par}";
    vorta::ui::Script script;
    // Registered before CallRtfDlg, since that call does not return until the dialog is closed.
    // The cast below is unchecked: whatever opens under this name has to be a TRTFDlg.
    script.onDialog(u"RTFDlg"_s, [&](QDialog& d) {
        auto& dialog = static_cast<TRTFDlg&>(d);
        select(dialog.Editor(), u"beta"_s);
        dialog.Command(u"Утолщение"_s)->trigger();
        // Without a selection the button changes what is typed next.
        QTextCursor end(dialog.Editor()->document());
        end.movePosition(QTextCursor::End);
        dialog.Editor()->setTextCursor(end);
        EXPECT_FALSE(dialog.Command(u"Наклон"_s)->isChecked());
        dialog.Command(u"Наклон"_s)->trigger();
        // The leading space is typed in italics too, so "gamma" before it must stay upright.
        QTest::keyClicks(dialog.Editor(), u" delta"_s);
        // Saving closes the dialog, which makes CallRtfDlg return true with the new RTF in text.
        dialog.Command(u"Запомнить"_s)->trigger();
    });
    ASSERT_TRUE(CallRtfDlg(text, nullptr));
    const auto doc = parsed(text);
    EXPECT_EQ(doc->toPlainText(), u"alpha beta gamma delta"_s);
    EXPECT_EQ(formatOf(*doc, u"beta"_s).fontWeight(), QFont::Bold);
    EXPECT_NE(formatOf(*doc, u"alpha"_s).fontWeight(), QFont::Bold);
    EXPECT_NE(formatOf(*doc, u"gamma"_s).fontWeight(), QFont::Bold);
    EXPECT_FALSE(formatOf(*doc, u"gamma"_s).fontItalic());
    EXPECT_TRUE(formatOf(*doc, u"delta"_s).fontItalic());
    // Bold was given to "beta" alone and must not leak into text typed later at the end.
    EXPECT_NE(formatOf(*doc, u"delta"_s).fontWeight(), QFont::Bold);
}

TEST(RtfDlg, StyleButtonsSetExactlyTheStylesThatAreDown)
{
    TRTFDlg dialog("{\\rtf1 {\\b\\i\\ul word} rest\\par}");
    // Selecting the word brings all three buttons down, so the trigger below lifts italic instead
    // of setting it.
    select(dialog.Editor(), u"word"_s);
    EXPECT_TRUE(dialog.Command(u"Утолщение"_s)->isChecked());
    EXPECT_TRUE(dialog.Command(u"Наклон"_s)->isChecked());
    EXPECT_TRUE(dialog.Command(u"Подчеркивание"_s)->isChecked());
    dialog.Command(u"Наклон"_s)->trigger(); // now only bold and underline are down
    const auto doc = parsed(dialog.RichText());
    const QTextCharFormat f = formatOf(*doc, u"word"_s);
    EXPECT_EQ(f.fontWeight(), QFont::Bold);
    EXPECT_FALSE(f.fontItalic());
    EXPECT_TRUE(f.fontUnderline());
}

TEST(RtfDlg, StyleKeysWorkInTheEditor)
{
    TRTFDlg dialog("{\\rtf1 plain word\\par}");
    dialog.show();
    dialog.activateWindow();
    // Key presses are handled as shortcuts only in the active window, so without this wait the
    // test would depend on how fast the window system is.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    select(dialog.Editor(), u"word"_s);
    QTest::keyClick(dialog.Editor(), Qt::Key_B, Qt::ControlModifier);
    QTest::keyClick(dialog.Editor(), Qt::Key_U, Qt::ControlModifier);
    EXPECT_TRUE(dialog.Command(u"Утолщение"_s)->isChecked());
    const auto doc = parsed(dialog.RichText());
    EXPECT_EQ(formatOf(*doc, u"word"_s).fontWeight(), QFont::Bold);
    EXPECT_TRUE(formatOf(*doc, u"word"_s).fontUnderline());
    // "plain" stands in the same paragraph, which shows that the keys changed the selection and
    // not the whole paragraph.
    EXPECT_NE(formatOf(*doc, u"plain"_s).fontWeight(), QFont::Bold);
}

TEST(RtfDlg, ToolBarFollowsTheCursor)
{
    TRTFDlg dialog(kSample);
    select(dialog.Editor(), u"жирный"_s);
    EXPECT_TRUE(dialog.Command(u"Утолщение"_s)->isChecked());
    EXPECT_TRUE(dialog.Command(u"Выравнивание по центру"_s)->isChecked());
    EXPECT_EQ(dialog.FontSize()->currentText(), u"10"_s);
    EXPECT_EQ(dialog.FontName()->currentText(), u"Arial"_s);

    // Moving on to the second paragraph checks the other direction: buttons that were down have to
    // come up again.
    select(dialog.Editor(), u"Second"_s);
    EXPECT_FALSE(dialog.Command(u"Утолщение"_s)->isChecked());
    EXPECT_TRUE(dialog.Command(u"Выравнивание влево"_s)->isChecked());
    EXPECT_EQ(dialog.FontSize()->currentText(), u"14"_s);
    EXPECT_EQ(dialog.FontName()->currentText(), u"Times New Roman"_s);
    // \li400\fi200 (twips): the first line at 30 pt, the others at 20 pt.
    int first = 0, left = 0, right = 0;
    dialog.CurrentIndents(first, left, right);
    EXPECT_EQ(first, 30);
    // The left indent is counted from the first line, not from the margin: 20 - 30 = -10.
    EXPECT_EQ(left, -10);
    // With the ruler's 4/3 pixels per point, the first marker stands at 30 * 4/3 + 2 = 42 and the
    // left one at trunc(20 * 4/3) + 2 = 28.
    EXPECT_EQ(dialog.Ruler()->MarkerLeftOf(TRTFRuler::FirstMarker), TRTFRuler::FirstMarkerLeft(30));
    EXPECT_EQ(dialog.Ruler()->MarkerLeftOf(TRTFRuler::LeftMarker),
              TRTFRuler::LeftMarkerLeft(-10, 30));
}

TEST(RtfDlg, ParagraphCommandsApplyToSelectedParagraphs)
{
    TRTFDlg dialog("{\\rtf1 one\\par two\\par three\\par}");
    QTextCursor c(dialog.Editor()->document());
    c.setPosition(1);
    // The selection runs from 1 to 5, inside "one" and inside "two". Neither is covered in full,
    // yet paragraph commands have to take both.
    c.setPosition(static_cast<int>(dialog.Editor()->toPlainText().indexOf(u"two"_s)) + 1,
                  QTextCursor::KeepAnchor);
    dialog.Editor()->setTextCursor(c);
    dialog.Command(u"Список"_s)->trigger();
    dialog.Command(u"Выравнивание вправо"_s)->trigger();
    dialog.SetIndents(12, 0, 6);
    const auto doc = parsed(dialog.RichText());
    QTextBlock b = doc->begin();
    // One entry for each paragraph in order; "three" lies outside the selection and must keep its
    // plain format.
    for (const bool inList : {true, true, false}) {
        ASSERT_TRUE(b.isValid());
        EXPECT_EQ(b.textList() != nullptr, inList) << b.text().toStdString();
        EXPECT_EQ(bool(b.blockFormat().alignment() & Qt::AlignRight), inList)
            << b.text().toStdString();
        // The right indent of 6 pt comes back as a margin of 6 * 4/3 = 8 pixels.
        EXPECT_NEAR(b.blockFormat().rightMargin(), inList ? 8.0 : 0.0, 0.01)
            << b.text().toStdString();
        b = b.next();
    }
    // The selection is still in place, so a second trigger takes the same paragraphs out of the
    // list.
    dialog.Command(u"Список"_s)->trigger();
    const auto after = parsed(dialog.RichText());
    EXPECT_EQ(after->begin().textList(), nullptr);
}

TEST(RtfDlg, FontSizeBoxAndFontDialog)
{
    TRTFDlg dialog("{\\rtf1 {\\fs20 word} rest\\par}");
    select(dialog.Editor(), u"word"_s);
    dialog.FontSize()->setEditText(u"36"_s);
    // Setting the text of the box does not stand for the user confirming it, so the handler is
    // called by hand.
    dialog.FontSizeChange();
    EXPECT_EQ(formatOf(*parsed(dialog.RichText()), u"word"_s).fontPointSize(), 36);
    // A size that is not a whole number is refused and the box shows the size again.
    dialog.FontSize()->setEditText(u"10,5"_s);
    dialog.FontSizeChange();
    EXPECT_EQ(dialog.FontSize()->currentText(), u"36"_s);
    EXPECT_EQ(formatOf(*parsed(dialog.RichText()), u"word"_s).fontPointSize(), 36);

    vorta::ui::Script script;
    QFont chosen(u"Times New Roman"_s, 18);
    chosen.setItalic(true);
    // The answer has to be waiting before the command is triggered, because the font dialog opens
    // inside trigger().
    script.answerFont(chosen);
    dialog.Command(u"Шрифт"_s)->trigger();
    // The parsed document is a temporary that dies at the end of this statement; the format is a
    // copy and outlives it.
    const QTextCharFormat f = formatOf(*parsed(dialog.RichText()), u"word"_s);
    EXPECT_EQ(f.fontFamilies().toStringList().value(0), u"Times New Roman"_s);
    EXPECT_EQ(f.fontPointSize(), 18);
    EXPECT_TRUE(f.fontItalic());
    // "rest" has no \fs of its own and so keeps RTF's default of 24 half points, 12 pt. The chosen
    // font must not reach it.
    EXPECT_EQ(formatOf(*parsed(dialog.RichText()), u"rest"_s).fontPointSize(), 12);
}

TEST(RtfDlg, CancelLeavesTheFieldAndNullOpensEmpty)
{
    // The copy shares its data with kSample until one of them is written to, so kSample stays a
    // valid reference for the comparison below.
    QByteArray text = kSample;
    vorta::ui::Script script;
    script.onDialog(
        u"RTFDlg"_s,
        [](QDialog& d) {
            auto& dialog = static_cast<TRTFDlg&>(d);
            dialog.Editor()->selectAll();
            // The whole text is overwritten first, so an unchanged field really shows that cancel
            // dropped an edit.
            QTest::keyClicks(dialog.Editor(), u"replaced"_s);
            // "Отменить" is the hint of both undo and cancel; the later one closes.
            QAction* cancel = dialog.findChild<QAction*>(u"CancelButton"_s);
            // A failure here leaves only the handler, not the test around it.
            ASSERT_NE(cancel, nullptr);
            EXPECT_EQ(cancel->toolTip(), u"Отменить"_s);
            cancel->trigger();
        },
        1);
    EXPECT_FALSE(CallRtfDlg(text, nullptr));
    EXPECT_EQ(text, kSample);

    // A null array stands for a field that has never been filled.
    QByteArray empty;
    script.onDialog(
        u"RTFDlg"_s,
        [](QDialog& d) {
            auto& dialog = static_cast<TRTFDlg&>(d);
            EXPECT_TRUE(dialog.Editor()->toPlainText().isEmpty());
            dialog.Command(u"Запомнить"_s)->trigger();
        },
        1);
    EXPECT_TRUE(CallRtfDlg(empty, nullptr));
    // Saving an empty text still stores a complete RTF document, not an empty array.
    EXPECT_TRUE(empty.startsWith("{\\rtf1"));
    EXPECT_TRUE(parsed(empty)->toPlainText().isEmpty());
}

TEST(RtfDlg, OpenAndSaveFiles)
{
    QTemporaryDir dir;
    const QString in = dir.filePath(u"in.rtf"_s);
    QFile f(in);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(kSample);
    // Closing writes out the buffered bytes, so the dialog finds the whole file.
    f.close();
    TRTFDlg dialog("{\\rtf1 old text\\par}");
    vorta::ui::Script script;
    script.answerFile(in);
    dialog.FileOpenExecute();
    // "old text" is gone, so opening replaces the text instead of adding to it. The last \par ends
    // "Second" without starting an empty third paragraph.
    EXPECT_EQ(dialog.Editor()->toPlainText(), u"Обычный жирный\nSecond"_s);
    const QString out = dir.filePath(u"out.txt"_s);
    script.answerFile(out, 2);
    dialog.FileSaveExecute();
    QFile saved(out);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const auto doc = parsed(saved.readAll()); // rich text even under a .txt name
    EXPECT_EQ(doc->toPlainText(), u"Обычный жирный\nSecond"_s);
    EXPECT_EQ(formatOf(*doc, u"жирный"_s).fontWeight(), QFont::Bold);

    // Both answers are queued up front: the name of a file that does not exist, then the button
    // for the message it leads to. The loaded text has to survive the failed opening.
    script.answerFile(dir.filePath(u"missing.rtf"_s));
    script.answer(vorta::ui::Button::Ok);
    dialog.FileOpenExecute();
    EXPECT_EQ(script.messages().size(), 1);
    EXPECT_EQ(dialog.Editor()->toPlainText(), u"Обычный жирный\nSecond"_s);
    EXPECT_TRUE(script.problems().isEmpty()) << script.problems().join(u"; "_s).toStdString();
}

// A file that another program wrote (enscript's highlighted C source) opens in the editor
// with its formatting, and the tool bar shows it.
TEST(RtfDlg, OpensFileWrittenByAnotherProgram)
{
    // A missing tool counts as a failure rather than a skip, so the test cannot drop out
    // unnoticed.
    if (QStandardPaths::findExecutable(u"enscript"_s).isEmpty())
        FAIL() << "enscript is not installed (scripts/setup installs it)";
    QTemporaryDir dir;
    QFile source(dir.filePath(u"hello.c"_s));
    ASSERT_TRUE(source.open(QIODevice::WriteOnly));
    // "return" is a keyword, which the highlighter makes bold, and "7;" is not; the checks at the
    // end rest on this difference.
    source.write("int main(void)\n{\n    return 7;\n}\n");
    source.close();
    const QString rtf = dir.filePath(u"hello.rtf"_s);
    QProcess enscript;
    // Arguments go to the program as a list without a shell, so a temporary path with spaces needs
    // no quoting.
    enscript.start(u"enscript"_s, {u"--language=rtf"_s, u"--color"_s, u"-Ec"_s, u"-q"_s, u"-o"_s,
                                   rtf, source.fileName()});
    // Returns false also when the program did not start or ran longer than a minute. The exit code
    // has a meaning only after this.
    ASSERT_TRUE(enscript.waitForFinished(60000));
    ASSERT_EQ(enscript.exitCode(), 0);

    TRTFDlg dialog(QByteArray{});
    vorta::ui::Script script;
    script.answerFile(rtf);
    dialog.FileOpenExecute();
    EXPECT_TRUE(dialog.Editor()->toPlainText().contains(u"return 7;"_s));
    select(dialog.Editor(), u"return"_s);
    EXPECT_TRUE(dialog.Command(u"Утолщение"_s)->isChecked());
    EXPECT_EQ(dialog.FontName()->currentText(), u"Courier New"_s);
    // Asks only whether a text colour was set at all, not which one, so the tool's choice of
    // colours does not matter.
    EXPECT_TRUE(
        dialog.Editor()->textCursor().charFormat().hasProperty(QTextFormat::ForegroundBrush));
    select(dialog.Editor(), u"7;"_s);
    EXPECT_FALSE(dialog.Command(u"Утолщение"_s)->isChecked());
}

TEST(RtfDlg, RulerDragChangesTheParagraph)
{
    TRTFDlg dialog("{\\rtf1 one\\par two\\par}");
    dialog.show();
    QTextCursor c(dialog.Editor()->document());
    c.setPosition(1);
    dialog.Editor()->setTextCursor(c);
    TRTFRuler* ruler = dialog.Ruler();
    const int leftMarker = ruler->MarkerLeftOf(TRTFRuler::LeftMarker);
    // The left marker is in the lower part of the ruler, so the press is measured up from the
    // bottom edge. It hits the middle of the marker, which makes the grab offset MarkerWidth / 2.
    const QPoint press(leftMarker + TRTFRuler::MarkerWidth / 2, ruler->height() - 4);
    QTest::mousePress(ruler, Qt::LeftButton, Qt::NoModifier, press);
    // Built by hand to look like a drag: no button caused the move, but the left one is held down.
    QMouseEvent move(QEvent::MouseMove, QPointF(press + QPoint(40, 0)),
                     ruler->mapToGlobal(QPointF(press + QPoint(40, 0))), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(ruler, &move);
    QTest::mouseRelease(ruler, Qt::LeftButton, Qt::NoModifier, press + QPoint(40, 0));
    int first = 0, left = 0, right = 0;
    dialog.CurrentIndents(first, left, right);
    EXPECT_EQ(first, 0);
    // With zero indents the marker starts at 2 and ends at 42, which gives (42 + 4 - 6) * 3/4 = 30
    // pt.
    EXPECT_EQ(left,
              TRTFRuler::LeftIndentFromMarker(leftMarker + 40, TRTFRuler::MarkerWidth / 2, 0));
    EXPECT_GT(left, 0);
    // Only the paragraph at the cursor moved.
    const QTextBlock second = dialog.Editor()->document()->begin().next();
    EXPECT_EQ(second.blockFormat().textIndent(), 0);
}

} // namespace
