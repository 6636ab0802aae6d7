#pragma once

class QWidget;
class TFAppDM;
class TMasterForm;
class TSystemDM;

// What a module window works with: the application data module, the system data module and the
// main window. The registry's factory hands one to each window it creates, so that a window never
// reaches for the run's global names and a test can build a window against modules of its own.
// Any member may be null (a window shown without a main window, a test without a connection).
struct TModuleContext
{
    TFAppDM* AppDM = nullptr;
    TSystemDM* System = nullptr;
    TMasterForm* Master = nullptr;
    // The main window's work area, where a window without an owner of its own is embedded.
    QWidget* WorkArea = nullptr;

    // The run's modules, as the global names FAppDM, SystemDM and MasterForm give them now
    // (defined with the main window, UMasterForm.cpp).
    static TModuleContext Current();
};
