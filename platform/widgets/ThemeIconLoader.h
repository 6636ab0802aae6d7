#pragma once

#include <QIcon>
#include <QMap>
#include <QString>
#include <QStringList>

namespace vorta::widgets {

// Finds an icon of a freedesktop icon theme (following the themes it inherits) and renders it
// into plain pixmaps at the usual sizes. The icons it makes hold no icon engine of a plugin, so
// they may outlive the application object safely, and they need no platform theme.
class ThemeIconLoader
{
public:
    // The files of the icon by nominal size, from the first theme of the chain that has it.
    static QMap<int, QString> files(const QString& name, const QStringList& themes);
    // The icon rendered at 16, 22, 24, 32, 48 and 64 pixels (and twice that for screens scaled
    // two times); a null icon when no theme has it.
    static QIcon load(const QString& name, const QStringList& themes);
    // Folders that hold icon themes: Qt's search paths and the desktop's data folders.
    static QStringList searchPaths();
};

} // namespace vorta::widgets
