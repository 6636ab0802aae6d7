/*
 * Drives the four kinds of dealership document window the way a user would and checks the outcome.
 * A test usually creates a document and its lines in the database through the fixture, opens the
 * window for that document by kind and key, changes values in the window's dataset and runs the
 * window's actions. The outcome is then read back with SQL, so it is the stored row that counts
 * and not just what the window shows. Message boxes and dialogs are answered by a script, which
 * has to be prepared before the action that opens them runs.
 */
#include "client/catalog/UCatalogFrame.h"
#include "client/data/UFAppDM.h"
#include "client/shell/UAppManagerDlg.h"
#include "client/shell/UMasterForm.h"
#include "client/shell/USetTransportDlg.h"
#include "client/warehouse/UFormDealerShip01.h"
#include "client/warehouse/UFormDealerShip02.h"
#include "client/warehouse/UFormDealerShip03.h"
#include "client/warehouse/UFormDealerShip04.h"
#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"
#include "platform/grid/DBGrid.h"
#include "platform/settings/IniFile.h"
#include "platform/settings/PropStorage.h"
#include "platform/ui/Script.h"
#include "tests/client/dealership/DealerShipFixture.h"

#include <QAbstractItemDelegate>
#include <QAction>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
using vorta::test::DealerShipFixture;

namespace {

// Whether the grid draws the current line's cell of the column in red.
bool RedCell(TFormDealerShip& window, const QString& field)
{
    // The cell is looked at without selection or focus, so that neither can influence the colour.
    // The row comes from the dataset's current record, so the caller has to locate the line first.
    vorta::grid::DBGrid* grid = window.GridDealership;
    grid->clearSelection();
    grid->clearFocus();
    const int column = grid->columnByField(field);
    const QModelIndex i =
        grid->model()->index(window.Dealership->currentRow(), grid->sectionOfColumn(column));
    // The colour is whatever the grid's own hook puts into the parameters; nothing is painted.
    // Without a hook the parameters keep their defaults.
    vorta::grid::CellParams p;
    if (grid->cellParamsHook())
        grid->cellParamsHook()(i, grid->column(column), p);
    return p.foreground == QColor(Qt::red);
}

} // namespace

class DealerShipTest : public DealerShipFixture
{
protected:
    // Table and columns go into the statement as they are, so the columns may be an SQL
    // expression. Joining several columns with || lets one string comparison check them together.
    // Only the key is filled in by arg.
    QString Line(const QString& table, const QString& columns, int key)
    {
        return Scalar(u"select "_s + columns + u" from "_s + table + u" where IDKey=%1"_s.arg(key))
            .toString();
    }
};

TEST_F(DealerShipTest, ReceiptLineFromTheCatalogueTakesThePurchasePrice)
{
    const int receipt = MakeReceipt();
    auto window = Open(1, receipt);
    ASSERT_TRUE(SelectItem(*window, itemA));
    // With grid editing on, the new line stays open in the dataset, where the checks below read it
    // before it is saved. With it off, editing goes through the record dialog, as in
    // BadNumbersAreRefusedByTheEditors.
    window->SetGridEditing(true);
    Run(window->NewDealership);
    vorta::db::DataSet* line = window->Dealership;
    ASSERT_TRUE(line->isEditing());
    // The expected price of 100 with its discount of 10 gives 90, and that is both the purchase
    // price and the planned price of the new line. The sale discount starts at 0.
    EXPECT_EQ(line->value(u"PRICEORIGINAL"_s).toDouble(), 90);
    EXPECT_EQ(line->value(u"PRICEEXPECT"_s).toDouble(), 100);
    EXPECT_EQ(line->value(u"DISCOUNTEXPECT"_s).toDouble(), 10);
    EXPECT_EQ(line->value(u"PricePlane"_s).toDouble(), 90);
    EXPECT_EQ(line->value(u"SALEDISCOUNT"_s).toDouble(), 0);
    EXPECT_EQ(line->value(u"TEXTCOMMODITYDETAILS"_s).toString(), u"Рулон А"_s);
    Run(window->Save);
    // The saved line is found as the one with the highest key, so no other line may be inserted
    // between Save and this query.
    const int key = Scalar(u"select max(IDKey) from Dealership01"_s).toInt();
    // Red goods carry transport, customs and VAT: 90 * 1.05 * 1.1 * 1.2; the stock is booked
    // at that cost in the system currency (0.5 USD for a hryvnia on the document date).
    EXPECT_EQ(Line(u"Dealership01"_s, u"PriceCost || '/' || PriceOwner || '/' || Quantity"_s, key),
              u"124.74/62.37/1.00"_s);
    // Saving the line also has to put its one unit into stock; the total is taken over the item's
    // Remainder rows, however many there are.
    EXPECT_EQ(
        Scalar(u"select sum(Quantity) from Remainder where IDCommodityDetails=%1"_s.arg(itemA))
            .toDouble(),
        1);
    // Work queued by Save runs first, so that the line is located in the dataset as it is after
    // that work.
    QApplication::processEvents();
    ASSERT_TRUE(window->Dealership->locate(u"IDKEY"_s, key));
    // At 90 the purchase price equals the planned price and the cell is not red; at 91 it is above
    // it and the cell turns red before anything is saved. The cancel drops the 91, so the copy
    // made next starts from the stored values.
    EXPECT_FALSE(RedCell(*window, u"TEXTCOMMODITYDETAILS"_s));
    window->Dealership->edit();
    window->Dealership->setValue(u"PRICEORIGINAL"_s, 91.0);
    EXPECT_TRUE(RedCell(*window, u"TEXTCOMMODITYDETAILS"_s));
    window->Dealership->cancel();

    // A copy of the line is a line of its own with the same values, booked at once.
    Run(window->MakeCopyRecord);
    // "2/1" means two different keys but a single distinct combination of cost, owner price and
    // quantity, so the copy has its own key and repeats the amounts.
    EXPECT_EQ(
        Scalar(u"select count(distinct IDKey) || '/' || count(distinct PriceCost || "
               u"PriceOwner || Quantity) from Dealership01 where IDInvoice01=%1"_s.arg(receipt))
            .toString(),
        u"2/1"_s);
    // The stock has grown from 1 to 2 without the Save action being run for the copy.
    EXPECT_EQ(
        Scalar(u"select sum(Quantity) from Remainder where IDCommodityDetails=%1"_s.arg(itemA))
            .toDouble(),
        2);
    EXPECT_EQ(window->Dealership->recordCount(), 2);
}

TEST_F(DealerShipTest, CostPriceAndTransportWalk)
{
    struct Case
    {
        int color;
        QString cost;
    };
    // Purchase price 100 with 10 transport, 10 customs and 20 tax: colour 0 takes them one on top
    // of the other, 100 * 1.1 * 1.1 * 1.2 = 145.20, while colour 1 takes transport only, 100 * 1.1
    // = 110.00.
    const Case cases[] = {{0, u"145.20"_s}, {1, u"110.00"_s}};
    const int receipt = MakeReceipt();
    const int line = ReceiptLine(receipt, itemB, 1, 100);
    auto window = Open(1, receipt);
    window->SetGridEditing(true);
    for (const Case& c : cases) {
        // The line is located again on each pass, so the edit does not depend on where the
        // previous Save left the current record.
        ASSERT_TRUE(window->Dealership->locate(u"IDKEY"_s, line));
        window->Dealership->edit();
        window->Dealership->setValue(u"IDCOLOR"_s, c.color);
        window->Dealership->setValue(u"SALEDISCOUNT"_s, 0);
        window->Dealership->setValue(u"TRANSPORTDUTIES"_s, 10);
        window->Dealership->setValue(u"CUSTOMERDUTIES"_s, 10);
        window->Dealership->setValue(u"TAXDUTIES"_s, 20);
        Run(window->Save);
        EXPECT_EQ(Line(u"Dealership01"_s, u"PriceCost"_s, line), c.cost) << c.color;
    }

    // 200 of goods, 30 of transport: 15 per cent on every line; a line of quantity 0 keeps its
    // percentage and is counted apart.
    Exec({u"delete from Dealership01"_s});
    const int a = ReceiptLine(receipt, itemA, 2, 50);
    const int b = ReceiptLine(receipt, itemB, 1, 100);
    const int zero = ReceiptLine(receipt, itemB, 0, 70);
    Exec({u"update Dealership01 set TransportDuties=3 where IDKey=%1"_s.arg(zero)});
    // The rows were changed by SQL behind the window's back, so the document is opened anew to
    // show them.
    window = Open(1, receipt);
    window->SetGridEditing(false);
    vorta::ui::Script script;
    // The amount dialog is filled in and confirmed from this handler while the action is still
    // running. The Ok registered after it is for the summary message that follows.
    script.onDialog(u"SetTransportDlg"_s, [](QDialog& d) {
        auto& dlg = static_cast<TSetTransportDlg&>(d);
        dlg.AmountEdit->setValue(30);
        dlg.SaveBtn->click();
    });
    script.answer(vorta::ui::Button::Ok);
    Run(static_cast<TFormDealerShip01&>(*window).SetTransportDuties);
    EXPECT_TRUE(script.problems().isEmpty()) << script.problems().join(u'|').toStdString();
    // The two lines with goods count as changed and the line of quantity 0 as unchanged; none
    // failed to save.
    EXPECT_EQ(script.texts(),
              QStringList{u"Транспортные расходы распределены по строкам документа.\r"
                          u"Изменено строк: 2\r"
                          u"Без изменений (количество или цена закупки равны 0): 1\r"
                          u"Не удалось сохранить: 0"_s});
    EXPECT_EQ(Line(u"Dealership01"_s, u"TransportDuties"_s, a), u"15.00"_s);
    EXPECT_EQ(Line(u"Dealership01"_s, u"TransportDuties"_s, b), u"15.00"_s);
    EXPECT_EQ(Line(u"Dealership01"_s, u"TransportDuties"_s, zero), u"3.00"_s);
    // The cost price follows the new percentage (blue goods: transport only).
    EXPECT_EQ(Line(u"Dealership01"_s, u"PriceCost"_s, b), u"115.00"_s);
    // The command must leave the editing mode as it found it and must not keep the lock
    // transaction open.
    EXPECT_FALSE(window->GridEditing());
    EXPECT_FALSE(window->LockTrans->isActive());
}

TEST_F(DealerShipTest, TransportOverAnEmptyReceiptChangesNothing)
{
    const int receipt = MakeReceipt();
    auto window = Open(1, receipt);
    vorta::ui::Script script;
    script.answer(vorta::ui::Button::Ok);
    auto& receiptWindow = static_cast<TFormDealerShip01&>(*window);
    // SpreadTransport is called directly, without the amount dialog, and reports a refusal by
    // returning an empty optional.
    EXPECT_FALSE(receiptWindow.SpreadTransport(30).has_value());
    const int line = ReceiptLine(receipt, itemB, 1, 100);
    EXPECT_FALSE(receiptWindow.SpreadTransport(0).has_value());
    // Each refusal has its own message: 30 over a document without lines meets a total of zero,
    // and an amount of 0 is refused for itself. The line added in between keeps its 0.00.
    EXPECT_EQ(script.texts(),
              (QStringList{u"Сумма документа в валюте документа равна нулю: транспортные расходы "
                           u"распределить нельзя!"_s,
                           u"Сумма транспортных расходов должна быть больше нуля!"_s}));
    EXPECT_EQ(Line(u"Dealership01"_s, u"TransportDuties"_s, line), u"0.00"_s);
}

TEST_F(DealerShipTest, SalePriceFollowsTheDiscount)
{
    struct Case
    {
        double discount;
        double typed;
        QString saved;
    };
    // A positive discount decides the price: 200 less 5 per cent is 190, and the typed 150 is
    // dropped. With a discount of 0 or below, the typed price is stored as it is.
    const Case cases[] = {{5, 150, u"190.00"_s}, {0, 150, u"150.00"_s}, {-3, 170, u"170.00"_s}};
    const int receipt = MakeReceipt();
    // Ten units are received first, so the sale of one is covered by stock.
    ReceiptLine(receipt, itemA, 10, 20);
    const int sale = MakeSale();
    const int line = SaleLine(sale, itemA, 1, 200);
    auto window = Open(4, sale);
    window->SetGridEditing(true);
    for (const Case& c : cases) {
        ASSERT_TRUE(window->Dealership->locate(u"IDKEY"_s, line));
        window->Dealership->edit();
        window->Dealership->setValue(u"PRICEPLANE"_s, 200);
        window->Dealership->setValue(u"DISCOUNT"_s, c.discount);
        // The typed price is set last, after the planned price and the discount, so it is the
        // value Save finds in the line.
        window->Dealership->setValue(u"PRICESALE"_s, c.typed);
        Run(window->Save);
        EXPECT_EQ(Line(u"Dealership04"_s, u"PriceSale"_s, line), c.saved) << c.discount;
        QApplication::processEvents();
    }
}

TEST_F(DealerShipTest, DocumentWideSaleCommands)
{
    const int receipt = MakeReceipt();
    ReceiptLine(receipt, itemA, 10, 20, 0);
    ReceiptLine(receipt, itemB, 10, 20, 0);
    const int sale = MakeSale();
    SaleLine(sale, itemA, 1, 200, 0);
    SaleLine(sale, itemB, 1, 200, 1);
    // The lines become one string of colour:reserve pairs in key order, so the first pair belongs
    // to item A and the second to item B.
    const QString colors = u"select list(IDColorSale || ':' || BackLog) from (select * from "
                           u"Dealership04 where IDInvoice04=%1 order by IDKey)"_s.arg(sale);
    auto window = Open(4, sale);
    auto& saleWindow = static_cast<TFormDealerShip04&>(*window);
    vorta::ui::Script script;
    script.answer(vorta::ui::Button::Yes);
    // AllToLeft swaps the two sale colours over the whole document: the lines start as 0 and 1 and
    // become 1 and 0. Answering No leaves them alone, and the next Yes swaps them back.
    Run(saleWindow.AllToLeft);
    EXPECT_EQ(Scalar(colors).toString(), u"1:0,0:0"_s);
    script.answer(vorta::ui::Button::No);
    Run(saleWindow.AllToLeft);
    EXPECT_EQ(Scalar(colors).toString(), u"1:0,0:0"_s);
    script.answer(vorta::ui::Button::Yes);
    Run(saleWindow.AllToLeft);
    EXPECT_EQ(Scalar(colors).toString(), u"0:0,1:0"_s);
    // Nothing reserved: nothing changes.
    script.answer(vorta::ui::Button::Yes);
    Run(saleWindow.AllBackLog);
    EXPECT_EQ(Scalar(colors).toString(), u"0:0,1:0"_s);
    // Both lines are put in reserve by SQL, so that AllBackLog now has something to clear. It
    // resets BackLog to 0 and keeps the colours.
    Exec({u"update Dealership04 set BackLog=1 where IDInvoice04=%1"_s.arg(sale)});
    script.answer(vorta::ui::Button::Yes);
    Run(saleWindow.AllBackLog);
    EXPECT_EQ(Scalar(colors).toString(), u"0:0,1:0"_s);
    // The question comes up on each of the five runs, including the one answered No and the one
    // with nothing in reserve.
    EXPECT_EQ(script.texts(), (QStringList{u"Инвертировать тип поставки для документа?"_s,
                                           u"Инвертировать тип поставки для документа?"_s,
                                           u"Инвертировать тип поставки для документа?"_s,
                                           u"Перевести документ из резерва в продажу?"_s,
                                           u"Перевести документ из резерва в продажу?"_s}));
    // The window shows what the statements did.
    ASSERT_TRUE(window->Dealership->locate(u"IDCOMMODITYDETAILS"_s, itemB));
    EXPECT_EQ(window->Dealership->value(u"IDCOLORSALE"_s).toInt(), 1);
}

TEST_F(DealerShipTest, BadNumbersAreRefusedByTheEditors)
{
    const int receipt = MakeReceipt();
    const int line = ReceiptLine(receipt, itemB, 3, 100);
    auto window = Open(1, receipt);
    window->SetGridEditing(true);
    ASSERT_TRUE(window->Dealership->locate(u"IDKEY"_s, line));
    vorta::grid::DBGrid* grid = window->GridDealership;
    // The delegate is driven by hand through the steps of a cell edit: create the editor, load the
    // value, type, write back. The write-back may end in any value that is not negative.
    for (const QString& field : {u"QUANTITY"_s, u"PRICEORIGINAL"_s}) {
        for (const QString& typed : {u"abc"_s, u"-5"_s}) {
            const QModelIndex i =
                grid->model()->index(window->Dealership->currentRow(),
                                     grid->sectionOfColumn(grid->columnByField(field)));
            QStyleOptionViewItem option;
            QWidget* editor = grid->itemDelegate()->createEditor(grid->viewport(), option, i);
            ASSERT_NE(editor, nullptr) << field.toStdString();
            grid->itemDelegate()->setEditorData(editor, i);
            auto* spin = qobject_cast<QDoubleSpinBox*>(editor);
            ASSERT_NE(spin, nullptr) << field.toStdString();
            // Selecting the loaded value makes the typed text replace it instead of being added to
            // it.
            spin->selectAll();
            QTest::keyClicks(spin, typed);
            grid->itemDelegate()->setModelData(editor, grid->model(), i);
            delete editor;
            EXPECT_GE(window->Dealership->value(field).toDouble(), 0)
                << field.toStdString() << " " << typed.toStdString();
        }
    }
    // Writing back may have left the line in edit. Cancelling drops those values, and the stored
    // line must still read 3.00/100.00.
    if (window->Dealership->isEditing())
        window->Dealership->cancel();
    EXPECT_EQ(Line(u"Dealership01"_s, u"Quantity || '/' || PriceOriginal"_s, line),
              u"3.00/100.00"_s);

    // The record dialog's number editors take digits only; a negative value set otherwise is
    // refused before it reaches the server, and the line keeps it for correction.
    window->SetGridEditing(false);
    vorta::ui::Script script;
    QStringList accepted;
    script.onDialog(u"AppManagerDlg"_s, [&accepted](QDialog& d) {
        for (const QString& name :
             {u"EditQUANTITY"_s, u"EditPRICEORIGINAL"_s, u"EditTransportDuties"_s}) {
            // An editor that is not found is passed over here, but the comparison below then fails
            // because its entry is absent from the list.
            auto* e = d.findChild<QLineEdit*>(name);
            if (!e)
                continue;
            e->clear();
            QTest::keyClicks(e, u"-1x2"_s);
            accepted << name + u'=' + e->text();
        }
        static_cast<TAppManagerDlg&>(d).CancelBtn->click();
    });
    Run(window->EditDealership);
    // From "-1x2" quantity and price keep 12, while the transport percentage keeps its minus and
    // gives -12.
    EXPECT_EQ(accepted, (QStringList{u"EditQUANTITY=12"_s, u"EditPRICEORIGINAL=12"_s,
                                     u"EditTransportDuties=-12"_s}));
    window->SetGridEditing(true);
    script.answer(vorta::ui::Button::Ok);
    window->Dealership->edit();
    // Setting the value in the dataset goes round the editors, so it is Save that has to refuse
    // the -2.
    window->Dealership->setValue(u"QUANTITY"_s, -2);
    Run(window->Save);
    // If no message was shown, value(0) gives an empty string and the comparison fails without
    // reading past the list.
    EXPECT_EQ(script.texts().value(0), u"Значение \"Количество\" не может быть отрицательным!"_s);
    EXPECT_TRUE(window->Dealership->isEditing());
    EXPECT_EQ(window->Dealership->value(u"QUANTITY"_s).toDouble(), -2);
    window->Dealership->cancel();
}

TEST_F(DealerShipTest, MissingDocumentIsNotOpened)
{
    // The key must belong to no document of any of the four kinds; opening it throws instead of
    // giving an empty window.
    for (int kind = 1; kind <= 4; ++kind)
        EXPECT_THROW(Open(kind, 999999), std::runtime_error) << kind;
}

// The main window's dispatcher makes each kind's window for its document, titled with the kind's
// prefix, and the window keeps its section of the user's settings.
TEST_F(DealerShipTest, DispatcherMakesEachKindAndTheWindowKeepsItsSettings)
{
    // The kinds are registered before DocumentKinds() is consulted below. The arrays of keys,
    // classes and prefixes follow the same order, so kind k is found at index k - 1.
    TMasterForm::RegisterDocument<TFormDealerShip01>(1);
    TMasterForm::RegisterDocument<TFormDealerShip02>(2);
    TMasterForm::RegisterDocument<TFormDealerShip03>(3);
    TMasterForm::RegisterDocument<TFormDealerShip04>(4);
    const int keys[] = {MakeReceipt(), MakeWriteOff(), MakeMovement(), MakeSale()};
    const char* classes[] = {"TFormDealerShip01", "TFormDealerShip02", "TFormDealerShip03",
                             "TFormDealerShip04"};
    const QStringList prefixes{u"Накл. прихода № "_s, u"Акт списания  № "_s, u"Накл. движ.  № "_s,
                               u"Накл. продажи  № "_s};
    for (int kind = 1; kind <= 4; ++kind) {
        TModuleParams params;
        params.Kind = kind;
        params.Key = keys[kind - 1];
        params.Number = u"7"_s;
        params.Date = QDate(2024, 3, 1).startOfDay();
        // The window is made without a parent, so the unique_ptr is what destroys it at the end of
        // the pass.
        std::unique_ptr<TSlaveForm> window(
            TMasterForm::DocumentKinds()[kind].Create(nullptr, params, TModuleContext::Current()));
        ASSERT_TRUE(window);
        EXPECT_STREQ(window->metaObject()->className(), classes[kind - 1]);
        EXPECT_TRUE(
            TMasterForm::DocumentCaption(params).startsWith(prefixes[kind - 1] + u"7 от "_s));
    }

    // The settings file is declared before the window and therefore outlives it, since the
    // window's storage works on this object through a pointer.
    vorta::settings::IniFile file;
    file.setText(u"[Содержание документа продажа]\nToolButton7.Down=1\nSave.ShortCut=F2\n"_s);
    auto window = Open(4, keys[3]);
    window->SlavePropStorage->setIniFile(&file);
    window->RestoreSlaveSettings();
    // ToolButton7.Down=1 in the section turns grid editing on. Switching it off and saving must
    // write 0 to the same key, which shows that the setting travels both ways.
    EXPECT_TRUE(window->GridEditing());
    EXPECT_EQ(window->Save->shortcut(), QKeySequence(Qt::Key_F2));
    window->SetGridEditing(false);
    window->SaveSlaveSettings();
    EXPECT_EQ(file.value(u"Содержание документа продажа"_s, u"ToolButton7.Down"_s), u"0"_s);
}
