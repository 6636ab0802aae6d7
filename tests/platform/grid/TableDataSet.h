#pragma once

#include <QList>
#include <QPointer>
#include <QVariantList>

#include "platform/db/AbstractDataSet.h"

namespace vorta::test {

// An in-memory data set with fixed columns and rows for view tests; as a detail it keeps the
// rows whose link field equals the master's key of its current row.
class TableDataSet : public db::AbstractDataSet
{
public:
    struct Column
    {
        QString name;
        db::FieldType type;
        int scale = 0;
    };

    TableDataSet(const QString& name, QList<Column> columns, QList<QVariantList> rows)
        : m_columns(std::move(columns)), m_rows(std::move(rows))
    {
        setName(name);
    }

    // Rows follow the master: those whose linkField equals the master's masterField.
    void linkTo(db::AbstractDataSet* master, const QString& masterField, const QString& linkField)
    {
        m_master = master;
        m_masterField = masterField;
        m_linkField = linkField;
        setMaster(master);
    }

    QList<QVariantList>& sourceRows() { return m_rows; }

protected:
    void doOpen() override
    {
        removeDataFields();
        int link = -1;
        for (int i = 0; i < m_columns.size(); ++i) {
            addDataField(m_columns.at(i).name, m_columns.at(i).type, 0, m_columns.at(i).scale);
            if (m_columns.at(i).name == m_linkField)
                link = i;
        }
        QVariant key;
        if (m_master)
            key = m_master->isOpen() && m_master->currentRow() >= 0 ? m_master->value(m_masterField)
                                                                    : QVariant();
        for (const QVariantList& row : std::as_const(m_rows)) {
            if (m_master && (key.isNull() || row.value(link) != key))
                continue;
            appendRow(std::vector<QVariant>(row.begin(), row.end()));
        }
    }
    void doInsert(std::vector<QVariant>& values) override
    {
        m_rows.append(QVariantList(values.begin(), values.end()));
    }
    // Rows are known by their first column.
    void doUpdate(const std::vector<QVariant>& original, std::vector<QVariant>& values) override
    {
        for (QVariantList& row : m_rows) {
            if (!original.empty() && row.value(0) == original.front())
                row = QVariantList(values.begin(), values.end());
        }
    }
    void doDelete(const std::vector<QVariant>& original) override
    {
        m_rows.removeIf([&](const QVariantList& row) {
            return !original.empty() && row.value(0) == original.front();
        });
    }

private:
    QList<Column> m_columns;
    QList<QVariantList> m_rows;
    QPointer<db::AbstractDataSet> m_master;
    QString m_masterField;
    QString m_linkField;
};

} // namespace vorta::test
