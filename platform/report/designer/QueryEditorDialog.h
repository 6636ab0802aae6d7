#pragma once

#include "platform/report/Template.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QTableWidget;

namespace vorta::db {
class Database;
}

namespace vorta::report::designer {

// One query of a template: its name, SQL, parameters given as expressions and its master.
// "Проверить" prepares the statement in a read-only transaction and lists its fields; a
// statement that is not a select is refused, a syntax error shows the server's message.
class QueryEditorDialog : public QDialog
{
    Q_OBJECT

public:
    // index: the query's place in t.queries, -1 for a new one.
    QueryEditorDialog(const Template& t, int index, db::Database* database,
                      QWidget* parent = nullptr);

    QueryDef query() const;
    // Prepares the statement (read-only, nothing runs) and returns its field names. Throws
    // report::Error with the server's message or the refusal of a statement that is no select.
    static QStringList fields(db::Database* database, const QueryDef& def);

    // Checks the statement and shows its fields, or the reason it was refused; true when it
    // can be prepared.
    bool check();
    void accept() override;

private:
    static QStringList inspect(db::Database* database, const QueryDef& def, QStringList* params);
    void nameEdited(const QString& name);
    // Adds rows for parameters the statement names that the table does not have yet.
    void addParams(const QStringList& names);

    const Template& m_template;
    int m_index;
    db::Database* m_database;
    QLineEdit* m_name;
    QLabel* m_nameProblem;
    bool m_nameOk = true;
    QPlainTextEdit* m_sql;
    QComboBox* m_master;
    QTableWidget* m_params;
    QListWidget* m_fields;
};

} // namespace vorta::report::designer
