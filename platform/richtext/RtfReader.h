#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QMap>
#include <QString>
#include <QTextCharFormat>
#include <QTextCursor>

class QTextDocument;

namespace vorta::richtext {

// Reads Rich Text Format into a QTextDocument: fonts, sizes, bold, italic, underline,
// colours, alignment, indents, bullets and 8-bit or \u text. Unknown control words are
// ignored and unknown or starred destinations skipped, so any writer's file opens.
class RtfReader
{
public:
    // Replaces the document's content with the rich text. Data that is not rich text is
    // taken as plain text (UTF-8 when valid, else code page 1251) and false is returned.
    static bool read(const QByteArray& data, QTextDocument* document);

    static bool isRichText(const QByteArray& data);

private:
    enum class Destination { Text, Skip, FontTable, ColorTable, BulletText };

    struct CharState
    {
        int font = -1;
        int halfPoints = 24;
        bool bold = false;
        bool italic = false;
        bool underline = false;
        bool strike = false;
        int color = 0;
        int highlight = 0;
    };

    struct ParaState
    {
        Qt::Alignment alignment = Qt::AlignLeft;
        int leftTwips = 0;
        int rightTwips = 0;
        int firstTwips = 0;
        bool listItem = false;
    };

    struct GroupState
    {
        CharState chars;
        ParaState para;
        Destination destination = Destination::Text;
        int unicodeSkip = 1;
    };

    struct FontEntry
    {
        QString name;
        int codePage = 0;
    };

    explicit RtfReader(QTextDocument* document);

    void parse(const QByteArray& data);
    qsizetype controlAt(const QByteArray& data, qsizetype pos);
    void controlWord(const QByteArray& word, bool hasParam, int param);
    bool destinationWord(const QByteArray& word);
    bool characterWord(const QByteArray& word, bool hasParam, int param);
    bool paragraphWord(const QByteArray& word, bool hasParam, int param);
    void tableWord(const QByteArray& word, bool hasParam, int param);
    void textBytes(const QByteArray& bytes);
    void textChar(QChar ch);
    void endParagraph();
    void finish();
    void flush();
    QTextCharFormat charFormat() const;
    int codePage() const;

    QTextDocument* document_;
    QTextCursor cursor_;
    QList<GroupState> stack_;
    GroupState state_;
    QMap<int, FontEntry> fonts_;
    QList<QColor> colors_;
    int defaultFont_ = 0;
    int documentCodePage_ = 1252;
    int fontTableCurrent_ = 0;
    QString fontTableName_;
    int red_ = 0, green_ = 0, blue_ = 0;
    bool colorGiven_ = false;
    int skipChars_ = 0;
    bool bulletSeen_ = false;
    bool paragraphHasContent_ = false;
    bool paragraphEnded_ = false;
    QString pending_;
};

} // namespace vorta::richtext
