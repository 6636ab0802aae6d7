/*
 * Shows a period as read-only text beside a button that opens PeriodDialog to change it. Both the
 * dialog's result and callers' values go through setPeriod, which keeps the end from preceding the
 * start, refreshes the text and emits periodChanged only on a real change.
 */
#include "platform/widgets/PeriodPicker.h"

#include "platform/ui/Ui.h"
#include "platform/widgets/ImageList.h"
#include "platform/widgets/PeriodDialog.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

namespace vorta::widgets {

PeriodPicker::PeriodPicker(QWidget* parent) : QWidget(parent)
{
    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("PeriodText"));
    m_text->setReadOnly(true);
    m_text->setFocusPolicy(Qt::NoFocus);
    m_button = new QToolButton(this);
    m_button->setObjectName(QStringLiteral("PeriodButton"));
    m_button->setIcon(ImageList::icon(47));
    m_button->setToolTip(QStringLiteral("Выбрать период"));
    connect(m_button, &QToolButton::clicked, this, &PeriodPicker::choosePeriod);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->addWidget(m_text, 1);
    layout->addWidget(m_button);
    // Sized from a sample in the same pattern as text(), with 12 pixels over for the edit's frame
    // and margins.
    m_text->setMinimumWidth(
        m_text->fontMetrics().horizontalAdvance(QStringLiteral("00.00.0000 - 00.00.0000")) + 12);
    const QDate today = QDate::currentDate();
    setPeriod(today, today);
}

QString PeriodPicker::text() const
{
    const QString format = QStringLiteral("dd.MM.yyyy");
    return m_start.toString(format) + QStringLiteral(" - ") + m_end.toString(format);
}

void PeriodPicker::setPeriod(const QDate& start, const QDate& end)
{
    // An invalid date keeps the current one. The order check comes after that, so a new start
    // alone can push the end along: start 10.03 with a kept end of 05.03 gives 10.03 for both.
    const QDate newStart = start.isValid() ? start : m_start;
    QDate newEnd = end.isValid() ? end : m_end;
    if (newEnd < newStart)
        newEnd = newStart;
    const bool changed = newStart != m_start || newEnd != m_end;
    m_start = newStart;
    m_end = newEnd;
    m_text->setText(text());
    // Emitted last, when the members and the text already agree. A handler that sets the same
    // period again causes no further signal.
    if (changed)
        emit periodChanged(m_start, m_end);
}

// Returns true when the dialog was confirmed, even with the same dates, in which case
// periodChanged isn't emitted. Cancelling leaves the period untouched.
bool PeriodPicker::choosePeriod()
{
    PeriodDialog dialog(window());
    dialog.setPeriod(m_start, m_end);
    if (ui::exec(dialog) != QDialog::Accepted)
        return false;
    setPeriod(dialog.start(), dialog.end());
    return true;
}

} // namespace vorta::widgets
