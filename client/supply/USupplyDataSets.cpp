/*
 * Builds the data sets, grid columns and line colours used for supply orders. NewDataSet gives a
 * data set its query and transactions, and SetPlainStatements adds the statements that write it.
 * NewOrderContentRequest builds on NewDataSet for the order lines and sets their formats and
 * defaults each time they open, but leaves the write statements to its caller. LineColumns
 * describes how those lines are shown, and LineColor compares ordered with received quantity. The
 * functions keep no state between calls and find fields by name, so those names must match the
 * query.
 */
#include "client/supply/USupplyDataSets.h"

#include "client/data/UDataSetGroup.h"
#include "client/data/UFAppDM.h"
#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "platform/db/PlainStatements.h"
#include "platform/db/Transaction.h"
#include "platform/grid/GridColumn.h"

using namespace Qt::StringLiterals;
using vorta::db::AbstractDataSet;
using vorta::db::DataSet;
using vorta::db::DataSetEvent;
using vorta::grid::GridColumn;

namespace SupplyDataSets {

// The left join keeps a line in the list even when its catalogue item is not found; its codes and
// names are then null. The expected amount uses the ordered quantity and PriceOwner, the actual
// one QuantityOriginal and PriceOriginal.
const QString kOrderContentRequestSql =
    u"Select A.*, B.Codeowner, B.Codeprivate, B.Text, B.Textadd, B.IDMeasure, B.PropertyText, "
    u"B.PropertyTextAdd, (A.PriceOwner*A.Quantity) as AmountOwner,"
    u"(A.PriceOriginal*A.QuantityOriginal) as AmountOriginal from OrderContentRequest A left "
    u"join CommodityDetails B on A.IDCommodityDetails=B.IDKey where A.IDOrderListRequest=?IDKey"_s;

namespace {

// Prices, quantities and percentages of a line: two decimals.
const QStringList kNumbers{u"PRICEORIGINAL"_s,   u"PRICEOWNER"_s,       u"PRICECOST"_s,
                           u"PRICEEXPECT"_s,     u"DISCOUNTEXPECT"_s,   u"SALEDISCOUNT"_s,
                           u"TRANSPORTDUTIES"_s, u"CUSTOMERDUTIES"_s,   u"TAXDUTIES"_s,
                           u"QUANTITY"_s,        u"QUANTITYORIGINAL"_s, u"QUANTITYDEPOT"_s};
// What a new line starts with before its own defaults.
const QStringList kZeroes{u"IDCOLOR"_s,         u"PRICEOWNER"_s,     u"QUANTITYORIGINAL"_s,
                          u"QUANTITYDEPOT"_s,   u"PRICEORIGINAL"_s,  u"SALEDISCOUNT"_s,
                          u"TRANSPORTDUTIES"_s, u"CUSTOMERDUTIES"_s, u"TAXDUTIES"_s,
                          u"PRICECOST"_s};

} // namespace

DataSet* NewDataSet(TFAppDM* AppDM, QObject* Owner, const QString& Name, const QString& Select)
{
    auto* ds = new DataSet(Owner);
    ds->setName(Name);
    ds->setSelectSql(Select);
    ds->setTrimCharFields(true);
    // Without the data module the data set is still created, but it has no database or
    // transactions.
    if (AppDM) {
        ds->setDatabase(AppDM->FIBAppDB);
        ds->setTransaction(AppDM->TrRead);
        ds->setUpdateTransaction(AppDM->TrWrite);
    }
    return ds;
}

// The key column is fixed as IDKEY. Pass false for Refresh when the select joins other tables, and
// set a refresh statement of its own, as the order list does.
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

void Label(AbstractDataSet& DataSet, const QString& Field, const QString& Text)
{
    if (vorta::db::Field* f = DataSet.findField(Field))
        f->setLabel(Text);
}

// Names that the data set lacks are skipped. With an empty EditText the edit format is left as it
// was.
void Format(AbstractDataSet& DataSet, const QStringList& Fields, const QString& Text,
            const QString& EditText)
{
    for (const QString& name : Fields) {
        if (vorta::db::Field* f = DataSet.findField(name)) {
            f->setDisplayFormat(Text);
            if (!EditText.isEmpty())
                f->setEditFormat(EditText);
        }
    }
}

// Leaves out the key, the item's joined codes and names, and the two amounts, which the select
// calculates.
QStringList LineColumnsWritten()
{
    return {
        u"IDORDERLISTREQUEST"_s, u"IDCOMMODITYDETAILS"_s, u"IDTEXT"_s,       u"IDCOLOR"_s,
        u"PRICEOWNER"_s,         u"PRICEORIGINAL"_s,      u"QUANTITY"_s,     u"QUANTITYORIGINAL"_s,
        u"QUANTITYDEPOT"_s,      u"DISCRIPTION"_s,        u"SALEDISCOUNT"_s, u"TRANSPORTDUTIES"_s,
        u"CUSTOMERDUTIES"_s,     u"TAXDUTIES"_s,          u"PRICECOST"_s,    u"PRICEEXPECT"_s,
        u"DISCOUNTEXPECT"_s};
}

DataSet* NewOrderContentRequest(TFAppDM* AppDM, QObject* Owner, DataSet* Master)
{
    DataSet* ds = NewDataSet(AppDM, Owner, u"OrderContentRequest"_s, kOrderContentRequestSql);
    ds->setMaster(Master);
    ds->setHandler(DataSetEvent::AfterOpen, [](AbstractDataSet& d) {
        Format(d, kNumbers, u"#,##0.00"_s, u"0.00"_s);
        Format(d, {u"AMOUNTOWNER"_s, u"AMOUNTORIGINAL"_s}, u"###,##0.00"_s);
        // QUANTITY, PRICEEXPECT and DISCOUNTEXPECT get no zero here, so a new line leaves them
        // empty unless something else fills them.
        for (const QString& name : kZeroes) {
            if (vorta::db::Field* f = d.findField(name))
                f->setDefaultValue(0);
        }
        Label(d, u"TEXT"_s, u"Название товара"_s);
    });
    return ds;
}

QList<GridColumn> LineColumns(bool Editable)
{
    // A column is read-only when it is marked so or when the whole grid is the preview; Editable
    // cannot unlock a marked one.
    auto col = [Editable](const QString& f, const QString& t, bool readOnly = false) {
        GridColumn c(f, t);
        c.readOnly = readOnly || !Editable;
        return c;
    };
    // Typed numbers go through a spin box, which refuses anything but a number.
    auto number = [&](const QString& f, const QString& t) {
        GridColumn c = col(f, t);
        if (Editable) {
            c.editor = vorta::grid::EditorKind::UpDown;
            c.decimals = 2;
        }
        return c;
    };
    // Amounts are calculated by the query, so they stay read-only even in the order window. Their
    // footer shows the sum.
    auto amount = [&](const QString& f, const QString& t) {
        GridColumn c = col(f, t, true);
        c.footer = vorta::grid::FooterKind::Sum;
        c.footerDisplayFormat = u"###,##0.00"_s;
        return c;
    };
    GridColumn color = col(u"IDCOLOR"_s, u"Тип поставки"_s);
    // The two lists go together by position: key 0 shows as red and 1 as blue. Keep their order
    // and length the same.
    color.pickList = {u"Красный"_s, u"Синий"_s};
    color.keyList = {u"0"_s, u"1"_s};
    color.color = QColor(Qt::white);
    if (Editable)
        color.editor = vorta::grid::EditorKind::PickList;
    QList<GridColumn> columns{
        color,
        col(u"CODEOWNER"_s, u"Код товара"_s, true),
        col(u"CODEPRIVATE"_s, u"Код поставщика"_s, true),
        col(u"TEXT"_s, u"Название товара"_s, true),
        col(u"TEXTADD"_s, Editable ? u"Название Язык 2"_s : u"Название товара Язык 2"_s, true),
        col(u"PROPERTYTEXT"_s, u"Характеристика товара"_s, true),
        col(u"PROPERTYTEXTADD"_s, u"Характеристика товара Язык 2"_s, true),
        col(u"IDMEASURE"_s, u"Единица измерения"_s, true),
        col(u"IDTEXT"_s, Editable ? u"+ к наименованию"_s : u"- к наименованию"_s),
        number(u"PRICEORIGINAL"_s, u"Цена закупки|Фактическая"_s),
        number(u"PRICEOWNER"_s, u"Цена закупки|Предполагаемая"_s),
        number(u"PRICECOST"_s, u"Себестоимость в валюте документа"_s),
        number(u"SALEDISCOUNT"_s, u"Скидка при закупке %"_s),
        number(u"TRANSPORTDUTIES"_s, u"Транспортный сбор %"_s),
        number(u"CUSTOMERDUTIES"_s, u"Таможенный сбор %"_s),
        number(u"TAXDUTIES"_s, u"НДС %"_s),
        number(u"QUANTITY"_s, u"Количество|Заказа"_s),
        number(u"QUANTITYORIGINAL"_s, u"Количество|Фактическое"_s),
        col(u"QUANTITYDEPOT"_s, u"Количество|Зачислено на склад"_s, true),
        amount(u"AMOUNTOWNER"_s, u"Сумма|Предполагаемая"_s),
        amount(u"AMOUNTORIGINAL"_s, u"Сумма|Фактическая"_s),
        col(u"DISCRIPTION"_s, u"Примечание"_s)};
    for (GridColumn& c : columns) {
        const QString& f = c.fieldName;
        // The prefix test covers PROPERTYTEXT and PROPERTYTEXTADD, while TEXT and TEXTADD are
        // matched in full.
        if (f == u"TEXT"_s)
            c.width = 200;
        else if (f == u"TEXTADD"_s || f.startsWith(u"PROPERTYTEXT"_s) || f == u"IDTEXT"_s)
            c.width = 130;
        else
            c.width = 95;
    }
    return columns;
}

// Both quantities are rounded to two decimals first, so that tiny floating-point differences do
// not make a full delivery look partial. For 10 ordered, 0.004 received gives black, 4 red, 10
// blue and 12 dark magenta. The zero test comes first, so 0 ordered and 0 received is black, not
// blue.
QColor LineColor(double Quantity, double QuantityDepot)
{
    const double ordered = RoundHalfUp(Quantity, 2);
    const double received = RoundHalfUp(QuantityDepot, 2);
    if (received == 0)
        return Qt::black;
    if (ordered == received)
        return Qt::blue;
    return ordered > received ? QColor(Qt::red) : QColor(Qt::darkMagenta);
}

// Reads the given row without moving the current record, which matters while a grid is painting. A
// null quantity counts as 0.
QColor LineColor(const AbstractDataSet& Lines, int Row)
{
    auto num = [&](const QString& f) { return Lines.value(Row, Lines.fieldIndex(f)).toDouble(); };
    return LineColor(num(u"QUANTITY"_s), num(u"QUANTITYDEPOT"_s));
}

} // namespace SupplyDataSets
