/*
 * Checks the ruler's conversion between indents in points and marker places in pixels, first as
 * plain arithmetic and then through real mouse events. The tables hold literal expected numbers,
 * so the static functions are tested on their own. The drag test can then use those functions to
 * check where the markers end up. Both directions truncate, so turning an indent into a place and
 * back may lose a point.
 */
#include "client/shell/editors/TRTFRuler.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(RulerArithmetic, MarkerPlacement)
{
    struct Case
    {
        // The inputs come first, then the expected left edge of each marker.
        int first, left, right, width;
        int firstLeft, leftLeft, rightLeft;
    };
    // trunc(first*4/3)+2, trunc((left+first)*4/3)+2, width-trunc((right+6)*4/3)-6
    const Case cases[] = {
        {0, 0, 0, 600, 2, 2, 586}, {10, 20, 5, 600, 15, 42, 580}, {36, -18, 0, 500, 50, 26, 486},
        {1, 1, 1, 100, 3, 4, 85},  {-9, 9, -6, 300, -10, 2, 294},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TRTFRuler::FirstMarkerLeft(c.first), c.firstLeft) << c.first;
        EXPECT_EQ(TRTFRuler::LeftMarkerLeft(c.left, c.first), c.leftLeft)
            << c.left << "," << c.first;
        EXPECT_EQ(TRTFRuler::RightMarkerLeft(c.width, c.right), c.rightLeft) << c.right;
    }
}

TEST(RulerArithmetic, IndentsFromReleasedMarkers)
{
    struct Case
    {
        int markerLeft, offset, first, width;
        int firstIndent, leftIndent, rightIndent;
    };
    // first := trunc((L+ofs-6)/(4/3)); left := trunc((L+ofs-6)/(4/3)) - first;
    // right := trunc((W+ofs-L-2)/(4/3)) - 12
    const Case cases[] = {
        {2, 4, 0, 600, 0, 0, 438},     {50, 4, 10, 600, 36, 26, 402}, {15, 4, 0, 600, 9, 9, 428},
        {586, 4, 0, 600, 438, 438, 0}, {0, 4, 0, 100, -1, -1, 64},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TRTFRuler::FirstIndentFromMarker(c.markerLeft, c.offset), c.firstIndent)
            << c.markerLeft;
        EXPECT_EQ(TRTFRuler::LeftIndentFromMarker(c.markerLeft, c.offset, c.first), c.leftIndent)
            << c.markerLeft;
        EXPECT_EQ(TRTFRuler::RightIndentFromMarker(c.width, c.markerLeft, c.offset), c.rightIndent)
            << c.markerLeft;
    }
}

struct DragCase
{
    // Becomes part of the test's name, so it has to be unique and made of letters, digits and
    // underscores.
    const char* name;
    TRTFRuler::Marker marker;
    int dx;
    // Expected indents after the release; not read when dx is 0.
    int first, left, right;
};

class RulerDrag : public testing::TestWithParam<DragCase>
{
};

// Dragging a marker moves its centre with the mouse; the release turns its place into
// indents by the formulas above; a click that does not move it changes nothing.
TEST_P(RulerDrag, ReleaseGivesIndents)
{
    const DragCase& c = GetParam();
    TRTFRuler ruler;
    ruler.resize(600, 26);
    ruler.show();
    ruler.SetIndents(10, 20, 5);
    QSignalSpy spy(&ruler, &TRTFRuler::IndentsChanged);
    const int startLeft = ruler.MarkerLeftOf(c.marker);
    // The first-line marker lies at the top of the 26 pixel high ruler, the other two at the
    // bottom.
    const int y = c.marker == TRTFRuler::FirstMarker ? 3 : 22;
    const QPoint press(startLeft + TRTFRuler::MarkerWidth / 2, y);
    // Left and first markers can overlap in x, so make sure the press grabs the intended one.
    ASSERT_EQ(ruler.MarkerAt(press), c.marker);
    QTest::mousePress(&ruler, Qt::LeftButton, Qt::NoModifier, press);
    QMouseEvent move(QEvent::MouseMove, QPointF(press + QPoint(c.dx, 0)),
                     ruler.mapToGlobal(QPointF(press + QPoint(c.dx, 0))), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&ruler, &move);
    QTest::mouseRelease(&ruler, Qt::LeftButton, Qt::NoModifier, press + QPoint(c.dx, 0));
    // A click must not run the conversion at all, since truncation could shift an indent without
    // any movement.
    if (c.dx == 0) {
        EXPECT_EQ(spy.count(), 0);
        EXPECT_EQ(ruler.MarkerLeftOf(c.marker), startLeft);
        return;
    }
    // ASSERT, because takeFirst() needs a recorded signal.
    ASSERT_EQ(spy.count(), 1);
    const QList<QVariant> args = spy.takeFirst();
    EXPECT_EQ(args[0].toInt(), c.first);
    EXPECT_EQ(args[1].toInt(), c.left);
    EXPECT_EQ(args[2].toInt(), c.right);
    // The markers are placed again from the new indents.
    EXPECT_EQ(ruler.MarkerLeftOf(TRTFRuler::FirstMarker), TRTFRuler::FirstMarkerLeft(c.first));
    EXPECT_EQ(ruler.MarkerLeftOf(TRTFRuler::LeftMarker),
              TRTFRuler::LeftMarkerLeft(c.left, c.first));
    EXPECT_EQ(ruler.MarkerLeftOf(TRTFRuler::RightMarker), TRTFRuler::RightMarkerLeft(600, c.right));
}

// Start: first 10, left 20, right 5 -> markers at 15, 42 and 580 (width 600).
INSTANTIATE_TEST_SUITE_P(
    Markers, RulerDrag,
    testing::Values(
        // first marker to 15+40=55: first = trunc((55+4-6)*3/4) = 39; the left marker stays
        // at 42: left = trunc((42+4-6)*3/4) - 39 = 30 - 39 = -9
        DragCase{"first_marker", TRTFRuler::FirstMarker, 40, 39, -9, 5},
        // left marker to 42+30=72: left = trunc((72+4-6)*3/4) - 10 = 52 - 10 = 42
        DragCase{"left_marker", TRTFRuler::LeftMarker, 30, 10, 42, 5},
        // right marker to 580-60=520: right = trunc((600+4-520-2)*3/4) - 12 = 61 - 12 = 49
        DragCase{"right_marker", TRTFRuler::RightMarker, -60, 10, 20, 49},
        DragCase{"click_without_move", TRTFRuler::LeftMarker, 0, 10, 20, 5}),
    [](const testing::TestParamInfo<DragCase>& info) { return std::string(info.param.name); });

} // namespace
