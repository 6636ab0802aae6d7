#pragma once

#include "platform/db/AbstractDataSet.h"

namespace vorta::db {

// A data set over rows held in memory only (the modules' in-memory tables): its fields are
// defined in code, it opens empty (or with the rows loaded before) and keeps what is posted.
class MemoryDataSet : public AbstractDataSet
{
    Q_OBJECT

public:
    explicit MemoryDataSet(QObject* parent = nullptr);

    // Defines a stored field (before the data set is first opened, or while it is closed).
    Field* addDataField(const QString& name, FieldType type, int size = 0, int scale = 0);
    // Rows to show when the data set opens (values in the order of the stored fields).
    void setInitialRows(std::vector<std::vector<QVariant>> rows);
    // Removes every row of an open data set.
    void emptyTable();

protected:
    void doOpen() override;
    void doClose() override;

private:
    struct Definition
    {
        QString name;
        FieldType type;
        int size;
        int scale;
    };
    std::vector<Definition> m_definitions;
    std::vector<std::vector<QVariant>> m_initial;
    // Rows kept from the last opening, so that close and open show them again.
    std::vector<std::vector<QVariant>> m_kept;
    bool m_hasKept = false;
};

} // namespace vorta::db
