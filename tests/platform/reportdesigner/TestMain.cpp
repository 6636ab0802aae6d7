#include "tests/platform/reportdesigner/DesignerFixture.h"

#include <QApplication>
#include <gtest/gtest.h>

// The designer is a window: it needs a GUI application (offscreen in the suite).
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    vorta::test::DesignerFixture::release();
    return result;
}
