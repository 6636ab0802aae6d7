#include "platform/ui/Translations.h"

#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QDialogButtonBox>
#include <QLocale>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Qt's standard buttons speak Russian once the translations are in; a program of its own, so
// that no other test sees a translated Qt.
TEST(TranslationsTest, StandardButtonsSpeakRussian)
{
    int argc = 1;
    char name[] = "test_platform_ui_translations";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    ASSERT_TRUE(vorta::ui::installQtTranslations(app, QLocale(QLocale::Russian, QLocale::Russia)));
    QDialogButtonBox box(QDialogButtonBox::Cancel | QDialogButtonBox::Save);
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Отмена"));
    EXPECT_EQ(box.button(QDialogButtonBox::Save)->text(), QStringLiteral("Сохранить"));

    // The file dialog's type column, which Qt's own catalogue leaves in English.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString text = dir.filePath(QStringLiteral("a.txt"));
    const QString plain = dir.filePath(QStringLiteral("plain"));
    for (const QString& path : {text, plain}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QAbstractFileIconProvider icons;
    EXPECT_EQ(icons.type(QFileInfo(dir.path())), QStringLiteral("Папка"));
    // Files are named by the system's type database, or by the fallback texts.
    for (const QString& path : {text, plain})
        EXPECT_FALSE(icons.type(QFileInfo(path)).contains(QStringLiteral("File"))) << path.toStdString();
}

} // namespace
