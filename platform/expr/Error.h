#pragma once

#include <QString>
#include <stdexcept>

namespace vorta::expr {

// A failure to compile or evaluate an expression: what went wrong and where. The position is
// the 1-based character of the expression text the failure belongs to (0 when unknown).
class Error : public std::runtime_error
{
public:
    Error(const QString& message, int position);

    QString message() const { return m_message; }
    int position() const { return m_position; }
    // The message with its position, as the user reads it.
    QString text() const;

private:
    QString m_message;
    int m_position;
};

} // namespace vorta::expr
