/*
 * Builds a dialog that edits the database connection settings kept in an INI file. The constructor
 * creates the fields and then fills them from the file. When one of the four parameter fields
 * loses focus, all four are gathered again into m_workingList as name=value lines. Saving writes
 * that list, not the fields behind it, and reads the path, server, protocol and free-form text
 * straight from their widgets. Loading and saving go through the same INI object, owned by the
 * system data module if there is one and by the dialog otherwise.
 */
#include "client/shell/UNetParams.h"

#include "client/data/UAppSettings.h"
#include "client/data/UFAppDM.h"
#include "client/data/UPasswordStore.h"
#include "client/shell/USystemDM.h"
#include "platform/settings/IniFile.h"
#include "platform/ui/Ui.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Loading and saving share these section names, so a changed spelling would leave the values
// already in a user's file unread.
const QString kLocation = u"Database Location"_s;
const QString kSetting = u"Database Setting"_s;
const QString kSettingCustom = u"Database Setting Custom"_s;
const QString kNetwork = u"Network Setting"_s;

// Writes name=value lines into a section, each split at its first "=".
void writeLines(vorta::settings::IniFile& ini, const QString& section, const QStringList& lines)
{
    for (const QString& line : lines) {
        // In "lc_ctype=WIN1251" the first "=" is at 8, which gives the name "lc_ctype" and the
        // value "WIN1251"; a later "=" stays in the value. A line without "=" becomes a name with
        // an empty value.
        const qsizetype eq = line.indexOf(u'=');
        const QString name = (eq < 0 ? line : line.left(eq)).trimmed();
        const QString value = eq < 0 ? QString() : line.mid(eq + 1);
        // A line such as "=x" has no name to store under and is dropped.
        if (!name.isEmpty())
            ini.setValue(section, name, value);
    }
}

} // namespace

TNetParams::TNetParams(QWidget* parent) : QDialog(parent)
{
    setObjectName(u"NetParams"_s);
    setWindowTitle(u"Параметры соединения"_s);
    auto* layout = new QVBoxLayout(this);

    auto* dbGroup = new QGroupBox(u"База данных"_s, this);
    auto* dbForm = new QFormLayout(dbGroup);
    auto* fileRow = new QHBoxLayout();
    DataBaseEdit = new QLineEdit(dbGroup);
    DataBaseEdit->setObjectName(u"DataBaseEdit"_s);
    DataBaseEdit->setMinimumWidth(320);
    BrowseBtn = new QPushButton(u"..."_s, dbGroup);
    BrowseBtn->setObjectName(u"BrowseBtn"_s);
    BrowseBtn->setMaximumWidth(32);
    connect(BrowseBtn, &QPushButton::clicked, this, &TNetParams::BrowseDataBase);
    fileRow->addWidget(DataBaseEdit, 1);
    fileRow->addWidget(BrowseBtn);
    dbForm->addRow(u"База данных"_s, fileRow);
    ServerEdit = new QLineEdit(dbGroup);
    ServerEdit->setObjectName(u"ServerEdit"_s);
    dbForm->addRow(u"Сервер"_s, ServerEdit);
    ProtocolBox = new QComboBox(dbGroup);
    ProtocolBox->setObjectName(u"ProtocolBox"_s);
    // These texts are written to the file and compared in ComposeDataBase, so an entry changed or
    // added here needs the same spelling there.
    ProtocolBox->addItems({u"Local"_s, u"SPX"_s, u"TCP"_s, u"NetBEUI"_s});
    dbForm->addRow(u"Протокол"_s, ProtocolBox);
    layout->addWidget(dbGroup);

    auto* paramGroup = new QGroupBox(u"Параметры"_s, this);
    auto* paramForm = new QFormLayout(paramGroup);
    UserNameEdit = new QLineEdit(paramGroup);
    UserNameEdit->setObjectName(u"UserNameEdit"_s);
    // User names are entered in upper case, as the server compares them.
    connect(UserNameEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
        // setText moves the cursor to the end, so its place is kept for typing in the middle of a
        // name. setText does not emit textEdited, so this handler does not run itself again.
        const int cursor = UserNameEdit->cursorPosition();
        UserNameEdit->setText(text.toUpper());
        UserNameEdit->setCursorPosition(cursor);
    });
    paramForm->addRow(u"Имя"_s, UserNameEdit);
    PasswordEdit = new QLineEdit(paramGroup);
    PasswordEdit->setObjectName(u"PasswordEdit"_s);
    PasswordEdit->setEchoMode(QLineEdit::Password);
    paramForm->addRow(u"Пароль"_s, PasswordEdit);
    RoleEdit = new QLineEdit(paramGroup);
    RoleEdit->setObjectName(u"RoleEdit"_s);
    paramForm->addRow(u"Роль"_s, RoleEdit);
    CharSetEdit = new QLineEdit(paramGroup);
    CharSetEdit->setObjectName(u"CharSetEdit"_s);
    paramForm->addRow(u"Кодировка"_s, CharSetEdit);
    CustomEdit = new QPlainTextEdit(paramGroup);
    CustomEdit->setObjectName(u"CustomEdit"_s);
    CustomEdit->setMaximumHeight(80);
    paramForm->addRow(u"Дополнительно"_s, CustomEdit);
    layout->addWidget(paramGroup);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    SaveBtn = new QPushButton(u"Запись"_s, this);
    SaveBtn->setObjectName(u"SaveBtn"_s);
    SaveBtn->setDefault(true);
    CancelBtn = new QPushButton(u"Отмена"_s, this);
    CancelBtn->setObjectName(u"CancelBtn"_s);
    connect(SaveBtn, &QPushButton::clicked, this, &TNetParams::SaveBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(SaveBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);

    // Just these four feed m_workingList; the other inputs are read directly on saving and need no
    // filter.
    for (QLineEdit* edit : {UserNameEdit, PasswordEdit, RoleEdit, CharSetEdit})
        edit->installEventFilter(this);
    // Comes last because it fills the widgets created above.
    LoadSettings();
}

TNetParams::~TNetParams() = default;

vorta::settings::IniFile& TNetParams::Ini()
{
    // The system data module's copy of VTlogin.ini, so that its own save at the end of the run
    // keeps what is written here.
    if (SystemDM)
        return *SystemDM->StartAppIniFile;
    // Loaded on first use and then kept, so that saving changes the same object the fields were
    // filled from.
    if (!m_ownIni) {
        m_ownIni = std::make_unique<vorta::settings::IniFile>();
        m_ownIni->setFileName(FAppDM ? FAppDM->LoginIniPath()
                                     : TAppSettings::LoginIniPath(QString()));
        m_ownIni->load();
    }
    return *m_ownIni;
}

void TNetParams::LoadSettings()
{
    vorta::settings::IniFile& ini = Ini();
    DataBaseEdit->setText(ini.value(kLocation, u"DataBaseName"_s));
    UserNameEdit->setText(ini.value(kSetting, u"user_name"_s));
    PasswordEdit->setText(TPasswordStore::Unprotect(ini.value(kSetting, u"password"_s)));
    CharSetEdit->setText(ini.value(kSetting, u"lc_ctype"_s, u"WIN1251"_s));
    RoleEdit->setText(ini.value(kSetting, u"sql_role_name"_s));
    // An unknown protocol name gives index -1, which leaves the box without a choice; SaveBtnClick
    // tests for that.
    ProtocolBox->setCurrentIndex(
        ProtocolBox->findText(ini.value(kNetwork, u"protocol"_s, u"Local"_s), Qt::MatchExactly));
    ServerEdit->setText(ini.value(kNetwork, u"server"_s));
    // Taken from the section rather than from the fields: until one of the four loses focus,
    // saving writes these lines back, with the password still in its stored form.
    m_workingList = ini.sectionLines(kSetting);
    CustomEdit->setPlainText(ini.sectionLines(kSettingCustom).join(u'\n'));
}

bool TNetParams::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut)
        ParamsEditExit();
    // The event is only observed here and still goes on to the field.
    return QDialog::eventFilter(watched, event);
}

// Rebuilds the list from nothing, so an emptied field leaves no line and its key disappears from
// the section on saving. The user name ADMIN, for example, gives "user_name=ADMIN".
void TNetParams::ParamsEditExit()
{
    m_workingList.clear();
    const QList<QPair<QString, QLineEdit*>> boxes = {{u"user_name="_s, UserNameEdit},
                                                     {u"password="_s, PasswordEdit},
                                                     {u"lc_ctype="_s, CharSetEdit},
                                                     {u"sql_role_name="_s, RoleEdit}};
    for (const auto& [name, edit] : boxes) {
        const QString value = edit->text().trimmed();
        if (!value.isEmpty())
            m_workingList.append(name + value);
    }
}

// Joins server and file in the form each protocol uses. For server "srv" and file "C:\a.gdb", TCP
// gives "srv:C:\a.gdb", SPX "srv@C:\a.gdb" and NetBEUI "\\srv\C:\a.gdb"; Local ignores the server.
// The comparison is case-sensitive, and any other protocol gives an empty string.
QString TNetParams::ComposeDataBase(const QString& Protocol, const QString& Server,
                                    const QString& FileName)
{
    if (Protocol == u"Local"_s)
        return FileName;
    if (Protocol == u"TCP"_s)
        return Server + u":"_s + FileName;
    if (Protocol == u"SPX"_s)
        return Server + u"@"_s + FileName;
    if (Protocol == u"NetBEUI"_s)
        return u"\\\\"_s + Server + u"\\"_s + FileName;
    return {};
}

void TNetParams::SaveBtnClick()
{
    vorta::settings::IniFile& ini = Ini();
    // Both sections are emptied first, since writing the remaining lines would not remove keys the
    // user has cleared.
    ini.eraseSection(kSetting);
    ini.eraseSection(kSettingCustom);
    const QString fileName = DataBaseEdit->text().trimmed();
    const QString server = ServerEdit->text().trimmed();
    // The bare file name is stored beside the composed string because LoadSettings reads this one
    // back into the field.
    ini.setValue(kLocation, u"DataBaseName"_s, fileName);
    // With no protocol chosen the composed string and the protocol keep their old values.
    if (ProtocolBox->currentIndex() >= 0) {
        const QString protocol = ProtocolBox->currentText().trimmed();
        ini.setValue(kLocation, u"DataBase"_s, ComposeDataBase(protocol, server, fileName));
        ini.setValue(kNetwork, u"protocol"_s, protocol);
    }
    ini.setValue(kNetwork, u"server"_s, server);

    // The password never reaches the file in clear text.
    QStringList lines;
    for (const QString& line : std::as_const(m_workingList)) {
        const qsizetype eq = line.indexOf(u'=');
        const QString name = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1);
        // The list holds clear text once ParamsEditExit has run, but the stored form if it still
        // comes from the file; the test keeps the latter from being protected twice.
        if (name.compare(u"password"_s, Qt::CaseInsensitive) == 0 &&
            !TPasswordStore::IsProtected(value))
            lines.append(name + u"="_s + TPasswordStore::Protect(value));
        else
            lines.append(line);
    }
    writeLines(ini, kSetting, lines);
    // Blank lines in the box are skipped.
    writeLines(ini, kSettingCustom, CustomEdit->toPlainText().split(u'\n', Qt::SkipEmptyParts));
    if (!ini.save())
        vorta::ui::error(u"Не удалось записать файл настроек:\r%1"_s.arg(ini.fileName()));
    accept();
}

void TNetParams::BrowseDataBase()
{
    int filter = 0;
    const QString file = vorta::ui::openFileName(
        u"База данных"_s,
        {u"Interbase DataFile (*.gdb)"_s, u"Firebird DataFile (*.fdb)"_s, u"Все файлы (*)"_s},
        DataBaseEdit->text(), &filter, this);
    // An empty result keeps the path already entered.
    if (!file.isEmpty())
        DataBaseEdit->setText(file);
}
