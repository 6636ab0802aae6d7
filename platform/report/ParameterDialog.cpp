/*
 * Builds one editor per run parameter, checks the entries and hands them back by name. ask()
 * drives the whole path: the constructor calls makeEditor() for each parameter, accept() holds the
 * dialog open while a number cannot be read, and values() converts the editors' contents. m_fields
 * pairs each parameter with its editor, and the parameter's kind decides which widget type that
 * editor is cast to, so makeEditor() and values() have to agree on every kind.
 */
#include "platform/report/ParameterDialog.h"

#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/report/Error.h"
#include "platform/ui/Ui.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorta::report {

namespace {

// Drops group separators and blanks before parsing. Where the locale groups with a no-break space,
// "1 234.5" typed with either kind of space becomes "1234.5". An empty result means the text is
// not a number.
std::optional<db::Decimal> parseNumber(const QString& text)
{
    QString t = text.trimmed();
    t.remove(QLocale().groupSeparator());
    t.remove(QLatin1Char(' '));
    return db::Decimal::fromString(t);
}

} // namespace

ParameterDialog::ParameterDialog(const Template& t, const QHash<QString, expr::Value>& values,
                                 db::Database* database, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ParameterDialog"));
    setWindowTitle(QStringLiteral("Параметры отчета"));
    setMinimumWidth(360);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    for (const RunParameter& p : t.parameters) {
        QWidget* editor = makeEditor(p, values.value(p.name), database);
        // The parameter's name doubles as the widget's object name, so an editor can be looked up
        // by it.
        editor->setObjectName(p.name);
        form->addRow((p.caption.isEmpty() ? p.name : p.caption) + QLatin1Char(':'), editor);
        m_fields.append({p, editor});
    }
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("ОК"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    // Goes to the override, which checks the numbers before the dialog may close.
    connect(buttons, &QDialogButtonBox::accepted, this, &ParameterDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// Creates the editor for a parameter's kind and puts its starting value in. A list runs its query
// right here, so the constructor can throw before the dialog is ever shown.
QWidget* ParameterDialog::makeEditor(const RunParameter& p, const expr::Value& value,
                                     db::Database* database)
{
    switch (p.kind) {
    case RunParameter::Kind::Date: {
        auto* edit = new QDateEdit(this);
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        // A value that is not a date starts the editor at today.
        edit->setDate(value.isDate() ? value.toDateTime().date() : QDate::currentDate());
        return edit;
    }
    case RunParameter::Kind::List: {
        auto* box = new QComboBox(this);
        // Without a database or a query the choice stays empty, and values() then returns a value
        // made from an invalid QVariant.
        if (!database || p.listSql.trimmed().isEmpty())
            return box;
        try {
            db::Transaction tr(*database,
                               {QStringLiteral("read"), QStringLiteral("read_committed")});
            db::Query q(*database, tr);
            q.setTrimChar(true);
            q.setSql(p.listSql);
            q.prepare();
            // Checked between prepare() and exec(), so a statement that is not a SELECT is refused
            // before it runs.
            if (q.statementType() != db::Query::StatementType::Select)
                throw Error(QStringLiteral("Список параметра «%1» не является выборкой (SELECT)")
                                .arg(p.name));
            q.exec();
            // The first column is the value handed back and the last is the text shown: "select
            // id, name" lists names and returns ids. With a single column both are the same.
            while (q.next())
                box->addItem(q.value(q.fieldCount() - 1).toString(), q.value(0));
            // The query has just been read, so there is nothing to commit.
            tr.rollback();
        } catch (const db::Error& e) {
            // Rethrown as the report's own error type, so callers need not know about database
            // errors.
            throw Error(e.message());
        }
        // A starting value that is not in the list leaves the box on its first row.
        const int at = box->findData(value.toVariant());
        if (at >= 0)
            box->setCurrentIndex(at);
        return box;
    }
    case RunParameter::Kind::Number:
    case RunParameter::Kind::Text: {
        auto* edit = new QLineEdit(this);
        // Shown with the locale's decimal point: 1234.5 reads "1234,5" where that is a comma.
        QString text = value.toString();
        if (p.kind == RunParameter::Kind::Number)
            text.replace(QLatin1Char('.'), QLocale().decimalPoint());
        edit->setText(text);
        return edit;
    }
    }
    // The cases above return for each kind they name; this gives any other value a plain editor
    // rather than no widget.
    return new QLineEdit(this);
}

// The casts are unchecked and rely on makeEditor() having built that widget type for the kind. If
// two parameters share a name, the later one wins.
QHash<QString, expr::Value> ParameterDialog::values() const
{
    QHash<QString, expr::Value> out;
    for (const Field& f : m_fields) {
        switch (f.parameter.kind) {
        case RunParameter::Kind::Date:
            out.insert(f.parameter.name, expr::Value(static_cast<QDateEdit*>(f.editor)->date()));
            break;
        case RunParameter::Kind::List:
            out.insert(f.parameter.name,
                       expr::Value::fromVariant(static_cast<QComboBox*>(f.editor)->currentData()));
            break;
        case RunParameter::Kind::Number: {
            const QString text = static_cast<QLineEdit*>(f.editor)->text();
            QString plain = text;
            plain.replace(QLocale().decimalPoint(), QLatin1String("."));
            // A text that does not parse becomes an empty value. After OK that means the field was
            // blank, since accept() stops on other unreadable text.
            const auto n = parseNumber(plain);
            out.insert(f.parameter.name, n ? expr::Value(*n) : expr::Value());
            break;
        }
        case RunParameter::Kind::Text:
            out.insert(f.parameter.name, expr::Value(static_cast<QLineEdit*>(f.editor)->text()));
            break;
        }
    }
    return out;
}

// Stops at the first number that cannot be read, names it by its caption, puts the focus there and
// returns without closing. A blank number passes and counts as not given. The text is prepared the
// same way as in values(), so both judge an entry alike.
void ParameterDialog::accept()
{
    for (const Field& f : m_fields) {
        if (f.parameter.kind != RunParameter::Kind::Number)
            continue;
        QString text = static_cast<QLineEdit*>(f.editor)->text();
        text.replace(QLocale().decimalPoint(), QLatin1String("."));
        if (!text.trimmed().isEmpty() && !parseNumber(text)) {
            ui::warning(
                QStringLiteral("«%1»: введите число")
                    .arg(f.parameter.caption.isEmpty() ? f.parameter.name : f.parameter.caption),
                this);
            f.editor->setFocus();
            return;
        }
    }
    QDialog::accept();
}

// On OK the caller's hash is replaced as a whole, so entries that belong to no parameter of the
// template are gone. On cancel it is left untouched.
bool ParameterDialog::ask(const Template& t, QHash<QString, expr::Value>& values,
                          db::Database* database, QWidget* parent)
{
    ParameterDialog dialog(t, values, database, parent);
    if (ui::exec(dialog) != QDialog::Accepted)
        return false;
    values = dialog.values();
    return true;
}

} // namespace vorta::report
