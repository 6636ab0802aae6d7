#pragma once

#include "platform/report/Template.h"
#include "platform/report/designer/Designer.h"

#include <QDialog>

class QPlainTextEdit;

namespace vorta::report::designer {

// The text of a text object: plain words with [expression] inserts, an insert built with the
// expression builder.
class TextEditorDialog : public QDialog
{
    Q_OBJECT

public:
    TextEditorDialog(const Template& t, const QString& text,
                     const QList<FunctionDescription>& functions, db::Database* database,
                     QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    // Runs the expression builder and inserts its expression in brackets at the cursor.
    void buildExpression();

private:
    const Template& m_template;
    QList<FunctionDescription> m_functions;
    db::Database* m_database;
    QPlainTextEdit* m_edit;
};

} // namespace vorta::report::designer
