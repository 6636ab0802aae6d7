/*
 * Edits the text of a report object in a plain text field and can insert expressions made in a
 * separate builder dialog. The template, function list and database are kept only to be passed to
 * that builder. The caller reads the result through text() after the dialog closes.
 */
#include "platform/report/designer/TextEditorDialog.h"

#include "platform/report/designer/DialogButtons.h"
#include "platform/report/designer/ExpressionBuilder.h"
#include "platform/ui/Ui.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorta::report::designer {

// The template is held by reference, so it must outlive the dialog; the function list is kept as a
// member of its own.
TextEditorDialog::TextEditorDialog(const Template& t, const QString& text,
                                   const QList<FunctionDescription>& functions,
                                   db::Database* database, QWidget* parent)
    : QDialog(parent), m_template(t), m_functions(functions), m_database(database)
{
    setObjectName(QStringLiteral("TextEditorDialog"));
    setWindowTitle(QStringLiteral("Текст объекта"));
    resize(560, 360);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        new QLabel(QStringLiteral("Текст; выражения в квадратных скобках: [Query1.NAME]"), this));
    m_edit = new QPlainTextEdit(text, this);
    m_edit->setObjectName(QStringLiteral("textEdit"));
    layout->addWidget(m_edit);
    const ui::ButtonDef command{QStringLiteral("Выражение..."), QStringLiteral("buildExpression")};
    // addDialogButtons() returns the button made for the extra command, which is connected here.
    connect(addDialogButtons(*this, *layout, &command), &QPushButton::clicked, this,
            &TextEditorDialog::buildExpression);
    m_edit->setFocus();
}

QString TextEditorDialog::text() const
{
    return m_edit->toPlainText();
}

void TextEditorDialog::setText(const QString& text)
{
    m_edit->setPlainText(text);
}

void TextEditorDialog::buildExpression()
{
    ExpressionBuilder builder(m_template, m_functions, m_database, {}, this);
    // A cancelled builder or a blank expression leaves the text and the cursor as they were.
    if (ui::exec(builder) != QDialog::Accepted || builder.expression().trimmed().isEmpty())
        return;
    // insertPlainText() replaces a selection if there is one; a result of " Query1.NAME " goes in
    // as "[Query1.NAME]".
    m_edit->insertPlainText(QLatin1Char('[') + builder.expression().trimmed() + QLatin1Char(']'));
    m_edit->setFocus();
}

} // namespace vorta::report::designer
