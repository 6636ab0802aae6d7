#pragma once

#include <QString>
#include <stdexcept>

namespace vorta::report {

// A report that cannot be read, prepared or written; the message is for the user.
class Error : public std::runtime_error
{
public:
    explicit Error(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    QString message() const { return m_message; }

private:
    QString m_message;
};

} // namespace vorta::report
