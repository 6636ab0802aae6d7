/*
 * Keeps rows in memory behind a cursor, with sorting, filtering, editing, lookups and
 * master/detail links, and reaches the source through hooks such as doOpen, doInsert and doUpdate.
 * A row has two numbers: a storage index, fixed until the rows are cleared, and a view row, whose
 * entry in m_view names the storage index. m_status runs parallel to the store, so deleted rows
 * are only marked and dropped from the view. One row at a time is edited, in m_buffer, and its
 * values reach the store in post. Changes of rows, view or fields must drop the lookup indexes.
 */
#include "platform/db/AbstractDataSet.h"

#include <QScopeGuard>

#include "platform/db/BlobRef.h"
#include "platform/db/DataSetsContainer.h"
#include "platform/db/LookupIndex.h"
#include "platform/db/SortColumn.h"

#include <algorithm>

namespace vorta::db {

using detail::compareValues;
using detail::SortColumn;
using detail::SortEntry;

QVariant RowRef::value(int field) const
{
    return m_dataSet->storedValue(m_index, field);
}

// An unknown name gives index -1, for which storedValue returns an invalid QVariant, so a filter
// that misspells a field sees empty cells instead of an error.
QVariant RowRef::value(const QString& field) const
{
    return value(m_dataSet->fieldIndex(field));
}

AbstractDataSet::AbstractDataSet(QObject* parent) : QObject(parent)
{
    Decimal::registerMetaType();
}

AbstractDataSet::~AbstractDataSet()
{
    if (m_masterConnection)
        disconnect(m_masterConnection);
    if (m_masterLayoutConnection)
        disconnect(m_masterLayoutConnection);
    if (m_masterDataConnection)
        disconnect(m_masterDataConnection);
}

// --- fields

Field* AbstractDataSet::field(int index) const
{
    if (index < 0 || index >= fieldCount())
        return nullptr;
    return m_fields[static_cast<size_t>(index)].get();
}

// Names are compared without regard to case or outer blanks. The scan is linear; fieldList keeps
// its results for the lists that are asked for again and again.
int AbstractDataSet::fieldIndex(const QString& name) const
{
    const QString wanted = name.trimmed();
    for (const auto& f : m_fields) {
        if (f->name().compare(wanted, Qt::CaseInsensitive) == 0)
            return f->index();
    }
    return -1;
}

Field* AbstractDataSet::findField(const QString& name) const
{
    return field(fieldIndex(name));
}

Field* AbstractDataSet::fieldByName(const QString& name) const
{
    Field* f = findField(name);
    if (!f)
        throw Error(QStringLiteral("%1: Field '%2' not found").arg(this->name(), name));
    return f;
}

QList<Field*> AbstractDataSet::fields() const
{
    QList<Field*> list;
    for (const auto& f : m_fields)
        list.append(f.get());
    return list;
}

// Fields other than data fields go to the end. A name that exists already gives back that field
// with its type, kind and size unchanged.
Field* AbstractDataSet::addField(const QString& name, FieldType type, FieldKind kind, int size)
{
    dropFieldLists();
    if (isOpen())
        throw Error(
            QStringLiteral("%1: fields are added while the data set is closed").arg(this->name()));
    if (kind == FieldKind::Data)
        return addDataField(name, type, size);
    if (Field* existing = findField(name))
        return existing;
    m_fields.push_back(std::make_unique<Field>(this, fieldCount(), name, type, kind));
    Field* f = m_fields.back().get();
    f->setSize(size);
    return f;
}

Field* AbstractDataSet::addDataField(const QString& name, FieldType type, int size, int scale)
{
    dropFieldLists();
    // Data fields come first, in the source's order; an existing field of that name keeps its
    // settings (label, formats, visibility) across reopening.
    if (m_fieldsFinal) {
        // The first data field after a finished layout starts a new round at position 0. With the
        // old data fields A and B and a calculated C, a source that now delivers B and D gives the
        // order B, D, A, C; finalizeFields then retires A, because it is a data field at or behind
        // m_dataFieldCount, which is 2.
        m_fieldsFinal = false;
        m_dataFieldCount = 0;
    }
    auto it = std::find_if(m_fields.begin(), m_fields.end(), [&](const auto& f) {
        return f->name().compare(name, Qt::CaseInsensitive) == 0;
    });
    std::unique_ptr<Field> f;
    if (it != m_fields.end()) {
        f = std::move(*it);
        m_fields.erase(it);
        f->m_type = type;
        f->m_kind = FieldKind::Data;
    } else {
        f = std::make_unique<Field>(this, 0, name, type, FieldKind::Data);
    }
    f->setSize(size);
    f->setScale(scale);
    Field* raw = f.get();
    m_fields.insert(m_fields.begin() + m_dataFieldCount, std::move(f));
    ++m_dataFieldCount;
    // Taking a field out and putting it back shifts its neighbours, so all are renumbered before
    // anyone uses an index again.
    for (int i = 0; i < fieldCount(); ++i)
        m_fields[static_cast<size_t>(i)]->m_index = i;
    return raw;
}

void AbstractDataSet::removeDataFields()
{
    dropFieldLists();
    std::vector<std::unique_ptr<Field>> kept;
    for (auto& f : m_fields) {
        if (f->kind() == FieldKind::Data) {
            f->m_index = -1;
            m_retired.push_back(std::move(f));
        } else {
            kept.push_back(std::move(f));
        }
    }
    m_fields = std::move(kept);
    m_dataFieldCount = 0;
    for (int i = 0; i < fieldCount(); ++i)
        m_fields[static_cast<size_t>(i)]->m_index = i;
}

void AbstractDataSet::finalizeFields()
{
    if (m_fieldsFinal)
        return;
    dropFieldLists();
    // Data fields of an earlier opening that the source no longer has are dropped.
    // They stay alive (detached) so that a view still holding one does not dangle.
    std::vector<std::unique_ptr<Field>> kept;
    for (size_t i = 0; i < m_fields.size(); ++i) {
        if (static_cast<int>(i) < m_dataFieldCount || m_fields[i]->kind() != FieldKind::Data) {
            kept.push_back(std::move(m_fields[i]));
        } else {
            m_fields[i]->m_index = -1;
            m_retired.push_back(std::move(m_fields[i]));
        }
    }
    m_fields = std::move(kept);
    // Both are worked out once per layout, so that storing or reading a row can skip the
    // calculation and blob steps without a scan of the fields.
    m_hasCalc = false;
    m_blobFields.clear();
    for (int i = 0; i < fieldCount(); ++i) {
        m_fields[static_cast<size_t>(i)]->m_index = i;
        if (m_fields[static_cast<size_t>(i)]->kind() == FieldKind::Data &&
            m_fields[static_cast<size_t>(i)]->isBlob())
            m_blobFields.push_back(i);
        if (m_fields[static_cast<size_t>(i)]->kind() == FieldKind::Calculated)
            m_hasCalc = true;
    }
    m_fieldsFinal = true;
}

QVariant AbstractDataSet::value(const QString& field) const
{
    return fieldByName(field)->value();
}

void AbstractDataSet::setValue(const QString& field, const QVariant& value)
{
    fieldByName(field)->setValue(value);
}

// --- rows

void AbstractDataSet::reserveRows(size_t count)
{
    m_status.reserve(count);
}

void AbstractDataSet::ensureStore()
{
    finalizeFields();
    if (m_store.columnCount() == fieldCount() && (m_store.columnCount() > 0 || fieldCount() == 0))
        return;
    // Lookup fields are told apart by the last argument of columnFor, since storedValue works
    // their values out instead of reading them from the store.
    std::vector<RowStore::Column> columns;
    for (const auto& f : m_fields)
        columns.push_back(RowStore::columnFor(f->type(), f->scale(), !f->isLookup()));
    m_store.reset(std::move(columns));
}

// The store, m_status and the id counter must grow together: the index returned addresses both the
// store and m_status, and bookmarks count on one id per stored row. With empty values the cells
// stay as appendRow made them.
int AbstractDataSet::addStoredRow(const std::vector<QVariant>& values, RowStatus status)
{
    ensureStore();
    const int storage = m_store.appendRow();
    if (!values.empty())
        m_store.setRow(storage, values);
    m_status.push_back(status);
    ++m_nextId;
    return storage;
}

RowStore& AbstractDataSet::rowStore()
{
    ensureStore();
    return m_store;
}

// A fetched row's calculated fields are computed where the row is stored: the handler reads
// the row's cells from the store and writes its calculated cells there, no copy of the row made.
void AbstractDataSet::finishStoredRow(int storage)
{
    if (!m_hasCalc)
        return;
    for (const auto& f : m_fields) {
        if (f->kind() == FieldKind::Calculated)
            m_store.setValue(storage, f->index(), QVariant());
    }
    // A handler may lead to another row being calculated, so the outer target is put back
    // afterwards, on an exception as well. m_calcRow is cleared because activeValues would
    // otherwise hand the handler the outer row's values.
    std::vector<QVariant>* savedRow = m_calcRow;
    const int savedStorage = m_calcStorage;
    m_calcRow = nullptr;
    m_calcStorage = storage;
    const auto restore = qScopeGuard([&] {
        m_calcRow = savedRow;
        m_calcStorage = savedStorage;
    });
    raise(DataSetEvent::OnCalcFields);
}

void AbstractDataSet::storeValues(int storage, const std::vector<QVariant>& values)
{
    // Only the cells that changed are written: a text written again would take new room in
    // the arena.
    for (int f = 0; f < m_store.columnCount(); ++f) {
        const QVariant v =
            static_cast<size_t>(f) < values.size() ? values[static_cast<size_t>(f)] : QVariant();
        const QVariant stored = m_store.value(storage, f);
        // Type and null state are compared apart from the value, because Qt finds an int 1 and a
        // double 1.0 equal and a change of type alone would be missed. When values is shorter than
        // the column list, the remaining cells are written as null.
        if (stored.metaType() != v.metaType() || stored.isNull() != v.isNull() || stored != v)
            m_store.setValue(storage, f, v);
    }
}

QVariant AbstractDataSet::originalValue(int storage, int field) const
{
    // With cached updates m_original holds the values from before the first pending change, which
    // are those the source still has. A row without an entry is answered from the store.
    const auto it = m_original.find(storage);
    if (it != m_original.end())
        return static_cast<size_t>(field) < it->second.size()
                   ? it->second[static_cast<size_t>(field)]
                   : QVariant();
    return m_store.value(storage, field);
}

void AbstractDataSet::appendRow(std::vector<QVariant>&& values)
{
    finalizeFields();
    // A source may deliver its data columns alone. The resize adds empty cells for the fields
    // behind them, which computeCalculated writes to by index.
    values.resize(static_cast<size_t>(fieldCount()));
    if (m_hasCalc)
        computeCalculated(values);
    addStoredRow(values, RowStatus::Unchanged);
}

void AbstractDataSet::clearRows()
{
    dropIndexes();
    m_store.clear();
    m_status.clear();
    m_original.clear();
    // The next opening numbers its rows from a fresh id, so that an old bookmark cannot hit a new
    // row. After 100 rows with the ids 1 to 100 the first id becomes 101, and rowOfBookmark
    // refuses a bookmark with id 50.
    m_firstId = m_nextId;
    m_view.clear();
    m_current = -1;
    m_bof = m_eof = true;
}

int AbstractDataSet::recordCount() const
{
    return static_cast<int>(m_view.size());
}

int AbstractDataSet::storageIndex(int row) const
{
    if (row < 0 || row >= recordCount())
        return -1;
    return m_view[static_cast<size_t>(row)];
}

QVariant AbstractDataSet::storedValue(int storage, int field) const
{
    if (storage < 0 || storage >= storedRowCount() || field < 0 || field >= fieldCount())
        return QVariant();
    const Field* f = m_fields[static_cast<size_t>(field)].get();
    // The row being edited is answered from the buffer, so that readers see its unposted values.
    // Its lookup fields likewise use the key values in the buffer, and follow a changed key before
    // the post.
    if (storage == m_editStorage) {
        if (f->isLookup())
            return lookupValue(*f, m_buffer);
        return m_buffer[static_cast<size_t>(field)];
    }
    if (f->isLookup())
        return lookupValueAt(*f, storage);
    QVariant v = m_store.value(storage, field);
    if (f->isBlob() && isBlobRef(v)) {
        // Read once, then kept in the row like any value.
        v = loadBlob(rowValues(storage), field, v);
        const_cast<RowStore&>(m_store).setValue(storage, field, v);
    }
    return v;
}

// Takes the key values from the row's own cells, in the order of keyFields, and asks the other
// data set for the result field. The value is invalid when no lookup data set is assigned or no
// row matches.
QVariant AbstractDataSet::lookupValueAt(const Field& f, int storage) const
{
    if (!f.lookupDataSet())
        return QVariant();
    QVariantList keys;
    for (int k : fieldList(f.keyFields()))
        keys.append(m_store.value(storage, k));
    return f.lookupDataSet()->lookup(f.lookupKeyFields(), keys, f.lookupResultField());
}

bool AbstractDataSet::isBlobRef(const QVariant& value)
{
    return value.metaType() == QMetaType::fromType<BlobRef>();
}

QVariant AbstractDataSet::loadBlob(const std::vector<QVariant>& row, int field,
                                   const QVariant& ref) const
{
    Q_UNUSED(row);
    Q_UNUSED(field);
    Q_UNUSED(ref);
    return QVariant();
}

void AbstractDataSet::resolveBlobs(int storage) const
{
    if (m_blobFields.empty() || storage < 0 || storage >= storedRowCount() ||
        storage == m_editStorage)
        return;
    for (int f : m_blobFields) {
        const QVariant v = m_store.value(storage, f);
        if (isBlobRef(v))
            const_cast<RowStore&>(m_store).setValue(storage, f, loadBlob(rowValues(storage), f, v));
    }
}

QVariant AbstractDataSet::lookupValue(const Field& f, const std::vector<QVariant>& values) const
{
    if (!f.lookupDataSet())
        return QVariant();
    QVariantList keys;
    for (int k : fieldList(f.keyFields()))
        keys.append(values[static_cast<size_t>(k)]);
    return f.lookupDataSet()->lookup(f.lookupKeyFields(), keys, f.lookupResultField());
}

QVariant AbstractDataSet::value(int row, int field) const
{
    return storedValue(storageIndex(row), field);
}

QString AbstractDataSet::displayText(int row, int field) const
{
    const Field* f = this->field(field);
    return f ? f->formatValue(value(row, field)) : QString();
}

// The order decides who wins. A row under calculation comes before the edit buffer, because post
// calculates on its own copy of the values while the data set is still in an editing state.
std::vector<QVariant>* AbstractDataSet::activeValues() const
{
    auto* self = const_cast<AbstractDataSet*>(this);
    if (m_calcRow)
        return m_calcRow;
    if (isEditing())
        return &self->m_buffer;
    // A browsed row is read from the store cell by cell.
    return nullptr;
}

void AbstractDataSet::computeCalculated(std::vector<QVariant>& values)
{
    if (!m_hasCalc)
        return;
    // Cleared first, so that a cell which the handler leaves alone for this row comes out empty
    // and not with its former result.
    for (const auto& f : m_fields) {
        if (f->kind() == FieldKind::Calculated)
            values[static_cast<size_t>(f->index())] = QVariant();
    }
    std::vector<QVariant>* saved = m_calcRow;
    m_calcRow = &values;
    try {
        raise(DataSetEvent::OnCalcFields);
    } catch (...) {
        m_calcRow = saved;
        throw;
    }
    m_calcRow = saved;
}

// --- view, sort, filter

void AbstractDataSet::rebuildView()
{
    dropIndexes();
    m_view.clear();
    m_view.reserve(m_status.size());
    for (size_t i = 0; i < m_status.size(); ++i) {
        if (m_status[i] == RowStatus::Deleted || m_status[i] == RowStatus::Gone)
            continue;
        // The row in edit is kept whatever the filter says, so that it does not vanish while it is
        // being filled in. Deleted and Gone rows are passed over but stay in m_status, since
        // storage indexes must not shift.
        if (m_filtered && m_filter && static_cast<int>(i) != m_editStorage &&
            !m_filter(RowRef(*this, static_cast<int>(i))))
            continue;
        m_view.push_back(static_cast<int>(i));
    }
    applySort();
}

void AbstractDataSet::applySort()
{
    dropIndexes();
    if (m_sortKeys.isEmpty())
        return;
    const size_t n = m_view.size();
    std::vector<SortColumn> columns;
    for (const SortKey& k : m_sortKeys) {
        const int fi = fieldIndex(k.field);
        // A key whose field does not exist is skipped. If no key is left, the view keeps the order
        // it had.
        if (fi < 0)
            continue;
        const Field& f = *m_fields[static_cast<size_t>(fi)];
        SortColumn c;
        c.kind = detail::sortKindOf(f);
        c.descending = k.order == Qt::DescendingOrder;
        c.null.resize(n);
        // Packed cells are read as they are stored; looked-up, unread and odd ones as values.
        const bool packedColumn = !f.isLookup();
        const bool dates = m_store.column(fi).kind == RowStore::Kind::Date;
        // The row in edit must not be read from the store, since its new values are still in the
        // buffer. It goes through storedValue, like the looked-up cells.
        const auto packed = [&](size_t i) {
            const int storage = m_view[i];
            return packedColumn && storage != m_editStorage && m_store.isPacked(storage, fi);
        };
        for (size_t i = 0; i < n; ++i)
            c.null[i] =
                packed(i) ? m_store.isNull(m_view[i], fi) : storedValue(m_view[i], fi).isNull();
        // A column whose values do not all have the expected type sorts as variants.
        if (c.kind == SortColumn::Kind::Number) {
            c.numbers.resize(n);
            // The column is filled as numbers until one value cannot be expressed by sortNumberOf.
            // That switches the kind to Variant and ends the loop, and the separate test further
            // down then loads the whole column again as variants. Packed dates are multiplied by
            // the 86400000 milliseconds of a day, so a stored 2 becomes 172800000.
            for (size_t i = 0; i < n && c.kind == SortColumn::Kind::Number; ++i) {
                if (c.null[i])
                    continue;
                if (packed(i))
                    c.numbers[i] = m_store.int64At(m_view[i], fi) * (dates ? 86400000LL : 1);
                else if (!detail::sortNumberOf(storedValue(m_view[i], fi), f, &c.numbers[i]))
                    c.kind = SortColumn::Kind::Variant;
            }
        } else if (c.kind == SortColumn::Kind::Double) {
            c.doubles.resize(n);
            for (size_t i = 0; i < n; ++i)
                c.doubles[i] = c.null[i]   ? 0.0
                               : packed(i) ? m_store.doubleAt(m_view[i], fi)
                                           : storedValue(m_view[i], fi).toDouble();
        } else if (c.kind == SortColumn::Kind::Text) {
            c.texts.resize(n);
            c.folded.resize(n);
            size_t total = 0;
            for (size_t i = 0; i < n; ++i) {
                if (c.null[i])
                    continue;
                if (packed(i)) {
                    c.texts[i] = m_store.textAt(m_view[i], fi);
                } else {
                    // Sized for all rows in one go, and only once a cell has to be converted, so
                    // that the strings do not move after texts has been set from them.
                    if (c.owned.empty())
                        c.owned.resize(n);
                    c.owned[i] = storedValue(m_view[i], fi).toString();
                    c.texts[i] = c.owned[i];
                }
                total += static_cast<size_t>(c.texts[i].size());
            }
            c.foldedChars.reserve(total);
            for (size_t i = 0; i < n; ++i) {
                if (!c.null[i])
                    c.fold(i, c.texts[i]);
            }
        }
        if (c.kind == SortColumn::Kind::Variant) {
            c.variants.resize(n);
            for (size_t i = 0; i < n; ++i)
                c.variants[i] = storedValue(m_view[i], fi);
        }
        columns.push_back(std::move(c));
    }
    if (columns.empty())
        return;
    // Rows are sorted as (image of the first key, position) pairs: most comparisons are
    // settled by the image alone, and only equal images compare the keys themselves.
    std::vector<SortEntry> order(n);
    for (size_t i = 0; i < n; ++i)
        order[i] = {columns.front().image(i), static_cast<quint32>(i)};
    // The stable sort leaves rows with equal keys in the order they had, so that sorting again
    // after a post does not shuffle them.
    std::stable_sort(order.begin(), order.end(),
                     [&columns](const SortEntry& a, const SortEntry& b) {
                         // The image has to carry the direction of the first key itself, because
                         // it is compared with a plain less-than; c.descending is applied only to
                         // the result of compare.
                         if (a.image != b.image)
                             return a.image < b.image;
                         for (const SortColumn& c : columns) {
                             const int r = c.compare(a.index, b.index);
                             if (r != 0)
                                 return c.descending ? r > 0 : r < 0;
                         }
                         return false;
                     });
    std::vector<int> sorted(n);
    // The indexes in order are positions in the view as it was before the sort, so the new view is
    // built aside and swapped in when complete.
    for (size_t i = 0; i < n; ++i)
        sorted[i] = m_view[order[i].index];
    m_view = std::move(sorted);
}

// A linear scan over the visible rows. The result -1 means that the row is deleted or hidden by
// the filter.
int AbstractDataSet::viewRowOfStorage(int storage) const
{
    for (size_t i = 0; i < m_view.size(); ++i) {
        if (m_view[i] == storage)
            return static_cast<int>(i);
    }
    return -1;
}

void AbstractDataSet::sortBy(const QList<SortKey>& keys)
{
    if (isEditing())
        post();
    // The cursor follows its row and not its position: the storage index is taken before the view
    // is rebuilt and looked up in the new view afterwards.
    const int storage = storageIndex(m_current);
    m_sortKeys = keys;
    rebuildView();
    m_current = storage >= 0 ? viewRowOfStorage(storage) : (m_view.empty() ? -1 : 0);
    emitReset();
}

void AbstractDataSet::setFilter(std::function<bool(const RowRef&)> accept)
{
    m_filter = std::move(accept);
    // While filtering is off or the data set is closed the new test is only kept for later;
    // otherwise setFiltered rebuilds the view with it at once.
    if (m_filtered && isOpen())
        setFiltered(true);
}

void AbstractDataSet::setFiltered(bool on)
{
    m_filtered = on;
    if (!isOpen())
        return;
    if (isEditing())
        post();
    const int storage = storageIndex(m_current);
    rebuildView();
    // When the filter hides the current row the cursor goes to the first visible row, or to -1 if
    // none is left.
    const int row = storage >= 0 ? viewRowOfStorage(storage) : -1;
    m_current = row >= 0 ? row : (m_view.empty() ? -1 : 0);
    m_bof = m_current <= 0;
    m_eof = m_view.empty();
    emitReset();
}

// --- signals

void AbstractDataSet::emitReset()
{
    // While controls are disabled one flag stands for any number of resets, and enableControls
    // settles it with a single layoutReset and currentRowChanged. Calls nest: after two
    // disableControls the first enableControls emits nothing.
    if (m_disableCount > 0) {
        m_resetPending = true;
        return;
    }
    emit layoutReset();
}

void AbstractDataSet::disableControls()
{
    ++m_disableCount;
}

void AbstractDataSet::enableControls()
{
    if (m_disableCount == 0)
        return;
    if (--m_disableCount == 0 && m_resetPending) {
        m_resetPending = false;
        emit layoutReset();
        emit currentRowChanged(m_current, -1);
    }
}

// --- events

void AbstractDataSet::setContainer(DataSetsContainer* container)
{
    m_container = container;
}

DataSetsContainer* AbstractDataSet::container() const
{
    return static_cast<DataSetsContainer*>(m_container.data());
}

void AbstractDataSet::setHandler(DataSetEvent event, std::function<void(AbstractDataSet&)> handler)
{
    m_handlers[static_cast<int>(event)] = std::move(handler);
}

void AbstractDataSet::setPostErrorHandler(
    std::function<PostErrorAction(AbstractDataSet&, const Error&)> handler)
{
    m_postError = std::move(handler);
}

void AbstractDataSet::raise(DataSetEvent event)
{
    const auto& own = m_handlers[static_cast<int>(event)];
    // The container hears of each event just before the data set's own handler runs, except
    // BeforeCancel, which it hears of just after.
    if (event == DataSetEvent::BeforeCancel) {
        if (own)
            own(*this);
        if (DataSetsContainer* c = container())
            c->notify(*this, event);
    } else {
        if (DataSetsContainer* c = container())
            c->notify(*this, event);
        if (own)
            own(*this);
    }
    // OnCalcFields comes once for each row calculated, so it is left to the handlers and not sent
    // out as a signal.
    if (event != DataSetEvent::OnCalcFields)
        emit eventRaised(event);
}

void AbstractDataSet::setState(DataSetState state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

// --- open, close, refresh

void AbstractDataSet::open()
{
    if (isOpen())
        return;
    raise(DataSetEvent::BeforeOpen);
    clearRows();
    m_fieldsFinal = true;
    if (!m_persistentSorting)
        m_sortKeys.clear();
    try {
        m_fieldsFinal = false;
        m_dataFieldCount = 0;
        doOpen();
        finalizeFields();
    } catch (...) {
        // The layout must be finished even after a failure, or fields delivered so far would stay
        // mixed with old ones. The rows are cleared before doClose here, the other way round from
        // close, so that a source which takes its rows back gets none of a broken opening.
        finalizeFields();
        clearRows();
        doClose();
        throw;
    }
    // View, cursor, flags and state are set before the first signal or event goes out, because
    // handlers and views read the rows through them.
    rebuildView();
    m_current = m_view.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_view.empty();
    m_modified = false;
    setState(DataSetState::Browse);
    emitReset();
    raise(DataSetEvent::AfterOpen);
    raise(DataSetEvent::AfterScroll);
}

void AbstractDataSet::close()
{
    if (!isOpen())
        return;
    raise(DataSetEvent::BeforeClose);
    // An unposted edit is dropped with the rows (an inserted row never reaches the source).
    if (isEditing())
        cancelEdit(false);
    // Runs while the rows are still there, for a source that takes them back, so clearRows must
    // not move above it.
    doClose();
    clearRows();
    setState(DataSetState::Inactive);
    emitReset();
    raise(DataSetEvent::AfterClose);
}

// The field by which refresh finds the current row again: IDKEY wherever it stands, otherwise the
// first field, whose values then have to tell the rows apart.
QString AbstractDataSet::keyFieldName() const
{
    if (findField(QStringLiteral("IDKEY")))
        return QStringLiteral("IDKEY");
    return m_fields.empty() ? QString() : m_fields.front()->name();
}

QVariant AbstractDataSet::keyOfCurrent() const
{
    const QString key = keyFieldName();
    const int f = fieldIndex(key);
    if (f < 0 || m_current < 0)
        return QVariant();
    return value(m_current, f);
}

bool AbstractDataSet::locateKey(const QVariant& key)
{
    const int f = fieldIndex(keyFieldName());
    if (f < 0 || key.isNull())
        return false;
    // Scans the visible rows and sets m_current directly, without scroll events or signals;
    // refresh sends its own once everything is in place.
    for (int r = 0; r < recordCount(); ++r) {
        if (compareValues(value(r, f), key) == 0) {
            m_current = r;
            return true;
        }
    }
    return false;
}

void AbstractDataSet::refresh()
{
    if (!isOpen()) {
        open();
        return;
    }
    if (isEditing())
        post();
    raise(DataSetEvent::BeforeRefresh);
    const QVariant key = keyOfCurrent();
    const int oldRow = m_current;
    // The source takes back what it keeps (memory data sets their posted rows) before re-reading.
    doClose();
    clearRows();
    if (!m_persistentSorting)
        m_sortKeys.clear();
    try {
        m_fieldsFinal = false;
        m_dataFieldCount = 0;
        doOpen();
        finalizeFields();
    } catch (...) {
        // The old rows are gone by now, so a failed re-read cannot fall back on them. The data set
        // ends closed, and views are told by emitReset before the exception goes on to the caller.
        finalizeFields();
        clearRows();
        doClose();
        setState(DataSetState::Inactive);
        emitReset();
        throw;
    }
    rebuildView();
    // If the key is no longer there, the old position is kept as far as possible: with the old row
    // 7 and 5 rows left, the cursor goes to row 4.
    if (!locateKey(key))
        m_current = m_view.empty() ? -1 : std::clamp(oldRow, 0, recordCount() - 1);
    m_bof = m_current <= 0;
    m_eof = m_view.empty();
    emitReset();
    if (m_disableCount == 0)
        emit currentRowChanged(m_current, -1);
    raise(DataSetEvent::AfterRefresh);
}

// --- cursor

void AbstractDataSet::checkBrowse(const char* what)
{
    // Refuses only a closed data set. An editing state passes, so each caller has to post or
    // cancel the pending edit itself before it goes on.
    if (!isOpen())
        throw Error(
            QStringLiteral("%1: cannot %2 a closed data set").arg(name(), QLatin1String(what)));
}

void AbstractDataSet::moveTo(int row, bool force)
{
    checkBrowse("move in");
    if (isEditing())
        post();
    // Counted only after the post, which may sort the edited row to another place or let handlers
    // change the view. From here on row means a position in the new order.
    const int count = recordCount();
    if (count == 0) {
        m_bof = m_eof = true;
        return;
    }
    // A target out of range is pulled in and leaves its mark in the flags: with 10 rows, 12 goes
    // to row 9 and sets m_eof, and -1 goes to row 0 and sets m_bof.
    const int target = std::clamp(row, 0, count - 1);
    // The cursor stays where it is, so neither events nor signals are sent. Asking for row 0 again
    // keeps m_bof as it was.
    if (target == m_current && !force) {
        m_bof = row < 0 || (target == 0 && row <= 0 && m_bof);
        m_eof = row >= count;
        return;
    }
    raise(DataSetEvent::BeforeScroll);
    const int previous = m_current;
    m_current = target;
    m_bof = row <= 0 && target == 0 && row < 0;
    m_eof = row >= count;
    if (m_disableCount == 0)
        emit currentRowChanged(m_current, previous);
    else
        m_resetPending = true;
    raise(DataSetEvent::AfterScroll);
}

bool AbstractDataSet::setCurrentRow(int row)
{
    if (row < 0 || row >= recordCount())
        return false;
    moveTo(row);
    // The post before the move or a scroll handler may leave the cursor on another row, so the
    // result is read back instead of assumed.
    return m_current == row;
}

void AbstractDataSet::first()
{
    // Coming from another row moveTo clears m_bof, since 0 is inside the range; the flag is
    // therefore set after the move. last does the same with m_eof.
    moveTo(0);
    m_bof = true;
    m_eof = recordCount() == 0;
}

void AbstractDataSet::last()
{
    moveTo(recordCount() - 1);
    m_eof = true;
    m_bof = recordCount() == 0;
}

void AbstractDataSet::next()
{
    checkBrowse("move in");
    // On the last row the cursor stays and only m_eof is set, after posting an edit as a real move
    // would. This is what ends a loop that runs until the end is reported: with 3 rows, starting
    // on the first, the third call sets it.
    if (m_current >= recordCount() - 1) {
        if (isEditing())
            post();
        m_eof = true;
        return;
    }
    moveTo(m_current + 1);
    m_bof = false;
}

void AbstractDataSet::prior()
{
    checkBrowse("move in");
    if (m_current <= 0) {
        if (isEditing())
            post();
        m_bof = true;
        return;
    }
    moveTo(m_current - 1);
    m_eof = false;
}

void AbstractDataSet::moveBy(int distance)
{
    checkBrowse("move in");
    // From row 7 of 10 a distance of 5 gives 12 and ends in last with m_eof set, whereas a
    // distance of 2 lands on row 9 with both flags cleared.
    const int target = m_current + distance;
    if (target < 0) {
        first();
    } else if (target >= recordCount()) {
        last();
    } else {
        moveTo(target);
        m_bof = m_eof = false;
    }
}

// --- editing

void AbstractDataSet::startEditBuffer(bool inserting, int at)
{
    dropIndexes();
    if (inserting) {
        std::vector<QVariant> values(static_cast<size_t>(fieldCount()));
        for (const auto& f : m_fields) {
            // Defaults are converted to the field's type. One that cannot be converted leaves the
            // cell null and does not stop the insert.
            if (f->kind() == FieldKind::Data && f->defaultValue().isValid()) {
                bool ok = false;
                const QVariant v = f->convert(f->defaultValue(), &ok);
                values[static_cast<size_t>(f->index())] = ok ? v : QVariant();
            }
        }
        // The new row is stored at once, though still unposted, because the view and m_editStorage
        // need a storage index for it. Cancelling marks it as Gone.
        m_editStorage = addStoredRow(values, RowStatus::Inserted);
        m_buffer = std::move(values);
        const int pos = std::clamp(at, 0, recordCount());
        m_view.insert(m_view.begin() + pos, m_editStorage);
        const int previous = m_current;
        m_current = pos;
        m_bof = m_eof = false;
        if (m_disableCount == 0) {
            emit rowInserted(pos);
            emit currentRowChanged(m_current, previous);
        } else {
            m_resetPending = true;
        }
    } else {
        m_editStorage = storageIndex(m_current);
        resolveBlobs(m_editStorage);
        m_buffer = rowValues(m_editStorage);
    }
}

void AbstractDataSet::insert()
{
    startNewRow(false);
}

void AbstractDataSet::append()
{
    startNewRow(true);
}

// The position is taken once the handlers before the insert have run: a pending edit is posted
// first, and a handler may move the cursor.
void AbstractDataSet::startNewRow(bool atEnd)
{
    checkBrowse(atEnd ? "append to" : "insert into");
    if (isEditing())
        post();
    if (!canModify())
        throw Error(QStringLiteral("%1: the data set cannot be modified").arg(name()));
    raise(DataSetEvent::BeforeInsert);
    raise(DataSetEvent::BeforeScroll);
    // insert puts the row in front of the current one and append behind the last. In an empty data
    // set m_current is -1 and max turns it into position 0.
    startEditBuffer(true, atEnd ? recordCount() : std::max(m_current, 0));
    m_modified = false;
    // The state has to be Insert before the handlers run: activeValues gives out the buffer only
    // in an editing state, and cancelEdit tells by the state that the new row must be taken out
    // again.
    setState(DataSetState::Insert);
    try {
        // The key from the generator and the defaults first, then the handlers.
        doNewRecord(m_buffer);
        raise(DataSetEvent::OnNewRecord);
        computeCalculated(m_buffer);
    } catch (...) {
        cancelEdit(false);
        throw;
    }
    // Values set by doNewRecord and the handlers are the starting point of the row and do not
    // count as a modification.
    m_modified = false;
    if (m_disableCount == 0)
        emit dataChanged(m_current, -1);
    raise(DataSetEvent::AfterInsert);
    raise(DataSetEvent::AfterScroll);
}

void AbstractDataSet::edit()
{
    checkBrowse("edit");
    if (isEditing())
        return;
    // An empty data set has no row to edit, so a new one is started, and a caller that sets fields
    // after edit works in both cases.
    if (isEmpty()) {
        insert();
        return;
    }
    if (!canModify())
        throw Error(QStringLiteral("%1: the data set cannot be modified").arg(name()));
    raise(DataSetEvent::BeforeEdit);
    startEditBuffer(false, m_current);
    m_modified = false;
    setState(DataSetState::Edit);
    raise(DataSetEvent::AfterEdit);
}

void AbstractDataSet::post()
{
    if (!isEditing())
        return;
    const bool inserting = m_state == DataSetState::Insert;
    raise(DataSetEvent::BeforePost);
    // Keys taken before the post land in the edit buffer, so that a failed post keeps them; a
    // required key is therefore filled before it is checked.
    doBeforePost(m_buffer, inserting);
    for (const auto& f : m_fields) {
        // An exception here leaves state and buffer as they are, so that the missing value can be
        // filled in and the row posted again.
        if (f->kind() == FieldKind::Data && f->isRequired() &&
            m_buffer[static_cast<size_t>(f->index())].isNull())
            throw Error(QStringLiteral("Field '%1' must have a value").arg(f->label()));
    }
    // The hooks work on a copy. If the write fails, m_buffer still holds what was entered, and a
    // retry starts from it again, including changes the error handler made there.
    std::vector<QVariant> values = m_buffer;
    const int storage = m_editStorage;
    for (;;) {
        try {
            RowStatus& status = m_status[static_cast<size_t>(storage)];
            if (m_cachedUpdates) {
                // The values from before the first change are kept once. A second edit finds the
                // row Modified and leaves them alone, and an Inserted row stays Inserted, so that
                // applyUpdates sends one insert with the latest values.
                if (!inserting && status == RowStatus::Unchanged) {
                    m_original[storage] = rowValues(storage);
                    status = RowStatus::Modified;
                }
            } else if (inserting) {
                doInsert(values);
            } else {
                // The store still has the former values, as storeValues runs only after the loop;
                // doUpdate thus gets the row before and after the edit.
                doUpdate(rowValues(storage), values);
            }
            break;
        } catch (const Error& e) {
            // The row stays in edit or insert state with the user's values in the buffer.
            const PostErrorAction action =
                m_postError ? m_postError(*this, e) : PostErrorAction::Fail;
            if (action == PostErrorAction::Retry) {
                values = m_buffer;
                continue;
            }
            if (action == PostErrorAction::Abort)
                throw Abort();
            throw;
        }
    }
    if (!m_cachedUpdates)
        doAfterPost(values);
    // The calculated fields are worked out on the values posted, then everything is stored.
    computeCalculated(values);
    storeValues(storage, values);
    if (!m_cachedUpdates)
        m_status[static_cast<size_t>(storage)] = RowStatus::Unchanged;
    finishPost();
    raise(DataSetEvent::AfterPost);
}

void AbstractDataSet::finishPost()
{
    dropIndexes();
    // m_editStorage is reset together with the buffer, because storedValue would otherwise look
    // for this row's cells in an empty buffer. The index is saved first to find the row again
    // after the sort.
    const int storage = m_editStorage;
    m_editStorage = -1;
    m_buffer.clear();
    m_modified = false;
    setState(DataSetState::Browse);
    // With sorting kept the row moves to its new place and the cursor goes with it. The filter is
    // not run again here, so a row that no longer passes it stays visible until the next rebuild.
    if (m_keepSorting && !m_sortKeys.isEmpty()) {
        applySort();
        m_current = viewRowOfStorage(storage);
        emitReset();
        if (m_disableCount == 0)
            emit currentRowChanged(m_current, -1);
    } else if (m_disableCount == 0) {
        emit dataChanged(m_current, -1);
    }
}

void AbstractDataSet::cancelEdit(bool events)
{
    dropIndexes();
    Q_UNUSED(events);
    const bool inserting = m_state == DataSetState::Insert;
    const int storage = m_editStorage;
    m_editStorage = -1;
    m_buffer.clear();
    m_modified = false;
    // The cursor takes the row that moves up into the freed place, or else the new last one:
    // cancelling row 4 of 5 leaves 4 rows, and 4 is clamped to 3.
    if (inserting && storage >= 0) {
        const int row = viewRowOfStorage(storage);
        if (row >= 0)
            m_view.erase(m_view.begin() + row);
        m_status[static_cast<size_t>(storage)] = RowStatus::Gone;
        setState(DataSetState::Browse);
        const int previous = m_current;
        m_current = m_view.empty() ? -1 : std::clamp(row, 0, recordCount() - 1);
        m_eof = m_view.empty();
        if (m_disableCount == 0) {
            emit rowRemoved(row);
            emit currentRowChanged(m_current, previous);
        } else {
            m_resetPending = true;
        }
    } else {
        // An edited row needs no restoring, since its changes were in the buffer alone.
        setState(DataSetState::Browse);
        if (m_disableCount == 0)
            emit dataChanged(m_current, -1);
    }
}

void AbstractDataSet::cancel()
{
    if (!isEditing())
        return;
    raise(DataSetEvent::BeforeCancel);
    cancelEdit(true);
    raise(DataSetEvent::AfterCancel);
}

void AbstractDataSet::remove()
{
    checkBrowse("delete from");
    // For a row not yet posted, deleting means cancelling it. On an existing row only the edit is
    // cancelled here, and the delete goes on below.
    if (m_state == DataSetState::Insert) {
        cancel();
        return;
    }
    if (isEditing())
        cancel();
    if (isEmpty())
        throw Error(QStringLiteral("%1: there is no row to delete").arg(name()));
    if (!canModify())
        throw Error(QStringLiteral("%1: the data set cannot be modified").arg(name()));
    raise(DataSetEvent::BeforeDelete);
    raise(DataSetEvent::BeforeScroll);
    const int storage = storageIndex(m_current);
    // Blob contents are read before the delete, so that the values kept in m_original or handed to
    // doDelete carry them and not references.
    resolveBlobs(storage);
    RowStatus& status = m_status[static_cast<size_t>(storage)];
    if (m_cachedUpdates) {
        // The source does not know an inserted row, so nothing stays pending for it. Others are
        // marked Deleted and wait for applyUpdates; a Modified row has its original values
        // already, and they must not be replaced by the changed ones.
        if (status == RowStatus::Inserted) {
            status = RowStatus::Gone;
        } else {
            if (status == RowStatus::Unchanged)
                m_original[storage] = rowValues(storage);
            status = RowStatus::Deleted;
        }
    } else {
        const auto original = m_original.find(storage);
        doDelete(status == RowStatus::Modified && original != m_original.end()
                     ? original->second
                     : rowValues(storage));
        m_status[static_cast<size_t>(storage)] = RowStatus::Gone;
    }
    const int removed = m_current;
    m_view.erase(m_view.begin() + removed);
    dropIndexes();
    // The row behind the deleted one has moved up into its position. Only after deleting the last
    // row does the cursor step back by one.
    m_current = m_view.empty() ? -1 : std::min(removed, recordCount() - 1);
    m_eof = m_view.empty();
    if (m_disableCount == 0) {
        emit rowRemoved(removed);
        emit currentRowChanged(m_current, -1);
    } else {
        m_resetPending = true;
    }
    raise(DataSetEvent::AfterDelete);
    raise(DataSetEvent::AfterScroll);
}

// --- bookmarks and searching

Bookmark AbstractDataSet::bookmark() const
{
    const int s = storageIndex(m_current);
    return s < 0 ? Bookmark{} : Bookmark{m_firstId + static_cast<quint64>(s)};
}

int AbstractDataSet::rowOfBookmark(const Bookmark& mark) const
{
    if (!mark.isValid())
        return -1;
    // Row ids follow the storage from the first id of this opening.
    if (mark.id < m_firstId || mark.id - m_firstId >= static_cast<quint64>(storedRowCount()))
        return -1;
    // An id in range is not enough: a row that is deleted or filtered out still gives -1 here.
    return viewRowOfStorage(static_cast<int>(mark.id - m_firstId));
}

bool AbstractDataSet::bookmarkValid(const Bookmark& mark) const
{
    return rowOfBookmark(mark) >= 0;
}

bool AbstractDataSet::gotoBookmark(const Bookmark& mark)
{
    const int row = rowOfBookmark(mark);
    if (row < 0)
        return false;
    moveTo(row);
    m_bof = m_eof = false;
    return true;
}

const QList<int>& AbstractDataSet::fieldList(const QString& names) const
{
    // The reference returned points into the cache and holds only until the cache changes. A
    // caller that goes on to ask for another list, such as lookup, takes a copy.
    const auto known = m_fieldLists.constFind(names);
    if (known != m_fieldLists.cend())
        return *known;
    QList<int> list;
    for (const QString& n : names.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const int f = fieldIndex(n);
        if (f < 0)
            throw Error(QStringLiteral("%1: Field '%2' not found").arg(name(), n.trimmed()));
        list.append(f);
    }
    return *m_fieldLists.insert(names, list);
}

void AbstractDataSet::dropFieldLists()
{
    // The indexes are built on field numbers, so they have to go together with the lists whenever
    // the fields change.
    m_fieldLists.clear();
    m_lookupIndexes.clear();
}

void AbstractDataSet::dropIndexes()
{
    // Needed wherever rows, their values or the view change. An index answers with view rows, so a
    // stale one would make lookup start at the wrong place.
    m_lookupIndexes.clear();
}

const LookupIndex* AbstractDataSet::lookupIndex(const QString& keyFields) const
{
    // During an edit the buffer differs from the stored row, so no index is given out and lookup
    // scans instead. An index that proves unusable stays in the map too, which saves building it
    // again on each call.
    if (isEditing())
        return nullptr;
    auto it = m_lookupIndexes.find(keyFields);
    if (it == m_lookupIndexes.end())
        it = m_lookupIndexes.insert(keyFields,
                                    std::make_shared<LookupIndex>(*this, fieldList(keyFields)));
    return it->get()->isUsable() ? it->get() : nullptr;
}

bool AbstractDataSet::sameValue(const QVariant& a, const QVariant& b, LocateOptions options)
{
    // Null matches only null. When either side is text both are compared as text, so with
    // CaseInsensitive and PartialKey the key ab finds Abcd; between other types the options have
    // no effect.
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    if (a.metaType().id() == QMetaType::QString || b.metaType().id() == QMetaType::QString) {
        const QString x = a.toString();
        const QString y = b.toString();
        const Qt::CaseSensitivity cs = options.testFlag(LocateOption::CaseInsensitive)
                                           ? Qt::CaseInsensitive
                                           : Qt::CaseSensitive;
        if (options.testFlag(LocateOption::PartialKey))
            return x.startsWith(y, cs);
        return x.compare(y, cs) == 0;
    }
    return compareValues(a, b) == 0;
}

QVariantList AbstractDataSet::typedKeys(const QList<int>& fields, const QVariantList& values,
                                        LocateOptions options) const
{
    // Search values take the fields' types, so that "20" finds a price of 20.00; a partial
    // text key stays text.
    QVariantList typed;
    for (int i = 0; i < fields.size(); ++i) {
        const Field* f = field(fields[i]);
        const bool text = f->type() == FieldType::String || f->type() == FieldType::FixedChar ||
                          f->type() == FieldType::Memo;
        bool ok = false;
        // ok stays false for a value passed on as it is, which is why the test is repeated below.
        // A value that cannot be converted, such as abc for a number, is kept, and sameValue then
        // compares it as text.
        const QVariant v = text || options.testFlag(LocateOption::PartialKey)
                               ? values[i]
                               : f->convert(values[i], &ok);
        typed.append(text || options.testFlag(LocateOption::PartialKey) || ok ? v : values[i]);
    }
    return typed;
}

bool AbstractDataSet::locate(const QString& fields, const QVariantList& values,
                             LocateOptions options)
{
    checkBrowse("search");
    const QList<int> list = fieldList(fields);
    if (list.size() != values.size())
        throw Error(QStringLiteral("%1: locate needs one value per field").arg(name()));
    if (isEditing())
        post();
    const QVariantList wanted = typedKeys(list, values, options);
    // The first match in view order wins, and rows hidden by the filter are not found. Without a
    // match the cursor stays, although a pending edit has been posted by then.
    for (int r = 0; r < recordCount(); ++r) {
        bool match = true;
        for (int i = 0; i < list.size() && match; ++i)
            match = sameValue(value(r, list[i]), wanted[i], options);
        if (match) {
            moveTo(r);
            m_bof = m_eof = false;
            return true;
        }
    }
    return false;
}

QVariant AbstractDataSet::lookup(const QString& keyFields, const QVariantList& keyValues,
                                 const QString& resultFields) const
{
    // A closed data set or a wrong number of keys gives an invalid value and no exception, so that
    // a row with a lookup field can still be shown. An unknown field name does throw, from
    // fieldList.
    if (!isOpen())
        return QVariant();
    const QList<int> keys = fieldList(keyFields);
    const QList<int> results = fieldList(resultFields);
    if (keys.size() != keyValues.size())
        return QVariant();
    const QVariantList wanted = typedKeys(keys, keyValues, {});
    std::optional<int> found;
    if (const LookupIndex* index = lookupIndex(keyFields))
        found = index->find(wanted);
    // The index only says where to start. A negative answer skips the loop and means no match; a
    // hit is still compared in full, and the scan goes on behind it if it differs. Without an
    // index the scan starts at row 0.
    for (int r = found ? *found : 0; r >= 0 && r < recordCount(); ++r) {
        bool match = true;
        for (int i = 0; i < keys.size() && match; ++i)
            match = sameValue(value(r, keys[i]), wanted[i], {});
        if (!match)
            continue;
        // One result field gives the plain value, several give a QVariantList in the order of
        // resultFields.
        if (results.size() == 1)
            return value(r, results.front());
        QVariantList out;
        for (int f : results)
            out.append(value(r, f));
        return out;
    }
    return QVariant();
}

// --- cached updates

void AbstractDataSet::setCachedUpdates(bool on)
{
    // Pending rows are written by applyUpdates and not by a later post, so the mode is left only
    // when none remain.
    if (!on && hasPendingUpdates())
        throw Error(QStringLiteral("%1: apply or cancel the pending changes first").arg(name()));
    m_cachedUpdates = on;
}

bool AbstractDataSet::hasPendingUpdates() const
{
    return std::any_of(m_status.begin(), m_status.end(), [](RowStatus s) {
        return s == RowStatus::Modified || s == RowStatus::Inserted || s == RowStatus::Deleted;
    });
}

void AbstractDataSet::applyUpdates()
{
    dropIndexes();
    if (isEditing())
        post();
    // Every write is made before any row is marked as applied: when one is refused, the caller
    // rolls the transaction back and every change is still pending, to be applied again.
    std::vector<std::pair<int, std::vector<QVariant>>> written;
    // Deletes are sent in a pass of their own ahead of the rest, so that a new or changed row can
    // take over a unique key which a deleted row still holds in the source.
    for (int i = 0; i < storedRowCount(); ++i) {
        if (m_status[static_cast<size_t>(i)] != RowStatus::Deleted)
            continue;
        const auto original = m_original.find(i);
        doDelete(original != m_original.end() ? original->second : rowValues(i));
        written.emplace_back(i, std::vector<QVariant>());
    }
    for (int i = 0; i < storedRowCount(); ++i) {
        const RowStatus status = m_status[static_cast<size_t>(i)];
        if (i == m_editStorage)
            continue;
        std::vector<QVariant> values = rowValues(i);
        if (status == RowStatus::Modified) {
            const auto original = m_original.find(i);
            doUpdate(original != m_original.end() ? original->second : rowValues(i), values);
        } else if (status == RowStatus::Inserted) {
            doInsert(values);
        } else {
            continue;
        }
        written.emplace_back(i, std::move(values));
    }
    for (auto& [i, values] : written) {
        if (m_status[static_cast<size_t>(i)] == RowStatus::Deleted) {
            m_status[static_cast<size_t>(i)] = RowStatus::Gone;
            m_original.erase(i);
            continue;
        }
        doAfterPost(values);
        storeValues(i, values);
        // Dropped again for each row, because a slot that reacts to dataChanged of an earlier row
        // may have used a lookup and so built an index from values that are now out of date.
        dropIndexes();
        m_status[static_cast<size_t>(i)] = RowStatus::Unchanged;
        m_original.erase(i);
        if (m_disableCount == 0) {
            const int row = viewRowOfStorage(i);
            if (row >= 0)
                emit dataChanged(row, -1);
        }
    }
}

void AbstractDataSet::cancelUpdates()
{
    if (isEditing())
        cancel();
    // Taken before the statuses change, because the view is rebuilt below. If the current row was
    // an inserted one, the mark finds nothing and the cursor goes to the first row.
    const Bookmark mark = bookmark();
    for (int i = 0; i < storedRowCount(); ++i) {
        RowStatus& status = m_status[static_cast<size_t>(i)];
        switch (status) {
        case RowStatus::Modified:
        case RowStatus::Deleted: {
            const auto original = m_original.find(i);
            if (original != m_original.end()) {
                std::vector<QVariant> values = original->second;
                if (m_hasCalc)
                    computeCalculated(values);
                storeValues(i, values);
                m_original.erase(original);
            }
            status = RowStatus::Unchanged;
            break;
        }
        case RowStatus::Inserted:
            // Marked and not erased, which keeps the storage indexes of the rows behind it, and
            // with them their bookmarks.
            status = RowStatus::Gone;
            break;
        default:
            break;
        }
    }
    if (!isOpen())
        return;
    rebuildView();
    const int row = rowOfBookmark(mark);
    m_current = row >= 0 ? row : (m_view.empty() ? -1 : 0);
    m_eof = m_view.empty();
    emitReset();
    if (m_disableCount == 0)
        emit currentRowChanged(m_current, -1);
}

// --- master/detail

void AbstractDataSet::setMaster(AbstractDataSet* master)
{
    // The old links are cut first, so that the detail does not go on following its former master.
    // Passing null only unlinks.
    if (m_masterConnection)
        disconnect(m_masterConnection);
    if (m_masterLayoutConnection)
        disconnect(m_masterLayoutConnection);
    if (m_masterDataConnection)
        disconnect(m_masterDataConnection);
    m_master = master;
    if (!master)
        return;
    m_masterConnection =
        connect(master, &AbstractDataSet::currentRowChanged, this, [this] { masterChanged(); });
    m_masterLayoutConnection =
        connect(master, &AbstractDataSet::layoutReset, this, [this] { masterChanged(); });
    // A changed current row of the master (posted, cancelled, or a linking field set) moves
    // the detail as well; other fields of the master do not.
    m_masterDataConnection =
        connect(master, &AbstractDataSet::dataChanged, this, [this](int row, int field) {
            if (!m_master || row != m_master->currentRow())
                return;
            // A negative field stands for the whole row and always moves the detail on; a single
            // field counts only if dependsOnMasterField agrees.
            const Field* f = m_master->field(field);
            if (field >= 0 && (!f || !dependsOnMasterField(f->name())))
                return;
            masterChanged();
        });
}

bool AbstractDataSet::dependsOnMasterField(const QString& name) const
{
    // Without knowledge of the linking fields each one is taken to matter, which may refresh more
    // often than needed but does not miss a change.
    Q_UNUSED(name);
    return true;
}

void AbstractDataSet::masterChanged()
{
    // A closed detail stays closed, whereas refresh would open it. An edit is cancelled first
    // because refresh would post it, at a time when the master may already stand on another row.
    if (!isOpen())
        return;
    if (isEditing())
        cancel();
    refresh();
}

} // namespace vorta::db
