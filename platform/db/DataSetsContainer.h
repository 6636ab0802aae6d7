#pragma once

#include "platform/db/AbstractDataSet.h"

#include <QObject>
#include <functional>

namespace vorta::db {

// Routes every event of the data sets that name it to one handler of their window, with the
// event's code (0 BeforeOpen .. 19 AfterRefresh). Passes events on only while active; the
// handler may throw Abort or Error to stop the operation that raised the event.
class DataSetsContainer : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<void(AbstractDataSet& dataSet, int event)>;

    explicit DataSetsContainer(QObject* parent = nullptr);

    void setHandler(Handler handler) { m_handler = std::move(handler); }
    void setActive(bool on) { m_active = on; }
    bool isActive() const { return m_active; }

    // Called by the data sets; runs the handler and emits dataSetEvent while active.
    void notify(AbstractDataSet& dataSet, DataSetEvent event);

signals:
    void dataSetEvent(vorta::db::AbstractDataSet* dataSet, int event);

private:
    Handler m_handler;
    bool m_active = true;
};

} // namespace vorta::db
