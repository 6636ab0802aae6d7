#include "client/shell/USlaveForm.h"

#include "client/shell/UActionDispatcher.h"
#include "client/shell/UMasterForm.h"
#include "client/shell/USystemDM.h"
#include "platform/grid/DBGrid.h"
#include "platform/settings/PropStorage.h"
#include "platform/tree/DBTreeView.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TSlaveForm::TSlaveForm(QWidget* Owner, const TModuleContext& Context)
    : QWidget(Owner ? Owner : (Context.Master ? Context.Master->WorkPanel : nullptr)),
      m_context(Context)
{
    LentControls.reserve(10);
    // An embedded window: no frame of its own, filling the main window's work area.
    setWindowFlags(Qt::Widget);
    if (m_context.Master && parentWidget() == m_context.Master->WorkPanel)
        m_context.Master->EmbedWindow(this);

    SlaveToolBar = new QToolBar(this);
    SlaveToolBar->setObjectName(u"SlaveToolBar"_s);
    SlaveToolBar->hide();
    EditMenu = new QMenu(this);
    EditMenu->setObjectName(u"EditMenu"_s);

    TActionDispatcher::Instance()->AddWindow(this);

    SlavePropStorage = new vorta::settings::PropStorage(this, this);
    SlavePropStorage->setObjectName(u"SlavePropStorage"_s);
    if (m_context.System)
        SlavePropStorage->setIniFile(m_context.System->AppIniFile);
}

TSlaveForm::~TSlaveForm()
{
    SaveSlaveSettings();
    // The run's main window, which may be on its way out: it has reset its global name by then.
    if (MasterForm)
        MasterForm->ForgetWindow(this);
}

void TSlaveForm::ActivateHook() {}

void TSlaveForm::UpdateActions() {}

void TSlaveForm::Activate(QToolBar* MasterToolBar)
{
    // The commands keep their order on the main tool bar; they are taken back on deactivation.
    const QList<QAction*> actions = SlaveToolBar->actions();
    for (QAction* action : actions) {
        SlaveToolBar->removeAction(action);
        MasterToolBar->addAction(action);
        LentControls.append(action);
    }
    ActivateHook();
    show();
}

void TSlaveForm::Deactivate(QToolBar* MasterToolBar)
{
    hide();
    for (QAction* action : std::as_const(LentControls)) {
        MasterToolBar->removeAction(action);
        SlaveToolBar->addAction(action);
    }
    LentControls.clear();
}

void TSlaveForm::RestoreSlaveSettings()
{
    // Settings are kept per section; a window that names none has nothing to restore.
    if (SlavePropStorage->section().isEmpty() || !SlavePropStorage->iniFile())
        return;
    SlavePropStorage->restore();
    // Column layouts and tree looks travel in the same section, keyed by each view's name.
    const QString section = SlavePropStorage->section();
    auto& file = *SlavePropStorage->iniFile();
    for (auto* grid : findChildren<vorta::grid::DBGrid*>())
        if (!grid->objectName().isEmpty())
            grid->restoreLayout(file, section);
    for (auto* tree : findChildren<vorta::tree::DBTreeView*>())
        if (!tree->objectName().isEmpty())
            tree->restoreLayout(file, section);
}

void TSlaveForm::SaveSlaveSettings()
{
    if (m_saved)
        return;
    m_saved = true;
    if (SlavePropStorage->section().isEmpty() || !SlavePropStorage->iniFile())
        return;
    SlavePropStorage->save();
    const QString section = SlavePropStorage->section();
    auto& file = *SlavePropStorage->iniFile();
    for (const auto* grid : findChildren<vorta::grid::DBGrid*>())
        if (!grid->objectName().isEmpty())
            grid->saveLayout(file, section);
    for (const auto* tree : findChildren<vorta::tree::DBTreeView*>())
        if (!tree->objectName().isEmpty())
            tree->saveLayout(file, section);
}
