#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QVariant>
#include <optional>

namespace vorta::db {

class AbstractDataSet;

// The rows of a data set by the values of some of its fields, for lookup fields that would
// otherwise scan the whole data set for every cell they show. Built from the current order
// (the first row of a key wins, as a scan would find it); the data set drops it whenever its
// rows or their order change.
class LookupIndex
{
public:
    LookupIndex(const AbstractDataSet& dataSet, const QList<int>& fields);

    // False when some stored value has no exact key form (binary data, an odd type): the data
    // set then scans as before.
    bool isUsable() const { return m_usable; }
    // The row whose fields equal the values (already of the fields' types); -1 when none;
    // nullopt when a value has no key form.
    std::optional<int> find(const QVariantList& values) const;

private:
    bool keyOf(const QVariantList& values, QByteArray* key) const;

    const AbstractDataSet& m_dataSet;
    QList<int> m_fields;
    QHash<QByteArray, int> m_rows;
    bool m_usable = true;
};

} // namespace vorta::db
