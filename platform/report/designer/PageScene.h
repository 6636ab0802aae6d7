#pragma once

#include "platform/report/Template.h"
#include "platform/report/designer/Edits.h"

#include <QGraphicsScene>
#include <QHash>

class QGraphicsRectItem;
class QMimeData;

namespace vorta::report::designer {

// The page as the designer shows it, in tenths of a millimetre: the paper with its margins and
// the bands as titled strips in print order, their objects drawn as they print (texts with
// their [inserts] as written). The mouse selects (click, Shift-click, rubber band), moves,
// resizes objects (the corner handle) and bands (their lower edge); each finished drag is
// reported once as the whole template after it, for the designer to make an undo step of.
class PageScene : public QGraphicsScene
{
    Q_OBJECT

public:
    // Height of a band's title strip above its area.
    static constexpr int kTitle = 45;
    // The snap grid: one millimetre.
    static constexpr int kGrid = 10;

    explicit PageScene(QObject* parent = nullptr);

    void setDesign(const Template& t, const QList<ItemRef>& selection);
    const Template& design() const { return m_template; }
    QList<ItemRef> selection() const { return m_selection; }
    void setSelection(const QList<ItemRef>& selection);
    void setSnap(bool on);
    bool snap() const { return m_snap; }

    // The scene point of a band's top left corner (its area, under the title strip).
    QPointF bandOrigin(int band) const;
    // The band whose title or area holds the point, -1 for none.
    int bandAt(const QPointF& p) const;
    // The topmost object under the point, else the band, else nothing.
    ItemRef itemAt(const QPointF& p) const;

signals:
    void selectionEdited();
    void edited(const vorta::report::Template& after,
                const QList<vorta::report::designer::ItemRef>& selection, const QString& text);
    void editRequested(vorta::report::designer::ItemRef item);
    // A field ("Query.FIELD") dropped on a band at pos, in the band's coordinates.
    void fieldDropped(int band, QPoint pos, const QString& field);
    // An arrow key: move by (dx, dy), or resize when resize is set.
    void keyMove(int dx, int dy, bool resize);

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QGraphicsSceneDragDropEvent* event) override;
    void dragMoveEvent(QGraphicsSceneDragDropEvent* event) override;
    void dropEvent(QGraphicsSceneDragDropEvent* event) override;

private:
    enum class Drag { None, Move, Resize, BandHeight, Rubber };

    void rebuild();
    void drawSelection();
    void addBand(int band, double top);
    QRectF objectRect(ItemRef r) const;
    bool onResizeHandle(const QPointF& p, ItemRef* item) const;
    int onBandEdge(const QPointF& p) const;
    // The field a drag from the query tree carries, empty for anything else.
    static QString draggedField(const QMimeData* data);
    int snapped(int value) const { return m_snap ? Edits::snap(value, kGrid) : value; }

    Template m_template;
    QList<ItemRef> m_selection;
    bool m_snap = true;
    QHash<int, double> m_bandTop; // band index -> scene y of its area
    QList<QGraphicsItem*> m_selectionItems;

    Drag m_drag = Drag::None;
    QPointF m_pressPos;
    Template m_pressTemplate;
    ItemRef m_pressItem;
    bool m_dragged = false;
    QGraphicsRectItem* m_rubber = nullptr;
};

} // namespace vorta::report::designer
