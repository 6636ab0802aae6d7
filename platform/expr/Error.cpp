/*
 * Joins an error's message and position into one text, kept in UTF-8 for what() and built again by
 * text(); a position of zero or less adds nothing.
 */
#include "platform/expr/Error.h"

namespace vorta::expr {

namespace {

QString withPosition(const QString& message, int position)
{
    if (position <= 0)
        return message;
    return QStringLiteral("%1 (позиция %2)").arg(message).arg(position);
}

} // namespace

Error::Error(const QString& message, int position)
    : std::runtime_error(withPosition(message, position).toStdString()), m_message(message),
      m_position(position)
{
}

QString Error::text() const
{
    return withPosition(m_message, m_position);
}

} // namespace vorta::expr
