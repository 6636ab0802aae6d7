/*
 * Tests the picture dialog from its parts up to whole sessions: the mapping of extensions to
 * kinds, the decoding of each kind, the placing in the preview, and the rules for what is stored
 * on leaving. Most sessions are rows of a table run by one parameterised test, which plays load,
 * clear and paste in that order, then confirms or cancels, and compares picture, extension and
 * preview with the row. Separate tests cover bytes that cannot be decoded and the pixels the
 * preview paints.
 */
#include "tests/client/editors/QtPrinters.h"
#include "client/shell/editors/SysPictureDlg.h"
#include "client/shell/editors/TPicturePreview.h"
#include "tests/client/editors/WmfSample.h"
#include "platform/ui/Script.h"

#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <random>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// Encodes in memory, so the tests need no sample files. A failed save is recorded as a test
// failure, yet the bytes written so far are still returned.
QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format)) << format;
    return bytes;
}

QImage filled(int w, int h, QColor color)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// The file is closed when f goes out of scope, so its content is complete by the time the path is
// returned.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

// A missing button fails the test instead of dereferencing null. The assertion needs a void
// function and leaves this helper, not its caller.
void click(QDialog& dialog, const char* name)
{
    auto* button = dialog.findChild<QPushButton*>(QString::fromLatin1(name));
    ASSERT_NE(button, nullptr) << name;
    button->click();
}

TEST(BackFileType, KindsOfExtensions)
{
    // The match is exact: lower case, a missing dot or a trailing space gives -1, the same as an
    // unsupported kind.
    const std::pair<QString, int> cases[] = {{u".BMP"_s, 1},  {u".ICO"_s, 2},  {u".WMF"_s, 3},
                                             {u".JPG"_s, 4},  {u".JPEG"_s, 4}, {u".EMF"_s, -1},
                                             {u""_s, -1},     {u".bmp"_s, -1}, {u"BMP"_s, -1},
                                             {u".PNG"_s, -1}, {u".JPG "_s, -1}};
    for (const auto& [ext, kind] : cases)
        EXPECT_EQ(BackFileType(ext), kind) << ext.toStdString();
}

TEST(DecodePicture, EachKindDecodesAndWrongBytesRaise)
{
    const QImage blue = filled(10, 6, Qt::blue);
    EXPECT_EQ(DecodePicture(encoded(blue, "BMP"), 1).size(), QSize(10, 6));
    EXPECT_EQ(DecodePicture(encoded(blue, "ICO"), 2).size(), QSize(10, 6));
    EXPECT_EQ(DecodePicture(encoded(blue, "JPEG"), 4).size(), QSize(10, 6));
    const QImage wmf = DecodePicture(QByteArray::fromStdString(redRectangleMetafile()), 3);
    ASSERT_FALSE(wmf.isNull());
    // The rectangle's inside is red, the page around it is not.
    const QColor inside = wmf.pixelColor(wmf.width() / 2, wmf.height() / 2);
    // Red and green are compared with limits, not exact values, which leaves room for how the fill
    // is drawn.
    EXPECT_GT(inside.red(), 200);
    EXPECT_LT(inside.green(), 60);
    EXPECT_EQ(wmf.size(), QSize(200, 100));
    EXPECT_EQ(wmf.pixelColor(5, 5), QColor(Qt::white));
    EXPECT_EQ(wmf.pixelColor(195, 95), QColor(Qt::white));
    // Kind -1 gives a null image without an error, whereas a known kind with wrong bytes throws,
    // as the loop below checks.
    EXPECT_TRUE(DecodePicture(QByteArray("whatever"), -1).isNull());
    for (const int kind : {1, 2, 3, 4})
        EXPECT_THROW(DecodePicture(QByteArray("not a picture at all, just text"), kind),
                     std::runtime_error)
            << kind;
}

// A damaged metafile in a column either still draws or is refused; it never takes the
// program down.
TEST(DecodePicture, DamagedMetafilesDrawOrAreRefused)
{
    const QByteArray seed = QByteArray::fromStdString(redRectangleMetafile());
    // The fixed seed produces the same damaged files on every run, so a failing round can be
    // repeated.
    std::mt19937 rng(1251);
    int refused = 0;
    for (int round = 0; round < 300; ++round) {
        QByteArray bytes = seed;
        // Overwrites 1 to 6 bytes at random places. A place can be hit twice or receive the value
        // it already had, so some rounds may do little damage.
        for (int edits = 1 + static_cast<int>(rng() % 6); edits > 0; --edits)
            bytes[static_cast<qsizetype>(rng() % bytes.size())] = static_cast<char>(rng() % 256);
        try {
            // A null image counts as a failure here: damage must end in a drawing or in a
            // runtime_error, and an exception of another type fails the test.
            EXPECT_FALSE(DecodePicture(bytes, 3).isNull());
        } catch (const std::runtime_error&) {
            ++refused;
        }
    }
    // Without at least one refusal the loop would not have exercised the error path.
    EXPECT_GT(refused, 0);
    EXPECT_THROW(DecodePicture(seed.left(40), 3), std::runtime_error);
}

TEST(PicturePreview, LargePicturesStretchSmallOnesCentre)
{
    const QSize box(320, 240);
    // One side larger than the box is enough to stretch the picture over the whole box, without
    // keeping its proportions: 640x100 fills 320x240.
    EXPECT_EQ(TPicturePreview::pictureRect({640, 100}, box), QRect(0, 0, 320, 240));
    EXPECT_EQ(TPicturePreview::pictureRect({100, 241}, box), QRect(0, 0, 320, 240));
    // A picture that fits keeps its size and is centred: (320 - 100) / 2 = 110 and (240 - 40) / 2
    // = 100.
    EXPECT_EQ(TPicturePreview::pictureRect({100, 40}, box), QRect(110, 100, 100, 40));
    EXPECT_EQ(TPicturePreview::pictureRect({320, 240}, box), QRect(0, 0, 320, 240));
}

// What the fields hold after the dialog, for each way through it.
struct StoreCase
{
    // Becomes part of the test's name, so it must be unique and made of letters, digits and
    // underscores.
    const char* name;
    QByteArray picture;
    QString ext;
    // What the user does: load a file (its name), clear, paste; then accept or cancel.
    QString loadFile;
    bool clear;
    bool paste;
    bool accept;
    bool expectResult;
    QByteArray expectPicture; // "=" keeps the original, "file" is the loaded file's bytes
    // Null and empty are different expectations here: null for an extension that was never set,
    // empty for one that was cleared.
    QString expectExt;
    // Whether the preview holds a picture just before the dialog is closed, which for a cancelled
    // load is the new picture and not the kept one.
    bool expectPreview;
};

class PictureStore : public testing::TestWithParam<StoreCase>
{
};

// These are markers, compared with expectPicture to choose a check. A case must not use them as
// real picture bytes.
const QByteArray kKeep = "=";
const QByteArray kFile = "file";

TEST_P(PictureStore, FieldsFollowTheStoreRule)
{
    const StoreCase& c = GetParam();
    QTemporaryDir dir;
    const QByteArray big = encoded(filled(800, 600, Qt::darkGreen), "BMP");
    // The length is given because the zero bytes would otherwise end the string early; 31 is 4
    // leading bytes, 26 characters and the closing zero.
    const QByteArray emf = QByteArray("\x01\x00\x00\x00 pretend enhanced metafile", 31);
    const QString loaded =
        c.loadFile.isEmpty()
            ? QString()
            : writeFile(dir, c.loadFile, c.loadFile.endsWith(u"emf"_s) ? emf : big);
    // The clipboard is filled before the dialog opens, ready for the key press in the handler.
    if (c.paste)
        QGuiApplication::clipboard()->setImage(filled(40, 30, Qt::magenta));

    QByteArray picture = c.picture;
    QString ext = c.ext;
    vorta::ui::Script script;
    bool shown = false;
    // Capturing locals by reference works because the handler runs inside CallPictureDlg below,
    // while they are still alive.
    script.onDialog(u"PictureDlg"_s, [&](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), u"Рисунок"_s);
        if (!loaded.isEmpty()) {
            script.answerFile(loaded);
            click(dialog, "LoadBtn");
        }
        if (c.clear)
            click(dialog, "ClearBtn");
        if (c.paste) {
            // Keyboard focus depends on the window being active, so the test waits for that.
            // Shift+Insert then goes to the focused child, or to the dialog if none has focus.
            dialog.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
            QTest::keyClick(dialog.focusWidget() ? dialog.focusWidget() : &dialog, Qt::Key_Insert,
                            Qt::ShiftModifier);
        }
        // Has to be read before the click below, which ends the dialog.
        shown = dialog.findChild<TPicturePreview*>()->hasPicture();
        click(dialog, c.accept ? "OkBtn" : "CancelBtn");
    });
    // Picture and extension are changed in place, so the checks that follow look at the same
    // variables that were passed in.
    EXPECT_EQ(CallPictureDlg(picture, ext, nullptr), c.expectResult);
    EXPECT_TRUE(script.problems().isEmpty()) << script.problems().join(u"; "_s).toStdString();
    EXPECT_EQ(shown, c.expectPreview);
    // A pasted image is checked by decoding it and comparing its size, as there are no source
    // bytes to compare with. An expectation that is no marker means the picture must be null.
    if (c.expectPicture == kKeep)
        EXPECT_EQ(picture, c.picture);
    else if (c.expectPicture == kFile)
        EXPECT_EQ(picture, c.loadFile.endsWith(u"emf"_s) ? emf : big)
            << "the stored bytes are the file's, unscaled";
    else if (c.expectPicture == "pasted")
        EXPECT_EQ(QImage::fromData(picture, "BMP").size(), QSize(40, 30));
    else
        EXPECT_TRUE(picture.isNull());
    EXPECT_EQ(ext, c.expectExt);
    // A null QString equals an empty one, so the comparison above cannot tell them apart.
    EXPECT_EQ(ext.isNull(), c.expectExt.isNull());
}

// Stands above the table because constants in one file are initialised from top to bottom, and the
// cases copy it.
const QByteArray kStoredBmp = encoded(filled(16, 16, Qt::red), "BMP");

// Confirming without a change keeps the bytes, even those that cannot be previewed, such as the
// enhanced metafile or raw bytes with no extension. Clearing wins over an earlier load and leaves
// a null picture with an empty extension, while confirming an already null picture leaves the
// extension null. A loaded .emf is stored although the preview stays empty.
INSTANTIATE_TEST_SUITE_P(
    Rules, PictureStore,
    testing::Values(
        StoreCase{"null_picture_confirmed", {}, {}, {}, false, false, true, true, {}, {}, false},
        StoreCase{"stored_bitmap_confirmed",
                  kStoredBmp,
                  u".bmp"_s,
                  {},
                  false,
                  false,
                  true,
                  true,
                  kKeep,
                  u".bmp"_s,
                  true},
        StoreCase{"enhanced_metafile_kept",
                  "EMF bytes",
                  u".emf"_s,
                  {},
                  false,
                  false,
                  true,
                  true,
                  kKeep,
                  u".emf"_s,
                  false},
        StoreCase{"bytes_without_extension_kept",
                  "raw",
                  u""_s,
                  {},
                  false,
                  false,
                  true,
                  true,
                  kKeep,
                  u""_s,
                  false},
        StoreCase{"cleared_then_confirmed",
                  kStoredBmp,
                  u".bmp"_s,
                  {},
                  true,
                  false,
                  true,
                  true,
                  {},
                  u""_s,
                  false},
        StoreCase{"loaded_then_confirmed", kStoredBmp, u".bmp"_s, u"Фото.BMP"_s, false, false, true,
                  true, kFile, u".BMP"_s, true},
        StoreCase{"loaded_emf_stored_unshown",
                  {},
                  {},
                  u"logo.emf"_s,
                  false,
                  false,
                  true,
                  true,
                  kFile,
                  u".emf"_s,
                  false},
        StoreCase{"loaded_then_cancelled", kStoredBmp, u".bmp"_s, u"new.bmp"_s, false, false, false,
                  false, kKeep, u".bmp"_s, true},
        StoreCase{"loaded_then_cleared",
                  kStoredBmp,
                  u".bmp"_s,
                  u"new.bmp"_s,
                  true,
                  false,
                  true,
                  true,
                  {},
                  u""_s,
                  false},
        StoreCase{"pasted_stored_as_bitmap",
                  {},
                  {},
                  {},
                  false,
                  true,
                  true,
                  true,
                  "pasted",
                  u".bmp"_s,
                  true}),
    [](const testing::TestParamInfo<StoreCase>& info) { return std::string(info.param.name); });

TEST(PictureDlg, UndecodableStoredPictureRaisesBeforeShowing)
{
    QByteArray picture("garbage that is no JPEG");
    QString ext = u".jpg"_s;
    vorta::ui::Script script;
    // The extension selects a decoder and the bytes fail in it, so the error reaches the caller
    // and the script has seen no dialog. Bytes with an empty extension, in contrast, are kept
    // without an error.
    EXPECT_THROW(CallPictureDlg(picture, ext, nullptr), std::runtime_error);
    EXPECT_TRUE(script.dialogs().isEmpty());
}

TEST(PictureDlg, UndecodableFileIsReportedAndNothingChanges)
{
    QTemporaryDir dir;
    const QString bad = writeFile(dir, u"broken.jpg"_s, "not a jpeg");
    QByteArray picture = kStoredBmp;
    QString ext = u".bmp"_s;
    vorta::ui::Script script;
    // Queued in advance for the message that the failed load brings up while the dialog is open.
    script.answer(vorta::ui::Button::Ok);
    script.onDialog(u"PictureDlg"_s, [&](QDialog& dialog) {
        script.answerFile(bad);
        click(dialog, "LoadBtn");
        click(dialog, "OkBtn");
    });
    // The failed load does not end the session: OK still returns true, and the earlier picture and
    // extension remain.
    EXPECT_TRUE(CallPictureDlg(picture, ext, nullptr));
    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_TRUE(script.messages()[0].text.contains(u"broken.jpg"_s));
    EXPECT_EQ(picture, kStoredBmp);
    EXPECT_EQ(ext, u".bmp"_s);
}

TEST(PictureDlg, PreviewShowsNoPictureTextOrTheStretchedPicture)
{
    TPicturePreview preview;
    // Fixes the box, since the pixel positions below are worked out for 320x240.
    preview.setFixedSize(320, 240);
    const QImage empty = preview.grab().toImage();
    // Taken from the palette so that the comparison holds under any colour theme.
    const QColor window = preview.palette().color(QPalette::Window);
    EXPECT_EQ(empty.pixelColor(5, 5), window);
    // The text sits centred at 100 pixels from the top: ink there, none far above or below.
    const auto inkInRows = [&](const QImage& img, int from, int to) {
        // Counts any pixel that differs from the background as ink; the row given as "to" is not
        // examined.
        for (int y = from; y < to; ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixelColor(x, y) != window)
                    return true;
        return false;
    };
    EXPECT_TRUE(inkInRows(empty, 100, 118));
    // The rows from 98 to 99 and 118 to 124 are left unchecked, which gives the text's height and
    // position some leeway between fonts.
    EXPECT_FALSE(inkInRows(empty, 0, 98));
    EXPECT_FALSE(inkInRows(empty, 125, 240));

    preview.setPicture(filled(800, 600, Qt::darkGreen));
    const QImage big = preview.grab().toImage();
    // Opposite corners in the picture's colour show that it covers the whole box.
    EXPECT_EQ(big.pixelColor(0, 0), QColor(Qt::darkGreen));
    EXPECT_EQ(big.pixelColor(319, 239), QColor(Qt::darkGreen));

    preview.setPicture(filled(20, 10, Qt::blue));
    const QImage small = preview.grab().toImage();
    // A 20x10 picture is centred at x 150 to 169 and y 115 to 124, so (160, 120) lies inside it
    // and (145, 120) just to its left.
    EXPECT_EQ(small.pixelColor(160, 120), QColor(Qt::blue));
    EXPECT_EQ(small.pixelColor(145, 120), window);
    EXPECT_EQ(small.pixelColor(5, 5), window);
}

} // namespace
