#pragma once

#include "platform/report/Template.h"

#include <QByteArray>
#include <QList>
#include <QPoint>
#include <QRect>

namespace vorta::report::designer {

// A band of the template (object -1) or an object of a band, by their indexes.
struct ItemRef
{
    int band = -1;
    int object = -1;
    bool isBand() const { return object < 0; }
    friend bool operator==(const ItemRef&, const ItemRef&) = default;
};

// The designer's edits of a template, kept apart from its windows so that each is a plain
// function of a template: the page view, the keys and the commands all go through them.
// Positions are tenths of a millimetre; an object always stays inside its band.
class Edits
{
public:
    enum class Align { Left, Right, Top, Bottom, HorizontalCenter, VerticalCenter };
    enum class Size { Width, Height, Both };

    // The band indexes in print order (by kind, bands of one kind as they stand).
    static QList<int> printOrder(const Template& t);
    // The width objects may use: the paper less its left and right margins.
    static int bandWidth(const Template& t);
    static QString bandCaption(Band::Kind kind);
    static QString objectCaption(ReportObject::Kind kind);
    static bool isDataBand(Band::Kind kind);

    // "Text3": the kind's word and the first number no object (or band) has yet.
    static QString uniqueObjectName(const Template& t, ReportObject::Kind kind);
    static QString uniqueBandName(const Template& t, Band::Kind kind);
    // Whether another object or band than except has this name (compared without case).
    static bool nameTaken(const Template& t, const QString& name, ItemRef except = {});
    static bool queryNameTaken(const Template& t, const QString& name, int exceptQuery = -1);

    static ItemRef insertBand(Template& t, Band::Kind kind, const QString& query = {});
    // A new object of the usual size for its kind, its top left at pos (kept inside the band).
    static ItemRef insertObject(Template& t, int band, ReportObject::Kind kind, QPoint pos);
    // Objects moved by (dx, dy), or grown by (dx, dy) when resizing; bands in the list are
    // skipped. Each object stops at the edges of its band.
    static void move(Template& t, const QList<ItemRef>& items, int dx, int dy);
    static void resize(Template& t, const QList<ItemRef>& items, int dw, int dh);
    static QRect constrained(const Template& t, int band, QRect r);
    // Bands (with all their objects) and objects removed; the result has no dangling refs.
    static void remove(Template& t, QList<ItemRef> items);
    // The objects lined up with, or given the size of, the first one of the list.
    static void align(Template& t, const QList<ItemRef>& items, Align how);
    static void sameSize(Template& t, const QList<ItemRef>& items, Size how);
    // The objects as template bytes (one band holding them), for the clipboard.
    static QByteArray copy(const Template& t, const QList<ItemRef>& items);
    // Objects of copied bytes added to a band under new names, a little below and right of
    // where they were; their refs, or none when the bytes hold no objects.
    static QList<ItemRef> paste(Template& t, int band, const QByteArray& bytes);

    static QRect rect(const ReportObject& o) { return QRect(o.x, o.y, o.width, o.height); }
    static int snap(int value, int step);
};

} // namespace vorta::report::designer
