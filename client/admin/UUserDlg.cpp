/*
 * Builds the dialog that takes a user's name and password or a role's name. The constructor lays
 * out both pages and shows the one for m_kind; the caller may then fix the name and set Save
 * before running the dialog. On the OK button, accept compares the passwords, asks Save, and
 * closes the dialog once both agree.
 */
#include "client/admin/UUserDlg.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Upper-cases what is typed, keeping the cursor where it was.
void TypeUpperCase(QLineEdit* edit)
{
    // textEdited fires for typing but not for setText, so the replacement below does not call this
    // handler again.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        const QString upper = text.toUpper();
        if (upper == text)
            return;
        // setText moves the cursor to the end, so its position is read before and put back after.
        const int cursor = edit->cursorPosition();
        edit->setText(upper);
        edit->setCursorPosition(cursor);
    });
}

QLineEdit* NewEdit(QWidget* parent, const QString& name, bool masked)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setMaxLength(31);
    if (masked) {
        edit->setEchoMode(QLineEdit::Password);
        edit->setMaxLength(32);
    }
    return edit;
}

} // namespace

TUserDlg::TUserDlg(int Kind, QWidget* Parent) : QDialog(Parent), m_kind(Kind == 1 ? 1 : 0)
{
    setObjectName(u"UserDlg"_s);
    setWindowTitle(u"Укажите параметры"_s);
    auto* layout = new QVBoxLayout(this);
    Pages = new QStackedWidget(this);

    auto* user = new QGroupBox(u"Пользователь"_s, Pages);
    user->setObjectName(u"UserPage"_s);
    auto* userForm = new QFormLayout(user);
    UserName = NewEdit(user, u"UserName"_s, false);
    Password1 = NewEdit(user, u"Password1"_s, true);
    Password2 = NewEdit(user, u"Password2"_s, true);
    userForm->addRow(u"Имя"_s, UserName);
    userForm->addRow(u"Пароль"_s, Password1);
    userForm->addRow(u"Подтверждение пароля"_s, Password2);
    Pages->addWidget(user);

    auto* role = new QGroupBox(u"Роль"_s, Pages);
    role->setObjectName(u"RolePage"_s);
    auto* roleForm = new QFormLayout(role);
    RoleName = NewEdit(role, u"RoleName"_s, false);
    roleForm->addRow(u"Название"_s, RoleName);
    Pages->addWidget(role);
    // Page numbers equal the kind: the user page was added first (0) and the role page second (1).
    Pages->setCurrentIndex(m_kind);
    TypeUpperCase(UserName);
    TypeUpperCase(RoleName);
    layout->addWidget(Pages);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    OkBtn = new QPushButton(u"Запись"_s, this);
    OkBtn->setObjectName(u"OkBtn"_s);
    OkBtn->setDefault(true);
    CancelBtn = new QPushButton(u"Отмена"_s, this);
    CancelBtn->setObjectName(u"CancelBtn"_s);
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);
    connect(OkBtn, &QPushButton::clicked, this, &TUserDlg::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &TUserDlg::reject);
    setMinimumWidth(360);
}

// setText does not emit textEdited, so the name is shown exactly as given, without upper-casing.
void TUserDlg::SetFixedName(const QString& Name)
{
    QLineEdit* edit = m_kind == 0 ? UserName : RoleName;
    edit->setText(Name);
    edit->setReadOnly(true);
}

QString TUserDlg::Name() const
{
    return (m_kind == 0 ? UserName : RoleName)->text().trimmed();
}

// Unlike Name, the password is not trimmed: spaces at its ends are part of it.
QString TUserDlg::Password() const
{
    return Password1->text();
}

void TUserDlg::accept()
{
    // Different passwords: the dialog simply stays open.
    if (m_kind == 0 && Password1->text() != Password2->text())
        return;
    // Save receives the dialog itself and can read Name and Password from it while the fields are
    // still filled.
    if (Save && !Save(*this))
        return;
    QDialog::accept();
}
