// The company options and the document services of TFAppDM: the options row and the number
// generators, documents created from orders by their stored procedures inside LockTrans, the
// rate in force and the cost price of a receipt line.
#include "client/data/UDataSetGroup.h"
#include "client/data/UFAppDM.h"
#include "client/data/UServerError.h"
#include "platform/db/AbstractDataSet.h"
#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Ui.h"

#include <QScopedValueRollback>

using namespace Qt::StringLiterals;
using vorta::db::DataSet;
using vorta::db::Error;
using vorta::db::Query;

namespace {

const QString kSaleNotCreated =
    u"Накладная не была создана! Возможные причины:\r1. Заказ пустой\r2. Заказ расчетный\r"
    "3. По заказу полностью сформированы расходные накладные\r"
    "4. На выбранном складе нет достаточного количества\r"
    "5. На дату создания накладной нет достаточного количества на выбранном складе\r"
    "6. Возможно нарушено одно из ограничений: Контроль себестоимости, Контроль кратности, "
    "Курсовое соотношение\r7. У Вас нет привилегий на создание расходной накладной\r"
    "8. У Вас нет привилегий на работу с модулем Прадаж\r"
    "9. Превышен денежный лимит по данному клиентуу"_s;
const QString kInputNotCreated =
    u"Накладная не была создана! Возможные причины:\r1. Заказ на поставку пустой\r"
    "2. По заказу полностью сформированы приходные накладные"_s;

// Every column of OPTIONS; OP7 and VERDATA are written back as they were read.
const QStringList kOptionColumns = {
    u"OP1"_s,   u"OP2"_s,       u"OP3"_s,          u"OP4"_s,      u"OP5"_s,
    u"OP6"_s,   u"OP7"_s,       u"OP8"_s,          u"OP9"_s,      u"OP10"_s,
    u"OP11"_s,  u"OP12"_s,      u"OP13"_s,         u"OP14"_s,     u"IDCURRENCY"_s,
    u"TEXT"_s,  u"ADRES"_s,     u"PHONE"_s,        u"CODE1"_s,    u"CODE2"_s,
    u"CODE3"_s, u"LOGOIMAGE"_s, u"LOGOIMAGEEXT"_s, u"LOGOTEXT"_s, u"VERDATA"_s};

QString OptionsUpdateSql()
{
    QStringList assignments;
    for (const QString& column : kOptionColumns)
        assignments.append(column + u"=?"_s + column);
    // The table holds exactly one row, so the statement has no condition.
    return u"Update Options set "_s + assignments.join(u", "_s);
}

// A numeric column of a line, a null (or a missing column) counting as 0.
double NumberOf(const vorta::db::AbstractDataSet& line, const QString& name)
{
    const vorta::db::Field* field = line.findField(name);
    return field && !field->isNull() ? field->asDouble() : 0.0;
}

} // namespace

void TFAppDM::CreateDocumentServices()
{
    Options = new DataSet(this);
    Options->setName(u"Options"_s);
    Options->setDatabase(FIBAppDB);
    Options->setTransaction(TrRead);
    Options->setUpdateTransaction(TrWrite);
    Options->setSelectSql(u"Select * from Options"_s);
    Options->setRefreshSql(u"Select * from Options"_s);
    Options->setUpdateSql(OptionsUpdateSql());

    Generators = new DataSet(this);
    Generators->setName(u"Generators"_s);
    Generators->setDatabase(FIBAppDB);
    Generators->setTransaction(TrRead);
    Generators->setSelectSql(
        u"Select Gen_ID(@@GenName%OrderListIDNoGen@,0) as GenValue from RDB$Database"_s);
    Generators->setReadOnly(true);

    OneAmountExchange = new DataSet(this);
    OneAmountExchange->setName(u"OneAmountExchange"_s);
    OneAmountExchange->setDatabase(FIBAppDB);
    OneAmountExchange->setTransaction(TrRead);
    OneAmountExchange->setSelectSql(
        u"Select Amount from Exchange where IDCurrency1=?IDCurrency1 and "
        "IDCurrency2=?IDCurrency2 and IDDate = (Select Max(IDDate) from Exchange where "
        "IDDate<=?IDDate and IDCurrency1=?IDCurrency1 and IDCurrency2=?IDCurrency2)"_s);
    OneAmountExchange->setReadOnly(true);

    DynamicSQL = std::make_unique<Query>(*FIBAppDB, *TrWrite);
    // One server value by name; the macro ValueName chooses it (USER by default).
    GetAValue = std::make_unique<Query>(*FIBAppDB, *TrRead);
    GetAValue->setSql(u"Select @@ValueName%USER@ from RDB$DATABASE"_s);
    NewSaleInvoice = std::make_unique<Query>(*FIBAppDB, *LockTrans);
    NewSaleInvoice->setSql(u"execute procedure SP_CreateSaleInvoice ?FIDOrderList, "
                           "?FIDCustomer, ?FIDDepot, ?FIDDate, ?FIDCurrency, ?FIDNo, "
                           "?FBackLog"_s);
    NewInputInvoice = std::make_unique<Query>(*FIBAppDB, *LockTrans);
    NewInputInvoice->setSql(u"execute procedure SP_CreateInputInvoice ?FIDOrderList, "
                            "?FIDSupplier, ?FIDDepot, ?FIDDate, ?FIDCurrency, ?FIDNo"_s);
}

const QStringList& TFAppDM::NumberGenerators()
{
    static const QStringList names = {u"OrderListIDNoGen"_s,     u"OrderListRequestIDNoGen"_s,
                                      u"InvoiceList01IDNoGen"_s, u"InvoiceList02IDNoGen"_s,
                                      u"InvoiceList03IDNoGen"_s, u"InvoiceList04IDNoGen"_s};
    return names;
}

std::optional<qint64> TFAppDM::GetGeneratorValue(const QString& Name, QString* Message)
{
    // Only the fixed names reach the statement text.
    if (!NumberGenerators().contains(Name) || !FIBAppDB->isOpen())
        return std::nullopt;
    std::optional<qint64> result;
    // The caller shows an unreadable counter as such; the error hook stays quiet about it.
    const QScopedValueRollback quiet(m_quietPrivilegeErrors, true);
    try {
        Generators->close();
        Generators->setCondition(u"GenName"_s, Name);
        Generators->open();
        if (!Generators->isEmpty() && !Generators->value(u"GENVALUE"_s).isNull())
            result = Generators->value(u"GENVALUE"_s).toLongLong();
    } catch (const Error& e) {
        if (Message)
            *Message = e.message();
    }
    Generators->close();
    return result;
}

int TFAppDM::SetGeneratorValue(const QString& Name, qint64 Value)
{
    if (!NumberGenerators().contains(Name) || Value < 0)
        return -1;
    try {
        DynamicSQL->close();
        DynamicSQL->setSql(u"SET GENERATOR %1 TO %2"_s.arg(Name).arg(Value));
        DynamicSQL->exec();
        DynamicSQL->close();
        TrWrite->commit();
        return 0;
    } catch (const Error& e) {
        if (TrWrite->isActive()) {
            try {
                TrWrite->rollback();
            } catch (const Error&) {
                // The message below tells the user what went wrong.
            }
        }
        vorta::ui::error(ServerErrorMessage(e));
        return -1;
    }
}

bool TFAppDM::CanChangeCurrency()
{
    try {
        Query query(*FIBAppDB, *TrRead);
        query.setSql(u"Select first 1 1 from Remainder"_s);
        query.exec();
        const bool hasRows = query.next();
        query.close();
        return !hasRows;
    } catch (const Error& e) {
        vorta::ui::error(ServerErrorMessage(e));
        return false;
    }
}

bool TFAppDM::AskInvoiceHeader(TInvoiceHeader& Header)
{
    // A depot list that cannot be read has been reported; the dialog still opens, empty.
    OpenDataSet({DepotDlg}, true);
    const bool confirmed = InvoiceDialog && InvoiceDialog(Header);
    CloseDataSet({DepotDlg});
    if (!confirmed)
        return false;
    if (Header.DepotKey.isNull()) {
        vorta::ui::error(u"Не выбрано подразделение!"_s);
        return false;
    }
    return true;
}

QVariant TFAppDM::RunCreation(Query& Procedure, const QString& ResultName, bool& Failed)
{
    // The transaction reserves REMAINDER and, being of the consistency kind, every table it
    // has read: it ends here, before any message, so that no question leaves other clients
    // waiting or refused.
    Failed = false;
    QVariant key;
    try {
        Procedure.exec();
        if (Procedure.next())
            key = Procedure.value(ResultName);
        Procedure.close();
        if (key.isNull()) {
            if (LockTrans->isActive())
                LockTrans->rollback();
        } else if (LockTrans->isActive()) {
            LockTrans->commit();
        }
        return key;
    } catch (const Error& e) {
        try {
            Procedure.close();
            if (LockTrans->isActive())
                LockTrans->rollback();
        } catch (const Error&) {
            // Ending a broken transaction may fail as well; the first error is the one shown.
        }
        Failed = true;
        vorta::ui::error(ServerErrorMessage(e));
        return QVariant();
    }
}

void TFAppDM::OfferDocument(int Kind, const QVariant& Key, const TInvoiceHeader& Header)
{
    if (!vorta::ui::confirm(u"Накладная успешно создана! Окрыть документ?"_s))
        return;
    ModuleParams.Kind = Kind;
    ModuleParams.Key = Key.toInt();
    ModuleParams.Number = CreatedDocumentNumber(Kind, Key, Header.Number);
    ModuleParams.Date = QDateTime(Header.Date, QTime(0, 0));
    ModuleParams.TitleSuffix = u" ["_s + Header.DepotName + u"]"_s;
    emit OpenDocumentRequested(ModuleParams);
}

QString TFAppDM::CreatedDocumentNumber(int Kind, const QVariant& Key, const QString& Typed)
{
    // Only the two fixed table names reach the statement text.
    if (Kind != 1 && Kind != 4)
        return Typed;
    try {
        Query query(*FIBAppDB, *TrRead);
        query.setSql(u"Select IDNo from Invoice0%1 where IDKey=?IDKey"_s.arg(Kind));
        query.setParam(u"IDKey"_s, Key);
        query.exec();
        const QVariant number = query.next() ? query.value(0) : QVariant();
        query.close();
        if (!number.isNull())
            return number.toString().trimmed();
    } catch (const Error&) {
        // The window opens with the number as typed; it reads its own header anyway.
    }
    return Typed;
}

void TFAppDM::CreateSaleInvoice(int OrderKey, int CustomerKey, const QString& Currency,
                                const QDate& Date)
{
    TInvoiceHeader header;
    header.Date = Date;
    header.OfferBackLog = true;
    if (!AskInvoiceHeader(header))
        return;
    Query& procedure = *NewSaleInvoice;
    procedure.setParam(u"FIDOrderList"_s, OrderKey);
    procedure.setParam(u"FIDCustomer"_s, CustomerKey);
    procedure.setParam(u"FIDDepot"_s, header.DepotKey);
    procedure.setParam(u"FIDDate"_s, header.Date);
    procedure.setParam(u"FIDCurrency"_s, Currency);
    procedure.setParam(u"FIDNo"_s, header.Number.isNull() ? u""_s : header.Number);
    procedure.setParam(u"FBackLog"_s, header.BackLog ? 1 : 0);
    bool failed = false;
    const QVariant key = RunCreation(procedure, u"NEWIDINVOICE04"_s, failed);
    if (key.isNull()) {
        vorta::ui::information(kSaleNotCreated);
        return;
    }
    OfferDocument(4, key, header);
}

void TFAppDM::CreateInputInvoice(int OrderKey, int SupplierKey, const QString& Currency,
                                 const QDate& Date)
{
    TInvoiceHeader header;
    header.Date = Date;
    header.OfferBackLog = false;
    if (!AskInvoiceHeader(header))
        return;
    Query& procedure = *NewInputInvoice;
    procedure.setParam(u"FIDOrderList"_s, OrderKey);
    procedure.setParam(u"FIDSupplier"_s, SupplierKey);
    procedure.setParam(u"FIDDepot"_s, header.DepotKey);
    procedure.setParam(u"FIDDate"_s, header.Date);
    procedure.setParam(u"FIDCurrency"_s, Currency);
    procedure.setParam(u"FIDNo"_s, header.Number.isNull() ? u""_s : header.Number);
    bool failed = false;
    const QVariant key = RunCreation(procedure, u"NEWIDINVOICE01"_s, failed);
    if (key.isNull()) {
        // A server error has been shown already; a null result says nothing by itself.
        if (!failed)
            vorta::ui::information(kInputNotCreated);
        return;
    }
    OfferDocument(1, key, header);
}

QVariant TFAppDM::GetCurs(const QString& From, const QString& To, const QDate& Date)
{
    // A currency into itself needs no stored rate.
    if (!From.trimmed().isEmpty() && From.trimmed().compare(To.trimmed(), Qt::CaseInsensitive) == 0)
        return 1.0;
    QVariant result;
    OneAmountExchange->close();
    OneAmountExchange->setParam(u"IDCurrency1"_s, From);
    OneAmountExchange->setParam(u"IDCurrency2"_s, To);
    OneAmountExchange->setParam(u"IDDate"_s, Date);
    if (OpenDataSet({OneAmountExchange}, true) == 0 && !OneAmountExchange->isEmpty())
        result = OneAmountExchange->value(u"AMOUNT"_s);
    CloseDataSet({OneAmountExchange});
    if (result.isValid() && !result.isNull())
        return result.toDouble();
    return QVariant();
}

double TFAppDM::CostPrice(double PriceOriginal, double SaleDiscount, double TransportDuties,
                          double CustomerDuties, double TaxDuties, int IDColor)
{
    double price = PriceOriginal - PriceOriginal * SaleDiscount / 100;
    price += price * TransportDuties / 100;
    // Only red goods carry customs and value-added tax in their cost.
    if (IDColor == 0) {
        price += price * CustomerDuties / 100;
        price += price * TaxDuties / 100;
    }
    return RoundHalfUp(price, 2);
}

void TFAppDM::GetCostPrice(vorta::db::AbstractDataSet* Line)
{
    if (!Line || !Line->isEditing() || !Line->findField(u"PRICECOST"_s))
        return;
    const double cost =
        CostPrice(NumberOf(*Line, u"PRICEORIGINAL"_s), NumberOf(*Line, u"SALEDISCOUNT"_s),
                  NumberOf(*Line, u"TRANSPORTDUTIES"_s), NumberOf(*Line, u"CUSTOMERDUTIES"_s),
                  NumberOf(*Line, u"TAXDUTIES"_s), static_cast<int>(NumberOf(*Line, u"IDCOLOR"_s)));
    Line->setValue(u"PRICECOST"_s, cost);
}
