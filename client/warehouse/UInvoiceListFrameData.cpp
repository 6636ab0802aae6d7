// The data sets of the document-list panel and the events of their container: the defaults of
// new records, the pending new document, the period check before a header is posted, and what
// grid editing does after a post or a cancel.
#include "client/data/UDataSetGroup.h"
#include "client/data/UFAppDM.h"
#include "client/data/UServerError.h"
#include "client/shell/UActionDispatcher.h"
#include "client/shell/USystemDM.h"
#include "client/warehouse/UInvoiceListFrame.h"
#include "platform/db/Abort.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetsContainer.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Field.h"
#include "platform/db/PlainStatements.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Ui.h"

#include <initializer_list>

using namespace Qt::StringLiterals;
using vorta::db::AbstractDataSet;
using vorta::db::DataSet;
using vorta::db::DataSetEvent;

namespace {

// Shown by ListDataSetEvent when a header's date lies outside DateStart to DateEnd.
const QString kOutOfPeriod = u"Ошибка! Дата документа за границей периода просмотра!"_s;

// A data set of the panel: shared read and write transactions, char fields trimmed, dates shown
// as day.month.year.
DataSet* MakeDataSet(TFAppDM* AppDM, QObject* Owner, const QString& Name, const QString& Select)
{
    // A null AppDM still yields a data set with its name, SQL and handler, but with no database or
    // transactions.
    auto* ds = new DataSet(Owner);
    ds->setName(Name);
    ds->setSelectSql(Select);
    ds->setTrimCharFields(true);
    if (AppDM) {
        ds->setDatabase(AppDM->FIBAppDB);
        ds->setTransaction(AppDM->TrRead);
        ds->setUpdateTransaction(AppDM->TrWrite);
    }
    // DepotAdd relies on this handler alone. The other sets get a further AfterOpen handler from
    // AddLabels, CreateListDataSets or FormatPreview, and each of those repeats the date format,
    // so a change to it belongs in all four places.
    ds->setHandler(DataSetEvent::AfterOpen, [](AbstractDataSet& d) {
        for (vorta::db::Field* f : d.fields()) {
            if (f->type() == vorta::db::FieldType::Date)
                f->setDisplayFormat(u"dd.mm.yyyy"_s);
        }
    });
    return ds;
}

// Plain writes by key over the columns; the refresh re-reads the posted row by its key.
void SetWrites(DataSet* DataSet, const QString& Table, const QStringList& Columns)
{
    // IDKEY is the key column of every table the panel writes. Columns leaves it out because it is
    // passed separately.
    const vorta::db::PlainStatements s = vorta::db::plainStatements(Table, {u"IDKEY"_s}, Columns);
    DataSet->setInsertSql(s.insertSql);
    DataSet->setUpdateSql(s.updateSql);
    DataSet->setDeleteSql(s.deleteSql);
    DataSet->setRefreshSql(s.refreshSql);
}

// Labels of the fields that exist, applied after each open.
void AddLabels(DataSet* DataSet, QList<QPair<QString, QString>> Labels)
{
    // Labels is captured by value: the handler runs at each open, long after the caller's list is
    // gone.
    DataSet->setHandler(DataSetEvent::AfterOpen, [Labels](AbstractDataSet& d) {
        for (vorta::db::Field* f : d.fields()) {
            if (f->type() == vorta::db::FieldType::Date)
                f->setDisplayFormat(u"dd.mm.yyyy"_s);
        }
        for (const auto& [field, label] : Labels) {
            if (vorta::db::Field* f = d.findField(field))
                f->setLabel(label);
        }
    });
}

// The number formats of a line preview: amounts worked out by the statement, and the rest.
void FormatPreview(AbstractDataSet& Lines)
{
    for (vorta::db::Field* f : Lines.fields()) {
        // The order of the tests matters. An amount is recognised by its name before its type is
        // looked at, so it gets no edit format even when it is a Decimal. The comparison ignores
        // case because the statement writes AmountOwner, while the server may return the alias in
        // capitals.
        if (f->type() == vorta::db::FieldType::Date) {
            f->setDisplayFormat(u"dd.mm.yyyy"_s);
        } else if (f->name().startsWith(u"AMOUNT"_s, Qt::CaseInsensitive)) {
            f->setDisplayFormat(u"###,##0.00"_s);
        } else if (f->type() == vorta::db::FieldType::Decimal) {
            f->setDisplayFormat(u"#,##0.00"_s);
            f->setEditFormat(u"0.00"_s);
        }
    }
    // Both lookups below may find nothing: PricePlane is added to Dealership01 only, and the same
    // formatter serves all four previews.
    if (vorta::db::Field* f = Lines.findField(u"TEXTCOMMODITYDETAILS"_s))
        f->setLabel(u"Название товара"_s);
    // Grouped by spaces, as the Russian locale groups "#,##0.00".
    if (vorta::db::Field* f = Lines.findField(u"PricePlane"_s))
        f->setDisplayFormat(u"#,##0.00"_s);
}

// Builds the line select of a kind. The number goes into both the table and its link column: kind
// 3 reads Dealership03 where A.IDInvoice03=?IDKey. Amount is pasted in as select expressions and
// must carry no trailing comma. The left join keeps a line whose commodity record is missing, with
// null text and codes.
QString LinesSql(int Kind, const QString& Amount)
{
    const QString n = u"0"_s + QString::number(Kind);
    return u"Select A.*,B.Text as TextCommodityDetails,B.PropertyText,B.CodePrivate,B.CodeOwner,"
           u"B.IDMeasure, "_s +
           Amount + u" from Dealership"_s + n +
           u" A left join CommodityDetails B on A.IDCommodityDetails=B.IDKey where A.IDInvoice"_s +
           n + u"=?IDKey"_s;
}

} // namespace

// The order of creation matters: InvoiceCont has to exist before sets are put into it, Depot
// before it becomes the master of DepotAdd, and the lists and previews before AllDataSets is
// walked, since that returns the member pointers as they stand at the time.
void TInvoiceListFrame::CreateDataSets()
{
    InvoiceCont = new vorta::db::DataSetsContainer(this);
    InvoiceCont->setObjectName(u"InvoiceCont"_s);
    InvoiceCont->setHandler(
        [this](AbstractDataSet& ds, int event) { InvoiceContDataSetEvent(ds, event); });
    TFAppDM* appDM = m_context.AppDM;

    Supplier = MakeDataSet(appDM, this, u"Supplier"_s,
                           u"Select * from Supplier where @@SupplierFilter%IDKey>0@ order by "
                           u"ISDel,text"_s);
    SetWrites(Supplier, u"SUPPLIER"_s,
              {u"TEXT"_s, u"TEXTADD"_s, u"COUNTRY"_s, u"ADRES"_s, u"PHONE"_s, u"FAX"_s, u"EMAIL"_s,
               u"BOSSNAME"_s, u"WWW"_s, u"ISDEL"_s, u"DISCRIPTION"_s});
    Supplier->setGenerator(u"SUPPLIERGEN"_s);
    AddLabels(Supplier, {{u"TEXT"_s, u"Название"_s}});

    CustomerL1 =
        MakeDataSet(appDM, this, u"CustomerL1"_s, u"Select * from CustomerL1 order by text"_s);
    SetWrites(CustomerL1, u"CUSTOMERL1"_s, {u"TEXT"_s, u"DISCRIPTION"_s});
    CustomerL1->setGenerator(u"CUSTOMERL1GEN"_s);
    AddLabels(CustomerL1, {{u"TEXT"_s, u"Группа клиентов"_s}});

    Customer = MakeDataSet(appDM, this, u"Customer"_s,
                           u"Select * from Customer where IDCustomerL1=:IDKey order by text"_s);
    SetWrites(Customer, u"CUSTOMER"_s,
              {u"TEXT"_s, u"IDCUSTOMERL1"_s, u"CITY"_s, u"ADRES"_s, u"PHONE"_s, u"FAX"_s,
               u"EMAIL"_s, u"BOSSNAME"_s, u"IDDISCOUNTCATEGORYCAL"_s, u"DISCRIPTION"_s, u"CODE1"_s,
               u"CODE2"_s, u"CODE3"_s, u"AMOUNTLIMIT"_s});
    Customer->setGenerator(u"CUSTOMERGEN"_s);
    AddLabels(Customer, {{u"TEXT"_s, u"Название"_s},
                         {u"CITY"_s, u"Город"_s},
                         {u"ADRES"_s, u"Адрес"_s},
                         {u"PHONE"_s, u"Тел."_s},
                         {u"FAX"_s, u"Факс"_s},
                         {u"EMAIL"_s, u"E-MAIL"_s},
                         {u"BOSSNAME"_s, u"Руководитель"_s}});

    Depot = MakeDataSet(appDM, this, u"Depot"_s, u"Select * from depot order by text"_s);
    SetWrites(Depot, u"DEPOT"_s, {u"TEXT"_s, u"ISDEL"_s, u"DISCRIPTION"_s});
    Depot->setGenerator(u"DEPOTGEN"_s);
    AddLabels(Depot, {{u"TEXT"_s, u"Подразделение"_s}});

    // Every depot but the current one: a movement never goes from a depot into itself.
    DepotAdd = MakeDataSet(appDM, this, u"DepotAdd"_s,
                           u"Select * from depot where IDKey<>?IDKey order by text"_s);
    // The parameter ?IDKey bears the name of Depot's key field, so the choice follows the current
    // depot. The set is read-only because the table is written through Depot.
    DepotAdd->setMaster(Depot);
    DepotAdd->setReadOnly(true);

    CreateListDataSets();
    for (AbstractDataSet* ds : AllDataSets()) {
        // The previews stay out of the container, so their events don't reach
        // InvoiceContDataSetEvent: they get no new-record defaults and don't trigger the sort
        // marks. The dispatcher watches them all the same.
        if (ds != Dealership01 && ds != Dealership02 && ds != Dealership03 && ds != Dealership04)
            ds->setContainer(InvoiceCont);
        TActionDispatcher::Instance()->Watch(ds);
    }
}

void TInvoiceListFrame::CreateListDataSets()
{
    TFAppDM* appDM = m_context.AppDM;
    // Both ends of the period belong to it, as "between" is inclusive. The date check in
    // ListDataSetEvent uses the same bounds, so a header it lets through stays visible in the
    // list.
    Invoice01 = MakeDataSet(appDM, this, u"Invoice01"_s,
                            u"Select * from Invoice01 where IDSupplier=?IDSupplier and "
                            u"IDDepot=?IDDepot and iddate between ?DateStart and ?DateEnd"_s);
    SetWrites(Invoice01, u"INVOICE01"_s,
              {u"IDDATE"_s, u"IDNO"_s, u"IDCURRENCY"_s, u"IDSUPPLIER"_s, u"IDDEPOT"_s,
               u"DISCRIPTION"_s, u"SALEDISCOUNT"_s, u"TRANSPORTDUTIES"_s, u"CUSTOMERDUTIES"_s,
               u"TAXDUTIES"_s, u"ISREAL"_s});
    // The maker of a receipt is the server's user, whoever the client says it is.
    QString insert = Invoice01->insertSql();
    // Adds one column to the finished statement. The closing bracket of the values is cut off,
    // USERNAME goes to the end of the column list, and CURRENT_USER with a new bracket ends the
    // values: "(A, B) values (?A, ?B)" becomes "(A, B, USERNAME) values (?A, ?B, CURRENT_USER)".
    // This depends on the exact text ") values (" and on the bracket being the last character.
    insert.chop(1);
    insert.replace(u") values ("_s, u", USERNAME) values ("_s);
    Invoice01->setInsertSql(insert + u", CURRENT_USER)"_s);

    Invoice02 = MakeDataSet(appDM, this, u"Invoice02"_s,
                            u"Select * from Invoice02 where IDDepot=?IDKey and iddate between "
                            u"?DateStart and ?DateEnd"_s);
    SetWrites(Invoice02, u"INVOICE02"_s, {u"IDDATE"_s, u"IDNO"_s, u"IDDEPOT"_s, u"DISCRIPTION"_s});
    Invoice03 = MakeDataSet(appDM, this, u"Invoice03"_s,
                            u"Select * from Invoice03 where iddepotin=?iddepotin and "
                            u"iddepotout=?iddepotout and iddate between ?DateStart and ?DateEnd"_s);
    SetWrites(Invoice03, u"INVOICE03"_s,
              {u"IDDATE"_s, u"IDNO"_s, u"IDDEPOTIN"_s, u"IDDEPOTOUT"_s, u"DISCRIPTION"_s});
    Invoice04 = MakeDataSet(appDM, this, u"Invoice04"_s,
                            u"Select * from Invoice04 where IDCustomer=?IDCustomer and "
                            u"IDDepot=?IDDepot and iddate between ?DateStart and ?DateEnd"_s);
    SetWrites(Invoice04, u"INVOICE04"_s,
              {u"IDDATE"_s, u"IDNO"_s, u"IDCURRENCY"_s, u"IDCUSTOMER"_s, u"IDDEPOT"_s,
               u"IDCALCULATION"_s, u"DISCRIPTION"_s});
    // Movements have no generator of their own: they share the sales' keys.
    const QStringList generators{u"INVOICE01GEN"_s, u"INVOICE02GEN"_s, u"INVOICE04GEN"_s,
                                 u"INVOICE04GEN"_s};
    // Position is kind less one here, in generators and in previews below; the three lists must
    // keep the same order.
    const QList<DataSet*> lists{Invoice01, Invoice02, Invoice03, Invoice04};
    for (int i = 0; i < lists.size(); ++i) {
        DataSet* list = lists[i];
        // The key has to be drawn when the record is made, not when it is posted, because
        // ListDataSetEvent reads IDKEY into m_pending as early as AfterInsert.
        list->setGenerator(generators[i], u"IDKEY"_s, DataSet::GeneratorMode::OnNewRecord);
        list->setKeepSorting(true);
        list->setHandler(DataSetEvent::AfterOpen, [](AbstractDataSet& d) {
            for (vorta::db::Field* f : d.fields()) {
                if (f->type() == vorta::db::FieldType::Date)
                    f->setDisplayFormat(u"dd.mm.yyyy"_s);
                else if (f->type() == vorta::db::FieldType::Decimal)
                    f->setDisplayFormat(u"#,##0.00"_s);
            }
            if (vorta::db::Field* f = d.findField(u"IDNO"_s))
                f->setLabel(u"Номер документа"_s);
        });
        // Grid editing: a refused post keeps the row with the server's message; with the
        // record dialog, its save reports the error.
        list->setPostErrorHandler([this](AbstractDataSet&, const vorta::db::Error& e) {
            if (!m_gridEditing)
                return vorta::db::PostErrorAction::Fail;
            // A refused post doesn't get as far as the commit in AfterPost, so the write
            // transaction is ended here. Abort then stops the post without a second message, the
            // server's text having been shown already.
            vorta::ui::error(ServerErrorMessage(e), this);
            if (m_context.AppDM && m_context.AppDM->TrWrite->isActive())
                m_context.AppDM->TrWrite->rollback();
            return vorta::db::PostErrorAction::Abort;
        });
    }

    Dealership01 = MakeDataSet(appDM, this, u"Dealership01"_s,
                               LinesSql(1, u"(A.Quantity*A.PriceOriginal) as AmountOriginal,"
                                           u"(A.Quantity*A.PriceOwner) as AmountOwner"_s));
    Dealership02 = MakeDataSet(appDM, this, u"Dealership02"_s,
                               LinesSql(2, u"(A.Quantity*A.PriceOwner) as AmountOwner"_s));
    Dealership03 = MakeDataSet(appDM, this, u"Dealership03"_s,
                               LinesSql(3, u"(A.Quantity*A.PriceOwner) as AmountOwner"_s));
    Dealership04 = MakeDataSet(appDM, this, u"Dealership04"_s,
                               LinesSql(4, u"(A.Quantity*A.PriceSale) as AmountSale"_s));
    const QList<DataSet*> previews{Dealership01, Dealership02, Dealership03, Dealership04};
    for (int i = 0; i < previews.size(); ++i) {
        // The master supplies the document whose lines are read: each preview's ?IDKey is named
        // after the key field of its list.
        previews[i]->setMaster(lists[i]);
        previews[i]->setReadOnly(true);
        previews[i]->setKeepSorting(true);
        previews[i]->setHandler(DataSetEvent::AfterOpen, FormatPreview);
    }
    // Calculated on the client because the table has no such column. IsUnexpectedPrice and
    // FormatPreview look the field up by this name.
    Dealership01->addField(u"PricePlane"_s, vorta::db::FieldType::Double,
                           vorta::db::FieldKind::Calculated);
    Dealership01->setHandler(DataSetEvent::OnCalcFields, [](AbstractDataSet& d) {
        d.setValue(u"PricePlane"_s,
                   PricePlane(d.value(u"PRICEEXPECT"_s), d.value(u"DISCOUNTEXPECT"_s)));
    });
}

// The discount is a percentage of the price: 9.99 with a discount of 5 gives 9.99 - 0.4995 =
// 9.4905, rounded to 9.49.
double TInvoiceListFrame::PricePlane(const QVariant& PriceExpect, const QVariant& DiscountExpect)
{
    if (PriceExpect.isNull() || DiscountExpect.isNull() || !PriceExpect.isValid() ||
        !DiscountExpect.isValid())
        return 0;
    const double price = PriceExpect.toDouble();
    return RoundHalfUp(price - DiscountExpect.toDouble() * price / 100, 2);
}

// Dependent sets come before those they depend on: lines before documents, DepotAdd before Depot,
// Customer before CustomerL1. Closing them in this order doesn't take a master away from an open
// detail.
QList<AbstractDataSet*> TInvoiceListFrame::AllDataSets() const
{
    return {Dealership01, Dealership02, Dealership03, Dealership04, Invoice01,
            Invoice02,    Invoice03,    Invoice04,    DepotAdd,     Depot,
            Customer,     CustomerL1,   Supplier};
}

// Routes the events of the container's sets. New-record defaults are handled first and alone, in
// both editing modes. Events of a list other than the current one end here, apart from the sort
// marks. The current list goes to ListDataSetEvent, and while the grid is edited it goes no
// further; otherwise its inserts and edits also reach the common handler of AppDM, as do those of
// the owner sets.
void TInvoiceListFrame::InvoiceContDataSetEvent(AbstractDataSet& DataSet, int Event)
{
    const auto event = DataSetEvent(Event);
    if (event == DataSetEvent::OnNewRecord) {
        SetNewRecordDefaults(DataSet);
        return;
    }
    // Sorting the list moves it, which may open the data sets that follow it: the marks are
    // applied once.
    if (event == DataSetEvent::AfterOpen && m_context.System && m_grid && !m_sorting) {
        m_sorting = true;
        m_context.System->OnSortMarkingChanged(m_grid);
        m_sorting = false;
    }
    const bool isList = &DataSet == Invoice01 || &DataSet == Invoice02 || &DataSet == Invoice03 ||
                        &DataSet == Invoice04;
    if (isList) {
        if (&DataSet != m_list)
            return;
        ListDataSetEvent(Event);
        if (m_gridEditing)
            return;
    }
    if ((event == DataSetEvent::AfterInsert || event == DataSetEvent::AfterEdit) &&
        m_context.AppDM) {
        if (auto* ds = qobject_cast<vorta::db::DataSet*>(&DataSet))
            m_context.AppDM->CommonAppDataSetEvent(ds, Event);
    }
}

// Owner keys are taken from the current records of the owner sets, so those must stand on the
// wanted owner before a document is inserted. The date is today even when the period doesn't
// include it; the post is then refused until the date or the period is changed.
void TInvoiceListFrame::SetNewRecordDefaults(AbstractDataSet& DataSet)
{
    const QDate today = QDate::currentDate();
    if (&DataSet == Customer) {
        Customer->setValue(u"IDCUSTOMERL1"_s, CustomerL1->value(u"IDKEY"_s));
        Customer->setValue(u"AMOUNTLIMIT"_s, 0);
    } else if (&DataSet == Depot) {
        Depot->setValue(u"ISDEL"_s, 1);
    } else if (&DataSet == Invoice01) {
        Invoice01->setValue(u"IDDATE"_s, today);
        Invoice01->setValue(u"IDSUPPLIER"_s, Supplier->value(u"IDKEY"_s));
        Invoice01->setValue(u"IDDEPOT"_s, Depot->value(u"IDKEY"_s));
        Invoice01->setValue(u"IDCURRENCY"_s, u"UAH"_s);
        for (const QString& f :
             {u"SALEDISCOUNT"_s, u"TRANSPORTDUTIES"_s, u"CUSTOMERDUTIES"_s, u"TAXDUTIES"_s})
            Invoice01->setValue(f, 0);
        // With 1 a new receipt counts in the turnover; IsOutOfTurnover marks only a 0.
        Invoice01->setValue(u"ISREAL"_s, 1);
    } else if (&DataSet == Invoice02) {
        Invoice02->setValue(u"IDDATE"_s, today);
        Invoice02->setValue(u"IDDEPOT"_s, Depot->value(u"IDKEY"_s));
    } else if (&DataSet == Invoice03) {
        Invoice03->setValue(u"IDDATE"_s, today);
        // Goods leave the depot selected in Depot and enter the one in DepotAdd, whose select
        // leaves out the first.
        Invoice03->setValue(u"IDDEPOTOUT"_s, Depot->value(u"IDKEY"_s));
        Invoice03->setValue(u"IDDEPOTIN"_s, DepotAdd->value(u"IDKEY"_s));
    } else if (&DataSet == Invoice04) {
        Invoice04->setValue(u"IDDATE"_s, today);
        Invoice04->setValue(u"IDCUSTOMER"_s, Customer->value(u"IDKEY"_s));
        Invoice04->setValue(u"IDDEPOT"_s, Depot->value(u"IDKEY"_s));
        Invoice04->setValue(u"IDCURRENCY"_s, u"UAH"_s);
    }
}

// Called for the current list only, so m_list is set. Date check and pending key apply in both
// editing modes; commit, rollback and refresh apply to grid editing alone.
void TInvoiceListFrame::ListDataSetEvent(int Event)
{
    TFAppDM* appDM = m_context.AppDM;
    switch (DataSetEvent(Event)) {
    case DataSetEvent::AfterInsert:
        // Remembers the new document so that its first post can open it.
        m_pending = m_list->value(u"IDKEY"_s).toInt();
        break;
    case DataSetEvent::BeforePost: {
        const QDate d = m_list->value(u"IDDATE"_s).toDate();
        // An empty date passes this check, and so do both end dates of the period.
        if (d.isValid() && (d < m_dateStart || d > m_dateEnd)) {
            vorta::ui::error(kOutOfPeriod, this);
            throw vorta::db::Abort();
        }
        break;
    }
    case DataSetEvent::AfterPost:
        if (!m_gridEditing || !appDM)
            break;
        // The commit comes before the refresh because the list reads through TrRead, a separate
        // transaction that can't see uncommitted changes.
        if (appDM->TrWrite->isActive())
            appDM->TrWrite->commit();
        {
            // Key and decision are taken before the refresh, which may move the current record.
            // After inserting document 120, its first post opens it; m_pending is back at -1 by
            // then, so a later post of 120 only refreshes the list.
            const QVariant key = m_list->value(u"IDKEY"_s);
            const bool opens = m_pending != -1 && key.toInt() == m_pending;
            RefreshListAt(key);
            if (opens) {
                m_pending = -1;
                OpenCurrentInvoice();
            }
        }
        break;
    case DataSetEvent::AfterCancel:
        if (!m_gridEditing)
            break;
        if (appDM && appDM->TrWrite->isActive())
            appDM->TrWrite->rollback();
        // An empty list has no key to return to; the invalid variant makes RefreshListAt skip the
        // search.
        RefreshListAt(m_list->isEmpty() ? QVariant() : m_list->value(u"IDKEY"_s));
        m_pending = -1;
        break;
    default:
        break;
    }
}

void TInvoiceListFrame::RefreshListAt(const QVariant& Key)
{
    if (!m_context.System || !m_list)
        return;
    // The search must follow the refresh, since re-reading can lose the position. The totals come
    // last, to match the rows just read.
    m_context.System->RefreshDataSet({m_list});
    if (m_list->isOpen() && Key.isValid() && !Key.isNull())
        m_list->locate(u"IDKEY"_s, Key);
    m_context.System->RefreshSum(m_grid);
}

bool TInvoiceListFrame::IsOutOfTurnover(const AbstractDataSet& Receipts, int Row)
{
    const int f = Receipts.fieldIndex(u"ISREAL"_s);
    if (f < 0)
        return false;
    const QVariant v = Receipts.value(Row, f);
    // A null mark counts as in the turnover, as does a data set without the column.
    return !v.isNull() && v.toInt() == 0;
}

bool TInvoiceListFrame::IsUnexpectedPrice(const AbstractDataSet& Lines, int Row)
{
    const int plane = Lines.fieldIndex(u"PricePlane"_s);
    const int original = Lines.fieldIndex(u"PRICEORIGINAL"_s);
    if (plane < 0 || original < 0)
        return false;
    // Rounding both sides to cents keeps binary noise from marking a row: 9.4900001 equals 9.49. A
    // line lacking the expected price or discount has PricePlane 0, so a purchase price of 8.00
    // marks it.
    return RoundHalfUp(Lines.value(Row, plane).toDouble(), 2) !=
           RoundHalfUp(Lines.value(Row, original).toDouble(), 2);
}
