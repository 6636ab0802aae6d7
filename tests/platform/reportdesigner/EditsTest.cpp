/*
 * Works on a DesignerWindow directly, without Designer::design: tests change the design through
 * methods, actions and events sent to the scene, then read w.design(), the selection and the undo
 * stack. An ItemRef is a band index and an object index, with -1 for the band itself. Scene
 * distances from bandOrigin() equal the template's units, tenths of a millimetre, so a drag can be
 * worked out from the object's own numbers.
 */
#include "platform/report/designer/Edits.h"

#include "platform/report/designer/DesignerWindow.h"
#include "platform/report/designer/PageScene.h"
#include "platform/ui/Script.h"
#include "tests/platform/reportdesigner/DesignerFixture.h"

#include <QAction>
#include <QApplication>
#include <QGraphicsSceneDragDropEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QMimeData>
#include <QTest>
#include <QTreeWidget>
#include <QUndoStack>
#include <functional>

namespace vorta::test {
namespace {

using report::Band;
using report::ReportObject;
using report::Template;
using report::designer::DesignerWindow;
using report::designer::Edits;
using report::designer::ItemRef;
using report::designer::PageScene;

class DesignerEdits : public DesignerFixture
{
protected:
    // Sends the event straight to the scene, so positions need no mapping through a view.
    // sendEvent() returns after the event is handled, and the caller can check the design at once.
    // buttons is the state after the event, hence NoButton on release.
    static void mouse(PageScene* scene, QEvent::Type type, QPointF at, Qt::MouseButtons buttons)
    {
        QGraphicsSceneMouseEvent event(type);
        event.setScenePos(at);
        event.setButton(Qt::LeftButton);
        event.setButtons(buttons);
        QApplication::sendEvent(scene, &event);
    }
    static void drag(PageScene* scene, QPointF from, QPointF to)
    {
        mouse(scene, QEvent::GraphicsSceneMousePress, from, Qt::LeftButton);
        // The stop halfway gives a drag more than one move event, so the tests that expect a
        // single undo step cover several moves.
        mouse(scene, QEvent::GraphicsSceneMouseMove, (from + to) / 2, Qt::LeftButton);
        mouse(scene, QEvent::GraphicsSceneMouseMove, to, Qt::LeftButton);
        mouse(scene, QEvent::GraphicsSceneMouseRelease, to, Qt::NoButton);
    }
    static const ReportObject& object(const DesignerWindow& w, int band, int o)
    {
        return w.design().bands[band].objects[o];
    }
};

// Every kind of change is one undo step: undoing gives back the bytes before it exactly, and
// redoing the bytes after it.
TEST_F(DesignerEdits, EveryEditUndoesToThePreviousBytesAndRedoesToTheNext)
{
    ui::Script script;
    Template start = depotList();
    // The header goes in front, so the depot band becomes band 1 and its text {1, 0}. The header
    // gets an object of its own to show that deleting a band takes its objects along.
    start.bands.prepend(Band{Band::Kind::PageHeader, QStringLiteral("Header"), 80});
    start.bands[0].objects.append(ReportObject{});
    start.bands[0].objects[0].name = QStringLiteral("Caption");
    start.bands[0].objects[0].width = 300;
    start.bands[0].objects[0].height = 50;
    DesignerWindow w(start, QStringLiteral("Склады"), context());

    // The order matters. The resize uses the selection left by the move, and the band is deleted
    // last because that turns band 1 into band 0.
    const std::pair<const char*, std::function<void()>> edits[] = {
        {"insert a text",
         [&] {
             w.setSelection({{1, -1}});
             w.insertObject(ReportObject::Kind::Text);
         }},
        {"move with the keys",
         [&] {
             w.setSelection({{1, 0}});
             w.moveSelection(30, 10);
         }},
        {"resize with the keys", [&] { w.resizeSelection(-100, 0); }},
        {"a property",
         [&] {
             ReportObject o = object(w, 1, 0);
             o.bold = true;
             o.hAlign = ReportObject::HAlign::Right;
             w.changeObject({1, 0}, o, QStringLiteral("Шрифт"));
         }},
        {"a band deleted with its objects",
         [&] {
             w.setSelection({{0, -1}});
             w.deleteSelection();
         }},
    };
    // bytes[i] is the design after i edits, so five edits give six entries.
    QList<QByteArray> bytes{w.design().toBytes()};
    for (const auto& [what, edit] : edits) {
        edit();
        bytes.append(w.design().toBytes());
        EXPECT_NE(bytes.last(), bytes[bytes.size() - 2]) << what << " changed nothing";
    }
    // The count also shows that the move and the resize after it were not merged into one step.
    ASSERT_EQ(w.undoStack()->count(), int(std::size(edits)));
    EXPECT_EQ(w.design().bands.size(), 1) << "the header band went with its object";

    QAction* undo = w.action(QStringLiteral("undo"));
    QAction* redo = w.action(QStringLiteral("redo"));
    EXPECT_EQ(undo->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    EXPECT_EQ(redo->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Y));
    // Undoing starts from the last but one state: with six entries the first undo must give
    // bytes[4] and is reported as edits[4]. After bytes[0] nothing is left to undo.
    for (qsizetype i = bytes.size() - 2; i >= 0; --i) {
        undo->trigger();
        EXPECT_EQ(w.design().toBytes(), bytes[i]) << "undo of " << edits[i].first;
    }
    EXPECT_FALSE(undo->isEnabled());
    for (qsizetype i = 1; i < bytes.size(); ++i) {
        redo->trigger();
        EXPECT_EQ(w.design().toBytes(), bytes[i]) << "redo of " << edits[i - 1].first;
    }
    EXPECT_TRUE(script.problems().isEmpty()) << problems(script);
}

// Arrow keys move by the 1 mm grid, by a tenth with Ctrl, and resize with Shift; a run of
// steps is one undo step.
TEST_F(DesignerEdits, ArrowKeysMoveAndResizeAndMergeIntoOneStep)
{
    DesignerWindow w(depotList(), {}, context());
    w.setSelection({{0, 0}});
    // Starts the text at x 50 instead of 0, away from the band's left edge. This move belongs to
    // the same run as the arrow moves that follow.
    w.moveSelection(50, 0);
    const struct
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int x, y, width, height;
    } cases[] = {
        {Qt::Key_Right, Qt::NoModifier, 60, 0, 500, 50},
        {Qt::Key_Left, Qt::ControlModifier, 59, 0, 500, 50},
        {Qt::Key_Down, Qt::NoModifier, 59, 10, 500, 50},
        {Qt::Key_Right, Qt::ShiftModifier, 59, 10, 510, 50},
        {Qt::Key_Up, Qt::ShiftModifier | Qt::ControlModifier, 59, 10, 510, 49},
    };
    // Each case builds on the one before: x goes from 50 to 60, then to 59 with Ctrl. Shift leaves
    // the position and changes the size, so Shift with Ctrl and Up takes the height from 50 to 49.
    for (const auto& c : cases) {
        QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers);
        QApplication::sendEvent(w.scene(), &press);
        const ReportObject& o = object(w, 0, 0);
        EXPECT_EQ(QRect(o.x, o.y, o.width, o.height), QRect(c.x, c.y, c.width, c.height))
            << "key " << c.key << " modifiers " << c.modifiers.toInt();
    }
    // The keys reach the page through its view, as a user presses them.
    QTest::keyClick(w.view(), Qt::Key_Left);
    // A plain step subtracts 10 even from a position off the grid: 59 becomes 49, not 50.
    EXPECT_EQ(object(w, 0, 0).x, 49);
    // QUndoStack::count() includes undone commands, so this pair leaves the number as it is.
    w.undoStack()->undo();
    w.undoStack()->redo();
    // Moves in a row merge into one step, and so do resizes: moves, resizes, and the last move.
    EXPECT_EQ(w.undoStack()->count(), 3);
}

// A drag with the mouse is one step; an object dragged off the page stops at its band's edge,
// and the grid snaps it to whole millimetres unless switched off.
TEST_F(DesignerEdits, MouseDragStaysInsideTheBandAndSnapsToTheGrid)
{
    DesignerWindow w(depotList(), {}, context());
    PageScene* scene = w.scene();
    const QPointF origin = scene->bandOrigin(0);
    // Grabs the text inside and pulls it far right and above the band. With a width of 500, x
    // stops at bandWidth - 500, and y stops at 0.
    drag(scene, origin + QPointF(100, 20), origin + QPointF(5000, -3000));
    const int bandWidth = Edits::bandWidth(w.design());
    EXPECT_EQ(object(w, 0, 0).x, bandWidth - 500);
    EXPECT_EQ(object(w, 0, 0).y, 0);
    EXPECT_EQ(w.undoStack()->count(), 1);

    w.undoStack()->undo();
    // A move by (33, 4) snaps to (30, 0) on the grid of 10. With the grid off, the same drag gives
    // exactly 33 and 4.
    drag(scene, origin + QPointF(100, 20), origin + QPointF(133, 24));
    EXPECT_EQ(object(w, 0, 0).x, 30) << "snapped to the millimetre";
    w.undoStack()->undo();
    w.action(QStringLiteral("grid"))->setChecked(false);
    drag(scene, origin + QPointF(100, 20), origin + QPointF(133, 24));
    EXPECT_EQ(object(w, 0, 0).x, 33);
    EXPECT_EQ(object(w, 0, 0).y, 4);

    // The lower edge of a band sets its height, never above its lowest object.
    w.undoStack()->undo();
    w.action(QStringLiteral("grid"))->setChecked(true);
    // x 1000 is to the right of the text, which ends at 500, so the press at y 60 takes the band's
    // edge. Dropped at 121 it snaps to 120. Dragged up to 0 it stops at 50, the bottom of the
    // text.
    drag(scene, origin + QPointF(1000, 60), origin + QPointF(1000, 121));
    EXPECT_EQ(w.design().bands[0].height, 120);
    drag(scene, origin + QPointF(1000, 120), origin + QPointF(1000, 0));
    EXPECT_EQ(w.design().bands[0].height, 50);

    // The corner handle resizes.
    w.undoStack()->undo();
    w.action(QStringLiteral("grid"))->setChecked(true);
    // The text is selected first, and its lower right corner is at (500, 50). Dropping the corner
    // at 402 gives a width of 402, snapped to 400.
    w.setSelection({{0, 0}});
    drag(scene, origin + QPointF(500, 50), origin + QPointF(402, 50));
    EXPECT_EQ(object(w, 0, 0).width, 400);
}

TEST_F(DesignerEdits, ClickShiftClickAndRubberBandSelect)
{
    Template t = depotList();
    ReportObject second = t.bands[0].objects[0];
    second.name = QStringLiteral("Text2");
    // The second text spans 800 to 1100, leaving a gap after the first, which ends at 500. Each
    // click therefore hits just one of them.
    second.x = 800;
    second.width = 300;
    t.bands[0].objects.append(second);
    DesignerWindow w(t, {}, context());
    PageScene* scene = w.scene();
    const QPointF origin = scene->bandOrigin(0);
    // Like mouse(), but the press carries keyboard modifiers, which decide between replacing the
    // selection and toggling one object in it.
    auto click = [&](QPointF at, Qt::KeyboardModifiers modifiers) {
        QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
        press.setScenePos(at);
        press.setButton(Qt::LeftButton);
        press.setButtons(Qt::LeftButton);
        press.setModifiers(modifiers);
        QApplication::sendEvent(scene, &press);
        mouse(scene, QEvent::GraphicsSceneMouseRelease, at, Qt::NoButton);
    };
    click(origin + QPointF(100, 20), Qt::NoModifier);
    EXPECT_EQ(w.selection(), (QList<ItemRef>{{0, 0}}));
    click(origin + QPointF(900, 20), Qt::ShiftModifier);
    EXPECT_EQ(w.selection(), (QList<ItemRef>{{0, 0}, {0, 1}}));
    click(origin + QPointF(100, 20), Qt::ShiftModifier);
    EXPECT_EQ(w.selection(), (QList<ItemRef>{{0, 1}}));
    // The title lies above the band's origin, hence the negative y.
    click(origin + QPointF(100, -20), Qt::NoModifier);
    EXPECT_EQ(w.selection(), (QList<ItemRef>{{0, -1}})) << "the band's title selects the band";
    // Starts left of the band, where there is no object to grab. The rectangle from (-50, -5) to
    // (1500, 55) encloses both texts.
    drag(scene, origin + QPointF(-50, -5), origin + QPointF(1500, 55));
    EXPECT_EQ(w.selection(), (QList<ItemRef>{{0, 0}, {0, 1}}));
}

TEST_F(DesignerEdits, AlignSameSizeCopyPasteAndDelete)
{
    Template t = depotList();
    ReportObject second = t.bands[0].objects[0];
    second.name = QStringLiteral("Text2");
    second.x = 800;
    second.y = 5;
    second.width = 300;
    second.height = 40;
    t.bands[0].objects.append(second);
    DesignerWindow w(t, {}, context());
    // The order counts: the object selected first is the model, and the other one follows it. Here
    // the second text is the model, so object 0 is the one that changes.
    w.setSelection({{0, 1}, {0, 0}});
    w.action(QStringLiteral("alignTop"))->trigger();
    EXPECT_EQ(object(w, 0, 0).y, 5);
    w.action(QStringLiteral("sameSize"))->trigger();
    EXPECT_EQ(object(w, 0, 0).width, 300);
    EXPECT_EQ(object(w, 0, 0).height, 40);
    // The model's right edge is 800 + 300 = 1100. Object 0 is 300 wide after sameSize, so its x
    // becomes 800; with its old width of 500 it would have been 600.
    w.action(QStringLiteral("alignRight"))->trigger();
    EXPECT_EQ(object(w, 0, 0).x, 800);

    w.action(QStringLiteral("copy"))->trigger();
    w.action(QStringLiteral("paste"))->trigger();
    ASSERT_EQ(w.design().bands[0].objects.size(), 4);
    // Pasted objects are appended and become the selection, so the delete below removes the copies
    // and leaves the two originals.
    EXPECT_EQ(w.selection(), (QList<ItemRef>{{0, 2}, {0, 3}}));
    EXPECT_EQ(object(w, 0, 2).name, QStringLiteral("Text3")) << "pasted objects get new names";
    EXPECT_EQ(object(w, 0, 3).name, QStringLiteral("Text4"));
    EXPECT_EQ(object(w, 0, 2).text, object(w, 0, 1).text);
    w.action(QStringLiteral("delete"))->trigger();
    EXPECT_EQ(w.design().bands[0].objects.size(), 2);
    EXPECT_EQ(w.action(QStringLiteral("delete"))->shortcut(), QKeySequence(Qt::Key_Delete));
}

} // namespace
} // namespace vorta::test

namespace vorta::test {
namespace {

// The fields of the template's queries are listed beside the page; one dragged onto a band
// becomes a text that prints it, where it was dropped.
TEST_F(DesignerEdits, AFieldDraggedOntoABandBecomesATextPrintingIt)
{
    report::designer::DesignerWindow w(depotList(), {}, context());
    QTreeWidget* tree = w.queryTree();
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* depots = tree->topLevelItem(0);
    // The children are the columns of the select in its order, so TEXT is child 1 and the index
    // below uses row 1 under query 0.
    ASSERT_EQ(depots->childCount(), 2);
    EXPECT_EQ(depots->child(1)->text(0), QStringLiteral("TEXT"));

    const QModelIndex field = tree->model()->index(1, 0, tree->model()->index(0, 0));
    // mimeData() hands ownership to the caller. The drop event only borrows the pointer, so the
    // data must live until sendEvent() has returned.
    std::unique_ptr<QMimeData> data(tree->model()->mimeData({field}));
    QGraphicsSceneDragDropEvent drop(QEvent::GraphicsSceneDrop);
    drop.setScenePos(w.scene()->bandOrigin(0) + QPointF(603, 2));
    drop.setMimeData(data.get());
    drop.setProposedAction(Qt::CopyAction);
    QApplication::sendEvent(w.scene(), &drop);

    ASSERT_EQ(w.design().bands[0].objects.size(), 2);
    const report::ReportObject& o = w.design().bands[0].objects[1];
    EXPECT_EQ(o.text, QStringLiteral("[Depots.TEXT]"));
    // The drop at (603, 2) snaps to (600, 0). The new text is selected, and the whole drop is one
    // undo step.
    EXPECT_EQ(QPoint(o.x, o.y), QPoint(600, 0));
    EXPECT_EQ(w.selection(), (QList<report::designer::ItemRef>{{0, 1}}));
    EXPECT_EQ(w.undoStack()->count(), 1);
}

} // namespace
} // namespace vorta::test
