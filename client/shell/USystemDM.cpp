#include "client/shell/USystemDM.h"

#include "platform/settings/IniFile.h"
#include "platform/settings/PropStorage.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>
#include <QStandardPaths>
#include <QTimer>
#include <QUuid>

using namespace Qt::StringLiterals;

TSystemDM* SystemDM = nullptr;

namespace {

const QString kStartSection = u"При старте"_s;
const QString kSystemSection = u"Параметры"_s;

} // namespace

TSystemDM::TSystemDM(QObject* parent, const QString& programDir)
    : QObject(parent),
      m_programDir(programDir.isEmpty() ? QCoreApplication::applicationDirPath() : programDir)
{
    setObjectName(u"SystemDM"_s);
    SystemDM = this;
    CreateSettings();
    CreateSystemActions();
    ConnectGridActions();
    // The enabling rules follow the focus, and are looked at again while the program is idle.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        connect(app, &QApplication::focusChanged, this, &TSystemDM::SystemActionsUpdate);
    auto* idle = new QTimer(this);
    connect(idle, &QTimer::timeout, this, &TSystemDM::SystemActionsUpdate);
    idle->start(250);
}

TSystemDM::~TSystemDM()
{
    PropStorageStart->save();
    // The per-user values go to the temporary file, which then disappears: the database copy
    // was written by the application data module before this module is destroyed.
    SystemPropStorage->save();
    if (!AppIniFile->fileName().isEmpty())
        QFile::remove(AppIniFile->fileName());
    delete AppIniFile;
    delete StartAppIniFile;
    if (SystemDM == this)
        SystemDM = nullptr;
}

void TSystemDM::CreateSettings()
{
    StartAppIniFile = new vorta::settings::IniFile();
    StartAppIniFile->setFileName(LoginIniPath(m_programDir));
    StartAppIniFile->load();

    m_helpFile = QDir(m_programDir).filePath(u"Vorta.hlp"_s);

    // A fresh name per run: a file left behind by an abnormal end is never read again.
    AppIniFile = new vorta::settings::IniFile();
    AppIniFile->setFileName(GetWindowsDir() + GenFileName());

    PropStorageStart = new vorta::settings::PropStorage(this, this);
    PropStorageStart->setObjectName(u"PropStorageStart"_s);
    PropStorageStart->setIniFile(StartAppIniFile);
    PropStorageStart->setSection(kStartSection);
    PropStorageStart->addStoredValue(u"IsSetAlone"_s, u"0"_s);
    PropStorageStart->addStoredValue(u"IsSetCurs"_s, u"0"_s);
    PropStorageStart->restore();

    SystemPropStorage = new vorta::settings::PropStorage(this, this);
    SystemPropStorage->setObjectName(u"SystemPropStorage"_s);
    SystemPropStorage->setIniFile(AppIniFile);
    SystemPropStorage->setSection(kSystemSection);
    SystemPropStorage->addStoredValue(u"IsSetColumn"_s, u"0"_s);
    SystemPropStorage->addStoredValue(u"IsCheckIdle"_s, u"0"_s);
    SystemPropStorage->addStoredValue(u"TimeOut"_s, u"0"_s);
    SystemPropStorage->addStoredValue(u"CharSet"_s, u"238"_s);
}

QString TSystemDM::LoginIniPath(const QString& programDir)
{
    const QString beside = QDir(programDir).filePath(u"VTlogin.ini"_s);
    const QFileInfo besideInfo(beside);
    const QFileInfo dirInfo(programDir);
    if (besideInfo.exists() ? besideInfo.isWritable() : dirInfo.isWritable())
        return beside;

    // An installed program's folder is read-only: keep the file per user, starting from the
    // installation's copy when there is one.
    const QString configDir =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/vorta"_s;
    QDir().mkpath(configDir);
    const QString perUser = QDir(configDir).filePath(u"VTlogin.ini"_s);
    if (!QFileInfo::exists(perUser) && besideInfo.exists())
        QFile::copy(beside, perUser);
    return perUser;
}

QString TSystemDM::GetWindowsDir()
{
    QString dir = QDir::toNativeSeparators(QDir::tempPath());
    while (dir.size() > 1 && dir.endsWith(QDir::separator()))
        dir.chop(1);
    if (!dir.endsWith(QDir::separator()))
        dir += QDir::separator();
    return dir;
}

vorta::settings::PropStorage* TSystemDM::KeepDialogSize(QWidget* Dialog, const QString& Section,
                                                      QSize DefaultSize, QSize Minimum)
{
    auto* storage = new vorta::settings::PropStorage(Dialog, Dialog);
    storage->setSection(Section);
    storage->addCustomProp(
        u"Width"_s, [Dialog] { return QString::number(Dialog->width()); },
        [Dialog, Minimum](const QString& text) {
            Dialog->resize(std::clamp(text.toInt(), Minimum.width(), 3000), Dialog->height());
        });
    storage->addCustomProp(
        u"Height"_s, [Dialog] { return QString::number(Dialog->height()); },
        [Dialog, Minimum](const QString& text) {
            Dialog->resize(Dialog->width(), std::clamp(text.toInt(), Minimum.height(), 2000));
        });
    Dialog->resize(DefaultSize);
    if (SystemDM && SystemDM->AppIniFile) {
        storage->setIniFile(SystemDM->AppIniFile);
        storage->restore();
    }
    return storage;
}

QString TSystemDM::GenFileName()
{
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper() + u".ini"_s;
}

void TSystemDM::SetProgressBar(QProgressBar* ProgressBar)
{
    m_progressBar = ProgressBar;
}

QProgressBar* TSystemDM::ProgressBar() const
{
    return m_progressBar;
}

int TSystemDM::GetFontCharSet() const
{
    return SystemPropStorage->storedIntValue(u"CharSet"_s, 238);
}

void TSystemDM::CreateSystemActions()
{
    auto make = [this](const char* name, const QString& caption, const QKeySequence& key) {
        auto* action = new QAction(caption, this);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(key);
        return action;
    };
    GridSelectAll = make("GridSelectAll", u"Выделить все"_s, QKeySequence(u"Shift+Ctrl+A"_s));
    GridCopy = make("GridCopy", u"Копировать в буфер"_s, QKeySequence(u"Shift+Ctrl+C"_s));
    GridPaste = make("GridPaste", u"Вставить"_s, QKeySequence(u"Shift+Ctrl+V"_s));
    GridSaveSelection =
        make("GridSaveSelection", u"Сохранить в файл..."_s, QKeySequence(u"Shift+Ctrl+S"_s));
    GridFont = make("GridFont", u"Шрифт колонки"_s, {});
    GridColor = make("GridColor", u"Цвет колонки"_s, {});
    TreeFont = make("TreeFont", u"Шрифт"_s, {});
    TreeColor = make("TreeColor", u"Цвет"_s, {});
    SetColumnsVisible = make("SetColumnsVisible", u"Параметры сетки"_s, {});
    SetShotCut = make("SetShotCut", u"Команды модуля"_s, {});
    Find = make("Find", u"Контекстный поиск"_s, QKeySequence(Qt::Key_F7));
    RefreshAllDataSet = make("RefreshAllDataSet", u"Обновить данные"_s, QKeySequence(Qt::Key_F5));
    RefreshAllDataSet->setToolTip(u"Синхронизация данных"_s);
    RefreshAllDataSet->setStatusTip(u"Синхронизация данных"_s);
}

QList<QAction*> TSystemDM::SystemActions() const
{
    return {GridSelectAll,     GridCopy,   GridPaste, GridSaveSelection,
            GridFont,          GridColor,  TreeFont,  TreeColor,
            SetColumnsVisible, SetShotCut, Find,      RefreshAllDataSet};
}
