// The data-set group helpers of the data layer.
#include "client/data/UDataSetGroup.h"

#include "client/data/UServerError.h"
#include "platform/db/AbstractDataSet.h"
#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Ui.h"
#include "platform/ui/WaitCursor.h"

#include <cmath>
#include <limits>
#include <optional>

using namespace Qt::StringLiterals;
using vorta::db::AbstractDataSet;
using vorta::db::DataSet;

namespace {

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

std::function<void(int, int)>& ProgressHook()
{
    static std::function<void(int, int)> hook;
    return hook;
}

std::function<bool(int)>& OpenProgressHook()
{
    static std::function<bool(int)> hook;
    return hook;
}

// Reports the progress over a group: maximum the group's size, position the index being
// processed; back to 0 of 100 afterwards.
class GroupProgress
{
public:
    explicit GroupProgress(qsizetype count) : m_count(static_cast<int>(count)) { report(0); }
    ~GroupProgress()
    {
        m_count = 100;
        report(0);
    }
    GroupProgress(const GroupProgress&) = delete;
    GroupProgress& operator=(const GroupProgress&) = delete;
    void move(qsizetype index) { report(static_cast<int>(index)); }

private:
    void report(int position) const
    {
        if (ProgressHook())
            ProgressHook()(position, m_count);
    }
    int m_count;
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
// (the data set's name on a line after it when asked) and reported as false; a handler that
// stopped the operation on purpose (Abort) is a failure without a message.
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
        text = ServerErrorText(e);
    } catch (const std::exception& e) {
        text = QString::fromUtf8(e.what());
    }
    // On a line of its own: glued on, the name reads as part of the server's last word.
    if (appendName)
        text += u'\r' + dataSet->name();
    pointer.restore();
    vorta::ui::error(ServerErrorMessage(text));
    pointer.set();
    return false;
}

std::function<bool()>& ConnectHook()
{
    static std::function<bool()> hook;
    return hook;
}

bool Connected()
{
    return ConnectHook() && ConnectHook()();
}

} // namespace

void SetDataSetGroupConnect(std::function<bool()> Connect)
{
    ConnectHook() = std::move(Connect);
}

void SetDataSetGroupProgress(std::function<void(int Position, int Maximum)> Progress)
{
    ProgressHook() = std::move(Progress);
}

void SetDataSetOpenProgress(std::function<bool(int Rows)> Progress)
{
    OpenProgressHook() = std::move(Progress);
}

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

int OpenDataSet(const TDataSetGroup& DataSets, bool Connect)
{
    WaitPointer pointer;
    if (Connect && !Connected())
        return -1;
    GroupProgress progress(DataSets.size());
    bool failed = false;
    for (qsizetype i = 0; i < DataSets.size(); ++i) {
        AbstractDataSet* dataSet = DataSets[i];
        progress.move(i);
        if (!dataSet)
            continue;
        ResetLocalSort(dataSet);
        auto* server = qobject_cast<DataSet*>(dataSet);
        if (server && OpenProgressHook())
            server->setOpenProgress(OpenProgressHook());
        if (!RunStep(pointer, dataSet, true, [dataSet] { dataSet->open(); }))
            failed = true;
        if (server)
            server->setOpenProgress({});
    }
    return failed ? -1 : 0;
}

void CloseDataSet(const TDataSetGroup& DataSets)
{
    WaitPointer pointer;
    GroupProgress progress(DataSets.size());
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

int PrepareDataSet(const TDataSetGroup& DataSets)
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

int RefreshDataSet(const TDataSetGroup& DataSets)
{
    WaitPointer pointer;
    GroupProgress progress(DataSets.size());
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

int RefreshDataSetCheck(const TDataSetGroup& DataSets)
{
    WaitPointer pointer;
    GroupProgress progress(DataSets.size());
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
