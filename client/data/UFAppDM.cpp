#include "client/data/UFAppDM.h"

#include "client/data/UAppSettings.h"
#include "client/data/UDataSetGroup.h"
#include "client/data/UPasswordStore.h"
#include "client/data/UServerError.h"
#include "database/tool/DatabaseBuilder.h"
#include "database/tool/DatabaseUpgrade.h"
#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Field.h"
#include "platform/db/FieldType.h"
#include "platform/db/Query.h"
#include "platform/db/SecurityService.h"
#include "platform/db/Transaction.h"
#include "platform/settings/IniFile.h"
#include "platform/settings/PropStorage.h"
#include "platform/ui/Ui.h"

#include <QApplication>
#include <QFile>

using namespace Qt::StringLiterals;
using vorta::db::Error;
using vorta::db::Query;

TFAppDM* FAppDM = nullptr;

namespace {

constexpr long kLoginRefused = 335544472;
const QString kLocation = u"Database Location"_s;
const QString kSetting = u"Database Setting"_s;
const QString kSettingCustom = u"Database Setting Custom"_s;
const QString kNetwork = u"Network Setting"_s;

// The name part of a name=value line, trimmed.
QString lineName(const QString& line)
{
    return line.section(u'=', 0, 0).trimmed();
}

// Connection lines with the stored password opened; other lines pass as they are.
QStringList openedLines(const QStringList& lines)
{
    QStringList result;
    for (const QString& line : lines) {
        if (lineName(line).compare(u"password"_s, Qt::CaseInsensitive) == 0)
            result.append(u"password="_s + TPasswordStore::Unprotect(line.section(u'=', 1)));
        else
            result.append(line);
    }
    return result;
}

} // namespace

TFAppDM::TFAppDM(QObject* parent, const QString& programDir)
    : QObject(parent),
      m_programDir(programDir.isEmpty() ? QCoreApplication::applicationDirPath() : programDir)
{
    setObjectName(u"FAppDM"_s);
    FAppDM = this;
    m_loginIniPath = TAppSettings::LoginIniPath(m_programDir);
    TerminateApplication = [] { QCoreApplication::exit(0); };
    // The group helpers connect through the run's data module when asked to.
    SetDataSetGroupConnect([] { return FAppDM && FAppDM->IBConnect(); });
    CreateConnection();
    CreateUserProfile();
    CreateRecordDataSets();
    CreateDocumentServices();
}

TFAppDM::~TFAppDM()
{
    // The per-user text goes back only when a connection was made during the run.
    if (UserProfile->isOpen() && FIBAppDB->isOpen()) {
        try {
            SaveUserProfile();
        } catch (const std::exception&) {
            // The run is ending; a failed write leaves the database copy as it was.
        }
    }
    if (FAppDM == this)
        FAppDM = nullptr;
}

void TFAppDM::CreateConnection()
{
    FIBAppDB = new vorta::db::Database(this);
    FIBAppDB->setObjectName(u"FIBAppDB"_s);
    TrRead = new vorta::db::Transaction(*FIBAppDB,
                                        {u"nowait"_s, u"rec_version"_s, u"read_committed"_s}, this);
    TrRead->setObjectName(u"TrRead"_s);
    TrWrite = new vorta::db::Transaction(
        *FIBAppDB, {u"write"_s, u"nowait"_s, u"rec_version"_s, u"read_committed"_s}, this);
    TrWrite->setObjectName(u"TrWrite"_s);
    LockTrans = new vorta::db::Transaction(
        *FIBAppDB, {u"consistency"_s, u"lock_write=REMAINDER"_s, u"exclusive"_s}, this);
    LockTrans->setObjectName(u"LockTrans"_s);
    UpgradeTrans = new vorta::db::Transaction(*FIBAppDB, {}, this);
    UpgradeTrans->setObjectName(u"UpgradeTrans"_s);
    connect(FIBAppDB, &vorta::db::Database::beforeDisconnect, this,
            &TFAppDM::FIBAppDBBeforeDisconnect);
    connect(FIBAppDB, &vorta::db::Database::idleTimedOut, this, &TFAppDM::FIBAppDBTimeout);
    connect(FIBAppDB, &vorta::db::Database::lostConnection, this, &TFAppDM::FIBAppDBLostConnect);
    connect(FIBAppDB, &vorta::db::Database::serverError, this,
            &TFAppDM::pFibErrorHandler1FIBErrorEvent);

    AppSecuritySrv = new vorta::db::SecurityService(this);
    AppSecuritySrv->setObjectName(u"AppSecuritySrv"_s);
}

void TFAppDM::ApplySecuritySettings()
{
    AppSecuritySrv->setParams(m_securityParams);
    AppSecuritySrv->setServerName(m_securityServer);
    switch (m_securityProtocol) {
    case TSecurityProtocol::Local:
        AppSecuritySrv->setProtocol(vorta::db::SecurityService::Protocol::Local);
        break;
    case TSecurityProtocol::TCP:
        AppSecuritySrv->setProtocol(vorta::db::SecurityService::Protocol::Tcp);
        break;
    case TSecurityProtocol::SPX:
        AppSecuritySrv->setProtocol(vorta::db::SecurityService::Protocol::Spx);
        break;
    case TSecurityProtocol::NamedPipe:
        AppSecuritySrv->setProtocol(vorta::db::SecurityService::Protocol::NamedPipe);
        break;
    }
}

TSecurityProtocol TFAppDM::ProtocolFromName(const QString& Name)
{
    const QString name = Name.trimmed().toUpper();
    if (name == u"TCP"_s)
        return TSecurityProtocol::TCP;
    if (name == u"SPX"_s)
        return TSecurityProtocol::SPX;
    if (name == u"NETBEUI"_s)
        return TSecurityProtocol::NamedPipe;
    return TSecurityProtocol::Local;
}

void TFAppDM::GetIBSetting()
{
    // The same document the system data module keeps, so that nothing written meanwhile by the
    // connection dialog is lost or overwritten at the end of the run.
    vorta::settings::IniFile local;
    if (!AppSettings()) {
        local.setFileName(m_loginIniPath);
        local.load();
    }
    const vorta::settings::IniFile& ini = AppSettings() ? *AppSettings()->StartAppIniFile : local;
    FIBAppDB->setParams({});
    FIBAppDB->setDatabaseName(ini.value(kLocation, u"DataBase"_s).trimmed());
    FIBAppDB->setParams(openedLines(ini.sectionLines(kSetting) + ini.sectionLines(kSettingCustom)));

    const QString user = ini.value(kSetting, u"user_name"_s, u"NONE"_s).trimmed().toUpper();
    const QString stored = ini.value(kSetting, u"password"_s);
    const QString password =
        ini.hasKey(kSetting, u"password"_s) ? TPasswordStore::Unprotect(stored) : u"NONE"_s;
    m_securityParams = {u"user_name="_s + (user.isEmpty() ? u"NONE"_s : user),
                        u"password="_s + password};
    m_securityServer = ini.value(kNetwork, u"server"_s).trimmed();
    m_securityProtocol = ProtocolFromName(ini.value(kNetwork, u"protocol"_s, u"Local"_s));
    ApplySecuritySettings();
}

void TFAppDM::OpenConnection()
{
    FIBAppDB->open();
    try {
        FIBAppDBConnect();
    } catch (...) {
        FIBAppDB->close();
        throw;
    }
}

bool TFAppDM::IBConnect()
{
    if (!FIBAppDB->isOpen()) {
        bool connected = false;
        try {
            GetIBSetting();
            OpenConnection();
            connected = true;
        } catch (const Error& e) {
            if (!e.isServerError())
                throw;
            if (e.errorCode() == kLoginRefused || e.hasErrorCode(kLoginRefused))
                connected = ShowLoginDialog();
            else
                ShowConnectError(e);
        }
        if (!connected) {
            FIBAppDB->close();
            return false;
        }
    }
    if (!CheckDatabaseVersion()) {
        FIBAppDB->close();
        return false;
    }
    return true;
}

void TFAppDM::ShowConnectError(const Error& E)
{
    vorta::ui::error(
        u"Ошибка при попытке подключения!\rНомер: %1\rСообщение сервера:\r%2"_s.arg(E.errorCode())
            .arg(E.message()));
}

bool TFAppDM::ShowLoginDialog()
{
    // Without the shell's login dialog a refused login stays refused.
    return LoginPrompt && LoginPrompt(*this) && FIBAppDB->isOpen();
}

bool TFAppDM::IBLoginDlgCheckUser(const QString& UserName, const QString& Password)
{
    QStringList params;
    const QStringList current = FIBAppDB->params();
    for (const QString& line : current) {
        const QString name = lineName(line);
        if (name.compare(u"user_name"_s, Qt::CaseInsensitive) != 0 &&
            name.compare(u"password"_s, Qt::CaseInsensitive) != 0)
            params.append(line);
    }
    const QString user = u"user_name="_s + UserName.toUpper();
    const QString password = u"password="_s + Password;
    params << user << password;
    FIBAppDB->setParams(params);
    m_securityParams = {user, password};
    ApplySecuritySettings();
    try {
        OpenConnection();
        return true;
    } catch (const Error& e) {
        // Any failure inside the dialog is reported here: the dialog has no other way out.
        vorta::ui::error(ServerErrorMessage(e));
        return false;
    }
}

void TFAppDM::FIBAppDBConnect()
{
    LoadUserProfile();
    if (!AppSettings())
        return;
    vorta::settings::PropStorage* values = AppSettings()->SystemPropStorage;
    // A value that cannot be read leaves the time-out off.
    const int timeOut = values->storedIntValue(u"TimeOut"_s, 0);
    if (values->storedIntValue(u"IsCheckIdle"_s, 0) == 1 && timeOut > 0) {
        FIBAppDB->setIdleTimeout(timeOut);
        FIBAppDB->markIdle();
    } else {
        FIBAppDB->setIdleTimeout(0);
    }
    // The shell brings its commands in line with the restored values (IsSetColumn).
    emit Connected();
}

void TFAppDM::CreateUserProfile()
{
    UserProfile = new vorta::db::DataSet(this);
    UserProfile->setName(u"UserProfile"_s);
    UserProfile->setDatabase(FIBAppDB);
    UserProfile->setTransaction(TrRead);
    UserProfile->setUpdateTransaction(TrWrite);
    UserProfile->setSelectSql(u"Select * from UserProfile where username=current_user"_s);
    UserProfile->setRefreshSql(u"Select * from UserProfile where username=current_user"_s);
    UserProfile->setUpdateSql(
        u"Update UserProfile set UserProfile = ?USERPROFILE where UserName = ?OLD_USERNAME"_s);
    UserProfile->setInsertSql(
        u"Insert into UserProfile (UserName, UserProfile) values (CURRENT_USER, ?USERPROFILE)"_s);
}

void TFAppDM::LoadUserProfile()
{
    UserProfile->close();
    UserProfile->open();
    if (UserProfile->isEmpty() || UserProfile->value(u"USERNAME"_s).isNull()) {
        // A first login gets its row; the blob stays empty until the end of the run.
        UserProfile->append();
        UserProfile->post();
        if (TrWrite->isActive())
            TrWrite->commit();
        UserProfile->close();
        UserProfile->open();
    }
    // A text blob carries the settings as text, a binary one as the file's bytes.
    const vorta::db::Field* blob = UserProfile->fieldByName(u"USERPROFILE"_s);
    m_profileIsText = blob->type() == vorta::db::FieldType::Memo;
    const QVariant value = UserProfile->value(u"USERPROFILE"_s);
    if (!AppSettings())
        return;
    vorta::settings::IniFile* ini = AppSettings()->AppIniFile;
    QFile file(ini->fileName());
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        file.write(value.metaType().id() == QMetaType::QByteArray ? value.toByteArray()
                                                                  : value.toString().toUtf8());
        file.close();
    }
    ini->load();
    AppSettings()->SystemPropStorage->restore();
}

void TFAppDM::SaveUserProfile()
{
    if (!AppSettings())
        return;
    AppSettings()->SystemPropStorage->save();
    QFile file(AppSettings()->AppIniFile->fileName());
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    UserProfile->edit();
    if (m_profileIsText) {
        vorta::settings::IniFile text;
        text.setBytes(bytes);
        UserProfile->setValue(u"USERPROFILE"_s, text.text());
    } else {
        UserProfile->setValue(u"USERPROFILE"_s, bytes);
    }
    UserProfile->post();
    if (TrWrite->isActive())
        TrWrite->commit();
}

void TFAppDM::FIBAppDBTimeout()
{
    // A modal dialog was open over the main window (the disconnect has just closed it):
    // windows under it cannot be closed safely, so the program ends instead.
    const bool underDialog = m_modalAtDisconnect || QApplication::activeModalWidget() ||
                             !vorta::ui::modalDialogs().isEmpty();
    m_modalAtDisconnect = false;
    if (underDialog) {
        TerminateApplication();
        return;
    }
    // The shell closes the module windows and shows the welcome window; the next use asks for
    // the connection again.
    FIBAppDB->setParams({});
    emit IdleTimedOut();
}

void TFAppDM::FIBAppDBBeforeDisconnect()
{
    // Open dialogs close as cancelled; failures here are of no consequence.
    m_modalAtDisconnect = QApplication::activeModalWidget() != nullptr;
    try {
        m_modalAtDisconnect = vorta::ui::closeModalDialogs() > 0 || m_modalAtDisconnect;
    } catch (...) {
    }
}

void TFAppDM::FIBAppDBLostConnect(const Error& E)
{
    vorta::ui::error(
        u"Потеря соединения! Приложение завершает работу.\rСообщение сервера:\r%1"_s.arg(
            E.message()));
    emit ConnectionLost(E.message());
    // The statement that met the loss is still unwinding: close and end once it has.
    QMetaObject::invokeMethod(
        this,
        [this] {
            FIBAppDB->close();
            TerminateApplication();
        },
        Qt::QueuedConnection);
}

void TFAppDM::pFibErrorHandler1FIBErrorEvent(const Error& E)
{
    if (!FIBAppDB->isOpen())
        return;
    const long code = E.errorCode();
    const bool lost = code == 335544528 || (code >= 335544722 && code <= 335544727) ||
                      code == 335544741 || (E.sqlCode() == -902 && code == 335544721) ||
                      vorta::db::Database::isConnectionLoss(E);
    // A read that reports its own failure (a counter the user may not read) is not shown twice.
    const bool noPrivilege = E.sqlCode() == -551 && !m_quietPrivilegeErrors;
    // A lost connection is reported once, by the lost-connection handler that ends the program.
    if (noPrivilege && !lost)
        vorta::ui::error(ServerErrorMessage(E));
}

bool TFAppDM::CheckDatabaseVersion()
{
    int count = 0;
    try {
        Query query(*FIBAppDB, *TrRead);
        query.setSql(
            u"Select count(*) from rdb$relation_fields where rdb$relation_name = 'OPTIONS'"_s);
        query.exec();
        if (query.next())
            count = query.value(0).toInt();
        query.close();
    } catch (const Error&) {
        count = 0;
    }
    if (count != 28)
        return true;
    if (FIBAppDB->param(u"user_name"_s) != u"SYSDBA"_s) {
        vorta::ui::information(
            u"Версия базы не соответствует версии приложения. Дальнейшая работа не возможна.\r"
            "Необходимо произвести обновление до версии приложения:\r"
            "1. Отключите всех пользователей\r2. Подключитесь под именем SYSDBA\r"
            "3. Следуйте инструкциям мастера обновлений"_s);
        return false;
    }
    if (!vorta::ui::confirm(u"Мастер обновлений. Необходимо произвести обновление до версии "
                            "приложения.\rУбедитесь, что все пользователи отключены.\r"
                            "Приступить к обновлению?"_s))
        return false;
    if (!UpgradeDatabase(1) || !UpgradeDatabase(2))
        return false;
    vorta::ui::information(u"Обновление завершено!"_s);
    return true;
}

bool TFAppDM::UpgradeDatabase(int Step)
{
    auto run = [this](const QString& sql) {
        Query query(*FIBAppDB, *UpgradeTrans);
        query.setParamCheck(false);
        query.setSql(sql);
        query.exec();
        UpgradeTrans->commit();
    };
    try {
        if (Step == 1) {
            run(u"ALTER TABLE OPTIONS ADD VERDATA VARCHAR(10)"_s);
        } else if (Step == 2) {
            // The stock rules come from the very files a new database is created from.
            const vorta::dbtool::DatabaseUpgrade upgrade(
                vorta::dbtool::DatabaseBuilder::defaultScriptDir(m_programDir));
            upgrade.Run(*FIBAppDB, *UpgradeTrans);
            run(u"Update Options Set VerData='1.1'"_s);
        } else {
            return false;
        }
        return true;
    } catch (const Error& e) {
        vorta::ui::error(ServerErrorMessage(e));
        if (UpgradeTrans->isActive())
            UpgradeTrans->rollback();
        return false;
    }
}
