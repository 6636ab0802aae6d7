#pragma once

#include "platform/expr/Value.h"
#include "platform/report/Template.h"

#include <QDialog>
#include <QHash>
#include <QList>

namespace vorta::db {
class Database;
}

namespace vorta::report {

// Asks for a report's run parameters before it runs: a date, a number, a text or a choice from
// a query's list, each under its caption and starting from its default.
class ParameterDialog : public QDialog
{
    Q_OBJECT

public:
    // Lists are read from the database (a read-only transaction); throws report::Error when
    // one cannot be.
    ParameterDialog(const Template& t, const QHash<QString, expr::Value>& values,
                    db::Database* database, QWidget* parent = nullptr);

    // The values as entered, by parameter name.
    QHash<QString, expr::Value> values() const;

    // Runs the dialog through vorta::ui::exec; false when cancelled.
    static bool ask(const Template& t, QHash<QString, expr::Value>& values, db::Database* database,
                    QWidget* parent = nullptr);

    void accept() override;

private:
    struct Field
    {
        RunParameter parameter;
        QWidget* editor = nullptr;
    };
    QWidget* makeEditor(const RunParameter& p, const expr::Value& value, db::Database* database);

    QList<Field> m_fields;
};

} // namespace vorta::report
