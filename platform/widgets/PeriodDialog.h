#pragma once

#include <QDate>
#include <QDialog>

class QDateEdit;
class QDialogButtonBox;
class QLabel;

namespace vorta::widgets {

// Edits a period given to it: a start and an end date, with quick choices of the month, quarter
// or year that holds the start. It cannot be confirmed while the start lies after the end.
class PeriodDialog : public QDialog
{
    Q_OBJECT
public:
    explicit PeriodDialog(QWidget* parent = nullptr);

    void setPeriod(const QDate& start, const QDate& end);
    QDate start() const;
    QDate end() const;

    // Whole month, quarter or year around a date.
    static QPair<QDate, QDate> monthOf(const QDate& date);
    static QPair<QDate, QDate> quarterOf(const QDate& date);
    static QPair<QDate, QDate> yearOf(const QDate& date);

    void accept() override;

private:
    void updateState();

    QDateEdit* m_start = nullptr;
    QDateEdit* m_end = nullptr;
    QLabel* m_warning = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
};

} // namespace vorta::widgets
