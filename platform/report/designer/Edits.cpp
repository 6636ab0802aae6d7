/*
 * Makes the actual changes to a Template handed in by the caller, without any window state. An
 * ItemRef addresses by index, with object -1 for the band itself, so inserting or removing shifts
 * the references behind it. Positions and sizes pass through constrained(), except in resize(),
 * which does its own limiting. New names come from uniqueName(), which tries numbers against
 * nameTaken(). copy() and paste() exchange objects as the bytes of a small template.
 */
#include "platform/report/designer/Edits.h"

#include "platform/report/Error.h"
#include "platform/report/TemplateNames.h"

#include <algorithm>

namespace vorta::report::designer {

namespace {

// What a new object measures, tenths of a millimetre.
QSize defaultSize(ReportObject::Kind kind)
{
    switch (kind) {
    case ReportObject::Kind::Text:
    case ReportObject::Kind::RichText:
        return {400, 50};
    case ReportObject::Kind::Line:
        // Height 0 makes a new line horizontal.
        return {400, 0};
    case ReportObject::Kind::CheckBox:
        return {40, 40};
    case ReportObject::Kind::Picture:
        return {200, 200};
    default:
        return {200, 100};
    }
}

QString capitalised(QLatin1StringView word)
{
    QString s(word);
    if (!s.isEmpty())
        s[0] = s[0].toUpper();
    return s;
}

// Counts from 1 and takes the first free number, so gaps are filled: with Text1 and Text3 present,
// the stem Text gives Text2.
QString uniqueName(const Template& t, const QString& stem)
{
    for (int n = 1;; ++n) {
        const QString name = stem + QString::number(n);
        if (!Edits::nameTaken(t, name))
            return name;
    }
}

// False for a band reference too, since its object is -1; loops that use this test skip bands
// silently.
bool validObject(const Template& t, ItemRef r)
{
    return r.band >= 0 && r.band < t.bands.size() && r.object >= 0 &&
           r.object < t.bands[r.band].objects.size();
}

} // namespace

// Returns indexes into t.bands and leaves the bands where they are. The order of the Band::Kind
// values is the print order, and the stable sort keeps bands of one kind in list order.
QList<int> Edits::printOrder(const Template& t)
{
    QList<int> order;
    for (int i = 0; i < t.bands.size(); ++i)
        order.append(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return t.bands[a].kind < t.bands[b].kind; });
    return order;
}

// Paper width less both side margins: 2100 with margins of 100 gives 1900. The floor of 10 keeps
// the width positive when the margins use up the paper, as the clamps in constrained() need.
int Edits::bandWidth(const Template& t)
{
    return std::max(10, int(t.paperSize().width()) - t.page.left - t.page.right);
}

QString Edits::bandCaption(Band::Kind kind)
{
    switch (kind) {
    case Band::Kind::ReportTitle:
        return QStringLiteral("Заголовок отчета");
    case Band::Kind::PageHeader:
        return QStringLiteral("Заголовок страницы");
    case Band::Kind::GroupHeader:
        return QStringLiteral("Заголовок группы");
    case Band::Kind::MasterData:
        return QStringLiteral("Данные (главные)");
    case Band::Kind::DetailData:
        return QStringLiteral("Данные (подчиненные)");
    case Band::Kind::GroupFooter:
        return QStringLiteral("Итог группы");
    case Band::Kind::MasterFooter:
        return QStringLiteral("Итог данных");
    case Band::Kind::PageFooter:
        return QStringLiteral("Подвал страницы");
    case Band::Kind::Summary:
        return QStringLiteral("Итог отчета");
    }
    return {};
}

QString Edits::objectCaption(ReportObject::Kind kind)
{
    switch (kind) {
    case ReportObject::Kind::Text:
        return QStringLiteral("Текст");
    case ReportObject::Kind::Line:
        return QStringLiteral("Линия");
    case ReportObject::Kind::Rectangle:
        return QStringLiteral("Прямоугольник");
    case ReportObject::Kind::RoundRectangle:
        return QStringLiteral("Скругленный прямоугольник");
    case ReportObject::Kind::Ellipse:
        return QStringLiteral("Эллипс");
    case ReportObject::Kind::Picture:
        return QStringLiteral("Рисунок");
    case ReportObject::Kind::RichText:
        return QStringLiteral("Форматированный текст");
    case ReportObject::Kind::CheckBox:
        return QStringLiteral("Флажок");
    }
    return {};
}

bool Edits::isDataBand(Band::Kind kind)
{
    return kind == Band::Kind::MasterData || kind == Band::Kind::DetailData;
}

QString Edits::uniqueObjectName(const Template& t, ReportObject::Kind kind)
{
    return uniqueName(t, capitalised(names::word(names::kObjects, kind)));
}

QString Edits::uniqueBandName(const Template& t, Band::Kind kind)
{
    return uniqueName(t, capitalised(names::word(names::kBands, kind)));
}

// Bands and objects share one set of names, compared without case. The item in except is skipped
// so that it can keep its own name. An empty name matches unnamed items, so changeObject() and
// changeBand() test for that first.
bool Edits::nameTaken(const Template& t, const QString& name, ItemRef except)
{
    for (int b = 0; b < t.bands.size(); ++b) {
        const Band& band = t.bands[b];
        if (!(except == ItemRef{b, -1}) && band.name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
        for (int o = 0; o < band.objects.size(); ++o)
            if (!(except == ItemRef{b, o}) &&
                band.objects[o].name.compare(name, Qt::CaseInsensitive) == 0)
                return true;
    }
    return false;
}

bool Edits::queryNameTaken(const Template& t, const QString& name, int exceptQuery)
{
    for (int q = 0; q < t.queries.size(); ++q)
        if (q != exceptQuery && t.queries[q].name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

ItemRef Edits::insertBand(Template& t, Band::Kind kind, const QString& query)
{
    Band band;
    band.kind = kind;
    band.name = uniqueBandName(t, kind);
    band.height = kind == Band::Kind::ReportTitle ? 100 : 60;
    band.query = isDataBand(kind) ? query : QString();
    // After the last band of its kind or before the first later one, so that the list keeps
    // print order too.
    int at = 0;
    // With kinds valued 1, 3, 3, 5, a new 3 goes to index 3 and a new 0 to index 0. Bands behind
    // it move up by one.
    while (at < t.bands.size() && t.bands[at].kind <= kind)
        ++at;
    t.bands.insert(at, band);
    return {at, -1};
}

ItemRef Edits::insertObject(Template& t, int band, ReportObject::Kind kind, QPoint pos)
{
    ReportObject o;
    o.kind = kind;
    o.name = uniqueObjectName(t, kind);
    const QSize size = defaultSize(kind);
    // The default size may be cut: a Picture, 200 high, becomes 60 high at y 0 in a band of height
    // 60.
    const QRect r = constrained(t, band, QRect(pos, size));
    o.x = r.x();
    o.y = r.y();
    o.width = r.width();
    o.height = r.height();
    if (kind == ReportObject::Kind::Text)
        o.text = o.name;
    t.bands[band].objects.append(o);
    return {band, int(t.bands[band].objects.size()) - 1};
}

// Limits the size first, because the furthest position allowed depends on it. In a band of 1900 by
// 60, a rectangle of 400 by 50 at (1800, 30) ends at (1500, 10). A negative band height counts as
// 0, which keeps the clamp limits in order.
QRect Edits::constrained(const Template& t, int band, QRect r)
{
    const int width = bandWidth(t);
    const int height = t.bands[band].height;
    r.setWidth(std::clamp(r.width(), 0, width));
    r.setHeight(std::clamp(r.height(), 0, std::max(0, height)));
    r.moveLeft(std::clamp(r.x(), 0, width - r.width()));
    r.moveTop(std::clamp(r.y(), 0, std::max(0, height - r.height())));
    return r;
}

// Each object is limited on its own, so a group can close up at an edge: x 0 and 50 moved by -30
// become 0 and 20. Only the position is written back, so the size stays.
void Edits::move(Template& t, const QList<ItemRef>& items, int dx, int dy)
{
    for (const ItemRef& r : items) {
        if (!validObject(t, r))
            continue;
        ReportObject& o = t.bands[r.band].objects[r.object];
        const QRect moved = constrained(t, r.band, rect(o).translated(dx, dy));
        o.x = moved.x();
        o.y = moved.y();
    }
}

void Edits::resize(Template& t, const QList<ItemRef>& items, int dw, int dh)
{
    for (const ItemRef& r : items) {
        if (!validObject(t, r))
            continue;
        ReportObject& o = t.bands[r.band].objects[r.object];
        // At x 1700 in a band 1900 wide, a width of 150 grown by 100 stops at 200; constrained()
        // would keep 250 and move x to 1650.
        QRect grown(o.x, o.y, std::max(0, o.width + dw), std::max(0, o.height + dh));
        // Growing past the band's edge stops at it; it does not push the object back.
        grown.setWidth(std::min(grown.width(), bandWidth(t) - o.x));
        grown.setHeight(std::min(grown.height(), std::max(0, t.bands[r.band].height - o.y)));
        // An object lying beyond the band's edge gives a negative limit above, which ends as width
        // 0.
        o.width = std::max(0, grown.width());
        o.height = std::max(0, grown.height());
    }
}

void Edits::remove(Template& t, QList<ItemRef> items)
{
    // From the back, so that earlier indexes stay valid; a band takes its objects with it.
    std::sort(items.begin(), items.end(), [](const ItemRef& a, const ItemRef& b) {
        // An object of -1 sorts after the band's objects, so they go before the band does: (1,2),
        // (1,-1), (0,3). An item must be listed once, as a repeat would remove whatever took its
        // place.
        return a.band != b.band ? a.band > b.band : a.object > b.object;
    });
    for (const ItemRef& r : items) {
        if (r.band < 0 || r.band >= t.bands.size())
            continue;
        if (r.isBand())
            t.bands.removeAt(r.band);
        else if (r.object < t.bands[r.band].objects.size())
            t.bands[r.band].objects.removeAt(r.object);
    }
}

// The first valid object is the anchor and does not move; with fewer than two nothing happens.
// Coordinates are relative to each object's band, also when the bands differ.
void Edits::align(Template& t, const QList<ItemRef>& items, Align how)
{
    QList<ItemRef> objects;
    for (const ItemRef& r : items)
        if (validObject(t, r))
            objects.append(r);
    if (objects.size() < 2)
        return;
    const QRect first = rect(t.bands[objects[0].band].objects[objects[0].object]);
    for (const ItemRef& r : objects.mid(1)) {
        ReportObject& o = t.bands[r.band].objects[r.object];
        QRect moved = rect(o);
        switch (how) {
        case Align::Left:
            moved.moveLeft(first.left());
            break;
        case Align::Right:
            // Uses x plus width because QRect::right() is one less. An anchor at x 100 and width
            // 400 puts an object 150 wide at x 350.
            moved.moveLeft(first.x() + first.width() - moved.width());
            break;
        case Align::Top:
            moved.moveTop(first.top());
            break;
        case Align::Bottom:
            moved.moveTop(first.y() + first.height() - moved.height());
            break;
        case Align::HorizontalCenter:
            moved.moveLeft(first.x() + (first.width() - moved.width()) / 2);
            break;
        case Align::VerticalCenter:
            moved.moveTop(first.y() + (first.height() - moved.height()) / 2);
            break;
        }
        moved = constrained(t, r.band, moved);
        o.x = moved.x();
        o.y = moved.y();
    }
}

void Edits::sameSize(Template& t, const QList<ItemRef>& items, Size how)
{
    QList<ItemRef> objects;
    for (const ItemRef& r : items)
        if (validObject(t, r))
            objects.append(r);
    if (objects.size() < 2)
        return;
    const ReportObject first = t.bands[objects[0].band].objects[objects[0].object];
    for (const ItemRef& r : objects.mid(1)) {
        ReportObject& o = t.bands[r.band].objects[r.object];
        QRect sized = rect(o);
        // Each test excludes only the other single dimension, so a value that is neither Width nor
        // Height sets both.
        if (how != Size::Height)
            sized.setWidth(first.width);
        if (how != Size::Width)
            sized.setHeight(first.height);
        sized = constrained(t, r.band, sized);
        o.x = sized.x();
        o.y = sized.y();
        o.width = sized.width();
        o.height = sized.height();
    }
}

// Objects from different bands end up in one band, in the order of items. Band references are
// skipped, and an empty result means there was nothing to copy.
QByteArray Edits::copy(const Template& t, const QList<ItemRef>& items)
{
    Template clip;
    Band band;
    for (const ItemRef& r : items)
        if (validObject(t, r))
            band.objects.append(t.bands[r.band].objects[r.object]);
    if (band.objects.isEmpty())
        return {};
    clip.bands.append(band);
    return clip.toBytes();
}

QList<ItemRef> Edits::paste(Template& t, int band, const QByteArray& bytes)
{
    QList<ItemRef> pasted;
    if (band < 0 || band >= t.bands.size() || bytes.isEmpty())
        return pasted;
    Template clip;
    try {
        clip = Template::fromBytes(bytes);
    } catch (const Error&) {
        return pasted;
    }
    constexpr int kOffset = 20;
    for (const Band& from : clip.bands)
        for (ReportObject o : from.objects) {
            // Checked against t, to which each object is appended before the next is named, so two
            // pasted objects cannot get the same name.
            o.name = uniqueObjectName(t, o.kind);
            const QRect r = constrained(t, band, rect(o).translated(kOffset, kOffset));
            o.x = r.x();
            o.y = r.y();
            o.width = r.width();
            o.height = r.height();
            t.bands[band].objects.append(o);
            pasted.append({band, int(t.bands[band].objects.size()) - 1});
        }
    return pasted;
}

// Rounds to the nearest multiple of step: with step 5, 12 gives 10 and 13 gives 15. Negative
// values are mirrored, since integer division cuts towards zero, so -13 gives -15. A step of 1 or
// less changes nothing, which also rules out dividing by zero.
int Edits::snap(int value, int step)
{
    if (step <= 1)
        return value;
    const int half = step / 2;
    return value >= 0 ? (value + half) / step * step : -((-value + half) / step * step);
}

} // namespace vorta::report::designer
