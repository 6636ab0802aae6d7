#pragma once

#include "platform/report/Template.h"
#include "platform/report/designer/Designer.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace vorta::report::designer {

// Builds an expression from what a template can name: the fields of its queries, the
// variables of a run, its run parameters, the built-in functions and the program's own
// functions by category. A double click inserts the entry at the cursor.
class ExpressionBuilder : public QDialog
{
    Q_OBJECT

public:
    ExpressionBuilder(const Template& t, const QList<FunctionDescription>& functions,
                      db::Database* database, const QString& expression = {},
                      QWidget* parent = nullptr);

    QString expression() const;
    void setExpression(const QString& expression);
    // Inserts an entry's text at the cursor, as a double click does.
    void insert(const QString& text);
    QTreeWidget* entries() const { return m_tree; }

    // The built-in functions as "Call/Meaning".
    static QStringList builtinFunctions();

private:
    QTreeWidgetItem* category(const QString& title);
    void addEntry(QTreeWidgetItem* parent, const QString& text, const QString& insertText,
                  const QString& meaning);
    // "Call/Meaning" as an entry.
    void addDescribed(QTreeWidgetItem* parent, const QString& description);

    QTreeWidget* m_tree;
    QLabel* m_meaning;
    QLineEdit* m_edit;
};

} // namespace vorta::report::designer
