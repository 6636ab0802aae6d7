#pragma once

#include <QObject>
#include <QString>
#include <memory>

class TFAppDM;
class TMasterForm;
class TSingleInstance;
class TSystemDM;

// Runs the start-up sequence: the system data module, the single-instance check, the
// application data module, the main window and the welcome window; and ends the run in reverse.
class TStartClass : public QObject
{
    Q_OBJECT
public:
    // programDir: the folder of VTlogin.ini and the help file (the program's folder by default).
    explicit TStartClass(const QString& programDir = {}, QObject* parent = nullptr);
    ~TStartClass() override;

    // True when start-up ended early (another copy runs); the program then ends.
    bool Terminated() const { return m_terminated; }

    static QString ApplicationTitle();

    TSystemDM* SystemDMObject() const { return m_systemDM.get(); }
    TFAppDM* FAppDMObject() const { return m_fappDM.get(); }
    TMasterForm* MasterFormObject() const { return m_masterForm.get(); }

private:
    std::unique_ptr<TSingleInstance> m_instance;
    std::unique_ptr<TSystemDM> m_systemDM;
    std::unique_ptr<TFAppDM> m_fappDM;
    std::unique_ptr<TMasterForm> m_masterForm;
    bool m_terminated = false;
};
