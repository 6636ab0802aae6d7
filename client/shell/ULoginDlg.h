#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class TFAppDM;
class QLineEdit;

// The login dialog: user name and password, each acceptance checked by the handler; after three
// refused attempts it counts as cancelled.
class TLoginDlg : public QDialog
{
    Q_OBJECT
public:
    using CheckUser = std::function<bool(const QString& UserName, const QString& Password)>;

    TLoginDlg(CheckUser Check, QWidget* parent = nullptr);

    void SetUserName(const QString& UserName);
    // Names the database the login is for.
    void SetDatabaseName(const QString& DatabaseName);
    QString UserName() const;
    QString Password() const;
    int Attempts() const { return m_attempts; }
    static constexpr int MaxAttempts = 3;
    // Makes this dialog the data module's answer to a refused login: it asks for the name and
    // password of the module's connection and checks each with IBLoginDlgCheckUser.
    static void Install(TFAppDM* AppDM);

    QLineEdit* UserNameEdit = nullptr;
    QLineEdit* PasswordEdit = nullptr;

public slots:
    // Runs the check; a refused login stays in the dialog until the attempts are used up.
    void accept() override;

private:
    CheckUser m_check;
    QLabel* m_attemptsLabel = nullptr;
    QLabel* m_databaseLabel = nullptr;
    int m_attempts = 0;
};
