/*
 * Turns an icon name and a list of theme names into pixmaps. The search walks the themes, reads
 * each index through a cache and stops at the first theme that has the icon, giving a map from
 * nominal size to file. Loading then picks the best file for each target size and renders it
 * twice, at single and at double density. Parsed themes and the names of missing ones stay cached
 * for the life of the process, so a theme installed after its first lookup is not noticed.
 */
#include "platform/widgets/ThemeIconLoader.h"

#include "platform/settings/IniFile.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QSet>
#include <QStandardPaths>

namespace vorta::widgets {

namespace {

struct ThemeDir
{
    // Relative to the theme's root; the same text names the section of the index that describes
    // the folder.
    QString path;
    int size = 0;
};

struct Theme
{
    QString root; // the theme's folder
    QList<ThemeDir> dirs;
    QStringList inherits;
};

// Reads a theme's index once: its folders with their sizes and the themes it inherits.
const Theme* findTheme(const QString& name)
{
    // The result points into this hash, and a later insert may move its entries, so a caller has
    // to finish with one theme before asking for the next, as files does.
    static QHash<QString, Theme> themes;
    static QSet<QString> missing;
    if (const auto it = themes.constFind(name); it != themes.cend())
        return &it.value();
    if (missing.contains(name))
        return nullptr;
    // The first search path with an index for the name wins; folders of the same theme under later
    // paths are not merged in.
    for (const QString& base : ThemeIconLoader::searchPaths()) {
        const QString root = QDir(base).filePath(name);
        const QString index = QDir(root).filePath(QStringLiteral("index.theme"));
        if (!QFileInfo::exists(index))
            continue;
        settings::IniFile ini(index);
        Theme theme;
        theme.root = root;
        const QString main = QStringLiteral("Icon Theme");
        for (const QString& parent :
             ini.value(main, QStringLiteral("Inherits")).split(u',', Qt::SkipEmptyParts))
            theme.inherits.append(parent.trimmed());
        for (const QString& dir :
             ini.value(main, QStringLiteral("Directories")).split(u',', Qt::SkipEmptyParts)) {
            const QString path = dir.trimmed();
            // Folders for screens scaled two or three times are left to the pixmaps' scaling.
            if (ini.intValue(path, QStringLiteral("Scale"), 1) != 1)
                continue;
            // A folder without a size in the index reads as 0 and is left out.
            const int size = ini.intValue(path, QStringLiteral("Size"), 0);
            if (size > 0)
                theme.dirs.append({path, size});
        }
        return &themes.insert(name, theme).value();
    }
    missing.insert(name);
    return nullptr;
}

// The file to draw a target size from: that size, else the nearest larger, else the largest.
QString pickFile(const QMap<int, QString>& files, int target)
{
    const auto exact = files.constFind(target);
    if (exact != files.cend())
        return exact.value();
    // With files for 16, 32 and 48, a target of 24 takes 32, while 64 finds nothing larger and
    // falls back to 48, the last key of the sorted map.
    const auto larger = files.lowerBound(target);
    if (larger != files.cend())
        return larger.value();
    return files.isEmpty() ? QString() : files.last();
}

QPixmap render(const QString& path, int size)
{
    QImageReader reader(path);
    const QSize wanted(size, size);
    // Vector pictures are drawn at the size itself; bitmaps are read whole and scaled.
    if (reader.format() == "svg" || reader.format() == "svgz")
        reader.setScaledSize(wanted);
    QImage image = reader.read();
    // An empty path or an unreadable picture ends here as a null pixmap, which load skips.
    if (image.isNull())
        return {};
    // The proportions are kept, so a bitmap of 64 by 32 wanted at 16 becomes 16 by 8.
    if (image.size() != wanted)
        image = image.scaled(wanted, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return QPixmap::fromImage(image);
}

} // namespace

QStringList ThemeIconLoader::searchPaths()
{
    QStringList paths;
    // Order is priority here: a folder keeps its first place, and empty, repeated or absent paths
    // are dropped.
    const auto add = [&](const QString& path) {
        if (!path.isEmpty() && !paths.contains(path) && QFileInfo(path).isDir())
            paths.append(path);
    };
    for (const QString& path : QIcon::themeSearchPaths())
        add(path);
    add(QDir::homePath() + QStringLiteral("/.icons"));
    for (const QString& data :
         QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        add(QDir(data).filePath(QStringLiteral("icons")));
    add(QStringLiteral("/usr/share/icons"));
    return paths;
}

QMap<int, QString> ThemeIconLoader::files(const QString& name, const QStringList& themes)
{
    // Inherited themes join at the end, so all requested themes are tried first: for A and B,
    // where A inherits C, the order is A, B, C. The visited set ends circular inheritance.
    QStringList queue = themes;
    QSet<QString> visited;
    while (!queue.isEmpty()) {
        const QString themeName = queue.takeFirst();
        if (themeName.isEmpty() || visited.contains(themeName))
            continue;
        visited.insert(themeName);
        const Theme* theme = findTheme(themeName);
        if (!theme)
            continue;
        QMap<int, QString> found;
        for (const ThemeDir& dir : theme->dirs) {
            // For two folders of one size, the first listed that holds the icon supplies it, and
            // within a folder SVG goes before PNG.
            if (found.contains(dir.size))
                continue;
            for (const char* suffix : {".svg", ".png"}) {
                const QString file =
                    theme->root + u'/' + dir.path + u'/' + name + QString::fromLatin1(suffix);
                if (QFileInfo::exists(file)) {
                    found.insert(dir.size, file);
                    break;
                }
            }
        }
        // All sizes come from one theme, even if it has a single file, so the artwork is not
        // mixed.
        if (!found.isEmpty())
            return found;
        // A theme that lacks the icon hands the search on to the themes it inherits.
        queue.append(theme->inherits);
    }
    return {};
}

QIcon ThemeIconLoader::load(const QString& name, const QStringList& themes)
{
    const QMap<int, QString> found = files(name, themes);
    if (found.isEmpty())
        return {};
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64}) {
        const QPixmap pixmap = render(pickFile(found, size), size);
        if (pixmap.isNull())
            continue;
        icon.addPixmap(pixmap);
        // A sharper copy for screens that draw two device pixels per point.
        QPixmap doubled = render(pickFile(found, 2 * size), 2 * size);
        if (!doubled.isNull()) {
            // With a ratio of 2 a pixmap of 32 pixels counts as 16 points, so the icon offers it
            // as the dense form of size 16.
            doubled.setDevicePixelRatio(2.0);
            icon.addPixmap(doubled);
        }
    }
    return icon;
}

} // namespace vorta::widgets
