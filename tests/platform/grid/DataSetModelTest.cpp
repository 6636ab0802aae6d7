/*
 * Runs an item model over an in-memory data set, alone and under a grid, and checks that edits,
 * cursor moves, sorting and layout agree on both sides. The fixture stacks data set, model and
 * Qt's model tester; tester complaints are gathered by a message handler and fail the test at
 * tear-down. A write through the model or the grid puts the current row into the edit state and
 * reaches the source rows when the row is posted, by a call or by leaving it. Model indexes count
 * data set fields, grid columns count the columns given, so the two numbers often differ for one
 * cell.
 */
#include "platform/grid/DataSetModel.h"

#include "platform/db/Abort.h"
#include "platform/grid/DBGrid.h"
#include "platform/grid/GridExport.h"
#include "platform/grid/GridRoles.h"
#include "platform/ui/Script.h"
#include "tests/platform/grid/GridTestMain.h"
#include "tests/platform/grid/TableDataSet.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStyleOptionViewItem>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace vorta::grid;
using vorta::db::Decimal;
using vorta::db::FieldType;
using vorta::test::TableDataSet;

namespace {

// Global because a Qt message handler is a plain function pointer and cannot carry a reference to
// the fixture.
QStringList g_modelFailures;

void collectTesterMessages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    // The model tester marks its failures with this word. Other messages end here, since the
    // previous handler is not called.
    if (type != QtDebugMsg && message.contains(u"FAIL"_s))
        g_modelFailures << message;
}

QVariant money(qint64 cents)
{
    // The second argument is the number of decimals, so money(1050) is exactly 10.50.
    return QVariant::fromValue(Decimal(cents, 2));
}

// Rows 1 and 3 have the same amount, so a sort by amount needs a second key to order them; the
// last row has none. The amounts add up to 10.50 + 3.25 + 10.50 = 24.25.
std::unique_ptr<TableDataSet> makeOrders()
{
    auto ds = std::make_unique<TableDataSet>(
        u"OrderList"_s,
        QList<TableDataSet::Column>{{u"IDKEY"_s, FieldType::Integer},
                                    {u"TEXT"_s, FieldType::String},
                                    {u"AMOUNT"_s, FieldType::Decimal, 2},
                                    {u"IDCOLOR"_s, FieldType::Integer}},
        QList<QVariantList>{{1, u"Болт"_s, money(1050), 0},
                            {2, u"Гайка"_s, money(325), 1},
                            {3, u"Шайба"_s, money(1050), 1},
                            {4, u"Анкер"_s, QVariant(), 0}});
    ds->open();
    // The label becomes the header text of the model; the field name stays available under its own
    // role.
    ds->field(2)->setLabel(u"Сумма"_s);
    ds->field(2)->setDisplayFormat(u"#,##0.00"_s);
    return ds;
}

class DataSetModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        vorta::test::widgetApp();
        // The list outlives a test, so failures of an earlier one have to go.
        g_modelFailures.clear();
        // Installed before the tester is created, because the tester already checks the model
        // while it is being constructed.
        previousHandler = qInstallMessageHandler(collectTesterMessages);
        ds = makeOrders();
        model = std::make_unique<DataSetModel>(ds.get());
        tester = std::make_unique<QAbstractItemModelTester>(
            model.get(), QAbstractItemModelTester::FailureReportingMode::Warning);
    }
    void TearDown() override
    {
        // The tester goes before the handler is restored, so that no late complaint escapes the
        // list.
        tester.reset();
        qInstallMessageHandler(previousHandler);
        EXPECT_TRUE(g_modelFailures.isEmpty()) << g_modelFailures.join(u'\n').toStdString();
    }

    // Display texts of one data set field, top to bottom in the model's present row order. The
    // argument is a field index, not a grid column.
    QStringList column(int field)
    {
        QStringList texts;
        for (int r = 0; r < model->rowCount(); ++r)
            texts << model->index(r, field).data().toString();
        return texts;
    }

    QtMessageHandler previousHandler = nullptr;
    // Data set, model and tester each point to the one before, and members are destroyed in
    // reverse order, so none outlives what it looks at.
    std::unique_ptr<TableDataSet> ds;
    std::unique_ptr<DataSetModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(DataSetModelTest, RolesCarryFormattedTextBesideTheRawValue)
{
    ASSERT_EQ(model->rowCount(), 4);
    ASSERT_EQ(model->columnCount(), 4);
    EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(), u"Сумма"_s);
    EXPECT_EQ(model->headerData(2, Qt::Horizontal, FieldNameRole).toString(), u"AMOUNT"_s);
    const QModelIndex amount = model->index(0, 2);
    EXPECT_EQ(amount.data(RawValueRole).value<Decimal>(), Decimal(1050, 2));
    // The model passes on the text the data set formats. A null amount gives a null raw value and
    // an empty text, not a zero.
    EXPECT_EQ(amount.data(Qt::DisplayRole).toString(), ds->displayText(0, 2));
    EXPECT_TRUE(model->index(3, 2).data(RawValueRole).isNull());
    EXPECT_TRUE(model->index(3, 2).data(Qt::DisplayRole).toString().isEmpty());
}

TEST_F(DataSetModelTest, FollowsTheDataSetThroughEditsInsertsDeletesAndReopening)
{
    // Writing through the model only begins an edit; the explicit post finishes it.
    EXPECT_TRUE(model->setData(model->index(1, 1), u"Гайка М8"_s));
    EXPECT_EQ(ds->state(), vorta::db::DataSetState::Edit);
    ds->post();
    EXPECT_EQ(model->index(1, 1).data().toString(), u"Гайка М8"_s);

    // The appended row is visible at once, before it is posted, and takes values from both sides:
    // the name through the model, the key through the data set.
    ASSERT_TRUE(model->insertRows(model->rowCount(), 1));
    EXPECT_EQ(model->rowCount(), 5);
    EXPECT_TRUE(model->setData(model->index(4, 1), u"Дюбель"_s));
    ds->setValue(u"IDKEY"_s, 5);
    ds->post();
    EXPECT_EQ(model->index(4, 1).data().toString(), u"Дюбель"_s);
    EXPECT_FALSE(model->insertRows(0, 1)) << "only appending is offered";

    // With the first row gone the rest move up, so the renamed second row is now at index 0.
    ds->setCurrentRow(0);
    ds->remove();
    EXPECT_EQ(model->rowCount(), 4);
    EXPECT_EQ(model->index(0, 1).data().toString(), u"Гайка М8"_s);

    // A closed data set leaves the model with no rows; reopening fills the same model object
    // again.
    ds->close();
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_FALSE(model->isOpen());
    ds->open();
    EXPECT_EQ(model->rowCount(), 4);
}

// A grid over the data set: the view moves its current row while rows come and go, by the
// numbering of before the change; the data set's own cursor is the one that counts.
TEST_F(DataSetModelTest, GridKeepsTheDataSetsRowWhenANewRowIsCancelledOrARowDeleted)
{
    DBGrid grid;
    grid.setModel(model.get());
    grid.resize(400, 200);
    // Repeated for each row, since a wrong renumbering might show at the first or last row only.
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        ds->setCurrentRow(row);
        const QVariant key = ds->value(u"IDKEY"_s);
        ds->insert();
        // The new row is inserted at the cursor's place and pushes the old one down, so the index
        // stays while the record changes.
        EXPECT_EQ(grid.currentIndex().row(), row);
        ds->cancel();
        // Lets queued updates of the view run, so that a late move of the current row would show
        // in the checks below.
        QCoreApplication::processEvents();
        EXPECT_EQ(ds->value(u"IDKEY"_s), key);
        EXPECT_EQ(grid.currentIndex().row(), row);
    }
    // Removing key 2 at index 1 leaves the cursor at the record that moved up into its place, key
    // 3.
    ds->setCurrentRow(1);
    ds->remove();
    QCoreApplication::processEvents();
    EXPECT_EQ(ds->value(u"IDKEY"_s), 3);
    EXPECT_EQ(grid.currentIndex().row(), ds->currentRow());
}

TEST_F(DataSetModelTest, ReadOnlyFieldsAndDataSetsAreNotEditable)
{
    EXPECT_TRUE(model->flags(model->index(0, 1)) & Qt::ItemIsEditable);
    // Either switch is enough: a read-only field locks its own cells, a read-only data set locks
    // the others too. A write through setData is refused as well, not just left out of the flags.
    ds->field(1)->setReadOnly(true);
    EXPECT_FALSE(model->flags(model->index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model->setData(model->index(0, 1), u"x"_s));
    ds->setReadOnly(true);
    EXPECT_FALSE(model->flags(model->index(0, 2)) & Qt::ItemIsEditable);
}

TEST_F(DataSetModelTest, TwoKeySortInMarkingOrderAndBackToTheSourceOrder)
{
    DBGrid grid;
    grid.setModel(model.get());
    // The grid only marks the columns; the rows are put in order by this handler, once after each
    // click.
    QObject::connect(&grid, &DBGrid::sortMarkingChanged,
                     [&] { model->sortByFields(grid.sortKeys()); });
    grid.titleClick(grid.columnByField(u"AMOUNT"_s));
    grid.titleClick(grid.columnByField(u"TEXT"_s), Qt::ControlModifier);
    // The second ctrl click on the same title turns the name key to descending.
    grid.titleClick(grid.columnByField(u"TEXT"_s), Qt::ControlModifier);
    // Amount ascending (null first), then name descending within equal amounts.
    EXPECT_EQ(column(1), (QStringList{u"Анкер"_s, u"Гайка"_s, u"Шайба"_s, u"Болт"_s}));

    // A refresh reads the rows again in source order without sorting them, although the grid keeps
    // both markers.
    ds->refresh();
    EXPECT_EQ(column(1), (QStringList{u"Болт"_s, u"Гайка"_s, u"Шайба"_s, u"Анкер"_s}))
        << "a refresh shows the source's order";
    EXPECT_EQ(grid.sortKeys().size(), 2) << "the markers stay";
}

TEST_F(DataSetModelTest, GridAndDataSetCursorFollowEachOther)
{
    DBGrid grid;
    grid.setModel(model.get());
    // The link is tested in both directions: first the data set moves the grid, then the grid
    // moves the data set, by a set index and by a search.
    ds->setCurrentRow(2);
    EXPECT_EQ(grid.currentIndex().row(), 2);
    EXPECT_EQ(grid.selectedRowNumbers(), (QList<int>{2})) << "the row shows where the data set is";
    grid.setCurrentIndex(model->index(1, 1));
    EXPECT_EQ(ds->currentRow(), 1);
    EXPECT_TRUE(grid.locateText(u"анк"_s));
    EXPECT_EQ(ds->currentRow(), 3);
    EXPECT_EQ(ds->value(u"TEXT"_s).toString(), u"Анкер"_s);
}

TEST_F(DataSetModelTest, FootersSumExactAmounts)
{
    DBGrid grid;
    GridColumn amount(u"AMOUNT"_s, u"Сумма"_s);
    amount.footer = FooterKind::Sum;
    amount.footerDisplayFormat = u"0.00"_s;
    // This column is given first, so it is grid column 0 although its field comes before AMOUNT's
    // by one in the data set, at index 1.
    GridColumn count(u"TEXT"_s);
    count.footer = FooterKind::Count;
    grid.setColumns({count, amount});
    grid.setModel(model.get());
    EXPECT_EQ(grid.footerText(1), u"24,25"_s);
    EXPECT_EQ(grid.footerText(0), u"4"_s);
    ds->setCurrentRow(3);
    // The text is read with a decimal comma and fills the null amount: 24.25 + 1.75 = 26.00. The
    // sum is taken over decimals, so no binary rounding creeps in.
    ds->fieldByName(u"AMOUNT"_s)->setValue(u"1,75"_s);
    ds->post();
    EXPECT_EQ(grid.footerText(1), u"26,00"_s);
}

} // namespace

namespace {

TEST_F(DataSetModelTest, EscapeInTheGridDropsTheRowsChanges)
{
    DBGrid grid;
    grid.setModel(model.get());
    grid.setEditing(true);
    // The change is made through the model with no cell editor open, so the Escape below goes to
    // the grid itself, which cancels the row's edit.
    ASSERT_TRUE(model->setData(model->index(0, 1), u"Изменено"_s));
    ASSERT_TRUE(ds->isEditing());
    QTest::keyClick(&grid, Qt::Key_Escape);
    EXPECT_FALSE(ds->isEditing());
    EXPECT_EQ(model->index(0, 1).data().toString(), u"Болт"_s);
}

} // namespace

namespace {

TEST_F(DataSetModelTest, ColumnsDraggedAndResizedByTheUserSurviveAReopen)
{
    DBGrid grid;
    grid.setColumns({GridColumn(u"TEXT"_s), GridColumn(u"AMOUNT"_s), GridColumn(u"IDCOLOR"_s)});
    grid.setModel(model.get());
    QHeaderView* header = grid.horizontalHeader();
    // moveSection takes visual positions, so the section number is converted first; resizeSection
    // on the next line takes the section number itself.
    header->moveSection(header->visualIndex(grid.sectionOfColumn(2)), 0); // as a drag does
    header->resizeSection(grid.sectionOfColumn(1), 177);
    ASSERT_EQ(grid.displayOrder(), (QList<int>{2, 0, 1}));

    // The model empties and fills again under the grid, which has to put the user's order and the
    // width of 177 back on the header.
    ds->close();
    ds->open();
    EXPECT_EQ(grid.displayOrder(), (QList<int>{2, 0, 1}));
    EXPECT_EQ(header->logicalIndex(0), grid.sectionOfColumn(2)) << "the sections follow";
    EXPECT_EQ(grid.columnWidth(grid.sectionOfColumn(1)), 177);
    EXPECT_TRUE(grid.isColumnHidden(0)) << "IDKEY has no column";
}

} // namespace

namespace {

TEST_F(DataSetModelTest, NumbersKeepTheFieldsAlignmentOnScreenAndInExports)
{
    DBGrid grid;
    GridColumn centred(u"IDCOLOR"_s);
    // The vertical part of the alignment does not reach the export table, which is compared with
    // the horizontal flag alone.
    centred.alignment = Qt::AlignHCenter | Qt::AlignVCenter;
    grid.setColumns({GridColumn(u"TEXT"_s), GridColumn(u"AMOUNT"_s), centred});
    grid.setModel(model.get());
    const auto table = exportTable(grid, false);
    ASSERT_EQ(table.columns.size(), 3);
    EXPECT_EQ(table.columns.at(0).alignment, Qt::AlignLeft);
    // This column sets no alignment of its own, so the decimal field behind it decides.
    EXPECT_EQ(table.columns.at(1).alignment, Qt::AlignRight) << "a number, by its field";
    EXPECT_EQ(table.columns.at(2).alignment, Qt::AlignHCenter) << "set on the column";
    EXPECT_EQ(table.cell(0, 1).value.toDouble(), 10.5) << "exact decimals export as numbers";
}

} // namespace

namespace {

TEST_F(DataSetModelTest, ColumnsWithoutAWidthTakeTheirFieldsUsualWidth)
{
    // Set before the grid gets the model, because the column width is worked out from it.
    ds->field(1)->setDisplayWidth(30);
    DBGrid grid;
    grid.setColumns({GridColumn(u"IDKEY"_s, u"№"_s), GridColumn(u"TEXT"_s, u"Название"_s),
                     GridColumn(u"AMOUNT"_s, u"Сумма"_s, 90)});
    grid.setModel(model.get());
    // Widths depend on the font in use, so the expected values are computed. At 7 pixels a
    // character, 30 characters give 226 and 8 give 72; at 11 pixels the first would be 346 and is
    // cut to 320.
    const int chars = grid.fontMetrics().averageCharWidth();
    EXPECT_EQ(grid.columnWidth(grid.sectionOfColumn(1)), std::min(320, 30 * chars + 16));
    EXPECT_EQ(grid.columnWidth(grid.sectionOfColumn(0)), std::max(40, 8 * chars + 16));
    EXPECT_EQ(grid.columnWidth(grid.sectionOfColumn(2)), 90) << "a width of its own stays";
}

} // namespace

namespace {

TEST_F(DataSetModelTest, PastedRowsArePostedOneByOne)
{
    DBGrid grid;
    GridColumn key(u"IDKEY"_s);
    grid.setColumns({key, GridColumn(u"TEXT"_s)});
    grid.setModel(model.get());
    // The current cell is in the second column, yet the pasted lines begin with the key: a paste
    // takes its row from the current cell but starts at the first column.
    grid.setCurrentIndex(model->index(3, 1));
    // The first line overwrites row 3 and the other two are appended, so four records become six.
    EXPECT_EQ(grid.pasteText(u"4\tАнкер М10\r\n5\tДюбель\r\n6\tШуруп\r\n"_s), 3);
    EXPECT_FALSE(ds->isEditing()) << "the last row is posted too";
    EXPECT_EQ(ds->recordCount(), 6);
    EXPECT_EQ(column(1).mid(3), (QStringList{u"Анкер М10"_s, u"Дюбель"_s, u"Шуруп"_s}));
    // Reopening reads the source again, so rows that were merely pending would be missing.
    ds->close();
    ds->open();
    EXPECT_EQ(ds->recordCount(), 6) << "written to the source";
}

} // namespace

namespace {

// A lookup column is edited through a drop-down list of its lookup data set: the list carries
// the column's title and shows twelve rows, and the key of the chosen entry goes into the row.
TEST_F(DataSetModelTest, LookupColumnIsEditedThroughADropDownOfItsLookupDataSet)
{
    // Created before the orders, whose lookup field keeps its address, and so destroyed after
    // them.
    TableDataSet colors(u"Colors"_s,
                        {{u"IDKEY"_s, FieldType::Integer}, {u"TEXT"_s, FieldType::String}},
                        {{0, u"Красный"_s}, {1, u"Синий"_s}});
    colors.open();
    auto orders = makeOrders();
    // The field is added while the data set is closed and takes effect with the next open.
    orders->close();
    vorta::db::Field* look =
        orders->addField(u"LookColor"_s, FieldType::String, vorta::db::FieldKind::Lookup, 20);
    // The value of IDCOLOR is looked up in the list's IDKEY and the matching TEXT is shown: 0
    // gives the first colour, 1 the second.
    look->setLookup(u"IDCOLOR"_s, &colors, u"IDKEY"_s, u"TEXT"_s);
    orders->open();
    DataSetModel lookupModel(orders.get());
    DBGrid grid;
    grid.setModel(&lookupModel);
    GridColumn column(u"LookColor"_s, u"Поставка"_s);
    column.dropDownTitle = u"Тип поставки"_s;
    grid.setColumns({GridColumn(u"TEXT"_s), column});
    grid.setEditing(true);
    const int field = orders->fieldIndex(u"LookColor"_s);
    const QModelIndex cell = lookupModel.index(0, field);
    EXPECT_EQ(cell.data().toString(), u"Красный"_s);
    EXPECT_TRUE(lookupModel.flags(cell) & Qt::ItemIsEditable);

    QStyleOptionViewItem option;
    // The editor is made directly through the delegate, so the test can fill it and store from it
    // without an open cell.
    std::unique_ptr<QWidget> editor(grid.itemDelegate()->createEditor(&grid, option, cell));
    auto* combo = qobject_cast<QComboBox*>(editor.get());
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->maxVisibleItems(), 12);
    EXPECT_EQ(combo->model()->headerData(0, Qt::Horizontal).toString(), u"Тип поставки"_s);
    ASSERT_EQ(combo->count(), 2);
    grid.itemDelegate()->setEditorData(combo, cell);
    EXPECT_EQ(combo->currentText(), u"Красный"_s);
    combo->setCurrentIndex(1);
    grid.itemDelegate()->setModelData(combo, &lookupModel, cell);
    // The lookup field has no value of its own to store. The key goes into IDCOLOR, and the text
    // of the cell follows from it.
    EXPECT_EQ(orders->value(u"IDCOLOR"_s).toInt(), 1);
    EXPECT_EQ(cell.data().toString(), u"Синий"_s);
    // Text pasted into the cell picks the entry showing it; an unknown text is refused.
    EXPECT_TRUE(lookupModel.setData(cell, u"Красный"_s));
    EXPECT_EQ(orders->value(u"IDCOLOR"_s).toInt(), 0);
    EXPECT_FALSE(lookupModel.setData(cell, u"Зелёный"_s));
}

// A double click on a pick-list cell takes the list's next entry, the last one wrapping round.
TEST_F(DataSetModelTest, DoubleClickOnAPickListCellTakesTheNextEntry)
{
    DBGrid grid;
    grid.setModel(model.get());
    GridColumn text(u"TEXT"_s);
    // With no keyList the texts themselves are the stored values.
    text.pickList = QStringList{u"Болт"_s, u"Гайка"_s, u"Шайба"_s};
    grid.setColumns({text});
    grid.setEditing(true);
    grid.resize(400, 300);
    grid.show();
    auto doubleClick = [&grid](int row) {
        const QRect cell = grid.visualRect(grid.model()->index(row, 1));
        QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
    };
    // Row 0 moves from entry 0 to entry 1. Row 2 holds the last of the three entries and goes back
    // to the first.
    doubleClick(0);
    EXPECT_EQ(model->index(0, 1).data().toString(), u"Гайка"_s);
    doubleClick(2);
    EXPECT_EQ(model->index(2, 1).data().toString(), u"Болт"_s);
    // Outside grid editing a double click changes nothing.
    ds->cancel();
    grid.setEditing(false);
    // Were the list still stepped through, this row would go on to the third entry.
    doubleClick(1);
    EXPECT_EQ(model->index(1, 1).data().toString(), u"Гайка"_s);
}

// A check-box grid over the orders' IDCOLOR (1 checked, 0 not), grid editing on.
struct CheckBoxGrid
{
    explicit CheckBoxGrid(DataSetModel* model)
    {
        // The grid does not own the model, so the fixture's model has to live longer than this
        // object.
        grid.setModel(model);
        GridColumn mark(u"IDCOLOR"_s, u"С"_s, 40);
        mark.editor = EditorKind::CheckBox;
        grid.setColumns({GridColumn(u"TEXT"_s), mark});
        grid.setEditing(true);
        grid.resize(400, 300);
        grid.show();
    }
    // IDCOLOR is field 3 of the model but column 1 of this grid; both numbers appear in the tests.
    QModelIndex cell(int row) const { return grid.model()->index(row, 3); }
    void click(int row) { QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, centre(row)); }
    // As the window system sends it: a click, then the double click and its release.
    void doubleClick(int row)
    {
        click(row);
        QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, centre(row));
        QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, centre(row));
    }
    void space(int row)
    {
        // Moving the current cell comes first, since Space acts on it. If another row was being
        // edited, this also leaves that row and so posts it.
        grid.setCurrentIndex(cell(row));
        QTest::keyClick(&grid, Qt::Key_Space);
    }
    // The point is in viewport coordinates, which is why the mouse events go to the viewport while
    // keys go to the grid.
    QPoint centre(int row) const { return grid.visualRect(cell(row)).center(); }

    DBGrid grid;
};

// A click and Space on the focused cell store the other value through the data set's edit
// state; the row is posted as a typed one is, on leaving it; a double click is two clicks and
// opens nothing; no editor ever opens on a check box.
TEST_F(DataSetModelTest, CheckBoxCellsToggleByClickAndSpaceThroughEditAndPost)
{
    CheckBoxGrid g(model.get());
    QSignalSpy doubleClicks(&g.grid, &QAbstractItemView::doubleClicked);
    g.click(0);
    // Row 0 runs through 0, 1, 0, 1: the click, then two presses of Space. The last value is the
    // one posted.
    EXPECT_EQ(ds->value(0, 3).toInt(), 1);
    EXPECT_TRUE(ds->isEditing());
    // Cell editors are children of the viewport, so an opened one would be found here.
    EXPECT_TRUE(g.grid.viewport()->findChildren<QLineEdit*>().isEmpty()) << "no editor opened";
    EXPECT_EQ(ds->sourceRows().at(0).at(3).toInt(), 0) << "stored only when posted";
    g.space(0);
    EXPECT_EQ(ds->value(0, 3).toInt(), 0);
    g.space(0);
    // Leaving the row posts it.
    g.click(1);
    EXPECT_EQ(ds->sourceRows().at(0).at(3).toInt(), 1);
    EXPECT_EQ(ds->value(1, 3).toInt(), 0);
    // No other row is entered here, so the change in row 1 needs an explicit post.
    ASSERT_TRUE(model->postRow());
    EXPECT_EQ(ds->sourceRows().at(1).at(3).toInt(), 0);
    // The row starts at 1, goes to 0 with the first click and back to 1 with the second. An even
    // number of toggles restores the value, so the edit state is checked as well.
    g.doubleClick(2);
    EXPECT_TRUE(ds->isEditing());
    EXPECT_EQ(ds->value(2, 3).toInt(), 1) << "toggled by each of the two clicks";
    EXPECT_EQ(doubleClicks.count(), 0);
    // Copies and exports carry the stored value.
    g.grid.selectRow(2);
    // The text has the stored 1 in place of the box.
    EXPECT_EQ(g.grid.selectionText(), u"Шайба\t1\r\n"_s);
    EXPECT_EQ(exportTable(g.grid, true).rows.at(0).at(1).value, QVariant(1));
}

// Nothing toggles while the grid only browses, on a read-only column, in a data set that
// cannot be modified, or when the data set refuses to leave the row being edited.
TEST_F(DataSetModelTest, CheckBoxCellsOfReadOnlyGridsDoNotToggle)
{
    CheckBoxGrid g(model.get());
    QSignalSpy doubleClicks(&g.grid, &QAbstractItemView::doubleClicked);
    g.grid.setEditing(false);
    g.click(0);
    g.space(0);
    // The value must stay 0 through all three kinds of input, but the double click is still
    // reported to listeners.
    g.doubleClick(0);
    EXPECT_EQ(ds->value(0, 3).toInt(), 0);
    EXPECT_FALSE(ds->isEditing());
    EXPECT_EQ(doubleClicks.count(), 1) << "a browsing grid's double click opens as before";

    g.grid.setEditing(true);
    // Grid editing is on again, so the column's own flag is what holds the value now. It is reset
    // afterwards to test the data set's switch alone.
    g.grid.column(1).readOnly = true;
    g.click(0);
    g.space(0);
    EXPECT_EQ(ds->value(0, 3).toInt(), 0);
    g.grid.column(1).readOnly = false;

    ds->setReadOnly(true);
    EXPECT_FALSE(g.grid.toggleCheckBox(g.cell(0)));
    ds->setReadOnly(false);

    // Row 0 is edited and its post refused: a click on row 1's box changes neither row.
    g.click(0);
    ASSERT_EQ(ds->value(0, 3).toInt(), 1);
    // Throwing Abort makes the post fail, so the data set cannot leave row 0.
    ds->setHandler(vorta::db::DataSetEvent::BeforePost,
                   [](vorta::db::AbstractDataSet&) { throw vorta::db::Abort(); });
    g.click(1);
    QCoreApplication::processEvents();
    // The click on row 1 has to leave row 0 first. As that fails, the cursor stays, row 0 keeps
    // its unposted 1 and row 1 its stored 1.
    EXPECT_EQ(ds->currentRow(), 0);
    EXPECT_EQ(ds->value(0, 3).toInt(), 1);
    EXPECT_EQ(ds->value(1, 3).toInt(), 1);
    // The handler is removed before the pending edit is cancelled, so nothing is left to refuse
    // later work on the data set.
    ds->setHandler(vorta::db::DataSetEvent::BeforePost, {});
    ds->cancel();
}

// A number edited as text takes no letters, so the cell keeps its value; letters that arrive
// anyway (a paste) are refused with a message naming the column, and the row is not touched.
TEST_F(DataSetModelTest, NumberCellsRefuseLettersAndKeepTheirValue)
{
    DBGrid grid;
    grid.setModel(model.get());
    grid.setColumns({GridColumn(u"AMOUNT"_s, u"Сумма|USD"_s)});
    grid.setEditing(true);
    grid.resize(400, 300);
    grid.show();
    const QModelIndex amount = model->index(0, 2);
    grid.setCurrentIndex(amount);
    grid.edit(amount);
    auto* line = grid.viewport()->findChild<QLineEdit*>();
    ASSERT_TRUE(line);
    // Taken from the open editor, so the comparison does not depend on how the amount is formatted
    // for editing.
    const QString before = line->text();
    QTest::keyClicks(line, u"abc"_s);
    EXPECT_EQ(line->text(), before);
    // Return stores the unchanged text, which must read back as the same exact decimal.
    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_EQ(ds->value(0, 2).value<Decimal>(), Decimal(1050, 2));

    vorta::ui::Script script;
    // The answer is queued before the paste, because the message comes up while pasteText is still
    // running.
    script.answer(vorta::ui::Button::Ok);
    grid.setCurrentIndex(model->index(1, 2));
    // The result counts the line even though its value was refused. The message joins the two
    // title lines with a space where the column has a bar.
    EXPECT_EQ(grid.pasteText(u"12,5x\r\n"_s), 1);
    EXPECT_EQ(script.texts(),
              QStringList{u"Ошибка! Значение \"12,5x\" не подходит для колонки \"Сумма USD\"!"_s});
    EXPECT_EQ(ds->value(1, 2).value<Decimal>(), Decimal(325, 2));
    EXPECT_EQ(grid.pasteText(u"12,5\r\n"_s), 1) << "a number with a decimal comma goes in";
    // 12,5 is stored with the field's two decimals, as 12.50.
    EXPECT_EQ(ds->value(1, 2).value<Decimal>(), Decimal(1250, 2));
}

} // namespace
