/*
 * Edits one query of a report template: its name, master query, SQL text and parameters. The
 * dialog works on its widgets alone, and query() assembles the result from them, both for the
 * check and for the caller. The check button runs inspect(), which asks the database for the
 * statement's fields and parameter names, lists the fields and adds rows for new parameters.
 * Closing with OK tests only the name and that the SQL is not empty, so a query can be accepted
 * without a database connection.
 */
#include "platform/report/designer/QueryEditorDialog.h"

#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Transaction.h"
#include "platform/report/Error.h"
#include "platform/report/ReportQuery.h"
#include "platform/report/designer/DialogButtons.h"
#include "platform/report/designer/Edits.h"
#include "platform/ui/Ui.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

namespace vorta::report::designer {

// An index of 0 or more edits that query of the template, while a negative one starts a new, empty
// query. The database may be null, in which case only the check fails, with a message.
QueryEditorDialog::QueryEditorDialog(const Template& t, int index, db::Database* database,
                                     QWidget* parent)
    : QDialog(parent), m_template(t), m_index(index), m_database(database)
{
    setObjectName(QStringLiteral("QueryEditorDialog"));
    setWindowTitle(QStringLiteral("Запрос"));
    resize(760, 560);
    const QueryDef def = index >= 0 ? t.queries[index] : QueryDef{};

    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("queryName"));
    // A new query gets the first free numbered name: with Query1 and Query2 taken it is Query3.
    // The loop has no upper limit but must end, since the template holds a finite number of
    // queries.
    m_name->setText(index >= 0 ? def.name : [&] {
        for (int n = 1;; ++n) {
            const QString name = QStringLiteral("Query%1").arg(n);
            if (!Edits::queryNameTaken(t, name))
                return name;
        }
    }());
    form->addRow(QStringLiteral("Имя:"), m_name);
    m_nameProblem = new QLabel(this);
    m_nameProblem->setStyleSheet(QStringLiteral("color: #b00000"));
    m_nameProblem->setVisible(false);
    form->addRow(m_nameProblem);
    connect(m_name, &QLineEdit::textEdited, this, &QueryEditorDialog::nameEdited);
    m_master = new QComboBox(this);
    m_master->setObjectName(QStringLiteral("queryMaster"));
    m_master->addItem(QStringLiteral("(нет)"), QString());
    // The edited query is left out of the list so that it cannot be chosen as its own master.
    for (int q = 0; q < t.queries.size(); ++q)
        if (q != index)
            m_master->addItem(t.queries[q].name, t.queries[q].name);
    // A master that is not in the list gives -1 from findData(), which the max turns into the
    // "(нет)" entry.
    m_master->setCurrentIndex(std::max(0, m_master->findData(def.master)));
    form->addRow(QStringLiteral("Главный запрос:"), m_master);
    layout->addLayout(form);

    auto* split = new QSplitter(Qt::Vertical, this);
    auto* sqlBox = new QWidget(split);
    auto* sqlLayout = new QVBoxLayout(sqlBox);
    sqlLayout->setContentsMargins(0, 0, 0, 0);
    sqlLayout->addWidget(new QLabel(QStringLiteral("Текст запроса (SELECT):"), sqlBox));
    m_sql = new QPlainTextEdit(sqlBox);
    m_sql->setObjectName(QStringLiteral("querySql"));
    m_sql->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_sql->setPlainText(def.sql);
    sqlLayout->addWidget(m_sql);
    split->addWidget(sqlBox);

    auto* lower = new QWidget(split);
    auto* lowerLayout = new QHBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    auto* paramBox = new QVBoxLayout;
    paramBox->addWidget(new QLabel(QStringLiteral("Параметры (значение - выражение):"), lower));
    m_params = new QTableWidget(0, 2, lower);
    m_params->setObjectName(QStringLiteral("queryParams"));
    m_params->setHorizontalHeaderLabels({QStringLiteral("Параметр"), QStringLiteral("Значение")});
    m_params->horizontalHeader()->setStretchLastSection(true);
    m_params->verticalHeader()->hide();
    for (const QueryParam& p : def.params) {
        const int row = m_params->rowCount();
        m_params->insertRow(row);
        m_params->setItem(row, 0, new QTableWidgetItem(p.name));
        m_params->setItem(row, 1, new QTableWidgetItem(p.expression));
    }
    paramBox->addWidget(m_params);
    auto* paramButtons = new QHBoxLayout;
    auto* addParam = new QPushButton(QStringLiteral("Добавить"), lower);
    auto* removeParam = new QPushButton(QStringLiteral("Удалить"), lower);
    paramButtons->addWidget(addParam);
    paramButtons->addWidget(removeParam);
    paramButtons->addStretch();
    paramBox->addLayout(paramButtons);
    // Both cells get an item at once, since editItem() needs an existing item to open for typing.
    connect(addParam, &QPushButton::clicked, this, [this] {
        const int row = m_params->rowCount();
        m_params->insertRow(row);
        m_params->setItem(row, 0, new QTableWidgetItem);
        m_params->setItem(row, 1, new QTableWidgetItem);
        m_params->editItem(m_params->item(row, 0));
    });
    connect(removeParam, &QPushButton::clicked, this, [this] {
        if (m_params->currentRow() >= 0)
            m_params->removeRow(m_params->currentRow());
    });
    lowerLayout->addLayout(paramBox, 3);
    auto* fieldBox = new QVBoxLayout;
    fieldBox->addWidget(new QLabel(QStringLiteral("Поля:"), lower));
    m_fields = new QListWidget(lower);
    m_fields->setObjectName(QStringLiteral("queryFields"));
    fieldBox->addWidget(m_fields);
    lowerLayout->addLayout(fieldBox, 2);
    split->addWidget(lower);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    layout->addWidget(split);

    // This extra button is placed by addDialogButtons(), which returns it so that it can be
    // connected here. It runs the check without closing the dialog.
    const ui::ButtonDef command{QStringLiteral("Проверить"), QStringLiteral("queryCheck")};
    connect(addDialogButtons(*this, *layout, &command), &QPushButton::clicked, this,
            [this] { check(); });
}

// Reads the widgets as they are, without validating them, so the result can have an empty name or
// SQL text. Rows without a parameter name are skipped, but a named parameter with no expression is
// kept with an empty one.
QueryDef QueryEditorDialog::query() const
{
    QueryDef def;
    def.name = m_name->text().trimmed();
    def.sql = m_sql->toPlainText().trimmed();
    def.master = m_master->currentData().toString();
    for (int row = 0; row < m_params->rowCount(); ++row) {
        const QString name =
            m_params->item(row, 0) ? m_params->item(row, 0)->text().trimmed() : QString();
        if (name.isEmpty())
            continue;
        def.params.append(
            {name, m_params->item(row, 1) ? m_params->item(row, 1)->text().trimmed() : QString()});
    }
    return def;
}

// For callers that need only the field names; the null pointer tells inspect() not to collect
// parameters.
QStringList QueryEditorDialog::fields(db::Database* database, const QueryDef& def)
{
    return inspect(database, def, nullptr);
}

// Returns the field names and, if params is not null, fills it with the parameter names. Failure
// is reported by exception: a missing connection or a transaction that will not start gives the
// report Error, while a db::Error raised by the query itself passes through unchanged, so callers
// have to expect both types.
QStringList QueryEditorDialog::inspect(db::Database* database, const QueryDef& def,
                                       QStringList* params)
{
    if (!database || !database->isOpen())
        throw Error(QStringLiteral("Нет соединения с базой данных"));
    // Nothing can be written through a read-only transaction, whatever the statement says.
    db::Transaction transaction(*database, {QStringLiteral("read"), QStringLiteral("concurrency"),
                                            QStringLiteral("nowait")});
    try {
        transaction.start();
    } catch (const db::Error& e) {
        // Converted to the report error type, keeping the database's message.
        throw Error(e.message());
    }
    QStringList names;
    {
        // The inner block destroys the query before the transaction it uses is rolled back. The
        // names are copied out first because they are needed after the query has gone.
        ReportQuery query(def, *database, transaction);
        names = query.fieldNames();
        if (params)
            *params = query.paramNames();
    }
    transaction.rollback();
    return names;
}

// Returns true only if the database accepted the statement. Errors are shown to the user here and
// do not leave the function as report or database exceptions.
bool QueryEditorDialog::check()
{
    // Cleared before anything can fail, so an unsuccessful check does not leave the fields of an
    // earlier statement on screen.
    m_fields->clear();
    const QueryDef def = query();
    if (def.sql.isEmpty()) {
        ui::warning(QStringLiteral("Текст запроса пуст"), this);
        return false;
    }
    try {
        QStringList params;
        m_fields->addItems(inspect(m_database, def, &params));
        // The parameters the statement names get rows of their own, to be given expressions.
        addParams(params);
        return true;
    } catch (const Error& e) {
        ui::error(e.message(), this);
    } catch (const db::Error& e) {
        ui::error(e.message(), this);
    }
    return false;
}

// Adds only what is missing and never removes or alters a row, so expressions already entered
// survive repeated checks. Case is ignored: with a row "idkey" and the names IDKEY and DATE, only
// DATE is added. A name repeated in the list is added once, because the search also covers rows
// appended in this call.
void QueryEditorDialog::addParams(const QStringList& names)
{
    for (const QString& name : names) {
        bool known = false;
        for (int row = 0; row < m_params->rowCount(); ++row)
            if (m_params->item(row, 0) &&
                m_params->item(row, 0)->text().compare(name, Qt::CaseInsensitive) == 0)
                known = true;
        if (known)
            continue;
        const int row = m_params->rowCount();
        m_params->insertRow(row);
        m_params->setItem(row, 0, new QTableWidgetItem(name));
        m_params->setItem(row, 1, new QTableWidgetItem);
    }
}

// Updates the message and m_nameOk together, so accept() can rely on the flag. m_index is passed
// along so that an existing query can keep its own name.
void QueryEditorDialog::nameEdited(const QString& name)
{
    const QString trimmed = name.trimmed();
    QString problem;
    if (trimmed.isEmpty())
        problem = QStringLiteral("Имя не может быть пустым");
    else if (Edits::queryNameTaken(m_template, trimmed, m_index))
        problem = QStringLiteral("Запрос с таким именем уже есть");
    m_nameProblem->setText(problem);
    m_nameProblem->setVisible(!problem.isEmpty());
    m_nameOk = problem.isEmpty();
}

void QueryEditorDialog::accept()
{
    // The name is tested again because textEdited comes only from typing; a name left as the
    // constructor set it has not been checked yet.
    nameEdited(m_name->text());
    if (!m_nameOk) {
        m_name->setFocus();
        // Returning without calling the base class keeps the dialog open, here with the cursor in
        // the field to be corrected.
        return;
    }
    if (m_sql->toPlainText().trimmed().isEmpty()) {
        ui::warning(QStringLiteral("Текст запроса пуст"), this);
        return;
    }
    QDialog::accept();
}

} // namespace vorta::report::designer
