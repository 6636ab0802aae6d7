#pragma once

#include <QWidget>

// The rich-text editor's ruler: tab-stop ticks and three indent markers (first line and
// left at the left, right at the right) that the user drags. Indents are in points; a ruler
// unit is 4/3 pixel per point and the gutter is 6 pixels.
class TRTFRuler : public QWidget
{
    Q_OBJECT
public:
    enum Marker { NoMarker, FirstMarker, LeftMarker, RightMarker };

    static constexpr int Gutter = 6;
    static constexpr int MarkerWidth = 8;
    static constexpr double RulerAdj = 4.0 / 3.0;

    // Marker placement, pixels from the ruler's left edge.
    static int FirstMarkerLeft(int FirstIndent);
    static int LeftMarkerLeft(int LeftIndent, int FirstIndent);
    static int RightMarkerLeft(int ClientWidth, int RightIndent);
    // Indents from a released marker; Offset is the drag offset taken on mouse down.
    static int FirstIndentFromMarker(int MarkerLeft, int Offset);
    static int LeftIndentFromMarker(int MarkerLeft, int Offset, int FirstIndent);
    static int RightIndentFromMarker(int ClientWidth, int MarkerLeft, int Offset);

    explicit TRTFRuler(QWidget* parent = nullptr);

    // Places the markers for the paragraph at the cursor.
    void SetIndents(int FirstIndent, int LeftIndent, int RightIndent);
    void SetTabStop(qreal pixels);
    int MarkerLeftOf(Marker marker) const;
    Marker MarkerAt(const QPoint& pos) const;

signals:
    // After a marker is released where it was moved to: the paragraph's new indents.
    void IndentsChanged(int FirstIndent, int LeftIndent, int RightIndent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void PlaceMarkers();
    QRect MarkerRect(Marker marker) const;

    int m_first = 0;
    int m_left = 0;
    int m_right = 0;
    int m_firstLeft = 0;
    int m_leftLeft = 0;
    int m_rightLeft = 0;
    qreal m_tabStop = 80;
    Marker m_dragging = NoMarker;
    int m_dragOffset = 0;
    int m_pressLeft = 0;
};
