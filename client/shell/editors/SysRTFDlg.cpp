/*
 * Edits rich text in a modal dialog with a tool bar and an indent ruler, taking RTF bytes in and
 * giving RTF bytes back. RtfReader fills the editor's document, the commands change that document
 * directly, and RtfWriter turns it into bytes again once the dialog is accepted. Control runs both
 * ways: commands and ruler format the text at the cursor, and SelectionChange copies the format at
 * the cursor back to the buttons, boxes and ruler. The flag m_updating keeps that copying from
 * being taken for user commands.
 */
#include "client/shell/editors/SysRTFDlg.h"

#include "client/shell/editors/TRTFRuler.h"
#include "platform/db/Field.h"
#include "platform/richtext/RtfReader.h"
#include "platform/richtext/RtfWriter.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ImageList.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFontComboBox>
#include <QGuiApplication>
#include <QIcon>
#include <QLineEdit>
#include <QSaveFile>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextFrame>
#include <QTextList>
#include <QToolBar>
#include <QVBoxLayout>

using vorta::richtext::RtfReader;
using vorta::richtext::RtfWriter;

namespace {

// Points to the document's pixels at 96 dpi and back.
qreal PointsToPixels(int points)
{
    return points * TRTFRuler::RulerAdj;
}

int PixelsToPoints(qreal pixels)
{
    // Rounds to whole points, so 13 pixels, which are 9.75 points, come out as 10.
    return qRound(pixels / TRTFRuler::RulerAdj);
}

} // namespace

// Text is replaced only after the dialog is accepted; on cancel it keeps its former bytes.
bool CallRtfDlg(QByteArray& Text, QWidget* Parent)
{
    TRTFDlg dialog(Text, Parent);
    if (vorta::ui::exec(dialog) != QDialog::Accepted)
        return false;
    Text = dialog.RichText();
    return true;
}

bool CallRtfDlg(vorta::db::Field* Text, QWidget* Parent)
{
    const QVariant stored = Text->value();
    // Rich text is 7-bit, so a text blob's characters are its bytes.
    QByteArray bytes = stored.isNull()                         ? QByteArray()
                       : stored.typeId() == QMetaType::QString ? stored.toString().toLatin1()
                                                               : stored.toByteArray();
    if (!CallRtfDlg(bytes, Parent))
        return false;
    // A memo field is given text and other fields raw bytes, mirroring the reading above. The
    // field is assigned after every confirmation, whether or not the text was changed.
    if (Text->type() == vorta::db::FieldType::Memo)
        Text->setValue(QString::fromLatin1(bytes));
    else
        Text->setValue(bytes);
    return true;
}

// The sizes offered in the size box. The box can be edited, so other whole sizes may be typed.
const QList<int>& TRTFDlg::FontSizes()
{
    static const QList<int> sizes = {5,  6,  7,  8,  9,  10, 11, 12, 14, 16,
                                     18, 20, 22, 24, 26, 28, 36, 48, 72};
    return sizes;
}

// Builds the tool bar in the order of the AddCommand calls, then loads the text, and only then
// connects the editor's signals. Loading therefore does not run SelectionChange over and over; one
// call at the end brings the controls into line.
TRTFDlg::TRTFDlg(const QByteArray& Text, QWidget* Parent)
    : QDialog(Parent), m_toolBar(new QToolBar(this)), m_ruler(new TRTFRuler(this)),
      m_editor(new QTextEdit(this))
{
    // The tool bar's pictures come from the desktop icon theme, found on every platform.
    vorta::widgets::ImageList::setUpTheme();
    setObjectName(QStringLiteral("RTFDlg"));
    setWindowTitle(QStringLiteral("Редактор"));
    m_toolBar->setObjectName(QStringLiteral("ToolBar"));
    m_toolBar->setIconSize(QSize(16, 16));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_ruler->setObjectName(QStringLiteral("Ruler"));
    m_editor->setObjectName(QStringLiteral("Editor"));

    QFont editorFont(QStringLiteral("Arial"));
    editorFont.setPixelSize(13);
    m_editor->document()->setDefaultFont(editorFont);
    m_editor->setFont(editorFont);
    m_ruler->SetTabStop(m_editor->tabStopDistance());

    QAction* open = AddCommand(QStringLiteral("Открыть файл"), QStringLiteral("document-open"),
                               QStringLiteral("OpenButton"));
    open->setShortcut(QKeySequence::Open);
    connect(open, &QAction::triggered, this, &TRTFDlg::FileOpenExecute);
    QAction* save = AddCommand(QStringLiteral("Сохранить в файле"), QStringLiteral("document-save"),
                               QStringLiteral("SaveButton"));
    save->setShortcut(QKeySequence::Save);
    connect(save, &QAction::triggered, this, &TRTFDlg::FileSaveExecute);
    connect(AddCommand(QStringLiteral("Отменить"), QStringLiteral("edit-undo"),
                       QStringLiteral("UndoButton")),
            &QAction::triggered, m_editor, &QTextEdit::undo);
    m_toolBar->addSeparator();
    m_bold = AddCommand(QStringLiteral("Утолщение"), QStringLiteral("format-text-bold"),
                        QStringLiteral("BoldButton"), true);
    m_italic = AddCommand(QStringLiteral("Наклон"), QStringLiteral("format-text-italic"),
                          QStringLiteral("ItalicButton"), true);
    m_underline =
        AddCommand(QStringLiteral("Подчеркивание"), QStringLiteral("format-text-underline"),
                   QStringLiteral("UnderlineButton"), true);
    // The usual keys of a word processor; undo keeps the editor's own Ctrl+Z.
    m_bold->setShortcut(QKeySequence::Bold);
    m_italic->setShortcut(QKeySequence::Italic);
    m_underline->setShortcut(QKeySequence::Underline);
    // The triggered signal comes from a user's action and not from setChecked, so SelectionChange
    // can set these buttons without applying a format.
    for (QAction* a : {m_bold, m_italic, m_underline})
        connect(a, &QAction::triggered, this, &TRTFDlg::StyleButtonClick);
    m_toolBar->addSeparator();
    // The group is exclusive, so checking one alignment clears the other two.
    m_alignGroup = new QActionGroup(this);
    m_left = AddCommand(QStringLiteral("Выравнивание влево"), QStringLiteral("format-justify-left"),
                        QStringLiteral("LeftAlign"), true);
    m_center =
        AddCommand(QStringLiteral("Выравнивание по центру"),
                   QStringLiteral("format-justify-center"), QStringLiteral("CenterAlign"), true);
    m_right =
        AddCommand(QStringLiteral("Выравнивание вправо"), QStringLiteral("format-justify-right"),
                   QStringLiteral("RightAlign"), true);
    for (QAction* a : {m_left, m_center, m_right}) {
        m_alignGroup->addAction(a);
        connect(a, &QAction::triggered, this, &TRTFDlg::AlignButtonClick);
    }
    m_left->setChecked(true);
    m_bullets = AddCommand(QStringLiteral("Список"), QStringLiteral("format-list-unordered"),
                           QStringLiteral("BulletsButton"), true);
    connect(m_bullets, &QAction::triggered, this, &TRTFDlg::BulletsButtonClick);
    m_toolBar->addSeparator();
    connect(AddCommand(QStringLiteral("Шрифт"), QStringLiteral("preferences-desktop-font"),
                       QStringLiteral("FontButton")),
            &QAction::triggered, this, &TRTFDlg::FontButtonClick);

    m_fontName = new QFontComboBox(this);
    m_fontName->setObjectName(QStringLiteral("FontName"));
    m_fontName->setToolTip(QStringLiteral("Шрифт"));
    m_fontName->setMaximumWidth(160);
    m_toolBar->addWidget(m_fontName);
    // This signal is also sent when code changes the font, as SelectionChange does; m_updating
    // makes FontNameChange ignore those calls.
    connect(m_fontName, &QFontComboBox::currentFontChanged, this, &TRTFDlg::FontNameChange);
    m_fontSize = new QComboBox(this);
    m_fontSize->setObjectName(QStringLiteral("FontSize"));
    m_fontSize->setToolTip(QStringLiteral("Размер шрифта"));
    m_fontSize->setEditable(true);
    // Typed sizes are applied but not added to the list.
    m_fontSize->setInsertPolicy(QComboBox::NoInsert);
    for (const int size : FontSizes())
        m_fontSize->addItem(QString::number(size));
    m_fontSize->setMinimumContentsLength(3);
    m_toolBar->addWidget(m_fontSize);
    connect(m_fontSize, &QComboBox::textActivated, this, &TRTFDlg::FontSizeChange);
    m_toolBar->addSeparator();
    connect(AddCommand(QStringLiteral("Отменить"), QStringLiteral("dialog-cancel"),
                       QStringLiteral("CancelButton")),
            &QAction::triggered, this, &QDialog::reject);
    connect(AddCommand(QStringLiteral("Запомнить"), QStringLiteral("dialog-ok-apply"),
                       QStringLiteral("OkButton")),
            &QAction::triggered, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_ruler);
    layout->addWidget(m_editor);

    // A null text leaves the new document empty.
    if (!Text.isNull())
        RtfReader::read(Text, m_editor->document());
    // Done after reading, so that the margins are set on the document as loaded.
    SetFormattingRect();
    m_editor->document()->setModified(false);
    // Comes last of the loading steps, because setting the margins is itself a change that can be
    // undone. Undo thus cannot go back beyond the text as it was opened.
    m_editor->document()->clearUndoRedoStacks();

    connect(m_editor, &QTextEdit::cursorPositionChanged, this, &TRTFDlg::SelectionChange);
    connect(m_editor, &QTextEdit::currentCharFormatChanged, this, &TRTFDlg::SelectionChange);
    connect(m_editor, &QTextEdit::selectionChanged, this, &TRTFDlg::SelectionChange);
    connect(m_ruler, &TRTFRuler::IndentsChanged, this, &TRTFDlg::SetIndents);

    setFixedSize(720, 460);
    // The fixed size is already in force, so rect() has its final extent.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    SelectionChange();
    m_editor->setFocus();
}

// Makes an action, puts it at the end of the tool bar and returns it for connecting. The hint
// serves both as the tool tip and as the key by which Command finds the action.
QAction* TRTFDlg::AddCommand(const QString& Hint, const QString& Icon, const QString& Name,
                             bool Checkable)
{
    auto* action = new QAction(QIcon::fromTheme(Icon), Hint, this);
    action->setObjectName(Name);
    action->setToolTip(Hint);
    action->setCheckable(Checkable);
    m_toolBar->addAction(action);
    return action;
}

// Finds an action by its tool tip, the first on the bar winning, or returns null. Undo and cancel
// share the hint "Отменить"; undo is added earlier and is the one found.
QAction* TRTFDlg::Command(const QString& Hint) const
{
    const QList<QAction*> actions = m_toolBar->actions();
    for (QAction* a : actions)
        if (a->toolTip() == Hint)
            return a;
    return nullptr;
}

QByteArray TRTFDlg::RichText() const
{
    return RtfWriter::write(*m_editor->document());
}

// The formatting area is the client area less the gutter on the left and the right.
void TRTFDlg::SetFormattingRect()
{
    QTextDocument* doc = m_editor->document();
    doc->setDocumentMargin(2);
    QTextFrameFormat root = doc->rootFrame()->frameFormat();
    // The gutter is set as a margin of the root frame, so it belongs to the document's layout and
    // not to any paragraph's own indents.
    root.setLeftMargin(TRTFRuler::Gutter);
    root.setRightMargin(TRTFRuler::Gutter);
    doc->rootFrame()->setFrameFormat(root);
}

void TRTFDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    SetFormattingRect();
}

// Reads a file into the editor. The caller's text is not affected until the dialog is accepted.
void TRTFDlg::FileOpenExecute()
{
    if (m_updating)
        return;
    const QString path = vorta::ui::openFileName(
        QStringLiteral("Открыть файл"), {QStringLiteral("RTF файл (*.rtf)")},
        QCoreApplication::applicationDirPath() + QLatin1Char('/'), nullptr, this);
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        vorta::ui::error(
            QStringLiteral("Не удалось открыть файл \"%1\": %2").arg(path, file.errorString()),
            this);
        return;
    }
    RtfReader::read(file.readAll(), m_editor->document());
    // The same steps as after the first loading: margins are set again, then the controls follow
    // the text now at the cursor.
    SetFormattingRect();
    SelectionChange();
}

// Writes the current text to a file and leaves the dialog open; what the caller receives is still
// decided by accepting or cancelling.
void TRTFDlg::FileSaveExecute()
{
    if (m_updating)
        return;
    const QString path = vorta::ui::saveFileName(
        QStringLiteral("Сохранить в файле"),
        {QStringLiteral("RTF файл (*.rtf)"), QStringLiteral("Текстовый файл (*.txt)")},
        QCoreApplication::applicationDirPath() + QLatin1Char('/'), nullptr, this);
    if (path.isEmpty())
        return;
    QSaveFile file(path);
    // An existing file is replaced only by the commit, so a failed write leaves it as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(RichText()) < 0 || !file.commit())
        vorta::ui::error(
            QStringLiteral("Не удалось записать файл \"%1\": %2").arg(path, file.errorString()),
            this);
}

// Merging touches only the properties set in Format, which is why each caller fills in just what
// it means to change.
void TRTFDlg::ApplyCharFormat(const QTextCharFormat& Format)
{
    // On a selection this changes the selection; without one, what is typed next.
    m_editor->mergeCurrentCharFormat(Format);
}

void TRTFDlg::StyleButtonClick()
{
    if (m_updating)
        return;
    // All three styles are written together from the buttons, so a click on one also gives the
    // selection the other two as the tool bar shows them.
    QTextCharFormat format;
    format.setFontWeight(m_bold->isChecked() ? QFont::Bold : QFont::Normal);
    format.setFontItalic(m_italic->isChecked());
    format.setFontUnderline(m_underline->isChecked());
    ApplyCharFormat(format);
}

void TRTFDlg::AlignButtonClick()
{
    if (m_updating)
        return;
    if (m_center->isChecked())
        m_editor->setAlignment(Qt::AlignHCenter);
    else if (m_right->isChecked())
        m_editor->setAlignment(Qt::AlignRight);
    else
        m_editor->setAlignment(Qt::AlignLeft);
}

// Turns the paragraphs of the selection into a bulleted list or takes them out of their lists,
// according to the state the click has just given the button.
void TRTFDlg::BulletsButtonClick()
{
    if (m_updating)
        return;
    QTextCursor cursor = m_editor->textCursor();
    // Groups the changes to all paragraphs into one step for undo.
    cursor.beginEditBlock();
    if (m_bullets->isChecked()) {
        QTextListFormat list;
        list.setStyle(QTextListFormat::ListDisc);
        list.setIndent(1);
        cursor.createList(list);
    } else {
        QTextDocument* doc = m_editor->document();
        // Without a selection both ends are the cursor, so just the paragraph holding it is
        // handled.
        QTextBlock block = doc->findBlock(cursor.selectionStart());
        const QTextBlock last = doc->findBlock(cursor.selectionEnd());
        for (;;) {
            if (QTextList* list = block.textList()) {
                list->remove(block);
                QTextCursor c(block);
                // Read after the removal, because a block's format also carries its link to the
                // list; writing back an earlier copy would restore that link.
                QTextBlockFormat f = block.blockFormat();
                // Leaving a list keeps the list's indent on the paragraph, so it is set back to
                // zero.
                f.setIndent(0);
                c.setBlockFormat(f);
            }
            // Tested after the work, so that the last paragraph is included; the check for
            // validity ends the loop at the end of the document.
            if (block == last || !block.isValid())
                break;
            block = block.next();
        }
    }
    cursor.endEditBlock();
}

void TRTFDlg::FontButtonClick()
{
    if (m_updating)
        return;
    QFont font = m_editor->currentCharFormat().font();
    if (!vorta::ui::chooseFont(font, this))
        return;
    QTextCharFormat format;
    format.setFontFamilies({font.family()});
    // A font sized in pixels reports a point size of -1; the text then keeps the size it has.
    if (font.pointSizeF() > 0)
        format.setFontPointSize(font.pointSizeF());
    format.setFontWeight(font.bold() ? QFont::Bold : QFont::Normal);
    format.setFontItalic(font.italic());
    format.setFontUnderline(font.underline());
    format.setFontStrikeOut(font.strikeOut());
    ApplyCharFormat(format);
    SelectionChange();
}

void TRTFDlg::FontNameChange()
{
    if (m_updating)
        return;
    QTextCharFormat format;
    format.setFontFamilies({m_fontName->currentFont().family()});
    ApplyCharFormat(format);
}

void TRTFDlg::FontSizeChange()
{
    if (m_updating)
        return;
    bool ok = false;
    // Only whole numbers pass: "12" with spaces around it is taken, while "10.5" fails and resets
    // the box.
    const int size = m_fontSize->currentText().trimmed().toInt(&ok);
    if (!ok || size < 1 || size > 1638) {
        // Not a whole number of points: the box goes back to the size at the cursor.
        SelectionChange();
        return;
    }
    QTextCharFormat format;
    format.setFontPointSize(size);
    ApplyCharFormat(format);
}

// Reads the indents of the paragraph at the cursor in whole points, as the ruler wants them: the
// first line's indent from the edge, and the other lines' indent relative to the first. It is the
// inverse of SetIndents.
void TRTFDlg::CurrentIndents(int& FirstIndent, int& LeftIndent, int& RightIndent) const
{
    const QTextBlock block = m_editor->textCursor().block();
    const QTextBlockFormat f = block.blockFormat();
    FirstIndent = PixelsToPoints(f.leftMargin() + f.textIndent());
    LeftIndent = PixelsToPoints(-f.textIndent());
    RightIndent = PixelsToPoints(f.rightMargin());
}

// Applies the ruler's indents. Qt keeps the margin of the whole paragraph and the first line's
// offset from it, so FirstIndent 18 and LeftIndent 9 become a margin of 27 points and an offset of
// -9. CurrentIndents gets back 27 - 9 = 18 and 9.
void TRTFDlg::SetIndents(int FirstIndent, int LeftIndent, int RightIndent)
{
    if (m_updating)
        return;
    QTextBlockFormat f;
    f.setLeftMargin(PointsToPixels(FirstIndent + LeftIndent));
    f.setTextIndent(PointsToPixels(-LeftIndent));
    f.setRightMargin(PointsToPixels(RightIndent));
    // Merged, so alignment and other paragraph properties survive; with a selection it affects
    // every paragraph in it.
    m_editor->textCursor().mergeBlockFormat(f);
    SelectionChange();
}

// Copies the state at the cursor to the tool bar and the ruler. It also serves to undo a rejected
// entry, as FontSizeChange does when the typed size is not valid.
void TRTFDlg::SelectionChange()
{
    // While this is set, the command handlers return at once. It must be cleared on every way out:
    // a return added in between would leave the formatting commands dead.
    m_updating = true;
    const QTextCharFormat format = m_editor->currentCharFormat();
    const QFont font = format.font();
    m_bold->setChecked(font.bold());
    m_italic->setChecked(font.italic());
    m_underline->setChecked(font.underline());
    const QTextBlock block = m_editor->textCursor().block();
    m_bullets->setChecked(block.textList() != nullptr);
    const Qt::Alignment align = m_editor->alignment() & Qt::AlignHorizontal_Mask;
    // Anything that is neither centred nor right, justified text included, is shown as left.
    if (align & Qt::AlignHCenter)
        m_center->setChecked(true);
    else if (align & Qt::AlignRight)
        m_right->setChecked(true);
    else
        m_left->setChecked(true);
    // Has to come before setEditText, since choosing the font also changes the text in the box.
    m_fontName->setCurrentFont(font);
    // The box names the font the text asks for, also when the system draws it with a
    // substitute (Arial shown as Arial, not as the metric twin it is drawn with).
    const QStringList families = format.fontFamilies().toStringList();
    m_fontName->setEditText(families.isEmpty() || families.first().isEmpty() ? font.family()
                                                                             : families.first());
    // Takes the size set in the text, then the font's point size, and last its pixels at 0.75
    // points each: 13 pixels give 9.75, shown as 10.
    const qreal points = format.fontPointSize() > 0 ? format.fontPointSize()
                         : font.pointSizeF() > 0    ? font.pointSizeF()
                                                    : font.pixelSize() * 0.75;
    m_fontSize->setEditText(QString::number(qRound(points)));
    int first = 0;
    int left = 0;
    int right = 0;
    CurrentIndents(first, left, right);
    m_ruler->SetIndents(first, left, right);
    m_updating = false;
}
