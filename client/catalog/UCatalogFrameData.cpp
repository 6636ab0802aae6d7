// The catalogue panel's data sets: their statements, master/detail links, defaults of new
// records and the handler of their container.
#include "client/catalog/UCatalogFrame.h"
#include "client/data/UFAppDM.h"
#include "client/shell/USystemDM.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetsContainer.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/PlainStatements.h"
#include "platform/db/Transaction.h"
#include "platform/grid/DBGrid.h"
#include "platform/ui/Ui.h"

#include <QDate>

using namespace Qt::StringLiterals;
using vorta::db::AbstractDataSet;
using vorta::db::DataSet;
using vorta::db::DataSetEvent;
using vorta::db::FieldKind;
using vorta::db::FieldType;

namespace {

const QString kServerError = u"Ошибка! Сообщение сервера:\r%1"_s;

// The rate of an item's currency into the view currency, as it enters a price: an item priced in
// the view currency needs no exchange row.
const QString kRate = u"IIF(A.IDCurrency=?IDCurrencyDlg, 1, D.Amount)"_s;
// The latest rate of the item's currency into the view currency dated on or before IDDate.
const QString kExchangeJoin =
    u"left join Exchange D on A.IDCurrency=D.IDCurrency1 and D.IDCurrency2=?IDCurrencyDlg and "
    u"D.IDDate = (Select Max(R.IDDate) from Exchange R where R.IDDate<=?IDDate and "
    u"R.IDCurrency1=A.IDCurrency and R.IDCurrency2=?IDCurrencyDlg) "_s;

// Builds both the opening statement and the refresh of a single row, so the two return the same
// columns. The where text ends the statement and may therefore carry an order by as well. With a
// price of 10 and a latest rate of 41.5, PriceSale is 415; an item already priced in the view
// currency keeps 10. An item without a rate stays in the list, thanks to the left join, but its
// converted prices are null.
QString DetailsSelect(const QString& where)
{
    return u"Select A.*,B.Text as DiscountCategoryText, C.Style1,C.Style2,C.Style3,C.Style4,"
           u"C.Color,D.Amount,(A.priceowner*"_s +
           kRate + u") as PriceSale,(A.pricePrivate*"_s + kRate +
           u") as NewPricePrivate from CommodityDetails A "_s + kExchangeJoin +
           u"left join DiscountCategory B on A.IDDiscountCategory=B.IDKey left join "
           u"SupplyCategory C on A.IDSupplyCategory=C.IDKey where "_s +
           where;
}

// One row for each item of the header, with purchase price, sale price, the customer's discount
// and the stock. PriceBuy applies the percentages in turn: a PricePrivate of 100 with discount 10,
// customs 5 and tax 20 gives 100*0.9*1.05*1.2 = 113.4 before the rate; TransportDuties is returned
// but does not enter it. Receipts count up to IDDate, issues whatever their date: +10 earlier, +5
// later and -3 later give 7. Items without stock rows remain, with a null Quantity.
const QString kOrderListSelect =
    u"Select A.IDKey, A.CodePrivate, A.CodeOwner, A.Text, A.PropertyText, A.IDMeasure, "
    u"A.IDCurrency, A.IDDiscountCategory, A.IDSupplyCategory, A.Factor, C.Style1, C.Style2, "
    u"C.Style3, C.Style4, C.Color, A.PricePrivate, A.SaleDiscount, A.CustomerDuties, A.TaxDuties, "
    u"A.TransportDuties, (A.PricePrivate*(100-A.SaleDiscount)/100*(A.CustomerDuties+100)/100*"
    u"(A.TaxDuties+100)/100*"_s +
    kRate +
    u") as PriceBuy, A.PriceOwner, D.Amount, f_DoubleAbs(B.Discount) as Discount, "
    u"(A.PriceOwner*"_s +
    kRate + u") as PriceSale, (A.PriceOwner*"_s + kRate +
    u"*(100-f_DoubleAbs(B.Discount))/100) as PriceSaleDiscount, Sum(E.quantity) as Quantity "
    u"from CommodityDetails A "_s +
    kExchangeJoin +
    u"left join DiscountCustomer B on A.IDDiscountCategory=B.IDDiscountCategory and "
    u"B.IDCustomer=?IDCustomer left join SupplyCategory C on A.IDSupplyCategory=C.IDKey left "
    u"join Remainder E on A.IDKey=E.IDCommodityDetails and @@EBACKLOG%E.BackLog>=0@ and "
    u"@@EIDColor%E.IDColor>0@ and ((E.IDDate<=?IDDate and E.Quantity>0) or (E.Quantity<0)) "
    u"where A.IDCommodity=?IDKey Group by A.IDKey, A.CodePrivate, A.CodeOwner, A.Text, "
    u"A.PropertyText, A.IDMeasure, A.IDCurrency, A.IDDiscountCategory , A.IDSupplyCategory, "
    u"A.Factor, C.Style1, C.Style2, C.Style3, C.Style4, C.Color, A.PriceOwner, A.PricePrivate, "
    u"A.SaleDiscount, A.CustomerDuties, A.TaxDuties, A.TransportDuties, D.Amount, "
    u"f_DoubleAbs(B.Discount)"_s;

// Stock of one depot, grouped by item, stock price and colour, so one IDKey can come back in
// several rows. PriceOwner is the price kept with the stock row, not the item's present one.
// Receipts after IDDate are left out while issues count at whatever date, and the having clause
// drops groups that are used up: +10 and -10 give no row.
const QString kRemainderSelect =
    u"select B.idcommoditydetails as IDKey, A.codeowner, A.codeprivate, A.idmeasure, A.text, "
    u"A.textadd, A.propertytext, B.priceowner, B.idcolor, Sum(B.quantity) as Quantity from "
    u"Remainder B,CommodityDetails A where B.idcommoditydetails=A.IDKey and B.IDDepot=?IDDepot "
    u"and A.idcommodity=?IDKey and ((B.IDDate<=?IDDate and B.Quantity>0) or (B.Quantity<0)) "
    u"Group by A.codeowner, A.codeprivate, A.idmeasure, A.text, A.textadd, A.propertytext, "
    u"B.idcommoditydetails, B.priceowner, B.idcolor Having Sum(B.quantity)>0"_s;

// The same depot stock as kRemainderSelect, with sale prices added. B.priceowner comes back as
// stored, while PriceSale and PriceSaleDiscount start from the item's own price: 200 at rate 1
// with a discount of 15 gives 170. The exchange condition repeats kExchangeJoin and has to be
// changed together with it. A.PriceOwner and A.IDCurrency are grouped because the price
// expressions use them.
const QString kSaleSelect =
    u"select B.idcommoditydetails as IDKey, A.codeowner, A.codeprivate, A.idmeasure, A.text, "
    u"A.textadd, A.propertytext, B.priceowner, B.idcolor, D.Amount, f_DoubleAbs(E.Discount) as "
    u"Discount, (A.priceowner*"_s +
    kRate + u") as PriceSale, (A.priceowner*"_s + kRate +
    u"*(100-f_DoubleAbs(E.Discount))/100) as PriceSaleDiscount, Sum(B.quantity) as Quantity "
    u"from Remainder B,CommodityDetails A left join Exchange D on D.IDCurrency1=A.IDCurrency and "
    u"D.IDCurrency2=?IDCurrencyDlg and D.IDDate = (Select Max(R.IDDate) from Exchange R where "
    u"R.IDDate<=?IDDate and R.IDCurrency1=A.IDCurrency and R.IDCurrency2=?IDCurrencyDlg) left "
    u"join DiscountCustomer E on A.IDDiscountCategory=E.IDDiscountCategory and "
    u"E.IDCustomer=?IDCustomer where B.idcommoditydetails=A.IDKey and B.IDDepot=?IDDepot and "
    u"A.idcommodity=?IDKey and ((B.IDDate<=?IDDate and B.Quantity>0) or (B.Quantity<0)) Group "
    u"by A.codeowner, A.codeprivate, A.idmeasure, A.text, A.textadd, A.propertytext, "
    u"B.idcommoditydetails, B.priceowner, B.idcolor, D.Amount, A.PriceOwner, A.IDCurrency, "
    u"f_DoubleAbs(E.Discount) Having Sum(B.quantity)>0"_s;

// The columns written to COMMODITYDETAILS. Those that DetailsSelect joins or calculates, such as
// AMOUNT and PRICESALE, must stay out because the statements address this one table. IDKEY is
// missing since SetPlainStatements passes it separately as the key. A new stored column has to be
// added here, or an edit of it will not reach the table.
const QStringList kDetailsColumns{u"IDCOMMODITY"_s,
                                  u"CODEPRIVATE"_s,
                                  u"CODEOWNER"_s,
                                  u"TEXT"_s,
                                  u"TEXTADD"_s,
                                  u"PROPERTYTEXT"_s,
                                  u"PROPERTYTEXTADD"_s,
                                  u"IDMEASURE"_s,
                                  u"IDCURRENCY"_s,
                                  u"IDMEASUREADD"_s,
                                  u"IDDISCOUNTCATEGORY"_s,
                                  u"IDSUPPLYCATEGORY"_s,
                                  u"FACTOR"_s,
                                  u"PRICEPRIVATE"_s,
                                  u"PRICEOWNER"_s,
                                  u"QUANTITYPLANE"_s,
                                  u"FORMULATEXT"_s,
                                  u"FORMULATARGET"_s,
                                  u"ISDEL"_s,
                                  u"DISCRIPTION"_s,
                                  u"PICTURE"_s,
                                  u"PICTUREEXT"_s,
                                  u"SUMMARY"_s,
                                  u"SALEDISCOUNT"_s,
                                  u"TRANSPORTDUTIES"_s,
                                  u"CUSTOMERDUTIES"_s,
                                  u"TAXDUTIES"_s};

// The same kind of list for the header table. It has no price columns, which is why SetDefaults
// starts an item's prices at zero instead of copying them from the header.
const QStringList kHeaderColumns{u"IDCOMMODITYL2"_s,
                                 u"TEXT"_s,
                                 u"TEXTADD"_s,
                                 u"IDMEASURE"_s,
                                 u"IDMEASUREADD"_s,
                                 u"IDCURRENCY"_s,
                                 u"IDDISCOUNTCATEGORY"_s,
                                 u"IDSUPPLYCATEGORY"_s,
                                 u"FACTOR"_s,
                                 u"FORMULATEXT"_s,
                                 u"FORMULATARGET"_s,
                                 u"PICTURE"_s,
                                 u"PICTUREEXT"_s,
                                 u"ISDEL"_s,
                                 u"ISGROUP"_s,
                                 u"DISCRIPTION"_s,
                                 u"PROPERTYTEXT"_s,
                                 u"PROPERTYTEXTADD"_s,
                                 u"SALEDISCOUNT"_s,
                                 u"TRANSPORTDUTIES"_s,
                                 u"CUSTOMERDUTIES"_s,
                                 u"TAXDUTIES"_s};

// A server data set of the panel on the shared transactions, trimming its char fields.
DataSet* NewDataSet(TFAppDM* appDM, QObject* owner, const QString& name, const QString& select)
{
    auto* ds = new DataSet(owner);
    ds->setName(name);
    ds->setSelectSql(select);
    ds->setTrimCharFields(true);
    // Without AppDM the set is still created, so the links between sets can be built, but it has
    // no database to open on.
    if (appDM) {
        ds->setDatabase(appDM->FIBAppDB);
        ds->setTransaction(appDM->TrRead);
        // Reading and writing use separate transactions, so a grid edit can be committed or rolled
        // back on TrWrite without ending TrRead, which the open lists use.
        ds->setUpdateTransaction(appDM->TrWrite);
    }
    return ds;
}

// The plain statements by key of a catalogue table: insert of the key and the columns, update
// of the columns, delete by the old key.
void SetPlainStatements(DataSet* ds, const QString& table, const QStringList& columns)
{
    const vorta::db::PlainStatements plain =
        vorta::db::plainStatements(table, {u"IDKEY"_s}, columns);
    ds->setInsertSql(plain.insertSql);
    ds->setUpdateSql(plain.updateSql);
    ds->setDeleteSql(plain.deleteSql);
    // A refresh statement set earlier is kept. CommodityDetails depends on this: the plain
    // statement would read the row without its joined texts and converted prices.
    if (ds->refreshSql().isEmpty())
        ds->setRefreshSql(plain.refreshSql);
}

void Format(AbstractDataSet& ds, const QStringList& fields, const QString& format)
{
    for (const QString& name : fields) {
        // A name the set does not have is skipped, so a changed select does not break the
        // formatting.
        if (vorta::db::Field* f = ds.findField(name))
            f->setDisplayFormat(format);
    }
}

void Label(AbstractDataSet& ds, const QString& field, const QString& label)
{
    if (vorta::db::Field* f = ds.findField(field))
        f->setLabel(label);
}

} // namespace

// Builds the four tree levels, the search set and the two lookup lists. It has to run before
// CreateDetails, which uses CatalogContainer, Commodity, DiscountCategory and SupplyCategory.
void TCatalogFrame::CreateDataSets()
{
    CatalogContainer = new vorta::db::DataSetsContainer(this);
    CatalogContainer->setObjectName(u"CatalogContainer"_s);
    // The sets attached to the container share this one handler, which tells them apart by
    // address.
    CatalogContainer->setHandler(
        [this](AbstractDataSet& ds, int event) { CatalogDataSetEvent(ds, event); });

    // Ordering by ISDel first groups the sections by that mark, and by name within each group.
    CommodityL0 = NewDataSet(
        m_context.AppDM, this, u"CommodityL0"_s,
        u"Select * from CommodityL0 where @@SupplierFilter%ISDel>=0@ order by ISDel,text"_s);
    // IDKey in this statement is the key of the parent row, supplied through the master link set
    // below; the two levels after it work the same way.
    CommodityL1 =
        NewDataSet(m_context.AppDM, this, u"CommodityL1"_s,
                   u"Select * from CommodityL1 where IDCommodityL0=?IDKey order by text"_s);
    CommodityL2 =
        NewDataSet(m_context.AppDM, this, u"CommodityL2"_s,
                   u"Select * from CommodityL2 where IDCommodityL1=?IDKey order by text"_s);
    Commodity = NewDataSet(m_context.AppDM, this, u"Commodity"_s,
                           u"Select * from Commodity where IDCommodityL2=?IDKey order by text"_s);
    // Columns common to the three upper levels. CommodityL1 and CommodityL2 put their parent key
    // in front, while CommodityL0 has no parent.
    const QStringList levelColumns{u"TEXT"_s, u"TEXTADD"_s, u"ISDEL"_s, u"DISCRIPTION"_s};
    SetPlainStatements(CommodityL0, u"COMMODITYL0"_s, levelColumns);
    SetPlainStatements(CommodityL1, u"COMMODITYL1"_s,
                       QStringList{u"IDCOMMODITYL0"_s} + levelColumns);
    SetPlainStatements(CommodityL2, u"COMMODITYL2"_s,
                       QStringList{u"IDCOMMODITYL1"_s} + levelColumns);
    SetPlainStatements(Commodity, u"COMMODITY"_s, kHeaderColumns);
    const QList<QPair<DataSet*, QString>> generators{{CommodityL0, u"COMMODITYL0GEN"_s},
                                                     {CommodityL1, u"COMMODITYL1GEN"_s},
                                                     {CommodityL2, u"COMMODITYL2GEN"_s},
                                                     {Commodity, u"COMMODITYGEN"_s}};
    for (const auto& [ds, gen] : generators) {
        // The key is drawn when the row is created, not when it is posted, so a new record has its
        // IDKEY while it is still being edited.
        ds->setGenerator(gen, u"IDKEY"_s, DataSet::GeneratorMode::OnNewRecord);
        ds->setContainer(CatalogContainer);
    }
    // Each level follows the current row of the one above, so moving in CommodityL0 changes what
    // all the lower levels list.
    CommodityL1->setMaster(CommodityL0);
    CommodityL2->setMaster(CommodityL1);
    Commodity->setMaster(CommodityL2);
    const QList<QPair<DataSet*, QString>> labels{{CommodityL0, u"Название раздела"_s},
                                                 {CommodityL1, u"Название группы товаров"_s},
                                                 {CommodityL2, u"Название подгруппы товаров"_s},
                                                 {Commodity, u"Название товара"_s}};
    for (const auto& [ds, label] : labels) {
        // A lambda cannot capture a structured binding before C++20, so the label is first copied
        // into an ordinary variable.
        const QString text = label;
        ds->setHandler(DataSetEvent::AfterOpen,
                       [text](AbstractDataSet& d) { Label(d, u"TEXT"_s, text); });
    }

    // Returns the keys of an item's whole path for JumpInDetails. The joins are inner ones, so an
    // item with a missing parent at some level gives no row. The set is not attached to the
    // container, and its opening therefore does not reach CatalogDataSetEvent.
    SearchByIDKey = NewDataSet(
        m_context.AppDM, this, u"SearchByIDKey"_s,
        u"Select E.IDKey, E.IDCommodity, D.IDCommodityL2, C.IDCommodityL1, B.IDCommodityL0 from "
        u"CommodityL0 A,CommodityL1 B,CommodityL2 C,Commodity D,CommodityDetails E where "
        u"E.IDKey=?IDKey and E.IDCommodity=D.IDKey and D.IDCommodityL2=C.IDKey and "
        u"C.IDCommodityL1=B.IDKey and B.IDCommodityL0=A.IDKey"_s);
    SearchByIDKey->setReadOnly(true);
    DiscountCategory = NewDataSet(
        m_context.AppDM, this, u"DiscountCategory"_s,
        u"Select IDKey,Text from discountcategory where IDCommodityL0=?IDKey order by text"_s);
    DiscountCategory->setReadOnly(true);
    // Discount categories belong to a section, so the lookup offers those of the current
    // CommodityL0 row. Supply categories below are common to the catalogue and have no master.
    DiscountCategory->setMaster(CommodityL0);
    SupplyCategory = NewDataSet(m_context.AppDM, this, u"SupplyCategory"_s,
                                u"Select IDKey,Text from SupplyCategory order by text"_s);
    SupplyCategory->setReadOnly(true);
}

// Builds the editable item set and three read-only views of the same items: for orders, for depot
// stock and for sale. All four hang on the current Commodity row; m_currentDetails points to the
// one in use.
void TCatalogFrame::CreateDetails()
{
    CommodityDetails = NewDataSet(m_context.AppDM, this, u"CommodityDetails"_s,
                                  DetailsSelect(u"A.IDCommodity=?IDKey order by A.text"_s));
    // The posted row is read again with its prices in the view currency.
    CommodityDetails->setRefreshSql(DetailsSelect(u"A.IDKey=?IDKEY"_s));
    // Must come after setRefreshSql above, because SetPlainStatements fills in a refresh statement
    // where none is set.
    SetPlainStatements(CommodityDetails, u"COMMODITYDETAILS"_s, kDetailsColumns);
    CommodityDetails->setGenerator(u"COMMODITYDETAILSGEN"_s, u"IDKEY"_s,
                                   DataSet::GeneratorMode::OnNewRecord);
    // Starting values for the two parameters of the rate: prices are shown in hryvnia at the
    // latest rate up to today. An item priced in UAH then takes the rate 1 and needs no Exchange
    // row.
    CommodityDetails->setParam(u"IDCurrencyDlg"_s, u"UAH"_s);
    CommodityDetails->setParam(u"IDDate"_s, QDate::currentDate());
    // Lookup fields show the category's name while the row stores its key. They are not in
    // kDetailsColumns, so they are not written.
    vorta::db::Field* look = CommodityDetails->addField(u"LookDiscountCategory"_s,
                                                        FieldType::String, FieldKind::Lookup, 50);
    look->setLookup(u"IDDISCOUNTCATEGORY"_s, DiscountCategory, u"IDKEY"_s, u"TEXT"_s);
    look = CommodityDetails->addField(u"LookSupplycategory"_s, FieldType::String, FieldKind::Lookup,
                                      50);
    look->setLookup(u"IDSUPPLYCATEGORY"_s, SupplyCategory, u"IDKEY"_s, u"TEXT"_s);
    CommodityDetails->setHandler(DataSetEvent::AfterOpen, [](AbstractDataSet& ds) {
        Label(ds, u"TEXT"_s, u"Название товара"_s);
        // The view-currency prices are read-only through their grid columns: a record copy
        // still carries them into the new row.
        Format(ds, {u"AMOUNT"_s, u"PRICESALE"_s, u"NEWPRICEPRIVATE"_s}, u"###,##0.00"_s);
    });
    // A server refusal of a grid post keeps the row for correction (Algorithms, step 5).
    CommodityDetails->setPostErrorHandler([this](AbstractDataSet&, const vorta::db::Error& e) {
        // Outside grid editing the error is passed on to whoever called post.
        if (!m_gridEditing)
            return vorta::db::PostErrorAction::Fail;
        vorta::ui::error(kServerError.arg(e.message()), this);
        // The refused statement has left the write transaction open; it is ended here so that the
        // corrected row is not posted into it. The Abort returned afterwards is swallowed by
        // RunGuarded, so the user sees one message.
        if (m_context.AppDM && m_context.AppDM->TrWrite->isActive())
            m_context.AppDM->TrWrite->rollback();
        return vorta::db::PostErrorAction::Abort;
    });

    CommodityDetailsOrderList =
        NewDataSet(m_context.AppDM, this, u"CommodityDetailsOrderList"_s, kOrderListSelect);
    // Calculated on the client from QUANTITY, which the select returns as null for items without
    // stock rows.
    CommodityDetailsOrderList->addField(u"QuantityDepot"_s, FieldType::Double,
                                        FieldKind::Calculated);
    CommodityDetailsOrderList->setHandler(DataSetEvent::OnCalcFields, [](AbstractDataSet& ds) {
        // Null and negative stock are both shown as zero: null gives 0, -3 gives 0 and 7 gives 7.
        // QUANTITY itself keeps the real figure.
        const QVariant q = ds.value(u"QUANTITY"_s);
        ds.setValue(u"QuantityDepot"_s, !q.isNull() && q.toDouble() >= 0 ? q.toDouble() : 0.0);
    });
    CommodityDetailsOrderList->setHandler(DataSetEvent::AfterOpen, [](AbstractDataSet& ds) {
        Label(ds, u"TEXT"_s, u"Название товара"_s);
        Label(ds, u"QuantityDepot"_s, u"Остаток товара"_s);
        Format(ds,
               {u"PRICEBUY"_s, u"PRICEOWNER"_s, u"PRICEPRIVATE"_s, u"PRICESALE"_s,
                u"PRICESALEDISCOUNT"_s, u"AMOUNT"_s, u"DISCOUNT"_s, u"QUANTITY"_s,
                u"QuantityDepot"_s},
               u"#,##0.00"_s);
    });
    CommodityDetailsRemainder =
        NewDataSet(m_context.AppDM, this, u"CommodityDetailsRemainder"_s, kRemainderSelect);
    CommodityDetailsRemainder->setHandler(DataSetEvent::AfterOpen, [](AbstractDataSet& ds) {
        Label(ds, u"TEXT"_s, u"Название товара"_s);
        Format(ds, {u"PRICEOWNER"_s, u"QUANTITY"_s}, u"###,##0.00"_s);
    });
    CommodityDetailsSale =
        NewDataSet(m_context.AppDM, this, u"CommodityDetailsSale"_s, kSaleSelect);
    CommodityDetailsSale->setHandler(DataSetEvent::AfterOpen, [](AbstractDataSet& ds) {
        Label(ds, u"TEXT"_s, u"Название товара"_s);
        Format(
            ds,
            {u"PRICEOWNER"_s, u"PRICESALE"_s, u"PRICESALEDISCOUNT"_s, u"DISCOUNT"_s, u"QUANTITY"_s},
            u"###,##0.00"_s);
        // A rate needs more digits than a price: 41.25375 would show as 41.25 in the format used
        // above.
        Format(ds, {u"AMOUNT"_s}, u"###,##0.00000"_s);
    });
    // The settings common to the four item sets; the container link also brings their events to
    // CatalogDataSetEvent.
    for (DataSet* ds : {CommodityDetails, CommodityDetailsOrderList, CommodityDetailsRemainder,
                        CommodityDetailsSale}) {
        ds->setMaster(Commodity);
        ds->setContainer(CatalogContainer);
        // The user's column sort is applied again after every refresh.
        ds->setPersistentSorting(true);
        // The other three are joined and grouped results without insert, update or delete
        // statements, so CommodityDetails is the one set that accepts changes.
        if (ds != CommodityDetails)
            ds->setReadOnly(true);
    }
}

// Fills a new row when CatalogDataSetEvent reports OnNewRecord. The parent key comes from the
// current row of the level above, so that level must stand on the intended parent when the insert
// starts. A set that matches none of the five is left as it is.
void TCatalogFrame::SetDefaults(AbstractDataSet& DataSet)
{
    // Fields missing from the set are passed over, so one list of names can serve without checks
    // at each call.
    auto set = [&DataSet](const QString& field, const QVariant& value) {
        if (DataSet.findField(field))
            DataSet.setValue(field, value);
    };
    if (&DataSet == CommodityL0) {
        set(u"IsDel"_s, 0);
    } else if (&DataSet == CommodityL1) {
        set(u"IDCommodityL0"_s, CommodityL0->value(u"IDKEY"_s));
        set(u"IsDel"_s, 0);
    } else if (&DataSet == CommodityL2) {
        set(u"IDCommodityL1"_s, CommodityL1->value(u"IDKEY"_s));
        set(u"IsDel"_s, 0);
    } else if (&DataSet == Commodity) {
        set(u"IDCommodityL2"_s, CommodityL2->value(u"IDKEY"_s));
        set(u"IDMeasure"_s, u"Штука"_s);
        set(u"IDCurrency"_s, u"UAH"_s);
        set(u"FORMULATARGET"_s, 1);
        set(u"Factor"_s, -1);
        set(u"IsDel"_s, 0);
        set(u"IsGroup"_s, 0);
        // The percentages start at zero rather than null, because a null factor would make the
        // whole PriceBuy product null.
        for (const QString& f :
             {u"SaleDiscount"_s, u"TransportDuties"_s, u"CustomerDuties"_s, u"TaxDuties"_s})
            set(f, 0);
    } else if (&DataSet == CommodityDetails) {
        set(u"IDCommodity"_s, Commodity->value(u"IDKEY"_s));
        // An item starts as a copy of its header: with a header in EUR and a SaleDiscount of 5,
        // the new item gets EUR and 5. Later changes to the header do not pass through here and
        // leave existing items alone.
        for (const QString& f :
             {u"IDMeasure"_s, u"IDMeasureAdd"_s, u"PropertyTextAdd"_s, u"PropertyText"_s,
              u"IDCurrency"_s, u"IDDiscountCategory"_s, u"IDSupplyCategory"_s, u"Factor"_s,
              u"FormulaText"_s, u"FORMULATARGET"_s, u"SaleDiscount"_s, u"TransportDuties"_s,
              u"CustomerDuties"_s, u"TaxDuties"_s})
            set(f, Commodity->value(f));
        // These values belong to the item alone, so they start at zero instead of coming from the
        // header.
        for (const QString& f :
             {u"IsDel"_s, u"QuantityPlane"_s, u"PricePrivate"_s, u"PriceOwner"_s})
            set(f, 0);
    }
}

// Handles the events of the tree levels and the item sets. Records edited through a dialog are
// handed to AppDM. For items edited in the grid this method ends the write transaction itself: a
// post commits it and a cancel rolls it back, while a refused post is rolled back by the
// post-error handler in CreateDetails.
void TCatalogFrame::CatalogDataSetEvent(AbstractDataSet& DataSet, int Event)
{
    const auto event = DataSetEvent(Event);
    const bool details = &DataSet == CommodityDetails;
    switch (event) {
    case DataSetEvent::AfterOpen:
        // The sort marks belong to the grid on screen, so the opening of an item set that is not
        // the current one is ignored.
        if (&DataSet == m_currentDetails && m_context.System)
            m_context.System->OnSortMarkingChanged(m_currentGrid);
        break;
    case DataSetEvent::OnNewRecord:
        SetDefaults(DataSet);
        break;
    case DataSetEvent::AfterInsert:
    case DataSetEvent::AfterEdit:
        // Items edited in the grid get no record dialog.
        if (details && m_gridEditing)
            break;
        if (m_context.AppDM) {
            // AppDM's handler takes a DataSet, while the container hands over the base type; a set
            // of another kind is passed over.
            if (auto* ds = qobject_cast<vorta::db::DataSet*>(&DataSet))
                m_context.AppDM->CommonAppDataSetEvent(ds, Event);
        }
        break;
    case DataSetEvent::AfterPost:
        // Limited to grid editing, so that a post made in a dialog is not committed from here. The
        // check for an active transaction covers a post that left none open.
        if (details && m_gridEditing && m_context.AppDM && m_context.AppDM->TrWrite->isActive())
            m_context.AppDM->TrWrite->commit();
        break;
    case DataSetEvent::AfterCancel:
        // Two steps: the rollback happens at once, while the refresh waits in the event queue, as
        // re-reading the set inside its own cancel would disturb the row being restored.
        if (details && m_gridEditing && m_context.AppDM) {
            if (m_context.AppDM->TrWrite->isActive())
                m_context.AppDM->TrWrite->rollback();
            // Re-read after the cancel has finished with the row.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    // The state is checked when the queued call runs, not when it is posted: the
                    // user may have begun another edit by then, and a refresh would interfere with
                    // it.
                    if (m_context.System &&
                        CommodityDetails->state() == vorta::db::DataSetState::Browse)
                        m_context.System->RefreshDataSetCheck({CommodityDetails});
                },
                Qt::QueuedConnection);
        }
        break;
    default:
        break;
    }
}
