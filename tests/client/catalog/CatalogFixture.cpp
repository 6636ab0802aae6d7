/*
 * Puts a catalogue window on a demo database and gives tests ways to query, change and navigate
 * it. The database is created once per suite, so rows a test writes stay for the tests after it,
 * while the data modules and the window are rebuilt for each test. MakeHeader writes over the
 * helpers' connection and then calls Reopen, so a fresh window loads the new rows and SelectPath
 * can walk the tree to them.
 */
#include "tests/client/catalog/CatalogFixture.h"

#include "client/catalog/UAppManager.h"
#include "client/catalog/UCatalogForm.h"
#include "client/catalog/UCatalogFrame.h"
#include "client/data/UFAppDM.h"
#include "client/shell/UAppManagerDlg.h"
#include "client/shell/USystemDM.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/tree/DBTreeView.h"
#include "tests/platform/grid/GridTestMain.h"

#include <QApplication>
#include <QStandardItemModel>

using namespace Qt::StringLiterals;

namespace vorta::test {

TestDatabase* CatalogFixture::database = nullptr;

// Defaulted here and not in the header, because the header only forward-declares the classes held
// by unique_ptr, and destroying them needs the full types.
CatalogFixture::CatalogFixture() = default;
CatalogFixture::~CatalogFixture() = default;

void CatalogFixture::SetUpTestSuite()
{
    widgetApp();
    TAppManager::RegisterRecordPages();
    TCatalogForm::RegisterRecordPages();
    database = new TestDatabase(TestDatabase::Content::Demo);
}

void CatalogFixture::TearDownTestSuite()
{
    delete database;
    database = nullptr;
}

void CatalogFixture::SetUp()
{
    systemDM = std::make_unique<TSystemDM>(nullptr, programDir.path());
    appDM = std::make_unique<TFAppDM>(nullptr, programDir.path());
    appDM->FIBAppDB->setDatabaseName(database->connectionString());
    appDM->FIBAppDB->setParams(database->params());
    appDM->FIBAppDB->open();
    TAppManagerDlg::InstallRecordDialog(appDM.get());
    Reopen();
}

void CatalogFixture::TearDown()
{
    // Releases in the reverse order of SetUp, so the window goes while the data modules it works
    // with still exist.
    form.reset();
    appDM.reset();
    systemDM.reset();
}

QVariantList CatalogFixture::Select(const QString& sql)
{
    QVariantList values = database->selectColumn(sql);
    // Everything becomes text, so a count of 2 is compared as "2" and a null as an empty string.
    for (QVariant& value : values)
        value = value.toString();
    return values;
}

void CatalogFixture::Exec(const QStringList& statements)
{
    database->execute(statements);
}

void CatalogFixture::Reopen()
{
    // The old window must be gone before the new one is built and restores its settings; a plain
    // assignment would construct the new one first.
    form.reset();
    form = std::make_unique<TCatalogForm>();
    form->RestoreSlaveSettings();
    form->resize(1200, 700);
    form->show();
    QApplication::processEvents();
}

void CatalogFixture::SelectPath(const QStringList& labels)
{
    QApplication::processEvents();
    auto* tree = form->CatalogFrame1->CatalogTree;
    QAbstractItemModel* model = tree->model();
    QModelIndex parent;
    for (const QString& label : labels) {
        tree->expand(parent);
        QModelIndex found;
        QStringList seen;
        for (int r = 0; r < model->rowCount(parent); ++r) {
            const QModelIndex i = model->index(r, 0, parent);
            seen << i.data().toString();
            if (i.data().toString() == label && !found.isValid())
                found = i;
        }
        // A failure returns from this helper only, and the calling test runs on.
        ASSERT_TRUE(found.isValid())
            << label.toStdString() << " among " << seen.join(u", "_s).toStdString();
        tree->setCurrentIndex(found);
        QApplication::processEvents();
        // Handling events may change the model, and a plain QModelIndex need not survive that, so
        // the index is taken again from the tree before its children are searched.
        found = tree->currentIndex();
        tree->expand(found);
        parent = found;
    }
    form->CatalogFrame1->CatalogActionsUpdate();
}

void CatalogFixture::SelectDemoHeader()
{
    SelectPath({u"Инструмент"_s, u"Ручной инструмент"_s, u"Эконом"_s, u"Товар 3.1.1.1"_s});
}

QList<int> CatalogFixture::MakeHeader(const QString& Name, const QList<Item>& Items)
{
    const QString n = u"'"_s + Name + u"'"_s;
    // Each insert finds its parent as max(IDKey) of the table above, so the order matters and
    // every new row must get the highest key of its table.
    QStringList sql{
        u"insert into CommodityL0 (Text, IsDel) values ("_s + n + u", 0)"_s,
        u"insert into CommodityL1 (IDCommodityL0, Text) select max(IDKey), "_s + n +
            u" from CommodityL0"_s,
        u"insert into CommodityL2 (IDCommodityL1, Text) select max(IDKey), "_s + n +
            u" from CommodityL1"_s,
        u"insert into Commodity (IDCommodityL2, Text, IDMeasure, IDCurrency, Factor, IsGroup) "
        u"select max(IDKey), "_s +
            n + u", 'Штука', 'UAH', -1, 0 from CommodityL2"_s};
    int i = 0;
    for (const Item& item : Items) {
        // The first arg fills both places of %1: item 0 of a header Склад gets the code K0 and the
        // text Склад 0.
        sql << u"insert into CommodityDetails (IDCommodity, CodePrivate, Text, IDMeasure, "
               u"IDCurrency, Factor, PriceOwner, PricePrivate, SaleDiscount, TransportDuties, "
               u"CustomerDuties, TaxDuties, IDDiscountCategory) select max(IDKey), 'K%1', '%2 "
               u"%1', 'Штука', '%3', -1, %4, %5, 0, 0, 0, 0, 1 from Commodity"_s.arg(i++)
                   .arg(Name, item.Currency)
                   .arg(item.PriceOwner)
                   .arg(item.PricePrivate);
    }
    Exec(sql);
    QList<int> keys;
    // Items are found by header text, so Name must be new to the database. Codes sort as text,
    // which matches the order of Items up to K9; K10 would come before K2.
    for (const QVariant& k :
         Select(u"select d.IDKey from CommodityDetails d join Commodity c on c.IDKey = "
                u"d.IDCommodity where c.Text = '"_s +
                Name + u"' order by d.CodePrivate"_s))
        keys << k.toInt();
    Reopen();
    return keys;
}

} // namespace vorta::test
