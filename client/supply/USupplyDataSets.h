#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

class QObject;
class TFAppDM;

namespace vorta::db {
class AbstractDataSet;
class DataSet;
} // namespace vorta::db
namespace vorta::grid {
class GridColumn;
}

// What the supply order list and the supply order window share: the lines of an order with
// their formats, the columns that show them and the colour of a line by its delivery.
namespace SupplyDataSets {

// A server data set on the shared read and write transactions, trimming its char fields.
vorta::db::DataSet* NewDataSet(TFAppDM* AppDM, QObject* Owner, const QString& Name,
                               const QString& Select);
// Plain insert, update, delete (and refresh) statements by the key of the table.
void SetPlainStatements(vorta::db::DataSet* DataSet, const QString& Table,
                        const QStringList& Columns, bool Refresh);
void Label(vorta::db::AbstractDataSet& DataSet, const QString& Field, const QString& Text);
// Display (and edit) format of the listed fields that exist.
void Format(vorta::db::AbstractDataSet& DataSet, const QStringList& Fields, const QString& Text,
            const QString& EditText = {});

// The lines of the current order of Master, with the item's codes and names and both amounts.
vorta::db::DataSet* NewOrderContentRequest(TFAppDM* AppDM, QObject* Owner,
                                           vorta::db::DataSet* Master);
extern const QString kOrderContentRequestSql;
// The columns of a line that are written.
QStringList LineColumnsWritten();

// The line grid's columns. Editable: the order window's (prices, quantities, percentages and
// texts editable, its own titles); otherwise the list's read-only preview.
QList<vorta::grid::GridColumn> LineColumns(bool Editable);

// The font colour of a line by what was received of it: black with nothing received, blue
// when received in full, red when in part, purple when more than ordered.
QColor LineColor(const vorta::db::AbstractDataSet& Lines, int Row);
QColor LineColor(double Quantity, double QuantityDepot);

} // namespace SupplyDataSets
