// The data sets of the supply order list, their events, the paste of an order's lines and the
// colours of the preview.
#include "client/data/UFAppDM.h"
#include "client/data/UServerError.h"
#include "client/shell/UActionDispatcher.h"
#include "client/shell/USystemDM.h"
#include "client/supply/UOrderListRequest.h"
#include "client/supply/USupplyDataSets.h"
#include "platform/db/Abort.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetsContainer.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/grid/DBGrid.h"
#include "platform/ui/Ui.h"

#include <QItemSelectionModel>

using namespace Qt::StringLiterals;
using namespace SupplyDataSets;
using vorta::db::AbstractDataSet;
using vorta::db::DataSet;
using vorta::db::DataSetEvent;

namespace {

const QString kOutOfPeriod = u"Ошибка! Дата документа за границей периода просмотра!"_s;
// The text stops at "where " so that the list query and the single-row refresh can each add their
// own conditions. Sharing it keeps the columns of both the same, SupplierText included.
const QString kOrderSelect =
    u"Select A.*,B.Text as SupplierText from OrderListRequest A,Supplier B where "_s;

} // namespace

// Builds the three data sets from the top down: suppliers, then orders, then the lines, which take
// OrderListRequest as their master and so need it to exist. The container's handler is set before
// any data set is attached to it.
void TOrderListRequest::CreateDataSets()
{
    OrderListRequestContainer = new vorta::db::DataSetsContainer(this);
    OrderListRequestContainer->setObjectName(u"OrderListRequestContainer"_s);
    // One handler serves both attached data sets and tells them apart by address.
    OrderListRequestContainer->setHandler(
        [this](AbstractDataSet& ds, int event) { OrderListRequestDataSetEvent(ds, event); });
    TFAppDM* appDM = Context().AppDM;
    Supplier = NewDataSet(appDM, this, u"Supplier"_s,
                          u"Select * from Supplier where @@SupplierFilter%IDKey>0@ order by "
                          u"ISDel,text"_s);
    SetPlainStatements(Supplier, u"SUPPLIER"_s,
                       {u"TEXT"_s, u"TEXTADD"_s, u"COUNTRY"_s, u"ADRES"_s, u"PHONE"_s, u"FAX"_s,
                        u"EMAIL"_s, u"BOSSNAME"_s, u"WWW"_s, u"ISDEL"_s, u"DISCRIPTION"_s},
                       true);
    Supplier->setGenerator(u"SUPPLIERGEN"_s);
    Supplier->setHandler(DataSetEvent::AfterOpen,
                         [](AbstractDataSet& d) { Label(d, u"TEXT"_s, u"Название"_s); });

    // The period condition includes both end dates, as does the date check made before an order is
    // posted.
    OrderListRequest = NewDataSet(
        appDM, this, u"OrderListRequest"_s,
        kOrderSelect + u"A.IDSupplier=?IDKey and @@OrderListRequestFilter%A.IDKey>0@ and "
                       u"A.IDSupplier=B.IDKey and A.IDDate between ?DateStart and ?DateEnd"_s);
    // Only the order's own columns are written. SUPPLIERTEXT comes from the joined supplier, and
    // the two amounts are made read-only after opening. The last argument is false because a plain
    // refresh by key would read the order table without the supplier's name; the joined refresh
    // statement is set next.
    SetPlainStatements(OrderListRequest, u"ORDERLISTREQUEST"_s,
                       {u"IDDATE"_s, u"IDNO"_s, u"IDSUPPLIER"_s, u"IDCURRENCY"_s, u"DISCRIPTION"_s},
                       false);
    OrderListRequest->setRefreshSql(kOrderSelect +
                                    u"A.IDSupplier=B.IDKey and A.IDKey=?OLD_IDKEY"_s);
    // The key is taken when the record is created, not when it is posted, so the AfterInsert
    // handler can already read IDKEY and remember which order is new.
    OrderListRequest->setGenerator(u"ORDERLISTREQUESTGEN"_s, u"IDKEY"_s,
                                   DataSet::GeneratorMode::OnNewRecord);
    OrderListRequest->setKeepSorting(true);
    OrderListRequest->setParam(u"DateStart"_s, m_dateStart);
    OrderListRequest->setParam(u"DateEnd"_s, m_dateEnd);
    OrderListRequest->setHandler(DataSetEvent::AfterOpen, [](AbstractDataSet& d) {
        Format(d, {u"AMOUNT"_s, u"AMOUNTDEPOT"_s}, u"###,##0.00"_s);
        Format(d, {u"IDDATE"_s}, u"dd.mm.yyyy"_s);
        for (const QString& f : {u"AMOUNT"_s, u"AMOUNTDEPOT"_s}) {
            if (vorta::db::Field* field = d.findField(f))
                field->setReadOnly(true);
        }
    });
    // Grid editing: a refused post keeps the row with the server's message.
    OrderListRequest->setPostErrorHandler([this](AbstractDataSet&, const vorta::db::Error& e) {
        return OrderListRequestPostError(e);
    });
    OrderContentRequest = NewOrderContentRequest(appDM, this, OrderListRequest);
    OrderContentRequest->setReadOnly(true);
    OrderContentRequest->setKeepSorting(true);
    // Only suppliers and orders share the container, so the line preview raises no events in
    // OrderListRequestDataSetEvent. It is still watched by the action dispatcher below.
    for (AbstractDataSet* ds :
         std::initializer_list<AbstractDataSet*>{Supplier, OrderListRequest}) {
        ds->setContainer(OrderListRequestContainer);
        TActionDispatcher::Instance()->Watch(ds);
    }
    TActionDispatcher::Instance()->Watch(OrderContentRequest);
}

// Handles a refused order post. Outside grid editing it returns Fail and neither shows a message
// nor touches the transaction. In grid editing each post is its own transaction, so the failed one
// is rolled back here before Abort is returned.
vorta::db::PostErrorAction TOrderListRequest::OrderListRequestPostError(const vorta::db::Error& e)
{
    if (!GridEditing())
        return vorta::db::PostErrorAction::Fail;
    vorta::ui::error(ServerErrorMessage(e), this);
    if (Context().AppDM && Context().AppDM->TrWrite->isActive())
        Context().AppDM->TrWrite->rollback();
    return vorta::db::PostErrorAction::Abort;
}

// Common event handler of suppliers and orders. New records get their defaults and leave at once.
// Order events then run the order's own rules, and in grid editing the order stops there, because
// this form commits or rolls back itself. Suppliers, and orders outside grid editing, go on to the
// application-wide handling of AfterInsert and AfterEdit.
void TOrderListRequest::OrderListRequestDataSetEvent(AbstractDataSet& DataSet, int Event)
{
    const auto event = DataSetEvent(Event);
    TFAppDM* appDM = Context().AppDM;
    if (event == DataSetEvent::OnNewRecord) {
        if (&DataSet == Supplier)
            Supplier->setValue(u"ISDEL"_s, 0);
        if (&DataSet == OrderListRequest) {
            OrderListRequest->setValue(u"IDDATE"_s, QDate::currentDate());
            OrderListRequest->setValue(u"IDCURRENCY"_s, u"UAH"_s);
            // The new order belongs to the supplier that is current at this moment. The name is
            // copied as well because the join supplies it only when the row is read from the
            // server.
            OrderListRequest->setValue(u"IDSUPPLIER"_s, Supplier->value(u"IDKEY"_s));
            OrderListRequest->setValue(u"SUPPLIERTEXT"_s, Supplier->value(u"TEXT"_s));
        }
        return;
    }
    if (&DataSet == OrderListRequest) {
        switch (event) {
        case DataSetEvent::AfterInsert:
            // Remembered until the post, so that AfterPost can tell a new order from an edited
            // one.
            m_newOrder = OrderListRequest->value(u"IDKEY"_s).toInt();
            break;
        case DataSetEvent::BeforePost: {
            const QDate d = OrderListRequest->value(u"IDDATE"_s).toDate();
            // A document dated outside the viewing period would vanish from the list once it is
            // re-read, so the post is stopped. With a period of 1 to 31 March, 31 March is
            // accepted and 1 April is refused. An empty date is not checked here.
            if (d.isValid() && (d < m_dateStart || d > m_dateEnd)) {
                vorta::ui::error(kOutOfPeriod, this);
                throw vorta::db::Abort();
            }
            break;
        }
        case DataSetEvent::AfterPost:
            if (GridEditing() && appDM) {
                // The commit comes before the refresh because the list is read through another
                // transaction, which cannot see uncommitted changes.
                if (appDM->TrWrite->isActive())
                    appDM->TrWrite->commit();
                // Worked out before the refresh, while the posted row is still current. Editing an
                // existing order gives false, as m_newOrder is then -1.
                const bool pending =
                    m_newOrder != -1 && OrderListRequest->value(u"IDKEY"_s).toInt() == m_newOrder;
                // Cleared before the order window opens, so that a later post of the same order
                // does not open it again.
                if (pending)
                    m_newOrder = -1;
                if (Context().System)
                    Context().System->RefreshDataSet({OrderListRequest});
                // A new order has only its header so far; its lines are entered in the window
                // opened here.
                if (pending)
                    OpenOrder();
            }
            break;
        // Cancelling in the grid drops the write transaction and forgets the new key, so a later
        // post cannot be mistaken for that insert.
        case DataSetEvent::AfterCancel:
            if (GridEditing()) {
                if (appDM && appDM->TrWrite->isActive())
                    appDM->TrWrite->rollback();
                m_newOrder = -1;
            }
            break;
        case DataSetEvent::AfterOpen:
            if (Context().System)
                Context().System->OnSortMarkingChanged(GridOrderListRequest);
            break;
        default:
            break;
        }
        // In grid editing the transaction was dealt with above, so orders do not reach the common
        // handler.
        if (GridEditing())
            return;
    }
    if ((event == DataSetEvent::AfterInsert || event == DataSetEvent::AfterEdit) && appDM) {
        if (auto* ds = qobject_cast<vorta::db::DataSet*>(&DataSet))
            appDM->CommonAppDataSetEvent(ds, Event);
    }
}

// Works from the inside out. S turns the catalogue price into the order's currency as C, at the
// latest rate dated on or before ?FDate; T takes off the discount as P; the outer select adds the
// duties. With price 100, rate 1, discount 10, transport 5, customs 10 and tax 20, P is 90.00 and
// the cost 90*1.05*1.10*1.20 = 124.74 for IDColor 0 or null, but 94.50 for any other colour. A
// null percentage counts as 0. QuantityDepot is not copied, so received amounts stay with the
// source order.
QString TOrderListRequest::PasteSql()
{
    // Made as a line taken from the catalogue is: the supplier's discount is in the price and
    // in DiscountExpect, not in SaleDiscount, and the cost carries transport (and for red
    // goods customs and tax), which the receipt books as the stock's cost. A currency's rate
    // into itself is 1 whether EXCHANGE has that row or not; without a rate the prices stay
    // empty.
    return u"insert into OrderContentRequest (IDKey, IDOrderListRequest, IDCommodityDetails, "
           u"IDText, IDColor, Quantity, QuantityOriginal, PriceOwner, PriceOriginal, PriceCost, "
           u"SaleDiscount, TransportDuties, TaxDuties, CustomerDuties, PriceExpect, "
           u"DiscountExpect) "
           u"select gen_id(OrderContentRequestGen, 1), T.IDOrder, T.IDCommodityDetails, "
           u"T.IDText, T.IDColor, T.Quantity, T.QuantityOriginal, T.P, T.P, "
           u"cast(T.P*(100+coalesce(T.TransportDuties, 0))/100e0*"
           u"case when coalesce(T.IDColor, 0)=0 then (100+coalesce(T.CustomerDuties, 0))/100e0*"
           u"(100+coalesce(T.TaxDuties, 0))/100e0 else 1 end as numeric(15,2)), "
           u"0, T.TransportDuties, T.TaxDuties, T.CustomerDuties, "
           u"cast(T.C as numeric(15,2)), T.SaleDiscount "
           u"from (select S.IDOrder, S.IDCommodityDetails, S.IDText, S.IDColor, S.Quantity, "
           u"S.QuantityOriginal, S.TransportDuties, S.TaxDuties, S.CustomerDuties, "
           u"S.SaleDiscount, S.C, "
           u"cast(S.C - S.C*coalesce(S.SaleDiscount, 0)/100 as numeric(15,2)) as P "
           u"from (select cast(?FOrder as integer) as IDOrder, A.IDCommodityDetails, A.IDText, "
           u"A.IDColor, A.Quantity, A.QuantityOriginal, B.TransportDuties, B.TaxDuties, "
           u"B.CustomerDuties, B.SaleDiscount, "
           u"cast(B.PricePrivate as double precision)*"
           u"case when B.IDCurrency=cast(?FCurrency as varchar(20)) then 1e0 else "
           u"(select cast(X.Amount as double precision) from Exchange X where "
           u"X.IDCurrency1=B.IDCurrency and X.IDCurrency2=cast(?FCurrency as varchar(20)) and "
           u"X.IDDate=(select max(R.IDDate) from Exchange R where R.IDCurrency1=B.IDCurrency "
           u"and R.IDCurrency2=cast(?FCurrency as varchar(20)) and "
           u"R.IDDate<=cast(?FDate as date))) end as C "
           u"from OrderContentRequest A join CommodityDetails B on A.IDCommodityDetails=B.IDKey "
           u"where A.IDOrderListRequest=cast(?FCopied as integer)) S) T"_s;
}

void TOrderListRequest::PasteOrderToExecute()
{
    // Brings the enabled state up to date first, since the check below relies on it as the only
    // test that pasting is allowed now.
    UpdateActions();
    TFAppDM* appDM = Context().AppDM;
    if (!PasteOrderTo->isEnabled() || !appDM)
        return;
    // Kept in a variable because the current row is needed again after the list has been
    // refreshed.
    const int order = OrderListRequest->value(u"IDKEY"_s).toInt();
    int unpriced = 0;
    try {
        if (!appDM->TrWrite->isActive())
            appDM->TrWrite->start();
        // Lines of items without a rate into the order's currency get no price; the user is
        // told how many, since a receipt cannot be made of them as they are.
        vorta::db::Query count(*appDM->FIBAppDB, *appDM->TrWrite);
        count.setSql(u"select count(*) from OrderContentRequest where IDOrderListRequest=?FOrder "
                     u"and PriceOriginal is null"_s);
        count.setParam(u"FOrder"_s, order);
        // Runs the same count before and after the insert. It uses the write transaction, so the
        // second run sees the pasted lines before they are committed.
        auto countUnpriced = [&count] {
            count.exec();
            const int n = count.next() ? count.value(0).toInt() : 0;
            count.close();
            return n;
        };
        // Starts from the negative count so that lines already without a price are not reported.
        // With 2 before and 5 after, -2 + 5 leaves 3 for this paste.
        unpriced = -countUnpriced();
        vorta::db::Query q(*appDM->FIBAppDB, *appDM->TrWrite);
        q.setSql(PasteSql());
        q.setParam(u"FOrder"_s, order);
        q.setParam(u"FCurrency"_s, OrderListRequest->value(u"IDCURRENCY"_s));
        // The order's own date picks the exchange rate, not today's.
        q.setParam(u"FDate"_s, OrderListRequest->value(u"IDDATE"_s).toDate());
        q.setParam(u"FCopied"_s, m_copiedOrder);
        q.exec();
        unpriced += countUnpriced();
        appDM->TrWrite->commit();
    } catch (const vorta::db::Error& e) {
        // The copied key stays, so that the paste can be tried again.
        try {
            // The rollback can fail too, for instance on a lost connection. Its error is caught
            // separately so that it does not replace the first one.
            if (appDM->TrWrite->isActive())
                appDM->TrWrite->rollback();
        } catch (const vorta::db::Error&) {
            // The first error is the one the user needs.
        }
        vorta::ui::error(ServerErrorMessage(e), this);
        return;
    }
    // Reached only after a successful commit, so one copy serves one paste.
    m_copiedOrder = -1;
    if (Context().System)
        Context().System->RefreshDataSet({OrderListRequest});
    // Puts the cursor back on the order that received the lines after the refresh.
    OrderListRequest->locate(u"IDKEY"_s, order);
    vorta::ui::information(u"Ай!"_s, this);
    if (unpriced > 0)
        vorta::ui::warning(u"Строк без цены (нет курса валюты на дату заказа): %1"_s.arg(unpriced),
                           this);
}

// Colours the preview's text by delivery state, row by row.
void TOrderListRequest::LineCellParams(const QModelIndex& Index,
                                       vorta::grid::CellParams& Params) const
{
    if (!OrderContentRequest->isOpen())
        return;
    // The focused cell and selected cells keep the grid's own colours, so that their text stays
    // readable on the highlight.
    if ((GridDealership->hasFocus() && GridDealership->currentIndex() == Index) ||
        GridDealership->selectionModel()->isSelected(Index))
        return;
    Params.foreground = LineColor(*OrderContentRequest, Index.row());
}
