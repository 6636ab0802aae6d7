/*
 * Builds the data, the modules and the form that inventory tests share, and offers helpers to
 * drive them. SetUpTestSuite writes depots, a commodity tree, two inventory lists, eight items and
 * their stock once, and SetUp removes what an earlier test has added. A test records counted
 * quantities with Count, creates the form with OpenForm, walks to a tree node with SelectPath and
 * reads the rows through Row and Value. Those last three use the form, so OpenForm has to come
 * first.
 */
#include "tests/client/inventory/InventoryFixture.h"

#include "client/data/UFAppDM.h"
#include "client/shell/UAppManagerDlg.h"
#include "client/shell/USystemDM.h"
#include "client/warehouse/UInventoryForm.h"
#include "platform/db/DataSet.h"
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

namespace {

// A stock row as the booking triggers write it: kind 1 receipt, 4 sale.
QString Stock(int depot, int item, const QString& date, int color, double quantity, int kind,
              int backlog = 0)
{
    // The markers follow the column order, where the backlog comes before the kind, so the last
    // two arguments are filled in the reverse of the parameter order. Quantity carries its sign: a
    // sale is passed as a negative number.
    return u"insert into Remainder (IDDate, IDDepot, IDCommodityDetails, PriceOwner, IDColor, "
           u"Quantity, QuantityIn, BackLog, IDTable) values ('%1', %2, %3, 10, %4, %5, 0, %6, %7)"_s
               .arg(date)
               .arg(depot)
               .arg(item)
               .arg(color)
               .arg(quantity)
               .arg(backlog)
               .arg(kind);
}

} // namespace

void InventoryFixture::SetUpTestSuite()
{
    widgetApp();
    TInventoryForm::RegisterRecordPages();
    database = new TestDatabase(TestDatabase::Content::Schema);
    // The rows go in from the top level down, since each level names the key of the one above. The
    // two lists get keys 1 and 2 by hand, so the generator is moved to 2 and the next list gets 3.
    Exec({u"insert into Depot (IDKey, Text, IsDel) values (1, 'Магазин', 0)"_s,
          u"insert into Depot (IDKey, Text, IsDel) values (2, 'Склад', 0)"_s,
          u"insert into CommodityL0 (IDKey, Text, IsDel) values (1, 'Обои', 0)"_s,
          u"insert into CommodityL0 (IDKey, Text, IsDel) values (2, 'Архив', 1)"_s,
          u"insert into CommodityL1 (IDKey, IDCommodityL0, Text) values (1, 1, 'Флизелин')"_s,
          u"insert into CommodityL2 (IDKey, IDCommodityL1, Text) values (1, 1, 'Эконом')"_s,
          u"insert into Commodity (IDKey, IDCommodityL2, Text, IDMeasure, IDCurrency, Factor, "
          u"IsGroup) values (1, 1, 'Рулоны', 'Рулон', 'UAH', 0, 0)"_s,
          u"insert into Commodity (IDKey, IDCommodityL2, Text, IDMeasure, IDCurrency, Factor, "
          u"IsGroup) values (2, 1, 'Бордюры', 'Штука', 'UAH', 0, 0)"_s,
          u"insert into InventoryList (IDKey, IDDate, IDDepot, IDNo) values (1, '2024-03-01', 1, "
          u"'И-1')"_s,
          u"insert into InventoryList (IDKey, IDDate, IDDepot, IDNo) values (2, '2024-02-01', 2, "
          u"'И-2')"_s,
          u"set generator InventoryListGen to 2"_s});
    list = 1;
    otherList = 2;
    const QStringList names{u"Рулон A"_s, u"Рулон B"_s, u"Рулон C"_s, u"Рулон D"_s,
                            u"Рулон E"_s, u"Рулон F"_s, u"Рулон G"_s, u"Бордюр"_s};
    // The index makes the codes distinct: the first item gets П-0 and Т-0. Only Бордюр belongs to
    // commodity 2.
    for (int i = 0; i < names.size(); ++i) {
        Exec({u"insert into CommodityDetails (IDCommodity, CodePrivate, CodeOwner, Text, "
              u"PropertyText, IDMeasure, IDCurrency, Factor, PriceOwner, PricePrivate) values "
              u"(%1, 'П-%2', 'Т-%2', '%3', 'Серый', 'Рулон', 'UAH', 0, 12, 10)"_s
                  .arg(names[i] == u"Бордюр"_s ? 2 : 1)
                  .arg(i)
                  .arg(names[i])});
        // The insert names no key, so the highest one is read back straight after it and kept
        // under the item's name.
        items[names[i]] = Scalar(u"select max(IDKey) from CommodityDetails"_s).toInt();
    }
    const QString day = u"2024-03-01"_s;
    QStringList stock;
    // Рулон D, Рулон G and Бордюр are left without stock.
    for (const QString& n : {u"Рулон A"_s, u"Рулон B"_s, u"Рулон C"_s, u"Рулон E"_s})
        stock << Stock(1, items[n], day, 0, 10, 1);
    const int f = items[u"Рулон F"_s];
    // Up to 1 March, the date of list 1, depot 1 has 10 - 2 in colour 0 and 6 - 1 in colour 1, 13
    // together. The sale of 2 is marked as backlog; the receipt of 5 a day later and the 4 in
    // depot 2 lie outside that sum.
    stock << Stock(1, f, day, 0, 10, 1) << Stock(1, f, u"2024-03-02"_s, 0, 5, 1)
          << Stock(1, f, day, 0, -2, 4, 1) << Stock(1, f, u"2024-02-20"_s, 1, 6, 1)
          << Stock(1, f, day, 1, -1, 4) << Stock(2, f, day, 0, 4, 1);
    Exec(stock);
}

InventoryFixture::InventoryFixture() = default;
// Defined here because destroying the owned modules and form needs their complete types, which the
// includes above provide.
InventoryFixture::~InventoryFixture() = default;

void InventoryFixture::TearDownTestSuite()
{
    delete database;
    database = nullptr;
}

void InventoryFixture::SetUp()
{
    // Only counts, added lists and the date of list 1 are put back. A test that changes other
    // seeded rows has to restore them itself.
    Exec({u"delete from InventoryData"_s, u"delete from InventoryList where IDKey > 2"_s,
          u"update InventoryList set IDDate = '2024-03-01' where IDKey = 1"_s});
    systemDM = std::make_unique<TSystemDM>(nullptr, programDir.path());
    appDM = std::make_unique<TFAppDM>(nullptr, programDir.path());
    appDM->FIBAppDB->setDatabaseName(database->connectionString());
    appDM->FIBAppDB->setParams(database->params());
    appDM->FIBAppDB->open();
    TAppManagerDlg::InstallRecordDialog(appDM.get());
}

void InventoryFixture::TearDown()
{
    // The form holds a plain pointer to the settings file and works on the modules' data, so it
    // goes before them.
    form.reset();
    settingsFile.reset();
    appDM.reset();
    systemDM.reset();
}

QVariantList InventoryFixture::Select(const QString& sql)
{
    return database->selectColumn(sql);
}

QVariant InventoryFixture::Scalar(const QString& sql)
{
    // Gives an invalid QVariant when the select finds no row.
    return Select(sql).value(0);
}

void InventoryFixture::Exec(const QStringList& statements)
{
    database->execute(statements);
}

// Stores one count for the current list and commits it, so that the form can read it through
// another connection. The item has to be one of the seeded names, as a lookup of another name
// yields a default key without an error.
void InventoryFixture::Count(const QString& item, const QVariant& right, const QVariant& left)
{
    auto db = database->connect();
    db::Transaction tr(*db, {u"write"_s});
    db::Query q(*db, tr);
    q.setSql(u"insert into InventoryData (IDInventoryList, IDCommodityDetails, QuantityRight, "
             u"QuantityLeft) values (?L, ?I, ?R, ?F)"_s);
    q.setParam(u"L"_s, list);
    q.setParam(u"I"_s, items.value(item));
    q.setParam(u"R"_s, right);
    q.setParam(u"F"_s, left);
    q.exec();
    tr.commit();
}

void InventoryFixture::OpenForm(const QStringList& settings)
{
    // The old form goes before its settings file can be replaced below, as it may still point to
    // it.
    form.reset();
    form = std::make_unique<TInventoryForm>();
    if (!settings.isEmpty()) {
        settingsFile = std::make_unique<settings::IniFile>();
        settingsFile->setText(u"[Инвентаризация]\n"_s + settings.join(u'\n') + u'\n');
        form->SlavePropStorage->setIniFile(settingsFile.get());
        // Works only after the file has been attached, and runs before the form is shown.
        form->RestoreSlaveSettings();
    }
    form->resize(1200, 700);
    form->show();
    QApplication::processEvents();
}

// The labels from the root to a header for depot 1 and list 1 as seeded. The date is part of a
// label, so the path no longer fits once a test changes it.
QStringList InventoryFixture::HeaderPath(const QString& header)
{
    return {u"Магазин"_s, u"Дата 01.03.2024 № И-1"_s, u"Обои"_s, u"Флизелин"_s, u"Эконом"_s,
            header};
}

void InventoryFixture::SelectPath(const QStringList& labels)
{
    auto* tree = form->fcDBTreeInv;
    QAbstractItemModel* model = tree->model();
    QModelIndex parent;
    for (const QString& label : labels) {
        // The parent is expanded and the events handled before its children are read.
        if (parent.isValid()) {
            tree->expand(parent);
            QApplication::processEvents();
        }
        QModelIndex found;
        QStringList seen;
        for (int r = 0; r < model->rowCount(parent) && !found.isValid(); ++r) {
            const QModelIndex i = model->index(r, 0, parent);
            seen << i.data().toString();
            if (i.data().toString() == label)
                found = i;
        }
        // A failed assertion leaves only this function, so the caller runs on with the last node
        // found still current. The message lists the labels seen at that level.
        ASSERT_TRUE(found.isValid())
            << "no node " << label.toStdString() << " among " << seen.join(u", "_s).toStdString();
        // Every node on the way becomes current in turn, so the form reacts to each step and not
        // just to the last one.
        tree->setCurrentIndex(found);
        QApplication::processEvents();
        parent = found;
    }
    form->UpdateActions();
}

// Returns the row whose SLAVEID is the item's key, or -1 if the data set is closed or has no such
// row.
int InventoryFixture::Row(const QString& item) const
{
    const db::DataSet* ds = form->InventoryData;
    if (!ds->isOpen())
        return -1;
    const int field = ds->fieldIndex(u"SLAVEID"_s);
    for (int r = 0; r < ds->recordCount(); ++r) {
        if (ds->value(r, field).toInt() == items.value(item))
            return r;
    }
    return -1;
}

// A missing row gives an invalid QVariant, which is easily taken for an empty field; Row tells the
// two apart.
QVariant InventoryFixture::Value(const QString& item, const QString& field) const
{
    const int row = Row(item);
    return row < 0 ? QVariant()
                   : form->InventoryData->value(row, form->InventoryData->fieldIndex(field));
}

} // namespace vorta::test
