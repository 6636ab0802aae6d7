/*
 * Fills a two-column tree with the names and calls an expression may use, and holds the expression
 * itself in a one-line editor below it. The constructor does nearly all the work: it reads the
 * template, the query fields and the function lists once, so later changes to them do not reach an
 * open dialog. Insertable entries carry their insert text and meaning as item data, which the two
 * tree connections read back: the current item drives the meaning label, and a double click goes
 * through insert into the editor, whose text expression returns.
 */
#include "platform/report/designer/ExpressionBuilder.h"

#include "platform/report/Error.h"
#include "platform/report/designer/DialogButtons.h"
#include "platform/report/designer/QueryEditorDialog.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vorta::report::designer {

namespace {

// Text put into the expression. Category headings and query nodes have none, so a double click on
// them inserts nothing.
constexpr int kInsertRole = Qt::UserRole;
// Text for the label under the tree, kept apart from column 1 so that a failed query can carry its
// error message without showing it in the tree.
constexpr int kMeaningRole = Qt::UserRole + 1;

} // namespace

ExpressionBuilder::ExpressionBuilder(const Template& t, const QList<FunctionDescription>& functions,
                                     db::Database* database, const QString& expression,
                                     QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ExpressionBuilder"));
    setWindowTitle(QStringLiteral("Построитель выражений"));
    resize(760, 560);
    auto* layout = new QVBoxLayout(this);
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("expressionEntries"));
    m_tree->setColumnCount(2);
    m_tree->setHeaderLabels({QStringLiteral("Элемент"), QStringLiteral("Описание")});
    m_tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    layout->addWidget(m_tree, 1);
    m_meaning = new QLabel(this);
    m_meaning->setWordWrap(true);
    m_meaning->setMinimumHeight(m_meaning->fontMetrics().height() * 2);
    layout->addWidget(m_meaning);
    layout->addWidget(new QLabel(QStringLiteral("Выражение:"), this));
    m_edit = new QLineEdit(expression, this);
    m_edit->setObjectName(QStringLiteral("expressionEdit"));
    layout->addWidget(m_edit);

    QTreeWidgetItem* fields = category(QStringLiteral("Поля запросов"));
    for (const QueryDef& q : t.queries) {
        auto* query = new QTreeWidgetItem(fields, {q.name});
        // Caught inside the loop: a query whose fields cannot be read loses only its own entries,
        // and the queries after it are still listed.
        try {
            // The tree shows the bare field but inserts it with its query: NAME of query Orders
            // goes in as Orders.NAME. Both names go to one arg call, so a percent sign in either
            // is not taken for a placeholder.
            for (const QString& field : QueryEditorDialog::fields(database, q))
                addEntry(query, field, q.name + QLatin1Char('.') + field,
                         QStringLiteral("Поле %1 запроса %2").arg(field, q.name));
        } catch (const Error& e) {
            // Has a meaning but no insert text: selecting it explains the failure, and nothing can
            // be inserted from it.
            auto* problem = new QTreeWidgetItem(query, {QStringLiteral("(поля не прочитаны)")});
            problem->setData(0, kMeaningRole, e.message());
        }
    }
    QTreeWidgetItem* variables = category(QStringLiteral("Переменные"));
    addEntry(variables, QStringLiteral("PAGE#"), QStringLiteral("PAGE#"),
             QStringLiteral("Номер страницы"));
    addEntry(variables, QStringLiteral("TOTALPAGES#"), QStringLiteral("TOTALPAGES#"),
             QStringLiteral("Число страниц отчета"));
    addEntry(variables, QStringLiteral("LINE#"), QStringLiteral("LINE#"),
             QStringLiteral("Номер строки данных"));
    QTreeWidgetItem* parameters = category(QStringLiteral("Параметры"));
    for (const RunParameter& p : t.parameters)
        addEntry(parameters, p.name, p.name,
                 p.caption.isEmpty() ? QStringLiteral("Параметр отчета") : p.caption);
    QTreeWidgetItem* builtins = category(QStringLiteral("Функции"));
    for (const QString& f : builtinFunctions())
        addDescribed(builtins, f);
    // Functions are grouped by exact heading text, the headings above included. A heading not yet
    // in the tree is created by its first function and found again by the next.
    for (const FunctionDescription& f : functions) {
        QTreeWidgetItem* own = nullptr;
        for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
            if (m_tree->topLevelItem(i)->text(0) == f.category)
                own = m_tree->topLevelItem(i);
        addDescribed(own ? own : category(f.category), f.description);
    }
    // Depth 1 opens the headings and the query nodes under them, which makes the fields visible at
    // once.
    m_tree->expandToDepth(1);

    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        m_meaning->setText(item ? item->data(0, kMeaningRole).toString() : QString());
    });
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        const QString text = item->data(0, kInsertRole).toString();
        if (!text.isEmpty())
            insert(text);
    });

    addDialogButtons(*this, *layout);
    m_edit->setFocus();
}

// addDescribed splits each string at its first slash, so a call must not contain one, while a
// meaning may. The placeholders in angle brackets are inserted as they stand, for the user to
// replace.
QStringList ExpressionBuilder::builtinFunctions()
{
    return {
        QStringLiteral("FormatFloat(<Формат>, <Число>)/Число по формату, например '#,##0.00'"),
        QStringLiteral("FormatDateTime(<Формат>, <Дата>)/Дата по формату, например 'dd.mm.yyyy'"),
        QStringLiteral("Copy(<Строка>, <С позиции>, <Длина>)/Часть строки"),
        QStringLiteral("Length(<Строка>)/Длина строки"),
        QStringLiteral("Trim(<Строка>)/Строка без пробелов по краям"),
        QStringLiteral("UpperCase(<Строка>)/Строка прописными буквами"),
        QStringLiteral("LowerCase(<Строка>)/Строка строчными буквами"),
        QStringLiteral("Pos(<Подстрока>, <Строка>)/Позиция подстроки в строке, 0 - нет"),
        QStringLiteral("Round(<Число>, <Знаков>)/Число, округленное до знаков после запятой"),
        QStringLiteral("Abs(<Число>)/Число без знака"),
        QStringLiteral("IIF(<Условие>, <Если да>, <Если нет>)/Значение по условию"),
        QStringLiteral("Date/Текущая дата"),
        QStringLiteral("Now/Текущие дата и время"),
        QStringLiteral("SUM(<Выражение>)/Сумма по строкам данных"),
        QStringLiteral("COUNT(<Выражение>)/Число строк данных"),
        QStringLiteral("MIN(<Выражение>)/Наименьшее по строкам данных"),
        QStringLiteral("MAX(<Выражение>)/Наибольшее по строкам данных"),
        QStringLiteral("AVG(<Выражение>)/Среднее по строкам данных"),
    };
}

// Does not look for an existing heading; a caller that may repeat a title has to search first. The
// tree owns the item.
QTreeWidgetItem* ExpressionBuilder::category(const QString& title)
{
    auto* item = new QTreeWidgetItem(m_tree, {title});
    QFont font = item->font(0);
    font.setBold(true);
    item->setFont(0, font);
    return item;
}

void ExpressionBuilder::addEntry(QTreeWidgetItem* parent, const QString& text,
                                 const QString& insertText, const QString& meaning)
{
    auto* item = new QTreeWidgetItem(parent, {text, meaning});
    item->setData(0, kInsertRole, insertText);
    item->setData(0, kMeaningRole, meaning);
}

// "Abs(<Число>)/Число без знака" gives the call "Abs(<Число>)" and the meaning "Число без знака".
// Without a slash the whole string is the call and the meaning is empty.
void ExpressionBuilder::addDescribed(QTreeWidgetItem* parent, const QString& description)
{
    const qsizetype slash = description.indexOf(QLatin1Char('/'));
    const QString call = slash < 0 ? description : description.left(slash);
    const QString meaning = slash < 0 ? QString() : description.mid(slash + 1);
    addEntry(parent, call, call, meaning);
}

QString ExpressionBuilder::expression() const
{
    return m_edit->text();
}

void ExpressionBuilder::setExpression(const QString& expression)
{
    m_edit->setText(expression);
}

void ExpressionBuilder::insert(const QString& text)
{
    // QLineEdit replaces selected text, so a placeholder selected beforehand is overwritten by the
    // entry.
    m_edit->insert(text);
    m_edit->setFocus();
}

} // namespace vorta::report::designer
