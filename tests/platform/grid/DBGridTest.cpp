/*
 * Exercises a grid widget, its column descriptors and a number formatter over a plain in-memory
 * item model, with no data set behind it. A fixture builds a four-field model and a grid that
 * shows three of those fields; the tests then change the grid through calls or synthetic input and
 * read back state, text or rendered pixels. Two numberings run side by side: grid columns count
 * from 0 in the order they were given, while model sections also count the key field, so column 0
 * is section 1. The model has to outlive the grid, which does not own it.
 */
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPainter>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>
#include <QTest>

#include <gtest/gtest.h>

#include "tests/platform/grid/GridTestMain.h"
#include "platform/grid/DBGrid.h"
#include "platform/grid/GridRoles.h"
#include "platform/grid/NumberFormat.h"
#include "platform/settings/IniFile.h"

using namespace vorta::grid;

namespace {

// A small item model shaped like a data set: field names in the header, raw values beside the
// formatted text.
struct Row
{
    int key;
    QString name;
    QVariant amount; // null allowed
    int color;
};

// Builds a model whose cells hold the raw value under RawValueRole and its text as the item text.
// A null amount gets an empty text and stays null in the raw role, so a missing amount can be told
// from zero.
std::unique_ptr<QStandardItemModel> makeModel(const QList<Row>& rows)
{
    auto model = std::make_unique<QStandardItemModel>(int(rows.size()), 4);
    const QStringList fields{u"IDKEY"_qs, u"TEXT"_qs, u"AMOUNT"_qs, u"IDCOLOR"_qs};
    for (int c = 0; c < fields.size(); ++c) {
        model->setHeaderData(c, Qt::Horizontal, fields.at(c), FieldNameRole);
        model->setHeaderData(c, Qt::Horizontal, fields.at(c), Qt::DisplayRole);
    }
    for (int r = 0; r < rows.size(); ++r) {
        const Row& row = rows.at(r);
        // The amount's text is the plain conversion of the variant, with a decimal point: 1200.25
        // becomes "1200.25", the form the clipboard test expects.
        auto set = [&](int c, const QVariant& raw, const QString& text) {
            auto* item = new QStandardItem(text);
            item->setData(raw, RawValueRole);
            // The model takes ownership of the item, so nothing here deletes it.
            model->setItem(r, c, item);
        };
        set(0, row.key, QString::number(row.key));
        set(1, row.name, row.name);
        set(2, row.amount, row.amount.isNull() ? QString() : row.amount.toString());
        set(3, row.color, QString::number(row.color));
    }
    return model;
}

// The expected results below are worked out from these values: the amounts add up to 10.5 +
// 1200.25 + 3.0 = 1213.75 with one null between them, two names begin with the same word in
// different letter case, and the colours alternate 0, 1, 0, 1.
const QList<Row> sampleRows{
    {1, u"Болт М6"_qs, 10.5, 0},
    {2, u"гайка"_qs, QVariant(), 1},
    {3, u"Шайба"_qs, 1200.25, 0},
    {4, u"ГАЙКА большая"_qs, 3.0, 1},
};

QList<GridColumn> sampleColumns()
{
    // A bar splits a title into lines, so the first two titles take two lines and the third takes
    // one.
    GridColumn name(u"TEXT"_qs, u"Товар|Название"_qs, 120);
    GridColumn amount(u"AMOUNT"_qs, u"Товар|Сумма USD"_qs, 80);
    amount.footer = FooterKind::Sum;
    amount.footerDisplayFormat = u"#,##0.00"_qs;
    GridColumn color(u"IDCOLOR"_qs, u"Тип"_qs, 60);
    // pickList and keyList run in parallel: entry 0 shows the first text for a stored "0", entry 1
    // the second text for a stored "1". Reordering one list without the other would swap the
    // meanings.
    color.pickList = QStringList{u"Красный"_qs, u"Синий"_qs};
    color.keyList = QStringList{u"0"_qs, u"1"_qs};
    return {name, amount, color};
}

class DBGridTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A widget cannot be constructed without an application object, so this has to come before
        // the grid.
        vorta::test::widgetApp();
        model = makeModel(sampleRows);
        grid = std::make_unique<DBGrid>();
        // Layout keys begin with this name, as in OrderGrid.TEXT, so a second grid that is to read
        // the same saved layout needs the same name.
        grid->setObjectName(u"OrderGrid"_qs);
        grid->setColumns(sampleColumns());
        grid->setModel(model.get());
        grid->resize(400, 200);
    }

    // Declared before the grid so that it is destroyed after it; the grid keeps using the model
    // until its own end.
    std::unique_ptr<QStandardItemModel> model;
    std::unique_ptr<DBGrid> grid;
};

TEST_F(DBGridTest, ColumnsShowTheirFieldsInOrderAndHideTheRest)
{
    // Columns find their fields by name: TEXT is the model's second field, hence section 1 for
    // column 0.
    EXPECT_EQ(grid->sectionOfColumn(0), 1);
    EXPECT_EQ(grid->sectionOfColumn(1), 2);
    EXPECT_EQ(grid->sectionOfColumn(2), 3);
    EXPECT_TRUE(grid->isColumnHidden(0)) << "IDKEY has no column";
    EXPECT_EQ(grid->visibleColumns(), (QList<int>{0, 1, 2}));
    // The field name is looked up without regard to letter case.
    EXPECT_EQ(grid->columnByField(u"amount"_qs), 1);
    EXPECT_EQ(grid->titleLines(), 2);

    // Hiding does not renumber: the columns left are still 1 and 2. Column 1 also has a bar in its
    // title, so the title height drops to one line only after that column is hidden too.
    grid->setColumnVisible(0, false);
    EXPECT_EQ(grid->visibleColumns(), (QList<int>{1, 2}));
    EXPECT_EQ(grid->titleLines(), 2);
    grid->setColumnVisible(1, false);
    EXPECT_EQ(grid->titleLines(), 1) << "no visible two-line title left";
}

TEST_F(DBGridTest, GridWithoutColumnsShowsEveryModelColumn)
{
    // Without a setColumns call the grid makes its columns from the model's fields, key field
    // included, so here column and section numbers coincide.
    DBGrid plain;
    plain.setModel(model.get());
    ASSERT_EQ(plain.columnCount(), 4);
    EXPECT_EQ(plain.column(2).fieldName, u"AMOUNT"_qs);
    EXPECT_EQ(plain.visibleColumns(), (QList<int>{0, 1, 2, 3}));
}

TEST_F(DBGridTest, TitleClicksMarkColumnsInMarkingOrder)
{
    struct Click
    {
        int column;
        bool ctrl;
    };
    struct Case
    {
        const char* name;
        QList<Click> clicks;
        // The flag in a sort key is false for ascending and true for descending.
        QList<SortKey> expected;
    };
    // The last case, step by step: the plain click marks AMOUNT ascending, the first ctrl click
    // adds TEXT ascending, the second turns TEXT descending, and the third takes it out again,
    // leaving AMOUNT alone.
    const QList<Case> cases{
        {"one click sorts ascending", {{0, false}}, {{u"TEXT"_qs, false}}},
        {"second click toggles", {{0, false}, {0, false}}, {{u"TEXT"_qs, true}}},
        {"plain click replaces", {{0, false}, {1, false}}, {{u"AMOUNT"_qs, false}}},
        {"ctrl adds in order",
         {{1, false}, {0, true}},
         {{u"AMOUNT"_qs, false}, {u"TEXT"_qs, false}}},
        {"ctrl toggles then removes",
         {{1, false}, {0, true}, {0, true}},
         {{u"AMOUNT"_qs, false}, {u"TEXT"_qs, true}}},
        {"third ctrl click removes", {{1, false}, {0, true}, {0, true}, {0, true}},
         {{u"AMOUNT"_qs, false}}},
    };
    for (const Case& c : cases) {
        // The cases share one grid, so old markers are cleared first. Clearing before connecting
        // keeps a signal from the clearing itself out of the count.
        grid->clearSortMarkers();
        int emitted = 0;
        auto connection =
            QObject::connect(grid.get(), &DBGrid::sortMarkingChanged, [&] { ++emitted; });
        for (const Click& click : c.clicks)
            grid->titleClick(click.column, click.ctrl ? Qt::ControlModifier : Qt::NoModifier);
        // The lambda refers to this iteration's counter. Left connected, it could write to a dead
        // variable during the next case.
        QObject::disconnect(connection);
        EXPECT_EQ(grid->sortKeys(), c.expected) << c.name;
        // One signal per click is expected, also for the click that removes a marker.
        EXPECT_EQ(emitted, c.clicks.size()) << c.name;
    }
    // These two read what the last case left behind, so they depend on the order of the table.
    // Orders count from 1, and 0 means the column is unmarked.
    EXPECT_EQ(grid->sortMarkerOrder(0), 0);
    EXPECT_EQ(grid->sortMarkerOrder(1), 1);
}

TEST_F(DBGridTest, TitleFilterCancelsTheClick)
{
    // Marker Up stands for descending: the key expected at the end carries true.
    grid->setSortMarker(2, SortMarker::Up);
    // A filter returning false stops the click before the markers change and before the signal is
    // sent, so the earlier marker on column 2 survives.
    grid->setTitleClickFilter([](int) { return false; });
    int emitted = 0;
    QObject::connect(grid.get(), &DBGrid::sortMarkingChanged, [&] { ++emitted; });
    grid->titleClick(0);
    EXPECT_EQ(emitted, 0);
    EXPECT_EQ(grid->sortKeys(), (QList<SortKey>{{u"IDCOLOR"_qs, true}}));
}

TEST_F(DBGridTest, FooterSumsSkipNullsAndFollowEdits)
{
    EXPECT_DOUBLE_EQ(grid->footerValue(1), 1213.75);
    // The thousands separator is a no-break space and the decimal sign a comma, whatever the
    // format string spells them with.
    EXPECT_EQ(grid->footerText(1), u"1\u00a0213,75"_qs);
    EXPECT_EQ(grid->footerText(0), QString()) << "column without footer";

    // Only the raw role is written, so the new total shows that footers add raw values, not cell
    // texts. The null becomes 100: 1213.75 + 100 = 1313.75.
    model->item(1, 2)->setData(100.0, RawValueRole);
    EXPECT_DOUBLE_EQ(grid->footerValue(1), 1313.75) << "data change recomputes";
    // The first row takes its 10.5 with it: 1313.75 - 10.5 = 1303.25.
    model->removeRow(0);
    EXPECT_DOUBLE_EQ(grid->footerValue(1), 1303.25) << "row removal recomputes";

    grid->column(1).footer = FooterKind::Count;
    // The footer kind was changed directly in the column, so the recalculation is asked for
    // explicitly. The count then shows as "3", without the two decimals of the column's footer
    // format.
    grid->recalcFooters();
    EXPECT_EQ(grid->footerText(1), u"3"_qs);
    grid->column(1).footer = FooterKind::Average;
    grid->recalcFooters();
    // 1303.25 / 3 has no exact binary form, hence a tolerance instead of equality.
    EXPECT_NEAR(grid->footerValue(1), 1303.25 / 3, 1e-9);
}

TEST_F(DBGridTest, PickListShowsTextsAndStoresValues)
{
    // The first argument is the stored value looked up in keyList, the second the text to fall
    // back on: 1 is found at entry 1, while 7 is not listed and its own text comes back.
    EXPECT_EQ(grid->column(2).displayForValue(1, u"1"_qs), u"Синий"_qs);
    EXPECT_EQ(grid->column(2).displayForValue(7, u"7"_qs), u"7"_qs) << "unknown value stays";

    // The delegate works with model indexes, so the colour column, grid column 2, is addressed as
    // section 3.
    const QModelIndex cell = model->index(0, 3);
    QStyleOptionViewItem option;
    // The caller owns what createEditor returns. Deleting the widget here also takes it off its
    // parent, so the viewport does not delete it again.
    std::unique_ptr<QWidget> editor(
        grid->itemDelegate()->createEditor(grid->viewport(), option, cell));
    auto* combo = qobject_cast<QComboBox*>(editor.get());
    ASSERT_NE(combo, nullptr);
    grid->itemDelegate()->setEditorData(combo, cell);
    EXPECT_EQ(combo->currentText(), u"Красный"_qs);
    combo->setCurrentIndex(1);
    grid->itemDelegate()->setModelData(combo, model.get(), cell);
    // Choosing entry 1 has to store that entry's key.
    EXPECT_EQ(model->data(cell, Qt::EditRole).toString(), u"1"_qs) << "stored value, not text";
}

TEST_F(DBGridTest, ReadOnlyColumnHasNoEditor)
{
    // The flag is read when an editor is requested; a null result means that none opens.
    grid->column(0).readOnly = true;
    QStyleOptionViewItem option;
    EXPECT_EQ(grid->itemDelegate()->createEditor(grid->viewport(), option, model->index(0, 1)),
              nullptr);
}

TEST_F(DBGridTest, SelectionTextHasSelectedRowsAndVisibleColumnsOnly)
{
    grid->setColumnVisible(1, false);
    // Row 3 is selected before row 0, so the ascending list below shows that the result follows
    // the row order and not the order of selection.
    grid->selectionModel()->select(model->index(3, 0), QItemSelectionModel::Select
                                                           | QItemSelectionModel::Rows);
    grid->selectionModel()->select(model->index(0, 0), QItemSelectionModel::Select
                                                           | QItemSelectionModel::Rows);
    EXPECT_EQ(grid->selectedRowNumbers(), (QList<int>{0, 3}));
    // Cells are parted by tabs and each row, the last included, ends in CR LF. The hidden amount
    // leaves no empty field behind, and the colour is copied as its pick-list text.
    EXPECT_EQ(grid->selectionText(), u"Болт М6\tКрасный\r\nГАЙКА большая\tСиний\r\n"_qs);

    grid->selectAllRows();
    EXPECT_EQ(grid->selectedRowNumbers(), (QList<int>{0, 1, 2, 3}));
    grid->setMultiSelect(false);
    // The four rows selected above are dropped first, so a selection found afterwards could only
    // come from the second selectAllRows.
    grid->clearSelection();
    grid->selectAllRows();
    EXPECT_FALSE(grid->hasSelection()) << "single selection cannot select all";
}

TEST_F(DBGridTest, PasteWritesEditableVisibleCellsFromTheCurrentRow)
{
    // A read-only column takes no pasted field: the second text of each line goes past the amount
    // into the colour column.
    grid->column(1).readOnly = true;
    grid->setCurrentIndex(model->index(2, 1));
    // Three lines starting at row 2 fill rows 2, 3 and 4. The model has rows 0 to 3, so the last
    // line needs a new row.
    const int written = grid->pasteText(u"Винт\tСиний\r\nШуруп\tКрасный\r\nЛишний\tСиний\r\n"_qs);
    EXPECT_EQ(written, 3) << "a row past the end is appended";
    EXPECT_EQ(model->rowCount(), 5);
    EXPECT_EQ(model->data(model->index(2, 1)).toString(), u"Винт"_qs);
    // Pasted pick-list texts are turned back into their keys before they are stored.
    EXPECT_EQ(model->data(model->index(2, 3), Qt::EditRole).toString(), u"1"_qs);
    EXPECT_EQ(model->data(model->index(3, 3), Qt::EditRole).toString(), u"0"_qs);
    EXPECT_EQ(model->data(model->index(2, 2), RawValueRole).toDouble(), 1200.25)
        << "read-only column untouched";

    grid->setEditActions(DBGrid::EditAction::Copy);
    EXPECT_EQ(grid->pasteText(u"x"_qs), 0) << "paste not among the edit actions";
}

TEST_F(DBGridTest, IncrementalSearchIgnoresCaseInCyrillic)
{
    grid->setCurrentIndex(model->index(0, 1));
    // Row 1 has the same first word but no second one, so the longer text leads past it to row 3.
    EXPECT_TRUE(grid->locateText(u"гайка б"_qs));
    EXPECT_EQ(grid->currentIndex().row(), 3);
    // The search starts while row 3 is current and still ends at row 1, so it does not merely
    // continue downwards.
    EXPECT_TRUE(grid->locateText(u"ГАЙ"_qs));
    EXPECT_EQ(grid->currentIndex().row(), 1) << "first match from the top";
    EXPECT_FALSE(grid->locateText(u"Гвоздь"_qs));
    EXPECT_EQ(grid->currentIndex().row(), 1) << "no match keeps the row";
}

TEST_F(DBGridTest, EditingModeSwitchesEditTriggers)
{
    // A new grid only browses; typing into a cell starts an edit only after setEditing(true).
    EXPECT_EQ(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    grid->setEditing(true);
    EXPECT_TRUE(grid->editTriggers() & QAbstractItemView::AnyKeyPressed);
    grid->setEditing(false);
    EXPECT_EQ(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
}

TEST_F(DBGridTest, LayoutRoundTripsThroughASettingsSection)
{
    // Moving changes the display order to 2, 0, 1 but not the column numbers, so column 0 below is
    // still the TEXT column.
    grid->moveColumn(2, 0);
    grid->setColumnWidth(grid->sectionOfColumn(0), 210);
    grid->setColumnVisible(1, false);
    QFont font(u"DejaVu Sans"_qs, 11);
    font.setBold(true);
    grid->column(2).font = font;
    grid->column(0).color = QColor(u"#ffeecc"_qs);
    grid->setFlat(true);

    vorta::settings::IniFile ini;
    // The section already has a foreign key, which saving a layout must leave in place.
    ini.setText(u"[Список заказов]\nOther=kept\n"_qs);
    grid->saveLayout(ini, u"Список заказов"_qs);
    EXPECT_EQ(ini.value(u"Список заказов"_qs, u"Other"_qs), u"kept"_qs);

    // The second grid starts from the same columns and name but none of the changes, so whatever
    // differs from the defaults below came through the settings.
    DBGrid other;
    other.setObjectName(u"OrderGrid"_qs);
    other.setColumns(sampleColumns());
    other.setModel(model.get());
    ASSERT_TRUE(other.restoreLayout(ini, u"Список заказов"_qs));
    EXPECT_EQ(other.displayOrder(), (QList<int>{2, 0, 1}));
    EXPECT_EQ(other.columnWidth(other.sectionOfColumn(0)), 210);
    EXPECT_FALSE(other.column(1).visible);
    EXPECT_TRUE(other.isColumnHidden(other.sectionOfColumn(1)));
    // Font and colour are optional in a column. The assertion stops the test before an empty font
    // would be dereferenced.
    ASSERT_TRUE(other.column(2).font.has_value());
    EXPECT_TRUE(other.column(2).font->bold());
    EXPECT_EQ(other.column(2).font->family(), u"DejaVu Sans"_qs);
    EXPECT_EQ(other.column(0).color, QColor(u"#ffeecc"_qs));
    EXPECT_TRUE(other.isFlat());
}

TEST_F(DBGridTest, DamagedLayoutLinesKeepTheDefaults)
{
    vorta::settings::IniFile ini;
    // One entry has too few parts, and the other has a position, width and colour that cannot be
    // used. Each bad part leaves its default: the width stays at 80, not -5.
    ini.setText(u"[S]\nOrderGrid.TEXT=junk\nOrderGrid.AMOUNT=x;-5;1;notacolour\n"_qs);
    grid->restoreLayout(ini, u"S"_qs);
    EXPECT_EQ(grid->displayOrder(), (QList<int>{0, 1, 2}));
    EXPECT_EQ(grid->column(1).width, 80);
    EXPECT_TRUE(grid->column(1).visible);
    EXPECT_FALSE(grid->column(1).color.has_value());
}

TEST(NumberFormatTest, FormatsLikeTheDataSets)
{
    vorta::test::widgetApp();
    struct Case
    {
        double value;
        const char* format;
        QString expected;
    };
    // A 0 is a digit that is shown regardless and a # one that is shown when needed, so 2.0 under
    // "0.###" loses the decimal comma as well. Digits beyond the format are rounded: -1234.567
    // ends in 57. A value that rounds to zero drops its minus sign, as -0.001 does.
    const QList<Case> cases{
        {1234.5, "#,##0.00", u"1\u00a0234,50"_qs},
        {-1234.567, "#,##0.00", u"-1\u00a0234,57"_qs},
        {1234.5, "0.00", u"1234,50"_qs},
        {2.5, "0.###", u"2,5"_qs},
        {2.0, "0.###", u"2"_qs},
        {-0.001, "0.00", u"0,00"_qs},
        {7, "0", u"7"_qs},
        {0.25, "", u"0,25"_qs},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatNumber(c.value, QString::fromLatin1(c.format)), c.expected) << c.format;
}

} // namespace

namespace {

TEST_F(DBGridTest, HooksColourAndDrawCellsAsTheyAreShown)
{
    // Rows of the second colour mark get a blue background; the name column is drawn by hand.
    grid->setCellParamsHook([](const QModelIndex& index, const GridColumn& column, CellParams& p) {
        // Rows 1 and 3 carry colour 1 and get the background; rows 0 and 2 stay as the grid paints
        // them.
        if (column.fieldName == u"IDCOLOR"_qs && index.data(RawValueRole).toInt() == 1)
            p.background = QColor(0, 0, 255);
        if (column.fieldName == u"AMOUNT"_qs && index.row() == 1)
            p.imageIndex = 33; // a picture of the shared list in an empty cell
    });
    int drawn = 0;
    grid->setDrawCellHook([&](QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex&, const GridColumn& column) {
        // Returning false leaves the cell to the grid's own drawing, returning true says that it
        // is finished.
        if (column.fieldName != u"TEXT"_qs)
            return false;
        ++drawn;
        painter->fillRect(option.rect, QColor(0, 255, 0));
        return true;
    });
    grid->resize(500, 250);
    grid->show();
    QApplication::processEvents();
    // Grabbing paints the viewport again. Hook calls from the screen and from the grab both count,
    // which is why the counter is checked against a minimum of one call per row.
    const QImage image = grid->viewport()->grab().toImage();
    auto pixelOf = [&](int row, int section) {
        const QRect cell = grid->visualRect(model->index(row, section));
        // visualRect and the grabbed image share the viewport's origin. The sample lies a third of
        // the width right of the centre, 20 pixels in a 60-pixel column; a glyph under that point
        // would give the text colour instead of the background.
        return image.pixelColor(cell.center() + QPoint(cell.width() / 3, 0));
    };
    EXPECT_EQ(pixelOf(1, 3), QColor(0, 0, 255)) << "second colour mark";
    EXPECT_NE(pixelOf(0, 3), QColor(0, 0, 255)) << "first colour mark keeps the grid's colour";
    EXPECT_EQ(pixelOf(2, 1), QColor(0, 255, 0)) << "drawn by the hook";
    EXPECT_GE(drawn, 4);
    // The empty cell shows the picture at its left: pixels there differ from its background.
    const QRect withImage = grid->visualRect(model->index(1, 2));
    const QColor background = image.pixelColor(withImage.right() - 3, withImage.center().y());
    int differing = 0;
    // The scan covers a strip 18 pixels wide and leaves out two pixels at the top and bottom, so
    // cell borders are not counted as picture.
    for (int x = 2; x < 20; ++x) {
        for (int y = 2; y < withImage.height() - 2; ++y) {
            if (image.pixelColor(withImage.topLeft() + QPoint(x, y)) != background)
                ++differing;
        }
    }
    EXPECT_GT(differing, 10);
}

TEST_F(DBGridTest, CtrlCCopiesTheSelection)
{
    // The amount comes out as the model's own text with a decimal point; the format set on the
    // column is for its footer and does not touch copied cells.
    grid->selectRow(2);
    QTest::keyClick(grid.get(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), u"Шайба\t1200.25\tКрасный\r\n"_qs);
}

} // namespace

namespace {

TEST_F(DBGridTest, UpDownEditorsKeepTheirLimits)
{
    // A reference into the grid's own column: changes made through it count for the next editor
    // created, not for one already open.
    GridColumn& amount = grid->column(1);
    amount.editor = EditorKind::UpDown;
    amount.minValue = 0;
    amount.maxValue = 500;
    // The number of decimals picks the editor class: 2 gives a QDoubleSpinBox, 0 further down a
    // QSpinBox.
    amount.decimals = 2;
    QStyleOptionViewItem option;
    const QModelIndex cell = model->index(2, 2); // 1200.25
    std::unique_ptr<QWidget> editor(
        grid->itemDelegate()->createEditor(grid->viewport(), option, cell));
    auto* spin = qobject_cast<QDoubleSpinBox*>(editor.get());
    ASSERT_NE(spin, nullptr);
    grid->itemDelegate()->setEditorData(spin, cell);
    // 1200.25 lies above the maximum of 500, and a spin box pulls a value outside its range to the
    // nearest limit.
    EXPECT_DOUBLE_EQ(spin->value(), 500.0) << "clamped to the column's range";
    spin->setValue(12.5);
    grid->itemDelegate()->setModelData(spin, model.get(), cell);
    EXPECT_DOUBLE_EQ(model->data(cell, Qt::EditRole).toDouble(), 12.5);

    amount.decimals = 0;
    amount.step = 5;
    // Deletes the first editor, so spin must not be used from here on.
    editor.reset(grid->itemDelegate()->createEditor(grid->viewport(), option, cell));
    auto* whole = qobject_cast<QSpinBox*>(editor.get());
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->singleStep(), 5);
    EXPECT_EQ(whole->maximum(), 500);
}

} // namespace

// Which stored values a check-box column shows checked, and what a toggle stores instead.
TEST(GridColumnTest, CheckBoxValuesCompareByValueAndToggleToTheOtherOne)
{
    // No values are set here, so this column works with the defaults, 1 for checked and 0 for
    // unchecked.
    GridColumn ones(u"ISCALCULATED"_qs);
    ones.editor = EditorKind::CheckBox;
    GridColumn words(u"STATE"_qs);
    words.editor = EditorKind::CheckBox;
    words.checkedValue = u"Да"_qs;
    words.uncheckedValue = u"Нет"_qs;
    struct Case
    {
        const GridColumn* column;
        QVariant stored;
        bool checked;
        QVariant toggled;
    };
    // The type does not matter, the value does: int, qint64, double and text forms of 1 are
    // checked. What does not equal the checked value counts as unchecked, so 2 and null both
    // toggle to 1.
    const QList<Case> cases{
        {&ones, 1, true, 0},
        {&ones, qint64(1), true, 0},
        {&ones, 1.0, true, 0},
        {&ones, u"1"_qs, true, 0},
        {&ones, 0, false, 1},
        {&ones, 2, false, 1},
        {&ones, QVariant(), false, 1},
        {&ones, u""_qs, false, 1},
        {&words, u"Да"_qs, true, u"Нет"_qs},
        {&words, u"Нет"_qs, false, u"Да"_qs},
        {&words, QVariant(), false, u"Да"_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        EXPECT_EQ(c.column->isChecked(c.stored), c.checked);
        EXPECT_EQ(c.column->toggledValue(c.stored), c.toggled);
    }
    EXPECT_TRUE(ones.isCheckBox());
    EXPECT_FALSE(GridColumn(u"X"_qs).isCheckBox());
}

// A check box is drawn instead of the stored value: checked and unchecked cells differ, and
// no text is drawn over them.
TEST_F(DBGridTest, CheckBoxCellsAreDrawnAsCheckBoxes)
{
    GridColumn mark(u"IDCOLOR"_qs, u"С"_qs, 40);
    mark.editor = EditorKind::CheckBox;
    grid->setColumns({mark});
    grid->resize(200, 200);
    grid->show();
    // A focus frame or a selection highlight would make equal cells look different.
    grid->setCurrentIndex({});
    grid->clearSelection();
    // Grabs the one cell, so images of different rows have the same size and can be compared
    // whole.
    auto shot = [this](int row) {
        const QRect r = grid->visualRect(model->index(row, 3));
        return grid->viewport()->grab(r).toImage();
    };
    // Rows 0 and 2 store colour 0, row 1 stores 1.
    EXPECT_EQ(shot(0), shot(2)) << "two unchecked cells look alike";
    EXPECT_NE(shot(0), shot(1)) << "checked and unchecked cells differ";
    EXPECT_EQ(grid->itemDelegate()->createEditor(grid->viewport(), {}, model->index(1, 3)),
              nullptr);
}
