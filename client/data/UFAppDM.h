#pragma once

#include "client/data/UModuleParams.h"

#include <QDate>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace vorta::db {
class AbstractDataSet;
class DataSet;
class DataSetsContainer;
class Database;
class Error;
class MemoryDataSet;
class Query;
class SecurityService;
class Transaction;
enum class DataSetEvent;
enum class PostErrorAction;
} // namespace vorta::db
namespace vorta::expr {
class Error;
class Expression;
class Value;
} // namespace vorta::expr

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

// The header values the invoice dialog asks for: date, number as typed, the reservation switch
// (offered only for a sale) and the depot chosen; DepotKey stays null when none was chosen.
struct TInvoiceHeader
{
    QDate Date;
    QString Number;
    bool OfferBackLog = true;
    bool BackLog = false;
    QVariant DepotKey;
    QString DepotName;
};

// How a price recalculation went: Opened false after a refused open (its message shown),
// Committed false after a refused commit (rolled back, its message shown); Skipped counts the
// rows whose formula or update failed.
struct TMacroRunResult
{
    bool Opened = false;
    bool Committed = false;
    int Rows = 0;
    int Skipped = 0;
};

// Protocol of the server security service, mapped from "Network Setting"/protocol.
enum class TSecurityProtocol { Local, TCP, SPX, NamedPipe };

// The application data module: the one database connection and its transactions, login, the
// version check and upgrade, the per-user settings in the database, the record-editing protocol,
// the shared lookup data sets, the company options and the services that create documents.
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

    // --- Options and document services (UFAppDMDocuments.cpp) ---

    // The six document-number generators in the order the options dialog shows them.
    static const QStringList& NumberGenerators();
    // The generator's current value read through Generators; empty when it cannot be read
    // (Message then holds the server's text).
    std::optional<qint64> GetGeneratorValue(const QString& Name, QString* Message = nullptr);
    // Sets one of NumberGenerators() to Value (0 or more) through DynamicSQL and commits it at
    // once; 0, or -1 after showing the server's message.
    int SetGeneratorValue(const QString& Name, qint64 Value);
    // False when stock movements exist (REMAINDER has rows) or cannot be counted (after the
    // server's message): the system currency then must not change.
    bool CanChangeCurrency();

    // A sale (kind 4) from a customer order / a receipt (kind 1) from a supply order: asks for
    // the header through InvoiceDialog, runs the procedure in LockTrans and offers to open the
    // new document.
    void CreateSaleInvoice(int OrderKey, int CustomerKey, const QString& Currency,
                           const QDate& Date);
    void CreateInputInvoice(int OrderKey, int SupplierKey, const QString& Currency,
                            const QDate& Date);
    // The rate in force from one currency into another on the date; null when there is none.
    QVariant GetCurs(const QString& From, const QString& To, const QDate& Date);
    // Fills PRICECOST of a receipt or supply line (in edit or insert mode) from its prices and
    // percentages.
    void GetCostPrice(vorta::db::AbstractDataSet* Line);
    // The cost price itself, rounded to cents: what GetCostPrice writes.
    static double CostPrice(double PriceOriginal, double SaleDiscount, double TransportDuties,
                            double CustomerDuties, double TaxDuties, int IDColor);

    // --- Price formulas (UFAppDMMacro.cpp) ---

    // The items of the catalogue with their formulas and prices, read in TrRead and written in
    // TrWrite; the replaceable condition MacroFilter picks the part recalculated.
    vorta::db::DataSet* MacroDataSet = nullptr;
    // Evaluates a formula over the current row of MacroDataSet. A text is compiled once per run
    // (items share their header's formula). Throws vorta::expr::Error for a formula that does not
    // compile, an unknown name, a division by zero or a non-finite result.
    double RunMacro(const QString& FormulaText);
    // A formula name's value from the current row of MacroDataSet (nulls count as 0); nullopt
    // for a name that is none of the seven.
    std::optional<vorta::expr::Value> ConstValue(const QString& Name) const;
    // The record dialog's check: the formula evaluated with each of the seven names as 1. An
    // empty optional when it went through, else the evaluator's message.
    static std::optional<QString> CheckFormula(const QString& FormulaText);
    // Recalculates the items that MacroDataSet's condition MacroFilter selects and commits them
    // together; each failed row is skipped and counted. Progress gets (position, maximum) and
    // is reset to (0, 100) at the end.
    TMacroRunResult RecalculatePrices(const std::function<void(int, int)>& Progress = {});

    // Shows the invoice dialog over DepotDlg; true when the user confirmed. Installed by the
    // shell (the dialog is a window); without it no document is created.
    std::function<bool(TInvoiceHeader& Header)> InvoiceDialog;

    // The one row of OPTIONS: every column written back, OP7 and VERDATA as read.
    vorta::db::DataSet* Options = nullptr;
    // Reads one generator named by the replaceable part GenName.
    vorta::db::DataSet* Generators = nullptr;
    // The rate in force of a currency pair on a date.
    vorta::db::DataSet* OneAmountExchange = nullptr;
    // Generator statements on TrWrite.
    std::unique_ptr<vorta::db::Query> DynamicSQL;
    // "Select @@ValueName%USER@ from RDB$DATABASE" on TrRead: one value of the server.
    std::unique_ptr<vorta::db::Query> GetAValue;
    // The creating procedures on LockTrans.
    std::unique_ptr<vorta::db::Query> NewSaleInvoice;
    std::unique_ptr<vorta::db::Query> NewInputInvoice;
    // The document the last creation offered to open.
    TModuleParams ModuleParams;

signals:
    // The user asked to open a document just created; the shell's dispatcher opens it.
    void OpenDocumentRequested(const TModuleParams& Params);
    // A connection was made and the per-user values were restored from the database.
    void Connected();
    // The idle connection was closed with no dialog open: the windows over it must close.
    void IdleTimedOut();
    // The connection was lost; the message has been shown and the program is ending.
    void ConnectionLost(const QString& Message);

private:
    void CreateDocumentServices();
    void CreateMacroDataSet();
    // The formula compiled once per run, or the compile error met for it.
    const vorta::expr::Expression& CompiledMacro(const QString& FormulaText);
    // Runs a creating procedure in LockTrans and ends the transaction before anything is shown:
    // committed when a key came back, rolled back otherwise. The key, or null (Failed tells an
    // error, whose message has been shown, from a null result).
    QVariant RunCreation(vorta::db::Query& Procedure, const QString& ResultName, bool& Failed);
    // Asks for the header with the depot list open; false when cancelled or without a depot.
    bool AskInvoiceHeader(TInvoiceHeader& Header);
    void OfferDocument(int Kind, const QVariant& Key, const TInvoiceHeader& Header);
    // The number the new document of kind 1 or 4 carries on the server (the server numbers
    // a document left without one), or the typed one when it cannot be read.
    QString CreatedDocumentNumber(int Kind, const QVariant& Key, const QString& Typed);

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
    bool m_quietPrivilegeErrors = false;
    // The formulas of the current run by text: compiled, or the message of their compile error.
    QHash<QString, std::shared_ptr<const vorta::expr::Expression>> m_macros;
    QHash<QString, std::shared_ptr<const vorta::expr::Error>> m_macroErrors;
};

// The one application data module of the run.
extern TFAppDM* FAppDM;
