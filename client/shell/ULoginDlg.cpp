/*
 * Asks for a user name and password and lets a supplied check decide whether they are good.
 * Pressing the login button runs accept, which calls the check, closes on success and counts each
 * refusal. Install connects the dialog to the data module, so that a login prompt there ends as
 * true or false.
 */
#include "client/shell/ULoginDlg.h"

#include "client/data/UFAppDM.h"
#include "platform/db/Database.h"
#include "platform/ui/Ui.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TLoginDlg::TLoginDlg(CheckUser Check, QWidget* parent) : QDialog(parent), m_check(std::move(Check))
{
    setObjectName(u"IBLoginDlg"_s);
    setWindowTitle(u"Вход в базу данных"_s);
    auto* layout = new QVBoxLayout(this);
    m_databaseLabel = new QLabel(this);
    m_databaseLabel->setObjectName(u"DatabaseLabel"_s);
    m_databaseLabel->setWordWrap(true);
    m_databaseLabel->hide();
    layout->addWidget(m_databaseLabel);
    auto* form = new QFormLayout();
    UserNameEdit = new QLineEdit(this);
    UserNameEdit->setObjectName(u"UserName"_s);
    PasswordEdit = new QLineEdit(this);
    PasswordEdit->setObjectName(u"Password"_s);
    PasswordEdit->setEchoMode(QLineEdit::Password);
    form->addRow(u"&Пользователь:"_s, UserNameEdit);
    form->addRow(u"П&ароль:"_s, PasswordEdit);
    layout->addLayout(form);
    m_attemptsLabel = new QLabel(this);
    m_attemptsLabel->setObjectName(u"AttemptsLabel"_s);
    layout->addWidget(m_attemptsLabel);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(u"Вход"_s);
    buttons->button(QDialogButtonBox::Cancel)->setText(u"Отмена"_s);
    connect(buttons, &QDialogButtonBox::accepted, this, &TLoginDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    setMinimumWidth(320);
}

void TLoginDlg::SetUserName(const QString& UserName)
{
    UserNameEdit->setText(UserName);
    // With the name already filled in, only the password is left to type.
    if (!UserName.isEmpty())
        PasswordEdit->setFocus();
}

void TLoginDlg::SetDatabaseName(const QString& DatabaseName)
{
    m_databaseLabel->setText(u"База данных: %1"_s.arg(DatabaseName));
    m_databaseLabel->setVisible(!DatabaseName.isEmpty());
}

QString TLoginDlg::UserName() const
{
    // Spaces around the name are dropped, while Password returns its text exactly as typed.
    return UserNameEdit->text().trimmed();
}

QString TLoginDlg::Password() const
{
    return PasswordEdit->text();
}

void TLoginDlg::accept()
{
    // A dialog built with an empty check treats the attempt as refused.
    if (m_check && m_check(UserName(), Password())) {
        QDialog::accept();
        return;
    }
    // With MaxAttempts 3, the first refusal leaves 2 attempts, the second leaves 1, and the third
    // rejects the dialog without another message.
    ++m_attempts;
    if (m_attempts >= MaxAttempts) {
        reject();
        return;
    }
    PasswordEdit->clear();
    PasswordEdit->setFocus();
    m_attemptsLabel->setText(u"Осталось попыток: %1"_s.arg(MaxAttempts - m_attempts));
}

void TLoginDlg::Install(TFAppDM* AppDM)
{
    if (!AppDM)
        return;
    AppDM->LoginPrompt = [](TFAppDM& appDM) {
        // The reference to appDM is safe to capture because the dialog lives only inside this
        // call, which ends when exec returns.
        TLoginDlg dialog([&appDM](const QString& user, const QString& password) {
            return appDM.IBLoginDlgCheckUser(user, password);
        });
        dialog.SetUserName(appDM.FIBAppDB->param(u"user_name"_s));
        dialog.SetDatabaseName(appDM.FIBAppDB->databaseName());
        return vorta::ui::exec(dialog) == QDialog::Accepted;
    };
}
