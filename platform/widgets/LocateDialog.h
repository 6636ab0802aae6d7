#pragma once

#include "platform/widgets/LocateTarget.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace vorta::widgets {

// "Контекстный поиск": the user picks a field and a value, and the dialog moves the target's data
// to the first matching row, closing when one is found.
class LocateDialog : public QDialog
{
    Q_OBJECT
public:
    explicit LocateDialog(QWidget* parent = nullptr);

    void setTarget(const LocateTarget& target);
    // Binds, runs and unbinds in one call; true when a row was found.
    static bool locate(const LocateTarget& target, QWidget* parent = nullptr);

    QString field() const;
    void setField(const QString& name);
    QString value() const;
    void setValue(const QString& value);
    LocateOptions options() const;
    void setOptions(const LocateOptions& options);

    // Locates with the current choices; true when a row was found (the dialog then closes).
    bool find();
    bool found() const { return m_found; }

private:
    void updateState();

    LocateTarget m_target;
    QComboBox* m_field = nullptr;
    QComboBox* m_value = nullptr;
    QComboBox* m_match = nullptr;
    QCheckBox* m_case = nullptr;
    QPushButton* m_find = nullptr;
    bool m_found = false;
};

} // namespace vorta::widgets
