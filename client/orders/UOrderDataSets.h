#pragma once

#include <QString>
#include <QStringList>

class QObject;
class TFAppDM;

namespace vorta::db {
class AbstractDataSet;
class DataSet;
} // namespace vorta::db

// The data sets the order windows share: customer groups and customers of the tree, the lines
// of an order, and the small helpers that give them labels and display formats.
namespace OrderDataSets {

// A server data set on the shared read and write transactions, trimming its char fields.
vorta::db::DataSet* NewDataSet(TFAppDM* AppDM, QObject* Owner, const QString& Name,
                               const QString& Select);
// Plain insert, update, delete (and refresh) statements by the key of the table.
void SetPlainStatements(vorta::db::DataSet* DataSet, const QString& Table,
                        const QStringList& Columns, bool Refresh);
void Label(vorta::db::AbstractDataSet& DataSet, const QString& Field, const QString& Text);
// Display format of the listed fields that exist.
void Format(vorta::db::AbstractDataSet& DataSet, const QStringList& Fields, const QString& Text);
// Customer groups with their generator and labels.
vorta::db::DataSet* NewCustomerL1(TFAppDM* AppDM, QObject* Owner);
// Customers of the current group of Master.
vorta::db::DataSet* NewCustomer(TFAppDM* AppDM, QObject* Owner, vorta::db::DataSet* Master);
// The lines of the current order of Master, with the stock of each line's item and colour.
vorta::db::DataSet* NewOrderContent(TFAppDM* AppDM, QObject* Owner, vorta::db::DataSet* Master);

// The grid width of a lines column: names wide, codes and numbers narrow.
int LineColumnWidth(const QString& Field);

// The select of an order's lines.
extern const QString kOrderContentSql;
// "Красный", "Синий" for the colour marks 0 and 1.
QStringList ColorNames();

} // namespace OrderDataSets
