#pragma once

#include <QString>
#include <QVariant>

namespace vorta::db {

class AbstractDataSet;

// A read-only view of one stored row, given to filters.
class RowRef
{
public:
    RowRef(const AbstractDataSet& dataSet, int storageIndex)
        : m_dataSet(&dataSet), m_index(storageIndex)
    {
    }
    QVariant value(int field) const;
    QVariant value(const QString& field) const;

private:
    const AbstractDataSet* m_dataSet;
    int m_index;
};

} // namespace vorta::db
