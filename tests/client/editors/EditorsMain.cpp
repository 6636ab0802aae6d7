/*
 * Starts Qt, picks an icon theme if none is usefully set, then runs the GoogleTest cases.
 */
#include <QApplication>
#include <QIcon>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // Widgets can be created only once this object exists.
    QApplication app(argc, argv);
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
        QIcon::setThemeName(QStringLiteral("breeze"));
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
