#pragma once

#include <QAbstractTableModel>
#include <QPointer>

#include "platform/grid/DBGrid.h"
#include "platform/db/AbstractDataSet.h"

namespace vorta::grid {

// A table model over a data set: one column per field, one row per record in the data set's
// current order. DisplayRole carries the formatted text, RawValueRole the value itself; the
// view's current row and the data set's cursor follow each other.
class DataSetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit DataSetModel(db::AbstractDataSet* dataSet = nullptr, QObject* parent = nullptr);
    ~DataSetModel() override;

    void setDataSet(db::AbstractDataSet* dataSet);
    db::AbstractDataSet* dataSet() const { return m_dataSet; }
    bool isOpen() const;
    bool isServerDataSet() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Puts the data set's row into edit state and sets the field; false when refused.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    // Appends one new row at the end (insert state); other positions are refused.
    bool insertRows(int row, int count, const QModelIndex& parent = {}) override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // Sorts the fetched rows in memory by the keys in order (empty: the source's order).
    void sortByFields(const QList<SortKey>& keys);
    // Moves the data set's cursor; false when the data set refused (a post failed).
    bool moveTo(int row);
    // Posts the row being edited or inserted; true when nothing was pending or the post went
    // through.
    bool postRow();
    int currentRow() const;

signals:
    void currentRowChanged(int row);
    // A data-set operation started from the view failed.
    void operationFailed(const QString& message);
    // A value given to the field of this column could not be converted to its type; nothing
    // was changed.
    void valueRefused(int column, const QString& text);

private:
    void connectDataSet();
    void resetFromDataSet();
    void onRowInserted(int row);
    void onRowRemoved(int row);
    void onDataChanged(int row, int field);
    // The data set's row behind a model row; while the views are told of an insert or removal
    // that the data set has already made, the rows still read as they were (-1: a removed row).
    int sourceRow(int row) const;
    // The key field of a lookup column, or null for any other column.
    const db::Field* lookupKeyField(int column) const;

    QPointer<db::AbstractDataSet> m_dataSet;
    int m_rows = 0;
    int m_columns = 0;
    int m_pendingInsert = -1;
    int m_pendingRemove = -1;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace vorta::grid
