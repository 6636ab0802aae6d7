/*
 * Turns a copy of the template into graphics items, and mouse gestures into changed copies of it.
 * rebuild lays out the bands and records in m_bandTop where each area begins; hit tests and
 * coordinate conversions work from that map. A left press picks the gesture and saves the
 * template, moves recompute the design from that saved state, and the release puts the old
 * template back and emits the new one, so the owner has to answer with setDesign for the change to
 * stay. Arrow keys and dropped fields change nothing here and are only signalled.
 */
#include "platform/report/designer/PageScene.h"

#include "platform/report/ObjectLayout.h"
#include "platform/report/PageRenderer.h"
#include "platform/report/PreparedReport.h"
#include "platform/report/TextMeasure.h"

#include <QDataStream>
#include <QGraphicsRectItem>
#include <QGraphicsSceneDragDropEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSimpleTextItem>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <cmath>

namespace vorta::report::designer {

namespace {

// Space between a band's area and the next title strip; bandAt counts its upper half to the band
// above.
constexpr int kGap = 15;
// Radius around an object's corner in which a press catches the handle. It reaches beyond the
// drawn 16 by 16 square, so a near miss still counts.
constexpr double kHandle = 18;
const QColor kSelection(0, 90, 200);

// A band's objects drawn by the engine's own page renderer, so the design looks as it prints.
class BandPaint : public QGraphicsItem
{
public:
    BandPaint(PreparedPage page, QRectF rect) : m_page(std::move(page)), m_rect(rect) {}
    QRectF boundingRect() const override { return m_rect; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override
    {
        painter->save();
        // Five units wider than the band, so that outlines on its border are not cut off; save and
        // restore confine the clip to this item.
        painter->setClipRect(m_rect.adjusted(-5, -5, 5, 5));
        PageRenderer::paint(*painter, m_page, m_rect);
        painter->restore();
    }

private:
    PreparedPage m_page;
    QRectF m_rect;
};

Primitive designPrimitive(const ReportObject& o)
{
    Primitive p = ObjectLayout::shape(o, -1, false);
    switch (o.kind) {
    case ReportObject::Kind::Text: {
        auto font = std::make_shared<const QFont>(TextMeasure::font(o));
        ReportObject fixed = o;
        // Changed on a copy, so that the text is laid out in the size the object has in the
        // template.
        fixed.stretch = false;
        ObjectLayout::text(p, fixed, font, TextMeasure::metrics(*font), o.text);
        break;
    }
    case ReportObject::Kind::Picture:
        // Missing or undecodable picture data leaves the image null, and the grey outline below
        // then marks the place.
        if (!o.png.isEmpty())
            p.image = QImage::fromData(o.png);
        break;
    case ReportObject::Kind::CheckBox:
        // There is no data to decide the state, so the box is drawn ticked to let its mark be
        // seen.
        p.checked = true;
        break;
    default:
        break;
    }
    // Objects without a visible outline still show where they are while designing.
    if (p.frameLines == 0 && (o.kind == ReportObject::Kind::Text ||
                              (o.kind == ReportObject::Kind::Picture && p.image.isNull()))) {
        p.frameLines = ReportObject::FrameLeft | ReportObject::FrameTop | ReportObject::FrameRight |
                       ReportObject::FrameBottom;
        p.frameWidth = 1;
        p.frameColor = QColor(190, 190, 190);
    }
    return p;
}

} // namespace

PageScene::PageScene(QObject* parent) : QGraphicsScene(parent)
{
    setBackgroundBrush(QColor(128, 128, 128));
}

// Refs that do not point into t are dropped, because objectRect and drawSelection index the lists
// unchecked. If an undo takes away the last of three objects, for example, a ref to object 2 would
// point past a list of size 2.
void PageScene::setDesign(const Template& t, const QList<ItemRef>& selection)
{
    m_template = t;
    m_selection.clear();
    for (const ItemRef& r : selection)
        if (r.band >= 0 && r.band < t.bands.size() &&
            (r.isBand() || r.object < t.bands[r.band].objects.size()))
            m_selection.append(r);
    rebuild();
}

void PageScene::setSelection(const QList<ItemRef>& selection)
{
    // Goes through setDesign for its range check, at the price of a full rebuild.
    setDesign(m_template, selection);
}

void PageScene::setSnap(bool on)
{
    m_snap = on;
    update();
}

QPointF PageScene::bandOrigin(int band) const
{
    return {double(m_template.page.left), m_bandTop.value(band, 0)};
}

int PageScene::bandAt(const QPointF& p) const
{
    const double left = m_template.page.left;
    // One millimetre of slack on both sides, so that objects at the band's edge can be caught from
    // just outside it.
    if (p.x() < left - 10 || p.x() > left + Edits::bandWidth(m_template) + 10)
        return -1;
    // With a top margin of 100 and a height of 200, the first title starts at 100 and its area
    // runs from 145 to 345. Points count up to 352.5 and the next title starts at 360, so the
    // ranges do not overlap and the hash's order does not matter.
    for (auto it = m_bandTop.cbegin(); it != m_bandTop.cend(); ++it) {
        const double top = it.value() - kTitle;
        const double bottom = it.value() + m_template.bands[it.key()].height;
        if (p.y() >= top && p.y() < bottom + kGap / 2.0)
            return it.key();
    }
    return -1;
}

// r must name an existing object; a band ref, with object -1, is not valid here.
QRectF PageScene::objectRect(ItemRef r) const
{
    const ReportObject& o = m_template.bands[r.band].objects[r.object];
    return QRectF(bandOrigin(r.band) + QPointF(o.x, o.y), QSizeF(o.width, o.height));
}

ItemRef PageScene::itemAt(const QPointF& p) const
{
    const int band = bandAt(p);
    if (band < 0)
        return {};
    const auto& objects = m_template.bands[band].objects;
    // Searched from the end: addBand appends the primitives in list order, so a later object
    // counts as the upper one.
    for (int o = int(objects.size()) - 1; o >= 0; --o) {
        // Thin lines get a few tenths around them to be caught by.
        if (objectRect({band, o}).adjusted(-6, -6, 6, 6).contains(p))
            return {band, o};
    }
    return {band, -1};
}

bool PageScene::onResizeHandle(const QPointF& p, ItemRef* item) const
{
    // Only selected objects have handles. Where corners lie close together, the one earliest in
    // the selection wins; item is left untouched when none is hit.
    for (const ItemRef& r : m_selection) {
        if (r.isBand())
            continue;
        const QRectF rect = objectRect(r);
        if (QLineF(rect.bottomRight(), p).length() <= kHandle) {
            *item = r;
            return true;
        }
    }
    return false;
}

int PageScene::onBandEdge(const QPointF& p) const
{
    // Neighbouring lower edges are at least kTitle + kGap = 60 units apart, so a tolerance of 6
    // cannot match two bands. There is no right limit on x: the edge can also be caught beside the
    // band.
    for (auto it = m_bandTop.cbegin(); it != m_bandTop.cend(); ++it) {
        const double bottom = it.value() + m_template.bands[it.key()].height;
        if (std::abs(p.y() - bottom) <= 6 && p.x() >= m_template.page.left - kTitle)
            return it.key();
    }
    return -1;
}

void PageScene::rebuild()
{
    // clear deletes every item of the scene, so the pointers to the selection marks and the rubber
    // band are dropped first. Otherwise drawSelection would delete the marks a second time.
    m_selectionItems.clear();
    m_rubber = nullptr;
    clear();
    m_bandTop.clear();
    const QSizeF paper = m_template.paperSize();
    const int width = Edits::bandWidth(m_template);
    double y = m_template.page.top;
    QList<QGraphicsItem*> content;
    for (int b : Edits::printOrder(m_template)) {
        addBand(b, y);
        y += kTitle + m_template.bands[b].height + kGap;
    }
    if (m_template.bands.isEmpty()) {
        auto* hint = addSimpleText(
            QStringLiteral("Отчет пуст. Добавьте полосу из палитры слева (меню «Вставка»):\n"
                           "«Данные (главные)» печатаются по строке на каждую строку запроса."));
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(36);
        hint->setFont(font);
        hint->setBrush(QColor(90, 90, 90));
        hint->setPos(m_template.page.left + 20, m_template.page.top + 20);
    }
    // Title strips and gaps take room that the printed page does not need, so the sheet grows past
    // the paper when the bands run longer.
    const double height = std::max(paper.height(), y + m_template.page.bottom);
    auto* sheet = addRect(0, 0, paper.width(), height, QPen(Qt::black, 0), Qt::white);
    // Z values fix the layers: sheet -10, margins -9, band areas -6, title strips and grid -5,
    // captions -4, objects 0, selection marks 20 and 21, rubber band 30.
    sheet->setZValue(-10);
    QPen marginPen(QColor(150, 150, 230), 0, Qt::DashLine);
    auto* margins = addRect(m_template.page.left, m_template.page.top, width,
                            height - m_template.page.top - m_template.page.bottom, marginPen);
    margins->setZValue(-9);
    setSceneRect(-40, -40, paper.width() + 80, height + 80);
    drawSelection();
}

void PageScene::addBand(int b, double top)
{
    const Band& band = m_template.bands[b];
    const int width = Edits::bandWidth(m_template);
    const double left = m_template.page.left;
    const double areaTop = top + kTitle;
    // The top of the area, not of the title: code that needs the title strip subtracts kTitle.
    m_bandTop.insert(b, areaTop);

    auto* title = addRect(left, top, width, kTitle, Qt::NoPen, QColor(225, 232, 245));
    title->setZValue(-5);
    QString caption = Edits::bandCaption(band.kind);
    if (!band.name.isEmpty())
        caption += QStringLiteral(": ") + band.name;
    if (Edits::isDataBand(band.kind))
        caption += band.query.isEmpty() ? QStringLiteral(" (запрос не указан)")
                                        : QStringLiteral(" (запрос %1)").arg(band.query);
    auto* text = addSimpleText(caption);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(28);
    text->setFont(font);
    text->setBrush(QColor(40, 60, 110));
    text->setPos(left + 8, top + 6);
    text->setZValue(-4);

    // At least one unit high, so that a band of height 0 still shows as a line.
    auto* area = addRect(left, areaTop, width, std::max(1, band.height),
                         QPen(QColor(180, 190, 210), 0), QColor(252, 252, 255));
    area->setZValue(-6);
    if (m_snap && band.height > 0) {
        // A faint line every 5 mm: the snap step itself would be too dense to see.
        QPen gridPen(QColor(232, 232, 240), 0);
        // Stops short of the edges, which the area's own outline draws: a width of 200 gives lines
        // at 50, 100 and 150.
        for (int x = 50; x < width; x += 50)
            addLine(left + x, areaTop, left + x, areaTop + band.height, gridPen)->setZValue(-5);
        for (int gy = 50; gy < band.height; gy += 50)
            addLine(left, areaTop + gy, left + width, areaTop + gy, gridPen)->setZValue(-5);
    }

    PreparedPage page;
    // The same size as the rectangle it is painted into, so the objects keep the scene's scale.
    page.size = QSizeF(width, std::max(1, band.height));
    for (const ReportObject& o : band.objects)
        page.primitives.append(designPrimitive(o));
    auto* paint = new BandPaint(page, QRectF(left, areaTop, width, std::max(1, band.height)));
    addItem(paint);
}

void PageScene::drawSelection()
{
    // Only the marks are replaced, so a click can change the selection without a rebuild.
    // removeItem hands ownership back to the caller, hence the delete.
    for (QGraphicsItem* item : std::as_const(m_selectionItems)) {
        removeItem(item);
        delete item;
    }
    m_selectionItems.clear();
    QPen pen(kSelection, 0, Qt::DashLine);
    for (const ItemRef& r : std::as_const(m_selection)) {
        if (r.isBand()) {
            const QPointF origin = bandOrigin(r.band);
            auto* mark = addRect(origin.x(), origin.y() - kTitle, Edits::bandWidth(m_template),
                                 kTitle + m_template.bands[r.band].height,
                                 QPen(kSelection, 0, Qt::SolidLine));
            mark->setZValue(20);
            m_selectionItems.append(mark);
            continue;
        }
        const QRectF rect = objectRect(r);
        auto* outline = addRect(rect.adjusted(-2, -2, 2, 2), pen);
        outline->setZValue(20);
        auto* handle =
            addRect(rect.right() - 8, rect.bottom() - 8, 16, 16, QPen(Qt::white, 0), kSelection);
        handle->setZValue(21);
        m_selectionItems << outline << handle;
    }
}

void PageScene::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        // The context menu acts on what was clicked: it joins the selection first.
        const ItemRef hit = itemAt(event->scenePos());
        if (hit.band >= 0 && !m_selection.contains(hit)) {
            m_selection = {hit};
            drawSelection();
            emit selectionEdited();
        }
        return;
    }
    if (event->button() != Qt::LeftButton) {
        QGraphicsScene::mousePressEvent(event);
        return;
    }
    m_pressPos = event->scenePos();
    // The base for each step of the drag, and the state the release returns to.
    m_pressTemplate = m_template;
    m_dragged = false;
    const bool extend = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
    ItemRef handle;
    // The order of the tests is the priority: a resize handle, then a band edge, then an object or
    // title, and last the empty area. Shift or Ctrl skips the first two, so that a press there
    // still extends the selection.
    if (!extend && onResizeHandle(m_pressPos, &handle)) {
        m_drag = Drag::Resize;
        m_pressItem = handle;
        return;
    }
    if (const int edge = onBandEdge(m_pressPos); edge >= 0 && !extend) {
        m_drag = Drag::BandHeight;
        m_pressItem = {edge, -1};
        m_selection = {{edge, -1}};
        drawSelection();
        emit selectionEdited();
        return;
    }
    const ItemRef hit = itemAt(m_pressPos);
    // A band is picked by its title strip only; a press in its area that hits no object falls
    // through to the rubber band.
    if (hit.object >= 0 || (hit.band >= 0 && m_pressPos.y() < bandOrigin(hit.band).y())) {
        // With a modifier the press toggles the item. Without one, an item already selected leaves
        // the selection as it is, so that a group can be dragged by one of its members.
        if (extend) {
            if (m_selection.contains(hit))
                m_selection.removeAll(hit);
            else
                m_selection.append(hit);
        } else if (!m_selection.contains(hit)) {
            m_selection = {hit};
        }
        m_drag = hit.isBand() ? Drag::None : Drag::Move;
        m_pressItem = hit;
        drawSelection();
        emit selectionEdited();
        return;
    }
    // Empty paper or a band's empty area: a rubber band from here.
    if (!extend)
        m_selection.clear();
    // With a modifier the earlier selection stays, and the release adds to it.
    m_drag = Drag::Rubber;
    m_rubber = addRect(QRectF(m_pressPos, m_pressPos), QPen(kSelection, 0, Qt::DotLine),
                       QColor(0, 90, 200, 30));
    m_rubber->setZValue(30);
    drawSelection();
    emit selectionEdited();
}

void PageScene::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (m_drag == Drag::None) {
        QGraphicsScene::mouseMoveEvent(event);
        return;
    }
    const QPointF delta = event->scenePos() - m_pressPos;
    // Less than 0.4 mm counts as an unsteady click. Once passed, the threshold no longer applies,
    // so a drag back to the start is still followed.
    if (!m_dragged && delta.manhattanLength() < 4)
        return;
    m_dragged = true;
    const int dx = int(std::lround(delta.x()));
    const int dy = int(std::lround(delta.y()));
    // Starting from the press state each time keeps snapping and stops at band edges from adding
    // up over many small moves, and lets the user drag back to where he began.
    Template t = m_pressTemplate;
    switch (m_drag) {
    case Drag::Move: {
        // The object under the mouse lands on the grid; the others keep their distance to it.
        const ReportObject& o = t.bands[m_pressItem.band].objects[m_pressItem.object];
        // The position is snapped, not the distance: an object at x 123 dragged by 17 lands on
        // 140, and one at 128 selected with it goes to 145, off the grid.
        Edits::move(t, m_selection, snapped(o.x + dx) - o.x, snapped(o.y + dy) - o.y);
        break;
    }
    case Drag::Resize: {
        const ReportObject& o = t.bands[m_pressItem.band].objects[m_pressItem.object];
        // Snaps the right and lower edges rather than the size: with x 123 and width 50, a drag of
        // 27 puts the right edge on 200 and makes the width 77.
        Edits::resize(t, m_selection, snapped(o.x + o.width + dx) - o.x - o.width,
                      snapped(o.y + o.height + dy) - o.y - o.height);
        break;
    }
    case Drag::BandHeight: {
        Band& band = t.bands[m_pressItem.band];
        int lowest = 0;
        for (const ReportObject& o : band.objects)
            lowest = std::max(lowest, o.y + o.height);
        // Objects must stay inside the band, so it cannot shrink past the lowest of them: with one
        // ending at 180, dragging a height of 200 up by 50 gives 180, not 150. An empty band can
        // shrink to 0.
        band.height = std::max(lowest, snapped(band.height + dy));
        break;
    }
    case Drag::Rubber:
        // normalized allows for dragging up or left. The template is unchanged, so the rebuild
        // below is skipped.
        m_rubber->setRect(QRectF(m_pressPos, event->scenePos()).normalized());
        return;
    case Drag::None:
        return;
    }
    const QList<ItemRef> selection = m_selection;
    m_template = t;
    // Deletes and recreates the items in the middle of the drag, which works because the drag's
    // state is kept in members and refs, not in items.
    rebuild();
    m_selection = selection;
    drawSelection();
}

void PageScene::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    // Closed before any signal goes out, so that a slot finds no drag in progress.
    const Drag drag = std::exchange(m_drag, Drag::None);
    if (drag == Drag::Rubber && m_rubber) {
        const QRectF area = m_rubber->rect();
        removeItem(m_rubber);
        delete m_rubber;
        m_rubber = nullptr;
        for (auto it = m_bandTop.cbegin(); it != m_bandTop.cend(); ++it)
            for (int o = 0; o < m_template.bands[it.key()].objects.size(); ++o) {
                const ItemRef r{it.key(), int(o)};
                // The extra unit gives lines of zero width or height an area, without which QRectF
                // reports no intersection. After a press without a drag the rubber rectangle
                // itself is empty, so a plain click on empty paper adds nothing.
                if (area.intersects(objectRect(r).adjusted(-1, -1, 1, 1)) &&
                    !m_selection.contains(r))
                    m_selection.append(r);
            }
        drawSelection();
        emit selectionEdited();
        return;
    }
    // Comparing the bytes also catches a drag that snapped or was stopped back to its start, which
    // should not become an undo step.
    if (!m_dragged || m_template.toBytes() == m_pressTemplate.toBytes()) {
        QGraphicsScene::mouseReleaseEvent(event);
        return;
    }
    const QString text = drag == Drag::Move         ? QStringLiteral("Перемещение")
                         : drag == Drag::BandHeight ? QStringLiteral("Высота полосы")
                                                    : QStringLiteral("Размер");
    // The copy is needed because m_template goes back to the state before the drag. During the
    // signal design() still returns the old template, and the receiver gets the new one as the
    // argument.
    const Template after = m_template;
    m_template = m_pressTemplate;
    emit edited(after, m_selection, text);
}

void PageScene::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    const ItemRef hit = itemAt(event->scenePos());
    if (hit.band >= 0)
        emit editRequested(hit);
}

void PageScene::keyPressEvent(QKeyEvent* event)
{
    int dx = 0;
    int dy = 0;
    switch (event->key()) {
    case Qt::Key_Left:
        dx = -1;
        break;
    case Qt::Key_Right:
        dx = 1;
        break;
    case Qt::Key_Up:
        dy = -1;
        break;
    case Qt::Key_Down:
        dy = 1;
        break;
    default:
        QGraphicsScene::keyPressEvent(event);
        return;
    }
    // A grid step, or one tenth of a millimetre with Ctrl; Shift resizes instead.
    const int step = event->modifiers() & Qt::ControlModifier ? 1 : kGrid;
    // Right alone gives (10, 0, false) and Ctrl+Shift+Right gives (1, 0, true), whether or not
    // snapping is on.
    emit keyMove(dx * step, dy * step, event->modifiers() & Qt::ShiftModifier);
    event->accept();
}

QString PageScene::draggedField(const QMimeData* data)
{
    // What an item view drags: row, column and the item's roles; the field is the user role.
    const QString format = QStringLiteral("application/x-qabstractitemmodeldatalist");
    if (!data || !data->hasFormat(format))
        return {};
    QByteArray bytes = data->data(format);
    QDataStream stream(&bytes, QIODevice::ReadOnly);
    int row = 0;
    int column = 0;
    QMap<int, QVariant> roles;
    // The format repeats these three values for each dragged item; only the first is read, so a
    // drag of several yields one field. Truncated data fails the status check and counts as no
    // field.
    stream >> row >> column >> roles;
    return stream.status() == QDataStream::Ok ? roles.value(Qt::UserRole).toString() : QString();
}

void PageScene::dragEnterEvent(QGraphicsSceneDragDropEvent* event)
{
    // Accepted anywhere on the scene at first; dragMoveEvent then narrows it to the bands.
    event->setAccepted(!draggedField(event->mimeData()).isEmpty());
}

void PageScene::dragMoveEvent(QGraphicsSceneDragDropEvent* event)
{
    event->setAccepted(!draggedField(event->mimeData()).isEmpty() &&
                       bandAt(event->scenePos()) >= 0);
}

void PageScene::dropEvent(QGraphicsSceneDragDropEvent* event)
{
    const QString field = draggedField(event->mimeData());
    const int band = bandAt(event->scenePos());
    if (field.isEmpty() || band < 0) {
        event->ignore();
        return;
    }
    // A drop on the title strip gives a negative y, which is raised to 0, the top of the area. x
    // is passed on unclamped and can lie up to 10 units outside the band, the slack of bandAt.
    const QPointF at = event->scenePos() - bandOrigin(band);
    event->acceptProposedAction();
    emit fieldDropped(
        band,
        QPoint(snapped(int(std::lround(at.x()))), snapped(int(std::lround(std::max(0.0, at.y()))))),
        field);
}

} // namespace vorta::report::designer
