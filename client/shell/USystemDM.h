#pragma once

#include "client/data/UDataSetGroup.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QProgressBar>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>

class QAction;
class QComboBox;
class QModelIndex;

namespace vorta::db {
class AbstractDataSet;
class DataSet;
class Field;
} // namespace vorta::db
namespace vorta::expr {
class Value;
}
namespace vorta::report {
struct RunContext;
class Template;
namespace designer {
struct DesignContext;
}
} // namespace vorta::report
namespace vorta::grid {
class DBGrid;
}
namespace vorta::tree {
class DBTreeView;
}
namespace vorta::settings {
class IniFile;
class PropStorage;
} // namespace vorta::settings

class TAppSettings;

// The system data module: settings files, data-set group helpers, grid services and the shared
// commands that module windows put into their menus and tool bars.
class TSystemDM : public QObject
{
    Q_OBJECT
public:
    // DataModuleCreate: points the settings files at their places and restores the start-up values.
    // programDir is the folder of VTlogin.ini and Vorta.hlp (the program's folder by default).
    explicit TSystemDM(QObject* parent = nullptr, const QString& programDir = {});
    // DataModuleDestroy: saves the start-up values and the per-user values, deletes the temporary
    // per-user settings file.
    ~TSystemDM() override;

    // --- Start-up and settings files (UStartClass / USystemDM.cpp) ---

    // The system's temporary-files folder, always ending in the platform's separator.
    static QString GetWindowsDir();
    // A new unique identifier in its text form with braces and hyphens, followed by ".ini".
    static QString GenFileName();
    // Records the progress bar that the group helpers drive (none: nothing is drawn).
    void SetProgressBar(QProgressBar* ProgressBar);
    QProgressBar* ProgressBar() const;
    // The per-user CharSet value: 238 (East European) or 1 (the system default).
    int GetFontCharSet() const;

    QString ProgramDir() const { return m_programDir; }
    // Full path of the help file beside the program.
    QString HelpFile() const { return m_helpFile; }
    // The machine settings file VTlogin.ini beside the program, or in the per-user config
    // folder when the program's folder is not writable.
    static QString LoginIniPath(const QString& programDir);
    // A storage that keeps a dialog's width and height in a section of the per-user settings:
    // the dialog gets DefaultSize, then the stored size within Minimum and 3000 x 2000. The
    // dialog saves it (storage->save()) when it closes; without the system module nothing is kept.
    static vorta::settings::PropStorage* KeepDialogSize(QWidget* Dialog, const QString& Section,
                                                        QSize DefaultSize, QSize Minimum);

    // The settings files are the data layer's (client/data/UAppSettings.h); these are its members.
    TAppSettings* Settings = nullptr;
    vorta::settings::IniFile* StartAppIniFile = nullptr; // VTlogin.ini
    vorta::settings::IniFile* AppIniFile = nullptr;      // the temporary per-user settings file
    vorta::settings::PropStorage* PropStorageStart = nullptr; // "При старте": IsSetAlone, IsSetCurs
    vorta::settings::PropStorage* SystemPropStorage = nullptr; // "Параметры": IsSetColumn, ...

    // --- Data-set group helpers, forwarded to the data layer's (client/data/UDataSetGroup.h) ---

    // 0 when every data set opened, -1 after showing the server message of each failure.
    int OpenDataSet(const TDataSetGroup& DataSets, bool Connect);
    void CloseDataSet(const TDataSetGroup& DataSets);
    int PrepareDataSet(const TDataSetGroup& DataSets);
    int RefreshDataSet(const TDataSetGroup& DataSets);
    // Refreshes only the open members of the group; closed ones stay closed.
    int RefreshDataSetCheck(const TDataSetGroup& DataSets);
    void CreateRecordCopy(vorta::db::DataSet* DataSet);
    // Kind 0: 1 January of the date's year; kind 1: 31 December of the year one month later.
    static QDate SetPeriodView(int Kind, const QDate& Date);
    // The system currency from OPTIONS, "USD" when it cannot be read.
    QString GetCurrencyName();
    static QString ReplaceStr(const QString& Text, const QString& Search, const QString& Replace);
    // Kind 0: the units of measure; kind 1: the currency codes.
    static void SetComboItems(QComboBox* Combo, int Kind);
    // The entries SetComboItems gives (grid pick lists take them as well).
    static QStringList ComboItems(int Kind);
    // Kind 0/1: units or currencies as entries and stored values (item data); 2: currencies only.
    static void SetComboValues(QComboBox* Combo, int Kind);
    // The node's text preceded by each ancestor's text and "\", empty for an invalid node.
    static QString FullPath(const QModelIndex& Node);

    // --- Grid services and shared commands (USystemDMGrid.cpp) ---

    void SetGridTitle(const QList<vorta::grid::DBGrid*>& Grids);
    void OnSortMarkingChanged(vorta::grid::DBGrid* Grid);
    // False cancels a title click (the focused grid's data set is closed).
    bool GridTitleBtnClick(vorta::grid::DBGrid* Grid);
    void RefreshSum(vorta::grid::DBGrid* Grid);
    void SetColsVisible(vorta::grid::DBGrid* Grid);
    // The grid or data tree that has the keyboard focus (or holds the focused editor), or null.
    vorta::grid::DBGrid* FocusedGrid() const;
    vorta::tree::DBTreeView* FocusedTree() const;
    // The module window the main window shows now (none: null); set by the main window.
    std::function<QWidget*()> ShownWindow;

    // Connects the shared commands to their handlers and their enabling rules; the commands
    // themselves (caption, shortcut, hint) are created by the constructor.
    void ConnectGridActions();
    // Re-evaluates every shared command's enabling rule (run whenever the user interface is idle).
    void SystemActionsUpdate();

    void GridSelectAllExecute();
    void GridCopyExecute();
    void GridPasteExecute();
    void GridSaveSelectionExecute();
    void GridFontExecute();
    void GridColorExecute();
    void TreeFontExecute();
    void TreeColorExecute();
    void SetColumnsVisibleExecute();
    void SetShotCutExecute();
    void FindExecute();
    void RefreshAllDataSetExecute();

    QAction* GridSelectAll = nullptr;     // "Выделить все", Shift+Ctrl+A
    QAction* GridCopy = nullptr;          // "Копировать в буфер", Shift+Ctrl+C
    QAction* GridPaste = nullptr;         // "Вставить", Shift+Ctrl+V
    QAction* GridSaveSelection = nullptr; // "Сохранить в файл...", Shift+Ctrl+S
    QAction* GridFont = nullptr;          // "Шрифт колонки"
    QAction* GridColor = nullptr;         // "Цвет колонки"
    QAction* TreeFont = nullptr;          // "Шрифт"
    QAction* TreeColor = nullptr;         // "Цвет"
    QAction* SetColumnsVisible = nullptr; // "Параметры сетки"
    QAction* SetShotCut = nullptr;        // "Команды модуля"
    QAction* Find = nullptr;              // "Контекстный поиск", F7
    QAction* RefreshAllDataSet = nullptr; // "Обновить данные", F5
    QAction* Print = nullptr;             // "Печать", Ctrl+P
    // All shared commands, in the order of the table above.
    QList<QAction*> SystemActions() const;

    // --- Reports (USystemDMReports.cpp) ---

    // The report engine's run settings: the program's connection, the parameters dialog and
    // progress window over Parent, and the program's functions (IBReportUserFunction).
    vorta::report::RunContext IBReport(QWidget* Parent) const;
    // Shows the report whose template is the REPORTFORM field (null: an empty report); any
    // failure is shown as "Ошибка! Сообщение сервера:\r%s" and goes no further.
    void RunReport(vorta::db::Field* ReportForm, QWidget* Parent = nullptr);
    // The same, but prints through the print dialog instead of previewing.
    void PrintReport(vorta::db::Field* ReportForm, QWidget* Parent = nullptr);
    // "Печать": the system reports of the shown module window in TReportUnitDlg.
    void PrintExecute();
    void PrintUpdate();
    // The function hook of the reports: GETAPPVALUE, GETCURRENCYLIST, GETAMOUNTBYWORDS,
    // GETAMOUNTBYWORDSRUS; false declines a name that is none of them. Bad arguments throw
    // report::Error naming the function.
    bool IBReportUserFunction(const QString& Name, const QList<vorta::expr::Value>& Args,
                              vorta::expr::Value& Result) const;
    // The template designer's settings: the program's connection and functions, the test
    // values of GETAPPVALUE, the per-user settings file and IBDesignerSaveReport.
    vorta::report::designer::DesignContext IBDesigner(QWidget* Parent) const;
    // Designs the template of the REPORTFORM field (null: a blank page) under the report's name;
    // true when the design was saved, Designed then holding it. A stored template that cannot
    // be read is shown with the engine's message and the designer does not open. Nothing is
    // written: the caller stores the design.
    bool DesignReport(vorta::db::Field* ReportForm, const QString& ReportName,
                      vorta::report::Template& Designed, QWidget* Parent = nullptr) const;
    // The designer's save handler. Save (SaveAs false) leaves Saved as it came; save as sets it
    // false, so that only a save counts as saving into the database, and asks "Сохранить отчет
    // в виде файла?": on Yes the template goes into the ".frf" file chosen in SystemSaveDialog.
    static void IBDesignerSaveReport(const vorta::report::Template& Report,
                                     const QString& ReportName, bool SaveAs, bool& Saved,
                                     QWidget* Parent = nullptr);
    // A save-file dialog titled "Зберегти" (with overwrite prompt); empty when cancelled.
    static QString SystemSaveDialog(const QString& DefaultExt, const QStringList& Filters,
                                    QWidget* Parent = nullptr);

    // A function description for the expression builder: category, name and "Call/Text".
    struct TReportFunction
    {
        QString Category;
        QString Name;
        QString Description;
    };
    // The descriptions registered at start-up, under "Параметры приложения".
    QList<TReportFunction> ReportFunctions;

private:
    void CreateSystemActions();
    void CreateSettings();
    void RegisterReportFunctions();
    void RunGuardedReport(vorta::db::Field* ReportForm, QWidget* Parent, bool Print);

    QString m_programDir;
    QString m_helpFile;
    QPointer<QProgressBar> m_progressBar;
};

// The one system data module of the run.
extern TSystemDM* SystemDM;
