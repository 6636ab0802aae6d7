/*
 * Opens the rich text editor and the picture dialog with sample content, grabs them as images and
 * writes PNG files into one directory. Failed grabs and saves are checked, but the look of the
 * images is not, so that is left to whoever opens them.
 */
#include "client/shell/editors/SysPictureDlg.h"
#include "client/shell/editors/SysRTFDlg.h"
#include "client/shell/editors/TPicturePreview.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Pictures of both editors as a user sees them, saved where VORTA_SCREENSHOT_DIR points.
QString screenshotDir()
{
    const QString dir =
        qEnvironmentVariable("VORTA_SCREENSHOT_DIR", QDir::tempPath() + u"/vorta-screenshots"_s);
    // QImage::save does not create directories, so the path has to exist before the first shot is
    // written.
    QDir().mkpath(dir);
    return dir;
}

TEST(EditorScreenshots, BothEditors)
{
    // Mixes alignments, indents, fonts, colours and bullets in one text. RTF counts font sizes in
    // half-points, so \fs32 is 16 points.
    const QByteArray rtf =
        "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fcharset204 Arial;}{\\f1\\fcharset204 Times "
        "New Roman;}}"
        "{\\colortbl;\\red200\\green0\\blue0;\\red0\\green0\\blue160;}"
        "\\pard\\qc\\f0\\fs32\\b \\'ce\\'ef\\'e8\\'f1\\'e0\\'ed\\'e8\\'e5 "
        "\\'f2\\'ee\\'e2\\'e0\\'f0\\'e0\\b0\\par"
        "\\pard\\li300\\fi300\\f1\\fs22 \\'d1\\'f2\\'ee\\'eb "
        "\\'ef\\'e8\\'f1\\'fc\\'ec\\'e5\\'ed\\'ed\\'fb\\'e9, "
        "{\\cf1\\i \\'e4\\'f3\\'e1}, {\\ul \\'f2\\'f0\\'e8 \\'ff\\'f9\\'e8\\'EA\\'e0}.\\par"
        "\\pard{\\pntext\\'b7\\tab}\\f0\\fs20 \\'d8\\'e8\\'f0\\'e8\\'ed\\'e0 1200 \\'ec\\'ec\\par"
        "{\\pntext\\'b7\\tab}{\\cf2 \\'c3\\'eb\\'f3\\'e1\\'e8\\'ed\\'e0 600 \\'ec\\'ec}\\par"
        "\\pard\\qr\\fs18 \\'d6\\'e5\\'ed\\'e0 \\'f3\\'ea\\'e0\\'e7\\'e0\\'ed\\'e0 \\'e2 USD\\par}";
    TRTFDlg editor(rtf);
    editor.show();
    QTextCursor c(editor.Editor()->document());
    // In the indented paragraph, so that the ruler shows its indents.
    c.setPosition(editor.Editor()->document()->begin().next().position() + 3);
    // The cursor c is separate from the widget's own, so moving it shows nothing until it is set
    // here.
    editor.Editor()->setTextCursor(c);
    const QImage rtfShot = editor.grab().toImage();
    ASSERT_FALSE(rtfShot.isNull());
    EXPECT_TRUE(rtfShot.save(screenshotDir() + u"/rtf-editor.png"_s));

    QImage picture(480, 300, QImage::Format_RGB32);
    picture.fill(QColor(70, 130, 180));
    // Squares of 40 pixels: at (40, 0) the sum is 1, so yellow is painted; at (40, 40) it is 2 and
    // the blue stays.
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 480; ++x)
            if ((x / 40 + y / 40) % 2)
                picture.setPixelColor(x, y, QColor(240, 200, 80));
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "BMP");
    TPictureDlg withPicture(bmp, u".bmp"_s);
    withPicture.show();
    EXPECT_TRUE(withPicture.grab().toImage().save(screenshotDir() + u"/picture-dialog.png"_s));
    // Braces are needed: with parentheses this line would declare a function.
    TPictureDlg empty{QByteArray(), QString()};
    empty.show();
    EXPECT_TRUE(empty.grab().toImage().save(screenshotDir() + u"/picture-dialog-empty.png"_s));
}

} // namespace
