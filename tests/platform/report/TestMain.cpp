#include <QApplication>
#include <gtest/gtest.h>

// Text is measured with the fonts of a GUI application; the preview needs widgets.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
