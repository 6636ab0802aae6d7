#pragma once

#include "client/data/UModuleParams.h"
#include "client/shell/UModuleContext.h"
#include "client/shell/USlaveForm.h"

#include <QDateTime>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <functional>
#include <type_traits>

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QSplitter;
class QToolBar;
class QToolButton;

namespace vorta::settings {
class PropStorage;
}
namespace vorta::widgets {
class OutlookBar;
class StatusBar;
class WindowButtonGroup;
} // namespace vorta::widgets

// One row of the module table: outlook list and item, the window class, kind 0 window / 1 dialog,
// and how to create it (none while the module is not built: the item then has no row). The
// factory gets the modules the window is to work with.
struct TUnits
{
    using Factory = std::function<QWidget*(QWidget* Owner, const TModuleContext& Context)>;
    QString ListName;
    int ItemIndex = 0;
    const QMetaObject* FormClass = nullptr;
    quint8 Kind = 0;
    Factory Create;
};

// A document window class of the dispatcher, created with the record it is opened for.
struct TDocumentKind
{
    using Factory = std::function<TSlaveForm*(QWidget* Owner, const TModuleParams& Params,
                                              const TModuleContext& Context)>;
    const QMetaObject* FormClass = nullptr;
    QString CaptionPrefix;
    Factory Create;
};

// The main window: outlook bar and "&Модули" menu of the module table, the work area with the
// current window, the window-button bar and window menu, and the document dispatcher.
class TMasterForm : public QMainWindow
{
    Q_OBJECT
public:
    explicit TMasterForm(QWidget* parent = nullptr);
    ~TMasterForm() override;

    // The sixteen rows of the module table, in their fixed order.
    static QList<TUnits>& Units();
    // Gives a row its window or dialog class; later modules register theirs at start-up.
    static void RegisterUnit(const QString& ListName, int ItemIndex, const QMetaObject* FormClass,
                             TUnits::Factory Create);
    // A class constructed from (Owner, Context) gets the context; a dialog that needs no
    // module may take the owner alone.
    template <class T> static void RegisterUnit(const QString& ListName, int ItemIndex)
    {
        RegisterUnit(ListName, ItemIndex, &T::staticMetaObject,
                     [](QWidget* Owner, const TModuleContext& Context) -> QWidget* {
                         if constexpr (std::is_constructible_v<T, QWidget*, const TModuleContext&>)
                             return new T(Owner, Context);
                         else
                             return new T(Owner);
                     });
    }
    // The document kinds 1 to 6 (index 0 unused).
    static QList<TDocumentKind>& DocumentKinds();
    static void RegisterDocument(int Kind, const QMetaObject* FormClass,
                                 TDocumentKind::Factory Create);
    template <class T> static void RegisterDocument(int Kind)
    {
        RegisterDocument(
            Kind, &T::staticMetaObject,
            [](QWidget* Owner, const TModuleParams& Params,
               const TModuleContext& Context) -> TSlaveForm* {
                if constexpr (std::is_constructible_v<T, QWidget*, const TModuleParams&,
                                                      const TModuleContext&>)
                    return new T(Owner, Params, Context);
                else
                    return new T(Owner, Params);
            });
    }
    // The caption of a document window: prefix, number, " от ", short date, suffix.
    static QString DocumentCaption(const TModuleParams& Params);
    // The modules this main window hands to the windows it creates.
    TModuleContext Context() const;
    // Help context of a window class name (360 when it has none).
    static int HelpContextOf(const QString& ClassName);

    // Row of the module table for this list and item (a row without a class counts as none).
    int FindModule(const QString& ListName, int ItemIndex) const;
    // The item-click handler of every outlook list.
    void OpenModule(const QString& ListName, int ItemIndex);
    // Opens or re-activates a window of this class with this caption.
    void OpenWindowByClass(const QMetaObject* FormClass, const QString& Caption);
    void AddWindow(TSlaveForm* Window, const QString& Caption);
    void SetCurrentWindow(TSlaveForm* Window);
    // Lends the window's edit menu to "Правка", which is disabled while it has no entries.
    void SetEditMenu(TSlaveForm* Window);
    void SelectOutlookItem(const TSlaveForm* Window);
    TSlaveForm* CurrentWindow() const { return m_current; }
    void CloseUnitBtnClick();
    void CloseAllWindowsExecute();
    void ShowWellCome();
    void ShowExchange();
    void OpenDocumentWindow(const TModuleParams& Params);
    // Opens the help viewer at the current window's context.
    void ShowHelp();
    // The help context F1 opens now.
    int CurrentHelpContext() const;

    // The registered windows, in button order, and their captions.
    QList<TSlaveForm*> Windows() const;
    QStringList WindowCaptions() const;
    // Captions of the "&Модули" entries, "-" for separators.
    QStringList ModuleMenuCaptions() const;
    // Runs the "&Модули" entry at this position, as a click on it does.
    void ModulesMenuClick(int Position);
    // The window that was active when the main window was last activated.
    QWidget* ActiveWindowOnActivate() const { return m_activeOnActivate; }

    // Places a window in the work area / drops a window that is going away (TSlaveForm::Closing).
    void EmbedWindow(TSlaveForm* Window);
    void ForgetWindow(TSlaveForm* Window);

    QWidget* WorkPanel = nullptr;
    QToolBar* MasterToolBar = nullptr;
    // Pages "Работа", "Склад", "Сервис" with the lists MasterP1, MasterP2, MasterP3.
    vorta::widgets::OutlookBar* MasterOutlookBar = nullptr;
    QLabel* CaptionPanel = nullptr;
    QToolButton* CloseUnitBtn = nullptr;
    QToolButton* CallUnitBtn = nullptr;
    vorta::widgets::WindowButtonGroup* WindowsGroup = nullptr;
    vorta::widgets::StatusBar* MasterStatusBar = nullptr;
    QProgressBar* MasterProgressBar = nullptr;
    QMenu* FileMenu = nullptr;
    QMenu* EditMenuBtn = nullptr;
    QMenu* ModulesMenu = nullptr;
    QMenu* ViewMenu = nullptr;
    QMenu* WindowMenu = nullptr;
    QMenu* HelpMenu = nullptr;
    QAction* CheckCursAtStart = nullptr;
    QAction* ExchangeAction = nullptr;
    QAction* ExitAction = nullptr;
    QAction* ShowPanel = nullptr;
    QAction* ShowWindowList = nullptr;
    QAction* CloseAllWindows = nullptr;
    QAction* CloseWindow = nullptr;
    QAction* AboutAction = nullptr;
    QAction* HelpContents = nullptr;
    QAction* HelpAction = nullptr;
    QAction* HomePage = nullptr;
    QAction* MailSupport = nullptr;
    vorta::settings::PropStorage* MasterPropStorage = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct WindowEntry
    {
        QPointer<TSlaveForm> Window;
        QString Caption;
        QAction* MenuEntry = nullptr;
    };

    // Forgets the window when it goes away.
    void FollowWindow(TSlaveForm* Window);
    // Follows the data module's signals (idle time-out, connection made).
    void ConnectDataModule();
    void CreateActions();
    void CreateMenus();
    void CreateToolBar();
    void CreateOutlookBar();
    void CreateWorkArea(QSplitter* splitter);
    void CreateStatusBar();
    void CreatePropStorage();
    void BuildModulesMenu();
    void SelectButton(int index);
    int IndexOf(const QWidget* window) const;
    TSlaveForm* FindWindowOfClass(const QMetaObject* FormClass) const;
    void OpenDialog(const TUnits& Unit);
    void ShowStatusHint(const QString& hint);
    void OpenUrl(const QString& url);
    void UpdateWindowMenuChecks(int index);
    void WindowButtonSelected(QWidget* window);

    QList<WindowEntry> m_windows;
    QPointer<TSlaveForm> m_current;
    QMenu* m_pageMenu = nullptr;
    QList<int> m_menuRows; // module-table row of each "&Модули" entry, -1 for separators
    QPointer<QWidget> m_activeOnActivate;
    bool m_closing = false;
};

// The one main window of the run.
extern TMasterForm* MasterForm;
