/*
 * Builds the exception for a database failure. It keeps a UTF-8 copy of the message so that what()
 * returns a pointer that stays valid with the object, and starts the searchable code list with a
 * nonzero error code.
 */
#include "platform/db/Error.h"

namespace vorta::db {

Error::Error(QString message, long errorCode, int sqlCode)
    : m_message(std::move(message)), m_errorCode(errorCode), m_sqlCode(sqlCode),
      m_utf8(m_message.toUtf8())
{
    if (errorCode != 0)
        m_codes.append(errorCode);
}

bool Error::hasErrorCode(long code) const
{
    return m_codes.contains(code);
}

} // namespace vorta::db
