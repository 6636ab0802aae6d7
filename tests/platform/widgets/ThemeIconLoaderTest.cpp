/*
 * Checks how icons are looked up in icon themes and drawn at various sizes. The suite writes two
 * themes into a temporary folder and puts that folder on Qt's search path; the tests then ask
 * ThemeIconLoader which files it picks and what the loaded icons look like. Each picture is one
 * solid colour, so a single pixel tells which file an icon was drawn from.
 */
#include "platform/widgets/ThemeIconLoader.h"

#include "tests/platform/widgets/WidgetsTestApp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using vorta::widgets::ThemeIconLoader;

namespace {

// ASSERT_TRUE can be used only in a function returning void, and a failure leaves just this
// helper, not its caller. The folder is made first because QFile does not create missing
// directories.
void writeText(const QString& path, const QString& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

void writePicture(const QString& path, int size, const QColor& color)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(color);
    ASSERT_TRUE(image.save(path, "PNG"));
}

// Two small themes: the child has "alpha" at 16 pixels and inherits the parent, which has
// "alpha" and "beta" at 32 and a doubled-scale folder that must be ignored.
class ThemeIconLoaderTest : public ::testing::Test
{
protected:
    // One folder for the suite: the loader reads each theme's index once per run.
    static void SetUpTestSuite()
    {
        // The application has to exist before the tests turn icons into pixmaps.
        vorta::test::widgetsApp();
        dir = new QTemporaryDir;
        const QString base = dir->path();
        writeText(base + QStringLiteral("/vt-child/index.theme"),
                  QStringLiteral("[Icon Theme]\nName=Child\nInherits=vt-parent\n"
                                 "Directories=actions/16\n\n[actions/16]\nSize=16\n"));
        writePicture(base + QStringLiteral("/vt-child/actions/16/alpha.png"), 16, Qt::red);
        writeText(base + QStringLiteral("/vt-parent/index.theme"),
                  QStringLiteral("[Icon Theme]\nName=Parent\nDirectories=places/32,places/16@2x\n\n"
                                 "[places/32]\nSize=32\n\n[places/16@2x]\nSize=16\nScale=2\n"));
        writePicture(base + QStringLiteral("/vt-parent/places/32/alpha.png"), 32, Qt::blue);
        writePicture(base + QStringLiteral("/vt-parent/places/32/beta.png"), 32, Qt::green);
        // Black appears in no other file, so a beta drawn from the doubled-scale folder would show
        // up in the colour checks.
        writePicture(base + QStringLiteral("/vt-parent/places/16@2x/beta.png"), 32, Qt::black);
        QStringList paths = QIcon::themeSearchPaths();
        // Placed first, this folder is searched ahead of the system's theme folders.
        paths.prepend(base);
        QIcon::setThemeSearchPaths(paths);
    }

    static void TearDownTestSuite()
    {
        // Deleting the QTemporaryDir also removes the files from disk.
        delete dir;
        dir = nullptr;
    }

    static QTemporaryDir* dir;
};

QTemporaryDir* ThemeIconLoaderTest::dir = nullptr;

// The middle pixel is sampled because it stays clear of edges, where scaling may blend colours.
QColor centre(const QIcon& icon, int size)
{
    return icon.pixmap(size, size).toImage().pixelColor(size / 2, size / 2);
}

} // namespace

TEST_F(ThemeIconLoaderTest, FirstThemeWithTheIconWinsThenItsParents)
{
    // The first name has no folder, so the lookup must pass over it and go on to the child theme.
    const QStringList chain{QStringLiteral("vt-missing"), QStringLiteral("vt-child")};
    const auto alpha = ThemeIconLoader::files(QStringLiteral("alpha"), chain);
    // One entry means the themes are not merged: the child's 16-pixel alpha hides the parent's
    // 32-pixel one.
    ASSERT_EQ(alpha.size(), 1);
    EXPECT_TRUE(alpha.value(16).endsWith(QStringLiteral("vt-child/actions/16/alpha.png")));

    const auto beta = ThemeIconLoader::files(QStringLiteral("beta"), chain);
    // The child has no beta, so it is found through the Inherits entry. The map's keys are picture
    // sizes.
    ASSERT_EQ(beta.keys(), QList<int>{32}); // the scaled folder is not a 16-pixel picture
    EXPECT_TRUE(ThemeIconLoader::files(QStringLiteral("gamma"), chain).isEmpty());
    EXPECT_TRUE(ThemeIconLoader::load(QStringLiteral("gamma"), chain).isNull());
}

TEST_F(ThemeIconLoaderTest, EverySizeIsDrawnFromTheNearestFile)
{
    const QStringList chain{QStringLiteral("vt-child")};
    const QIcon alpha = ThemeIconLoader::load(QStringLiteral("alpha"), chain);
    const QIcon beta = ThemeIconLoader::load(QStringLiteral("beta"), chain);
    // Alpha has only a 16-pixel file and beta only a usable 32-pixel one, so most of these sizes
    // need scaling, up or down. An ordinary QIcon made from a 16-pixel picture would not report 48
    // as its actual size.
    for (int size : {16, 22, 32, 48}) {
        EXPECT_EQ(alpha.actualSize(QSize(size, size)), QSize(size, size)) << size;
        EXPECT_EQ(centre(alpha, size), QColor(Qt::red)) << size; // only the child's file counts
        EXPECT_EQ(centre(beta, size), QColor(Qt::green)) << size;
    }
    // Screens that draw two device pixels per point get pictures of twice the pixels.
    const QPixmap sharp = beta.pixmap(QSize(32, 32), 2.0);
    // 32 points at a ratio of 2.0 make 64 pixels a side.
    EXPECT_EQ(sharp.size(), QSize(64, 64));
    EXPECT_DOUBLE_EQ(sharp.devicePixelRatio(), 2.0);
}
