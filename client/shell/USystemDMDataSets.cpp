// The data-set group helpers of TSystemDM and the small shared helpers beside them.
#include "client/data/UFAppDM.h"
#include "client/shell/USystemDM.h"
#include "platform/db/AbstractDataSet.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetsContainer.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Field.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Ui.h"
#include "platform/ui/WaitCursor.h"

#include <QComboBox>
#include <QModelIndex>
#include <QScopeGuard>
#include <cmath>
#include <limits>
#include <optional>

using namespace Qt::StringLiterals;
using vorta::db::AbstractDataSet;
using vorta::db::DataSet;

namespace {

const QString kServerError = u"Ошибка! Сообщение сервера:\r"_s;

const QStringList kUnits = {u"Штука"_s, u"Метр"_s,     u"Метр пог."_s, u"Метр кв."_s,
                            u"Рулон"_s, u"Упаковка"_s, u"Литр"_s};
const QStringList kCurrencies = {u"UAH"_s, u"USD"_s, u"EUR"_s, u"RUR"_s};

// The database-wait pointer while a group is processed; restored before any message is shown
// and set again for the data sets that follow.
class WaitPointer
{
public:
    WaitPointer() { m_cursor.emplace(); }
    void restore() { m_cursor.reset(); }
    void set()
    {
        if (!m_cursor)
            m_cursor.emplace();
    }

private:
    std::optional<vorta::ui::WaitCursor> m_cursor;
};

// Drives the recorded progress bar over a group: maximum the group's size, position the index
// being processed; back to 0 of 100 afterwards.
class GroupProgress
{
public:
    GroupProgress(QProgressBar* bar, qsizetype count) : m_bar(bar)
    {
        if (!m_bar)
            return;
        m_bar->setMaximum(static_cast<int>(count));
        m_bar->setValue(0);
    }
    ~GroupProgress()
    {
        if (!m_bar)
            return;
        m_bar->setValue(0);
        m_bar->setMaximum(100);
        m_bar->resetFormat();
    }
    GroupProgress(const GroupProgress&) = delete;
    GroupProgress& operator=(const GroupProgress&) = delete;
    void move(qsizetype index)
    {
        if (m_bar) {
            m_bar->resetFormat();
            m_bar->setValue(static_cast<int>(index));
        }
    }
    // A long open shows how many rows it has read so far (painted at once: the open holds
    // the event loop).
    void rowsRead(int rows)
    {
        if (!m_bar)
            return;
        m_bar->setFormat(u"Прочитано записей: %1"_s.arg(rows));
        m_bar->repaint();
    }

private:
    QPointer<QProgressBar> m_bar;
};

// Turns off the two local sorting switches, so that a (re)opened data set shows the server's
// order.
void ResetLocalSort(AbstractDataSet* dataSet)
{
    if (!dataSet->isServerDataSet())
        return;
    dataSet->setKeepSorting(false);
    dataSet->setPersistentSorting(false);
}

// Rolls back the data set's own update transaction when it is running.
void RollbackUpdates(AbstractDataSet* dataSet)
{
    auto* server = qobject_cast<DataSet*>(dataSet);
    if (server && server->hasUpdateTransaction() && server->updateTransaction()->isActive())
        server->updateTransaction()->rollback();
}

// Runs one step of a group operation. A database failure is shown with the common message
// (the data set's name appended when asked) and reported as false; a handler that stopped the
// operation on purpose (Abort) is a failure without a message.
template <typename Step>
bool RunStep(WaitPointer& pointer, AbstractDataSet* dataSet, bool appendName, Step&& step)
{
    QString text;
    try {
        step();
        return true;
    } catch (const vorta::db::Abort&) {
        return false;
    } catch (const vorta::db::Error& e) {
        text = e.message();
    } catch (const std::exception& e) {
        text = QString::fromUtf8(e.what());
    }
    if (appendName)
        text += dataSet->name();
    pointer.restore();
    vorta::ui::error(kServerError + text);
    pointer.set();
    return false;
}

bool Connected()
{
    return FAppDM && FAppDM->IBConnect();
}

} // namespace

double RoundHalfUp(double Value, int Decimals)
{
    if (!std::isfinite(Value))
        return Value;
    const double factor = std::pow(10.0, Decimals);
    const double scaled = Value * factor;
    const double rounded =
        scaled >= 0 ? std::trunc(scaled + 0.5000001) : std::trunc(scaled - 0.5000001);
    // The 32-bit step cannot hold larger values; they are rounded the same way in double
    // instead of wrapping round to a wrong amount.
    if (rounded > std::numeric_limits<qint32>::max() ||
        rounded < std::numeric_limits<qint32>::min())
        return rounded / factor;
    return static_cast<qint32>(rounded) / factor;
}

int TSystemDM::OpenDataSet(const TDataSetGroup& DataSets, bool Connect)
{
    WaitPointer pointer;
    if (Connect && !Connected())
        return -1;
    GroupProgress progress(m_progressBar, DataSets.size());
    bool failed = false;
    for (qsizetype i = 0; i < DataSets.size(); ++i) {
        AbstractDataSet* dataSet = DataSets[i];
        progress.move(i);
        if (!dataSet)
            continue;
        ResetLocalSort(dataSet);
        auto* server = qobject_cast<DataSet*>(dataSet);
        if (server)
            server->setOpenProgress([&progress](int rows) {
                progress.rowsRead(rows);
                return true;
            });
        if (!RunStep(pointer, dataSet, true, [dataSet] { dataSet->open(); }))
            failed = true;
        if (server)
            server->setOpenProgress({});
    }
    return failed ? -1 : 0;
}

void TSystemDM::CloseDataSet(const TDataSetGroup& DataSets)
{
    WaitPointer pointer;
    GroupProgress progress(m_progressBar, DataSets.size());
    for (qsizetype i = 0; i < DataSets.size(); ++i) {
        AbstractDataSet* dataSet = DataSets[i];
        progress.move(i);
        if (!dataSet)
            continue;
        RunStep(pointer, dataSet, false, [dataSet] {
            dataSet->close();
            if (dataSet->isFiltered())
                dataSet->setFiltered(false);
        });
    }
}

int TSystemDM::PrepareDataSet(const TDataSetGroup& DataSets)
{
    WaitPointer pointer;
    if (!Connected())
        return -1;
    bool failed = false;
    for (AbstractDataSet* dataSet : DataSets) {
        auto* server = qobject_cast<DataSet*>(dataSet);
        if (!server)
            continue;
        if (!RunStep(pointer, server, true, [server] { server->prepare(); }))
            failed = true;
    }
    return failed ? -1 : 0;
}

int TSystemDM::RefreshDataSet(const TDataSetGroup& DataSets)
{
    WaitPointer pointer;
    GroupProgress progress(m_progressBar, DataSets.size());
    bool failed = false;
    for (qsizetype i = 0; i < DataSets.size(); ++i) {
        AbstractDataSet* dataSet = DataSets[i];
        progress.move(i);
        if (!dataSet)
            continue;
        const bool done = RunStep(pointer, dataSet, false, [dataSet] {
            RollbackUpdates(dataSet);
            dataSet->close();
            ResetLocalSort(dataSet);
            dataSet->open();
        });
        if (!done)
            failed = true;
    }
    return failed ? -1 : 0;
}

int TSystemDM::RefreshDataSetCheck(const TDataSetGroup& DataSets)
{
    WaitPointer pointer;
    GroupProgress progress(m_progressBar, DataSets.size());
    bool failed = false;
    for (qsizetype i = 0; i < DataSets.size(); ++i) {
        AbstractDataSet* dataSet = DataSets[i];
        progress.move(i);
        if (!dataSet || !dataSet->isOpen())
            continue;
        const bool done = RunStep(pointer, dataSet, false, [dataSet] {
            if (dataSet->isEditing())
                dataSet->cancel();
            RollbackUpdates(dataSet);
            dataSet->close();
            ResetLocalSort(dataSet);
            dataSet->open();
        });
        if (!done)
            failed = true;
    }
    return failed ? -1 : 0;
}

void TSystemDM::CreateRecordCopy(vorta::db::DataSet* DataSet)
{
    // Nothing to copy from: a closed data set, or no row before a copy was asked for.
    if (!DataSet || !DataSet->isOpen())
        return;
    const bool reuseNew =
        DataSet->state() == vorta::db::DataSetState::Insert && !DataSet->isModified();
    vorta::db::DataSetsContainer* container = DataSet->container();
    const bool wasActive = container && container->isActive();
    if (container)
        container->setActive(false);
    // The container is switched on again however the copy ends.
    auto resume = qScopeGuard([container, wasActive] {
        if (container)
            container->setActive(wasActive);
    });

    const bool hasPictureExt = DataSet->findField(u"PICTUREEXT"_s) != nullptr;
    QList<QPair<QString, QVariant>> values;
    try {
        // The unmodified new row is given up for a fresh one before the row it stood on, so
        // that the values come from the row the user chose to copy.
        if (reuseNew)
            DataSet->cancel();
        if (DataSet->isEmpty())
            return;
        for (vorta::db::Field* field : DataSet->fields()) {
            if (field->kind() != vorta::db::FieldKind::Data || field->isBlob())
                continue;
            if (field->name().compare(u"IDKEY"_s, Qt::CaseInsensitive) == 0)
                continue;
            if (hasPictureExt && field->name().compare(u"PICTUREEXT"_s, Qt::CaseInsensitive) == 0)
                continue;
            values.append({field->name(), field->value()});
        }
        DataSet->insert();
        for (const auto& [name, value] : values)
            DataSet->setValue(name, value);
    } catch (const vorta::db::Error& e) {
        vorta::ui::error(kServerError + e.message());
        if (DataSet->isEditing())
            DataSet->cancel();
        return;
    }
    if (FAppDM && FAppDM->SaveDataSet(DataSet, 0) != 0)
        FAppDM->SaveDataSet(DataSet, 1);
}

QDate TSystemDM::SetPeriodView(int Kind, const QDate& Date)
{
    if (!Date.isValid())
        return Date;
    switch (Kind) {
    case 0:
        return QDate(Date.year(), 1, 1);
    case 1:
        return QDate(Date.addMonths(1).year(), 12, 31);
    default:
        return Date;
    }
}

QString TSystemDM::GetCurrencyName()
{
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
    if (Search.isEmpty())
        return Text;
    QString result = Text;
    // QString::replace scans left to right and never rescans what it put in.
    return result.replace(Search, Replace, Qt::CaseSensitive);
}

void TSystemDM::SetComboItems(QComboBox* Combo, int Kind)
{
    if (!Combo)
        return;
    if (Kind == 0)
        Combo->addItems(kUnits);
    else if (Kind == 1)
        Combo->addItems(kCurrencies);
}

void TSystemDM::SetComboValues(QComboBox* Combo, int Kind)
{
    if (!Combo)
        return;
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
    for (QModelIndex parent = Node.parent(); parent.isValid(); parent = parent.parent())
        path = parent.data(Qt::DisplayRole).toString() + u'\\' + path;
    return path;
}
