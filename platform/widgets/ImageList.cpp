/*
 * Turns picture numbers into icons and keeps them for the rest of the run. For a number in the
 * table, cached() prepares the theme search through themeChain() and asks ThemeIconLoader for the
 * entry's first name, then its second. If neither gives a picture, or the number is not in the
 * table, drawnIcon() paints a numbered tile. The cache and the set-up flag are function-local
 * statics without a lock, and the painting needs a running QGuiApplication, so the lookups belong
 * to the GUI thread.
 */
#include "platform/widgets/ImageList.h"

#include "platform/widgets/ThemeIconLoader.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QStandardPaths>
#include <algorithm>

namespace vorta::widgets {

namespace {

// One row of the table. The fallback name is tried only when the first name gives a null icon in
// the whole theme chain.
struct Entry
{
    int number;
    const char* name;
    const char* fallback;
};

// Number -> theme icon name (and a second name for themes that lack the first).
constexpr Entry kTable[] = {
    {0, "x-office-spreadsheet", "view-list-details"},
    {1, "package-x-generic", "folder"},
    {2, "x-office-document", "document-multiple"},
    {3, "document-new", "list-add"},
    {4, "list-add", "document-new"},
    {5, "x-office-address-book", "view-pim-contacts"},
    {6, "document-edit", "edit-rename"},
    {7, "document-properties", "document-edit"},
    {8, "edit-delete", "list-remove"},
    {9, "list-remove", "edit-delete"},
    {10, "document-print", "printer"},
    {11, "document-print-preview", "document-preview"},
    {12, "internet-mail", "mail-send"},
    {13, "accessories-calculator", "view-bank"},
    {14, "document-open", "folder-open"},
    {15, "view-financial-list", "accessories-calculator"},
    {16, "folder-download", "document-import"},
    {17, "user-trash-full", "document-export"},
    {18, "folder-cyan", "go-next"},
    {19, "folder-orange", "view-currency-list"},
    {20, "folder-blue", "folder"},
    {21, "korg-todo", "kt-check-data"},
    {22, "network-server", "network-connect"},
    {23, "x-office-drawing", "draw-text"},
    {24, "folder-new", "folder"},
    {25, "folder-add", "folder-new"},
    {26, "preferences-desktop-user", "system-users"},
    {27, "preferences-system", "configure"},
    {28, "utilities-log-viewer", "view-history"},
    {29, "document-edit-sign", "document-edit"},
    {30, "emblem-checked", "dialog-ok-apply"},
    {31, "emblem-unavailable", "dialog-cancel"},
    {32, "folder", "inode-directory"},
    {33, "package-x-generic", "text-x-generic"},
    {34, "folder-open", "folder"},
    {35, "object-flip-horizontal", "view-refresh"},
    {36, "view-filter", "edit-find"},
    {37, "window", "view-list-details"},
    {38, "view-task", "document-multiple"},
    {39, "view-refresh", "reload"},
    {40, "edit-find", "system-search"},
    {41, "help-contents", "help-about"},
    {42, "document-save", "dialog-ok-apply"},
    {43, "edit-undo", "dialog-cancel"},
    {44, "list-add-user", "user-identity"},
    {45, "window-close", "dialog-close"},
    {46, "go-home", "folder-red"},
    {47, "view-calendar-day", "view-calendar"},
    {48, "user-identity", "im-user"},
    {49, "insert-image", "image-x-generic"},
    {50, "format-currency", "view-refresh"},
    {51, "format-number-percent", "tag"},
    {52, "tag", "view-filter"},
    {53, "user-trash", "edit-delete"},
    {54, "go-up", "arrow-up"},
    {55, "go-down", "arrow-down"},
    {56, "edit-paste", "edit-copy"},
    {57, "document-multiple", "folder-documents"},
    {58, "document-send", "mail-send"},
    {59, "edit-copy", "edit-paste"},
    {60, "office-chart-line", "view-statistics"},
    {61, "view-preview", "document-preview"},
    {63, "text-rtf", "x-office-document"},
    {64, "document-import", "document-open"},
    {66, "edit-paste-in-place", "edit-paste"},
    {70, "go-first", "go-top"},
    {71, "go-previous", "go-up"},
    {72, "go-next", "go-down"},
    {73, "go-last", "go-bottom"},
};

// A linear search, run once per number by cached() and on each iconName() call. The numbers have
// gaps: 62 has no row, so it returns null and cached() draws a tile. The pointer stays valid
// because the table is static.
const Entry* findEntry(int number)
{
    for (const Entry& entry : kTable) {
        if (entry.number == number)
            return &entry;
    }
    return nullptr;
}

// A theme counts as installed when one of the current search paths holds a folder of that name
// with an index.theme in it. The answer therefore depends on the paths set at the time of the
// call.
bool themeExists(const QString& name)
{
    const QStringList paths = QIcon::themeSearchPaths();
    return std::any_of(paths.cbegin(), paths.cend(), [&](const QString& path) {
        return QFileInfo::exists(QDir(path).filePath(name + QStringLiteral("/index.theme")));
    });
}

} // namespace

// Extends the search paths first and picks the theme names afterwards. Later calls return at once,
// so a theme name changed after the first call is not overwritten here.
void ImageList::setUpTheme()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // Platforms without a desktop theme (offscreen, minimal) search only the resources; add the
    // desktop's icon folders so that the installed themes are found there as well.
    QStringList paths = QIcon::themeSearchPaths();
    // The user's own folder comes first, then the standard data locations, then the system folder.
    // The order is kept when they are appended behind the platform's own paths.
    QStringList desktop{QDir::homePath() + QStringLiteral("/.icons")};
    for (const QString& data :
         QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        desktop.append(QDir(data).filePath(QStringLiteral("icons")));
    desktop.append(QStringLiteral("/usr/share/icons"));
    for (const QString& path : std::as_const(desktop)) {
        // Skips folders that are missing or already listed, so no path is searched twice.
        if (!paths.contains(path) && QFileInfo(path).isDir())
            paths.append(path);
    }
    // Has to come before the themeExists() calls below, which read the search paths back from
    // QIcon.
    QIcon::setThemeSearchPaths(paths);
    const QString breeze = QStringLiteral("breeze");
    const QString current = QIcon::themeName();
    // The offscreen and minimal platforms report no theme or the bare "hicolor" one.
    if ((current.isEmpty() || current == u"hicolor") && themeExists(breeze))
        QIcon::setThemeName(breeze);
    // A fallback theme other than hicolor is kept. An empty or bare hicolor one becomes breeze
    // when that is installed.
    if (QIcon::fallbackThemeName().isEmpty() || QIcon::fallbackThemeName() == u"hicolor")
        QIcon::setFallbackThemeName(themeExists(breeze) ? breeze : QStringLiteral("hicolor"));
}

// Skips empty names and repeats while keeping the order. With breeze as the theme and hicolor as
// the fallback, the four candidates shrink to breeze, hicolor.
QStringList ImageList::themeChain()
{
    setUpTheme();
    QStringList chain;
    for (const QString& theme : {QIcon::themeName(), QStringLiteral("breeze"),
                                 QIcon::fallbackThemeName(), QStringLiteral("hicolor")}) {
        if (!theme.isEmpty() && !chain.contains(theme))
            chain.append(theme);
    }
    return chain;
}

// Looks a number up once and stores the result, drawn tiles included. The returned reference
// points into the hash, where a later insert may move the entries, so copy the icon before asking
// for another number; icon() does this by returning a value.
const QIcon& ImageList::cached(int number, bool* themed)
{
    struct Picture
    {
        QIcon icon;
        bool themed = false;
    };
    static QHash<int, Picture> cache;
    auto it = cache.find(number);
    if (it == cache.end()) {
        Picture picture;
        // A number without a row skips the theme search and goes straight to the drawn tile.
        if (const Entry* entry = findEntry(number)) {
            const QStringList chain = themeChain();
            picture.icon = ThemeIconLoader::load(QString::fromLatin1(entry->name), chain);
            if (picture.icon.isNull())
                picture.icon = ThemeIconLoader::load(QString::fromLatin1(entry->fallback), chain);
            // Set before the drawn tile fills the gap; afterwards the icon is not null in either
            // case and the two could not be told apart.
            picture.themed = !picture.icon.isNull();
        }
        if (picture.icon.isNull())
            picture.icon = drawnIcon(number);
        it = cache.insert(number, picture);
    }
    if (themed)
        *themed = it->themed;
    return it->icon;
}

QIcon ImageList::icon(int number)
{
    return cached(number, nullptr);
}

// Loads and caches the picture as a side effect, so a following icon() call for the same number
// needs no search.
bool ImageList::hasThemePicture(int number)
{
    bool themed = false;
    cached(number, &themed);
    return themed;
}

// Gives the first name of the row even when the picture came from the fallback name or was drawn.
QString ImageList::iconName(int number)
{
    const Entry* entry = findEntry(number);
    return entry ? QString::fromLatin1(entry->name) : QString();
}

// Follows the order of the table, so the result is ascending only as long as the rows of kTable
// stay sorted by number.
QList<int> ImageList::numbers()
{
    QList<int> list;
    for (const Entry& entry : kTable)
        list.append(entry.number);
    return list;
}

QIcon ImageList::drawnIcon(int number)
{
    QIcon drawn;
    // One pixmap for each common size, so that QIcon can pick a close match instead of scaling a
    // single picture.
    for (int size : {16, 24, 32, 48}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // Steps of 47 degrees give neighbouring numbers clearly different hues. The second
        // remainder keeps the hue within 0 to 359 for negative numbers too: 10 gives 470 and so
        // 110, while -1 gives -47 and so 313.
        const QColor tint = QColor::fromHsv(((number * 47) % 360 + 360) % 360, 120, 200);
        painter.setBrush(tint);
        painter.setPen(tint.darker(150));
        // The half-pixel offset puts the one-pixel outline on pixel centres and keeps it inside
        // the pixmap.
        painter.drawRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), size / 5.0, size / 5.0);
        QFont font = painter.font();
        font.setPixelSize(size / 2);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QString::number(number));
        // Painting has to end before the pixmap is copied into the icon.
        painter.end();
        drawn.addPixmap(pixmap);
    }
    return drawn;
}

} // namespace vorta::widgets
