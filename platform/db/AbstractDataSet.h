#pragma once

#include "platform/db/Abort.h"
#include "platform/db/Error.h"
#include "platform/db/Field.h"
#include "platform/db/RowRef.h"
#include "platform/db/RowStore.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <exception>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace vorta::db {

class DataSetsContainer;
class LookupIndex;

// Browse/edit/insert states of a data set (Inactive while closed).
enum class DataSetState { Inactive, Browse, Edit, Insert };

// The twenty data-set events, numbered as the container passes them to its handler.
enum class DataSetEvent {
    BeforeOpen = 0,
    AfterOpen = 1,
    BeforeClose = 2,
    AfterClose = 3,
    BeforeInsert = 4,
    AfterInsert = 5,
    BeforeEdit = 6,
    AfterEdit = 7,
    BeforePost = 8,
    AfterPost = 9,
    BeforeCancel = 10,
    AfterCancel = 11,
    BeforeDelete = 12,
    AfterDelete = 13,
    BeforeScroll = 14,
    AfterScroll = 15,
    OnNewRecord = 16,
    OnCalcFields = 17,
    BeforeRefresh = 18,
    AfterRefresh = 19,
};

// What a post-error handler decides: pass the error on, stop silently, or try the post again.
enum class PostErrorAction { Fail, Abort, Retry };

// A position in a data set that survives sorting, filtering and other rows' changes.
struct Bookmark
{
    quint64 id = 0;
    bool isValid() const { return id != 0; }
    friend bool operator==(Bookmark a, Bookmark b) { return a.id == b.id; }
};

// One key of a local sort.
struct SortKey
{
    QString field;
    Qt::SortOrder order = Qt::AscendingOrder;
};

// Options of locate().
enum class LocateOption { None = 0, CaseInsensitive = 1, PartialKey = 2 };
Q_DECLARE_FLAGS(LocateOptions, LocateOption)

// The interface grids, trees and the record dialog bind to, and the row engine under both the
// server data set (DataSet) and the in-memory one (MemoryDataSet): fields, rows held in memory,
// a cursor, the browse/edit/insert protocol, bookmarks, locate, local sort and filter, calculated
// and lookup fields, cached updates, and the twenty events reported to a DataSetsContainer.
//
// Rows are addressed by their position in the current order (0 .. recordCount()-1); a row being
// inserted is part of that order until it is posted or cancelled.
class AbstractDataSet : public QObject
{
    Q_OBJECT

public:
    explicit AbstractDataSet(QObject* parent = nullptr);
    ~AbstractDataSet() override;

    // The component name (objectName), by which containers and registries know the data set.
    QString name() const { return objectName(); }
    void setName(const QString& name) { setObjectName(name); }
    // True for the server's data sets (DataSet), false for MemoryDataSet.
    virtual bool isServerDataSet() const { return false; }

    // --- opening
    void open(); // throws Error
    void close();
    bool isOpen() const { return m_state != DataSetState::Inactive; }
    void setActive(bool on) { on ? open() : close(); }
    // Re-reads all rows, keeping the current row where its key still exists.
    void refresh();
    DataSetState state() const { return m_state; }
    bool isEditing() const
    {
        return m_state == DataSetState::Edit || m_state == DataSetState::Insert;
    }

    // --- fields
    int fieldCount() const { return static_cast<int>(m_fields.size()); }
    Field* field(int index) const;
    Field* findField(const QString& name) const;   // case-insensitive; nullptr when absent
    Field* fieldByName(const QString& name) const; // throws Error when absent
    QList<Field*> fields() const;
    int fieldIndex(const QString& name) const; // -1 when absent
    // Adds a calculated or lookup field (before opening; data fields come from the source).
    Field* addField(const QString& name, FieldType type, FieldKind kind, int size = 0);
    // A convenience for value of the current row.
    QVariant value(const QString& field) const;
    void setValue(const QString& field, const QVariant& value);

    // The field that identifies a row across a refresh (IDKEY when present, else the first).
    virtual QString keyFieldName() const;

    // --- rows and cursor
    int recordCount() const;
    bool isEmpty() const { return recordCount() == 0; }
    int currentRow() const { return m_current; } // -1 when empty or closed
    // Moves the cursor (posting nothing: a row being edited is posted first, as on any scroll).
    bool setCurrentRow(int row);
    void first();
    void last();
    void next();
    void prior();
    void moveBy(int distance);
    bool bof() const { return m_bof; }
    bool eof() const { return m_eof; }

    // The value and formatted text of any row without moving the cursor (the edit buffer for
    // the row being edited).
    QVariant value(int row, int field) const;
    QString displayText(int row, int field) const;

    // --- editing
    void insert(); // a new row before the current one
    void append(); // a new row at the end
    void edit();
    void post(); // throws Error; the row stays in edit or insert state on failure
    void cancel();
    void remove(); // deletes the current row
    bool isModified() const { return m_modified; }
    // Whether the data set can be changed at all (MemoryDataSet: yes; DataSet: write statements).
    virtual bool canModify() const { return !m_readOnly; }
    void setReadOnly(bool on) { m_readOnly = on; }
    bool isReadOnly() const { return m_readOnly; }

    // --- bookmarks and searching
    Bookmark bookmark() const;
    bool bookmarkValid(const Bookmark& mark) const;
    bool gotoBookmark(const Bookmark& mark);
    int rowOfBookmark(const Bookmark& mark) const; // -1 when gone or filtered out
    // Moves to the first row whose fields ("A;B") equal the values; false leaves the cursor.
    bool locate(const QString& fields, const QVariantList& values, LocateOptions options = {});
    bool locate(const QString& field, const QVariant& value, LocateOptions options = {})
    {
        return locate(field, QVariantList{value}, options);
    }
    // The result fields ("A" or "A;B": a QVariantList) of the first row matching the keys;
    // null when there is none. The cursor does not move.
    QVariant lookup(const QString& keyFields, const QVariantList& keyValues,
                    const QString& resultFields) const;

    // --- local sort and filter
    // Sorts the rows in memory by the keys in order (empty: the source's order).
    void sortBy(const QList<SortKey>& keys);
    QList<SortKey> sortKeys() const { return m_sortKeys; }
    // Keep the sort after a post puts a row out of order.
    void setKeepSorting(bool on) { m_keepSorting = on; }
    bool keepSorting() const { return m_keepSorting; }
    // Apply the sort again after the data set is reopened or refreshed.
    void setPersistentSorting(bool on) { m_persistentSorting = on; }
    bool persistentSorting() const { return m_persistentSorting; }
    // A row filter applied while filtered() is on.
    void setFilter(std::function<bool(const RowRef&)> accept);
    void setFiltered(bool on);
    bool isFiltered() const { return m_filtered; }

    // --- cached updates: posts and deletes stay in memory until applyUpdates()
    void setCachedUpdates(bool on);
    bool cachedUpdates() const { return m_cachedUpdates; }
    bool hasPendingUpdates() const;
    // Writes the pending rows (deletes, then updates and inserts in row order); on an error
    // the rows not yet written stay pending and the error is thrown.
    void applyUpdates();
    // Drops the pending changes, restoring the rows as they were read.
    void cancelUpdates();

    // --- events
    void setContainer(DataSetsContainer* container);
    DataSetsContainer* container() const;
    // The data set's own handler of one event; it may throw Abort or Error to stop the operation.
    void setHandler(DataSetEvent event, std::function<void(AbstractDataSet&)> handler);
    // Decides what a failing post does (the shared post-error handlers).
    void
    setPostErrorHandler(std::function<PostErrorAction(AbstractDataSet&, const Error&)> handler);
    // Suspends all signals to views (and row-change work) until enableControls.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disableCount > 0; }

    // --- master/detail
    // This data set follows the master's current row: reopened whenever it moves, with the
    // master's field values as parameters (server data sets) or filter (memory ones).
    void setMaster(AbstractDataSet* master);
    AbstractDataSet* master() const { return m_master; }

    // Row storage index behind a row position (for RowRef and subclasses).
    int storageIndex(int row) const;
    QVariant storedValue(int storageIndex, int field) const;

signals:
    // Values of a row changed (field -1: the whole row).
    void dataChanged(int row, int field);
    // The cursor moved to another row.
    void currentRowChanged(int current, int previous);
    void stateChanged(vorta::db::DataSetState state);
    // Rows or fields changed wholesale: opened, closed, refreshed, sorted, filtered. Field
    // pointers stay valid; a field the source no longer has is detached (index -1, null value).
    void layoutReset();
    void rowInserted(int row);
    void rowRemoved(int row);
    // Raised for every event, after the container and the own handler have run.
    void eventRaised(vorta::db::DataSetEvent event);

protected:
    // The cached-update status of a stored row. Deleted: a cached delete not yet applied;
    // Gone: deleted for good, or an insert cancelled (kept as a hole).
    enum class RowStatus : quint8 { Unchanged, Modified, Inserted, Deleted, Gone };

    // --- hooks of the concrete data sets
    // Defines the data fields (with addDataField) and fills the rows (with appendRow).
    virtual void doOpen() = 0;
    virtual void doClose() {}
    // Writes one row to the source; `values` may be changed (keys from generators, server
    // defaults read back). Memory data sets accept everything.
    virtual void doInsert(std::vector<QVariant>& values) { Q_UNUSED(values); }
    virtual void doUpdate(const std::vector<QVariant>& original, std::vector<QVariant>& values)
    {
        Q_UNUSED(original);
        Q_UNUSED(values);
    }
    virtual void doDelete(const std::vector<QVariant>& original) { Q_UNUSED(original); }
    // Called for a new row after its defaults are set and before OnNewRecord.
    virtual void doNewRecord(std::vector<QVariant>& values) { Q_UNUSED(values); }
    // Called at the start of post for a row being inserted or edited.
    virtual void doBeforePost(std::vector<QVariant>& values, bool inserting)
    {
        Q_UNUSED(values);
        Q_UNUSED(inserting);
    }
    // Called after a successful post.
    virtual void doAfterPost(std::vector<QVariant>& values) { Q_UNUSED(values); }
    // The contents of a blob cell that the source left as a BlobRef (read when first asked
    // for); `row` holds the row's other values. Throws Error when they can no longer be read.
    virtual QVariant loadBlob(const std::vector<QVariant>& row, int field,
                              const QVariant& ref) const;
    // Called when the master's row moved; reopens an open data set.
    virtual void masterChanged();
    // Whether a change of this master field concerns the data set (all do by default).
    virtual bool dependsOnMasterField(const QString& name) const;

    Field* addDataField(const QString& name, FieldType type, int size = 0, int scale = 0);
    void removeDataFields();
    // Adds a fetched row (values in field order; calculated and lookup fields left null).
    void appendRow(std::vector<QVariant>&& values);
    void reserveRows(size_t count);
    // For sources that write fetched rows straight into the store: the store with its columns
    // set from the fields, a new row of nulls (its storage index), and the calculated fields
    // of a row worked out once the row is filled.
    RowStore& rowStore();
    int appendStoredRow() { return addStoredRow({}, RowStatus::Unchanged); }
    void finishStoredRow(int storage);
    // The stored rows, deleted and cancelled ones included, in the order they were added.
    int storedRowCount() const { return static_cast<int>(m_status.size()); }
    RowStatus rowStatus(int storage) const { return m_status[static_cast<size_t>(storage)]; }
    std::vector<QVariant> storedRow(int storage) const { return m_store.row(storage); }
    void raise(DataSetEvent event);
    // The row values that a field reads and writes right now (edit buffer, calc row, current).
    std::vector<QVariant>* activeValues() const;

private:
    friend class Field;

    // Replaces the BlobRefs of a stored row by their contents, before the row is edited,
    // deleted or handed out whole.
    void resolveBlobs(int storage) const;
    static bool isBlobRef(const QVariant& value);
    // Sets the store's columns from the fields, unless they are set already.
    void ensureStore();
    int addStoredRow(const std::vector<QVariant>& values, RowStatus status);
    std::vector<QVariant> rowValues(int storage) const { return m_store.row(storage); }
    void storeValues(int storage, const std::vector<QVariant>& values);
    // The value a stored row had when it was read (OLD_ parameters).
    QVariant originalValue(int storage, int field) const;
    QVariant lookupValueAt(const Field& f, int storage) const;
    void rebuildView();
    void applySort();
    void computeCalculated(std::vector<QVariant>& values);
    void checkBrowse(const char* what);
    void moveTo(int row, bool force = false);
    void setState(DataSetState state);
    void startEditBuffer(bool inserting, int at);
    void startNewRow(bool atEnd);
    void finishPost();
    int viewRowOfStorage(int storage) const;
    void finalizeFields();
    QVariant lookupValue(const Field& f, const std::vector<QVariant>& values) const;
    void clearRows();
    void cancelEdit(bool events);
    void emitReset();
    // The fields named "A;B" (parsed once per field layout); throws Error for an unknown name.
    const QList<int>& fieldList(const QString& names) const;
    // The index of these key fields, built on first use after the rows last changed; nullptr
    // while a row is edited (its buffer is not indexed).
    const LookupIndex* lookupIndex(const QString& keyFields) const;
    // Forgets what was derived from the rows (indexes) or from the field layout (name lists).
    void dropIndexes();
    void dropFieldLists();
    QVariantList typedKeys(const QList<int>& fields, const QVariantList& values,
                           LocateOptions options) const;
    static bool sameValue(const QVariant& a, const QVariant& b, LocateOptions options);
    QVariant keyOfCurrent() const;
    bool locateKey(const QVariant& key);

    mutable QHash<QString, QList<int>> m_fieldLists;
    mutable QHash<QString, std::shared_ptr<LookupIndex>> m_lookupIndexes;

    std::vector<std::unique_ptr<Field>> m_fields;
    std::vector<std::unique_ptr<Field>> m_retired; // fields a new source no longer has
    int m_dataFieldCount = 0;
    std::vector<int> m_blobFields; // data fields of blob types
    bool m_fieldsFinal = true;
    bool m_hasCalc = false;
    // The rows' values, packed; their statuses; the values as read of rows changed while
    // updates are cached. A row's bookmark id is m_firstId plus its storage index.
    RowStore m_store;
    std::vector<RowStatus> m_status;
    std::unordered_map<int, std::vector<QVariant>> m_original;
    quint64 m_firstId = 1;
    std::vector<int> m_view; // positions in the current order -> storage indexes
    int m_current = -1;
    bool m_bof = true;
    bool m_eof = true;
    DataSetState m_state = DataSetState::Inactive;
    std::vector<QVariant> m_buffer; // the edit buffer
    int m_editStorage = -1;         // the row being edited or inserted
    std::vector<QVariant>* m_calcRow = nullptr;
    // The stored row whose calculated fields are being computed in place as it is fetched.
    int m_calcStorage = -1;
    bool m_modified = false;
    bool m_readOnly = false;
    quint64 m_nextId = 1;

    QList<SortKey> m_sortKeys;
    bool m_keepSorting = false;
    bool m_persistentSorting = false;
    std::function<bool(const RowRef&)> m_filter;
    bool m_filtered = false;
    bool m_cachedUpdates = false;

    QPointer<QObject> m_container; // a DataSetsContainer
    std::function<void(AbstractDataSet&)> m_handlers[20];
    std::function<PostErrorAction(AbstractDataSet&, const Error&)> m_postError;
    int m_disableCount = 0;
    bool m_resetPending = false;

    QPointer<AbstractDataSet> m_master;
    QMetaObject::Connection m_masterConnection;
    QMetaObject::Connection m_masterLayoutConnection;
    QMetaObject::Connection m_masterDataConnection;
};

} // namespace vorta::db

Q_DECLARE_OPERATORS_FOR_FLAGS(vorta::db::LocateOptions)
