/*
 * Drives a shown DBGrid with frozen leading columns and compares the overlay view, reached through
 * frozenView(), with the grid beneath it. The fixture builds a fresh model and grid for each test;
 * the test then calls setFrozenColumns(), lets settle() run the queued work, and acts on one view
 * while reading the other. Both views are addressed with indexes of the same model, so widths,
 * scroll positions, current cell and selection can be compared directly. Input sent to the overlay
 * is expected to surface as the grid's own signals, sort marker or edit.
 */
#include "platform/grid/FrozenColumns.h"

#include "platform/grid/DBGrid.h"
#include "platform/grid/GridRoles.h"
#include "tests/platform/grid/GridTestMain.h"

#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <gtest/gtest.h>

using namespace vorta::grid;
using namespace Qt::StringLiterals;

namespace {

constexpr int kRows = 60;
const QStringList kFields{u"NAME"_s, u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s};

// A grid far wider and taller than its window over a model whose cells read "FIELD row".
class FrozenColumnsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Qt allows no widget before the application object exists, so this has to precede the
        // grid.
        vorta::test::widgetApp();
        model = std::make_unique<QStandardItemModel>(kRows, int(kFields.size()));
        for (int c = 0; c < kFields.size(); ++c) {
            model->setHeaderData(c, Qt::Horizontal, kFields.at(c), FieldNameRole);
            model->setHeaderData(c, Qt::Horizontal, kFields.at(c), Qt::DisplayRole);
            for (int r = 0; r < kRows; ++r)
                model->setItem(r, c, new QStandardItem(kFields.at(c) + u' ' + QString::number(r)));
        }
        grid = std::make_unique<DBGrid>();
        grid->setObjectName(u"Grid"_s);
        grid->setModel(model.get());
        QList<GridColumn> columns;
        for (const QString& field : kFields)
            columns << GridColumn(field, u"Заголовок "_s + field, field == u"NAME"_s ? 140 : 120);
        grid->setColumns(columns);
        // The columns add up to 140 + 5 * 120 = 740 pixels, so a width of 420 leaves a sideways
        // range to scroll.
        grid->resize(420, 260);
        grid->show();
        QApplication::processEvents();
    }

    // Lets the grid's queued layout and the frozen view's sync run.
    static void settle()
    {
        // Work handled in one pass may queue more, which a later pass picks up.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }

    // Asks the grid anew on each call, because the view is null until columns are frozen and goes
    // away again when the count returns to 0.
    FrozenColumns* frozen() const { return grid->frozenView(); }

    // Declared before the grid so that it is destroyed after it; the grid holds a plain pointer to
    // this model.
    std::unique_ptr<QStandardItemModel> model;
    std::unique_ptr<DBGrid> grid;
};

TEST_F(FrozenColumnsTest, ShowsTheLeadingVisibleColumnsInDisplayOrderOverTheGridsLeftEdge)
{
    EXPECT_EQ(grid->frozenView(), nullptr);
    grid->setFrozenColumns(1);
    settle();
    ASSERT_NE(frozen(), nullptr);
    EXPECT_EQ(frozen()->frozenSections(), QList<int>{0});
    EXPECT_TRUE(frozen()->isVisible());
    EXPECT_EQ(frozen()->geometry().left(), grid->viewport()->geometry().left());
    EXPECT_EQ(frozen()->width(), 140);
    EXPECT_EQ(frozen()->horizontalHeader()->height(), grid->horizontalHeader()->height());
    EXPECT_EQ(frozen()->viewport()->height(), grid->viewport()->height());

    // Two frozen: a hidden column does not count, a moved one counts where it is shown.
    grid->setFrozenColumns(2);
    grid->setColumnVisible(0, false);
    grid->moveColumn(3, 0);
    settle();
    // Column 0 is hidden and column 3 now stands first, so the two leading visible sections are 3
    // and then 1, by model index.
    EXPECT_EQ(frozen()->frozenSections(), (QList<int>{3, 1}));
    for (int s = 0; s < model->columnCount(); ++s)
        EXPECT_EQ(frozen()->isColumnHidden(s), s != 3 && s != 1) << s;
    EXPECT_LT(frozen()->columnViewportPosition(3), frozen()->columnViewportPosition(1));
    // Sections 3 and 1 are both 120 wide at this point, giving 240.
    EXPECT_EQ(frozen()->width(), 240);

    // The frozen columns keep the grid's widths, and a frozen title sizes the grid's column.
    grid->setColumnWidth(3, 90);
    settle();
    EXPECT_EQ(frozen()->columnWidth(3), 90);
    // Width changes travel both ways: the grid resized section 3 above, and here the frozen header
    // resizes section 1. The total becomes 90 + 70 = 160.
    frozen()->horizontalHeader()->resizeSection(1, 70);
    settle();
    EXPECT_EQ(grid->columnWidth(1), 70);
    EXPECT_EQ(frozen()->width(), 160);

    grid->setFrozenColumns(0);
    EXPECT_EQ(grid->frozenView(), nullptr);
}

TEST_F(FrozenColumnsTest, FrozenCellsStayWhileTheOthersScrollSidewaysAndRowsScrollTogether)
{
    grid->setFrozenColumns(1);
    settle();
    QScrollBar* sideways = grid->horizontalScrollBar();
    // Without a range to scroll, the position checks below would prove nothing.
    ASSERT_GT(sideways->maximum(), 0);
    sideways->setValue(sideways->maximum());
    grid->verticalScrollBar()->setValue(20);
    settle();
    // The grid's own column 0 has moved off to the left; only its frozen counterpart stays at 0.
    EXPECT_LT(grid->columnViewportPosition(0), 0);
    EXPECT_EQ(frozen()->columnViewportPosition(0), 0);
    EXPECT_EQ(frozen()->geometry().left(), grid->viewport()->geometry().left());
    for (int row : {20, 25, 30})
        EXPECT_EQ(frozen()->rowViewportPosition(row), grid->rowViewportPosition(row)) << row;
    // Scrolling over the frozen cells scrolls the rows of both.
    frozen()->verticalScrollBar()->setValue(5);
    // Read without settle(), so the grid's scroll bar has to follow at once and not through a
    // queued event.
    EXPECT_EQ(grid->verticalScrollBar()->value(), 5);

    // A cell of a scrolling column is brought out from under the frozen ones; a frozen cell
    // comes into view by its row only.
    grid->scrollTo(model->index(40, 1));
    // The target's left edge must land at the frozen width, 140 here; at 0 it would be in the
    // viewport but covered by the overlay.
    EXPECT_EQ(grid->visualRect(model->index(40, 1)).left(), frozen()->frozenWidth());
    EXPECT_EQ(frozen()->rowViewportPosition(40), grid->rowViewportPosition(40));
    // Back at the far right, column 0 is out of the grid's view again, so an ordinary scrollTo()
    // would move sideways to reach it. The value has to stay at the maximum.
    sideways->setValue(sideways->maximum());
    grid->scrollTo(model->index(2, 0));
    EXPECT_EQ(sideways->value(), sideways->maximum());
    EXPECT_GE(grid->rowViewportPosition(2), 0);
    EXPECT_EQ(frozen()->rowViewportPosition(2), grid->rowViewportPosition(2));
}

TEST_F(FrozenColumnsTest, ClicksTitlesAndMenusOverTheFrozenCellsAreTheGrids)
{
    grid->setFrozenColumns(1);
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    settle();
    QSignalSpy doubleClicked(grid.get(), &QAbstractItemView::doubleClicked);
    QSignalSpy menu(grid.get(), &QWidget::customContextMenuRequested);
    // In the coordinates of the frozen viewport, which is also where the mouse events are sent.
    const QPoint cell = frozen()->visualRect(model->index(3, 0)).center();
    QTest::mouseClick(frozen()->viewport(), Qt::LeftButton, {}, cell);
    EXPECT_EQ(grid->currentIndex(), model->index(3, 0));
    EXPECT_TRUE(grid->selectionModel()->isRowSelected(3, {}));
    QTest::mouseDClick(frozen()->viewport(), Qt::LeftButton, {}, cell);
    ASSERT_EQ(doubleClicked.size(), 1);
    EXPECT_EQ(doubleClicked.at(0).at(0).toModelIndex(), model->index(3, 0));
    // Emitted directly, with a point of the frozen view; the grid has to pass it on once,
    // expressed in its own viewport coordinates.
    emit frozen()->customContextMenuRequested(cell);
    ASSERT_EQ(menu.size(), 1);
    EXPECT_EQ(menu.at(0).at(0).toPoint(), grid->visualRect(model->index(3, 0)).center());

    // The grid's keys move the shared cursor; the frozen view shows the same selection.
    grid->setFocus();
    // The clicks left the cursor on row 3, so Down takes it to row 4.
    QTest::keyClick(grid.get(), Qt::Key_Down);
    EXPECT_EQ(grid->currentIndex().row(), 4);
    EXPECT_EQ(frozen()->currentIndex(), grid->currentIndex());

    // Twenty pixels into the section keeps the press away from the borders, where a header starts
    // a resize instead of a click.
    const QPoint title(frozen()->horizontalHeader()->sectionViewportPosition(0) + 20, 5);
    QTest::mouseClick(frozen()->horizontalHeader()->viewport(), Qt::LeftButton, {}, title);
    EXPECT_EQ(grid->sortMarker(0), SortMarker::Down);
}

TEST_F(FrozenColumnsTest, ACheckBoxInAFrozenColumnTogglesByAClickOnlyWhileTheGridEdits)
{
    // Works on a copy of the column list, so the new editor takes effect only through
    // setColumns().
    QList<GridColumn> columns = grid->columns();
    columns[0].editor = EditorKind::CheckBox;
    grid->setColumns(columns);
    grid->setFrozenColumns(1);
    settle();
    const QModelIndex box = model->index(4, 0);
    const QPoint cell = frozen()->visualRect(box).center();
    QTest::mouseClick(frozen()->viewport(), Qt::LeftButton, {}, cell);
    // The grid is not editing yet, so the click must leave the model's text as it was.
    EXPECT_EQ(box.data(Qt::EditRole).toString(), u"NAME 4"_s);
    grid->setEditing(true);
    settle();
    QTest::mouseClick(frozen()->viewport(), Qt::LeftButton, {}, cell);
    // The cell held the text "NAME 4", which is no checked state, so the toggle replaces it with
    // 1.
    EXPECT_EQ(box.data(Qt::EditRole), QVariant(1));
}

// What the user sees: after scrolling to the far right, the frozen column is still painted at
// the left edge, in the colour the cell hook gives it, with its own text.
TEST_F(FrozenColumnsTest, TheFrozenColumnIsPaintedAtTheLeftEdgeAfterScrolling)
{
    const QColor face(10, 120, 200);
    grid->setCellParamsHook([face](const QModelIndex& index, const GridColumn&, CellParams& p) {
        if (index.column() == 0)
            p.background = face;
    });
    grid->setFrozenColumns(1);
    settle();
    grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
    settle();
    const QImage shot = grid->grab().toImage();
    // Row positions are relative to the viewport while the grabbed image also holds the header and
    // frame, hence the viewport's top left is added to both points. Three pixels below the row's
    // top keeps the sample near the cell's edge.
    const int y = grid->rowViewportPosition(2) + 3;
    const QPoint inFrozen = grid->viewport()->geometry().topLeft() + QPoint(120, y);
    // The frozen column ends at 140, so x = 120 lies inside it and x = 160 lies 20 pixels beyond,
    // over a scrolled column the hook leaves alone.
    const QPoint rightOfIt = grid->viewport()->geometry().topLeft() + QPoint(160, y);
    EXPECT_EQ(shot.pixelColor(inFrozen), face);
    EXPECT_NE(shot.pixelColor(rightOfIt), face);
}

} // namespace
