#pragma once

#include <QDialog>
#include <functional>

class QLineEdit;
class QPushButton;
class QStackedWidget;

// "Укажите параметры": a user's name and password twice (kind 0) or a role's name (kind 1).
// Names are typed in upper case. "Запись" does nothing while the two passwords differ; Save,
// when set, runs on "Запись" and keeps the dialog open (with what was typed) by returning false.
class TUserDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TUserDlg(int Kind, QWidget* Parent = nullptr);

    int Kind() const { return m_kind; }
    // Shows a name that cannot be changed (changing a password).
    void SetFixedName(const QString& Name);
    QString Name() const;
    QString Password() const;

    void accept() override;

    std::function<bool(TUserDlg& Dialog)> Save;

    QStackedWidget* Pages = nullptr;
    QLineEdit* UserName = nullptr;
    QLineEdit* Password1 = nullptr;
    QLineEdit* Password2 = nullptr;
    QLineEdit* RoleName = nullptr;
    QPushButton* OkBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

private:
    int m_kind;
};
