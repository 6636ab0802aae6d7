/*
 * Drives the stock-taking window of InventoryFixture through its tree, count grid and commands,
 * and compares what it shows with what the InventoryData and InventoryList tables hold. A test
 * writes the count rows it needs, opens the window, walks the tree down to a header so that the
 * grid has rows, then types, jumps or runs a command. Typed values enter through the grid's model
 * and reach the table when Save runs or the header is left. A vorta::ui::Script plays the user,
 * collecting messages and answering dialogs, so its answers have to be set up before the command
 * that asks for them.
 */
#include "client/data/UFAppDM.h"
#include "client/shell/UAppManagerDlg.h"
#include "client/shell/USearchDlg.h"
#include "client/shell/USystemDM.h"
#include "client/warehouse/UInventoryCountDelegate.h"
#include "client/warehouse/UInventoryForm.h"
#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"
#include "platform/expr/Value.h"
#include "platform/grid/DBGrid.h"
#include "platform/settings/IniFile.h"
#include "platform/tree/DBTreeView.h"
#include "platform/ui/Script.h"
#include "tests/client/inventory/InventoryFixture.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTest>

using namespace Qt::StringLiterals;
using vorta::test::InventoryFixture;

namespace {

// Runs a command as the user does: its enabling rule has been evaluated since the last change.
void RunCommand(QAction* Action)
{
    // UpdateActions has to come before trigger(): Qt ignores a trigger on an action that was
    // explicitly disabled, so an outdated state would skip the command without a sign.
    QApplication::processEvents();
    // The cast is unchecked, so Action must be a direct child of a TSlaveForm.
    static_cast<TSlaveForm*>(Action->parent())->UpdateActions();
    Action->trigger();
}

using InventoryTest = InventoryFixture;

// Types a value into a cell of the count grid as the grid's model takes it.
bool Type(TInventoryForm& Form, int Row, const QString& Field, const QVariant& Value)
{
    // The field's index in the dataset serves directly as the model column here, while code that
    // starts from a grid column converts it with sectionOfColumn. Going through setData leaves out
    // the cell editor and its checks, which is how a test can put a negative count into a row.
    const int column = Form.InventoryData->fieldIndex(Field);
    return Form.InventoryGrid->model()->setData(Form.InventoryGrid->model()->index(Row, column),
                                                Value, Qt::EditRole);
}

} // namespace

// The first save has to insert a row and the second has to update it: the table goes from "5/0" to
// "5/2.5" while IDKEY stays the same.
TEST_F(InventoryTest, FirstCountOfAnItemMakesItsRowAndTheNextChangesIt)
{
    OpenForm();
    SelectPath(HeaderPath());
    ASSERT_TRUE(form->InventoryData->isOpen());
    const int g = Row(u"Рулон G"_s);
    // Row gives -1 for an item that is not in the grid, and g is used as a row number below.
    ASSERT_GE(g, 0);
    // Never counted, never moved: every quantity is empty.
    for (const QString& f : {u"IDKEY"_s, u"QUANTITYRIGHT"_s, u"QUANTITYLEFT"_s, u"QUANTITYEXIST"_s,
                             u"QUANTITYRGT"_s, u"QUANTITYLFT"_s, u"QUANTITYDEPOT"_s})
        EXPECT_TRUE(Value(u"Рулон G"_s, f).isNull())
            << f.toStdString() << " " << Value(u"Рулон G"_s, f).toString().toStdString() << " "
            << Value(u"Рулон G"_s, f).typeName();
    // An empty quantity is shown as empty text, not as "0".
    EXPECT_EQ(
        form->InventoryData->displayText(g, form->InventoryData->fieldIndex(u"QUANTITYRIGHT"_s)),
        QString());

    vorta::ui::Script script;
    ASSERT_TRUE(Type(*form, g, u"QUANTITYRIGHT"_s, 5));
    RunCommand(form->Save);
    EXPECT_TRUE(script.messages().isEmpty()) << script.texts().join(u'|').toStdString();
    // The item's count rows as right/left.
    const auto counts = [this] {
        const QString where = u" from InventoryData where IDCommodityDetails = %1 and "
                              u"IDInventoryList = %2"_s.arg(items[u"Рулон G"_s])
                                  .arg(list);
        QStringList rows;
        const QVariantList right = Select(u"select QuantityRight"_s + where);
        const QVariantList left = Select(u"select QuantityLeft"_s + where);
        for (int i = 0; i < right.size(); ++i)
            rows << QString::number(right[i].toDouble()) + u'/' +
                        QString::number(left[i].toDouble());
        return rows.join(u';').toStdString();
    };
    EXPECT_EQ(counts(), "5/0");
    // Remembered to tell an update from a delete and insert after the second save.
    const QVariant key = Value(u"Рулон G"_s, u"IDKEY"_s);
    EXPECT_FALSE(key.isNull());
    // The total comes from the two counts: 5 right and none left make 5 here, and 5 + 2.5 = 7.5
    // after the second save.
    EXPECT_EQ(Value(u"Рулон G"_s, u"QUANTITYEXIST"_s).toDouble(), 5);
    EXPECT_FALSE(form->InventoryData->isEditing());

    // The row is looked up again, so the test does not depend on the item keeping its position
    // after a save.
    ASSERT_TRUE(Type(*form, Row(u"Рулон G"_s), u"QUANTITYLEFT"_s, 2.5));
    RunCommand(form->Save);
    EXPECT_TRUE(script.messages().isEmpty()) << script.texts().join(u'|').toStdString();
    EXPECT_EQ(counts(), "5/2.5");
    EXPECT_EQ(Value(u"Рулон G"_s, u"IDKEY"_s), key);
    EXPECT_EQ(Value(u"Рулон G"_s, u"QUANTITYEXIST"_s).toDouble(), 7.5);
}

// Asks the grid's cell hook for the colour directly instead of painting, then tries the rule
// behind it with single values. Right and left counts are added before the comparison: 4 + 6
// against a stock of 10 is neither short nor over.
TEST_F(InventoryTest, RowsAreColouredByShortageAndSurplus)
{
    Count(u"Рулон A"_s, 8, 0);
    Count(u"Рулон B"_s, 12, 0);
    Count(u"Рулон C"_s, 4, 6);
    Count(u"Рулон D"_s, 0, 3);
    OpenForm();
    SelectPath(HeaderPath());
    // With focus and selection gone, the colours compared below are those of plain rows.
    form->InventoryGrid->clearFocus();
    form->InventoryGrid->selectionModel()->clear();
    const struct
    {
        const char16_t* item;
        QColor colour; // invalid: the grid's own
    } cases[] = {
        {u"Рулон A", Qt::blue}, // stock 10, counted 8
        {u"Рулон B", Qt::red},  // stock 10, counted 12
        {u"Рулон C", {}},       // stock 10, counted 4 + 6
        {u"Рулон D", Qt::red},  // no stock, counted 3
        {u"Рулон E", {}},       // stock 10, not counted
        {u"Рулон G", {}},       // neither
    };
    const auto& hook = form->InventoryGrid->cellParamsHook();
    ASSERT_TRUE(hook);
    const int column = form->InventoryGrid->columnByField(u"TEXT"_s);
    for (const auto& c : cases) {
        const QString item = QString::fromUtf16(c.item);
        SCOPED_TRACE(item.toStdString());
        // A fresh CellParams for each row keeps the colour of one item out of the next comparison.
        vorta::grid::CellParams params;
        const QModelIndex index = form->InventoryGrid->model()->index(
            Row(item), form->InventoryGrid->sectionOfColumn(column));
        hook(index, form->InventoryGrid->column(column), params);
        EXPECT_EQ(params.foreground, c.colour);
    }
    // The colour rule on its own, empty values included.
    EXPECT_EQ(TInventoryForm::CountColor(QVariant(), 10), QColor());
    // The first argument is the count, the second the stock. A count of 0 against an empty stock
    // gives no colour, just as an empty count against 10 does.
    EXPECT_EQ(TInventoryForm::CountColor(0.0, QVariant()), QColor());
    // A difference of 0.004 still counts as equal, so tiny remainders in the quantities do not
    // colour a row.
    EXPECT_EQ(TInventoryForm::CountColor(10.004, 10.0), QColor());
}

// Checks the stock columns with no counts in play. Item F has a movement for each rule, so a
// broken rule shows as a wrong number.
TEST_F(InventoryTest, StockCountsTheDepotsMovementsUpToTheDateWithReservationsOnTheShelf)
{
    OpenForm();
    SelectPath(HeaderPath());
    // Red: 10 received on the day, 5 more the day after (not yet there), 2 reserved (still on
    // the shelf), 4 at the other depot; blue: 6 received before, 1 sold.
    EXPECT_EQ(Value(u"Рулон F"_s, u"QUANTITYRGT"_s).toDouble(), 10);
    EXPECT_EQ(Value(u"Рулон F"_s, u"QUANTITYLFT"_s).toDouble(), 5);
    // Both colours together: 10 + 5 = 15. Taking in the next day's 5 would give 20, the other
    // depot's 4 would give 19, and subtracting the reserved 2 would give 13.
    EXPECT_EQ(Value(u"Рулон F"_s, u"QUANTITYDEPOT"_s).toDouble(), 15);
    // An item with red movements only has no blue stock, but not an empty one.
    EXPECT_FALSE(Value(u"Рулон A"_s, u"QUANTITYLFT"_s).isNull());
    // This line alone would pass for an empty value too, since null converts to 0; the isNull
    // check before it makes the difference.
    EXPECT_EQ(Value(u"Рулон A"_s, u"QUANTITYLFT"_s).toDouble(), 0);
    EXPECT_EQ(Value(u"Рулон A"_s, u"QUANTITYDEPOT"_s).toDouble(), 10);
    // D and G are among the 7 although they never moved: the rows come from the items of the
    // header, not from the stock movements.
    EXPECT_EQ(form->InventoryData->recordCount(), 7);
}

// Selects a path that is one label longer on each turn. The dataset has to stay closed and the
// grid empty until the last label, the header, is reached.
TEST_F(InventoryTest, EveryLevelAboveTheHeaderEmptiesTheGrid)
{
    OpenForm();
    const QStringList path = HeaderPath();
    // Starts at 1, because mid(0, 0) would be an empty path with nothing to select.
    for (int depth = 1; depth <= path.size(); ++depth) {
        SelectPath(path.mid(0, depth));
        SCOPED_TRACE(depth);
        const bool header = depth == path.size();
        EXPECT_EQ(form->InventoryData->isOpen(), header);
        EXPECT_EQ(form->InventoryGrid->model()->rowCount(), header ? 7 : 0);
        EXPECT_EQ(form->InventoryPath->text(), path.mid(0, depth).join(u'\\'));
    }
    // Every stock-taking document lists the sections in use, the deleted one not.
    SelectPath({u"Склад"_s, u"Дата 01.02.2024 № И-2"_s});
    // Children are counted after the node is expanded and events have run, so a tree that fills a
    // node on opening has done it by then.
    form->fcDBTreeInv->expand(form->fcDBTreeInv->currentIndex());
    QApplication::processEvents();
    const QModelIndex document = form->fcDBTreeInv->currentIndex();
    // An assertion, since the next line reads the first child and needs it to exist.
    ASSERT_EQ(form->fcDBTreeInv->model()->rowCount(document), 1);
    EXPECT_EQ(form->fcDBTreeInv->model()->index(0, 0, document).data().toString(), u"Обои"_s);
    EXPECT_FALSE(form->InventoryData->isOpen());
}

// The search starts on "Бордюры", while the code fragment leads to "Рулон E" under "Рулоны". The
// jump therefore has to move the tree to the other header first and can place the grid on the item
// after that.
TEST_F(InventoryTest, SearchJumpsThroughTheTreeToTheItem)
{
    OpenForm();
    SelectPath(HeaderPath(u"Бордюры"_s));
    vorta::ui::Script script;
    QString title;
    // The handler writes to the local title, and the checks straight after RunCommand rely on the
    // dialog having been dealt with by then.
    script.onDialog(u"SearchDlg"_s, [&title](QDialog& dialog) {
        auto& dlg = static_cast<TSearchDlg&>(dialog);
        title = dlg.windowTitle();
        dlg.FragmentEdit->setText(u"П-4"_s);
        dlg.SearchExecute();
        dlg.SelectBtn->click();
        // If the button did not accept the dialog, it is closed here, so the test fails on its
        // expectations instead of waiting in an open dialog.
        if (dlg.result() != QDialog::Accepted)
            dlg.reject();
    });
    RunCommand(form->Search);
    EXPECT_EQ(title, u"Поиск [Наименования]"_s);
    EXPECT_TRUE(script.messages().isEmpty()) << script.texts().join(u'|').toStdString();
    EXPECT_EQ(form->fcDBTreeInv->currentLevel(), 5);
    EXPECT_EQ(form->InventoryPath->text(), HeaderPath().join(u'\\'));
    ASSERT_TRUE(form->InventoryData->isOpen());
    EXPECT_EQ(form->InventoryData->value(u"SLAVEID"_s).toInt(), items[u"Рулон E"_s]);
    // -1 means that no jump is waiting to be completed.
    EXPECT_EQ(form->PendingKey(), -1);
    // Still under the stock-taking chosen before.
    EXPECT_EQ(form->InventoryList->value(u"IDKEY"_s).toInt(), list);

    // From a level above, and back to the other header.
    SelectPath(HeaderPath().mid(0, 3));
    // The selection now stands on a section, where the grid is empty, so the jump has to open the
    // remaining levels itself. Events run before the checks to let queued steps finish.
    form->JumpInDetails(items[u"Бордюр"_s]);
    QApplication::processEvents();
    EXPECT_EQ(form->InventoryPath->text(), HeaderPath(u"Бордюры"_s).join(u'\\'));
    EXPECT_EQ(form->InventoryData->value(u"SLAVEID"_s).toInt(), items[u"Бордюр"_s]);
    // A key the catalogue does not have changes nothing.
    form->JumpInDetails(-5);
    EXPECT_EQ(form->InventoryData->value(u"SLAVEID"_s).toInt(), items[u"Бордюр"_s]);
    EXPECT_TRUE(script.messages().isEmpty()) << script.texts().join(u'|').toStdString();
}

// Covers the three places that stop a bad count: the editor refuses the keys, ParseCount refuses
// the text, and Save refuses a negative number that got past both.
TEST_F(InventoryTest, TheCountEditorRefusesNegativeAndNonNumericInput)
{
    Count(u"Рулон A"_s, 5, 0);
    OpenForm();
    SelectPath(HeaderPath());
    vorta::grid::DBGrid* grid = form->InventoryGrid;
    const QModelIndex cell = grid->model()->index(
        Row(u"Рулон A"_s), grid->sectionOfColumn(grid->columnByField(u"QUANTITYRIGHT"_s)));
    QAbstractItemDelegate* delegate = grid->itemDelegateForIndex(cell);
    // The editor is made by the delegate directly, without an edit started in the grid. The
    // unique_ptr owns it and destroys it at the end of the test, while the viewport, its parent,
    // still exists.
    std::unique_ptr<QWidget> editor(delegate->createEditor(grid->viewport(), {}, cell));
    auto* edit = qobject_cast<QLineEdit*>(editor.get());
    ASSERT_TRUE(edit);
    delegate->setEditorData(edit, cell);
    EXPECT_EQ(edit->text(), u"5"_s);
    for (const QString& typed : {u"-"_s, u"abc"_s, u"e"_s}) {
        edit->selectAll();
        QTest::keyClicks(edit, typed);
        // All text is selected before typing, so an accepted key would replace the "5". A first
        // character that is still "5" shows that the key was refused.
        EXPECT_EQ(edit->text().left(1), u"5"_s) << typed.toStdString();
        edit->setText(u"5"_s);
    }
    delegate->setModelData(edit, grid->model(), cell);
    EXPECT_FALSE(form->InventoryData->isEditing()) << "an unchanged cell starts no edit";
    EXPECT_EQ(Value(u"Рулон A"_s, u"QUANTITYRIGHT"_s).toDouble(), 5);

    const struct
    {
        const char16_t* text;
        // Both comma and point work as the decimal sign, so "2,5" gives 2.5. "1e3" is refused
        // rather than read as 1000.
        QVariant count; // invalid: refused
    } cases[] = {{u"12", 12.0}, {u"2,5", 2.5}, {u"0.25", 0.25}, {u"", QVariant()},
                 {u"-1", {}},   {u"abc", {}},  {u",", {}},      {u"1e3", {}}};
    for (const auto& c : cases) {
        const QVariant got = TInventoryCountDelegate::ParseCount(QString::fromUtf16(c.text));
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        // An invalid count in the table has two meanings, told apart by the text. Empty text must
        // give a valid but null variant, which clears the count; other text must give an invalid
        // one, which means refused.
        if (!c.count.isValid() && QString::fromUtf16(c.text).isEmpty()) {
            EXPECT_TRUE(got.isValid() && got.isNull());
        } else if (!c.count.isValid()) {
            EXPECT_FALSE(got.isValid());
        } else {
            EXPECT_EQ(got.toDouble(), c.count.toDouble());
        }
    }

    // A negative count that reaches the row by another way is refused on saving, kept in the row.
    vorta::ui::Script script;
    ASSERT_TRUE(Type(*form, Row(u"Рулон A"_s), u"QUANTITYRIGHT"_s, -3));
    RunCommand(form->Save);
    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_EQ(script.messages()[0].text, u"Ошибка! Количество не может быть отрицательным!"_s);
    EXPECT_TRUE(form->InventoryData->isEditing());
    EXPECT_EQ(form->InventoryData->value(u"QUANTITYRIGHT"_s).toDouble(), -3);
    // The table holds a single row, the one made by Count, so the query needs no condition. It
    // still has 5 while the window's row has -3.
    EXPECT_EQ(Scalar(u"select QuantityRight from InventoryData"_s).toDouble(), 5);
    RunCommand(form->Cancel);
    EXPECT_EQ(Value(u"Рулон A"_s, u"QUANTITYRIGHT"_s).toDouble(), 5);
}

// The window believes the item is uncounted, so its first Save tries to insert and runs into the
// unique key. The row then takes over the key of the existing count, which lets the second Save
// update it.
TEST_F(InventoryTest, ACountMadeMeanwhileByAnotherUserIsTakenOverByTheNextPost)
{
    OpenForm();
    SelectPath(HeaderPath());
    // Another user counts the item after this window has read it as uncounted.
    Count(u"Рулон G"_s, 1, 1);
    vorta::ui::Script script;
    ASSERT_TRUE(Type(*form, Row(u"Рулон G"_s), u"QUANTITYRIGHT"_s, 4));
    RunCommand(form->Save);
    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_TRUE(script.messages()[0].text.startsWith(u"Ошибка! Сообщение сервера:\r"_s))
        << script.messages()[0].text.toStdString();
    EXPECT_TRUE(script.messages()[0].text.contains(u"UQ_INVENTORYDATA_ITEM"_s))
        << script.messages()[0].text.toStdString();
    // The typed value stays, the row now holds the other user's count row and the count
    // left empty here.
    EXPECT_TRUE(form->InventoryData->isEditing());
    // The typed 4 wins over the other user's 1 on the right; the left side, untouched here, takes
    // the stored 1.
    EXPECT_EQ(form->InventoryData->value(u"QUANTITYRIGHT"_s).toDouble(), 4);
    EXPECT_EQ(form->InventoryData->value(u"QUANTITYLEFT"_s).toDouble(), 1);
    const QVariant key = Scalar(u"select IDKey from InventoryData"_s);
    EXPECT_EQ(form->InventoryData->value(u"IDKEY"_s), key);

    RunCommand(form->Save);
    // The script keeps its messages across commands, so a size of 1 means that the second save
    // added none.
    EXPECT_EQ(script.messages().size(), 1) << script.texts().join(u'|').toStdString();
    EXPECT_FALSE(form->InventoryData->isEditing());
    ASSERT_EQ(Scalar(u"select count(*) from InventoryData"_s).toInt(), 1);
    EXPECT_EQ(Scalar(u"select IDKey from InventoryData"_s), key);
    EXPECT_EQ(Scalar(u"select QuantityRight from InventoryData"_s).toDouble(), 4);
    EXPECT_EQ(Scalar(u"select QuantityLeft from InventoryData"_s).toDouble(), 1);
    // 4 typed here plus 1 from the other user.
    EXPECT_EQ(Value(u"Рулон G"_s, u"QUANTITYEXIST"_s).toDouble(), 5);
}

// The new document has to take its depot from the selected tree node and its date from today,
// without either being typed in the dialog.
TEST_F(InventoryTest, NewStockTakingOfTheDepotIsEditedInTheRecordDialog)
{
    OpenForm();
    SelectPath({u"Склад"_s});
    vorta::ui::Script script;
    QString caption;
    script.onDialog(
        u"AppManagerDlg"_s,
        [&caption](QDialog& d) {
            auto& dlg = static_cast<TAppManagerDlg&>(d);
            caption = dlg.windowTitle();
            dlg.SaveBtn->click();
        },
        1);
    RunCommand(form->New);
    EXPECT_FALSE(caption.isEmpty());
    // The documents present before have keys up to 2. Comparing with a one-element list proves
    // both the depot and that a single document was added.
    EXPECT_EQ(Select(u"select IDDepot from InventoryList where IDKey > 2"_s), QVariantList{2});
    EXPECT_EQ(Scalar(u"select IDDate from InventoryList where IDKey > 2"_s).toDate(),
              QDate::currentDate());
    // Edit and delete need a stock-taking document to be current.
    SelectPath({u"Магазин"_s});
    // Closing the dataset leaves no current document. New stays enabled because it needs no
    // document, just the depot.
    form->InventoryList->close();
    form->UpdateActions();
    EXPECT_FALSE(form->Edit->isEnabled());
    EXPECT_FALSE(form->Search->isEnabled());
    EXPECT_TRUE(form->New->isEnabled());
}

// What a key does depends on the current column: in TEXT the letters build up a search, while a
// quantity cell opens its editor as soon as it becomes current.
TEST_F(InventoryTest, TypingEditsACountAndSearchesAnyOtherColumn)
{
    OpenForm();
    SelectPath(HeaderPath());
    vorta::grid::DBGrid* grid = form->InventoryGrid;
    const auto cell = [grid](int row, const QString& field) {
        return grid->model()->index(row, grid->sectionOfColumn(grid->columnByField(field)));
    };
    grid->setFocus();
    grid->setCurrentIndex(cell(0, u"TEXT"_s));
    EXPECT_FALSE(grid->isEditing());
    // Cyrillic text as a keyboard gives it (the test library types Latin keys only).
    for (const QChar ch : u"Рулон E"_s) {
        // The search has to take the character from the event's text, because the key code is
        // Key_A for each character but the space.
        QKeyEvent press(QEvent::KeyPress, ch == u' ' ? Qt::Key_Space : Qt::Key_A, Qt::NoModifier,
                        QString(ch));
        QApplication::sendEvent(grid, &press);
    }
    EXPECT_EQ(form->InventoryData->value(u"SLAVEID"_s).toInt(), items[u"Рулон E"_s]);
    EXPECT_FALSE(form->InventoryData->isEditing());

    grid->setCurrentIndex(cell(Row(u"Рулон E"_s), u"QUANTITYLEFT"_s));
    EXPECT_TRUE(grid->isEditing());
    QTest::keyClicks(grid, u"7"_s);
    // Return goes to the widget with the focus, the open cell editor. It moves the 7 into the row
    // but does not post it, so the dataset is still editing afterwards.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(form->InventoryData->isEditing());
    EXPECT_EQ(form->InventoryData->value(u"QUANTITYLEFT"_s).toDouble(), 7);
    // Drops the unsaved 7, so nothing is left to be posted when the window goes away.
    RunCommand(form->Cancel);
}

// Report functions get their values by name through systemDM, which asks ShownWindow for the
// window to read from.
TEST_F(InventoryTest, ReportsReadTheCurrentKeysOfTheWindow)
{
    OpenForm();
    SelectPath(HeaderPath());
    systemDM->ShownWindow = [this] { return form.get(); };
    const struct
    {
        // IDLEVEL is one higher than the tree's own currentLevel, which is 5 on a header.
        const char16_t* name;
        int expected;
    } cases[] = {{u"IDLEVEL", 6},       {u"IDINVENTORYLIST", 1}, {u"IDCOMMODITYL0", 1},
                 {u"IDCOMMODITYL1", 1}, {u"IDCOMMODITYL2", 1},   {u"IDCOMMODITY", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.name).toStdString());
        vorta::expr::Value result;
        ASSERT_TRUE(systemDM->IBReportUserFunction(
            u"GETAPPVALUE"_s, {vorta::expr::Value(QString::fromUtf16(c.name))}, result));
        EXPECT_EQ(result.toVariant().toInt(), c.expected);
    }
    // The function hands out a raw pointer to the form, so it is removed before the form can be
    // destroyed.
    systemDM->ShownWindow = nullptr;
}

// Save is not run here: the move in the tree has to post the row before the dataset closes, or the
// 6 would be lost. The second document is inserted before the window opens, so that the tree can
// list it.
TEST_F(InventoryTest, ACountTypedAndNotSavedIsSavedIntoItsDocumentOnLeavingTheHeader)
{
    Exec({u"insert into InventoryList (IDKey, IDDate, IDDepot, IDNo) values (3, '2024-04-01', 1, "
          u"'И-3')"_s});
    OpenForm();
    SelectPath(HeaderPath());
    vorta::ui::Script script;
    ASSERT_TRUE(Type(*form, Row(u"Рулон G"_s), u"QUANTITYRIGHT"_s, 6));
    // Another stock-taking document of the depot: the count belongs to the one it was typed in.
    SelectPath({u"Магазин"_s, u"Дата 01.04.2024 № И-3"_s});
    EXPECT_TRUE(script.messages().isEmpty()) << script.texts().join(u'|').toStdString();
    EXPECT_FALSE(form->InventoryData->isOpen());
    EXPECT_EQ(Select(u"select IDInventoryList from InventoryData"_s), QVariantList{list});
    EXPECT_EQ(Scalar(u"select QuantityRight from InventoryData"_s).toDouble(), 6);
}

// A stored width is brought into the range 150 to 350: 280 stays, 500 becomes 350 and 20 becomes
// 150. A new window is opened for each case, since the settings are read on opening.
TEST_F(InventoryTest, StoredSettingsGiveShortcutsAndATreeWidthWithinItsLimits)
{
    const struct
    {
        const char16_t* width;
        int expected;
    } cases[] = {{u"280", 280}, {u"500", 350}, {u"20", 150}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.width).toStdString());
        OpenForm({u"PanelLeft.Width="_s + QString::fromUtf16(c.width), u"Search.ShortCut=F9"_s});
        EXPECT_EQ(form->PanelLeft->sizes().value(0), c.expected);
        EXPECT_EQ(form->Search->shortcut(), QKeySequence(Qt::Key_F9));
    }
    // What the window keeps on closing.
    form->PanelLeft->setSizes({300, 900});
    form->SaveSlaveSettings();
    EXPECT_EQ(settingsFile->value(u"Инвентаризация"_s, u"PanelLeft.Width"_s), u"300"_s);
    // The shortcut read from the settings is written back too, not lost on saving.
    EXPECT_EQ(settingsFile->value(u"Инвентаризация"_s, u"Search.ShortCut"_s), u"F9"_s);
}

// Edit works on the document even though a header below it is selected. After the date changes,
// the grid has to read the stock again (10 + 5 = 15) and the tree has to stay on the header.
TEST_F(InventoryTest, ANewDateOfTheDocumentShownSetsItsCountsAgainstThatDaysStock)
{
    OpenForm();
    SelectPath(HeaderPath());
    ASSERT_EQ(Value(u"Рулон F"_s, u"QUANTITYRGT"_s).toDouble(), 10);
    vorta::ui::Script script;
    script.onDialog(
        u"AppManagerDlg"_s,
        [](QDialog& d) {
            auto& dlg = static_cast<TAppManagerDlg&>(d);
            // ASSERT_NE returns from this lambda alone, not from the test, so on failure Save is
            // not clicked.
            auto* date = qobject_cast<QDateEdit*>(dlg.Editor(u"iddate"_s));
            ASSERT_NE(date, nullptr);
            date->setDate(QDate(2024, 3, 2));
            dlg.SaveBtn->click();
        },
        1);
    RunCommand(form->Edit);
    EXPECT_TRUE(script.messages().isEmpty()) << script.texts().join(u'|').toStdString();
    // The 5 received on the second are there now.
    EXPECT_EQ(Value(u"Рулон F"_s, u"QUANTITYRGT"_s).toDouble(), 15);
    EXPECT_EQ(form->fcDBTreeInv->currentLevel(), 5);
}

// Both documents have a count of the same item, so a delete that went by item instead of by
// document would be noticed.
TEST_F(InventoryTest, DeletingAStockTakingDocumentTakesItsCountsWithIt)
{
    Exec({u"insert into InventoryList (IDKey, IDDate, IDDepot, IDNo) values (3, '2024-04-01', 1, "
          u"'И-3')"_s,
          u"insert into InventoryData (IDInventoryList, IDCommodityDetails, QuantityRight, "
          u"QuantityLeft) values (3, %1, 2, 0)"_s.arg(items[u"Рулон A"_s])});
    Count(u"Рулон A"_s, 8, 0);
    OpenForm();
    SelectPath({u"Магазин"_s, u"Дата 01.04.2024 № И-3"_s});
    {
        // This script ends with the block, which keeps the answer No apart from the Yes given
        // below.
        vorta::ui::Script script;
        script.answer(vorta::ui::Button::No);
        RunCommand(form->Delete);
        EXPECT_EQ(Scalar(u"select count(*) from InventoryList where IDKey = 3"_s).toInt(), 1);
    }
    vorta::ui::Script script;
    script.answer(vorta::ui::Button::Yes);
    RunCommand(form->Delete);
    EXPECT_EQ(Scalar(u"select count(*) from InventoryList where IDKey = 3"_s).toInt(), 0);
    // The other document's count stays.
    EXPECT_EQ(Select(u"select IDInventoryList from InventoryData"_s), QVariantList{list});
    // The first depot of the tree had two documents, so one has to remain after the delete without
    // the window being opened again.
    const QModelIndex depot = form->fcDBTreeInv->model()->index(0, 0);
    EXPECT_EQ(form->fcDBTreeInv->model()->rowCount(depot), 1);
}

// The item exists in the catalogue, but the tree does not list its section. Unlike an unknown key,
// which is passed over silently, this gives a message; in both cases the selection stays where it
// was.
TEST_F(InventoryTest, AnItemOfADeletedSectionIsNotFoundAndTheTreeStays)
{
    // items is static and outlives the test, so a repeated run in the same process does not insert
    // the same keys twice.
    if (!items.contains(u"Архивный"_s)) {
        Exec({u"insert into CommodityL1 (IDKey, IDCommodityL0, Text) values (2, 2, 'Старое')"_s,
              u"insert into CommodityL2 (IDKey, IDCommodityL1, Text) values (2, 2, 'Всё')"_s,
              u"insert into Commodity (IDKey, IDCommodityL2, Text, IDMeasure, IDCurrency, Factor, "
              u"IsGroup) values (3, 2, 'Снятые', 'Штука', 'UAH', 0, 0)"_s,
              u"insert into CommodityDetails (IDCommodity, CodePrivate, Text, IDMeasure, "
              u"IDCurrency, Factor) values (3, 'А-1', 'Архивный', 'Штука', 'UAH', 0)"_s});
        // The item was inserted without a key of its own, so the highest key is read back as the
        // new one.
        items[u"Архивный"_s] = Scalar(u"select max(IDKey) from CommodityDetails"_s).toInt();
    }
    OpenForm();
    SelectPath(HeaderPath(u"Бордюры"_s));
    vorta::ui::Script script;
    form->JumpInDetails(items[u"Архивный"_s]);
    QApplication::processEvents();
    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_EQ(script.messages()[0].text, u"Указанный фрагмент не найден!"_s);
    EXPECT_EQ(form->InventoryPath->text(), HeaderPath(u"Бордюры"_s).join(u'\\'));
    EXPECT_EQ(form->CommodityInv->value(u"TEXT"_s).toString(), u"Бордюры"_s);
    // A failed jump must not leave its key waiting, or a later move in the tree could still act on
    // it.
    EXPECT_EQ(form->PendingKey(), -1);
}
