/*
 * Sets up and tears down one client run around a test database. The constructor writes the
 * connection settings, opens a separate attachment for checks, creates the data modules, registers
 * the windows and then creates the main window. The SQL helpers go through that separate
 * attachment, so a test reads what the client has committed and not what its open transaction
 * holds.
 */
#include "tests/client/documents/DocumentsFixture.h"

#include "client/data/UFAppDM.h"
#include "client/shell/UAutoSaleDlg.h"
#include "client/shell/UOptionsDlg.h"
#include "client/shell/USystemDM.h"
#include "platform/db/Database.h"

using namespace Qt::StringLiterals;

namespace vorta::test {

ClientRun::ClientRun(TestDatabase::Content content, const QString& user)
    : ClientRun(std::make_shared<TestDatabase>(content), user)
{
}

ClientRun::ClientRun(std::shared_ptr<TestDatabase> database, const QString& user)
    : m_db(std::move(database))
{
    m_env.writeConnection(m_db->connectionString(),
                          {u"user_name="_s + user, u"lc_ctype=WIN1251"_s});
    m_own = m_db->connect();
    m_ledger = std::make_unique<dbtest::Ledger>(*m_own);
    m_modules = std::make_unique<DataModules>(m_env);
    TMasterForm::RegisterUnit<TOptionsDlg>(u"MasterP3"_s, 3);
    TMasterForm::RegisterDocument<TTestReceiptWindow>(1);
    TMasterForm::RegisterDocument<TTestDocumentWindow>(4);
    // The list is static and outlives a run, so entries left by an earlier run are dropped here.
    TTestDocumentWindow::opened.clear();
    m_master = std::make_unique<TMasterForm>();
    TAutoSaleDlg::Install(*appDM());
}

ClientRun::~ClientRun()
{
    // Reverse order of construction: the main window goes before the data modules, and the ledger
    // before the attachment it was built on.
    m_master.reset();
    m_modules.reset();
    m_ledger.reset();
    m_own.reset();
}

std::unique_ptr<db::Database> ClientRun::connect(const QString& user) const
{
    return m_db->connect({u"user_name="_s + user, u"lc_ctype=WIN1251"_s});
}

QVariant ClientRun::scalar(const QString& sql, const QVariantMap& params) const
{
    return m_ledger->value(sql, params);
}

void ClientRun::exec(const QString& sql, const QVariantMap& params) const
{
    m_ledger->exec(sql, params);
}

QStringList ClientRun::optionsRow() const
{
    QStringList row;
    for (const QString& column :
         {u"OP1"_s,   u"OP2"_s,       u"OP3"_s,          u"OP4"_s,      u"OP5"_s,
          u"OP6"_s,   u"OP7"_s,       u"OP8"_s,          u"OP9"_s,      u"OP10"_s,
          u"OP11"_s,  u"OP12"_s,      u"OP13"_s,         u"OP14"_s,     u"IDCURRENCY"_s,
          u"TEXT"_s,  u"ADRES"_s,     u"PHONE"_s,        u"CODE1"_s,    u"CODE2"_s,
          u"CODE3"_s, u"LOGOIMAGE"_s, u"LOGOIMAGEEXT"_s, u"LOGOTEXT"_s, u"VERDATA"_s}) {
        // A null gives "TEXT=<null>" and an empty text gives "TEXT=", so a change from one to the
        // other shows up in a comparison.
        const QVariant value = scalar(u"Select %1 from Options"_s.arg(column));
        row.append(column + u'=' + (value.isNull() ? u"<null>"_s : value.toString()));
    }
    return row;
}

qint64 ClientRun::generator(const QString& name) const
{
    // A step of 0 returns the current value without moving the generator.
    return scalar(u"Select Gen_ID(%1, 0) from RDB$Database"_s.arg(name)).toLongLong();
}

void ClientRun::setGenerator(const QString& name, qint64 value) const
{
    exec(u"SET GENERATOR %1 TO %2"_s.arg(name).arg(value));
}

} // namespace vorta::test
