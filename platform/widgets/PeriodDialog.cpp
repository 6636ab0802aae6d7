/*
 * Lets the user edit two dates or fill both from the month, quarter or year of the start date.
 * Every change of either date runs updateState, which shows the warning and disables OK while the
 * start is later than the end. accept repeats the same test before closing. Callers set the
 * period, run the dialog and read start and end back.
 */
#include "platform/widgets/PeriodDialog.h"

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorta::widgets {

namespace {

QDateEdit* makeDateEdit(QWidget* parent, const QString& name)
{
    auto* edit = new QDateEdit(parent);
    edit->setObjectName(name);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    // The bounds are whole years, so the month, quarter or year around a date within them stays
    // within them too.
    edit->setMinimumDate(QDate(1900, 1, 1));
    edit->setMaximumDate(QDate(2999, 12, 31));
    return edit;
}

} // namespace

PeriodDialog::PeriodDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PeriodDialog"));
    setWindowTitle(QStringLiteral("Период"));
    m_start = makeDateEdit(this, QStringLiteral("DateStart"));
    m_end = makeDateEdit(this, QStringLiteral("DateEnd"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&С:"), m_start);
    form->addRow(QStringLiteral("&По:"), m_end);

    auto* quick = new QHBoxLayout;
    const auto addQuick = [&](const QString& caption, const QString& name,
                              QPair<QDate, QDate> (*range)(const QDate&)) {
        auto* button = new QPushButton(caption, this);
        button->setObjectName(name);
        // Push buttons in a dialog are auto-default, so without this Enter could press a quick
        // button instead of OK.
        button->setAutoDefault(false);
        // Captures are by value because the click comes after the constructor's locals are gone.
        // Only the start date counts; the end is overwritten.
        connect(button, &QPushButton::clicked, this, [this, range] {
            const auto period = range(m_start->date());
            setPeriod(period.first, period.second);
        });
        quick->addWidget(button);
    };
    addQuick(QStringLiteral("&Месяц"), QStringLiteral("MonthButton"), &PeriodDialog::monthOf);
    addQuick(QStringLiteral("&Квартал"), QStringLiteral("QuarterButton"), &PeriodDialog::quarterOf);
    addQuick(QStringLiteral("&Год"), QStringLiteral("YearButton"), &PeriodDialog::yearOf);

    m_warning = new QLabel(QStringLiteral("Начало периода позже его конца."), this);
    m_warning->setObjectName(QStringLiteral("PeriodWarning"));
    m_warning->setStyleSheet(QStringLiteral("color: #b00000;"));

    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    m_buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    connect(m_buttons, &QDialogButtonBox::accepted, this, &PeriodDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &PeriodDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(quick);
    layout->addWidget(m_warning);
    layout->addWidget(m_buttons);

    // Connected only once the warning and the buttons exist, since updateState uses both.
    connect(m_start, &QDateEdit::dateChanged, this, &PeriodDialog::updateState);
    connect(m_end, &QDateEdit::dateChanged, this, &PeriodDialog::updateState);
    const QDate today = QDate::currentDate();
    setPeriod(today, today);
}

// An invalid date leaves its field as it was. Setting the start may briefly give a reversed
// period, as the old end is still there. The closing updateState settles the state, and is also
// needed when neither date changes and so no dateChanged comes.
void PeriodDialog::setPeriod(const QDate& start, const QDate& end)
{
    if (start.isValid())
        m_start->setDate(start);
    if (end.isValid())
        m_end->setDate(end);
    updateState();
}

QDate PeriodDialog::start() const
{
    return m_start->date();
}

QDate PeriodDialog::end() const
{
    return m_end->date();
}

QPair<QDate, QDate> PeriodDialog::monthOf(const QDate& date)
{
    const QDate first(date.year(), date.month(), 1);
    // Stepping to the next month and back a day handles month lengths and leap years: February
    // 2024 goes to 1 March, then to 29 February.
    return {first, first.addMonths(1).addDays(-1)};
}

QPair<QDate, QDate> PeriodDialog::quarterOf(const QDate& date)
{
    // Integer division finds the quarter's first month: for August (8 - 1) / 3 * 3 + 1 = 7, so the
    // quarter runs from 1 July to 30 September.
    const QDate first(date.year(), (date.month() - 1) / 3 * 3 + 1, 1);
    return {first, first.addMonths(3).addDays(-1)};
}

QPair<QDate, QDate> PeriodDialog::yearOf(const QDate& date)
{
    return {QDate(date.year(), 1, 1), QDate(date.year(), 12, 31)};
}

void PeriodDialog::updateState()
{
    // Equal dates are valid and mean a period of one day.
    const bool valid = m_start->date() <= m_end->date();
    m_warning->setVisible(!valid);
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(valid);
}

void PeriodDialog::accept()
{
    // Disabling OK stops only that button; accept can also be called directly, so a reversed
    // period is refused here too.
    if (m_start->date() > m_end->date())
        return;
    QDialog::accept();
}

} // namespace vorta::widgets
