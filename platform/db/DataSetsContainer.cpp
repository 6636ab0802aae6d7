/*
 * Forwards data set events as a signal first, then to the one handler, whose exceptions reach the
 * raising data set.
 */
#include "platform/db/DataSetsContainer.h"

namespace vorta::db {

DataSetsContainer::DataSetsContainer(QObject* parent) : QObject(parent) {}

void DataSetsContainer::notify(AbstractDataSet& dataSet, DataSetEvent event)
{
    if (!m_active)
        return;
    emit dataSetEvent(&dataSet, static_cast<int>(event));
    if (m_handler)
        m_handler(dataSet, static_cast<int>(event));
}

} // namespace vorta::db
