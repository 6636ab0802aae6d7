#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

namespace vorta::db {

class Database;

// A transaction on one Database, its parameter block made from the parameter names
// ("read_committed", "rec_version", "nowait", "write", "consistency", "lock_write=REMAINDER",
// "exclusive", ...). An active transaction is rolled back on destruction and before its
// database detaches, so nothing half-done is ever committed by accident.
class Transaction : public QObject
{
    Q_OBJECT

public:
    explicit Transaction(Database& db, const QStringList& params = {}, QObject* parent = nullptr);
    ~Transaction() override;

    void setParams(const QStringList& params);
    QStringList params() const { return m_params; }
    Database& database() const { return *m_db; }

    void start();
    void commit();
    void commitRetaining();
    void rollback();
    void rollbackRetaining();
    bool isActive() const { return m_handle != 0; }
    // Counts the starts: what was read under one number stays readable (blob ids) only while
    // the transaction still has that number and is active.
    quint64 generation() const { return m_generation; }

    // The transaction handle for the other classes of this library.
    unsigned int* handle() { return &m_handle; }

signals:
    void started();
    // Emitted before commit or rollback ends the transaction (not for the retaining forms).
    void aboutToEnd();

private:
    QByteArray buildTpb() const;
    void end(bool commit, bool retaining, bool report = true);
    void rollbackQuietly() noexcept;

    QPointer<Database> m_db;
    QStringList m_params;
    unsigned int m_handle = 0;
    quint64 m_generation = 0;
    int m_hook = 0;
};

} // namespace vorta::db
