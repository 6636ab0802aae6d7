// The data sets of the stock-taking window, the writing of the counts and the row colours of
// the count grid.
#include "client/data/UFAppDM.h"
#include "client/data/UServerError.h"
#include "client/shell/UActionDispatcher.h"
#include "client/shell/USystemDM.h"
#include "client/warehouse/UInventoryForm.h"
#include "platform/db/Abort.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetsContainer.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/PlainStatements.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/grid/DBGrid.h"
#include "platform/tree/DBTreeView.h"
#include "platform/ui/Ui.h"

#include <QDate>
#include <QItemSelectionModel>
#include <cmath>

using namespace Qt::StringLiterals;
using vorta::db::AbstractDataSet;
using vorta::db::DataSet;
using vorta::db::DataSetEvent;

namespace {

const QString kNegativeCount = u"Ошибка! Количество не может быть отрицательным!"_s;

// The counted and computed quantities of an item. The built-in ABS keeps an empty value
// empty (the server library's absolute value turns it into 0), so that an item never counted
// shows empty counted columns. An item without movements has an empty stock too: the stock
// columns are counted only over movements found, since the server computes the view's split
// quantities as 0 on the empty row an outer join adds. A reservation takes nothing off the
// shelf, so it is not counted against the stock. Items come in the order of their names until
// the user sorts the grid.
const QString kCountSelect =
    u"Select A.IDKey as SlaveID, A.CodePrivate, A.CodeOwner, A.Text, A.PropertyText, "
    u"A.IDMeasure, D.IDkey, D.IDInventoryList, ABS(D.quantityright) as quantityright, "
    u"ABS(D.quantityleft) as quantityleft, D.IDCommodityDetails, "
    u"ABS(D.quantityright)+ABS(D.quantityleft) as QuantityExist, "
    u"case when Count(B.IDKey)>0 then ABS(Sum(B.quantityright)) end as QuantityRgt, "
    u"case when Count(B.IDKey)>0 then ABS(Sum(B.quantityleft)) end as Quantitylft, "
    u"case when Count(B.IDKey)>0 then ABS(Sum(B.quantityright))+ABS(Sum(B.quantityleft)) end "
    u"as QuantityDepot "
    u"from CommodityDetails A left join RemainderCross B on A.IDKey=B.IDCommodityDetails and "
    u"B.IDDate<=?IDDate and B.IDDepot=?IDDepot and B.BackLog=0 "
    u"left join InventoryData D on A.IDKey=D.IDCommodityDetails and "
    u"D.IDInventoryList=?IDInventoryList "
    u"where A.IDCommodity=?IDCommodity%1 "
    u"Group by D.IDCommodityDetails, D.IDKey, A.IDKey, A.CodePrivate, A.CodeOwner, A.Text, "
    u"A.PropertyText, A.IDMeasure, ABS(D.quantityright), ABS(D.quantityleft), "
    u"D.IDInventoryList order by A.Text, A.IDKey"_s;

const QString kCountInsert =
    u"INSERT INTO INVENTORYDATA( IDKEY, IDINVENTORYLIST, IDCOMMODITYDETAILS, QUANTITYLEFT, "
    u"QUANTITYRIGHT ) VALUES( Gen_id(InventoryDataGen,1), ?IDINVENTORYLIST, "
    u"?IDCOMMODITYDETAILS, ?QUANTITYLEFT, ?QUANTITYRIGHT )"_s;
const QString kCountUpdate =
    u"UPDATE INVENTORYDATA SET IDINVENTORYLIST = ?IDINVENTORYLIST, IDCOMMODITYDETAILS = "
    u"?IDCOMMODITYDETAILS, QUANTITYLEFT = ?QUANTITYLEFT, QUANTITYRIGHT = ?QUANTITYRIGHT WHERE "
    u"IDKEY = ?OLD_IDKEY"_s;
// The count row another user made while this row was being typed: found by the key read back
// into the row, since the row as read had none.
const QString kCountUpdateTaken =
    u"UPDATE INVENTORYDATA SET QUANTITYLEFT = ?QUANTITYLEFT, QUANTITYRIGHT = ?QUANTITYRIGHT "
    u"WHERE IDKEY = ?IDKEY"_s;

DataSet* NewDataSet(TFAppDM* AppDM, QObject* Owner, const QString& Name, const QString& Select,
                    DataSet* Master = nullptr)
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
    if (Master)
        ds->setMaster(Master);
    return ds;
}

void Format(AbstractDataSet& DataSet, const QStringList& Fields, const QString& Text)
{
    for (const QString& name : Fields) {
        if (vorta::db::Field* f = DataSet.findField(name))
            f->setDisplayFormat(Text);
    }
}

// Quantities compared as the grid shows them, to two decimals.
qint64 Hundredths(double Value)
{
    return std::llround(Value * 100);
}

} // namespace

QString TInventoryForm::CountSelectSql()
{
    return kCountSelect.arg(QString());
}

QString TInventoryForm::CountRefreshSql()
{
    return kCountSelect.arg(u" and A.IDkey=?OLD_SLAVEID"_s);
}

void TInventoryForm::CreateDataSets()
{
    InventoryContainer = new vorta::db::DataSetsContainer(this);
    InventoryContainer->setObjectName(u"InventoryContainer"_s);
    InventoryContainer->setHandler(
        [this](AbstractDataSet& ds, int event) { InventoryDataSetEvent(ds, event); });
    TFAppDM* appDM = Context().AppDM;
    DepotInv = NewDataSet(appDM, this, u"DepotInv"_s, u"Select * from Depot order by text"_s);
    InventoryList =
        NewDataSet(appDM, this, u"InventoryList"_s,
                   u"Select * from InventoryList where IDDepot=?IDKey order by IDDate"_s, DepotInv);
    const vorta::db::PlainStatements list = vorta::db::plainStatements(
        u"INVENTORYLIST"_s, {u"IDKEY"_s}, {u"IDDATE"_s, u"IDDEPOT"_s, u"IDNO"_s, u"DISCRIPTION"_s});
    InventoryList->setInsertSql(list.insertSql);
    InventoryList->setUpdateSql(list.updateSql);
    InventoryList->setDeleteSql(list.deleteSql);
    InventoryList->setRefreshSql(
        u"Select * from InventoryList where IDDepot=?IDDEPOT and IDKey=?OLD_IDKEY"_s);
    InventoryList->setGenerator(u"INVENTORYLISTGEN"_s);
    InventoryList->setHandler(DataSetEvent::AfterOpen, [](AbstractDataSet& d) {
        Format(d, {u"IDDATE"_s}, u"dd.mm.yyyy"_s);
    });
    // Every stock-taking document lists all sections in use.
    CommodityL0Inv = NewDataSet(appDM, this, u"CommodityL0Inv"_s,
                                u"Select * from CommodityL0 where ISDel=0 order by ISDel,text"_s);
    CommodityL1Inv = NewDataSet(
        appDM, this, u"CommodityL1Inv"_s,
        u"Select * from CommodityL1 where IDCommodityL0=?IDKey order by text"_s, CommodityL0Inv);
    CommodityL2Inv = NewDataSet(
        appDM, this, u"CommodityL2Inv"_s,
        u"Select * from CommodityL2 where IDCommodityL1=?IDKey order by text"_s, CommodityL1Inv);
    CommodityInv = NewDataSet(appDM, this, u"CommodityInv"_s,
                              u"Select * from Commodity where IDCommodityL2=?IDKey order by text"_s,
                              CommodityL2Inv);
    for (DataSet* ds : {CommodityL0Inv, CommodityL1Inv, CommodityL2Inv, CommodityInv})
        ds->setReadOnly(true);

    InventoryData = NewDataSet(appDM, this, u"InventoryData"_s, CountSelectSql());
    InventoryData->setUpdateSql(kCountUpdate);
    InventoryData->setRefreshSql(CountRefreshSql());
    // Rows are told apart by their item: the count key is empty until the item is counted.
    InventoryData->setGenerator(QString(), u"SLAVEID"_s, DataSet::GeneratorMode::Never);
    InventoryData->setHandler(DataSetEvent::AfterOpen, [](AbstractDataSet& d) {
        Format(d,
               {u"QUANTITYRIGHT"_s, u"QUANTITYLEFT"_s, u"QUANTITYEXIST"_s, u"QUANTITYRGT"_s,
                u"QUANTITYLFT"_s, u"QUANTITYDEPOT"_s},
               u"###,##0.00"_s);
    });
    InventoryData->setPostErrorHandler(
        [this](AbstractDataSet&, const vorta::db::Error& e) { return InventoryDataPostError(e); });

    SearchByIDKey = NewDataSet(
        appDM, this, u"SearchByIDKey"_s,
        u"Select E.IDKey, E.IDCommodity, D.IDCommodityL2, C.IDCommodityL1, B.IDCommodityL0 from "
        u"CommodityL0 A,CommodityL1 B,CommodityL2 C,Commodity D,CommodityDetails E where "
        u"E.IDKey=?IDKey and E.IDCommodity=D.IDKey and D.IDCommodityL2=C.IDKey and "
        u"C.IDCommodityL1=B.IDKey and B.IDCommodityL0=A.IDKey"_s);
    for (AbstractDataSet* ds : std::initializer_list<AbstractDataSet*>{
             DepotInv, InventoryList, CommodityL0Inv, CommodityL1Inv, CommodityL2Inv, CommodityInv,
             InventoryData}) {
        ds->setContainer(InventoryContainer);
        TActionDispatcher::Instance()->Watch(ds);
    }
}

void TInventoryForm::InventoryDataSetEvent(AbstractDataSet& DataSet, int Event)
{
    const auto event = DataSetEvent(Event);
    TFAppDM* appDM = Context().AppDM;
    if (&DataSet == InventoryList) {
        if (event == DataSetEvent::OnNewRecord) {
            InventoryList->setValue(u"IDDATE"_s, QDate::currentDate());
            InventoryList->setValue(u"IDDEPOT"_s, DepotInv->value(u"IDKEY"_s));
        } else if ((event == DataSetEvent::AfterInsert || event == DataSetEvent::AfterEdit) &&
                   appDM) {
            appDM->CommonAppDataSetEvent(InventoryList, Event);
        } else if (event == DataSetEvent::AfterPost && InventoryData->isOpen()) {
            // A new date of the document shown changes the stock its counts are set against.
            fcDBTreeInvNodeSelected(fcDBTreeInv->currentLevel());
        }
        return;
    }
    if (&DataSet != InventoryData)
        return;
    switch (event) {
    case DataSetEvent::BeforeEdit:
        InventoryDataBeforeEdit();
        break;
    case DataSetEvent::BeforePost:
        InventoryDataBeforePost();
        break;
    case DataSetEvent::AfterPost:
        if (appDM && appDM->TrWrite->isActive())
            appDM->TrWrite->commit();
        break;
    case DataSetEvent::AfterCancel:
        if (appDM && appDM->TrWrite->isActive())
            appDM->TrWrite->rollback();
        break;
    default:
        break;
    }
}

void TInventoryForm::InventoryDataBeforeEdit()
{
    // The first post of an uncounted item makes its count row, later ones change it.
    InventoryData->setUpdateSql(InventoryData->value(u"IDKEY"_s).isNull() ? kCountInsert
                                                                          : kCountUpdate);
}

void TInventoryForm::InventoryDataBeforePost()
{
    for (const QString& f : {u"QUANTITYLEFT"_s, u"QUANTITYRIGHT"_s}) {
        const QVariant v = InventoryData->value(f);
        if (!v.isNull() && v.toDouble() < 0) {
            vorta::ui::error(kNegativeCount, this);
            throw vorta::db::Abort();
        }
    }
    // The document the counts were read for: the tree may have moved on to another one when a
    // typed count is saved on leaving it.
    if (InventoryData->value(u"IDKEY"_s).isNull()) {
        InventoryData->setValue(u"IDINVENTORYLIST"_s, InventoryData->param(u"IDInventoryList"_s));
        InventoryData->setValue(u"IDCOMMODITYDETAILS"_s, InventoryData->value(u"SLAVEID"_s));
    }
    m_blankCounts.clear();
    for (const QString& f : {u"QUANTITYLEFT"_s, u"QUANTITYRIGHT"_s}) {
        if (InventoryData->value(f).isNull()) {
            m_blankCounts << f;
            InventoryData->setValue(f, 0);
        }
    }
}

vorta::db::PostErrorAction TInventoryForm::InventoryDataPostError(const vorta::db::Error& E)
{
    vorta::ui::error(ServerErrorMessage(E), this);
    TFAppDM* appDM = Context().AppDM;
    if (appDM && appDM->TrWrite->isActive())
        appDM->TrWrite->rollback();
    if (InventoryData->value(u"IDKEY"_s).isNull())
        TakeCountedRow();
    return vorta::db::PostErrorAction::Abort;
}

// A count row refused because the item has been counted meanwhile (by another user): the row
// reads that count row again, keeping the values typed (a count left empty shows the stored
// one), so that the next post changes that row.
void TInventoryForm::TakeCountedRow()
{
    TFAppDM* appDM = Context().AppDM;
    if (!appDM || !appDM->FIBAppDB->isOpen())
        return;
    try {
        const bool started = !appDM->TrRead->isActive();
        if (started)
            appDM->TrRead->start();
        vorta::db::Query q(*appDM->FIBAppDB, *appDM->TrRead);
        q.setSql(u"Select IDKey, QuantityLeft, QuantityRight from InventoryData where "
                 u"IDInventoryList=?L and IDCommodityDetails=?I"_s);
        q.setParam(u"L"_s, InventoryData->value(u"IDINVENTORYLIST"_s));
        q.setParam(u"I"_s, InventoryData->value(u"SLAVEID"_s));
        q.exec();
        if (q.next()) {
            InventoryData->setValue(u"IDKEY"_s, q.value(0));
            if (m_blankCounts.contains(u"QUANTITYLEFT"_s))
                InventoryData->setValue(u"QUANTITYLEFT"_s, q.value(1));
            if (m_blankCounts.contains(u"QUANTITYRIGHT"_s))
                InventoryData->setValue(u"QUANTITYRIGHT"_s, q.value(2));
            InventoryData->setUpdateSql(kCountUpdateTaken);
        }
    } catch (const vorta::db::Error&) {
        // The row stays as it is; the next post is refused again with the server's text.
    }
}

QColor TInventoryForm::CountColor(const QVariant& Exist, const QVariant& Depot)
{
    // An item not counted yet has nothing to compare.
    if (Exist.isNull())
        return {};
    const qint64 exist = Hundredths(Exist.toDouble());
    if (Depot.isNull())
        return exist > 0 ? QColor(Qt::red) : QColor();
    const qint64 depot = Hundredths(Depot.toDouble());
    if (depot > exist)
        return Qt::blue;
    if (depot < exist)
        return Qt::red;
    return {};
}

void TInventoryForm::CountCellParams(const QModelIndex& Index,
                                     vorta::grid::CellParams& Params) const
{
    if (!InventoryData->isOpen())
        return;
    if ((InventoryGrid->hasFocus() && InventoryGrid->currentIndex() == Index) ||
        InventoryGrid->selectionModel()->isSelected(Index))
        return;
    const int row = Index.row();
    const QColor c =
        CountColor(InventoryData->value(row, InventoryData->fieldIndex(u"QUANTITYEXIST"_s)),
                   InventoryData->value(row, InventoryData->fieldIndex(u"QUANTITYDEPOT"_s)));
    if (c.isValid())
        Params.foreground = c;
}
