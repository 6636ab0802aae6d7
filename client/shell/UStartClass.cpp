/*
 * Starts the application in its constructor and takes it down in its destructor. The system data
 * module comes first because its stored options decide whether a second copy may run and whether
 * exchange rates are offered. The login dialog is installed on the second data module before the
 * main window is created.
 */
#include "client/shell/UStartClass.h"

#include "client/data/UFAppDM.h"
#include "client/shell/ULoginDlg.h"
#include "client/shell/UMasterForm.h"
#include "client/shell/USingleInstance.h"
#include "client/shell/USystemDM.h"
#include "platform/settings/PropStorage.h"
#include "platform/ui/Ui.h"

#include <QApplication>

using namespace Qt::StringLiterals;

QString TStartClass::ApplicationTitle()
{
    return u"Vorta 1.1 ® Selvar"_s;
}

TStartClass::TStartClass(const QString& programDir, QObject* parent) : QObject(parent)
{
    QGuiApplication::setApplicationDisplayName(ApplicationTitle());
    m_systemDM = std::make_unique<TSystemDM>(nullptr, programDir);

    if (m_systemDM->PropStorageStart->storedIntValue(u"IsSetAlone"_s, 0) == 1) {
        m_instance = std::make_unique<TSingleInstance>();
        // The title names the lock files, so only copies with the same title exclude each other.
        if (!m_instance->IsFirstInstance(QGuiApplication::applicationDisplayName())) {
            vorta::ui::error(u"Ошибка! Только один экземпляр программы может быть запущен!"_s);
            // Returning here leaves m_fappDM and m_masterForm null, which the destructor allows
            // for.
            m_terminated = true;
            QCoreApplication::exit(0);
            return;
        }
    }

    m_fappDM = std::make_unique<TFAppDM>(nullptr, m_systemDM->ProgramDir());
    TLoginDlg::Install(m_fappDM.get());
    m_masterForm = std::make_unique<TMasterForm>();
    m_masterForm->setWindowTitle(QGuiApplication::applicationDisplayName());
    m_masterForm->show();
    m_systemDM->SetProgressBar(m_masterForm->MasterProgressBar);
    m_masterForm->ShowWellCome();

    if (m_systemDM->PropStorageStart->storedIntValue(u"IsSetCurs"_s, 0) == 1 &&
        vorta::ui::confirm(u"Вы хотите проверить курсы валют?"_s, m_masterForm.get()))
        m_masterForm->ShowExchange();
}

TStartClass::~TStartClass()
{
    // The last created goes first: module windows with the main window, then the data modules.
    if (m_masterForm && m_masterForm->isVisible())
        m_masterForm->close();
    // Module windows save their settings as they are destroyed, so the system data module that
    // supplies their ini file must outlive them.
    m_masterForm.reset();
    m_fappDM.reset();
    m_systemDM.reset();
    // The mark is released last, so with the single-copy option on, a new copy is refused until
    // this one has finished saving.
    m_instance.reset();
}
