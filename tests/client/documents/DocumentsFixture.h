#pragma once

#include "client/shell/UMasterForm.h"
#include "client/shell/USlaveForm.h"
#include "tests/client/data/ClientEnv.h"
#include "tests/database/Ledger.h"
#include "tests/support/TestDatabase.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

class TFAppDM;
class TSystemDM;

namespace vorta::test {

// A document window of the tests' own for a kind the dispatcher opens: it records the
// records it was opened for.
class TTestDocumentWindow : public TSlaveForm
{
    Q_OBJECT
public:
    TTestDocumentWindow(QWidget* Owner, const TModuleParams& Params) : TSlaveForm(Owner)
    {
        SetDocumentKey(Params.Key);
        opened.append(Params);
    }
    static inline QList<TModuleParams> opened;
};

class TTestReceiptWindow : public TTestDocumentWindow
{
    Q_OBJECT
public:
    using TTestDocumentWindow::TTestDocumentWindow;
};

// One run of the client against a fresh database: the data modules, the main window with the
// options dialog registered on the service page and test windows for kinds 1 and 4, the invoice
// dialog installed. Nothing is connected until the client needs it.
class ClientRun
{
public:
    explicit ClientRun(TestDatabase::Content content,
                       const QString& user = QStringLiteral("SYSDBA"));
    // Another client run (another user) on a database made before.
    ClientRun(std::shared_ptr<TestDatabase> database, const QString& user);
    ~ClientRun();

    TFAppDM* appDM() const { return m_modules->appDM(); }
    TSystemDM* systemDM() const { return m_modules->systemDM(); }
    TMasterForm* master() const { return m_master.get(); }
    std::shared_ptr<TestDatabase> database() const { return m_db; }
    const ClientEnv& env() const { return m_env; }
    // A connection of its own (another client), as SYSDBA or the given user.
    std::unique_ptr<db::Database> connect(const QString& user = QStringLiteral("SYSDBA")) const;
    // SYSDBA's helpers over an attachment of the run's own, each call in its own transaction.
    dbtest::Ledger& ledger() const { return *m_ledger; }
    QVariant scalar(const QString& sql, const QVariantMap& params = {}) const;
    void exec(const QString& sql, const QVariantMap& params = {}) const;
    // The OPTIONS row as text, column by column, to compare before and after.
    QStringList optionsRow() const;
    qint64 generator(const QString& name) const;
    void setGenerator(const QString& name, qint64 value) const;

private:
    ClientEnv m_env;
    std::shared_ptr<TestDatabase> m_db;
    std::unique_ptr<db::Database> m_own;
    std::unique_ptr<dbtest::Ledger> m_ledger;
    std::unique_ptr<DataModules> m_modules;
    std::unique_ptr<TMasterForm> m_master;
};

} // namespace vorta::test
