/*
 * Sets up and tears down the object that holds the program's settings, the progress bar pointer
 * and the shared menu commands. The constructor publishes the object through the global SystemDM,
 * loads the settings, installs two progress callbacks, then creates, connects and registers the
 * commands. That order matters, because the enabling rule added last reads both the actions and
 * SystemPropStorage. The callbacks reach the object through the global instead of a captured
 * pointer, so they draw nothing once the destructor has cleared it.
 */
#include "client/shell/USystemDM.h"

#include "client/data/UAppSettings.h"
#include "client/shell/UActionDispatcher.h"
#include "platform/settings/IniFile.h"
#include "platform/settings/PropStorage.h"
#include "platform/widgets/ImageList.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>
#include <QStandardPaths>
#include <QUuid>
#include <algorithm>

using namespace Qt::StringLiterals;

// Null before construction and after destruction, so code that can run at those times tests it
// first, as KeepDialogSize does.
TSystemDM* SystemDM = nullptr;

TSystemDM::TSystemDM(QObject* parent, const QString& programDir)
    : QObject(parent),
      m_programDir(programDir.isEmpty() ? QCoreApplication::applicationDirPath() : programDir)
{
    setObjectName(u"SystemDM"_s);
    SystemDM = this;
    CreateSettings();
    // The data layer's group helpers report to the progress bar of the run's system module.
    SetDataSetGroupProgress([](int position, int maximum) {
        // Looked up on each call; the bar is held in a QPointer, so one destroyed with its window
        // reads as null here.
        QProgressBar* bar = SystemDM ? SystemDM->ProgressBar() : nullptr;
        if (!bar)
            return;
        // The open callback below leaves a row count as the bar's text; this brings back the
        // default percentage.
        bar->resetFormat();
        // The maximum goes first because QProgressBar ignores a value outside its range: with an
        // old maximum of 3, setting 5 before raising it to 8 would be lost.
        bar->setMaximum(maximum);
        bar->setValue(position);
    });
    // A long open shows the rows read so far, painted at once (the open holds the event loop).
    SetDataSetOpenProgress([](int rows) {
        if (QProgressBar* bar = SystemDM ? SystemDM->ProgressBar() : nullptr) {
            bar->setFormat(u"Записей: %1"_s.arg(rows));
            bar->repaint();
        }
        return true;
    });
    // The actions are null until this call, and ConnectGridActions needs them as senders.
    CreateSystemActions();
    ConnectGridActions();
    RegisterReportFunctions();
    // The enabling rules follow the focus and the program's idle moments through the shell's
    // one dispatcher.
    TActionDispatcher::Instance()->AddRule(this, [this] { SystemActionsUpdate(); });
}

TSystemDM::~TSystemDM()
{
    // The settings save their values and delete the temporary per-user file.
    delete Settings;
    // If a newer object has taken over the global, destroying this one leaves that pointer in
    // place.
    if (SystemDM == this)
        SystemDM = nullptr;
}

void TSystemDM::CreateSettings()
{
    // The pointers copied below come from this object, and the destructor deletes only Settings,
    // so none of them is deleted separately.
    Settings = new TAppSettings(m_programDir, this);
    StartAppIniFile = Settings->StartAppIniFile;
    AppIniFile = Settings->AppIniFile;
    PropStorageStart = Settings->PropStorageStart;
    SystemPropStorage = Settings->SystemPropStorage;
    m_helpFile = QDir(m_programDir).filePath(u"Vorta.hlp"_s);
}

QString TSystemDM::LoginIniPath(const QString& programDir)
{
    return TAppSettings::LoginIniPath(programDir);
}

QString TSystemDM::GetWindowsDir()
{
    return TAppSettings::GetWindowsDir();
}

vorta::settings::PropStorage* TSystemDM::KeepDialogSize(QWidget* Dialog, const QString& Section,
                                                        QSize DefaultSize, QSize Minimum)
{
    auto* storage = new vorta::settings::PropStorage(Dialog, Dialog);
    storage->setSection(Section);
    // Unreadable text gives 0 from toInt and is raised to the minimum: with a minimum width of
    // 400, "abc" becomes 400 and "5000" becomes 3000. Minimum must not exceed 3000 x 2000, since
    // std::clamp needs its low bound no higher than its high one.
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
    // Applied before restore, so that a stored size replaces the default and not the reverse.
    Dialog->resize(DefaultSize);
    if (SystemDM && SystemDM->AppIniFile) {
        storage->setIniFile(SystemDM->AppIniFile);
        storage->restore();
    }
    return storage;
}

QString TSystemDM::GenFileName()
{
    return TAppSettings::GenFileName();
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
    // The object name repeats the member name, and an empty key sequence leaves the command
    // without a shortcut. Each action is a child of this module and is deleted with it.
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
    Print = make("Print", u"Печать"_s, QKeySequence(u"Ctrl+P"_s));
    Print->setToolTip(u"Список отчетов текущего модуля"_s);
    Print->setStatusTip(u"Список отчетов текущего модуля"_s);
    Print->setIcon(vorta::widgets::ImageList::icon(11));
}

// The list is written out by hand, so a new shared command must be added here as well as in
// CreateSystemActions.
QList<QAction*> TSystemDM::SystemActions() const
{
    return {GridSelectAll,     GridCopy,   GridPaste, GridSaveSelection,
            GridFont,          GridColor,  TreeFont,  TreeColor,
            SetColumnsVisible, SetShotCut, Find,      RefreshAllDataSet, Print};
}
