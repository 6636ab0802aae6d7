#include "platform/ui/Translations.h"

#include <QApplication>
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
}

} // namespace
