#pragma once

#include <QDialog>
#include <QList>
#include <QPair>

class QTableWidget;

namespace vorta::report::designer {

// "Значения для просмотра": test values the designer's preview gives the program's value
// names, so that a template that reads a document key can be previewed without the document.
class PreviewValuesDialog : public QDialog
{
    Q_OBJECT

public:
    using Values = QList<QPair<QString, QString>>;

    explicit PreviewValuesDialog(const Values& values, QWidget* parent = nullptr);
    Values values() const;
    void addValue(const QString& name, const QString& value);

private:
    QTableWidget* m_table;
};

} // namespace vorta::report::designer
