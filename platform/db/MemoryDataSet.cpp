/*
 * Keeps a table in memory across closing and opening. doOpen declares the remembered fields and
 * fills the rows from m_kept or, before the first close, from m_initial; doClose copies the
 * surviving rows back to m_kept. m_hasKept decides between the two sources.
 */
#include "platform/db/MemoryDataSet.h"

namespace vorta::db {

MemoryDataSet::MemoryDataSet(QObject* parent) : AbstractDataSet(parent) {}

Field* MemoryDataSet::addDataField(const QString& name, FieldType type, int size, int scale)
{
    if (isOpen())
        throw Error(QStringLiteral("%1: fields are defined while the data set is closed")
                        .arg(this->name()));
    // Remembered because doOpen declares the fields again from this list.
    m_definitions.push_back({name, type, size, scale});
    // The field exists at once, so that its label and formats can be set before opening.
    Field* f = AbstractDataSet::addDataField(name, type, size, scale);
    return f;
}

// Call this while the data set is closed: doClose sets m_hasKept again, and the next open would
// then pass these rows over.
void MemoryDataSet::setInitialRows(std::vector<std::vector<QVariant>> rows)
{
    m_initial = std::move(rows);
    m_hasKept = false;
}

void MemoryDataSet::doOpen()
{
    for (const Definition& d : m_definitions)
        AbstractDataSet::addDataField(d.name, d.type, d.size, d.scale);
    auto& source = m_hasKept ? m_kept : m_initial;
    reserveRows(source.size());
    for (const auto& values : source) {
        std::vector<QVariant> row(m_definitions.size());
        // Short rows are filled up with nulls and surplus values dropped. A value that does not
        // convert to its field's type becomes null as well.
        for (size_t i = 0; i < row.size() && i < values.size(); ++i) {
            bool ok = false;
            const QVariant v = field(static_cast<int>(i))->convert(values[i], &ok);
            row[i] = ok ? v : QVariant();
        }
        appendRow(std::move(row));
    }
}

void MemoryDataSet::doClose()
{
    // What was posted is what the table holds; it comes back on the next open.
    m_kept.clear();
    for (int storage = 0; storage < storedRowCount(); ++storage) {
        const RowStatus status = rowStatus(storage);
        if (status == RowStatus::Gone || status == RowStatus::Deleted)
            continue;
        const std::vector<QVariant> values = storedRow(storage);
        m_kept.emplace_back(values.begin(),
                            values.begin() + static_cast<qsizetype>(m_definitions.size()));
    }
    m_hasKept = true;
}

void MemoryDataSet::emptyTable()
{
    const bool wasOpen = isOpen();
    // Closing comes first because doClose fills m_kept, which is cleared next.
    if (wasOpen)
        close();
    m_kept.clear();
    m_initial.clear();
    m_hasKept = true;
    if (wasOpen)
        open();
}

} // namespace vorta::db
