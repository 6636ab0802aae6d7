#include "tests/platform/report/ReportFixture.h"

#include <QApplication>
#include <gtest/gtest.h>

// Text is measured with the fonts of a GUI application; the preview needs widgets.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    vorta::test::ReportFixture::release();
    return result;
}
