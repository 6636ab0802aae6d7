#pragma once

#include <QApplication>

namespace vorta::test {

// The one application object the widget tests need, made on first use. It is never destroyed:
// Qt's icon caches crash when an application object dies among the exit handlers.
inline QApplication& widgetApp()
{
    static int argc = 1;
    static char name[] = "grid-test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

} // namespace vorta::test
