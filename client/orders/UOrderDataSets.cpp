/*
 * Builds the data sets of the order windows and returns them configured but not opened. NewDataSet
 * gives each its name, select and transactions; the other factories add write statements, a key
 * generator, a master and an AfterOpen handler as needed. Labels and formats are set in that
 * handler because they look up fields by name. The caller opens the sets, masters before details.
 */
#include "client/orders/UOrderDataSets.h"

#include "client/data/UDataSetGroup.h"
#include "client/data/UFAppDM.h"
#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "platform/db/PlainStatements.h"
#include "platform/db/Transaction.h"

using namespace Qt::StringLiterals;
using vorta::db::AbstractDataSet;
using vorta::db::DataSet;
using vorta::db::DataSetEvent;

namespace OrderDataSets {

// The join with Remainder can give several rows for one order line, so the stock is summed and the
// rest is grouped back to one row per line: stock rows of 3 and 4 give 7. The colour test stands
// in the join condition, not in the where clause, so a line without stock stays, with an empty
// sum. A plain column added to the select must also be added to the grouping.
const QString kOrderContentSql =
    u"Select A.IDKey, A.IDOrderList, A.IDCommodityDetails, A.IDText, A.PriceOwner, A.Discount, "
    u"A.PricePlane, A.PriceSale, A.IDColor, A.Quantity, A.QuantityDepot1, A.QuantityDepot2, "
    u"A.IDDateshipping, B.Text as TextCommodityDetails, B.PropertyText, B.CodePrivate, "
    u"B.CodeOwner, B.IDMeasure, (A.Quantity*A.PriceSale) as AmountSale, Sum(E.Quantity) as "
    u"QuantityRemainder from OrderContent A left join CommodityDetails B on "
    u"A.IDCommodityDetails=B.IDKey left join Remainder E on "
    u"A.IDCommodityDetails=E.IDCommodityDetails and E.IDColor=A.IDColor where "
    u"A.IDOrderList=?IDKey Group by A.IDKey, A.IDOrderList, A.IDCommodityDetails, A.IDText, "
    u"A.PriceOwner, A.Discount, A.IDDateshipping, A.PricePlane, A.PriceSale, A.IDColor, "
    u"A.Quantity, A.QuantityDepot1, A.QuantityDepot2, B.Text, B.PropertyText, B.CodePrivate, "
    u"B.CodeOwner, B.IDMeasure"_s;

// Without AppDM the data set has its select but no database or transactions, so it cannot be
// opened until they are set.
DataSet* NewDataSet(TFAppDM* AppDM, QObject* Owner, const QString& Name, const QString& Select)
{
    auto* ds = new DataSet(Owner);
    ds->setName(Name);
    ds->setSelectSql(Select);
    ds->setTrimCharFields(true);
    if (AppDM) {
        ds->setDatabase(AppDM->FIBAppDB);
        ds->setTransaction(AppDM->TrRead);
        ds->setUpdateTransaction(AppDM->TrWrite);
    }
    return ds;
}

// IDKEY is the key of every table handled here and is not repeated in Columns. With Refresh false
// the refresh statement is left as it was.
void SetPlainStatements(DataSet* DataSet, const QString& Table, const QStringList& Columns,
                        bool Refresh)
{
    const vorta::db::PlainStatements s = vorta::db::plainStatements(Table, {u"IDKEY"_s}, Columns);
    DataSet->setInsertSql(s.insertSql);
    DataSet->setUpdateSql(s.updateSql);
    DataSet->setDeleteSql(s.deleteSql);
    if (Refresh)
        DataSet->setRefreshSql(s.refreshSql);
}

// A field that the select does not return is passed over, so one list of names can serve different
// selects.
void Label(AbstractDataSet& DataSet, const QString& Field, const QString& Text)
{
    if (vorta::db::Field* f = DataSet.findField(Field))
        f->setLabel(Text);
}

void Format(AbstractDataSet& DataSet, const QStringList& Fields, const QString& Text)
{
    for (const QString& name : Fields) {
        if (vorta::db::Field* f = DataSet.findField(name))
            f->setDisplayFormat(Text);
    }
}

DataSet* NewCustomerL1(TFAppDM* AppDM, QObject* Owner)
{
    DataSet* ds =
        NewDataSet(AppDM, Owner, u"CustomerL1"_s, u"Select * from CustomerL1 order by text"_s);
    SetPlainStatements(ds, u"CUSTOMERL1"_s, {u"TEXT"_s, u"DISCRIPTION"_s}, true);
    ds->setGenerator(u"CUSTOMERL1GEN"_s);
    ds->setHandler(DataSetEvent::AfterOpen,
                   [](AbstractDataSet& d) { Label(d, u"TEXT"_s, u"Группа клиентов"_s); });
    return ds;
}

// Customers follow the group that is current in Master. IDCUSTOMERL1 is among the written columns,
// so the caller must fill it in a new record.
DataSet* NewCustomer(TFAppDM* AppDM, QObject* Owner, DataSet* Master)
{
    DataSet* ds = NewDataSet(AppDM, Owner, u"Customer"_s,
                             u"Select * from Customer where IDCustomerL1=:IDKey order by text"_s);
    SetPlainStatements(ds, u"CUSTOMER"_s,
                       {u"TEXT"_s, u"IDCUSTOMERL1"_s, u"CITY"_s, u"ADRES"_s, u"PHONE"_s, u"FAX"_s,
                        u"EMAIL"_s, u"BOSSNAME"_s, u"IDDISCOUNTCATEGORYCAL"_s, u"DISCRIPTION"_s,
                        u"CODE1"_s, u"CODE2"_s, u"CODE3"_s, u"AMOUNTLIMIT"_s},
                       false);
    ds->setGenerator(u"CUSTOMERGEN"_s, u"IDKEY"_s, DataSet::GeneratorMode::OnNewRecord);
    ds->setMaster(Master);
    ds->setHandler(DataSetEvent::AfterOpen,
                   [](AbstractDataSet& d) { Label(d, u"TEXT"_s, u"Название"_s); });
    return ds;
}

// Sets no insert, update or delete statements; a caller that edits the lines has to supply them.
DataSet* NewOrderContent(TFAppDM* AppDM, QObject* Owner, DataSet* Master)
{
    DataSet* ds = NewDataSet(AppDM, Owner, u"OrderContent"_s, kOrderContentSql);
    ds->setMaster(Master);
    ds->setHandler(DataSetEvent::AfterOpen, [](AbstractDataSet& d) {
        Format(d,
               {u"PRICEOWNER"_s, u"DISCOUNT"_s, u"PRICEPLANE"_s, u"PRICESALE"_s, u"QUANTITY"_s,
                u"QUANTITYDEPOT1"_s, u"QUANTITYDEPOT2"_s, u"AMOUNTSALE"_s, u"QUANTITYREMAINDER"_s,
                u"DepotQuantity"_s},
               u"###,##0.00"_s);
        Format(d, {u"IDDATESHIPPING"_s}, u"dd.mm.yyyy"_s);
        Label(d, u"TEXTCOMMODITYDETAILS"_s, u"Название товара"_s);
    });
    // The stock on hand of the line: never shown below zero.
    ds->addField(u"DepotQuantity"_s, vorta::db::FieldType::Double,
                 vorta::db::FieldKind::Calculated);
    // An empty sum and a negative one both give 0, and other values are rounded to two decimals:
    // -3 gives 0 and 2.346 gives 2.35. The field is worked out for display and does not come from
    // the select.
    ds->setHandler(DataSetEvent::OnCalcFields, [](AbstractDataSet& d) {
        const QVariant rest = d.value(u"QUANTITYREMAINDER"_s);
        const double v = rest.isNull() ? 0 : rest.toDouble();
        d.setValue(u"DepotQuantity"_s, v < 0 ? 0.0 : RoundHalfUp(v, 2));
    });
    return ds;
}

// The name is compared in upper case, so DepotQuantity and DEPOTQUANTITY get the same width, here
// the default of 90.
int LineColumnWidth(const QString& Field)
{
    const QString f = Field.toUpper();
    if (f == u"TEXTCOMMODITYDETAILS"_s)
        return 220;
    if (f == u"PROPERTYTEXT"_s || f == u"IDTEXT"_s)
        return 130;
    if (f == u"IDCOLOR"_s)
        return 65;
    if (f == u"CODEPRIVATE"_s || f == u"CODEOWNER"_s || f == u"IDDATESHIPPING"_s ||
        f == u"IDMEASURE"_s)
        return 95;
    return 90;
}

// The position in the list is the stored mark, so the order must not change.
QStringList ColorNames()
{
    return {u"Красный"_s, u"Синий"_s};
}

} // namespace OrderDataSets
