#include "client/catalog/UCatalogFrame.h"
#include "client/data/UFAppDM.h"
#include "client/shell/UAppManagerDlg.h"
#include "client/warehouse/UFormDealerShip.h"
#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Script.h"
#include "tests/client/dealership/DealerShipFixture.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;
using vorta::test::DealerShipFixture;

namespace {

const QString kServer = u"Ошибка! Сообщение сервера:\r"_s;
const QString kNoStock = u"Недостаточно товара на складе: остаток не может стать отрицательным!"_s;
const QString kStockBusy = u"Остаток товара изменен другим пользователем. Повторите операцию."_s;

} // namespace

class DealerShipStockTest : public DealerShipFixture
{
protected:
    static double Stock(int depot)
    {
        return Scalar(u"select coalesce(sum(Quantity), 0) from Remainder where "
                      u"IDCommodityDetails=%1 and IDDepot=%2"_s.arg(itemA)
                          .arg(depot))
            .toDouble();
    }
    // The catalogue's stock rows of the window as "quantity/cost" texts.
    static QStringList Offered(TFormDealerShip& window)
    {
        QStringList rows;
        vorta::db::DataSet* stock = window.CatalogFrame1->CurrentDetails();
        if (!stock->isOpen())
            return rows;
        for (int r = 0; r < stock->recordCount(); ++r) {
            stock->setCurrentRow(r);
            rows << QString::number(stock->value(u"QUANTITY"_s).toDouble()) + u'/' +
                        QString::number(stock->value(u"PRICEOWNER"_s).toDouble());
        }
        return rows;
    }
};

// Two users sell the last five of a lot from two sale windows. The first takes four; the
// second, whose catalogue still offers five, asks for three while a third user's booking of the
// lot is in flight and is told the stock is busy; once that is over, it is told there is not
// enough. It keeps what was typed each time, and nothing of it is booked.
TEST_F(DealerShipStockTest, TwoWindowsOnOneLot)
{
    const int receipt = MakeReceipt();
    ReceiptLine(receipt, itemA, 5, 20);
    const int saleA = MakeSale();
    const int saleB = MakeSale();
    const int saleC = MakeSale();
    auto first = Open(4, saleA);
    auto second = Open(4, saleB);
    ASSERT_TRUE(SelectItem(*first, itemA));
    ASSERT_TRUE(SelectItem(*second, itemA));

    first->SetGridEditing(true);
    Run(first->NewDealership);
    first->Dealership->setValue(u"QUANTITY"_s, 4);
    Run(first->Save);
    EXPECT_FALSE(first->Dealership->isEditing());
    EXPECT_EQ(Stock(1), 1);

    second->SetGridEditing(true);
    Run(second->NewDealership);
    ASSERT_TRUE(second->Dealership->isEditing());
    second->Dealership->setValue(u"QUANTITY"_s, 3);
    vorta::ui::Script script;
    {
        // The third user has booked one of the lot and not yet committed.
        auto other = database->connect();
        vorta::db::Transaction tr(*other,
                                  {u"write"_s, u"nowait"_s, u"read_committed"_s, u"rec_version"_s});
        vorta::db::Query q(*other, tr);
        q.setSql(
            u"insert into Dealership04 (IDKey, IDInvoice04, IDCommodityDetails, IDColor, "
            u"IDColorSale, Quantity, PricePlane, PriceSale, PriceOwner, Discount, BackLog) "
            u"values (gen_id(Dealership04Gen, 1), %1, %2, 0, 0, 1, 30, 30, 20, 0, 0)"_s.arg(saleC)
                .arg(itemA));
        q.exec();
        script.answer(vorta::ui::Button::Ok);
        Run(second->Save);
        tr.rollback();
    }
    ASSERT_EQ(script.texts().size(), 1);
    EXPECT_TRUE(script.texts()[0].startsWith(kServer) && script.texts()[0].contains(kStockBusy))
        << script.texts()[0].toStdString();
    EXPECT_TRUE(second->Dealership->isEditing());
    EXPECT_EQ(second->Dealership->value(u"QUANTITY"_s).toDouble(), 3);

    script.answer(vorta::ui::Button::Ok);
    Run(second->Save);
    ASSERT_EQ(script.texts().size(), 2);
    EXPECT_TRUE(script.texts()[1].startsWith(kServer) && script.texts()[1].contains(kNoStock))
        << script.texts()[1].toStdString();
    EXPECT_TRUE(second->Dealership->isEditing());
    EXPECT_EQ(second->Dealership->value(u"QUANTITY"_s).toDouble(), 3);
    EXPECT_FALSE(second->LockTrans->isActive());

    EXPECT_EQ(Stock(1), 1);
    EXPECT_EQ(
        Scalar(u"select count(*) from Dealership04 where IDInvoice04<>%1"_s.arg(saleA)).toInt(), 0);
    EXPECT_EQ(Scalar(u"select AmountSale1 + AmountSale2 from Invoice04 where IDKey=%1"_s.arg(saleB))
                  .toDouble(),
              0);
    // One unit is left, and the second can take it.
    second->Dealership->setValue(u"QUANTITY"_s, 1);
    Run(second->Save);
    EXPECT_FALSE(second->Dealership->isEditing());
    EXPECT_EQ(Stock(1), 0);
}

// A movement offers the source depot's stock on the document date: receipts dated later and
// other depots' stock are not offered; a line taken lowers it, deleting the line gives it back.
TEST_F(DealerShipStockTest, StockCatalogueFollowsTheSourceDepot)
{
    ReceiptLine(MakeReceipt(u"2024-02-01"_s, 1), itemA, 5, 20);
    ReceiptLine(MakeReceipt(u"2024-03-02"_s, 1), itemA, 7, 30);
    ReceiptLine(MakeReceipt(u"2024-02-01"_s, 2), itemA, 9, 40);
    const int movement = MakeMovement(1, 2);
    auto window = Open(3, movement);
    ASSERT_TRUE(SelectItem(*window, itemA));
    EXPECT_EQ(Offered(*window), QStringList{u"5/20"_s});
    window->CatalogFrame1->CurrentDetails()->first();
    window->SetGridEditing(true);
    Run(window->NewDealership);
    window->Dealership->setValue(u"QUANTITY"_s, 2);
    Run(window->Save);
    QApplication::processEvents();
    EXPECT_EQ(Offered(*window), QStringList{u"3/20"_s});
    EXPECT_EQ(Stock(2), 11);

    vorta::ui::Script script;
    script.answer(vorta::ui::Button::Yes);
    ASSERT_TRUE(window->Dealership->locate(u"IDCOMMODITYDETAILS"_s, itemA));
    Run(window->DeleteDealership);
    EXPECT_EQ(Offered(*window), QStringList{u"5/20"_s});
    EXPECT_EQ(Stock(2), 9);
}

// Refusals keep the line as the user left it and show the server's own text: a write-off
// beyond the stock, and deleting a receipt line whose goods were sold.
TEST_F(DealerShipStockTest, RefusedChangesKeepTheLine)
{
    const int receipt = MakeReceipt();
    const int received = ReceiptLine(receipt, itemA, 5, 20);
    const int sale = MakeSale();
    SaleLine(sale, itemA, 4, 30);

    const int writeOff = MakeWriteOff();
    auto window = Open(2, writeOff);
    ASSERT_TRUE(SelectItem(*window, itemA));
    window->SetGridEditing(true);
    Run(window->NewDealership);
    window->Dealership->setValue(u"QUANTITY"_s, 2);
    vorta::ui::Script script;
    script.answer(vorta::ui::Button::Ok);
    Run(window->Save);
    ASSERT_EQ(script.texts().size(), 1);
    EXPECT_TRUE(script.texts()[0].startsWith(kServer) && script.texts()[0].contains(kNoStock));
    EXPECT_TRUE(window->Dealership->isEditing());
    EXPECT_EQ(window->Dealership->value(u"QUANTITY"_s).toDouble(), 2);
    EXPECT_EQ(window->Dealership->value(u"PRICEOWNER"_s).toDouble(), 20);
    window->Dealership->cancel();

    auto receiptWindow = Open(1, receipt);
    ASSERT_TRUE(receiptWindow->Dealership->locate(u"IDKEY"_s, received));
    script.answer(vorta::ui::Button::Yes).answer(vorta::ui::Button::Ok);
    Run(receiptWindow->DeleteDealership);
    ASSERT_EQ(script.texts().size(), 3);
    EXPECT_TRUE(script.texts()[2].startsWith(kServer) && script.texts()[2].contains(kNoStock))
        << script.texts()[2].toStdString();
    EXPECT_EQ(receiptWindow->Dealership->recordCount(), 1);
    EXPECT_EQ(receiptWindow->Dealership->value(u"IDKEY"_s).toInt(), received);
    EXPECT_EQ(Stock(1), 1);
}

// With grid editing off a new line is edited in the record dialog, whose save commits the
// window's transaction; the stock offered next shows what the line took.
TEST_F(DealerShipStockTest, LineSavedThroughTheRecordDialog)
{
    ReceiptLine(MakeReceipt(), itemA, 5, 20);
    auto window = Open(2, MakeWriteOff());
    ASSERT_TRUE(SelectItem(*window, itemA));
    window->SetGridEditing(false);
    vorta::ui::Script script;
    QString caption;
    script.onDialog(u"AppManagerDlg"_s, [&caption](QDialog& d) {
        caption = d.findChild<QLineEdit*>(u"EditTEXTCOMMODITYDETAILS"_s)->text();
        auto* quantity = d.findChild<QLineEdit*>(u"EditQUANTITY"_s);
        quantity->setText(u"2"_s);
        static_cast<TAppManagerDlg&>(d).SaveBtn->click();
    });
    Run(window->NewDealership);
    EXPECT_TRUE(script.problems().isEmpty()) << script.problems().join(u'|').toStdString();
    EXPECT_EQ(caption, u"Рулон А"_s);
    EXPECT_FALSE(window->LockTrans->isActive());
    EXPECT_EQ(Stock(1), 3);
    EXPECT_EQ(Scalar(u"select PriceOwner || '/' || IDColor from Dealership02"_s).toString(),
              u"20.00/0"_s);
    EXPECT_EQ(Offered(*window), QStringList{u"3/20"_s});
}
