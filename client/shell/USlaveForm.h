#pragma once

#include "client/shell/UModuleContext.h"

#include <QList>
#include <QString>
#include <QWidget>

class QAction;
class QMenu;
class QSplitter;
class QToolBar;
class QToolButton;

namespace vorta::settings {
class PropStorage;
}

// Base class of module and document windows: embeds the window in the main window's work area,
// lends its tool-bar commands and edit menu to the main window while it is current, and keeps
// its settings in its section of the per-user settings.
class TSlaveForm : public QWidget
{
    Q_OBJECT
public:
    // Context: the modules the window works with (by default the run's, as the global names
    // give them); the registry's factory hands over the main window's.
    explicit TSlaveForm(QWidget* Owner = nullptr,
                        const TModuleContext& Context = TModuleContext::Current());
    ~TSlaveForm() override;

    const TModuleContext& Context() const { return m_context; }

    // Re-reads the window's data when it becomes current or on "Обновить данные".
    virtual void ActivateHook();
    // Brings the window's commands in line with its state; run by the shell's action dispatcher
    // (TActionDispatcher) while the window is visible. The default has nothing to do.
    virtual void UpdateActions();

    // Help context of the window (0: the general topic).
    int HelpContext() const { return m_helpContext; }
    void SetHelpContext(int Context) { m_helpContext = Context; }

    // The key of the document a document window was opened for (0 for module windows).
    int DocumentKey() const { return m_documentKey; }
    void SetDocumentKey(int Key) { m_documentKey = Key; }

    // Called by the main window only: lends the tool-bar commands to MasterToolBar and the
    // edit menu, runs ActivateHook and shows the window; the reverse hides it and takes them back.
    void Activate(QToolBar* MasterToolBar);
    void Deactivate(QToolBar* MasterToolBar);

    // Places the window in the main window's work area, hidden until it becomes current.
    void EmbedIn(QWidget* WorkArea);

    // Restores the window's section (after the derived window has built its components) and
    // saves it; saving happens once, at the latest on destruction.
    void RestoreSlaveSettings();
    void SaveSlaveSettings();

    // Keeps the size of one pane of a splitter (a memo's height, a panel's width) in the
    // window's section under Key, within Min and Max; a stored value that is no size is ignored.
    void KeepPaneSize(const QString& Key, QSplitter* Splitter, int Pane, int Min = 1,
                      int Max = 100000);

    // Gives a control of the window its context menu: the commands in order, a null one
    // standing for a separator. The menu is named after the control ("<name>Popup").
    QMenu* AddPopupMenu(QWidget* Control, const QList<QAction*>& Commands);

    // Holds the window's tool-bar commands while it is not current; never shown itself.
    QToolBar* SlaveToolBar = nullptr;
    vorta::settings::PropStorage* SlavePropStorage = nullptr;
    // The window's edit pop-up menu, lent to the main window's "&Правка".
    QMenu* EditMenu = nullptr;
    // The commands lent to the main window now.
    QList<QAction*> LentControls;

signals:
    // The window is being destroyed (its own parts are gone already).
    void Closing(TSlaveForm* Window);

private:
    TModuleContext m_context;
    int m_helpContext = 0;
    int m_documentKey = 0;
    bool m_saved = false;

protected:
    // Ends a constructor that could not open the window's data: "Ошибка при иницилизации
    // модуля!". The half-made window keeps the user's stored settings: it never read them, and
    // the settings of a derived class that is already gone cannot be read for saving either.
    [[noreturn]] void InitFailed();
    // Adds to SlaveToolBar the "Создать" button (image 5), a drop-down of the window's "new"
    // commands, with its hint; TextBeside shows the caption beside the image.
    QToolButton* AddNewButton(const QList<QAction*>& NewActions, const QString& ToolTip,
                              bool TextBeside = false);

private:
};
