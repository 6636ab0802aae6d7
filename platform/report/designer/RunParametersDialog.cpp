/*
 * Lets the user edit a report's parameters in a table with one row per parameter. The table is the
 * only store: the constructor fills it from the given list, and parameters() rebuilds the list
 * from the cells whenever it is called. Adding a parameter and accepting the dialog both go
 * through that rebuilt list, so they see the names as currently typed. Rows without a name count
 * as absent throughout.
 */
#include "platform/report/designer/RunParametersDialog.h"

#include "platform/report/designer/DialogButtons.h"
#include "platform/ui/Ui.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QVBoxLayout>

namespace vorta::report::designer {

namespace {

// The order must match the numeric values of RunParameter::Kind, because the index in the combo
// box is cast to and from that enum.
const QStringList& kindCaptions()
{
    static const QStringList captions = {QStringLiteral("Дата"), QStringLiteral("Число"),
                                         QStringLiteral("Текст"), QStringLiteral("Список")};
    return captions;
}

QString cell(const QTableWidget* table, int row, int column)
{
    // A cell that holds no item yields a null pointer and reads as an empty string.
    const QTableWidgetItem* item = table->item(row, column);
    return item ? item->text().trimmed() : QString();
}

} // namespace

RunParametersDialog::RunParametersDialog(const QList<RunParameter>& parameters, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("RunParametersDialog"));
    setWindowTitle(QStringLiteral("Параметры отчета"));
    resize(820, 400);
    auto* layout = new QVBoxLayout(this);
    m_table = new QTableWidget(0, 5, this);
    m_table->setObjectName(QStringLiteral("parameters"));
    m_table->setHorizontalHeaderLabels({QStringLiteral("Имя"), QStringLiteral("Тип"),
                                        QStringLiteral("Заголовок"), QStringLiteral("По умолчанию"),
                                        QStringLiteral("Запрос списка")});
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->hide();
    for (const RunParameter& p : parameters)
        addRow(p);
    layout->addWidget(m_table);
    auto* row = new QHBoxLayout;
    auto* add = new QPushButton(QStringLiteral("Добавить"), this);
    auto* remove = new QPushButton(QStringLiteral("Удалить"), this);
    row->addWidget(add);
    row->addWidget(remove);
    row->addStretch();
    layout->addLayout(row);
    connect(add, &QPushButton::clicked, this, &RunParametersDialog::addParameter);
    connect(remove, &QPushButton::clicked, this, [this] {
        // currentRow() is -1 when no row is current, and then nothing is removed.
        if (m_table->currentRow() >= 0)
            m_table->removeRow(m_table->currentRow());
    });
    addDialogButtons(*this, *layout);
}

void RunParametersDialog::addRow(const RunParameter& p)
{
    const int row = m_table->rowCount();
    m_table->insertRow(row);
    m_table->setItem(row, 0, new QTableWidgetItem(p.name));
    auto* kind = new QComboBox(m_table);
    kind->addItems(kindCaptions());
    // parameters() casts this index back to the kind, so the two conversions have to stay in step.
    kind->setCurrentIndex(int(p.kind));
    m_table->setCellWidget(row, 1, kind);
    m_table->setItem(row, 2, new QTableWidgetItem(p.caption));
    m_table->setItem(row, 3, new QTableWidgetItem(p.defaultValue));
    m_table->setItem(row, 4, new QTableWidgetItem(p.listSql));
}

void RunParametersDialog::addParameter()
{
    // Names are compared in upper case, so a typed "param1" also blocks "Param1".
    QSet<QString> names;
    for (const RunParameter& p : parameters())
        names.insert(p.name.toUpper());
    // Takes the lowest free number: with Param1 and Param3 in the table the new row becomes
    // Param2.
    int n = 1;
    while (names.contains(QStringLiteral("PARAM%1").arg(n)))
        ++n;
    RunParameter p;
    p.name = QStringLiteral("Param%1").arg(n);
    p.caption = QStringLiteral("Параметр %1").arg(n);
    p.defaultValue = QStringLiteral("''");
    addRow(p);
    m_table->setCurrentCell(m_table->rowCount() - 1, 0);
}

QList<RunParameter> RunParametersDialog::parameters() const
{
    QList<RunParameter> list;
    for (int row = 0; row < m_table->rowCount(); ++row) {
        RunParameter p;
        p.name = cell(m_table, row, 0);
        // A row whose name is blank after trimming is left out, so clearing a name drops the
        // parameter from the result.
        if (p.name.isEmpty())
            continue;
        // A combo box without a selection reports -1, which is raised to 0, the first kind.
        p.kind = RunParameter::Kind(
            std::max(0, static_cast<QComboBox*>(m_table->cellWidget(row, 1))->currentIndex()));
        p.caption = cell(m_table, row, 2);
        p.defaultValue = cell(m_table, row, 3);
        p.listSql = cell(m_table, row, 4);
        list.append(p);
    }
    return list;
}

void RunParametersDialog::accept()
{
    // A name repeated in another letter case counts as a duplicate; the warning then leaves the
    // dialog open with the rows untouched.
    QSet<QString> names;
    for (const RunParameter& p : parameters()) {
        if (names.contains(p.name.toUpper())) {
            ui::warning(QStringLiteral("Параметр «%1» указан дважды").arg(p.name), this);
            return;
        }
        names.insert(p.name.toUpper());
    }
    QDialog::accept();
}

} // namespace vorta::report::designer
