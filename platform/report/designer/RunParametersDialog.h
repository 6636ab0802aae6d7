#pragma once

#include "platform/report/Template.h"

#include <QDialog>

class QTableWidget;

namespace vorta::report::designer {

// The values a report asks for before it runs: name, kind, caption, default expression and,
// for a list, the select giving its choices.
class RunParametersDialog : public QDialog
{
    Q_OBJECT

public:
    explicit RunParametersDialog(const QList<RunParameter>& parameters, QWidget* parent = nullptr);

    QList<RunParameter> parameters() const;
    void addParameter();
    void accept() override;

private:
    void addRow(const RunParameter& p);

    QTableWidget* m_table;
};

} // namespace vorta::report::designer
