// The small shared helpers of TSystemDM; the data-set group helpers are the data layer's
// (client/data/UDataSetGroup.h), forwarded to here.
#include "client/data/UFAppDM.h"
#include "client/shell/USystemDM.h"
#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"

#include <QComboBox>
#include <QModelIndex>

using namespace Qt::StringLiterals;
using vorta::db::DataSet;

namespace {

// SetComboValues uses these texts both as captions and as stored values, so changing a spelling
// here also changes what is stored.
const QStringList kUnits = {u"Штука"_s, u"Метр"_s,     u"Метр пог."_s, u"Метр кв."_s,
                            u"Рулон"_s, u"Упаковка"_s, u"Литр"_s};
const QStringList kCurrencies = {u"UAH"_s, u"USD"_s, u"EUR"_s, u"RUR"_s};

} // namespace

int TSystemDM::OpenDataSet(const TDataSetGroup& DataSets, bool Connect)
{
    // The leading :: selects the data layer's free function; without it the call would find this
    // member again and recurse without end. The same holds for the four forwarders below.
    return ::OpenDataSet(DataSets, Connect);
}

void TSystemDM::CloseDataSet(const TDataSetGroup& DataSets)
{
    ::CloseDataSet(DataSets);
}

int TSystemDM::PrepareDataSet(const TDataSetGroup& DataSets)
{
    return ::PrepareDataSet(DataSets);
}

int TSystemDM::RefreshDataSet(const TDataSetGroup& DataSets)
{
    return ::RefreshDataSet(DataSets);
}

int TSystemDM::RefreshDataSetCheck(const TDataSetGroup& DataSets)
{
    return ::RefreshDataSetCheck(DataSets);
}

void TSystemDM::CreateRecordCopy(vorta::db::DataSet* DataSet)
{
    if (FAppDM)
        FAppDM->CreateRecordCopy(DataSet);
}

QDate TSystemDM::SetPeriodView(int Kind, const QDate& Date)
{
    if (!Date.isValid())
        return Date;
    switch (Kind) {
    case 0:
        return QDate(Date.year(), 1, 1);
    case 1:
        // The month is added before the year is taken, so a December date reaches into the next
        // year: 15.11.2024 gives 31.12.2024, but 15.12.2024 gives 31.12.2025.
        return QDate(Date.addMonths(1).year(), 12, 31);
    default:
        return Date;
    }
}

QString TSystemDM::GetCurrencyName()
{
    // This value stands when there is no application data module, the open fails, the table is
    // empty or the field is null.
    QString result = u"USD"_s;
    if (!FAppDM)
        return result;
    // A scratch data set of the application data module, used for this one read.
    DataSet scratch;
    scratch.setName(u"CurrencySQL"_s);
    scratch.setDatabase(FAppDM->FIBAppDB);
    scratch.setTransaction(FAppDM->TrRead);
    scratch.setSelectSql(u"Select IDCurrency from Options"_s);
    if (OpenDataSet({&scratch}, true) == 0 && !scratch.isEmpty()) {
        const QVariant value = scratch.value(u"IDCURRENCY"_s);
        if (!value.isNull())
            result = value.toString().trimmed();
    }
    scratch.close();
    scratch.setSelectSql(QString());
    return result;
}

QString TSystemDM::ReplaceStr(const QString& Text, const QString& Search, const QString& Replace)
{
    // QString::replace with an empty search text would insert the replacement around every
    // character, turning "abc" with "-" into "-a-b-c-".
    if (Search.isEmpty())
        return Text;
    QString result = Text;
    // QString::replace scans left to right and never rescans what it put in.
    return result.replace(Search, Replace, Qt::CaseSensitive);
}

void TSystemDM::SetComboItems(QComboBox* Combo, int Kind)
{
    // Entries are appended to those already in the box; nothing is cleared first.
    if (Combo)
        Combo->addItems(ComboItems(Kind));
}

QStringList TSystemDM::ComboItems(int Kind)
{
    return Kind == 0 ? kUnits : Kind == 1 ? kCurrencies : QStringList();
}

void TSystemDM::SetComboValues(QComboBox* Combo, int Kind)
{
    if (!Combo)
        return;
    // Kinds 0 and 1 attach each text as item data, so currentData returns it; kind 2 adds captions
    // alone, without item data. Any other kind adds nothing.
    switch (Kind) {
    case 0:
        for (const QString& unit : kUnits)
            Combo->addItem(unit, unit);
        break;
    case 1:
        for (const QString& currency : kCurrencies)
            Combo->addItem(currency, currency);
        break;
    case 2:
        Combo->addItems(kCurrencies);
        break;
    default:
        break;
    }
}

QString TSystemDM::FullPath(const QModelIndex& Node)
{
    if (!Node.isValid())
        return QString();
    QString path = Node.data(Qt::DisplayRole).toString();
    // Climbs until the parent is the invalid root index, putting each ancestor in front: "C"
    // becomes "B\C", then "A\B\C".
    for (QModelIndex parent = Node.parent(); parent.isValid(); parent = parent.parent())
        path = parent.data(Qt::DisplayRole).toString() + u'\\' + path;
    return path;
}
