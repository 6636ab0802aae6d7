#pragma once

#include <QApplication>
#include <QDir>
#include <QWidget>

namespace vorta::test {

inline QApplication& widgetsApp()
{
    static int argc = 1;
    static char name[] = "test_platform_widgets";
    static char* argv[] = {name, nullptr};
    static QApplication* instance = new QApplication(argc, argv);
    return *instance;
}

// Saves a picture of the widget when VORTA_SCREENSHOT_DIR names a folder, for a look by eye.
inline void screenshot(QWidget& widget, const QString& name)
{
    const QString dir = qEnvironmentVariable("VORTA_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    widget.grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

} // namespace vorta::test
