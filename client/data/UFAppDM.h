#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <functional>

namespace vorta::db {
class DataSet;
class DataSetsContainer;
class Database;
class Error;
class MemoryDataSet;
class SecurityService;
class Transaction;
enum class DataSetEvent;
enum class PostErrorAction;
} // namespace vorta::db

// Event codes a data-set container passes to its window's handler, raised at the data-set
// event of the same name (BeforeCancel just after it, OnNewRecord after the key and defaults).
using DataSetEventKind = vorta::db::DataSetEvent;

// One page of the record dialog: the data-set component name it edits and the comma-separated
// lookup data sets of TFAppDM opened while it is shown.
struct TEditDialogRow
{
    const char* DataSetName;
    const char* LookupDataSets;
};

// The record-dialog pages; a row's position is its page number.
extern const std::array<TEditDialogRow, 32> EditDialogTable;

// What a post-error handler tells the data set to do next.
using TDataAction = vorta::db::PostErrorAction;

// Protocol of the server security service, mapped from "Network Setting"/protocol.
enum class TSecurityProtocol { Local, TCP, SPX, NamedPipe };

// The application data module: the one database connection and its transactions, login, the
// version check and upgrade, the per-user settings in the database, the record-editing protocol
// and the shared lookup data sets.
class TFAppDM : public QObject
{
    Q_OBJECT
public:
    // Creating the module opens no connection. programDir is where VTlogin.ini is looked for.
    explicit TFAppDM(QObject* parent = nullptr, const QString& programDir = {});
    // DataModuleDestroy: writes the per-user settings back when a connection was made.
    ~TFAppDM() override;

    // --- Connection and login (UFAppDM.cpp) ---

    // Loads the connection settings of VTlogin.ini into FIBAppDB and AppSecuritySrv.
    void GetIBSetting();
    // Connects if needed, then checks the database version; true when the database is usable.
    bool IBConnect();
    // The login dialog's check: reconnects with these credentials; false after the server message.
    bool IBLoginDlgCheckUser(const QString& UserName, const QString& Password);
    bool CheckDatabaseVersion();
    // Step 1 adds OPTIONS.VERDATA; step 2 runs the database folder's upgrade scripts and stock
    // rules (database/tool/DatabaseUpgrade.h) and stamps "1.1".
    bool UpgradeDatabase(int Step);
    static TSecurityProtocol ProtocolFromName(const QString& Name);

    void FIBAppDBConnect();
    void FIBAppDBTimeout();
    void FIBAppDBBeforeDisconnect();
    void FIBAppDBLostConnect(const vorta::db::Error& E);
    void pFibErrorHandler1FIBErrorEvent(const vorta::db::Error& E);

    // Ends the program (the idle time-out with a modal dialog open, a lost connection);
    // replaceable so that tests can observe it.
    std::function<void()> TerminateApplication;
    // Asks the user for a name and password after a refused login, checking each answer with
    // IBLoginDlgCheckUser; true once connected. The shell installs its login dialog here
    // (TLoginDlg::Install); unset, a refused login is final.
    std::function<bool(TFAppDM& AppDM)> LoginPrompt;

    QString LoginIniPath() const { return m_loginIniPath; }
    // Server and protocol given to the security service by GetIBSetting.
    QString SecurityServerName() const { return m_securityServer; }
    TSecurityProtocol SecurityProtocol() const { return m_securityProtocol; }
    // user_name and password lines given to the security service.
    QStringList SecurityParams() const { return m_securityParams; }

    vorta::db::Database* FIBAppDB = nullptr;
    vorta::db::Transaction* TrRead = nullptr;
    vorta::db::Transaction* TrWrite = nullptr;
    vorta::db::Transaction* LockTrans = nullptr;
    vorta::db::Transaction* UpgradeTrans = nullptr;
    vorta::db::SecurityService* AppSecuritySrv = nullptr;
    // The current user's row of USERPROFILE (open once a connection was made).
    vorta::db::DataSet* UserProfile = nullptr;

    // --- Record-editing protocol (UFAppDMRecord.cpp) ---

    // Page of the record dialog for the data set's component name, or -1.
    int GetDataSetIndex(vorta::db::DataSet* DataSet) const;
    // The handler of CommonApp.
    void CommonAppDataSetEvent(vorta::db::DataSet* DataSet, int Event);
    // Asks, deletes the current row and commits; true when it was deleted.
    bool DeleteRecordDlg(vorta::db::DataSet* DataSet);
    // Mode 0 post and commit, 1 cancel and roll back; 0 on success, -1 when the post failed.
    int SaveDataSet(vorta::db::DataSet* DataSet, int Mode);
    void CommonPostError(vorta::db::DataSet* DataSet, const vorta::db::Error& E,
                         TDataAction& Action);
    // Inserts a copy of the current row (without its key and blobs) and saves it.
    void CreateRecordCopy(vorta::db::DataSet* DataSet);
    // Creates CommonApp and the lookup and report data sets below.
    void CreateRecordDataSets();

    // Opens the record dialog for a data set on a page; replaceable so that tests can observe it.
    std::function<void(vorta::db::DataSet* DataSet, int Page)> RecordDialogFactory;

    vorta::db::DataSetsContainer* CommonApp = nullptr;
    vorta::db::DataSet* ReportL1Dlg = nullptr;
    vorta::db::DataSet* ReportL2Dlg = nullptr;
    vorta::db::DataSet* CustomerL1Dlg = nullptr;
    vorta::db::DataSet* CommodityL0Dlg = nullptr;
    vorta::db::DataSet* CommodityL1Dlg = nullptr;
    vorta::db::DataSet* CommodityL2Dlg = nullptr;
    vorta::db::DataSet* CommodityDlg = nullptr;
    vorta::db::DataSet* DiscountCategoryDlg = nullptr;
    vorta::db::DataSet* SupplyCategoryDlg = nullptr;
    vorta::db::DataSet* DepotDlg = nullptr;
    vorta::db::DataSet* SupplierDlg = nullptr;
    vorta::db::DataSet* CustomerDlg = nullptr;
    // The shared report data sets (report storage).
    vorta::db::DataSet* ReportL1 = nullptr;
    vorta::db::DataSet* ReportL2 = nullptr;
    vorta::db::DataSet* Report = nullptr;
    vorta::db::DataSet* SystemReport = nullptr;
    // The kinds of report and the module windows that own system reports: memory tables
    // refilled with their fixed rows on every opening (ReportTypesAfterOpen,
    // ReportModuleListAfterOpen). SystemReport follows ReportModuleList's ClassName.
    vorta::db::MemoryDataSet* ReportTypes = nullptr;
    vorta::db::MemoryDataSet* ReportModuleList = nullptr;
    // The system reports of one window class (parameter ClassName), read only and outside
    // the container: open only while the "Печать" dialog is shown.
    vorta::db::DataSet* ReportForUnit = nullptr;
    void ReportTypesAfterOpen();
    void ReportModuleListAfterOpen();
    // A lookup or report data set of this module by component name (case-insensitive), or null.
    vorta::db::DataSet* FindDataSet(const QString& Name) const;

    // --- Context search (client/shell/USearchDlg.cpp) ---

    // Shows the search dialog over the select with the (column, caption) pairs; Result becomes
    // the chosen row's ResultField value, or null when nothing was chosen. True on a choice.
    bool CallSearchDlg(const QString& Title, const QString& SelectSQL, QVariant& Result,
                       const QString& ResultField, const QList<QPair<QString, QString>>& Columns);
    // The search data set on the read transaction, made on first use.
    vorta::db::DataSet* SearchSQL = nullptr;

signals:
    // A connection was made and the per-user values were restored from the database.
    void Connected();
    // The idle connection was closed with no dialog open: the windows over it must close.
    void IdleTimedOut();
    // The connection was lost; the message has been shown and the program is ending.
    void ConnectionLost(const QString& Message);

private:
    void CreateConnection();
    void CreateUserProfile();
    void CreateReportLists();
    // Gives the security service the user, password, server and protocol now in use.
    void ApplySecuritySettings();
    // Opens FIBAppDB and runs the connected handler as part of the open.
    void OpenConnection();
    void LoadUserProfile();
    void SaveUserProfile();
    bool ShowLoginDialog();
    void ShowConnectError(const vorta::db::Error& E);

    QString m_programDir;
    QString m_loginIniPath;
    QString m_securityServer;
    TSecurityProtocol m_securityProtocol = TSecurityProtocol::Local;
    QStringList m_securityParams;
    bool m_profileIsText = true;
    bool m_modalAtDisconnect = false;
};

// The one application data module of the run.
extern TFAppDM* FAppDM;
