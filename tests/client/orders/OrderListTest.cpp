/*
 * Drives the orders window against a test database and checks what it lists, what its commands
 * store, which messages appear and which documents it asks to open. The usual path is to insert
 * orders, open the window, select a customer, queue the replies in a Script and fire an action
 * through RunCommand. Replies are queued before the command because the dialog or message comes up
 * while the command is running. Results are then read back with SQL, so the stored rows are
 * compared and not just the grid. The colour checks need no window: they feed in-memory data sets
 * straight to the static colour functions.
 */
#include "client/data/UFAppDM.h"
#include "client/orders/UOrderList.h"
#include "client/shell/UAppManagerDlg.h"
#include "client/shell/UMasterForm.h"
#include "client/shell/URecordPages.h"
#include "client/shell/USystemDM.h"
#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "platform/db/MemoryDataSet.h"
#include "platform/db/Transaction.h"
#include "platform/grid/DBGrid.h"
#include "platform/ui/Script.h"
#include "platform/widgets/PeriodPicker.h"
#include "tests/client/orders/OrdersFixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
using vorta::test::OrdersFixture;

namespace {

// Builds the reply to the record dialog. The cast to TAppManagerDlg is unchecked, so the handler
// may be registered only under the name of that dialog.
vorta::ui::Script::DialogHandler Press(bool save)
{
    return [save](QDialog& d) {
        auto& dlg = static_cast<TAppManagerDlg&>(d);
        (save ? dlg.SaveBtn : dlg.CancelBtn)->click();
    };
}

} // namespace

// Runs a command as the user does: its enabling rule has been evaluated since the last change.
void RunCommand(QAction* Action)
{
    QApplication::processEvents();
    // The action's parent must be the slave form itself, since the cast is not checked. The
    // refresh comes before trigger() because a disabled QAction ignores it, and a stale state
    // would turn the command into a silent no-op.
    static_cast<TSlaveForm*>(Action->parent())->UpdateActions();
    Action->trigger();
}

using OrderListTest = OrdersFixture;

TEST_F(OrderListTest, InvalidStoredPeriodEndFallsBackAlone)
{
    const QDate today = QDate::currentDate();
    // Month 13 makes the stored end unreadable as a date. Only the end takes its default,
    // SetPeriodView(1, today), while the valid start of 01.02.2020 survives and also reaches the
    // period picker.
    OpenOrderList({u"KSDateStart=01.02.2020"_s, u"KSDateEnd=31.13.2020"_s});
    EXPECT_EQ(form->DateStart(), QDate(2020, 2, 1));
    EXPECT_EQ(form->DateEnd(), TSystemDM::SetPeriodView(1, today));
    EXPECT_EQ(form->PeriodEdit->start(), QDate(2020, 2, 1));

    // The mirror case: the start has no stored value and takes SetPeriodView(0, today), while the
    // stored end is kept although it lies years ahead.
    OpenOrderList({u"KSDateStart="_s, u"KSDateEnd=30.06.2031"_s});
    EXPECT_EQ(form->DateStart(), TSystemDM::SetPeriodView(0, today));
    EXPECT_EQ(form->DateEnd(), QDate(2031, 6, 30));
}

TEST_F(OrderListTest, NewOrderSavedInDialogOpensTheOrderWindow)
{
    OpenOrderList();
    SelectCustomer(u"Альфа"_s);
    vorta::ui::Script script;
    // Registered before the command, which opens the dialog and gets its reply from this handler.
    script.onDialog(u"AppManagerDlg"_s, Press(true), 1);
    RunCommand(form->NewOrderList);
    // Asserted, not just expected, because the checks below read this row. The texts of the script
    // are added to the failure output, so an unexpected message shows why nothing was saved.
    ASSERT_EQ(Select(u"select IDKey from OrderList"_s).size(), 1)
        << script.texts().join(u'|').toStdString();
    // The fixture appends each OpenDocumentRequested signal to this list, so one entry means the
    // window asked for exactly one document.
    ASSERT_EQ(opened.size(), 1);
    const TModuleParams& p = opened[0];
    EXPECT_EQ(p.Kind, 5);
    EXPECT_EQ(p.Key, Scalar(u"select IDKey from OrderList"_s).toInt());
    // The number is taken from the parameters because the test does not choose it. The date, the
    // customer in brackets and the currency must match exactly.
    EXPECT_EQ(TMasterForm::DocumentCaption(p), u"Заказ  № "_s + p.Number + u" от "_s +
                                                   QDate::currentDate().toString(u"dd.MM.yyyy"_s) +
                                                   u" [Альфа] Валюта UAH"_s);
    // An order saved with the dialog's own defaults is stored with IsCalculated set to 1.
    EXPECT_EQ(Scalar(u"select IsCalculated from OrderList"_s).toInt(), 1);
}

TEST_F(OrderListTest, CancelledNewOrderWritesNothingAndFocusesTheGrid)
{
    OpenOrderList();
    SelectCustomer(u"Альфа"_s);
    vorta::ui::Script script;
    script.onDialog(u"AppManagerDlg"_s, Press(false), 1);
    RunCommand(form->NewOrderList);
    EXPECT_TRUE(Select(u"select IDKey from OrderList"_s).isEmpty());
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(form->GridOrderList->hasFocus());
}

TEST_F(OrderListTest, GridEditingPostsTheNewOrderAndOpensIt)
{
    OpenOrderList();
    // With grid editing on, the new order is typed into the grid: no dialog handler is queued, and
    // the data set itself stays in edit until Save posts it. The document is requested only after
    // that.
    form->SetGridEditing(true);
    SelectCustomer(u"Бета"_s);
    RunCommand(form->NewOrderList);
    ASSERT_TRUE(form->OrderList->isEditing());
    RunCommand(form->Save);
    EXPECT_EQ(Select(u"select IDKey from OrderList"_s).size(), 1);
    ASSERT_EQ(opened.size(), 1);
    // Only the end of the title is compared, as what precedes it is not fixed by the test.
    EXPECT_TRUE(opened[0].TitleSuffix.endsWith(u"[Бета] Валюта UAH"_s));
}

TEST_F(OrderListTest, DateOutsideThePeriodIsRefusedAndTheRowStaysInEdit)
{
    OpenOrderList();
    form->SetGridEditing(true);
    // The period covers 2020 only. The test never sets a date on the new order, so the date the
    // order gets by itself falls outside the period and Save must refuse it.
    form->SetPeriod(QDate(2020, 1, 1), QDate(2020, 12, 31));
    SelectCustomer(u"Альфа"_s);
    vorta::ui::Script script;
    script.answer(vorta::ui::Button::Ok);
    RunCommand(form->NewOrderList);
    RunCommand(form->Save);
    EXPECT_EQ(script.texts(),
              QStringList{u"Ошибка! Дата документа за границей периода просмотра!"_s});
    EXPECT_TRUE(form->OrderList->isEditing());
    EXPECT_TRUE(Select(u"select IDKey from OrderList"_s).isEmpty());
    // Ends the edit that the refusal left open, before TearDown destroys the form.
    RunCommand(form->Cancel);
}

TEST_F(OrderListTest, FilterComboShowsAllEstimatesOrRealOrders)
{
    MakeOrder(1, QDate::currentDate().toString(u"yyyy-MM-dd"_s), u"UAH"_s, 1);
    MakeOrder(1, QDate::currentDate().toString(u"yyyy-MM-dd"_s), u"UAH"_s, 0);
    MakeOrder(1, QDate::currentDate().toString(u"yyyy-MM-dd"_s), u"UAH"_s, 0);
    OpenOrderList();
    SelectCustomer(u"Альфа"_s);
    // Pairs of filter index and expected row count for one calculated and two real orders: 3 in
    // all, 1 calculated, 2 real. The closing return to index 0 proves that the filter can be
    // lifted again.
    const QList<QPair<int, int>> cases{{0, 3}, {1, 1}, {2, 2}, {0, 3}};
    for (const auto& [index, count] : cases) {
        form->FilterCombo->setCurrentIndex(index);
        // setCurrentIndex() does not emit activated(), which Qt sends only for a choice by the
        // user, so the signal is raised by hand.
        emit form->FilterCombo->activated(index);
        EXPECT_EQ(form->OrderList->recordCount(), count)
            << form->FilterCombo->currentText().toStdString();
    }
    EXPECT_EQ(form->FilterCombo->itemText(0), u"Все заказы"_s);
    EXPECT_EQ(form->FilterCombo->itemText(1), u"Только расчетные"_s);
    EXPECT_EQ(form->FilterCombo->itemText(2), u"Только реальные"_s);
}

// A UAH order of Альфа pasted into Бета's later EUR order: Бета's discount, the EUR rate in
// force on Бета's date; a UAH item into a UAH order without an identity rate is priced; an
// item without any rate gets empty prices and a warning.
TEST_F(OrderListTest, PasteRepricesForTheTargetOrder)
{
    // The line prices 50 and 60 match no catalogue price, so if they turned up in the target, the
    // paste would have copied them instead of pricing anew.
    const int source = MakeOrder(1, u"2024-03-01"_s, u"UAH"_s);
    MakeLine(source, itemUah, 2, 50);
    MakeLine(source, itemEur, 3, 60);
    const int target = MakeOrder(2, u"2024-07-01"_s, u"EUR"_s);
    OpenOrderList();
    form->SetPeriod(QDate(2024, 1, 1), QDate(2024, 12, 31));
    SelectCustomer(u"Альфа"_s);
    RunCommand(form->CopyOrder);
    EXPECT_EQ(form->CopiedOrder(), source);
    SelectCustomer(u"Бета"_s);
    ASSERT_TRUE(form->OrderList->locate(u"IDKEY"_s, target));
    form->UpdateActions();
    vorta::ui::Script script;
    script.answer(vorta::ui::Button::Ok);
    RunCommand(form->PasterOrder);
    EXPECT_EQ(script.texts(), QStringList{u"Ай!"_s});
    // A successful paste forgets the remembered order; -1 stands for no copy.
    EXPECT_EQ(form->CopiedOrder(), -1);
    // UAH item: 120 * 0.02 = 2.40 planned, 10 % off = 2.16; cost 100 * 0.02 = 2.00. EUR item:
    // its own currency, rate 1.
    const QVariantList rows = Select(
        u"select IDCommodityDetails || ':' || Quantity || ':' || PricePlane || ':' || Discount "
        u"|| ':' || PriceSale || ':' || PriceOwner from OrderContent where IDOrderList=%1 "
        u"order by IDCommodityDetails"_s.arg(target));
    EXPECT_EQ(rows, (QVariantList{u"%1:2.00:2.40:10.00:2.16:2.00"_s.arg(itemUah),
                                  u"%1:3.00:120.00:10.00:108.00:100.00"_s.arg(itemEur)}));
    // RunCommand refreshes the actions before the trigger, not after it, so the effect of the
    // paste on the button needs another refresh.
    form->UpdateActions();
    EXPECT_FALSE(form->PasterOrder->isEnabled());

    // Into a UAH order of Альфа: no UAH->UAH row in EXCHANGE, still priced; USD has no rate.
    const int uah = MakeOrder(1, u"2024-08-01"_s, u"UAH"_s);
    const int usd = MakeOrder(1, u"2024-08-01"_s, u"USD"_s);
    MakeLine(usd, itemUsd, 1, 10);
    MakeLine(usd, itemUah, 1, 10);
    SelectCustomer(u"Альфа"_s);
    ASSERT_TRUE(form->OrderList->locate(u"IDKEY"_s, usd));
    RunCommand(form->CopyOrder);
    ASSERT_TRUE(form->OrderList->locate(u"IDKEY"_s, uah));
    // Drops the messages of the first paste, so the count of two below covers this paste alone.
    // Two answers are queued because a second message follows for the item that could not be
    // priced.
    script.clear();
    script.answer(vorta::ui::Button::Ok).answer(vorta::ui::Button::Ok);
    RunCommand(form->PasterOrder);
    ASSERT_EQ(script.texts().size(), 2) << script.texts().join(u"|"_s).toStdString();
    EXPECT_EQ(script.texts().value(0), u"Ай!"_s);
    // The warning ends with the number of items left without a price: one, the USD item.
    EXPECT_TRUE(script.texts().value(1).endsWith(u": 1"_s))
        << script.texts().value(1).toStdString();
    // coalesce turns an empty price into -1, which no real price here equals. Альфа has no
    // discount and the currencies match, so the UAH item keeps 120.
    const QVariantList prices =
        Select(u"select coalesce(PricePlane, -1) from OrderContent where IDOrderList=%1 order by "
               u"IDCommodityDetails"_s.arg(uah));
    ASSERT_EQ(prices.size(), 2);
    EXPECT_DOUBLE_EQ(prices[0].toDouble(), 120.0);
    EXPECT_DOUBLE_EQ(prices[1].toDouble(), -1.0);
}

// "С" and "$" are check boxes of the orders grid: with grid editing a click or Space toggles
// them and the saved order keeps the values; a browsing grid toggles nothing.
TEST_F(OrderListTest, CheckBoxColumnsToggleTheOrdersFlagsWhileTheGridEdits)
{
    const int order = MakeOrder(1, u"2024-03-01"_s, u"UAH"_s, 0);
    OpenOrderList();
    form->SetPeriod(QDate(2024, 1, 1), QDate(2024, 12, 31));
    SelectCustomer(u"Альфа"_s);
    vorta::grid::DBGrid* grid = form->GridOrderList;
    const int calc = grid->columnByField(u"ISCALCULATED"_s);
    const int paid = grid->columnByField(u"ISMONEYPAY"_s);
    ASSERT_TRUE(grid->column(calc).isCheckBox());
    ASSERT_TRUE(grid->column(paid).isCheckBox());
    form->show();
    QApplication::processEvents();
    // A column number of the grid is not a model section, so it is converted before the cell index
    // is built.
    const QModelIndex calcCell = grid->model()->index(0, grid->sectionOfColumn(calc));
    const QModelIndex paidCell = grid->model()->index(0, grid->sectionOfColumn(paid));
    auto click = [grid](const QModelIndex& cell) {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
    };

    // Tried before editing is switched on, to show that the same click does nothing in a browsing
    // grid.
    click(calcCell);
    EXPECT_FALSE(form->OrderList->isEditing()) << "grid editing is off";

    form->SetGridEditing(true);
    click(calcCell);
    // Space acts on the current cell, so the second box is made current first. Both flags start at
    // 0, and one toggle each gives the "1:1" read back below.
    grid->setCurrentIndex(paidCell);
    QTest::keyClick(grid, Qt::Key_Space);
    ASSERT_TRUE(form->OrderList->isEditing());
    RunCommand(form->Save);
    EXPECT_EQ(
        Select(
            u"select IsCalculated || ':' || IsMoneyPay from OrderList where IDKey=%1"_s.arg(order)),
        QVariantList{u"1:1"_s});
    click(paidCell);
    RunCommand(form->Save);
    EXPECT_EQ(Scalar(u"select IsMoneyPay from OrderList where IDKey=%1"_s.arg(order)).toInt(), 0);
}

// With orders locked after a sale, pasting into an order sold from is refused by the server:
// its message shows, nothing is added and the copied order stays remembered for another try.
TEST_F(OrderListTest, PasteIntoALockedOrderShowsTheServersMessageAndKeepsTheCopy)
{
    const int source = MakeOrder(1, u"2024-03-01"_s, u"UAH"_s);
    MakeLine(source, itemUah, 2, 50);
    const int target = MakeOrder(2, u"2024-07-01"_s, u"UAH"_s);
    MakeLine(target, itemUah, 1, 50);
    // The sale made below draws on this stock of 5.
    MakeStock(itemUah, 5);
    Exec({u"execute procedure SP_CreateSaleInvoice %1, 2, 1, current_date, 'UAH', '', 0"_s.arg(
              target),
          u"update Options set OP14=1"_s});
    // Guards the setup: without a stored sale invoice the order would not count as sold from, and
    // the refusal would prove nothing.
    ASSERT_EQ(Scalar(u"select count(*) from Invoice04"_s).toInt(), 1);
    OpenOrderList();
    form->SetPeriod(QDate(2024, 1, 1), QDate(2024, 12, 31));
    SelectCustomer(u"Альфа"_s);
    RunCommand(form->CopyOrder);
    SelectCustomer(u"Бета"_s);
    ASSERT_TRUE(form->OrderList->locate(u"IDKEY"_s, target));
    vorta::ui::Script script;
    script.answer(vorta::ui::Button::Ok);
    RunCommand(form->PasterOrder);
    ASSERT_EQ(script.texts().size(), 1);
    EXPECT_TRUE(script.texts()[0].startsWith(u"Ошибка! Сообщение сервера:\r"_s));
    EXPECT_TRUE(script.texts()[0].contains(
        u"По заказу уже созданы расходные накладные: правка заказа запрещена в параметрах."_s))
        << script.texts()[0].toStdString();
    EXPECT_EQ(script.messages()[0].icon, vorta::ui::Icon::Error);
    EXPECT_EQ(form->CopiedOrder(), source);
    // The count of 1 is the target's own line; a paste that got through would have made it 2.
    EXPECT_EQ(
        Scalar(u"select count(*) from OrderContent where IDOrderList=%1"_s.arg(target)).toInt(), 1);
    form->UpdateActions();
    EXPECT_TRUE(form->PasterOrder->isEnabled());
}

TEST_F(OrderListTest, ColoursOfLinesAndOrders)
{
    vorta::db::MemoryDataSet lines;
    // The order of the fields must match the order of the values in each row. In the cases below,
    // issued fills QUANTITYDEPOT1 and reserved fills QUANTITYDEPOT2.
    for (const char16_t* f : {u"QUANTITY", u"QUANTITYDEPOT1", u"QUANTITYDEPOT2", u"DepotQuantity"})
        lines.addDataField(QString::fromUtf16(f), vorta::db::FieldType::Double);
    struct Case
    {
        double quantity, issued, reserved, stock;
        QColor color;
    };
    // For a quantity of 5: all 5 reserved gives green, all 5 issued blue, and 3 of either magenta.
    // With nothing issued or reserved the stock decides: 4 is too little and gives red, 5 is
    // enough and gives an invalid QColor, meaning no colour of its own.
    const QList<Case> cases{{5, 0, 5, 9, Qt::darkGreen}, {5, 0, 3, 9, Qt::darkMagenta},
                            {5, 5, 0, 9, Qt::blue},      {5, 3, 0, 9, Qt::darkMagenta},
                            {5, 0, 0, 4, Qt::red},       {5, 0, 0, 5, QColor()}};
    std::vector<std::vector<QVariant>> rows;
    for (const Case& c : cases)
        rows.push_back({c.quantity, c.issued, c.reserved, c.stock});
    lines.setInitialRows(rows);
    lines.open();
    for (int i = 0; i < cases.size(); ++i)
        EXPECT_EQ(TOrderList::LineColor(lines, i), cases[i].color) << "line case " << i;

    vorta::db::MemoryDataSet orders;
    for (const char16_t* f : {u"AMOUNT", u"AMOUNTDEPOT1", u"AMOUNTDEPOT2"})
        orders.addDataField(QString::fromUtf16(f), vorta::db::FieldType::Double);
    // Orders follow other rules than lines: a reserve of just 10 out of 100 already gives green,
    // while 40 issued out of 100 stays black and only the full 100 turns blue.
    orders.setInitialRows({{100.0, 0.0, 10.0}, {100.0, 100.0, 0.0}, {100.0, 40.0, 0.0}});
    orders.open();
    EXPECT_EQ(TOrderList::OrderColor(orders, 0), QColor(Qt::darkGreen));
    EXPECT_EQ(TOrderList::OrderColor(orders, 1), QColor(Qt::blue));
    EXPECT_EQ(TOrderList::OrderColor(orders, 2), QColor(Qt::black));
}

// Relies on the suite setup having called RegisterRecordPages. The null check is an assertion
// because the caption is read through the pointer right after it.
TEST_F(OrderListTest, TheOrdersRegistrationHoldsItsThreePages)
{
    const QList<QPair<int, QString>> pages{
        {15, u"Заказ"_s}, {25, u"Заказ (документ)"_s}, {28, u"Оплата заказа"_s}};
    for (const auto& [page, caption] : pages) {
        ASSERT_NE(RecordPage(page), nullptr) << page;
        EXPECT_EQ(QString::fromUtf16(RecordPage(page)->Caption), caption);
    }
}
