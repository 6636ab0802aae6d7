/*
 * Turns RTF bytes into the text, formats and bullet lists of a QTextDocument, and loads data
 * without the RTF signature as plain text. The parser sends braces to a state stack, backslashes
 * to the control handlers and other bytes to the decoder. Decoded characters gather in a pending
 * run, which must be inserted before the character format changes; paragraph settings are applied
 * when the paragraph ends. The destination is part of the stacked state, so a closing brace ends a
 * font table or skipped section just as it ends bold. A last step removes the surplus empty block.
 */
#include "platform/richtext/RtfReader.h"

#include "platform/richtext/CodePage.h"

#include <QStringDecoder>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

namespace vorta::richtext {

namespace {

// Twips (1/20 point) to the document's pixel units at 96 dpi: 1 pt = 4/3 px.
qreal twipsToPixels(int twips)
{
    // One point is 20 twips and 4/3 px, so a pixel is 15 twips: 720 twips, half an inch, give 48
    // px.
    return twips / 15.0;
}

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Destinations whose content is not document text (document information, pictures,
// headers, field instructions, list definitions, ...). Starred destinations are skipped too.
const char* const kSkippedDestinations[] = {"stylesheet", "info",
                                            "pict",       "header",
                                            "headerl",    "headerr",
                                            "headerf",    "footer",
                                            "footerl",    "footerr",
                                            "footerf",    "footnote",
                                            "fldinst",    "object",
                                            "objdata",    "xe",
                                            "tc",         "txe",
                                            "bkmkstart",  "bkmkend",
                                            "listtable",  "listoverridetable",
                                            "revtbl",     "rsidtbl",
                                            "pn",         "author",
                                            "operator",   "title",
                                            "subject",    "comment",
                                            "keywords",   "doccomm",
                                            "printim",    "creatim",
                                            "revtim",     "buptim",
                                            "filetbl",    "nonshppict",
                                            "shp",        "shpinst",
                                            "sp",         "generator",
                                            "template",   "latentstyles"};

} // namespace

RtfReader::RtfReader(QTextDocument* document) : document_(document), cursor_(document) {}

// Leading blanks and line breaks are allowed before the signature. Empty or too short data simply
// fails the comparison, since mid() returns only what is left.
bool RtfReader::isRichText(const QByteArray& data)
{
    qsizetype i = 0;
    while (i < data.size() &&
           (data[i] == ' ' || data[i] == '\r' || data[i] == '\n' || data[i] == '\t'))
        ++i;
    return data.mid(i, 5) == "{\\rtf";
}

// Replaces the document's content in either case; the result tells whether the data was read as
// rich text or as plain text.
bool RtfReader::read(const QByteArray& data, QTextDocument* document)
{
    document->clear();
    if (!isRichText(data)) {
        auto utf8 = QStringDecoder(QStringDecoder::Utf8);
        QString text = utf8(data);
        // The error flag is set by the conversion itself, so it can be tested only after the
        // decoded text has been produced. Bytes that are not valid UTF-8 are decoded again from
        // the start as Windows-1251.
        if (utf8.hasError()) {
            const CodePage cp(1251);
            text.clear();
            for (const char c : data)
                text += cp.decode(static_cast<unsigned char>(c));
        }
        document->setPlainText(text);
        return false;
    }
    RtfReader reader(document);
    // One edit block around the whole import spares the document a layout update for every
    // inserted run.
    reader.cursor_.beginEditBlock();
    reader.parse(data);
    reader.finish();
    reader.cursor_.endEditBlock();
    // The import is not something the user should undo, so the history starts empty after loading.
    document->clearUndoRedoStacks();
    return true;
}

void RtfReader::parse(const QByteArray& data)
{
    qsizetype pos = 0;
    const qsizetype size = data.size();
    while (pos < size) {
        const char c = data[pos];
        if (c == '{') {
            flush();
            stack_.append(state_);
            ++pos;
        } else if (c == '}') {
            // The run has to be inserted while the group's own state is still current; after the
            // pop, the word in "{\b word}" would lose its bold.
            flush();
            // A font name is normally stored at its semicolon; this catches a name that the
            // group's end cuts off without one.
            if (state_.destination == Destination::FontTable &&
                !fontTableName_.trimmed().isEmpty()) {
                fonts_[fontTableCurrent_].name = fontTableName_.trimmed();
                fontTableName_.clear();
            }
            if (stack_.isEmpty())
                break; // the document's closing brace; anything after it is not rich text
            state_ = stack_.takeLast();
            ++pos;
        } else if (c == '\\') {
            pos = controlAt(data, pos);
        } else if (c == '\r' || c == '\n') {
            // Raw line breaks only wrap the RTF source and carry no text; paragraphs come from
            // control words.
            ++pos;
        } else {
            // Gathers everything up to the next special byte, so the run is decoded in one call
            // with one code page.
            qsizetype end = pos;
            while (end < size && data[end] != '{' && data[end] != '}' && data[end] != '\\' &&
                   data[end] != '\r' && data[end] != '\n')
                ++end;
            textBytes(data.mid(pos, end - pos));
            pos = end;
        }
    }
}

// Reads one control word or control symbol starting at the backslash; returns the position
// after it.
qsizetype RtfReader::controlAt(const QByteArray& data, qsizetype pos)
{
    const qsizetype size = data.size();
    ++pos;
    if (pos >= size)
        return pos;
    const char c = data[pos];
    if (!isLetter(c)) {
        ++pos;
        switch (c) {
        case '\'': {
            // Two hex digits give one byte in the current code page: \'cf is 12 * 16 + 15 = 207,
            // which is П in Windows-1251. If a digit is missing or invalid, only the backslash and
            // quote are consumed and reading goes on right after them.
            const int hi = pos < size ? hexValue(data[pos]) : -1;
            const int lo = pos + 1 < size ? hexValue(data[pos + 1]) : -1;
            if (hi >= 0 && lo >= 0) {
                pos += 2;
                textBytes(QByteArray(1, static_cast<char>(hi * 16 + lo)));
            }
            break;
        }
        case '\\':
        case '{':
        case '}':
            textBytes(QByteArray(1, c));
            break;
        case '~':
            textChar(QChar(0x00A0));
            break;
        case '_':
            textChar(QChar(0x2011));
            break;
        case '*':
            // Everything up to the end of this group is ignored, including the control word that
            // names the destination.
            flush();
            state_.destination = Destination::Skip;
            break;
        case '\r':
        case '\n':
            // A backslash right before a line break means the same as \par.
            controlWord("par", false, 0);
            break;
        default:
            break; // \- optional hyphen, \| \: and others carry no text
        }
        return pos;
    }
    const qsizetype start = pos;
    // The name is cut at 32 letters, which bounds the length of a word in damaged input.
    while (pos < size && isLetter(data[pos]) && pos - start < 32)
        ++pos;
    const QByteArray word = data.mid(start, pos - start);
    bool hasParam = false;
    bool negative = false;
    long long param = 0;
    // The minus belongs to the number only when a digit follows; otherwise it stays in the input
    // as text, as in "\par-".
    if (pos < size && data[pos] == '-' && pos + 1 < size && data[pos + 1] >= '0' &&
        data[pos + 1] <= '9') {
        negative = true;
        ++pos;
    }
    while (pos < size && data[pos] >= '0' && data[pos] <= '9') {
        hasParam = true;
        // Digits past the limit are consumed but not added. The largest value is 999999999,
        // reached from 99999999 by one more digit, so it fits an int with either sign.
        if (param < 100000000)
            param = param * 10 + (data[pos] - '0');
        ++pos;
    }
    // A single space only ends the control word; a second one is text.
    if (pos < size && data[pos] == ' ')
        ++pos;
    const int value = static_cast<int>(negative ? -param : param);
    // This is handled ahead of the destination checks, because raw bytes inside a skipped picture
    // may contain braces that would upset the group stack. The length is clamped to the end of the
    // data.
    if (word == "bin") {
        // Binary data follows raw; it is never text, so it is stepped over.
        return qMin(size, pos + qMax(0, value));
    }
    controlWord(word, hasParam, value);
    return pos;
}

// Tries the meanings of a word in a fixed order: destinations first, then the font and color
// tables, which take only their own words, and last the words of the document text. Unknown words
// fall through without effect.
void RtfReader::controlWord(const QByteArray& word, bool hasParam, int param)
{
    // Pending text still belongs to the formats before this word, so it is inserted before the
    // word can change them.
    flush();
    if (word != "u")
        skipChars_ = 0;
    if (state_.destination == Destination::Skip)
        return;
    if (destinationWord(word))
        return;
    if (state_.destination == Destination::FontTable) {
        if (word == "f") {
            // Stores a name left without its semicolon before the next font number takes over.
            if (!fontTableName_.trimmed().isEmpty())
                fonts_[fontTableCurrent_].name = fontTableName_.trimmed();
            fontTableName_.clear();
            fontTableCurrent_ = param;
            // Creates the entry even if no name follows, so that the font is known by its number.
            fonts_[param];
        } else if (word == "fcharset") {
            const int cp = CodePage::fromCharset(param);
            // A page given by \cpg wins over the character set in either order: this test keeps an
            // earlier one, and a later \cpg overwrites.
            if (cp != 0 && fonts_[fontTableCurrent_].codePage == 0)
                fonts_[fontTableCurrent_].codePage = cp;
        } else if (word == "cpg") {
            fonts_[fontTableCurrent_].codePage = param;
        }
        return;
    }
    if (state_.destination == Destination::ColorTable) {
        if (word == "red")
            red_ = param, colorGiven_ = true;
        else if (word == "green")
            green_ = param, colorGiven_ = true;
        else if (word == "blue")
            blue_ = param, colorGiven_ = true;
        return;
    }
    if (word == "ansicpg") {
        documentCodePage_ = param;
    } else if (word == "deff") {
        defaultFont_ = param;
    } else if (word == "uc") {
        state_.unicodeSkip = qMax(0, param);
    } else if (word == "u") {
        // Signed 16-bit code units; control characters other than the tab carry no text.
        const auto unit = static_cast<char16_t>(param < 0 ? param + 65536 : param);
        if (hasParam && (unit >= 0x20 || unit == '\t'))
            textChar(QChar(unit));
        skipChars_ = state_.unicodeSkip;
    } else if (word == "par" || word == "sect" || word == "page") {
        endParagraph();
    } else if (word == "line") {
        textChar(QChar::LineSeparator);
    } else if (word == "tab") {
        textChar(QLatin1Char('\t'));
    } else if (word == "emdash") {
        textChar(QChar(0x2014));
    } else if (word == "endash") {
        textChar(QChar(0x2013));
    } else if (word == "bullet") {
        textChar(QChar(0x2022));
    } else if (word == "lquote") {
        textChar(QChar(0x2018));
    } else if (word == "rquote") {
        textChar(QChar(0x2019));
    } else if (word == "ldblquote") {
        textChar(QChar(0x201C));
    } else if (word == "rdblquote") {
        textChar(QChar(0x201D));
    } else if (word == "emspace" || word == "enspace" || word == "qmspace") {
        // Spaces of special width become ordinary ones.
        textChar(QLatin1Char(' '));
    } else if (!characterWord(word, hasParam, param) && !paragraphWord(word, hasParam, param)) {
        tableWord(word, hasParam, param);
    }
}

// Control words that open a destination; returns true when the word was one.
bool RtfReader::destinationWord(const QByteArray& word)
{
    if (word == "fonttbl") {
        state_.destination = Destination::FontTable;
        fontTableName_.clear();
        return true;
    }
    if (word == "colortbl") {
        state_.destination = Destination::ColorTable;
        colorGiven_ = false;
        return true;
    }
    if (word == "pntext" || word == "listtext") {
        // The bullet symbol a writer spells out for readers without list support.
        state_.destination = Destination::BulletText;
        // The symbol itself is dropped; the flag outlives the group and makes the paragraph a
        // bullet item when it ends.
        bulletSeen_ = true;
        return true;
    }
    for (const char* skipped : kSkippedDestinations) {
        if (word == skipped) {
            state_.destination = Destination::Skip;
            return true;
        }
    }
    return false;
}

bool RtfReader::characterWord(const QByteArray& word, bool hasParam, int param)
{
    CharState& ch = state_.chars;
    // A toggle without a number switches on and only 0 switches off: \b and \b1 are bold, \b0 is
    // not.
    const bool on = !hasParam || param != 0;
    if (word == "plain")
        ch = CharState();
    else if (word == "b")
        ch.bold = on;
    else if (word == "i")
        ch.italic = on;
    else if (word == "ul" || word == "uld" || word == "uldb" || word == "ulw" || word == "uldash" ||
             word == "ulth" || word == "ulwave")
        ch.underline = on;
    else if (word == "ulnone")
        ch.underline = false;
    else if (word == "strike")
        ch.strike = on;
    else if (word == "f")
        ch.font = param;
    else if (word == "fs")
        ch.halfPoints = hasParam && param > 0 ? param : 24;
    else if (word == "cf")
        ch.color = param;
    else if (word == "highlight" || word == "cb")
        ch.highlight = param;
    else
        return false;
    return true;
}

// Only records the settings. They take effect in endParagraph(), so the values in force at the
// paragraph's end count, and they carry over to the next paragraph until \pard resets them.
bool RtfReader::paragraphWord(const QByteArray& word, bool hasParam, int param)
{
    Q_UNUSED(hasParam);
    ParaState& para = state_.para;
    if (word == "pard")
        para = ParaState();
    else if (word == "ql")
        para.alignment = Qt::AlignLeft;
    else if (word == "qc")
        para.alignment = Qt::AlignHCenter;
    else if (word == "qr")
        para.alignment = Qt::AlignRight;
    else if (word == "qj")
        para.alignment = Qt::AlignJustify;
    else if (word == "li")
        para.leftTwips = param;
    else if (word == "ri")
        para.rightTwips = param;
    else if (word == "fi")
        para.firstTwips = param;
    else if (word == "ls")
        para.listItem = param > 0;
    else if (word == "pnlvlblt")
        para.listItem = true;
    else
        return false;
    return true;
}

// Tables are not kept as tables: cells become tab-separated text and rows paragraphs, so
// that their text is not lost.
void RtfReader::tableWord(const QByteArray& word, bool hasParam, int param)
{
    Q_UNUSED(hasParam);
    Q_UNUSED(param);
    if (word == "cell" || word == "nestcell")
        textChar(QLatin1Char('\t'));
    else if (word == "row" || word == "nestrow")
        endParagraph();
}

// Handles bytes according to the destination: names in the font table, separators in the color
// table, decoded characters in the document text, and nothing in skipped or bullet groups.
void RtfReader::textBytes(const QByteArray& bytes)
{
    switch (state_.destination) {
    case Destination::Skip:
    case Destination::BulletText:
        return;
    case Destination::FontTable:
        for (const char c : bytes) {
            if (c == ';') {
                fonts_[fontTableCurrent_].name = fontTableName_.trimmed();
                fontTableName_.clear();
            } else {
                // The font's own page may not be known yet, so names are decoded with the page of
                // the document.
                fontTableName_ += CodePage(documentCodePage_).decode(static_cast<unsigned char>(c));
            }
        }
        return;
    case Destination::ColorTable:
        for (const char c : bytes) {
            if (c == ';') {
                // Each semicolon closes one entry. In "{\colortbl;\red255\green0\blue0;}" the
                // first adds an invalid color at index 0, meaning the default, and the second adds
                // red at index 1.
                colors_.append(colorGiven_ ? QColor(red_, green_, blue_) : QColor());
                red_ = green_ = blue_ = 0;
                colorGiven_ = false;
            }
        }
        return;
    case Destination::Text:
        break;
    }
    const CodePage cp(codePage());
    for (const char c : bytes) {
        if (skipChars_ > 0) {
            --skipChars_;
            continue;
        }
        // Control bytes other than the tab are not text (\'00 and the like).
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 || byte == '\t')
            pending_ += cp.decode(byte);
    }
}

void RtfReader::textChar(QChar ch)
{
    if (state_.destination != Destination::Text)
        return;
    pending_ += ch;
}

int RtfReader::codePage() const
{
    // A negative font number means the text has chosen none, so the default font applies. If that
    // font names no code page, the page of the document is used.
    const auto it = fonts_.constFind(state_.chars.font >= 0 ? state_.chars.font : defaultFont_);
    if (it != fonts_.constEnd() && it->codePage != 0)
        return it->codePage;
    return documentCodePage_;
}

QTextCharFormat RtfReader::charFormat() const
{
    const CharState& ch = state_.chars;
    QTextCharFormat format;
    const auto it = fonts_.constFind(ch.font >= 0 ? ch.font : defaultFont_);
    if (it != fonts_.constEnd() && !it->name.isEmpty())
        format.setFontFamilies({it->name});
    format.setFontPointSize(ch.halfPoints / 2.0);
    format.setFontWeight(ch.bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(ch.italic);
    format.setFontUnderline(ch.underline);
    format.setFontStrikeOut(ch.strike);
    // Index 0 and entries without components mean the default color, so no property is set and the
    // document's own color shows. The range check also covers indexes beyond the table.
    if (ch.color > 0 && ch.color < colors_.size() && colors_[ch.color].isValid())
        format.setForeground(colors_[ch.color]);
    if (ch.highlight > 0 && ch.highlight < colors_.size() && colors_[ch.highlight].isValid())
        format.setBackground(colors_[ch.highlight]);
    return format;
}

// Every change of character format must be preceded by this call, because the whole pending run
// gets the format in force now. With nothing pending the paragraph flags stay as they are.
void RtfReader::flush()
{
    if (pending_.isEmpty())
        return;
    cursor_.insertText(pending_, charFormat());
    pending_.clear();
    paragraphHasContent_ = true;
    paragraphEnded_ = false;
}

// Formats the block under the cursor as the finished paragraph and opens a fresh one behind it.
// The text has to be flushed first so that it lands in the block being closed.
void RtfReader::endParagraph()
{
    flush();
    const ParaState& para = state_.para;
    QTextBlockFormat format;
    format.setAlignment(para.alignment);
    format.setRightMargin(twipsToPixels(para.rightTwips));
    format.setTextIndent(twipsToPixels(para.firstTwips));
    const bool bullet = para.listItem || bulletSeen_;
    QTextBlock block = cursor_.block();
    // The block leaves whatever list it is in, so only the bullet branch below decides its
    // membership.
    if (QTextList* list = block.textList())
        list->remove(block);
    // A list indents its items by its own step; the margin keeps the rest.
    const qreal listStep = bullet ? document_->indentWidth() : 0.0;
    // With a list step of 40 px, a left indent of 720 twips (48 px) leaves a margin of 8 px; 360
    // twips (24 px) would give -16 and are clamped to 0.
    format.setLeftMargin(qMax<qreal>(0.0, twipsToPixels(para.leftTwips) - listStep));
    cursor_.setBlockFormat(format);
    if (bullet) {
        const QTextBlock previous = block.previous();
        QTextList* previousList = previous.isValid() ? previous.textList() : nullptr;
        // Bullet paragraphs in a row share one list; a plain paragraph between them makes the next
        // bullet start a new list.
        if (previousList && previousList->format().style() == QTextListFormat::ListDisc) {
            previousList->add(block);
        } else {
            QTextListFormat listFormat;
            listFormat.setStyle(QTextListFormat::ListDisc);
            listFormat.setIndent(1);
            cursor_.createList(listFormat);
        }
    }
    // The character format of the paragraph mark carries over to an empty paragraph.
    cursor_.setBlockCharFormat(charFormat());
    // The new block starts with a plain paragraph format, but keeps the character format for the
    // text to come.
    cursor_.insertBlock(QTextBlockFormat(), charFormat());
    bulletSeen_ = false;
    paragraphHasContent_ = false;
    paragraphEnded_ = true;
}

void RtfReader::finish()
{
    flush();
    if (paragraphHasContent_) {
        // Text after the last paragraph mark is a paragraph of its own.
        endParagraph();
    }
    // endParagraph() always leaves an empty block at the end. Two trailing \par words therefore
    // still keep one empty paragraph, as just one block is removed; a document with a single block
    // is left alone.
    if (paragraphEnded_ && document_->blockCount() > 1) {
        // The last paragraph mark only ends its paragraph; it does not begin another.
        cursor_.movePosition(QTextCursor::End);
        cursor_.deletePreviousChar();
    }
}

} // namespace vorta::richtext
