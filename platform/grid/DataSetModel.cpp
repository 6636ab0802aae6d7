/*
 * Presents a data set as a Qt table model, with fields as columns and records as rows. Changes
 * arrive as data set signals after the fact and are turned into Qt's begin and end notifications;
 * edits go the other way through setData() and insertRows(), and rows added there are announced by
 * those same signals. m_rows and m_columns hold the sizes the views have been told, which may
 * briefly differ from the data set's own. While editing, moving or posting, an abort fails quietly
 * and an error is passed on through operationFailed().
 */
#include "platform/grid/DataSetModel.h"

#include "platform/grid/GridRoles.h"
#include "platform/db/AbstractDataSet.h"

namespace vorta::grid {

namespace {

// Exact decimals edit as text (an editor for the value type would not exist); others as values.
QVariant editValue(const db::Field* field, const QVariant& value)
{
    // A null stays null, so an empty decimal does not turn into text.
    if (value.isNull())
        return value;
    if (field->type() == db::FieldType::Decimal)
        return field->formatValue(value, true);
    return value;
}

// Characters a field shows by default: its own setting, else by its type and size.
int displayWidth(const db::Field* field)
{
    if (field->displayWidth() > 0)
        return field->displayWidth();
    using db::FieldType;
    switch (field->type()) {
    case FieldType::String:
    case FieldType::FixedChar:
        // Held between 4 and 40: a size of 2 gives 4, a size of 200 gives 40.
        return std::clamp(field->size(), 4, 40);
    case FieldType::Integer:
    case FieldType::Boolean:
        return 8;
    case FieldType::BigInt:
    case FieldType::Decimal:
    case FieldType::Double:
        return 12;
    case FieldType::Date:
    case FieldType::Time:
        return 10;
    case FieldType::DateTime:
        return 16;
    default:
        return 20;
    }
}

} // namespace

DataSetModel::DataSetModel(db::AbstractDataSet* dataSet, QObject* parent)
    : QAbstractTableModel(parent)
{
    setDataSet(dataSet);
}

DataSetModel::~DataSetModel() = default;

// Swaps the data set inside one model reset. The old connections go first, so a former data set
// can no longer change this model, and the new sizes are read before the reset ends and the views
// look again. Null leaves an empty model.
void DataSetModel::setDataSet(db::AbstractDataSet* dataSet)
{
    beginResetModel();
    for (const auto& c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_dataSet = dataSet;
    connectDataSet();
    m_rows = isOpen() ? m_dataSet->recordCount() : 0;
    m_columns = m_dataSet ? m_dataSet->fieldCount() : 0;
    endResetModel();
}

void DataSetModel::connectDataSet()
{
    if (!m_dataSet)
        return;
    using db::AbstractDataSet;
    m_connections << connect(m_dataSet, &AbstractDataSet::layoutReset, this,
                             &DataSetModel::resetFromDataSet)
                  << connect(m_dataSet, &AbstractDataSet::rowInserted, this,
                             &DataSetModel::onRowInserted)
                  << connect(m_dataSet, &AbstractDataSet::rowRemoved, this,
                             &DataSetModel::onRowRemoved)
                  << connect(m_dataSet, &AbstractDataSet::dataChanged, this,
                             &DataSetModel::onDataChanged)
                  << connect(m_dataSet, &AbstractDataSet::currentRowChanged, this,
                             [this](int current, int) { emit currentRowChanged(current); })
                  << connect(m_dataSet, &QObject::destroyed, this, [this] {
                         beginResetModel();
                         m_rows = 0;
                         m_columns = 0;
                         endResetModel();
                     });
}

// The data set has already changed when it reports a reset: the counts the views knew are
// replaced in one step.
void DataSetModel::resetFromDataSet()
{
    beginResetModel();
    m_rows = isOpen() ? m_dataSet->recordCount() : 0;
    m_columns = m_dataSet ? m_dataSet->fieldCount() : 0;
    endResetModel();
    // A reset clears the views' current index, so the position is announced again once the new
    // rows are in place.
    emit currentRowChanged(currentRow());
}

// The data set already holds the new row, while views may still read by the old numbering until
// beginInsertRows() returns. m_pendingInsert lets sourceRow() bridge that gap, and m_rows changes
// only between begin and end. A position out of range, or a count that did not grow by exactly
// one, means the model is out of step, and a full reset replaces the single insertion.
void DataSetModel::onRowInserted(int row)
{
    const int count = isOpen() ? m_dataSet->recordCount() : 0;
    if (row < 0 || row > m_rows || count != m_rows + 1) {
        resetFromDataSet();
        return;
    }
    m_pendingInsert = row;
    beginInsertRows({}, row, row);
    m_pendingInsert = -1;
    m_rows = count;
    endInsertRows();
}

void DataSetModel::onRowRemoved(int row)
{
    const int count = isOpen() ? m_dataSet->recordCount() : 0;
    // Unlike an insertion, the row must be below m_rows: with 5 rows known, 4 is the last valid
    // row and 4 records must remain.
    if (row < 0 || row >= m_rows || count != m_rows - 1) {
        resetFromDataSet();
        return;
    }
    m_pendingRemove = row;
    beginRemoveRows({}, row, row);
    m_pendingRemove = -1;
    m_rows = count;
    endRemoveRows();
}

void DataSetModel::onDataChanged(int row, int field)
{
    // A negative field stands for the whole row; without the column check, an empty model would
    // then get a last column of -1.
    if (row < 0 || row >= m_rows || m_columns == 0)
        return;
    const int first = field < 0 ? 0 : field;
    const int last = field < 0 ? m_columns - 1 : field;
    if (last >= m_columns)
        return;
    emit dataChanged(index(row, first), index(row, last));
}

// Maps a row as the views still number it to the data set's row while a change is being announced.
// With an insertion at 2, row 1 stays 1 and row 3 is read from 4. With a removal at 2, row 3 is
// read from 2, and row 2 itself gives -1 because its record is gone.
int DataSetModel::sourceRow(int row) const
{
    if (m_pendingInsert >= 0 && row >= m_pendingInsert)
        return row + 1;
    if (m_pendingRemove >= 0 && row >= m_pendingRemove)
        return row == m_pendingRemove ? -1 : row - 1;
    return row;
}

bool DataSetModel::isOpen() const
{
    return m_dataSet && m_dataSet->isOpen();
}

bool DataSetModel::isServerDataSet() const
{
    return m_dataSet && m_dataSet->isServerDataSet();
}

int DataSetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int DataSetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) || !isOpen())
        return {};
    const int row = sourceRow(index.row());
    // The index was checked against the announced sizes; the data set may already have different
    // ones.
    if (row < 0 || row >= m_dataSet->recordCount() || index.column() >= m_dataSet->fieldCount())
        return {};
    const int column = index.column();
    try {
        switch (role) {
        case Qt::DisplayRole:
            return m_dataSet->displayText(row, column);
        case Qt::EditRole:
            return editValue(m_dataSet->field(column), m_dataSet->value(row, column));
        case RawValueRole:
            return m_dataSet->value(row, column);
        case KeyValueRole:
            // For a lookup cell this is the value of its key field in the same row, not the text
            // shown; other cells give an empty value.
            if (const db::Field* key = lookupKeyField(column))
                return m_dataSet->value(row, key->index());
            return {};
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(m_dataSet->field(column)->alignment());
        default:
            return {};
        }
    } catch (const db::Error&) {
        // A value that can no longer be read (a blob of an ended transaction) shows empty;
        // painting must not throw.
        return {};
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Sections beyond either the announced or the actual field count get Qt's default header.
    if (orientation != Qt::Horizontal || !m_dataSet || section < 0
        || section >= std::min(m_columns, m_dataSet->fieldCount()))
        return QAbstractTableModel::headerData(section, orientation, role);
    const db::Field* field = m_dataSet->field(section);
    switch (role) {
    case Qt::DisplayRole:
        return field->label();
    case FieldNameRole:
        return field->name();
    case FieldReadOnlyRole:
        return field->isReadOnly();
    case FieldDisplayWidthRole:
        return displayWidth(field);
    default:
        return {};
    }
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex& index) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (!isOpen() || index.column() >= m_dataSet->fieldCount() || !m_dataSet->canModify())
        return flags;
    // A lookup cell is edited by choosing its key from the lookup data set.
    const db::Field* key = lookupKeyField(index.column());
    // A read-only lookup field is still editable when its key field can be written.
    if (!m_dataSet->field(index.column())->isReadOnly() || (key && !key->isReadOnly()))
        flags |= Qt::ItemIsEditable;
    return flags;
}

// Finds the field that stores the choice made in a lookup column. The result is null when the
// column is not a lookup, has no lookup data set, or its key is missing or not a plain data field.
const db::Field* DataSetModel::lookupKeyField(int column) const
{
    const db::Field* f = m_dataSet ? m_dataSet->field(column) : nullptr;
    if (!f || !f->isLookup() || !f->lookupDataSet())
        return nullptr;
    const db::Field* key = m_dataSet->findField(f->keyFields());
    return key && key->kind() == db::FieldKind::Data ? key : nullptr;
}

// A write to a lookup cell ends up in its key field. Text given with Qt::EditRole is first
// resolved to a key, which is set with KeyValueRole; that call is redirected to the key's column
// with Qt::EditRole and takes the ordinary path below. Text whose lookup row has key 7 thus stores
// 7 in the key field.
bool DataSetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role == KeyValueRole && checkIndex(index, CheckIndexOption::IndexIsValid) && isOpen()
        && (flags(index) & Qt::ItemIsEditable)) {
        const db::Field* key = lookupKeyField(index.column());
        if (!key)
            return false;
        return setData(this->index(index.row(), key->index()), value, Qt::EditRole);
    }
    // Text given to a lookup cell (a paste) picks the lookup row showing that text.
    if (role == Qt::EditRole && checkIndex(index, CheckIndexOption::IndexIsValid) && isOpen()) {
        if (lookupKeyField(index.column())) {
            const db::Field* f = m_dataSet->field(index.column());
            const QVariant k = f->lookupDataSet()->lookup(f->lookupResultField(), {value},
                                                          f->lookupKeyFields());
            // A null result refuses the edit, so unmatched text does not clear the key.
            return !k.isNull() && setData(index, k, KeyValueRole);
        }
    }
    if (role != Qt::EditRole || !checkIndex(index, CheckIndexOption::IndexIsValid) || !isOpen()
        || !(flags(index) & Qt::ItemIsEditable))
        return false;
    // A value the field cannot hold (letters for a number, a date that does not exist) is
    // refused before the row is touched: the cell keeps its value.
    bool convertible = false;
    m_dataSet->field(index.column())->convert(value, &convertible);
    if (!convertible) {
        emit valueRefused(index.column(), value.toString());
        return false;
    }
    try {
        // setValue() takes no row and works on the current record, so the cursor must be on the
        // edited row first; if that move is refused, nothing is written.
        if (m_dataSet->currentRow() != index.row() && !m_dataSet->setCurrentRow(index.row()))
            return false;
        m_dataSet->field(index.column())->setValue(value);
        return true;
    } catch (const db::Abort&) {
        return false;
    } catch (const db::Error& e) {
        emit operationFailed(e.message());
        return false;
    }
}

// Accepts a single row at the end only. It makes no begin or end calls itself: append() triggers
// the data set's signal, and onRowInserted() announces the row.
bool DataSetModel::insertRows(int row, int count, const QModelIndex& parent)
{
    if (parent.isValid() || count != 1 || row != m_rows || !isOpen() || !m_dataSet->canModify())
        return false;
    try {
        m_dataSet->append();
        // The count has grown only if that signal was handled during append().
        return m_rows == row + 1;
    } catch (const db::Abort&) {
        return false;
    } catch (const db::Error& e) {
        emit operationFailed(e.message());
        return false;
    }
}

// A column of -1, Qt's value for no sorting, leaves the order as it is.
void DataSetModel::sort(int column, Qt::SortOrder order)
{
    if (!m_dataSet || column < 0 || column >= m_dataSet->fieldCount())
        return;
    sortByFields({SortKey{m_dataSet->field(column)->name(), order == Qt::DescendingOrder}});
}

void DataSetModel::sortByFields(const QList<SortKey>& keys)
{
    if (!isOpen())
        return;
    QList<db::SortKey> dataSetKeys;
    for (const SortKey& key : keys) {
        // Names the data set does not know are dropped; the remaining keys keep their order of
        // priority.
        if (m_dataSet->findField(key.fieldName))
            dataSetKeys.append({key.fieldName, key.descending ? Qt::DescendingOrder
                                                              : Qt::AscendingOrder});
    }
    m_dataSet->sortBy(dataSetKeys);
}

bool DataSetModel::moveTo(int row)
{
    if (!isOpen())
        return false;
    // While the data set's own insert or removal is passed on to the views, a view moves its
    // current row by the old numbering: the data set has already placed its cursor and keeps it.
    if (m_pendingInsert >= 0 || m_pendingRemove >= 0)
        return false;
    // Staying on the same row succeeds without calling the data set, so a view that answers
    // currentRowChanged() with moveTo() causes no second move.
    if (m_dataSet->currentRow() == row)
        return true;
    try {
        return m_dataSet->setCurrentRow(row);
    } catch (const db::Abort&) {
        return false;
    } catch (const db::Error& e) {
        emit operationFailed(e.message());
        return false;
    }
}

bool DataSetModel::postRow()
{
    // Having nothing to save counts as success; false means that the post was aborted or failed.
    if (!isOpen() || !m_dataSet->isEditing())
        return true;
    try {
        m_dataSet->post();
        return true;
    } catch (const db::Abort&) {
        return false;
    } catch (const db::Error& e) {
        emit operationFailed(e.message());
        return false;
    }
}

int DataSetModel::currentRow() const
{
    return isOpen() ? m_dataSet->currentRow() : -1;
}

} // namespace vorta::grid
