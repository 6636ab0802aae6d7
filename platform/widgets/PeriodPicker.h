#pragma once

#include <QDate>
#include <QWidget>

class QLineEdit;
class QToolButton;

namespace vorta::widgets {

// Shows a viewing period as "start - end" (not typed into) with a button that opens the period
// dialog; reports every change of the period.
class PeriodPicker : public QWidget
{
    Q_OBJECT
public:
    explicit PeriodPicker(QWidget* parent = nullptr);

    // Sets the period; an end before the start is taken as the start. Emits periodChanged when
    // either date changes.
    void setPeriod(const QDate& start, const QDate& end);
    QDate start() const { return m_start; }
    QDate end() const { return m_end; }
    QString text() const;

    // Opens the period dialog on the current period; true when the user confirmed it.
    bool choosePeriod();

signals:
    void periodChanged(const QDate& start, const QDate& end);

private:
    QDate m_start;
    QDate m_end;
    QLineEdit* m_text = nullptr;
    QToolButton* m_button = nullptr;
};

} // namespace vorta::widgets
