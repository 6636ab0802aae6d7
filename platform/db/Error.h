#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>
#include <exception>

namespace vorta::db {

// A failure of the database layer: a server error with its status-vector code and SQL code,
// or a client-side failure (errorCode 0) with a message only.
class Error : public std::exception
{
public:
    Error() : Error(QString()) {}
    Error(QString message, long errorCode = 0, int sqlCode = 0);

    // The status vector's error code (isc_status[1], e.g. 335544472); 0 when not a server error.
    long errorCode() const { return m_errorCode; }
    // isc_sqlcode of the status vector.
    int sqlCode() const { return m_sqlCode; }
    // The interpreted message, all lines joined by "\n".
    const QString& message() const { return m_message; }
    bool isServerError() const { return m_errorCode != 0; }
    // The GDS codes of every error cluster of the status vector, in order.
    const QList<long>& errorCodes() const { return m_codes; }
    void setErrorCodes(QList<long> codes) { m_codes = std::move(codes); }
    // True when any cluster of the status vector carries the given code.
    bool hasErrorCode(long code) const;
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    long m_errorCode;
    int m_sqlCode;
    QList<long> m_codes;
    QByteArray m_utf8;
};

} // namespace vorta::db

Q_DECLARE_METATYPE(vorta::db::Error)
