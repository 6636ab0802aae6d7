/*
 * Builds the database and data modules behind the supply window tests and gives them helpers to
 * drive the windows. One database serves a whole suite and keeps its suppliers, items and rates,
 * while documents are deleted and the data modules created anew before each test. The helpers that
 * write and read rows go through the test database directly, whereas the windows work through the
 * connection opened on appDM. A test therefore calls OpenOrderList or OpenOrderWindow before any
 * helper that selects something in that window.
 */
#include "tests/client/supply/SupplyFixture.h"

#include "client/catalog/UCatalogFrame.h"
#include "client/data/UFAppDM.h"
#include "client/shell/UAppManagerDlg.h"
#include "client/shell/UAutoSaleDlg.h"
#include "client/shell/USystemDM.h"
#include "client/supply/UFormOrderContentRequest.h"
#include "client/supply/UOrderListRequest.h"
#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/settings/IniFile.h"
#include "platform/settings/PropStorage.h"
#include "platform/tree/DBTreeView.h"
#include "tests/platform/grid/GridTestMain.h"

#include <QAction>
#include <QApplication>

using namespace Qt::StringLiterals;

namespace vorta::test {

// Owned by the suite: made in SetUpTestSuite, deleted and set back to null in TearDownTestSuite.
TestDatabase* SupplyFixture::database = nullptr;
int SupplyFixture::itemRed = 0;
int SupplyFixture::itemBlue = 0;
int SupplyFixture::itemEur = 0;

void SupplyFixture::SetUpTestSuite()
{
    // The application object has to exist before any widget is created.
    widgetApp();
    TOrderListRequest::RegisterRecordPages();
    TCatalogFrame::RegisterPanel();
    database = new TestDatabase(TestDatabase::Content::Schema);
    // Parents come before the rows that refer to them. The two rates let a test tell by price
    // which date was used: 100 UAH is 2.50 EUR from 2024-01-01 and 2.00 EUR from 2024-06-01.
    QStringList setup{
        u"insert into Supplier (IDKey, Text, IsDel) values (1, 'Альфа', 0)"_s,
        u"insert into Supplier (IDKey, Text, IsDel) values (2, 'Бета', 0)"_s,
        u"insert into Depot (IDKey, Text) values (1, 'Склад')"_s,
        u"insert into CustomerL1 (IDKey, Text) values (1, 'Фирмы')"_s,
        u"insert into Customer (IDKey, IDCustomerL1, Text, AmountLimit) values (1, 1, 'Клиент', "
        u"0)"_s,
        u"insert into Exchange (IDDate, IDCurrency1, IDCurrency2, Amount) values "
        u"('2024-01-01', 'UAH', 'EUR', 0.025)"_s,
        u"insert into Exchange (IDDate, IDCurrency1, IDCurrency2, Amount) values "
        u"('2024-06-01', 'UAH', 'EUR', 0.02)"_s};
    // A section uses its own number as the key on all four levels, so MakeItem can pass the
    // section straight on as IDCommodity.
    for (int section : {1, 2}) {
        const QString name = section == 1 ? u"Обои"_s : u"Краски"_s;
        setup
            << u"insert into CommodityL0 (IDKey, Text, IsDel) values (%1, '%2', 0)"_s.arg(section)
                   .arg(name)
            << u"insert into CommodityL1 (IDKey, IDCommodityL0, Text) values (%1, %1, 'Вид')"_s.arg(
                   section)
            << u"insert into CommodityL2 (IDKey, IDCommodityL1, Text) values (%1, %1, 'Сорт')"_s
                   .arg(section)
            << u"insert into Commodity (IDKey, IDCommodityL2, Text, IDMeasure, IDCurrency, "
               u"Factor, IsGroup) values (%1, %1, 'Товары', 'Штука', 'UAH', -1, 0)"_s.arg(section);
    }
    Exec(setup);
    // These need the Commodity rows inserted just above. Red and blue are identical items; the
    // colour is given only to the order line.
    itemRed = MakeItem(1, u"UAH"_s, 100, 10);
    itemBlue = MakeItem(1, u"UAH"_s, 100, 10);
    itemEur = MakeItem(1, u"EUR"_s, 100, 10);
}

void SupplyFixture::TearDownTestSuite()
{
    // The connection opened for the last test is already gone, since its TearDown destroyed appDM.
    delete database;
    database = nullptr;
}

void SupplyFixture::SetUp()
{
    // Order lines are deleted before the orders they refer to. Suppliers, items and rates stay,
    // including items a test has added.
    Exec({u"delete from Dealership01"_s, u"delete from Invoice01"_s,
          u"delete from OrderContentRequest"_s, u"delete from OrderListRequest"_s});
    systemDM = std::make_unique<TSystemDM>(nullptr, programDir.path());
    appDM = std::make_unique<TFAppDM>(nullptr, programDir.path());
    // Name and parameters have to be set before the connection is opened.
    appDM->FIBAppDB->setDatabaseName(database->connectionString());
    appDM->FIBAppDB->setParams(database->params());
    appDM->FIBAppDB->open();
    TAppManagerDlg::InstallRecordDialog(appDM.get());
    TAutoSaleDlg::Install(*appDM);
    // Requests to open a document are only recorded here. GoogleTest makes a new fixture object
    // for each test, so the list starts empty, and with appDM as context the connection ends
    // together with it.
    QObject::connect(appDM.get(), &TFAppDM::OpenDocumentRequested, appDM.get(),
                     [this](const TModuleParams& p) { opened << p; });
}

void SupplyFixture::TearDown()
{
    // Users go before what they use: windows before the data modules, and the form before
    // settingsFile, to which it holds a plain pointer.
    window.reset();
    form.reset();
    settingsFile.reset();
    appDM.reset();
    systemDM.reset();
}

SupplyFixture::SupplyFixture() = default;
SupplyFixture::~SupplyFixture() = default;

QVariantList SupplyFixture::Select(const QString& sql)
{
    return database->selectColumn(sql);
}

QVariant SupplyFixture::Scalar(const QString& sql)
{
    // With no row this is an invalid QVariant, which reads as 0 or an empty string, so a missing
    // row looks the same as a zero.
    return Select(sql).value(0);
}

void SupplyFixture::Exec(const QStringList& statements)
{
    database->execute(statements);
}

void SupplyFixture::RunCommand(QAction* Action)
{
    // Pending events may still change the state that the enabling rules read, so they run first. A
    // disabled QAction ignores trigger(), and with a stale state the command would silently do
    // nothing. The cast is unchecked: the action's parent must be a TSlaveForm.
    QApplication::processEvents();
    static_cast<TSlaveForm*>(Action->parent())->UpdateActions();
    Action->trigger();
}

void SupplyFixture::OpenOrderList(const QStringList& settings)
{
    // The old window goes first, so that two never exist together and settingsFile is not replaced
    // while a form still points to it.
    form.reset();
    form = std::make_unique<TOrderListRequest>();
    if (!settings.isEmpty()) {
        settingsFile = std::make_unique<settings::IniFile>();
        settingsFile->setText(u"[Список заказов на поставку]\n"_s + settings.join(u'\n') + u'\n');
        // The form does not own the file. The settings are restored before the window is shown, so
        // its first layout already uses them.
        form->SlavePropStorage->setIniFile(settingsFile.get());
        form->RestoreSlaveSettings();
    }
    form->resize(1300, 700);
    form->show();
    QApplication::processEvents();
}

void SupplyFixture::SelectSupplier(const QString& name)
{
    auto* tree = form->TreeSupplier;
    QAbstractItemModel* model = tree->model();
    for (int r = 0; r < model->rowCount(); ++r) {
        const QModelIndex i = model->index(r, 0);
        if (i.data().toString() == name) {
            tree->setCurrentIndex(i);
            QApplication::processEvents();
            form->UpdateActions();
            return;
        }
    }
    // FAIL ends only this helper; the calling test goes on with the previous selection.
    FAIL() << "no supplier " << name.toStdString();
}

void SupplyFixture::OpenOrderWindow(int order)
{
    TModuleParams params;
    // The same kind that the list window passes when it asks to open an order.
    params.Kind = 6;
    params.Key = order;
    params.Number =
        Scalar(u"select IDNo from OrderListRequest where IDKey=%1"_s.arg(order)).toString();
    params.Date = Scalar(u"select IDDate from OrderListRequest where IDKey=%1"_s.arg(order))
                      .toDate()
                      .startOfDay();
    // Without this the new window would be built while the old one is still alive.
    window.reset();
    window = std::make_unique<TFormOrderContentRequest>(nullptr, params);
    window->resize(1300, 700);
    window->show();
    QApplication::processEvents();
}

void SupplyFixture::SelectItem(int Section, int item)
{
    auto* frame = static_cast<TCatalogFrame*>(window->CatalogFrame1);
    auto* tree = frame->CatalogTree;
    QAbstractItemModel* model = tree->model();
    QModelIndex parent;
    for (int level = 0; level < 4; ++level) {
        // On the first pass parent is the invalid root index and there is nothing to expand; later
        // passes open the node chosen before, so that its children can be read.
        tree->expand(parent);
        QApplication::processEvents();
        QModelIndex node;
        for (int r = 0; r < model->rowCount(parent); ++r) {
            const QModelIndex i = model->index(r, 0, parent);
            // Only the top level is matched by name, where any Section other than 1 means the
            // second one; further down the first row is taken.
            if (level > 0 || i.data().toString() == (Section == 1 ? u"Обои"_s : u"Краски"_s))
                node = i;
            if (node.isValid())
                break;
        }
        ASSERT_TRUE(node.isValid()) << "level " << level;
        tree->setCurrentIndex(node);
        QApplication::processEvents();
        // Read again from the tree, because a QModelIndex should not be kept across events that
        // may change the model.
        parent = tree->currentIndex();
    }
    ASSERT_TRUE(frame->CurrentDetails()->locate(u"IDKEY"_s, item));
    window->UpdateActions();
}

int SupplyFixture::MakeOrder(int supplier, const QString& date, const QString& currency)
{
    Exec({u"insert into OrderListRequest (IDDate, IDNo, IDSupplier, IDCurrency) values ('%1', "
          u"'П%2', %2, '%3')"_s.arg(date)
              .arg(supplier)
              .arg(currency)});
    // The insert names no key, so the new one is read back as the highest. The number depends on
    // the supplier alone: two orders of supplier 1 are both П1.
    return Scalar(u"select max(IDKey) from OrderListRequest"_s).toInt();
}

int SupplyFixture::MakeLine(int order, int item, int color, double quantity,
                            double quantityOriginal, double price)
{
    // One price fills the owner, original and cost columns. The price is the last parameter but %4
    // in the statement, ahead of the quantities, so the order of the arg calls matters.
    Exec({u"insert into OrderContentRequest (IDOrderListRequest, IDCommodityDetails, IDColor, "
          u"PriceOwner, PriceOriginal, PriceCost, Quantity, QuantityOriginal) values (%1, %2, %3, "
          u"%4, %4, %4, %5, %6)"_s.arg(order)
              .arg(item)
              .arg(color)
              .arg(price)
              .arg(quantity)
              .arg(quantityOriginal)});
    return Scalar(u"select max(IDKey) from OrderContentRequest"_s).toInt();
}

int SupplyFixture::MakeItem(int section, const QString& currency, double price, double discount,
                            double plan, double factor)
{
    // The duties are fixed at 5, 10 and 20 per cent. A price of 100 with discount 10 is 90 net and
    // costs 90 * 1.05 * 1.1 * 1.2 = 124.74. Items of one currency share the same text, so they
    // have to be told apart by key.
    Exec({u"insert into CommodityDetails (IDCommodity, CodePrivate, Text, IDMeasure, IDCurrency, "
          u"Factor, PriceOwner, PricePrivate, SaleDiscount, TransportDuties, CustomerDuties, "
          u"TaxDuties, QuantityPlane) values (%1, 'K', 'Товар %2', 'Штука', '%2', %3, 150, %4, "
          u"%5, 5, 10, 20, %6)"_s.arg(section)
              .arg(currency)
              .arg(factor)
              .arg(price)
              .arg(discount)
              .arg(plan)});
    return Scalar(u"select max(IDKey) from CommodityDetails"_s).toInt();
}

} // namespace vorta::test
