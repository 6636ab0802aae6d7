/*
 * Lets the user edit a list of name and value pairs in a two-column table. The constructor fills
 * the table from the pairs it is given, and the add and remove buttons change rows in place.
 * Nothing is written back while the dialog is open. The table is the only state, and values()
 * rebuilds the list from it when asked, dropping incomplete rows.
 */
#include "platform/report/designer/PreviewValuesDialog.h"

#include "platform/report/designer/DialogButtons.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace vorta::report::designer {

PreviewValuesDialog::PreviewValuesDialog(const Values& values, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PreviewValuesDialog"));
    setWindowTitle(QStringLiteral("Значения для просмотра"));
    resize(480, 360);
    auto* layout = new QVBoxLayout(this);
    auto* hint = new QLabel(QStringLiteral("Значения, которые получают функции программы при "
                                           "просмотре в дизайнере (например IDKEY)."),
                            this);
    hint->setWordWrap(true);
    layout->addWidget(hint);
    m_table = new QTableWidget(0, 2, this);
    m_table->setObjectName(QStringLiteral("values"));
    m_table->setHorizontalHeaderLabels({QStringLiteral("Имя"), QStringLiteral("Значение")});
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->hide();
    for (const auto& [name, value] : values)
        addValue(name, value);
    layout->addWidget(m_table);
    auto* row = new QHBoxLayout;
    auto* add = new QPushButton(QStringLiteral("Добавить"), this);
    auto* remove = new QPushButton(QStringLiteral("Удалить"), this);
    row->addWidget(add);
    row->addWidget(remove);
    row->addStretch();
    layout->addLayout(row);
    // The new row is always the last one, so its name cell is opened for typing at once.
    connect(add, &QPushButton::clicked, this, [this] {
        addValue(QString(), QString());
        m_table->editItem(m_table->item(m_table->rowCount() - 1, 0));
    });
    connect(remove, &QPushButton::clicked, this, [this] {
        // currentRow() is -1 when no cell is current, and then nothing is removed.
        if (m_table->currentRow() >= 0)
            m_table->removeRow(m_table->currentRow());
    });
    addDialogButtons(*this, *layout);
}

void PreviewValuesDialog::addValue(const QString& name, const QString& value)
{
    // The row count taken before the insertion is the index of the new last row.
    const int row = m_table->rowCount();
    m_table->insertRow(row);
    m_table->setItem(row, 0, new QTableWidgetItem(name));
    m_table->setItem(row, 1, new QTableWidgetItem(value));
}

// Names are trimmed and put in upper case, while values keep their spaces: " idkey " with "5 "
// comes back as IDKEY with "5 ". Rows keep their order, and repeated names are all returned.
PreviewValuesDialog::Values PreviewValuesDialog::values() const
{
    Values list;
    for (int row = 0; row < m_table->rowCount(); ++row) {
        // item() returns null for a cell that was never set, which counts as empty text here.
        const QString name =
            m_table->item(row, 0) ? m_table->item(row, 0)->text().trimmed() : QString();
        const QString value = m_table->item(row, 1) ? m_table->item(row, 1)->text() : QString();
        // A name without a value leaves the program's own answer.
        if (!name.isEmpty() && !value.isEmpty())
            list.append({name.toUpper(), value});
    }
    return list;
}

} // namespace vorta::report::designer
