#pragma once

#include <QIcon>
#include <QList>
#include <QString>
#include <QStringList>

namespace vorta::widgets {

// The program's shared image list: pictures are known by number, each taken from the desktop's
// icon theme (breeze when the desktop sets none, or lacks the picture). A number with no theme
// picture still gets a drawn one, so that no button or node is ever without a picture.
class ImageList
{
public:
    // Numbers given to the module launcher and the shared commands; the other numbers are the
    // ones that windows and trees refer to.
    enum Number {
        ListManager = 0,
        Catalog = 1,
        Reports = 2,
        CustomersAndOrders = 5,
        SupplyOrders = 12,
        Payments = 13,
        GoodsReceipt = 16,
        WriteOff = 17,
        Movement = 18,
        Sale = 19,
        Inventory = 21,
        Connection = 22,
        ReportDesigner = 23,
        UsersAndRights = 26,
        Options = 27,
        Journal = 28,
        WindowButton = 37,
        Refresh = 39,
        Find = 40,
        Help = 41,
        CloseWindow = 45,
        Welcome = 49,
        About = 50,
        // The record navigator of list windows.
        NavFirst = 70,
        NavPrior = 71,
        NavNext = 72,
        NavLast = 73,
    };

    // Sets the icon theme when the platform has none, and the fallback theme, once.
    static void setUpTheme();
    // The picture for a number; never a null icon.
    static QIcon icon(int number);
    // True when the number's picture came from an icon theme, not the drawn fallback.
    static bool hasThemePicture(int number);
    // The themes searched, in order: the desktop's, breeze, the fallback theme, hicolor.
    static QStringList themeChain();
    // The theme icon name that number maps to, or an empty text when the table has none.
    static QString iconName(int number);
    // Every number the table maps, ascending.
    static QList<int> numbers();
    // A drawn picture for numbers without a theme icon: a tinted tile with the number on it.
    static QIcon drawnIcon(int number);

private:
    static const QIcon& cached(int number, bool* themed);
};

} // namespace vorta::widgets
