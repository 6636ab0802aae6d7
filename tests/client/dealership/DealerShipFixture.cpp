/*
 * Gives the document window tests a database, the application's data modules and shortcuts for
 * making documents. The database and its reference rows are created once per suite, while
 * documents are wiped and the data modules rebuilt before each test. The Make and Line helpers
 * write straight to the database through SQL and return the new key, which Open then takes to show
 * a window over that document. SelectItem and Run drive that window, handling pending events
 * between steps.
 */
#include "tests/client/dealership/DealerShipFixture.h"

#include "client/catalog/UCatalogFrame.h"
#include "client/data/UFAppDM.h"
#include "client/shell/UAppManagerDlg.h"
#include "client/shell/USystemDM.h"
#include "client/warehouse/UFormDealerShip01.h"
#include "client/warehouse/UFormDealerShip02.h"
#include "client/warehouse/UFormDealerShip03.h"
#include "client/warehouse/UFormDealerShip04.h"
#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/tree/DBTreeView.h"
#include "tests/platform/grid/GridTestMain.h"

#include <QAction>
#include <QApplication>

using namespace Qt::StringLiterals;

namespace vorta::test {

// Static, so one database serves the whole suite. The item keys are read back from the server
// because the inserts do not set them.
TestDatabase* DealerShipFixture::database = nullptr;
int DealerShipFixture::itemA = 0;
int DealerShipFixture::itemB = 0;

void DealerShipFixture::SetUpTestSuite()
{
    widgetApp();
    TFormDealerShip::RegisterRecordPages();
    TCatalogFrame::RegisterPanel();
    database = new TestDatabase(TestDatabase::Content::Schema);
    // Parent rows go in before the rows that refer to them, for example CustomerL1 before
    // Customer, or the reference would be refused.
    Exec({u"insert into Depot (IDKey, Text, IsDel) values (1, 'Склад', 0)"_s,
          u"insert into Depot (IDKey, Text, IsDel) values (2, 'Магазин', 0)"_s,
          u"insert into Supplier (IDKey, Text, IsDel) values (1, 'Поставщик', 0)"_s,
          u"insert into CustomerL1 (IDKey, Text) values (1, 'Фирмы')"_s,
          u"insert into Customer (IDKey, IDCustomerL1, Text, AmountLimit) values (1, 1, "
          u"'Альфа', 0)"_s,
          u"insert into CommodityL0 (IDKey, Text, IsDel) values (1, 'Обои', 0)"_s,
          u"insert into CommodityL1 (IDKey, IDCommodityL0, Text) values (1, 1, 'Флизелин')"_s,
          u"insert into CommodityL2 (IDKey, IDCommodityL1, Text) values (1, 1, 'Эконом')"_s,
          u"insert into Commodity (IDKey, IDCommodityL2, Text, IDMeasure, IDCurrency, Factor, "
          u"IsGroup) values (1, 1, 'Рулоны', 'Рулон', 'UAH', -1, 0)"_s,
          u"insert into Exchange (IDDate, IDCurrency1, IDCurrency2, Amount) values "
          u"('2024-01-01', 'UAH', 'UAH', 1)"_s,
          u"insert into Exchange (IDDate, IDCurrency1, IDCurrency2, Amount) values "
          u"('2024-01-01', 'UAH', 'USD', 0.5)"_s,
          u"insert into CommodityDetails (IDCommodity, CodePrivate, CodeOwner, Text, IDMeasure, "
          u"IDCurrency, Factor, PriceOwner, PricePrivate, SaleDiscount, TransportDuties, "
          u"CustomerDuties, TaxDuties) values (1, 'P-1', 'K-1', 'Рулон А', 'Рулон', 'UAH', -1, "
          u"200, 100, 10, 5, 10, 20)"_s});
    // Has to run before the second item is inserted, because the highest key is taken to be the
    // row just added. That is why the two items are not in one list.
    itemA = Scalar(u"select max(IDKey) from CommodityDetails"_s).toInt();
    Exec({u"insert into CommodityDetails (IDCommodity, CodePrivate, CodeOwner, Text, IDMeasure, "
          u"IDCurrency, Factor, PriceOwner, PricePrivate, SaleDiscount, TransportDuties, "
          u"CustomerDuties, TaxDuties) values (1, 'P-2', 'K-2', 'Рулон Б', 'Рулон', 'UAH', -1, "
          u"80, 50, 0, 0, 0, 0)"_s});
    itemB = Scalar(u"select max(IDKey) from CommodityDetails"_s).toInt();
}

void DealerShipFixture::TearDownTestSuite()
{
    delete database;
    // Test classes derived from this fixture share the pointer, and the set-up of the next suite
    // fills it again.
    database = nullptr;
}

void DealerShipFixture::SetUp()
{
    // Lines go before their headers, and receipts go last: the server refuses to delete a receipt
    // line while its goods are used up, as the stock would turn negative.
    Exec({u"delete from Dealership04"_s, u"delete from Invoice04"_s, u"delete from Dealership03"_s,
          u"delete from Invoice03"_s, u"delete from Dealership02"_s, u"delete from Invoice02"_s,
          u"delete from Dealership01"_s, u"delete from Invoice01"_s});
    // Built anew for each test, with TearDown releasing the two in the opposite order. The
    // database name and parameters must be set before open(), and the record dialog is installed
    // again because it is handed the address of the new appDM.
    systemDM = std::make_unique<TSystemDM>(nullptr, programDir.path());
    appDM = std::make_unique<TFAppDM>(nullptr, programDir.path());
    appDM->FIBAppDB->setDatabaseName(database->connectionString());
    appDM->FIBAppDB->setParams(database->params());
    appDM->FIBAppDB->open();
    TAppManagerDlg::InstallRecordDialog(appDM.get());
}

void DealerShipFixture::TearDown()
{
    // Windows held in a test body's local variables are already destroyed by now, so they do not
    // outlive the data module.
    appDM.reset();
    systemDM.reset();
}

// Defined here rather than in the header, where TSystemDM and TFAppDM are only declared: the
// unique_ptr members need the complete types to destroy them.
DealerShipFixture::DealerShipFixture() = default;
DealerShipFixture::~DealerShipFixture() = default;

QVariantList DealerShipFixture::Select(const QString& sql)
{
    return database->selectColumn(sql);
}

QVariant DealerShipFixture::Scalar(const QString& sql)
{
    // value(0) gives an invalid QVariant when no row is selected, and toInt() then turns it into
    // 0.
    return Select(sql).value(0);
}

void DealerShipFixture::Exec(const QStringList& statements)
{
    database->execute(statements);
}

// The key comes from a generator that keeps growing even after rows are deleted, so the highest
// key is the row just inserted.
int DealerShipFixture::MakeReceipt(const QString& date, int depot)
{
    Exec({u"insert into Invoice01 (IDKey, IDDate, IDNo, IDCurrency, IDSupplier, IDDepot, IsReal) "
          u"values (gen_id(Invoice01Gen, 1), '%1', 'П1', 'UAH', 1, %2, 1)"_s.arg(date)
              .arg(depot)});
    return Scalar(u"select max(IDKey) from Invoice01"_s).toInt();
}

int DealerShipFixture::MakeWriteOff(int depot)
{
    Exec({u"insert into Invoice02 (IDKey, IDDate, IDNo, IDDepot) values (gen_id(Invoice02Gen, "
          u"1), '2024-03-01', 'С1', %1)"_s.arg(depot)});
    return Scalar(u"select max(IDKey) from Invoice02"_s).toInt();
}

int DealerShipFixture::MakeMovement(int from, int to)
{
    // The depots are passed in reverse of the parameters: %1 is the receiving one. MakeMovement(1,
    // 2) writes IDDepotIn 2 and IDDepotOut 1.
    Exec({u"insert into Invoice03 (IDKey, IDDate, IDNo, IDDepotIn, IDDepotOut) values "
          u"(gen_id(Invoice04Gen, 1), '2024-03-01', 'Д1', %1, %2)"_s.arg(to)
              .arg(from)});
    return Scalar(u"select max(IDKey) from Invoice03"_s).toInt();
}

int DealerShipFixture::MakeSale(int depot)
{
    Exec({u"insert into Invoice04 (IDKey, IDDate, IDNo, IDCurrency, IDCustomer, IDDepot) values "
          u"(gen_id(Invoice04Gen, 1), '2024-03-01', 'Р1', 'UAH', 1, %1)"_s.arg(depot)});
    return Scalar(u"select max(IDKey) from Invoice04"_s).toInt();
}

int DealerShipFixture::ReceiptLine(int receipt, int item, double quantity, double price, int color)
{
    // %5 occurs three times and one arg() fills them all, so a price of 20 becomes the original,
    // cost and owner price alike.
    Exec({u"insert into Dealership01 (IDKey, IDInvoice01, IDCommodityDetails, IDColor, "
          u"Quantity, PriceOriginal, PriceCost, PriceOwner) values (gen_id(Dealership01Gen, 1), "
          u"%1, %2, %3, %4, %5, %5, %5)"_s.arg(receipt)
              .arg(item)
              .arg(color)
              .arg(quantity)
              .arg(price)});
    return Scalar(u"select max(IDKey) from Dealership01"_s).toInt();
}

int DealerShipFixture::SaleLine(int sale, int item, double quantity, double price, int colorSale,
                                int backLog, double cost, int color)
{
    // Each arg() fills the lowest marker left, so the order of the calls follows the numbers and
    // not the columns. SaleLine(sale, itemB, 1, 80, 1, 1, 50, 1) gives IDColor 1 (%7), IDColorSale
    // 1 (%3), Quantity 1, PricePlane and PriceSale 80, PriceOwner 50 (%8), Discount 0 and BackLog
    // 1 (%6).
    Exec({u"insert into Dealership04 (IDKey, IDInvoice04, IDCommodityDetails, IDColor, "
          u"IDColorSale, Quantity, PricePlane, PriceSale, PriceOwner, Discount, BackLog) values "
          u"(gen_id(Dealership04Gen, 1), %1, %2, %7, %3, %4, %5, %5, %8, 0, %6)"_s.arg(sale)
              .arg(item)
              .arg(colorSale)
              .arg(quantity)
              .arg(price)
              .arg(backLog)
              .arg(color)
              .arg(cost)});
    return Scalar(u"select max(IDKey) from Dealership04"_s).toInt();
}

std::unique_ptr<TFormDealerShip> DealerShipFixture::Open(int kind, int key)
{
    TModuleParams params;
    params.Kind = kind;
    params.Key = key;
    // Number and date are fixed here and not read from the header, so a receipt made with another
    // date still opens as of 1 March 2024.
    params.Number = u"1"_s;
    params.Date = QDate(2024, 3, 1).startOfDay();
    std::unique_ptr<TFormDealerShip> window;
    switch (kind) {
    case 1:
        window = std::make_unique<TFormDealerShip01>(nullptr, params);
        break;
    case 2:
        window = std::make_unique<TFormDealerShip02>(nullptr, params);
        break;
    case 3:
        window = std::make_unique<TFormDealerShip03>(nullptr, params);
        break;
    // Any kind other than 1 to 3 opens a sale.
    default:
        window = std::make_unique<TFormDealerShip04>(nullptr, params);
        break;
    }
    window->resize(1300, 700);
    window->show();
    // Lets the events caused by show() be handled before the test touches the window.
    QApplication::processEvents();
    return window;
}

bool DealerShipFixture::SelectItem(TFormDealerShip& window, int item)
{
    auto* frame = static_cast<TCatalogFrame*>(window.CatalogFrame1);
    auto* tree = frame->CatalogTree;
    QAbstractItemModel* model = tree->model();
    QModelIndex parent;
    // Takes the first row on each of four levels, which leads to "Рулоны" only while the catalogue
    // has a single branch. The first pass starts from the invalid root index.
    for (int level = 0; level < 4; ++level) {
        tree->expand(parent);
        QApplication::processEvents();
        const QModelIndex i = model->index(0, 0, parent);
        if (!i.isValid())
            return false;
        tree->setCurrentIndex(i);
        QApplication::processEvents();
        // Read back from the tree instead of reusing i, because a plain QModelIndex should not be
        // kept once events may have changed the model.
        parent = tree->currentIndex();
    }
    bool found = true;
    // With item 0 the row is left alone and the result is true.
    if (item != 0)
        found = frame->CurrentDetails()->locate(u"IDKEY"_s, item);
    // Runs even when the item was not found, so the commands match the new catalogue position
    // either way.
    window.UpdateActions();
    return found;
}

// The action's parent must be the form itself, since the cast is unchecked. trigger() does nothing
// on a disabled action, so a command the form does not allow is silently skipped and the test has
// to check the outcome.
void DealerShipFixture::Run(QAction* action)
{
    QApplication::processEvents();
    static_cast<TSlaveForm*>(action->parent())->UpdateActions();
    action->trigger();
    QApplication::processEvents();
}

} // namespace vorta::test
