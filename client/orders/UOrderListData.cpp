// The data sets of the customers-and-orders list, their events, the paste of an order's lines
// and the colours of the two grids.
#include "client/data/UDataSetGroup.h"
#include "client/data/UFAppDM.h"
#include "client/data/UServerError.h"
#include "client/orders/UOrderDataSets.h"
#include "client/orders/UOrderList.h"
#include "client/shell/UActionDispatcher.h"
#include "client/shell/USystemDM.h"
#include "platform/db/Abort.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetsContainer.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/grid/DBGrid.h"
#include "platform/ui/Ui.h"

#include <QDate>
#include <QItemSelectionModel>

using namespace Qt::StringLiterals;
using namespace OrderDataSets;
using vorta::db::AbstractDataSet;
using vorta::db::DataSet;
using vorta::db::DataSetEvent;

namespace {

// Shown when a post is refused because the order's date lies outside the viewing period.
const QString kOutOfPeriod = u"Ошибка! Дата документа за границей периода просмотра!"_s;

// The colour rules below read their numbers through here; an empty field converts to 0, so a
// missing amount compares like a zero one.
double Num(const AbstractDataSet& Ds, int Row, const QString& Field)
{
    return Ds.value(Row, Ds.fieldIndex(Field)).toDouble();
}

} // namespace

// Builds the data sets from master to detail: CustomerL1 is passed to Customer and OrderList to
// OrderContent, so each master must exist before its detail is made.
void TOrderList::CreateDataSets()
{
    OrderListContainer = new vorta::db::DataSetsContainer(this);
    OrderListContainer->setObjectName(u"OrderListContainer"_s);
    // One handler serves all the data sets put in this container; it tells them apart by comparing
    // addresses.
    OrderListContainer->setHandler(
        [this](AbstractDataSet& ds, int event) { OrderListDataSetEvent(ds, event); });
    TFAppDM* appDM = Context().AppDM;
    CustomerL1 = OrderDataSets::NewCustomerL1(appDM, this);
    Customer = OrderDataSets::NewCustomer(appDM, this, CustomerL1);
    // Both ends of the period are included by "between". The join supplies the customer's name as
    // CUSTOMERTEXT.
    OrderList = NewDataSet(
        appDM, this, u"OrderList"_s,
        u"Select A.*,B.Text as CustomerText from OrderList A,Customer B where "
        u"A.IDCustomer=?IDKey and @@OrderListFilter%A.IDKey>0@ and A.IDCustomer=B.IDKey and "
        u"A.IDDate between ?DateStart and ?DateEnd"_s);
    // CUSTOMERTEXT is left out because it belongs to the Customer table, and the depot amounts
    // used for colouring are only read here.
    const QStringList columns{u"IDDATE"_s,    u"IDNO"_s,         u"IDCUSTOMER"_s, u"IDCURRENCY"_s,
                              u"AMOUNTADD"_s, u"ISCALCULATED"_s, u"ISMONEYPAY"_s, u"DISCRIPTION"_s};
    SetPlainStatements(OrderList, u"ORDERLIST"_s, columns, false);
    // Finds the row by key alone, without the customer and period conditions, but must return the
    // same columns as the main select.
    OrderList->setRefreshSql(u"Select A.*,B.Text as CustomerText from OrderList A,Customer B where "
                             u"A.IDCustomer=B.IDKey and A.IDKey=?OLD_IDKEY"_s);
    // The key is drawn when the record is created, not at posting, so AfterInsert can already
    // remember it in m_newOrder.
    OrderList->setGenerator(u"ORDERLISTGEN"_s, u"IDKEY"_s, DataSet::GeneratorMode::OnNewRecord);
    OrderList->setKeepSorting(true);
    OrderList->setParam(u"DateStart"_s, m_dateStart);
    OrderList->setParam(u"DateEnd"_s, m_dateEnd);
    OrderList->setHandler(DataSetEvent::AfterOpen, [](AbstractDataSet& d) {
        Format(d, {u"AMOUNT"_s, u"AMOUNTADD"_s, u"AMOUNTDEPOT1"_s, u"AMOUNTDEPOT2"_s},
               u"###,##0.00"_s);
        Format(d, {u"IDDATE"_s}, u"dd.mm.yyyy"_s);
        Label(d, u"IDNO"_s, u"Номер заказа"_s);
    });
    // Grid editing: a refused post keeps the row with the server's message.
    OrderList->setPostErrorHandler([this](AbstractDataSet&, const vorta::db::Error& e) {
        // Outside grid editing the error is passed on as a failure. In grid editing the message is
        // shown here and the write transaction is rolled back, so the failed post does not leave
        // it open.
        if (!GridEditing())
            return vorta::db::PostErrorAction::Fail;
        vorta::ui::error(ServerErrorMessage(e), this);
        if (Context().AppDM && Context().AppDM->TrWrite->isActive())
            Context().AppDM->TrWrite->rollback();
        return vorta::db::PostErrorAction::Abort;
    });
    OrderContent = NewOrderContent(appDM, this, OrderList);
    // The lines are only displayed in this form; they are changed in the order window.
    OrderContent->setReadOnly(true);
    OrderContent->setKeepSorting(true);
    SearchByIDKey = NewDataSet(appDM, this, u"SearchByIDKey"_s,
                               u"Select IDKey,IDCustomerL1 from customer where IDKey=?IDKey"_s);
    // SearchByIDKey is a plain lookup and stays out of both the shared handler and the action
    // updates.
    for (AbstractDataSet* ds :
         std::initializer_list<AbstractDataSet*>{CustomerL1, Customer, OrderList, OrderContent}) {
        ds->setContainer(OrderListContainer);
        TActionDispatcher::Instance()->Watch(ds);
    }
}

// Fills defaults for new records, then runs the order-specific steps, which depend on whether the
// grid is being edited, and finally hands inserts and edits to the common application handler.
void TOrderList::OrderListDataSetEvent(AbstractDataSet& DataSet, int Event)
{
    const auto event = DataSetEvent(Event);
    TFAppDM* appDM = Context().AppDM;
    if (event == DataSetEvent::OnNewRecord) {
        if (&DataSet == Customer) {
            Customer->setValue(u"IDCUSTOMERL1"_s, CustomerL1->value(u"IDKEY"_s));
            Customer->setValue(u"AMOUNTLIMIT"_s, 0);
        } else if (&DataSet == OrderList) {
            // Today's date may fall outside the viewing period. With a period of 1 to 31 March and
            // an order created on 5 April, BeforePost refuses it until the date is changed.
            OrderList->setValue(u"IDDATE"_s, QDate::currentDate());
            OrderList->setValue(u"IDCURRENCY"_s, u"UAH"_s);
            OrderList->setValue(u"ISCALCULATED"_s, 1);
            OrderList->setValue(u"ISMONEYPAY"_s, 0);
            OrderList->setValue(u"IDCUSTOMER"_s, Customer->value(u"IDKEY"_s));
            // The join fills the name only when a row is read from the server, so a new row gets
            // it from the current customer.
            OrderList->setValue(u"CUSTOMERTEXT"_s, Customer->value(u"TEXT"_s));
        }
        return;
    }
    if (&DataSet == OrderList) {
        switch (event) {
        case DataSetEvent::AfterInsert:
            // Lets AfterPost tell a newly created order from an edited one.
            m_newOrder = OrderList->value(u"IDKEY"_s).toInt();
            break;
        case DataSetEvent::BeforePost: {
            const QDate d = OrderList->value(u"IDDATE"_s).toDate();
            // Both boundary dates are accepted, and an empty date skips the check.
            if (d.isValid() && (d < m_dateStart || d > m_dateEnd)) {
                vorta::ui::error(kOutOfPeriod, this);
                // The exception is what stops the post; the message alone would let it go on.
                throw vorta::db::Abort();
            }
            break;
        }
        case DataSetEvent::AfterPost:
            // In grid editing each posted row is committed at once.
            if (GridEditing() && appDM) {
                if (appDM->TrWrite->isActive())
                    appDM->TrWrite->commit();
                if (m_newOrder != -1 && OrderList->value(u"IDKEY"_s).toInt() == m_newOrder) {
                    // Reset before the refresh and the opening, so that a later post of the same
                    // order does not open its window again.
                    m_newOrder = -1;
                    if (Context().System)
                        Context().System->RefreshDataSet({OrderList});
                    OpenOrder();
                }
            }
            break;
        case DataSetEvent::AfterCancel:
            if (GridEditing()) {
                if (appDM && appDM->TrWrite->isActive())
                    appDM->TrWrite->rollback();
                // The cancelled key must not be taken for a new order by a later post.
                m_newOrder = -1;
            }
            break;
        case DataSetEvent::AfterOpen:
            if (Context().System)
                Context().System->OnSortMarkingChanged(GridOrderList);
            break;
        default:
            break;
        }
        // In grid editing the row is edited in place, so orders skip the common handler below; the
        // other data sets reach it in either mode.
        if (GridEditing())
            return;
    }
    if ((event == DataSetEvent::AfterInsert || event == DataSetEvent::AfterEdit) && appDM) {
        if (auto* ds = qobject_cast<vorta::db::DataSet*>(&DataSet))
            appDM->CommonAppDataSetEvent(ds, Event);
    }
}

// Quantities, texts and colours come from the copied lines, but prices are recalculated from
// CommodityDetails. R is the latest rate dated on or before the order's date, and D is the
// customer's discount for the category, 0 if there is none. With PriceOwner 100, R 2 and D 10,
// PricePlane is 200 and PriceSale is 180. Without a rate R is null, which makes all three
// calculated prices null, but the line is still inserted.
QString TOrderList::PasteSql()
{
    // The rate of a currency into itself is 1 whether EXCHANGE has that row or not.
    return u"insert into OrderContent (IDKey, IDOrderList, IDCommodityDetails, IDText, IDColor, "
           u"Quantity, PriceOwner, Discount, PriceSale, PricePlane) "
           u"select gen_id(OrderContentGen, 1), T.IDOrderList, T.IDCommodityDetails, T.IDText, "
           u"T.IDColor, T.Quantity, "
           u"cast(T.PricePrivate*(100-T.SaleDiscount)/100*(T.CustomerDuties+100)/100*"
           u"(T.TaxDuties+100)/100*T.R as numeric(15,2)), "
           u"cast(T.D as numeric(15,2)), "
           u"cast(T.PriceOwner*T.R*(100-T.D)/100 as numeric(15,2)), "
           u"cast(T.PriceOwner*T.R as numeric(15,2)) "
           u"from (select cast(?FOrder as integer) as IDOrderList, A.IDCommodityDetails, A.IDText, "
           u"A.IDColor, A.Quantity, B.PricePrivate, B.SaleDiscount, B.CustomerDuties, "
           u"B.TaxDuties, B.PriceOwner, "
           u"case when B.IDCurrency=cast(?FCurrency as varchar(20)) then 1 else "
           u"(select first 1 X.Amount from Exchange X where X.IDCurrency1=B.IDCurrency and "
           u"X.IDCurrency2=cast(?FCurrency as varchar(20)) and X.IDDate<=cast(?FDate as date) "
           u"order by X.IDDate desc) end as R, "
           u"coalesce(f_DoubleAbs((select first 1 C.Discount from DiscountCustomer C where "
           u"C.IDCustomer=cast(?FCustomer as integer) and "
           u"C.IDDiscountCategory=B.IDDiscountCategory)), 0) as D "
           u"from OrderContent A join CommodityDetails B on A.IDCommodityDetails=B.IDKey "
           u"where A.IDOrderList=cast(?FCopied as integer)) T"_s;
}

void TOrderList::PasterOrderExecute()
{
    // Brings the action's enabled state up to date before it is tested as the precondition for
    // pasting.
    UpdateActions();
    TFAppDM* appDM = Context().AppDM;
    if (!PasterOrder->isEnabled() || !appDM)
        return;
    // Kept in a local because the refresh below can move the current row, and the key is needed to
    // find the order again.
    const int order = OrderList->value(u"IDKEY"_s).toInt();
    int unpriced = 0;
    try {
        // A write transaction that is already active is joined, and the commit or rollback below
        // then ends it as a whole.
        if (!appDM->TrWrite->isActive())
            appDM->TrWrite->start();
        // Lines priced without a rate keep no planned price (the server turns an empty
        // selling price into 0), so they are counted by it, before and after.
        auto unpricedLines = [&] {
            // Runs in the write transaction, so the second count sees the inserted lines before
            // they are committed.
            vorta::db::Query count(*appDM->FIBAppDB, *appDM->TrWrite);
            count.setSql(u"select count(*) from OrderContent where IDOrderList=?FOrder and "
                         u"PricePlane is null"_s);
            count.setParam(u"FOrder"_s, order);
            count.exec();
            return count.next() ? count.value(0).toInt() : 0;
        };
        const int before = unpricedLines();
        vorta::db::Query q(*appDM->FIBAppDB, *appDM->TrWrite);
        q.setSql(PasteSql());
        q.setParam(u"FOrder"_s, order);
        // Currency, date and customer are those of the receiving order; the source order
        // contributes only its lines.
        q.setParam(u"FCurrency"_s, OrderList->value(u"IDCURRENCY"_s));
        q.setParam(u"FDate"_s, OrderList->value(u"IDDATE"_s).toDate());
        q.setParam(u"FCustomer"_s, OrderList->value(u"IDCUSTOMER"_s));
        q.setParam(u"FCopied"_s, m_copiedOrder);
        q.exec();
        // The order may have had unpriced lines already: with 2 before and 5 after, 3 are
        // reported.
        unpriced = unpricedLines() - before;
        appDM->TrWrite->commit();
    } catch (const vorta::db::Error& e) {
        // After a failure m_copiedOrder is kept, so the same paste can be tried again.
        if (appDM->TrWrite->isActive())
            appDM->TrWrite->rollback();
        vorta::ui::error(ServerErrorMessage(e), this);
        return;
    }
    // A copied order is pasted once; another paste needs a new copy.
    m_copiedOrder = -1;
    if (Context().System)
        Context().System->RefreshDataSet({OrderList});
    OrderList->locate(u"IDKEY"_s, order);
    vorta::ui::information(u"Ай!"_s, this);
    // This only informs the user: the lines without a price are already committed.
    if (unpriced > 0)
        vorta::ui::warning(u"Строк без цены (нет курса валюты на дату заказа): %1"_s.arg(unpriced),
                           this);
}

// A positive AMOUNTDEPOT2 takes precedence over the comparison of amounts. Rounding to two places
// keeps binary fractions from hiding equality, so 100.001 matches 100.00. An order with both
// amounts zero also comes out blue.
QColor TOrderList::OrderColor(const AbstractDataSet& Orders, int Row)
{
    if (Num(Orders, Row, u"AMOUNTDEPOT2"_s) > 0)
        return Qt::darkGreen;
    if (RoundHalfUp(Num(Orders, Row, u"AMOUNT"_s), 2) ==
        RoundHalfUp(Num(Orders, Row, u"AMOUNTDEPOT1"_s), 2))
        return Qt::blue;
    return Qt::black;
}

// Reservation is tested first, then issue, and stock only when both are zero. For a quantity of
// 10, 10 reserved gives green, 4 reserved gives purple, 10 issued gives blue, and neither with 3
// in the depot gives red.
QColor TOrderList::LineColor(const AbstractDataSet& Lines, int Row)
{
    const double quantity = Num(Lines, Row, u"QUANTITY"_s);
    const double reserved = Num(Lines, Row, u"QUANTITYDEPOT2"_s);
    const double issued = Num(Lines, Row, u"QUANTITYDEPOT1"_s);
    if (reserved > 0)
        return reserved == quantity ? QColor(Qt::darkGreen) : QColor(Qt::darkMagenta);
    if (issued > 0)
        return issued == quantity ? QColor(Qt::blue) : QColor(Qt::darkMagenta);
    if (RoundHalfUp(Num(Lines, Row, u"DepotQuantity"_s), 2) < RoundHalfUp(quantity, 2))
        return Qt::red;
    // An invalid colour means no opinion: OrderCellParams then leaves the grid's own foreground.
    return {};
}

void TOrderList::OrderCellParams(vorta::grid::DBGrid* Grid, const QModelIndex& Index,
                                 vorta::grid::CellParams& Params) const
{
    // The row index belongs to the data set behind the grid being painted, so the two must be
    // chosen together.
    AbstractDataSet* ds = Grid == GridOrderList ? OrderList : OrderContent;
    if (!ds->isOpen() || !OrderList->isOpen())
        return;
    // The current cell of a focused grid and selected cells keep their usual text colour, so the
    // order colours do not clash with the highlight.
    if ((Grid->hasFocus() && Grid->currentIndex() == Index) ||
        Grid->selectionModel()->isSelected(Index))
        return;
    const QColor c =
        Grid == GridOrderList ? OrderColor(*ds, Index.row()) : LineColor(*ds, Index.row());
    if (c.isValid())
        Params.foreground = c;
}
