/*
 * Drives the window of a supply order through its commands and checks the rows and messages that
 * result. Tests create an order, and lines where needed, by SQL, open the window on it and run a
 * command; modal dialogs and messages are answered by a script that must be prepared before the
 * command starts. The stored row is the usual evidence, because it shows what survived the commit
 * or rollback. Windows that a command asks to open are collected in a list instead of being judged
 * on screen. Cost calculation is also tested on its own, without a window.
 */
#include "client/data/UFAppDM.h"
#include "client/shell/UAppManagerDlg.h"
#include "client/shell/UAutoSaleDlg.h"
#include "client/shell/UCatalogPanel.h"
#include "client/shell/USetTransportDlg.h"
#include "client/supply/UFormOrderContentRequest.h"
#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"
#include "platform/grid/DBGrid.h"
#include "platform/ui/Script.h"
#include "tests/client/supply/SupplyFixture.h"

#include <QAbstractItemDelegate>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
using vorta::test::SupplyFixture;

namespace {

// Compared in full with the message shown, including the carriage returns between its parts.
const QString kNotCreated = u"Накладная не была создана! Возможные причины:\r1. Заказ на поставку "
                            u"пустой\r2. По заказу полностью сформированы приходные накладные"_s;
const QString kOpen = u"Накладная успешно создана! Окрыть документ?"_s;

} // namespace

// Adds a reader for an order's line and scripted users for the invoice and transport dialogs to
// the supply fixture.
class OrderContentRequestTest : public SupplyFixture
{
protected:
    // Returns one value, so it suits orders with a single line. The columns are an SQL expression,
    // usually several joined by slashes; one NULL among them makes the whole result NULL and the
    // string empty.
    QString Line(int order, const QString& columns)
    {
        return Scalar(u"select "_s + columns +
                      u" from OrderContentRequest where IDOrderListRequest=%1"_s.arg(order))
            .toString();
    }
    // The scripted user confirms "Создать накладную" on the depot "Склад".
    void FillInvoice(vorta::ui::Script& script)
    {
        script.onDialog(
            u"AutoSaleDlg"_s,
            [this](QDialog& d) {
                auto& dlg = static_cast<TAutoSaleDlg&>(d);
                // The back log option of this shared dialog must not be offered when a receipt is
                // made from a supply order.
                EXPECT_TRUE(dlg.BackLogCheck->isHidden());
                EXPECT_TRUE(appDM->DepotDlg->locate(u"TEXT"_s, u"Склад"_s));
                dlg.SaveBtn->click();
            },
            1);
    }
    // The scripted user enters the transport total.
    void FillTransport(vorta::ui::Script& script, double amount)
    {
        script.onDialog(
            u"SetTransportDlg"_s,
            [amount](QDialog& d) {
                auto& dlg = static_cast<TSetTransportDlg&>(d);
                // The limits are checked because a spin box silently clamps: an amount outside
                // them would be changed by setValue and the test would spread a different total.
                EXPECT_EQ(dlg.AmountEdit->minimum(), 0.0);
                EXPECT_EQ(dlg.AmountEdit->maximum(), 1000000000.0);
                dlg.AmountEdit->setValue(amount);
                dlg.SaveBtn->click();
            },
            1);
    }
    static QString SystemCurrency()
    {
        return Scalar(u"select IDCurrency from Options"_s).toString().trimmed();
    }
};

// A line from the catalogue: the purchase price converted into the order's currency less the
// supplier's discount, the discount kept only as the expected one, the cost by its rule.
TEST_F(OrderContentRequestTest, LineFromTheCataloguePutsTheDiscountIntoThePrice)
{
    struct Case
    {
        QString currency;
        QString expected; // PriceOriginal/PriceOwner/SaleDiscount/DiscountExpect/PriceExpect/Cost
    };
    // 100 less 10 percent is 90; transport 5, customs 10 and tax 20 percent build on each other:
    // 94.50, 103.95, 124.74. In EUR the same price is 2.00, less discount 1.80, and 1.80 * 1.05 *
    // 1.1 * 1.2 = 2.4948, stored as 2.49.
    const QList<Case> cases{{u"UAH"_s, u"90.00/90.00/0.00/10.00/100.00/124.74"_s},
                            {u"EUR"_s, u"1.80/1.80/0.00/10.00/2.00/2.49"_s}};
    for (const Case& c : cases) {
        const int order = MakeOrder(1, u"2024-07-01"_s, c.currency);
        OpenOrderWindow(order);
        SelectItem(1, itemRed);
        // With grid editing on, the new line opens in the grid itself; with it off, the same
        // command shows the record dialog.
        window->SetGridEditing(true);
        RunCommand(window->NewDealership);
        ASSERT_TRUE(window->OrderContentRequest->isEditing());
        EXPECT_TRUE(window->GridDealership->hasFocus());
        RunCommand(window->Save);
        EXPECT_EQ(Line(order, u"PriceOriginal || '/' || PriceOwner || '/' || SaleDiscount || '/' "
                              u"|| DiscountExpect || '/' || PriceExpect || '/' || PriceCost"_s),
                  c.expected)
            << c.currency.toStdString();
        // The values a new line starts with: red, quantity 1 in both quantity fields, and the
        // three duty rates used in the cost above.
        EXPECT_EQ(Line(order, u"IDColor || '/' || Quantity || '/' || QuantityOriginal || '/' || "
                              u"TransportDuties || '/' || CustomerDuties || '/' || TaxDuties"_s),
                  u"0/1.00/1.00/5.00/10.00/20.00"_s);
    }
}

TEST_F(OrderContentRequestTest, RecordDialogSavesTheLineAndEditsRecomputeTheCost)
{
    const int order = MakeOrder(1, u"2024-07-01"_s, u"UAH"_s);
    OpenOrderWindow(order);
    SelectItem(1, itemBlue);
    vorta::ui::Script script;
    // Grid editing is off at this point, so the command brings up the record dialog, and the
    // scripted user saves it unchanged.
    script.onDialog(
        u"AppManagerDlg"_s, [](QDialog& d) { static_cast<TAppManagerDlg&>(d).SaveBtn->click(); },
        1);
    RunCommand(window->NewDealership);
    EXPECT_TRUE(script.problems().isEmpty()) << script.problems().join(u'|').toStdString();
    // The new line is still red, colour 0, whatever item was selected, so it bears all three
    // charges.
    EXPECT_EQ(Line(order, u"PriceCost"_s), u"124.74"_s);

    // Blue goods carry only transport in their cost.
    window->SetGridEditing(true);
    window->OrderContentRequest->edit();
    // Changing the colour alone must be enough for the cost to be worked out again on saving: 90 *
    // 1.05 = 94.50.
    window->OrderContentRequest->setValue(u"IDCOLOR"_s, 1);
    RunCommand(window->Save);
    EXPECT_EQ(Line(order, u"PriceCost || '/' || IDColor"_s), u"94.50/1"_s);
}

TEST_F(OrderContentRequestTest, CostPriceRule)
{
    struct Case
    {
        double price, discount, transport, customs, tax;
        int color;
        double cost;
    };
    // A price of 100 with 10 percent discount and a price of 90 with none must cost the same, as
    // both start from 90. Colour 1 stops after transport. A price of 0 gives 0, and with no
    // percentages the price comes back unchanged.
    const QList<Case> cases{{100, 10, 5, 10, 20, 0, 124.74}, {100, 10, 5, 10, 20, 1, 94.5},
                            {90, 0, 5, 10, 20, 0, 124.74},   {90, 0, 5, 10, 20, 1, 94.5},
                            {0, 10, 5, 10, 20, 0, 0},        {33.33, 0, 0, 0, 0, 0, 33.33}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(
            TFAppDM::CostPrice(c.price, c.discount, c.transport, c.customs, c.tax, c.color), c.cost)
            << c.price << " " << c.color;
}

TEST_F(OrderContentRequestTest, NonNumericTextIsRefusedByTheEditorAndTheValueKept)
{
    const int order = MakeOrder(1, u"2024-07-01"_s, u"UAH"_s);
    MakeLine(order, itemRed, 0, 2, 2, 50);
    OpenOrderWindow(order);
    window->SetGridEditing(true);
    auto* grid = window->GridDealership;
    for (const QString& field :
         {u"PRICEORIGINAL"_s, u"QUANTITY"_s, u"SALEDISCOUNT"_s, u"TRANSPORTDUTIES"_s}) {
        // Row 0 is the order's single line; the grid model's columns follow the data set's field
        // indexes.
        const QModelIndex cell =
            grid->model()->index(0, window->OrderContentRequest->fieldIndex(field));
        const double before = window->OrderContentRequest->value(field).toDouble();
        // The delegate is driven by hand, without opening an editor in the view. The viewport is
        // the parent, but the pointer deletes the editor at the end of each pass, which also
        // detaches it from the parent.
        std::unique_ptr<QWidget> editor(
            grid->itemDelegate()->createEditor(grid->viewport(), QStyleOptionViewItem(), cell));
        auto* spin = qobject_cast<QDoubleSpinBox*>(editor.get());
        ASSERT_NE(spin, nullptr) << field.toStdString();
        grid->itemDelegate()->setEditorData(spin, cell);
        // With the whole text selected, any accepted letter would replace the value, so a lapse
        // would show.
        spin->selectAll();
        QTest::keyClicks(spin, u"abc"_s);
        grid->itemDelegate()->setModelData(spin, grid->model(), cell);
        EXPECT_DOUBLE_EQ(window->OrderContentRequest->value(field).toDouble(), before)
            << field.toStdString();
    }
    // Writing back through the delegate may have put the row into edit, so it is cancelled before
    // the window is closed.
    if (window->OrderContentRequest->isEditing())
        window->OrderContentRequest->cancel();
}

// The transport total spread as a percentage of the order total over the lines, with the
// quantity the line's amount uses; lines without quantity or price keep theirs.
TEST_F(OrderContentRequestTest, TransportChargeIsSpreadOverTheLines)
{
    struct LineCase
    {
        // Duties is the percentage stored before the command runs, and expected the one after it.
        double quantity, actual, price, duties, expected;
    };
    struct Case
    {
        const char* name;
        QList<LineCase> lines;
        double total;
        QStringList messages;
    };
    // In the first case the order total is 2 * 50 + 1 * 100 = 200, so 30 is 15 percent; the third
    // line has actual quantity 0 and keeps 7. In the second, 5 * 20 = 100 makes 10 percent, where
    // the ordered quantity 10 would have given 5. A total of 0 leaves nothing to divide by.
    const QList<Case> cases{
        {"two lines get the rate",
         {{2, 2, 50, 0, 15}, {1, 1, 100, 0, 15}, {3, 0, 30, 7, 7}},
         30,
         {u"Транспортный сбор не изменен в строках без количества или цены: 1"_s}},
        {"the actual quantity counts", {{10, 5, 20, 0, 10}}, 10, {}},
        {"an order total of 0 changes nothing",
         {{1, 1, 0, 7, 7}},
         30,
         {u"Сумма заказа равна нулю: транспортный сбор распределить не на что!"_s}}};
    for (const Case& c : cases) {
        const int order = MakeOrder(1, u"2024-07-01"_s, u"UAH"_s);
        QList<int> keys;
        for (const LineCase& l : c.lines) {
            keys << MakeLine(order, itemRed, 1, l.quantity, l.actual, l.price);
            // The old percentage is written before the window opens, so that the window loads it
            // with the lines.
            Exec(
                {u"update OrderContentRequest set TransportDuties=%1 where IDKey=%2"_s.arg(l.duties)
                     .arg(keys.last())});
        }
        OpenOrderWindow(order);
        vorta::ui::Script script;
        FillTransport(script, c.total);
        // Serves the message of the first and third cases; the second shows none and leaves the
        // answer unused.
        script.answer(vorta::ui::Button::Ok);
        RunCommand(window->SetTransportDuties);
        EXPECT_EQ(script.texts(), c.messages) << c.name;
        EXPECT_FALSE(window->GridEditing()) << c.name;
        for (int i = 0; i < keys.size(); ++i)
            EXPECT_DOUBLE_EQ(
                Scalar(u"select TransportDuties from OrderContentRequest where IDKey=%1"_s.arg(
                           keys[i]))
                    .toDouble(),
                c.lines[i].expected)
                << c.name << " line " << i;
    }
}

// A receipt made from the order links back to its lines, which then show what was received;
// a second receipt has nothing left to take; the receipts of the order open through the
// dispatcher.
TEST_F(OrderContentRequestTest, ReceiptFromTheOrderAndTheReceiptsOpenedFromIt)
{
    // The system currency is used so that the receipt needs no exchange rate, whose absence would
    // make the server refuse it.
    const QString currency = SystemCurrency();
    const int order = MakeOrder(1, u"2024-07-01"_s, currency);
    const int red = MakeLine(order, itemRed, 0, 2, 2, 10);
    const int blue = MakeLine(order, itemBlue, 1, 3, 3, 20);
    OpenOrderWindow(order);
    vorta::ui::Script script;
    FillInvoice(script);
    // Yes to the question after creation makes the window ask for the new receipt, which lands in
    // the opened list.
    script.answer(vorta::ui::Button::Yes);
    RunCommand(window->CreateInvoice);
    EXPECT_EQ(script.texts(), QStringList{kOpen});
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].Kind, 1);
    const int receipt = Scalar(u"select IDKey from Invoice01"_s).toInt();
    EXPECT_EQ(opened[0].Key, receipt);
    EXPECT_EQ(opened[0].TitleSuffix, u" [Склад]"_s);
    // Each receipt row must carry the key of the order line it came from, as that link is what the
    // received quantity is counted by.
    EXPECT_EQ(Select(u"select IDOrderContentRequest || ':' || Quantity from Dealership01 order "
                     u"by IDOrderContentRequest"_s),
              (QVariantList{u"%1:2.00"_s.arg(red), u"%1:3.00"_s.arg(blue)}));
    // The lines show what was received after the refresh.
    ASSERT_TRUE(window->OrderContentRequest->locate(u"IDKEY"_s, blue));
    EXPECT_DOUBLE_EQ(window->OrderContentRequest->value(u"QUANTITYDEPOT"_s).toDouble(), 3.0);

    // Clearing drops the earlier texts, so the next comparison sees just the messages of the
    // second attempt.
    script.clear();
    FillInvoice(script);
    script.answer(vorta::ui::Button::Ok);
    RunCommand(window->CreateInvoice);
    EXPECT_EQ(script.texts(), QStringList{kNotCreated});
    // The refused attempt must not leave an empty receipt header behind.
    EXPECT_EQ(Scalar(u"select count(*) from Invoice01"_s).toInt(), 1);

    // A further line gives the order something left to receive. It is written past the window, so
    // the activation hook is called by hand before the next command.
    MakeLine(order, itemRed, 0, 4, 4, 10);
    window->ActivateHook();
    script.clear();
    FillInvoice(script);
    // No declines to open the receipt but does not undo it, so the count still rises to 2.
    script.answer(vorta::ui::Button::No);
    RunCommand(window->CreateInvoice);
    EXPECT_EQ(Scalar(u"select count(*) from Invoice01"_s).toInt(), 2);
    // The list still holds the first receipt opened after creation; emptied, it shows what this
    // command alone opens.
    opened.clear();
    RunCommand(window->OpenInvoice);
    ASSERT_EQ(opened.size(), 2);
    for (const TModuleParams& p : std::as_const(opened)) {
        EXPECT_EQ(p.Kind, 1);
        // Receipts opened from the order name supplier, depot and currency, unlike the one opened
        // right after creation, which names just the depot.
        EXPECT_EQ(p.TitleSuffix, u" [Альфа->Склад] Валюта "_s + currency);
    }
    EXPECT_NE(opened[0].Key, opened[1].Key);
}

TEST_F(OrderContentRequestTest, ReceiptsTheServerRefusesShowItsMessageAndLeaveNothing)
{
    const QString currency = SystemCurrency();
    const int factorItem = MakeItem(1, currency, 10, 0, 0, 5);
    struct Case
    {
        const char* name;
        QString currency;
        int item;
    };
    // Each case has one reason to fail: the first has a usual item but no rate for RUR, the second
    // uses the system currency but a quantity of 3 where the factor is 5.
    const QList<Case> cases{{"no rate into the system currency", u"RUR"_s, itemRed},
                            {"not a multiple of the factor", currency, factorItem}};
    for (const Case& c : cases) {
        // Counted afresh in each case and compared at the end, so that stock rows left by a
        // half-made receipt would be noticed.
        const int stock = Scalar(u"select count(*) from Remainder"_s).toInt();
        const int order = MakeOrder(1, u"2024-07-01"_s, c.currency);
        MakeLine(order, c.item, 1, 3, 3, 10);
        OpenOrderWindow(order);
        vorta::ui::Script script;
        FillInvoice(script);
        script.answer(vorta::ui::Button::Ok);
        RunCommand(window->CreateInvoice);
        ASSERT_EQ(script.messages().size(), 1) << c.name;
        EXPECT_EQ(script.messages()[0].icon, vorta::ui::Icon::Error) << c.name;
        EXPECT_TRUE(script.texts()[0].startsWith(u"Ошибка! Сообщение сервера:\r"_s)) << c.name;
        EXPECT_TRUE(opened.isEmpty()) << c.name;
        EXPECT_EQ(Scalar(u"select count(*) from Invoice01"_s).toInt(), 0) << c.name;
        EXPECT_EQ(Scalar(u"select count(*) from Remainder"_s).toInt(), stock) << c.name;
    }
}

TEST_F(OrderContentRequestTest, MissingOrderIsNotOpened)
{
    TModuleParams params;
    params.Kind = 6;
    params.Key = 999999;
    // The window is constructed directly, since the refusal has to come out of the constructor as
    // an exception.
    EXPECT_THROW(TFormOrderContentRequest(nullptr, params), std::runtime_error);
}

// In the record dialog letters are refused where they are typed; a number is taken.
TEST_F(OrderContentRequestTest, RecordDialogNumbersRefuseLettersAndKeepTheValue)
{
    const int order = MakeOrder(1, u"2024-07-01"_s, u"UAH"_s);
    MakeLine(order, itemRed, 0, 2, 2, 50);
    OpenOrderWindow(order);
    vorta::ui::Script script;
    script.onDialog(
        u"AppManagerDlg"_s,
        [](QDialog& d) {
            auto& dlg = static_cast<TAppManagerDlg&>(d);
            for (const char16_t* field : {u"PRICEORIGINAL", u"QUANTITY", u"TaxDuties"}) {
                auto* edit = qobject_cast<QLineEdit*>(dlg.Editor(QString::fromUtf16(field)));
                // A fatal assertion inside the lambda leaves just the lambda, so the dialog would
                // stay unsaved and the test itself would go on.
                ASSERT_NE(edit, nullptr);
                const QString before = edit->text();
                QTest::keyClicks(edit, u"abc"_s);
                EXPECT_EQ(edit->text(), before) << QString::fromUtf16(field).toStdString();
            }
            auto* price = qobject_cast<QLineEdit*>(dlg.Editor(u"PRICEORIGINAL"_s));
            price->clear();
            // The comma is taken as the decimal separator and the letter after it is dropped, so
            // the text ends as a valid number.
            QTest::keyClicks(price, u"40,5x"_s);
            EXPECT_EQ(price->text(), u"40,5"_s);
            dlg.SaveBtn->click();
        },
        1);
    RunCommand(window->EditDealership);
    EXPECT_TRUE(script.problems().isEmpty()) << script.problems().join(u'|').toStdString();
    // The cost follows the typed price; this line has no charges, so both are 40.50.
    EXPECT_EQ(Line(order, u"PriceOriginal || '/' || PriceCost"_s), u"40.50/40.50"_s);
}

// A line the server refuses in the grid: its message, the write rolled back, the row still in
// edit with what was typed.
TEST_F(OrderContentRequestTest, RefusedGridPostKeepsTheTypedValues)
{
    const int order = MakeOrder(1, u"2024-07-01"_s, u"UAH"_s);
    MakeLine(order, itemRed, 0, 2, 2, 50);
    Exec({u"create exception Test_Line_Edit 'Правка запрещена'"_s});
    // The trigger reacts to one particular text, so just the edit made below is refused.
    Exec({u"create trigger Test_Line_Edit for OrderContentRequest before update as begin if "
          u"(new.IDText = 'нельзя') then exception Test_Line_Edit; end"_s});
    OpenOrderWindow(order);
    window->SetGridEditing(true);
    window->OrderContentRequest->edit();
    window->OrderContentRequest->setValue(u"IDTEXT"_s, u"нельзя"_s);
    vorta::ui::Script script;
    script.answer(vorta::ui::Button::Ok);
    RunCommand(window->Save);
    // The trigger is removed before the fatal assertion below, which could otherwise leave it in
    // place for later tests.
    Exec({u"drop trigger Test_Line_Edit"_s});
    Exec({u"drop exception Test_Line_Edit"_s});
    ASSERT_EQ(script.texts().size(), 1);
    EXPECT_TRUE(script.texts()[0].startsWith(u"Ошибка! Сообщение сервера:\r"_s));
    EXPECT_TRUE(script.texts()[0].contains(u"Правка запрещена"_s));
    EXPECT_TRUE(window->OrderContentRequest->isEditing());
    EXPECT_EQ(window->OrderContentRequest->value(u"IDTEXT"_s).toString(), u"нельзя"_s);
    // A write transaction left active would keep its locks and catch the next command's changes.
    EXPECT_FALSE(appDM->TrWrite->isActive());
    // coalesce turns a NULL text into an empty one, so either stored form counts as unchanged.
    EXPECT_TRUE(Line(order, u"coalesce(IDText, '')"_s).isEmpty());
    // The row is still in edit with the refused text, so it is abandoned before the test ends.
    RunCommand(window->Cancel);
}

// A double click on a catalogue item makes a line of it; one on a line finds its item.
TEST_F(OrderContentRequestTest, DoubleClicksLinkTheCatalogueAndTheLines)
{
    const int order = MakeOrder(1, u"2024-07-01"_s, u"UAH"_s);
    OpenOrderWindow(order);
    SelectItem(1, itemBlue);
    window->SetGridEditing(true);
    vorta::grid::DBGrid* items = window->CatalogFrame1->GridOfMode(0);
    // The signal is emitted directly, with the row that SelectItem made current, so no mouse
    // position has to be worked out.
    emit items->doubleClicked(items->model()->index(items->currentIndex().row(), 0));
    ASSERT_TRUE(window->OrderContentRequest->isEditing());
    RunCommand(window->Save);
    EXPECT_EQ(Line(order, u"IDCommodityDetails"_s).toInt(), itemBlue);

    // The catalogue is first moved to the other item; otherwise it would already stand on the blue
    // one and the check below would prove nothing.
    ASSERT_TRUE(window->CatalogFrame1->CurrentDetails()->locate(u"IDKEY"_s, itemRed));
    emit window->GridDealership->doubleClicked(window->GridDealership->model()->index(0, 0));
    // Lets any work queued by the double click finish before the catalogue's position is read.
    QApplication::processEvents();
    EXPECT_EQ(window->CatalogFrame1->CurrentDetails()->value(u"IDKEY"_s).toInt(), itemBlue);
}
