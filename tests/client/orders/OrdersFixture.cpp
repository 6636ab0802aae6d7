/*
 * Builds the company that the order tests work on and gives each test a fresh window over it. The
 * database, the catalogue and the customers are created once per suite and shared through static
 * members, while orders, invoices and stock are wiped before each test. SetUp then opens the data
 * modules on that database, and a test calls OpenOrderList for the form. The SQL helpers go
 * through the shared database pointer, so they work only between the suite's setup and its
 * teardown.
 */
#include "tests/client/orders/OrdersFixture.h"

#include "client/catalog/UCatalogFrame.h"
#include "client/data/UFAppDM.h"
#include "client/orders/UOrderList.h"
#include "client/shell/UAppManagerDlg.h"
#include "client/shell/USystemDM.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/settings/IniFile.h"
#include "platform/settings/PropStorage.h"
#include "platform/tree/DBTreeView.h"
#include "tests/platform/grid/GridTestMain.h"

#include <QApplication>

using namespace Qt::StringLiterals;

namespace vorta::test {

TestDatabase* OrdersFixture::database = nullptr;
int OrdersFixture::itemUah = 0;
int OrdersFixture::itemEur = 0;
int OrdersFixture::itemUsd = 0;

void OrdersFixture::SetUpTestSuite()
{
    // The application object has to exist before any widget is created.
    widgetApp();
    TOrderList::RegisterRecordPages();
    TCatalogFrame::RegisterPanel();
    database = new TestDatabase(TestDatabase::Content::Schema);
    // Parents are inserted before the rows that refer to them. The discount is stored as -10 for
    // 10 per cent off, and a rate gives the EUR for one UAH: with 0.02, a price of 120 UAH becomes
    // 2.40 EUR.
    Exec({u"insert into CustomerL1 (IDKey, Text) values (1, 'Фирмы')"_s,
          u"insert into CommodityL0 (IDKey, Text, IsDel) values (1, 'Обои', 0)"_s,
          u"insert into CommodityL1 (IDKey, IDCommodityL0, Text) values (1, 1, 'Флизелин')"_s,
          u"insert into CommodityL2 (IDKey, IDCommodityL1, Text) values (1, 1, 'Эконом')"_s,
          u"insert into Commodity (IDKey, IDCommodityL2, Text, IDMeasure, IDCurrency, Factor, "
          u"IsGroup) values (1, 1, 'Рулоны', 'Рулон', 'UAH', -1, 0)"_s,
          u"insert into DiscountCategory (IDKey, IDCommodityL0, Text) values (1, 1, 'Базовая')"_s,
          u"insert into Customer (IDKey, IDCustomerL1, Text, AmountLimit) values (1, 1, "
          u"'Альфа', 0)"_s,
          u"insert into Customer (IDKey, IDCustomerL1, Text, AmountLimit) values (2, 1, "
          u"'Бета', 0)"_s,
          u"insert into DiscountCustomer (IDCustomer, IDDiscountCategory, Discount) values "
          u"(2, 1, -10)"_s,
          u"insert into Exchange (IDDate, IDCurrency1, IDCurrency2, Amount) values "
          u"('2024-01-01', 'UAH', 'EUR', 0.025)"_s,
          u"insert into Exchange (IDDate, IDCurrency1, IDCurrency2, Amount) values "
          u"('2024-06-01', 'UAH', 'EUR', 0.02)"_s});
    const QStringList items{u"UAH"_s, u"EUR"_s, u"USD"_s};
    QList<int> keys;
    // One item per currency, all with the same prices of 120 and 100, so differences in a result
    // come from rates and discounts. The first arg() fills %1 with the index, the second fills
    // both places of %2 with the currency. The key is read back right after each insert, while the
    // new row still has the highest one.
    for (int i = 0; i < items.size(); ++i) {
        Exec({u"insert into CommodityDetails (IDCommodity, CodePrivate, Text, IDMeasure, "
              u"IDCurrency, Factor, PriceOwner, PricePrivate, SaleDiscount, TransportDuties, "
              u"CustomerDuties, TaxDuties, IDDiscountCategory) values (1, 'K%1', 'Рулон %2', "
              u"'Рулон', '%2', -1, 120, 100, 0, 0, 0, 0, 1)"_s.arg(i)
                  .arg(items[i])});
        keys << Scalar(u"select max(IDKey) from CommodityDetails"_s).toInt();
    }
    itemUah = keys[0];
    itemEur = keys[1];
    itemUsd = keys[2];
}

void OrdersFixture::TearDownTestSuite()
{
    delete database;
    database = nullptr;
}

void OrdersFixture::SetUp()
{
    // Sales made from orders go first: their lines hold the order lines and the stock.
    Exec({u"update Options set OP14=0"_s, u"delete from Dealership04"_s, u"delete from Invoice04"_s,
          u"delete from Dealership01"_s, u"delete from Invoice01"_s, u"delete from OrderContent"_s,
          u"delete from OrderList"_s});
    systemDM = std::make_unique<TSystemDM>(nullptr, programDir.path());
    appDM = std::make_unique<TFAppDM>(nullptr, programDir.path());
    appDM->FIBAppDB->setDatabaseName(database->connectionString());
    appDM->FIBAppDB->setParams(database->params());
    appDM->FIBAppDB->open();
    TAppManagerDlg::InstallRecordDialog(appDM.get());
    // appDM is the context object, so the connection ends with it in TearDown, before the fixture
    // captured by the lambda is gone.
    QObject::connect(appDM.get(), &TFAppDM::OpenDocumentRequested, appDM.get(),
                     [this](const TModuleParams& p) { opened << p; });
}

void OrdersFixture::TearDown()
{
    // The form goes first: its property storage holds a plain pointer to the settings file. The
    // data modules follow in the reverse order of their creation.
    form.reset();
    settingsFile.reset();
    appDM.reset();
    systemDM.reset();
}

// Defined here and not in the header, where the types held by the unique_ptr members are only
// declared; destroying them needs the full definitions.
OrdersFixture::OrdersFixture() = default;
OrdersFixture::~OrdersFixture() = default;

QVariantList OrdersFixture::Select(const QString& sql)
{
    return database->selectColumn(sql);
}

QVariant OrdersFixture::Scalar(const QString& sql)
{
    // With no rows, value(0) yields an invalid QVariant, which toInt() reads as 0. A test for
    // which a missing row matters should check the size of Select first.
    return Select(sql).value(0);
}

void OrdersFixture::Exec(const QStringList& statements)
{
    database->execute(statements);
}

void OrdersFixture::OpenOrderList(const QStringList& settings)
{
    // The old form is destroyed before its settings file can be replaced below, as it may still
    // point to it.
    form.reset();
    form = std::make_unique<TOrderList>();
    if (!settings.isEmpty()) {
        settingsFile = std::make_unique<settings::IniFile>();
        // The section name must be the one the form reads its settings from. The file is attached
        // first and restored from next, both before the window is shown.
        settingsFile->setText(u"[Список заказов]\n"_s + settings.join(u'\n') + u'\n');
        form->SlavePropStorage->setIniFile(settingsFile.get());
        form->RestoreSlaveSettings();
    }
    form->resize(1200, 700);
    form->show();
    QApplication::processEvents();
}

void OrdersFixture::SelectCustomer(const QString& name)
{
    auto* tree = form->TreeCustomer;
    QAbstractItemModel* model = tree->model();
    const QModelIndex group = model->index(0, 0);
    // Going through the group makes the current node change even when the wanted customer is
    // already selected, so its orders are selected anew.
    tree->setCurrentIndex(group);
    tree->expand(group);
    QApplication::processEvents();
    for (int r = 0; r < model->rowCount(group); ++r) {
        const QModelIndex i = model->index(r, 0, group);
        if (i.data().toString() == name) {
            tree->setCurrentIndex(i);
            QApplication::processEvents();
            // Brings the commands in line with the new selection, for tests that look at an action
            // without RunCommand.
            form->UpdateActions();
            return;
        }
    }
    // FAIL() leaves only this helper; the calling test carries on with the group still selected.
    FAIL() << "no customer " << name.toStdString();
}

int OrdersFixture::MakeOrder(int customer, const QString& date, const QString& currency,
                             int calculated)
{
    // The number is built from the customer key, so all orders of one customer share it: "N1" for
    // customer 1. Tests must tell orders apart by the returned key.
    Exec({u"insert into OrderList (IDDate, IDNo, IDCustomer, IDCurrency, AmountAdd, "
          u"IsCalculated, IsMoneyPay) values ('%1', 'N%2', %3, '%4', 0, %5, 0)"_s.arg(date)
              .arg(customer)
              .arg(customer)
              .arg(currency)
              .arg(calculated)});
    return Scalar(u"select max(IDKey) from OrderList"_s).toInt();
}

void OrdersFixture::MakeStock(int item, double quantity)
{
    // Depots are not wiped between tests, so the row is updated if it is already there. The
    // receipt is inserted in a call of its own because its line needs the key.
    Exec({u"update or insert into Depot (IDKey, Text) values (1, 'Склад') matching (IDKey)"_s,
          u"insert into Invoice01 (IDDate, IDNo, IDCurrency, IDDepot) values ('%1', 'П', 'UAH', "
          u"1)"_s.arg(QDate::currentDate().addDays(-7).toString(u"yyyy-MM-dd"_s))});
    Exec({u"insert into Dealership01 (IDInvoice01, IDCommodityDetails, IDColor, PriceOriginal, "
          u"PriceOwner, Quantity) values (%1, %2, 0, 10, 10, %3)"_s
              .arg(Scalar(u"select max(IDKey) from Invoice01"_s).toInt())
              .arg(item)
              .arg(quantity)});
}

void OrdersFixture::MakeLine(int order, int item, double quantity, double price)
{
    // The price fills both PricePlane and PriceSale with a discount of 0, whatever the customer's
    // real discount is. PriceOwner is a fixed 1.
    Exec({u"insert into OrderContent (IDOrderList, IDCommodityDetails, IDColor, PriceOwner, "
          u"Discount, PricePlane, PriceSale, Quantity) values (%1, %2, 0, 1, 0, %3, %3, %4)"_s
              .arg(order)
              .arg(item)
              .arg(price)
              .arg(quantity)});
}

} // namespace vorta::test
