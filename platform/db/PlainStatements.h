#pragma once

#include <QString>
#include <QStringList>

namespace vorta::db {

// The modifying and refresh statements of a data set over one table, by key: an insert of the
// keys and columns, an update of the columns where the keys have their old values, a delete by
// the old keys and a select of the row by its keys. Parameters carry the column names (?NAME,
// ?OLD_NAME), as DataSet binds them.
struct PlainStatements
{
    QString insertSql;
    QString updateSql;
    QString deleteSql;
    QString refreshSql;
};

// Builds the statements; names are spliced into the text, so each must be a plain identifier
// (std::invalid_argument otherwise), and there must be a key.
PlainStatements plainStatements(const QString& table, const QStringList& keys,
                                const QStringList& columns);

} // namespace vorta::db
