#pragma once

#include <QApplication>

namespace vorta::test {

// The one application object the widget tests need, made on first use.
inline QApplication& widgetApp()
{
    static int argc = 1;
    static char name[] = "grid-test";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

} // namespace vorta::test
